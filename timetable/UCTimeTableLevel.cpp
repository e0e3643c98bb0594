// Unit arithmetic of the time table; the timeline view keeps its own, this serves other scales.
#include "UCTimeTableLevel.h"

#include <QLocale>

#include <cmath>

namespace {

// Moves local times by multiples of a unit, rounds them to multiples that restart with the next
// larger unit, and makes the marker texts. getRevisedDateTime works from the scale held in mLevel,
// mUnitWidth and mUnitCount, which reset clears; the other methods take the level as an argument
// and do not touch that state. An input without a meaningful result gives an invalid QDateTime or
// an empty string, so callers have to check for these. Month names are English whatever the system
// locale.
QString monthName(const QDateTime& t)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).monthName(t.date().month(), QLocale::ShortFormat);
}

QDateTime at(const QDate& date, int h, int m, int s)
{
    return QDateTime(date, QTime(h, m, s), Qt::LocalTime);
}

// Starts from day 1 so that the month step is never clamped, and December rolls over into January
// of the next year.
QDate firstOfNextMonth(const QDate& d)
{
    return QDate(d.year(), d.month(), 1).addMonths(1);
}

} // namespace

UCTimeTableLevel::UCTimeTableLevel(QObject* parent)
    : QObject(parent)
{
}

// With a count of zero, getRevisedDateTime returns an invalid time until a new scale is set.
void UCTimeTableLevel::reset()
{
    mLevel = 0;
    mUnitWidth = 0;
    mUnitCount = 0;
}

// Finds the time x pixels away from the given one, rounds it to a multiple of mUnitCount and
// reports in offset how many pixels the rounding moved it. mUnitWidth is the width of mUnitCount
// units together. With 3 hours per 60 pixels, x = 120 from 08:00 reaches 14:00, which rounds to
// 12:00 with an offset of -2 / 3 * 60 = -40. On an invalid result offset is left untouched.
QDateTime UCTimeTableLevel::getRevisedDateTime(QDateTime time, double x, double& offset)
{
    // A local copy used for all the remainders below; the check that follows ensures it is at
    // least 1.
    const int c = mUnitCount;
    // Without a width or a count there is no unit to step by (and nothing to divide by).
    if (c < 1 || !(mUnitWidth > 0) || !std::isfinite(x))
        return QDateTime();
    const double u = x / mUnitWidth;
    const double steps = u * c;
    // Far beyond any calendar: no date to give.
    if (!std::isfinite(steps) || std::abs(steps) > 1e9)
        return QDateTime();
    QDateTime r;
    QDateTime rounded;
    double diff = 0; // rounded - unrounded, in units of the level
    switch (mLevel) {
    case LEVEL_MONTH: {
        r = time.addMonths(static_cast<int>(steps));
        const int m = r.date().month();
        // There is no month 0, so months below the count fall to January: with a count of 3,
        // February gives 1 and April gives 3.
        const int m2 = m < c ? 1 : m - m % c;
        rounded = at(QDate(r.date().year(), m2, 1), 0, 0, 0);
        diff = m2 - m;
        break;
    }
    case LEVEL_DAY: {
        r = time.addDays(static_cast<qint64>(steps));
        const int d = r.date().day();
        // Multiples from 26 on go to the 1st of the next month instead, which avoids a short last
        // unit. With a count of 5, day 27 goes back to 25, while day 30 goes forward.
        const int d2 = d - d % c;
        QDate date;
        if (d < c)
            date = QDate(r.date().year(), r.date().month(), 1);
        else if (d2 < 26)
            date = QDate(r.date().year(), r.date().month(), d2);
        else
            date = firstOfNextMonth(r.date());
        rounded = at(date, 0, 0, 0);
        // Measured between dates because the rounding may cross into the next month; the
        // difference is then positive: 30 April to 1 May is 1.
        diff = r.date().daysTo(date);
        break;
    }
    case LEVEL_HOUR: {
        // Multiplied before the cast, so fractions of an hour survive down to the second; months
        // and days above are cut to whole units.
        r = time.addSecs(static_cast<qint64>(steps * 3600));
        const int h = r.time().hour();
        rounded = at(r.date(), h - h % c, 0, 0);
        diff = -(h % c);
        break;
    }
    case LEVEL_MINUTE: {
        r = time.addSecs(static_cast<qint64>(steps * 60));
        const int m = r.time().minute();
        rounded = at(r.date(), r.time().hour(), m - m % c, 0);
        diff = -(m % c);
        break;
    }
    case LEVEL_SECOND: {
        r = time.addSecs(static_cast<qint64>(steps));
        const int s = r.time().second();
        rounded = at(r.date(), r.time().hour(), r.time().minute(), s - s % c);
        diff = -(s % c);
        break;
    }
    default:
        return QDateTime();
    }
    // diff is a double, so this division keeps the fraction.
    offset = diff / c * mUnitWidth;
    return rounded;
}

// Adds n units and then rounds down to a multiple of n within the enclosing unit: 10:58 plus 5
// minutes is 11:03, which gives 11:00.
QDateTime UCTimeTableLevel::getNextDateTime(QDateTime time, UNIT_LEVEL level, int n, bool wrapEarly)
{
    // A multiple of zero or of a negative count means nothing.
    if (n < 1)
        return QDateTime();
    switch (level) {
    case LEVEL_MONTH: {
        const QDateTime r = time.addMonths(n);
        const int m = r.date().month();
        // November plus 3 lands in February, which is below 3 and so becomes 1 January.
        return at(QDate(r.date().year(), m < n ? 1 : m - m % n, 1), 0, 0, 0);
    }
    case LEVEL_DAY: {
        const QDateTime r = time.addDays(n);
        const int d = r.date().day();
        const int d2 = d - d % n;
        // wrapEarly chooses where the month ends: with it multiples above 25 become the next 1st,
        // without it only those above 28. From the 24th with n = 3, the 27th is kept only when
        // wrapEarly is false.
        if (d2 > 25 && wrapEarly)
            return at(firstOfNextMonth(r.date()), 0, 0, 0);
        // With wrapEarly set, d2 is at most 25 here, because larger values have already returned.
        if (d2 < 29 || wrapEarly)
            return at(QDate(r.date().year(), r.date().month(), d < n ? 1 : d2), 0, 0, 0);
        return at(firstOfNextMonth(r.date()), 0, 0, 0);
    }
    case LEVEL_HOUR: {
        const QDateTime r = time.addSecs(3600LL * n);
        const int h = r.time().hour();
        return at(r.date(), h - h % n, 0, 0);
    }
    case LEVEL_MINUTE: {
        const QDateTime r = time.addSecs(60LL * n);
        const int m = r.time().minute();
        return at(r.date(), r.time().hour(), m - m % n, 0);
    }
    case LEVEL_SECOND: {
        const QDateTime r = time.addSecs(n);
        const int s = r.time().second();
        return at(r.date(), r.time().hour(), r.time().minute(), s - s % n);
    }
    default:
        return QDateTime();
    }
}

// The form selects the kind of text: 2 gives the unit's own value, 1 may replace it with a larger
// unit, and 0 gives the surrounding date. For 5 March 2024, 10:00 at LEVEL_HOUR, forms 2 and 1
// give "10h" and form 0 gives "Mar 5, 2024".
QString UCTimeTableLevel::getMarkerText(QDateTime time, UNIT_LEVEL level, int form, bool f1, bool f2)
{
    // Only f1 without f2 selects the coarser text; with both set the result is the same as with
    // neither.
    const bool coarse = f1 && !f2;
    const QDate d = time.date();
    const QTime t = time.time();
    const QString year = QString::number(d.year());
    switch (form) {
    case 2:
        switch (level) {
        case LEVEL_YEAR: return year;
        case LEVEL_MONTH: return monthName(time);
        case LEVEL_DAY: return QStringLiteral("%1d").arg(d.day());
        case LEVEL_HOUR: return QStringLiteral("%1h").arg(t.hour());
        case LEVEL_MINUTE: return QStringLiteral("%1m").arg(t.minute());
        case LEVEL_SECOND: return QStringLiteral("%1s").arg(t.second());
        }
        break;
    case 1:
        switch (level) {
        case LEVEL_YEAR: return year;
        case LEVEL_MONTH:
            return coarse ? QStringLiteral("%1/%2").arg(monthName(time), year) : monthName(time);
        case LEVEL_DAY: return coarse ? monthName(time) : QStringLiteral("%1d").arg(d.day());
        case LEVEL_HOUR: return QStringLiteral("%1h").arg(t.hour());
        case LEVEL_MINUTE:
            return coarse ? QStringLiteral("%1h").arg(t.hour()) : QStringLiteral("%1m").arg(t.minute());
        case LEVEL_SECOND:
            return coarse ? QStringLiteral("%1m").arg(t.minute()) : QStringLiteral("%1s").arg(t.second());
        }
        break;
    case 0:
        switch (level) {
        case LEVEL_YEAR: return QString();
        case LEVEL_MONTH: return coarse ? QString() : year;
        case LEVEL_DAY:
            // The finer text names everything above the unit, here month and year for a day; the
            // coarse one leaves out the nearest part.
            return coarse ? year : QStringLiteral("%1/%2").arg(monthName(time), year);
        case LEVEL_HOUR:
            return coarse ? QStringLiteral("%1, %2").arg(monthName(time), year)
                          : QStringLiteral("%1 %2, %3").arg(monthName(time)).arg(d.day()).arg(year);
        case LEVEL_MINUTE:
            return coarse ? QStringLiteral("%1 %2, %3").arg(monthName(time)).arg(d.day()).arg(year)
                          : QStringLiteral("%1 %2, %3 %4").arg(monthName(time)).arg(d.day()).arg(year).arg(t.hour());
        case LEVEL_SECOND:
            return coarse ? QStringLiteral("%1 %2, %3 %4").arg(monthName(time)).arg(d.day()).arg(year).arg(t.hour())
                          : QStringLiteral("%1 %2, %3 %4:%5")
                                .arg(monthName(time))
                                .arg(d.day())
                                .arg(year)
                                .arg(t.hour())
                                .arg(t.minute());
        }
        break;
    default:
        break;
    }
    // Reached by an unknown form, or by a level that the chosen form has no case for.
    return QString();
}

// Tells whether the unit above the given level differs between last and time, for instance the day
// for LEVEL_HOUR.
bool UCTimeTableLevel::checkChangeDateTime(QDateTime& last, QDateTime time, UNIT_LEVEL level)
{
    const QDate a = last.date();
    const QDate b = time.date();
    const QTime ta = last.time();
    const QTime tb = time.time();
    const bool year = a.year() != b.year();
    // Each flag includes the coarser ones, so 5 March to 5 April counts as a new day although the
    // day number is equal.
    const bool month = year || a.month() != b.month();
    const bool day = month || a.day() != b.day();
    const bool hour = day || ta.hour() != tb.hour();
    const bool minute = hour || ta.minute() != tb.minute();
    bool changed = false;
    switch (level) {
    case LEVEL_MONTH: changed = year; break;
    case LEVEL_DAY: changed = month; break;
    case LEVEL_HOUR: changed = day; break;
    case LEVEL_MINUTE: changed = hour; break;
    case LEVEL_SECOND: changed = minute; break;
    default: break;
    }
    // Stored even when nothing changed, so each call compares with the time of the call before it.
    last = time;
    return changed;
}
