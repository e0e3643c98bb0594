// The line around a painter tile.
#pragma once

#include <QColor>
#include <QSize>

class QPainter;

namespace TileFrame {

// The pixels of QPainter::drawRect(0, 0, W - 1, H - 1) with a square-capped pen of lineWidth,
// filled as four bands: the raster engine strokes a wide pen as a path, and at thirty pictures a
// second in sixteen tiles that cost more than the pictures.
void paint(QPainter& painter, const QSize& size, int lineWidth, const QColor& color);

} // namespace TileFrame
