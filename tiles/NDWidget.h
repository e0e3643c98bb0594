// The video tile drawn with QPainter. What it shares with the other tiles is the core
// (UCTileWidget*); this class adds the paint pass with the overlay picture and the alarm glow,
// and motion events. The core is instantiated for it in NDWidget.cpp.
#pragma once

#include "UCTileWidget.h"

#include <QWidget>

class NDWidget;
using NDWidgetCore = UCTileWidget<QWidget, NDWidget>;
extern template class UCTileWidget<QWidget, NDWidget>;

class NDWidget : public NDWidgetCore
{
    Q_OBJECT
public:
    static int mResizeMargin;
    static constexpr bool kAnalysisEvents = true;
    static constexpr bool kOpenGL = false;

    NDWidget(QMainWindow* mainWindow, IDPWidget::DISPLAY_TYPE type, IDPWidget::WIDGET_TYPE widgetType,
             QWidget* parent, IDPWidget::PANORAMA_TYPE panorama, int count);
    ~NDWidget() override;

    virtual void setMotionDetection(bool motion, int date, int time);
    void drawAlarmEffect(QPainter* painter);
    QImage overlayPicture() const { return mOverlayPicture; }

public slots:
    // The slots the bars and panels reach by name.
    void slotCaptureClicked() override { NDWidgetCore::slotCaptureClicked(); }
    void slotPrintClicked() override { NDWidgetCore::slotPrintClicked(); }
    void slotCloseClicked() override { NDWidgetCore::slotCloseClicked(); }
    void slotZoomClicked(bool on) override { NDWidgetCore::slotZoomClicked(on); }
    // No drop-down on this tile.
    void slotDropDownClicked() override {}
    void slotPTZClicked(bool on) override { NDWidgetCore::slotPTZClicked(on); }
    void slotInfoClicked(bool on) override { NDWidgetCore::slotInfoClicked(on); }
    void slotAnalysisClicked(bool on) override { NDWidgetCore::slotAnalysisClicked(on); }
    void slotSelectionAreaClicked(bool on) override { NDWidgetCore::slotSelectionAreaClicked(on); }
    void slotPlayback(bool play) { playbackClicked(play); }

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
    void paintEvent(QPaintEvent* event) override;

private:
    friend NDWidgetCore;
};
