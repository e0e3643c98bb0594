// The reply side of the recorder protocol client: the dispatcher and the answers that carry the
// login, the recorded range, file indexes, file copies, calendars and the recorder's identity.
// Every body is read within its announced length; a body that does not hold what its layout
// promises is dropped with a log line and answers nothing.
#include "CBackupSource_Keswin.h"

#include "AnsBypass.h"
#include "AnsDvrInfo.h"
#include "AnsPublicInformation.h"
#include "CReplyReader.h"
#include "KeswinCodes.h"
#include "RES_CHANNEL_SYNC.h"
#include "ReqRecordedInfoMonth.h"

#include <QLoggingCategory>
#include <QtEndian>

#include <cstdio>
#include <cstring>
#include <memory>

Q_LOGGING_CATEGORY(lcRecorderReplies, "vantor.recorder.replies")

using namespace KESWIN;

namespace {

void copyText(char* out, std::size_t size, const std::string& text)
{
    // Cuts a text that is too long and still ends it with a zero: a 16-byte field keeps 15
    // characters. The text goes through "%s", so a percent sign in it is not taken as a format.
    std::snprintf(out, size, "%s", text.c_str());
}

void dropped(quint32 code, const char* why)
{
    qCWarning(lcRecorderReplies, "reply 0x%08X dropped: %s", code, why);
}

} // namespace

// Folds the five status codes that mean the data has ended into one answer. A further code of that
// meaning belongs in this list.
bool CBackupSource_Keswin::isEndOfData(quint32 status)
{
    switch (status) {
    case STATUS_END_OF_DATA_1:
    case STATUS_END_OF_DATA_2:
    case STATUS_END_OF_DATA_3:
    case STATUS_END_OF_DATA_4:
    case STATUS_END_OF_DATA_5:
        return true;
    default:
        return false;
    }
}

// Splits the header into three big-endian 32-bit numbers, the code at offset 0, the status at 4
// and the body length at 8, and hands the body to one handler by code. The buffer must hold 12
// bytes plus the announced length, since this is not checked here. Handlers run on the calling
// thread, and the owner's callbacks run inside them.
bool CBackupSource_Keswin::parse(char* packet)
{
    if (!packet)
        return true;
    const quint32 code = qFromBigEndian<quint32>(packet);
    const quint32 status = qFromBigEndian<quint32>(packet + 4);
    const quint32 length = qFromBigEndian<quint32>(packet + 8);
    char* body = packet + HEADER_SIZE;
    const std::size_t size = length;

    switch (code) {
    case ANS_LOGIN:
    case ANS_LOGIN64:
        handleLogin(status, body, size);
        break;
    case ANS_DEVICE_INFO:
        handleDeviceInfo(status, body, size);
        break;
    case ANS_DYNAMIC_INFO:
        handleDynamicInfo(status, body, size);
        break;
    case ANS_FIRST_DATETIME:
        handleFirstDateTime(status, body, size);
        break;
    case ANS_LAST_DATETIME:
        handleLastDateTime(status, body, size);
        break;
    case ANS_ALIVE:
        handleKeepAlive();
        break;
    case ANS_FILE_INDEX:
        handleFileIndex(status, body, size);
        break;
    case ANS_FILE_COPY:
        handleFileCopy(status, body, size);
        break;
    case ANS_RECORDED_MONTH:
        handleCalendar(status, body, size);
        break;
    case ANS_DVR_INFO:
        handleDvrInfo(status, body, size);
        break;
    case ANS_PUBLIC_INFO:
        handlePublicInfo(status, body, size);
        break;
    case ANS_HEALTH_INFO:
        handleHealth(status, body, size);
        break;
    case ANS_CLOSE_CHANNELS:
        handleCloseSite(status, body, size);
        break;
    // An acknowledgement only: nothing is waiting for it and no state changes.
    case ANS_PAUSE_CONTINUE:
        break;
    case ANS_TIMETABLE:
        handleTimetable(status, body, size);
        break;
    case ANS_STREAM_DATA:
        handleStreamUnit(status, body, size);
        break;
    case ANS_STREAM_SEQUENCE:
        handleSequence(body, size);
        break;
    case ANS_TIME_SEEK:
        handleTimeSeek(status, body, size);
        break;
    case ANS_CHANNEL_END:
        handleChannelEnd(status, body, size);
        break;
    // Unknown codes are skipped without an error, so a reply this client does not know leaves the
    // connection running.
    default:
        break;
    }
    return true;
}

// Login.

void CBackupSource_Keswin::handleLogin(quint32 status, const char* body, std::size_t size)
{
    const quint32 code = m_mode64 ? ANS_LOGIN64 : ANS_LOGIN;
    // The outcome may already have come from an earlier answer, the login limit or a refused
    // device information text. A late answer must not give the owner a second one.
    if (m_loginSettled) {
        dropped(code, "the login was already answered");
        return;
    }
    // An unreadable answer settles nothing: a readable one may follow, or the login limit ends
    // the attempt.
    LOGIN_RESULT result;
    result.success = 1;
    // Either layout fills the record the same way; the wide count keeps its low 16 bits.
    auto fill = [&](auto& answer) {
        if (answer.parse(body, size) < 0)
            return false;
        result.channelCount = static_cast<int16_t>(answer.channelCount & 0xFFFF);
        result.flag = answer.flag;
        result.permMask1 = answer.permMask[0];
        result.permMask2 = answer.permMask[1];
        result.permMask3 = answer.permMask[2];
        result.permMask4 = answer.permMask[3];
        result.trailer = answer.trailer;
        return true;
    };
    // Only a successful answer has to fill its layout; a refusal is judged by its status alone,
    // whatever its body holds. This check comes before the outcome is settled, so that a short
    // body leaves the login open.
    if (status == STATUS_SUCCESS && !(m_mode64 ? fill(m_ansLogin64) : fill(m_ansLogin))) {
        dropped(code, "body shorter than its layout");
        return;
    }
    m_loginSettled = true;
    if (status == STATUS_LOGIN_ACCOUNT) {
        loginFailed(SiteStatus::BAD_PASSWORD, "The user name or password is incorrect");
        return;
    }
    if (status == STATUS_LOGIN_PERMISSION) {
        loginFailed(SiteStatus::NO_PERMISSION, "Error  Login:Permission");
        return;
    }
    if (status != STATUS_SUCCESS) {
        loginFailed(SiteStatus::LOGIN_FAILED, "Error  Login:Login Fail");
        return;
    }
    // The connection's mode picked the layout, whatever the reply code says.
    if (m_param.loginResultCallback)
        m_param.loginResultCallback(&result);
    // Comes after the callback, so the owner has heard of the login before the first follow-up
    // request goes out.
    loginFollowUps();
}

// Marks the error as reported before telling the owner. From then on isSendableErrorCallback() is
// false, so a connection that drops after the refusal does not count as a fresh error to report.
void CBackupSource_Keswin::loginFailed(int code, const char* text)
{
    m_loggedIn = false;
    m_errorReported = true;
    reportError(m_param.channelsForCallbacks(), code, text);
}

void CBackupSource_Keswin::deviceInfoRefused(const char* text)
{
    // The exchange tests and sets in one step. If the login limit or an answer settled the outcome
    // first, this refusal stays silent.
    if (m_loginSettled.exchange(true))
        return;
    loginFailed(SiteStatus::DEVICE_INFO_REFUSED, text);
}

// Sends the first requests after a login, chosen by what the connection was opened for. Where a
// case sets m_loggedIn, it does so before its requests, so the flag already stands when their
// answers arrive.
void CBackupSource_Keswin::loginFollowUps()
{
    switch (m_type) {
    case TYPE_STATUS_LATEST:
        m_loggedIn = true;
        requestDynamicInfo();
        requestLastDateTime();
        requestDVRInfo();
        break;
    case TYPE_TIMETABLE:
        m_loggedIn = true;
        requestTimetable(m_param.startDate);
        break;
    case TYPE_EVENT_LOG:
        m_loggedIn = true;
        requestEvtLog(m_param.startDate, m_param.startTime, m_param.eventLogValue);
        break;
    case TYPE_MONTH:
        m_loggedIn = true;
        requestCalendar(m_param.startDate);
        break;
    case TYPE_STREAM_BACKUP:
    case TYPE_TIMETABLE_LIVE:
        m_loggedIn = true;
        requestDynamicInfo();
        requestLastDateTime();
        break;
    case TYPE_MAIN:
        requestDynamicInfo();
        requestFirstDateTime();
        requestLastDateTime();
        break;
    case TYPE_IDENTITY:
        m_loggedIn = true;
        requestDVRInfo();
        break;
    case TYPE_DEVICE_STATUS:
        m_loggedIn = true;
        // A title callback takes precedence: the connection then asks for the channel titles and
        // not for the recorder information.
        if (m_param.channelTitleCallback)
            requestChannelTitle();
        else if (m_param.deviceStatusCallback || !m_param.channelStateCallback
                 || !m_param.channelMaskCallback)
            requestDVRInfo();
        break;
    case TYPE_SNAPSHOT:
        requestSnapshot();
        break;
    case TYPE_RECORD_DATE:
        requestRecordDateInfo();
        break;
    default:
        break;
    }
}

void CBackupSource_Keswin::handleDeviceInfo(quint32 status, const char* body, std::size_t size)
{
    // A recorder that does not know the request can still log in, with the mode and capabilities
    // as they stand.
    if (status == STATUS_UNSUPPORTED) {
        requestLogin();
        return;
    }
    if (status != STATUS_SUCCESS) {
        // No login follows: waiting out the login limit would only hide the cause.
        deviceInfoRefused("Error  Device information refused");
        return;
    }
    AnsBypass answer;
    answer.parse(body, size);
    // Continues the login: bypassParse() sends the login request or, if the text lacks its header
    // line, settles the attempt as refused.
    bypassParse(answer.text);
}

// The recorded range.

void CBackupSource_Keswin::reportOldest()
{
    if (!m_param.oldestRecordedTimeCallback)
        return;
    int date = 0, time = 0;
    getOldestRecordedTime(date, time);
    m_param.oldestRecordedTimeCallback(date, time);
}

void CBackupSource_Keswin::handleDynamicInfo(quint32 status, const char* body, std::size_t size)
{
    if (status != STATUS_SUCCESS)
        return;
    if (m_ansDynamicInfo.parse(body, size) < 0) {
        dropped(ANS_DYNAMIC_INFO, "body shorter than its layout");
        return;
    }
    {
        // The date from this answer has a field of its own and does not overwrite the pair that
        // handleFirstDateTime() stores. The block ends before the report because m_timeLock is not
        // recursive: a getter that takes it again on this thread would deadlock.
        std::lock_guard<std::mutex> lock(m_timeLock);
        m_dynamicOldestDate = m_ansDynamicInfo.oldestDate();
    }
    reportOldest();
}

void CBackupSource_Keswin::handleFirstDateTime(quint32 status, const char* body, std::size_t size)
{
    // A refusal is passed on as 0, 0, so the owner gets an answer instead of waiting. The stored
    // pair is left alone.
    if (status != STATUS_SUCCESS) {
        if (m_param.oldestRecordedTimeCallback)
            m_param.oldestRecordedTimeCallback(0, 0);
        return;
    }
    if (m_ansFirstDateTime.parse(body, size) < 0) {
        dropped(ANS_FIRST_DATETIME, "body shorter than its layout");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_timeLock);
        m_firstDate = m_ansFirstDateTime.date;
        m_firstTime = m_ansFirstDateTime.time;
    }
    reportOldest();
}

void CBackupSource_Keswin::handleLastDateTime(quint32 status, const char* body, std::size_t size)
{
    if (status != STATUS_SUCCESS) {
        if (m_param.latestRecordedTimeCallback)
            m_param.latestRecordedTimeCallback(0, 0);
        return;
    }
    if (m_ansLastDateTime.parse(body, size) < 0) {
        dropped(ANS_LAST_DATETIME, "body shorter than its layout");
        return;
    }
    {
        // Date and time change under one lock, so a reader holding it cannot combine a new date
        // with an old time.
        std::lock_guard<std::mutex> lock(m_timeLock);
        m_lastDate = m_ansLastDateTime.date;
        m_lastTime = m_ansLastDateTime.time;
    }
    if (m_param.latestRecordedTimeCallback) {
        int date = 0, time = 0;
        getLatestRecordedTime(date, time);
        m_param.latestRecordedTimeCallback(date, time);
    }
}

// Any keep-alive answer counts, whatever its status, and sets the unanswered count back to zero.
// Answers are matched to the sending times in order, oldest first. With sends at 0 and 1000 ms and
// answers at 1200 and 1250 ms, the waits are 1200 and 250 ms, and the longest stays 1200.
void CBackupSource_Keswin::handleKeepAlive()
{
    m_unansweredAlive = 0;
    std::lock_guard<std::mutex> lock(m_aliveTimesLock);
    // An answer without a noted sending time still resets the count but gives no wait to measure.
    if (m_aliveSent.empty())
        return;
    const auto waited = std::chrono::steady_clock::now() - m_aliveSent.front();
    m_aliveSent.pop_front();
    const int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count());
    if (ms > m_longestAliveReplyMs)
        m_longestAliveReplyMs = ms;
}

// Files.

int CBackupSource_Keswin::refusedChannel(const char* body, std::size_t size) const
{
    // A refusal may carry the channel first, as the answer it stands for does.
    if (size < 1)
        return -1;
    // Read as unsigned, so a byte of 200 becomes 200 and not a negative number. It is out of range
    // and gives -1, which tells the receiver that no channel is known.
    const int channel = static_cast<unsigned char>(body[0]);
    return validChannel(channel) ? channel : -1;
}

void CBackupSource_Keswin::handleFileIndex(quint32 status, const char* body, std::size_t size)
{
    if (status != STATUS_SUCCESS) {
        if (m_param.refusalCallback)
            m_param.refusalCallback(ANS_FILE_INDEX, status, refusedChannel(body, size));
        return;
    }
    CReplyReader in(body, size);
    const int channel = in.u8();
    // The count is signed. Zero or a negative number skips the loop, and the callback receives an
    // empty list.
    const int count = in.i16();
    if (in.failed()) {
        dropped(ANS_FILE_INDEX, "body shorter than its layout");
        return;
    }
    if (!validChannel(channel)) {
        dropped(ANS_FILE_INDEX, "channel out of range");
        return;
    }
    // Bytes per entry: date 4, time 4, flag 1 and size 4. It has to change together with the reads
    // in the loop below.
    constexpr std::size_t ENTRY = 13;
    // Checked before memory is reserved and before the loop, so the loop needs no check of its
    // own. Three entries, for example, need 39 bytes after the channel and the count.
    if (count > 0 && !in.fits(static_cast<std::size_t>(count) * ENTRY)) {
        dropped(ANS_FILE_INDEX, "more entries announced than the body holds");
        return;
    }
    std::vector<FILE_INDEX> files;
    if (count > 0)
        files.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        FILE_INDEX f;
        f.channel = channel;
        f.date = in.i32();
        f.time = in.i32();
        f.flag = in.u8();
        f.size = in.u32();
        files.push_back(f);
    }
    // The list is local and is gone after the call; a receiver that needs it later has to copy it.
    if (m_param.fileIndexCallback)
        m_param.fileIndexCallback(&files);
}

void CBackupSource_Keswin::handleFileCopy(quint32 status, char* body, std::size_t size)
{
    if (status != STATUS_SUCCESS) {
        if (m_param.refusalCallback)
            m_param.refusalCallback(ANS_FILE_COPY, status, refusedChannel(body, size));
        return;
    }
    // One byte of channel and four bytes of total come before the data. This check also keeps the
    // subtraction below from wrapping around.
    if (size < 5) {
        dropped(ANS_FILE_COPY, "body shorter than its layout");
        return;
    }
    CReplyReader in(body, size);
    const int channel = in.u8();
    const quint32 total = in.u32();
    if (!validChannel(channel)) {
        dropped(ANS_FILE_COPY, "channel out of range");
        return;
    }
    if (!m_param.backupStreamCallback)
        return;
    const int payload = static_cast<int>(size - 5);
    // A chunk without data is still reported, with a null pointer and length 0, so receivers have
    // to test the length before they read.
    if (payload == 0) {
        m_param.backupStreamCallback(channel, nullptr, 0, total, -1);
        return;
    }
    // Handed straight out of the receive buffer, which lives until the call returns: a copy per
    // chunk was the main cost of a file copy. Receivers copy what they keep, as for every record.
    m_param.backupStreamCallback(channel, body + 5, payload, total, -1);
}

// The answer carries a day bitmap but no month, so the month is taken from the oldest pending
// request. This holds only while each answered request leaves the queue exactly once and in order.
void CBackupSource_Keswin::handleCalendar(quint32 status, const char* body, std::size_t size)
{
    bool asked = false;
    int monthKey = 0;
    {
        // Only the key is copied under the lock. The lock is released before the callback, so a
        // slow receiver does not block other threads that use the queue.
        std::lock_guard<std::recursive_mutex> lock(m_monthLock);
        if (!m_monthQueue.empty()) {
            asked = true;
            monthKey = m_monthQueue.front()->monthKey;
        }
    }
    if (status == STATUS_SUCCESS && asked) {
        CReplyReader in(body, size);
        const quint32 bitmap = in.u32();
        if (in.failed()) {
            // Not the answer to the request: the readable one that follows still is.
            dropped(ANS_RECORDED_MONTH, "body shorter than its layout");
            return;
        }
        if (m_param.calendarCallback) {
            CALENDARDATA calendar;
            calendar.count = 1;
            // Bit d fills days[d]: a bitmap of 5 marks days[0] and days[2].
            for (int d = 0; d < 31; ++d)
                calendar.days[d] = (bitmap >> d) & 1 ? 1 : 0;
            calendar.monthKey = monthKey;
            m_param.calendarCallback(&calendar);
        }
    } else if (!asked) {
        // An answer nobody asked for has no month to name.
        dropped(ANS_RECORDED_MONTH, "no calendar request pending");
    }
    // A refused request is removed here too, without a callback. If it stayed in front, the next
    // answer would be given the wrong month.
    std::lock_guard<std::recursive_mutex> lock(m_monthLock);
    if (asked && !m_monthQueue.empty())
        m_monthQueue.pop_front();
}

// The recorder's identity and state.

void CBackupSource_Keswin::handleDvrInfo(quint32 status, const char* body, std::size_t size)
{
    if (status != STATUS_SUCCESS)
        return;
    AnsDvrInfo info;
    if (info.parse(body, size) < 0) {
        dropped(ANS_DVR_INFO, "body shorter than its layout");
        return;
    }
    // One answer serves two kinds of connection: device status connections get state, masks and a
    // notice, identity connections get a RECORDER_IDENTITY. For other types it is parsed and has
    // no further effect.
    if (m_type == TYPE_DEVICE_STATUS) {
        if (m_param.deviceStatusCallback) {
            RECORDER_STATUS s;
            copyText(s.text1, sizeof s.text1, m_param.deviceText);
            copyText(s.host, sizeof s.host, m_param.host);
            // Dates are packed as year, month, day and times as hour, minute, second in decimal
            // digits: 20240315 and 93005 give "03/15/2024 09:30:05".
            std::snprintf(s.dateTime, sizeof s.dateTime, "%02d/%02d/%04d %02d:%02d:%02d",
                          info.date / 100 % 100, info.date % 100, info.date / 10000,
                          info.time / 10000, info.time / 100 % 100, info.time % 100);
            s.siteId = m_param.siteIdForCallbacks();
            m_param.deviceStatusCallback(&s);
        }
        if (m_param.channelStateCallback)
            m_param.channelStateCallback(static_cast<qint8>(info.bytes10[2]), static_cast<int>(info.value13));
        if (m_param.channelMaskCallback || m_param.dvrInfoCallback) {
            int maskA = 0, maskB = 0;
            bool notice = false;
            // Each mask has 32 bits, so channels past the first 32 are left out. The unsigned 1 in
            // the shifts keeps bit 31 well defined.
            for (std::size_t k = 0; k < info.channels.size() && k < 32; ++k) {
                const auto& e = info.channels[k];
                // This mask needs the value to be exactly 1, while the next one takes anything but
                // 0. A channel with status[4] = 2 and status[5] = 2 is set only in maskB.
                if (e.status[4] == 1)
                    maskA |= int(1u << k);
                if (e.status[5] != 0)
                    maskB |= int(1u << k);
                if (e.status[3] != 0)
                    notice = true;
            }
            if (m_param.channelMaskCallback)
                m_param.channelMaskCallback(info.channelCount, maskA, maskB);
            if (m_param.dvrInfoCallback) {
                RECORDER_NOTICE n;
                copyText(n.text1, sizeof n.text1, m_param.deviceText);
                copyText(n.host, sizeof n.host, m_param.host);
                // The notice is sent for every such answer, also with flag 0, so the receiver can
                // see that a condition has cleared.
                n.flag = notice ? 1 : 0;
                n.value = -1;
                n.siteId = m_param.siteIdForCallbacks();
                m_param.dvrInfoCallback(&n);
            }
        }
    } else if (m_type == TYPE_IDENTITY && m_param.publicInfoCallback) {
        RECORDER_IDENTITY id;
        id.kind = 0;
        copyText(id.host, sizeof id.host, m_param.host);
        copyText(id.text1, sizeof id.text1, "Find.");
        // Padding to 12 characters makes every index below valid, even for an empty text.
        // "001122AABBCC" becomes "00:11:22:AA:BB:CC"; a shorter text ends in blanks between the
        // colons.
        std::string mac = info.macText.substr(0, 12);
        mac.resize(12, ' ');
        std::snprintf(id.mac, sizeof id.mac, "%c%c:%c%c:%c%c:%c%c:%c%c:%c%c", mac[0], mac[1], mac[2],
                      mac[3], mac[4], mac[5], mac[6], mac[7], mac[8], mac[9], mac[10], mac[11]);
        copyText(id.text2, sizeof id.text2, "Model");
        id.value1 = info.channelCount;
        id.value2 = static_cast<qint8>(info.bytes10[2]);
        std::snprintf(id.version, sizeof id.version, "%d.%d.%d", static_cast<qint8>(info.version[0]),
                      static_cast<qint8>(info.version[1]), static_cast<qint8>(info.version[2]));
        id.port = info.port;
        m_param.publicInfoCallback(&id);
    }
}

void CBackupSource_Keswin::handlePublicInfo(quint32 status, const char* body, std::size_t size)
{
    if (status != STATUS_SUCCESS) {
        // As in loginFailed(), the flag is set before the report, so a later network failure is
        // not counted as a new error. The login state is not touched.
        m_errorReported = true;
        reportError(m_param.channelsForCallbacks(), SiteStatus::PUBLIC_INFO_REFUSED, "");
        return;
    }
    AnsPublicInformation info;
    if (info.parse(body, size) < 0) {
        dropped(ANS_PUBLIC_INFO, "body shorter than its layout");
        return;
    }
    if (!m_param.publicInfoCallback)
        return;
    RECORDER_IDENTITY id;
    id.kind = 0;
    copyText(id.host, sizeof id.host, m_param.host);
    copyText(id.text1, sizeof id.text1, info.text3);
    // Here the address comes as six numbers and is printed in hex, while handleDvrInfo() cuts it
    // out of a text.
    std::snprintf(id.mac, sizeof id.mac, "%02X:%02X:%02X:%02X:%02X:%02X", info.mac[0], info.mac[1],
                  info.mac[2], info.mac[3], info.mac[4], info.mac[5]);
    copyText(id.text2, sizeof id.text2, info.text1);
    id.value1 = static_cast<int>(info.values[1]);
    id.value2 = static_cast<int>(info.values[5]);
    copyText(id.version, sizeof id.version, "0x00" + info.identifier);
    // The port this connection was opened with, whereas handleDvrInfo() takes the port named in
    // the answer.
    id.port = static_cast<int>(m_param.port);
    m_param.publicInfoCallback(&id);
}

// Fills the same record as handleDvrInfo() but does not look at the connection's type: a status
// callback is enough.
void CBackupSource_Keswin::handleHealth(quint32 status, const char* body, std::size_t size)
{
    if (status != STATUS_SUCCESS || !m_param.deviceStatusCallback)
        return;
    CReplyReader in(body, size);
    // Only the date and time behind the first 16 bytes are used, so a body needs at least 24
    // bytes. The one check after the reads covers the skip as well.
    in.skip(16);
    const int date = in.i32();
    const int time = in.i32();
    if (in.failed()) {
        dropped(ANS_HEALTH_INFO, "body shorter than its layout");
        return;
    }
    RECORDER_STATUS s;
    copyText(s.text1, sizeof s.text1, m_param.deviceText);
    copyText(s.host, sizeof s.host, m_param.host);
    std::snprintf(s.dateTime, sizeof s.dateTime, "%02d/%02d/%04d %02d:%02d:%02d", date / 100 % 100,
                  date % 100, date / 10000, time / 10000, time / 100 % 100, time % 100);
    s.siteId = m_param.siteIdForCallbacks();
    m_param.deviceStatusCallback(&s);
}

// The answer is parsed only to log a malformed one; its content changes no state here and reaches
// no callback.
void CBackupSource_Keswin::handleCloseSite(quint32 status, const char* body, std::size_t size)
{
    if (status != STATUS_SUCCESS)
        return;
    RES_CHANNEL_SYNC answer;
    if (answer.parse(body, size) < 0)
        dropped(ANS_CLOSE_CHANNELS, "more entries announced than the body holds");
}
