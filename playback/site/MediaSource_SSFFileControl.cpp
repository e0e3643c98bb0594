// Control operations: seeks, direction and speed, pause and continue. Each repositioning holds
// the pump off between two deliveries, then the control lock, then each reader's own lock.
#include "MediaSource_SSFFile.h"

#include <algorithm>

void MediaSource_SSFFile::reposition(const std::function<void(SSFFileUnit&)>& operation, int notice)
{
    // The order is pump first, control lock second, as in the callers below. Both locks are
    // recursive because requestPBFW, requestPBRW and requestPBChangeSpeed already hold them when
    // they get here.
    PumpPause pause(*this);
    std::lock_guard<std::recursive_mutex> control(m_controlLock);
    // Without readers no notice is sent, though a caller may already have stored a new play mode
    // or speed.
    if (m_readers.empty())
        return;
    // The work runs in separate passes: all readers stop before the first one moves, and none
    // resumes until all have moved and every notice is out. The callback therefore runs with both
    // locks held, on the thread that made the request.
    for (auto& reader : m_readers)
        reader->setReading(false);
    for (auto& reader : m_readers)
        operation(*reader);
    if (m_param.replayCallback)
        for (auto& reader : m_readers)
            m_param.replayCallback(notice, reader->channel(), 1);
    // Every reader resumes, including those that requestPBPause or requestPauseContinue had
    // stopped, so a seek also ends a pause.
    for (auto& reader : m_readers)
        reader->setReading(true);
}

int MediaSource_SSFFile::requestTimeGoto(int year, int month, int day, int hour, int minute, int second, bool)
{
    const int date = year * 10000 + month * 100 + day;
    const int time = hour * 10000 + minute * 100 + second;
    // The lambda may capture by reference because reposition calls it before returning. Date and
    // time are packed as in splitTime: 9:05:00 becomes 90500.
    reposition([&](SSFFileUnit& reader) { reader.gotoPosition(date, time); }, REPLAY_POSITION_SET);
    return 0;
}

int MediaSource_SSFFile::requestPBGotoFirst()
{
    reposition([](SSFFileUnit& reader) { reader.requestPBGotoFirst(); }, REPLAY_POSITION_SET);
    return 0;
}

int MediaSource_SSFFile::requestPBGotoLast()
{
    reposition([](SSFFileUnit& reader) { reader.requestPBGotoLast(); }, REPLAY_POSITION_SET);
    return 0;
}

void MediaSource_SSFFile::requestPBPause()
{
    // Changes just the reading flags; m_playMode and m_speedIndex keep their values, so
    // getPlayMode does not report this pause.
    for (auto& reader : m_readers)
        reader->setReading(false);
}

void MediaSource_SSFFile::requestPBContinue()
{
    for (auto& reader : m_readers)
        reader->setReading(true);
}

int MediaSource_SSFFile::requestPBFW(int relative, int year, int month, int day, int hour, int minute, int second)
{
    PumpPause pause(*this);
    std::lock_guard<std::recursive_mutex> control(m_controlLock);
    // The mode is stored with the pump already held off, so no delivery falls between the change
    // of direction and the move of the readers. This is why the locks are taken here and not left
    // to reposition.
    m_playMode.store(PLAY_FORWARD);
    reposition([&](SSFFileUnit& reader) { reader.requestPBFW(relative, year, month, day, hour, minute, second); },
               REPLAY_DIRECTION_SET);
    return 0;
}

int MediaSource_SSFFile::requestPBRW(int relative, int year, int month, int day, int hour, int minute, int second)
{
    PumpPause pause(*this);
    std::lock_guard<std::recursive_mutex> control(m_controlLock);
    m_playMode.store(PLAY_BACKWARD);
    reposition([&](SSFFileUnit& reader) { reader.requestPBRW(relative, year, month, day, hour, minute, second); },
               REPLAY_DIRECTION_SET);
    return 0;
}

int MediaSource_SSFFile::requestPBChangeSpeed(int speedIndex, int relative, int year, int month, int day, int hour,
                                              int minute, int second, bool dst)
{
    PumpPause pause(*this);
    std::lock_guard<std::recursive_mutex> control(m_controlLock);
    if (speedIndex == SSFFileUnit::SPEED_PAUSE) {
        // The readers read on; pausing the picture is the site's work.
        m_speedIndex.store(SSFFileUnit::SPEED_PAUSE);
        // Returns before reposition, so a pause moves no reader and sends no speed notice.
        m_playMode.store(PLAY_PAUSED);
        return 0;
    }
    if (speedIndex == SSFFileUnit::SPEED_NORMAL) {
        m_speedIndex.store(SSFFileUnit::SPEED_NORMAL);
        // Normal speed goes through the forward request, so the listener receives
        // REPLAY_DIRECTION_SET instead of REPLAY_SPEED_CHANGED.
        requestPBFW(relative, year, month, day, hour, minute, second);
        return 0;
    }
    // Indexes below the pause index run backward, those above it forward: with pause at 7, index 3
    // is backward and 10 forward.
    m_playMode.store(speedIndex < SSFFileUnit::SPEED_PAUSE ? PLAY_BACKWARD : PLAY_FORWARD);
    // Keeps what getSpeed reports within 0 to 14; an index of 20 is stored as 14.
    m_speedIndex.store(std::clamp(speedIndex, 0, 14));
    reposition(
        [&](SSFFileUnit& reader) {
            reader.requestPBChangeSpeed(speedIndex, relative, year, month, day, hour, minute, second, dst);
        },
        REPLAY_SPEED_CHANGED);
    return 0;
}

bool MediaSource_SSFFile::requestPauseContinue(int channel, bool resume)
{
    std::lock_guard<std::recursive_mutex> control(m_controlLock);
    // An unknown channel is ignored, and the answer is true all the same.
    if (SSFFileUnit* reader = getUnitByCh(channel))
        reader->setReading(resume);
    return true;
}

bool MediaSource_SSFFile::getPauseContinue(int channel)
{
    std::lock_guard<std::recursive_mutex> control(m_controlLock);
    SSFFileUnit* reader = getUnitByCh(channel);
    // True means the channel is reading, not paused; a channel without a reader gives false.
    return reader && reader->isReading();
}
