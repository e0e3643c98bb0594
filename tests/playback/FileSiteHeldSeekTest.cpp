// The file site's controls answer at once and move the readers afterwards, in the order asked:
// a gate holds each control on the site's control strand until the test lets it go, so what a
// caller sees while the readers have not moved yet is checked without any timing.
#include "SiteFixtures.h"

#include "CThreadLedger.h"

#include <future>

using namespace SiteFixtures;

namespace {

const std::vector<int> kAll = {0, 1, 2};

// Holds every control that reaches it until released; counts them.
class Gate
{
public:
    void pass()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        ++m_entered;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    bool waitEntered(int n)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kPatienceMs), [&] { return m_entered >= n; });
    }
    int entered()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_entered;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_entered = 0;
    bool m_open = false;
};

// Runs a control on a thread of its own; true if it returned while its gate still holds it.
template <class Control>
bool answersWhileHeld(Gate& gate, Control control, int* result)
{
    auto asked = std::async(std::launch::async, control);
    if (asked.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        gate.release();
        *result = asked.get();
        return false;
    }
    *result = asked.get();
    return true;
}

std::vector<qint64> stampsOf(const std::vector<Picture>& pictures)
{
    std::vector<qint64> out;
    for (const Picture& p : pictures)
        out.push_back(p.stamp);
    return out;
}

void settle(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

class FileSiteHeldSeek : public ::testing::Test
{
protected:
    OPENSITEPARAM param(int time) { return m_probe.folderParam(standardFolder(), kChannels, kDate, time); }

    // Seeks to 09:30:12 with the gate shut; the seek has answered and waits at the gate.
    void seekHeld(SiteSession& s)
    {
        s.file()->setControlGate([this] { m_gate.pass(); });
        int result = -1;
        const bool answered =
            answersWhileHeld(m_gate, [&] { return s->requestTimeGoto(2024, 1, 15, 9, 30, 12, false); }, &result);
        ASSERT_TRUE(answered) << "the seek waited for the readers to move";
        EXPECT_EQ(result, 0);
        ASSERT_TRUE(m_gate.waitEntered(1));
    }

    SiteProbe m_probe;
    Gate m_gate;
};

} // namespace

TEST_F(FileSiteHeldSeek, ASeekAnswersAtOnceShowsNothingOldMeanwhileAndThenTheTargetsPicture)
{
    SiteSession s(param(93002));
    ASSERT_TRUE(m_probe.waitForPictures(kAll, 2));
    seekHeld(s);

    int got[6] = {};
    ASSERT_TRUE(s->getLastTimeGoto(&got[0], &got[1], &got[2], &got[3], &got[4], &got[5]));
    EXPECT_EQ(std::vector<int>(got, got + 6), (std::vector<int>{2024, 1, 15, 9, 30, 12}));
    int speed = -1;
    EXPECT_EQ(s->getSpeed(speed), CSSFFileSite::SPEED_NORMAL);
    // A picture decoding when the seek came may still be handed over; after that, nothing of the
    // old position shows while the readers wait.
    settle(300);
    const size_t held = m_probe.pictureMark();
    settle(300);
    EXPECT_TRUE(m_probe.pictures(held).empty()) << "pictures of the old position kept coming";

    m_gate.release();
    ASSERT_TRUE(m_probe.waitFor([&] {
        for (int channel : kAll)
            if (m_probe.picturesOf(channel, held).size() < 3)
                return false;
        return true;
    }));
    for (int channel : kAll) {
        SCOPED_TRACE(channel);
        const std::vector<qint64> stamps = stampsOf(m_probe.picturesOf(channel, held));
        EXPECT_EQ(stamps.front(), at(93012)) << "the first picture after the seek is the target's";
        for (size_t i = 1; i < stamps.size(); ++i)
            EXPECT_EQ(stamps[i] - stamps[i - 1], kFrameMs);
    }
}

namespace {

struct FollowCase {
    const char* name;
    std::function<void(ISite*)> ask;
    ISite::PLAYMODE mode;          // what the play mode answers at once and at the end
    qint64 first;                  // the first picture after the readers moved; -1: none
    qint64 never;                  // a picture that must never show after the seek; -1: any
};

} // namespace

TEST_F(FileSiteHeldSeek, ControlsAskedBehindAHeldSeekEndInTheOrderAsked)
{
    const FollowCase cases[] = {
        {"a second seek", [](ISite* s) { s->requestTimeGoto(2024, 1, 15, 9, 30, 17, false); }, ISite::PB_FORWARD,
         at(93017), at(93012)},
        {"pause", [](ISite* s) { s->requestPBPause(); }, ISite::PB_PAUSE, -1, -1},
        {"pause and continue",
         [](ISite* s) {
             s->requestPBPause();
             s->requestPBContinue();
         },
         ISite::PB_FORWARD, at(93012), -1},
        {"fast reverse", [](ISite* s) { s->requestPBChangeSpeed(4, false); }, ISite::PB_REVERSE, -1, at(93013)},
    };
    for (const FollowCase& c : cases) {
        SCOPED_TRACE(c.name);
        SiteProbe probe;
        Gate gate;
        SiteSession s(probe.folderParam(standardFolder(), kChannels, kDate, 93002));
        ASSERT_TRUE(probe.waitForPictures(kAll, 2));
        s.file()->setControlGate([&gate] { gate.pass(); });
        int result = -1;
        ASSERT_TRUE(answersWhileHeld(gate, [&] { return s->requestTimeGoto(2024, 1, 15, 9, 30, 12, false); }, &result));
        ASSERT_TRUE(gate.waitEntered(1));
        c.ask(s.get());
        ISite::PLAYMODE mode = ISite::PB_FORWARD;
        EXPECT_EQ(s->getPlayMode(mode), c.mode) << "answered at once";
        settle(300);
        const size_t mark = probe.pictureMark();
        gate.release();
        s.file()->waitForControls();
        EXPECT_EQ(s->getPlayMode(mode), c.mode) << "the seek did not undo what was asked after it";

        if (c.first >= 0) {
            ASSERT_TRUE(probe.waitFor([&] {
                for (int channel : kAll)
                    if (probe.picturesOf(channel, mark).empty())
                        return false;
                return true;
            }));
            for (int channel : kAll)
                EXPECT_EQ(stampsOf(probe.picturesOf(channel, mark)).front(), c.first) << "channel " << channel;
        }
        if (c.mode == ISite::PB_REVERSE) {
            // Backward from the target: a key frame before it shows on every channel.
            ASSERT_TRUE(probe.waitFor([&] {
                for (int channel : kAll) {
                    const auto stamps = stampsOf(probe.picturesOf(channel, mark));
                    if (std::none_of(stamps.begin(), stamps.end(), [](qint64 t) { return t <= at(93010); }))
                        return false;
                }
                return true;
            }));
        }
        if (c.mode == ISite::PB_PAUSE) {
            settle(500);
            const size_t still = probe.pictureMark();
            settle(500);
            for (const Picture& p : probe.pictures(still))
                EXPECT_LE(p.stamp, at(93012)) << "a paused site played on";
        }
        if (c.never >= 0) {
            for (qint64 t : stampsOf(probe.pictures(mark)))
                EXPECT_FALSE(t >= c.never && t < c.never + 1000) << "showed " << t - at(kStart);
        }
    }
}

TEST_F(FileSiteHeldSeek, ClosingWhileASeekIsHeldDropsTheControlsQueuedBehindIt)
{
    SiteSession s(param(93002));
    ASSERT_TRUE(m_probe.waitForPictures(kAll, 2));
    seekHeld(s);
    ASSERT_EQ(s->requestTimeGoto(2024, 1, 15, 9, 30, 17, false), 0);
    s->requestPBPause();

    // The close waits for the control that runs; the gate opens while it waits.
    auto closed = std::async(std::launch::async, [&] { return s->EndRead(); });
    settle(100);
    m_gate.release();
    ASSERT_EQ(closed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(closed.get(), 0);
    EXPECT_EQ(m_gate.entered(), 1) << "controls queued behind the held one ran after the close";
    EXPECT_EQ(CThreadLedger::running(CThreadLedger::SiteControl), 0);
    EXPECT_EQ(s->requestTimeGoto(2024, 1, 15, 9, 30, 5, false), -1) << "a closed site takes no seek";
    s.close();
}

// Two steps asked at once from a pause: when the back step runs, the forward step's picture is
// still on its way and nothing is on screen. It goes back from where the forward step stood, not
// from where the recording was opened.
TEST_F(FileSiteHeldSeek, AStepBackBeforeTheForwardStepsPictureShowedGoesBackFromWhereThatStepStood)
{
    Gate pictures;
    std::atomic<bool> holdPictures{false};
    m_probe.onPicture = [&](const Picture&) {
        if (holdPictures.load())
            pictures.pass();
    };
    SiteSession s(param(93002));
    // Well away from where the recording was opened.
    ASSERT_TRUE(m_probe.waitFor([&] {
        for (int channel : kAll) {
            const std::vector<Picture> shown = m_probe.picturesOf(channel);
            if (shown.empty() || shown.back().stamp < at(93006))
                return false;
        }
        return true;
    }));
    s->requestPBPause();
    s.file()->waitForControls();
    settle(200);
    qint64 paused = 0;
    for (int channel : kAll)
        paused = std::max(paused, m_probe.picturesOf(channel).back().stamp);

    s.file()->setControlGate([this] { m_gate.pass(); });
    ASSERT_EQ(s->requestPBFFStep(), 0);
    ASSERT_EQ(s->requestPBBWStep(), 0);
    holdPictures.store(true);
    m_gate.release();
    auto ran = std::async(std::launch::async, [&] { s.file()->waitForControls(); });
    const bool done = ran.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    holdPictures.store(false);
    pictures.release();
    ASSERT_TRUE(done) << "the steps waited for a picture to be handed over";
    ran.get();

    qint64 shown = -1;
    const bool near = m_probe.waitFor([&] {
        int v[6] = {};
        if (!s->getPlayTime(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]))
            return false;
        shown = at(v[3] * 10000 + v[4] * 100 + v[5]);
        return shown >= paused - 2 * kKeyMs - 1000 && shown <= paused + 1000;
    });
    EXPECT_TRUE(near) << "stepped back to " << (shown - at(kStart)) << " ms, paused at " << (paused - at(kStart))
                      << " ms";
}
