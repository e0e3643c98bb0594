// Record bars of one day index. The minute index is the local wall clock; additions of seconds
// are real elapsed seconds, so after the clocks go forward the index runs one hour ahead of the
// elapsed time and after they go back one hour behind.
#include "UCTimeTableDayRuns.h"

#include <algorithm>

std::vector<RecordDataItem> UCTimeTableDayRuns::build(const quint8* types, const QDateTime& base, bool windowed,
                                                      const QDateTime& windowStart, const QDateTime& windowEnd)
{
    std::vector<RecordDataItem> runs;
    if (!types)
        return runs;

    int k = 0;
    int prev = 0;
    bool open = false;
    QDateTime runStart;
    qint64 dur = 0;
    bool inDst = base.isDaylightTime();
    bool sprung = false;
    bool fellBack = false;

    auto closeRun = [&]() {
        RecordDataItem item;
        item.type = prev;
        item.startDateTime = runStart;
        item.endDateTime = runStart.addSecs(dur - 1);
        runs.push_back(item);
        open = false;
        dur = 0;
    };

    while (k < MINUTES) {
        const QDateTime probe = base.addSecs(qint64(k) * 60);
        if (!inDst && probe.isDaylightTime()) {
            // The skipped hour has no minutes to read.
            k += 60;
            inDst = true;
            sprung = true;
            if (k >= MINUTES)
                break;
        } else if (inDst && !fellBack && !probe.isDaylightTime()) {
            // The repeated hour is read a second time, as runs of their own.
            k = std::max(0, k - 60);
            fellBack = true;
            if (open)
                closeRun();
            prev = 0;
        }

        // The minute's time on the clock; it decides both the window and where a run starts.
        const qint64 shift = fellBack ? 3600 : (sprung ? -3600 : 0);
        const QDateTime minute = base.addSecs(qint64(k) * 60 + shift);
        if (!windowed || (windowStart <= minute && minute <= windowEnd)) {
            const int t = static_cast<qint8>(types[k]);
            if (prev != 0 && open && t != prev)
                closeRun();
            if (t != 0 && t != prev) {
                runStart = minute;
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
