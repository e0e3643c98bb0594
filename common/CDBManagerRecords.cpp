// Readers and writers of single rows of the site database.
#include "CDBManager.h"

#include "CDBTransaction.h"
#include "UCUtility.h"

#include <QtDebug>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// A recorder has at most 64 channels; a larger count in a row must not make endless rows.
constexpr int kMaxDefaultChannels = 64;

// Turns a caught database error into one warning line, so the readers and writers below can answer
// with a return value instead of letting the exception reach their callers.
void logFailure(const char* what, const CppSQLite3Exception& e)
{
    qWarning().noquote() << "Site database:" << what << QString::fromUtf8(e.errorMessage());
}

// A stored secret may be in the enciphered form or, written by an older program, plain.
QByteArray readSecret(const char* stored)
{
    const QString text = QString::fromUtf8(stored);
    // The form is tested first, so a plain secret passes through unchanged and rows of both kinds
    // can stand side by side.
    if (UCUtility::is_crypt_decode(text))
        return UCUtility::crypt_decode(text).toUtf8();
    return text.toUtf8();
}

// Fills item from the row the query stands on, so the caller must have ruled out eof() first.
// Columns are found by name, which makes the column order of "select *" irrelevant. A missing
// column throws, and the caller has to catch it.
void readChannel(CppSQLite3Query& q, CHANNEL_DB_ITEM* item)
{
    item->id = q.getInt64Field("id");
    dbCopyText(item->name, q.getStringField("name"));
    item->siteid = q.getInt64Field("siteid");
    item->seq = q.getIntField("seq");
    item->brightness = q.getIntField("brightness");
    item->contrast = q.getIntField("contrast");
    item->hue = q.getIntField("hue");
    item->saturation = q.getIntField("saturation");
    item->deinterlaced = q.getIntField("deinterlaced");
    item->channel_lat = static_cast<float>(q.getFloatField("channel_lat"));
    item->channel_lng = static_cast<float>(q.getFloatField("channel_lng"));
    item->channel_ang = static_cast<float>(q.getFloatField("channel_ang"));
    item->location_edit = q.getIntField("location_edit") != 0;
    dbCopyText(item->channel_ip, q.getStringField("channel_ip"));
    dbCopyText(item->channel_mac, q.getStringField("channel_mac"));
    dbCopyText(item->select_area, q.getStringField("select_area"));
    // The type mark is not a stored column; setting it here gives it to channels read singly and
    // in lists alike.
    item->itemType = DB_ITEM_CHANNEL;
}

// Binds the fifteen stored columns of a channel from position 1 on.
void bindChannel(CppSQLite3Statement& stmt, const CHANNEL_DB_ITEM* item)
{
    // The order must match the column lists in insertChannelItem and updateChannelItem. Both put
    // the id at position 16, after these, so one helper serves both. SQLite integers are signed
    // 64-bit, hence the cast.
    stmt.bind(1, static_cast<long long>(item->siteid));
    stmt.bind(2, item->name);
    stmt.bind(3, item->seq);
    stmt.bind(4, item->brightness);
    stmt.bind(5, item->contrast);
    stmt.bind(6, item->hue);
    stmt.bind(7, item->saturation);
    stmt.bind(8, item->deinterlaced);
    stmt.bind(9, static_cast<double>(item->channel_lat));
    stmt.bind(10, static_cast<double>(item->channel_lng));
    stmt.bind(11, static_cast<double>(item->channel_ang));
    stmt.bind(12, item->location_edit ? 1 : 0);
    stmt.bind(13, item->channel_ip);
    stmt.bind(14, item->channel_mac);
    stmt.bind(15, item->select_area);
}

// A record filled by hand may lack the final zero byte; bind a terminated copy.
CHANNEL_DB_ITEM terminatedCopy(const CHANNEL_DB_ITEM* item)
{
    // The zero bytes go into the copy, so the caller's record is not changed by a write.
    CHANNEL_DB_ITEM copy = *item;
    dbTerminate(copy.name);
    dbTerminate(copy.channel_ip);
    dbTerminate(copy.channel_mac);
    dbTerminate(copy.select_area);
    return copy;
}

// Counts the rows of the site whatever its channel selection says. getSiteItem relies on that to
// tell a site without rows from one whose selection hides them. Errors are passed on to the
// caller.
int countChannels(CppSQLite3DB* db, unsigned long long siteId)
{
    CppSQLite3Statement stmt = db->compileStatement("select count(*) from channels where siteid=?;");
    stmt.bind(1, static_cast<long long>(siteId));
    CppSQLite3Query q = stmt.execQuery();
    // A count without "group by" gives one row even when nothing matches, so a site without
    // channels reads as 0 from that row.
    return q.eof() ? 0 : q.getIntField(0);
}

} // namespace

// Appends one new item per row, lowest id first, without clearing the list; the caller owns the
// items. After an error the users read so far stay in the list and the error goes to the log.
void CDBManager::getUserItemList(CppSQLite3DB* db, QVector<USER_DB_ITEM*>* list)
{
    if (!db || !list)
        return;
    try {
        CppSQLite3Query q = db->execQuery("select * from users order by id asc;");
        while (!q.eof()) {
            auto* item = new USER_DB_ITEM;
            // Until the item is in the list nothing else owns it, so a column read that throws
            // must free it here before the outer handler logs the error.
            try {
                item->id = q.getInt64Field("id");
                dbCopyText(item->name, q.getStringField("name"));
                dbCopyText(item->pass, q.getStringField("pass"));
                item->permission = q.getIntField("permission");
                dbCopyText(item->remark, q.getStringField("remark"));
            } catch (...) {
                delete item;
                throw;
            }
            item->itemType = DB_ITEM_USER;
            list->append(item);
            q.nextRow();
        }
    } catch (const CppSQLite3Exception& e) {
        logFailure("users not read:", e);
    }
}

// Same reader for callers that hold the list by reference; the list is appended to here as well.
void CDBManager::getUserItemList(CppSQLite3DB* db, QVector<USER_DB_ITEM*>& list)
{
    getUserItemList(db, &list);
}

// Reads the site, then its channels, and gives a site without channel rows default ones, so this
// read may also write. False means a null argument, no such row or a failed read; a failure part
// way through can leave item partly filled.
bool CDBManager::getSiteItem(CppSQLite3DB* db, unsigned long long id, SITE_DB_ITEM* item)
{
    if (!db || !item)
        return false;
    QList<int> selection;
    try {
        CppSQLite3Statement stmt = db->compileStatement("select * from sites where id=? order by seq asc;");
        stmt.bind(1, static_cast<long long>(id));
        CppSQLite3Query q = stmt.execQuery();
        if (q.eof())
            return false;
        item->id = q.getInt64Field("id");
        dbCopyText(item->name, q.getStringField("name"));
        item->group_id = static_cast<int32_t>(q.getInt64Field("group_id"));
        dbCopyText(item->ip, q.getStringField("ip"));
        dbCopyText(item->userid, q.getStringField("userid"));
        // The temporary byte array from readSecret lives until this statement ends, so the pointer
        // from constData() stays valid for the whole copy.
        dbCopyText(item->password, readSecret(q.getStringField("password")).constData());
        dbCopyText(item->mac, q.getStringField("mac"));
        dbCopyText(item->model, q.getStringField("model"));
        item->port = q.getIntField("port");
        item->webport = q.getIntField("webport");
        item->modelgroup = q.getIntField("modelgroup");
        dbCopyText(item->version, q.getStringField("version"));
        item->seq = q.getIntField("seq");
        item->totalcamera = q.getIntField("totalcamera");
        item->totalrelay = q.getIntField("totalrelay");
        item->use_p2p = q.getIntField("use_p2p");
        dbCopyText(item->selected_ch, q.getStringField("selected_ch"));
        item->auto_reg = q.getIntField("auto_reg");
        dbCopyText(item->dvrguid, q.getStringField("dvrguid"));
        item->site_lat = static_cast<float>(q.getFloatField("site_lat"));
        item->site_lng = static_cast<float>(q.getFloatField("site_lng"));
        item->site_ang = static_cast<float>(q.getFloatField("site_ang"));
        item->modeltype = q.getIntField("modeltype");
        item->itemType = DB_ITEM_SITE;

        // A stored "1,3-4" becomes 1, 3, 4 and later loads the rows with seq 0, 2 and 3.
        selection = getSelectedChannelList(QString::fromUtf8(item->selected_ch));
        // The same item may be read into again; freeing the channels of the earlier read keeps
        // them from leaking or appearing twice.
        clearChannelItemList(&item->channelList);
        // An empty selection means no filter. It has to become a null pointer, because
        // getChannelItemList would load nothing for a list without numbers.
        QList<int>* chosen = selection.isEmpty() ? nullptr : &selection;
        // The reader below catches its own errors; a missing column must still fail this read.
        CppSQLite3Query columns = db->execQuery("select * from channels limit 0;");
        // The query with "limit 0" has column names but no rows, so this check works for a site
        // without channels too; fieldIndex throws for a name the table lacks.
        for (const char* name : {"id", "name", "siteid", "seq", "brightness", "contrast", "hue",
                                 "saturation", "deinterlaced", "channel_lat", "channel_lng",
                                 "channel_ang", "location_edit", "channel_ip", "channel_mac",
                                 "select_area"})
            columns.fieldIndex(name);
        columns.finalize();
        getChannelItemList(db, id, &item->channelList, chosen);

        // The table is counted, not the list: with the selection "9" and four stored channels the
        // list is empty, yet no defaults may be made.
        if (countChannels(db, id) > 0)
            return true;

        // A site without channel rows gets its default channels, made once under the write lock
        // so that two programs reading the same new site do not both add them.
        std::unique_ptr<CDBTransaction> transaction;
        try {
            // Starting the transaction can wait for another program's write, and that program may
            // have added the channels meanwhile. The second count, taken under the lock, finds
            // them.
            transaction = std::make_unique<CDBTransaction>(*db, "channels");
            if (countChannels(db, id) > 0) {
                // Nothing was written yet, so this rollback only gives the lock back before the
                // other program's channels are read.
                transaction.reset();
                clearChannelItemList(&item->channelList);
                getChannelItemList(db, id, &item->channelList, chosen);
                return true;
            }
        } catch (const CppSQLite3Exception& e) {
            // Going on without the transaction still gives the item its channels, but the inserts
            // are then no longer kept or undone together.
            logFailure("default channels made without a transaction:", e);
            transaction.reset();
        }
        // A camera count of 16 makes 16 channels and 200 is cut to 64; with zero or a negative
        // count the loop does not start.
        const int count = std::min(item->totalcamera, kMaxDefaultChannels);
        for (int i = 0; i < count; ++i) {
            auto* channel = new CHANNEL_DB_ITEM;
            // Names count from 1 and seq from 0: i = 0 gives "CH 01" with seq 0, and i = 11 gives
            // "CH 12" with seq 11.
            const QByteArray name = QByteArray("CH ") + QByteArray::number(i + 1).rightJustified(2, '0');
            dbCopyText(channel->name, name.constData());
            channel->seq = i;
            channel->siteid = item->id;
            // A failed insert returns -1, which becomes the id. The channel still joins the list,
            // so the caller gets it and can tell that it has no row.
            channel->id = insertChannelItem(db, channel);
            item->channelList.append(channel);
        }
        if (transaction) {
            try {
                transaction->commit();
            } catch (const CppSQLite3Exception& e) {
                logFailure("default channels not stored:", e);
                // After a failed commit the transaction's destructor rolls the inserts back, so
                // the ids they returned no longer belong to rows and are replaced by -1.
                for (CHANNEL_DB_ITEM* channel : item->channelList)
                    channel->id = -1;
            }
        }
        return true;
    } catch (const CppSQLite3Exception& e) {
        logFailure("site not read:", e);
        return false;
    }
}

// Looks a channel up by its own id, not by its site. When there is no such row, item stays as it
// was.
bool CDBManager::getChannelItem(CppSQLite3DB* db, unsigned long long id, CHANNEL_DB_ITEM* item)
{
    if (!db || !item)
        return false;
    try {
        CppSQLite3Statement stmt = db->compileStatement("select * from channels where id=?;");
        stmt.bind(1, static_cast<long long>(id));
        CppSQLite3Query q = stmt.execQuery();
        if (q.eof())
            return false;
        readChannel(q, item);
        return true;
    } catch (const CppSQLite3Exception& e) {
        logFailure("channel not read:", e);
        return false;
    }
}

// Appends the site's channels in seq order without clearing the list; the caller takes ownership
// of them. A null selection loads them all. After an error the channels read so far remain in the
// list.
void CDBManager::getChannelItemList(CppSQLite3DB* db, unsigned long long siteId,
                                    QVector<CHANNEL_DB_ITEM*>* list, QList<int>* selection)
{
    if (!db || !list)
        return;
    try {
        CppSQLite3Statement stmt =
            db->compileStatement("select * from channels where siteid=? order by seq asc;");
        stmt.bind(1, static_cast<long long>(siteId));
        CppSQLite3Query q = stmt.execQuery();
        while (!q.eof()) {
            // The unique_ptr frees a channel that the selection leaves out or whose columns throw;
            // release() hands over just those that the list takes.
            auto item = std::make_unique<CHANNEL_DB_ITEM>();
            readChannel(q, item.get());
            // Selections count channels from 1 while seq counts from 0, so the row with seq 4 is
            // loaded when the selection holds 5.
            if (!selection || selection->contains(item->seq + 1))
                list->append(item.release());
            q.nextRow();
        }
    } catch (const CppSQLite3Exception& e) {
        logFailure("channels not read:", e);
    }
}

// Returns the id of the new row, or -1 on failure. The id is not written back into item, so the
// caller must store the return value itself, as getSiteItem does.
long long CDBManager::insertChannelItem(CppSQLite3DB* db, CHANNEL_DB_ITEM* item)
{
    if (!db || !item)
        return -1;
    try {
        // Declared before the statement, so the bound text buffers outlive it.
        const CHANNEL_DB_ITEM safe = terminatedCopy(item);
        // An id other than 0 is stored as given. With 0 the column is left out of the statement
        // and the database picks the id.
        const char* sql = item->id != 0
            ? "insert into channels(siteid, name, seq, brightness, contrast, hue, saturation, "
              "deinterlaced, channel_lat, channel_lng, channel_ang, location_edit, channel_ip, "
              "channel_mac, select_area, id) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);"
            : "insert into channels(siteid, name, seq, brightness, contrast, hue, saturation, "
              "deinterlaced, channel_lat, channel_lng, channel_ang, location_edit, channel_ip, "
              "channel_mac, select_area) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);";
        CppSQLite3Statement stmt = db->compileStatement(sql);
        bindChannel(stmt, &safe);
        if (item->id != 0)
            stmt.bind(16, static_cast<long long>(item->id));
        stmt.execDML();
        // The value belongs to the connection and changes with its next insert, so it is read
        // right after this one.
        return db->lastRowId();
    } catch (const CppSQLite3Exception& e) {
        logFailure("channel not inserted:", e);
        return -1;
    }
}

// Overwrites all fifteen columns of the row with item's id. The caller must therefore fill the
// whole record, since a field left at its default replaces the stored value.
bool CDBManager::updateChannelItem(CppSQLite3DB* db, CHANNEL_DB_ITEM* item)
{
    if (!db || !item)
        return false;
    try {
        const CHANNEL_DB_ITEM safe = terminatedCopy(item);
        CppSQLite3Statement stmt = db->compileStatement(
            "update channels set siteid=?, name=?, seq=?, brightness=?, contrast=?, hue=?, "
            "saturation=?, deinterlaced=?, channel_lat=?, channel_lng=?, channel_ang=?, "
            "location_edit=?, channel_ip=?, channel_mac=?, select_area=? where id=?;");
        bindChannel(stmt, &safe);
        stmt.bind(16, static_cast<long long>(item->id));
        // SQLite counts a matched row even when its values stay the same, so zero here means that
        // no row has this id.
        return stmt.execDML() > 0;
    } catch (const CppSQLite3Exception& e) {
        logFailure("channel not updated:", e);
        return false;
    }
}

// Reads one favorite and then its scenes through a second statement. New scene objects are added
// to what item->scenes already holds, and whoever holds the item has to free them. An error part
// way through returns false with the scenes read so far still in the item.
bool CDBManager::getFavoriteItem(CppSQLite3DB* db, unsigned long long id, FAVORITE_DB_ITEM* item)
{
    if (!db || !item)
        return false;
    try {
        CppSQLite3Statement stmt = db->compileStatement("select * from favorite where id=? order by id;");
        stmt.bind(1, static_cast<long long>(id));
        CppSQLite3Query q = stmt.execQuery();
        if (q.eof())
            return false;
        while (!q.eof()) {
            item->id = q.getInt64Field("id");
            const char* name = q.getStringField("name");
            // The replacement affects just the item in memory; the row keeps its stored name, so a
            // search in the table must still use that one.
            dbCopyText(item->name, std::strcmp(name, "temp_save_lastlayout") == 0 ? "Layout 1" : name);
            item->rowcount = q.getIntField("rowcount");
            item->colcount = q.getIntField("colcount");
            item->itemType = DB_ITEM_FAVORITE;

            // Uses the id read just above and runs while the outer query is still open; SQLite
            // allows several open statements on one connection.
            CppSQLite3Statement scenesStmt =
                db->compileStatement("select * from favorite_scene where favorite_id=?;");
            scenesStmt.bind(1, static_cast<long long>(item->id));
            CppSQLite3Query s = scenesStmt.execQuery();
            while (!s.eof()) {
                // Owned here until every column is read, so a column that throws does not leak the
                // scene.
                auto scene = std::make_unique<FAVORITE_DB_SCENE_ITEM>();
                scene->channel_id = static_cast<int32_t>(s.getInt64Field("channel_id"));
                scene->site_id = static_cast<int32_t>(s.getInt64Field("site_id"));
                scene->id = static_cast<int32_t>(s.getInt64Field("id"));
                dbCopyText(scene->name, s.getStringField("name"));
                scene->row = s.getIntField("row");
                scene->col = s.getIntField("col");
                scene->rowspan = s.getIntField("rowspan");
                scene->colspan = s.getIntField("colspan");
                scene->panorama_type = s.getIntField("panorama_type");
                scene->channel_count = s.getIntField("channel_count");
                scene->channel_id_0 = s.getIntField("channel_id_0");
                scene->channel_id_1 = s.getIntField("channel_id_1");
                scene->channel_id_2 = s.getIntField("channel_id_2");
                scene->channel_id_3 = s.getIntField("channel_id_3");
                item->scenes.append(scene.release());
                s.nextRow();
            }
            q.nextRow();
        }
        return true;
    } catch (const CppSQLite3Exception& e) {
        logFailure("favorite not read:", e);
        return false;
    }
}

// Finds the details by the site's id, not by the row's own id, and takes the first row should
// there be several. Without a row, item stays as it was.
bool CDBManager::getSiteInfoItem(CppSQLite3DB* db, unsigned long long siteId, SITE_INFO_DB_ITEM* item)
{
    if (!db || !item)
        return false;
    try {
        CppSQLite3Statement stmt = db->compileStatement("select * from sites_info where site_id=?;");
        stmt.bind(1, static_cast<long long>(siteId));
        CppSQLite3Query q = stmt.execQuery();
        if (q.eof())
            return false;
        item->id = q.getInt64Field("id");
        item->site_id = static_cast<int32_t>(q.getInt64Field("site_id"));
        dbCopyText(item->user_name, q.getStringField("user_name"));
        dbCopyText(item->phoneNum, q.getStringField("phoneNum"));
        dbCopyText(item->location, q.getStringField("location"));
        dbCopyText(item->remark, q.getStringField("remark"));
        return true;
    } catch (const CppSQLite3Exception& e) {
        logFailure("site details not read:", e);
        return false;
    }
}

// Turns "1,3-5,4" into 1, 3, 4, 5: numbers keep the order of their first appearance and repeats
// are dropped. A piece that is not a number converts to 0, which add() refuses, so it is skipped
// without an error.
QList<int> CDBManager::getSelectedChannelList(QString text)
{
    QList<int> result;
    auto add = [&result](int value) {
        if (value > 0 && !result.contains(value))
            result.append(value);
    };
    const QStringList pieces = text.split(QLatin1Char(','));
    for (const QString& piece : pieces) {
        if (!piece.contains(QLatin1Char('-'))) {
            add(piece.toInt());
            continue;
        }
        const QStringList parts = piece.split(QLatin1Char('-'));
        // A missing number reads as 0. "-3" therefore starts at 1 and gives 1, 2, 3, while "5-"
        // ends at 0 and "5-3" runs backwards, so both add nothing. Of "1-2-6" only the outer
        // numbers count.
        const int first = parts.first().toInt();
        const int last = parts.last().toInt();
        // Only channel numbers can be added; a range beyond them adds nothing more.
        for (long long v = std::max(first, 1); v <= last && v <= 4096; ++v)
            add(static_cast<int>(v));
    }
    return result;
}

// Frees the channels and empties the list, but leaves the vector itself to its owner. Pointers
// taken from the list before are invalid afterwards.
void CDBManager::clearChannelItemList(QVector<CHANNEL_DB_ITEM*>* list)
{
    if (!list)
        return;
    for (CHANNEL_DB_ITEM* item : *list)
        delete item;
    list->clear();
}
