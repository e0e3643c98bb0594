// The schedule list page and its scheduler thread.
#include "UScheduleIndex.h"

#include "CBackupPaths.h"
#include "CConfiguration.h"
#include "CScheduleDB.h"
#include "CScheduleUnit.h"
#include "CSiteTree.h"
#include "UCUtility.h"

#include <QDesktopServices>
#include <QDir>
#include <QHeaderView>
#include <QIcon>
#include <QTableWidgetItem>
#include <QTime>
#include <QtDebug>

UScheduleIndex::UScheduleIndex(QWidget* parent, const SCHEDULE_ENGINE_PARAM& param, int runtimeCheckMs)
    : QWidget(parent), ui(new Ui_UScheduleIndex), scheduleManager(nullptr, param),
      m_urlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    ui->setupUi(this);
    // Rows stay in the order of their schedules until the user sorts by a column.
    ui->listSchedule->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    runtimeTimer.setInterval(runtimeCheckMs);

    connect(ui->listSchedule, &QTableWidget::cellDoubleClicked, this, &UScheduleIndex::slotCellDoubleClicked);
    connect(ui->btnStop, &QPushButton::clicked, this, &UScheduleIndex::slotStopClicked);
    connect(ui->btnDelete, &QPushButton::clicked, this, &UScheduleIndex::slotDeleteClicked);
    connect(ui->btnEdit, &QPushButton::clicked, this, &UScheduleIndex::slotEditClicked);
    connect(ui->chkOverWrite, &QCheckBox::clicked, this, &UScheduleIndex::slotOverWriteClicked);
    connect(&runtimeTimer, &QTimer::timeout, this, &UScheduleIndex::slotRuntimeTimer);
    connect(&scheduleManager, &CScheduleManager::signalFileCopyCompleted, this,
            &UScheduleIndex::slotFileCopyCompleted);
    connect(&scheduleManager, &CScheduleManager::signalStatusMessage, this, &UScheduleIndex::slotStatusMessage);
    connect(&scheduleManager, &CScheduleManager::signalSiteFailure, this, &UScheduleIndex::slotSiteFailure);
    // Called on the scheduler thread itself (quit is thread-safe), so that the thread also ends
    // while the GUI thread waits for it in the destructor.
    connect(&scheduleManager, &CScheduleManager::signalFinished, &scheduleThread, &QThread::quit,
            Qt::DirectConnection);
    connect(&scheduleThread, &QThread::started, &scheduleManager, &CScheduleManager::slotStart);
    connect(&scheduleThread, &QThread::finished, this, &UScheduleIndex::slotManagerFinished);

    indexInit();
    loadScheduleIndex();

    scheduleManager.moveToThread(&scheduleThread);
    scheduleThread.start(QThread::InheritPriority);
    runtimeTimer.start();
}

UScheduleIndex::~UScheduleIndex()
{
    runtimeTimer.stop();
    if (scheduleThread.isRunning()) {
        // Also when the tool ends without the tray menu's Quit: the engine closes its sites and
        // deletes its partial copies before the thread goes.
        if (!m_stopRequested)
            scheduleManager.stop();
        if (!scheduleThread.wait(STOP_WAIT_MS)) {
            qWarning() << "Schedule engine still stopping; waiting for it";
            scheduleThread.wait();
        }
    }
    CScheduleDB::clearScheduleItemList(&scheduleRows);
    delete ui;
}

void UScheduleIndex::indexInit()
{
    CSiteTree::openHomeDatabase(&dbManager);
    ui->chkOverWrite->setChecked(configuration.OVERWRITE);
}

bool UScheduleIndex::startManager()
{
    if (scheduleThread.isRunning())
        return true;
    m_stopRequested = false;
    scheduleManager.moveToThread(&scheduleThread);
    scheduleThread.start(QThread::InheritPriority);
    runtimeTimer.start();
    return true;
}

bool UScheduleIndex::stopManager()
{
    runtimeTimer.stop();
    m_stopRequested = true;
    scheduleManager.stop();
    return true;
}

QString UScheduleIndex::dateText(int date)
{
    return QStringLiteral("%1/ %2/ %3")
        .arg(date / 10000)
        .arg((date / 100) % 100, 2, 10, QLatin1Char('0'))
        .arg(date % 100, 2, 10, QLatin1Char('0'));
}

QString UScheduleIndex::dateTimeText(int date, int time)
{
    return QStringLiteral("%1 (%2:%3:%4)")
        .arg(dateText(date))
        .arg(time / 10000, 2, 10, QLatin1Char('0'))
        .arg((time / 100) % 100, 2, 10, QLatin1Char('0'))
        .arg(time % 100, 2, 10, QLatin1Char('0'));
}

QString UScheduleIndex::failureText(int failure, const QDateTime& since)
{
    const QString when = dateTimeText(since.date().year() * 10000 + since.date().month() * 100 + since.date().day(),
                                      since.time().hour() * 10000 + since.time().minute() * 100 + since.time().second());
    switch (failure) {
    case CScheduleUnit::CANNOT_CONNECT:
        return tr("Cannot connect since %1").arg(when);
    case CScheduleUnit::LOGIN_REFUSED:
        return tr("Login refused since %1").arg(when);
    case CScheduleUnit::CONNECTION_LOST:
        return tr("Connection lost since %1").arg(when);
    case CScheduleUnit::COPY_REFUSED:
        return tr("Copy refused since %1").arg(when);
    case CScheduleUnit::COPY_STALLED:
        return tr("Copy stalled since %1").arg(when);
    case CScheduleUnit::FOLDER_NOT_WRITABLE:
        return tr("Folder not writable since %1").arg(when);
    case CScheduleUnit::FILE_TOO_LARGE:
        return tr("File too large for the disk since %1").arg(when);
    default:
        return QString();
    }
}

void UScheduleIndex::loadScheduleIndex()
{
    CScheduleDB::clearScheduleItemList(&scheduleRows);
    CScheduleDB::getScheduleItemList(&dbManager.db, &scheduleRows);

    // Filled unsorted: with sorting on, each new cell would move its row while the row is made.
    ui->listSchedule->setSortingEnabled(false);
    ui->listSchedule->clearContents();
    ui->listSchedule->setRowCount(0);
    for (const SCHEDULE_DB_ITEM* listed : scheduleRows) {
        SITE_DB_ITEM site;
        CDBManager::getSiteItem(&dbManager.db, static_cast<unsigned long long>(static_cast<long long>(listed->siteid)),
                                &site);
        SCHEDULE_DB_ITEM row = *listed;
        CScheduleDB::getScheduleItem(&dbManager.db, listed->siteid, &row);
        addTableRow(row, site);
    }
    ui->listSchedule->setSortingEnabled(true);
    fitColumns();

    scheduleManager.updateUnitSchedule();
}

void UScheduleIndex::addTableRow(const SCHEDULE_DB_ITEM& row, const SITE_DB_ITEM& site)
{
    QTableWidget* table = ui->listSchedule;
    const int r = table->rowCount();
    table->insertRow(r);

    auto* run = row.enable != 0 ? new QTableWidgetItem(QIcon(":/OSTREL/images/icon_rec_16x.png"), tr("RUN"))
                                : new QTableWidgetItem(QIcon(":/OSTREL/images/icon_rec_off_16x.png"), tr("STOP"));
    // The schedule's own site id: equal to the site row's, and still there when the site row
    // cannot be read, so that such a schedule can be deleted.
    run->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(
                                   static_cast<qulonglong>(static_cast<long long>(row.siteid))));
    const QString cells[] = {QString::fromUtf8(site.name), QString::fromUtf8(site.ip), dateText(row.startdate),
                             row.timecontinue != 0 ? tr("Continue ~") : dateText(row.enddate),
                             dateTimeText(row.lastbackupdate, row.lastbackuptime)};
    table->setItem(r, 0, run);
    for (int c = 0; c < 5; ++c)
        table->setItem(r, c + 1, new QTableWidgetItem(cells[c]));
    const auto failing = m_failures.find(row.siteid);
    auto* status = new QTableWidgetItem(failing == m_failures.end()
                                            ? QString()
                                            : failureText(failing->second.first, failing->second.second));
    status->setToolTip(status->text()); // whole where the column cuts it
    table->setItem(r, STATUS_COLUMN, status);
    for (int c = 0; c <= STATUS_COLUMN; ++c)
        table->item(r, c)->setTextAlignment(Qt::AlignCenter);
}

int UScheduleIndex::getSiteIdByListRow(int row)
{
    if (row < 0)
        return -1;
    QTableWidgetItem* cell = ui->listSchedule->item(row, 0);
    if (!cell)
        return -1;
    const QVariant data = cell->data(Qt::UserRole);
    if (!data.isValid())
        return -1;
    return data.toInt();
}

int UScheduleIndex::currentSiteId()
{
    return getSiteIdByListRow(ui->listSchedule->currentRow());
}

void UScheduleIndex::slotRuntimeTimer()
{
    checkRunTime(QTime::currentTime().hour());
}

void UScheduleIndex::checkRunTime(int hour)
{
    for (const SCHEDULE_DB_ITEM* listed : scheduleRows) {
        SCHEDULE_DB_ITEM row;
        if (!CScheduleDB::getScheduleItem(&dbManager.db, listed->siteid, &row)) {
            // A schedule that is gone no longer runs.
            scheduleManager.removeScheduleList(listed->siteid);
            continue;
        }
        if (row.enable != 0 && hour >= 0 && hour < 24 && ((row.runtimemask >> hour) & 1u))
            scheduleManager.addScheduleList(row.siteid);
        else
            scheduleManager.removeScheduleList(row.siteid);
    }
}

void UScheduleIndex::slotCellDoubleClicked(int row, int)
{
    const int id = getSiteIdByListRow(row);
    if (id != -1)
        emit signalSetTabBar(1, id);

    SITE_DB_ITEM site;
    CDBManager::getSiteItem(&dbManager.db, static_cast<unsigned long long>(static_cast<long long>(id)), &site);
    // The folder the site's schedule unit writes into, else the backup folder itself.
    QString folder = CBackupPaths::siteBackupPath(configuration.SCHEDULEPATH, QString::fromUtf8(site.name),
                                                  QString::fromUtf8(site.ip));
    if (folder.isEmpty() || !QDir(folder).exists()) {
        const QString root = UCUtility::addLastSlash(configuration.SCHEDULEPATH);
        folder = QDir(root).exists() ? root : configuration.SCHEDULEPATH;
    }
    // A local file URL: a name holding "#" or "?" must not become a fragment or a query.
    if (m_urlOpener)
        m_urlOpener(QUrl::fromLocalFile(folder));
}

void UScheduleIndex::slotEditClicked()
{
    const int id = currentSiteId();
    if (id != -1)
        emit signalSetTabBar(1, id);
}

void UScheduleIndex::slotStopClicked()
{
    const int id = currentSiteId();
    if (id == -1)
        return;
    SCHEDULE_DB_ITEM row;
    if (!CScheduleDB::getScheduleItem(&dbManager.db, id, &row))
        return;
    row.enable = row.enable == 0 ? 1 : 0;
    CScheduleDB::updateScheduleItem(&dbManager.db, &row);
    loadScheduleIndex();
}

void UScheduleIndex::slotDeleteClicked()
{
    const int id = currentSiteId();
    if (id == -1)
        return;
    CScheduleDB::deleteScheduleItem(&dbManager.db, id);
    // The run-time check walks only the listed rows: stop a running unit of this site now.
    scheduleManager.removeScheduleList(id);
    loadScheduleIndex();
}

void UScheduleIndex::slotOverWriteClicked(bool _checked)
{
    configuration.loadSettings();
    configuration.OVERWRITE = _checked;
    configuration.saveSettings();
    scheduleManager.setOverWrite(_checked);
}

void UScheduleIndex::slotFileCopyCompleted(CScheduleUnit*, int)
{
    loadScheduleIndex();
}

void UScheduleIndex::slotStatusMessage(QString _msg)
{
    // The engine's text is plain English; it is shown in the window's language.
    if (_msg == QLatin1String(CScheduleUnit::DISK_FULL_MESSAGE))
        _msg = tr("The disk is full. Please overwrite or delete old files.");
    ui->statusLabel->setText(_msg);
    ui->statusLabel->setToolTip(_msg); // a notice naming a long path may still be cut
}

void UScheduleIndex::slotSiteFailure(int _siteId, int _failure, QDateTime _since)
{
    if (_failure == CScheduleUnit::NO_FAILURE)
        m_failures.erase(_siteId);
    else
        m_failures[_siteId] = {_failure, _since};
    for (int r = 0; r < ui->listSchedule->rowCount(); ++r)
        if (getSiteIdByListRow(r) == _siteId)
            if (QTableWidgetItem* cell = ui->listSchedule->item(r, STATUS_COLUMN)) {
                cell->setText(failureText(_failure, _since));
                cell->setToolTip(cell->text()); // whole where the column cuts it
            }
    fitColumns();
}

void UScheduleIndex::fitColumns()
{
    // Each column as wide as its texts, the status taking what is left: names and dates are not
    // cut while there is room. Sized to its own text, the status would leave a bare strip.
    QHeaderView* header = ui->listSchedule->horizontalHeader();
    header->setSectionResizeMode(STATUS_COLUMN, QHeaderView::Stretch);
    for (int c = 0; c < STATUS_COLUMN; ++c)
        ui->listSchedule->resizeColumnToContents(c);
}

void UScheduleIndex::slotManagerFinished()
{
    emit signalSchedulFinished();
}
