// How the file site paces pictures in time on folders made by the recording writer: after an
// open, a seek and a file change every picture comes in its own time from the first one on (a
// tile draws only the newest picture of each tick, so pictures that come together are lost), and
// a speed change back to normal speed goes on from the picture on screen.
#include "SiteFixtures.h"

#include "CVideoDecodeItem.h"

using namespace SiteFixtures;

namespace {

const std::vector<int> kAll = {0, 1, 2};

using Clock = std::chrono::steady_clock;

qint64 msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// The pictures of a channel from the first one of the new position on (pictures of the old one
// that were on their way when a seek came are far from it).
std::vector<Picture> fromPosition(const SiteProbe& probe, int channel, size_t mark, qint64 first)
{
    std::vector<Picture> pictures = probe.picturesOf(channel, mark);
    while (!pictures.empty() && std::llabs(pictures.front().stamp - first) > 1000)
        pictures.erase(pictures.begin());
    return pictures;
}

// Every picture up to last follows the one before it by one frame, and none comes earlier after
// the first than its time says (less early).
::testing::AssertionResult inTheirTime(const std::vector<Picture>& pictures, qint64 last, qint64 early)
{
    for (size_t i = 1; i < pictures.size() && pictures[i].stamp <= last; ++i) {
        const qint64 due = pictures[i].stamp - pictures.front().stamp;
        const qint64 came = msBetween(pictures.front().arrival, pictures[i].arrival);
        if (pictures[i].stamp - pictures[i - 1].stamp != kFrameMs)
            return ::testing::AssertionFailure() << "a picture was skipped before the one of " << due << " ms";
        if (came < due - early)
            return ::testing::AssertionFailure()
                   << "the picture of " << due << " ms came " << came << " ms after the first";
    }
    return ::testing::AssertionSuccess();
}

struct StartCase {
    const char* name;
    const QString& (*folder)();
    int channels;
    int openTime;
    int seekTime;          // 0: no seek
    int frameThreadPixels; // -1: the site's own choice
    int from;              // the first picture of the position, or the first after a gap
};

// Two channels recorded from 09:30:00 to 09:30:10 and again from 09:30:15 to 09:30:20, as a
// recorder that was stopped for a while writes them.
const QString& gapFolder()
{
    static const QString folder = [] {
        FolderPlan plan = smallPlan(TestEnvironment::makeTempDir(QStringLiteral("gap")));
        plan.channels = 2;
        plan.durationSeconds = 10;
        plan.audio = {RecAudioCodec::None};
        writeFolder(plan);
        plan.start = plan.start.addSecs(15);
        plan.durationSeconds = 5;
        return writeFolder(plan);
    }();
    return folder;
}

} // namespace

// The first picture after an open or a seek is the one of the start time, and the pictures after
// it (across the change to the next file at 09:30:10 too, and after a gap in the recording) keep
// the spacing of their times instead of coming at once.
TEST(FileSitePacing, PicturesComeInTheirOwnTimeFromTheFirstOneAfterAnOpenASeekAndAFileChange)
{
    const StartCase cases[] = {
        {"open", standardFolder, kChannels, 93009, 0, -1, 93009},
        {"open on frame threads", standardFolder, kChannels, 93009, 0, 1, 93009},
        // Back from the second file, so that no picture of the old position is near the new one.
        {"seek", standardFolder, kChannels, 93015, 93009, -1, 93009},
        {"seek on frame threads", standardFolder, kChannels, 93015, 93009, 1, 93009},
        {"a gap between files", gapFolder, 2, 93009, 0, -1, 93015},
    };
    // A picture may come this much before its time after the first one: the clock ticks and the
    // decode threads look again every 10 ms.
    constexpr qint64 kEarlyMs = 40;
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> channels;
        for (int channel = 0; channel < c.channels; ++channel)
            channels.push_back(channel);
        const qint64 start = at(c.seekTime ? c.seekTime : c.openTime);
        const qint64 from = at(c.from);
        const qint64 last = from + 2000;
        SiteProbe probe;
        SiteSession s(probe.folderParam(c.folder(), c.channels, kDate, c.openTime), c.frameThreadPixels);
        size_t mark = 0;
        if (c.seekTime) {
            ASSERT_TRUE(probe.waitForPictures(channels, 2));
            mark = probe.pictureMark();
            ASSERT_EQ(s->requestTimeGoto(2024, 1, 15, 9, 30, c.seekTime % 100, false), 0);
        }
        ASSERT_TRUE(probe.waitFor([&] {
            for (int channel : channels) {
                const std::vector<Picture> pictures = fromPosition(probe, channel, mark, start);
                if (pictures.empty() || pictures.back().stamp < last)
                    return false;
            }
            return true;
        }));
        for (int channel : channels) {
            SCOPED_TRACE(channel);
            std::vector<Picture> pictures = fromPosition(probe, channel, mark, start);
            ASSERT_FALSE(pictures.empty());
            EXPECT_EQ(pictures.front().stamp, start) << "the first picture is the start time's";
            while (!pictures.empty() && pictures.front().stamp < from)
                pictures.erase(pictures.begin());
            ASSERT_FALSE(pictures.empty());
            EXPECT_EQ(pictures.front().stamp, from);
            EXPECT_TRUE(inTheirTime(pictures, last, kEarlyMs));
        }
    }
}

namespace {

struct SpeedCase {
    const char* name;
    int openTime;
    int speed;
    int pollMs; // between the play-time polls while playing at the speed
};

} // namespace

// Back to normal speed from a fast or reverse speed, play goes on from the picture on screen, not
// from where the play time was one poll before: the source positions at the key frame before
// that picture's second.
TEST(FileSitePacing, BackToNormalSpeedGoesOnFromThePictureOnScreen)
{
    const SpeedCase cases[] = {
        {"x4", 93001, 10, 900},
        {"x16", 93001, 12, 250},
        {"x-4", 93018, 4, 900},
        {"x-8", 93018, 3, 400},
    };
    // The second of the picture on screen and the key frame before it.
    constexpr qint64 kBackMs = 1000 + kKeyMs;
    // Channels at a fast speed may be a key frame apart.
    constexpr qint64 kAheadMs = 1000;
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.name);
        SiteProbe probe;
        SiteSession s(probe.folderParam(standardFolder(), kChannels, kDate, c.openTime));
        ASSERT_TRUE(probe.waitForPictures(kAll, 3));
        s.pollPlayTime();
        const size_t fast = probe.pictureMark();
        ASSERT_EQ(s->requestPBChangeSpeed(c.speed, false), 0);
        ASSERT_TRUE(probe.waitForPictures({0}, 3, fast));
        // As the main window does: a poll, a while at the speed, another poll.
        int date = 0, time = 0;
        s->getPlayTimeByChannel(0, &date, &time);
        std::this_thread::sleep_for(std::chrono::milliseconds(c.pollMs));
        s->getPlayTimeByChannel(0, &date, &time);
        const std::vector<Picture> shown = probe.pictures();
        const size_t mark = shown.size();
        qint64 onScreen = -1;
        for (const Picture& p : shown)
            if (p.channel == 0 && !p.capture)
                onScreen = p.stamp;
        ASSERT_EQ(s->requestPBChangeSpeed(CSSFFileSite::SPEED_NORMAL, false), 0);
        ASSERT_TRUE(probe.waitForPictures({0}, 5, mark));

        const std::vector<Picture> after = probe.picturesOf(0, mark);
        qint64 earliest = after.front().stamp;
        for (const Picture& p : after) {
            EXPECT_GE(p.stamp, onScreen - kBackMs) << "went back from " << onScreen - at(kStart) << " to "
                                                   << p.stamp - at(kStart);
            earliest = std::min(earliest, p.stamp);
        }
        EXPECT_LE(earliest, onScreen + kAheadMs) << "went on from " << earliest - at(kStart) << ", not from "
                                                 << onScreen - at(kStart);
    }
}
