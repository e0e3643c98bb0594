// Life of the backup-file source: open, end, destroy, and the queries that need no lock order.
#include "MediaSource_SSFFile.h"
#include "CThreadLedger.h"

#include <QtGlobal>

#include <system_error>

// The display tab shows it in the user's language.
const char* const MediaSource_SSFFile::NO_INDEX_TEXT =
    QT_TRANSLATE_NOOP("UCDisplayFrame", "There is no '*.ttx' file. Please create timetable.");

namespace {

// Packs a time into the decimal integers used by the interface: 5 March 2024, 14:07:09 becomes
// 20240305 and 140709. Fractions of a second are dropped, and leading zeros vanish, so 00:05:00
// gives 500. The caller must rule out a not-a-date-time value first.
void splitTime(const SSFFileUnit::Time& t, int& date, int& time)
{
    const auto d = t.date();
    const auto day = t.time_of_day();
    date = static_cast<int>(d.year()) * 10000 + static_cast<int>(d.month()) * 100 + static_cast<int>(d.day());
    time = static_cast<int>(day.hours() * 10000 + day.minutes() * 100 + day.seconds());
}

} // namespace

MediaSource_SSFFile::MediaSource_SSFFile(IMediaSource::TYPE type) : m_type(type) {}

MediaSource_SSFFile::~MediaSource_SSFFile()
{
    // Owners call EndRead and Destroy first; a thread must not outlive the object all the same.
    joinThreads();
    for (auto& reader : m_readers)
        reader->endRead();
    m_readers.clear();
}

bool MediaSource_SSFFile::Open(OPENPARAM* param)
{
    if (!param)
        return false;
    // A second Open ends what the first one started.
    joinThreads();
    // The readers may go only now that both threads are joined, since the pump and the scan work
    // on them without owning them.
    m_readers.clear();

    // joinThreads has just cleared this flag through EndRead, so it must be set again before the
    // scan starts, or startPump would refuse to run.
    m_scanAllowed.store(true);
    m_param = *param;
    // Each set bit gives one reader whose channel is the bit number: mask 0x5 makes readers for
    // channels 0 and 2. The list is complete before the scan thread starts and keeps its size
    // until the next Open or the destructor, which is why lookups walk it without a lock.
    for (int bit = 0; bit < 64; ++bit)
        if (param->channelMask & (1ull << bit))
            m_readers.push_back(std::make_unique<SSFFileUnit>(bit, param));
    try {
        m_scanThread = CThreadLedger::spawn(CThreadLedger::SourceScan, [this] { fillFileListThreadFnc(); });
    } catch (const std::system_error&) {
        m_scanAllowed.store(false);
        return false;
    }
    return true;
}

bool MediaSource_SSFFile::StartRead()
{
    return true;
}

bool MediaSource_SSFFile::EndRead()
{
    // Only lowers the flags and waits for nothing; Destroy does the waiting. Under the lock,
    // either startPump has already set m_pumpRunning and it is cleared here, or startPump comes
    // later and finds the scan disallowed.
    std::lock_guard<std::mutex> lock(m_threadLock);
    m_pumpRunning.store(false);
    m_scanAllowed.store(false);
    return true;
}

bool MediaSource_SSFFile::Destroy()
{
    joinThreads();
    return true;
}

void MediaSource_SSFFile::joinThreads()
{
    // Without the stop, a Destroy that did not follow EndRead would wait for ever.
    EndRead();
    // A thread that joined itself would fail, so a call arriving on the scan or pump thread skips
    // its own join.
    const auto self = std::this_thread::get_id();
    // The scan may start the pump, so it is waited for first.
    if (m_scanThread.joinable() && m_scanThread.get_id() != self)
        m_scanThread.join();
    std::thread pump;
    {
        // The handle is moved out so that the join happens without the lock; it also leaves
        // m_pumpThread empty, as a later startPump needs, because assigning over a joinable
        // std::thread ends the program.
        std::lock_guard<std::mutex> lock(m_threadLock);
        pump.swap(m_pumpThread);
    }
    if (pump.joinable()) {
        if (pump.get_id() != self)
            pump.join();
        else
            pump.detach();
    }
}

void MediaSource_SSFFile::startPump()
{
    std::lock_guard<std::mutex> lock(m_threadLock);
    if (!m_scanAllowed.load())
        return;
    // Set before the thread exists, so that doRead cannot start and find the flag still false.
    m_pumpRunning.store(true);
    try {
        m_pumpThread = CThreadLedger::spawn(CThreadLedger::SourcePump, [this] { doRead(); });
    } catch (const std::system_error&) {
        m_pumpRunning.store(false);
    }
}

SSFFileUnit* MediaSource_SSFFile::getUnitByCh(int channel)
{
    for (auto& reader : m_readers)
        if (reader->channel() == channel)
            return reader.get();
    return nullptr;
}

bool MediaSource_SSFFile::getIsEndOfFile(int channel)
{
    SSFFileUnit* reader = getUnitByCh(channel);
    // A channel without a reader counts as ended, so callers waiting for it do not wait for ever.
    return !reader || reader->isFileClosed();
}

void MediaSource_SSFFile::getPlayMode(IMediaSource::PLAYMODE& mode)
{
    mode = static_cast<IMediaSource::PLAYMODE>(m_playMode.load());
}

void MediaSource_SSFFile::getSpeed(int& speedIndex)
{
    speedIndex = m_speedIndex.load();
}

void MediaSource_SSFFile::openVideoMask(unsigned long long, int date, int time)
{
    std::lock_guard<std::mutex> lock(m_startLock);
    m_param.startDate = date;
    m_param.startTime = time;
}

bool MediaSource_SSFFile::getIsAllVideoClosed()
{
    // With no readers at all the answer is true.
    for (auto& reader : m_readers)
        if (!reader->isFileClosed())
            return false;
    return true;
}

bool MediaSource_SSFFile::getOldestRecordedTime(int& date, int& time)
{
    SSFFileUnit::Time oldest;
    for (auto& reader : m_readers) {
        const SSFFileUnit::Time t = reader->firstTime();
        // Readers without a known time are skipped; the first valid time replaces the initial
        // not-a-date-time, and later ones only if they are earlier. If none is valid, the outputs
        // stay untouched and the answer is false.
        if (!t.is_not_a_date_time() && (oldest.is_not_a_date_time() || t < oldest))
            oldest = t;
    }
    if (oldest.is_not_a_date_time())
        return false;
    splitTime(oldest, date, time);
    return true;
}

bool MediaSource_SSFFile::getLatestRecordedTime(int& date, int& time)
{
    SSFFileUnit::Time latest;
    for (auto& reader : m_readers) {
        const SSFFileUnit::Time t = reader->lastTime();
        if (!t.is_not_a_date_time() && (latest.is_not_a_date_time() || t > latest))
            latest = t;
    }
    if (latest.is_not_a_date_time())
        return false;
    splitTime(latest, date, time);
    return true;
}
