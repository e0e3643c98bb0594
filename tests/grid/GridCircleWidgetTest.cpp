// The grid's busy circles drawn by the alarm marker: installed as the circle factory, placed
// around the grid's views and handed back to the grid when they end.
#include "GridCircleWidget.h"
#include "GridFixture.h"

#include <QPointer>

class GridCircleWidgetTest : public GridTest
{
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        // The factory has to be in place before a test asks the grid for a circle.
        GridCircleWidget::install();
        build(1, 1);
        view = makeView(&site, 3);
        layout->addFavoriteWidget(view, 0, 0, 1, 1, nullptr, QRect());
        // A fixed rectangle, independent of the grid's layout, gives the tests a known base for
        // the circle's position.
        view->setGeometry(QRect(100, 100, 400, 300));
    }
    void TearDown() override
    {
        GridTest::TearDown();
        // The factory outlives the fixture, so it is cleared to keep these circles out of later
        // tests in the same process.
        SetGridCircleFactory({});
    }
    GridCircleWidget* circleOfTab() const
    {
        // More than one circle also gives null, so a duplicate fails a test just as a missing
        // circle does.
        const auto circles = tab->findChildren<GridCircleWidget*>();
        return circles.size() == 1 ? circles.first() : nullptr;
    }

    FakeSite site{11};
    FakeView* view = nullptr;
};

TEST_F(GridCircleWidgetTest, AlarmRingsRunAroundTheViewAndAreDeletedWhenTheyEnd)
{
    configuration.EVENTALARM_DURATION = 3;
    layout->setWidgetCircle(11, 3, true);
    QPointer<GridCircleWidget> circle = circleOfTab();
    ASSERT_FALSE(circle.isNull());
    // Both corners are inclusive, so the circle is 506 x 380. The view ends at (499, 399), which
    // leaves 54 pixels on the left, 52 on the right and 40 above and below.
    EXPECT_EQ(circle->geometry(), QRect(QPoint(46, 60), QPoint(551, 439)));
    EXPECT_FALSE(circle->isHidden());
    EXPECT_TRUE(circle->isAnimating());
    EXPECT_EQ(circle->duration(), 3000);

    // Frames are advanced by hand, so the three seconds need not pass; twelve are enough to reach
    // the end.
    for (int i = 0; i < 12; ++i)
        circle->nextAnimationFrame();
    EXPECT_FALSE(circle->isAnimating());
    ASSERT_FALSE(circle.isNull()) << "the end report schedules the deletion";
    // deleteLater only posts an event, and no event loop runs here, so it must be delivered
    // explicitly before the QPointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(circle.isNull());

    layout->setWidgetCircle(11, 3, true);
    EXPECT_NE(circleOfTab(), nullptr) << "the entry takes a new circle";
}

TEST_F(GridCircleWidgetTest, TextCircleCoversTheViewUntilSwitchedOff)
{
    layout->setWidgetCircleText(11, 3, "Video Loss", false);
    GridCircleWidget* circle = circleOfTab();
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(circle->isTextEnabled());
    EXPECT_TRUE(layout->getWidgetCircleText(11, 3));
    circle->grab(); // a repaint places a text circle exactly on its view
    EXPECT_EQ(circle->geometry(), QRect(100, 100, 400, 300));

    // Switching the plain circle off ends the text circle too. The raw pointer above is dead after
    // the deletion, so the tab is searched again.
    layout->setWidgetCircle(11, 3, false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(circleOfTab(), nullptr);
}

TEST_F(GridCircleWidgetTest, CircleEndsOnceItsCellLosesTheView)
{
    layout->setWidgetCircle(11, 3, true);
    QPointer<GridCircleWidget> circle = circleOfTab();
    ASSERT_FALSE(circle.isNull());
    // Only the cell lets go of the view; the widget itself lives on. The forced repaint is where
    // the circle gets to notice.
    layout->getCell(0, 0)->mView = nullptr;
    circle->grab();
    EXPECT_FALSE(circle->isAnimating());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(circle.isNull());
}
