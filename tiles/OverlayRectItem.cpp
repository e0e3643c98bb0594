// Moving and resizing of an area editor's rectangle.
#include "OverlayRectItem.h"

#include <QMouseEvent>

// Moves or resizes the label directly from mouse events. A press records the grip point and, in
// the corner, the starting geometry; moves with the left button work from those values, and the
// release ends the gesture. Both kinds of change are copied to mGeometry, so the stored geometry
// follows the widget.
OverlayRectItem::OverlayRectItem(QWidget* parent)
    : QLabel(parent), mParent(parent)
{
    // Without tracking, no move events would arrive while no button is held, and the cursor could
    // not change over the corner.
    setMouseTracking(true);
}

bool OverlayRectItem::inResizeCorner(const QPoint& p) const
{
    return p.x() >= width() - RESIZE_CORNER && p.y() >= height() - RESIZE_CORNER;
}

void OverlayRectItem::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->pos();
    mPressX = p.x();
    mPressY = p.y();
    raise();
    if (inResizeCorner(p)) {
        mResizeStart = geometry();
        mResizing = true;
    }
}

void OverlayRectItem::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->pos();
    setCursor(inResizeCorner(p) ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (mResizing) {
        QRect r = mResizeStart;
        // The top left corner stays put during a resize, so p minus the press point is the whole
        // travel and is added to the starting rectangle, not the current one: 100 wide, pressed at
        // x 95 and now at 105, gives 110.
        r.setBottomRight(r.bottomRight() + QPoint(p.x() - mPressX, p.y() - mPressY));
        r.setWidth(qMax(r.width(), MIN_SIZE));
        r.setHeight(qMax(r.height(), MIN_SIZE));
        mGeometry = r;
        setGeometry(r);
        return;
    }
    mMoved = true;
    // Subtracting the press point keeps the grabbed pixel under the pointer.
    move(mapToParent(p) - QPoint(mPressX, mPressY));
    mGeometry = geometry();
}

void OverlayRectItem::mouseReleaseEvent(QMouseEvent*)
{
    mPressX = -1;
    mPressY = -1;
    mResizing = false;
    mMoved = false;
}
