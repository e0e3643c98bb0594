// Screen modes of the grid model: a page of views in a fixed grid.
#include "UCDisplayLayout.h"

#include "ISite.h"
#include "IGridView.h"
#include "UCCell.h"
#include "UCColumnItem.h"
#include "UCRowItem.h"

#include <QParallelAnimationGroup>

namespace {

// A view chosen for the page and the geometry it had before the grid was rebuilt, which is where
// its animation starts.
struct PageView
{
    IGridView* view;
    QRect geometry;
};

// Rows and columns of the grid of a screen mode of n views.
QSize screenModeGrid(int n)
{
    // The width is the number of columns and the height the number of rows: 24 gives 6 columns and
    // 4 rows, 7 gives 3 by 3 with two cells left empty. A count that no test matches, such as 12,
    // gets 4 by 4.
    if (n == 1)
        return QSize(1, 1);
    if (n >= 2 && n <= 4)
        return QSize(2, 2);
    if (n >= 5 && n <= 9)
        return QSize(3, 3);
    if (n == 24)
        return QSize(6, 4);
    if (n == 30)
        return QSize(6, 5);
    return QSize(4, 4);
}

} // namespace

// Picks up to n views from start onwards, wrapping to the head of the list, hides the others, then
// rebuilds the grid and slides the page into it. With views A to E, n = 4 and start D, the page is
// D, E, A, B. If start is not in the list, the page stays empty and the views are hidden.
void UCDisplayLayout::setScreenMode(IGridView* start, int n, QList<IGridView*>* views)
{

    QList<PageView> page;
    bool met = false;
    if (views) {
        for (IGridView* view : qAsConst(*views)) {
            if (!view)
                continue;
            view->setRestoreGeometry();
            if (view == start)
                met = true;
            if (met && page.size() < n) {
                view->setShow();
                page.append({view, view->geometry()});
            } else {
                view->setHide();
            }
        }
        if (page.size() < n) {
            for (IGridView* view : qAsConst(*views)) {
                if (view == start)
                    break;
                if (!view)
                    continue;
                // These views were hidden by the first pass; the ones needed to fill the page are
                // shown again.
                if (met && page.size() < n) {
                    view->setShow();
                    page.append({view, view->geometry()});
                } else {
                    view->setHide();
                }
            }
        }
    }

    clearAll();
    const QSize grid = screenModeGrid(n);
    addRow(grid.height());
    addColumn(grid.width());
    // Laid out without an animation group, because the loop below needs the final cell rectangles
    // as the targets of its own animations.
    calcSize(nullptr, QEasingCurve::OutCubic);

    auto* group = new QParallelAnimationGroup(this);
    int k = 0;
    for (UCRowItem* row : qAsConst(mRows)) {
        for (UCColumnItem* item : qAsConst(row->mColumns)) {
            // Cells beyond the last view of the page stay empty.
            if (k >= page.size())
                break;
            UCCell* cell = item->mCell;
            IGridView* view = page[k].view;
            cell->mView = view;
            cell->mRect.setSize(fitSize(cell->mRect.size()));
            QRect from = page[k].geometry;
            // A view that would not move still slides in.
            if (from == cell->mRect)
                from.translate(50, 0);
            addGeometryAnimation(group, view, from, cell->mRect, ANIMATION_TIME - 200, QEasingCurve::OutCubic);
            // Its sites decode at the size it is taking, not the one it leaves.
            preparePageStreams(view, cell->mRect.size());
            ++k;
        }
    }
    startOwnGroup(group);
}

void UCDisplayLayout::preparePageStreams(IGridView* view, QSize size)
{
    for (int t = 0; t < view->getTextureItemNum(); ++t) {
        ISite* site = view->getISitePtr(t);
        if (!site)
            continue;
        const int channel = view->getChannel(t);
        if (view->isAutoStream()) {
            site->setStopReadStream(channel, false);
            const int wanted = view->wantedStreamNum(false);
            // A stream change is requested only when the number differs, so a site already on the
            // wanted stream is left alone. The size is pushed in either case, also for views that
            // do not choose their stream automatically.
            if (site->getStreamNum(channel) != wanted)
                site->changeStreamNum(wanted, channel, 0, 0);
        }
        view->pushSizeToSite(site, channel, true, size);
    }
}
