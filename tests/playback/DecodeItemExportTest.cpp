// Export of what a decode item plays: MP4 and AVI files of a written recording that FFmpeg opens
// and decodes from the first frame to the last, a start in the middle of a group of pictures, stop
// and teardown finishing the file, a size change starting a numbered file, non-ASCII folders, the
// export frame rate, write failures that the caller can see, whether a file holds a picture, and
// the time burnt into AVI pictures.
#include "CodecTestEncoder.h"
#include "CConfiguration.h"
#include "DecodeFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

using namespace DecodeFixtures;
namespace pt = boost::posix_time;

namespace {


// A clock far ahead of every frame: each is shown at once, its export coming before its picture.
ItemPtr makeItem(VideoProbe& probe, TestClock& clock)
{
    OPENSITEPARAM param = probe.param();
    ItemPtr item(new CVideoDecodeItem(0, kSite, param, false));
    item->setIsPB(true);
    item->setPlayMode(IMediaSource::PLAY_FORWARD);
    item->setSpeed(8);
    item->Initialize(clock.getter(), clock.setter());
    return item;
}

const Recording& recording()
{
    static Recording rec = readRecording(RecVideoCodec::H264, false, 2000);
    return rec;
}

// What FFmpeg makes of an exported file.
struct Probe
{
    bool opened = false;
    int decoded = 0;
    int errors = 0;
    int width = 0, height = 0;
    AVCodecID codec = AV_CODEC_ID_NONE;
    double durationSeconds = 0;
    double frameRate = 0;
};

Probe probeFile(const QString& path)
{
    Probe out;
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return out;
    if (avformat_find_stream_info(format, nullptr) < 0) {
        avformat_close_input(&format);
        return out;
    }
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        avformat_close_input(&format);
        return out;
    }
    AVStream* stream = format->streams[index];
    out.opened = true;
    out.codec = stream->codecpar->codec_id;
    out.width = stream->codecpar->width;
    out.height = stream->codecpar->height;
    if (stream->duration != AV_NOPTS_VALUE)
        out.durationSeconds = stream->duration * av_q2d(stream->time_base);
    out.frameRate = av_q2d(stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate);

    const AVCodec* decoder = avcodec_find_decoder(out.codec);
    AVCodecContext* context = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(context, stream->codecpar);
    context->err_recognition = AV_EF_EXPLODE;
    if (!decoder || avcodec_open2(context, decoder, nullptr) < 0) {
        out.errors = 1;
        avcodec_free_context(&context);
        avformat_close_input(&format);
        return out;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto drain = [&] {
        for (;;) {
            const int r = avcodec_receive_frame(context, frame);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return;
            if (r < 0) {
                ++out.errors;
                return;
            }
            ++out.decoded;
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index) {
            if (avcodec_send_packet(context, packet) < 0)
                ++out.errors;
            drain();
        }
        av_packet_unref(packet);
    }
    avcodec_send_packet(context, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return out;
}

// A copy of the recording's frame with its time and frame rate set.
std::unique_ptr<READVSTREAM> frameAt(const Recording& rec, size_t index, const Time& t, int fps = 25)
{
    auto f = rec.copy(index);
    stamp(*f, t);
    f->fps2 = fps;
    return f;
}

// Frames of another picture size, taking the record fields of the recording's first frame.
std::vector<std::unique_ptr<READVSTREAM>> otherSize(const Recording& rec, int width, int height, int count)
{
    std::vector<std::unique_ptr<READVSTREAM>> out;
    CodecTestEncoder::Options options;
    options.gop = 5;
    const auto units = CodecTestEncoder::encode(CodecTestEncoder::Codec::H264, width, height, count, options);
    for (size_t i = 0; i < units.size(); ++i) {
        auto f = rec.copy(0);
        delete[] f->data;
        f->data = new unsigned char[units[i].size()];
        std::memcpy(f->data, units[i].data(), units[i].size());
        f->length = static_cast<unsigned int>(units[i].size());
        f->width = static_cast<unsigned int>(width);
        f->height = static_cast<unsigned int>(height);
        f->keyFrame = i % 5 == 0 ? 1 : 0;
        out.push_back(std::move(f));
    }
    return out;
}

const Time kStart = at(9, 30, 0);
const pt::time_duration kStep = pt::milliseconds(40);

QString exportDir()
{
    // A folder name beyond ASCII (and beyond any single legacy code page).
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("export")) + QString::fromUtf8("/Ausfuhr ü 내보내기");
    EXPECT_TRUE(QDir().mkpath(dir));
    return dir;
}

const char* extension(int fileType)
{
    return fileType == 1 ? ".avi" : ".mp4";
}

class DecodeItemExport : public ::testing::Test
{
protected:
    void SetUp() override { av_log_set_level(AV_LOG_ERROR); }
    TestClock clock{at(23, 0, 0)};
    VideoProbe probe;
};

} // namespace

// Every frame of the recording, exported from its first key frame; the file is finished by
// stopExport or by the item's teardown, and frames after a stop stay out of it.
TEST_F(DecodeItemExport, WholeRecordingDecodesFromFirstToLastFrame)
{
    struct Case { int fileType; bool teardown; };
    const Case cases[] = {{0, false}, {1, false}, {0, true}, {1, true}};
    const Recording& rec = recording();
    const size_t n = rec.frames.size();
    ASSERT_GE(n, 20u);
    ASSERT_TRUE(rec.frames[0]->keyFrame);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.fileType << (c.teardown ? " teardown" : " stop"));
        const QString path = exportDir() + "/20240115_93000_ch01" + extension(c.fileType);
        VideoProbe probe;
        ItemPtr item = makeItem(probe, clock);
        item->startExport(path.toStdWString(), c.fileType, false);
        EXPECT_TRUE(item->isStartExport());
        for (size_t i = 0; i < n; ++i)
            item->readStreamNoSkip(frameAt(rec, i, kStart + kStep * static_cast<int>(i)).release());
        ASSERT_TRUE(probe.waitPictures(n));
        EXPECT_TRUE(item->isStartExport());
        EXPECT_FALSE(item->exportHasError()) << item->exportErrorText().toStdString();
        if (c.teardown) {
            item.reset();
        } else {
            item->stopExport();
            EXPECT_FALSE(item->isStartExport());
            EXPECT_FALSE(item->exportHasError());
            // Played after the stop: not in the file.
            for (size_t i = 0; i < 5; ++i)
                item->readStreamNoSkip(frameAt(rec, i, kStart + kStep * static_cast<int>(n + i)).release());
            ASSERT_TRUE(probe.waitPictures(n + 5));
        }
        ASSERT_TRUE(QFileInfo::exists(path)) << "the file name reached the file system garbled";
        const Probe p = probeFile(path);
        ASSERT_TRUE(p.opened);
        EXPECT_EQ(p.errors, 0);
        EXPECT_EQ(p.decoded, static_cast<int>(n));
        EXPECT_EQ(p.width, rec.width);
        EXPECT_EQ(p.height, rec.height);
        if (c.fileType == 0) {
            EXPECT_EQ(p.codec, AV_CODEC_ID_H264);
            EXPECT_NEAR(p.durationSeconds, n * 0.040, 0.041);
        }
        item.reset();
    }
}

// Started in the middle of a group of pictures: MP4 (a stream copy) begins at the next key frame,
// AVI (re-encoded pictures) with the next picture.
TEST_F(DecodeItemExport, StartInTheMiddleOfAGroupOfPictures)
{
    const Recording& rec = recording();
    const size_t n = rec.frames.size();
    const size_t before = 7;
    ASSERT_FALSE(rec.frames[before]->keyFrame);
    size_t nextKey = before;
    while (nextKey < n && !rec.frames[nextKey]->keyFrame)
        ++nextKey;
    ASSERT_LT(nextKey, n);
    struct Case { int fileType; size_t expected; };
    const Case cases[] = {{0, n - nextKey}, {1, n - before}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileType);
        const QString path = exportDir() + "/mid" + extension(c.fileType);
        VideoProbe probe;
        ItemPtr item = makeItem(probe, clock);
        for (size_t i = 0; i < before; ++i)
            item->readStreamNoSkip(frameAt(rec, i, kStart + kStep * static_cast<int>(i)).release());
        ASSERT_TRUE(probe.waitPictures(before));
        item->startExport(path.toStdWString(), c.fileType, false);
        for (size_t i = before; i < n; ++i)
            item->readStreamNoSkip(frameAt(rec, i, kStart + kStep * static_cast<int>(i)).release());
        ASSERT_TRUE(probe.waitPictures(n));
        item->stopExport();
        EXPECT_FALSE(item->exportHasError()) << item->exportErrorText().toStdString();
        const Probe p = probeFile(path);
        ASSERT_TRUE(p.opened);
        EXPECT_EQ(p.errors, 0);
        EXPECT_EQ(p.decoded, static_cast<int>(c.expected));
    }
}

// A picture size change during the export continues in name(1).ext with the new size.
TEST_F(DecodeItemExport, SizeChangeContinuesInANumberedFile)
{
    const Recording& rec = recording();
    const size_t n = rec.frames.size();
    auto smaller = otherSize(rec, 128, 64, 10);
    ASSERT_EQ(smaller.size(), 10u);
    for (int fileType : {0, 1}) {
        SCOPED_TRACE(fileType);
        const QString dir = exportDir();
        const QString path = dir + "/roll" + extension(fileType);
        VideoProbe probe;
        ItemPtr item = makeItem(probe, clock);
        item->startExport(path.toStdWString(), fileType, false);
        for (size_t i = 0; i < n; ++i)
            item->readStreamNoSkip(frameAt(rec, i, kStart + kStep * static_cast<int>(i)).release());
        for (size_t i = 0; i < smaller.size(); ++i) {
            auto f = std::make_unique<READVSTREAM>(*smaller[i]);
            stamp(*f, kStart + kStep * static_cast<int>(n + i));
            f->fps2 = 25;
            item->readStreamNoSkip(f.release());
        }
        ASSERT_TRUE(probe.waitPictures(n + smaller.size()));
        item->stopExport();
        EXPECT_FALSE(item->exportHasError()) << item->exportErrorText().toStdString();

        const Probe first = probeFile(path);
        EXPECT_EQ(first.errors, 0);
        EXPECT_EQ(first.decoded, static_cast<int>(n));
        EXPECT_EQ(first.width, rec.width);
        const Probe second = probeFile(dir + "/roll(1)" + extension(fileType));
        ASSERT_TRUE(second.opened);
        EXPECT_EQ(second.errors, 0);
        EXPECT_EQ(second.decoded, static_cast<int>(smaller.size()));
        EXPECT_EQ(second.width, 128);
        EXPECT_EQ(second.height, 64);
    }
}

// An export that begins while a picture is being scaled for the view (smaller than the frame):
// that picture stays out of the AVI, which is the frame's size throughout and needs no second file.
TEST_F(DecodeItemExport, AnAviBegunWhileAPictureIsScaledForTheViewHoldsOnlyPicturesOfTheFramesSize)
{
    const Recording& rec = recording();
    const size_t n = rec.frames.size();
    const size_t startAt = 5;
    ASSERT_GT(n, startAt + 10);
    const QString dir = exportDir();
    const QString path = dir + "/view.avi";
    ItemPtr item = makeItem(probe, clock);
    item->setDecodeResize(true, 80, 48);
    // Between the decode and the hand-over of a picture: the gap a user's click can fall into.
    size_t decoded = 0;
    CVideoDecodeItem* raw = item.get();
    item->setEndVideoDecodeCallback([&decoded, raw, path](int) {
        if (decoded++ == startAt)
            raw->startExport(path.toStdWString(), 1, false);
    });
    for (size_t i = 0; i < n; ++i)
        item->readStreamNoSkip(frameAt(rec, i, kStart + kStep * static_cast<int>(i)).release());
    ASSERT_TRUE(probe.waitPictures(n));
    item->stopExport();
    EXPECT_FALSE(item->exportHasError()) << item->exportErrorText().toStdString();

    EXPECT_EQ(QDir(dir).entryList(QDir::Files).join(' ').toStdString(), "view.avi");
    const Probe p = probeFile(path);
    ASSERT_TRUE(p.opened);
    EXPECT_EQ(p.errors, 0);
    EXPECT_EQ(p.width, rec.width);
    EXPECT_EQ(p.height, rec.height);
    EXPECT_GE(p.decoded, static_cast<int>(n - startAt - 2));
    EXPECT_LE(p.decoded, static_cast<int>(n - startAt - 1));
}

// The frame rate of an AVI export: the channel's rate when it lies between 1 and 25, else 30.
TEST_F(DecodeItemExport, FrameRateOfTheExport)
{
    struct Case { int fps; int expected; };
    const Case cases[] = {{0, 30}, {25, 25}, {26, 30}, {1, 1}, {12, 12}};
    const Recording& rec = recording();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        const QString path = exportDir() + "/rate" + extension(1);
        VideoProbe probe;
        ItemPtr item = makeItem(probe, clock);
        item->readStreamNoSkip(frameAt(rec, 0, kStart, c.fps).release());
        ASSERT_TRUE(probe.waitPictures(1));
        item->startExport(path.toStdWString(), 1, false);
        for (size_t i = 1; i < 6; ++i)
            item->readStreamNoSkip(frameAt(rec, i, kStart + kStep * static_cast<int>(i), c.fps).release());
        ASSERT_TRUE(probe.waitPictures(6));
        item->stopExport();
        const Probe p = probeFile(path);
        ASSERT_TRUE(p.opened);
        EXPECT_EQ(p.decoded, 5);
        EXPECT_NEAR(p.frameRate, c.expected, 0.01);
    }
}

// A file that cannot be written ends the export where the caller sees it: not running, with the
// reason, kept after the stop until the next start; playback goes on meanwhile.
TEST_F(DecodeItemExport, WriteFailureIsVisibleToTheCaller)
{
    const Recording& rec = recording();
    const size_t n = 10;
    for (int fileType : {0, 1}) {
        SCOPED_TRACE(fileType);
        const QString missing = TestEnvironment::makeTempDir(QStringLiteral("export")) + "/gone/x" + extension(fileType);
        VideoProbe probe;
        ItemPtr item = makeItem(probe, clock);
        item->startExport(missing.toStdWString(), fileType, false);
        for (size_t i = 0; i < n; ++i)
            item->readStreamNoSkip(frameAt(rec, i, kStart + kStep * static_cast<int>(i)).release());
        ASSERT_TRUE(probe.waitPictures(n)) << "playback stopped with the export";
        EXPECT_FALSE(item->isStartExport());
        EXPECT_TRUE(item->exportHasError());
        EXPECT_FALSE(item->exportErrorText().isEmpty());
        item->stopExport();
        EXPECT_TRUE(item->exportHasError()) << "the failure was lost at the stop";
        EXPECT_FALSE(QFileInfo::exists(missing));

        // A new export starts clean and works.
        const QString good = exportDir() + "/after" + extension(fileType);
        item->startExport(good.toStdWString(), fileType, false);
        EXPECT_FALSE(item->exportHasError());
        for (size_t i = 0; i < n; ++i)
            item->readStreamNoSkip(frameAt(rec, i, kStart + kStep * static_cast<int>(n + i)).release());
        ASSERT_TRUE(probe.waitPictures(2 * n));
        item->stopExport();
        EXPECT_FALSE(item->exportHasError()) << item->exportErrorText().toStdString();
        EXPECT_EQ(probeFile(good).decoded, static_cast<int>(n));
    }
}

// Starting again while an export runs finishes the first file before the second begins; the
// decode thread keeps writing meanwhile.
TEST_F(DecodeItemExport, RestartFinishesTheRunningFile)
{
    const Recording& rec = recording();
    const QString dir = exportDir();
    ItemPtr item = makeItem(probe, clock);
    item->startExport((dir + "/a.mp4").toStdWString(), 0, false);
    for (size_t i = 0; i < 10; ++i)
        item->readStreamNoSkip(frameAt(rec, i, kStart + kStep * static_cast<int>(i)).release());
    ASSERT_TRUE(probe.waitPictures(10));
    item->startExport((dir + "/b.avi").toStdWString(), 1, false);
    for (size_t i = 10; i < 20; ++i)
        item->readStreamNoSkip(frameAt(rec, i, kStart + kStep * static_cast<int>(i)).release());
    ASSERT_TRUE(probe.waitPictures(20));
    item->stopExport();
    EXPECT_EQ(probeFile(dir + "/a.mp4").decoded, 10);
    EXPECT_EQ(probeFile(dir + "/b.avi").decoded, 10);
}

// An HEVC recording: MP4 (an H.264 track) refuses it with a reason and writes no file; AVI, made
// from the decoded pictures, takes every frame.
TEST_F(DecodeItemExport, HevcRecordingGoesToAviAndIsRefusedByMp4WithAReason)
{
    static const Recording rec = readRecording(RecVideoCodec::Hevc, false, 1000);
    const size_t n = rec.frames.size();
    ASSERT_GE(n, 10u);
    for (int fileType : {0, 1}) {
        SCOPED_TRACE(fileType);
        const QString path = exportDir() + "/hevc" + extension(fileType);
        VideoProbe probe;
        ItemPtr item = makeItem(probe, clock);
        item->startExport(path.toStdWString(), fileType, false);
        for (size_t i = 0; i < n; ++i)
            item->readStreamNoSkip(frameAt(rec, i, kStart + kStep * static_cast<int>(i)).release());
        ASSERT_TRUE(probe.waitPictures(n)) << "playback goes on whatever the export does";
        item->stopExport();
        if (fileType == 0) {
            EXPECT_TRUE(item->exportHasError());
            EXPECT_TRUE(item->exportErrorText().contains("H.264")) << item->exportErrorText().toStdString();
            EXPECT_TRUE(QDir(QFileInfo(path).path()).entryList(QDir::Files).isEmpty());
        } else {
            EXPECT_FALSE(item->exportHasError()) << item->exportErrorText().toStdString();
            EXPECT_EQ(probeFile(path).decoded, static_cast<int>(n));
        }
    }
}

// Whether a file holds a picture: not for an export that met none, and not after the next start
// until a picture comes; for each format.
TEST_F(DecodeItemExport, WroteFileTellsWhetherAPictureWasStored)
{
    const Recording& rec = recording();
    for (int fileType : {0, 1}) {
        SCOPED_TRACE(fileType);
        const QString dir = exportDir();
        VideoProbe probe;
        ItemPtr item = makeItem(probe, clock);
        item->startExport((dir + "/none" + extension(fileType)).toStdWString(), fileType, false);
        item->stopExport();
        EXPECT_FALSE(item->exportWroteFile());
        EXPECT_FALSE(QFileInfo::exists(dir + "/none" + extension(fileType)));

        item->startExport((dir + "/some" + extension(fileType)).toStdWString(), fileType, false);
        for (size_t i = 0; i < rec.frames.size(); ++i)
            item->readStreamNoSkip(frameAt(rec, i, kStart + kStep * static_cast<int>(i)).release());
        ASSERT_TRUE(probe.waitPictures(rec.frames.size()));
        item->stopExport();
        EXPECT_TRUE(item->exportWroteFile());
        EXPECT_TRUE(QFileInfo::exists(dir + "/some" + extension(fileType)));

        item->startExport((dir + "/again" + extension(fileType)).toStdWString(), fileType, false);
        EXPECT_FALSE(item->exportWroteFile());
        item->stopExport();
    }
}

// AVI pictures carry the picture's date and time as the tiles write it, in the order the date
// setting gives.
TEST(DecodeItemExportStamp, WrittenAsTheTilesWriteATime)
{
    const pt::ptime t(boost::gregorian::date(2024, 5, 20),
                      pt::hours(11) + pt::minutes(11) + pt::seconds(5) + pt::milliseconds(80));
    const struct {
        int dateFormat;
        pt::ptime time;
        const char* expected;
    } cases[] = {
        {0, t, "2024/05/20 11:11:05"},
        {0, pt::ptime(boost::gregorian::date(2024, 1, 2)), "2024/01/02 00:00:00"},
        {1, t, "05/20/2024 11:11:05"},
        {0, pt::ptime(pt::not_a_date_time), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVideoDecodeItem::exportStamp(c.time, c.dateFormat), c.expected);
}
