// Area rectangle editor: drawing gestures, item bookkeeping and the exchanged list.
#include "DragRectWidget.h"

#include "DrawRectItem.h"
#include "OverlayDrag.h"

#include <QDragEnterEvent>
#include <QMouseEvent>

namespace {

// Decimal digits as yyyymmdd: 14 June 2024 becomes 20240614.
int packDate(const QDate& d)
{
    return d.year() * 10000 + d.month() * 100 + d.day();
}

// Decimal digits as hhmmss without leading zeros: 09:05:07 becomes 90507. An invalid QTime returns
// -1 for each part and so packs to -10101.
int packTime(const QTime& t)
{
    return t.hour() * 10000 + t.minute() * 100 + t.second();
}

} // namespace

DragRectWidget::DragRectWidget(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Without this Qt delivers none of the drag events handled below.
    setAcceptDrops(true);
    setAttribute(Qt::WA_TranslucentBackground);
}

// The rectangle being drawn is not in mItems until its release, so it is deleted separately. All
// are children of this widget too; deleting a child removes it from its parent, so none is deleted
// twice.
DragRectWidget::~DragRectWidget()
{
    delete mCurrentItem;
    qDeleteAll(mItems);
}

void DragRectWidget::mousePressEvent(QMouseEvent* event)
{
    mPressPoint = event->pos();
    // A second press before the release, for instance with another button, discards the unfinished
    // rectangle.
    delete mCurrentItem;
    mCurrentItem = new DrawRectItem(this);
    connect(mCurrentItem, &DrawRectItem::signalCloseButton, this, &DragRectWidget::slotCloseButton);
    connect(mCurrentItem, &DrawRectItem::signalTrackButton, this, &DragRectWidget::signalNewDragRect);
    mCurrentItem->setStyleSheet(QStringLiteral("background-color:rgba(33, 167, 211, 50%);"));
    // Only a preview of the number: the counter advances when the release keeps the rectangle, so
    // a discarded one leaves no gap.
    mCurrentItem->setText(QStringLiteral("no.%1").arg(mCounter));
    mCurrentItem->setAlignment(Qt::AlignCenter);
    // Nothing is drawn until the pointer moves; a plain click leaves an empty rectangle.
    mCurrentItem->setGeometry(QRect(mPressPoint, QSize(0, 0)));
    mCurrentItem->show();
    QWidget::mousePressEvent(event);
}

void DragRectWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !mCurrentItem)
        return;
    // Both corners are inclusive: from (10, 10) to (50, 40) is 41 x 31. Dragging up or left gives
    // a negative size, such as -39 for x from 50 to 10, and the release compares it with MIN_SIZE
    // as it is.
    const QRect r(mPressPoint, event->pos());
    mCurrentItem->setGeometry(r);
    mCurrentItem->setStoredGeometry(r);
}

void DragRectWidget::mouseReleaseEvent(QMouseEvent*)
{
    if (!mCurrentItem)
        return;
    DrawRectItem* item = mCurrentItem;
    // From here the item belongs either to mItems or to nobody; clearing the pointer first keeps
    // the next press from deleting a finished rectangle.
    mCurrentItem = nullptr;
    const QRect r = item->storedGeometry();
    if (r.width() >= MIN_SIZE && r.height() >= MIN_SIZE) {
        item->setNumber(mCounter);
        item->setStartTime(mCurrentTime);
        // Takes the geometry the widget really got, since setGeometry keeps to the widget's
        // minimum and maximum size.
        item->setStoredGeometry(item->geometry());
        mItems.append(item);
        ++mCounter;
    } else {
        delete item;
    }
}

void DragRectWidget::dragEnterEvent(QDragEnterEvent* event)
{
    OverlayDrag::acceptItemDrag(this, event);
}

void DragRectWidget::dragMoveEvent(QDragMoveEvent* event)
{
    OverlayDrag::acceptItemDrag(this, event);
}

// Drags are accepted for the cursor only; a drop changes nothing.
void DragRectWidget::dropEvent(QDropEvent*) {}

// Closing only stamps the end time; the item stays in mItems and is still reported by
// getDrawRectList.
void DragRectWidget::slotCloseButton(DrawRectItem* item)
{
    if (item)
        item->setEndTime(mCurrentTime);
}

// The list is a member refilled on each call: the caller must not delete it, and its contents last
// only until the next call.
QList<IDP_SELECTION_RECT>* DragRectWidget::getDrawRectList()
{
    mResultList.clear();
    for (DrawRectItem* item : qAsConst(mItems)) {
        const QRect g = item->storedGeometry();
        // Positions are reported in the parent's coordinates: with this widget at (100, 50), an
        // item at (10, 20) is reported at (110, 70).
        const QPoint topLeft = mapToParent(g.topLeft());
        IDP_SELECTION_RECT r;
        r.index = item->number();
        r.x = topLeft.x();
        r.y = topLeft.y();
        r.width = g.width();
        r.height = g.height();
        const QDateTime start = item->startTime();
        const QDateTime end = item->endTime();
        r.startDate = packDate(start.date());
        r.startTime = packTime(start.time());
        r.startMsec = start.time().msec();
        r.endDate = packDate(end.date());
        r.endTime = packTime(end.time());
        r.endMsec = end.time().msec();
        r.flag = false;
        mResultList.append(r);
    }
    return &mResultList;
}

// Matches entries to existing items by number and never creates an item, so entries without one
// are ignored. A null list matches nothing and hides all items, unless geometryOnly is set, in
// which case visibility and on-screen geometry stay untouched and only the stored geometry is
// updated.
void DragRectWidget::displayDrawRectList(QList<IDP_SELECTION_RECT>* list, bool geometryOnly)
{
    for (DrawRectItem* item : qAsConst(mItems)) {
        const IDP_SELECTION_RECT* found = nullptr;
        if (list) {
            for (const IDP_SELECTION_RECT& r : qAsConst(*list))
                if (r.index == item->number()) {
                    // The first entry with the number wins if the list repeats it.
                    found = &r;
                    break;
                }
        }
        if (!found) {
            if (!geometryOnly)
                item->hide();
            continue;
        }
        if (!geometryOnly)
            item->show();
        // An item marked as moved keeps its own position, but comes after the show() above, so it
        // still becomes visible.
        if (item->isMoved())
            continue;
        const QRect g(found->x, found->y, found->width, found->height);
        item->setStoredGeometry(g);
        if (!geometryOnly)
            item->setGeometry(g);
    }
}
