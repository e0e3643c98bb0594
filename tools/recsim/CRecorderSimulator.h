// A recorder on 127.0.0.1 for tests and scripted runs: it speaks the recorder's side of the TCP
// protocol (device information, login, recorded range, calendar, file index, file copy in chunks,
// keep-alive, channel close) over the .ssf files of a folder, answers the web request that
// switches the FTP service on, and can be told to misbehave in one way at a time.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CSimulatorSession;
class CSimulatorHttpSession;

class CRecorderSimulator
{
public:
    enum class FAULT {
        NONE,
        REFUSE_LOGIN,            // every login refused with status value (default: wrong password)
        DEVICE_INFO_UNSUPPORTED, // the device information request is answered "not supported"
        SLOW_ANSWERS,            // each request handled value milliseconds late (order kept)
        IGNORE_KEEPALIVE,        // keep-alive requests get no answer
        GO_SILENT,               // nothing is answered once logged in, or from request number
                                 // value on when value > 0; the connection stays open
        CUT_DURING_COPY,         // the connection is closed after value bytes of file payload
        RESET_DURING_COPY,       // the same with a TCP reset
        CUT_AFTER_REQUESTS,      // the connection is closed when request number value arrives
        OVERSIZED_BODY,          // answers to code announce value body bytes and send none
        SHORT_BODY,              // answers to code are cut to value body bytes (length field too)
        SHORT_BODY_FIRST,        // answers to code come twice: cut as for SHORT_BODY, then whole
        GARBAGE_BODY,            // answer bodies to code are replaced by random bytes
        BAD_COUNTS,              // the counts in answers to code claim value entries
        REPLACE_BODY,            // answers to code carry body instead of their own, with status
                                 // value when value is not 0 (for replies no recorder would send)
        STALL_DURING_COPY,       // file payload stops after value bytes of the connection's
                                 // payload; everything else is still answered
        SLOW_COPY,               // one file copy chunk every value milliseconds (default 20)
        PACED_ANSWERS,           // requests handled one at a time, value milliseconds apart
                                 // (default 50): a recorder slower than its callers
    };

    struct Fault
    {
        Fault(FAULT k = FAULT::NONE, int64_t v = 0, uint32_t c = 0, std::vector<uint8_t> b = {})
            : kind(k), value(v), code(c), body(std::move(b))
        {
        }
        FAULT kind;
        int64_t value;  // 0 picks the fault's default
        uint32_t code;  // request code the body faults apply to; 0: file index
        std::vector<uint8_t> body; // REPLACE_BODY only
    };

    struct Options
    {
        std::string folder;   // site folder with yyyymmdd day folders
        int port = 0;         // 0: any free port
        int httpPort = 0;     // 0: any free port, -1: no web service
        std::string user = "admin";
        std::string password;
        int cameras = 16;     // above 32 the recorder expects the 64-channel request forms
        int multiSyncVersion = 3;
        std::string deviceInfoText; // empty: built from cameras and multiSyncVersion
        uint64_t permissionMask = ~0ull;
        int chunkSize = 64 * 1024; // file copy payload per chunk; 0 or less: the largest allowed
        bool httpBasicAuth = true; // the web service asks for the account first
        int httpStatus = 200;      // status of the switch answer
        std::string httpBody;      // replaces the switch answer's body when not empty
        Fault fault;
    };

    struct Request
    {
        int connection;
        uint32_t code;
        uint32_t status;
        std::vector<uint8_t> body;
        std::chrono::steady_clock::time_point at = {}; // when it was logged
    };

    struct Copy
    {
        int connection;
        int channel, date, time;
        uint64_t total;
        uint64_t sent;
        bool completed;
    };

    struct HttpRequest
    {
        std::string target;
        bool basicAuthOk;
        bool auth64Ok;
        std::string command;
        int ftpPort;
        int status;
        std::string body;
    };

    static constexpr uint32_t STATUS_OK = 1;
    static constexpr uint32_t STATUS_PERMISSION = 0xF0010001;
    static constexpr uint32_t STATUS_BAD_ACCOUNT = 0xF0010003;
    static constexpr uint32_t STATUS_UNSUPPORTED = 0xF00F0001;
    static constexpr uint32_t STATUS_NO_SUCH_FILE = 0xF0060002;
    static constexpr int MAX_BODY = 5 * 1024 * 1024;        // largest body a client accepts
    static constexpr int MAX_CHUNK = MAX_BODY - 5;          // largest file copy payload
    static constexpr int MAX_REQUEST_BODY = 64 * 1024;

    explicit CRecorderSimulator(Options options);
    ~CRecorderSimulator();

    // Binds 127.0.0.1 and starts serving on a thread of its own.
    bool start(std::string* error = nullptr);
    void stop();
    int port() const { return m_port; }
    int httpPort() const { return m_httpPort; }

    void setFault(const Fault& fault);
    Fault fault() const;
    std::shared_ptr<const Fault> currentFault() const;
    // Ends every open connection now, orderly or with a reset.
    void closeConnections(bool reset = false);
    // Writes bytes as they are to every open connection, between the answers (unasked replies,
    // stream data, broken packets). Returns the number of connections written to.
    int sendRaw(const std::vector<uint8_t>& bytes);

    std::vector<Request> requests() const;
    std::vector<Request> requests(uint32_t code) const;
    bool waitForRequests(uint32_t code, std::size_t count, int timeoutMs = 120000) const;
    std::vector<std::string> violations() const;
    std::vector<Copy> copies() const;
    bool waitForCopies(std::size_t completed, int timeoutMs = 120000) const;
    std::vector<HttpRequest> httpRequests() const;
    // Requests handled (answered or not) on every connection so far, and the most that had
    // come in and were not handled yet on any one connection.
    std::size_t handledRequests() const { return m_handled; }
    std::size_t mostWaitingRequests() const;
    int connectionCount() const { return m_connections; }
    int openConnections() const { return m_open; }
    bool waitForOpenConnections(int count, int timeoutMs = 120000) const;

    const Options& options() const { return m_options; }

    // Used by the sessions on the simulator's thread.
    void logRequest(const Request& request);
    void logWaiting(std::size_t count);
    void logHandled() { ++m_handled; }
    void logViolation(int connection, const std::string& text);
    int logCopyStart(const Copy& copy);
    void logCopyProgress(int index, uint64_t sent, bool completed);
    void logHttp(const HttpRequest& request);
    void sessionClosed();
    boost::asio::io_context& ioContext() { return m_context; }

private:
    void acceptNext();
    void acceptNextHttp();

    Options m_options;
    boost::asio::io_context m_context;
    std::unique_ptr<boost::asio::ip::tcp::acceptor> m_acceptor;
    std::unique_ptr<boost::asio::ip::tcp::acceptor> m_httpAcceptor;
    std::unique_ptr<std::thread> m_thread;
    std::vector<std::weak_ptr<CSimulatorSession>> m_sessions; // simulator thread only
    std::atomic<int> m_port{0};
    std::atomic<int> m_httpPort{0};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_open{0};
    std::atomic<std::size_t> m_handled{0};

    mutable std::mutex m_faultLock;
    std::shared_ptr<const Fault> m_fault;

    mutable std::mutex m_logLock;
    mutable std::condition_variable m_logChanged;
    std::vector<Request> m_requests;
    std::vector<std::string> m_violations;
    std::vector<Copy> m_copies;
    std::vector<HttpRequest> m_http;
    std::size_t m_mostWaiting = 0;
};
