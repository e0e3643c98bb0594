// How a recorder site reports what goes wrong with its connection: refused logins with their codes
// and texts, a recorder that stops answering, a connection that is cut or refused. Each failure
// reaches the owner once.
#include "KeswinCodes.h"
#include "LoopbackPeer.h"
#include "SiteFixture.h"

#include <thread>

using namespace std::chrono_literals;
using FAULT = CRecorderSimulator::FAULT;

namespace {

// Long enough for several keep-alive cycles of the fixture's connections to pass.
void waitCycles(int cycles)
{
    // A fixed sleep, because the callers want to see that nothing more arrives and so have no
    // event to wait for. The 50 ms come on top of the whole cycles as a margin.
    std::this_thread::sleep_for(std::chrono::milliseconds(cycles * SiteFixture::KEEPALIVE_MS + 50));
}

} // namespace

// The tests share the fixture's one record of events. A test that loops over cases has to empty it
// after each, or the next case would find the old error and its count of one would fail.
class ConnectionFailure : public SiteFixture
{
protected:
    // Set before a test body opens a site. waitCycles sleeps in multiples of the same constant, so
    // its argument counts real cycles only while the two agree.
    ConnectionFailure() { defaultKeepAliveMs = KEEPALIVE_MS; }

    // Returns a copy, so the checks work on a list that a later callback cannot change under them.
    std::vector<RecorderEvents::Error> errors()
    {
        return events.read([](RecorderEvents& e) { return e.errors; });
    }

    // Returns at the first error and so proves only that there is at least one. To prove "once",
    // the tests let more cycles pass and then count.
    bool waitForError()
    {
        return events.waitFor([](RecorderEvents& e) { return !e.errors.empty(); });
    }

    void expectNetworkErrorOnce()
    {
        const auto list = errors();
        // Ends this helper before list[0] is read from an empty list; the calling test itself goes
        // on.
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].code, 10);
        EXPECT_EQ(list[0].text, "Network Error.");
        EXPECT_EQ(list[0].type, IBackupSource::TYPE_MAIN);
        EXPECT_EQ(list[0].siteId, int(SITE_ID & 0xFFFFFFFF));
        EXPECT_EQ(list[0].owner, OWNER);
    }
};

TEST_F(ConnectionFailure, RefusedLoginsGiveTheirCodesAndTextsOnce)
{
    const struct
    {
        const char* name;
        uint32_t status; // 0: the simulator's own check of a wrong password
        int code;
        const char* text;
    } cases[] = {
        {"wrong password", 0, 6, "The user name or password is incorrect"},
        {"account refused", 0xF0010003, 6, "The user name or password is incorrect"},
        {"no permission", 0xF0010001, 7, "Error  Login:Permission"},
        {"other status", 0xF0990007, 9, "Error  Login:Login Fail"},
        {"status zero", 0x00000002, 9, "Error  Login:Login Fail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRecorderSimulator::Options o;
        o.password = "right";
        // A status makes the simulator refuse a correct password, so the refusal comes from the
        // fault alone. With status 0 no fault is set and the wrong password below has to cause it.
        if (c.status) {
            o.fault.kind = FAULT::REFUSE_LOGIN;
            o.fault.value = c.status;
        }
        startSimulator(o);
        auto p = siteParam();
        p.password = c.status ? "right" : "wrong";
        // The callback gets the low half only: 0x1234567800000005 becomes 0x00000005, the 5
        // expected below.
        p.channelMask = 0x1234567800000005ull;
        openSite(p);
        ASSERT_TRUE(waitForError());
        // The keep-alive cycles go on; nothing more is reported.
        waitCycles(6);
        const auto list = errors();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].code, c.code);
        EXPECT_EQ(list[0].text, c.text);
        EXPECT_EQ(list[0].channels, 5) << "the low 32 bits of the channel mask";
        EXPECT_EQ(list[0].siteId, int(SITE_ID & 0xFFFFFFFF));
        EXPECT_EQ(list[0].owner, OWNER);
        EXPECT_EQ(list[0].type, IBackupSource::TYPE_MAIN);
        EXPECT_TRUE(events.read([](RecorderEvents& e) { return e.logins.empty(); }));
        // No follow-up request after a refusal: only keep-alive cycles ask for the range.
        std::size_t alive = 0, first = 0;
        for (const auto& r : sim->requests()) {
            alive += r.code == KESWIN::REQ_ALIVE;
            first += r.code == KESWIN::REQ_FIRST_DATETIME;
        }
        // A cycle sends its keep-alive before its range request, so a list taken in mid-cycle can
        // only hold fewer range requests than keep-alives. A request sent on top of the cycles
        // could push the count above.
        EXPECT_LE(first, alive);
        closeSite();
        EXPECT_TRUE(sim->violations().empty());
        sim->stop();
        events.unseal();
        events.read([](RecorderEvents& e) { e.errors.clear(); });
    }
}

TEST_F(ConnectionFailure, SilentRecorderGivesTheNetworkErrorOnceAfterFourUnansweredCycles)
{
    const struct
    {
        const char* name;
        FAULT fault;
    } cases[] = {
        {"answers nothing", FAULT::GO_SILENT},
        {"answers all but the keep-alive", FAULT::IGNORE_KEEPALIVE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startSimulator();
        openSite();
        ASSERT_TRUE(waitForLogin());
        // Set after the login, so that the login is still answered and the silence meets a working
        // connection.
        sim->setFault({c.fault, 0, 0, {}});
        // Takes a longer limit than waitForError, since several unanswered cycles have to pass
        // before the error is due.
        ASSERT_TRUE(events.waitFor([](RecorderEvents& e) { return !e.errors.empty(); }, 20000));
        // Four keep-alive cycles were sent without an answer; the fifth reported instead.
        const std::size_t sent = sim->requests(KESWIN::REQ_ALIVE).size();
        waitCycles(8);
        expectNetworkErrorOnce();
        EXPECT_EQ(sim->requests(KESWIN::REQ_ALIVE).size(), sent) << "no keep-alive after the error";
        closeSite();
        sim->stop();
        events.unseal();
        // The logins go as well as the errors, so that the next case waits for a login of its own
        // before it sets its fault.
        events.read([](RecorderEvents& e) {
            e.errors.clear();
            e.logins.clear();
        });
    }
}

TEST_F(ConnectionFailure, AnsweredKeepAlivesKeepTheConnection)
{
    startSimulator();
    openSite();
    ASSERT_TRUE(waitForLogin());
    // Ten keep-alives are more than the four unanswered ones that end a silent connection, so a
    // site that did not count the answers would have reported its error by now.
    ASSERT_TRUE(sim->waitForRequests(KESWIN::REQ_ALIVE, 10, 10000));
    EXPECT_TRUE(errors().empty());
    // Each cycle asks for the keep-alive and the recorded range, in this order.
    const auto all = sim->requests();
    std::vector<uint32_t> cycle;
    // Checks the first keep-alive found and stops there. The bound on i + 3 keeps the three reads
    // that follow inside the list.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].code == KESWIN::REQ_ALIVE) {
            ASSERT_LT(i + 3, all.size());
            EXPECT_EQ(all[i + 1].code, KESWIN::REQ_DYNAMIC_INFO);
            EXPECT_EQ(all[i + 2].code, KESWIN::REQ_FIRST_DATETIME);
            EXPECT_EQ(all[i + 3].code, KESWIN::REQ_LAST_DATETIME);
            break;
        }
    closeSite();
    EXPECT_TRUE(sim->violations().empty());
}

TEST_F(ConnectionFailure, CutConnectionGivesTheErrorOnceAndNothingAfter)
{
    const struct
    {
        const char* name;
        FAULT fault; // NONE: the simulator ends the connection from outside
        bool reset;
    } cases[] = {
        {"closed during a copy", FAULT::CUT_DURING_COPY, false},
        {"reset during a copy", FAULT::RESET_DURING_COPY, false},
        {"closed while idle", FAULT::NONE, false},
        {"reset while idle", FAULT::NONE, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recordings outlast a case; without this each round would add the same one again.
        recordings.clear();
        addRecording(3, 20240115, 83000, true, 400000);
        CRecorderSimulator::Options o;
        // Chunk size, recording size and the fault's value belong together: the copy cases need at
        // least one chunk to arrive before the cut and the copy to stay incomplete. Change one
        // only with the others in mind.
        o.chunkSize = 32 * 1024;
        startSimulator(o);
        openSite();
        ASSERT_TRUE(waitForLogin());
        if (c.fault != FAULT::NONE) {
            // The fault has to be in place before the copy is requested, or the data could pass
            // before it takes effect.
            sim->setFault({c.fault, 100000, 0, {}});
            site->requestFileCopy(3, 20240115, 83000);
        } else {
            sim->closeConnections(c.reset);
        }
        ASSERT_TRUE(waitForError());
        // Taken once the error is there and compared again eight cycles later, so a chunk
        // delivered after the error shows as a difference.
        const int chunks = events.read([](RecorderEvents& e) { return e.streams[3].chunks; });
        waitCycles(8);
        expectNetworkErrorOnce();
        events.read([&](RecorderEvents& e) {
            EXPECT_EQ(e.streams[3].chunks, chunks) << "nothing after the error";
            if (c.fault != FAULT::NONE) {
                EXPECT_GT(chunks, 0);
                EXPECT_FALSE(e.streams[3].complete());
            }
        });
        closeSite();
        EXPECT_EQ(events.lateCalls(), 0);
        sim->stop();
        events.unseal();
        events.read([](RecorderEvents& e) {
            e.errors.clear();
            e.logins.clear();
            e.streams.clear();
        });
    }
}

TEST_F(ConnectionFailure, RefusedConnectGivesTheNetworkErrorOnce)
{
    UnusedPort closed;
    openSite(siteParam(closed.port()));
    ASSERT_TRUE(waitForError());
    // No login is awaited here, as there is no recorder to answer. The eight cycles would reveal a
    // second report of the same refused connect.
    waitCycles(8);
    expectNetworkErrorOnce();
}

TEST_F(ConnectionFailure, PeerThatAcceptsButNeverAnswersTimesOut)
{
    // Connected, but not a recorder: the device information request stays unanswered.
    LoopbackPeer peer;
    std::atomic<bool> done{false};
    // After reading the 27 bytes the thread keeps the connection open until done is set, so that
    // the error comes from the missing answer and not from a closed connection.
    std::thread accept([&] {
        auto s = peer.accept();
        LoopbackPeer::readExactly(s, 27);
        waitFor([&] { return done.load(); });
    });
    openSite(siteParam(peer.port()));
    ASSERT_TRUE(events.waitFor([](RecorderEvents& e) { return !e.errors.empty(); }));
    expectNetworkErrorOnce();
    closeSite();
    // Set only after the checks and closeSite, and before the join, which would otherwise have to
    // wait until the thread's own wait runs out.
    done = true;
    accept.join();
}
