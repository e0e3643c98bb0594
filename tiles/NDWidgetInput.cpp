// Painter tile: mouse input, border drags, digital zoom, PTZ, channel rows and events.
#include "NDWidget.h"

#include "TEXTURE_ITEM.h"
#include "UCScreenMenuSub.h"

#include "CConfiguration.h"

#include <QMouseEvent>
#include <QWheelEvent>

// Turns mouse input into signals that carry the tile, and keeps the digital zoom, resize lock and
// channel row states. In PTZ mode a press and its release also go to sendPtzFromPointer, whose
// flag tells them apart. Zoom and analysis changes are copied to the bars, which may be null.
void NDWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->buttons() & (Qt::LeftButton | Qt::RightButton))
        emit signalMousePress(this, event->modifiers() & Qt::ControlModifier, event->buttons() & Qt::RightButton);
    if (mPTZMode)
        sendPtzFromPointer(event, true);
    QWidget::mousePressEvent(event);
}

void NDWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // button() is the one just released, which buttons() no longer contains, so a right-button
    // release emits nothing.
    if (event->button() == Qt::LeftButton)
        emit signalMouseRelease(this, event->modifiers() & Qt::ControlModifier);
    if (mPTZMode)
        sendPtzFromPointer(event, false);
    QWidget::mouseReleaseEvent(event);
}

void NDWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit signalDoubleClickOnView(this);
    // The base class handles a double click by calling mousePressEvent, so signalMousePress
    // follows the double click signal.
    QWidget::mouseDoubleClickEvent(event);
}

void NDWidget::mouseMoveEvent(QMouseEvent* event)
{
    trackMenuSub(event->pos());
    QWidget::mouseMoveEvent(event);
}

void NDWidget::wheelEvent(QWheelEvent* event)
{
    QWidget::wheelEvent(event);
}

int NDWidget::getMouseResizeDirection(QPoint)
{
    return 0;
}

void NDWidget::emulMousePressEvent(QMouseEvent*) {}

void NDWidget::emulMouseMoveEvent(QMouseEvent*) {}

void NDWidget::emulMouseReleaseEvent(QMouseEvent* event)
{
    // Without a display frame the position goes out in screen coordinates instead of the frame's.
    emit signalEndOfResize(mDisplayFrame ? mDisplayFrame->mapFromGlobal(event->globalPos()) : event->globalPos(),
                           this);
}

void NDWidget::setResizeLock(bool on)
{
    mResizeLock = on;
}

void NDWidget::slotZoomClicked(bool on)
{
    // Leaving zoom restores offset 0 and scale 1; entering it keeps the present values.
    if (!on) {
        mZoomOffsetX = mZoomOffsetY = 0;
        mZoomScaleX = mZoomScaleY = 1;
    }
    mDigitalZoom = on;
    if (mBottomMenu) {
        mBottomMenu->setVisible(UCScreenBottomMenu::DZOOM, on);
        mBottomMenu->setText(UCScreenBottomMenu::DZOOM, tr("D-ZOOM"));
    }
    if (mTopMenu)
        mTopMenu->setZoomChecked(on);
    if (mMenuSub)
        mMenuSub->setZoomChecked(on);
}

bool NDWidget::isDigitalZoom()
{
    return mDigitalZoom;
}

QRect NDWidget::getZoomRect(QRect rect, QWheelEvent*)
{
    return rect;
}

bool NDWidget::isPTZMode()
{
    return mPTZMode;
}

void NDWidget::slotAnalysisClicked(bool on)
{
    if (mTopMenu)
        mTopMenu->setAnalysisChecked(on);
}


void NDWidget::setChannelDbItem(CHANNEL_DB_ITEM* item, int index)
{
    if (!item || index < 0)
        return;
    // An index past the end appends, so rows stay contiguous: with two rows, index 5 is stored as
    // row 2.
    if (index < int(mChannelRows.size()))
        mChannelRows[size_t(index)] = *item;
    else
        mChannelRows.push_back(*item);
    applySelectArea(item);
}

bool NDWidget::getChannelDbItem(CHANNEL_DB_ITEM* item, int index)
{
    // On failure the caller's item is left untouched.
    if (!item || index < 0 || index >= int(mChannelRows.size()))
        return false;
    *item = mChannelRows[size_t(index)];
    return true;
}

void NDWidget::setMotionDetection(bool, int, int) {}
