// The display tab's size: its own resize and the end-of-resize pass that switches the views'
// main-stream size between normal and very large screens, and the wheel zoom that scales the grid
// about the pointer, paced and clamped to the tab's margins.
#include "UCDisplayFrame.h"

#include "CConfiguration.h"
#include "IGridView.h"

#include <QMutexLocker>
#include <QParallelAnimationGroup>
#include <QResizeEvent>
#include <QWheelEvent>

namespace {

// Resizes and zooms the grid, and tidies up once movement has stopped. Both resizeEvent and
// wheelEvent restart mResizeEndTimer, and slotEndOfResize ends the resizing state and lays the
// grid out again. A wheel step runs through pacing, getLayoutZoomRect for the new rectangle, and
// then an animation of the views. getLayoutZoomRect does more than compute: it also sets the
// high-zoom state and the views' resize locks.
void setResizeLock(const QList<IDPWidget*>& views, bool on)
{
    for (IDPWidget* view : views)
        view->setResizeLock(on);
}

} // namespace

void UCDisplayFrame::resizeEvent(QResizeEvent* event)
{
    if (mLayout) {
        setLayoutGeometry(false, event->size());
        mLayout->calcSize(nullptr, QEasingCurve::OutCubic, 0, 0);
    }
    // Each resize restarts the second, so a drag of the window leads to one end pass and not to
    // many.
    mResizeEndTimer.start(1000);
    QWidget::resizeEvent(event);
}

void UCDisplayFrame::slotEndOfResize()
{
    mResizeEndTimer.stop();
    mFrameRouting.setResizing(false);
    const int width = screenWidth();
    // Two bounds, 3840 and 3800: a width between them flips the state at every end of resize.
    QSize mainStream;
    if (mIsLargeScreen && width < 3840) {
        mIsLargeScreen = false;
        mainStream = QSize(IDPWidget::MAIN_STREAM_WIDTH, IDPWidget::MAIN_STREAM_HEIGHT);
    } else if (!mIsLargeScreen && width > 3800) {
        mIsLargeScreen = true;
        mainStream = QSize(IDPWidget::LARGE_MAIN_STREAM_WIDTH, IDPWidget::LARGE_MAIN_STREAM_HEIGHT);
    }
    // A default QSize is invalid, so when neither bound was crossed the views keep their stream
    // size.
    if (mainStream.isValid()) {
        for (IDPWidget* view : qAsConst(mWidgetList)) {
            view->mMainStreamWidth = mainStream.width();
            view->mMainStreamHeight = mainStream.height();
        }
    }
    if (mLayout)
        mLayout->calcSize(nullptr, QEasingCurve::OutCubic);
}

void UCDisplayFrame::wheelEvent(QWheelEvent* event)
{
    // Frames are dropped while the grid moves, until a second after the last step.
    mFrameRouting.setResizing(true);
    mResizeEndTimer.start(1000);
    if (mWidgetList.isEmpty() || !mLayout || !mAnimationGroup)
        return;
    const QPoint pos = event->position().toPoint();
    IGridView* under = nullptr;
    // A view in digital zoom or full screen keeps the wheel from moving the grid beneath it.
    if (mLayout->findSlotWithViewGeo(pos, &under))
        if (auto* view = dynamic_cast<IDPWidget*>(under))
            if (view->isDigitalZoom() || view->isFullScreen())
                return;
    // Checked apart from the cell lookup, because a full-screen view covers more than its cell and
    // the pointer may lie over another cell.
    if (mFocusedWidget && (mFocusedWidget->isDigitalZoom() || mFocusedWidget->isFullScreen())
        && mFocusedWidget->geometry().contains(pos))
        return;
    // At most one step per 400 ms zooming in and per 500 ms zooming out.
    const qint64 now = nowMs();
    const int delta = event->angleDelta().y();
    // A step 450 ms after the last one is accepted zooming in but ignored zooming out.
    if (now - mLastWheelTime <= (delta < 0 ? 500 : 400))
        return;
    mLastWheelTime = now;
    // A popped view goes back to normal before the grid moves, since calcSize places popped views
    // by other rules.
    if (mPopupWidget && mPopupWidget->isPopScreen()) {
        mPopupWidget->setPopScreen(false, mPopupWidget->geometry());
        mPopupWidget = nullptr;
    }
    const QRect old = mLayout->getGeometry();
    mLayout->setGeometry(getLayoutZoomRect(old, event));
    const QRect zoomed = mLayout->getGeometry();
    // Zoom refused or without effect: no animation is started and the event goes on to the base
    // class.
    if (zoomed == old) {
        QWidget::wheelEvent(event);
        return;
    }
    // These must start at zero, because getLayoutTabWeight adds to them.
    int barWidth = 0;
    int barHeight = 0;
    getLayoutTabWeight(barWidth, barHeight);
    mAnimationGroup->stop();
    mAnimationGroup->clear();
    // A grid that is too large for the tab beside its bars glides to the zoomed cells; one that
    // fits is handed to fitDisplay instead.
    if (zoomed.width() + barWidth > width() || zoomed.height() + barHeight > height()) {
        mLayout->calcSize(mAnimationGroup, QEasingCurve::OutCubic);
        mAnimationGroup->start();
    } else {
        fitDisplay(mAnimationGroup2, QEasingCurve::OutBack);
    }
    QWidget::wheelEvent(event);
}

// Returns the grid unchanged when it has no columns or no area, which also keeps the divisions
// below from meeting zero.
QRect UCDisplayFrame::getLayoutZoomRect(QRect grid, QWheelEvent* event)
{
    const int columns = mLayout ? mLayout->mColumnCount : 0;
    if (columns < 1 || grid.width() <= 0 || grid.height() <= 0 || !event)
        return grid;
    const double x = grid.x();
    const double y = grid.y();
    const double w = grid.width();
    const double h = grid.height();
    const QRect tab = rect();
    const int tabWidth = tab.width();
    const int tabHeight = tab.height();
    const double rx = int(event->position().x()) - x;
    const double ry = int(event->position().y()) - y;
    double nx = 0;
    double ny = 0;
    double nw = 0;
    double nh = 0;
    if (event->angleDelta().y() > 0) {
        // A column already wider than half the tab zooms no further.
        if (grid.width() / columns > tabWidth / 2)
            return grid;
        nw = 2 * w;
        nh = 2 * h;
        // In a tab 1000 wide, a grid of 1300 would become 2600, above 2500, and so enters high
        // zoom.
        if (nw > 2.5 * tabWidth) {
            mIsHighZoom = true;
            rechooseHoverStreams();
        }
        // The point under the pointer stays in place.
        nx = int(x - (nw - w) * rx / w);
        // With y = 0, h = 1000 and the pointer at 250, ny is -250; the point a quarter down then
        // lies at -250 + 500 = 250 again.
        ny = int(y - (nh - h) * ry / h);
    } else {
        // Up to 63 views the grid shrinks to 30 percent in one step, with more views to half.
        const double factor = mWidgetList.size() <= 63 ? 0.3 : 0.5;
        nw = factor * w;
        nh = factor * h;
        mIsHighZoom = false;
        rechooseHoverStreams();
        nx = int(x + (w - nw) * rx / w);
        ny = int(y + (h - nh) * ry / h);
        // The left and top edges may not move inside the margins, which would open a gap there.
        nx = qMin(nx, double(tab.left() + configuration.LEFT_SPACE));
        ny = qMin(ny, double(tab.top() + configuration.TOP_SPACE));
        const int iw = int(nw);
        const int ih = int(nh);
        // Runs after the left clamp and so has the last word. In a tab 1000 wide with a right
        // space of 10, a grid 900 wide at -300 moves to 999 - 10 - 900 = 89.
        if (tab.right() - configuration.RIGHT_SPACE > nx + iw - 1)
            nx = tab.right() - configuration.RIGHT_SPACE - iw;
        if (tab.bottom() - configuration.BOTTOM_SPACE > ny + ih - 1)
            ny = tab.bottom() - configuration.BOTTOM_SPACE - ih;
    }
    const int zw = int(nw);
    const int zh = int(nh);
    int barWidth = 0;
    int barHeight = 0;
    getLayoutTabWeight(barWidth, barHeight);
    if (tabWidth < zw + barWidth || tabHeight < zh + barHeight) {
        // The flag limits the lock calls to the moment the grid outgrows the tab or fits again.
        if (!mIsLayoutZoomed) {
            setResizeLock(mWidgetList, true);
            mIsLayoutZoomed = true;
        }
    } else {
        if (mIsLayoutZoomed) {
            setResizeLock(mWidgetList, false);
            mIsLayoutZoomed = false;
        }
        mLayout->setMousePos(QPoint(-1, -1));
    }
    return QRect(int(nx), int(ny), zw, zh);
}

// Adds the widths of the visible side bars and the height of the bottom bar. The signals serve as
// questions whose answer comes from the connected slot; with none connected, visibility reads
// false and nothing is added.
void UCDisplayFrame::getLayoutTabWeight(int& width, int& height)
{
    if (emit signalLeftBarVisible())
        width += emit signalLeftBarGeometry().width();
    if (emit signalRightBarVisible())
        width += emit signalRightBarGeometry().width();
    if (emit signalBottomBarVisible())
        height += emit signalBottomBarGeometry().height();
}
