// Image paths of the tiles' panels in the current look (branding profile, then skin).
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

namespace TileImages {

// Folder of the current look after "images/": "solvane/", "lumis/", "light/", "gray/" or empty.
QString lookFolder();

// ":/OSTREL/images/" + lookFolder() + name. A look that lacks the image falls back to the default
// look's file, so a partial image set still gives every button a picture.
QString path(const QString& name);

// The resource path of the blank picture a tile shows without video, chosen by the branding profile.
QString blankPath();

// The picture at a resource path as RGBA8888, read once and shared by every tile after: sixteen
// tiles opened at once would otherwise decode the same file sixteen times on the GUI thread. A
// path that cannot be read gives a null image. GUI thread only.
QImage rgbaPicture(const QString& path);

// The icon of a resource picture, read once and shared in the same way. GUI thread only.
QIcon icon(const QString& path);

} // namespace TileImages
