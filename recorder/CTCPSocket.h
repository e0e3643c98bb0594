// TCP socket of one recorder connection: connects, writes whole packets in the order given,
// reads exact byte counts into the owner's buffers and reports through one callback.
#pragma once

#include "CNetworkSocket.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

#include <memory>
#include <mutex>

class INetworkService;

class CTCPSocket : public CNetworkSocket
{
    Q_OBJECT
public:
    // Failure codes of a _NETWORKRESULT.
    enum ERRORCODE {
        NETWORK_OK = 0,
        NETWORK_DISCONNECT = 1,   // "Network Disconnect."
        CONNECTION_FAIL = 2,      // "Connection fail."
        CONNECTION_LOST = 3,      // "Network Connection Lost."
        PACKET_SEND_FAIL = 4,     // "Packet Send fail."
        PACKET_RECEIVE_FAIL = 5,  // "Packet Receive fail."
    };

    static constexpr int HOST_SIZE = 256;
    static constexpr int WAIT_STEP_MS = 50;
    static constexpr int DEFAULT_DISCONNECT_WAIT_STEPS = 201;

    // connectTimeoutMs 0 leaves the connect to the operating system's own limit.
    explicit CTCPSocket(INetworkService* service, int connectTimeoutMs = 0,
                        int disconnectWaitSteps = DEFAULT_DISCONNECT_WAIT_STEPS);
    ~CTCPSocket() override;

    bool open(const NetworkResultCallback& callback, bool passive) override;
    void close() override;
    bool connect(const char* host, int port) override;
    void disconnect() override;
    bool send(void* data, int length) override;
    bool receive(void* buffer, int length) override;
    bool isClosed() override;
    boost::asio::ip::tcp::socket* getSocket() override;

    // Operations started and not yet completed (diagnostics and tests).
    int pendingCount() const;
    // The host as stored for the connect, cut to the field's size.
    const char* host() const { return m_host; }

protected:
    virtual void onConnect(const boost::system::error_code& error);
    virtual void onWrite(const boost::system::error_code& error, std::size_t bytes);
    virtual void onRead(const boost::system::error_code& error, std::size_t bytes);
    virtual void notify(_NETWORKRESULT* result);

    void handle_resolve(const boost::system::error_code& error,
                        const boost::asio::ip::tcp::resolver::results_type& endpoints);

private:
    struct Core;

    template <class Handler> auto guarded(const std::shared_ptr<Core>& core, Handler handler);
    void reportFailure(int type, int error, const char* text);
    void report(int type, int error, const char* text, int length);
    void startWrite(const std::shared_ptr<Core>& core);
    void startConnect(const std::shared_ptr<Core>& core,
                      const boost::asio::ip::tcp::endpoint& endpoint);

    NetworkResultCallback m_callback;
    INetworkService* m_service;
    // Socket, resolver, strand and the state that handlers still reach after the owner let go.
    std::shared_ptr<Core> m_core;
    bool m_closed = false;
    int m_port = 0;
    mutable std::recursive_mutex m_operationLock;
    char m_host[HOST_SIZE] = {};
    const int m_connectTimeoutMs;
    const int m_disconnectWaitSteps;
};
