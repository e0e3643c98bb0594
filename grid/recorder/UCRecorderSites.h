// The tab's recorder-site roads: opening a recorder's sites, single channels and masks of channels
// into new views, reusing a site that is already open, and the connection rows of the log
// database. The player opens no recorder sites: these roads are kept for the design and end where
// no site comes back (the user is told and no view, cell or row is left behind); tests drive them
// with stand-in sites given through setSiteFactory.
// Threads: the GUI thread only. Sites are started under the tab's view-list lock.
#pragma once

#include "DBItems.h"
#include "UCDisplayFrame.h"

#include <QCoreApplication>
#include <QStringList>

struct CHANNEL_DB_ITEM;

class UCRecorderSites
{
    Q_DECLARE_TR_FUNCTIONS(UCDisplayFrame)
public:
    using PLAYMODE = UCDisplayFrame::PLAYMODE;

    // What every road knows once the site row is read and the site is found or made.
    struct SiteRequest
    {
        SITE_DB_ITEM row;
        ISite* site = nullptr;
        bool isNew = false;
        QString name;
    };

    explicit UCRecorderSites(UCDisplayFrame& tab);
    UCRecorderSites(const UCRecorderSites&) = delete;
    UCRecorderSites& operator=(const UCRecorderSites&) = delete;

    // How sites are made; CreateSite for a null factory.
    void setSiteFactory(UCDisplayFrame::SiteFactory factory);
    // The site model of a site row's model group; false for groups no site is made for.
    static bool siteModelOf(int modelGroup, ISite::MODEL& model);
    ISite* makeSite(int modelGroup);
    // Initializes, opens and starts the sound and live storage of a site; the caller holds the
    // tab's view-list lock.
    void startSite(ISite* site, OPENSITEPARAM& param, int audioChannel);
    void setDetectionAreas(ISite* site, const SITE_DB_ITEM& row);

    // The roads; each answers the site it opened into, or null.
    ISite* openWholeSite(unsigned long long siteId, QPoint point, PLAYMODE mode, const QDateTime& time, bool asDropped);
    ISite* openSiteItemMask(unsigned long long siteId, unsigned long long mask, QPoint point, PLAYMODE mode,
                            const QDateTime& time);
    ISite* openChannelItem(unsigned long long siteId, int channel, IDPWidget* view, QPoint point, PLAYMODE mode,
                           const QDateTime& time);
    void openVideoIn(unsigned long long siteId, int channel);
    void closeVideoLoss(unsigned long long siteId, int channel);
    void slotCreateSiteItem(unsigned long long siteId, QPoint point, PLAYMODE mode, const QDateTime& time);
    void slotCreateChannelItem(unsigned long long siteId, int channel, QPoint point, PLAYMODE mode,
                               const QDateTime& time);

    // Steps the favourites' road shares.
    // Whether a drop point lies on the middle of a cell that holds a view.
    bool isOnTakenMiddle(QPoint point);
    bool overChannelLimit(int more);
    // The site row and the open site, or a new one; false when the request ends here.
    bool beginSiteRequest(unsigned long long siteId, PLAYMODE mode, bool logConnection, SiteRequest& req);
    // Opens a new site on the mask or asks an open one for it; null when the site could not be opened.
    ISite* finishSiteRequest(unsigned long long siteId, SiteRequest& req, unsigned long long mask, int audioChannel,
                             PLAYMODE mode, const QDateTime& time, const QList<IDPWidget*>& views, bool given);
    IDPWidget* createSiteView(ISite* site, int channel, const QString& siteName, CHANNEL_DB_ITEM* channelRow,
                              PLAYMODE mode);
    // A site mask's bit of a channel.
    static unsigned long long channelBit(int channel);
    static CHANNEL_DB_ITEM* channelRowOf(const SITE_DB_ITEM& row, int channel);
    // One message for the sites a request could not open; a favourite holds it back while its
    // scenes open, so that it says it once.
    void reportUnopenedSites();
    void holdUnopenedReport(bool hold) { mCollectUnopened += hold ? 1 : -1; }

private:
    void abandonSiteRequest(SiteRequest& req);
    // Limit, refit and a fresh animation group, then the site: the start of the channel roads.
    bool beginChannelRequest(unsigned long long siteId, PLAYMODE mode, bool checkLimit, SiteRequest& req);
    // Puts a view at a point as a drop does; with mayReplace the view in the cell under the
    // point's middle is taken out of it (and reported) instead of being covered.
    QPoint placeAtPoint(IDPWidget* view, QPoint point, bool mayReplace, IDPWidget** replaced, QPoint* replacedCell);
    // Makes room for one view at a point as a drop does; the cell to use. hit: the view in the
    // cell when the point is on its middle.
    QPoint dropCell(QPoint point, UCDisplayLayout::DIRECTION* dir, IDPWidget** hit);
    void startRecorderSite(ISite* site, OPENSITEPARAM& param, int audioChannel, const SITE_DB_ITEM& row);
    void writeChannelLog(const SITE_DB_ITEM& row, int channel, PLAYMODE mode, const QDateTime& time);
    // Takes views made for a site that could not be opened back out of the tab.
    void dropViews(const QList<IDPWidget*>& views);
    void endRequestWithSelection(IDPWidget* view);
    // Puts a view whose cell a failed request had taken back into it.
    void restoreReplaced(IDPWidget* view, QPoint cell);

    UCDisplayFrame& mTab;
    UCDisplayFrame::SiteFactory mSiteFactory;
    QStringList mUnopenedSites;
    int mCollectUnopened = 0;
};
