// The tree of groups and sites on the left of the backup pages: the readers that load every
// group with its sites and channels, the builders of the tree items, and the release of the
// records. Tree items point to the records (column 0, user role) and own nothing.
#pragma once

#include "GROUP_DB_ITEM.h"

#include <QSet>
#include <QVector>

class CDBManager;
class CppSQLite3DB;
class QTreeWidget;
class QTreeWidgetItem;

class CSiteTree
{
public:
    static const char* const GROUP_ICON;
    static const char* const SITE_ICON;
    static const char* const CHANNEL_ICON;

    // Every group ordered by parent, then seq, each with its sites. A database error ends the
    // reading; what was read stays in the list.
    static void getGroupItemList(CppSQLite3DB* db, QVector<GROUP_DB_ITEM*>* groups, bool includeAutoRegistered);
    // The sites of a group in ascending seq with their channels; a site without channel rows
    // gets its default channels stored. Automatically registered sites only when asked for.
    static void getSiteItemList(CppSQLite3DB* db, long long groupId, QVector<SITE_DB_ITEM*>* sites,
                                bool includeAutoRegistered);

    // Items of the groups whose parent is parentGroupId, under parent or at the top level when
    // parent is null; below each its sub-groups, then its sites.
    static void addGroupTreeItems(QTreeWidget* tree, int parentGroupId, QTreeWidgetItem* parent,
                                  const QVector<GROUP_DB_ITEM*>& groups, bool withChannels, bool checkable);
    static void addSiteTreeItems(QTreeWidgetItem* groupItem, const QVector<SITE_DB_ITEM*>& sites,
                                 bool withChannels, bool checkable);
    static void addChannelTreeItems(QTreeWidgetItem* siteItem, const QVector<CHANNEL_DB_ITEM*>& channels);

    static void clearGroupItemList(QVector<GROUP_DB_ITEM*>* groups);
    static void clearSiteItemList(QVector<SITE_DB_ITEM*>* sites);

    // What both pages do to fill their tree: read the groups (without automatically registered
    // sites), build the items, make the first top-level item current and open the top level.
    static void loadSiteTree(CppSQLite3DB* db, QTreeWidget* tree, QVector<GROUP_DB_ITEM*>* groups);

    // The records an item points to; null when it points to another kind or to nothing.
    static GROUP_DB_ITEM* groupOf(const QTreeWidgetItem* item);
    static SITE_DB_ITEM* siteOf(const QTreeWidgetItem* item);
    static CHANNEL_DB_ITEM* channelOf(const QTreeWidgetItem* item);

    // Opens the site database of the user's home folder on db, making its folder when missing,
    // with the tables created or upgraded as needed. False when it could not be opened.
    static bool openHomeDatabase(CDBManager* db);

    // Registers the three pointer types with Qt's meta-type system.
    static void registerTypes();

private:
    static void addGroups(QTreeWidget* tree, int parentGroupId, QTreeWidgetItem* parent,
                          const QVector<GROUP_DB_ITEM*>& groups, bool withChannels, bool checkable,
                          QSet<long long>* path);
};
