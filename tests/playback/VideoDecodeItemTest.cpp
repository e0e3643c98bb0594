// The video decode item fed with the frames of written recordings: every frame reaches the video
// callback as the right RGBA picture with its times, paced against a clock the test moves by hand;
// protected key frames are deciphered; clears restart at a key frame; the queue level drives the
// site's pause and resume; captures, view sizes, thermal frames, motion marks, broken frames and
// teardown in every state.
#include "DecodeFixtures.h"

#include "EngineSettings.h"
#include "ISite.h"
#include "UCThermalImaging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>

extern "C" {
#include <libavutil/log.h>
}

using namespace DecodeFixtures;
namespace pt = boost::posix_time;

namespace {


// Wired as the file site wires its decode items.
ItemPtr makeItem(VideoProbe& probe, TestClock& clock, SiteCalls* calls = nullptr,
                 IMediaSource::PLAYMODE mode = IMediaSource::PLAY_FORWARD, int channel = 0)
{
    OPENSITEPARAM param = probe.param();
    ItemPtr item(new CVideoDecodeItem(channel, kSite, param, param.decodeItemSwitch));
    if (calls) {
        item->setEndVideoDecodeCallback([calls](int c) { calls->ended(c); });
        item->setEmptyDataCallback([calls](int c) { calls->empty(c); });
    }
    item->setIsPB(true);
    item->setPlayMode(mode);
    item->setSpeed(8);
    item->Initialize(clock.getter(), clock.setter());
    return item;
}

IMediaSource::PLAYMODE playMode(int mode)
{
    return static_cast<IMediaSource::PLAYMODE>(mode);
}

const Recording& recording(RecVideoCodec codec = RecVideoCodec::H264, bool protect = false)
{
    static std::map<std::pair<int, bool>, Recording> cache;
    auto key = std::make_pair(static_cast<int>(codec), protect);
    auto found = cache.find(key);
    if (found == cache.end())
        found = cache.emplace(key, readRecording(codec, protect)).first;
    return found->second;
}

Time timeOf(const READVSTREAM& f)
{
    return CVideoDecodeItem::frameTime(f.date, f.time, f.millisecond);
}

std::unique_ptr<READVSTREAM> frameAt(const Recording& rec, size_t index, const Time& t)
{
    auto f = rec.copy(index);
    stamp(*f, t);
    return f;
}

// Mean absolute difference of the colour channels against the drawn picture in BT.601 colours.
double colourError(const QByteArray& rgba, const RecVideoClip::Params& params, int index, bool swapRedBlue)
{
    const int w = params.width, h = params.height;
    std::vector<unsigned char> y(w * h), u(w * h / 4), v(w * h / 4);
    RecVideoClip::drawPicture(params, index, y.data(), w, u.data(), v.data(), w / 2);
    double sum = 0;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const double Y = 1.164 * (y[row * w + col] - 16);
            const double U = u[(row / 2) * (w / 2) + col / 2] - 128.0;
            const double V = v[(row / 2) * (w / 2) + col / 2] - 128.0;
            const double rgb[3] = {Y + 1.596 * V, Y - 0.392 * U - 0.813 * V, Y + 2.017 * U};
            const unsigned char* p = reinterpret_cast<const unsigned char*>(rgba.constData()) + 4 * (row * w + col);
            for (int c = 0; c < 3; ++c) {
                const int channel = swapRedBlue ? 2 - c : c;
                sum += std::abs(std::clamp(rgb[channel], 0.0, 255.0) - p[c]);
            }
        }
    return sum / (3.0 * w * h);
}

// Broken input is expected here: the decoder need not say so.
class QuietDecoder
{
public:
    QuietDecoder() : m_level(av_log_get_level()) { av_log_set_level(AV_LOG_QUIET); }
    ~QuietDecoder() { av_log_set_level(m_level); }

private:
    int m_level;
};

// A small key frame that decodes to no picture.
std::unique_ptr<READVSTREAM> filler(int index)
{
    auto f = std::make_unique<READVSTREAM>();
    const unsigned char bytes[8] = {0, 0, 0, 1, 0x65, 0, 0, 0};
    f->setData(bytes, sizeof bytes);
    f->keyFrame = 1;
    f->flags = READVSTREAM::FLAG_H264 | READVSTREAM::FLAG_KEY_FRAME;
    f->width = 160;
    f->height = 96;
    stamp(*f, at(10, 0, 0) + pt::milliseconds(40 * index));
    return f;
}

// Holds the decode thread in its report to the site after each frame until opened (at the
// latest when it goes).
class DecoderGate
{
public:
    explicit DecoderGate(SiteCalls& calls)
    {
        calls.onEnded = [this](int) {
            std::unique_lock<std::mutex> lock(m_lock);
            m_changed.wait(lock, [this] { return m_open; });
        };
    }
    ~DecoderGate() { open(); }
    DecoderGate(const DecoderGate&) = delete;
    DecoderGate& operator=(const DecoderGate&) = delete;

    void open()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_open = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

} // namespace

TEST(VideoDecodeItem, EveryFrameOfARecordingReachesTheCallbackAsItsRgbaPicture)
{
    struct Case {
        const char* name;
        RecVideoCodec codec;
        bool protect;
    };
    const std::vector<Case> cases{
        {"H.264", RecVideoCodec::H264, false},
        {"H.264 with protected key frames", RecVideoCodec::H264, true},
        {"HEVC", RecVideoCodec::Hevc, false},
        {"HEVC with protected key frames", RecVideoCodec::Hevc, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Recording& rec = recording(c.codec, c.protect);
        ASSERT_EQ(rec.frames.size(), 50u);
        if (c.protect) {
            // The fixture really hands enciphered key frames to the item.
            for (size_t i = 0; i < rec.frames.size(); ++i) {
                const READVSTREAM& f = *rec.frames[i];
                const QByteArray head(reinterpret_cast<const char*>(f.data), 32);
                EXPECT_EQ(f.keyFrame ? 19 : 0, f.encryptType) << i;
                EXPECT_EQ(f.keyFrame != 0, head != rec.plain[i].left(32)) << i;
            }
        }
        const std::vector<QByteArray> expected = decodeDirect(rec.plain, c.codec, rec.width, rec.height);

        // A clock far ahead: every frame is behind it and shown at once.
        TestClock clock(at(23, 0, 0));
        VideoProbe probe;
        SiteCalls calls;
        ItemPtr item = makeItem(probe, clock, &calls);
        for (size_t i = 0; i < rec.frames.size(); ++i)
            item->readStreamNoSkip(rec.copy(i).release());
        ASSERT_TRUE(probe.waitPictures(rec.frames.size()));
        ASSERT_TRUE(calls.waitEnded(static_cast<int>(rec.frames.size())));

        const std::vector<Picture> pictures = probe.pictures();
        ASSERT_EQ(pictures.size(), rec.frames.size());
        for (size_t i = 0; i < pictures.size(); ++i) {
            SCOPED_TRACE(i);
            const Picture& p = pictures[i];
            const READVSTREAM& f = *rec.frames[i];
            EXPECT_EQ(p.site, static_cast<ISite*>(kSite));
            EXPECT_EQ(p.channel, 0);
            EXPECT_EQ(p.width, rec.width);
            EXPECT_EQ(p.height, rec.height);
            EXPECT_EQ(p.length, rec.width * rec.height * 4);
            EXPECT_EQ(p.date, f.date);
            EXPECT_EQ(p.time, f.time);
            EXPECT_EQ(p.millisecond, f.millisecond);
            EXPECT_EQ(p.streamWidth, rec.width);
            EXPECT_EQ(p.streamHeight, rec.height);
            EXPECT_EQ(p.fps, f.fps2);
            EXPECT_EQ(p.thermal, 0);
            EXPECT_TRUE(p.planesNull);
            EXPECT_TRUE(p.rects.empty());
            EXPECT_FALSE(p.capture);
            EXPECT_NE(p.thread, std::this_thread::get_id());
            EXPECT_TRUE(p.image == expected[i]) << "not the picture of this frame";
        }
        // Bytes in the order R, G, B, A.
        const RecVideoClip& clip = WriterFixtures::clip(c.codec);
        EXPECT_LT(colourError(pictures[0].image, clip.params(), 0, false), 12.0);
        EXPECT_LT(colourError(pictures[0].image, clip.params(), 0, false),
                  colourError(pictures[0].image, clip.params(), 0, true));
        // The play time follows the hand-over of a picture.
        EXPECT_TRUE(waitFor([&] { return item->getPlayTime() == timeOf(*rec.frames.back()); }));
        EXPECT_EQ(item->getRelativeTime(), static_cast<unsigned>(rec.frames.back()->timeOffset));
        EXPECT_TRUE(clock.sets().empty()) << "a valid clock is never set";
        EXPECT_EQ(calls.endedCount(), static_cast<int>(rec.frames.size()));
    }
}

TEST(VideoDecodeItem, FramesWaitWhileTheyLeadTheClockBeyondTheLimitOfThePlayMode)
{
    const Time clockAt = at(10, 0, 0);
    struct Case {
        const char* name;
        int mode;
        std::vector<Time> times;     // the last one waits unless noted
        bool lastWaits;
        pt::time_duration release;   // clock move that lets it through
    };
    const pt::time_duration ms = pt::milliseconds(1);
    const std::vector<Case> cases{
        {"forward: behind, at the limit, beyond it", 0,
         {at(9, 59, 50), clockAt + pt::milliseconds(240), clockAt + pt::milliseconds(241)}, true, ms},
        {"reverse mirrors forward", 1,
         {at(10, 0, 10), clockAt - pt::milliseconds(240), clockAt - pt::milliseconds(241)}, true, -ms},
        {"step forward allows 33 ms", 2,
         {clockAt, clockAt + pt::milliseconds(33), clockAt + pt::milliseconds(34)}, true, ms},
        {"step backward allows 33 ms", 3,
         {clockAt, clockAt - pt::milliseconds(33), clockAt - pt::milliseconds(34)}, true, -ms},
        {"a frame without a date never waits", 0, {clockAt, clockAt, invalidTime()}, false, ms},
    };
    const Recording& rec = recording();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestClock clock(clockAt);
        VideoProbe probe;
        ItemPtr item = makeItem(probe, clock, nullptr, playMode(c.mode));
        for (size_t i = 0; i < c.times.size(); ++i) {
            auto f = rec.copy(i);
            if (c.times[i].is_not_a_date_time())
                f->date = 0;
            else
                stamp(*f, c.times[i]);
            item->readStreamNoSkip(f.release());
        }
        if (c.lastWaits) {
            ASSERT_TRUE(probe.waitPictures(c.times.size() - 1));
            // Several passes over the waiting frame, each reading the clock twice.
            ASSERT_TRUE(clock.waitReads(clock.reads(), 8));
            EXPECT_EQ(probe.count(), c.times.size() - 1);
            EXPECT_EQ(item->getNextPlayTime(), c.times.back());
            EXPECT_EQ(item->getQueueCount(), 1);
            clock.advance(c.release);
        }
        ASSERT_TRUE(probe.waitPictures(c.times.size()));
        const std::vector<Picture> pictures = probe.pictures();
        for (size_t i = 0; i < c.times.size(); ++i)
            EXPECT_EQ(pictures[i].when(), c.times[i]) << i;
        EXPECT_TRUE(clock.sets().empty());
    }
}

namespace {

// Holds the thread that passes it for the n-th time since it was armed until it is opened, so a
// test can act at that point of the decode loop.
class Stall
{
public:
    void pass()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (++m_passes != m_stallAt)
            return;
        m_stalled = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open; });
    }
    void arm(long long n)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stallAt = m_passes + n;
        m_stalled = false;
        m_open = false;
    }
    bool waitStalled()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, kPatience, [&] { return m_stalled; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    long long m_passes = 0;
    long long m_stallAt = -1;
    bool m_stalled = false;
    bool m_open = false;
};

struct Times {
    Time play, next;
    bool waiting = false;
};

Times timesOf(CVideoDecodeItem& item)
{
    Times t;
    item.getTimes(&t.play, &t.next, &t.waiting);
    return t;
}

} // namespace

// A caller that changes the play mode (a step) learns from the item whether the next frame waits
// for the clock in that mode: a frame being paced in the old mode, or decoded after it went, has
// the same times as a held one.
TEST(VideoDecodeItem, OnlyAFrameHeldInThePlayModeSetLastIsReportedAsWaiting)
{
    const Recording& rec = recording();
    const Time t0 = at(10, 0, 0);
    const Time t1 = t0 + pt::milliseconds(300);
    const Time t2 = t1 + pt::milliseconds(100);
    TestClock clock(t0);
    Stall reading;  // the clock's reads
    Stall decoding; // between a decode and its picture
    VideoProbe probe;
    SiteCalls calls;
    OPENSITEPARAM param = probe.param();
    ItemPtr item(new CVideoDecodeItem(0, kSite, param, false));
    // Opened before the item is ended, also when a check fails halfway.
    struct OpenOnExit {
        Stall& a;
        Stall& b;
        ~OpenOnExit()
        {
            a.open();
            b.open();
        }
    } openOnExit{reading, decoding};
    item->setEmptyDataCallback([&calls](int c) { calls.empty(c); });
    item->setEndVideoDecodeCallback([&decoding](int) { decoding.pass(); });
    item->setIsPB(true);
    item->setPlayMode(IMediaSource::PLAY_FORWARD);
    item->setSpeed(8);
    item->Initialize(
        [&] {
            reading.pass();
            return clock.get();
        },
        clock.setter());

    // Fed once the thread waits on its empty queue; it waits there again after the picture.
    ASSERT_TRUE(calls.waitEmpty(1));
    item->readStreamNoSkip(frameAt(rec, 0, t0).release());
    ASSERT_TRUE(probe.waitPictures(1));
    ASSERT_TRUE(calls.waitEmpty(2));
    // Each pacing of forward play reads the clock twice, the mode between: the second pass over
    // the next frame stops after reading the mode.
    reading.arm(4);
    item->readStreamNoSkip(frameAt(rec, 1, t1).release());
    ASSERT_TRUE(reading.waitStalled());
    Times t = timesOf(*item);
    EXPECT_EQ(t.play, t0);
    EXPECT_EQ(t.next, t1);
    EXPECT_TRUE(t.waiting) << "forward play holds a frame 300 ms ahead";

    // A step comes; the pass in progress read forward play, and the clock it reads now lets the
    // frame go there.
    item->setPlayMode(playMode(ISite::PB_STEP_FORWARD));
    clock.put(t0 + pt::milliseconds(100));
    t = timesOf(*item);
    EXPECT_EQ(t.next, t1);
    EXPECT_FALSE(t.waiting) << "held in forward play, not yet paced for the step";
    reading.open();
    ASSERT_TRUE(probe.waitPictures(2));
    EXPECT_EQ(probe.pictures()[1].when(), t1);

    // The frame after it is held in the step's mode.
    item->readStreamNoSkip(frameAt(rec, 2, t2).release());
    ASSERT_TRUE(clock.waitReads(clock.reads(), 8));
    t = timesOf(*item);
    EXPECT_EQ(t.play, t1);
    EXPECT_EQ(t.next, t2);
    EXPECT_TRUE(t.waiting);
    EXPECT_EQ(probe.count(), 2u);

    // Let go by the step's clock, it is on its way until its picture is out.
    decoding.arm(1);
    clock.put(t2);
    ASSERT_TRUE(decoding.waitStalled());
    t = timesOf(*item);
    EXPECT_EQ(t.play, t1);
    EXPECT_EQ(t.next, t2);
    EXPECT_FALSE(t.waiting) << "its picture is on its way";
    decoding.open();
    ASSERT_TRUE(probe.waitPictures(3));
    EXPECT_EQ(probe.pictures()[2].when(), t2);
}

// Channels of one site share its clock: after a reset the first channel with a picture starts
// it, and the first picture of a channel that came a little later takes it back to itself, so
// that this channel's first pictures do not come at once either.
TEST(VideoDecodeItem, TheFirstPictureAfterAResetTakesBackAClockStartedJustAheadOfIt)
{
    struct Case {
        const char* name;
        int mode;
        bool stoppedAtReset;  // the clock stood when the item was reset
        long long aheadMs;    // where the clock is at the first picture, ahead of its start for it
        bool takenBack;
    };
    const std::vector<Case> cases{
        {"started 100 ms ahead by another channel", 0, true, 100, true},
        {"in reverse play the mirror", 1, true, 100, true},
        {"started where this picture starts it", 0, true, 0, false},
        {"more than the pull limit ahead", 0, true, CVideoDecodeItem::START_PULL_LIMIT_MS + 1, false},
        {"running already when the item was reset", 0, false, 100, false},
    };
    const Recording& rec = recording();
    const Time t0 = at(10, 0, 0);
    const pt::time_duration lead = pt::microseconds(CVideoDecodeItem::LEAD_LIMIT_US);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool forward = c.mode == 0;
        const Time start = forward ? t0 - lead : t0 + lead;
        const Time clockAt = forward ? start + pt::milliseconds(c.aheadMs) : start - pt::milliseconds(c.aheadMs);
        TestClock clock(c.stoppedAtReset ? invalidTime() : clockAt);
        VideoProbe probe;
        ItemPtr item = makeItem(probe, clock, nullptr, playMode(c.mode));
        clock.put(clockAt);
        item->readStreamNoSkip(frameAt(rec, 0, t0).release());
        ASSERT_TRUE(probe.waitPictures(1));
        EXPECT_EQ(clock.sets(), c.takenBack ? std::vector<Time>{start} : std::vector<Time>{});
    }
}

TEST(VideoDecodeItem, InvalidClockIsStartedByTheFirstFrameAndPauseHoldsEverything)
{
    const Recording& rec = recording();
    TestClock clock;
    VideoProbe probe;
    SiteCalls calls;
    ItemPtr item = makeItem(probe, clock, &calls);
    const Time t0 = at(10, 0, 0);
    item->readStreamNoSkip(frameAt(rec, 0, t0).release());
    item->readStreamNoSkip(frameAt(rec, 1, t0 + pt::milliseconds(40)).release());
    ASSERT_TRUE(probe.waitPictures(1));
    // Started by the first picture, one lead before it: the next one waits its 40 ms instead of
    // coming with it.
    const Time started = t0 - pt::microseconds(CVideoDecodeItem::LEAD_LIMIT_US);
    EXPECT_EQ(clock.sets(), std::vector<Time>{started}) << "set once, by the first picture";
    ASSERT_TRUE(clock.waitReads(clock.reads(), 8));
    EXPECT_EQ(probe.count(), 1u);
    clock.put(started + pt::milliseconds(40));
    ASSERT_TRUE(probe.waitPictures(2));
    EXPECT_EQ(clock.sets(), std::vector<Time>{started});

    // A frame far ahead waits and becomes the next play time; pausing keeps that value.
    const Time ahead = t0 + pt::seconds(5);
    item->readStreamNoSkip(frameAt(rec, 2, ahead).release());
    ASSERT_TRUE(clock.waitReads(clock.reads(), 8));
    EXPECT_EQ(item->getNextPlayTime(), ahead);
    item->setPlayMode(IMediaSource::PLAY_PAUSED);
    clock.put(ahead + pt::seconds(10));
    ASSERT_TRUE(clock.waitReads(clock.reads(), 8));
    EXPECT_EQ(probe.count(), 2u) << "nothing is decoded while paused";
    EXPECT_EQ(item->getNextPlayTime(), ahead);
    EXPECT_EQ(calls.endedCount(), 2);

    const int empties = calls.emptyCount();
    item->setPlayMode(IMediaSource::PLAY_FORWARD);
    ASSERT_TRUE(probe.waitPictures(3));
    EXPECT_EQ(probe.pictures()[2].when(), ahead);
    // Once the queue is empty the next play time is gone and the site hears of it.
    ASSERT_TRUE(calls.waitEmpty(empties + 1));
    EXPECT_TRUE(item->getNextPlayTime().is_not_a_date_time());
}

TEST(VideoDecodeItem, AfterAClearOrAStopOfReadingDecodingRestartsAtTheNextKeyFrame)
{
    const Recording& rec = recording();
    ASSERT_TRUE(rec.frames[0]->keyFrame && rec.frames[5]->keyFrame && rec.frames[10]->keyFrame);
    ASSERT_FALSE(rec.frames[6]->keyFrame);
    enum class Interrupt { Clear, StopReading };
    for (Interrupt interrupt : {Interrupt::Clear, Interrupt::StopReading}) {
        SCOPED_TRACE(interrupt == Interrupt::Clear ? "clear" : "stop reading");
        TestClock clock(at(23, 0, 0));
        VideoProbe probe;
        ItemPtr item = makeItem(probe, clock, nullptr, IMediaSource::PLAY_PAUSED);
        for (size_t i = 0; i < 4; ++i)
            item->readStreamNoSkip(rec.copy(i).release());
        ASSERT_EQ(item->getQueueCount(), 4);

        std::vector<size_t> shown;
        if (interrupt == Interrupt::Clear) {
            item->clearVBuffer();
            EXPECT_EQ(item->getQueueCount(), 0);
            EXPECT_TRUE(item->getNextPlayTime().is_not_a_date_time());
        } else {
            item->setStopReadStream(true);
            EXPECT_TRUE(item->getIsStopReadStream());
            item->readStreamNoSkip(rec.copy(4).release());
            item->readStreamNoSkip(rec.copy(5).release()); // a key frame, dropped as well
            EXPECT_EQ(item->getQueueCount(), 4);
            item->setStopReadStream(false);
            shown = {0, 1, 2, 3};
        }
        const int before = item->getQueueCount();
        for (size_t i = 6; i < 10; ++i)
            item->readStreamNoSkip(rec.copy(i).release());
        EXPECT_EQ(item->getQueueCount(), before) << "frames before the key frame are dropped";
        for (size_t i = 10; i < 13; ++i) {
            item->readStreamNoSkip(rec.copy(i).release());
            shown.push_back(i);
        }
        EXPECT_EQ(item->getQueueCount(), before + 3);

        item->setPlayMode(IMediaSource::PLAY_FORWARD);
        ASSERT_TRUE(probe.waitPictures(shown.size()));
        std::vector<QByteArray> units;
        for (size_t i : shown)
            units.push_back(rec.plain[i]);
        const std::vector<QByteArray> expected = decodeDirect(units, rec.codec, rec.width, rec.height);
        const std::vector<Picture> pictures = probe.pictures();
        ASSERT_EQ(pictures.size(), shown.size());
        for (size_t k = 0; k < shown.size(); ++k) {
            EXPECT_EQ(pictures[k].when(), timeOf(*rec.frames[shown[k]])) << k;
            EXPECT_TRUE(pictures[k].image == expected[k]) << k;
        }
    }
}

TEST(VideoDecodeItem, QueueLevelAsksThePumpToPauseAtCapacityAndResumeBelowAThird)
{
    QuietDecoder quiet;
    struct Row {
        int queued;
        int status;
    };
    struct Case {
        const char* name;
        bool playback;
        int capacity;
        std::vector<Row> rows;       // ascending
    };
    const std::vector<Case> cases{
        {"playback", true, 60, {{0, 2}, {19, 2}, {20, 0}, {59, 0}, {60, 1}, {61, 1}}},
        {"live", false, 30, {{0, 2}, {9, 2}, {10, 0}, {29, 0}, {30, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestClock clock(at(23, 0, 0));
        VideoProbe probe;
        SiteCalls calls;
        // The first frame taken blocks the decode thread in its report to the site, so that the
        // queue holds what the test puts in (live frames are not paced).
        DecoderGate gate(calls);
        ItemPtr item = makeItem(probe, clock, &calls);
        item->setIsPB(c.playback);
        EXPECT_EQ(item->getQueueCapacity(), c.capacity);
        item->readStreamNoSkip(filler(0).release());
        ASSERT_TRUE(calls.waitEnded(1));
        int index = 1;
        for (const Row& row : c.rows) {
            SCOPED_TRACE(row.queued);
            while (item->getQueueCount() < row.queued)
                item->readStreamNoSkip(filler(index++).release());
            ASSERT_EQ(item->getQueueCount(), row.queued);
            // A level in between leaves the site's pause state as it was.
            const bool before = !item->getIsPauseContinue();
            item->setPauseContinue(before);
            EXPECT_EQ(item->checkBufferStatus(), row.status);
            EXPECT_EQ(item->getIsPauseContinue(), row.status == 0 ? before : row.status == 2);
        }
        gate.open();
    }
}

// A key frame of `bytes` payload bytes that decodes to no picture.
static std::unique_ptr<READVSTREAM> fillerOf(int index, size_t bytes)
{
    auto f = filler(index);
    std::vector<unsigned char> payload(std::max<size_t>(bytes, 8), 0);
    const unsigned char head[5] = {0, 0, 0, 1, 0x65};
    std::copy(head, head + 5, payload.begin());
    f->setData(payload.data(), static_cast<unsigned int>(payload.size()));
    return f;
}

// The queue asks the site to pause at its capacity or at QUEUE_BYTES, whichever comes first,
// resumes it only below a third of both, and refuses frames beyond twice either bound.
TEST(VideoDecodeItem, QueuePausesAtItsCountOrItsBytesAndRefusesBeyondTwiceEither)
{
    QuietDecoder quiet;
    constexpr size_t kSmall = 1024;
    constexpr size_t kLarge = 512 * 1024;
    const int capacity = CVideoDecodeItem::QUEUE_CAPACITY;
    const long long bytes = CVideoDecodeItem::QUEUE_BYTES;
    const int hard = CVideoDecodeItem::QUEUE_HARD_FACTOR;
    struct Row {
        int offered;   // in all so far
        int queued;
        int status;
    };
    struct Case {
        const char* name;
        size_t frameBytes;
        std::vector<Row> rows;
    };
    const int large = int(bytes / kLarge);
    const std::vector<Case> cases{
        {"by count", kSmall, {{capacity / 3 - 1, capacity / 3 - 1, 2}, {capacity - 1, capacity - 1, 0},
                              {capacity, capacity, 1}, {hard * capacity + 40, hard * capacity, 1}}},
        {"by bytes", kLarge, {{large / 3 - 1, large / 3 - 1, 2}, {large / 3 + 1, large / 3 + 1, 0},
                              {large - 1, large - 1, 0}, {large, large, 1}, {hard * large + 8, hard * large, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestClock clock(at(23, 0, 0));
        VideoProbe probe;
        SiteCalls calls;
        // The first frame taken holds the decode thread, so the queue keeps what the test offers.
        DecoderGate gate(calls);
        ItemPtr item = makeItem(probe, clock, &calls);
        item->readStreamNoSkip(fillerOf(0, c.frameBytes).release());
        ASSERT_TRUE(calls.waitEnded(1));
        int offered = 0;
        for (const Row& row : c.rows) {
            SCOPED_TRACE(row.offered);
            while (offered < row.offered)
                item->readStreamNoSkip(fillerOf(1 + offered++, c.frameBytes).release());
            EXPECT_EQ(item->getQueueCount(), row.queued);
            EXPECT_EQ(item->getQueueBytes(), (long long)row.queued * (long long)c.frameBytes);
            EXPECT_LE(item->getQueueBytes(), hard * bytes);
            EXPECT_EQ(item->checkBufferStatus(), row.status);
        }
        gate.open();
    }
}

TEST(VideoDecodeItem, QueueStaysBoundedHoweverFastTheSourceDelivers)
{
    const Recording& rec = recording();
    const int total = 600;
    TestClock clock(at(23, 0, 0));
    VideoProbe probe;
    SiteCalls calls;

    // The site's part: pause the channel when the queue is full, resume it below a third.
    std::mutex lock;
    std::condition_variable changed;
    bool paused = false;
    int pauses = 0;
    std::atomic<CVideoDecodeItem*> itemRef{nullptr};
    calls.onEnded = [&](int) {
        std::unique_lock<std::mutex> guard(lock);
        // Hold the decoder back until the source had to be paused once.
        changed.wait(guard, [&] { return pauses > 0; });
        if (itemRef.load()->checkBufferStatus() == 2) {
            paused = false;
            changed.notify_all();
        }
    };
    ItemPtr item = makeItem(probe, clock, &calls);
    itemRef.store(item.get());

    int highest = 0;
    for (int i = 0; i < total; ++i) {
        {
            std::unique_lock<std::mutex> guard(lock);
            ASSERT_TRUE(changed.wait_for(guard, kPatience, [&] { return !paused; })) << "never resumed";
        }
        if (item->checkBufferStatus() == 1) {
            std::lock_guard<std::mutex> guard(lock);
            paused = true;
            ++pauses;
            changed.notify_all();
        }
        const size_t index = static_cast<size_t>(i) % rec.frames.size();
        auto f = frameAt(rec, index, timeOf(*rec.frames[index]) + pt::seconds(2 * (i / static_cast<int>(rec.frames.size()))));
        item->readStreamNoSkip(f.release());
        highest = std::max(highest, item->getQueueCount());
    }
    ASSERT_TRUE(probe.waitPictures(total));
    EXPECT_LE(highest, CVideoDecodeItem::QUEUE_CAPACITY + 1);
    EXPECT_GE(pauses, 2) << "the source outran the decoder more than once";
    const std::vector<Picture> pictures = probe.pictures();
    for (size_t i = 1; i < pictures.size(); ++i)
        ASSERT_LT(pictures[i - 1].when(), pictures[i].when()) << i;
}

TEST(VideoDecodeItem, CaptureDeliversThePictureOnScreenAtFullSize)
{
    const Recording& rec = recording();
    const std::vector<QByteArray> full = decodeDirect(rec.plain, rec.codec, rec.width, rec.height);
    const std::vector<QByteArray> small = decodeDirect(rec.plain, rec.codec, 80, 48);
    TestClock clock(at(23, 0, 0));
    VideoProbe probe;
    ItemPtr item = makeItem(probe, clock);
    item->setDecodeResize(true, 80, 48);

    // No decoder yet: the tile takes a grab instead, and no capture follows later.
    EXPECT_FALSE(item->setImageCapture());
    for (size_t i = 0; i < 5; ++i)
        item->readStreamNoSkip(rec.copy(i).release());
    ASSERT_TRUE(probe.waitPictures(5));

    // Paused with frames waiting: the capture is the picture last shown, at the frame's size.
    item->setPlayMode(IMediaSource::PLAY_PAUSED);
    for (size_t i = 5; i < 10; ++i)
        item->readStreamNoSkip(rec.copy(i).release());
    EXPECT_TRUE(item->setImageCapture());
    ASSERT_TRUE(probe.waitCaptures(1));
    const std::vector<Picture> captures = probe.captures();
    ASSERT_EQ(captures.size(), 1u);
    const Picture& c = captures[0];
    EXPECT_TRUE(c.capture);
    EXPECT_EQ(c.width, rec.width);
    EXPECT_EQ(c.height, rec.height);
    EXPECT_EQ(c.length, rec.width * rec.height * 4);
    EXPECT_EQ(c.when(), timeOf(*rec.frames[4]));
    EXPECT_EQ(c.streamWidth, 0);
    EXPECT_EQ(c.fps, 0);
    EXPECT_TRUE(c.image == full[4]);

    // Playing on, the pictures are undisturbed by the capture.
    item->setPlayMode(IMediaSource::PLAY_FORWARD);
    ASSERT_TRUE(probe.waitPictures(10));
    const std::vector<Picture> pictures = probe.pictures();
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(pictures[i].width, 80) << i;
        EXPECT_TRUE(pictures[i].image == small[i]) << i;
    }

    // An empty queue after playback: the picture on screen is still there to capture.
    EXPECT_TRUE(item->setImageCapture());
    ASSERT_TRUE(probe.waitCaptures(2));
    EXPECT_TRUE(probe.captures()[1].image == full[9]);
    EXPECT_EQ(probe.captures().size(), 2u);
}

// On frame threads the codec holds the last few units' pictures. Pictures are still paced by
// their own times; a step after play shows the picture right after the one on screen, the next
// step the one after it, and a capture the picture of the step.
TEST(VideoDecodeItem, OnFrameThreadsAStepShowsThePictureRightAfterTheOneOnScreen)
{
    const Recording& rec = recording();
    const std::vector<QByteArray> expected = decodeDirect(rec.plain, rec.codec, rec.width, rec.height);
    constexpr size_t kFed = 20;
    TestClock clock(timeOf(*rec.frames[0]));
    VideoProbe probe;
    ItemPtr item = makeItem(probe, clock);
    item->setFrameThreadPixels(1);
    for (size_t i = 0; i < kFed; ++i)
        item->readStreamNoSkip(rec.copy(i).release());
    // Frames 40 ms apart, the clock at the first: those up to 240 ms ahead show, as on slice threads.
    constexpr size_t onScreen = 7;
    ASSERT_TRUE(probe.waitPictures(onScreen));
    ASSERT_TRUE(clock.waitReads(clock.reads(), 8));
    ASSERT_EQ(probe.count(), onScreen);
    ASSERT_TRUE(item->decodesOnFrameThreads());
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_LT(item->getQueueCount(), int(kFed - onScreen)) << "units are given ahead of their pictures";
    }
    EXPECT_EQ(item->getPlayTime(), timeOf(*rec.frames[onScreen - 1]));
    EXPECT_EQ(item->getNextPlayTime(), timeOf(*rec.frames[onScreen])) << "the next picture is the first in flight";

    // As the site steps: stepping mode, and the clock at the channel's next play time. (The mode
    // first: at the clock of the due frame forward play would show the frames after it too.)
    for (size_t step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        const size_t due = onScreen + step;
        ASSERT_LT(due, kFed);
        ASSERT_EQ(item->getNextPlayTime(), timeOf(*rec.frames[due]));
        item->setPlayMode(playMode(ISite::PB_STEP_FORWARD));
        clock.put(item->getNextPlayTime());
        ASSERT_TRUE(probe.waitPictures(due + 1));
        // The next frame leads by 40 ms and waits: several passes over it show nothing more.
        ASSERT_TRUE(clock.waitReads(clock.reads(), 8));
        const std::vector<Picture> pictures = probe.pictures();
        ASSERT_EQ(pictures.size(), due + 1);
        EXPECT_EQ(pictures.back().when(), timeOf(*rec.frames[due]));
        EXPECT_TRUE(pictures.back().image == expected[due]) << "not the picture of the due frame";
        EXPECT_EQ(item->getPlayTime(), timeOf(*rec.frames[due]));
    }
    EXPECT_TRUE(item->setImageCapture());
    ASSERT_TRUE(probe.waitCaptures(1));
    EXPECT_EQ(probe.captures()[0].when(), timeOf(*rec.frames[onScreen + 3]));
    EXPECT_TRUE(probe.captures()[0].image == expected[onScreen + 3]) << "the capture is the step's picture";
    const std::vector<Picture> pictures = probe.pictures();
    for (size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_EQ(pictures[i].when(), timeOf(*rec.frames[i])) << i;
        EXPECT_TRUE(pictures[i].image == expected[i]) << i;
    }
}

// When a channel's data end on frame threads, the pictures the codec still holds are shown, each
// with its own time and only when the clock has come near it.
TEST(VideoDecodeItem, OnFrameThreadsTheEndOfTheDataShowsTheLastPicturesInTheirTime)
{
    const Recording& rec = recording();
    const std::vector<QByteArray> expected = decodeDirect(rec.plain, rec.codec, rec.width, rec.height);
    const size_t total = rec.frames.size();
    TestClock clock(at(23, 0, 0));
    VideoProbe probe;
    SiteCalls calls;
    std::atomic<bool> ended{false};
    std::atomic<int> asked{0};
    ItemPtr item = makeItem(probe, clock, &calls);
    item->setDataEndedCallback([&](int channel) {
        EXPECT_EQ(channel, 0);
        ++asked;
        return ended.load();
    });
    item->setFrameThreadPixels(1);
    for (size_t i = 0; i < total; ++i)
        item->readStreamNoSkip(rec.copy(i).release());
    ASSERT_TRUE(calls.waitEnded(int(total)));
    // While the data go on, the held pictures wait for more units.
    ASSERT_TRUE(waitFor([&] { return asked.load() >= 3; }));
    const size_t held = total - probe.count();
    if (std::thread::hardware_concurrency() > 1) {
        ASSERT_GT(held, 0u);
    }
    const Time firstHeld = timeOf(*rec.frames[total - held]);
    EXPECT_EQ(item->getNextPlayTime(), held ? firstHeld : invalidTime());

    // The data end with the clock a second before the first held picture: it waits for it.
    clock.put(firstHeld - pt::seconds(1));
    ended.store(true);
    ASSERT_TRUE(clock.waitReads(clock.reads(), 8));
    EXPECT_EQ(probe.count(), total - held);
    clock.put(firstHeld);
    ASSERT_TRUE(probe.waitPictures(total - held + 1));
    clock.put(timeOf(*rec.frames.back()));
    ASSERT_TRUE(probe.waitPictures(total));
    ASSERT_TRUE(waitFor([&] { return item->getNextPlayTime().is_not_a_date_time(); }));
    const std::vector<Picture> pictures = probe.pictures();
    ASSERT_EQ(pictures.size(), total) << "every picture once";
    for (size_t i = 0; i < total; ++i) {
        EXPECT_EQ(pictures[i].when(), timeOf(*rec.frames[i])) << i;
        EXPECT_TRUE(pictures[i].image == expected[i]) << i;
    }
    EXPECT_EQ(item->getPlayTime(), timeOf(*rec.frames.back()));

    // A seek back gives the channel data again: they play from their key frame, and end again.
    ended.store(false);
    clock.put(at(23, 0, 0));
    for (size_t i = 0; i < 10; ++i)
        item->readStreamNoSkip(rec.copy(i).release());
    ended.store(true);
    ASSERT_TRUE(probe.waitPictures(total + 10));
    for (size_t i = 0; i < 10; ++i)
        EXPECT_TRUE(probe.pictures()[total + i].image == expected[i]) << i;
}

TEST(VideoDecodeItem, BrokenFramesGiveNoPictureAndTheNextFramesPlay)
{
    QuietDecoder quiet;
    const Recording& rec = recording(RecVideoCodec::H264, true);
    struct Case {
        const char* name;
        std::function<std::unique_ptr<READVSTREAM>()> make;
    };
    auto protectedFrame = [&](unsigned length) {
        auto f = rec.copy(0);
        const QByteArray head(reinterpret_cast<const char*>(f->data), static_cast<int>(length));
        f->setData(reinterpret_cast<const unsigned char*>(head.constData()), length); // exactly that many bytes
        return f;
    };
    const std::vector<Case> cases{
        {"protected key frame shorter than the enciphered span", [&] { return protectedFrame(20); }},
        {"protected key frame of 31 bytes", [&] { return protectedFrame(31); }},
        {"protected key frame without payload",
         [&] {
             auto f = rec.copy(0);
             f->setData(nullptr, 0);
             return f;
         }},
        {"bytes that are no video",
         [&] {
             auto f = rec.copy(1);
             const QByteArray junk(500, '\x5a');
             f->setData(reinterpret_cast<const unsigned char*>(junk.constData()), junk.size());
             return f;
         }},
    };
    const std::vector<QByteArray> expected = decodeDirect(rec.plain, rec.codec, rec.width, rec.height);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestClock clock(at(23, 0, 0));
        VideoProbe probe;
        SiteCalls calls;
        ItemPtr item = makeItem(probe, clock, &calls);
        auto broken = c.make();
        stamp(*broken, at(9, 0, 0));
        item->readStreamNoSkip(broken.release());
        for (size_t i = 0; i < 5; ++i)
            item->readStreamNoSkip(rec.copy(i).release());
        ASSERT_TRUE(probe.waitPictures(5));
        ASSERT_TRUE(calls.waitEnded(6)) << "every frame taken is reported, a broken one too";
        const std::vector<Picture> pictures = probe.pictures();
        ASSERT_EQ(pictures.size(), 5u);
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(pictures[i].when(), timeOf(*rec.frames[i])) << i;
            EXPECT_TRUE(pictures[i].image == expected[i]) << i;
        }
    }
}

TEST(VideoDecodeItem, PictureSizeFollowsTheViewAndTheStreamSize)
{
    struct Case {
        const char* name;
        int declaredWidth, declaredHeight;
        bool atViewSize;
        int viewWidth, viewHeight;
        bool keepAspect;             // DETECT_DONOT_RESIZE
        int width, height, streamWidth;
    };
    const std::vector<Case> cases{
        {"no view size yet", 160, 96, true, 0, 0, true, 160, 96, 160},
        {"smaller view", 160, 96, true, 80, 48, true, 80, 48, 160},
        {"taller view keeps the aspect", 160, 96, true, 80, 100, true, 80, 48, 160},
        {"wider view keeps the aspect", 160, 96, true, 100, 40, true, 67, 40, 160},
        {"view larger than the frame", 160, 96, true, 400, 300, true, 160, 96, 160},
        {"view size switched off", 160, 96, false, 80, 48, true, 160, 96, 160},
        {"fixed analysis size", 160, 96, true, 80, 48, false, 320, 240, 160},
        {"1280 x 1440 is a two-lens picture", 1280, 1440, true, 320, 180, true, 320, 180, 2560},
        {"960 x 1080 is a two-lens picture", 960, 1080, true, 320, 180, true, 320, 180, 1920},
        {"1280 x 720 stays", 1280, 720, true, 320, 180, true, 320, 180, 1280},
    };
    const Recording& rec = recording();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineSettings settings;
        settings.DETECT_DONOT_RESIZE = c.keepAspect;
        settings.AI_EX_FIX_WIDTH = 320;
        settings.AI_EX_FIX_HEIGHT = 240;
        TestClock clock(at(23, 0, 0));
        VideoProbe probe;
        ItemPtr item = makeItem(probe, clock);
        item->setEngineSettings(std::make_shared<const EngineSettings>(settings));
        item->setDecodeResize(c.atViewSize, c.viewWidth, c.viewHeight);
        auto f = rec.copy(0);
        f->width = c.declaredWidth;
        f->height = c.declaredHeight;
        item->readStreamNoSkip(f.release());
        ASSERT_TRUE(probe.waitPictures(1));
        const Picture p = probe.pictures()[0];
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        EXPECT_EQ(p.length, c.width * c.height * 4);
        EXPECT_EQ(p.image.size(), c.width * c.height * 4);
        EXPECT_EQ(p.streamWidth, c.streamWidth);
        EXPECT_EQ(p.streamHeight, c.declaredHeight);
        item.reset();
    }
}

TEST(VideoDecodeItem, ThermalFramesAreColouredOnTheSensorGrid)
{
    const int w = UCThermalImaging::kGridWidth, h = UCThermalImaging::kGridHeight;
    auto grid = [&](int low, int high) {
        QByteArray bytes(2 * w * h, '\0');
        for (int i = 0; i < w * h; ++i) {
            const int v = low + (high - low) * i / (w * h - 1);
            bytes[2 * i] = static_cast<char>(v & 0xFF);
            bytes[2 * i + 1] = static_cast<char>((v >> 8) & 0xFF);
        }
        return bytes;
    };
    struct Case {
        const char* name;
        QByteArray payload;
        int declaredWidth, declaredHeight;
        bool pushed;
        bool temperatures;
    };
    const std::vector<Case> cases{
        {"a sensor grid", grid(7000, 8000), 80, 60, true, true},
        {"a grid declared at another size", grid(7000, 8000), 160, 120, true, true},
        {"a flat grid", grid(7500, 7500), 80, 60, true, false},
        {"a payload shorter than the grid", grid(7000, 8000).left(100), 80, 60, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineSettings settings;
        settings.MOTION_ON = true;   // thermal pictures are never analysed
        TestClock clock(at(23, 0, 0));
        VideoProbe probe;
        SiteCalls calls;
        ItemPtr item = makeItem(probe, clock, &calls);
        item->setEngineSettings(std::make_shared<const EngineSettings>(settings));
        for (int i = 0; i < 3; ++i) {
            auto f = std::make_unique<READVSTREAM>();
            f->setData(reinterpret_cast<const unsigned char*>(c.payload.constData()), c.payload.size());
            f->flags = READVSTREAM::FLAG_THERMAL | READVSTREAM::FLAG_KEY_FRAME;
            f->keyFrame = 1;
            f->width = c.declaredWidth;
            f->height = c.declaredHeight;
            f->overlayValue1 = 10;
            f->overlayValue4 = 40;
            stamp(*f, at(10, 0, 0) + pt::milliseconds(100 * i));
            item->readStreamNoSkip(f.release());
        }
        ASSERT_TRUE(calls.waitEnded(3));
        if (!c.pushed) {
            EXPECT_EQ(probe.count(), 0u);
            continue;
        }
        ASSERT_TRUE(probe.waitPictures(3));
        UCThermalImaging reference;
        reference.init(w, h);
        unsigned char* picture = nullptr;
        double maxC = 0, minC = 0, meanC = 0;
        const bool coloured = reference.conversionTemp2BGRA(c.payload.constData(), c.payload.size(), &picture, w, h,
                                                            maxC, minC, meanC);
        EXPECT_EQ(coloured, c.temperatures);
        for (const Picture& p : probe.pictures()) {
            EXPECT_EQ(p.thermal, 1);
            EXPECT_EQ(p.width, w);
            EXPECT_EQ(p.height, h);
            EXPECT_EQ(p.streamWidth, c.declaredWidth);
            EXPECT_EQ(p.overlay[0], 10);
            EXPECT_EQ(p.overlay[3], 40);
            EXPECT_TRUE(p.rects.empty());
            if (c.temperatures) {
                EXPECT_TRUE(p.image == QByteArray(reinterpret_cast<const char*>(picture), w * h * 4));
                EXPECT_FLOAT_EQ(p.minTemperature, static_cast<float>(minC));
                EXPECT_FLOAT_EQ(p.maxTemperature, static_cast<float>(maxC));
                EXPECT_FLOAT_EQ(p.meanTemperature, static_cast<float>(meanC));
                EXPECT_GT(p.maxTemperature, p.minTemperature);
            } else {
                EXPECT_EQ(p.minTemperature, 0.0f);
                EXPECT_EQ(p.maxTemperature, 0.0f);
                EXPECT_EQ(p.meanTemperature, 0.0f);
            }
        }
    }
}

namespace {

// A selection of the 12 x 16 grid: the first cell, then every other one.
std::string selectedCells(bool first, bool others)
{
    std::string text = first ? "1" : "0";
    for (int i = 1; i < 192; ++i)
        text += others ? ",1" : ",0";
    return text;
}

EngineSettings motionSettings(bool on, bool draw, bool onlySelected, int detectFps)
{
    EngineSettings settings;
    settings.MOTION_ON = on;
    settings.MOTION_RECT = draw;
    settings.DETECT_ONLY_SELECTED = onlySelected;
    settings.DETECT_FPS = detectFps;
    settings.AI_EX_MOTION_DUR = 0;
    settings.motionThreshold = 400;
    return settings;
}

} // namespace

TEST(VideoDecodeItem, MotionIsMarkedOnlyWhenSwitchedOnAndOnlyInTheSelectedCells)
{
    const Recording& rec = recording();
    // Cell 0 of the 12 x 16 grid on a 160 x 96 picture.
    const cv::Rect cell(0, 0, 10, 8);
    const std::string firstCellOnly = selectedCells(true, false);
    const std::string noCell = selectedCells(false, false);
    struct Case {
        const char* name;
        bool on;
        bool draw;
        bool onlySelected;
        std::string area;
        bool expectRects;
    };
    const std::vector<Case> cases{
        {"switched off", false, true, false, "", false},
        {"on, everywhere", true, false, false, "", true},
        {"on and drawn", true, true, false, "", true},
        {"only the first cell", true, true, true, firstCellOnly, true},
        {"no cell selected", true, true, true, noCell, false},
    };
    const std::vector<QByteArray> plain = decodeDirect(rec.plain, rec.codec, rec.width, rec.height);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EngineSettings settings = motionSettings(c.on, c.draw, c.onlySelected, 3);
        TestClock clock(at(23, 0, 0));
        VideoProbe probe;
        ItemPtr item = makeItem(probe, clock);
        item->setEngineSettings(std::make_shared<const EngineSettings>(settings));
        item->setDetectionArea(0, c.area, 12, 16);
        for (size_t i = 0; i < rec.frames.size(); ++i)
            item->readStreamNoSkip(rec.copy(i).release());
        ASSERT_TRUE(probe.waitPictures(rec.frames.size()));
        const std::vector<Picture> pictures = probe.pictures();
        bool any = false;
        for (size_t i = 0; i < pictures.size(); ++i) {
            const Picture& p = pictures[i];
            for (const PUSHVIDEO::MotionRect& r : p.rects) {
                any = true;
                EXPECT_EQ(r.kind, 0);
                EXPECT_EQ(r.id, -1);
                const cv::Rect box(r.x, r.y, r.width, r.height);
                EXPECT_TRUE(box.x >= 0 && box.y >= 0 && box.x + box.width <= p.width && box.y + box.height <= p.height)
                    << box << " inside the picture";
                if (c.onlySelected) {
                    EXPECT_TRUE(UCMotion::intersectsArea(box, cell)) << box;
                }
            }
            if (!c.draw || p.rects.empty()) {
                EXPECT_TRUE(p.image == plain[i]) << "nothing drawn into picture " << i;
            } else {
                // The mark's colour at the outline's corner: of the motion, or of the cell.
                const cv::Rect first = c.onlySelected ? cell : cv::Rect(p.rects[0].x, p.rects[0].y, 1, 1);
                const unsigned char* px =
                    reinterpret_cast<const unsigned char*>(p.image.constData()) + 4 * (first.y * p.width + first.x);
                EXPECT_EQ(std::vector<int>(px, px + 4), (std::vector<int>{255, 30, 255, 250})) << i;
            }
        }
        EXPECT_EQ(any, c.expectRects);
    }
}

TEST(VideoDecodeItem, TheSelectedCellsChangeWhileTheDecodeThreadDetectsMotion)
{
    // The GUI thread hands a new selection while the decode thread builds the cells from the last
    // one and detects in them (the thread sanitizer tree tells a race).
    const Recording& rec = recording();
    const std::string firstCellOnly = selectedCells(true, false);
    const std::string everyCell = selectedCells(true, true);
    const EngineSettings settings = motionSettings(true, true, true, 25);
    TestClock clock(at(23, 0, 0));
    VideoProbe probe;
    ItemPtr item = makeItem(probe, clock);
    item->setEngineSettings(std::make_shared<const EngineSettings>(settings));
    item->setDetectionArea(0, firstCellOnly, 12, 16);
    std::atomic<bool> feeding{true};
    std::thread gui([&] {
        for (int i = 0; feeding.load(); ++i)
            item->setDetectionArea(0, i % 2 ? firstCellOnly : everyCell, 12, 16);
    });
    for (size_t i = 0; i < rec.frames.size(); ++i)
        item->readStreamNoSkip(rec.copy(i).release());
    const bool decoded = probe.waitPictures(rec.frames.size());
    feeding.store(false);
    gui.join();
    ASSERT_TRUE(decoded);
    for (const Picture& p : probe.pictures()) {
        for (const PUSHVIDEO::MotionRect& r : p.rects)
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= p.width && r.y + r.height <= p.height);
    }
}

TEST(VideoDecodeItem, DestroyingJoinsTheThreadInEveryState)
{
    const Recording& rec = recording();
    enum class State { Idle, WaitingForTheClock, Paused, Decoding, NeverEnded };
    const std::vector<std::pair<const char*, State>> cases{
        {"idle with an empty queue", State::Idle},
        {"waiting for the clock", State::WaitingForTheClock},
        {"paused", State::Paused},
        {"decoding a steady stream", State::Decoding},
        {"deleted without End and Destroy", State::NeverEnded},
    };
    for (const auto& [name, state] : cases) {
        SCOPED_TRACE(name);
        TestClock clock(state == State::WaitingForTheClock ? at(0, 0, 0) : at(23, 0, 0));
        VideoProbe probe;
        SiteCalls calls;
        ItemPtr owned = makeItem(probe, clock, &calls,
                                 state == State::Paused ? IMediaSource::PLAY_PAUSED : IMediaSource::PLAY_FORWARD);
        CVideoDecodeItem* item = owned.release();

        // The site's channel lock: frame input and teardown never overlap.
        std::mutex channelLock;
        std::atomic<bool> feeding{true};
        std::thread producer;
        if (state == State::Decoding) {
            producer = std::thread([&] {
                for (size_t i = 0; feeding.load(); ++i) {
                    std::lock_guard<std::mutex> lock(channelLock);
                    if (!feeding.load())
                        break;
                    if (item->getQueueCount() < 20)
                        item->readStreamNoSkip(
                            frameAt(rec, i % rec.frames.size(), at(10, 0, 0) + pt::milliseconds(40 * i)).release());
                }
            });
            ASSERT_TRUE(probe.waitPictures(20));
        } else if (state != State::Idle) {
            for (size_t i = 0; i < 10; ++i)
                item->readStreamNoSkip(rec.copy(i).release());
            ASSERT_TRUE(clock.waitReads(clock.reads(), 4));
        } else {
            ASSERT_TRUE(calls.waitEmpty(1));
        }

        auto teardown = std::async(std::launch::async, [&] {
            std::lock_guard<std::mutex> lock(channelLock);
            feeding.store(false);
            if (state == State::NeverEnded) {
                delete item;
                return;
            }
            item->End();
            item->readStreamNoSkip(rec.copy(0).release()); // dropped once ended
            item->Destroy();
            EXPECT_EQ(item->getQueueCount(), 0);
            delete item;
        });
        EXPECT_EQ(teardown.wait_for(kPatience), std::future_status::ready) << "the decode thread was not joined";
        teardown.get();
        if (producer.joinable())
            producer.join();
        if (state == State::WaitingForTheClock || state == State::Paused) {
            EXPECT_EQ(probe.count(), 0u);
        }
    }
}

TEST(VideoDecodeItem, EmptyQueueHandlerMayFeedTheItemItself)
{
    // As a source that opens its next file when told the queue ran dry: the handler runs on the
    // decode thread and queues into the same item.
    const Recording& rec = recording();
    TestClock clock(at(23, 0, 0));
    VideoProbe probe;
    std::atomic<CVideoDecodeItem*> itemRef{nullptr};
    size_t next = 0; // decode thread only
    OPENSITEPARAM param = probe.param();
    ItemPtr item(new CVideoDecodeItem(0, kSite, param, false));
    item->setEmptyDataCallback([&](int) {
        CVideoDecodeItem* self = itemRef.load();
        if (!self || next >= rec.frames.size())
            return;
        const size_t i = next++;
        EXPECT_EQ(self->checkBufferStatus(), 2);
        self->readStreamNoSkip(rec.copy(i).release());
    });
    item->setIsPB(true);
    itemRef.store(item.get());
    // The queue is empty from the start: the handler feeds the first frame too.
    item->Initialize(clock.getter(), clock.setter());
    ASSERT_TRUE(probe.waitPictures(rec.frames.size()));
    const std::vector<Picture> pictures = probe.pictures();
    ASSERT_EQ(pictures.size(), rec.frames.size());
    for (size_t i = 0; i < pictures.size(); ++i)
        EXPECT_EQ(pictures[i].when(), timeOf(*rec.frames[i])) << i;
}

TEST(VideoDecodeItem, FramesAreDroppedBeforeTheItemStartsAndAfterItEnds)
{
    const Recording& rec = recording();
    VideoProbe probe;
    OPENSITEPARAM param = probe.param();
    CVideoDecodeItem item(3, kSite, param, false);
    item.readStreamNoSkip(rec.copy(0).release());
    EXPECT_EQ(item.getQueueCount(), 0);
    EXPECT_TRUE(item.getIsStopReadStream());
    EXPECT_TRUE(item.getPlayTime().is_not_a_date_time());
    EXPECT_TRUE(item.getNextPlayTime().is_not_a_date_time());
    EXPECT_FALSE(item.setImageCapture());
    item.End();
    item.Destroy();
}

TEST(VideoDecodeItem, AverageFrameRateOfTheLastTenValues)
{
    VideoProbe probe;
    OPENSITEPARAM param = probe.param();
    CVideoDecodeItem item(0, kSite, param, false);
    struct Step {
        int fps;
        bool reset;
        int mean;
    };
    const std::vector<Step> steps{
        {10, false, 10}, {20, false, 15}, {30, false, 20}, {0, false, 0},  // 0 leaves the history
        {25, false, 21}, {25, false, 22}, {25, false, 22}, {25, false, 22}, {25, false, 23},
        {25, false, 23}, {25, false, 23},                                  // ten values, 235 in all
        {25, false, 25},                                                   // the 10 is gone
        {12, true, 12},
    };
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(item.getAveFps(steps[i].fps, steps[i].reset), steps[i].mean) << i;
}
