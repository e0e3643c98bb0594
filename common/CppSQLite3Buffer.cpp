/*
 * Formats SQL text with sqlite3_vmprintf and owns the one resulting string, which the next format,
 * a clear or the destructor gives back through sqlite3_free.
 */
#include "CppSQLite3Buffer.h"

#include <sqlite3.h>

#include <cstdarg>

CppSQLite3Buffer::CppSQLite3Buffer() = default;

CppSQLite3Buffer::~CppSQLite3Buffer()
{
    clear();
}

void CppSQLite3Buffer::clear()
{
    if (mpBuf) {
        sqlite3_free(mpBuf);
        mpBuf = nullptr;
    }
}

const char* CppSQLite3Buffer::format(const char* fmt, ...)
{
    clear();
    va_list va;
    va_start(va, fmt);
    mpBuf = sqlite3_vmprintf(fmt, va);
    va_end(va);
    return mpBuf;
}
