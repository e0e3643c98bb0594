// An X server of the test program's own, with a screen of a size the test names and a window
// manager on it (Xvfb and openbox, or a manager the test runs itself), for tests of how windows meet a screen of that size. Started
// before Qt connects (DISPLAY then names it) and stopped when the program ends.
#pragma once

#include <string>

namespace XvfbServer {

// Starts Xvfb with one screen of `size` ("1366x768") and, with `openbox`, openbox on it, and points
// DISPLAY at it. False, with the reason in `why`, when either program is missing or does not come up.
bool start(const std::string& size, std::string* why, bool openbox = true);
// Ends both programs (nothing when none was started).
void stop();

} // namespace XvfbServer
