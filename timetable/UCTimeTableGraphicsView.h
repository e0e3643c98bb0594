// The recording timeline under the player's tiles: a time span laid over a scene whose width is
// the zoom, with markers of the visible stretch, record bars and animated redraws.
#pragma once

#include "DisplayItem.h"
#include "RecordDataItem.h"

#include <QAbstractAnimation>
#include <QColor>
#include <QDateTime>
#include <QGraphicsView>
#include <QPoint>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>
#include <vector>

class QParallelAnimationGroup;
class UCTimeTableGraphicsLineItem;
class UCTimeTableGraphicsTextItem;

class UCTimeTableGraphicsView : public QGraphicsView
{
    Q_OBJECT
public:
    enum ANIMATION_TYPE : int {
        ANIMATION_MOVE = 1,
        ANIMATION_NEW = 2,
    };

    static const int mMarkerLineHeight;
    static const int mMarkerTextHeight;
    static const int mBottomRectHeight;
    static const int mScrollBarHeight;

    static const QColor mColorFramePen;
    static const QColor mColorFrameBrush;
    static const QColor mColorContRecBrush;
    static const QColor mColorEventRecBrush;
    static const QColor mColorMotionRecBrush;
    static const QColor mColorSensorRecBrush;

    explicit UCTimeTableGraphicsView(QWidget* parent = nullptr);
    ~UCTimeTableGraphicsView() override;

    // Scale and markers.
    DisplayItem::MARKERLEVEL calcBaseLevel();
    void calcMarker();
    void calcSubMarker(QDateTime from, QDateTime to, double x1, double x2, double height,
                       DisplayItem::MARKERLEVEL level, int depth);
    static int calcYearSpan(QDateTime a, QDateTime b);
    static int calcMonthSpan(QDateTime a, QDateTime b);
    static int calcDaySpan(QDateTime a, QDateTime b);
    static int calcHourSpan(QDateTime a, QDateTime b);
    static int calcMinuteSpan(QDateTime a, QDateTime b);
    static int calcSecondSpan(QDateTime a, QDateTime b);
    QDateTime calcStartDateTime(DisplayItem::MARKERLEVEL level, QDateTime t, double step);

    void getStartEndTime(QDateTime& start, QDateTime& end) const;
    bool getStartEndMarkerTime(QDateTime& first, QDateTime& last) const;
    // pos in viewport coordinates; both work for the visible stretch only.
    bool getTimeByPos(QPoint pos, QDateTime& time);
    bool getPosByTime(QDateTime time, QPoint& pos);
    bool isAvailableLive() const { return true; }

    // Drawing of markers and bands.
    void drawFrame();
    void drawMarker(int unused = 0);
    void getDrawMarkerItemModify(DisplayItem* marker, int unused = 0);
    QString getMarkerText(bool& odd, QDateTime time, int depth, DisplayItem::MARKERLEVEL level,
                          bool unused = false);
    QString getMarkerText(QDateTime time, DisplayItem::MARKERLEVEL level, bool unused = false);
    void addBottomRectItem(double x, double y, double w, double h, int* counter, int spacing);
    void addAnimationText(QParallelAnimationGroup* group, UCTimeTableGraphicsTextItem* text, bool appear);
    void addAnimationLine(QParallelAnimationGroup* group, UCTimeTableGraphicsLineItem* line,
                          ANIMATION_TYPE type, double x, double startX, double bottom, double length,
                          double oldLength);
    void decideDisplayItemAnimation(QDate date, QTime time, double x, ANIMATION_TYPE& type,
                                    double& oldX, double& oldHeight, QPointF& oldZoomCenter);

    // Record bars; the view owns appended items.
    void appendRecordDataList(RecordDataItem* item);
    void appendAllRecordDataList(RecordDataItem* item);
    void clearRecordDataList(bool all);
    void clearRecordDataList(QDateTime day, bool all);
    void drawRecordData();
    void drawRecordDataAll();
    bool getRecByPos(QPoint pos, RecordDataItem::RECTYPE& type);
    bool getRecByTime(QDateTime time, RecordDataItem::RECTYPE& type);
    bool getStartEndRecTime(QDateTime& first, QDateTime& last) const;

    // Span and redraw.
    void reset(QDateTime start, QDateTime end, bool wholeDays);
    void changeStartEndTime(QDateTime start, QDateTime end);
    void clear();
    void destroy();
    void updateTimetable();
    void setStartEndRecordTime(QDateTime, QDateTime) {}

    // Zoom by factor (> 0 in, <= 0 out) keeping the scene point under pos in place.
    void setTableZoomInOut(double factor, QPoint pos, bool fitAll);

    // Whether a time of the span lies within the visible stretch.
    bool isTimeInSight(const QDateTime& time) const;
    // Scrolls a zoomed timeline so that a time nearing the right edge, or lying outside the
    // visible stretch, stands near the left edge; true when it scrolled.
    bool keepTimeInSight(const QDateTime& time);

signals:
    void signalTameTableViewClear();
    // Raised for the time-table widget, which relays them as its own.
    void signalRequestThumb();
    void signalStartEndTimeExtension();
    void signalSetPlayTime();
    void signalRequestBackupIndicatorMoved();

public slots:
    void slotAnimationFinished();
    // Empty by design: of the zoom animation only its end needs work.
    void slotCurrentLoopChanged(int) {}
    void slotStateChanged(QAbstractAnimation::State, QAbstractAnimation::State) {}

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // Empty by design: the view has nothing of its own to close.
    void closeEvent(QCloseEvent*) override {}
    void scrollContentsBy(int dx, int dy) override;

    using DisplayList = std::vector<std::unique_ptr<DisplayItem>>;
    using RecordList = std::vector<std::unique_ptr<RecordDataItem>>;

    QDateTime mStartDateTime;
    QDateTime mEndDateTime;
    QRectF mSceneRect;
    QRectF mBaseRect;
    DisplayList mDisplayItemList;
    DisplayList mPrevDisplayItemList;
    RecordList mRecordDataList;
    RecordList mAllRecordDataList;
    QParallelAnimationGroup* mAnimationGroup = nullptr;
    QParallelAnimationGroup* mAnimationGroup2 = nullptr;
    QPointF mZoomCenter;
    int mAnimationDuration = 300;
    int mLastWheelDelta = 0;
    int mDragStartX = 0;
    bool mIsSecondLevel = false;
    DisplayItem::MARKERLEVEL mLevel = DisplayItem::LEVEL_MONTH;
    qint64 mLastWheelTime = 0;
    int mZoomDirection = 0;
    // Milliseconds since the epoch for the wheel's rate limit; replaceable so tests need not wait.
    std::function<qint64()> mClock;

    // The viewport's and the view's own rectangle mapped to the scene.
    QRectF visibleRect() const;
    QRectF viewRect() const;
    // Scene x of a time; the scene is linear in time over the span.
    double sceneXOfTime(const QDateTime& time) const;
    void ensureAnimationGroups();
    // Stops and empties both groups; lines still waiting for the second group are not in the
    // scene yet, so they are deleted here.
    void clearAnimationGroups();
    void deleteWaitingLines();
    void copyMarkersToPrevious();
    void drawRecordList(const RecordList& list, double top, double opacity);
    void zoomTo(double newWidth, QPoint anchor);
    void redrawVisible();
};
