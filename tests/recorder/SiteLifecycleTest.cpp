// The recorder site's factory, its parameter record and its life: one connection per Open,
// Reopen, channel closes, requests without a connection, and teardown while copies stream:
// once Destroy returns no callback runs and no thread of the site is left.
#include "CKeswinBackupSite.h"
#include "KeswinCodes.h"
#include "SiteFixture.h"


#include "CThreadLedger.h"

#include <random>

using FAULT = CRecorderSimulator::FAULT;

namespace {

// Keep-alive threads whose work has not ended: the only threads a site starts (the network
// service's thread is the fixture's).
int keepAliveThreads()
{
    return CThreadLedger::running(CThreadLedger::KeepAlive);
}

} // namespace

// An unknown type is not reported by the return value: CreateBackupSite returns true and leaves
// the pointer untouched, so owners must start from null and check the pointer.
TEST(SiteFactory, CreatesOnlyItsTypesAndLeavesPointersToTheOwner)
{
    // A value no real object has. It is only compared, never followed, and shows that the factory
    // did not write to the pointer.
    IBackupSite* const sentinel = reinterpret_cast<IBackupSite*>(0x10);
    IBackupSite* site = sentinel;
    EXPECT_TRUE(CreateBackupSite(&site, static_cast<IBackupSite::TYPE>(2)));
    EXPECT_EQ(site, sentinel);
    for (auto type : {IBackupSite::TYPE_KESWIN, IBackupSite::TYPE_KESWIN_ALT}) {
        site = nullptr;
        EXPECT_TRUE(CreateBackupSite(&site, type));
        ASSERT_NE(site, nullptr);
        EXPECT_EQ(dynamic_cast<CKeswinBackupSite*>(site)->type(), type);
        // Only the address is compared after the destroy; the object behind it is gone.
        IBackupSite* kept = site;
        EXPECT_TRUE(DestroyBackupSite(&site));
        EXPECT_EQ(site, kept) << "the owner clears its pointer";
    }
    site = nullptr;
    // Both a pointer to a null site and a null address are accepted, so an owner may destroy
    // without checking.
    EXPECT_TRUE(DestroyBackupSite(&site));
    EXPECT_TRUE(DestroyBackupSite(nullptr));

    IBackupSource* source = nullptr;
    // Unlike the site factory, this one returns false for an unknown model; the pointer stays
    // null, and destroying that is accepted too.
    EXPECT_FALSE(CreateMediaSource(&source, nullptr, static_cast<IBackupSource::MODEL>(2),
                                   IBackupSource::TYPE_MAIN));
    EXPECT_EQ(source, nullptr);
    EXPECT_TRUE(DestroyMediaSource(&source));
}

// Goes through assignment and the copy constructor in turn, since both have to carry all fields. A
// callback forgotten in either would surface only as an event that never reaches its owner.
TEST(SiteFactory, ParameterCopiesCarryEveryCallback)
{
    int calls = 0;
    BACKUPSITEPARAM a;
    a.siteId = 7;
    a.password = "x";
    a.streamNumbers[127] = -3;
    a.loginResultCallback = [&](LOGIN_RESULT*) { ++calls; };
    a.timetableReadyCallback = [&] { ++calls; };
    a.errorCallback = [&](int, int, int, char*, int, long long) { ++calls; };
    a.calendarCallback = [&](CALENDARDATA*) { ++calls; };
    a.calendarReadyCallback = [&](unsigned long long) { ++calls; };
    a.fileIndexCallback = [&](std::vector<FILE_INDEX>*) { ++calls; };
    a.backupStreamCallback = [&](int, char*, int, unsigned, int) { ++calls; };
    BACKUPSITEPARAM b;
    b = a;
    const BACKUPSITEPARAM c(b);
    // Emptying the original before the copy is used shows that the copy holds its own callbacks
    // and values.
    a = BACKUPSITEPARAM();
    EXPECT_FALSE(a.loginResultCallback);
    EXPECT_EQ(c.siteId, 7u);
    EXPECT_EQ(c.password, "x");
    EXPECT_EQ(c.streamNumbers[127], -3);
    c.loginResultCallback(nullptr);
    c.timetableReadyCallback();
    c.errorCallback(0, 0, 0, nullptr, 0, 0);
    c.calendarCallback(nullptr);
    c.calendarReadyCallback(0);
    c.fileIndexCallback(nullptr);
    c.backupStreamCallback(0, nullptr, 0, 0, 0);
    // Seven callbacks were set and each adds one, so one lost on the way cannot bring the count to
    // 7.
    EXPECT_EQ(calls, 7);
}

class SiteLifecycle : public SiteFixture
{
protected:
    // Opens the site, checks that its keep-alive thread is counted and returns the count from
    // before, which the teardown must bring back at once.
    int openCounted(int keepAliveMs)
    {
        // Taken before the site exists, so threads counted from elsewhere do not disturb the
        // comparison.
        const int before = keepAliveThreads();
        openSite(siteParam(), keepAliveMs);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning int does not allow.
        EXPECT_TRUE(waitForLogin());
        EXPECT_EQ(keepAliveThreads(), before + 1) << "the main connection's keep-alive thread";
        return before;
    }
};

// Pages may ask a site that has no connection. Each request has to return without effect, and the
// time queries have to leave the caller's variables as they were, hence the odd values 11 and 22.
TEST_F(SiteLifecycle, WithoutAConnectionRequestsDoNothing)
{
    ASSERT_TRUE(CreateBackupSite(&site, IBackupSite::TYPE_KESWIN));
    int date = 11, time = 22;
    EXPECT_FALSE(site->getOldestRecordedTime(date, time));
    EXPECT_FALSE(site->getLatestRecordedTime(date, time));
    EXPECT_EQ(date, 11);
    EXPECT_EQ(time, 22);
    site->requestFileIndex(0, 20240115);
    site->requestFileCopy(0, 20240115, 0);
    site->reqCalendar(20240101);
    site->closeChannel(65);
    site->requestPBFW();
    site->requestPBPause();
    EXPECT_TRUE(site->isDisconnected());
    EXPECT_TRUE(site->isDisconnectedAll());
    EXPECT_EQ(site->requestRelay(0, 1, true), 0);
    // Open before Initialize has no service to connect on.
    auto p = siteParam(1);
    EXPECT_FALSE(site->Open(&p));
    EXPECT_TRUE(site->isDisconnected());
    // The full closing order must also work on a site that was never opened.
    closeSite();
}

TEST_F(SiteLifecycle, OneConnectionPerSiteAndReopenAfterDestroy)
{
    startSimulator();
    auto p = siteParam();
    // Channels 0, 1 and 2; the closes below clear bits from this mask.
    p.channelMask = 0x7;
    BACKUPSITEPARAM copy;
    copy = p; // the copy must carry the callbacks
    openSite(copy);
    ASSERT_TRUE(waitForLogin());
    // Open on a site that already has a connection must not make a second one.
    site->Open(&copy);
    site->Open(&copy);
    EXPECT_EQ(sim->connectionCount(), 1);

    // Channel 65 is channel 1.
    site->closeChannel(65);
    // Clearing bit 1 turns 0x7 into 0x5, which leaves channels 0 and 2.
    EXPECT_EQ(site->getOpenSiteParam()->channelMask, 0x5u);
    // The request travels over the network, so the simulator's log is read only after it has
    // arrived there.
    ASSERT_TRUE(sim->waitForRequests(KESWIN::REQ_CLOSE_CHANNELS, 1));
    EXPECT_EQ(sim->requests(KESWIN::REQ_CLOSE_CHANNELS)[0].body, (std::vector<uint8_t>{4, 0, 0, 0, 1, 1}));
    EXPECT_FALSE(site->isDisconnectedAll());

    // Once ended, a close reaches no connection and the site's copy keeps its bit.
    site->EndRead();
    site->closeChannel(0);
    site->closeChannel(2);
    EXPECT_TRUE(site->isDisconnectedAll());
    EXPECT_EQ(site->getOpenSiteParam()->channelMask, 0x5u);
    site->Destroy();
    ASSERT_TRUE(sim->waitForOpenConnections(0));
    // Counted after the simulator has seen the connection end, and still only the close of channel
    // 65: those for 0 and 2 were never sent.
    EXPECT_EQ(sim->requests(KESWIN::REQ_CLOSE_CHANNELS).size(), 1u);

    // Reopen builds a new connection with the same account and callbacks.
    EXPECT_TRUE(site->Reopen());
    // The first login is still in the list, so the new connection's login is the second entry.
    ASSERT_TRUE(events.waitFor([](RecorderEvents& e) { return e.logins.size() == 2; }));
    EXPECT_EQ(sim->connectionCount(), 2);
    site->Reopen();
    EXPECT_EQ(sim->connectionCount(), 2) << "no second connection while one exists";
    site->requestFileIndex(1, 20240115);
    // Waits for a reply, not for a file: no recording was added here, so the list that arrives may
    // be empty.
    ASSERT_TRUE(events.waitFor([](RecorderEvents& e) { return !e.fileIndexes.empty(); }));
    closeSite();
    EXPECT_TRUE(sim->violations().empty());
}

// The hard case of closing: the owner tears the site down while one callback is still running and
// more data is on its way. Destroy has to wait for that callback and let no further one start.
// Eight rounds move the moment of closing to different chunks.
TEST_F(SiteLifecycle, ClosingWhileCopiesStreamStopsEveryCallbackBeforeDestroyReturns)
{
    for (int c = 0; c < 4; ++c)
        addRecording(c, 20240115, 80000, true, 3 * 1024 * 1024);
    CRecorderSimulator::Options o;
    // Each 3 MiB file makes 192 chunks of 16 KiB, so the four copies give 768 and are far from
    // done when closing starts.
    o.chunkSize = 16 * 1024;
    startSimulator(o);
    // A fixed seed gives the same closing points in every run.
    std::mt19937 random(7);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        std::atomic<int> chunks{0};
        std::atomic<bool> holding{false};
        // The remainder is 0 to 39, so the held chunk is one of the 3rd to the 42nd.
        const int holdAt = 3 + int(random() % 40);
        events.onChunk = [&](int, const RecorderEvents::Stream&) {
            // One callback is still running when the owner starts closing.
            if (++chunks == holdAt) {
                holding = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        };
        // A 10 ms cycle keeps the keep-alive thread busy, so the close also meets it at work.
        const int baseline = openCounted(10);
        for (int c = 0; c < 4; ++c)
            site->requestFileCopy(c, 20240115, 80000);
        // Closing starts only once the callback is inside its 100 ms sleep; otherwise the round
        // might close between two callbacks and prove little.
        ASSERT_TRUE(waitFor([&] { return holding.load(); }));
        closeSite();
        EXPECT_EQ(events.callsRunning(), 0) << "a callback outlived Destroy";
        // Read after closing; a chunk delivered during the next 30 ms would raise the counter
        // above it.
        const int seen = chunks;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(chunks, seen);
        EXPECT_EQ(events.lateCalls(), 0);
        EXPECT_EQ(keepAliveThreads(), baseline) << "the keep-alive thread was left running";
        // The callback refers to this round's counters, which end with the loop body, so it must
        // be gone before then.
        events.onChunk = nullptr;
        events.unseal();
        // Old logins have to go, or the next round's waitForLogin would return before its site has
        // logged in.
        events.read([](RecorderEvents& e) {
            e.logins.clear();
            e.streams.clear();
        });
    }
    ASSERT_TRUE(sim->waitForOpenConnections(0));
    EXPECT_TRUE(sim->violations().empty());
}

TEST_F(SiteLifecycle, ClosingAroundAKeepAliveTimeoutReportsNothingAfterwards)
{
    CRecorderSimulator::Options o;
    startSimulator();
    // Set before the first open; openCounted still expects a login with this fault in place.
    sim->setFault({FAULT::GO_SILENT});
    // The error falls due after five 20 ms cycles; close just before, at and after it.
    for (int wait : {60, 90, 100, 110, 120, 140}) {
        const int baseline = openCounted(20);
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        closeSite();
        EXPECT_EQ(events.callsRunning(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(events.lateCalls(), 0) << wait;
        // Depending on which came first, the close or the timeout, there is no error or exactly
        // one, never a repeated one.
        EXPECT_LE(events.read([](RecorderEvents& e) { return e.errors.size(); }), 1u);
        EXPECT_EQ(keepAliveThreads(), baseline) << wait;
        events.unseal();
        events.read([](RecorderEvents& e) {
            e.logins.clear();
            // Without this the errors of several rounds would add up and break the limit of one
            // per round.
            e.errors.clear();
        });
    }
}

// An owner may destroy the site without ending it first. DestroyBackupSite alone then has to do
// all the work: stop the callbacks and end the keep-alive thread.
TEST_F(SiteLifecycle, SiteDestroyedWithoutEndingItsConnectionLeavesNoThread)
{
    addRecording(0, 20240115, 80000, true, 2 * 1024 * 1024);
    CRecorderSimulator::Options o;
    o.chunkSize = 8 * 1024;
    startSimulator(o);
    const int baseline = openCounted(10);
    site->requestFileCopy(0, 20240115, 80000);
    // 2 MiB in 8 KiB chunks makes 256, so after three of them the copy is still under way.
    ASSERT_TRUE(events.waitFor([](RecorderEvents& e) { return e.streams[0].chunks > 2; }));
    DestroyBackupSite(&site); // no EndRead, no Destroy
    // Tells closeSite in TearDown that there is no site left to end.
    site = nullptr;
    events.seal();
    EXPECT_EQ(events.callsRunning(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(events.lateCalls(), 0);
    EXPECT_EQ(keepAliveThreads(), baseline);
}

// Four sites with a simulator each run on the fixture's one service. Separate event records per
// site make data that reaches the wrong owner show up as a wrong hash or a missing stream.
TEST_F(SiteLifecycle, SeveralSitesShareOneNetworkService)
{
    struct Peer
    {
        std::unique_ptr<CRecorderSimulator> sim;
        IBackupSite* site = nullptr;
        RecorderEvents events;
    };
    addRecording(0, 20240115, 80000, true, 500000);
    addRecording(1, 20240115, 80000, false, 300000);
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < 4; ++i) {
        // Each peer lives on the heap, so the events its callbacks were bound to keep their
        // address while the vector grows.
        auto peer = std::make_unique<Peer>();
        CRecorderSimulator::Options o;
        o.folder = root;
        o.httpPort = -1;
        // Chunks of 32, 64, 96 and 128 KiB, so the sites receive the same files in different
        // pieces.
        o.chunkSize = 32 * 1024 * (i + 1);
        peer->sim = std::make_unique<CRecorderSimulator>(o);
        ASSERT_TRUE(peer->sim->start());
        ASSERT_TRUE(CreateBackupSite(&peer->site, IBackupSite::TYPE_KESWIN, 250));
        BACKUPSITEPARAM p;
        p.host = "127.0.0.1";
        p.port = peer->sim->port();
        p.user = "admin";
        p.siteId = uint64_t(i);
        peer->events.bind(p);
        peer->site->Initialize(service);
        peer->site->Open(&p);
        peers.push_back(std::move(peer));
    }
    // All copies are requested before the next loop waits for the first one to finish, so the
    // sites' transfers can overlap on the service.
    for (auto& peer : peers) {
        ASSERT_TRUE(peer->events.waitFor([](RecorderEvents& e) { return !e.logins.empty(); }));
        peer->site->requestFileCopy(0, 20240115, 80000);
        peer->site->requestFileCopy(1, 20240115, 80000);
    }
    for (auto& peer : peers) {
        ASSERT_TRUE(peer->events.waitFor([](RecorderEvents& e) {
            // Indexing creates an empty stream if none has arrived yet; the check on total keeps
            // such a stream from counting as done.
            return e.streams[0].total > 0 && e.streams[1].total > 0 && e.streams[0].complete()
                && e.streams[1].complete();
        }));
        peer->events.read([&](RecorderEvents& e) {
            EXPECT_EQ(RecorderEvents::sha256(e.streams[0].bytes), RecorderEvents::sha256(recordings[0].bytes));
            EXPECT_EQ(RecorderEvents::sha256(e.streams[1].bytes), RecorderEvents::sha256(recordings[1].bytes));
            EXPECT_TRUE(e.errors.empty());
        });
    }
    // These sites are the test's own and unknown to the fixture, so they have to be gone before
    // TearDown stops the service.
    for (auto& peer : peers) {
        peer->site->EndRead();
        peer->site->Destroy();
        DestroyBackupSite(&peer->site);
        peer->sim->stop();
        EXPECT_TRUE(peer->sim->violations().empty());
    }
}
