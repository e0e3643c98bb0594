// The branding and skin choices the main window's files share: which branding key the profile
// holds, and the folder of a branding's or skin's own pictures.
#pragma once

#include <QString>

namespace VantorLook {

// Whether the branding profile text holds the key (case-sensitive).
bool profileHas(const char* key);
// First match wins: "solvane/", "lumis/", "gray/" (skin 2), "light/" (skin 1), or none.
QString skinFolder();
// The colour of the window's title on the top bar of the sheet the skin chooses: the lumis
// branding's dark title only where its own light top bar lies under it.
QString titleColour();

} // namespace VantorLook
