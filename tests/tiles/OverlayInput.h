// Mouse gestures sent straight to the area editors and their items.
#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace TileTest {

inline void press(QWidget* w, QPoint p, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(QEvent::MouseButtonPress, p, w->mapToGlobal(p), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

inline void dragTo(QWidget* w, QPoint p, Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

inline void release(QWidget* w, QPoint p)
{
    QMouseEvent e(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Press at from, drag to to, release there.
inline void drawRect(QWidget* w, QPoint from, QPoint to)
{
    press(w, from);
    dragTo(w, to);
    release(w, to);
}

} // namespace TileTest
