// The grid model: bookkeeping of rows and cells, the geometry pass, placement and lookups.
#include "UCDisplayLayout.h"

#include "CConfiguration.h"
#include "IGridView.h"
#include "ISite.h"
#include "UCCell.h"
#include "UCColumnItem.h"
#include "UCRowItem.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QWidget>

#include <algorithm>

// Keeps the views in a grid of rows and cells and turns that grid into positions on the parent
// widget. The view is stored in the top-left cell of its span, its anchor, while the other cells
// of the span name it in mTakenBy. Changes to rows, spans or views edit this bookkeeping, and
// calcSize then derives the cell rectangles and places or animates the views. Lookups by point
// rely on those rectangles, so they are right only after a pass. The row and column counts must
// match the lists, because calcSize divides by them.
int UCDisplayLayout::ANIMATION_TIME = 400;
// The fourth number of each colour is its opacity out of 255.
QColor UCDisplayLayout::mTransparentColor(226, 166, 180, 70);
QColor UCDisplayLayout::mTransparentColor2(241, 92, 34, 70);
QColor UCDisplayLayout::mTransparentColor3(0, 0, 250, 150);
QColor UCDisplayLayout::mTransparentColor4(0, 0, 250, 100);
QColor UCDisplayLayout::mTransparentColor5(255, 166, 180, 70);

namespace {

// An empty rectangle at the given point: where a view grows from or shrinks to.
QRect pointRect(int x, int y)
{
    return QRect(x, y, 0, 0);
}

} // namespace

// The parent owns the layout and is also the widget whose size decides which views are visible.
UCDisplayLayout::UCDisplayLayout(QWidget* parent)
    : QObject(parent)
    , mParent(parent)
{
}

UCDisplayLayout::~UCDisplayLayout()
{
    // The list is emptied before the rows are deleted, so code reached during deletion finds an
    // empty grid and no dangling rows.
    QList<UCRowItem*> rows;
    rows.swap(mRows);
    qDeleteAll(rows);
    mRowCount = 0;
    mColumnCount = 0;
}

// Gives null outside the grid. Callers lean on this to walk over edges without checks of their
// own.
UCCell* UCDisplayLayout::cellAt(int row, int col) const
{
    if (row < 0 || row >= mRows.size())
        return nullptr;
    const QList<UCColumnItem*>& columns = mRows[row]->mColumns;
    if (col < 0 || col >= columns.size())
        return nullptr;
    return columns[col]->mCell;
}

// Appends n rows with the current number of columns and returns the last row. With n of zero or
// less that is the existing last row, or null in an empty grid.
UCRowItem* UCDisplayLayout::addRow(int n)
{
    UCRowItem* last = mRows.isEmpty() ? nullptr : mRows.last();
    for (int i = 0; i < n; ++i) {
        last = new UCRowItem;
        for (int j = 0; j < mColumnCount; ++j)
            last->mColumns.append(new UCColumnItem);
        mRows.append(last);
    }
    mRowCount = mRows.size();
    return last;
}

void UCDisplayLayout::addColumn(int n)
{
    if (n <= 0)
        return;
    for (UCRowItem* row : qAsConst(mRows))
        for (int i = 0; i < n; ++i)
            row->mColumns.append(new UCColumnItem);
    // The count grows even without rows, so columns may be set first: 3 columns and then 2 rows
    // give a full 2 by 3 grid.
    mColumnCount += n;
}

// Adds an empty row before the given one and returns it. A negative row means the top, one past
// the end appends. With keepSpans, a view at row 0 spanning 2 rows grows to 3 when a row is
// inserted at 1.
UCRowItem* UCDisplayLayout::insertRow(int row, bool keepSpans)
{
    row = std::max(row, 0);
    if (mRows.isEmpty() || row >= mRowCount) {
        UCRowItem* item = new UCRowItem;
        for (int j = 0; j < mColumnCount; ++j)
            item->mColumns.append(new UCColumnItem);
        mRows.append(item);
        mRowCount = mRows.size();
        return item;
    }

    // A view that reaches into the displaced row from above grows by the new row.
    QList<IGridView*> grown;
    QList<int> coveredColumns;
    if (keepSpans && row > 0) {
        for (int j = 0; j < mColumnCount; ++j) {
            UCCell* cell = cellAt(row, j);
            if (!cell || cell->mView || !cell->mTakenBy)
                continue;
            int a = -1, ac = -1;
            // A view anchored in the displaced row or below moves down whole and needs no growth.
            if (!findAnchor(cell->mTakenBy, a, ac) || a >= row)
                continue;
            // A view two columns wide is met twice in this row but may grow only once.
            if (!grown.contains(cell->mTakenBy)) {
                grown.append(cell->mTakenBy);
                cellAt(a, ac)->mRowSpan += 1;
            }
            coveredColumns.append(j);
        }
    }

    UCRowItem* item = new UCRowItem;
    for (int j = 0; j < mColumnCount; ++j)
        item->mColumns.append(new UCColumnItem);
    mRows.insert(row, item);
    mRowCount = mRows.size();

    // The displaced row is now one further down, and its owners are copied up into the new row to
    // close the span.
    for (int j : qAsConst(coveredColumns))
        cellAt(row, j)->mTakenBy = cellAt(row + 1, j)->mTakenBy;
    return item;
}

// Adds a column before the given one; at or past the end it simply appends. Unless noJoin is set,
// a view the new column cuts through takes in the new cell.
void UCDisplayLayout::insertColumn(int col, bool noJoin)
{
    if (col >= mColumnCount) {
        addColumn(1);
        return;
    }
    if (col < 0)
        col = 0;
    for (UCRowItem* row : qAsConst(mRows))
        row->mColumns.insert(col, new UCColumnItem);
    mColumnCount += 1;

    if (noJoin || col <= 0)
        return;
    for (int r = 0; r < mRows.size(); ++r) {
        UCCell* left = cellAt(r, col - 1);
        UCCell* right = cellAt(r, col + 1);
        if (!left || !right || !right->mTakenBy)
            continue;
        IGridView* spanning = right->mTakenBy;
        // The same view on both sides means the new column runs through its span. Otherwise the
        // new cell stays free.
        if (left->mTakenBy != spanning && left->mView != spanning)
            continue;
        // The new cell joins the span; the view keeps its width in columns, so the cell that
        // now lies just past its right edge is freed.
        UCCell* fresh = cellAt(r, col);
        fresh->mTakenBy = spanning;
        fresh->mRowSpan = 1;
        fresh->mColSpan = 1;
        int a = -1, ac = -1;
        UCCell* past = right;
        if (findAnchor(spanning, a, ac)) {
            // For a view at column 0 spanning 2, an insert at 1 leaves its covered cell at column
            // 2. That is 0 + 2, just past the span, so it is freed and the view covers columns 0
            // and 1.
            UCCell* beyond = cellAt(r, ac + cellAt(a, ac)->mColSpan);
            if (beyond && beyond->mTakenBy == spanning && !beyond->mView)
                past = beyond;
        }
        past->mTakenBy = nullptr;
    }
}

// Drops all rows and both counts. Columns must be added again before new rows can hold cells.
void UCDisplayLayout::clearAll()
{
    QList<UCRowItem*> rows;
    rows.swap(mRows);
    qDeleteAll(rows);
    mRowCount = 0;
    mColumnCount = 0;
}

void UCDisplayLayout::setFullLayout(bool on)
{
    mFullLayout = on;
    calcSize(nullptr, QEasingCurve::OutCubic);
}

// A cell that is merely covered by a span gives null here, because the view is stored in its
// anchor.
IGridView* UCDisplayLayout::getWidget(int row, int col)
{
    UCCell* cell = cellAt(row, col);
    return cell ? cell->mView : nullptr;
}

UCCell* UCDisplayLayout::getCell(int row, int col)
{
    return cellAt(row, col);
}

// Stores the view without touching spans or geometry; it moves at the next calcSize. A null view
// empties the cell.
void UCDisplayLayout::setWidget(IGridView* view, int row, int col)
{
    if (UCCell* cell = cellAt(row, col))
        cell->mView = view;
}

// Shrinks one side so that height is 0.75 or 0.5625 of width; the full layout takes the size as it
// is. At 0.5625, 1000 by 500 becomes 888 by 500, and 800 by 600 becomes 800 by 450.
QSize UCDisplayLayout::fitSize(QSize size) const
{
    if (mFullLayout)
        return size;
    const float r = configuration.SCREEN_RATIO < 2 ? 0.75f : 0.5625f;
    int w = size.width();
    int h = size.height();
    if (w > h / r)
        w = static_cast<int>(h / r);
    else
        h = static_cast<int>(w * r);
    return QSize(w, h);
}

void UCDisplayLayout::calcViewSize(QSize& size)
{
    size = fitSize(size);
}

// Moves a view to its rectangle within the group. The view must not be null, and a group is needed
// for views that are widgets; others are placed at once. The group is not started here.
void UCDisplayLayout::addGeometryAnimation(QParallelAnimationGroup* group, IGridView* view, QRect from, QRect to,
                                           int duration, QEasingCurve::Type easing)
{
    QWidget* widget = dynamic_cast<QWidget*>(view);
    if (!widget) {
        view->setGeometry(to);
        return;
    }
    // One animation per view and group: Qt stops the whole group of a running animation when
    // another starts on the same property, so a second one would end the group at its start.
    if (group)
        for (int i = 0; i < group->animationCount(); ++i) {
            auto* earlier = qobject_cast<QPropertyAnimation*>(group->animationAt(i));
            if (earlier && earlier->targetObject() == widget && earlier->propertyName() == "geometry") {
                earlier->setDuration(duration);
                // The earlier animation keeps its start value, so the from rectangle of this call
                // has no effect.
                earlier->setEndValue(to);
                earlier->setEasingCurve(easing);
                return;
            }
        }
    auto* animation = new QPropertyAnimation(widget, "geometry", mParent);
    animation->setDuration(duration);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(easing);
    // The group takes ownership, so clearing or deleting it also deletes the animation.
    group->addAnimation(animation);
}

void UCDisplayLayout::startOwnGroup(QParallelAnimationGroup* group)
{
    // The parent is known only as a QWidget, so the slot is looked up by name and a parent without
    // it is left unconnected.
    if (mParent && mParent->metaObject()->indexOfSlot("slotAnimationFinsed()") >= 0)
        connect(group, SIGNAL(finished()), mParent, SLOT(slotAnimationFinsed()));
    // The group deletes itself when it stops; callers must not keep the pointer.
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

// Gives each cell its rectangle from the grid's geometry and then places its view. Popped and
// full-screen views follow their own rules, others are animated if there is a group or set
// directly if not.
void UCDisplayLayout::calcSize(QParallelAnimationGroup* group, QEasingCurve::Type easing, int, int)
{
    // An empty grid would divide by zero below.
    if (mColumnCount == 0 || mRowCount == 0)
        return;

    const double r = configuration.SCREEN_RATIO == 2 ? 0.5625 : 0.75;
    const double W = mGeometry.width() - configuration.LEFT_SPACE - configuration.RIGHT_SPACE;
    const double H = mGeometry.height() - configuration.TOP_SPACE - configuration.BOTTOM_SPACE;
    double cw = W / mColumnCount;
    double ch = H / mRowCount;
    int s = 2;
    if (!mFullLayout) {
        s = configuration.CELL_SPACE;
        // Cells keep the screen ratio and take the tighter limit. For 1600 by 1000 in 2 by 2 at
        // 0.5625, the width stays 800 and the height drops from 500 to 450.
        cw = std::min(cw, ch / r);
        ch = cw * r;
    }
    // Space left over by the ratio is split evenly on both sides; in that example 100 are left in
    // height, 50 above and 50 below.
    const double x0 = (W - mColumnCount * cw) * 0.5 + (mGeometry.left() + configuration.LEFT_SPACE + s);
    double y = (H - mRowCount * ch) * 0.5 + (mGeometry.top() + configuration.TOP_SPACE + s);
    const int half = s / 2;
    const int pw = mParent ? mParent->width() : 0;
    const int ph = mParent ? mParent->height() : 0;

    for (UCRowItem* row : qAsConst(mRows)) {
        double x = x0;
        for (UCColumnItem* item : qAsConst(row->mColumns)) {
            UCCell* cell = item->mCell;
            int spanW = static_cast<int>(cw);
            int spanH = static_cast<int>(ch);
            // Only the anchor gets the size of the whole span; covered cells keep the rectangle of
            // a single cell.
            if (cell->mView) {
                spanW = static_cast<int>(cell->mColSpan * cw);
                spanH = static_cast<int>(cell->mRowSpan * ch);
            }
            cell->mPos = QPoint(static_cast<int>(x), static_cast<int>(y));
            cell->mUnitSize = QSize(static_cast<int>(cw), static_cast<int>(ch));
            // Cutting s from the size leaves a gap of s between neighbours: with cells of 100 and
            // s = 4, a slot from 2 to 98 is followed by one from 102. Positions add up as doubles,
            // so rounding does not build up across the row.
            cell->mSlotRect = QRect(static_cast<int>(x - half), static_cast<int>(y - half), spanW - s, spanH - s);
            cell->mRect = cell->mSlotRect;
            x += cw;

            IGridView* view = cell->mView;
            if (!view)
                continue;
            const QRect rect = cell->mRect;
            // Refreshed even while the view is popped or full screen, so that it returns to where
            // its cell is now.
            view->setFullRestoreGeometry(cell->mSlotRect);
            view->setPopRestoreGeometry(cell->mSlotRect);
            // A view wholly outside the parent is hidden; one that still reaches in stays shown.
            if (mParent
                && (rect.x() > pw || rect.y() > ph || rect.x() + rect.width() < 0 || rect.y() + rect.height() < 0))
                view->setHide();
            else
                view->setShow();

            if (view->isPopScreen()) {
                const int hw = pw / 2;
                const int hh = ph / 2;
                // A popped view takes half the parent's size, unless its cell is already at least
                // that large both ways.
                if (hw > rect.width() || hh > rect.height()) {
                    const int qx = std::min(pw / 4, rect.x());
                    const int qy = std::min(ph / 4, rect.y());
                    // Shifted so that it still reaches the cell's right edge: with a parent 1000
                    // wide and a cell from 600 to 800, the view starts at 800 - 500 = 300, not at
                    // 250.
                    const int left = rect.x() + rect.width() > qx + hw ? rect.x() + rect.width() - hw : qx;
                    const int top = rect.y() + rect.height() > qy + hh ? rect.y() + rect.height() - hh : qy;
                    view->setGeometry(QRect(left, top, hw, hh));
                }
            } else if (view->isFullScreen()) {
                view->setGeometry(mGeometry);
            } else if (group) {
                addGeometryAnimation(group, view, view->geometry(), rect, ANIMATION_TIME, easing);
            } else {
                view->setGeometry(rect);
                // The assist view extends 40 pixels past the cell on each side.
                if (cell->mAssistView)
                    cell->mAssistView->setGeometry(rect.adjusted(-40, -40, 40, 40));
            }
        }
        y += ch;
    }
}

// Puts views into cells pairwise, up to the shorter list. In the points x is the row and y the
// column. The caller starts the group.
void UCDisplayLayout::addWidgets(QList<IGridView*>* views, QList<QPoint> cells, QParallelAnimationGroup* group,
                                 bool fromCurrent)
{
    // The cell rectangles must be current before they serve as animation targets.
    calcSize(nullptr, QEasingCurve::OutCubic);
    if (!views)
        return;
    const int n = std::min(views->size(), cells.size());
    for (int i = 0; i < n; ++i) {
        UCCell* cell = cellAt(cells[i].x(), cells[i].y());
        if (!cell)
            continue;
        IGridView* view = (*views)[i];
        cell->mView = view;
        // A null view just empties the cell. A full-screen view that keeps its place is left to
        // calcSize.
        if (!group || !view || (fromCurrent && view->isFullScreen()))
            continue;
        const QRect to = cell->mRect;
        // A view grows into its cell from a point: its sites decode at the size it is taking, not
        // at the frame's own size until the growth ends.
        for (int t = 0; t < view->getTextureItemNum(); ++t)
            if (ISite* site = view->getISitePtr(t))
                view->pushSizeToSite(site, view->getChannel(t), true, to.size());
        const QRect from = fromCurrent ? view->geometry() : pointRect(to.x() + to.width() / 2, to.y() + to.height() / 2);
        addGeometryAnimation(group, view, from, to, 300, QEasingCurve::OutCubic);
    }
    calcSize(nullptr, QEasingCurve::OutCubic);
}

// The grid is laid out before the view enters its cell, so that pass does not animate the newcomer
// and the view can grow from a point. Without a group it is only stored and shown, and gets its
// geometry at the next pass.
void UCDisplayLayout::addWidget(IGridView* view, int row, int col, QParallelAnimationGroup* group)
{
    calcSize(group, QEasingCurve::OutCubic);
    UCCell* cell = cellAt(row, col);
    if (!cell || !view)
        return;
    cell->mView = view;
    if (group) {
        view->setHide();
        // Only mRect is fitted to the ratio; mSlotRect keeps the whole slot.
        cell->mRect.setSize(fitSize(cell->mRect.size()));
        const QSize viewSize = view->geometry().size();
        addGeometryAnimation(group, view,
                             pointRect(cell->mRect.x() + viewSize.width() / 2, cell->mRect.y() + viewSize.height() / 2),
                             cell->mRect, ANIMATION_TIME, QEasingCurve::OutCubic);
    }
    view->setShow();
}

// Places a view over a block of cells with the given cell as anchor. Spans below 1 count as 1.
void UCDisplayLayout::addFavoriteWidget(IGridView* view, int row, int col, int rowSpan, int colSpan,
                                        QParallelAnimationGroup* group, QRect start)
{
    UCCell* cell = cellAt(row, col);
    if (!cell || !view)
        return;
    rowSpan = std::max(1, rowSpan);
    colSpan = std::max(1, colSpan);
    // Must be read before the view is stored. A cell already in use keeps its spans, and the grid
    // is not laid out again.
    const bool wasFree = !cell->isTaken();
    cell->mView = view;
    if (wasFree) {
        cell->mRowSpan = rowSpan;
        cell->mColSpan = colSpan;
    }
    for (int i = 0; i < rowSpan; ++i)
        for (int j = 0; j < colSpan; ++j) {
            if (i == 0 && j == 0)
                continue;
            // Parts of the block beyond the grid's edge are skipped.
            if (UCCell* covered = cellAt(row + i, col + j))
                covered->mTakenBy = view;
        }
    // The new spans change the anchor's rectangle, which the animation below uses as its target.
    if (wasFree)
        calcSize(nullptr, QEasingCurve::OutCubic);
    if (group) {
        const QSize viewSize = view->geometry().size();
        // A start rectangle without width means none was given, and the view grows from a point in
        // the cell.
        const QRect from = start.width() > 0 ? start
                                             : pointRect(cell->mRect.x() + viewSize.width() / 2,
                                                         cell->mRect.y() + viewSize.height() / 2);
        addGeometryAnimation(group, view, from, cell->mRect, ANIMATION_TIME, QEasingCurve::OutCubic);
    }
    view->setShow();
}

// Adds a second view to a cell that already holds one; without a main view, or outside the grid,
// nothing happens.
void UCDisplayLayout::addAssistWidget(IGridView* view, int row, int col, QParallelAnimationGroup* group)
{
    UCCell* cell = cellAt(row, col);
    if (!cell || !cell->mView || !view)
        return;
    calcSize(group, QEasingCurve::OutCubic);
    cell->mAssistView = view;
    if (group) {
        view->setHide();
        cell->mRect.setSize(fitSize(cell->mRect.size()));
        const QSize viewSize = view->geometry().size();
        addGeometryAnimation(group, view,
                             pointRect(cell->mRect.x() + viewSize.width() / 2, cell->mRect.y() + viewSize.height() / 2),
                             cell->mRect, ANIMATION_TIME, QEasingCurve::OutCubic);
    }
    view->setShow();
}

// Frees a block of cells and resets their spans. The spans come by value, so resetting the anchor
// in the first step does not cut the loop short.
void UCDisplayLayout::releaseBlock(int row, int col, int rowSpan, int colSpan)
{
    for (int i = 0; i < rowSpan; ++i)
        for (int j = 0; j < colSpan; ++j)
            if (UCCell* cell = cellAt(row + i, col + j)) {
                cell->mView = nullptr;
                cell->mTakenBy = nullptr;
                cell->mRowSpan = 1;
                cell->mColSpan = 1;
            }
}

// Takes the view out of the grid, with a shrink to the cell's centre if there is a group. The view
// itself is neither hidden nor deleted here.
void UCDisplayLayout::clearWidget(IGridView* view, QParallelAnimationGroup* group)
{
    if (!view)
        return;
    for (int r = 0; r < mRows.size(); ++r) {
        const QList<UCColumnItem*>& columns = mRows[r]->mColumns;
        for (int c = 0; c < columns.size(); ++c) {
            UCCell* cell = columns[c]->mCell;
            if (cell->mView != view)
                continue;
            if (group) {
                const QRect rect = cell->mRect;
                addGeometryAnimation(group, view, view->geometry(),
                                     pointRect(rect.x() + rect.width() / 2, rect.y() + rect.height() / 2),
                                     ANIMATION_TIME, QEasingCurve::OutCubic);
            }
            releaseBlock(r, c, cell->mRowSpan, cell->mColSpan);
            break;
        }
    }
}

// Removes rows and then columns without a taken cell, and tells whether anything went. A 3 by 3
// grid with just its middle cell taken becomes 1 by 1.
bool UCDisplayLayout::cleanGrid()
{
    if (mColumnCount == 0 || mRowCount == 0 || mRows.isEmpty())
        return false;
    bool removed = false;
    for (int r = 0; r < mRows.size();) {
        const QList<UCColumnItem*>& columns = mRows[r]->mColumns;
        const bool empty = std::none_of(columns.begin(), columns.end(),
                                        [](UCColumnItem* item) { return item->mCell->isTaken(); });
        if (empty) {
            // The next row slides into this index, so r advances only when a row is kept.
            delete mRows.takeAt(r);
            removed = true;
        } else {
            ++r;
        }
    }
    mRowCount = mRows.size();
    // Without rows the columns have no cells left, and a zero count makes calcSize return early.
    if (mRowCount == 0)
        mColumnCount = 0;

    // Going from the right, a removal shifts only columns that were already examined.
    for (int c = mColumnCount - 1; c >= 0 && mRowCount > 0 && mColumnCount > 0; --c) {
        bool empty = true;
        for (UCRowItem* row : qAsConst(mRows))
            if (c < row->mColumns.size() && row->mColumns[c]->mCell->isTaken()) {
                empty = false;
                break;
            }
        if (!empty)
            continue;
        for (UCRowItem* row : qAsConst(mRows))
            if (c < row->mColumns.size())
                delete row->mColumns.takeAt(c);
        mColumnCount -= 1;
        removed = true;
    }
    return removed;
}

// Brings each view back to a single cell, closes the empty rows and columns and lets the remaining
// views glide to their new places.
void UCDisplayLayout::relocate()
{
    for (UCRowItem* row : qAsConst(mRows))
        for (UCColumnItem* item : qAsConst(row->mColumns)) {
            item->mCell->mRowSpan = 1;
            item->mCell->mColSpan = 1;
            item->mCell->mTakenBy = nullptr;
        }
    cleanGrid();
    auto* group = new QParallelAnimationGroup(this);
    calcSize(group, QEasingCurve::OutCubic);
    startOwnGroup(group);
}

// The centre direction puts no limit on columns, so the whole grid is searched.
bool UCDisplayLayout::findFirstEmptyCell(int& row, int& col, QList<QPoint>* reserved)
{
    return findFirstEmptyCell(row, col, DIRECTION_CENTER, 0, reserved);
}

// Searches row by row from the top left. On failure row and col are both -1.
bool UCDisplayLayout::findFirstEmptyCell(int& row, int& col, DIRECTION dir, int count, QList<QPoint>* reserved)
{
    row = -1;
    col = -1;
    const bool limited = dir == DIRECTION_TOP || dir == DIRECTION_BOTTOM;
    for (int r = 0; r < mRows.size(); ++r) {
        const QList<UCColumnItem*>& columns = mRows[r]->mColumns;
        for (int c = 0; c < columns.size(); ++c) {
            // For top and bottom only the first count columns of each row are tried: a count of 2
            // allows columns 0 and 1, a count of 0 finds nothing.
            if (limited && c >= count)
                break;
            if (columns[c]->mCell->isTaken())
                continue;
            // Reserved cells are still free but promised to others; their points hold row, then
            // column.
            if (reserved && reserved->contains(QPoint(r, c)))
                continue;
            row = r;
            col = c;
            return true;
        }
    }
    return false;
}

// Success means that a cell was hit, not that it holds a view: the result may be null. On a miss
// the caller's pointer is left alone, so it should be set beforehand.
bool UCDisplayLayout::findSlotWithViewGeo(QPoint point, IGridView** view)
{
    int row = -1, col = -1;
    IGridView* found = nullptr;
    const bool ok = findSlotWithViewGeo(point, row, col, found);
    if (ok && view)
        *view = found;
    return ok;
}

// The first match in row order wins. A span's anchor comes before its covered cells, so a point
// anywhere in the anchor's rectangle finds the view. Edges count as inside.
bool UCDisplayLayout::findSlotWithViewGeo(QPoint point, int& row, int& col, IGridView*& view)
{
    for (int r = 0; r < mRows.size(); ++r) {
        const QList<UCColumnItem*>& columns = mRows[r]->mColumns;
        for (int c = 0; c < columns.size(); ++c) {
            const QRect rect = columns[c]->mCell->mRect;
            if (rect.x() <= point.x() && point.x() <= rect.x() + rect.width() && rect.y() <= point.y()
                && point.y() <= rect.y() + rect.height()) {
                row = r;
                col = c;
                view = columns[c]->mCell->mView;
                return true;
            }
        }
    }
    return false;
}

// Collects the views whose cell centre lies within the rectangle, with its corners given in any
// order. Results are added to what the list already holds, and the answer is true even when none
// is found.
bool UCDisplayLayout::findViewContainsBy(QPoint a, QPoint b, QList<IGridView*>& out)
{
    const int left = std::min(a.x(), b.x());
    const int right = std::max(a.x(), b.x());
    const int top = std::min(a.y(), b.y());
    const int bottom = std::max(a.y(), b.y());
    for (UCRowItem* row : qAsConst(mRows))
        for (UCColumnItem* item : qAsConst(row->mColumns)) {
            const UCCell* cell = item->mCell;
            if (!cell->mView)
                continue;
            const int cx = cell->mRect.x() + cell->mRect.width() / 2;
            const int cy = cell->mRect.y() + cell->mRect.height() / 2;
            if (left <= cx && cx <= right && top <= cy && cy <= bottom)
                out.append(cell->mView);
        }
    return true;
}

void UCDisplayLayout::getAllWidthHeight(int& width, int& height)
{
    width = 0;
    height = 0;
    int tallest = 0;
    for (UCRowItem* row : qAsConst(mRows)) {
        int sum = 0;
        for (UCColumnItem* item : qAsConst(row->mColumns)) {
            sum += item->mCell->mRect.width();
            tallest = std::max(tallest, item->mCell->mRect.height());
        }
        // The widest row sets the width. Cell rectangles exclude the gaps, so those are not part
        // of the sum.
        width = std::max(width, sum);
        height += tallest;
    }
}

bool UCDisplayLayout::findAnchor(IGridView* view, int& row, int& col) const
{
    // Without this check a null view would match the first cell that holds no view.
    if (!view)
        return false;
    for (int r = 0; r < mRows.size(); ++r) {
        const QList<UCColumnItem*>& columns = mRows[r]->mColumns;
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c]->mCell->mView == view) {
                row = r;
                col = c;
                return true;
            }
    }
    return false;
}

// Gives the column first and the row second, the reverse of findAnchor; swapping them compiles
// without complaint.
bool UCDisplayLayout::findSlot(IGridView* view, int& col, int& row)
{
    return findAnchor(view, row, col);
}
