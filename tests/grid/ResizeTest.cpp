// Resizing a view across cells after a border drag.
#include "GridFixture.h"

namespace {

// Checks how the layout turns a dragged border into a new block of cells, and which rows and
// columns it inserts or drops on the way. The first tests go through resizeWidget with a geometry
// and a release point; later ones call downSize, the taken slot counts and the insertion point
// searches directly. Grids are made with build and filled with place, which takes row before
// column, while the expected blocks are QRects with column before row. Looped cases share one
// layout and empty it before each build.
struct ResizeCase {
    const char* name;
    int rows, cols;
    QList<QRect> placed; // (column, row, column span, row span) of each view
    // Index into placed; blocksAfter uses the same order.
    int dragged;
    QRect geometry; // the dragged view's rectangle at release
    QPoint point;   // the release point
    bool freeResize;
    bool accepted;
    QSize gridAfter; // columns x rows
    QList<QRect> blocksAfter;
};

} // namespace

// In a 2 x 2 grid of the 1000 x 800 tab the slots are 472 x 352 at x 24 or 504 and y 41 or 401,
// and the unit boxes run 28..508..988 and 45..405..765; findDest steps 480 by 387.5 outside.
TEST_F(GridTest, BorderResizeGrowsOrShrinksTheSpan)
{
    // In the first case x 900 falls in the box 508..988, so the view spans columns 0 and 1. In the
    // second that cell is taken, so a third column is inserted and the neighbour moves from column
    // 1 to 2. Release at y 1721 lies 956 below the last box edge at 765, about 2.5 steps of 387.5,
    // and three rows are added, 2 to 5. At y 5015 the distance is about 11 steps and the resize is
    // refused.
    const ResizeCase cases[] = {
        {"right edge into a free cell", 2, 2, {{0, 0, 1, 1}, {1, 1, 1, 1}}, 0, {24, 41, 876, 352}, {900, 200},
         true, true, {2, 2}, {{0, 0, 2, 1}, {1, 1, 1, 1}}},
        {"right edge onto a view inserts a column", 2, 2, {{0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}}, 0,
         {24, 41, 876, 352}, {900, 200}, true, true, {3, 2}, {{0, 0, 2, 1}, {2, 0, 1, 1}, {0, 1, 1, 1}}},
        {"bottom edge 2.5 units below adds three rows", 2, 2, {{0, 1, 1, 1}, {1, 0, 1, 1}}, 0,
         {24, 401, 472, 1300}, {200, 1721}, true, true, {2, 5}, {{0, 1, 1, 4}, {1, 0, 1, 1}}},
        {"corner below the grid within its column grows down only", 2, 2, {{0, 1, 1, 1}, {1, 0, 1, 1}}, 0,
         {24, 401, 482, 1300}, {200, 1721}, true, true, {2, 5}, {{0, 1, 1, 4}, {1, 0, 1, 1}}},
        {"more than ten units below changes nothing", 2, 2, {{0, 1, 1, 1}, {1, 0, 1, 1}}, 0,
         {24, 401, 472, 4000}, {200, 5015}, true, false, {2, 2}, {{0, 1, 1, 1}, {1, 0, 1, 1}}},
        {"top edge onto a full row inserts a row", 2, 2, {{1, 1, 1, 1}, {0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}},
         0, {504, 100, 472, 653}, {740, 100}, true, true, {2, 3},
         {{1, 1, 1, 2}, {0, 0, 1, 1}, {1, 0, 1, 1}, {0, 2, 1, 1}}},
        {"left edge onto a view inserts a column", 2, 2, {{1, 0, 1, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}}, 0,
         {100, 41, 876, 352}, {100, 200}, true, true, {3, 2}, {{1, 0, 2, 1}, {0, 0, 1, 1}, {2, 1, 1, 1}}},
        {"top edge above the grid inserts a row on top", 2, 2, {{0, 0, 1, 1}, {1, 1, 1, 1}}, 0,
         {24, -300, 472, 693}, {200, -300}, true, true, {2, 3}, {{0, 0, 1, 2}, {1, 2, 1, 1}}},
        {"refused onto another view without free resizing", 2, 2, {{0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}}, 0,
         {24, 41, 876, 352}, {900, 200}, false, false, {2, 2}, {{0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}}},
        {"allowed into a free cell without free resizing", 2, 2, {{0, 0, 1, 1}, {1, 1, 1, 1}}, 0,
         {24, 41, 876, 352}, {900, 200}, false, true, {2, 2}, {{0, 0, 2, 1}, {1, 1, 1, 1}}},
        {"no change of size", 2, 2, {{0, 0, 1, 1}, {1, 1, 1, 1}}, 0, {24, 41, 472, 352}, {200, 200}, true, true,
         {2, 2}, {{0, 0, 1, 1}, {1, 1, 1, 1}}},
    };
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Views and cells of the previous case would otherwise take part in this one.
        views.clear();
        layout->clearAll();
        configuration.FREE_RESIZE = c.freeResize;
        build(c.rows, c.cols);
        QList<FakeView*> placed;
        // The QRect holds column and row as x and y, so the arguments to place are swapped back
        // here.
        for (const QRect& b : c.placed)
            placed.append(place(b.y(), b.x(), b.height(), b.width()));
        FakeView* view = placed[c.dragged];
        // Puts the view where the drag left it, since resizeWidget is passed only the view and the
        // release point. The qualified name makes sure that QWidget's own setGeometry runs.
        view->QWidget::setGeometry(c.geometry);

        EXPECT_EQ(layout->resizeWidget(view, c.point), c.accepted);
        // The view reaches its cell by animation, so the geometry check at the end of the loop
        // needs it finished.
        finishOwnAnimations();
        EXPECT_EQ(layout->mColumnCount, c.gridAfter.width());
        EXPECT_EQ(layout->mRowCount, c.gridAfter.height());
        // Covers the views that were not dragged too, as an inserted row or column may shift them.
        for (int i = 0; i < placed.size(); ++i)
            EXPECT_EQ(blockOf(placed[i]), c.blocksAfter[i]) << "view " << i;
        EXPECT_TRUE(consistent());
        const QRect block = blockOf(view);
        EXPECT_EQ(view->QWidget::geometry(), rect(block.y(), block.x())) << "the view settles in its cell";
    }
}

TEST_F(GridTest, ShrinkingFromTheTopLeftCornerMovesTheAnchor)
{
    // 2 x 3 grid: units of 320 x 240, the 2 x 2 view's slot at (24, 161, 632, 472).
    build(2, 3);
    // Covers rows 0 and 1 of columns 0 and 1, leaving column 2 to the two single views.
    FakeView* big = place(0, 0, 2, 2);
    FakeView* top = place(0, 2);
    FakeView* bottom = place(1, 2);
    // The bottom right corner stays where the slot had it, 400 + 256 = 24 + 632 and 450 + 183 =
    // 161 + 472, so only the top left corner has moved. It now lies in row 1, column 1.
    big->QWidget::setGeometry(QRect(400, 450, 256, 183));
    EXPECT_TRUE(layout->resizeWidget(big, QPoint(400, 450)));
    finishOwnAnimations();
    // The freed first column is dropped; row 0 stays for the view on its right.
    EXPECT_EQ(layout->mColumnCount, 2);
    EXPECT_EQ(layout->mRowCount, 2);
    // The view shrank to column 1, which became column 0 once the empty first column was gone. The
    // two views on the right move from column 2 to 1 for the same reason.
    EXPECT_EQ(blockOf(big), QRect(0, 1, 1, 1));
    EXPECT_EQ(blockOf(top), QRect(1, 0, 1, 1));
    EXPECT_EQ(blockOf(bottom), QRect(1, 1, 1, 1));
    EXPECT_TRUE(consistent());
}

TEST_F(GridTest, ShrinkingFromEachSideFreesCells)
{
    using D = UCDisplayLayout;
    struct Case {
        D::RESIZE_DIRECTRION dir;
        int dRow, dCol;
        QRect block; // new (column, row, column span, row span)
    };
    // Left and top move the starting edge to the destination, right and bottom the far edge, and
    // the destination cell stays in the block. Top left to row 1, column 2 of the 3 x 3 view
    // leaves column 2 and rows 1 and 2, hence {2, 1, 1, 2}. Along an axis the direction does not
    // move, the full span of three remains.
    const Case cases[] = {
        {D::RESIZE_LEFT, 0, 1, {1, 0, 2, 3}},        {D::RESIZE_RIGHT, 0, 1, {0, 0, 2, 3}},
        {D::RESIZE_TOP, 2, 0, {0, 2, 3, 1}},         {D::RESIZE_BOTTOM, 1, 0, {0, 0, 3, 2}},
        {D::RESIZE_TOP_LEFT, 1, 2, {2, 1, 1, 2}},    {D::RESIZE_BOTTOM_LEFT, 0, 2, {2, 0, 1, 1}},
        {D::RESIZE_TOP_RIGHT, 1, 0, {0, 1, 1, 2}},   {D::RESIZE_BOTTOM_RIGHT, 1, 1, {0, 0, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        views.clear();
        layout->clearAll();
        build(3, 3);
        FakeView* view = place(0, 0, 3, 3);
        int aRow = 0, aCol = 0, dRow = c.dRow, dCol = c.dCol;
        // The point and size are arbitrary but distinct numbers, so they can be recognised in the
        // slot of the new anchor cell. Called on its own, downSize leaves the freed rows and
        // columns in the grid.
        layout->downSize(aRow, aCol, dRow, dCol, view, QPoint(1, 2), QSize(3, 4), c.dir);
        EXPECT_EQ(blockOf(view), c.block);
        EXPECT_TRUE(consistent());
        EXPECT_EQ(slot(c.block.y(), c.block.x()), QRect(1, 2, 3, 4)); // the kept slot
    }
    // A destination outside what the direction allows changes nothing.
    views.clear();
    layout->clearAll();
    build(3, 3);
    FakeView* view = place(1, 1, 2, 2);
    // The destination (0, 0) lies above and left of the anchor (1, 1), where a drag of the bottom
    // right corner would leave the view no cell.
    int aRow = 1, aCol = 1, dRow = 0, dCol = 0;
    layout->downSize(aRow, aCol, dRow, dCol, view, QPoint(), QSize(), D::RESIZE_BOTTOM_RIGHT);
    EXPECT_EQ(blockOf(view), QRect(1, 1, 2, 2));
}

TEST_F(GridTest, ResizeOfAViewOutsideTheGridChangesNothing)
{
    FakeView stranger(tab.get());
    // Asked once before any grid is built and once more with a grid that still has a free cell.
    EXPECT_FALSE(layout->resizeWidget(&stranger, QPoint(10, 10)));
    build(1, 2);
    place(0, 0);
    EXPECT_FALSE(layout->resizeWidget(&stranger, QPoint(10, 10)));
    EXPECT_EQ(layout->mColumnCount, 2);
    // A refused resize must not start an animation either.
    EXPECT_TRUE(layout->findChildren<QParallelAnimationGroup*>().isEmpty());
}

TEST_F(GridTest, TakenSlotCountsSayHowMuchRoomToMake)
{
    build(4, 4);
    place(1, 1, 2, 1); // rows 1 and 2 of column 1
    place(0, 3);
    // For a row count, line is the column to look in; for a column count, it is the row.
    struct Case {
        bool rows;
        int first, last, line;
        bool fromRight;
        int count;
    };
    // In the first case the two rows asked for plus the one the view spans beyond them make 3. In
    // row 1 the leftmost taken column is 1, and columns 1 to 3 make 3. An empty range gives -1 for
    // rows but 0 for columns, while a line outside the grid gives -1 for both.
    const Case cases[] = {
        {true, 0, 1, 1, false, 3},  // rows 0..1 reach into the view, which spans one row further
        {true, 0, 0, 1, false, 0},  // nothing taken
        {true, 2, 1, 1, false, -1}, // empty range
        {true, 0, 3, 9, false, -1}, // no such column
        {true, -5, 9, 3, false, 4}, // range clamped to the grid
        {false, 0, 3, 0, true, 4},  // rightmost taken is column 3
        {false, 0, 3, 1, false, 3}, // leftmost taken is column 1
        {false, 3, 2, 0, true, 0},
        {false, 0, 2, 3, true, 0},
        {false, 0, 3, 7, true, -1},
    };
    for (const Case& c : cases) {
        const int n = c.rows ? layout->countTakenRowSlot(c.first, c.last, c.line, c.fromRight)
                             : layout->countTakenColumnSlot(c.first, c.last, c.line, c.fromRight);
        EXPECT_EQ(n, c.count) << (c.rows ? "rows " : "columns ") << c.first << ".." << c.last << " of " << c.line;
    }
}

TEST_F(GridTest, InsertionPointsAvoidLinesAViewReachesInto)
{
    build(4, 4);
    place(0, 0, 2, 2); // reaches into row 1 and column 1
    place(2, 2, 1, 2); // reaches into column 3 only
    bool ok = false;
    // Row 1 is inside the first view, so the search goes forward to row 2, where a new row would
    // cut no view.
    EXPECT_EQ(layout->findCellStartRow(1, ok), 2);
    EXPECT_TRUE(ok);
    // The second variant searches backwards and stops at row 0, where the view begins.
    EXPECT_EQ(layout->findCellStartRow2(1, ok), 0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(layout->findCellStartRow2(-1, ok), -1);
    EXPECT_FALSE(ok);
    EXPECT_EQ(layout->findCellStartCol(1, ok), 2);
    EXPECT_TRUE(ok);
    // The view in row 2 covers columns 2 and 3, and no later column exists. The argument comes
    // back unchanged, so only ok tells failure from success.
    EXPECT_EQ(layout->findCellStartCol(3, ok), 3);
    EXPECT_FALSE(ok);
    // Searching backwards from the same column succeeds at 2, the column where that view starts.
    EXPECT_EQ(layout->findCellStartCol2(3, ok), 2);
    EXPECT_TRUE(ok);
}
