// A timeline view inside a stand-in for the time-table widget, with its inner state open to tests.
#pragma once

#include "UCTimeTableGraphicsLineItem.h"
#include "UCTimeTableGraphicsTextItem.h"
#include "UCTimeTableGraphicsView.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Relays the view's signals as the time-table widget does, and counts the mouse events that the
// view lets through.
class TimelineParent : public QWidget
{
    Q_OBJECT
public:
    // Grows when the view ignores a mouse event, because Qt then offers that event to the parent
    // widget.
    int moves = 0;
    int releases = 0;

signals:
    // Each signal here repeats the view signal of the same name through a connection made in
    // makeView, so a test can listen at the parent.
    void signalRequestThumb();
    void signalSetPlayTime();
    void signalRequestBackupIndicatorMoved();
    void signalStartEndTimeExtension();

protected:
    void mouseMoveEvent(QMouseEvent* e) override
    {
        ++moves;
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        ++releases;
        e->accept();
    }
};

// The using lines make inherited members public under their own names, so tests read and write the
// view's real state and not a copy.
class ViewProbe : public UCTimeTableGraphicsView
{
public:
    using UCTimeTableGraphicsView::UCTimeTableGraphicsView;
    using UCTimeTableGraphicsView::mAllRecordDataList;
    using UCTimeTableGraphicsView::mAnimationDuration;
    using UCTimeTableGraphicsView::mAnimationGroup;
    using UCTimeTableGraphicsView::mAnimationGroup2;
    using UCTimeTableGraphicsView::mBaseRect;
    using UCTimeTableGraphicsView::mClock;
    using UCTimeTableGraphicsView::mDisplayItemList;
    using UCTimeTableGraphicsView::mEndDateTime;
    using UCTimeTableGraphicsView::mIsSecondLevel;
    using UCTimeTableGraphicsView::mLastWheelDelta;
    using UCTimeTableGraphicsView::mLastWheelTime;
    using UCTimeTableGraphicsView::mLevel;
    using UCTimeTableGraphicsView::mPrevDisplayItemList;
    using UCTimeTableGraphicsView::mRecordDataList;
    using UCTimeTableGraphicsView::mStartDateTime;
    using UCTimeTableGraphicsView::mZoomCenter;
    using UCTimeTableGraphicsView::mZoomDirection;
    using UCTimeTableGraphicsView::viewRect;
    using UCTimeTableGraphicsView::visibleRect;
};

// The time defaults to midnight, and local time is set explicitly: at(2024, 6, 14, 10) is ten
// o'clock in the zone of the machine.
inline QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

// The parent owns the view as its Qt child, and view is a borrowed pointer that is valid while the
// parent lives. A test has to call makeView before it uses view, which starts as null.
class TimelineTest : public ::testing::Test
{
protected:
    // The form's view: 125 pixels high, horizontal scroll bar always on, here without a frame so
    // that scene and viewport share their x.
    void makeView(int width)
    {
        // A repeated call within one test replaces the parent and deletes the old view with it.
        // Bar and marker pointers taken before are then dangling, and the new view starts without
        // records.
        parent = std::make_unique<TimelineParent>();
        parent->resize(width, 125);
        view = new ViewProbe(parent.get());
        QObject::connect(view, &UCTimeTableGraphicsView::signalRequestThumb, parent.get(),
                         &TimelineParent::signalRequestThumb);
        QObject::connect(view, &UCTimeTableGraphicsView::signalSetPlayTime, parent.get(),
                         &TimelineParent::signalSetPlayTime);
        QObject::connect(view, &UCTimeTableGraphicsView::signalRequestBackupIndicatorMoved, parent.get(),
                         &TimelineParent::signalRequestBackupIndicatorMoved);
        QObject::connect(view, &UCTimeTableGraphicsView::signalStartEndTimeExtension, parent.get(),
                         &TimelineParent::signalStartEndTimeExtension);
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view->setGeometry(0, 0, width, 125);
        parent->show();
        // Pending show and resize events are handled here, so the view has its size before a test
        // asks for a scale.
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // The view drops its content while it still exists, then the parent deletes it. Tests that
        // call destroy themselves cause a second call here, so destroy has to cope with an emptied
        // view.
        if (view)
            view->destroy();
        parent.reset();
    }

    // Runs both animation groups to their end, as the event loop would.
    void finishAnimations()
    {
        if (view->mAnimationGroup && view->mAnimationGroup->state() == QAbstractAnimation::Running)
            view->mAnimationGroup->setCurrentTime(view->mAnimationGroup->totalDuration());
        // This group is checked after the first has ended, so it is also finished if the end of
        // the first started it.
        if (view->mAnimationGroup2 && view->mAnimationGroup2->state() == QAbstractAnimation::Running)
            view->mAnimationGroup2->setCurrentTime(view->mAnimationGroup2->totalDuration());
    }

    template <class T>
    std::vector<T*> itemsOf() const
    {
        std::vector<T*> out;
        const auto items = view->scene()->items(Qt::AscendingOrder);
        for (QGraphicsItem* item : items)
            if (auto* t = dynamic_cast<T*>(item))
                out.push_back(t);
        return out;
    }

    // Record bars are the 5-pixel rectangles of the marker line band.
    std::vector<QGraphicsRectItem*> bars() const
    {
        std::vector<QGraphicsRectItem*> out;
        for (QGraphicsRectItem* r : itemsOf<QGraphicsRectItem>())
            if (r->rect().height() == 5)
                out.push_back(r);
        return out;
    }

    std::vector<DisplayItem*> majors() const
    {
        std::vector<DisplayItem*> out;
        // Depth 0 is the main scale, while ticks carry the depth passed to calcSubMarker. The list
        // keeps ownership, so the pointers must not be used after it is cleared or rebuilt.
        for (const auto& item : view->mDisplayItemList)
            if (item->depth == 0)
                out.push_back(item.get());
        return out;
    }

    static RecordDataItem* record(int type, QDateTime start, QDateTime end)
    {
        auto* item = new RecordDataItem;
        item->type = type;
        item->startDateTime = start;
        item->endDateTime = end;
        return item;
    }

    std::unique_ptr<TimelineParent> parent;
    ViewProbe* view = nullptr;
};
