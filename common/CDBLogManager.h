// The player's monthly log database: opens the month's file and keeps its one table current.
#pragma once

#include "CppSQLite3DB.h"
#include "DBItems.h"

#include <QDate>
#include <QString>

class CDBLogManager
{
public:
    static constexpr int SCHEMA_VERSION = 2;

    CDBLogManager();
    CDBLogManager(const CDBLogManager&) = delete;
    CDBLogManager& operator=(const CDBLogManager&) = delete;
    virtual ~CDBLogManager();

    // dir + "/" + appName + "/log/" + appName + "_log_yyyyMM.db"
    static QString getDBPath(QString dir, QDate date);

    // Creates the folder when missing; failures are logged, never thrown. Always 0.
    int openDB(const char* path, bool openOnly);

    // One ostrellog row from the record, all values bound; the new row id or -1.
    static long long insertLogItem(CppSQLite3DB* db, const LOG_DB_ITEM* item);

    CppSQLite3DB db;
};
