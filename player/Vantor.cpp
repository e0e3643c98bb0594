// Construction and wiring of the main window: the form, the actions, the bars' first places,
// the resize grips of the frameless frame, display tab creation and every connection; showing,
// closing and destruction.
#include "Vantor.h"
#include "ui_Vantor.h"

#include "BUILD_CONFIGURATION.h"
#include "BackupFileStatusPack.h"
#include "CConfiguration.h"
#include "CTimeoutMsg.h"
#include "IUtility.h"
#include "ReadFileThread.h"
#include "UCDisplayFrame.h"
#include "UCMsgBox.h"
#include "UCSizeGrip.h"
#include "UCTimeTableGraphicsView.h"
#include "UCTimeTableWidget.h"
#include "UCWidgetUtility.h"
#include "UCWindowPositionGuard.h"
#include "VantorLook.h"
#include "VantorResources.h"

#include <QAction>
#include <QCloseEvent>
#include <QDate>
#include <QEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QSizeGrip>
#include <QTabBar>
#include <QTextCharFormat>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

// Playback speeds by index, mirrored around index 7, which holds 0. Index 7 + n holds 2 to the
// power n - 1 and index 7 - n its negative: index 10 gives 4 and index 4 gives -4. Inserting a
// value shifts the middle and breaks that symmetry.
const int Vantor::mPBSpeedValue[15] = {-64, -32, -16, -8, -4, -2, -1, 0, 1, 2, 4, 8, 16, 32, 64};

using VantorLook::profileHas;
using VantorLook::skinFolder;

namespace {
// Property of a tab header: the number of its default name.
const char* const kLayoutNumber = "layoutNumber";
} // namespace

// The folder of a branding or skin's own images.
QString Vantor::skinFolder()
{
    // The qualified name is needed: inside this member a plain skinFolder() would find the member
    // itself and recurse without end.
    return VantorLook::skinFolder();
}

// Builds the window in an order that later steps lean on: the resources, the form, the settings,
// the actions, the bars, the first display tab, then the connections. The message box, the wait
// dialog and the timers follow once there are slots connected to serve them.
Vantor::Vantor(QWidget* parent)
    : QMainWindow(parent, Qt::WindowFlags()), ui(std::make_unique<Ui::Vantor>()),
      mBackupFileStatusPack(std::make_unique<BackupFileStatusPack>())
{
    // The icons and pictures used from here on have ":/" paths, so the resources are made ready
    // before the form is built.
    VantorResources::init();
    mProgramFolder = QCoreApplication::applicationDirPath();
    // The look is built now; a skin chosen later waits for the next start.
    configuration.skinInEffect = configuration.SKIN;
    // Registered by name so that Qt can carry these pointers as arguments of queued signals and
    // calls.
    qRegisterMetaType<UCDisplayFrame*>("UCDisplayFrame*");
    qRegisterMetaType<IDPWidget*>("IDPWidget*");
    ui->setupUi(this);
    // The form's own minimum is kept apart because fitIntoScreen lowers the window's minimum on a
    // small screen and needs the original to raise it again on a larger one.
    mFormMinimum = minimumSize();
    // The language, the maximized state, the start folder and the last window rectangle used
    // further down are read from the settings after this call.
    configuration.loadSettings();

    // A language number other than 0 and 1 leaves the calendar with the locale it already has.
    if (configuration.LANGUAGE == 1)
        ui->cwCalendar->setLocale(QLocale(QLocale::Korean, QLocale::AnyCountry));
    else if (configuration.LANGUAGE == 0)
        ui->cwCalendar->setLocale(QLocale(QLocale::English, QLocale::AnyCountry));

    mMaximized = configuration.OSTREL_FULLSCREEN;
    if (profileHas("vorn"))
        ui->pbAudio->setIcon(QIcon(QStringLiteral(":/OSTREL/images/vorn/volume_mute16.png")));

    setAttribute(Qt::WA_MouseTracking);
    // A filter on the application object sees the events of the GUI thread's objects before they
    // do, not just those of this window. The destructor therefore takes it off before anything
    // else.
    QCoreApplication::instance()->installEventFilter(this);
    // Drop-down lists and menus of every dialog open where Qt believes their window stands.
    UCWindowPositionGuard::install();

    // The utility may come back null, so it is initialized only behind a check.
    CreateUtility(&mUtility, IUtility::FFMPEG);
    if (mUtility)
        mUtility->initialize(0);

    // Qt emits this signal only for a widget whose context menu policy is Qt::CustomContextMenu;
    // with another policy these three menus would not open.
    connect(ui->twDisplay, &QWidget::customContextMenuRequested, this, &Vantor::slotDisplayContextMenu);
    connect(ui->timetableView, &QWidget::customContextMenuRequested, this, &Vantor::slotTimeTableViewContextMenu);
    connect(ui->trDriveList, &QWidget::customContextMenuRequested, this, &Vantor::slotDriveListContextMenu);

    // The actions must exist before setupConnect, which connects their pointers.
    createActions();
    arrangeInterface();
    // The pages' own headers stay hidden because ui->tabbar shows the headers instead. The two tab
    // widgets hold their tabs side by side, one header for one page.
    ui->twDisplay->tabBar()->hide();
    createTabbar();

    // Before the connections: creating the first tab must not run the activation.
    slotCreateDisplay(QString());
    // Runs once per window. A second call would connect most slots twice, and a click on the add
    // button would then create two tabs.
    setupConnect();
    ui->wgMoveArea->installEventFilter(this);

    mMsgBox = new UCMsgBox(this);
    // Queued: the box closes itself after its button's signal, which would hide a message the
    // function (the masking editor) shows.
    connect(mMsgBox, &UCMsgBox::signalFucntion, this, &Vantor::slotMsgFunction, Qt::QueuedConnection);
    // The display tabs forward their own messages to this signal, so their messages and the
    // window's reach the same slot.
    connect(this, &Vantor::signalAutoCloseMessage, this, &Vantor::slotShowMessageBox);

    mLoadingDlg = new CTimeoutMsg(tr("Wait..."), 20, this);
    // A timeout and a cancel both go through the window's close signal, so the wait dialog is
    // taken down in the same way in either case.
    connect(mLoadingDlg, &CTimeoutMsg::signalTimeout, this, &Vantor::signalLoadingDialogClose);
    connect(mLoadingDlg, &CTimeoutMsg::signalCancel, this, &Vantor::signalLoadingDialogClose);
    mLoadingDlg->setLoadingImage(true);

    // The window's own signals lead back to its slots. This lets other connections open or close
    // the wait dialog by naming the signal as their target, as setupConnect does for closing a
    // tab.
    connect(this, &Vantor::signalLoadingDialogOpen, this, &Vantor::slotLoadingDialogOpen);
    connect(this, &Vantor::signalLoadingDialogClose, this, &Vantor::slotLoadingDialogClose);
    connect(this, &Vantor::signalLoadingSetRange, this, &Vantor::slotLoadingSetRange);
    connect(this, &Vantor::signalLoadingSetValue, this, &Vantor::slotLoadingSetValue);

    ui->labelTopLogo->setStyleSheet(
        QStringLiteral("QLabel{font-size:18px; font-weight:bold; color: %1; font-family:Segoe UI;}")
            .arg(VantorLook::titleColour()));

    // The time table may already hold a view. Its clear signal is cut before the form's view takes
    // its place, or the old view could still reset the time table's focus.
    if (UCTimeTableGraphicsView* old = ui->wgTimeTable->timeTableView())
        disconnect(old, &UCTimeTableGraphicsView::signalTameTableViewClear, ui->wgTimeTable,
                   &UCTimeTableWidget::slotResteFocus);
    ui->wgTimeTable->setTimeTableView(ui->timetableView);
    // The unique flag keeps the slot from running twice for one signal should this same connection
    // already exist.
    connect(ui->timetableView, &UCTimeTableGraphicsView::signalTameTableViewClear, ui->wgTimeTable,
            &UCTimeTableWidget::slotResteFocus, Qt::UniqueConnection);

    ui->wgGoto->hide();
    ui->pbGoto->hide();
    ui->pbGoto->setToolTip(tr("Go to"));

    mPlayIcon.addFile(QStringLiteral(":/OSTREL/images/btn_play/bt_play_nor_32.png"), QSize(), QIcon::Normal, QIcon::On);
    mPauseIcon.addFile(QStringLiteral(":/OSTREL/images/btn_play/bt_pause_nor_32.png"), QSize(), QIcon::Normal, QIcon::On);

    // Colours the days of the month the calendar opens with.
    modifyCalendar();

    // The slider is already connected, so a value that changes in these lines also runs
    // slotPBChangeSpeed.
    ui->hsPBSpeed->setMinimum(mMinSpeedValue);
    ui->hsPBSpeed->setValue(mPauseSpeedValue);
    ui->hsPBSpeed->setMaximum(mMaxSpeedValue);
    ui->hsPBSpeed->setTickInterval(1);
    ui->hsPBSpeed->setPageStep(1);

    // The form's play controls look disabled but act; nothing plays yet, so they start as the
    // play clock's refresh leaves them without a playback, not one tick later.
    checkPBControlUI();
    // The period is 900 ms, a little under a second, so two ticks can fall within the same second
    // of the clock. Neither timer fires before the event loop runs.
    mOneSecTimer.start(900);
    mTenSecTimer.start(10000);

    // The null default has its corner at (0, 0), which lies in the available area of most screens
    // except a Mac's (its menu bar): it is no rectangle to reopen at anywhere.
    if (configuration.PRE_OSTREL_RECT.isValid() && UCWidgetUtility::isScreenRect(configuration.PRE_OSTREL_RECT))
        setGeometry(configuration.PRE_OSTREL_RECT);
}

// Takes the window apart in the reverse sense of its building: event filter, message box, worker
// threads, timers, tabs, form and last the utility. A step moved ahead of the threads or the tabs
// could pull away something they still use.
Vantor::~Vantor()
{
    // Nothing of the window may run while its members go: no more filtering, and the tabs and
    // the form (whose widgets signal into this window while they end) go while it is whole.
    QCoreApplication::instance()->removeEventFilter(this);
    // The box is a child of the window and would otherwise live until the base class destructor,
    // when the window's own members are already gone.
    delete mMsgBox;
    mMsgBox = nullptr;
    // A running build ends after the data file in hand; the folder reader after its index file.
    mBuildCancel = true;
    // The cancel flag is raised before the join, because the join blocks this thread until the
    // build returns. Without the flag it would wait for the whole build.
    if (mBuildThread) {
        mBuildThread->join();
        mBuildThread.reset();
    }
    endFileReader();
    mOneSecTimer.stop();
    mSeekFollowTimer.stop();
    mTenSecTimer.stop();
    mFocusTimer.stop();
    mResizeEndTimer.stop();
    mMsgTimer.stop();
    mSequenceTimer.stop();
    mFullScreenTimer.stop();
    endCursorOverride();
    // The tabs are deleted through a copy, since each one's destroyed signal runs the handler that
    // removes it from mDisplayFrames. With the list emptied and the current tab null, code that
    // runs meanwhile finds no half-destroyed tab.
    const QList<UCDisplayFrame*> tabs = mDisplayFrames;
    mDisplayFrames.clear();
    mCurrentDisplay = nullptr;
    // Must come before the central widget goes. The tabs are pages of twDisplay, which lies in
    // that widget; deleted with it first, they would be deleted a second time here.
    qDeleteAll(tabs);
    // Taking the widget out hands its ownership to this line, so the form's widgets end now and
    // not in the base class destructor.
    delete takeCentralWidget();
    DestroyUtility(&mUtility);
}

// Finds an action by its untranslated English text, so a caller gets the same action in whatever
// language is shown. The comparison respects case: "View All" gives mActRelocate and "View all"
// gives mActTTWideView. An unknown text gives null.
QAction* Vantor::action(const QString& text) const
{
    // Not static: the rows hold this window's pointers and are filled anew on each call. "Refresh
    // Drives" differs from the text shown on that action, which is "Refresh", because the time
    // table's action already answers to that name.
    const struct {
        const char* text;
        QAction* action;
    } actions[] = {
        {"Close all Channels", mActCloseAll},
        {"Close the selected channels", mActCloseSelected},
        {"D-Zoom", mActDZoom},
        {"Capture", mActCapture},
        {"Print", mActPrint},
        {"Original image recording (MP4)", mActMp4},
        {"Image recording (AVI)", mActAvi},
        {"View All", mActRelocate},
        {"1 Screen", mActScreen1},
        {"4 Screen", mActScreen4},
        {"9 Screen", mActScreen9},
        {"16 Screen", mActScreen16},
        {"File Convert", mActFileConvert},
        {"Mode (Live or PlayBack)", mActShowMode},
        {"Date/Time", mActShowDateTime},
        {"Resolution", mActShowResolution},
        {"FPS", mActShowFps},
        {"Channel Title", mActShowChannelTitle},
        {"Site Name", mActShowSiteName},
        {"Site Refresh", mActSiteRefresh},
        {"Backup Start Set", mActBackupStart},
        {"Backup End Set", mActBackupEnd},
        {"Backup Clear", mActBackupClear},
        {"Backup Open", mActBackupOpen},
        {"View One Day", mActViewOneDay},
        {"Refresh", mActTTRefresh},
        {"View all", mActTTWideView},
        {"Refresh Drives", mActDriveRefresh},
    };
    for (const auto& a : actions)
        if (text == QLatin1String(a.text))
            return a.action;
    return nullptr;
}

// Creates the actions without texts, which retranslateActions sets at the end. The window is their
// parent and deletes them. A new action needs its line here, its text there, a connection in
// setupConnect and, to be found by name, a row in action().
void Vantor::createActions()
{
    mActCloseAll = new QAction(this);
    mActCloseSelected = new QAction(this);
    mActDZoom = new QAction(this);
    mActCapture = new QAction(this);
    mActPrint = new QAction(this);
    mActMp4 = new QAction(this);
    mActAvi = new QAction(this);
    // Qt flips the check mark of such an action before it emits triggered, so the slot already
    // meets the new state.
    mActDZoom->setCheckable(true);
    mActRelocate = new QAction(this);
    mActScreen1 = new QAction(this);
    mActScreen4 = new QAction(this);
    mActScreen9 = new QAction(this);
    mActScreen16 = new QAction(this);
    mActFileConvert = new QAction(this);
    mActShowMode = new QAction(this);
    mActShowDateTime = new QAction(this);
    mActShowResolution = new QAction(this);
    mActShowFps = new QAction(this);
    mActShowChannelTitle = new QAction(this);
    mActShowSiteName = new QAction(this);
    for (QAction* a : {mActShowMode, mActShowDateTime, mActShowResolution, mActShowFps, mActShowChannelTitle,
                       mActShowSiteName})
        a->setCheckable(true);
    mActSiteRefresh = new QAction(this);
    mActBackupStart = new QAction(this);
    mActBackupEnd = new QAction(this);
    mActBackupClear = new QAction(this);
    mActBackupOpen = new QAction(this);
    mActViewOneDay = new QAction(this);
    mActTTRefresh = new QAction(this);
    mActTTWideView = new QAction(this);
    mActDriveRefresh = new QAction(this);
    retranslateActions();
}

// Called at creation and again on each language change, so it must do nothing but set texts. The
// texts are written out inside tr() because Qt's translation tools collect literals and cannot
// follow a variable.
void Vantor::retranslateActions()
{
    mActCloseAll->setText(tr("Close all Channels"));
    mActCloseSelected->setText(tr("Close the selected channels"));
    mActDZoom->setText(tr("D-Zoom"));
    mActCapture->setText(tr("Capture"));
    mActPrint->setText(tr("Print"));
    mActMp4->setText(tr("Original image recording (MP4)"));
    mActAvi->setText(tr("Image recording (AVI)"));
    mActRelocate->setText(tr("View All"));
    mActScreen1->setText(tr("1 Screen"));
    mActScreen4->setText(tr("4 Screen"));
    mActScreen9->setText(tr("9 Screen"));
    mActScreen16->setText(tr("16 Screen"));
    mActFileConvert->setText(tr("File Convert"));
    mActShowMode->setText(tr("Mode (Live or PlayBack)"));
    mActShowDateTime->setText(tr("Date/Time"));
    mActShowResolution->setText(tr("Resolution"));
    mActShowFps->setText(tr("FPS"));
    mActShowChannelTitle->setText(tr("Channel Title"));
    mActShowSiteName->setText(tr("Site Name"));
    mActSiteRefresh->setText(tr("Site Refresh"));
    mActBackupStart->setText(tr("Backup Start Set"));
    mActBackupEnd->setText(tr("Backup End Set"));
    mActBackupClear->setText(tr("Backup Clear"));
    mActBackupOpen->setText(tr("Backup Open"));
    mActViewOneDay->setText(tr("View One Day"));
    mActTTRefresh->setText(tr("Refresh"));
    mActTTWideView->setText(tr("View all"));
    mActDriveRefresh->setText(tr("Refresh"));
}

// Gives the bars their first places from the window's present size, before it is shown, and sets
// the flags to match. Later code that moves a bar has to keep its flag in step.
void Vantor::arrangeInterface()
{
    // Just the top bar and the display area are in the layout, stacked without gaps. The left,
    // right and bottom bars are placed by hand, so the layout does not move them when the window
    // is resized.
    auto* column = new QVBoxLayout(ui->centralWidget);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(ui->wgTopBar);
    column->addWidget(ui->twDisplay);

    const int W = width();
    const int H = height();
    const int TB = ui->wgTopBar->height();
    const int below = ui->wgTopBar->y() + TB;
    ui->wgLeftBar->setGeometry(0, below, ui->wgLeftBar->width(), H - TB - 2);
    // The right bar begins 13 pixels before the window's right edge, at x 1267 in a window 1280
    // wide, and the rest of it lies outside. The bottom bar is placed likewise 13 pixels above the
    // lower edge. This is the hidden state their flags record below.
    ui->wgRightBar->setGeometry(W - 13, below + 64, ui->wgRightBar->width(), ui->wgRightBar->height());
    ui->wgBottomBar->setGeometry(0, H - 13, W, ui->wgBottomBar->height());

    // The pair of vorn and lumis is tested before vorn alone, since a lumis profile also holds
    // "vorn" and would otherwise get the vorn logo. A build without a logo leaves the label as the
    // form made it.
    if (!BUILD_CONFIGURATION::mNoLogo) {
        QString logo = QStringLiteral(":/OSTREL/images/logo.png");
        if (profileHas("tarn"))
            logo = QStringLiteral(":/OSTREL/images/tarnow/logo.png");
        else if (profileHas("vorn") && profileHas("lumis"))
            logo = QStringLiteral(":/OSTREL/images/lumis/logo.png");
        else if (profileHas("vorn"))
            logo = QStringLiteral(":/OSTREL/images/vorn/logo.png");
        else if (profileHas("solvane"))
            logo = QStringLiteral(":/OSTREL/images/solvane/logo.png");
        else if (profileHas("ferrox"))
            logo = QStringLiteral(":/OSTREL/images/ferrox/logo.png");
        UCWidgetUtility::addImgToQLable(ui->labelLogo, logo);
    }

    // The skin folder is put directly in front of the file name, so it has to be empty or bring
    // its own closing slash.
    ui->pbCancelInxFile->setIcon(QIcon(QStringLiteral(":/OSTREL/images/%1ic_top_end_nor_24.png").arg(skinFolder())));

    mLeftBarVisible = true;
    mRightBarVisible = false;
    mPTZBarVisible = false;
    mBottomBarVisible = false;
    mCalendarVisible = false;
    mFileTreeVisible = false;
    // The same value is set in changeEvent to have checkPBControlUI draw the play controls again.
    mLastControlMode = 4;

    ui->trDriveList->sortByColumn(0, Qt::AscendingOrder);
    ui->trFileList->sortByColumn(0, Qt::AscendingOrder);

    // The tree starts in the folder from the settings, as both the current and the selected one,
    // while no folder counts as opened yet.
    mCurrentFolder = configuration.FASTPATH;
    mSelectedFolder = configuration.FASTPATH;
    mOpenedFolder.clear();
    mFileSystemModel = nullptr;
    showFileTree();

    // A new child widget is stacked above its older siblings, so grips made after the layout lie
    // over the top bar and the display area and get the mouse at the edges.
    createGrips();
}

// Puts thin, invisible grips along the edges of the frameless window, which has no system border
// to drag. Their places hold for the present width and height; no layout moves the edge grips, so
// they must be placed again when the size changes.
void Vantor::createGrips()
{
    auto* corner = new QSizeGrip(ui->widget_4);
    corner->setStyleSheet(QStringLiteral("QSizeGrip { background-color: rgba(0, 0, 255, 0);width:10px; height:32px;}"));
    ui->widget_4->layout()->addWidget(corner);
    ui->widget_4->layout()->setAlignment(corner, Qt::AlignRight | Qt::AlignTop);

    const int W = width();
    const int H = height();
    const int TB = ui->wgTopBar->height();
    QWidget* c = ui->centralWidget;
    // Rectangles as (left, top, right, bottom), both ends inclusive.
    auto place = [](QWidget* grip, const char* style, int l, int t, int r, int b) {
        // Because both ends count, a grip from 0 to 3 is 4 pixels wide. In a window 1000 wide the
        // right grip covers 996 to 999.
        grip->setStyleSheet(QLatin1String(style));
        grip->setGeometry(QRect(QPoint(l, t), QPoint(r, b)));
    };
    // An alpha of 0 makes the grips transparent to the eye, but they still receive the mouse.
    const char* clearGreen = "QSizeGrip { background-color: rgba(0, 155, 100, 0);}";
    const char* clearRed = "QSizeGrip { background-color: rgba(255, 0, 0, 0);}";
    mTopGrip = new UCSizeGrip(c, UCSizeGrip::GRIP_VERTICAL);
    place(mTopGrip, clearGreen, 10, 0, W - 11, 3);
    mTopLeftGrip = new QSizeGrip(c);
    place(mTopLeftGrip, clearRed, 0, 0, 3, TB - 1);
    mRightGrip = new UCSizeGrip(c, UCSizeGrip::GRIP_HORIZONTAL);
    place(mRightGrip, clearRed, W - 4, 40, W - 1, H - 21);
    mLeftGrip = new UCSizeGrip(c, UCSizeGrip::GRIP_HORIZONTAL);
    place(mLeftGrip, clearRed, 0, 40, 3, H - 21);
    // The lower edge is shared out without a gap: at a width of 1000 the left corner has 0 to 49,
    // this grip 50 to 949 and the right corner 950 to 999. A change to one of these limits needs
    // the same change in its neighbour.
    mBottomGrip = new UCSizeGrip(c, UCSizeGrip::GRIP_VERTICAL);
    place(mBottomGrip, clearGreen, 50, H - 4, W - 51, H - 1);
    // A plain QSizeGrip changes width and height together and works out from its place in the
    // window which corner it drags. The UCSizeGrip ones are each given a single direction.
    mBottomLeftGrip = new QSizeGrip(c);
    place(mBottomLeftGrip, "QSizeGrip { background-color: rgba(0, 255, 0, 0);}", 0, H - 10, 49, H - 1);
    mBottomRightGrip = new QSizeGrip(c);
    place(mBottomRightGrip, "QSizeGrip { background-color: rgba(0, 0, 255, 0);}", W - 50, H - 10, W - 1, H - 1);
}

void Vantor::createTabbar()
{
    // The object name lets style sheets address this tab bar apart from others.
    ui->tabbar->tabBar()->setObjectName(QStringLiteral("DisplayPageTab"));
    const QString folder = skinFolder();
    ui->tabbar->setStyleSheet(
        QStringLiteral("QTabBar::close-button{subcontrol-position:right;}"
                       "QTabBar QToolButton::left-arrow{image: url(:/OSTREL/images/%1tab_left_scroll_btn.png);}"
                       "QTabBar QToolButton::right-arrow{image: url(:/OSTREL/images/%1tab_right_scroll_btn.png);}")
            .arg(folder));
}

// Adds one display tab in two halves: an empty widget in ui->tabbar that carries just the header,
// and the UCDisplayFrame as a page in twDisplay. Both are appended, so they share an index. An
// empty name asks for a numbered default name.
void Vantor::slotCreateDisplay(QString _name)
{
    auto* header = new QWidget(ui->tabbar);
    QString name = _name;
    if (name.isEmpty()) {
        // Counted before the tab is added: with two tabs open the new one is "Layout 3". The
        // number serves the name alone and does not identify a tab.
        const int number = ui->twDisplay->count() + 1;
        // Kept so that a language switch can name the tab again.
        header->setProperty(kLayoutNumber, number);
        name = tr("Layout %1").arg(number);
    }
    ui->tabbar->addTab(header, name);

    auto* tab = new UCDisplayFrame(this);
    tab->setMainWindow(this);
    tab->setEnableAudio(mAudioOn);
    tab->setAudioVolume(mSavedVolume);
    // Sums the channels of the tabs that already exist. The new tab joins the list afterwards and
    // so is not counted: with tabs of 4 and 9 channels it is told 13.
    int otherViews = 0;
    for (UCDisplayFrame* other : qAsConst(mDisplayFrames))
        otherViews += other->getChannelCount();
    tab->setOtherFrameChannel(otherViews);
    tab->setStyleSheet(QStringLiteral("background-color:rgb(90,0,0);"));
    mDisplayFrames.append(tab);
    // A tab deletes itself when it is closed; the list must not keep it then.
    // The pointer is only compared: by then the object is no display tab any more.
    connect(tab, &QObject::destroyed, this, [this, tab] {
        mDisplayFrames.removeAll(tab);
        if (mCurrentDisplay == tab)
            mCurrentDisplay = nullptr;
    });
    // Connected before the tab is added to twDisplay, so signals it sends while being shown
    // already arrive.
    connectDisplay(tab);

    // Set before the header is made current below, because that change runs slotActivateTabHeader
    // once the connections exist. The page is added before it too, so the slot finds the new tab
    // and its page in place.
    mCurrentDisplay = tab;
    ui->twDisplay->addTab(tab, QString());
    ui->tabbar->setCurrentIndex(ui->tabbar->count() - 1);
    ui->twDisplay->setCurrentIndex(ui->twDisplay->count() - 1);
}

// Called once for each new tab. Qt drops these connections when the tab or the window is
// destroyed, so closing a tab needs no disconnecting.
void Vantor::connectDisplay(UCDisplayFrame* tab)
{
    connect(tab, &UCDisplayFrame::signalSetDisplayFocused, this, &Vantor::slotSetDisplayFocused);
    connect(tab, &UCDisplayFrame::signalReceiveCalendar, this, &Vantor::slotRecvCalendar);
    connect(tab, &UCDisplayFrame::signalChangeFocus, this, &Vantor::slotFocusChange);
    connect(tab, &UCDisplayFrame::singalArriveRecDateInfo, this, &Vantor::slotArriveRecDateInfo);
    connect(tab, &UCDisplayFrame::singalArriveRecordInfo, this, &Vantor::slotArriveRecordInfo);
    connect(tab, &UCDisplayFrame::signalDisplayFrameToMain, this, &Vantor::slotDisplayFrameToMain);
    connect(tab, &UCDisplayFrame::signalLoadingDialogOpen, this, &Vantor::slotLoadingDialogOpen);
    connect(tab, &UCDisplayFrame::signalLoadingDialogClose, this, &Vantor::slotLoadingDialogClose);
    connect(tab, &UCDisplayFrame::signalLoadingSetRange, this, &Vantor::slotLoadingSetRange);
    connect(tab, &UCDisplayFrame::signalLoadingSetValue, this, &Vantor::slotLoadingSetValue);
    // Goes on to the window's signal of the same name, and from there to slotShowMessageBox.
    connect(tab, &UCDisplayFrame::signalAutoCloseMessage, this, &Vantor::signalAutoCloseMessage);
    connect(tab, &UCDisplayFrame::signalMaskingSendPath, this, &Vantor::slotMaskingGetPath);

    // The tab's questions about the bars, answered at once (both live on the GUI thread).
    connect(tab, &UCDisplayFrame::signalLeftBarVisible, this, &Vantor::slotLeftBarVisible);
    // Within one thread Qt's default connection is a direct call, so the answer is there when the
    // emit returns. A queued connection would deliver it too late.
    connect(tab, &UCDisplayFrame::signalRightBarVisible, this, &Vantor::slotRightBarVisible);
    connect(tab, &UCDisplayFrame::signalBottomBarVisible, this, &Vantor::slotBottomBarVisible);
    connect(tab, &UCDisplayFrame::signalCalendarVisible, this, &Vantor::slotCalendarVisible);
    connect(tab, &UCDisplayFrame::signalLeftBarGeometry, this, &Vantor::slotLeftBarGeometry);
    connect(tab, &UCDisplayFrame::signalRightBarGeometry, this, &Vantor::slotRightBarGeometry);
    connect(tab, &UCDisplayFrame::signalBottomBarGeometry, this, &Vantor::slotBottomBarGeometry);
    connect(tab, &UCDisplayFrame::signalCloseDisplay, this, &Vantor::slotCloseDisplay);
    connect(tab, &UCDisplayFrame::signalDoubleClickOnView, this, &Vantor::slotDoubleClickOnView);
}

void Vantor::setupConnect()
{
    Ui::Vantor* f = ui.get();
    // The lambda drops the bool that clicked carries and passes an empty name, which gives the new
    // tab its default name.
    connect(f->pbTabAdd, &QPushButton::clicked, this, [this] { slotCreateDisplay(QString()); });
    connect(f->tabbar, &QTabWidget::currentChanged, this, &Vantor::slotActivateTabHeader);
    // The wait dialog opens at once, while the closing is queued until control is back in the
    // event loop. The tab bar has then finished its own handling of the click before its tab is
    // taken away. The action that closes the channels follows the same pattern below.
    connect(f->tabbar, &QTabWidget::tabCloseRequested, this, &Vantor::signalLoadingDialogOpen);
    connect(f->tabbar, &QTabWidget::tabCloseRequested, this, &Vantor::slotCloseTabHeader, Qt::QueuedConnection);
    connect(f->tabbar, &QTabWidget::tabBarDoubleClicked, this, &Vantor::slotChangeTabName);
    // These lambdas also keep the checked state of clicked from arriving as an argument of the
    // slot.
    connect(f->pbShowHideLeftBar, &QPushButton::clicked, this, [this] { slotShowHideLeftbar(); });
    connect(f->pbShowHideRightBar, &QPushButton::clicked, this, [this] { slotShowHideRightbar(); });
    connect(f->pbShowHideBottomBar, &QPushButton::clicked, this, [this] { slotShowHideBottombar(); });
    connect(f->pbConfig, &QPushButton::clicked, this, &Vantor::slotConfig);
    // The four layout buttons share their slot with the four screen actions connected further
    // down, so a change to that slot affects both.
    for (QToolButton* b : {f->pbLayout1, f->pbLayout4, f->pbLayout9, f->pbLayout16})
        connect(b, &QToolButton::clicked, this, &Vantor::slotClickScreenMode);
    connect(f->pbPrevious, &QToolButton::clicked, this, &Vantor::slotClickScreenModeNP);
    connect(f->pbNext, &QToolButton::clicked, this, &Vantor::slotClickScreenModeNP);
    connect(f->pbLayoutRelocate, &QToolButton::clicked, this, &Vantor::slotRelocate);
    connect(f->pbLayoutSequence, &QToolButton::clicked, this, &Vantor::slotLayoutSequence);
    connect(f->pbTabSequence, &QPushButton::clicked, this, &Vantor::slotTabSequence);
    connect(f->pbRollBack, &QToolButton::clicked, this, &Vantor::slotLayoutRollBack);
    connect(f->pbLayoutFull, &QToolButton::clicked, this, &Vantor::slotLayoutFullMode);

    connect(&mOneSecTimer, &QTimer::timeout, this, &Vantor::slotOneSecTimer);
    connect(&mSeekFollowTimer, &QTimer::timeout, this, &Vantor::slotSeekFollow);
    connect(&mTenSecTimer, &QTimer::timeout, this, &Vantor::slotTenSecTimer);
    connect(&mReqRecDateInfoTimer, &QTimer::timeout, this, &Vantor::slotReqRecDateInfoTimer);
    connect(&mFocusTimer, &QTimer::timeout, this, &Vantor::slotAfterFocusChanged);
    connect(&mResizeEndTimer, &QTimer::timeout, this, &Vantor::slotResizeEndTimer);
    connect(&mFullScreenTimer, &QTimer::timeout, this, &Vantor::slotFullScreenTimer);
    connect(&mMsgTimer, &QTimer::timeout, this, &Vantor::slotMsgTimer);

    connect(f->pbGoto, &QPushButton::clicked, this, &Vantor::slotGotoClndClicked);
    // Qt sends this signal for a date set by the program as well as for one picked by the user, so
    // the slot must expect both.
    connect(f->cwCalendar, &QCalendarWidget::selectionChanged, this, &Vantor::slotCalendarSelChanged);
    connect(f->cwCalendar, &QCalendarWidget::currentPageChanged, this, &Vantor::slotChangeCalenderPage);
    connect(f->pbGotoSearch, &QPushButton::clicked, this, &Vantor::slotGotoSearch);
    // A change made by the program reaches only the valueChanged slot; sliderMoved and
    // sliderReleased belong to a drag with the mouse.
    connect(f->hsPBSpeed, &QSlider::valueChanged, this, &Vantor::slotPBChangeSpeed);
    connect(f->hsPBSpeed, &QSlider::sliderMoved, this, &Vantor::slotPBsliderMoved);
    connect(f->hsPBSpeed, &QSlider::sliderReleased, this, &Vantor::sliderReleased);
    connect(f->tbPBPauseContinue, &QPushButton::clicked, this, &Vantor::slotPBPauseContinue);
    connect(f->tbPBFW, &QPushButton::clicked, this, &Vantor::slotPBFW);
    connect(f->tbPBRW, &QPushButton::clicked, this, &Vantor::slotPBRW);
    connect(f->tbPBFirst, &QPushButton::clicked, this, &Vantor::slotGotoFirst);
    connect(f->tbPBLast, &QPushButton::clicked, this, &Vantor::slotGotoLast);
    connect(f->tbPBForwordFrame, &QPushButton::clicked, this, &Vantor::slotPBFFrame);
    connect(f->tbPBBackFrame, &QPushButton::clicked, this, &Vantor::slotPBBFrame);
    connect(f->pbMinimize, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(f->pbMaximize, &QPushButton::clicked, this, [this] { slotShowMaximize(); });
    connect(f->pbAudio, &QPushButton::clicked, this, &Vantor::slotAudioClicked);
    // A drag can send both signals for one step, so slotSliderMove must bear being called twice
    // with the same volume. The second connection adds the changes made by keys, wheel or program.
    connect(f->hsAudio, &QSlider::sliderMoved, this, &Vantor::slotSliderMove);
    connect(f->hsAudio, &QSlider::valueChanged, this, &Vantor::slotSliderMove);

    connect(mActCloseAll, &QAction::triggered, this, &Vantor::signalLoadingDialogOpen);
    connect(mActCloseAll, &QAction::triggered, this, &Vantor::slotCloseAllCurrentPage, Qt::QueuedConnection);
    connect(mActCloseSelected, &QAction::triggered, this, &Vantor::slotCloseSelectedChannels);
    connect(mActDZoom, &QAction::triggered, this, &Vantor::slotChannelDZoom);
    connect(mActCapture, &QAction::triggered, this, &Vantor::slotChannelCapture);
    connect(mActPrint, &QAction::triggered, this, &Vantor::slotChannelPrint);
    // Both recording formats lead to the same slot.
    connect(mActMp4, &QAction::triggered, this, &Vantor::slotChannelExport);
    connect(mActAvi, &QAction::triggered, this, &Vantor::slotChannelExport);
    connect(mActRelocate, &QAction::triggered, this, &Vantor::slotRelocate);
    for (QAction* a : {mActScreen1, mActScreen4, mActScreen9, mActScreen16})
        connect(a, &QAction::triggered, this, &Vantor::slotClickScreenMode);
    connect(mActShowSiteName, &QAction::triggered, this, &Vantor::slotShowTextSiteName);
    connect(mActShowChannelTitle, &QAction::triggered, this, &Vantor::slotShowTextChannelTitle);
    connect(mActShowMode, &QAction::triggered, this, &Vantor::slotShowTextMode);
    connect(mActShowDateTime, &QAction::triggered, this, &Vantor::slotShowTextDateTime);
    connect(mActShowResolution, &QAction::triggered, this, &Vantor::slotShowTextResolution);
    connect(mActShowFps, &QAction::triggered, this, &Vantor::slotShowTextFps);
    connect(mActTTWideView, &QAction::triggered, this, &Vantor::slotTTWideView);
    connect(mActTTRefresh, &QAction::triggered, this, &Vantor::slotTTRefresh);
    connect(mActDriveRefresh, &QAction::triggered, this, &Vantor::slotDriveRefreshClicked);
    connect(mActViewOneDay, &QAction::triggered, this, &Vantor::slotViewOneDay);
    connect(mActFileConvert, &QAction::triggered, this, &Vantor::slotClickConvert);

    connect(f->wgTimeTable, &UCTimeTableWidget::signalIndicatorMoved, this, &Vantor::slotIndicatorMoved);
    connect(f->wgTimeTable, &UCTimeTableWidget::signalRequestRecStartEndDateTime, this, &Vantor::slotRecStartEndDateTime);
    connect(f->wgTimeTable, &UCTimeTableWidget::signalRequestRecordedData, this, &Vantor::slotNeedRecordedData);
    // The time table may have no such button; connecting a null sender would just give a warning
    // from Qt.
    if (f->wgTimeTable->mShowHideButton)
        connect(f->wgTimeTable->mShowHideButton, &QPushButton::clicked, this, [this] { slotShowHideBottombar(); });
    connect(f->pbHelp, &QPushButton::clicked, this, &Vantor::slotHelp);
    // No wait dialog before the question: it stood behind the question as an empty frame.
    connect(f->pbClose, &QPushButton::clicked, this, &Vantor::slotCloseDlg);
    connect(f->trDriveList, &QTreeView::doubleClicked, this, &Vantor::slotFolderListClicked);
    // Qt calls slots in the order of their connection, so the wait dialog opens before
    // slotFileListDbClicked starts. Swapping these two lines would open it after the work.
    connect(f->trFileList, &QTreeWidget::doubleClicked, this, &Vantor::signalLoadingDialogOpen);
    connect(f->trFileList, &QTreeWidget::doubleClicked, this, &Vantor::slotFileListDbClicked);
    // The first click of a double click arrives here as well, ahead of the double click itself.
    connect(f->trFileList, &QTreeWidget::clicked, this, &Vantor::slotFileListClicked);
    // With the default connection type an emit from another thread is queued to the GUI thread,
    // where the list's widgets may be touched.
    connect(this, &Vantor::signalFillFileList, this, &Vantor::slotFillFileList);
    connect(f->pbCreateInxFile, &QPushButton::clicked, this, [this] { slotCreateInxFile(false); });
    connect(f->pbCancelInxFile, &QPushButton::clicked, this, &Vantor::slotCancelInxFile);
    // The overload is named because in Qt 5 currentIndexChanged exists with an index and with a
    // text.
    connect(f->cbFileFormat, qOverload<int>(&QComboBox::currentIndexChanged), this, &Vantor::slotFileFormatSelected);
    connect(f->pbSSFPassword, &QPushButton::toggled, this, &Vantor::slotSSFPasswordClick);
    // The field takes a password at once; typing one puts it to use.
    f->leSSFPassword->setEnabled(true);
    // textEdited comes from the user's typing and not from setText. toggled fires only when the
    // state changes, so once the button is checked, further characters do not run its slot again.
    connect(f->leSSFPassword, &QLineEdit::textEdited, f->pbSSFPassword, [f] { f->pbSSFPassword->setChecked(true); });
    connect(f->pbFileOneChannel, &QPushButton::released, this, &Vantor::slotFileChannelSelectClicked);
    connect(f->pbFileMultiChannel, &QPushButton::released, this, &Vantor::slotFileChannelSelectClicked);
}

// Paints the days of the shown month black, which takes precedence over the calendar's colours for
// weekdays. Other months keep their formats, so the work is needed again for another page.
void Vantor::modifyCalendar()
{
    QCalendarWidget* calendar = ui->cwCalendar;
    const QDate first(calendar->yearShown(), calendar->monthShown(), 1);
    for (int day = 1; day <= first.daysInMonth(); ++day) {
        const QDate date(first.year(), first.month(), day);
        // Starts from the date's present format, so that whatever else was set on that day, such
        // as bold type, survives the change of colour.
        QTextCharFormat format = calendar->dateTextFormat(date);
        format.setForeground(QBrush(Qt::black, Qt::SolidPattern));
        calendar->setDateTextFormat(date, format);
    }
}

// Shrinks and moves the window until it lies wholly in the available area of its screen, which
// leaves out task bars and docks. It runs when the window changes screens and when that area
// changes.
void Vantor::fitIntoScreen()
{
    // The screen under the window's middle decides. If the middle lies on no screen, as after a
    // monitor was unplugged, the window handle's screen is used and, without a handle, the primary
    // one.
    QScreen* screen = QGuiApplication::screenAt(geometry().center());
    if (!screen)
        screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // A screen lower than the form (1366 x 768, 1280 x 800) still holds the whole window: the bars
    // give way as they do at any size.
    setMinimumSize(mFormMinimum.boundedTo(area.size()));
    // A maximized or full screen window is sized by the system, so just its minimum is adjusted.
    if (isMaximized() || isFullScreen())
        return;
    QRect g = geometry();
    // The size is cut first, so the upper limits below cannot fall under the lower ones. QRect's
    // right() is the last pixel inside, hence the + 1: in an area from 0 to 1919 a window 1280
    // wide may start at 640 at most, and a left edge of 900 moves there.
    g.setSize(g.size().boundedTo(area.size()));
    g.moveLeft(qBound(area.left(), g.left(), area.right() - g.width() + 1));
    g.moveTop(qBound(area.top(), g.top(), area.bottom() - g.height() + 1));
    // A window that already fits is left alone, which spares it a needless resize.
    if (g != geometry())
        setGeometry(g);
}

// Keeps the window listening to one screen at a time. The old connection is cut first, or a change
// on a screen the window has left would still run fitIntoScreen.
void Vantor::followScreen(QScreen* screen)
{
    // The null slot cuts whatever this window has connected to that signal; the lambda below has
    // no name by which it could be cut alone.
    if (mFollowedScreen)
        disconnect(mFollowedScreen, &QScreen::availableGeometryChanged, this, nullptr);
    mFollowedScreen = screen;
    if (screen)
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { fitIntoScreen(); });
}

void Vantor::showEvent(QShowEvent* event)
{
    // Moved to another screen, or its screen changed: the window keeps to the screen it is on.
    if (QWindow* handle = windowHandle(); handle && !mFollowedScreen) {
        connect(handle, &QWindow::screenChanged, this, [this](QScreen* screen) {
            followScreen(screen);
            fitIntoScreen();
        }, Qt::UniqueConnection);
        // screenChanged reports later moves only, so the screen the window starts on is followed
        // here.
        followScreen(handle->screen());
    }
    // The wait dialog is asked for before the window has finished showing; slotMsgTimer follows
    // about 100 ms later, from the event loop.
    emit signalLoadingDialogOpen();
    mMsgTimer.start(100);
    QMainWindow::showEvent(event);
}

void Vantor::closeEvent(QCloseEvent* event)
{
    // The window manager's close (Alt+F4, its menu) asks what the window's own close button asks;
    // a close of the program itself (the question's OK) goes on.
    if (event->spontaneous() && !configuration.CLOSE_ASK) {
        // The question is queued so that it opens after this event has been refused and handled,
        // not inside it. Ignoring the event keeps the window open meanwhile.
        event->ignore();
        QMetaObject::invokeMethod(this, &Vantor::slotCloseDlg, Qt::QueuedConnection);
        return;
    }
    ui->wgTimeTable->removeThumb();
    ui->timetableView->destroy();
    // The timers stop before the tabs close, so that no tick works on a tab that is going away.
    for (QTimer* t : {&mOneSecTimer, &mSeekFollowTimer, &mTenSecTimer, &mFocusTimer, &mResizeEndTimer, &mMsgTimer, &mSequenceTimer,
                      &mReqRecDateInfoTimer})
        t->stop();
    // A copy again, because closing a tab can lead to its deletion, and that removes it from
    // mDisplayFrames during the loop.
    const QList<UCDisplayFrame*> tabs = mDisplayFrames;
    for (UCDisplayFrame* tab : tabs) {
        tab->closeAll();
        tab->close();
    }
    emit signalLoadingDialogClose();
    event->accept();
}

void Vantor::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The form's texts come first. The actions and the numbered headers are made in code, so
        // retranslateUi does not know them and they need their own calls.
        ui->retranslateUi(this);
        retranslateActions();
        retranslateTabHeaders();
        // The play controls' tool tips are set with their look: drawn again.
        mLastControlMode = 4;
        checkPBControlUI();
    }
    // The base class gets the event in each case, since it handles state, font and style changes
    // too.
    QMainWindow::changeEvent(event);
}

// Names the numbered tabs again in the new language: a header with the number 2 gets the new
// language's form of "Layout 2". A tab created with a name of its own has no number and keeps that
// name.
void Vantor::retranslateTabHeaders()
{
    for (int i = 0; i < ui->tabbar->count(); ++i) {
        // A property that was not set gives an invalid QVariant, which is what tells the two kinds
        // of tab apart.
        const QVariant number = ui->tabbar->widget(i)->property(kLayoutNumber);
        if (number.isValid())
            ui->tabbar->setTabText(i, tr("Layout %1").arg(number.toInt()));
        // Qt names its close button once, when the tab is made.
        if (QWidget* close = ui->tabbar->tabBar()->tabButton(i, QTabBar::RightSide))
            close->setToolTip(QCoreApplication::translate("CloseButton", "Close Tab"));
    }
}
