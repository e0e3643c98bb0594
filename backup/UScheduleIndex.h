// The page "Scheduled Backup List": one table row per schedule row with its site, dates and
// last backup; owns the scheduler thread and the schedule manager, tells the manager every 5
// seconds which sites run in the current hour, and offers Stop / Run, Edit, Delete and the
// overwrite switch.
#pragma once

#include "CDBManager.h"
#include "CScheduleManager.h"
#include "SCHEDULE_DB_ITEM.h"
#include "SCHEDULE_ENGINE_PARAM.h"
#include "ui_UScheduleIndex.h"

#include <QDateTime>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class CScheduleUnit;

class UScheduleIndex : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RUNTIME_CHECK_MS = 5000;
    static constexpr int STOP_WAIT_MS = 5000;
    static constexpr int STATUS_COLUMN = 6;

    // The window that owns the page connects signalSetTabBar to its tab switch.
    // Tests shorten the engine's timers and the run-time check.
    explicit UScheduleIndex(QWidget* parent = nullptr, const SCHEDULE_ENGINE_PARAM& param = SCHEDULE_ENGINE_PARAM(),
                            int runtimeCheckMs = RUNTIME_CHECK_MS);
    ~UScheduleIndex() override;

    void indexInit();
    void loadScheduleIndex();
    int getSiteIdByListRow(int row);
    bool startManager();
    bool stopManager();

    // The run-time check for an hour of the day (0 to 23); the timer passes the current hour.
    void checkRunTime(int hour);

    // How a folder is shown to the user; tests put their own here.
    void setUrlOpener(std::function<bool(const QUrl&)> opener) { m_urlOpener = std::move(opener); }

    Ui_UScheduleIndex* form() const { return ui; }
    CScheduleManager* manager() { return &scheduleManager; }
    const std::vector<SCHEDULE_DB_ITEM*>& rows() const { return scheduleRows; }

    // Column texts of a table row.
    static QString dateText(int date);
    static QString dateTimeText(int date, int time);
    // The Status column: what keeps the site from copying and since when; empty when nothing.
    static QString failureText(int failure, const QDateTime& since);

public slots:
    void slotRuntimeTimer();
    void slotCellDoubleClicked(int row, int column);
    void slotStopClicked();
    void slotEditClicked();
    void slotDeleteClicked();
    void slotOverWriteClicked(bool _checked);
    void slotFileCopyCompleted(CScheduleUnit* _unit, int _ch);
    void slotStatusMessage(QString _msg);
    void slotSiteFailure(int _siteId, int _failure, QDateTime _since);
    void slotManagerFinished();

signals:
    void signalSetTabBar(int _tab, int _siteId);
    void signalSchedulFinished();

private:
    void addTableRow(const SCHEDULE_DB_ITEM& row, const SITE_DB_ITEM& site);
    int currentSiteId();
    void fitColumns();

    Ui_UScheduleIndex* ui = nullptr;
    CDBManager dbManager;
    std::vector<SCHEDULE_DB_ITEM*> scheduleRows;
    QThread scheduleThread;
    CScheduleManager scheduleManager;
    QTimer runtimeTimer;
    bool m_stopRequested = false;
    std::function<bool(const QUrl&)> m_urlOpener;
    std::map<int, std::pair<int, QDateTime>> m_failures; // by site id
};
