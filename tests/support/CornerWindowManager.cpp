/*
 * Runs a minimal window manager on its own X connection and thread, and asks the server where
 * windows really stand. start() claims the root's redirect events before the thread exists. run()
 * then grants configure and map requests, and sends windows it has not yet mapped a made-up
 * position of (0,0). stop() joins the thread before closing the connection they share. The two
 * position queries use neither, since each opens a short connection of its own, so a test thread
 * can call them while run() works.
 */
#include "CornerWindowManager.h"

#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <set>

namespace {

// Takes the first screen's root. The connection must be free of errors, because xcb_get_setup
// gives null on a failed one; both callers check that first.
xcb_window_t rootOf(xcb_connection_t* x)
{
    return xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
}

} // namespace

CornerWindowManager::~CornerWindowManager()
{
    stop();
}

bool CornerWindowManager::start(std::string* why)
{
    m_connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, so the error is asked for separately and
    // the object still has to be disconnected.
    if (xcb_connection_has_error(m_connection)) {
        *why = "no X server to manage";
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return false;
    }
    // Only one client may redirect the root's children: another manager makes this fail.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The checked request waits for the server's answer, so a refusal is known here, before any
    // thread starts.
    xcb_generic_error_t* error = xcb_request_check(
        m_connection, xcb_change_window_attributes_checked(m_connection, rootOf(m_connection), XCB_CW_EVENT_MASK, &mask));
    if (error) {
        std::free(error);
        *why = "the X server has a window manager already";
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return false;
    }
    // Cleared before the thread starts, so that a start after a stop does not end its loop at
    // once.
    m_stop = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void CornerWindowManager::stop()
{
    // A second stop finds nothing to join and a null connection, so the destructor may follow an
    // explicit stop.
    if (m_thread.joinable()) {
        m_stop = true;
        m_thread.join();
    }
    if (m_connection) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
    }
}

void CornerWindowManager::run()
{
    xcb_connection_t* x = m_connection;
    std::set<xcb_window_t> mapped;
    while (!m_stop && !xcb_connection_has_error(x)) {
        pollfd p{xcb_get_file_descriptor(x), POLLIN, 0};
        // The 50 ms limit lets the loop see m_stop on a quiet screen.
        poll(&p, 1, 50);
        // Drains until null, because waiting for a geometry reply below can move events into xcb's
        // own queue, where poll would not see them.
        while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
            // The top bit marks events sent by a client; masking it leaves the type.
            switch (event->response_type & 0x7f) {
            case XCB_CONFIGURE_REQUEST: {
                const auto* request = reinterpret_cast<xcb_configure_request_event_t*>(event);
                // The values follow the mask's bits from the lowest: x, y, width, height, border,
                // sibling, stack mode.
                const uint32_t all[] = {uint32_t(request->x),         uint32_t(request->y),
                                        request->width,               request->height,
                                        request->border_width,        request->sibling,
                                        request->stack_mode};
                uint32_t values[7];
                int n = 0;
                // Packs only the requested values: a mask of 0b1100 gives values[0] = width and
                // values[1] = height, with n = 2.
                for (int bit = 0; bit < 7; ++bit)
                    if (request->value_mask & (1u << bit))
                        values[n++] = all[bit];
                xcb_configure_window(x, request->window, request->value_mask & 0x7f, values);
                if (mapped.count(request->window))
                    break;
                // Asked after the configure request on the same connection, so the size is the one
                // just granted. There is no reply if the window is already gone.
                xcb_get_geometry_reply_t* geometry =
                    xcb_get_geometry_reply(x, xcb_get_geometry(x, request->window), nullptr);
                if (!geometry)
                    break;
                xcb_configure_notify_event_t told;
                // Zeroing leaves x and y at 0, which is the false corner position; only the size
                // is true.
                std::memset(&told, 0, sizeof told);
                told.response_type = XCB_CONFIGURE_NOTIFY;
                told.event = request->window;
                told.window = request->window;
                told.width = geometry->width;
                told.height = geometry->height;
                std::free(geometry);
                // xcb_send_event reads a full 32 bytes, so the shorter struct is copied into a
                // padded buffer.
                char bytes[32] = {};
                static_assert(sizeof told <= sizeof bytes, "an X event is sent in 32 bytes");
                std::memcpy(bytes, &told, sizeof told);
                xcb_send_event(x, 0, request->window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, bytes);
                break;
            }
            case XCB_MAP_REQUEST: {
                const auto* request = reinterpret_cast<xcb_map_request_event_t*>(event);
                mapped.insert(request->window);
                xcb_map_window(x, request->window);
                break;
            }
            case XCB_UNMAP_NOTIFY:
                // A window that is hidden counts as unmapped again and gets the corner message on
                // its next configure request.
                mapped.erase(reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window);
                break;
            default:
                break;
            }
            std::free(event);
        }
        xcb_flush(x);
    }
}

std::optional<QPoint> CornerWindowManager::serverPosition(unsigned long window)
{
    std::optional<QPoint> place;
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(x)) {
        // Translates the window's own (0,0) into root coordinates; a window the server does not
        // know yields no reply and so no place.
        xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
            x, xcb_translate_coordinates(x, xcb_window_t(window), rootOf(x), 0, 0), nullptr);
        if (reply)
            place = QPoint(reply->dst_x, reply->dst_y);
        std::free(reply);
    }
    xcb_disconnect(x);
    return place;
}

QRect CornerWindowManager::onServer(QWidget* widget)
{
    // Only the top-level window is looked up, and the child's offset is added: a window at
    // (100,50) with a child at (10,20) gives (110,70).
    const std::optional<QPoint> at = serverPosition(widget->window()->winId());
    return at ? QRect(*at + widget->mapTo(widget->window(), QPoint()), widget->size()) : QRect();
}
