// Closing one view of the tab: each of its channels that no other view shows is closed at its
// site, and a site left with no open channel is ended, logged and freed. The recorder roads use
// it to take back the view a drop on a cell's middle replaces.
#include "UCDisplayFrame.h"

#include "CConfiguration.h"
#include "SYSLOG.h"
#include "UCUtility.h"

#include <QMutexLocker>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

namespace {

// Whether a view other than the given one shows that channel of the site.
bool shownElsewhere(const QList<IDPWidget*>& views, IDPWidget* except, ISite* site, int channel)
{
    for (IDPWidget* view : views) {
        if (view == except)
            continue;
        for (int i = 0; i < view->getTextureItemNum(); ++i)
            if (view->getISitePtr(i) == site && view->getChannel(i) == channel)
                return true;
    }
    return false;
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

} // namespace

void UCDisplayFrame::closeWidget(IDPWidget* view)
{
    if (!view)
        return;
    QMutexLocker lock(&mWidgetMutex);
    mSelectedWidgetList.removeOne(view);
    if (!mWidgetList.contains(view))
        return;
    for (int i = 0; i < view->getTextureItemNum(); ++i) {
        ISite* site = view->getISitePtr(i);
        const int channel = view->getChannel(i);
        if (!site || shownElsewhere(mWidgetList, view, site, channel))
            continue;
        site->closeChannel(channel);
        emit signalDisplayFrameToMain(this, 0, quint64(channel));
        if (!site->isDisconnectedAll())
            continue;
        const OPENSITEPARAM* param = site->getOpenSiteParam();
        const unsigned long long siteId = param ? param->siteId : 0;
        UCUtility::writeLog(&mDBLogManager.db, SYSLOG::SYSLOG_SITE_DISCONNECT, configuration.LAST_EL1,
                            param ? QString::fromStdString(param->siteName) : QString(),
                            param ? QString::fromStdString(param->siteUrl) : QString(), -1, QString());
        for (IDPWidget* other : qAsConst(mWidgetList))
            for (int j = 0; j < other->getTextureItemNum(); ++j)
                if (other->getISitePtr(j) == site)
                    other->setSiteInfo(nullptr, 0, j);
        releaseSite(site);
        emit signalDisplayFrameToMain(this, 0, siteId);
    }
    mWidgetList.removeOne(view);
    mViewCount.store(mWidgetList.size());
    for (IDPWidget** pointer : {&mHoverWidget, &mFocusedWidget, &mDragWidget, &mResizeWidget, &mLongPressWidget,
                                &mPopupWidget, &mFullScreenWidget})
        if (*pointer == view)
            *pointer = nullptr;
    mLayout->clearWidget(view, nullptr);
    QObject* widget = dynamic_cast<QObject*>(view);
    dropAnimationsOf(mAnimationGroup, widget);
    dropAnimationsOf(mAnimationGroup2, widget);
    DestroyDPWidget(&view);
}
