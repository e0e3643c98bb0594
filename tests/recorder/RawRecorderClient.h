// A bare protocol peer for the simulator tests: writes packets as given and reads replies with a
// time limit, without any of the protocol client's logic.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

class RawRecorderClient
{
public:
    struct Reply
    {
        uint32_t code = 0, status = 0, length = 0;
        std::vector<uint8_t> body;
    };

    explicit RawRecorderClient(int port) : m_socket(m_context)
    {
        m_socket.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    }

    void send(const std::vector<char>& packet)
    {
        boost::asio::write(m_socket, boost::asio::buffer(packet));
    }

    // Reads exactly n bytes; false on a timeout, end of stream or error (see lastError()).
    bool read(void* into, std::size_t n, int timeoutMs)
    {
        bool done = false;
        m_error = {};
        boost::asio::async_read(m_socket, boost::asio::buffer(into, n),
            [&](const boost::system::error_code& e, std::size_t) {
                m_error = e;
                done = true;
            });
        m_context.restart();
        m_context.run_for(std::chrono::milliseconds(timeoutMs));
        if (!done) {
            m_socket.cancel();
            m_context.restart();
            m_context.run();
            m_timedOut = true;
            return false;
        }
        m_timedOut = false;
        return !m_error;
    }

    // The next reply; nothing when none arrives in time or the connection ends.
    std::optional<Reply> reply(int timeoutMs = 3000, bool readBody = true)
    {
        uint8_t h[12];
        if (!read(h, 12, timeoutMs))
            return std::nullopt;
        Reply r;
        r.code = be(h);
        r.status = be(h + 4);
        r.length = be(h + 8);
        if (readBody) {
            r.body.resize(r.length);
            if (r.length && !read(r.body.data(), r.length, timeoutMs))
                return std::nullopt;
        }
        return r;
    }

    static uint32_t be(const uint8_t* p)
    {
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }

    bool timedOut() const { return m_timedOut; }
    boost::system::error_code lastError() const { return m_error; }

private:
    boost::asio::io_context m_context;
    boost::asio::ip::tcp::socket m_socket;
    boost::system::error_code m_error;
    bool m_timedOut = false;
};
