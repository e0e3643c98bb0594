// A window manager for tests, run in a thread of the test program on an X server without one of
// its own (XvfbServer::start without openbox). It lets every window go where it asks and maps it,
// but while a window is not yet mapped it also tells it, as the window manager may, that it stands
// at the screen's corner: the place Qt reads back when it asks while a real manager is still
// framing the window. So a window that believes what it is told opens with Qt's idea of its place
// at (0,0) while the server has it where it asked to be.
#pragma once

#include <QPoint>
#include <QRect>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

class QWidget;
struct xcb_connection_t;

class CornerWindowManager
{
public:
    CornerWindowManager() = default;
    ~CornerWindowManager();
    CornerWindowManager(const CornerWindowManager&) = delete;
    CornerWindowManager& operator=(const CornerWindowManager&) = delete;

    // Takes the screen of DISPLAY; false, with the reason in `why`, when it cannot.
    bool start(std::string* why);
    void stop();

    // Where the server has a window's client area on the screen.
    static std::optional<QPoint> serverPosition(unsigned long window);
    // A widget's rectangle where the server shows it; empty when the server cannot say.
    static QRect onServer(QWidget* widget);

private:
    void run();

    xcb_connection_t* m_connection = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};
