// Record bars of a backup folder: the day indexes (.ttx) of the focused channel, read on the
// GUI thread when the focused folder or channel changes.
#include "UCTimeTableWidget.h"

#include "IndexCache.h"
#include "KESWIN_STRUCTURE.h"
#include "UCTimeTableDayRuns.h"
#include "UCTimeTableGraphicsView.h"
#include "UCUtility.h"

#include <QDir>
#include <QFileInfo>

void UCTimeTableWidget::setCurSiteChannelInfo(QString path, int channel)
{
    mSiteId = -1;
    changeFocus(path, channel);
}

void UCTimeTableWidget::changeFocus(QString path, int channel)
{
    mSiteId = 0;
    if (path == mFolderPath && channel == mChannel)
        return;
    if (!mTimeTableView)
        return;
    // The view's clear signal makes the widget forget what it showed; set it again after.
    mTimeTableView->clearRecordDataList(false);
    mSiteId = 0;
    mFolderPath = path;
    mChannel = channel;

    const QFileInfo info(path);
    if (!info.exists())
        return;
    // One opened file stands for the indexes of the folder that holds it.
    const bool fileRoad = !info.isDir();
    const QDir dir(fileRoad ? info.path() : path);
    QFileInfoList entries;
    if (QFileInfo(dir.path()).isDir())
        entries = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);

    QDateTime spanStart, spanEnd;
    bool found = false;
    QStringList paths;
    for (const QFileInfo& entry : entries)
        if (entry.fileName().toLower().contains(QLatin1String(".ttx")))
            paths << dir.filePath(entry.fileName());
    // A folder that cannot be written has its indexes in the user's index cache.
    if (!entries.isEmpty())
        paths << IndexCache::cachedIndexesOf(dir.path());
    KESWIN_STRUCTURE::OSTREL_TTXFILE index;
    for (const QString& indexPath : qAsConst(paths)) {
        // Damaged, truncated and empty indexes are skipped: that file shows nothing.
        if (!index.readFile(indexPath) || index.channel != channel)
            continue;
        const QDateTime dayStart = UCUtility::getDateTimeFromInt(index.date, 0);
        const QDateTime dayEnd = UCUtility::getDateTimeFromInt(index.date, 235959);
        if (!dayStart.isValid() || !dayEnd.isValid())
            continue;
        spanStart = dayStart;
        spanEnd = dayEnd;
        found = true;
        for (const RecordDataItem& run : UCTimeTableDayRuns::build(index.recordTypes, dayStart, fileRoad, dayStart, dayEnd))
            mTimeTableView->appendRecordDataList(new RecordDataItem(run));
    }

    if (found) {
        mRecordStart = spanStart;
        mRecordEnd = spanEnd;
        setStartEndRecordTime(0, 0, spanStart, spanEnd);
    } else {
        const QDate today = QDate::currentDate();
        setStartEndRecordTime(0, 0, QDateTime(today, QTime(0, 0, 0), Qt::LocalTime),
                              QDateTime(today, QTime(23, 59, 59), Qt::LocalTime));
    }
}
