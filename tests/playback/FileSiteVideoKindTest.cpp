// Recordings of both codecs reach the right decoder: backup files mark every frame H.264, so the
// kind is read from each key frame. Folders whose channels are HEVC, change codec between files,
// or carry protected HEVC key frames.
#include "SiteFixtures.h"

#include <QDir>

using namespace SiteFixtures;

namespace {

// Two channels over two files each, 2 s apiece: channel 0 H.264 then HEVC, channel 1 HEVC then
// H.264; the second files carry protected key frames, which are read only once deciphered.
const QString& mixedFolder()
{
    static const QString folder = [] {
        const QString root = TestEnvironment::makeTempDir(QStringLiteral("kinds"));
        FolderPlan first = smallPlan(root);
        first.channels = 2;
        first.durationSeconds = 2;
        first.fileSeconds = 2;
        first.sameClipForAll = false;
        first.codecs = {RecVideoCodec::H264, RecVideoCodec::Hevc};
        FolderPlan second = first;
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
    ASSERT_EQ(QDir(mixedFolder()).entryList({QStringLiteral("*.ssf")}, QDir::Files).size(), 4);
    SiteProbe probe;
    SiteSession s(probe.folderParam(mixedFolder(), 2, kDate, kStart));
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
        for (size_t i = 1; i < got.size() && got[i].stamp <= last; ++i)
            EXPECT_EQ(got[i].stamp - got[i - 1].stamp, kFrameMs) << "no frame lost at " << got[i].stamp;
        for (const Picture& p : got) {
            EXPECT_TRUE(p.rgbaOk);
            EXPECT_EQ(p.width, 160);
            EXPECT_EQ(p.height, 96);
        }
    }
}
