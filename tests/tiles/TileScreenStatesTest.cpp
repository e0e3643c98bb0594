// Full screen and pop screen of a tile: their animations, driven to any point by the test, the
// restore geometries and the digital zoom that leaving full screen switches off.
#include "NDWidget.h"
#include "TileTestSupport.h"

#include <gtest/gtest.h>

#include <QPropertyAnimation>

#include <memory>

using namespace TileTest;

namespace {

// The tab is declared before the tile, so the tile is destroyed first. The other way round the tab
// would delete its child and the unique_ptr would delete it again.
struct ScreenRig {
    QWidget tab;
    std::unique_ptr<NDWidget> tile;

    ScreenRig()
    {
        tab.resize(800, 600);
        tile = std::make_unique<NDWidget>(nullptr, IDPWidget::DISPLAY_PAINTER, IDPWidget::WIDGET_VIDEO, &tab,
                                          IDPWidget::PANORAMA_HORIZONTAL, 1);
        // cell is declared further down but already has its value, since default member
        // initialisers run before the constructor body.
        tile->QWidget::setGeometry(cell);
    }
    // Moves the running animation to a point of its 200 ms.
    void at(int ms) { tile->geometryAnimation()->setCurrentTime(ms); }

    const QRect cell{100, 50, 200, 150};
    const QRect whole{0, 0, 800, 600};
};

} // namespace

TEST(TileScreenStates, FullScreenAnimatesToTheTargetAndBack)
{
    ScreenRig rig;
    rig.tile->setFullScreen(true, rig.whole);
    EXPECT_TRUE(rig.tile->isFullScreen());
    QPropertyAnimation* animation = rig.tile->geometryAnimation();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->duration(), 200);
    EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::OutCubic);
    EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
    EXPECT_EQ(rig.tile->getFullScreenGeometry(), rig.whole);

    rig.at(0);
    EXPECT_EQ(rig.tile->QWidget::geometry(), rig.cell);
    rig.at(100);
    // OutCubic is ahead of linear: halfway in time it has covered 1 - 0.5^3 = 0.875 of the way, a
    // width of about 725. The checks only ask for a value between the two ends.
    const QRect half = rig.tile->QWidget::geometry();
    EXPECT_LT(half.left(), rig.cell.left());
    EXPECT_GT(half.width(), rig.cell.width());
    EXPECT_LT(half.width(), rig.whole.width());
    rig.at(200);
    EXPECT_EQ(rig.tile->QWidget::geometry(), rig.whole);
    EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped);

    // Back from a given rectangle: animated from it to the cell.
    rig.tile->setFullScreen(false, QRect(10, 10, 500, 400));
    // The state changes with the call, before the animation has moved the tile.
    EXPECT_FALSE(rig.tile->isFullScreen());
    rig.at(0);
    EXPECT_EQ(rig.tile->QWidget::geometry(), QRect(10, 10, 500, 400));
    rig.at(200);
    EXPECT_EQ(rig.tile->QWidget::geometry(), rig.cell);
}

TEST(TileScreenStates, LeavingFullScreenWithoutARectangleIsImmediateAndEndsTheZoom)
{
    ScreenRig rig;
    rig.tile->setFullScreen(true, rig.whole);
    rig.at(120); // still on its way
    rig.tile->slotZoomClicked(true);
    ASSERT_TRUE(rig.tile->isDigitalZoom());

    // A null rectangle means there is no starting point to animate from, so the tile goes straight
    // to its restore geometry.
    rig.tile->setFullScreen(false, QRect());
    EXPECT_FALSE(rig.tile->isFullScreen());
    EXPECT_FALSE(rig.tile->isDigitalZoom());
    EXPECT_EQ(rig.tile->QWidget::geometry(), rig.cell);
    // The interrupted animation does not carry the tile back out.
    EXPECT_NE(rig.tile->geometryAnimation()->state(), QAbstractAnimation::Running);
}

TEST(TileScreenStates, PopScreenUsesItsOwnRestoreAndEasing)
{
    ScreenRig rig;
    const QRect pop(50, 25, 400, 300);
    rig.tile->setPopScreen(true, pop);
    EXPECT_TRUE(rig.tile->isPopScreen());
    EXPECT_FALSE(rig.tile->isFullScreen());
    EXPECT_EQ(rig.tile->geometryAnimation()->easingCurve().type(), QEasingCurve::OutExpo);
    rig.at(200);
    EXPECT_EQ(rig.tile->QWidget::geometry(), pop);

    rig.tile->setPopScreen(false, pop);
    rig.at(200);
    EXPECT_EQ(rig.tile->QWidget::geometry(), rig.cell);
    EXPECT_FALSE(rig.tile->isPopScreen());

    // This rectangle must not survive: entering pop screen stores the tile's current geometry, the
    // cell, over it. Leaving with a null rectangle then puts the cell back at once.
    rig.tile->setPopRestoreGeometry(QRect(0, 0, 10, 10));
    rig.tile->setPopScreen(true, pop);
    rig.tile->setPopScreen(false, QRect());
    EXPECT_EQ(rig.tile->QWidget::geometry(), rig.cell);
}

TEST(TileScreenStates, RestoreGeometryStopsTheAnimationAndEndsBothStates)
{
    ScreenRig rig;
    rig.tile->setPopScreen(true, QRect(50, 25, 400, 300));
    rig.at(200);
    rig.tile->setFullScreen(true, rig.whole);
    rig.at(60);
    // Different from the cell, so that the final geometry shows which of the two restores was
    // applied last.
    rig.tile->setFullRestoreGeometry(QRect(300, 300, 100, 100));
    rig.tile->setRestoreGeometry();
    EXPECT_FALSE(rig.tile->isFullScreen());
    EXPECT_FALSE(rig.tile->isPopScreen());
    EXPECT_EQ(rig.tile->geometryAnimation()->state(), QAbstractAnimation::Stopped);
    // Full screen is left first, then the pop screen's own restore geometry wins.
    EXPECT_EQ(rig.tile->QWidget::geometry(), rig.cell);
}

TEST(TileScreenStates, NewScreenChangeReplacesARunningAnimation)
{
    ScreenRig rig;
    rig.tile->setFullScreen(true, rig.whole);
    QPointer<QPropertyAnimation> first = rig.tile->geometryAnimation();
    rig.at(50);
    rig.tile->setPopScreen(true, QRect(0, 0, 300, 300));
    // No deferred deletions are flushed here, so the old animation has to be deleted immediately
    // when the new one takes over.
    EXPECT_TRUE(first.isNull());
    rig.at(200);
    EXPECT_EQ(rig.tile->QWidget::geometry(), QRect(0, 0, 300, 300));
}

TEST(TileScreenStates, OneChannelFullScreenIsImmediate)
{
    ScreenRig rig;
    rig.tile->setFullScreenOneChannel(rig.whole);
    EXPECT_TRUE(rig.tile->isFullScreen());
    EXPECT_EQ(rig.tile->QWidget::geometry(), rig.whole);
    // Null, not merely stopped: this path never creates an animation, so the rig's at() cannot be
    // used in this test.
    EXPECT_EQ(rig.tile->geometryAnimation(), nullptr);
    EXPECT_EQ(rig.tile->getFullScreenGeometry(), rig.whole);
    rig.tile->setRestoreGeometry();
    // Unlike after setFullScreen, restoring does not bring back the cell; the tile stays on the
    // whole area.
    EXPECT_EQ(rig.tile->QWidget::geometry(), rig.whole);
}
