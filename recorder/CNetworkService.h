// The network service: one io_context kept busy by a work guard and run by one thread.
#pragma once

#include "INetworkService.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class CNetworkService : public INetworkService
{
public:
    CNetworkService();
    // Stops and joins a loop that its owner left running, so no thread outlives the service.
    ~CNetworkService() override;

    bool start() override;
    void stop() override;
    void join() override;
    boost::asio::io_context& getIoContext() override;

private:
    void run();

    using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

    boost::asio::io_context m_ioContext;
    std::unique_ptr<std::thread> m_thread;
    std::unique_ptr<WorkGuard> m_workGuard;
    std::atomic<bool> m_started{false};
    std::mutex m_lock; // start, stop and join may come from different owner threads
};
