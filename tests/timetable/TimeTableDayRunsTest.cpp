/*
 * Checks how the 1440 type bytes of a day, one for each minute on the clock, become record bars
 * with a start and an end. Each test sets a time zone first, builds the bytes from ranges of first
 * minute, last minute and type, and compares the bars with expected ones. The plain rules run in a
 * zone without clock changes. The other tests use a day of 23 hours and one of 25, where a
 * minute's number no longer equals the time elapsed since midnight.
 */
#include "TimeTableWidgetFixture.h"
#include "UCTimeTableDayRuns.h"

namespace {

struct Bar {
    int type;
    QDateTime start;
    QDateTime end;
};

// The builder wants unsigned bytes while QByteArray holds char, hence the cast. Without a window
// the two limits stay invalid and are not meant to be used.
std::vector<RecordDataItem> runsOf(const QByteArray& types, const QDateTime& base, bool windowed = false,
                                   const QDateTime& from = QDateTime(), const QDateTime& to = QDateTime())
{
    return UCTimeTableDayRuns::build(reinterpret_cast<const quint8*>(types.constData()), base, windowed, from, to);
}

void expectBars(const std::vector<RecordDataItem>& runs, const std::vector<Bar>& bars, const char* what)
{
    // The size is asserted before the loop because the loop indexes runs by the length of bars. A
    // failed assertion leaves only this helper, and the calling test goes on.
    ASSERT_EQ(runs.size(), bars.size()) << what;
    for (size_t i = 0; i < bars.size(); ++i) {
        EXPECT_EQ(runs[i].type, bars[i].type) << what << " #" << i;
        EXPECT_EQ(runs[i].startDateTime, bars[i].start) << what << " #" << i;
        EXPECT_EQ(runs[i].endDateTime, bars[i].end) << what << " #" << i;
    }
}

} // namespace

TEST(TimeTableDayRuns, RunsOfEqualMinutes)
{
    // Local time without clock changes, so minute n starts exactly n * 60 seconds after midnight.
    ZoneGuard zone("UTC0");
    const QDate d(2024, 6, 14);
    auto at = [d](int h, int m, int s) { return QDateTime(d, QTime(h, m, s), Qt::LocalTime); };
    const struct {
        const char* what;
        QByteArray types;
        std::vector<Bar> bars;
    } cases[] = {
        {"a gap ends a bar", minutes({{0, 1, 1}, {3, 4, 2}}),
         {{1, at(0, 0, 0), at(0, 1, 59)}, {2, at(0, 3, 0), at(0, 4, 59)}}},
        {"a change of type ends one bar and starts the next", minutes({{600, 601, 1}, {602, 603, 11}}),
         {{1, at(10, 0, 0), at(10, 1, 59)}, {11, at(10, 2, 0), at(10, 3, 59)}}},
        {"a bar to the end of the day", minutes({{1380, 1439, 1}}), {{1, at(23, 0, 0), at(23, 59, 59)}}},
        {"the last minute alone", minutes({{1439, 1439, 2}}), {{2, at(23, 59, 0), at(23, 59, 59)}}},
        {"the whole day", minutes({{0, 1439, 3}}), {{3, at(0, 0, 0), at(23, 59, 59)}}},
        {"nothing recorded", minutes({}), {}},
        {"a byte above 127 is a negative type", minutes({{5, 5, 0x81}, {6, 6, 4}}),
         {{-127, at(0, 5, 0), at(0, 5, 59)}, {4, at(0, 6, 0), at(0, 6, 59)}}},
    };
    // A run from minute a to minute b starts at second 0 of a and ends at second 59 of b: minutes
    // 0 to 1 give 00:00:00 to 00:01:59. Type 0 means no recording. The byte 0x81 is 129 unsigned
    // and becomes -127 as a signed type.
    for (const auto& c : cases)
        expectBars(runsOf(c.types, at(0, 0, 0)), c.bars, c.what);

    // A window takes only the minutes inside it.
    expectBars(runsOf(minutes({{590, 620, 1}}), at(0, 0, 0), true, at(10, 0, 0), at(10, 59, 59)),
               {{1, at(10, 0, 0), at(10, 20, 59)}}, "window");
    EXPECT_TRUE(UCTimeTableDayRuns::build(nullptr, at(0, 0, 0)).empty());
}

TEST(TimeTableDayRuns, ClocksGoingForwardSkipTheMissingHour)
{
    // The guard comes before any localAt call, since local times are worked out in the zone in
    // force at that moment.
    ZoneGuard zone(kEuropeZone);
    const QDateTime base = localAt(2024, 3, 31);
    ASSERT_FALSE(base.isDaylightTime());
    // The bytes of 02:00 to 02:59 cannot belong to a minute of that day.
    const QByteArray types = minutes({{0, 119, 1}, {120, 179, 2}, {180, 1439, 1}});
    // 01:59:59 is followed directly by 03:00:00, so minutes 119 and 180 are neighbours. The type 2
    // bytes between them drop out and one bar remains, 23 hours long less one second.
    const auto runs = runsOf(types, base);
    expectBars(runs, {{1, base, localAt(2024, 3, 31, 23, 59, 59)}}, "whole day");
    EXPECT_EQ(runs.front().startDateTime.secsTo(runs.front().endDateTime), 23 * 3600 - 1);

    // The hour after the change starts at 03:00 on the clock; the last hour belongs to the day,
    // also when only minutes inside the day are taken.
    const QDateTime dayEnd = localAt(2024, 3, 31, 23, 59, 59);
    // Minute 180 starts two hours after midnight on this day. Counting 180 elapsed minutes would
    // give 04:00 instead, and minute 1380 would land on the next day's midnight and fall out of
    // the window.
    const struct {
        const char* what;
        bool windowed;
    } roads[] = {{"folder", false}, {"file", true}};
    for (const auto& road : roads) {
        expectBars(runsOf(minutes({{180, 181, 1}, {1380, 1439, 2}}), base, road.windowed, base, dayEnd),
                   {{1, localAt(2024, 3, 31, 3, 0, 0), localAt(2024, 3, 31, 3, 1, 59)},
                    {2, localAt(2024, 3, 31, 23, 0, 0), dayEnd}},
                   road.what);
    }
}

TEST(TimeTableDayRuns, ClocksGoingBackReadTheRepeatedHourTwice)
{
    ZoneGuard zone(kEuropeZone);
    const QDateTime base = localAt(2024, 10, 27);
    ASSERT_TRUE(base.isDaylightTime());
    const QDateTime change = base.addSecs(3 * 3600); // 02:00 for the second time
    ASSERT_FALSE(change.isDaylightTime());
    ASSERT_EQ(change.time(), QTime(2, 0));

    const auto runs = runsOf(minutes({{0, 1439, 1}}), base);
    // The type is the same throughout, yet the bar is split at the change, where the clock jumps
    // back from 02:59:59 to 02:00:00.
    expectBars(runs, {{1, base, change.addSecs(-1)}, {1, change, localAt(2024, 10, 27, 23, 59, 59)}}, "whole day");
    EXPECT_TRUE(runs[0].endDateTime.isDaylightTime()); // the first 02:59:59
    EXPECT_EQ(runs[0].endDateTime.time(), QTime(2, 59, 59));
    EXPECT_EQ(base.secsTo(runs[1].endDateTime), 25 * 3600 - 1);

    // A recording in the repeated hour shows in both of its passes.
    const auto repeated = runsOf(minutes({{150, 151, 3}}), base);
    ASSERT_EQ(repeated.size(), 2u);
    // Minute 150 is 02:30. It first comes 9000 seconds after midnight and again 3600 seconds
    // later.
    EXPECT_EQ(repeated[0].startDateTime, base.addSecs(150 * 60));
    EXPECT_EQ(repeated[1].startDateTime, base.addSecs(150 * 60 + 3600));
    EXPECT_EQ(repeated[1].startDateTime.time(), QTime(2, 30));
    for (const auto& r : repeated)
        EXPECT_EQ(r.startDateTime.secsTo(r.endDateTime), 119);
}
