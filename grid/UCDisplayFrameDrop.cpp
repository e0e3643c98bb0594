// Drops onto the display tab: a view dragged inside the tab moves to another cell (swapping onto a
// cell, a new row or column at a cell's edge); text from elsewhere (read by CDropText) becomes
// queued requests to open sites, channels, favourites and backup files. Also the drag feedback and the pop-up reset that a
// drag entering the tab triggers.
#include "UCDisplayFrame.h"

#include "CDropText.h"
#include "GridCells.h"

#include "CConfiguration.h"
#include "IGridView.h"
#include "UCCell.h"
#include "UCUtility.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMutexLocker>
#include <QParallelAnimationGroup>
#include <QTimer>

void UCDisplayFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // A tab being torn down takes no drop.
    if (!mLayout) {
        event->ignore();
        return;
    }
    clearPopWidgets();
    setCursor(Qt::ClosedHandCursor);
    event->setDropAction(Qt::MoveAction);
    event->accept();
    mIsDragEnter = true;
    update();
    QWidget::dragEnterEvent(event);
}

void UCDisplayFrame::dragMoveEvent(QDragMoveEvent* event)
{
    if (!mLayout) {
        event->ignore();
        return;
    }
    setCursor(Qt::ClosedHandCursor);
    event->setDropAction(Qt::MoveAction);
    event->accept();
    mDragPos = event->posF().toPoint();
    update();
    QWidget::dragMoveEvent(event);
}

void UCDisplayFrame::dragLeaveEvent(QDragLeaveEvent* event)
{
    mIsDragEnter = false;
    // The views' drop highlights go with the drag.
    if (mLayout)
        mLayout->clearDragDraw();
    QWidget::dragLeaveEvent(event);
}

void UCDisplayFrame::dropEvent(QDropEvent* event)
{
    if (mFrameType == FRAME_TYPE_FIXED)
        return;
    mIsDragEnter = false;
    const bool own = event->source() == this || mOwnDragRunning;
    IDPWidget* dragged = mDragWidget;
    mDragWidget = nullptr;
    setCursor(Qt::ArrowCursor);
    update();
    if (!mLayout || !mAnimationGroup)
        return;
    const QMimeData* mime = event->mimeData();
    const QString text = mime ? mime->text() : QString();
    if (own) {
        if (!text.isEmpty())
            dropMove(event, text, dragged);
    } else if (mime) {
        dropRequests(event, CDropText::items(*mime));
    }
    // Also after an empty or refused drop: no view keeps its drop highlight.
    if (mLayout)
        mLayout->clearDragDraw();
    QWidget::dropEvent(event);
}

void UCDisplayFrame::dropMove(QDropEvent* event, const QString& text, IDPWidget* dragged)
{
    int fromRow = -1;
    int fromCol = -1;
    if (!CDropText::parseMoveText(text, fromRow, fromCol))
        return;
    // The drag ran its own event loop: a sequence or an open may have moved the dragged view
    // since the text was written, so its cell is looked up again.
    if (dragged && !mLayout->findSlot(dragged, fromCol, fromRow))
        return;
    int row = -1;
    int col = -1;
    IGridView* hit = nullptr;
    UCDisplayLayout::DIRECTION dir = UCDisplayLayout::DIRECTION_CENTER;
    if (!mLayout->findSlot(event->posF().toPoint(), row, col, hit, dir))
        return;
    mAnimationGroup->stop();
    mAnimationGroup->clear();
    if (dir == UCDisplayLayout::DIRECTION_CENTER) {
        if (mLayout->changeWidget(mAnimationGroup, fromRow, fromCol, row, col))
            mLayout->calcSize(mAnimationGroup, QEasingCurve::OutCubic);
        mAnimationGroup->start();
        emit signalCheckCleanGrid();
        return;
    }
    IGridView* moved = mLayout->getWidget(fromRow, fromCol);
    if (!moved)
        return;
    mLayout->clearWidget(moved, nullptr);
    const int rows = mLayout->mRowCount;
    const int cols = mLayout->mColumnCount;
    QPoint target(row, col);
    switch (dir) {
    case UCDisplayLayout::DIRECTION_LEFT:
        if (cols == 0)
            mLayout->addColumn(1);
        else
            mLayout->insertColumn(col, false);
        break;
    case UCDisplayLayout::DIRECTION_RIGHT:
        if (cols == 0) {
            mLayout->addColumn(1);
        } else {
            if (col < cols)
                mLayout->insertColumn(col + 1, false);
            else
                mLayout->addColumn(1);
            target = QPoint(row, col + 1);
        }
        break;
    case UCDisplayLayout::DIRECTION_TOP:
        if (rows == 0)
            mLayout->addRow(1);
        else
            mLayout->insertRow(row, false);
        break;
    case UCDisplayLayout::DIRECTION_BOTTOM:
        if (rows == 0) {
            mLayout->addRow(1);
        } else {
            if (row < rows)
                mLayout->insertRow(row + 1, false);
            else
                mLayout->addRow(1);
            target = QPoint(row + 1, col);
        }
        break;
    case UCDisplayLayout::DIRECTION_CENTER:
        break;
    }
    // A column or row opened inside a spanning view is covered by it; the view then takes the
    // first free cell instead of overlapping that view.
    const UCCell* cell = mLayout->getCell(target.x(), target.y());
    if (!cell || cell->mView || cell->mTakenBy) {
        QList<QPoint> reserved;
        target = takeCell(*mLayout, nullptr, 0, &reserved);
    }
    mLayout->calcSize(nullptr, QEasingCurve::OutCubic);
    mLayout->addWidget(moved, target.x(), target.y(), mAnimationGroup);
    mAnimationGroup->start();
    emit signalCheckCleanGrid();
}

void UCDisplayFrame::dropRequests(QDropEvent* event, const QList<DropItem>& items)
{
    const QPoint at = event->posF().toPoint();
    bool first = true;
    for (const DropItem& item : items) {
        if (item.right && !configuration.checkPermission(CConfiguration::PERM(item.right))) {
            // Requests queued before stay queued. Told once the drop has returned: the message's
            // own event loop would otherwise run those requests inside the drop, and hold up the
            // program the drag came from.
            QTimer::singleShot(0, this, [this] { mShowDialog(appName2, tr("Access is denied. You do not have permission."), 1); });
            return;
        }
        const QPoint point = first ? at : QPoint(-1, -1);
        first = false;
        switch (item.kind) {
        case DropItem::SITE:
            emit signalCreateSiteItem(item.id, point);
            break;
        case DropItem::SITE_PB:
            emit signalCreateSiteItemPB(item.id, point, item.date, item.time);
            break;
        case DropItem::CHANNEL:
            emit signalCreateChannelItem(item.id, item.channel, point);
            break;
        case DropItem::CHANNEL_PB:
            emit signalCreateChannelItemPB(item.id, item.channel, point, item.date, item.time);
            break;
        case DropItem::FAVORITE:
            emit signalCreateFavoriteChannelItem(item.id, item.channel, point);
            break;
        case DropItem::FILE:
            emit signalCreateFileItem(0, point, item.path, QDateTime(QDate(2010, 1, 1), QTime(0, 0, 0), Qt::LocalTime),
                                      item.channels);
            break;
        }
    }
    // The wait dialog only when something is to be opened: nothing would close it otherwise.
    if (!first)
        emit signalLoadingDialogOpen();
}

void UCDisplayFrame::clearPopWidgets()
{
    for (IDPWidget* view : qAsConst(mWidgetList)) {
        if (view->isPopScreen()) {
            view->setPopScreen(false, QRect());
            mPopupWidget = nullptr;
        }
        if (view->isFullScreen()) {
            view->setFullScreen(false, QRect());
            setGlwidgetStopDisplay(false, view);
            mFullScreenWidget = nullptr;
        }
    }
}

void UCDisplayFrame::slotCheckCleanGrid()
{
    if (!mLayout || !mAnimationGroup || !mLayout->cleanGrid())
        return;
    mAnimationGroup->stop();
    mAnimationGroup->clear();
    mLayout->calcSize(mAnimationGroup, QEasingCurve::OutCubic);
    mAnimationGroup->start();
}
