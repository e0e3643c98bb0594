/*
 * Reads a finished query result out of one flat array of text pointers that this object owns. The
 * constructor takes over the array, checkResults guards each read, and finalize frees it. Reads by
 * name first turn the name into a column through columnOf, then go through fieldValue, which
 * applies the row chosen by setRow; the typed getters convert that text and put a default in place
 * of an SQL NULL.
 */
#include "CppSQLite3Table.h"

#include "CppSQLite3Exception.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <utility>

CppSQLite3Table::CppSQLite3Table() = default;

CppSQLite3Table::CppSQLite3Table(char** results, int rows, int cols)
    : mpaszResults(results), mnRows(rows), mnCols(cols)
{
}

// The source is left with a null array and zero counts, so its destructor frees nothing and its
// readers throw.
CppSQLite3Table::CppSQLite3Table(CppSQLite3Table&& other) noexcept
    : mpaszResults(std::exchange(other.mpaszResults, nullptr)),
      mnRows(std::exchange(other.mnRows, 0)),
      mnCols(std::exchange(other.mnCols, 0)),
      mnCurrentRow(std::exchange(other.mnCurrentRow, 0))
{
}

CppSQLite3Table& CppSQLite3Table::operator=(CppSQLite3Table&& other) noexcept
{
    if (this != &other) {
        // Frees the array held so far, which would leak once the pointer is overwritten. The self
        // check above keeps an object assigned to itself from freeing its own data.
        finalize();
        mpaszResults = std::exchange(other.mpaszResults, nullptr);
        mnRows = std::exchange(other.mnRows, 0);
        mnCols = std::exchange(other.mnCols, 0);
        mnCurrentRow = std::exchange(other.mnCurrentRow, 0);
    }
    return *this;
}

CppSQLite3Table::~CppSQLite3Table()
{
    finalize();
}

void CppSQLite3Table::finalize()
{
    if (mpaszResults) {
        // SQLite allocated the array and its texts together, so they must go back through this
        // call, not free or delete. Clearing the pointer makes a second finalize harmless and
        // makes later reads throw.
        sqlite3_free_table(mpaszResults);
        mpaszResults = nullptr;
    }
}

int CppSQLite3Table::numFields()
{
    checkResults();
    return mnCols;
}

int CppSQLite3Table::numRows()
{
    checkResults();
    return mnRows;
}

void CppSQLite3Table::setRow(int row)
{
    checkResults();
    if (row < 0 || row > mnRows - 1)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Invalid row index requested");
    mnCurrentRow = row;
}

const char* CppSQLite3Table::fieldName(int col)
{
    checkResults();
    if (col < 0 || col > mnCols - 1)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Invalid field index requested");
    return mpaszResults[col];
}

const char* CppSQLite3Table::fieldValue(int col)
{
    checkResults();
    if (col < 0 || col > mnCols - 1)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Invalid field index requested");
    // An empty result has no current row to read.
    if (mnRows == 0)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Invalid row index requested");
    // The first mnCols entries are the column names, so data row 0 starts one row further on. With
    // 3 columns, row 1 and column 2 give (1 + 1) * 3 + 2 = entry 8.
    return mpaszResults[(mnCurrentRow + 1) * mnCols + col];
}

int CppSQLite3Table::columnOf(const char* name)
{
    checkResults();
    if (name) {
        for (int col = 0; col < mnCols; ++col) {
            // The match is exact and case-sensitive, and the first of two equally named columns
            // wins.
            if (mpaszResults[col] && std::strcmp(name, mpaszResults[col]) == 0)
                return col;
        }
    }
    throw CppSQLite3Exception(CPPSQLITE_ERROR, "Invalid field name requested");
}

const char* CppSQLite3Table::fieldValue(const char* name)
{
    return fieldValue(columnOf(name));
}

bool CppSQLite3Table::fieldIsNull(int col)
{
    return fieldValue(col) == nullptr;
}

bool CppSQLite3Table::fieldIsNull(const char* name)
{
    return fieldValue(name) == nullptr;
}

int CppSQLite3Table::getIntField(int col, int nullValue)
{
    const char* value = fieldValue(col);
    // A NULL gives nullValue, but text that does not begin with a number gives 0; "12abc" gives
    // 12.
    return value ? std::atoi(value) : nullValue;
}

int CppSQLite3Table::getIntField(const char* name, int nullValue)
{
    return getIntField(columnOf(name), nullValue);
}

double CppSQLite3Table::getFloatField(int col, double nullValue)
{
    const char* value = fieldValue(col);
    return value ? std::atof(value) : nullValue;
}

double CppSQLite3Table::getFloatField(const char* name, double nullValue)
{
    return getFloatField(columnOf(name), nullValue);
}

const char* CppSQLite3Table::getStringField(int col, const char* nullValue)
{
    const char* value = fieldValue(col);
    return value ? value : nullValue;
}

const char* CppSQLite3Table::getStringField(const char* name, const char* nullValue)
{
    return getStringField(columnOf(name), nullValue);
}

void CppSQLite3Table::checkResults()
{
    if (!mpaszResults)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Null Results pointer");
}
