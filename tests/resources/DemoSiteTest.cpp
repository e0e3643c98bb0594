// The demo road of scripts/run-backup --demo: the demo recordings served by the recorder
// simulator with the demo account, the site row that demosite writes into the home folder's site
// database, and the File Backup page that logs in with that row and lists the demo day.
#include "BackupFolderWriter.h"
#include "CConfiguration.h"
#include "CRecorderSimulator.h"
#include "CSiteTree.h"
#include "Grab.h"
#include "RecDemo.h"
#include "SettingsGuard.h"
#include "TestEnvironment.h"
#include "UFastBackup.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTreeWidgetItemIterator>

#include <memory>

namespace {

int runDemosite(const QStringList& args, QString* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(TEST_BINARY_DIR "/tools/demosite/demosite"), args);
    if (!process.waitForFinished(60000))
        return -1;
    *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST(DemoSite, TheFileBackupPageLogsInAndListsTheDemoDay)
{
    // The recordings and the account the script gives the simulator.
    BackupFolderWriter writer;
    ASSERT_TRUE(writer.write(RecDemo::plan(TestEnvironment::makeTempDir("demo")))) << writer.error().toStdString();
    CRecorderSimulator::Options o;
    o.folder = writer.siteFolder().toStdString();
    o.httpPort = -1;
    o.user = "admin";
    o.password = "demo";
    o.cameras = 4;
    CRecorderSimulator simulator(o);
    std::string error;
    ASSERT_TRUE(simulator.start(&error)) << error;

    // Run twice: the second run keeps the one row and moves it to the new port.
    QString output;
    const QString home = TestEnvironment::homeDir();
    ASSERT_EQ(runDemosite({home, "--port", "1", "--password", "old"}, &output), 0) << output.toStdString();
    ASSERT_EQ(runDemosite({home, "--port", QString::number(simulator.port()), "--user", "admin", "--password", "demo",
                           "--cameras", "4"},
                          &output),
              0)
        << output.toStdString();
    EXPECT_EQ(runDemosite({home}, &output), 2) << "a site without a port";

    SettingsGuard settings(configuration.FASTPATH);
    configuration.loadSettings();
    configuration.FASTPATH = TestEnvironment::makeTempDir("export");
    auto page = std::make_unique<UFastBackup>();
    QFile sheet(QStringLiteral(VANTOR_SHEET_DIR "/style_schedule_backup.css"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    page->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    page->resize(1000, 700);
    page->show();
    page->form().cwCalendar->setSelectedDate(QDate(2024, 5, 20));
    int sites = 0;
    QTreeWidgetItem* site = nullptr;
    for (QTreeWidgetItemIterator it(page->form().siteListDB); *it; ++it)
        if (CSiteTree::siteOf(*it)) {
            ++sites;
            site = *it;
        }
    ASSERT_EQ(sites, 1);
    page->form().siteListDB->setCurrentItem(site);
    ASSERT_TRUE(waitFor([&] { return page->isLoggedIn(); }, 20000)) << page->form().statusLabel->text().toStdString();
    // Four channels of five one-minute files: three from 10:00, two from 11:10.
    EXPECT_TRUE(waitFor([&] {
        return simulator.requests(0x0A060001).size() >= 4u && page->form().totalFileCount->text() == "20";
    }, 20000)) << page->form().totalFileCount->text().toStdString();

    grabOf(page.get(), "demo file backup");
    page.reset();
    simulator.stop();
    std::string violations;
    for (const auto& line : simulator.violations())
        violations += line + "\n";
    EXPECT_TRUE(simulator.violations().empty()) << violations;
}

} // namespace
