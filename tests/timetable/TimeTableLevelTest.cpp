/*
 * Checks the date arithmetic behind the markers of the time table, and the pixel stepping built on
 * it. Tables of inputs and expected results cover rounding to the next multiple of a unit, the
 * marker texts and the crossing into a new enclosing unit. These use static functions; the last
 * test needs an object with state, so a probe subclass sets level, width and count before each
 * call. Refused input is checked as well: it gives an invalid QDateTime and leaves the output
 * argument as it was.
 */
#include "UCTimeTableLevel.h"

#include <gtest/gtest.h>

namespace {

using L = UCTimeTableLevel;

// Fields left out are zero, so a bare date means the first second of that day, which is what
// rounding to days, months or hours must return.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

class LevelProbe : public UCTimeTableLevel
{
public:
    // Writes the three inherited fields directly, so a test can combine values, such as a width of
    // zero, without going through the code that normally fills them.
    void set(int level, double width, int count)
    {
        mLevel = level;
        mUnitWidth = width;
        mUnitCount = count;
    }
};

} // namespace

TEST(TimeTableLevel, NextDateTimeRoundsToMultiples)
{
    // The result is the next multiple of n after the time, with all smaller fields zeroed: 10:20
    // with n = 3 hours gives 12:00, and 23:20 gives 24:00, which is midnight of the next day. Days
    // and months restart at 1 when the multiple doesn't fit.
    const struct {
        QDateTime time;
        L::UNIT_LEVEL level;
        int n;
        // Matters for days near the end of a month: from the 24th with n = 3 it decides between
        // the 27th and the 1st of the next month. In mid-month it changes nothing, as the step
        // from the 12th to the 15th shows.
        bool wrapEarly;
        QDateTime expected;
    } cases[] = {
        {at(2024, 3, 12, 10, 20), L::LEVEL_DAY, 5, false, at(2024, 3, 15)},
        {at(2024, 3, 28, 10, 20), L::LEVEL_DAY, 5, false, at(2024, 4, 1)},      // day below n
        {at(2024, 3, 24), L::LEVEL_DAY, 3, false, at(2024, 3, 27)},              // 27 is kept late
        {at(2024, 3, 24), L::LEVEL_DAY, 3, true, at(2024, 4, 1)},                // or wraps early
        {at(2024, 3, 20), L::LEVEL_DAY, 10, false, at(2024, 4, 1)},              // 30 always wraps
        {at(2024, 3, 12), L::LEVEL_DAY, 15, true, at(2024, 3, 15)},
        {at(2024, 5, 20), L::LEVEL_MONTH, 3, false, at(2024, 6, 1)},
        {at(2023, 10, 20), L::LEVEL_MONTH, 3, false, at(2024, 1, 1)},            // month below n
        {at(2024, 11, 5), L::LEVEL_MONTH, 3, false, at(2025, 1, 1)},
        {at(2024, 3, 12, 10, 20), L::LEVEL_HOUR, 3, false, at(2024, 3, 12, 12)},
        {at(2024, 3, 12, 23, 20), L::LEVEL_HOUR, 3, false, at(2024, 3, 13, 0)},
        {at(2024, 3, 12, 10, 20, 30), L::LEVEL_MINUTE, 15, false, at(2024, 3, 12, 10, 30)},
        {at(2024, 3, 12, 10, 20, 33), L::LEVEL_SECOND, 10, false, at(2024, 3, 12, 10, 20, 40)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(L::getNextDateTime(c.time, c.level, c.n, c.wrapEarly), c.expected)
            << c.time.toString(Qt::ISODate).toStdString() << " level " << c.level << " n " << c.n;
}

TEST(TimeTableLevel, NextDateTimeWithoutAUsableStepIsInvalid)
{
    // A year has no multiple to round to, so even a count of 1 is refused; so is a number cast to
    // the enum that is none of the handled levels.
    EXPECT_FALSE(L::getNextDateTime(at(2024, 3, 12), L::LEVEL_YEAR, 1, false).isValid());
    EXPECT_FALSE(L::getNextDateTime(at(2024, 3, 12), static_cast<L::UNIT_LEVEL>(3), 1, false).isValid());
    // A count of zero would divide by zero.
    for (L::UNIT_LEVEL level : {L::LEVEL_MONTH, L::LEVEL_DAY, L::LEVEL_HOUR, L::LEVEL_MINUTE, L::LEVEL_SECOND}) {
        EXPECT_FALSE(L::getNextDateTime(at(2024, 3, 12), level, 0, false).isValid()) << level;
        // Negative counts are refused like zero, whatever the early-wrap flag says.
        EXPECT_FALSE(L::getNextDateTime(at(2024, 3, 12), level, -2, true).isValid()) << level;
    }
}

TEST(TimeTableLevel, MarkerTextsByLevelAndForm)
{
    const QDateTime t = at(2024, 3, 15, 9, 41, 7);
    // Form 2 names the level's own unit. Form 1 does the same, or names a coarser unit when f1 is
    // set. Form 0 names what encloses the marker: for minutes at 9:41 that is "Mar 15, 2024 9",
    // and with f1 one unit less, "Mar 15, 2024". Other forms and unknown levels give an empty
    // text.
    const struct {
        L::UNIT_LEVEL level;
        int form;
        bool f1;
        bool f2;
        const char* expected;
    } cases[] = {
        {L::LEVEL_YEAR, 2, false, false, "2024"},
        {L::LEVEL_MONTH, 2, false, false, "Mar"},
        {L::LEVEL_DAY, 2, true, false, "15d"},
        {L::LEVEL_HOUR, 2, false, false, "9h"},
        {L::LEVEL_MINUTE, 2, false, false, "41m"},
        {L::LEVEL_SECOND, 2, false, false, "7s"},
        {L::LEVEL_YEAR, 1, true, false, "2024"},
        {L::LEVEL_MONTH, 1, true, false, "Mar/2024"},
        {L::LEVEL_MONTH, 1, true, true, "Mar"}, // f2 cancels coarse
        {L::LEVEL_DAY, 1, true, false, "Mar"},
        {L::LEVEL_DAY, 1, false, false, "15d"},
        {L::LEVEL_HOUR, 1, true, false, "9h"},
        {L::LEVEL_MINUTE, 1, true, false, "9h"},
        {L::LEVEL_MINUTE, 1, false, false, "41m"},
        {L::LEVEL_SECOND, 1, true, false, "41m"},
        {L::LEVEL_SECOND, 1, false, true, "7s"},
        {L::LEVEL_YEAR, 0, false, false, ""},
        {L::LEVEL_MONTH, 0, true, false, ""},
        {L::LEVEL_MONTH, 0, false, false, "2024"},
        {L::LEVEL_DAY, 0, true, false, "2024"},
        {L::LEVEL_DAY, 0, false, false, "Mar/2024"},
        {L::LEVEL_HOUR, 0, true, false, "Mar, 2024"},
        {L::LEVEL_HOUR, 0, false, false, "Mar 15, 2024"},
        {L::LEVEL_MINUTE, 0, true, false, "Mar 15, 2024"},
        {L::LEVEL_MINUTE, 0, false, false, "Mar 15, 2024 9"},
        {L::LEVEL_SECOND, 0, true, false, "Mar 15, 2024 9"},
        {L::LEVEL_SECOND, 0, false, false, "Mar 15, 2024 9:41"},
        {L::LEVEL_SECOND, 3, false, false, ""},
        {static_cast<L::UNIT_LEVEL>(64), 2, false, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(L::getMarkerText(t, c.level, c.form, c.f1, c.f2).toStdString(), c.expected)
            << "level " << c.level << " form " << c.form << " f1 " << c.f1 << " f2 " << c.f2;
}

TEST(TimeTableLevel, ChangeOfEnclosingUnit)
{
    // The enclosing unit is the next larger one: a day for hours, an hour for minutes, a month for
    // days. From 10:05:59 to 10:06:00 the minute changes, so the seconds level reports true, while
    // 10:05:01 to 10:05:59 does not.
    const struct {
        QDateTime last;
        QDateTime time;
        L::UNIT_LEVEL level;
        bool changed;
    } cases[] = {
        {at(2024, 3, 15, 23, 59, 59), at(2024, 3, 16), L::LEVEL_HOUR, true},
        {at(2024, 3, 15, 10), at(2024, 3, 15, 11), L::LEVEL_HOUR, false},
        {at(2024, 3, 15, 10, 5), at(2024, 3, 15, 11, 5), L::LEVEL_MINUTE, true},
        {at(2024, 3, 15, 10, 5, 1), at(2024, 3, 15, 10, 5, 59), L::LEVEL_SECOND, false},
        {at(2024, 3, 15, 10, 5, 59), at(2024, 3, 15, 10, 6), L::LEVEL_SECOND, true},
        {at(2024, 3, 15), at(2024, 4, 15), L::LEVEL_DAY, true},
        {at(2024, 3, 1), at(2024, 3, 31), L::LEVEL_DAY, false},
        {at(2024, 3, 1), at(2025, 3, 1), L::LEVEL_DAY, true}, // same month of another year
        {at(2024, 3, 1), at(2024, 12, 1), L::LEVEL_MONTH, false},
        {at(2024, 12, 31), at(2025, 1, 1), L::LEVEL_MONTH, true},
        {at(2024, 12, 31), at(2025, 1, 1), L::LEVEL_YEAR, false}, // no enclosing unit
    };
    for (const auto& c : cases) {
        // A copy, because the call writes to its first argument and the table is const.
        QDateTime last = c.last;
        EXPECT_EQ(L::checkChangeDateTime(last, c.time, c.level), c.changed)
            << c.last.toString(Qt::ISODate).toStdString() << " -> " << c.time.toString(Qt::ISODate).toStdString();
        // The new time is stored whether or not a change was reported, so the next call compares
        // with this one.
        EXPECT_EQ(last, c.time);
    }
}

TEST(TimeTableLevel, RevisedDateTimeStepsByPixelsAndReportsTheRounding)
{
    LevelProbe level;
    // An arbitrary value that a refused call must leave in place.
    double offset = 99;
    // Nothing is set at construction: no unit to step by.
    EXPECT_FALSE(level.getRevisedDateTime(at(2024, 3, 12), 10, offset).isValid());
    EXPECT_EQ(offset, 99);

    const struct {
        int level;
        double width;
        int count;
        QDateTime time;
        double x;
        QDateTime expected;
        // Distance in pixels from the stepped time to the rounded one, negative when rounding went
        // back. It counts in whole units of the level: 12 March 10:00 plus 5 days is the 17th,
        // rounded to the 15th, so 2 days at 2 pixels each give -4; the 10 hours don't count.
        double offset;
    } cases[] = {
        // One 10-pixel step of 3 hours from 10:20 is 13:20, rounded to 12:00: one hour back.
        {L::LEVEL_HOUR, 10, 3, at(2024, 3, 12, 10, 20), 10, at(2024, 3, 12, 12), -10.0 / 3},
        {L::LEVEL_DAY, 10, 5, at(2024, 3, 12, 10), 10, at(2024, 3, 15), -4},
        // 30 March rounds on to the 1st of April: two days forward.
        {L::LEVEL_DAY, 10, 5, at(2024, 3, 25), 10, at(2024, 4, 1), 4},
        {L::LEVEL_MONTH, 20, 2, at(2024, 3, 12), 20, at(2024, 4, 1), -10},
        {L::LEVEL_MINUTE, 15, 10, at(2024, 3, 12, 10, 20, 30), 30, at(2024, 3, 12, 10, 40), 0},
        {L::LEVEL_SECOND, 15, 10, at(2024, 3, 12, 10, 20, 3), 15, at(2024, 3, 12, 10, 20, 10), -4.5},
    };
    for (const auto& c : cases) {
        level.set(c.level, c.width, c.count);
        double got = 0;
        EXPECT_EQ(level.getRevisedDateTime(c.time, c.x, got), c.expected) << "level " << c.level;
        // A tolerance, since 10 pixels for 3 hours has no exact binary value.
        EXPECT_NEAR(got, c.offset, 1e-9) << "level " << c.level;
    }

    // Width and count are tested apart, because either being zero leaves no usable step.
    level.set(L::LEVEL_HOUR, 0, 3);
    offset = 7;
    EXPECT_FALSE(level.getRevisedDateTime(at(2024, 3, 12), 10, offset).isValid());
    EXPECT_EQ(offset, 7);
    level.set(L::LEVEL_HOUR, 10, 0);
    EXPECT_FALSE(level.getRevisedDateTime(at(2024, 3, 12), 10, offset).isValid());
    // The quotient of these two overflows a double to infinity, which can't be turned into a
    // number of steps.
    level.set(L::LEVEL_SECOND, 1e-300, 5);
    EXPECT_FALSE(level.getRevisedDateTime(at(2024, 3, 12), 1e300, offset).isValid());
    EXPECT_EQ(offset, 7);
    // After a reset the object is back at having no unit, as it was when constructed.
    level.reset();
    EXPECT_FALSE(level.getRevisedDateTime(at(2024, 3, 12), 10, offset).isValid());
}
