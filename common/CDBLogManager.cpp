/*
 * Prepares a month's log file and writes rows to its ostrellog table. The caller picks the month
 * through getDBPath and passes the path to openDB, which checks the file, opens it and creates or
 * upgrades the table in one transaction. insertLogItem is static and takes any connection, but the
 * table must already be there with its site_reqTime column. Failures go to the log, and
 * insertLogItem also returns -1.
 */
#include "CDBLogManager.h"

#include "CConfiguration.h"
#include "CDBFileGuard.h"
#include "CDBTransaction.h"

#include <QtDebug>

namespace {

const char* const kCreateSql =
    "create table ostrellog(id integer primary key autoincrement, log_date integer, log_time integer, "
    "log_datetime timestamp, log_type integer, log_user text, site_ip text, site_name text, "
    "site_channel integer, site_mac text, log_text text, site_reqTime timestamp);";

void warn(const QString& what)
{
    qWarning().noquote() << "Log database:" << what;
}

bool hasColumn(CppSQLite3DB& db, const char* table, const char* column)
{
    CppSQLite3Query q = db.execQuery((QByteArray("pragma table_info(") + table + ");").constData());
    while (!q.eof()) {
        if (qstricmp(q.getStringField("name"), column) == 0)
            return true;
        q.nextRow();
    }
    return false;
}

} // namespace

CDBLogManager::CDBLogManager() = default;

CDBLogManager::~CDBLogManager()
{
    try {
        db.close();
    } catch (...) {
    }
}

QString CDBLogManager::getDBPath(QString dir, QDate date)
{
    // March 2024 gives a name ending in _log_202403.db.
    return dir + "/" + appName + "/log" +
           QStringLiteral("/%1_log_%2.db").arg(appName, date.toString(QStringLiteral("yyyyMM")));
}

int CDBLogManager::openDB(const char* path, bool openOnly)
{
    const QString file = QString::fromUtf8(path ? path : "");
    QString problem = CDBFileGuard::makeFolder(file);
    if (problem.isEmpty())
        problem = CDBFileGuard::checkFile(file);
    if (!problem.isEmpty()) {
        warn(problem);
        return 0;
    }
    try {
        db.open(path);
        if (openOnly)
            return 0;
        const int version = db.execScalar("pragma user_version;");
        db.execDML("pragma foreign_keys=on;");
        // A file of a newer version passes untouched as long as it has the table.
        if (version >= SCHEMA_VERSION && db.tableExists("ostrellog"))
            return 0;
        CDBTransaction transaction(db, "log");
        const int current = db.execScalar("pragma user_version;");
        // Noted before the create statement, so that a table made just now is told from an older
        // one.
        const bool existed = db.tableExists("ostrellog");
        if (!existed)
            db.execDML(kCreateSql);
        // SQLite refuses to add a column twice, so a version 0 or 1 table is looked at first.
        if (current <= 1 && existed && !hasColumn(db, "ostrellog", "site_reqTime"))
            db.execDML("alter table ostrellog add site_reqTime timestamp;");
        // Committed together with the table change, so the number does not run ahead of the
        // schema; a higher number is kept.
        if (current <= 1)
            db.execDML("pragma user_version=2;");
        transaction.commit();
    } catch (const CppSQLite3Exception& e) {
        warn(QStringLiteral("%1: %2").arg(file, QString::fromUtf8(e.errorMessage())));
    }
    return 0;
}

long long CDBLogManager::insertLogItem(CppSQLite3DB* db, const LOG_DB_ITEM* item)
{
    if (!db || !item)
        return -1;
    try {
        LOG_DB_ITEM row = *item;
        dbTerminate(row.log_user);
        dbTerminate(row.site_ip);
        dbTerminate(row.site_name);
        dbTerminate(row.site_reqTime);
        dbTerminate(row.log_text);
        dbTerminate(row.site_mac);
        // 20231109 and 174502 become "2023-11-09 17:45:02".
        const QByteArray dateTime = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", row.log_date / 10000,
                                                      row.log_date / 100 % 100, row.log_date % 100,
                                                      row.log_time / 10000, row.log_time / 100 % 100,
                                                      row.log_time % 100)
                                        .toUtf8();
        CppSQLite3Statement stmt = db->compileStatement(
            "insert into ostrellog(log_date, log_time, log_datetime, log_type, log_user, site_ip, "
            "site_name, site_channel, site_mac, log_text, site_reqTime ) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
        stmt.bind(1, row.log_date);
        stmt.bind(2, row.log_time);
        stmt.bind(3, dateTime.constData());
        stmt.bind(4, row.log_type);
        stmt.bind(5, row.log_user);
        stmt.bind(6, row.site_ip);
        stmt.bind(7, row.site_name);
        stmt.bind(8, row.site_channel);
        stmt.bind(9, row.site_mac);
        stmt.bind(10, row.log_text);
        stmt.bind(11, row.site_reqTime);
        stmt.execDML();
        // The id belongs to the connection's latest insert, so it is read before anything else is
        // written.
        return db->lastRowId();
    } catch (const CppSQLite3Exception& e) {
        warn(QStringLiteral("row not written: %1").arg(QString::fromUtf8(e.errorMessage())));
        return -1;
    }
}
