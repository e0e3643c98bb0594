// Pointer handling of the time table (a click seeks, a drag of the timeline scrolls it, the play
// indicator and the backup marks can be dragged) and the backup range marks.
#include "UCTimeTableWidget.h"

#include "UCTimeTableGraphicsView.h"

#include <QLabel>
#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cstdlib>

namespace {

// A step of more than this many pixels between two mouse events makes a press a drag.
constexpr int clickSlack = 4;

} // namespace

void UCTimeTableWidget::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->localPos().toPoint();
    if (mSiteId != -1) {
        if (mPlayIndicator->geometry().contains(pos) || mPlayTimeLabel->geometry().contains(pos))
            mDragPlay = true;
        // A hidden mark keeps a geometry; it must not be grabbed there.
        if (!mStartIndicator->isHidden() && mStartIndicator->geometry().contains(pos))
            mDragStart = true;
        if (!mEndIndicator->isHidden() && mEndIndicator->geometry().contains(pos))
            mDragEnd = true;
        mPressed = true;
    }
    mLastMousePos = pos;
    e->accept();
}

void UCTimeTableWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (mSiteId == -1)
        return;
    const QPoint pos = e->localPos().toPoint();
    const int x = pos.x();
    if (mDragPlay) {
        placePlayIndicator(x - mIndicatorWidth / 2);
    } else if (mDragStart) {
        if (!dragBackupIndicator(mStartIndicator, mStartGlobalPos, true, e->globalPos()))
            return;
    } else if (mDragEnd) {
        if (!dragBackupIndicator(mEndIndicator, mEndGlobalPos, false, e->globalPos()))
            return;
    } else if ((e->buttons() & Qt::LeftButton) && std::abs(mLastMousePos.x() - x) > clickSlack) {
        // The view scrolls under the indicator while the timeline is dragged.
        mMovedWhilePressed = true;
        if (mLastPlayTime.isValid())
            setPlayTime();
        slotOneSecTimer();
    }
    mLastMousePos = pos;
    e->accept();
}

bool UCTimeTableWidget::dragBackupIndicator(QLabel* indicator, QPoint& globalPos, bool isStart, QPoint eventGlobal)
{
    globalPos = eventGlobal;
    // The start mark stays left of a shown end mark and the end mark right of a shown start mark.
    QLabel* other = isStart ? mEndIndicator : mStartIndicator;
    if (!other->isHidden()) {
        const int otherX = mapToGlobal(QPoint(other->x() + mBackupIndicatorWidth / 2, 0)).x();
        if (isStart && globalPos.x() > otherX)
            globalPos.setX(otherX);
        if (!isStart && globalPos.x() < otherX)
            globalPos.setX(otherX);
    }
    const QPoint p = mapFromGlobal(globalPos);
    indicator->setGeometry(p.x() - mBackupIndicatorWidth / 2, mTopMargin, mBackupIndicatorWidth, mBackupIndicatorHeight);
    indicator->show();
    indicator->raise();
    QDateTime time;
    if (!timeAt(p, time))
        return false;
    emit signalIndicatorMoved(isStart ? 1 : 2, time);
    return true;
}

void UCTimeTableWidget::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint pos = e->localPos().toPoint();
    if (mSiteId != -1) {
        if (mMovedWhilePressed) {
            mMovedWhilePressed = false;
        } else if (mDragStart || mDragEnd) {
            // A mark dropped off the strip is taken away.
            if (!rect().contains(pos)) {
                if (mDragStart)
                    setStartIndicator(false, QPoint());
                else
                    setEndIndicator(false, QPoint());
            }
        } else if (mDragPlay || mPressed) {
            placePlayIndicator(pos.x() - mIndicatorWidth / 2);
            const QPoint middle(mPlayIndicator->x() + mPlayIndicator->width() / 2,
                                (mLiveRect.top() + mLiveRect.bottom()) / 2);
            QDateTime time;
            if (mLiveIndicator->isVisible() && mLiveRect.contains(middle)) {
                emit signalConvertLive();
            } else if (timeAt(pos, time)) {
                // The next two play-time ticks still come from before the seek.
                mSkipCount = 2;
                emit signalIndicatorMoved(0, time);
            }
        }
    }
    // Cleared also when the shown recording went away during the press, so no drag state is
    // left behind for the next one.
    mMovedWhilePressed = false;
    mPressed = false;
    mDragPlay = false;
    mDragStart = false;
    mDragEnd = false;
    mLastMousePos = pos;
    e->accept();
}

// The wheel zooms the timeline at the pointer wherever over the strip the pointer is.
void UCTimeTableWidget::wheelEvent(QWheelEvent* e)
{
    forwardWheel(e, this);
}

// The indicators and the play time lie over the timeline; they pass the wheel on to it.
bool UCTimeTableWidget::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Wheel && watched->isWidgetType() && static_cast<QWidget*>(watched)->parentWidget() == this) {
        forwardWheel(static_cast<QWheelEvent*>(e), static_cast<QWidget*>(watched));
        return e->isAccepted();
    }
    return QWidget::eventFilter(watched, e);
}

void UCTimeTableWidget::forwardWheel(QWheelEvent* e, QWidget* from)
{
    if (!mTimeTableView) {
        e->ignore();
        return;
    }
    QWidget* viewport = mTimeTableView->viewport();
    QPoint at = viewport->mapFromGlobal(from->mapToGlobal(e->position().toPoint()));
    at.setX(qBound(0, at.x(), viewport->width() - 1));
    at.setY(qBound(0, at.y(), viewport->height() - 1));
    QWheelEvent forwarded(QPointF(at), QPointF(viewport->mapToGlobal(at)), e->pixelDelta(), e->angleDelta(),
                          e->buttons(), e->modifiers(), e->phase(), e->inverted(), e->source());
    QApplication::sendEvent(viewport, &forwarded);
    e->setAccepted(forwarded.isAccepted());
    noteUserMovedTimeline();
}

void UCTimeTableWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (mTimeTableView)
        mTimeTableView->setTableZoomInOut(10.0, toViewPos(e->localPos().toPoint()), false);
}

// ---- Backup range marks ----

void UCTimeTableWidget::setBackupIndicator(QLabel* indicator, bool show, const QDateTime& time)
{
    if (!show) {
        indicator->hide();
        mBackupRange->hide();
        return;
    }
    QDateTime first, last;
    const bool markers = mTimeTableView && mTimeTableView->getStartEndMarkerTime(first, last);
    int x = 0;
    if (markers && last < time) {
        indicator->setGeometry(mIndicatorLimit.x(), mIndicatorLimit.y(), mIndicatorWidth, indicatorHeight());
    } else if (markers && time < first) {
        indicator->setGeometry(-mIndicatorWidth / 2, mTopMargin, mIndicatorWidth, indicatorHeight());
    } else if (xOfTime(time, x)) {
        indicator->setGeometry(x - mBackupIndicatorWidth / 2, mTopMargin, mBackupIndicatorWidth, mBackupIndicatorHeight);
        if (mIndicatorLimit.x() < indicator->x())
            indicator->setGeometry(mIndicatorLimit.x(), mTopMargin, mBackupIndicatorWidth, mBackupIndicatorHeight);
        else if (indicator->x() < 0)
            indicator->setGeometry(-mBackupIndicatorWidth / 2, mTopMargin, mBackupIndicatorWidth, mBackupIndicatorHeight);
    }
    indicator->show();
    indicator->raise();
}

void UCTimeTableWidget::setBackupIndicator(QLabel* indicator, bool show, QPoint pos)
{
    if (!show) {
        indicator->hide();
        mBackupRange->hide();
        return;
    }
    indicator->setGeometry(pos.x() - mBackupIndicatorWidth / 2, mTopMargin, mBackupIndicatorWidth, mBackupIndicatorHeight);
    indicator->show();
    indicator->raise();
}

void UCTimeTableWidget::setStartIndicator(bool show, QDateTime time)
{
    setBackupIndicator(mStartIndicator, show, time);
}

void UCTimeTableWidget::setEndIndicator(bool show, QDateTime time)
{
    setBackupIndicator(mEndIndicator, show, time);
}

void UCTimeTableWidget::setStartIndicator(bool show, QPoint pos)
{
    setBackupIndicator(mStartIndicator, show, pos);
}

void UCTimeTableWidget::setEndIndicator(bool show, QPoint pos)
{
    setBackupIndicator(mEndIndicator, show, pos);
}

bool UCTimeTableWidget::isStartIndicator() const
{
    return !mStartIndicator->isHidden();
}

bool UCTimeTableWidget::isEndIndicator() const
{
    return !mEndIndicator->isHidden();
}

bool UCTimeTableWidget::getStartIndicator(QDateTime& time)
{
    return timeAt(mStartIndicator->geometry().bottomRight(), time);
}

bool UCTimeTableWidget::getEndIndicator(QDateTime& time)
{
    return timeAt(mEndIndicator->geometry().topLeft(), time);
}
