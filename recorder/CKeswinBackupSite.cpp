// The recorder site and its factory functions.
#include "CKeswinBackupSite.h"

#include "CBackupSource_Keswin.h"

#include <chrono>
#include <cstring>
#include <thread>

// Runs one recorder site on top of up to four connections: a main one for streams and playback
// control, and separate ones for the time table, snapshots and record dates. Initialize supplies
// the network service without which no connection is created; Open then starts the main
// connection, while EndRead followed by Destroy takes everything down. The site keeps two
// parameter sets, m_siteParam as the basis for Reopen and m_sourceParam as the one handed to
// connections, both under m_paramLock. Time table and calendar results are stored under
// m_storeLock and announced through ready callbacks.
bool CreateBackupSite(IBackupSite** out, IBackupSite::TYPE type, int keepAliveIntervalMs, int loginLimitMs)
{
    // The result is true whether or not a site was made. For other types *out is left as it was,
    // so the caller should set it to null first and test it afterwards.
    if (out && (type == IBackupSite::TYPE_KESWIN || type == IBackupSite::TYPE_KESWIN_ALT))
        *out = new CKeswinBackupSite(type, keepAliveIntervalMs, loginLimitMs);
    return true;
}

bool DestroyBackupSite(IBackupSite** site)
{
    if (site && *site)
        delete *site;
    return true;
}

CKeswinBackupSite::CKeswinBackupSite(TYPE type, int keepAliveIntervalMs, int loginLimitMs)
    : m_type(type), m_keepAliveIntervalMs(keepAliveIntervalMs), m_loginLimitMs(loginLimitMs),
      m_timetable(std::make_unique<BACKUPTIMETABLEDATA>())
{
}

CKeswinBackupSite::~CKeswinBackupSite()
{
    // The connections hold callbacks that capture this object, so they have to be gone before its
    // members are.
    if (m_main || m_timetableSource || m_snapshotSource || m_recordDateSource) {
        EndRead();
        Destroy();
    }
}

// Stops reading, closes and frees a side connection, in that order. The caller must hold the lock
// that guards the pointer; it is passed by reference so that the member itself becomes null. A
// null pointer is accepted.
void CKeswinBackupSite::endAndFree(IBackupSource*& source)
{
    if (!source)
        return;
    source->EndRead();
    source->Destroy();
    DestroyMediaSource(&source);
    source = nullptr;
}

void CKeswinBackupSite::Initialize(INetworkService* service)
{
    m_service = service;
    // Results of an earlier use are cleared so that getTimetable cannot return an old table.
    std::lock_guard<std::mutex> lock(m_storeLock);
    *m_timetable = BACKUPTIMETABLEDATA();
    m_relayInfo = 0;
}

// Takes over the parameters and starts the main connection if there is none. When one already
// exists, only the stored parameters and ready callbacks change and the running connection is left
// alone; EndRead and Destroy must come first for new parameters to reach it. Locks are taken in
// the order m_siteLock, then m_paramLock.
bool CKeswinBackupSite::Open(BACKUPSITEPARAM* param)
{
    if (!param)
        return false;
    std::lock_guard<std::mutex> lock(m_siteLock);
    m_relayInfo = 0;
    BACKUPSOURCEPARAM source;
    {
        std::lock_guard<std::recursive_mutex> paramLock(m_paramLock);
        // The caller may pass the site's own parameter block, in which case there is nothing to
        // copy.
        if (param != &m_siteParam)
            m_siteParam = *param;
        // Withdraws the mark set by EndRead; while it is set, getCalendar and requestStream stop
        // early.
        m_closing = false;

        BACKUPSOURCEPARAM& s = m_sourceParam;
        s.owner = static_cast<uint64_t>(m_siteParam.owner);
        s.siteId = m_siteParam.siteId;
        s.host = m_siteParam.host;
        s.user = m_siteParam.user;
        s.password = m_siteParam.password;
        s.port = static_cast<uint32_t>(m_siteParam.port);
        s.startDate = m_siteParam.startDate;
        s.startTime = m_siteParam.startTime;
        s.channelMask = m_siteParam.channelMask;
        std::memcpy(s.streamNumbers, m_siteParam.streamNumbers, sizeof s.streamNumbers);
        s.playMode = m_siteParam.playMode;
        s.spareMask = static_cast<uint64_t>(m_siteParam.sourceSpare);

        s.loginResultCallback = m_siteParam.loginResultCallback;
        s.errorCallback = m_siteParam.errorCallback;
        s.calendarCallback = m_siteParam.calendarCallback;
        s.fileIndexCallback = m_siteParam.fileIndexCallback;
        s.backupStreamCallback = m_siteParam.backupStreamCallback;
        s.refusalCallback = m_siteParam.refusalCallback;
        // Frames, time tables, control results and replay notices pass through this site first,
        // while the callbacks copied above go from the connection straight to the caller.
        s.videoCallback = [this](BACKUPVSTREAM* frame) { readVStream(frame); };
        s.audioCallback = [this](BACKUPASTREAM* frame) { readAStream(frame); };
        s.timetableCallback = [this](BACKUPTIMETABLEDATA* table) { readTimetable(table); };
        s.controlResultCallback = [this](int result) { recvControlResult(result); };
        s.replayCallback = [this](int code, int channel) { readReplayCallback(code, channel); };
        // A local copy lets the connection be opened after m_paramLock is released.
        source = s;
    }

    if (!m_main) {
        INetworkService* service = m_service;
        if (service) {
            IBackupSource* created = nullptr;
            CreateMediaSource(&created, service, IBackupSource::MODEL_KESWIN, IBackupSource::TYPE_MAIN,
                              m_keepAliveIntervalMs, m_loginLimitMs);
            if (created) {
                created->Open(&source);
                created->StartRead();
                // Published only after Open and StartRead, so methods that read m_main without
                // m_siteLock see either null or a started connection.
                m_main = created;
            }
        }
    }

    std::lock_guard<std::mutex> storeLock(m_storeLock);
    m_timetableReady = m_siteParam.timetableReadyCallback;
    m_calendarReady = m_siteParam.calendarReadyCallback;
    // True means that a connection object exists. It does not say that the login succeeded, which
    // is reported through loginResultCallback.
    return m_main != nullptr;
}

// Opens again with the stored parameters, including later changes to start time, stream numbers
// and channel mask. It works on a copy because Open takes m_siteLock before m_paramLock; calling
// it with m_paramLock held would reverse that order and could deadlock.
bool CKeswinBackupSite::Reopen()
{
    BACKUPSITEPARAM copy;
    {
        std::lock_guard<std::recursive_mutex> lock(m_paramLock);
        copy = m_siteParam;
    }
    return Open(&copy);
}

void CKeswinBackupSite::EndRead()
{
    // Set before any lock is taken, so other methods see the shutdown even while this one waits.
    // The connections are only stopped here; Destroy frees them.
    m_closing = true;
    {
        std::lock_guard<std::mutex> lock(m_siteLock);
        if (IBackupSource* main = m_main)
            main->EndRead();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_timetableLock);
        if (m_timetableSource)
            m_timetableSource->EndRead();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_snapshotLock);
        if (m_snapshotSource)
            m_snapshotSource->EndRead();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_recordDateLock);
        if (m_recordDateSource)
            m_recordDateSource->EndRead();
    }
}

// Frees all four connections and expects EndRead to have stopped them. Each lock is held only for
// its own connection, so no two of them are nested.
void CKeswinBackupSite::Destroy()
{
    {
        std::lock_guard<std::mutex> lock(m_siteLock);
        // The pointer is swapped out first, so a method that loads m_main from now on finds null
        // and does nothing.
        IBackupSource* main = m_main.exchange(nullptr);
        if (main) {
            main->Destroy();
            DestroyMediaSource(&main);
        }
    }
    auto destroy = [](std::recursive_mutex& lock, IBackupSource*& source) {
        std::lock_guard<std::recursive_mutex> guard(lock);
        if (!source)
            return;
        source->Destroy();
        DestroyMediaSource(&source);
        source = nullptr;
    };
    destroy(m_timetableLock, m_timetableSource);
    destroy(m_snapshotLock, m_snapshotSource);
    destroy(m_recordDateLock, m_recordDateSource);
}

// Writes both parameter sets together, so a later Reopen and the next playback request start from
// the same time.
void CKeswinBackupSite::storeStartTime(int date, int time)
{
    std::lock_guard<std::recursive_mutex> lock(m_paramLock);
    m_siteParam.startDate = m_sourceParam.startDate = date;
    m_siteParam.startTime = m_sourceParam.startTime = time;
}

void CKeswinBackupSite::RequestTimeGoto(int year, int month, int day, int hour, int minute, int second)
{
    // Date and time are packed as decimal digits: 2024-03-05 07:08:09 becomes 20240305 and 70809.
    // The position is stored even without a main connection, and a later Open through Reopen uses
    // it.
    storeStartTime(year * 10000 + month * 100 + day, hour * 10000 + minute * 100 + second);
    if (IBackupSource* main = m_main)
        main->RequestTimeGoto(year, month, day, hour, minute, second);
}

void CKeswinBackupSite::reqTimetable(int date)
{
    std::lock_guard<std::recursive_mutex> lock(m_timetableLock);
    // One time table connection exists at a time; a new request ends the previous one even if its
    // answer has not arrived.
    endAndFree(m_timetableSource);
    INetworkService* service = m_service;
    if (!service)
        return;
    CreateMediaSource(&m_timetableSource, service, IBackupSource::MODEL_KESWIN,
                      IBackupSource::TYPE_TIMETABLE, m_keepAliveIntervalMs, m_loginLimitMs);
    if (!m_timetableSource)
        return;
    BACKUPSOURCEPARAM copy;
    {
        std::lock_guard<std::recursive_mutex> paramLock(m_paramLock);
        m_sourceParam.startDate = date;
        copy = m_sourceParam;
    }
    m_timetableSource->Open(&copy);
    m_timetableSource->StartRead();
    // Queued last, after the connection has its parameters and is reading.
    m_timetableSource->requestTimetable(date);
}

// Copies the stored table and then frees the connection that fetched it. The buffer must have room
// for a whole BACKUPTIMETABLEDATA; with null the connection is freed without a copy.
void CKeswinBackupSite::getTimetable(void* out)
{
    if (out) {
        std::lock_guard<std::mutex> lock(m_storeLock);
        std::memcpy(out, m_timetable.get(), sizeof(BACKUPTIMETABLEDATA));
    }
    std::lock_guard<std::recursive_mutex> lock(m_timetableLock);
    endAndFree(m_timetableSource);
}

// Receives the table from the time table connection. The record belongs to the caller and lasts
// for the call only, so it is copied by value. A null table keeps the old data but still triggers
// the ready callback.
void CKeswinBackupSite::readTimetable(BACKUPTIMETABLEDATA* table)
{
    std::function<void()> ready;
    {
        std::lock_guard<std::mutex> lock(m_storeLock);
        if (table)
            *m_timetable = *table;
        ready = m_timetableReady;
    }
    // Called after m_storeLock is released, because the receiver may well call getTimetable, which
    // takes that non-recursive lock again.
    if (ready)
        ready();
}

void CKeswinBackupSite::requestPBFW()
{
    int date = 0, time = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_paramLock);
        date = m_sourceParam.startDate;
        time = m_sourceParam.startTime;
    }
    // m_main is loaded once, so the test and the call use the same pointer. The packed values are
    // split back into parts: 20240305 gives 2024, 3 and 5, and 70809 gives 7, 8 and 9.
    if (IBackupSource* main = m_main)
        main->requestPBFW(0, date / 10000, date / 100 % 100, date % 100, time / 10000, time / 100 % 100,
                          time % 100);
    m_speed = 8;
    // m_playState records the last request: 0 here, 1 for requestPBRW, 2 for requestPBFFStep, 3
    // for requestPBBWStep and 4 for requestPBPause. The step methods rely on it, and it is set
    // even without a connection.
    m_playState = 0;
}

void CKeswinBackupSite::requestPBRW()
{
    int date = 0, time = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_paramLock);
        date = m_sourceParam.startDate;
        time = m_sourceParam.startTime;
    }
    if (IBackupSource* main = m_main)
        main->requestPBRW(0, date / 10000, date / 100 % 100, date % 100, time / 10000, time / 100 % 100,
                          time % 100);
    m_speed = 6;
    m_playState = 1;
}

void CKeswinBackupSite::requestPBFFStep()
{
    // Playback is switched with requestPBFW only when coming from another mode. After a pause (4)
    // the request goes out once and the state becomes 2, so further steps send nothing. The
    // calling thread is blocked for 10 ms after the switch.
    if (m_main && m_playState != 0 && m_playState != 2) {
        requestPBFW();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_playState = 2;
}

void CKeswinBackupSite::requestPBBWStep()
{
    // Mirrors requestPBFFStep with states 1 and 3, so changing step direction sends a new request.
    if (m_main && m_playState != 1 && m_playState != 3) {
        requestPBRW();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_playState = 3;
}

void CKeswinBackupSite::requestPBPause()
{
    if (IBackupSource* main = m_main)
        main->requestPBPause();
    m_speed = 7;
    m_playState = 4;
}

int CKeswinBackupSite::getSpeed(int& speed)
{
    speed = m_speed;
    return speed;
}

// Stores the new stream number, then applies it in one of two ways. With a non-zero playMode the
// connections are torn down and opened again from the given time; otherwise the running main
// connection is told to change.
void CKeswinBackupSite::changeStreamNum(int stream, int channel, int date, int time)
{
    bool playback = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_paramLock);
        if (channel >= 0 && channel < 128) {
            m_siteParam.streamNumbers[channel] = static_cast<int8_t>(stream);
            m_sourceParam.streamNumbers[channel] = static_cast<int8_t>(stream);
        }
        // Zero for both date and time means keeping the start position already stored.
        if (date == 0 && time == 0) {
            date = m_sourceParam.startDate;
            time = m_sourceParam.startTime;
        }
        playback = m_siteParam.playMode != 0;
    }
    storeStartTime(date, time);
    // m_paramLock is already released here, as EndRead, Destroy and Reopen take m_siteLock.
    if (playback) {
        EndRead();
        Destroy();
        Reopen();
        return;
    }
    if (IBackupSource* main = m_main)
        main->changeStreamNum(stream, channel, date, time, 0);
}

int CKeswinBackupSite::getStreamNum(int channel)
{
    std::lock_guard<std::recursive_mutex> lock(m_paramLock);
    // A channel outside 0 to 127 yields 0, which cannot be told apart from a stored stream number
    // 0.
    return channel >= 0 && channel < 128 ? m_siteParam.streamNumbers[channel] : 0;
}

void CKeswinBackupSite::setStreamNum(int stream, int channel)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_paramLock);
        for (int c = 0; c < 128; ++c) {
            // Channel -1 sets all 128 entries. Any other value outside the table matches none,
            // though the call is still forwarded to the main connection.
            if (channel == -1 || c == channel) {
                m_siteParam.streamNumbers[c] = static_cast<int8_t>(stream);
                m_sourceParam.streamNumbers[c] = static_cast<int8_t>(stream);
            }
        }
    }
    if (IBackupSource* main = m_main)
        main->setStreamNum(stream, channel);
}

void CKeswinBackupSite::reqCalendar(int month)
{
    if (IBackupSource* main = m_main)
        main->requestCalendar(month);
}

void CKeswinBackupSite::getCalendar(void* out)
{
    // Nothing is written while the site is closing, so the caller should initialise the buffer,
    // which must be a CALENDARDATA.
    if (m_closing || !out)
        return;
    std::lock_guard<std::mutex> lock(m_storeLock);
    *static_cast<CALENDARDATA*>(out) = m_calendar;
}

int CKeswinBackupSite::getCalendarCamTotalCnt()
{
    std::lock_guard<std::mutex> lock(m_storeLock);
    return m_calendar.count;
}

// Works like readTimetable: store, copy the callback, release the locks, then notify with the site
// id. The two locks are taken one after the other, never nested.
void CKeswinBackupSite::readCalendar(CALENDARDATA* calendar)
{
    std::function<void(unsigned long long)> ready;
    unsigned long long siteId = 0;
    {
        std::lock_guard<std::mutex> lock(m_storeLock);
        if (calendar)
            m_calendar = *calendar;
        ready = m_calendarReady;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_paramLock);
        siteId = m_siteParam.siteId;
    }
    if (ready)
        ready(siteId);
}

void CKeswinBackupSite::closeChannel(int channel)
{
    // Brings any channel number into 0 to 63, since a negative shift is undefined and % keeps the
    // sign in C++. Channel 70 gives bit 6; channel -1 gives -1 + 64 = 63.
    const uint64_t bit = uint64_t(1) << (((channel % 64) + 64) % 64);
    {
        std::lock_guard<std::recursive_mutex> lock(m_paramLock);
        m_sourceParam.channelMask &= ~bit;
    }
    // During shutdown only the connection's mask has lost the channel. m_siteParam keeps it, so a
    // later Reopen brings the channel back.
    if (m_closing)
        return;
    if (IBackupSource* main = m_main)
        main->closeVideoMask(bit);
    std::lock_guard<std::recursive_mutex> lock(m_paramLock);
    m_siteParam.channelMask &= ~bit;
}

bool CKeswinBackupSite::isDisconnectedAll()
{
    std::lock_guard<std::recursive_mutex> lock(m_paramLock);
    // Judged by the channel mask alone: true once every channel has been closed, whatever the
    // state of the connection. isDisconnected asks the connection itself.
    return m_sourceParam.channelMask == 0;
}

int CKeswinBackupSite::requestRelay(int a, int relay, bool on)
{
    IBackupSource* main = m_main;
    // Returns 0 both when the connection refuses and when there is none.
    return main ? (main->requestRelay(a, relay, on) ? 1 : 0) : 0;
}

void CKeswinBackupSite::showTxSpeed(bool show, bool* state)
{
    m_showTxSpeed = show;
    // Only the pointer is kept, so the caller's flag has to stay valid for as long as the site may
    // use it.
    m_txSpeedState = state;
}

void CKeswinBackupSite::requestStream(int mask, int, int date, int time)
{
    storeStartTime(date, time);
    if (m_closing)
        return;
    // Going through uint32_t prevents sign extension: a mask of -1 selects channels 0 to 31 and
    // not all 64. Bits are only added here; closeChannel removes them.
    const uint64_t bits = static_cast<uint32_t>(mask);
    std::lock_guard<std::recursive_mutex> lock(m_paramLock);
    m_siteParam.channelMask |= bits;
    m_sourceParam.channelMask |= bits;
}

bool CKeswinBackupSite::isDisconnected()
{
    IBackupSource* main = m_main;
    return main ? main->isDisconnected() : true;
}

bool CKeswinBackupSite::getOldestRecordedTime(int& date, int& time)
{
    IBackupSource* main = m_main;
    // Without a main connection the result is false and date and time are left untouched.
    return main ? main->getOldestRecordedTime(date, time) : false;
}

bool CKeswinBackupSite::getLatestRecordedTime(int& date, int& time)
{
    IBackupSource* main = m_main;
    return main ? main->getLatestRecordedTime(date, time) : false;
}

void CKeswinBackupSite::requestFileIndex(int channel, int date)
{
    if (IBackupSource* main = m_main)
        main->requestFileIndex(channel, date);
}

void CKeswinBackupSite::requestFileCopy(int channel, int date, int time)
{
    if (IBackupSource* main = m_main)
        main->requestFileCopy(channel, date, time);
}

int CKeswinBackupSite::longestKeepAliveReplyMs() const
{
    // The value is available on the concrete class, hence the cast. It yields null for no
    // connection or another type, and the result is then 0.
    auto* main = dynamic_cast<CBackupSource_Keswin*>(m_main.load());
    return main ? main->longestKeepAliveReplyMs() : 0;
}

// Snapshot and record-date connections.

void CKeswinBackupSite::openQuiet(IBackupSource* source)
{
    BACKUPSOURCEPARAM copy;
    {
        std::lock_guard<std::recursive_mutex> lock(m_paramLock);
        copy = m_sourceParam;
    }
    // Cleared in the copy only, so errors on a side connection do not reach the caller's
    // errorCallback while the main connection still reports its own.
    copy.errorCallback = nullptr;
    source->Open(&copy);
    source->StartRead();
}

// First step of a snapshot run: replaces any earlier connection, together with its queue, by a new
// one that is not opened yet. addSnapshot then fills the queue, and requestSnapshot opens the
// connection.
void CKeswinBackupSite::prepareSnapshot()
{
    destroySnapshotSource();
    std::lock_guard<std::recursive_mutex> lock(m_snapshotLock);
    INetworkService* service = m_service;
    // Tested again because the lock was free between the two steps, and another thread may have
    // created a connection meanwhile.
    if (!m_snapshotSource && service)
        CreateMediaSource(&m_snapshotSource, service, IBackupSource::MODEL_KESWIN,
                          IBackupSource::TYPE_SNAPSHOT, m_keepAliveIntervalMs, m_loginLimitMs);
}

// Starts a record-date run in the same way, with addRecordDateInfo and requestRecordDateInfo as
// the following steps.
void CKeswinBackupSite::prepareRecordDateInfo()
{
    destroyRecordDateInfoSource();
    std::lock_guard<std::recursive_mutex> lock(m_recordDateLock);
    INetworkService* service = m_service;
    if (!m_recordDateSource && service)
        CreateMediaSource(&m_recordDateSource, service, IBackupSource::MODEL_KESWIN,
                          IBackupSource::TYPE_RECORD_DATE, m_keepAliveIntervalMs, m_loginLimitMs);
}

void CKeswinBackupSite::addSnapshot(int channel, int date, int time, bool flag)
{
    std::lock_guard<std::recursive_mutex> lock(m_snapshotLock);
    // The request carries the channel as its byte, then date and time.
    if (m_snapshotSource)
        m_snapshotSource->addSnapshot(date, time, channel, flag);
}

void CKeswinBackupSite::addRecordDateInfo(int a, int b, int c, int d)
{
    std::lock_guard<std::recursive_mutex> lock(m_recordDateLock);
    if (m_recordDateSource)
        m_recordDateSource->addRecordDateInfo(a, b, c, d);
}

void CKeswinBackupSite::requestSnapshot()
{
    std::lock_guard<std::recursive_mutex> lock(m_snapshotLock);
    if (m_snapshotSource)
        openQuiet(m_snapshotSource);
}

void CKeswinBackupSite::requestRecordDateInfo()
{
    std::lock_guard<std::recursive_mutex> lock(m_recordDateLock);
    if (m_recordDateSource)
        openQuiet(m_recordDateSource);
}

int CKeswinBackupSite::getSnapshotQueueCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_snapshotLock);
    // Zero means either an empty queue or no snapshot connection.
    return m_snapshotSource ? m_snapshotSource->getSnapshotQueueCount() : 0;
}

int CKeswinBackupSite::getRecordDateInfoQueueCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_recordDateLock);
    return m_recordDateSource ? m_recordDateSource->getRecordDateInfoQueueCount() : 0;
}

// Ends the run and frees the connection; calling it without one does no harm. The lock is
// recursive, so a thread that already holds it can call this.
void CKeswinBackupSite::destroySnapshotSource()
{
    std::lock_guard<std::recursive_mutex> lock(m_snapshotLock);
    endAndFree(m_snapshotSource);
}

void CKeswinBackupSite::destroyRecordDateInfoSource()
{
    std::lock_guard<std::recursive_mutex> lock(m_recordDateLock);
    endAndFree(m_recordDateSource);
}
