/*
 * Creates and upgrades the tables of a metadata file and writes single readings into them. The
 * three tables begin with the same time and site columns and continue with their own. One table
 * list drives both the check in schemaIsCurrent and the building in prepareSchema, while the
 * insert methods spell out their own columns and must be kept in step with it. The inserts work on
 * the connection they are given, whose tables must exist by then, and answer a database error with
 * rowFailed and -1.
 */
#include "CDBMetaLogManager.h"

#include "CDBTransaction.h"

namespace {

// The text ends in a comma because prepareSchema puts a table's own columns directly after it.
const char* const kSiteColumns =
    "id integer primary key autoincrement, log_date integer, log_time integer, log_datetime timestamp, "
    "site_ip text, site_name text, site_channel integer, site_port integer, site_web_port integer, "
    "site_userId text, site_password text, site_totalcam integer, site_mac text, site_guid text, ";

// The same columns without id, which SQLite assigns. These thirteen take parameters 1 to 13, so a
// table's own values start at 14; one more column here would shift the positions in all three
// inserts.
const char* const kInsertColumns =
    "log_date, log_time, log_datetime, site_ip, site_name, site_channel, site_port, site_web_port, "
    "site_userId, site_password, site_totalcam, site_mac, site_guid, ";

struct MetaTable
{
    const char* name;
    const char* columns;
};

// A column added to an entry reaches newly created tables only; tables that already exist need an
// alter statement as well.
const MetaTable kTables[] = {
    {"meta_thermal",
     "region_id integer, thm_type integer, thm_status integer, thm_value integer, thm_avg float, "
     "thm_min float, thm_max float, log_text text"},
    {"meta_env_sensor",
     "temperature float, humidity float, tvoc float, co2 float, pm2 float, pm10 float, log_text text"},
    {"meta_gps",
     "gps_valid integer, gps_lat float, gps_lng float, gps_spd float, gps_time timestamp, "
     "gps_sate_cnt integer, log_text text"},
};

// One column to add to an older table: prepareSchema looks for it by table and column name and
// runs the statement only when it is absent.
struct AddedColumn
{
    const char* table;
    const char* column;
    const char* statement;
};

// Columns that files of the first version lack.
const AddedColumn kVersion1Columns[] = {
    {"meta_thermal", "site_totalcam", "alter table meta_thermal add site_totalcam integer;"},
    {"meta_env_sensor", "site_port", "alter table meta_env_sensor add site_port integer;"},
    {"meta_env_sensor", "site_web_port", "alter table meta_env_sensor add site_web_port integer;"},
    {"meta_env_sensor", "site_userId", "alter table meta_env_sensor add site_userId text"},
    {"meta_env_sensor", "site_password", "alter table meta_env_sensor add site_password text;"},
    {"meta_env_sensor", "site_totalcam", "alter table meta_env_sensor add site_totalcam integer;"},
    {"meta_gps", "site_port", "alter table meta_gps add site_port integer;"},
    {"meta_gps", "site_web_port", "alter table meta_gps add site_web_port integer;"},
    {"meta_gps", "site_userId", "alter table meta_gps add site_userId text"},
    {"meta_gps", "site_password", "alter table meta_gps add site_password text;"},
    {"meta_gps", "site_totalcam", "alter table meta_gps add site_totalcam integer;"},
};

} // namespace

CDBMetaLogManager::CDBMetaLogManager() : CDBDailyLogManager("/meta_%1.db", "Metadata") {}

CDBMetaLogManager::~CDBMetaLogManager() = default;

// The version alone does not settle it: a file marked 2 that lacks meta_gps is still reported as
// not current. Columns are not looked at here.
bool CDBMetaLogManager::schemaIsCurrent(int version)
{
    if (version < SCHEMA_VERSION)
        return false;
    for (const MetaTable& table : kTables) {
        if (!db.tableExists(table.name))
            return false;
    }
    return true;
}

// Can run again on a half-finished file, because each table or column is looked for before it is
// created.
void CDBMetaLogManager::prepareSchema(int version)
{
    for (const MetaTable& table : kTables) {
        if (!db.tableExists(table.name)) {
            const QByteArray sql = QByteArray("create table ") + table.name + "(" + kSiteColumns +
                                   table.columns + ");";
            db.execDML(sql.constData());
        }
    }
    // Tables created just above already have these columns, so hasColumn skips them and only the
    // older ones are altered.
    if (version == 1) {
        for (const AddedColumn& added : kVersion1Columns) {
            if (db.tableExists(added.table) && !hasColumn(db, added.table, added.column))
                db.execDML(added.statement);
        }
    }
    // Written last, so an exception in an earlier step leaves the old number, which
    // schemaIsCurrent refuses. The 2 must equal SCHEMA_VERSION; a file with a higher number keeps
    // it.
    if (version <= 1)
        db.execDML("pragma user_version=2;");
}

long long CDBMetaLogManager::insertMetaThermal(CppSQLite3DB* connection, META_DB_ITEM* item)
{
    if (!connection || !item)
        return -1;
    try {
        // The joined SQL is a temporary that lives until compileStatement has returned, so the
        // pointer into it holds for the call.
        CppSQLite3Statement stmt = connection->compileStatement(
            (QByteArray("insert into meta_thermal(") + kInsertColumns +
             "region_id, thm_type, thm_status, thm_value, thm_avg, thm_min, thm_max, log_text) values "
             "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);")
                .constData());
        bindSiteColumns(stmt, *item);
        // The copy takes the final zero byte, so the caller's item stays unchanged.
        META_DB_ITEM row = *item;
        dbTerminate(row.log_text);
        // Positions 14 to 21 follow the eight own column names in the statement. SQLite would
        // accept swapped values without an error, so the order has to be kept by hand.
        stmt.bind(14, row.region_id);
        stmt.bind(15, row.thm_type);
        stmt.bind(16, row.thm_status);
        stmt.bind(17, row.thm_value);
        stmt.bind(18, static_cast<double>(row.thm_avg));
        stmt.bind(19, static_cast<double>(row.thm_min));
        stmt.bind(20, static_cast<double>(row.thm_max));
        stmt.bind(21, row.log_text);
        stmt.execDML();
        return connection->lastRowId();
    } catch (const CppSQLite3Exception& e) {
        rowFailed("meta_thermal", e);
        return -1;
    }
}

// Works like insertMetaThermal with seven own columns: 13 + 7 gives the 20 parameters.
long long CDBMetaLogManager::insertMetaEnvSensor(CppSQLite3DB* connection, META_DB_ITEM* item)
{
    if (!connection || !item)
        return -1;
    try {
        CppSQLite3Statement stmt = connection->compileStatement(
            (QByteArray("insert into meta_env_sensor(") + kInsertColumns +
             "temperature, humidity, tvoc, co2, pm2, pm10, log_text) values "
             "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);")
                .constData());
        bindSiteColumns(stmt, *item);
        META_DB_ITEM row = *item;
        dbTerminate(row.log_text);
        stmt.bind(14, static_cast<double>(row.temperature));
        stmt.bind(15, static_cast<double>(row.humidity));
        stmt.bind(16, static_cast<double>(row.tvoc));
        stmt.bind(17, static_cast<double>(row.co2));
        stmt.bind(18, static_cast<double>(row.pm2));
        stmt.bind(19, static_cast<double>(row.pm10));
        stmt.bind(20, row.log_text);
        stmt.execDML();
        return connection->lastRowId();
    } catch (const CppSQLite3Exception& e) {
        rowFailed("meta_env_sensor", e);
        return -1;
    }
}

long long CDBMetaLogManager::insertMetaGps(CppSQLite3DB* connection, META_DB_ITEM* item)
{
    if (!connection || !item)
        return -1;
    try {
        CppSQLite3Statement stmt = connection->compileStatement(
            (QByteArray("insert into meta_gps(") + kInsertColumns +
             "gps_valid, gps_lat, gps_lng, gps_spd, gps_time, gps_sate_cnt, log_text) values "
             "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);")
                .constData());
        bindSiteColumns(stmt, *item);
        META_DB_ITEM row = *item;
        // Both gps_time and log_text are bound as text, so both need their end marked first.
        dbTerminate(row.gps_time);
        dbTerminate(row.log_text);
        stmt.bind(14, row.gps_valid);
        stmt.bind(15, static_cast<double>(row.gps_lat));
        stmt.bind(16, static_cast<double>(row.gps_lng));
        stmt.bind(17, static_cast<double>(row.gps_spd));
        stmt.bind(18, row.gps_time);
        stmt.bind(19, row.gps_sate_cnt);
        stmt.bind(20, row.log_text);
        stmt.execDML();
        return connection->lastRowId();
    } catch (const CppSQLite3Exception& e) {
        rowFailed("meta_gps", e);
        return -1;
    }
}
