/*
 * Reads a time span and per-day blocks of type bytes from one folder, trying for a lock file
 * beside each file first. Once taken, the lock of openGlobal() stays until close(), the next
 * openGlobal() or destruction, also when the file turns out missing or invalid; the span counts
 * only after Valid. readDay() needs no openGlobal(): it locks just its own file and lets go before
 * returning.
 */
#include "UCTimeTableSiteCache.h"

#include "RecorderCacheFolder.h"

#include "CConfiguration.h"
#include "UCTimeTableDayRuns.h"
#include "UCUtility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

// The wait applies to each file on its own, so reading several locked days can hold up the caller
// for 5 seconds each time.
int UCTimeTableSiteCache::lockWaitMs = 5000;

namespace {

constexpr int kGlobalSize = 16;

// Takes the lock of a file; a folder where no lock file can be made is read without one.
bool lockFor(QLockFile& lock)
{
    // A lock file older than 30 seconds counts as left over, so a writer that died cannot keep
    // readers out for good.
    lock.setStaleLockTime(30000);
    if (lock.tryLock(UCTimeTableSiteCache::lockWaitMs))
        return true;
    return lock.error() == QLockFile::PermissionError;
}

// Reads at most max bytes of a regular file; pipes and devices are never opened.
bool readBounded(const QString& path, int max, QByteArray& out)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // A shorter file gives fewer bytes without failing, so both callers check the size; a longer
    // one is cut, and its first max bytes pass.
    out = f.read(max);
    f.close();
    return true;
}

} // namespace

QString UCTimeTableSiteCache::folderOf(const QString& mac)
{
    return recorderCacheFolder(mac);
}

UCTimeTableSiteCache::UCTimeTableSiteCache(const QString& folder) : mFolder(folder)
{
}

UCTimeTableSiteCache::~UCTimeTableSiteCache()
{
    close();
}

UCTimeTableSiteCache::GlobalState UCTimeTableSiteCache::openGlobal()
{
    close();
    if (mFolder.isEmpty())
        return Missing;
    const QString path = mFolder + QStringLiteral("/global");
    mGlobalLock = std::make_unique<QLockFile>(path + QStringLiteral("_locker"));
    if (!lockFor(*mGlobalLock)) {
        mGlobalLock.reset();
        return Missing;
    }
    QByteArray b;
    if (!readBounded(path, kGlobalSize, b))
        return Missing;
    if (b.size() < kGlobalSize)
        return Invalid;
    const auto* p = reinterpret_cast<const uchar*>(b.constData());
    const qint32 startDate = qFromLittleEndian<qint32>(p);
    const qint32 startTime = qFromLittleEndian<qint32>(p + 4);
    const qint32 endDate = qFromLittleEndian<qint32>(p + 8);
    const qint32 endTime = qFromLittleEndian<qint32>(p + 12);
    if (startDate == 0 || endDate == 0 || endDate < startDate)
        return Invalid;
    mStart = UCUtility::getDateTimeFromInt(startDate, startTime);
    mEnd = UCUtility::getDateTimeFromInt(endDate, endTime);
    // Numbers that make no date or time bound nothing.
    if (!mStart.isValid() || !mEnd.isValid())
        return Invalid;
    return Valid;
}

void UCTimeTableSiteCache::close()
{
    if (mGlobalLock)
        mGlobalLock->unlock();
    mGlobalLock.reset();
}

QString UCTimeTableSiteCache::dayFileName(int channel, const QDate& day)
{
    return QStringLiteral("%1_%2").arg(channel).arg(UCUtility::getRecordDateByIntFromData(day));
}

bool UCTimeTableSiteCache::readDay(int channel, const QDate& day, QByteArray& types) const
{
    if (mFolder.isEmpty() || channel < 0 || !day.isValid())
        return false;
    const QString path = mFolder + QLatin1Char('/') + dayFileName(channel, day);
    // Most days of a span have no file: no lock file is made for them.
    if (!QFileInfo(path).isFile())
        return false;
    QLockFile lock(path + QStringLiteral("_locker"));
    if (!lockFor(lock))
        return false;
    QByteArray b;
    const bool ok = readBounded(path, UCTimeTableDayRuns::MINUTES, b) && b.size() == UCTimeTableDayRuns::MINUTES;
    lock.unlock();
    // types is written only on success, so the caller's bytes survive a failed read.
    if (ok)
        types = b;
    return ok;
}
