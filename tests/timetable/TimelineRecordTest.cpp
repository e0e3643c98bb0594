/*
 * Checks how recorded stretches become bars on the timeline, and how a position or a time leads
 * back to a record type. A test fills one of the view's two record lists and then calls reset or
 * updateTimetable, because bars are placed on the current time scale and need its markers. Drawing
 * stores the bar's rectangle in its record, even for a bar outside the visible stretch. Clearing
 * and span changes are judged by the lists, markers and signals that result.
 */
#include "TimelineFixture.h"

#include <QSignalSpy>

class TimelineRecordTest : public TimelineTest
{
protected:
    // Null stands for no bar as well as for several, so asserting the result also catches bars
    // left over from an earlier draw.
    QGraphicsRectItem* onlyBar() const
    {
        const auto b = bars();
        return b.size() == 1 ? b.front() : nullptr;
    }
};

TEST_F(TimelineRecordTest, BarWidthFollowsTheScaleWithOnePixelAtLeast)
{
    // Two hours over 1,200 pixels: one hour is 600 pixels.
    makeView(1200);
    view->appendRecordDataList(record(2, at(2024, 6, 14, 10), at(2024, 6, 14, 10, 0, 59)));
    view->reset(at(2024, 6, 14, 9, 30), at(2024, 6, 14, 11, 30), false);
    QGraphicsRectItem* bar = onlyBar();
    ASSERT_TRUE(bar);
    // 59 seconds at 600 pixels an hour come to about 9.83 pixels, and the fraction is kept.
    EXPECT_NEAR(bar->rect().width(), 59.0 / 3600 * 600, 1e-6);
    EXPECT_EQ(bar->rect().y(), 9);
    EXPECT_EQ(bar->rect().height(), 5);
    EXPECT_NEAR(bar->rect().x(), 300, 1e-6); // half an hour after the start
    EXPECT_EQ(bar->brush().color(), QColor(0, 255, 0, 255));
    EXPECT_DOUBLE_EQ(bar->opacity(), 0.7);
    EXPECT_EQ(view->mRecordDataList.front()->rect, bar->rect());

    // Two days over 1,000 pixels: a minute is a third of a pixel.
    makeView(1000);
    view->appendRecordDataList(record(2, at(2024, 6, 14, 10), at(2024, 6, 14, 10, 0, 59)));
    // With true the span covers whole days, up to 23:59:59 of the second. 59 seconds then take
    // about 0.34 pixels, and the bar is widened to 1 so that it stays visible.
    view->reset(at(2024, 6, 14), at(2024, 6, 15), true);
    bar = onlyBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->rect().width(), 1);
}

TEST_F(TimelineRecordTest, BrushByRecordType)
{
    makeView(1000);
    const QColor yellow(255, 255, 0, 255), green(0, 255, 0, 255), orange(255, 128, 0, 255), red(255, 0, 0, 255);
    // Types 11 to 13 repeat the colours of 1 to 3 in a dense pattern, and 14 is dense red. The
    // values 4, 20 and -3 all end up as solid red.
    const struct {
        int type;
        QColor color;
        Qt::BrushStyle pattern;
    } cases[] = {
        {1, yellow, Qt::SolidPattern},   {2, green, Qt::SolidPattern},    {3, orange, Qt::SolidPattern},
        {11, yellow, Qt::Dense2Pattern}, {12, green, Qt::Dense2Pattern},  {13, orange, Qt::Dense2Pattern},
        {14, red, Qt::Dense2Pattern},    {4, red, Qt::SolidPattern},      {20, red, Qt::SolidPattern},
        {-3, red, Qt::SolidPattern},
    };
    for (const auto& c : cases) {
        // Without this, bars of earlier rounds would pile up and onlyBar would return null. The
        // argument false picks the first list.
        view->clearRecordDataList(false);
        view->appendRecordDataList(record(c.type, at(2024, 6, 14, 10), at(2024, 6, 14, 12)));
        view->reset(at(2024, 6, 14), at(2024, 6, 15), true);
        QGraphicsRectItem* bar = onlyBar();
        ASSERT_TRUE(bar) << c.type;
        EXPECT_EQ(bar->brush().color(), c.color) << c.type;
        EXPECT_EQ(bar->brush().style(), c.pattern) << c.type;
        // The outline is a solid cosmetic line of the same colour.
        EXPECT_EQ(bar->pen().brush().style(), Qt::SolidPattern) << c.type;
        EXPECT_EQ(bar->pen().color(), c.color) << c.type;
        EXPECT_EQ(bar->pen().widthF(), 0) << c.type;
        EXPECT_EQ(bar->pen().capStyle(), Qt::SquareCap) << c.type;
        EXPECT_EQ(bar->pen().joinStyle(), Qt::BevelJoin) << c.type;
    }
}

TEST_F(TimelineRecordTest, SecondListDrawsLowerAndFainter)
{
    makeView(1000);
    view->appendAllRecordDataList(record(1, at(2024, 6, 14, 10), at(2024, 6, 14, 12)));
    view->reset(at(2024, 6, 14), at(2024, 6, 15), true);
    QGraphicsRectItem* bar = onlyBar();
    ASSERT_TRUE(bar);
    // Bars of the first list fill rows 9 to 14, so one starting at 20 can share their time without
    // covering them.
    EXPECT_EQ(bar->rect().y(), 20);
    EXPECT_DOUBLE_EQ(bar->opacity(), 0.3);
    QDateTime a, b;
    EXPECT_FALSE(view->getStartEndRecTime(a, b)); // only the first list counts
}

TEST_F(TimelineRecordTest, BarsOutsideTheVisibleStretchKeepTheirPlaceButAreNotDrawn)
{
    makeView(1000);
    view->reset(at(2024, 6, 14), at(2024, 6, 15), true);
    // A tenth of 48 hours is 4.8 hours, so the view ends near 04:48 on the first day. The record
    // at 01:00 falls inside, the one at 20:00 on the next day far outside.
    view->setTableZoomInOut(10, QPoint(0, 10), false); // shows the first tenth of the span
    view->appendRecordDataList(record(1, at(2024, 6, 15, 20), at(2024, 6, 15, 21)));
    view->appendRecordDataList(record(2, at(2024, 6, 14, 1), at(2024, 6, 14, 2)));
    view->updateTimetable();
    const auto drawn = bars();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn.front()->brush().color(), QColor(0, 255, 0, 255));
    const QRectF far = view->mRecordDataList.front()->rect;
    EXPECT_GT(far.x(), view->visibleRect().right());
    EXPECT_GT(far.width(), 1);
}

TEST_F(TimelineRecordTest, RecordTypeUnderAPosition)
{
    makeView(1000);
    RecordDataItem::RECTYPE type = RecordDataItem::REC_MOTION;
    view->appendRecordDataList(record(1, at(2024, 6, 14, 6), at(2024, 6, 14, 12)));
    view->appendRecordDataList(record(3, at(2024, 6, 14, 10), at(2024, 6, 14, 14)));
    view->reset(at(2024, 6, 14), at(2024, 6, 15), true);
    QPoint p(0, 0);
    ASSERT_TRUE(view->getPosByTime(at(2024, 6, 14, 11), p));
    EXPECT_TRUE(view->getRecByPos(QPoint(p.x(), 0), type));
    EXPECT_EQ(type, 3); // the later of two overlapping bars
    ASSERT_TRUE(view->getPosByTime(at(2024, 6, 14, 8), p));
    EXPECT_TRUE(view->getRecByPos(QPoint(p.x(), 77), type)); // only x counts
    EXPECT_EQ(type, 1);
    ASSERT_TRUE(view->getPosByTime(at(2024, 6, 15, 8), p));
    // A miss also sets type to 0, so an earlier answer cannot linger.
    EXPECT_FALSE(view->getRecByPos(p, type));
    EXPECT_EQ(type, 0);

    // 12:00 ends the first record but lies inside the second, which wins again. 06:00 shows that
    // the start belongs to a record, and one second past 14:00 is a miss.
    EXPECT_TRUE(view->getRecByTime(at(2024, 6, 14, 12), type));
    EXPECT_EQ(type, 3);
    EXPECT_TRUE(view->getRecByTime(at(2024, 6, 14, 6), type));
    EXPECT_EQ(type, 1);
    EXPECT_FALSE(view->getRecByTime(at(2024, 6, 14, 14, 0, 1), type));
    EXPECT_EQ(type, 0);

    QDateTime first, last;
    ASSERT_TRUE(view->getStartEndRecTime(first, last));
    EXPECT_EQ(first, at(2024, 6, 14, 6));
    EXPECT_EQ(last, at(2024, 6, 14, 14));

    // Without markers nothing is answered and type is left alone.
    view->reset(at(2024, 6, 14), at(2024, 6, 14), false);
    // The empty span removes the markers, though both records are still listed. The new value
    // shows that these failures, unlike a plain miss, do not write to type.
    type = RecordDataItem::REC_SENSOR;
    EXPECT_FALSE(view->getRecByPos(QPoint(10, 0), type));
    EXPECT_FALSE(view->getRecByTime(at(2024, 6, 14, 8), type));
    EXPECT_EQ(type, RecordDataItem::REC_SENSOR);
}

TEST_F(TimelineRecordTest, ClearingByDayAndByList)
{
    makeView(1000);
    QSignalSpy cleared(view, &UCTimeTableGraphicsView::signalTameTableViewClear);
    view->appendRecordDataList(record(1, at(2024, 6, 14, 6), at(2024, 6, 14, 7)));
    view->appendRecordDataList(record(2, at(2024, 6, 15, 6), at(2024, 6, 15, 7)));
    view->appendRecordDataList(record(3, at(2024, 6, 14, 23), at(2024, 6, 15, 1)));
    view->appendAllRecordDataList(record(1, at(2024, 6, 14, 6), at(2024, 6, 14, 7)));
    // A null record must not stay in the list, where the size check below would count it.
    view->appendRecordDataList(nullptr);

    // The 12:00 in the argument does not matter, only its day. The record starting at 23:00 on the
    // 14th goes too, although it ends on the 15th, and false leaves the second list alone.
    view->clearRecordDataList(at(2024, 6, 14, 12), false);
    ASSERT_EQ(view->mRecordDataList.size(), 1u);
    EXPECT_EQ(view->mRecordDataList.front()->type, 2);
    EXPECT_EQ(view->mAllRecordDataList.size(), 1u);
    EXPECT_EQ(cleared.count(), 0);

    // Clearing a whole list emits the signal once, whereas clearing a day emitted nothing. Here
    // true picks the second list.
    view->clearRecordDataList(true);
    EXPECT_TRUE(view->mAllRecordDataList.empty());
    EXPECT_EQ(view->mRecordDataList.size(), 1u);
    EXPECT_EQ(cleared.count(), 1);
}

TEST_F(TimelineRecordTest, SpanChangeRedrawsOnlyWhenItCutsIntoTheMarkers)
{
    makeView(1000);
    view->reset(at(2024, 6, 1), at(2024, 6, 14), true);
    ASSERT_EQ(view->mLevel, DisplayItem::LEVEL_DAY);
    // The address serves as identity: a redraw builds new markers, so finding this pointer at the
    // front means that the old ones were kept.
    const DisplayItem* firstMarker = view->mDisplayItemList.front().get();

    // Encloses every marker: the span changes, the drawing stays.
    view->changeStartEndTime(at(2024, 5, 1, 12), at(2024, 7, 1, 12));
    EXPECT_EQ(view->mStartDateTime, at(2024, 5, 1));
    EXPECT_EQ(view->mEndDateTime, at(2024, 7, 1, 23, 59, 59));
    EXPECT_EQ(view->mDisplayItemList.front().get(), firstMarker);

    // Cuts into them: redrawn, at the old level although one day would call for hours.
    view->changeStartEndTime(at(2024, 6, 10), at(2024, 6, 10));
    EXPECT_EQ(view->mLevel, DisplayItem::LEVEL_DAY);
    EXPECT_EQ(view->calcBaseLevel(), DisplayItem::LEVEL_HOUR);
    // The span is now 10 June from 00:00 to 23:59:59. No further midnight lies inside it, so the
    // day level has nothing to mark.
    EXPECT_TRUE(view->mDisplayItemList.empty());

    // Without markers only the span changes.
    view->changeStartEndTime(at(2024, 3, 1), at(2024, 3, 2));
    EXPECT_EQ(view->mStartDateTime, at(2024, 3, 1));
    EXPECT_TRUE(view->mDisplayItemList.empty());
}

TEST_F(TimelineRecordTest, ClearShowsTwoDaysWithoutBars)
{
    makeView(1000);
    view->appendRecordDataList(record(1, at(2024, 6, 14, 6), at(2024, 6, 14, 7)));
    view->appendAllRecordDataList(record(1, at(2024, 6, 14, 6), at(2024, 6, 14, 7)));
    view->reset(at(2024, 6, 14), at(2024, 6, 15), true);
    QSignalSpy cleared(view, &UCTimeTableGraphicsView::signalTameTableViewClear);
    view->clear();
    EXPECT_EQ(cleared.count(), 3);
    const QDate today = QDate::currentDate();
    // The fallback span is yesterday and today as whole days, with markers but no bars.
    EXPECT_EQ(view->mStartDateTime, QDateTime(today.addDays(-1), QTime(0, 0)));
    EXPECT_EQ(view->mEndDateTime, QDateTime(today, QTime(23, 59, 59)));
    EXPECT_FALSE(view->mDisplayItemList.empty());
    EXPECT_TRUE(view->mRecordDataList.empty());
    EXPECT_TRUE(view->mAllRecordDataList.empty());
    EXPECT_TRUE(bars().empty());

    cleared.clear();
    view->destroy();
    EXPECT_EQ(cleared.count(), 2);
    EXPECT_TRUE(view->scene()->items().isEmpty());
    EXPECT_TRUE(view->mDisplayItemList.empty());
    EXPECT_TRUE(view->mPrevDisplayItemList.empty());
}

TEST_F(TimelineRecordTest, ASingleMarkerPlacesNoBars)
{
    makeView(1000);
    view->appendRecordDataList(record(1, at(2024, 6, 14, 6), at(2024, 6, 14, 7)));
    view->mDisplayItemList.clear();
    auto only = std::make_unique<DisplayItem>();
    only->dateTime = at(2024, 6, 14, 6);
    // The marker sits at the record's start, so that end could be placed, but the width needs a
    // second marker to give the pixels per second.
    only->x = 100;
    view->mDisplayItemList.push_back(std::move(only));
    // Whatever earlier steps drew is removed, so a bar found afterwards could only come from
    // drawRecordData.
    view->scene()->clear();
    view->drawRecordData();
    EXPECT_TRUE(bars().empty());
}
