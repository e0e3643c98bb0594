// The display tab's pointer handling: selection, the rubber band, dragging a view to another cell,
// resizing a view across cells, panning a zoomed grid, the long-press highlight of a site's views,
// pop-up enlargement and where the grid lies inside the tab.
#include "UCDisplayFrame.h"

#include "IGridView.h"
#include "UCWidgetUtility.h"

#include <QApplication>
#include <QDateTime>
#include <QDrag>
#include <QImage>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QPixmap>
#include <QPointer>
#include <QShortcut>

namespace {

// A null pointer and a grid view of another kind both give null, so callers test the result once.
IDPWidget* asView(IGridView* view)
{
    return dynamic_cast<IDPWidget*>(view);
}

} // namespace

// Needs both animation groups to exist and has to run once per tab: a second run would connect the
// slots again and call them twice per signal.
void UCDisplayFrame::connectLayoutWork()
{
    connect(&mPopupTimer, &QTimer::timeout, this, &UCDisplayFrame::slotPopupWidget);
    connect(&mLongKeyTimer, &QTimer::timeout, this, &UCDisplayFrame::slotLongKeyWidget);
    connect(this, &UCDisplayFrame::signalCheckCleanGrid, this, &UCDisplayFrame::slotCheckCleanGrid);
    connect(mAnimationGroup, &QAbstractAnimation::finished, this, &UCDisplayFrame::slotAnimationFinsed);
    connect(mAnimationGroup2, &QAbstractAnimation::finished, this, &UCDisplayFrame::slotAnimationFinsed2);
}

qint64 UCDisplayFrame::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

int UCDisplayFrame::screenWidth() const
{
    return UCWidgetUtility::getCurrentScreenRect(mMainWindow, false).width();
}

// Returns when the drag has ended; other events can be handled meanwhile, so the caller has to
// expect changed state.
Qt::DropAction UCDisplayFrame::execDrag(QDrag* drag)
{
    return drag->exec(Qt::MoveAction);
}

// Chooses what the following moves will do by setting one of mDragWidget, mResizeWidget or
// mIsRubberBand. mouseMoveEvent acts on that choice, and the release or the end of the drag clears
// it.
void UCDisplayFrame::mousePressEvent(QMouseEvent* event)
{
    const QPoint local = event->localPos().toPoint();
    const QPoint global = event->screenPos().toPoint();
    // A view's double click that the view kept for itself leaves the mark set; a new press starts
    // afresh, so the tab's own next double click refits the grid again.
    mViewDoubleClicked = false;
    if (event->buttons() & Qt::LeftButton) {
        // The Delete key is off while the button is down, so it cannot remove the view being
        // dragged or resized. mouseReleaseEvent or performDrag turns it on again.
        if (mDeleteShortcut)
            mDeleteShortcut->setEnabled(false);
        mIsPressed = true;
        mPressPos = local;
        const QPoint p = mapFromGlobal(global);
        IGridView* found = nullptr;
        int row = -1;
        int col = -1;
        IDPWidget* view = nullptr;
        if (mLayout && mLayout->findSlotWithViewGeo(p, row, col, found))
            view = asView(found);
        mPressRow = row;
        mPressCol = col;
        if (view) {
            mDragWidget = view;
            IDPWidget* focused = mFocusedWidget;
            // An enlarged or full-screen focused view takes the press: nothing is dragged or resized.
            if (focused && ((focused->isPopScreen() && focused->geometry().contains(p)) || focused->isFullScreen())) {
                mDragWidget = nullptr;
            } else if (view->getMouseResizeDirection(p) != 0) {
                // Near the view's edge the press starts a resize. The view gets the press itself,
                // then the moves and the release, and dragging is ruled out.
                mResizeWidget = view;
                mDragWidget = nullptr;
                view->emulMousePressEvent(event);
            } else if (view->isDigitalZoom()) {
                mDragWidget = nullptr;
            }
        } else {
            clearSelectedWidgets();
            mResizeWidget = nullptr;
            mDragWidget = nullptr;
            mIsRubberBand = true;
            // Kept in global coordinates and mapped to the tab at the release, when the views
            // inside are looked up.
            mRubberStart = mRubberEnd = global;
            if (mSelectRectWidget) {
                mSelectRectWidget->show();
                mSelectRectWidget->raise();
            }
            update();
        }
    }
    emit signalSetDisplayFocused(this);
    // Six left presses in the top-left corner show the frame rates; a right press there stops it.
    if (local.x() <= 79 && local.y() <= 99) {
        if (event->buttons() & Qt::LeftButton) {
            // The count is compared before it is raised: the first five presses see 0 to 4 and the
            // sixth sees 5. Presses elsewhere do not reset it.
            if (mFpsPressCount++ >= 5)
                mShowFps = true;
        } else if (event->buttons() & Qt::RightButton) {
            mFpsPressCount = 0;
            mShowFps = false;
        }
    }
    QWidget::mousePressEvent(event);
}

// With the left button down the first matching case wins: full screen, panning a zoomed grid,
// rubber band, drag, resize. A zoomed grid is therefore panned even if the press landed on a view.
void UCDisplayFrame::mouseMoveEvent(QMouseEvent* event)
{
    if (mIsOneChannel) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint local = event->localPos().toPoint();
    const QPoint global = event->screenPos().toPoint();
    if (event->buttons() & Qt::LeftButton) {
        // Any move with the left button ends the long press, both the waiting timer and a
        // highlight already shown.
        mLongKeyTimer.stop();
        if (mLongPressWidget) {
            mLongPressWidget = nullptr;
            update();
        }
        // Empty on purpose: under a full-screen view no grid action may run, but the event still
        // reaches the base class.
        if (mHoverWidget && mHoverWidget->isFullScreen()) {
        } else if (mIsLayoutZoomed && mLayout) {
            // (-1, -1) means that no pan is running, so the first move just stores its position.
            // After that the grid follows the difference: from (100, 100) to (110, 95) it shifts
            // by 10 and -5.
            const QPoint stored = mLayout->getMousePos();
            if (stored != QPoint(-1, -1)) {
                mLayout->setGeometry(mLayout->getGeometry().translated(local - stored));
                mLayout->calcSize(nullptr, QEasingCurve::OutCubic);
            }
            mLayout->setMousePos(local);
        } else if (mIsRubberBand) {
            mRubberEnd = global;
            update();
        } else if (mDragWidget) {
            // The distance is the sum of both axes, so with a drag distance of 10 a move of 6
            // across and 4 down is enough.
            if ((local - mPressPos).manhattanLength() >= QApplication::startDragDistance())
                performDrag(event);
        } else if (mResizeWidget) {
            mResizeWidget->emulMouseMoveEvent(event);
        }
    } else if (event->buttons() == Qt::NoButton) {
        // The view under the pointer shows its resize cursor.
        if (!mIsLayoutZoomed && !(mHoverWidget && mHoverWidget->isFullScreen()) && !mResizeWidget && mLayout) {
            IGridView* found = nullptr;
            if (mLayout->findSlotWithViewGeo(mapFromGlobal(global), &found))
                if (IDPWidget* view = asView(found))
                    if (!view->isDigitalZoom())
                        view->emulMouseMoveEvent(event);
        }
    }
    QWidget::mouseMoveEvent(event);
}

// Runs the whole drag from inside the move event and then does the clean-up itself. The press
// cell, the site id and the channel travel as plain text.
void UCDisplayFrame::performDrag(QMouseEvent*)
{
    IDPWidget* view = mDragWidget;
    auto* widget = dynamic_cast<QWidget*>(view);
    if (!view || !widget)
        return;
    // Cell 1, 2 with site 7 and channel 3 gives "ROW:1:COL:2:SITE:7:CHANNEL:3". A view without a
    // site sends the cell part alone.
    QString text = QStringLiteral("ROW:%1:COL:%2").arg(mPressRow).arg(mPressCol);
    if (ISite* site = view->getISitePtr(0)) {
        const OPENSITEPARAM* param = site->getOpenSiteParam();
        text += QStringLiteral(":SITE:%1:CHANNEL:%2").arg(param ? param->siteId : 0ull).arg(view->getChannel(0));
    }
    auto* mime = new QMimeData;
    mime->setText(text);
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(0, 0), QRegion(widget->rect()), QWidget::DrawWindowBackground | QWidget::DrawChildren);

    // Both are guarded pointers because objects can be deleted while the drag runs. The drag is a
    // child of the tab, so it goes with it and its own test comes first.
    QPointer<UCDisplayFrame> self(this);
    QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(QPixmap::fromImage(image));
    drag->setHotSpot(QPoint(image.width() / 2, image.height() / 2));
    mOwnDragRunning = true;
    execDrag(drag);
    if (drag)
        drag->deleteLater();
    // The drag may have closed the tab.
    if (!self)
        return;
    mOwnDragRunning = false;
    // The drag took the release: what the release would end ends here, so the Delete key works
    // again and nothing is left to drag.
    mDragWidget = nullptr;
    mIsPressed = false;
    mIsDragEnter = false;
    if (mLayout)
        mLayout->clearDragDraw();
    if (mDeleteShortcut)
        mDeleteShortcut->setEnabled(true);
}

// Ends whatever the press began. After a drag mIsPressed is already false, so the first block is
// skipped and just the common clean-up follows.
void UCDisplayFrame::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint global = event->screenPos().toPoint();
    if (mIsPressed) {
        mIsPressed = false;
        setCursor(Qt::ArrowCursor);
        if (IDPWidget* view = mResizeWidget) {
            // Cleared before the view is called, so code reached from the view's release already
            // finds no resize running.
            mResizeWidget = nullptr;
            view->emulMouseReleaseEvent(event);
        }
        if (mLayout)
            mLayout->clearDragDraw();
        if (mIsRubberBand) {
            mIsRubberBand = false;
            QList<IGridView*> inside;
            if (mLayout)
                mLayout->findViewContainsBy(mapFromGlobal(mRubberStart), mapFromGlobal(global), inside);
            for (IGridView* view : qAsConst(inside))
                setWidgetSelected(asView(view));
            mRubberEnd = global;
            update();
        }
        mIsDragEnter = false;
        if (mSelectRectWidget)
            mSelectRectWidget->hide();
        // A press on empty ground has cleared the selection. If the band caught nothing, the
        // focused view, or else the first one, is selected, so the tab is not left without a
        // selection.
        if (mSelectedWidgetList.isEmpty() && !mWidgetList.isEmpty())
            setWidgetSelected(mFocusedWidget ? mFocusedWidget : mWidgetList.first());
    }
    if (mIsLayoutZoomed && mLayout)
        mLayout->setMousePos(QPoint(-1, -1));
    // (0, 0) tells resizeParent that the next resize has to note a new starting point.
    mResizeParentPress = QPoint(0, 0);
    mLongKeyTimer.stop();
    if (mLongPressWidget) {
        mLongPressWidget = nullptr;
        update();
    }
    if (mDeleteShortcut)
        mDeleteShortcut->setEnabled(true);
    QWidget::mouseReleaseEvent(event);
}

void UCDisplayFrame::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A view's double click reaches the tab too; the refit would show again the views that its
    // full screen has just stopped.
    if (mViewDoubleClicked)
        mViewDoubleClicked = false;
    else
        fitDisplay(mAnimationGroup2, QEasingCurve::OutCubic);
    // The default handler calls mousePressEvent, so a double click also runs through the press
    // logic above and clears mViewDoubleClicked there.
    QWidget::mouseDoubleClickEvent(event);
}

// A multi press adds to the selection and leaves pop-ups alone. A plain press first puts an
// enlarged view back, then replaces the selection.
void UCDisplayFrame::slotWidgetMousePress(IDPWidget* view, bool multi, bool right)
{
    if (!view)
        return;
    if (multi) {
        if (mSelectedWidgetList.isEmpty())
            emit signalChangeFocus(this, dynamic_cast<QWidget*>(view));
        view->setFocused(true);
        mSelectedWidgetList.append(view);
        return;
    }
    if (mPopupWidget && mPopupWidget->isPopScreen())
        mPopupWidget->setPopScreen(false, mPopupWidget->geometry());
    if (view->isPopScreen())
        view->setPopScreen(false, view->geometry());
    mPopupWidget = nullptr;
    // A right press on the selection keeps it for the context menu.
    if (right && mSelectedWidgetList.contains(view)) {
        mHoverWidget = view;
        return;
    }
    // After one second slotLongKeyWidget highlights mHoverWidget, set below, unless a move or the
    // release stops the timer first.
    mLongKeyTimer.start(1000);
    clearSelectedWidgets();
    setWidgetSelected(view);
    mHoverWidget = view;
}

void UCDisplayFrame::slotWidgetMouseRelease(IDPWidget* view, bool)
{
    // The view may have left the tab between press and release, so it gets the focus only while it
    // is still listed.
    if (view && mWidgetList.contains(view)) {
        mFocusedWidget = view;
        noteAudioFocus();
    }
    mLongKeyTimer.stop();
    if (mLongPressWidget) {
        mLongPressWidget = nullptr;
        update();
    }
}

void UCDisplayFrame::slotWidgetEnterEvent(IDPWidget* view, QEvent*)
{
    if (!view)
        return;
    mHoverWidget = view;
    if (mIsHighZoom)
        rechooseHoverStreams();
}

void UCDisplayFrame::slotWidgetLeaveEvent(IDPWidget*, QEvent*)
{
    mHoverWidget = nullptr;
}

// Applies to views that choose their stream automatically, and goes through all their pictures. A
// change is requested only where the stream differs, so entering the view again costs nothing.
void UCDisplayFrame::rechooseHoverStreams()
{
    IDPWidget* view = mHoverWidget;
    if (!view || !view->isAutoStream())
        return;
    for (int i = 0; i < view->getTextureItemNum(); ++i) {
        ISite* site = view->getISitePtr(i);
        const int channel = view->getChannel(i);
        const int wanted = view->wantedStreamNum();
        if (site && site->getStreamNum(channel) != wanted)
            site->changeStreamNum(wanted, channel, 0, 0);
    }
}

void UCDisplayFrame::slotDoubleClickOnView(IDPWidget* view)
{
    mPopupTimer.stop();
    if (!view)
        return;
    // isFullScreen still tells the state before the switch, hence the inversion: a full-screen
    // view is about to leave it. The mark below is set before the signal so the tab skips its
    // refit.
    mFullScreenWidget = view->isFullScreen() ? nullptr : view;
    mViewDoubleClicked = true;
    emit signalDoubleClickOnView(this, view);
}

// The timer repeats by default; stopping it here makes it fire once per press.
void UCDisplayFrame::slotLongKeyWidget()
{
    mLongKeyTimer.stop();
    mLongPressWidget = mHoverWidget;
    update();
}

// Toggles the enlargement of the focused view to half the tab's width and height. It does nothing
// during a resize, in full screen or in PTZ mode.
void UCDisplayFrame::slotPopupWidget()
{
    mPopupTimer.stop();
    IDPWidget* view = mFocusedWidget;
    if (!view || mResizeWidget || view->isFullScreen() || view->isPTZMode())
        return;
    if (view->isPopScreen()) {
        view->setPopScreen(false, view->geometry());
        mPopupWidget = nullptr;
        setWidgetSelected(view);
        return;
    }
    const int hw = width() / 2;
    const int hh = height() / 2;
    const QRect g = view->geometry();
    // A view that is already this large in both directions would gain nothing.
    if (g.width() >= hw && g.height() >= hh)
        return;
    // Starts at the view's corner but at most a quarter into the tab, then shifts so the view's
    // far edge stays covered. In a tab of 800 by 600, a 200 by 150 view at (500, 100) gives qx
    // 200; 200 + 400 falls short of 699, so left is 299, and top stays 100.
    const int qx = qMin(width() / 4, g.left());
    const int qy = qMin(height() / 4, g.top());
    const int left = qx + hw < g.right() ? g.right() - hw : qx;
    const int top = qy + hh < g.bottom() ? g.bottom() - hh : qy;
    if (mPopupWidget && mPopupWidget != view && mPopupWidget->isPopScreen())
        mPopupWidget->setPopScreen(false, QRect());
    view->setPopScreen(true, QRect(left, top, hw, hh));
    mPopupWidget = view;
}

// Selects a view by list position and enlarges it after a delay. A negative index closes the
// enlargement, and one past the end merely stops the timer. Choosing the view that is already
// enlarged puts it back and starts no new delay.
void UCDisplayFrame::selectCameraIndex(int index)
{
    mPopupTimer.stop();
    if (index >= mWidgetList.size())
        return;
    if (index < 0) {
        if (mPopupWidget && mPopupWidget->isPopScreen())
            mPopupWidget->setPopScreen(false, QRect());
        mPopupWidget = nullptr;
        return;
    }
    IDPWidget* view = mWidgetList[index];
    clearSelectedWidgets();
    setWidgetSelected(view);
    if (mPopupWidget && mPopupWidget->isPopScreen()) {
        IDPWidget* popped = mPopupWidget;
        popped->setPopScreen(false, QRect());
        mPopupWidget = nullptr;
        if (popped == view)
            return;
    }
    mPopupWidget = nullptr;
    mPopupTimer.start(index == 0 ? 700 : 300);
    mHoverWidget = nullptr;
}

// Tells which edge a point is near: 1 left, 2 right, 3 top, 4 bottom, 5 and 6 the left corners, 7
// and 8 the right corners, upper first, and 0 inside. In a tab 800 wide, x from 0 to 9 counts as
// left and from 791 as right.
int UCDisplayFrame::getMouseResizeDirection(QPoint p)
{
    const QRect r = rect();
    const bool top = p.y() < r.top() + 10;
    const bool bottom = p.y() > r.bottom() - 9;
    if (p.x() < r.left() + 10)
        return top ? 5 : bottom ? 6 : 1;
    if (p.x() > r.right() - 9)
        return top ? 7 : bottom ? 8 : 2;
    return top ? 3 : bottom ? 4 : 0;
}

// The cursor is set on every call, even without a button; the resize needs the left button and the
// usual drag distance.
void UCDisplayFrame::resizeParent(QMouseEvent* event)
{
    const QPoint local = event->localPos().toPoint();
    if (mResizeParentPress == QPoint(0, 0))
        mResizeParentPress = local;
    switch (getMouseResizeDirection(local)) {
    case 5:
    case 8:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case 6:
    case 7:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case 3:
    case 4:
        setCursor(Qt::SizeVerCursor);
        break;
    case 1:
    case 2:
        setCursor(Qt::SizeHorCursor);
        break;
    default:
        setCursor(Qt::ArrowCursor);
        break;
    }
    if (!mMainWindow || !(event->buttons() & Qt::LeftButton)
        || (local - mResizeParentPress).manhattanLength() < QApplication::startDragDistance())
        return;
    const QPoint p = mMainWindow->mapFromGlobal(event->screenPos().toPoint());
    mMainWindow->resize(mMainWindow->width() + p.x() - mResizeParentPress.x(),
                        mMainWindow->height() + p.y() - mResizeParentPress.y());
    // Moving the starting point along makes later moves add just the new distance instead of the
    // whole way again.
    mResizeParentPress = p;
}

// Sets where the grid lies in the tab. A one-channel tab uses all of it. Otherwise a given size is
// taken from the top-left corner, and without keep the visible bars are cut off the sides.
void UCDisplayFrame::setLayoutGeometry(bool keep, QSize size)
{
    if (!mLayout)
        return;
    const QRect r = rect();
    if (mIsOneChannel) {
        mLayout->setGeometry(r);
        return;
    }
    QRect g = r;
    if (!size.isEmpty()) {
        g = QRect(r.topLeft(), size);
    } else if (keep) {
        emit signalLeftBarVisible();
        emit signalRightBarVisible();
        emit signalBottomBarVisible();
    } else {
        // A call with neither size nor keep returns to the unzoomed grid, so the zoom marks and
        // any pan position are dropped too.
        mIsLayoutZoomed = false;
        mIsHighZoom = false;
        mLayout->setMousePos(QPoint(-1, -1));
    }
    if (!keep) {
        // The signals serve as questions: the answer is the return value of the connected slot.
        // setLeft moves the left edge alone, so a bar 200 wide makes the grid narrower and does
        // not push it to the right.
        if (emit signalLeftBarVisible())
            g.setLeft(emit signalLeftBarGeometry().width());
        if (emit signalRightBarVisible())
            g.setRight(g.right() - emit signalRightBarGeometry().width());
        if (emit signalBottomBarVisible())
            g.setBottom(r.bottom() - emit signalBottomBarGeometry().height());
    }
    mLayout->setGeometry(g);
}

QRect UCDisplayFrame::getLayoutGeometry() const
{
    return mLayout ? mLayout->getGeometry() : QRect();
}

// Stores the point from which mouseMoveEvent measures the next pan. Without keep, the width of a
// visible left bar is taken off first.
void UCDisplayFrame::setLayoutMousePos(QPoint pos, bool keep)
{
    if (!mLayout)
        return;
    if (!keep && emit signalLeftBarVisible())
        pos.rx() -= emit signalLeftBarGeometry().width();
    mLayout->setMousePos(pos);
}
