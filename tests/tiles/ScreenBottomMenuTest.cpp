// The bottom bar: texts and flags by position, layout from the right edge, band and texts drawn.
#include "TileTestSupport.h"
#include "UCScreenBottomMenu.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <QSignalSpy>

#include <functional>

using namespace TileTest;

namespace {

// Checks how the bottom bar of a tile handles its texts, flags, fonts and rectangles, on a plain
// 500 x 300 widget. The settings are fixed before the bar is built, because its flags start from
// them. Tests then set texts or flags and compare the resulting rectangles with widths measured
// here, or paint into an image and read pixels back. The date rectangle has its own rule: once
// wide enough, it stays put until the bar is laid out again.
class BottomBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bar takes its first flags from these settings, so they have to be in place before it
        // is created. PTZ and DZOOM start hidden.
        configuration.SHOW_TEXT_MODE = true;
        configuration.SHOW_TEXT_RESOLUTION = true;
        configuration.SHOW_TEXT_DATETIME = true;
        configuration.SHOW_TEXT_PTZ = false;
        configuration.SHOW_TEXT_DZOOM = false;
        configuration.SHOW_TEXT_BACKGROUND = true;
        tile.resize(500, 300);
        bar = new UCScreenBottomMenu(&tile);
    }
    // Expected width of a text in the font the bar starts with. It holds only while the bar stays
    // at 13 points; the test that measures at other sizes uses the bar's own font.
    int w(const QString& text) const
    {
        return QFontMetrics(QFont("Tahoma", 13, QFont::Medium)).boundingRect(QRect(), Qt::AlignLeft, text).width();
    }

    ConfigGuard guard;
    QWidget tile;
    UCScreenBottomMenu* bar = nullptr;
};

} // namespace

TEST_F(BottomBar, TextsForPositionsZeroToFiveAndFlagsToSix)
{
    const UCScreenBottomMenu::POSITION texts[] = {UCScreenBottomMenu::MODE, UCScreenBottomMenu::PTZ,
                                                  UCScreenBottomMenu::RECORDING, UCScreenBottomMenu::DZOOM,
                                                  UCScreenBottomMenu::DATETIME, UCScreenBottomMenu::RESOLUTION};
    for (UCScreenBottomMenu::POSITION pos : texts) {
        bar->setText(pos, QString("text %1").arg(int(pos)));
        EXPECT_EQ(bar->getText(pos), QString("text %1").arg(int(pos)));
    }
    bar->setText(UCScreenBottomMenu::BACKGROUND, "band");
    EXPECT_EQ(bar->getText(UCScreenBottomMenu::BACKGROUND), "");
    EXPECT_EQ(bar->getText(UCScreenBottomMenu::POSITION(-1)), "");

    for (int pos = 0; pos <= 6; ++pos) {
        SCOPED_TRACE(pos);
        bar->setVisible(UCScreenBottomMenu::POSITION(pos), false);
        EXPECT_FALSE(bar->isVisible(UCScreenBottomMenu::POSITION(pos)));
        bar->setVisible(UCScreenBottomMenu::POSITION(pos), true);
        EXPECT_TRUE(bar->isVisible(UCScreenBottomMenu::POSITION(pos)));
    }
    // One past the last flag: the write is dropped and the read answers false.
    bar->setVisible(UCScreenBottomMenu::POSITION(7), true);
    EXPECT_FALSE(bar->isVisible(UCScreenBottomMenu::POSITION(7)));
}

TEST_F(BottomBar, InitialFlagsComeFromTheSettings)
{
    EXPECT_TRUE(bar->isVisible(UCScreenBottomMenu::MODE));
    EXPECT_FALSE(bar->isVisible(UCScreenBottomMenu::PTZ));
    EXPECT_TRUE(bar->isVisible(UCScreenBottomMenu::RECORDING));
    EXPECT_FALSE(bar->isVisible(UCScreenBottomMenu::DZOOM));
    EXPECT_TRUE(bar->getText(UCScreenBottomMenu::DATETIME).endsWith(QString(9, ' ')));
    configuration.SHOW_TEXT_MODE = false;
    configuration.SHOW_TEXT_DZOOM = true;
    UCScreenBottomMenu other(&tile);
    EXPECT_FALSE(other.isVisible(UCScreenBottomMenu::MODE));
    EXPECT_TRUE(other.isVisible(UCScreenBottomMenu::DZOOM));
}

TEST_F(BottomBar, RightGroupIsLaidOutFromTheRightEdge)
{
    const int W = 500, Ht = 300, P = 7;
    // PTZ and DZOOM start hidden here, and a hidden text takes no room, so they are switched on to
    // have all five texts in the row.
    for (int pos = 0; pos <= 3; ++pos)
        bar->setVisible(UCScreenBottomMenu::POSITION(pos), true);
    bar->setText(UCScreenBottomMenu::MODE, "PLAY");
    bar->setText(UCScreenBottomMenu::RESOLUTION, "1920 x 1080");
    bar->setText(UCScreenBottomMenu::DZOOM, "D-ZOOM");
    bar->setText(UCScreenBottomMenu::RECORDING, "Recording");
    bar->setText(UCScreenBottomMenu::PTZ, "PTZ");
    const int H = bar->barHeight();
    // A QRect made from two points includes both, hence the - 1: a bar H high covers rows 300 - H
    // to 299.
    auto span = [&](int x1, int x2) { return QRect(QPoint(x1, Ht - H), QPoint(x2, Ht - 1)); };

    // MODE touches the right edge and has padding on both sides. With a word 40 wide, e is 500 -
    // 40 - 14 = 446 and the rectangle covers columns 446 to 499.
    int e = W - w("PLAY") - 2 * P;
    EXPECT_EQ(bar->textRect(UCScreenBottomMenu::MODE), span(e, W - 1));
    // Listed in layout order, from right to left. Each next text ends just before its neighbour
    // and adds padding on its left only: with e at 446, a text 80 wide covers columns 359 to 445,
    // and e moves on to 359.
    for (auto [pos, text] : {std::pair{UCScreenBottomMenu::RESOLUTION, "1920 x 1080"},
                             std::pair{UCScreenBottomMenu::DZOOM, "D-ZOOM"},
                             std::pair{UCScreenBottomMenu::RECORDING, "Recording"},
                             std::pair{UCScreenBottomMenu::PTZ, "PTZ"}}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(bar->textRect(pos), span(e - P - w(text), e - 1));
        e -= P + w(text);
    }

    // The padding at the edge stays when MODE is gone: DZOOM, now rightmost, ends at column 500 -
    // 7 - 1 = 492 instead of 499.
    bar->setVisible(UCScreenBottomMenu::MODE, false);
    bar->setVisible(UCScreenBottomMenu::RESOLUTION, false);
    EXPECT_EQ(bar->textRect(UCScreenBottomMenu::DZOOM).right(), W - P - 1);
}

TEST_F(BottomBar, DateRectangleSettlesOnceWideEnough)
{
    const int P = 7;
    const QString date = "2024/01/31 12:00:00";
    // The first text (now, padded) is already wide: a new text alone does not move the rectangle.
    const QRect initial = bar->textRect(UCScreenBottomMenu::DATETIME);
    // From 100 wide on, the rectangle stays as it is when a new date arrives; below that, the
    // comparison after setText would not test this rule.
    ASSERT_GE(initial.width(), 100);
    bar->setText(UCScreenBottomMenu::DATETIME, date);
    EXPECT_EQ(bar->textRect(UCScreenBottomMenu::DATETIME), initial);
    bar->resetTextRect();
    const QRect settled = bar->textRect(UCScreenBottomMenu::DATETIME);
    ASSERT_GE(settled.width(), 100);
    EXPECT_EQ(settled.left(), P);
    // Room for a frame rate only while the dates carry one.
    EXPECT_EQ(settled.right(), P + w(date) - 1);
    const SettingsGuard keep(configuration.SHOW_TEXT_FPS);
    // With this setting on, room for the rates is added although the date text holds none.
    configuration.SHOW_TEXT_FPS = true;
    bar->resetTextRect();
    EXPECT_EQ(bar->textRect(UCScreenBottomMenu::DATETIME).right(), P + w(date) + w("(30/30f)") - 1);
    configuration.SHOW_TEXT_FPS = false;
    bar->resetTextRect();
    ASSERT_EQ(bar->textRect(UCScreenBottomMenu::DATETIME), settled);

    // Rates coming to dates that had none lay the rectangle out once; later texts leave it.
    bar->setText(UCScreenBottomMenu::DATETIME, date + " (30/30f)");
    const QRect withRates = bar->textRect(UCScreenBottomMenu::DATETIME);
    EXPECT_EQ(withRates.right(), P + w(date + " (30/30f)") + w("(30/30f)") - 1);
    bar->setText(UCScreenBottomMenu::DATETIME, date + " (30/30f) and much more text");
    EXPECT_EQ(bar->textRect(UCScreenBottomMenu::DATETIME), withRates);
    // A new mode word lays out the whole bar, so the date rectangle now takes in the longer text
    // it had ignored.
    bar->setText(UCScreenBottomMenu::MODE, "LIVE");
    EXPECT_GT(bar->textRect(UCScreenBottomMenu::DATETIME).width(), withRates.width());

    // A short rectangle still follows its text.
    bar->setText(UCScreenBottomMenu::DATETIME, "");
    bar->resetTextRect();
    const int narrow = bar->textRect(UCScreenBottomMenu::DATETIME).width();
    // Under 100 the rectangle is not settled, so the setText below moves it without a call to
    // resetTextRect.
    ASSERT_LT(narrow, 100);
    bar->setText(UCScreenBottomMenu::DATETIME, date);
    EXPECT_EQ(bar->textRect(UCScreenBottomMenu::DATETIME), settled);
}

TEST_F(BottomBar, FontSizeSteps)
{
    // Steps 0 to 5 give the sizes 11 to 48. A step out of range falls back to 11, also above the
    // top, where 9 gives 11 and not 48.
    const int expected[] = {11, 11, 13, 18, 22, 36, 48, 11};
    int i = 0;
    for (int step : {-1, 0, 1, 2, 3, 4, 5, 9}) {
        SCOPED_TRACE(step);
        bar->setFontSize(step);
        EXPECT_EQ(bar->fontSize(), expected[i++]);
    }
}

TEST_F(BottomBar, BandIsFilledOnlyWhileItsFlagIsSet)
{
    QImage canvas(500, 300, QImage::Format_ARGB32);
    auto paint = [&] {
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        bar->drawBk(&painter);
    };
    // Fully opaque, so the pixels read back equal this colour with no white mixed in.
    bar->setBkColor(QColor(0, 0, 255, 255));
    paint();
    const int H = bar->barHeight();
    // The top and bottom rows of the band are blue and the row above it is still white, which
    // fixes its height at barHeight().
    EXPECT_EQ(canvas.pixelColor(250, 300 - H), QColor(0, 0, 255));
    EXPECT_EQ(canvas.pixelColor(250, 299), QColor(0, 0, 255));
    EXPECT_EQ(canvas.pixelColor(250, 300 - H - 1), QColor(Qt::white));

    bar->setVisible(UCScreenBottomMenu::BACKGROUND, false);
    paint();
    EXPECT_EQ(canvas.pixelColor(250, 299), QColor(Qt::white));
}

TEST_F(BottomBar, RecordingMarkerIsRedAndDrawnLast)
{
    bar->setVisible(UCScreenBottomMenu::MODE, false);
    bar->setVisible(UCScreenBottomMenu::RESOLUTION, false);
    bar->setVisible(UCScreenBottomMenu::DATETIME, false);
    // Solid blocks give large areas of pure colour; thin letters would be mostly blended edge
    // pixels.
    bar->setText(UCScreenBottomMenu::RECORDING, QString(8, QChar(0x2588))); // full blocks
    QImage canvas(500, 300, QImage::Format_ARGB32);
    canvas.fill(Qt::black);
    {
        // The painter has to end before the image is read, hence the block around it.
        QPainter painter(&canvas);
        bar->drawText(&painter);
    }
    const QRect r = bar->textRect(UCScreenBottomMenu::RECORDING);
    int red = 0, yellow = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = canvas.pixelColor(x, y);
            // A true comparison adds 1. Pure red (255, 0, 0) counts as red and (255, 255, 0) as
            // yellow; a green value from 80 to 150 counts as neither.
            red += c.red() > 200 && c.green() < 80;
            yellow += c.red() > 200 && c.green() > 150;
        }
    }
    EXPECT_GT(red, 0);
    EXPECT_EQ(yellow, 0);
}

// Each text lies inside the rectangle laid out for it, as drawn, at every font size: neighbours
// laid out side by side never overlap on the screen.
TEST_F(BottomBar, EveryTextIsDrawnInsideItsRectangleAtEveryFontSize)
{
    using P = UCScreenBottomMenu;
    configuration.SHOW_TEXT_PTZ = true;
    configuration.SHOW_TEXT_DZOOM = true;
    QWidget wide;
    wide.resize(3000, 300);
    UCScreenBottomMenu wideBar(&wide);
    const struct {
        P::POSITION pos;
        const char* text;
    } texts[] = {{P::MODE, "PLAY"},       {P::RESOLUTION, "1920 x 1080"}, {P::DZOOM, "D-ZOOM"},
                 {P::RECORDING, "Recording"}, {P::PTZ, "PTZ"},           {P::DATETIME, "2024/03/01 10:01:52"}};
    for (int font = 0; font < 6; ++font) {
        wideBar.setFontSize(font);
        for (const auto& t : texts)
            wideBar.setText(t.pos, QString::fromLatin1(t.text));
        // A new date alone does not move a settled rectangle, so the layout is asked for
        // explicitly.
        wideBar.resetTextRect();
        const QFontMetrics metrics(wideBar.textFont());
        for (const auto& t : texts) {
            SCOPED_TRACE(testing::Message() << "font " << font << ", " << t.text);
            const QRect r = wideBar.textRect(t.pos);
            // The date starts at the left of its rectangle and the others are centred, so the
            // flags decide where a text lands.
            const int flags = t.pos == P::DATETIME ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
            // The result may be wider than r: a centred text that is too long sticks out on both
            // sides, so both ends are compared.
            const QRect drawn = metrics.boundingRect(r, flags, wideBar.drawnText(t.pos));
            EXPECT_GE(drawn.left(), r.left());
            EXPECT_LE(drawn.right(), r.right());
        }
    }
}

TEST_F(BottomBar, ATextOutOfRoomKeepsItsOwnersSwitchButTakesNoRoom)
{
    using P = UCScreenBottomMenu;
    bar->setText(P::RECORDING, "Recording");
    bar->setText(P::RESOLUTION, "1920 x 1080");
    // Taken while RECORDING still has room. RESOLUTION lies to its right in the layout, so it must
    // not move when RECORDING drops out.
    const QRect resolution = bar->textRect(P::RESOLUTION);
    bar->setOutOfRoom(P::RECORDING, true);
    // Being switched on and being drawn are separate: a text is drawn only if its owner has it on
    // and it has room.
    EXPECT_TRUE(bar->isVisible(P::RECORDING));
    EXPECT_FALSE(bar->isDrawn(P::RECORDING));
    EXPECT_EQ(bar->textRect(P::RECORDING), QRect());
    EXPECT_EQ(bar->textRect(P::RESOLUTION), resolution);
    // The owner switches it off and on meanwhile; given room again it shows as the owner left it.
    bar->setVisible(P::RECORDING, false);
    bar->setOutOfRoom(P::RECORDING, false);
    EXPECT_FALSE(bar->isDrawn(P::RECORDING));
    bar->setVisible(P::RECORDING, true);
    EXPECT_TRUE(bar->isDrawn(P::RECORDING));
    EXPECT_FALSE(bar->textRect(P::RECORDING).isNull());
}

TEST_F(BottomBar, RectangleChangesAreAnnouncedButNotEachNewDate)
{
    using P = UCScreenBottomMenu;
    QSignalSpy changes(bar, &UCScreenBottomMenu::signalTextRectChanged);
    bar->setText(P::DATETIME, "2024/03/01 10:01:52");
    bar->resetTextRect();
    changes.clear();
    // The steps run in this order on one bar and build on each other, so a step added in between
    // changes what the later ones start from.
    const struct {
        const char* what;
        std::function<void()> act;
        bool announced;
    } steps[] = {
        {"next date", [&] { bar->setText(P::DATETIME, "2024/03/01 10:01:53"); }, false},
        {"same mode word", [&] { bar->setText(P::MODE, bar->getText(P::MODE)); }, false},
        {"new mode word", [&] { bar->setText(P::MODE, "No Data"); }, true},
        {"resolution hidden", [&] { bar->setVisible(P::RESOLUTION, false); }, true},
        {"bigger font", [&] { bar->setFontSize(5); }, true},
        {"tile narrower", [&] { tile.resize(300, 300); bar->resetTextRect(); }, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        changes.clear();
        s.act();
        EXPECT_EQ(!changes.isEmpty(), s.announced);
    }
}

TEST_F(BottomBar, ADateTooWideForItsTileIsDrawnWithoutItsFrameRates)
{
    using P = UCScreenBottomMenu;
    const QString date = "2024/03/01 10:01:52";
    bar->setText(P::DATETIME, date + " (30/30f)");
    EXPECT_EQ(bar->drawnText(P::DATETIME), date + " (30/30f)");
    // The width is the left padding of 7 plus the date with its rates, which leaves nothing for
    // the texts at the right. The rates are then dropped from what is drawn.
    tile.resize(7 + w(date + " (30/30f)"), 300);
    bar->resetTextRect();
    EXPECT_EQ(bar->drawnText(P::DATETIME), date);
    // No frame rates to leave out: the date as it is.
    bar->setText(P::DATETIME, date);
    EXPECT_EQ(bar->drawnText(P::DATETIME), date);
}
