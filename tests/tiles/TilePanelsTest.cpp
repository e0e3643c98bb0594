// The painter tile with its information and PTZ panels: opening and closing them, the texts the
// tile puts in, and the PTZ commands from the pad and from presses on the picture.
#include "NDWidget.h"
#include "PanelTestSupport.h"
#include "UCInfoPanel.h"
#include "UCPTZPanel.h"

#include "IDP_DATA.h"
#include "ISite.h"
#include "OPENSITEPARAM.h"
#include "TOVDATA.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

using namespace TileTest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A tab, a main window and one tile of channel 4 on a backup-file site that is never opened.
struct TileRig {
    // Members are destroyed in reverse order after the destructor body, so the tab and the main
    // window are still alive while the body deletes the tile that was built with pointers to both.
    FakeTab tab;
    GotoPlayMain main;
    ISite* site = nullptr;
    NDWidget* tile = nullptr;

    explicit TileRig(QSize size = QSize(320, 240))
    {
        CreateSite(&site, ISite::MODEL_BACKUP_FILE, ISite::SITE_TYPE_DEFAULT);
        site->getOpenSiteParam()->siteUrl = "/media/backup/Gate 2";
        tile = new NDWidget(&main, IDPWidget::DISPLAY_PAINTER, IDPWidget::WIDGET_VIDEO, &tab,
                            IDPWidget::PANORAMA_HORIZONTAL, 1);
        // The channel is counted from zero here. The PTZ signals carry this 4 unchanged, while the
        // information panel shows it as 5.
        tile->setSiteInfo(site, 4, 0);
        tab.resize(size);
        // The qualified call runs QWidget's own setGeometry, whatever NDWidget declares under that
        // name. The tile gets exactly this rectangle, with its top left corner at the tab's
        // origin.
        tile->QWidget::setGeometry(QRect(QPoint(0, 0), size));
    }
    ~TileRig()
    {
        // The tile was given the site pointer in setSiteInfo, so it has to go before the site is
        // destroyed.
        delete tile;
        DestroySite(&site);
    }
    UCInfoPanel* openInfo()
    {
        tile->slotInfoClicked(true);
        return tile->infoPanel();
    }
};

// Looks through the top level entries of the tile's menu for an exact text. A missing entry
// records a failure before returning false, otherwise a renamed entry would let every EXPECT_FALSE
// on it pass unnoticed.
bool actionChecked(NDWidget& tile, const char* text)
{
    for (QAction* a : tile.topMenu()->menu()->actions()) {
        if (a->text() == QLatin1String(text))
            return a->isChecked();
    }
    ADD_FAILURE() << "no entry " << text;
    return false;
}

bool infoActionChecked(NDWidget& tile)
{
    return actionChecked(tile, "Information");
}

// (channel, command) of every signalPtzControl of a tile.
struct CommandLog {
    std::vector<std::pair<int, int>> commands;
    explicit CommandLog(NDWidget* tile)
    {
        // The lambda keeps a raw pointer to this log and the connection has no receiver object to
        // end it. The log must therefore stay at the same address for as long as the tile can
        // emit.
        QObject::connect(tile, &NDWidget::signalPtzControl,
                         [this](int channel, PTZCMD::CMD command) { commands.emplace_back(channel, int(command)); });
    }
};

void flushDeletes()
{
    // deleteLater only posts an event, and no event loop runs in these tests. Sending just the
    // DeferredDelete events, for all receivers, destroys the waiting objects here without handling
    // other queued work.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QPushButton* panelButton(QWidget* panel, const char* name)
{
    QPushButton* b = panel->findChild<QPushButton*>(QLatin1String(name));
    // The ASSERT macros need a function returning void, so a missing button is recorded with
    // EXPECT and null is still returned to the caller.
    EXPECT_NE(b, nullptr) << name;
    return b;
}

} // namespace

TEST(TileInfoPanel, OpensWithTheChannelAndSiteTexts)
{
    ConfigGuard guard;
    TileRig rig;
    CHANNEL_DB_ITEM row;
    std::strcpy(row.name, "Loading bay");
    rig.tile->setChannelDbItem(&row, 0);

    UCInfoPanel* panel = rig.openInfo();
    ASSERT_NE(panel, nullptr);
    // isHidden reports the widget's own state. isVisible would also need every ancestor to be on
    // screen, and this test never shows the tab.
    EXPECT_FALSE(panel->isHidden());
    EXPECT_FALSE(panel->isSmartEventPopup());
    EXPECT_EQ(panel->parentWidget(), rig.tile);
    EXPECT_TRUE(panel->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(panel->textInfo(UCInfoPanel::INFO_CHANNEL_NUMBER), "5");
    EXPECT_EQ(panel->textInfo(UCInfoPanel::INFO_CHANNEL_NAME), "Loading bay");
    EXPECT_EQ(panel->textInfo(UCInfoPanel::INFO_SITE_NAME), "");
    EXPECT_EQ(panel->textInfo(UCInfoPanel::INFO_SITE_IP), "/media/backup/Gate 2");
    EXPECT_TRUE(infoActionChecked(*rig.tile));

    // Opening again keeps the panel that is there.
    rig.tile->slotInfoClicked(true);
    EXPECT_EQ(rig.tile->infoPanel(), panel);
}

TEST(TileInfoPanel, ATileWithoutSiteOrRowShowsOnlyTheChannelNumber)
{
    ConfigGuard guard;
    FakeTab tab;
    // The tile is a local declared after the tab, so it is destroyed first and the tab never has
    // to deal with it. There is no main window, site or channel row behind it.
    NDWidget tile(nullptr, IDPWidget::DISPLAY_PAINTER, IDPWidget::WIDGET_VIDEO, &tab, IDPWidget::PANORAMA_HORIZONTAL,
                  0);
    tile.slotInfoClicked(true);
    ASSERT_NE(tile.infoPanel(), nullptr);
    // No texture item: channel -1, shown as 0.
    EXPECT_EQ(tile.infoPanel()->textInfo(UCInfoPanel::INFO_CHANNEL_NUMBER), "0");
    EXPECT_TRUE(tile.infoPanel()->textInfo(UCInfoPanel::INFO_CHANNEL_NAME).isEmpty());
    EXPECT_TRUE(tile.infoPanel()->textInfo(UCInfoPanel::INFO_SITE_IP).isEmpty());
}

TEST(TileInfoPanel, SwitchingOffOrTheCloseButtonRemovesThePanel)
{
    ConfigGuard guard;
    TileRig rig;
    // Both ways of closing run on the same rig, so the second pass also proves that a panel can be
    // opened again after the first was removed.
    for (const bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "close button" : "switched off");
        // The QPointer turns null when the panel is destroyed, which a plain pointer could not
        // show.
        QPointer<UCInfoPanel> panel = rig.openInfo();
        ASSERT_FALSE(panel.isNull());
        if (byButton)
            panelButton(panel, "pbClose")->click();
        else
            rig.tile->slotInfoClicked(false);
        // Checked before flushDeletes: the tile has to drop its pointer and untick the menu entry
        // as soon as the panel closes, not when the object is finally destroyed.
        EXPECT_EQ(rig.tile->infoPanel(), nullptr);
        EXPECT_FALSE(infoActionChecked(*rig.tile));
        flushDeletes();
        EXPECT_TRUE(panel.isNull());
        // Switching off with no panel is harmless.
        rig.tile->slotInfoClicked(false);
    }
}

TEST(TileInfoPanel, PanelButtonsReachTheTabAndTheMainWindow)
{
    ConfigGuard guard;
    TileRig rig;
    const QDateTime event(QDate(2024, 5, 1), QTime(12, 0, 30));
    // This opens the panel by itself, without slotInfoClicked, and marks it as a smart event
    // popup. A panel opened through slotInfoClicked has that mark off.
    rig.tile->setSmartEventPopup(event, "Intrusion", 2);
    UCInfoPanel* panel = rig.tile->infoPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isSmartEventPopup());

    panelButton(panel, "pbPlayEvent")->click();
    ASSERT_EQ(rig.main.gotoTimes.size(), 1);
    EXPECT_EQ(rig.main.gotoTimes.at(0), event);
    // The panel's press selects the tile in its tab.
    ASSERT_EQ(rig.tab.count("press"), 1);
    EXPECT_EQ(rig.tab.calls.last().tile, rig.tile);

    panelButton(panel, "pbEndEvent")->click();
    EXPECT_EQ(rig.tab.count("close"), 1);
}

TEST(TileInfoPanel, SmartEventsOpenThePanelAndReadBackFromIt)
{
    ConfigGuard guard;
    TileRig rig;
    QDateTime time;
    QString text;
    int value = 0;
    EXPECT_FALSE(rig.tile->getSmartEventPopup(time, text, value));

    const QDateTime first(QDate(2024, 5, 1), QTime(12, 0, 30));
    rig.tile->setSmartEventPopup(first, "Loitering", 9);
    // An empty text and a value of -1 mean "keep what is shown". Only the time moves, from
    // 12:00:30 to 12:01:30, while "Loitering" and 9 stay from the first call.
    rig.tile->setSmartEventPopup(first.addSecs(60), QString(), -1);
    EXPECT_TRUE(rig.tile->getSmartEventPopup(time, text, value));
    EXPECT_EQ(time, first.addSecs(60));
    EXPECT_EQ(text, "Loitering");
    EXPECT_EQ(value, 9);
    EXPECT_TRUE(infoActionChecked(*rig.tile));
}

TEST(TileInfoPanel, SensorRecordsFillTheirSlots)
{
    ConfigGuard guard;
    TileRig rig;
    using P = UCInfoPanel;
    IDP_DATA plate;
    plate.type = IDP_DATA::PLATE;
    plate.plateText = "12GA 3456";
    plate.plateTypeText = "truck";
    IDP_DATA thermal;
    thermal.type = IDP_DATA::THERMAL;
    // The nearest float to 36.55 lies slightly below it, about 36.549999, so one decimal gives
    // 36.5 and not 36.6. The -4.04 becomes -4.0 in the same way, by rounding to one decimal.
    thermal.thermalAvg = 36.55f;
    thermal.thermalMin = -4.04f;
    thermal.thermalMax = 120.0f;
    IDP_DATA env;
    env.type = IDP_DATA::ENV_SENSOR;
    env.temperature = 21.24f;
    env.humidity = 40;
    env.tvoc = 0.5f;
    env.co2 = 415.3f;
    env.pm2_5 = 12;
    env.pm10 = 20.06f;
    IDP_DATA gps;
    gps.type = IDP_DATA::GPS;
    gps.latitude = "37.5665";
    gps.longitude = "126.9780";

    struct Expect {
        P::INFO_TEXT_TYPE slot;
        const char* text;
    };
    // shownRows is the object name of the container widget that a record of this type has to
    // reveal. The texts are compared exactly, including the units: thermal values have a space
    // before 'C, the environment temperature has none.
    struct Case {
        IDP_DATA* data;
        const char* shownRows;
        std::vector<Expect> texts;
    };
    const Case cases[] = {
        {&plate, "wgLprInfo", {{P::INFO_LPR_PLATE, "12GA 3456"}, {P::INFO_LPR_TYPE, "truck"}}},
        {&thermal,
         "wgThmInfo",
         {{P::INFO_THERMAL_AVG, "36.5 'C"}, {P::INFO_THERMAL_MIN, "-4.0 'C"}, {P::INFO_THERMAL_MAX, "120.0 'C"}}},
        {&env,
         "wgEnvInfo",
         {{P::INFO_ENV_TEMPERATURE, "21.2'C"},
          {P::INFO_ENV_HUMIDITY, "40.0 %"},
          {P::INFO_ENV_TVOC, "0.5 ppb"},
          {P::INFO_ENV_CO2, "415.3 ppm"},
          {P::INFO_ENV_PM2_5, "12.0 ug/m3"},
          {P::INFO_ENV_PM10, "20.1 ug/m3"}}},
        {&gps, "wgGpsInfo", {{P::INFO_GPS_LATITUDE, "37.5665"}, {P::INFO_GPS_LONGITUDE, "126.9780"}}},
    };

    // Without a panel the records go nowhere.
    rig.tile->setIDPData(&plate);
    EXPECT_EQ(rig.tile->infoPanel(), nullptr);

    UCInfoPanel* panel = rig.openInfo();
    // A null record must simply be ignored, even with the panel open. Nothing is compared
    // afterwards, so the check is that the call returns.
    rig.tile->setIDPData(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownRows);
        rig.tile->setIDPData(c.data);
        // Delivers slot calls that were queued for the panel, so the texts are in place before
        // they are read. Only this receiver and this event type are handled.
        QCoreApplication::sendPostedEvents(panel, QEvent::MetaCall);
        EXPECT_FALSE(panel->findChild<QWidget*>("gbLiveStreamInformation")->isHidden());
        EXPECT_FALSE(panel->findChild<QWidget*>(c.shownRows)->isHidden());
        for (const Expect& e : c.texts)
            EXPECT_EQ(panel->textInfo(e.slot), e.text) << e.slot;
    }
}

TEST(TileInfoPanel, DeviceRecordsFillTheDeviceAndNetworkSlots)
{
    ConfigGuard guard;
    // Set before the rig is built, so the tile and its panel already see this value when they are
    // constructed.
    configuration.oemCode = 860;
    TileRig rig;
    UCInfoPanel* panel = rig.openInfo();
    using P = UCInfoPanel;

    TOVDATA idle;
    idle.kind = TOVDATA::RESOURCES;
    // Only the used share is given and the CPU total is left unset, so there is nothing to divide
    // by. The record must leave the text empty and the status row hidden.
    idle.cpuUsed = 5;
    rig.tile->setTovInfo(&idle);
    EXPECT_TRUE(panel->textInfo(P::INFO_DEVICE_CPU).isEmpty());
    EXPECT_TRUE(panel->findChild<QWidget*>("wgOnDeviceStatus")->isHidden());

    TOVDATA res;
    res.kind = TOVDATA::RESOURCES;
    res.cpuUsed = 1;
    res.cpuTotal = 3;
    // Amounts come in units of which 1024 make one MB. Memory is shown as total minus free:
    // 8388608 - 3146240 = 5242368, divided by 1024 is 5119.5, cut to 5119. The disk record holds
    // the used amount directly, so 2048 gives 2MB.
    res.memoryTotal = 8 * 1024 * 1024;
    res.memoryFree = 3 * 1024 * 1024 + 512;
    res.diskUsed = 2048;
    res.diskTotal = 1024 * 1024;
    rig.tile->setTovInfo(&res);
    EXPECT_EQ(panel->textInfo(P::INFO_DEVICE_CPU), "33.33 %");
    EXPECT_EQ(panel->textInfo(P::INFO_DEVICE_MEMORY), "5119MB / 8192MB");
    EXPECT_EQ(panel->textInfo(P::INFO_DEVICE_DISK), "2MB / 1024MB");
    EXPECT_FALSE(panel->findChild<QWidget*>("wgOnDeviceStatus")->isHidden());

    struct Rate {
        long long bits;
        const char* text;
    };
    // The unit is chosen from the raw number, in steps of 1024, before rounding. That is why
    // 1048575 stays in Kbps and prints as 1024.00 (1023.999 rounded), while one bit more gives
    // 1.00 Mbps. The last row is 5767168 / 1048576 = 5.5.
    const Rate rates[] = {
        {0, "0 bps"},           {1023, "1023 bps"},           {1024, "1.00 Kbps"},
        {1048575, "1024.00 Kbps"}, {1048576, "1.00 Mbps"},    {5LL * 1048576 + 524288, "5.50 Mbps"},
    };
    for (const Rate& r : rates) {
        TOVDATA net;
        net.kind = TOVDATA::NETWORK;
        net.address = "192.168.0.20";
        net.bitRate = r.bits;
        net.connectionsPerSecond = 3;
        net.packetsPerSecond = 250;
        net.roundTrip = 870;
        net.connectedUsers = 2;
        rig.tile->setTovInfo(&net);
        EXPECT_EQ(panel->textInfo(P::INFO_NETWORK_BPS), r.text);
    }
    EXPECT_EQ(panel->textInfo(P::INFO_DEVICE_IP), "192.168.0.20");
    EXPECT_EQ(panel->textInfo(P::INFO_NETWORK_CPS), "3 cps");
    EXPECT_EQ(panel->textInfo(P::INFO_NETWORK_PPS), "250 pps");
    EXPECT_EQ(panel->textInfo(P::INFO_NETWORK_RTT), "870 us");
    EXPECT_EQ(panel->textInfo(P::INFO_NETWORK_CONNECTED), "2");

    // From here on nothing is compared: a null record, and a valid one arriving after the panel
    // was closed, both have to return without touching a panel.
    rig.tile->setTovInfo(nullptr);
    rig.tile->slotInfoClicked(false);
    rig.tile->setTovInfo(&res);
}

TEST(TilePTZPanel, SwitchingOnBuildsTheRowAndOffTakesItAway)
{
    ConfigGuard guard;
    TileRig rig;
    QLayout* layout = rig.tile->layout();
    // The tile's layout already holds other items, so the pad's row is measured as a difference
    // from this count.
    const int itemsBefore = layout->count();

    rig.tile->slotPTZClicked(true);
    QPointer<UCPTZPanel> panel = rig.tile->ptzPanel();
    ASSERT_FALSE(panel.isNull());
    EXPECT_TRUE(rig.tile->isPTZMode());
    EXPECT_FALSE(panel->isHidden());
    EXPECT_TRUE(actionChecked(*rig.tile, "PTZ"));
    EXPECT_TRUE(rig.tile->isBottomTextVisible(UCScreenBottomMenu::PTZ));
    EXPECT_EQ(rig.tile->getBottomText(UCScreenBottomMenu::PTZ), "PTZ");
    EXPECT_EQ(layout->count(), itemsBefore + 1);
    const int side = std::min(panel->width(), panel->height()) / 6;
    EXPECT_EQ(panel->button(UCPTZPanel::PTZ_UP)->iconSize(), QSize(side, side));

    // Switching on again builds a fresh panel in place of the old one.
    rig.tile->slotPTZClicked(true);
    // The count is taken before flushDeletes, so the old panel must leave the layout at once. Were
    // it to wait for its deferred deletion, there would be two rows here.
    EXPECT_EQ(layout->count(), itemsBefore + 1);
    flushDeletes();
    EXPECT_TRUE(panel.isNull());
    // Points the guard at the second panel, so that the last check covers the one removed by
    // switching off.
    panel = rig.tile->ptzPanel();

    rig.tile->slotPTZClicked(false);
    EXPECT_FALSE(rig.tile->isPTZMode());
    EXPECT_EQ(rig.tile->ptzPanel(), nullptr);
    EXPECT_EQ(layout->count(), itemsBefore);
    EXPECT_FALSE(rig.tile->isBottomTextVisible(UCScreenBottomMenu::PTZ));
    EXPECT_FALSE(actionChecked(*rig.tile, "PTZ"));
    flushDeletes();
    EXPECT_TRUE(panel.isNull());
}

TEST(TilePTZPanel, PadButtonsBecomeCommandsForTheTilesChannel)
{
    ConfigGuard guard;
    TileRig rig;
    rig.tile->slotPTZClicked(true);
    UCPTZPanel* panel = rig.tile->ptzPanel();
    CommandLog log(rig.tile);
    // Indexed by pad code minus one, so the order must follow the codes: clockwise from up, then
    // the two zooms. A new pad button needs its entry here, as missing ones would be zero.
    const PTZCMD::CMD starts[UCPTZPanel::BUTTON_COUNT] = {
        PTZCMD::UP,   PTZCMD::RIGHT_UP,  PTZCMD::RIGHT, PTZCMD::RIGHT_DOWN, PTZCMD::DOWN,
        PTZCMD::LEFT_DOWN, PTZCMD::LEFT, PTZCMD::LEFT_UP, PTZCMD::ZOOM_IN, PTZCMD::ZOOM_OUT,
    };
    for (int code = 1; code <= UCPTZPanel::BUTTON_COUNT; ++code) {
        SCOPED_TRACE(code);
        log.commands.clear();
        QTest::mousePress(panel->button(code), Qt::LeftButton);
        QTest::mouseRelease(panel->button(code), Qt::LeftButton);
        // The press sends the start command and the release its stop, which is expected to be the
        // start value plus one. Code 1, for instance, gives {4, UP} and then {4, UP + 1}.
        const std::vector<std::pair<int, int>> expected = {{4, starts[code - 1]}, {4, starts[code - 1] + 1}};
        EXPECT_EQ(log.commands, expected);
    }
    // An unknown direction is the no-command pair.
    log.commands.clear();
    // 0 and 11 lie just outside the valid codes 1 to 10. The last argument picks start (true) or
    // stop (false), so the two calls give the two halves of the pair.
    rig.tile->slotPtzSignal(0, 1, true);
    rig.tile->slotPtzSignal(11, 1, false);
    const std::vector<std::pair<int, int>> none = {{4, PTZCMD::NO_COMMAND}, {4, PTZCMD::NO_COMMAND_STOP}};
    EXPECT_EQ(log.commands, none);
}

TEST(TilePTZPanel, DirectionOfAPointFromTheCentre)
{
    ConfigGuard guard;
    TileRig rig;
    const QRect area(0, 0, 400, 300);
    // Half the width and height. QRect::center() would give (199, 149) for this area, because it
    // works on the inclusive right and bottom edges.
    const QPoint centre(200, 150);
    // A point at distance r and an angle in degrees clockwise from straight up.
    const auto at = [&](double degrees, double r) {
        const double a = degrees * kPi / 180.0;
        // Screen y grows downwards, hence the minus on the cosine. For 30 degrees and r = 100 the
        // offset is (50, -87), so the point is (250, 63), up and to the right.
        return centre + QPoint(int(std::lround(r * std::sin(a))), -int(std::lround(r * std::cos(a))));
    };
    struct Case {
        const char* name;
        QPoint point;
        int mode;
        int direction;
    };
    // The dead zone depends on the mode: 14 pixels right of the centre is a direction in mode 1
    // but still nothing in mode 0. The last point lies outside the area, at an offset of (1000,
    // 200), and still gets its direction.
    const Case cases[] = {
        {"dead centre", centre, 1, 0},
        {"inside the dead zone", centre + QPoint(13, 0), 1, 0},
        {"just outside it", centre + QPoint(14, 0), 1, UCPTZPanel::PTZ_RIGHT},
        {"wider dead zone of other modes", centre + QPoint(14, 0), 0, 0},
        {"mode 2 gives nothing", at(0, 100), 2, 0},
        {"10 degrees off up", at(10, 100), 1, UCPTZPanel::PTZ_UP},
        {"-10 degrees off up", at(-10, 100), 1, UCPTZPanel::PTZ_UP},
        {"30 degrees right of up", at(30, 100), 1, UCPTZPanel::PTZ_RIGHT_UP},
        {"30 degrees left of up", at(-30, 100), 1, UCPTZPanel::PTZ_LEFT_UP},
        {"right", at(85, 100), 1, UCPTZPanel::PTZ_RIGHT},
        {"right down", at(135, 100), 1, UCPTZPanel::PTZ_RIGHT_DOWN},
        {"down", at(175, 100), 1, UCPTZPanel::PTZ_DOWN},
        {"left down", at(225, 100), 1, UCPTZPanel::PTZ_LEFT_DOWN},
        {"left", at(270, 100), 1, UCPTZPanel::PTZ_LEFT},
        {"level with the centre", centre + QPoint(60, 0), 1, UCPTZPanel::PTZ_RIGHT},
        {"diagonal up left", centre + QPoint(-50, -50), 1, UCPTZPanel::PTZ_LEFT_UP},
        {"area away from the origin", QPoint(1200, 350), 1, UCPTZPanel::PTZ_RIGHT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The speed is both input and output. Passing 0 asks for the direction alone and must come
        // back as 0; the speed checks further down pass 1 to have it computed.
        int speed = 0;
        EXPECT_EQ(rig.tile->getPtzPos(area, c.point, speed, c.mode), c.direction);
        EXPECT_EQ(speed, 0);
    }
    // Speed grows with the distance, against half the span of the direction's axis.
    struct Speed {
        QPoint point;
        int speed;
    };
    // The half spans are 150 vertically and 200 horizontally, and the values fit five equal steps.
    // Sideways a step is 40 pixels: 39 is still speed 1 and 60 is speed 2. A point 500 away,
    // beyond the edge, stays at 5.
    const Speed speeds[] = {
        {centre + QPoint(0, -20), 1}, {centre + QPoint(0, -45), 2}, {centre + QPoint(0, -149), 5},
        {centre + QPoint(39, 0), 1},  {centre + QPoint(60, 0), 2},  {centre + QPoint(500, 0), 5},
    };
    for (const Speed& s : speeds) {
        int speed = 1;
        rig.tile->getPtzPos(area, s.point, speed, 1);
        EXPECT_EQ(speed, s.speed) << s.point.x() << "," << s.point.y();
    }
    // An area too small to have a centre gives no direction instead of dividing by zero.
    int speed = 1;
    EXPECT_EQ(rig.tile->getPtzPos(QRect(0, 0, 1, 1), QPoint(5, 5), speed, 1), 0);
}

TEST(TilePTZPanel, PressesOnThePictureInPTZModeSendTheDirectionUnderThePointer)
{
    ConfigGuard guard;
    // With odd sizes the middle pixel is exactly (200, 150), so the click there falls in the dead
    // zone.
    TileRig rig(QSize(401, 301));
    CommandLog log(rig.tile);
    const auto click = [&](QPoint p) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // Sent directly to the tile, without looking up which child lies under the point, so the
        // open pad cannot take the press. The call is synchronous and the log is complete when it
        // returns.
        QApplication::sendEvent(rig.tile, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(rig.tile, &release);
    };
    click(QPoint(200, 20));
    EXPECT_TRUE(log.commands.empty());

    rig.tile->slotPTZClicked(true);
    click(QPoint(200, 150));
    click(QPoint(200, 20));
    click(QPoint(390, 290));
    // A click in the dead zone is not silent: it sends the no-command pair. The last click is
    // offset by (190, 140) from the centre, which falls in the right-down sector.
    const std::vector<std::pair<int, int>> expected = {
        {4, PTZCMD::NO_COMMAND}, {4, PTZCMD::NO_COMMAND_STOP}, {4, PTZCMD::UP},
        {4, PTZCMD::UP_STOP},    {4, PTZCMD::RIGHT_DOWN},      {4, PTZCMD::RIGHT_DOWN_STOP},
    };
    EXPECT_EQ(log.commands, expected);
}

TEST(TilePTZPanel, IconsFollowTheTileAndOverlayIconCentresThePad)
{
    ConfigGuard guard;
    TileRig rig(QSize(600, 420));
    // Called while there is no pad yet, which the tile has to accept.
    rig.tile->setOverlayIcon(0);
    rig.tab.show();
    rig.tile->slotPTZClicked(true);
    QApplication::processEvents();
    UCPTZPanel* panel = rig.tile->ptzPanel();

    // The layout gives the pad its size first, then the tile's resize takes a sixth of it.
    rig.tile->resize(500, 400);
    const int side = std::min(panel->width(), panel->height()) / 6;
    // Without this, a pad that was never laid out would have size 0 and the icon comparison could
    // pass as 0 against 0.
    ASSERT_GT(side, 0);
    EXPECT_EQ(panel->button(UCPTZPanel::PTZ_LEFT)->iconSize(), QSize(side, side));
    // Resizes the pad alone, behind the layout's back. slotRefresh must then read the new size:
    // the smaller side is 120, and 120 / 6 = 20.
    panel->resize(120, 180);
    rig.tile->slotRefresh();
    EXPECT_EQ(panel->button(UCPTZPanel::PTZ_LEFT)->iconSize(), QSize(20, 20));

    // Not larger than the main stream: a third of the tile.
    rig.tile->resize(600, 420);
    rig.tile->setOverlayIcon(0);
    // A third of 600 x 420 is 200 x 140. The tile's centre pixel is (299, 209), and half the pad's
    // size is taken off to get its top left corner.
    EXPECT_EQ(panel->geometry(), QRect(299 - 100, 209 - 70, 200, 140));
    EXPECT_FALSE(rig.tile->checkMainStream(false));
    // Larger than the main stream (640 x 480): a sixth.
    rig.tile->resize(1200, 600);
    rig.tile->setOverlayIcon(0);
    EXPECT_EQ(panel->geometry(), QRect(599 - 100, 299 - 50, 200, 100));
}

TEST(TilePanels, ATileClosesWithItsPanelsOpen)
{
    ConfigGuard guard;
    // Held by pointer so that the test can destroy the rig in the middle and look at the panels
    // afterwards.
    auto rig = std::make_unique<TileRig>();
    rig->tile->slotPTZClicked(true);
    rig->tile->setSmartEventPopup(QDateTime::currentDateTime(), "Fire", 1);
    QPointer<UCInfoPanel> info = rig->tile->infoPanel();
    QPointer<UCPTZPanel> ptz = rig->tile->ptzPanel();
    // One of each still waiting for its deferred deletion as well.
    rig->tile->slotPTZClicked(true);
    rig->tile->slotInfoClicked(false);
    rig->tile->slotInfoClicked(true);
    // info and ptz still point to the first panels, already replaced but waiting for deletion.
    // Destroying the tile before flushDeletes means they must die with it, and the later flush
    // must find nothing left to delete twice.
    rig.reset();
    EXPECT_TRUE(info.isNull());
    EXPECT_TRUE(ptz.isNull());
    flushDeletes();
}
