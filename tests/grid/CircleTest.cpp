// Busy circles over the views of one site channel.
#include "GridFixture.h"

// Checks when a grid creates, reuses and deletes the circles over its views, with FakeCircle
// objects supplied through the circle factory. Each test starts from a 2 x 2 grid holding channels
// 3 and 4 of site 11, channel 3 of site 12 and a playback view of site 11, channel 3. Tests
// address the layout by site and channel, then compare the count of existing circles and inspect
// those made. An expired circle is deleted later, so tests flush the deferred deletes before
// counting again.
class CircleTest : public GridTest
{
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        // The list is static, so pointers from an earlier test would otherwise still sit at index
        // 0.
        FakeCircle::made.clear();
        SetGridCircleFactory([](QWidget* parent) { return new FakeCircle(parent); });
        build(2, 2);
        live = makeView(&site, 3);
        other = makeView(&site, 4);
        foreign = makeView(&otherSite, 3);
        recorded = makeView(&site, 3);
        // Site and channel equal those of live; the playback flag alone sets this view apart.
        recorded->playback = true;
        layout->addFavoriteWidget(live, 0, 0, 1, 1, nullptr, QRect());
        layout->addFavoriteWidget(other, 0, 1, 1, 1, nullptr, QRect());
        layout->addFavoriteWidget(foreign, 1, 0, 1, 1, nullptr, QRect());
        layout->addFavoriteWidget(recorded, 1, 1, 1, 1, nullptr, QRect());
    }

    void TearDown() override
    {
        // The base class tears down first, so the count below is taken after the grid should have
        // released its circles.
        GridTest::TearDown();
        SetGridCircleFactory({});
        EXPECT_EQ(FakeCircle::live, 0) << "circles outlived their grid";
    }

    FakeSite site{11};
    FakeSite otherSite{12};
    FakeView* live = nullptr;
    FakeView* other = nullptr;
    FakeView* foreign = nullptr;
    FakeView* recorded = nullptr;
};

TEST_F(CircleTest, AlarmCircleRunsOnceAroundTheMatchingViews)
{
    configuration.EVENTALARM_DURATION = 5;
    layout->setWidgetCircle(11, 3, true);
    layout->setWidgetCircle(11, 3, true);
    ASSERT_EQ(FakeCircle::live, 1); // not the other channel, site or the playback view
    FakeCircle* circle = FakeCircle::made[0];
    EXPECT_EQ(circle->parent(), tab.get());
    EXPECT_EQ(circle->starts, 1);
    // The circle follows the cell's view pointer, not the view, so it can notice when the cell is
    // emptied.
    EXPECT_EQ(circle->followed, &layout->getCell(0, 0)->mView);
    EXPECT_EQ(*circle->followed, live);
    EXPECT_EQ(circle->duration, 5000);
    EXPECT_TRUE(circle->antialiased);
    EXPECT_TRUE(circle->visible);
    EXPECT_FALSE(circle->textMode);
    EXPECT_FALSE(layout->getWidgetCircleText(11, 3));
}

TEST_F(CircleTest, SwitchingOffRemovesCirclesAlsoOfPlaybackViews)
{
    // Cleared for a moment so that both views of channel 3 get a circle. Setting it again then
    // shows that removal ignores the flag.
    recorded->playback = false;
    layout->setWidgetCircle(11, 3, true);
    ASSERT_EQ(FakeCircle::live, 2);
    recorded->playback = true;
    layout->setWidgetCircle(11, 3, false);
    EXPECT_EQ(FakeCircle::live, 0);
    layout->setWidgetCircle(11, 3, false); // nothing left to remove
}

TEST_F(CircleTest, ExpiredCircleIsDeletedAndTheEntryCanGetANewOne)
{
    layout->setWidgetCircle(11, 3, true);
    FakeCircle* first = FakeCircle::made[0];
    first->expire();
    EXPECT_EQ(FakeCircle::live, 1); // deleted later: the report came from the circle itself
    // Without a running event loop a deferred delete stays queued, so it is requested explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FakeCircle::live, 0);
    layout->setWidgetCircle(11, 3, true);
    EXPECT_EQ(FakeCircle::live, 1);
    EXPECT_EQ(FakeCircle::made.back()->starts, 1);
}

TEST_F(CircleTest, CircleEndingAfterItsViewLeftIsStillReleased)
{
    layout->setWidgetCircle(11, 3, true);
    FakeCircle* circle = FakeCircle::made[0];
    layout->clearWidget(live, nullptr);
    // The followed cell is empty now: the circle ends itself.
    EXPECT_EQ(*circle->followed, nullptr);
    circle->expire();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FakeCircle::live, 0);
    layout->clearAll(); // the entry must not delete it a second time
}

TEST_F(CircleTest, VideoLossTextGoesToBottomBarAndCircle)
{
    layout->setWidgetCircleText(11, 3, "Video Loss", false);
    EXPECT_EQ(live->bottomTexts.value(0), "Video Loss");
    EXPECT_FALSE(recorded->bottomTexts.contains(0));
    EXPECT_FALSE(other->bottomTexts.contains(0));
    ASSERT_EQ(FakeCircle::live, 1);
    FakeCircle* circle = FakeCircle::made[0];
    EXPECT_TRUE(circle->textMode);
    EXPECT_EQ(circle->text, "Video Loss");
    EXPECT_TRUE(circle->visible);
    EXPECT_EQ(circle->duration, 3000);
    EXPECT_TRUE(layout->getWidgetCircleText(11, 3));

    // Forced, the playback view gets it too.
    layout->setWidgetCircleText(11, 3, "Video Loss", true);
    EXPECT_EQ(recorded->bottomTexts.value(0), "Video Loss");
    // The first view keeps its circle and the playback view adds one, which makes two.
    EXPECT_EQ(FakeCircle::live, 2);
}

TEST_F(CircleTest, VideoLossOffKeepsTheTextAndDropsTheCircle)
{
    layout->setWidgetCircleText(11, 3, "Video Loss", false);
    ASSERT_EQ(FakeCircle::live, 1);
    configuration.VIDEOLOSS_DISPLAY = false;
    layout->setWidgetCircleText(11, 3, "", false);
    // The new text replaces the old one on the bar even with the setting off; only the circle
    // depends on it.
    EXPECT_EQ(live->bottomTexts.value(0), "");
    EXPECT_EQ(FakeCircle::live, 0);
    EXPECT_FALSE(layout->getWidgetCircleText(11, 3));
    layout->setWidgetCircleText(11, 3, "Video Loss", true); // forcing overrides the setting
    EXPECT_EQ(FakeCircle::live, 2);
}

TEST_F(CircleTest, TextOverARunningAlarmKeepsTheCircle)
{
    layout->setWidgetCircle(11, 3, true);
    FakeCircle* circle = FakeCircle::made[0];
    layout->setWidgetCircleText(11, 3, "Video Loss", false);
    // Flushed before counting, so a queued deletion of the alarm circle would show up here and not
    // be missed. The same object must go on in text mode.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(FakeCircle::live, 1);
    EXPECT_TRUE(circle->textMode);
    EXPECT_TRUE(circle->visible);
    // A text circle reports its end to no one and stays in its entry.
    circle->expire();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FakeCircle::live, 1);
}

TEST_F(CircleTest, GridTakenApartDeletesCirclesWithoutReports)
{
    layout->setWidgetCircle(11, 3, true);
    layout->setWidgetCircleText(12, 3, "Video Loss", false);
    ASSERT_EQ(FakeCircle::live, 2);
    QList<IGridView*> list{live, other};
    layout->setScreenMode(live, 4, &list); // rebuilds the grid
    // No deferred deletes are flushed, so both circles must be gone when setScreenMode returns,
    // including the one of site 12, whose view is not in the list.
    EXPECT_EQ(FakeCircle::live, 0);
    layout->setWidgetCircle(11, 3, true);
    EXPECT_EQ(FakeCircle::live, 1);
    finishOwnAnimations();
    // The tab's end deletes the grid with the circle still running.
}

TEST_F(CircleTest, WithoutACircleWidgetOnlyTheTextsChange)
{
    SetGridCircleFactory({});
    layout->setWidgetCircle(11, 3, true);
    layout->setWidgetCircleText(11, 3, "Video Loss", false);
    EXPECT_EQ(FakeCircle::live, 0);
    EXPECT_EQ(live->bottomTexts.value(0), "Video Loss");
    // The answer depends on a circle in text mode, not on the text in the bottom bar, which was
    // set.
    EXPECT_FALSE(layout->getWidgetCircleText(11, 3));
}
