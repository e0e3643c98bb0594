// The daily metadata and AI databases: file per day, schema, rows and failures.
#include "CDBAiLogManager.h"
#include "CDBMetaLogManager.h"
#include "DBTestSupport.h"
#include "TestEnvironment.h"
#include "UCUtility.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstring>

using namespace DBTest;

namespace {

QString home()
{
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

// Both the metadata row and the AI row are passed here as their shared site part. The date is
// packed as year, month, day and the time as hours, minutes, seconds without a leading zero, so
// 70503 means 07:05:03. Tests that read back log_datetime, the camera total or the password rely
// on these values.
void fillSite(META_SITE_COLUMNS& row, const char* name = "Lobby")
{
    row.log_date = 20240309;
    row.log_time = 70503;
    dbCopyText(row.site_ip, "10.0.0.5");
    dbCopyText(row.site_name, name);
    row.site_channel = 3;
    row.site_port = 9010;
    row.site_web_port = 8080;
    dbCopyText(row.site_userId, "admin");
    dbCopyText(row.site_password, "s3cret");
    row.site_totalcam = 16;
    dbCopyText(row.site_mac, "00:11:22:33:44:55");
    dbCopyText(row.site_guid, "guid-1");
}

QSet<QString> siteColumns()
{
    return {"id", "log_date", "log_time", "log_datetime", "site_ip", "site_name", "site_channel", "site_port",
            "site_web_port", "site_userId", "site_password", "site_totalcam", "site_mac", "site_guid"};
}

// The set is taken by value, so the additions stay in the returned copy.
QSet<QString> plus(QSet<QString> set, const QStringList& more)
{
    for (const QString& s : more)
        set.insert(s);
    return set;
}

} // namespace

// Asking for a path must not mark a day as current while no file of that day has been opened. The
// two fixed dates check the zero padding of month and day, and that the two managers use different
// file prefixes in the same folder.
TEST(DailyDBPath, FilesPerDayInTheMetaFolder)
{
    CDBMetaLogManager meta;
    CDBAiLogManager ai;
    EXPECT_EQ(meta.getDBPath("/h", QDate(2024, 3, 9)), "/h/dravel/meta/meta_20240309.db");
    EXPECT_FALSE(meta.currentDate.isValid());
    EXPECT_EQ(ai.getDBPath("/h", QDate(2024, 12, 31)), "/h/dravel/meta/ai_data_20241231.db");
    EXPECT_FALSE(ai.currentDate.isValid());

    const QString base = TestEnvironment::makeTempDir("daily");
    const QString path = meta.getDBPath(base, QDate::currentDate());
    meta.openDB(path.toUtf8().constData(), false);
    // The second request comes after the file was opened, and only then is currentDate expected to
    // hold the day. The order of path, open, path is what this part tests.
    meta.getDBPath(base, QDate::currentDate());
    EXPECT_EQ(meta.currentDate, QDate::currentDate());
}

// Opening a path that has no file yet must create the full schema without logging anything. The
// result is then read through separate connections, so the check does not depend on the managers'
// own view of their files.
TEST(DailyDBSchema, NewFilesGetTheirTables)
{
    const QString base = TestEnvironment::makeTempDir("daily");
    CDBMetaLogManager meta;
    CDBAiLogManager ai;
    const QString metaPath = meta.getDBPath(base, QDate(2024, 1, 2));
    const QString aiPath = ai.getDBPath(base, QDate(2024, 1, 2));
    // Created before both openings, so a warning from either manager is caught.
    WarningCatcher warnings;
    meta.openDB(metaPath.toUtf8().constData(), false);
    ai.openDB(aiPath.toUtf8().constData(), false);
    EXPECT_TRUE(warnings.messages().isEmpty()) << warnings.messages().join("\n").toStdString();

    CppSQLite3DB db;
    openRaw(db, metaPath);
    // Metadata files are at schema version 2 and AI files at version 1; the two numbers are
    // independent of each other.
    EXPECT_EQ(scalar(db, "pragma user_version;"), 2);
    EXPECT_EQ(tables(db), QSet<QString>({"meta_thermal", "meta_env_sensor", "meta_gps"}));
    // Whole sets are compared, so an unexpected column fails just like a missing one, while column
    // order does not matter.
    EXPECT_EQ(columns(db, "meta_thermal"),
              plus(siteColumns(), {"region_id", "thm_type", "thm_status", "thm_value", "thm_avg", "thm_min",
                                   "thm_max", "log_text"}));
    EXPECT_EQ(columns(db, "meta_env_sensor"),
              plus(siteColumns(), {"temperature", "humidity", "tvoc", "co2", "pm2", "pm10", "log_text"}));
    EXPECT_EQ(columns(db, "meta_gps"), plus(siteColumns(), {"gps_valid", "gps_lat", "gps_lng", "gps_spd",
                                                            "gps_time", "gps_sate_cnt", "log_text"}));
    CppSQLite3DB aiDb;
    openRaw(aiDb, aiPath);
    EXPECT_EQ(scalar(aiDb, "pragma user_version;"), 1);
    EXPECT_EQ(columns(aiDb, "smart_detection"),
              plus(siteColumns(), {"det_object_id", "det_track_id", "det_prob", "det_box_x", "det_box_y",
                                   "det_box_w", "det_box_h"}));
}

// Builds a version 1 file by hand and checks that opening it upgrades it in place. The old thermal
// table lacks only site_totalcam, while the sensor and GPS tables also lack both ports, the user
// and the password. The upgrade thus has to add different columns to different tables.
TEST(DailyDBSchema, FirstVersionMetadataGainsTheSiteColumns)
{
    const QString path = freshPath("meta_20230101.db");
    const QString oldSite = "id integer primary key autoincrement, log_date integer, log_time integer, "
                            "log_datetime timestamp, site_ip text, site_name text, site_channel integer, ";
    {
        // The block ends the life of this raw connection before the manager opens the same file.
        CppSQLite3DB db;
        openRaw(db, path);
        db.execDML(("create table meta_thermal(" + oldSite +
                    "site_port integer, site_web_port integer, site_userId text, site_password text, "
                    "site_mac text, site_guid text, region_id integer, thm_type integer, thm_status integer, "
                    "thm_value integer, thm_avg float, thm_min float, thm_max float, log_text text);")
                       .toUtf8()
                       .constData());
        db.execDML(("create table meta_env_sensor(" + oldSite +
                    "site_mac text, site_guid text, temperature float, humidity float, tvoc float, co2 float, "
                    "pm2 float, pm10 float, log_text text);")
                       .toUtf8()
                       .constData());
        db.execDML(("create table meta_gps(" + oldSite +
                    "site_mac text, site_guid text, gps_valid integer, gps_lat float, gps_lng float, "
                    "gps_spd float, gps_time timestamp, gps_sate_cnt integer, log_text text);")
                       .toUtf8()
                       .constData());
        // The version number marks the file as old, and the row gives the upgrade something it
        // could lose.
        db.execDML("insert into meta_gps(site_name, gps_lat) values('old', 1.5); pragma user_version=1;");
    }
    CDBMetaLogManager meta;
    meta.openDB(path.toUtf8().constData(), false);
    CppSQLite3DB db;
    openRaw(db, path);
    EXPECT_EQ(scalar(db, "pragma user_version;"), 2);
    // Subtracting the actual columns from the required ones must leave nothing. Extra columns are
    // allowed here, since each table also has its own value columns.
    for (const char* table : {"meta_thermal", "meta_env_sensor", "meta_gps"})
        EXPECT_TRUE(siteColumns().subtract(columns(db, table)).isEmpty()) << table;
    // The row written before the upgrade must still be there, so the tables cannot simply be
    // dropped and made again.
    EXPECT_EQ(text(db, "select site_name from meta_gps;"), "old");

    // Inserting afterwards shows that the added columns fit the statements of the manager. The
    // sensor and GPS tables are used because they gained the most columns.
    META_DB_ITEM row;
    fillSite(row);
    row.gps_valid = 1;
    EXPECT_GT(meta.insertMetaGps(meta.getDB(true), &row), 0);
    EXPECT_GT(meta.insertMetaEnvSensor(meta.getDB(true), &row), 0);
}

// One metadata row feeds three tables, each insert taking the fields its table needs. The values
// differ from one another, so a value bound to the wrong column shows up in the checks.
TEST(DailyDBRows, EveryTableGetsItsValues)
{
    const QString base = TestEnvironment::makeTempDir("daily");
    CDBMetaLogManager meta;
    CDBAiLogManager ai;
    meta.openDB(meta.getDBPath(base, QDate(2024, 1, 3)).toUtf8().constData(), false);
    ai.openDB(ai.getDBPath(base, QDate(2024, 1, 3)).toUtf8().constData(), false);

    META_DB_ITEM row;
    fillSite(row);
    row.region_id = 2;
    row.thm_value = 77;
    // Fractions such as 41.5, 21.25 and 0.75 are exact in binary. They survive the step from float
    // to SQLite's double and print as the same short text, which a value like 0.1f would not.
    row.thm_max = 41.5f;
    row.temperature = 21.25f;
    row.pm10 = 9.5f;
    row.gps_valid = 1;
    row.gps_lat = 37.5f;
    dbCopyText(row.gps_time, "2024-03-09 07:05:03");
    row.gps_sate_cnt = 7;
    dbCopyText(row.log_text, "reading");
    const long long thermal = meta.insertMetaThermal(meta.getDB(true), &row);
    const long long env = meta.insertMetaEnvSensor(meta.getDB(true), &row);
    const long long gps = meta.insertMetaGps(meta.getDB(true), &row);
    // Each table numbers its own rows, so the first insert into each returns 1 even though they
    // share a file.
    EXPECT_EQ(thermal, 1);
    EXPECT_EQ(env, 1);
    EXPECT_EQ(gps, 1);

    AI_DB_ITEM detection;
    fillSite(detection);
    detection.det_object_id = 4;
    detection.det_prob = 0.75f;
    detection.det_box_w = 120;
    EXPECT_EQ(ai.insertSmartDetection(ai.getDB(true), &detection), 1);

    CppSQLite3DB& db = *meta.getDB(true);
    // No field holds this text: it is derived from the packed date 20240309 and time 70503.
    EXPECT_EQ(text(db, "select log_datetime from meta_thermal;"), "2024-03-09 07:05:03");
    EXPECT_EQ(scalar(db, "select thm_value from meta_thermal;"), 77);
    EXPECT_EQ(text(db, "select thm_max from meta_thermal;"), "41.5");
    EXPECT_EQ(text(db, "select temperature from meta_env_sensor;"), "21.25");
    EXPECT_EQ(text(db, "select gps_time from meta_gps;"), "2024-03-09 07:05:03");
    EXPECT_EQ(scalar(db, "select gps_sate_cnt from meta_gps;"), 7);
    EXPECT_EQ(text(db, "select log_text from meta_gps;"), "reading");
    // The camera total comes from fillSite and is read from the sensor table, to show that shared
    // site columns are written there too.
    EXPECT_EQ(scalar(db, "select site_totalcam from meta_env_sensor;"), 16);
    EXPECT_EQ(text(*ai.getDB(true), "select det_prob from smart_detection;"), "0.75");
    EXPECT_EQ(scalar(*ai.getDB(true), "select det_box_w from smart_detection;"), 120);
}

// The password must be unreadable in the column yet recoverable with UCUtility. One row goes into
// each of the four tables, because each insert has to encipher it by itself.
TEST(DailyDBRows, PasswordsAreStoredEnciphered)
{
    const QString base = TestEnvironment::makeTempDir("daily");
    CDBMetaLogManager meta;
    CDBAiLogManager ai;
    meta.openDB(meta.getDBPath(base, QDate(2024, 1, 4)).toUtf8().constData(), false);
    ai.openDB(ai.getDBPath(base, QDate(2024, 1, 4)).toUtf8().constData(), false);
    META_DB_ITEM row;
    fillSite(row);
    AI_DB_ITEM detection;
    fillSite(detection);
    meta.insertMetaThermal(meta.getDB(true), &row);
    meta.insertMetaEnvSensor(meta.getDB(true), &row);
    meta.insertMetaGps(meta.getDB(true), &row);
    ai.insertSmartDetection(ai.getDB(true), &detection);
    // The connection travels with the table name, since smart_detection lives in a different file
    // from the other three.
    const struct { CppSQLite3DB* db; const char* table; } cases[] = {
        {meta.getDB(true), "meta_thermal"}, {meta.getDB(true), "meta_env_sensor"},
        {meta.getDB(true), "meta_gps"},     {ai.getDB(true), "smart_detection"},
    };
    for (const auto& c : cases) {
        const QString stored = QString::fromStdString(
            text(*c.db, QString("select site_password from %1;").arg(c.table)));
        EXPECT_NE(stored, "s3cret") << c.table;
        // Goes further than the inequality above: a prefix or suffix around the clear password
        // would pass that one but fail here.
        EXPECT_FALSE(stored.contains("s3cret")) << c.table;
        // The stored text must be recognised as enciphered before it is decoded, so the decoding
        // below cannot pass on plain text handed back as it was.
        EXPECT_TRUE(UCUtility::is_crypt_decode(stored)) << c.table;
        EXPECT_EQ(UCUtility::crypt_decode(stored), "s3cret") << c.table;
    }
    // The raw file never holds the clear password either.
    EXPECT_FALSE(readFile(meta.getDBPath(base, QDate(2024, 1, 4))).contains("s3cret"));
}

// Packed integers lose their leading zeros, and the text form has to put them back. For 70503 the
// parts are 7, 5 and 3, giving 07:05:03; for 9990101 the year part is 999, giving 0999. Time 0 is
// valid and means midnight.
TEST(DailyDBRows, TimesKeepTheirLeadingZeros)
{
    const struct { int date, time; const char* text; } cases[] = {
        {20240309, 70503, "2024-03-09 07:05:03"},
        {20241231, 235959, "2024-12-31 23:59:59"},
        {20240101, 0, "2024-01-01 00:00:00"},
        {9990101, 10101, "0999-01-01 01:01:01"},
    };
    const QString base = TestEnvironment::makeTempDir("daily");
    CDBAiLogManager ai;
    ai.openDB(ai.getDBPath(base, QDate(2024, 1, 5)).toUtf8().constData(), false);
    for (const auto& c : cases) {
        AI_DB_ITEM row;
        fillSite(row);
        row.log_date = c.date;
        row.log_time = c.time;
        const long long id = ai.insertSmartDetection(ai.getDB(true), &row);
        // Rows pile up in one table during the loop, so each is read back by the id its insert
        // returned.
        EXPECT_EQ(text(*ai.getDB(true), QString("select log_datetime from smart_detection where id=%1;").arg(id)),
                  c.text);
    }
}

// Texts must be stored as data whatever characters they hold, and must be cut to a fixed length
// when no zero byte ends them. The first row covers quotes and SQL punctuation, the second covers
// full buffers.
TEST(DailyDBRows, HostileAndOverlongTextsAreStoredSafely)
{
    const QString base = TestEnvironment::makeTempDir("daily");
    CDBMetaLogManager meta;
    meta.openDB(meta.getDBPath(base, QDate(2024, 1, 6)).toUtf8().constData(), false);
    META_DB_ITEM row;
    fillSite(row, "O'Hara's \"gate\"); drop table meta_gps; --");
    EXPECT_GT(meta.insertMetaGps(meta.getDB(true), &row), 0);
    // The query also proves that meta_gps still exists, as the stored name contains a statement
    // that would drop it.
    EXPECT_EQ(text(*meta.getDB(true), "select site_name from meta_gps;"), "O'Hara's \"gate\"); drop table meta_gps; --");

    META_DB_ITEM unterminated;
    fillSite(unterminated);
    // Fills each buffer to its last byte, overwriting the terminating zero, so a reader that looks
    // only for the zero would run on into the next field.
    std::memset(unterminated.site_name, 'n', sizeof unterminated.site_name);
    std::memset(unterminated.log_text, 't', sizeof unterminated.log_text);
    std::memset(unterminated.gps_time, 'g', sizeof unterminated.gps_time);
    EXPECT_GT(meta.insertMetaGps(meta.getDB(true), &unterminated), 0);
    // Lengths are measured inside SQLite and joined into one text. The row has id 2 because the
    // quoted name above took id 1. The limits are 127 characters for the name and the GPS time and
    // 511 for the log text.
    EXPECT_EQ(text(*meta.getDB(true), "select length(site_name) || ',' || length(log_text) || ',' || "
                                      "length(gps_time) from meta_gps where id=2;"),
              "127,511,127");
}

// Checks the change of file at midnight. Neither manager is opened by hand: getDB(false) finds and
// opens the file of the current day, unlike the getDB(true) calls elsewhere, which work on the
// file opened before.
TEST(DailyDBDays, WritesOfTwoDaysGoToTwoFiles)
{
    QDate today(2031, 4, 30);
    CDBMetaLogManager meta;
    CDBAiLogManager ai;
    // The functions capture today by reference, so the single assignment further down moves the
    // clock of both managers. The variable is declared before them and therefore outlives them.
    meta.setTodayFunction([&] { return today; });
    ai.setTodayFunction([&] { return today; });
    META_DB_ITEM row;
    fillSite(row);
    AI_DB_ITEM detection;
    fillSite(detection);

    EXPECT_GT(meta.insertMetaThermal(meta.getDB(false), &row), 0);
    EXPECT_GT(ai.insertSmartDetection(ai.getDB(false), &detection), 0);
    EXPECT_GT(meta.insertMetaThermal(meta.getDB(false), &row), 0);
    // Two thermal rows precede this line and one follows it, which gives the expected counts of 2
    // and 1.
    today = QDate(2031, 5, 1);
    EXPECT_GT(meta.insertMetaThermal(meta.getDB(false), &row), 0);
    EXPECT_GT(ai.insertSmartDetection(ai.getDB(false), &detection), 0);

    const QString folder = home() + "/dravel/meta";
    for (const auto& c : {std::make_pair("/meta_20310430.db", 2), std::make_pair("/meta_20310501.db", 1)}) {
        CppSQLite3DB db;
        // Existence is asserted first, because opening a missing SQLite file can create an empty
        // one and hide the real failure.
        ASSERT_TRUE(QFile::exists(folder + c.first)) << c.first;
        openRaw(db, folder + c.first);
        EXPECT_EQ(scalar(db, "select count(*) from meta_thermal;"), c.second) << c.first;
    }
    for (const char* file : {"/ai_data_20310430.db", "/ai_data_20310501.db"}) {
        CppSQLite3DB db;
        openRaw(db, folder + file);
        EXPECT_EQ(scalar(db, "select count(*) from smart_detection;"), 1) << file;
    }
}

// Opening a file directly leaves currentDate unset; the first getDB(false) sets it, and later
// calls on the same day must keep both the date and the connection object. Callers can then hold
// the returned pointer during the day.
TEST(DailyDBDays, NewDayFileIsReopenedOnceThenKept)
{
    const QDate today(2031, 6, 15);
    const QString path = home() + "/dravel/meta/ai_data_20310615.db";
    // The path lies in the shared home, so a leftover file would shift the row ids expected below.
    QFile::remove(path);
    CDBAiLogManager ai;
    ai.setTodayFunction([&] { return today; });
    ai.openDB(ai.getDBPath(home(), today).toUtf8().constData(), false);
    EXPECT_FALSE(ai.currentDate.isValid());
    CppSQLite3DB* first = ai.getDB(false);
    EXPECT_TRUE(first->isOpen());
    EXPECT_TRUE(ai.currentDate.isValid());
    const QDate kept = ai.currentDate;
    AI_DB_ITEM row;
    fillSite(row);
    ai.insertSmartDetection(ai.getDB(false), &row);
    const long long second = ai.insertSmartDetection(ai.getDB(false), &row);
    // Id 2 shows that both rows reached the same file and that it was not started afresh between
    // the inserts.
    EXPECT_EQ(second, 2);
    EXPECT_EQ(ai.currentDate, kept);
    // Compares addresses: the connection object itself must be the same, not merely an equal one.
    EXPECT_EQ(ai.getDB(true), first);
}

// When the database cannot be created, inserts must return -1 and the log must stay short. Twenty
// refused rows may bring at most three warnings, but at least one is required so that the failure
// is not silent.
TEST(DailyDBFailures, UnusableFolderIsLoggedOnceAndRowsAreRefused)
{
    const QString base = TestEnvironment::makeTempDir("daily");
    // A plain file takes the name of the needed folder, so the folder cannot be made.
    writeFile(base + "/dravel", "in the way");
    CDBMetaLogManager meta;
    WarningCatcher warnings;
    meta.openDB(meta.getDBPath(base, QDate(2024, 2, 1)).toUtf8().constData(), false);
    META_DB_ITEM row;
    fillSite(row);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(meta.insertMetaThermal(meta.getDB(true), &row), -1);
    EXPECT_FALSE(warnings.messages().isEmpty());
    EXPECT_LE(warnings.messages().size(), 3) << warnings.messages().join("\n").toStdString();
    // The obstacle must survive: making room by deleting or overwriting it is not allowed.
    EXPECT_EQ(readFile(base + "/dravel"), "in the way");
}

// Both missing levels, dravel and meta below it, must be made without help from the caller.
TEST(DailyDBFailures, MissingFolderIsMade)
{
    const QString base = TestEnvironment::makeTempDir("daily");
    // Without this precondition the final check could pass on a folder that was there before.
    ASSERT_FALSE(QFileInfo::exists(base + "/dravel"));
    CDBAiLogManager ai;
    ai.openDB(ai.getDBPath(base, QDate(2024, 2, 2)).toUtf8().constData(), false);
    AI_DB_ITEM row;
    fillSite(row);
    EXPECT_EQ(ai.insertSmartDetection(ai.getDB(true), &row), 1);
    EXPECT_TRUE(QFileInfo(base + "/dravel/meta").isDir());
}

// Covers two failures: a database that opens but cannot be written, and a file that is no database
// at all. The first must recover once the cause is gone; the second must be left as it is.
TEST(DailyDBFailures, UnwritableFileAndForeignFile)
{
    const QString base = TestEnvironment::makeTempDir("daily");
    CDBMetaLogManager meta;
    const QString path = meta.getDBPath(base, QDate(2024, 2, 3));
    meta.openDB(path.toUtf8().constData(), false);
    // SQLite keeps its rollback journal under this name, and a folder there stops it from creating
    // the file, so writes fail. It is made only after openDB, since creating the tables needs the
    // journal too.
    ASSERT_TRUE(QDir().mkpath(path + "-journal"));
    META_DB_ITEM row;
    fillSite(row);
    {
        // The block ends this catcher before the next one is made, as both share one list and one
        // saved handler.
        WarningCatcher warnings;
        EXPECT_EQ(meta.insertMetaEnvSensor(meta.getDB(true), &row), -1);
        EXPECT_TRUE(warnings.contains("meta_env_sensor row not written"));
    }
    QDir().rmdir(path + "-journal");
    // The same connection works again without being reopened, and id 1 shows that the refused row
    // left nothing behind.
    EXPECT_EQ(meta.insertMetaEnvSensor(meta.getDB(true), &row), 1);

    CDBAiLogManager ai;
    const QString aiPath = ai.getDBPath(base, QDate(2024, 2, 3));
    // These bytes lack the SQLite header, so the file cannot be read as a database. Its folder
    // already exists because the metadata manager was opened in it above; writeFile makes no
    // folders.
    writeFile(aiPath, QByteArray(4096, '\x7f'));
    WarningCatcher warnings;
    ai.openDB(aiPath.toUtf8().constData(), false);
    AI_DB_ITEM detection;
    fillSite(detection);
    EXPECT_EQ(ai.insertSmartDetection(ai.getDB(true), &detection), -1);
    // The warning has to name the file, so that the log tells which database was unusable.
    EXPECT_TRUE(warnings.contains(aiPath));
    // The foreign content must stay byte for byte, which rules out replacing it with a new
    // database.
    EXPECT_EQ(readFile(aiPath), QByteArray(4096, '\x7f'));
}
