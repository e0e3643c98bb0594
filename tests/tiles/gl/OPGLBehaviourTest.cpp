// What the OpenGL tile does beside the drawing where it differs from the painter tile: its zoom
// with pan limits, rotation, PTZ wheel, the band flag and colours, the PTZ panel square and the
// connections it adds.
#include "GLTestSupport.h"
#include "TileTestSupport.h"

#include "OPGLWidget.h"
#include "UCPTZPanel.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <utility>
#include <vector>

using namespace TileTest;
using GLTest::GateTab;

namespace {

// A shown window with one OpenGL tile over its whole area, either directly in the window or inside
// a tab given by the test.
struct Rig {
    QWidget window;
    OPGLWidget* tile = nullptr;

    explicit Rig(QSize size = QSize(400, 300), QWidget* tab = nullptr)
    {
        window.resize(size);
        tile = new OPGLWidget(nullptr, IDPWidget::DISPLAY_OPENGL, IDPWidget::WIDGET_VIDEO, tab ? tab : &window,
                              IDPWidget::PANORAMA_HORIZONTAL, 1);
        // The tab becomes a child of the window, which then deletes it, so a test must pass one
        // made with new.
        if (tab)
            tab->setParent(&window);
        // The qualified call runs QWidget's own setGeometry, whatever the tile declares under that
        // name.
        tile->QWidget::setGeometry(QRect(QPoint(0, 0), size));
        if (tab)
            tab->resize(size);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
        QTRY_COMPARE_WITH_TIMEOUT(tile->width(), size.width(), 30000);
    }
    // The default point is the centre of the default 400 x 300 tile, so a turn there zooms without
    // a sideways shift. sendEvent returns after the tile has handled the event.
    void turn(int angle, QPoint at = {200, 150}, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWheelEvent e(QPointF(at), QPointF(tile->mapToGlobal(at)), QPoint(), QPoint(0, angle), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(tile, &e);
    }
};

} // namespace

TEST(OPGLBehaviour, ZoomKeepsThePictureOverItsArea)
{
    REQUIRE_GL();
    ConfigGuard guard;
    configuration.FILL_THE_IMAGE = false;
    Rig rig; // 400 x 300, no picture yet: the whole tile is the picture area
    struct Case {
        float panX, panY, zoomX, zoomY;
        QPointF pan, zoom;
    };
    // Pan is measured from the centred picture, so its limit each way is half of what the zoom
    // adds: (zoom - 1) * size / 2. Zoom 2 across 400 allows 200 and zoom 3 down 300 allows 300,
    // which cuts 500, -500 to 200, -300. A zoom below 1 is raised to 1 and leaves no room to pan,
    // while 1.5 down allows 75.
    const Case cases[] = {
        {50, 50, 1, 1, {0, 0}, {1, 1}},
        {50, -20, 2, 2, {50, -20}, {2, 2}},
        {500, -500, 2, 3, {200, -300}, {2, 3}},
        {-500, 500, 0.5f, 1.5f, {0, 75}, {1, 1.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.panX << "," << c.panY << " x" << c.zoomX << "," << c.zoomY);
        rig.tile->setZoom(c.panX, c.panY, c.zoomX, c.zoomY);
        EXPECT_EQ(rig.tile->zoomOffset(), c.pan);
        EXPECT_EQ(rig.tile->zoomScale(), c.zoom);
    }
    rig.tile->slotZoomClicked(false);
    EXPECT_EQ(rig.tile->zoomOffset(), QPointF(0, 0));
    EXPECT_EQ(rig.tile->zoomScale(), QPointF(1, 1));
}

TEST(OPGLBehaviour, WheelZoomsAboutThePointerAndControlRotates)
{
    REQUIRE_GL();
    Rig rig;
    rig.tile->slotZoomClicked(true);
    rig.turn(120, {100, 100}); // k = 0.36 toward the centre (200, 150)
    EXPECT_FLOAT_EQ(float(rig.tile->zoomScale().x()), 1.36f);
    // The pan is the pointer's distance from the centre times k: (200 - 100) * 0.36 = 36 across
    // and (150 - 100) * 0.36 = 18 down.
    EXPECT_FLOAT_EQ(float(rig.tile->zoomOffset().x()), 36.0f);
    EXPECT_FLOAT_EQ(float(rig.tile->zoomOffset().y()), 18.0f);
    // Two notches back are more than the one that zoomed in, so the scale must stop at 1 and the
    // pan left from the first turn must go.
    rig.turn(-240);
    EXPECT_EQ(rig.tile->zoomScale(), QPointF(1, 1));
    EXPECT_EQ(rig.tile->zoomOffset(), QPointF(0, 0));

    struct Step {
        int angle;
        float rotation;
    };
    // Each turn adds a tenth of its angle to the rotation: 12, then 12 - 120 = -108. The third
    // would reach 2892, beyond the limit of 2880, and sets the rotation back to 0. Exactly -2880
    // is still kept; one more notch passes it and gives 0 again.
    for (const Step& s : {Step{120, 12}, Step{-1200, -108}, Step{30000, 0}, Step{-28800, -2880}, Step{-120, 0}}) {
        rig.turn(s.angle, {200, 150}, Qt::ControlModifier);
        EXPECT_FLOAT_EQ(rig.tile->rotation(), s.rotation);
    }
    EXPECT_EQ(rig.tile->zoomScale(), QPointF(1, 1));
}

TEST(OPGLBehaviour, WheelInPtzModeSendsZoomAndItsStopLater)
{
    REQUIRE_GL();
    Rig rig;
    // Channel 2 set here is the one each signal has to carry.
    rig.tile->setSiteInfo(siteKey(0), 2, 0);
    rig.tile->slotPTZClicked(true);
    std::vector<std::pair<int, int>> sent;
    QObject::connect(rig.tile, &OPGLWidget::signalPtzControl,
                     [&sent](int channel, PTZCMD::CMD command) { sent.emplace_back(channel, int(command)); });
    rig.turn(120);
    // The command itself is sent while the wheel event is handled, before any event loop runs.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::make_pair(2, int(PTZCMD::ZOOM_IN)));
    // The stop comes later, so this wait has to run the event loop. Its code is the command's code
    // plus one.
    QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 2u, 30000);
    EXPECT_EQ(sent[1], std::make_pair(2, int(PTZCMD::ZOOM_IN) + 1));
    // PTZ mode goes before the Control key: the turn sends a zoom out and its stop, and the
    // rotation stays at 0.
    rig.turn(-120, {200, 150}, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 4u, 30000);
    EXPECT_EQ(sent[2].second, int(PTZCMD::ZOOM_OUT));
    EXPECT_EQ(rig.tile->rotation(), 0.0f);
    EXPECT_EQ(rig.tile->zoomScale(), QPointF(1, 1));
}

TEST(OPGLBehaviour, ZoomRectangleLocksBorderDragsWhenFarIn)
{
    REQUIRE_GL();
    Rig rig;
    // The returned rectangle is ignored; the test looks at the resize lock that getZoomRect sets
    // as a side effect. The limit is 2.5 * 400 = 1000 pixels of width.
    const auto step = [&](QRect r, int angle) {
        QWheelEvent e(QPointF(0, 0), QPointF(0, 0), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        return rig.tile->getZoomRect(r, &e);
    };
    step(QRect(0, 0, 400, 300), 120); // 520 wide
    EXPECT_FALSE(rig.tile->isResizeLocked());
    step(QRect(0, 0, 800, 600), 120); // 1040 wide, beyond 2.5 tiles
    EXPECT_TRUE(rig.tile->isResizeLocked());
    // Zooming out from 1040 lands under the limit again, which has to release the lock.
    step(QRect(0, 0, 1040, 780), -120);
    EXPECT_FALSE(rig.tile->isResizeLocked());
}

TEST(OPGLBehaviour, BandFollowsTheBackgroundTextAndTheColours)
{
    REQUIRE_GL();
    ConfigGuard guard;
    // Set before the tile is built, so that it starts with the band on.
    configuration.SHOW_TEXT_BACKGROUND = true;
    Rig rig;
    EXPECT_TRUE(rig.tile->drawsTextBand());
    rig.tile->setBottomTextVisible(UCScreenBottomMenu::BACKGROUND, false);
    EXPECT_FALSE(rig.tile->drawsTextBand());
    // The colour can be read whether or not the band is drawn; it is off from here on.
    EXPECT_EQ(rig.tile->bandColor(), QColor(0, 0, 0, 80));
    rig.tile->setPlaybackMode(true);
    rig.tile->setBottomBkColor(QColor(0, 0, 0, 0));
    // The fully transparent bottom colour does not become the band's colour; in playback the tile
    // reports this one.
    EXPECT_EQ(rig.tile->bandColor(), QColor(130, 50, 50, 140));
    rig.tile->setTopBkColor(QColor(1, 2, 3, 4));
    // The top colour does replace it, and the same call reaches the top menu.
    EXPECT_EQ(rig.tile->bandColor(), QColor(1, 2, 3, 4));
    EXPECT_EQ(rig.tile->topMenu()->bkColor(), QColor(1, 2, 3, 4));
}

TEST(OPGLBehaviour, PtzPanelGetsASquareByTheTileHeight)
{
    REQUIRE_GL();
    // Both sizes give a side of 150, by different ways: 900 / 6 for the large tile and 300 / 2 for
    // the small one.
    for (QSize size : {QSize(1400, 900), QSize(400, 300)}) {
        SCOPED_TRACE(size.width());
        Rig rig(size);
        rig.tile->slotPTZClicked(true);
        ASSERT_NE(rig.tile->ptzPanel(), nullptr);
        rig.tile->setOverlayIcon(0);
        const int W = size.width(), H = size.height();
        const int side = rig.tile->isLarge() ? H / 6 : H / 2;
        EXPECT_EQ(rig.tile->isLarge(), W > 640 && H > 480);
        // (W - 1) / 2 rounds as QRect::center does for a rectangle starting at 0. For 1400 x 900
        // the corner is 699 - 75 = 624 and 449 - 75 = 374.
        EXPECT_EQ(rig.tile->ptzPanel()->geometry(),
                  QRect((W - 1) / 2 - side / 2, (H - 1) / 2 - side / 2, side, side));
    }
}

TEST(OPGLBehaviour, ConnectsTheGateStatusToItsTab)
{
    REQUIRE_GL();
    // Made with new because the rig hands it to its window, which deletes it.
    auto* tab = new GateTab;
    Rig rig({200, 150}, tab);
    emit rig.tile->signalNBGateStatus("open");
    EXPECT_EQ(tab->statuses, QStringList{"open"});
    // Unlike the painter tile, setShowHide keeps the shown flag.
    rig.tile->setShowHide(true);
    EXPECT_TRUE(rig.tile->isShow());
}

TEST(OPGLBehaviour, APictureWithinTheTickOfABlankLeavesTheTileBlank)
{
    REQUIRE_GL();
    Rig rig;
    ASSERT_TRUE(rig.tile->setSiteInfo(siteKey(0), 2, 0));
    rig.tile->uploadBlank(true);
    rig.tile->checkUploadImage();
    // The check before this call ended the first tick, so this second blank opens the one in which
    // the picture arrives.
    rig.tile->uploadBlank(true);
    std::vector<unsigned char> red = solid(8, 6, Qt::red);
    // The result is 0 for a picture that is passed over as well as for one that is shown, so the
    // blank flag and the missing date are what prove it was not taken.
    EXPECT_EQ(rig.tile->uploadImage(red.data(), 8, 6, 0, siteKey(0), 2, 20240131, 120003, 8, 6), 0);
    EXPECT_TRUE(rig.tile->isShowingBlank());
    QDateTime when;
    EXPECT_FALSE(rig.tile->getDateTime(when, 0));
    int date = 0, time = 0;
    // Starts the next tick; without it the second picture would be held back like the first.
    rig.tile->checkUploadImage();
    ASSERT_EQ(rig.tile->uploadImage(red.data(), 8, 6, 0, siteKey(0), 2, 20240131, 120004, 8, 6), 0);
    EXPECT_FALSE(rig.tile->isShowingBlank());
    ASSERT_TRUE(rig.tile->getDateTime(date, time, 0));
    // The time of the second picture, not the 120003 of the one passed over.
    EXPECT_EQ(time, 120004);
}
