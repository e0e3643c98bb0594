// A plain blocking TCP peer on 127.0.0.1 for the socket tests: it accepts, reads and writes
// exactly what a test tells it to, and can end a connection gracefully or with a reset.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/socket_base.hpp>
#include <boost/asio/write.hpp>

#include <memory>
#include <vector>

class LoopbackPeer
{
public:
    explicit LoopbackPeer(int backlog = boost::asio::socket_base::max_listen_connections)
        : m_acceptor(m_context)
    {
        using boost::asio::ip::tcp;
        const tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), 0);
        m_acceptor.open(endpoint.protocol());
        m_acceptor.set_option(tcp::acceptor::reuse_address(true));
        m_acceptor.bind(endpoint);
        m_acceptor.listen(backlog);
    }

    int port() const { return m_acceptor.local_endpoint().port(); }

    boost::asio::ip::tcp::socket accept()
    {
        boost::asio::ip::tcp::socket s(m_context);
        m_acceptor.accept(s);
        s.set_option(boost::asio::ip::tcp::no_delay(true));
        return s;
    }

    static std::vector<char> readExactly(boost::asio::ip::tcp::socket& s, std::size_t n)
    {
        std::vector<char> data(n);
        boost::asio::read(s, boost::asio::buffer(data));
        return data;
    }

    static void writeAll(boost::asio::ip::tcp::socket& s, const std::vector<char>& data)
    {
        boost::asio::write(s, boost::asio::buffer(data));
    }

    // Ends the connection with a TCP reset instead of an orderly close.
    static void reset(boost::asio::ip::tcp::socket& s)
    {
        s.set_option(boost::asio::socket_base::linger(true, 0));
        s.close();
    }

    boost::asio::io_context& context() { return m_context; }

private:
    boost::asio::io_context m_context;
    boost::asio::ip::tcp::acceptor m_acceptor;
};

// A port held bound but not listening, so a connect to it is refused for the test's duration.
class UnusedPort
{
public:
    UnusedPort() : m_socket(m_context)
    {
        using boost::asio::ip::tcp;
        m_socket.open(tcp::v4());
        m_socket.bind(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    }
    int port() const { return m_socket.local_endpoint().port(); }

private:
    boost::asio::io_context m_context;
    boost::asio::ip::tcp::socket m_socket;
};
