// Prepared statement: every value of a condition, insert or update is bound, never spliced in.
#pragma once

#include "CppSQLite3Query.h"

struct sqlite3;
struct sqlite3_stmt;

class CppSQLite3Statement
{
public:
    CppSQLite3Statement();
    CppSQLite3Statement(sqlite3* db, sqlite3_stmt* vm);
    CppSQLite3Statement(CppSQLite3Statement&& other) noexcept;
    CppSQLite3Statement& operator=(CppSQLite3Statement&& other) noexcept;
    CppSQLite3Statement(const CppSQLite3Statement&) = delete;
    CppSQLite3Statement& operator=(const CppSQLite3Statement&) = delete;
    virtual ~CppSQLite3Statement();

    int execDML();
    // The query reads from this statement, which stays its owner.
    CppSQLite3Query execQuery();

    // Positions count from 1.
    void bind(int index, const char* text);
    void bind(int index, int value);
    void bind(int index, long long value);
    void bind(int index, double value);
    void bind(int index, const unsigned char* data, int length);
    void bindNull(int index);

    int bindParameterIndex(const char* name);
    void bind(const char* name, const char* text);
    void bind(const char* name, int value);
    void bind(const char* name, long long value);
    void bind(const char* name, double value);
    void bind(const char* name, const unsigned char* data, int length);
    void bindNull(const char* name);

    void reset();
    void finalize();

private:
    void checkDB();
    void checkVM();
    void release() noexcept;

    sqlite3* mpDB = nullptr;
    sqlite3_stmt* mpVM = nullptr;
};
