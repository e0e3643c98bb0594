// Zoom, scrolling, dragging and resizing of the timeline: the scene width is the zoom, and every
// change redraws the newly visible stretch and tells the time-table widget.
#include "UCTimeTableGraphicsView.h"

#include <QGraphicsScene>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

QPoint centreOf(const QRect& r)
{
    return QPoint((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
}

// The rate limit between two zoom steps of the wheel, in milliseconds.
constexpr qint64 wheelInterval = 401;

// A followed time scrolls the view once it is this share of the view's width from the right
// edge, and then stands at the same share from the left edge: one scroll per page of playback.
constexpr double followMargin = 0.1;

} // namespace

void UCTimeTableGraphicsView::redrawVisible()
{
    scene()->clear();
    drawFrame();
    mDisplayItemList.clear();
    mLevel = calcBaseLevel();
    calcMarker();
    drawMarker();
    drawRecordData();
    copyMarkersToPrevious();
}

void UCTimeTableGraphicsView::zoomTo(double newWidth, QPoint anchor)
{
    const double px = mapToScene(anchor).x();
    const QPoint c = centreOf(viewport()->geometry());
    const QPointF sc = mapToScene(c);
    const QRectF current = sceneRect();
    const double ratio = current.width() > 0 ? px / current.width() : 0;

    mSceneRect = current;
    const double d = px - sc.x();
    setSceneRect(QRectF(current.x(), current.y(), newWidth, current.height()));
    mZoomCenter = QPointF(ratio * newWidth - d, sc.y());
    centerOn(mZoomCenter);
    // Then the time under the anchor is put back under it exactly: the rounded centre moved it by
    // up to a pixel a step, which every later step doubled.
    horizontalScrollBar()->setValue(qRound(ratio * newWidth - anchor.x()));

    if (mAnimationGroup) {
        mAnimationGroup->stop();
        mAnimationGroup->clear();
    }
    redrawVisible();

    mSceneRect = sceneRect();
    emit signalRequestThumb();
    mZoomCenter = c;
    mZoomDirection = 0;
}

void UCTimeTableGraphicsView::setTableZoomInOut(double factor, QPoint pos, bool fitAll)
{
    const double w = sceneRect().width();
    const double most = static_cast<double>(mStartDateTime.secsTo(mEndDateTime)) * 15;
    double target = 0;
    if (factor > 0) {
        if (mIsSecondLevel || w == most)
            return;
        mAnimationDuration = 500;
        target = std::min(most, w * factor);
        mZoomDirection = 1;
    } else {
        if (w == mBaseRect.width())
            return;
        mAnimationDuration = 500;
        const double m = fitAll ? 1.0 : w / -factor;
        target = m <= mBaseRect.width() ? mBaseRect.width() : m;
        mZoomDirection = -1;
    }
    zoomTo(target, pos);
}

double UCTimeTableGraphicsView::sceneXOfTime(const QDateTime& time) const
{
    const qint64 span = mStartDateTime.secsTo(mEndDateTime);
    const QRectF scene = sceneRect();
    if (span <= 0)
        return scene.x();
    return scene.x() + scene.width() * static_cast<double>(mStartDateTime.secsTo(time)) / span;
}

bool UCTimeTableGraphicsView::isTimeInSight(const QDateTime& time) const
{
    if (!time.isValid())
        return false;
    const QRectF v = mapToScene(viewport()->rect()).boundingRect();
    const double x = sceneXOfTime(time);
    return v.left() <= x && x <= v.right();
}

bool UCTimeTableGraphicsView::keepTimeInSight(const QDateTime& time)
{
    if (!time.isValid() || sceneRect().width() <= mBaseRect.width())
        return false;
    const QRectF v = mapToScene(viewport()->rect()).boundingRect();
    const double x = sceneXOfTime(time);
    const double margin = v.width() * followMargin;
    if (v.left() <= x && x <= v.right() - margin)
        return false;
    QScrollBar* bar = horizontalScrollBar();
    const int before = bar->value();
    bar->setValue(before + qRound(x - (v.left() + margin)));
    return bar->value() != before;
}

void UCTimeTableGraphicsView::wheelEvent(QWheelEvent* e)
{
    e->accept();
    const int pixelY = e->pixelDelta().y();
    auto endHere = [&]() {
        mZoomDirection = 0;
        mLastWheelDelta = pixelY;
    };
    const qint64 now = mClock();
    if (now - mLastWheelTime < wheelInterval) {
        endHere();
        return;
    }
    mLastWheelTime = now;
    if (pixelY < -200 || pixelY > 200) {
        endHere();
        return;
    }

    const QPoint p = e->position().toPoint();
    const QPoint angle = e->angleDelta();
    const int delta = std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y();
    const double w = sceneRect().width();
    double target = 0;
    if (delta > 0) {
        const double most = static_cast<double>(mStartDateTime.secsTo(mEndDateTime)) * 15;
        if (mIsSecondLevel || w == most) {
            endHere();
            return;
        }
        mAnimationDuration = mLastWheelDelta < 100 ? 400 : 250;
        target = std::min(most, 2 * w);
        mZoomDirection = 1;
    } else {
        if (w == mBaseRect.width()) {
            emit signalStartEndTimeExtension();
            return;
        }
        mAnimationDuration = mLastWheelDelta > -100 ? 400 : 250;
        target = w / 2 <= mBaseRect.width() ? mBaseRect.width() : w / 2;
        mZoomDirection = -1;
    }
    zoomTo(target, p);
    mZoomDirection = 0;
    mLastWheelDelta = pixelY;
    emit signalSetPlayTime();
    emit signalRequestBackupIndicatorMoved();
}

void UCTimeTableGraphicsView::resizeEvent(QResizeEvent* e)
{
    if (e->size().width() == e->oldSize().width())
        return;
    const QSize f = frameSize();
    // A timeline at its smallest width follows the view also when it narrows; a zoomed one keeps
    // its width.
    const bool atBase = mSceneRect.width() <= mBaseRect.width();
    if (f.width() > mSceneRect.width() || atBase)
        setSceneRect(QRectF(0, 0, f.width(), f.height()));
    else
        setSceneRect(QRectF(0, 0, mSceneRect.width(), mSceneRect.height()));
    mBaseRect = QRectF(0, 0, f.width(), f.height());
    mSceneRect = sceneRect();
    mZoomCenter = mapToScene(centreOf(viewport()->geometry()));
    redrawVisible();
}

void UCTimeTableGraphicsView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    if (dx == 0 || mZoomDirection != 0)
        return;
    redrawVisible();
    mSceneRect = sceneRect();
    emit signalRequestThumb();
}

void UCTimeTableGraphicsView::mousePressEvent(QMouseEvent* e)
{
    if (e->buttons() & Qt::LeftButton)
        mDragStartX = qRound(e->localPos().x());
    QGraphicsView::mousePressEvent(e);
}

void UCTimeTableGraphicsView::mouseMoveEvent(QMouseEvent* e)
{
    if (e->buttons() & Qt::LeftButton) {
        const int x = qRound(e->localPos().x());
        QScrollBar* bar = horizontalScrollBar();
        bar->setValue(mDragStartX - x + bar->value());
        mDragStartX = x;
        emit signalRequestBackupIndicatorMoved();
    }
    // The time-table widget under the view follows the drag too.
    e->ignore();
}

void UCTimeTableGraphicsView::mouseReleaseEvent(QMouseEvent* e)
{
    e->ignore();
}
