// Recordings of both codecs reach the right decoder: backup files mark every frame H.264, so the
// kind is read from each key frame. A table of key-frame openings, and folders whose channels are
// HEVC, change codec between files, or carry protected HEVC key frames.
#include "SiteFixtures.h"

#include "READVSTREAM.h"
#include "VideoStreamKind.h"

#include <QDir>

using namespace SiteFixtures;

namespace {

// Checks that a recording's codec is recognised from the bytes of its key frames, first on bare
// buffers and then through playback. The table test passes short openings to
// VideoStreamKind::ofKeyFrame and compares the returned flag, where 0 means that no codec was
// recognised. The playback test takes the folder built by mixedFolder, opens it in a SiteSession
// and polls the SiteProbe until both channels reach the last frame. Only then does it check the
// spacing and size of the pictures.
struct Opening {
    const char* name;
    std::vector<unsigned char> bytes;
    unsigned int kind;
};

} // namespace

TEST(VideoStreamKind, ReadsTheCodecFromTheFirstUnitOfAKeyFrame)
{
    const unsigned int h264 = READVSTREAM::FLAG_H264;
    const unsigned int hevc = READVSTREAM::FLAG_HEVC;
    // H.264 keeps the unit type in the low five bits of the first byte, HEVC in the six bits above
    // the lowest: 0x67 & 0x1F is 7 (SPS), 0x40 >> 1 is 32 (VPS). 0x28 fits both, as type 8 or type
    // 20, and H.264 has to win.
    const std::vector<Opening> table = {
        {"H.264 SPS", {0, 0, 0, 1, 0x67, 0x42, 0x00}, h264},
        {"H.264 SPS, 3-byte start code", {0, 0, 1, 0x27, 0x64}, h264},
        {"H.264 access unit delimiter", {0, 0, 0, 1, 0x09, 0xF0, 0, 0, 0, 1, 0x67, 0x42}, h264},
        {"H.264 IDR slice", {0, 0, 0, 1, 0x65, 0x88}, h264},
        {"H.264 PPS that also reads as an HEVC IDR_N_LP", {0, 0, 0, 1, 0x28, 0x01, 0xCE}, h264},
        {"HEVC VPS", {0, 0, 0, 1, 0x40, 0x01, 0x0C, 0x01}, hevc},
        {"HEVC SPS", {0, 0, 1, 0x42, 0x01, 0x01}, hevc},
        {"HEVC access unit delimiter", {0, 0, 0, 1, 0x46, 0x01, 0x10, 0, 0, 0, 1, 0x40, 0x01}, hevc},
        {"HEVC IDR_W_RADL", {0, 0, 0, 1, 0x26, 0x01, 0xAF}, hevc},
        {"HEVC prefix SEI", {0, 0, 0, 1, 0x4E, 0x01, 0x05}, hevc},
        {"HEVC unit of another layer", {0, 0, 0, 1, 0x40, 0x09, 0x0C}, 0},
        {"HEVC header with temporal id 0", {0, 0, 0, 1, 0x40, 0x00, 0x0C}, 0},
        {"H.264 non-IDR slice", {0, 0, 0, 1, 0x41, 0x9A}, 0},
        {"no start code", {0x67, 0x42, 0x00, 0x1F}, 0},
        {"start code only", {0, 0, 0, 1}, 0},
        {"forbidden bit set", {0, 0, 0, 1, 0xE7, 0x01}, 0},
        {"one byte of an HEVC header", {0, 0, 0, 1, 0x40}, 0},
        {"enciphered bytes", {0x3D, 0x91, 0x07, 0xEE, 0x12, 0x00, 0x00, 0x5A}, 0},
        {"empty", {}, 0},
    };
    for (const Opening& o : table) {
        SCOPED_TRACE(o.name);
        EXPECT_EQ(VideoStreamKind::ofKeyFrame(o.bytes.data(), o.bytes.size()), o.kind);
    }
    // The size claims eight bytes that do not exist, so the pointer has to be tested before a
    // read.
    EXPECT_EQ(VideoStreamKind::ofKeyFrame(nullptr, 8), 0u);
}

namespace {

// Two channels over two files each, 2 s apiece: channel 0 H.264 then HEVC, channel 1 HEVC then
// H.264; the second files carry protected key frames, which are read only once deciphered.
const QString& mixedFolder()
{
    // Runs on the first call and is then shared. An empty result tells the caller that the two
    // plans did not end up in one day folder.
    static const QString folder = [] {
        const QString root = TestEnvironment::makeTempDir(QStringLiteral("kinds"));
        FolderPlan first = smallPlan(root);
        first.channels = 2;
        first.durationSeconds = 2;
        first.fileSeconds = 2;
        first.sameClipForAll = false;
        first.codecs = {RecVideoCodec::H264, RecVideoCodec::Hevc};
        FolderPlan second = first;
        // The second file begins exactly where the first ends, so stamps must run on across the
        // codec change.
        second.start = first.start.addSecs(2);
        second.codecs = {RecVideoCodec::Hevc, RecVideoCodec::H264};
        second.protectKeyFrames = true;
        const QString day = writeFolder(first);
        return writeFolder(second) == day ? day : QString();
    }();
    return folder;
}

} // namespace

TEST(FileSiteVideoKinds, EveryChannelShowsEveryFrameThroughACodecChangeAndProtectedHevcKeyFrames)
{
    ASSERT_FALSE(mixedFolder().isEmpty());
    // Two channels with two files apiece; fewer would leave the codec change untested.
    ASSERT_EQ(QDir(mixedFolder()).entryList({QStringLiteral("*.ssf")}, QDir::Files).size(), 4);
    SiteProbe probe;
    SiteSession s(probe.folderParam(mixedFolder(), 2, kDate, kStart));
    // The four seconds end at kStart + 4, so the last frame starts one frame interval earlier.
    const qint64 last = at(kStart + 4) - kFrameMs;
    ASSERT_TRUE(probe.waitFor([&] {
        for (int channel : {0, 1}) {
            const std::vector<Picture> got = probe.picturesOf(channel);
            if (got.empty() || got.back().stamp < last)
                return false;
        }
        return true;
    })) << "pictures up to the last frame of both files";

    for (int channel : {0, 1}) {
        SCOPED_TRACE(channel);
        const std::vector<Picture> got = probe.picturesOf(channel);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front().stamp, at(kStart));
        // Pictures stamped after the last recorded frame are left out of the spacing check.
        for (size_t i = 1; i < got.size() && got[i].stamp <= last; ++i)
            EXPECT_EQ(got[i].stamp - got[i - 1].stamp, kFrameMs) << "no frame lost at " << got[i].stamp;
        for (const Picture& p : got) {
            EXPECT_TRUE(p.rgbaOk);
            EXPECT_EQ(p.width, 160);
            EXPECT_EQ(p.height, 96);
        }
    }
}
