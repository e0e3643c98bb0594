// The HTTP helper against a small web server of the test's own on 127.0.0.1, and against the
// recorder simulator's web service.
#include "CRecorderSimulator.h"
#include "HTTPSource.h"
#include "TestEnvironment.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>

namespace {

constexpr int kPatienceMs = 20000;

// Reads each request head and hands it with its socket to the test's handler; the handler writes
// the answer, now or later.
class WebServer
{
public:
    using Handler = std::function<void(QTcpSocket*, const QByteArray& head)>;

    // The server lives in the test's own thread, so it accepts and answers only while the test
    // processes events. Port 0 lets the system choose a free one. The check is an EXPECT because
    // an ASSERT cannot return from a constructor.
    explicit WebServer(Handler handler) : m_handler(std::move(handler))
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal can stand for several waiting connections, so the loop takes them all.
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                ++m_connections;
                // Collects one connection's request across several reads. It is on the heap
                // because the handlers share it, and it is freed when the socket is destroyed.
                auto* head = new QByteArray;
                QObject::connect(s, &QObject::destroyed, [head] { delete head; });
                QObject::connect(s, &QTcpSocket::readyRead, [this, s, head] {
                    // A complete head is handled once and later bytes are ignored, so each
                    // connection gets one answer at most. The end is recognised only when the
                    // bytes read so far stop at the blank line, which suits requests without a
                    // body, such as GET.
                    if (head->endsWith("\r\n\r\n"))
                        return;
                    head->append(s->readAll());
                    // Set by the first bytes to arrive on any connection and then kept, even if
                    // they never become a full request head.
                    if (!m_firstBytes.size())
                        m_firstBytes = *head;
                    if (head->endsWith("\r\n\r\n")) {
                        // Recorded before the handler runs, so heads() counts a request that the
                        // handler leaves unanswered.
                        m_heads.append(*head);
                        m_handler(s, *head);
                    } else if (head->size() && static_cast<unsigned char>(head->at(0)) == 0x16) {
                        // Closing makes the client fail promptly; otherwise it would go on waiting
                        // for a handshake reply.
                        s->disconnectFromHost(); // a TLS greeting: this server speaks plain HTTP
                    }
                });
                // The socket belongs to m_server and would otherwise stay until the server goes.
                // Deletion is deferred because the socket is still emitting this signal.
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    int port() const { return m_server.serverPort(); }
    const QList<QByteArray>& heads() const { return m_heads; }
    QByteArray firstBytes() const { return m_firstBytes; }
    int connections() const { return m_connections; }

    // The headers text must be empty or end each header with CRLF, because Content-Length is
    // joined straight onto it. The order is the caller's headers, Content-Length, then Connection,
    // and the lines expected by the tests depend on that order.
    static void answer(QTcpSocket* s, const QByteArray& status, const QByteArray& headers, const QByteArray& body,
                       bool close = true)
    {
        s->write("HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + QByteArray::number(body.size())
                 + "\r\n" + (close ? "Connection: close\r\n" : "") + "\r\n" + body);
        // Qt sends what is still waiting to be written before it closes, so the answer is not cut
        // short.
        if (close)
            s->disconnectFromHost();
    }

private:
    QTcpServer m_server;
    Handler m_handler;
    QList<QByteArray> m_heads;
    QByteArray m_firstBytes;
    int m_connections = 0;
};

// Zero calls and code -1 mean that no callback has come yet. The lines are a copy taken during the
// callback, while pointer keeps only the address that was passed, for comparison.
struct Outcome {
    int calls = 0;
    int code = -1;
    std::vector<std::string> lines;
    std::vector<std::string>* pointer = nullptr;
};

// The callback holds a reference to o, so the Outcome must stay alive until the request has called
// back or its HTTPSource is gone.
IHTTPSOCKET::Callback recordInto(Outcome& o)
{
    return [&o](std::vector<std::string>* lines, _ERRORCODE code) {
        ++o.calls;
        o.code = code;
        o.pointer = lines;
        o.lines = *lines;
    };
}

// Finished means called back, plus a short settle so that a second call would be seen.
void waitDone(const Outcome& o)
{
    // A timeout leaves only this helper; the test goes on and its own checks then fail on the
    // untouched Outcome.
    ASSERT_TRUE(waitFor([&] { return o.calls > 0; }, kPatienceMs)) << "no callback";
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

using Lines = std::vector<std::string>;

} // namespace

// The given port appears in each URL, for https too, and http is the scheme when the host text
// names none.
TEST(HTTPSource, UrlFromHostText)
{
    const struct { const char* host; const char* url; } cases[] = {
        {"127.0.0.1", "http://127.0.0.1:8080/cgi-bin/a.cgi?x=1"},
        {"http://127.0.0.1", "http://127.0.0.1:8080/cgi-bin/a.cgi?x=1"},
        {"https://10.0.0.5", "https://10.0.0.5:8080/cgi-bin/a.cgi?x=1"},
        {"http://http://host", "http://host:8080/cgi-bin/a.cgi?x=1"},     // after the last prefix
        {"recorder.local", "http://recorder.local:8080/cgi-bin/a.cgi?x=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HTTPSource::buildUrlText(c.host, 8080, "/cgi-bin/a.cgi?x=1").toStdString(), c.url) << c.host;
}

TEST(HTTPSource, HeaderValuesThenBodyLinesInOnePiece)
{
    WebServer server([](QTcpSocket* s, const QByteArray&) {
        WebServer::answer(s, "200 OK", "Content-Type: text/plain\r\nX-Unit: 7\r\n", "CAM_MAX=16\r\nOK [started]\r\n");
    });
    HTTPSource http(IHTTPSOCKET::MODEL_AUTHENTICATE);
    Outcome o;
    EXPECT_TRUE(http.request("127.0.0.1", server.port(), "/cgi-bin/getparam.cgi?cmd=ftpsvr", recordInto(o), "admin", "pw"));
    waitDone(o);
    EXPECT_EQ(o.calls, 1);
    EXPECT_EQ(o.code, HTTP_NO_ERROR);
    // The callback receives the helper's own list and not a copy, so what it points to lives only
    // as long as the helper.
    EXPECT_EQ(o.pointer, &http.lines());
    // Header values come first, without their names and in the order sent; the status line is left
    // out. The body is 12 + 14 = 26 bytes, which is the third value. The text after the final CRLF
    // is empty and gives the closing empty line.
    EXPECT_EQ(o.lines, (Lines{"text/plain", "7", "26", "close", "CAM_MAX=16", "OK [started]", ""}));
    ASSERT_EQ(server.heads().size(), 1);
    EXPECT_TRUE(server.heads()[0].startsWith("GET /cgi-bin/getparam.cgi?cmd=ftpsvr HTTP/1.1\r\n"));
}

TEST(HTTPSource, BodyInPiecesKeepsHeadersFirstAndOnce)
{
    // The second piece goes out only after the first has been turned into lines, so the reply
    // reaches the helper in two readyRead signals, with a line cut between them.
    QPointer<QTcpSocket> peer;
    WebServer server([&](QTcpSocket* s, const QByteArray&) {
        peer = s;
        // The promised 16 bytes are the 7 sent here, "one", CRLF and "tw", plus the 9 that the
        // test sends later.
        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 16\r\nConnection: close\r\n\r\n"
                 "one\r\ntw");
    });
    HTTPSource http(IHTTPSOCKET::MODEL_AUTHENTICATE);
    Outcome o;
    http.request("127.0.0.1", server.port(), "/", recordInto(o), "", "");
    // Five lines are the three header values, "one" and "tw", so reaching five proves that the
    // first piece has been split before the rest is sent.
    ASSERT_TRUE(waitFor([&] { return http.lines().size() >= 5; }, kPatienceMs));
    ASSERT_TRUE(peer);
    peer->write("o\nthree\r\n");
    peer->disconnectFromHost();
    waitDone(o);
    EXPECT_EQ(o.code, HTTP_NO_ERROR);
    // Each piece is split on its own, so the word cut between them stays as "tw" and "o" and is
    // not joined. A bare line feed ends a line just as CRLF does.
    EXPECT_EQ(o.lines, (Lines{"text/plain", "16", "close", "one", "tw", "o", "three", ""}));
}

TEST(HTTPSource, LinesAreCutAtTheirFirstZeroByte)
{
    WebServer server([](QTcpSocket* s, const QByteArray&) {
        // The length is given because the constructor would otherwise stop at the zero byte: 2 + 1
        // + 2 + 2 + 4 = 11. That number comes back as the first line.
        WebServer::answer(s, "200 OK", "", QByteArray("ab\0cd\r\nlast", 11));
    });
    HTTPSource http(IHTTPSOCKET::MODEL_AUTHENTICATE);
    Outcome o;
    http.request("127.0.0.1", server.port(), "/", recordInto(o), "", "");
    waitDone(o);
    // The rest of the line after the zero byte is lost, but the next line is intact. The body has
    // no final line end, so no empty line follows "last".
    EXPECT_EQ(o.lines, (Lines{"11", "close", "ab", "last"}));
}

// Runs the same challenge against right and wrong credentials and against the plain model, which
// must not answer it even though it was given the right password.
TEST(HTTPSource, AuthenticationChallenge)
{
    const QByteArray good = "Authorization: Basic " + QByteArray("admin:s3cret").toBase64() + "\r\n";
    const struct {
        IHTTPSOCKET::MODEL model;
        const char* password;
        int code;
        bool answered;
    } cases[] = {
        {IHTTPSOCKET::MODEL_AUTHENTICATE, "s3cret", HTTP_NO_ERROR, true},
        {IHTTPSOCKET::MODEL_AUTHENTICATE, "wrong", HTTP_NETWORK_ERROR, false},
        {IHTTPSOCKET::MODEL_PLAIN, "s3cret", HTTP_NETWORK_ERROR, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        // A request without the exact header gets a 401 and a closed connection. The close
        // matters: this server answers once per connection, so a retry has to arrive on a new one.
        WebServer server([&](QTcpSocket* s, const QByteArray& head) {
            if (head.contains(good))
                WebServer::answer(s, "200 OK", "", "OK\r\n");
            else
                WebServer::answer(s, "401 Unauthorized", "WWW-Authenticate: Basic realm=\"recorder\"\r\n", "denied\r\n");
        });
        HTTPSource http(c.model);
        Outcome o;
        http.request("127.0.0.1", server.port(), "/cgi-bin/getparam.cgi", recordInto(o), "admin", c.password);
        waitDone(o);
        EXPECT_EQ(o.calls, 1);
        EXPECT_EQ(o.code, c.code);
        const bool sawGood = std::any_of(server.heads().begin(), server.heads().end(),
                                         [&](const QByteArray& h) { return h.contains(good); });
        // Tells from the server's side whether the right credentials were ever sent, which the
        // result code alone does not show.
        EXPECT_EQ(sawGood, c.answered);
        if (c.model == IHTTPSOCKET::MODEL_PLAIN) {
            EXPECT_EQ(server.heads().size(), 1);
            EXPECT_FALSE(server.heads()[0].contains("Authorization"));
        }
        // Wrong credentials are tried a bounded number of times, never in an endless round.
        EXPECT_LE(server.heads().size(), 3);
        if (c.code == HTTP_NO_ERROR) {
            EXPECT_EQ(o.lines.back(), "");
        }
    }
}

TEST(HTTPSource, FailuresGiveCodeOneWithWhatArrived)
{
    {
        // An HTTP error status: the lines that came with it are still handed over.
        WebServer server([](QTcpSocket* s, const QByteArray&) {
            WebServer::answer(s, "500 Internal Server Error", "", "ERROR [busy]\r\n");
        });
        HTTPSource http(IHTTPSOCKET::MODEL_AUTHENTICATE);
        Outcome o;
        http.request("127.0.0.1", server.port(), "/", recordInto(o), "", "");
        waitDone(o);
        EXPECT_EQ(o.calls, 1);
        EXPECT_EQ(o.code, HTTP_NETWORK_ERROR);
        EXPECT_NE(std::find(o.lines.begin(), o.lines.end(), "ERROR [busy]"), o.lines.end());
    }
    {
        // Nobody listens: the port of a server that was closed again.
        int port = 0;
        {
            // Listening on port 0 yields a port that was free a moment ago. The probe closes at
            // the end of this block, before the request is made.
            QTcpServer probe;
            ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        HTTPSource http(IHTTPSOCKET::MODEL_AUTHENTICATE);
        Outcome o;
        http.request("127.0.0.1", port, "/", recordInto(o), "", "");
        waitDone(o);
        EXPECT_EQ(o.calls, 1);
        EXPECT_EQ(o.code, HTTP_NETWORK_ERROR);
        // Without a reply there is nothing to hand over, yet the callback still comes once, with
        // an empty list.
        EXPECT_TRUE(o.lines.empty());
    }
    {
        // The https prefix makes a TLS connection: the server sees a TLS greeting, not a GET.
        WebServer server([](QTcpSocket*, const QByteArray&) {});
        HTTPSource http(IHTTPSOCKET::MODEL_AUTHENTICATE);
        Outcome o;
        http.request("https://127.0.0.1", server.port(), "/", recordInto(o), "", "");
        EXPECT_EQ(http.url().scheme(), "https");
        waitDone(o);
        EXPECT_EQ(o.code, HTTP_NETWORK_ERROR);
        EXPECT_TRUE(server.heads().isEmpty());
        // Stops the test here if nothing arrived, since the next line reads the first byte.
        ASSERT_FALSE(server.firstBytes().isEmpty());
        EXPECT_EQ(static_cast<unsigned char>(server.firstBytes().at(0)), 0x16);
    }
}

// One HTTPSource used twice keeps the lines of its first reply, so a caller that wants only the
// newest reply has to skip the earlier ones or use a new object.
TEST(HTTPSource, SecondRequestAppendsToTheLines)
{
    int n = 0;
    WebServer server([&](QTcpSocket* s, const QByteArray&) {
        WebServer::answer(s, "200 OK", "", ++n == 1 ? "first\r\n" : "second\r\n");
    });
    HTTPSource http(IHTTPSOCKET::MODEL_AUTHENTICATE);
    Outcome a, b;
    http.request("127.0.0.1", server.port(), "/a", recordInto(a), "", "");
    waitDone(a);
    http.request("127.0.0.1", server.port(), "/b", recordInto(b), "", "");
    waitDone(b);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    // The second callback sees both replies: the lengths 7 and 8 belong to "first" and "second"
    // with their CRLF. The copy in a still holds the first reply alone.
    EXPECT_EQ(b.lines, (Lines{"7", "close", "first", "", "8", "close", "second", ""}));
}

TEST(HTTPSource, OwnerMayDestroyItFromTheCallback)
{
    WebServer server([](QTcpSocket* s, const QByteArray&) { WebServer::answer(s, "200 OK", "", "OK\r\n"); });
    // Made on the heap by the factory because the callback destroys it. The QPointer turns null
    // when the object is gone, and the wait below relies on that.
    QPointer<HTTPSource> http = static_cast<HTTPSource*>(CreateHTTPSource(IHTTPSOCKET::MODEL_AUTHENTICATE));
    int calls = 0;
    http->request("127.0.0.1", server.port(), "/", [&](std::vector<std::string>* lines, _ERRORCODE code) {
        ++calls;
        EXPECT_EQ(code, HTTP_NO_ERROR);
        // The reply gives "4", "close", "OK" and an empty line, so the text stands at index 4 - 2
        // = 2.
        EXPECT_EQ(lines->at(lines->size() - 2), "OK");
        // Comes last in the callback, because lines points into the object being destroyed.
        DestroyHTTPSource(http.data());
    }, "", "");
    ASSERT_TRUE(waitFor([&] { return http.isNull(); }, kPatienceMs));
    EXPECT_EQ(calls, 1);
}

TEST(HTTPSource, DeletedWhileTheReplyRunsCallsNothing)
{
    QPointer<QTcpSocket> peer;
    WebServer server([&](QTcpSocket* s, const QByteArray&) { peer = s; }); // never answers
    int calls = 0;
    {
        // The inner block ends the helper's life while its request is still unanswered; calls is
        // declared outside so that a late callback would still be counted.
        HTTPSource http(IHTTPSOCKET::MODEL_AUTHENTICATE);
        http.request("127.0.0.1", server.port(), "/", [&](std::vector<std::string>*, _ERRORCODE) { ++calls; }, "", "");
        // Waits until the server has the whole request, so that the deletion really hits a running
        // one.
        ASSERT_TRUE(waitFor([&] { return !peer.isNull(); }, kPatienceMs));
    }
    // Events run for another 100 ms so that a callback left behind would show itself.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(calls, 0);
}

TEST(HTTPSource, SwitchesTheSimulatorsFtpService)
{
    CRecorderSimulator::Options options;
    options.folder = TestEnvironment::makeTempDir("httpsim").toStdString();
    options.port = 0;
    options.user = "admin";
    options.password = "pass1234!";
    options.cameras = 8;
    options.httpBasicAuth = true;
    CRecorderSimulator sim(options);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;

    // The credentials travel in the query here and also in the Basic header that the
    // authenticating model sends. The text is 5 + 1 + 9 = 15 bytes, a multiple of three, so its
    // base64 form has no "=" padding to disturb the query.
    const std::string auth64 = QByteArray("admin:pass1234!").toBase64().toStdString();
    // Both models send the same auth_64 value. The simulator asks for Basic authentication as
    // well, so the plain model is refused.
    const struct { IHTTPSOCKET::MODEL model; int code; } cases[] = {
        {IHTTPSOCKET::MODEL_AUTHENTICATE, HTTP_NO_ERROR},
        {IHTTPSOCKET::MODEL_PLAIN, HTTP_NETWORK_ERROR},
    };
    for (const auto& c : cases) {
        HTTPSource http(c.model);
        Outcome o;
        http.request("http://127.0.0.1", sim.httpPort(), "/cgi-bin/getparam.cgi?auth_64=" + auth64 + "&cmd=ftpsvr&port=2121",
                     recordInto(o), "admin", "pass1234!");
        waitDone(o);
        EXPECT_EQ(o.code, c.code);
        if (c.code == HTTP_NO_ERROR) {
            // The 8 is the camera count set in the options, which shows that the reply was built
            // from them.
            EXPECT_NE(std::find(o.lines.begin(), o.lines.end(), "CAM_MAX=8"), o.lines.end());
            EXPECT_NE(std::find(o.lines.begin(), o.lines.end(), "OK [FTP server started]"), o.lines.end());
        }
    }
    const auto requests = sim.httpRequests();
    ASSERT_FALSE(requests.empty());
    // The list can also hold requests that were refused, so the first accepted one is searched for
    // instead of taking the first entry.
    const auto ok = std::find_if(requests.begin(), requests.end(), [](const auto& r) { return r.basicAuthOk; });
    // Must hold before ok is dereferenced below.
    ASSERT_NE(ok, requests.end());
    EXPECT_TRUE(ok->auth64Ok);
    EXPECT_EQ(ok->command, "ftpsvr");
    EXPECT_EQ(ok->ftpPort, 2121);
    sim.stop();
}
