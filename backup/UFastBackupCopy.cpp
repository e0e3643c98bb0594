// The page's copy run on both roads: the listed files that pass the filter are queued, copied
// one after another by the recorder protocol (or all at once by FTP), written under a partial
// name, and the run's progress, stalls, failures and end are shown.
#include "UFastBackup.h"

#include "CBackupPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStorageInfo>

#include <algorithm>
#include <climits>

void UFastBackup::setStallLimit(int checkMs, int stallChecks)
{
    m_stallLimitMs = qint64(checkMs) * stallChecks;
    stallTimer.setInterval(std::max(1, std::min(1000, checkMs)));
}

int UFastBackup::closeOpenFiles()
{
    QMutexLocker lock(&fileMutex);
    const int closed = openFiles.size();
    for (const OPEN_FILE& open : openFiles) {
        // Only the partial file is removed: a copy that did not complete is never kept.
        open.file->close();
        open.file->remove();
        delete open.file;
    }
    openFiles.clear();
    return closed;
}

void UFastBackup::slotDownloadStart()
{
    closeOpenFiles();
    {
        QMutexLocker lock(&listMutex);
        copyQueue.clear();
    }
    if (ftpMode && (ftpState != 0 || !ftp))
        return;
    clearJobDisplay();
    QList<FILE_INDEX> passing;
    {
        QMutexLocker lock(&listMutex);
        for (const auto& list : fileLists)
            for (const FILE_INDEX& f : list) {
                const QString name = QString::fromLatin1(f.name);
                if (ftpMode ? ftpPasses(name)
                            : name.contains(QLatin1String(".rdx"))
                                  || ((name.contains(QLatin1String(".idx")) || name.contains(QLatin1String(".ssf")))
                                      && passesFilter(f.channel, getQTimeByName(name))))
                    passing.append(f);
            }
    }
    if (passing.isEmpty()) {
        // Nothing was asked for, so nothing can be reported as backed up.
        calcTotalCount();
        lockGui(true);
        ui.statusLabel->setText(tr("There is no file to copy."));
        return;
    }
    lockGui(false);
    m_runFiles = passing.size();
    m_copiedFiles = 0;
    m_failedFiles = 0;
    m_runCause.clear();
    m_runCutShort = false;
    m_runNote.clear();
    m_queuedBytes = 0;
    m_copying = true;
    for (int i = 0; i < passing.size(); ++i) {
        requestDownloadFile(passing[i]);
        if (m_runCutShort) {
            m_failedFiles += passing.size() - i - 1; // not tried: they would fail the same way
            break;
        }
    }
    if (ftpMode) {
        int open = 0;
        {
            QMutexLocker lock(&fileMutex);
            open = openFiles.size();
        }
        ui.progressBar2->setMaximum(std::max(1, open));
        ui.progressBar2->setValue(0);
        singleFileProgress = open < 2;
        // Ends at once when every file was already there or none could be written.
        endFtpRunWhenDone();
        return;
    }
    int queued = 0;
    {
        QMutexLocker lock(&listMutex);
        queued = copyQueue.size();
    }
    ui.progressBar2->setMaximum(queued);
    m_lastDataMs = m_clock.elapsed();
    stallTimer.start();
    emit signalFileCopyCompleted(-1);
}

void UFastBackup::slotFileCopyCompleted(int _ch)
{
    if (!m_copying)
        return; // a completion queued before the run was stopped
    if (_ch >= 0)
        ++m_copiedFiles;
    continueCopyRun();
}

void UFastBackup::continueCopyRun()
{
    // Files already complete on disk are walked in this loop rather than by nested calls.
    for (;;) {
        int left = 0;
        {
            QMutexLocker lock(&listMutex);
            left = copyQueue.size();
        }
        const int m = ui.progressBar2->maximum();
        if (m >= 2) {
            ui.progressBar2->setValue(m - left);
            singleFileProgress = false;
        } else {
            singleFileProgress = true;
        }
        if (left == 0) {
            finishCopyRun();
            return;
        }
        if (nextFileCopy())
            return;
        if (!m_copying)
            return; // the run ended on a failure
        ++m_copiedFiles;
    }
}

void UFastBackup::finishCopyRun()
{
    m_copying = false;
    stallTimer.stop();
    ui.btnBackupStop->setText(tr("Reset"));
    showRunOutcome();
    if (m_failedFiles == 0) {
        ui.statusLabel->setText(tr("File copy completed."));
        emit signalAutoCloseMessage(tr(PAGE_TITLE), tr("Backup completed"), MESSAGE_SECONDS, QString());
        return;
    }
    if (m_runCutShort) {
        m_runNote = m_runCause;
        emit signalAutoCloseMessage(tr(PAGE_TITLE),
                                    tr("%1\nThe backup is not complete: %2 of %3 files were copied.")
                                        .arg(m_runCause).arg(m_copiedFiles).arg(m_runFiles),
                                    MESSAGE_SECONDS, QString());
    } else {
        const QString summary = tr("The backup is not complete: %1 of %2 files could not be copied.")
                                    .arg(m_failedFiles).arg(m_runFiles);
        // The status line has room for one line: the cause and a short count.
        m_runNote = m_runCause.isEmpty() ? summary
                                         : tr("%1 %2 of %3 files could not be copied.").arg(m_runCause).arg(m_failedFiles).arg(m_runFiles);
        emit signalAutoCloseMessage(tr(PAGE_TITLE), m_runCause.isEmpty() ? summary : m_runCause + QLatin1Char('\n') + summary,
                                    MESSAGE_SECONDS, QString());
    }
    ui.statusLabel->setText(m_runNote);
}

void UFastBackup::showRunOutcome()
{
    // Both bars count the files copied: a run where every file failed does not look done.
    m_runEnded = true;
    for (QProgressBar* bar : {ui.progressBar1, ui.progressBar2}) {
        bar->setMaximum(std::max(1, m_runFiles));
        bar->setValue(m_copiedFiles);
    }
}

QString UFastBackup::connectedStatus(const QString& connected) const
{
    return m_runNote.isEmpty() ? connected : m_runNote;
}

bool UFastBackup::nextFileCopy()
{
    FILE_INDEX head;
    {
        QMutexLocker lock(&listMutex);
        if (copyQueue.isEmpty())
            return true;
        head = copyQueue.takeFirst();
    }
    QString error;
    switch (requestFileCopy(head, &error)) {
    case COPY_START::STARTED:
        return true;
    case COPY_START::SKIPPED:
        return false;
    case COPY_START::FAILED:
        slotCopyFailed(error);
        return false;
    }
    return true;
}

long long UFastBackup::freeSpace(const QString& path) const
{
    if (m_freeSpace)
        return m_freeSpace(path);
    return QStorageInfo(path).bytesAvailable();
}

UFastBackup::COPY_START UFastBackup::requestFileCopy(const FILE_INDEX& file, QString* error)
{
    const QString siteFolder = exportPath + siteFolderName;
    const QString dayFolder = siteFolder + QLatin1Char('/') + CBackupPaths::dateFolderName(file.date);
    const QString path = dayFolder + QLatin1Char('/') + localFileName(file);
    {
        QMutexLocker lock(&fileMutex);
        auto it = openFiles.find(quint64(file.channel));
        if (it != openFiles.end()) {
            it->file->close();
            it->file->remove();
            delete it->file;
            openFiles.erase(it);
        }
    }
    if (!site.isOpen())
        return COPY_START::STARTED; // the site was closed; the next Start builds a new queue

    if (QFileInfo(path).size() == qint64(file.size) && QFileInfo(path).isFile())
        return COPY_START::SKIPPED;

    if (siteFolderName.isEmpty() || !QDir().mkpath(dayFolder)) {
        *error = tr("The folder %1 could not be made.").arg(QDir::toNativeSeparators(dayFolder));
        return COPY_START::FAILED;
    }
    const qint64 old = QFileInfo(path).size();
    if (freeSpace(dayFolder) + old < qint64(file.size)) {
        *error = tr("The disk is full. Please delete old files or choose another folder.");
        return COPY_START::FAILED;
    }
    QFile::remove(path);
    // Written under a partial name: only a complete copy gets the final one.
    auto* f = new QFile(CBackupPaths::partialName(path, siteParam.siteId));
    if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        *error = tr("The file %1 could not be written.").arg(QDir::toNativeSeparators(path));
        delete f;
        return COPY_START::FAILED;
    }
    {
        QMutexLocker lock(&fileMutex);
        openFiles.insert(quint64(file.channel), OPEN_FILE{f, path});
    }
    m_currentCopy = file;
    m_lastDataMs = m_clock.elapsed();
    site.requestFileCopy(file.channel, file.date, file.time);
    return COPY_START::STARTED;
}

void UFastBackup::receiveBackupStream(int channel, char* data, int length, unsigned int total, int)
{
    m_lastDataMs = m_clock.elapsed();
    QMutexLocker lock(&fileMutex);
    auto it = openFiles.find(quint64(channel));
    if (it == openFiles.end() || !it->file->isOpen())
        return;
    QFile* f = it->file;
    const qint64 size = total;
    qint64 written = f->pos();
    if (written < size && data && length > 0) {
        // Bytes past the announced size are not part of the file.
        const qint64 n = std::min<qint64>(length, size - written);
        if (f->write(data, n) != n) {
            const bool full = f->error() == QFileDevice::ResourceError;
            const QString finalPath = it->finalPath;
            f->close();
            f->remove();
            delete f;
            openFiles.erase(it);
            emit signalCopyFailed(full ? tr("The disk is full. Please delete old files or choose another folder.")
                                       : tr("The file %1 could not be written.").arg(QDir::toNativeSeparators(finalPath)));
            return;
        }
        written += n;
    }
    emit signalDataTransferProgress(written, size);
    if (written < size)
        return;

    site.closeChannel(channel);
    const QString finalPath = it->finalPath;
    openFiles.erase(it);
    f->close();
    const bool kept = f->error() == QFileDevice::NoError && (QFile::remove(finalPath) || !QFile::exists(finalPath))
        && f->rename(finalPath);
    if (!kept) {
        f->remove();
        delete f;
        emit signalCopyFailed(tr("The file %1 could not be written.").arg(QDir::toNativeSeparators(finalPath)));
        return;
    }
    delete f;
    emit signalFileCopyCompleted(channel);
}

void UFastBackup::slotDataTransferProgress(qint64 readBytes, qint64 totalBytes)
{
    if (!m_copying)
        return;
    ui.statusLabel->setText(readBytes < totalBytes ? tr("File copy in progress.") : tr("File copy completed."));
    // Bars count in int: large files are shown in KiB.
    const int shift = totalBytes > INT_MAX ? 10 : 0;
    ui.progressBar1->setMaximum(int(totalBytes >> shift));
    ui.progressBar1->setValue(int(readBytes >> shift));
    if (singleFileProgress) {
        ui.progressBar2->setMaximum(int(totalBytes >> shift));
        ui.progressBar2->setValue(int(readBytes >> shift));
    }
}

void UFastBackup::endCopyRun()
{
    m_copying = false;
    stallTimer.stop();
    lockGui(true);
    ui.progressBar1->setMaximum(1);
    ui.progressBar1->setValue(0);
    ui.progressBar2->setMaximum(1);
    ui.progressBar2->setValue(0);
}

void UFastBackup::slotCopyFailed(QString text)
{
    if (!m_copying)
        return;
    const int done = m_copiedFiles;
    const int all = m_runFiles;
    // Chunks of the failed copy may still be under way; a new connection carries none.
    slotDownloadStop();
    showRunOutcome();
    m_runNote = text;
    ui.statusLabel->setText(text);
    emit signalAutoCloseMessage(tr(PAGE_TITLE),
                                tr("%1\nThe backup is not complete: %2 of %3 files were copied.").arg(text).arg(done).arg(all),
                                MESSAGE_SECONDS, QString());
}

void UFastBackup::slotStallCheck()
{
    if (!m_copying) {
        stallTimer.stop();
        return;
    }
    bool open = false;
    {
        QMutexLocker lock(&fileMutex);
        open = !openFiles.isEmpty();
    }
    if (ftpMode || !open)
        return;
    const qint64 silent = m_clock.elapsed() - m_lastDataMs;
    const int limitSeconds = int((m_stallLimitMs + 999) / 1000);
    if (silent >= m_stallLimitMs) {
        // The connection stands but the data stopped: chunks of this copy may still come on it,
        // so the run ends as for a lost connection rather than going on with the next file.
        slotCopyFailed(tr("The recorder sent no data for %1 seconds.").arg(limitSeconds));
        return;
    }
    // A short pause is normal; a longer one is told, with the time left until the copy ends.
    if (silent >= std::max<qint64>(1000, std::min<qint64>(3000, m_stallLimitMs / 3)))
        ui.statusLabel->setText(tr("No data from the recorder for %1 seconds. The copy ends after %2 seconds without data.")
                                    .arg(silent / 1000)
                                    .arg(limitSeconds));
}

void UFastBackup::slotDownloadStop()
{
    ui.btnBackupStop->setText(tr("Stop"));
    // The reconnect must not undo the user's channels and hours.
    saveChoice();
    if (ftpMode) {
        reFtpConnect();
    } else {
        {
            QMutexLocker lock(&listMutex);
            copyQueue.clear();
        }
        disConnectDevice();
        reconnectTimer.start(m_reconnectDelayMs);
    }
    closeOpenFiles();
    endCopyRun();
}
