// The display tab's closing: single views, the selection, whole sites and the whole tab. A site
// that no view shows any more is ended (its threads joined) and destroyed, with a log row.
#include "UCDisplayFrame.h"

#include "CConfiguration.h"
#include "IGridView.h"
#include "SitePlayModes.h"
#include "SYSLOG.h"
#include "UCRecorderReconnect.h"
#include "UCUtility.h"
#include "UCWidgetUtility.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QMutexLocker>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QThread>

namespace {

UCDisplayFrame::PLAYMODE modeOf(ISite* site)
{
    const OPENSITEPARAM* param = site->getOpenSiteParam();
    return playModeOfSite(param ? param->openMode : -1);
}

// Takes the animations of a view out of a group, so the group does not run them on a freed view.
void dropAnimationsOf(QParallelAnimationGroup* group, QObject* view)
{
    if (!group || !view)
        return;
    for (int i = group->animationCount() - 1; i >= 0; --i) {
        auto* animation = qobject_cast<QPropertyAnimation*>(group->animationAt(i));
        if (animation && animation->targetObject() == view)
            delete group->takeAnimation(i);
    }
}

void writeDisconnectLog(CDBLogManager& log, ISite* site)
{
    const OPENSITEPARAM* param = site->getOpenSiteParam();
    const QString name = param ? QString::fromStdString(param->siteName) : QString();
    const QString address = param ? QString::fromStdString(param->siteUrl) : QString();
    UCUtility::writeLog(&log.db, SYSLOG::SYSLOG_SITE_DISCONNECT, configuration.LAST_EL1, name, address,
                        -1, QString());
}

} // namespace

bool UCDisplayFrame::isExistOtherWidget(IDPWidget* view, ISite* site, int channel, PLAYMODE mode)
{
    if (!site)
        return false;
    const OPENSITEPARAM* param = site->getOpenSiteParam();
    for (IDPWidget* other : qAsConst(mWidgetList)) {
        if (other == view)
            continue;
        if (!param || param->openMode != siteModeOf(mode))
            return false;
        for (int i = 0; i < other->getTextureItemNum(); ++i)
            if (other->getISitePtr(i) == site && other->getChannel(i) == channel)
                return true;
    }
    return false;
}

void UCDisplayFrame::resetViewsOfSite(ISite* site)
{
    // Every picture of a view: a panorama shows a site at any of its items.
    for (IDPWidget* view : qAsConst(mWidgetList)) {
        if (view->getISitePtr(0) == site) {
            view->setSiteInfo(nullptr, 0, -1);
            continue;
        }
        for (int i = 1; i < view->getTextureItemNum(); ++i)
            if (view->getISitePtr(i) == site)
                view->setSiteInfo(nullptr, 0, i);
    }
    noteAudioFocus();
}

void UCDisplayFrame::releaseSite(ISite* site)
{
    if (!site)
        return;
    site->EndRead();
    site->Destroy();
    // Its threads are joined: nothing more can be queued for it.
    mReconnect->forgetSiteRequests(site);
    removeSiteIdList(site);
    DestroySite(&site);
}

void UCDisplayFrame::endSite(ISite* site, bool signalSite)
{
    const OPENSITEPARAM* param = site->getOpenSiteParam();
    const unsigned long long siteId = param ? param->siteId : 0;
    writeDisconnectLog(mDBLogManager, site);
    resetViewsOfSite(site);
    // Joins the clock, pump, scan, decode and audio threads (none of them waits for the view
    // list), then forgets what they queued for reconnection.
    releaseSite(site);
    if (signalSite)
        emit signalDisplayFrameToMain(this, 0, siteId);
}

void UCDisplayFrame::closeSiteChannels(IDPWidget* view, bool signalChannels)
{
    // Taken first: ending a site clears the items of its views, this one's too, and a later item
    // of another site would then never be closed.
    QList<QPair<ISite*, int>> items;
    for (int i = 0; i < view->getTextureItemNum(); ++i)
        if (ISite* site = view->getISitePtr(i))
            items.append({site, view->getChannel(i)});
    QList<ISite*> ended;
    for (const auto& item : qAsConst(items)) {
        ISite* site = item.first;
        const int channel = item.second;
        if (ended.contains(site) || isExistOtherWidget(view, site, channel, modeOf(site)))
            continue;
        site->closeChannel(channel);
        if (signalChannels)
            emit signalDisplayFrameToMain(this, 0, static_cast<unsigned long long>(channel));
        if (site->isDisconnectedAll()) {
            ended.append(site);
            endSite(site, true);
        }
    }
}

void UCDisplayFrame::dropView(IDPWidget* view)
{
    mWidgetList.removeAll(view);
    mFrameRouting.setViewCount(mWidgetList.size());
    forgetView(view);
    mLayoutHistory.forgetView(view);
    mBottomTexts.forget(view);
    if (mLayout)
        mLayout->clearWidget(static_cast<IGridView*>(view), nullptr);
    QObject* widget = dynamic_cast<QObject*>(view);
    dropAnimationsOf(mAnimationGroup, widget);
    dropAnimationsOf(mAnimationGroup2, widget);
    DestroyDPWidget(&view);
}

void UCDisplayFrame::forgetView(IDPWidget* view)
{
    IDPWidget** pointers[] = {&mHoverWidget, &mFocusedWidget, &mDragWidget, &mResizeWidget,
                              &mLongPressWidget, &mPopupWidget, &mFullScreenWidget};
    for (IDPWidget** p : pointers) {
        if (*p != view)
            continue;
        if (p == &mFullScreenWidget)
            setGlwidgetStopDisplay(false, view);
        *p = nullptr;
    }
    noteAudioFocus();
}

void UCDisplayFrame::closeWidget(IDPWidget* view)
{
    if (!view)
        return;
    if (view == mFullScreenWidget) {
        view->setFullScreen(false, QRect());
        setGlwidgetStopDisplay(false, view);
    }
    // A view a Control press selected twice is listed twice.
    mSelectedWidgetList.removeAll(view);
    if (mWidgetList.contains(view)) {
        closeSiteChannels(view, true);
        dropView(view);
    }
    fitDisplay(mAnimationGroup2, QEasingCurve::Type(6));
}

void UCDisplayFrame::closeSite(ISite* site)
{
    if (!site)
        return;
    auto firstSiteIs = [site](IDPWidget* view) {
        return view->getTextureItemNum() > 0 && view->getISitePtr(0) == site;
    };
    for (int i = mSelectedWidgetList.size() - 1; i >= 0; --i)
        if (firstSiteIs(mSelectedWidgetList[i]))
            mSelectedWidgetList.removeAt(i);
    // Once the site is ended its views no longer name it: they are picked out first.
    QList<IDPWidget*> views;
    for (IDPWidget* view : qAsConst(mWidgetList))
        if (firstSiteIs(view))
            views.append(view);
    for (IDPWidget* view : qAsConst(views)) {
        closeSiteChannels(view, false);
        dropView(view);
    }
    fitDisplay(mAnimationGroup2, QEasingCurve::Type(6));
    if (mSelectedWidgetList.isEmpty()) {
        if (mWidgetList.isEmpty())
            closeAll();
        else
            setWidgetSelected(mWidgetList.first());
    }
}

void UCDisplayFrame::closeSelectedChannels()
{
    const QList<IDPWidget*> selected = mSelectedWidgetList;
    for (IDPWidget* view : selected)
        closeWidget(view);
    clearSelectedWidgets();
    if (!mWidgetList.isEmpty())
        setWidgetSelected(mWidgetList.first());
}

void UCDisplayFrame::closeSelectedSites()
{
    const QList<IDPWidget*> selected = mSelectedWidgetList;
    for (IDPWidget* view : selected) {
        ISite* site = view->getTextureItemNum() > 0 ? view->getISitePtr(0) : nullptr;
        if (site) {
            closeSite(site);
            break;
        }
    }
    clearSelectedWidgets();
    if (!mWidgetList.isEmpty())
        setWidgetSelected(mWidgetList.first());
}

void UCDisplayFrame::closeAll()
{
    mReconnect->clear();
    mHoverWidget = mFocusedWidget = mDragWidget = mResizeWidget = nullptr;
    mLongPressWidget = mPopupWidget = mFullScreenWidget = nullptr;
    noteAudioFocus();
    const QList<IDPWidget*> views = mWidgetList;
    const int n = views.size();
    emit signalLoadingSetRange(0, n);
    QList<ISite*> seen;
    QList<ISite*> ended;
    for (int i = 0; i < n; ++i) {
        IDPWidget* view = views[i];
        emit signalLoadingSetValue(i);
        // Taken first: ending a site clears the items of the views that show it.
        QList<QPair<ISite*, int>> items;
        for (int j = 0; j < view->getTextureItemNum(); ++j)
            if (ISite* site = view->getISitePtr(j))
                items.append({site, view->getChannel(j)});
        for (const auto& item : qAsConst(items)) {
            ISite* site = item.first;
            // An ended site is freed: a later picture of a panorama may still name it.
            if (ended.contains(site))
                continue;
            const OPENSITEPARAM* param = site->getOpenSiteParam();
            if (!param)
                continue;
            if (!seen.contains(site))
                seen.append(site);
            if (isExistOtherWidget(view, site, item.second, modeOf(site)))
                continue;
            // Every channel of the site, so that it counts as fully closed.
            const unsigned long long mask = param->channelMask;
            for (int c = 0; c < 64; ++c)
                if (mask & (1ull << c))
                    site->closeChannel(c);
            if (mSiteCloseWaitMs > 0)
                QThread::msleep(static_cast<unsigned long>(mSiteCloseWaitMs));
            if (site->isDisconnectedAll()) {
                ended.append(site);
                endSite(site, false);
            }
        }
        mSelectedWidgetList.removeAll(view);
        view->setSiteInfo(nullptr, 0, -1);
        if (mLayout)
            mLayout->clearWidget(static_cast<IGridView*>(view), nullptr);
        mBottomTexts.forget(view);
        DestroyDPWidget(&view);
        mWidgetList.removeAll(views[i]);
        mFrameRouting.setViewCount(mWidgetList.size());
    }
    // A site that still reports open channels has no view left either: its threads must not
    // outlive the views (or the tab) they call back into.
    for (ISite* site : qAsConst(seen))
        if (!ended.contains(site))
            endSite(site, false);
    // A recorder site is registered even while no view shows it.
    QList<ISite*> registered;
    {
        QMutexLocker ids(&mSiteIdMutex);
        registered = mSiteIdList;
    }
    for (ISite* site : qAsConst(registered))
        if (!seen.contains(site))
            endSite(site, false);
    emit signalLoadingSetValue(n);
    mLayoutHistory.clear();
    mWidgetList.clear();
    mFrameRouting.setViewCount(0);
    if (mLayout)
        mLayout->clearAll();
    mSelectedWidgetList.clear();
    removeSiteIdList(nullptr);
    removeSnapShot(nullptr);
    emit signalDisplayFrameToMain(this, 0, 0);
}

void UCDisplayFrame::closeEvent(QCloseEvent* event)
{
    if (mAnimationGroup) {
        mAnimationGroup->stop();
        mAnimationGroup->clear();
        delete mAnimationGroup;
        mAnimationGroup = nullptr;
    }
    closeAll();
    emit signalCloseDisplay(this);
    if (mSelectRectWidget) {
        mSelectRectWidget->close();
        mSelectRectWidget = nullptr;
    }
    delete mLayout;
    mLayout = nullptr;
    QWidget::closeEvent(event);
}

void UCDisplayFrame::removeSnapShot(SNAPSHOT* snapshot)
{
    QMutexLocker lock(&mSnapShotMutex);
    if (!snapshot) {
        for (SNAPSHOT* s : qAsConst(mSnapShotList)) {
            delete[] s->image;
            delete s;
        }
        mSnapShotList.clear();
        return;
    }
    const int at = mSnapShotList.lastIndexOf(snapshot);
    if (at < 0)
        return;
    mSnapShotList.removeAt(at);
    delete[] snapshot->image;
    delete snapshot;
}

void UCDisplayFrame::fitDisplay(QParallelAnimationGroup* group, QEasingCurve::Type easing)
{
    if (!mLayout)
        return;
    if (!group)
        group = mAnimationGroup2;
    setLayoutGeometry(false, QSize(0, 0));
    group->stop();
    group->clear();
    if (mFrameType == FRAME_TYPE_FIXED) {
        relocateCells(group);
        group->start();
        return;
    }
    mLayout->cleanGrid();
    mLayout->calcSize(group, easing);
    for (IDPWidget* view : qAsConst(mWidgetList))
        view->setResizeLock(false);
    group->start();
}

void UCDisplayFrame::setGlwidgetStopDisplay(bool stop, IDPWidget* view)
{
    if (!stop) {
        for (IDPWidget* w : qAsConst(mWidgetList)) {
            if (!w->isFullScreen())
                continue;
            // A view still full screen keeps the others stopped.
            w->setStopDisplay(false);
            for (int i = 0; i < w->getTextureItemNum(); ++i)
                if (ISite* site = w->getISitePtr(i))
                    site->setStopReadStream(w->getChannel(i), false);
            return;
        }
    }
    ISite* own = view && view->getTextureItemNum() > 0 ? view->getISitePtr(0) : nullptr;
    unsigned long long closeMask = 0;
    unsigned long long reopenMask = 0;
    int keptDate = 0;
    int keptTime = 0;
    auto viewShows = [view](int channel) {
        for (int i = 0; i < view->getTextureItemNum(); ++i)
            if (view->getChannel(i) == channel)
                return true;
        return false;
    };
    for (IDPWidget* w : qAsConst(mWidgetList)) {
        if (w == view || (!stop && !w->isShow()))
            continue;
        // Only a view that was stopped can hold an old picture, and only one whose site plays
        // gets a new one to replace the blank: a paused view, one at the end of its data or one
        // that kept drawing keeps the picture it holds.
        if (!stop && w->isStopDisplay() && !w->isEndOfData() && !isSiteHeld(w->getISitePtr(0)))
            w->uploadBlank(true);
        w->setStopDisplay(stop);
        for (int i = 0; i < w->getTextureItemNum(); ++i) {
            ISite* site = w->getISitePtr(i);
            if (!site)
                continue;
            const int channel = w->getChannel(i);
            if (site == own && stop && viewShows(channel))
                continue;
            site->setStopReadStream(channel, stop);
            if (!w->isPlaybackMode() || site != own)
                continue;
            if (stop) {
                closeMask |= 1ull << channel;
                continue;
            }
            int date = 0;
            int time = 0;
            int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
            const int first = view->getChannel(0);
            if (own->getPlayTimeByChannel(first, &date, &time) || own->getPlayTime(&date, &time)) {
            } else if (own->getLastTimeGoto(&y, &mo, &d, &h, &mi, &sec)) {
                date = y * 10000 + mo * 100 + d;
                time = h * 10000 + mi * 100 + sec;
            } else {
                continue;
            }
            keptDate = date;
            keptTime = time;
            reopenMask |= 1ull << channel;
        }
    }
    // File sites keep every channel open; only recorder sites give up hidden streams.
    const OPENSITEPARAM* param = own ? own->getOpenSiteParam() : nullptr;
    if (!own || (param && param->openMode == OPENSITEPARAM::OPEN_BACKUP_FILE))
        return;
    if (closeMask)
        own->closeChannelMask(closeMask);
    if (reopenMask)
        own->openChannelMask(reopenMask, keptDate, keptTime);
}

void UCDisplayFrame::slotCloseWidgetFromLayout(IDPWidget* view)
{
    closeWidget(view);
}

void UCDisplayFrame::slotCloseClicked(IDPWidget* view)
{
    closeWidget(view);
    if (!mSelectedWidgetList.isEmpty())
        return;
    if (mWidgetList.isEmpty())
        closeAll();
    else
        setWidgetSelected(mWidgetList.first());
}

void UCDisplayFrame::slotShortkeyDelete()
{
    if (mSelectedWidgetList.isEmpty())
        return;
    if (UCWidgetUtility::showDialog(tr("Close Channel(s)"), tr("Do you want to close the selected channel(s)?"), 2)
        != QMessageBox::Yes)
        return;
    const QList<IDPWidget*> selected = mSelectedWidgetList;
    for (IDPWidget* view : selected)
        closeWidget(view);
    mSelectedWidgetList.clear();
    if (mWidgetList.isEmpty())
        emit signalDisplayFrameToMain(this, 0, ~0ull);
    else
        setWidgetSelected(mWidgetList.first());
}

int UCDisplayFrame::getChannelCount()
{
    return mWidgetList.size();
}
