// The schedule engine on the scheduler thread: one network service for every scheduled
// recorder connection, one unit per site in its run hours, and a check every 5 seconds that lets
// each logged-in unit start one more copy and connects the others again. The schedule list page
// moves it to its scheduler thread and tells it which sites run.
#pragma once

#include "SCHEDULE_ENGINE_PARAM.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>

class CScheduleUnit;
class INetworkService;
class QTimer;

class CScheduleManager : public QObject
{
    Q_OBJECT
public:
    // Takes the setting OVERWRITE as it is now (call it on the GUI thread).
    explicit CScheduleManager(QObject* parent = nullptr, const SCHEDULE_ENGINE_PARAM& param = SCHEDULE_ENGINE_PARAM());
    ~CScheduleManager() override;

    // From the GUI thread; queued to the scheduler thread. Repeats are ignored there.
    void addScheduleList(int _scheduleID);
    void removeScheduleList(int _scheduleID);
    void stop();

    bool isScheduleList(int _scheduleID);
    int unitCount();
    // Every unit reads its site and schedule rows again.
    void updateUnitSchedule();
    // Whether units may delete a site's oldest backups when the disk is full.
    void setOverWrite(bool overWrite);

public slots:
    bool slotStart();
    bool slotStop();
    void slotAddScheduleList(int _scheduleID);
    void slotRemoveScheduleList(int _scheduleID);
    void slotDownloadCheckTimer();
    void slotFileCopyCompleted(CScheduleUnit* _unit, int _channel);

signals:
    void signalFileCopyCompleted(CScheduleUnit* _unit, int _channel);
    void signalStatusMessage(QString _message);
    // What keeps a site's unit from copying (CScheduleUnit::FAILURE) and since when; a unit
    // removed clears it.
    void signalSiteFailure(int _siteId, int _failure, QDateTime _since);
    void signalStop();
    void signalFinished();
    void signalAddScheduleList(int _scheduleID);
    void signalRemoveScheduleList(int _scheduleID);

private:
    static bool sameId(const CScheduleUnit* unit, int id);
    void removeUnit(CScheduleUnit* unit);

    INetworkService* networkService = nullptr;
    int maxFileCopy = 16;
    bool started = false;
    QTimer* downloadCheckTimer = nullptr;
    std::mutex scheduleMutex;
    QList<CScheduleUnit*> scheduleList;

    const SCHEDULE_ENGINE_PARAM m_param;
    std::atomic<bool> m_overWrite;
};
