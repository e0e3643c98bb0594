// The schedule-row operations over the site database's own statement classes.
#include "CScheduleDB.h"

#include "CppSQLite3DB.h"
#include "DBItems.h"

#include <QByteArray>

#include <cstring>

namespace {

// Stored integers are read as 64-bit values; the record keeps their low 32 bits.
int32_t low32(long long value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(value)));
}

// Fields are fetched by column name, so the column order of "select *" does not matter. The kind
// of the item is left to the caller.
void readRow(CppSQLite3Query& q, SCHEDULE_DB_ITEM* item)
{
    item->id = q.getInt64Field("id", 0);
    item->siteid = low32(q.getInt64Field("siteid", 0));
    item->enable = low32(q.getInt64Field("enable", 0));
    item->startdate = low32(q.getInt64Field("startdate", 0));
    item->enddate = low32(q.getInt64Field("enddate", 0));
    item->timecontinue = low32(q.getInt64Field("timecontinue", 0));
    item->lastbackupdate = low32(q.getInt64Field("lastbackupdate", 0));
    item->lastbackuptime = low32(q.getInt64Field("lastbackuptime", 0));
    dbCopyText(item->lastfilename, q.getStringField("lastfilename", ""));
    item->cammask32 = static_cast<uint32_t>(low32(q.getInt64Field("cammask32", 0)));
    item->cammask64 = static_cast<uint32_t>(low32(q.getInt64Field("cammask64", 0)));
    static const char* const maskColumns[SCHEDULE_DB_ITEM::MASK_COUNT] = {
        "monmask", "tuemask", "wedmask", "thumask", "frimask", "satmask", "sunmask", "runtimemask"};
    for (int i = 0; i < SCHEDULE_DB_ITEM::MASK_COUNT; ++i)
        item->setMask(i, static_cast<uint32_t>(low32(q.getInt64Field(maskColumns[i], 0))));
}

// Masks are stored as signed 32-bit numbers: 0x80000000 is written as -2147483648, and low32 with
// the cast in readRow gives the same bits back.
int bound(uint32_t value)
{
    return static_cast<int32_t>(value);
}

// The 18 written columns, from position first on.
void bindColumns(CppSQLite3Statement& s, int first, const SCHEDULE_DB_ITEM* item)
{
    // The order here must match kColumns and the set list of updateScheduleItem; the positions are
    // not checked by name, so a swapped pair would put values into the wrong columns.
    int i = first;
    s.bind(i++, item->siteid);
    s.bind(i++, item->enable);
    s.bind(i++, item->startdate);
    s.bind(i++, item->enddate);
    s.bind(i++, item->timecontinue);
    s.bind(i++, item->lastbackupdate);
    s.bind(i++, item->lastbackuptime);
    // The record is const, so the text is terminated in a copy of the same size.
    char name[sizeof item->lastfilename];
    std::memcpy(name, item->lastfilename, sizeof name);
    dbTerminate(name);
    s.bind(i++, name);
    s.bind(i++, bound(item->cammask32));
    s.bind(i++, bound(item->cammask64));
    for (int m = 0; m < SCHEDULE_DB_ITEM::MASK_COUNT; ++m)
        s.bind(i++, bound(item->mask(m)));
}

// The id is not among them, so the database assigns it on insert.
const char* const kColumns =
    "siteid, enable, startdate, enddate, timecontinue, lastbackupdate, lastbackuptime, "
    "lastfilename, cammask32, cammask64, monmask, tuemask, wedmask, thumask, frimask, satmask, "
    "sunmask, runtimemask";

} // namespace

// When a site has several rows, the one with the lowest id is taken. Without a row item stays
// unchanged.
bool CScheduleDB::getScheduleItem(CppSQLite3DB* db, long long siteId, SCHEDULE_DB_ITEM* item)
{
    if (!db || !item)
        return false;
    try {
        CppSQLite3Statement s = db->compileStatement("select * from schedule where siteid=? order by id asc;");
        s.bind(1, siteId);
        CppSQLite3Query q = s.execQuery();
        if (q.eof())
            return false;
        readRow(q, item);
        item->kind = SCHEDULE_DB_ITEM::KIND_ITEM;
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

bool CScheduleDB::updateScheduleItem(CppSQLite3DB* db, const SCHEDULE_DB_ITEM* item)
{
    if (!db || !item)
        return false;
    try {
        CppSQLite3Statement s = db->compileStatement(
            "update schedule set siteid=?, enable=?, startdate=?, enddate=?, timecontinue=?, "
            "lastbackupdate=?, lastbackuptime=?, lastfilename=?, cammask32=?, cammask64=?, "
            "monmask=?, tuemask=?, wedmask=?, thumask=?, frimask=?, satmask=?, sunmask=?, "
            "runtimemask=? where siteid=?;");
        bindColumns(s, 1, item);
        // Follows the 18 values bound above. The key is the site and not the row id, so all rows
        // of the site are written, and false also means that the site has no row.
        s.bind(19, item->siteid);
        return s.execDML() > 0;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

long long CScheduleDB::insertScheduleItem(CppSQLite3DB* db, const SCHEDULE_DB_ITEM* item)
{
    if (!db || !item)
        return -1;
    try {
        const QByteArray sql = QByteArray("insert into schedule(") + kColumns
                             + ") values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);";
        CppSQLite3Statement s = db->compileStatement(sql.constData());
        bindColumns(s, 1, item);
        s.execDML();
        // The id the database gave the new row; it has to be asked on the same connection, right
        // after the insert.
        return db->lastRowId();
    } catch (const CppSQLite3Exception&) {
        return -1;
    }
}

// Appends to list without emptying it. The caller owns the items and frees them with
// clearScheduleItemList; after a database error the rows read so far stay in the list.
void CScheduleDB::getScheduleItemList(CppSQLite3DB* db, std::vector<SCHEDULE_DB_ITEM*>* list)
{
    if (!db || !list)
        return;
    // Declared outside the try block so that the handler can free an item whose row failed to
    // read. Once the list holds the item the pointer is null again, and the delete does nothing.
    SCHEDULE_DB_ITEM* item = nullptr;
    try {
        CppSQLite3Query q = db->execQuery("select * from schedule order by id asc;");
        while (!q.eof()) {
            item = new SCHEDULE_DB_ITEM;
            readRow(q, item);
            item->kind = SCHEDULE_DB_ITEM::KIND_LIST;
            list->push_back(item);
            item = nullptr;
            q.nextRow();
        }
    } catch (const CppSQLite3Exception&) {
        delete item;
    }
}

// Removes all rows of the site. A database error ends here and is not reported to the caller.
void CScheduleDB::deleteScheduleItem(CppSQLite3DB* db, long long siteId)
{
    if (!db)
        return;
    try {
        CppSQLite3Statement s = db->compileStatement("delete from schedule where siteid=?;");
        s.bind(1, siteId);
        s.execDML();
    } catch (const CppSQLite3Exception&) {
    }
}

// Deletes the items, which must come from new, and empties the list so that no dangling pointers
// stay in it.
void CScheduleDB::clearScheduleItemList(std::vector<SCHEDULE_DB_ITEM*>* list)
{
    if (!list)
        return;
    for (SCHEDULE_DB_ITEM* item : *list)
        delete item;
    list->clear();
}

// Records a finished backup only if the row still holds the values in expected; test and write are
// one statement, so no other change can slip in between. False means the row is gone, was changed,
// or the database failed. After a success the row holds the new date and time, so the caller must
// bring its own record up to date before the next call.
bool CScheduleDB::updateScheduleLastBackup(CppSQLite3DB* db, const SCHEDULE_DB_ITEM& expected, int date,
                                           int time, const QString& fileName)
{
    if (!db)
        return false;
    // Compared as the readers see them: low 32 bits, NULL as 0.
    static const char* const compared[] = {
        "lastbackupdate", "lastbackuptime", "startdate", "enddate", "timecontinue", "cammask32",
        "cammask64", "monmask", "tuemask", "wedmask", "thumask", "frimask", "satmask", "sunmask"};
    const uint32_t values[] = {
        uint32_t(expected.lastbackupdate), uint32_t(expected.lastbackuptime), uint32_t(expected.startdate),
        uint32_t(expected.enddate), uint32_t(expected.timecontinue), expected.cammask32, expected.cammask64,
        expected.monmask, expected.tuemask, expected.wedmask, expected.thumask, expected.frimask,
        expected.satmask, expected.sunmask};
    QByteArray sql = "update schedule set lastbackupdate=?, lastbackuptime=?, lastfilename=? where siteid=?";
    // The mask makes both sides unsigned: a stored -1 becomes 4294967295, which is also what the
    // cast of an expected -1 gives.
    for (const char* column : compared)
        sql += QByteArray(" and (ifnull(") + column + ", 0) & 4294967295)=?";
    sql += ";";
    try {
        CppSQLite3Statement s = db->compileStatement(sql.constData());
        // Kept in a variable so that the bytes behind constData() live until the statement has
        // run.
        const QByteArray name = fileName.toUtf8();
        int i = 1;
        s.bind(i++, date);
        s.bind(i++, time);
        s.bind(i++, name.constData());
        s.bind(i++, expected.siteid);
        // Bound as 64-bit, since a value with the top bit set would turn negative in 32 bits and
        // never equal the masked column.
        for (uint32_t v : values)
            s.bind(i++, static_cast<long long>(v));
        return s.execDML() > 0;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}
