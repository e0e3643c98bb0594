// The FTP client against a real FTP server (pyftpdlib) on 127.0.0.1: anonymous and named logins,
// listings with the command that produced them, downloads byte for byte with progress, failures
// that end their command with an error, and the listing parser.
#include "CFtpClient.h"
#include "FtpServerFixture.h"
#include "HomeSiteDB.h"
#include "TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <map>
#include <memory>
#include <random>

namespace {

// What one client's signals reported, filled by the handlers that watch() connects. A test that
// goes on to another client replaces it first, because an id left over from the earlier client
// would satisfy waitDone() at once.
struct Result
{
    // An id that is absent has not finished. Presence is asked with count(), since [] would add
    // the id as false, which reads as success.
    std::map<int, bool> finished; // id -> error
    std::vector<std::pair<FTP_ENTRY, QString>> entries;
    std::vector<std::pair<qint64, qint64>> progress;
    std::vector<int> states;
    std::map<int, CFtpClient::COMMAND> kinds; // as currentCommand gives it while finishing
};

// Builds a new folder tree for each test but leaves starting the server to the test, because the
// accounts and the files served differ between them.
class FtpClient : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = TestEnvironment::makeTempDir("ftp");
        QDir().mkpath(root + "/hdd1/20261205");
        QDir().mkpath(root + "/hdd2");
        data = QByteArray(300 * 1024, '\0');
        // The fixed seed gives the same 307200 bytes on each run. They are spread over the whole
        // byte range, so a transfer that translated line ends or stopped at a zero byte would fail
        // the comparison.
        std::mt19937 gen(7);
        for (auto& c : data)
            c = char(gen());
        write(root + "/hdd1/20261205/12000005.ssf", data);
        write(root + "/hdd1/20261205/12000005.idx", "index");
    }

    // Returns void because ASSERT_TRUE leaves the function with a plain return. A failed open
    // therefore ends this helper and not the caller. The file is closed, and its bytes flushed,
    // when f goes out of scope.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Must run before the first command is given, or early signals go unrecorded. The handlers
    // write into the fixture's r and stay connected until the client is destroyed, so each client
    // is a local that dies before the fixture does.
    void watch(CFtpClient* c)
    {
        QObject::connect(c, &CFtpClient::commandFinished, [this, c](int id, bool error) {
            r.finished[id] = error;
            // Read inside the handler, because once the signal has returned the client may already
            // be on its next command.
            r.kinds[id] = c->currentCommand();
        });
        QObject::connect(c, &CFtpClient::listInfo,
                         [this](const FTP_ENTRY& e, const QString& raw) { r.entries.push_back({e, raw}); });
        QObject::connect(c, &CFtpClient::dataTransferProgress,
                         [this](qint64 d, qint64 t) { r.progress.push_back({d, t}); });
        QObject::connect(c, &CFtpClient::stateChanged, [this](int s) { r.states.push_back(s); });
    }

    // Waits for either outcome; the caller then looks in r.finished to see whether the command
    // failed.
    bool waitDone(int id) { return waitFor([&] { return r.finished.count(id) > 0; }); }

    QString root;
    QByteArray data;
    // Its destructor stops the process. That happens after the test body has returned, when the
    // test's own clients are already gone.
    FtpServer server;
    Result r;
};

} // namespace

// Queues the whole session without waiting for any reply, so it also checks that commands run in
// the order they were given. Close is queued last, which makes one wait on it enough for all of
// them.
TEST_F(FtpClient, AnonymousSessionListsAndDownloads)
{
    ASSERT_TRUE(server.start(root));
    CFtpClient ftp;
    watch(&ftp);
    ftp.connectToHost("127.0.0.1", server.port);
    const int login = ftp.login();
    // One path ends in a slash and the other does not: the recorded LIST commands further down
    // must show each path exactly as it was given.
    const int days = ftp.list("/hdd1/");
    const int files = ftp.list("/hdd1/20261205");
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    const int get = ftp.get("/hdd1/20261205/12000005.ssf", &out);
    const int noop = ftp.rawCommand("NOOP");
    const int close = ftp.close();
    ASSERT_TRUE(waitDone(close));
    for (int id : {login, days, files, get, noop, close})
        EXPECT_FALSE(r.finished[id]) << id;
    EXPECT_EQ(r.kinds[login], CFtpClient::Login);
    EXPECT_EQ(r.kinds[days], CFtpClient::List);
    EXPECT_EQ(r.kinds[get], CFtpClient::Get);
    EXPECT_EQ(r.kinds[close], CFtpClient::Close);
    EXPECT_EQ(out.data(), data);
    ASSERT_FALSE(r.progress.empty());
    // The pair is bytes done and bytes expected, so the last report of a full download is 307200
    // of 307200.
    EXPECT_EQ(r.progress.back(), std::make_pair(qint64(data.size()), qint64(data.size())));
    // LoggedIn is only passed through and is over once close has finished, so it is looked for in
    // the recorded states and not in state().
    EXPECT_NE(std::find(r.states.begin(), r.states.end(), int(CFtpClient::LoggedIn)), r.states.end());
    EXPECT_EQ(ftp.state(), CFtpClient::Unconnected);

    // Both listings land in one map. The three names are the day folder from /hdd1/ and the two
    // files inside it from the second listing.
    std::map<QString, std::pair<FTP_ENTRY, QString>> byName;
    for (const auto& e : r.entries)
        byName[e.first.name] = e;
    ASSERT_EQ(byName.size(), 3u);
    EXPECT_TRUE(byName["20261205"].first.isDir);
    EXPECT_EQ(byName["20261205"].second, "LIST /hdd1/\r\n");
    EXPECT_EQ(byName["12000005.ssf"].first.size, data.size());
    EXPECT_FALSE(byName["12000005.ssf"].first.isDir);
    EXPECT_EQ(byName["12000005.ssf"].second, "LIST /hdd1/20261205\r\n");
    EXPECT_EQ(byName["12000005.idx"].first.size, 5);
}

// One server serves three clients in turn. The last block kills it, so a new case that needs the
// server belongs before that block.
TEST_F(FtpClient, FailuresEndTheirCommandWithAnError)
{
    ASSERT_TRUE(server.start(root, "keeper", "s3cret"));
    {
        SCOPED_TRACE("wrong password, then the right one");
        CFtpClient ftp;
        watch(&ftp);
        ftp.connectToHost("127.0.0.1", server.port);
        const int bad = ftp.login("keeper", "wrong");
        // Waiting here lets the state be checked between the two logins. The second login then
        // goes over the same client without a new connectToHost.
        ASSERT_TRUE(waitDone(bad));
        EXPECT_TRUE(r.finished[bad]);
        EXPECT_NE(ftp.state(), CFtpClient::LoggedIn);
        const int good = ftp.login("keeper", "s3cret");
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const int missing = ftp.get("/hdd1/20261205/99999999.ssf", &out);
        const int cdMissing = ftp.cd("/nowhere");
        const int after = ftp.list("/hdd2/"); // an error does not stop the queue
        ASSERT_TRUE(waitDone(after));
        EXPECT_FALSE(r.finished[good]);
        EXPECT_TRUE(r.finished[missing]);
        EXPECT_TRUE(out.data().isEmpty());
        EXPECT_TRUE(r.finished[cdMissing]);
        EXPECT_FALSE(r.finished[after]);
    }
    {
        SCOPED_TRACE("a closed device");
        // The previous client died with its block, so no old handler can write into the fresh
        // Result.
        r = Result();
        CFtpClient ftp;
        watch(&ftp);
        ftp.connectToHost("127.0.0.1", server.port);
        ftp.login("keeper", "s3cret");
        // Never opened, so it cannot be written to. The file asked for does exist, which leaves
        // the device as the reason for the error.
        QBuffer closed;
        const int get = ftp.get("/hdd1/20261205/12000005.ssf", &closed);
        ASSERT_TRUE(waitDone(get));
        EXPECT_TRUE(r.finished[get]);
    }
    {
        SCOPED_TRACE("nobody listening");
        r = Result();
        const quint16 port = server.port;
        server.process.kill();
        // The port is refused only after the process has really ended, so the kill has to be
        // waited for.
        server.process.waitForFinished(5000);
        CFtpClient ftp;
        watch(&ftp);
        const int connect = ftp.connectToHost("127.0.0.1", port);
        const int login = ftp.login();
        ASSERT_TRUE(waitDone(connect));
        EXPECT_TRUE(r.finished[connect]);
        // The login queued behind the failed connect may be reported as finished or be dropped
        // with the queue; either ends the wait.
        ASSERT_TRUE(waitFor([&] { return r.finished.count(login) > 0 || !ftp.hasPendingCommands(); }));
        EXPECT_EQ(ftp.state(), CFtpClient::Unconnected);
    }
}

TEST_F(FtpClient, AbortDropsTheTransferAndTheQueue)
{
    // 40 MiB keeps the transfer running well past its first progress report, so that abort() lands
    // in the middle of it.
    write(root + "/big.ssf", QByteArray(40 * 1024 * 1024, 'b'));
    ASSERT_TRUE(server.start(root));
    CFtpClient ftp;
    watch(&ftp);
    ftp.connectToHost("127.0.0.1", server.port);
    ftp.login();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    const int get = ftp.get("/big.ssf", &out);
    const int later = ftp.list("/");
    ASSERT_TRUE(waitFor([&] { return !r.progress.empty(); }));
    ftp.abort();
    // No events are processed between abort() and this check, so the end of the download must be
    // reported from within the call itself.
    EXPECT_TRUE(r.finished.count(get) && r.finished[get]);
    EXPECT_FALSE(ftp.hasPendingCommands());
    EXPECT_EQ(ftp.state(), CFtpClient::Unconnected);
    // Gives a late report for the queued listing the chance to arrive; a dropped command must
    // never be reported as finished.
    QCoreApplication::processEvents();
    EXPECT_EQ(r.finished.count(later), 0u);
}

TEST(FtpListing, ParsesUnixLines)
{
    struct Case
    {
        const char* line;
        bool ok;
        const char* name;
        qint64 size;
        bool dir;
    };
    // The accepted lines cover a trailing carriage return that must not join the name, a year in
    // place of the time, and a name whose double space is kept. The parent folder entry, the
    // summary line and the empty line are refused.
    const Case cases[] = {
        {"-rw-r--r--   1 owner    group      307200 Dec 05 12:00 12000005.ssf\r", true, "12000005.ssf", 307200, false},
        {"drwxr-xr-x   2 owner    group        4096 Dec 05  2026 20261205", true, "20261205", 4096, true},
        {"-rw-r--r--   1 o g 10 Jan 01 10:00 name with  spaces.rdx", true, "name with  spaces.rdx", 10, false},
        {"drwxr-xr-x   2 o g 0 Jan 01 10:00 ..", false, "", 0, false},
        {"total 12", false, "", 0, false},
        {"", false, "", 0, false},
    };
    for (const Case& c : cases) {
        FTP_ENTRY e;
        EXPECT_EQ(CFtpClient::parseListLine(c.line, &e), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(e.name, c.name);
            EXPECT_EQ(e.size, c.size);
            EXPECT_EQ(e.isDir, c.dir);
        }
    }
}
