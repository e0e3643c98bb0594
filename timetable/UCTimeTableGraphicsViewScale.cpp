// The scale of the timeline: the unit of the major markers for the scene width, where major and
// minor markers lie, their heights and colours.
#include "UCTimeTableGraphicsView.h"

#include "CConfiguration.h"

#include <cmath>

namespace {

// Turns the time range from mStartDateTime to mEndDateTime and the scene width into marker items.
// calcBaseLevel picks the finest unit that still gets 15 pixels per marker; its result has to be
// in mLevel before calcMarker runs. calcMarker places the major markers around the visible stretch
// and hands the gap before a marker to calcSubMarker, which calls itself for finer ticks while
// there is room. Both append to mDisplayItemList without emptying it, so redrawVisible clears the
// list first. They also set mIsSecondLevel, which the zoom code reads to refuse further zooming
// in.
const QColor minorColor(180, 180, 180, 120);

QDateTime localTime(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::LocalTime);
}

// Months and days move by the calendar, so local midnight stays midnight across a clock change,
// while hours and finer units add elapsed seconds. Negative units step back; a level without a
// case returns the time unchanged.
QDateTime advance(const QDateTime& t, DisplayItem::MARKERLEVEL level, qint64 units)
{
    switch (level) {
    case DisplayItem::LEVEL_MONTH: return t.addMonths(static_cast<int>(units));
    case DisplayItem::LEVEL_DAY: return t.addDays(units);
    case DisplayItem::LEVEL_HOUR: return t.addSecs(units * 3600);
    case DisplayItem::LEVEL_MINUTE: return t.addSecs(units * 60);
    case DisplayItem::LEVEL_SECOND: return t.addSecs(units);
    default: return t;
    }
}

// The order decides: a match in the profile string wins over the skin, and the last branch is the
// fallback. The settings are read on each call, so a change shows at the next calcMarker.
void markerColors(QColor& base, QColor& highlight)
{
    const QString profile = configuration.getOEMString(-1);
    if (profile.contains(QLatin1String("solvane"), Qt::CaseSensitive)) {
        base = QColor(20, 95, 120, 240);
        highlight = QColor(33, 167, 211, 240);
    } else if (profile.contains(QLatin1String("lumis"), Qt::CaseSensitive)) {
        base = QColor(177, 150, 28, 200);
        highlight = QColor(252, 210, 13, 240);
    } else if (configuration.lookSkin() == 1) {
        base = QColor(24, 93, 136, 240);
        highlight = QColor(35, 144, 212, 240);
    } else {
        base = QColor(160, 45, 5, 220);
        highlight = QColor(250, 90, 30, 240);
    }
}

} // namespace

// Counts calendar boundaries, not elapsed years: 31 December to 1 January gives 1.
int UCTimeTableGraphicsView::calcYearSpan(QDateTime a, QDateTime b)
{
    return b.date().year() - a.date().year();
}

// Days of the month are ignored, so 31 January to 1 February gives 1. Across years, November 2023
// to February 2024 gives 12 + 2 - 11 = 3.
int UCTimeTableGraphicsView::calcMonthSpan(QDateTime a, QDateTime b)
{
    const QDate da = a.date();
    const QDate db = b.date();
    if (da.year() == db.year())
        return db.month() - da.month();
    return (db.year() - da.year()) * 12 + db.month() - da.month();
}

// daysTo counts date changes, so 23:00 to 01:00 the next day is 1, whereas the hour, minute and
// second spans below measure elapsed time.
int UCTimeTableGraphicsView::calcDaySpan(QDateTime a, QDateTime b)
{
    return static_cast<int>(a.daysTo(b));
}

// Both divisions drop the remainder: 59 minutes give 0, and a reversed pair gives a negative
// count.
int UCTimeTableGraphicsView::calcHourSpan(QDateTime a, QDateTime b)
{
    return static_cast<int>(a.secsTo(b) / 60 / 60);
}

int UCTimeTableGraphicsView::calcMinuteSpan(QDateTime a, QDateTime b)
{
    return static_cast<int>(a.secsTo(b) / 60);
}

int UCTimeTableGraphicsView::calcSecondSpan(QDateTime a, QDateTime b)
{
    return static_cast<int>(a.secsTo(b));
}

// Moves t forward by the whole steps that lie left of the visible area. For minute to month the
// unit comes from mLevel; the level argument counts only when mLevel is none of these.
QDateTime UCTimeTableGraphicsView::calcStartDateTime(DisplayItem::MARKERLEVEL level, QDateTime t, double step)
{
    // Written as a negation so that NaN is rejected too, before step is used as a divisor.
    if (!(step > 0) || !std::isfinite(step))
        return t;
    const qint64 g = static_cast<qint64>(visibleRect().x() / step);
    if (g <= 1)
        return t;
    switch (mLevel) {
    case DisplayItem::LEVEL_MINUTE:
    case DisplayItem::LEVEL_HOUR:
    case DisplayItem::LEVEL_DAY:
    case DisplayItem::LEVEL_MONTH:
        return advance(t, mLevel, g);
    default:
        return level == DisplayItem::LEVEL_SECOND ? t.addSecs(g) : t;
    }
}

// Compares the length of the range in each unit, finest first, with the number of 15-pixel slots
// in the scene. A width of 1500 gives n = 100; three days are 4320 minutes, too many, but 72
// hours, so the result is LEVEL_HOUR. When even the months do not fit, LEVEL_NONE makes calcMarker
// draw nothing.
DisplayItem::MARKERLEVEL UCTimeTableGraphicsView::calcBaseLevel()
{
    const qint64 n = static_cast<qint64>(sceneRect().width() / 15);
    const qint64 s = mStartDateTime.secsTo(mEndDateTime);
    const qint64 minutes = s / 60;
    const qint64 hours = minutes / 60;
    const qint64 days = mStartDateTime.daysTo(mEndDateTime);
    const qint64 months = calcMonthSpan(mStartDateTime, mEndDateTime);
    if (s <= n)
        return DisplayItem::LEVEL_SECOND;
    if (minutes <= n)
        return DisplayItem::LEVEL_MINUTE;
    if (hours <= n)
        return DisplayItem::LEVEL_HOUR;
    if (days <= n)
        return DisplayItem::LEVEL_DAY;
    if (n < months)
        return DisplayItem::LEVEL_NONE;
    return DisplayItem::LEVEL_MONTH;
}

// Finds the first unit boundary after the start and the last one not after the end, spreads the
// units between them evenly, and creates only the markers near the visible area.
void UCTimeTableGraphicsView::calcMarker()
{
    mIsSecondLevel = false;
    ensureAnimationGroups();

    const DisplayItem::MARKERLEVEL level = mLevel;
    const QDate startDate = mStartDateTime.date();
    const QDate endDate = mEndDateTime.date();
    const QTime endTime = mEndDateTime.time();
    QDateTime first;
    QDateTime last;
    qint64 units = 0;
    switch (level) {
    case DisplayItem::LEVEL_MONTH:
        // Going to day 1 before adding the month avoids any clamping at short months. A start
        // exactly on a boundary still yields the next one.
        first = localTime(QDate(startDate.year(), startDate.month(), 1).addMonths(1), QTime(0, 0, 0));
        last = localTime(QDate(endDate.year(), endDate.month(), 1), QTime(0, 0, 0));
        units = calcMonthSpan(first, last);
        break;
    case DisplayItem::LEVEL_DAY:
        first = localTime(startDate.addDays(1), QTime(0, 0, 0));
        last = localTime(endDate, QTime(0, 0, 0));
        units = first.daysTo(last);
        break;
    case DisplayItem::LEVEL_HOUR: {
        // Adding a full unit and then cutting the remainder rounds up: 10:20 becomes 11:20 and
        // then 11:00.
        const QDateTime s = mStartDateTime.addSecs(3600);
        first = localTime(s.date(), QTime(s.time().hour(), 0, 0));
        last = localTime(endDate, QTime(endTime.hour(), 0, 0));
        units = first.secsTo(last) / 60 / 60;
        break;
    }
    case DisplayItem::LEVEL_MINUTE: {
        const QDateTime s = mStartDateTime.addSecs(60);
        first = localTime(s.date(), QTime(s.time().hour(), s.time().minute(), 0));
        last = localTime(endDate, QTime(endTime.hour(), endTime.minute(), 0));
        units = first.secsTo(last) / 60;
        break;
    }
    case DisplayItem::LEVEL_SECOND:
        first = mStartDateTime;
        last = mEndDateTime;
        units = first.secsTo(last);
        mIsSecondLevel = true;
        break;
    default:
        return;
    }
    const qint64 span = mStartDateTime.secsTo(mEndDateTime);
    // When no whole unit lies between the boundaries there is no step to compute: 10:20 to 10:50
    // in hours gives first 11:00, last 10:00 and units -1.
    if (units <= 0 || span <= 0)
        return;

    const QRectF scene = sceneRect();
    const double x0 = scene.x();
    const double w = scene.width();
    // The boundaries are placed in proportion to elapsed time. For 10:30 to 14:30 on a width of
    // 960, first is 11:00 at 120, last is 14:00 at 840, and three units give a step of 240. Months
    // all get this same average step, whatever their length.
    const double xS = x0 + w * mStartDateTime.secsTo(first) / span;
    const double xE = x0 + w - w * last.secsTo(mEndDateTime) / span;
    const double step = (xE - xS) / units;
    if (!(step > 0) || !std::isfinite(step))
        return;

    const QRectF v = visibleRect();
    const qint64 firstIndex = static_cast<qint64>((v.x() - xS) / step);
    // One marker beyond the right edge is included because ticks are laid in the gap to the left
    // of a marker. The range is not cut at units, so the stretch after the last boundary gets its
    // ticks too.
    const qint64 lastIndex = firstIndex + static_cast<qint64>(std::ceil(v.width() / step)) + 1;
    // One unit before the first marker, so the gap leading up to it can also be subdivided.
    QDateTime previous = advance(first, level, firstIndex - 1);
    QDateTime current = advance(first, level, firstIndex);

    QColor base;
    QColor highlight;
    markerColors(base, highlight);
    int lastYear = 0;
    int lastMonth = 0;
    int lastDay = 0;
    const bool hourOrFiner = level >= DisplayItem::LEVEL_HOUR;

    for (qint64 i = firstIndex; i <= lastIndex; ++i) {
        const double x = xS + i * step;
        if (x >= v.x() - step) {
            // The level + 1 relies on the enum running from month to second in order of fineness;
            // seconds have nothing finer.
            if (level != DisplayItem::LEVEL_SECOND && x <= v.x() + v.width() + step && previous < current)
                calcSubMarker(previous, current, x - step, x, 7.5,
                              static_cast<DisplayItem::MARKERLEVEL>(level + 1), 1);
            auto item = std::make_unique<DisplayItem>();
            item->dateTime = current;
            item->x = x;
            item->height = 25;
            item->level = level;
            item->depth = 0;
            item->spacing = static_cast<int>(step);
            item->zoomCenter = mZoomCenter;
            const QDate d = current.date();
            // Marks a change of year or month and, from hours down, of day. Year and month need a
            // preceding marker, but no day equals the initial lastDay of 0, so at those finer
            // levels the first marker visited is highlighted.
            const bool highlighted = (d.year() != lastYear && lastYear != 0)
                || (d.month() != lastMonth && lastMonth != 0) || (hourOrFiner && d.day() != lastDay);
            item->color = highlighted ? highlight : base;
            lastYear = d.year();
            lastMonth = d.month();
            lastDay = d.day();
            mDisplayItemList.push_back(std::move(item));
        }
        previous = current;
        current = advance(current, level, 1);
    }
}

// Fills the gap between from and to, drawn from x1 to x2, with the densest tick spacing that fits,
// then recurses into gaps wider than 30 pixels with half the height.
void UCTimeTableGraphicsView::calcSubMarker(QDateTime from, QDateTime to, double x1, double x2, double height,
                                            DisplayItem::MARKERLEVEL level, int depth)
{
    // Depth grows with each nesting while level may stay the same, so this bounds the recursion.
    if (depth > level)
        return;
    // Cleared on every call that gets this far, so the value left after calcMarker comes from the
    // last gap examined.
    mIsSecondLevel = false;
    const double room = x2 - x1;
    // The number of ticks that fit at 15 pixels each: a gap of 240 gives 14, and one under 44
    // gives none.
    const int e = static_cast<int>((room - 14) / 15 - 1);
    if (e <= 0)
        return;

    int k = 1;
    QDateTime tick;
    double w = 0;
    DisplayItem::MARKERLEVEL next = DisplayItem::LEVEL_NONE;
    qint64 limit = 0;
    bool days = false;

    switch (level) {
    case DisplayItem::LEVEL_DAY: {
        const qint64 n = from.daysTo(to);
        if (n == 0)
            return;
        days = true;
        limit = n;
        if (e >= n) {
            tick = from.addDays(1);
            w = room / n;
            next = DisplayItem::LEVEL_HOUR;
        } else {
            k = 0;
            for (int choice : {3, 5, 10, 15}) {
                if (e >= n / choice) {
                    k = choice;
                    break;
                }
            }
            if (k == 0)
                return;
            // From the 1st, k - 1 days lead to day k; a nested gap starts on a multiple already
            // and moves on by k.
            tick = from.addDays(from.date().day() == 1 ? k - 1 : k);
            // Ticks on days 5 to 30 of a 30-day month are six and make seven gaps: 30 / 5 + 1.
            w = room / (n / k + 1);
            next = DisplayItem::LEVEL_DAY;
        }
        break;
    }
    case DisplayItem::LEVEL_HOUR: {
        const qint64 m = from.secsTo(to) / 60;
        if (m >= -59 && m <= 59)
            return;
        const qint64 n = m / 60;
        if (e >= n) {
            k = 1;
            tick = from.addSecs(3600);
            w = room / n;
            next = DisplayItem::LEVEL_MINUTE;
            limit = n - 1;
        } else if (e >= m / 180) {
            k = 3;
            tick = from.addSecs(10800);
            limit = m / 180 - 1;
            // The guard also avoids dividing by zero: a two-hour gap gives 120 / 180 = 0 and a
            // limit of -1, and the function returns below.
            w = limit > 0 ? room / (m / 180) : 0;
            next = DisplayItem::LEVEL_HOUR;
        } else if (e >= m / 720) {
            k = 12;
            tick = from.addSecs(43200);
            limit = m / 720 - 1;
            w = limit > 0 ? room / (m / 720) : 0;
            next = DisplayItem::LEVEL_HOUR;
        } else {
            return;
        }
        break;
    }
    case DisplayItem::LEVEL_MINUTE:
    case DisplayItem::LEVEL_SECOND: {
        const bool minutes = level == DisplayItem::LEVEL_MINUTE;
        const qint64 unit = minutes ? 60 : 1;
        const qint64 n = from.secsTo(to) / unit;
        if (n == 0)
            return;
        if (e >= n) {
            k = 1;
            tick = from.addSecs(unit);
            w = room / n;
            next = minutes ? DisplayItem::LEVEL_SECOND : DisplayItem::LEVEL_NONE;
            limit = n - 1;
            if (!minutes)
                mIsSecondLevel = true;
        } else {
            k = 0;
            for (int choice : {5, 10, 30}) {
                // For a one-hour gap of 240 pixels, e is 14 and 60 / 5 = 12 fits, so there are
                // ticks every five minutes, 20 pixels apart.
                if (e >= n / choice) {
                    k = choice;
                    break;
                }
            }
            if (k == 0)
                return;
            tick = from.addSecs(unit * k);
            limit = n / k - 1;
            w = limit > 0 ? room / (n / k) : 0;
            next = level;
        }
        break;
    }
    default:
        return;
    }
    if (w == 1.0 || limit <= 0)
        return;

    QDateTime p = from;
    double xl = x1;
    double x = x1 + w;
    qint64 i = -1;
    const qint64 secondsPerTick = level == DisplayItem::LEVEL_HOUR ? 3600LL * k
                                  : level == DisplayItem::LEVEL_MINUTE ? 60LL * k
                                                                       : k;
    while (true) {
        // Day ticks walk one day at a time and stop only on multiples of k or on the 1st, so the
        // pattern restarts with each month.
        if (days && tick.date().day() % k != 0 && tick.date().day() != 1) {
            tick = tick.addDays(1);
        } else {
            // The nested ticks between the previous tick and this one go in before the tick
            // itself, which keeps the list running from left to right.
            if (next != DisplayItem::LEVEL_NONE && w > 30)
                calcSubMarker(p, tick, xl, x, height / 2, next, depth + 1);
            auto item = std::make_unique<DisplayItem>();
            item->dateTime = tick;
            item->x = x;
            item->height = height;
            item->level = level;
            item->depth = depth;
            item->color = minorColor;
            item->spacing = static_cast<int>(w);
            item->zoomCenter = mZoomCenter;
            mDisplayItemList.push_back(std::move(item));
            p = tick;
            xl = x;
            x += w;
            tick = days ? tick.addDays(1) : tick.addSecs(secondsPerTick);
        }
        // The end itself gets no tick here, as it belongs to the caller's marker. In day mode
        // skipped days count towards the limit as well, which is why it is the number of days
        // there.
        if (!(tick < to) || ++i >= limit)
            break;
    }
}
