// The page's FTP road: the recorder's FTP service is switched on by a web request, then the
// disks /hdd1/ to /hdd10/ and the selected day are listed and the chosen files fetched by FTP.
// When the service cannot be switched on or reached, the page falls back to the recorder protocol.
#include "UFastBackup.h"

#include "CBackupPaths.h"
#include "CFtpClient.h"
#include "CSiteTree.h"
#include "UCUtility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

namespace {
// dayLists and fileLists are indexed from 0 to DISKS - 1, so both need at least this many
// elements; folder /hddN/ belongs to index N - 1.
constexpr int DISKS = 10;
}

// The first six characters are read as three pairs: a name starting with 143005 gives 14 * 10000 +
// 30 * 100 + 5 = 143005. A pair that is not a number counts as 0.
int UFastBackup::getTimeByName(const QString& name)
{
    return name.mid(0, 2).toInt() * 10000 + name.mid(2, 2).toInt() * 100 + name.mid(4, 2).toInt();
}

// In "/hdd3/20240115/" the digits after "/hdd" give 3, and less one that is list index 2. The
// clamp keeps the result usable as an index, so /hdd12/ gives 9. A path without "/hdd" gives 0,
// the same as the first disk.
int UFastBackup::getHddByPath(const QString& path)
{
    const int at = path.indexOf(QLatin1String("/hdd"));
    if (at < 0)
        return 0;
    const int from = at + 4;
    const int slash = path.indexOf(QLatin1Char('/'), from);
    const int n = path.mid(from, slash < 0 ? -1 : slash - from).toInt() - 1;
    return std::max(0, std::min(DISKS - 1, n));
}

// The path part after the disk folder is read as a number: "/hdd3/20240115/" gives 20240115, while
// "/hdd3/" has no such part and gives 0.
int UFastBackup::getDateByPath(const QString& path)
{
    const int at = path.indexOf(QLatin1String("/hdd"));
    if (at < 0)
        return 0;
    const int slash = path.indexOf(QLatin1Char('/'), at + 4);
    if (slash < 0)
        return 0;
    const int next = path.indexOf(QLatin1Char('/'), slash + 1);
    return path.mid(slash + 1, next < 0 ? -1 : next - slash - 1).toInt();
}

QDate UFastBackup::getQDateByPath(const QString& path)
{
    const int n = getDateByPath(path);
    return QDate(n / 10000, n / 100 % 100, n % 100);
}

// Names with .rdx pass whatever channel and time are chosen; names with none of the three
// extensions are refused.
bool UFastBackup::ftpPasses(const QString& name) const
{
    if (name.contains(QLatin1String(".idx")) || name.contains(QLatin1String(".ssf")))
        return passesFilter(getChannelByName(name), getQTimeByName(name));
    return name.contains(QLatin1String(".rdx"));
}

// ftpDisconnect has to run first, because it sets ftpState to 2 and 1 must stand while the web
// request is under way. The FTP connection itself is made later, in slotFtpServerOpen, with
// m_ftpPort in place of the caller's port.
void UFastBackup::ftpConnect(BACKUPSITEPARAM param)
{
    ftpDisconnect();
    ftpState = 1;
    ftpCommandId = -1;
    ftp = new CFtpClient(this);
    ftp->setTimeout(m_ftpTimeoutMs);
    httpSource = CreateHTTPSource(IHTTPSOCKET::MODEL_AUTHENTICATE, this);
    connect(ftp, &CFtpClient::stateChanged, this, &UFastBackup::slotStateChanged);
    connect(ftp, &CFtpClient::commandFinished, this, &UFastBackup::slotCommandFinished);
    connect(ftp, &CFtpClient::listInfo, this, &UFastBackup::slotListInfo);
    connect(ftp, &CFtpClient::dataTransferProgress, this, &UFastBackup::slotDataTransferProgress);
    param.port = m_ftpPort;
    siteParam = param;
    const QString auth = UCUtility::base64_encode(
        QStringLiteral("%1:%2").arg(QString::fromStdString(param.user), QString::fromStdString(param.password)));
    const QString path = QStringLiteral("/cgi-bin/getparam.cgi?auth_64=%1&cmd=ftpsvr&port=%2")
                             .arg(auth)
                             .arg(param.port);
    emit signalStatusInfo(tr("Try FTP connection...."));
    const int generation = ++m_siteGeneration;
    IHTTPSOCKET* source = httpSource;
    source->request(param.host, param.webPort, path.toStdString(),
                    [this, generation](std::vector<std::string>* lines, _ERRORCODE error) {
                        // A reply of a session already torn down is not this session's.
                        if (generation == m_siteGeneration)
                            responseLogin(lines, error);
                    },
                    param.user, param.password);
}

// The last line with OK or ERROR decides, and a line holding both counts as an error because ERROR
// is tested second. With neither word the service counts as not switched on. A failed request
// leads to reFtpConnect unless loggedIn is set.
void UFastBackup::responseLogin(std::vector<std::string>* lines, _ERRORCODE error)
{
    if (error != HTTP_NO_ERROR) {
        if (!loggedIn)
            reFtpConnect();
        return;
    }
    bool success = false;
    QString refusal;
    for (const std::string& raw : *lines) {
        const QString line = QString::fromStdString(raw);
        // At most two characters after the equals sign are read: "CAM_MAX=16" gives 16, then
        // limited to CHANNEL_BOXES. slotListInfo later drops .idx and .ssf files whose channel is
        // not below this number.
        if (line.contains(QLatin1String("CAM_MAX"))) {
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq >= 0)
                maxChannel = std::max(0, std::min(CHANNEL_BOXES, line.mid(eq + 1, 2).toInt()));
        }
        const auto statusOf = [&line] {
            const int open = line.indexOf(QLatin1Char('['));
            QString text = open < 0 ? line : line.mid(open + 1);
            return text.remove(QLatin1Char(']')).trimmed();
        };
        if (line.contains(QLatin1String("OK"))) {
            emit signalStatusInfo(statusOf());
            success = true;
        }
        if (line.contains(QLatin1String("ERROR"))) {
            refusal = statusOf();
            emit signalStatusInfo(refusal);
            success = false;
        }
    }
    if (success) {
        resetGui(true);
        restoreChoice();
    }
    m_ftpFailReason = refusal.isEmpty() ? tr("the recorder's web service did not switch it on") : refusal;
    emit signalFtpServerOpen(success);
}

// ftpState 3 covers connecting and logging in; an Unconnected signal in this state makes
// slotStateChanged fall back. The retry count is cleared because the web service has answered, so
// a later attempt gets its own retry.
void UFastBackup::slotFtpServerOpen(bool _connect)
{
    ftpRetryCount = 0;
    if (_connect && ftp) {
        ftpState = 3;
        ftp->connectToHost(QString::fromStdString(siteParam.host), quint16(siteParam.port));
        ftp->login();
        noopTimer.start(NOOP_INTERVAL_MS);
        ftpMode = true;
        return;
    }
    noopTimer.stop();
    ftpMode = false;
    fallBack(m_ftpFailReason);
}

void UFastBackup::fallBack(const QString& reason)
{
    // Said once in a message and kept in the status line of the connection that follows.
    m_ftpNote = tr("FTP could not be switched on (%1); the recorder protocol is used instead.").arg(reason);
    ui.statusLabel->setText(tr("FTP could not be switched on."));
    emit signalAutoCloseMessage(tr(PAGE_TITLE), m_ftpNote, MESSAGE_SECONDS, QString());
    disConnectDevice();
    reconnectTimer.start(m_reconnectDelayMs);
}

// Allows one repeat of the web request. The first failure finds ftpRetryCount at 0, connects again
// and leaves it at 1; the second finds 1, clears it and falls back. ftpConnect must not clear the
// count, or a silent recorder would be asked without end.
void UFastBackup::reFtpConnect()
{
    noopTimer.stop();
    ftpMode = false;
    if (ftpRetryCount > 0) {
        ftpRetryCount = 0;
        fallBack(tr("the recorder's web service did not answer"));
        return;
    }
    const BACKUPSITEPARAM copy = siteParam;
    ftpConnect(copy);
    ++ftpRetryCount;
}

// What Unconnected means depends on ftpState. In 1 or 3 the session was still being set up, so the
// page falls back; in 2 the page closed it itself and the state returns to 0; in another state
// with ftpMode set, a working session broke off and ftpLost reports it.
void UFastBackup::slotStateChanged(int state)
{
    if (state == CFtpClient::LoggedIn) {
        if (ftpState == 3)
            ftpState = 0;
    } else if (state == CFtpClient::Unconnected) {
        if (ftpState == 1 || ftpState == 3) {
            ftpState = 0;
            // Torn down from inside the client's own signal: it is deleted later.
            ftpDisconnect();
            fallBack(tr("the FTP service could not be reached"));
        } else if (ftpMode && ftpState != 2) {
            ftpLost();
            return;
        }
        if (ftpState == 2)
            ftpState = 0;
    }
}

void UFastBackup::slotCommandFinished(int id, bool error)
{
    if (!ftp)
        return;
    const QString host = QString::fromStdString(siteParam.host);
    switch (ftp->currentCommand()) {
    case CFtpClient::ConnectToHost:
        if (ftpState == 1)
            ftpState = 0;
        emit signalStatusInfo(error ? tr("Unable to connect to the FTP server at %1. Please check that the host name is correct.").arg(host)
                                    : tr("Logged on to %1.").arg(host));
        return;
    case CFtpClient::Login:
        // The state has to be 0 before requestDateList, which in FTP mode does nothing while
        // another state is set.
        if (ftpState == 1 || ftpState == 3)
            ftpState = 0;
        emit signalStatusInfo(tr("FTP connection completed."));
        ui.pbConnect->setEnabled(false);
        ui.pbDisconnect->setEnabled(true);
        ui.cbNvrFtp->setEnabled(false);
        requestDateList();
        break;
    case CFtpClient::Get: {
        bool had = false;
        bool kept = false;
        QString writeFailure;
        QString name;
        {
            QMutexLocker lock(&fileMutex);
            // An id without an entry changes no counter further down, so a download that is no
            // longer in openFiles is not counted here.
            auto it = openFiles.find(quint64(id));
            if (it != openFiles.end()) {
                had = true;
                QFile* f = it->file;
                // A failed write's error is gone once a close has nothing left to flush.
                QFileDevice::FileError writeError = f->error();
                f->close();
                if (writeError == QFileDevice::NoError)
                    writeError = f->error();
                name = QFileInfo(it->finalPath).fileName();
                // Only a whole download gets the final name; a failed one leaves nothing.
                kept = !error && writeError == QFileDevice::NoError;
                // QFile::rename does not replace an existing file, so the old copy has to go
                // first. If the rename fails, kept turns false and the downloaded file is removed
                // below.
                if (kept) {
                    QFile::remove(it->finalPath);
                    kept = f->rename(it->finalPath);
                }
                // The failure is a local one when the transfer succeeded or the file reported a
                // write error. If just the transfer failed, writeFailure stays empty and the
                // server's reply supplies the cause.
                if (!kept && (!error || writeError != QFileDevice::NoError))
                    writeFailure = writeError == QFileDevice::ResourceError
                        ? tr("The disk is full. Please delete old files or choose another folder.")
                        : tr("The file %1 could not be written.").arg(QDir::toNativeSeparators(it->finalPath));
                if (!kept)
                    f->remove();
                delete f;
                openFiles.erase(it);
            }
        }
        if (had) {
            if (kept)
                ++m_copiedFiles;
            else
                ++m_failedFiles;
            if (!writeFailure.isEmpty())
                ftpRunFailed(writeFailure, true); // the next files would fail the same way
            else if (!kept && m_runCause.isEmpty()) {
                // The reply code says it; the server's text only repeats the path.
                const QString reply = ftp->errorString();
                // A reply such as "550 No such file" is shown as "FTP 550". Without a three-digit
                // code of 400 or more in front, the whole reply is shown.
                const QString code = reply.section(QLatin1Char(' '), 0, 0);
                m_runCause = tr("The recorder refused to copy %1 (%2).")
                                 .arg(name, code.size() == 3 && code.toInt() >= 400 ? QStringLiteral("FTP ") + code : reply);
            }
            ui.progressBar2->setValue(std::min(ui.progressBar2->maximum(), ui.progressBar2->value() + 1));
            noopTimer.start(NOOP_INTERVAL_MS);
            endFtpRunWhenDone();
        }
        break;
    }
    case CFtpClient::List:
        // A request queues one listing per disk and keeps the last id, so this holds once the last
        // disk is done. The state goes back to 0 before slotCalendarSelChanged, because
        // requestOneDayList refuses to start in another state.
        if (id == ftpCommandId) {
            const int was = ftpState;
            ftpState = 0;
            if (was == 6)
                slotCalendarSelChanged();
            calcTotalCount();
            // If the calendar step queued new listings, ftpCommandId now holds their last id, and
            // the page stays locked until they have ended.
            if (id == ftpCommandId) {
                // The day is listed: the page is ready, as after a recorder login.
                lockGui(true);
                ftpCommandId = -1;
                ui.statusLabel->setText(connectedStatus(tr("FTP connection completed.")));
            }
        }
        return;
    default:
        break;
    }
    if (id == ftpCommandId) {
        lockGui(true);
        ftpCommandId = -1;
    }
}

void UFastBackup::ftpLost()
{
    // This must be asked before the teardown, which sets ftp to null. Milliseconds are rounded up
    // to whole seconds: 1500 is reported as 2.
    const QString text = ftp && ftp->timedOut()
        ? tr("The recorder sent no data for %1 seconds.").arg((m_ftpTimeoutMs + 999) / 1000)
        : tr("The FTP connection to the recorder was lost.");
    const bool wasCopying = m_copying;
    const int done = m_copiedFiles;
    const int all = m_runFiles;
    closeOpenFiles();
    // Lists, channels and counts go with the session: nothing is left to start. "NVR FTP" stays
    // as chosen for the next Connect.
    ftpDisconnect();
    if (wasCopying) {
        endCopyRun();
    } else {
        // A finished run's "Reset" would reconnect a session that is gone.
        lockGui(true);
        clearJobDisplay();
    }
    ui.statusLabel->setText(text);
    emit signalAutoCloseMessage(tr(PAGE_TITLE),
                                wasCopying ? tr("%1\nThe backup is not complete: %2 of %3 files were copied.").arg(text).arg(done).arg(all)
                                           : text,
                                MESSAGE_SECONDS, QString());
}

// The first cause that cuts the run short is kept against later ones, but it replaces the cause of
// a single refused file. With dropQueued the waiting commands are cleared and the files closed are
// counted as failed, so that the totals can still reach m_runFiles. Without it the queued
// downloads go on.
void UFastBackup::ftpRunFailed(const QString& cause, bool dropQueued)
{
    if (!m_runCutShort)
        m_runCause = cause;
    m_runCutShort = true;
    if (dropQueued) {
        if (ftp)
            ftp->clearPendingCommands();
        m_failedFiles += closeOpenFiles();
    }
}

// With 5 files in the run, 3 copied and 2 failed end it, while 3 and 1 do not. A file missing from
// both counters would keep the run open.
void UFastBackup::endFtpRunWhenDone()
{
    if (!m_copying || m_copiedFiles + m_failedFiles < m_runFiles)
        return;
    finishCopyRun();
}

// State 6 makes slotListInfo put the entries into dayLists. ftpCommandId is overwritten on each
// pass, so it ends as the id for the last disk, whose end slotCommandFinished waits for.
void UFastBackup::requestDateList()
{
    if (!ftp || (ftpMode && ftpState != 0))
        return;
    for (int n = 1; n <= DISKS; ++n) {
        {
            QMutexLocker lock(&listMutex);
            dayLists[n - 1].clear();
        }
        ftpCommandId = ftp->list(QStringLiteral("/hdd%1/").arg(n));
    }
    ftpState = 6;
    lockGui(false);
}

// Works like requestDateList, with state 7 and fileLists. The day is a folder name such as
// 20240115 and has to agree with selectedDate, or slotListInfo drops the entries.
void UFastBackup::requestOneDayList(const QString& day)
{
    if (!ftp || (ftpMode && ftpState != 0))
        return;
    for (int n = 1; n <= DISKS; ++n) {
        {
            QMutexLocker lock(&listMutex);
            fileLists[n - 1].clear();
        }
        ftpCommandId = ftp->list(QStringLiteral("/hdd%1/%2").arg(n).arg(day));
    }
    ftpState = 7;
    lockGui(false);
}

void UFastBackup::slotListInfo(const FTP_ENTRY& urlInfo, const QString& _rawCommand)
{
    // The folder comes from the command's own text: "LIST /hdd3/20240115" gives "/hdd3/20240115/".
    // The closing slash is needed because requestDownloadFile appends the file name directly.
    const int slash = _rawCommand.indexOf(QLatin1Char('/'));
    QString folder = slash < 0 ? QString() : _rawCommand.mid(slash);
    folder.remove(QLatin1String("\r\n"));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // A name that leaves its folder would lead a download out of the export folder.
    if (urlInfo.name.contains(QLatin1Char('/')) || urlInfo.name.contains(QLatin1Char('\\')) || urlInfo.name == QLatin1String(".."))
        return;

    FILE_INDEX e;
    e.channel = getChannelByName(urlInfo.name);
    e.date = getDateByPath(folder);
    e.time = getTimeByName(urlInfo.name);
    e.flag = 0;
    e.size = uint32_t(urlInfo.size);
    qstrncpy(e.name, urlInfo.name.toUtf8().constData(), sizeof e.name);
    qstrncpy(e.path, folder.toUtf8().constData(), sizeof e.path);

    const int disk = getHddByPath(folder);
    QMutexLocker lock(&listMutex);
    if (ftpState == 6) {
        dayLists[disk].append(e);
    } else if (ftpState == 7) {
        // The selection can change after a listing was queued; entries of the former day must not
        // mix with those of the new one.
        if (getQDateByPath(folder) != selectedDate)
            return;
        const QString& name = urlInfo.name;
        if (name.contains(QLatin1String(".idx")) || name.contains(QLatin1String(".ssf"))) {
            if (getChannelByName(name) < maxChannel)
                fileLists[disk].append(e);
        } else if (name.contains(QLatin1String(".rdx"))) {
            fileLists[disk].append(e);
        }
    }
}

// In FTP mode a file is either counted at once as copied or failed, or handed to the client and
// counted by slotCommandFinished when its download ends.
void UFastBackup::requestDownloadFile(const FILE_INDEX& file)
{
    if (!ftpMode) {
        QMutexLocker lock(&listMutex);
        copyQueue.append(file);
        return;
    }
    if (ftpState != 0 || !ftp)
        return;
    // exportPath is joined without a separator, so it has to end with one: "D:/backup/" and "site"
    // give "D:/backup/site/20240115".
    const QString folder = QStringLiteral("%1%2/%3").arg(exportPath, siteFolderName).arg(file.date);
    const QString name = QString::fromUtf8(file.name);
    // The causes and texts are those of the recorder protocol's copy.
    if (siteFolderName.isEmpty() || !QDir().mkpath(folder)) {
        ++m_failedFiles;
        ftpRunFailed(tr("The folder %1 could not be made.").arg(QDir::toNativeSeparators(folder)), false);
        return;
    }
    const QString path = folder + QLatin1Char('/') + name;
    const QFileInfo existing(path);
    if (existing.isFile() && existing.size() == qint64(file.size)) {
        ++m_copiedFiles; // already downloaded
        return;
    }
    // Downloads run one after another: each needs room beside those queued before it.
    const qint64 old = existing.isFile() ? existing.size() : 0;
    // With 500 MB free, no earlier copy and 300 MB already queued, 200 MB remain, so a file of 250
    // MB is refused.
    if (freeSpace(folder) + old - m_queuedBytes < qint64(file.size)) {
        ++m_failedFiles;
        ftpRunFailed(tr("The disk is full. Please delete old files or choose another folder."), false);
        return;
    }
    auto* f = new QFile(CBackupPaths::partialName(path, siteParam.siteId));
    if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ++m_failedFiles;
        ftpRunFailed(tr("The file %1 could not be written.").arg(QDir::toNativeSeparators(path)), false);
        delete f;
        return;
    }
    m_queuedBytes += file.size;
    // Not the page's command id: a download's end must not unlock the page as a listing's does.
    const int id = ftp->get(QString::fromUtf8(file.path) + name, f);
    {
        // Without this entry the end of the download would neither close nor count the file. An
        // older entry under the same id is cleaned up first, since overwriting it would leak its
        // QFile.
        QMutexLocker lock(&fileMutex);
        auto it = openFiles.find(quint64(id));
        if (it != openFiles.end()) {
            it->file->close();
            it->file->remove();
            delete it->file;
        }
        openFiles.insert(quint64(id), OPEN_FILE{f, path});
    }
    // No NOOP is sent while downloads are queued; slotCommandFinished starts the timer again after
    // each finished file.
    noopTimer.stop();
}

void UFastBackup::slotNoopTimer()
{
    if (ftp)
        ftp->rawCommand(QStringLiteral("NOOP"));
}

// Also runs at the start of ftpConnect, so it has to work with no session open. State 2 marks a
// close made by the page, which slotStateChanged must not take for a lost connection.
void UFastBackup::ftpDisconnect()
{
    maxChannel = 0;
    channelMask = 0;
    ftpCommandId = -1;
    ftpState = 2;
    ftpMode = false;
    noopTimer.stop();
    ui.cwCalendar->clearFocus();
    clearLists();
    enableAllCheck(0);
    resetCalendar();
    slotAllCheck(false);
    ui.pbConnect->setEnabled(true);
    ui.pbDisconnect->setEnabled(true);
    ui.cbNvrFtp->setEnabled(true);
    // The signals are cut before abort, so that the state change it causes does not come back into
    // this page, and the queue is emptied so that no waiting command follows.
    if (ftp) {
        CFtpClient* old = ftp;
        ftp = nullptr;
        old->disconnect(this);
        old->clearPendingCommands();
        old->abort();
        old->deleteLater();
    }
    if (httpSource) {
        IHTTPSOCKET* old = httpSource;
        httpSource = nullptr;
        old->close();
        DestroyHTTPSource(old);
    }
}
