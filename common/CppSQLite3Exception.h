// Error thrown by every operation of the database layer.
#pragma once

// Code of the errors raised by the layer itself, beside SQLite's own result codes.
constexpr int CPPSQLITE_ERROR = 1000;

class CppSQLite3Exception
{
public:
    // releaseDetail: the detail was allocated by SQLite for the caller and is freed here.
    CppSQLite3Exception(int code, const char* detail, bool releaseDetail = false);
    CppSQLite3Exception(const CppSQLite3Exception& other);
    CppSQLite3Exception& operator=(const CppSQLite3Exception& other);
    virtual ~CppSQLite3Exception();

    int errorCode() const { return mnErrCode; }
    // "NAME[code]: detail"; never null unless a copied exception had no message.
    const char* errorMessage() const { return mpszErrMess; }

    static const char* errorCodeAsString(int code);

private:
    int mnErrCode;
    char* mpszErrMess;
};
