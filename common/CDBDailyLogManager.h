// Shared part of the metadata and AI databases: one file per day under the family folder,
// switched to the new day's file before the first write of a day.
#pragma once

#include "CppSQLite3DB.h"
#include "DBItems.h"

#include <QDate>
#include <QString>

#include <functional>

class CDBDailyLogManager
{
public:
    CDBDailyLogManager(const CDBDailyLogManager&) = delete;
    CDBDailyLogManager& operator=(const CDBDailyLogManager&) = delete;
    virtual ~CDBDailyLogManager();

    // dir + "/" + appName + "/meta" + the day's file name; sets currentDate to the creation date
    // of the file found there now (invalid when there is none yet).
    QString getDBPath(QString dir, QDate date);

    // Creates the folder when missing; failures are logged, never thrown. Always 0.
    int openDB(const char* path, bool openOnly);

    // The connection, after switching to today's file when the day changed (unless keep).
    CppSQLite3DB* getDB(bool keep);

    // Where "today" comes from; the local date unless a test sets another clock.
    void setTodayFunction(std::function<QDate()> today) { m_today = std::move(today); }

    CppSQLite3DB db;
    QDate currentDate;

protected:
    CDBDailyLogManager(const char* fileNamePattern, const char* logName);

    // Called with a write transaction open; version is the file's user_version.
    virtual void prepareSchema(int version) = 0;
    virtual bool schemaIsCurrent(int version) = 0;

    // Binds the thirteen site columns from position 1 on; the password is stored enciphered.
    static void bindSiteColumns(CppSQLite3Statement& stmt, const META_SITE_COLUMNS& row);
    static bool hasColumn(CppSQLite3DB& db, const char* table, const char* column);
    void warn(const QString& what);
    void rowFailed(const char* table, const CppSQLite3Exception& e);

private:
    const char* m_pattern;
    const char* m_logName;
    std::function<QDate()> m_today;
    QString m_lastWarning;
};
