/*
 * Wraps one SQLite connection and turns result codes into exceptions. SQL runs directly through
 * execDML and getTable, or is compiled first and handed out as a query or statement object. Those
 * objects use this connection's handle, so they have to be finished before close can succeed. The
 * busy timeout is remembered here and applied again at each open.
 */
#include "CppSQLite3DB.h"

#include <sqlite3.h>

CppSQLite3DB::CppSQLite3DB() = default;

CppSQLite3DB::~CppSQLite3DB()
{
    // An exception must not leave a destructor, so a failed close is dropped here; call close
    // directly to learn of it.
    try {
        close();
    } catch (...) {
    }
}

void CppSQLite3DB::open(const char* file)
{
    // A second open must not leak the first handle.
    close();
    // SQLite usually supplies a handle even when opening fails. The error text is read from it,
    // and the next close releases it.
    const int rc = sqlite3_open(file ? file : "", &mpDB);
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(rc, mpDB ? sqlite3_errmsg(mpDB) : sqlite3_errstr(rc));
    setBusyTimeout(mnBusyTimeoutMs);
}

void CppSQLite3DB::close()
{
    if (mpDB) {
        // SQLite refuses to close while statements are unfinalized. mpDB is kept in that case, so
        // close can be called again once they are gone.
        if (sqlite3_close(mpDB) != SQLITE_OK)
            throw CppSQLite3Exception(CPPSQLITE_ERROR, "Unable to close database");
        mpDB = nullptr;
    }
}

void CppSQLite3DB::setBusyTimeout(int ms)
{
    mnBusyTimeoutMs = ms;
    if (mpDB)
        sqlite3_busy_timeout(mpDB, mnBusyTimeoutMs);
}

int CppSQLite3DB::execDML(const char* sql)
{
    checkDB();
    char* err = nullptr;
    const int rc = sqlite3_exec(mpDB, sql, nullptr, nullptr, &err);
    // Text in err was allocated by SQLite, so the exception is told to free it; the connection's
    // own message must not be freed.
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(rc, err ? err : sqlite3_errmsg(mpDB), err != nullptr);
    return sqlite3_changes(mpDB);
}

CppSQLite3Query CppSQLite3DB::execQuery(const char* sql)
{
    checkDB();
    sqlite3_stmt* vm = compile(sql);
    // The first step is taken here, so the query starts on its first row, or at eof when there is
    // none.
    const int rc = sqlite3_step(vm);
    if (rc == SQLITE_DONE)
        return CppSQLite3Query(mpDB, vm, true);
    if (rc == SQLITE_ROW)
        return CppSQLite3Query(mpDB, vm, false);
    // Finalizing returns the error of the failed step and releases the statement, which no query
    // object has taken over.
    const int finalRc = sqlite3_finalize(vm);
    throw CppSQLite3Exception(finalRc, sqlite3_errmsg(mpDB));
}

int CppSQLite3DB::execScalar(const char* sql, int nullValue)
{
    CppSQLite3Query q = execQuery(sql);
    if (q.eof() || q.numFields() < 1)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Invalid scalar query");
    return q.getIntField(0, nullValue);
}

bool CppSQLite3DB::tableExists(const char* table)
{
    CppSQLite3Statement stmt =
        compileStatement("select count(*) from sqlite_master where type='table' and name=?;");
    stmt.bind(1, table);
    // The query borrows the statement of stmt. Being declared later, it is destroyed first.
    CppSQLite3Query q = stmt.execQuery();
    if (q.eof() || q.numFields() < 1)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Invalid scalar query");
    return q.getIntField(0) > 0;
}

CppSQLite3Table CppSQLite3DB::getTable(const char* sql)
{
    checkDB();
    char* err = nullptr;
    char** results = nullptr;
    int rows = 0;
    int cols = 0;
    const int rc = sqlite3_get_table(mpDB, sql, &results, &rows, &cols, &err);
    if (rc != SQLITE_OK) {
        if (results)
            sqlite3_free_table(results);
        throw CppSQLite3Exception(rc, err ? err : sqlite3_errmsg(mpDB), err != nullptr);
    }
    // A text without a statement gives no array at all; keep the table usable.
    if (!results)
        return CppSQLite3Table();
    return CppSQLite3Table(results, rows, cols);
}

CppSQLite3Statement CppSQLite3DB::compileStatement(const char* sql)
{
    checkDB();
    sqlite3_stmt* vm = compile(sql);
    return CppSQLite3Statement(mpDB, vm);
}

long long CppSQLite3DB::lastRowId()
{
    return mpDB ? sqlite3_last_insert_rowid(mpDB) : 0;
}

bool CppSQLite3DB::IsAutoCommitOn()
{
    checkDB();
    return sqlite3_get_autocommit(mpDB) != 0;
}

void CppSQLite3DB::checkDB()
{
    if (!mpDB)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Database not open");
}

// Compiles just the first statement of the text, as the tail is not asked for; execDML, by
// contrast, runs all of them.
sqlite3_stmt* CppSQLite3DB::compile(const char* sql)
{
    checkDB();
    sqlite3_stmt* vm = nullptr;
    const int rc = sqlite3_prepare_v2(mpDB, sql ? sql : "", -1, &vm, nullptr);
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(rc, sqlite3_errmsg(mpDB));
    // A text of blanks or comments compiles to no statement; stepping it would be misuse.
    if (!vm)
        throw CppSQLite3Exception(SQLITE_MISUSE, "No SQL statement in the text");
    return vm;
}
