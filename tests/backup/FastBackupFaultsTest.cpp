// The immediate backup page against recorders that refuse, stall or drop: a failed listing or a
// lost connection leaves nothing to start and never a "Backup completed", a refused copy is told
// at once and the run goes on, a stall is told while it lasts, the texts say what happened, a
// failed FTP switch-on stays in sight, and Stop or Reset keep what the user chose.
#include "CBackupStartUp.h"
#include "FastBackupFixture.h"

#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTranslator>

using namespace FastBackupFixture;

namespace {

constexpr uint32_t REQ_FILE_INDEX = 0x0A060001;
constexpr uint32_t REQ_FILE_COPY = 0x0A060002;
constexpr int64_t STATUS_INDEX_REFUSED = 0xF0060001;

const std::vector<Rec> THREE_FILES = {{0, 10000, true, 100 * KIB}, {1, 20000, true, 300 * KIB}, {2, 30000, true, 50 * KIB}};

class FastBackupFaults : public FastBackup
{
public:
    // Nothing may be started, and the start operation itself must not claim a backup.
    void expectNothingToStart()
    {
        EXPECT_EQ(f().totalFileCount->text(), "0");
        EXPECT_FALSE(f().btnBackupStart->isEnabled());
        EXPECT_FALSE(f().btnBackupStop->isEnabled());
        f().btnBackupStart->click();
        page->slotDownloadStart();
        EXPECT_FALSE(hasMessage("Backup completed")) << messageText().toStdString();
        EXPECT_NE(f().progressBar2->value(), f().progressBar2->maximum());
    }

    // A new recorder and site in place of the old ones; nothing waited for.
    void relaunch(const CRecorderSimulator::Options& o)
    {
        page.reset();
        if (sim)
            sim->stop();
        messages.clear();
        home.db->execDML("delete from sites;");
        home.db->execDML("delete from groups;");
        ASSERT_NO_FATAL_FAILURE(launch(o));
    }

    void reopen(const CRecorderSimulator::Options& o, int expectedFiles = -1)
    {
        page.reset();
        if (sim)
            sim->stop();
        messages.clear();
        QDir(exportRoot).removeRecursively();
        QDir().mkpath(exportRoot);
        home.db->execDML("delete from sites;");
        home.db->execDML("delete from groups;");
        ASSERT_NO_FATAL_FAILURE(open(o, expectedFiles));
    }
};

} // namespace

// A day listed on one recorder, then a recorder whose file indexes are all refused: its totals
// are 0, not the other recorder's, and the refusal is said.
TEST_F(FastBackupFaults, RefusedListingClearsTheTotalsOfTheRecorderBefore)
{
    addRecordings(THREE_FILES);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(f().totalFileCount->text(), "3");

    CRecorderSimulator::Options o;
    o.folder = simRoot.toStdString();
    o.httpPort = -1;
    o.password = "pw";
    o.cameras = 4;
    o.fault = CRecorderSimulator::Fault(FAULT::REPLACE_BODY, STATUS_INDEX_REFUSED, REQ_FILE_INDEX);
    CRecorderSimulator refusing(o);
    ASSERT_TRUE(refusing.start());
    HomeSiteDB::Site s;
    s.name = "Refusing";
    s.cameras = 4;
    s.port = refusing.port();
    home.addSite(home.addGroup("Branch"), s);
    // The page read its tree at construction: a new page shows both sites.
    newPage();
    page->show();
    f().cwCalendar->setSelectedDate(DAY_DATE);
    QTreeWidget* tree = f().siteListDB;
    QList<QTreeWidgetItem*> sites;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (CSiteTree::siteOf(*it))
            sites << *it;
    ASSERT_EQ(sites.size(), 2);
    tree->setCurrentItem(sites[0]);
    ASSERT_TRUE(waitForCount(3));
    tree->setCurrentItem(sites[1]);
    ASSERT_TRUE(waitFor([&] { return refusing.requests(REQ_FILE_INDEX).size() >= 4 && hasMessage("could not be read"); }))
        << f().totalFileCount->text().toStdString() << " | " << messageText().toStdString();
    EXPECT_TRUE(f().statusLabel->text().contains("refused")) << f().statusLabel->text().toStdString();
    expectNothingToStart();
    refusing.stop();
}

// A connection lost mid-copy (an orderly close, a reset, a reply larger than any recorder sends)
// leaves a count of 0 with Start and Stop off.
TEST_F(FastBackupFaults, LostConnectionLeavesNothingToStart)
{
    addRecordings(THREE_FILES);
    const std::pair<const char*, CRecorderSimulator::Fault> cases[] = {
        {"FIN", CRecorderSimulator::Fault(FAULT::CUT_DURING_COPY, 100 * KIB + 100 * KIB)},
        {"RST", CRecorderSimulator::Fault(FAULT::RESET_DURING_COPY, 100 * KIB + 100 * KIB)},
        {"oversized copy reply", CRecorderSimulator::Fault(FAULT::OVERSIZED_BODY, CRecorderSimulator::MAX_BODY + 1, REQ_FILE_COPY)},
    };
    for (const auto& [name, fault] : cases) {
        SCOPED_TRACE(name);
        CRecorderSimulator::Options o;
        o.fault = fault;
        ASSERT_NO_FATAL_FAILURE(reopen(o));
        start();
        ASSERT_TRUE(finished());
        ASSERT_TRUE(waitFor([&] { return hasMessage("not complete"); })) << messageText().toStdString();
        EXPECT_TRUE(f().statusLabel->text().contains("lost")) << f().statusLabel->text().toStdString();
        expectNothingToStart();
    }
}

// A copy the recorder refuses (its file is gone) is told at once and skipped; the run copies the
// others and ends by counting the file not copied, with the recorder's refusal code. With every
// copy refused nothing is claimed, and the bars stay empty.
TEST_F(FastBackupFaults, RefusedCopyIsToldAndTheRunGoesOn)
{
    struct Case
    {
        const char* name;
        CRecorderSimulator::Fault fault;
        std::set<int> removed; // recordings gone from the recorder after the listing
        std::set<int> copied;
        const char* summary;
    };
    const Case cases[] = {
        {"middle file gone", {}, {1}, {0, 2}, "1 of 3 files could not be copied"},
        {"every file gone", {}, {0, 1, 2}, {}, "3 of 3 files could not be copied"},
    };
    addRecordings(THREE_FILES);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Rec& r : THREE_FILES)
            writeFile(simRoot + "/" + r.relativePath(), bytesOf(r));
        CRecorderSimulator::Options o;
        o.fault = c.fault;
        ASSERT_NO_FATAL_FAILURE(reopen(o));
        for (int i : c.removed)
            QFile::remove(simRoot + "/" + THREE_FILES[std::size_t(i)].relativePath());
        QStringList statuses;
        QObject::connect(page.get(), &UFastBackup::signalStatusInfo, [&](QString text) { statuses << text; });
        start();
        // Well below the stall limit: a refusal is not waited out.
        ASSERT_TRUE(waitFor([&] { return !page->isCopying(); }, 10000));
        EXPECT_TRUE(statuses.filter("refused to copy").size() > 0) << statuses.join(" | ").toStdString();
        std::set<QString> want;
        for (int i : c.copied)
            want.insert(THREE_FILES[std::size_t(i)].relativePath().section('/', 1));
        EXPECT_EQ(exported(), want);
        for (int i : c.copied)
            EXPECT_EQ(readFile(localPath(THREE_FILES[std::size_t(i)])), bytesOf(THREE_FILES[std::size_t(i)]));
        EXPECT_TRUE(hasMessage(c.summary)) << messageText().toStdString();
        EXPECT_TRUE(hasMessage("The recorder refused to copy")) << messageText().toStdString();
        EXPECT_TRUE(messages.back().text.contains(QRegularExpression("\\(0x[0-9A-F]{8}\\)"))) << messageText().toStdString();
        EXPECT_FALSE(hasMessage("Backup completed"));
        EXPECT_EQ(sim->requests(REQ_FILE_COPY).size(), 3u);
        for (QProgressBar* bar : {f().progressBar1, f().progressBar2}) {
            EXPECT_EQ(bar->maximum(), 3) << bar->objectName().toStdString();
            EXPECT_EQ(bar->value(), int(c.copied.size())) << bar->objectName().toStdString();
        }
    }
}

// After a failed run the page connects again (by itself after a full disk, by Reset after
// refused copies); the status line still says what failed once the day is listed again.
TEST_F(FastBackupFaults, FailureStaysInTheStatusOverTheReconnect)
{
    addRecordings(THREE_FILES);
    struct Case
    {
        const char* name;
        std::function<void(FastBackupFaults*)> prepare;
        bool reset;
        QString status;
    };
    const Case cases[] = {
        {"full disk", [](FastBackupFaults* t) { t->page->setFreeSpaceProbe([](const QString&) { return 150LL * KIB; }); },
         false, "The disk is full. Please delete old files or choose another folder."},
        {"refused copy", [](FastBackupFaults* t) { QFile::remove(t->simRoot + "/" + THREE_FILES[1].relativePath()); }, true,
         "The recorder refused to copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Rec& r : THREE_FILES)
            writeFile(simRoot + "/" + r.relativePath(), bytesOf(r));
        ASSERT_NO_FATAL_FAILURE(reopen({}));
        c.prepare(this);
        start();
        ASSERT_TRUE(waitFor([&] { return !page->isCopying() && !messages.empty(); }));
        const QString failure = f().statusLabel->text();
        ASSERT_TRUE(failure.startsWith(c.status)) << failure.toStdString();
        const int logins = sim->connectionCount();
        if (c.reset) {
            ASSERT_EQ(f().btnBackupStop->text(), "Reset");
            QTest::mouseClick(f().btnBackupStop, Qt::LeftButton);
        }
        ASSERT_TRUE(waitFor([&] { return page->isLoggedIn() && sim->connectionCount() > logins; }));
        const std::size_t listings = sim->requests(REQ_FILE_INDEX).size();
        ASSERT_TRUE(waitFor([&] { return sim->requests(REQ_FILE_INDEX).size() >= listings + 4 || f().totalFileCount->text() != "0"; }));
        QTest::qWait(200);
        EXPECT_EQ(f().statusLabel->text(), failure);
        // The user's own Connect is a new beginning.
        f().pbDisconnect->click();
        f().pbConnect->click();
        ASSERT_TRUE(waitFor([&] { return page->isLoggedIn() && f().statusLabel->text() == "Connection completed."; }))
            << f().statusLabel->text().toStdString();
    }
}

// Data stop while the connection stands: the status counts the silence before the limit ends
// the copy.
TEST_F(FastBackupFaults, StallIsToldWhileItLasts)
{
    addRecordings(THREE_FILES);
    CRecorderSimulator::Options o;
    o.fault = CRecorderSimulator::Fault(FAULT::STALL_DURING_COPY, 50 * KIB);
    ASSERT_NO_FATAL_FAILURE(open(o));
    page->setStallLimit(500, 6);
    start();
    ASSERT_TRUE(waitFor([&] { return f().statusLabel->text().contains("No data from the recorder for 1 seconds"); }, 5000))
        << f().statusLabel->text().toStdString();
    EXPECT_TRUE(f().statusLabel->text().contains("after 3 seconds")) << f().statusLabel->text().toStdString();
    EXPECT_TRUE(page->isCopying());
    ASSERT_TRUE(finished());
    EXPECT_TRUE(hasMessage("sent no data for 3 seconds")) << messageText().toStdString();
    EXPECT_FALSE(hasMessage("Backup completed"));
}

// A connection made and logged in that is then lost is said to be lost, not to have failed.
TEST_F(FastBackupFaults, ConnectionLostAfterTheLoginIsSaidToBeLost)
{
    addRecordings(THREE_FILES);
    const std::pair<const char*, CRecorderSimulator::Fault> cases[] = {
        {"no keep-alive answer", CRecorderSimulator::Fault(FAULT::IGNORE_KEEPALIVE)},
        {"oversized index reply", CRecorderSimulator::Fault(FAULT::OVERSIZED_BODY, CRecorderSimulator::MAX_BODY + 1, REQ_FILE_INDEX)},
    };
    for (const auto& [name, fault] : cases) {
        SCOPED_TRACE(name);
        CRecorderSimulator::Options o;
        o.fault = fault;
        ASSERT_NO_FATAL_FAILURE(relaunch(o));
        ASSERT_TRUE(waitFor([&] { return !messages.empty(); })) << f().statusLabel->text().toStdString();
        EXPECT_TRUE(hasMessage("The connection to the recorder was lost.")) << messageText().toStdString();
        EXPECT_FALSE(hasMessage("failed")) << messageText().toStdString();
        EXPECT_EQ(f().statusLabel->text(), "The connection to the recorder was lost.");
    }
}

// Stop or Reset connects again with the channels and hours the user chose; the next job starts
// with empty bars and a "Stop" button, also after the window cleared a finished one.
TEST_F(FastBackupFaults, StopAndResetKeepTheChoiceAndEachJobStartsClean)
{
    addRecordings(THREE_FILES);
    ASSERT_NO_FATAL_FAILURE(open());
    f().cbCH2->click();
    f().cbCH3->click();
    ASSERT_EQ(f().totalFileCount->text(), "1");
    start();
    ASSERT_TRUE(finished());
    ASSERT_EQ(f().btnBackupStop->text(), "Reset");
    EXPECT_EQ(exported().size(), 1u);

    // The window comes back: the finished job is cleared, the button with it.
    page->setBackupCompletClear();
    EXPECT_EQ(f().btnBackupStop->text(), "Stop");
    EXPECT_EQ(f().progressBar1->value(), 0);

    // Reset (the stop button after a job) logs in again with the same choice.
    QDir(exportRoot).removeRecursively();
    start();
    EXPECT_EQ(f().btnBackupStop->text(), "Stop");
    ASSERT_TRUE(finished());
    ASSERT_EQ(f().btnBackupStop->text(), "Reset");
    const int logins = sim->connectionCount();
    ASSERT_TRUE(f().btnBackupStop->isEnabled());
    f().btnBackupStop->click();
    ASSERT_TRUE(waitFor([&] { return page->isLoggedIn() && sim->connectionCount() > logins; }))
        << sim->connectionCount() << " " << logins << " " << f().statusLabel->text().toStdString();
    ASSERT_TRUE(waitFor([&] { return sim->requests(REQ_FILE_INDEX).size() >= 8u; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(f().totalFileCount->text(), "1");
    EXPECT_TRUE(f().cbCH1->isChecked());
    EXPECT_FALSE(f().cbCH2->isChecked());
    EXPECT_FALSE(f().cbCH3->isChecked());
    EXPECT_EQ(f().btnBackupStop->text(), "Stop");
    EXPECT_EQ(f().progressBar2->value(), 0);
}

// The folder button shows its three dots under every look of the tool.
TEST(FastBackupLook, PathButtonShowsItsText)
{
    for (int skin : {0, 1, 2}) {
        SCOPED_TRACE(skin);
        QFile sheet(CBackupStartUp::styleSheetPath(QStringLiteral(VANTOR_BACKUP_DIR), configuration.getOEMString(-1), skin));
        ASSERT_TRUE(sheet.open(QIODevice::ReadOnly)) << sheet.fileName().toStdString();
        QWidget window;
        window.setStyleSheet(QString::fromUtf8(sheet.readAll()));
        auto* page = new UFastBackup(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QPushButton* button = page->form().pbPath;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        EXPECT_GE(room.width(), button->fontMetrics().horizontalAdvance(button->text()))
            << "button " << button->width() << " px, room " << room.width() << " px";
    }
}

namespace {

class FastBackupFtpFaults : public FastBackupFtp
{
};

} // namespace

// A switch-on that fails (an HTTP error, a dropped HTTP connection, an ERROR line) falls back to
// the recorder protocol and says so, in a message and in the status of the connection after it.
TEST_F(FastBackupFtpFaults, FailedSwitchOnIsToldAndKeptInSight)
{
    struct Case
    {
        const char* name;
        int httpStatus;
        bool drop;
        const char* reason;
    };
    const Case cases[] = {
        {"HTTP 500", 500, false, "did not answer"},
        {"dropped HTTP connection", 200, true, "did not answer"},
        {"ERROR reply", 200, false, "FTP service unavailable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetFtp();
        CRecorderSimulator::Options o;
        o.httpStatus = c.httpStatus;
        if (std::string(c.name) == "ERROR reply")
            o.httpBody = "CAM_MAX=4\r\nERROR [FTP service unavailable]\r\n";
        // A web port that takes the connection and closes it unanswered.
        QTcpServer dropper;
        ASSERT_TRUE(dropper.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&dropper, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* s = dropper.nextPendingConnection()) {
                s->abort();
                s->deleteLater();
            }
        });
        ASSERT_NO_FATAL_FAILURE(openFtp(o));
        if (c.drop) {
            home.db->execDML(QString("update sites set webport=%1;").arg(dropper.serverPort()).toUtf8().constData());
            page.reset();
            messages.clear();
            newPage();
            page->setFtpPort(ftpServer->port);
            page->show();
            f().cbNvrFtp->setChecked(true);
            selectSite();
        }
        ASSERT_TRUE(waitFor([&] { return page->isLoggedIn(); }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(page->isFtpMode());
        EXPECT_TRUE(hasMessage("FTP could not be switched on")) << messageText().toStdString();
        EXPECT_TRUE(hasMessage(c.reason)) << messageText().toStdString();
        // Still shown once the recorder protocol has connected and listed the day.
        ASSERT_TRUE(waitFor([&] { return sim->requests(REQ_FILE_INDEX).size() >= 4u; }));
        QTest::qWait(100);
        const QString status = f().statusLabel->text();
        EXPECT_TRUE(status.contains("FTP could not be switched on")) << status.toStdString();
        EXPECT_TRUE(status.contains("recorder protocol")) << status.toStdString();
    }
}

namespace {

class KoreanFastBackup : public FastBackupFaults
{
public:
    void SetUp() override
    {
        FastBackupFaults::SetUp();
        const QString name = CBackupStartUp::translationName(1);
        ASSERT_TRUE(translator.load(name, CBackupStartUp::translationFolder(QStringLiteral(VANTOR_BACKUP_DIR), name)));
        QCoreApplication::installTranslator(&translator);
    }
    void TearDown() override
    {
        QCoreApplication::removeTranslator(&translator);
        FastBackupFaults::TearDown();
    }

    static bool hasLatinLetters(const QString& text)
    {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128 && c.isLetter(); });
    }

    QTranslator translator;
};

} // namespace

// The recorder's refusals and the lost connection read in Korean in the Korean window.
TEST_F(KoreanFastBackup, RecorderErrorsAreTranslated)
{
    const std::pair<const char*, CRecorderSimulator::Fault> cases[] = {
        {"wrong password", CRecorderSimulator::Fault(FAULT::REFUSE_LOGIN)},
        {"lost connection", CRecorderSimulator::Fault(FAULT::IGNORE_KEEPALIVE)},
    };
    for (const auto& [name, fault] : cases) {
        SCOPED_TRACE(name);
        CRecorderSimulator::Options o;
        o.fault = fault;
        ASSERT_NO_FATAL_FAILURE(relaunch(o));
        ASSERT_TRUE(waitFor([&] { return !messages.empty(); }));
        const QString status = f().statusLabel->text();
        EXPECT_FALSE(status.isEmpty());
        EXPECT_FALSE(hasLatinLetters(status)) << status.toStdString();
        EXPECT_FALSE(hasLatinLetters(messages.back().text)) << messages.back().text.toStdString();
        EXPECT_FALSE(hasLatinLetters(messages.back().title)) << messages.back().title.toStdString();
    }
}
