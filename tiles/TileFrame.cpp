// The tile's frame line as bands.
#include "TileFrame.h"

#include <QPainter>
#include <QPen>

namespace TileFrame {

void paint(QPainter& painter, const QSize& size, int lineWidth, const QColor& color)
{
    const int W = size.width();
    const int H = size.height();
    // A pen centred on the rectangle's edge covers half its width inside, rounded up at the left
    // and top, and one pixel more at the right and bottom.
    const int near = (lineWidth + 1) / 2;
    const int far = lineWidth / 2 + 1;
    const QRect inner(near, near, W - near - far, H - near - far);
    if (W < 3 || H < 3 || lineWidth < 1) {
        painter.setPen(QPen(QBrush(color), lineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(0, 0, W - 1, H - 1));
        return;
    }
    if (inner.isEmpty()) {
        painter.fillRect(QRect(0, 0, W, H), color);
        return;
    }
    painter.fillRect(QRect(0, 0, W, near), color);
    painter.fillRect(QRect(0, inner.bottom() + 1, W, H - inner.bottom() - 1), color);
    painter.fillRect(QRect(0, near, near, inner.height()), color);
    painter.fillRect(QRect(inner.right() + 1, near, W - inner.right() - 1, inner.height()), color);
}

} // namespace TileFrame
