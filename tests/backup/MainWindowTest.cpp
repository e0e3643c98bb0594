// The backup tool's window: its tabs and their switching, hiding to the tray and coming back,
// the buttons that never quit, Quit through the schedule engine, the login item, the message
// box, the resize grips and the frameless move.
#include "Brellin.h"
#include "CLoginItem.h"
#include "HomeSiteDB.h"
#include "SettingsGuard.h"
#include "UCMsgBox.h"
#include "UScheduleBackup.h"
#include "UScheduleIndex.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

// The window as it is on a desktop with a system tray.
class TrayBrellin : public Brellin
{
public:
    bool tray = true;

protected:
    bool isTrayIconShown() const override { return tray; }
};

class MainWindow : public ::testing::Test
{
protected:
    // Declared first, so the settings are put back once everything else of the test is gone.
    SettingsGuard settings;

    void SetUp() override
    {
        settings.keep(configuration.AUTO_START, configuration.SCHEDULEPATH);
        configuration.loadSettings();
        configuration.AUTO_START = false;
        configuration.SCHEDULEPATH = TestEnvironment::makeTempDir("backup");
        configuration.saveSettings();
    }

    void TearDown() override { close(); }

    template <class W = Brellin>
    W* make()
    {
        auto* w = new W;
        window.reset(w);
        // Quit would end every later event loop of the test program.
        QObject::disconnect(w, &Brellin::signalFinished, qApp, nullptr);
        return w;
    }

    void close()
    {
        if (!window)
            return;
        QSignalSpy finished(window.get(), &Brellin::signalFinished);
        window->slotClose();
        EXPECT_TRUE(finished.count() > 0 || finished.wait(20000));
        window.reset();
    }

    QString entry() const { return CLoginItem::entryPath(window->macOSXAppBundleName()); }

    HomeSiteDB home;
    std::unique_ptr<Brellin> window;
};

} // namespace

TEST_F(MainWindow, TabsTitleAndSettings)
{
    Brellin* w = make();
    QTabWidget* tabs = w->form().tabWidget;
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), "File Backup");
    EXPECT_EQ(tabs->tabText(1), "Schedule Backup");
    EXPECT_EQ(tabs->tabText(2), "Scheduled Backup List");
    EXPECT_EQ(tabs->tabText(3), "File Password");
    EXPECT_EQ(tabs->widget(1), w->scheduleBackupPage());
    EXPECT_EQ(tabs->widget(2), w->scheduleIndexPage());
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(w->windowTitle(), appName2 + " Backup");
    EXPECT_EQ(w->form().lbBackupTitle->text(), "Backup");
    EXPECT_TRUE(w->form().pbMaximize->isHidden());
    QSettings file(CConfiguration::settingsFilePath(), QSettings::IniFormat);
    EXPECT_EQ(file.value("APPNAME/DASTRIM_TITLE").toString(), appName2 + " Backup");
    EXPECT_EQ(file.value("APPNAME/DASTRIM_NAME").toString(), QCoreApplication::applicationName());
    // The tray icon has an image even without the branding's icon file.
    EXPECT_FALSE(w->trayIcon()->icon().isNull());
    QList<QAction*> menu = w->trayMenu()->actions();
    ASSERT_EQ(menu.size(), 3);
    EXPECT_EQ(menu[0], w->restoreAction());
    EXPECT_TRUE(menu[1]->isSeparator());
    EXPECT_EQ(menu[2], w->quitAction());
}

TEST_F(MainWindow, SetTabBarSwitchesAndReloadsOrSelects)
{
    const long long g = home.addGroup("G");
    const long long site = home.addSite(g, "Front", 8);
    Brellin* w = make();
    QTabWidget* tabs = w->form().tabWidget;
    QTableWidget* list = w->scheduleIndexPage()->form()->listSchedule;
    ASSERT_EQ(list->rowCount(), 0);

    SCHEDULE_DB_ITEM s;
    s.siteid = int32_t(site);
    s.startdate = 20240101;
    home.saveSchedule(s); // written behind the pages' backs

    w->slotSetTabBar(0, int(site));
    EXPECT_EQ(tabs->currentIndex(), 0);
    w->slotSetTabBar(3, int(site));
    EXPECT_EQ(tabs->currentIndex(), 3);
    EXPECT_EQ(list->rowCount(), 0);
    w->slotSetTabBar(1, -1);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(w->scheduleBackupPage()->getCurrentSiteId(), 0);

    w->slotSetTabBar(2, 12345);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(list->rowCount(), 1);

    w->slotSetTabBar(1, int(site));
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(w->scheduleBackupPage()->getCurrentSiteId(), int(site));

    // The editor's save shows the list through the window.
    w->scheduleBackupPage()->slotSaveScheduleData();
    EXPECT_EQ(tabs->currentIndex(), 2);
    // Edit on the list shows the editor with the site.
    list->setCurrentCell(0, 0);
    w->slotSetTabBar(0, -1);
    w->scheduleIndexPage()->slotEditClicked();
    EXPECT_EQ(tabs->currentIndex(), 1);
}

TEST_F(MainWindow, CloseHidesToTheTrayAndTrayBringsItBack)
{
    TrayBrellin* w = make<TrayBrellin>();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));

    // A close from the window system only hides the window: the close itself is refused.
    ASSERT_NE(w->windowHandle(), nullptr);
    EXPECT_FALSE(w->windowHandle()->close());
    EXPECT_FALSE(w->isVisible());

    w->slotIconActivated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(w->isVisible());
    w->slotIconActivated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(w->isVisible());

    w->windowHandle()->close();
    EXPECT_FALSE(w->isVisible());
    w->restoreAction()->trigger();
    EXPECT_TRUE(w->isVisible());

    // A close asked for by the program itself is not intercepted.
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->isVisible());
    w->slotApplicationShow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));

    // Without a tray there is nothing to come back from: the window closes.
    w->tray = false;
    EXPECT_TRUE(w->windowHandle()->close());
    EXPECT_FALSE(w->isVisible());
}

TEST_F(MainWindow, ButtonsAndEscapeNeverQuitWithATray)
{
    TrayBrellin* w = make<TrayBrellin>();
    QSignalSpy finished(w, &Brellin::signalFinished);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));

    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->result(), 0);

    for (QPushButton* button : {w->form().pbClose, w->form().pbMinimize}) {
        w->showNormal();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(w->windowState() & Qt::WindowMinimized);
    }
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(MainWindow, CloseButtonQuitsWithoutATray)
{
    // Minimized, a frameless window without a tray could not be brought back.
    TrayBrellin* w = make<TrayBrellin>();
    w->tray = false;
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QSignalSpy finished(w, &Brellin::signalFinished);
    QSignalSpy engine(w->scheduleIndexPage(), &UScheduleIndex::signalSchedulFinished);
    QTest::mouseClick(w->form().pbClose, Qt::LeftButton);
    EXPECT_FALSE(w->windowState() & Qt::WindowMinimized);
    ASSERT_TRUE(finished.count() > 0 || finished.wait(20000));
    EXPECT_EQ(engine.count(), 1) << "the schedule engine stops before the tool ends";
    window.reset();
}

TEST_F(MainWindow, QuitStopsTheEngineFirst)
{
    Brellin* w = make();
    QSignalSpy finished(w, &Brellin::signalFinished);
    QSignalSpy engine(w->scheduleIndexPage(), &UScheduleIndex::signalSchedulFinished);
    w->quitAction()->trigger();
    EXPECT_EQ(finished.count(), 0); // not before the engine has stopped
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(engine.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    window.reset();
}

TEST_F(MainWindow, LoginItemFollowsTheSwitch)
{
    // A leftover item is removed at start when the setting is off.
    {
        Brellin probe;
        QObject::disconnect(&probe, &Brellin::signalFinished, qApp, nullptr);
        ASSERT_TRUE(CLoginItem::add(probe.macOSXAppBundleName(), probe.macOSXAppBundlePath()));
        QSignalSpy finished(&probe, &Brellin::signalFinished);
        probe.slotClose();
        ASSERT_TRUE(finished.wait(20000));
    }
    Brellin* w = make();
    EXPECT_FALSE(QFile::exists(entry()));
    EXPECT_FALSE(w->form().ckAutoStart->isChecked());

    QTest::mouseClick(w->form().ckAutoStart, Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(entry()));
    QFile file(entry());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("Exec=" + CLoginItem::execValue(QCoreApplication::applicationFilePath()))) << text.toStdString();
    QSettings settings(CConfiguration::settingsFilePath(), QSettings::IniFormat);
    EXPECT_TRUE(settings.value("BACKUP/AUTO_START").toBool());

    // With the setting on, each start removes and adds it again.
    close();
    w = make();
    EXPECT_TRUE(w->form().ckAutoStart->isChecked());
    EXPECT_TRUE(QFile::exists(entry()));

    QTest::mouseClick(w->form().ckAutoStart, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(entry()));
    settings.sync();
    EXPECT_FALSE(settings.value("BACKUP/AUTO_START").toBool());
}

TEST_F(MainWindow, MessageBoxCentredAndCountedDown)
{
    Brellin* w = make();
    w->setGeometry(100, 200, 800, 600);
    w->show();
    UCMsgBox* box = w->messageBox();
    ASSERT_NE(box, nullptr);

    emit w->signalAutoCloseMessage("Title", "Text", -1, QString());
    EXPECT_TRUE(box->isShowing());
    EXPECT_FALSE(box->isCountingDown()); // stays until OK
    EXPECT_EQ(box->labelTopLogo->text(), "Title");
    EXPECT_EQ(box->message(), "Text");
    EXPECT_TRUE(box->pbMsgFunction->isHidden());
    const QRect g = w->geometry();
    EXPECT_EQ(box->pos(), QPoint((g.left() + g.right()) / 2 - box->width() / 2,
                                 (g.top() + g.bottom()) / 2 - box->height() / 2));
    box->slotOK();
    EXPECT_FALSE(box->isShowing());

    w->slotShowMessageBox("T", "M");
    EXPECT_EQ(box->remainingSeconds(), 10);
    EXPECT_TRUE(box->isCountingDown());
    EXPECT_FALSE(box->pbMsgFunction->isHidden());
    EXPECT_EQ(box->pbMsgFunction->text(), "OK");
    box->slotOK();

    // The editor's notice about a refused device comes through the window.
    const long long g2 = home.addGroup("G");
    HomeSiteDB::Site refused;
    refused.modelgroup = UScheduleBackup::UNSUPPORTED_MODEL_GROUP;
    const long long site = home.addSite(g2, refused);
    w->slotSetTabBar(1, int(site));
    EXPECT_TRUE(box->isShowing());
    EXPECT_EQ(box->labelTopLogo->text(), "Schedule Backup");
    EXPECT_EQ(box->timeoutSeconds(), 180);
    box->slotOK();
}

TEST_F(MainWindow, GripsCoverTheBorderAndResizeEndsOnce)
{
    EXPECT_EQ(Brellin::gripRect(Brellin::GRIP_BOTTOM_RIGHT, 800, 600), QRect(QPoint(750, 584), QPoint(799, 599)));
    EXPECT_EQ(Brellin::gripRect(Brellin::GRIP_TOP, 800, 600), QRect(QPoint(20, 0), QPoint(779, 9)));

    Brellin* w = make();
    QSignalSpy resizeEnd(w->resizeTimer(), &QTimer::timeout);
    w->show();
    for (int step = 0; step < 5; ++step)
        w->resize(700 + step * 20, 500 + step * 10);
    QCoreApplication::processEvents();
    // The top grips end beside the title bar's buttons.
    const QRect minimize(w->form().pbMinimize->mapTo(w, QPoint(0, 0)), w->form().pbMinimize->size());
    const QRect closeButton(w->form().pbClose->mapTo(w, QPoint(0, 0)), w->form().pbClose->size());
    for (int g = 0; g < Brellin::GRIP_COUNT; ++g) {
        QRect want = Brellin::gripRect(Brellin::GRIP(g), w->width(), w->height());
        if (g == Brellin::GRIP_TOP)
            want.setRight(minimize.left() - 1);
        if (g == Brellin::GRIP_TOP_RIGHT)
            want.setLeft(closeButton.right() + 1);
        EXPECT_EQ(w->grip(Brellin::GRIP(g))->geometry(), want) << g;
    }
    EXPECT_EQ(resizeEnd.count(), 0);
    ASSERT_TRUE(resizeEnd.wait(waitLimit(kEngineWaitMs)));
    // Its timer stopped: no later end can come.
    EXPECT_FALSE(w->resizeTimer()->isActive());
    EXPECT_EQ(resizeEnd.count(), 1);
    // The grips' own cursors (set when they move) are replaced by the resize-end step.
    const Qt::CursorShape cursors[] = {Qt::SizeVerCursor, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                                       Qt::SizeHorCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor};
    for (int g : {Brellin::GRIP_TOP, Brellin::GRIP_RIGHT, Brellin::GRIP_LEFT, Brellin::GRIP_BOTTOM,
                  Brellin::GRIP_BOTTOM_LEFT, Brellin::GRIP_BOTTOM_RIGHT})
        EXPECT_EQ(w->grip(Brellin::GRIP(g))->cursor().shape(), cursors[g]) << g;
    // The edge grips lie above the pages.
    EXPECT_EQ(w->childAt(w->width() / 2, 3), w->grip(Brellin::GRIP_TOP));
}

// Every control of every page answers a press anywhere on it: the invisible grips along the
// border lie beside the controls, never over them.
TEST_F(MainWindow, GripsLieBesideTheControlsNotOverThem)
{
    Brellin* w = make();
    w->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    for (const QSize size : {QSize(800, 600), QSize(1366, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        w->resize(size);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        w->slotResizeEndTimer(); // the grips raised, as a second after the last resize
        for (int tab = 0; tab < w->form().tabWidget->count(); ++tab) {
            w->form().tabWidget->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            for (QWidget* control : w->findChildren<QWidget*>()) {
                const bool interactive = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control)
                                      || qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractSpinBox*>(control)
                                      || qobject_cast<QAbstractItemView*>(control);
                if (!interactive || !control->isVisibleTo(w) || !control->isVisible() || control->window() != w)
                    continue;
                const QRect r(control->mapTo(w, QPoint(0, 0)), control->size());
                for (const QPoint p : {r.center(), r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
                    QWidget* under = w->childAt(p);
                    EXPECT_FALSE(qobject_cast<QSizeGrip*>(under))
                        << control->metaObject()->className() << " " << control->objectName().toStdString() << " at "
                        << p.x() << "," << p.y() << " lies under a grip";
                }
            }
        }
    }
    // A press on the auto-start box's square, at its centre and at its corners, through the
    // window as the pointer gives it.
    w->form().tabWidget->setCurrentIndex(0);
    QCheckBox* box = w->form().ckAutoStart;
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect square = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    for (const QPoint p : {square.center(), square.topLeft(), square.topRight(), square.bottomLeft(), square.bottomRight()}) {
        const bool was = box->isChecked();
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, box->mapTo(w, p));
        EXPECT_NE(box->isChecked(), was) << "at " << p.x() << "," << p.y();
    }
    EXPECT_EQ(w->size(), QSize(1920, 1080)) << "a press there resized the window";
}

TEST_F(MainWindow, MaximizeToggleAndItsLook)
{
    Brellin* w = make();
    w->show();
    w->slotShowMaximize();
    EXPECT_TRUE(w->isMaximizedState());
    EXPECT_EQ(w->form().pbMaximize->toolTip(), "Restore to previous size");
    EXPECT_TRUE(w->form().pbMaximize->styleSheet().contains("top_shorten_p_24.png"));
    // A window that no longer fills the screen is not maximized any more.
    w->showNormal();
    w->setGeometry(10, 10, 300, 300);
    w->slotResizeEndTimer();
    EXPECT_FALSE(w->isMaximizedState());
    EXPECT_EQ(w->form().pbMaximize->toolTip(), "Maximize");
    w->slotShowMaximize();
    w->slotShowMaximize();
    EXPECT_FALSE(w->isMaximizedState());
    EXPECT_TRUE(w->form().pbMaximize->styleSheet().contains("top_expend_nor_24.png"));
}

TEST_F(MainWindow, DragMovesTheFramelessWindow)
{
    Brellin* w = make();
    w->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    w->move(100, 100);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QPoint origin = w->pos();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(12, 7), QPointF(origin + QPoint(12, 7)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), QPointF(350, 260), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    EXPECT_EQ(w->pos(), QPoint(350 - 12, 260 - 7));
}
