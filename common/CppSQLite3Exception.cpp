/*
 * Turns a result code and a detail text into one message string, allocated by SQLite and owned by
 * the exception. Copies duplicate that string, so each object frees its own and a thrown exception
 * can outlive the one it was copied from.
 */
#include "CppSQLite3Exception.h"

#include <sqlite3.h>

CppSQLite3Exception::CppSQLite3Exception(int code, const char* detail, bool releaseDetail)
    : mnErrCode(code)
{
    // Code 5 with the detail "database is locked" gives "SQLITE_BUSY[5]: database is locked"; a
    // null detail leaves nothing after the colon.
    mpszErrMess = sqlite3_mprintf("%s[%d]: %s", errorCodeAsString(code), code, detail ? detail : "");
    // Freed only now, because the formatting above still reads the detail.
    if (releaseDetail && detail)
        sqlite3_free(const_cast<char*>(detail));
}

CppSQLite3Exception::CppSQLite3Exception(const CppSQLite3Exception& other)
    : mnErrCode(other.mnErrCode), mpszErrMess(nullptr)
{
    if (other.mpszErrMess)
        mpszErrMess = sqlite3_mprintf("%s", other.mpszErrMess);
}

CppSQLite3Exception& CppSQLite3Exception::operator=(const CppSQLite3Exception& other)
{
    if (this != &other) {
        // Duplicated before the old message is freed; a source without a message leaves this one
        // null too.
        char* copy = other.mpszErrMess ? sqlite3_mprintf("%s", other.mpszErrMess) : nullptr;
        sqlite3_free(mpszErrMess);
        mpszErrMess = copy;
        mnErrCode = other.mnErrCode;
    }
    return *this;
}

CppSQLite3Exception::~CppSQLite3Exception()
{
    // sqlite3_free ignores null, so an exception without a message needs no check.
    sqlite3_free(mpszErrMess);
}

const char* CppSQLite3Exception::errorCodeAsString(int code)
{
    // Matches whole values only: an extended code such as 2067 is not reduced to its primary code
    // 19 and yields UNKNOWN_ERROR.
    switch (code) {
    case SQLITE_OK: return "SQLITE_OK";
    case SQLITE_ERROR: return "SQLITE_ERROR";
    case SQLITE_INTERNAL: return "SQLITE_INTERNAL";
    case SQLITE_PERM: return "SQLITE_PERM";
    case SQLITE_ABORT: return "SQLITE_ABORT";
    case SQLITE_BUSY: return "SQLITE_BUSY";
    case SQLITE_LOCKED: return "SQLITE_LOCKED";
    case SQLITE_NOMEM: return "SQLITE_NOMEM";
    case SQLITE_READONLY: return "SQLITE_READONLY";
    case SQLITE_INTERRUPT: return "SQLITE_INTERRUPT";
    case SQLITE_IOERR: return "SQLITE_IOERR";
    case SQLITE_CORRUPT: return "SQLITE_CORRUPT";
    case SQLITE_NOTFOUND: return "SQLITE_NOTFOUND";
    case SQLITE_FULL: return "SQLITE_FULL";
    case SQLITE_CANTOPEN: return "SQLITE_CANTOPEN";
    case SQLITE_PROTOCOL: return "SQLITE_PROTOCOL";
    case SQLITE_EMPTY: return "SQLITE_EMPTY";
    case SQLITE_SCHEMA: return "SQLITE_SCHEMA";
    case SQLITE_TOOBIG: return "SQLITE_TOOBIG";
    case SQLITE_CONSTRAINT: return "SQLITE_CONSTRAINT";
    case SQLITE_MISMATCH: return "SQLITE_MISMATCH";
    case SQLITE_MISUSE: return "SQLITE_MISUSE";
    case SQLITE_NOLFS: return "SQLITE_NOLFS";
    case SQLITE_AUTH: return "SQLITE_AUTH";
    case SQLITE_FORMAT: return "SQLITE_FORMAT";
    case SQLITE_RANGE: return "SQLITE_RANGE";
    case SQLITE_ROW: return "SQLITE_ROW";
    case SQLITE_DONE: return "SQLITE_DONE";
    case CPPSQLITE_ERROR: return "CPPSQLITE_ERROR";
    default: return "UNKNOWN_ERROR";
    }
}
