// One connection to the simulator's web service: answers the request that switches the
// recorder's FTP service on, after checking the account twice (HTTP Basic and auth_64).
#pragma once

#include "CRecorderSimulator.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/streambuf.hpp>

#include <map>
#include <memory>
#include <string>

class CSimulatorHttpSession : public std::enable_shared_from_this<CSimulatorHttpSession>
{
public:
    CSimulatorHttpSession(CRecorderSimulator& owner, boost::asio::ip::tcp::socket socket);
    void start();

    // Exposed for tests of the request parsing.
    static std::string percentDecode(const std::string& text);
    static std::map<std::string, std::string> parseQuery(const std::string& query);

private:
    void respond(const std::string& head);
    void reply(int status, const std::string& reason, const std::string& body,
               const std::string& extraHeaders = {});

    CRecorderSimulator& m_owner;
    boost::asio::ip::tcp::socket m_socket;
    boost::asio::streambuf m_in;
    std::string m_out;
};
