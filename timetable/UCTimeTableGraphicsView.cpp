// Construction, span operations, record bars and conversions of the timeline view. The scale is
// in UCTimeTableGraphicsViewScale.cpp, the drawing in ...Draw.cpp, zoom and scrolling in ...Zoom.cpp.
#include "UCTimeTableGraphicsView.h"

#include "UCTimeTableGraphicsLineItem.h"

#include <QAnimationGroup>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QParallelAnimationGroup>
#include <QPen>
#include <QPropertyAnimation>

#include <algorithm>

// Keeps the timeline's span, its markers and two lists of records, and rebuilds the scene from
// them. Redraws go in a fixed order: frame, marker calculation, marker drawing, record bars,
// because the frame empties the scene and the bars are scaled by the first and last marker. A
// reset, a redrawing span change and an update end by copying the markers, which the next drawing
// compares with its own to choose animations. Conversions between time and position interpolate
// between neighbouring markers, so they answer only within the marked stretch.
const int UCTimeTableGraphicsView::mMarkerLineHeight = 35;
const int UCTimeTableGraphicsView::mMarkerTextHeight = 45;
const int UCTimeTableGraphicsView::mBottomRectHeight = 30;
const int UCTimeTableGraphicsView::mScrollBarHeight = 15;

const QColor UCTimeTableGraphicsView::mColorFramePen(119, 119, 119, 255);
const QColor UCTimeTableGraphicsView::mColorFrameBrush(0, 0, 0, 255);
const QColor UCTimeTableGraphicsView::mColorContRecBrush(255, 255, 0, 255);
const QColor UCTimeTableGraphicsView::mColorEventRecBrush(255, 0, 0, 255);
const QColor UCTimeTableGraphicsView::mColorMotionRecBrush(0, 255, 0, 255);
const QColor UCTimeTableGraphicsView::mColorSensorRecBrush(255, 128, 0, 255);

namespace {

// Yesterday 00:00:00 through today 23:59:59.
void twoDays(QDateTime& start, QDateTime& end)
{
    // The clock is read once, so both ends come from the same date even if midnight passes in
    // between.
    const QDateTime now = QDateTime::currentDateTime();
    end = QDateTime(now.date(), QTime(23, 59, 59), Qt::LocalTime);
    start = QDateTime(now.date().addDays(-1), QTime(0, 0, 0), Qt::LocalTime);
}

} // namespace

UCTimeTableGraphicsView::UCTimeTableGraphicsView(QWidget* parent)
    : QGraphicsView(parent)
    , mClock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    twoDays(mStartDateTime, mEndDateTime);
    mLastWheelTime = mClock();
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setScene(new QGraphicsScene(this));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// The groups are created without a parent, so they are deleted by hand. The scene is a child of
// the view and outlives this body, so the groups are emptied while their targets still exist.
UCTimeTableGraphicsView::~UCTimeTableGraphicsView()
{
    clearAnimationGroups();
    delete mAnimationGroup;
    delete mAnimationGroup2;
}

QRectF UCTimeTableGraphicsView::visibleRect() const
{
    return mapToScene(viewport()->geometry()).boundingRect();
}

// The widget's own rectangle also takes in the frame and a shown scroll bar, so this can reach
// further than visibleRect().
QRectF UCTimeTableGraphicsView::viewRect() const
{
    return mapToScene(rect()).boundingRect();
}

void UCTimeTableGraphicsView::ensureAnimationGroups()
{
    if (!mAnimationGroup) {
        mAnimationGroup = new QParallelAnimationGroup;
        // Connected only when the group is created, so each finish runs the slot once; that slot
        // then starts the second group.
        connect(mAnimationGroup, &QAbstractAnimation::finished, this,
                &UCTimeTableGraphicsView::slotAnimationFinished);
        connect(mAnimationGroup, &QAbstractAnimation::currentLoopChanged, this,
                &UCTimeTableGraphicsView::slotCurrentLoopChanged);
        connect(mAnimationGroup, &QAbstractAnimation::stateChanged, this,
                &UCTimeTableGraphicsView::slotStateChanged);
    }
    if (!mAnimationGroup2)
        mAnimationGroup2 = new QParallelAnimationGroup;
}

// Animations do not own their targets, and a line outside the scene has no other owner, so it
// would leak when its animation is deleted.
void UCTimeTableGraphicsView::deleteWaitingLines()
{
    if (!mAnimationGroup2)
        return;
    for (int i = 0; i < mAnimationGroup2->animationCount(); ++i) {
        auto* animation = qobject_cast<QPropertyAnimation*>(mAnimationGroup2->animationAt(i));
        if (!animation)
            continue;
        // The target is null once the line has been destroyed, for example by clearing the scene;
        // the cast passes null on and the entry is skipped.
        auto* line = qobject_cast<UCTimeTableGraphicsLineItem*>(animation->targetObject());
        if (line && !line->scene())
            delete line;
    }
}

void UCTimeTableGraphicsView::clearAnimationGroups()
{
    // A group cleared while running would stay running, and a later start() would be ignored.
    if (mAnimationGroup) {
        mAnimationGroup->stop();
        mAnimationGroup->clear();
    }
    if (mAnimationGroup2) {
        mAnimationGroup2->stop();
        // Must come before clear(): the waiting lines can be reached only through the animations
        // that clear() deletes.
        deleteWaitingLines();
        mAnimationGroup2->clear();
    }
}

// Deep copies are made because the current list stays in use, while the previous one has to
// survive its next clear().
void UCTimeTableGraphicsView::copyMarkersToPrevious()
{
    mPrevDisplayItemList.clear();
    mPrevDisplayItemList.reserve(mDisplayItemList.size());
    for (const auto& item : mDisplayItemList)
        mPrevDisplayItemList.push_back(std::make_unique<DisplayItem>(*item));
}

void UCTimeTableGraphicsView::getStartEndTime(QDateTime& start, QDateTime& end) const
{
    start = mStartDateTime;
    end = mEndDateTime;
}

bool UCTimeTableGraphicsView::getStartEndMarkerTime(QDateTime& first, QDateTime& last) const
{
    if (mDisplayItemList.empty())
        return false;
    first = mDisplayItemList.front()->dateTime;
    last = mDisplayItemList.back()->dateTime;
    return true;
}

// With markers at x 100 for 10:00:00 and x 160 for 11:00:00, scene x 115 gives 3600 * 15 / 60 =
// 900 seconds, so 10:15:00. The range test implies b.x > a.x, so the division is never by zero. A
// position on the last marker or beyond is not found.
bool UCTimeTableGraphicsView::getTimeByPos(QPoint pos, QDateTime& time)
{
    const double sx = mapToScene(pos).x();
    for (size_t i = 0; i + 1 < mDisplayItemList.size(); ++i) {
        const DisplayItem& a = *mDisplayItemList[i];
        const DisplayItem& b = *mDisplayItemList[i + 1];
        if (a.x <= sx && sx < b.x) {
            const qint64 q = static_cast<qint64>(a.dateTime.secsTo(b.dateTime) * (sx - a.x) / (b.x - a.x));
            time = a.dateTime.addSecs(q);
            return time.isValid();
        }
    }
    return false;
}

// The inverse of getTimeByPos. The y of pos is an input: it goes through the scene mapping with
// the computed x, so the caller sets it first. When no marker pair encloses the time, pos is left
// untouched.
bool UCTimeTableGraphicsView::getPosByTime(QDateTime time, QPoint& pos)
{
    for (size_t i = 0; i + 1 < mDisplayItemList.size(); ++i) {
        const DisplayItem& a = *mDisplayItemList[i];
        const DisplayItem& b = *mDisplayItemList[i + 1];
        if (a.dateTime <= time && time < b.dateTime) {
            const int x = static_cast<int>(a.x + (b.x - a.x) * a.dateTime.secsTo(time) / a.dateTime.secsTo(b.dateTime));
            pos = mapFromScene(QPointF(x, pos.y()));
            return true;
        }
    }
    return false;
}

// Takes ownership, so the same pointer must not be appended twice. Nothing is drawn until the next
// call that draws the records.
void UCTimeTableGraphicsView::appendRecordDataList(RecordDataItem* item)
{
    if (item)
        mRecordDataList.emplace_back(item);
}

void UCTimeTableGraphicsView::appendAllRecordDataList(RecordDataItem* item)
{
    if (item)
        mAllRecordDataList.emplace_back(item);
}

// Bars already in the scene stay there until the next redraw; only the data is dropped here.
void UCTimeTableGraphicsView::clearRecordDataList(bool all)
{
    (all ? mAllRecordDataList : mRecordDataList).clear();
    emit signalTameTableViewClear();
}

// The start date alone decides: a record from 23:50 to 00:10 goes with the day it starts on.
// Unlike the other overload, this one raises no signal.
void UCTimeTableGraphicsView::clearRecordDataList(QDateTime day, bool all)
{
    RecordList& list = all ? mAllRecordDataList : mRecordDataList;
    const QDate date = day.date();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::unique_ptr<RecordDataItem>& item) {
                                  return item->startDateTime.date() == date;
                              }),
               list.end());
}

// Bars are 5 high, so the strips cover scene y 9 to 14 and 20 to 25 and do not overlap.
void UCTimeTableGraphicsView::drawRecordData()
{
    drawRecordList(mRecordDataList, 9, 0.7);
    drawRecordDataAll();
}

void UCTimeTableGraphicsView::drawRecordDataAll()
{
    drawRecordList(mAllRecordDataList, 20, 0.3);
}

// Places each record on the straight line through the first and last marker. With 00:00 at x 0 and
// the next 00:00 at x 1440, a record starting at 06:00 gets 1440 * 21600 / 86400 = 360. Times
// outside the markers are extrapolated.
void UCTimeTableGraphicsView::drawRecordList(const RecordList& list, double top, double opacity)
{
    if (mDisplayItemList.empty())
        return;
    const DisplayItem& a = *mDisplayItemList.front();
    const DisplayItem& b = *mDisplayItemList.back();
    const qint64 total = a.dateTime.secsTo(b.dateTime);
    // A single marker (or markers of one time) gives no scale to place bars by.
    if (total == 0)
        return;
    auto xOf = [&](const QDateTime& t) { return a.x + (b.x - a.x) * a.dateTime.secsTo(t) / total; };
    const QRectF v = visibleRect();
    for (const auto& item : list) {
        const double x1 = xOf(item->startDateTime);
        const double x2 = xOf(item->endDateTime);
        // Stored before the sight test, so that getRecByPos can also match bars that are not
        // drawn. The minimum width of 1 keeps very short records visible.
        item->rect = QRectF(x1, top, std::max(1.0, x2 - x1), 5);
        if (!(x1 <= v.x() + v.width() && x1 + item->rect.width() >= v.x()))
            continue;
        QColor color;
        Qt::BrushStyle pattern = Qt::SolidPattern;
        switch (item->type) {
        case RecordDataItem::REC_CONTINUOUS: color = mColorContRecBrush; break;
        case RecordDataItem::REC_MOTION: color = mColorMotionRecBrush; break;
        case RecordDataItem::REC_SENSOR: color = mColorSensorRecBrush; break;
        case RecordDataItem::REC_CONTINUOUS_HATCHED: color = mColorContRecBrush; pattern = Qt::Dense2Pattern; break;
        case RecordDataItem::REC_MOTION_HATCHED: color = mColorMotionRecBrush; pattern = Qt::Dense2Pattern; break;
        case RecordDataItem::REC_SENSOR_HATCHED: color = mColorSensorRecBrush; pattern = Qt::Dense2Pattern; break;
        case RecordDataItem::REC_EVENT_HATCHED: color = mColorEventRecBrush; pattern = Qt::Dense2Pattern; break;
        // Types without a case of their own take the solid event colour.
        default: color = mColorEventRecBrush; break;
        }
        QGraphicsRectItem* bar = scene()->addRect(item->rect, QPen(QBrush(color, Qt::SolidPattern), 0,
                                                                   Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin),
                                                  QBrush(color, pattern));
        bar->setOpacity(opacity);
    }
}

// Only the x of pos counts, since each bar is tested at its own top edge. Where bars overlap, the
// one appended last wins. The rectangles date from the last drawing of the records.
bool UCTimeTableGraphicsView::getRecByPos(QPoint pos, RecordDataItem::RECTYPE& type)
{
    if (mDisplayItemList.empty())
        return false;
    const double sx = mapToScene(pos).x();
    type = RecordDataItem::REC_NONE;
    bool found = false;
    for (const auto& item : mRecordDataList) {
        if (item->rect.contains(QPointF(sx, item->rect.top()))) {
            type = static_cast<RecordDataItem::RECTYPE>(item->type);
            found = true;
        }
    }
    return found;
}

// Both ends of a record count as inside, and the last match wins. Without markers the answer is
// false, although the search itself uses none.
bool UCTimeTableGraphicsView::getRecByTime(QDateTime time, RecordDataItem::RECTYPE& type)
{
    if (mDisplayItemList.empty())
        return false;
    type = RecordDataItem::REC_NONE;
    bool found = false;
    for (const auto& item : mRecordDataList) {
        if (item->startDateTime <= time && time <= item->endDateTime) {
            type = static_cast<RecordDataItem::RECTYPE>(item->type);
            found = true;
        }
    }
    return found;
}

// Takes the ends by list order, not by comparing times, so records have to be appended in
// chronological order.
bool UCTimeTableGraphicsView::getStartEndRecTime(QDateTime& first, QDateTime& last) const
{
    if (mRecordDataList.empty())
        return false;
    first = mRecordDataList.front()->startDateTime;
    last = mRecordDataList.back()->endDateTime;
    return true;
}

void UCTimeTableGraphicsView::reset(QDateTime start, QDateTime end, bool wholeDays)
{
    // A span from the 5th 14:20 to the 6th 09:00 becomes the 5th 00:00:00 to the 6th 23:59:59.
    if (wholeDays) {
        start.setTime(QTime(0, 0, 0));
        end.setTime(QTime(23, 59, 59));
    }
    mStartDateTime = start;
    mEndDateTime = end;
    scene()->clear();
    mDisplayItemList.clear();
    mLevel = calcBaseLevel();
    drawFrame();
    calcMarker();
    drawMarker();
    drawRecordData();
    // Has to follow drawMarker(): copied earlier, every marker would find itself in the previous
    // list and be animated as a move.
    copyMarkersToPrevious();
}

// Always widens to whole days. Without markers only the span is stored, and mLevel is not
// recalculated in either case.
void UCTimeTableGraphicsView::changeStartEndTime(QDateTime start, QDateTime end)
{
    start.setTime(QTime(0, 0, 0));
    end.setTime(QTime(23, 59, 59));
    mStartDateTime = start;
    mEndDateTime = end;
    if (mDisplayItemList.empty())
        return;
    // A span that still encloses every marker keeps the drawing as it is.
    if (start < mDisplayItemList.front()->dateTime && mDisplayItemList.back()->dateTime < end)
        return;
    // The comparison above is strict, so a first or last marker standing exactly on a new end also
    // leads to this redraw.
    scene()->clear();
    mDisplayItemList.clear();
    drawFrame();
    calcMarker();
    drawMarker();
    drawRecordData();
    copyMarkersToPrevious();
}

void UCTimeTableGraphicsView::clear()
{
    twoDays(mStartDateTime, mEndDateTime);
    clearRecordDataList(false);
    clearRecordDataList(true);
    scene()->clear();
    mDisplayItemList.clear();
    mLevel = calcBaseLevel();
    drawFrame();
    calcMarker();
    drawMarker();
    emit signalTameTableViewClear();
}

// The animations are stopped before the scene deletes the items they act on. Nothing is drawn
// afterwards, so the scene stays empty.
void UCTimeTableGraphicsView::destroy()
{
    clearAnimationGroups();
    scene()->clear();
    mDisplayItemList.clear();
    mPrevDisplayItemList.clear();
    clearRecordDataList(false);
    clearRecordDataList(true);
}

// Keeps the span and the records; the old items are removed by drawFrame().
void UCTimeTableGraphicsView::updateTimetable()
{
    mDisplayItemList.clear();
    mLevel = calcBaseLevel();
    drawFrame();
    calcMarker();
    drawMarker();
    drawRecordData();
    copyMarkersToPrevious();
}
