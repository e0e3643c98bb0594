// One video tile as the display tab and the main window see it; the part the grid model uses is
// IGridView. Every tile class derives first from a Qt widget class and then from this interface,
// so the tile is a QObject through its widget base; holders that need the widget use a dynamic
// cast to QWidget.
#pragma once

#include "IGridView.h"
#include "UCScreenBottomMenu.h"
#include "UCScreenMenu.h"

#include <QColor>
#include <QDateTime>
#include <QMetaType>
#include <QPoint>
#include <QRect>
#include <QString>

class DragRectWidget;
class ISite;
class QMainWindow;
class QMouseEvent;
class QVBoxLayout;
class QWheelEvent;
class QWidget;
struct CHANNEL_DB_ITEM;
struct IDP_DATA;
struct PUSHVIDEO;
struct TOVDATA;
struct UPDATE_IMAGE;

class IDPWidget : public IGridView
{
public:
    enum DISPLAY_TYPE : int {
        DISPLAY_PAINTER = 0,
        DISPLAY_OPENGL = 1,
        DISPLAY_REDUCED = 2,
    };
    enum WIDGET_TYPE : int {
        WIDGET_VIDEO = 0,
        WIDGET_PANORAMA = 1,
        WIDGET_WEB = 2,
    };
    enum PANORAMA_TYPE : int {
        PANORAMA_HORIZONTAL = 0, // side by side, left to right
        PANORAMA_VERTICAL = 1,   // one above the other
        PANORAMA_QUAD = 2,       // two by two; needs exactly four items
    };

    // Sizes above which a tile counts as large (wants the main stream).
    static constexpr int MAIN_STREAM_WIDTH = 640;
    static constexpr int MAIN_STREAM_HEIGHT = 480;
    static constexpr int LARGE_MAIN_STREAM_WIDTH = 1280;
    static constexpr int LARGE_MAIN_STREAM_HEIGHT = 800;

    DISPLAY_TYPE mDisplayType = DISPLAY_PAINTER;
    int mMainStreamWidth = MAIN_STREAM_WIDTH;
    int mMainStreamHeight = MAIN_STREAM_HEIGHT;
    bool mIsShowDragRect = false;   // the area rectangle editor covers the tile after every resize
    bool mIsShowSelectGrid = false; // the selection grid editor covers the tile; pictures fill it
    bool mSiteHeld = false;         // the site is paused or stepping: no picture is due, nothing idles

    ~IDPWidget() override;

    virtual void slotCaptureClicked() = 0;
    virtual void slotPrintClicked() = 0;
    virtual void slotCloseClicked() = 0;
    virtual void slotZoomClicked(bool on) = 0;
    virtual void slotDropDownClicked() = 0;
    virtual void slotPTZClicked(bool on) = 0;
    virtual void slotInfoClicked(bool on) = 0;
    virtual void slotPanelClicked() = 0;
    virtual void slotRefresh() = 0;
    virtual void slotShowHideTimer() = 0;
    virtual void slotPlayCheckTimer() = 0;
    virtual void slotPtzSignal(int direction, int speed, bool pressed) = 0;
    virtual int getPtzPos(QRect area, QPoint point, int& speed, int mode) = 0;
    virtual void slotAnimationFinished() = 0;
    virtual void setOverlayIcon(int value) = 0;
    virtual void slotAnalysisClicked(bool on) = 0;
    virtual void slotSelectionAreaClicked(bool on) = 0;
    virtual void setClearColor(const QColor& color) = 0;
    virtual void setFocused(bool on) = 0;
    virtual bool isFocused() = 0;
    virtual void createWeb(QString url, int value) = 0;
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual void setChannelDbItem(CHANNEL_DB_ITEM* item, int index) = 0;
    virtual bool getChannelDbItem(CHANNEL_DB_ITEM* item, int index) = 0;
    virtual void setHeightRatio(float ratio) = 0;
    virtual float getHeightRatio() = 0;
    virtual void setZoom(float x, float y, float scaleX, float scaleY);
    virtual QRect getZoomRect(QRect rect, QWheelEvent* event) = 0;
    virtual bool isDigitalZoom() = 0;
    virtual QColor setLineColor(QColor color) = 0;
    virtual void checkUploadImage() = 0;
    virtual int uploadImage(unsigned char* rgba, int width, int height, long long unused, ISite* site,
                            int channel, int date, int time, int sourceWidth, int sourceHeight) = 0;
    virtual int uploadImage(PUSHVIDEO* frame) = 0;
    virtual bool setSiteInfo(ISite* site, int channel, int index) = 0;
    virtual void addTextureItem(ISite* site, int channel) = 0;
    virtual void deleteTextureItem(ISite* site, int channel) = 0;
    virtual void clearTextureItem() = 0;
    virtual int getMouseResizeDirection(QPoint point) = 0;
    virtual void drawDragStart() = 0;
    virtual void drawDragEnd() = 0;
    virtual void emulMouseMoveEvent(QMouseEvent* event) = 0;
    virtual void emulMousePressEvent(QMouseEvent* event) = 0;
    virtual void emulMouseReleaseEvent(QMouseEvent* event) = 0;
    virtual void setBottomTextVisible(UCScreenBottomMenu::POSITION pos, bool visible) = 0;
    virtual bool isBottomTextVisible(UCScreenBottomMenu::POSITION pos) = 0;
    virtual QString getBottomText(UCScreenBottomMenu::POSITION pos) = 0;
    virtual void setTopBkColor(QColor color) = 0;
    virtual void setBottomBkColor(QColor color) = 0;
    virtual void setTopTextVisible(UCScreenMenu::POSITION pos, bool visible) = 0;
    virtual bool isTopTextVisible(UCScreenMenu::POSITION pos) = 0;
    virtual void setTopText(UCScreenMenu::POSITION pos, QString text) = 0;
    virtual QString getTopText(UCScreenMenu::POSITION pos) = 0;
    virtual bool isFunctionSelected(UCScreenMenu::FUNCTION function) = 0;
    virtual void setFucntionStatus(UCScreenMenu::FUNCTION function, bool on) = 0;
    virtual void setFullScreen(bool on, QRect target) = 0;
    virtual void setFullScreenOneChannel(QRect rect) = 0;
    virtual void setPopScreen(bool on, QRect target) = 0;
    virtual void toggleMenuVisible() = 0;
    virtual void setShowHide(bool show) = 0;
    virtual int getTextureWidth() = 0;
    virtual int getTextureHeight() = 0;
    virtual bool getDateTime(int& date, int& time, int index) = 0;
    virtual bool getDateTime(QDateTime& dateTime, int index) = 0;
    virtual WIDGET_TYPE getWidgetType() = 0;
    virtual PANORAMA_TYPE getPanoramaType() = 0;
    virtual bool isPTZMode() = 0;
    virtual void setAutoStream(bool on) = 0;
    virtual void setResizeLock(bool on) = 0;
    virtual bool isEndOfData() = 0;
    virtual QRect getFullScreenGeometry() = 0;
    virtual void setChangeFontSize(int size) = 0;
    virtual void setStopDisplay(bool stop) = 0;
    virtual void uploadBlank(bool clearTexts) = 0;
    // A seek of the tile's site: the last picture stays until the target's picture comes.
    virtual void awaitSeek() = 0;
    virtual void updateTextures() = 0;
    virtual void updateTexture(UPDATE_IMAGE* image) = 0;
    virtual void createMenu() = 0;
    virtual void createMenuSub(QVBoxLayout* layout) = 0;
    virtual void createBottomMenu(QVBoxLayout* layout) = 0;
    virtual void createPTZController(QVBoxLayout* layout) = 0;
    virtual void createInfoPanel(QVBoxLayout* layout) = 0;
    virtual void setPlaybackMode(bool on) = 0;
    virtual void setPlaybackIcon(bool playing) = 0;
    virtual int getDisplayFps() = 0;
    virtual bool isShow() = 0;
    virtual bool isStopDisplay() = 0;
    virtual void setEndOfData(bool on) = 0;
    virtual bool getEndOfData() = 0;
    virtual void setSmartEventPopup(QDateTime time, QString text, int value) = 0;
    virtual bool getSmartEventPopup(QDateTime& time, QString& text, int& value) = 0;
    virtual void setEventStatusChange(int a, int b, int c) = 0;
    virtual void setAlarmStatus(bool on) = 0;
    virtual void setIDPData(IDP_DATA* data) = 0;
    virtual void setTovInfo(TOVDATA* data) = 0;
    virtual DragRectWidget* getDragRectWidget() = 0;
    virtual void closeAndDeleteLater() = 0;
};

Q_DECLARE_METATYPE(IDPWidget*)

// Builds the tile of the given display type into *out. An unknown type returns false and leaves
// *out as it was. largeScreen raises the main-stream size to 1280 x 800.
bool CreateDPWidget(IDPWidget** out, IDPWidget::DISPLAY_TYPE type, QMainWindow* mainWindow,
                    IDPWidget::WIDGET_TYPE widgetType, QWidget* parent, bool largeScreen,
                    IDPWidget::PANORAMA_TYPE panorama, int count);
// Reads what every tile shares (the blank picture, the bars' icons and fonts) once, so that the
// first tiles opened together do not read it each on the GUI thread. Later calls do nothing.
void PrepareDPWidgets();
// Deletes the tile when *p is not null and sets *p to null.
bool DestroyDPWidget(IDPWidget** p);
