// The databases of the temporary home as a test writes and reads them: site, channel and
// favourite rows written with a connection of the test's own (as the management program would),
// and the log, metadata and AI rows the display tab wrote, read back from the same files.
#pragma once

#include "CDBAiLogManager.h"
#include "CDBLogManager.h"
#include "CDBManager.h"
#include "CDBMetaLogManager.h"
#include "CppSQLite3DB.h"
#include "TestEnvironment.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <memory>

namespace SiteRows {

// Reads and writes the test's rows through connections that live for one call: each row helper
// opens the file, does its work and closes it when the pointer goes out of scope. Writers go to
// the site database, whose tables must exist already. Readers take a path and work in pairs,
// lastId for a mark before the action and rowsAfter for what was added since. Log, metadata and AI
// paths depend on the current date, so a mark and its later read belong to the same day.
inline QString sitePath()
{
    return CDBManager::getDBPath(QDir::homePath());
}

// A connection of the test's own to a database file of the temporary home.
inline std::unique_ptr<CppSQLite3DB> open(const QString& path)
{
    // SQLite creates a missing database file but not the directories above it.
    QDir().mkpath(QFileInfo(path).path());
    auto db = std::make_unique<CppSQLite3DB>();
    db->open(path.toUtf8().constData());
    // The display tab may hold a lock on the same file; this waits up to 60 seconds for it instead
    // of failing at once.
    db->setBusyTimeout(60000);
    return db;
}

inline QString quoted(const QString& text)
{
    // Doubles each apostrophe, as SQL text needs: Bob's becomes 'Bob''s'. The copy is there
    // because replace changes the string it is called on.
    return QStringLiteral("'") + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QStringLiteral("'");
}

// Empties the tables the recorder roads read; the schema is the tab's (it made the file).
inline void clear()
{
    auto db = open(sitePath());
    // Scenes go before favourites and channels before sites, so no row is left pointing at one
    // already deleted.
    for (const char* table : {"favorite_scene", "favorite", "channels", "sites"})
        db->execDML((QByteArray("delete from ") + table + ";").constData());
}

// The default mac and guid are the same for each site, so a test that tells sites apart by them
// must pass its own.
inline void addSite(int id, const QString& name, const QString& ip, int modelGroup, int cameras,
                    const QString& mac = QStringLiteral("00:1A:2B:3C:4D:5E"), int webPort = 80,
                    const QString& guid = QStringLiteral("guid-1"))
{
    auto db = open(sitePath());
    // Each arg fills the lowest numbered marker left, so the chain must follow the numbers. The
    // camera count is %6 and the model group %7, the reverse of the parameter order.
    db->execDML(QStringLiteral("insert into sites(id, group_id, name, ip, port, webport, userid, password, model, mac, "
                               "version, totalcamera, totalrelay, modelgroup, seq, use_p2p, selected_ch, auto_reg, "
                               "dvrguid, site_lat, site_lng, site_ang, modeltype) values(%1, 0, %2, %3, 9000, %4, "
                               "'admin', 'secret', 'NVR', %5, '1.0', %6, 4, %7, 0, 0, '', 0, %8, 0, 0, 0, 0);")
                    .arg(id)
                    .arg(quoted(name), quoted(ip))
                    .arg(webPort)
                    .arg(quoted(mac))
                    .arg(cameras)
                    .arg(modelGroup)
                    .arg(quoted(guid))
                    .toUtf8()
                    .constData());
}

inline void addChannel(int id, int siteId, int seq, const QString& name = QString(),
                       const QString& area = QString())
{
    auto db = open(sitePath());
    // An empty name becomes CH and the sequence number plus one, so seq 0 is stored as CH1.
    db->execDML(QStringLiteral("insert into channels(id, siteid, name, seq, channel_lat, channel_lng, channel_ang, "
                               "location_edit, channel_ip, channel_mac, select_area) values(%1, %2, %3, %4, 0, 0, 0, "
                               "0, '', '', %5);")
                    .arg(id)
                    .arg(siteId)
                    .arg(quoted(name.isEmpty() ? QStringLiteral("CH%1").arg(seq + 1) : name))
                    .arg(seq)
                    .arg(quoted(area))
                    .toUtf8()
                    .constData());
}

// A site with one channel row per camera, channel ids siteId * 100 + seq.
inline void addSiteWithChannels(int id, const QString& name, const QString& ip, int modelGroup, int cameras)
{
    addSite(id, name, ip, modelGroup, cameras);
    // Site 3 with seq 2 gets channel id 302, name CH3 and area area-3-2. Ids stay distinct between
    // sites as long as a site has at most 100 cameras.
    for (int seq = 0; seq < cameras; ++seq)
        addChannel(id * 100 + seq, id, seq, QString(), QStringLiteral("area-%1-%2").arg(id).arg(seq));
}

// Stores only the name and grid size; the views come from addScene, which refers to this id.
inline void addFavorite(int id, const QString& name, int rows, int cols)
{
    auto db = open(sitePath());
    db->execDML(QStringLiteral("insert into favorite(id, name, rowcount, colcount) values(%1, %2, %3, %4);")
                    .arg(id)
                    .arg(quoted(name))
                    .arg(rows)
                    .arg(cols)
                    .toUtf8()
                    .constData());
}

// One cell of a favourite before it is written. The defaults describe a single cell without a
// panorama, and -1 marks an id or type that is not set.
struct Scene {
    int siteId = -1;
    int channelId = -1;
    int row = 0, col = 0, rowSpan = 1, colSpan = 1;
    int panoramaType = -1;
    int channelCount = 1;
    int ids[4] = {-1, -1, -1, -1};
};

inline Scene channelScene(int siteId, int channelId, int row = 0, int col = 0)
{
    // Spans and panorama fields keep their defaults; a caller wanting a larger block changes the
    // returned copy before addScene.
    Scene s;
    s.siteId = siteId;
    s.channelId = channelId;
    s.row = row;
    s.col = col;
    return s;
}

// A panorama scene of up to four channel ids.
inline Scene panoramaScene(int type, int row, int col, std::initializer_list<int> ids)
{
    Scene s;
    s.panoramaType = type;
    s.row = row;
    s.col = col;
    // For two ids the count is 2, the first two slots are filled in list order and the other two
    // keep -1. The site and channel ids of the scene also stay -1.
    s.channelCount = int(ids.size());
    int i = 0;
    for (int id : ids)
        s.ids[i++] = id;
    return s;
}

inline void addScene(int favoriteId, const Scene& s)
{
    auto db = open(sitePath());
    // Qt reads up to two digits after the percent sign, so %1 is not mistaken for the start of %10
    // to %13.
    db->execDML(QStringLiteral("insert into favorite_scene(favorite_id, site_id, channel_id, name, row, col, rowspan, "
                               "colspan, panorama_type, channel_count, channel_id_0, channel_id_1, channel_id_2, "
                               "channel_id_3) values(%1, %2, %3, 'scene', %4, %5, %6, %7, %8, %9, %10, %11, %12, %13);")
                    .arg(favoriteId)
                    .arg(s.siteId)
                    .arg(s.channelId)
                    .arg(s.row)
                    .arg(s.col)
                    .arg(s.rowSpan)
                    .arg(s.colSpan)
                    .arg(s.panoramaType)
                    .arg(s.channelCount)
                    .arg(s.ids[0])
                    .arg(s.ids[1])
                    .arg(s.ids[2])
                    .arg(s.ids[3])
                    .toUtf8()
                    .constData());
}

// Rows of a table after a mark: each row's chosen columns joined by "|".
inline QStringList rowsAfter(const QString& path, const char* table, long long mark, const char* columns)
{
    auto db = open(path);
    QStringList out;
    // The comparison is strict, so the row whose id is the mark is left out. Ordering by id
    // returns the rows in the order of their ids.
    CppSQLite3Query q = db->execQuery(QStringLiteral("select %1 from %2 where id > %3 order by id;")
                                          .arg(QLatin1String(columns), QLatin1String(table))
                                          .arg(mark)
                                          .toUtf8()
                                          .constData());
    // The query already stands on its first row after execQuery, so eof is tested before reading
    // and nextRow comes last.
    while (!q.eof()) {
        QStringList fields;
        for (int i = 0; i < q.numFields(); ++i)
            fields << QString::fromUtf8(q.getStringField(i));
        out << fields.join(QLatin1Char('|'));
        q.nextRow();
    }
    return out;
}

inline long long lastId(const QString& path, const char* table)
{
    auto db = open(path);
    // A database that has not been written to yet may lack the table; a mark of 0 then lets all
    // rows with positive ids count as new.
    if (!db->tableExists(table))
        return 0;
    // max(id) of an empty table is NULL, which ifnull turns into 0.
    return db->execScalar((QByteArray("select ifnull(max(id), 0) from ") + table + ";").constData());
}

inline QString logPath()
{
    return CDBLogManager::getDBPath(QDir::homePath(), QDate::currentDate());
}

inline QString metaPath()
{
    // The path is asked of a temporary manager object here, where the log path comes from a static
    // call.
    CDBMetaLogManager meta;
    return meta.getDBPath(QDir::homePath(), QDate::currentDate());
}

inline QString aiPath()
{
    CDBAiLogManager ai;
    return ai.getDBPath(QDir::homePath(), QDate::currentDate());
}

} // namespace SiteRows
