// The site tree's readers and item builders.
#include "CSiteTree.h"

#include "CDBManager.h"
#include "CppSQLite3DB.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QtDebug>

#include <memory>
#include <vector>

// Loads groups and their sites from the site database into heap records and builds tree items that
// point at them. The readers fill vectors of raw pointers which the caller owns, the builders
// store each record's pointer in its item under Qt::UserRole, and the lookups at the end turn an
// item back into its record. Items never own records, so the records have to outlive the items;
// loadSiteTree shows the order: clear the tree, free the records, read again, build again.
const char* const CSiteTree::GROUP_ICON = ":/OSTREL/images/icon_folder.png";
const char* const CSiteTree::SITE_ICON = ":/OSTREL/images/ic_dvr_nor_16.png";
const char* const CSiteTree::CHANNEL_ICON = ":/OSTREL/images/ic_camera_nor_gray_16.png";

// Registering a type again just returns its existing id, so loadSiteTree can call this on each
// load.
void CSiteTree::registerTypes()
{
    qRegisterMetaType<GROUP_DB_ITEM*>("GROUP_DB_ITEM*");
    qRegisterMetaType<SITE_DB_ITEM*>("SITE_DB_ITEM*");
    qRegisterMetaType<CHANNEL_DB_ITEM*>("CHANNEL_DB_ITEM*");
}

bool CSiteTree::openHomeDatabase(CDBManager* db)
{
    if (!db)
        return false;
    const QString path = CDBManager::getDBPath(QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
    // SQLite can create a missing database file but not the folders above it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    db->openDB(path.toUtf8().constData(), false);
    // Success is judged by lastError, which is empty after a good open.
    if (!db->lastError().isEmpty()) {
        qWarning().noquote() << "Site database:" << db->lastError();
        return false;
    }
    return true;
}

// Appends to the vector without clearing it, and the caller frees the records with
// clearGroupItemList. If a statement throws, the groups appended so far stay and the one being
// filled is freed by its unique_ptr.
void CSiteTree::getGroupItemList(CppSQLite3DB* db, QVector<GROUP_DB_ITEM*>* groups, bool includeAutoRegistered)
{
    if (!db || !groups)
        return;
    try {
        CppSQLite3Query q = db->execQuery("select * from groups order by parent_group_id asc ,seq asc;");
        while (!q.eof()) {
            auto group = std::make_unique<GROUP_DB_ITEM>();
            group->kind = DB_ITEM_GROUP;
            group->id = q.getInt64Field("id", 0);
            dbCopyText(group->name, q.getStringField("name", ""));
            group->parent_group_id = static_cast<int32_t>(q.getInt64Field("parent_group_id", 0));
            group->seq = static_cast<int32_t>(q.getInt64Field("seq", 0));
            getSiteItemList(db, group->id, &group->sites, includeAutoRegistered);
            // Ownership passes to the vector only once the group is filled together with its
            // sites.
            groups->append(group.release());
            q.nextRow();
        }
    } catch (const CppSQLite3Exception& e) {
        qWarning().noquote() << "Site tree: groups not read:" << QString::fromUtf8(e.errorMessage());
    }
}

void CSiteTree::getSiteItemList(CppSQLite3DB* db, long long groupId, QVector<SITE_DB_ITEM*>* sites,
                                bool includeAutoRegistered)
{
    if (!db || !sites)
        return;
    // The ids first: the site reader runs statements of its own (default channels) and must not
    // do so while this query still holds the table.
    std::vector<long long> ids;
    try {
        CppSQLite3Statement s = db->compileStatement("select id, auto_reg from sites where group_id=? order by seq asc;");
        s.bind(1, groupId);
        CppSQLite3Query q = s.execQuery();
        while (!q.eof()) {
            // A null auto_reg reads as 0, so such a site is kept; just the value 1 marks a site to
            // leave out.
            if (includeAutoRegistered || q.getIntField("auto_reg", 0) != 1)
                ids.push_back(q.getInt64Field("id", 0));
            q.nextRow();
        }
    } catch (const CppSQLite3Exception& e) {
        qWarning().noquote() << "Site tree: sites not read:" << QString::fromUtf8(e.errorMessage());
    }
    // Ids collected before a failed read are still loaded here.
    for (long long id : ids) {
        auto site = std::make_unique<SITE_DB_ITEM>();
        // Reads every column, deciphers the password, loads the selected channels and stores
        // the default channels of a site that has none.
        if (!CDBManager::getSiteItem(db, static_cast<unsigned long long>(id), site.get()))
            return;
        sites->append(site.release());
    }
}

// The path starts with the parent id itself. With parent 0, a row with id 0 and parent 0 is shown
// once and not entered again.
void CSiteTree::addGroupTreeItems(QTreeWidget* tree, int parentGroupId, QTreeWidgetItem* parent,
                                  const QVector<GROUP_DB_ITEM*>& groups, bool withChannels, bool checkable)
{
    QSet<long long> path{parentGroupId};
    addGroups(tree, parentGroupId, parent, groups, withChannels, checkable, &path);
}

// Recursive step: makes an item for each group whose parent is parentGroupId, then descends with
// that group's id. The path holds the ids from the top down to the current branch. When both are
// given, parent wins over tree.
void CSiteTree::addGroups(QTreeWidget* tree, int parentGroupId, QTreeWidgetItem* parent,
                          const QVector<GROUP_DB_ITEM*>& groups, bool withChannels, bool checkable,
                          QSet<long long>* path)
{
    if (!tree && !parent)
        return;
    for (GROUP_DB_ITEM* group : groups) {
        if (!group || group->parent_group_id != parentGroupId)
            continue;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, QString::fromUtf8(group->name));
        item->setToolTip(0, item->text(0)); // whole where the tree elides it
        item->setIcon(0, QIcon(GROUP_ICON));
        item->setData(0, Qt::UserRole, QVariant::fromValue(group));
        if (checkable)
            item->setCheckState(0, Qt::Unchecked);
        // A group that is its own ancestor (a row with id 0 under the top level) gets no
        // sub-groups: they would repeat without end.
        const long long id = static_cast<int32_t>(group->id);
        // The id was narrowed to 32 bits just as parent_group_id is when read, so the two can be
        // compared.
        if (!path->contains(id)) {
            path->insert(id);
            addGroups(tree, static_cast<int>(id), item, groups, false, false, path);
            // Taken out on the way back, so that the path holds ancestors only and not groups of
            // finished branches.
            path->remove(id);
        }
        // Added after the recursion, so a group's sub-groups stand above its sites.
        addSiteTreeItems(item, group->sites, withChannels, checkable);
    }
}

// The two switches choose what hangs below a site: its channels with withChannels, three address
// and version lines when neither is set, and nothing when only checkable is set.
void CSiteTree::addSiteTreeItems(QTreeWidgetItem* groupItem, const QVector<SITE_DB_ITEM*>& sites,
                                 bool withChannels, bool checkable)
{
    if (!groupItem)
        return;
    for (SITE_DB_ITEM* site : sites) {
        if (!site)
            continue;
        auto* item = new QTreeWidgetItem(groupItem);
        item->setText(0, QString::fromUtf8(site->name));
        item->setToolTip(0, item->text(0));
        item->setIcon(0, QIcon(SITE_ICON));
        item->setData(0, Qt::UserRole, QVariant::fromValue(site));
        if (checkable)
            item->setCheckState(0, Qt::Unchecked);
        if (withChannels) {
            // setFlags replaces the whole set; without Qt::ItemIsDropEnabled nothing can be
            // dropped onto a site.
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsUserCheckable
                           | Qt::ItemIsEnabled);
            addChannelTreeItems(item, site->channelList);
        } else if (!checkable) {
            const QString lines[] = {QStringLiteral("IP:%1").arg(QString::fromUtf8(site->ip)),
                                     QStringLiteral("MAC:%1").arg(QString::fromUtf8(site->mac)),
                                     QStringLiteral("Ver.:%1").arg(QString::fromUtf8(site->version))};
            for (const QString& line : lines) {
                auto* info = new QTreeWidgetItem(item);
                info->setText(0, line);
                // Disabled lines cannot be selected. They carry no record either, so the lookups
                // return null for them.
                info->setFlags(info->flags() & ~Qt::ItemIsEnabled);
            }
        }
    }
}

void CSiteTree::addChannelTreeItems(QTreeWidgetItem* siteItem, const QVector<CHANNEL_DB_ITEM*>& channels)
{
    if (!siteItem)
        return;
    int number = 0;
    for (CHANNEL_DB_ITEM* channel : channels) {
        // Counted before the null test, so a gap keeps its number: if the second entry is null,
        // the third still shows as [03].
        ++number;
        if (!channel)
            continue;
        auto* item = new QTreeWidgetItem(siteItem);
        // The name is joined on after arg has run, so a percent sign in it is not taken for a
        // place marker.
        item->setText(0, QStringLiteral("[%1] ").arg(number, 2, 10, QLatin1Char('0')) + QString::fromUtf8(channel->name));
        item->setToolTip(0, item->text(0));
        item->setIcon(0, QIcon(CHANNEL_ICON));
        item->setData(0, Qt::UserRole, QVariant::fromValue(channel));
    }
}

void CSiteTree::clearGroupItemList(QVector<GROUP_DB_ITEM*>* groups)
{
    if (!groups)
        return;
    for (GROUP_DB_ITEM* group : *groups) {
        if (!group)
            continue;
        // The sites go first: the group's vector holds bare pointers, and deleting the group would
        // not free them.
        clearSiteItemList(&group->sites);
        delete group;
    }
    groups->clear();
}

// Any tree item still pointing at these sites must be gone before this runs.
void CSiteTree::clearSiteItemList(QVector<SITE_DB_ITEM*>* sites)
{
    if (!sites)
        return;
    for (SITE_DB_ITEM* site : *sites)
        delete site;
    sites->clear();
}

// Rebuilds the tree from the database and can be called repeatedly with the same vector. With a
// null db the old content is still cleared and the tree stays empty.
void CSiteTree::loadSiteTree(CppSQLite3DB* db, QTreeWidget* tree, QVector<GROUP_DB_ITEM*>* groups)
{
    if (!tree || !groups)
        return;
    registerTypes();
    // Items first: they point into the records.
    tree->clear();
    clearGroupItemList(groups);
    getGroupItemList(db, groups, false);
    tree->setColumnCount(1);
    // Top-level groups are those whose parent id is 0.
    addGroupTreeItems(tree, 0, nullptr, *groups, false, false);
    // On an empty tree this index is invalid, which leaves no current item.
    tree->setCurrentIndex(tree->model()->index(0, 0));
    // Depth 0 opens the top-level groups only; everything below stays folded.
    tree->expandToDepth(0);
}

// Returns null unless the item holds exactly this pointer type, so it can be tried on an item of
// any kind. The record still belongs to the vector it was loaded into.
GROUP_DB_ITEM* CSiteTree::groupOf(const QTreeWidgetItem* item)
{
    if (!item)
        return nullptr;
    const QVariant v = item->data(0, Qt::UserRole);
    return v.userType() == qMetaTypeId<GROUP_DB_ITEM*>() ? v.value<GROUP_DB_ITEM*>() : nullptr;
}

SITE_DB_ITEM* CSiteTree::siteOf(const QTreeWidgetItem* item)
{
    if (!item)
        return nullptr;
    const QVariant v = item->data(0, Qt::UserRole);
    // The type id is compared first, so a group's or channel's pointer is never read as a site.
    return v.userType() == qMetaTypeId<SITE_DB_ITEM*>() ? v.value<SITE_DB_ITEM*>() : nullptr;
}

CHANNEL_DB_ITEM* CSiteTree::channelOf(const QTreeWidgetItem* item)
{
    if (!item)
        return nullptr;
    const QVariant v = item->data(0, Qt::UserRole);
    return v.userType() == qMetaTypeId<CHANNEL_DB_ITEM*>() ? v.value<CHANNEL_DB_ITEM*>() : nullptr;
}
