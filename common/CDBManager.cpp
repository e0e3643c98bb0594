/*
 * Opens the site database and brings its tables to SCHEMA_VERSION. openDB checks the file, opens
 * it, reads user_version and, if schemaIsCurrent finds the version too low or a table absent, runs
 * prepareSchema. That tests the file, then in one transaction lets createTables add missing tables
 * and upgradeColumns add missing columns, and writes the new version last. oemCode has to be read
 * before this, as it shapes one of the tables. fail puts errors in m_lastError and the log.
 */
#include "CDBManager.h"

#include "CBrandingFile.h"
#include "CConfiguration.h"
#include "CDBFileGuard.h"
#include "CDBTransaction.h"
#include "UCUtility.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QMutex>
#include <QSet>
#include <QtDebug>

#include <cstring>

namespace {

// Guards g_firstAdminPassword, which all CDBManager objects share.
QMutex g_adminMutex;
QString g_firstAdminPassword;

const char* const kUsersSql =
    "create table users(id integer primary key autoincrement, name varchar(128), "
    "pass varchar(128), permission integer, remark text);";
const char* const kGroupsSql =
    "create table groups(id integer primary key autoincrement, name varchar(128), "
    "parent_group_id integer, seq integer);";
// Deleting a group deletes its sites, and through their own keys the channels, schedules and site
// details; SQLite does this only on connections where foreign_keys is on.
const char* const kSitesSql =
    "create table sites(id integer primary key autoincrement, group_id integer, name text, ip text, "
    "port integer, webport integer, userid text, password text, model text, mac text, version text, "
    "totalcamera integer, totalrelay integer, modelgroup integer, seq integer, use_p2p integer, "
    "selected_ch text, auto_reg integer, dvrguid text, site_lat float, site_lng float, "
    "site_ang float, modeltype integer, "
    "foreign key(group_id) references groups(id) on delete cascade);";
const char* const kChannelsSql =
    "create table channels(id integer primary key autoincrement, siteid integer, name text, "
    "seq integer, brightness integer default 50, contrast integer default 50, "
    "hue integer default 50, saturation integer default 50, deinterlaced integer default 0, "
    "channel_lat float, channel_lng float, channel_ang float, location_edit integer, "
    "channel_ip text, channel_mac text, select_area text, "
    "foreign key(siteid) references sites(id) on delete cascade);";
const char* const kFavoriteSql =
    "create table favorite(id integer primary key autoincrement, name text, rowcount integer, "
    "colcount integer);";
// Left without its closing bracket: createTables may add a second foreign key before it closes the
// statement.
const char* const kFavoriteSceneColumns =
    "create table favorite_scene(id integer primary key autoincrement, favorite_id integer, "
    "site_id integer, channel_id integer, name text, row integer, col integer, rowspan integer, "
    "colspan integer, panorama_type integer, channel_count integer, channel_id_0 integer, "
    "channel_id_1 integer, channel_id_2 integer, channel_id_3 integer, "
    "foreign key(favorite_id) references favorite(id) on delete cascade";
const char* const kLayoutTabSql =
    "create table layout_tab(id integer primary key autoincrement, name text);";
const char* const kScheduleSql =
    "create table schedule(id integer primary key autoincrement, siteid integer, enable integer, "
    "startdate integer, enddate integer, timecontinue integer, lastbackupdate integer, "
    "lastbackuptime integer, lastfilename text, cammask32 integer, cammask64 integer, "
    "monmask integer, tuemask integer, wedmask integer, thumask integer, frimask integer, "
    "satmask integer, sunmask integer, runtimemask integer, "
    "foreign key(siteid) references sites(id) on delete cascade);";
const char* const kSitesInfoSql =
    "create table sites_info(id integer primary key autoincrement, site_id integer, user_name text, "
    "phoneNum text, location text, remark text, "
    "foreign key(site_id) references sites(id) on delete cascade);";
const char* const kSitesRegSql =
    "create table sites_reg(id integer primary key autoincrement, version text, dvrguid text, "
    "model_type integer, dvr_name text, dvr_ip text, tcp_port integer, web_port integer, "
    "admin_id text, admin_pw text, ddns_addr text, ddns_port integer, enable_ddns integer, "
    "mac_addr text, location text, user_name text, phone_num text, site_ansTime timestamp, "
    "site_status integer);";
const char* const kAiRuleSql =
    "create table ai_rule(id integer primary key autoincrement, ai_area integer, ai_object integer, "
    "ai_event integer, ai_duration integer, ai_event_alarm integer, ai_event_popup integer);";

// schemaIsCurrent asks for each of these. A name listed here but not made by createTables would
// send every open through prepareSchema.
const char* const kAllTables[] = {"users",  "groups",     "sites",    "channels",
                                  "favorite", "favorite_scene", "layout_tab", "schedule",
                                  "sites_info", "sites_reg", "ai_rule"};

struct ColumnUpgrade
{
    const char* column;
    const char* statement;
};

struct UpgradeGroup
{
    const char* table;
    int lastVersion; // files of this version and older get the group
    QVector<ColumnUpgrade> columns;
};

// A version 5 file gets the users, sites and channels groups but not favorite_scene, which stops
// at 4; a version 13 file gets none. A new column belongs in the create statement as well as here,
// since a new file does not pass through these upgrades, and SCHEMA_VERSION has to rise for older
// files to be looked at.
const QVector<UpgradeGroup>& upgradeGroups()
{
    static const QVector<UpgradeGroup> groups = {
        {"users", 5, {{"remark", "alter table users add remark text;"}}},
        {"sites",
         12,
         {{"modeltype", "alter table sites add modeltype integer default 0;"},
          {"site_lat", "alter table sites add site_lat float default 0.0;"},
          {"site_lng", "alter table sites add site_lng float default 0.0;"},
          {"site_ang", "alter table sites add site_ang float default 0.0;"},
          {"selected_ch", "alter table sites add selected_ch text default '';"},
          {"auto_reg", "alter table sites add auto_reg integer default 0;"},
          {"dvrguid", "alter table sites add dvrguid text default '';"}}},
        {"channels",
         11,
         {{"select_area", "alter table channels add select_area text;"},
          {"channel_ip", "alter table channels add channel_ip text;"},
          {"channel_mac", "alter table channels add channel_mac text;"},
          {"location_edit", "alter table channels add location_edit integer default 0;"},
          {"channel_lat", "alter table channels add channel_lat float default 0.0;"},
          {"channel_lng", "alter table channels add channel_lng float default 0.0;"},
          {"channel_ang", "alter table channels add channel_ang float default 0.0;"}}},
        {"favorite_scene",
         4,
         {{"panorama_type", "alter table favorite_scene add panorama_type integer;"},
          {"channel_count", "alter table favorite_scene add channel_count integer;"},
          {"channel_id_0", "alter table favorite_scene add channel_id_0 integer;"},
          {"channel_id_1", "alter table favorite_scene add channel_id_1 integer;"},
          {"channel_id_2", "alter table favorite_scene add channel_id_2 integer;"},
          {"channel_id_3", "alter table favorite_scene add channel_id_3 integer;"}}},
    };
    return groups;
}

QSet<QString> columnsOf(CppSQLite3DB& db, const char* table)
{
    QSet<QString> names;
    const QByteArray sql = QByteArray("pragma table_info(") + table + ");";
    CppSQLite3Query q = db.execQuery(sql.constData());
    while (!q.eof()) {
        // SQLite compares column names without regard to case.
        names.insert(QString::fromUtf8(q.getStringField("name")).toLower());
        q.nextRow();
    }
    return names;
}

} // namespace

CDBManager::CDBManager() = default;

CDBManager::~CDBManager()
{
    try {
        db.close();
    } catch (...) {
    }
}

QString CDBManager::getDBPath(QString dir)
{
    return dir + "/" + appName + "/" + appName + ".db";
}

void CDBManager::setFirstAdminPassword(const QString& password)
{
    // Takes effect only when a users table is made afterwards; accounts in an existing file keep
    // their passwords.
    QMutexLocker lock(&g_adminMutex);
    g_firstAdminPassword = password;
}

void CDBManager::fail(const QString& what)
{
    // Holds just the latest message when several steps fail; the log has them all.
    m_lastError = what;
    qWarning().noquote() << "Site database:" << what;
}

int CDBManager::readOEMCode()
{
    // Without an application object there is no executable folder to look in.
    if (!QCoreApplication::instance())
        return oemCode;
    return readOEMCode(CBrandingFile::defaultPath());
}

int CDBManager::readOEMCode(const QString& brandingPath)
{
    try {
        // A missing or unreadable file keeps the code as it was; nothing is shown.
        const CBrandingFile::Result result = CBrandingFile::read(brandingPath, CBrandingFile::Mode::Lenient);
        if (result.ok())
            oemCode = result.code;
    } catch (...) {
    }
    return oemCode;
}

// The result 0 stands for a new file as well as a failed open, so lastError is what tells them
// apart. The folder must exist, as none is made here.
int CDBManager::openDB(const char* path, bool openOnly)
{
    m_lastError.clear();
    // At -1 no code has been read yet, so the lookup is repeated at each open until one is found.
    // createTables depends on it.
    if (oemCode == -1)
        readOEMCode();

    const QString file = QString::fromUtf8(path ? path : "");
    const QString refused = CDBFileGuard::checkFile(file);
    if (!refused.isEmpty()) {
        fail(refused);
        return 0;
    }
    try {
        db.open(path);
    } catch (const CppSQLite3Exception& e) {
        fail(QStringLiteral("%1 cannot be opened: %2").arg(file, QString::fromUtf8(e.errorMessage())));
        return 0;
    }
    if (openOnly)
        return 0;

    int version = 0;
    try {
        version = db.execScalar("pragma user_version;");
    } catch (const CppSQLite3Exception& e) {
        fail(QStringLiteral("%1 cannot be read: %2").arg(file, QString::fromUtf8(e.errorMessage())));
        return 0;
    }
    try {
        // Outside any transaction: inside one SQLite ignores this pragma.
        db.execDML("pragma foreign_keys=on;");
        if (!schemaIsCurrent(version))
            prepareSchema();
    } catch (const CppSQLite3Exception& e) {
        fail(QStringLiteral("%1 cannot be prepared: %2").arg(file, QString::fromUtf8(e.errorMessage())));
    }
    return version;
}

bool CDBManager::schemaIsCurrent(int version)
{
    // A higher version than this code knows, such as 15, is accepted if all the tables exist.
    if (version < SCHEMA_VERSION)
        return false;
    for (const char* table : kAllTables) {
        if (!db.tableExists(table))
            return false;
    }
    return true;
}

// Everything runs in one write transaction, the version last: a run that stops half way
// leaves the file as it was, and the next start upgrades it again.
void CDBManager::prepareSchema()
{
    {
        // This reads through the whole file, so it runs only when a change is due. A sound file
        // answers with a single row "ok"; anything else throws before the schema is touched, and
        // openDB reports it. The inner block ends the query before the transaction starts.
        CppSQLite3Query check = db.execQuery("pragma quick_check;");
        const QString result = check.eof() ? QString() : QString::fromUtf8(check.getStringField(0));
        if (result != QLatin1String("ok"))
            throw CppSQLite3Exception(SQLITE_CORRUPT, "the file is damaged and is left unchanged");
    }
    CDBTransaction transaction(db, "schema");
    // Read again under the write lock: another program may have upgraded the file meanwhile.
    const int version = db.execScalar("pragma user_version;");
    // Tables come first: one made here already has every column, so upgradeColumns finds nothing
    // to add to it. A version 0 file skips the column step altogether.
    createTables();
    bool complete = true;
    if (version >= 1 && version <= SCHEMA_VERSION - 1)
        complete = upgradeColumns(version);
    // If a column group of a version 9 file fails, the groups that worked are committed but the
    // number stays 9, so the next open tries again. A table that createTables could only log as
    // failed does not hold the number back; schemaIsCurrent notices its absence at the next open.
    if (version <= SCHEMA_VERSION - 1 && complete)
        db.execDML(QByteArray("pragma user_version=" + QByteArray::number(SCHEMA_VERSION) + ";").constData());
    transaction.commit();
}

void CDBManager::createTables()
{
    // Table and administrator row are made in one step, so a new users table is not committed
    // without its account. An existing table is left alone, even an empty one.
    if (!db.tableExists("users")) {
        QString password;
        {
            QMutexLocker lock(&g_adminMutex);
            password = g_firstAdminPassword;
        }
        CDBTransaction step(db, "users");
        db.execDML(kUsersSql);
        CppSQLite3Statement insert =
            db.compileStatement("insert into users(name, pass, permission, remark) values(?, ?, ?, ?);");
        insert.bind(1, "admin");
        insert.bind(2, UCUtility::crypt_encode(password).toUtf8().constData());
        insert.bind(3, 65535);
        insert.bind(4, "Default administrator account.");
        insert.execDML();
        insert.finalize();
        step.commit();
    }
    // An error in groups or sites is not caught here: it leaves prepareSchema before the commit
    // and reaches openDB, since later tables refer to these two.
    if (!db.tableExists("groups"))
        db.execDML(kGroupsSql);
    if (!db.tableExists("sites"))
        db.execDML(kSitesSql);

    // A failure of these tables is logged and the others are still made.
    try {
        if (!db.tableExists("channels")) {
            CDBTransaction step(db, "channels");
            db.execDML(kChannelsSql);
            step.commit();
        }
    } catch (const CppSQLite3Exception& e) {
        fail(QStringLiteral("table channels not created: %1").arg(QString::fromUtf8(e.errorMessage())));
    }
    try {
        // Both tables share one try block, so a failure of favorite also skips favorite_scene,
        // which refers to it. Separate steps let favorite stay when only favorite_scene fails.
        if (!db.tableExists("favorite")) {
            CDBTransaction step(db, "favorite");
            db.execDML(kFavoriteSql);
            step.commit();
        }
        if (!db.tableExists("favorite_scene")) {
            // One branding keeps layouts of sites that were deleted.
            QByteArray sql(kFavoriteSceneColumns);
            // The choice is written into the file when the table is made; a later change of
            // oemCode does not alter it. Without a code, oemCode is -1 and the key is added.
            if (oemCode != 820)
                sql += ", foreign key(site_id) references sites(id) on delete cascade";
            sql += ");";
            CDBTransaction step(db, "favorite_scene");
            db.execDML(sql.constData());
            step.commit();
        }
    } catch (const CppSQLite3Exception& e) {
        fail(QStringLiteral("favorite tables not created: %1").arg(QString::fromUtf8(e.errorMessage())));
    }

    // From here on an error again ends the whole preparation with nothing committed.
    if (!db.tableExists("layout_tab"))
        db.execDML(kLayoutTabSql);
    if (!db.tableExists("schedule"))
        db.execDML(kScheduleSql);
    if (!db.tableExists("sites_info"))
        db.execDML(kSitesInfoSql);
    if (!db.tableExists("sites_reg"))
        db.execDML(kSitesRegSql);
    if (!db.tableExists("ai_rule"))
        db.execDML(kAiRuleSql);
}

// Adds only the columns a table lacks, so a group that stopped half way is finished later.
bool CDBManager::upgradeColumns(int version)
{
    bool complete = true;
    for (const UpgradeGroup& group : upgradeGroups()) {
        // An absent table does not count as incomplete: createTables makes it with all its columns
        // on a later run.
        if (version > group.lastVersion || !db.tableExists(group.table))
            continue;
        try {
            CDBTransaction step(db, "columns");
            const QSet<QString> present = columnsOf(db, group.table);
            for (const ColumnUpgrade& column : group.columns) {
                if (!present.contains(QString::fromLatin1(column.column).toLower()))
                    db.execDML(column.statement);
            }
            step.commit();
        } catch (const CppSQLite3Exception& e) {
            // Holds back the version number in prepareSchema while the other groups still get
            // their turn.
            complete = false;
            fail(QStringLiteral("columns of %1 not upgraded: %2")
                     .arg(QString::fromLatin1(group.table), QString::fromUtf8(e.errorMessage())));
        }
    }
    return complete;
}
