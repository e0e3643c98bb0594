// Image paths of the tiles' panels in the current look (branding profile, then skin).
#pragma once

#include <QString>

namespace TileImages {

// Folder of the current look after "images/": "solvane/", "lumis/", "light/", "gray/" or empty.
QString lookFolder();

// ":/OSTREL/images/" + lookFolder() + name. A look that lacks the image falls back to the default
// look's file, so a partial image set still gives every button a picture.
QString path(const QString& name);

} // namespace TileImages
