// The simulator's listeners, its thread and what it records for the tests.
#include "CRecorderSimulator.h"

#include "CSimulatorHttpSession.h"
#include "CSimulatorSession.h"

#include <boost/asio/post.hpp>

#include <algorithm>
#include <future>

namespace asio = boost::asio;
using asio::ip::tcp;

// m_fault is filled here and setFault replaces it with another object, so currentFault does not
// return null and fault can dereference it unchecked.
CRecorderSimulator::CRecorderSimulator(Options options) : m_options(std::move(options))
{
    m_fault = std::make_shared<const Fault>(m_options.fault);
}

CRecorderSimulator::~CRecorderSimulator()
{
    // The thread and the pending handlers use this object, and destroying a std::thread that is
    // still joinable would terminate the process.
    stop();
}

// Opens the listeners on the caller's thread, so the ports are known and accepting connections
// when this returns true. A call while running changes nothing and also returns true.
bool CRecorderSimulator::start(std::string* error)
{
    if (m_thread)
        return true;
    try {
        // Loopback only: the simulator is never reachable from another machine.
        const auto loopback = asio::ip::make_address("127.0.0.1");
        m_acceptor = std::make_unique<tcp::acceptor>(m_context);
        const tcp::endpoint endpoint(loopback, static_cast<unsigned short>(m_options.port));
        m_acceptor->open(endpoint.protocol());
        m_acceptor->set_option(tcp::acceptor::reuse_address(true));
        m_acceptor->bind(endpoint);
        m_acceptor->listen();
        // With a configured port of 0 the system picks a free one, so the real number is read back
        // from the socket.
        m_port = m_acceptor->local_endpoint().port();
        // A negative number turns the web listener off, while 0 asks for a free port.
        if (m_options.httpPort >= 0) {
            m_httpAcceptor = std::make_unique<tcp::acceptor>(m_context);
            const tcp::endpoint web(loopback, static_cast<unsigned short>(m_options.httpPort));
            m_httpAcceptor->open(web.protocol());
            m_httpAcceptor->set_option(tcp::acceptor::reuse_address(true));
            m_httpAcceptor->bind(web);
            m_httpAcceptor->listen();
            m_httpPort = m_httpAcceptor->local_endpoint().port();
        }
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        // Both listeners go together: if the web port is taken, the recorder port is released too,
        // and no thread has been started.
        m_acceptor.reset();
        m_httpAcceptor.reset();
        return false;
    }
    // The accepts are queued before the thread starts because run returns at once when the context
    // has no work.
    acceptNext();
    if (m_httpAcceptor)
        acceptNextHttp();
    m_thread = std::make_unique<std::thread>([this] { m_context.run(); });
    return true;
}

// Shuts down in a fixed order: close sockets on the simulator's thread, wait for that, stop the
// context, join. It must not be called from that thread, which would then wait for itself.
void CRecorderSimulator::stop()
{
    if (!m_thread)
        return;
    std::promise<void> done;
    // Listeners and the session list are used by handlers on the simulator's thread, so the
    // closing is posted there instead of locking. Capturing done by reference works because this
    // function waits for it.
    asio::post(m_context, [this, &done] {
        boost::system::error_code ignored;
        if (m_acceptor)
            m_acceptor->close(ignored);
        if (m_httpAcceptor)
            m_httpAcceptor->close(ignored);
        for (auto& weak : m_sessions)
            if (auto s = weak.lock())
                s->close(false);
        m_sessions.clear();
        done.set_value();
    });
    done.get_future().wait();
    // Stopping earlier could leave the posted closing unexecuted, and the wait above would not
    // end.
    m_context.stop();
    m_thread->join();
    m_thread.reset();
}

// Keeps one accept pending: each accepted connection starts its session and then asks for the
// next. An error ends the chain.
void CRecorderSimulator::acceptNext()
{
    m_acceptor->async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
        if (error)
            return; // closed by stop
        const int id = ++m_connections;
        {
            // Counted before the session starts, so the matching decrement in sessionClosed cannot
            // come first.
            std::lock_guard<std::mutex> lock(m_logLock);
            ++m_open;
        }
        m_logChanged.notify_all();
        auto session = std::make_shared<CSimulatorSession>(*this, std::move(socket), id);
        // The list holds weak pointers and does not keep sessions alive. Ended ones are dropped
        // here, so it does not grow with every connection ever made.
        m_sessions.erase(std::remove_if(m_sessions.begin(), m_sessions.end(),
                                        [](const auto& w) { return w.expired(); }),
                         m_sessions.end());
        m_sessions.push_back(session);
        session->start();
        acceptNext();
    });
}

void CRecorderSimulator::acceptNextHttp()
{
    m_httpAcceptor->async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
        if (error)
            return;
        // Web sessions do not enter m_sessions or the open count, so closeConnections, sendRaw and
        // waitForOpenConnections disregard them.
        std::make_shared<CSimulatorHttpSession>(*this, std::move(socket))->start();
        acceptNextHttp();
    });
}

void CRecorderSimulator::setFault(const Fault& fault)
{
    // The new settings are copied before locking and only the pointer is exchanged. Code that
    // still holds the former pointer goes on with a complete, unchanged set.
    auto shared = std::make_shared<const Fault>(fault);
    std::lock_guard<std::mutex> lock(m_faultLock);
    m_fault = std::move(shared);
}

CRecorderSimulator::Fault CRecorderSimulator::fault() const
{
    return *currentFault();
}

std::shared_ptr<const CRecorderSimulator::Fault> CRecorderSimulator::currentFault() const
{
    std::lock_guard<std::mutex> lock(m_faultLock);
    return m_fault;
}

// Closes the current recorder sessions but leaves the listeners open, so clients can connect
// again. Returns once close has been called on them; like stop, it must not run on the simulator's
// thread.
void CRecorderSimulator::closeConnections(bool reset)
{
    if (!m_thread)
        return;
    std::promise<void> done;
    asio::post(m_context, [this, reset, &done] {
        for (auto& weak : m_sessions)
            if (auto s = weak.lock())
                s->close(reset);
        done.set_value();
    });
    done.get_future().wait();
}

// Returns how many open sessions were handed the bytes, which does not say that a client received
// them. The caller's vector can be captured by reference because the call waits for the result.
int CRecorderSimulator::sendRaw(const std::vector<uint8_t>& bytes)
{
    if (!m_thread)
        return 0;
    std::promise<int> done;
    asio::post(m_context, [this, &bytes, &done] {
        int count = 0;
        for (auto& weak : m_sessions)
            if (auto s = weak.lock())
                if (!s->closed()) {
                    s->sendRaw(bytes);
                    ++count;
                }
        done.set_value(count);
    });
    return done.get_future().get();
}

void CRecorderSimulator::logRequest(const Request& request)
{
    {
        std::lock_guard<std::mutex> lock(m_logLock);
        m_requests.push_back(request);
        // The time is set here, replacing what the caller passed. Doing so under the lock keeps
        // the times in list order.
        m_requests.back().at = std::chrono::steady_clock::now();
    }
    m_logChanged.notify_all();
}

void CRecorderSimulator::logWaiting(std::size_t count)
{
    std::lock_guard<std::mutex> lock(m_logLock);
    // Keeps the peak: counts of 2, 5 and 3 leave 5. The wait functions do not look at it, so
    // nobody is notified.
    m_mostWaiting = std::max(m_mostWaiting, count);
}

std::size_t CRecorderSimulator::mostWaitingRequests() const
{
    std::lock_guard<std::mutex> lock(m_logLock);
    return m_mostWaiting;
}

void CRecorderSimulator::logViolation(int connection, const std::string& text)
{
    {
        std::lock_guard<std::mutex> lock(m_logLock);
        m_violations.push_back("connection " + std::to_string(connection) + ": " + text);
    }
    m_logChanged.notify_all();
}

// The returned index is the caller's handle for logCopyProgress, so entries must keep their places
// in m_copies.
int CRecorderSimulator::logCopyStart(const Copy& copy)
{
    std::lock_guard<std::mutex> lock(m_logLock);
    m_copies.push_back(copy);
    return int(m_copies.size()) - 1;
}

void CRecorderSimulator::logCopyProgress(int index, uint64_t sent, bool completed)
{
    {
        std::lock_guard<std::mutex> lock(m_logLock);
        if (index < 0 || index >= int(m_copies.size()))
            return;
        // The value is a running total that replaces the last one: reports of 100 and then 250
        // leave 250. An unknown index is ignored.
        m_copies[std::size_t(index)].sent = sent;
        m_copies[std::size_t(index)].completed = completed;
    }
    m_logChanged.notify_all();
}

void CRecorderSimulator::logHttp(const HttpRequest& request)
{
    {
        std::lock_guard<std::mutex> lock(m_logLock);
        m_http.push_back(request);
    }
    m_logChanged.notify_all();
}

// Must be called once for each accepted recorder session, or m_open drifts and
// waitForOpenConnections misses its count.
void CRecorderSimulator::sessionClosed()
{
    {
        std::lock_guard<std::mutex> lock(m_logLock);
        --m_open;
    }
    m_logChanged.notify_all();
}

std::vector<CRecorderSimulator::Request> CRecorderSimulator::requests() const
{
    // The list is copied under the lock, so callers can walk it while sessions keep logging.
    std::lock_guard<std::mutex> lock(m_logLock);
    return m_requests;
}

std::vector<CRecorderSimulator::Request> CRecorderSimulator::requests(uint32_t code) const
{
    std::vector<Request> out;
    // Filters a copy. requests takes m_logLock itself, so holding that non-recursive lock here
    // would deadlock.
    for (auto& r : requests())
        if (r.code == code)
            out.push_back(r);
    return out;
}

// Counts matching requests since the simulator was made, not since this call, so it returns true
// at once if enough are logged already. False means the time ran out.
bool CRecorderSimulator::waitForRequests(uint32_t code, std::size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_logLock);
    return m_logChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return std::size_t(std::count_if(m_requests.begin(), m_requests.end(),
                                         [&](const Request& r) { return r.code == code; }))
            >= count;
    });
}

std::vector<std::string> CRecorderSimulator::violations() const
{
    std::lock_guard<std::mutex> lock(m_logLock);
    return m_violations;
}

std::vector<CRecorderSimulator::Copy> CRecorderSimulator::copies() const
{
    std::lock_guard<std::mutex> lock(m_logLock);
    return m_copies;
}

// Copies that were started but not completed do not count; logCopyProgress wakes this wait when it
// marks one completed.
bool CRecorderSimulator::waitForCopies(std::size_t completed, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_logLock);
    return m_logChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return std::size_t(std::count_if(m_copies.begin(), m_copies.end(),
                                         [](const Copy& c) { return c.completed; }))
            >= completed;
    });
}

std::vector<CRecorderSimulator::HttpRequest> CRecorderSimulator::httpRequests() const
{
    std::lock_guard<std::mutex> lock(m_logLock);
    return m_http;
}

bool CRecorderSimulator::waitForOpenConnections(int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_logLock);
    // Needs the exact number, unlike the other waits: a count that is reached and left again
    // before this thread wakes goes unseen. Waiting for 0 succeeds at once before the first client
    // connects.
    return m_logChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return m_open == count; });
}
