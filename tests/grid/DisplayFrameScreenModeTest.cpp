// The display tab's screen modes, pages and layout history: every operation leaves a consistent
// grid, roll back restores the earlier layout exactly and one step at a time, the history keeps
// the newest ten, and pages move by the views in the grid's corner cells.
#include "LayoutFrameFixture.h"

#include "DBItems.h"

using namespace DisplayFrameFixtures;

namespace {

// A snapshot as text: each scene's view index, cell and spans, in scene order.
QString scenesOf(const FAVORITE_DB_ITEM& item, const QList<IDPWidget*>& views)
{
    QStringList out;
    for (const FAVORITE_DB_SCENE_ITEM* s : item.scenes)
        out << QStringLiteral("%1@%2,%3:%4x%5").arg(views.indexOf(s->view)).arg(s->row).arg(s->col).arg(s->rowspan).arg(s->colspan);
    return QStringLiteral("%1x%2 ").arg(item.rowcount).arg(item.colcount) + out.join(' ');
}

} // namespace

TEST_F(LayoutTest, AScreenModeShowsAPageFromTheSelectedViewAndSavesTheLayoutBefore)
{
    const QList<IDPWidget*> views = placeViews(5);
    const QString before = cells(views);
    // Nothing selected: nothing happens.
    tab->setScreenMode(4);
    EXPECT_EQ(tab->layoutHistoryCount(), 0);
    EXPECT_EQ(cells(views), before);

    struct Case {
        int start;
        int count;
        const char* cells;
    };
    const Case cases[] = {
        {2, 4, "2:1x1 3:1x1 / 4:1x1 0:1x1"},
        {4, 1, "4:1x1"},
        {0, 9, "0:1x1 1:1x1 2:1x1 / 3:1x1 4:1x1 . / . . ."},
        {1, 16, "1:1x1 2:1x1 3:1x1 4:1x1 / 0:1x1 . . . / . . . . / . . . ."},
    };
    int saved = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells);
        tab->clearSelectedWidgets();
        tab->setWidgetSelected(views[c.start]);
        tab->setScreenMode(c.count);
        finish();
        EXPECT_EQ(cells(views), c.cells);
        EXPECT_TRUE(gridConsistent(grid()));
        EXPECT_EQ(tab->layoutHistoryCount(), ++saved);
        // Only the page draws (with one view alone the others are stopped too).
        for (IDPWidget* view : views) {
            const bool onPage = cells(views).contains(QStringLiteral("%1:").arg(views.indexOf(view)));
            EXPECT_EQ(view->isStopDisplay(), !onPage) << views.indexOf(view);
        }
    }
}

TEST_F(LayoutTest, RollBackRestoresEachEarlierLayoutExactlyAndTheHistoryKeepsTen)
{
    const QList<IDPWidget*> views = placeViews(6);
    // A spanning view: view 0 takes two columns of a 3 x 3 grid.
    grid()->clearAll();
    grid()->addRow(3);
    grid()->addColumn(3);
    grid()->addFavoriteWidget(views[0], 0, 0, 1, 2, nullptr, QRect());
    const QList<QPoint> rest{{0, 2}, {1, 0}, {1, 1}, {2, 0}, {2, 2}};
    for (int i = 1; i < 6; ++i)
        grid()->addFavoriteWidget(views[i], rest[i - 1].x(), rest[i - 1].y(), 1, 1, nullptr, QRect());
    grid()->calcSize(nullptr, QEasingCurve::OutCubic);
    ASSERT_TRUE(gridConsistent(grid()));

    // Twelve rearrangements, each saved first; the layouts they replaced, newest last.
    QStringList replaced;
    for (int step = 0; step < 12; ++step) {
        replaced << cells(views);
        tab->clearSelectedWidgets();
        tab->setWidgetSelected(views[step % 6]);
        tab->setScreenMode(step % 2 ? 4 : 9);
        finish();
        ASSERT_TRUE(gridConsistent(grid()));
    }
    EXPECT_EQ(tab->layoutHistoryCount(), UCDisplayFrame::kLayoutHistory);
    // Ten steps back, each the layout before it; the two oldest are gone.
    for (int step = 11; step >= 2; --step) {
        SCOPED_TRACE(step);
        tab->layoutRollBack();
        finish();
        EXPECT_EQ(cells(views), replaced[step]);
        EXPECT_TRUE(gridConsistent(grid()));
        for (int r = 0; r < grid()->mRowCount; ++r)
            for (int c = 0; c < grid()->mColumnCount; ++c)
                if (IGridView* v = grid()->getWidget(r, c)) {
                    EXPECT_EQ(v->geometry(), grid()->getCell(r, c)->mRect);
                }
    }
    EXPECT_EQ(tab->layoutHistoryCount(), 0);
    const QString last = cells(views);
    tab->layoutRollBack();
    EXPECT_EQ(cells(views), last);

    // The first layout of all comes back once saved again: a round trip through relocation.
    tab->relocate();
    finish();
    EXPECT_EQ(tab->layoutHistoryCount(), 1);
    tab->layoutRollBack();
    finish();
    EXPECT_EQ(cells(views), last);
    EXPECT_EQ(tab->mSelectedWidgetList.size(), 1);
}

TEST_F(LayoutTest, RollBackSkipsViewsClosedSinceTheSnapshot)
{
    const QList<IDPWidget*> views = placeViews(4);
    tab->layoutSplitSave();
    const QString saved = cells(views);
    tab->closeWidget(views[2]);
    finish();
    tab->layoutRollBack();
    finish();
    // The closed view's cell stays empty; the others are back where they were.
    EXPECT_EQ(cells(views), QString(saved).replace(QStringLiteral("2:1x1"), QStringLiteral(".")));
    EXPECT_TRUE(gridConsistent(grid()));
    EXPECT_EQ(tab->mSelectedWidgetList, QList<IDPWidget*>{views[0]});
}

TEST_F(LayoutTest, ASnapshotNamesEveryPlacedViewWithItsCellAndSpan)
{
    auto* first = new ShownSite(100);
    auto* gate = new ShownSite(101);
    gate->param.siteName = "Gate";
    const QList<IDPWidget*> views{addView(first, 0), addView(gate, 0), addView(nullptr, 0)};
    tab->relocateCells(nullptr);
    CHANNEL_DB_ITEM row;
    row.id = 31;
    row.siteid = 101;
    std::strcpy(row.name, "Door");
    views[1]->setChannelDbItem(&row, 0);
    views[2]->setTopText(UCScreenMenu::SITE_NAME, QStringLiteral("Yard"));

    FAVORITE_DB_ITEM all;
    tab->getFavoriteChannelInfo(&all, true, false);
    EXPECT_EQ(scenesOf(all, views), "2x2 0@0,0:1x1 1@0,1:1x1 2@1,0:1x1");
    EXPECT_EQ(all.itemType, int(DB_ITEM_FAVORITE));
    EXPECT_EQ(all.id, 0);
    EXPECT_STREQ(all.scenes[1]->name, "Gate : 1. Door");
    EXPECT_EQ(all.scenes[1]->site_id, 101);
    EXPECT_EQ(all.scenes[1]->channel_id, 31);
    EXPECT_EQ(all.scenes[0]->site_id, -1);
    EXPECT_EQ(QString::fromUtf8(all.scenes[2]->name), views[2]->getTopText(UCScreenMenu::SITE_AND_TITLE));

    FAVORITE_DB_ITEM selected;
    tab->clearSelectedWidgets();
    tab->setWidgetSelected(views[2]);
    tab->getFavoriteChannelInfo(&selected, false, true);
    ASSERT_EQ(selected.scenes.size(), 1);
    EXPECT_EQ(selected.scenes[0]->view, nullptr);
    EXPECT_EQ(selected.scenes[0]->row, 1);

    // A name longer than the field ends within it, at a whole character.
    first->param.siteName = std::string(126, 'x') + "\xc3\xa9";
    FAVORITE_DB_ITEM longName;
    tab->getFavoriteChannelInfo(&longName, false, false);
    EXPECT_EQ(std::strlen(longName.scenes[0]->name), 126u);
}

TEST_F(LayoutTest, PagesStartFromTheViewsInTheGridsCornerCells)
{
    const QList<IDPWidget*> views = placeViews(20);
    tab->clearSelectedWidgets();
    tab->setWidgetSelected(views[0]);
    tab->setScreenMode(9);
    finish();
    ASSERT_EQ(grid()->getWidget(0, 0), views[0]);
    const int saved = tab->layoutHistoryCount();

    struct Step {
        int direction;
        int first; // view in the first cell afterwards
    };
    const Step steps[] = {
        {1, 11}, // 0 - 9 + 20
        {2, 0},  // after 19, wrapping
        {2, 9},
        {2, 18},
        {1, 9},  // 18 - 9
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "direction " << s.direction << " to " << s.first);
        tab->setScreenModeNP(s.direction, false);
        finish();
        EXPECT_EQ(grid()->getWidget(0, 0), views[s.first]);
        EXPECT_EQ(tab->mSelectedWidgetList, QList<IDPWidget*>{views[s.first]});
        EXPECT_TRUE(gridConsistent(grid()));
    }
    // Paging saves no history.
    EXPECT_EQ(tab->layoutHistoryCount(), saved);

    // No view in the corner cell: nothing moves.
    grid()->setWidget(nullptr, 2, 2);
    const QString now = cells(views);
    tab->setScreenModeNP(2, false);
    EXPECT_EQ(cells(views), now);
}

TEST_F(LayoutTest, APageWithPreloadPreparesTheStreamsOfThePageAfterIt)
{
    const QList<IDPWidget*> views = placeViews(12, true);
    for (IDPWidget* view : views)
        view->setAutoStream(true);
    tab->clearSelectedWidgets();
    tab->setWidgetSelected(views[0]);
    tab->setScreenMode(4);
    finish();
    for (ShownSite* site : sites) {
        site->resumedChannels.clear();
        site->resizes.clear();
    }
    // Next page from the view in the last cell (3): views 4 to 7 shown, views 8 to 11 preloaded.
    tab->setScreenModeNP(2, true);
    finish();
    EXPECT_EQ(grid()->getWidget(0, 0), views[4]);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sites[size_t(i)]->resumedChannels.size(), i >= 4 ? 1u : 0u);
        if (i >= 8) {
            ASSERT_EQ(sites[size_t(i)]->resizes.size(), 1u);
            EXPECT_EQ(sites[size_t(i)]->resizes[0].width, views[i]->geometry().width());
        }
    }
}

TEST_F(LayoutTest, AFullScreenViewPagesOneViewAtATime)
{
    const QList<IDPWidget*> views = placeViews(4);
    tab->clearSelectedWidgets();
    tab->setWidgetSelected(views[1]);
    views[1]->setFullScreen(true, QRect(0, 0, 1000, 800));
    tab->setScreenModeNP(2, false);
    finish();
    EXPECT_EQ(cells(views), "2:1x1");
    EXPECT_EQ(tab->layoutHistoryCount(), 1);
    tab->layoutRollBack();
    finish();
    EXPECT_EQ(cells(views), "0:1x1 1:1x1 / 2:1x1 3:1x1");
}

TEST_F(LayoutTest, TheFullLayoutAndTheScreenCount)
{
    placeViews(24);
    tab->clearSelectedWidgets();
    tab->setWidgetSelected(tab->mWidgetList.first());
    tab->setScreenMode(24);
    int rows = 0;
    int cols = 0;
    EXPECT_EQ(tab->getScreenCount(rows, cols), 24);
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(cols, 6);
    tab->setFullLayout(true);
    EXPECT_TRUE(grid()->getFullScreen());
    tab->setFrameType(UCDisplayFrame::FRAME_TYPE_FIXED);
    tab->setFullLayout(true);
    EXPECT_FALSE(grid()->getFullScreen());
    tab->setFrameType(UCDisplayFrame::FRAME_TYPE_TAB);
}

TEST_F(LayoutTest, ABorderResizeAndARelocationAreUndoneByRollBack)
{
    const QList<IDPWidget*> views = placeViews(4);
    const QString before = cells(views);
    // View 0's right border dragged into view 1's cell.
    QWidget* w = dynamic_cast<QWidget*>(views[0]);
    w->setGeometry(w->geometry().adjusted(0, 0, 300, 0));
    tab->slotDPWidgetResized(centre(views[1]), views[0]);
    finish();
    EXPECT_NE(cells(views), before);
    EXPECT_TRUE(gridConsistent(grid()));
    EXPECT_EQ(tab->layoutHistoryCount(), 1);
    tab->layoutRollBack();
    finish();
    EXPECT_EQ(cells(views), before);
    // A resize the view reports without a point saves nothing.
    tab->slotDPWidgetResized(QPoint(-1, -1), views[0]);
    EXPECT_EQ(tab->layoutHistoryCount(), 0);
}
