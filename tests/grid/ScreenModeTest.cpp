// Screen modes: a circular page of views from the start view, in a fixed grid.
#include "GridFixture.h"

#include <QSet>

namespace {

// Calls setScreenMode with a start view, a page size and a list, then checks the grid, the views
// placed, their slide and what their sites were asked for. The page begins at the start view and
// wraps past the end of the list, ending after n views or once each view has had its turn. The
// grid follows from n alone and may have more cells than the page fills. Views off the page are
// hidden but still restored.
struct PageCase {
    const char* name;
    int viewCount;
    int start; // index of the start view; -1 for a view outside the list
    int n;
    QSize grid; // columns x rows
    QList<int> page; // view indices in reading order
};

} // namespace

TEST_F(GridTest, ScreenModeShowsACircularPageInItsGrid)
{
    // With five views, start 2 and n 4, the indices run 2, 3, 4 and then wrap to 0. Seven gets a 3
    // x 3 grid with two cells left empty, and the unlisted size 12 gets 4 x 4. A start view
    // outside the list still sets the grid but places nothing.
    const PageCase cases[] = {
        {"start C of five, four", 5, 2, 4, {2, 2}, {2, 3, 4, 0}},
        {"one view", 5, 3, 1, {1, 1}, {3}},
        {"24 with ten views", 10, 0, 24, {6, 4}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"16 with three views", 3, 0, 16, {4, 4}, {0, 1, 2}},
        {"30", 2, 1, 30, {6, 5}, {1, 0}},
        {"seven", 9, 8, 7, {3, 3}, {8, 0, 1, 2, 3, 4, 5}},
        {"unlisted size", 3, 0, 12, {4, 4}, {0, 1, 2}},
        {"start not listed", 3, -1, 4, {2, 2}, {}},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        views.clear();
        QList<IGridView*> list;
        for (int i = 0; i < c.viewCount; ++i)
            list.append(makeView());
        // Made in each case but never added to the list, so it can serve as the unlisted start
        // view.
        FakeView* outsider = makeView();
        IGridView* start = c.start < 0 ? outsider : list[c.start];

        layout->setScreenMode(start, c.n, &list);
        EXPECT_EQ(layout->mColumnCount, c.grid.width());
        EXPECT_EQ(layout->mRowCount, c.grid.height());
        // Read row by row and skipping empty cells, so ten views in a grid of 24 cells compare as
        // a list of ten.
        QList<IGridView*> placed;
        for (int r = 0; r < layout->mRowCount; ++r)
            for (int col = 0; col < layout->mColumnCount; ++col)
                if (IGridView* v = layout->getWidget(r, col))
                    placed.append(v);
        QList<IGridView*> expected;
        for (int i : c.page)
            expected.append(list[i]);
        EXPECT_EQ(placed, expected);
        for (int i = 0; i < c.viewCount; ++i) {
            auto* v = static_cast<FakeView*>(list[i]);
            EXPECT_EQ(v->shown, c.page.contains(i)) << "view " << i;
            // Holds for views off the page as well, and even when the start view is not listed.
            EXPECT_EQ(v->restoreCalls, 1) << "view " << i;
        }
        finishOwnAnimations();
    }
}

TEST_F(GridTest, ScreenModeSlidesViewsIntoFittedCells)
{
    QList<IGridView*> list{makeView(), makeView()};
    auto* still = static_cast<FakeView*>(list[1]);
    // The second cell of a 2x2 grid, fitted to 4:3: slot (504, 41, 472, 352) becomes 469 x 352.
    const QRect target(504, 41, 469, 352);
    // The view already sits at its target, yet the slide is expected to begin 50 pixels to the
    // right, at x 554. The start is thus taken from the target cell and not from where the view
    // was.
    still->QWidget::setGeometry(target);
    layout->setScreenMode(list[0], 4, &list);
    EXPECT_EQ(rect(0, 1), target);

    auto groups = layout->findChildren<QParallelAnimationGroup*>();
    ASSERT_EQ(groups.size(), 1);
    QPropertyAnimation* a = animationOf(*groups[0], still);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->duration(), 200);
    EXPECT_EQ(a->startValue().toRect(), target.translated(50, 0));
    EXPECT_EQ(a->endValue().toRect(), target);
    finishOwnAnimations();
    EXPECT_EQ(still->QWidget::geometry(), target);
    EXPECT_TRUE(layout->findChildren<QParallelAnimationGroup*>().isEmpty());
}

TEST_F(GridTest, ScreenModeAsksEachSiteForTheStreamThatFitsTheView)
{
    FakeSite site(7);
    site.streams[0] = 2;
    site.streams[1] = 2;
    site.streams[2] = 1;
    FakeView* large = makeView(&site, 0);
    large->large = true;
    FakeView* small = makeView(&site, 1);
    FakeView* fixed = makeView(&site, 2);
    // Without automatic streams this view's channel is neither resumed nor switched, but it still
    // gets a decode size.
    fixed->autoStream = false;
    FakeView* siteless = makeView();
    // Common old geometry whose width of 320 differs from that of the cells, so a resize sent with
    // the old size would show up below.
    for (FakeView* v : {large, small, fixed, siteless})
        v->QWidget::setGeometry(QRect(0, 0, 320, 240));
    QList<IGridView*> list{large, small, fixed, siteless};
    layout->setScreenMode(large, 4, &list);

    EXPECT_EQ(site.resumedChannels, (std::vector<int>{0, 1}));
    // The large view wants the main stream; the small one has the sub stream already.
    EXPECT_EQ(site.streamChanges, (std::vector<std::pair<int, int>>{{1, 0}}));
    // Each decodes at the size its view is taking on the page, not the one it leaves.
    finishOwnAnimations();
    ASSERT_EQ(site.resizes.size(), 3u);
    const FakeView* views[] = {large, small, fixed};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(site.resizes[i].channel, static_cast<int>(i));
        EXPECT_EQ(site.resizes[i].width, views[i]->QWidget::geometry().width());
        EXPECT_EQ(site.resizes[i].height, views[i]->QWidget::geometry().height());
        EXPECT_NE(site.resizes[i].width, 320);
    }
}

TEST_F(GridTest, ScreenModeReplacesTheWholeGrid)
{
    build(3, 3);
    place(0, 0, 2, 2);
    QList<IGridView*> list{makeView()};
    layout->setScreenMode(list[0], 1, &list);
    EXPECT_EQ(layout->mRowCount, 1);
    EXPECT_EQ(layout->mColumnCount, 1);
    // The 2 x 2 span of the old first cell must not survive into the new grid.
    EXPECT_EQ(layout->getCell(0, 0)->mRowSpan, 1);
    EXPECT_TRUE(consistent());
    // With no list and no start view the grid is still replaced, and it stays empty.
    layout->setScreenMode(nullptr, 4, nullptr);
    EXPECT_EQ(layout->mRowCount, 2);
    EXPECT_EQ(layout->getWidget(0, 0), nullptr);
    finishOwnAnimations();
}
