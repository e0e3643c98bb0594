// The requests the protocol client writes on its own behalf and for its owner, as the recorder
// simulator receives them: closes in both forms, seeks and playback pairs, stream numbers, and
// the connections a site makes for time tables, snapshots and record dates.
#include "CBackupSource_Keswin.h"
#include "KeswinCodes.h"
#include "SiteFixture.h"

using Bytes = std::vector<uint8_t>;

namespace {

// Most significant byte first, as the recorder expects its numbers: 20240115 becomes 01 34 D6 F3.
Bytes be32(uint32_t v)
{
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

// Joins the fields of an expected body in the order given, so a body can be spelled out as
// channel, date, time and trailing bytes.
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

// Drives a source directly, without a site. A test connects, calls the source, then takes the
// simulator's list of received requests from requestsUntilMarker and compares codes and bodies.
// Bodies are what follows the 12-byte header.
class RequestWriting : public SiteFixture
{
protected:
    // A main connection made directly, logged in to the simulator.
    void connect(CRecorderSimulator::Options o = {}, uint64_t mask = 0)
    {
        // The simulator has to run first, as its port goes into the parameters below.
        startSimulator(o);
        // The interval is a hundred times the fixture's usual one, to keep keep-alives out of the
        // request lists, which are compared whole.
        ASSERT_TRUE(CreateMediaSource(&source, service, IBackupSource::MODEL_KESWIN, IBackupSource::TYPE_MAIN,
                                      KEEPALIVE_MS * 100));
        BACKUPSOURCEPARAM p;
        p.host = "127.0.0.1";
        p.port = uint32_t(sim->port());
        p.user = "admin";
        p.channelMask = mask;
        // The callbacks must be in the parameters before Open, since waitForLogin depends on the
        // login event they record.
        events.bind(p);
        source->Open(&p);
        source->StartRead();
        ASSERT_TRUE(waitForLogin());
        // The login's follow-ups are written after the login callback returns.
        ASSERT_TRUE(sim->waitForRequests(KESWIN::REQ_LAST_DATETIME, 1));
        // The concrete type is needed for channelMask and isSeekPending, which the tests read
        // through this pointer.
        keswin = dynamic_cast<CBackupSource_Keswin*>(source);
        ASSERT_NE(keswin, nullptr);
    }

    // May run twice in one test: the close test calls it after each case and TearDown calls it
    // again. Clearing source makes the second run skip the source. Reading ends before the source
    // is destroyed, and the simulator stops last.
    void disconnect()
    {
        if (source) {
            source->EndRead();
            source->Destroy();
            DestroyMediaSource(&source);
            source = nullptr;
        }
        if (sim) {
            // The message after << is evaluated only when the check fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(sim->violations().empty()) << sim->violations().front();
            sim->stop();
        }
    }

    void TearDown() override
    {
        // The source was created with the fixture's service, so it has to go before the base class
        // cleans up.
        disconnect();
        SiteFixture::TearDown();
    }

    // Every request after the login's follow-ups, once a marker request has come in behind them.
    std::vector<CRecorderSimulator::Request> requestsUntilMarker()
    {
        // Requests on one connection arrive in the order written, so once this one is in,
        // everything the test wrote before it is in as well. That also shows when nothing was
        // written, without a timed wait. A test using this helper must not send a file index
        // request of its own, as the list would end there.
        source->requestFileIndex(63, 19990101);
        EXPECT_TRUE(sim->waitForRequests(KESWIN::REQ_FILE_INDEX, 1));
        std::vector<CRecorderSimulator::Request> out;
        bool after = false;
        for (auto& r : sim->requests()) {
            if (r.code == KESWIN::REQ_FILE_INDEX)
                break;
            // Tested before the flag is set below, so the login's last follow-up is itself left
            // out of the result.
            if (after)
                out.push_back(r);
            if (r.code == KESWIN::REQ_LAST_DATETIME)
                after = true; // the last follow-up of the login
        }
        return out;
    }

    // Reduces the list to its codes, so one comparison catches a missing, extra or misplaced
    // request.
    static std::vector<uint32_t> codes(const std::vector<CRecorderSimulator::Request>& list)
    {
        std::vector<uint32_t> out;
        for (const auto& r : list)
            out.push_back(r.code);
        return out;
    }

    // Owned by the fixture from connect to disconnect; keswin points to the same object and is
    // never destroyed on its own.
    IBackupSource* source = nullptr;
    CBackupSource_Keswin* keswin = nullptr;
};

// Version 3 sends one request: the byte 4, a four-byte count and the channels in ascending order,
// so bits 40, 2 and 0 become 0, 2, 40. An empty mask still sends it with count 0. Version 2 sends
// one request with a single channel byte for each set bit, and so nothing for an empty mask.
TEST_F(RequestWriting, ClosesGoInTheFormOfTheMultiSyncVersion)
{
    const struct
    {
        int version;
        uint64_t mask;
        std::vector<uint32_t> codes;
        std::vector<Bytes> bodies;
    } cases[] = {
        {3, (1ull << 40) | (1ull << 2) | 1, {KESWIN::REQ_CLOSE_CHANNELS}, {{4, 0, 0, 0, 3, 0, 2, 40}}},
        {3, 0, {KESWIN::REQ_CLOSE_CHANNELS}, {{4, 0, 0, 0, 0}}},
        {2, (1ull << 63) | (1ull << 5), {KESWIN::REQ_CLOSE_CHANNEL, KESWIN::REQ_CLOSE_CHANNEL}, {{5}, {63}}},
        {2, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        CRecorderSimulator::Options o;
        o.multiSyncVersion = c.version;
        o.cameras = 64;
        // All 64 channels start open, so each bit in a case's mask names an open channel and the
        // mask left over can be computed.
        connect(o, ~0ull);
        source->closeVideoMask(c.mask);
        const auto list = requestsUntilMarker();
        EXPECT_EQ(codes(list), c.codes);
        // The code comparison above does not stop the test, so the loop is bounded by both lists
        // in case their sizes differ.
        for (std::size_t i = 0; i < list.size() && i < c.bodies.size(); ++i)
            EXPECT_EQ(list[i].body, c.bodies[i]);
        EXPECT_EQ(keswin->channelMask(), ~0ull & ~c.mask);
        disconnect();
        // Without this the next case's waitForLogin would be satisfied by the login of the
        // connection just closed.
        events.read([](RecorderEvents& e) { e.logins.clear(); });
    }
}

TEST_F(RequestWriting, SeeksPauseOnlyChannelsThatWereRunning)
{
    // Channels 1 and 3 are open, so a seek writes one request for each of them, in ascending
    // order.
    connect({}, (1ull << 1) | (1ull << 3));
    source->RequestTimeGoto(2024, 1, 15, 8, 30, 5);
    EXPECT_FALSE(source->requestPauseContinue(3, true)) << "every channel starts paused";
    EXPECT_TRUE(source->requestPauseContinue(3, false));
    // Asking for the state a channel already has returns false and writes nothing; only the call
    // before this one reaches the simulator.
    EXPECT_FALSE(source->requestPauseContinue(3, false));
    source->RequestTimeGoto(2024, 1, 15, 8, 30, 6);
    const auto list = requestsUntilMarker();
    const Bytes seek1a = cat({{1}, be32(20240115), be32(83005), {0, 0}});
    const Bytes seek3a = cat({{3}, be32(20240115), be32(83005), {0, 0}});
    const Bytes seek1b = cat({{1}, be32(20240115), be32(83006), {0, 0}});
    const Bytes seek3b = cat({{3}, be32(20240115), be32(83006), {0, 0}});
    // The first seek writes just two seeks. The second finds channel 3 running and puts a pause
    // request directly before that channel's seek, while channel 1, never set running, gets its
    // seek alone.
    const std::vector<uint32_t> expected = {KESWIN::REQ_TIME_SEEK, KESWIN::REQ_TIME_SEEK,
                                            KESWIN::REQ_PAUSE_CONTINUE, KESWIN::REQ_TIME_SEEK,
                                            KESWIN::REQ_PAUSE_CONTINUE, KESWIN::REQ_TIME_SEEK};
    ASSERT_EQ(codes(list), expected);
    EXPECT_EQ(list[0].body, seek1a);
    EXPECT_EQ(list[1].body, seek3a);
    EXPECT_EQ(list[2].body, (Bytes{3, 0}));
    EXPECT_EQ(list[3].body, seek1b);
    EXPECT_EQ(list[4].body, (Bytes{3, 1}));
    EXPECT_EQ(list[5].body, seek3b);
    // A seek leaves its channels marked as pending. Channel 2 is not in the mask, so it was not
    // sought and has no mark.
    EXPECT_TRUE(keswin->isSeekPending(1));
    EXPECT_FALSE(keswin->isSeekPending(2));
}

TEST_F(RequestWriting, PlaybackRequestsPairASpeedWithASeekPerChannel)
{
    connect({}, (1ull << 0) | (1ull << 9));
    source->requestPBFW(4, 2024, 1, 15, 0, 0, 1);
    IBackupSource::PLAYMODE mode;
    int speed = 0;
    source->getPlayMode(mode);
    source->getSpeed(speed);
    EXPECT_EQ(mode, IBackupSource::PLAY_FORWARD);
    // The reported speed is not the number written: the request carries 4 and getSpeed gives 8.
    // Below, 2 is written for backward play and 6 is reported.
    EXPECT_EQ(speed, 8);
    source->requestPBRW(2, 2024, 1, 15, 0, 0, 2);
    source->getPlayMode(mode);
    source->getSpeed(speed);
    EXPECT_EQ(mode, IBackupSource::PLAY_BACKWARD);
    EXPECT_EQ(speed, 6);
    source->requestPBChangeSpeed(7, 0, 2024, 1, 15, 0, 0, 3); // stop: nothing written
    source->getPlayMode(mode);
    EXPECT_EQ(mode, IBackupSource::PLAY_STOPPED);
    // The first argument is what getSpeed reports and the second is what goes on the wire: 12
    // here, 16 in the requests.
    source->requestPBChangeSpeed(12, 16, 2024, 1, 15, 0, 0, 4);
    source->getSpeed(speed);
    EXPECT_EQ(speed, 12);
    const auto list = requestsUntilMarker();
    // Three calls write, for two channels each, and a channel's speed request comes directly
    // before its seek, which makes 12 requests. Forward play has a code of its own; backward play
    // uses the speed change code with a last byte of 0.
    const std::vector<uint32_t> pairs = {
        KESWIN::REQ_PLAY_FORWARD, KESWIN::REQ_TIME_SEEK, KESWIN::REQ_PLAY_FORWARD, KESWIN::REQ_TIME_SEEK,
        KESWIN::REQ_CHANGE_SPEED, KESWIN::REQ_TIME_SEEK, KESWIN::REQ_CHANGE_SPEED, KESWIN::REQ_TIME_SEEK,
        KESWIN::REQ_CHANGE_SPEED, KESWIN::REQ_TIME_SEEK, KESWIN::REQ_CHANGE_SPEED, KESWIN::REQ_TIME_SEEK};
    ASSERT_EQ(codes(list), pairs);
    EXPECT_EQ(list[0].body, cat({{0}, be32(4), {1}}));
    EXPECT_EQ(list[2].body, cat({{9}, be32(4), {1}}));
    EXPECT_EQ(list[4].body, cat({{0}, be32(2), {0}})) << "backward";
    EXPECT_EQ(list[8].body, cat({{0}, be32(16), {1}})) << "forward, faster";
    EXPECT_EQ(list[11].body, cat({{9}, be32(20240115), be32(4), {0, 0}}));
    EXPECT_TRUE(keswin->isSeekPending(0));
}

TEST_F(RequestWriting, RequestsThatTheMainConnectionDoesNotMake)
{
    connect();
    // On a main connection the time table, snapshot and record date calls write nothing, and the
    // add calls leave both queues empty. The code list below would show a request from them.
    source->requestTimetable(20240115);
    source->addSnapshot(1, 2, 3, true);
    source->addRecordDateInfo(20240115, 0, 0, 0);
    source->requestSnapshot();
    source->requestRecordDateInfo();
    EXPECT_EQ(source->getSnapshotQueueCount(), 0);
    EXPECT_EQ(source->getRecordDateInfoQueueCount(), 0);
    // Channel -1 sets the number for every channel checked below and sends no request, unlike
    // changeStreamNum.
    source->setStreamNum(3, -1);
    for (int c : {0, 64, 127})
        EXPECT_EQ(source->getStreamNum(c), 3);
    source->changeStreamNum(2, 5);
    EXPECT_EQ(source->getStreamNum(5), 2);
    // The stream comes first and the channel second, but the body starts with the channel and ends
    // with the stream less one, so 1 on channel 6 is written as 6 ... 0.
    source->changeStreamNum(1, 6, 20240115, 93000, 7);
    source->requestNextFile(4);
    EXPECT_TRUE(source->requestRelay(0, 2, true));
    const auto list = requestsUntilMarker();
    const std::vector<uint32_t> expected = {KESWIN::REQ_STREAM_NUMBER, KESWIN::REQ_STREAM_NUMBER_AT,
                                            KESWIN::REQ_NEXT_FILE, KESWIN::REQ_RELAY};
    ASSERT_EQ(codes(list), expected);
    EXPECT_EQ(list[0].body, (Bytes{5, 1}));
    EXPECT_EQ(list[1].body, cat({{6}, be32(20240115), be32(93000), {7, 0}}));
    EXPECT_EQ(list[3].body, (Bytes{2, 1}));
    EXPECT_FALSE(source->isDisconnected());
    EXPECT_NE(source->getRawSocket(), nullptr);
}

// Gives the tests that go through a site, and let it open further connections, a suite of their
// own.
class ExtraConnections : public SiteFixture
{
};

TEST_F(ExtraConnections, TimeTableSnapshotAndRecordDateConnections)
{
    addRecording(2, 20240115, 83000, true, 1000);
    addRecording(5, 20240115, 120000, true, 1000);
    CRecorderSimulator::Options o;
    startSimulator(o);
    // Atomic because the callback can run on another thread than the one waiting here.
    std::atomic<int> tables{0};
    auto p = siteParam();
    p.timetableReadyCallback = [&] { ++tables; };
    openSite(p);
    ASSERT_TRUE(waitForLogin());

    // A time table comes over a connection of its own, into the site.
    site->reqTimetable(20240115);
    ASSERT_TRUE(waitFor([&] { return tables > 0; }));
    auto table = std::make_unique<BACKUPTIMETABLEDATA>();
    site->getTimetable(table.get());
    EXPECT_EQ(table->count, 2);
    // Rows follow the channels that have recordings, not the channel numbers: row 0 is channel 2
    // and row 1 is channel 5. The second index is the minute of the day, so 8:30 is 510 and 12:00
    // is 720.
    EXPECT_EQ(table->table[0][8 * 60 + 30], 1);
    EXPECT_EQ(table->table[1][12 * 60], 1);
    EXPECT_EQ(table->table[1][8 * 60 + 30], 0);
    ASSERT_TRUE(sim->waitForOpenConnections(1)) << "getTimetable ends that connection";

    // Snapshots and record dates: queued first, sent after that connection's own login.
    site->prepareSnapshot();
    site->addSnapshot(3, 20240115, 93000, true);
    site->addSnapshot(4, 20240115, 93001, false);
    EXPECT_EQ(site->getSnapshotQueueCount(), 2);
    site->prepareRecordDateInfo();
    // The last argument picks the request: 0 asks for the record date of year and month, 2 for the
    // recorded days of the month, and 5 for a time table.
    site->addRecordDateInfo(20240115, 0, 0, 0);
    site->addRecordDateInfo(20240215, 0, 0, 2);
    site->addRecordDateInfo(20240115, 0, 0, 5);
    EXPECT_EQ(site->getRecordDateInfoQueueCount(), 3);
    site->requestSnapshot();
    site->requestRecordDateInfo();
    ASSERT_TRUE(sim->waitForRequests(KESWIN::REQ_SNAPSHOT, 2));
    ASSERT_TRUE(sim->waitForRequests(KESWIN::REQ_RECORD_DATE, 1));
    ASSERT_TRUE(sim->waitForRequests(KESWIN::REQ_RECORDED_MONTH, 1));
    const auto snaps = sim->requests(KESWIN::REQ_SNAPSHOT);
    EXPECT_EQ(snaps[0].body, cat({{3}, be32(20240115), be32(93000), {0}, be32(1), be32(3)}));
    const auto dates = sim->requests(KESWIN::REQ_RECORD_DATE);
    EXPECT_EQ(dates[0].body, (Bytes{0x07, 0xE8, 0, 1}));
    // The third entry asks its own connection for a time table.
    ASSERT_TRUE(waitFor([&] {
        for (const auto& r : sim->requests(KESWIN::REQ_TIMETABLE))
            if (r.connection == dates[0].connection)
                return r.body == cat({be32(20240115), be32(0xFFFFFFFF)});
        return false;
    }));
    // The day is replaced by 00, so 20240215 goes out as 20240200.
    EXPECT_EQ(sim->requests(KESWIN::REQ_RECORDED_MONTH).back().body, cat({be32(20240200), be32(0xFFFF)}));
    // The main, time table, snapshot and record date connections. The time table's counts although
    // it has already ended.
    EXPECT_EQ(sim->connectionCount(), 4);

    // Their connections report no network error to the owner.
    site->destroySnapshotSource();
    // The main and the record date connection are both still open here and both are cut, yet only
    // one network error may reach the owner.
    sim->closeConnections(false);
    ASSERT_TRUE(events.waitFor([](RecorderEvents& e) { return !e.errors.empty(); }));
    // An error from the other connection could come later than the first, so it is given three
    // keep-alive intervals to show up before the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * KEEPALIVE_MS));
    EXPECT_EQ(events.read([](RecorderEvents& e) {
        int network = 0;
        for (const auto& err : e.errors)
            network += err.code == 10;
        return network;
    }), 1) << "only the main connection's";
    EXPECT_EQ(site->getSnapshotQueueCount(), 0);
    // Sending does not empty this queue; its three entries stay until the record date source is
    // destroyed.
    EXPECT_EQ(site->getRecordDateInfoQueueCount(), 3);
    site->destroyRecordDateInfoSource();
    EXPECT_EQ(site->getRecordDateInfoQueueCount(), 0);
}
