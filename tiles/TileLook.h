// Looks that several tile widgets choose alike from the branding profile and the skin setting.
#pragma once

#include <QString>

namespace TileLook {

// "solvane/", "lumis/", "gray/", "light/" or empty: the image folder of the current look.
QString skinFolder();
// The small close icon of the area editors' items; the plain look's when the branded one is missing.
QString closeIconPath();

} // namespace TileLook
