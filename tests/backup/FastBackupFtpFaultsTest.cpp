// The File Backup page on the FTP road against a real FTP server that goes away, stops answering
// or refuses files, and a local disk that is full or cannot be written: each failed run names its
// cause with the recorder protocol's texts, its bars show what was copied, the page notices a
// lost session at once, and a finished or failed run is reset as on the recorder protocol.
#include "FastBackupFixture.h"

#include <QTest>

#include <csignal>

using namespace FastBackupFixture;

namespace {

// One file a disk: the disks are fetched in order.
const QString FIRST = "hdd2/20261205/01000000.ssf";
const QString SECOND = "hdd3/20261205/02000001.ssf";
const QString THIRD = "hdd4/20261205/03000002.ssf";

class FastBackupFtpRun : public FastBackupFtp
{
public:
    void SetUp() override
    {
        FastBackupFtp::SetUp();
        putFtp(FIRST, bytesOf({0, 10000, true, 100 * KIB}));
        putFtp(SECOND, bytesOf({1, 20000, true, 200 * KIB}));
        putFtp(THIRD, bytesOf({2, 30000, true, 50 * KIB}));
    }

    // Connected by FTP with the day listed and its files counted.
    void openListed(int files = 3)
    {
        ASSERT_NO_FATAL_FAILURE(openFtp({}));
        ASSERT_TRUE(listed(files)) << f().statusLabel->text().toStdString();
    }

    bool listed(int files)
    {
        return waitFor([&] {
            return page->isFtpMode() && page->currentFtpState() == 0 && f().totalFileCount->text() == QString::number(files)
                && f().btnBackupStart->isEnabled();
        });
    }

    QString localOf(const QString& served) const { return dayFolder().section('/', 0, -2) + "/" + served.section('/', 1); }

    void signalServer(int sig) { ::kill(pid_t(ftpServer->process.processId()), sig); }

    void expectBars(int value, int maximum)
    {
        for (QProgressBar* bar : {f().progressBar1, f().progressBar2}) {
            EXPECT_EQ(bar->value(), value) << bar->objectName().toStdString();
            EXPECT_EQ(bar->maximum(), maximum) << bar->objectName().toStdString();
        }
    }
};

} // namespace

// Every way a run fails on this road says why, in the texts of the recorder protocol's copy,
// and the bars count only what was copied.
TEST_F(FastBackupFtpRun, FailedRunNamesItsCauseAndShowsWhatWasCopied)
{
    struct Case
    {
        const char* name;
        std::function<void(FastBackupFtpRun*)> prepare;
        QStringList message; // parts of the run's message
        QStringList copied;  // served paths whose copies must be exact
    };
    const Case cases[] = {
        {"room for the first file only",
         [](FastBackupFtpRun* t) { t->page->setFreeSpaceProbe([](const QString&) { return 150LL * KIB; }); },
         {"The disk is full. Please delete old files or choose another folder.", "1 of 3 files were copied"},
         {FIRST}},
        {"the disk fills while writing",
         [](FastBackupFtpRun* t) {
             // The second download's file is the full device.
             const QString partial = CBackupPaths::partialName(t->localOf(SECOND), quint64(t->siteId));
             ASSERT_TRUE(QDir().mkpath(QFileInfo(partial).path()));
             ASSERT_TRUE(QFile::link("/dev/full", partial));
         },
         {"The disk is full. Please delete old files or choose another folder.", "1 of 3 files were copied"},
         {FIRST}},
        {"day folder cannot be made",
         [](FastBackupFtpRun* t) { writeFile(t->dayFolder(), "a file where the day folder goes"); },
         {"could not be made", QDir::toNativeSeparators(CBackupPaths::dateFolderName(DAY)), "0 of 3 files were copied"},
         {}},
        {"file cannot be written",
         [](FastBackupFtpRun* t) {
             ASSERT_TRUE(QDir().mkpath(CBackupPaths::partialName(t->localOf(FIRST), quint64(t->siteId))));
         },
         {"The file", "01000000.ssf could not be written", "0 of 3 files were copied"},
         {}},
        {"files gone from the server",
         [](FastBackupFtpRun* t) {
             QFile::remove(t->ftpRoot + "/" + FIRST);
             QFile::remove(t->ftpRoot + "/" + THIRD);
         },
         {"The recorder refused to copy 01000000.ssf (FTP 550).", "2 of 3 files could not be copied"},
         {SECOND}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetFtp();
        for (const auto& [served, rec] : {std::pair{FIRST, Rec{0, 10000, true, 100 * KIB}}, std::pair{SECOND, Rec{1, 20000, true, 200 * KIB}},
                                          std::pair{THIRD, Rec{2, 30000, true, 50 * KIB}}})
            putFtp(served, bytesOf(rec));
        ASSERT_NO_FATAL_FAILURE(openListed());
        ASSERT_NO_FATAL_FAILURE(c.prepare(this));
        start();
        ASSERT_TRUE(finished());
        ASSERT_EQ(messages.size(), 1u) << messageText().toStdString();
        for (const QString& part : c.message)
            EXPECT_TRUE(messages.back().text.contains(part)) << messages.back().text.toStdString();
        EXPECT_FALSE(hasMessage("Backup completed"));
        // The status says it too, not only the message box.
        EXPECT_TRUE(f().statusLabel->text().contains(c.message.front())) << f().statusLabel->text().toStdString();
        std::set<QString> want;
        for (const QString& served : c.copied) {
            want.insert(served.section('/', 2));
            EXPECT_EQ(readFile(localOf(served)), readFile(ftpRoot + "/" + served)) << served.toStdString();
        }
        std::set<QString> got;
        for (const QString& name : exported())
            if (name != "." && !QFileInfo(dayFolder() + "/" + name).isSymLink())
                got.insert(name);
        EXPECT_EQ(got, want);
        expectBars(int(c.copied.size()), 3);
        EXPECT_EQ(f().btnBackupStop->text(), "Reset");
        EXPECT_TRUE(f().btnBackupStop->isEnabled());
    }
}

// The session ends while the page is idle (server stopped) or a command is never answered
// (server frozen, during a listing and during a download): the page says so, leaves nothing to
// start, and keeps "NVR FTP" ticked for the next Connect.
TEST_F(FastBackupFtpRun, LostOrSilentServerIsNoticed)
{
    // Fetched first, and long enough to be under way when the server stops.
    putFtp("hdd1/20261205/00000003.ssf", QByteArray(64 * 1024 * 1024, 'v'));
    struct Case
    {
        const char* name;
        std::function<void(FastBackupFtpRun*)> act;
        const char* status;
        bool copying;
    };
    const Case cases[] = {
        {"server stopped while idle", [](FastBackupFtpRun* t) { t->ftpServer->process.kill(); },
         "The FTP connection to the recorder was lost.", false},
        {"server stopped after a finished run",
         [](FastBackupFtpRun* t) {
             t->start();
             ASSERT_TRUE(t->finished());
             ASSERT_EQ(t->f().btnBackupStop->text(), "Reset");
             t->messages.clear();
             t->ftpServer->process.kill();
         },
         "The FTP connection to the recorder was lost.", false},
        {"no answer to a listing",
         [](FastBackupFtpRun* t) {
             t->signalServer(SIGSTOP);
             t->f().pbRefresh->click();
         },
         "The recorder sent no data for 2 seconds.", false},
        {"no answer during a download",
         [](FastBackupFtpRun* t) {
             t->start();
             ASSERT_TRUE(waitFor([&] { return t->f().progressBar1->value() > 0; }));
             t->signalServer(SIGSTOP);
         },
         "The recorder sent no data for 2 seconds.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetFtp();
        ASSERT_NO_FATAL_FAILURE(openFtp({}));
        page->setFtpTimeout(1500);
        // The timeout applies from the next session on.
        f().pbDisconnect->click();
        f().pbConnect->click();
        ASSERT_TRUE(listed(4)) << f().statusLabel->text().toStdString();
        ASSERT_NO_FATAL_FAILURE(c.act(this));
        ASSERT_TRUE(waitFor([&] { return f().statusLabel->text() == c.status; }, 20000)) << f().statusLabel->text().toStdString();
        EXPECT_FALSE(page->isFtpMode());
        EXPECT_FALSE(page->isCopying());
        EXPECT_EQ(f().totalFileCount->text(), "0");
        EXPECT_FALSE(f().btnBackupStart->isEnabled());
        EXPECT_FALSE(f().btnBackupStop->isEnabled());
        EXPECT_EQ(f().btnBackupStop->text(), "Stop");
        expectBars(0, 1);
        EXPECT_TRUE(f().cbNvrFtp->isChecked());
        EXPECT_TRUE(f().cbNvrFtp->isEnabled());
        EXPECT_TRUE(f().pbConnect->isEnabled());
        EXPECT_TRUE(f().siteListDB->isEnabled());
        ASSERT_FALSE(messages.empty());
        EXPECT_TRUE(messages.back().text.startsWith(c.status)) << messages.back().text.toStdString();
        EXPECT_EQ(messages.back().text.contains("not complete"), c.copying) << messages.back().text.toStdString();
        EXPECT_FALSE(hasMessage("Backup completed"));
        for (const QString& name : exported())
            EXPECT_FALSE(name.endsWith(".part")) << name.toStdString();
        ftpServer->process.kill();
    }
}

// A finished run stays on show as on the recorder protocol (bars full, Stop reading "Reset"
// and usable) until Reset clears both bars; each listing ends with a connected status.
TEST_F(FastBackupFtpRun, FinishedRunIsResetAsOnTheRecorderProtocol)
{
    ASSERT_NO_FATAL_FAILURE(openListed());
    EXPECT_EQ(f().statusLabel->text(), "FTP connection completed.");
    start();
    ASSERT_TRUE(finished());
    EXPECT_TRUE(hasMessage("Backup completed")) << messageText().toStdString();
    expectBars(3, 3);
    EXPECT_EQ(f().btnBackupStop->text(), "Reset");
    ASSERT_TRUE(f().btnBackupStop->isEnabled());
    EXPECT_FALSE(f().btnBackupStart->isEnabled());

    QTest::mouseClick(f().btnBackupStop, Qt::LeftButton);
    EXPECT_EQ(f().btnBackupStop->text(), "Stop");
    expectBars(0, 1);
    ASSERT_TRUE(listed(3)) << f().statusLabel->text().toStdString();
    EXPECT_EQ(f().statusLabel->text(), "FTP connection completed.");
    expectBars(0, 1);
}

// After a failed run the reconnect of Reset (FTP) or of the failure itself (recorder protocol)
// does not wipe the failure from the status line; the next run does.
TEST_F(FastBackupFtpRun, FailureStaysInTheStatusOverTheReconnect)
{
    ASSERT_NO_FATAL_FAILURE(openListed());
    QFile::remove(ftpRoot + "/" + FIRST);
    start();
    ASSERT_TRUE(finished());
    const QString failure = f().statusLabel->text();
    ASSERT_TRUE(failure.contains("refused to copy 01000000.ssf")) << failure.toStdString();
    const std::size_t switchOns = sim->httpRequests().size();
    QTest::mouseClick(f().btnBackupStop, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return sim->httpRequests().size() > switchOns; }));
    ASSERT_TRUE(listed(2)) << f().statusLabel->text().toStdString();
    EXPECT_EQ(f().statusLabel->text(), failure);

    // A new run that copies everything ends the report.
    start();
    ASSERT_TRUE(finished());
    EXPECT_EQ(f().statusLabel->text(), "File copy completed.");
}
