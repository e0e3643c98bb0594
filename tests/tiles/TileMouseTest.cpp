// Mouse input of a tile: the 600 ms double-click window on a clock the test sets, border zones
// and the border drags the tab drives, and motion events by picture time.
#include "NDWidget.h"
#include "TileClock.h"
#include "PlayModeSite.h"
#include "TileTestSupport.h"

#include "PUSHVIDEO.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <memory>

using namespace TileTest;

namespace {

// The tiles' clock, stepped by the test.
struct FakeClock {
    // Milliseconds; it moves when a test adds to it, so the gaps between presses are exact and
    // need no waiting.
    qint64 now = 1'000'000;
    // The source captures this, so the object must stay where it was built, and the destructor has
    // to take the source out before now disappears.
    FakeClock() { TileClock::setSource([this] { return now; }); }
    ~FakeClock() { TileClock::setSource(nullptr); }
};

// Member order matters. The clock is installed before the tile is built and removed after it is
// gone, and the tab outlives its child tile, which it would otherwise delete a second time.
struct MouseRig {
    FakeClock clock;
    FakeTab tab;
    std::unique_ptr<NDWidget> tile;

    MouseRig()
    {
        tab.resize(800, 600);
        tile = std::make_unique<NDWidget>(nullptr, IDPWidget::DISPLAY_PAINTER, IDPWidget::WIDGET_VIDEO, &tab,
                                          IDPWidget::PANORAMA_HORIZONTAL, 1);
        // Names the base class so that the plain widget geometry is set, not the tile's own
        // setGeometry. The tile then covers x 100 to 299 and y 100 to 249 of the tab.
        tile->QWidget::setGeometry(100, 100, 200, 150);
        // Ten seconds pass so that the first press of a test lies far from the tile's
        // construction.
        clock.now += 10'000;
    }
    // Delivers the event synchronously, in tile coordinates. held is the state after the event,
    // which is why release() passes NoButton.
    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent e(type, p, tile->mapToGlobal(p), button, held, mods);
        QApplication::sendEvent(tile.get(), &e);
    }
    void press(QPoint p = {50, 50}) { send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
    void release(QPoint p = {50, 50}) { send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
    // A mouse event of the tab, as the tab hands it on during a border drag.
    QMouseEvent tabEvent(QEvent::Type type, QPoint p, Qt::MouseButtons held)
    {
        // The position is in tab coordinates, unlike that of send().
        return QMouseEvent(type, p, tab.mapToGlobal(p), Qt::LeftButton, held, Qt::NoModifier);
    }
};

} // namespace

TEST(TileDoubleClick, SecondPressWithinTheWindowIsADoubleClick)
{
    struct Case {
        qint64 gap;
        int doubles;
        int presses;
        int releases;
    };
    // The limit itself is outside the window: 599 ms is a double click, 600 ms is two single
    // presses. In a double click the second press and its release are not reported, which leaves
    // one of each.
    for (const Case& c : {Case{599, 1, 1, 1}, Case{600, 0, 2, 2}, Case{1, 1, 1, 1}, Case{5000, 0, 2, 2}}) {
        SCOPED_TRACE(c.gap);
        MouseRig rig;
        rig.press();
        rig.release();
        rig.clock.now += c.gap;
        rig.press();
        rig.release();
        EXPECT_EQ(rig.tab.count("doubleClick"), c.doubles);
        EXPECT_EQ(rig.tab.count("press"), c.presses);
        EXPECT_EQ(rig.tab.count("release"), c.releases);
    }
}

TEST(TileDoubleClick, PressesKeepBeingIgnoredUntilOneComesLaterThanTheWindow)
{
    MouseRig rig;
    rig.press();
    rig.clock.now += 300;
    rig.press(); // double click
    rig.release();
    for (int i = 0; i < 3; ++i) {
        // The window restarts at each ignored press. With the first press at 0 and the double
        // click at 300, these come at 800, 1300 and 1800; measured from the double click, the one
        // at 1300 would already count as new. The next press at 2400 is exactly 600 after the last
        // and is accepted.
        rig.clock.now += 500; // each within 600 ms of the one before
        rig.press();
        rig.release();
    }
    EXPECT_EQ(rig.tab.count("doubleClick"), 1);
    EXPECT_EQ(rig.tab.count("press"), 1);
    rig.clock.now += 600;
    rig.press();
    rig.release();
    EXPECT_EQ(rig.tab.count("press"), 2);
    // The releases in between belonged to the double click.
    EXPECT_EQ(rig.tab.count("release"), 1);
}

TEST(TileDoubleClick, QtsOwnDoubleClickReportsOnceAndSwallowsItsRelease)
{
    MouseRig rig;
    rig.press();
    rig.release();
    // With 700 ms gone the tile's own timing would see a single press, so the report must come
    // from the event type. The one release counted belongs to the first press.
    rig.clock.now += 700; // outside the tile's own window, inside Qt's
    rig.send(QEvent::MouseButtonDblClick, {50, 50}, Qt::LeftButton, Qt::LeftButton);
    rig.release();
    EXPECT_EQ(rig.tab.count("doubleClick"), 1);
    EXPECT_EQ(rig.tab.count("release"), 1);
}

TEST(TileDoubleClick, ZoomAndPtzModeTakeEveryPressAsASinglePress)
{
    for (bool ptz : {false, true}) {
        SCOPED_TRACE(ptz);
        MouseRig rig;
        if (ptz)
            rig.tile->slotPTZClicked(true);
        else
            rig.tile->slotZoomClicked(true);
        rig.press();
        // 100 ms would make a double click in normal mode.
        rig.clock.now += 100;
        rig.press();
        EXPECT_EQ(rig.tab.count("doubleClick"), 0);
        EXPECT_EQ(rig.tab.count("press"), 2);
    }
}

TEST(TileDoubleClick, FirstPressAfterConstructionIsASinglePress)
{
    // Built without MouseRig, which lets ten seconds pass. Here the press comes 5 ms after
    // construction, so a tile that took its creation time for a previous press would report a
    // double click.
    FakeClock clock;
    FakeTab tab;
    NDWidget tile(nullptr, IDPWidget::DISPLAY_PAINTER, IDPWidget::WIDGET_VIDEO, &tab,
                  IDPWidget::PANORAMA_HORIZONTAL, 1);
    clock.now += 5;
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), tile.mapToGlobal(QPoint(5, 5)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&tile, &e);
    EXPECT_EQ(tab.count("press"), 1);
    EXPECT_EQ(tab.count("doubleClick"), 0);
}

TEST(TileBorder, ZonesOfTheTenPixelMargin)
{
    MouseRig rig; // geometry (100, 100) to (299, 249)
    struct Case {
        QPoint p;
        int zone;
    };
    // A point is in a margin when it is less than 10 from the edge, with the far edges counted at
    // 300 and 250: 109 is 9 from the left and 291 is 9 from the right, while 110 and 290 are 10
    // away and inside. Corners have their own zones, 5 to 8, and a point left of the tile still
    // gives zone 1.
    const Case cases[] = {
        {{200, 170}, 0}, {{109, 170}, 1}, {{110, 170}, 0}, {{291, 170}, 2}, {{290, 170}, 0},
        {{200, 109}, 3}, {{200, 241}, 4}, {{200, 240}, 0}, {{105, 105}, 5}, {{105, 245}, 6},
        {{295, 105}, 7}, {{295, 245}, 8}, {{50, 170}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x() << "," << c.p.y());
        EXPECT_EQ(rig.tile->getMouseResizeDirection(c.p), c.zone);
    }
}

TEST(TileBorder, DragsFromEachZoneMoveTheirEdges)
{
    struct Case {
        QPoint start;
        QRect expected; // after a drag by (+30, +20)
    };
    // Left and top edges land on the pointer: 102 + 30 = 132 and 102 + 20 = 122. Right and bottom
    // edges end at 299 + 30 = 329 and 249 + 20 = 269. A side zone ignores movement along its edge,
    // and a drag from the middle changes nothing.
    const Case cases[] = {
        {{102, 170}, QRect(QPoint(132, 100), QPoint(299, 249))},
        {{298, 170}, QRect(QPoint(100, 100), QPoint(329, 249))},
        {{200, 102}, QRect(QPoint(100, 122), QPoint(299, 249))},
        {{200, 248}, QRect(QPoint(100, 100), QPoint(299, 269))},
        {{102, 102}, QRect(QPoint(132, 122), QPoint(299, 249))},
        {{102, 248}, QRect(QPoint(132, 100), QPoint(299, 269))},
        {{298, 102}, QRect(QPoint(100, 122), QPoint(329, 249))},
        {{298, 248}, QRect(QPoint(100, 100), QPoint(329, 269))},
        {{200, 170}, QRect(QPoint(100, 100), QPoint(299, 249))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.x() << "," << c.start.y());
        MouseRig rig;
        QMouseEvent down = rig.tabEvent(QEvent::MouseButtonPress, c.start, Qt::LeftButton);
        rig.tile->emulMousePressEvent(&down);
        const QPoint end = c.start + QPoint(30, 20);
        QMouseEvent move = rig.tabEvent(QEvent::MouseMove, end, Qt::LeftButton);
        rig.tile->emulMouseMoveEvent(&move);
        EXPECT_EQ(rig.tile->QWidget::geometry(), c.expected);
        QMouseEvent up = rig.tabEvent(QEvent::MouseButtonRelease, end, Qt::NoButton);
        rig.tile->emulMouseReleaseEvent(&up);
        // The release is reported for the middle drag as well, with its position in tab
        // coordinates.
        ASSERT_EQ(rig.tab.count("resized"), 1);
        EXPECT_EQ(rig.tab.calls.last().point, end);
    }
}

TEST(TileBorder, SmallMovesLocksAndZoomLeaveTheTileAlone)
{
    const QRect start(100, 100, 200, 150);
    // Variants: 0 stops one pixel short of the drag distance, 1 locks resizing, 2 turns zoom on, 3
    // moves with no button held. Lock and zoom are set after the press, so they must take effect
    // during a drag that has already begun.
    for (int variant = 0; variant < 4; ++variant) {
        SCOPED_TRACE(variant);
        MouseRig rig;
        QMouseEvent down = rig.tabEvent(QEvent::MouseButtonPress, {298, 170}, Qt::LeftButton);
        rig.tile->emulMousePressEvent(&down);
        QPoint to(298 + 40, 170);
        Qt::MouseButtons held = Qt::LeftButton;
        if (variant == 0)
            to = QPoint(298 + QApplication::startDragDistance() - 1, 170);
        else if (variant == 1)
            rig.tile->setResizeLock(true);
        else if (variant == 2)
            rig.tile->slotZoomClicked(true);
        else
            held = Qt::NoButton;
        QMouseEvent move = rig.tabEvent(QEvent::MouseMove, to, held);
        rig.tile->emulMouseMoveEvent(&move);
        EXPECT_EQ(rig.tile->QWidget::geometry(), start);
    }
}

TEST(TileBorder, CursorFollowsTheZoneUnderThePointer)
{
    // One rig serves all cases, so the last one also shows that the cursor returns to the arrow
    // after a border shape.
    MouseRig rig;
    struct Case {
        QPoint p;
        Qt::CursorShape shape;
    };
    for (const Case& c : {Case{{102, 170}, Qt::SizeHorCursor}, Case{{200, 248}, Qt::SizeVerCursor},
                          Case{{102, 102}, Qt::SizeFDiagCursor}, Case{{298, 102}, Qt::SizeBDiagCursor},
                          Case{{200, 170}, Qt::ArrowCursor}}) {
        QMouseEvent move = rig.tabEvent(QEvent::MouseMove, c.p, Qt::NoButton);
        rig.tile->emulMouseMoveEvent(&move);
        EXPECT_EQ(rig.tile->cursor().shape(), c.shape);
    }
}

TEST(TileMotion, StopComesMoreThanTwoSecondsAfterTheLastMotion)
{
    ConfigGuard guard;
    for (bool notify : {true, false}) {
        SCOPED_TRACE(notify);
        configuration.ENABLE_EVENT_NOTIFY = notify;
        FakeTab tab;
        NDWidget tile(nullptr, IDPWidget::DISPLAY_PAINTER, IDPWidget::WIDGET_VIDEO, &tab,
                      IDPWidget::PANORAMA_HORIZONTAL, 1);
        struct Step {
            bool motion;
            int time;
            int events;   // reported so far
            bool alarm;
        };
        // Times read as HHMMSS. The last motion is at 120001, so 120003 is two seconds later and
        // still in alarm, and 120004 ends it. The count rises when motion starts and when it
        // stops, not for repeated motion or repeated quiet.
        const Step steps[] = {
            {false, 115959, 0, false}, {true, 120000, 1, true}, {true, 120001, 1, true},
            {false, 120002, 1, true},  {false, 120003, 1, true}, {false, 120004, 2, false},
            {false, 120010, 2, false}, {true, 120011, 3, true},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.time);
            tile.setMotionDetection(s.motion, 20240131, s.time);
            // Without notification the tab hears nothing, but the alarm state and the bar text
            // still follow the motion.
            EXPECT_EQ(tab.count("event"), notify ? s.events : 0);
            EXPECT_EQ(tile.alarmStatus(), s.alarm);
            EXPECT_EQ(tile.getTopText(UCScreenMenu::LIVE_EVENT), s.alarm ? QString("Motion") : QString());
        }
    }
}

TEST(TileMotion, PicturesRunTheMotionLogicOnlyWhileMotionIsOn)
{
    ConfigGuard guard;
    configuration.ENABLE_EVENT_NOTIFY = true;
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        configuration.MOTION_ON = on;
        FakeTab tab;
        NDWidget tile(nullptr, IDPWidget::DISPLAY_PAINTER, IDPWidget::WIDGET_VIDEO, &tab,
                      IDPWidget::PANORAMA_HORIZONTAL, 1);
        PlayModeSite site;
        tile.setSiteInfo(&site, 0, 0);
        std::vector<unsigned char> bytes = solid(4, 4, Qt::red);
        PUSHVIDEO frame = frameOf(&site, 0, bytes, 4, 4);
        frame.date = 20240131;
        frame.time = 120000;
        // One default rectangle is enough to mark the picture as having motion.
        frame.motionRects.push_back({});
        ASSERT_EQ(tile.uploadImage(&frame), 0);
        EXPECT_EQ(tab.count("event"), on ? 1 : 0);
    }
}
