// The simulator's web service: "/cgi-bin/getparam.cgi?auth_64=...&cmd=ftpsvr&port=..." answers
// lines CAM_MAX=n and OK [...] or ERROR [...].
#include "CSimulatorHttpSession.h"

#include <QByteArray>

#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace asio = boost::asio;

namespace {

// The capacity of m_in. A request head that fills it without reaching its blank line ends the read
// with not_found, which start() answers with 431.
constexpr std::size_t MAX_HEAD = 16 * 1024;
const char* const PATH = "/cgi-bin/getparam.cgi";

std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    // The "\r" counts as blank only at the end: std::getline() cuts at "\n" and leaves it there.
    const auto e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string base64(const std::string& text)
{
    return QByteArray(text.data(), int(text.size())).toBase64().toStdString();
}

} // namespace

CSimulatorHttpSession::CSimulatorHttpSession(CRecorderSimulator& owner, asio::ip::tcp::socket socket)
    : m_owner(owner), m_socket(std::move(socket)), m_in(MAX_HEAD)
{
}

// The connection serves one request: start() reads the head, respond() judges it and reply()
// writes the answer and closes. Each handler holds self, so the object must be owned by a
// shared_ptr and lives until the last handler has run.
void CSimulatorHttpSession::start()
{
    auto self = shared_from_this();
    asio::async_read_until(m_socket, m_in, "\r\n\r\n",
        [this, self](const boost::system::error_code& error, std::size_t n) {
            if (error) {
                if (error == asio::error::not_found)
                    reply(431, "Request Header Fields Too Large", "");
                return;
            }
            // The read may have taken in more than the head; n ends just behind the blank line, so
            // only that much is copied.
            std::string head(asio::buffers_begin(m_in.data()), asio::buffers_begin(m_in.data()) + n);
            respond(head);
        });
}

std::string CSimulatorHttpSession::percentDecode(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "%" without two hex digits behind it stays as it is: "%41" becomes "A", "%4" remains
        // "%4". A "+" is not turned into a space.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::map<std::string, std::string> CSimulatorHttpSession::parseQuery(const std::string& query)
{
    std::map<std::string, std::string> out;
    std::stringstream in(query);
    std::string pair;
    // Pairs are split before decoding, so an encoded "&" or "=" stays part of its value. When a
    // key repeats, the last value wins.
    while (std::getline(in, pair, '&')) {
        const auto eq = pair.find('=');
        if (eq == std::string::npos)
            out[percentDecode(pair)] = "";
        else
            out[percentDecode(pair.substr(0, eq))] = percentDecode(pair.substr(eq + 1));
    }
    return out;
}

void CSimulatorHttpSession::respond(const std::string& head)
{
    const auto& o = m_owner.options();
    std::istringstream lines(head);
    std::string requestLine;
    std::getline(lines, requestLine);
    std::istringstream parts(trim(requestLine));
    std::string method, target, version;
    parts >> method >> target >> version;

    std::map<std::string, std::string> headers;
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(':');
        if (colon != std::string::npos)
            headers[lower(trim(line.substr(0, colon)))] = trim(line.substr(colon + 1));
    }

    CRecorderSimulator::HttpRequest log{target, false, false, "", 0, 0, ""};
    // Each outcome passes through here, so the request is logged with its final status before the
    // answer starts on its way.
    auto finish = [&](int status, const std::string& reason, const std::string& body,
                      const std::string& extra = {}) {
        log.status = status;
        log.body = body;
        m_owner.logHttp(log);
        reply(status, reason, body, extra);
    };

    const auto question = target.find('?');
    const std::string path = target.substr(0, question);
    if (method != "GET" || path != PATH) {
        finish(404, "Not Found", "");
        return;
    }

    const std::string expected = "Basic " + base64(o.user + ":" + o.password);
    // Worked out even when the options do not demand Basic authentication, because the log records
    // it either way.
    log.basicAuthOk = headers.count("authorization") && headers["authorization"] == expected;
    if (o.httpBasicAuth && !log.basicAuthOk) {
        finish(401, "Unauthorized", "", "WWW-Authenticate: Basic realm=\"recorder\"\r\n");
        return;
    }

    // Without a "?" the position is npos, and npos + 1 wraps to 0, which would parse the whole
    // target as a query.
    auto query = parseQuery(question == std::string::npos ? "" : target.substr(question + 1));
    const QByteArray decoded = QByteArray::fromBase64(QByteArray::fromStdString(query["auth_64"]));
    log.auth64Ok = decoded.toStdString() == o.user + ":" + o.password;
    log.command = query["cmd"];
    const std::string portText = query["port"];
    // The tests run from left to right and protect std::stoi: digits only, and at most five of
    // them, so it neither throws nor overflows. "99999" gets through to the range test and fails
    // there.
    const bool portOk = !portText.empty() && portText.size() <= 5
        && std::all_of(portText.begin(), portText.end(), [](unsigned char c) { return std::isdigit(c); })
        && std::stoi(portText) > 0 && std::stoi(portText) <= 65535;
    log.ftpPort = portOk ? std::stoi(portText) : 0;

    std::string body;
    // A configured body replaces the verdict altogether; otherwise the first failing check names
    // the error, account before command before port.
    if (!o.httpBody.empty())
        body = o.httpBody;
    else if (!log.auth64Ok)
        body = "ERROR [Authentication failed]\r\n";
    else if (log.command != "ftpsvr")
        body = "ERROR [Unknown command]\r\n";
    else if (!portOk)
        body = "ERROR [Invalid port]\r\n";
    else
        body = "CAM_MAX=" + std::to_string(o.cameras) + "\r\nOK [FTP server started]\r\n";
    const int status = o.httpStatus;
    finish(status, status == 200 ? "OK" : "Error", body);
}

void CSimulatorHttpSession::reply(int status, const std::string& reason, const std::string& body,
                                  const std::string& extraHeaders)
{
    // Kept in a member because asio::buffer() only refers to the bytes, which must stay in place
    // until the write has finished.
    m_out = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n" + extraHeaders
          + "Content-Type: text/plain\r\nContent-Length: " + std::to_string(body.size())
          + "\r\nConnection: close\r\n\r\n" + body;
    auto self = shared_from_this();
    asio::async_write(m_socket, asio::buffer(m_out),
        [this, self](const boost::system::error_code&, std::size_t) {
            boost::system::error_code ignored;
            m_socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
            m_socket.close(ignored);
        });
}
