// One connection to an SQLite file; every failure is thrown as a CppSQLite3Exception.
#pragma once

#include "CppSQLite3Exception.h"
#include "CppSQLite3Query.h"
#include "CppSQLite3Statement.h"
#include "CppSQLite3Table.h"

struct sqlite3;
struct sqlite3_stmt;

class CppSQLite3DB
{
public:
    CppSQLite3DB();
    CppSQLite3DB(const CppSQLite3DB&) = delete;
    CppSQLite3DB& operator=(const CppSQLite3DB&) = delete;
    virtual ~CppSQLite3DB();

    void open(const char* file);
    void close();
    bool isOpen() const { return mpDB != nullptr; }

    // Milliseconds to wait for a lock held by another connection.
    void setBusyTimeout(int ms);
    int busyTimeout() const { return mnBusyTimeoutMs; }

    int execDML(const char* sql);
    CppSQLite3Query execQuery(const char* sql);
    int execScalar(const char* sql, int nullValue = 0);
    bool tableExists(const char* table);
    CppSQLite3Table getTable(const char* sql);
    CppSQLite3Statement compileStatement(const char* sql);

    long long lastRowId();
    bool IsAutoCommitOn();
    void checkDB();

private:
    sqlite3_stmt* compile(const char* sql);

    sqlite3* mpDB = nullptr;
    int mnBusyTimeoutMs = 60000;
};
