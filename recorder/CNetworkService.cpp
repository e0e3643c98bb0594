// The network service: one io_context, one thread, and the factory functions of the interface.
#include "CNetworkService.h"
#include "CThreadLedger.h"

#include <QtGlobal>

#include <exception>

bool CreateNetworkService(INetworkService** out)
{
    if (!out)
        return false;
    *out = new CNetworkService();
    return true;
}

bool DestroyNetworkService(INetworkService** service)
{
    if (service && *service)
        delete *service;
    return true;
}

CNetworkService::CNetworkService() = default;

CNetworkService::~CNetworkService()
{
    if (m_thread) {
        qWarning("network service destroyed while running; stopping its thread");
        stop();
        join();
    }
}

bool CNetworkService::start()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_started)
        return false;
    m_started = true;
    m_workGuard = std::make_unique<WorkGuard>(m_ioContext.get_executor());
    m_thread = std::make_unique<std::thread>(CThreadLedger::spawn(CThreadLedger::NetworkService, [this] { run(); }));
    return true;
}

void CNetworkService::run()
{
    // A handler that throws must not end the thread: every socket of the service depends on it.
    for (;;) {
        try {
            m_ioContext.run();
            return;
        } catch (const std::exception& e) {
            qWarning("network handler failed: %s", e.what());
        } catch (...) {
            qWarning("network handler failed");
        }
    }
}

void CNetworkService::stop()
{
    if (m_started)
        m_ioContext.stop();
}

void CNetworkService::join()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_started)
        return;
    if (m_thread) {
        try {
            if (m_thread->joinable())
                m_thread->join();
        } catch (const std::exception&) {
            // joining from the loop's own thread; nothing sensible to do but go on
            m_thread->detach();
        }
        m_thread.reset();
    }
    m_workGuard.reset();
}

boost::asio::io_context& CNetworkService::getIoContext()
{
    return m_ioContext;
}
