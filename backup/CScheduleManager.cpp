// The schedule manager: its units, its network service and its 5-second check.
#include "CScheduleManager.h"

#include "CConfiguration.h"
#include "CScheduleUnit.h"
#include "INetworkService.h"

#include <QThread>
#include <QTimer>

// Keeps one unit per scheduled site and drives them from a timer. The public add, remove and stop
// calls only emit signals whose slots do the work, so a call from another thread is queued to the
// thread the manager lives in. slotStart has to run first, since adds are dropped until then.
// slotStop removes the units before it ends the network service they use. scheduleMutex guards the
// list, which other threads may read or walk.
CScheduleManager::CScheduleManager(QObject* parent, const SCHEDULE_ENGINE_PARAM& param)
    : QObject(parent), maxFileCopy(param.maxFileCopy), m_param(param), m_overWrite(configuration.OVERWRITE)
{
    connect(this, &CScheduleManager::signalAddScheduleList, this, &CScheduleManager::slotAddScheduleList);
    connect(this, &CScheduleManager::signalRemoveScheduleList, this, &CScheduleManager::slotRemoveScheduleList);
    connect(this, &CScheduleManager::signalStop, this, &CScheduleManager::slotStop);
}

CScheduleManager::~CScheduleManager()
{
    slotStop();
    std::lock_guard<std::mutex> lock(scheduleMutex);
    for (CScheduleUnit* unit : scheduleList) {
        unit->runStop();
        delete unit;
    }
    scheduleList.clear();
}

bool CScheduleManager::sameId(const CScheduleUnit* unit, int id)
{
    // Only the low 32 bits of the site id count: -1 is widened to 64 set bits in
    // slotAddScheduleList and comes back as -1 here, while 4294967301 would match 5.
    return static_cast<int>(static_cast<uint32_t>(unit->getSiteId())) == id;
}

void CScheduleManager::addScheduleList(int _scheduleID)
{
    emit signalAddScheduleList(_scheduleID);
}

void CScheduleManager::removeScheduleList(int _scheduleID)
{
    emit signalRemoveScheduleList(_scheduleID);
}

void CScheduleManager::stop()
{
    emit signalStop();
}

bool CScheduleManager::isScheduleList(int _scheduleID)
{
    std::lock_guard<std::mutex> lock(scheduleMutex);
    for (const CScheduleUnit* unit : scheduleList)
        if (sameId(unit, _scheduleID))
            return true;
    return false;
}

int CScheduleManager::unitCount()
{
    std::lock_guard<std::mutex> lock(scheduleMutex);
    return scheduleList.size();
}

void CScheduleManager::updateUnitSchedule()
{
    // The lock is not recursive, and a unit living on the calling thread reloads at once, so
    // nothing reached from updateDB may call a manager method that takes it.
    std::lock_guard<std::mutex> lock(scheduleMutex);
    for (CScheduleUnit* unit : scheduleList)
        unit->updateDB();
}

void CScheduleManager::setOverWrite(bool overWrite)
{
    std::lock_guard<std::mutex> lock(scheduleMutex);
    m_overWrite = overWrite;
    for (CScheduleUnit* unit : scheduleList)
        unit->setOverWrite(overWrite);
}

bool CScheduleManager::slotStart()
{
    if (started)
        return true;
    // Made here and not in the constructor, so the timer belongs to the thread that runs this slot
    // and can be started from it.
    downloadCheckTimer = new QTimer(this);
    connect(downloadCheckTimer, &QTimer::timeout, this, &CScheduleManager::slotDownloadCheckTimer);
    CreateNetworkService(&networkService);
    if (networkService)
        networkService->start();
    downloadCheckTimer->start(m_param.downloadCheckMs);
    started = true;
    return true;
}

bool CScheduleManager::slotStop()
{
    if (!started)
        return false;
    // Cleared first, so an add still queued behind the stop is ignored.
    started = false;
    if (downloadCheckTimer) {
        // Run by the destructor after the scheduler thread ended, the timer is no longer reachable.
        if (downloadCheckTimer->thread() == QThread::currentThread())
            downloadCheckTimer->stop();
        delete downloadCheckTimer;
        downloadCheckTimer = nullptr;
    }
    {
        // Units close their connections and delete their partial files before the network
        // thread goes.
        std::lock_guard<std::mutex> lock(scheduleMutex);
        while (!scheduleList.isEmpty())
            removeUnit(scheduleList.takeFirst());
    }
    if (networkService) {
        networkService->stop();
        networkService->join();
        DestroyNetworkService(&networkService);
        networkService = nullptr;
    }
    emit signalFinished();
    return true;
}

void CScheduleManager::slotAddScheduleList(int _scheduleID)
{
    // isScheduleList locks the mutex itself, so this check has to come before the lock below.
    if (!started || isScheduleList(_scheduleID))
        return;
    auto* unit = new CScheduleUnit(static_cast<unsigned long long>(static_cast<long long>(_scheduleID)), this,
                                   m_overWrite, m_param);
    connect(unit, qOverload<CScheduleUnit*, int>(&CScheduleUnit::signalFileCopyCompleted), this,
            &CScheduleManager::slotFileCopyCompleted);
    connect(unit, &CScheduleUnit::signalStatusMessage, this, &CScheduleManager::signalStatusMessage);
    const int id = _scheduleID;
    connect(unit, &CScheduleUnit::signalFailure, this,
            [this, id](int failure, QDateTime since) { emit signalSiteFailure(id, failure, since); });
    // The order matters: runStart opens the site with the service and the site row that initialize
    // sets, and without them no connection is opened.
    unit->initialize(networkService);
    unit->runStart();
    std::lock_guard<std::mutex> lock(scheduleMutex);
    unit->setOverWrite(m_overWrite); // a switch made while the unit was being made
    scheduleList.append(unit);
}

void CScheduleManager::slotRemoveScheduleList(int _scheduleID)
{
    std::lock_guard<std::mutex> lock(scheduleMutex);
    for (int i = 0; i < scheduleList.size(); ++i) {
        CScheduleUnit* unit = scheduleList[i];
        if (!sameId(unit, _scheduleID))
            continue;
        scheduleList.removeAt(i);
        removeUnit(unit);
        return;
    }
}

void CScheduleManager::removeUnit(CScheduleUnit* unit)
{
    // The id and the failure are read before the delete; runStop leaves the failure set, so
    // listeners would keep showing it without the signal below.
    const int id = static_cast<int>(static_cast<uint32_t>(unit->getSiteId()));
    const bool failing = unit->failure() != CScheduleUnit::NO_FAILURE;
    unit->runStop();
    delete unit;
    if (failing)
        emit signalSiteFailure(id, CScheduleUnit::NO_FAILURE, QDateTime());
}

void CScheduleManager::slotDownloadCheckTimer()
{
    std::lock_guard<std::mutex> lock(scheduleMutex);
    for (CScheduleUnit* unit : scheduleList) {
        if (unit->isLoggedIn()) {
            if (maxFileCopy >= unit->countFileCopy())
                unit->nextFileCopy();
        } else {
            // Does nothing while a connection attempt is pending or a login back-off lasts: with a
            // 5000 ms check the first refused login waits 10000 ms, the next 20000, up to the
            // ceiling.
            unit->runStart();
        }
    }
}

void CScheduleManager::slotFileCopyCompleted(CScheduleUnit* _unit, int _channel)
{
    // The unit stays owned by the manager and dies in removeUnit, so a receiver must not keep the
    // pointer.
    emit signalFileCopyCompleted(_unit, _channel);
}
