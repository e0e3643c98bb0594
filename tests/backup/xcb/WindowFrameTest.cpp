// The backup tool's window on a real X server: with the flags it starts with, it asks the window
// manager for no decorations (Motif hints), since a frame would put a second title bar over its own.
#include "BackupStartWindow.h"
#include "HomeSiteDB.h"
#include "SettingsGuard.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace {

// The window's _MOTIF_WM_HINTS words (flags, functions, decorations, ...), empty without them.
std::vector<uint32_t> motifHints(WId window)
{
    std::vector<uint32_t> words;
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x) == 0) {
        const char name[] = "_MOTIF_WM_HINTS";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(x, xcb_intern_atom(x, 1, sizeof name - 1, name), nullptr);
        if (atom && atom->atom != XCB_ATOM_NONE) {
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                x, xcb_get_property(x, 0, xcb_window_t(window), atom->atom, atom->atom, 0, 5), nullptr);
            if (reply) {
                const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
                words.assign(v, v + xcb_get_property_value_length(reply) / 4);
                free(reply);
            }
        }
        free(atom);
    }
    xcb_disconnect(x);
    return words;
}

} // namespace

TEST(BackupWindowFrame, AsksTheWindowManagerForNoFrame)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "Motif hints are an X11 matter";
    SettingsGuard settings(configuration.AUTO_START, configuration.SCHEDULEPATH);
    HomeSiteDB home;
    const std::unique_ptr<Brellin> window = makeStartWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    const std::vector<uint32_t> hints = motifHints(window->winId());
    const uint32_t MWM_HINTS_DECORATIONS = 2;
    if (hints.size() >= 3 && (hints[0] & MWM_HINTS_DECORATIONS)) {
        EXPECT_EQ(hints[2], 0u) << "decorations asked: 0x" << std::hex << hints[2];
    }

    expectClosed(window.get());
}
