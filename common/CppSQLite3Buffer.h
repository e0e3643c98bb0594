// SQL text formatted with SQLite's own printf (with its %q and %Q quoting conversions).
#pragma once

class CppSQLite3Buffer
{
public:
    CppSQLite3Buffer();
    CppSQLite3Buffer(const CppSQLite3Buffer&) = delete;
    CppSQLite3Buffer& operator=(const CppSQLite3Buffer&) = delete;
    ~CppSQLite3Buffer();

    const char* format(const char* fmt, ...);
    void clear();
    operator const char*() const { return mpBuf; }

private:
    char* mpBuf = nullptr;
};
