// Read-only access to a site's cache of per-minute record types under the settings folder:
// the "global" file with the cached span and one file of 1440 type bytes per channel and day.
// Every file is read under its "_locker" lock file; the global lock is held while this lives.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QLockFile>
#include <QString>

#include <memory>

class UCTimeTableSiteCache
{
public:
    enum GlobalState { Missing, Invalid, Valid };

    // Longest wait for a lock a writer holds; a file still locked after it is not read.
    static int lockWaitMs;

    // The cache folder of a site's MAC address; empty when the address cannot name a folder
    // inside the cache (empty, or with path separators or dots only).
    static QString folderOf(const QString& mac);

    explicit UCTimeTableSiteCache(const QString& folder);
    ~UCTimeTableSiteCache();

    // Takes the global lock and reads the span.
    GlobalState openGlobal();
    QDateTime globalStart() const { return mStart; }
    QDateTime globalEnd() const { return mEnd; }
    // Releases the global lock.
    void close();

    static QString dayFileName(int channel, const QDate& day);
    // The 1440 types of one channel and day; false when the file is missing, short or locked.
    bool readDay(int channel, const QDate& day, QByteArray& types) const;

private:
    QString mFolder;
    std::unique_ptr<QLockFile> mGlobalLock;
    QDateTime mStart;
    QDateTime mEnd;
};
