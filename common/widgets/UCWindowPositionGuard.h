// Keeps Qt's idea of where each top-level window stands equal to the X server's. On X, Qt reads a
// new window's place back from the server while the window manager may still be framing it; a read
// taken before the frame reached its place leaves Qt believing the window stands at the screen's
// corner, and everything placed by mapToGlobal (drop-down lists, menus, tooltips) then opens that
// far away from its box. Once a shown window is first exposed the frame stands where it stays, so
// the guard asks the server then and sets Qt's geometry to the real place where they differ.
#pragma once

#include <QObject>
#include <QPoint>
#include <QSet>

#include <optional>

class QWindow;
struct xcb_connection_t;

class UCWindowPositionGuard : public QObject
{
    Q_OBJECT
public:
    // Watches every window of the application from now on; once per application, and only on the
    // xcb platform (elsewhere it does nothing).
    static void install();

    ~UCWindowPositionGuard() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit UCWindowPositionGuard(QObject* parent);
    // Where the server has the window's client area; none when it cannot say.
    std::optional<QPoint> serverPosition(QWindow* window);
    void check(QWindow* window);

    xcb_connection_t* m_connection = nullptr;
    unsigned m_root = 0;
    bool m_failed = false;
    // Shown and not yet exposed.
    QSet<QWindow*> m_shown;
};
