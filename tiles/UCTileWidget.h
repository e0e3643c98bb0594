// What the three tile classes share: picture sources, bars and panels, focus and screen states,
// mouse input, digital-zoom arithmetic, PTZ, channel rows and motion events. Base is the Qt widget
// class the tile draws on (QWidget or QOpenGLWidget); Tile is the tile class itself, which
// declares the signals and whatever it does differently (a member of the same name in Tile wins,
// since the core calls through self()). The bodies live in UCTileWidget*.inl, which only the
// tile's own .cpp includes to instantiate the core once for that tile.
// Their texts are translated in the one context "UCTileWidget", whichever tile shows them.
#pragma once

#include "IDPWidget.h"
#include "IDP_AI_DATA.h"

#include "DBItems.h"
#include "PTZCMD.h"

#include <QBrush>
#include <QDateTime>
#include <QEasingCurve>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QPen>
#include <QPointer>
#include <QRecursiveMutex>
#include <QTimer>
#include <QVector>

#include <vector>

class DragRectWidget;
class QHBoxLayout;
class QPainter;
class QPropertyAnimation;
class SelectWidget;
class UCInfoPanel;
class UCPTZPanel;
class UCScreenMenuSub;
struct TEXTURE_ITEM;

template <class Base, class Tile>
class UCTileWidget : public Base, public IDPWidget
{
public:
    // Ticks of checkUploadImage (10 ms each) without a picture before the waiting text shows.
    static constexpr int IDLE_TICK_LIMIT = 300;
    // Length of the full-screen and pop-screen animations.
    static constexpr int SCREEN_ANIMATION_MS = 200;
    // A second left press within this many milliseconds of the first is a double click.
    static constexpr qint64 DOUBLE_CLICK_MS = 600;

    ~UCTileWidget() override;

    using Base::height;
    using Base::size;
    using Base::update;
    using Base::width;

    // IDPWidget, in the interface's order.
    void slotCaptureClicked() override;
    void slotPrintClicked() override;
    void slotCloseClicked() override;
    void slotZoomClicked(bool on) override;
    // The empty bodies in this list are by design: nothing for this tile to do there.
    void slotDropDownClicked() override {}
    void slotPTZClicked(bool on) override;
    void slotInfoClicked(bool on) override;
    void slotPanelClicked() override;
    void slotRefresh() override;
    void slotShowHideTimer() override;
    void slotPlayCheckTimer() override;
    void slotPtzSignal(int direction, int speed, bool pressed) override;
    int getPtzPos(QRect area, QPoint point, int& speed, int mode) override;
    void slotAnimationFinished() override {}
    void setOverlayIcon(int value) override;
    void slotAnalysisClicked(bool on) override;
    void slotSelectionAreaClicked(bool on) override;
    void setClearColor(const QColor& color) override;
    void setFocused(bool on) override;
    bool isFocused() override { return mFocused; }
    void createWeb(QString, int) override {}
    void lock() override { mGeneralLock.lock(); }
    void unlock() override { mGeneralLock.unlock(); }
    void setChannelDbItem(CHANNEL_DB_ITEM* item, int index) override;
    bool getChannelDbItem(CHANNEL_DB_ITEM* item, int index) override;
    void setHeightRatio(float ratio) override { mHeightRatio = ratio; }
    float getHeightRatio() override { return mHeightRatio; }
    QRect getZoomRect(QRect rect, QWheelEvent* event) override;
    bool isDigitalZoom() override { return mDigitalZoom; }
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
    void drawDragStart() override {}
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
    bool isFullScreen() override { return mFullScreen; }
    void setFullScreen(bool on, QRect target) override;
    void setFullScreenOneChannel(QRect rect) override;
    bool isPopScreen() override { return mPopScreen; }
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
    IDPWidget::WIDGET_TYPE getWidgetType() override { return mWidgetType; }
    IDPWidget::PANORAMA_TYPE getPanoramaType() override { return mPanoramaType; }
    bool isPTZMode() override { return mPTZMode; }
    bool isAutoStream() override { return mAutoStream; }
    void setAutoStream(bool on) override { mAutoStream = on; }
    bool checkMainStream(bool onlyVisible) override;
    void setResizeLock(bool on) override { mResizeLock = on; }
    bool isEndOfData() override { return mEndOfData; }
    void setPopRestoreGeometry(QRect rect) override { mPopRestoreGeometry = rect; }
    void setFullRestoreGeometry(QRect rect) override { mFullRestoreGeometry = rect; }
    QRect getFullScreenGeometry() override { return mFullScreenGeometry; }
    void setChangeFontSize(int size) override;
    void setStopDisplay(bool stop) override { mStopDisplay = stop; }
    void uploadBlank(bool clearTexts) override;
    void awaitSeek() override;
    void updateTextures() override;
    void updateTexture(UPDATE_IMAGE* image) override;
    void createMenu() override;
    void createMenuSub(QVBoxLayout* layout) override;
    void createBottomMenu(QVBoxLayout* layout) override;
    void createPTZController(QVBoxLayout* layout) override;
    void createInfoPanel(QVBoxLayout* layout) override;
    void setPlaybackMode(bool on) override;
    bool isPlaybackMode() override { return mPlaybackMode == 1; }
    void setPlaybackIcon(bool playing) override;
    int getDisplayFps() override { return mFps; }
    bool isShow() override { return mShown; }
    bool isStopDisplay() override { return mStopDisplay; }
    void setEndOfData(bool on) override;
    bool getEndOfData() override { return mEndOfData; }
    void setSmartEventPopup(QDateTime time, QString text, int value) override;
    bool getSmartEventPopup(QDateTime& time, QString& text, int& value) override;
    void setEventStatusChange(int, int, int) override {}
    void setAlarmStatus(bool on) override;
    void setIDPData(IDP_DATA* data) override;
    void setTovInfo(TOVDATA* data) override;
    DragRectWidget* getDragRectWidget() override { return mDragRectWidget; }
    void closeAndDeleteLater() override;
    void setGeometry(QRect rect) override { Base::setGeometry(rect); }
    QRect geometry() override { return Base::geometry(); }
    void setShow() override;
    void setHide() override;

    // The sub-bar's play button: only in playback mode.
    void playbackClicked(bool play);

    // Target rectangle of picture index in tile coordinates (the painting tiles).
    QRect setDisplayRect(int index, QImage* picture);

    // State the paint pass and the tick work from; read by tests and tools.
    bool isShowingBlank() const { return mShowingBlank; }
    bool alarmStatus() const { return mAlarmStatus != 0; }
    float glowPhase() const { return mGlowPhase; }
    QImage picture(int index) const;
    QImage blankPicture() const { return mBlankPicture; }
    QColor lineColor() const { return mLineColor; }
    UCScreenMenu* topMenu() const { return mTopMenu; }
    UCScreenBottomMenu* bottomMenu() const { return mBottomMenu; }
    QWidget* dropHighlight() const { return mDropHighlight; }
    // The playback bar, built on first need (the pointer over the tile, or here).
    UCScreenMenuSub* menuSub() { return ensureMenuSub(); }
    SelectWidget* selectWidget() const { return mSelectWidget; }
    bool isPlayCheckRunning() const { return mPlayCheckTimer.isActive(); }
    UCInfoPanel* infoPanel() const { return mInfoPanel; }
    UCPTZPanel* ptzPanel() const { return mPTZPanel; }
    QPropertyAnimation* geometryAnimation() const { return mGeometryAnimation; }
    bool isLarge() const { return mLarge; }
    bool isResizeLocked() const { return mResizeLock; }
    QPointF zoomOffset() const { return {mZoomOffsetX, mZoomOffsetY}; }
    QPointF zoomScale() const { return {mZoomScaleX, mZoomScaleY}; }
    // Pictures go through the item's pixel buffer and updateTexture instead of straight in.
    void setDirectPictureMode(bool direct) { mDirectPictureMode = direct; }

protected:
    UCTileWidget(QMainWindow* mainWindow, IDPWidget::DISPLAY_TYPE type, IDPWidget::WIDGET_TYPE widgetType,
                 QWidget* parent, IDPWidget::PANORAMA_TYPE panorama);
    // Called at the end of the tile's own constructor, once its signals can be looked up.
    void initTile(int count);

    Tile* self() { return static_cast<Tile*>(this); }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // Steps the tiles may replace (found through self()).
    void createEditors();
    void placeEditors();
    void refreshEditors();
    void connectToTab();
    void connectRelays();
    QString cpuText(double percent) const;
    void motionEvent(bool motion, int date, int time);

    // Pieces the tiles' own versions are built from.
    void loadBlankPicture();
    void createBars();
    // The bars and panels raise signals; the tile connects them to its own slots.
    void connectTopMenu();
    void connectMenuSub();
    void connectInfoPanel();
    void placeBottomMenu();
    void placeTopMenu();
    TEXTURE_ITEM* findTarget(ISite* site, int channel, int& index);
    // Whether an upload to target goes in: one picture per item between two ticks, blank uploads
    // always, and none within the tick of a blank or a seek. A picture of the source ends the blank.
    bool takesPicture(const TEXTURE_ITEM* target, ISite* site, int channel);
    // The tick after a seek takes pictures again.
    void endSeekTick();
    void storeItemState(TEXTURE_ITEM* item, int width, int height, int date, int time, int sourceWidth,
                        int sourceHeight);
    static void storePicture(QImage& slot, const unsigned char* rgba, int width, int height);
    void storeBuffer(TEXTURE_ITEM* item, const unsigned char* rgba, int width, int height);
    void clearEndOfData();
    bool countFrame(int time);
    void blinkEventText();
    void noteIdleTick();
    void advanceGlow();
    void paintPictures(QPainter& painter, bool overlay);
    void paintBarsAndFrame(QPainter& painter, int lineWidth);
    void drawAlarmRings(QPainter* painter, int penWidth, bool rounded);
    void startGeometryAnimation(QRect from, QRect to, QEasingCurve::Type easing);
    void trackMenuSub(const QPoint& pos);
    void deleteMenuSub();
    UCScreenMenuSub* ensureMenuSub();
    void applySelectArea(const CHANNEL_DB_ITEM* row);
    void resizePanels();
    void deleteInfoPanel();
    void deletePTZPanel();
    QHBoxLayout* buildPTZRow(QVBoxLayout* layout);
    void placePTZPanel(int w, int h, int divisorW, int divisorH);
    void sendPtzFromPointer(QMouseEvent* event, bool pressed);
    int ptzCommand(int direction, bool pressed, int knownDirections) const;
    void panZoomedPicture(const QPoint& pos);
    void applyWheelZoom(QWheelEvent* event);
    QPoint mapToTab(const QPoint& globalPos) const;
    bool takeDoublePress();

    // Picture sources.
    QList<TEXTURE_ITEM*> mTextureItems;
    QVector<QImage> mPictures;
    int mItemCount = 0;
    QRecursiveMutex mTextureLock;
    mutable QMutex mPictureLock;
    QMutex mGeneralLock;
    QImage mBlankPicture;
    bool mShowingBlank = true;
    // Set by a seek until the next tick: pictures still on their way from before it are refused.
    bool mSeekPending = false;
    bool mStopDisplay = false;
    bool mDirectPictureMode = true;

    // Drawing.
    QBrush mBackgroundBrush{Qt::black, Qt::SolidPattern};
    QColor mClearColor{Qt::black};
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
    // What the playback bar shows, kept while it is not built yet: opening many tiles builds none.
    struct MenuSubState {
        bool wanted = false;
        QPointer<QVBoxLayout> layout;
        bool playing = false;
        bool zoom = false;
        bool recording = false;
    } mMenuSubState;
    DragRectWidget* mDragRectWidget = nullptr;
    SelectWidget* mSelectWidget = nullptr;

    // Input and events.
    qint64 mLastPressTime = 0;
    bool mDoubleClickDone = false;
    bool mSwallowRelease = false;
    QPoint mPressPoint;
    QPoint mLastMousePoint;
    int mResizeDirection = 0;
    bool mResizeLock = false;
    bool mDigitalZoom = false;
    bool mPTZMode = false;
    float mTileWidth = 0;
    float mTileHeight = 0;
    bool mMotionState = false;
    long long mLastMotionStamp = 0;
    std::vector<CHANNEL_DB_ITEM> mChannelRows;
};
