// The recorded span of the selected view's site (from the file site itself, or from a recorder's
// range cache file), its month calendar, and the record-date and thumbnail requests the tab
// forwards to it, with the release of the record-date copies the tab keeps and of a site's
// snapshot and record-date sources once nothing is queued at them.
#include "UCDisplayFrame.h"

#include "RecorderCacheFolder.h"
#include "UCUtility.h"

#include <QFile>
#include <QLockFile>
#include <QMutexLocker>
#include <QtEndian>

namespace {

// oldest date, oldest time, latest date, latest time: four little-endian ints.
constexpr int kRangeBytes = 16;

enum class End { Oldest, Latest };

void setFromInts(QDateTime& t, int date, int time)
{
    t.setDate(QDate(date / 10000, date % 10000 / 100, date % 100));
    t.setTime(QTime(time / 10000, time % 10000 / 100, time % 100));
}

// The first site of the views that has the id, or null.
ISite* siteOfId(const QList<IDPWidget*>& views, unsigned long long siteId)
{
    for (IDPWidget* view : views) {
        ISite* site = view->getISitePtr(0);
        const OPENSITEPARAM* param = site ? site->getOpenSiteParam() : nullptr;
        if (param && param->siteId == siteId)
            return site;
    }
    return nullptr;
}

// Frees a site's snapshot or record-date source once nothing is queued at it.
void freeIfIdle(ISite* site, int (ISite::*queued)(), void (ISite::*free)())
{
    if (site && (site->*queued)() == 0)
        (site->*free)();
}

// Answers one end of the recorded span of the site; see the tab's two getters.
bool recordedEnd(ISite* site, End end, QDateTime& t)
{
    if (!site || !site->getOpenSiteParam())
        return false;
    const OPENSITEPARAM param(*site->getOpenSiteParam());
    if (param.openMode == OPENSITEPARAM::OPEN_BACKUP_FILE) {
        int date = 0;
        int time = 0;
        const bool known = end == End::Oldest ? site->getOldestRecordedTime(date, time)
                                              : site->getLatestRecordedTime(date, time);
        // A damaged index may answer with no usable date; then nothing is known.
        if (!known || !QDate(date / 10000, date % 10000 / 100, date % 100).isValid())
            return false;
        setFromInts(t, date, time);
        return true;
    }
    const QString folder = recorderCacheFolder(QString::fromStdString(param.mac));
    // A MAC text that is no folder name has no cache: nothing is known, as without a file.
    if (folder.isEmpty())
        return end == End::Latest;
    const QString path = folder + "/global";
    QLockFile locker(path + "_locker");
    locker.lock();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return end == End::Latest;
    const QByteArray bytes = file.readAll();
    file.close();
    if (bytes.size() >= kRangeBytes) {
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
        const int oldestDate = qFromLittleEndian<qint32>(p);
        const int oldestTime = qFromLittleEndian<qint32>(p + 4);
        const int latestDate = qFromLittleEndian<qint32>(p + 8);
        const int latestTime = qFromLittleEndian<qint32>(p + 12);
        if (oldestDate != 0 && latestDate != 0)
            t = end == End::Oldest ? UCUtility::getDateTimeFromInt(oldestDate, oldestTime)
                                   : UCUtility::getDateTimeFromInt(latestDate, latestTime);
    }
    return true;
}

} // namespace

bool UCDisplayFrame::getOldestRecordedTime(QDateTime& time)
{
    return recordedEnd(selectedSite(), End::Oldest, time);
}

bool UCDisplayFrame::getLatestRecordedTime(QDateTime& time)
{
    return recordedEnd(selectedSite(), End::Latest, time);
}

bool UCDisplayFrame::requestCalendar(int monthKey)
{
    ISite* site = selectedSite();
    if (!site)
        return false;
    site->reqCalendar(monthKey);
    return true;
}

bool UCDisplayFrame::getCalendar(unsigned long long, void* out)
{
    ISite* site = selectedSite();
    if (!site)
        return false;
    site->getCalendar(out);
    return true;
}

void UCDisplayFrame::requestThumb(QList<QDateTime> times)
{
    ISite* site = selectedSite();
    if (!site)
        return;
    removeSnapShot(nullptr);
    site->prepareSnapshot();
    const int channel = mSelectedWidgetList.first()->getChannel(0);
    for (const QDateTime& t : qAsConst(times)) {
        const QDate d = t.date();
        const QTime c = t.time();
        site->addSnapshot(d.year() * 10000 + d.month() * 100 + d.day(), c.hour() * 10000 + c.minute() * 100 + c.second(),
                          channel, false, 3);
    }
    site->requestSnapshot();
}

void UCDisplayFrame::prepareRecDateInfo()
{
    if (ISite* site = selectedSite())
        site->prepareRecordDateInfo();
}

void UCDisplayFrame::addRecDateInfo(int a, int b, int c, int d)
{
    ISite* site = selectedSite();
    if (!site)
        return;
    removeSnapShot(nullptr);
    site->addRecordDateInfo(a, b, c, d);
}

void UCDisplayFrame::requestRecDateInfo()
{
    ISite* site = selectedSite();
    if (!site)
        return;
    removeSnapShot(nullptr);
    site->requestRecordDateInfo();
}

void UCDisplayFrame::removeRecDateInfo(RECDATEINFO* info)
{
    QMutexLocker lock(&mRecDateInfoMutex);
    auto release = [](RECDATEINFO* r) {
        delete[] r->entries;
        delete r;
    };
    if (!info) {
        for (RECDATEINFO* r : qAsConst(mRecDateInfoList))
            release(r);
        mRecDateInfoList.clear();
        return;
    }
    if (mRecDateInfoList.removeOne(info))
        release(info);
}

void UCDisplayFrame::slotDestroyThumbSession(unsigned long long siteId, unsigned long long)
{
    if (mIsClosing)
        return;
    freeIfIdle(siteOfId(mWidgetList, siteId), &ISite::getSnapshotQueueCount, &ISite::destroySnapshotSource);
}

void UCDisplayFrame::slotDestroyRecDateInfoSession(unsigned long long siteId, unsigned long long)
{
    if (mIsClosing)
        return;
    freeIfIdle(siteOfId(mWidgetList, siteId), &ISite::getRecordDateInfoQueueCount,
               &ISite::destroyRecordDateInfoSource);
}
