// Reading and writing the rows of the table "schedule" on a caller's own site-database
// connection. No operation lets a database error escape: it shows in the result only.
#pragma once

#include "SCHEDULE_DB_ITEM.h"

#include <QString>

#include <vector>

class CppSQLite3DB;

class CScheduleDB
{
public:
    // The first row of the site (lowest id) into item, kind 2. False when the site has none
    // (item untouched) or on a database error.
    static bool getScheduleItem(CppSQLite3DB* db, long long siteId, SCHEDULE_DB_ITEM* item);
    // Every row of item's siteid gets all columns but id from item. True when a row matched.
    static bool updateScheduleItem(CppSQLite3DB* db, const SCHEDULE_DB_ITEM* item);
    // A new row from item; its id, or -1 on a database error.
    static long long insertScheduleItem(CppSQLite3DB* db, const SCHEDULE_DB_ITEM* item);
    // Appends a new record (kind 8) per row in ascending id; the caller owns them. A database
    // error ends the list at the row that failed.
    static void getScheduleItemList(CppSQLite3DB* db, std::vector<SCHEDULE_DB_ITEM*>* list);
    static void deleteScheduleItem(CppSQLite3DB* db, long long siteId);
    static void clearScheduleItemList(std::vector<SCHEDULE_DB_ITEM*>* list);

    // Records the last backed-up file in the rows of the site, and only while they still hold
    // the schedule the backup was made under: the last backup, the dates and the masks of
    // channels and hours as in expected. Other columns (enable, run time) are not touched, so a
    // change made meanwhile by the pages stays. The whole file name is stored, however long.
    // False when no row matched (the schedule changed or is gone) or on a database error.
    static bool updateScheduleLastBackup(CppSQLite3DB* db, const SCHEDULE_DB_ITEM& expected, int date,
                                         int time, const QString& fileName);
};
