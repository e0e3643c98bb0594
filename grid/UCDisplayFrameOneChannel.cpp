// Operations of the display tab that the player's own roads do not take: the one-channel mode,
// placing a given view or a web screen, PTZ commands to the selected sites and closing views
// whose smart-event pop-up has run out.
#include "UCDisplayFrame.h"

#include "CConfiguration.h"
#include "DBItems.h"
#include "EngineSettings.h"
#include "GridCells.h"
#include "IGridView.h"
#include "UCCell.h"
#include "UCUtility.h"

#include <QMutexLocker>
#include <QParallelAnimationGroup>

// Finds or makes a cell and puts the view there. The point (-1, -1) means no place was chosen. The
// callers append the view to mWidgetList first; this method does not.
void UCDisplayFrame::placeNewView(IDPWidget* view, QPoint point, bool animate)
{
    if (!mLayout || !view)
        return;
    QPoint cell(-1, -1);
    QList<QPoint> reserved;
    if (point == QPoint(-1, -1)) {
        cell = takeCell(*mLayout, nullptr, 0, &reserved);
    } else {
        int row = -1;
        int col = -1;
        IGridView* hit = nullptr;
        UCDisplayLayout::DIRECTION dir = UCDisplayLayout::DIRECTION_CENTER;
        // No slot under the point: the grid grows by a row, and by a column if it has none. If (0,
        // 0) is already occupied, the check after the switch moves the view to a free cell.
        if (!mLayout->findSlot(point, row, col, hit, dir)) {
            mLayout->addRow(1);
            if (mLayout->mColumnCount == 0)
                mLayout->addColumn(1);
            cell = QPoint(0, 0);
        } else {
            switch (dir) {
            // Cells are QPoint(row, column), so x is the row. Dropped left of cell (1, 2), the
            // view gets a new column 2 and cell (1, 2); dropped right of it, a new column 3 and
            // cell (1, 3). Top and bottom do the same with rows.
            case UCDisplayLayout::DIRECTION_LEFT:
                if (mLayout->mColumnCount == 0)
                    mLayout->addColumn(1);
                else
                    mLayout->insertColumn(col, false);
                cell = QPoint(row, col);
                break;
            case UCDisplayLayout::DIRECTION_RIGHT:
                mLayout->insertColumn(col + 1, false);
                cell = QPoint(row, col + 1);
                break;
            case UCDisplayLayout::DIRECTION_TOP:
                // An empty grid has no row to insert before, so the first one is added instead.
                if (mLayout->mRowCount == 0)
                    mLayout->addRow(1);
                else
                    mLayout->insertRow(row, false);
                cell = QPoint(row, col);
                break;
            case UCDisplayLayout::DIRECTION_BOTTOM:
                mLayout->insertRow(row + 1, false);
                cell = QPoint(row + 1, col);
                break;
            case UCDisplayLayout::DIRECTION_CENTER:
                mLayout->setWidget(nullptr, row, col);
                cell = QPoint(row, col);
                break;
            }
        }
        // A cell another view covers or holds is no place: the first free one is.
        const UCCell* target = mLayout->getCell(cell.x(), cell.y());
        // A null target, a cell outside the grid, counts as unusable too.
        if (!target || target->mView || target->mTakenBy)
            cell = takeCell(*mLayout, nullptr, 0, &reserved);
    }
    QParallelAnimationGroup* group = animate ? mAnimationGroup : nullptr;
    if (group) {
        // The group is shared by all placements: clear() deletes the animations of the one before,
        // so it is stopped first, and both happen before addWidget receives the group for the new
        // one.
        group->stop();
        group->clear();
    }
    mLayout->addWidget(view, cell.x(), cell.y(), group);
    // Started only after addWidget has had the group. With no group the view is placed without
    // animation.
    if (group)
        group->start();
}

// The text argument has no name and is ignored. A view that is already in the list is not appended
// again, so it cannot be listed twice.
void UCDisplayFrame::addWidgetItem(IDPWidget* view, QString, QPoint point)
{
    if (!view || !mLayout)
        return;
    setLayoutGeometry(false, QSize(0, 0));
    // The tab owns every view in its grid.
    if (!mWidgetList.contains(view))
        appendWidget(view);
    placeNewView(view, point, true);
}

void UCDisplayFrame::createWebScreen(unsigned long long siteId)
{
    SITE_DB_ITEM row;
    // The row serves only as a test that the site exists.
    if (!mLayout || !mDBManager.getSiteItem(siteId, &row))
        return;
    IDPWidget* view = nullptr;
    // Both the result and the pointer are tested, so a failed creation leaves list and grid as
    // they were.
    if (!CreateDPWidget(&view, configuration.SPEC_HIGH ? IDPWidget::DISPLAY_OPENGL : IDPWidget::DISPLAY_PAINTER,
                        mMainWindow, IDPWidget::WIDGET_WEB, this, mIsLargeScreen, IDPWidget::PANORAMA_HORIZONTAL, 1)
        || !view)
        return;
    appendWidget(view);
    placeNewView(view, QPoint(-1, -1), true);
}

// Uses the site if it is already open in this mode, else makes one, and puts the view up before a
// new site is opened. The flag mIsOneChannel changes even when no view comes of it.
void UCDisplayFrame::setOneChannel(bool on, unsigned long long siteId, int channel, PLAYMODE mode, QDateTime time)
{
    mIsOneChannel = on;
    // The limit of 64 belongs to the channel mask 1ull << channel below; a larger shift would be
    // undefined.
    if (!on || !mLayout || channel < 0 || channel >= 64)
        return;
    setLayoutGeometry(false, QSize(0, 0));
    SITE_DB_ITEM row;
    const bool hasRow = mDBManager.getSiteItem(siteId, &row);
    ISite* site = checkSite(siteId, mode);
    const bool created = !site;
    OPENSITEPARAM param;
    if (created) {
        // A new site needs its row for the model. An open one can do without it and takes its name
        // from its open parameters.
        if (!hasRow)
            return;
        ISite::MODEL model = ISite::MODEL_RECORDER_0;
        // An unknown group returns here, before CreateSite, so there is nothing to destroy.
        switch (row.modelgroup) {
        case 1: model = ISite::MODEL_RECORDER_0; break;
        case 2:
        case 10: model = ISite::MODEL_RECORDER_1; break;
        case 200: model = ISite::MODEL_RECORDER_3; break;
        case 300: model = ISite::MODEL_RECORDER_6; break;
        default: return;
        }
        if (!CreateSite(&site, model, ISite::SITE_TYPE_DEFAULT) || !site)
            return;
        // Taken before the view is made, so that no view is left with a site that is gone.
        if (!makeSiteOpenParam(siteId, mode, 1ull << channel, time, &param)) {
            DestroySite(&site);
            return;
        }
    }
    IDPWidget* view = createView(configuration.SPEC_HIGH ? IDPWidget::DISPLAY_OPENGL : IDPWidget::DISPLAY_PAINTER);
    if (!view) {
        // Only a site made in this call is destroyed; one that was already open may have other
        // views.
        if (created)
            DestroySite(&site);
        return;
    }
    const OPENSITEPARAM* open = site->getOpenSiteParam();
    const QString name = hasRow ? QString::fromUtf8(row.name) : open ? QString::fromStdString(open->siteName) : QString();
    emit signalPrintTopText(view, UCScreenMenu::SITE_NAME, QStringLiteral("%1:").arg(name));
    view->setSiteInfo(site, channel, -1);
    // Without a row the list is empty, so the bound also covers that case.
    if (channel < row.channelList.size())
        view->setChannelDbItem(row.channelList[channel], 0);
    view->setBottomText(UCScreenBottomMenu::MODE, tr("No Channel"));
    view->pushSizeToSite(site, channel);
    appendWidget(view);
    placeNewView(view, QPoint(-1, -1), false);
    // An already open site skips all of this. For a new one Open needs the completed param, and
    // audio and detection areas follow it.
    if (created) {
        site->Initialize(nullptr);
        param.engineSettings = EngineSettings::from(configuration);
        site->Open(&param);
        site->setEnableAudio(mEnableAudio);
        site->startAudio(channel);
        for (const CHANNEL_DB_ITEM* item : qAsConst(row.channelList))
            site->setDetectionArea(item->seq, item->select_area, 12, 16);
        // mSiteIdList is shared under this mutex; the lock ends with the block, before the view
        // goes full screen.
        QMutexLocker lock(&mSiteIdMutex);
        mSiteIdList.append(site);
    }
    view->setPlaybackMode(mode != PLAYMODE_LIVE);
    view->setFullScreenOneChannel(mLayout->getGeometry());
    setWidgetSelected(view);
}

void UCDisplayFrame::setOneChannel(bool on, unsigned long long siteId, QPoint point, QString path, QDateTime time,
                                   int channel, QString password)
{
    mIsOneChannel = on;
    if (!on || !mLayout)
        return;
    // The file road itself: an open site is moved to the time, a new one gets one view.
    const int before = mWidgetList.size();
    openFileItem(siteId, point, path, time, channel, password);
    // openFileItem reports nothing back, so the length of the list tells whether a view was added.
    // If none was, no view is enlarged or selected.
    if (mWidgetList.size() == before)
        return;
    IDPWidget* view = mWidgetList.last();
    view->setFullScreenOneChannel(mLayout->getGeometry());
    setWidgetSelected(view);
}

void UCDisplayFrame::setPtzControl(int channel, PTZCMD::CMD command, int value1, int value2, bool flag)
{
    bool refused = false;
    // Walks a copy, so a change of the selection during the requests cannot disturb the loop.
    const QList<IDPWidget*> selected = mSelectedWidgetList;
    for (IDPWidget* view : selected) {
        ISite* site = view->getISitePtr(0);
        if (!site)
            continue;
        if (channel == -1)
            channel = view->getChannel(0);
        long long mask = 0;
        // Each site decides for itself: with three views selected and one refused, the other two
        // still get the command.
        if (site->checkPermission(ISite::PERMISSION_PTZ, mask))
            site->requestPTZ(channel, command, value1, value2, flag);
        else
            refused = true;
    }
    // Once, after the walk over the selection.
    if (refused)
        mShowDialog(appName2, tr("Access is denied. You do not have permission."), 1);
}

void UCDisplayFrame::autoCloseWidget(QDateTime now)
{
    // closeWidget works on the tab's own list, so the walk goes over a copy.
    const QList<IDPWidget*> views = mWidgetList;
    for (IDPWidget* view : views) {
        QDateTime at;
        QString text;
        int type = 0;
        // Closes at the exact end of the period, not after it: a pop-up from 12:00:00 with 5
        // minutes goes at 12:05:00. Views without a pop-up are left alone. The cast keeps the
        // multiplication by 60 in 64 bits.
        if (view->getSmartEventPopup(at, text, type)
            && !(now < at.addSecs(qint64(configuration.EVENTPOPUP_AUTOCLOSE) * 60)))
            closeWidget(view);
    }
    // Closing may have taken the selected view away; the first remaining one is selected, if there
    // is one.
    if (mSelectedWidgetList.isEmpty()) {
        clearSelectedWidgets();
        if (!mWidgetList.isEmpty())
            setWidgetSelected(mWidgetList.first());
    }
}
