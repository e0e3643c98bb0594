/*
 * Keeps one SQLite connection on the file of the current day. getDB compares currentDate with the
 * date from m_today and, when the day has moved on, has getDBPath build the new path and openDB
 * switch the connection. openDB then asks the derived class, through schemaIsCurrent and
 * prepareSchema, to bring the tables up to date. Database errors on this path end in the log, so
 * the caller of getDB still gets a pointer even when the connection is closed.
 */
#include "CDBDailyLogManager.h"

#include "CConfiguration.h"
#include "CDBFileGuard.h"
#include "CDBTransaction.h"
#include "UCUtility.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>

// Both strings are kept as pointers, so they must outlive the object; the pattern needs a %1 for
// the date.
CDBDailyLogManager::CDBDailyLogManager(const char* fileNamePattern, const char* logName)
    : m_pattern(fileNamePattern), m_logName(logName), m_today([] { return QDate::currentDate(); })
{
}

CDBDailyLogManager::~CDBDailyLogManager()
{
    // An exception that left a destructor would end the program.
    try {
        db.close();
    } catch (...) {
    }
}

QString CDBDailyLogManager::getDBPath(QString dir, QDate date)
{
    const QString path = dir + "/" + appName + "/meta" +
                         QString::fromLatin1(m_pattern).arg(date.toString(QStringLiteral("yyyyMMdd")));
    const QFileInfo info(path);
    QDateTime created;
    if (info.exists()) {
        created = info.birthTime();
        // Some file systems record no birth time; the last metadata change then stands in for it.
        if (!created.isValid())
            created = info.metadataChangeTime();
    }
    currentDate = created.isValid() ? created.date() : QDate();
    return path;
}

void CDBDailyLogManager::warn(const QString& what)
{
    // A file that cannot be opened fails every write the same way; say it once.
    if (what == m_lastWarning)
        return;
    m_lastWarning = what;
    qWarning().noquote() << m_logName << "database:" << what;
}

void CDBDailyLogManager::rowFailed(const char* table, const CppSQLite3Exception& e)
{
    warn(QStringLiteral("%1 row not written: %2").arg(QString::fromLatin1(table), QString::fromUtf8(e.errorMessage())));
}

int CDBDailyLogManager::openDB(const char* path, bool openOnly)
{
    const QString file = QString::fromUtf8(path ? path : "");
    try {
        db.close();
    } catch (const CppSQLite3Exception& e) {
        warn(QStringLiteral("previous file not closed: %1").arg(QString::fromUtf8(e.errorMessage())));
        return 0;
    }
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
        if (!schemaIsCurrent(version)) {
            CDBTransaction transaction(db, "daily");
            // The version is read again inside the transaction, as another connection may have
            // upgraded the file since the first read.
            prepareSchema(db.execScalar("pragma user_version;"));
            transaction.commit();
        }
        // Forgetting the last warning after a good open lets the same failure be logged again if
        // it comes back.
        m_lastWarning.clear();
    } catch (const CppSQLite3Exception& e) {
        warn(QStringLiteral("%1: %2").arg(file, QString::fromUtf8(e.errorMessage())));
    }
    return 0;
}

CppSQLite3DB* CDBDailyLogManager::getDB(bool keep)
{
    if (keep)
        return &db;
    const QDate today = m_today();
    // With currentDate at 4 March and today at 5 March the file is switched; a clock set back to 3
    // March keeps the open one.
    if (!currentDate.isValid() || currentDate < today) {
        const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
        const QString path = getDBPath(home, today);
        openDB(path.toUtf8().constData(), false);
        // A file made before midnight by a wrong clock must not be reopened at every write.
        if (db.isOpen() && (!currentDate.isValid() || currentDate < today))
            currentDate = today;
    }
    return &db;
}

bool CDBDailyLogManager::hasColumn(CppSQLite3DB& db, const char* table, const char* column)
{
    CppSQLite3Query q = db.execQuery((QByteArray("pragma table_info(") + table + ");").constData());
    while (!q.eof()) {
        if (qstricmp(q.getStringField("name"), column) == 0)
            return true;
        q.nextRow();
    }
    return false;
}

// log_date and log_time are packed decimals: 20240305 and 93007 become "2024-03-05 09:30:07".
// Positions 1 to 13 are taken here, so a caller binds its own columns from 14 on. The work is done
// on a copy because dbTerminate may change the text fields.
void CDBDailyLogManager::bindSiteColumns(CppSQLite3Statement& stmt, const META_SITE_COLUMNS& source)
{
    META_SITE_COLUMNS row = source;
    dbTerminate(row.site_ip);
    dbTerminate(row.site_name);
    dbTerminate(row.site_userId);
    dbTerminate(row.site_password);
    dbTerminate(row.site_mac);
    dbTerminate(row.site_guid);
    const QByteArray dateTime = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", row.log_date / 10000,
                                                  row.log_date / 100 % 100, row.log_date % 100,
                                                  row.log_time / 10000, row.log_time / 100 % 100,
                                                  row.log_time % 100)
                                    .toUtf8();
    // Never the password in the clear: an empty column when it cannot be enciphered.
    const QByteArray password = UCUtility::crypt_encode(QString::fromUtf8(row.site_password)).toUtf8();
    stmt.bind(1, row.log_date);
    stmt.bind(2, row.log_time);
    stmt.bind(3, dateTime.constData());
    stmt.bind(4, row.site_ip);
    stmt.bind(5, row.site_name);
    stmt.bind(6, row.site_channel);
    stmt.bind(7, row.site_port);
    stmt.bind(8, row.site_web_port);
    stmt.bind(9, row.site_userId);
    stmt.bind(10, password.constData());
    stmt.bind(11, row.site_totalcam);
    stmt.bind(12, row.site_mac);
    stmt.bind(13, row.site_guid);
}
