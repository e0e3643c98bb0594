// The schedule list while a scheduled backup fails: the row of the site says what is failing
// (the recorder, the backup folder or the disk) and since when, as long as the unit retries,
// and says nothing again once a copy succeeds.
#include "EngineFixture.h"
#include "HomeSiteDB.h"
#include "UScheduleIndex.h"

#include "CReplyBuilder.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTime>

#include <functional>
#include <memory>

namespace {

constexpr int DAY = 20240115;

} // namespace

class ScheduleStatus : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        addRecording(3, DAY, 70000, true, MIB); // the oldest recording, not scheduled
        file = &addRecording(0, DAY, 80000, true, 3 * MIB + 12345);
        addRecording(2, DAY, 120000, true, MIB); // the latest recording, not scheduled
    }

    void TearDown() override
    {
        closePage();
        EngineFixture::TearDown();
    }

    void closePage()
    {
        if (!page)
            return;
        QSignalSpy finished(page.get(), &UScheduleIndex::signalSchedulFinished);
        page->stopManager();
        EXPECT_TRUE(finished.count() > 0 || finished.wait(20000));
        page.reset();
    }

    // The site in the home database the page reads, reached on the given port.
    long long addHomeSite(int port)
    {
        HomeSiteDB::Site s;
        s.name = "Gate";
        s.port = port;
        const long long id = home.addSite(home.addGroup("G"), s);
        setPort(id, port);
        SCHEDULE_DB_ITEM row = schedule(id, DAY, DAY, 0x1);
        home.saveSchedule(row);
        return id;
    }

    void setPort(long long id, int port)
    {
        CppSQLite3Statement s = home.db->compileStatement("update sites set port = ?, password = ? where id = ?;");
        s.bind(1, port);
        s.bind(2, UCUtility::crypt_encode("s3cret").toUtf8().constData());
        s.bind(3, id);
        s.execDML();
    }

    // The row's cell under the header "Status".
    QString status()
    {
        QTableWidget* table = page->form()->listSchedule;
        for (int c = 0; c < table->columnCount(); ++c)
            if (table->horizontalHeaderItem(c) && table->horizontalHeaderItem(c)->text() == "Status")
                if (QTableWidgetItem* cell = table->rowCount() == 1 ? table->item(0, c) : nullptr)
                    return cell->text();
        return QStringLiteral("<no status cell>");
    }

    HomeSiteDB home;
    const Recording* file = nullptr;
    std::unique_ptr<UScheduleIndex> page;
};

TEST_F(ScheduleStatus, RowSaysWhatFailsAndSinceWhenUntilACopySucceeds)
{
    // The file is listed as the recorder lists it, but is gone when its copy is asked for: the
    // copy is refused until it is back.
    CReplyBuilder listed;
    listed.u8(0).u16(1).u32(DAY).u32(80000).u8(1).u32(uint32_t(file->bytes.size()));
    const QString served = simRoot + "/" + file->relativePath();
    auto away = [&] { ASSERT_TRUE(QFile::rename(served, served + ".away")); };
    auto back = [&] { ASSERT_TRUE(QFile::rename(served + ".away", served)); };
    struct Case
    {
        const char* what;
        CRecorderSimulator::Fault fault;
        const char* says;
        bool noRecorder = false;
        std::function<void()> before = [] {}, after = [] {};
    };
    const Case cases[] = {
        {"refused logins", {FAULT::REFUSE_LOGIN}, "Login refused since "},
        {"a copy cut by the connection", {FAULT::CUT_DURING_COPY, 1000000}, "Connection lost since "},
        {"a stalled copy", {FAULT::STALL_DURING_COPY, 300000}, "Copy stalled since "},
        {"a refused copy", {FAULT::REPLACE_BODY, 0, REQ_FILE_INDEX, listed.take()}, "Copy refused since ", false, away,
         back},
        {"no recorder at the address", {}, "Cannot connect since ", true},
        // A plain file where the site's folder goes: it cannot be made, not even by root.
        {"a backup folder that cannot be written", {}, "Folder not writable since ", false,
         [&] { writeFile(siteFolder("Gate"), "not a folder"); },
         [&] { ASSERT_TRUE(QFile::remove(siteFolder("Gate"))); }},
        // Overwriting, with a MiB free and no old backups to remove for a 3 MiB file.
        {"a file larger than the disk", {}, "File too large for the disk since ", false,
         [&] {
             configuration.OVERWRITE = true;
             configuration.saveSettings();
             capacity = bytesUnder(outside) + MIB;
         },
         [&] {
             capacity = LLONG_MAX / 4;
             configuration.OVERWRITE = false;
             configuration.saveSettings();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(backupRoot).removeRecursively();
        QDir().mkpath(backupRoot);
        c.before();
        CRecorderSimulator::Options o;
        o.fault = c.fault;
        startSimulator(o);
        // A port nobody listens on: the simulator's own, before it listens again on another.
        int closed = 0;
        if (c.noRecorder) {
            closed = sim->port();
            sim->stop();
            sim.reset();
            startSimulator();
        }
        const long long site = addHomeSite(c.noRecorder ? closed : sim->port());
        SCHEDULE_ENGINE_PARAM p = fastParam();
        p.dbPath.clear();
        p.fileCopyCheckMs = 100;
        p.stallChecks = 3;
        page = std::make_unique<UScheduleIndex>(nullptr, p, 3600 * 1000);
        page->checkRunTime(QTime::currentTime().hour());

        const QString today = UScheduleIndex::dateText(
            QDate::currentDate().year() * 10000 + QDate::currentDate().month() * 100 + QDate::currentDate().day());
        ASSERT_TRUE(waitFor([&] { return status().startsWith(c.says); })) << status().toStdString() << "; "
                                                                            << requestSummary();
        EXPECT_TRUE(status().contains(today)) << status().toStdString();
        EXPECT_EQ(page->form()->listSchedule->item(0, 0)->text(), "RUN");

        // Mended: the next copy succeeds, and the row says nothing more.
        sim->setFault({});
        c.after();
        if (c.noRecorder) {
            setPort(site, sim->port());
            page->loadScheduleIndex();
        }
        ASSERT_TRUE(waitFor([&] { return allCopied(siteFolder("Gate"), {file}); }, 60000)) << requestSummary();
        EXPECT_TRUE(waitFor([&] { return status().isEmpty(); })) << status().toStdString();
        closePage();
        home.db->execDML("delete from schedule;");
        home.db->execDML("delete from sites;");
        home.db->execDML("delete from groups;");
        sim->stop();
        sim.reset();
    }
}
