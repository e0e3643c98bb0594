/*
 * Holds a resize to one axis by feeding QSizeGrip altered mouse events. The press handler records
 * the position in three coordinate systems, and the move handler puts the recorded value back on
 * the locked axis before passing the event on. A vertical grip pressed at screen (500, 300) and
 * dragged to (540, 330) reports (500, 330).
 */
#include "UCSizeGrip.h"

#include <QMouseEvent>

UCSizeGrip::UCSizeGrip(QWidget* parent, GRIP_TYPE type)
    : QSizeGrip(parent)
    , m_type(type)
{
}

UCSizeGrip::~UCSizeGrip() = default;

void UCSizeGrip::mousePressEvent(QMouseEvent* event)
{
    m_pressLocalY = int(event->localPos().y());
    m_pressWindowY = int(event->windowPos().y());
    m_pressScreenY = int(event->screenPos().y());
    m_pressLocalX = int(event->localPos().x());
    m_pressWindowX = int(event->windowPos().x());
    m_pressScreenX = int(event->screenPos().x());
    QSizeGrip::mousePressEvent(event);
}

void UCSizeGrip::mouseReleaseEvent(QMouseEvent* event)
{
    QSizeGrip::mouseReleaseEvent(event);
}

void UCSizeGrip::mouseMoveEvent(QMouseEvent* event)
{
    // Moves without the left button, or with another grip type, go through unaltered.
    if (!(event->buttons() & Qt::LeftButton) || (m_type != GRIP_VERTICAL && m_type != GRIP_HORIZONTAL)) {
        QSizeGrip::mouseMoveEvent(event);
        return;
    }
    // Pin the other coordinate to where the press was, so QSizeGrip sees no movement along it.
    QPointF local = event->localPos();
    QPointF window = event->windowPos();
    QPointF screen = event->screenPos();
    if (m_type == GRIP_VERTICAL) {
        local.setX(m_pressLocalX);
        window.setX(m_pressWindowX);
        screen.setX(m_pressScreenX);
    } else {
        local.setY(m_pressLocalY);
        window.setY(m_pressWindowY);
        screen.setY(m_pressScreenY);
    }
    // Buttons and modifiers are carried over, so the base class still sees a drag.
    QMouseEvent pinned(event->type(), local, window, screen, event->button(), event->buttons(), event->modifiers());
    QSizeGrip::mouseMoveEvent(&pinned);
}
