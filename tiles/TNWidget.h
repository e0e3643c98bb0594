// The reduced tile: the painter tile's twin without overlay picture, alarm glow, motion events and
// selection grid; its top bar never shows buttons and its playback relays go to the object that
// holds the display tab. The core is instantiated for it in TNWidget.cpp.
#pragma once

#include "UCTileWidget.h"

#include <QWidget>

#include <memory>

// Declares a tile that passes itself to its own base template, so the shared core is compiled
// against this class's constants and functions. The class adds the signals and slots Qt needs,
// overrides the behaviour that differs, and keeps a few private functions open to the core through
// friendship.
class TNWidget;
using TNWidgetCore = UCTileWidget<QWidget, TNWidget>;
// Stops other source files that include this header from instantiating the core themselves; they
// link to the single explicit instantiation. The class may still be incomplete here.
extern template class UCTileWidget<QWidget, TNWidget>;

// Signals and slots are declared in this class because Qt's meta-object compiler does not support
// Q_OBJECT in class templates.
class TNWidget : public TNWidgetCore
{
    Q_OBJECT
public:
    // Static and writable, so a change applies to all tiles of this class at once.
    static int mResizeMargin;
    static int mWebViewLeftMargin;
    static int mWebViewTopMargin;
    // Being constexpr, these can select code in a template at compile time.
    static constexpr bool kAnalysisEvents = false;
    static constexpr bool kOpenGL = false;

    TNWidget(QMainWindow* mainWindow, IDPWidget::DISPLAY_TYPE type, IDPWidget::WIDGET_TYPE widgetType,
             QWidget* parent, IDPWidget::PANORAMA_TYPE panorama, int count);
    ~TNWidget() override;

    void checkUploadImage() override;
    using TNWidgetCore::uploadImage;
    // The using declaration before it keeps the core's other overloads visible, which this
    // override would otherwise hide; the override itself forwards to one of them.
    int uploadImage(PUSHVIDEO* frame) override;
    void setShow() override;
    void setHide() override;
    void createPTZController(QVBoxLayout* layout) override;
    void toggleMenuVisible() override;
    void setTopBkColor(QColor color) override;
    void setBottomText(UCScreenBottomMenu::POSITION pos, QString text) override;
    void setAlarmStatus(bool on) override;
    int idleTicks() const { return mIdleTicks; }

public slots:
    void slotRW();
    void slotBFrame();
    void slotPlayback(bool play) { playbackClicked(play); }
    void slotFFrame();
    void slotFF();
    // These one-line overrides make core functions known to Qt as slots. The TNWidgetCore
    // qualifier is essential: without it each would call itself.
    void slotCaptureClicked() override { TNWidgetCore::slotCaptureClicked(); }
    void slotPrintClicked() override { TNWidgetCore::slotPrintClicked(); }
    void slotCloseClicked() override { TNWidgetCore::slotCloseClicked(); }
    void slotZoomClicked(bool on) override { TNWidgetCore::slotZoomClicked(on); }
    // No drop-down on this tile.
    void slotDropDownClicked() override {}
    void slotPTZClicked(bool on) override;
    void slotInfoClicked(bool on) override { TNWidgetCore::slotInfoClicked(on); }
    void slotAnalysisClicked(bool on) override { TNWidgetCore::slotAnalysisClicked(on); }
    void slotSelectionAreaClicked(bool on) override;
    void slotPtzSignal(int direction, int speed, bool pressed) override;

signals:
    void clicked();
    // connectRelays names this and other signals as text, so the parameter types must stay in step
    // with the strings there.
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
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEvent* event) override;

private:
    // The functions below are private, and friendship is what gives the core access to them.
    friend TNWidgetCore;
    void createEditors();
    void placeEditors();
    void connectRelays();
    QString cpuText(double percent) const;

    // Held without a parent widget; the tile never places or shows it.
    std::unique_ptr<DragRectWidget> mOwnDragRect;
};
