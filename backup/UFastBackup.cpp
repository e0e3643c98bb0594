// The File Backup page's life: construction, the site list, the recorder connection and its
// login, refusals and errors, the calendar and the day's lists, the channel and hour filter, and
// the export folder. The copy run is in UFastBackupCopy.cpp, the FTP road in UFastBackupFtp.cpp.
#include "UFastBackup.h"

#include "CBackupPaths.h"
#include "CConfiguration.h"
#include "CDBManager.h"
#include "CSiteTree.h"
#include "INetworkService.h"
#include "KeswinCodes.h"
#include "SiteStatus.h"
#include "UCUtility.h"
#include "UCWidgetUtility.h"
#include "WeekendColours.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QLocale>
#include <QMutexLocker>
#include <QSignalBlocker>
#include <QTextCharFormat>

#include <algorithm>
#include <utility>

// Only marked for translation here; the text is translated where it is shown, through
// tr(PAGE_TITLE), so it follows the language loaded by then.
const char* const UFastBackup::PAGE_TITLE = QT_TRANSLATE_NOOP("UFastBackup", "Schedule Backup");

UFastBackup::UFastBackup(QWidget* parent, Qt::WindowFlags flags, int reconnectDelayMs, int keepAliveMs)
    : QWidget(parent, flags), site(keepAliveMs), m_reconnectDelayMs(reconnectDelayMs), m_keepAliveMs(keepAliveMs)
{
    m_clock.start();
    ui.setupUi(this);
    // The button ids 1 to CHANNEL_BOXES come from the box names. enableAllCheck() sorts by them,
    // which makes index i of channelButtons stand for channel i.
    for (int k = 1; k <= CHANNEL_BOXES; ++k)
        ui.groupCh->setId(findChild<QCheckBox*>(QStringLiteral("cbCH%1").arg(k)), k);
    // Runs before currentItemChanged is connected below: loading makes the first tree item
    // current, and with the connection in place that alone would start a login.
    loadSiteList();
    ftpMode = false;
    loggedIn = false;
    if (CreateNetworkService(&networkService) && networkService)
        networkService->start();
    ui.cwCalendar->setLocale(configuration.LANGUAGE == 1 ? QLocale(QLocale::Korean) : QLocale(QLocale::English));
    // The weekend in light tones: pure red reads at 3.8:1 on the calendar of the lighter looks.
    for (const auto& [day, colour] : {std::pair<Qt::DayOfWeek, QColor>{Qt::Saturday, WeekendColours::SATURDAY},
                                      std::pair<Qt::DayOfWeek, QColor>{Qt::Sunday, WeekendColours::SUNDAY}}) {
        // The existing format is read first and only its colour changed, so its other attributes
        // stay.
        QTextCharFormat weekend = ui.cwCalendar->weekdayTextFormat(day);
        weekend.setForeground(colour);
        ui.cwCalendar->setWeekdayTextFormat(day, weekend);
    }
    // A new first day of the week moves the marked cell to another day: mark the listed one again.
    ui.cwCalendar->setSelectedDate(ui.cwCalendar->selectedDate());
    ui.wgTop->setEnabled(false);
    ui.wgBottom->setEnabled(false);

    // The recorder callbacks do not touch widgets but emit these signals. With the default
    // connection type an emission from another thread is queued, and the slot then runs on the
    // page's own thread.
    connect(this, &UFastBackup::signalServerOpen, this, &UFastBackup::slotServerOpen);
    connect(this, &UFastBackup::signalFileCopyCompleted, this, &UFastBackup::slotFileCopyCompleted);
    connect(this, &UFastBackup::signalCalendarSelChanged, this, &UFastBackup::slotCalendarSelChanged);
    connect(this, &UFastBackup::signalcalcTotalCount, this, &UFastBackup::calcTotalCount);
    connect(this, &UFastBackup::signalDataTransferProgress, this, &UFastBackup::slotDataTransferProgress);
    connect(this, &UFastBackup::signalStatusInfo, this, &UFastBackup::slotStatusInfo);
    connect(this, &UFastBackup::signalFtpServerOpen, this, &UFastBackup::slotFtpServerOpen);
    connect(this, &UFastBackup::signalSiteError, this, &UFastBackup::slotSiteError);
    connect(this, &UFastBackup::signalCopyFailed, this, &UFastBackup::slotCopyFailed);
    connect(this, &UFastBackup::signalRefused, this, &UFastBackup::slotRefused);
    connect(ui.pbPath, &QPushButton::clicked, this, &UFastBackup::slotExportPath);
    connect(ui.cbAllCH, &QCheckBox::toggled, this, &UFastBackup::slotAllCheck);
    connect(ui.siteListDB, &QTreeWidget::currentItemChanged, this, &UFastBackup::slotTreeItemSelected);
    connect(ui.cwCalendar, &QCalendarWidget::selectionChanged, this, &UFastBackup::slotCalendarSelChanged);
    connect(ui.cwCalendar, &QCalendarWidget::currentPageChanged, this, &UFastBackup::slotChangeCalenderPage);
    connect(ui.btnBackupStart, &QPushButton::clicked, this, &UFastBackup::slotDownloadStart);
    connect(ui.btnBackupStop, &QPushButton::clicked, this, &UFastBackup::slotDownloadStop);
    connect(ui.groupCh, &QButtonGroup::idClicked, this, &UFastBackup::slotChannelClick);
    connect(ui.ckAllDay, &QCheckBox::stateChanged, this, &UFastBackup::slotAllDayStateChanged);
    connect(ui.teStartDate, &QTimeEdit::userTimeChanged, this, &UFastBackup::slotStartEndTimeChanged);
    connect(ui.teEndDate, &QTimeEdit::userTimeChanged, this, &UFastBackup::slotStartEndTimeChanged);
    connect(ui.pbConnect, &QPushButton::clicked, this, &UFastBackup::slotConnect);
    connect(ui.pbDisconnect, &QPushButton::clicked, this, &UFastBackup::slotDisconnect);
    connect(ui.pbRefresh, &QPushButton::clicked, this, &UFastBackup::slotRefresh);
    connect(ui.pbInfomation, &QPushButton::clicked, this, &UFastBackup::slotInformation);
    connect(&reconnectTimer, &QTimer::timeout, this, &UFastBackup::slotReconnectTimer);
    connect(&noopTimer, &QTimer::timeout, this, &UFastBackup::slotNoopTimer);
    stallTimer.setInterval(1000);
    connect(&stallTimer, &QTimer::timeout, this, &UFastBackup::slotStallCheck);
}

// The order matters: the site is closed before the files, the site records and the network service
// it was opened with go away. The service is stopped and joined before it is destroyed.
UFastBackup::~UFastBackup()
{
    reconnectTimer.stop();
    site.close();
    closeOpenFiles();
    CSiteTree::clearGroupItemList(&siteGroups);
    ftpDisconnect();
    if (networkService) {
        networkService->stop();
        networkService->join();
        DestroyNetworkService(&networkService);
        networkService = nullptr;
    }
}

// The settings are read again at each showing, so an export folder changed elsewhere since the
// last one is picked up.
void UFastBackup::showEvent(QShowEvent* event)
{
    configuration.loadSettings();
    ui.lePath->setText(configuration.FASTPATH);
    exportPath = UCUtility::addLastSlash(configuration.FASTPATH);
    QWidget::showEvent(event);
}

// Puts the page back to idle after a finished run; it does nothing while a copy runs or when no
// run has ended. The note is set last because lockGui(true) empties the status line.
void UFastBackup::setBackupCompletClear()
{
    if (m_copying || !m_runEnded)
        return;
    lockGui(true);
    clearJobDisplay();
    ui.statusLabel->setText(m_runNote);
}

void UFastBackup::clearJobDisplay()
{
    m_runEnded = false;
    ui.btnBackupStop->setText(tr("Stop"));
    // A maximum of 1 with value 0 draws an empty bar; a range of 0 to 0 would show Qt's moving
    // busy indicator.
    ui.progressBar1->setMaximum(1);
    ui.progressBar1->setValue(0);
    ui.progressBar2->setMaximum(1);
    ui.progressBar2->setValue(0);
}

// The tree items keep pointers into siteGroups, so these records must live as long as the items
// are used. The database object is needed only for the reading. When it cannot be opened the tree
// stays as it is.
void UFastBackup::loadSiteList()
{
    CDBManager db;
    if (CSiteTree::openHomeDatabase(&db))
        CSiteTree::loadSiteTree(&db.db, ui.siteListDB, &siteGroups);
}

// ---- names and texts

QString UFastBackup::sizeText(quint64 total)
{
    // The limits are inclusive: 1048576 is still shown as "1048576 bytes", while 1572864 becomes
    // "1.50 Mbytes".
    if (total <= 1048576ull)
        return QStringLiteral("%1 bytes").arg(total);
    if (total <= 1073741824ull)
        return QStringLiteral("%1 Mbytes").arg(double(total) / double(1ull << 20), 0, 'f', 2);
    if (total <= 1099511627776ull)
        return QStringLiteral("%1 Gbytes").arg(double(total) / double(1ull << 30), 0, 'f', 2);
    return QStringLiteral("%1 TBytes").arg(double(total >> 40), 0, 'f', 2);
}

QString UFastBackup::localFileName(const FILE_INDEX& file)
{
    return CBackupPaths::fileName(file.time, file.channel, file.flag != 0);
}

// Reads hours, minutes and seconds from the first six characters: "13450703" gives 13:45:07, and
// getChannelByName() takes the 3 from the two after them. Numbers out of range give an invalid
// time, which passesFilter() rejects.
QTime UFastBackup::getQTimeByName(const QString& name)
{
    return QTime(name.mid(0, 2).toInt(), name.mid(2, 2).toInt(), name.mid(4, 2).toInt());
}

int UFastBackup::getChannelByName(const QString& name)
{
    return name.mid(6, 2).toInt();
}

// ---- GUI state

void UFastBackup::lockGui(bool enable)
{
    // calcTotalCount() reads this flag, so a recount during a job cannot switch Start back on.
    m_locked = !enable;
    ui.cwCalendar->setEnabled(enable);
    ui.siteListDB->setEnabled(enable);
    // Nothing listed, nothing to start: a lost connection or a failed listing leaves 0 files.
    ui.btnBackupStart->setEnabled(enable && m_passingFiles > 0);
    ui.layoutBackupTime->setEnabled(enable);
    ui.btnBackupStop->setEnabled(!enable);
    ui.pbRefresh->setEnabled(true);
    ui.statusLabel->setText(enable ? QString() : tr("Loading..."));
}

// Order matters in both branches: enableAllCheck() shows and enables the boxes of the first
// maxChannel channels and unticks them, and slotAllCheck() then acts on enabled boxes only. After
// a connection the span goes back to the whole day, unless an FTP job is using it.
void UFastBackup::resetGui(bool connected)
{
    ui.cwCalendar->clearFocus();
    if (connected) {
        enableAllCheck(maxChannel);
        resetCalendar();
        slotAllCheck(true);
        if (!isFtpBusy()) {
            ui.teStartDate->setTime(QTime(0, 0, 0));
            ui.teEndDate->setTime(QTime(23, 59, 59));
        }
    } else {
        enableAllCheck(0);
        resetCalendar();
        slotAllCheck(false);
    }
}

void UFastBackup::slotStatusInfo(QString text)
{
    ui.statusLabel->setText(text);
}

// ---- site selection and connection

void UFastBackup::slotTreeItemSelected(QTreeWidgetItem* _item, QTreeWidgetItem*)
{
    if (!_item || !_item->data(0, Qt::UserRole).isValid())
        return;
    // Null for a group row. Groups and sites of model group 200 go on to the part below that
    // empties and disables the panels.
    SITE_DB_ITEM* siteItem = CSiteTree::siteOf(_item);
    if (siteItem && siteItem->modelgroup != 200) {
        selectSite(siteItem);
        slotDisconnect();
        slotConnect();
        return;
    }
    resetGui(true);
    ui.leDeviceName->clear();
    ui.leIPAddress->clear();
    ui.leMaxCH->clear();
    ui.wgTop->setEnabled(false);
    ui.wgBottom->setEnabled(false);
    ui.statusLabel->clear();
    if (siteItem) {
        emit signalAutoCloseMessage(tr(PAGE_TITLE), tr("The selected device does not support the current function."),
                                    MESSAGE_SECONDS, QString());
        return;
    }
    // Reached for rows without a site record: the old connection is ended, and the connect that
    // follows finds no site to open.
    slotDisconnect();
    slotConnect();
}

void UFastBackup::selectSite(SITE_DB_ITEM* siteItem)
{
    ui.wgTop->setEnabled(true);
    ui.wgBottom->setEnabled(true);
    UCWidgetUtility::setTextFromStart(ui.leDeviceName, QString::fromUtf8(siteItem->name));
    UCWidgetUtility::setTextFromStart(ui.leIPAddress, QString::fromUtf8(siteItem->ip));
    // A site with 16 cameras shows "1 ~ 16"; the channel boxes follow the count from the login
    // instead.
    ui.leMaxCH->setText(QStringLiteral("1 ~ %1").arg(siteItem->totalcamera));
    ui.lePath->setText(configuration.FASTPATH);
    exportPath = UCUtility::addLastSlash(configuration.FASTPATH);
    // Names and addresses may hold anything: the folder made from them stays one plain name.
    siteFolderName = CBackupPaths::siteFolderName(QString::fromUtf8(siteItem->name), QString::fromUtf8(siteItem->ip));
}

// Chooses between the two roads by the FTP box: unticked, the recorder protocol through
// connectDevice(); ticked, FTP with the same account. The notes of the previous connection are
// dropped first, or slotServerOpen() would show an old FTP failure for the new one.
void UFastBackup::slotConnect()
{
    m_ftpNote.clear();
    m_runNote.clear();
    if (!ui.cbNvrFtp->isChecked()) {
        connectDevice();
        return;
    }
    SITE_DB_ITEM* siteItem = CSiteTree::siteOf(ui.siteListDB->currentItem());
    if (!siteItem)
        return;
    BACKUPSITEPARAM p = CRecorderSiteHandle::loginParam(*siteItem);
    // loginParam() fills in the login data of the site row; the port is replaced for the FTP road
    // and the web port added.
    p.port = 9050;
    p.webPort = siteItem->webport;
    selectSite(siteItem);
    ftpConnect(p);
}

// Unticks the FTP box and clears loggedIn before opening, so the page shows the road really used,
// also when the reconnect timer leads here.
void UFastBackup::connectDevice()
{
    ui.statusLabel->setText(tr("Try connection...."));
    ui.cbNvrFtp->setChecked(false);
    loggedIn = false;
    openSite();
}

void UFastBackup::openSite()
{
    if (!networkService)
        return;
    site.close();
    SITE_DB_ITEM* siteItem = CSiteTree::siteOf(ui.siteListDB->currentItem());
    if (!siteItem)
        return;
    // The lambda builds the login parameters. Each run raises m_siteGeneration, and the error and
    // refusal callbacks carry the number they were made with: a report from connection 4 that
    // arrives when 5 is current is ignored by slotSiteError() and slotRefused(). The captured site
    // record belongs to siteGroups and must not be released before the lambda has run.
    site.open(networkService, [this, siteItem] {
        const int generation = ++m_siteGeneration;
        siteParam = CRecorderSiteHandle::loginParam(*siteItem);
        siteParam.fileIndexCallback = [this](std::vector<FILE_INDEX>* files) { receiveFileindex(files, m_listedDate); };
        siteParam.backupStreamCallback = [this](int ch, char* data, int length, unsigned total, int last) {
            receiveBackupStream(ch, data, length, total, last);
        };
        siteParam.loginResultCallback = [this](LOGIN_RESULT* result) { receiveLoginResult(result); };
        siteParam.calendarCallback = [this](CALENDARDATA* calendar) { receiveCalendar(calendar); };
        // A refused or lost connection must reach the user instead of leaving the page waiting.
        siteParam.errorCallback = [this, generation](int, int, int code, char* text, int, long long) {
            emit signalSiteError(generation, code, QString::fromUtf8(text ? text : ""));
        };
        siteParam.refusalCallback = [this, generation](uint32_t reply, uint32_t status, int channel) {
            receiveRefusal(generation, reply, status, channel);
        };
        return siteParam;
    });
}

// A disconnect also forgets a saved channel and time choice; otherwise restoreChoice() would apply
// it to the next recorder that logs in. Selecting another site passes through here before
// connecting.
void UFastBackup::slotDisconnect()
{
    ui.statusLabel->setText(tr("Disconnected."));
    ui.pbConnect->setEnabled(true);
    ui.pbDisconnect->setEnabled(true);
    ui.cbNvrFtp->setEnabled(true);
    m_ftpNote.clear();
    m_runNote.clear();
    m_keepChoice = false;
    disConnectDevice();
    ftpDisconnect();
    clearJobDisplay();
}

void UFastBackup::clearLists()
{
    QMutexLocker lock(&listMutex);
    for (auto& list : dayLists)
        list.clear();
    for (auto& list : fileLists)
        list.clear();
    m_listedKeys.clear();
    // No dated file matches day 0, so a late answer is dropped by receiveFileindex() instead of
    // filling the lists again.
    m_listedDate = 0;
    m_listFailed = false;
}

// Keeps the ticked channels and the time span over a reconnect. restoreChoice() applies them once,
// after the next login; slotDisconnect() discards them.
void UFastBackup::saveChoice()
{
    m_keepChoice = true;
    m_savedMask = channelMask;
    m_savedStart = ui.teStartDate->time();
    m_savedEnd = ui.teEndDate->time();
}

// Must follow resetGui(true), which ticks every available channel and resets the span. The flag is
// cleared first, so a choice is applied to one login only.
void UFastBackup::restoreChoice()
{
    if (!m_keepChoice)
        return;
    m_keepChoice = false;
    for (int i = 0; i < maxChannel && i < channelButtons.size() && i < CHANNEL_BOXES; ++i)
        channelButtons[i]->setChecked(m_savedMask & (quint64(1) << i));
    // setChecked() does not emit idClicked, so the mask has to be rebuilt by hand.
    channelMaskCheck();
    ui.teStartDate->setTime(m_savedStart);
    ui.teEndDate->setTime(m_savedEnd);
    {
        QSignalBlocker block(ui.ckAllDay);
        ui.ckAllDay->setChecked(m_savedStart == QTime(0, 0, 0) && m_savedEnd == QTime(23, 59, 59));
    }
    calcTotalCount();
}

// Returns the page to its state without a recorder. loggedIn goes false first, which makes
// slotServerOpen() ignore a login still queued. The lists are emptied before enableAllCheck(),
// whose recount then finds no files and switches Start off.
void UFastBackup::disConnectDevice()
{
    loggedIn = false;
    ui.pbConnect->setEnabled(true);
    ui.pbDisconnect->setEnabled(true);
    ui.cbNvrFtp->setEnabled(true);
    ui.cwCalendar->clearFocus();
    // The old recorder's files must not be counted for the next one.
    clearLists();
    enableAllCheck(0);
    resetCalendar();
    slotAllCheck(false);
    site.close();
}

void UFastBackup::receiveLoginResult(LOGIN_RESULT* result)
{
    emit signalStatusInfo(tr("Connection completed."));
    ftpRetryCount = 0;
    ftpMode = false;
    // maxChannel and loggedIn are set before signalServerOpen is emitted, because slotServerOpen()
    // relies on both.
    maxChannel = result->channelCount;
    loggedIn = true;
    emit signalServerOpen(int(uint32_t(result->permMask4 & 0xFFFFFFFFu)));
}

void UFastBackup::slotServerOpen(int)
{
    if (!loggedIn)
        return; // the site was closed after its login was queued
    resetGui(true);
    restoreChoice();
    ui.pbConnect->setEnabled(false);
    ui.pbDisconnect->setEnabled(true);
    ui.cbNvrFtp->setEnabled(false);
    // That FTP is not used stays in sight while this connection lasts; the message said why.
    ui.statusLabel->setText(connectedStatus(m_ftpNote.isEmpty() ? tr("Connection completed.")
                                                                : tr("Connected by the recorder protocol: FTP could not be switched on.")));
    // Starts the listing chain: the month is requested, receiveCalendar() stores the days with
    // recordings, slotCalendarSelChanged() marks them and requests the selected day's files, and
    // receiveFileindex() collects those and has them counted.
    const QDate d = ui.cwCalendar->selectedDate();
    slotChangeCalenderPage(d.year(), d.month());
}

void UFastBackup::slotSiteError(int generation, int code, QString text)
{
    if (generation != m_siteGeneration)
        return; // an earlier connection's report
    Q_UNUSED(text); // the recorder client's own texts are not translated
    // Taken before the clean-up: disConnectDevice() clears loggedIn, and the message below needs
    // the state and counts from the moment of the error.
    const bool wasCopying = m_copying;
    const bool wasLoggedIn = loggedIn;
    const int done = m_copiedFiles;
    const int all = m_runFiles;
    {
        QMutexLocker lock(&listMutex);
        // Emptied before the files are closed and the run is ended, so no waiting file is left for
        // the lost connection.
        copyQueue.clear();
    }
    disConnectDevice();
    closeOpenFiles();
    if (wasCopying)
        endCopyRun();
    const QString shown = siteErrorText(code, wasLoggedIn);
    ui.statusLabel->setText(shown);
    // Only a network error in the middle of a run gets the text with the counts; other codes show
    // the same text as the status line.
    const QString msg = wasCopying && code == SiteStatus::NETWORK_ERROR
        ? tr("The connection to the recorder was lost. The backup is not complete: %1 of %2 files were copied.")
              .arg(done).arg(all)
        : shown;
    emit signalAutoCloseMessage(tr(PAGE_TITLE), msg, MESSAGE_SECONDS, QString());
}

QString UFastBackup::siteErrorText(int code, bool wasLoggedIn) const
{
    switch (code) {
    case SiteStatus::NETWORK_ERROR:
        // A connection that was made and logged in is lost, not refused.
        return wasLoggedIn ? tr("The connection to the recorder was lost.") : tr("The connection to the recorder failed.");
    case SiteStatus::BAD_PASSWORD:
        return tr("The user name or password is incorrect.");
    case SiteStatus::NO_PERMISSION:
        return tr("The account may not log in to the recorder.");
    case SiteStatus::DEVICE_INFO_REFUSED:
        // No login was sent: the recorder's first answer was already not what it should be.
        return tr("The recorder did not answer as expected: its device information could not be read.");
    default:
        return tr("The recorder refused the login.");
    }
}

// Works in two steps: the lists are invalidated here, directly in the callback, and the user is
// told later in slotRefused().
void UFastBackup::receiveRefusal(int generation, quint32 replyCode, quint32 status, int channel)
{
    if (replyCode == KESWIN::ANS_FILE_INDEX) {
        // One channel's list missing makes the day's list wrong: none of it is counted.
        QMutexLocker lock(&listMutex);
        if (generation != m_siteGeneration)
            return;
        // Stays set until slotCalendarSelChanged() starts a new listing. Until then
        // receiveFileindex() drops the answers of the other channels, which would otherwise build
        // up a partial day again.
        m_listFailed = true;
        for (auto& list : fileLists)
            list.clear();
    }
    emit signalRefused(generation, replyCode, status, channel);
}

void UFastBackup::slotRefused(int generation, quint32 replyCode, quint32 status, int channel)
{
    if (generation != m_siteGeneration)
        return;
    // Pads to eight digits: status 26 is shown as 0x0000001A.
    const QString code = QStringLiteral("0x") + QString::number(status, 16).toUpper().rightJustified(8, QLatin1Char('0'));
    if (replyCode == KESWIN::ANS_FILE_INDEX) {
        calcTotalCount();
        const QString text = tr("The file list of %1 could not be read: the recorder refused it (%2).")
                                 .arg(selectedDate.toString(Qt::ISODate), code);
        // Each channel is requested separately, so one day can bring many refusals. Comparing with
        // the text already shown gives one message box for a run of equal refusals; a different
        // status code brings another.
        const bool first = ui.statusLabel->text() != text;
        ui.statusLabel->setText(text);
        if (first)
            emit signalAutoCloseMessage(tr(PAGE_TITLE), text, MESSAGE_SECONDS, QString());
        return;
    }
    if (replyCode != KESWIN::ANS_FILE_COPY || !m_copying || ftpMode)
        return;
    // Only the copy under way can be refused: one copy runs at a time on this road.
    if (channel >= 0 && channel != m_currentCopy.channel)
        return;
    {
        QMutexLocker lock(&fileMutex);
        // Without an open file for this channel there is nothing to give up, so a late refusal is
        // not counted as a failed file.
        if (!openFiles.contains(quint64(m_currentCopy.channel)))
            return;
    }
    // The refused file is left out; the run goes on with the next one.
    closeOpenFiles();
    ++m_failedFiles;
    const QString refusal = tr("The recorder refused to copy %1 (%2).").arg(localFileName(m_currentCopy), code);
    if (m_runCause.isEmpty())
        m_runCause = refusal; // the run's report names the first
    emit signalStatusInfo(refusal);
    continueCopyRun();
}

void UFastBackup::slotReconnectTimer()
{
    // Stopped first, so the timer makes a single attempt however it was started.
    reconnectTimer.stop();
    connectDevice();
}

// ---- calendar and lists

void UFastBackup::slotChangeCalenderPage(int year, int month)
{
    if (ftpMode)
        return;
    {
        QMutexLocker lock(&listMutex);
        for (auto& list : dayLists)
            list.clear();
    }
    // The month is asked for by its first day: year 2024 and month 6 give 20240601.
    site.requestCalendar(year * 10000 + month * 100 + 1);
}

void UFastBackup::receiveCalendar(CALENDARDATA* calendar)
{
    {
        QMutexLocker lock(&listMutex);
        for (int i = 0; i < 31; ++i) {
            if (calendar->days[i] <= 0)
                continue;
            FILE_INDEX day;
            // The last two digits of the key are replaced by the day: key 20240601 and index 14
            // give "20240615". slotCalendarSelChanged() splits this number again.
            qsnprintf(day.name, sizeof day.name, "%d", (calendar->monthKey / 100) * 100 + i + 1);
            dayLists[0].append(day);
        }
    }
    emit signalCalendarSelChanged();
}

// Removes the marks of single days in the month shown. The weekend colours are weekday formats and
// stay. The validity test matters: Qt clears the formats of all dates when it is given a null
// date, which is what February 30 would be.
void UFastBackup::resetCalendar()
{
    const int y = ui.cwCalendar->yearShown();
    const int m = ui.cwCalendar->monthShown();
    for (int d = 1; d <= 31; ++d) {
        const QDate date(y, m, d);
        if (date.isValid())
            ui.cwCalendar->setDateTextFormat(date, QTextCharFormat());
    }
}

// Runs both when the user picks a day and when a month's day list has arrived, so it marks the
// days as well as listing the selected one.
void UFastBackup::slotCalendarSelChanged()
{
    if (isFtpBusy())
        return;
    resetCalendar();
    {
        QMutexLocker lock(&listMutex);
        QTextCharFormat green;
        green.setForeground(QBrush(Qt::green, Qt::SolidPattern));
        for (const auto& list : dayLists)
            for (const FILE_INDEX& day : list) {
                // 20240615 splits into 2024, 6 and 15.
                const int n = QByteArray(day.name).toInt();
                const QDate date(n / 10000, (n / 100) % 100, n % 100);
                if (n > 0 && date.isValid())
                    ui.cwCalendar->setDateTextFormat(date, green);
            }
    }
    ui.cwCalendar->update();
    selectedDate = ui.cwCalendar->selectedDate();
    const int day = selectedDate.year() * 10000 + selectedDate.month() * 100 + selectedDate.day();
    if (ftpMode) {
        requestOneDayList(QString::number(day));
        return;
    }
    {
        QMutexLocker lock(&listMutex);
        for (auto& list : fileLists)
            list.clear();
        m_listedKeys.clear();
        // Set before the requests go out, because receiveFileindex() accepts only files of this
        // date. Clearing the keys and the failure flag lets a day that was refused be listed
        // again.
        m_listedDate = day;
        m_listFailed = false;
    }
    // The totals of the day shown before must not stand for this one while it is listed.
    calcTotalCount();
    for (int ch = 0; ch < maxChannel; ++ch)
        site.requestFileIndex(ch, day);
}

void UFastBackup::receiveFileindex(std::vector<FILE_INDEX>* files, int date)
{
    {
        QMutexLocker lock(&listMutex);
        for (const FILE_INDEX& f : *files) {
            // A late answer for a day no longer selected must not be counted with this one.
            if (m_listFailed || f.date != m_listedDate || date != m_listedDate)
                continue;
            // Answers to an earlier round of the same day's requests may still come in.
            const quint64 key = (quint64(uint32_t(f.channel)) << 32) | (quint64(uint32_t(f.time)) << 1) | (f.flag ? 1u : 0u);
            if (m_listedKeys.contains(key))
                continue;
            m_listedKeys.insert(key);
            FILE_INDEX copy = f;
            // The name is replaced by the local one because calcTotalCount() reads the time of day
            // from its first six characters.
            qstrncpy(copy.name, localFileName(f).toLatin1().constData(), sizeof copy.name);
            fileLists[0].append(copy);
        }
    }
    emit signalcalcTotalCount();
}

// ---- channels and time span

void UFastBackup::enableAllCheck(int _maxCam)
{
    if (isFtpBusy())
        return;
    channelButtons = ui.groupCh->buttons();
    // The group does not promise its buttons in id order, and the code that builds and restores
    // the mask takes index i for channel i.
    std::sort(channelButtons.begin(), channelButtons.end(),
              [this](QAbstractButton* a, QAbstractButton* b) { return ui.groupCh->id(a) < ui.groupCh->id(b); });
    for (int i = 0; i < channelButtons.size(); ++i) {
        QAbstractButton* box = channelButtons[i];
        box->setChecked(false);
        const bool shown = i < _maxCam;
        box->setEnabled(shown);
        box->setVisible(shown);
    }
    channelMaskCheck();
    calcTotalCount();
}

// Rebuilds channelMask from the ticks: channels 0 and 2 ticked out of 4 give 5 and leave the "all"
// box unticked. It must run after each change of the boxes, since the filter looks only at the
// mask.
void UFastBackup::channelMaskCheck()
{
    if (isFtpBusy())
        return;
    channelMask = 0;
    bool all = true;
    for (int i = 0; i < maxChannel && i < channelButtons.size() && i < CHANNEL_BOXES; ++i) {
        if (channelButtons[i]->isChecked())
            channelMask |= quint64(1) << i;
        else
            all = false;
    }
    // Blocked, because unticking the "all" box would run slotAllCheck(false) and clear the
    // remaining channels too.
    QSignalBlocker block(ui.cbAllCH);
    ui.cbAllCH->setChecked(all);
}

void UFastBackup::slotAllCheck(bool _entire)
{
    if (isFtpBusy())
        return;
    // Disabled boxes belong to channels the recorder lacks and stay unticked. As setChecked() does
    // not emit idClicked, the mask and the totals are renewed explicitly afterwards.
    for (QAbstractButton* box : ui.groupCh->buttons())
        if (box->isEnabled())
            box->setChecked(_entire);
    channelMaskCheck();
    calcTotalCount();
}

void UFastBackup::slotChannelClick(int)
{
    if (isFtpBusy())
        return;
    channelMaskCheck();
    calcTotalCount();
}

void UFastBackup::slotStartEndTimeChanged(const QTime&)
{
    if (isFtpBusy())
        return;
    calcTotalCount();
    // Blocked so that ticking the box from here does not call slotAllDayStateChanged(), which
    // would set the times again.
    QSignalBlocker block(ui.ckAllDay);
    ui.ckAllDay->setChecked(ui.teStartDate->time() == QTime(0, 0, 0) && ui.teEndDate->time() == QTime(23, 59, 59));
}

// Only ticking acts; unticking leaves the span as it is. No recount is needed here, since a
// changed time reaches slotStartEndTimeChanged(). From 08:00 to 17:00 the first setTime() unticks
// the box briefly and the second ticks it again.
void UFastBackup::slotAllDayStateChanged(int _state)
{
    if (_state != Qt::Checked || isFtpBusy())
        return;
    ui.teStartDate->setTime(QTime(0, 0, 0));
    ui.teEndDate->setTime(QTime(23, 59, 59));
}

bool UFastBackup::passesFilter(int channel, const QTime& t) const
{
    // Bit n of the mask is channel n; the remainder keeps the shift below 64, beyond which it
    // would be undefined.
    if (channel < 0 || !(channelMask & (quint64(1) << (channel % 64))))
        return false;
    QTime start = ui.teStartDate->time();
    // A file is known by its start time, so one begun up to 30 minutes earlier may reach into the
    // span: from 08:00, files from 07:30 on pass. Starts before 01:00 are used unchanged;
    // addSecs() wraps at midnight and would turn 00:10 into 23:40, excluding nearly the whole day.
    if (start >= QTime(1, 0, 0))
        start = start.addSecs(-1800);
    return t.isValid() && start <= t && t <= ui.teEndDate->time();
}

// Counts what a run would copy with the present filter, by the FTP test or the recorder one. It
// has to be called after each change of lists, mask or span, as lockGui() takes m_passingFiles
// from here to decide about Start.
void UFastBackup::calcTotalCount()
{
    int count = 0;
    quint64 total = 0;
    {
        QMutexLocker lock(&listMutex);
        for (const auto& list : fileLists)
            for (const FILE_INDEX& f : list)
                if (ftpMode ? ftpPasses(QString::fromLatin1(f.name))
                            : passesFilter(f.channel, getQTimeByName(QString::fromLatin1(f.name)))) {
                    ++count;
                    total += f.size;
                }
    }
    m_passingFiles = count;
    ui.totalFileCount->setText(QString::number(count));
    ui.totalFileSize->setText(sizeText(total));
    // While a job runs Start stays off and Stop on, whatever the count.
    ui.btnBackupStart->setEnabled(count != 0 && !m_locked);
    ui.btnBackupStop->setEnabled(count != 0 || m_locked);
}

void UFastBackup::slotRefresh()
{
    if (ftpMode) {
        ftpState = 0;
        requestDateList();
    }
    // Reloading the month also lists the selected day again, through receiveCalendar(). The
    // selected day's month comes first; before any selection has been handled the page shown is
    // used.
    if (loggedIn)
        slotChangeCalenderPage(selectedDate.isValid() ? selectedDate.year() : ui.cwCalendar->yearShown(),
                               selectedDate.isValid() ? selectedDate.month() : ui.cwCalendar->monthShown());
}

// ---- export folder and explanation

void UFastBackup::slotExportPath()
{
    // A folder chooser that has been set replaces the dialog. Either way an empty result means
    // that nothing was chosen.
    const QString chosen = m_chooseFolder ? m_chooseFolder(configuration.FASTPATH) : [this] {
        QFileDialog dialog(this, tr("Path"), configuration.FASTPATH);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        const QStringList files = dialog.selectedFiles();
        return files.isEmpty() ? QString() : files.first();
    }();
    // A cancelled dialog keeps the folder there was.
    if (!chosen.isEmpty())
        ui.lePath->setText(chosen);
    // The settings are read again before saving, so values changed elsewhere are not overwritten
    // with old ones. This also replaces FASTPATH, which is why the choice is held in the line edit
    // and taken from there afterwards.
    configuration.loadSettings();
    configuration.FASTPATH = ui.lePath->text();
    exportPath = UCUtility::addLastSlash(configuration.FASTPATH);
    configuration.saveSettings();
}

void UFastBackup::slotInformation()
{
    UCWidgetUtility::showDialog(tr("Time setting"),
                          QStringLiteral("- %1\r\n- %2\r\n- %3")
                              .arg(tr("Download the original file which is stored in the HDD of the NVR or DVR."),
                                   tr("All the files which include the data of designated time will be downloaded."),
                                   tr("To download files as exact time unit, please use Stream Backup.")),
                          3);
}

