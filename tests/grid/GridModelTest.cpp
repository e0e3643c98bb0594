// The grid model's bookkeeping, geometry pass, placement and lookups.
#include "GridFixture.h"

#include "UCColumnItem.h"
#include "UCRowItem.h"

namespace {

// One row of the geometry table: the settings and grid to build, the cell to look at, and the
// numbers expected there. unit is the cell's whole share of the area; slot is that share less the
// cell spacing.
struct GeometryCase {
    const char* name;
    int ratio;
    bool full;
    QRect area;
    int rows, cols;
    int row, col;
    QRect slot;
    // Lies half a spacing inside the slot's corner, for example 24 + 4 = 28 and 41 + 4 = 45 in the
    // first case.
    QPoint pos;
    QSize unit;
};

} // namespace

// Only the spaces set by the fixture matter here, so a change to those defaults changes the
// numbers below.
TEST_F(GridTest, GeometryPassPlacesCellsByRatioSpacesAndArea)
{
    // The spaces leave 1000 - 20 - 20 = 960 by 800 - 10 - 15 = 775. At 4:3 a single cell is 960 x
    // 720, and the 55 pixels left over are split, so the slot starts at y = 10 + 27 + 4 = 41. At
    // 16:9 a 2x2 cell is 480 x 270, and the last one starts at x = 20 + 480 + 4 = 504. The full
    // layout takes all 775 rows and its numbers come from a spacing of 2, not 8.
    const GeometryCase cases[] = {
        {"one cell 4:3", 0, false, {0, 0, 1000, 800}, 1, 1, 0, 0, {24, 41, 952, 712}, {28, 45}, {960, 720}},
        {"full layout ignores the ratio", 0, true, {0, 0, 1000, 800}, 1, 1, 0, 0, {21, 11, 958, 773}, {22, 12}, {960, 775}},
        {"16:9 bottom-right of 2x2", 2, false, {0, 0, 1000, 800}, 2, 2, 1, 1, {504, 401, 472, 262}, {508, 405}, {480, 270}},
        {"other ratio values mean 4:3", 1, false, {0, 0, 1000, 800}, 1, 1, 0, 0, {24, 41, 952, 712}, {28, 45}, {960, 720}},
        {"area offset in the tab", 0, false, {100, 50, 1000, 800}, 1, 1, 0, 0, {124, 91, 952, 712}, {128, 95}, {960, 720}},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        configuration.SCREEN_RATIO = c.ratio;
        // addRow and addColumn add to what is already there, so each case has to start from an
        // empty grid.
        layout->clearAll();
        layout->setGeometry(c.area);
        build(c.rows, c.cols);
        // No calcSize follows, so the geometry read below must already be up to date after the
        // area, the rows and columns and this flag have been set.
        layout->setFullLayout(c.full);
        UCCell* cell = layout->getCell(c.row, c.col);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->mSlotRect, c.slot);
        EXPECT_EQ(cell->mRect, c.slot);
        EXPECT_EQ(cell->mPos, c.pos);
        EXPECT_EQ(cell->mUnitSize, c.unit);
    }
}

// A grid with columns but no rows must behave like a wholly empty one in the geometry pass and in
// the lookups.
TEST_F(GridTest, EmptyGridHasNoGeometryAndNoFreeCell)
{
    layout->calcSize(nullptr, QEasingCurve::OutCubic);
    layout->addColumn(3); // columns but no rows
    layout->calcSize(nullptr, QEasingCurve::OutCubic);
    EXPECT_EQ(layout->mColumnCount, 3);
    EXPECT_EQ(layout->mRowCount, 0);
    // Starting from 7 makes it visible that a failed search writes -1 to both outputs instead of
    // leaving them as they were.
    int row = 7, col = 7;
    EXPECT_FALSE(layout->findFirstEmptyCell(row, col, nullptr));
    EXPECT_EQ(row, -1);
    EXPECT_EQ(col, -1);
    EXPECT_FALSE(layout->cleanGrid());
    IGridView* view = nullptr;
    EXPECT_FALSE(layout->findSlotWithViewGeo(QPoint(100, 100), &view));
}

TEST_F(GridTest, RowsAndColumnsGrowAndStayRectangular)
{
    layout->addRow(2); // rows without columns are empty
    EXPECT_EQ(layout->mRowCount, 2);
    layout->addColumn(3);
    layout->addRow(1);
    // Rows go 2 + 1 + 1 = 4 and columns 3 + 1 + 1 = 5; the loop then checks that each of the 20
    // positions has a cell, including those where a new row meets an older column.
    layout->insertRow(0, false);
    layout->insertColumn(1, false);
    layout->insertColumn(99, false); // past the end appends
    EXPECT_EQ(layout->mRowCount, 4);
    EXPECT_EQ(layout->mColumnCount, 5);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_NE(layout->getCell(r, c), nullptr) << r << "," << c;
    // Row 4 and column 5 are the first indexes past the end. Lookups outside the grid answer null,
    // so callers can probe neighbours without checking the range first.
    EXPECT_EQ(layout->getCell(4, 0), nullptr);
    EXPECT_EQ(layout->getCell(0, 5), nullptr);
    EXPECT_EQ(layout->getCell(-1, 0), nullptr);
    EXPECT_EQ(layout->getWidget(9, 9), nullptr);
    layout->setWidget(makeView(), 9, 9); // ignored outside the grid
    layout->clearAll();
    EXPECT_EQ(layout->mRowCount, 0);
    EXPECT_EQ(layout->mColumnCount, 0);
}

// The row inserted at 1 leaves a in row 0 and pushes b to row 2; the column inserted at 0 then
// pushes both one column on, giving (0, 1) and (2, 2).
TEST_F(GridTest, InsertedRowAndColumnMoveViewsOn)
{
    build(2, 2);
    FakeView* a = place(0, 0);
    FakeView* b = place(1, 1);
    layout->insertRow(1, false);
    layout->insertColumn(0, false);
    EXPECT_EQ(layout->getWidget(0, 1), a);
    EXPECT_EQ(layout->getWidget(2, 2), b);
    EXPECT_TRUE(consistent());
}

TEST_F(GridTest, ViewsAreMovedToTheirCellsAndToldWhereToReturn)
{
    build(2, 2);
    FakeView* view = place(1, 0);
    EXPECT_EQ(view->QWidget::geometry(), slot(1, 0));
    // Both restore rectangles must follow the cell, since they are where the view goes back to
    // after full screen or pop-up.
    EXPECT_EQ(view->fullRestore, slot(1, 0));
    EXPECT_EQ(view->popRestore, slot(1, 0));
    EXPECT_TRUE(view->shown);

    // Cells beyond the tab's width hide their view.
    layout->clearAll();
    // The area is wider than the tab, which stays 1000 wide. Each column gets (2000 - 40) / 2 =
    // 980 pixels, so the second slot starts at 20 + 980 + 4 = 1004, past the tab's edge.
    layout->setGeometry(QRect(0, 0, 2000, 800));
    build(1, 2);
    FakeView* inside = place(0, 0);
    FakeView* outside = place(0, 1);
    EXPECT_TRUE(inside->shown);
    EXPECT_FALSE(outside->shown);
}

TEST_F(GridTest, FullScreenAndPopUpViewsKeepTheirOwnPlace)
{
    build(3, 3);
    FakeView* full = place(0, 0);
    FakeView* pop = place(2, 2);
    // The flags are set only after place has put both views in their cells, so the rectangles
    // checked below come from the one pass that follows.
    full->fullScreen = true;
    pop->popScreen = true;
    auto group = std::make_unique<QParallelAnimationGroup>();
    layout->calcSize(group.get(), QEasingCurve::OutCubic);
    // Although a group is given, these two views are set directly and add no animation to it.
    EXPECT_EQ(group->animationCount(), 0);
    EXPECT_EQ(full->QWidget::geometry(), QRect(0, 0, 1000, 800));
    // Half the tab, kept inside it next to the cell: slot (664, 521, 312, 232).
    EXPECT_EQ(slot(2, 2), QRect(664, 521, 312, 232));
    // The pop-up shares the cell's bottom-right corner: 664 + 312 - 500 = 476 and 521 + 232 - 400
    // = 353.
    EXPECT_EQ(pop->QWidget::geometry(), QRect(476, 353, 500, 400));
}

TEST_F(GridTest, GeometryPassWithAGroupAnimatesViewsToTheirCells)
{
    build(1, 2);
    FakeView* view = place(0, 0);
    // place has already put the view in its slot, so it is moved away to make the start of the
    // animation differ from its end.
    view->QWidget::setGeometry(QRect(1, 2, 30, 40));
    QParallelAnimationGroup group;
    layout->calcSize(&group, QEasingCurve::OutCubic);
    QPropertyAnimation* a = animationOf(group, view);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->propertyName(), QByteArray("geometry"));
    EXPECT_EQ(a->startValue().toRect(), QRect(1, 2, 30, 40));
    EXPECT_EQ(a->endValue().toRect(), slot(0, 0));
    EXPECT_EQ(a->duration(), UCDisplayLayout::ANIMATION_TIME);
    EXPECT_EQ(a->easingCurve().type(), QEasingCurve::OutCubic);
    runToEnd(group);
    EXPECT_EQ(view->QWidget::geometry(), slot(0, 0));
}

TEST_F(GridTest, AddedViewGrowsFromItsCellIntoTheFittedRectangle)
{
    build(1, 1);
    FakeView* view = makeView();
    view->QWidget::setGeometry(QRect(0, 0, 100, 60));
    QParallelAnimationGroup group;
    layout->addWidget(view, 0, 0, &group);
    EXPECT_EQ(layout->getWidget(0, 0), view);
    EXPECT_TRUE(view->shown);
    EXPECT_GE(view->hideCalls, 1);
    QPropertyAnimation* a = animationOf(group, view);
    ASSERT_NE(a, nullptr);
    // 952 x 712 fitted to 4:3 is 949 x 712.
    EXPECT_EQ(a->endValue().toRect(), QRect(24, 41, 949, 712));
    // The start is an empty rectangle at the cell's corner, offset by half the view's earlier size
    // of 100 x 60.
    EXPECT_EQ(a->startValue().toRect(), QRect(24 + 50, 41 + 30, 0, 0));
    runToEnd(group);
    EXPECT_EQ(view->QWidget::geometry(), QRect(24, 41, 949, 712));

    // Without a group the view is only stored; the next pass places it.
    FakeView* other = makeView();
    // The cell still holds the first view; adding to a taken cell replaces it.
    layout->addWidget(other, 0, 0, nullptr);
    EXPECT_EQ(layout->getWidget(0, 0), other);
    layout->calcSize(nullptr, QEasingCurve::OutCubic);
    // The pass gives the view the whole 952 x 712 slot, not the 949 x 712 that addWidget fitted to
    // the ratio.
    EXPECT_EQ(other->QWidget::geometry(), slot(0, 0));
    layout->addWidget(makeView(), 5, 5, nullptr); // outside: ignored
}

TEST_F(GridTest, BatchPlacementAnimatesFromCentreOrFromWhereViewsAre)
{
    build(1, 3);
    QList<IGridView*> list{makeView(), makeView(), makeView()};
    static_cast<FakeView*>(list[2])->fullScreen = true;
    for (IGridView* v : list)
        static_cast<FakeView*>(v)->QWidget::setGeometry(QRect(5, 5, 10, 10));

    QParallelAnimationGroup fromCentre;
    // Cells are given as QPoint(row, column), so x is the row. With two cells for three views, the
    // third view is not placed.
    layout->addWidgets(&list, {QPoint(0, 0), QPoint(0, 2)}, &fromCentre, false); // shorter cell list
    EXPECT_EQ(layout->getWidget(0, 0), list[0]);
    EXPECT_EQ(layout->getWidget(0, 2), list[1]);
    EXPECT_EQ(layout->getWidget(0, 1), nullptr);
    QPropertyAnimation* a = animationOf(fromCentre, static_cast<FakeView*>(list[1]));
    ASSERT_NE(a, nullptr);
    const QRect r = rect(0, 2);
    EXPECT_EQ(a->startValue().toRect(), QRect(r.x() + r.width() / 2, r.y() + r.height() / 2, 0, 0));
    EXPECT_EQ(a->duration(), 300);

    layout->clearAll();
    build(1, 3);
    // Set again so the expected start is known, whatever the first placement did to the view's
    // rectangle.
    static_cast<FakeView*>(list[0])->QWidget::setGeometry(QRect(5, 5, 10, 10));
    QParallelAnimationGroup fromCurrent;
    // The last argument chooses the start: true animates from the view's present rectangle, false
    // from an empty one at the cell's centre.
    layout->addWidgets(&list, {QPoint(0, 0), QPoint(0, 1), QPoint(0, 2)}, &fromCurrent, true);
    EXPECT_EQ(fromCurrent.animationCount(), 2); // the full-screen view is not animated
    EXPECT_EQ(animationOf(fromCurrent, static_cast<FakeView*>(list[0]))->startValue().toRect(), QRect(5, 5, 10, 10));
}

TEST_F(GridTest, FavoritePlacementSpansCellsAndStartsFromTheGivenRectangle)
{
    build(2, 3);
    FakeView* big = makeView();
    QParallelAnimationGroup group;
    layout->addFavoriteWidget(big, 0, 0, 2, 2, &group, QRect(1, 1, 50, 50));
    EXPECT_TRUE(consistent());
    // blockOf answers (column, row, column span, row span), the QRect order, while the grid's own
    // calls take the row first.
    EXPECT_EQ(blockOf(big), QRect(0, 0, 2, 2));
    EXPECT_TRUE(big->shown);
    EXPECT_EQ(animationOf(group, big)->startValue().toRect(), QRect(1, 1, 50, 50));
    // Two columns of 320 and two rows of 240, less one spacing.
    EXPECT_EQ(slot(0, 0).size(), QSize(632, 472));
    EXPECT_EQ(slot(1, 1).size(), QSize(312, 232)); // covered cells keep their own slot

    // On an occupied cell the new view takes the anchor and the block, spans unchanged.
    FakeView* replacement = makeView();
    layout->addFavoriteWidget(replacement, 0, 0, 1, 1, nullptr, QRect());
    EXPECT_EQ(blockOf(replacement), QRect(0, 0, 2, 2));
    EXPECT_EQ(blockOf(big), QRect(-1, -1, 0, 0));
}

TEST_F(GridTest, AssistViewSurroundsAnAnchoredView)
{
    build(1, 2);
    FakeView* view = place(0, 0);
    FakeView* assist = makeView();
    layout->addAssistWidget(assist, 0, 1, nullptr); // empty cell: nothing
    EXPECT_EQ(layout->getCell(0, 1)->mAssistView, nullptr);
    layout->addAssistWidget(assist, 0, 0, nullptr);
    EXPECT_EQ(layout->getCell(0, 0)->mAssistView, assist);
    EXPECT_TRUE(assist->shown);
    layout->calcSize(nullptr, QEasingCurve::OutCubic);
    EXPECT_EQ(view->QWidget::geometry(), slot(0, 0));
    // The assist view reaches 40 pixels past the slot on each side, so it is 80 wider and 80
    // higher, while the view itself keeps the plain slot.
    EXPECT_EQ(assist->QWidget::geometry(), slot(0, 0).adjusted(-40, -40, 40, 40));
}

// The spans must go back to 1 along with the taken marks, or a view placed here later would
// inherit the old block.
TEST_F(GridTest, ClearingAViewFreesItsWholeBlock)
{
    build(2, 3);
    FakeView* big = place(0, 0, 2, 2);
    FakeView* small = place(0, 2);
    QParallelAnimationGroup group;
    layout->clearWidget(big, &group);
    EXPECT_EQ(blockOf(big), QRect(-1, -1, 0, 0));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            UCCell* cell = layout->getCell(r, c);
            EXPECT_FALSE(cell->isTaken()) << r << "," << c;
            EXPECT_EQ(cell->mRowSpan, 1);
            EXPECT_EQ(cell->mColSpan, 1);
        }
    EXPECT_EQ(blockOf(small), QRect(2, 0, 1, 1));
    QPropertyAnimation* a = animationOf(group, big);
    ASSERT_NE(a, nullptr);
    // The removed view shrinks to nothing in the group, though the grid has already let go of it
    // before the animation runs.
    EXPECT_EQ(a->endValue().toRect().size(), QSize(0, 0));
    EXPECT_TRUE(big->shown); // the view itself is left alone
}

// cleanGrid reports whether it removed anything. A row or column stays when a view is anchored in
// it or merely covers it.
TEST_F(GridTest, CleanGridDropsEmptyRowsAndColumns)
{
    struct Case {
        const char* name;
        int rows, cols;
        QList<QRect> placed; // (col, row, colSpan, rowSpan)
        bool removed;
        int rowsAfter, colsAfter;
    };
    const Case cases[] = {
        {"middle view of 3x3", 3, 3, {QRect(1, 1, 1, 1)}, true, 1, 1},
        {"no views", 3, 3, {}, true, 0, 0},
        {"full grid", 2, 2, {QRect(0, 0, 1, 1), QRect(1, 0, 1, 1), QRect(0, 1, 1, 1), QRect(1, 1, 1, 1)}, false, 2, 2},
        {"spanning view keeps its rows", 3, 3, {QRect(0, 0, 2, 2)}, true, 2, 2},
        {"diagonal keeps all", 2, 2, {QRect(0, 0, 1, 1), QRect(1, 1, 1, 1)}, false, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layout->clearAll();
        build(c.rows, c.cols);
        // The table holds QRect order, so y and height go in as row and row span.
        for (const QRect& p : c.placed)
            place(p.y(), p.x(), p.height(), p.width());
        EXPECT_EQ(layout->cleanGrid(), c.removed);
        EXPECT_EQ(layout->mRowCount, c.rowsAfter);
        EXPECT_EQ(layout->mColumnCount, c.colsAfter);
        EXPECT_TRUE(consistent());
    }
}

// The search runs row by row from the left. With (0, 0) and (0, 1) covered, the first free cell is
// (0, 2).
TEST_F(GridTest, FirstEmptyCellSkipsTakenAndReservedCells)
{
    build(2, 3);
    place(0, 0, 1, 2); // covers (0, 1) too
    int row = -1, col = -1;
    ASSERT_TRUE(layout->findFirstEmptyCell(row, col, nullptr));
    EXPECT_EQ(QPoint(row, col), QPoint(0, 2));

    // Placing a batch: each view reserves its cell.
    QList<QPoint> reserved;
    // Four of the six cells are free, so four searches succeed and a fifth fails. The search only
    // reads the list; the caller has to append each cell it takes, or it would get the same one
    // again.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(layout->findFirstEmptyCell(row, col, &reserved));
        reserved.append(QPoint(row, col));
    }
    EXPECT_EQ(reserved, (QList<QPoint>{{0, 2}, {1, 0}, {1, 1}, {1, 2}}));
    EXPECT_FALSE(layout->findFirstEmptyCell(row, col, &reserved));

    // Top and bottom drops search only the first count columns of each row.
    EXPECT_TRUE(layout->findFirstEmptyCell(row, col, UCDisplayLayout::DIRECTION_TOP, 2, nullptr));
    EXPECT_EQ(QPoint(row, col), QPoint(1, 0));
    EXPECT_TRUE(layout->findFirstEmptyCell(row, col, UCDisplayLayout::DIRECTION_LEFT, 2, nullptr));
    EXPECT_EQ(QPoint(row, col), QPoint(0, 2));
}

TEST_F(GridTest, ViewUnderAPointIncludesTheCellEdges)
{
    build(2, 2);
    FakeView* view = place(0, 1);
    const QRect r = rect(0, 1);
    int row = -1, col = -1;
    IGridView* found = nullptr;
    ASSERT_TRUE(layout->findSlotWithViewGeo(QPoint(r.x(), r.y()), row, col, found));
    EXPECT_EQ(found, view);
    EXPECT_EQ(QPoint(row, col), QPoint(0, 1));
    // QRect::right() is x + width - 1, so this corner lies one pixel past the last row and column
    // and still belongs to the cell.
    EXPECT_TRUE(layout->findSlotWithViewGeo(QPoint(r.x() + r.width(), r.y() + r.height()), &found));
    EXPECT_EQ(found, view);
    // An empty cell is found, with no view.
    found = view;
    // The output held the earlier view until now, so the null below proves that the lookup
    // overwrites it. Its return value only says that a cell was hit, not that it holds a view.
    EXPECT_TRUE(layout->findSlotWithViewGeo(rect(1, 0).center(), &found));
    EXPECT_EQ(found, nullptr);
    // This point lies in the margin left by the outer spaces, outside all cells.
    EXPECT_FALSE(layout->findSlotWithViewGeo(QPoint(2, 2), &found));
}

TEST_F(GridTest, RubberBandSelectsViewsWhoseCentreItHolds)
{
    build(2, 2);
    FakeView* a = place(0, 0);
    FakeView* b = place(0, 1);
    FakeView* c = place(1, 1);
    QList<IGridView*> out;
    // Drawn from bottom-right to top-left, over the centres of b and c only.
    const QPoint from(rect(1, 1).center() + QPoint(5, 5));
    const QPoint to(rect(0, 1).center() - QPoint(5, 5));
    EXPECT_TRUE(layout->findViewContainsBy(from, to, out));
    // The result is in grid order, row by row, and not in the order the band was drawn: b comes
    // first although the band starts at c.
    EXPECT_EQ(out, (QList<IGridView*>{b, c}));
    out.clear();
    layout->findViewContainsBy(QPoint(0, 0), QPoint(999, 799), out);
    EXPECT_EQ(out, (QList<IGridView*>{a, b, c}));
}

TEST_F(GridTest, WidthIsTheWidestRowAndHeightARunningMaximum)
{
    build(2, 2);
    // The rectangles are written by hand, so nothing that runs a geometry pass may come between
    // here and the reading.
    layout->getCell(0, 0)->mRect = QRect(0, 0, 300, 100);
    layout->getCell(0, 1)->mRect = QRect(0, 0, 200, 100);
    layout->getCell(1, 0)->mRect = QRect(0, 0, 100, 50);
    layout->getCell(1, 1)->mRect = QRect(0, 0, 100, 50);
    int width = 0, height = 0;
    layout->getAllWidthHeight(width, height);
    // The first row is 300 + 200 = 500 wide and the second 100 + 100 = 200; the wider one counts.
    EXPECT_EQ(width, 500);
    EXPECT_EQ(height, 200);
}

// The view keeps its span count and not its old columns: with span 2 and an insertion at 1 it
// covers the old first column and the new one, and the old second column becomes free.
TEST_F(GridTest, InsertedColumnInsideASpanKeepsTheViewsWidth)
{
    struct Case {
        int span;
        int insertAt;
    };
    for (const Case c : {Case{2, 1}, Case{3, 1}, Case{3, 2}}) {
        SCOPED_TRACE(testing::Message() << "span " << c.span << " insert at " << c.insertAt);
        layout->clearAll();
        build(2, c.span);
        FakeView* wide = place(0, 0, 2, c.span);
        layout->insertColumn(c.insertAt, false);
        EXPECT_EQ(blockOf(wide), QRect(0, 0, c.span, 2));
        EXPECT_TRUE(consistent());
        // build made c.span columns and the insertion added one, so index c.span is the last
        // column.
        EXPECT_FALSE(layout->getCell(0, c.span)->isTaken()); // the freed column past the span
    }
    // With noJoin the new cell is left free.
    layout->clearAll();
    build(1, 2);
    place(0, 0, 1, 2);
    layout->insertColumn(1, true);
    EXPECT_FALSE(layout->getCell(0, 1)->isTaken());
}

// A row inserted at 2 falls inside the tall view's rows 0 to 2. With the flag set its span grows
// from 3 to 4, where a plain column insertion keeps the span as it was.
TEST_F(GridTest, RowInsertedWithKeptSpansGrowsAViewReachingIntoIt)
{
    build(3, 2);
    FakeView* tall = place(0, 0, 3, 1);
    place(2, 1);
    layout->insertRow(2, true);
    EXPECT_EQ(blockOf(tall), QRect(0, 0, 1, 4));
    EXPECT_TRUE(consistent());
}

TEST_F(GridTest, RelocateResetsSpansPacksAndAnimates)
{
    build(3, 3);
    FakeView* big = place(0, 0, 2, 2);
    FakeView* other = place(2, 2);
    layout->relocate();
    EXPECT_EQ(blockOf(big).size(), QSize(1, 1));
    EXPECT_EQ(layout->mRowCount, 2);    // row 1 emptied by the reset span
    EXPECT_EQ(layout->mColumnCount, 2); // column 1 likewise
    // relocate starts an animation group of its own under the grid. It has to be run to its end,
    // and its deferred deletion delivered, before the group is gone and the final rectangles can
    // be read.
    finishOwnAnimations();
    EXPECT_TRUE(layout->findChildren<QParallelAnimationGroup*>().isEmpty());
    const QPoint at(blockOf(other).topLeft());
    // topLeft holds the column in x and the row in y, hence the swapped arguments.
    EXPECT_EQ(other->QWidget::geometry(), rect(at.y(), at.x()));
    EXPECT_TRUE(consistent());
}

// The larger size of the ratio that fits inside the input is kept: height 500 gives 500 * 4 / 3 =
// 666, cut down from 666.67, and width 400 gives 400 * 3 / 4 = 300. Ratios 2 and 3 both mean 16:9,
// and a full layout leaves the size alone.
TEST_F(GridTest, ViewSizeFitsTheDisplayAspect)
{
    const struct {
        int ratio;
        bool full;
        QSize in, out;
    } cases[] = {
        {0, false, {1000, 500}, {666, 500}},
        {0, false, {400, 600}, {400, 300}},
        {2, false, {1600, 1600}, {1600, 900}},
        {3, false, {1600, 1600}, {1600, 900}},
        {0, true, {1000, 500}, {1000, 500}},
    };
    for (const auto& c : cases) {
        configuration.SCREEN_RATIO = c.ratio;
        layout->setFullLayout(c.full);
        QSize size = c.in;
        // The size is changed in place, so each case works on a copy of its input.
        layout->calcViewSize(size);
        EXPECT_EQ(size, c.out) << c.ratio << " " << c.full;
    }
}

TEST_F(GridTest, DestroyingTheGridLeavesTheViews)
{
    build(1, 1);
    FakeView* view = place(0, 0);
    // The fixture's list owns the views and its TearDown does not use the grid pointer, so the
    // grid can go first. The view must stay alive, shown and a child of the tab.
    delete layout;
    layout = nullptr;
    EXPECT_TRUE(view->shown);
    EXPECT_EQ(view->parentWidget(), tab.get());
}
