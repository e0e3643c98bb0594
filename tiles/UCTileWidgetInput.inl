// Tile core: mouse input with the double-click window, border drags driven by the tab, digital
// zoom arithmetic, channel rows and motion events.
#include "TEXTURE_ITEM.h"
#include "TileClock.h"
#include "UCScreenMenuSub.h"

#include "CConfiguration.h"
#include "ISite.h"
#include "OPENSITEPARAM.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

UC_TILE_TEMPLATE
QPoint UC_TILE::mapToTab(const QPoint& globalPos) const
{
    return mDisplayFrame ? mDisplayFrame->mapFromGlobal(globalPos) : globalPos;
}

UC_TILE_TEMPLATE
bool UC_TILE::takeDoublePress()
{
    const qint64 now = TileClock::nowMs();
    if (!mDigitalZoom && !mPTZMode && now - mLastPressTime < DOUBLE_CLICK_MS) {
        mLastPressTime = now;
        if (!mDoubleClickDone && !mSwallowRelease) {
            mDoubleClickDone = true;
            mSwallowRelease = true;
            emit self()->signalDoubleClickOnView(self());
        }
        return true;
    }
    mDoubleClickDone = false;
    mLastPressTime = now;
    return false;
}

UC_TILE_TEMPLATE
void UC_TILE::mousePressEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) && takeDoublePress())
        return;
    if (event->buttons() & (Qt::LeftButton | Qt::RightButton)) {
        mLastMousePoint = event->localPos().toPoint();
        if (!mDigitalZoom) {
            Base::raise();
            mPressPoint = mapToTab(event->globalPos());
            mResizeDirection = getMouseResizeDirection(mPressPoint);
        }
        emit self()->signalMousePress(self(), event->modifiers() & Qt::ControlModifier,
                                      event->buttons() & Qt::RightButton);
    }
    if (mPTZMode)
        sendPtzFromPointer(event, true);
    Base::mousePressEvent(event);
}

UC_TILE_TEMPLATE
void UC_TILE::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (mSwallowRelease || mDoubleClickDone) {
            mSwallowRelease = false;
            return;
        }
        emit self()->signalMouseRelease(self(), event->modifiers() & Qt::ControlModifier);
    }
    if (mPTZMode)
        sendPtzFromPointer(event, false);
    Base::mouseReleaseEvent(event);
}

UC_TILE_TEMPLATE
void UC_TILE::mouseDoubleClickEvent(QMouseEvent*)
{
    // Not handed on: the widget's own handling would take it as one more press.
    if (mSwallowRelease || mDoubleClickDone)
        return;
    mSwallowRelease = true;
    emit self()->signalDoubleClickOnView(self());
}

UC_TILE_TEMPLATE
void UC_TILE::panZoomedPicture(const QPoint& pos)
{
    mZoomOffsetX += float(pos.x() - mLastMousePoint.x());
    mZoomOffsetY += float(pos.y() - mLastMousePoint.y());
    const float minX = -(mTileWidth * mZoomScaleX - mTileWidth);
    const float minY = -(mTileHeight * mZoomScaleY - mTileHeight);
    mZoomOffsetX = std::max(std::min(mZoomOffsetX, 0.0f), minX);
    mZoomOffsetY = std::max(std::min(mZoomOffsetY, 0.0f), minY);
    update();
}

UC_TILE_TEMPLATE
void UC_TILE::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->localPos().toPoint();
    if (mDigitalZoom && (event->buttons() & Qt::LeftButton))
        panZoomedPicture(pos);
    trackMenuSub(pos);
    mLastMousePoint = pos;
    Base::mouseMoveEvent(event);
}

UC_TILE_TEMPLATE
void UC_TILE::applyWheelZoom(QWheelEvent* event)
{
    const QRect current(int(mZoomOffsetX), int(mZoomOffsetY), int(mTileWidth * mZoomScaleX),
                        int(mTileHeight * mZoomScaleY));
    const QRect r = self()->getZoomRect(current, event);
    if (mTileWidth <= 0 || mTileHeight <= 0)
        return;
    mZoomScaleX = std::max(1.0f, float(r.width()) / mTileWidth);
    mZoomScaleY = std::max(1.0f, float(r.height()) / mTileHeight);
    // Kept inside the pan limits too, so the picture always covers the tile.
    const float minX = -(mTileWidth * mZoomScaleX - mTileWidth);
    const float minY = -(mTileHeight * mZoomScaleY - mTileHeight);
    mZoomOffsetX = std::max(std::min(float(r.left()), 0.0f), minX);
    mZoomOffsetY = std::max(std::min(float(r.top()), 0.0f), minY);
    update();
}

UC_TILE_TEMPLATE
void UC_TILE::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (mFullScreen && mZoomScaleX == 1.0f)
        self()->slotZoomClicked(delta > 0);
    if (mDigitalZoom && !(event->modifiers() & Qt::ControlModifier))
        applyWheelZoom(event);
}

UC_TILE_TEMPLATE
QRect UC_TILE::getZoomRect(QRect rect, QWheelEvent* event)
{
    const int x = rect.left();
    const int y = rect.top();
    const int w = rect.width();
    const int h = rect.height();
    if (!event || w <= 0 || h <= 0)
        return rect;
    const QPoint pointer = event->position().toPoint();
    const double dx = pointer.x() - x;
    const double dy = pointer.y() - y;
    const bool fast = std::abs(event->pixelDelta().y()) > 200;
    const double halfW = w / 2.0;
    const double halfH = h / 2.0;
    // How far an edge moves so that the point under the pointer stays where it is.
    const auto shift = [](double d, double half, double step) {
        return d < half ? d / half * step : (d - half) / half * step + step;
    };
    if (event->angleDelta().y() > 0) {
        if (w > 10 * mTileWidth)
            return rect;
        const double k = fast ? 2.0 : 1.3;
        const int nw = int(k * w);
        const int nh = int(k * h);
        const double gx = (k * w - w) / 2;
        const double gy = (k * h - h) / 2;
        return QRect(int(x - shift(dx, halfW, gx)), int(y - shift(dy, halfH, gy)), nw, nh);
    }
    const double k = fast ? 0.5 : 0.7;
    const int nw = int(k * w);
    const int nh = int(k * h);
    const double sx = (w - k * w) / 2;
    const double sy = (h - k * h) / 2;
    int left = int(x + shift(dx, halfW, sx));
    int top = int(y + shift(dy, halfH, sy));
    const QRect g = Base::geometry();
    left = std::min(left, g.left() + configuration.LEFT_SPACE);
    top = std::min(top, g.top() + configuration.TOP_SPACE);
    if (left + nw - 1 < g.right() - configuration.RIGHT_SPACE)
        left = g.right() - configuration.RIGHT_SPACE - nw;
    if (top + nh - 1 < g.bottom() - configuration.BOTTOM_SPACE)
        top = g.bottom() - configuration.BOTTOM_SPACE - nh;
    return QRect(left, top, nw, nh);
}

UC_TILE_TEMPLATE
int UC_TILE::getMouseResizeDirection(QPoint p)
{
    const QRect g = Base::geometry();
    const int m = Tile::mResizeMargin;
    const bool left = p.x() < g.left() + m;
    const bool right = !left && p.x() > g.right() - m + 1;
    const bool top = p.y() < g.top() + m;
    const bool bottom = !top && p.y() > g.bottom() - m + 1;
    if (top)
        return left ? 5 : right ? 7 : 3;
    if (bottom)
        return left ? 6 : right ? 8 : 4;
    return left ? 1 : right ? 2 : 0;
}

UC_TILE_TEMPLATE
void UC_TILE::emulMousePressEvent(QMouseEvent* event)
{
    if (mDigitalZoom)
        return;
    Base::raise();
    mPressPoint = mapToTab(event->globalPos());
    mResizeDirection = getMouseResizeDirection(mPressPoint);
}

UC_TILE_TEMPLATE
void UC_TILE::emulMouseMoveEvent(QMouseEvent* event)
{
    if (mDigitalZoom || mResizeLock)
        return;
    const QPoint pos = event->pos();
    if (mPressPoint.isNull())
        mPressPoint = pos;
    static const Qt::CursorShape cursors[9] = {
        Qt::ArrowCursor,     Qt::SizeHorCursor,   Qt::SizeHorCursor, Qt::SizeVerCursor,  Qt::SizeVerCursor,
        Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor,
    };
    Base::setCursor(cursors[getMouseResizeDirection(pos)]);
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if ((pos - mPressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    const QPoint p = mapToTab(event->globalPos());
    if (mResizeDirection < 1 || mResizeDirection > 8) {
        Base::setCursor(Qt::ArrowCursor);
    } else {
        QRect g = Base::geometry();
        const int right = g.right() + p.x() - mPressPoint.x();
        const int bottom = g.bottom() + p.y() - mPressPoint.y();
        const int d = mResizeDirection;
        if (d == 1 || d == 5 || d == 6)
            g.setLeft(p.x());
        if (d == 3 || d == 5 || d == 7)
            g.setTop(p.y());
        if (d == 2 || d == 7 || d == 8)
            g.setRight(right);
        if (d == 4 || d == 6 || d == 8)
            g.setBottom(bottom);
        Base::setGeometry(g);
    }
    mPressPoint = pos;
}

UC_TILE_TEMPLATE
void UC_TILE::emulMouseReleaseEvent(QMouseEvent* event)
{
    mResizeDirection = 0;
    mPressPoint = QPoint(0, 0);
    emit self()->signalEndOfResize(mapToTab(event->globalPos()), self());
}

UC_TILE_TEMPLATE
void UC_TILE::slotZoomClicked(bool on)
{
    if (!on) {
        mZoomOffsetX = mZoomOffsetY = 0;
        mZoomScaleX = mZoomScaleY = 1;
    }
    mDigitalZoom = on;
    if (mBottomMenu) {
        mBottomMenu->setVisible(UCScreenBottomMenu::DZOOM, on);
        mBottomMenu->setText(UCScreenBottomMenu::DZOOM, QCoreApplication::translate("UCTileWidget", "D-ZOOM"));
    }
    if (mTopMenu)
        mTopMenu->setZoomChecked(on);
    mMenuSubState.zoom = on;
    if (mMenuSub)
        mMenuSub->setZoomChecked(on);
}

UC_TILE_TEMPLATE
void UC_TILE::slotAnalysisClicked(bool on)
{
    if (mTopMenu)
        mTopMenu->setAnalysisChecked(on);
}

UC_TILE_TEMPLATE
void UC_TILE::setChannelDbItem(CHANNEL_DB_ITEM* item, int index)
{
    if (!item || index < 0)
        return;
    if (index < int(mChannelRows.size()))
        mChannelRows[size_t(index)] = *item;
    else
        mChannelRows.push_back(*item);
    self()->applySelectArea(item);
}

UC_TILE_TEMPLATE
bool UC_TILE::getChannelDbItem(CHANNEL_DB_ITEM* item, int index)
{
    if (!item || index < 0 || index >= int(mChannelRows.size()))
        return false;
    *item = mChannelRows[size_t(index)];
    return true;
}

UC_TILE_TEMPLATE
void UC_TILE::motionEvent(bool motion, int date, int time)
{
    const long long stamp = (long long)(date % 1000000) * 1000000 + time;
    if (motion) {
        mLastMotionStamp = stamp;
        if (mMotionState)
            return;
        mMotionState = true;
        setTopText(UCScreenMenu::LIVE_EVENT, QCoreApplication::translate("UCTileWidget", "Motion"));
    } else {
        if (!mMotionState || stamp <= mLastMotionStamp + 2)
            return;
        mMotionState = false;
        mLastMotionStamp = stamp;
        setTopText(UCScreenMenu::LIVE_EVENT, QString());
    }
    setAlarmStatus(motion);
    if (!configuration.ENABLE_EVENT_NOTIFY)
        return;
    IDP_AI_DATA data;
    data.kind = motion ? IDP_AI_DATA::MOTION_START : IDP_AI_DATA::MOTION_STOP;
    if (ISite* site = getISitePtr(0)) {
        if (const OPENSITEPARAM* param = site->getOpenSiteParam())
            data.siteId = int(param->siteId);
    }
    data.channel = getChannel(0);
    if constexpr (Tile::kAnalysisEvents)
        emit self()->signalIDPEvent(data);
}
