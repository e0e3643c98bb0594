// The main window's bars, layout pass and end of resize, checked by geometry with the toggles'
// animations run to their end; the screen modes, pages, roll back, full layout and sequences of the
// right bar; a view shown alone; the settings run with what it applies to the open tabs; and the
// tiles' texts and playback bars fitting every size of the window.
#include "MainWindowFixture.h"

#include "CPlayerStartUp.h"
#include "CSSFFileSite.h"
#include "CTimeoutMsg.h"
#include "GridInvariant.h"
#include "PlayerRecording.h"
#include "SettingsGuard.h"
#include "TileClock.h"
#include "UCDisplayFrame.h"
#include "UCScreenBottomMenu.h"
#include "UCScreenMenu.h"
#include "UCScreenMenuSub.h"
#include "UCSizeGrip.h"
#include "UCTimeTableWidget.h"
#include "UCWidgetUtility.h"

#include <QAbstractAnimation>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QTest>
#include <QTranslator>

#include <functional>
#include <memory>

using playertest::MainWindowTest;

namespace {

// Gives each test a shown window and its first tab. Nothing here waits for time to pass:
// animations are jumped to their end, and tests fire a timer by invoking its timeout signal.
class MainWindowLayoutTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        // The base builds the window and sets f, so nothing below can come before it.
        MainWindowTest::SetUp();
        // Small enough to be maximized on any test screen.
        window->setMinimumSize(200, 200);
        window->resize(1300, 877);
        window->show();
        tab = window->currentDisplay();
    }

    // Runs every animation the window started to its end.
    void finishAnimations()
    {
        // The search goes by QObject parent, so it reaches animations owned by the window or by
        // anything inside it. A member of a group is passed over because the group drives its
        // time. Setting a running animation to its full duration ends it on the spot, so its
        // finished handlers have run when the loop is done.
        for (QAbstractAnimation* a : window->findChildren<QAbstractAnimation*>())
            if (!a->group() && a->state() == QAbstractAnimation::Running)
                a->setCurrentTime(a->totalDuration());
        // Objects given to deleteLater() go only when an event loop runs, and none runs here.
        // Sending just this event type deletes them now and leaves other pending events alone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The recording's folder opened with this many views (the channels past its two show nothing).
    QList<IDPWidget*> openViews(int count)
    {
        tab->openFolderItem(1, QPoint(-1, -1), playertest::recording(), playertest::kRecordingStart, count, QString());
        // The views in their cells at once, not growing out of them.
        tab->layout()->calcSize(nullptr, QEasingCurve::OutCubic);
        // The list follows the tab's child order, so views[0] is the first view among the
        // children. QWidget::raise() and lower() move a widget within that order, so a test takes
        // the list before it rearranges anything and then keeps it.
        QList<IDPWidget*> views;
        for (QObject* child : tab->children())
            if (auto* view = dynamic_cast<IDPWidget*>(child))
                views << view;
        return views;
    }

    // Takes inclusive edges: QRect's right and bottom are its last column and row, so corners(0,
    // 0, 9, 9) is 10 wide and 10 high. Expected rectangles that reach the window's edge therefore
    // end at W - 1 or H - 1.
    static QRect corners(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r, b)); }

    // Reads the settings file, not the configuration object, so a test can tell a saved value from
    // one that was merely changed in memory. A missing key gives an invalid QVariant, whose
    // toBool() is false and toInt() is 0.
    QVariant stored(const char* key)
    {
        return QSettings(CConfiguration::settingsFilePath(), QSettings::IniFormat).value(QLatin1String(key));
    }

    // Belongs to the window: build() destroys the window and this tab with it, so a test that
    // calls build() has to fetch the tab again.
    UCDisplayFrame* tab = nullptr;
};

} // namespace

namespace {

// A rectangle with a name for the failure message. Texts and buttons both take this form, so
// expectApart can judge either.
struct Drawn {
    std::string what;
    QRect rect;
};

// Where the tile draws each of its texts that shows (layout rectangle, alignment and font of its
// bar), in the tile's coordinates.
QList<Drawn> drawnTexts(QWidget* tile)
{
    QList<Drawn> drawn;
    if (auto* bar = tile->findChild<UCScreenBottomMenu*>()) {
        using P = UCScreenBottomMenu;
        // Measured with the bar's own font, so the rectangles grow and shrink with the font size
        // in effect.
        const QFontMetrics metrics(bar->textFont());
        const struct {
            P::POSITION pos;
            const char* what;
        } texts[] = {{P::MODE, "mode"},       {P::PTZ, "PTZ"},           {P::RECORDING, "recording"},
                     {P::DZOOM, "D-Zoom"},    {P::DATETIME, "date"},     {P::RESOLUTION, "resolution"}};
        for (const auto& t : texts) {
            // A text the bar leaves out, or one of blanks alone, covers nothing and must not count
            // as a neighbour.
            if (!bar->isDrawn(t.pos) || bar->getText(t.pos).trimmed().isEmpty())
                continue;
            // The alignment decides where in its layout rectangle a text lies: one 60 wide in a
            // rectangle of 100 starts at 0 when left aligned and at 20 when centred. A wrong flag
            // here would report overlaps that are not on the screen, or miss real ones.
            const int flags = t.pos == P::DATETIME ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
            // boundingRect() returns the room the text needs, which can be larger than the layout
            // rectangle it is given. That is how a text too long for its place shows up as cut or
            // overlapping. The measured string is drawnText(), what the bar paints, not the text
            // it was handed.
            drawn.append({t.what, metrics.boundingRect(bar->textRect(t.pos), flags, bar->drawnText(t.pos))});
        }
    }
    if (auto* bar = tile->findChild<UCScreenMenu*>()) {
        using P = UCScreenMenu;
        const QFontMetrics metrics(bar->textFont());
        const struct {
            P::POSITION pos;
            int flags;
            const char* what;
        } texts[] = {{P::SITE_NAME, Qt::AlignLeft | Qt::AlignVCenter, "site"},
                     {P::CHANNEL_TITLE, Qt::AlignLeft | Qt::AlignVCenter, "title"},
                     {P::LIVE_EVENT, Qt::AlignCenter, "event"},
                     {P::RECORD_MODE, Qt::AlignCenter, "record mode"}};
        // The same measuring for the top bar, except that its text is taken from getText() and
        // each row carries its own alignment.
        for (const auto& t : texts)
            if (bar->isVisible(t.pos) && !bar->getText(t.pos).trimmed().isEmpty())
                drawn.append({t.what, metrics.boundingRect(bar->textRect(t.pos), t.flags, bar->getText(t.pos))});
    }
    return drawn;
}

// The playback bar's buttons as they lie in the tile, after the pointer came to the tile's lower half.
QList<Drawn> playbackButtons(QWidget* tile)
{
    QList<Drawn> buttons;
    // In the middle of the tile, 5 pixels above its bottom edge. The event goes straight to the
    // tile, so the real pointer is neither needed nor moved.
    const QPoint low(tile->width() / 2, tile->height() - 5);
    QMouseEvent move(QEvent::MouseMove, low, tile->mapToGlobal(low), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tile, &move);
    // A layout posts its request instead of acting at once, so without this the buttons could
    // still have the geometry from before the bar was shown.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto* bar = tile->findChild<UCScreenMenuSub*>();
    if (!bar)
        return buttons;
    // A bar that stays hidden gives an empty list, which expectApart accepts: the rule is that
    // what is shown fits, not that something is shown.
    if (!bar->isVisible())
        return buttons;
    for (QPushButton* b : bar->findChildren<QPushButton*>()) {
        if (!b->isVisible())
            continue;
        // The buttons' own positions are relative to their parent, so they are mapped into the
        // tile, where expectApart compares them with tile->rect().
        const QRect r(b->mapTo(tile, QPoint(0, 0)), b->size());
        buttons.append({b->objectName().toStdString(), r});
        // A button paints within itself only: a larger icon is cut.
        EXPECT_TRUE(b->iconSize().width() <= r.width() && b->iconSize().height() <= r.height())
            << b->objectName().toStdString() << "'s icon of " << b->iconSize().width() << " x " << b->iconSize().height()
            << " in " << r.width() << " x " << r.height();
    }
    return buttons;
}

// Every rectangle inside the tile and none over another.
void expectApart(const QList<Drawn>& items, QWidget* tile, const char* kind)
{
    // The checks are non-fatal, so one call reports all clashes of a tile. An empty list passes.
    for (int i = 0; i < items.size(); ++i) {
        EXPECT_TRUE(tile->rect().contains(items[i].rect))
            << kind << " " << items[i].what << " cut: " << items[i].rect.left() << ".." << items[i].rect.right() << ", "
            << items[i].rect.top() << ".." << items[i].rect.bottom() << " in a tile of " << tile->width() << " x "
            << tile->height();
        // Starting at i + 1 visits each pair once. Touching is allowed: columns 0..9 and 10..19
        // share no pixel, so intersects() is false.
        for (int j = i + 1; j < items.size(); ++j)
            EXPECT_FALSE(items[i].rect.intersects(items[j].rect))
                << kind << " " << items[i].what << " (" << items[i].rect.left() << ".." << items[i].rect.right()
                << ") over " << items[j].what << " (" << items[j].rect.left() << ".." << items[j].rect.right()
                << ") in a tile of " << tile->width() << " x " << tile->height();
    }
}

} // namespace

TEST_F(MainWindowLayoutTest, TheTogglesSlideTheBarsAndTheTabRefitsItsGrid)
{
    const int W = window->width();
    const int H = window->height();
    const int TB = f->wgTopBar->height();
    const int leftWidth = f->wgLeftBar->width();
    const int bottomHeight = f->wgBottomBar->height();
    // The steps below build on this starting state, with the left bar out. Its last row is H - 3,
    // which leaves two rows free beneath it.
    ASSERT_EQ(f->wgLeftBar->geometry(), corners(0, TB, leftWidth - 1, H - 3));
    ASSERT_EQ(tab->getLayoutGeometry().left(), leftWidth);

    // The three flags are the expected state of all bars after the click, not just of the one
    // toggled. Each row therefore depends on the rows before it, and the steps cannot be reordered
    // on their own.
    struct Step {
        const char* what;
        QPushButton* toggle;
        bool left, right, bottom;
    };
    const Step steps[] = {
        {"left bar in", f->pbShowHideLeftBar, false, false, false},
        {"right bar out", f->pbShowHideRightBar, false, true, false},
        {"left bar out", f->pbShowHideLeftBar, true, true, false},
        {"bottom bar out", f->pbShowHideBottomBar, true, true, true},
        {"right bar in", f->pbShowHideRightBar, true, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.toggle->click();
        // The flags change as the slide starts, so the tab is refitted for where the bars go.
        EXPECT_EQ(window->slotLeftBarVisible(), s.left);
        EXPECT_EQ(window->slotRightBarVisible(), s.right);
        EXPECT_EQ(window->slotBottomBarVisible(), s.bottom);
        finishAnimations();
        const QRect left = f->wgLeftBar->geometry();
        // A shown bottom bar takes its height from the left bar, whose last row is then H -
        // bottomHeight - 3. A collapsed left bar is moved, not shrunk: with a width of 300 it runs
        // from -287 to 12, so 13 columns stay in view.
        const int reserved = s.bottom ? bottomHeight : 0;
        if (s.left)
            EXPECT_EQ(left, corners(0, TB, leftWidth - 1, H - reserved - 3));
        else
            EXPECT_EQ(left, corners(13 - leftWidth, TB, 12, H - 3));
        // The other two bars also leave a strip of 13 pixels when collapsed: in a window 1300 wide
        // the right bar then begins at 1287.
        EXPECT_EQ(f->wgRightBar->x(), s.right ? W - f->wgRightBar->width() : W - 13);
        EXPECT_EQ(f->wgBottomBar->y(), s.bottom ? H - bottomHeight : H - 13);
        // While the bar is out its toggle is hidden, which is why the closing click after the loop
        // goes to another button.
        EXPECT_EQ(f->pbShowHideBottomBar->isHidden(), s.bottom);
        int barWidth = 0;
        int barHeight = 0;
        // Filled in by the call with the width and height that the shown bars take from the tab. A
        // collapsed bar counts as 0, although its strip still lies over the tab.
        tab->getLayoutTabWeight(barWidth, barHeight);
        EXPECT_EQ(barWidth, (s.left ? leftWidth : 0) + (s.right ? f->wgRightBar->width() : 0));
        EXPECT_EQ(barHeight, s.bottom ? bottomHeight : 0);
        const QRect grid = tab->getLayoutGeometry();
        EXPECT_EQ(grid.left(), s.left ? leftWidth : 0);
        // right() is the last column, hence the - 1: in a tab 1300 wide with a right bar of 200,
        // the grid ends at 1099.
        EXPECT_EQ(grid.right(), tab->width() - 1 - (s.right ? f->wgRightBar->width() : 0));
        EXPECT_EQ(grid.bottom(), tab->height() - 1 - (s.bottom ? bottomHeight : 0));
    }
    // The time table's own button closes the bottom bar too; the toggle grows back into sight.
    ASSERT_NE(f->wgTimeTable->mShowHideButton, nullptr);
    f->wgTimeTable->mShowHideButton->click();
    EXPECT_FALSE(window->slotBottomBarVisible());
    EXPECT_FALSE(window->slotCalendarVisible());
    finishAnimations();
    EXPECT_EQ(f->wgBottomBar->y(), H - 13);
    EXPECT_FALSE(f->pbShowHideBottomBar->isHidden());
    EXPECT_EQ(f->pbShowHideBottomBar->height(), 13);
    // The left bar is still out from the last step and gets back the height it had given up to the
    // bottom bar.
    EXPECT_EQ(f->wgLeftBar->geometry(), corners(0, TB, leftWidth - 1, H - 3));
}

TEST_F(MainWindowLayoutTest, EveryResizePlacesBarsAndGripsByTheBarFlags)
{
    // With this click the left and bottom bars are out and the right bar is collapsed, the state
    // that the expected positions below assume.
    f->pbShowHideBottomBar->click();
    finishAnimations();
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{1400, 900}, {1000, 850}, {1600, 1000}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
        window->resize(s.w, s.h);
        // Read back, not taken from the table, because a window's size limits can hold resize() to
        // other numbers.
        const int W = window->width();
        const int H = window->height();
        const int TB = f->wgTopBar->height();
        // The timer is still pending here, so the checks that follow judge what the resize itself
        // placed, not what the end of the resize does later.
        EXPECT_TRUE(window->resizeEndTimer()->isActive());
        const QRect left = f->wgLeftBar->geometry();
        EXPECT_EQ(left.top(), TB);
        // The two TB cancel out, leaving H - bottom bar height - 3: at a height of 900 with a
        // bottom bar of 100 the last row is 797.
        EXPECT_EQ(left.bottom(), TB + H - TB - f->wgBottomBar->height() - 3);
        // The y is compared with itself, so only x is under test: the collapsed bar's strip of 13
        // pixels has to follow the window's right edge.
        EXPECT_EQ(f->wgRightBar->geometry().topLeft(), QPoint(W - 13, f->wgRightBar->y()));
        EXPECT_EQ(f->wgBottomBar->geometry(), corners(0, H - f->wgBottomBar->height(), W - 1, H - 1));
        EXPECT_TRUE(f->wgGoto->isHidden());
        // The side grips are 4 pixels thick and the two bottom corners 50 by 10. At a width of
        // 1400 the bottom grip covers columns 40..1339 and the bottom-right corner 1350..1399.
        const struct {
            const char* kind;
            QRect rect;
            Qt::CursorShape cursor;
        } grips[] = {
            {"top", corners(10, 0, W - 11, 3), Qt::SizeVerCursor},
            {"left", corners(0, 40, 3, H - 21), Qt::SizeHorCursor},
            {"right", corners(W - 4, 50, W - 1, H - 11), Qt::SizeHorCursor},
            {"bottom", corners(40, H - 4, W - 61, H - 1), Qt::SizeVerCursor},
            {"bottom-left", corners(0, H - 10, 49, H - 1), Qt::SizeBDiagCursor},
            {"bottom-right", corners(W - 50, H - 10, W - 1, H - 1), Qt::SizeFDiagCursor},
        };
        // The grips are recognised by class, and two classes serve as grips. The search takes
        // direct children of the central widget only, so a size grip deeper inside another widget
        // is not mistaken for one of the window's.
        QList<QWidget*> found;
        for (QWidget* g : f->centralWidget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (qobject_cast<QSizeGrip*>(g) || dynamic_cast<UCSizeGrip*>(g))
                found << g;
        for (const auto& g : grips) {
            bool placed = false;
            // A grip counts when rectangle and cursor match on the same widget, since the right
            // place with the wrong pointer would mislead the user. The order of the children does
            // not matter.
            for (QWidget* w : found)
                placed = placed || (w->geometry() == g.rect && w->cursor().shape() == g.cursor);
            EXPECT_TRUE(placed) << g.kind;
        }
    }
}

TEST_F(MainWindowLayoutTest, TheEndOfAResizeStoresTheRectangleAndTracksTheMaximizedState)
{
    window->resize(1200, 860);
    // Invoking the signal runs the connected slots without waiting, but does not stop the timer as
    // a real single-shot expiry would. The next check therefore shows that the handler stops the
    // timer itself.
    QMetaObject::invokeMethod(window->resizeEndTimer(), "timeout");
    EXPECT_FALSE(window->resizeEndTimer()->isActive());
    EXPECT_EQ(stored("GENERALS/PRE_OSTREL_RECT").toRect(), window->geometry());
    EXPECT_FALSE(stored("GENERALS/OSTREL_FULLSCREEN").toBool());

    // Maximized by its button, the window still fills its screen a second later.
    window->slotShowMaximize();
    // The window system maximizes in its own time, so the state is awaited before the timer is
    // fired. Fired earlier, the handler would meet a window that is not maximized yet.
    ASSERT_TRUE(waitFor([&] { return window->isMaximized(); }, 5000));
    QMetaObject::invokeMethod(window->resizeEndTimer(), "timeout");
    EXPECT_TRUE(window->isMaximizedByButton());
    EXPECT_TRUE(stored("GENERALS/OSTREL_FULLSCREEN").toBool());
    EXPECT_EQ(f->pbMaximize->toolTip(), "Restore to previous size");

    // A normal window that merely covers the available area, its bottom on the last row, is not.
    window->showNormal();
    const QRect available = UCWidgetUtility::getCurrentScreenRect(window.get(), false);
    window->setGeometry(available);
    QMetaObject::invokeMethod(window->resizeEndTimer(), "timeout");
    EXPECT_FALSE(window->isMaximizedByButton());
    // Counted as a normal window, it has its rectangle kept as the one to restore to, and the
    // button goes on offering to maximize.
    EXPECT_EQ(window->restoreRect(), window->geometry());
    EXPECT_EQ(f->pbMaximize->toolTip(), "Maximize");
    EXPECT_FALSE(stored("GENERALS/OSTREL_FULLSCREEN").toBool());
}

TEST_F(MainWindowLayoutTest, DraggingTheLeftBarsEdgeRefitsEveryTab)
{
    // A second tab, not just the one on view, so that the loop at the end also covers a tab that
    // is hidden during the drag or was opened later.
    window->slotCreateDisplay(QString());
    // The last column of the bar's content, 20 pixels below its top. The events go to the central
    // widget, so the point is needed both in global coordinates and in that widget's own.
    const QPoint edge = f->wgLeftBarContent->mapToGlobal(f->wgLeftBarContent->rect().topRight()) + QPoint(0, 20);
    QWidget* central = f->centralWidget;
    const QPoint local = central->mapFromGlobal(edge);
    QMouseEvent press(QEvent::MouseButtonPress, local, edge, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(central, &press);
    // For a move Qt reports no button as the cause and the held ones in buttons(), hence NoButton
    // followed by LeftButton. The drag goes 60 pixels to the left.
    QMouseEvent drag(QEvent::MouseMove, local - QPoint(60, 0), edge - QPoint(60, 0), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(central, &drag);
    QMouseEvent release(QEvent::MouseButtonRelease, local, edge, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(central, &release);
    // Compared with the bar's width as it is now, not with a fixed number, so the check holds
    // wherever the bar lets the drag end.
    for (UCDisplayFrame* each : window->displayFrames())
        EXPECT_EQ(each->getLayoutGeometry().left(), f->wgLeftBar->width());
}

TEST_F(MainWindowLayoutTest, TheRightBarsCommandsRearrangeTheFocusedTabAndRollBackUndoesThem)
{
    const QList<IDPWidget*> views = openViews(16);
    ASSERT_EQ(views.size(), 16);
    ASSERT_EQ(tab->getFocusedDPWidget(), views.first());
    struct Step {
        const char* what;
        std::function<void()> act;
        int rows, cols;
        int first; // view in the first cell
        int history;
    };
    // Each row starts from the state the row before it left. From view 4, one page of nine back is
    // 4 - 9 = -5, which wraps in 16 views to 11. Paging adds no history, while a new layout or
    // "view all" adds one entry and a roll back takes one away. The last roll back returns to 3 x
    // 3 at view 11, the page last shown there, not at view 4 where that layout began.
    const Step steps[] = {
        {"4 screen", [&] { f->pbLayout4->click(); }, 2, 2, 0, 1},
        {"next page", [&] { f->pbNext->click(); }, 2, 2, 4, 1},
        {"9 screen from the menu", [&] { window->action("9 Screen")->trigger(); }, 3, 3, 4, 2},
        {"previous page", [&] { f->pbPrevious->click(); }, 3, 3, 11, 2},
        {"1 screen", [&] { f->pbLayout1->click(); }, 1, 1, 11, 3},
        {"16 screen", [&] { f->pbLayout16->click(); }, 4, 4, 11, 4},
        {"view all", [&] { f->pbLayoutRelocate->click(); }, 4, 4, 0, 5},
        {"roll back", [&] { f->pbRollBack->click(); }, 4, 4, 11, 4},
        {"roll back", [&] { f->pbRollBack->click(); }, 1, 1, 11, 3},
        {"roll back", [&] { f->pbRollBack->click(); }, 3, 3, 11, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        finishAnimations();
        int rows = 0;
        int cols = 0;
        tab->getScreenCount(rows, cols);
        EXPECT_EQ(rows, s.rows);
        EXPECT_EQ(cols, s.cols);
        EXPECT_EQ(tab->layout()->getWidget(0, 0), views[s.first]);
        EXPECT_EQ(tab->layoutHistoryCount(), s.history);
        EXPECT_TRUE(gridConsistent(tab->layout()));
    }
}

TEST_F(MainWindowLayoutTest, TheFullLayoutHidesEveryBarAndEscapeEndsIt)
{
    // Escape outside the full layout does nothing.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent() does not take ownership, so this one event on the stack serves all three presses
    // of Escape in the test.
    QApplication::sendEvent(window.get(), &escape);
    EXPECT_FALSE(window->isMaximizedByButton());
    EXPECT_TRUE(window->slotLeftBarVisible());
    // The user's layout: file browser and play controls shown.
    f->pbShowHideBottomBar->click();
    finishAnimations();
    ASSERT_TRUE(window->slotBottomBarVisible());

    // The click collapses the bars and maximizes the window in one go. What the user had before
    // must survive it, because the second half of the test expects exactly that back.
    f->pbLayoutFull->click();
    EXPECT_TRUE(f->pbLayoutFull->isChecked());
    EXPECT_TRUE(window->isMaximizedByButton());
    EXPECT_FALSE(window->slotLeftBarVisible());
    EXPECT_FALSE(window->slotRightBarVisible());
    EXPECT_FALSE(window->slotBottomBarVisible());
    EXPECT_TRUE(tab->layout()->getFullScreen());
    EXPECT_TRUE(window->fullScreenTimer()->isActive());
    EXPECT_EQ(window->fullScreenTimer()->interval(), 5000);
    ASSERT_TRUE(window->resizeEndTimer()->isActive());
    ASSERT_TRUE(waitFor([&] { return window->isMaximized(); }, 5000));
    // Fired by hand once the window reports itself maximized, so the bars are judged against the
    // new width and height.
    QMetaObject::invokeMethod(window->resizeEndTimer(), "timeout");
    EXPECT_LT(f->wgLeftBar->x(), 0);
    EXPECT_EQ(f->wgRightBar->x(), window->width() - 13);
    EXPECT_EQ(f->wgBottomBar->y(), window->height() - 13);
    // No bar is shown, so nothing is reserved and the grid covers the whole tab, the strips of the
    // collapsed bars included.
    EXPECT_EQ(tab->getLayoutGeometry(), tab->rect());
    // Five seconds without a move hide the pointer.
    QMetaObject::invokeMethod(window->fullScreenTimer(), "timeout");
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BlankCursor);

    QApplication::sendEvent(window.get(), &escape);
    EXPECT_FALSE(f->pbLayoutFull->isChecked());
    // The widgets get their own pointers back.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(window->fullScreenTimer()->isActive());
    EXPECT_FALSE(window->isMaximizedByButton());
    EXPECT_FALSE(f->wgTopBar->isHidden());
    EXPECT_FALSE(tab->layout()->getFullScreen());
    // The layout the user had comes back: file browser and play controls, not the right bar.
    ASSERT_TRUE(waitFor([&] { return !window->isMaximized(); }, 5000));
    QMetaObject::invokeMethod(window->resizeEndTimer(), "timeout");
    EXPECT_TRUE(window->slotLeftBarVisible());
    EXPECT_TRUE(window->slotBottomBarVisible());
    EXPECT_FALSE(window->slotRightBarVisible());
    EXPECT_EQ(f->wgLeftBar->x(), 0);
    EXPECT_EQ(f->wgBottomBar->geometry().bottom(), window->height() - 1);
    EXPECT_EQ(f->wgRightBar->x(), window->width() - 13);

    // A window maximized before the full layout stays maximized after it.
    window->slotShowMaximize();
    ASSERT_TRUE(window->isMaximizedByButton());
    // Entered and left with no wait between, this time from a maximized window: Escape has to
    // return to the state before the click and not simply to a normal window.
    f->pbLayoutFull->click();
    QApplication::sendEvent(window.get(), &escape);
    EXPECT_TRUE(window->isMaximizedByButton());
    EXPECT_FALSE(f->wgTopBar->isHidden());
    EXPECT_TRUE(window->slotLeftBarVisible());
    EXPECT_TRUE(window->slotBottomBarVisible());
}

TEST_F(MainWindowLayoutTest, AClickOnTheDisplayTakesTheKeysFromTheLastButtonClicked)
{
    const QList<IDPWidget*> views = openViews(2);
    ASSERT_FALSE(views.isEmpty());
    auto* tile = dynamic_cast<QWidget*>(views.first());
    ASSERT_NE(tile, nullptr);
    window->activateWindow();
    // An inactive window has no focus widget, so without this wait QApplication::focusWidget()
    // could be null below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // A point of the tab that no view covers.
    QPoint empty;
    // Scans from the bottom right corner in steps of 7 until childAt() finds nothing. A null
    // QPoint is (0, 0), which the loops cannot produce because x and y stay above 0, so it can
    // stand for "not found yet".
    for (int y = tab->height() - 2; y > 0 && empty.isNull(); y -= 7)
        for (int x = tab->width() - 2; x > 0 && empty.isNull(); x -= 7)
            if (!tab->childAt(x, y))
                empty = QPoint(x, y);
    ASSERT_FALSE(empty.isNull());
    const struct {
        const char* what;
        QWidget* target;
        QPoint at;
    } clicks[] = {
        {"a tile", tile, tile->rect().center()},
        {"the display between the tiles", tab, empty},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.what);
        // The spy is new for each target, so its count starts at 0. QTest::mouseClick() sends real
        // presses, which can move the keyboard focus to the button; click() would not.
        QSignalSpy added(f->pbTabAdd, &QPushButton::clicked);
        QTest::mouseClick(f->pbTabAdd, Qt::LeftButton);
        ASSERT_EQ(added.count(), 1);
        // Back to the tab with the pictures, by the tab header.
        f->tabbar->setCurrentIndex(0);
        // Counted after the button has added its tab, so any further change comes from the keys
        // sent below.
        const int tabs = f->tabbar->count();
        QTest::mouseClick(click.target, Qt::LeftButton, Qt::NoModifier, click.at);
        QWidget* keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr);
        EXPECT_TRUE(keys == tab || tab->isAncestorOf(keys)) << keys->metaObject()->className();
        // Space clicks a focused push button. If the add button had kept the focus, the spy would
        // now count 2 and there would be one tab more.
        QTest::keyClick(keys, Qt::Key_Space);
        QTest::keyClick(keys, Qt::Key_Return);
        EXPECT_EQ(added.count(), 1);
        EXPECT_EQ(f->tabbar->count(), tabs);
    }
}

TEST_F(MainWindowLayoutTest, TheSequencesPageTheTabOrStepThroughTheTabsAndExcludeEachOther)
{
    const QList<IDPWidget*> views = openViews(8);
    f->pbLayout4->click();
    finishAnimations();
    // Seconds, set before the sequence starts; the timer's interval is in milliseconds, so 7
    // becomes 7000.
    configuration.SEQUENCE = 7;
    QTimer* timer = window->sequenceTimer();

    f->pbLayoutSequence->click();
    ASSERT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 7000);
    QMetaObject::invokeMethod(timer, "timeout");
    finishAnimations();
    // One timeout turned one page: four cells to a page, so view 4 follows view 0 in the first
    // cell.
    EXPECT_EQ(tab->layout()->getWidget(0, 0), views[4]);

    // The tab sequence takes over the timer and unchecks the other.
    window->slotCreateDisplay(QString());
    f->tabbar->setCurrentIndex(0);
    f->pbTabSequence->click();
    EXPECT_FALSE(f->pbLayoutSequence->isChecked());
    ASSERT_TRUE(timer->isActive());
    // There are two tabs, so the step after tab 1 wraps to tab 0.
    for (int expected : {1, 0, 1}) {
        QMetaObject::invokeMethod(timer, "timeout");
        EXPECT_EQ(f->tabbar->currentIndex(), expected);
    }
    // The three timeouts switched tabs and turned no page: the first tab is still where the other
    // sequence left it.
    EXPECT_EQ(tab->layout()->getWidget(0, 0), views[4]);
    f->pbTabSequence->click();
    EXPECT_FALSE(timer->isActive());
}

TEST_F(MainWindowLayoutTest, ADoubleClickShowsAViewAloneAndASecondBringsTheOthersBack)
{
    // A second apart per reading: the presses of one double click still pair through Qt's own
    // double-click event, and two double clicks never merge into one.
    TileClock::setSource([t = qint64(0)]() mutable { return t += 1000; });
    // A failed ASSERT returns from the test at once, so a destructor and not a last statement puts
    // the clock back. Otherwise later tests would read the false one.
    struct ClockBack {
        ~ClockBack() { TileClock::setSource(nullptr); }
    } clockBack;
    const QList<IDPWidget*> views = playertest::openRecording(tab);
    ASSERT_EQ(views.size(), 2);
    // What Qt delivers for a double click: press, release, double click, release.
    auto doubleClick = [&](IDPWidget* view) {
        auto* w = dynamic_cast<QWidget*>(view);
        const QPoint at = w->rect().center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            // On a release the button is still named as the cause but is no longer among those
            // held.
            const bool held = type != QEvent::MouseButtonRelease;
            QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, held ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        }
    };
    auto* full = dynamic_cast<QWidget*>(views[0]);
    // Where the bottom bar (or its strip, while collapsed) begins, in the tab.
    auto bottomBarTop = [&] { return tab->mapFrom(window.get(), f->wgBottomBar->mapTo(window.get(), QPoint(0, 0))).y(); };
    // The order matters: the bottom bar starts collapsed, and the toggle in the second round
    // brings it out.
    for (bool bottomBarShown : {false, true}) {
        SCOPED_TRACE(bottomBarShown ? "bottom bar shown" : "bottom bar collapsed");
        if (bottomBarShown) {
            f->pbShowHideBottomBar->click();
            finishAnimations();
        }
        doubleClick(views[0]);
        finishAnimations();
        EXPECT_TRUE(views[0]->isFullScreen());
        EXPECT_TRUE(views[1]->isStopDisplay());
        EXPECT_FALSE(views[0]->isStopDisplay());
        // The tab's area right of the left bar and above the bottom bar or its strip (the right bar
        // is collapsed).
        const QRect r = views[0]->geometry();
        // The view starts one pixel to the right of the left bar's edge, not on the grid's first
        // column.
        EXPECT_EQ(r.topLeft(), QPoint(f->wgLeftBar->width() + 1, 0));
        EXPECT_EQ(r.right(), tab->rect().right());
        EXPECT_LT(r.bottom(), bottomBarTop());
        // Together with the line above this allows at most two free rows: if the bar begins at row
        // 764, the view may end at 761, 762 or 763.
        EXPECT_GE(r.bottom(), bottomBarTop() - 3);
        // So are its bottom texts, all of them.
        const QList<Drawn> texts = drawnTexts(full);
        // Without this the loop below would pass on an empty list and check nothing.
        EXPECT_FALSE(texts.isEmpty());
        for (const Drawn& t : texts)
            EXPECT_LT(full->mapTo(tab, t.rect.bottomLeft()).y(), bottomBarTop()) << t.what;
        doubleClick(views[0]);
        finishAnimations();
        EXPECT_FALSE(views[0]->isFullScreen());
        EXPECT_FALSE(views[1]->isStopDisplay());
    }
}

TEST_F(MainWindowLayoutTest, CloseAllEmptiesTheFocusedTabOnly)
{
    auto viewsOf = [](UCDisplayFrame* frame) {
        int n = 0;
        // Adds 1 for each child that is a view; the bool converts to 0 or 1.
        for (QObject* child : frame->children())
            n += dynamic_cast<IDPWidget*>(child) != nullptr;
        return n;
    };
    openViews(3);
    window->slotCreateDisplay(QString());
    UCDisplayFrame* second = window->currentDisplay();
    ASSERT_NE(second, tab);
    second->openFolderItem(1, QPoint(-1, -1), playertest::recording(), playertest::kRecordingStart, 2, QString());
    ASSERT_EQ(viewsOf(second), 2);
    window->slotCloseAllCurrentPage();
    // Views released with deleteLater() stay children of the tab until this event is delivered,
    // and would still be counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(viewsOf(second), 0);
    EXPECT_EQ(viewsOf(tab), 3);
}

TEST_F(MainWindowLayoutTest, ViewsOpenedOrClosedAreCountedForEveryTab)
{
    window->slotCreateDisplay(QString());
    UCDisplayFrame* second = window->currentDisplay();
    // Opens its views in the first tab although the second one is current, so the count has to
    // reach a tab that did not change itself.
    openViews(3);
    emit tab->signalDisplayFrameToMain(tab, 1, 1);
    // The number is the total over the tabs, own views included: the first tab, which holds all
    // three, reads 3 just like the empty second one.
    for (UCDisplayFrame* each : window->displayFrames())
        EXPECT_EQ(each->getOtherFrameChannel(), 3);
    EXPECT_FALSE(window->waitDialog()->isVisible());
    // No signal is sent by hand this time: closing the views has to bring the count down by
    // itself.
    tab->closeAll();
    for (UCDisplayFrame* each : window->displayFrames())
        EXPECT_EQ(each->getOtherFrameChannel(), 0);
    EXPECT_NE(second, tab);
}

TEST_F(MainWindowLayoutTest, TheSettingsRunAppliesWhatChangedToEveryTabAndSavesIt)
{
    const QList<IDPWidget*> views = openViews(2);
    window->slotCreateDisplay(QString());
    QSignalSpy messages(window.get(), &Vantor::signalAutoCloseMessage);
    int runs = 0;
    // Replaces the fixture's runner, so it has to note the dialog's class itself. It stands in for
    // the user: it writes the new values into the configuration and answers Accepted.
    window->setDialogRunner([&](QDialog* dialog) {
        ++runs;
        dialogs.push_back(dialog->metaObject()->className());
        // A second click while the dialog is open does nothing.
        window->slotConfig();
        configuration.SCREEN_RATIO = 2;
        configuration.SKIN = 1;
        configuration.FONTSIZE = 0;
        configuration.SHOW_TEXT_DATETIME = false;
        configuration.SHOW_TEXT_SITENAME = false;
        configuration.LANGUAGE = 0;
        return int(QDialog::Accepted);
    });
    // Korean is saved first, so that the 0 written by the runner is a real change of language.
    configuration.LANGUAGE = 1;
    configuration.saveSettings();
    window->slotConfig();
    // The runner called slotConfig() again from inside; a second dialog would have made this 2.
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], "UCDlgConfig");
    for (IDPWidget* view : views) {
        // Ratio 2 is 9:16, and 9 / 16 = 0.5625.
        EXPECT_FLOAT_EQ(view->getHeightRatio(), 0.5625f);
        EXPECT_FALSE(view->isBottomTextVisible(UCScreenBottomMenu::DATETIME));
        EXPECT_FALSE(view->isTopTextVisible(UCScreenMenu::SITE_NAME));
        // This switch was not touched, so the title has to stay while the site name beside it
        // goes.
        EXPECT_TRUE(view->isTopTextVisible(UCScreenMenu::CHANNEL_TITLE));
        auto* bar = dynamic_cast<QWidget*>(view)->findChild<UCScreenBottomMenu*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->fontSize(), 11);
    }
    // Exactly one message, for the skin: the other changes take effect at once and need no notice.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][0].toString(), "Skin changed.");
    EXPECT_EQ(messages[0][1].toString(), "The new skin is used when the player is started again.");
    EXPECT_EQ(messages[0][2].toInt(), 10);
    EXPECT_EQ(f->cwCalendar->locale().language(), QLocale::English);
    EXPECT_EQ(stored("VIDEO/SCREEN_RATIO").toInt(), 2);
    EXPECT_EQ(stored("APPLICATION/SKIN").toInt(), 1);
    EXPECT_EQ(stored("VIDEO/FONTSIZE").toInt(), 0);
    EXPECT_FALSE(stored("GENERALS/SHOW_TEXT_DATETIME").toBool());
    EXPECT_EQ(stored("APPLICATION/LANGUAGE").toInt(), 0);

    // A cancelled run changes and saves nothing.
    window->setDialogRunner([&](QDialog*) {
        configuration.FONTSIZE = 4;
        return int(QDialog::Rejected);
    });
    window->slotConfig();
    // The runner left 4 in the configuration, yet file and views keep the old size: a rejected
    // answer is neither saved nor applied.
    EXPECT_EQ(stored("VIDEO/FONTSIZE").toInt(), 0);
    EXPECT_EQ(dynamic_cast<QWidget*>(views[0])->findChild<UCScreenBottomMenu*>()->fontSize(), 11);
}

TEST_F(MainWindowLayoutTest, TheSettingsRunHandsTheOpenSitesWhatWasSavedOnly)
{
    SettingsGuard guard(configuration.DETECT_DONOT_RESIZE, configuration.AI_EX_FIX_WIDTH,
                        configuration.AI_EX_FIX_HEIGHT, configuration.MOTION_ON);
    // Set before the views are opened, because a site goes on using the engine settings it was
    // given until a run is accepted.
    configuration.DETECT_DONOT_RESIZE = true;
    configuration.MOTION_ON = false;
    const QList<IDPWidget*> views = openViews(2);
    ASSERT_EQ(views.size(), 2);
    // Gives null for a view whose site is of another class, which the loop below turns into a
    // failure instead of a crash.
    auto settingsOf = [](IDPWidget* view) {
        auto* site = dynamic_cast<CSSFFileSite*>(view->getISitePtr(0));
        return site ? site->getEngineSettings() : nullptr;
    };
    // The cancelled run comes first, while the sites still hold their first settings. After an
    // accepted run there would be no old values left to find unchanged.
    const struct {
        int answer;
        bool renewed;
    } runs[] = {{int(QDialog::Rejected), false}, {int(QDialog::Accepted), true}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.renewed ? "accepted" : "cancelled");
        window->setDialogRunner([&](QDialog*) {
            configuration.DETECT_DONOT_RESIZE = false;
            configuration.AI_EX_FIX_WIDTH = 64;
            configuration.AI_EX_FIX_HEIGHT = 48;
            configuration.MOTION_ON = true;
            return run.answer;
        });
        window->slotConfig();
        for (IDPWidget* view : views) {
            // Fetched again in each round, since an accepted run may hand the site a new object; a
            // pointer kept from earlier would go on showing the old values.
            const std::shared_ptr<const EngineSettings> settings = settingsOf(view);
            ASSERT_NE(settings, nullptr);
            // The runner turns this one from true to false, so it is expected to be the opposite
            // of renewed, while MOTION_ON goes the other way.
            EXPECT_EQ(settings->DETECT_DONOT_RESIZE, !run.renewed);
            EXPECT_EQ(settings->AI_EX_FIX_WIDTH, run.renewed ? 64 : 320);
            EXPECT_EQ(settings->MOTION_ON, run.renewed);
        }
        // The runner wrote the object even when cancelled, which the dialog does not: put back.
        configuration.DETECT_DONOT_RESIZE = true;
        configuration.AI_EX_FIX_WIDTH = 320;
        configuration.AI_EX_FIX_HEIGHT = 240;
        configuration.MOTION_ON = false;
    }
}

TEST_F(MainWindowLayoutTest, TheDisplayMenusTextSwitchesToggleTheSelectedViewsOnly)
{
    const QList<IDPWidget*> views = openViews(2);
    // Opening views may leave some selected, so the selection is emptied before the second view
    // alone is put in it.
    tab->clearSelectedWidgets();
    tab->setWidgetSelected(views[1]);
    const struct {
        const char* action;
        std::function<bool(IDPWidget*)> shown;
    } switches[] = {
        {"Site Name", [](IDPWidget* v) { return v->isTopTextVisible(UCScreenMenu::SITE_NAME); }},
        {"Channel Title", [](IDPWidget* v) { return v->isTopTextVisible(UCScreenMenu::CHANNEL_TITLE); }},
        {"Mode (Live or PlayBack)", [](IDPWidget* v) { return v->isBottomTextVisible(UCScreenBottomMenu::MODE); }},
        {"Date/Time", [](IDPWidget* v) { return v->isBottomTextVisible(UCScreenBottomMenu::DATETIME); }},
        {"Resolution", [](IDPWidget* v) { return v->isBottomTextVisible(UCScreenBottomMenu::RESOLUTION); }},
    };
    for (const auto& s : switches) {
        SCOPED_TRACE(s.action);
        // Read from the selected view but used for the other one as well: both were opened alike
        // and start with the same texts shown.
        const bool before = s.shown(views[1]);
        window->action(QLatin1String(s.action))->trigger();
        EXPECT_EQ(s.shown(views[1]), !before);
        EXPECT_EQ(s.shown(views[0]), before);
        window->action(QLatin1String(s.action))->trigger();
        // The second trigger also puts the text back, so each row starts from the same state.
        EXPECT_EQ(s.shown(views[1]), before);
    }
    // The frame-rate switch: the tab's flag, and the setting follows it.
    const bool fps = tab->isShowFps();
    // Unlike the switches above, this one is not tied to the selected view.
    window->action(QStringLiteral("FPS"))->trigger();
    EXPECT_EQ(tab->isShowFps(), !fps);
    EXPECT_EQ(configuration.SHOW_TEXT_FPS, !fps);
}

// One window per language, resized through the sizes users run it at, in every screen mode and
// overlay font: each shown tile's texts and playback buttons lie apart and inside the tile, judged
// by where the tile lays them out and draws them.
TEST_F(MainWindowLayoutTest, TileTextsAndPlaybackBarsFitEveryScreenModeWindowSizeFontAndLanguage)
{
    const struct {
        int w, h;
    } sizes[] = {{1024, 768}, {1280, 1024}, {1300, 877}, {1600, 1000}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
    for (int language : {0, 1}) {
        SCOPED_TRACE(language ? "Korean" : "English");
        // The window in that language from its start, so the tab's own texts come translated.
        std::unique_ptr<QTranslator> translator;
        // The translator is installed before build(), because texts are translated when the window
        // makes them. When the round ends, or a failed check leaves the test, the translator's
        // destructor takes it out of the application.
        if (language == 1) {
            translator = std::make_unique<QTranslator>();
            const QString name = CPlayerStartUp::translationName(1);
            ASSERT_TRUE(translator->load(name, CPlayerStartUp::translationFolder(QStringLiteral(VANTOR_PLAYER_DIR), name)));
            QCoreApplication::installTranslator(translator.get());
            configuration.LANGUAGE = 1;
            build();
            // build() made a new window, so what SetUp() did to the first one is done again here,
            // and the old tab pointer is replaced before openViews() uses it.
            window->setMinimumSize(200, 200);
            window->show();
            tab = window->currentDisplay();
        }
        const QList<IDPWidget*> views = openViews(16);
        ASSERT_EQ(views.size(), 16);
        // Taken anew for each language, since f points to another form after build().
        QAbstractButton* const modeButtons[] = {f->pbLayout1, f->pbLayout4, f->pbLayout9, f->pbLayout16};
        for (const auto& size : sizes) {
            window->resize(size.w, size.h);
            // Fatal on purpose: at any other size the checks below would be reported under the
            // wrong numbers.
            ASSERT_EQ(window->size(), QSize(size.w, size.h));
            for (QAbstractButton* mode : modeButtons) {
                mode->click();
                finishAnimations();
                // Delivers the resize, layout and visibility events still queued, so that
                // isVisible() and the geometry read below are up to date.
                QCoreApplication::processEvents();
                for (int font = 0; font < 6; ++font) {
                    SCOPED_TRACE(testing::Message() << size.w << " x " << size.h << ", " << mode->objectName().toStdString()
                                                    << ", font " << font);
                    window->changeFontsize(font);
                    for (int i = 0; i < views.size(); ++i) {
                        // What a 1080p picture brings, through the tab's own road, every other one with
                        // the frame rates shown.
                        tab->slotPrintBottomText(views[i], UCScreenBottomMenu::RESOLUTION, QStringLiteral("1920 x 1080"));
                        // Odd views get the longer text with the frame rates, so short and long
                        // ones appear side by side in the same layout.
                        tab->slotPrintBottomText(views[i], UCScreenBottomMenu::DATETIME,
                                                 i % 2 ? QStringLiteral("2024/03/01 10:01:52 (30/30f)")
                                                       : QStringLiteral("2024/03/01 10:01:52"));
                    }
                    // The first channel is being exported: its marker joins the texts.
                    views[0]->setBottomText(UCScreenBottomMenu::RECORDING, QCoreApplication::translate("Vantor", "Recording"));
                    for (IDPWidget* view : views) {
                        auto* tile = dynamic_cast<QWidget*>(view);
                        // All 16 views stay open in each mode; the ones without a place on the
                        // current page are hidden and have no layout to judge.
                        if (!tile->isVisible())
                            continue;
                        // Taken before playbackButtons() sends its pointer move, so the texts are
                        // judged as they lie before that move.
                        const QList<Drawn> texts = drawnTexts(tile);
                        expectApart(texts, tile, "text");
                        // expectApart passes on an empty list, and a bar may leave texts out when
                        // room is short. This keeps the date from being one of them.
                        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const Drawn& d) { return d.what == "date"; }))
                            << "the date and time always stays";
                        expectApart(playbackButtons(tile), tile, "button");
                    }
                    // Stops at the first combination that fails. With 2 languages, 7 sizes, 4
                    // modes and 6 fonts there are 336, and one fault would otherwise repeat its
                    // messages through many of them.
                    if (HasFailure())
                        return;
                }
            }
        }
    }
}
