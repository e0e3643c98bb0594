/*
 * Walks the rows of a stepped statement. The creator has already taken the first step, so a caller
 * tests eof, reads the fields and then calls nextRow, in that order. Fields can be addressed by
 * index or by name; the name forms look up the index and go on to the index forms. mbOwnVM decides
 * who finalizes: an owned statement is finalized here, while a borrowed one is left to its
 * statement object.
 */
#include "CppSQLite3Query.h"

#include "CppSQLite3Exception.h"

#include <sqlite3.h>

#include <cstring>
#include <utility>

CppSQLite3Query::CppSQLite3Query() = default;

CppSQLite3Query::CppSQLite3Query(sqlite3* db, sqlite3_stmt* vm, bool eof, bool ownVM)
    : mpDB(db), mpVM(vm), mbEof(eof), mnCols(sqlite3_column_count(vm)), mbOwnVM(ownVM)
{
}

// The source ends up with no statement and no ownership, so its destructor has nothing to
// finalize.
CppSQLite3Query::CppSQLite3Query(CppSQLite3Query&& other) noexcept
    : mpDB(std::exchange(other.mpDB, nullptr)),
      mpVM(std::exchange(other.mpVM, nullptr)),
      mbEof(std::exchange(other.mbEof, true)),
      mnCols(std::exchange(other.mnCols, 0)),
      mbOwnVM(std::exchange(other.mbOwnVM, false))
{
}

CppSQLite3Query& CppSQLite3Query::operator=(CppSQLite3Query&& other) noexcept
{
    if (this != &other) {
        // The statement held so far has to be released before its pointer is overwritten, or it
        // would leak and keep the connection from closing.
        release();
        mpDB = std::exchange(other.mpDB, nullptr);
        mpVM = std::exchange(other.mpVM, nullptr);
        mbEof = std::exchange(other.mbEof, true);
        mnCols = std::exchange(other.mnCols, 0);
        mbOwnVM = std::exchange(other.mbOwnVM, false);
    }
    return *this;
}

CppSQLite3Query::~CppSQLite3Query()
{
    release();
}

// Used by the destructor and the move assignment, where an exception must not escape. The pointer
// is cleared here as well because finalize leaves a borrowed statement in place.
void CppSQLite3Query::release() noexcept
{
    try {
        finalize();
    } catch (...) {
    }
    mpVM = nullptr;
}

int CppSQLite3Query::numFields()
{
    checkVM();
    return mnCols;
}

// Compares names exactly, including case, and returns the first match when two columns share a
// name. An unknown or null name throws, so no caller has to test for a special index.
int CppSQLite3Query::fieldIndex(const char* name)
{
    checkVM();
    if (name) {
        for (int col = 0; col < mnCols; ++col) {
            const char* colName = sqlite3_column_name(mpVM, col);
            if (colName && std::strcmp(name, colName) == 0)
                return col;
        }
    }
    throw CppSQLite3Exception(CPPSQLITE_ERROR, "Invalid field name requested");
}

const char* CppSQLite3Query::fieldName(int col)
{
    checkIndex(col);
    return sqlite3_column_name(mpVM, col);
}

const char* CppSQLite3Query::fieldDeclType(int col)
{
    checkIndex(col);
    return sqlite3_column_decltype(mpVM, col);
}

int CppSQLite3Query::fieldDataType(int col)
{
    checkIndex(col);
    return sqlite3_column_type(mpVM, col);
}

// An SQL NULL comes back as a null pointer, unlike getStringField with its replacement value. The
// text belongs to SQLite and is valid until the next step or the end of the statement, so copy
// what must last longer.
const char* CppSQLite3Query::fieldValue(int col)
{
    checkIndex(col);
    return reinterpret_cast<const char*>(sqlite3_column_text(mpVM, col));
}

const char* CppSQLite3Query::fieldValue(const char* name)
{
    return fieldValue(fieldIndex(name));
}

int CppSQLite3Query::getIntField(int col, int nullValue)
{
    // The type is asked for before the value, since SQLite itself would turn NULL into 0, and a
    // type read after a conversion is undefined.
    if (fieldDataType(col) == SQLITE_NULL)
        return nullValue;
    // Larger values lose their upper 32 bits: 4294967297 is read as 1. Use getInt64Field for such
    // columns.
    return sqlite3_column_int(mpVM, col);
}

int CppSQLite3Query::getIntField(const char* name, int nullValue)
{
    return getIntField(fieldIndex(name), nullValue);
}

long long CppSQLite3Query::getInt64Field(int col, long long nullValue)
{
    if (fieldDataType(col) == SQLITE_NULL)
        return nullValue;
    return sqlite3_column_int64(mpVM, col);
}

long long CppSQLite3Query::getInt64Field(const char* name, long long nullValue)
{
    return getInt64Field(fieldIndex(name), nullValue);
}

double CppSQLite3Query::getFloatField(int col, double nullValue)
{
    if (fieldDataType(col) == SQLITE_NULL)
        return nullValue;
    return sqlite3_column_double(mpVM, col);
}

double CppSQLite3Query::getFloatField(const char* name, double nullValue)
{
    return getFloatField(fieldIndex(name), nullValue);
}

const char* CppSQLite3Query::getStringField(int col, const char* nullValue)
{
    if (fieldDataType(col) == SQLITE_NULL)
        return nullValue;
    return reinterpret_cast<const char*>(sqlite3_column_text(mpVM, col));
}

const char* CppSQLite3Query::getStringField(const char* name, const char* nullValue)
{
    return getStringField(fieldIndex(name), nullValue);
}

const unsigned char* CppSQLite3Query::getBlobField(int col, int& bytes)
{
    checkIndex(col);
    // The pointer is fetched before the size, because fetching it may convert the value and change
    // its length. An empty blob gives a null pointer and 0 bytes.
    const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(mpVM, col));
    bytes = sqlite3_column_bytes(mpVM, col);
    return data;
}

const unsigned char* CppSQLite3Query::getBlobField(const char* name, int& bytes)
{
    return getBlobField(fieldIndex(name), bytes);
}

bool CppSQLite3Query::fieldIsNull(int col)
{
    return fieldDataType(col) == SQLITE_NULL;
}

bool CppSQLite3Query::fieldIsNull(const char* name)
{
    return fieldIsNull(fieldIndex(name));
}

bool CppSQLite3Query::eof()
{
    checkVM();
    return mbEof;
}

void CppSQLite3Query::nextRow()
{
    checkVM();
    // SQLite would start a finished statement over again; a finished query stays at its end.
    if (mbEof)
        return;
    const int rc = sqlite3_step(mpVM);
    if (rc == SQLITE_ROW) {
        mbEof = false;
        return;
    }
    if (rc == SQLITE_DONE) {
        mbEof = true;
        return;
    }
    // Finalizing an owned statement returns the error of the failed step. After either branch the
    // query is detached, and further access throws.
    int code = rc;
    if (mbOwnVM)
        code = sqlite3_finalize(mpVM);
    // A statement we do not own stays with its statement object, which resets it.
    mpVM = nullptr;
    mbEof = true;
    throw CppSQLite3Exception(code, mpDB ? sqlite3_errmsg(mpDB) : "");
}

void CppSQLite3Query::finalize()
{
    if (mpVM && mbOwnVM) {
        const int rc = sqlite3_finalize(mpVM);
        // Cleared before the throw, so that the destructor does not finalize the same statement
        // twice.
        mpVM = nullptr;
        if (rc != SQLITE_OK)
            throw CppSQLite3Exception(rc, mpDB ? sqlite3_errmsg(mpDB) : "");
    }
}

void CppSQLite3Query::checkVM()
{
    if (!mpVM)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Null Virtual Machine pointer");
}

void CppSQLite3Query::checkIndex(int col)
{
    checkVM();
    // SQLite leaves a column index out of range undefined, so it is stopped here. With three
    // columns, 0 to 2 pass.
    if (col < 0 || col > mnCols - 1)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Invalid field index requested");
}
