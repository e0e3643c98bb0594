// Network failures of recorder sites: the error callback queues a reconnection, a channel reopen
// or an error for the user; the GUI thread replaces a failed site by a new one of the same model,
// or drops it and leaves its views with a message. A site the tab frees takes every request still
// queued for it along, so no later pass reaches a freed site.
#include "UCRecorderReconnect.h"

#include "CConfiguration.h"
#include "DBItems.h"
#include "RECONNECT_ITEM.h"
#include "SiteStatus.h"
#include "UCDisplayFrame.h"
#include "UCRecorderSites.h"

#include <QMutexLocker>
#include <QtDebug>

namespace {

// Network errors waiting for the GUI thread beyond this are dropped: the first ones already
// take the site away.
constexpr int kNetworkErrorQueueLimit = 64;

} // namespace

UCRecorderReconnect::UCRecorderReconnect(UCDisplayFrame& tab, UCRecorderSites& sites)
    : mTab(tab)
    , mSites(sites)
{
    // Emitted on the sites' threads: automatic connections queue them to the GUI thread.
    QObject::connect(&tab, &UCDisplayFrame::signalReconnectStart, &tab, &UCDisplayFrame::slotReconnectStart);
    QObject::connect(&tab, &UCDisplayFrame::signalNetworkError, &tab, &UCDisplayFrame::slotNetworkError);
    QObject::connect(&tab, &UCDisplayFrame::signalReopenP2PChannel, &tab, &UCDisplayFrame::slotReopenP2PChannel);
    QObject::connect(&mReconnectTimer, &QTimer::timeout, &tab, &UCDisplayFrame::slotReconnect);
}

UCRecorderReconnect::~UCRecorderReconnect()
{
    clear();
}

void UCRecorderReconnect::clear()
{
    mReconnectTimer.stop();
    std::lock_guard<std::mutex> lock(mReconnectMutex);
    qDeleteAll(mReconnectList);
    mReconnectList.clear();
}

int UCRecorderReconnect::queuedRequests() const
{
    std::lock_guard<std::mutex> lock(mReconnectMutex);
    return mReconnectList.size();
}

void UCRecorderReconnect::receiveNetworkError(unsigned long long siteId, int channelMask, int code, const char* text,
                                              unsigned long long site)
{
    const bool toUser =
        !configuration.ENABLE_RECONNECT || SiteStatus::isLoginRefused(code) || code == SiteStatus::USER_LIMIT;
    if (!toUser) {
        if (SiteStatus::isLinkLost(code)) {
            bool wake = false;
            {
                std::lock_guard<std::mutex> lock(mReconnectMutex);
                if (mReconnectList.size() >= RECONNECT_QUEUE_LIMIT)
                    return;
                auto* item = new RECONNECT_ITEM;
                item->site = reinterpret_cast<ISite*>(site);
                mReconnectList.append(item);
                // One start request waits for the GUI thread at a time.
                wake = !mReconnectStartQueued;
                mReconnectStartQueued = true;
            }
            if (wake)
                emit mTab.signalReconnectStart();
        } else if (code == SiteStatus::REOPEN_CHANNEL) {
            auto* failed = reinterpret_cast<ISite*>(site);
            bool first = false;
            {
                std::lock_guard<std::mutex> lock(mReconnectMutex);
                first = !mReopenPending.contains(failed);
                mReopenPending[failed] |= unsigned(channelMask);
            }
            if (first)
                emit mTab.signalReopenP2PChannel(site, channelMask);
        }
        return;
    }
    if (mNetworkErrorsQueued.fetch_add(1) >= kNetworkErrorQueueLimit) {
        mNetworkErrorsQueued.fetch_sub(1);
        return;
    }
    emit mTab.signalNetworkError(siteId, code, text ? QString::fromLocal8Bit(text) : QString());
}

void UCRecorderReconnect::slotReconnectStart()
{
    {
        std::lock_guard<std::mutex> lock(mReconnectMutex);
        mReconnectStartQueued = false;
    }
    if (mTab.mIsClosing)
        return;
    mReconnectTimer.start(mReconnectIntervalMs >= 0 ? mReconnectIntervalMs : configuration.RECONNECT_INTERVAL * 1000);
}

void UCRecorderReconnect::forgetSiteRequests(ISite* site)
{
    std::lock_guard<std::mutex> lock(mReconnectMutex);
    for (int i = mReconnectList.size() - 1; i >= 0; --i)
        if (mReconnectList[i]->site == site)
            delete mReconnectList.takeAt(i);
    for (RECONNECT_ITEM* item : qAsConst(mReconnectPass))
        if (item->site == site)
            item->site = nullptr;
    mReopenPending.remove(site);
}

void UCRecorderReconnect::rebindViews(ISite* from, ISite* to)
{
    for (IDPWidget* view : qAsConst(mTab.mWidgetList))
        for (int i = 0; i < view->getTextureItemNum(); ++i) {
            if (view->getISitePtr(i) != from)
                continue;
            const int channel = view->getChannel(i);
            view->setSiteInfo(to, channel, i);
            view->setBottomText(UCScreenBottomMenu::MODE, tr("Try reconnecting"));
            view->pushSizeToSite(to, channel);
            view->uploadBlank(true);
        }
}

ISite* UCRecorderReconnect::replaceFailedSite(RECONNECT_ITEM* item)
{
    ISite* failed = item->site;
    const QList<IDPWidget*> views = mTab.mWidgetList;
    for (IDPWidget* view : views) {
        if (view->getISitePtr(0) != failed)
            continue;
        const OPENSITEPARAM* param = failed->getOpenSiteParam();
        if (!param)
            return nullptr;
        const OPENSITEPARAM copy = *param;
        SITE_DB_ITEM row;
        if (!mTab.mDBManager.getSiteItem(copy.siteId, &row)) {
            // Without its row the site cannot be made again; waiting would hold up the others.
            qWarning().noquote() << QStringLiteral("Display tab: site %1 is no longer in the site database; "
                                                   "it is not reconnected")
                                        .arg(copy.siteId);
            return nullptr;
        }
        ISite* replacement = mSites.makeSite(row.modelgroup);
        if (!replacement)
            continue;
        rebindViews(failed, replacement);
        mTab.releaseSite(failed);
        {
            QMutexLocker ids(&mTab.mSiteIdMutex);
            mTab.mSiteIdList.append(replacement);
        }
        item->param = copy;
        return replacement;
    }
    return nullptr;
}

void UCRecorderReconnect::slotReconnect()
{
    mReconnectTimer.stop();
    if (mTab.mIsClosing)
        return;
    // Taken out whole: the failing sites' threads may queue again while this pass joins them.
    {
        std::lock_guard<std::mutex> lock(mReconnectMutex);
        mReconnectPass.swap(mReconnectList);
    }
    for (int i = 0; i < mReconnectPass.size(); ++i) {
        RECONNECT_ITEM* item = mReconnectPass[i];
        if (item->site)
            item->site = replaceFailedSite(item);
    }
    QList<RECONNECT_ITEM*> pass;
    {
        std::lock_guard<std::mutex> lock(mReconnectMutex);
        pass.swap(mReconnectPass);
    }
    for (RECONNECT_ITEM* item : qAsConst(pass)) {
        if (ISite* site = item->site) {
            mSites.startSite(site, item->param, 0);
            SITE_DB_ITEM row;
            if (mTab.mDBManager.getSiteItem(item->param.siteId, &row))
                mSites.setDetectionAreas(site, row);
        }
        delete item;
    }
}

void UCRecorderReconnect::slotReopenP2PChannel(unsigned long long site)
{
    auto* target = reinterpret_cast<ISite*>(site);
    unsigned mask = 0;
    {
        // Only a request still pending names a site the tab holds; a freed site took its own along.
        std::lock_guard<std::mutex> lock(mReconnectMutex);
        if (!mReopenPending.contains(target))
            return;
        mask = mReopenPending.take(target);
    }
    if (mTab.mIsClosing || !target)
        return;
    const QList<IDPWidget*> views = mTab.mWidgetList;
    // The error reports a mask of channels; each is reopened on the first view that shows it.
    for (int channel = 0; channel < 32; ++channel) {
        if (!(mask & (1u << channel)))
            continue;
        for (IDPWidget* view : views) {
            if (view->getISitePtr(0) != target || view->getChannel(0) != channel)
                continue;
            const OPENSITEPARAM* param = target->getOpenSiteParam();
            const OPENSITEPARAM copy = param ? *param : OPENSITEPARAM();
            const unsigned long long bit = 1ull << channel;
            target->closeChannel(channel);
            target->requestStream(bit, bit, copy.startDate, copy.startTime);
            view->setBottomText(UCScreenBottomMenu::MODE, tr("Try reconnecting P2P"));
            view->uploadBlank(true);
            break;
        }
    }
}

void UCRecorderReconnect::slotNetworkError(unsigned long long siteId, int code, const QString& text)
{
    int queued = mNetworkErrorsQueued.load();
    while (queued > 0 && !mNetworkErrorsQueued.compare_exchange_weak(queued, queued - 1)) {
    }
    if (mTab.mIsClosing)
        return;
    QString message = text;
    if (code == SiteStatus::BAD_PASSWORD)
        message = tr("Password incorrect");
    else if (code == SiteStatus::NO_PERMISSION)
        message = tr("No permission");
    else if (code == SiteStatus::USER_LIMIT)
        message = tr("User count exceeded");

    // Every site of that id (live and playback alike) goes; each view picture that showed one
    // is cleared first, so no view keeps a freed site.
    QList<ISite*> failed;
    for (IDPWidget* view : qAsConst(mTab.mWidgetList))
        for (int i = 0; i < view->getTextureItemNum(); ++i) {
            ISite* site = view->getISitePtr(i);
            const OPENSITEPARAM* param = site ? site->getOpenSiteParam() : nullptr;
            if (param && param->siteId == siteId && !failed.contains(site))
                failed.append(site);
        }
    if (failed.isEmpty())
        return;
    for (IDPWidget* view : qAsConst(mTab.mWidgetList))
        for (int i = 0; i < view->getTextureItemNum(); ++i)
            if (failed.contains(view->getISitePtr(i))) {
                view->setSiteInfo(nullptr, 0, i);
                view->setBottomText(UCScreenBottomMenu::MODE, message);
            }
    for (ISite* site : qAsConst(failed))
        mTab.releaseSite(site);
}
