/*
 * Corrects window positions through an event filter on the application object. A top-level window
 * is noted in a set when shown, taken out when hidden, and checked at its first exposure after
 * that. The check asks the X server over a private connection, opened at the first query and kept
 * until the guard goes. Only a differing answer changes the window.
 */
#include "UCWindowPositionGuard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

void UCWindowPositionGuard::install()
{
    QCoreApplication* app = QCoreApplication::instance();
    // An earlier guard is found as a direct child of the application, so a second call adds no
    // second filter.
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb")
        || app->findChild<UCWindowPositionGuard*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new UCWindowPositionGuard(app));
}

UCWindowPositionGuard::UCWindowPositionGuard(QObject* parent) : QObject(parent) {}

UCWindowPositionGuard::~UCWindowPositionGuard()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool UCWindowPositionGuard::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the events of widgets and plain objects too; this test makes the cast to
    // QWindow below valid.
    if (!watched->isWindowType())
        return false;
    auto* window = static_cast<QWindow*>(watched);
    switch (event->type()) {
    case QEvent::Show:
        // Popups and tooltips bypass the window manager: Qt's place for them is the real one.
        if (!window->parent() && window->type() != Qt::Popup && window->type() != Qt::ToolTip)
            m_shown.insert(window);
        break;
    case QEvent::Hide:
        m_shown.remove(window);
        break;
    case QEvent::Expose:
        // An Expose event also comes when a window becomes covered, so isExposed() is asked first
        // and the entry then stays. remove() is true only while the window is noted, which gives
        // one check per Show.
        if (window->isExposed() && m_shown.remove(window))
            check(window);
        break;
    default:
        break;
    }
    return false;
}

std::optional<QPoint> UCWindowPositionGuard::serverPosition(QWindow* window)
{
    if (!m_connection && !m_failed) {
        // A connection of its own: Qt keeps its own to itself.
        int screen = 0;
        m_connection = xcb_connect(nullptr, &screen);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        // xcb_connect gave the display's default screen number; 1 means one step, to the second
        // root.
        for (; it.rem && screen > 0; --screen)
            xcb_screen_next(&it);
        if (xcb_connection_has_error(m_connection) || !it.rem) {
            xcb_disconnect(m_connection);
            m_connection = nullptr;
            m_failed = true;
        } else {
            m_root = it.data->root;
        }
    }
    if (!m_connection)
        return std::nullopt;
    // Translates the window's own corner (0, 0) into root coordinates, waiting for the server's
    // answer.
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, xcb_window_t(window->winId()), m_root, 0, 0),
        nullptr);
    if (!reply)
        return std::nullopt;
    // The server counts device pixels, Qt logical ones: 300 at a ratio of 1.5 becomes 200.
    const qreal ratio = window->devicePixelRatio();
    const QPoint place(qRound(reply->dst_x / ratio), qRound(reply->dst_y / ratio));
    std::free(reply);
    return place;
}

void UCWindowPositionGuard::check(QWindow* window)
{
    const std::optional<QPoint> real = serverPosition(window);
    if (!real || *real == window->position())
        return;
    // A window made by a widget is moved through the widget, which keeps a geometry of its own; a
    // plain QWindow is set directly.
    QWidget* widget = QWidget::find(window->winId());
    if (!widget || widget->windowHandle() != window) {
        window->setPosition(*real);
        return;
    }
    // Setting the place the window already has only corrects Qt; a dialog shown again is still
    // centred on its parent as before.
    const bool moved = widget->testAttribute(Qt::WA_Moved);
    const bool resized = widget->testAttribute(Qt::WA_Resized);
    widget->setGeometry(QRect(*real, widget->size()));
    widget->setAttribute(Qt::WA_Moved, moved);
    widget->setAttribute(Qt::WA_Resized, resized);
}
