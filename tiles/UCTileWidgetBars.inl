// Tile core: construction, the connections to the tab and the main window, the bars and their
// texts and colours.
#include "DragRectWidget.h"
#include "SelectWidget.h"
#include "TileConnections.h"
#include "TileImages.h"
#include "UCScreenMenuSub.h"

#include "CConfiguration.h"
#include "VantorResources.h"
#include "TileClock.h"

#include <QCloseEvent>
#include <QMainWindow>
#include <QPropertyAnimation>
#include <QVBoxLayout>

UC_TILE_TEMPLATE
UC_TILE::UCTileWidget(QMainWindow* mainWindow, IDPWidget::DISPLAY_TYPE type, IDPWidget::WIDGET_TYPE widgetType,
                      QWidget* parent, IDPWidget::PANORAMA_TYPE panorama)
    : Base(parent), mPanoramaType(panorama), mWidgetType(widgetType), mDisplayFrame(parent), mMainWindow(mainWindow)
{
    qRegisterMetaType<IDPWidget*>("IDPWidget*");
    qRegisterMetaType<IDP_AI_DATA>("IDP_AI_DATA");
    VantorResources::init();

    mDisplayType = type;
    mAutoStream = configuration.STREAM_TYPE == 0;
    mAlarmChangeTime = QDateTime::currentDateTime();
    // As if the last press were a whole window ago: the first press on a new tile is a single one.
    mLastPressTime = TileClock::nowMs() - DOUBLE_CLICK_MS;
    Base::setMouseTracking(true);
}

UC_TILE_TEMPLATE
UC_TILE::~UCTileWidget()
{
    clearTextureItem();
    delete mGeometryAnimation;
}

UC_TILE_TEMPLATE
void UC_TILE::initTile(int count)
{
    self()->createEditors();
    loadBlankPicture();
    self()->connectToTab();
    QObject::connect(&mRefreshTimer, &QTimer::timeout, this, [this] { self()->slotRefresh(); });
    QObject::connect(&mShowHideTimer, &QTimer::timeout, this, [this] { self()->slotShowHideTimer(); });
    QObject::connect(&mPlayCheckTimer, &QTimer::timeout, this, [this] { self()->slotPlayCheckTimer(); });
    mRefreshTimer.setSingleShot(true);
    // The painter tiles fill every pixel themselves, so nothing behind them is painted first; the
    // OpenGL tile clears with its clear colour instead.
    if constexpr (!Tile::kOpenGL) {
        Base::setStyleSheet(QStringLiteral("background-color:rgba(0,0,0,100%);"));
        Base::setAttribute(Qt::WA_OpaquePaintEvent);
    }
    self()->createMenu();
    for (int i = 0; i < count; ++i)
        self()->addTextureItem(nullptr, -1);
}

UC_TILE_TEMPLATE
void UC_TILE::createEditors()
{
    mDragRectWidget = new DragRectWidget(this);
    mDragRectWidget->hide();
    mSelectWidget = new SelectWidget(this);
    mSelectWidget->hide();
}

UC_TILE_TEMPLATE
void UC_TILE::connectToTab()
{
    using TileConnections::connectIfDeclared;
    Tile* tile = self();
    QWidget* tab = mDisplayFrame;
    connectIfDeclared(tile, SIGNAL(signalEndOfResize(QPoint, IDPWidget*)), tab,
                      SLOT(slotDPWidgetResized(QPoint, IDPWidget*)));
    connectIfDeclared(tile, SIGNAL(signalShowHide(bool, IDPWidget*)), tab,
                      SLOT(slotDPWidgetShowHide(bool, IDPWidget*)));
    connectIfDeclared(tile, SIGNAL(signalDoubleClickOnView(IDPWidget*)), tab, SLOT(slotDoubleClickOnView(IDPWidget*)));
    connectIfDeclared(tile, SIGNAL(signalMousePress(IDPWidget*, bool, bool)), tab,
                      SLOT(slotWidgetMousePress(IDPWidget*, bool, bool)));
    connectIfDeclared(tile, SIGNAL(signalMouseRelease(IDPWidget*, bool)), tab,
                      SLOT(slotWidgetMouseRelease(IDPWidget*, bool)));
    connectIfDeclared(tile, SIGNAL(signalEnterEvent(IDPWidget*, QEvent*)), tab,
                      SLOT(slotWidgetEnterEvent(IDPWidget*, QEvent*)));
    connectIfDeclared(tile, SIGNAL(signalLeaveEvent(IDPWidget*, QEvent*)), tab,
                      SLOT(slotWidgetLeaveEvent(IDPWidget*, QEvent*)));
    connectIfDeclared(tile, SIGNAL(signalEndOfData(IDPWidget*, bool)), tab, SLOT(slotWidgetEndOfData(IDPWidget*, bool)));
    if constexpr (Tile::kAnalysisEvents) {
        connectIfDeclared(tile, SIGNAL(signalIDPEvent(IDP_AI_DATA)), tab, SLOT(slotDPWidgetEvent(IDP_AI_DATA)));
        connectIfDeclared(tile, SIGNAL(signalChangeChannelDB(IDPWidget*, int)), tab,
                          SLOT(slotChangeChannelDB(IDPWidget*, int)));
    }
}

UC_TILE_TEMPLATE
void UC_TILE::loadBlankPicture()
{
    // uploadImage reads 4 bytes per pixel, red first. A missing image leaves the blank empty.
    mBlankPicture = TileImages::rgbaPicture(TileImages::blankPath());
}

UC_TILE_TEMPLATE
void UC_TILE::createBars()
{
    if (!mLayout) {
        mLayout = new QVBoxLayout(this);
        mLayout->setSpacing(0);
        mLayout->setContentsMargins(2, 2, 2, 2);
    }
    if (!mTopMenu) {
        mTopMenu = new UCScreenMenu(this);
        mTopMenu->setAttribute(Qt::WA_DeleteOnClose);
        connectTopMenu();
        mLayout->addWidget(mTopMenu, 0, Qt::AlignTop | Qt::AlignRight);
        mTopMenu->setMenuVisible(false);
    }
    self()->createBottomMenu(mLayout);
}

UC_TILE_TEMPLATE
void UC_TILE::connectTopMenu()
{
    Tile* tile = self();
    QObject::connect(mTopMenu, &UCScreenMenu::signalPTZClicked, tile, &Tile::slotPTZClicked);
    QObject::connect(mTopMenu, &UCScreenMenu::signalZoomClicked, tile, &Tile::slotZoomClicked);
    QObject::connect(mTopMenu, &UCScreenMenu::signalCaptureClicked, tile, &Tile::slotCaptureClicked);
    QObject::connect(mTopMenu, &UCScreenMenu::signalPrintClicked, tile, &Tile::slotPrintClicked);
    QObject::connect(mTopMenu, &UCScreenMenu::signalInfoClicked, tile, &Tile::slotInfoClicked);
    QObject::connect(mTopMenu, &UCScreenMenu::signalAnalysisClicked, tile, &Tile::slotAnalysisClicked);
    QObject::connect(mTopMenu, &UCScreenMenu::signalSelectionAreaClicked, tile, &Tile::slotSelectionAreaClicked);
    QObject::connect(mTopMenu, &UCScreenMenu::signalDropDownClicked, tile, &Tile::slotDropDownClicked);
    QObject::connect(mTopMenu, &UCScreenMenu::signalCloseClicked, tile, &Tile::slotCloseClicked);
    QObject::connect(mTopMenu, &UCScreenMenu::signalZoomFunctionChange, tile, &Tile::slotZoomClicked);
    QObject::connect(mTopMenu, &UCScreenMenu::signalPTZFunctionChange, tile, &Tile::slotPTZClicked);
    QObject::connect(mTopMenu, &UCScreenMenu::signalAnalysisFunctionChange, tile, &Tile::slotAnalysisClicked);
}

UC_TILE_TEMPLATE
void UC_TILE::createMenu()
{
    createBars();
    self()->connectRelays();
    self()->setChangeFontSize(configuration.FONTSIZE);
}

UC_TILE_TEMPLATE
void UC_TILE::connectRelays()
{
    using TileConnections::connectIfDeclared;
    Tile* tile = self();
    QObject* main = mMainWindow;
    connectIfDeclared(tile, SIGNAL(signalRW()), main, SLOT(slotPBRW()));
    connectIfDeclared(tile, SIGNAL(signalBFrame()), main, SLOT(slotPBBFrame()));
    connectIfDeclared(tile, SIGNAL(signalPlay()), main, SLOT(slotPBPauseContinue()));
    connectIfDeclared(tile, SIGNAL(signalPause()), main, SLOT(slotPBPauseContinue()));
    connectIfDeclared(tile, SIGNAL(signalFFrame()), main, SLOT(slotPBFFrame()));
    connectIfDeclared(tile, SIGNAL(signalFF()), main, SLOT(slotPBFW()));
    connectIfDeclared(tile, SIGNAL(signalBack10Sec()), main, SLOT(slotPBBack10Sec()));
    connectIfDeclared(tile, SIGNAL(signalFwd10Sec()), main, SLOT(slotPBFwd10Sec()));
    connectIfDeclared(tile, SIGNAL(signalVideoRec()), main, SLOT(slotChannelExport()));
    connectIfDeclared(tile, SIGNAL(signalPrint(QWidget*, IDPWidget*)), main,
                      SLOT(slotPrintClicked(QWidget*, IDPWidget*)));
    connectIfDeclared(tile, SIGNAL(signalCapture(QWidget*, IDPWidget*)), main,
                      SLOT(slotCaptureClicked(QWidget*, IDPWidget*)));
    connectIfDeclared(tile, SIGNAL(signalClose(IDPWidget*)), mDisplayFrame, SLOT(slotCloseClicked(IDPWidget*)));
}

UC_TILE_TEMPLATE
void UC_TILE::placeBottomMenu()
{
    if (!mBottomMenu)
        return;
    const int h = mBottomMenu->barHeight();
    mBottomMenu->QWidget::setGeometry(0, height() - h, width(), h);
    mBottomMenu->resetTextRect();
}

UC_TILE_TEMPLATE
void UC_TILE::placeTopMenu()
{
    if (!mTopMenu)
        return;
    const int h = mTopMenu->barHeight();
    mTopMenu->QWidget::setGeometry(0, h, width(), h);
    mTopMenu->resetTextRect();
}

UC_TILE_TEMPLATE
void UC_TILE::createBottomMenu(QVBoxLayout*)
{
    mBottomMenu = new UCScreenBottomMenu(this);
    mBottomMenu->setAttribute(Qt::WA_DeleteOnClose);
    placeBottomMenu();

    mDropHighlight = new QWidget(this);
    mDropHighlight->hide();
    const QString profile = configuration.getOEMString(-1);
    QString style;
    if (profile.contains(QLatin1String("solvane"), Qt::CaseSensitive))
        style = QStringLiteral("background-color:rgba(33, 167, 211, 70%);");
    else if (profile.contains(QLatin1String("lumis"), Qt::CaseSensitive))
        style = QStringLiteral("background-color:rgba(252, 210, 13, 70%);");
    else if (configuration.lookSkin() == 2)
        style = QStringLiteral("background-color:rgba(206, 2, 2, 70%);");
    else if (configuration.lookSkin() == 1)
        style = QStringLiteral("background-color:rgba(0, 129, 210, 70%);");
    else
        style = QStringLiteral("background-color:rgba(241, 92, 34, 70%);");
    mDropHighlight->setStyleSheet(style);
}

UC_TILE_TEMPLATE
void UC_TILE::setBottomTextVisible(UCScreenBottomMenu::POSITION pos, bool visible)
{
    if (mBottomMenu)
        mBottomMenu->setVisible(pos, visible);
    if (pos != UCScreenBottomMenu::RECORDING)
        return;
    mMenuSubState.recording = visible;
    if (mMenuSub)
        mMenuSub->setRecordingChecked(visible);
}

UC_TILE_TEMPLATE
bool UC_TILE::isBottomTextVisible(UCScreenBottomMenu::POSITION pos)
{
    return mBottomMenu && mBottomMenu->isVisible(pos);
}

UC_TILE_TEMPLATE
void UC_TILE::setBottomText(UCScreenBottomMenu::POSITION pos, QString text)
{
    if (mBottomMenu && mBottomMenu->getText(pos) != text)
        mBottomMenu->setText(pos, text);
}

UC_TILE_TEMPLATE
QString UC_TILE::getBottomText(UCScreenBottomMenu::POSITION pos)
{
    return mBottomMenu ? mBottomMenu->getText(pos) : QString();
}

UC_TILE_TEMPLATE
void UC_TILE::setTopBkColor(QColor color)
{
    if (!mTopMenu)
        return;
    if (color == QColor(0, 0, 0, 0) && mPlaybackMode == 1)
        color = QColor(130, 50, 50, 140);
    mTopMenu->setBkColor(color);
    if (mBottomMenu)
        mBottomMenu->setBkColor(color);
}

UC_TILE_TEMPLATE
void UC_TILE::setBottomBkColor(QColor color)
{
    if (!mBottomMenu)
        return;
    if (color == QColor(0, 0, 0, 0) && mPlaybackMode == 1)
        mBottomMenu->setBkColor(QColor(130, 50, 50, 140));
    else
        mBottomMenu->setBkColor(color);
}

UC_TILE_TEMPLATE
void UC_TILE::setTopTextVisible(UCScreenMenu::POSITION pos, bool visible)
{
    if (mTopMenu)
        mTopMenu->setVisible(pos, visible);
}

UC_TILE_TEMPLATE
bool UC_TILE::isTopTextVisible(UCScreenMenu::POSITION pos)
{
    return mTopMenu && mTopMenu->isVisible(pos);
}

UC_TILE_TEMPLATE
void UC_TILE::setTopText(UCScreenMenu::POSITION pos, QString text)
{
    if (mTopMenu)
        mTopMenu->setText(pos, text);
}

UC_TILE_TEMPLATE
QString UC_TILE::getTopText(UCScreenMenu::POSITION pos)
{
    return mTopMenu ? mTopMenu->getText(pos) : QString();
}

UC_TILE_TEMPLATE
bool UC_TILE::isFunctionSelected(UCScreenMenu::FUNCTION function)
{
    return mTopMenu && mTopMenu->isFunctionSelected(function);
}

UC_TILE_TEMPLATE
void UC_TILE::setFucntionStatus(UCScreenMenu::FUNCTION function, bool on)
{
    if (mTopMenu)
        mTopMenu->setFunctionStatus(function, on);
}

UC_TILE_TEMPLATE
void UC_TILE::setChangeFontSize(int size)
{
    if (mTopMenu)
        mTopMenu->setFontSize(size);
    if (mBottomMenu)
        mBottomMenu->setFontSize(size);
}

UC_TILE_TEMPLATE
bool UC_TILE::checkMainStream(bool onlyVisible)
{
    if (onlyVisible && !Base::isVisible())
        return false;
    mLarge = mMainStreamWidth < width() && mMainStreamHeight < height();
    return mLarge;
}

UC_TILE_TEMPLATE
void UC_TILE::setEndOfData(bool on)
{
    mEndOfData = on;
    emit self()->signalEndOfData(self(), on);
}

UC_TILE_TEMPLATE
void UC_TILE::closeAndDeleteLater()
{
    Base::close();
    Base::deleteLater();
}

UC_TILE_TEMPLATE
void UC_TILE::closeEvent(QCloseEvent* event)
{
    mRefreshTimer.stop();
    Base::closeEvent(event);
}
