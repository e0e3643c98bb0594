// The display tab's construction and teardown, selection and view look-ups.
#include "UCDisplayFrame.h"

#include "CConfiguration.h"
#include "DBItems.h"
#include "EVENTDATA.h"
#include "SitePlayModes.h"
#include "UCRecorderFavorites.h"
#include "UCRecorderReconnect.h"
#include "UCRecorderSites.h"
#include "UCRecorderSwitch.h"
#include "UCWidgetUtility.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMetaType>
#include <QMutexLocker>
#include <QParallelAnimationGroup>
#include <QSet>
#include <QShortcut>

namespace {

// The match is a case-sensitive substring search. The constructor's initializer list calls it,
// because the routing needs its frames per view before the body runs.
bool isPlovarBrand()
{
    return configuration.getOEMString(-1).contains(QLatin1String("plovar"), Qt::CaseSensitive);
}

} // namespace

UCDisplayFrame::UCDisplayFrame(QWidget* parent)
    : QWidget(parent),
      mFrameRouting(isPlovarBrand() ? CFrameRouting::FRAMES_PER_VIEW_PLOVAR : CFrameRouting::FRAMES_PER_VIEW)
{
    // Queued signals can carry these pointer types only once they are registered with Qt's
    // meta-type system.
    qRegisterMetaType<PUSHVIDEO*>("PUSHVIDEO*");
    qRegisterMetaType<CHANNEL_ERROR*>("CHANNEL_ERROR*");
    qRegisterMetaType<IDPWidget*>("IDPWidget*");

    setObjectName(QStringLiteral("DisplayFrameArea"));

    const QString oem = configuration.getOEMString(-1);
    if (oem.contains(QLatin1String("plovar"), Qt::CaseSensitive))
        mMaxChannel = 320;
    mShowFps = configuration.SHOW_TEXT_FPS;
    mFontSize = configuration.FONTSIZE;
    mSound.setOutputDevice(createQtAudioOutputDevice());

    setAcceptDrops(true);
    setAttribute(Qt::WA_DeleteOnClose);
    // A click on the pictures takes the keyboard from the last button pressed, which a key meant
    // for the pictures would press again.
    setFocusPolicy(Qt::ClickFocus);

    mLayout = new UCDisplayLayout(this);
    mLayout->setGeometry(geometry());

    // Connections without an explicit type are automatic: the slot runs at once when the signal is
    // emitted on the GUI thread and is queued when it comes from another thread. The two marked as
    // queued wait for the event loop even when emitted on the GUI thread.
    connect(this, &UCDisplayFrame::signalReceiveVideo, this, &UCDisplayFrame::slotReceiveVideo);
    connect(this, &UCDisplayFrame::signalReceiveCapture, this, &UCDisplayFrame::slotReceiveCapture);
    connect(this, &UCDisplayFrame::signalCreateFileItem, this, &UCDisplayFrame::slotCreateFileItem,
            Qt::QueuedConnection);
    connect(this, &UCDisplayFrame::signalPrintTopText, this, &UCDisplayFrame::slotPrintTopText);
    connect(this, &UCDisplayFrame::signalPrintBottomText, this, &UCDisplayFrame::slotPrintBottomText);
    connect(this, &UCDisplayFrame::signalFileError, this, &UCDisplayFrame::slotFileError, Qt::QueuedConnection);
    connect(this, &UCDisplayFrame::signalReceiveAudio, this, &UCDisplayFrame::slotReceiveAudio);
    connect(mLayout, &UCDisplayLayout::signalCloseWidget, this, [this](IGridView* view) {
        slotCloseWidgetFromLayout(dynamic_cast<IDPWidget*>(view));
    });
    connect(&mResizeEndTimer, &QTimer::timeout, this, &UCDisplayFrame::slotEndOfResize);
    mShowDialog = &UCWidgetUtility::showDialog;
    qRegisterMetaType<IDP_AI_DATA>("IDP_AI_DATA");
    // The order matters: favorites and reconnect take a reference to the sites part, so it has to
    // exist before them.
    mRecorderSites = std::make_unique<UCRecorderSites>(*this);
    mRecorderFavorites = std::make_unique<UCRecorderFavorites>(*this, *mRecorderSites);
    mRecorderSwitch = std::make_unique<UCRecorderSwitch>(*this);
    mReconnect = std::make_unique<UCRecorderReconnect>(*this, *mRecorderSites);
    // Emitted on the sites' threads: automatic connections queue them to the GUI thread.
    connect(this, &UCDisplayFrame::signalDestroyThumbSession, this, &UCDisplayFrame::slotDestroyThumbSession);
    connect(this, &UCDisplayFrame::signalDestroyRecDateInfoSession, this,
            &UCDisplayFrame::slotDestroyRecDateInfoSession);
    // Emitted on the GUI thread when a queued channel error is taken over.
    connect(this, &UCDisplayFrame::signalChannelError, this, &UCDisplayFrame::slotChannelError);

    setAttribute(Qt::WA_MouseTracking);
    // Window scope lets the key work while any widget of the same window has the focus, not just
    // this tab.
    mDeleteShortcut = new QShortcut(QKeySequence(Qt::Key_Delete), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(mDeleteShortcut, &QShortcut::activated, this, &UCDisplayFrame::slotShortkeyDelete);
    mMenuShortcut = new QShortcut(QKeySequence(QStringLiteral("Alt+I")), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(mMenuShortcut, &QShortcut::activated, this, &UCDisplayFrame::slotToggleSelectedViewMenuVisible);

    mSelectRectWidget = new QWidget(this);
    QString rubberBand;
    // A brand colour wins over the skin: a "solvane" build with skin 2 still gets the blue band,
    // not the red one. Skins other than 1 and 2 fall through to the orange one.
    if (oem.contains(QLatin1String("solvane"), Qt::CaseSensitive))
        rubberBand = QStringLiteral("background: rgba(33, 167, 211, 50%);");
    else if (oem.contains(QLatin1String("lumis"), Qt::CaseSensitive))
        rubberBand = QStringLiteral("background-color:rgba(252, 210, 13, 50%);");
    else if (configuration.lookSkin() == 2)
        rubberBand = QStringLiteral("background: rgba(206, 2, 2, 50%);");
    else if (configuration.lookSkin() == 1)
        rubberBand = QStringLiteral("background-color:rgba(0, 129, 210, 60%);");
    else
        rubberBand = QStringLiteral("background: rgba(200, 80, 33, 90%);");
    mSelectRectWidget->setStyleSheet(rubberBand);
    mSelectRectWidget->setAttribute(Qt::WA_DeleteOnClose);
    mSelectRectWidget->hide();

    // Created without a parent, so Qt does not free the two groups; the destructor deletes them.
    mAnimationGroup = new QParallelAnimationGroup();
    mAnimationGroup2 = new QParallelAnimationGroup();

    mLastWheelTime = QDateTime::currentMSecsSinceEpoch();
    // Measured once, on the parent's screen: a width of 3840 counts as large, 2560 does not.
    // Moving the tab to another screen does not update it here.
    mIsLargeScreen = UCWidgetUtility::getCurrentScreenRect(parent, false).width() > 3800;

    const QString home = QDir::homePath();
    // Read once, so the three log databases get the same day even if midnight passes while they
    // are being opened.
    const QDate today = QDate::currentDate();
    const QString sitePath = CDBManager::getDBPath(home);
    // Creates the missing folders above the site database before it is opened.
    QDir().mkpath(QFileInfo(sitePath).path());
    mDBManager.openDB(sitePath.toUtf8().constData(), false);
    mDBLogManager.openDB(CDBLogManager::getDBPath(home, today).toUtf8().constData(), false);
    mDBMetaLogManager.openDB(mDBMetaLogManager.getDBPath(home, today).toUtf8().constData(), false);
    mDBAiLogManager.openDB(mDBAiLogManager.getDBPath(home, today).toUtf8().constData(), false);

    connect(&mRotateTimer, &QTimer::timeout, this, &UCDisplayFrame::rotateOneStep);
    mRotateTimer.start(10);
    connectLayoutWork();
    // At the first idle turn, not inside the first open of many channels.
    QTimer::singleShot(0, this, [] { PrepareDPWidgets(); });
}

UCDisplayFrame::~UCDisplayFrame()
{
    // Stopped first, so that no rotation step runs on views that closeAll is taking down.
    mRotateTimer.stop();
    // Closing the tab ends its sites first; whatever is still open here is ended now, so no
    // site thread calls into a tab that is gone. Signals stay on: decode threads hand their
    // copies over by signal until their site is ended, and a blocked one would lose them.
    closeAll();
    // No site runs any more: the copies still queued to the tab are only freed.
    mIsClosing = true;
    // Runs the queued slot calls now. Qt discards calls still pending when their receiver is
    // destroyed, and the copies they point to would be lost with them. It has to follow both
    // closeAll, after which no site thread adds more, and the flag, which tells the slots to free
    // instead of show.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);

    mDBManager.db.close();
    mDBLogManager.db.close();
    mDBMetaLogManager.db.close();
    mDBAiLogManager.db.close();
    // Null stands for every site here, so the whole list is emptied.
    removeSiteIdList(nullptr);
    mLayoutHistory.clear();
    removeSnapShot(nullptr);
    removeRecDateInfo(nullptr);
    mReconnect->clear();
    delete mAnimationGroup;
    delete mAnimationGroup2;
    // Every audio thread was joined with its site above; the sound part stops its output.
}

void UCDisplayFrame::setDialogFunction(DialogFunction function)
{
    // An empty function restores the standard dialog, so callers of mShowDialog need not test it
    // after this.
    mShowDialog = function ? std::move(function) : DialogFunction(&UCWidgetUtility::showDialog);
}

void UCDisplayFrame::setMainWindow(QMainWindow* window)
{
    mMainWindow = window;
    mLayout->setMainWindow(window);
}

void UCDisplayFrame::appendWidget(IDPWidget* view)
{
    mWidgetList.append(view);
    // The routing shares its work out by the number of views, so its count has to follow every
    // change of the list.
    mFrameRouting.setViewCount(mWidgetList.size());
}

void UCDisplayFrame::setWidgetSelected(IDPWidget* view)
{
    // A view already selected is left alone: no second signal, no new focus and no restart of its
    // audio. Other views stay selected, so a caller that wants a single selection calls
    // clearSelectedWidgets first.
    if (!view || mSelectedWidgetList.contains(view))
        return;
    mSelectedWidgetList.append(view);
    // A fixed tab announces itself as focused, while other tabs announce the view.
    if (mFrameType == FRAME_TYPE_FIXED)
        emit signalSetDisplayFocused(this);
    else
        emit signalChangeFocus(this, dynamic_cast<QWidget*>(view));
    view->setFocused(true);
    mFocusedWidget = view;
    noteAudioFocus();
    // Just the view's first item is asked for sound, which matches the sound part hearing the
    // first site and channel. A view without a site there starts none.
    if (ISite* site = view->getISitePtr(0))
        site->startAudio(view->getChannel(0));
}

void UCDisplayFrame::clearSelectedWidgets()
{
    // Only the selection marks go; mFocusedWidget and the audio focus stay as they were.
    for (IDPWidget* view : qAsConst(mSelectedWidgetList))
        view->setFocused(false);
    mSelectedWidgetList.clear();
}

QList<IDPWidget*> UCDisplayFrame::findDPWidgetList(ISite* site, int channel, PLAYMODE mode)
{
    QList<IDPWidget*> found;
    if (!site)
        return found;
    const OPENSITEPARAM* param = site->getOpenSiteParam();
    // The given site decides for every view.
    if (!param || param->openMode != siteModeOf(mode))
        return found;
    for (IDPWidget* view : qAsConst(mWidgetList))
        for (int i = 0; i < view->getTextureItemNum(); ++i)
            if (view->getISitePtr(i) == site && view->getChannel(i) == channel)
                found.append(view);
    return found;
}

IDPWidget* UCDisplayFrame::findDPWidget(ISite* site, int channel, PLAYMODE mode)
{
    // With several matches the earliest in mWidgetList wins; null means that no view shows the
    // channel or that the site is open in another mode.
    const QList<IDPWidget*> found = findDPWidgetList(site, channel, mode);
    return found.isEmpty() ? nullptr : found.first();
}

IDPWidget* UCDisplayFrame::findDPWidgetChannel(QString, int channel, PLAYMODE)
{
    for (IDPWidget* view : qAsConst(mWidgetList))
        for (int i = 0; i < view->getTextureItemNum(); ++i)
            if (view->getChannel(i) == channel)
                return view;
    return nullptr;
}

void UCDisplayFrame::removeSiteIdList(ISite* site)
{
    // Held for both cases, so clearing and removing cannot interleave with other holders of the
    // mutex. removeAll takes out repeated entries of the site as well.
    QMutexLocker lock(&mSiteIdMutex);
    if (!site)
        mSiteIdList.clear();
    else
        mSiteIdList.removeAll(site);
}

int UCDisplayFrame::getTotalNumberOfCamera(unsigned long long siteId)
{
    SITE_DB_ITEM item;
    // A site missing from the database yields 0, which callers cannot tell from a stored count of
    // 0.
    if (!mDBManager.getSiteItem(siteId, &item))
        return 0;
    return item.totalcamera;
}

// Gives the side of the smallest square that holds n views, up to 4: 5 cameras need 3, as 2 x 2
// holds only 4. Above 16 it stays at 4, so 20 cameras do not fit one 4 x 4 page. Values below 1
// also give 4.
int UCDisplayFrame::getColumnCountByCameraNum(int n)
{
    if (n == 1)
        return 1;
    if (n >= 2 && n <= 4)
        return 2;
    if (n >= 5 && n <= 9)
        return 3;
    return 4;
}

int UCDisplayFrame::getRowCountByCameraNum(int n)
{
    // The grid is square, so rows equal columns: 5 cameras get 3 x 3 with four cells left free.
    return getColumnCountByCameraNum(n);
}

void UCDisplayFrame::slotPrintTopText(IDPWidget* view, int position, QString text)
{
    // The position travels through the signal as a plain int and becomes the menu's enum again
    // here; a null view is ignored.
    if (view)
        view->setTopText(static_cast<UCScreenMenu::POSITION>(position), text);
}

void UCDisplayFrame::slotPrintBottomText(IDPWidget* view, int position, QString text)
{
    if (!view)
        return;
    const auto pos = static_cast<UCScreenBottomMenu::POSITION>(position);
    // The mode word and the resolution come with every frame but rarely change; a new one may
    // need a smaller font to stay clear of the others.
    const bool fitted = pos == UCScreenBottomMenu::MODE || pos == UCScreenBottomMenu::RESOLUTION;
    // Leaves before the text is set, so an unchanged word costs neither a redraw nor a new fit on
    // each frame. Other positions are set every time.
    if (fitted && view->getBottomText(pos) == text)
        return;
    view->setBottomText(pos, text);
    // Has to come after setBottomText, so that the fit works with the new text rather than the one
    // it replaced.
    if (fitted)
        mBottomTexts.fit(view, mFontSize);
}
