// The reduced tile: what it does differently from the painter tile, state by state and input by
// input.
#include "PlayModeSite.h"
#include "DragRectWidget.h"
#include "TNWidget.h"
#include "TileTestSupport.h"
#include "UCInfoPanel.h"
#include "UCPTZPanel.h"

#include "PUSHVIDEO.h"
#include "TOVDATA.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>

#include <cstring>
#include <memory>

using namespace TileTest;

namespace {

// Examines the reduced tile from outside: each tile comes from the CreateDPWidget() factory, is
// fed pictures, site data or slot calls, and is read back through getters, signal spies or a
// rendered image. For pictures the order is fixed: setSiteInfo() names the site and channel, an
// upload for the same pair delivers the pixels, checkUploadImage() takes them in, and render()
// paints the result. The caller owns the tile, so a tab or site handed to it is declared earlier
// and outlives it.
std::unique_ptr<TNWidget> makeReduced(QWidget* parent = nullptr, IDPWidget::WIDGET_TYPE widget = IDPWidget::WIDGET_VIDEO,
                                      IDPWidget::PANORAMA_TYPE panorama = IDPWidget::PANORAMA_HORIZONTAL, int items = 1)
{
    IDPWidget* out = nullptr;
    EXPECT_TRUE(CreateDPWidget(&out, IDPWidget::DISPLAY_REDUCED, nullptr, widget, parent, false, panorama, items));
    auto* tile = dynamic_cast<TNWidget*>(out);
    EXPECT_NE(tile, nullptr);
    return std::unique_ptr<TNWidget>(tile);
}

// Always uploads for siteKey(0), so the tile must have been given that key and the same channel. A
// negative result means the tile refused the picture.
void uploadSolid(TNWidget& tile, int channel, QSize size, QColor color, int time = 120000)
{
    std::vector<unsigned char> bytes = solid(size.width(), size.height(), color);
    ASSERT_GE(tile.uploadImage(bytes.data(), size.width(), size.height(), 0, siteKey(0), channel, 20240131, time,
                               size.width(), size.height()),
              0);
}

// Paints the tile without showing it, on a canvas of its own size, so tile coordinates are also
// pixel coordinates. The magenta ground makes unpainted areas stand out from a black picture.
QImage render(QWidget& tile)
{
    QImage canvas(tile.size(), QImage::Format_ARGB32);
    canvas.fill(Qt::magenta);
    tile.render(&canvas);
    return canvas;
}

} // namespace

TEST(ReducedTile, FactoryBuildsItWithTheGivenTypes)
{
    auto tile = makeReduced(nullptr, IDPWidget::WIDGET_PANORAMA, IDPWidget::PANORAMA_QUAD, 4);
    EXPECT_EQ(tile->mDisplayType, IDPWidget::DISPLAY_REDUCED);
    EXPECT_EQ(tile->getWidgetType(), IDPWidget::WIDGET_PANORAMA);
    EXPECT_EQ(tile->getPanoramaType(), IDPWidget::PANORAMA_QUAD);
    EXPECT_EQ(tile->getTextureItemNum(), 4);
    // It has no analysis signals and no selection grid.
    EXPECT_LT(tile->metaObject()->indexOfSignal("signalIDPEvent(IDP_AI_DATA)"), 0);
    EXPECT_LT(tile->metaObject()->indexOfSignal("signalChangeChannelDB(IDPWidget*,int)"), 0);
    EXPECT_EQ(tile->selectWidget(), nullptr);
    EXPECT_NE(tile->getDragRectWidget(), nullptr);
    // The drag rectangle is a widget without a parent, not a child of the tile.
    EXPECT_EQ(tile->getDragRectWidget()->parentWidget(), nullptr);
}

TEST(ReducedTile, FillStretchesExceptAFullScreenPanorama)
{
    ConfigGuard guard;
    configuration.FILL_THE_IMAGE = true;
    QImage picture(QSize(1920, 1080), QImage::Format_RGBA8888);
    auto video = makeReduced();
    video->resize(400, 400);
    // Filling ignores the picture's proportions. Without it, 1920 x 1080 in a width of 400 becomes
    // 400 * 1080 / 1920 = 225 high, and the remaining 175 rows leave 175 / 2 = 87 above it.
    EXPECT_EQ(video->setDisplayRect(0, &picture), QRect(0, 0, 400, 400));
    // The selection-grid flag does not stretch here.
    configuration.FILL_THE_IMAGE = false;
    video->mIsShowSelectGrid = true;
    EXPECT_EQ(video->setDisplayRect(0, &picture), QRect(0, 87, 400, 225));

    configuration.FILL_THE_IMAGE = true;
    auto pano = makeReduced(nullptr, IDPWidget::WIDGET_PANORAMA);
    pano->resize(400, 400);
    // Full screen is what switches the filling off for a panorama, so the last check gets the
    // proportional rectangle although the option is on.
    pano->setFullScreenOneChannel(QRect(0, 0, 400, 400));
    EXPECT_EQ(pano->setDisplayRect(0, &picture), QRect(0, 87, 400, 225));
}

TEST(ReducedTile, IdleTicksShowNoTextAndWrapAtFiveHundred)
{
    auto tile = makeReduced();
    tile->setSiteInfo(siteKey(0), 0, 0);
    uploadSolid(*tile, 0, {4, 4}, Qt::red);
    // Takes in the uploaded picture first, so that the calls in the loop find nothing new and
    // count as idle.
    tile->checkUploadImage();
    tile->setPlaybackMode(false);
    int highest = 0;
    for (int i = 0; i < 1000; ++i) {
        tile->checkUploadImage();
        highest = std::max(highest, tile->idleTicks());
    }
    // A thousand ticks are enough to pass the limit, so a highest value of exactly 500 shows that
    // the counter reaches it and then starts over.
    EXPECT_EQ(highest, 500);
    EXPECT_TRUE(tile->getBottomText(UCScreenBottomMenu::MODE).isEmpty());
    tile->setPlaybackMode(true);
    for (int i = 0; i < 1000; ++i)
        tile->checkUploadImage();
    EXPECT_TRUE(tile->getBottomText(UCScreenBottomMenu::MODE).isEmpty());
}

TEST(ReducedTile, PtzKnowsEightDirections)
{
    auto tile = makeReduced();
    tile->setSiteInfo(siteKey(0), 3, 0);
    std::vector<std::pair<int, int>> sent;
    QObject::connect(tile.get(), &TNWidget::signalPtzControl,
                     [&sent](int channel, PTZCMD::CMD command) { sent.emplace_back(channel, int(command)); });
    struct Case {
        int direction;
        bool pressed;
        int command;
    };
    // Directions 0, 9 and 10 lie outside the eight known ones and share a command: 37 when
    // pressed, as 38 is for the release of 9. Known directions have their own, such as 2 for
    // pressing 3 and 4 for pressing 1.
    for (const Case& c : {Case{9, true, 37}, Case{9, false, 38}, Case{10, true, 37}, Case{3, true, 2},
                          Case{1, true, 4}, Case{8, false, 9}, Case{0, true, 37}}) {
        SCOPED_TRACE(c.direction);
        tile->slotPtzSignal(c.direction, 1, c.pressed);
        ASSERT_FALSE(sent.empty());
        // The channel is the one given to setSiteInfo(), not anything passed to the slot.
        EXPECT_EQ(sent.back().first, 3);
        EXPECT_EQ(sent.back().second, c.command);
    }
}

TEST(ReducedTile, PtzSwitchUsesAPanelOnlyWhenOneWasBuilt)
{
    auto tile = makeReduced();
    tile->resize(1400, 900);
    // With no panel built, the slot still switches the mode and the bottom text on, but it does
    // not create a panel by itself.
    tile->slotPTZClicked(true);
    EXPECT_TRUE(tile->isPTZMode());
    EXPECT_TRUE(tile->isBottomTextVisible(UCScreenBottomMenu::PTZ));
    EXPECT_EQ(tile->getBottomText(UCScreenBottomMenu::PTZ), QString("PTZ"));
    EXPECT_EQ(tile->ptzPanel(), nullptr);

    tile->createPTZController(nullptr);
    ASSERT_NE(tile->ptzPanel(), nullptr);
    // The mode is already on here; repeating the call is what brings the newly built panel into
    // view.
    tile->slotPTZClicked(true);
    EXPECT_FALSE(tile->ptzPanel()->isHidden());
    EXPECT_TRUE(tile->isLarge());
    // The panel is a sixth of the tile each way, centred on it. The centre of columns 0 to 1399 is
    // 699, and 699 - 116 = 583; for the rows 449 - 75 = 374. The size is 233 x 150.
    EXPECT_EQ(tile->ptzPanel()->geometry(), QRect(1399 / 2 - 1400 / 12, 899 / 2 - 900 / 12, 1400 / 6, 900 / 6));
    tile->slotPTZClicked(false);
    ASSERT_NE(tile->ptzPanel(), nullptr); // hidden, not deleted
    EXPECT_TRUE(tile->ptzPanel()->isHidden());
    EXPECT_FALSE(tile->isBottomTextVisible(UCScreenBottomMenu::PTZ));
}

TEST(ReducedTile, TopBarNeverShowsItsButtons)
{
    FakeTab tab;
    auto tile = makeReduced(&tab);
    QEvent enter(QEvent::Enter);
    // Entering the tile must still be reported to the tab, even though no buttons appear.
    QApplication::sendEvent(tile.get(), &enter);
    EXPECT_EQ(tab.count("enter"), 1);
    EXPECT_FALSE(tile->topMenu()->isPanelPresent());
    tile->toggleMenuVisible();
    tile->toggleMenuVisible();
    EXPECT_FALSE(tile->topMenu()->isPanelPresent());
    EXPECT_FALSE(tile->isFunctionSelected(UCScreenMenu::FUNC_DZOOM));
}

TEST(ReducedTile, ShowClearsTheStopOnlyWhenTheShownStateChanges)
{
    auto tile = makeReduced();
    tile->setShow();
    tile->setStopDisplay(true);
    // The tile is already shown, so this call changes nothing and the stop set in between
    // survives.
    tile->setShow();
    EXPECT_TRUE(tile->isStopDisplay());
    // Hiding does change the shown state, yet it must leave the stop alone; only showing may clear
    // it.
    tile->setHide();
    EXPECT_TRUE(tile->isStopDisplay());
    tile->setStopDisplay(false);
    tile->setHide();
    EXPECT_FALSE(tile->isStopDisplay());
    tile->setShow();
    EXPECT_FALSE(tile->isStopDisplay());
}

TEST(ReducedTile, PlaybackSlotsEmitOnlyInPlaybackMode)
{
    auto tile = makeReduced();
    QSignalSpy rw(tile.get(), &TNWidget::signalRW);
    QSignalSpy back(tile.get(), &TNWidget::signalBFrame);
    QSignalSpy frame(tile.get(), &TNWidget::signalFFrame);
    QSignalSpy ff(tile.get(), &TNWidget::signalFF);
    const auto all = [&] {
        tile->slotRW();
        tile->slotBFrame();
        tile->slotFFrame();
        tile->slotFF();
    };
    all();
    EXPECT_EQ(rw.count() + back.count() + frame.count() + ff.count(), 0);
    tile->setPlaybackMode(true);
    all();
    // The spies count both rounds, so a total of one means that the round before playback mode
    // emitted nothing.
    EXPECT_EQ(rw.count(), 1);
    EXPECT_EQ(back.count(), 1);
    EXPECT_EQ(frame.count(), 1);
    EXPECT_EQ(ff.count(), 1);
}

TEST(ReducedTile, RelaysGoToTheObjectHoldingTheTab)
{
    TabHolder holder;
    FakeTab* tab = new FakeTab;
    // Done before the tile is built, so that the tile can find the holder as its tab's parent. The
    // holder then also deletes the tab.
    tab->setParent(&holder);
    auto tile = makeReduced(tab);
    emit tile->signalRW();
    emit tile->signalPlay();
    emit tile->signalPause();
    emit tile->signalFF();
    emit tile->signalVideoRec();
    emit tile->signalFFrame(); // no such slot: not connected
    // Play and pause both arrive as Play, and the video recording signal arrives as Export.
    EXPECT_EQ(holder.calls, (QStringList{"RW", "Play", "Play", "FF", "Export"}));
    tile->slotCloseClicked();
    EXPECT_EQ(tab->count("close"), 1);
    tile.reset();
}

TEST(ReducedTile, OverlayKindIsStoredAsAPictureAndNothingIsLaidOver)
{
    ConfigGuard guard;
    // Filling stretches the 4 x 4 picture over the whole tile, so the sampled points are certain
    // to lie inside it.
    configuration.FILL_THE_IMAGE = true;
    configuration.ENABLEEVENTALARM = true;
    configuration.EVENTALARM_DURATION = 60;
    auto tile = makeReduced();
    tile->resize(200, 200);
    tile->setSiteInfo(siteKey(0), 0, 0);
    uploadSolid(*tile, 0, {4, 4}, Qt::black);
    tile->checkUploadImage();
    std::vector<unsigned char> red = solid(4, 4, Qt::red);
    PUSHVIDEO overlay = frameOf(siteKey(0), 0, red, 4, 4, 1);
    ASSERT_EQ(tile->uploadImage(&overlay), 0);
    // The overlay frame has replaced the black picture and is painted without another
    // checkUploadImage() call.
    EXPECT_EQ(render(*tile).pixelColor(100, 100), QColor(Qt::red));

    // No glow, whatever the alarm state.
    tile->setAlarmStatus(true);
    tile->checkUploadImage();
    uploadSolid(*tile, 0, {4, 4}, Qt::black);
    tile->checkUploadImage();
    // Sampled near the top edge, away from the centre, where a glow around the border would tint
    // the black.
    EXPECT_EQ(render(*tile).pixelColor(100, 20), QColor(Qt::black));
}

TEST(ReducedTile, CpuTextIsAWholePercentage)
{
    PlayModeSite site;
    auto tile = makeReduced();
    tile->setSiteInfo(&site, 0, 0);
    tile->slotInfoClicked(true);
    ASSERT_NE(tile->infoPanel(), nullptr);
    TOVDATA d;
    d.kind = TOVDATA::RESOURCES;
    d.cpuUsed = 127;
    d.cpuTotal = 1000;
    tile->setTovInfo(&d);
    // 127 of 1000 is 12.7 percent; the fraction is cut off, not rounded up to 13.
    EXPECT_EQ(tile->infoPanel()->textInfo(UCInfoPanel::INFO_DEVICE_CPU), QString("12%"));
}

TEST(ReducedTile, SelectionAreaOnlyMarksTheButton)
{
    FakeTab tab;
    auto tile = makeReduced(&tab);
    CHANNEL_DB_ITEM row;
    std::strcpy(row.select_area, "abc");
    tile->setChannelDbItem(&row, 0);
    tile->slotSelectionAreaClicked(true);
    tile->slotSelectionAreaClicked(false);
    CHANNEL_DB_ITEM stored;
    ASSERT_TRUE(tile->getChannelDbItem(&stored, 0));
    // Switching the selection on and off must neither rewrite the stored area nor report a changed
    // row to the tab.
    EXPECT_STREQ(stored.select_area, "abc");
    EXPECT_EQ(tab.count("channelDB"), 0);
}

TEST(ReducedTile, BottomTextsAlwaysReachTheBarAndTheTopColourStaysOnTop)
{
    auto tile = makeReduced();
    // Set outside playback mode, and the text must still get through.
    tile->setBottomText(UCScreenBottomMenu::MODE, "PLAY");
    EXPECT_EQ(tile->getBottomText(UCScreenBottomMenu::MODE), QString("PLAY"));
    const QColor bottom = tile->bottomMenu()->bkColor();
    tile->setPlaybackMode(true);
    tile->setTopBkColor(QColor(0, 0, 0, 0));
    // The transparent colour passed in does not win: in playback mode the top bar shows this one.
    // The bottom bar must keep the colour read before both calls.
    EXPECT_EQ(tile->topMenu()->bkColor(), QColor(130, 50, 50, 140));
    EXPECT_EQ(tile->bottomMenu()->bkColor(), bottom);
}
