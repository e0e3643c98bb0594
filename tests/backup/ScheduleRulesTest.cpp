// What a schedule asks for: the rules a unit applies to listed files and days, and the names of
// the folders and files it writes, for sites named anyhow.
#include "CBackupPaths.h"
#include "CDBManager.h"
#include "CScheduleDB.h"
#include "CScheduleUnit.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>

#include <memory>

namespace {

// A unit reading its rows from a database of the test's own, with no recorder connection.
class ScheduleRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = TestEnvironment::makeTempDir("rules") + "/site.db";
        db.oemCode = 0;
        db.openDB(path.toUtf8().constData(), false);
        db.db.execDML("insert into groups(name, parent_group_id, seq) values('g', 0, 0);");
        db.db.execDML("insert into sites(group_id, name, ip, totalcamera) values(1, 'S', '10.0.0.1', 16);");
        siteId = db.db.lastRowId();
    }

    // The row is replaced first, because initialize() is where the unit reads its schedule,
    // through the database path in the parameters. EXPECT is used since ASSERT cannot stand in a
    // function that returns a value.
    std::unique_ptr<CScheduleUnit> unitFor(const SCHEDULE_DB_ITEM& s)
    {
        CScheduleDB::deleteScheduleItem(&db.db, siteId);
        EXPECT_GT(CScheduleDB::insertScheduleItem(&db.db, &s), 0);
        SCHEDULE_ENGINE_PARAM p;
        p.dbPath = path;
        auto unit = std::make_unique<CScheduleUnit>(siteId, nullptr, false, p);
        unit->initialize(nullptr);
        return unit;
    }

    // Channel 0, January 2024, all 24 hours in masks 0 to 6 and no last backup, so a case that
    // narrows one field tests that rule alone.
    SCHEDULE_DB_ITEM base() const
    {
        SCHEDULE_DB_ITEM s;
        s.siteid = int32_t(siteId);
        s.startdate = 20240101;
        s.enddate = 20240131;
        s.cammask32 = 1;
        for (int m = 0; m < 7; ++m)
            s.setMask(m, 0x00FFFFFF);
        return s;
    }

    // Times are HHMMSS as a plain number without leading zeros: 5959 is 00:59:59. The size of 2
    // MiB is above the smallest size copied, so it is never the reason for a refusal.
    static FILE_INDEX file(int date, int time, int channel = 0)
    {
        FILE_INDEX f;
        f.channel = channel;
        f.date = date;
        f.time = time;
        f.flag = 1;
        f.size = 2 * 1024 * 1024;
        return f;
    }

    QString path;
    CDBManager db;
    long long siteId = 0;
};

} // namespace

// A file must pass all the rules at once, so each case breaks or just meets one of them, mostly
// one second or one day to either side of its limit.
TEST_F(ScheduleRules, FilesAreTakenByDateWeekdayHourAndLastBackup)
{
    SCHEDULE_DB_ITEM lastBackup = base();
    // The limit is 09:30:15 on that day and includes that second. Date counts before time: a file
    // of 20240106 at 0 is taken although 0 is less than 93015.
    lastBackup.lastbackupdate = 20240105;
    lastBackup.lastbackuptime = 93015;

    SCHEDULE_DB_ITEM sundayLate = base();
    // Bit 23 alone is the hour from 23:00; 0x007FFFFF below is its opposite, hours 0 to 22.
    sundayLate.sunmask = 1u << 23;
    SCHEDULE_DB_ITEM sundayEarly = base();
    sundayEarly.sunmask = 0x007FFFFF;

    SCHEDULE_DB_ITEM openEnd = base();
    // This end lies before the start date, so a file can be taken only if timecontinue makes the
    // unit ignore the end.
    openEnd.enddate = 20230101;
    openEnd.timecontinue = 1;

    SCHEDULE_DB_ITEM mondayMorning = base();
    mondayMorning.monmask = 1u << 0; // 00:00 to 00:59 only

    struct Case
    {
        const char* what;
        SCHEDULE_DB_ITEM schedule;
        FILE_INDEX entry;
        bool taken;
    };
    // 20240107 is a Sunday and 20240108 a Monday. The hour is the time divided by 10000: 5959
    // gives 0, 10000 gives 1, and 246000 gives 24, which no mask bit stands for.
    const Case cases[] = {
        {"just before the last backup", lastBackup, file(20240105, 93014), false},
        {"at the last backup (a stalled copy is listed again)", lastBackup, file(20240105, 93015), true},
        {"a day before the last backup", lastBackup, file(20240104, 235959), false},
        {"a day after the last backup, early", lastBackup, file(20240106, 0), true},
        {"Sunday 23:59:59 with hour 23 set", sundayLate, file(20240107, 235959), true},
        {"Sunday 23:59:59 without hour 23", sundayEarly, file(20240107, 235959), false},
        {"Monday 00:59:59 with hour 0 set", mondayMorning, file(20240108, 5959), true},
        {"Monday 01:00:00 with hour 0 set", mondayMorning, file(20240108, 10000), false},
        {"the start date", base(), file(20240101, 0), true},
        {"before the start date", base(), file(20231231, 120000), false},
        {"the end date", base(), file(20240131, 235959), true},
        {"after the end date", base(), file(20240201, 0), false},
        {"after an end date that is open", openEnd, file(20250601, 120000), true},
        {"a day that does not exist", base(), file(20240230, 120000), false},
        {"an hour that does not exist", base(), file(20240110, 246000), false},
        {"a negative time", base(), file(20240110, -1), false},
        {"no date", base(), file(0, 120000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto unit = unitFor(c.schedule);
        EXPECT_EQ(unit->isBackupFile(c.entry), c.taken);
    }
}

// The day of the last backup is listed again, since files later on that day may still be wanted;
// isBackupFile then sorts out the earlier ones.
TEST_F(ScheduleRules, DaysAreListedFromTheLaterOfStartAndLastBackup)
{
    SCHEDULE_DB_ITEM s = base();
    s.lastbackupdate = 20240110;
    auto unit = unitFor(s);
    EXPECT_FALSE(unit->isBackupDate(20240109));
    EXPECT_TRUE(unit->isBackupDate(20240110));
    EXPECT_TRUE(unit->isBackupDate(20240131));
    EXPECT_FALSE(unit->isBackupDate(20240201));

    // With no last backup recorded the start date is the lower limit again, and the open end
    // removes the upper one.
    s = base();
    s.timecontinue = 1;
    unit = unitFor(s);
    EXPECT_FALSE(unit->isBackupDate(20231231));
    EXPECT_TRUE(unit->isBackupDate(20991231));
}

// A running unit picks up the user's changes through updateDB(). The file of 20240120 is wanted
// while the start is 20240101 and no longer once it is 20240125.
TEST_F(ScheduleRules, RowsReadAgainChangeTheRulesAndAMissingRowKeepsThem)
{
    auto unit = unitFor(base());
    EXPECT_TRUE(unit->isBackupFile(file(20240120, 120000)));

    SCHEDULE_DB_ITEM later = base();
    later.startdate = 20240125;
    ASSERT_TRUE(CScheduleDB::updateScheduleItem(&db.db, &later));
    unit->updateDB();
    EXPECT_FALSE(unit->isBackupFile(file(20240120, 120000)));

    CScheduleDB::deleteScheduleItem(&db.db, siteId);
    unit->updateDB();
    // The failed read leaves the unit with the last schedule it knew, not with an empty one.
    EXPECT_EQ(unit->getScheduleItem().startdate, 20240125);
}

// The folder is name, underscore, address, with separators, control characters and each ".."
// turned into "_". So "../../etc" becomes four underscores and "etc", and ".." with ".." becomes
// three underscores.
TEST(BackupPaths, SiteFolderIsOnePlainNameInsideTheBackupPath)
{
    struct Case
    {
        QString name, ip, folder;
    };
    // "%2 and %1" must come through unchanged, which chained QString::arg calls would not ensure.
    // The literal before "evil" is split because its first letter would otherwise be read as
    // another hex digit of \xAE.
    const Case cases[] = {
        {"Lobby", "192.168.0.10", "Lobby_192.168.0.10"},
        {"../../etc", "127.0.0.1", "____etc_127.0.0.1"},
        {"..", "..", "___"},
        {"a/b\\c", "10.0.0.1/24", "a_b_c_10.0.0.1_24"},
        {"Line\nbreak\ttab\x01", "1.2.3.4\r", "Line_break_tab__1.2.3.4_"},
        {QString::fromUtf8("Caf\xC3\xA9 \xE2\x80\xAE" "evil"), "1.1.1.1", QString::fromUtf8("Caf\xC3\xA9 _evil_1.1.1.1")},
        {"%2 and %1", "x", "%2 and %1_x"},
        {"", "", "_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString folder = CBackupPaths::siteFolderName(c.name, c.ip);
        EXPECT_EQ(folder, c.folder);
        EXPECT_FALSE(folder.contains('/'));
        const QString full = CBackupPaths::siteBackupPath("/data/backup", c.name, c.ip);
        // cleanPath resolves any ".." left in the path, so equality shows that the folder stays
        // directly below the backup path.
        EXPECT_EQ(QDir::cleanPath(full + "/20240105"), "/data/backup/" + folder + "/20240105");
    }
    EXPECT_EQ(CBackupPaths::siteBackupPath("/data/backup/", "A", "B"), "/data/backup/A_B");
    // Without an absolute backup path nothing would land in a known place: no folder at all.
    EXPECT_TRUE(CBackupPaths::siteBackupPath("", "A", "B").isEmpty());
    EXPECT_TRUE(CBackupPaths::siteBackupPath("backup", "A", "B").isEmpty());
}

// The time is padded to six digits and the channel to two, then D or S gives the flag: 93015 on
// channel 3 makes 093015, 03, D. Reading depends on these fixed widths.
TEST(BackupPaths, FileNamesReadBackAsTheyWereMade)
{
    EXPECT_EQ(CBackupPaths::dateFolderName(20240105), "20240105");
    EXPECT_EQ(CBackupPaths::fileName(93015, 3, true), "09301503D.ssf");
    EXPECT_EQ(CBackupPaths::fileName(0, 63, false), "00000063S.ssf");
    int channel = 0, date = 0, time = 0;
    bool flag = false;
    // Channel, time and flag come from the file name, but the date comes from the folder above it,
    // so a file is only understood inside its date folder.
    ASSERT_TRUE(CBackupPaths::getFileDateTime("/b/Site_1.2.3.4/20240105/09301503D.ssf", channel, date, time, flag));
    EXPECT_EQ(channel, 3);
    EXPECT_EQ(date, 20240105);
    EXPECT_EQ(time, 93015);
    EXPECT_TRUE(flag);
    ASSERT_TRUE(CBackupPaths::getFileDateTime("/b/x/20240106/00000063S.ssf", channel, date, time, flag));
    EXPECT_EQ(channel, 63);
    EXPECT_EQ(time, 0);
    EXPECT_FALSE(flag);
    EXPECT_FALSE(CBackupPaths::getFileDateTime("/b/x/notadate/00000063S.ssf", channel, date, time, flag));
}
