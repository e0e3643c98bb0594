// The simulator's web service that switches the recorder's FTP service on, and the recsim program.
#include "CRecorderRequests.h"
#include "CRecorderSimulator.h"
#include "RawRecorderClient.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAuthenticator>
#include <QByteArray>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTimer>

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

namespace {

// Both places that carry the account use this form: the Authorization header after "Basic ", and
// the auth_64 parameter.
std::string b64(const std::string& s)
{
    return QByteArray::fromStdString(s).toBase64().toStdString();
}

struct HttpAnswer
{
    // Stays 0 when the answer does not begin with an HTTP/1.1 status line, so a closed or garbled
    // connection matches none of the expected codes.
    int status = 0;
    std::string head, body;
};

// Speaks HTTP over a bare socket, so a test controls the exact target and header; a client library
// might normalise a target such as "%%%" or react to a 401 by itself. An empty authorization sends
// no Authorization header at all.
HttpAnswer get(int port, const std::string& target, const std::string& authorization)
{
    boost::asio::io_context context;
    boost::asio::ip::tcp::socket s(context);
    s.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!authorization.empty())
        request += "Authorization: " + authorization + "\r\n";
    request += "\r\n";
    boost::asio::write(s, boost::asio::buffer(request));
    std::string all;
    boost::system::error_code e;
    char buffer[4096];
    // Reads until the peer closes the connection, without looking at a content length. A server
    // that kept the connection open would block the test here.
    for (;;) {
        const std::size_t n = s.read_some(boost::asio::buffer(buffer), e);
        // The bytes are appended before the error is looked at, so nothing that came with the last
        // read is lost.
        all.append(buffer, n);
        if (e)
            break;
    }
    HttpAnswer a;
    // Without a blank line split is npos: the whole text becomes the head and the body stays
    // empty.
    const auto split = all.find("\r\n\r\n");
    a.head = all.substr(0, split);
    a.body = split == std::string::npos ? "" : all.substr(split + 4);
    // "HTTP/1.1 " is nine characters long, so the code is the three characters from offset 9:
    // "HTTP/1.1 401 ..." gives 401.
    if (a.head.rfind("HTTP/1.1 ", 0) == 0)
        a.status = std::stoi(a.head.substr(9, 3));
    return a;
}

// Nothing is escaped here: the values go into the query as they are, which lets a case pass "%30"
// or a broken "%%%" through to the simulator.
std::string target(const std::string& auth64, const std::string& cmd, const std::string& port)
{
    return "/cgi-bin/getparam.cgi?auth_64=" + auth64 + "&cmd=" + cmd + "&port=" + port;
}

} // namespace

// Each row varies one thing against a working request. The header is judged first and fails with
// 401; a wrong auth_64, command or port is still answered with status 200, and only the body tells
// the failure. A caller must therefore read the body and not just the status.
TEST(SimulatorWeb, SwitchesTheFtpServiceOnlyForTheAccount)
{
    CRecorderSimulator::Options o;
    o.password = "s3cret";
    o.cameras = 4;
    CRecorderSimulator sim(o);
    ASSERT_TRUE(sim.start());
    const std::string basic = "Basic " + b64("admin:s3cret");
    const std::string good = b64("admin:s3cret");
    // The order of the rows matters: the checks on the log below refer to rows 0 and 4 by index.
    const struct
    {
        const char* name;
        std::string target, authorization;
        int status;
        std::string body;
    } cases[] = {
        {"switch on", target(good, "ftpsvr", "9050"), basic, 200,
         "CAM_MAX=4\r\nOK [FTP server started]\r\n"},
        {"percent-encoded account", target("YWRtaW46czNjcmV%30", "ftpsvr", "21"), basic, 200,
         "CAM_MAX=4\r\nOK [FTP server started]\r\n"},
        {"no account in the header", target(good, "ftpsvr", "9050"), "", 401, ""},
        {"wrong account in the header", target(good, "ftpsvr", "9050"), "Basic " + b64("admin:x"), 401, ""},
        {"wrong auth_64", target(b64("admin:"), "ftpsvr", "9050"), basic, 200,
         "ERROR [Authentication failed]\r\n"},
        {"auth_64 not Base64", target("%%%", "ftpsvr", "9050"), basic, 200,
         "ERROR [Authentication failed]\r\n"},
        {"other command", target(good, "reboot", "9050"), basic, 200, "ERROR [Unknown command]\r\n"},
        {"port not a number", target(good, "ftpsvr", "90a0"), basic, 200, "ERROR [Invalid port]\r\n"},
        {"port out of range", target(good, "ftpsvr", "70000"), basic, 200, "ERROR [Invalid port]\r\n"},
        {"other path", "/cgi-bin/setparam.cgi?cmd=ftpsvr", basic, 404, ""},
    };
    for (const auto& c : cases) {
        const HttpAnswer a = get(sim.httpPort(), c.target, c.authorization);
        EXPECT_EQ(a.status, c.status) << c.name;
        EXPECT_EQ(a.body, c.body) << c.name;
        // A 401 must also carry the challenge, because an HTTP client answers with an account only
        // when asked for one.
        if (c.status == 401) {
            EXPECT_NE(a.head.find("WWW-Authenticate: Basic"), std::string::npos) << c.name;
        }
    }
    const auto log = sim.httpRequests();
    // Refused requests are logged too: all ten rows are expected, including the two 401s and the
    // 404.
    ASSERT_EQ(log.size(), std::size(cases));
    EXPECT_TRUE(log[0].auth64Ok);
    EXPECT_EQ(log[0].ftpPort, 9050);
    EXPECT_EQ(log[0].command, "ftpsvr");
    // Row 4 passed the header check but brought an auth_64 with an empty password.
    EXPECT_FALSE(log[4].auth64Ok);
}

// With the account check switched off, a request without an Authorization header gets through, and
// the set status and body come back unchanged in place of the usual answer.
TEST(SimulatorWeb, AnswerCanBeScripted)
{
    CRecorderSimulator::Options o;
    o.httpBasicAuth = false;
    o.httpStatus = 500;
    o.httpBody = "ERROR [busy]\r\n";
    CRecorderSimulator sim(o);
    ASSERT_TRUE(sim.start());
    const HttpAnswer a = get(sim.httpPort(), target(b64("admin:"), "ftpsvr", "9050"), "");
    EXPECT_EQ(a.status, 500);
    EXPECT_EQ(a.body, "ERROR [busy]\r\n");
}

// Qt sends the first request without an account, gets the 401, asks through authenticationRequired
// and repeats the request by itself. This checks that the simulator's challenge is one Qt
// understands.
TEST(SimulatorWeb, QtAnswersTheChallengeAndGetsTheSwitch)
{
    CRecorderSimulator::Options o;
    o.password = "pw";
    CRecorderSimulator sim(o);
    ASSERT_TRUE(sim.start());
    QNetworkAccessManager manager;
    int challenges = 0;
    QObject::connect(&manager, &QNetworkAccessManager::authenticationRequired,
                     [&](QNetworkReply*, QAuthenticator* a) {
                         ++challenges;
                         a->setUser("admin");
                         a->setPassword("pw");
                     });
    const QString url = QString("http://127.0.0.1:%1/cgi-bin/getparam.cgi?auth_64=%2&cmd=ftpsvr&port=9050")
                            .arg(sim.httpPort())
                            .arg(QString::fromStdString(b64("admin:pw")));
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the loop when no answer comes; the isFinished check after it tells that case from a
    // finished reply.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(reply->isFinished());
    EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
    // Qt asks again when an account is refused, so exactly one challenge means the first answer
    // was accepted.
    EXPECT_EQ(challenges, 1);
    EXPECT_EQ(reply->readAll(), QByteArray("CAM_MAX=16\r\nOK [FTP server started]\r\n"));
    reply->deleteLater();
}

// Runs the built program as a separate process, so its command line, its output and its exit codes
// are covered as well as the simulator class.
TEST(SimulatorProgram, ReportsItsPortsServesAndStopsOnATerminateSignal)
{
    const QString program = QStringLiteral(TEST_BINARY_DIR "/tools/recsim/recsim");
    const QString folder = TestEnvironment::makeTempDir("program");
    QProcess process;
    // Port 0 lets the system pick a free port, so parallel runs do not collide; the real number
    // has to be read from the program's first line.
    process.start(program, {"--folder", folder, "--port", "0", "--cameras", "40"});
    ASSERT_TRUE(process.waitForStarted(5000));
    ASSERT_TRUE(process.waitForReadyRead(5000));
    const QString line = QString::fromUtf8(process.readLine()).trimmed();
    const QStringList words = line.split(' ');
    // The third and fifth words are the two addresses. The count is asserted first because the
    // indexing below relies on it.
    ASSERT_EQ(words.size(), 5) << line.toStdString();
    const int port = words[2].section(':', 1).toInt();
    EXPECT_TRUE(words[2].startsWith("127.0.0.1:"));
    EXPECT_TRUE(words[4].startsWith("127.0.0.1:"));
    ASSERT_GT(port, 0);

    {
        // The inner block ends the client's connection before the program is told to stop.
        RawRecorderClient client(port);
        client.send(CRecorderRequests::deviceInfo());
        auto r = client.reply();
        ASSERT_TRUE(r);
        const std::string text(r->body.begin(), r->body.end());
        EXPECT_NE(text.find("CAM_MAX=40"), std::string::npos);
    }
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(5000));
    // A process killed by an unhandled signal counts as a crash exit, so a normal exit with code 0
    // shows that the program caught the signal and left by itself.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);

    QProcess wrong;
    wrong.start(program, {"--fault", "no-such-fault"});
    ASSERT_TRUE(wrong.waitForFinished(5000));
    // A bad argument ends the program with its own code and a message on standard error, instead
    // of starting with the fault ignored.
    EXPECT_EQ(wrong.exitCode(), 2);
    EXPECT_TRUE(wrong.readAllStandardError().contains("unknown fault"));
}
