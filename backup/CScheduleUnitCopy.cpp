// The schedule unit's copies: starting the next one, writing the chunks under a partial name,
// completing, stalls, disk space and the removal of the oldest backups.
#include "CScheduleUnit.h"

#include "CBackupPaths.h"
#include "CScheduleDB.h"
#include "UCUtility.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <QTime>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <tuple>

long long CScheduleUnit::checkDiskSpace() const
{
    if (m_param.freeSpace)
        return m_param.freeSpace(backupPath);
    return QStorageInfo(backupPath).bytesAvailable();
}

bool CScheduleUnit::checkFileSizeToCopy(const FILE_INDEX& entry) const
{
    return checkDiskSpace() >= static_cast<long long>(entry.size);
}

int CScheduleUnit::countFileCopy()
{
    std::lock_guard<std::mutex> lock(fileMutex);
    return static_cast<int>(copyFiles.size());
}

QString CScheduleUnit::targetPath(const FILE_INDEX& e) const
{
    return backupPath + QLatin1Char('/') + CBackupPaths::dateFolderName(e.date) + QLatin1Char('/')
         + CBackupPaths::fileName(e.time, e.channel, e.flag != 0);
}

bool CScheduleUnit::nextFileCopy()
{
    // A day may have been settled since the last completion: its answers came, nothing queued.
    advanceLastBackup();
    std::lock_guard<std::mutex> indexLock(indexMutex);
    std::lock_guard<std::mutex> listLock(listMutex);
    for (int k = 0; k < indexList.size();) {
        const FILE_INDEX entry = indexList[k];

        if (std::any_of(copyList.begin(), copyList.end(), [&](const FILE_INDEX& c) { return sameEntry(c, entry); })
            || std::any_of(m_refusedFiles.begin(), m_refusedFiles.end(),
                           [&](const FILE_INDEX& r) { return sameFile(r, entry); })) {
            ++k;
            continue;
        }

        if (backupSite.isOpen()) {
            int oldestDate = 0, oldestTime = 0;
            backupSite.oldestRecorded(oldestDate, oldestTime);
            if (entry.date < oldestDate || (entry.date == oldestDate && entry.time < oldestTime)) {
                doneList.append(entry);
                indexList.removeAt(k);
                continue;
            }
            // Files of the recorder's latest day wait until the recording has gone an hour past
            // them: the one being recorded is not copied half written. Until the recorder has
            // told its latest recording every file waits: one dropped meanwhile would be missing
            // from the queue when a later file of its day completes, and the last backup would
            // move past it for good.
            int latestDate = 0, latestTime = 0;
            if (!backupSite.latestRecorded(latestDate, latestTime))
                return false;
            if (entry.date > latestDate) {
                indexList.removeAt(k);
                continue;
            }
            if (entry.date == latestDate) {
                const QTime limit =
                    QTime(latestTime / 10000, latestTime / 100 % 100, latestTime % 100).addSecs(-3600);
                const QTime start(entry.time / 10000, entry.time / 100 % 100, entry.time % 100);
                if (!limit.isValid() || !start.isValid() || start > limit) {
                    ++k;
                    continue;
                }
            }
        }

        const QString path = targetPath(entry);
        QFile existing(path);
        if (existing.exists()) {
            if (!existing.open(QIODevice::ReadOnly)) {
                ++k; // someone else's file: left alone, and not overwritten either
                continue;
            }
            const bool complete = existing.size() == static_cast<qint64>(entry.size);
            existing.close();
            if (complete) {
                doneList.append(entry);
                indexList.removeAt(k);
                continue;
            }
            existing.remove();
        }

        if (!isBackupFile(entry)) {
            ++k;
            continue;
        }

        // Room is made only for a file that is really copied now: not for one under way, one
        // that waits for the recording to go on, one already on disk or one whose channel is busy.
        {
            std::lock_guard<std::mutex> fileLock(fileMutex);
            if (copyFiles.count(entry.channel)) {
                ++k;
                continue;
            }
        }
        if (!checkFileSizeToCopy(entry)) {
            if (!m_overWrite) {
                m_diskFullShown = true;
                emit signalStatusMessage(QString::fromLatin1(DISK_FULL_MESSAGE));
                updateTooLarge();
                return false;
            }
            if (m_diskFullShown) {
                m_diskFullShown = false;
                emit signalStatusMessage(QString());
            }
            // Old backups go only where that makes the room: otherwise they would all be lost
            // and the file still not copied.
            const QSet<QString> writing = writingFiles();
            const long long room = checkDiskSpace() + removableBytes(writing);
            if (room < static_cast<long long>(entry.size)) {
                reportTooLarge(entry, room);
                ++k;
                continue;
            }
            if (!autoDelete(entry.size, writing)) {
                ++k;
                continue;
            }
        }
        m_tooLarge.erase(std::remove_if(m_tooLarge.begin(), m_tooLarge.end(),
                                        [&](const FILE_INDEX& t) { return sameEntry(t, entry); }),
                         m_tooLarge.end());
        bool cannotWrite = false;
        if (!requestFileCopy(entry, &cannotWrite).isEmpty()) {
            copyList.append(entry);
            if (m_diskFullShown) {
                m_diskFullShown = false;
                emit signalStatusMessage(QString());
            }
            clearFailure({FOLDER_NOT_WRITABLE});
            updateTooLarge();
            return true;
        }
        if (cannotWrite) {
            // The folder is the same for every file: the next check tries again.
            setFailure(FOLDER_NOT_WRITABLE);
            return false;
        }
        ++k;
    }
    updateTooLarge();
    return false;
}

void CScheduleUnit::reportTooLarge(const FILE_INDEX& entry, long long room)
{
    if (std::any_of(m_tooLarge.begin(), m_tooLarge.end(), [&](const FILE_INDEX& t) { return sameEntry(t, entry); }))
        return;
    m_tooLarge.append(entry);
    const auto mb = [](long long bytes) { return QString::number(std::max(0LL, bytes) / (1024 * 1024)); };
    const QString text = tr("%1 (%2 MB) does not fit on the disk, even with all old backups of the site "
                            "removed (%3 MB): it is skipped and no backup was removed.")
                             .arg(QDir::toNativeSeparators(targetPath(entry)), mb(entry.size), mb(room));
    UCUtility::writeLog(text);
    emit signalStatusMessage(text);
}

void CScheduleUnit::updateTooLarge()
{
    m_tooLarge.erase(std::remove_if(m_tooLarge.begin(), m_tooLarge.end(),
                                    [&](const FILE_INDEX& t) {
                                        return std::none_of(indexList.begin(), indexList.end(),
                                                            [&](const FILE_INDEX& e) { return sameEntry(e, t); });
                                    }),
                     m_tooLarge.end());
    if (!m_tooLarge.isEmpty() && m_failure == NO_FAILURE)
        setFailure(FILE_TOO_LARGE);
    else if (m_tooLarge.isEmpty())
        clearFailure({FILE_TOO_LARGE});
}

QString CScheduleUnit::requestFileCopy(const FILE_INDEX& entry, bool* cannotWrite)
{
    std::lock_guard<std::mutex> lock(fileMutex);
    if (!backupSite.isOpen() || backupPath.isEmpty() || entry.channel < 0 || entry.channel >= MAX_CHANNELS
        || copyFiles.count(entry.channel))
        return QString();

    // Single-level folders only: a backup path on a volume that is not mounted is not made anew.
    QDir().mkdir(backupPath);
    const QString dateFolder = backupPath + QLatin1Char('/') + CBackupPaths::dateFolderName(entry.date);
    QDir().mkdir(dateFolder);
    const QString name = CBackupPaths::fileName(entry.time, entry.channel, entry.flag != 0);

    auto copy = std::make_unique<COPY_FILE>();
    copy->entry = entry;
    copy->finalPath = dateFolder + QLatin1Char('/') + name;
    copy->file.setFileName(CBackupPaths::partialName(copy->finalPath, siteId));
    // Unbuffered, so that a failed write shows in the chunk that failed.
    if (!copy->file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        copy->file.remove();
        if (cannotWrite)
            *cannotWrite = true;
        return QString();
    }
    noDataCount[entry.channel] = 0;
    copyFiles[entry.channel] = std::move(copy);
    backupSite.requestFileCopy(entry.channel, entry.date, entry.time);
    return name;
}

void CScheduleUnit::receiveBackupStream(int channel, char* data, int length, unsigned int total, int)
{
    if (channel < 0 || channel >= MAX_CHANNELS)
        return;
    std::lock_guard<std::mutex> lock(fileMutex);
    noDataCount[channel] = 0;
    auto it = copyFiles.find(channel);
    if (it == copyFiles.end())
        return;
    COPY_FILE& copy = *it->second;
    if (!copy.file.isOpen()) {
        copyFiles.erase(it);
        return;
    }
    copy.answered = true;
    const qint64 size = total;
    if (copy.written < size && data && length > 0) {
        // Bytes past the announced size are not part of the file.
        const qint64 n = std::min<qint64>(length, size - copy.written);
        if (copy.file.write(data, n) != n) {
            abandonCopy(it, m_generation);
            return;
        }
        copy.written += n;
    }
    if (copy.written < size)
        return;

    backupSite.closeChannel(channel);
    std::unique_ptr<COPY_FILE> done = std::move(it->second);
    copyFiles.erase(it);
    done->file.close();
    const QString partial = done->file.fileName();
    const bool kept = done->file.error() == QFileDevice::NoError
        && std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(done->finalPath).constData()) == 0;
    if (!kept) {
        QFile::remove(partial);
        emit signalReconnect(m_generation, WRITE_FAILED);
        return;
    }
    emit signalFileCopyCompleted(done->finalPath, m_generation);
}

void CScheduleUnit::abandonCopy(std::map<int, std::unique_ptr<COPY_FILE>>::iterator it, int generation)
{
    std::unique_ptr<COPY_FILE> copy = std::move(it->second);
    copyFiles.erase(it);
    copy->file.close();
    copy->file.remove();
    // Chunks of the copy may still be under way; only a new connection is sure to carry none.
    emit signalReconnect(generation, WRITE_FAILED);
}

void CScheduleUnit::clearAllFileCopy()
{
    std::lock_guard<std::mutex> lock(fileMutex);
    for (auto& entry : copyFiles) {
        entry.second->file.close();
        entry.second->file.remove();
    }
    copyFiles.clear();
}

bool CScheduleUnit::fileKey(const QString& path, FILE_INDEX* key)
{
    bool flag = false;
    if (!CBackupPaths::getFileDateTime(path, key->channel, key->date, key->time, flag))
        return false;
    key->flag = flag ? 1 : 0;
    return true;
}

void CScheduleUnit::slotCopyRefused(QString _fileName, int _generation)
{
    if (_generation != m_generation)
        return;
    setFailure(COPY_REFUSED);
    FILE_INDEX key;
    if (!fileKey(_fileName, &key))
        return;
    {
        // The file stays queued and holds its day back; it is asked for again after the next listing.
        std::lock_guard<std::mutex> listLock(listMutex);
        copyList.erase(std::remove_if(copyList.begin(), copyList.end(),
                                      [&](const FILE_INDEX& c) { return sameFile(c, key); }),
                       copyList.end());
        m_refusedFiles.append(key);
    }
}

void CScheduleUnit::slotFileCopyCompleted(QString _fileName, int _generation)
{
    if (_generation != m_generation)
        return;
    FILE_INDEX key;
    if (!fileKey(_fileName, &key))
        return;

    {
        std::lock_guard<std::mutex> indexLock(indexMutex);
        std::lock_guard<std::mutex> listLock(listMutex);
        const auto copied = std::find_if(copyList.begin(), copyList.end(),
                                         [&](const FILE_INDEX& c) { return sameFile(c, key); });
        if (copied == copyList.end())
            return; // its run has ended; the file on disk is found complete by the next one
        const FILE_INDEX done = *copied;
        copyList.erase(copied);
        indexList.erase(std::remove_if(indexList.begin(), indexList.end(),
                                       [&](const FILE_INDEX& e) { return sameEntry(e, done); }),
                        indexList.end());
        doneList.append(done);
        m_copiedFiles.append(done);
        // A file written proves the folder; a file too large stays said while it is queued.
        clearFailure({CANNOT_CONNECT, LOGIN_REFUSED, CONNECTION_LOST, COPY_REFUSED, COPY_STALLED, FOLDER_NOT_WRITABLE});
        updateTooLarge();
    }
    advanceLastBackup();
}

void CScheduleUnit::advanceLastBackup()
{
    FILE_INDEX recorded;
    bool found = false;
    {
        std::lock_guard<std::mutex> indexLock(indexMutex);
        std::lock_guard<std::mutex> listLock(listMutex);
        found = lastBackupDue(&recorded);
        if (found)
            m_copiedFiles.erase(std::remove_if(m_copiedFiles.begin(), m_copiedFiles.end(),
                                               [&](const FILE_INDEX& c) {
                                                   return std::tie(c.date, c.time) < std::tie(recorded.date, recorded.time);
                                               }),
                                m_copiedFiles.end());
    }
    if (found)
        recordLastBackup(recorded, targetPath(recorded), recorded.channel);
}

bool CScheduleUnit::lastBackupDue(FILE_INDEX* recorded)
{
    // Nothing of a day that may still bring a file may be passed: not of a day still queued or
    // being copied, nor of one the listing has yet to ask for or to hear back about.
    int pending = m_oldestUnlistedDate > 0 ? m_oldestUnlistedDate : INT_MAX;
    if (m_indexAnswersDue > 0 && m_listingOldestDate > 0)
        pending = std::min(pending, m_listingOldestDate);
    for (const FILE_INDEX& e : indexList)
        pending = std::min(pending, e.date);
    for (const FILE_INDEX& e : copyList)
        pending = std::min(pending, e.date);
    const SCHEDULE_DB_ITEM item = getScheduleItem();
    bool found = false;
    for (const FILE_INDEX& c : m_copiedFiles) {
        if (c.date >= pending
            || std::tie(c.date, c.time) <= std::tie(item.lastbackupdate, item.lastbackuptime))
            continue;
        if (!found || std::tie(c.date, c.time) > std::tie(recorded->date, recorded->time)) {
            *recorded = c;
            found = true;
        }
    }
    return found;
}

void CScheduleUnit::recordLastBackup(const FILE_INDEX& done, const QString& path, int channel)
{
    const SCHEDULE_DB_ITEM expected = getScheduleItem();
    if (CScheduleDB::updateScheduleLastBackup(&dbManager.db, expected, done.date, done.time, path)) {
        std::lock_guard<std::mutex> lock(itemMutex);
        scheduleItem.lastbackupdate = done.date;
        scheduleItem.lastbackuptime = done.time;
        dbCopyText(scheduleItem.lastfilename, path.toUtf8().constData());
    } else {
        // The row was changed meanwhile (or removed): it keeps what it holds now, and a new
        // schedule starts the run afresh.
        bool changed = false;
        readRows(&changed);
        if (changed) {
            runStop();
            runStart();
        }
    }
    emit signalFileCopyCompleted(this, channel);
}

void CScheduleUnit::slotFileCopyCheckTimer()
{
    bool stalled = false;
    {
        std::lock_guard<std::mutex> lock(fileMutex);
        for (const auto& entry : copyFiles) {
            std::atomic<int>& count = noDataCount[entry.first];
            if (count >= m_param.stallChecks)
                stalled = true;
            else
                ++count;
        }
    }
    // A stalled copy is not complete: the run starts afresh on a new connection at the
    // manager's next check, and the file is copied again.
    if (stalled) {
        runStop();
        setFailure(COPY_STALLED);
    }
}

QSet<QString> CScheduleUnit::writingFiles()
{
    QSet<QString> writing;
    std::lock_guard<std::mutex> lock(fileMutex);
    for (const auto& entry : copyFiles)
        writing.insert(entry.second->file.fileName());
    return writing;
}

std::vector<std::pair<QString, QStringList>> CScheduleUnit::backupDays() const
{
    std::vector<std::pair<QString, QStringList>> out;
    if (backupPath.isEmpty())
        return out;
    static const QRegularExpression dayName(QStringLiteral("^\\d{8}$"));
    const QDir site(backupPath);
    for (const QString& day : site.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name)) {
        if (!dayName.match(day).hasMatch())
            continue; // not a folder of this tool
        const QString folder = site.filePath(day);
        QStringList files;
        for (const QString& file : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name))
            files.append(folder + QLatin1Char('/') + file);
        out.emplace_back(folder, files);
    }
    return out;
}

long long CScheduleUnit::removableBytes(const QSet<QString>& writing) const
{
    long long total = 0;
    for (const auto& day : backupDays())
        for (const QString& file : day.second)
            if (!writing.contains(file))
                total += QFileInfo(file).size();
    return total;
}

bool CScheduleUnit::autoDelete(long long needed, const QSet<QString>& writing)
{
    while (checkDiskSpace() < needed) {
        bool removed = false;
        for (const auto& day : backupDays()) {
            if (day.second.isEmpty()) {
                removed = QDir().rmdir(day.first);
            } else {
                for (const QString& file : day.second) {
                    if (!writing.contains(file) && QFile::remove(file)) {
                        removed = true;
                        break;
                    }
                }
            }
            if (removed)
                break;
        }
        if (!removed)
            break;
    }
    return checkDiskSpace() >= needed;
}
