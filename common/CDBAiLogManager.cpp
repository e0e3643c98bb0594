/*
 * Stores detection results in an SQLite table, one row per detected object with its site, class,
 * track, probability and box. The base class receives the file name pattern, and the two schema
 * methods work on its db member. Inserting goes through the connection the caller passes in, which
 * must already have the table.
 */
#include "CDBAiLogManager.h"

namespace {

const char* const kCreateSql =
    "create table smart_detection(id integer primary key autoincrement, log_date integer, "
    "log_time integer, log_datetime timestamp, site_ip text, site_name text, site_channel integer, "
    "site_port integer, site_web_port integer, site_userId text, site_password text, "
    "site_totalcam integer, site_mac text, site_guid text, det_object_id integer, "
    "det_track_id integer, det_prob float, det_box_x integer, det_box_y integer, det_box_w integer, "
    "det_box_h integer);";

} // namespace

CDBAiLogManager::CDBAiLogManager() : CDBDailyLogManager("/ai_data_%1.db", "AI") {}

CDBAiLogManager::~CDBAiLogManager() = default;

bool CDBAiLogManager::schemaIsCurrent(int version)
{
    return version >= SCHEMA_VERSION && db.tableExists("smart_detection");
}

// An existing table is left alone, so its rows survive. The version is written only when it is
// still 0 or less, 0 being what SQLite reports for a new file.
void CDBAiLogManager::prepareSchema(int version)
{
    if (!db.tableExists("smart_detection"))
        db.execDML(kCreateSql);
    if (version <= 0)
        db.execDML("pragma user_version=1;");
}

// Returns the new row's id, or -1 for a null argument or an SQLite error.
long long CDBAiLogManager::insertSmartDetection(CppSQLite3DB* connection, AI_DB_ITEM* item)
{
    if (!connection || !item)
        return -1;
    try {
        CppSQLite3Statement stmt = connection->compileStatement(
            "insert into smart_detection(log_date, log_time, log_datetime, site_ip, site_name, "
            "site_channel, site_port, site_web_port, site_userId, site_password, site_totalcam, "
            "site_mac, site_guid, det_object_id, det_track_id, det_prob, det_box_x, det_box_y, "
            "det_box_w, det_box_h) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
        // Has to fill parameters 1 to 13, log_date through site_guid; the detection values follow
        // from 14 in the column order of the statement.
        bindSiteColumns(stmt, *item);
        stmt.bind(14, item->det_object_id);
        stmt.bind(15, item->det_track_id);
        stmt.bind(16, static_cast<double>(item->det_prob));
        stmt.bind(17, item->det_box_x);
        stmt.bind(18, item->det_box_y);
        stmt.bind(19, item->det_box_w);
        stmt.bind(20, item->det_box_h);
        stmt.execDML();
        return connection->lastRowId();
    } catch (const CppSQLite3Exception& e) {
        rowFailed("smart_detection", e);
        return -1;
    }
}
