// The schedule unit's life: construction, its rows, the recorder connection, login and the
// minute listing.
#include "CScheduleUnit.h"

#include "CBackupPaths.h"
#include "CConfiguration.h"
#include "CScheduleDB.h"
#include "KeswinCodes.h"
#include "SiteStatus.h"
#include "UCUtility.h"

#include <QDate>
#include <QDir>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

const char* const CScheduleUnit::DISK_FULL_MESSAGE = "The disk is full. Please overwrite or delete old files.";

namespace {

QDate dateOf(int yyyymmdd)
{
    return QDate(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
}

int dateValue(const QDate& date)
{
    return date.year() * 10000 + date.month() * 100 + date.day();
}

// The columns that decide which files a run copies.
bool sameSchedule(const SCHEDULE_DB_ITEM& a, const SCHEDULE_DB_ITEM& b)
{
    if (a.startdate != b.startdate || a.enddate != b.enddate || a.timecontinue != b.timecontinue
        || a.lastbackupdate != b.lastbackupdate || a.lastbackuptime != b.lastbackuptime
        || a.cammask32 != b.cammask32 || a.cammask64 != b.cammask64)
        return false;
    for (int m = 0; m < SCHEDULE_DB_ITEM::RUNTIME_MASK; ++m)
        if (a.mask(m) != b.mask(m))
            return false;
    return true;
}

// The columns that decide how the recorder is reached and logged into.
bool sameConnection(const SITE_DB_ITEM& a, const SITE_DB_ITEM& b)
{
    return std::strcmp(a.ip, b.ip) == 0 && a.port == b.port && std::strcmp(a.userid, b.userid) == 0
        && std::strcmp(a.password, b.password) == 0;
}

} // namespace

CScheduleUnit::CScheduleUnit(unsigned long long id, QObject* parent, bool overWrite,
                             const SCHEDULE_ENGINE_PARAM& param)
    : QObject(parent), siteId(id), siteItem(std::make_unique<SITE_DB_ITEM>()),
      backupSite(param.keepAliveMs, param.loginLimitMs), fileIndexTimer(this), fileCopyCheckTimer(this),
      m_overWrite(overWrite), m_param(param)
{
    for (auto& count : noDataCount)
        count = 0;
    fileIndexTimer.setInterval(m_param.fileIndexMs);
    fileCopyCheckTimer.setInterval(m_param.fileCopyCheckMs);
    connect(&fileIndexTimer, &QTimer::timeout, this, &CScheduleUnit::slotFileIndexTimer);
    connect(&fileCopyCheckTimer, &QTimer::timeout, this, &CScheduleUnit::slotFileCopyCheckTimer);
    connect(this, qOverload<QString, int>(&CScheduleUnit::signalFileCopyCompleted), this,
            &CScheduleUnit::slotFileCopyCompleted);
    connect(this, &CScheduleUnit::signalLogin, this, &CScheduleUnit::slotLogin);
    connect(this, &CScheduleUnit::signalReconnect, this, &CScheduleUnit::slotConnectionLost);
    connect(this, &CScheduleUnit::signalCopyRefused, this, &CScheduleUnit::slotCopyRefused);
}

CScheduleUnit::~CScheduleUnit()
{
    runStop();
}

void CScheduleUnit::initialize(INetworkService* service)
{
    networkService = service;
    const QString path = m_param.dbPath.isEmpty()
        ? CDBManager::getDBPath(QStandardPaths::writableLocation(QStandardPaths::HomeLocation))
        : m_param.dbPath;
    dbManager.openDB(path.toUtf8().constData(), false);
    readRows(nullptr);
}

bool CScheduleUnit::readRows(bool* scheduleChanged, bool* siteChanged)
{
    auto site = std::make_unique<SITE_DB_ITEM>();
    if (dbManager.getSiteItem(siteId, site.get())) {
        if (siteChanged)
            *siteChanged = !sameConnection(*site, *siteItem);
        siteItem = std::move(site);
    }

    SCHEDULE_DB_ITEM row = getScheduleItem();
    const SCHEDULE_DB_ITEM before = row;
    const bool found = CScheduleDB::getScheduleItem(&dbManager.db, static_cast<long long>(siteId), &row);
    if (found) {
        std::lock_guard<std::mutex> lock(itemMutex);
        scheduleItem = row;
    }
    if (scheduleChanged)
        *scheduleChanged = found && !sameSchedule(before, row);
    return found;
}

SCHEDULE_DB_ITEM CScheduleUnit::getScheduleItem() const
{
    std::lock_guard<std::mutex> lock(itemMutex);
    return scheduleItem;
}

void CScheduleUnit::updateDB()
{
    if (QThread::currentThread() == thread())
        slotReloadDB();
    else
        QMetaObject::invokeMethod(this, &CScheduleUnit::slotReloadDB, Qt::QueuedConnection);
}

void CScheduleUnit::slotReloadDB()
{
    bool changed = false, siteChanged = false;
    readRows(&changed, &siteChanged);
    // New credentials or a new address deserve a login at the next check.
    if (siteChanged)
        endBackOff();
    // Files queued under the old schedule must not move the last backup of the new one.
    if (changed && (connecting || loggedIn)) {
        runStop();
        runStart();
    }
}

void CScheduleUnit::stopTimer(QTimer& timer)
{
    // A unit destroyed after its thread ended cannot reach its timers any more.
    if (timer.thread() == QThread::currentThread())
        timer.stop();
}

void CScheduleUnit::runStart()
{
    if (connecting)
        return;
    // A recorder may lock an account after a few refused logins: wait out the back-off.
    if (m_backOffMs > 0 && m_backOffSince.isValid() && m_backOffSince.elapsed() < m_backOffMs)
        return;
    runStop();
    connecting = true;
    openSite();
    if (fileCopyCheckTimer.thread() == QThread::currentThread())
        fileCopyCheckTimer.start();
}

void CScheduleUnit::runStop()
{
    loggedIn = false;
    connecting = false;
    m_indexAnswersDue = 0;
    m_indexRefusals = 0;
    m_settledDays.clear();
    m_unsettledDays.clear();
    m_listCursor = {INT_MAX, -1};
    m_oldestUnlistedDate = 0;
    m_listingOldestDate = 0;
    stopTimer(fileIndexTimer);
    stopTimer(fileCopyCheckTimer);
    {
        std::lock_guard<std::mutex> lock(indexMutex);
        indexList.clear();
    }
    {
        std::lock_guard<std::mutex> lock(listMutex);
        doneList.clear();
        copyList.clear();
        m_refusedFiles.clear();
        m_copiedFiles.clear();
        m_tooLarge.clear();
    }
    backupSite.close();
    clearAllFileCopy();
}

void CScheduleUnit::openSite()
{
    if (!networkService || siteItem->id == 0)
        return;
    backupSite.close();

    const QString name = QString::fromUtf8(siteItem->name);
    const QString ip = QString::fromUtf8(siteItem->ip);
    const QString root = configuration.schedulePathSnapshot();
    backupPath = CBackupPaths::siteBackupPath(root, name, ip);
    if (!backupPath.isEmpty()) {
        QDir().mkdir(UCUtility::addLastSlash(root));
        QDir().mkdir(backupPath);
    }

    backupSite.open(networkService, [this] {
        const int generation = ++m_generation;
        BACKUPSITEPARAM param = CRecorderSiteHandle::loginParam(*siteItem);
        param.errorCallback = [this, generation](int s, int c, int code, char* text, int type, long long owner) {
            receiveErrorCode(s, c, code, text, type, owner, generation);
        };
        param.fileIndexCallback = [this](std::vector<FILE_INDEX>* files) { receiveFileindex(files); };
        param.backupStreamCallback = [this](int channel, char* data, int length, unsigned total, int last) {
            receiveBackupStream(channel, data, length, total, last);
        };
        param.loginResultCallback = [this, generation](LOGIN_RESULT* result) {
            receiveLoginResult(result, generation);
        };
        param.refusalCallback = [this, generation](uint32_t code, uint32_t status, int /*channel*/) {
            receiveRefusal(code, status, generation);
        };
        return param;
    });
}

// Connection events.

void CScheduleUnit::receiveErrorCode(int, int, int code, char*, int, long long, int generation)
{
    connecting = false;
    emit signalReconnect(generation, code);
}

void CScheduleUnit::slotConnectionLost(int _generation, int _code)
{
    // The manager's next check connects again; a failing recorder is thus tried once a check,
    // a refusing one after a wait that doubles with each refusal.
    if (_generation != m_generation)
        return;
    const bool wasLoggedIn = loggedIn;
    runStop();
    if (_code != WRITE_FAILED)
        setFailure(SiteStatus::isLoginRefused(_code) ? LOGIN_REFUSED : wasLoggedIn ? CONNECTION_LOST : CANNOT_CONNECT);
    // A recorder that refuses the login, or answers its device information as none of the family
    // does, will answer the same at the next check: wait before asking again.
    if (!SiteStatus::isLoginRefused(_code) && _code != SiteStatus::DEVICE_INFO_REFUSED)
        return;
    const int base = std::max(1, m_param.downloadCheckMs);
    const int ceiling = std::max(base, m_param.loginBackOffCeilingMs);
    const int previous = m_backOffMs > 0 ? m_backOffMs.load() : base;
    m_backOffMs = int(std::min<long long>(2LL * previous, ceiling));
    m_backOffSince.start();
}

void CScheduleUnit::endBackOff()
{
    m_backOffMs = 0;
    m_backOffSince.invalidate();
}

void CScheduleUnit::receiveLoginResult(LOGIN_RESULT* result, int generation)
{
    if (!result)
        return;
    emit signalLogin(static_cast<int>(static_cast<uint32_t>(result->permMask4)), result->channelCount,
                     generation);
}

void CScheduleUnit::slotLogin(int, int _maxCam, int _generation)
{
    if (_generation != m_generation || !backupSite.isOpen())
        return;
    loggedIn = true;
    connecting = false;
    endBackOff();
    clearFailure({CANNOT_CONNECT, LOGIN_REFUSED});
    maxCam = std::clamp(_maxCam, 0, MAX_CHANNELS);
    // Started first: the listing may ask for its next one sooner.
    fileIndexTimer.start(m_param.fileIndexMs);
    slotFileIndexTimer();
}

void CScheduleUnit::setFailure(FAILURE failure)
{
    if (failure == m_failure)
        return;
    m_failure = failure;
    emit signalFailure(m_failure, failure == NO_FAILURE ? QDateTime() : QDateTime::currentDateTime());
}

void CScheduleUnit::clearFailure(std::initializer_list<FAILURE> kinds)
{
    if (std::find(kinds.begin(), kinds.end(), m_failure) != kinds.end())
        setFailure(NO_FAILURE);
}

// Listing.

long long CScheduleUnit::steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int CScheduleUnit::listingWaitMs() const
{
    if (m_indexAnswersDue <= 0)
        return 0;
    const long long quiet = steadyMs() - m_indexActivityMs;
    return quiet < m_param.fileIndexMs ? int(m_param.fileIndexMs - quiet) : 0;
}

void CScheduleUnit::slotFileIndexTimer()
{
    if (!backupSite.isOpen())
        return;
    // A recorder slower than the listing pace would otherwise get a new listing before it has
    // answered the last one: the requests pile up on the connection, ahead of every copy request.
    // The last listing is over once all its answers came or none came for a whole interval (a
    // refused request is answered without a file index).
    if (const int wait = listingWaitMs()) {
        fileIndexTimer.start(m_listingBacklog ? std::min(wait, m_param.indexCatchUpMs) : wait);
        return;
    }
    // Earlier days of the last listing are settled when all its answers came, none refused.
    if (m_indexAnswersDue <= 0 && m_indexRefusals == 0)
        m_settledDays.insert(m_unsettledDays.begin(), m_unsettledDays.end());
    m_unsettledDays.clear();
    m_indexRefusals = 0;
    {
        std::lock_guard<std::mutex> lock(listMutex);
        m_refusedFiles.clear();
    }

    const SCHEDULE_DB_ITEM item = getScheduleItem();
    QDate end = item.timecontinue ? QDate::currentDate() : dateOf(item.enddate);

    int oldestDate = 0, oldestTime = 0;
    backupSite.oldestRecorded(oldestDate, oldestTime);
    {
        std::lock_guard<std::mutex> lock(listMutex);
        doneList.erase(std::remove_if(doneList.begin(), doneList.end(),
                                      [&](const FILE_INDEX& e) {
                                          return e.date < oldestDate
                                              || (e.date == oldestDate && e.time < oldestTime);
                                      }),
                       doneList.end());
    }
    // Until the recorder has told its latest recording nothing could be copied, and which days
    // can still change is not known: the listing waits for it. Nothing is recorded past the day
    // after the latest recording yet.
    int latestDate = 0, latestTime = 0;
    if (!backupSite.latestRecorded(latestDate, latestTime) || !dateOf(latestDate).isValid()) {
        fileIndexTimer.start(std::min(m_param.indexCatchUpMs, m_param.fileIndexMs));
        return;
    }
    end = std::min(end, dateOf(latestDate).addDays(1));

    QDate day = dateOf(std::max({item.startdate, item.lastbackupdate, oldestDate}));
    fileIndexTimer.start(m_param.fileIndexMs);
    m_listingBacklog = false;
    // A start that is no date does not schedule anything.
    if (!dateOf(item.startdate).isValid() || !day.isValid() || !end.isValid())
        return;
    QList<int> channels;
    for (int channel = 0; channel < MAX_CHANNELS; ++channel)
        if (item.hasChannel(channel))
            channels.append(channel);

    // The latest day and the next on every pass, then the earlier days not yet settled, the
    // latest first (the ones a user wants first), from where the last listing stopped, up to
    // the limit.
    std::vector<std::pair<int, int>> changing, earlier;
    for (; day <= end; day = day.addDays(1)) {
        const int d = dateValue(day);
        if (!isBackupDate(d))
            continue;
        for (int channel : channels) {
            if (d >= latestDate)
                changing.emplace_back(d, channel);
            else if (!m_settledDays.count({d, channel}))
                earlier.emplace_back(d, channel);
        }
    }
    const auto later = [](const std::pair<int, int>& a, const std::pair<int, int>& b) {
        return a.first > b.first || (a.first == b.first && a.second < b.second);
    };
    std::sort(earlier.begin(), earlier.end(), later);
    m_oldestUnlistedDate = earlier.empty() ? 0 : earlier.back().first;
    const auto from = std::upper_bound(earlier.begin(), earlier.end(), m_listCursor, later);
    std::rotate(earlier.begin(), from, earlier.end());
    const std::size_t budget = std::size_t(std::max(0, m_param.maxEarlierIndexRequests));
    m_listingBacklog = earlier.size() > budget;
    earlier.resize(std::min(earlier.size(), budget));
    if (!earlier.empty())
        m_listCursor = earlier.back();
    m_unsettledDays = earlier;
    std::vector<std::pair<int, int>> asked = earlier;
    asked.insert(asked.end(), changing.begin(), changing.end());
    std::sort(asked.begin(), asked.end(), later);
    m_listingOldestDate = 0;
    for (const auto& pair : asked)
        m_listingOldestDate = m_listingOldestDate == 0 ? pair.first : std::min(m_listingOldestDate, pair.first);
    if (m_listingBacklog)
        fileIndexTimer.start(std::min(m_param.indexCatchUpMs, m_param.fileIndexMs));

    // Counted before the first request goes: its answer may come at once.
    m_indexActivityMs = steadyMs();
    m_indexAnswersDue = int(asked.size());
    for (const auto& [d, channel] : asked)
        backupSite.requestFileIndex(channel, d);
}

void CScheduleUnit::receiveRefusal(uint32_t replyCode, uint32_t, int generation)
{
    if (replyCode == KESWIN::ANS_FILE_INDEX) {
        // Answered all the same, but what the day holds is not known.
        ++m_indexRefusals;
        m_indexActivityMs = steadyMs();
        int due = m_indexAnswersDue;
        while (due > 0 && !m_indexAnswersDue.compare_exchange_weak(due, due - 1)) {
        }
        return;
    }
    if (replyCode != KESWIN::ANS_FILE_COPY)
        return;
    // The refusal does not name its channel. Only a copy that is the one still waiting for its
    // first answer is certainly the refused one; with several the stall check ends the refused
    // one later.
    std::lock_guard<std::mutex> lock(fileMutex);
    auto refused = copyFiles.end();
    int waiting = 0;
    for (auto it = copyFiles.begin(); it != copyFiles.end(); ++it)
        if (!it->second->answered) {
            ++waiting;
            refused = it;
        }
    if (waiting != 1) {
        emit signalCopyRefused(QString(), generation);
        return;
    }
    std::unique_ptr<COPY_FILE> copy = std::move(refused->second);
    copyFiles.erase(refused);
    copy->file.close();
    copy->file.remove();
    emit signalCopyRefused(copy->finalPath, generation);
}

void CScheduleUnit::receiveFileindex(std::vector<FILE_INDEX>* files)
{
    if (!files)
        return;
    m_indexActivityMs = steadyMs();
    int due = m_indexAnswersDue;
    while (due > 0 && !m_indexAnswersDue.compare_exchange_weak(due, due - 1)) {
    }
    const SCHEDULE_DB_ITEM item = getScheduleItem();
    std::lock_guard<std::mutex> indexLock(indexMutex);
    std::lock_guard<std::mutex> listLock(listMutex);
    bool added = false;
    for (const FILE_INDEX& e : *files) {
        if (e.size < MIN_FILE_SIZE || !item.hasChannel(e.channel) || !isBackupFile(e))
            continue;
        auto same = [&](const FILE_INDEX& other) { return sameFile(e, other); };
        if (std::any_of(doneList.begin(), doneList.end(), same)
            || std::any_of(indexList.begin(), indexList.end(), same))
            continue;
        indexList.append(e);
        added = true;
    }
    if (added)
        std::stable_sort(indexList.begin(), indexList.end(), sortFILE_INDEX);
}
