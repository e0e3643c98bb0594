// Which recorded files a schedule wants, and in which order they are copied.
#include "CScheduleUnit.h"

#include <QDate>
#include <QTime>

#include <cstring>
#include <tuple>

// Tests recorder entries against the schedule row, and orders and matches them for the copy lists.
// isBackupDate is the coarse test by day; isBackupFile adds the time, the recorder's oldest day
// and the weekday's hour mask. Each works on one copy of the row, so a change made meanwhile
// cannot mix into a single decision.
bool CScheduleUnit::isBackupFile(const FILE_INDEX& e) const
{
    const QDate date(e.date / 10000, e.date / 100 % 100, e.date % 100);
    const QTime time(e.time / 10000, e.time / 100 % 100, e.time % 100);
    if (e.date <= 0 || e.time < 0 || !date.isValid() || !time.isValid())
        return false;
    const SCHEDULE_DB_ITEM item = getScheduleItem();
    if (e.date < item.startdate)
        return false;
    if (item.timecontinue == 0 && e.date > item.enddate)
        return false;
    int oldestDate = 0, oldestTime = 0;
    if (backupSite.oldestRecorded(oldestDate, oldestTime) && e.date < oldestDate)
        return false;
    if (item.lastbackupdate > 0) {
        if (e.date < item.lastbackupdate)
            return false;
        // Strictly earlier: after a last backup at 100000, another channel's file of 100000 still
        // passes.
        if (e.date == item.lastbackupdate && e.time < item.lastbackuptime)
            return false;
    }
    // Only the starting hour counts: 143000 tests bit 14 of the weekday's mask.
    return (item.weekdayMask(date.dayOfWeek()) >> time.hour()) & 1u;
}

bool CScheduleUnit::isBackupDate(int date) const
{
    const SCHEDULE_DB_ITEM item = getScheduleItem();
    return date >= item.startdate && (item.timecontinue != 0 || date <= item.enddate)
        && date >= item.lastbackupdate;
}

bool CScheduleUnit::sortFILE_INDEX(const FILE_INDEX& a, const FILE_INDEX& b)
{
    // The latest day first, each day in the order it was recorded.
    if (a.date != b.date)
        return a.date > b.date;
    return std::tie(a.time, a.channel) < std::tie(b.time, b.channel);
}

bool CScheduleUnit::sameFile(const FILE_INDEX& a, const FILE_INDEX& b)
{
    // Flags match as zero or non-zero, because a key rebuilt from a path holds just 0 or 1.
    return a.channel == b.channel && a.date == b.date && a.time == b.time && (a.flag != 0) == (b.flag != 0);
}

bool CScheduleUnit::sameEntry(const FILE_INDEX& a, const FILE_INDEX& b)
{
    // With the size compared, an entry listed again after growing is a different one.
    return a.channel == b.channel && a.date == b.date && a.time == b.time && a.flag == b.flag
        && a.size == b.size && strncmp(a.name, b.name, sizeof a.name) == 0
        && strncmp(a.path, b.path, sizeof a.path) == 0;
}
