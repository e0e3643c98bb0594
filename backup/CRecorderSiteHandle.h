// One recorder site as its owner (a schedule unit, the File Backup page) holds it: made and
// opened with the owner's parameters and callbacks, asked for the calendar, listings and copies,
// and closed so that no callback of it runs once close() has returned. The site is read on the
// network thread too (a finished copy closes its channel), so it is held atomically.
#pragma once

#include "BACKUPSITEPARAM.h"
#include "DBItems.h"
#include "IBackupSource.h"

#include <atomic>
#include <functional>

class IBackupSite;
class INetworkService;

class CRecorderSiteHandle
{
public:
    // keepAliveMs: the keep-alive cycle of the site's connections; loginLimitMs: their wait for
    // a login answer once connected.
    explicit CRecorderSiteHandle(int keepAliveMs = IBackupSource::DEFAULT_KEEPALIVE_MS,
                                 int loginLimitMs = IBackupSource::DEFAULT_LOGIN_LIMIT_MS);
    ~CRecorderSiteHandle();
    CRecorderSiteHandle(const CRecorderSiteHandle&) = delete;
    CRecorderSiteHandle& operator=(const CRecorderSiteHandle&) = delete;

    // Where the recorder of a site row is and how to log in to it (id, name, address, port,
    // account, MAC, camera count); the callbacks are the owner's.
    static BACKUPSITEPARAM loginParam(const SITE_DB_ITEM& site);

    // Closes the site open now, makes a new one on service and opens it with the parameters
    // describe gives (their owner is set here). describe runs only once the site is made, so that
    // a connection is numbered only when there is one. False when no site could be made.
    bool open(INetworkService* service, const std::function<BACKUPSITEPARAM()>& describe);
    // Nothing happens when no site is open. Owner's thread.
    void close();
    bool isOpen() const { return m_site.load() != nullptr; }

    // Requests to the recorder, answered through the callbacks; each does nothing while no site
    // is open.
    void requestCalendar(int month); // yyyymm01
    void requestFileIndex(int channel, int date);
    void requestFileCopy(int channel, int date, int time);
    // Any thread: a copy that is complete frees its channel.
    void closeChannel(int channel);

    // The recorder's oldest recording (0, 0 until it is known); false while no site is open.
    bool oldestRecorded(int& date, int& time) const;
    // False while no site is open or the recorder has not told its latest recording.
    bool latestRecorded(int& date, int& time) const;

private:
    const int m_keepAliveMs;
    const int m_loginLimitMs;
    std::atomic<IBackupSite*> m_site{nullptr};
};
