// The display tab under the pointer, with mouse events built by hand: the rubber band, selection by
// presses on views, where a drag and a border resize start, the long press, the frame-rate corner,
// panning a zoomed grid, pop-up enlargement and the grid's place beside the main window's bars.
#include "LayoutFrameFixture.h"

#include <QSignalSpy>

using namespace DisplayFrameFixtures;

namespace {

// Events go either to the tab or straight to a view's widget, and the tests then read the state
// that the frame and the tab keep: selection, focus, hover, drag count, timers and geometry. Views
// are held as IDPWidget pointers while events need a QWidget, so this helper crosses between the
// two bases with a dynamic_cast, which gives null for a view that is no widget. Timers are not
// waited for; their timeout is fired by hand after the interval has been checked. Expected
// positions assume a tab of 1000 x 800, and each press is paired with a release so that no held
// state leaks into the next step.
QWidget* widgetOf(IDPWidget* view)
{
    return dynamic_cast<QWidget*>(view);
}

} // namespace

TEST_F(LayoutTest, TheRubberBandSelectsTheViewsWhoseCellCentresItSpans)
{
    const QList<IDPWidget*> views = placeViews(4);
    struct Case {
        const char* what;
        int upTo;         // the band ends 10 pixels beyond this view's centre, or at (6, 6) for -1
        QList<int> selected;
    };
    // Views are numbered row by row, so 0 and 2 form the left column. The band to view 2 ends
    // about at (270, 587), beyond the centres of views 0 and 2 but well short of view 1's centre
    // near x 740.
    const Case cases[] = {
        {"the left column", 2, {0, 2}},
        {"everything", 3, {0, 1, 2, 3}},
        {"the first view", 0, {0}},
        {"nothing: the focused view stays selected", -1, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tab->clearSelectedWidgets();
        // View 3 starts out selected, so a band that failed to replace the old selection would
        // show up as an extra 3 in the result.
        tab->setWidgetSelected(views[3]);
        // This point lies in the margin outside the views' slots, so the press belongs to the tab
        // and opens a band instead of starting a drag.
        const QPoint start(3, 3);
        press(start);
        EXPECT_TRUE(frame->mIsRubberBand);
        // The press already empties the selection. In the last case, where the band spans no
        // centre, it is the release that puts the focused view back.
        EXPECT_TRUE(tab->mSelectedWidgetList.isEmpty());
        EXPECT_FALSE(frame->mSelectRectWidget->isHidden());
        const QPoint end = c.upTo < 0 ? QPoint(6, 6) : centre(views[c.upTo]) + QPoint(10, 10);
        moveHeld(end);
        // grab() renders the tab into a pixmap without showing it, so the paint code has run
        // before the band's geometry is read.
        tab->grab();
        // A QRect built from two points includes both of them: (3, 3) to (6, 6) is 4 pixels wide
        // and high.
        EXPECT_EQ(frame->mSelectRectWidget->geometry(), QRect(start, end));
        release(end);
        EXPECT_FALSE(frame->mIsRubberBand);
        EXPECT_TRUE(frame->mSelectRectWidget->isHidden());
        QList<int> selected;
        for (IDPWidget* view : qAsConst(tab->mSelectedWidgetList))
            selected << views.indexOf(view);
        EXPECT_EQ(selected, c.selected);
    }
}

TEST_F(LayoutTest, ADragStartsOnlyAtTheStartDragDistanceAndNamesThePressedCell)
{
    const QList<IDPWidget*> views = placeViews(4, true);
    // The distance is asked from Qt rather than written as a number, since it is an application
    // setting.
    const int distance = QApplication::startDragDistance();
    const QPoint from = centre(views[3]);
    press(from, Qt::LeftButton, widgetOf(views[3]));
    EXPECT_EQ(tab->mSelectedWidgetList, QList<IDPWidget*>{views[3]});
    // The distance is the sum of both axes. With a setting of 10 this move is (5, 4), a sum of 9
    // and too short; the next is (5, 5), a sum of 10, and starts the drag although neither axis
    // reaches 10 alone.
    moveHeld(from + QPoint(distance / 2, distance - 1 - distance / 2));
    EXPECT_EQ(frame->drags, 0);
    moveHeld(from + QPoint(distance / 2, distance - distance / 2));
    EXPECT_EQ(frame->drags, 1);
    // View 3 of a 2 x 2 grid sits in row 1, column 1, counted from 0. The site and channel parts
    // appear because these views were placed with sites; without sites the text ends after the
    // column.
    EXPECT_EQ(frame->dragText, "ROW:1:COL:1:SITE:103:CHANNEL:0");
    // The drag took the release; the next move drags nothing.
    moveHeld(from + QPoint(3 * distance, 0));
    EXPECT_EQ(frame->drags, 1);
}

TEST_F(LayoutTest, APressOnABorderResizesAndAZoomedViewIsNeverDragged)
{
    struct Case {
        const char* what;
        bool zoomed;
        int border;
        bool drags;
        bool resizes;
    };
    // A border hit takes precedence and leads to a resize whether or not the view is zoomed.
    // Zooming only rules out the drag that a press inside the view would otherwise start.
    const Case cases[] = {
        {"inside", false, 0, true, false},
        {"on the border", false, 2, false, true},
        {"inside a zoomed view", true, 0, false, false},
        {"on a zoomed view's border", true, 8, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tab->closeAll();
        ProbeView* probe = addProbe();
        tab->relocateCells(nullptr);
        // The press lands on the centre every time; this value alone makes the probe report a
        // border there, with 0 meaning none.
        probe->border = c.border;
        probe->slotZoomClicked(c.zoomed);
        frame->drags = 0;
        const QPoint from = centre(probe);
        press(from, Qt::LeftButton, probe);
        // Comparing the outcome with the flag checks both directions: the probe must be the resize
        // target when a resize is expected, and must not be when it is not.
        EXPECT_EQ(frame->mResizeWidget == probe, c.resizes);
        EXPECT_EQ(probe->presses, c.resizes ? 1 : 0);
        // Three times the drag distance, so a drag that does not start cannot be blamed on too
        // short a move.
        moveHeld(from + QPoint(3 * QApplication::startDragDistance(), 0));
        EXPECT_EQ(frame->drags, c.drags ? 1 : 0);
        EXPECT_EQ(probe->moves, c.resizes ? 1 : 0);
        release(from);
        EXPECT_EQ(probe->releases, c.resizes ? 1 : 0);
        // The release must drop the resize target, because the next case closes this probe and the
        // pointer would outlive it.
        EXPECT_EQ(frame->mResizeWidget, nullptr);
    }
}

TEST_F(LayoutTest, AFullScreenOrPoppedUpFocusedViewTakesThePress)
{
    const QList<IDPWidget*> views = placeViews(4);
    struct Case {
        const char* what;
        bool fullScreen;
        bool popUp;
        bool pressInsidePopUp;
    };
    const Case cases[] = {
        {"full screen", true, false, false},
        {"popped up, pressed inside it", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IDPWidget* focused = views[0];
        tab->mFocusedWidget = focused;
        if (c.fullScreen)
            focused->setFullScreen(true, QRect(0, 0, 1000, 800));
        if (c.popUp)
            focused->setPopScreen(true, QRect(0, 0, 700, 600));
        finish();
        frame->drags = 0;
        // A press on view 3's cell, as the tab sees it.
        const QPoint at = c.pressInsidePopUp ? QPoint(550, 450) : QPoint(700, 560);
        press(at);
        moveHeld(at + QPoint(3 * QApplication::startDragDistance(), 0));
        EXPECT_EQ(frame->drags, 0);
        EXPECT_EQ(frame->mResizeWidget, nullptr);
        EXPECT_FALSE(frame->mIsRubberBand);
        release(at);
        // The focused view goes back to its cell here; otherwise it would still cover view 3 in
        // the next case and in the closing check.
        focused->setRestoreGeometry();
    }
    // Nothing enlarged: the same press drags view 3.
    press(QPoint(700, 560));
    moveHeld(QPoint(700, 560) + QPoint(3 * QApplication::startDragDistance(), 0));
    EXPECT_EQ(frame->drags, 1);
    EXPECT_EQ(frame->dragText, "ROW:1:COL:1");
}

TEST_F(LayoutTest, PressesOnViewsSelectRightPressesKeepTheSelectionControlPressesAdd)
{
    const QList<IDPWidget*> views = placeViews(3);
    auto click = [&](int i, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The pressed button counts among the held buttons in the press, while the release passes
        // none, as Qt reports them for real events.
        mouse(widgetOf(views[i]), QEvent::MouseButtonPress, centre(views[i]), button, button, modifiers);
        mouse(widgetOf(views[i]), QEvent::MouseButtonRelease, centre(views[i]), button, Qt::NoButton, modifiers);
    };
    click(0, Qt::LeftButton);
    EXPECT_EQ(tab->mSelectedWidgetList, (QList<IDPWidget*>{views[0]}));
    click(1, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(tab->mSelectedWidgetList, (QList<IDPWidget*>{views[0], views[1]}));
    // A right press on the selection keeps it for the context menu.
    click(1, Qt::RightButton);
    EXPECT_EQ(tab->mSelectedWidgetList, (QList<IDPWidget*>{views[0], views[1]}));
    EXPECT_EQ(tab->mHoverWidget, views[1]);
    click(2, Qt::RightButton);
    EXPECT_EQ(tab->mSelectedWidgetList, (QList<IDPWidget*>{views[2]}));
    // A Control press on a selected view lists it again; closing it leaves no entry behind.
    click(2, Qt::LeftButton, Qt::ControlModifier);
    // The selection is a plain list that allows duplicates, so closing has to remove every entry
    // of the view. Taking out only the first would leave a pointer to a closed view.
    EXPECT_EQ(tab->mSelectedWidgetList, (QList<IDPWidget*>{views[2], views[2]}));
    tab->closeWidget(views[2]);
    EXPECT_TRUE(tab->mSelectedWidgetList.isEmpty());
    // The released view is the focused one.
    click(1, Qt::LeftButton);
    EXPECT_EQ(tab->mFocusedWidget, views[1]);
}

TEST_F(LayoutTest, HoldingAViewStillForASecondHighlightsItsSite)
{
    const QList<IDPWidget*> views = placeViews(2, true);
    QWidget* w = widgetOf(views[1]);
    mouse(w, QEvent::MouseButtonPress, centre(views[1]), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(frame->mLongKeyTimer.isActive());
    EXPECT_EQ(frame->mLongKeyTimer.interval(), 1000);
    // QTimer's timeout is a private signal and cannot be emitted directly, so it is invoked by
    // name. That does not stop the running timer, so the inactive timer checked below shows that
    // the handler stops it.
    QMetaObject::invokeMethod(&frame->mLongKeyTimer, "timeout");
    EXPECT_EQ(frame->mLongPressWidget, views[1]);
    EXPECT_FALSE(frame->mLongKeyTimer.isActive());
    release(centre(views[1]));
    EXPECT_EQ(frame->mLongPressWidget, nullptr);

    // Moving before the second is up cancels it.
    mouse(w, QEvent::MouseButtonPress, centre(views[1]), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(frame->mLongKeyTimer.isActive());
    // One pixel is enough to cancel the long press, far less than a drag needs.
    moveHeld(centre(views[1]) + QPoint(1, 0));
    EXPECT_FALSE(frame->mLongKeyTimer.isActive());
    EXPECT_EQ(frame->mLongPressWidget, nullptr);
    release(centre(views[1]));
}

TEST_F(LayoutTest, TheDeleteKeyRestsBetweenAPressOnTheTabAndItsRelease)
{
    placeViews(1);
    EXPECT_TRUE(frame->mDeleteShortcut->isEnabled());
    press(QPoint(3, 3));
    EXPECT_FALSE(frame->mDeleteShortcut->isEnabled());
    // The release has to enable the shortcut again, or the key would stay dead after the first
    // click on the tab.
    release(QPoint(3, 3));
    EXPECT_TRUE(frame->mDeleteShortcut->isEnabled());
}

TEST_F(LayoutTest, SixLeftPressesInTheTopLeftCornerShowFrameRatesAndARightPressStops)
{
    ASSERT_FALSE(tab->isShowFps());
    for (int i = 1; i <= 5; ++i) {
        // (79, 99) is the last point that counts: the corner covers x below 80 and y below 100.
        press(QPoint(79, 99));
        release(QPoint(79, 99));
        EXPECT_FALSE(tab->isShowFps()) << i;
    }
    // Outside the corner a press does not count.
    press(QPoint(80, 50));
    release(QPoint(80, 50));
    EXPECT_FALSE(tab->isShowFps());
    // This is the sixth counted press. The one at (80, 50) neither counted nor reset the five
    // before it.
    press(QPoint(0, 0));
    release(QPoint(0, 0));
    EXPECT_TRUE(tab->isShowFps());
    press(QPoint(5, 5), Qt::RightButton);
    release(QPoint(5, 5), Qt::RightButton);
    EXPECT_FALSE(tab->isShowFps());
    // The count is back at zero, so showing the rates again takes a full series of presses.
    EXPECT_EQ(frame->mFpsPressCount, 0);
}

TEST_F(LayoutTest, TheGridLiesBesideTheMainWindowsBars)
{
    struct Case {
        const char* what;
        bool left, right, bottom;
        bool keep;
        QSize size;
        bool oneChannel;
        QRect grid;
    };
    // The left bar takes 300 pixels of width, the right bar 47 and the bottom bar 188 of height.
    // With all three, 1000 - 300 - 47 leaves 653 and 800 - 188 leaves 612. A size passed in
    // replaces the tab's own for that call only: 900 - 300 gives 600, and the case after it is
    // back at 1000 x 800.
    const Case cases[] = {
        {"no bars", false, false, false, false, {}, false, {0, 0, 1000, 800}},
        {"left bar", true, false, false, false, {}, false, {300, 0, 700, 800}},
        {"right bar", false, true, false, false, {}, false, {0, 0, 953, 800}},
        {"bottom bar", false, false, true, false, {}, false, {0, 0, 1000, 612}},
        {"all bars", true, true, true, false, {}, false, {300, 0, 653, 612}},
        {"a new size, left bar", true, false, false, false, {900, 700}, false, {300, 0, 600, 700}},
        {"kept, bars ignored", true, true, true, true, {}, false, {0, 0, 1000, 800}},
        {"one channel fills the tab", true, true, true, false, {}, true, {0, 0, 1000, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bars.left = c.left;
        bars.right = c.right;
        bars.bottom = c.bottom;
        frame->mIsOneChannel = c.oneChannel;
        tab->setLayoutGeometry(c.keep, c.size);
        EXPECT_EQ(tab->getLayoutGeometry(), c.grid);
    }
    // The last case leaves the flag set, so it is cleared after the loop.
    frame->mIsOneChannel = false;
}

TEST_F(LayoutTest, AZoomedGridFollowsADragAndADoubleClickOnTheTabFitsItAgain)
{
    placeViews(4);
    wheel(QPoint(500, 400), 120);
    ASSERT_TRUE(tab->isLayoutZoomed());
    const QRect zoomed = tab->getLayoutGeometry();
    // On a zoomed grid a press and move on the tab pan the grid, where the same press on an
    // unzoomed one would open the rubber band.
    press(QPoint(3, 3));
    moveHeld(QPoint(10, 10)); // the first step only takes the position
    EXPECT_EQ(tab->getLayoutGeometry(), zoomed);
    moveHeld(QPoint(40, -20));
    // The shift is measured from the position taken by the first move, not from the press: (40,
    // -20) less (10, 10) is (30, -30).
    EXPECT_EQ(tab->getLayoutGeometry(), zoomed.translated(30, -30));
    release(QPoint(40, -20));
    // (-1, -1) means that no position is held. If the release kept the old one, the next drag
    // would make the grid jump by the distance between the two.
    EXPECT_EQ(grid()->getMousePos(), QPoint(-1, -1));

    mouse(tab.get(), QEvent::MouseButtonDblClick, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
    finish();
    EXPECT_FALSE(tab->isLayoutZoomed());
    EXPECT_EQ(tab->getLayoutGeometry(), QRect(0, 0, 1000, 800));
}

TEST_F(LayoutTest, ADoubleClickOnAViewIsPassedOnWithTheViewToShowAlone)
{
    const QList<IDPWidget*> views = placeViews(2);
    QSignalSpy asked(tab.get(), &UCDisplayFrame::signalDoubleClickOnView);
    // The timer is started by hand to show that a double click calls off a pending pop-up.
    frame->mPopupTimer.start(300);
    mouse(widgetOf(views[1]), QEvent::MouseButtonDblClick, centre(views[1]), Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0][0].value<UCDisplayFrame*>(), tab.get());
    EXPECT_EQ(asked[0][1].value<IDPWidget*>(), views[1]);
    EXPECT_EQ(tab->mFullScreenWidget, views[1]);
    EXPECT_FALSE(frame->mPopupTimer.isActive());
    // The double click has only noted the view and emitted the signal, so the test enlarges it
    // itself. A further double click on the view that is already full screen then clears the note.
    views[1]->setFullScreen(true, QRect(0, 0, 1000, 800));
    tab->slotDoubleClickOnView(views[1]);
    EXPECT_EQ(tab->mFullScreenWidget, nullptr);
}

TEST_F(LayoutTest, APickedViewPopsUpOverItsNeighboursAtHalfTheTab)
{
    struct Case {
        int views;
        int index;
        int delay;
        bool pops;
        QRect rect;
    };
    // 2 x 2 in 1000 x 800: slots of 472 x 352 at x 24 or 504, y 41 or 401.
    const Case cases[] = {
        {4, 3, 300, true, {475, 352, 500, 400}},
        {4, 0, 700, true, {24, 41, 500, 400}},
        {4, 1, 300, true, {475, 41, 500, 400}},
        {1, 0, 700, false, {}}, // one view already takes half the tab
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        tab->closeAll();
        const QList<IDPWidget*> views = placeViews(c.views);
        tab->selectCameraIndex(c.index);
        EXPECT_EQ(tab->mSelectedWidgetList, QList<IDPWidget*>{views[c.index]});
        // The timer starts even for the single view that will not pop up; that decision falls only
        // when it fires.
        ASSERT_TRUE(frame->mPopupTimer.isActive());
        EXPECT_EQ(frame->mPopupTimer.interval(), c.delay);
        QMetaObject::invokeMethod(&frame->mPopupTimer, "timeout");
        finish();
        EXPECT_EQ(views[c.index]->isPopScreen(), c.pops);
        if (c.pops) {
            EXPECT_EQ(tab->mPopupWidget, views[c.index]);
            EXPECT_EQ(views[c.index]->geometry(), c.rect);
        }
    }
    // A negative index ends the pop-up; one beyond the views does nothing.
    tab->closeAll();
    const QList<IDPWidget*> views = placeViews(4);
    tab->selectCameraIndex(2);
    QMetaObject::invokeMethod(&frame->mPopupTimer, "timeout");
    ASSERT_TRUE(views[2]->isPopScreen());
    tab->selectCameraIndex(4);
    EXPECT_TRUE(views[2]->isPopScreen());
    // An index past the end leaves the present pop-up alone and also starts no timer for another.
    EXPECT_FALSE(frame->mPopupTimer.isActive());
    tab->selectCameraIndex(-1);
    EXPECT_FALSE(views[2]->isPopScreen());
    EXPECT_EQ(tab->mPopupWidget, nullptr);
}

TEST_F(LayoutTest, BorderDirectionsOfTheTab)
{
    struct Case {
        QPoint p;
        int direction;
    };
    // The codes are 1 left, 2 right, 3 top, 4 bottom, 5 top left, 6 bottom left, 7 top right, 8
    // bottom right and 0 for the inside. The border is compared strictly with a width of 10: x 9
    // is still on it and 10 is not, and on the far side of a tab 1000 wide 990 is inside while 991
    // is on the border.
    const Case cases[] = {
        {{5, 5}, 5},    {{5, 795}, 6},   {{5, 400}, 1},   {{995, 5}, 7},   {{995, 795}, 8}, {{995, 400}, 2},
        {{500, 5}, 3},  {{500, 795}, 4}, {{500, 400}, 0}, {{9, 400}, 1},   {{10, 400}, 0},  {{990, 400}, 0},
        {{991, 400}, 2}, {{500, 9}, 3},  {{500, 10}, 0},  {{500, 790}, 0}, {{500, 791}, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tab->getMouseResizeDirection(c.p), c.direction) << c.p.x() << "," << c.p.y();
}

TEST_F(LayoutTest, EnteringAViewOfAHighlyZoomedGridRechoosesItsStream)
{
    const QList<IDPWidget*> views = placeViews(1, true);
    ShownSite* site = sites[0];
    views[0]->setAutoStream(true);
    // Without high zoom, entering the view only records it as the hovered one, even with automatic
    // stream choice switched on.
    tab->slotWidgetEnterEvent(views[0], nullptr);
    EXPECT_TRUE(site->streamChanges.empty());
    EXPECT_EQ(tab->mHoverWidget, views[0]);
    frame->mIsHighZoom = true;
    tab->slotWidgetEnterEvent(views[0], nullptr);
    // Hidden (the tab is not shown): the view asks for the second stream.
    ASSERT_EQ(site->streamChanges.size(), 1u);
    EXPECT_EQ(site->streamChanges[0], std::make_pair(2, 0));
    // The view has already asked for this stream, so entering it again must not send the site a
    // second request.
    tab->slotWidgetEnterEvent(views[0], nullptr);
    EXPECT_EQ(site->streamChanges.size(), 1u);
    tab->slotWidgetLeaveEvent(views[0], nullptr);
    EXPECT_EQ(tab->mHoverWidget, nullptr);
}

TEST_F(LayoutTest, AMoveWithoutAButtonLetsTheViewUnderThePointerShowItsResizeCursor)
{
    ProbeView* probe = addProbe();
    // The probe has to be laid out in its cell before its centre is used as the pointer position.
    tab->relocateCells(nullptr);
    // The move goes to the tab, not to the probe, so the probe's count rises only if the tab finds
    // the view at that point and passes the move on. Once the view is zoomed the tab no longer
    // does so, and the count stays at 1.
    mouse(tab.get(), QEvent::MouseMove, centre(probe), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(probe->moves, 1);
    probe->slotZoomClicked(true);
    mouse(tab.get(), QEvent::MouseMove, centre(probe), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(probe->moves, 1);
}
