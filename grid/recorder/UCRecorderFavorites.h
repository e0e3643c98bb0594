// The tab's favourites road: one channel of a favourite or all its scenes, each opened from its
// recorder's site. The player opens no recorder sites: this road is kept for the design and ends
// where no site comes back; tests drive it with stand-in sites given through
// UCDisplayFrame::setSiteFactory.
// Threads: the GUI thread only.
#pragma once

#include "UCDisplayFrame.h"

#include <QCoreApplication>

class UCRecorderSites;

class UCRecorderFavorites
{
    Q_DECLARE_TR_FUNCTIONS(UCDisplayFrame)
public:
    using PLAYMODE = UCDisplayFrame::PLAYMODE;

    UCRecorderFavorites(UCDisplayFrame& tab, UCRecorderSites& sites);
    UCRecorderFavorites(const UCRecorderFavorites&) = delete;
    UCRecorderFavorites& operator=(const UCRecorderFavorites&) = delete;

    // A view of one channel at a favourite's place (row -1: the first free cell), or the channel
    // bound into a given view.
    ISite* openFavoriteItem(unsigned long long siteId, int channel, IDPWidget* view, int row, int col, int rowSpan,
                            int colSpan, PLAYMODE mode, const QDateTime& time);
    // channel -1: the whole favourite; otherwise that channel row's view.
    void slotCreateFavoriteChannelItem(unsigned long long id, int channel, QPoint point);

private:
    bool openWholeFavorite(unsigned long long id);

    UCDisplayFrame& mTab;
    UCRecorderSites& mSites;
};
