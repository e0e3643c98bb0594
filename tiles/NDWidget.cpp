// Painter tile: construction, the connections to its tab and main window, and the bar relays.
#include "NDWidget.h"

#include "TEXTURE_ITEM.h"
#include "UCScreenMenuSub.h"
#include "TileConnections.h"

#include "CConfiguration.h"
#include "VantorResources.h"

#include <QCloseEvent>
#include <QMainWindow>
#include <QPropertyAnimation>
#include <QVBoxLayout>

using TileConnections::connectIfDeclared;

int NDWidget::mResizeMargin = 10;

NDWidget::NDWidget(QMainWindow* mainWindow, IDPWidget::DISPLAY_TYPE type, IDPWidget::WIDGET_TYPE widgetType,
                   QWidget* parent, IDPWidget::PANORAMA_TYPE panorama, int count)
    : QWidget(parent), mPanoramaType(panorama), mWidgetType(widgetType), mDisplayFrame(parent),
      mMainWindow(mainWindow)
{
    qRegisterMetaType<IDPWidget*>("IDPWidget*");
    qRegisterMetaType<IDP_AI_DATA>("IDP_AI_DATA");
    VantorResources::init();

    mDisplayType = type;
    mLinePen = QPen(QBrush(mLineColor), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    mAutoStream = configuration.STREAM_TYPE == 0;
    mAlarmChangeTime = QDateTime::currentDateTime();
    mLastPressTime = QDateTime::currentMSecsSinceEpoch();
    setMouseTracking(true);
    createEditors();

    loadBlankPicture();

    connectIfDeclared(this, SIGNAL(signalEndOfResize(QPoint, IDPWidget*)), parent,
                      SLOT(slotDPWidgetResized(QPoint, IDPWidget*)));
    connectIfDeclared(this, SIGNAL(signalShowHide(bool, IDPWidget*)), parent,
                      SLOT(slotDPWidgetShowHide(bool, IDPWidget*)));
    connectIfDeclared(this, SIGNAL(signalDoubleClickOnView(IDPWidget*)), parent,
                      SLOT(slotDoubleClickOnView(IDPWidget*)));
    connectIfDeclared(this, SIGNAL(signalMousePress(IDPWidget*, bool, bool)), parent,
                      SLOT(slotWidgetMousePress(IDPWidget*, bool, bool)));
    connectIfDeclared(this, SIGNAL(signalMouseRelease(IDPWidget*, bool)), parent,
                      SLOT(slotWidgetMouseRelease(IDPWidget*, bool)));
    connectIfDeclared(this, SIGNAL(signalEnterEvent(IDPWidget*, QEvent*)), parent,
                      SLOT(slotWidgetEnterEvent(IDPWidget*, QEvent*)));
    connectIfDeclared(this, SIGNAL(signalLeaveEvent(IDPWidget*, QEvent*)), parent,
                      SLOT(slotWidgetLeaveEvent(IDPWidget*, QEvent*)));
    connectIfDeclared(this, SIGNAL(signalEndOfData(IDPWidget*, bool)), parent,
                      SLOT(slotWidgetEndOfData(IDPWidget*, bool)));
    connectIfDeclared(this, SIGNAL(signalIDPEvent(IDP_AI_DATA)), parent, SLOT(slotDPWidgetEvent(IDP_AI_DATA)));
    connectIfDeclared(this, SIGNAL(signalChangeChannelDB(IDPWidget*, int)), parent,
                      SLOT(slotChangeChannelDB(IDPWidget*, int)));
    connect(&mRefreshTimer, &QTimer::timeout, this, &NDWidget::slotRefresh);
    connect(&mShowHideTimer, &QTimer::timeout, this, &NDWidget::slotShowHideTimer);
    connect(&mPlayCheckTimer, &QTimer::timeout, this, &NDWidget::slotPlayCheckTimer);
    mRefreshTimer.setSingleShot(true);

    setStyleSheet(QStringLiteral("background-color:rgba(0,0,0,100%);"));

    createMenu();
    for (int i = 0; i < count; ++i)
        addTextureItem(nullptr, -1);
}

NDWidget::~NDWidget()
{
    clearTextureItem();
    delete mGeometryAnimation;
}

void NDWidget::loadBlankPicture()
{
    const QString profile = configuration.getOEMString(-1);
    static const struct {
        const char* key;
        const char* path;
    } brandings[] = {
        {"tarn", ":/OSTREL/images/tarnow/blank_720.png"},
        {"vorn", ":/OSTREL/images/vorn/blank_720.png"},
        {"solvane", ":/OSTREL/images/solvane/blank_720.png"},
        {"zelt", ":/OSTREL/images/zelt/blank_720.png"},
        {"ferrox", ":/OSTREL/images/ferrox/blank_720.png"},
    };
    QString path = QStringLiteral(":/OSTREL/images/blank_720.png");
    for (const auto& branding : brandings) {
        if (profile.contains(QLatin1String(branding.key), Qt::CaseSensitive)) {
            path = QLatin1String(branding.path);
            break;
        }
    }
    // uploadImage reads 4 bytes per pixel, red first. A missing image leaves the blank empty.
    mBlankPicture = QImage(path).convertToFormat(QImage::Format_RGBA8888);
}

void NDWidget::createMenu()
{
    if (!mLayout) {
        mLayout = new QVBoxLayout(this);
        mLayout->setSpacing(0);
        mLayout->setContentsMargins(2, 2, 2, 2);
    }
    if (!mTopMenu) {
        mTopMenu = new UCScreenMenu(this);
        mTopMenu->setAttribute(Qt::WA_DeleteOnClose);
        mLayout->addWidget(mTopMenu, 0, Qt::AlignTop | Qt::AlignRight);
        mTopMenu->setMenuVisible(false);
    }
    createBottomMenu(mLayout);

    QObject* main = mMainWindow;
    connectIfDeclared(this, SIGNAL(signalRW()), main, SLOT(slotPBRW()));
    connectIfDeclared(this, SIGNAL(signalBFrame()), main, SLOT(slotPBBFrame()));
    connectIfDeclared(this, SIGNAL(signalPlay()), main, SLOT(slotPBPauseContinue()));
    connectIfDeclared(this, SIGNAL(signalPause()), main, SLOT(slotPBPauseContinue()));
    connectIfDeclared(this, SIGNAL(signalFFrame()), main, SLOT(slotPBFFrame()));
    connectIfDeclared(this, SIGNAL(signalFF()), main, SLOT(slotPBFW()));
    connectIfDeclared(this, SIGNAL(signalBack10Sec()), main, SLOT(slotPBBack10Sec()));
    connectIfDeclared(this, SIGNAL(signalFwd10Sec()), main, SLOT(slotPBFwd10Sec()));
    connectIfDeclared(this, SIGNAL(signalVideoRec()), main, SLOT(slotChannelExport()));
    connectIfDeclared(this, SIGNAL(signalPrint(QWidget*, IDPWidget*)), main,
                      SLOT(slotPrintClicked(QWidget*, IDPWidget*)));
    connectIfDeclared(this, SIGNAL(signalCapture(QWidget*, IDPWidget*)), main,
                      SLOT(slotCaptureClicked(QWidget*, IDPWidget*)));
    connectIfDeclared(this, SIGNAL(signalClose(IDPWidget*)), mDisplayFrame, SLOT(slotCloseClicked(IDPWidget*)));

    setChangeFontSize(configuration.FONTSIZE);
}

void NDWidget::placeBottomMenu()
{
    if (!mBottomMenu)
        return;
    const int h = mBottomMenu->barHeight();
    mBottomMenu->QWidget::setGeometry(0, height() - h, width(), h);
    mBottomMenu->resetTextRect();
}

void NDWidget::createBottomMenu(QVBoxLayout*)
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
    else if (configuration.SKIN == 2)
        style = QStringLiteral("background-color:rgba(206, 2, 2, 70%);");
    else if (configuration.SKIN == 1)
        style = QStringLiteral("background-color:rgba(0, 129, 210, 70%);");
    else
        style = QStringLiteral("background-color:rgba(241, 92, 34, 70%);");
    mDropHighlight->setStyleSheet(style);
}

// Texts and colours of the bars.

void NDWidget::setBottomTextVisible(UCScreenBottomMenu::POSITION pos, bool visible)
{
    if (mBottomMenu)
        mBottomMenu->setVisible(pos, visible);
    if (pos == UCScreenBottomMenu::RECORDING && mMenuSub)
        mMenuSub->setRecordingChecked(visible);
}

bool NDWidget::isBottomTextVisible(UCScreenBottomMenu::POSITION pos)
{
    return mBottomMenu && mBottomMenu->isVisible(pos);
}

void NDWidget::setBottomText(UCScreenBottomMenu::POSITION pos, QString text)
{
    if (mBottomMenu && mBottomMenu->getText(pos) != text)
        mBottomMenu->setText(pos, text);
}

QString NDWidget::getBottomText(UCScreenBottomMenu::POSITION pos)
{
    return mBottomMenu ? mBottomMenu->getText(pos) : QString();
}

void NDWidget::setTopBkColor(QColor color)
{
    if (!mTopMenu)
        return;
    if (color == QColor(0, 0, 0, 0) && mPlaybackMode == 1) {
        const QColor playback(130, 50, 50, 140);
        mTopMenu->setBkColor(playback);
        if (mBottomMenu)
            mBottomMenu->setBkColor(playback);
        return;
    }
    mTopMenu->setBkColor(color);
    if (mBottomMenu)
        mBottomMenu->setBkColor(color);
}

void NDWidget::setBottomBkColor(QColor color)
{
    if (!mBottomMenu)
        return;
    if (color == QColor(0, 0, 0, 0) && mPlaybackMode == 1)
        mBottomMenu->setBkColor(QColor(130, 50, 50, 140));
    else
        mBottomMenu->setBkColor(color);
}

void NDWidget::setTopTextVisible(UCScreenMenu::POSITION pos, bool visible)
{
    if (mTopMenu)
        mTopMenu->setVisible(pos, visible);
}

bool NDWidget::isTopTextVisible(UCScreenMenu::POSITION pos)
{
    return mTopMenu && mTopMenu->isVisible(pos);
}

void NDWidget::setTopText(UCScreenMenu::POSITION pos, QString text)
{
    if (mTopMenu)
        mTopMenu->setText(pos, text);
}

QString NDWidget::getTopText(UCScreenMenu::POSITION pos)
{
    return mTopMenu ? mTopMenu->getText(pos) : QString();
}

bool NDWidget::isFunctionSelected(UCScreenMenu::FUNCTION function)
{
    return mTopMenu && mTopMenu->isFunctionSelected(function);
}

void NDWidget::setFucntionStatus(UCScreenMenu::FUNCTION function, bool on)
{
    if (mTopMenu)
        mTopMenu->setFunctionStatus(function, on);
}

void NDWidget::setChangeFontSize(int size)
{
    if (mTopMenu)
        mTopMenu->setFontSize(size);
    if (mBottomMenu)
        mBottomMenu->setFontSize(size);
}

// Plain state kept for the display tab.

void NDWidget::lock()
{
    mGeneralLock.lock();
}

void NDWidget::unlock()
{
    mGeneralLock.unlock();
}

void NDWidget::setHeightRatio(float ratio)
{
    mHeightRatio = ratio;
}

float NDWidget::getHeightRatio()
{
    return mHeightRatio;
}

IDPWidget::WIDGET_TYPE NDWidget::getWidgetType()
{
    return mWidgetType;
}

IDPWidget::PANORAMA_TYPE NDWidget::getPanoramaType()
{
    return mPanoramaType;
}

bool NDWidget::isAutoStream()
{
    return mAutoStream;
}

void NDWidget::setAutoStream(bool on)
{
    mAutoStream = on;
}

bool NDWidget::checkMainStream(bool onlyVisible)
{
    if (onlyVisible && !QWidget::isVisible())
        return false;
    mLarge = mMainStreamWidth < width() && mMainStreamHeight < height();
    return mLarge;
}

bool NDWidget::isEndOfData()
{
    return mEndOfData;
}

bool NDWidget::getEndOfData()
{
    return mEndOfData;
}

void NDWidget::setEndOfData(bool on)
{
    mEndOfData = on;
    emit signalEndOfData(this, on);
}

bool NDWidget::isShow()
{
    return mShown;
}

bool NDWidget::isPlaybackMode()
{
    return mPlaybackMode == 1;
}

bool NDWidget::isFocused()
{
    return mFocused;
}

void NDWidget::setGeometry(QRect rect)
{
    QWidget::setGeometry(rect);
}

QRect NDWidget::geometry()
{
    return QWidget::geometry();
}

void NDWidget::closeAndDeleteLater()
{
    close();
    deleteLater();
}

void NDWidget::closeEvent(QCloseEvent* event)
{
    mRefreshTimer.stop();
    QWidget::closeEvent(event);
}

DragRectWidget* NDWidget::getDragRectWidget()
{
    return mDragRectWidget;
}

void NDWidget::createWeb(QString, int) {}

void NDWidget::setEventStatusChange(int, int, int) {}

void NDWidget::slotDropDownClicked() {}

void NDWidget::slotAnimationFinished() {}

void NDWidget::drawDragStart() {}
