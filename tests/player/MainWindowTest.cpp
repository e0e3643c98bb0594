// The main window as a fresh start shows it, its form, its row of tabs, window moving by the top
// bar, the left bar's edge and the context menus.
#include "MainWindowFixture.h"

#include "CTimeoutMsg.h"
#include "UCDisplayFrame.h"
#include "UCSizeGrip.h"
#include "UCTimeTableGraphicsView.h"
#include "UCTimeTableWidget.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDir>
#include <QFileSystemModel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTreeView>
#include <QTextCharFormat>
#include <QToolButton>
#include <QTest>
#include <QWindow>

#include <functional>

using playertest::MainWindowTest;

namespace {

// Works on the strip's current texts from left to right, so one comparison covers the number, the
// order and the wording of the tabs. A strip without tabs gives an empty list, which differs from
// a list holding one empty name.
QStringList headers(QTabWidget* tabs)
{
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i)
        names << tabs->tabText(i);
    return names;
}

// sendEvent() delivers at once, so event filters and handlers have run when this returns and the
// caller can check straight away. The global position is worked out from where the widget is now:
// after the window has moved, the same local point gives another global one. As in Qt, button is
// the one that changed and held is the state after the event, so a release passes Qt::NoButton
// there.
void mouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, local, w->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A menu as text: each action's text, "-" for a separator, a submenu as "Title{...}", a disabled
// entry marked with "!".
QString describe(QMenu* menu)
{
    QStringList parts;
    for (QAction* a : menu->actions()) {
        QString part = a->isSeparator() ? QStringLiteral("-") : a->text();
        // A submenu's part replaces the plain text of its action, and the recursion puts its
        // entries between the braces, for example "Display Mode{View All,1 Screen}".
        if (a->menu())
            part = a->menu()->title() + "{" + describe(a->menu()) + "}";
        // A submenu counts as disabled when either its action or the menu itself is. The mark goes
        // in front of the title, so the entries inside carry one only if they are disabled
        // themselves.
        if (!a->isEnabled() || (a->menu() && !a->menu()->isEnabled()))
            part.prepend('!');
        parts << part;
    }
    return parts.join(',');
}

} // namespace

TEST_F(MainWindowTest, AFreshStartShowsOneTabWithTheLeftBarOpen)
{
    // Two tab widgets work as a pair: tabbar carries the headers and twDisplay the pages. Their
    // counts and current indexes have to agree, which is why both are checked here.
    EXPECT_EQ(headers(f->tabbar), QStringList{"Layout 1"});
    ASSERT_EQ(f->twDisplay->count(), 1);
    auto* tab = qobject_cast<UCDisplayFrame*>(f->twDisplay->widget(0));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(window->displayFrames(), QList<UCDisplayFrame*>{tab});
    EXPECT_EQ(window->currentDisplay(), tab);
    EXPECT_EQ(f->tabbar->currentIndex(), 0);
    EXPECT_EQ(f->twDisplay->currentIndex(), 0);
    // The pages' own tab bar has to stay out of sight, or there would be two rows of headers.
    // isHidden() asks for an explicit hide and so means something even while the window is not on
    // screen, when isVisible() is false for every child.
    EXPECT_TRUE(f->twDisplay->tabBar()->isHidden());
    EXPECT_EQ(f->tabbar->tabBar()->objectName(), "DisplayPageTab");

    EXPECT_TRUE(window->slotLeftBarVisible());
    EXPECT_FALSE(window->slotRightBarVisible());
    EXPECT_FALSE(window->slotBottomBarVisible());
    EXPECT_FALSE(window->slotCalendarVisible());
    EXPECT_FALSE(window->slotFileTreeVisible());
    EXPECT_FALSE(window->slotPTZBarVisible());
    // The geometry slots report where the bars are now, collapsed or open, so they are compared
    // with the widgets and not with fixed numbers.
    EXPECT_EQ(window->slotLeftBarGeometry(), f->wgLeftBar->geometry());
    EXPECT_EQ(window->slotRightBarGeometry(), f->wgRightBar->geometry());
    EXPECT_EQ(window->slotBottomBarGeometry(), f->wgBottomBar->geometry());
    // Right and bottom bar collapsed to their 13-pixel handles.
    EXPECT_EQ(f->wgRightBar->x(), window->width() - 13);
    // At the start size checked below, 1300 x 877, the bottom bar's top is at 877 - 13 = 864 and
    // the right bar's left edge at 1300 - 13 = 1287.
    EXPECT_EQ(f->wgBottomBar->y(), window->height() - 13);
    EXPECT_EQ(f->wgBottomBar->width(), window->width());
    EXPECT_EQ(f->wgLeftBar->x(), 0);

    EXPECT_TRUE(f->wgGoto->isHidden());
    EXPECT_TRUE(f->pbGoto->isHidden());
    // The range 0 to 14 gives 15 positions, and the start value 7 is the middle one with seven
    // steps to either side.
    EXPECT_EQ(f->hsPBSpeed->minimum(), 0);
    EXPECT_EQ(f->hsPBSpeed->maximum(), 14);
    EXPECT_EQ(f->hsPBSpeed->value(), 7);
    EXPECT_EQ(f->hsPBSpeed->pageStep(), 1);
    // Nothing plays: before the play clock's first tick the controls that need a playback are
    // off, not merely drawn so.
    for (QWidget* w : std::initializer_list<QWidget*>{f->tbPBFirst, f->tbPBLast, f->tbPBRW, f->tbPBBackFrame,
                                                      f->tbPBForwordFrame, f->tbPBFW, f->hsPBSpeed, f->labelSpeed})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Pause/continue is left out of the list above because it stays enabled with nothing playing.
    EXPECT_TRUE(f->tbPBPauseContinue->isEnabled());
    EXPECT_EQ(window->size(), QSize(1300, 877));
    EXPECT_EQ(window->minimumSize(), QSize(890, 830));
    EXPECT_EQ(f->labelTopLogo->styleSheet(),
              "QLabel{font-size:18px; font-weight:bold; color: rgb(241,92,34); font-family:Segoe UI;}");
    EXPECT_EQ(f->wgTimeTable->timeTableView(), f->timetableView);

    // The frameless frame's grips: four one-direction grips, three corners and the top bar's one.
    const QList<UCSizeGrip*> edges = f->centralWidget->findChildren<UCSizeGrip*>(QString(), Qt::FindDirectChildrenOnly);
    // The search stops at direct children of the central widget, so grips nested deeper are not
    // counted here. The next one goes through the whole window and takes subclasses of QSizeGrip
    // too: 4 + 3 + 1 = 8.
    EXPECT_EQ(edges.size(), 4);
    EXPECT_EQ(window->findChildren<QSizeGrip*>().size(), 8);
}

TEST_F(MainWindowTest, TheFormHoldsEveryWidgetByItsName)
{
    // Pairs of object name and exact class. Code and style sheets can reach widgets by these
    // names, so a renamed widget or one of another class has to be changed here on purpose.
    const std::pair<const char*, const char*> widgets[] = {
        {"centralWidget", "QWidget"}, {"wgTopBar", "QWidget"}, {"labelTopLogo", "QLabel"}, {"tabbar", "UCTabStrip"},
        {"widget_3", "QWidget"}, {"pbTabAdd", "QPushButton"}, {"pbTabSequence", "QPushButton"},
        {"wgMoveArea", "QWidget"}, {"widget_4", "QWidget"}, {"hsAudio", "QSlider"}, {"pbAudio", "QPushButton"},
        {"pbConfig", "QPushButton"}, {"pbHelp", "QPushButton"}, {"pbMinimize", "QPushButton"},
        {"pbMaximize", "QPushButton"}, {"pbClose", "QPushButton"}, {"twDisplay", "QTabWidget"},
        {"wgLeftBar", "QWidget"}, {"wgLeftBarContent", "QWidget"}, {"widget_2", "QWidget"}, {"labelLogo", "QLabel"},
        {"wgFileTree", "QWidget"}, {"lbFileDrive", "QLabel"}, {"trDriveList", "QTreeView"},
        {"cbFileFormat", "QComboBox"}, {"pbCreateInxFile", "QPushButton"}, {"pbCancelInxFile", "QPushButton"},
        {"pbSSFPassword", "QPushButton"}, {"leSSFPassword", "QLineEdit"}, {"lbFileList", "QLabel"},
        {"progTTX", "QProgressBar"}, {"pbFileOneChannel", "QPushButton"}, {"pbFileMultiChannel", "QPushButton"},
        {"trFileList", "QTreeWidget"}, {"wgBgShowHideLeftBar", "QWidget"}, {"pbShowHideLeftBar", "QPushButton"},
        {"wgRightBar", "QWidget"}, {"widget_41", "QWidget"}, {"pbShowHideRightBar", "QPushButton"},
        {"pbLayout1", "QToolButton"}, {"pbLayout4", "QToolButton"}, {"pbLayout9", "QToolButton"},
        {"pbLayout16", "QToolButton"}, {"pbLayoutRelocate", "QToolButton"}, {"pbPrevious", "QToolButton"},
        {"pbNext", "QToolButton"}, {"pbLayoutFull", "QToolButton"}, {"pbLayoutSequence", "QToolButton"},
        {"pbRollBack", "QToolButton"}, {"wgGoto", "QWidget"}, {"wgSearch", "QWidget"}, {"gotoDate", "QLineEdit"},
        {"gotoTime", "QTimeEdit"}, {"pbGotoSearch", "QPushButton"}, {"cwCalendar", "QCalendarWidget"},
        {"wgBottomBar", "QWidget"}, {"wgBgShowHideBottom", "QWidget"}, {"pbShowHideBottomBar", "QPushButton"},
        {"wgBottomContent", "QWidget"}, {"wgBgPlayControl", "QWidget"}, {"tbPBFirst", "QPushButton"},
        {"tbPBLast", "QPushButton"}, {"pbGoto", "QPushButton"}, {"lbDate", "QLabel"}, {"lbTime", "QLabel"},
        {"hsPBSpeed", "QSlider"}, {"labelSpeed", "QLabel"}, {"tbPBRW", "QPushButton"},
        {"tbPBBackFrame", "QPushButton"}, {"tbPBPauseContinue", "QPushButton"}, {"tbPBForwordFrame", "QPushButton"},
        {"tbPBFW", "QPushButton"}, {"wgTimeTable", "UCTimeTableWidget"}, {"timetableView", "UCTimeTableGraphicsView"},
        {"horizontalWidget_2", "QWidget"},
    };
    EXPECT_EQ(window->objectName(), "Vantor");
    EXPECT_EQ(window->windowTitle(), "Player");
    for (const auto& w : widgets) {
        QWidget* found = window->findChild<QWidget*>(QLatin1String(w.first));
        // This has to be an ASSERT: the next line dereferences the widget.
        ASSERT_NE(found, nullptr) << w.first;
        // className() gives the class the object was really built as, so a promoted widget such as
        // UCTabStrip fails if the form falls back to its plain base class.
        EXPECT_STREQ(found->metaObject()->className(), w.second) << w.first;
    }
    // Stacking of the floating parts: the bottom bar ends on top.
    const QObjectList order = f->centralWidget->children();
    // Qt keeps siblings in stacking order in children(): a later one is painted over an earlier
    // one, and raise() moves a widget to the end. A higher index therefore means further to the
    // front.
    auto at = [&](QWidget* w) { return order.indexOf(w); };
    EXPECT_LT(at(f->twDisplay), at(f->wgLeftBar));
    EXPECT_LT(at(f->wgLeftBar), at(f->wgRightBar));
    EXPECT_LT(at(f->wgRightBar), at(f->wgBottomBar));

    EXPECT_EQ(f->cbFileFormat->count(), 1);
    EXPECT_EQ(f->cbFileFormat->itemText(0), "SSF");
    EXPECT_TRUE(f->pbFileOneChannel->isChecked());
    EXPECT_FALSE(f->pbFileMultiChannel->isChecked());
    EXPECT_TRUE(f->leSSFPassword->isEnabled());
    EXPECT_FALSE(f->pbSSFPassword->isChecked());
    EXPECT_EQ(f->leSSFPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(f->tabbar->tabsClosable());
    EXPECT_EQ(f->twDisplay->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(f->timetableView->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(f->gotoDate->text(), "2016-01-01");
    EXPECT_EQ(f->gotoTime->displayFormat(), "hh:mm:ss");
    EXPECT_EQ(f->pbTabAdd->toolTip(), "Add Tab");
    EXPECT_EQ(f->pbLayout16->toolTip(), "16 Screen");
    EXPECT_EQ(f->pbPrevious->text(), "...");
    EXPECT_TRUE(f->pbClose->text().isEmpty());

    // The right bar never grows past 47 x 360.
    f->wgRightBar->setGeometry(0, 0, 400, 900);
    // setGeometry() bounds the requested size by the widget's maximum at once, so asking for 400 x
    // 900 yields the maximum itself.
    EXPECT_EQ(f->wgRightBar->size(), QSize(47, 360));
}

TEST_F(MainWindowTest, ALanguageChangeReadsTheFormsTextsAgain)
{
    // Both texts are first set to something the form does not contain. They can only come back if
    // the window's handler for the language change writes the form's texts again; the speed label
    // then returns to its form text, whatever it showed before.
    f->labelSpeed->setText("x8");
    f->pbAudio->setToolTip("changed");
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(window.get(), &change);
    EXPECT_EQ(f->labelSpeed->text(), "x0");
    EXPECT_EQ(f->pbAudio->toolTip(), "Audio");
}

TEST_F(MainWindowTest, CalendarLocaleFollowsTheLanguage)
{
    struct Case {
        int language;
        QLocale::Language locale;
    };
    // The two rounds expect different locales, so a calendar that ignored the setting would fail
    // one of them. The setting is saved before build(), because the window under test has to start
    // with it.
    for (const Case& c : {Case{1, QLocale::Korean}, Case{0, QLocale::English}}) {
        configuration.LANGUAGE = c.language;
        configuration.saveSettings();
        build();
        EXPECT_EQ(f->cwCalendar->locale().language(), c.locale) << c.language;
    }
}

TEST_F(MainWindowTest, ModifyCalendarBlackensEveryDayOfTheShownMonthOnly)
{
    QCalendarWidget* calendar = f->cwCalendar;
    // The shown page decides which month modifyCalendar() works on, not the selected date or
    // today.
    calendar->setCurrentPage(2024, 4); // April: 30 days
    QTextCharFormat red;
    red.setForeground(Qt::red);
    // The last day of April and the first of May lie on either side of the limit. A loop one day
    // short would leave the 30th red, and one day too long would blacken May 1.
    const QDate inside(2024, 4, 30);
    const QDate outside(2024, 5, 1);
    calendar->setDateTextFormat(inside, red);
    calendar->setDateTextFormat(outside, red);
    window->modifyCalendar();
    for (int day = 1; day <= 30; ++day)
        EXPECT_EQ(calendar->dateTextFormat(QDate(2024, 4, day)).foreground().color(), QColor(Qt::black)) << day;
    EXPECT_EQ(calendar->dateTextFormat(outside).foreground().color(), QColor(Qt::red));
}

TEST_F(MainWindowTest, TheStoredRectangleIsUsedOnlyWhenAScreenHoldsIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // At 1000 x 850 the rectangle is above the window's minimum of 890 x 830, so the window can
    // take it unchanged. For it to lie wholly on the screen, 1010 x 870 pixels must be available.
    const QRect onScreen(screen.left() + 10, screen.top() + 20, 1000, 850);
    // The second rectangle is also larger than the minimum and is refused for its position alone.
    // The third is a null rectangle, as when none has been stored. Both end at the default size.
    for (const QRect& r : {onScreen, QRect(screen.right() + 5000, screen.bottom() + 5000, 900, 840), QRect()}) {
        configuration.PRE_OSTREL_RECT = r;
        configuration.saveSettings();
        build();
        if (r == onScreen)
            EXPECT_EQ(window->geometry(), onScreen);
        else
            EXPECT_EQ(window->size(), QSize(1300, 877));
    }
}

TEST_F(MainWindowTest, AddedTabsAreNamedByTheNumberOfTabsAndActivatedTogether)
{
    f->pbTabAdd->click();
    f->pbTabAdd->click();
    EXPECT_EQ(headers(f->tabbar), (QStringList{"Layout 1", "Layout 2", "Layout 3"}));
    ASSERT_EQ(f->twDisplay->count(), 3);
    ASSERT_EQ(window->displayFrames().size(), 3);
    // An added tab becomes the current one, so after two clicks the third page, index 2, is shown.
    // Pages and displayFrames() keep the same order, which the loop below relies on.
    EXPECT_EQ(f->twDisplay->currentIndex(), 2);
    EXPECT_EQ(window->currentDisplay(), window->displayFrames()[2]);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f->twDisplay->widget(i), window->displayFrames()[i]);

    // The user changes tabs in the header strip; the page and currentDisplay() have to follow
    // without a further call.
    f->tabbar->setCurrentIndex(0);
    EXPECT_EQ(f->twDisplay->currentIndex(), 0);
    EXPECT_EQ(window->currentDisplay(), window->displayFrames()[0]);
}

TEST_F(MainWindowTest, TabHeadersTakeTheTopBarsFreeRoomBeforeTheirNamesAreShortened)
{
    for (const int language : {1, 0}) {
        SCOPED_TRACE(language);
        build();
        window->setProgramFolder(QStringLiteral(VANTOR_PLAYER_DIR));
        window->changeLanguage(language);
        // Qt posts the language change to top-level windows when a translator is exchanged.
        // Flushing it here makes sure the texts are final before any header is measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        window->resize(1300, 877);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        f->pbTabAdd->click();
        f->pbTabAdd->click();
        // From here to the end of the loop body this name hides the helper function headers().
        QTabBar* headers = f->tabbar->tabBar();
        ASSERT_EQ(headers->count(), 3);
        // Room for the whole name beside the close button, and inside the bar.
        auto needed = [&](int i) {
            // tabButton() returns null when there is no button on that side, and the width then
            // counts as 0. A name of 60 px with a 16 px button needs a tab of at least 76 px.
            const QWidget* close = headers->tabButton(i, QTabBar::RightSide);
            return headers->fontMetrics().horizontalAdvance(headers->tabText(i)) + (close ? close->width() : 0);
        };
        auto whole = [&] {
            for (int i = 0; i < headers->count(); ++i) {
                const QRect r = headers->tabRect(i);
                // Both conditions are needed: a tab can be wide enough for its name and still lie
                // partly outside the bar, where it would be cut off or need scrolling.
                if (r.width() < needed(i) || !headers->rect().contains(r))
                    return false;
            }
            return true;
        };
        // The widths settle over several turns of the event loop after the tabs are added, so the
        // condition is polled and not checked once.
        EXPECT_TRUE(waitFor(whole, 5000))
            << "headers " << headers->width() << " px wide in a strip of " << f->tabbar->width() << ", first "
            << headers->tabRect(0).width() << " of " << needed(0) << " px";
        // QTabBar keeps its two scroll arrows as child tool buttons and shows them when the tabs
        // do not fit, so they have to be tested for visibility, not existence.
        for (QToolButton* arrow : headers->findChildren<QToolButton*>())
            EXPECT_FALSE(arrow->isVisible()) << "scroll arrows over the headers";
        // The move area keeps the rest of the top bar.
        EXPECT_GT(f->wgMoveArea->width(), 200);
    }
}

TEST_F(MainWindowTest, ClosingATabAfterTheWaitDialogShowsTheFirstTab)
{
    f->pbTabAdd->click();
    f->pbTabAdd->click();
    UCDisplayFrame* first = window->displayFrames()[0];
    // A QPointer turns null when the frame is destroyed. The wait below can thus tell a frame that
    // is really gone from one merely taken off the list.
    QPointer<UCDisplayFrame> middle = window->displayFrames()[1];
    UCDisplayFrame* last = window->displayFrames()[2];
    f->tabbar->setCurrentIndex(1);

    emit f->tabbar->tabCloseRequested(1);
    // The wait dialog is up before the closing work runs in a later turn of the loop.
    EXPECT_TRUE(window->waitDialog()->isVisible());
    // Nothing has been removed yet: the request only puts up the dialog and queues the work, so
    // the user sees the dialog before the closing blocks the window.
    EXPECT_EQ(window->displayFrames().size(), 3);
    ASSERT_TRUE(waitFor([&] { return window->displayFrames().size() == 2 && !middle; }));
    EXPECT_EQ(window->displayFrames(), (QList<UCDisplayFrame*>{first, last}));
    // The remaining tabs keep their names; "Layout 3" is not renumbered although it is now the
    // second.
    EXPECT_EQ(headers(f->tabbar), (QStringList{"Layout 1", "Layout 3"}));
    EXPECT_EQ(f->twDisplay->count(), 2);
    // Left to itself, QTabWidget would move on to a neighbour of the removed current tab. Index 0
    // shows that the window picks the first tab itself.
    EXPECT_EQ(f->tabbar->currentIndex(), 0);
    EXPECT_EQ(f->twDisplay->currentIndex(), 0);
    EXPECT_EQ(window->currentDisplay(), first);
    EXPECT_FALSE(window->waitDialog()->isVisible());

    // The count of tabs names the next one, so a name can repeat.
    f->pbTabAdd->click();
    // Two tabs remain, so the new one gets the number 2 + 1 = 3, which is already in use. Names
    // are therefore no key to a tab.
    EXPECT_EQ(headers(f->tabbar), (QStringList{"Layout 1", "Layout 3", "Layout 3"}));

    // Closing every tab leaves none.
    for (int i = 2; i >= 0; --i)
        window->slotCloseTabHeader(i);
    // A direct call of slotCloseTabHeader() has closed its tab on return, so no waiting is needed.
    // Counting down from 2 keeps the remaining indexes valid.
    EXPECT_EQ(f->tabbar->count(), 0);
    EXPECT_EQ(f->twDisplay->count(), 0);
    EXPECT_TRUE(window->displayFrames().isEmpty());
    EXPECT_EQ(window->currentDisplay(), nullptr);
    f->pbTabAdd->click();
    EXPECT_EQ(headers(f->tabbar), QStringList{"Layout 1"});
    EXPECT_EQ(window->currentDisplay(), window->displayFrames().value(0));
}

TEST_F(MainWindowTest, CloseDisplayRemovesTheTabFromTheList)
{
    f->pbTabAdd->click();
    UCDisplayFrame* second = window->displayFrames()[1];
    window->closeDisplay(second);
    EXPECT_EQ(window->displayFrames().size(), 1);
    // The added tab was the current one. Closing it this way chooses no successor, although a
    // frame remains, unlike a close through the header strip, which goes to the first tab. Callers
    // must expect null here.
    EXPECT_EQ(window->currentDisplay(), nullptr);
    window->closeDisplay(second); // no longer there: nothing
    EXPECT_EQ(window->displayFrames().size(), 1);
}

TEST_F(MainWindowTest, DraggingTheMoveAreaMovesTheWindowAndADoubleClickMaximizes)
{
    window->show();
    window->move(100, 80);
    QWidget* area = f->wgMoveArea;
    const QPoint press(5, 6);
    // Taken before the drag: once the window moves, the same local point maps to another global
    // one.
    const QPoint pressGlobal = area->mapToGlobal(press);
    mouse(area, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    QMouseEvent move(QEvent::MouseMove, press + QPoint(40, 30), pressGlobal + QPoint(40, 30), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &move);
    // The window's corner is the cursor's global position less the point pressed inside the
    // window, so that point stays under the cursor. With the move area's parent at the window's
    // corner, the window goes from (100, 80) to (140, 110).
    EXPECT_EQ(window->pos(), QPoint(pressGlobal.x() + 40 - (area->x() + press.x()), pressGlobal.y() + 30 - (area->y() + press.y())));
    mouse(area, QEvent::MouseButtonRelease, press, Qt::LeftButton, Qt::NoButton);
    const QPoint moved = window->pos();
    // The event object is the one used before and still reports the left button as held. It is the
    // release that ended the drag, so the window must keep that state itself.
    QApplication::sendEvent(area, &move); // no button held: no move
    EXPECT_EQ(window->pos(), moved);

    // The geometry before maximizing has to be kept, since restoreRect() is what the window
    // returns to.
    const QRect before = window->geometry();
    mouse(area, QEvent::MouseButtonDblClick, press, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(window->isMaximizedByButton());
    EXPECT_EQ(window->restoreRect(), before);
    EXPECT_EQ(f->pbMaximize->toolTip(), "Restore to previous size");
    EXPECT_TRUE(f->pbMaximize->styleSheet().contains("top_shorten_p_24.png"));

    // The first step of a drag of the maximized window only restores it.
    const QPoint maximizedPos = window->pos();
    mouse(area, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    QMouseEvent step(QEvent::MouseMove, press + QPoint(300, 300), area->mapToGlobal(press) + QPoint(300, 300),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &step);
    EXPECT_FALSE(window->isMaximizedByButton());
    EXPECT_EQ(f->pbMaximize->toolTip(), "Maximize");
    EXPECT_TRUE(f->pbMaximize->styleSheet().contains("top_expend_p_24.png"));
    // Had this step also moved the window, it would have gone by the full 300 x 300. The exact
    // position after restoring is left open.
    EXPECT_NE(window->pos(), maximizedPos + QPoint(300, 300));
    mouse(area, QEvent::MouseButtonRelease, press, Qt::LeftButton, Qt::NoButton);

    f->pbMaximize->click();
    EXPECT_TRUE(window->isMaximizedByButton());
    f->pbMaximize->click();
    EXPECT_FALSE(window->isMaximizedByButton());
}

TEST_F(MainWindowTest, MaximizeLooksFollowTheBranding)
{
    struct Case {
        int code;
        const char* normal;
        const char* hover;
    };
    const Case cases[] = {
        {0, "url(:/OSTREL/images/top_shorten_nor_24.png)", "url(:/OSTREL/images/top_shorten_p_24.png)"},
        {200, "url(:/OSTREL/images/vorn/top_shorten_nor_24.png)", "url(:/OSTREL/images/vorn/top_shorten_p_24.png)"},
        {210, "url(:/OSTREL/images/vorn/top_shorten_nor_24.png)", "url(:/OSTREL/images/lumis/top_shorten_p_24.png)"},
    };
    // One branding takes its normal and its hover picture from different folders, so both are
    // looked up separately. slotShowMaximize() toggles: the first call maximizes and sets the
    // pictures, the second restores.
    for (const Case& c : cases) {
        configuration.oemCode = c.code;
        build();
        window->slotShowMaximize();
        const QString sheet = f->pbMaximize->styleSheet();
        EXPECT_TRUE(sheet.contains(QLatin1String(c.normal))) << sheet.toStdString();
        EXPECT_TRUE(sheet.contains(QLatin1String(c.hover))) << sheet.toStdString();
        window->slotShowMaximize();
    }
}

TEST_F(MainWindowTest, TheLeftBarsEdgeResizesItWithinItsLimits)
{
    window->show();
    QWidget* content = f->wgLeftBarContent;
    // topRight() is the last pixel column inside the content, and 20 pixels down keeps the point
    // off the corner. The zone that takes the mouse starts here and reaches 8 pixels further
    // right.
    const QPoint edge = content->mapToGlobal(content->rect().topRight()) + QPoint(0, 20);
    EXPECT_TRUE(window->hitTestLeftBar(edge));
    EXPECT_TRUE(window->hitTestLeftBar(edge + QPoint(8, 0)));
    EXPECT_FALSE(window->hitTestLeftBar(edge + QPoint(9, 0)));
    // Beside the bar's toggle the edge is the toggle's.
    QWidget* toggle = f->pbShowHideLeftBar;
    // Same x as the hit above, but at the height of the toggle's centre: a press there has to work
    // the button and not start a resize.
    EXPECT_FALSE(window->hitTestLeftBar(QPoint(edge.x(), toggle->mapToGlobal(toggle->rect().center()).y())));

    // Hovering the edge shows the resize cursor.
    QWidget* central = f->centralWidget;
    const QPoint local = central->mapFromGlobal(edge);
    QMouseEvent hover(QEvent::MouseMove, local, edge, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(central, &hover);
    EXPECT_EQ(window->cursor().shape(), Qt::SizeHorCursor);

    // A press on the edge, a drag with the button held: the bar follows, but not below 20 pixels.
    const QRect bar = f->wgLeftBar->geometry();
    QMouseEvent press(QEvent::MouseButtonPress, local, edge, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(central, &press);
    // Takes x in the central widget's coordinates and keeps the height of the press, so each call
    // is a purely horizontal step with the left button held.
    auto dragTo = [&](int x) {
        QMouseEvent drag(QEvent::MouseMove, QPoint(x, local.y()), central->mapToGlobal(QPoint(x, local.y())),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(central, &drag);
    };
    dragTo(local.x() - 50);
    EXPECT_EQ(f->wgLeftBar->width(), bar.width() - 50);
    EXPECT_EQ(f->wgLeftBar->geometry().top(), bar.top());
    EXPECT_EQ(f->wgLeftBar->height(), bar.height());
    // The press lands some pixels away from the bar's right edge, and the drag keeps that
    // distance: new right edge = x + offset. Since right = left + width - 1, a width of 20 needs x
    // = left + 20 - 1 - offset.
    const int offset = bar.right() - local.x();
    dragTo(bar.left() + 19 - 1 - offset); // 19 pixels wide: refused
    EXPECT_EQ(f->wgLeftBar->width(), bar.width() - 50);
    dragTo(bar.left() + 20 - 1 - offset); // 20 pixels: accepted
    EXPECT_EQ(f->wgLeftBar->width(), 20);
    // A refused step leaves the last accepted width standing; the bar is not clamped to the
    // nearest limit.
    dragTo(window->width()); // wider than half the window: refused
    EXPECT_EQ(f->wgLeftBar->width(), 20);
    QMouseEvent release(QEvent::MouseButtonRelease, local, edge, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(central, &release);
    dragTo(local.x()); // released: no more resizing
    EXPECT_EQ(f->wgLeftBar->width(), 20);
}

TEST_F(MainWindowTest, DisplayMenuOffersWhatTheFocusedTabAllows)
{
    struct Case {
        int code;
        const char* menu;
    };
    const Case cases[] = {
        {0, "Close all Channels,!Close the selected channels,-,"
            "Display Mode{View All,1 Screen,4 Screen,9 Screen,16 Screen},-,"
            "!Video Recording On/Off{Original image recording (MP4),Image recording (AVI)},"
            "!Show Text{Site Name,Channel Title,Mode (Live or PlayBack),Date/Time,Resolution,FPS}"},
        // The vorn brandings have no channel function and no display mode.
        {200, "Close all Channels,!Close the selected channels,-,"
              "!Video Recording On/Off{Original image recording (MP4),Image recording (AVI)},"
              "!Show Text{Site Name,Channel Title,Mode (Live or PlayBack),Date/Time,Resolution,FPS}"},
    };
    for (const Case& c : cases) {
        configuration.oemCode = c.code;
        build();
        QString seen;
        QString name;
        // The hook runs while the menu exists, so its text and name are copied out here and
        // compared afterwards.
        onMenu = [&](QMenu* m) {
            seen = describe(m);
            name = m->objectName();
        };
        window->slotDisplayContextMenu(QPoint(10, 20));
        // Compared as std::string so that a failure prints both menus as readable text.
        EXPECT_EQ(seen.toStdString(), std::string(c.menu)) << c.code;
        EXPECT_EQ(name, "CONTEXT_MENU");
        // The request comes in the page widget's coordinates, but a menu is placed on the screen,
        // so the point has to be mapped.
        EXPECT_EQ(lastMenuAt, f->twDisplay->mapToGlobal(QPoint(10, 20)));
    }
}

TEST_F(MainWindowTest, TimeTableAndDriveMenus)
{
    QString seen;
    onMenu = [&](QMenu* m) { seen = describe(m); };
    window->slotTimeTableViewContextMenu(QPoint(3, 4));
    EXPECT_EQ(seen, "View all,Refresh,-");
    // A scroll area reports context menu positions relative to its viewport, so that is the widget
    // to map from. Mapping from the view would be off by its frame.
    EXPECT_EQ(lastMenuAt, f->timetableView->viewport()->mapToGlobal(QPoint(3, 4)));
    window->slotDriveListContextMenu(QPoint(5, 6));
    EXPECT_EQ(seen, "Refresh");
    EXPECT_EQ(lastMenuAt, f->trDriveList->mapToGlobal(QPoint(5, 6)));
    // A request of the widget itself reaches its menu.
    emit f->twDisplay->customContextMenuRequested(QPoint(1, 1));
    EXPECT_TRUE(seen.startsWith("Close all Channels"));
}

TEST_F(MainWindowTest, CloseAllChannelsShowsTheWaitDialogBeforeItsWork)
{
    QSignalSpy cleared(f->timetableView, &UCTimeTableGraphicsView::signalTameTableViewClear);
    window->action("Close all Channels")->trigger();
    EXPECT_TRUE(window->waitDialog()->isVisible());
    // trigger() returns before the clearing has begun; that the spy is still empty shows the work
    // was queued behind the dialog.
    EXPECT_TRUE(cleared.isEmpty());
    ASSERT_TRUE(waitFor([&] { return !window->waitDialog()->isVisible(); }));
    EXPECT_FALSE(cleared.isEmpty());
}

TEST_F(MainWindowTest, TheCloseButtonAndTheWindowManagersCloseAskTheSameQuestionUnlessToldNotTo)
{
    // The window manager's close (Alt+F4) reaches the window as the platform's close request.
    const struct {
        // Names the way of closing in failure messages, as both run through the same checks.
        const char* how;
        std::function<void(Vantor&)> close;
    } roads[] = {
        {"close button", [](Vantor& w) { w.form()->pbClose->click(); }},
        {"window manager", [](Vantor& w) { w.windowHandle()->close(); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.how);
        build();
        // Stored as the user's choice is: the window reads the file again when a resize ends.
        configuration.CLOSE_ASK = false;
        configuration.saveSettings();
        // The window manager's way goes through windowHandle(), which is null until the native
        // window exists, so the window has to be shown before either way is used.
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The start-up's progress goes by itself first.
        ASSERT_TRUE(waitFor([&] { return !window->waitDialog()->isVisible(); }, 20000));
        // The question stands alone: no wait dialog behind it.
        bool waitShown = true;
        // The runner below captures this by reference, so changing it later turns the same runner
        // from refusing into accepting.
        int answer = QDialog::Rejected;
        window->setDialogRunner([&](QDialog* dialog) {
            dialogs.push_back(dialog->metaObject()->className());
            // Recorded inside the runner because this is the moment the question is on screen. The
            // variable starts as true, so a runner that is not called cannot pass the check.
            waitShown = window->waitDialog()->isVisible();
            if (answer == QDialog::Accepted)
                dialog->accept();
            return answer;
        });
        dialogs.clear();
        road.close(*window);
        ASSERT_TRUE(waitFor([&] { return !dialogs.empty(); }, 10000));
        EXPECT_EQ(dialogs.back(), "UCDlgClose");
        EXPECT_FALSE(waitShown);
        // A close that was queued in spite of the refusal gets its chance to run here, before the
        // window is checked for still being visible.
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->isVisible()) << "refused, yet closed";
        // One request, one question: a close that passes through the close event a second time
        // must not ask again.
        EXPECT_EQ(dialogs.size(), 1u);

        answer = QDialog::Accepted;
        dialogs.clear();
        road.close(*window);
        ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }, 10000));
        EXPECT_EQ(dialogs.size(), 1u);

        // Told not to ask: closed at once.
        build();
        // The flag works the other way round from how its name reads: true closes without a
        // question, false asks.
        configuration.CLOSE_ASK = true;
        configuration.saveSettings();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Its resize-end timer reads the settings file: on a busy machine it has run by the close.
        ASSERT_TRUE(waitFor([&] { return !window->resizeEndTimer()->isActive(); }));
        dialogs.clear();
        road.close(*window);
        ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }, 10000));
        EXPECT_TRUE(dialogs.empty());
        EXPECT_FALSE(window->waitDialog()->isVisible());
        // The closed tabs free themselves and leave the list.
        EXPECT_TRUE(waitFor([&] { return window->displayFrames().isEmpty(); }));
    }
}

TEST_F(MainWindowTest, HelpOpensTheDriveTreeAtItsTopAndRunsTheAboutDialog)
{
    auto* model = qobject_cast<QFileSystemModel*>(f->trDriveList->model());
    ASSERT_NE(model, nullptr);
    const QModelIndex top = model->index(QDir::rootPath());
    ASSERT_TRUE(top.isValid());
    // Collapsed first, so that finding it expanded can only be the work of the help button.
    f->trDriveList->collapse(top);
    dialogAnswer = QDialog::Rejected;
    // This runner replaces the one set before, so it has to record the dialog itself.
    window->setDialogRunner([&](QDialog* dialog) {
        // Opened before the dialog runs.
        EXPECT_TRUE(f->trDriveList->isExpanded(top));
        dialogs.push_back(dialog->metaObject()->className());
        return dialogAnswer;
    });
    f->pbHelp->click();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], "UCDlgAbout");
    EXPECT_TRUE(f->trDriveList->isExpanded(top));
}

TEST_F(MainWindowTest, PrintingATileRunsThePreviewOfThatTile)
{
    QWidget tile;
    tile.resize(320, 200);
    // Watches the dialog beyond the runner's call, to see it destroyed without touching a dangling
    // pointer.
    QPointer<QDialog> preview;
    window->setDialogRunner([&](QDialog* dialog) {
        preview = dialog;
        dialogs.push_back(dialog->metaObject()->className());
        // With this attribute close() only schedules the deletion, so the dialog is still valid
        // when the runner returns to the window's code.
        EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
        EXPECT_TRUE(dialog->styleSheet().isEmpty());
        dialog->close();
        return 0;
    });
    window->slotPrintClicked(nullptr, nullptr);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], "QPrintPreviewDialog");
    // The preview frees itself once closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The deferred delete was delivered by the flush above; without it the dialog would live on
    // until the event loop next ran.
    EXPECT_TRUE(preview.isNull());
    // Nothing to print and no printer: nothing drawn, nothing broken.
    window->printPreview(nullptr);
}
