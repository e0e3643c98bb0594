// Whole result of a query held in SQLite's own array of texts.
#pragma once

// Movable but not copyable, because two objects holding the same array would both free it. Texts
// returned by the readers point into that array, so they must not be used after it is freed.
class CppSQLite3Table
{
public:
    CppSQLite3Table();
    CppSQLite3Table(char** results, int rows, int cols);
    CppSQLite3Table(CppSQLite3Table&& other) noexcept;
    CppSQLite3Table& operator=(CppSQLite3Table&& other) noexcept;
    CppSQLite3Table(const CppSQLite3Table&) = delete;
    CppSQLite3Table& operator=(const CppSQLite3Table&) = delete;
    virtual ~CppSQLite3Table();

    int numFields();
    int numRows();
    void setRow(int row);

    const char* fieldName(int col);
    const char* fieldValue(int col);
    const char* fieldValue(const char* name);
    bool fieldIsNull(int col);
    bool fieldIsNull(const char* name);

    int getIntField(int col, int nullValue = 0);
    int getIntField(const char* name, int nullValue = 0);
    double getFloatField(int col, double nullValue = 0.0);
    double getFloatField(const char* name, double nullValue = 0.0);
    const char* getStringField(int col, const char* nullValue = "");
    const char* getStringField(const char* name, const char* nullValue = "");

    void finalize();

private:
    void checkResults();
    int columnOf(const char* name);

    // Column names first, then the rows one after another; a null entry is an SQL NULL.
    char** mpaszResults = nullptr;
    // Counts data rows, without the row of names.
    int mnRows = 0;
    int mnCols = 0;
    // Counts from 0 and starts on the first data row, so a one-row result needs no setRow.
    int mnCurrentRow = 0;
};
