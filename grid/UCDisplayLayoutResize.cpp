// Resizing a view across cells after a border drag: growing makes room by inserting rows or
// columns, shrinking frees cells; the grid is then cleaned and animated into place.
#include "UCDisplayLayout.h"

#include "CConfiguration.h"
#include "IGridView.h"
#include "UCCell.h"
#include "UCColumnItem.h"
#include "UCRowItem.h"

#include <QParallelAnimationGroup>

#include <algorithm>

namespace {

// Release points further than this many unit cells beyond the grid are refused.
constexpr int kMaxGrowCells = 10;

} // namespace

// The anchor cell's mRect holds the geometry from before the drag and view->geometry() the one
// after it, so the signs of their differences tell which border moved and which way. findDest
// turns the release point into a destination cell, then the grow methods or downSize rewrite the
// view's block. Returns whether the drag was accepted; an empty grid or a view without an anchor
// returns false before anything is touched.
bool UCDisplayLayout::resizeWidget(IGridView* view, QPoint point)
{
    int aRow = -1;
    int aCol = -1;
    QRect old;
    QPoint slotPos;
    QSize slotSize;
    if (mRows.isEmpty() || !findAnchor(view, aRow, aCol))
        return false;
    const UCCell* anchor = cellAt(aRow, aCol);
    // Taken out now, because findDest may insert rows and columns and setResizedBlock may move the
    // view to another anchor cell, which then needs the old slot.
    old = anchor->mRect;
    slotPos = anchor->mSlotRect.topLeft();
    slotSize = anchor->mSlotRect.size();
    const QRect now = view->geometry();

    int dRow = aRow;
    int dCol = aCol;
    // The anchor indices go in by reference: rows inserted above the view or columns inserted to
    // its left shift it, and the lookups below need the shifted indices.
    bool accepted = findDest(point, dRow, dCol, aRow, aCol);

    if (accepted && !configuration.FREE_RESIZE) {
        const UCCell* anchor = cellAt(aRow, aCol);
        // Without free resizing, a probed cell that another view sits on or covers refuses the
        // drag. The view's own cells do not count, so shrinking inside its block passes.
        QList<QPoint> probes{QPoint(dRow, dCol)};
        for (int i = 1; i < anchor->mRowSpan; ++i)
            probes.append(QPoint(aRow + i, dCol));
        for (int j = 1; j < anchor->mColSpan; ++j)
            probes.append(QPoint(dRow, aCol + j));
        probes.append(QPoint(dRow, aCol));
        probes.append(QPoint(aRow, dCol));
        for (const QPoint& p : qAsConst(probes)) {
            const UCCell* cell = cellAt(p.x(), p.y());
            if (cell && ((cell->mView && cell->mView != view) || (cell->mTakenBy && cell->mTakenBy != view))) {
                accepted = false;
                break;
            }
        }
    }

    if (accepted) {
        const int dx = now.x() - old.x();
        const int dy = now.y() - old.y();
        const int dw = now.width() - old.width();
        const int dh = now.height() - old.height();
        // Corner drags must be tested before single borders, and this one first: pulling the top
        // left corner out by 100 by 80 gives dx -100, dy -80, dw 100, dh 80, which would also
        // match the top right, bottom left and bottom right growth tests further down.
        if (dx < 0 && dy < 0) {
            // A growing corner takes two passes, rows first. The row pass updates the indices it
            // was given, so the column pass finds the anchor at its new place and scans the rows
            // of the block as already grown.
            resizeUp(aRow, aCol, dRow, dCol, view, slotPos, slotSize);
            resizeLeft(aRow, aCol, dRow, dCol, view, slotPos, slotSize);
        } else if (dx > 0 && dy > 0) {
            // Shrinking needs no room made for it, so one call handles both axes of a corner.
            downSize(aRow, aCol, dRow, dCol, view, slotPos, slotSize, RESIZE_TOP_LEFT);
        } else if (dy < 0 && dw > 0) {
            resizeUp(aRow, aCol, dRow, dCol, view, slotPos, slotSize);
            resizeRight(aRow, aCol, dRow, dCol, view, slotPos, slotSize);
        } else if (dy > 0 && dw < 0) {
            downSize(aRow, aCol, dRow, dCol, view, slotPos, slotSize, RESIZE_TOP_RIGHT);
        } else if (dx < 0 && dh > 0) {
            resizeDown(aRow, aCol, dRow, dCol, view, slotPos, slotSize);
            resizeLeft(aRow, aCol, dRow, dCol, view, slotPos, slotSize);
        } else if (dx > 0 && dh < 0) {
            downSize(aRow, aCol, dRow, dCol, view, slotPos, slotSize, RESIZE_BOTTOM_LEFT);
        } else if (dw > 0 && dh > 0) {
            resizeDown(aRow, aCol, dRow, dCol, view, slotPos, slotSize);
            resizeRight(aRow, aCol, dRow, dCol, view, slotPos, slotSize);
        } else if (dw < 0 && dh < 0) {
            downSize(aRow, aCol, dRow, dCol, view, slotPos, slotSize, RESIZE_BOTTOM_RIGHT);
        } else if (dx == 0 && dw > 0 && dh == 0) {
            resizeRight(aRow, aCol, dRow, dCol, view, slotPos, slotSize);
        } else if (dx < 0 && dw > 0 && dh == 0) {
            resizeLeft(aRow, aCol, dRow, dCol, view, slotPos, slotSize);
        } else if (dw == 0 && dy < 0 && dh > 0) {
            resizeUp(aRow, aCol, dRow, dCol, view, slotPos, slotSize);
        } else if (dw == 0 && dy == 0 && dh > 0) {
            resizeDown(aRow, aCol, dRow, dCol, view, slotPos, slotSize);
        } else if (dx == 0 && dw < 0 && dh == 0) {
            downSize(aRow, aCol, dRow, dCol, view, slotPos, slotSize, RESIZE_RIGHT);
        } else if (dx > 0 && dw < 0 && dh == 0) {
            downSize(aRow, aCol, dRow, dCol, view, slotPos, slotSize, RESIZE_LEFT);
        } else if (dw == 0 && dy > 0 && dh < 0) {
            downSize(aRow, aCol, dRow, dCol, view, slotPos, slotSize, RESIZE_TOP);
        } else if (dw == 0 && dy == 0 && dh < 0) {
            downSize(aRow, aCol, dRow, dCol, view, slotPos, slotSize, RESIZE_BOTTOM);
        }
    }

    // Whatever was decided, the grid is laid out again, which also animates a refused view back.
    cleanGrid();
    auto* group = new QParallelAnimationGroup(this);
    calcSize(group, QEasingCurve::OutCubic);
    startOwnGroup(group);
    return accepted;
}

// Finds the cell under the release point, starting from the view's own cell in dRow and dCol. A
// point beyond the grid picks the outermost row or column, adding new ones first when the view
// already touches that edge. Returns false when the point is too far out, or when it is inside the
// grid's outer edges but on no cell.
bool UCDisplayLayout::findDest(QPoint point, int& dRow, int& dCol, int& aRow, int& aCol)
{
    const UCCell* first = cellAt(0, 0);
    const UCCell* dest = cellAt(dRow, dCol);
    if (!first || !dest || mRows.last()->mColumns.isEmpty())
        return false;
    // The grid may grow below; every test reads the cells as they were on entry.
    const QRect f = first->mRect;
    const QRect z = mRows.last()->mColumns.last()->mCell->mRect;
    const QRect d = dest->mRect;
    const QPoint dPos = dest->mPos;
    const int dRowSpan = dest->mRowSpan;
    const int dColSpan = dest->mColSpan;

    const double W = mGeometry.width() - configuration.LEFT_SPACE - configuration.RIGHT_SPACE;
    const double H = mGeometry.height() - configuration.TOP_SPACE - configuration.BOTTOM_SPACE;
    // Height and width of a unit cell before any growth, so distances beyond the grid are counted
    // in cells of the size the user saw during the drag.
    const double ch = H / mRowCount;
    const double cw = W / mColumnCount;
    const int px = point.x();
    const int py = point.y();
    bool set = false;

    // Cells needed to reach p from start, stepping by pitch; 0 when more than the limit.
    const auto stepsBeyond = [](int p, double start, double pitch, bool forward) {
        // With start 400, pitch 100 and p 630 the edge moves to 500, 600 and 700, which gives 3
        // cells. An eleventh step gives 0, which callers take as a refusal.
        int v = static_cast<int>(start + (forward ? pitch : -pitch));
        int k = 1;
        while (forward ? p > v : p < v) {
            v = static_cast<int>(v + (forward ? pitch : -pitch));
            if (++k > kMaxGrowCells)
                return 0;
        }
        return k;
    };

    if (py > z.y() + z.height()) {
        // The distance is counted from the view's own lower edge, not from the grid's, so the
        // limit also holds for a view that lies further up.
        const int k = stepsBeyond(py, d.y() + d.height(), ch, true);
        if (k == 0)
            return false;
        // Rows are added only when the view ends on the last row. Otherwise the existing last row
        // is the destination and the count serves just as the distance check.
        if (dRow + dRowSpan == mRowCount)
            addRow(k);
        dRow = mRowCount - 1;
        set = true;
    }
    if (px > z.x() + z.width()) {
        const int k = stepsBeyond(px, d.x() + d.width(), cw, true);
        if (k == 0)
            return false;
        if (dCol + dColSpan == mColumnCount)
            addColumn(k);
        dCol = mColumnCount - 1;
        set = true;
    }
    if (py < f.y()) {
        if (aRow != 0) {
            dRow = 0;
        } else {
            // Growing upwards pushes the anchor down: with the view on row 0 and k = 2, two rows
            // go in at the top, the anchor becomes row 2 and the destination is row 0.
            const int k = stepsBeyond(py, dPos.y(), ch, false);
            if (k == 0)
                return false;
            for (int i = 0; i < k; ++i)
                insertRow(0, true);
            dRow = std::max(0, dRow - k);
            aRow += k;
        }
        set = true;
    }
    if (px < f.x()) {
        if (aCol != 0) {
            dCol = 0;
        } else {
            // The same as for rows: the columns go in at index 0, so the anchor column moves right
            // by k while the destination stays at the left edge.
            const int k = stepsBeyond(px, dPos.x(), cw, false);
            if (k == 0)
                return false;
            for (int i = 0; i < k; ++i)
                insertColumn(0, true);
            dCol = std::max(0, dCol - k);
            aCol += k;
        }
        set = true;
    }

    for (int r = 0; r < mRows.size(); ++r) {
        const QList<UCColumnItem*>& columns = mRows[r]->mColumns;
        for (int c = 0; c < columns.size(); ++c) {
            const UCCell* cell = columns[c]->mCell;
            // The test uses the unit cell, not the rectangle of a view spanning several, so a
            // point over a large view still names one exact row and column. Both edges count as
            // inside; on a shared line the cell met first in row order wins.
            if (cell->mPos.x() <= px && px <= cell->mPos.x() + cell->mUnitSize.width() && cell->mPos.y() <= py
                && py <= cell->mPos.y() + cell->mUnitSize.height()) {
                dRow = r;
                dCol = c;
                return true;
            }
        }
    }
    return set;
}

// Writes the view's block into the grid: the anchor cell gets the view, the spans and the
// rectangles, the other cells of the block just mTakenBy. All resize methods end here, after room
// was made, with indices valid for the grid as it is now.
void UCDisplayLayout::setResizedBlock(int aRow, int aCol, int rowSpan, int colSpan, IGridView* view,
                                      QPoint slotPos, QSize slotSize)
{
    UCCell* anchor = cellAt(aRow, aCol);
    if (!anchor)
        return;
    // Forget the view's old marks first, so no cell outside the new block stays covered by it.
    for (UCRowItem* row : qAsConst(mRows))
        for (UCColumnItem* item : qAsConst(row->mColumns)) {
            UCCell* cell = item->mCell;
            if (cell->mView == view) {
                cell->mView = nullptr;
                cell->mRowSpan = 1;
                cell->mColSpan = 1;
            }
            if (cell->mTakenBy == view)
                cell->mTakenBy = nullptr;
        }
    // Keeps the block inside the grid and at least one cell large: with 6 rows and the anchor on
    // row 4, a span of 5 becomes 2. The anchor check above also keeps the upper bound from falling
    // below 1.
    rowSpan = std::clamp(rowSpan, 1, mRowCount - aRow);
    colSpan = std::clamp(colSpan, 1, mColumnCount - aCol);

    const QRect now = view->geometry();
    anchor->mRowSpan = rowSpan;
    anchor->mColSpan = colSpan;
    anchor->mView = view;
    // The anchor is marked as taken by its own view as well, so code that looks for a covered cell
    // has to test mView first, as lineStartsClean does.
    anchor->mTakenBy = view;
    anchor->mSlotRect = QRect(slotPos, slotSize);
    // The rectangle starts from where the drag left the view, so the layout that follows begins at
    // the released geometry and not at the old one.
    anchor->mRect = QRect(now.topLeft(), fitSize(now.size()));
    for (int i = 0; i < rowSpan; ++i)
        for (int j = 0; j < colSpan; ++j) {
            UCCell* cell = cellAt(aRow + i, aCol + j);
            if (!cell || cell == anchor)
                continue;
            cell->mTakenBy = view;
            cell->mView = nullptr;
            cell->mRowSpan = 1;
            cell->mColSpan = 1;
        }
}

// Grows the block downwards to dRow. Room is made by inserting rows below the block, so aRow and
// dRow keep their meaning and the new span is simply the distance between them plus one.
void UCDisplayLayout::resizeDown(int& aRow, int& aCol, int& dRow, int& dCol, IGridView* view, QPoint slotPos,
                                 QSize slotSize)
{
    const UCCell* anchor = cellAt(aRow, aCol);
    if (!anchor)
        return;
    const int rs = anchor->mRowSpan;
    const int cs = anchor->mColSpan;
    int n = 0;
    // The column that needs the most rows decides. Starting at 0 also drops the -1 that
    // countTakenRowSlot gives for a column outside the grid or an empty range.
    for (int c = std::min(dCol, aCol); c <= aCol + cs - 1; ++c)
        n = std::max(n, countTakenRowSlot(aRow + rs, dRow, c, false));
    for (int i = 0; i < n; ++i) {
        bool ok = false;
        // Searched again for each row, since the one before has changed the grid. The row goes
        // where no view reaches in from above, so a neighbour that spans rows is not cut in two.
        insertRow(findCellStartRow(aRow + rs, ok), false);
    }
    const int newRowSpan = dRow - aRow + 1;
    setResizedBlock(aRow, aCol, newRowSpan, cs, view, slotPos, slotSize);
    // Set to the last row the block really got after clamping, because a column pass may follow
    // and scans down to it.
    dRow = aRow + cellAt(aRow, aCol)->mRowSpan - 1;
}

// Grows the block upwards to dRow. The views in the way stay where they are; the inserted rows
// push this view down instead, and it then grows into the new space.
void UCDisplayLayout::resizeUp(int& aRow, int& aCol, int& dRow, int& dCol, IGridView* view, QPoint slotPos,
                               QSize slotSize)
{
    const UCCell* anchor = cellAt(aRow, aCol);
    if (!anchor)
        return;
    const int rs = anchor->mRowSpan;
    const int cs = anchor->mColSpan;
    const int lastCol = (dCol < aCol ? aCol : dCol) + cs - 1;
    int n = 0;
    for (int c = std::min(dCol, aCol); c <= lastCol; ++c)
        n = std::max(n, countTakenRowSlot(dRow, aRow - 1, c, false));
    for (int i = 0; i < n; ++i) {
        bool ok = false;
        const int at = findCellStartRow2(aRow, ok);
        insertRow(at, !ok);
    }
    // Anchor and destination shift together. With anchor row 2, span 1, destination row 0 and n =
    // 2, they become 4 and 2, and the span is 1 + 4 - 2 = 3: rows 2 to 4 are the block, rows 0 and
    // 1 keep their views.
    aRow += n;
    dRow += n;
    const int newRowSpan = rs + aRow - dRow;
    setResizedBlock(dRow, aCol, newRowSpan, cs, view, slotPos, slotSize);
    // The anchor is now the block's top row and dRow its bottom row, the form a following column
    // pass expects.
    aRow = dRow;
    dRow = aRow + (cellAt(aRow, aCol) ? cellAt(aRow, aCol)->mRowSpan : newRowSpan) - 1;
}

// Grows the block leftwards to dCol. As in resizeUp, the new columns go in at the anchor and the
// indices move right by the same number, so views on the left keep their columns.
void UCDisplayLayout::resizeLeft(int& aRow, int& aCol, int& dRow, int& dCol, IGridView* view, QPoint slotPos,
                                 QSize slotSize)
{
    const UCCell* anchor = cellAt(aRow, aCol);
    if (!anchor)
        return;
    const int rs = anchor->mRowSpan;
    const int cs = anchor->mColSpan;
    int n = 0;
    for (int r = std::min(dRow, aRow); r <= std::max(dRow, aRow + rs - 1); ++r)
        n = std::max(n, countTakenColumnSlot(dCol, aCol - 1, r, true));
    for (int i = 0; i < n; ++i)
        insertColumn(aCol, true);
    aCol += n;
    dCol += n;
    setResizedBlock(aRow, dCol, rs, cs + aCol - dCol, view, slotPos, slotSize);
    aCol = dCol;
}

// Grows the block rightwards to dCol. The new columns go in directly behind the block, so both
// indices stay valid and the views in the way move right. After a row pass the anchor's span is
// already the new one, so the scan covers the full grown height.
void UCDisplayLayout::resizeRight(int& aRow, int& aCol, int& dRow, int& dCol, IGridView* view, QPoint slotPos,
                                  QSize slotSize)
{
    const UCCell* anchor = cellAt(aRow, aCol);
    if (!anchor)
        return;
    const int rs = anchor->mRowSpan;
    const int cs = anchor->mColSpan;
    int n = 0;
    for (int r = std::min(dRow, aRow); r <= std::max(dRow, aRow + rs - 1); ++r)
        n = std::max(n, countTakenColumnSlot(aCol + cs, dCol, r, false));
    for (int i = 0; i < n; ++i)
        insertColumn(aCol + cs, true);
    setResizedBlock(aRow, aCol, rs, dCol - aCol + 1, view, slotPos, slotSize);
}

// Shrinks the block to the destination cell. The side opposite the dragged border stays fixed, so
// top and left drags move the anchor while right and bottom drags change just the span.
void UCDisplayLayout::downSize(int& aRow, int& aCol, int& dRow, int& dCol, IGridView* view, QPoint slotPos,
                               QSize slotSize, RESIZE_DIRECTRION dir)
{
    UCCell* anchor = cellAt(aRow, aCol);
    if (!anchor)
        return;
    const int rs = anchor->mRowSpan;
    const int cs = anchor->mColSpan;

    // A border dragged past the opposite side of the block would leave nothing of it. In that case
    // the block is not touched, and the layout in resizeWidget puts the view back.
    bool valid = false;
    switch (dir) {
    case RESIZE_TOP:
        valid = dRow < aRow + rs;
        break;
    case RESIZE_TOP_LEFT:
    case RESIZE_TOP_RIGHT:
        valid = dRow < aRow + rs && dCol < aCol + cs;
        break;
    case RESIZE_LEFT:
    case RESIZE_BOTTOM_LEFT:
        valid = dCol < aCol + cs;
        break;
    case RESIZE_RIGHT:
    case RESIZE_BOTTOM:
    case RESIZE_BOTTOM_RIGHT:
        valid = dRow >= aRow && dCol >= aCol;
        break;
    }
    if (!valid)
        return;

    // Right and bottom drags keep the top left cell, so the view is put back on it after the
    // release. For the other borders setResizedBlock puts the view on its new cell.
    const bool anchorStays = dir == RESIZE_RIGHT || dir == RESIZE_BOTTOM || dir == RESIZE_BOTTOM_RIGHT;
    releaseBlock(aRow, aCol, rs, cs);
    if (anchorStays)
        anchor->mView = view;

    int row = aRow, col = aCol, rowSpan = rs, colSpan = cs;
    switch (dir) {
    case RESIZE_LEFT:
        col = dCol;
        colSpan = cs + aCol - dCol;
        break;
    case RESIZE_RIGHT:
        colSpan = dCol - aCol + 1;
        break;
    case RESIZE_TOP:
        row = dRow;
        // The bottom edge stays: with anchor row 1, span 3 and destination row 2 the span is 3 + 1
        // - 2 = 2, so rows 2 and 3 remain.
        rowSpan = rs + aRow - dRow;
        break;
    case RESIZE_BOTTOM:
        rowSpan = dRow - aRow + 1;
        break;
    case RESIZE_TOP_LEFT:
        row = dRow;
        col = dCol;
        rowSpan = rs + aRow - dRow;
        colSpan = cs + aCol - dCol;
        break;
    case RESIZE_BOTTOM_LEFT:
        col = dCol;
        rowSpan = dRow - aRow + 1;
        colSpan = cs + aCol - dCol;
        break;
    case RESIZE_TOP_RIGHT:
        row = dRow;
        rowSpan = rs + aRow - dRow;
        colSpan = dCol - aCol + 1;
        break;
    case RESIZE_BOTTOM_RIGHT:
        rowSpan = dRow - aRow + 1;
        colSpan = dCol - aCol + 1;
        break;
    }
    setResizedBlock(row, col, rowSpan, colSpan, view, slotPos, slotSize);
}

// Number of rows to insert so that the rows first to last of one column become free: 0 when they
// already are, -1 when there is nothing to look at.
int UCDisplayLayout::countTakenRowSlot(int first, int last, int col, bool)
{
    if (col < 0 || col >= mColumnCount || first > last)
        return -1;
    first = std::max(first, 0);
    last = std::min(last, mRowCount - 1);
    bool taken = false;
    for (int r = first; r <= last; ++r) {
        const UCCell* cell = cellAt(r, col);
        if (cell && cell->isTaken()) {
            taken = true;
            break;
        }
    }
    if (!taken)
        return 0;
    // One taken cell claims the full range. A view on the last row adds its span less one: rows 2
    // to 3 with a view of span 2 starting on row 3 give 2 + 1 = 3.
    int count = last - first + 1;
    const UCCell* end = cellAt(last, col);
    if (end && end->mView) {
        count += end->mRowSpan - 1;
    } else if (end && end->mTakenBy) {
        int a = -1, ac = -1;
        if (findAnchor(end->mTakenBy, a, ac))
            count += cellAt(a, ac)->mRowSpan - 1;
    }
    return count;
}

// Number of columns to insert so that the columns first to last of one row become free. Unlike the
// row version it counts just the part from the taken cell that is furthest in the growing
// direction's way.
int UCDisplayLayout::countTakenColumnSlot(int first, int last, int row, bool fromRight)
{
    if (row < 0 || row >= mRowCount)
        return -1;
    if (last < first)
        return 0;
    first = std::max(first, 0);
    last = std::min(last, mColumnCount - 1);
    int leftmost = -1;
    int rightmost = -1;
    for (int c = first; c <= last; ++c) {
        const UCCell* cell = cellAt(row, c);
        if (cell && cell->isTaken()) {
            if (leftmost < 0)
                leftmost = c;
            rightmost = c;
        }
    }
    if (leftmost < 0)
        return 0;
    // For columns 1 to 3 with column 2 taken, both directions give 2: columns 1 and 2 when counted
    // from the right, columns 2 and 3 otherwise.
    return fromRight ? rightmost - first + 1 : last - leftmost + 1;
}

namespace {

// True when no view reaches into the line from the side the anchors sit on.
template <typename CellAt, typename AnchorLine>
bool lineStartsClean(int line, int length, CellAt cellAtIndex, AnchorLine anchorLine)
{
    for (int i = 0; i < length; ++i) {
        const UCCell* cell = cellAtIndex(line, i);
        // A cell holding a view is where that view starts, so it does not reach in from outside;
        // an empty cell has nothing to cut.
        if (!cell || cell->mView || !cell->mTakenBy)
            continue;
        const int a = anchorLine(cell->mTakenBy);
        if (a >= 0 && a != line)
            return false;
    }
    return true;
}

} // namespace

// First row at or below from where a row can be inserted without splitting a view. When there is
// none, ok is false and from comes back unchanged, so the result is still a usable index.
int UCDisplayLayout::findCellStartRow(int from, bool& ok)
{
    ok = true;
    if (mColumnCount == 0)
        return from;
    const auto cell = [this](int line, int i) { return cellAt(line, i); };
    const auto anchorRow = [this](IGridView* v) {
        int r = -1, c = -1;
        return findAnchor(v, r, c) ? r : -1;
    };
    for (int j = std::max(from, 0); j < mRowCount; ++j)
        if (lineStartsClean(j, mColumnCount, cell, anchorRow))
            return j;
    ok = false;
    return from;
}

// The same search going upwards. Here a negative start fails at once, and resizeUp passes the
// negated ok on to insertRow.
int UCDisplayLayout::findCellStartRow2(int from, bool& ok)
{
    ok = false;
    if (from < 0)
        return from;
    const auto cell = [this](int line, int i) { return cellAt(line, i); };
    const auto anchorRow = [this](IGridView* v) {
        int r = -1, c = -1;
        return findAnchor(v, r, c) ? r : -1;
    };
    for (int j = from; j >= 0; --j)
        if (lineStartsClean(j, mColumnCount, cell, anchorRow)) {
            ok = true;
            return j;
        }
    return from;
}

int UCDisplayLayout::findCellStartCol(int from, bool& ok)
{
    ok = true;
    if (mRowCount == 0)
        return from;
    // Line and index are swapped, so lineStartsClean walks down a column and compares anchor
    // columns instead of rows.
    const auto cell = [this](int line, int i) { return cellAt(i, line); };
    const auto anchorCol = [this](IGridView* v) {
        int r = -1, c = -1;
        return findAnchor(v, r, c) ? c : -1;
    };
    for (int j = std::max(from, 0); j < mColumnCount; ++j)
        if (lineStartsClean(j, mRowCount, cell, anchorCol))
            return j;
    ok = false;
    return from;
}

// The leftward search: nearest column at or before from that no view reaches into from its left,
// with ok false when from is negative or no such column is found.
int UCDisplayLayout::findCellStartCol2(int from, bool& ok)
{
    ok = false;
    if (from < 0)
        return from;
    const auto cell = [this](int line, int i) { return cellAt(i, line); };
    const auto anchorCol = [this](IGridView* v) {
        int r = -1, c = -1;
        return findAnchor(v, r, c) ? c : -1;
    };
    for (int j = from; j >= 0; --j)
        if (lineStartsClean(j, mRowCount, cell, anchorCol)) {
            ok = true;
            return j;
        }
    return from;
}
