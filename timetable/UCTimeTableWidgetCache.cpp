// Record bars from the per-site cache of per-minute record types that the recorder software keeps
// in the settings folder; this side only reads it.
#include "UCTimeTableWidget.h"

#include "DBItems.h"
#include "UCTimeTableDayRuns.h"
#include "UCTimeTableGraphicsView.h"
#include "UCTimeTableSiteCache.h"

namespace {

// Bounds on what a site row or a cache file can make the widget read.
constexpr int kMaxDays = 1100;
constexpr int kMaxChannels = 256;

// Gives the cache folder of a site, or an empty string for an id of zero or less and for a site
// without a row. In both failing cases channels is left as it was, so callers set it beforehand.
QString cacheFolderOf(CDBManager& db, long long siteId, int* channels)
{
    if (siteId <= 0)
        return QString();
    SITE_DB_ITEM item;
    if (!db.getSiteItem(static_cast<unsigned long long>(siteId), &item))
        return QString();
    // A bad row cannot drive the channel loop out of range: a camera count of -3 becomes 0 and 300
    // becomes 256.
    if (channels)
        *channels = qBound(0, item.totalcamera, kMaxChannels);
    // The length is bounded by the field itself, so a mac that fills its array without a
    // terminating zero is not read past its end.
    return UCTimeTableSiteCache::folderOf(QString::fromUtf8(item.mac, int(qstrnlen(item.mac, sizeof item.mac))));
}

bool hasRow(CDBManager& db, long long siteId)
{
    if (siteId <= 0)
        return false;
    SITE_DB_ITEM item;
    return db.getSiteItem(static_cast<unsigned long long>(siteId), &item);
}

// Midnight is built from the date rather than by subtracting seconds, so days of 23 or 25 hours at
// a clock change still start correctly.
QDateTime dayOf(const QDateTime& t)
{
    return QDateTime(t.date(), QTime(0, 0, 0), Qt::LocalTime);
}

} // namespace

bool UCTimeTableWidget::setCurSiteChannelInfo(long long siteId, int channel)
{
    // With the folder path empty, slotUpdate and timeTableRecUpdate take the site branch again
    // instead of the backup folder.
    mFolderPath.clear();
    return changeFocus(siteId, channel, mPendingAppend, mPendingForce);
}

// Shows one channel of a site. With append the existing bars stay and reading resumes at the last
// cached day; with force the same site and channel are read again. False means no view, no site
// row or no global file.
bool UCTimeTableWidget::changeFocus(long long siteId, int channel, bool append, bool force)
{
    // This has to run before mSiteId is assigned below: it compares the new id with mSiteId to
    // tell whether the site-wide bars are already loaded.
    getAllRecordData(siteId, append, force);
    if (!force && !append && siteId == mSiteId && channel == mChannel)
        return true;
    if (!mTimeTableView)
        return false;

    QDateTime viewStart, viewEnd;
    mTimeTableView->getStartEndTime(viewStart, viewEnd);
    if (!append)
        mTimeTableView->clearRecordDataList(false);
    if (!hasRow(mDBManager, siteId))
        return false;
    mSiteId = siteId;
    mChannel = channel;

    UCTimeTableSiteCache cache(cacheFolderOf(mDBManager, siteId, nullptr));
    const UCTimeTableSiteCache::GlobalState state = cache.openGlobal();
    if (state == UCTimeTableSiteCache::Missing)
        return false;
    if (state == UCTimeTableSiteCache::Invalid) {
        mTimeTableView->clear();
        return true;
    }
    const QDateTime globalEnd = cache.globalEnd();

    QDateTime day = dayOf(viewStart);
    // Append mode skipped the full clear, so the last cached day is cleared before it is read
    // again; otherwise its bars would be added twice.
    if (append) {
        day = dayOf(globalEnd);
        mTimeTableView->clearRecordDataList(day, false);
    }
    // The end is inclusive: a view from the 1st at 10:00 to the 3rd at 00:00 reads three days. The
    // counter stops a damaged or huge span after kMaxDays files.
    for (int n = 0; day.isValid() && viewEnd.isValid() && day <= viewEnd && n < kMaxDays; ++n) {
        QByteArray types;
        if (cache.readDay(channel, day.date(), types)) {
            const auto runs = UCTimeTableDayRuns::build(reinterpret_cast<const quint8*>(types.constData()), day, true,
                                                        viewStart, globalEnd);
            for (const RecordDataItem& run : runs)
                mTimeTableView->appendRecordDataList(new RecordDataItem(run));
        }
        day = dayOf(day.addDays(1));
    }
    if (viewStart < viewEnd)
        setStartEndRecordTime(siteId, channel, viewStart, viewEnd);
    cache.close();
    return true;
}

// Builds the bars that stand for the whole site by merging the channels minute by minute. It
// leaves mSiteId alone; changeFocus sets that afterwards.
void UCTimeTableWidget::getAllRecordData(long long siteId, bool append, bool force)
{
    if (!force && !append && siteId == mSiteId)
        return;
    if (!mTimeTableView)
        return;
    QDateTime viewStart, viewEnd;
    mTimeTableView->getStartEndTime(viewStart, viewEnd);
    if (!append)
        mTimeTableView->clearRecordDataList(true);
    if (!hasRow(mDBManager, siteId))
        return;
    int channels = 0;
    UCTimeTableSiteCache cache(cacheFolderOf(mDBManager, siteId, &channels));
    const UCTimeTableSiteCache::GlobalState state = cache.openGlobal();
    if (state == UCTimeTableSiteCache::Missing)
        return;
    if (state == UCTimeTableSiteCache::Invalid) {
        mTimeTableView->clear();
        return;
    }
    const QDateTime globalEnd = cache.globalEnd();

    QDateTime day = dayOf(viewStart);
    if (append) {
        day = dayOf(globalEnd);
        mTimeTableView->clearRecordDataList(day, true);
    }
    for (int n = 0; day.isValid() && viewEnd.isValid() && day <= viewEnd && n < kMaxDays; ++n) {
        // Each minute starts at 0 and keeps the largest signed type. Channels holding 2 and 5 give
        // 5; a byte of 200 counts as -56 and leaves the 0 in place.
        QByteArray merged(UCTimeTableDayRuns::MINUTES, '\0');
        bool any = false;
        for (int c = 0; c < channels; ++c) {
            QByteArray types;
            if (!cache.readDay(c, day.date(), types))
                continue;
            any = true;
            // Types compare as signed bytes: the top values lose to every positive one.
            for (int k = 0; k < UCTimeTableDayRuns::MINUTES; ++k)
                if (static_cast<qint8>(types[k]) > static_cast<qint8>(merged[k]))
                    merged[k] = types[k];
        }
        // A day without files has no bars: skip the minute walk.
        if (any) {
            const auto runs = UCTimeTableDayRuns::build(reinterpret_cast<const quint8*>(merged.constData()), day, true,
                                                        viewStart, globalEnd);
            for (const RecordDataItem& run : runs)
                mTimeTableView->appendAllRecordDataList(new RecordDataItem(run));
        }
        day = dayOf(day.addDays(1));
    }
    cache.close();
}

void UCTimeTableWidget::viewAll()
{
    if (!hasRow(mDBManager, mSiteId))
        return;
    UCTimeTableSiteCache cache(cacheFolderOf(mDBManager, mSiteId, nullptr));
    // A missing or damaged global file keeps the span read before.
    if (cache.openGlobal() == UCTimeTableSiteCache::Valid) {
        mCacheStart = cache.globalStart();
        mCacheEnd = cache.globalEnd();
    }
    cache.close();
    // Nothing read yet: the view keeps its span rather than taking an empty one.
    if (!mCacheStart.isValid() || !mCacheEnd.isValid())
        return;
    // The span goes first because the reload that follows takes its days from the view's start and
    // end times.
    setStartEndRecordTime(mSiteId, 0, mCacheStart, mCacheEnd);
    timeTableRecUpdate();
    if (mTimeTableView)
        mTimeTableView->setTableZoomInOut(-1.0, mLastMousePos, true);
}

void UCTimeTableWidget::timeTableRecUpdate()
{
    if (!mTimeTableView)
        return;
    // Forced without append, so the unchanged site and channel do not end the call early.
    if (mFolderPath.isEmpty())
        changeFocus(mSiteId, mChannel, false, true);
    else
        changeFocus(mFolderPath, mChannel);
}

void UCTimeTableWidget::timeTableRecAutoUpdate()
{
    // Calls in quick succession collapse into one update: calls at 0, 150 and 300 ms let the timer
    // expire at 500 ms.
    mUpdateTimer.stop();
    mUpdateTimer.start(200);
}

void UCTimeTableWidget::slotUpdate()
{
    mUpdateTimer.stop();
    if (!mTimeTableView)
        return;
    if (!mFolderPath.isEmpty()) {
        changeFocus(mFolderPath, mChannel);
        return;
    }
    changeFocus(mSiteId, mChannel, mPendingAppend, mPendingForce);
    // One flag is used up per run. When both are set, this run appends and the forced full read
    // stays pending for the next one.
    if (mPendingAppend)
        mPendingAppend = false;
    else
        mPendingForce = false;
}
