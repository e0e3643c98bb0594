// The database layer over SQLite: errors, queries, statements, tables and the binary text form.
#include "CppSQLite3Binary.h"
#include "CppSQLite3Buffer.h"
#include "CppSQLite3DB.h"
#include "DBTestSupport.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Building a std::string from a null pointer is undefined, so a missing message is given a visible
// text instead.
std::string messageOf(const CppSQLite3Exception& e)
{
    return e.errorMessage() ? e.errorMessage() : "<null>";
}

// Runs f and returns the message it throws, or "<no exception>".
template <typename F>
std::string thrown(F f)
{
    // Only the layer's own exception is turned into text. Another type passes through and fails
    // the test.
    try {
        f();
    } catch (const CppSQLite3Exception& e) {
        return messageOf(e);
    }
    // A fixed text for "nothing thrown" lets one comparison check both that a call failed and how.
    return "<no exception>";
}

// Gives each test its own open database with three rows. Queries and statements are locals of the
// test body, so they are gone before db is destroyed; this matters because a connection cannot
// close while a statement lives.
class SQLiteLayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = DBTest::freshPath();
        db.open(path.toUtf8().constData());
        // Row 1 is complete, row 2 has null numbers and row 3 a null name. The tests count on
        // these nulls, on ids 1 to 3 and on the total of three.
        db.execDML("create table t(id integer primary key, name text, value integer, amount float);"
                   "insert into t values(1, 'one', 10, 1.5);"
                   "insert into t values(2, 'two', null, null);"
                   "insert into t values(3, null, 30, 3.5);");
    }

    QString path;
    CppSQLite3DB db;
};

} // namespace

TEST(SQLiteException, MessageNamesTheCode)
{
    // A code without a name in the layer, such as 26, 999 or -1, still shows its number in the
    // message. 1000 is the layer's own code for errors that do not come from SQLite.
    const struct { int code; const char* name; } cases[] = {
        {0, "SQLITE_OK"},        {1, "SQLITE_ERROR"},   {5, "SQLITE_BUSY"},
        {11, "SQLITE_CORRUPT"},  {19, "SQLITE_CONSTRAINT"}, {25, "SQLITE_RANGE"},
        {26, "UNKNOWN_ERROR"},   {100, "SQLITE_ROW"},   {101, "SQLITE_DONE"},
        {1000, "CPPSQLITE_ERROR"}, {-1, "UNKNOWN_ERROR"}, {999, "UNKNOWN_ERROR"},
    };
    for (const auto& c : cases) {
        CppSQLite3Exception e(c.code, "detail");
        EXPECT_EQ(e.errorCode(), c.code);
        EXPECT_EQ(messageOf(e), std::string(c.name) + "[" + std::to_string(c.code) + "]: detail");
    }
    // A null detail leaves the part after the colon empty.
    CppSQLite3Exception noDetail(1, nullptr);
    EXPECT_EQ(messageOf(noDetail), "SQLITE_ERROR[1]: ");
}

TEST(SQLiteException, CopiesOwnTheirMessageAndReleaseSQLiteTexts)
{
    // The text comes from SQLite's allocator and must go back to it; the true argument marks it as
    // one for the exception to release.
    CppSQLite3Exception original(1000, sqlite3_mprintf("allocated %d", 7), true);
    CppSQLite3Exception copy(original);
    CppSQLite3Exception assigned(5, "x");
    // The target already holds a message of its own, which the assignment has to replace.
    assigned = copy;
    EXPECT_EQ(messageOf(copy), "CPPSQLITE_ERROR[1000]: allocated 7");
    EXPECT_EQ(messageOf(assigned), messageOf(original));
    // Equal text at different addresses: with a shared pointer, the first object destroyed would
    // leave the other with freed memory.
    EXPECT_NE(copy.errorMessage(), original.errorMessage());
}

TEST(SQLiteConnection, ClosedConnectionRefusesEveryCall)
{
    CppSQLite3DB closed;
    EXPECT_EQ(closed.busyTimeout(), 60000);
    const std::string notOpen = "CPPSQLITE_ERROR[1000]: Database not open";
    EXPECT_EQ(thrown([&] { closed.execDML("select 1;"); }), notOpen);
    EXPECT_EQ(thrown([&] { closed.execQuery("select 1;"); }), notOpen);
    EXPECT_EQ(thrown([&] { closed.execScalar("select 1;"); }), notOpen);
    EXPECT_EQ(thrown([&] { closed.tableExists("t"); }), notOpen);
    EXPECT_EQ(thrown([&] { closed.getTable("select 1;"); }), notOpen);
    EXPECT_EQ(thrown([&] { closed.compileStatement("select 1;"); }), notOpen);
    EXPECT_EQ(thrown([&] { closed.IsAutoCommitOn(); }), notOpen);
    // These two do not throw without a connection: the row id is 0 and close() does nothing.
    EXPECT_EQ(closed.lastRowId(), 0);
    EXPECT_NO_THROW(closed.close());
}

TEST(SQLiteConnection, OpenFailureNamesTheFile)
{
    CppSQLite3DB db;
    // SQLite creates a missing file but not a missing folder, so this open is bound to fail.
    const QString path = DBTest::freshPath() + "/missing-folder/x.db";
    try {
        db.open(path.toUtf8().constData());
        FAIL() << "open of a file in a missing folder succeeded";
    } catch (const CppSQLite3Exception& e) {
        EXPECT_EQ(e.errorCode(), SQLITE_CANTOPEN);
        EXPECT_NE(messageOf(e).find("SQLITE_CANTOPEN[14]"), std::string::npos);
    }
    // sqlite3_open can leave a handle behind even when it fails, so close() has to cope with the
    // state after a failed open.
    EXPECT_NO_THROW(db.close());
}

TEST(SQLiteConnection, CannotCloseWhileAStatementLives)
{
    CppSQLite3DB db;
    db.open(DBTest::freshPath().toUtf8().constData());
    {
        // The inner block ends the statement's life, and with it the reason for refusing to close.
        CppSQLite3Statement stmt = db.compileStatement("select 1;");
        EXPECT_EQ(thrown([&] { db.close(); }), "CPPSQLITE_ERROR[1000]: Unable to close database");
        // A refused close must leave the connection open, so that the caller can finalize the
        // statement and try again.
        EXPECT_TRUE(db.isOpen());
    }
    EXPECT_NO_THROW(db.close());
    EXPECT_FALSE(db.isOpen());
}

TEST_F(SQLiteLayer, ScalarQueries)
{
    EXPECT_EQ(db.execScalar("pragma user_version;"), 0);
    EXPECT_EQ(db.execScalar("select count(*) from t;"), 3);
    // A row whose value is null gives the caller's default, here -7. No row at all, as for id 99
    // below, is an error.
    EXPECT_EQ(db.execScalar("select value from t where id=2;", -7), -7);
    EXPECT_EQ(thrown([&] { db.execScalar("select value from t where id=99;"); }),
              "CPPSQLITE_ERROR[1000]: Invalid scalar query");
    // This statement returns no column, so there is no scalar to read.
    EXPECT_EQ(thrown([&] { db.execScalar("create table u(x);"); }),
              "CPPSQLITE_ERROR[1000]: Invalid scalar query");
    // Text that does not compile is reported with SQLite's own code, not with 1000.
    EXPECT_NE(thrown([&] { db.execScalar("select nope from t;"); }).find("SQLITE_ERROR[1]"), std::string::npos);
}

TEST_F(SQLiteLayer, TableExistsIsExactAndSafe)
{
    EXPECT_TRUE(db.tableExists("t"));
    // SQL itself ignores case in table names, but this lookup does not.
    EXPECT_FALSE(db.tableExists("T"));
    EXPECT_FALSE(db.tableExists("missing"));
    // Pasted into the SQL text, this name would make the condition true for every table. It has to
    // be compared as a plain value.
    EXPECT_FALSE(db.tableExists("t' or '1'='1"));
    EXPECT_TRUE(db.tableExists("t"));
}

TEST_F(SQLiteLayer, QueryWalksRowsAndReadsTypedValues)
{
    // execQuery already stands on the first row, so fields can be read before any nextRow. Columns
    // count from 0 in the order of the select: id is 0 and amount is 3.
    CppSQLite3Query q = db.execQuery("select id, name, value, amount from t order by id;");
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.numFields(), 4);
    EXPECT_STREQ(q.fieldName(1), "name");
    EXPECT_EQ(q.fieldIndex("amount"), 3);
    EXPECT_EQ(q.getIntField("id"), 1);
    EXPECT_STREQ(q.getStringField("name"), "one");
    EXPECT_DOUBLE_EQ(q.getFloatField("amount"), 1.5);
    EXPECT_EQ(q.getInt64Field(2), 10);
    q.nextRow();
    EXPECT_TRUE(q.fieldIsNull("value"));
    EXPECT_EQ(q.fieldDataType(2), SQLITE_NULL);
    // The default stands in for null only; row 1 above returned its stored values.
    EXPECT_EQ(q.getIntField("value", -1), -1);
    EXPECT_DOUBLE_EQ(q.getFloatField("amount", 9.0), 9.0);
    q.nextRow();
    // getStringField turns null into an empty string, so only fieldValue or fieldIsNull can tell
    // null from a stored empty text.
    EXPECT_STREQ(q.getStringField("name"), "");
    EXPECT_EQ(q.fieldValue("name"), nullptr);
    q.nextRow();
    EXPECT_TRUE(q.eof());
    // Stepping past the end is harmless: the query stays at its end.
    EXPECT_NO_THROW(q.nextRow());
    EXPECT_TRUE(q.eof());
}

TEST_F(SQLiteLayer, QueryRejectsBadColumns)
{
    CppSQLite3Query q = db.execQuery("select id from t;");
    const std::string badName = "CPPSQLITE_ERROR[1000]: Invalid field name requested";
    const std::string badIndex = "CPPSQLITE_ERROR[1000]: Invalid field index requested";
    // Names are matched exactly, so ID does not find the column id.
    EXPECT_EQ(thrown([&] { q.getIntField("ID"); }), badName);
    EXPECT_EQ(thrown([&] { q.getStringField("missing"); }), badName);
    EXPECT_EQ(thrown([&] { q.fieldIndex(nullptr); }), badName);
    // The query has one column, so 0 is the only valid index; both 1 and -1 are out of range.
    EXPECT_EQ(thrown([&] { q.getIntField(1); }), badIndex);
    EXPECT_EQ(thrown([&] { q.fieldValue(-1); }), badIndex);
}

TEST_F(SQLiteLayer, EmptyResultIsAtItsEndAtOnce)
{
    CppSQLite3Query q = db.execQuery("select * from t where id > 100;");
    EXPECT_TRUE(q.eof());
    // The number of columns belongs to the statement, so it is known even without a row.
    EXPECT_EQ(q.numFields(), 4);
}

TEST_F(SQLiteLayer, HandingOnAQueryEmptiesTheSource)
{
    CppSQLite3Query source = db.execQuery("select id from t order by id;");
    // Moving to the second row first shows that the position is handed on too: the new owner reads
    // id 2, not 1.
    source.nextRow();
    CppSQLite3Query moved(std::move(source));
    EXPECT_EQ(thrown([&] { source.eof(); }), "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
    EXPECT_EQ(moved.getIntField(0), 2);
    CppSQLite3Query assigned = db.execQuery("select 1;");
    // The target still owns the statement of "select 1;". The assignment must finalize it, or the
    // close at the end would be refused.
    assigned = std::move(moved);
    EXPECT_EQ(assigned.getIntField(0), 2);
    assigned.finalize();
    EXPECT_EQ(thrown([&] { assigned.eof(); }), "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
    // Every statement was finalized: the connection closes.
    EXPECT_NO_THROW(db.close());
}

TEST_F(SQLiteLayer, ExecDMLRunsEveryStatementExecQueryOnlyTheFirst)
{
    // Two rows are inserted but the result is 1: it counts the changes of the last statement, not
    // their sum.
    EXPECT_EQ(db.execDML("insert into t(id) values(10); insert into t(id) values(11);"), 1);
    EXPECT_EQ(db.execScalar("select count(*) from t;"), 5);
    // The insert after the first semicolon is ignored, so the count below stays at 5.
    CppSQLite3Query q = db.execQuery("select 5; insert into t(id) values(12);");
    EXPECT_EQ(q.getIntField(0), 5);
    q.finalize();
    EXPECT_EQ(db.execScalar("select count(*) from t;"), 5);
    EXPECT_EQ(db.execDML("update t set value = 0;"), 5);
    // Id 1 is taken, so the primary key refuses the row.
    EXPECT_NE(thrown([&] { db.execDML("insert into t(id) values(1);"); }).find("SQLITE_CONSTRAINT[19]"),
              std::string::npos);
    // Blank text compiles to no statement at all, which must be reported and not returned as a
    // query.
    EXPECT_NE(thrown([&] { db.execQuery("   "); }), "<no exception>");
}

TEST_F(SQLiteLayer, FailedStepLeavesAnEmptyQuery)
{
    // The integer overflow is found while stepping, not while compiling.
    const std::string error = thrown([&] { db.execQuery("select abs(-9223372036854775807 - 1);"); });
    // The smallest 64-bit integer has no positive counterpart, so abs() fails on it. It is written
    // as a subtraction because 9223372036854775808 alone does not fit an integer and would be read
    // as a float.
    EXPECT_NE(error.find("integer overflow"), std::string::npos) << error;

    // Only row 2 overflows. Ordering by the primary key needs no sort, so rows are computed one at
    // a time: execQuery succeeds with row 1 and the error comes from nextRow.
    CppSQLite3Query q = db.execQuery("select id, case when id = 2 then abs(-9223372036854775807 - 1) end "
                                     "from t order by id;");
    EXPECT_EQ(q.getIntField(0), 1);
    EXPECT_NE(thrown([&] { q.nextRow(); }).find("integer overflow"), std::string::npos);
    // The failed step has finalized the query, so further use throws and does not look like a
    // normal end.
    EXPECT_EQ(thrown([&] { q.eof(); }), "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
}

TEST_F(SQLiteLayer, StatementsBindEveryValueUnchanged)
{
    // Quotes, comment marks, whole statements, multi-byte text and the empty string must all come
    // back as they went in.
    const char* hostile[] = {"O'Brien", "a\"b", "x'); drop table t; --", "1; delete from t;",
                             "select * from t", "日本語 カメラ", ""};
    // Parameters count from 1, unlike the columns of a result, which count from 0.
    CppSQLite3Statement insert = db.compileStatement("insert into t(id, name, value, amount) values(?, ?, ?, ?);");
    int id = 100;
    for (const char* name : hostile) {
        insert.bind(1, id++);
        insert.bind(2, name);
        // The value is above the 32-bit range, so it is cut if a step on the way uses int.
        insert.bind(3, 5000000000LL);
        insert.bind(4, 2.25);
        // The loop binds again without a reset, so execDML has to leave the statement reset;
        // SQLite refuses to bind one that is still running.
        EXPECT_EQ(insert.execDML(), 1);
    }
    insert.finalize();
    CppSQLite3Statement select = db.compileStatement("select name, value, amount from t where id = :id;");
    // Starting at 100 again pairs each text with the id it was stored under.
    id = 100;
    for (const char* name : hostile) {
        select.bind(":id", id++);
        CppSQLite3Query q = select.execQuery();
        ASSERT_FALSE(q.eof());
        EXPECT_STREQ(q.getStringField(0), name);
        EXPECT_EQ(q.getInt64Field(1), 5000000000LL);
        EXPECT_DOUBLE_EQ(q.getFloatField(2), 2.25);
        q.finalize();
        // After execQuery the caller must reset the statement before the next bind. The query only
        // borrows the statement, so finalizing the query leaves it usable.
        select.reset();
    }
    // The three rows of the fixture and the seven new ones: none of the texts ran as SQL.
    EXPECT_EQ(db.execScalar("select count(*) from t;"), 3 + 7);
}

TEST_F(SQLiteLayer, StatementErrors)
{
    CppSQLite3Statement stmt = db.compileStatement("insert into t(id, name) values(:id, :name);");
    EXPECT_EQ(thrown([&] { stmt.bind(":nope", 1); }),
              "CPPSQLITE_ERROR[1000]: Parameter ':nope' is not valid for this statement");
    // The long name must appear in full in the message, so the text cannot be built in a short
    // fixed buffer.
    const std::string longName(300, 'p');
    EXPECT_EQ(thrown([&] { stmt.bind((":" + longName).c_str(), 1); }),
              "CPPSQLITE_ERROR[1000]: Parameter ':" + longName + "' is not valid for this statement");
    // The statement has two parameters, so 9 is out of range. The message names the kind of value
    // that was being bound.
    EXPECT_EQ(thrown([&] { stmt.bind(9, 1); }), "SQLITE_RANGE[25]: Error binding int param");
    EXPECT_EQ(thrown([&] { stmt.bind(9, "x"); }), "SQLITE_RANGE[25]: Error binding string param");
    EXPECT_EQ(thrown([&] { stmt.bindNull(9); }), "SQLITE_RANGE[25]: Error binding nullptr param");

    stmt.bind(":id", 1);
    stmt.bindNull(":name");
    EXPECT_NE(thrown([&] { stmt.execDML(); }).find("SQLITE_CONSTRAINT[19]"), std::string::npos);
    // The statement was reset by the failure and runs again with new values.
    stmt.bind(":id", 50);
    // Only the id is bound again. A reset keeps earlier bindings, so the name is still null from
    // above.
    EXPECT_EQ(stmt.execDML(), 1);
    // An integer primary key is the row id itself, so this is the bound 50.
    EXPECT_EQ(db.lastRowId(), 50);
    stmt.finalize();
    EXPECT_EQ(thrown([&] { stmt.execDML(); }), "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
    EXPECT_EQ(thrown([&] { stmt.bind(1, 1); }), "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
}

TEST_F(SQLiteLayer, BlobsRoundTrip)
{
    db.execDML("create table b(data blob);");
    // 300 bytes run through all values from 0 to 255 and then from 0 to 43. The zeros inside show
    // that the length is carried along and not found by a search for an end mark.
    std::vector<unsigned char> bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i);
    CppSQLite3Statement stmt = db.compileStatement("insert into b values(?);");
    stmt.bind(1, bytes.data(), static_cast<int>(bytes.size()));
    stmt.execDML();
    stmt.finalize();
    CppSQLite3Query q = db.execQuery("select data from b;");
    int length = 0;
    const unsigned char* data = q.getBlobField("data", length);
    ASSERT_EQ(length, 300);
    EXPECT_EQ(std::memcmp(data, bytes.data(), bytes.size()), 0);
}

TEST_F(SQLiteLayer, TablesHoldTheWholeResult)
{
    // The table stands on row 0 without a call to setRow.
    CppSQLite3Table table = db.getTable("select id, name, value from t order by id;");
    EXPECT_EQ(table.numFields(), 3);
    EXPECT_EQ(table.numRows(), 3);
    EXPECT_STREQ(table.fieldName(1), "name");
    EXPECT_EQ(table.getIntField("id"), 1);
    table.setRow(1);
    EXPECT_STREQ(table.getStringField(1), "two");
    EXPECT_TRUE(table.fieldIsNull("value"));
    // Defaults replace null just as they do in a query.
    EXPECT_EQ(table.getIntField("value", -3), -3);
    table.setRow(2);
    EXPECT_STREQ(table.getStringField("name", "none"), "none");
    // Three rows have the indexes 0 to 2.
    EXPECT_EQ(thrown([&] { table.setRow(3); }), "CPPSQLITE_ERROR[1000]: Invalid row index requested");
    EXPECT_EQ(thrown([&] { table.fieldValue("ID"); }), "CPPSQLITE_ERROR[1000]: Invalid field name requested");
    EXPECT_EQ(thrown([&] { table.fieldValue(3); }), "CPPSQLITE_ERROR[1000]: Invalid field index requested");

    CppSQLite3Table moved(std::move(table));
    // Moving takes the results away, and the source then throws on use.
    EXPECT_EQ(thrown([&] { table.numRows(); }), "CPPSQLITE_ERROR[1000]: Null Results pointer");
    EXPECT_EQ(moved.numRows(), 3);

    // No row to read: an error, not a read past the result.
    CppSQLite3Table empty = db.getTable("select id from t where id > 99;");
    EXPECT_EQ(empty.numRows(), 0);
    EXPECT_NE(thrown([&] { empty.fieldValue(0); }), "<no exception>");
    EXPECT_NE(thrown([&] { db.getTable("select nope from t;"); }).find("SQLITE_ERROR[1]"), std::string::npos);
}

TEST(SQLiteBuffer, FormatsWithSQLiteQuoting)
{
    CppSQLite3Buffer buffer;
    // %Q doubles inner quotes and adds the outer ones; %q only doubles them, so the caller has to
    // write the outer ones.
    EXPECT_STREQ(buffer.format("select %Q, %q, %d;", "it's", "a'b", 7), "select 'it''s', a''b, 7;");
    // For null, %Q gives the bare word NULL, which SQL reads as a null value and not as text.
    EXPECT_STREQ(buffer.format("%Q", nullptr), "NULL");
    buffer.clear();
    EXPECT_EQ(static_cast<const char*>(buffer), nullptr);
}

TEST(SQLiteBinary, KnownEncodings)
{
    CppSQLite3Binary binary;
    const unsigned char zero = 0;
    // The first encoded byte is an offset taken from each data byte. With offset 1 the zero
    // becomes 0 - 1, which is 255 in a byte, so the only zero in the result is the end mark.
    binary.setBinary(&zero, 1);
    const unsigned char* encoded = binary.getEncoded();
    EXPECT_EQ(encoded[0], 1);
    EXPECT_EQ(encoded[1], 255);
    EXPECT_EQ(encoded[2], 0);

    // Empty data still encodes to a non-empty text, and its length reads back as 0.
    binary.setBinary(nullptr, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(binary.getEncoded()), "x");
    EXPECT_EQ(binary.getBinaryLength(), 0);

    binary.allocBuffer(254);
    // The buffer is larger than the data because encoding can add bytes.
    EXPECT_EQ(binary.bufferLength(), 260);

    // Byte 1 starts an escape and 4 is not a valid code after it; in the second array the text
    // ends before any code comes.
    const unsigned char badEscape[] = {5, 'a', 1, 4, 'b', 0};
    binary.setEncoded(badEscape);
    EXPECT_EQ(thrown([&] { binary.getBinary(); }), "CPPSQLITE_ERROR[1000]: Cannot decode binary");
    const unsigned char escapeAtEnd[] = {5, 'a', 1, 0};
    binary.setEncoded(escapeAtEnd);
    EXPECT_EQ(thrown([&] { binary.getBinary(); }), "CPPSQLITE_ERROR[1000]: Cannot decode binary");
    const unsigned char empty[] = {0};
    binary.setEncoded(empty);
    EXPECT_EQ(binary.getBinaryLength(), 0);
}

TEST(SQLiteBinary, RoundTripsThroughATextColumn)
{
    CppSQLite3DB db;
    db.open(DBTest::freshPath().toUtf8().constData());
    db.execDML("create table e(data text);");
    // 254, 255 and 256 lie close to the range of one byte. Sizes that divide by 3, here 39 and
    // 255, are filled with zeros only; the others get mixed bytes.
    for (int size : {1, 2, 39, 254, 255, 256, 1000, 70000}) {
        std::vector<unsigned char> bytes(static_cast<size_t>(size));
        // Seeding with the size gives the same bytes on every run, so a failure can be repeated.
        unsigned state = static_cast<unsigned>(size);
        for (auto& b : bytes) {
            state = state * 1103515245u + 12345u;
            // The higher bits are taken because the low bits of such a generator repeat after a
            // few steps.
            b = static_cast<unsigned char>(size % 3 == 0 ? 0 : (state >> 16));
        }
        CppSQLite3Binary in;
        in.setBinary(bytes.data(), size);
        const unsigned char* text = in.getEncoded();
        const size_t textLength = std::strlen(reinterpret_cast<const char*>(text));
        // Strictly less, so that the end mark fits in the buffer too.
        ASSERT_LT(textLength, static_cast<size_t>(in.bufferLength())) << size;
        // Past the first byte, no single quote may appear in the encoded text.
        EXPECT_EQ(std::memchr(text + 1, '\'', textLength - 1), nullptr) << size;

        CppSQLite3Statement stmt = db.compileStatement("insert into e values(?);");
        stmt.bind(1, reinterpret_cast<const char*>(text));
        stmt.execDML();
        stmt.finalize();
        // Rows of the earlier sizes are still in the table, so the one just inserted is picked by
        // its row id.
        CppSQLite3Query q = db.execQuery("select data from e where rowid = last_insert_rowid();");
        CppSQLite3Binary out;
        out.setEncoded(reinterpret_cast<const unsigned char*>(q.getStringField(0)));
        ASSERT_EQ(out.getBinaryLength(), size);
        EXPECT_EQ(std::memcmp(out.getBinary(), bytes.data(), bytes.size()), 0) << size;
    }
}
