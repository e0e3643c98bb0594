// Opening, reading and closing one recorder site for its owner.
#include "CRecorderSiteHandle.h"

#include "IBackupSite.h"

CRecorderSiteHandle::CRecorderSiteHandle(int keepAliveMs, int loginLimitMs)
    : m_keepAliveMs(keepAliveMs), m_loginLimitMs(loginLimitMs)
{
}

// Closing here keeps callbacks from reaching an owner that is going away together with this
// handle.
CRecorderSiteHandle::~CRecorderSiteHandle()
{
    close();
}

// Fills in only what the site row knows; the owner adds its callbacks to the result, and open()
// sets the owner field.
BACKUPSITEPARAM CRecorderSiteHandle::loginParam(const SITE_DB_ITEM& site)
{
    BACKUPSITEPARAM param;
    param.siteId = static_cast<uint64_t>(site.id);
    param.siteName = site.name;
    param.host = site.ip;
    param.port = site.port;
    param.user = site.userid;
    param.password = site.password;
    param.mac = site.mac;
    param.cameraCount = site.totalcamera;
    return param;
}

bool CRecorderSiteHandle::open(INetworkService* service, const std::function<BACKUPSITEPARAM()>& describe)
{
    // Comes before the checks, so after a failed open no site is left, not even the former one.
    close();
    if (!service)
        return false;
    IBackupSite* created = nullptr;
    CreateBackupSite(&created, IBackupSite::TYPE_KESWIN, m_keepAliveMs, m_loginLimitMs);
    if (!created)
        return false;
    BACKUPSITEPARAM param = describe();
    // Replaces whatever describe put there with the address of the new site.
    param.owner = reinterpret_cast<intptr_t>(created);
    created->Initialize(service);
    // Stored before Open: the first callbacks may come at once and ask for the site.
    m_site = created;
    created->Open(&param);
    // True says that the site was made and told to open, not that the recorder has answered.
    return true;
}

void CRecorderSiteHandle::close()
{
    IBackupSite* site = m_site.load();
    if (!site)
        return;
    // After EndRead no callback of the site runs any more, so none can see the site go.
    site->EndRead();
    m_site = nullptr;
    site->Destroy();
    DestroyBackupSite(&site);
}

void CRecorderSiteHandle::requestCalendar(int month)
{
    // Loaded once into a local, so the test and the call use the same pointer; the other requests
    // do the same.
    if (IBackupSite* site = m_site.load())
        site->reqCalendar(month);
}

void CRecorderSiteHandle::requestFileIndex(int channel, int date)
{
    if (IBackupSite* site = m_site.load())
        site->requestFileIndex(channel, date);
}

void CRecorderSiteHandle::requestFileCopy(int channel, int date, int time)
{
    if (IBackupSite* site = m_site.load())
        site->requestFileCopy(channel, date, time);
}

void CRecorderSiteHandle::closeChannel(int channel)
{
    if (IBackupSite* site = m_site.load())
        site->closeChannel(channel);
}

// True with 0, 0 means that a site is open but its oldest recording is not known yet; callers have
// to test the date as well.
bool CRecorderSiteHandle::oldestRecorded(int& date, int& time) const
{
    date = 0;
    time = 0;
    IBackupSite* site = m_site.load();
    if (!site)
        return false;
    site->getOldestRecordedTime(date, time);
    return true;
}

bool CRecorderSiteHandle::latestRecorded(int& date, int& time) const
{
    date = 0;
    time = 0;
    IBackupSite* site = m_site.load();
    return site && site->getLatestRecordedTime(date, time) && date != 0;
}
