// Whether the X server a test program was pointed at is there.
#include "XcbDisplay.h"

#include <QFileInfo>
#include <QString>

#include <cstdlib>
#include <string>

namespace XcbDisplay {

namespace {

// Plain storage: set before any static object of the program is built.
bool g_missing = false;

bool reachable(const char* display)
{
    if (!display || !*display)
        return false;
    const std::string name(display);
    const size_t colon = name.find(':');
    if (colon == std::string::npos)
        return false;
    // A local display ":n" or ":n.s" listens on its socket; a remote one is taken on trust.
    if (colon > 0)
        return true;
    const std::string number = name.substr(colon + 1, name.find('.', colon) - colon - 1);
    return QFileInfo::exists(QString::fromStdString("/tmp/.X11-unix/X" + number));
}

} // namespace

void fallBackWhenMissing()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::string(platform).rfind("xcb", 0) == 0 && !reachable(std::getenv("DISPLAY"))) {
        g_missing = true;
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
}

bool missing() { return g_missing; }

} // namespace XcbDisplay
