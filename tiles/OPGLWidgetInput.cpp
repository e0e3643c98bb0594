// OpenGL tile: the wheel (PTZ zoom, rotation, digital zoom about the pointer), panning with the
// mouse, and the digital zoom's pan limits.
#include "OPGLWidget.h"

#include "UCPTZPanel.h"
#include "UCScreenMenuSub.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

// Turns wheel and drag input into changes of the tile's zoom scale, pan offset and rotation. Wheel
// and drag both hand complete pan and scale values to setZoom, which clamps and stores them, so
// the next event starts from values already in range. A wheel event is tried as PTZ zoom first,
// then as rotation with Ctrl, and only then as digital zoom about the pointer.
void OPGLWidget::setZoom(float panX, float panY, float zoomX, float zoomY)
{
    mZoomScaleX = std::max(1.0f, zoomX);
    mZoomScaleY = std::max(1.0f, zoomY);
    // The zoomed picture always covers the area of the unzoomed one.
    const QSizeF drawn = pictureSize(false);
    // The scaled picture overhangs by half of (scale - 1) times its size on each side: scale 1.5
    // over a drawn width of 800 lets the offset run from -200 to 200. At scale 1 the limit is 0,
    // which centres the picture again.
    const double limitX = (double(mZoomScaleX) - 1.0) * drawn.width() / 2.0;
    const double limitY = (double(mZoomScaleY) - 1.0) * drawn.height() / 2.0;
    mZoomOffsetX = float(std::clamp(double(panX), -limitX, limitX));
    mZoomOffsetY = float(std::clamp(double(panY), -limitY, limitY));
    update();
}

QRect OPGLWidget::getZoomRect(QRect rect, QWheelEvent* event)
{
    const QRect next = OPGLWidgetCore::getZoomRect(rect, event);
    if (!event)
        return next;
    if (event->angleDelta().y() > 0) {
        // Wheeling up sets the lock once the next rectangle is wider than 2.5 tile widths; any
        // other wheel event clears it. The rectangle itself is returned unchanged either way.
        if (next.width() > 2.5 * mTileWidth)
            mResizeLock = true;
    } else {
        mResizeLock = false;
    }
    return next;
}

void OPGLWidget::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (mPTZMode) {
        const int direction = delta > 0 ? UCPTZPanel::PTZ_ZOOM_IN : UCPTZPanel::PTZ_ZOOM_OUT;
        // A wheel step has no release of its own, so the press is followed at once by its release.
        slotPtzSignal(direction, 1, true);
        slotPtzSignal(direction, 1, false);
        return;
    }
    if (event->modifiers() == Qt::ControlModifier) {
        mRotation += float(delta) * 0.1f;
        if (mRotation < -2880 || mRotation > 2880)
            mRotation = 0;
        update();
        return;
    }
    // Runs before the mDigitalZoom test, so a change of that flag made by this call already counts
    // for the same event.
    if (mFullScreen && mZoomScaleX == 1.0f)
        slotZoomClicked(delta > 0);
    if (!mDigitalZoom)
        return;
    // A step of 120 gives k = 0.36. From scale 1 with the pointer 200 right of the centre, towardX
    // is -200 and the pan moves by -72; the point there goes to 1.36 * 200 - 72 = 200 and so stays
    // under the pointer.
    const float k = float(delta) * 0.003f;
    const QPoint cursor = event->position().toPoint();
    const int towardX = int(mTileWidth / 2 - float(cursor.x()));
    const int towardY = int(mTileHeight / 2 - float(cursor.y()));
    setZoom(mZoomOffsetX + k * float(towardX), mZoomOffsetY + k * float(towardY), mZoomScaleX + k, mZoomScaleY + k);
}

void OPGLWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->localPos().toPoint();
    if ((event->buttons() & Qt::LeftButton) && mDigitalZoom)
        setZoom(mZoomOffsetX + float(pos.x() - mLastMousePoint.x()), mZoomOffsetY + float(pos.y() - mLastMousePoint.y()),
                mZoomScaleX, mZoomScaleY);
    trackMenuSub(pos);
    // Updated on moves without a button too, so a drag begins from the newest position instead of
    // jumping.
    mLastMousePoint = pos;
    QOpenGLWidget::mouseMoveEvent(event);
}
