// The play clock of the file site and its thread, the play controls (seek, forward, reverse,
// steps, speed, pause, continue) and the play-time queries.
#include "CSSFFileSite.h"
#include "CThreadLedger.h"

#include "CVideoDecodeItem.h"
#include "IMediaSource.h"

#include <QtGlobal>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

using Time = CSSFFileSite::Time;

Time invalidTime()
{
    return Time(boost::posix_time::not_a_date_time);
}

// Not-a-date-time for anything that is not a calendar date and a time of day.
Time makeTime(int year, int month, int day, int hour, int minute, int second, int millisecond = 0)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return invalidTime();
    try {
        const boost::gregorian::date date(static_cast<unsigned short>(year), static_cast<unsigned short>(month),
                                          static_cast<unsigned short>(day));
        return Time(date, boost::posix_time::hours(hour) + boost::posix_time::minutes(minute)
                              + boost::posix_time::seconds(second) + boost::posix_time::milliseconds(millisecond));
    } catch (const std::exception&) {
        return invalidTime();
    }
}

void splitPacked(int date, int time, int* v)
{
    v[0] = date / 10000;
    v[1] = date / 100 % 100;
    v[2] = date % 100;
    v[3] = time / 10000;
    v[4] = time / 100 % 100;
    v[5] = time % 100;
}

bool isPlausible(int year, int month, int day, int hour, int minute, int second)
{
    return year >= 2000 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 60
           && second <= 60;
}

} // namespace

// ---- clock

CSSFFileSite::Time CSSFFileSite::getGlobalTime()
{
    std::lock_guard<std::recursive_mutex> lock(clockLock);
    return globalTime;
}

void CSSFFileSite::setGlobalTime(Time time)
{
    std::lock_guard<std::recursive_mutex> lock(clockLock);
    globalTime = time;
    globalTimeSet = std::chrono::steady_clock::now();
}

void CSSFFileSite::increaseGlobalTime(int milliseconds)
{
    std::lock_guard<std::recursive_mutex> lock(clockLock);
    if (!globalTime.is_special())
        globalTime += boost::posix_time::milliseconds(milliseconds);
}

int CSSFFileSite::factorOf(int index) const
{
    return index >= 0 && index < SPEED_COUNT ? SPEED_FACTOR[index] : 0;
}

void CSSFFileSite::startGlobalTime()
{
    std::lock_guard<std::mutex> lock(clockThreadLock);
    clockStop.store(false);
    if (!clockThread.joinable()) {
        clockThread = CThreadLedger::spawn(CThreadLedger::SiteClock, [this] { checkGlobalTime(); });
        clockThreadId.store(clockThread.get_id());
    }
}

void CSSFFileSite::stopGlobalTime()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(clockThreadLock);
        clockStop.store(true);
        {
            std::lock_guard<std::mutex> wake(clockWaitLock);
            clockWake.notify_all();
        }
        thread.swap(clockThread);
    }
    if (thread.joinable()) {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
    clockThreadId.store(std::thread::id());
}

bool CSSFFileSite::isClockRunning()
{
    std::lock_guard<std::mutex> lock(clockThreadLock);
    return clockThread.joinable();
}

void CSSFFileSite::checkGlobalTime()
{
    if (clockStop.load())
        return;
    using Clock = std::chrono::steady_clock;
    bool first = true;
    Clock::time_point previous;
    // Microseconds measured but not yet added: truncating every tick on its own would make the
    // clock lose up to a millisecond per tick.
    long long pendingUs = 0;
    while (!clockStop.load()) {
        const Clock::time_point now = Clock::now();
        Clock::time_point from = first ? now - std::chrono::milliseconds(CLOCK_TICK_MS) : previous;
        {
            // A clock set since the last tick goes on from where it was set: a late tick would
            // otherwise carry it ahead of the picture that set it.
            std::lock_guard<std::recursive_mutex> lock(clockLock);
            if (globalTimeSet > from) {
                from = std::min(globalTimeSet, now);
                pendingUs = 0;
            }
        }
        pendingUs += std::chrono::duration_cast<std::chrono::microseconds>(now - from).count();
        first = false;
        previous = now;
        const long long elapsedMs = pendingUs / 1000;
        pendingUs -= elapsedMs * 1000;

        const int mode = playMode.load();
        if (mode == PB_STEP_FORWARD || mode == PB_STEP_BACKWARD) {
            Time next;
            if (getGlobalTime().is_special() && nextPlayTime(&next, nullptr))
                setGlobalTime(next);
        } else if (!getGlobalTime().is_special()) {
            increaseGlobalTime(static_cast<int>(elapsedMs * factorOf(speedIndex.load())));
            const bool latest = reverseFlag.load() != 0;
            Time target;
            for (int channel = 0; channel < MAX_CHANNELS; ++channel) {
                std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
                const ItemPtr& item = decodeItems[channel];
                if (!item)
                    continue;
                const Time t = item->getNextPlayTime();
                if (t.is_special())
                    continue;
                if (target.is_special() || (latest ? t > target : t < target))
                    target = t;
            }
            const Time clock = getGlobalTime();
            if (!target.is_special() && !clock.is_special()) {
                const long long drift = std::llabs((target - clock).total_microseconds() / 1000);
                // Pulled to one lead before the channel's next picture, where the decode items keep
                // every picture: pulled onto it, the pictures within the lead would come at once.
                const boost::posix_time::microseconds lead(CVideoDecodeItem::LEAD_LIMIT_US);
                if (drift > CLOCK_PULL_LIMIT_MS)
                    setGlobalTime(mode == PB_REVERSE ? target + lead : target - lead);
            }
        }

        std::unique_lock<std::mutex> lock(clockWaitLock);
        clockWake.wait_for(lock, std::chrono::milliseconds(CLOCK_TICK_MS), [this] { return clockStop.load(); });
    }
}

// ---- decode items

void CSSFFileSite::resetDecodeItems()
{
    if (closing.load())
        return;
    for (int channel = 0; channel < MAX_CHANNELS; ++channel) {
        std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
        if (const ItemPtr& item = decodeItems[channel])
            resetDecodeItem(channel, *item);
    }
}

void CSSFFileSite::resetDecodeItem(int channel, CVideoDecodeItem& item)
{
    const bool resumed = item.getIsPauseContinue();
    // Cleared first: a picture of the old position then no longer sets the play time reset here.
    item.clearVBuffer();
    item.resetPlayTime();
    // A reader paused for a full queue would never send the new position's frames.
    if (!resumed) {
        if (mediaSource)
            mediaSource->requestPauseContinue(channel, true);
        item.setPauseContinue(true);
    }
}

void CSSFFileSite::emptyDecodeQueues()
{
    // No reader is let go on here: that takes the source's control lock, which a control on the
    // strand may hold while it moves the readers.
    if (closing.load())
        return;
    for (int channel = 0; channel < MAX_CHANNELS; ++channel) {
        std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
        if (const ItemPtr& item = decodeItems[channel]) {
            item->clearVBuffer();
            item->resetPlayTime();
        }
    }
}

void CSSFFileSite::stopClock()
{
    // Only after every queue was emptied: a frame of the old position may set the stopped clock
    // until its queue is cleared (in a step the clock would then stand where the readers no
    // longer are), and no item lets one do so afterwards.
    setGlobalTime(invalidTime());
    if (closing.load())
        return;
    for (int channel = 0; channel < MAX_CHANNELS; ++channel) {
        std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
        // Each item reads the stopped clock again: its next picture starts it.
        if (const ItemPtr& item = decodeItems[channel])
            item->resetPlayTime();
    }
}

void CSSFFileSite::holdDecodeItems()
{
    // While the readers change direction or speed the items show nothing: frames queued in that
    // window would be paced in the old mode and could come out in a burst.
    if (closing.load())
        return;
    for (int channel = 0; channel < MAX_CHANNELS; ++channel) {
        std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
        if (const ItemPtr& item = decodeItems[channel])
            item->setPlayMode(IMediaSource::PLAY_PAUSED);
    }
}

void CSSFFileSite::pushToDecodeItems(bool speed, bool mode)
{
    if (closing.load())
        return;
    const int index = speedIndex.load();
    const auto play = static_cast<IMediaSource::PLAYMODE>(playMode.load());
    for (int channel = 0; channel < MAX_CHANNELS; ++channel) {
        std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
        const ItemPtr& item = decodeItems[channel];
        if (!item)
            continue;
        if (speed)
            item->setSpeed(index);
        if (mode)
            item->setPlayMode(play);
    }
}

// ---- controls

int CSSFFileSite::requestTimeGoto(int year, int month, int day, int hour, int minute, int second, bool dst)
{
    if (calledFromSiteThread("requestTimeGoto"))
        return -1;
    const Time target = makeTime(year, month, day, hour, minute, second);
    if (target.is_special() || year < 1400 || year > 9999) {
        qWarning("File site: seek to an impossible date or time refused");
        return -1;
    }
    if (state() != State::Open)
        return -1;
    siteParam.startDate = year * 10000 + month * 100 + day;
    siteParam.startTime = hour * 10000 + minute * 100 + second;
    {
        std::lock_guard<std::mutex> lock(queryLock);
        lastGotoTime = target;
        // A speed or direction change before the next play-time poll starts from here, not from
        // where play was before the seek.
        previousPlayTime = target;
        movedTo = target;
    }
    // From here until the readers have moved, what the pump still delivers is of the old
    // position: dropped, and the queues emptied now, so that no old picture shows meanwhile.
    const unsigned long long generation = seekAsked.fetch_add(1) + 1;
    setLastPlayTime(invalidTime());
    emptyDecodeQueues();
    stopClock();
    clearABuffer();
    postControl([this, target, generation, dst] { timeGotoNow(target, generation, dst); });
    return 0;
}

void CSSFFileSite::timeGotoNow(const Time& target, unsigned long long generation, bool dst)
{
    // A later seek is queued behind this one: it moves the readers in its place.
    if (generation != seekAsked.load() || closing.load())
        return;
    // No tick may run while the readers move.
    stopGlobalTime();
    // The queues are emptied before the readers move, not after: the pump may already have
    // queued the first key frame of the new position by the time the source returns. What
    // the pump still queues from the old position goes with the source's notices.
    setLastPlayTime(invalidTime());
    resetDecodeItems();
    stopClock();
    seekMoved.store(generation);
    noteMovedTo(target);
    const auto date = target.date();
    const auto clock = target.time_of_day();
    if (mediaSource)
        mediaSource->requestTimeGoto(date.year(), date.month(), date.day(), static_cast<int>(clock.hours()),
                                     static_cast<int>(clock.minutes()), static_cast<int>(clock.seconds()), dst);
    clearABuffer();
    if (!closing.load())
        startGlobalTime();
}

void CSSFFileSite::setControlGate(std::function<void()> gate)
{
    std::lock_guard<std::mutex> lock(gateLock);
    controlGate = std::move(gate);
}

void CSSFFileSite::postControl(std::function<void()> body)
{
    controls.post([this, body = std::move(body)] {
        std::function<void()> gate;
        {
            std::lock_guard<std::mutex> lock(gateLock);
            gate = controlGate;
        }
        if (gate)
            gate();
        body();
    });
}

bool CSSFFileSite::isStaleFrame(int channel) const
{
    return seekNoticed[static_cast<std::size_t>(channel)].load() < seekAsked.load();
}

bool CSSFFileSite::getLastTimeGoto(int* year, int* month, int* day, int* hour, int* minute, int* second)
{
    Time t;
    {
        std::lock_guard<std::mutex> lock(queryLock);
        t = lastGotoTime;
    }
    if (t.is_special())
        return false;
    const auto date = t.date();
    const auto clock = t.time_of_day();
    *year = date.year();
    *month = date.month();
    *day = date.day();
    *hour = static_cast<int>(clock.hours());
    *minute = static_cast<int>(clock.minutes());
    *second = static_cast<int>(clock.seconds());
    return true;
}

unsigned long long CSSFFileSite::askControl(const std::function<void()>& set, int* before)
{
    std::lock_guard<std::mutex> lock(askLock);
    if (before)
        *before = playMode.load();
    set();
    turningFor.store(-1);
    return ++controlsAsked;
}

void CSSFFileSite::settleControl(unsigned long long asked, const std::function<void()>& set)
{
    // A control asked later has set what the queries answer already.
    std::lock_guard<std::mutex> lock(askLock);
    if (asked == controlsAsked)
        set();
}

int CSSFFileSite::requestPBFW()
{
    return askDirection(true, false);
}

int CSSFFileSite::requestPBRW()
{
    return askDirection(false, false);
}

int CSSFFileSite::askDirection(bool forward, bool step)
{
    int before = PB_FORWARD;
    const unsigned long long asked = askControl(
        [this, forward, step] {
            if (step)
                playMode.store(forward ? PB_STEP_FORWARD : PB_STEP_BACKWARD);
            else
                applySpeed(forward ? SPEED_NORMAL : SPEED_REVERSE);
        },
        &before);
    postControl([this, asked, forward, step, before] {
        if (step)
            stepNow(asked, forward, before);
        else
            playFrom(asked, forward, before);
    });
    return 0;
}

void CSSFFileSite::playFrom(unsigned long long asked, bool forward, int before)
{
    turnReaders(forward, before);
    settleControl(asked, [this, forward] { applySpeed(forward ? SPEED_NORMAL : SPEED_REVERSE); });
    pushToDecodeItems(true, true);
}

void CSSFFileSite::turnReaders(bool forward, int before)
{
    // The picture on screen, picked as the mode before this request picks it.
    int v[6] = {};
    int relative = 0;
    keepPreviousPlayTime();
    const Time shown = closing.load() ? invalidTime()
                                      : scanPlayTime(-1, before == PB_FORWARD || before == PB_STEP_FORWARD
                                                             ? Pick::Latest
                                                             : Pick::Earliest,
                                                     &relative);
    setLastPlayTime(shown);
    if (!finishQuery(shown, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], nullptr)) {
        // Nothing on screen since the last seek or turn: from where that one went, else from
        // where the site was opened.
        Time moved;
        {
            std::lock_guard<std::mutex> lock(queryLock);
            moved = movedTo;
        }
        finishQuery(moved, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], nullptr);
        relative = 0;
    }
    noteMovedTo(makeTime(v[0], v[1], v[2], v[3], v[4], v[5]));
    // The clock is stopped before the readers move, so that the first frame of the new
    // position starts it, not a later one.
    setLastPlayTime(invalidTime());
    holdDecodeItems();
    resetDecodeItems();
    stopClock();
    clearABuffer();
    if (mediaSource) {
        if (forward)
            mediaSource->requestPBFW(relative, v[0], v[1], v[2], v[3], v[4], v[5]);
        else
            mediaSource->requestPBRW(relative, v[0], v[1], v[2], v[3], v[4], v[5]);
    }
}

int CSSFFileSite::requestPBFFStep()
{
    return askDirection(true, true);
}

int CSSFFileSite::requestPBBWStep()
{
    return askDirection(false, true);
}

void CSSFFileSite::stepNow(unsigned long long asked, bool forward, int before)
{
    const int playing = forward ? PB_FORWARD : PB_REVERSE;
    const int step = forward ? PB_STEP_FORWARD : PB_STEP_BACKWARD;
    // The mode the next picture is chosen in: the direction's, once the readers turned.
    int pickMode = forward ? step : before;
    if (mediaSource && before != playing && before != step) {
        settleControl(asked, [this, step] { turningFor.store(step); });
        // The items stay held while the readers turn, and step from the clock stopped: a moment
        // of play would let one channel's picture start the clock a play lead off its frame,
        // where a channel whose frame came later would wait for a step clock that never moves.
        turnReaders(forward, before);
        settleControl(asked, [this, forward] { applySpeed(forward ? SPEED_NORMAL : SPEED_REVERSE); });
        pushToDecodeItems(true, false);
        pickMode = forward ? step : playing;
    }
    settleControl(asked, [this, step] {
        playMode.store(step);
        turningFor.store(-1);
    });
    Time next;
    if (nextPlayTime(&next, nullptr, pickMode))
        setGlobalTime(next);
    pushToDecodeItems(false, true);
}

void CSSFFileSite::playResumed()
{
    speedIndex.store(SPEED_NORMAL);
    playMode.store(PB_FORWARD);
}

void CSSFFileSite::applySpeed(int index)
{
    speedIndex.store(index);
    if (index >= SPEED_NORMAL) {
        playMode.store(PB_FORWARD);
        reverseFlag.store(0);
    } else if (index == SPEED_PAUSE) {
        playMode.store(PB_PAUSE);
        reverseFlag.store(0);
    } else {
        playMode.store(PB_REVERSE);
        reverseFlag.store(1);
    }
}

int CSSFFileSite::requestPBChangeSpeed(int index, bool flag)
{
    if (index < 0 || index >= SPEED_COUNT)
        return -1;
    {
        std::lock_guard<std::mutex> lock(queryLock);
        if (previousPlayTime.is_special())
            return 0;
    }
    const int current = speedIndex.load();
    int before = PB_FORWARD;
    const unsigned long long asked = askControl([this, index] { applySpeed(index); }, &before);
    postControl([this, asked, index, flag, before, current] { changeSpeedNow(asked, index, flag, before, current); });
    return 0;
}

void CSSFFileSite::changeSpeedNow(unsigned long long asked, int index, bool flag, int before, int current)
{
    Time previous;
    {
        std::lock_guard<std::mutex> lock(queryLock);
        previous = previousPlayTime;
    }
    // The readers go on from the picture on screen, chosen as a direction request chooses it; the
    // poll's time before it is as old as the poll (at x16 a poll of 0.9 s is 15 s of recording).
    const Time shown = scanPlayTime(
        -1, before == PB_FORWARD || before == PB_STEP_FORWARD ? Pick::Latest : Pick::Earliest, nullptr);
    const Time from = shown.is_special() ? previous : shown;
    const bool bothReverse = current <= SPEED_REVERSE && index <= SPEED_REVERSE;
    const bool bothFast = current > SPEED_NORMAL && index > SPEED_NORMAL;
    if (mediaSource && !from.is_special() && !bothReverse && !bothFast) {
        const auto date = from.date();
        const auto clock = from.time_of_day();
        noteMovedTo(from);
        holdDecodeItems();
        resetDecodeItems();
        clearABuffer();
        mediaSource->requestPBChangeSpeed(index, 0, date.year(), date.month(), date.day(),
                                          static_cast<int>(clock.hours()), static_cast<int>(clock.minutes()),
                                          static_cast<int>(clock.seconds()), flag);
    }
    settleControl(asked, [this, index] { applySpeed(index); });
    pushToDecodeItems(true, true);
}

void CSSFFileSite::requestPBPause()
{
    const auto pause = [this] {
        speedIndex.store(SPEED_PAUSE);
        playMode.store(PB_PAUSE);
    };
    const unsigned long long asked = askControl(pause, nullptr);
    postControl([this, asked, pause] {
        if (mediaSource)
            mediaSource->requestPBPause();
        settleControl(asked, pause);
        pushToDecodeItems(true, true);
    });
}

void CSSFFileSite::requestPBContinue()
{
    int before = PB_FORWARD;
    const unsigned long long asked = askControl([this] { playResumed(); }, &before);
    postControl([this, asked, before] { continueNow(asked, before); });
}

void CSSFFileSite::continueNow(unsigned long long asked, int before)
{
    if (mediaSource) {
        mediaSource->requestPBContinue();
        IMediaSource::PLAYMODE mode = IMediaSource::PLAY_FORWARD;
        int speed = SPEED_NORMAL;
        mediaSource->getPlayMode(mode);
        mediaSource->getSpeed(speed);
        if (mode != IMediaSource::PLAY_FORWARD || speed > SPEED_NORMAL) {
            playFrom(asked, true, before);
            std::this_thread::sleep_for(std::chrono::milliseconds(CLOCK_TICK_MS));
        }
    }
    settleControl(asked, [this] { playResumed(); });
    pushToDecodeItems(true, true);
}

ISite::PLAYMODE CSSFFileSite::getPlayMode(ISite::PLAYMODE& mode)
{
    const int turning = turningFor.load();
    mode = static_cast<ISite::PLAYMODE>(turning >= 0 ? turning : playMode.load());
    return mode;
}

int CSSFFileSite::getSpeed(int& index)
{
    index = speedIndex.load();
    return index;
}

// ---- play-time queries

void CSSFFileSite::setLastPlayTime(const Time& time)
{
    std::lock_guard<std::mutex> lock(queryLock);
    lastPlayTime = time;
}

void CSSFFileSite::noteMovedTo(const Time& time)
{
    std::lock_guard<std::mutex> lock(queryLock);
    movedTo = time;
}

CSSFFileSite::Time CSSFFileSite::getMovedTo()
{
    std::lock_guard<std::mutex> lock(queryLock);
    return movedTo;
}

void CSSFFileSite::noteMovedTo(int packedDate, int packedTime)
{
    int v[6] = {};
    splitPacked(packedDate, packedTime, v);
    noteMovedTo(makeTime(v[0], v[1], v[2], v[3], v[4], v[5]));
}

void CSSFFileSite::keepPreviousPlayTime()
{
    std::lock_guard<std::mutex> lock(queryLock);
    if (!lastPlayTime.is_special())
        previousPlayTime = lastPlayTime;
    lastPlayTime = invalidTime();
}

CSSFFileSite::Time CSSFFileSite::scanPlayTime(int only, Pick pick, int* relativeTime)
{
    Time best;
    int bestRelative = 0;
    const unsigned long long mask = siteMask.load();
    const int first = only < 0 ? 0 : only;
    const int last = only < 0 ? MAX_CHANNELS - 1 : only;
    for (int channel = first; channel <= last && channel < MAX_CHANNELS; ++channel) {
        if (!(mask & (1ull << channel)))
            continue;
        std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
        const ItemPtr& item = decodeItems[channel];
        if (!item)
            continue;
        const Time t = item->getPlayTime();
        if (t.is_special())
            continue;
        if (best.is_special() || (pick == Pick::Latest ? t > best : t < best)) {
            best = t;
            bestRelative = static_cast<int>(item->getRelativeTime());
        }
    }
    if (relativeTime)
        *relativeTime = bestRelative;
    return best;
}

CSSFFileSite::Time CSSFFileSite::scanNextPlayTime(Pick pick, int* relativeTime)
{
    Time held;
    int heldRelative = 0;
    const unsigned long long mask = siteMask.load();
    for (int channel = 0; channel < MAX_CHANNELS; ++channel) {
        if (!(mask & (1ull << channel)))
            continue;
        std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
        const ItemPtr& item = decodeItems[channel];
        if (!item || item->getPlayTime().is_special())
            continue;
        const Time t = item->getNextPlayTime();
        if (t.is_special())
            continue;
        if (held.is_special() || (pick == Pick::Latest ? held < t : held > t)) {
            held = t;
            heldRelative = static_cast<int>(item->getRelativeTime());
        }
    }
    if (relativeTime)
        *relativeTime = heldRelative;
    return held;
}

bool CSSFFileSite::finishQuery(const Time& t, int* year, int* month, int* day, int* hour, int* minute, int* second,
                               int* millisecond)
{
    if (t.is_special())
        return false;
    std::lock_guard<std::mutex> lock(sourceLock);
    if (!mediaSource || closing.load())
        return false;
    const auto date = t.date();
    const auto clock = t.time_of_day();
    const int v[6] = {static_cast<int>(date.year()), static_cast<int>(date.month()), static_cast<int>(date.day()),
                      static_cast<int>(clock.hours()), static_cast<int>(clock.minutes()),
                      static_cast<int>(clock.seconds())};
    int* out[6] = {year, month, day, hour, minute, second};
    for (int i = 0; i < 6; ++i)
        if (out[i])
            *out[i] = v[i];
    if (millisecond)
        *millisecond = static_cast<int>(clock.fractional_seconds() / 1000);
    return isPlausible(v[0], v[1], v[2], v[3], v[4], v[5]);
}

bool CSSFFileSite::getPlayTime(int* year, int* month, int* day, int* hour, int* minute, int* second)
{
    if (closing.load())
        return false;
    setLastPlayTime(invalidTime());
    const Time t = scanPlayTime(-1, playMode.load() == PB_FORWARD ? Pick::Latest : Pick::Earliest, nullptr);
    setLastPlayTime(t);
    return finishQuery(t, year, month, day, hour, minute, second, nullptr);
}

bool CSSFFileSite::getPlayTime(int* date, int* time)
{
    int v[6] = {};
    if (!getPlayTime(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]))
        return false;
    *date = v[0] * 10000 + v[1] * 100 + v[2];
    *time = v[3] * 10000 + v[4] * 100 + v[5];
    return true;
}

bool CSSFFileSite::getPlayTimeByChannel(int channel, int* year, int* month, int* day, int* hour, int* minute,
                                        int* second)
{
    if (closing.load() || channel < 0 || channel >= MAX_CHANNELS)
        return false;
    keepPreviousPlayTime();
    const Time t = scanPlayTime(channel, Pick::Latest, nullptr);
    setLastPlayTime(t);
    return finishQuery(t, year, month, day, hour, minute, second, nullptr);
}

bool CSSFFileSite::getPlayTimeByChannel(int channel, int* date, int* time)
{
    int v[6] = {};
    if (!getPlayTimeByChannel(channel, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]))
        return false;
    *date = v[0] * 10000 + v[1] * 100 + v[2];
    *time = v[3] * 10000 + v[4] * 100 + v[5];
    return true;
}

bool CSSFFileSite::getPlayTime2(int* year, int* month, int* day, int* hour, int* minute, int* second,
                                int* millisecond, int* relativeTime)
{
    if (closing.load())
        return false;
    keepPreviousPlayTime();
    const int mode = playMode.load();
    const Pick pick = mode == PB_FORWARD || mode == PB_STEP_FORWARD ? Pick::Latest : Pick::Earliest;
    int relative = 0;
    const Time t = scanPlayTime(-1, pick, &relative);
    setLastPlayTime(t);
    if (relativeTime)
        *relativeTime = relative;
    return finishQuery(t, year, month, day, hour, minute, second, millisecond);
}

bool CSSFFileSite::nextPlayTime(Time* out, int* relativeTime)
{
    return nextPlayTime(out, relativeTime, playMode.load());
}

bool CSSFFileSite::nextPlayTime(Time* out, int* relativeTime, int mode)
{
    if (closing.load())
        return false;
    keepPreviousPlayTime();
    const Pick pick = mode == PB_FORWARD || mode == PB_STEP_BACKWARD ? Pick::Latest : Pick::Earliest;
    int relative = 0;
    const Time t = scanNextPlayTime(pick, &relative);
    setLastPlayTime(t);
    if (relativeTime)
        *relativeTime = relative;
    if (!finishQuery(t, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
        return false;
    if (out)
        *out = t;
    return true;
}

bool CSSFFileSite::getNextPlayTime(int* year, int* month, int* day, int* hour, int* minute, int* second,
                                   int* millisecond, int* relativeTime)
{
    Time t;
    if (!nextPlayTime(&t, relativeTime))
        return false;
    return finishQuery(t, year, month, day, hour, minute, second, millisecond);
}
