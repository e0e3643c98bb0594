/*
 * Holds a compiled statement that can be run repeatedly with different values. The usual cycle is
 * to bind the parameters, run execDML or execQuery, and reset before binding again. execDML resets
 * by itself, but after execQuery the statement stays active while the returned query reads from
 * it, so the caller resets it. This object owns the statement and finalizes it, so it has to
 * outlive such queries.
 */
#include "CppSQLite3Statement.h"

#include "CppSQLite3Exception.h"

#include <sqlite3.h>

#include <utility>

CppSQLite3Statement::CppSQLite3Statement() = default;

CppSQLite3Statement::CppSQLite3Statement(sqlite3* db, sqlite3_stmt* vm) : mpDB(db), mpVM(vm) {}

CppSQLite3Statement::CppSQLite3Statement(CppSQLite3Statement&& other) noexcept
    : mpDB(std::exchange(other.mpDB, nullptr)), mpVM(std::exchange(other.mpVM, nullptr))
{
}

CppSQLite3Statement& CppSQLite3Statement::operator=(CppSQLite3Statement&& other) noexcept
{
    if (this != &other) {
        // Frees the statement held so far; the pointer is about to be replaced.
        release();
        mpDB = std::exchange(other.mpDB, nullptr);
        mpVM = std::exchange(other.mpVM, nullptr);
    }
    return *this;
}

CppSQLite3Statement::~CppSQLite3Statement()
{
    release();
}

// Finalizes without letting an error out, as the destructor and the noexcept move assignment
// require.
void CppSQLite3Statement::release() noexcept
{
    try {
        finalize();
    } catch (...) {
    }
    mpVM = nullptr;
}

// Meant for statements that return no rows: success is a first step that ends in SQLITE_DONE. The
// reset makes the statement ready for another run and keeps its bound values.
int CppSQLite3Statement::execDML()
{
    checkDB();
    checkVM();
    const int rc = sqlite3_step(mpVM);
    if (rc == SQLITE_DONE) {
        const int changes = sqlite3_changes(mpDB);
        const int resetRc = sqlite3_reset(mpVM);
        if (resetRc != SQLITE_OK)
            throw CppSQLite3Exception(resetRc, sqlite3_errmsg(mpDB));
        return changes;
    }
    // Resetting after a failed step returns that step's error and ends the run, so the statement
    // can be bound again.
    const int resetRc = sqlite3_reset(mpVM);
    throw CppSQLite3Exception(resetRc, sqlite3_errmsg(mpDB));
}

CppSQLite3Query CppSQLite3Statement::execQuery()
{
    checkDB();
    checkVM();
    const int rc = sqlite3_step(mpVM);
    // The last argument false leaves ownership here: destroying the query neither finalizes nor
    // resets the statement.
    if (rc == SQLITE_DONE)
        return CppSQLite3Query(mpDB, mpVM, true, false);
    if (rc == SQLITE_ROW)
        return CppSQLite3Query(mpDB, mpVM, false, false);
    const int resetRc = sqlite3_reset(mpVM);
    throw CppSQLite3Exception(resetRc, sqlite3_errmsg(mpDB));
}

// Parameter indexes start at 1. SQLITE_TRANSIENT makes SQLite copy the text, so the caller's
// buffer may go away after the call. A null text binds SQL NULL.
void CppSQLite3Statement::bind(int index, const char* text)
{
    checkVM();
    const int rc = sqlite3_bind_text(mpVM, index, text, -1, SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(rc, "Error binding string param");
}

void CppSQLite3Statement::bind(int index, int value)
{
    checkVM();
    const int rc = sqlite3_bind_int(mpVM, index, value);
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(rc, "Error binding int param");
}

void CppSQLite3Statement::bind(int index, long long value)
{
    checkVM();
    const int rc = sqlite3_bind_int64(mpVM, index, value);
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(rc, "Error binding int64 param");
}

void CppSQLite3Statement::bind(int index, double value)
{
    checkVM();
    const int rc = sqlite3_bind_double(mpVM, index, value);
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(rc, "Error binding double param");
}

// The bytes are copied too. Null data binds SQL NULL, while a non-null pointer with length 0 binds
// an empty blob.
void CppSQLite3Statement::bind(int index, const unsigned char* data, int length)
{
    checkVM();
    const int rc = sqlite3_bind_blob(mpVM, index, data, length, SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(rc, "Error binding blob param");
}

void CppSQLite3Statement::bindNull(int index)
{
    checkVM();
    const int rc = sqlite3_bind_null(mpVM, index);
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(rc, "Error binding nullptr param");
}

// The name includes its prefix, as in ":id". SQLite reports an unknown name as 0, which is free
// for that purpose because real indexes start at 1.
int CppSQLite3Statement::bindParameterIndex(const char* name)
{
    checkVM();
    const int index = sqlite3_bind_parameter_index(mpVM, name);
    // The message is allocated by sqlite3_mprintf, and the final true hands it to the exception to
    // free.
    if (index == 0)
        throw CppSQLite3Exception(CPPSQLITE_ERROR,
                                  sqlite3_mprintf("Parameter '%s' is not valid for this statement",
                                                  name ? name : ""),
                                  true);
    return index;
}

void CppSQLite3Statement::bind(const char* name, const char* text)
{
    bind(bindParameterIndex(name), text);
}

void CppSQLite3Statement::bind(const char* name, int value)
{
    bind(bindParameterIndex(name), value);
}

void CppSQLite3Statement::bind(const char* name, long long value)
{
    bind(bindParameterIndex(name), value);
}

void CppSQLite3Statement::bind(const char* name, double value)
{
    bind(bindParameterIndex(name), value);
}

void CppSQLite3Statement::bind(const char* name, const unsigned char* data, int length)
{
    bind(bindParameterIndex(name), data, length);
}

void CppSQLite3Statement::bindNull(const char* name)
{
    bindNull(bindParameterIndex(name));
}

// Bound values survive a reset. If the last step failed, for instance in nextRow of a borrowed
// query, SQLite returns that error again here and it is thrown, although the statement has been
// reset.
void CppSQLite3Statement::reset()
{
    if (mpVM) {
        const int rc = sqlite3_reset(mpVM);
        if (rc != SQLITE_OK)
            throw CppSQLite3Exception(rc, mpDB ? sqlite3_errmsg(mpDB) : "");
    }
}

void CppSQLite3Statement::finalize()
{
    if (mpVM) {
        const int rc = sqlite3_finalize(mpVM);
        // SQLite frees the statement even when it returns an error, so the pointer is dropped
        // before throwing.
        mpVM = nullptr;
        if (rc != SQLITE_OK)
            throw CppSQLite3Exception(rc, mpDB ? sqlite3_errmsg(mpDB) : "");
    }
}

// The run methods need the connection for the change count and for error texts; binding gets by
// with checkVM.
void CppSQLite3Statement::checkDB()
{
    if (!mpDB)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Database not open");
}

void CppSQLite3Statement::checkVM()
{
    if (!mpVM)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Null Virtual Machine pointer");
}
