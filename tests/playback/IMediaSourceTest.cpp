// The media source factory and the records that cross threads: copies own their payloads, the
// open parameters copy every member, defaults are as the site expects them.
#include "IMediaSource.h"
#include "MediaSource_SSFFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

// Checks the media source from its factory to its destruction, and the value behaviour of the
// records passed around it. The factory tests create a source, read its state before and after
// opening, and destroy it. The copy tests fill a record, copy it, then free or change the original
// before reading the copy, so that shared memory or a forgotten member shows.
TEST(IMediaSource, FactoryBuildsOnlyTheBackupFileSource)
{
    // A marker address that is compared but not dereferenced: a refused call must leave the
    // caller's pointer as it was.
    IMediaSource* keep = reinterpret_cast<IMediaSource*>(0x1234);
    IMediaSource* out = keep;
    for (int model : {0, 1, 2, 3, 5, 16, -1}) {
        EXPECT_FALSE(CreateMediaSource(&out, nullptr, static_cast<IMediaSource::MODEL>(model), IMediaSource::TYPE_FILE))
            << model;
        EXPECT_EQ(out, keep);
    }
    // Without a place to store the result, even the supported model is refused.
    EXPECT_FALSE(CreateMediaSource(nullptr, nullptr, IMediaSource::MODEL_BACKUP_FILE, IMediaSource::TYPE_FILE));

    ASSERT_TRUE(CreateMediaSource(&out, nullptr, IMediaSource::MODEL_BACKUP_FILE, IMediaSource::TYPE_FILE));
    ASSERT_NE(out, keep);
    // The dynamic cast proves the concrete type, on which the static cast in the next test relies.
    auto* file = dynamic_cast<MediaSource_SSFFile*>(out);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->sourceType(), IMediaSource::TYPE_FILE);
    int speed = 0;
    out->getSpeed(speed);
    // The state of a source that has not been opened: speed 8, playing forward, at the end of file
    // and with all video closed.
    EXPECT_EQ(speed, 8);
    IMediaSource::PLAYMODE mode = IMediaSource::PLAY_PAUSED;
    out->getPlayMode(mode);
    EXPECT_EQ(mode, IMediaSource::PLAY_FORWARD);
    EXPECT_TRUE(out->getIsEndOfFile(0));
    EXPECT_TRUE(out->getIsAllVideoClosed());
    // After the destroy call, out still holds the old address and must not be used; comparing it
    // is all that is done here.
    IMediaSource* before = out;
    EXPECT_TRUE(DestroyMediaSource(&out));
    EXPECT_EQ(out, before) << "the caller clears its own pointer";
    IMediaSource* none = nullptr;
    // Destroying nothing counts as success, whether the pointer or the pointer to it is null.
    EXPECT_TRUE(DestroyMediaSource(&none));
    EXPECT_TRUE(DestroyMediaSource(nullptr));
}

// The readers follow from the mask alone: the folder does not exist, yet Open succeeds and bits 0,
// 1, 3 and 63 give four readers.
TEST(IMediaSource, MaskBitsMakeOneReaderPerChannel)
{
    IMediaSource* source = nullptr;
    ASSERT_TRUE(CreateMediaSource(&source, nullptr, IMediaSource::MODEL_BACKUP_FILE, IMediaSource::TYPE_FILE));
    OPENPARAM p;
    p.address = "/nonexistent/folder";
    // The ones are 64 bits wide, since bit 63 is out of reach for an int shift.
    p.channelMask = (1ull << 0) | (1ull << 1) | (1ull << 3) | (1ull << 63);
    ASSERT_TRUE(source->Open(&p));
    auto* file = static_cast<MediaSource_SSFFile*>(source);
    EXPECT_EQ(file->readerCount(), 4u);
    for (int channel : {0, 1, 3, 63}) {
        ASSERT_NE(file->getUnitByCh(channel), nullptr) << channel;
        EXPECT_EQ(file->getUnitByCh(channel)->channel(), channel);
    }
    // Bit 2 is clear, so channel 2 has no reader although its neighbours do.
    EXPECT_EQ(file->getUnitByCh(2), nullptr);
    EXPECT_TRUE(source->requestPauseContinue(2, false)) << "true also without a reader";
    EXPECT_FALSE(source->getPauseContinue(2));
    // Reading is ended and the source closed down before the object itself is deleted.
    source->EndRead();
    source->Destroy();
    DestroyMediaSource(&source);
}

TEST(IMediaSource, VideoFrameCopyOwnsItsPayload)
{
    // Held by pointer so that the test can free it while the copy lives on.
    auto original = std::make_unique<READVSTREAM>();
    const unsigned char bytes[] = {1, 2, 3, 4, 5};
    original->setData(bytes, sizeof bytes);
    original->channel = 7;
    original->width = 640;
    original->height = 360;
    original->date = 20240115;
    original->time = 93000;
    original->millisecond = 120;
    original->flags = READVSTREAM::FLAG_H264 | READVSTREAM::FLAG_KEY_FRAME;
    original->keyFrame = 1;
    original->title = "CAM 8";
    original->timeOffset = 120;
    original->fps = original->fps2 = 25;
    original->encryptType = 19;
    original->encryptInfo = 0xABCD;
    original->overlayValue3 = 9;
    // The mark tells a copy from a record that was filled directly.
    EXPECT_EQ(original->isCopy, 0);

    READVSTREAM copy(*original);
    EXPECT_EQ(copy.isCopy, 1);
    ASSERT_NE(copy.data, original->data);
    // From here a copy that shared the buffer would read freed memory.
    original.reset();
    ASSERT_EQ(copy.length, sizeof bytes);
    EXPECT_EQ(std::memcmp(copy.data, bytes, sizeof bytes), 0);
    EXPECT_EQ(copy.channel, 7);
    EXPECT_EQ(copy.width, 640u);
    EXPECT_EQ(copy.height, 360u);
    EXPECT_EQ(copy.date, 20240115);
    EXPECT_EQ(copy.time, 93000);
    EXPECT_EQ(copy.millisecond, 120);
    // FLAG_H264 and FLAG_KEY_FRAME together make 3.
    EXPECT_EQ(copy.flags, 3u);
    EXPECT_EQ(copy.keyFrame, 1);
    EXPECT_EQ(copy.title, "CAM 8");
    EXPECT_EQ(copy.timeOffset, 120);
    EXPECT_EQ(copy.fps2, 25);
    EXPECT_EQ(copy.encryptType, 19);
    EXPECT_EQ(copy.encryptInfo, 0xABCDu);
    EXPECT_EQ(copy.overlayValue3, 9u);

    READVSTREAM assigned;
    assigned = copy;
    // Self-assignment must keep the payload: freeing the old buffer before copying would lose the
    // bytes it is about to read.
    assigned = assigned;
    ASSERT_EQ(assigned.length, sizeof bytes);
    EXPECT_NE(assigned.data, copy.data);
    EXPECT_EQ(std::memcmp(assigned.data, bytes, sizeof bytes), 0);

    // A record given a part of its own payload keeps those bytes.
    assigned.setData(assigned.data + 1, 3);
    // Starting at the second of 1, 2, 3, 4, 5 and taking three leaves 2, 3, 4. The source lies in
    // the buffer being replaced, so it must be copied before that buffer is released.
    ASSERT_EQ(assigned.length, 3u);
    EXPECT_EQ(std::memcmp(assigned.data, bytes + 1, 3), 0);

    // A record without a payload copies to a null pointer and length 0, not to an empty
    // allocation.
    READVSTREAM empty;
    READVSTREAM emptyCopy(empty);
    EXPECT_EQ(emptyCopy.data, nullptr);
    EXPECT_EQ(emptyCopy.length, 0u);
}

// The sound record follows the same ownership rule as the video record, so its original is also
// freed before the copy is read.
TEST(IMediaSource, SoundBlockCopyOwnsItsPayload)
{
    auto original = std::make_unique<READASTREAM>();
    const unsigned char bytes[] = {9, 8, 7};
    original->setData(bytes, sizeof bytes);
    original->bitsPerSample = 16;
    original->sampleRate = 8000;
    original->channels = 1;
    original->channel = 3;
    original->codecType = 4;
    original->date = 20240115;
    original->time = 235959;
    original->millisecond = 960;
    READASTREAM copy(*original);
    ASSERT_NE(copy.data, original->data);
    original.reset();
    ASSERT_EQ(copy.length, sizeof bytes);
    EXPECT_EQ(std::memcmp(copy.data, bytes, sizeof bytes), 0);
    EXPECT_EQ(copy.bitsPerSample, 16);
    EXPECT_EQ(copy.sampleRate, 8000);
    EXPECT_EQ(copy.codecType, 4);
    EXPECT_EQ(copy.time, 235959);
    EXPECT_EQ(copy.millisecond, 960);
}

TEST(IMediaSource, OpenParametersDefaultAndCopyEveryMember)
{
    const OPENPARAM d;
    // The one number checked here whose default is not zero.
    EXPECT_EQ(d.reservedInt3, 1);
    EXPECT_EQ(d.startDate, 0);
    EXPECT_EQ(d.endDate, 0);
    EXPECT_EQ(d.channelMask, 0u);
    EXPECT_EQ(d.owner, nullptr);
    EXPECT_TRUE(d.address.empty());
    EXPECT_TRUE(d.password.empty());
    // Callbacks start empty, so code that calls one has to test it first.
    EXPECT_FALSE(d.videoCallback);
    EXPECT_FALSE(d.audioCallback);
    EXPECT_FALSE(d.statusCallback);
    EXPECT_FALSE(d.replayCallback);
    EXPECT_FALSE(d.timetableCallback);
    EXPECT_FALSE(d.controlResultCallback);
    for (unsigned char b : d.channelBytes)
        EXPECT_EQ(b, 0);

    int calls = 0;
    OPENPARAM p;
    p.address = "/backup/Site_127.0.0.1/20240115";
    p.password = "pw";
    p.channelMask = 0xF0F0;
    p.startDate = 20240115;
    p.startTime = 93000;
    // A high index, so that a copy which stops short of it shows.
    p.channelBytes[127] = 5;
    // The lambda refers to calls, which therefore has to outlive every copy of these parameters.
    p.replayCallback = [&](int code, int, int) { calls += code; };
    OPENPARAM copy(p);
    // Changing the original after the copy shows that the address and the callback are the copy's
    // own.
    p.address.clear();
    p.replayCallback = nullptr;
    EXPECT_EQ(copy.address, "/backup/Site_127.0.0.1/20240115");
    EXPECT_EQ(copy.password, "pw");
    EXPECT_EQ(copy.channelMask, 0xF0F0u);
    EXPECT_EQ(copy.startTime, 93000);
    EXPECT_EQ(copy.channelBytes[127], 5);
    ASSERT_TRUE(copy.replayCallback);
    // The code 4 is added to calls, which proves that the copied callback still reaches the same
    // variable.
    copy.replayCallback(4, 0, 1);
    EXPECT_EQ(calls, 4);
    // Assignment is checked apart from the copy constructor, since a member can be missed in one
    // and not in the other.
    OPENPARAM assigned;
    assigned = copy;
    EXPECT_EQ(assigned.startDate, 20240115);
    EXPECT_TRUE(assigned.replayCallback);
}
