// The connection side of the recorder protocol client: opening and ending, framing of the
// replies, the send queue, the keep-alive thread and the request operations.
#include "CBackupSource_Keswin.h"
#include "CThreadLedger.h"

#include "CTCPSocket.h"
#include "KeswinCodes.h"
#include "ReqRecDate.h"
#include "ReqRecordedInfoMonth.h"
#include "ReqSnap.h"

#include <QLoggingCategory>

#include <algorithm>

// Turns socket events into protocol packets and owner calls into requests for one recorder
// connection. An owner calls Open, StartRead, EndRead and Destroy in that order. Socket results
// arrive in recvCallback, which reads piece by piece into the framer and hands a whole packet to
// parse; requests leave through sendPacket, which keeps the bytes queued until their SEND result.
// A separate thread sends keep-alives and enforces the login limit. Owner, socket and keep-alive
// threads meet here, so m_active gates the work, m_handlerLock covers handlers and parameters, and
// m_sendLock keeps batches of packets together.
Q_LOGGING_CATEGORY(lcRecorderClient, "vantor.recorder.client")

using namespace KESWIN;
using R = CRecorderRequests;

// The index is the speed type used by requestPBChangeSpeed: below 7 is backward, 7 is stopped,
// above 7 is forward. Type 6 stands for -1, type 8 for normal speed 1 and type 10 for 4, so
// reordering the table would break the comparisons with 6, 7 and 8.
const int CBackupSource_Keswin::SPEEDS[SPEED_TYPES] = {-64, -32, -16, -8, -4, -2, -1, 0,
                                                       1,   2,   4,   8,  16, 32, 64};

// On a null out or another model the function returns false and leaves *out as it was. On success
// the caller owns the object and gives it back through DestroyMediaSource.
bool CreateMediaSource(IBackupSource** out, INetworkService* service, IBackupSource::MODEL model,
                       IBackupSource::TYPE type, int keepAliveIntervalMs, int loginLimitMs)
{
    if (!out || model != IBackupSource::MODEL_KESWIN)
        return false;
    *out = new CBackupSource_Keswin(type, service, keepAliveIntervalMs, loginLimitMs);
    return true;
}

// A null pointer at either level is accepted and still gives true. The caller's pointer keeps its
// old value after the deletion, so it must not be used again.
bool DestroyMediaSource(IBackupSource** source)
{
    if (source && *source)
        delete *source;
    return true;
}

// Both times are raised to at least 1 ms: with an interval of 0 the keep-alive loop would find its
// next round due at once and never sleep.
CBackupSource_Keswin::CBackupSource_Keswin(TYPE type, INetworkService* service, int keepAliveIntervalMs,
                                           int loginLimitMs)
    : m_type(type), m_keepAliveInterval(std::max(1, keepAliveIntervalMs)),
      m_loginLimit(std::max(1, loginLimitMs)),
      m_socket(std::make_unique<CTCPSocket>(service))
{
    for (auto& s : m_streamNumbers)
        s = 0;
}

CBackupSource_Keswin::~CBackupSource_Keswin()
{
    // Owners end and destroy first; a forgotten EndRead must still not leave a thread running
    // or a handler aimed at this object.
    if (m_aliveThread || m_active)
        EndRead();
    m_socket->close();
}

// Time table and month connections keep network errors to themselves; sendNetworkError asks here
// before it calls the owner.
bool CBackupSource_Keswin::typeReportsNetworkErrors() const
{
    return m_type != TYPE_TIMETABLE && m_type != TYPE_MONTH;
}

void CBackupSource_Keswin::setParameters(const BACKUPSOURCEPARAM& param)
{
    // The lock must be recursive, since Open calls this while already holding it.
    std::lock_guard<std::recursive_mutex> lock(m_handlerLock);
    m_active = true;
    m_ended = false;
    m_param = param;
    m_channelMask = param.channelMask;
    for (int i = 0; i < 128; ++i)
        m_streamNumbers[i] = param.streamNumbers[i];
}

// Resets what an earlier session left behind, then starts the socket. A null param reopens with
// the parameters already stored. The return value only says that opening was started; the outcome
// of the connect comes later through recvCallback.
bool CBackupSource_Keswin::Open(BACKUPSOURCEPARAM* param)
{
    m_active = true;
    m_ended = false;
    m_errorReported = false;
    m_loginSettled = false;
    {
        std::lock_guard<std::mutex> lock(m_aliveLock);
        // The largest time point means no limit yet: the login clock starts only when the CONNECT
        // result arrives, so a slow connect does not use up login time.
        m_loginDeadline = std::chrono::steady_clock::time_point::max();
    }
    for (auto& c : m_channels) {
        c.headerReceived = false;
        c.gap = false;
        c.lastSequence = -1;
    }
    // Handlers are ignored until the socket is open again; the parameters change under the
    // handler lock so that no callback reads them half-written.
    {
        std::lock_guard<std::recursive_mutex> lock(m_handlerLock);
        m_framer.reset();
        if (param)
            setParameters(*param);
    }
    // A passive connection is opened but never connected from here, so it gets no read from the
    // CONNECT branch; StartRead posts its first one.
    m_socket->open([this](_NETWORKRESULT* r) { recvCallback(r); }, m_type == TYPE_PASSIVE);
    if (m_type != TYPE_PASSIVE)
        m_socket->connect(m_param.host.c_str(), static_cast<int>(m_param.port));
    return true;
}

bool CBackupSource_Keswin::StartRead()
{
    m_unansweredAlive = 0;
    // The thread started here also watches the login deadline, so it is needed before the first
    // keep-alive is due. Identity, device status and passive connections run without it.
    if (m_type != TYPE_IDENTITY && m_type != TYPE_DEVICE_STATUS && m_type != TYPE_PASSIVE)
        startAliveThread();
    if (m_type == TYPE_PASSIVE)
        postRead();
    return true;
}

bool CBackupSource_Keswin::EndRead()
{
    // Cleared before anything else: the keep-alive loop leaves on it and recvCallback returns on
    // it. If it were cleared later, the join in stopAliveThread would wait for a loop that has no
    // reason to end.
    m_active = false;
    m_loggedIn = false;
    m_ended = true;
    stopAliveThread();
    // Wait for a handler that is running now; every later one sees the connection inactive.
    // Skipped when called from inside a handler, where waiting would never end.
    if (m_handlerThread.load() != std::this_thread::get_id()) {
        std::lock_guard<std::recursive_mutex> lock(m_handlerLock);
    }
    m_socket->disconnect();
    return true;
}

void CBackupSource_Keswin::Destroy()
{
    m_loggedIn = false;
    // The socket is closed before the queues are emptied, because sendPacket gave it pointers into
    // the packets of m_sendQueue.
    m_socket->close();
    {
        std::lock_guard<std::recursive_mutex> lock(m_sendLock);
        m_sendQueue.clear();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_recDateLock);
        m_recDateQueue.clear();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_snapshotLock);
        m_snapshotQueue.clear();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_monthLock);
        m_monthQueue.clear();
    }
}

void CBackupSource_Keswin::recvCallback(_NETWORKRESULT* result)
{
    if (!m_active)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_handlerLock);
    // Asked again under the lock: EndRead may have ended the connection while this thread was
    // waiting for another handler.
    if (!m_active)
        return;
    // EndRead compares this id to find out whether it is called from inside a handler. The
    // previous value is put back on leaving, so after a nested call the outer handler is still
    // recognised.
    const std::thread::id outer = m_handlerThread.exchange(std::this_thread::get_id());
    struct Restore
    {
        std::atomic<std::thread::id>& id;
        std::thread::id value;
        ~Restore() { id = value; }
    } restore{m_handlerThread, outer};

    // After an error no new read is posted, so reading stops here until the connection is opened
    // again.
    if (result->error != 0) {
        sendNetworkError(SiteStatus::NETWORK_ERROR, result->text);
        return;
    }
    switch (result->type) {
    case _NETWORKRESULT::CONNECT:
        // A partial reply from before must not be joined to the new stream. The read is posted
        // before the first request goes out, so that the answer finds a buffer waiting.
        m_framer.reset();
        armLoginLimit();
        postRead();
        requestBypass();
        break;
    case _NETWORKRESULT::RECEIVE:
        switch (m_framer.delivered()) {
        case CReplyFramer::STEP::NEED_MORE:
            postRead();
            break;
        case CReplyFramer::STEP::PACKET:
            // The packet lies in the framer's buffer, so the reset has to follow parse. Owner
            // callbacks may end the connection during parsing, hence the new look at m_active
            // before reading on.
            parse(m_framer.packet());
            m_framer.reset();
            if (m_active)
                postRead();
            break;
        case CReplyFramer::STEP::TOO_LARGE:
            // Never read: the connection stays silent until its owner rebuilds it.
            m_framer.reset();
            sendNetworkError(SiteStatus::NETWORK_ERROR, "reply too large");
            break;
        }
        break;
    case _NETWORKRESULT::SEND: {
        std::lock_guard<std::recursive_mutex> sendLock(m_sendLock);
        // Results are matched to packets by order alone: the oldest queued packet is the one
        // completed. The queue may already be empty when Destroy has cleared it.
        if (!m_sendQueue.empty())
            m_sendQueue.pop_front();
        break;
    }
    default:
        break;
    }
}

void CBackupSource_Keswin::postRead()
{
    // Asks for just the bytes the framer still lacks, written straight into its buffer; the framer
    // must not be reset or moved on while such a read is pending.
    m_socket->receive(m_framer.target(), static_cast<int>(m_framer.wanted()));
}

void CBackupSource_Keswin::sendNetworkError(int code, const std::string&)
{
    std::lock_guard<std::recursive_mutex> lock(m_handlerLock);
    if (!typeReportsNetworkErrors() || !isSendableErrorCallback())
        return;
    // Set before the callback runs, so that code called from the owner's callback already finds
    // the error recorded. Open clears it again.
    m_errorReported = true;
    // The socket's own text is not passed on.
    reportError(m_param.channelsForCallbacks(), code, "Network Error.");
}

void CBackupSource_Keswin::reportError(int second, int code, const char* text)
{
    if (!m_param.errorCallback)
        return;
    // The callback takes a writable char pointer, so it gets a local copy. That copy ends with
    // this call, and an owner that needs the text later must copy it. A null text stays null.
    std::string copy = text ? text : "";
    m_param.errorCallback(m_param.siteIdForCallbacks(), second, code, text ? copy.data() : nullptr,
                          m_type, static_cast<long long>(m_param.owner));
}

// The packet is queued before it is sent, so its bytes outlive this call until recvCallback
// removes them on the SEND result. The lock is recursive: callers that send several packets as one
// batch already hold it.
bool CBackupSource_Keswin::sendPacket(CRecorderRequests::Packet packet)
{
    std::lock_guard<std::recursive_mutex> lock(m_sendLock);
    m_sendQueue.push_back(std::move(packet));
    auto& queued = m_sendQueue.back();
    if (!m_socket->send(queued.data(), static_cast<int>(queued.size()))) {
        // Not handed over, so no completion will ever name it.
        m_sendQueue.pop_back();
        return false;
    }
    return true;
}

// Keep-alive.

void CBackupSource_Keswin::startAliveThread()
{
    // A second StartRead keeps the running thread; two of them would double the keep-alives and
    // count unanswered ones twice as fast.
    if (m_aliveThread)
        return;
    m_aliveThread = std::make_unique<std::thread>(CThreadLedger::spawn(CThreadLedger::KeepAlive, [this] { sendAlivePacket(); }));
}

void CBackupSource_Keswin::stopAliveThread()
{
    {
        // Taking and releasing the lock closes a gap: the loop tests m_active and starts waiting
        // under this lock, so afterwards it either sees the cleared flag or is already waiting.
        // Without it the wake-up could fall between the two, and the join would last until the
        // next deadline.
        std::lock_guard<std::mutex> lock(m_aliveLock);
    }
    m_aliveWake.notify_all();
    if (m_aliveThread) {
        if (m_aliveThread->get_id() == std::this_thread::get_id())
            m_aliveThread->detach(); // ended from its own error report: it leaves by itself
        else if (m_aliveThread->joinable())
            m_aliveThread->join();
        m_aliveThread.reset();
    }
}

// Body of the keep-alive thread. Each pass handles an expired login first, then sleeps if no round
// is due, and otherwise sends a round; the first round comes one full interval after the start.
bool CBackupSource_Keswin::sendAlivePacket()
{
    using clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(m_aliveLock);
    auto nextAlive = clock::now() + m_keepAliveInterval;
    while (m_active) {
        const auto now = clock::now();
        if (now >= m_loginDeadline && !m_loginSettled) {
            // Disarmed before the report, so that one deadline leads to one timeout.
            m_loginDeadline = clock::time_point::max();
            // Released because loginTimedOut takes the handler lock. A handler holding that lock
            // may be in armLoginLimit waiting for this one, and keeping both would deadlock. The
            // sending below runs unlocked for the same kind of reason: an owner callback may call
            // EndRead, which needs this lock.
            lock.unlock();
            loginTimedOut();
            lock.lock();
            continue;
        }
        if (now < nextAlive) {
            // Woken early by EndRead or by the login limit being armed.
            const auto wake = m_loginSettled ? nextAlive : std::min(nextAlive, m_loginDeadline);
            m_aliveWake.wait_until(lock, wake);
            continue;
        }
        lock.unlock();
        // Each round raises the count before it sends. When the count reaches the limit, rounds
        // stop and the silence is reported as a network error instead.
        if (m_unansweredAlive < KEEPALIVE_LIMIT) {
            ++m_unansweredAlive;
            requestAlive();
            requestDynamicInfo();
            requestFirstDateTime();
            requestLastDateTime();
        } else {
            sendNetworkError(SiteStatus::NETWORK_ERROR, "keep-alive");
        }
        // Counted from the end of the round, so slow sends delay the next round rather than making
        // several fall due together.
        nextAlive = clock::now() + m_keepAliveInterval;
        lock.lock();
    }
    return true;
}

void CBackupSource_Keswin::armLoginLimit()
{
    {
        std::lock_guard<std::mutex> lock(m_aliveLock);
        m_loginDeadline = std::chrono::steady_clock::now() + m_loginLimit;
    }
    // The thread may be asleep until its next keep-alive, chosen before this deadline existed; the
    // wake-up makes it choose again.
    m_aliveWake.notify_all();
}

void CBackupSource_Keswin::loginTimedOut()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_handlerLock);
        // The exchange lets one side settle the login. If an answer was handled while this thread
        // waited for the lock, the flag is already set and the timeout does nothing.
        if (!m_active || m_loginSettled.exchange(true))
            return;
        qCWarning(lcRecorderClient, "no readable login answer within %lld ms: connection closed",
                  static_cast<long long>(m_loginLimit.count()));
        // After a reported network error the owner already has this connection's one outcome.
        if (isSendableErrorCallback())
            loginFailed(9, "Error  Login:Login Fail");
    }
    // Outside the handler lock: the socket waits for handlers still running.
    m_socket->disconnect();
}

// Request writers.

void CBackupSource_Keswin::requestAlive()
{
    {
        // The send time is stored before the packet leaves, so that even a very quick answer finds
        // its entry. The oldest times are at the front and are dropped first.
        std::lock_guard<std::mutex> lock(m_aliveTimesLock);
        m_aliveSent.push_back(std::chrono::steady_clock::now());
        // Answers that never came must not let the list grow.
        while (m_aliveSent.size() > 2 * KEEPALIVE_LIMIT)
            m_aliveSent.pop_front();
    }
    sendPacket(R::alive());
}

void CBackupSource_Keswin::requestDynamicInfo() { sendPacket(R::dynamicInfo()); }
void CBackupSource_Keswin::requestFirstDateTime() { sendPacket(R::firstDateTime()); }
void CBackupSource_Keswin::requestLastDateTime() { sendPacket(R::lastDateTime()); }
void CBackupSource_Keswin::requestChannelTitle() { sendPacket(R::channelTitle()); }
// Asks for the device information, in spite of its name; it is the first request after a connect.
void CBackupSource_Keswin::requestBypass() { sendPacket(R::deviceInfo()); }
void CBackupSource_Keswin::requestGetPublicInfo() { sendPacket(R::publicInfo()); }
void CBackupSource_Keswin::requestDVRInfo() { sendPacket(R::dvrInfo(m_mode64)); }
void CBackupSource_Keswin::requestHealthInfo() { sendPacket(R::healthInfo()); }

void CBackupSource_Keswin::requestLogin()
{
    sendPacket(R::login(m_param.user, m_param.password, m_mode64));
}

// Connections of other types ignore the call without a report. The record date type must stay in
// the list, because requestRecordDateInfo sends its time table entries through here.
void CBackupSource_Keswin::requestTimetable(int date)
{
    if (m_type == TYPE_TIMETABLE || m_type == TYPE_RECORD_DATE || m_type == TYPE_TIMETABLE_LIVE)
        sendPacket(R::timetable(date, m_mode64));
}

void CBackupSource_Keswin::requestEvtLog(int value, int, int)
{
    sendPacket(R::eventLog(value));
}

void CBackupSource_Keswin::requestNextFile(int channel)
{
    sendPacket(R::nextFile(channel));
}

void CBackupSource_Keswin::requestFileIndex(int channel, int date)
{
    sendPacket(R::fileIndex(channel, date));
}

void CBackupSource_Keswin::requestFileCopy(int channel, int date, int time)
{
    sendPacket(R::fileCopy(channel, date, time));
}

bool CBackupSource_Keswin::requestRelay(int, int relay, bool flag)
{
    sendPacket(R::relay(relay, flag));
    return true;
}

// The key is yyyymm00, so May 2024 is 20240500. It is queued before the request is sent, because
// the reply may be handled on another thread before sendPacket returns.
void CBackupSource_Keswin::requestCalendar(int monthKey)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_monthLock);
        m_monthQueue.push_back(std::make_unique<ReqRecordedInfoMonth>(monthKey));
    }
    sendPacket(R::recordedMonth(monthKey));
}

bool CBackupSource_Keswin::requestPauseContinue(int channel, bool flag)
{
    if (!validChannel(channel))
        return false;
    // The exchange stores the new state and yields the old one in a single step, so repeating a
    // state sends nothing. False therefore means either an invalid channel or no change.
    if (m_channels[channel].paused.exchange(flag) == flag)
        return false;
    sendPacket(R::pauseContinue(channel, flag));
    return true;
}

std::vector<int> CBackupSource_Keswin::openChannels() const
{
    std::vector<int> list;
    // The mask is read once, so a channel closed meanwhile cannot alter the list halfway. A mask
    // of 5 gives channels 0 and 2.
    const uint64_t mask = m_channelMask;
    for (int c = 0; c < CHANNELS; ++c)
        if (mask & (uint64_t(1) << c))
            list.push_back(c);
    return list;
}

// Called before the seek packets go out, so that a fast reply cannot arrive ahead of the mark.
void CBackupSource_Keswin::markSeekPending(const std::vector<int>& channels)
{
    for (int c : channels)
        m_channels[c].seekPending = true;
}

void CBackupSource_Keswin::RequestTimeGoto(int year, int month, int day, int hour, int minute, int second)
{
    const auto channels = openChannels();
    markSeekPending(channels);
    const int date = R::toDate(year, month, day);
    const int time = R::toTime(hour, minute, second);
    // Held over the whole loop so that packets from other threads cannot slip between a channel's
    // pause and its seek. A channel that is already paused gets the seek alone.
    std::lock_guard<std::recursive_mutex> lock(m_sendLock);
    for (int c : channels) {
        requestPauseContinue(c, true);
        sendPacket(R::timeSeek(c, date, time));
    }
}

void CBackupSource_Keswin::requestPBFW(int speed, int year, int month, int day, int hour, int minute,
                                       int second)
{
    const auto channels = openChannels();
    markSeekPending(channels);
    if (channels.empty())
        return;
    const int date = R::toDate(year, month, day);
    const int time = R::toTime(hour, minute, second);
    std::lock_guard<std::recursive_mutex> lock(m_sendLock);
    // Play and seek of all open channels are joined into one buffer and handed over in a single
    // send, so the channels start together and either all requests are queued or none.
    CRecorderRequests::Packet all;
    for (int c : channels) {
        const auto play = R::playForward(c, speed);
        const auto seek = R::timeSeek(c, date, time);
        all.insert(all.end(), play.begin(), play.end());
        all.insert(all.end(), seek.begin(), seek.end());
    }
    // Type 8 is normal forward speed. With no open channel the method has already returned, and
    // the previous type and mode stay.
    m_speedType = 8;
    m_playMode = PLAY_FORWARD;
    sendPacket(std::move(all));
}

void CBackupSource_Keswin::requestPBRW(int speed, int year, int month, int day, int hour, int minute,
                                       int second)
{
    requestPBChangeSpeed(6, speed, year, month, day, hour, minute, second);
}

void CBackupSource_Keswin::requestPBChangeSpeed(int speedType, int speed, int year, int month, int day,
                                                int hour, int minute, int second)
{
    // Normal speed uses a play request instead of a speed change. It is passed on before marking
    // and locking, since requestPBFW does both itself.
    if (speedType == 8) {
        requestPBFW(speed, year, month, day, hour, minute, second);
        return;
    }
    const auto channels = openChannels();
    markSeekPending(channels);
    std::lock_guard<std::recursive_mutex> lock(m_sendLock);
    // Stopping sends nothing: only the mode changes, and m_speedType keeps the last moving speed
    // type.
    if (speedType == 7) {
        m_playMode = PLAY_STOPPED;
        return;
    }
    // Type and mode are stored even when no channel is open, unlike in requestPBFW.
    m_speedType = speedType;
    m_playMode = speedType < 7 ? PLAY_BACKWARD : PLAY_FORWARD;
    if (channels.empty())
        return;
    const int date = R::toDate(year, month, day);
    const int time = R::toTime(hour, minute, second);
    CRecorderRequests::Packet all;
    for (int c : channels) {
        // The flag is the direction. Types 7 and 8 have left by now, so it is true for 9 and
        // above; type 4 gives false and backward, type 10 gives true and forward. The speed sent
        // is the caller's value, not looked up in SPEEDS.
        const auto change = R::changeSpeed(c, speed, speedType > 6);
        const auto seek = R::timeSeek(c, date, time);
        all.insert(all.end(), change.begin(), change.end());
        all.insert(all.end(), seek.begin(), seek.end());
    }
    sendPacket(std::move(all));
}

void CBackupSource_Keswin::closeVideoMask(unsigned long long mask)
{
    std::lock_guard<std::recursive_mutex> lock(m_sendLock);
    std::vector<int> channels;
    for (int c = 0; c < CHANNELS; ++c) {
        if (mask & (1ull << c)) {
            // A channel opened again later must count as having no header until a new one arrives.
            m_channels[c].headerReceived = false;
            channels.push_back(c);
        }
    }
    // From version 3 one request closes the whole list; below that each channel needs its own,
    // sent under one lock so that they stay together.
    if (m_multiSyncVer >= 3) {
        sendPacket(R::closeChannels(channels));
    } else {
        for (int c : channels)
            sendPacket(R::closeChannel(c));
    }
    // Removes just the given bits: open channels 0 to 2 (mask 7) less channel 1 (mask 2) leave
    // mask 5. Later seeks and speed changes then skip the closed channel.
    m_channelMask &= ~static_cast<uint64_t>(mask);
}

void CBackupSource_Keswin::changeStreamNum(int stream, int channel)
{
    if (channel < 0 || channel >= 128)
        return;
    m_streamNumbers[channel] = static_cast<int8_t>(stream);
    sendPacket(R::streamNumber(channel, stream));
}

void CBackupSource_Keswin::changeStreamNum(int stream, int channel, int date, int time, int value)
{
    if (channel < 0 || channel >= 128)
        return;
    m_streamNumbers[channel] = static_cast<int8_t>(stream);
    sendPacket(R::streamNumberAt(channel, date, time, value, stream));
}

int CBackupSource_Keswin::getStreamNum(int channel)
{
    // An invalid channel gives 0, which cannot be told apart from a stored stream number 0.
    if (channel < 0 || channel >= 128)
        return 0;
    return m_streamNumbers[channel];
}

// Only stores the number, while changeStreamNum also tells the recorder. Channel -1 means all 128
// entries; other values outside 0 to 127 are ignored.
void CBackupSource_Keswin::setStreamNum(int stream, int channel)
{
    if (channel == -1) {
        for (auto& s : m_streamNumbers)
            s = static_cast<int8_t>(stream);
    } else if (channel >= 0 && channel < 128) {
        m_streamNumbers[channel] = static_cast<int8_t>(stream);
    }
}

// The record-date and snapshot queues of the connections made for them.

void CBackupSource_Keswin::addRecordDateInfo(int date, int second, int third, int kind)
{
    if (m_type != TYPE_RECORD_DATE)
        return;
    auto entry = std::make_unique<ReqRecDate>();
    // Splits yyyymmdd: 20240517 / 10000 is year 2024, and the rest 517 / 100 is month 5. The full
    // date is kept as well for entries that request a time table.
    entry->year = static_cast<qint16>(date / 10000);
    entry->month = static_cast<qint16>((date % 10000) / 100);
    entry->kind = kind;
    entry->third = third;
    entry->date = date;
    entry->second = second;
    std::lock_guard<std::recursive_mutex> lock(m_recDateLock);
    m_recDateQueue.push_back(std::move(entry));
}

// Sends a request for each entry collected by addRecordDateInfo. Kinds 0 and 1 ask by year and
// month, kind 2 by the month key such as 20240500, and other kinds ask for the time table of the
// full date. Entries stay queued, so a second call sends them again.
void CBackupSource_Keswin::requestRecordDateInfo()
{
    if (m_type != TYPE_RECORD_DATE)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_recDateLock);
    for (const auto& e : m_recDateQueue) {
        if (e->kind == 0 || e->kind == 1)
            sendPacket(R::recordDate(e->year, e->month));
        else if (e->kind == 2)
            requestCalendar(e->year * 10000 + e->month * 100);
        else
            requestTimetable(e->date);
    }
}

void CBackupSource_Keswin::addSnapshot(int first, int second, int third, bool)
{
    if (m_type != TYPE_SNAPSHOT)
        return;
    auto entry = std::make_unique<ReqSnap>();
    // Only the low 8 bits are kept, so 256 would become 0.
    entry->third = static_cast<quint8>(third);
    entry->first = first;
    entry->second = second;
    entry->zero = 0;
    entry->flag = 0;
    entry->three = 3;
    std::lock_guard<std::recursive_mutex> lock(m_snapshotLock);
    m_snapshotQueue.push_back(std::move(entry));
}

void CBackupSource_Keswin::requestSnapshot()
{
    if (m_type != TYPE_SNAPSHOT)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_snapshotLock);
    // Keeps the snapshot requests in an unbroken row. The order is snapshot lock first, then send
    // lock; code taking both the other way round could deadlock with this.
    std::lock_guard<std::recursive_mutex> sendLock(m_sendLock);
    for (const auto& e : m_snapshotQueue)
        sendPacket(R::snapshot(*e));
}

int CBackupSource_Keswin::getSnapshotQueueCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_snapshotLock);
    return static_cast<int>(m_snapshotQueue.size());
}

// Sending does not remove entries here, so requests already sent are counted too.
int CBackupSource_Keswin::getRecordDateInfoQueueCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_recDateLock);
    return static_cast<int>(m_recDateQueue.size());
}

// State read from other threads.

boost::asio::ip::tcp::socket* CBackupSource_Keswin::getRawSocket()
{
    return m_socket->getSocket();
}

bool CBackupSource_Keswin::isDisconnected()
{
    return m_socket->isClosed();
}

// In this and the next three queries the range check comes first and guards the array access; an
// invalid channel reads as false.
bool CBackupSource_Keswin::getIsEndOfFile(int channel)
{
    return validChannel(channel) && m_channels[channel].endOfData;
}

bool CBackupSource_Keswin::isSeekPending(int channel) const
{
    return validChannel(channel) && m_channels[channel].seekPending;
}

bool CBackupSource_Keswin::hasStreamHeader(int channel) const
{
    return validChannel(channel) && m_channels[channel].headerReceived;
}

bool CBackupSource_Keswin::hasGap(int channel) const
{
    return validChannel(channel) && m_channels[channel].gap;
}

bool CBackupSource_Keswin::getOldestRecordedTime(int& date, int& time)
{
    std::lock_guard<std::mutex> lock(m_timeLock);
    date = m_firstDate;
    time = m_firstTime;
    // A differing date from the dynamic information wins, and as it carries no time the day's
    // start is given. With a first record of 20240501 at 83000 and a dynamic date of 20240503, the
    // result is 20240503 and 0.
    if (m_dynamicOldestDate != date) {
        date = m_dynamicOldestDate;
        time = 0;
    }
    return date != 0;
}

// The lock keeps date and time from the same update. Both outputs are written even when the result
// is false, which means that no date is known yet.
bool CBackupSource_Keswin::getLatestRecordedTime(int& date, int& time)
{
    std::lock_guard<std::mutex> lock(m_timeLock);
    date = m_lastDate;
    time = m_lastTime;
    return date != 0;
}

CBackupSource_Keswin::DEVICE_CAPABILITIES CBackupSource_Keswin::deviceCapabilities() const
{
    // Returned as a copy made under the lock, so the caller can read it freely while a later reply
    // updates the original.
    std::lock_guard<std::mutex> lock(m_capsLock);
    return m_caps;
}
