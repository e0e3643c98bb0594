// The top bar: texts by position, their colours and layout, and its button row.
#include "NDWidget.h"
#include "TileTestSupport.h"
#include "UCInfoPanel.h"
#include "UCScreenBottomMenu.h"
#include "UCScreenMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

#include <functional>
#include <memory>

using namespace TileTest;

namespace {

// Checks the top bar in two settings. The TopBar tests put it on a plain 400 x 300 widget and read
// back texts, colours, visibility and rectangles, which are compared with widths measured here.
// The TopBarRow tests need a real tile, because the button row and the drop-down menu act on it;
// where calls have to arrive somewhere, fakes for the tab and the main window record them. The row
// does not exist until setMenuVisible(true), and functions read as not selected without it.
class TopBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        tile.resize(400, 300);
        bar = new UCScreenMenu(&tile);
    }
    int w(const QString& text) const
    {
        return QFontMetrics(QFont("Arial", 13, QFont::DemiBold)).boundingRect(text).width();
    }

    ConfigGuard guard;
    QWidget tile;
    UCScreenMenu* bar = nullptr;
};

// Builds a tile with no tab or main window behind it, enough for the tests of the row itself. The
// caller owns it; the width decides which buttons the row shows.
std::unique_ptr<NDWidget> makeTile(int width)
{
    auto tile = std::make_unique<NDWidget>(nullptr, IDPWidget::DISPLAY_PAINTER, IDPWidget::WIDGET_VIDEO, nullptr,
                                           IDPWidget::PANORAMA_HORIZONTAL, 1);
    tile->resize(width, 200);
    return tile;
}

} // namespace

TEST_F(TopBar, PositionsKeepTheirTextsAndMinusOneOnlyReads)
{
    bar->setText(UCScreenMenu::SITE_NAME, "A");
    bar->setText(UCScreenMenu::CHANNEL_TITLE, "B");
    bar->setText(UCScreenMenu::LIVE_EVENT, "Motion");
    bar->setText(UCScreenMenu::RECORD_MODE, "[C]");
    EXPECT_EQ(bar->getText(UCScreenMenu::SITE_AND_TITLE), "AB");
    EXPECT_EQ(bar->getText(UCScreenMenu::LIVE_EVENT), "Motion");
    EXPECT_EQ(bar->getText(UCScreenMenu::RECORD_MODE), "[C]");

    // Writes to the joined position and to 4, which holds no text, are dropped: the site name and
    // the title keep A and B.
    bar->setText(UCScreenMenu::SITE_AND_TITLE, "X");
    bar->setText(UCScreenMenu::POSITION(4), "Y");
    EXPECT_EQ(bar->getText(UCScreenMenu::SITE_NAME), "A");
    EXPECT_EQ(bar->getText(UCScreenMenu::CHANNEL_TITLE), "B");
    EXPECT_EQ(bar->getText(UCScreenMenu::POSITION(4)), "");
    EXPECT_FALSE(bar->isVisible(UCScreenMenu::SITE_AND_TITLE));
    EXPECT_FALSE(bar->isVisible(UCScreenMenu::POSITION(4)));
}

TEST_F(TopBar, RecordModeTagColourByContainedTag)
{
    struct Case {
        const char* text;
        QColor color;
    };
    // In order: each keeps the previous colour when it holds no tag.
    const Case cases[] = {
        {"none", QColor(255, 255, 0)},     {"x[M]y", QColor(50, 255, 50)},  {"[C+S]", QColor(150, 50, 0)},
        {"still none", QColor(150, 50, 0)}, {"[M+S]", QColor(255, 0, 255)}, {"[C+M]", QColor(0, 150, 255)},
        {"[S]", QColor(255, 150, 0)},       {"[C]", QColor(255, 255, 0)},
    };
    // One bar runs through all cases, so their order matters: "still none" expects the (150, 50,
    // 0) that [C+S] left behind. A tag counts wherever it stands in the text, as in x[M]y.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bar->setText(UCScreenMenu::RECORD_MODE, c.text);
        EXPECT_EQ(bar->recordModeColor(), c.color);
    }
}

TEST_F(TopBar, LiveEventColourByWholeWordAndOnlyOnChange)
{
    EXPECT_FALSE(bar->liveEventColor().isValid());
    bar->setText(UCScreenMenu::LIVE_EVENT, "Door");
    EXPECT_EQ(bar->liveEventColor(), QColor(50, 255, 50));
    bar->setText(UCScreenMenu::LIVE_EVENT, "Sensor");
    EXPECT_EQ(bar->liveEventColor(), QColor(255, 150, 0));
    bar->setText(UCScreenMenu::LIVE_EVENT, "Sensor 2");
    EXPECT_EQ(bar->liveEventColor(), QColor(255, 150, 0));
    bar->setText(UCScreenMenu::LIVE_EVENT, "Motion");
    EXPECT_EQ(bar->liveEventColor(), QColor(50, 255, 50));

    // The same word was green a moment ago. After setLiveEventFont(3) it comes out as (0, 150,
    // 255), so the colour does not depend on the word alone.
    bar->setLiveEventFont(3);
    bar->setText(UCScreenMenu::LIVE_EVENT, "Motion");
    EXPECT_EQ(bar->liveEventColor(), QColor(0, 150, 255));
}

// Both bars are as high as their font at every size, in any order of sizes and bars.
TEST_F(TopBar, BothBarsAreAsHighAsTheirFontAtEverySize)
{
    auto* bottom = new UCScreenBottomMenu(&tile);
    const int points[] = {11, 13, 18, 22, 36, 48};
    const auto measured = [](int size, QFont::Weight weight) {
        return QFontMetrics(QFont("Arial", size, weight)).boundingRect("heightSize").height();
    };
    bar->setFontSize(0);
    bottom->setFontSize(0);
    // The part of the height that does not come from the font. It is taken at size 0 and must be
    // the same at the other sizes: with a base of 7, a font 20 high gives a bar of 27.
    const int topBase = bar->barHeight() - measured(points[0], QFont::DemiBold);
    const int bottomBase = bottom->barHeight() - measured(points[0], QFont::Medium);
    // The sizes jump up and down, and both bars are set before either is read, so a height kept
    // from an earlier size or taken from the other bar shows up.
    for (int size : {5, 1, 4, 2, 3, 0, 5}) {
        SCOPED_TRACE(size);
        bar->setFontSize(size);
        bottom->setFontSize(size);
        EXPECT_EQ(bar->barHeight(), topBase + measured(points[size], QFont::DemiBold));
        EXPECT_EQ(bottom->barHeight(), bottomBase + measured(points[size], QFont::Medium));
    }
}

TEST_F(TopBar, TextsAreLaidOutFromBothEnds)
{
    const int P = 7;
    bar->setText(UCScreenMenu::SITE_NAME, "Site");
    bar->setText(UCScreenMenu::CHANNEL_TITLE, "Front door");
    bar->setText(UCScreenMenu::LIVE_EVENT, "Motion");
    bar->setText(UCScreenMenu::RECORD_MODE, "[C+M]");
    const int H = bar->barHeight();
    EXPECT_EQ(H, QFontMetrics(QFont("Arial", 13, QFont::DemiBold)).boundingRect("heightSize").height() + P);
    // The rectangle starts after the padding and includes 7 more behind the text: a name 30 wide
    // covers columns 7 to 43, and the title starts at n = 44.
    EXPECT_EQ(bar->textRect(UCScreenMenu::SITE_NAME), QRect(QPoint(P, 0), QPoint(2 * P + w("Site") - 1, H - 1)));
    const int n = 2 * P + w("Site");
    EXPECT_EQ(bar->textRect(UCScreenMenu::CHANNEL_TITLE),
              QRect(QPoint(n, 0), QPoint(n + P + w("Front door") - 1, H - 1)));
    const int R = 400;
    EXPECT_EQ(bar->textRect(UCScreenMenu::RECORD_MODE), QRect(QPoint(R - P - w("[C+M]"), 0), QPoint(R - 1, H - 1)));
    // Last column left of the tag. A tag 40 wide covers columns 353 to 399 and E is 352; an event
    // 50 wide then covers 296 to 352.
    const int E = R - P - w("[C+M]") - 1;
    EXPECT_EQ(bar->textRect(UCScreenMenu::LIVE_EVENT), QRect(QPoint(E - P - w("Motion") + 1, 0), QPoint(E, H - 1)));

    bar->setVisible(UCScreenMenu::RECORD_MODE, false);
    EXPECT_EQ(bar->textRect(UCScreenMenu::LIVE_EVENT).right(), R - 1);

    // The padding at the left edge belongs to the site name, so without it the title starts at 0
    // and not at 7.
    bar->setVisible(UCScreenMenu::SITE_NAME, false);
    EXPECT_EQ(bar->textRect(UCScreenMenu::CHANNEL_TITLE).left(), 0);
}

TEST_F(TopBar, ChannelTitleSwitchHidesTitleEventAndTag)
{
    bar->setVisible(UCScreenMenu::CHANNEL_TITLE, false);
    EXPECT_TRUE(bar->isVisible(UCScreenMenu::SITE_NAME));
    EXPECT_FALSE(bar->isVisible(UCScreenMenu::CHANNEL_TITLE));
    EXPECT_FALSE(bar->isVisible(UCScreenMenu::LIVE_EVENT));
    EXPECT_FALSE(bar->isVisible(UCScreenMenu::RECORD_MODE));
    bar->setVisible(UCScreenMenu::LIVE_EVENT, true);
    EXPECT_TRUE(bar->isVisible(UCScreenMenu::LIVE_EVENT));

    bar->setPlaybackMode(true);
    EXPECT_FALSE(bar->isVisible(UCScreenMenu::LIVE_EVENT));
    EXPECT_FALSE(bar->isVisible(UCScreenMenu::RECORD_MODE));
    // The tag was hidden together with the title before playback, yet it is visible afterwards:
    // leaving playback switches it on and does not restore the earlier state.
    bar->setPlaybackMode(false);
    EXPECT_TRUE(bar->isVisible(UCScreenMenu::RECORD_MODE));
}

TEST_F(TopBar, SettingsChooseTheInitialVisibility)
{
    configuration.SHOW_TEXT_SITENAME = false;
    configuration.SHOW_TEXT_CHANNEL_TITLE = false;
    // The settings are read at construction. Unlike setVisible, the title setting hides the title
    // alone; the event and the tag start visible.
    UCScreenMenu other(&tile);
    EXPECT_FALSE(other.isVisible(UCScreenMenu::SITE_NAME));
    EXPECT_FALSE(other.isVisible(UCScreenMenu::CHANNEL_TITLE));
    EXPECT_TRUE(other.isVisible(UCScreenMenu::LIVE_EVENT));
    EXPECT_TRUE(other.isVisible(UCScreenMenu::RECORD_MODE));
}

TEST_F(TopBar, FontSizeSteps)
{
    // A step above 5 falls back to 11, the size of step 0, and not to 48.
    const int expected[] = {11, 11, 13, 18, 22, 36, 48, 11};
    int i = 0;
    for (int step : {-1, 0, 1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(step);
        bar->setFontSize(step);
        EXPECT_EQ(bar->fontSize(), expected[i++]);
    }
}

TEST_F(TopBar, PlovarProfileDarkensTheBackground)
{
    bar->setFontSize(1);
    EXPECT_EQ(bar->bkColor(), QColor(0, 0, 0, 0));
    configuration.oemCode = 820;
    configuration.SHOW_TEXT_BACKGROUND = true;
    // Setting the same size once more is enough for the bar to take up the changed settings; the
    // background turns from transparent to black with an alpha of 50.
    bar->setFontSize(1);
    EXPECT_EQ(bar->bkColor(), QColor(0, 0, 0, 50));
}

TEST_F(TopBar, MenuHasFiveCheckableEntries)
{
    const QList<QAction*> entries = bar->menu()->actions();
    ASSERT_EQ(entries.size(), 5);
    const char* names[] = {"PTZ", "D-Zoom", "Capture", "Print", "Information"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(entries[i]->text(), names[i]);
        EXPECT_TRUE(entries[i]->isCheckable());
    }
}

TEST(TopBarRow, NarrowTilesShowOnlyTheDropDownAndClose)
{
    struct Case {
        int width;
        bool wide;
    };
    // 143 and 144 are the two sides of the width at which the row changes from the drop-down
    // button to the single buttons.
    for (const Case& c : {Case{143, false}, Case{144, true}, Case{400, true}}) {
        SCOPED_TRACE(c.width);
        auto tile = makeTile(c.width);
        UCScreenMenu* bar = tile->topMenu();
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(bar->isPanelPresent());
        bar->setMenuVisible(true);
        ASSERT_TRUE(bar->isPanelPresent());
        for (const char* name : {"pbInformation", "pbMenuPTZ", "pbMenuZoom", "pbMenuPrint", "pbMenuCapture"}) {
            auto* button = bar->findChild<QPushButton*>(name);
            ASSERT_NE(button, nullptr) << name;
            // isHidden tells what was asked of the button itself. The tile is never shown, so
            // isVisible would be false for all of them.
            EXPECT_EQ(!button->isHidden(), c.wide) << name;
        }
        EXPECT_EQ(bar->findChild<QPushButton*>("pbMenuDropDown")->isHidden(), c.wide);
        EXPECT_FALSE(bar->findChild<QPushButton*>("pbMenuClose")->isHidden());
    }
}

TEST(TopBarRow, FunctionStateNeedsTheRowAndReachesTheTile)
{
    auto tile = makeTile(400);
    UCScreenMenu* bar = tile->topMenu();
    QSignalSpy zoom(bar, &UCScreenMenu::signalZoomFunctionChange);

    tile->setFucntionStatus(UCScreenMenu::FUNC_DZOOM, true);
    EXPECT_EQ(zoom.count(), 1);
    EXPECT_TRUE(tile->isDigitalZoom());
    // The tile has switched to zoom, but isFunctionSelected answers from the row, which is not
    // there yet.
    EXPECT_FALSE(tile->isFunctionSelected(UCScreenMenu::FUNC_DZOOM));

    bar->setMenuVisible(true);
    tile->setFucntionStatus(UCScreenMenu::FUNC_DZOOM, true);
    EXPECT_TRUE(tile->isFunctionSelected(UCScreenMenu::FUNC_DZOOM));
    tile->setFucntionStatus(UCScreenMenu::FUNC_PTZ, true);
    EXPECT_TRUE(tile->isFunctionSelected(UCScreenMenu::FUNC_PTZ));
    EXPECT_TRUE(tile->isPTZMode());
    EXPECT_FALSE(tile->isFunctionSelected(UCScreenMenu::FUNC_ANALYSIS));
    EXPECT_FALSE(tile->isFunctionSelected(UCScreenMenu::FUNCTION(7)));
    tile->setFucntionStatus(UCScreenMenu::FUNCTION(7), true);

    // The row goes and comes back with the checked states of the menu entries.
    bar->setMenuVisible(false);
    EXPECT_FALSE(tile->isFunctionSelected(UCScreenMenu::FUNC_DZOOM));
    bar->setMenuVisible(true);
    EXPECT_TRUE(tile->isFunctionSelected(UCScreenMenu::FUNC_DZOOM));
}

TEST(TopBarRow, ButtonsCallTheTile)
{
    FakeTab tab;
    FakeMain main;
    IDPWidget* created = nullptr;
    ASSERT_TRUE(CreateDPWidget(&created, IDPWidget::DISPLAY_PAINTER, &main, IDPWidget::WIDGET_VIDEO, &tab, false,
                               IDPWidget::PANORAMA_HORIZONTAL, 1));
    auto* tile = dynamic_cast<NDWidget*>(created);
    tile->resize(400, 300);
    tile->topMenu()->setMenuVisible(true);
    tile->topMenu()->findChild<QPushButton*>("pbMenuCapture")->click();
    EXPECT_EQ(main.calls, QStringList{"Capture"});
    // Capturing hides the row.
    EXPECT_FALSE(tile->topMenu()->isPanelPresent());
    // Capture has hidden the row, so it has to be opened again before its close button can be
    // clicked.
    tile->topMenu()->setMenuVisible(true);
    tile->topMenu()->findChild<QPushButton*>("pbMenuClose")->click();
    EXPECT_EQ(tab.count("close"), 1);
    // Done by hand before tab and main go out of scope, as the tile was given both of them.
    DestroyDPWidget(&created);
}

TEST(TopBarRow, EveryButtonAndMenuEntryReachesItsSlotOfTheTile)
{
    struct Tile {
        FakeTab tab;
        FakeMain main;
        IDPWidget* created = nullptr;
        NDWidget* tile = nullptr;
        // A gtest ASSERT cannot be used in a constructor, so a failed creation leaves tile null
        // and the test checks for it.
        Tile()
        {
            if (CreateDPWidget(&created, IDPWidget::DISPLAY_PAINTER, &main, IDPWidget::WIDGET_VIDEO, &tab, false,
                               IDPWidget::PANORAMA_HORIZONTAL, 1))
                tile = dynamic_cast<NDWidget*>(created);
        }
        // Runs before the members are destroyed, so the fakes outlive the tile that was given
        // them.
        ~Tile() { DestroyDPWidget(&created); }
    };
    const struct {
        const char* button;
        const char* entry; // null: the drop-down menu has none
        std::function<bool(Tile&)> reached;
    } cases[] = {
        {"pbMenuPTZ", "PTZ", [](Tile& t) { return t.tile->isPTZMode(); }},
        {"pbMenuZoom", "D-Zoom", [](Tile& t) { return t.tile->isDigitalZoom(); }},
        {"pbMenuCapture", "Capture", [](Tile& t) { return t.main.calls == QStringList{"Capture"}; }},
        {"pbMenuPrint", "Print", [](Tile& t) { return t.main.calls == QStringList{"Print"}; }},
        {"pbInformation", "Information", [](Tile& t) { return t.tile->infoPanel() != nullptr; }},
        {"pbMenuClose", nullptr, [](Tile& t) { return t.tab.count("close") == 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        {
            Tile t;
            ASSERT_NE(t.tile, nullptr);
            t.tile->resize(400, 300);
            t.tile->topMenu()->setMenuVisible(true);
            auto* button = t.tile->topMenu()->findChild<QPushButton*>(c.button);
            ASSERT_NE(button, nullptr);
            // Checked before the click too, so a state that was there from the start cannot pass
            // for its effect.
            EXPECT_FALSE(c.reached(t));
            button->click();
            EXPECT_TRUE(c.reached(t)) << "by the button";
        }
        if (!c.entry)
            continue;
        // A new tile, so that nothing the button did can count for the menu entry. The row stays
        // closed: the entry works without it.
        Tile t;
        ASSERT_NE(t.tile, nullptr);
        t.tile->resize(400, 300);
        QAction* entry = nullptr;
        for (QAction* a : t.tile->topMenu()->menu()->actions())
            if (a->text() == QLatin1String(c.entry))
                entry = a;
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        EXPECT_TRUE(c.reached(t)) << "by the menu entry";
    }
}
