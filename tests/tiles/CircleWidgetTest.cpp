// The alarm marker: placement around the followed tile, its lifetime in timer ticks, the ring
// pulse and colours, text mode and how it ends.
#include "CircleWidget.h"
#include "NDWidget.h"
#include "OverlayInput.h"
#include "TileTestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

using namespace TileTest;

namespace {

// Sets up one tile on a grid and a marker that follows it. The tests call nextAnimationFrame()
// themselves instead of waiting for the timer, so lifetimes are counted in ticks and not in real
// time.
class Marker : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.resize(1200, 900);
        tile = new NDWidget(nullptr, IDPWidget::DISPLAY_PAINTER, IDPWidget::WIDGET_VIDEO, &grid,
                            IDPWidget::PANORAMA_HORIZONTAL, 1);
        // The marker is handed the address of this pointer, not the tile. Setting view to null
        // therefore plays a cell that has lost its tile.
        view = tile;
        marker = std::make_unique<CircleWidget>(&grid);
        closed = std::make_unique<QSignalSpy>(marker.get(), &CircleWidget::signalCloseCircleWidget);
    }
    // Moving the tile alone is not enough here: the setRectWidget() call makes the marker take up
    // the new geometry.
    void place(QRect rect)
    {
        tile->setGeometry(rect);
        marker->setRectWidget(&view);
    }
    // Ticks until the marker ends, at most limit.
    int ticksUntilEnd(int limit = 100)
    {
        for (int i = 1; i <= limit; ++i) {
            marker->nextAnimationFrame();
            if (!closed->isEmpty())
                return i;
        }
        return -1;
    }

    ConfigGuard guard;
    SettingsGuard videoLoss{configuration.VIDEOLOSS_DISPLAY};
    // Members are destroyed in reverse order, so the spy goes before the marker it watches, and
    // the marker before the grid it was built on.
    QWidget grid;
    NDWidget* tile = nullptr;
    IDPWidget* view = nullptr;
    std::unique_ptr<CircleWidget> marker;
    std::unique_ptr<QSignalSpy> closed;
};

} // namespace

// The shorter side grows by 40 pixels at both ends and the longer one follows the tile's aspect.
// For 400 x 300 the height becomes 380 and the width 380 * 4 / 3, cut to 506: from 46 to 551, as
// corners given by two points are inclusive.
TEST_F(Marker, RingModeGrowsAroundTheTileKeepingItsAspect)
{
    struct Case {
        QRect tile, marker;
    };
    const Case cases[] = {
        {QRect(100, 100, 400, 300), QRect(QPoint(46, 60), QPoint(551, 439))},
        {QRect(0, 0, 300, 400), QRect(QPoint(-40, -53), QPoint(339, 452))},
        {QRect(200, 200, 100, 100), QRect(QPoint(160, 160), QPoint(339, 339))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tile.width() << "x" << c.tile.height());
        place(c.tile);
        EXPECT_EQ(marker->geometry(), c.marker);
        EXPECT_EQ(marker->viewRect(), c.tile);
    }
    EXPECT_EQ(closed->count(), 0);
}

TEST_F(Marker, TextModeCoversTheTileAndARingAfterItGrowsAgain)
{
    marker->setTextEnable(true, "Video Loss");
    place(QRect(100, 100, 400, 300));
    EXPECT_EQ(marker->geometry(), QRect(100, 100, 400, 300));
    marker->setTextEnable(false, QString());
    marker->setRectWidget(&view);
    EXPECT_EQ(marker->geometry(), QRect(QPoint(46, 60), QPoint(551, 439)));
}

// A tile of zero width is not the same as an empty cell: the marker keeps its old place and does
// not end.
TEST_F(Marker, EmptyTileLeavesTheMarkerWhereItWas)
{
    place(QRect(100, 100, 400, 300));
    const QRect before = marker->geometry();
    place(QRect(0, 0, 0, 300));
    EXPECT_EQ(marker->geometry(), before);
    EXPECT_EQ(closed->count(), 0);
}

// Null means "place yourself again by the holder you have", so the tile's move is picked up. The
// address of a null pointer is refused, and the marker goes on following view.
TEST_F(Marker, NullArgumentKeepsTheFollowedTileAndAnEmptyCellEndsTheMarker)
{
    place(QRect(100, 100, 400, 300));
    tile->setGeometry(QRect(0, 0, 400, 300));
    marker->setRectWidget(nullptr);
    EXPECT_EQ(marker->viewRect(), QRect(0, 0, 400, 300));
    IDPWidget* empty = nullptr;
    marker->setRectWidget(&empty);
    EXPECT_EQ(closed->count(), 0) << "a holder without a tile is not taken";

    marker->setAnimation(true);
    // Now the followed holder itself is empty, and the same null call that only re-placed the
    // marker before ends it.
    view = nullptr;
    marker->setRectWidget(nullptr);
    ASSERT_EQ(closed->count(), 1);
    EXPECT_EQ(closed->at(0).at(0).value<CircleWidget*>(), marker.get());
    EXPECT_FALSE(marker->isAnimating());
    EXPECT_FALSE(marker->isTimerRunning());
    EXPECT_TRUE(marker->isHidden());
}

TEST_F(Marker, NeverFollowedMarkerEndsAtItsFirstPlacement)
{
    CircleWidget lonely(&grid);
    QSignalSpy spy(&lonely, &CircleWidget::signalCloseCircleWidget);
    lonely.setRectWidget(nullptr);
    EXPECT_EQ(spy.count(), 1);
}

// The end comes at duration / 300, rounded down, plus 2 ticks: 3000 gives 10 + 2 = 12, 299 gives 0
// + 2 = 2 and 5000 gives 16 + 2 = 18. Phase and tick count must be back at 0 each time, as one
// marker serves all cases.
TEST_F(Marker, LifetimeCountsThreeHundredMillisecondsPerTick)
{
    struct Case {
        int duration;
        int endTick;
    };
    const Case cases[] = {{3000, 12}, {0, 2}, {299, 2}, {300, 3}, {5000, 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        // The signal of the case before would otherwise end the count at its first tick.
        closed->clear();
        place(QRect(100, 100, 400, 300));
        marker->setDuration(c.duration);
        marker->setAnimation(true);
        EXPECT_TRUE(marker->isTimerRunning());
        EXPECT_EQ(ticksUntilEnd(), c.endTick);
        EXPECT_EQ(closed->count(), 1);
        EXPECT_FALSE(marker->isTimerRunning());
        EXPECT_EQ(marker->phase(), 0);
        EXPECT_EQ(marker->ticks(), 0);
    }
}

// Eleven phases make one round, so the twelfth frame is at 35 again. The long duration keeps the
// marker from ending within these 13 frames.
TEST_F(Marker, PhaseRunsFrom35To135InStepsOfTen)
{
    place(QRect(100, 100, 400, 300));
    marker->setDuration(100000);
    marker->setAnimation(true);
    std::vector<int> phases;
    for (int i = 0; i < 13; ++i) {
        marker->nextAnimationFrame();
        phases.push_back(marker->phase());
    }
    EXPECT_EQ(phases, (std::vector<int>{35, 45, 55, 65, 75, 85, 95, 105, 115, 125, 135, 35, 45}));

    marker->setAnimation(false);
    marker->nextAnimationFrame();
    EXPECT_EQ(marker->phase(), 45) << "a stopped pulse does not advance";
}

// The light moves from ring 0 to ring 2: at 75 only the first is drawn, at 95 all three, at 105
// the last two and at 115 only the last. A ring that is not drawn is reported as an invalid
// colour, not as one with alpha 0.
TEST(MarkerLook, RingAlphasByPhase)
{
    struct Case {
        int phase;
        int alpha[3]; // 0: not drawn
    };
    const Case cases[] = {
        {95, {90, 95, 50}}, {35, {0, 0, 0}}, {45, {0, 0, 0}},   {55, {0, 0, 0}},
        {65, {0, 0, 0}},   {125, {0, 0, 0}}, {135, {0, 0, 0}}, {75, {90, 0, 0}},
        {115, {0, 0, 50}}, {105, {0, 70, 75}},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << "phase " << c.phase << " ring " << k);
            const QColor color = CircleWidget::ringColor(c.phase, k, 0);
            if (c.alpha[k] == 0) {
                EXPECT_FALSE(color.isValid());
            } else {
                ASSERT_TRUE(color.isValid());
                EXPECT_EQ(color.alpha(), c.alpha[k]);
            }
        }
    }
}

TEST(MarkerLook, ColoursBySetting)
{
    struct Case {
        int setting;
        QColor rings[3];
        QColor text;
    };
    // Settings 1 to 3 have looks of their own; 0 and the unknown 7 both give the green one.
    const Case cases[] = {
        {1, {QColor(255, 100, 100), QColor(255, 120, 120), QColor(255, 140, 140)}, QColor(255, 70, 70, 180)},
        {2, {QColor(100, 255, 255), QColor(120, 255, 255), QColor(140, 255, 255)}, QColor(70, 255, 255, 180)},
        {3, {QColor(255, 255, 100), QColor(255, 255, 120), QColor(255, 255, 140)}, QColor(255, 255, 70, 180)},
        {0, {QColor(100, 255, 100), QColor(120, 255, 120), QColor(140, 255, 140)}, QColor(70, 255, 70, 180)},
        {7, {QColor(100, 255, 100), QColor(120, 255, 120), QColor(140, 255, 140)}, QColor(70, 255, 70, 180)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        for (int k = 0; k < 3; ++k) {
            // Phase 95 is one where all three rings have a valid colour. Alpha is levelled next,
            // so that only the hue is compared.
            QColor color = CircleWidget::ringColor(95, k, c.setting);
            color.setAlpha(255);
            EXPECT_EQ(color, c.rings[k]) << k;
        }
        EXPECT_EQ(CircleWidget::textColor(c.setting), c.text);
    }
}

TEST_F(Marker, RingsAreDrawnOnlyAtLitPhases)
{
    place(QRect(100, 100, 400, 300));
    marker->setDuration(100000);
    marker->setAnimation(true);
    // grab() paints the widget into a picture even while it is not shown.
    auto image = [this] { return marker->grab().toImage(); };
    const QImage idle = image();
    marker->nextAnimationFrame(); // 35
    EXPECT_EQ(image(), idle);
    // Six steps of ten take the phase from 35 to 95.
    for (int i = 0; i < 6; ++i)
        marker->nextAnimationFrame(); // 95
    const QImage lit = image();
    EXPECT_NE(lit, idle);
    // The inner ring's band runs 40 pixels inside the marker's edge at mid height.
    const QRgb band = lit.pixel(40, lit.height() / 2);
    EXPECT_GT(qGreen(band), qRed(band)) << "green look by default";
    EXPECT_EQ(closed->count(), 0);
}

// The setting is looked at while painting, so grab() is what triggers the end. Text mode is
// switched on after placing, and the first repaint also shrinks the marker from its ring size to
// the tile.
TEST_F(Marker, TextModeEndsAtItsFirstRepaintWhenVideoLossDisplayIsOff)
{
    place(QRect(100, 100, 400, 300));
    marker->setTextEnable(true, "Video Loss");
    configuration.VIDEOLOSS_DISPLAY = true;
    marker->grab();
    EXPECT_EQ(closed->count(), 0);
    EXPECT_TRUE(marker->isTextMode());
    EXPECT_EQ(marker->geometry(), QRect(100, 100, 400, 300)) << "a repaint re-places the marker";

    configuration.VIDEOLOSS_DISPLAY = false;
    marker->grab();
    EXPECT_EQ(closed->count(), 1);
    EXPECT_FALSE(marker->isTextMode());
}

// Painting reads the holder again, so an emptied cell is noticed without another setRectWidget()
// call.
TEST_F(Marker, RepaintEndsTheMarkerOnceItsCellIsEmpty)
{
    place(QRect(100, 100, 400, 300));
    marker->setAnimation(true);
    view = nullptr;
    marker->grab();
    EXPECT_EQ(closed->count(), 1);
}

// Hiding by a press leaves the lifetime running: the hidden marker still ends by itself, at the
// tick a duration of 3000 gives.
TEST_F(Marker, LeftPressHidesWithoutStopping)
{
    grid.show();
    place(QRect(100, 100, 400, 300));
    marker->setAnimation(true);
    marker->show();
    press(marker.get(), {10, 10});
    EXPECT_TRUE(marker->isHidden());
    EXPECT_TRUE(marker->isAnimating());
    EXPECT_TRUE(marker->isTimerRunning());
    EXPECT_EQ(ticksUntilEnd(), 12);
}

// stop() signals each time, also when already stopped, so a receiver must cope with a second
// signal. A new start counts from zero again.
TEST_F(Marker, StopIsRepeatableAndTheMarkerStartsAgain)
{
    place(QRect(100, 100, 400, 300));
    marker->setAntialiased(true);
    marker->setAnimation(true);
    marker->stop();
    marker->stop();
    EXPECT_EQ(closed->count(), 2);
    closed->clear();
    marker->setAnimation(true);
    EXPECT_EQ(ticksUntilEnd(), 12);
}
