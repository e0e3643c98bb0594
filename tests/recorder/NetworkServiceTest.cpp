// The network service: one loop, one thread, started once, stopped and joined by its owner.
#include "INetworkService.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Drives the service through its interface pointer. The fixture creates one service per test and,
// while the pointer is set, stops, joins and destroys it afterwards, so a test may leave its loop
// running or have ended it already. Tests post lambdas to the service's io_context and learn
// through promises, on their own thread, that a handler ran. The two factory tests hold their own
// pointer, because creating and destroying is what they check.
struct ServiceFixture : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE(CreateNetworkService(&service)); }
    void TearDown() override
    {
        if (service) {
            service->stop();
            service->join();
            DestroyNetworkService(&service);
        }
    }
    INetworkService* service = nullptr;
};

} // namespace

TEST_F(ServiceFixture, RunsEveryHandlerOnItsOneThread)
{
    ASSERT_TRUE(service->start());
    std::mutex lock;
    std::set<std::thread::id> threads;
    std::promise<void> done;
    constexpr int count = 50;
    std::atomic<int> ran{0};
    for (int i = 0; i < count; ++i) {
        boost::asio::post(service->getIoContext(), [&] {
            {
                std::lock_guard<std::mutex> l(lock);
                threads.insert(std::this_thread::get_id());
            }
            // The atomic increment lets exactly one handler see 50, so the promise is set once; a
            // second set_value() would throw.
            if (++ran == count)
                done.set_value();
        });
    }
    ASSERT_EQ(done.get_future().wait_for(5s), std::future_status::ready);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
}

TEST_F(ServiceFixture, LifecycleCallsOutOfOrderAreHarmless)
{
    // never started: stop and join do nothing
    service->stop();
    service->join();
    EXPECT_TRUE(service->start());
    EXPECT_FALSE(service->start()) << "a second start would make a second thread";
    service->stop();
    service->join();
    // Joining a thread that is already joined must also return; TearDown() then adds one more stop
    // and join.
    service->join();
}

TEST_F(ServiceFixture, StopDropsHandlersNotYetRun)
{
    ASSERT_TRUE(service->start());
    std::promise<void> started;
    std::atomic<bool> laterRan{false};
    boost::asio::post(service->getIoContext(), [&] {
        started.set_value();
        std::this_thread::sleep_for(200ms);
    });
    boost::asio::post(service->getIoContext(), [&] { laterRan = true; });
    // The first handler is now inside its 200 ms sleep, so stop() arrives while the second one is
    // still queued behind it.
    started.get_future().wait();
    service->stop();
    // The join must come before the check and before the locals that both handlers reference go
    // away.
    service->join();
    EXPECT_FALSE(laterRan);
}

TEST_F(ServiceFixture, LoopIdlesWithoutWorkUntilStopped)
{
    ASSERT_TRUE(service->start());
    std::this_thread::sleep_for(50ms); // nothing queued: the work guard keeps the loop alive
    std::promise<void> ran;
    boost::asio::post(service->getIoContext(), [&] { ran.set_value(); });
    EXPECT_EQ(ran.get_future().wait_for(5s), std::future_status::ready);
}

TEST_F(ServiceFixture, AThrowingHandlerDoesNotEndTheLoop)
{
    ASSERT_TRUE(service->start());
    // Posted first, so on the single loop thread the second handler can run only if the loop
    // outlived this exception.
    boost::asio::post(service->getIoContext(), [] { throw std::runtime_error("handler fault"); });
    std::promise<void> ran;
    boost::asio::post(service->getIoContext(), [&] { ran.set_value(); });
    EXPECT_EQ(ran.get_future().wait_for(5s), std::future_status::ready);
}

TEST(NetworkServiceFactory, DestroyingARunningServiceJoinsItsThread)
{
    INetworkService* service = nullptr;
    ASSERT_TRUE(CreateNetworkService(&service));
    ASSERT_TRUE(service->start());
    std::promise<void> started;
    std::atomic<bool> finished{false};
    boost::asio::post(service->getIoContext(), [&] {
        started.set_value();
        // The sleep gives a premature return time to show: the flag is set at the handler's end,
        // and nobody called stop() or join() before the destruction.
        std::this_thread::sleep_for(200ms);
        finished = true;
    });
    started.get_future().wait();
    EXPECT_TRUE(DestroyNetworkService(&service));
    EXPECT_TRUE(finished) << "the destructor returned while its thread still ran a handler";
    EXPECT_NE(service, nullptr) << "the owner clears its own pointer";
}

TEST(NetworkServiceFactory, DestroyAcceptsNull)
{
    // The address passed is valid but the pointer in it is null, whereas the create call below
    // gets a null address.
    INetworkService* service = nullptr;
    EXPECT_TRUE(DestroyNetworkService(&service));
    EXPECT_FALSE(CreateNetworkService(nullptr));
}
