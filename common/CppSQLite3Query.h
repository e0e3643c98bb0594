// Forward-only result of a query; values are read straight from SQLite's statement.
#pragma once

// Declares a movable, uncopyable cursor over a compiled SQLite statement, with the SQLite types
// forward-declared so that users need not include sqlite3.h. A default-constructed or moved-from
// query has no statement, and its accessors, eof included, throw. Getters with a nullValue return
// it for SQL NULL.
struct sqlite3;
struct sqlite3_stmt;

class CppSQLite3Query
{
public:
    CppSQLite3Query();
    // vm must be non-null and already stepped, with eof telling whether that step found no row.
    // Pass ownVM = false when another object will finalize vm; that object must then outlive the
    // query.
    CppSQLite3Query(sqlite3* db, sqlite3_stmt* vm, bool eof, bool ownVM = true);
    // A query is handed on, never shared: the source is left empty.
    CppSQLite3Query(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query& operator=(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query(const CppSQLite3Query&) = delete;
    CppSQLite3Query& operator=(const CppSQLite3Query&) = delete;
    virtual ~CppSQLite3Query();

    int numFields();
    int fieldIndex(const char* name);
    const char* fieldName(int col);
    const char* fieldDeclType(int col);
    int fieldDataType(int col);

    const char* fieldValue(int col);
    const char* fieldValue(const char* name);

    int getIntField(int col, int nullValue = 0);
    int getIntField(const char* name, int nullValue = 0);
    long long getInt64Field(int col, long long nullValue = 0);
    long long getInt64Field(const char* name, long long nullValue = 0);
    double getFloatField(int col, double nullValue = 0.0);
    double getFloatField(const char* name, double nullValue = 0.0);
    const char* getStringField(int col, const char* nullValue = "");
    const char* getStringField(const char* name, const char* nullValue = "");
    const unsigned char* getBlobField(int col, int& bytes);
    const unsigned char* getBlobField(const char* name, int& bytes);

    bool fieldIsNull(int col);
    bool fieldIsNull(const char* name);

    bool eof();
    void nextRow();
    void finalize();

private:
    void release() noexcept;
    void checkVM();
    void checkIndex(int col);

    // Borrowed from the connection and used for error messages.
    sqlite3* mpDB = nullptr;
    sqlite3_stmt* mpVM = nullptr;
    bool mbEof = true;
    int mnCols = 0;
    bool mbOwnVM = false;
};
