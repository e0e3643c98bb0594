/*
 * Gives the database tests their files, a raw SQL view of what was stored, and a record of logged
 * warnings. A test makes a path, lets the code under test write there, then opens its own
 * connection with openRaw and passes it to the query helpers. Warning capture works through one
 * process-wide Qt message handler and one shared list guarded by a mutex. Only one WarningCatcher
 * may therefore live at a time: a second would empty the list and save collect itself as the
 * handler to restore.
 */
#include "DBTestSupport.h"

#include "TestEnvironment.h"

#include <QFile>
#include <QMutex>

#include <gtest/gtest.h>

namespace DBTest {

QString freshPath(const QString& fileName)
{
    return TestEnvironment::makeTempDir(QStringLiteral("db")) + "/" + fileName;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // ASSERT_TRUE leaves only this function, so the calling test runs on after a failed open.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

void openRaw(CppSQLite3DB& db, const QString& path)
{
    db.open(path.toUtf8().constData());
}

QSet<QString> columns(CppSQLite3DB& db, const QString& table)
{
    QSet<QString> names;
    CppSQLite3Query q = db.execQuery(("pragma table_info(" + table + ");").toUtf8().constData());
    while (!q.eof()) {
        names.insert(QString::fromUtf8(q.getStringField("name")));
        q.nextRow();
    }
    return names;
}

QSet<QString> tables(CppSQLite3DB& db)
{
    QSet<QString> names;
    // SQLite adds sqlite_sequence for autoincrement tables; the filter keeps such internal tables
    // out of exact comparisons.
    CppSQLite3Query q = db.execQuery(
        "select name from sqlite_master where type='table' and name not like 'sqlite_%';");
    while (!q.eof()) {
        names.insert(QString::fromUtf8(q.getStringField(0)));
        q.nextRow();
    }
    return names;
}

int scalar(CppSQLite3DB& db, const QString& sql)
{
    return db.execScalar(sql.toUtf8().constData());
}

std::string text(CppSQLite3DB& db, const QString& sql)
{
    CppSQLite3Query q = db.execQuery(sql.toUtf8().constData());
    // The two markers let a failed comparison tell an empty result from a null column.
    return q.eof() ? std::string("<no row>") : std::string(q.getStringField(0, "<null>"));
}

int foreignKeyCount(CppSQLite3DB& db, const QString& table)
{
    CppSQLite3Query q = db.execQuery(("pragma foreign_key_list(" + table + ");").toUtf8().constData());
    int count = 0;
    while (!q.eof()) {
        ++count;
        q.nextRow();
    }
    return count;
}

namespace {
QMutex g_mutex;
QStringList g_messages;
QtMessageHandler g_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Other message types are dropped, and nothing is passed on to the previous handler.
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        QMutexLocker lock(&g_mutex);
        g_messages.append(message);
    }
    Q_UNUSED(context);
}
} // namespace

WarningCatcher::WarningCatcher()
{
    QMutexLocker lock(&g_mutex);
    g_messages.clear();
    g_previous = qInstallMessageHandler(collect);
}

WarningCatcher::~WarningCatcher()
{
    qInstallMessageHandler(g_previous);
}

QStringList WarningCatcher::messages() const
{
    QMutexLocker lock(&g_mutex);
    return g_messages;
}

bool WarningCatcher::contains(const QString& part) const
{
    // messages() returns a copy, so the mutex is already free during the search.
    for (const QString& message : messages()) {
        if (message.contains(part))
            return true;
    }
    return false;
}

} // namespace DBTest
