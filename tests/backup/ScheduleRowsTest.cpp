// The schedule rows of the site database: reading, saving as the editor does, listing,
// deleting, and the unit's record of its progress that leaves the user's changes alone.
#include "CDBManager.h"
#include "CScheduleDB.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Each test gets a new database file with two sites and no schedule rows, and calls CScheduleDB on
// the open connection directly. Most tests write a row from item(), often through save(), then
// read it back with getScheduleItem or count rows with rowsOf. The progress tests add a second
// writer: one copy of the row stands for what the backup unit holds, while the row itself is
// changed as a user would change it.
class ScheduleRows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = TestEnvironment::makeTempDir("rows") + "/site.db";
        manager.oemCode = 0;
        manager.openDB(path.toUtf8().constData(), false);
        // openDB reports a failure through lastError, so it is checked before db is taken. db
        // points into manager and is not owned by the fixture.
        ASSERT_TRUE(manager.lastError().isEmpty()) << manager.lastError().toStdString();
        db = &manager.db;
        db->execDML("insert into groups(name, parent_group_id, seq) values('g', 0, 0);");
        siteA = addSite("A");
        siteB = addSite("B");
    }

    long long addSite(const char* name)
    {
        // The group id is the literal 1, so SetUp inserts its group before the first call.
        CppSQLite3Statement s = db->compileStatement("insert into sites(group_id, name, totalcamera) values(1, ?, 4);");
        s.bind(1, name);
        s.execDML();
        return db->lastRowId();
    }

    // Channels 0 and 2 (0x5), January 2024, Monday hours 16 to 23 (bits 16 to 23), Sunday hour 23
    // only, and all 24 run hours. Tests change single fields of this, so new defaults here shift
    // the masks and dates they compare with.
    static SCHEDULE_DB_ITEM item(long long site)
    {
        SCHEDULE_DB_ITEM s;
        s.siteid = int32_t(site);
        s.startdate = 20240101;
        s.enddate = 20240131;
        s.cammask32 = 0x5;
        s.monmask = 0x00FF0000;
        s.sunmask = 0x00800000;
        s.runtimemask = 0x00FFFFFF;
        return s;
    }

    // The editor's save: update, and insert only when nothing was updated.
    void save(const SCHEDULE_DB_ITEM& s)
    {
        if (!CScheduleDB::updateScheduleItem(db, &s)) {
            // A failed ASSERT returns from save() only; the calling test goes on and fails again
            // at its own read.
            ASSERT_GT(CScheduleDB::insertScheduleItem(db, &s), 0);
        }
    }

    int rowsOf(long long site)
    {
        CppSQLite3Statement s = db->compileStatement("select count(*) as n from schedule where siteid=?;");
        s.bind(1, site);
        CppSQLite3Query q = s.execQuery();
        return q.getIntField("n");
    }

    QString path;
    CDBManager manager;
    CppSQLite3DB* db = nullptr;
    long long siteA = 0, siteB = 0;
};

} // namespace

// The editor relies on the result of the update to choose between updating and inserting, so that
// result must mean "a row of this site exists", not "a value changed".
TEST_F(ScheduleRows, SiteWithoutRowGetsOneRowAndKeepsOneAcrossSaves)
{
    // 777 is a marker: when the site has no row, the read returns false and must leave the
    // caller's record as it was, its kind still 0.
    SCHEDULE_DB_ITEM untouched;
    untouched.startdate = 777;
    EXPECT_FALSE(CScheduleDB::getScheduleItem(db, siteA, &untouched));
    EXPECT_EQ(untouched.startdate, 777);
    EXPECT_EQ(untouched.kind, 0);

    SCHEDULE_DB_ITEM s = item(siteA);
    EXPECT_FALSE(CScheduleDB::updateScheduleItem(db, &s));
    save(s);
    save(s); // the same values again: the update counts, so no second row
    s.enddate = 20240229;
    save(s);
    EXPECT_EQ(rowsOf(siteA), 1);

    SCHEDULE_DB_ITEM read;
    ASSERT_TRUE(CScheduleDB::getScheduleItem(db, siteA, &read));
    // The read marks the record as KIND_ITEM, while getScheduleItemList marks its records as
    // KIND_LIST.
    EXPECT_EQ(read.kind, SCHEDULE_DB_ITEM::KIND_ITEM);
    EXPECT_GT(read.id, 0);
    EXPECT_EQ(read.siteid, siteA);
    EXPECT_EQ(read.enddate, 20240229);
    EXPECT_EQ(read.monmask, 0x00FF0000u);
    EXPECT_EQ(read.sunmask, 0x00800000u);
    EXPECT_EQ(read.runtimemask, 0x00FFFFFFu);
}

// Every case goes through save() on the same site, so the first one tests the insert and the later
// ones the update. Each starts again from item(), which also overwrites what the case before it
// stored.
TEST_F(ScheduleRows, ValuesComeBackAsTheyWereWritten)
{
    struct Case
    {
        const char* what;
        std::function<void(SCHEDULE_DB_ITEM&)> set;
        std::function<void(const SCHEDULE_DB_ITEM&)> check;
    };
    const std::string longName(300, 'x');
    // The single quote would end a text literal if the name were pasted into the SQL, and the
    // double quotes must survive as well.
    const std::string quoted = "/backup/O'Neil's \"site\"_1.2.3.4/20240105/09301503D.ssf";
    // Bit n of cammask32 is channel n and bit n of cammask64 is channel 32 + n, so 0x80000000 in
    // the latter is channel 63. The mask case gives each index its own bit, from 1 << 3 = 8 for
    // index 0 to 1 << 10 = 1024 for index 7, so two swapped columns would show. A name array
    // filled to its last byte comes back as 127 characters, which leaves room for the terminator.
    const Case cases[] = {
        {"channel 31 and channel 63 (bit 31 stored negative)",
         [](SCHEDULE_DB_ITEM& s) { s.cammask32 = 0x80000001u; s.cammask64 = 0x80000000u; },
         [](const SCHEDULE_DB_ITEM& s) { EXPECT_EQ(s.cammask32, 0x80000001u); EXPECT_EQ(s.cammask64, 0x80000000u); }},
        {"a file name with quotes",
         [&](SCHEDULE_DB_ITEM& s) { std::strcpy(s.lastfilename, quoted.c_str()); },
         [&](const SCHEDULE_DB_ITEM& s) { EXPECT_EQ(std::string(s.lastfilename), quoted); }},
        {"every weekday mask in its own column",
         [](SCHEDULE_DB_ITEM& s) { for (int m = 0; m < 8; ++m) s.setMask(m, 1u << (m + 3)); },
         [](const SCHEDULE_DB_ITEM& s) { for (int m = 0; m < 8; ++m) EXPECT_EQ(s.mask(m), 1u << (m + 3)) << m; }},
        {"a record whose name fills its array without a terminator",
         [](SCHEDULE_DB_ITEM& s) { std::memset(s.lastfilename, 'y', sizeof s.lastfilename); },
         [](const SCHEDULE_DB_ITEM& s) { EXPECT_EQ(std::string(s.lastfilename), std::string(127, 'y')); }},
        {"progress, open end and a stopped schedule",
         [](SCHEDULE_DB_ITEM& s) { s.lastbackupdate = 20240105; s.lastbackuptime = 93015; s.timecontinue = 1; s.enable = 0; },
         [](const SCHEDULE_DB_ITEM& s) {
             EXPECT_EQ(s.lastbackupdate, 20240105); EXPECT_EQ(s.lastbackuptime, 93015);
             EXPECT_EQ(s.timecontinue, 1); EXPECT_EQ(s.enable, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SCHEDULE_DB_ITEM s = item(siteA);
        c.set(s);
        save(s);
        SCHEDULE_DB_ITEM read;
        ASSERT_TRUE(CScheduleDB::getScheduleItem(db, siteA, &read));
        c.check(read);
    }

    // A stored name longer than the record is cut to what the record holds, whole characters
    // only; the progress update stores a full path whatever its length.
    SCHEDULE_DB_ITEM expected;
    // The progress update compares the row with the schedule it is given, so it needs the row as
    // the last case left it, not a new item().
    ASSERT_TRUE(CScheduleDB::getScheduleItem(db, siteA, &expected));
    // 300 one-byte characters and one of two bytes: 302 bytes in UTF-8, far more than the record's
    // array holds.
    const QString path = QString::fromStdString(longName) + QString::fromUtf8("\xC3\xA9");
    ASSERT_TRUE(CScheduleDB::updateScheduleLastBackup(db, expected, 20240106, 10000, path));
    // The column is read directly, because getScheduleItem would return the cut name and hide
    // whether the whole path was stored.
    CppSQLite3Statement q = db->compileStatement("select lastfilename from schedule where siteid=?;");
    q.bind(1, siteA);
    CppSQLite3Query r = q.execQuery();
    EXPECT_EQ(QString::fromUtf8(r.getStringField("lastfilename")), path);
    SCHEDULE_DB_ITEM read;
    ASSERT_TRUE(CScheduleDB::getScheduleItem(db, siteA, &read));
    // The cut falls among the one-byte characters, so all 127 places are used.
    EXPECT_EQ(std::strlen(read.lastfilename), 127u);
}

TEST_F(ScheduleRows, StoredValuesWiderThanThirtyTwoBitsKeepTheirLowBitsAndNullReadsAsZero)
{
    // Plain SQL is used because the record's 32-bit fields cannot carry these values. 4294967296
    // is 2^32, so the start date keeps 20240101 in its low 32 bits; 8589934591 is 2^33 - 1, whose
    // low 32 bits are all set, as are those of -1.
    db->execDML(("insert into schedule(siteid, enable, startdate, cammask32, monmask, lastfilename) values("
                 + std::to_string(siteA) + ", null, 4294967296 + 20240101, 8589934591, -1, null);").c_str());
    SCHEDULE_DB_ITEM read;
    ASSERT_TRUE(CScheduleDB::getScheduleItem(db, siteA, &read));
    EXPECT_EQ(read.enable, 0);
    EXPECT_EQ(read.startdate, 20240101);
    EXPECT_EQ(read.cammask32, 0xFFFFFFFFu);
    EXPECT_EQ(read.monmask, 0xFFFFFFFFu);
    EXPECT_STREQ(read.lastfilename, "");
    // The progress update compares the same low bits, so such a row still takes progress.
    EXPECT_TRUE(CScheduleDB::updateScheduleLastBackup(db, read, 20240101, 120000, "f"));
}

// The insert does not refuse a second row for a site, so the other calls must cope with two: the
// read takes the one with the lower id, while update and delete go by site and reach both.
TEST_F(ScheduleRows, TwoRowsOfOneSiteAreReadFirstUpdatedAndDeletedTogether)
{
    SCHEDULE_DB_ITEM first = item(siteA);
    first.startdate = 1;
    SCHEDULE_DB_ITEM second = item(siteA);
    second.startdate = 2;
    ASSERT_GT(CScheduleDB::insertScheduleItem(db, &first), 0);
    ASSERT_GT(CScheduleDB::insertScheduleItem(db, &second), 0);
    const SCHEDULE_DB_ITEM other = item(siteB);
    ASSERT_GT(CScheduleDB::insertScheduleItem(db, &other), 0);

    SCHEDULE_DB_ITEM read;
    ASSERT_TRUE(CScheduleDB::getScheduleItem(db, siteA, &read));
    EXPECT_EQ(read.startdate, 1);

    SCHEDULE_DB_ITEM changed = item(siteA);
    changed.startdate = 3;
    EXPECT_TRUE(CScheduleDB::updateScheduleItem(db, &changed));
    // The list is filled with pointers to records, which the caller gives back through
    // clearScheduleItemList.
    std::vector<SCHEDULE_DB_ITEM*> list;
    CScheduleDB::getScheduleItemList(db, &list);
    ASSERT_EQ(list.size(), 3u);
    // Rows come in ascending id, here the order of insertion, so the checks below can name them by
    // position.
    EXPECT_LT(list[0]->id, list[1]->id);
    EXPECT_LT(list[1]->id, list[2]->id);
    for (SCHEDULE_DB_ITEM* s : list)
        EXPECT_EQ(s->kind, SCHEDULE_DB_ITEM::KIND_LIST);
    EXPECT_EQ(list[0]->startdate, 3);
    EXPECT_EQ(list[1]->startdate, 3);
    EXPECT_EQ(list[2]->siteid, siteB);
    CScheduleDB::clearScheduleItemList(&list);

    CScheduleDB::deleteScheduleItem(db, siteA);
    EXPECT_EQ(rowsOf(siteA), 0);
    EXPECT_EQ(rowsOf(siteB), 1);

    // Deleting the site takes its schedule with it.
    CppSQLite3Statement del = db->compileStatement("delete from sites where id=?;");
    del.bind(1, siteB);
    del.execDML();
    EXPECT_EQ(rowsOf(siteB), 0);
}

// The unit works from a copy of the row that may be old by the time a file is done. Recording
// progress under a schedule the user has since replaced could skip files the new one asks for, so
// the update must then change nothing and return false.
TEST_F(ScheduleRows, ProgressIsRecordedOnlyWhileTheRowHoldsTheScheduleItWasMadeUnder)
{
    struct Case
    {
        const char* what;
        std::function<void(SCHEDULE_DB_ITEM&)> userChange;
        bool recorded;
    };
    // Enable and the run hours say whether and when the unit runs, not which files it wants, so
    // changing them does not block progress. Dates, open end, channels, weekday hours and the
    // recorded last backup do count.
    const Case cases[] = {
        {"nothing changed", [](SCHEDULE_DB_ITEM&) {}, true},
        {"stopped on the list page", [](SCHEDULE_DB_ITEM& s) { s.enable = 0; }, true},
        {"run hours changed", [](SCHEDULE_DB_ITEM& s) { s.runtimemask = 0x1; }, true},
        {"saved anew by the editor (last backup reset)", [](SCHEDULE_DB_ITEM& s) { s.lastbackupdate = 0; s.lastbackuptime = 0; }, false},
        {"start moved back", [](SCHEDULE_DB_ITEM& s) { s.startdate = 20231201; }, false},
        {"end moved", [](SCHEDULE_DB_ITEM& s) { s.enddate = 20240201; }, false},
        {"open end", [](SCHEDULE_DB_ITEM& s) { s.timecontinue = 1; }, false},
        {"another channel", [](SCHEDULE_DB_ITEM& s) { s.cammask32 |= 0x80000000u; }, false},
        {"a channel above 32", [](SCHEDULE_DB_ITEM& s) { s.cammask64 = 1; }, false},
        {"another hour on Sunday", [](SCHEDULE_DB_ITEM& s) { s.sunmask |= 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, save() would update the row the previous case left instead of inserting a
        // new one.
        CScheduleDB::deleteScheduleItem(db, siteA);
        SCHEDULE_DB_ITEM s = item(siteA);
        s.lastbackupdate = 20240103;
        s.lastbackuptime = 80000;
        save(s);
        SCHEDULE_DB_ITEM unitCopy;
        ASSERT_TRUE(CScheduleDB::getScheduleItem(db, siteA, &unitCopy));

        // The user's edit starts from the same values as the unit's copy, so the one field changed
        // by the case is the only difference between row and copy.
        SCHEDULE_DB_ITEM user = unitCopy;
        c.userChange(user);
        ASSERT_TRUE(CScheduleDB::updateScheduleItem(db, &user));

        // The copy still says 20240103 at 08:00:00. In the case of the editor's reset the row says
        // 0 and 0, the comparison fails, and the reset stays.
        EXPECT_EQ(CScheduleDB::updateScheduleLastBackup(db, unitCopy, 20240104, 101500, "/b/x.ssf"), c.recorded);
        SCHEDULE_DB_ITEM after;
        ASSERT_TRUE(CScheduleDB::getScheduleItem(db, siteA, &after));
        // The user's columns are as the user left them either way.
        EXPECT_EQ(after.enable, user.enable);
        EXPECT_EQ(after.runtimemask, user.runtimemask);
        EXPECT_EQ(after.startdate, user.startdate);
        EXPECT_EQ(after.cammask32, user.cammask32);
        // Recorded progress reads 20240104 at 10:15:00; refused progress leaves the user's values,
        // which are 0 after the reset and 20240103 in the other refused cases.
        EXPECT_EQ(after.lastbackupdate, c.recorded ? 20240104 : user.lastbackupdate);
        EXPECT_EQ(after.lastbackuptime, c.recorded ? 101500 : user.lastbackuptime);
    }
}

// CppSQLite3 reports errors by throwing, so this also shows that no exception leaves these
// functions: a caller sees false, -1 or an empty list, and the delete simply returns.
TEST_F(ScheduleRows, DatabaseErrorsShowOnlyInTheResults)
{
    SCHEDULE_DB_ITEM s = item(siteA);
    save(s);
    db->execDML("drop table schedule;");

    SCHEDULE_DB_ITEM read;
    read.startdate = 5;
    EXPECT_FALSE(CScheduleDB::getScheduleItem(db, siteA, &read));
    EXPECT_FALSE(CScheduleDB::updateScheduleItem(db, &s));
    EXPECT_EQ(CScheduleDB::insertScheduleItem(db, &s), -1);
    EXPECT_FALSE(CScheduleDB::updateScheduleLastBackup(db, s, 1, 1, "x"));
    std::vector<SCHEDULE_DB_ITEM*> list;
    CScheduleDB::getScheduleItemList(db, &list);
    EXPECT_TRUE(list.empty());
    CScheduleDB::deleteScheduleItem(db, siteA);
    EXPECT_FALSE(CScheduleDB::getScheduleItem(nullptr, siteA, &read));

    // A connection that was never opened must give the same results as a missing table.
    CppSQLite3DB closed;
    EXPECT_FALSE(CScheduleDB::getScheduleItem(&closed, siteA, &read));
    EXPECT_EQ(CScheduleDB::insertScheduleItem(&closed, &s), -1);
}
