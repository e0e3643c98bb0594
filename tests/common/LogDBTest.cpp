// The monthly log database and the rows its writers put in it.
#include "CConfiguration.h"
#include "CDBLogManager.h"
#include "DBTestSupport.h"
#include "TestEnvironment.h"
#include "UCUtility.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

using namespace DBTest;

namespace {

// The log table without site_reqTime, which the upgrade test pairs with user_version 1. It has to
// stay as it is when the current schema gains columns, or that test would no longer start from an
// old file.
const char* const kVersion1Table =
    "create table ostrellog(id integer primary key autoincrement, log_date integer, log_time integer, "
    "log_datetime timestamp, log_type integer, log_user text, site_ip text, site_name text, "
    "site_channel integer, site_mac text, log_text text);";

// The defaults of -99 are values that no test here writes. 0 and -1 are both legitimate stored
// values, so a row that was never read cannot pass for a real one.
struct LogRow
{
    int type = -99;
    std::string user, ip, name, mac, text, reqTime, dateTime;
    int channel = -99;
    int date = 0;
    int time = 0;
};

// Reads the row with the highest id, which is the latest insert. An empty table gives the
// untouched defaults instead of an error, so a write that stored nothing shows up in the caller's
// comparisons.
LogRow lastRow(CppSQLite3DB& db)
{
    LogRow row;
    CppSQLite3Query q = db.execQuery("select * from ostrellog order by id desc limit 1;");
    if (q.eof())
        return row;
    row.type = q.getIntField("log_type");
    row.user = q.getStringField("log_user");
    row.ip = q.getStringField("site_ip");
    row.name = q.getStringField("site_name");
    row.mac = q.getStringField("site_mac");
    row.text = q.getStringField("log_text");
    // The second argument is what a NULL column returns. A test that expects "" here therefore
    // demands a stored empty string, not a missing value.
    row.reqTime = q.getStringField("site_reqTime", "<null>");
    row.dateTime = q.getStringField("log_datetime");
    row.channel = q.getIntField("site_channel");
    row.date = q.getIntField("log_date");
    row.time = q.getIntField("log_time");
    return row;
}

// Opens the current month's log below a temporary folder. The test framework builds a new fixture
// object for each test, so every test has its own manager, and the connection goes away with the
// fixture.
class LogWriters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        base = TestEnvironment::makeTempDir("logbase");
        path = CDBLogManager::getDBPath(base, QDate::currentDate());
        manager.openDB(path.toUtf8().constData(), false);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use
        // manager.db without checking it again.
        ASSERT_TRUE(manager.db.isOpen());
    }
    QString base;
    QString path;
    CDBLogManager manager;
};

} // namespace

TEST(LogDBPath, MonthlyFileInTheLogFolder)
{
    // The day is dropped and the month is padded to two digits: 17 March 2024 becomes 202403.
    EXPECT_EQ(CDBLogManager::getDBPath("/home/u", QDate(2024, 3, 17)), "/home/u/dravel/log/dravel_log_202403.db");
    EXPECT_EQ(CDBLogManager::getDBPath("/h", QDate(2025, 12, 1)), "/h/dravel/log/dravel_log_202512.db");
}

TEST(LogDBSchema, NewFileInAMissingFolder)
{
    const QString base = TestEnvironment::makeTempDir("logbase");
    const QString path = CDBLogManager::getDBPath(base, QDate(2024, 3, 1));
    // Must exist before openDB runs, because the test also demands that making the folders and the
    // table raises no warning.
    WarningCatcher warnings;
    {
        // The inner block destroys the manager before the file is examined, so the second
        // connection sees what was really left on disk.
        CDBLogManager manager;
        EXPECT_EQ(manager.openDB(path.toUtf8().constData(), false), 0);
    }
    EXPECT_TRUE(warnings.messages().isEmpty()) << warnings.messages().join("\n").toStdString();
    ASSERT_TRUE(QFile::exists(path));
    CppSQLite3DB db;
    openRaw(db, path);
    // A new file starts at version 2 with site_reqTime already present; it does not stay at
    // version 1 until the next opening.
    EXPECT_EQ(scalar(db, "pragma user_version;"), 2);
    // Compared as sets: a missing or additional column fails, but the order of the columns does
    // not matter.
    EXPECT_EQ(columns(db, "ostrellog"),
              QSet<QString>({"id", "log_date", "log_time", "log_datetime", "log_type", "log_user", "site_ip",
                             "site_name", "site_channel", "site_mac", "log_text", "site_reqTime"}));
}

TEST(LogDBSchema, FirstVersionGainsTheRequestTime)
{
    const QString path = freshPath("dravel_log_202401.db");
    {
        CppSQLite3DB db;
        openRaw(db, path);
        db.execDML(kVersion1Table);
        // The row is there to show that the upgrade extends the table in place. Building a new,
        // empty table would give the right columns and still lose it.
        db.execDML("insert into ostrellog(log_type, log_text) values(8, 'old row'); pragma user_version=1;");
    }
    {
        CDBLogManager manager;
        manager.openDB(path.toUtf8().constData(), false);
    }
    CppSQLite3DB db;
    openRaw(db, path);
    EXPECT_EQ(scalar(db, "pragma user_version;"), 2);
    EXPECT_TRUE(columns(db, "ostrellog").contains("site_reqTime"));
    EXPECT_EQ(text(db, "select log_text from ostrellog;"), "old row");

    // Opening a file that is already at version 2 must write nothing. Comparing bytes is stricter
    // than comparing rows, since a committed write normally also updates the change counter in
    // SQLite's file header.
    const QByteArray before = readFile(path);
    {
        CDBLogManager again;
        again.openDB(path.toUtf8().constData(), false);
    }
    EXPECT_EQ(readFile(path), before);
}

TEST_F(LogWriters, TypedRowsCarryTheirTranslatedText)
{
    // With channel -1 the sentence leaves out the channel part, while the column still stores -1.
    // Channel 3 in the next call adds ", channel:3" to the text.
    UCUtility::writeLog(&manager.db, SYSLOG::SYSLOG_SITE_DISCONNECT, "operator", "Lobby", "10.0.0.5", -1, QString());
    LogRow row = lastRow(manager.db);
    EXPECT_EQ(row.type, 9);
    EXPECT_EQ(row.text, "Site Disconnection Request. [site:Lobby(10.0.0.5)]");
    EXPECT_EQ(row.user, "operator");
    EXPECT_EQ(row.channel, -1);
    EXPECT_EQ(row.reqTime, "");
    EXPECT_EQ(row.mac, "");

    UCUtility::writeLog(&manager.db, SYSLOG::SYSLOG_SITE_LIVE, "operator", "Lobby", "10.0.0.5", 3, "00:aa");
    row = lastRow(manager.db);
    EXPECT_EQ(row.text, "Site Live Request. [site:Lobby(10.0.0.5), channel:3]");
    EXPECT_EQ(row.mac, "00:aa");

    // The start message uses only the application name; the empty site and address leave no
    // "[site:...]" part behind.
    UCUtility::writeLog(&manager.db, SYSLOG::SYSLOG_APP_START, "operator", "", "", -1, QString());
    EXPECT_EQ(lastRow(manager.db).text, (appName2 + " Start.").toStdString());

    // Numbers without a sentence of their own still produce a row: the type is stored as given and
    // the text is empty. The cast is needed to pass such numbers as the enum.
    for (int type : {0, 33, 1000}) {
        UCUtility::writeLog(&manager.db, static_cast<SYSLOG::SYSLOG_TYPE>(type), "u", "s", "i", 1, QString());
        row = lastRow(manager.db);
        EXPECT_EQ(row.type, type);
        EXPECT_EQ(row.text, "") << type;
    }
}

TEST_F(LogWriters, RequestTimesInTextAndColumn)
{
    // Every part below ten shows the padding. The sentence writes the time with dashes, 07-05-03,
    // while the column keeps colons, 07:05:03.
    const QDateTime when(QDate(2024, 3, 9), QTime(7, 5, 3));
    UCUtility::writeLog(&manager.db, SYSLOG::SYSLOG_SITE_PLAYBACK, "u", "Lobby", "10.0.0.5", 2, when);
    LogRow row = lastRow(manager.db);
    EXPECT_EQ(row.text, "Site Playback Request. [site:Lobby(10.0.0.5), channel:2, time:2024-03-09 07-05-03]");
    EXPECT_EQ(row.reqTime, "2024-03-09 07:05:03");
    EXPECT_EQ(row.mac, "");

    // An invalid time is spelled out as "No information" in the sentence, but the column gets an
    // empty string.
    UCUtility::writeLog(&manager.db, SYSLOG::SYSLOG_SITE_PLAYBACK, "u", "Lobby", "10.0.0.5", 2, QDateTime());
    row = lastRow(manager.db);
    EXPECT_EQ(row.text, "Site Playback Request. [site:Lobby(10.0.0.5), channel:2, time:No information]");
    EXPECT_EQ(row.reqTime, "");

    // A QString as last argument selects the overload that takes the MAC address. It has no time
    // to give, so the time place in the playback sentence is filled with nothing.
    UCUtility::writeLog(&manager.db, SYSLOG::SYSLOG_SITE_PLAYBACK, "u", "Lobby", "10.0.0.5", 2, QString());
    EXPECT_EQ(lastRow(manager.db).text, "Site Playback Request. [site:Lobby(10.0.0.5), channel:2, time:]");
}

TEST_F(LogWriters, DateAndTimeOfWriting)
{
    const QDateTime before = QDateTime::currentDateTime();
    UCUtility::writeLog(&manager.db, SYSLOG::SYSLOG_SITE_CONNECT, "u", "s", "i", -1, QString());
    const LogRow row = lastRow(manager.db);
    // Without an AM/PM mark in the pattern, Qt reads hh as a 24-hour value, so afternoon times
    // survive the parsing.
    const QDateTime written = QDateTime::fromString(QString::fromStdString(row.dateTime), "yyyy-MM-dd hh:mm:ss");
    ASSERT_TRUE(written.isValid()) << row.dateTime;
    // The stored time has whole seconds, so it can lie before the moment noted above: 12:00:00.9
    // is stored as 12:00:00. Hence the absolute difference and the small allowance.
    EXPECT_LE(qAbs(written.secsTo(before)), 2);
    // Date and time are also kept as plain numbers: 9 March 2024 is 20240309 and 07:05:03 is
    // 70503. Both are checked against the stored timestamp, not the clock, so a second passing in
    // between cannot break the test.
    EXPECT_EQ(row.date, written.date().year() * 10000 + written.date().month() * 100 + written.date().day());
    EXPECT_EQ(row.time, written.time().hour() * 10000 + written.time().minute() * 100 + written.time().second());
}

TEST_F(LogWriters, UsersAreStoredDeciphered)
{
    // The typed writer accepts the user in either form: an enciphered name is deciphered first,
    // and a plain one such as "lee" below goes in unchanged.
    UCUtility::writeLog(&manager.db, SYSLOG::SYSLOG_SITE_CONNECT, UCUtility::crypt_encode("kim"), "s", "i", -1, QString());
    EXPECT_EQ(lastRow(manager.db).user, "kim");
    UCUtility::writeLog(&manager.db, SYSLOG::SYSLOG_SITE_CONNECT, "lee", "s", "i", -1, QString());
    EXPECT_EQ(lastRow(manager.db).user, "lee");

    // The free-text writer stores the user as it is given.
    const QString cipher = UCUtility::crypt_encode("kim");
    UCUtility::writeLog(&manager.db, cipher, "free text");
    const LogRow row = lastRow(manager.db);
    // This overload receives no type and no channel, and fills in 0 and -1.
    EXPECT_EQ(row.type, 0);
    EXPECT_EQ(row.user, cipher.toStdString());
    EXPECT_EQ(row.text, "free text");
    EXPECT_EQ(row.channel, -1);
}

TEST_F(LogWriters, HostileAndOverlongTextsAreStoredSafely)
{
    // The quotes, the semicolon and the SQL comment mark have to arrive in the column as ordinary
    // characters, and the table must still be there for lastRow to query.
    const QString name = "Bob's \"site\"; drop table ostrellog; --";
    UCUtility::writeLog(&manager.db, SYSLOG::SYSLOG_SITE_CONNECT, "u", name, "1.2.3.4'", -1, QString());
    LogRow row = lastRow(manager.db);
    EXPECT_EQ(row.name, name.toStdString());
    EXPECT_EQ(row.ip, "1.2.3.4'");

    // Place markers inside a name are text, not places.
    UCUtility::writeLog(&manager.db, SYSLOG::SYSLOG_SITE_CONNECT, "u", "50%2 off %1", "10.0.0.1", -1, QString());
    // If the sentence were built with chained arg() calls, the %1 and %2 brought in by the name
    // could be taken as places for the address.
    EXPECT_EQ(lastRow(manager.db).text, "Site Connection Request. [site:50%2 off %1(10.0.0.1)]");

    const QString longName(300, QChar(0x00FC));
    // Each text is longer than its column allows, and the limits count bytes, not characters: the
    // user goes from 400 to 157, the address from 200 to 127, the MAC from 90 to 39.
    UCUtility::writeLog(&manager.db, SYSLOG::SYSLOG_SITE_LIVE, QString(400, 'u'), longName, QString(200, '9'), 1,
                        QString(90, 'm'));
    row = lastRow(manager.db);
    EXPECT_EQ(row.name.size(), 128u); // 64 two-byte characters fit in 129 bytes
    // A cut through the middle of a two-byte character would decode to a replacement character and
    // fail this comparison.
    EXPECT_EQ(QString::fromStdString(row.name), QString(64, QChar(0x00FC)));
    EXPECT_EQ(row.user.size(), 157u);
    EXPECT_EQ(row.ip.size(), 127u);
    EXPECT_EQ(row.mac.size(), 39u);
    EXPECT_LE(row.text.size(), 511u);
    // Shows that the sentence was also cut between characters. A lone first byte of a two-byte
    // character would decode to U+FFFD, which takes three bytes when encoded again, so the sizes
    // would differ.
    EXPECT_EQ(QString::fromStdString(row.text).toUtf8().size(), static_cast<int>(row.text.size()));
}

TEST(LogDBFailures, UnusableFoldersAreLoggedNotFatal)
{
    const QString base = TestEnvironment::makeTempDir("logbase");
    // A file where the family folder should be: the log folder cannot be made.
    writeFile(base + "/dravel", "not a folder");
    const QString path = CDBLogManager::getDBPath(base, QDate(2024, 5, 1));
    WarningCatcher warnings;
    CDBLogManager manager;
    manager.openDB(path.toUtf8().constData(), false);
    EXPECT_FALSE(manager.db.isOpen());
    EXPECT_FALSE(warnings.messages().isEmpty());
    // Writing through a database that never opened must simply return; an exception here would
    // fail the test.
    UCUtility::writeLog(&manager.db, SYSLOG::SYSLOG_SITE_CONNECT, "u", "s", "i", -1, QString());
    EXPECT_EQ(readFile(base + "/dravel"), "not a folder");
}

TEST(LogDBFailures, FileThatCannotBeWrittenIsReported)
{
    const QString base = TestEnvironment::makeTempDir("logbase");
    const QString path = CDBLogManager::getDBPath(base, QDate(2024, 6, 1));
    CDBLogManager manager;
    manager.openDB(path.toUtf8().constData(), false);
    ASSERT_TRUE(manager.db.isOpen());
    // The journal cannot be made beside the file: every write fails, none crashes.
    ASSERT_TRUE(QDir().mkpath(path + "-journal"));
    // Started only after the opening, so that the warning found below can come only from the
    // failed write.
    WarningCatcher warnings;
    UCUtility::writeLog(&manager.db, SYSLOG::SYSLOG_SITE_CONNECT, "u", "s", "i", -1, QString());
    EXPECT_TRUE(warnings.contains("row not written"));
    ASSERT_TRUE(QDir().rmdir(path + "-journal"));
    // The failed insert left no row behind. The same connection then writes normally once the
    // folder is gone, without another openDB.
    EXPECT_EQ(manager.db.execScalar("select count(*) from ostrellog;"), 0);
    UCUtility::writeLog(&manager.db, SYSLOG::SYSLOG_SITE_CONNECT, "u", "s", "i", -1, QString());
    EXPECT_EQ(manager.db.execScalar("select count(*) from ostrellog;"), 1);
}

TEST(LogDBFailures, ForeignFileIsLeftAlone)
{
    const QString base = TestEnvironment::makeTempDir("logbase");
    const QString path = CDBLogManager::getDBPath(base, QDate(2024, 7, 1));
    // openDB would make these folders itself, but here the file must be in place before it runs.
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeFile(path, "my notes");
    WarningCatcher warnings;
    CDBLogManager manager;
    manager.openDB(path.toUtf8().constData(), false);
    UCUtility::writeLog(&manager.db, SYSLOG::SYSLOG_SITE_CONNECT, "u", "s", "i", -1, QString());
    // The warning has to name the file, so that a reader of the log can tell which one was
    // refused.
    EXPECT_TRUE(warnings.contains(path));
    EXPECT_EQ(readFile(path), "my notes");
}
