// Record bars of one day index. The minute index is the local wall clock; additions of seconds
// are real elapsed seconds, so after the clocks go forward the index runs one hour ahead of the
// elapsed time and after they go back one hour behind.
#include "UCTimeTableDayRuns.h"

#include <algorithm>

namespace {

// Whether the local clock is on daylight-saving time at base + k minutes. The C library is asked
// once an hour and where the state changes: asked for every minute, a day costs tens of
// milliseconds on the GUI thread where TZ is unset. Real zones change at most once an hour.
class DaylightOfDay
{
public:
    explicit DaylightOfDay(qint64 baseMs) : m_baseMs(baseMs)
    {
        constexpr int last = UCTimeTableDayRuns::MINUTES - 1;
        m_first = ask(0);
        bool state = m_first;
        for (int lo = 0; lo < last; lo += 60) {
            int hi = std::min(lo + 60, last);
            if (ask(hi) == state)
                continue;
            state = !state;
            for (int from = lo; hi - from > 1;) {
                const int mid = (from + hi) / 2;
                if (ask(mid) == state)
                    hi = mid;
                else
                    from = mid;
            }
            m_changes.push_back(hi);
        }
    }

    bool at(int k) const
    {
        bool state = m_first;
        for (int change : m_changes)
            if (k >= change)
                state = !state;
        return state;
    }

private:
    bool ask(int k) const
    {
        return QDateTime::fromMSecsSinceEpoch(m_baseMs + qint64(k) * 60000, Qt::LocalTime).isDaylightTime();
    }

    qint64 m_baseMs;
    bool m_first = false;
    std::vector<int> m_changes;
};

} // namespace

std::vector<RecordDataItem> UCTimeTableDayRuns::build(const quint8* types, const QDateTime& base, bool windowed,
                                                      const QDateTime& windowStart, const QDateTime& windowEnd)
{
    std::vector<RecordDataItem> runs;
    if (!types)
        return runs;

    // Minutes are counted in milliseconds since the epoch; a date-time is made only for a bar.
    const qint64 baseMs = base.toMSecsSinceEpoch();
    const qint64 fromMs = windowed ? windowStart.toMSecsSinceEpoch() : 0;
    const qint64 toMs = windowed ? windowEnd.toMSecsSinceEpoch() : 0;
    const DaylightOfDay daylight(baseMs);
    int k = 0;
    int prev = 0;
    bool open = false;
    qint64 runStartMs = 0;
    qint64 dur = 0;
    bool inDst = daylight.at(0);
    bool sprung = false;
    bool fellBack = false;

    auto closeRun = [&]() {
        RecordDataItem item;
        item.type = prev;
        item.startDateTime = QDateTime::fromMSecsSinceEpoch(runStartMs, Qt::LocalTime);
        item.endDateTime = item.startDateTime.addSecs(dur - 1);
        runs.push_back(item);
        open = false;
        dur = 0;
    };

    while (k < MINUTES) {
        if (!inDst && daylight.at(k)) {
            // The skipped hour has no minutes to read.
            k += 60;
            inDst = true;
            sprung = true;
            if (k >= MINUTES)
                break;
        } else if (inDst && !fellBack && !daylight.at(k)) {
            // The repeated hour is read a second time, as runs of their own.
            k = std::max(0, k - 60);
            fellBack = true;
            if (open)
                closeRun();
            prev = 0;
        }

        // The minute's time on the clock; it decides both the window and where a run starts.
        const qint64 shift = fellBack ? 3600 : (sprung ? -3600 : 0);
        const qint64 minuteMs = baseMs + (qint64(k) * 60 + shift) * 1000;
        if (!windowed || (fromMs <= minuteMs && minuteMs <= toMs)) {
            const int t = static_cast<qint8>(types[k]);
            if (prev != 0 && open && t != prev)
                closeRun();
            if (t != 0 && t != prev) {
                runStartMs = minuteMs;
                open = true;
                dur = 0;
            }
            dur += 60;
            prev = t;
        }
        ++k;
    }
    if (open)
        closeRun();
    return runs;
}
