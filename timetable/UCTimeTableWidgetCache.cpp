// Record bars from the per-site cache of per-minute record types. The cache reader is not built
// yet: a site id reads nothing; the folder road behind the same operations works.
#include "UCTimeTableWidget.h"

#include "UCTimeTableGraphicsView.h"

bool UCTimeTableWidget::setCurSiteChannelInfo(long long siteId, int channel)
{
    mFolderPath.clear();
    return changeFocus(siteId, channel, mPendingAppend, mPendingForce);
}

bool UCTimeTableWidget::changeFocus(long long, int, bool, bool)
{
    return false;
}

void UCTimeTableWidget::getAllRecordData(long long, bool, bool)
{
}

void UCTimeTableWidget::viewAll()
{
}

void UCTimeTableWidget::timeTableRecUpdate()
{
    if (!mTimeTableView)
        return;
    if (mFolderPath.isEmpty())
        changeFocus(mSiteId, mChannel, false, true);
    else
        changeFocus(mFolderPath, mChannel);
}

void UCTimeTableWidget::timeTableRecAutoUpdate()
{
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
    if (mPendingAppend)
        mPendingAppend = false;
    else
        mPendingForce = false;
}
