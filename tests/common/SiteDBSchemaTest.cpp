// The site database file: its place, its tables, the upgrades of older files, and files that
// must not be touched.
#include "CConfiguration.h"
#include "CDBManager.h"
#include "DBTestSupport.h"
#include "SiteDBFixtures.h"
#include "TestEnvironment.h"
#include "UCUtility.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <atomic>
#include <thread>

using namespace DBTest;

namespace {

// The names come as a set, so comparisons with it ignore column order. A table the fixture does
// not know gives an empty set, which cannot match a real table.
QSet<QString> expectedColumns(const QString& table)
{
    for (const SiteDBFixture::Table& t : SiteDBFixture::currentSchema()) {
        if (t.name == table) {
            QSet<QString> names;
            for (const SiteDBFixture::Column& c : t.columns)
                names.insert(c.name);
            return names;
        }
    }
    return {};
}

// The tables of the current schema as the fixture lists them, which is the reference for new files
// as well as upgraded ones.
QSet<QString> allTables()
{
    QSet<QString> names;
    for (const SiteDBFixture::Table& t : SiteDBFixture::currentSchema())
        names.insert(t.name);
    return names;
}

// The schema a new file gets, as "table: column type, ..." lines, for exact comparisons.
QStringList schemaText(CppSQLite3DB& db)
{
    QStringList lines;
    for (const QString& table : allTables()) {
        QStringList cols;
        CppSQLite3Query q = db.execQuery(("pragma table_info(" + table + ");").toUtf8().constData());
        while (!q.eof()) {
            cols << QString::fromUtf8(q.getStringField("name")) + " " +
                        QString::fromUtf8(q.getStringField("type")).toLower();
            q.nextRow();
        }
        lines << table + ": " + cols.join(", ");
    }
    // The tables were walked through in the order of a set, which is not fixed. Sorting makes two
    // results comparable.
    lines.sort();
    return lines;
}

// Lists the entries of sqlite_master, where SQLite also puts the indexes it makes by itself for
// unique constraints. An empty result therefore rules out those too.
QStringList indexes(CppSQLite3DB& db)
{
    QStringList names;
    CppSQLite3Query q = db.execQuery("select tbl_name || '.' || name from sqlite_master where type='index' order by 1;");
    while (!q.eof()) {
        names << QString::fromUtf8(q.getStringField(0));
        q.nextRow();
    }
    return names;
}

} // namespace

TEST(SiteDBPath, LivesInTheFamilyFolderOfTheGivenBase)
{
    EXPECT_EQ(CDBManager::getDBPath("/base"), "/base/dravel/dravel.db");
    // Checks first that Qt reports the home folder of the test environment, so that the path built
    // from it lies there and not in the home of whoever runs the tests.
    const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    EXPECT_EQ(home, TestEnvironment::homeDir());
    EXPECT_EQ(CDBManager::getDBPath(home), TestEnvironment::homeDir() + "/dravel/dravel.db");
}

TEST(SiteDBSchema, NewFileGetsEveryTableOfTheCurrentVersion)
{
    const QString base = TestEnvironment::makeTempDir("home");
    // The open creates the file but not its folder, so the folder has to exist first.
    ASSERT_TRUE(QDir().mkpath(base + "/" + appName));
    const QString path = CDBManager::getDBPath(base);
    {
        CDBManager manager;
        manager.oemCode = 0;
        // openDB returns the version it found, not the one it leaves behind: 0 for a new file,
        // although the file is stamped 14 afterwards.
        EXPECT_EQ(manager.openDB(path.toUtf8().constData(), false), 0);
        EXPECT_TRUE(manager.lastError().isEmpty()) << manager.lastError().toStdString();
    }
    ASSERT_TRUE(QFile::exists(path));
    CppSQLite3DB db;
    openRaw(db, path);
    EXPECT_EQ(scalar(db, "pragma user_version;"), 14);
    EXPECT_EQ(tables(db), allTables());
    for (const QString& table : allTables())
        EXPECT_EQ(columns(db, table), expectedColumns(table)) << table.toStdString();
    // Column order and types as the other programs of the family expect them.
    QStringList expected;
    for (const SiteDBFixture::Table& t : SiteDBFixture::currentSchema()) {
        QStringList cols;
        for (const SiteDBFixture::Column& c : t.columns)
            cols << c.name + " " + c.type.section(' ', 0, 0);
        expected << t.name + ": " + cols.join(", ");
    }
    expected.sort();
    EXPECT_EQ(schemaText(db), expected);
    EXPECT_EQ(indexes(db), QStringList());

    EXPECT_EQ(scalar(db, "select count(*) from users;"), 1);
    EXPECT_EQ(text(db, "select name from users;"), "admin");
    EXPECT_EQ(scalar(db, "select permission from users;"), 65535);
    EXPECT_EQ(text(db, "select remark from users;"), "Default administrator account.");
    // The number of foreign keys decides what is deleted along with a site or group.
    // favorite_scene has two with oemCode 0, and one branding code gives it fewer.
    EXPECT_EQ(foreignKeyCount(db, "sites"), 1);
    EXPECT_EQ(foreignKeyCount(db, "channels"), 1);
    EXPECT_EQ(foreignKeyCount(db, "favorite_scene"), 2);
    EXPECT_EQ(foreignKeyCount(db, "schedule"), 1);
    EXPECT_EQ(foreignKeyCount(db, "sites_info"), 1);
}

TEST(SiteDBSchema, OpeningAgainChangesNothing)
{
    const QString path = freshPath();
    {
        CDBManager first;
        EXPECT_EQ(first.openDB(path.toUtf8().constData(), false), 0);
    }
    // The whole file is compared, not just its tables. Even a write that left all rows alike would
    // change bytes in the header, so equal bytes mean that the second open wrote nothing.
    const QByteArray before = readFile(path);
    {
        CDBManager second;
        EXPECT_EQ(second.openDB(path.toUtf8().constData(), false), 14);
    }
    EXPECT_EQ(readFile(path), before);
    CppSQLite3DB db;
    openRaw(db, path);
    EXPECT_EQ(scalar(db, "select count(*) from users;"), 1);
}

TEST(SiteDBSchema, OpenOnlyCreatesAnEmptyFile)
{
    const QString path = freshPath();
    CDBManager manager;
    // With true as the second argument the open stops before tables and version are written. The
    // stamp stays 0, so a later full open still treats the file as new.
    EXPECT_EQ(manager.openDB(path.toUtf8().constData(), true), 0);
    EXPECT_TRUE(QFile::exists(path));
    CppSQLite3DB db;
    openRaw(db, path);
    EXPECT_TRUE(tables(db).isEmpty());
    EXPECT_EQ(scalar(db, "pragma user_version;"), 0);
}

TEST(SiteDBSchema, MissingFolderFailsWithAClearError)
{
    const QString path = freshPath() + "/no-such-folder/dravel.db";
    WarningCatcher warnings;
    CDBManager manager;
    // A failed open returns 0 just as a new file does, so only lastError tells them apart. The
    // readers must cope with a manager whose database did not open and report no row.
    EXPECT_EQ(manager.openDB(path.toUtf8().constData(), false), 0);
    EXPECT_FALSE(manager.lastError().isEmpty());
    EXPECT_TRUE(warnings.contains(path));
    EXPECT_FALSE(QFile::exists(path));
    SITE_DB_ITEM site;
    EXPECT_FALSE(manager.getSiteItem(1, &site));
}

// Which column groups each older version is missing, and so gets.
TEST(SiteDBUpgrade, EveryOlderVersionReachesTheCurrentSchemaWithItsRows)
{
    for (int version = 1; version <= 13; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        const QString path = freshPath();
        SiteDBFixture::write(path, version);
        {
            CDBManager manager;
            manager.oemCode = 0;
            // The return value is again the version found, here the old one, while the file itself
            // must be at 14 once the manager is gone.
            EXPECT_EQ(manager.openDB(path.toUtf8().constData(), false), version);
            EXPECT_TRUE(manager.lastError().isEmpty()) << manager.lastError().toStdString();
        }
        CppSQLite3DB db;
        openRaw(db, path);
        EXPECT_EQ(scalar(db, "pragma user_version;"), 14);
        EXPECT_EQ(tables(db), allTables());
        for (const QString& table : allTables())
            EXPECT_EQ(columns(db, table), expectedColumns(table)) << table.toStdString();

        // Rows of the old file, untouched; no second administrator.
        EXPECT_EQ(scalar(db, "select count(*) from users;"), 2);
        // The upgrade leaves a password stored in clear as it is, since the reader accepts both
        // forms.
        EXPECT_EQ(text(db, "select pass from users where name='operator';"), "plainpw");
        EXPECT_EQ(scalar(db, "select count(*) from sites;"), 2);
        EXPECT_EQ(text(db, "select name from sites where id=2;"), SiteDBFixture::hostileSiteName().toStdString());
        EXPECT_EQ(scalar(db, "select count(*) from channels where siteid=1;"), 3);
        EXPECT_EQ(scalar(db, "select brightness from channels where seq=2;"), 42);
        EXPECT_EQ(scalar(db, "select count(*) from favorite_scene;"), 2);
        EXPECT_EQ(text(db, "select lastfilename from schedule;"), "120000_01D.ssf");
        // Added columns carry their defaults on old rows.
        if (version <= 12) {
            // The site columns came after version 12 and the channel columns after 11. Only files
            // up to those versions had them added just now, so only there do the old rows show the
            // defaults and not fixture values.
            EXPECT_EQ(scalar(db, "select modeltype from sites where id=1;"), 0);
            EXPECT_EQ(text(db, "select selected_ch from sites where id=1;"), "");
        }
        if (version <= 11) {
            EXPECT_EQ(scalar(db, "select location_edit from channels where seq=0;"), 0);
        }

        // A second manager reads the upgraded file through the record methods. They need every
        // column they ask for, so a column left out of the upgrade would make these reads fail.
        CDBManager reader;
        reader.openDB(path.toUtf8().constData(), false);
        SITE_DB_ITEM site;
        ASSERT_TRUE(reader.getSiteItem(1, &site));
        EXPECT_STREQ(site.name, "Warehouse");
        ASSERT_EQ(site.channelList.size(), 3);
        EXPECT_STREQ(site.channelList[2]->name, "Door 3");
        FAVORITE_DB_ITEM favorite;
        ASSERT_TRUE(reader.getFavoriteItem(1, &favorite));
        EXPECT_EQ(favorite.scenes.size(), 2);
    }
}

TEST(SiteDBUpgrade, ColumnGroupsFollowTheVersion)
{
    // version, then whether users, sites, channels and favorite_scene lacked their new columns.
    const struct { int version; bool users, sites, channels, scenes; } cases[] = {
        {3, true, true, true, true},   {4, true, true, true, true},    {5, true, true, true, false},
        {6, false, true, true, false}, {11, false, true, true, false}, {12, false, true, false, false},
        {13, false, false, false, false},
    };
    for (const auto& c : cases) {
        const QString path = freshPath();
        SiteDBFixture::write(path, c.version);
        CppSQLite3DB before;
        openRaw(before, path);
        // One column stands for its whole group. A version 5 file lacks the new columns of users,
        // sites and channels but has those of favorite_scene, and a version 12 file lacks only
        // those of sites. This checks the fixture itself before the upgrade is tested on it.
        EXPECT_EQ(!columns(before, "users").contains("remark"), c.users) << c.version;
        EXPECT_EQ(!columns(before, "sites").contains("modeltype"), c.sites) << c.version;
        EXPECT_EQ(!columns(before, "channels").contains("select_area"), c.channels) << c.version;
        EXPECT_EQ(!columns(before, "favorite_scene").contains("channel_id_3"), c.scenes) << c.version;
        // Closed before the manager opens the file, so that this connection cannot get in the way
        // of the upgrade.
        before.close();
        CDBManager manager;
        manager.openDB(path.toUtf8().constData(), false);
        CppSQLite3DB after;
        openRaw(after, path);
        for (const char* table : {"users", "sites", "channels", "favorite_scene"})
            EXPECT_EQ(columns(after, table), expectedColumns(table)) << c.version << " " << table;
    }
}

TEST(SiteDBUpgrade, NewerVersionIsLeftAlone)
{
    const QString path = freshPath();
    SiteDBFixture::write(path, 20);
    CDBManager manager;
    // A file from a newer program keeps its number. Stamping it 14 would make that program run its
    // upgrades again on columns that exist already.
    EXPECT_EQ(manager.openDB(path.toUtf8().constData(), false), 20);
    CppSQLite3DB db;
    openRaw(db, path);
    EXPECT_EQ(scalar(db, "pragma user_version;"), 20);
    EXPECT_EQ(columns(db, "sites"), expectedColumns("sites"));
}

TEST(SiteDBUpgrade, NewerVersionStillGetsMissingTables)
{
    const QString path = freshPath();
    SiteDBFixture::write(path, 20);
    {
        CppSQLite3DB db;
        openRaw(db, path);
        // Missing tables are created whatever the version says, while the column upgrades and the
        // stamp depend on it. The file gets both tables back and stays at 20.
        db.execDML("drop table ai_rule; drop table layout_tab;");
    }
    CDBManager manager;
    EXPECT_EQ(manager.openDB(path.toUtf8().constData(), false), 20);
    CppSQLite3DB db;
    openRaw(db, path);
    EXPECT_EQ(tables(db), allTables());
    EXPECT_EQ(scalar(db, "pragma user_version;"), 20);
}

TEST(SiteDBUpgrade, GroupLeftHalfDoneIsFinished)
{
    // An older program stopped after the first two of the seven site columns.
    const QString path = freshPath();
    SiteDBFixture::write(path, 3);
    {
        CppSQLite3DB db;
        openRaw(db, path);
        // Upper case is deliberate: SQLite ignores case in column names, so adding modeltype next
        // to MODELTYPE would fail as a duplicate. The upgrade has to look for existing columns
        // without regard to case and add only the other five.
        db.execDML("alter table sites add MODELTYPE integer default 0;"
                   "alter table sites add site_lat float default 0.0;");
    }
    CDBManager manager;
    EXPECT_EQ(manager.openDB(path.toUtf8().constData(), false), 3);
    EXPECT_TRUE(manager.lastError().isEmpty()) << manager.lastError().toStdString();
    CppSQLite3DB db;
    openRaw(db, path);
    QSet<QString> sites;
    // The column keeps the spelling it was created with, so the names are put in lower case before
    // the comparison.
    for (const QString& c : columns(db, "sites"))
        sites.insert(c.toLower());
    EXPECT_EQ(sites, expectedColumns("sites"));
    EXPECT_EQ(scalar(db, "pragma user_version;"), 14);
}

TEST(SiteDBUpgrade, FailedUpgradeLeavesTheFileForTheNextStart)
{
    const QString path = freshPath();
    SiteDBFixture::write(path, 3);
    const QByteArray original = readFile(path);
    {
        // Another program reads while the upgrade wants to commit; the upgrade gives up.
        CppSQLite3DB reader;
        openRaw(reader, path);
        // A query that has reached a row and is not finished keeps its read lock, and that blocks
        // the commit of another connection. The check for eof makes sure there is such a row.
        CppSQLite3Query busy = reader.execQuery("select * from channels;");
        ASSERT_FALSE(busy.eof());
        WarningCatcher warnings;
        CDBManager manager;
        // Shortens the wait for the lock, so that the upgrade gives up soon and the test stays
        // quick.
        manager.db.setBusyTimeout(100);
        EXPECT_EQ(manager.openDB(path.toUtf8().constData(), false), 3);
        EXPECT_NE(manager.lastError().indexOf("SQLITE_BUSY"), -1) << manager.lastError().toStdString();
        EXPECT_FALSE(warnings.messages().isEmpty());
    }
    // The upgrade is all or nothing: columns, tables and version stamp are taken back together, so
    // the file is byte for byte the old one.
    EXPECT_EQ(readFile(path), original);
    {
        CppSQLite3DB db;
        openRaw(db, path);
        EXPECT_EQ(scalar(db, "pragma user_version;"), 3);
        EXPECT_FALSE(columns(db, "sites").contains("modeltype"));
    }
    // With the reader gone, the next open finds version 3 again and does the whole upgrade, losing
    // none of the rows.
    CDBManager next;
    EXPECT_EQ(next.openDB(path.toUtf8().constData(), false), 3);
    CppSQLite3DB db;
    openRaw(db, path);
    EXPECT_EQ(scalar(db, "pragma user_version;"), 14);
    for (const QString& table : allTables())
        EXPECT_EQ(columns(db, table), expectedColumns(table)) << table.toStdString();
    EXPECT_EQ(scalar(db, "select count(*) from channels;"), 3);
}

TEST(SiteDBForeignKeys, DeletingAGroupTakesItsSitesAlong)
{
    const QString path = freshPath();
    SiteDBFixture::write(path, 13);
    CDBManager manager;
    manager.oemCode = 0;
    manager.openDB(path.toUtf8().constData(), false);
    // The result is 1 because SQLite does not count rows removed through foreign keys. Sites go
    // with their group, and channels, schedules and details go with their sites. SQLite enforces
    // this per connection, so the delete uses the manager's own.
    EXPECT_EQ(manager.db.execDML("delete from groups where id=1;"), 1);
    for (const char* table : {"sites", "channels", "schedule", "sites_info"})
        EXPECT_EQ(manager.db.execScalar(QByteArray("select count(*) from ").append(table).append(";").constData()), 0)
            << table;
}

TEST(SiteDBForeignKeys, OneBrandingKeepsLayoutsOfDeletedSites)
{
    for (int code : {0, 820}) {
        const QString path = freshPath();
        CDBManager manager;
        manager.oemCode = code;
        manager.openDB(path.toUtf8().constData(), false);
        // With code 820 the cells have one foreign key instead of two. Deleting the site then
        // leaves its cell in the layout, while with code 0 the cell disappears with the site.
        EXPECT_EQ(foreignKeyCount(manager.db, "favorite_scene"), code == 820 ? 1 : 2);
        // The ids can be written as 1 because the file is new and each table gets its first row
        // here.
        manager.db.execDML("insert into groups(name) values('g');"
                           "insert into sites(group_id, name) values(1, 's');"
                           "insert into favorite(name) values('f');"
                           "insert into favorite_scene(favorite_id, site_id) values(1, 1);"
                           "delete from sites;");
        EXPECT_EQ(manager.db.execScalar("select count(*) from favorite_scene;"), code == 820 ? 1 : 0) << code;
    }
}

// Works on its own copy of the bytes. When this field does not match the change counter, SQLite
// ignores the page count in the header and goes by the length of the file, so a shortened file no
// longer stands out.
static QByteArray staleSize(QByteArray bytes)
{
    bytes[95] = static_cast<char>(bytes[95] + 1); // "version valid for" no longer matches
    return bytes;
}

// Files that are not a site database must come out of an open exactly as they went in.
TEST(SiteDBBrokenFiles, AreReportedAndNeverWritten)
{
    QByteArray validDb;
    {
        const QString path = freshPath();
        SiteDBFixture::write(path, 12);
        validDb = readFile(path);
    }
    // The cuts fall at different depths: 50 bytes end inside the header, 600 inside the first
    // page, half the file among later pages. The garbage case keeps the first 4096 bytes, so its
    // header looks right and the damage has to be found further on.
    const struct { const char* name; QByteArray bytes; } cases[] = {
        {"text file", QByteArray("these are my notes, not a database\n").repeated(50)},
        {"short text", QByteArray("x")},
        {"header only", validDb.left(50)},
        {"first page", validDb.left(600)},
        {"cut in half", validDb.left(validDb.size() / 2)},
        {"zeroed header", QByteArray(16, '\0') + validDb.mid(16)},
        {"garbage middle", validDb.left(4096) + QByteArray(validDb.size() - 4096, '\x5a')},
        // With a stale size field SQLite itself would take the short file for an empty database.
        {"part of a page, stale size", staleSize(validDb.left(3000))},
        {"cut mid-page, stale size", staleSize(validDb.left(validDb.size() - 100))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = freshPath();
        writeFile(path, c.bytes);
        WarningCatcher warnings;
        {
            CDBManager manager;
            // The returned version is not checked, because it may differ between these files. What
            // counts is the error, the warning with the path and the unchanged bytes.
            manager.openDB(path.toUtf8().constData(), false);
            EXPECT_FALSE(manager.lastError().isEmpty());
            EXPECT_TRUE(warnings.contains(path)) << warnings.messages().join("\n").toStdString();
            SITE_DB_ITEM site;
            EXPECT_FALSE(manager.getSiteItem(1, &site));
            CHANNEL_DB_ITEM channel;
            channel.siteid = 1;
            // The result is ignored on purpose. The call is there to show that even an insert
            // after the refused open does not reach the file.
            manager.insertChannelItem(&channel);
        }
        EXPECT_EQ(readFile(path), c.bytes);
        // A journal left beside the file would show that a write had begun, and SQLite could apply
        // it to the file at the next open.
        EXPECT_FALSE(QFile::exists(path + "-journal"));
    }
}

TEST(SiteDBBrokenFiles, AFolderAtThePathIsAnError)
{
    const QString path = freshPath();
    ASSERT_TRUE(QDir().mkpath(path));
    CDBManager manager;
    // Nothing may be removed or replaced to make room for the database: the open fails and the
    // folder stays.
    EXPECT_EQ(manager.openDB(path.toUtf8().constData(), false), 0);
    EXPECT_FALSE(manager.lastError().isEmpty());
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(SiteDBBrokenFiles, EmptyFileBecomesANewDatabase)
{
    const QString path = freshPath();
    // A file of zero bytes counts as new and gets the full schema, whereas the single byte of the
    // "short text" case is refused.
    writeFile(path, QByteArray());
    CDBManager manager;
    EXPECT_EQ(manager.openDB(path.toUtf8().constData(), false), 0);
    EXPECT_TRUE(manager.lastError().isEmpty());
    EXPECT_EQ(manager.db.execScalar("pragma user_version;"), 14);
}

TEST(SiteDBConcurrency, ManagersOpeningANewFileTogetherMakeOneSchema)
{
    const QString path = freshPath();
    const QByteArray file = path.toUtf8();
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i) {
        // Each thread has its own manager and so its own connection. The path bytes and the
        // counter are shared by reference, which works because both outlive the threads joined
        // below.
        threads.emplace_back([&] {
            CDBManager manager;
            manager.oemCode = 0;
            manager.openDB(file.constData(), false);
            if (!manager.lastError().isEmpty())
                ++failures;
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    CppSQLite3DB db;
    openRaw(db, path);
    // A second row would mean that two managers both took the file for new. The check for an empty
    // file and the creation have to happen under one lock.
    EXPECT_EQ(scalar(db, "select count(*) from users;"), 1);
    EXPECT_EQ(scalar(db, "pragma user_version;"), 14);
}

TEST(SiteDBConcurrency, TwoWritersAtOnceBothSucceed)
{
    const QString path = freshPath();
    {
        CDBManager setup;
        setup.openDB(path.toUtf8().constData(), false);
        setup.db.execDML("insert into groups(name) values('g'); insert into sites(group_id, name) values(1, 's');");
    }
    const QByteArray file = path.toUtf8();
    constexpr int kRows = 150;
    std::atomic<int> failures{0};
    // Each writer uses its own connection. The offsets 0 and 1000 keep the numbers apart, 0 to 149
    // and 1000 to 1149, so a failure can come only from the two getting in each other's way.
    auto writer = [&](int offset) {
        CDBManager manager;
        manager.openDB(file.constData(), false);
        for (int i = 0; i < kRows; ++i) {
            CHANNEL_DB_ITEM channel;
            channel.siteid = 1;
            channel.seq = offset + i;
            dbCopyText(channel.name, QByteArray::number(offset + i).constData());
            const long long id = manager.insertChannelItem(&channel);
            if (id < 0) {
                ++failures;
                continue;
            }
            // The update finds its row by id, so the id returned by the insert is put into the
            // record first.
            channel.id = id;
            channel.brightness = 7;
            if (!manager.updateChannelItem(&channel))
                ++failures;
        }
    };
    std::thread a(writer, 0);
    std::thread b(writer, 1000);
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    CppSQLite3DB db;
    openRaw(db, path);
    // Only rows that were both inserted and updated have brightness 7, so 300 means that no step
    // of either writer was lost.
    EXPECT_EQ(scalar(db, "select count(*) from channels where brightness=7;"), 2 * kRows);
}

TEST(SiteDBConcurrency, ReadersOfANewSiteAddItsChannelsOnce)
{
    const QString path = freshPath();
    {
        CDBManager setup;
        setup.openDB(path.toUtf8().constData(), false);
        setup.db.execDML("insert into groups(name) values('g');"
                         "insert into sites(group_id, name, totalcamera) values(1, 's', 8);");
    }
    const QByteArray file = path.toUtf8();
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            CDBManager manager;
            manager.openDB(file.constData(), false);
            SITE_DB_ITEM site;
            // Each reader must see the full eight channels, whether it added them itself or came
            // second. A reader that looked while another was halfway would count fewer.
            if (!manager.getSiteItem(1, &site) || site.channelList.size() != 8)
                ++wrong;
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    CppSQLite3DB db;
    openRaw(db, path);
    // Looking for channels and adding them has to be one step. If all four readers found none and
    // each added its own, there would be 32 rows.
    EXPECT_EQ(scalar(db, "select count(*) from channels;"), 8);
}

TEST(SiteDBBranding, ManagerReadsItsOwnBrandingCode)
{
    const QString folder = TestEnvironment::makeTempDir("brand");
    const struct { const char* name; QByteArray content; int expected; } cases[] = {
        {"plovar", UCUtility::crypt_encode("oem_820").toUtf8(), 820},
        {"no prefix", UCUtility::crypt_encode("840").toUtf8(), 840},
        {"empty plain text", UCUtility::crypt_encode("").toUtf8(), 0},
        {"zero bytes", QByteArray(), -1},
        {"not a cipher text", QByteArray("oem_820"), -1},
    };
    for (const auto& c : cases) {
        const QString path = folder + "/" + c.name + ".dat";
        writeFile(path, c.content);
        // A new manager for each case, so that a code left from the case before cannot pass for
        // the result of this one.
        CDBManager manager;
        EXPECT_EQ(manager.readOEMCode(path), c.expected) << c.name;
        // The code is stored as well as returned, and a failed read stores its -1 too.
        EXPECT_EQ(manager.oemCode, c.expected) << c.name;
    }
    CDBManager missing;
    EXPECT_EQ(missing.readOEMCode(folder + "/none.dat"), -1);

    // The code read decides the layout table of a new file.
    CDBManager manager;
    // Uses the file written for the first case above, which holds 820. The code must be read
    // before the open, since the tables are created there, and the single foreign key shows that
    // it was used.
    manager.readOEMCode(folder + "/plovar.dat");
    const QString path = freshPath();
    manager.openDB(path.toUtf8().constData(), false);
    EXPECT_EQ(foreignKeyCount(manager.db, "favorite_scene"), 1);
}
