// Drop targets, swapping cells and the painting shown while something is dragged over a tab.
#include "GridFixture.h"

#include <QImage>
#include <QPainter>

namespace {

// Alpha is ignored; only the three colour channels are compared.
bool isWhite(QRgb p)
{
    return qRed(p) == 255 && qGreen(p) == 255 && qBlue(p) == 255;
}

// QRect's right and bottom are the last pixels inside, hence the <= in both loops: a width of 19
// from x = 0 covers 0 to 18. The area must lie within the image.
int paintedIn(const QImage& image, QRect area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!isWhite(image.pixel(x, y)))
                ++n;
    return n;
}

} // namespace

class DropTargetTest : public GridTest
{
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        // Slots of a 2 x 2 grid: (24, 41), (504, 41), (24, 401), (504, 401), each 472 x 352.
        build(2, 2);
        // The wide view fills the top row, including the 8 pixel gap between its two slots; the
        // cell at row 1, column 0 stays empty.
        wide = place(0, 0, 1, 2);
        single = place(1, 1);
    }

    QImage canvas() const
    {
        QImage image(1000, 800, QImage::Format_ARGB32);
        image.fill(Qt::white);
        return image;
    }

    // The tests compare these with the view that findSlot or a drag highlight picks.
    FakeView* wide = nullptr;
    FakeView* single = nullptr;
};

TEST_F(DropTargetTest, PointsFindTheirCellAndSide)
{
    using D = UCDisplayLayout;
    struct Case {
        const char* name;
        QPoint point;
        int row, col;
        D::DIRECTION dir;
        int view; // 0 the sentinel (left unchanged), 1 wide, 2 single, 3 none
    };
    // The wide view runs from x = 24 to 975, so its centre is x = 500 although that lies between
    // two slots. The point at x = 900 is in the last tenth of its 952 pixels, which starts near
    // 881, but would not be in the last tenth of the right slot alone, which starts near 929.
    const Case cases[] = {
        {"exact left border", {24, 200}, 0, 0, D::DIRECTION_LEFT, 1},
        {"centre line near the top", {500, 60}, 0, 0, D::DIRECTION_TOP, 1},
        {"middle", {500, 217}, 0, 0, D::DIRECTION_CENTER, 1},
        {"right tenth of a spanning view", {900, 200}, 0, 1, D::DIRECTION_RIGHT, 1},
        {"bottom tenth", {740, 740}, 1, 1, D::DIRECTION_BOTTOM, 2},
        {"middle of an empty cell", {260, 577}, 1, 0, D::DIRECTION_CENTER, 3},
        {"left of the grid", {10, 577}, 1, 0, D::DIRECTION_LEFT, 0},
        {"right of the grid", {990, 577}, 1, 1, D::DIRECTION_RIGHT, 0},
        {"above the grid", {260, 20}, 0, 0, D::DIRECTION_TOP, 0},
        {"below the grid", {740, 790}, 1, 1, D::DIRECTION_BOTTOM, 0},
    };
    // Starting from a real view tells two outcomes apart: an empty cell sets the pointer to null,
    // while a point outside the grid leaves it as it was.
    FakeView sentinel(tab.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int row = -1, col = -1;
        IGridView* view = &sentinel;
        D::DIRECTION dir = D::DIRECTION_CENTER;
        ASSERT_TRUE(layout->findSlot(c.point, row, col, view, dir));
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(col, c.col);
        EXPECT_EQ(dir, c.dir);
        IGridView* expected[] = {&sentinel, wide, single, nullptr};
        EXPECT_EQ(view, expected[c.view]);
    }
}

TEST_F(DropTargetTest, PointsOnNothingFindNoTarget)
{
    // The slots of the lower row cover x = 24 to 495 and 504 to 975, so 500 falls in the gap, and
    // no view spans it there. The other two points are beyond the grid in both directions.
    for (QPoint p : {QPoint(500, 577), QPoint(5, 5), QPoint(-1, -1)}) {
        int row = -1, col = -1;
        IGridView* view = nullptr;
        auto dir = UCDisplayLayout::DIRECTION_BOTTOM;
        EXPECT_FALSE(layout->findSlot(p, row, col, view, dir)) << p.x() << "," << p.y();
        // A failed search leaves the caller's direction alone.
        EXPECT_EQ(dir, UCDisplayLayout::DIRECTION_BOTTOM);
    }
    layout->clearAll();
    int row = -1, col = -1;
    IGridView* view = nullptr;
    UCDisplayLayout::DIRECTION dir;
    EXPECT_FALSE(layout->findSlot(QPoint(500, 400), row, col, view, dir));
}

TEST_F(GridTest, SwappingASpanningViewGivesItsBlockToTheOther)
{
    build(2, 3);
    FakeView* big = place(0, 0, 2, 2);
    FakeView* small = place(0, 2);
    // Both rectangles are read before the swap, because the animations must end where the other
    // view stood.
    const QRect bigRect = rect(0, 0);
    const QRect smallRect = rect(0, 2);
    QParallelAnimationGroup group;
    ASSERT_TRUE(layout->changeWidget(&group, 0, 0, 0, 2));
    // blockOf gives column, row, columns, rows, while changeWidget takes row before column: the
    // small view now holds the 2 x 2 block and the big one the single cell at row 0, column 2.
    EXPECT_EQ(blockOf(small), QRect(0, 0, 2, 2));
    EXPECT_EQ(blockOf(big), QRect(2, 0, 1, 1));
    EXPECT_TRUE(consistent());
    EXPECT_EQ(animationOf(group, big)->endValue().toRect(), smallRect);
    EXPECT_EQ(animationOf(group, small)->endValue().toRect(), bigRect);
}

TEST_F(GridTest, SwappingWithAnEmptyCellReleasesTheOldBlock)
{
    build(2, 3);
    FakeView* big = place(0, 0, 2, 2);
    const QRect target = rect(1, 2);
    // The target at row 1, column 2 lies outside the old 2 x 2 block, so all four old cells must
    // come free, not just the one named in the call.
    ASSERT_TRUE(layout->changeWidget(nullptr, 0, 0, 1, 2));
    EXPECT_EQ(big->QWidget::geometry(), target); // no group: moved at once
    EXPECT_EQ(blockOf(big), QRect(2, 1, 1, 1));
    EXPECT_TRUE(consistent());
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_FALSE(layout->getCell(r, c)->isTaken());
}

TEST_F(GridTest, SwapOfNothingChangesNothing)
{
    build(2, 2);
    place(0, 0);
    // Three ways to have nothing to swap: a cell with itself, a target outside the 2 x 2 grid, and
    // two empty cells.
    EXPECT_FALSE(layout->changeWidget(nullptr, 0, 0, 0, 0));
    EXPECT_FALSE(layout->changeWidget(nullptr, 0, 0, 5, 5));
    EXPECT_FALSE(layout->changeWidget(nullptr, 1, 0, 1, 1));
    EXPECT_TRUE(consistent());
}

TEST_F(DropTargetTest, DragGridHatchesAroundTheCellsOnly)
{
    QImage image = canvas();
    QPainter painter(&image);
    layout->drawDragGrid(&painter);
    painter.end();
    EXPECT_TRUE(layout->isDragGridDrawn());
    EXPECT_GT(paintedIn(image, QRect(0, 100, 19, 100)), 0);   // left strip
    EXPECT_GT(paintedIn(image, QRect(100, 0, 100, 30)), 0);   // top strip
    EXPECT_GT(paintedIn(image, QRect(985, 100, 13, 100)), 0); // right strip
    EXPECT_GT(paintedIn(image, QRect(100, 760, 100, 30)), 0); // bottom strip
    EXPECT_EQ(paintedIn(image, QRect(100, 100, 300, 200)), 0); // inside a cell
    // The pitch is 480 wide against a slot of 472, so its outline runs 4 pixels left of the slot
    // at x = 24. The line is dotted, so some painted pixels in the column are enough.
    EXPECT_GT(paintedIn(image, QRect(20, 100, 1, 50)), 0);     // dotted outline of the first pitch

    layout->clearDragDraw();
    EXPECT_FALSE(layout->isDragGridDrawn());

    // With no cells left to spare, the hatching also covers the middle of the tab.
    layout->clearAll();
    QImage empty = canvas();
    QPainter p2(&empty);
    layout->drawDragGrid(&p2);
    p2.end();
    EXPECT_GT(paintedIn(empty, QRect(450, 350, 100, 100)), 0);
}

TEST_F(DropTargetTest, DragEnterHighlightsTheTargetCell)
{
    QImage image = canvas();
    QPainter painter(&image);
    layout->drawDragEnter(&painter, QPoint(260, 577), nullptr); // the empty cell
    // These pixels are read before the second draw adds to the same image. The slot's corner lies
    // outside the inner box and shows the reddish pitch colour; its centre shows the bluish box.
    const QRgb edge = image.pixel(24, 401);  // pitch only
    const QRgb inner = image.pixel(260, 577); // pitch and inner box
    EXPECT_GT(qRed(edge), qBlue(edge));
    EXPECT_GT(qBlue(inner), qRed(inner));
    EXPECT_EQ(paintedIn(image, QRect(600, 500, 50, 50)), 0);
    EXPECT_FALSE(wide->dragHighlight);

    // Over a view the highlight is the view's own: it is told to show it, and clearDragDraw has to
    // tell it to stop.
    layout->drawDragEnter(&painter, QPoint(500, 200), nullptr); // over the wide view
    painter.end();
    EXPECT_TRUE(wide->dragHighlight);
    EXPECT_FALSE(single->dragHighlight);
    layout->clearDragDraw();
    EXPECT_FALSE(wide->dragHighlight);
}

TEST_F(GridTest, SiteGroupFillsTheCellsOfTheSameSite)
{
    FakeSite one(1), two(2);
    build(2, 2);
    // Channels are chosen so that only the site can explain the result: two views of the same site
    // have different channels, while the view of the other site shares channel 0 with the first.
    FakeView* a = makeView(&one, 0);
    FakeView* b = makeView(&one, 3);
    FakeView* other = makeView(&two, 0);
    layout->addFavoriteWidget(a, 0, 0, 1, 1, nullptr, QRect());
    layout->addFavoriteWidget(other, 0, 1, 1, 1, nullptr, QRect());
    layout->addFavoriteWidget(b, 1, 1, 1, 1, nullptr, QRect());
    layout->calcSize(nullptr, QEasingCurve::OutCubic);
    QImage image(1000, 800, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    layout->drawSiteGroup(&painter, a);
    // A null painter or a null view is accepted and draws nothing; the white pixels below would
    // show stray painting.
    layout->drawSiteGroup(nullptr, a);
    layout->drawSiteGroup(&painter, nullptr);
    painter.end();
    // The four pixels are the cell centres: both cells of the first site turn bluish, while the
    // other site's cell and the empty one stay white.
    EXPECT_GT(qBlue(image.pixel(260, 217)), qRed(image.pixel(260, 217)));
    EXPECT_GT(qBlue(image.pixel(740, 577)), qRed(image.pixel(740, 577)));
    EXPECT_EQ(image.pixel(740, 217), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(260, 577), qRgb(255, 255, 255));
}
