// The immediate backup page against the recorder simulator on 127.0.0.1, with a site row of
// the test's own home database and a temporary export folder; the FTP road adds pyftpdlib.
#pragma once

#include "Brellin.h"
#include "CBackupPaths.h"
#include "CRecorderSimulator.h"
#include "FileBytes.h"
#include "FtpServerFixture.h"
#include "HomeSiteDB.h"
#include "SettingsGuard.h"
#include "UCMsgBox.h"
#include "UFastBackup.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>

#include <functional>
#include <memory>
#include <random>
#include <set>


namespace FastBackupFixture {


using FAULT = CRecorderSimulator::FAULT;
constexpr int DAY = 20261205;
const QDate DAY_DATE(2026, 12, 5);
constexpr int KIB = 1024;

struct Rec
{
    int channel;
    int time;
    bool d;
    int size;
    int date = DAY;

    QString relativePath() const
    {
        return CBackupPaths::dateFolderName(date) + "/" + CBackupPaths::fileName(time, channel, d);
    }
};

struct Message
{
    QString title, text;
};

class FastBackup : public ::testing::Test
{
public:
    // Declared first, so the settings are put back once everything else of the test is gone.
    SettingsGuard settings;

    void SetUp() override
    {
        const QString base = TestEnvironment::makeTempDir("fastbackup");
        simRoot = base + "/recorder";
        exportRoot = base + "/export";
        QDir().mkpath(simRoot);
        QDir().mkpath(exportRoot);
        settings.keep(configuration.FASTPATH, configuration.AUTO_START);
        configuration.loadSettings();
        configuration.FASTPATH = exportRoot;
        configuration.saveSettings();
    }

    void TearDown() override
    {
        page.reset();
        if (sim) {
            sim->stop();
            std::string v;
            for (const auto& line : sim->violations())
                v += line + "\n";
            EXPECT_TRUE(sim->violations().empty()) << v;
        }
    }

    static QByteArray bytesOf(const Rec& r)
    {
        std::mt19937 gen(unsigned(r.channel * 7919 + r.time * 31 + r.date));
        QByteArray b(r.size, '\0');
        for (auto& c : b)
            c = char(gen());
        return b;
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        ASSERT_TRUE(FileBytes::writeAllMakingFolder(path, bytes)) << path.toStdString();
    }

    static QByteArray readFile(const QString& path) { return FileBytes::readAll(path); }

    void addRecordings(const std::vector<Rec>& list)
    {
        for (const Rec& r : list) {
            writeFile(simRoot + "/" + r.relativePath(), bytesOf(r));
            recs.push_back(r);
        }
    }

    // The recorder simulator on the test's recordings and its site row "Lobby".
    void startRecorder(CRecorderSimulator::Options o, int cameras)
    {
        o.folder = simRoot.toStdString();
        o.password = "pw";
        o.cameras = cameras;
        sim = std::make_unique<CRecorderSimulator>(o);
        std::string error;
        ASSERT_TRUE(sim->start(&error)) << error;
        HomeSiteDB::Site s;
        s.name = "Lobby";
        s.cameras = cameras;
        s.port = sim->port();
        siteId = home.addSite(home.addGroup("Head office"), s);
    }

    // Recorder, site row and page, the day and the site selected; nothing waited for.
    void launch(CRecorderSimulator::Options o, int cameras = 4)
    {
        o.httpPort = -1;
        ASSERT_NO_FATAL_FAILURE(startRecorder(o, cameras));

        newPage();
        page->show();
        f().cwCalendar->setSelectedDate(DAY_DATE);
        selectSite();
    }

    // A page reading the site rows as they are now, its messages collected.
    void newPage()
    {
        page = std::make_unique<UFastBackup>(nullptr, Qt::WindowFlags(), 50, 400);
        QObject::connect(page.get(), &UFastBackup::signalAutoCloseMessage,
                         [this](QString title, QString text, int, QString) { messages.push_back({title, text}); });
    }

    // Recorder, site row and page, logged in with the day selected and its files counted.
    void open(CRecorderSimulator::Options o = {}, int expectedFiles = -1, int cameras = 4)
    {
        ASSERT_NO_FATAL_FAILURE(launch(o, cameras));
        ASSERT_TRUE(waitFor([&] { return page->isLoggedIn(); })) << "no login";
        if (expectedFiles < 0)
            expectedFiles = int(std::count_if(recs.begin(), recs.end(), [](const Rec& r) { return r.date == DAY; }));
        ASSERT_TRUE(waitForCount(expectedFiles)) << f().totalFileCount->text().toStdString();
    }

    void selectSite()
    {
        QTreeWidget* tree = f().siteListDB;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (CSiteTree::siteOf(*it)) {
                tree->setCurrentItem(*it);
                return;
            }
        ADD_FAILURE() << "no site row";
    }

    // Waits until every channel's listing has come back and the count settled on n.
    bool waitForCount(int n)
    {
        return waitFor([&] {
            return sim->requests(0x0A060001).size() >= std::size_t(page->channelCount())
                && f().totalFileCount->text() == QString::number(n);
        });
    }

    Ui_UFastBackup& f() { return page->form(); }

    QString dayFolder() const
    {
        return exportRoot + "/" + CBackupPaths::siteFolderName("Lobby", "127.0.0.1") + "/"
             + CBackupPaths::dateFolderName(DAY);
    }

    QString localPath(const Rec& r) const { return dayFolder() + "/" + CBackupPaths::fileName(r.time, r.channel, r.d); }

    std::set<QString> exported() const
    {
        std::set<QString> out;
        const QDir base(dayFolder());
        QDirIterator it(exportRoot, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out.insert(base.relativeFilePath(it.next()));
        return out;
    }

    bool finished()
    {
        return waitFor([&] { return !page->isCopying(); }, 30000);
    }

    void start()
    {
        ASSERT_TRUE(f().btnBackupStart->isEnabled());
        f().btnBackupStart->click();
    }

    bool hasMessage(const QString& part) const
    {
        return std::any_of(messages.begin(), messages.end(), [&](const Message& m) { return m.text.contains(part); });
    }

    QString messageText() const
    {
        QString all;
        for (const Message& m : messages)
            all += m.text + " | ";
        return all;
    }

    HomeSiteDB home;
    QString simRoot, exportRoot;
    std::unique_ptr<CRecorderSimulator> sim;
    std::unique_ptr<UFastBackup> page;
    std::vector<Rec> recs;
    std::vector<Message> messages;
    long long siteId = 0;
};



// The FTP road: the recorder simulator answers the web request, pyftpdlib serves the disks.
class FastBackupFtp : public FastBackup
{
public:
    void SetUp() override
    {
        FastBackup::SetUp();
        ftpRoot = TestEnvironment::makeTempDir("ftproot");
    }

    void putFtp(const QString& relative, const QByteArray& bytes) { writeFile(ftpRoot + "/" + relative, bytes); }

    // A new recorder, FTP server, site row and export folder for the next case of a table.
    void resetFtp()
    {
        page.reset();
        if (sim)
            sim->stop();
        messages.clear();
        ftpServer = std::make_unique<FtpServer>();
        home.db->execDML("delete from sites;");
        home.db->execDML("delete from groups;");
        QDir(exportRoot).removeRecursively();
        QDir().mkpath(exportRoot);
    }

    void openFtp(CRecorderSimulator::Options o)
    {
        ASSERT_TRUE(ftpServer->start(ftpRoot));
        o.httpPort = 0;
        ASSERT_NO_FATAL_FAILURE(startRecorder(o, 4));
        const long long id = siteId;
        CppSQLite3Statement st = home.db->compileStatement("update sites set webport=? where id=?;");
        st.bind(1, sim->httpPort());
        st.bind(2, id);
        st.execDML();

        newPage();
        page->setFtpPort(ftpServer->port);
        page->show();
        f().cwCalendar->setSelectedDate(DAY_DATE);
        f().cbNvrFtp->setChecked(true);
        selectSite();
    }

    QString ftpRoot;
    std::unique_ptr<FtpServer> ftpServer = std::make_unique<FtpServer>();
};


} // namespace FastBackupFixture
