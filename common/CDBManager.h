// Owner of one connection to the site database: its path, its tables and upgrades, and the
// readers and writers of its rows.
#pragma once

#include "CppSQLite3DB.h"
#include "DBItems.h"

#include <QList>
#include <QString>
#include <QVector>

class CDBManager
{
public:
    // Schema version of the files this code writes.
    static constexpr int SCHEMA_VERSION = 14;

    CDBManager();
    CDBManager(const CDBManager&) = delete;
    CDBManager& operator=(const CDBManager&) = delete;
    virtual ~CDBManager();

    // dir + "/" + appName + "/" + appName + ".db"
    static QString getDBPath(QString dir);

    // Opens, creates the missing tables and upgrades older files; returns the schema version
    // the file had before (0 for a new file, with openOnly, and on any failure).
    int openDB(const char* path, bool openOnly);

    // Branding code from the branding file beside the executable; -1 while there is none.
    int readOEMCode();
    // The same from a branding file at another place.
    int readOEMCode(const QString& brandingPath);

    // Why the last openDB could not open or prepare the file; empty when it could.
    QString lastError() const { return m_lastError; }

    // Password of the administrator account made with a new users table. The start-up sets it
    // before the first open; until then the account has an empty password.
    static void setFirstAdminPassword(const QString& password);

    // Rows. Each catches every database error and reports it through its result.
    static void getUserItemList(CppSQLite3DB* db, QVector<USER_DB_ITEM*>* list);
    static void getUserItemList(CppSQLite3DB* db, QVector<USER_DB_ITEM*>& list);

    static bool getSiteItem(CppSQLite3DB* db, unsigned long long id, SITE_DB_ITEM* item);
    static bool getChannelItem(CppSQLite3DB* db, unsigned long long id, CHANNEL_DB_ITEM* item);
    static void getChannelItemList(CppSQLite3DB* db, unsigned long long siteId,
                                   QVector<CHANNEL_DB_ITEM*>* list, QList<int>* selection);
    static long long insertChannelItem(CppSQLite3DB* db, CHANNEL_DB_ITEM* item);
    static bool updateChannelItem(CppSQLite3DB* db, CHANNEL_DB_ITEM* item);
    static bool getFavoriteItem(CppSQLite3DB* db, unsigned long long id, FAVORITE_DB_ITEM* item);
    static bool getSiteInfoItem(CppSQLite3DB* db, unsigned long long siteId, SITE_INFO_DB_ITEM* item);

    // The same on this manager's own connection.
    bool getSiteItem(unsigned long long id, SITE_DB_ITEM* item) { return getSiteItem(&db, id, item); }
    bool getChannelItem(unsigned long long id, CHANNEL_DB_ITEM* item) { return getChannelItem(&db, id, item); }
    void getChannelItemList(unsigned long long siteId, QVector<CHANNEL_DB_ITEM*>* list, QList<int>* selection)
    {
        getChannelItemList(&db, siteId, list, selection);
    }
    long long insertChannelItem(CHANNEL_DB_ITEM* item) { return insertChannelItem(&db, item); }
    bool updateChannelItem(CHANNEL_DB_ITEM* item) { return updateChannelItem(&db, item); }
    bool getFavoriteItem(unsigned long long id, FAVORITE_DB_ITEM* item) { return getFavoriteItem(&db, id, item); }
    bool getSiteInfoItem(unsigned long long siteId, SITE_INFO_DB_ITEM* item)
    {
        return getSiteInfoItem(&db, siteId, item);
    }

    // Channel numbers counted from 1 in a selection text such as "1-3,5".
    static QList<int> getSelectedChannelList(QString text);
    static void clearChannelItemList(QVector<CHANNEL_DB_ITEM*>* list);
    static void clearChannelItemList(QVector<CHANNEL_DB_ITEM*>& list) { clearChannelItemList(&list); }

    int oemCode = -1;
    CppSQLite3DB db;

private:
    bool schemaIsCurrent(int version);
    void prepareSchema();
    void createTables();
    bool upgradeColumns(int version);
    void fail(const QString& what);

    QString m_lastError;
};
