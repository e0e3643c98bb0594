// Tile core: where pictures go in the tile, and the painted parts the painting tiles share
// (pictures with the overlay, bar texts, the frame line and the rings of the alarm glow).
#include "CConfiguration.h"
#include "TileFrame.h"

#include <QPainter>

#include <cstdlib>

UC_TILE_TEMPLATE
QRect UC_TILE::setDisplayRect(int index, QImage* picture)
{
    const int W = width();
    const int H = height();
    const int n = mItemCount;
    QRect cell(0, 0, W, H);
    if (mPanoramaType == IDPWidget::PANORAMA_HORIZONTAL && n > 0) {
        const int w = W / n;
        cell = QRect(index * w, 0, w, H);
    } else if (mPanoramaType == IDPWidget::PANORAMA_VERTICAL && n > 0) {
        const int h = H / n;
        cell = QRect(0, index * h, W, h);
    } else if (mPanoramaType == IDPWidget::PANORAMA_QUAD && n == 4) {
        const int hw = W / 2;
        const int hh = H / 2;
        const int x = (index == 1 || index == 3) ? hw : 0;
        const int y = (index == 2 || index == 3) ? hh : 0;
        cell = QRect(x, y, hw, hh);
    }

    // The reduced tile has no selection grid to stretch for.
    bool fill = configuration.FILL_THE_IMAGE || (Tile::kAnalysisEvents && mIsShowSelectGrid);
    if (mWidgetType == IDPWidget::WIDGET_PANORAMA && mFullScreen)
        fill = false;
    if (fill || !picture || picture->width() <= 0 || picture->height() <= 0 || cell.width() <= 0
        || cell.height() <= 0)
        return cell;

    const double cw = cell.width();
    const double ch = cell.height();
    const double pw = picture->width();
    const double ph = picture->height();
    const double scale = ch / cw >= ph / pw ? cw / pw : ch / ph;
    const int sw = int(pw * scale);
    const int sh = int(ph * scale);
    QRect target = cell;
    if (sh < cell.height()) {
        target.setTop(cell.top() + (cell.height() - sh) / 2);
        target.setHeight(sh);
    }
    if (sw < cell.width()) {
        target.setLeft(cell.left() + (cell.width() - sw) / 2);
        target.setWidth(sw);
    }
    return target;
}

UC_TILE_TEMPLATE
void UC_TILE::paintPictures(QPainter& painter, bool overlay)
{
    painter.fillRect(QRect(0, 0, width(), height()), mBackgroundBrush);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(mZoomOffsetX, mZoomOffsetY);
    painter.scale(mZoomScaleX, mZoomScaleY);
    QMutexLocker pictures(&mPictureLock);
    for (int i = 0; i < mPictures.size(); ++i) {
        QImage& picture = mPictures[i];
        const QRect target = setDisplayRect(i, &picture);
        if (picture.isNull())
            continue;
        painter.drawImage(QRectF(target), picture, QRectF(picture.rect()));
        if (!overlay || mOverlayPicture.isNull())
            continue;
        const double w = target.width();
        const double h = target.height();
        const int x = int(target.left() + mOverlayMargin[0] * w);
        const int y = int(target.top() + mOverlayMargin[1] * h);
        const int right = int(target.right() - w * mOverlayMargin[2]);
        const int bottom = int(target.bottom() - h * mOverlayMargin[3]);
        painter.setCompositionMode(QPainter::CompositionMode_Overlay);
        painter.drawImage(QRectF(QRect(QPoint(x, y), QPoint(right, bottom))), mOverlayPicture,
                          QRectF(mOverlayPicture.rect()));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

UC_TILE_TEMPLATE
void UC_TILE::paintBarsAndFrame(QPainter& painter, int lineWidth)
{
    if (mTopMenu)
        mTopMenu->drawText(&painter);
    if (mBottomMenu) {
        mBottomMenu->drawBk(&painter);
        mBottomMenu->drawText(&painter);
    }
    TileFrame::paint(painter, size(), lineWidth, mLineColor);
}

UC_TILE_TEMPLATE
void UC_TILE::drawAlarmRings(QPainter* painter, int penWidth, bool rounded)
{
    if (mAlarmChangeTime.addSecs(configuration.EVENTALARM_DURATION) < QDateTime::currentDateTime()) {
        mAlarmStatus = 0;
        return;
    }
    const int W = width();
    const int H = height();
    if (W <= 0 || H <= 0)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    painter->translate(W / 2, H / 2);
    const int phase = int(mGlowPhase) % 128;
    for (int k = 0; k <= 8; ++k) {
        const int l = std::abs(phase - (85 + 5 * k));
        const int v = 255 - l * l / 4;
        const int e = 115 - 10 * k;
        if (v + e <= 285)
            continue;
        const int alpha = v + e - 255;
        const int c = 100 + 10 * k;
        QColor color;
        switch (configuration.EVENTALARM_COLOR) {
        case 1: color = QColor(255, c, c, alpha); break;
        case 2: color = QColor(c, 255, 255, alpha); break;
        case 3: color = QColor(255, 255, c, alpha); break;
        default: color = QColor(c, 255, c, alpha); break;
        }
        painter->setPen(QPen(QBrush(color), penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        const int d = 80 - 10 * k;
        const int h = H - d;
        const int w = W - d * W / H;
        const QRect ring(-w / 2, -h / 2, w, h);
        if (rounded)
            painter->drawRoundedRect(ring, 10, 10);
        else
            painter->drawRect(ring);
    }
    painter->restore();
}
