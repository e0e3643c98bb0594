// Positioning the reader: seeks by date and time, direction and speed, first and last entry.
#include "SSFFileUnit.h"

using KESWIN_STRUCTURE::OSTREL_TTXFILE;

// The caller holds the lock. The new number makes readNextFrameAt ignore a read requested for the
// old position, and the held frame goes because it belongs there too.
void SSFFileUnit::resetPosition()
{
    ++m_position;
    m_curFrameTime = Time();
    m_heldFrame.reset();
    m_file.close();
}

// An invalid target changes nothing. Otherwise the old position is given up first, so a search
// that finds no file leaves the reader closed with file index -1. The search relies on the list
// being sorted by start time.
void SSFFileUnit::gotoPosition(int date, int time)
{
    const Time target = convTime(date, time);
    if (target.is_not_a_date_time())
        return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    resetPosition();
    if (m_fileList.empty()) {
        m_fileIndex = -1;
        return;
    }

    // Backward play starts from the last file that began before the target; forward play from
    // the first file that ends after it.
    int before = -1;
    const int count = static_cast<int>(m_fileList.size());
    for (int i = 0; i < count; ++i) {
        const std::wstring path = m_fileList[static_cast<size_t>(i)];
        const IndexTimes t = fileTimes(path);
        // A file without a known start and end cannot be placed in time and is passed over.
        if (t.start.is_not_a_date_time() || t.end.is_not_a_date_time())
            continue;
        if (t.start <= target && target <= t.end) {
            // Must run before the file is opened, as it sets the entry index that
            // startReadKeepingEntry preserves.
            const long long pos = findIFramePos(path, target);
            if (pos < 0) {
                m_fileIndex = -1;
                return;
            }
            m_fileIndex = i;
            startReadKeepingEntry();
            if (m_file.getFilePointer()) {
                // Needed at normal speed, where readRecord does not seek; at other speeds it seeks
                // by the entry index itself.
                m_file.seek(pos, SEEK_SET);
            } else if (stepFileIndex()) {
                startReadUsable();
            }
            readNextFrame();
            return;
        }
        // The target lies in a gap or before the first file. With files 10:00 to 10:30 and 11:00
        // to 11:30, a target of 10:45 opens the second one in forward play and the first one in
        // backward play, through the branch after the loop.
        if (target < t.start && m_direction != BACKWARD) {
            m_fileIndex = i;
            startReadUsable();
            readNextFrame();
            return;
        }
        if (t.end < target)
            before = i;
    }
    if (m_direction == BACKWARD && before >= 0) {
        m_fileIndex = before;
        startReadUsable();
        readNextFrame();
        return;
    }
    m_fileIndex = -1;
}

// The direction must be set beforehand: when paused, neither search runs and the result is -1. The
// entry index changes only on success.
long long SSFFileUnit::findIFramePos(std::wstring path, Time target)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    OSTREL_TTXFILE index;
    if (!readIndex(path, &index))
        return -1;
    const std::vector<Time> times = entryTimes(index);
    const int count = static_cast<int>(times.size());
    if (count == 0)
        return -1;

    int found = -1;
    if (m_direction == FORWARD) {
        // The key frame at or before the target: the first entry of the latest second that does
        // not lie after it; an entry after it only when the file starts later.
        for (int i = 0; i < count; ++i) {
            if (times[i].is_not_a_date_time() || times[i] > target)
                continue;
            // The strict comparison keeps the first of equal times. For entries :00, :01, :01, :03
            // and target :02, entry 1 is chosen.
            if (found < 0 || times[i] > times[found])
                found = i;
        }
        for (int i = 0; found < 0 && i < count; ++i)
            if (!times[i].is_not_a_date_time() && times[i] >= target)
                found = i;
    } else if (m_direction == BACKWARD) {
        if (times[0] >= target) {
            found = 0;
        } else {
            // Here the later of equal times wins. With the same four entries, targets :01 and :02
            // both give entry 2, and a target after :03 gives the last one.
            for (int i = 1; i < count && found < 0; ++i) {
                if (times[i] > target)
                    found = i - 1;
                else if (times[i] == target && times[i - 1] == target)
                    found = i;
            }
            if (found < 0)
                found = count - 1;
        }
    }
    if (found < 0)
        return -1;
    m_entryIndex = found;
    return index.offsets[static_cast<size_t>(found)];
}

void SSFFileUnit::requestPBFW(int, int year, int month, int day, int hour, int minute, int second)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_speedIndex = SPEED_NORMAL;
    // Set before gotoPosition, which picks file and entry by direction. The lock is recursive, so
    // holding it across both keeps other threads from reading in between.
    m_direction = FORWARD;
    gotoPosition(year * 10000 + month * 100 + day, hour * 10000 + minute * 100 + second);
}

void SSFFileUnit::requestPBRW(int, int year, int month, int day, int hour, int minute, int second)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_direction = BACKWARD;
    m_speedIndex = 6;
    gotoPosition(year * 10000 + month * 100 + day, hour * 10000 + minute * 100 + second);
}

void SSFFileUnit::requestPBChangeSpeed(int speedIndex, int, int year, int month, int day, int hour, int minute,
                                       int second, bool)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Pausing ignores the given time and keeps the open file, the held frame and the position.
    if (speedIndex == SPEED_PAUSE) {
        m_direction = PAUSED;
        m_speedIndex = SPEED_PAUSE;
        return;
    }
    if (speedIndex == SPEED_NORMAL) {
        m_speedIndex = SPEED_NORMAL;
        m_direction = FORWARD;
    } else {
        // For example, 5 plays backward and 10 forward, both by index entries.
        m_direction = speedIndex < SPEED_PAUSE ? BACKWARD : FORWARD;
        m_speedIndex = speedIndex;
    }
    gotoPosition(year * 10000 + month * 100 + day, hour * 10000 + minute * 100 + second);
}

// Goes to the first entry of the file at the current file index, which is not changed here.
void SSFFileUnit::requestPBGotoFirst()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    resetPosition();
    startRead();
    if (!m_file.getFilePointer())
        return;
    if (m_curIndex.count > 0) {
        m_entryIndex = 0;
        m_file.seek(m_curIndex.offsets.front(), SEEK_SET);
    }
    readNextFrame();
}

void SSFFileUnit::requestPBGotoLast()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    resetPosition();
    startRead();
    if (!m_file.getFilePointer())
        return;
    if (m_curIndex.count > 0) {
        // Replaces the entry index that startRead chose by direction, so forward play also begins
        // at the last key frame.
        m_entryIndex = static_cast<int>(m_curIndex.count) - 1;
        m_file.seek(m_curIndex.offsets.back(), SEEK_SET);
    }
    readNextFrame();
}
