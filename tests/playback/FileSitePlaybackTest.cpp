// The file site on folders made by the recording writer, opened through the factory as the
// display tab opens them: pictures and sound of every channel, every speed and direction, frame
// steps, pause, seeks, the play-time queries and channel masks while playing. Every wait is on
// a condition with a generous limit; the few pauses only give a fault time to show.
#include "SiteFixtures.h"
#include "SiteStatus.h"

#include "CVideoDecodeItem.h"

#include <future>
#include <set>
#include <utility>

using namespace SiteFixtures;

namespace {

const std::vector<int> kAll = {0, 1, 2};

std::vector<qint64> stampsOf(const std::vector<Picture>& pictures)
{
    std::vector<qint64> out;
    for (const Picture& p : pictures)
        out.push_back(p.stamp);
    return out;
}

// Drops the pictures of the old position that came before a reset took effect: they are far
// from where the new position starts.
std::vector<qint64> afterReset(std::vector<qint64> stamps, qint64 expectedFirst, qint64 tolerance)
{
    while (!stamps.empty() && std::llabs(stamps.front() - expectedFirst) > tolerance)
        stamps.erase(stamps.begin());
    return stamps;
}

// Waits until every channel has n pictures of the new position since the mark.
bool waitForFresh(const SiteProbe& probe, const std::vector<int>& channels, size_t mark, qint64 expectedFirst,
                  size_t n)
{
    return probe.waitFor([&] {
        for (int channel : channels)
            if (afterReset(stampsOf(probe.picturesOf(channel, mark)), expectedFirst, 1000).size() < n)
                return false;
        return true;
    });
}

void settle(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

class FileSitePlayback : public ::testing::Test
{
protected:
    OPENSITEPARAM param(int time = kStart)
    {
        return m_probe.folderParam(standardFolder(), kChannels, kDate, time);
    }

    SiteProbe m_probe;
};

} // namespace

TEST_F(FileSitePlayback, OpensAFolderAsTheTabDoesAndDeliversPicturesAndSoundOfEveryChannel)
{
    SiteSession s(param());
    ASSERT_TRUE(m_probe.waitForPictures(kAll, 5));
    ASSERT_TRUE(m_probe.waitFor([&] {
        std::map<int, int> perChannel;
        for (const Sound& sound : m_probe.sounds())
            ++perChannel[sound.channel];
        return perChannel[0] >= 3 && perChannel[1] >= 3 && perChannel[2] >= 3;
    }));

    const auto self = std::this_thread::get_id();
    std::map<int, std::set<std::thread::id>> pictureThreads;
    for (const Picture& p : m_probe.pictures()) {
        EXPECT_EQ(p.site, s.get());
        EXPECT_FALSE(p.capture);
        EXPECT_EQ(p.width, 160);
        EXPECT_EQ(p.height, 96);
        EXPECT_EQ(p.streamWidth, 160);
        EXPECT_EQ(p.streamHeight, 96);
        EXPECT_TRUE(p.rgbaOk) << "RGBA rows of width x 4 bytes, opaque";
        EXPECT_GE(p.stamp, at(kStart));
        EXPECT_LT(p.stamp, at(kStart + kSeconds));
        EXPECT_NE(p.thread, self);
        pictureThreads[p.channel].insert(p.thread);
    }
    std::set<std::thread::id> decodeThreads;
    for (int channel : kAll) {
        SCOPED_TRACE(channel);
        const std::vector<qint64> stamps = stampsOf(m_probe.picturesOf(channel));
        EXPECT_EQ(stamps.front(), at(kStart));
        for (size_t i = 1; i < stamps.size(); ++i)
            EXPECT_EQ(stamps[i] - stamps[i - 1], kFrameMs) << "normal speed shows every frame";
        ASSERT_EQ(pictureThreads[channel].size(), 1u) << "one decode thread per channel";
        decodeThreads.insert(*pictureThreads[channel].begin());
    }
    EXPECT_EQ(decodeThreads.size(), 3u);

    std::set<std::thread::id> soundThreads;
    std::map<int, bool> audible;
    for (const Sound& sound : m_probe.sounds()) {
        EXPECT_EQ(sound.site, s.get());
        EXPECT_EQ(sound.channels, 1);
        EXPECT_EQ(sound.bits, 16) << "the codecs give 16-bit PCM, also for a header that states 4 bits";
        EXPECT_EQ(sound.rate, 8000);
        EXPECT_EQ(sound.length, 640) << "320 samples of 16 bits per block";
        soundThreads.insert(sound.thread);
        for (qint16 sample : sound.head)
            audible[sound.channel] = audible[sound.channel] || sample != 0;
    }
    EXPECT_EQ(soundThreads.size(), 1u) << "one audio thread decodes every channel";
    EXPECT_EQ(decodeThreads.count(*soundThreads.begin()), 0u);
    EXPECT_NE(*soundThreads.begin(), self);
    for (int channel : kAll)
        EXPECT_TRUE(audible[channel]) << channel;

    EXPECT_TRUE(m_probe.notices().empty());
    int date = 0, time = 0;
    ASSERT_TRUE(s->getOldestRecordedTime(date, time));
    EXPECT_EQ(date, kDate);
    EXPECT_EQ(time, kStart);
    ASSERT_TRUE(s->getLatestRecordedTime(date, time));
    EXPECT_EQ(date, kDate);
    EXPECT_EQ(time, kStart + kSeconds - 1);
    EXPECT_FALSE(s->isDisconnectedAll());
    EXPECT_FALSE(s->isDisconnected());
    EXPECT_FALSE(s->getIsAllVideoClosed());
    EXPECT_EQ(s->getOpenSiteParam()->siteUrl, standardFolder().toStdString());
    EXPECT_EQ(s->getOpenSiteParam()->channelMask, 0b111u);
}

TEST_F(FileSitePlayback, PlaybackStartsAtTheStartTimeAndShowsEveryFrameInOrder)
{
    {
        // On frame threads pictures come a few units late, each with its own time.
        SiteProbe probe;
        SiteSession s(probe.folderParam(standardFolder(), kChannels, kDate, 93005), 1);
        ASSERT_TRUE(probe.waitForPictures(kAll, 12));
        EXPECT_TRUE(s.file()->decodesOnFrameThreads(0));
        for (int channel : kAll) {
            SCOPED_TRACE(channel);
            const std::vector<qint64> stamps = stampsOf(probe.picturesOf(channel));
            for (size_t i = 0; i < 12; ++i)
                ASSERT_EQ(stamps[i], at(93005) + qint64(i) * kFrameMs) << i;
        }
    }
    SiteSession s(param(93005));
    ASSERT_TRUE(m_probe.waitForPictures(kAll, 12));
    EXPECT_FALSE(s.file()->decodesOnFrameThreads(0)) << "small pictures of three channels";
    for (int channel : kAll) {
        SCOPED_TRACE(channel);
        const std::vector<qint64> stamps = stampsOf(m_probe.picturesOf(channel));
        for (size_t i = 0; i < 12; ++i)
            ASSERT_EQ(stamps[i], at(93005) + qint64(i) * kFrameMs) << i;
    }
    int date = 0, time = 0;
    ASSERT_TRUE(s->getPlayTimeByChannel(1, &date, &time));
    EXPECT_EQ(date, kDate);
    EXPECT_GE(time, 93005);
    ASSERT_TRUE(s->getPlayTime(&date, &time));
    EXPECT_GE(time, 93005);
}

TEST_F(FileSitePlayback, EverySpeedOfTheSpeedIndexPlaysInItsDirection)
{
    for (int speed = 0; speed < CSSFFileSite::SPEED_COUNT; ++speed) {
        SCOPED_TRACE(speed);
        SiteProbe probe;
        // Early enough that the readers, which run up to a full queue ahead, can fill the queues
        // once more before the recording ends.
        SiteSession s(probe.folderParam(standardFolder(), kChannels, kDate, 93005));
        ASSERT_TRUE(probe.waitForPictures(kAll, 2));
        s.pollPlayTime();
        ASSERT_EQ(s->requestPBChangeSpeed(speed, false), 0);
        // Until the control has moved the readers the old speed plays on.
        s.file()->waitForControls();
        const size_t mark = probe.pictureMark();

        int index = -1;
        EXPECT_EQ(s->getSpeed(index), speed);
        ISite::PLAYMODE mode = ISite::PB_STEP_FORWARD;
        s->getPlayMode(mode);
        EXPECT_EQ(mode, speed > 7 ? ISite::PB_FORWARD : speed == 7 ? ISite::PB_PAUSE : ISite::PB_REVERSE);

        if (speed == CSSFFileSite::SPEED_PAUSE) {
            // The readers read on until every queue is full; nothing is shown and the clock stands.
            ASSERT_TRUE(probe.waitFor([&] {
                for (int channel : kAll)
                    if (s.file()->getVideoQueueCount(channel) < CVideoDecodeItem::QUEUE_CAPACITY)
                        return false;
                return true;
            }));
            const qint64 clock = stampOf(s.file()->getGlobalTime());
            settle(300);
            EXPECT_EQ(stampOf(s.file()->getGlobalTime()), clock);
            for (int channel : kAll)
                EXPECT_LE(probe.countOf(channel, mark), 1u) << "only a picture already being decoded";
            continue;
        }

        ASSERT_TRUE(probe.waitForPictures(kAll, 5, mark));
        for (int channel : kAll) {
            SCOPED_TRACE(channel);
            std::vector<qint64> stamps = stampsOf(probe.picturesOf(channel, mark));
            stamps.erase(stamps.begin());
            for (size_t i = 1; i < stamps.size(); ++i) {
                if (speed > 7)
                    EXPECT_GT(stamps[i], stamps[i - 1]);
                else
                    EXPECT_LT(stamps[i], stamps[i - 1]);
            }
            for (qint64 stamp : stamps) {
                if (speed == CSSFFileSite::SPEED_NORMAL)
                    EXPECT_EQ((stamp - at(kStart)) % kFrameMs, 0);
                else
                    EXPECT_EQ((stamp - at(kStart)) % kKeyMs, 0) << "other speeds show key frames only";
            }
        }
    }
}

TEST_F(FileSitePlayback, PauseHoldsThePictureAndTheClockAndContinueGoesOnFromTheSameFrame)
{
    SiteSession s(param(93005));
    ASSERT_TRUE(m_probe.waitForPictures(kAll, 3));
    s->requestPBPause();
    ISite::PLAYMODE mode = ISite::PB_FORWARD;
    EXPECT_EQ(s->getPlayMode(mode), ISite::PB_PAUSE);
    int speed = -1;
    EXPECT_EQ(s->getSpeed(speed), CSSFFileSite::SPEED_PAUSE);

    const size_t paused = m_probe.pictureMark();
    settle(300);
    const size_t held = m_probe.pictureMark();
    for (int channel : kAll)
        EXPECT_LE(m_probe.countOf(channel, paused), 1u) << "only a picture already being decoded";
    const qint64 clock = stampOf(s.file()->getGlobalTime());
    ASSERT_GT(clock, 0);
    settle(300);
    EXPECT_EQ(m_probe.pictureMark(), held);
    EXPECT_EQ(stampOf(s.file()->getGlobalTime()), clock);

    std::map<int, qint64> last;
    for (int channel : kAll)
        last[channel] = m_probe.picturesOf(channel).back().stamp;
    s->requestPBContinue();
    EXPECT_EQ(s->getPlayMode(mode), ISite::PB_FORWARD);
    EXPECT_EQ(s->getSpeed(speed), CSSFFileSite::SPEED_NORMAL);
    ASSERT_TRUE(m_probe.waitForPictures(kAll, 3, held));
    for (int channel : kAll) {
        SCOPED_TRACE(channel);
        const std::vector<qint64> stamps = stampsOf(m_probe.picturesOf(channel, held));
        for (size_t i = 0; i < stamps.size(); ++i)
            EXPECT_EQ(stamps[i], last[channel] + qint64(i + 1) * kFrameMs) << "nothing lost over the pause";
    }
}

namespace {

struct StepCase {
    const char* name;
    bool forward;
    qint64 spacing; // between two pictures of one channel
};

std::string stepState(SiteSession& s, const SiteProbe& probe, const std::vector<int>& channels = kAll)
{
    std::string out = "clock " + std::to_string(stampOf(s.file()->getGlobalTime()) % 100000);
    for (int channel : channels) {
        CSSFFileSite::Time play, next;
        bool waiting = false;
        s.file()->getChannelTimes(channel, &play, &next, &waiting);
        const std::vector<Picture> shown = probe.picturesOf(channel);
        out += " | ch" + std::to_string(channel) + " play " + std::to_string(stampOf(play) % 100000) + " next "
               + std::to_string(stampOf(next) % 100000) + (waiting ? " waiting" : " going") + " shown "
               + std::to_string(shown.empty() ? -1 : shown.back().stamp % 100000) + " queue "
               + std::to_string(s.file()->getVideoQueueCount(channel));
    }
    return out;
}

// Every channel waits with its next frame and has reported the picture it shows. A frame that
// went before the step (forward play lets it run ahead of the step's clock) may still be on its
// way while the times look the same: only the waiting the channel itself reports rules it out.
bool stepSettled(SiteSession& s, const SiteProbe& probe, bool forward, const std::vector<int>& channels = kAll)
{
    // A step answers at once; the picture it shows comes once its control has run.
    s.file()->waitForControls();
    const CSSFFileSite::Time clock = s.file()->getGlobalTime();
    if (clock.is_special())
        return false;
    for (int channel : channels) {
        CSSFFileSite::Time play, next;
        bool waiting = false;
        if (!s.file()->getChannelTimes(channel, &play, &next, &waiting) || !waiting || play.is_special()
            || next.is_special())
            return false;
        const long long lead = (forward ? next - clock : clock - next).total_milliseconds();
        if (lead <= 33)
            return false;
        const std::vector<Picture> shown = probe.picturesOf(channel);
        if (shown.empty() || shown.back().stamp != stampOf(play))
            return false;
    }
    return true;
}

// Asks the channel for a capture and answers the time of the picture it gives (-1: none).
qint64 captureOf(SiteSession& s, const SiteProbe& probe, int channel)
{
    const size_t mark = probe.pictureMark();
    if (!s->setImageCapture(channel))
        return -1;
    qint64 stamp = -1;
    probe.waitFor([&] {
        for (const Picture& p : probe.pictures(mark))
            if (p.capture && p.channel == channel)
                stamp = p.stamp;
        return stamp >= 0;
    });
    return stamp;
}

} // namespace

// Also with the channels on frame threads (as one large channel plays): a step still shows
// exactly the frame that is due, and a capture after it is that picture.
TEST_F(FileSitePlayback, FrameStepsShowOneFrameAtATimeForwardAndBackward)
{
    const StepCase cases[] = {
        {"forward", true, kFrameMs},
        {"backward", false, kKeyMs}, // backward the readers give key frames only
    };
    for (const int frameThreadPixels : {-1, 1}) {
        for (const StepCase& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(frameThreadPixels > 0 ? "frame threads" : "slice threads");
            SiteProbe probe;
            // Stepping starts from forward play, the backward steps by way of reverse play.
            SiteSession s(probe.folderParam(standardFolder(), kChannels, kDate, 93012), frameThreadPixels);
            ASSERT_TRUE(probe.waitForPictures(kAll, 2));
            EXPECT_EQ(s.file()->decodesOnFrameThreads(0), frameThreadPixels > 0);

            auto step = [&] { return c.forward ? s->requestPBFFStep() : s->requestPBBWStep(); };
            ASSERT_EQ(step(), 0);
            ISite::PLAYMODE mode = ISite::PB_FORWARD;
            EXPECT_EQ(s->getPlayMode(mode), c.forward ? ISite::PB_STEP_FORWARD : ISite::PB_STEP_BACKWARD);
            ASSERT_TRUE(probe.waitFor([&] { return stepSettled(s, probe, c.forward); }));

            qint64 previousShown = -1;
            for (int k = 0; k < 5; ++k) {
                SCOPED_TRACE(k);
                std::map<int, qint64> next;
                qint64 due = -1;
                for (int channel : kAll) {
                    CSSFFileSite::Time nextTime;
                    ASSERT_TRUE(s.file()->getChannelTimes(channel, nullptr, &nextTime));
                    next[channel] = stampOf(nextTime);
                    if (due < 0 || (c.forward ? next[channel] < due : next[channel] > due))
                        due = next[channel];
                }
                const size_t mark = probe.pictureMark();
                ASSERT_EQ(step(), 0);
                ASSERT_TRUE(probe.waitFor([&] { return stepSettled(s, probe, c.forward); })) << stepState(s, probe);
                for (int channel : kAll) {
                    SCOPED_TRACE(channel);
                    const std::vector<qint64> shown = stampsOf(probe.picturesOf(channel, mark));
                    if (next[channel] == due) {
                        ASSERT_EQ(shown.size(), 1u) << "the channel whose frame is due shows exactly it";
                        EXPECT_EQ(shown.front(), due);
                    } else {
                        EXPECT_TRUE(shown.empty()) << "a channel whose next frame is later waits";
                    }
                }
                if (previousShown >= 0) {
                    if (c.forward)
                        EXPECT_GT(due, previousShown);
                    else
                        EXPECT_LT(due, previousShown);
                    EXPECT_EQ(std::llabs(due - previousShown) % c.spacing, 0);
                }
                previousShown = due;
            }
            const std::vector<Picture> stepped = probe.picturesOf(1);
            EXPECT_EQ(captureOf(s, probe, 1), stepped.back().stamp) << "the capture is the picture on screen";
            // The clock stands between steps.
            const qint64 clock = stampOf(s.file()->getGlobalTime());
            settle(200);
            EXPECT_EQ(stampOf(s.file()->getGlobalTime()), clock);
        }
    }
}

// A step from a held or opposite play turns the readers; the mode asked answers all the while,
// or a window polling it shows the play button for a blink.
TEST_F(FileSitePlayback, AStepThatTurnsTheReadersAnswersTheStepAllTheWay)
{
    struct TurnCase {
        const char* name;
        std::function<void(ISite*)> before;
        bool forward;
    };
    const TurnCase cases[] = {
        {"forward from pause", [](ISite* s) { s->requestPBPause(); }, true},
        {"backward from pause", [](ISite* s) { s->requestPBPause(); }, false},
        {"forward from reverse", [](ISite* s) { s->requestPBRW(); }, true},
        {"backward from play", [](ISite*) {}, false},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        SiteProbe probe;
        SiteSession s(probe.folderParam(standardFolder(), kChannels, kDate, 93012));
        ASSERT_TRUE(probe.waitForPictures(kAll, 2));
        c.before(s.get());
        s.file()->waitForControls();

        const ISite::PLAYMODE step = c.forward ? ISite::PB_STEP_FORWARD : ISite::PB_STEP_BACKWARD;
        std::atomic<bool> done{false};
        // The turn waits until the poller polls: a quick turn would otherwise end unwatched.
        std::promise<void> polling;
        std::shared_future<void> started = polling.get_future().share();
        s.file()->setControlGate(
            [started] { started.wait_for(std::chrono::milliseconds(waitLimit(kEngineWaitMs))); });
        ASSERT_EQ(c.forward ? s->requestPBFFStep() : s->requestPBBWStep(), 0);
        auto polled = std::async(std::launch::async, [&] {
            std::set<int> seen;
            bool first = true;
            while (!done.load()) {
                ISite::PLAYMODE mode = ISite::PB_FORWARD;
                seen.insert(s->getPlayMode(mode));
                if (std::exchange(first, false))
                    polling.set_value();
            }
            return seen;
        });
        s.file()->waitForControls();
        s.file()->setControlGate(nullptr);
        done.store(true);
        EXPECT_EQ(polled.get(), std::set<int>{step});
        ISite::PLAYMODE mode = ISite::PB_FORWARD;
        EXPECT_EQ(s->getPlayMode(mode), step);
    }
}

namespace {

// The channel shows the picture of its play time and waits with a later frame: a step or a
// pause given now meets no picture halfway.
bool betweenPictures(SiteSession& s, const SiteProbe& probe, int channel)
{
    CSSFFileSite::Time play, next;
    bool waiting = false;
    if (!s.file()->getChannelTimes(channel, &play, &next, &waiting) || !waiting || play.is_special()
        || next.is_special() || next <= play)
        return false;
    const std::vector<Picture> shown = probe.picturesOf(channel);
    return !shown.empty() && shown.back().stamp == stampOf(play);
}

// Pictures of a slice-thread run by their time, against which a frame-thread run's are compared.
using Identities = std::map<qint64, quint64>;

void expectSameIdentities(const SiteProbe& probe, Identities& reference, bool record)
{
    size_t compared = 0;
    for (const Picture& p : probe.pictures()) {
        if (p.capture)
            continue;
        if (record) {
            reference[p.stamp] = p.hash;
        } else if (reference.count(p.stamp)) {
            ++compared;
            EXPECT_EQ(p.hash, reference[p.stamp]) << "the picture shown at " << p.stamp - at(kStart)
                                                   << " is another frame's";
        }
    }
    if (!record) {
        EXPECT_GT(compared, 0u);
    }
}

} // namespace

// One channel, on frame threads as on slice threads: the first step after play, or right after
// a seek, shows the picture right after the one on screen, each further step the next one, a
// capture the step's picture, and a step back goes to the key frames before it (all that reverse
// reading gives).
TEST_F(FileSitePlayback, AStepAfterPlayOrASeekShowsThePictureRightAfterTheOneOnScreen)
{
    const std::vector<int> one = {0};
    Identities reference;
    for (const int frameThreadPixels : {-1, 1}) {
        for (const bool afterSeek : {false, true}) {
            SCOPED_TRACE(frameThreadPixels > 0 ? "frame threads" : "slice threads");
            SCOPED_TRACE(afterSeek ? "after a seek" : "after play");
            SiteProbe probe;
            SiteSession s(probe.folderParam(standardFolder(), 1, kDate, 93005), frameThreadPixels);
            ASSERT_TRUE(probe.waitForPictures(one, 12));
            ASSERT_EQ(s.file()->decodesOnFrameThreads(0), frameThreadPixels > 0);
            if (afterSeek) {
                const size_t sought = probe.pictureMark();
                ASSERT_EQ(s->requestTimeGoto(2024, 1, 15, 9, 30, 12, false), 0);
                ASSERT_TRUE(waitForFresh(probe, one, sought, at(93012), 3));
            }
            ASSERT_TRUE(probe.waitFor([&] { return betweenPictures(s, probe, 0); })) << stepState(s, probe, one);
            qint64 shown = probe.picturesOf(0).back().stamp;

            for (int k = 0; k < 4; ++k) {
                SCOPED_TRACE(k);
                const size_t mark = probe.pictureMark();
                ASSERT_EQ(s->requestPBFFStep(), 0);
                ASSERT_TRUE(probe.waitFor([&] { return stepSettled(s, probe, true, one); }))
                    << stepState(s, probe, one);
                const std::vector<qint64> stamps = stampsOf(probe.picturesOf(0, mark));
                ASSERT_FALSE(stamps.empty());
                // Forward play may still show a picture or two of the lead it allows while the
                // first step reaches the channel; never one out of turn.
                ASSERT_LE(stamps.size(), k == 0 ? 3u : 1u);
                for (size_t i = 0; i < stamps.size(); ++i)
                    EXPECT_EQ(stamps[i], shown + qint64(i + 1) * kFrameMs) << "not the picture right after the one on screen";
                shown = stamps.back();
            }
            EXPECT_EQ(captureOf(s, probe, 0), shown) << "the capture is the step's picture";

            const size_t back = probe.pictureMark();
            ASSERT_EQ(s->requestPBBWStep(), 0);
            ASSERT_TRUE(probe.waitFor([&] { return stepSettled(s, probe, false, one); })) << stepState(s, probe, one);
            const std::vector<qint64> stamps = stampsOf(probe.picturesOf(0, back));
            ASSERT_FALSE(stamps.empty());
            EXPECT_LE(stamps.front(), shown);
            for (size_t i = 0; i < stamps.size(); ++i) {
                EXPECT_EQ((stamps[i] - at(kStart)) % kKeyMs, 0) << "backward the readers give key frames";
                if (i > 0) {
                    EXPECT_LT(stamps[i], stamps[i - 1]);
                }
            }
            expectSameIdentities(probe, reference, frameThreadPixels < 0);
        }
    }
}

// A step while paused starts again at the key frame of the second on screen (the readers move
// there, on either kind of threads) and shows every picture from it without a gap; each further
// step then shows the next one.
TEST_F(FileSitePlayback, AStepWhilePausedGoesOnFromTheKeyFrameOfTheSecondShownWithoutAGap)
{
    const std::vector<int> one = {0};
    for (const int frameThreadPixels : {-1, 1}) {
        SCOPED_TRACE(frameThreadPixels > 0 ? "frame threads" : "slice threads");
        SiteProbe probe;
        SiteSession s(probe.folderParam(standardFolder(), 1, kDate, 93005), frameThreadPixels);
        ASSERT_TRUE(probe.waitForPictures(one, 12));
        ASSERT_TRUE(probe.waitFor([&] { return betweenPictures(s, probe, 0); })) << stepState(s, probe, one);
        s->requestPBPause();
        const qint64 paused = probe.picturesOf(0).back().stamp;
        const qint64 key = paused - (paused - at(kStart)) % 1000;

        const size_t mark = probe.pictureMark();
        ASSERT_EQ(s->requestPBFFStep(), 0);
        ASSERT_TRUE(probe.waitFor([&] { return stepSettled(s, probe, true, one); })) << stepState(s, probe, one);
        std::vector<qint64> stamps = stampsOf(probe.picturesOf(0, mark));
        ASSERT_FALSE(stamps.empty()) << "the step shows a picture";
        EXPECT_EQ(stamps.front(), key);
        for (size_t i = 1; i < stamps.size(); ++i)
            EXPECT_EQ(stamps[i], stamps[i - 1] + kFrameMs);
        qint64 shown = stamps.back();
        for (int k = 0; k < 2; ++k) {
            const size_t next = probe.pictureMark();
            ASSERT_EQ(s->requestPBFFStep(), 0);
            ASSERT_TRUE(probe.waitFor([&] { return stepSettled(s, probe, true, one); })) << stepState(s, probe, one);
            stamps = stampsOf(probe.picturesOf(0, next));
            ASSERT_EQ(stamps.size(), 1u);
            EXPECT_EQ(stamps.front(), shown + kFrameMs);
            shown = stamps.front();
        }
    }
}

namespace {

struct EndCase {
    const char* name;
    int width, height;
    int frameThreadPixels; // -1: the site's own limits
    bool frameThreads;     // what the site chooses
};

// One channel of two seconds, every picture a different one.
const QString& endFolder(int width, int height)
{
    static std::map<std::pair<int, int>, QString> folders;
    QString& folder = folders[{width, height}];
    if (folder.isEmpty()) {
        FolderPlan plan = smallPlan(TestEnvironment::makeTempDir(QStringLiteral("end")));
        plan.channels = 1;
        plan.durationSeconds = 2;
        plan.clipSeconds = 2;
        plan.width = width;
        plan.height = height;
        plan.gop = 10;
        plan.bitrateKbps = width > 1920 ? 4000 : 120;
        plan.audio = {RecAudioCodec::None};
        folder = writeFolder(plan);
    }
    return folder;
}

} // namespace

// Played to its end, a recording shows every picture once, each with its own time and never
// more than the pacing allows ahead of the clock; on frame threads the codec's last pictures
// too.
TEST_F(FileSitePlayback, ARecordingPlayedToItsEndShowsEveryPicture)
{
    const EndCase cases[] = {
        {"slice threads", 160, 96, 0, false},
        {"frame threads", 160, 96, 1, true},
        {"one 3840x2160 channel", 3840, 2160, -1, true},
    };
    Identities reference;
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString& folder = endFolder(c.width, c.height);
        SiteProbe probe;
        SiteSession s(probe.folderParam(folder, 1, kDate, kStart), c.frameThreadPixels);
        constexpr size_t kPictures = 20;
        ASSERT_TRUE(probe.waitFor([&] { return probe.countOf(0) >= kPictures; }))
            << probe.countOf(0) << " pictures shown";
        EXPECT_EQ(s.file()->decodesOnFrameThreads(0), c.frameThreads);
        const std::vector<Picture> pictures = probe.picturesOf(0);
        ASSERT_EQ(pictures.size(), kPictures);
        for (size_t i = 0; i < kPictures; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(pictures[i].stamp, at(kStart) + qint64(i) * kFrameMs);
            EXPECT_EQ(pictures[i].width, c.width);
            EXPECT_TRUE(pictures[i].rgbaOk);
            EXPECT_LE(pictures[i].lead, CVideoDecodeItem::LEAD_LIMIT_US / 1000) << "shown before its time";
        }
        if (c.width == 160)
            expectSameIdentities(probe, reference, !c.frameThreads);
        int date = 0, time = 0;
        ASSERT_TRUE(s->getPlayTimeByChannel(0, &date, &time));
        EXPECT_EQ(time, kStart + 1) << "the play time is the last picture's";
    }
}

// Each channel played to its end tells so once, after its last picture; a seek back makes the
// end due again.
TEST_F(FileSitePlayback, EachChannelTellsTheEndOfItsDataOnceAfterItsLastPicture)
{
    SiteProbe probe;
    SiteSession s(probe.folderParam(standardFolder(), kChannels, kDate, kStart + 17));
    auto ends = [&](int channel) {
        std::vector<Notice> told;
        for (const Notice& n : probe.notices())
            if (n.code == SiteStatus::END_OF_DATA && n.mask == (1 << channel))
                told.push_back(n);
        return told;
    };
    const qint64 last = at(kStart + kSeconds - 1, int(1000 - kFrameMs));
    for (size_t round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(probe.waitFor([&] {
            for (int channel : kAll)
                if (ends(channel).size() < round)
                    return false;
            return true;
        }));
        for (int channel : kAll) {
            SCOPED_TRACE(channel);
            const Notice n = ends(channel)[round - 1];
            EXPECT_EQ(n.siteId, 1u);
            EXPECT_EQ(n.sourceType, SiteStatus::SOURCE_FILE);
            EXPECT_EQ(n.text, "Ch." + std::to_string(channel));
            qint64 shownBefore = -1;
            std::vector<Picture> before = probe.pictures();
            before.resize(std::min(before.size(), n.picturesBefore));
            for (const Picture& p : before)
                if (p.channel == channel && !p.capture)
                    shownBefore = p.stamp;
            EXPECT_EQ(shownBefore, last) << "told before the last picture";
        }
        settle(500);
        for (int channel : kAll)
            EXPECT_EQ(ends(channel).size(), round) << "channel " << channel << " told more than once";
        if (round == 1) {
            ASSERT_EQ(s->requestTimeGoto(2024, 1, 15, 9, 30, 18, false), 0);
        }
    }
}

namespace {

struct SeekCase {
    const char* name;
    int openTime;
    int target[6];
    qint64 firstStamp; // -1: nothing to show
};

} // namespace

TEST_F(FileSitePlayback, SeeksToATimeInsideBeforeAndAfterTheRecording)
{
    const SeekCase cases[] = {
        {"inside, at a key frame", 93002, {2024, 1, 15, 9, 30, 12}, at(93012)},
        {"inside, the second file", 93002, {2024, 1, 15, 9, 30, 17}, at(93017)},
        {"inside, back to the first file", 93015, {2024, 1, 15, 9, 30, 3}, at(93003)},
        {"before the recording", 93015, {2024, 1, 15, 9, 0, 0}, at(kStart)},
        {"a day before", 93015, {2024, 1, 14, 9, 30, 5}, at(kStart)},
        {"after the recording", 93002, {2024, 1, 15, 10, 0, 0}, -1},
    };
    for (const SeekCase& c : cases) {
        SCOPED_TRACE(c.name);
        SiteProbe probe;
        SiteSession s(probe.folderParam(standardFolder(), kChannels, kDate, c.openTime));
        ASSERT_TRUE(probe.waitForPictures(kAll, 2));
        const size_t mark = probe.pictureMark();
        const int* t = c.target;
        ASSERT_EQ(s->requestTimeGoto(t[0], t[1], t[2], t[3], t[4], t[5], false), 0);

        int got[6] = {};
        ASSERT_TRUE(s->getLastTimeGoto(&got[0], &got[1], &got[2], &got[3], &got[4], &got[5]));
        EXPECT_EQ(std::vector<int>(got, got + 6), std::vector<int>(t, t + 6));
        int speed = -1;
        EXPECT_EQ(s->getSpeed(speed), CSSFFileSite::SPEED_NORMAL) << "a seek keeps the speed";
        ISite::PLAYMODE mode = ISite::PB_PAUSE;
        EXPECT_EQ(s->getPlayMode(mode), ISite::PB_FORWARD);

        if (c.firstStamp < 0) {
            settle(500);
            for (const Picture& p : probe.pictures(mark))
                EXPECT_LT(p.stamp, at(93010)) << "only pictures of the old position, shown before the seek";
            // The site stays usable: a seek inside plays again.
            const size_t again = probe.pictureMark();
            ASSERT_EQ(s->requestTimeGoto(2024, 1, 15, 9, 30, 8, false), 0);
            ASSERT_TRUE(waitForFresh(probe, kAll, again, at(93008), 1));
            for (int channel : kAll)
                EXPECT_EQ(afterReset(stampsOf(probe.picturesOf(channel, again)), at(93008), 1000).front(),
                          at(93008));
            continue;
        }
        ASSERT_TRUE(waitForFresh(probe, kAll, mark, c.firstStamp, 3));
        for (int channel : kAll) {
            SCOPED_TRACE(channel);
            const std::vector<qint64> stamps =
                afterReset(stampsOf(probe.picturesOf(channel, mark)), c.firstStamp, 1000);
            ASSERT_GE(stamps.size(), 3u);
            EXPECT_EQ(stamps.front(), c.firstStamp);
            for (size_t i = 1; i < stamps.size(); ++i)
                EXPECT_EQ(stamps[i] - stamps[i - 1], kFrameMs);
        }
        int date = 0, time = 0;
        ASSERT_TRUE(s->getPlayTimeByChannel(0, &date, &time));
        EXPECT_GE(stampOf(date, time, 0), c.firstStamp - 1000);
    }
}

// Fast reverse clicked right after a seek, before any play-time poll: it starts from the sought
// position, never from where play was before the seek.
TEST_F(FileSitePlayback, SpeedChangeRightAfterASeekStartsFromTheSoughtPosition)
{
    SiteSession s(param(93015));
    ASSERT_TRUE(m_probe.waitForPictures(kAll, 2));
    s.pollPlayTime();
    const size_t mark = m_probe.pictureMark();
    ASSERT_EQ(s->requestTimeGoto(2024, 1, 15, 9, 30, 3, false), 0);
    ASSERT_EQ(s->requestPBChangeSpeed(4, false), 0);
    // Every channel goes back past the sought position; from 09:30:15 it would first show the
    // key frames in between.
    ASSERT_TRUE(m_probe.waitFor([&] {
        for (int channel : kAll) {
            const auto stamps = stampsOf(m_probe.picturesOf(channel, mark));
            if (std::none_of(stamps.begin(), stamps.end(), [](qint64 t) { return t <= at(93002); }))
                return false;
        }
        return true;
    }));
    for (int channel : kAll)
        for (qint64 t : stampsOf(m_probe.picturesOf(channel, mark)))
            EXPECT_FALSE(t >= at(93005) && t < at(93015)) << "channel " << channel << " showed " << t - at(kStart);
}

TEST_F(FileSitePlayback, ImpossibleSeekTargetsAreRefusedAndPlayGoesOn)
{
    SiteSession s(param(93002));
    ASSERT_TRUE(m_probe.waitForPictures(kAll, 2));
    const int targets[][6] = {{2024, 2, 30, 9, 30, 0}, {2024, 13, 1, 9, 30, 0}, {2024, 1, 15, 24, 0, 0},
                              {1200, 1, 1, 0, 0, 0},   {2024, 1, 15, 9, 61, 0}};
    for (const auto& t : targets)
        EXPECT_EQ(s->requestTimeGoto(t[0], t[1], t[2], t[3], t[4], t[5], false), -1);
    int v[6];
    EXPECT_FALSE(s->getLastTimeGoto(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]));
    const size_t mark = m_probe.pictureMark();
    ASSERT_TRUE(m_probe.waitForPictures(kAll, 3, mark));
}

TEST_F(FileSitePlayback, PlayTimeFollowsTheClock)
{
    SiteSession s(param(93002));
    ASSERT_TRUE(m_probe.waitForPictures(kAll, 2));
    s.pollPlayTime();
    const size_t mark = m_probe.pictureMark();
    ASSERT_EQ(s->requestPBChangeSpeed(10, false), 0); // four times normal speed
    ASSERT_TRUE(m_probe.waitForPictures(kAll, 3, mark));

    qint64 previous = -1;
    for (int poll = 0; poll < 4; ++poll) {
        SCOPED_TRACE(poll);
        const qint64 clockBefore = stampOf(s.file()->getGlobalTime());
        // The next poll comes once the clock has gone on by two seconds of recording.
        ASSERT_TRUE(m_probe.waitFor([&] {
            const qint64 clock = stampOf(s.file()->getGlobalTime());
            return clock > 0 && clock >= clockBefore + 2000;
        }));
        ASSERT_TRUE(m_probe.waitFor([&] {
            int date = 0, time = 0;
            return s->getPlayTime(&date, &time) && stampOf(date, time, 0) > previous;
        }));
        int date = 0, time = 0, ms = 0, relative = 0;
        int y, mo, d, h, mi, sec;
        ASSERT_TRUE(s->getPlayTime2(&y, &mo, &d, &h, &mi, &sec, &ms, &relative));
        EXPECT_GE(ms, 0);
        EXPECT_LE(ms, 999);
        const qint64 shown = stampOf(y * 10000 + mo * 100 + d, h * 10000 + mi * 100 + sec, ms);
        EXPECT_EQ((shown - at(kStart)) % kKeyMs, 0);
        // A picture is shown at most 240 ms ahead of the clock, and the clock only goes back to a
        // channel that fell more than the pull limit behind.
        EXPECT_LE(shown, stampOf(s.file()->getGlobalTime()) + CSSFFileSite::CLOCK_PULL_LIMIT_MS + 1000)
            << "a picture never runs far ahead";
        ASSERT_TRUE(s->getPlayTime(&date, &time));
        previous = stampOf(date, time, 0);
        EXPECT_GT(previous, at(93002));
        int nd = 0, nt = 0;
        if (s->getNextPlayTime(&y, &mo, &d, &h, &mi, &sec, &ms, &relative)) {
            nd = y * 10000 + mo * 100 + d;
            nt = h * 10000 + mi * 100 + sec;
            EXPECT_GE(stampOf(nd, nt, ms), shown - 1000);
        }
    }
}

TEST_F(FileSitePlayback, ChannelsCloseAndOpenByMaskWhilePlaying)
{
    SiteSession s(param(93002));
    ASSERT_TRUE(m_probe.waitForPictures(kAll, 2));
    CSSFFileSite* site = s.file();

    s->closeChannelMask(0b010);
    const size_t closed = m_probe.pictureMark();
    EXPECT_FALSE(site->hasDecodeItem(1));
    EXPECT_EQ(site->getSiteMask(), 0b101u);
    EXPECT_EQ(site->getSourceMask(), 0b111u);
    EXPECT_EQ(s->getOpenSiteParam()->channelMask, 0b101u);
    EXPECT_FALSE(s->isDisconnectedAll());
    int date = 0, time = 0;
    EXPECT_FALSE(s->getPlayTimeByChannel(1, &date, &time)) << "a closed channel has no play time";
    ASSERT_TRUE(m_probe.waitForPictures({0, 2}, 5, closed));
    EXPECT_EQ(m_probe.countOf(1, closed), 0u) << "its decode thread was joined";

    s->openChannelMask(0b010, 0, 0);
    EXPECT_TRUE(site->hasDecodeItem(1));
    EXPECT_EQ(site->getSiteMask(), 0b111u);
    const size_t reopened = m_probe.pictureMark();
    // Its reader resumes where it stopped, up to a full queue ahead of the clock.
    ASSERT_TRUE(m_probe.waitForPictures({1}, 3, reopened)) << "the channel's reading resumes";
    const std::vector<qint64> back = stampsOf(m_probe.picturesOf(1, reopened));
    for (size_t i = 1; i < back.size(); ++i)
        EXPECT_GT(back[i], back[i - 1]);

    // Closing by mask alone leaves the source mask, so the site is not yet disconnected.
    s->closeChannelMask(0b011);
    EXPECT_FALSE(s->isDisconnectedAll());
    s->closeChannel(0);
    s->closeChannel(1);
    EXPECT_FALSE(s->isDisconnectedAll());
    EXPECT_EQ(site->getSourceMask(), 0b100u);

    // A stream request opens what the source mask lacks and leaves channel 2 as it is.
    s->requestStream(0b111, 0, kDate, 93010);
    EXPECT_EQ(s->getOpenSiteParam()->startDate, kDate);
    EXPECT_EQ(s->getOpenSiteParam()->startTime, 93010);
    EXPECT_TRUE(site->hasDecodeItem(0));
    EXPECT_TRUE(site->hasDecodeItem(1));
    const size_t requested = m_probe.pictureMark();
    // Back to the start, behind everything played so far (at least 09:30:02.7 by now), so that
    // pictures of the old position tell from the new ones.
    ASSERT_EQ(s->requestTimeGoto(2024, 1, 15, 9, 30, 0, false), 0);
    ASSERT_TRUE(waitForFresh(m_probe, kAll, requested, at(kStart), 1));
    for (int channel : kAll)
        EXPECT_EQ(afterReset(stampsOf(m_probe.picturesOf(channel, requested)), at(kStart), 1000).front(), at(kStart));

    for (int channel : kAll)
        s->closeChannel(channel);
    const size_t ended = m_probe.pictureMark();
    EXPECT_TRUE(s->isDisconnectedAll());
    for (int channel : kAll)
        EXPECT_FALSE(site->hasDecodeItem(channel));
    EXPECT_EQ(site->getSiteMask(), 0u);
    EXPECT_FALSE(s->getPlayTime(&date, &time));
    // As the tab does once every channel is closed.
    EXPECT_EQ(s->EndRead(), 0);
    s->Destroy();
    EXPECT_EQ(site->state(), CSSFFileSite::State::Closed);
    EXPECT_EQ(m_probe.pictureMark(), ended);
}

TEST_F(FileSitePlayback, FramesAfterTheEndTimeNeverReachTheScreen)
{
    OPENSITEPARAM p = param(kStart);
    p.endDate = kDate;
    p.endTime = 93001;
    SiteSession s(p);
    ASSERT_TRUE(m_probe.waitForPictures(kAll, 2));
    ASSERT_TRUE(m_probe.waitFor([&] { return stampOf(s.file()->getGlobalTime()) >= at(93003); }));
    for (int channel : kAll) {
        SCOPED_TRACE(channel);
        const std::vector<qint64> stamps = stampsOf(m_probe.picturesOf(channel));
        ASSERT_FALSE(stamps.empty());
        EXPECT_GE(stamps.back(), at(93001)) << "the last second is shown whole";
        EXPECT_LT(stamps.back(), at(93002));
    }
}

TEST_F(FileSitePlayback, CaptureDeliversAFullSizePictureOfTheChannel)
{
    SiteSession s(param(93002));
    ASSERT_TRUE(m_probe.waitForPictures(kAll, 2));
    s->setResizeDisplay(true, 1, 80, 48);
    ASSERT_TRUE(m_probe.waitFor([&] {
        const std::vector<Picture> pictures = m_probe.picturesOf(1);
        return !pictures.empty() && pictures.back().width == 80;
    })) << "the channel decodes at its view size";
    ASSERT_TRUE(s->setImageCapture(1));
    ASSERT_TRUE(m_probe.waitFor([&] {
        for (const Picture& p : m_probe.pictures())
            if (p.capture)
                return true;
        return false;
    }));
    for (const Picture& p : m_probe.pictures()) {
        if (!p.capture)
            continue;
        EXPECT_EQ(p.channel, 1);
        EXPECT_EQ(p.width, 160);
        EXPECT_EQ(p.height, 96);
        EXPECT_TRUE(p.rgbaOk);
    }
    EXPECT_FALSE(s->setImageCapture(5)) << "no decode item, no capture";
}
