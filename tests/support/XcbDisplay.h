// For test programs that run on a real X server (QT_QPA_PLATFORM=xcb): Qt aborts the process
// when that server is not there, so such a program calls fallBackWhenMissing() before Qt starts
// (from a constructor function) and its tests fail or skip through missing().
#pragma once

namespace XcbDisplay {

// When the run asks for xcb and DISPLAY names no reachable server, switches the program to the
// offscreen platform and remembers it.
void fallBackWhenMissing();
// True after fallBackWhenMissing() found no X server.
bool missing();

} // namespace XcbDisplay
