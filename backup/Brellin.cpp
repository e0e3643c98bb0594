// The backup tool's window.
#include "Brellin.h"

#include "CConfiguration.h"
#include "CLoginItem.h"
#include "CSiteTree.h"
#include "UCMsgBox.h"
#include "UCSizeGrip.h"
#include "UCWidgetUtility.h"
#include "UCWindowPositionGuard.h"
#include "UFastBackup.h"
#include "UFilePassword.h"
#include "UScheduleBackup.h"
#include "UScheduleIndex.h"
#include "VantorResources.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSizeGrip>
#include <QStyle>

namespace {

// Alpha 0 keeps the grips invisible while they still take the mouse; the colour values never show.
const char* const kClearGrip = "QSizeGrip { background-color: rgba(255, 0, 0, 0);}";
const char* const kEdgeGrip = "QSizeGrip { background-color: rgba(0, 155, 100, 0);}";

} // namespace

// Builds the window in dependency order: setupUi() creates the widgets the later steps touch, the
// settings are loaded before they are read, createActions() precedes createTrayIcon() because the
// tray menu takes its actions, and the pages exist before their signals are connected.
Brellin::Brellin(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    VantorResources::init();
    CSiteTree::registerTypes();
    // Drop-down lists and menus of every window open where Qt believes their window stands.
    UCWindowPositionGuard::install();
    ui.setupUi(this);

    // Loading comes before saving so that only the title and the name are replaced and the other
    // stored settings are written back as they were.
    configuration.loadSettings();
    setWindowTitle(appName2 + QStringLiteral(" Backup"));
    configuration.DASTRIM_TITLE = windowTitle();
    configuration.DASTRIM_NAME = QCoreApplication::applicationName();
    configuration.saveSettings();

    // The profile is searched for substrings, so several of these flags can be true at once; the
    // order of the tests below decides which one wins.
    const QString profile = configuration.getOEMString(-1);
    const bool vorn = profile.contains(QLatin1String("vorn"));
    const bool lumis = profile.contains(QLatin1String("lumis"));
    const bool solvane = profile.contains(QLatin1String("solvane"));
    if (vorn) {
        ui.wgBackupTop->setMaximumHeight(34);
        ui.horizontalLayout_3->setContentsMargins(5, 0, 5, 5);
    }

    ui.ckAutoStart->setChecked(configuration.AUTO_START);
    // Repeated at each start, so the login entry is written again with the application's present
    // path, or removed when the setting is off.
    setAppToStartAutomatically(configuration.AUTO_START);
    connect(ui.ckAutoStart, &QCheckBox::clicked, this, &Brellin::slotAutoStart);

    createActions();
    createTrayIcon();
    createSizeGrip();

    // The order of the addTab() calls fixes the tab indexes. It must agree with the TAB_ constants
    // used here and in slotSetTabBar(); a page inserted in between shifts the ones after it.
    m_fastBackup = new UFastBackup(this);
    m_fastBackup->setObjectName(QStringLiteral("fastBackupPage"));
    m_scheduleBackup = new UScheduleBackup(this);
    m_scheduleIndex = new UScheduleIndex(this);
    m_filePassword = new UFilePassword(this);
    ui.tabWidget->addTab(m_fastBackup, tr("File Backup"));
    ui.tabWidget->addTab(m_scheduleBackup, tr("Schedule Backup"));
    ui.tabWidget->addTab(m_scheduleIndex, tr("Scheduled Backup List"));
    connect(m_scheduleBackup, &UScheduleBackup::signalSetTabBar, this, &Brellin::slotSetTabBar);
    connect(m_scheduleIndex, &UScheduleIndex::signalSetTabBar, this, &Brellin::slotSetTabBar);
    // The way out of the tool: slotClose() stops the schedule engine, this page reports the end,
    // and signalFinished, connected to quit() on the next line, ends the event loop.
    connect(m_scheduleIndex, &UScheduleIndex::signalSchedulFinished, this, &Brellin::signalFinished);
    connect(this, &Brellin::signalFinished, qApp, &QCoreApplication::quit);
    ui.tabWidget->addTab(m_filePassword, tr("File Password"));
    ui.tabWidget->setCurrentIndex(TAB_FILE_BACKUP);

    // Tray icon and tool tip of the branding profile.
    QString icon = QStringLiteral(":/ostrel_icon.ico");
    QString tip = QStringLiteral("Dastrim");
    // The first match wins, and the lumis variant counts only inside this branch. A branch that
    // sets no tool tip keeps the default one.
    if (vorn) {
        icon = lumis ? QStringLiteral(":/OSTREL/images/lumis/ostrel_icon.ico")
                     : QStringLiteral(":/OSTREL/images/vorn/ostrel_icon.ico");
        tip = QStringLiteral("Vornsave");
    } else if (solvane) {
        icon = QStringLiteral(":/OSTREL/images/solvane/ostrel_icon.ico");
        tip = QStringLiteral("SolSave");
    } else if (profile.contains(QLatin1String("tarn"))) {
        icon = QStringLiteral(":/OSTREL/images/tarn/ostrel_icon.ico");
    } else if (profile.contains(QLatin1String("ferrox"))) {
        icon = QStringLiteral(":/OSTREL/images/ferrox/ostrel_icon.ico");
        tip = QStringLiteral("FerroKeep");
    }
    QIcon trayImage(icon);
    // An icon that is not there would leave nothing in the tray to bring the window back with.
    if (trayImage.isNull())
        trayImage = windowIcon().isNull() ? style()->standardIcon(QStyle::SP_DriveHDIcon) : windowIcon();
    m_trayIcon->setIcon(trayImage);
    m_trayIcon->setToolTip(tip);
    // Must come before the quit setting below, because isTrayIconShown() is true only for a
    // visible icon.
    m_trayIcon->setVisible(true);
    // With a tray, closing the last window (even a message box) must not end the tool; without
    // one, closing the window ends it, and the pages stop the schedule engine as they go.
    QApplication::setQuitOnLastWindowClosed(!isTrayIconShown());

    ui.pbMinimize->setIcon(QIcon(vorn ? QStringLiteral(":/OSTREL/images/vorn/top_hide_nor_24.png")
                                      : QStringLiteral(":/OSTREL/images/top_hide_nor_24.png")));
    // A hidden button is also left out of the area that placeGrips() keeps free.
    ui.pbMaximize->hide();
    // The profile is tested before the skin, so a branded close button stays the same whatever
    // SKIN says; with neither, the default picture remains.
    QString close = QStringLiteral(":/OSTREL/images/top_close_nor_24.png");
    if (solvane)
        close = QStringLiteral(":/OSTREL/images/solvane/top_close_nor_24.png");
    else if (lumis)
        close = QStringLiteral(":/OSTREL/images/lumis/top_close_nor_24.png");
    else if (configuration.SKIN == 2)
        close = QStringLiteral(":/OSTREL/images/gray/top_close_nor_24.png");
    else if (configuration.SKIN == 1)
        close = QStringLiteral(":/OSTREL/images/light/top_close_nor_24.png");
    ui.pbClose->setIcon(QIcon(close));

    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &Brellin::slotIconActivated);
    connect(ui.pbMinimize, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(ui.pbClose, &QPushButton::clicked, this, &Brellin::slotCloseClicked);
    connect(&m_resizeTimer, &QTimer::timeout, this, &Brellin::slotResizeEndTimer);

    m_maximized = false;
    m_msgBox = new UCMsgBox(this);

    // Messages of the pages pass through the window's own signal, so slotShowMessageBox() is
    // connected once for all senders.
    connect(this, &Brellin::signalAutoCloseMessage, this, &Brellin::slotShowMessageBox);
    connect(m_scheduleBackup, &UScheduleBackup::signalAutoCloseMessage, this, &Brellin::signalAutoCloseMessage);
    connect(m_fastBackup, &UFastBackup::signalAutoCloseMessage, this, &Brellin::signalAutoCloseMessage);
}

// The buttons are child widgets and outlive this body, so they are detached from eventFilter()
// first. The timer is stopped so that no resize handling is still due during teardown.
Brellin::~Brellin()
{
    for (QWidget* button : {ui.pbMinimize, ui.pbMaximize, ui.pbClose})
        button->removeEventFilter(this);
    if (m_trayIcon)
        m_trayIcon->hide();
    m_resizeTimer.stop();
}

// The close button and closeEvent() ask this each time, since hiding the window is acceptable only
// while the tray offers a way back. The icon's own flag is not enough: the desktop may have no
// tray at all.
bool Brellin::isTrayIconShown() const
{
    return m_trayIcon && m_trayIcon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

QString Brellin::macOSXAppBundlePath()
{
#ifdef Q_OS_MACOS
    // The executable lies two folders below the bundle: /Applications/Tool.app/Contents/MacOS
    // becomes /Applications/Tool.app.
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    dir.cdUp();
    QString path = dir.absolutePath();
    if (path.endsWith('/'))
        path.chop(1);
    return path;
#else
    return QCoreApplication::applicationFilePath();
#endif
}

// baseName() cuts at the first dot, so Tool.app and Tool.exe both give Tool. The result is the key
// of the login item.
QString Brellin::macOSXAppBundleName()
{
    return QFileInfo(macOSXAppBundlePath()).baseName();
}

// The old entry is removed in either case, so enabling replaces it and disabling just leaves it
// out. Removal goes by name: an entry made under another name is not found.
void Brellin::setAppToStartAutomatically(bool enable)
{
    const QString name = macOSXAppBundleName();
    CLoginItem::remove(name);
    if (enable)
        CLoginItem::add(name, macOSXAppBundlePath());
}

void Brellin::createActions()
{
    m_restoreAction = new QAction(tr("&Restore"), this);
    connect(m_restoreAction, &QAction::triggered, this, &Brellin::slotApplicationShow);
    m_quitAction = new QAction(tr("&Quit"), this);
    // Quit goes through slotClose(), not straight to quit(), so that the schedule engine is
    // stopped first.
    connect(m_quitAction, &QAction::triggered, this, &Brellin::slotClose);
}

void Brellin::createTrayIcon()
{
    // setContextMenu() does not take ownership, so the window as parent is what frees the menu.
    m_trayMenu = new QMenu(this);
    m_trayMenu->addAction(m_restoreAction);
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(m_quitAction);
    m_trayIcon = new QSystemTrayIcon(this);
    m_trayIcon->setContextMenu(m_trayMenu);
}

// Maps a grip to its place in a window of w by h pixels. Both corners are inclusive, hence the -1
// terms: at 800 by 600 the top grip covers x 20 to 779 and y 0 to 9, and the bottom right one x
// 750 to 799 and y 584 to 599. The left strip runs to the last row and overlaps the bottom left
// corner, so that corner has to lie above it.
QRect Brellin::gripRect(GRIP grip, int w, int h)
{
    auto rect = [](int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r, b)); };
    switch (grip) {
    case GRIP_TOP: return rect(20, 0, w - 21, 9);
    case GRIP_TOP_LEFT: return rect(0, 0, 19, 29);
    case GRIP_TOP_RIGHT: return rect(w - 10, 0, w - 1, 29);
    case GRIP_RIGHT: return rect(w - 10, 30, w - 1, h - 11);
    case GRIP_LEFT: return rect(0, 30, 9, h - 1);
    case GRIP_BOTTOM: return rect(50, h - 10, w - 51, h - 1);
    case GRIP_BOTTOM_LEFT: return rect(0, h - 16, 49, h - 1);
    case GRIP_BOTTOM_RIGHT: return rect(w - 50, h - 16, w - 1, h - 1);
    default: return QRect();
    }
}

// Edges use UCSizeGrip with one axis each. Corners use QSizeGrip, which works out the corner it
// drags from its position in the window, so the placement in placeGrips() also decides how it
// resizes.
void Brellin::createSizeGrip()
{
    m_grips[GRIP_TOP] = new UCSizeGrip(this, UCSizeGrip::GRIP_VERTICAL);
    m_grips[GRIP_TOP_LEFT] = new QSizeGrip(this);
    m_grips[GRIP_TOP_RIGHT] = new QSizeGrip(this);
    m_grips[GRIP_RIGHT] = new UCSizeGrip(this, UCSizeGrip::GRIP_HORIZONTAL);
    m_grips[GRIP_LEFT] = new UCSizeGrip(this, UCSizeGrip::GRIP_HORIZONTAL);
    m_grips[GRIP_BOTTOM] = new UCSizeGrip(this, UCSizeGrip::GRIP_VERTICAL);
    m_grips[GRIP_BOTTOM_LEFT] = new QSizeGrip(this);
    m_grips[GRIP_BOTTOM_RIGHT] = new QSizeGrip(this);
    m_grips[GRIP_TOP]->setStyleSheet(kEdgeGrip);
    m_grips[GRIP_BOTTOM]->setStyleSheet(kEdgeGrip);
    for (GRIP g : {GRIP_TOP_LEFT, GRIP_TOP_RIGHT, GRIP_RIGHT, GRIP_LEFT})
        m_grips[g]->setStyleSheet(kClearGrip);
    m_grips[GRIP_BOTTOM_LEFT]->setStyleSheet("QSizeGrip { background-color: rgba(0, 255, 0, 0);}");
    m_grips[GRIP_BOTTOM_RIGHT]->setStyleSheet("QSizeGrip { background-color: rgba(0, 0, 255, 0);}");
    // The body keeps the border free for the grips: the check box below the tabs would
    // otherwise lie under the bottom and left ones.
    const QRect bottomLeft = gripRect(GRIP_BOTTOM_LEFT, width(), height());
    const QRect left = gripRect(GRIP_LEFT, width(), height());
    const QRect right = gripRect(GRIP_RIGHT, width(), height());
    // The margins come from the grip rectangles, so they follow changes in gripRect(): 10 pixels
    // left and right and 16 at the bottom, whatever the window size.
    ui.verticalLayout->setContentsMargins(left.width(), 0, right.width(), bottomLeft.height());
    ui.horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    // The title buttons are laid out after the window's own resize: the grips follow them.
    for (QWidget* button : {ui.pbMinimize, ui.pbMaximize, ui.pbClose})
        button->installEventFilter(this);
    placeGrips();
}

// Show and Hide count as well as Move because only visible buttons take space from the grips. The
// event is passed on, so the buttons behave as usual.
bool Brellin::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Show || event->type() == QEvent::Hide)
        placeGrips();
    return QDialog::eventFilter(watched, event);
}

void Brellin::placeGrips()
{
    // The title bar's buttons reach into the top border: the grips there end beside them, so
    // that a press on a button is never taken for a resize.
    QRect buttons;
    // isVisibleTo() also counts buttons that will appear with the window, so the placement is
    // right before the first show. mapTo() is needed because the buttons may sit in nested widgets
    // with their own coordinates.
    for (QWidget* button : {ui.pbMinimize, ui.pbMaximize, ui.pbClose})
        if (button->isVisibleTo(this))
            buttons |= QRect(button->mapTo(this, QPoint(0, 0)), button->size());
    for (int g = 0; g < GRIP_COUNT; ++g) {
        if (!m_grips[g])
            continue;
        QRect r = gripRect(GRIP(g), width(), height());
        // With no button visible the area is empty, nothing intersects it and the grips keep their
        // full size. Otherwise the grip's centre tells which side to cut. With buttons from x 740
        // to 795 in a window 800 wide, the top grip (centre 399) ends at 739, and the top right
        // one (790 to 799, centre 794) starts at 796.
        if (r.intersects(buttons)) {
            if (r.center().x() < buttons.left())
                r.setRight(buttons.left() - 1);
            else
                r.setLeft(buttons.right() + 1);
        }
        m_grips[g]->setGeometry(r);
    }
}

void Brellin::setGripCursors()
{
    // createSizeGrip() fills the grips together, so the first one stands for all; before that
    // there is nothing to set.
    if (!m_grips[GRIP_TOP])
        return;
    m_grips[GRIP_TOP]->setCursor(Qt::SizeVerCursor);
    m_grips[GRIP_BOTTOM]->setCursor(Qt::SizeVerCursor);
    m_grips[GRIP_LEFT]->setCursor(Qt::SizeHorCursor);
    m_grips[GRIP_RIGHT]->setCursor(Qt::SizeHorCursor);
    m_grips[GRIP_BOTTOM_LEFT]->setCursor(Qt::SizeBDiagCursor);
    m_grips[GRIP_BOTTOM_RIGHT]->setCursor(Qt::SizeFDiagCursor);
}

// The grips move at once, while the rest waits: each resize restarts the timer, so
// slotResizeEndTimer() runs only when no further resize has come for RESIZE_END_MS.
void Brellin::resizeEvent(QResizeEvent*)
{
    placeGrips();
    setGripCursors();
    m_resizeTimer.stop();
    m_resizeTimer.start(RESIZE_END_MS);
}

void Brellin::slotResizeEndTimer()
{
    // Stops the timer so that it fires once for each series of resizes and not periodically.
    m_resizeTimer.stop();
    // The flag is checked against the real geometry, since the window can leave the maximized size
    // without slotShowMaximize(). A window that fills the screen is expected to end one pixel
    // above its bottom, for example at 1078 on a screen whose last row is 1079. If any side
    // differs, the flag is dropped and the button offers to maximize again.
    if (m_maximized) {
        const QRect screen = UCWidgetUtility::getCurrentScreenRect(this, false);
        const QRect window = geometry();
        const bool fills = window.left() == screen.left() && window.right() == screen.right()
                        && window.top() == screen.top() && window.bottom() == screen.bottom() - 1;
        if (fills) {
            setMaximizeLook(true);
        } else {
            m_maximized = false;
            setMaximizeLook(false);
        }
    }
    setGripCursors();
    // The grips must lie above the page widgets to get the mouse. The one raised last is on top,
    // so the bottom corners come after the edges they overlap.
    for (GRIP g : {GRIP_TOP, GRIP_LEFT, GRIP_RIGHT, GRIP_BOTTOM, GRIP_BOTTOM_LEFT, GRIP_BOTTOM_RIGHT})
        if (m_grips[g])
            m_grips[g]->raise();
}

// restore is true while the window is maximized: the button then shows the picture and tool tip
// for going back. The hover picture can come from a different folder than the normal one, so two
// paths are built.
void Brellin::setMaximizeLook(bool restore)
{
    const QString profile = configuration.getOEMString(-1);
    const bool vorn = profile.contains(QLatin1String("vorn"));
    const QString folder = vorn ? QStringLiteral(":/OSTREL/images/vorn/") : QStringLiteral(":/OSTREL/images/");
    const QString hoverFolder = vorn && profile.contains(QLatin1String("lumis"))
                                    ? QStringLiteral(":/OSTREL/images/lumis/") : folder;
    const QString normal = folder + (restore ? "top_shorten_nor_24.png" : "top_expend_nor_24.png");
    const QString hover = hoverFolder + (restore ? "top_shorten_p_24.png" : "top_expend_p_24.png");
    ui.pbMaximize->setIcon(QIcon(normal));
    // Background images are used because the :hover rule can swap them. Both paths go into one
    // arg() call, so a percent sign in the first is not taken for a place marker.
    ui.pbMaximize->setStyleSheet(
        QStringLiteral("QPushButton{background:transparent; qproperty-icon: url();background-image: url(%1);"
                       "background-repeat: no-repeat;background-position: center;}"
                       "QPushButton:hover{background:transparent; background-image: url(%2);"
                       "background-repeat: no-repeat;background-position: center;}")
            .arg(normal, hover));
    ui.pbMaximize->setToolTip(restore ? tr("Restore to previous size") : tr("Maximize"));
}

// The flag is set before the window changes, because the resize that follows starts the timer
// whose slot reads it. The position passed in is not used.
void Brellin::slotShowMaximize(QPoint)
{
    if (m_maximized) {
        m_maximized = false;
        setMaximizeLook(false);
        showNormal();
    } else {
        m_maximized = true;
        setMaximizeLook(true);
        showMaximized();
    }
}

// Lets a page switch to another tab. The schedule list is reloaded on each such switch, so it
// shows a schedule just saved; a site id of -1 means that no site is to be selected.
void Brellin::slotSetTabBar(int _tab, int _siteId)
{
    ui.tabWidget->setCurrentIndex(_tab);
    if (_tab == TAB_SCHEDULE_LIST) {
        if (m_scheduleIndex)
            m_scheduleIndex->loadScheduleIndex();
    } else if (_tab == TAB_SCHEDULE_BACKUP && _siteId != -1) {
        if (m_scheduleBackup)
            m_scheduleBackup->selectSiteid(_siteId);
    }
}

// Both ways of bringing the window back from the tray call this first, before the window is shown.
void Brellin::clearFinishedFastBackup()
{
    if (m_fastBackup)
        m_fastBackup->setBackupCompletClear();
}

void Brellin::slotApplicationShow()
{
    clearFinishedFastBackup();
    show();
    raise();
    activateWindow();
    // Ends the minimized state that the close button leaves the window in when there is a tray;
    // show() alone would not.
    showNormal();
}

// Other activations are ignored: a single click does nothing here, and the context menu is opened
// by Qt itself.
void Brellin::slotIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::DoubleClick)
        return;
    clearFinishedFastBackup();
    show();
    raise();
    activateWindow();
}

void Brellin::slotAutoStart(bool _checked)
{
    setAppToStartAutomatically(_checked);
    // Reloads before changing the one value, so saving does not overwrite other settings stored
    // since the start with old ones. AUTO_START is set after the load, which would otherwise undo
    // it.
    configuration.loadSettings();
    configuration.AUTO_START = ui.ckAutoStart->isChecked();
    configuration.saveSettings();
}

void Brellin::slotShowMessageBox(QString _title, QString _msg, int _durationSec, QString _funcName)
{
    if (!m_msgBox)
        return;
    const QRect g = geometry();
    const int w = m_msgBox->width();
    const int h = m_msgBox->height();
    // Centres the box over the window in screen coordinates. With the window from x 100 to 899 and
    // a box 300 wide, the middle is 499 and the box starts at 349.
    m_msgBox->move((g.left() + g.right()) / 2 - w / 2, (g.top() + g.bottom()) / 2 - h / 2);
    m_msgBox->showMessage(_title, _msg, _durationSec, _funcName);
}

// With the schedule page present this only asks the engine to stop and returns; the page's
// signalSchedulFinished then leads to quit(). Without the page there is nothing to wait for and
// the signal is sent directly.
void Brellin::slotClose()
{
    if (m_scheduleIndex) {
        // The quit follows once the engine has stopped.
        m_scheduleIndex->stopManager();
        return;
    }
    emit signalFinished();
}

void Brellin::slotCloseClicked()
{
    // With a tray the close button only minimizes and the tray menu's Quit ends the tool;
    // without one a minimized frameless window could not be found again, so close quits.
    if (isTrayIconShown())
        showMinimized();
    else
        slotClose();
}

void Brellin::closeEvent(QCloseEvent* event)
{
    // Only a close request from the window system, such as a keyboard shortcut of the desktop, is
    // turned into hiding. A close() from the program is accepted, and so is any request without a
    // tray, where a hidden window could not be reached.
    if (event->spontaneous() && isVisible() && isTrayIconShown()) {
        hide();
        event->ignore();
        return;
    }
    event->accept();
}

// Remembers where inside the window the press fell, as the fixed offset for the drag in
// mouseMoveEvent(). Presses that a child widget handles do not arrive here.
void Brellin::mousePressEvent(QMouseEvent* event)
{
    m_dragX = qRound(event->localPos().x());
    m_dragY = qRound(event->localPos().y());
}

void Brellin::mouseMoveEvent(QMouseEvent* event)
{
    // The window's corner is the cursor position less the offset: pressed at (40, 12) with the
    // cursor now at (540, 312), the window moves to (500, 300). Without mouse tracking Qt sends
    // these events only while a button is held.
    move(qRound(event->screenPos().x()) - m_dragX, qRound(event->screenPos().y()) - m_dragY);
}

// QDialog would answer Escape with reject() and so hide the window; the key is consumed here
// instead. Other keys keep their usual handling.
void Brellin::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
