// The playback bar: its buttons' relays through the tile, its play button look, and how the
// painter tile creates, shows and checks it.
#include "NDWidget.h"
#include "PlayModeSite.h"
#include "TileTestSupport.h"
#include "UCScreenMenuSub.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>

using namespace TileTest;

namespace {

// Drives the playback bar in two settings: on a real NDWidget tile, and alone on a plain QWidget
// for its look and geometry. Clicks travel from a bar button through the tile to FakeMain, which
// records them; state set on the tile travels the other way and is read back from tooltips, icons
// and checked flags. Tests of visibility show the parent first, because isVisible() is false under
// a hidden ancestor. The configuration object is shared by the whole program, so tests that change
// it hold a ConfigGuard.
const QString kPlayIcons = QStringLiteral(":/OSTREL/images/vorn/btn_play/");

std::unique_ptr<NDWidget> makeTile(QWidget* tab, QMainWindow* main)
{
    // The tile keeps using both the tab and the main window it is given, so the caller must let
    // them outlive the returned pointer.
    auto tile = std::make_unique<NDWidget>(main, IDPWidget::DISPLAY_PAINTER, IDPWidget::WIDGET_VIDEO, tab,
                                           IDPWidget::PANORAMA_HORIZONTAL, 1);
    tile->setGeometry(QRect(0, 0, 640, 480));
    return tile;
}

// QIcon has no equality operator, so icons are compared as pixels. QImage compares size and format
// as well as content, hence the fixed 32 x 32 request and the conversion to one format.
QImage iconImage(const QIcon& icon)
{
    return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Goes through QIcon like iconImage() does, so both sides of a comparison are scaled by the same
// code.
QImage fileImage(const QString& path)
{
    return QIcon(path).pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Sends a move with no button held, at p in the widget's own coordinates. sendEvent() delivers
// synchronously, so the tile has already reacted when this returns; the real cursor is not moved.
void moveTo(QWidget* w, QPoint p)
{
    QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

class PlaybackTile : public ::testing::Test {
protected:
    // Switching playback on does not yet create a bar; asking menuSub() for it does, without any
    // pointer move. The fatal assertion makes the framework skip the test body, so tests can use
    // bar without checking it.
    void SetUp() override
    {
        tile = makeTile(&tab, &main);
        tile->setPlaybackMode(true);
        bar = tile->menuSub();
        ASSERT_NE(bar, nullptr);
    }
    ConfigGuard guard;
    FakeTab tab;
    FakeMain main;
    // Members are destroyed in reverse order, so the tile goes while the tab, the main window and
    // the guard still exist. Declared above them, it would be left with pointers to destroyed
    // objects.
    std::unique_ptr<NDWidget> tile;
    // Not owned here. Any later setPlaybackMode() call deletes this bar, after which the pointer
    // dangles and menuSub() has to be asked again.
    UCScreenMenuSub* bar = nullptr;
};

} // namespace

TEST_F(PlaybackTile, EveryButtonReachesTheMainWindowThroughTheTile)
{
    struct Case {
        const char* button;
        const char* call;
    };
    // Play maps to the single call PauseContinue. The zoom button is absent because it acts on the
    // tile itself, not on the main window.
    const Case cases[] = {
        {"pbSubBack10s", "Back10"},   {"pbSubBackFast", "RW"},        {"pbSubBackFrame", "BFrame"},
        {"pbSubPlay", "PauseContinue"}, {"pbSubFwdFrame", "FFrame"},  {"pbSubFwdFast", "FW"},
        {"pbSubFwd10s", "Fwd10"},     {"pbSubExportImage", "Capture"}, {"pbSubExportVideo", "Export"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        QPushButton* button = bar->button(c.button);
        ASSERT_NE(button, nullptr);
        // Cleared per button so the comparison sees one click only. Comparing the whole list also
        // catches a button wired twice, which would give two entries.
        main.calls.clear();
        button->click();
        EXPECT_EQ(main.calls, QStringList{c.call});
    }
    EXPECT_EQ(main.lastTile, tile.get());
    EXPECT_EQ(main.lastTab, &tab);
}

TEST_F(PlaybackTile, PlayButtonAlwaysDeliversFalseSoTheTilePauses)
{
    // The play button is not checkable, so clicked(bool) carries false whichever look
    // setPlayback() chose. The tile reads that false as a pause, which is why its play signal is
    // expected to stay silent.
    QSignalSpy clicked(bar->playButton(), &QPushButton::clicked);
    QSignalSpy pause(tile.get(), &NDWidget::signalPause);
    QSignalSpy play(tile.get(), &NDWidget::signalPlay);
    for (bool playing : {true, false, true}) {
        bar->setPlayback(playing);
        bar->playButton()->click();
    }
    // Fatal, because the loop below would check nothing if the spy had recorded no clicks.
    ASSERT_EQ(clicked.count(), 3);
    for (const QList<QVariant>& args : clicked)
        EXPECT_FALSE(args.at(0).toBool());
    EXPECT_EQ(pause.count(), 3);
    EXPECT_EQ(play.count(), 0);
    // The tile's own relay shows the play icon again after a pause.
    EXPECT_EQ(bar->playButton()->toolTip(), "Play");
}

TEST_F(PlaybackTile, ZoomButtonSwitchesTheTilesZoomAndTheTileKeepsBothButtonsInStep)
{
    bar->button("pbSubZoom")->click();
    EXPECT_TRUE(tile->isDigitalZoom());
    EXPECT_TRUE(bar->button("pbSubZoom")->isChecked());
    // Called on the tile rather than by a click, so the button can only become unchecked if the
    // tile passes its state on to the bar.
    tile->slotZoomClicked(false);
    EXPECT_FALSE(bar->button("pbSubZoom")->isChecked());

    // The recording text in the bottom bar and the check mark on the export button are one state:
    // showing or hiding the text must move the mark.
    tile->setBottomTextVisible(UCScreenBottomMenu::RECORDING, true);
    EXPECT_TRUE(bar->button("pbSubExportVideo")->isChecked());
    tile->setBottomTextVisible(UCScreenBottomMenu::RECORDING, false);
    EXPECT_FALSE(bar->button("pbSubExportVideo")->isChecked());
}

// Opening a tile builds no playback bar; the first pointer over its lower part does, and the bar
// then shows what the tile set while it did not exist yet.
TEST(PlaybackBar, BarBuiltAtTheFirstPointerShowsWhatTheTileSetBefore)
{
    struct Case {
        const char* what;
        bool playing;
        bool zoom;
        bool recording;
    };
    const Case cases[] = {
        {"playing, zoomed, recording", true, true, true},
        {"paused, nothing checked", false, false, false},
        {"playing, recording only", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigGuard guard;
        FakeTab tab;
        FakeMain main;
        tab.resize(640, 480);
        tab.show();
        std::unique_ptr<NDWidget> tile = makeTile(&tab, &main);
        tile->show();
        tile->setPlaybackMode(true);
        // These three calls arrive while no bar exists, so the tile has to remember them and hand
        // them over when it builds one.
        tile->setPlaybackIcon(c.playing);
        tile->slotZoomClicked(c.zoom);
        tile->setBottomTextVisible(UCScreenBottomMenu::RECORDING, c.recording);
        // Looks with findChild() because menuSub() would itself build the bar and spoil the check.
        EXPECT_EQ(tile->findChild<UCScreenMenuSub*>(), nullptr) << "the open builds no bar";

        // For a height of 480 the zone starts below 480 / 2 - 50 = 190, so y = 300 lies inside it.
        moveTo(tile.get(), QPoint(100, 300));
        auto* bar = tile->findChild<UCScreenMenuSub*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->playButton()->toolTip(), c.playing ? "Pause" : "Play");
        EXPECT_EQ(iconImage(bar->playButton()->icon()),
                  fileImage(kPlayIcons + (c.playing ? "bt_pause_nor_128.png" : "bt_play_nor_128.png")));
        EXPECT_EQ(bar->button("pbSubZoom")->isChecked(), c.zoom);
        EXPECT_EQ(bar->button("pbSubExportVideo")->isChecked(), c.recording);
        // Once a bar exists, menuSub() must return that one and not build a second.
        EXPECT_EQ(tile->menuSub(), bar);

        // Out of playback the pointer builds none.
        tile->setPlaybackMode(false);
        // The same point that built the bar before. Finding none shows both that leaving playback
        // deleted the old bar and that the move made no new one.
        moveTo(tile.get(), QPoint(100, 300));
        EXPECT_EQ(tile->findChild<UCScreenMenuSub*>(), nullptr);
    }
}

TEST(PlaybackBar, PlaybackLookFollowsBrandingAndSkin)
{
    struct Case {
        int oem;
        int skin;
        const char* folder;
    };
    // Codes as CConfiguration maps them to profile texts.
    const Case cases[] = {
        {840, 2, "solvane/"}, {210, 1, "lumis/"}, {-1, 0, ""}, {-1, 1, "light/"}, {-1, 2, "gray/"}, {-1, 5, ""},
    };
    ConfigGuard guard;
    QWidget tile;
    // One bar serves all cases, so the folder has to be looked up at each setPlayback() call and
    // not once at construction.
    UCScreenMenuSub bar(&tile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        configuration.oemCode = c.oem;
        configuration.SKIN = c.skin;
        bar.setPlayback(true);
        const QString sheet = bar.playButton()->styleSheet();
        // The folder sits directly between images/ and the file name, so for an empty folder a
        // sheet that names gray/ or light/ does not match.
        EXPECT_TRUE(sheet.contains(QStringLiteral("url(:/OSTREL/images/%1bt_hover_100_50.png)").arg(c.folder)))
            << sheet.toStdString();
        EXPECT_TRUE(sheet.contains(QStringLiteral("url(:/OSTREL/images/%1bt_press_100_50.png)").arg(c.folder)));
    }
}

TEST(PlaybackBar, PlayButtonShowsPauseWhilePlaying)
{
    QWidget tile;
    UCScreenMenuSub bar(&tile);
    QPushButton* play = bar.playButton();
    // The playing state is carried by icon and tooltip alone; it must never turn into a checked
    // state, since clicked(bool) would then start to deliver true.
    EXPECT_FALSE(play->isCheckable());
    bar.setPlayback(true);
    EXPECT_EQ(play->toolTip(), "Pause");
    EXPECT_EQ(iconImage(play->icon()), fileImage(kPlayIcons + "bt_pause_nor_128.png"));
    EXPECT_FALSE(play->isChecked());
    bar.setPlayback(false);
    EXPECT_EQ(play->toolTip(), "Play");
    EXPECT_EQ(iconImage(play->icon()), fileImage(kPlayIcons + "bt_play_nor_128.png"));
}

TEST(PlaybackBar, VisibleOnlyWhenBothFlagsAreSet)
{
    QWidget tile;
    tile.resize(640, 480);
    tile.show();
    UCScreenMenuSub bar(&tile);
    // Each row holds the two flags and the expected visibility, which is their logical AND. The
    // rows with one flag follow a row that left the bar shown or hidden, so each call must set the
    // state afresh.
    const bool cases[][3] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        bar.setMenuVisible(c[0], c[1]);
        EXPECT_EQ(bar.isVisible(), c[2]) << c[0] << c[1];
    }
}

// Listed from left to right as they stand in the bar. The side-by-side test relies on this order
// when it compares each button with the one before it.
const char* const kBarButtons[] = {"pbSubBack10s", "pbSubBackFast", "pbSubBackFrame",   "pbSubPlay",
                                   "pbSubFwdFrame", "pbSubFwdFast",  "pbSubFwd10s",      "pbSubZoom",
                                   "pbSubExportImage", "pbSubExportVideo"};

TEST(PlaybackBar, EmptyIconSizeIsASquareAsHighAsTheBarWhereTheWidthAllows)
{
    QWidget tile;
    UCScreenMenuSub bar(&tile);
    // Ten icons could each be 1000 / 10 = 100 wide, so the height of 60 is the tighter limit and
    // gives 60 x 60. At a width of 400 the limit becomes at most 40.
    bar.resize(1000, 60);
    bar.setIconSize(QSize(0, 0));
    for (const char* name : kBarButtons)
        EXPECT_EQ(bar.button(name)->iconSize(), QSize(60, 60)) << name;
    // A narrow bar: ten icons within its width, still square.
    bar.resize(400, 60);
    bar.setIconSize(QSize(0, 0));
    const QSize narrow = bar.button("pbSubPlay")->iconSize();
    EXPECT_GT(narrow.width(), 0);
    EXPECT_LE(10 * narrow.width(), 400);
    for (const char* name : kBarButtons)
        EXPECT_EQ(bar.button(name)->iconSize(), QSize(narrow.width(), narrow.width())) << name;
    // Only a size with both sides zero asks the bar to work one out. With one side set, the size
    // is taken literally, even though QSize::isEmpty() is true for it as well.
    bar.setIconSize(QSize(0, 30));
    for (const char* name : kBarButtons)
        EXPECT_EQ(bar.button(name)->iconSize(), QSize(0, 30)) << name;
}

// A shown bar on a tile of one, four or nine screens keeps its ten buttons side by side inside
// the tile, each as wide as its icon.
TEST(PlaybackBar, ButtonsFitSideBySideOnTheTile)
{
    for (const QSize tile : {QSize(824, 620), QSize(410, 305), QSize(272, 200)}) {
        QWidget host;
        host.resize(tile);
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(0, 0, 0, 0);
        column->addStretch(1);
        auto* bar = new UCScreenMenuSub(&host);
        column->addWidget(bar, 0, Qt::AlignBottom);
        bar->show();
        host.show();
        // The layout must give the bar its real width before setIconSize() derives a size from it.
        // The second pass lets the buttons take their places with the new icons.
        QApplication::processEvents();
        bar->setIconSize(QSize(0, 0));
        QApplication::processEvents();
        // Starts at -1 so the first button may begin at x = 0. QRect::right() is the last column
        // inside the rectangle, so touching buttons still pass: a button covering 0 to 26 allows
        // the next to start at 27.
        int right = -1;
        for (const char* name : kBarButtons) {
            QPushButton* b = bar->button(name);
            const QRect r(b->mapTo(&host, QPoint(0, 0)), b->size());
            EXPECT_GE(r.width(), b->iconSize().width()) << name << " on " << tile.width();
            EXPECT_GT(r.left(), right) << name << " on " << tile.width();
            EXPECT_LT(r.right(), tile.width()) << name << " on " << tile.width();
            right = r.right();
        }
    }
}

TEST(PlaybackBar, TextOperationsAreInert)
{
    QWidget tile;
    UCScreenMenuSub bar(&tile);
    bar.setText(UCScreenMenuSub::POSITION_NONE, "x");
    bar.setVisible(UCScreenMenuSub::POSITION_NONE, true);
    bar.setFontSize(3);
    // Text set on the bar is not kept, so reading it back gives an empty string.
    EXPECT_EQ(bar.getText(UCScreenMenuSub::POSITION_NONE), QString());
    EXPECT_FALSE(bar.isVisible());
}

TEST(PlaybackBar, ButtonsOfAnUnrelatedParentStayUnwired)
{
    // A plain parent has none of the tile's members: clicks go nowhere and nothing breaks.
    QWidget parent;
    UCScreenMenuSub bar(&parent);
    for (QPushButton* b : bar.findChildren<QPushButton*>())
        b->click();
    // There is no value to compare; the test passes by getting through all the clicks.
    SUCCEED();
}

TEST_F(PlaybackTile, BarLivesExactlyAsLongAsPlaybackMode)
{
    EXPECT_TRUE(bar->isHidden());
    // A QPointer turns null when its object is deleted, which the fixture's raw bar pointer cannot
    // show. It is read right after the call, so the deletion has to be immediate and not deferred
    // to the event loop.
    QPointer<UCScreenMenuSub> first = bar;
    tile->setPlaybackMode(true);
    EXPECT_TRUE(first.isNull()) << "a rebuild deletes the old bar";
    QPointer<UCScreenMenuSub> second = tile->menuSub();
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(second->toolTip(), QString());
    // A rebuilt bar begins with the look of a playing tile.
    EXPECT_EQ(second->playButton()->toolTip(), "Pause");
    tile->setPlaybackMode(false);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(tile->menuSub(), nullptr);
}

TEST_F(PlaybackTile, PointerInTheLowerPartShowsTheBarAndStartsThePlayCheck)
{
    tab.resize(640, 480);
    tab.show();
    tile->show();
    // A fixed height of 90 keeps the size rule out of this test: three bar heights are 270, which
    // fits into 480.
    bar->resize(640, 90);
    struct Case {
        int y;
        bool shown;
    };
    // Zone: height / 2 - 50 < y < height.
    const Case cases[] = {{300, true}, {191, true}, {190, false}, {479, true}, {10, false}};
    // The order matters: 191 shows the bar, and 190, just outside the zone, must hide it again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        moveTo(tile.get(), QPoint(100, c.y));
        EXPECT_EQ(bar->isVisible(), c.shown);
        // Without a site the play check stops its timer at once.
        EXPECT_FALSE(tile->isPlayCheckRunning());
    }

    PlayModeSite site;
    tile->setSiteInfo(&site, 0, 0);
    moveTo(tile.get(), QPoint(100, 300));
    EXPECT_TRUE(tile->isPlayCheckRunning());
    // The move itself asks the site once, before the timer has had a chance to fire.
    EXPECT_EQ(site.playModeCalls, 1);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(tile.get(), &leave);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(tile->isPlayCheckRunning());
    // The site is a local and dies before the fixture's tile, so the tile must let go of it first.
    tile->setSiteInfo(nullptr, -1, 0);
}

TEST_F(PlaybackTile, BarStaysHiddenOverASmallTile)
{
    tab.resize(640, 480);
    tab.show();
    tile->show();
    tile->setGeometry(QRect(0, 0, 320, 240));
    bar->resize(320, 90);
    // The point is inside the pointer zone, 240 / 2 - 50 = 70 < 200 < 240, so only the height
    // rule, 3 * 90 = 270 > 240, can keep the bar hidden.
    moveTo(tile.get(), QPoint(100, 200));
    EXPECT_FALSE(bar->isVisible()) << "three bar heights do not fit";
}

TEST_F(PlaybackTile, PlayCheckShowsPauseOnlyWhileTheSitePlays)
{
    tab.resize(640, 480);
    tab.show();
    tile->show();
    bar->resize(640, 90);
    PlayModeSite site;
    tile->setSiteInfo(&site, 0, 0);
    bar->setMenuVisible(true, true);
    struct Case {
        ISite::PLAYMODE mode;
        bool playing;
    };
    // Playing backwards counts as playing; single steps in either direction and a pause do not.
    const Case cases[] = {
        {ISite::PB_FORWARD, true},         {ISite::PB_REVERSE, true}, {ISite::PB_STEP_FORWARD, false},
        {ISite::PB_STEP_BACKWARD, false}, {ISite::PB_PAUSE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        site.mode = c.mode;
        // Calls the timer's slot directly, so the test needs no waiting.
        tile->slotPlayCheckTimer();
        EXPECT_EQ(bar->playButton()->toolTip(), c.playing ? "Pause" : "Play");
    }
    tile->setSiteInfo(nullptr, -1, 0);
}

// The tile's own layout sizes the bar after the tile's resize: growing and shrinking through the
// sizes of the screen modes, the shown buttons stay side by side inside the tile with their icons
// inside them; where not all ten fit, play stays and the others give way, and all come back.
TEST_F(PlaybackTile, ButtonsFollowEveryResizeOfTheTileWithoutOverlapping)
{
    tab.resize(2000, 1200);
    tab.show();
    tile->show();
    for (const QSize size : {QSize(1820, 1024), QSize(410, 305), QSize(212, 159), QSize(180, 136), QSize(900, 506),
                             QSize(230, 300), QSize(658, 494), QSize(1300, 731)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        tile->setGeometry(QRect(QPoint(0, 0), size));
        QApplication::processEvents();
        moveTo(tile.get(), QPoint(size.width() / 2, size.height() - 5));
        // Hiding or showing buttons posts layout requests. Delivering them here, and only them,
        // settles the geometry before it is measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!bar->isVisible())
            continue; // three bar heights do not fit
        QList<QRect> shown;
        for (const char* name : kBarButtons) {
            QPushButton* b = bar->button(name);
            // A hidden button keeps an outdated rectangle that could seem to overlap others, so it
            // is left out.
            if (!b->isVisible())
                continue;
            const QRect r(b->mapTo(tile.get(), QPoint(0, 0)), b->size());
            EXPECT_TRUE(tile->rect().contains(r)) << name;
            EXPECT_LE(b->iconSize().width(), r.width()) << name;
            EXPECT_LE(b->iconSize().height(), r.height()) << name;
            for (const QRect& other : qAsConst(shown))
                EXPECT_FALSE(r.intersects(other)) << name;
            shown << r;
        }
        EXPECT_TRUE(bar->button("pbSubPlay")->isVisible());
        // From a width of 400 on, dropping a button is not allowed; at 230, 212 and 180 some may
        // give way.
        if (size.width() >= 400) {
            EXPECT_EQ(shown.size(), 10);
        }
    }
}
