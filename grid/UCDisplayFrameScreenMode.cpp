// Screen modes of the display tab (N views per page, previous and next page with optional
// preloading), the full layout, and the layout history: snapshots of the grid saved before each
// rearrangement and restored one step at a time.
#include "UCDisplayFrame.h"

#include "DBItems.h"
#include "IGridView.h"
#include "UCCell.h"

#include <QMutexLocker>
#include <QParallelAnimationGroup>

#include <cstring>
#include <memory>

namespace {

// The grid is described by snapshots that getFavoriteChannelInfo fills with the cell, spans and,
// on request, the view of each placed view. setScreenMode and the switch out of full screen push
// such a snapshot to the history before they change the layout, and layoutRollBack takes the
// newest one to rebuild the grid. Paging uses a snapshot of its own to find the view in a corner
// cell and starts the new page from there. View pointers in a snapshot may outlive their views, so
// they are checked against mWidgetList before use.
QList<IGridView*> gridViews(const QList<IDPWidget*>& views)
{
    QList<IGridView*> out;
    out.reserve(views.size());
    for (IDPWidget* view : views)
        out.append(view);
    return out;
}

// First view of the page before (direction 1) or the page that follows a page of e views at
// index at, among n views.
int pageBefore(int at, int e, int n)
{
    // Going back past the start wraps to the end: at 2 with 4 views per page and 10 views gives
    // -2, then 8. One wrap is enough as long as e is not larger than n.
    int s = at - e;
    if (s < 0)
        s += n;
    return qMin(s, n - 1);
}

} // namespace

// Answers the number of grid cells, whether or not they hold a view, and zeros without a layout.
int UCDisplayFrame::getScreenCount(int& rows, int& cols)
{
    if (!mLayout) {
        rows = cols = 0;
        return 0;
    }
    rows = mLayout->mRowCount;
    cols = mLayout->mColumnCount;
    return rows * cols;
}

void UCDisplayFrame::setFullLayout(bool on)
{
    // A tab of the fixed type has the full layout switched off whatever is asked for.
    if (mLayout)
        mLayout->setFullLayout(mFrameType == FRAME_TYPE_FIXED ? false : on);
}

void UCDisplayFrame::setScreenMode(int count)
{
    if (mSelectedWidgetList.isEmpty() || !mLayout)
        return;
    // Must come before the layout changes, or the history would hold the new grid.
    layoutSplitSave();
    IDPWidget* first = mSelectedWidgetList.first();
    // A list of IDPWidget pointers does not convert to a list of the base type, so it is built
    // anew.
    QList<IGridView*> views = gridViews(mWidgetList);
    mLayout->setScreenMode(first, count, &views);
    setGlwidgetStopDisplay(count == 1, first);
}

void UCDisplayFrame::setScreenModeNP(int direction, bool preload)
{
    if (mSelectedWidgetList.isEmpty() || !mLayout)
        return;
    IDPWidget* first = mSelectedWidgetList.first();
    QList<IGridView*> views = gridViews(mWidgetList);
    // A full-screen view is first made a page of one, so that the row count read below is 1 and
    // paging moves by single views. The grid before it goes to the history.
    if (first->isFullScreen()) {
        layoutSplitSave();
        mLayout->setScreenMode(first, 1, &views);
        setGlwidgetStopDisplay(true, first);
    }
    const int rows = mLayout->mRowCount;
    // Pages are taken as square, so the column count is not read: 3 rows mean 9 views.
    const int page = rows * rows;
    const int n = mWidgetList.size();
    // With all views on one page there is nowhere to turn to.
    if (page >= n)
        return;
    FAVORITE_DB_ITEM snapshot;
    getFavoriteChannelInfo(&snapshot, true, false);
    // The page starts from the view in the first cell (previous) or in the last one (next).
    IDPWidget* anchor = nullptr;
    for (const FAVORITE_DB_SCENE_ITEM* scene : qAsConst(snapshot.scenes)) {
        // One number serves as row and column, which again relies on the square page: 3 rows look
        // at cell 0,0 or 2,2.
        const int cell = direction == 1 ? 0 : rows - 1;
        if (scene->view && scene->row == cell && scene->col == cell)
            anchor = scene->view;
    }
    // An empty corner cell ends the call with the page unchanged.
    const int at = anchor ? mWidgetList.indexOf(anchor) : -1;
    if (at < 0)
        return;
    // With 10 views, next after index 7 starts at 8, and after index 9 it starts again at 0.
    const int start = direction == 1 ? pageBefore(at, page, n) : (at + 1 < n ? at + 1 : 0);
    IDPWidget* startView = mWidgetList[start];
    mLayout->setScreenMode(startView, page, &views);
    // Must follow setScreenMode, because the preload reads the page size from the layout again.
    if (preload)
        setScreenModeNP_Preload(direction, start);
    clearPopWidgets();
    clearSelectedWidgets();
    setWidgetSelected(startView);
    mHoverWidget = nullptr;
}

void UCDisplayFrame::setScreenModeNP_Preload(int direction, int start)
{
    if (!mLayout)
        return;
    const int rows = mLayout->mRowCount;
    const int page = rows * rows;
    const int n = mWidgetList.size();
    if (page == 0 || n == 0)
        return;
    int first = 0;
    // For pages of 4 among 10 views, start 6 gives 2.
    if (direction == 1)
        first = pageBefore(start, page, n);
    else
        first = qMax(0, start + page < n ? start + page : start + page - n - 1);
    // Stops at the end of the list without wrapping: from 8 with a page of 4 and 10 views, it
    // prepares 8 and 9.
    for (int i = first; i < first + page && i < n; ++i)
        UCDisplayLayout::preparePageStreams(mWidgetList[i]);
}

// Scenes are appended to what the item holds, so it should come in empty. Without a layout it is
// left untouched.
void UCDisplayFrame::getFavoriteChannelInfo(FAVORITE_DB_ITEM* item, bool keepViews, bool selectedOnly)
{
    if (!item || !mLayout)
        return;
    item->id = 0;
    std::memset(item->name, 0, sizeof item->name);
    item->rowcount = mLayout->mRowCount;
    item->colcount = mLayout->mColumnCount;
    const QList<IDPWidget*> views = selectedOnly ? mSelectedWidgetList : mWidgetList;
    for (IDPWidget* view : views) {
        const UCCell* cell = nullptr;
        int row = -1;
        int col = -1;
        // Searches column by column, and the first cell that holds the view ends both loops.
        for (int c = 0; c < item->colcount && !cell; ++c)
            for (int r = 0; r < item->rowcount && !cell; ++r) {
                const UCCell* candidate = mLayout->getCell(r, c);
                if (candidate && candidate->mView == view) {
                    cell = candidate;
                    row = r;
                    col = c;
                }
            }
        // A view without a cell is not recorded, so a later rollback does not place it.
        if (!cell)
            continue;
        auto* scene = new FAVORITE_DB_SCENE_ITEM;
        CHANNEL_DB_ITEM channel;
        if (view->getChannelDbItem(&channel, 0)) {
            scene->site_id = int32_t(channel.siteid);
            scene->channel_id = int32_t(channel.id);
        }
        // For a panorama, site_id and channel_id end up with the last part that was found, while
        // the first four parts also get a field each. The test i < 4 guards the array of those
        // fields.
        if (!selectedOnly && view->getWidgetType() == IDPWidget::WIDGET_PANORAMA) {
            int32_t* ids[] = {&scene->channel_id_0, &scene->channel_id_1, &scene->channel_id_2, &scene->channel_id_3};
            for (int i = 0; i < view->getTextureItemNum(); ++i) {
                CHANNEL_DB_ITEM part;
                if (!view->getChannelDbItem(&part, i))
                    continue;
                scene->site_id = int32_t(part.siteid);
                scene->channel_id = int32_t(part.id);
                if (i < 4)
                    *ids[i] = int32_t(part.id);
            }
            scene->panorama_type = view->getPanoramaType();
            scene->channel_count = view->getTextureItemNum();
        }
        QString name;
        ISite* site = view->getISitePtr(0);
        // With open parameters the name reads like "Gate : 1. Door", with the channel counted from
        // 1.
        const OPENSITEPARAM* param = site ? site->getOpenSiteParam() : nullptr;
        if (param)
            name = QStringLiteral("%1 : %2. %3")
                       .arg(QString::fromStdString(param->siteName))
                       .arg(view->getChannel(0) + 1)
                       .arg(QString::fromUtf8(channel.name));
        else
            name = view->getTopText(UCScreenMenu::SITE_AND_TITLE);
        // A longer name is cut at a character within the field.
        dbCopyText(scene->name, name.toUtf8().constData());
        scene->row = row;
        scene->col = col;
        scene->rowspan = cell->mRowSpan;
        scene->colspan = cell->mColSpan;
        // Without keepViews the pointer stays null, so the result holds no reference to a widget.
        scene->view = keepViews ? view : nullptr;
        item->scenes.append(scene);
    }
}

void UCDisplayFrame::layoutSplitSave()
{
    auto snapshot = std::make_unique<FAVORITE_DB_ITEM>();
    getFavoriteChannelInfo(snapshot.get(), true, false);
    // An empty grid is not stored, so no rollback step is spent on it.
    if (snapshot->scenes.isEmpty())
        return;
    mLayoutHistory.push(std::move(snapshot));
}

void UCDisplayFrame::layoutRollBack()
{
    // All conditions are tested before a snapshot is taken, so none is lost when it cannot be
    // applied.
    if (mLayoutHistory.count() == 0 || !mLayout || !mAnimationGroup)
        return;
    // Recorded before the grid is cleared, since it tells later which views were on screen.
    FAVORITE_DB_ITEM present;
    getFavoriteChannelInfo(&present, true, false);
    // Views still open are hidden until they are placed again; closed ones are skipped.
    auto hideViews = [this](FAVORITE_DB_ITEM& snapshot) {
        for (FAVORITE_DB_SCENE_ITEM* scene : qAsConst(snapshot.scenes)) {
            if (!scene->view)
                continue;
            // The address is looked up before the view is touched; a closed view becomes null and
            // is skipped below.
            if (mWidgetList.contains(scene->view))
                scene->view->setHide();
            else
                scene->view = nullptr;
        }
    };
    hideViews(present);
    std::unique_ptr<FAVORITE_DB_ITEM> newest = mLayoutHistory.takeNewest();
    hideViews(*newest);

    mLayout->clearAll();
    // Rows and columns are added when the cleared grid is smaller than the snapshot needs.
    if (mLayout->mRowCount < newest->rowcount)
        mLayout->addRow(newest->rowcount);
    if (mLayout->mColumnCount < newest->colcount)
        mLayout->addColumn(newest->colcount);
    // Ends a running animation and deletes its parts, so that old movements do not compete with
    // the new ones.
    mAnimationGroup->stop();
    mAnimationGroup->clear();
    IDPWidget* first = nullptr;
    for (const FAVORITE_DB_SCENE_ITEM* scene : qAsConst(newest->scenes)) {
        IDPWidget* view = scene->view;
        if (!view)
            continue;
        // A view that was on screen moves from its present place; another one gets an empty
        // rectangle as its start.
        bool shownNow = false;
        for (const FAVORITE_DB_SCENE_ITEM* now : qAsConst(present.scenes))
            shownNow = shownNow || now->view == view;
        mLayout->addFavoriteWidget(view, scene->row, scene->col, scene->rowspan, scene->colspan, mAnimationGroup,
                                   shownNow ? view->geometry() : QRect());
        if (!first)
            first = view;
    }
    // Sizes are worked out once, after the last view is placed, and before the animation starts.
    mLayout->calcSize(nullptr, QEasingCurve::OutCubic);
    mAnimationGroup->start();
    clearPopWidgets();
    clearSelectedWidgets();
    setWidgetSelected(first);
    mHoverWidget = nullptr;
}
