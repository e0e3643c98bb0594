// The tab's recorder-site members, forwarded to the parts in grid/recorder/ that do the work:
// opening recorder sites, channels and favourites, switching views between live and playback,
// and the reconnection after network failures. The player opens no recorder sites.
#include "UCDisplayFrame.h"

#include "SiteStatus.h"
#include "UCRecorderFavorites.h"
#include "UCRecorderReconnect.h"
#include "UCRecorderSites.h"
#include "UCRecorderSwitch.h"
#include "UCUtility.h"

// These members hand their calls to four helper objects, for sites, favourites, play-mode
// switching and reconnection, and pass back the site where one is returned. What is added here is
// small: a fixed play mode, a date and time joined into one value, or an argument left out because
// the helper does not take it. receiveErrorCode is the exception, as it chooses between a signal
// to the user and the reconnection. The helpers are used without a null check, so they must exist
// before a member is called.
void UCDisplayFrame::setSiteFactory(SiteFactory factory)
{
    // The factory arrives by value, so moving it on saves a second copy of the callable.
    mRecorderSites->setSiteFactory(std::move(factory));
}

// Differs from the overload below in the last argument of openWholeSite, true here and false
// there. The direction is accepted but not used.
ISite* UCDisplayFrame::openSiteItem(unsigned long long siteId, QPoint point, UCDisplayLayout::DIRECTION,
                                    PLAYMODE mode, QDateTime time)
{
    return mRecorderSites->openWholeSite(siteId, point, mode, time, true);
}

ISite* UCDisplayFrame::openSiteItem(unsigned long long siteId, QPoint point, PLAYMODE mode, QDateTime time)
{
    return mRecorderSites->openWholeSite(siteId, point, mode, time, false);
}

ISite* UCDisplayFrame::openSiteItemMask(unsigned long long siteId, unsigned long long mask, QPoint point,
                                        PLAYMODE mode, QDateTime time)
{
    return mRecorderSites->openSiteItemMask(siteId, mask, point, mode, time);
}

// The two ints between the view and the point are ignored, so a cell given by the caller has no
// effect here. openFavoriteItem does the reverse: it passes on the row, column and spans and
// ignores the point.
ISite* UCDisplayFrame::openChannelItem(unsigned long long siteId, int channel, IDPWidget* view, int, int,
                                       QPoint point, PLAYMODE mode, QDateTime time)
{
    return mRecorderSites->openChannelItem(siteId, channel, view, point, mode, time);
}

ISite* UCDisplayFrame::openFavoriteItem(unsigned long long siteId, int channel, IDPWidget* view, int row, int col,
                                        int rowSpan, int colSpan, QPoint, PLAYMODE mode, QDateTime time)
{
    return mRecorderFavorites->openFavoriteItem(siteId, channel, view, row, col, rowSpan, colSpan, mode, time);
}

void UCDisplayFrame::openVideoIn(unsigned long long siteId, int channel)
{
    mRecorderSites->openVideoIn(siteId, channel);
}

void UCDisplayFrame::closeVideoLoss(unsigned long long siteId, int channel)
{
    mRecorderSites->closeVideoLoss(siteId, channel);
}

// Live and playback creation share one helper method that also takes a time, so the live slot
// fills it with the current one.
void UCDisplayFrame::slotCreateSiteItem(unsigned long long siteId, QPoint point)
{
    mRecorderSites->slotCreateSiteItem(siteId, point, PLAYMODE_LIVE, QDateTime::currentDateTime());
}

// The date and time come as two ints and are joined into a QDateTime here, which lets the helper
// use the same signature as for live.
void UCDisplayFrame::slotCreateSiteItemPB(unsigned long long siteId, QPoint point, int date, int time)
{
    mRecorderSites->slotCreateSiteItem(siteId, point, PLAYMODE_PLAYBACK, UCUtility::getDateTimeFromInt(date, time));
}

void UCDisplayFrame::slotCreateChannelItem(unsigned long long siteId, int channel, QPoint point)
{
    mRecorderSites->slotCreateChannelItem(siteId, channel, point, PLAYMODE_LIVE, QDateTime::currentDateTime());
}

void UCDisplayFrame::slotCreateChannelItemPB(unsigned long long siteId, int channel, QPoint point, int date,
                                             int time)
{
    mRecorderSites->slotCreateChannelItem(siteId, channel, point, PLAYMODE_PLAYBACK,
                                          UCUtility::getDateTimeFromInt(date, time));
}

// No play mode or time is passed on, unlike in the channel slots above.
void UCDisplayFrame::slotCreateFavoriteChannelItem(unsigned long long id, int channel, QPoint point)
{
    mRecorderFavorites->slotCreateFavoriteChannelItem(id, channel, point);
}

void UCDisplayFrame::requestSync()
{
    mRecorderSwitch->requestSync();
}

void UCDisplayFrame::chageFromPBtoLive(bool site)
{
    mRecorderSwitch->chageFromPBtoLive(site);
}

void UCDisplayFrame::chageFromLivetoPB(QDateTime time, bool site)
{
    mRecorderSwitch->chageFromLivetoPB(time, site);
}

void UCDisplayFrame::chageFromPBtoLive_Site(IDPWidget* view)
{
    mRecorderSwitch->chageFromPBtoLive_Site(view);
}

void UCDisplayFrame::chageFromPBtoLive(IDPWidget* view)
{
    mRecorderSwitch->chageFromPBtoLive(view);
}

void UCDisplayFrame::chageFromLivetoPB_Site(IDPWidget* view, QDateTime time)
{
    mRecorderSwitch->chageFromLivetoPB_Site(view, time);
}

void UCDisplayFrame::chageFromLivetoPB(IDPWidget* view, QDateTime time, bool noSeek)
{
    mRecorderSwitch->chageFromLivetoPB(view, time, noSeek);
}

// The source type decides the way, and an error of a third type is dropped. The numeric site
// argument at the end is used for network errors alone.
void UCDisplayFrame::receiveErrorCode(unsigned long long siteId, int channelMask, int code, char* text,
                                      int sourceType, unsigned long long site)
{
    // File sites report to the user; network sites to the reconnection.
    if (sourceType == SiteStatus::SOURCE_FILE) {
        // Other codes of a file site end here without a signal. The text is converted into a
        // QString of its own, so a receiver does not depend on the caller's buffer, and a null
        // text becomes an empty string.
        if (code == SiteStatus::INDEX_MISSING || code == SiteStatus::BAD_PASSWORD || code == SiteStatus::END_OF_DATA)
            emit signalFileError(code, text ? QString::fromLatin1(text) : QString(), siteId, channelMask);
        // Returning for each file error, reported or not, keeps files away from the reconnection.
        return;
    }
    if (sourceType == SiteStatus::SOURCE_NETWORK)
        mReconnect->receiveNetworkError(siteId, channelMask, code, text, site);
}

void UCDisplayFrame::slotReconnectStart()
{
    mReconnect->slotReconnectStart();
}

void UCDisplayFrame::slotReconnect()
{
    mReconnect->slotReconnect();
}

// The site alone selects what is reopened; the second argument is ignored.
void UCDisplayFrame::slotReopenP2PChannel(unsigned long long site, int)
{
    mReconnect->slotReopenP2PChannel(site);
}

void UCDisplayFrame::slotNetworkError(unsigned long long siteId, int code, QString text)
{
    mReconnect->slotNetworkError(siteId, code, text);
}
