/*
 * Checks the time scale: which marker level a span gets at a given width, where major and minor
 * markers fall, their colours, and how pixels and times convert. reset picks the level, then
 * builds and draws the markers. Because drawing alters some of them, tests of the raw scale clear
 * the list and call calcMarker or calcSubMarker, which add to it. Position lookups and record bars
 * depend on that list, so with an empty scale they fail or draw nothing.
 */
#include "TimelineFixture.h"

#include "CConfiguration.h"
#include "SettingsGuard.h"

#include <cmath>

namespace {

struct BrandingGuard : SettingsGuard
{
    // The guard receives both global settings, so it has to be created before a test overwrites
    // them.
    BrandingGuard() : SettingsGuard(configuration.oemCode, configuration.SKIN) {}
};

} // namespace

using Level = DisplayItem::MARKERLEVEL;

TEST_F(TimelineTest, LevelFollowsSpanAndSceneWidth)
{
    // The n in the comments matches one slot per 15 pixels: 1000 / 15 gives 66 and 600 / 15 gives
    // 40. The level is the finest whose steps fit the slots. An hour has 60 minutes, which fit
    // into 66, while 15 March to 20 July has over 120 days and falls back to months.
    const struct {
        int width;
        QDateTime start;
        QDateTime end;
        Level level;
    } cases[] = {
        {1000, at(2024, 6, 14), at(2024, 6, 15, 23, 59, 59), DisplayItem::LEVEL_HOUR}, // n 66: 47 hours fit
        {600, at(2024, 6, 14), at(2024, 6, 15, 23, 59, 59), DisplayItem::LEVEL_DAY},   // n 40: 47 hours do not
        {1000, at(2024, 6, 14, 10), at(2024, 6, 14, 10, 1), DisplayItem::LEVEL_SECOND},
        {1000, at(2024, 6, 14, 10), at(2024, 6, 14, 11), DisplayItem::LEVEL_MINUTE},
        {1000, at(2024, 3, 15), at(2024, 7, 20), DisplayItem::LEVEL_MONTH},
        {600, at(2020, 1, 1), at(2024, 1, 1), DisplayItem::LEVEL_NONE}, // 48 months, 40 slots
    };
    for (const auto& c : cases) {
        makeView(c.width);
        view->reset(c.start, c.end, false);
        EXPECT_EQ(view->mLevel, c.level) << c.width << " " << c.start.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(view->calcBaseLevel(), c.level);
        view->destroy();
    }
}

TEST_F(TimelineTest, TwoDaysAtHourLevelCountFromOneHourIn)
{
    makeView(1000);
    view->reset(at(2024, 6, 14), at(2024, 6, 15), true);
    ASSERT_EQ(view->mLevel, DisplayItem::LEVEL_HOUR);
    // Drawing demotes some markers; look at the scale as computed.
    view->mDisplayItemList.clear();
    view->calcMarker();
    const auto m = majors();
    ASSERT_GT(m.size(), 40u);
    // S is 01:00 of the first day; every hour is one step of the scene width times an hour of span.
    const double step = 1000.0 * 3600 / 172799;
    const QDateTime s = at(2024, 6, 14, 1);
    for (DisplayItem* item : m) {
        // k can be negative: midnight of the first day gives -1 and x 0, while 01:00 gives 0 and x
        // 20.83.
        const qint64 k = s.secsTo(item->dateTime) / 3600;
        EXPECT_EQ(s.secsTo(item->dateTime) % 3600, 0);
        EXPECT_NEAR(item->x, step + k * step, 1e-6);
        EXPECT_EQ(item->height, 25);
        EXPECT_EQ(item->level, DisplayItem::LEVEL_HOUR);
        EXPECT_EQ(item->spacing, static_cast<int>(step));
    }
    // The first marker has to lie at or left of the edge, or the leftmost pixels would have no
    // time.
    EXPECT_LE(m.front()->x, 0 + 1e-6);
    // Markers are made for the visible stretch and beyond it.
    EXPECT_GE(m.back()->x, 1000);
}

TEST_F(TimelineTest, DayLevelWithoutWholeDaysBetweenMakesNoMarkers)
{
    makeView(600);
    view->reset(at(2024, 6, 14), at(2024, 6, 15), true);
    EXPECT_EQ(view->mLevel, DisplayItem::LEVEL_DAY);
    // The one midnight strictly inside the span is that of 15 June, which is not enough for a
    // scale of days.
    EXPECT_TRUE(view->mDisplayItemList.empty());
    QDateTime a, b;
    EXPECT_FALSE(view->getStartEndMarkerTime(a, b));
    EXPECT_FALSE(a.isValid());
}

TEST_F(TimelineTest, MonthMarkersAreEvenlySpaced)
{
    makeView(1000);
    view->reset(at(2024, 3, 15), at(2024, 7, 20), true);
    ASSERT_EQ(view->mLevel, DisplayItem::LEVEL_MONTH);
    const auto m = majors();
    ASSERT_GE(m.size(), 4u);
    const QDateTime expected[] = {at(2024, 4, 1), at(2024, 5, 1), at(2024, 6, 1), at(2024, 7, 1)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m[i]->dateTime, expected[i]);
    // April has 30 days and May 31, yet both get the same width. A day is therefore slightly
    // narrower in a longer month, and one factor cannot convert times over the whole scale.
    const double step = m[1]->x - m[0]->x;
    EXPECT_NEAR(m[2]->x - m[1]->x, step, 1e-6);
    EXPECT_NEAR(m[3]->x - m[2]->x, step, 1e-6);
    // Minor day markers lie between the months and come before the month they lead to.
    bool minorBeforeApril = false;
    for (const auto& item : view->mDisplayItemList) {
        if (item.get() == m[0])
            break;
        // The loop stops at the April marker, so a tick counts here only if it is listed ahead of
        // it.
        minorBeforeApril = minorBeforeApril || (item->depth == 1 && item->level == DisplayItem::LEVEL_DAY);
    }
    EXPECT_TRUE(minorBeforeApril);
}

TEST_F(TimelineTest, SpanLongerThanTheSlotsShowsNothing)
{
    makeView(600);
    // The record lies inside the span, yet without markers there is no scale to place its bar on.
    view->appendRecordDataList(record(1, at(2021, 5, 1), at(2021, 5, 2)));
    view->reset(at(2020, 1, 1), at(2024, 1, 1), true);
    EXPECT_EQ(view->mLevel, DisplayItem::LEVEL_NONE);
    EXPECT_TRUE(view->mDisplayItemList.empty());
    EXPECT_TRUE(bars().empty());
}

TEST_F(TimelineTest, DegenerateSpansDrawNoMarkers)
{
    makeView(1000);
    // Invalid, equal, reversed and half-set spans all have to end in an empty scale, on which a
    // position has no time.
    const struct {
        QDateTime start;
        QDateTime end;
    } cases[] = {
        {QDateTime(), QDateTime()},
        {at(2024, 6, 15, 10), at(2024, 6, 15, 10)},
        {at(2024, 6, 15, 12), at(2024, 6, 15, 10)},
        {at(2024, 6, 15), QDateTime()},
    };
    for (const auto& c : cases) {
        view->reset(c.start, c.end, false);
        EXPECT_TRUE(view->mDisplayItemList.empty());
        QDateTime t;
        EXPECT_FALSE(view->getTimeByPos(QPoint(500, 10), t));
    }
}

TEST_F(TimelineTest, MajorMarkerColoursFollowBrandingAndSkin)
{
    BrandingGuard guard;
    // The first two rows show the brand code winning over the skin. Code 210 with skin 2 has
    // colours of its own, while code 0 with skin 2 gets the same pair as code 200 with skin 0.
    const struct {
        int oem;
        int skin;
        QColor base;
        QColor highlight;
    } cases[] = {
        {840, 1, QColor(20, 95, 120, 240), QColor(33, 167, 211, 240)},  // solvane before skin
        {210, 2, QColor(177, 150, 28, 200), QColor(252, 210, 13, 240)}, // lumis
        {0, 1, QColor(24, 93, 136, 240), QColor(35, 144, 212, 240)},
        {0, 2, QColor(160, 45, 5, 220), QColor(250, 90, 30, 240)},
        {200, 0, QColor(160, 45, 5, 220), QColor(250, 90, 30, 240)},
    };
    makeView(1000);
    for (const auto& c : cases) {
        // Colours are stored in the markers when these are made, so the settings have to change
        // before calcMarker runs.
        configuration.oemCode = c.oem;
        configuration.SKIN = c.skin;
        view->reset(at(2024, 6, 14), at(2024, 6, 15), true);
        view->mDisplayItemList.clear();
        view->calcMarker();
        const auto m = majors();
        ASSERT_GT(m.size(), 2u);
        // At hour level the first marker is always highlighted, so is the first of a new day.
        for (DisplayItem* item : m) {
            const bool newDay = item == m.front() || item->dateTime.time() == QTime(0, 0);
            EXPECT_EQ(item->color, newDay ? c.highlight : c.base)
                << c.oem << " " << item->dateTime.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST_F(TimelineTest, DayLevelHighlightsTheFirstOfAMonth)
{
    BrandingGuard guard;
    configuration.oemCode = 0;
    configuration.SKIN = 0;
    makeView(1000);
    view->reset(at(2024, 5, 20), at(2024, 6, 10), true);
    ASSERT_EQ(view->mLevel, DisplayItem::LEVEL_DAY);
    view->mDisplayItemList.clear();
    view->calcMarker();
    const auto m = majors();
    ASSERT_GT(m.size(), 15u);
    const QColor base(160, 45, 5, 220);
    const QColor highlight(250, 90, 30, 240);
    // Unlike at hour level, a marker gets no highlight here just for being the first.
    for (DisplayItem* item : m)
        EXPECT_EQ(item->color, item->dateTime.date().day() == 1 ? highlight : base)
            << item->dateTime.toString(Qt::ISODate).toStdString();
}

TEST_F(TimelineTest, DayTicksOfAMonthSkipToMultiplesOfTheInterval)
{
    makeView(1000);
    view->mDisplayItemList.clear();
    // March between two month markers 400 pixels apart: room for 24 ticks, 31 days: every 3 days.
    view->calcSubMarker(at(2024, 3, 1), at(2024, 4, 1), 0, 400, 7.5, DisplayItem::LEVEL_DAY, 1);
    // The multiples of 3 from 3 to 30 give 10 ticks, which cut the 400 pixels into 11 equal gaps
    // of about 36.36. The ticks are spread evenly and not by exact time, which would put 3 March
    // near 25.8.
    const double w = 400.0 / 11;
    ASSERT_EQ(view->mDisplayItemList.size(), 10u);
    for (size_t j = 0; j < 10; ++j) {
        const DisplayItem& item = *view->mDisplayItemList[j];
        EXPECT_EQ(item.dateTime, at(2024, 3, 3 * static_cast<int>(j + 1)));
        EXPECT_NEAR(item.x, w * (j + 1), 1e-9);
        EXPECT_EQ(item.depth, 1);
        EXPECT_EQ(item.height, 7.5);
        EXPECT_EQ(item.level, DisplayItem::LEVEL_DAY);
        EXPECT_EQ(item.color, QColor(180, 180, 180, 120));
        EXPECT_EQ(item.spacing, static_cast<int>(w));
    }
}

TEST_F(TimelineTest, MinuteTicksOfAnHourStopAtTheirRoom)
{
    makeView(1000);
    view->mDisplayItemList.clear();
    view->calcSubMarker(at(2024, 6, 14, 10), at(2024, 6, 14, 11), 100, 700, 7.5, DisplayItem::LEVEL_MINUTE, 1);
    // The 600 pixels hold 12 steps of 5 minutes at 50 pixels each. Ticks run from 10:05 to 10:55,
    // since both ends of the interval are left out.
    ASSERT_EQ(view->mDisplayItemList.size(), 11u);
    for (size_t j = 0; j < 11; ++j) {
        EXPECT_EQ(view->mDisplayItemList[j]->dateTime, at(2024, 6, 14, 10, 5 * static_cast<int>(j + 1)));
        EXPECT_NEAR(view->mDisplayItemList[j]->x, 100 + 50.0 * (j + 1), 1e-9);
    }
    EXPECT_FALSE(view->mIsSecondLevel);
}

TEST_F(TimelineTest, SubMarkersNestWhereThereIsRoom)
{
    makeView(1000);
    // Counts leave out both ends: 24 hours at 600 pixels give 23 ticks, 25 pixels apart. At 300
    // pixels an hour would get 12.5, so the step grows to 3 hours and the 7 ticks from 03:00 to
    // 21:00 lie 37.5 pixels apart.
    const struct {
        QDateTime from;
        QDateTime to;
        double width;
        Level level;
        int depth;
        size_t count;      // markers made, all depths
        bool secondLevel;  // one tick per second chosen last
    } cases[] = {
        // One hour 1,000 pixels wide: 59 minute ticks, too close for seconds between them.
        {at(2024, 6, 14, 10), at(2024, 6, 14, 11), 1000, DisplayItem::LEVEL_MINUTE, 1, 59, false},
        // One minute over 1,000 pixels: a tick per second.
        {at(2024, 6, 14, 10), at(2024, 6, 14, 10, 1), 1000, DisplayItem::LEVEL_SECOND, 1, 59, true},
        // Depth beyond the level number makes nothing.
        {at(2024, 6, 14, 10), at(2024, 6, 14, 11), 1000, DisplayItem::LEVEL_DAY, 3, 0, false},
        // Too narrow: no room.
        {at(2024, 6, 14, 10), at(2024, 6, 14, 11), 40, DisplayItem::LEVEL_MINUTE, 1, 0, false},
        // A day at 600 pixels: a tick per hour; at 300 pixels every 3 hours.
        {at(2024, 6, 14), at(2024, 6, 15), 600, DisplayItem::LEVEL_HOUR, 1, 23, false},
        {at(2024, 6, 14), at(2024, 6, 15), 300, DisplayItem::LEVEL_HOUR, 1, 7, false},
        // Backwards or empty intervals make nothing.
        {at(2024, 6, 14, 11), at(2024, 6, 14, 10), 1000, DisplayItem::LEVEL_MINUTE, 1, 0, false},
        {at(2024, 6, 14, 10), at(2024, 6, 14, 10), 1000, DisplayItem::LEVEL_SECOND, 1, 0, false},
    };
    for (const auto& c : cases) {
        // Markers are added to what the list holds, and a flag left true by the per-second case
        // could carry over, so both are reset for each case.
        view->mDisplayItemList.clear();
        view->mIsSecondLevel = false;
        view->calcSubMarker(c.from, c.to, 0, c.width, 7.5, c.level, c.depth);
        EXPECT_EQ(view->mDisplayItemList.size(), c.count) << c.width << " level " << c.level;
        EXPECT_EQ(view->mIsSecondLevel, c.secondLevel) << c.width << " level " << c.level;
        // Starting at 1 keeps empty lists out of the loop. Strictly rising times also rule out
        // duplicates.
        for (size_t i = 1; i < view->mDisplayItemList.size(); ++i)
            EXPECT_LT(view->mDisplayItemList[i - 1]->dateTime, view->mDisplayItemList[i]->dateTime);
    }
}

TEST_F(TimelineTest, PositionsAndTimesConvertWithinTheMarkers)
{
    makeView(1200);
    // A minute over 1,200 pixels: one second marker every 20 pixels from x 0.
    view->reset(at(2024, 6, 14, 10), at(2024, 6, 14, 10, 1), false);
    ASSERT_EQ(view->mLevel, DisplayItem::LEVEL_SECOND);
    ASSERT_EQ(view->mDisplayItemList.front()->x, 0);

    QDateTime t;
    EXPECT_TRUE(view->getTimeByPos(QPoint(40, 10), t));
    EXPECT_EQ(t, at(2024, 6, 14, 10, 0, 2));
    // 59 / 20 is 2.95 seconds, which is cut to 2.
    EXPECT_TRUE(view->getTimeByPos(QPoint(59, 10), t));
    EXPECT_EQ(t, at(2024, 6, 14, 10, 0, 2)); // truncated toward the marker on the left
    // The time is emptied first, so the check below shows that a failed call stores no valid time.
    t = QDateTime();
    EXPECT_FALSE(view->getTimeByPos(QPoint(-1, 10), t));
    EXPECT_FALSE(t.isValid());
    const double last = view->mDisplayItemList.back()->x;
    EXPECT_FALSE(view->getTimeByPos(view->mapFromScene(QPointF(last + 5, 10)), t));
    EXPECT_FALSE(t.isValid());

    QPoint p(0, 7);
    EXPECT_TRUE(view->getPosByTime(at(2024, 6, 14, 10, 0, 30), p));
    // 30 seconds at 20 pixels each give x 600, and the y of 7 that was passed in is kept.
    EXPECT_EQ(p, view->mapFromScene(QPointF(600, 7)));
    p = QPoint(3, 3);
    EXPECT_FALSE(view->getPosByTime(at(2024, 6, 14, 9, 59, 59), p));
    EXPECT_EQ(p, QPoint(3, 3));

    QDateTime first, lastTime;
    ASSERT_TRUE(view->getStartEndMarkerTime(first, lastTime));
    EXPECT_EQ(first, at(2024, 6, 14, 10));
    // The end is compared with the last marker and not with 10:01, as markers may lie beyond the
    // visible stretch.
    EXPECT_EQ(lastTime, view->mDisplayItemList.back()->dateTime);
}
