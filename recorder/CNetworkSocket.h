// Abstract socket of the recorder connection and the result record of its one callback.
#pragma once

#include <QObject>

#include <boost/asio/ip/tcp.hpp>

#include <functional>

// One outcome of a socket operation; lives on the reporter's stack for the call only.
struct _NETWORKRESULT
{
    enum TYPE { CONNECT = 0, RECEIVE = 1, SEND = 2 };
    int type = CONNECT;
    int error = 0;      // 0 success, else a code of CTCPSocket::ERRORCODE
    char text[512] = {}; // failure text, empty on success
    int length = 0;     // bytes moved by a successful receive or send
};

using NetworkResultCallback = std::function<void(_NETWORKRESULT*)>;

class CNetworkSocket : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~CNetworkSocket() override = default;

    virtual bool open(const NetworkResultCallback& callback, bool passive) = 0;
    virtual void close() = 0;
    virtual bool connect(const char* host, int port) = 0;
    virtual void disconnect() = 0;
    virtual bool send(void* data, int length) = 0;
    virtual bool receive(void* buffer, int length) = 0;
    virtual bool isClosed() = 0;
    virtual boost::asio::ip::tcp::socket* getSocket() = 0;
};
