// Moving views between the live and the playback site of one recorder: the other site is found
// among the open ones or created from the recorder's row, the views are pointed at it, retitled
// and blanked, and the old site gives up its channels (and ends when none is left). The sync
// command uses it to bring the selected recorder's other views into the selected view's mode.
#include "UCRecorderSwitch.h"

#include "CConfiguration.h"
#include "DBItems.h"
#include "SYSLOG.h"
#include "UCRecorderSites.h"
#include "UCUtility.h"
#include "UCWidgetUtility.h"
#include "ViewTexts.h"

#include <QMutexLocker>

namespace {

constexpr auto PLAYMODE_LIVE = UCDisplayFrame::PLAYMODE_LIVE;
constexpr auto PLAYMODE_PLAYBACK = UCDisplayFrame::PLAYMODE_PLAYBACK;

// Packs the date into one decimal number, so 7 March 2024 becomes 20240000 + 300 + 7 = 20240307.
int dateOf(const QDateTime& t)
{
    const QDate d = t.date();
    return d.year() * 10000 + d.month() * 100 + d.day();
}

// Packs the time the same way: 09:05:30 becomes 90000 + 500 + 30 = 90530. Milliseconds are
// dropped.
int timeOf(const QDateTime& t)
{
    const QTime c = t.time();
    return c.hour() * 10000 + c.minute() * 100 + c.second();
}

// Works on a copy of the pointer, so the caller's own pointer still holds the old address
// afterwards. Callers take the site off the tab's id list first and set their pointer to null
// after the call.
void endAndDestroy(ISite* site)
{
    site->EndRead();
    site->Destroy();
    DestroySite(&site);
}

} // namespace

// Moves the view's items one by one to the site of the target mode. With wholeSite, the views in
// the tab that show the same old site move along. Items without an open site, or already in the
// target mode, are passed over and the answer is still true; false means no right, no items, or no
// site to move to.
bool UCRecorderSwitch::switchView(IDPWidget* view, int target, bool wholeSite, const QDateTime& time, bool noSeek)
{
    const bool toLive = target == OPENSITEPARAM::OPEN_LIVE;
    const CConfiguration::PERM right = toLive ? CConfiguration::PERM_LIVE : CConfiguration::PERM_PLAYBACK;
    if (!configuration.checkPermission(right)) {
        UCWidgetUtility::showDialog(appName2, tr("Access is denied. You do not have permission."), 1);
        return false;
    }
    if (!view || view->getTextureItemNum() == 0)
        return false;

    // Items of one view may belong to different sites, so each looks up its own. After a
    // whole-site pass, the view's other items of that site already point at the new one, and the
    // mode test below passes over them.
    for (int n = 0; n < view->getTextureItemNum(); ++n) {
        ISite* old = view->getISitePtr(n);
        const int c = view->getChannel(n);
        if (!old || !old->getOpenSiteParam())
            continue;
        // A copy is needed because the old site may be deleted further down, while its id, name,
        // address and channel mask are still used after that.
        const OPENSITEPARAM oldParam(*old->getOpenSiteParam());
        if (oldParam.openMode == target)
            continue;

        // The old site keeps the channel as long as another view shows it in the mode being left,
        // which is why the mode asked for is the opposite of the target.
        if (!wholeSite && !mTab.isExistOtherWidget(view, old, c, toLive ? PLAYMODE_PLAYBACK : PLAYMODE_LIVE)) {
            old->closeChannel(c);
            if (old->isDisconnectedAll()) {
                // Both calls take the site's pointer, so they have to come before the site is
                // deleted.
                mTab.removeSiteIdList(old);
                mTab.resetViewsOfSite(old);
                endAndDestroy(old);
                old = nullptr;
            }
        }

        // A site already open for this recorder in the target mode is reused. Null means a new one
        // has to be made.
        ISite* site = mTab.checkSite(oldParam.siteId, toLive ? PLAYMODE_LIVE : PLAYMODE_PLAYBACK);
        SITE_DB_ITEM row;
        if (!mTab.mDBManager.getSiteItem(oldParam.siteId, &row))
            continue;
        const bool isNew = !site;
        if (isNew) {
            ISite::MODEL model = ISite::MODEL_RECORDER_0;
            if (!UCRecorderSites::siteModelOf(row.modelgroup, model))
                return false;
            // CreateSite can answer true without building anything and then leaves site null, so
            // the pointer is tested and not the result.
            CreateSite(&site, model, ISite::SITE_TYPE_DEFAULT);
            // The player builds no recorder site: the road ends here.
            if (!site)
                return false;
        }

        // Starts from the old site's parameters, so whatever is not set below carries over to the
        // new site.
        OPENSITEPARAM param = oldParam;
        unsigned long long moved = 0;
        // Points one item at the new site and relabels it. It must run before the site is opened
        // or asked for streams, because it also gathers the channel bits and stream numbers used
        // there.
        auto repoint = [&](IDPWidget* v, int item, int channel) {
            v->setSiteInfo(site, channel, item);
            v->pushSizeToSite(site, channel);
            v->setBottomText(UCScreenBottomMenu::MODE, toLive ? QStringLiteral("LIVE") : QStringLiteral("PLAY"));
            v->setTopText(UCScreenMenu::SITE_NAME,
                          viewTitle(oldParam.displayIndex, QString::fromStdString(oldParam.siteName), channel));
            v->setPlaybackMode(!toLive);
            if (toLive)
                v->setTopBkColor(QColor(0, 0, 0, 0));
            v->uploadBlank(true);
            // One bit per channel: moving channels 0 and 3 gives 1 | 8 = 9.
            moved |= 1ull << channel;
            // Live views of a whole site choose their stream by their size.
            if (wholeSite && toLive && channel >= 0 && channel < 128)
                param.streamNumber[channel] = static_cast<signed char>(v->wantedStreamNum());
        };
        if (wholeSite) {
            // Views are found by comparing with the old site's pointer, so this has to happen
            // before that site is ended and old becomes null.
            for (IDPWidget* v : qAsConst(mTab.mWidgetList))
                for (int i = 0; i < v->getTextureItemNum(); ++i)
                    if (old && v->getISitePtr(i) == old)
                        repoint(v, i, v->getChannel(i));
        } else {
            repoint(view, n, c);
        }

        if (wholeSite && old) {
            // The views were pointed away just above, so the old site can close its channels and
            // be deleted without resetting views first.
            old->closeChannelMask(oldParam.channelMask);
            if (old->isDisconnectedAll()) {
                mTab.removeSiteIdList(old);
                endAndDestroy(old);
                old = nullptr;
            }
        }

        if (isNew) {
            param.openMode = target;
            // The copied parameters still carry the old site's owner value.
            param.owner = site;
            if (!toLive) {
                param.startDate = dateOf(time);
                param.startTime = timeOf(time);
            }
            if (!wholeSite) {
                // Only the moved channel is opened: channel 5 gives the mask 32.
                param.channelMask = 1ull << c;
                if (view->isAutoStream())
                    for (int i = 0; i < view->getTextureItemNum(); ++i) {
                        const int ch = view->getChannel(i);
                        if (ch >= 0 && ch < 128)
                            param.streamNumber[ch] = static_cast<signed char>(view->wantedStreamNum());
                    }
            } else if (toLive) {
                param.channelMask = oldParam.channelMask | moved;
            } else if (mTab.mFullScreenWidget) {
                // With a full-screen view, only the channels it shows are opened for playback:
                // channels 2 and 4 give 4 + 16 = 20.
                unsigned long long mask = 0;
                for (int i = 0; i < mTab.mFullScreenWidget->getTextureItemNum(); ++i) {
                    const int ch = mTab.mFullScreenWidget->getChannel(i);
                    // The mask has 64 bits, so only channels 0 to 63 have a place in it.
                    if (ch < 0 || ch >= 64)
                        continue;
                    mask |= 1ull << ch;
                    if (mTab.mFullScreenWidget->isAutoStream())
                        param.streamNumber[ch] = static_cast<signed char>(mTab.mFullScreenWidget->wantedStreamNum());
                }
                param.channelMask = mask;
            } else {
                param.channelMask = oldParam.channelMask;
            }
            site->Initialize(mTab.mNetworkService);
            // Mask, start time and stream numbers must be complete by now, since Open receives
            // them here.
            site->Open(&param);
            site->setEnableAudio(mTab.mEnableAudio);
            site->startAudio(0);
            if (toLive)
                site->setLiveStorage(configuration.LIVESTORAGEPATH.toStdWString(), configuration.ENABLE_LIVE_STORAGE,
                                     configuration.LIVE_STORAGE_I_FRAME);
        } else {
            const OPENSITEPARAM* own = site->getOpenSiteParam();
            const unsigned long long extra = own ? own->streamOption : 0;
            // A reused site is already open, so it is only asked for the moved channels. Live
            // passes 0 for date and time.
            site->requestStream(wholeSite ? moved : 1ull << c, extra, toLive ? 0 : dateOf(time),
                                toLive ? 0 : timeOf(time));
            // A reused playback site may stand at another time, so it is sent to the wanted one
            // unless noSeek holds that back.
            if (!toLive && !wholeSite && !noSeek)
                mTab.requestTimegoto(time, nullptr);
        }

        // Covers the channels of the recorder's row, not just the moved ones, and applies to new
        // and reused sites alike.
        for (CHANNEL_DB_ITEM* channel : qAsConst(row.channelList))
            site->setDetectionArea(channel->seq, channel->select_area, 12, 16);
        // A new site gets its start time through its parameters, so only a reused one has to seek.
        if (!isNew && !toLive && wholeSite)
            mTab.requestTimegoto(time, nullptr);

        // Only single-channel moves are logged. The log counts channels from 1, so channel 0 is
        // written as 1.
        if (!wholeSite) {
            const QString name = QString::fromStdString(oldParam.siteName);
            const QString address = QString::fromStdString(oldParam.siteUrl);
            if (toLive)
                UCUtility::writeLog(&mTab.mDBLogManager.db, SYSLOG::SYSLOG_SITE_LIVE, configuration.LAST_EL1, name,
                                    address, c + 1, QString());
            else
                UCUtility::writeLog(&mTab.mDBLogManager.db, SYSLOG::SYSLOG_SITE_PLAYBACK, configuration.LAST_EL1, name,
                                    address, c + 1, time);
        }
        mTab.noteAudioFocus();
    }
    return true;
}

// The time is read only on the way to playback, so an invalid one is enough here.
void UCRecorderSwitch::chageFromPBtoLive_Site(IDPWidget* view)
{
    switchView(view, OPENSITEPARAM::OPEN_LIVE, true, QDateTime(), false);
}

void UCRecorderSwitch::chageFromPBtoLive(IDPWidget* view)
{
    switchView(view, OPENSITEPARAM::OPEN_LIVE, false, QDateTime(), false);
}

void UCRecorderSwitch::chageFromLivetoPB_Site(IDPWidget* view, const QDateTime& time)
{
    switchView(view, OPENSITEPARAM::OPEN_PLAYBACK, true, time, false);
}

void UCRecorderSwitch::chageFromLivetoPB(IDPWidget* view, const QDateTime& time, bool noSeek)
{
    switchView(view, OPENSITEPARAM::OPEN_PLAYBACK, false, time, noSeek);
}

void UCRecorderSwitch::chageFromPBtoLive(bool site)
{
    if (site) {
        if (IDPWidget* view = mTab.getFocusedDPWidget())
            chageFromPBtoLive_Site(view);
        return;
    }
    // Iterates over a copy, so a change to the selection during a switch cannot disturb the loop.
    const QList<IDPWidget*> selected = mTab.mSelectedWidgetList;
    for (IDPWidget* view : selected) {
        chageFromPBtoLive(view);
        view->setTopBkColor(QColor(0, 0, 0, 0));
    }
}

void UCRecorderSwitch::chageFromLivetoPB(const QDateTime& time, bool site)
{
    if (site) {
        if (IDPWidget* view = mTab.getFocusedDPWidget())
            chageFromLivetoPB_Site(view, time);
        return;
    }
    const QList<IDPWidget*> selected = mTab.mSelectedWidgetList;
    for (IDPWidget* view : selected)
        chageFromLivetoPB(view, time, false);
}

// The first item of the first selected view sets the recorder and the mode. Other views are judged
// by their first item only, and the first one found in the other mode triggers a whole-site
// switch.
void UCRecorderSwitch::requestSync()
{
    if (mTab.mSelectedWidgetList.isEmpty())
        return;
    IDPWidget* selected = mTab.mSelectedWidgetList.first();
    ISite* reference = selected ? selected->getISitePtr(0) : nullptr;
    if (!reference || !mTab.getFocusedDPWidget() || !reference->getOpenSiteParam())
        return;
    const OPENSITEPARAM param(*reference->getOpenSiteParam());
    const int mode = param.openMode;
    QDateTime t = QDateTime::currentDateTime().addSecs(-60);
    // Going live never reads t. For playback the focused view must supply its time, otherwise
    // nothing is switched.
    if (mode != OPENSITEPARAM::OPEN_LIVE && !mTab.getFocusedPlayTime(t))
        return;
    const QList<IDPWidget*> views = mTab.mWidgetList;
    for (IDPWidget* view : views) {
        if (view == selected)
            continue;
        ISite* site = view->getISitePtr(0);
        const OPENSITEPARAM* other = site ? site->getOpenSiteParam() : nullptr;
        if (!other || other->siteId != param.siteId)
            continue;
        const int n = other->openMode;
        // A backup file has no live or playback counterpart, so its views are left alone.
        if (n == OPENSITEPARAM::OPEN_BACKUP_FILE)
            continue;
        if (mode == OPENSITEPARAM::OPEN_LIVE) {
            if (n == OPENSITEPARAM::OPEN_LIVE)
                continue;
            chageFromPBtoLive_Site(view);
        } else {
            if (n == OPENSITEPARAM::OPEN_PLAYBACK)
                continue;
            chageFromLivetoPB_Site(view, t);
        }
        // One site operation moves every view of that site.
        break;
    }
}
