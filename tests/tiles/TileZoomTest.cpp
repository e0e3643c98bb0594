// Digital zoom of the painter tile: the next zoom rectangle for a wheel step, what the wheel does
// in and out of full screen, and the limits of panning a zoomed picture.
#include "NDWidget.h"
#include "TileTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <memory>

using namespace TileTest;

namespace {

// Both deltas go on the vertical axis, and the local point doubles as the global one, so nothing
// that depends on real screen coordinates can be tested with this event.
QWheelEvent wheel(QPoint at, int angle, int pixels = 0, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    return QWheelEvent(QPointF(at), QPointF(at), QPoint(0, pixels), QPoint(0, angle), Qt::NoButton, mods,
                       Qt::NoScrollPhase, false);
}

// A shown 200 x 100 tile at the tab's top left, with the default layout margins.
struct ZoomRig {
    // Declared first, so it is built before the constructor writes to configuration and destroyed
    // after the tab.
    ConfigGuard guard;
    QWidget tab;
    NDWidget* tile = nullptr;

    ZoomRig()
    {
        // These margins enter the expected rectangle of the last case in
        // NextRectangleForAWheelStep, so changing them here means working that case out again.
        configuration.LEFT_SPACE = 20;
        configuration.TOP_SPACE = 10;
        configuration.RIGHT_SPACE = 20;
        configuration.BOTTOM_SPACE = 15;
        tab.resize(800, 600);
        tile = new NDWidget(nullptr, IDPWidget::DISPLAY_PAINTER, IDPWidget::WIDGET_VIDEO, &tab,
                            IDPWidget::PANORAMA_HORIZONTAL, 1);
        tile->QWidget::setGeometry(0, 0, 200, 100);
        tab.show();
    }
    void turn(QPoint at, int angle, int pixels = 0, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWheelEvent e = wheel(at, angle, pixels, mods);
        QApplication::sendEvent(tile, &e);
    }
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButtons held)
    {
        // Moves name the left button too; it is held that tells a drag from a plain move.
        QMouseEvent e(type, p, tile->mapToGlobal(p), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(tile, &e);
    }
};

} // namespace

TEST(TileZoomRect, NextRectangleForAWheelStep)
{
    ZoomRig rig;
    struct Case {
        const char* name;
        QRect from;
        QPoint pointer;
        int angle, pixels;
        QRect expected;
    };
    // A normal step changes the size by 30 percent and keeps the point under the pointer in place:
    // 200 x 100 grows by 60 x 30, and a pointer at the centre puts half of that, 30 and 15, on the
    // left and top. A pixel delta of 240 doubles the size instead, 200 does not. The picture 2001
    // wide is already over ten times the tile's 200 and comes back unchanged. In the last case 39
    // is 199 - 20 - 140 and 14 is 99 - 15 - 70, from the right and bottom margins.
    const Case cases[] = {
        {"in about the centre", {0, 0, 200, 100}, {100, 50}, 120, 0, {-30, -15, 260, 130}},
        {"in about the top left", {0, 0, 200, 100}, {0, 0}, 120, 0, {0, 0, 260, 130}},
        {"in about the bottom right", {0, 0, 200, 100}, {200, 100}, 120, 0, {-60, -30, 260, 130}},
        {"fast in doubles", {0, 0, 200, 100}, {100, 50}, 120, 240, {-100, -50, 400, 200}},
        {"pixel delta of 200 is not fast", {0, 0, 200, 100}, {100, 50}, 120, 200, {-30, -15, 260, 130}},
        {"no further than ten times", {0, 0, 2001, 1000}, {100, 50}, 120, 0, {0, 0, 2001, 1000}},
        {"out inside the tile", {-100, -50, 400, 200}, {100, 50}, -120, 0, {-40, -20, 280, 140}},
        {"fast out halves", {-100, -50, 400, 200}, {100, 50}, -120, -300, {0, 0, 200, 100}},
        {"out below the tile size is held to the margins", {0, 0, 200, 100}, {100, 50}, -120, 0,
         {39, 14, 140, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWheelEvent e = wheel(c.pointer, c.angle, c.pixels);
        EXPECT_EQ(rig.tile->getZoomRect(c.from, &e), c.expected);
    }
}

TEST(TileZoomWheel, StepsInAndOutNeverBelowTheWholePicture)
{
    ZoomRig rig;
    rig.tile->slotZoomClicked(true);
    rig.turn({100, 50}, 120);
    EXPECT_EQ(rig.tile->zoomOffset(), QPointF(-30, -15));
    EXPECT_FLOAT_EQ(float(rig.tile->zoomScale().x()), 1.3f);
    EXPECT_FLOAT_EQ(float(rig.tile->zoomScale().y()), 1.3f);

    // One step back from 260 would give 182, less than the tile's 200, so the loop runs past the
    // lower limit and the scale must still end at exactly 1 with no offset left over.
    for (int i = 0; i < 3; ++i)
        rig.turn({100, 50}, -120);
    EXPECT_EQ(rig.tile->zoomScale(), QPointF(1, 1));
    EXPECT_EQ(rig.tile->zoomOffset(), QPointF(0, 0));

    // Control held: nothing changes.
    rig.turn({100, 50}, 120, 0, Qt::ControlModifier);
    EXPECT_EQ(rig.tile->zoomScale(), QPointF(1, 1));
}

TEST(TileZoomWheel, WithoutDigitalZoomTheWheelOnlySwitchesItInFullScreen)
{
    ZoomRig rig;
    rig.turn({100, 50}, 120);
    EXPECT_FALSE(rig.tile->isDigitalZoom());
    EXPECT_EQ(rig.tile->zoomScale(), QPointF(1, 1));

    // The rectangle equals the tile's own, so the pointer at (100, 50) is still the centre and the
    // full screen state is what differs from the turn before.
    rig.tile->setFullScreenOneChannel(QRect(0, 0, 200, 100));
    rig.turn({100, 50}, 120);
    EXPECT_TRUE(rig.tile->isDigitalZoom());
    EXPECT_GT(rig.tile->zoomScale().x(), 1.0);
    EXPECT_EQ(rig.tile->getBottomText(UCScreenBottomMenu::DZOOM), QString("D-ZOOM"));
    EXPECT_TRUE(rig.tile->isBottomTextVisible(UCScreenBottomMenu::DZOOM));
    // Zoomed in, a backward turn zooms out; at the whole picture it switches the zoom off.
    rig.turn({100, 50}, -120);
    // The first backward turn only returns to the whole picture; digital zoom stays on until a
    // second one.
    EXPECT_TRUE(rig.tile->isDigitalZoom());
    rig.turn({100, 50}, -120);
    EXPECT_FALSE(rig.tile->isDigitalZoom());
    EXPECT_FALSE(rig.tile->isBottomTextVisible(UCScreenBottomMenu::DZOOM));
}

TEST(TileZoomPan, DraggingMovesThePictureWithinItsLimits)
{
    ZoomRig rig;
    rig.tile->slotZoomClicked(true);
    rig.turn({0, 0}, 120, 240); // twice the size, anchored at the top left
    ASSERT_EQ(rig.tile->zoomScale(), QPointF(2, 2));
    struct Step {
        QPoint to;
        QPointF offset;
    };
    rig.mouse(QEvent::MouseButtonPress, {100, 50}, Qt::LeftButton);
    // Each move counts from the previous pointer position, not from the press. At twice the size
    // the offset may run from -200 to 0 across and from -100 to 0 down. The move from (100, 50) to
    // (50, 30) gives -50, -20; the next is far beyond the limit and stops at -200, -100; coming
    // back by 100 then moves the picture at once, although the pointer is still far outside the
    // tile.
    const Step steps[] = {
        {{50, 30}, {-50, -20}},   {{-500, -500}, {-200, -100}}, {{-400, -400}, {-100, 0}},
        {{1000, 1000}, {0, 0}},   {{990, 995}, {-10, -5}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.to.x() << "," << s.to.y());
        rig.mouse(QEvent::MouseMove, s.to, Qt::LeftButton);
        EXPECT_EQ(rig.tile->zoomOffset(), s.offset);
    }
    // Without the button held the picture stays.
    rig.mouse(QEvent::MouseMove, {0, 0}, Qt::NoButton);
    // Had this move counted as a drag from (990, 995), the offset would have gone to its far
    // limit.
    EXPECT_EQ(rig.tile->zoomOffset(), QPointF(-10, -5));
    rig.tile->slotZoomClicked(false);
    EXPECT_EQ(rig.tile->zoomOffset(), QPointF(0, 0));
    EXPECT_EQ(rig.tile->zoomScale(), QPointF(1, 1));
}
