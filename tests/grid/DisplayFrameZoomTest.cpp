// The display tab's wheel zoom and size: the zoom step's arithmetic (about the pointer, clamped to
// the margins, counting the main window's bars), its pacing by the test's clock, views that keep
// the wheel to themselves, and the end of a resize that follows the screen's width.
#include "LayoutFrameFixture.h"

using namespace DisplayFrameFixtures;

namespace {

// The event carries only a vertical angle delta, in Qt's eighths of a degree, so 120 is one notch
// of a common wheel; positive zooms in, negative out. The same point serves as local and global
// position.
QWheelEvent wheelAt(QPoint p, int delta)
{
    return QWheelEvent(QPointF(p), QPointF(p), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
}

} // namespace

TEST_F(LayoutTest, AZoomStepScalesTheGridAboutThePointerAndClampsItToTheMargins)
{
    // Columns and views are given separately because they decide different things: a zoom in
    // depends on how wide a column already is, a zoom out on how many views are open.
    struct Case {
        const char* what;
        QSize tab;
        int columns;
        int views;
        bool leftBar;
        QRect grid;
        QPoint at;
        int delta;
        QRect zoomed;
        bool highZoom;
        bool larger; // than the tab, bars counted
    };
    // Zooming in doubles the grid about the pointer: in the first case 100 - 2 * (100 - 0) = -100.
    // Zooming out by 0.3 in the fourth would put the left edge at 500 - 0.3 * 750 = 275, but the
    // grid has to reach the right margin of 21 pixels, so it becomes 1000 - 600 - 21 = 379. The
    // bottom margin of 16 gives 800 - 480 - 16 = 304.
    const Case cases[] = {
        {"in: the point stays, wider than 2.5 tabs", {700, 600}, 4, 4, false, {0, 0, 1000, 500}, {100, 100}, 120,
         {-100, -100, 2000, 1000}, true, true},
        {"in: a column already wider than half the tab", {1000, 800}, 1, 1, false, {0, 0, 1000, 800}, {500, 400},
         120, {0, 0, 1000, 800}, false, false},
        {"in: twice the size", {1000, 800}, 2, 4, false, {0, 0, 1000, 800}, {250, 200}, 120,
         {-250, -200, 2000, 1600}, false, true},
        {"out with few views: 0.3, ends at the right and bottom margins", {1000, 800}, 2, 4, false,
         {-250, -200, 2000, 1600}, {500, 400}, -120, {379, 304, 600, 480}, false, false},
        {"out with 63 views: 0.3", {1000, 800}, 8, 63, false, {-500, -400, 2000, 1600}, {0, 0}, -120,
         {379, 304, 600, 480}, false, false},
        {"out with 64 views: halved", {1000, 800}, 8, 64, false, {-500, -400, 2000, 1600}, {0, 0}, -120,
         {-21, -16, 1000, 800}, false, false},
        {"in beside the left bar", {1000, 800}, 2, 4, true, {300, 0, 700, 800}, {650, 400}, 120,
         {-50, -400, 1400, 1600}, false, true},
        {"in: fits the tab, not the tab less the left bar", {1000, 800}, 2, 4, true, {0, 0, 400, 300}, {0, 0}, 120,
         {0, 0, 800, 600}, false, true},
        {"in: fits the tab", {1000, 800}, 2, 4, false, {0, 0, 400, 300}, {0, 0}, 120, {0, 0, 800, 600}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Views left from the case before would count towards the 63 or 64 that choose the
        // zoom-out factor.
        tab->closeAll();
        tab->resize(c.tab);
        bars.left = c.leftBar;
        for (int i = 0; i < c.views; ++i)
            addView(nullptr, 0);
        tab->fitDisplay(nullptr, QEasingCurve::OutCubic);
        // Rebuilding the grid after the fit gives it the case's own column count, whatever layout
        // the number of views led to.
        grid()->clearAll();
        grid()->addRow(1);
        grid()->addColumn(c.columns);
        // The first case sets this flag, so it is cleared to show what each case's own step does.
        frame->mIsHighZoom = false;
        QWheelEvent e = wheelAt(c.at, c.delta);
        EXPECT_EQ(tab->getLayoutZoomRect(c.grid, &e), c.zoomed);
        EXPECT_EQ(frame->mIsHighZoom, c.highZoom);
        // The left bar takes 300 pixels, so a result 800 wide exceeds the 700 left of a 1000 wide
        // tab and counts as zoomed; without the bar the same result does not.
        EXPECT_EQ(tab->isLayoutZoomed(), c.larger);
        if (!c.larger) {
            EXPECT_EQ(grid()->getMousePos(), QPoint(-1, -1));
        }
    }
}

TEST_F(LayoutTest, WheelStepsArePacedByDirection)
{
    struct Case {
        int first;
        int second;
        qint64 apart;
        bool secondActs;
    };
    // The direction of the second step sets the wait: a step in needs more than 400 ms, a step out
    // more than 500. Hence 450 ms is enough for out then in, but not for in then out, and exactly
    // 400 or 500 is still too early.
    const Case cases[] = {
        {120, 120, 450, true},  {-120, -120, 450, false}, {120, 120, 400, false},
        {120, 120, 401, true},  {-120, -120, 500, false}, {-120, -120, 501, true},
        {-120, 120, 450, true}, {120, -120, 450, false},
    };
    placeViews(4);
    qint64 t = 100000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second << " " << c.apart << " ms later");
        // Ten seconds between cases exceed both waits, so the first step of a case is not held
        // back by the case before.
        t += 10000;
        frame->clock = t;
        wheel(QPoint(500, 400), c.first);
        // The second check means something only if the first step was taken, so a failure here
        // ends the test.
        ASSERT_EQ(frame->mLastWheelTime, t);
        frame->clock = t + c.apart;
        wheel(QPoint(500, 400), c.second);
        EXPECT_EQ(frame->mLastWheelTime, c.secondActs ? t + c.apart : t);
        finish();
    }
}

TEST_F(LayoutTest, AViewInDigitalZoomOrFullScreenKeepsTheWheelButFramesStillPause)
{
    const QList<IDPWidget*> views = placeViews(4);
    struct Case {
        const char* what;
        bool zoomed;
        bool fullScreen;
    };
    const Case cases[] = {{"digital zoom", true, false}, {"full screen", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        views[0]->slotZoomClicked(c.zoomed);
        if (c.fullScreen)
            views[0]->setFullScreen(true, views[0]->geometry());
        // The clock moves past any pacing wait, so an unchanged grid can only be due to the view's
        // state. Pausing and the timer are reset too, so what is checked below comes from this one
        // wheel step.
        frame->clock += 10000;
        frame->mFrameRouting.setResizing(false);
        frame->mResizeEndTimer.stop();
        const QRect before = tab->getLayoutGeometry();
        wheel(centre(views[0]), 120);
        EXPECT_EQ(tab->getLayoutGeometry(), before);
        EXPECT_TRUE(frame->mFrameRouting.isResizing());
        EXPECT_TRUE(frame->mResizeEndTimer.isActive());
        EXPECT_EQ(frame->mResizeEndTimer.interval(), 1000);
        // Both states are undone whichever was set, so that the next case tests one state alone.
        views[0]->slotZoomClicked(false);
        views[0]->setRestoreGeometry();
    }
    // The second after the last step: frames flow again.
    QMetaObject::invokeMethod(&frame->mResizeEndTimer, "timeout");
    // The signal was emitted by hand while the timer was still running, so its being inactive
    // below shows that the handler stops it.
    EXPECT_FALSE(frame->mFrameRouting.isResizing());
    EXPECT_FALSE(frame->mResizeEndTimer.isActive());
}

TEST_F(LayoutTest, ZoomingInThenOutBringsTheGridBackIntoTheTab)
{
    const QList<IDPWidget*> views = placeViews(4, true);
    ShownSite* hovered = sites[1];
    views[1]->setAutoStream(true);
    tab->mHoverWidget = views[1];
    // The pointer is at the centre of the 1000 x 800 grid, so doubling moves the left edge to 500
    // - 2 * 500 = -500 and the top to 400 - 2 * 400 = -400.
    wheel(QPoint(500, 400), 120);
    finish();
    EXPECT_TRUE(tab->isLayoutZoomed());
    EXPECT_EQ(tab->getLayoutGeometry(), QRect(-500, -400, 2000, 1600));
    EXPECT_TRUE(gridConsistent(grid()));
    EXPECT_GT(views[0]->geometry().width(), 900);

    // A step out needs more than 500 ms since the last step taken; without this the wheel below
    // would be ignored.
    frame->clock += 600;
    wheel(QPoint(500, 400), -120);
    finish();
    EXPECT_FALSE(tab->isLayoutZoomed());
    // A factor of 0.3 alone would leave 600 x 480; a grid that no longer fills the tab is fitted
    // to it again.
    EXPECT_EQ(tab->getLayoutGeometry(), QRect(0, 0, 1000, 800));
    EXPECT_EQ(views[0]->geometry(), grid()->getCell(0, 0)->mRect);
    // Zooming out asks the hovered view's site for the stream its size calls for.
    ASSERT_FALSE(hovered->streamChanges.empty());
    EXPECT_EQ(hovered->streamChanges.back(), std::make_pair(2, 0));
}

TEST_F(LayoutTest, TheEndOfAResizeFollowsTheScreensWidthBetweenTwoBounds)
{
    const QList<IDPWidget*> views = placeViews(2);
    struct Step {
        int screen;
        bool large;
        int mainWidth;
        int mainHeight;
    };
    frame->mIsLargeScreen = true;
    // The order matters, because each step starts from the flag the one before left: 3820 gives
    // false from true, then true from false.
    const Step steps[] = {
        {3820, false, 640, 480},   // below 3840: off
        {3820, true, 1280, 800},   // above 3800: on again
        {3840, true, 1280, 800},
        {3700, false, 640, 480},
        {3800, false, 640, 480},
        {3801, true, 1280, 800},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.screen);
        frame->screen = s.screen;
        tab->slotEndOfResize();
        EXPECT_EQ(frame->mIsLargeScreen, s.large);
        for (IDPWidget* view : views) {
            EXPECT_EQ(view->mMainStreamWidth, s.mainWidth);
            EXPECT_EQ(view->mMainStreamHeight, s.mainHeight);
        }
    }
}

TEST_F(LayoutTest, AResizeOfTheTabRefitsTheGridAtOnceAndEndsASecondLater)
{
    const QList<IDPWidget*> views = placeViews(4);
    bars.left = true;
    // With the timer stopped first, its running at the end is the work of this resize.
    frame->mResizeEndTimer.stop();
    tab->resize(1200, 900);
    // Sending the event directly runs the handler before the next line, with no event loop needed.
    // The left bar's 300 pixels come off the new width: 1200 - 300 = 900.
    QResizeEvent resized(QSize(1200, 900), QSize(1000, 800));
    QApplication::sendEvent(tab.get(), &resized);
    EXPECT_EQ(tab->getLayoutGeometry(), QRect(300, 0, 900, 900));
    EXPECT_EQ(views[3]->geometry(), grid()->getCell(1, 1)->mRect);
    EXPECT_TRUE(frame->mResizeEndTimer.isActive());
}
