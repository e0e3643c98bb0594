// Painter tile: construction, the core instantiated for it, motion events and the paint pass.
#include "NDWidget.h"

#include "UCTileWidgetImpl.h"

#include <QPaintEvent>
#include <QPainter>

// Generates the shared core's code for the painter tile once, matching the extern declaration in
// the header, and paints the tile in layers: pictures, then bars and frame, then alarm rings on
// top.
template class UCTileWidget<QWidget, NDWidget>;

int NDWidget::mResizeMargin = 10;

NDWidget::NDWidget(QMainWindow* mainWindow, IDPWidget::DISPLAY_TYPE type, IDPWidget::WIDGET_TYPE widgetType,
                   QWidget* parent, IDPWidget::PANORAMA_TYPE panorama, int count)
    : NDWidgetCore(mainWindow, type, widgetType, parent, panorama)
{
    // Called from this body, not the core's constructor, so virtual calls already reach NDWidget's
    // overrides.
    initTile(count);
}

NDWidget::~NDWidget() = default;

void NDWidget::setMotionDetection(bool motion, int date, int time)
{
    motionEvent(motion, date, time);
}

void NDWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPictures(painter, true);
    painter.end();

    // Beginning again resets the pen, clip and transform that the picture pass may have left.
    painter.begin(this);
    paintBarsAndFrame(painter, mFocused ? 6 : 3);
    if (mAlarmStatus != 0 && configuration.ENABLEEVENTALARM && !mShowingBlank)
        drawAlarmEffect(&painter);
    painter.end();
}

void NDWidget::drawAlarmEffect(QPainter* painter)
{
    drawAlarmRings(painter, 10, true);
}
