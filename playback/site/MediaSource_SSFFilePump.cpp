// The pump thread: primes every reader, then keeps delivering the earliest (forward) or latest
// (otherwise) held frame of all channels.
#include "MediaSource_SSFFile.h"

#include <chrono>

MediaSource_SSFFile::PumpPause::PumpPause(MediaSource_SSFFile& source) : m_source(source)
{
    ++m_source.m_controlWaiting;
    m_source.m_pumpLock.lock();
    --m_source.m_controlWaiting;
}

MediaSource_SSFFile::PumpPause::~PumpPause()
{
    m_source.m_pumpLock.unlock();
}

void MediaSource_SSFFile::doRead()
{
    {
        // A control operation that comes in now waits until every reader holds its first frame.
        std::lock_guard<std::recursive_mutex> pump(m_pumpLock);
        for (auto& reader : m_readers) {
            reader->setReading(true);
            reader->setFirstFileIdx();
            reader->startReadUsable();
            reader->readNextFrame();
        }
    }
    int startDate, startTime;
    {
        std::lock_guard<std::mutex> lock(m_startLock);
        startDate = m_param.startDate;
        startTime = m_param.startTime;
    }
    if (startDate != 0)
        requestTimeGoto(startDate / 10000, startDate / 100 % 100, startDate % 100, startTime / 10000,
                        startTime / 100 % 100, startTime % 100, false);

    while (m_pumpRunning.load()) {
        // Let a waiting control operation in before the next delivery.
        if (m_controlWaiting.load() > 0) {
            std::this_thread::yield();
            continue;
        }
        bool delivered = false;
        {
            std::lock_guard<std::recursive_mutex> pump(m_pumpLock);
            SSFFileUnit* reader = chooseReader(m_playMode.load() == PLAY_FORWARD);
            if (reader) {
                unsigned long long position = 0;
                std::unique_ptr<READVSTREAM> frame = reader->takeHeldFrame(&position);
                if (frame && m_param.videoCallback)
                    m_param.videoCallback(frame.get());
                frame.reset();
                reader->readNextFrameAt(position);
                delivered = true;
            }
        }
        // Only an idle pass sleeps: while there is something to deliver the pump runs on, and the
        // site holds it back by pausing channels whose queues are full.
        if (!delivered)
            std::this_thread::sleep_for(std::chrono::milliseconds(IDLE_SLEEP_MS));
    }
}

SSFFileUnit* MediaSource_SSFFile::chooseReader(bool earliest)
{
    SSFFileUnit::Time end;
    if (m_param.endDate > 2000)
        end = SSFFileUnit::convTime(m_param.endDate, m_param.endTime);
    SSFFileUnit* best = nullptr;
    SSFFileUnit::Time bestTime;
    for (auto& reader : m_readers) {
        const SSFFileUnit::Time t = reader->getCurFrameTime();
        // Past the end position the scan stops: what was found so far is taken.
        if (!end.is_not_a_date_time() && !t.is_not_a_date_time() && end < t)
            break;
        if (t.is_not_a_date_time() || !reader->isReading())
            continue;
        if (!earliest && reader->isFileClosed())
            continue;
        if (!best || (earliest ? t < bestTime : t > bestTime)) {
            best = reader.get();
            bestTime = t;
        }
    }
    return best;
}
