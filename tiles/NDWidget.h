// The video tile drawn with QPainter. Its job is spread over files: construction and relays
// (NDWidget.cpp), picture sources and frame upload (NDWidgetTextures.cpp), the paint pass
// (NDWidgetPaint.cpp), screen states (NDWidgetStates.cpp) and input (NDWidgetInput.cpp).
#pragma once

#include "IDPWidget.h"
#include "IDP_AI_DATA.h"

#include "DBItems.h"
#include "PTZCMD.h"

#include <QBrush>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QPen>
#include <QPointer>
#include <QRecursiveMutex>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <vector>

class QHBoxLayout;
class QPropertyAnimation;
class SelectWidget;
class UCScreenMenuSub;
class UCInfoPanel;
class UCPTZPanel;
struct TEXTURE_ITEM;

class NDWidget : public QWidget, public IDPWidget
{
    Q_OBJECT
public:
    static int mResizeMargin;
    // Ticks of checkUploadImage (10 ms each) without a picture before the waiting text shows.
    static constexpr int IDLE_TICK_LIMIT = 300;

    NDWidget(QMainWindow* mainWindow, IDPWidget::DISPLAY_TYPE type, IDPWidget::WIDGET_TYPE widgetType,
             QWidget* parent, IDPWidget::PANORAMA_TYPE panorama, int count);
    ~NDWidget() override;

public slots:
    void slotCaptureClicked() override;
    void slotPrintClicked() override;
    void slotCloseClicked() override;
    void slotZoomClicked(bool on) override;
    void slotDropDownClicked() override;
    void slotPTZClicked(bool on) override;
    void slotInfoClicked(bool on) override;
    void slotPanelClicked() override;
    void slotRefresh() override;
    void slotShowHideTimer() override;
    void slotPlayCheckTimer() override;
    void slotPtzSignal(int direction, int speed, bool pressed) override;
    void slotAnimationFinished() override;
    void slotAnalysisClicked(bool on) override;
    void slotSelectionAreaClicked(bool on) override;
    void slotPlayback(bool play);

public:
    int getPtzPos(QRect area, QPoint point, int& speed, int mode) override;
    void setOverlayIcon(int value) override;
    void setClearColor(const QColor& color) override;
    void setFocused(bool on) override;
    bool isFocused() override;
    void createWeb(QString url, int value) override;
    void lock() override;
    void unlock() override;
    void setChannelDbItem(CHANNEL_DB_ITEM* item, int index) override;
    bool getChannelDbItem(CHANNEL_DB_ITEM* item, int index) override;
    void setHeightRatio(float ratio) override;
    float getHeightRatio() override;
    QRect getZoomRect(QRect rect, QWheelEvent* event) override;
    bool isDigitalZoom() override;
    QColor setLineColor(QColor color) override;
    void checkUploadImage() override;
    int uploadImage(unsigned char* rgba, int width, int height, long long unused, ISite* site, int channel,
                    int date, int time, int sourceWidth, int sourceHeight) override;
    int uploadImage(PUSHVIDEO* frame) override;
    bool setSiteInfo(ISite* site, int channel, int index) override;
    void addTextureItem(ISite* site, int channel) override;
    void deleteTextureItem(ISite* site, int channel) override;
    void clearTextureItem() override;
    int getMouseResizeDirection(QPoint point) override;
    void drawDragStart() override;
    void drawDragEnd() override;
    void drawDragEnter() override;
    void drawDragLeave() override;
    void emulMouseMoveEvent(QMouseEvent* event) override;
    void emulMousePressEvent(QMouseEvent* event) override;
    void emulMouseReleaseEvent(QMouseEvent* event) override;
    void setBottomTextVisible(UCScreenBottomMenu::POSITION pos, bool visible) override;
    bool isBottomTextVisible(UCScreenBottomMenu::POSITION pos) override;
    void setBottomText(UCScreenBottomMenu::POSITION pos, QString text) override;
    QString getBottomText(UCScreenBottomMenu::POSITION pos) override;
    void setTopBkColor(QColor color) override;
    void setBottomBkColor(QColor color) override;
    void setTopTextVisible(UCScreenMenu::POSITION pos, bool visible) override;
    bool isTopTextVisible(UCScreenMenu::POSITION pos) override;
    void setTopText(UCScreenMenu::POSITION pos, QString text) override;
    QString getTopText(UCScreenMenu::POSITION pos) override;
    bool isFunctionSelected(UCScreenMenu::FUNCTION function) override;
    void setFucntionStatus(UCScreenMenu::FUNCTION function, bool on) override;
    bool isFullScreen() override;
    void setFullScreen(bool on, QRect target) override;
    void setFullScreenOneChannel(QRect rect) override;
    bool isPopScreen() override;
    void setPopScreen(bool on, QRect target) override;
    void setRestoreGeometry() override;
    void toggleMenuVisible() override;
    void setShowHide(bool show) override;
    ISite* getISitePtr(int index) override;
    int getChannel(int index) override;
    int getTextureItemNum() override;
    int getTextureWidth() override;
    int getTextureHeight() override;
    bool getDateTime(int& date, int& time, int index) override;
    bool getDateTime(QDateTime& dateTime, int index) override;
    IDPWidget::WIDGET_TYPE getWidgetType() override;
    IDPWidget::PANORAMA_TYPE getPanoramaType() override;
    bool isPTZMode() override;
    bool isAutoStream() override;
    void setAutoStream(bool on) override;
    bool checkMainStream(bool onlyVisible) override;
    void setResizeLock(bool on) override;
    bool isEndOfData() override;
    void setPopRestoreGeometry(QRect rect) override;
    void setFullRestoreGeometry(QRect rect) override;
    QRect getFullScreenGeometry() override;
    void setChangeFontSize(int size) override;
    void setStopDisplay(bool stop) override;
    void uploadBlank(bool clearTexts) override;
    void updateTextures() override;
    void updateTexture(UPDATE_IMAGE* image) override;
    void createMenu() override;
    void createMenuSub(QVBoxLayout* layout) override;
    void createBottomMenu(QVBoxLayout* layout) override;
    void createPTZController(QVBoxLayout* layout) override;
    void createInfoPanel(QVBoxLayout* layout) override;
    void setPlaybackMode(bool on) override;
    bool isPlaybackMode() override;
    void setPlaybackIcon(bool playing) override;
    int getDisplayFps() override;
    bool isShow() override;
    bool isStopDisplay() override;
    void setEndOfData(bool on) override;
    bool getEndOfData() override;
    void setSmartEventPopup(QDateTime time, QString text, int value) override;
    bool getSmartEventPopup(QDateTime& time, QString& text, int& value) override;
    void setEventStatusChange(int a, int b, int c) override;
    void setAlarmStatus(bool on) override;
    void setIDPData(IDP_DATA* data) override;
    void setTovInfo(TOVDATA* data) override;
    DragRectWidget* getDragRectWidget() override;
    void closeAndDeleteLater() override;
    void setGeometry(QRect rect) override;
    QRect geometry() override;
    void setShow() override;
    void setHide() override;

    virtual void setMotionDetection(bool motion, int date, int time);

    // Target rectangle of picture index in tile coordinates.
    QRect setDisplayRect(int index, QImage* picture);
    void drawAlarmEffect(QPainter* painter);

    // State the paint pass and the tick work from; read by the display tab's tests and tools.
    bool isShowingBlank() const { return mShowingBlank; }
    bool alarmStatus() const { return mAlarmStatus != 0; }
    float glowPhase() const { return mGlowPhase; }
    QImage picture(int index) const;
    QImage overlayPicture() const { return mOverlayPicture; }
    QImage blankPicture() const { return mBlankPicture; }
    QColor lineColor() const { return mLineColor; }
    UCScreenMenu* topMenu() const { return mTopMenu; }
    UCScreenBottomMenu* bottomMenu() const { return mBottomMenu; }
    QWidget* dropHighlight() const { return mDropHighlight; }
    UCScreenMenuSub* menuSub() const { return mMenuSub; }
    SelectWidget* selectWidget() const { return mSelectWidget; }
    bool isPlayCheckRunning() const { return mPlayCheckTimer.isActive(); }
    UCInfoPanel* infoPanel() const;
    UCPTZPanel* ptzPanel() const;
    // Pictures go through the item's pixel buffer and updateTexture instead of straight in.
    void setDirectPictureMode(bool direct) { mDirectPictureMode = direct; }

signals:
    void clicked();
    void signalCapture(QWidget* tab, IDPWidget* tile);
    void signalPrint(QWidget* tab, IDPWidget* tile);
    void signalClose(IDPWidget* tile);
    void signalMousePress(IDPWidget* tile, bool control, bool rightButton);
    void signalMouseRelease(IDPWidget* tile, bool control);
    void signalEnterEvent(IDPWidget* tile, QEvent* event);
    void signalLeaveEvent(IDPWidget* tile, QEvent* event);
    void signalEndOfResize(QPoint point, IDPWidget* tile);
    void signalShowHide(bool shown, IDPWidget* tile);
    void signalDoubleClickOnView(IDPWidget* tile);
    void signalPtzControl(int channel, PTZCMD::CMD command);
    void signalEndOfData(IDPWidget* tile, bool on);
    void signalIDPEvent(IDP_AI_DATA data);
    void signalChangeChannelDB(IDPWidget* tile, int index);
    void signalRW();
    void signalBFrame();
    void signalPlay();
    void signalGotoPlay(QDateTime time);
    void signalPause();
    void signalFFrame();
    void signalFF();
    void signalBack10Sec();
    void signalFwd10Sec();
    void signalVideoRec();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void loadBlankPicture();
    void countFrame(int time, bool blink);
    void placeBottomMenu();
    // Playback bar and area editors: creation, layout and the pointer's bar zone.
    void createEditors();
    void placeEditors();
    void refreshEditors();
    void trackMenuSub(const QPoint& pos);
    void deleteMenuSub();
    void applySelectArea(const CHANNEL_DB_ITEM* row);
    // Panels: icon sizes after a resize, removal, and PTZ commands from a press on the picture.
    void resizePanels();
    void deleteInfoPanel();
    void deletePTZPanel();
    void sendPtzFromPointer(QMouseEvent* event, bool pressed);

    // Picture sources.
    QList<TEXTURE_ITEM*> mTextureItems;
    QVector<QImage> mPictures;
    int mItemCount = 0;
    QRecursiveMutex mTextureLock;
    mutable QMutex mPictureLock;
    QMutex mGeneralLock;
    QImage mBlankPicture;
    bool mShowingBlank = true;
    bool mStopDisplay = false;
    bool mDirectPictureMode = true;

    // Drawing.
    QBrush mBackgroundBrush{Qt::black, Qt::SolidPattern};
    QColor mClearColor{Qt::black};
    QPen mLinePen;
    QColor mLineColor{Qt::darkGray};
    bool mFocused = false;
    float mZoomOffsetX = 0;
    float mZoomOffsetY = 0;
    float mZoomScaleX = 1;
    float mZoomScaleY = 1;
    QImage mOverlayPicture;
    float mOverlayMargin[4] = {0, 0, 0, 0};
    unsigned char mAlarmStatus = 0;
    QDateTime mAlarmChangeTime;
    float mGlowPhase = 0;
    int mFps = 0;
    int mFrameCounter = 0;
    int mLastPictureSecond = 0;
    int mIdleTicks = 0;
    bool mEndOfData = false;
    int mComposedWidth = 0;
    int mComposedHeight = 0;
    IDPWidget::PANORAMA_TYPE mPanoramaType = IDPWidget::PANORAMA_HORIZONTAL;
    IDPWidget::WIDGET_TYPE mWidgetType = IDPWidget::WIDGET_VIDEO;
    float mHeightRatio = -1.0f;

    // Widget side.
    QWidget* mDisplayFrame = nullptr;
    QMainWindow* mMainWindow = nullptr;
    QVBoxLayout* mLayout = nullptr;
    UCScreenMenu* mTopMenu = nullptr;
    UCScreenBottomMenu* mBottomMenu = nullptr;
    QWidget* mDropHighlight = nullptr;
    QPointer<UCInfoPanel> mInfoPanel;
    QPointer<UCPTZPanel> mPTZPanel;
    QHBoxLayout* mPTZRow = nullptr;
    bool mTopMenuShown = false;
    int mPlaybackMode = 0;
    bool mShown = false;
    bool mFullScreen = false;
    bool mPopScreen = false;
    QRect mFullRestoreGeometry;
    QRect mPopRestoreGeometry;
    QRect mFullScreenGeometry;
    QPropertyAnimation* mGeometryAnimation = nullptr;
    bool mLarge = false;
    bool mAutoStream = false;
    QTimer mRefreshTimer;
    QTimer mShowHideTimer;
    QTimer mPlayCheckTimer;
    UCScreenMenuSub* mMenuSub = nullptr;
    DragRectWidget* mDragRectWidget = nullptr;
    SelectWidget* mSelectWidget = nullptr;

    // Input and events.
    qint64 mLastPressTime = 0;
    bool mResizeLock = false;
    bool mDigitalZoom = false;
    bool mPTZMode = false;
    float mTileWidth = 0;
    float mTileHeight = 0;
    bool mMotionState = false;
    long long mLastMotionStamp = 0;
    std::vector<CHANNEL_DB_ITEM> mChannelRows;
};
