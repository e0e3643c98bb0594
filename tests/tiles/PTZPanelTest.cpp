// The PTZ pad: direction codes of its buttons, icon sizes, and the images that follow the pointer.
#include "PanelTestSupport.h"
#include "TileImages.h"
#include "UCPTZPanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace TileTest;

namespace {

// Presses, hovers and leaves the pad's buttons with made-up events and checks the signals sent and
// the image path each button holds. Entering a direction button sets the hover zone, moves test
// the pointer against it, and the result decides the image; zoom buttons light without a zone.
// Tests that need real button positions go through ShownPanel, the others use a panel that is
// never shown. Button codes run from 1 to BUTTON_COUNT, so this table is read with code - 1 and
// must keep the order of the codes.
const char* const kNames[UCPTZPanel::BUTTON_COUNT] = {
    "pbPtzUp",   "pbPtzRightUp", "pbPtzRight",   "pbPtzRightDown",   "pbPtzDown",
    "pbPtzLeftDown", "pbPtzLeft", "pbPtzLeftUp", "pbPtzPanelZoomIn", "pbPtzPanelZoomOut",
};

// A pad laid out on screen, so that its buttons have their real geometry.
struct ShownPanel {
    // Declared before the panel, whose initialiser takes its address. As the parent, the tile also
    // deletes the panel, so there is no destructor here.
    FakeTile tile;
    UCPTZPanel* panel;
    explicit ShownPanel(QSize size = QSize(360, 360)) : panel(new UCPTZPanel(&tile))
    {
        tile.resize(size);
        panel->setGeometry(QRect(QPoint(0, 0), size));
        tile.show();
        // Lets pending layout and show events run; before that the buttons' geometry is not
        // settled.
        QApplication::processEvents();
    }
};

// Delivered at once and without regard to the real pointer, so the panel has reacted by the time
// this returns.
void enter(QWidget* w)
{
    QEvent e(QEvent::Enter);
    QApplication::sendEvent(w, &e);
}

void leave(QWidget* w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// A move with no button held, at a point of the panel, delivered to the button under it.
void moveOver(UCPTZPanel* panel, QPushButton* b, QPoint inPanel)
{
    // An event carries its position in the receiver's coordinates, so the panel point is mapped
    // into the button first.
    QMouseEvent e(QEvent::MouseMove, QPointF(b->mapFrom(panel, inPanel)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(b, &e);
}

void mouse(QWidget* w, QEvent::Type type)
{
    // The held buttons describe the state after the event: left is down after a press and no
    // longer counted after a release.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(type, QPointF(w->rect().center()), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(PTZPanelButtons, EachButtonSendsItsCodeOnPressAndRelease)
{
    ConfigGuard guard;
    FakeTile tile;
    UCPTZPanel panel(&tile);
    QSignalSpy spy(&panel, &UCPTZPanel::signalPtzSignal);
    for (int code = 1; code <= UCPTZPanel::BUTTON_COUNT; ++code) {
        SCOPED_TRACE(kNames[code - 1]);
        QPushButton* b = panel.findChild<QPushButton*>(QLatin1String(kNames[code - 1]));
        ASSERT_EQ(b, panel.button(code));
        // Leaves just this button's press and release to be counted.
        spy.clear();
        QTest::mousePress(b, Qt::LeftButton);
        QTest::mouseRelease(b, Qt::LeftButton);
        ASSERT_EQ(spy.count(), 2);
        // The arguments are the code, a 1 that is the same for every button, and whether the
        // button went down.
        EXPECT_EQ(spy.at(0), QVariantList({code, 1, true}));
        EXPECT_EQ(spy.at(1), QVariantList({code, 1, false}));
    }
    // Codes start at 1 and end at 10, so the neighbours on both sides have no button.
    EXPECT_EQ(panel.button(0), nullptr);
    EXPECT_EQ(panel.button(11), nullptr);
}

TEST(PTZPanelButtons, APressBetweenTheButtonsSendsNothingAndStaysOffTheTile)
{
    ConfigGuard guard;
    ShownPanel shown;
    QSignalSpy spy(shown.panel, &UCPTZPanel::signalPtzSignal);
    // The panel's own margin, left of the top-left button.
    const QPoint gap(shown.panel->button(UCPTZPanel::PTZ_LEFT_UP)->geometry().left() - 2, 2);
    // These two checks protect the premise: the point must lie inside the panel and over none of
    // its children, or the presses below would prove nothing.
    ASSERT_GE(gap.x(), 0);
    ASSERT_EQ(shown.panel->childAt(gap), nullptr);
    QTest::mousePress(shown.panel, Qt::LeftButton, Qt::NoModifier, gap);
    QTest::mouseRelease(shown.panel, Qt::LeftButton, Qt::NoModifier, gap);
    QMouseEvent move(QEvent::MouseMove, QPointF(gap), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(shown.panel, &move);
    EXPECT_EQ(spy.count(), 0);
    // Mouse events a widget ignores go on to its parent, so zero here means the panel kept them.
    EXPECT_EQ(shown.tile.presses, 0);
    EXPECT_EQ(shown.tile.moves, 0);
    // Slots called from outside a button send nothing either.
    shown.panel->slotPtzPressed();
    shown.panel->slotPtzReleased();
    EXPECT_EQ(spy.count(), 0);
}

TEST(PTZPanelIcons, EmptySizeTakesASixthOfTheShorterSide)
{
    ConfigGuard guard;
    struct Case {
        QSize panel;
        QSize asked;
        QSize expected;
    };
    // The shorter side decides and the division drops the remainder: 240 / 6 = 40, 50 / 6 = 8, 241
    // / 6 = 40. A size that is not empty is used as asked.
    const Case cases[] = {
        {{300, 240}, {0, 0}, {40, 40}},
        {{50, 50}, {0, 0}, {8, 8}},
        {{241, 500}, {0, 0}, {40, 40}},
        {{300, 240}, {32, 32}, {32, 32}},
    };
    for (const Case& c : cases) {
        FakeTile tile;
        UCPTZPanel panel(&tile);
        // Resized first, because an empty size is worked out from the panel's size at the time of
        // the call.
        panel.resize(c.panel);
        panel.setIconSize(c.asked);
        for (int code = 1; code <= UCPTZPanel::BUTTON_COUNT; ++code)
            EXPECT_EQ(panel.button(code)->iconSize(), c.expected) << c.panel.width() << "x" << c.panel.height();
    }
}

TEST(PTZPanelImages, ANewPadShowsOnlyTheZoomImages)
{
    ConfigGuard guard;
    FakeTile tile;
    UCPTZPanel panel(&tile);
    // Codes 1 to 8 are the directions and stay blank until the pointer enters them; 9 and 10 are
    // the zoom buttons.
    for (int code = 1; code <= 8; ++code) {
        EXPECT_TRUE(panel.button(code)->icon().isNull()) << kNames[code - 1];
        EXPECT_TRUE(panel.buttonImage(code).isEmpty());
    }
    EXPECT_FALSE(panel.button(UCPTZPanel::PTZ_ZOOM_IN)->icon().isNull());
    EXPECT_FALSE(panel.button(UCPTZPanel::PTZ_ZOOM_OUT)->icon().isNull());
    EXPECT_EQ(panel.buttonImage(UCPTZPanel::PTZ_ZOOM_IN), ":/OSTREL/images/ptz/ptz_zoom_in.png");
}

TEST(PTZPanelImages, DirectionButtonLightsOnlyOverItsHalf)
{
    ConfigGuard guard;
    configuration.oemCode = 0;
    // Selects the gray folder used below. Set before the pad is built, so all its images come from
    // one look.
    configuration.SKIN = 2;
    ShownPanel shown;
    UCPTZPanel* panel = shown.panel;
    QSignalSpy spy(panel, &UCPTZPanel::signalPtzSignal);
    QPushButton* up = panel->button(UCPTZPanel::PTZ_UP);
    const QRect g = up->geometry();
    // The up button's zone is its upper half, so this point is over the button but outside the
    // zone, while the next one is inside.
    const QPoint lower(g.center().x(), g.bottom() - 2);
    const QPoint upper(g.center().x(), g.top() + 2);
    const QString folder = ":/OSTREL/images/gray/ptz/";

    enter(up);
    // Entering gives the plain image; the lit one has to wait for moves inside the zone.
    EXPECT_EQ(panel->buttonImage(UCPTZPanel::PTZ_UP), folder + "ptz_up.png");
    moveOver(panel, up, lower);
    EXPECT_FALSE(panel->isInHoverZone());
    // The image follows the hover test of the move before.
    moveOver(panel, up, upper);
    // This move still uses the false left by the move over the lower half and only then updates
    // the test to true. The second move to the same point therefore brings the lit image.
    EXPECT_EQ(panel->buttonImage(UCPTZPanel::PTZ_UP), folder + "ptz_up.png");
    EXPECT_TRUE(panel->isInHoverZone());
    moveOver(panel, up, upper);
    EXPECT_EQ(panel->buttonImage(UCPTZPanel::PTZ_UP), folder + "ptz_up_p.png");

    mouse(up, QEvent::MouseButtonPress);
    EXPECT_EQ(panel->buttonImage(UCPTZPanel::PTZ_UP), folder + "ptz_up_press.png");
    mouse(up, QEvent::MouseButtonRelease);
    // Back to the lit image rather than the plain one, as the hover test still stands at true.
    EXPECT_EQ(panel->buttonImage(UCPTZPanel::PTZ_UP), folder + "ptz_up_p.png");
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0), QVariantList({1, 1, true}));
    EXPECT_EQ(spy.at(1), QVariantList({1, 1, false}));

    leave(up);
    // Leaving blanks a direction button completely, both path and icon.
    EXPECT_TRUE(panel->buttonImage(UCPTZPanel::PTZ_UP).isEmpty());
    EXPECT_TRUE(up->icon().isNull());
}

TEST(PTZPanelImages, ZoomButtonsLightWhileThePointerIsOverThem)
{
    ConfigGuard guard;
    configuration.oemCode = 0;
    configuration.SKIN = 0;
    ShownPanel shown;
    UCPTZPanel* panel = shown.panel;
    QPushButton* out = panel->button(UCPTZPanel::PTZ_ZOOM_OUT);
    const QString folder = ":/OSTREL/images/ptz/";
    struct Step {
        QEvent::Type type;
        const char* image;
    };
    // Run in order on the same button, each step starting from the state the one before left.
    // Unlike a direction button, a zoom button lights on entering and goes back to its plain image
    // on leaving.
    const Step steps[] = {
        {QEvent::Enter, "ptz_zoom_out_p.png"},
        {QEvent::MouseButtonPress, "ptz_zoom_out_press.png"},
        {QEvent::MouseButtonRelease, "ptz_zoom_out_p.png"},
        {QEvent::Leave, "ptz_zoom_out.png"},
    };
    for (const Step& s : steps) {
        // Enter and leave are plain events with no position, so they need their own helpers; the
        // other steps are mouse events.
        if (s.type == QEvent::Enter)
            enter(out);
        else if (s.type == QEvent::Leave)
            leave(out);
        else
            mouse(out, s.type);
        EXPECT_EQ(panel->buttonImage(UCPTZPanel::PTZ_ZOOM_OUT), folder + s.image);
        EXPECT_FALSE(out->icon().isNull()) << s.image;
    }
    // Entering a zoom button keeps the zone of the direction button entered before.
    enter(panel->button(UCPTZPanel::PTZ_LEFT));
    // Read after entering the left button, so there is a real zone that the zoom button could
    // overwrite.
    const QRect zone = panel->hoverZone();
    enter(out);
    EXPECT_EQ(panel->hoverZone(), zone);
}

TEST(PTZPanelImages, HoverZoneIsTheButtonsPartThatPointsItsWay)
{
    ConfigGuard guard;
    ShownPanel shown;
    UCPTZPanel* panel = shown.panel;
    // Fractions of the button in halves: left, right, top, bottom as 0, 1 or 2 halves from its corner.
    struct Case {
        int code;
        int left, right, top, bottom;
    };
    // Up, for example, spans 0 to 2 halves across and 0 to 1 down: the full width of its upper
    // half. Diagonals keep one quarter.
    const Case cases[] = {
        {UCPTZPanel::PTZ_UP, 0, 2, 0, 1},        {UCPTZPanel::PTZ_DOWN, 0, 2, 1, 2},
        {UCPTZPanel::PTZ_LEFT, 0, 1, 0, 2},      {UCPTZPanel::PTZ_RIGHT, 1, 2, 0, 2},
        {UCPTZPanel::PTZ_LEFT_UP, 0, 1, 0, 1},   {UCPTZPanel::PTZ_LEFT_DOWN, 0, 1, 1, 2},
        {UCPTZPanel::PTZ_RIGHT_UP, 1, 2, 0, 1},  {UCPTZPanel::PTZ_RIGHT_DOWN, 1, 2, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kNames[c.code - 1]);
        QPushButton* b = panel->button(c.code);
        const QRect g = b->geometry();
        const int hw = g.width() / 2, hh = g.height() / 2;
        // Two halves can fall short of the whole: a width of 101 gives 50 + 50 = 100, so n == 2
        // takes the full size instead. That edge is origin + width, one more than QRect::right():
        // x 10 and width 101 give 111, not 110.
        const auto along = [](int origin, int half, int full, int n) { return n == 2 ? origin + full : origin + n * half; };
        // Must come before hoverZone() is read, as entering the button is what sets its zone.
        enter(b);
        const QRect zone = panel->hoverZone();
        EXPECT_EQ(zone.left(), along(g.x(), hw, g.width(), c.left));
        EXPECT_EQ(zone.right(), along(g.x(), hw, g.width(), c.right));
        EXPECT_EQ(zone.top(), along(g.y(), hh, g.height(), c.top));
        EXPECT_EQ(zone.bottom(), along(g.y(), hh, g.height(), c.bottom));

        // Bounds are inclusive: the corner of the zone counts, one pixel past it does not.
        moveOver(panel, b, zone.topLeft());
        EXPECT_TRUE(panel->isInHoverZone());
        // For zones reaching the right or bottom edge this point is one pixel outside the button.
        // It still arrives, because the event is sent to the button directly.
        moveOver(panel, b, zone.bottomRight());
        EXPECT_TRUE(panel->isInHoverZone());
        // One pixel up and to the left of the zone, so both coordinates fail the test.
        moveOver(panel, b, zone.topLeft() - QPoint(1, 1));
        EXPECT_FALSE(panel->isInHoverZone());
    }
}

TEST(PTZPanelImages, ALookWithoutItsOwnImagesFallsBackToTheDefaultLook)
{
    ConfigGuard guard;
    struct Case {
        int oem;
        int skin;
        const char* folder;
    };
    // 840 solvane, 210 vorn_lumis, 0 standard.
    const Case cases[] = {
        {840, 2, "solvane/"}, {210, 1, "lumis/"}, {0, 1, "light/"}, {0, 2, "gray/"}, {0, 0, ""}, {0, 7, ""},
    };
    for (const Case& c : cases) {
        configuration.oemCode = c.oem;
        configuration.SKIN = c.skin;
        // The branding goes before the skin: 840 with skin 2 gives its own folder, not gray. An
        // unknown skin such as 7 ends at the default look, whose folder is empty.
        EXPECT_EQ(TileImages::lookFolder(), QLatin1String(c.folder)) << c.oem << " " << c.skin;
        // Every look has its own pad; a picture only the default look has comes from there.
        EXPECT_EQ(TileImages::path("ptz/ptz_up_p.png"), ":/OSTREL/images/" + QLatin1String(c.folder) + "ptz/ptz_up_p.png");
        // This picture exists in the default look only, so the path is the same for every case.
        EXPECT_EQ(TileImages::path("arrow.png"), ":/OSTREL/images/arrow.png");
    }
    // The last case left oemCode at 0, so skin 2 counts here and selects gray.
    configuration.SKIN = 2;
    // Found in neither place, the name comes back under the current look's folder rather than the
    // default one.
    EXPECT_EQ(TileImages::path("no/such.png"), ":/OSTREL/images/gray/no/such.png");

    ShownPanel shown;
    enter(shown.panel->button(UCPTZPanel::PTZ_LEFT));
    EXPECT_EQ(shown.panel->buttonImage(UCPTZPanel::PTZ_LEFT), ":/OSTREL/images/gray/ptz/ptz_left.png");
    // The path alone would not show that the picture loads; a filled icon does.
    EXPECT_FALSE(shown.panel->button(UCPTZPanel::PTZ_LEFT)->icon().isNull());
}
