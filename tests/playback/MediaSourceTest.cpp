// The backup-file media source (MediaSource_SSFFile) on folders made by the recording writer:
// the order in which its pump delivers all channels, speeds, pause, seeks, notices, broken
// folders, and closing at any moment. Every wait is on a condition with a generous limit.
#include "IMediaSource.h"
#include "MediaSource_SSFFile.h"
#include "SourceFixtures.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <atomic>
#include <deque>
#include <random>
#include <set>

using namespace SourceFixtures;

namespace {

// Codes the replay notices carry, as the tests below expect them: a seek sends kPosition, a change
// of direction or a return to normal speed sends kDirection, and a key-frame speed sends kSpeed.
// The values do not fit a signed int, so the cast makes them negative, matching the int they are
// compared with.
constexpr int kPosition = static_cast<int>(0xAA060009u);
constexpr int kDirection = static_cast<int>(0xAA060007u);
constexpr int kSpeed = static_cast<int>(0xAA060005u);

// Base plan that each test adjusts. Ten frames a second with a key frame every fifth one puts a
// key frame every 500 ms, so a recording that starts on a whole second has one on each whole
// second. The seek tests rely on that when they expect stamps ending in .000.
FolderPlan smallPlan(const QString& root)
{
    FolderPlan s;
    s.root = root;
    s.width = 160;
    s.height = 96;
    s.fps = 10;
    s.gop = 5;
    s.bitrateKbps = 120;
    s.clipSeconds = 1;
    s.sameClipForAll = true;
    s.writeIndexes = true;
    return s;
}

// Opens a source the way the file site does and closes it the same way.
class Session
{
public:
    // Open gets a pointer, so the parameters are moved into a member that lives as long as the
    // source does. The checks are EXPECT because a constructor cannot use the ASSERT macros, which
    // return from the function.
    explicit Session(OPENPARAM param) : m_param(std::move(param))
    {
        EXPECT_TRUE(CreateMediaSource(&m_source, nullptr, IMediaSource::MODEL_BACKUP_FILE, IMediaSource::TYPE_FILE));
        EXPECT_TRUE(m_source->Open(&m_param));
        EXPECT_TRUE(m_source->StartRead());
    }
    ~Session() { close(); }

    // May be called more than once: a test can close early to settle the threads, and the
    // destructor then finds a null pointer and does nothing. Reading is ended first, then the
    // source is shut down, and only then is the object given back.
    void close()
    {
        if (!m_source)
            return;
        m_source->EndRead();
        m_source->Destroy();
        DestroyMediaSource(&m_source);
        m_source = nullptr;
    }

    IMediaSource* operator->() const { return m_source; }
    IMediaSource* get() const { return m_source; }
    // The downcast holds because the constructor creates nothing but the backup-file model. It
    // gives access to isPumpRunning, which the tests call on the concrete class.
    MediaSource_SSFFile* file() const { return static_cast<MediaSource_SSFFile*>(m_source); }

private:
    OPENPARAM m_param;
    IMediaSource* m_source = nullptr;
};

// Keeps the order of the input, so the result can be compared element by element with the
// delivered events of the same channel.
std::vector<Written> ofChannel(const std::vector<Written>& all, int channel, bool video)
{
    std::vector<Written> out;
    for (const Written& w : all)
        if (w.channel == channel && w.video == video)
            out.push_back(w);
    return out;
}

std::vector<Event> ofChannel(const std::vector<Event>& all, int channel, Event::Kind kind)
{
    std::vector<Event> out;
    for (const Event& e : all)
        if (e.channel == channel && e.kind == kind)
            out.push_back(e);
    return out;
}

// Reduces records to their times. With the overload for events, a comparison of what was written
// with what arrived becomes one vector comparison that shows lost, doubled and reordered frames
// alike.
std::vector<qint64> stamps(const std::vector<Written>& v)
{
    std::vector<qint64> out;
    for (const Written& w : v)
        out.push_back(w.stamp);
    return out;
}

std::vector<qint64> stamps(const std::vector<Event>& v)
{
    std::vector<qint64> out;
    for (const Event& e : v)
        out.push_back(e.stamp);
    return out;
}

// Takes the decimal forms YYYYMMDD and HHMMSS apart into six numbers: 20240115 and 235955 give
// 2024, 1, 15, 23, 59, 55. Leading zeros are absent from the integer, so time 3 is 00:00:03 and
// time 100 is 00:01:00.
void split(int date, int time, int* v)
{
    v[0] = date / 10000;
    v[1] = date / 100 % 100;
    v[2] = date % 100;
    v[3] = time / 10000;
    v[4] = time / 100 % 100;
    v[5] = time % 100;
}

// Channels 0, 1, 2 and 3 from 23:59:52 to 00:00:08 in files of at most five seconds, split at
// midnight, all in one folder; the source opens channels 0, 1 and 3.
class MediaSourceTest : public ::testing::Test {
protected:
    // Bits 0, 1 and 3. Channel 2 is recorded but not opened, so the tests can see that its data
    // stays out.
    static constexpr unsigned long long kMask = 0b1011;

    // Written once for the whole suite. The tests only read the folder and these statics; one that
    // changes files has to make a folder of its own, as the tests outside this fixture do.
    static void SetUpTestSuite()
    {
        s_root = TestEnvironment::makeTempDir(QStringLiteral("source"));
        FolderPlan plan = smallPlan(s_root);
        plan.channels = 4;
        // Eight seconds before midnight plus eight after it make the 16 seconds, so the writer
        // produces a folder for each of the two days.
        plan.start = QDateTime(QDate(2024, 1, 15), QTime(23, 59, 52), Qt::UTC);
        plan.durationSeconds = 16;
        plan.fileSeconds = 5;
        BackupFolderWriter writer;
        ASSERT_TRUE(writer.write(plan)) << writer.error().toStdString();
        s_folder = writer.siteFolder() + "/20240115";
        // The second day's files join the first day's folder, so one source can play across
        // midnight.
        moveInto(writer.siteFolder() + "/20240116", s_folder);
        s_files = writer.files();
        // The writer's list still names the old places. File names survive the move, so directory
        // and name are joined again, and this has to happen before the records are taken from the
        // list.
        for (WrittenFile& f : s_files)
            f.path = s_folder + "/" + QFileInfo(f.path).fileName();
        s_records = recordsOf(s_files);
    }

    // Keys of one channel in time order.
    static std::vector<Written> keysOf(int channel)
    {
        std::vector<Written> out;
        for (const WrittenFile& f : s_files)
            if (f.header.channel == channel)
                for (const Written& k : keyFramesOf(f))
                    out.push_back(k);
        // Sorted by time so that the result does not depend on the order in which the writer
        // listed the files. The reverse tests turn this list round.
        std::sort(out.begin(), out.end(), [](const Written& a, const Written& b) { return a.stamp < b.stamp; });
        return out;
    }

    // Video frames a complete forward play must deliver: those of the opened channels only. Audio
    // is left out because the waits count video events.
    static size_t videoCount()
    {
        size_t n = 0;
        for (const Written& w : s_records)
            n += w.video && (kMask & (1ull << w.channel));
        return n;
    }

    // Waits until every opened channel has run out of data and at least `video` frames came.
    bool waitForEnd(Session& s, size_t from, size_t video)
    {
        // Both halves are needed. The count, taken from the mark `from`, shows that frames of this
        // play arrived and ignores those of earlier plays; the closed flag shows that the readers
        // have nothing left, so the events can then be compared as a complete set.
        return m_probe.waitFor([&] { return m_probe.count(Event::Video, from) >= video && s->getIsAllVideoClosed(); });
    }

    // Shared by all tests of the suite, while the probe below is new for each test. A Session is a
    // local of the test body, so it is closed before the probe it reports to is destroyed.
    static inline QString s_root, s_folder;
    static inline std::vector<WrittenFile> s_files;
    static inline std::vector<Written> s_records;
    SourceProbe m_probe;
};

} // namespace

TEST_F(MediaSourceTest, ForwardPlayDeliversEveryChannelInTimeOrderAcrossFilesAndMidnight)
{
    Session s(m_probe.param(s_folder, kMask));
    ASSERT_TRUE(waitForEnd(s, 0, videoCount()));

    const std::vector<Event> all = m_probe.events();
    std::vector<Event> video;
    for (const Event& e : all)
        if (e.kind == Event::Video)
            video.push_back(e);
    ASSERT_EQ(video.size(), videoCount());
    // Checks the merge across channels: times never go back, and frames with the same time come in
    // rising channel order. Each pair of neighbours is enough, since the relation carries along
    // the whole list.
    for (size_t i = 1; i < video.size(); ++i) {
        ASSERT_LE(video[i - 1].stamp, video[i].stamp) << i;
        if (video[i - 1].stamp == video[i].stamp) {
            EXPECT_LT(video[i - 1].channel, video[i].channel) << "equal times: the first reader goes first";
        }
    }
    // The merged order alone would not show a frame credited to the wrong channel or an audio
    // record lost, so each channel is compared with what was written for it.
    for (int channel : {0, 1, 3}) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(stamps(ofChannel(all, channel, Event::Video)), stamps(ofChannel(s_records, channel, true)));
        EXPECT_EQ(stamps(ofChannel(all, channel, Event::Audio)), stamps(ofChannel(s_records, channel, false)));
    }
    EXPECT_TRUE(ofChannel(all, 2, Event::Video).empty());
    EXPECT_TRUE(ofChannel(all, 2, Event::Audio).empty());
    EXPECT_TRUE(m_probe.of(Event::Status).empty());
    EXPECT_TRUE(m_probe.of(Event::Replay).empty());

    // All frames must come from a single thread other than the test's own. Callbacks in the tests
    // below therefore run concurrently with the test body and need atomics or locks.
    std::set<std::thread::id> threads;
    for (const Event& e : video)
        threads.insert(e.thread);
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());

    int date = 0, time = 0;
    ASSERT_TRUE(s->getOldestRecordedTime(date, time));
    EXPECT_EQ(date, 20240115);
    EXPECT_EQ(time, 235952);
    // The recording stops just before 00:00:08, so its last record lies in second 7. The time is
    // given in whole seconds as HHMMSS, which makes it plain 7.
    ASSERT_TRUE(s->getLatestRecordedTime(date, time));
    EXPECT_EQ(date, 20240116);
    EXPECT_EQ(time, 7);
    EXPECT_TRUE(s->getIsEndOfFile(0));
    EXPECT_TRUE(s->getIsEndOfFile(2)) << "no reader for that channel";
}

// The forward play is run to its end first, so nothing of it can arrive after the mark. Playing
// backward then delivers key frames only, without audio.
TEST_F(MediaSourceTest, ReversePlayDeliversKeyFramesInReverseTimeOrder)
{
    Session s(m_probe.param(s_folder, kMask));
    ASSERT_TRUE(waitForEnd(s, 0, videoCount()));
    const size_t mark = m_probe.mark();
    // The start lies just behind the last record, so every key frame of the recording is before it
    // and has to be delivered.
    s->requestPBRW(0, 2024, 1, 16, 0, 0, 8);
    IMediaSource::PLAYMODE mode;
    s->getPlayMode(mode);
    EXPECT_EQ(mode, IMediaSource::PLAY_BACKWARD);

    size_t keys = 0;
    for (int channel : {0, 1, 3})
        keys += keysOf(channel).size();
    ASSERT_TRUE(waitForEnd(s, mark, keys));

    const std::vector<Event> after = m_probe.events(mark);
    std::vector<Event> replay = m_probe.of(Event::Replay, mark);
    // One notice for each opened channel, in channel order. They carry the test's own thread id,
    // so they are sent from inside the request call and not by the pump.
    ASSERT_EQ(replay.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(replay[i].code, kDirection);
        EXPECT_EQ(replay[i].channel, std::vector<int>({0, 1, 3})[i]);
        EXPECT_EQ(replay[i].value, 1);
        EXPECT_EQ(replay[i].thread, std::this_thread::get_id());
    }
    EXPECT_EQ(m_probe.count(Event::Audio, mark), 0u);
    const std::vector<Event> video = m_probe.of(Event::Video, mark);
    ASSERT_EQ(video.size(), keys);
    // Equal times are allowed here and the order of channels within them is left open, unlike in
    // the forward test.
    for (size_t i = 1; i < video.size(); ++i)
        EXPECT_GE(video[i - 1].stamp, video[i].stamp) << i;
    for (int channel : {0, 1, 3}) {
        std::vector<Written> want = keysOf(channel);
        std::reverse(want.begin(), want.end());
        EXPECT_EQ(stamps(ofChannel(after, channel, Event::Video)), stamps(want)) << channel;
    }
}

// Speeds below 7 play backward and those above 8 forward, both from key frames. Each round plays
// to the end of the data, so the next mark starts with nothing outstanding.
TEST_F(MediaSourceTest, EverySpeedButNormalForwardReadsOnlyKeyFrames)
{
    struct Case {
        int speed;
        int expectedSpeed;
        bool backward;
    };
    // The last two rows are out of range and must be limited to the ends of the scale: 20 becomes
    // 14, and -4 becomes 0, which also makes it backward.
    const Case cases[] = {{0, 0, true},  {3, 3, true},   {6, 6, true},   {9, 9, false}, {11, 11, false},
                          {14, 14, false}, {20, 14, false}, {-4, 0, true}};
    Session s(m_probe.param(s_folder, kMask));
    ASSERT_TRUE(waitForEnd(s, 0, videoCount()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        const size_t mark = m_probe.mark();
        // Backward starts behind the last record and forward at the first one, so in either
        // direction the full set of key frames is due and one count serves both.
        if (c.backward)
            s->requestPBChangeSpeed(c.speed, 0, 2024, 1, 16, 0, 0, 8, false);
        else
            s->requestPBChangeSpeed(c.speed, 0, 2024, 1, 15, 23, 59, 52, false);
        int speed = -1;
        s->getSpeed(speed);
        EXPECT_EQ(speed, c.expectedSpeed);
        IMediaSource::PLAYMODE mode;
        s->getPlayMode(mode);
        EXPECT_EQ(mode, c.backward ? IMediaSource::PLAY_BACKWARD : IMediaSource::PLAY_FORWARD);

        size_t keys = 0;
        for (int channel : {0, 1, 3})
            keys += keysOf(channel).size();
        ASSERT_TRUE(waitForEnd(s, mark, keys));
        const std::vector<Event> after = m_probe.events(mark);
        for (const Event& e : m_probe.of(Event::Replay, mark))
            EXPECT_EQ(e.code, kSpeed);
        EXPECT_EQ(m_probe.count(Event::Replay, mark), 3u);
        EXPECT_EQ(m_probe.count(Event::Audio, mark), 0u);
        for (int channel : {0, 1, 3}) {
            std::vector<Written> want = keysOf(channel);
            if (c.backward)
                std::reverse(want.begin(), want.end());
            const std::vector<Event> got = ofChannel(after, channel, Event::Video);
            EXPECT_EQ(stamps(got), stamps(want)) << channel;
            for (const Event& e : got)
                EXPECT_TRUE(e.key);
        }
    }

    // Back to normal speed: every record again, direction notices, forward mode.
    const size_t mark = m_probe.mark();
    // Speed 8 differs from its neighbours in two ways: all frames come again instead of key frames
    // only, and the notices carry the direction code instead of the speed code.
    s->requestPBChangeSpeed(8, 0, 2024, 1, 15, 23, 59, 52, false);
    int speed = -1;
    s->getSpeed(speed);
    EXPECT_EQ(speed, 8);
    IMediaSource::PLAYMODE mode;
    s->getPlayMode(mode);
    EXPECT_EQ(mode, IMediaSource::PLAY_FORWARD);
    ASSERT_TRUE(waitForEnd(s, mark, videoCount()));
    for (const Event& e : m_probe.of(Event::Replay, mark))
        EXPECT_EQ(e.code, kDirection);
    const std::vector<Event> after = m_probe.events(mark);
    for (int channel : {0, 1, 3})
        EXPECT_EQ(stamps(ofChannel(after, channel, Event::Video)), stamps(ofChannel(s_records, channel, true)));
}

// Speed 7 sets the reported mode to paused but, unlike requestPBPause, does not hold the pump:
// delivery goes on to the end without a replay notice.
TEST_F(MediaSourceTest, PauseSpeedLeavesTheReadersReading)
{
    std::atomic<int> seen{0};
    Session* session = nullptr;
    m_probe.onVideo = [&](const Event&) {
        // The pre-increment gives each frame its own number, so the request is made exactly once,
        // during the tenth frame and on the thread that delivers it. Speed 7 needs no position,
        // hence the zeros.
        if (++seen == 10)
            session->get()->requestPBChangeSpeed(7, 0, 0, 0, 0, 0, 0, 0, false);
    };
    OPENPARAM p = m_probe.param(s_folder, kMask);
    Session s(p);
    session = &s;
    ASSERT_TRUE(waitForEnd(s, 0, videoCount()));
    int speed = -1;
    s->getSpeed(speed);
    EXPECT_EQ(speed, 7);
    IMediaSource::PLAYMODE mode;
    s->getPlayMode(mode);
    EXPECT_EQ(mode, IMediaSource::PLAY_PAUSED);
    EXPECT_TRUE(m_probe.of(Event::Replay).empty());
    const std::vector<Event> all = m_probe.events();
    for (int channel : {0, 1, 3})
        EXPECT_EQ(stamps(ofChannel(all, channel, Event::Video)), stamps(ofChannel(s_records, channel, true)));
    s.close();
}

// Covers two kinds of pause: one for the whole source, and one for a single channel while the
// others play on. Neither may lose or repeat a record.
TEST_F(MediaSourceTest, PauseHoldsEveryChannelAndContinueResumesWithoutLoss)
{
    std::atomic<int> seen{0};
    std::atomic<bool> channelPaused{false};
    IMediaSource* source = nullptr;
    m_probe.onVideo = [&](const Event& e) {
        // Pausing from inside the callback of frame 20 fixes the point exactly: no further frame
        // may follow, so the count must stay at 20.
        if (++seen == 20)
            source->requestPBPause();
        // The first channel 1 frame after the pause pauses that channel alone, as a full queue would.
        if (seen > 20 && e.channel == 1 && !channelPaused.exchange(true))
            source->requestPauseContinue(1, false);
    };
    Session s(m_probe.param(s_folder, kMask));
    source = s.get();
    ASSERT_TRUE(m_probe.waitFor([&] { return seen.load() >= 20; }));
    // A paused source stays silent; a pump that ignored the pause would have delivered by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(seen.load(), 20);
    // getPauseContinue answers true for a channel that runs and false for one that is paused. The
    // last argument of requestPauseContinue has the same sense.
    for (int channel : {0, 1, 3})
        EXPECT_FALSE(s->getPauseContinue(channel));

    s->requestPBContinue();
    // Channels 0 and 3 must reach their end while channel 1 is held, so a paused channel may not
    // stall the merge of the others. Waiting for all channels here would never finish.
    ASSERT_TRUE(m_probe.waitFor([&] { return channelPaused.load() && s->getIsEndOfFile(0) && s->getIsEndOfFile(3); }));
    EXPECT_FALSE(s->getPauseContinue(1));
    EXPECT_FALSE(s->getIsEndOfFile(1));
    // The count is taken after the other channels ended and compared again after a short sleep. It
    // must be below the channel's total, or the pause would have come too late to prove anything.
    const size_t held = ofChannel(m_probe.events(), 1, Event::Video).size();
    EXPECT_LT(held, ofChannel(s_records, 1, true).size());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ofChannel(m_probe.events(), 1, Event::Video).size(), held) << "channel 1 stays paused";

    s->requestPauseContinue(1, true);
    EXPECT_TRUE(s->getPauseContinue(1));
    // Counted from the very start of the session: a frame dropped around either pause would keep
    // the total short and make the wait fail.
    ASSERT_TRUE(waitForEnd(s, 0, videoCount()));
    const std::vector<Event> all = m_probe.events();
    for (int channel : {0, 1, 3}) {
        EXPECT_EQ(stamps(ofChannel(all, channel, Event::Video)), stamps(ofChannel(s_records, channel, true)));
        EXPECT_EQ(stamps(ofChannel(all, channel, Event::Audio)), stamps(ofChannel(s_records, channel, false)));
    }
}

TEST_F(MediaSourceTest, SeekLandsOnTheKeyFrameAtOrBeforeItOnEveryChannel)
{
    struct Case {
        const char* name;
        int date, time;
        const char* expected; // on every channel; "" for none
    };
    // A seek lands on the requested second itself because a key frame lies there. Before the
    // recording it goes to the very first frame; after it, nothing is delivered. The file limit of
    // five seconds puts the start of the second file at 23:59:57, and midnight begins another.
    const Case cases[] = {
        {"inside a file", 20240115, 235955, "2024-01-15 23:59:55.000"},
        {"after midnight", 20240116, 3, "2024-01-16 00:00:03.000"},
        {"at midnight", 20240116, 0, "2024-01-16 00:00:00.000"},
        {"first second of a later file", 20240115, 235957, "2024-01-15 23:59:57.000"},
        {"before the recording", 20240115, 235900, "2024-01-15 23:59:52.000"},
        {"after the recording", 20240116, 100, ""},
    };
    Session s(m_probe.param(s_folder, kMask));
    ASSERT_TRUE(waitForEnd(s, 0, videoCount()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t mark = m_probe.mark();
        int v[6];
        split(c.date, c.time, v);
        EXPECT_EQ(s->requestTimeGoto(v[0], v[1], v[2], v[3], v[4], v[5], false), 0);
        // Read without waiting, because the notices are sent before requestTimeGoto returns. Even
        // the seek behind the recording answers 0 and sends them.
        const std::vector<Event> replay = m_probe.of(Event::Replay, mark);
        ASSERT_EQ(replay.size(), 3u);
        for (const Event& e : replay) {
            EXPECT_EQ(e.code, kPosition);
            EXPECT_EQ(e.value, 1);
            EXPECT_EQ(e.thread, std::this_thread::get_id());
        }
        // With nothing to play, the source must report the end at once. The short sleep gives a
        // wrongly sent frame time to show up before the count is checked.
        if (!*c.expected) {
            EXPECT_TRUE(s->getIsAllVideoClosed());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_EQ(m_probe.count(Event::Video, mark), 0u);
            continue;
        }
        // The channels are merged by time, so their first frames after a seek come one after
        // another. The check below takes the front of each list, which must not be empty.
        ASSERT_TRUE(m_probe.waitFor([&] {
            const std::vector<Event> after = m_probe.events(mark);
            return !ofChannel(after, 0, Event::Video).empty() && !ofChannel(after, 1, Event::Video).empty()
                && !ofChannel(after, 3, Event::Video).empty();
        }));
        const std::vector<Event> after = m_probe.events(mark);
        for (int channel : {0, 1, 3}) {
            const Event first = ofChannel(after, channel, Event::Video).front();
            EXPECT_TRUE(first.key) << channel;
            EXPECT_EQ(hms(first.stamp).toStdString(), c.expected) << channel;
        }
        // Lets this play run out before the next seek; otherwise its frames could land behind the
        // next mark. One frame is enough for the count, as the closed flag decides here.
        ASSERT_TRUE(waitForEnd(s, mark, 1));
    }
}

// A start position given with the parameters is sought by the source itself, so the notices come
// from another thread and not from a call made by the test.
TEST_F(MediaSourceTest, StartPositionOfTheParametersIsSoughtByThePump)
{
    OPENPARAM p = m_probe.param(s_folder, kMask);
    p.startDate = 20240116;
    p.startTime = 2;
    Session s(p);
    ASSERT_TRUE(m_probe.waitFor([&] { return m_probe.count(Event::Replay) == 3; }));
    const std::vector<Event> replay = m_probe.of(Event::Replay);
    for (const Event& e : replay) {
        EXPECT_EQ(e.code, kPosition);
        EXPECT_NE(e.thread, std::this_thread::get_id());
    }
    ASSERT_TRUE(m_probe.waitFor([&] { return s->getIsAllVideoClosed() && m_probe.count(Event::Video) > 0; }));
    // Frames read while the readers were primed come first; after the notices play starts at 00:00:02.
    size_t at = 0;
    const std::vector<Event> all = m_probe.events();
    // Finds the position behind the last replay notice. Frames from before it are left out, as
    // they belong to the time before the seek.
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].kind == Event::Replay)
            at = i + 1;
    const std::vector<Event> after(all.begin() + static_cast<long>(at), all.end());
    for (int channel : {0, 1, 3}) {
        const std::vector<Event> v = ofChannel(after, channel, Event::Video);
        ASSERT_FALSE(v.empty());
        EXPECT_EQ(hms(v.front().stamp).toStdString(), "2024-01-16 00:00:02.000");
        // The last frame must match the last one written, so the start position moves the
        // beginning only and the play still runs to the end of the recording.
        EXPECT_EQ(v.back().stamp, ofChannel(s_records, channel, true).back().stamp);
    }
}

// The end position is inclusive: time 1 means 00:00:01.000, and a frame with exactly that stamp is
// still delivered, as the <= in the count and in the final check demands.
TEST_F(MediaSourceTest, EndPositionOfTheParametersStopsDelivery)
{
    OPENPARAM p = m_probe.param(s_folder, 0b1);
    p.endDate = 20240116;
    p.endTime = 1;
    Session s(p);
    const qint64 end = stampOf(20240116, 1, 0);
    size_t want = 0;
    for (const Written& w : ofChannel(s_records, 0, true))
        want += w.stamp <= end;
    ASSERT_TRUE(m_probe.waitFor([&] { return m_probe.count(Event::Video) >= want; }));
    // The wait above ends as soon as enough frames came. The pause gives surplus ones time to
    // arrive, so that the exact comparison can catch them.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::vector<Event> video = m_probe.of(Event::Video);
    EXPECT_EQ(video.size(), want);
    for (const Event& e : video)
        EXPECT_LE(e.stamp, end);
}

TEST_F(MediaSourceTest, SeeksAndSpeedChangesRaceThePumpUnderBackPressureWithoutStaleFrames)
{
    // A stand-in for the site, with its locks in its order: a channel lock held while a frame is
    // queued (pausing the channel when the queue is full), the queue's own lock inside it, a
    // decoding thread that resumes the channel below a third, and replay notices that empty the
    // queue under the queue lock only (they come while the source holds its control lock).
    constexpr size_t kCapacity = 6;
    // `lock` is taken before `queueLock`, never the other way round. No thread may call the source
    // while holding `queueLock`, because the replay notice takes that lock while the source holds
    // its control lock, and the two orders together could deadlock.
    struct Channel {
        std::mutex lock;
        std::mutex queueLock;
        std::deque<qint64> queue;
    };
    std::map<int, Channel> channels;
    // All entries are created before any thread runs. The callbacks use operator[] as well, but
    // for these channels it only finds what is there, so the map itself is not changed
    // concurrently and needs no lock.
    for (int c : {0, 1, 3})
        channels[c];
    std::mutex logLock;
    std::vector<std::pair<int, qint64>> log; // (channel, stamp), stamp -1 marks a replay notice
    IMediaSource* source = nullptr;

    OPENPARAM p = m_probe.param(s_folder, kMask);
    // Runs on the delivering thread with the channel lock held throughout. The stamp is logged
    // before the frame is queued, so the log shows the order of delivery whatever the decoder does
    // meanwhile.
    p.videoCallback = [&](READVSTREAM* f) {
        READVSTREAM copy(*f);
        const qint64 stamp = stampOf(copy.date, copy.time, copy.millisecond);
        Channel& ch = channels[copy.channel];
        std::lock_guard<std::mutex> lock(ch.lock);
        {
            std::lock_guard<std::mutex> l(logLock);
            log.emplace_back(copy.channel, stamp);
        }
        // Only the size is read under the queue lock. It is released before the source is asked to
        // pause, which keeps to the lock order above.
        size_t queued;
        {
            std::lock_guard<std::mutex> q(ch.queueLock);
            queued = ch.queue.size();
        }
        if (queued >= kCapacity)
            source->requestPauseContinue(copy.channel, false);
        std::lock_guard<std::mutex> q(ch.queueLock);
        // The frame in hand is queued even when the channel was just paused: the pause concerns
        // later frames, and dropping this one would lose it. The queue can therefore grow past the
        // capacity, for example from 6 to 7.
        ch.queue.push_back(stamp);
    };
    // Takes no channel lock: the delivering thread may hold it while it calls into the source, and
    // this notice comes with the source's control lock held.
    p.replayCallback = [&](int, int channel, int) {
        {
            std::lock_guard<std::mutex> l(logLock);
            log.emplace_back(channel, -1);
        }
        Channel& ch = channels[channel];
        {
            std::lock_guard<std::mutex> q(ch.queueLock);
            ch.queue.clear();
        }
        // Emptying the queue takes away the frames whose removal would make the decoder resume the
        // channel, so a paused channel has to be resumed here or it would stay silent.
        if (!source->getPauseContinue(channel))
            source->requestPauseContinue(channel, true);
    };
    Session s(p);
    source = s.get();

    std::atomic<bool> stop{false};
    std::thread decoder;
    // Stops the decoder when a failed ASSERT leaves the test early. It is declared after the
    // session and so destroyed before it, which ends the decoder's calls while the source still
    // exists. A std::thread destroyed while joinable would end the process.
    struct Joiner {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~Joiner()
        {
            stop = true;
            if (thread.joinable())
                thread.join();
        }
    } joiner{stop, decoder};
    decoder = std::thread([&] {
        while (!stop.load()) {
            bool took = false;
            for (auto& [number, ch] : channels) {
                // Starts at the full capacity so that an empty queue does not look like one that
                // has just drained. Only a frame actually taken can bring it below the limit.
                size_t left = kCapacity;
                {
                    std::lock_guard<std::mutex> q(ch.queueLock);
                    if (!ch.queue.empty()) {
                        ch.queue.pop_front();
                        took = true;
                        left = ch.queue.size();
                    }
                }
                // With a capacity of 6 the limit is 2, so the channel is resumed when one frame or
                // none is left after a removal. The request is made outside the queue lock.
                if (left < kCapacity / 3)
                    source->requestPauseContinue(number, true);
                // The answer is not used; the call adds another query that runs against the seeks
                // and the pump.
                source->getIsEndOfFile(number);
            }
            if (!took)
                std::this_thread::yield();
        }
    });

    // The site's own resets of the queues run channel by channel under the channel lock.
    auto resetQueues = [&] {
        for (auto& [number, ch] : channels) {
            std::lock_guard<std::mutex> lock(ch.lock);
            {
                std::lock_guard<std::mutex> q(ch.queueLock);
                ch.queue.clear();
            }
            // Follows the same order as the video callback: channel lock held, queue lock already
            // released, then the call into the source.
            if (!source->getPauseContinue(number))
                source->requestPauseContinue(number, true);
        }
    };

    // A fixed seed repeats the same series of requests and positions in each run; only the timing
    // between the threads differs.
    std::mt19937 random(12345);
    const qint64 first = stampOf(20240115, 235952, 0);
    for (int i = 0; i < 150; ++i) {
        // Up to 17999 ms after 23:59:52, so positions reach 00:00:09.999. That is about two
        // seconds past the recording, which lets some of the seeks land behind the last frame.
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(first + static_cast<qint64>(random() % 18000), Qt::UTC);
        const int y = t.date().year(), mo = t.date().month(), d = t.date().day();
        const int h = t.time().hour(), mi = t.time().minute(), sec = t.time().second();
        switch (random() % 7) {
        case 0: s->requestTimeGoto(y, mo, d, h, mi, sec, false); break;
        case 1: s->requestPBFW(0, y, mo, d, h, mi, sec); break;
        case 2: s->requestPBRW(0, y, mo, d, h, mi, sec); break;
        case 3:
            resetQueues();
            // Values 0 to 14 cover the whole scale, including 7, which only marks the source as
            // paused, and 8, the normal forward speed.
            s->requestPBChangeSpeed(static_cast<int>(random() % 15), 0, y, mo, d, h, mi, sec, false);
            break;
        case 4: s->requestPBPause(); break;
        case 5: s->requestPBContinue(); break;
        case 6: s->requestPBGotoFirst(); break;
        }
        // About one request in four is followed by a sleep of less than 2 ms. The others follow
        // each other directly, so requests hit the pump both while it delivers and before it got
        // going.
        if (random() % 4 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
    }
    // Finally play the whole recording forward: what follows each channel's last notice is
    // exactly that channel's recording, with nothing left over from before.
    s->requestPBFW(0, 2024, 1, 15, 23, 59, 52);
    ASSERT_TRUE(m_probe.waitFor([&] {
        std::lock_guard<std::mutex> l(logLock);
        size_t n = 0;
        // Counts backwards from the newest entry, skips the notices and stops once enough frames
        // are found, so the long log of the random phase is not walked each time.
        for (auto it = log.rbegin(); it != log.rend() && n < videoCount(); ++it)
            n += it->second != -1;
        return s->getIsAllVideoClosed() && n >= videoCount();
    }));
    // The decoder is joined and the source closed before the log is examined. No thread can add to
    // it any more, which is why the loop below reads it without the lock.
    stop = true;
    decoder.join();
    s.close();

    for (int channel : {0, 1, 3}) {
        std::vector<qint64> after;
        for (const auto& [c, stamp] : log) {
            if (c != channel)
                continue;
            // Each notice throws away what was collected so far, so only the frames behind the
            // channel's last notice remain. A stale frame that arrived after that notice would
            // appear as an extra stamp at the front.
            if (stamp == -1)
                after.clear();
            else
                after.push_back(stamp);
        }
        EXPECT_EQ(after, stamps(ofChannel(s_records, channel, true))) << channel;
    }
}

TEST_F(MediaSourceTest, EverySeekWhilePlayingStartsEachChannelAtTheNewPosition)
{
    // The receiver takes its time with each frame, so seeks often come while a frame of the old
    // position is on its way: none may arrive after the channel's replay notice.
    std::mutex logLock;
    std::vector<std::pair<int, qint64>> log; // (channel, stamp), -1: replay notice
    OPENPARAM p = m_probe.param(s_folder, kMask);
    p.videoCallback = [&](READVSTREAM* f) {
        // The delay comes before the lock is taken, so it holds up the delivery of the frame but
        // not the notices, which need the same lock to be logged.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::lock_guard<std::mutex> l(logLock);
        log.emplace_back(f->channel, stampOf(f->date, f->time, f->millisecond));
    };
    p.replayCallback = [&](int, int channel, int) {
        std::lock_guard<std::mutex> l(logLock);
        log.emplace_back(channel, -1);
    };
    Session s(p);
    // Answers the stamp of the first frame logged behind the channel's first notice at or after
    // `from`, or -1 while there is none. Frames before the notice may still belong to the old
    // position and are skipped; a late one behind it would be returned and fail the comparison.
    auto firstAfterNotice = [&](size_t from, int channel) -> qint64 {
        std::lock_guard<std::mutex> l(logLock);
        bool noticed = false;
        for (size_t i = from; i < log.size(); ++i) {
            if (log[i].first != channel)
                continue;
            if (log[i].second == -1)
                noticed = true;
            else if (noticed)
                return log[i].second;
        }
        return -1;
    };
    // Begins only when play is under way, so that the first seek already meets a pump with frames
    // in flight.
    ASSERT_TRUE(m_probe.waitFor([&] {
        std::lock_guard<std::mutex> l(logLock);
        return log.size() > 20;
    }));

    std::mt19937 random(777);
    const qint64 first = stampOf(20240115, 235952, 0);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        // Whole seconds from 23:59:52 to 00:00:06, all inside the recording and each with a key
        // frame, so the first frame must carry exactly the requested time.
        const qint64 target = first + static_cast<qint64>(random() % 15) * 1000;
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(target, Qt::UTC);
        size_t from;
        {
            std::lock_guard<std::mutex> l(logLock);
            // Taken before the sleep and the seek. Old frames logged in between do no harm,
            // because the search needs a notice first.
            from = log.size();
        }
        // Let the pump get going again before the seek.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        s->requestTimeGoto(t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                           t.time().second(), false);
        for (int channel : {0, 1, 3}) {
            ASSERT_TRUE(m_probe.waitFor([&] { return firstAfterNotice(from, channel) != -1; })) << channel;
            EXPECT_EQ(hms(firstAfterNotice(from, channel)).toStdString(), hms(target).toStdString()) << channel;
        }
    }
}

// Here the seek is made by the delivering thread itself, in the middle of handing over a frame. It
// must neither block nor lose the first frame of the new position when that callback returns.
TEST_F(MediaSourceTest, SeekFromInsideTheVideoCallbackKeepsTheFirstFrameOfTheNewPosition)
{
    std::atomic<int> seen{0};
    std::atomic<size_t> mark{0};
    IMediaSource* source = nullptr;
    m_probe.onVideo = [&](const Event&) {
        if (++seen == 30) {
            // Set in the callback just before the seek, so the first frame found from here on each
            // channel has to belong to the new position.
            mark = m_probe.mark();
            source->requestTimeGoto(2024, 1, 16, 0, 0, 4, false);
        }
    };
    Session s(m_probe.param(s_folder, kMask));
    source = s.get();
    ASSERT_TRUE(waitForEnd(s, 0, 30));
    const std::vector<Event> after = m_probe.events(mark);
    for (int channel : {0, 1, 3}) {
        const std::vector<Event> v = ofChannel(after, channel, Event::Video);
        ASSERT_FALSE(v.empty()) << channel;
        EXPECT_EQ(hms(v.front().stamp).toStdString(), "2024-01-16 00:00:04.000") << channel;
    }
}

TEST_F(MediaSourceTest, ClosingAtAnyMomentJoinsTheThreads)
{
    struct Case {
        const char* name;
        int waitFrames; // close after this many frames; -1 at once
        bool endReadFirst;
    };
    // The expected end state is the same for all rows: the pump has stopped and no event follows.
    // The last row waits for every video frame, so the source is closed when it has nothing left
    // to deliver.
    const Case cases[] = {
        {"right after Open", -1, true},
        {"while the pump runs", 5, true},
        {"Destroy without EndRead", 5, false},
        {"after the end of the data", static_cast<int>(videoCount()), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SourceProbe probe;
        IMediaSource* source = nullptr;
        ASSERT_TRUE(CreateMediaSource(&source, nullptr, IMediaSource::MODEL_BACKUP_FILE, IMediaSource::TYPE_FILE));
        OPENPARAM p = probe.param(s_folder, kMask);
        // StartRead is not called in this test, and the waits for frames show that Open alone sets
        // delivery going.
        source->Open(&p);
        // The value -1 skips the wait, so the source is closed while its start may still be in
        // progress.
        if (c.waitFrames > 0) {
            ASSERT_TRUE(probe.waitFor([&] { return probe.count(Event::Video) >= static_cast<size_t>(c.waitFrames); }));
        }
        if (c.endReadFirst)
            source->EndRead();
        source->Destroy();
        // After Destroy returns no callback may come any more. The event count is kept here and
        // compared once the object is gone; an event from a thread still running would raise it.
        const size_t settled = probe.mark();
        EXPECT_FALSE(static_cast<MediaSource_SSFFile*>(source)->isPumpRunning());
        DestroyMediaSource(&source);
        EXPECT_EQ(probe.mark(), settled);
    }
}

// EndRead is called from within the status notice, before the pump would start. The scan must then
// end without starting it, and Destroy must still complete.
TEST(MediaSource, EndReadDuringTheScanStartsNoPump)
{
    const QString root = TestEnvironment::makeTempDir(QStringLiteral("scan"));
    FolderPlan plan = smallPlan(root);
    plan.channels = 2;
    plan.durationSeconds = 4;
    BackupFolderWriter writer;
    ASSERT_TRUE(writer.write(plan)) << writer.error().toStdString();
    const QString folder = writer.siteFolder() + "/20240115";
    // An index without entries makes the scan report before it would start the pump.
    QByteArray ttx = readBytes(indexPath(writer.files()[0].path));
    // Byte 5 holds a length that shifts the fields behind it. The cast to unsigned keeps values of
    // 128 and more from turning negative.
    const int l = static_cast<quint8>(ttx[5]);
    ttx = ttx.left(1483 + l);
    // The entry count is the last four bytes of the part kept. With a length of 2, the index is
    // cut to 1485 bytes and bytes 1481 to 1484 are set to zero.
    put32(ttx, 1479 + l, 0);
    ASSERT_TRUE(writeBytes(indexPath(writer.files()[0].path), ttx));

    SourceProbe probe;
    IMediaSource* source = nullptr;
    ASSERT_TRUE(CreateMediaSource(&source, nullptr, IMediaSource::MODEL_BACKUP_FILE, IMediaSource::TYPE_FILE));
    probe.onStatus = [&](const Event&) { source->EndRead(); };
    OPENPARAM p = probe.param(folder, 0b11);
    source->Open(&p);
    ASSERT_TRUE(probe.waitFor([&] { return probe.count(Event::Status) == 1; }));
    source->Destroy();
    EXPECT_FALSE(static_cast<MediaSource_SSFFile*>(source)->isPumpRunning());
    EXPECT_EQ(probe.count(Event::Video), 0u);
    EXPECT_EQ(probe.count(Event::Audio), 0u);
    DestroyMediaSource(&source);
}

namespace {

// Writes the channels from start for seconds, in files of two seconds, with a file password.
std::vector<WrittenFile> writeSome(const QString& root, QList<int> channels, int startSecond, int seconds,
                                   const QString& password = QString())
{
    // With files of two seconds, `seconds` decides how many each channel gets: 2 gives one file
    // and 4 gives two, so a case can spoil the first and still expect the second to play. The
    // check is EXPECT because the function returns a value.
    FolderPlan plan = smallPlan(root);
    plan.channelList = channels;
    plan.start = QDateTime(QDate(2024, 1, 15), QTime(9, 30, startSecond), Qt::UTC);
    plan.durationSeconds = seconds;
    plan.fileSeconds = 2;
    plan.password = password;
    BackupFolderWriter writer;
    EXPECT_TRUE(writer.write(plan)) << writer.error().toStdString();
    return writer.files();
}

// The first file in the writer's order, or a null string when the channel has none.
QString firstOf(const std::vector<WrittenFile>& files, int channel)
{
    for (const WrittenFile& f : files)
        if (f.header.channel == channel)
            return f.path;
    return QString();
}

// Cuts the index that belongs to a data file down to its fixed part and sets the entry count to
// zero, as the scan test above does.
void clearEntries(const QString& dataPath)
{
    QByteArray ttx = readBytes(indexPath(dataPath));
    const int l = static_cast<quint8>(ttx[5]);
    ttx = ttx.left(1483 + l);
    put32(ttx, 1479 + l, 0);
    writeBytes(indexPath(dataPath), ttx);
}

} // namespace

TEST(MediaSource, StatusNoticesNameTheChannelsLeftOut)
{
    using Files = std::vector<WrittenFile>;
    // One spoiled folder with the notices it must cause. `make` returns the files whose frames
    // must be missing; the frames of all other files are still expected, so a fault in one file
    // may not silence the rest.
    struct Case {
        const char* name;
        // Writes the folder and spoils it; answers the data files that must not play.
        std::function<std::set<QString>(const QString& root, Files& files)> make;
        QString typed;
        bool singleFile;        // open channel 1's first file instead of the folder
        // Code and text of each notice in order. In the rows below, notices found by the scan
        // number the channels from one, so channels 0 and 2 appear as "Ch.1 / Ch.3", while the one
        // reported by the reader names channel 0 as "Ch.0".
        std::vector<std::pair<int, std::string>> notices;
        // When true, the notice must come on the thread that delivers the video. When false, the
        // thread is only required to differ from the test's.
        bool noticeFromPump = false;
    };
    auto add = [](Files& to, const Files& more) { to.insert(to.end(), more.begin(), more.end()); };
    const Case cases[] = {
        {"two channels with another password",
         [&](const QString& root, Files& files) {
             // Channels 0 and 2 share a password other than the one typed and are named together
             // in one notice. Channel 1 has none, so it must play although a password was typed.
             add(files, writeSome(root, {0, 2}, 0, 2, QStringLiteral("pw")));
             add(files, writeSome(root, {1}, 0, 2));
             return std::set<QString>{firstOf(files, 0), firstOf(files, 2)};
         },
         QStringLiteral("xx"), false, {{6, "Ch.1 / Ch.3"}}},
        {"two indexes without entries",
         [&](const QString& root, Files& files) {
             add(files, writeSome(root, {0, 1, 2}, 0, 2));
             clearEntries(firstOf(files, 0));
             clearEntries(firstOf(files, 1));
             return std::set<QString>{firstOf(files, 0), firstOf(files, 1)};
         },
         QString(), false, {{11, "Ch.1 / Ch.2"}}},
        {"a data file without its index",
         [&](const QString& root, Files& files) {
             // Two files for each channel. Only the first file of channel 1 loses its index, so
             // its second one must still be played.
             add(files, writeSome(root, {0, 1, 2}, 0, 4));
             QFile::remove(indexPath(firstOf(files, 1)));
             return std::set<QString>{firstOf(files, 1)};
         },
         QString(), false, {{11, MediaSource_SSFFile::NO_INDEX_TEXT}}},
        {"an empty index",
         [&](const QString& root, Files& files) {
             add(files, writeSome(root, {0, 1, 2}, 0, 4));
             writeBytes(indexPath(firstOf(files, 0)), QByteArray());
             return std::set<QString>{firstOf(files, 0)};
         },
         QString(), false, {{11, MediaSource_SSFFile::NO_INDEX_TEXT}}},
        {"one file opened beside a data file without index",
         [&](const QString& root, Files& files) {
             add(files, writeSome(root, {0, 1, 2}, 0, 4));
             QFile::remove(indexPath(firstOf(files, 0)));
             std::set<QString> out;
             // Everything outside channel 1 is excluded, but both of its files are expected:
             // opening the first file also plays the one that follows it. The missing index of
             // channel 0 is still reported, although that channel is not asked for.
             for (const WrittenFile& f : files)
                 if (f.header.channel != 1)
                     out.insert(f.path);
             return out;
         },
         QString(), true, {{11, MediaSource_SSFFile::NO_INDEX_TEXT}}},
        {"a data file whose password differs from its index",
         [&](const QString& root, Files& files) {
             // Channel 0 gets a file with a foreign password followed by one with the typed
             // password. The reader has to leave out the first, report it and go on with the
             // second.
             add(files, writeSome(root, {0}, 0, 2, QStringLiteral("other")));
             add(files, writeSome(root, {0}, 2, 2, QStringLiteral("pw")));
             add(files, writeSome(root, {1, 2}, 0, 4, QStringLiteral("pw")));
             // The index of channel 0's first file says it has no password; its header has one.
             const QString ttx = indexPath(firstOf(files, 0));
             QByteArray b = readBytes(ttx);
             // The byte behind the variable-length field, which starts at 6: with a length of 2
             // that is byte 8. Clearing it lets the file pass the scan, so the mismatch shows only
             // when the reader opens the data file.
             b[6 + static_cast<quint8>(b[5])] = 0;
             writeBytes(ttx, b);
             return std::set<QString>{firstOf(files, 0)};
         },
         QStringLiteral("pw"), false, {{6, "Ch.0"}}, true},
        {"the right password",
         [&](const QString& root, Files& files) {
             add(files, writeSome(root, {0, 1, 2}, 0, 4, QStringLiteral("pw")));
             return std::set<QString>{};
         },
         QStringLiteral("pw"), false, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = TestEnvironment::makeTempDir(QStringLiteral("notice%1").arg(n++));
        Files files;
        const std::set<QString> excluded = c.make(root, files);
        const QString address = c.singleFile ? firstOf(files, 1) : QFileInfo(files.front().path).absolutePath();
        const unsigned long long mask = c.singleFile ? 0b10 : 0b111;
        // Built after `make` has run, from all files written except the excluded ones, so it
        // describes what the spoiled folder should still deliver.
        std::vector<Written> want;
        for (const Written& w : recordsOf(files))
            if (w.video && !excluded.count(w.path))
                want.push_back(w);

        SourceProbe probe;
        {
            Session s(probe.param(address, mask, c.typed));
            // The closed flag alone is not enough, since a source without readers reports it too.
            // The pump must be running and the expected frames and notices must have arrived.
            ASSERT_TRUE(probe.waitFor([&] {
                return s.file()->isPumpRunning() && s->getIsAllVideoClosed() && probe.count(Event::Video) >= want.size()
                    && probe.count(Event::Status) >= c.notices.size();
            }));
        }
        // Read after the session has closed at the end of the block above, so a surplus notice
        // sent late is included in the size check.
        const std::vector<Event> status = probe.of(Event::Status);
        ASSERT_EQ(status.size(), c.notices.size());
        const std::vector<Event> video = probe.of(Event::Video);
        for (size_t i = 0; i < status.size(); ++i) {
            EXPECT_EQ(status[i].code, c.notices[i].first);
            EXPECT_EQ(status[i].text, c.notices[i].second);
            EXPECT_EQ(status[i].siteId, 77u);
            // A notice hands back the channel mask the source was opened with, and its owner value
            // is the address of this case's probe.
            EXPECT_EQ(status[i].mask, static_cast<int>(mask));
            EXPECT_EQ(status[i].kindArg, 16);
            EXPECT_EQ(status[i].owner, reinterpret_cast<quintptr>(&probe));
            EXPECT_NE(status[i].thread, std::this_thread::get_id());
            if (c.noticeFromPump && !video.empty()) {
                EXPECT_EQ(status[i].thread, video.front().thread) << "the reader reports from the pump";
            }
        }
        for (int channel : {0, 1, 2}) {
            std::vector<Written> own;
            for (const Written& w : want)
                if (w.channel == channel)
                    own.push_back(w);
            EXPECT_EQ(stamps(ofChannel(video, channel, Event::Video)), stamps(own)) << channel;
        }
    }
}

TEST(MediaSource, FolderWithNothingToPlayOpensAndReportsNothing)
{
    const QString root = TestEnvironment::makeTempDir(QStringLiteral("empty"));
    QDir(root).mkpath("empty");
    // A directory named like a data file: the scan must not take it for a recording, only mention
    // it in its output.
    QDir(root).mkpath("other/sub.ssf");
    writeBytes(root + "/other/notes.txt", "x");
    // `pump` tells whether the pump thread is expected to start. It does for a folder that exists,
    // even with nothing in it to play, but not for a missing folder or an empty address.
    struct Case {
        const char* name;
        QString address;
        unsigned long long mask;
        bool pump;
        std::string stdoutHas;
    };
    const Case cases[] = {
        {"empty folder", root + "/empty", 0xFF, true, ""},
        {"sub-folders and other files only", root + "/other", 0xFF, true, "\"sub.ssf\" [directory]"},
        {"no such folder", root + "/missing", 0xFF, false, ""},
        {"no channel asked for", root + "/other", 0, true, ""},
        {"empty address", QString(), 0xFF, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SourceProbe probe;
        testing::internal::CaptureStdout();
        std::string out;
        {
            Session s(probe.param(c.address, c.mask));
            if (c.pump) {
                ASSERT_TRUE(probe.waitFor([&] { return s.file()->isPumpRunning(); }));
            }
            // With no readers at all, the source counts as finished from the start, and the
            // queries for the recorded range fail without needing a pump. A seek is still accepted
            // with 0.
            EXPECT_TRUE(s->getIsAllVideoClosed());
            EXPECT_TRUE(s->getIsEndOfFile(0));
            int date = 0, time = 0;
            EXPECT_FALSE(s->getOldestRecordedTime(date, time));
            EXPECT_FALSE(s->getLatestRecordedTime(date, time));
            EXPECT_EQ(s->requestTimeGoto(2024, 1, 15, 10, 0, 0, false), 0);
            // Closed before the output is collected, so that what the source's threads print until
            // they end is part of the captured text.
            s.close();
            out = testing::internal::GetCapturedStdout();
        }
        EXPECT_NE(out.find(c.stdoutHas), std::string::npos) << out;
        EXPECT_EQ(probe.count(Event::Video), 0u);
        EXPECT_EQ(probe.count(Event::Audio), 0u);
        EXPECT_EQ(probe.count(Event::Status), 0u);
    }
}
