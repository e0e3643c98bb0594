// TCP socket over Boost.Asio. Every call into the asio socket and resolver runs on the socket's
// strand, so the owner's thread, the keep-alive thread and the I/O thread never touch the socket
// object at once. Writes are queued: each starts when the one before it has finished.
#include "CTCPSocket.h"

#include "INetworkService.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <thread>

namespace asio = boost::asio;
using boost::asio::ip::tcp;

namespace {

const char* const TEXT_DISCONNECT = "Network Disconnect.";
const char* const TEXT_CONNECT_FAIL = "Connection fail.";
const char* const TEXT_CONNECTION_LOST = "Network Connection Lost.";
const char* const TEXT_SEND_FAIL = "Packet Send fail.";
const char* const TEXT_RECEIVE_FAIL = "Packet Receive fail.";

bool isEndOfFile(const boost::system::error_code& error)
{
    return error == asio::error::misc_errors::eof;
}

// Completion condition for whole buffers that lets each system call move as much as the kernel
// has: asio's own transfer_all stops every call at 64 KiB, which costs file copies in large chunks
// a system call and a wake-up per 64 KiB.
struct WholeBuffer
{
    std::size_t size;
    std::size_t operator()(const boost::system::error_code& error, std::size_t done) const
    {
        return error || done >= size ? 0 : size - done;
    }
};

} // namespace

struct CTCPSocket::Core
{
    Core(asio::io_context& context, bool passive)
        : ioContext(context), strand(asio::make_strand(context)), socket(context),
          connectTimer(context)
    {
        if (!passive)
            resolver = std::make_unique<tcp::resolver>(context);
    }

    struct Write
    {
        const char* data;
        int length;
    };

    asio::io_context& ioContext;
    asio::strand<asio::io_context::executor_type> strand;
    tcp::socket socket;
    std::unique_ptr<tcp::resolver> resolver;
    asio::steady_timer connectTimer;

    std::atomic<bool> closing{false};
    std::atomic<bool> isOpen{false};     // mirrors socket.is_open() for other threads
    std::atomic<bool> errorReported{false};
    std::atomic<bool> connecting{false};
    std::atomic<bool> shutDown{false};   // the strand has closed the socket after disconnect
    std::atomic<int> pending{0};         // operations started and not completed
    std::atomic<int> running{0};         // handlers executing right now

    std::mutex writeLock;                // guards the three below
    std::deque<Write> writes;            // front is the write in flight when writeInFlight
    bool writeScheduled = false;
    bool writeInFlight = false;
};

// Wraps a completion handler: it runs through the strand, it never reaches the owner once
// disconnect has begun, and it always settles its pending count.
template <class Handler>
auto CTCPSocket::guarded(const std::shared_ptr<Core>& core, Handler handler)
{
    return asio::bind_executor(core->strand,
        [core, handler = std::move(handler)](auto&&... args) mutable {
            ++core->running;
            if (!core->closing)
                handler(std::forward<decltype(args)>(args)...);
            --core->pending;
            --core->running;
        });
}

CTCPSocket::CTCPSocket(INetworkService* service, int connectTimeoutMs, int disconnectWaitSteps)
    : m_service(service), m_connectTimeoutMs(connectTimeoutMs),
      m_disconnectWaitSteps(disconnectWaitSteps)
{
}

CTCPSocket::~CTCPSocket()
{
    // An owner that skipped disconnect or close must not leave handlers aimed at a dead object.
    if (m_core && !m_core->closing)
        disconnect();
    close();
}

bool CTCPSocket::open(const NetworkResultCallback& callback, bool passive)
{
    std::shared_ptr<Core> previous;
    {
        std::lock_guard<std::recursive_mutex> lock(m_operationLock);
        previous = m_core;
    }
    if (previous && !previous->closing)
        disconnect();

    std::lock_guard<std::recursive_mutex> lock(m_operationLock);
    if (!m_service)
        return false;
    try {
        m_core = std::make_shared<Core>(m_service->getIoContext(), passive);
    } catch (const std::exception&) {
        m_core.reset();
        return false;
    }
    m_callback = callback;
    m_closed = false;
    return true;
}

void CTCPSocket::close()
{
    std::shared_ptr<Core> core;
    {
        std::lock_guard<std::recursive_mutex> lock(m_operationLock);
        if (m_closed)
            return;
        core = m_core;
    }
    if (core && !core->closing)
        disconnect();

    std::lock_guard<std::recursive_mutex> lock(m_operationLock);
    m_closed = true;
    if (!m_core)
        return;
    if (m_core->shutDown) {
        m_core.reset();
        return;
    }
    // The strand has not closed the socket yet (its loop is busy or stopped): let the strand
    // release it, so the asio objects are never touched from two threads.
    auto last = std::move(m_core);
    auto keep = last;
    asio::post(keep->strand, [last = std::move(last)]() mutable {
        boost::system::error_code ignored;
        last->socket.close(ignored);
        last.reset();
    });
}

bool CTCPSocket::connect(const char* host, int port)
{
    std::shared_ptr<Core> core;
    bool fits = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_operationLock);
        core = m_core;
        if (!core || !core->resolver || core->closing)
            return false;
        const std::size_t length = host ? std::strlen(host) : 0;
        fits = length > 0 && length < sizeof(m_host);
        std::memset(m_host, 0, sizeof(m_host));
        if (host)
            std::strncpy(m_host, host, sizeof(m_host) - 1);
        m_port = port;
        ++core->pending;
    }

    if (!fits || port <= 0 || port > 65535) {
        // A cut host name would name another machine: refuse it as a failed connect.
        asio::post(core->strand, guarded(core, [this] {
            reportFailure(_NETWORKRESULT::CONNECT, CONNECTION_FAIL, TEXT_CONNECT_FAIL);
        }));
        return true;
    }

    const std::string hostName(m_host);
    asio::post(core->strand, guarded(core, [this, core, hostName] {
        // Numeric addresses skip the configured-family test, which ignores loopback addresses.
        boost::system::error_code parseError;
        asio::ip::make_address(hostName, parseError);
        const auto flags = parseError ? tcp::resolver::address_configured
                                      : tcp::resolver::numeric_host;
        ++core->pending;
        try {
            core->resolver->async_resolve(hostName, "", flags,
                guarded(core, [this](const boost::system::error_code& error,
                                     const tcp::resolver::results_type& endpoints) {
                    handle_resolve(error, endpoints);
                }));
        } catch (const std::exception&) {
            --core->pending;
            reportFailure(_NETWORKRESULT::CONNECT, CONNECTION_FAIL, TEXT_CONNECT_FAIL);
        }
    }));
    return true;
}

void CTCPSocket::handle_resolve(const boost::system::error_code& error,
                                const tcp::resolver::results_type& endpoints)
{
    std::shared_ptr<Core> core;
    int port = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_operationLock);
        core = m_core;
        port = m_port;
    }
    if (!core || core->closing)
        return;
    if (error || endpoints.empty()) {
        // Reported, so the owner is not left waiting for a connection that never comes.
        reportFailure(_NETWORKRESULT::CONNECT, CONNECTION_FAIL, TEXT_CONNECT_FAIL);
        return;
    }
    tcp::endpoint endpoint = endpoints.begin()->endpoint(); // only the first address is tried
    endpoint.port(static_cast<unsigned short>(port));
    startConnect(core, endpoint);
}

void CTCPSocket::startConnect(const std::shared_ptr<Core>& core, const tcp::endpoint& endpoint)
{
    ++core->pending;
    try {
        core->connecting = true;
        core->socket.async_connect(endpoint,
            guarded(core, [this](const boost::system::error_code& error) { onConnect(error); }));
        core->isOpen = core->socket.is_open();
    } catch (const std::exception&) {
        core->connecting = false;
        --core->pending;
        reportFailure(_NETWORKRESULT::CONNECT, CONNECTION_FAIL, TEXT_CONNECT_FAIL);
        return;
    }

    if (m_connectTimeoutMs > 0) {
        ++core->pending;
        core->connectTimer.expires_after(std::chrono::milliseconds(m_connectTimeoutMs));
        core->connectTimer.async_wait(
            guarded(core, [this, core](const boost::system::error_code& error) {
                if (error || !core->connecting)
                    return;
                // The first report wins; the aborted connect that follows stays silent.
                reportFailure(_NETWORKRESULT::CONNECT, CONNECTION_FAIL, TEXT_CONNECT_FAIL);
                boost::system::error_code ignored;
                core->socket.close(ignored);
                core->isOpen = false;
            }));
    }
}

void CTCPSocket::onConnect(const boost::system::error_code& error)
{
    std::shared_ptr<Core> core;
    {
        std::lock_guard<std::recursive_mutex> lock(m_operationLock);
        core = m_core;
    }
    if (!core)
        return;
    core->connecting = false;
    core->connectTimer.cancel();
    core->isOpen = core->socket.is_open();
    if (!error) {
        report(_NETWORKRESULT::CONNECT, NETWORK_OK, "", 0);
    } else if (isEndOfFile(error)) {
        reportFailure(_NETWORKRESULT::CONNECT, NETWORK_DISCONNECT, TEXT_DISCONNECT);
    } else {
        reportFailure(_NETWORKRESULT::CONNECT, CONNECTION_FAIL, TEXT_CONNECT_FAIL);
    }
}

void CTCPSocket::disconnect()
{
    std::shared_ptr<Core> core;
    {
        std::lock_guard<std::recursive_mutex> lock(m_operationLock);
        core = m_core;
        if (!core || core->closing)
            return;
        core->closing = true; // from here on nothing reaches the owner
    }

    auto shutdown = [core] {
        boost::system::error_code ignored;
        if (core->socket.is_open()) {
            core->socket.shutdown(tcp::socket::shutdown_both, ignored);
            core->socket.cancel(ignored);
            core->socket.close(ignored);
        }
        if (core->resolver)
            core->resolver->cancel();
        core->connectTimer.cancel();
        core->isOpen = false;
        {
            // Queued writes that never started will not complete: settle their counts here.
            std::lock_guard<std::mutex> lock(core->writeLock);
            const std::size_t keep = core->writeInFlight ? 1 : 0;
            while (core->writes.size() > keep) {
                core->writes.pop_back();
                --core->pending;
            }
        }
        core->shutDown = true;
    };

    const bool onStrand = core->strand.running_in_this_thread();
    if (onStrand)
        shutdown();
    else
        asio::post(core->strand, shutdown);

    if (onStrand)
        return; // called from one of our own handlers: waiting here could never end

    // Wait until the strand closed the socket and every started operation has completed; when
    // the loop no longer runs, only handlers already executing are waited for.
    for (int step = 0; step < m_disconnectWaitSteps; ++step) {
        const bool loopStopped = core->ioContext.stopped();
        if (core->running == 0 && (loopStopped || (core->shutDown && core->pending <= 0)))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(WAIT_STEP_MS));
    }
}

bool CTCPSocket::send(void* data, int length)
{
    if (length < 0 || (!data && length > 0))
        return false;
    std::shared_ptr<Core> core;
    {
        std::lock_guard<std::recursive_mutex> lock(m_operationLock);
        core = m_core;
        if (!core || core->closing || !core->isOpen)
            return false;
        std::lock_guard<std::mutex> writeLock(core->writeLock);
        ++core->pending;
        core->writes.push_back({static_cast<const char*>(data), length});
        if (core->writeScheduled)
            return true;
        core->writeScheduled = true;
    }
    asio::post(core->strand, [this, core] {
        if (!core->closing)
            startWrite(core);
    });
    return true;
}

void CTCPSocket::startWrite(const std::shared_ptr<Core>& core)
{
    Core::Write next{};
    {
        std::lock_guard<std::mutex> lock(core->writeLock);
        if (core->writes.empty()) {
            core->writeScheduled = false;
            return;
        }
        next = core->writes.front();
        core->writeInFlight = true;
    }
    try {
        asio::async_write(core->socket, asio::buffer(next.data, static_cast<std::size_t>(next.length)),
            WholeBuffer{static_cast<std::size_t>(next.length)},
            guarded(core, [this](const boost::system::error_code& error, std::size_t bytes) {
                onWrite(error, bytes);
            }));
    } catch (const std::exception&) {
        {
            std::lock_guard<std::mutex> lock(core->writeLock);
            core->pending -= static_cast<int>(core->writes.size());
            core->writes.clear();
            core->writeInFlight = false;
            core->writeScheduled = false;
        }
        reportFailure(_NETWORKRESULT::SEND, PACKET_SEND_FAIL, TEXT_SEND_FAIL);
    }
}

void CTCPSocket::onWrite(const boost::system::error_code& error, std::size_t bytes)
{
    std::shared_ptr<Core> core;
    {
        std::lock_guard<std::recursive_mutex> lock(m_operationLock);
        core = m_core;
    }
    if (!core)
        return;
    bool more = false;
    {
        std::lock_guard<std::mutex> lock(core->writeLock);
        if (!core->writes.empty())
            core->writes.pop_front();
        core->writeInFlight = false;
        if (error) {
            // The connection is broken: the rest of the queue will never be written.
            core->pending -= static_cast<int>(core->writes.size());
            core->writes.clear();
        }
        more = !core->writes.empty();
        if (!more)
            core->writeScheduled = false;
    }
    if (more)
        startWrite(core); // started before the report, so completions keep their order

    if (!error)
        report(_NETWORKRESULT::SEND, NETWORK_OK, "", static_cast<int>(bytes));
    else if (isEndOfFile(error))
        reportFailure(_NETWORKRESULT::SEND, NETWORK_DISCONNECT, TEXT_DISCONNECT);
    else
        reportFailure(_NETWORKRESULT::SEND, PACKET_SEND_FAIL, TEXT_SEND_FAIL);
}

bool CTCPSocket::receive(void* buffer, int length)
{
    if (length < 0 || (!buffer && length > 0))
        return false;
    std::shared_ptr<Core> core;
    {
        std::lock_guard<std::recursive_mutex> lock(m_operationLock);
        core = m_core;
        if (!core || core->closing || !core->isOpen)
            return false;
        ++core->pending;
    }

    auto start = [this, core, buffer, length]() -> bool {
        if (core->closing) {
            --core->pending;
            return false;
        }
        try {
            asio::async_read(core->socket, asio::buffer(buffer, static_cast<std::size_t>(length)),
                WholeBuffer{static_cast<std::size_t>(length)},
                guarded(core, [this](const boost::system::error_code& error, std::size_t bytes) {
                    onRead(error, bytes);
                }));
            return true;
        } catch (const std::exception&) {
            --core->pending;
            reportFailure(_NETWORKRESULT::RECEIVE, PACKET_RECEIVE_FAIL, TEXT_RECEIVE_FAIL);
            return false;
        }
    };
    if (core->strand.running_in_this_thread())
        return start();
    asio::post(core->strand, std::move(start));
    return true;
}

void CTCPSocket::onRead(const boost::system::error_code& error, std::size_t bytes)
{
    if (!error) {
        report(_NETWORKRESULT::RECEIVE, NETWORK_OK, "", static_cast<int>(bytes));
        return;
    }
    // Only the number counts here, whatever the category.
    switch (error.value()) {
    case 97:
        reportFailure(_NETWORKRESULT::RECEIVE, CONNECTION_LOST, TEXT_CONNECTION_LOST);
        break;
    case 2:
        reportFailure(_NETWORKRESULT::RECEIVE, NETWORK_DISCONNECT, TEXT_DISCONNECT);
        break;
    default:
        reportFailure(_NETWORKRESULT::RECEIVE, PACKET_RECEIVE_FAIL, TEXT_RECEIVE_FAIL);
        break;
    }
}

void CTCPSocket::notify(_NETWORKRESULT* result)
{
    std::shared_ptr<Core> core;
    {
        std::lock_guard<std::recursive_mutex> lock(m_operationLock);
        core = m_core;
    }
    if (!core || core->closing || !m_callback)
        return;
    m_callback(result);
}

void CTCPSocket::report(int type, int error, const char* text, int length)
{
    _NETWORKRESULT result;
    result.type = type;
    result.error = error;
    std::strncpy(result.text, text, sizeof(result.text) - 1);
    result.length = error == NETWORK_OK ? length : 0;
    notify(&result);
}

void CTCPSocket::reportFailure(int type, int error, const char* text)
{
    std::shared_ptr<Core> core;
    {
        std::lock_guard<std::recursive_mutex> lock(m_operationLock);
        core = m_core;
    }
    if (!core || core->errorReported.exchange(true))
        return;
    report(type, error, text, 0);
}

bool CTCPSocket::isClosed()
{
    std::lock_guard<std::recursive_mutex> lock(m_operationLock);
    return !m_core || !m_core->isOpen;
}

tcp::socket* CTCPSocket::getSocket()
{
    std::lock_guard<std::recursive_mutex> lock(m_operationLock);
    return m_core ? &m_core->socket : nullptr;
}

int CTCPSocket::pendingCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_operationLock);
    return m_core ? m_core->pending.load() : 0;
}
