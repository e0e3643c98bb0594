// Turns the 1440 per-minute record types of one day into record bars: one bar per run of
// consecutive minutes of the same non-zero type, walking daylight-saving days with the hour
// that the clocks skip or repeat.
#pragma once

#include "RecordDataItem.h"

#include <QDateTime>
#include <QtGlobal>

#include <vector>

class UCTimeTableDayRuns
{
public:
    static constexpr int MINUTES = 1440;

    // base is the day at 00:00:00 local time. With windowed set, only minutes whose time on the
    // clock lies from windowStart to windowEnd (both included) are used.
    static std::vector<RecordDataItem> build(const quint8* types, const QDateTime& base, bool windowed = false,
                                             const QDateTime& windowStart = QDateTime(),
                                             const QDateTime& windowEnd = QDateTime());
};
