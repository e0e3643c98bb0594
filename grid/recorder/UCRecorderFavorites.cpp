// Opening favourites: one channel of a favourite, or all its scenes (panoramas too) into the
// places they were saved at, said once for the sites that could not be opened.
#include "UCRecorderFavorites.h"

#include "CConfiguration.h"
#include "DBItems.h"
#include "GridCells.h"
#include "SYSLOG.h"
#include "UCRecorderSites.h"
#include "UCUtility.h"

#include <QParallelAnimationGroup>

namespace {

constexpr auto PLAYMODE_LIVE = UCDisplayFrame::PLAYMODE_LIVE;

} // namespace

UCRecorderFavorites::UCRecorderFavorites(UCDisplayFrame& tab, UCRecorderSites& sites)
    : mTab(tab)
    , mSites(sites)
{
}

// Opens one channel's site. Without a view it makes one and places it in the grid; with a view, as
// for a panorama, it just opens the site and leaves binding the channel to the caller. Returns
// null when the request could not be begun or finished.
ISite* UCRecorderFavorites::openFavoriteItem(unsigned long long siteId, int channel, IDPWidget* view, int row,
                                             int col, int rowSpan, int colSpan, PLAYMODE mode, const QDateTime& time)
{
    mTab.setLayoutGeometry(false, QSize(0, 0));
    UCRecorderSites::SiteRequest req;
    if (!mSites.beginSiteRequest(siteId, mode, false, req)) {
        mSites.reportUnopenedSites();
        return nullptr;
    }
    QList<IDPWidget*> views;
    if (!view) {
        IDPWidget* made =
            mSites.createSiteView(req.site, channel, req.name, UCRecorderSites::channelRowOf(req.row, channel), mode);
        if (made) {
            // Both saved indices are needed; -1 in either means the scene has no place of its own.
            if (row != -1 && col != -1) {
                mTab.mLayout->addFavoriteWidget(made, row, col, rowSpan, colSpan, mTab.mAnimationGroup, QRect());
                mTab.mLayout->calcSize(nullptr, QEasingCurve::OutCubic);
            } else {
                // A scene without a place still gets a cell, so the view is not left floating.
                QList<QPoint> none;
                const QPoint cell = takeCell(*mTab.layout(), nullptr, 0, &none);
                mTab.mLayout->addWidget(made, cell.x(), cell.y(), mTab.mAnimationGroup);
            }
            views.append(made);
        }
    }
    // The last argument says whether the caller brought the view. In that case the list of views
    // is empty, as it is when no view could be made.
    if (!mSites.finishSiteRequest(siteId, req, mSites.channelBit(channel), channel, mode, time, views, view != nullptr))
        return nullptr;
    // Gives the user a selected view when nothing was selected yet, without taking an existing
    // selection away.
    if (mTab.mSelectedWidgetList.isEmpty() && !views.isEmpty())
        mTab.setWidgetSelected(views.first());
    return req.site;
}

// A channel of -1 opens the whole favourite; another value is the channel's database id, while the
// site is asked for by the sequence number stored with it. Calls that come while the tab is
// closing are ignored.
void UCRecorderFavorites::slotCreateFavoriteChannelItem(unsigned long long id, int channel, QPoint point)
{
    if (mTab.mIsClosing)
        return;
    mTab.setLayoutGeometry(false, QSize(0, 0));
    if (!mSites.isOnTakenMiddle(point)) {
        // Stopped and emptied before anything is placed, so the start at the end does not replay
        // animations of an earlier opening.
        mTab.mAnimationGroup->stop();
        mTab.mAnimationGroup->clear();
        if (channel == -1) {
            // False means the channel limit refused the favourite, so neither the animation nor
            // the signal to the main window follows.
            if (!openWholeFavorite(id))
                return;
        } else {
            CHANNEL_DB_ITEM item;
            if (mTab.mDBManager.getChannelItem(quint64(channel), &item)) {
                if (mSites.overChannelLimit(1)) {
                    emit mTab.signalLoadingDialogClose();
                    return;
                }
                mTab.openChannelItem(id, item.seq, nullptr, -1, -1, point, PLAYMODE_LIVE, QDateTime::currentDateTime());
            }
        }
    }
    mTab.mAnimationGroup->start();
    emit mTab.signalDisplayFrameToMain(&mTab, 3, id);
}

// Opens the scenes one by one and reports progress on the way. Returns false only when the channel
// limit refuses; an unknown favourite, or one where nothing opened, returns true, so the caller
// still finishes normally.
bool UCRecorderFavorites::openWholeFavorite(unsigned long long id)
{
    FAVORITE_DB_ITEM favorite;
    if (!mTab.mDBManager.getFavoriteItem(id, &favorite))
        return true;
    const int scenes = favorite.scenes.size();
    if (mSites.overChannelLimit(scenes)) {
        emit mTab.signalLoadingDialogClose();
        return false;
    }
    // Kept to tell afterwards whether the grid grew for this favourite and has to be cleaned when
    // nothing opens.
    const int rowsBefore = mTab.mLayout->mRowCount;
    const int colsBefore = mTab.mLayout->mColumnCount;
    if (mTab.mLayout->mRowCount < favorite.rowcount)
        mTab.mLayout->addRow(favorite.rowcount);
    if (mTab.mLayout->mColumnCount < favorite.colcount)
        mTab.mLayout->addColumn(favorite.colcount);
    emit mTab.signalLoadingSetRange(0, scenes);
    const int viewsBefore = mTab.mWidgetList.size();
    // Each failing scene asks for a report through openFavoriteItem; holding them lets the call at
    // the end name the sites together. The hold must be released before that call.
    mSites.holdUnopenedReport(true);
    for (int g = 0; g < scenes; ++g) {
        emit mTab.signalLoadingSetValue(g);
        const FAVORITE_DB_SCENE_ITEM* scene = favorite.scenes[g];
        if (scene->channel_count > 1) {
            // A stored type outside the known range falls back to the horizontal panorama, so an
            // unexpected value is not cast to the enum.
            const int type = scene->panorama_type;
            IDPWidget* panorama =
                mTab.openPanoramaItem(type >= IDPWidget::PANORAMA_HORIZONTAL && type <= IDPWidget::PANORAMA_QUAD
                                          ? IDPWidget::PANORAMA_TYPE(type)
                                          : IDPWidget::PANORAMA_HORIZONTAL,
                                      qMin(scene->channel_count, 4), scene->row,
                                 scene->col, scene->rowspan, scene->colspan, false);
            if (!panorama)
                continue;
            // A scene has room for four channel ids, which is why the channel count is capped at 4
            // here and when the panorama is made.
            const int ids[] = {scene->channel_id_0, scene->channel_id_1, scene->channel_id_2, scene->channel_id_3};
            bool bound = false;
            for (int i = 0; i < qMin(scene->channel_count, 4); ++i) {
                CHANNEL_DB_ITEM item;
                // A missing channel is skipped without moving the others up: if the second of
                // three is gone, the third is still bound at index 2.
                if (ids[i] < 0 || !mTab.mDBManager.getChannelItem(quint64(ids[i]), &item))
                    continue;
                // The panorama already has its place, so the -1 indices and the spans of 1 are not
                // used.
                ISite* site = openFavoriteItem(quint64(item.siteid), item.seq, panorama, -1, -1, 1, 1, PLAYMODE_LIVE,
                                               QDateTime::currentDateTime());
                if (site) {
                    mTab.bindPanoramaChannel(site, item.seq, i, panorama);
                    bound = true;
                }
            }
            // A panorama none of whose sites could be opened would stay an empty frame.
            if (!bound)
                mTab.closeWidget(panorama);
        } else {
            CHANNEL_DB_ITEM item;
            if (scene->channel_id >= 0 && mTab.mDBManager.getChannelItem(quint64(scene->channel_id), &item))
                openFavoriteItem(quint64(scene->site_id), item.seq, nullptr, scene->row, scene->col, scene->rowspan,
                                 scene->colspan, PLAYMODE_LIVE, QDateTime::currentDateTime());
        }
    }
    emit mTab.signalLoadingSetValue(scenes);
    mSites.holdUnopenedReport(false);
    // Compares the number of views rather than counting successes, so a favourite of which just
    // some scenes opened is still logged as connected.
    if (mTab.mWidgetList.size() > viewsBefore) {
        UCUtility::writeLog(&mTab.mDBLogManager.db, SYSLOG::SYSLOG_FAVORITE_CONNECT, configuration.LAST_EL1,
                            QString::fromUtf8(favorite.name), tr("Favorite"), -1, QString());
    } else if (mTab.mLayout->mRowCount != rowsBefore || mTab.mLayout->mColumnCount != colsBefore) {
        // Nothing could be opened: the rows and columns made for the favourite go again.
        mTab.mLayout->cleanGrid();
        mTab.mLayout->calcSize(nullptr, QEasingCurve::OutCubic);
    }
    mSites.reportUnopenedSites();
    return true;
}
