/*
 * Builds SQLite databases for tests as they look at a chosen schema version, filled with a fixed
 * set of rows. One static description holds the tables and columns together with the version after
 * which each was added; write() filters it through has() to create the tables, then inserts rows
 * through run(), which binds the values. The rows refer to each other by literal ids, so parents
 * must be inserted first and the file must start without these tables. Everything happens in one
 * transaction, which also sets the version number.
 */
#include "SiteDBFixtures.h"

#include "CppSQLite3DB.h"
#include "UCUtility.h"

#include <gtest/gtest.h>

#include <QVariant>
#include <QVariantList>

namespace SiteDBFixture {

// The number closing each column and each table is the last version without it, and 0 means it was
// there from the start: selected_ch, marked 12, appears from version 13. Late columns stand at the
// end of their table, where SQLite's ALTER TABLE ADD COLUMN would put them. In a table that itself
// came late the columns are marked 0, since the table's number already covers them.
const QVector<Table>& currentSchema()
{
    static const QVector<Table> schema = {
        {"users",
         {{"id", "integer primary key autoincrement", 0}, {"name", "varchar(128)", 0},
          {"pass", "varchar(128)", 0}, {"permission", "integer", 0}, {"remark", "text", 5}},
         {},
         0},
        {"groups",
         {{"id", "integer primary key autoincrement", 0}, {"name", "varchar(128)", 0},
          {"parent_group_id", "integer", 0}, {"seq", "integer", 0}},
         {},
         0},
        {"sites",
         {{"id", "integer primary key autoincrement", 0}, {"group_id", "integer", 0}, {"name", "text", 0},
          {"ip", "text", 0}, {"port", "integer", 0}, {"webport", "integer", 0}, {"userid", "text", 0},
          {"password", "text", 0}, {"model", "text", 0}, {"mac", "text", 0}, {"version", "text", 0},
          {"totalcamera", "integer", 0}, {"totalrelay", "integer", 0}, {"modelgroup", "integer", 0},
          {"seq", "integer", 0}, {"use_p2p", "integer", 0}, {"selected_ch", "text", 12},
          {"auto_reg", "integer", 12}, {"dvrguid", "text", 12}, {"site_lat", "float", 12},
          {"site_lng", "float", 12}, {"site_ang", "float", 12}, {"modeltype", "integer", 12}},
         {"foreign key(group_id) references groups(id) on delete cascade"},
         0},
        {"channels",
         {{"id", "integer primary key autoincrement", 0}, {"siteid", "integer", 0}, {"name", "text", 0},
          {"seq", "integer", 0}, {"brightness", "integer default 50", 0},
          {"contrast", "integer default 50", 0}, {"hue", "integer default 50", 0},
          {"saturation", "integer default 50", 0}, {"deinterlaced", "integer default 0", 0},
          {"channel_lat", "float", 11}, {"channel_lng", "float", 11}, {"channel_ang", "float", 11},
          {"location_edit", "integer", 11}, {"channel_ip", "text", 11}, {"channel_mac", "text", 11},
          {"select_area", "text", 11}},
         {"foreign key(siteid) references sites(id) on delete cascade"},
         0},
        {"favorite",
         {{"id", "integer primary key autoincrement", 0}, {"name", "text", 0}, {"rowcount", "integer", 0},
          {"colcount", "integer", 0}},
         {},
         0},
        {"favorite_scene",
         {{"id", "integer primary key autoincrement", 0}, {"favorite_id", "integer", 0},
          {"site_id", "integer", 0}, {"channel_id", "integer", 0}, {"name", "text", 0},
          {"row", "integer", 0}, {"col", "integer", 0}, {"rowspan", "integer", 0},
          {"colspan", "integer", 0}, {"panorama_type", "integer", 4}, {"channel_count", "integer", 4},
          {"channel_id_0", "integer", 4}, {"channel_id_1", "integer", 4}, {"channel_id_2", "integer", 4},
          {"channel_id_3", "integer", 4}},
         {"foreign key(favorite_id) references favorite(id) on delete cascade",
          "foreign key(site_id) references sites(id) on delete cascade"},
         0},
        {"layout_tab", {{"id", "integer primary key autoincrement", 0}, {"name", "text", 0}}, {}, 3},
        {"schedule",
         {{"id", "integer primary key autoincrement", 0}, {"siteid", "integer", 0}, {"enable", "integer", 0},
          {"startdate", "integer", 0}, {"enddate", "integer", 0}, {"timecontinue", "integer", 0},
          {"lastbackupdate", "integer", 0}, {"lastbackuptime", "integer", 0},
          {"lastfilename", "text", 0}, {"cammask32", "integer", 0}, {"cammask64", "integer", 0},
          {"monmask", "integer", 0}, {"tuemask", "integer", 0}, {"wedmask", "integer", 0},
          {"thumask", "integer", 0}, {"frimask", "integer", 0}, {"satmask", "integer", 0},
          {"sunmask", "integer", 0}, {"runtimemask", "integer", 0}},
         {"foreign key(siteid) references sites(id) on delete cascade"},
         0},
        {"sites_info",
         {{"id", "integer primary key autoincrement", 0}, {"site_id", "integer", 0},
          {"user_name", "text", 0}, {"phoneNum", "text", 0}, {"location", "text", 0},
          {"remark", "text", 0}},
         {"foreign key(site_id) references sites(id) on delete cascade"},
         3},
        {"sites_reg",
         {{"id", "integer primary key autoincrement", 0}, {"version", "text", 0}, {"dvrguid", "text", 0},
          {"model_type", "integer", 0}, {"dvr_name", "text", 0}, {"dvr_ip", "text", 0},
          {"tcp_port", "integer", 0}, {"web_port", "integer", 0}, {"admin_id", "text", 0},
          {"admin_pw", "text", 0}, {"ddns_addr", "text", 0}, {"ddns_port", "integer", 0},
          {"enable_ddns", "integer", 0}, {"mac_addr", "text", 0}, {"location", "text", 0},
          {"user_name", "text", 0}, {"phone_num", "text", 0}, {"site_ansTime", "timestamp", 0},
          {"site_status", "integer", 0}},
         {},
         8},
        {"ai_rule",
         {{"id", "integer primary key autoincrement", 0}, {"ai_area", "integer", 0},
          {"ai_object", "integer", 0}, {"ai_event", "integer", 0}, {"ai_duration", "integer", 0},
          {"ai_event_alarm", "integer", 0}, {"ai_event_popup", "integer", 0}},
         {},
         8},
    };
    return schema;
}

// Pasted into a statement between single quotes, the quote after Lobby would end the literal and
// the rest would be read as SQL. The name survives a round trip only if it is bound or escaped.
QString hostileSiteName()
{
    return QStringLiteral("Lobby'); drop table sites; -- \"east\" select * from users;");
}

namespace {

// The comparison is strict: with addedAfter 5, version 5 gives false and version 6 gives true. The
// test for 0 comes first so that original parts are present even when version is 0.
bool has(int version, int addedAfter)
{
    return addedAfter == 0 || version > addedAfter;
}

// Runs one statement with its values bound in list order, so the list must match the question
// marks one for one.
void run(CppSQLite3DB& db, const QString& sql, const QVariantList& values)
{
    CppSQLite3Statement stmt = db.compileStatement(sql.toUtf8().constData());
    // SQLite counts parameters from 1, hence i + 1 below.
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        // Null is tested before the type, because a variant can have a type and still be null.
        // Anything that is neither int nor double is bound as text, a bool as "true" or "false",
        // so flags are passed as 0 or 1.
        if (v.isNull())
            stmt.bindNull(i + 1);
        else if (v.type() == QVariant::Int)
            stmt.bind(i + 1, v.toInt());
        else if (v.type() == QVariant::Double)
            stmt.bind(i + 1, v.toDouble());
        else
            stmt.bind(i + 1, v.toString().toUtf8().constData());
    }
    stmt.execDML();
}

} // namespace

// The folder must exist, and the path should name a new file: create table fails on a table that
// is already there.
void write(const QString& path, int version)
{
    CppSQLite3DB db;
    db.open(path.toUtf8().constData());
    // Tables, rows and version number become visible together at the commit; without it, SQLite
    // rolls the work back when the connection closes.
    db.execDML("begin;");
    for (const Table& table : currentSchema()) {
        if (!has(version, table.createdAfter))
            continue;
        QStringList parts;
        for (const Column& column : table.columns) {
            if (has(version, column.addedAfter))
                parts << column.name + " " + column.type;
        }
        // SQL wants table constraints after the last column, so they are appended once the columns
        // are filtered. For version 5, users gets id, name, pass and permission, but not remark.
        parts << table.constraints;
        db.execDML(("create table " + table.name + "(" + parts.join(", ") + ");").toUtf8().constData());
    }
    // The remark column exists from version 6, and naming it in an older database would make the
    // insert fail.
    if (has(version, 5))
        run(db, "insert into users(name, pass, permission, remark) values(?, ?, ?, ?);",
            {"admin", UCUtility::crypt_encode("secret"), 65535, "Default administrator account."});
    else
        run(db, "insert into users(name, pass, permission) values(?, ?, ?);",
            {"admin", UCUtility::crypt_encode("secret"), 65535});
    // This password is stored plain while the administrator's is enciphered, so a reader meets
    // both forms.
    run(db, "insert into users(name, pass, permission) values(?, ?, ?);", {"operator", "plainpw", 3});
    // The first row of a new table gets id 1, which both site rows use as their group_id.
    run(db, "insert into groups(name, parent_group_id, seq) values(?, ?, ?);", {"Head office", 0, 0});
    // Names only columns marked 0 in the schema, so the same statement works at every version;
    // later columns stay null.
    run(db,
        "insert into sites(group_id, name, ip, port, webport, userid, password, model, mac, version, "
        "totalcamera, totalrelay, modelgroup, seq, use_p2p) values(1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
        {"Warehouse", "10.0.0.5", 9010, 8080, "admin", UCUtility::crypt_encode("site-pass"), "KX-16",
         "00:11:22:33:44:55", "3.2.1", 4, 2, 7, 1, 0});
    // Becomes site 2, with a quote in its user id as well and a plain password. No channels are
    // added for it.
    run(db,
        "insert into sites(group_id, name, ip, port, webport, userid, password, model, mac, version, "
        "totalcamera, totalrelay, modelgroup, seq, use_p2p) values(1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
        {hostileSiteName(), "10.0.0.6", 9010, 80, "o'neil", "plain-pass", "KX-8", "", "", 2, 0, 0, 2, 1});
    // Channels 1 to 3 of site 1 get brightness 40, 41 and 42, which can be told from the column
    // default of 50; contrast, hue and saturation are left at that default.
    for (int i = 0; i < 3; ++i)
        run(db, "insert into channels(siteid, name, seq, brightness) values(1, ?, ?, ?);",
            {QString("Door %1").arg(i + 1), i, 40 + i});
    run(db, "insert into favorite(name, rowcount, colcount) values(?, ?, ?);", {"temp_save_lastlayout", 2, 2});
    // The scenes point at favorite 1 and at channels 1 and 2, so they come after those inserts.
    // The row is i and the column 0, which stacks the two cells.
    for (int i = 0; i < 2; ++i)
        run(db,
            "insert into favorite_scene(favorite_id, site_id, channel_id, name, row, col, rowspan, colspan) "
            "values(1, 1, ?, ?, ?, 0, 1, 1);",
            {i + 1, QString("cell %1").arg(i), i});
    run(db, "insert into schedule(siteid, enable, startdate, lastfilename) values(1, 1, ?, ?);",
        {20240301, "120000_01D.ssf"});
    // The sites_info table exists from version 4. The layout_tab, sites_reg and ai_rule tables
    // stay empty even where they are created.
    if (has(version, 3))
        run(db, "insert into sites_info(site_id, user_name, phoneNum, location, remark) values(1, ?, ?, ?, ?);",
            {"Kim", "010-1234", "Dock 3", "night shift"});
    db.execDML(QString("pragma user_version=%1;").arg(version).toUtf8().constData());
    db.execDML("commit;");
}

} // namespace SiteDBFixture
