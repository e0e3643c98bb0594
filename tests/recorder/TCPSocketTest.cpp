// The TCP socket against plain loopback peers: connect, exact reads, whole ordered writes, one
// failure report per connection, and a disconnect that leaves no handler running.
#include "CTCPSocket.h"
#include "INetworkService.h"
#include "LoopbackPeer.h"
#include "ResultLog.h"
#include "WaitFor.h"

#include <boost/asio/post.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <iostream>
#include <numeric>
#include <thread>

using namespace std::chrono_literals;
using boost::asio::ip::tcp;

namespace {

// Drives a real CTCPSocket over loopback: the service runs its handlers on a thread of its own, a
// LoopbackPeer stands at the far end, and log collects what the socket's callback reports. In
// those reports type 0 is a connect, 1 a read and 2 a write, and error 0 means success. A
// successful connect is itself a report, so the first read or write of a connection is the second
// entry of its log. The service must run before a socket is made on it, and a socket must be
// opened before it connects.
struct SocketFixture : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(CreateNetworkService(&service));
        ASSERT_TRUE(service->start());
    }
    void TearDown() override
    {
        // The socket goes before the service it was built on; stopping and joining then end the
        // thread before the service is destroyed.
        socket.reset();
        service->stop();
        service->join();
        DestroyNetworkService(&service);
    }

    // Replaces any socket the fixture holds. A failed ASSERT in here returns from this helper
    // only, so the calling test still goes on.
    void makeSocket(int connectTimeoutMs = 0, int waitSteps = CTCPSocket::DEFAULT_DISCONNECT_WAIT_STEPS)
    {
        socket = std::make_unique<CTCPSocket>(service, connectTimeoutMs, waitSteps);
        ASSERT_TRUE(socket->open(log.callback(), false));
    }

    // Connects to the peer and returns the accepted end.
    tcp::socket connectTo(LoopbackPeer& peer, int waitSteps = CTCPSocket::DEFAULT_DISCONNECT_WAIT_STEPS)
    {
        makeSocket(0, waitSteps);
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(socket->connect("127.0.0.1", peer.port()));
        tcp::socket accepted = peer.accept();
        // Waits for and checks entry 0, so this helper fits only the first connection made with
        // the fixture's log; a later one has to count on from there.
        EXPECT_TRUE(log.waitForCount(1));
        const auto r = log.results();
        EXPECT_EQ(r.at(0).type, 0);
        EXPECT_EQ(r.at(0).error, 0);
        return accepted;
    }

    // A handler settles its count just after its report reaches the owner.
    bool pendingSettlesAt(int count)
    {
        // Polls instead of comparing once: a test woken by the report can get here before the
        // handler has lowered the count.
        return waitFor([&] { return socket->pendingCount() == count; });
    }

    // Lets every handler the service's one thread has queued run, and those they queue: a
    // wrong extra report would have arrived by then.
    void drainLoop()
    {
        // The first round ends once the handlers queued before it have run, the second once those
        // they posted have run too. A longer chain of handlers would need more rounds.
        for (int round = 0; round < 2; ++round) {
            std::promise<void> ran;
            boost::asio::post(service->getIoContext(), [&] { ran.set_value(); });
            ASSERT_EQ(ran.get_future().wait_for(std::chrono::milliseconds(waitLimit(kEngineWaitMs))),
                      std::future_status::ready);
        }
    }

    INetworkService* service = nullptr;
    ResultLog log;
    std::unique_ptr<CTCPSocket> socket;
};

// Neighbouring bytes differ by 31 modulo 256, so a lost, doubled or shifted byte shows in a
// comparison; seed 3 starts 21, 52, 83. Different small seeds give different contents for packets
// of the same size.
std::vector<char> pattern(std::size_t n, int seed)
{
    std::vector<char> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<char>((i * 31 + static_cast<std::size_t>(seed) * 7) & 0xFF);
    return v;
}

} // namespace

TEST_F(SocketFixture, ConnectsToANumericAndANamedHost)
{
    for (const char* host : {"127.0.0.1", "localhost"}) {
        if (std::string(host) == "localhost") {
            // Only the first address is tried; peers live on 127.0.0.1 only.
            boost::asio::io_context context;
            tcp::resolver resolver(context);
            boost::system::error_code e;
            const auto found = resolver.resolve(host, "", e);
            // The checks run in this order because begin() may only be dereferenced once the
            // lookup has succeeded and given at least one address.
            if (e || found.empty() || found.begin()->endpoint().address().to_string() != "127.0.0.1") {
                std::cout << "localhost does not resolve to 127.0.0.1 first here; case left out\n";
                continue;
            }
        }
        LoopbackPeer peer;
        ResultLog hostLog;
        // Each host gets its own socket and log, so waiting for one report cannot be satisfied by
        // the round before.
        CTCPSocket s(service);
        ASSERT_TRUE(s.open(hostLog.callback(), false));
        EXPECT_TRUE(s.isClosed()) << "not open before the connect";
        ASSERT_TRUE(s.connect(host, peer.port())) << host;
        tcp::socket accepted = peer.accept();
        ASSERT_TRUE(hostLog.waitForCount(1)) << host;
        const auto r = hostLog.results().at(0);
        EXPECT_EQ(r.type, 0) << host;
        EXPECT_EQ(r.error, 0) << host;
        EXPECT_STREQ(r.text.c_str(), "");
        EXPECT_FALSE(s.isClosed());
        // The name is kept as it was passed in, not as the address it resolved to.
        EXPECT_STREQ(s.host(), host);
        s.disconnect();
        s.close();
    }
}

TEST_F(SocketFixture, ReadsExactlyTheCountAskedForHoweverTheBytesArrive)
{
    // pieces are the sizes the peer writes, reads the sizes asked for. Both must add up to the
    // same total, since the buffer is sized from pieces and filled by reads: 3 + 0 + 9 + 65536 and
    // 12 + 65536 are both 65548.
    struct Case { std::vector<std::size_t> pieces; std::vector<int> reads; };
    const Case cases[] = {
        {{12}, {12}},
        {{1, 1, 10}, {12}},
        {{5, 7, 20}, {12, 20}},       // a header, then its body
        {{32}, {12, 20}},             // two reads served by one piece
        {{3, 0, 9, 65536}, {12, 65536}},
    };
    for (const auto& c : cases) {
        LoopbackPeer peer;
        ResultLog caseLog;
        CTCPSocket s(service);
        ASSERT_TRUE(s.open(caseLog.callback(), false));
        ASSERT_TRUE(s.connect("127.0.0.1", peer.port()));
        tcp::socket accepted = peer.accept();
        ASSERT_TRUE(caseLog.waitForCount(1));

        const std::size_t total = std::accumulate(c.pieces.begin(), c.pieces.end(), std::size_t(0));
        const std::vector<char> sent = pattern(total, 3);
        std::vector<char> got(total);
        std::size_t offset = 0;
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            // The first read is asked for before the peer writes anything, so it has to last
            // through every partial arrival. A later read may find its bytes already there: with
            // one piece of 32, the second read takes the 20 bytes the first one left.
            ASSERT_TRUE(s.receive(got.data() + offset, c.reads[i]));
            if (i == 0) {
                // the pieces come slowly, so a short read would show as a short result
                std::size_t at = 0;
                for (std::size_t piece : c.pieces) {
                    LoopbackPeer::writeAll(accepted, {sent.begin() + at, sent.begin() + at + piece});
                    at += piece;
                    std::this_thread::sleep_for(10ms);
                }
            }
            // The connect is entry 0, so read i is entry 1 + i and the log then holds 2 + i
            // reports.
            ASSERT_TRUE(caseLog.waitForCount(2 + i));
            const auto r = caseLog.results().back();
            EXPECT_EQ(r.type, 1);
            EXPECT_EQ(r.error, 0);
            EXPECT_EQ(r.length, c.reads[i]);
            offset += c.reads[i];
        }
        EXPECT_EQ(got, sent);
        s.disconnect();
        s.close();
    }
}

TEST_F(SocketFixture, WritesWholePacketsAndConfirmsThemInOrder)
{
    LoopbackPeer peer;
    tcp::socket accepted = connectTo(peer);
    // Sizes chosen so that large writes are split by the kernel and small ones queue behind them.
    const std::vector<int> sizes = {12, 1 << 20, 27, 1, 300000, 12, 2 << 20, 40, 5};
    std::vector<std::vector<char>> packets;
    // The index is the seed, so the two 12-byte packets, numbers 0 and 5, differ in content and a
    // swap would be noticed.
    for (std::size_t i = 0; i < sizes.size(); ++i)
        packets.push_back(pattern(static_cast<std::size_t>(sizes[i]), static_cast<int>(i)));
    // All nine sends are made before the peer reads a byte, so none may depend on the peer having
    // taken the one before. The packets stay in place until their completions are checked.
    for (auto& p : packets)
        ASSERT_TRUE(socket->send(p.data(), static_cast<int>(p.size())));

    for (const auto& p : packets)
        EXPECT_EQ(LoopbackPeer::readExactly(accepted, p.size()), p);
    ASSERT_TRUE(log.waitForCount(1 + sizes.size()));
    const auto r = log.results();
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(r[1 + i].type, 2);
        EXPECT_EQ(r[1 + i].error, 0);
        EXPECT_EQ(r[1 + i].length, sizes[i]) << "completion " << i << " out of order";
    }
    EXPECT_TRUE(pendingSettlesAt(0));
}

TEST_F(SocketFixture, WritesFromSeveralThreadsAreNeverInterleaved)
{
    LoopbackPeer peer;
    tcp::socket accepted = connectTo(peer);
    constexpr int threads = 6;
    constexpr int perThread = 40;
    constexpr int size = 48 * 1024; // large enough for partial writes
    // Packet: u8 thread, u8 sequence, then size - 2 bytes all equal to the thread number.
    std::vector<std::vector<char>> packets(threads * perThread);
    for (int t = 0; t < threads; ++t)
        for (int k = 0; k < perThread; ++k) {
            // Packets lie grouped by thread: number 5 of thread 2 is at 2 * 40 + 5 = 85. The fill
            // writes the thread number everywhere, then byte 1 is overwritten with the sequence.
            auto& p = packets[t * perThread + k];
            p.assign(size, static_cast<char>(t));
            p[1] = static_cast<char>(k);
        }

    std::vector<std::thread> senders;
    // Holds the senders until all are created, so that their sends really compete.
    std::atomic<bool> go{false};
    for (int t = 0; t < threads; ++t)
        senders.emplace_back([&, t] {
            while (!go)
                std::this_thread::yield();
            for (int k = 0; k < perThread; ++k)
                EXPECT_TRUE(socket->send(packets[t * perThread + k].data(), size));
        });
    go = true;

    // Packets of different threads may arrive in any order, but each thread's own must come as 0,
    // 1, 2 and so on; this holds the next number expected from each.
    std::vector<int> nextSeq(threads, 0);
    for (int i = 0; i < threads * perThread; ++i) {
        const auto p = LoopbackPeer::readExactly(accepted, size);
        const int t = p[0];
        // The range is checked before t is used as an index, since a mixed packet could carry
        // anything in its first byte.
        ASSERT_GE(t, 0);
        ASSERT_LT(t, threads);
        EXPECT_EQ(p[1], static_cast<char>(nextSeq[t])) << "packets of one thread reordered";
        ++nextSeq[t];
        for (int j = 2; j < size; ++j)
            if (p[j] != static_cast<char>(t)) {
                FAIL() << "packet " << i << " mixed with another at byte " << j;
                break;
            }
    }
    for (auto& s : senders)
        s.join();
    // One connect and 6 * 40 writes make 241 reports.
    ASSERT_TRUE(log.waitForCount(1 + threads * perThread));
    for (const auto& r : log.results())
        EXPECT_EQ(r.error, 0);
}

TEST_F(SocketFixture, ReportsOnlyTheFirstFailureOfAConnection)
{
    struct Case
    {
        const char* name;
        // The type and error expected in the one failure report. A failure while connecting has
        // type 0, one during the read type 1.
        int type, error;
        const char* text;
    };
    const Case cases[] = {
        {"refused", 0, 2, "Connection fail."},
        {"closed by the peer during a read", 1, 1, "Network Disconnect."},
        {"reset by the peer during a read", 1, 5, "Packet Receive fail."},
        {"no answer to the connect", 0, 2, "Connection fail."},
        {"host name longer than its field", 0, 2, "Connection fail."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResultLog caseLog;
        const std::string name = c.name;
        std::unique_ptr<LoopbackPeer> peer;
        UnusedPort unused;
        tcp::socket accepted(service->getIoContext());
        // Keeps the filling connection open for the whole case; were it closed early, the queue
        // might take the connect under test.
        std::vector<tcp::socket> fillers;
        std::vector<char> buffer(64);

        // Only the unanswered connect gets a time limit, 300 ms; nothing else would end it soon.
        // The other cases fail by themselves.
        CTCPSocket s(service, name == "no answer to the connect" ? 300 : 0);
        ASSERT_TRUE(s.open(caseLog.callback(), false));
        if (name == "refused") {
            ASSERT_TRUE(s.connect("127.0.0.1", unused.port()));
        } else if (name == "host name longer than its field") {
            const std::string longHost(300, 'h');
            // connect still returns true here: a name that cannot work is reported through the
            // callback, like a refused connection.
            ASSERT_TRUE(s.connect(longHost.c_str(), 80));
            EXPECT_EQ(std::strlen(s.host()), 255u) << "cut to fit its field";
        } else if (name == "no answer to the connect") {
            // A listener with a full accept queue drops further connection requests silently.
            peer = std::make_unique<LoopbackPeer>(0);
            fillers.emplace_back(peer->context());
            fillers.back().connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"),
                                                 static_cast<unsigned short>(peer->port())));
            ASSERT_TRUE(s.connect("127.0.0.1", peer->port()));
        } else {
            peer = std::make_unique<LoopbackPeer>();
            ASSERT_TRUE(s.connect("127.0.0.1", peer->port()));
            accepted = peer->accept();
            ASSERT_TRUE(caseLog.waitForCount(1));
            // Asks for 64 bytes but gets only 10, so the read is still unfinished when the peer
            // closes or resets, and that is what ends it.
            ASSERT_TRUE(s.receive(buffer.data(), 64));
            LoopbackPeer::writeAll(accepted, std::vector<char>(10, 'x')); // a short answer
            // Gives the ten bytes time to arrive before the connection ends.
            std::this_thread::sleep_for(20ms);
            if (name == "reset by the peer during a read")
                LoopbackPeer::reset(accepted);
            else
                accepted.close();
        }

        ASSERT_TRUE(caseLog.waitForFailure());
        // more failing operations after the first failure stay silent
        char bytes[16] = {};
        // The return values are left unchecked, because only the reports matter here.
        for (int i = 0; i < 3; ++i) {
            s.send(bytes, sizeof bytes);
            s.receive(bytes, sizeof bytes);
        }
        // Draining before counting gives a wrong second report the time to arrive.
        drainLoop();
        const auto failures = caseLog.failures();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].type, c.type);
        EXPECT_EQ(failures[0].error, c.error);
        EXPECT_EQ(failures[0].text, c.text);
        s.disconnect();
        s.close();
        EXPECT_EQ(s.pendingCount(), 0);
    }
}

TEST_F(SocketFixture, OpenAgainReArmsFailureReporting)
{
    UnusedPort unused;
    makeSocket();
    // Every round fails its connect once. The second failure can reach the log only if the open at
    // the end of the first round armed the reporting again, so the count goes 1, then 2.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(socket->connect("127.0.0.1", unused.port()));
        ASSERT_TRUE(log.waitForCount(round + 1));
        EXPECT_EQ(log.results().back().error, 2);
        socket->disconnect();
        socket->close();
        ASSERT_TRUE(socket->open(log.callback(), false));
    }
    ASSERT_TRUE(pendingSettlesAt(0));
    drainLoop();
    EXPECT_EQ(log.failures().size(), 2u);
}

TEST_F(SocketFixture, DisconnectEndsPendingReadsAndSilencesTheSocket)
{
    LoopbackPeer peer;
    // Disconnect may wait so long that only its ending the read lets it return in time.
    const int waitSteps = waitLimit(kEngineWaitMs) / CTCPSocket::WAIT_STEP_MS;
    tcp::socket accepted = connectTo(peer, waitSteps);
    char buffer[12];
    ASSERT_TRUE(socket->receive(buffer, 12));
    // Waits for exactly one: the connect's handler may still hold its count for a moment beside
    // the pending read.
    EXPECT_TRUE(pendingSettlesAt(1));

    const auto before = std::chrono::steady_clock::now();
    socket->disconnect();
    // The steps allowed add up to about this limit, so returning sooner shows that the read was
    // ended and not waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(waitLimit(kEngineWaitMs)));
    EXPECT_EQ(socket->pendingCount(), 0);

    // nothing reaches the owner any more, and nothing new starts
    LoopbackPeer::writeAll(accepted, std::vector<char>(12, 'y'));
    // These 12 bytes from the peer would complete the earlier read if it were still alive. The log
    // must stay at the connect's single report, so the ended read is not reported as a failure
    // either.
    EXPECT_FALSE(socket->send(buffer, 12));
    EXPECT_FALSE(socket->receive(buffer, 12));
    socket->disconnect(); // a second disconnect returns at once
    drainLoop();
    EXPECT_EQ(log.count(), 1u);

    socket->close();
    socket->close();
    EXPECT_TRUE(socket->isClosed());
    EXPECT_EQ(socket->getSocket(), nullptr);
    // After close the socket refuses to connect until it is opened again.
    EXPECT_FALSE(socket->connect("127.0.0.1", peer.port()));
}

TEST_F(SocketFixture, DisconnectWaitsForAHandlerThatIsStillRunning)
{
    LoopbackPeer peer;
    tcp::socket accepted = connectTo(peer);
    std::atomic<bool> inCallback{false};
    std::promise<void> entered;
    std::atomic<int> afterDisconnect{0};
    std::atomic<bool> disconnected{false};
    // The hook runs within the report, so sleeping in it keeps a handler busy. Anything it sees
    // after disconnected is set is a report that came too late.
    log.setHook([&](const ReportedResult& r) {
        if (disconnected)
            ++afterDisconnect;
        if (r.type == 1) {
            inCallback = true;
            entered.set_value();
            std::this_thread::sleep_for(300ms);
            inCallback = false;
        }
    });
    char buffer[4];
    ASSERT_TRUE(socket->receive(buffer, 4));
    LoopbackPeer::writeAll(accepted, {'a', 'b', 'c', 'd'});
    // Makes sure the handler is inside its sleep before disconnect is called; otherwise there
    // might be nothing to wait for.
    entered.get_future().wait();
    socket->disconnect();
    disconnected = true;
    // The flag falls only after the 300 ms sleep, so finding it false means disconnect outlasted
    // the handler. The default number of wait steps has to allow for that.
    EXPECT_FALSE(inCallback) << "disconnect returned while a handler still ran";
    drainLoop();
    EXPECT_EQ(afterDisconnect, 0);
}

TEST_F(SocketFixture, DisconnectGivesUpWaitingWhenTheLoopIsHeldUp)
{
    LoopbackPeer peer;
    tcp::socket accepted = connectTo(peer);
    socket.reset();
    makeSocket(0, 4); // at most 4 waits of 50 ms
    ASSERT_TRUE(socket->connect("127.0.0.1", peer.port()));
    tcp::socket second = peer.accept();
    // The first socket's connect is already in the shared log, so the second connect makes two.
    ASSERT_TRUE(log.waitForCount(2));
    char buffer[4];
    // A pending read gives disconnect something to wait for.
    ASSERT_TRUE(socket->receive(buffer, 4));

    // Another user of the service holds its thread for a while.
    std::promise<void> blocking;
    std::atomic<bool> release{false};
    boost::asio::post(service->getIoContext(), [&] {
        blocking.set_value();
        while (!release)
            std::this_thread::sleep_for(5ms);
    });
    // Without this wait, disconnect could finish its work before the loop is held.
    blocking.get_future().wait();
    // The loop stays held until disconnect returns: it can only return by giving up.
    const auto before = std::chrono::steady_clock::now();
    // Runs on another thread so that the test can limit the wait and still free the loop if
    // disconnect does not return.
    auto disconnected = std::async(std::launch::async, [&] { socket->disconnect(); });
    const bool gaveUp = disconnected.wait_for(std::chrono::milliseconds(waitLimit(kEngineWaitMs))) == std::future_status::ready;
    const auto waited = std::chrono::steady_clock::now() - before;
    // Freed before the assertion below: returning with the loop held would block on the future's
    // destructor, which waits for the task.
    if (!gaveUp) {
        release = true;
        disconnected.wait();
    }
    ASSERT_TRUE(gaveUp) << "disconnect waited on for a loop that was held up";
    // Four steps of 50 ms make at least 200 ms, so disconnect must use up its whole allowance
    // before giving up.
    EXPECT_GE(waited, 4 * std::chrono::milliseconds(CTCPSocket::WAIT_STEP_MS));
    socket->close();
    socket.reset(); // the late completions must not reach a deleted socket
    // Released only after the socket is gone, so that the completions still queued run without it.
    // The log must stay at the two connects.
    release = true;
    drainLoop();
    EXPECT_EQ(log.count(), 2u);
}

TEST_F(SocketFixture, CallsThatCannotWorkReturnFalse)
{
    CTCPSocket unopened(service);
    char b[4];
    EXPECT_FALSE(unopened.connect("127.0.0.1", 1));
    EXPECT_FALSE(unopened.send(b, 4));
    EXPECT_FALSE(unopened.receive(b, 4));
    EXPECT_TRUE(unopened.isClosed());
    // Both calls must also return quietly on a socket that was never opened.
    unopened.disconnect();
    unopened.close();

    CTCPSocket passive(service);
    // The second argument opens the socket as passive; it opens successfully, yet connect is
    // refused.
    ASSERT_TRUE(passive.open(log.callback(), true));
    EXPECT_FALSE(passive.connect("127.0.0.1", 1)) << "a passive socket has no resolver";
    EXPECT_FALSE(passive.send(b, 4)) << "not connected";
    EXPECT_FALSE(passive.receive(b, 4));
    EXPECT_FALSE(passive.send(nullptr, 4));
    passive.disconnect();
    passive.close();
    drainLoop();
    EXPECT_EQ(log.count(), 0u);
}

TEST_F(SocketFixture, DestroyingAConnectedSocketWithPendingWorkIsSafe)
{
    LoopbackPeer peer;
    tcp::socket accepted = connectTo(peer);
    char buffer[8];
    ASSERT_TRUE(socket->receive(buffer, 8));
    std::vector<char> big(4 << 20, 'z');
    // The peer never reads these 4 MiB, so the write is likely to be still under way, along with
    // the read, when the socket is destroyed.
    ASSERT_TRUE(socket->send(big.data(), static_cast<int>(big.size())));
    socket.reset(); // no disconnect, no close: the destructor must still silence the handlers
    drainLoop();
    // Only failures are counted, because the write might have completed and been reported before
    // the reset.
    EXPECT_EQ(log.failures().size(), 0u);
}
