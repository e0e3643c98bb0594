// The video tile drawn with OpenGL: textures per picture source, one shader program, the
// fixed-function frame line and text band, and the bars' texts painted on top. Its behaviour beside
// the drawing is the shared core's (UCTileWidget*), instantiated for it in OPGLWidget.cpp; the
// drawing is in OPGLWidgetDraw.cpp and its own wheel, pan and PTZ handling in OPGLWidgetInput.cpp.
#pragma once

#include "UCTileWidget.h"

#include "TEXTURE_ITEM.h"

#include <QElapsedTimer>
#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>

#include <memory>

class QOpenGLShaderProgram;

class OPGLWidget;
using OPGLWidgetCore = UCTileWidget<QOpenGLWidget, OPGLWidget>;
extern template class UCTileWidget<QOpenGLWidget, OPGLWidget>;

class OPGLWidget : public OPGLWidgetCore, protected QOpenGLFunctions
{
    Q_OBJECT
public:
    static int mResizeMargin;
    static int mWebViewLeftMargin;
    static int mWebViewTopMargin;
    static constexpr bool kAnalysisEvents = true;
    static constexpr bool kOpenGL = true;
    // How long after a PTZ press is released the matching stop command follows.
    static constexpr int PTZ_STOP_DELAY_MS = 100;

    OPGLWidget(QMainWindow* mainWindow, IDPWidget::DISPLAY_TYPE type, IDPWidget::WIDGET_TYPE widgetType,
               QWidget* parent, IDPWidget::PANORAMA_TYPE panorama, int count);
    ~OPGLWidget() override;

    void setZoom(float panX, float panY, float zoomX, float zoomY) override;
    QRect getZoomRect(QRect rect, QWheelEvent* event) override;
    using OPGLWidgetCore::uploadImage;
    int uploadImage(unsigned char* rgba, int width, int height, long long unused, ISite* site, int channel,
                    int date, int time, int sourceWidth, int sourceHeight) override;
    int uploadImage(PUSHVIDEO* frame) override;
    void checkUploadImage() override;
    void updateTexture(UPDATE_IMAGE* image) override;
    void addTextureItem(ISite* site, int channel) override;
    void deleteTextureItem(ISite* site, int channel) override;
    void clearTextureItem() override;
    void setOverlayIcon(int value) override;
    void setTopBkColor(QColor color) override;
    void setBottomBkColor(QColor color) override;
    void setTopText(UCScreenMenu::POSITION pos, QString text) override;
    void setBottomTextVisible(UCScreenBottomMenu::POSITION pos, bool visible) override;
    void setShowHide(bool show) override;
    // No web view on this tile.
    void createWeb(QString, int) override {}
    virtual void setMotionDetection(bool motion, int date, int time);
    void drawAlarmEffect(QPainter* painter);
    void drawBottomText(QPainter* painter);
    void deleteMenu();

    // Drawing state, for tests and tools.
    QColor bandColor() const { return mBandColor; }
    bool drawsTextBand() const { return mDrawTextBand; }
    float rotation() const { return mRotation; }
    // True once the shaders built for the current context; false after a failure or before.
    bool isGLReady() const { return mGLReady; }
    // Textures alive in all OpenGL tiles; a deleted tile leaves none behind.
    static int liveTextures();
    // Replaces the picture shader's fragment source for tiles built afterwards (empty: the real one).
    static void setFragmentShaderForTests(const QByteArray& source);
    // Frees what belongs to the current context, as when the context goes away.
    void releaseGL();

public slots:
    void slotCaptureClicked() override { OPGLWidgetCore::slotCaptureClicked(); }
    void slotPrintClicked() override { OPGLWidgetCore::slotPrintClicked(); }
    void slotCloseClicked() override { OPGLWidgetCore::slotCloseClicked(); }
    void slotZoomClicked(bool on) override;
    // No drop-down on this tile.
    void slotDropDownClicked() override {}
    void slotPTZClicked(bool on) override { OPGLWidgetCore::slotPTZClicked(on); }
    void slotInfoClicked(bool on) override { OPGLWidgetCore::slotInfoClicked(on); }
    void slotAnalysisClicked(bool on) override { OPGLWidgetCore::slotAnalysisClicked(on); }
    void slotSelectionAreaClicked(bool on) override { OPGLWidgetCore::slotSelectionAreaClicked(on); }
    void slotPtzSignal(int direction, int speed, bool pressed) override;
    void slotPlayback(bool play) { playbackClicked(play); }
    // Empty by design: the drag-rectangle editor stays hidden.
    void slotNewDragRect(int) {}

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
    void signalNBGateStatus(QString status);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    friend OPGLWidgetCore;
    void connectToTab();
    void connectRelays();
    void makeObject();
    bool buildPrograms();
    QSizeF pictureSize(bool painting);
    QMatrix4x4 pictureMatrix(const QSizeF& drawn) const;
    void uploadPending(UPDATE_IMAGE& image);
    void applyTextureRule(UPDATE_IMAGE& image);
    void deleteTexture(UPDATE_IMAGE& image);
    void drawQuad(QOpenGLShaderProgram* program, const QMatrix4x4& matrix, int first);
    void drawOverlay(const QMatrix4x4& picture, GLuint pictureTexture);
    void drawFixedFunctionParts();
    void countPaint();

    QColor mBandColor{0, 0, 0, 80};
    bool mDrawTextBand = true;
    float mRotation = 0;  // sixteenths of a degree
    std::unique_ptr<QOpenGLShaderProgram> mProgram;
    std::unique_ptr<QOpenGLShaderProgram> mOverlayProgram;
    QOpenGLBuffer mVertexBuffer;
    int mQuadCount = 0;
    bool mGLReady = false;
    bool mGLWarned = false;
    TEXTURE_ITEM mOverlay;
    bool mOverlayPresent = false;
    int mLastEventSecond = 0;
    QElapsedTimer mFrameTimer;
    qint64 mLastElapsed = 0;
    qint64 mAccumulated = 0;
};
