// Drop targets, swapping two cells and the painting shown while something is dragged over a tab.
#include "UCDisplayLayout.h"

#include "CConfiguration.h"
#include "IGridView.h"
#include "UCCell.h"
#include "UCColumnItem.h"
#include "UCRowItem.h"

#include <QPainter>
#include <QParallelAnimationGroup>
#include <QWidget>

// Turns a pointer position into a target cell and side, exchanges the contents of two cells, and
// paints the drag feedback. Drop tests use mSlotRect, feedback uses the wider area from pitchRect,
// and changeWidget moves views between the mRect areas. With a spacing of 4, pitchRect turns a
// slot at x 10 and width 100 into x 8 and width 104. drawDragEnter and drawSiteGroup start with
// clearDragDraw, which resets mDragGridDrawn, so drawDragGrid must run after them if the flag is
// to stay set.
QRect UCDisplayLayout::pitchRect(const UCCell* cell) const
{
    const int s = configuration.CELL_SPACE;
    const QRect& slot = cell->mSlotRect;
    return QRect(slot.x() - s / 2, slot.y() - s / 2, slot.width() + s, slot.height() + s);
}

// Takes the first cell in row order that contains the point or, along the grid's outer edge, lies
// straight beside it. Points in a gap between inner cells or diagonally outside a corner give
// false. The view is written only for a point inside a slot, so callers must initialise it.
bool UCDisplayLayout::findSlot(QPoint point, int& row, int& col, IGridView*& view, DIRECTION& dir)
{
    const int px = point.x();
    const int py = point.y();
    for (int r = 0; r < mRows.size(); ++r) {
        const QList<UCColumnItem*>& columns = mRows[r]->mColumns;
        for (int c = 0; c < columns.size(); ++c) {
            const UCCell* cell = columns[c]->mCell;
            const int x = cell->mSlotRect.x();
            const int y = cell->mSlotRect.y();
            const int w = cell->mSlotRect.width();
            const int h = cell->mSlotRect.height();
            const bool withinY = y <= py && py <= y + h;
            const bool withinX = x <= px && px <= x + w;
            if (withinX && withinY) {
                row = r;
                col = c;
                // A covered cell has no view of its own and reports the one that spans over it.
                view = cell->mView ? cell->mView : cell->mTakenBy;
                // Left and right are tested before top and bottom, so a corner counts as a side.
                // With w 200, offsets up to 20 are left and offsets from 180 are right.
                if (px <= x + w / 10) {
                    dir = DIRECTION_LEFT;
                } else if (px >= x + w * 9 / 10) {
                    dir = DIRECTION_RIGHT;
                    // The right side of a spanning view is its last column: an anchor in column 1
                    // with span 2 gives column 2.
                    col = c + cell->mColSpan - 1;
                } else if (py <= y + h / 10) {
                    dir = DIRECTION_TOP;
                } else if (py >= y + h * 9 / 10) {
                    dir = DIRECTION_BOTTOM;
                    row = r + cell->mRowSpan - 1;
                } else {
                    dir = DIRECTION_CENTER;
                }
                return true;
            }
            if (c == 0 && withinY && px < x) {
                row = r;
                col = c;
                dir = DIRECTION_LEFT;
                return true;
            }
            if (withinY && px > x + w && c + 1 == mColumnCount) {
                row = r;
                col = c;
                dir = DIRECTION_RIGHT;
                return true;
            }
            if (r == 0 && py < y && withinX) {
                row = r;
                col = c;
                dir = DIRECTION_TOP;
                return true;
            }
            if (r + 1 == mRowCount && py > y + h && withinX) {
                row = r + cell->mRowSpan - 1;
                col = c;
                dir = DIRECTION_BOTTOM;
                return true;
            }
        }
    }
    return false;
}

bool UCDisplayLayout::changeWidget(QParallelAnimationGroup* group, int row1, int col1, int row2, int col2)
{
    UCCell* a = cellAt(row1, col1);
    UCCell* b = cellAt(row2, col2);
    // At least one of two distinct cells must be taken, otherwise nothing is changed.
    if (!a || !b || a == b || (!a->isTaken() && !b->isTaken()))
        return false;

    // Each view heads for the other cell's mRect. This has to precede the exchange below, while
    // mView still names the old occupant.
    if (a->mView) {
        if (group)
            addGeometryAnimation(group, a->mView, a->mRect, b->mRect, ANIMATION_TIME, QEasingCurve::OutCubic);
        else
            a->mView->setGeometry(b->mRect);
    }
    if (b->mView) {
        if (group)
            addGeometryAnimation(group, b->mView, b->mRect, a->mRect, ANIMATION_TIME, QEasingCurve::OutCubic);
        else
            b->mView->setGeometry(a->mRect);
    }

    IGridView* const bView = b->mView;
    IGridView* const bTakenBy = b->mTakenBy;
    if (!a->mView)
        releaseBlock(row1, col1, a->mRowSpan, a->mColSpan);
    b->mView = a->mView;
    b->mTakenBy = a->mTakenBy;
    a->mView = bView;
    a->mTakenBy = bTakenBy;

    // Spans stay with the cells: each block's covered cells now belong to the view anchored there.
    const auto coverBlock = [this](int row, int col, UCCell* anchor) {
        // For an anchor at row 1, column 1 with spans of 2, this marks (1,2), (2,1) and (2,2).
        // Cells holding a view of their own keep it.
        for (int i = 0; i < anchor->mRowSpan; ++i)
            for (int j = 0; j < anchor->mColSpan; ++j) {
                UCCell* cell = cellAt(row + i, col + j);
                if (cell && cell != anchor && !cell->mView)
                    cell->mTakenBy = anchor->mView;
            }
    };
    // Covering reads the anchor's mView, so it can only follow the exchange.
    if (a->mView)
        coverBlock(row1, col1, a);
    else
        releaseBlock(row1, col1, a->mRowSpan, a->mColSpan);
    if (b->mView) {
        coverBlock(row2, col2, b);
    } else {
        b->mRowSpan = 1;
        b->mColSpan = 1;
        b->mTakenBy = nullptr;
    }
    return true;
}

void UCDisplayLayout::drawDragGrid(QPainter* painter)
{
    if (!painter)
        return;
    const int s = configuration.CELL_SPACE;
    painter->save();
    painter->setPen(QPen(QColor(125, 125, 125, 255), 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    for (UCRowItem* row : qAsConst(mRows))
        for (UCColumnItem* item : qAsConst(row->mColumns)) {
            const QRect& slot = item->mCell->mSlotRect;
            painter->drawRect(QRect(slot.x() - s / 2, slot.y() - s / 2, slot.width() + s, slot.height() + s));
        }

    const QBrush hatch(mTransparentColor5, Qt::CrossPattern);
    const QRect& g = mGeometry;
    const UCCell* first = cellAt(0, 0);
    // QList::last needs a non-empty list, hence both checks before it is called.
    const UCCell* last = mRows.isEmpty() || mRows.last()->mColumns.isEmpty()
                             ? nullptr
                             : mRows.last()->mColumns.last()->mCell;
    if (first && last) {
        const QRect& f = first->mSlotRect;
        const QRect& z = last->mSlotRect;
        // A QRect built from two points includes both corners. With the first slot at x 20, the
        // left strip ends at 15 and leaves 4 pixels free; the offset of 4 on the right leaves the
        // same gap.
        const auto strip = [&](int left, int top, int right, int bottom) {
            painter->fillRect(QRect(QPoint(left, top), QPoint(right, bottom)), hatch);
        };
        strip(g.left(), f.y(), f.x() - 5, z.y() + z.height());
        strip(g.left(), g.top(), g.right(), f.y() - 5);
        strip(z.x() + z.width() + 4, f.y(), g.right() - 1, z.y() + z.height());
        strip(g.left(), z.y() + z.height() + 4, g.right(), g.bottom() - 1);
        painter->drawRect(g);
    } else {
        // Without cells there are no margins to work out, so the entire layout rectangle is
        // hatched.
        painter->setBrush(hatch);
        painter->drawRect(g);
    }
    painter->restore();
    mDragGridDrawn = true;
}

void UCDisplayLayout::drawDragEnter(QPainter* painter, QPoint point, IGridView*)
{
    clearDragDraw();
    for (UCRowItem* row : qAsConst(mRows))
        for (UCColumnItem* item : qAsConst(row->mColumns)) {
            const UCCell* cell = item->mCell;
            // Covered cells are passed over so that they are not painted as free targets.
            if (!cell->mView && cell->mTakenBy)
                continue;
            const QRect pitch = pitchRect(cell);
            // Both ends are inclusive and the loop goes on after a hit. With spacing 4, slots at
            // 10 and 114 of width 100 share the edge at 112, so a point there marks both cells.
            if (point.x() < pitch.x() || point.x() > pitch.x() + pitch.width() || point.y() < pitch.y()
                || point.y() > pitch.y() + pitch.height())
                continue;
            if (cell->mView) {
                cell->mView->drawDragEnter();
            } else if (painter) {
                const QRect& slot = cell->mSlotRect;
                painter->fillRect(pitch, mTransparentColor);
                // The inner area is inset by a tenth and spans four fifths: a slot 200 wide gets
                // 160 starting at offset 20.
                painter->fillRect(QRect(slot.x() + slot.width() / 10, slot.y() + slot.height() / 10,
                                        4 * slot.width() / 5, 4 * slot.height() / 5),
                                  mTransparentColor4);
            }
        }
}

void UCDisplayLayout::clearDragDraw()
{
    mDragGridDrawn = false;
    // QWidget::update only schedules a repaint, so the old feedback stays on screen until the
    // event loop gets to it.
    if (mParent)
        mParent->update();
    for (UCRowItem* row : qAsConst(mRows))
        for (UCColumnItem* item : qAsConst(row->mColumns))
            if (item->mCell->mView)
                item->mCell->mView->drawDragLeave();
}

void UCDisplayLayout::drawSiteGroup(QPainter* painter, IGridView* view)
{
    // Clearing comes before the null checks, so a call without a view still removes earlier
    // feedback.
    clearDragDraw();
    if (!painter || !view)
        return;
    ISite* const site = view->getISitePtr(0);
    for (UCRowItem* row : qAsConst(mRows))
        for (UCColumnItem* item : qAsConst(row->mColumns)) {
            const UCCell* cell = item->mCell;
            // Sites are compared by pointer, and the given view's own cell is tinted along with
            // the others.
            if (cell->mView && cell->mView->getISitePtr(0) == site)
                painter->fillRect(pitchRect(cell), mTransparentColor3);
        }
}
