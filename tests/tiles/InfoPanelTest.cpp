// The information panel: its modes and blocks, text slots, smart events, buttons and mouse pass-through.
#include "PanelTestSupport.h"
#include "UCInfoPanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <thread>
#include <utility>

using namespace TileTest;

namespace {

QWidget* part(UCInfoPanel& panel, const char* name)
{
    QWidget* w = panel.findChild<QWidget*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Searches by type as well as name, so a name that belongs to another kind of widget counts as
// missing. The check has to be an EXPECT: ASSERT macros only compile in functions returning void.
QLabel* label(UCInfoPanel& panel, const char* name)
{
    QLabel* l = panel.findChild<QLabel*>(QLatin1String(name));
    EXPECT_NE(l, nullptr) << name;
    return l;
}

// Asks for a QPushButton because callers need click() and icon(), which part() cannot offer
// through a plain QWidget.
QPushButton* button(UCInfoPanel& panel, const char* name)
{
    QPushButton* b = panel.findChild<QPushButton*>(QLatin1String(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

// Which of the blocks are shown (not hidden: the panels in these tests are never on screen).
struct Blocks {
    // The order matters: blocks() and the expected values in the tests fill these fields by
    // position.
    bool buttons, channel, event, live, device;
};

// isVisible() would be false for every block under a parent that is not shown. isHidden() reports
// the block's own state, so it works with the panel off screen or hidden.
Blocks blocks(UCInfoPanel& panel)
{
    return {!part(panel, "gbButtons")->isHidden(), !part(panel, "gbChannelInformation")->isHidden(),
            !part(panel, "gbEventInformation")->isHidden(), !part(panel, "gbLiveStreamInformation")->isHidden(),
            !part(panel, "wgTovak")->isHidden()};
}

// Compares field by field, so a failure names its block and the remaining blocks are still
// checked.
void expectBlocks(UCInfoPanel& panel, Blocks want)
{
    const Blocks got = blocks(panel);
    EXPECT_EQ(got.buttons, want.buttons) << "buttons";
    EXPECT_EQ(got.channel, want.channel) << "channel";
    EXPECT_EQ(got.event, want.event) << "event";
    EXPECT_EQ(got.live, want.live) << "live stream";
    EXPECT_EQ(got.device, want.device) << "device";
}

} // namespace

TEST(InfoPanelModes, InformationShowsTheChannelBlockAndPopupTheButtons)
{
    ConfigGuard guard;
    configuration.oemCode = 0;
    FakeTile tile;
    UCInfoPanel panel(&tile);
    // No mode has been set yet: a new panel starts in information mode.
    expectBlocks(panel, {false, true, false, false, false});
    EXPECT_EQ(label(panel, "lbEventTitle")->text(), "Information");
    EXPECT_FALSE(panel.isSmartEventPopup());

    panel.setInfoType(UCInfoPanel::INFO_WINDOW_SMART_EVENT_POPUP);
    expectBlocks(panel, {true, false, false, false, false});
    EXPECT_EQ(label(panel, "lbEventTitle")->text(), "Smart Event Popup");
    EXPECT_TRUE(panel.isSmartEventPopup());

    // Showing the panel again keeps the pop-up; only an explicit information mode leaves it.
    panel.setVisibleInfo(true);
    EXPECT_TRUE(panel.isSmartEventPopup());
    EXPECT_FALSE(panel.isHidden());
    panel.setVisibleInfo(false);
    EXPECT_TRUE(panel.isHidden());
    // The panel itself is hidden at this point; changing the mode still rearranges the blocks
    // inside it.
    panel.setInfoType(UCInfoPanel::INFO_WINDOW_INFORMATION);
    expectBlocks(panel, {false, true, false, false, false});
}

TEST(InfoPanelModes, TovakShowsTheDeviceBlockWithResourceRowsOnRequest)
{
    ConfigGuard guard;
    // Must be set before the panel is built, since the device block is expected without any
    // further call.
    configuration.oemCode = 860;
    FakeTile tile;
    UCInfoPanel panel(&tile);
    expectBlocks(panel, {false, false, false, false, true});
    // Only the resource rows start folded; the rest of the device block is open from the start.
    EXPECT_TRUE(part(panel, "wgOnDeviceStatus")->isHidden());
    EXPECT_FALSE(part(panel, "groupBox_2")->isHidden());
    EXPECT_FALSE(part(panel, "pbDeviceDetail")->isHidden());

    panel.setTovakDeviceStatus(true);
    EXPECT_FALSE(part(panel, "wgOnDeviceStatus")->isHidden());
    // A new information mode folds the resource rows away again.
    panel.setInfoType(UCInfoPanel::INFO_WINDOW_INFORMATION);
    EXPECT_TRUE(part(panel, "wgOnDeviceStatus")->isHidden());

    // The pop-up has no device block even under this branding.
    panel.setInfoType(UCInfoPanel::INFO_WINDOW_SMART_EVENT_POPUP);
    expectBlocks(panel, {true, false, false, false, false});
}

TEST(InfoPanelTexts, EverySlotWritesItsLabelAndDeviceFiguresTurnYellow)
{
    ConfigGuard guard;
    FakeTile tile;
    UCInfoPanel panel(&tile);
    // Indexed by INFO_TEXT_TYPE, so the names must follow the order of that enum. A new slot needs
    // its label at the same position here.
    const char* const labels[UCInfoPanel::INFO_TEXT_COUNT] = {
        "lbSiteName", "lbSiteIp", "lbChannelNum", "lbChannelName", "lbEventType", "lbEventTime", "lbLprPlate",
        "lbLprType",  "lbThmAvg", "lbThmMin",     "lbThmMax",      "lbEnvTemp",   "lbEnvHum",    "lbEnvTvoc",
        "lbEnvCo2",   "lbEnvPm2", "lbEnvPm10",    "lbGpsLat",      "lbGpsLng",    "lbCamIp",     "lbCpu",
        "lbMemory",   "lbDisk",   "lbBps",        "lbCps",         "lbPps",       "lbRtt",       "lbConnectUser",
    };
    for (int slot = 0; slot < UCInfoPanel::INFO_TEXT_COUNT; ++slot) {
        SCOPED_TRACE(labels[slot]);
        QLabel* l = label(panel, labels[slot]);
        // Taken before the write, since slots below INFO_DEVICE_IP must keep whatever style the
        // form gave them.
        const QString styleBefore = l->styleSheet();
        // A different text for each slot, so a value cannot pass by matching one written earlier.
        const QString text = QStringLiteral("value %1").arg(slot);
        panel.setTextInfo(UCInfoPanel::INFO_TEXT_TYPE(slot), text);
        EXPECT_EQ(l->text(), text);
        EXPECT_EQ(panel.textInfo(UCInfoPanel::INFO_TEXT_TYPE(slot)), text);
        if (slot >= UCInfoPanel::INFO_DEVICE_IP)
            EXPECT_EQ(l->styleSheet(), "color:yellow;font-size:20px;");
        else
            EXPECT_EQ(l->styleSheet(), styleBefore);
    }
}

TEST(InfoPanelTexts, OnlyAChangedTextTouchesTheLabel)
{
    ConfigGuard guard;
    FakeTile tile;
    UCInfoPanel panel(&tile);
    QLabel* bps = label(panel, "lbBps");
    // The label shows this text from the form although the slot itself is still empty. The style
    // is the sign that tells whether setTextInfo() wrote to the label.
    ASSERT_EQ(bps->text(), "0Mbps");
    EXPECT_EQ(bps->styleSheet(), "color:white; font-size:20px;");

    // The form's own text is still a change: the slot starts empty.
    panel.setTextInfo(UCInfoPanel::INFO_NETWORK_BPS, "0Mbps");
    EXPECT_EQ(bps->styleSheet(), "color:yellow;font-size:20px;");

    // The same text again leaves the label alone (whatever it shows now).
    bps->setText("painted over");
    bps->setStyleSheet(QString());
    panel.setTextInfo(UCInfoPanel::INFO_NETWORK_BPS, "0Mbps");
    // The panel compares with the text it stored, not with the label. The stored text is still
    // 0Mbps, so the label is not repainted.
    EXPECT_EQ(bps->text(), "painted over");
    EXPECT_TRUE(bps->styleSheet().isEmpty());
}

TEST(InfoPanelTexts, SlotsOutsideTheTableChangeNothing)
{
    ConfigGuard guard;
    FakeTile tile;
    UCInfoPanel panel(&tile);
    // One below the table, the first index past its end, and one far beyond.
    for (int slot : {-1, UCInfoPanel::INFO_TEXT_COUNT, 1000}) {
        panel.setTextInfo(UCInfoPanel::INFO_TEXT_TYPE(slot), "stray");
        EXPECT_TRUE(panel.textInfo(UCInfoPanel::INFO_TEXT_TYPE(slot)).isEmpty());
    }
    // A stray write could land in any label, so all of them are searched.
    for (QLabel* l : panel.findChildren<QLabel*>())
        EXPECT_NE(l->text(), "stray") << l->objectName().toStdString();
}

TEST(InfoPanelSmartEvents, LatestEventIsShownAndPlayStartsAtTheFirst)
{
    ConfigGuard guard;
    FakeTile tile;
    UCInfoPanel panel(&tile);
    QSignalSpy press(&panel, &UCInfoPanel::signalMousePress);
    QSignalSpy play(&panel, &UCInfoPanel::signalGotoPlay);

    const QDateTime first(QDate(2024, 3, 9), QTime(8, 5, 7));
    // Five minutes on, 08:05:07 becomes 08:10:07, the time expected in the label below.
    const QDateTime second = first.addSecs(300);
    // There is no setInfoType() call before this: reporting an event is enough to switch the panel
    // to the pop-up.
    panel.setSmartEventPopup(first, "Line crossing", 4);
    panel.setSmartEventPopup(second, "Intrusion", 7);

    EXPECT_TRUE(panel.isSmartEventPopup());
    expectBlocks(panel, {true, false, false, false, false});
    EXPECT_EQ(label(panel, "lbEventType")->text(), "Intrusion");
    EXPECT_EQ(label(panel, "lbEventTime")->text(), "03/09/2024 (08:10:07)");

    QDateTime time;
    QString text;
    int value = 0;
    // Reading back gives the newest event, whereas play further down goes back to the first one of
    // this pop-up.
    EXPECT_TRUE(panel.getSmartEventPopup(time, text, value));
    EXPECT_EQ(time, second);
    EXPECT_EQ(text, "Intrusion");
    EXPECT_EQ(value, 7);

    button(panel, "pbPlayEvent")->click();
    ASSERT_EQ(play.count(), 1);
    EXPECT_EQ(play.at(0).at(0).toDateTime(), first);
    // The click on play also reports a mouse press, once.
    EXPECT_EQ(press.count(), 1);
}

TEST(InfoPanelSmartEvents, EmptyTextAndMinusOneKeepTheEarlierEvent)
{
    ConfigGuard guard;
    FakeTile tile;
    UCInfoPanel panel(&tile);
    const QDateTime first(QDate(2024, 3, 9), QTime(8, 5, 7));
    panel.setSmartEventPopup(first, "Loitering", 3);
    // Each argument is treated on its own: the invalid time replaces the earlier one, while the
    // empty text and -1 leave text and value alone.
    panel.setSmartEventPopup(QDateTime(), QString(), -1);

    QDateTime time;
    QString text;
    int value = 0;
    // Still true with an invalid time; the pop-up stays active.
    EXPECT_TRUE(panel.getSmartEventPopup(time, text, value));
    EXPECT_FALSE(time.isValid());
    EXPECT_EQ(text, "Loitering");
    EXPECT_EQ(value, 3);
    EXPECT_EQ(label(panel, "lbEventType")->text(), "Loitering");
    // An invalid time formats to an empty event time.
    EXPECT_TRUE(label(panel, "lbEventTime")->text().isEmpty());
}

TEST(InfoPanelSmartEvents, PlayOutsideThePopupStartsAMinuteAgo)
{
    ConfigGuard guard;
    FakeTile tile;
    UCInfoPanel panel(&tile);
    QSignalSpy play(&panel, &UCInfoPanel::signalGotoPlay);
    // Taken before and after the call with the same 60 seconds subtracted, so the start must fall
    // between the two however slowly the test runs.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-60);
    panel.slotGotoPlay();
    const QDateTime after = QDateTime::currentDateTime().addSecs(-60);
    ASSERT_EQ(play.count(), 1);
    const QDateTime start = play.at(0).at(0).toDateTime();
    EXPECT_LE(before, start);
    EXPECT_LE(start, after);

    QDateTime time;
    QString text;
    // An unlikely starting value, so that the 0 below proves the call wrote to it even though it
    // returned false.
    int value = -5;
    EXPECT_FALSE(panel.getSmartEventPopup(time, text, value));
    EXPECT_EQ(value, 0);
}

TEST(InfoPanelBlocks, ExpandShowsEventAndLiveBlocksUntilTheNextMode)
{
    ConfigGuard guard;
    FakeTile tile;
    UCInfoPanel panel(&tile);
    panel.setSmartEventPopup(QDateTime(QDate(2024, 1, 1), QTime(0, 0)), "Fall", 1);
    // Attached after the event is set, so it counts the expand clicks only.
    QSignalSpy press(&panel, &UCInfoPanel::signalMousePress);
    QPushButton* expand = button(panel, "pbExpand");

    expand->click();
    EXPECT_TRUE(expand->isChecked());
    // Expanding adds the event and live stream blocks to the buttons; the second click takes both
    // away again.
    expectBlocks(panel, {true, false, true, true, false});
    expand->click();
    expectBlocks(panel, {true, false, false, false, false});
    EXPECT_EQ(press.count(), 2);

    expand->click();
    // The panel is already in this mode, yet setting it again must fold the blocks and release the
    // expand button.
    panel.setInfoType(UCInfoPanel::INFO_WINDOW_SMART_EVENT_POPUP);
    EXPECT_FALSE(expand->isChecked());
    expectBlocks(panel, {true, false, false, false, false});
}

TEST(InfoPanelBlocks, LiveStreamKindsShowTheirRows)
{
    ConfigGuard guard;
    FakeTile tile;
    UCInfoPanel panel(&tile);
    struct Case {
        int kind;
        bool plate, thermal, env, gps;
    };
    // Kind 9 is no known kind: the rows of kind 6 stay as they were.
    const Case cases[] = {
        {3, true, false, false, false}, {4, false, true, false, false}, {5, false, false, true, false},
        {6, false, false, false, true}, {9, false, false, false, true},
    };
    // All cases share one panel and run in this order. Kind 9 relies on kind 6 coming just before
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Setting the mode does not reset the rows: kind 9 still finds the GPS row of the round
        // before.
        panel.setInfoType(UCInfoPanel::INFO_WINDOW_INFORMATION);
        panel.setLiveStreamInfoPanelOpen(c.kind);
        // Expected for the unknown kind too: the block opens even when no row is chosen.
        EXPECT_FALSE(part(panel, "gbLiveStreamInformation")->isHidden());
        EXPECT_EQ(!part(panel, "wgLprInfo")->isHidden(), c.plate);
        EXPECT_EQ(!part(panel, "wgThmInfo")->isHidden(), c.thermal);
        EXPECT_EQ(!part(panel, "wgEnvInfo")->isHidden(), c.env);
        EXPECT_EQ(!part(panel, "wgGpsInfo")->isHidden(), c.gps);
    }
}

TEST(InfoPanelBlocks, LiveStreamRowsAskedFromAnotherThreadShowOnThePanelsThread)
{
    ConfigGuard guard;
    FakeTile tile;
    UCInfoPanel panel(&tile);
    std::thread worker([&panel] { panel.setLiveStreamInfoPanelOpen(4); });
    // Once joined, the worker has made its request. Nothing has handled this thread's events yet,
    // so the block must still be hidden.
    worker.join();
    EXPECT_TRUE(part(panel, "gbLiveStreamInformation")->isHidden());
    // Delivers the queued call by hand, on the thread that owns the panel, without running an
    // event loop.
    QCoreApplication::sendPostedEvents(&panel, QEvent::MetaCall);
    EXPECT_FALSE(part(panel, "gbLiveStreamInformation")->isHidden());
    EXPECT_FALSE(part(panel, "wgThmInfo")->isHidden());
    EXPECT_TRUE(part(panel, "wgLprInfo")->isHidden());
}

TEST(InfoPanelButtons, EndEventAndCloseCallTheTileAndDetailsSendTheAddress)
{
    ConfigGuard guard;
    configuration.oemCode = 860;
    FakeTile tile;
    UCInfoPanel panel(&tile);
    // Connected as the tile connects them.
    QObject::connect(&panel, &UCInfoPanel::signalEndEventClicked, &tile, &FakeTile::slotCloseClicked);
    QObject::connect(&panel, &UCInfoPanel::signalCloseClicked, &tile, &FakeTile::slotInfoClicked);
    QSignalSpy details(&panel, &UCInfoPanel::signalTovakDeviceDetailOpen);

    panel.setInfoType(UCInfoPanel::INFO_WINDOW_SMART_EVENT_POPUP);
    // The end button leads to the tile's close slot and the panel's own close button to its info
    // slot, so the order recorded below tells them apart.
    button(panel, "pbEndEvent")->click();
    button(panel, "pbClose")->click();
    EXPECT_EQ(tile.calls, QStringList({"close", "info off"}));

    panel.setInfoType(UCInfoPanel::INFO_WINDOW_INFORMATION);
    // Clicked before any address is set: the signal is still sent, with an empty string.
    button(panel, "pbDeviceDetail")->click();
    panel.setTextInfo(UCInfoPanel::INFO_DEVICE_IP, "10.1.2.3");
    button(panel, "pbDeviceDetail")->click();
    ASSERT_EQ(details.count(), 2);
    EXPECT_EQ(details.at(0).at(0).toString(), QString());
    EXPECT_EQ(details.at(1).at(0).toString(), "10.1.2.3");
}

TEST(InfoPanelButtons, AParentWithoutTileSlotsIsNoFault)
{
    ConfigGuard guard;
    QWidget parent;
    UCInfoPanel panel(&parent);
    // The parent is a plain QWidget and nothing is connected to the panel's signals. The clicks
    // must pass without effect, and neither may leave the pop-up by itself.
    panel.setInfoType(UCInfoPanel::INFO_WINDOW_SMART_EVENT_POPUP);
    button(panel, "pbEndEvent")->click();
    button(panel, "pbClose")->click();
    EXPECT_TRUE(panel.isSmartEventPopup());
}

TEST(InfoPanelMouse, PressesAndMovesGoOnToTheTile)
{
    ConfigGuard guard;
    FakeTile tile;
    UCInfoPanel panel(&tile);
    panel.setTextInfo(UCInfoPanel::INFO_SITE_NAME, "Gate");
    QLabel* name = label(panel, "lbSiteName");
    // Once on the panel itself and once on a label inside it. An event on the label passes through
    // the panel on its way up and must still reach the tile only once.
    for (QWidget* target : {static_cast<QWidget*>(&panel), static_cast<QWidget*>(name)}) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    EXPECT_EQ(tile.presses, 2);
    EXPECT_EQ(tile.moves, 2);
}

TEST(InfoPanelButtons, CloseButtonHasAPictureInEveryLook)
{
    ConfigGuard guard;
    // Looks without their own picture fall back to the default look's.
    for (const auto& look : {std::make_pair(0, 0), std::make_pair(0, 1), std::make_pair(0, 2), std::make_pair(840, 0),
                              std::make_pair(210, 0)}) {
        // Configured before the panel is built, and with a new panel for each look, since the
        // picture is checked right after construction.
        configuration.oemCode = look.first;
        configuration.SKIN = look.second;
        FakeTile tile;
        UCInfoPanel panel(&tile);
        EXPECT_FALSE(button(panel, "pbClose")->icon().isNull()) << look.first << " " << look.second;
    }
}
