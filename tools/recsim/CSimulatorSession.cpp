// The recorder's side of one protocol connection.
#include "CSimulatorSession.h"

#include "CReplyBuilder.h"
#include "CRequestReader.h"

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <cstdio>
#include <map>

namespace asio = boost::asio;
using Fault = CRecorderSimulator::Fault;
using FAULT = CRecorderSimulator::FAULT;

namespace {

// Request codes the recorder knows.
enum : uint32_t {
    // A code listed here needs a length in fixedLengths(), or its own branch in checkRequest(), or
    // it is reported as unknown. Being listed does not mean being served: EVENT_LOG, for one, has
    // its length checked and then falls to the default case of handle(), which answers
    // STATUS_UNSUPPORTED.
    LOGIN = 0x0A000001, LOGIN64 = 0x0C000001, CHANNEL_TITLE = 0x0A000003,
    PAUSE_CONTINUE = 0x0A020008, RELAY = 0x0A031001, EVENT_LOG = 0x0A040002,
    FIRST_DATETIME = 0x0A040003, TIMETABLE = 0x0A040004, TIMETABLE64 = 0x0C040004,
    MONTH = 0x0A040006, FILE_INDEX = 0x0A060001, FILE_COPY = 0x0A060002,
    CHANGE_SPEED = 0x0A060005, PLAY_FORWARD = 0x0A060007, NEXT_FILE = 0x0A060008,
    TIME_SEEK = 0x0A060009, DYNAMIC_INFO = 0x0A070003, DVR_INFO = 0x0A07000F,
    DVR_INFO64 = 0x0C07000F, HEALTH = 0x0A070200, CLOSE_ONE = 0x0A090000,
    CLOSE_SYNC = 0x0C090000, KEEP_ALIVE = 0x0A7F0001, PUBLIC_INFO = 0x0AA00002,
    STREAM_NUMBER = 0x0AA00008, STREAM_NUMBER_AT = 0x0AA0000B, DEVICE_INFO = 0x0AF00000,
    LAST_DATETIME = 0x0BF00001, RECORD_DATE = 0x0BF00002, SNAPSHOT = 0x0BF00003,
};

// Body lengths of the requests whose body has a fixed size.
const std::map<uint32_t, std::size_t>& fixedLengths()
{
    // LOGIN, LOGIN64 and CLOSE_SYNC are left out because their bodies vary in length;
    // checkRequest() measures those before it looks here.
    static const std::map<uint32_t, std::size_t> lengths = {
        {CHANNEL_TITLE, 0}, {PAUSE_CONTINUE, 2}, {RELAY, 2}, {EVENT_LOG, 4},
        {FIRST_DATETIME, 0}, {TIMETABLE, 8}, {TIMETABLE64, 4}, {MONTH, 8}, {FILE_INDEX, 8},
        {FILE_COPY, 9}, {CHANGE_SPEED, 6}, {PLAY_FORWARD, 6}, {NEXT_FILE, 1}, {TIME_SEEK, 11},
        {DYNAMIC_INFO, 0}, {DVR_INFO, 0}, {DVR_INFO64, 0}, {HEALTH, 0}, {CLOSE_ONE, 1},
        {KEEP_ALIVE, 0}, {PUBLIC_INFO, 0}, {STREAM_NUMBER, 2}, {STREAM_NUMBER_AT, 11},
        {DEVICE_INFO, 15}, {LAST_DATETIME, 0}, {RECORD_DATE, 4}, {SNAPSHOT, 18},
    };
    return lengths;
}

std::string hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

std::string channelName(int channel)
{
    char text[16];
    // Channels count from 0 in the protocol and from 1 in their names: channel 0 is CH01, channel
    // 63 is CH64.
    std::snprintf(text, sizeof text, "CH%02d", channel + 1);
    return text;
}

uint32_t replyCode(uint32_t requestCode)
{
    // Replaces the top four bits by 0xA and keeps the rest: 0x0A060002 is answered as 0xAA060002,
    // 0x0C000001 as 0xAC000001.
    return (requestCode & 0x0FFFFFFFu) | 0xA0000000u;
}

} // namespace

// A session is two loops that share the queue m_out. The reading loop runs readHeader(),
// readBody() and received(), and asks for the next header once the request is handled or put off.
// handle() picks the answer and answer() queues it. The writing loop is writeNext(), which sends
// one packet at a time and lets pump() add file chunks of the running copies. Pending operations
// hold a shared pointer to the session, so it must be owned by one; close() stops both loops
// through m_closed.
CSimulatorSession::CSimulatorSession(CRecorderSimulator& owner, asio::ip::tcp::socket socket, int id)
    : m_owner(owner), m_socket(std::move(socket)), m_id(id), m_folder(owner.options().folder),
      m_delayTimer(owner.ioContext()), m_pumpTimer(owner.ioContext())
{
}

CSimulatorSession::~CSimulatorSession() = default;

void CSimulatorSession::start()
{
    boost::system::error_code ignored;
    // Small answers go out at once instead of being held back to be merged with later ones.
    m_socket.set_option(asio::ip::tcp::no_delay(true), ignored);
    readHeader();
}

void CSimulatorSession::close(bool reset)
{
    // Several handlers may fail one after the other once the socket is gone; this keeps the copy
    // log and sessionClosed() to one report per session.
    if (m_closed)
        return;
    m_closed = true;
    boost::system::error_code ignored;
    // Lingering for zero seconds makes the following close drop unsent data and send a reset,
    // where the other branch ends the connection in the regular way. It has to be set before the
    // close.
    if (reset)
        m_socket.set_option(asio::socket_base::linger(true, 0), ignored);
    else
        m_socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    m_socket.close(ignored);
    // A cancelled wait calls its handler with an error, which then does nothing. A handler that
    // was already due when cancelled is stopped by the m_closed tests in releaseDelayed() and
    // pump().
    m_delayTimer.cancel();
    m_pumpTimer.cancel();
    for (auto& c : m_copies)
        m_owner.logCopyProgress(c.logIndex, c.sent, false);
    m_copies.clear();
    m_owner.sessionClosed();
}

void CSimulatorSession::readHeader()
{
    auto self = shared_from_this();
    asio::async_read(m_socket, asio::buffer(m_header),
        [this, self](const boost::system::error_code& error, std::size_t) {
            if (error || m_closed) {
                close(false);
                return;
            }
            // The header is three big-endian words. The bytes are widened to uint32_t before the
            // shift, because a byte of 0x80 or more shifted by 24 would not fit an int.
            auto be = [&](int at) {
                return uint32_t(m_header[at]) << 24 | uint32_t(m_header[at + 1]) << 16
                     | uint32_t(m_header[at + 2]) << 8 | uint32_t(m_header[at + 3]);
            };
            const uint32_t code = be(0), status = be(4), length = be(8);
            // Tested before readBody() sizes m_body by this number, so a client cannot make the
            // simulator allocate more than MAX_REQUEST_BODY. With the body left unread the next
            // header could not be found, so the session ends here.
            if (length > static_cast<uint32_t>(CRecorderSimulator::MAX_REQUEST_BODY)) {
                m_owner.logViolation(m_id, "request " + hex(code) + " announces "
                                     + std::to_string(length) + " body bytes");
                close(false);
                return;
            }
            readBody(code, status, length);
        });
}

void CSimulatorSession::readBody(uint32_t code, uint32_t status, uint32_t length)
{
    m_body.assign(length, 0);
    auto self = shared_from_this();
    asio::async_read(m_socket, asio::buffer(m_body),
        [this, self, code, status](const boost::system::error_code& error, std::size_t) {
            if (error || m_closed) {
                close(false);
                return;
            }
            // Reading goes on even while answers are held back, so a client may send many requests
            // ahead. If received() closed the session, no further read is started.
            received({m_id, code, status, m_body});
            if (!m_closed)
                readHeader();
        });
}

void CSimulatorSession::received(Request request)
{
    m_owner.logRequest(request);
    ++m_requestCount;
    // f refers into the object that held points to, so held has to live as long as f is used. The
    // other methods keep the same pair.
    const auto held = fault();
    const Fault& f = *held;
    // Counts requests as they arrive, answered or not. With a value of 3 the third request closes
    // the connection without getting an answer; 0 or less acts as 1.
    if (f.kind == FAULT::CUT_AFTER_REQUESTS && m_requestCount >= std::max<int64_t>(1, f.value)) {
        close(false);
        return;
    }
    const bool slow = f.kind == FAULT::SLOW_ANSWERS;
    const bool paced = f.kind == FAULT::PACED_ANSWERS;
    // Requests already waiting force this one into the queue too, even when the fault has been
    // switched off meanwhile; otherwise its answer would overtake theirs.
    if (!slow && !paced && m_delayed.empty()) {
        handle(request);
        return;
    }
    // Late answers keep their order: each waits at least as long as the one before it.
    const auto now = std::chrono::steady_clock::now();
    auto due = now + std::chrono::milliseconds(slow ? (f.value > 0 ? f.value : 500) : 0);
    if (paced) {
        // Spaces answers evenly, whatever the arrival times. With 50 ms, three requests arriving
        // together are due after 0, 50 and 100 ms; one that comes after a pause is due at once.
        due = std::max(now, m_nextPaced);
        m_nextPaced = due + std::chrono::milliseconds(f.value > 0 ? f.value : 50);
    }
    if (!m_delayed.empty())
        due = std::max(due, m_delayed.back().first);
    m_delayed.emplace_back(due, std::move(request));
    m_owner.logWaiting(m_delayed.size());
    releaseDelayed();
}

void CSimulatorSession::releaseDelayed()
{
    const auto now = std::chrono::steady_clock::now();
    // Due times never decrease along the queue, so the front is the earliest and the loop can stop
    // at the first request that is not yet due.
    while (!m_delayed.empty() && m_delayed.front().first <= now && !m_closed) {
        Request r = std::move(m_delayed.front().second);
        m_delayed.pop_front();
        handle(r);
    }
    // One wait at a time: setting a new expiry would cancel the one pending. When it fires, this
    // method runs again and arms the timer for the new front.
    if (m_delayed.empty() || m_delayArmed || m_closed)
        return;
    m_delayArmed = true;
    m_delayTimer.expires_at(m_delayed.front().first);
    auto self = shared_from_this();
    m_delayTimer.async_wait([this, self](const boost::system::error_code& error) {
        m_delayArmed = false;
        if (!error)
            releaseDelayed();
    });
}

// False makes handle() answer STATUS_UNSUPPORTED, and true lets the answering methods read the
// body without checks of their own. A status other than 0 and a form that does not fit the camera
// count are logged, but the request is still served.
bool CSimulatorSession::checkRequest(const Request& r)
{
    if (r.status != 0)
        m_owner.logViolation(m_id, "request " + hex(r.code) + " with status " + hex(r.status));

    if (r.code == LOGIN || r.code == LOGIN64) {
        CRequestReader in(r.body);
        const uint32_t l1 = in.u16();
        const std::string user = in.bytes(l1);
        const uint32_t l2 = in.u16();
        const std::string password = in.bytes(l2);
        const uint32_t flag = in.u8();
        // Both lengths include a closing NUL, which must be the only one: "admin" is announced as
        // 6 bytes. The tests for failure and for lengths of at least 1 stand first because back()
        // on an empty string is undefined. answerLogin() relies on the result when it strips the
        // last character.
        const bool ok = !in.failed() && in.remaining() == 0 && l1 >= 1 && l2 >= 1
                     && user.back() == '\0' && password.back() == '\0'
                     && user.find('\0') == user.size() - 1
                     && password.find('\0') == password.size() - 1 && flag == 1 && l1 <= 256
                     && l2 <= 256;
        if (!ok)
            m_owner.logViolation(m_id, "malformed login request"); // its bytes are not logged
        return ok;
    }
    if (r.code == CLOSE_SYNC) {
        CRequestReader in(r.body);
        const uint32_t kind = in.u8();
        const uint32_t count = in.u32();
        // One byte of kind, four of count, then one byte per channel: closing 3 channels takes 8
        // bytes. closeChannels() gets whatever follows byte 5, so the count must match the rest
        // exactly.
        const bool ok = !in.failed() && kind == 4 && in.remaining() == count && count <= 64;
        if (!ok)
            m_owner.logViolation(m_id, "malformed close request");
        return ok;
    }
    const auto it = fixedLengths().find(r.code);
    if (it == fixedLengths().end()) {
        m_owner.logViolation(m_id, "unknown request " + hex(r.code));
        return false;
    }
    if (r.body.size() != it->second) {
        m_owner.logViolation(m_id, "request " + hex(r.code) + " has " + std::to_string(r.body.size())
                             + " body bytes, expected " + std::to_string(it->second));
        return false;
    }
    // The length has matched, so these reads cannot run out. Fields that may vary are read only to
    // step over them, and only those with a fixed value are compared.
    CRequestReader in(r.body);
    bool ok = true;
    switch (r.code) {
    case DEVICE_INFO:
        ok = in.bytes(15) == std::string("[DEVICE_INFO]\n\0", 15);
        break;
    case FILE_INDEX:
        ok = in.u16() == 1 && in.u8() == 0;
        break;
    case TIMETABLE:
        in.u32();
        ok = in.u32() == 0xFFFFFFFFu;
        break;
    case MONTH:
        in.u32();
        ok = in.u32() == 0x0000FFFFu;
        break;
    case PLAY_FORWARD:
        in.u8();
        in.u32();
        ok = in.u8() == 1;
        break;
    case TIME_SEEK:
        in.bytes(9);
        ok = in.u16() == 0;
        break;
    case SNAPSHOT:
        in.bytes(9);
        ok = in.u8() == 0 && in.u32() == 1 && in.u32() == 3;
        break;
    default:
        break;
    }
    if (!ok)
        m_owner.logViolation(m_id, "request " + hex(r.code) + " carries unexpected constants");

    // In 64-channel mode three requests take the 0x0C form, all others keep 0x0A.
    if (m_deviceInfoSent) {
        const bool wide = m_owner.options().cameras > 32;
        const bool isWide = r.code == TIMETABLE64 || r.code == DVR_INFO64;
        const bool isNarrow = r.code == TIMETABLE || r.code == DVR_INFO;
        if ((wide && isNarrow) || (!wide && isWide))
            m_owner.logViolation(m_id, "request " + hex(r.code) + " does not match the camera count");
    }
    return ok;
}

void CSimulatorSession::handle(const Request& r)
{
    if (m_closed)
        return;
    // Counted before silent() looks, so a GO_SILENT value of 3 answers two requests and leaves the
    // third without an answer. With no value, silence begins after the login, whose own answer
    // still goes out because m_loggedIn is not yet set at this point.
    ++m_handledCount;
    m_owner.logHandled();
    if (silent())
        return;
    const auto held = fault();
    const Fault& f = *held;
    if (r.code == KEEP_ALIVE && f.kind == FAULT::IGNORE_KEEPALIVE)
        return;
    // Comes before the login test, so a malformed request gets STATUS_UNSUPPORTED, not
    // STATUS_PERMISSION, even from a client that has not logged in.
    if (!checkRequest(r)) {
        answer(r.code, CRecorderSimulator::STATUS_UNSUPPORTED, {});
        return;
    }
    const bool open = r.code == LOGIN || r.code == LOGIN64 || r.code == DEVICE_INFO || r.code == KEEP_ALIVE;
    if (!open && !m_loggedIn) {
        answer(r.code, CRecorderSimulator::STATUS_PERMISSION, {});
        return;
    }

    switch (r.code) {
    case LOGIN:
    case LOGIN64:
        answerLogin(r);
        break;
    case DEVICE_INFO:
        answerDeviceInfo(r);
        break;
    case KEEP_ALIVE:
    case CHANNEL_TITLE:
    case PAUSE_CONTINUE:
    case RELAY:
    case STREAM_NUMBER:
    case STREAM_NUMBER_AT:
        answer(r.code, CRecorderSimulator::STATUS_OK, {});
        break;
    case DYNAMIC_INFO:
        answerDynamicInfo(r);
        break;
    case FIRST_DATETIME:
        answerDateTime(r, true);
        break;
    case LAST_DATETIME:
        answerDateTime(r, false);
        break;
    case MONTH:
        answerCalendar(r);
        break;
    case FILE_INDEX:
        answerFileIndex(r);
        break;
    case FILE_COPY:
        startCopy(r);
        break;
    case TIMETABLE:
    case TIMETABLE64:
        answerTimetable(r);
        break;
    case CLOSE_ONE:
        // checkRequest() has made sure that the body holds this one byte.
        closeChannels(r, {int(r.body[0])});
        break;
    case CLOSE_SYNC: {
        std::vector<int> channels(r.body.begin() + 5, r.body.end());
        closeChannels(r, channels);
        break;
    }
    default:
        // Streams, playback control, event log, snapshots and the like are not simulated.
        answer(r.code, CRecorderSimulator::STATUS_UNSUPPORTED, {});
        break;
    }
}

void CSimulatorSession::answerLogin(const Request& r)
{
    const auto& o = m_owner.options();
    const bool wideRequest = r.code == LOGIN64;
    if (m_deviceInfoSent && wideRequest != (o.cameras > 32))
        m_owner.logViolation(m_id, "login form does not match the camera count");

    CRequestReader in(r.body);
    std::string user = in.bytes(in.u16());
    std::string password = in.bytes(in.u16());
    // Drops the closing NUL. checkRequest() has ensured that both strings hold at least that
    // character.
    user.pop_back();
    password.pop_back();

    const auto held = fault();
    const Fault& f = *held;
    if (f.kind == FAULT::REFUSE_LOGIN) {
        // A refused login also takes away an earlier successful one on the same connection.
        m_loggedIn = false;
        answer(r.code, f.value ? uint32_t(f.value) : CRecorderSimulator::STATUS_BAD_ACCOUNT, {});
        return;
    }
    if (user != o.user || password != o.password) {
        m_loggedIn = false;
        answer(r.code, CRecorderSimulator::STATUS_BAD_ACCOUNT, {});
        return;
    }
    m_loggedIn = true;

    // At most 64 cameras keeps the shift of the 64-bit permission mask in allowed() in range, as c
    // < cameras is tested before it.
    const int cameras = std::clamp(o.cameras, 0, 64);
    auto allowed = [&](int c) { return c < cameras && ((o.permissionMask >> c) & 1); };
    // Four bytes for channels 0 to 31, highest bit first: channel 0 is 0x80 of the first byte,
    // channel 9 is 0x40 of the second. Higher channels do not appear in it, even in the wide form.
    auto bitmap = [&](CReplyBuilder& b) {
        for (int j = 0; j < 4; ++j) {
            uint32_t byte = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (allowed(8 * j + bit))
                    byte |= 0x80u >> bit;
            b.u8(byte);
        }
    };
    auto records = [&](CReplyBuilder& b, int n) {
        for (int c = 0; c < n; ++c)
            b.u32(uint32_t(c)).u32(0).u8(1).u8(0);
    };
    // A channel without a camera is a single 0 byte with no name behind it, so entries differ in
    // length and can only be read in order.
    auto texts = [&](CReplyBuilder& b, int n) {
        for (int c = 0; c < n; ++c) {
            if (c < cameras)
                b.u8(1).text16(channelName(c));
            else
                b.u8(0);
        }
    };

    CReplyBuilder b;
    // The narrow form has 32 entries whatever the camera count, while the wide one has as many as
    // there are cameras. Only the leading count passes through countFor(), so a BAD_COUNTS fault
    // makes it disagree with the entries behind it.
    if (!wideRequest) {
        b.u16(uint32_t(countFor(r.code, cameras))).u8(0);
        for (int k = 0; k < 4; ++k)
            bitmap(b);
        records(b, 32);
        texts(b, 32);
    } else {
        b.u32(uint32_t(countFor(r.code, cameras))).u8(0);
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < cameras; ++c)
                b.u8(allowed(c) ? 1 : 0);
        bitmap(b);
        records(b, cameras);
        texts(b, cameras);
    }
    b.u8(1); // trailer
    answer(r.code, CRecorderSimulator::STATUS_OK, b.take());
}

std::string CSimulatorSession::deviceInfoText() const
{
    const auto& o = m_owner.options();
    if (!o.deviceInfoText.empty())
        return o.deviceInfoText;
    // Repeats the item once per camera with commas between: three cameras and "C" give "C,C,C".
    auto list = [&](const char* item) {
        std::string s;
        for (int c = 0; c < o.cameras; ++c)
            s += (c ? "," : "") + std::string(item);
        return s;
    };
    std::string t = "[DEVICE_INFO]\n";
    t += "CAM_MAX=" + std::to_string(o.cameras) + "\n";
    t += "DUAL_STREAM=TRUE\nVOD_DUAL_STREAM=FALSE\nVOD_EX_CTL=TRUE\nVOD_SYNC=TRUE\n";
    t += "VOD_MULTI_SYNC_VER=" + std::to_string(o.multiSyncVersion) + "\n";
    t += "AUDIO_2WAY_VER=1\n";
    t += "RECMODE_CAM=" + list("C") + "\n";
    t += "EMG_MODE=0\nDISK_FAIL=0\n";
    t += "VLOSS_CAM=" + list("0") + "\n";
    t += "MOTION_BMCAM=0\n";
    t += "REC_ONOFF=" + list("R") + "\n";
    return t;
}

void CSimulatorSession::answerDeviceInfo(const Request& r)
{
    if (fault()->kind == FAULT::DEVICE_INFO_UNSUPPORTED) {
        answer(r.code, CRecorderSimulator::STATUS_UNSUPPORTED, {});
        return;
    }
    // Set only when the information is really sent. Under DEVICE_INFO_UNSUPPORTED it stays false,
    // and the checks of request form against camera count are skipped.
    m_deviceInfoSent = true;
    const std::string text = deviceInfoText();
    CReplyBuilder b;
    b.text(text).u8(0);
    answer(r.code, CRecorderSimulator::STATUS_OK, b.take());
}

void CSimulatorSession::answerDynamicInfo(const Request& r)
{
    const auto entries = m_folder.scan();
    // Takes the first entry of the scan as the oldest; an empty folder gives 0.
    const uint32_t oldest = entries.empty() ? 0 : uint32_t(entries.front().date);
    CReplyBuilder b;
    b.u8(0).u8(0).u32(0).zeros(5);
    b.text16("RECSIM").text16("1.0");
    b.u32(0).u32(0).u32(0).u32(0).u32(oldest);
    b.u8(uint32_t(countFor(r.code, 1)));
    // one disk: four bytes, capacity and free space in MiB, its name and state
    b.u8(1).u8(1).u8(0).u8(0).u32(1024 * 1024).u32(512 * 1024).text16("HDD1").text16("OK");
    answer(r.code, CRecorderSimulator::STATUS_OK, b.take());
}

void CSimulatorSession::answerDateTime(const Request& r, bool first)
{
    const auto entries = m_folder.scan();
    CReplyBuilder b;
    // With nothing recorded both fields are 0 and the status is still STATUS_OK.
    if (entries.empty())
        b.u32(0).u32(0);
    else if (first)
        b.u32(uint32_t(entries.front().date)).u32(uint32_t(entries.front().time));
    else {
        // A recorder's last recorded time is where its newest recording ends.
        int date = 0, time = 0;
        m_folder.latestEnd(entries, &date, &time);
        b.u32(uint32_t(date)).u32(uint32_t(time));
    }
    answer(r.code, CRecorderSimulator::STATUS_OK, b.take());
}

void CSimulatorSession::answerCalendar(const Request& r)
{
    CRequestReader in(r.body);
    const uint32_t key = in.u32();
    // The key is a date written as a decimal number: 20240315 gives year 2024 and month 3, and the
    // day is ignored.
    const int year = int(key / 10000), month = int(key / 100 % 100);
    uint32_t bitmap = 0;
    for (const auto& e : m_folder.scan())
        if (e.date / 10000 == year && e.date / 100 % 100 == month)
            bitmap |= 1u << ((e.date % 100) - 1);
    CReplyBuilder b;
    b.u32(bitmap);
    answer(r.code, CRecorderSimulator::STATUS_OK, b.take());
}

void CSimulatorSession::answerFileIndex(const Request& r)
{
    CRequestReader in(r.body);
    // Steps over the two constants that checkRequest() has already compared.
    in.u16();
    in.u8();
    const int channel = int(in.u8());
    const int date = int(in.u32());
    std::vector<CRecordingFolder::Entry> files;
    for (auto& e : m_folder.scan())
        if (e.channel == channel && e.date == date)
            files.push_back(std::move(e));
    CReplyBuilder b;
    b.u8(uint32_t(channel)).u16(uint32_t(countFor(r.code, int64_t(files.size()))));
    // The size field has 32 bits, so a larger file is listed as 0xFFFFFFFF; startCopy() refuses to
    // send such a file.
    for (const auto& e : files)
        b.u32(uint32_t(e.date)).u32(uint32_t(e.time)).u8(e.dFlag ? 1 : 0)
         .u32(uint32_t(std::min<uint64_t>(e.size, 0xFFFFFFFFu)));
    answer(r.code, CRecorderSimulator::STATUS_OK, b.take());
}

void CSimulatorSession::answerTimetable(const Request& r)
{
    CRequestReader in(r.body);
    const int date = int(in.u32());
    std::map<int, std::vector<int>> starts; // channel -> start minutes
    for (const auto& e : m_folder.scan())
        if (e.date == date)
            starts[e.channel].push_back(e.time / 10000 * 60 + e.time / 100 % 100);
    CReplyBuilder b;
    b.u8(uint32_t(countFor(r.code, int64_t(starts.size()))));
    for (const auto& [channel, minutes] : starts) {
        std::vector<uint8_t> row(1440, 0);
        // a file covers the minutes up to the next file's start, at most an hour
        for (std::size_t i = 0; i < minutes.size(); ++i) {
            // Starts at minutes 600 and 630 mark 600 to 629 and then 630 to 689. Two files
            // starting in the same minute make end equal to the start; the max() in the loop still
            // marks that minute. This counts on the starts being in ascending order.
            const int end = std::min({1440, minutes[i] + 60,
                                      i + 1 < minutes.size() ? minutes[i + 1] : 1440});
            for (int m = minutes[i]; m < std::max(end, minutes[i] + 1) && m < 1440; ++m)
                row[std::size_t(m)] = 1;
        }
        b.u8(uint32_t(channel)).bytes(row.data(), row.size());
    }
    answer(r.code, CRecorderSimulator::STATUS_OK, b.take());
}

// Only a refusal is answered from here. An accepted copy is added to m_copies, and pump() sends
// its data as a series of replies under the same FILE_COPY code.
void CSimulatorSession::startCopy(const Request& r)
{
    CRequestReader in(r.body);
    const int channel = int(in.u8());
    const int date = int(in.u32());
    const int time = int(in.u32());
    const auto entries = m_folder.scan();
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) {
        return e.channel == channel && e.date == date && e.time == time;
    });
    auto refuse = [&] {
        CReplyBuilder b;
        // Channel and a total of 0: the same five bytes that open the body of a data reply.
        b.u8(uint32_t(channel)).u32(0);
        answer(r.code, CRecorderSimulator::STATUS_NO_SUCH_FILE, b.take());
    };
    // Replies carry the total in 32 bits, so a file beyond that cannot be announced.
    if (it == entries.end() || it->size > 0xFFFFFFFFu) {
        refuse();
        return;
    }
    ActiveCopy copy{channel, uint32_t(it->size), 0, std::ifstream(it->path, std::ios::binary), 0};
    if (!copy.file) {
        refuse();
        return;
    }
    // The second copy is reported but served as well, so chunks of both files go out under the
    // same channel number.
    for (const auto& c : m_copies)
        if (c.channel == channel)
            m_owner.logViolation(m_id, "second copy on channel " + std::to_string(channel));
    copy.logIndex = m_owner.logCopyStart({m_id, channel, date, time, copy.total, 0, false});
    m_copies.push_back(std::move(copy));
    pump();
}

void CSimulatorSession::closeChannels(const Request& r, std::vector<int> channels)
{
    // Stops the copies by removing them; chunks already in m_out are still sent, ahead of the
    // answer to this request. Finished copies have left m_copies before, so most removed here are
    // logged as incomplete.
    for (auto it = m_copies.begin(); it != m_copies.end();) {
        if (std::find(channels.begin(), channels.end(), it->channel) != channels.end()) {
            m_owner.logCopyProgress(it->logIndex, it->sent, it->sent == it->total);
            it = m_copies.erase(it);
        } else {
            ++it;
        }
    }
    if (r.code == CLOSE_ONE) {
        answer(r.code, CRecorderSimulator::STATUS_OK, {});
        return;
    }
    CReplyBuilder b;
    b.u8(4).u32(uint32_t(channels.size()));
    for (int c : channels)
        b.u8(uint32_t(c)).u32(1);
    answer(r.code, CRecorderSimulator::STATUS_OK, b.take());
}

bool CSimulatorSession::silent() const
{
    const auto held = fault();
    const Fault& f = *held;
    if (f.kind != FAULT::GO_SILENT)
        return false;
    // With a value the silence depends on the number of handled requests, without one on the
    // login. pump() asks here too, so running copies fall silent together with the answers.
    return f.value > 0 ? m_handledCount >= f.value : m_loggedIn;
}

// Gives the count to announce. BAD_COUNTS replaces it for the request the fault names, FILE_INDEX
// if it names none, by its value or by 1000; the entries that follow remain the real ones.
int64_t CSimulatorSession::countFor(uint32_t requestCode, int64_t real) const
{
    const auto held = fault();
    const Fault& f = *held;
    const uint32_t target = f.code ? f.code : FILE_INDEX;
    if (f.kind == FAULT::BAD_COUNTS && requestCode == target)
        return f.value ? f.value : 1000;
    return real;
}

// Last stop for replies built by the handlers, where body faults are applied. They touch only the
// request named by the fault, or FILE_INDEX if none is named; all others go out unchanged.
void CSimulatorSession::answer(uint32_t requestCode, uint32_t status, std::vector<uint8_t> body)
{
    const auto held = fault();
    const Fault& f = *held;
    const uint32_t target = f.code ? f.code : FILE_INDEX;
    const uint32_t code = replyCode(requestCode);
    if (requestCode == target) {
        switch (f.kind) {
        case FAULT::OVERSIZED_BODY:
            // the header promises more than a client may accept, and nothing follows
            queue(CReplyBuilder::header(code, status,
                uint32_t(f.value ? f.value : int64_t(CRecorderSimulator::MAX_BODY) + 1)));
            return;
        case FAULT::SHORT_BODY:
        case FAULT::SHORT_BODY_FIRST: {
            std::vector<uint8_t> cut = body;
            // A value cuts the body to that many bytes, or leaves it whole if it is shorter;
            // without one half is kept, so 101 bytes become 50.
            cut.resize(f.value > 0 ? std::min<std::size_t>(std::size_t(f.value), body.size())
                                   : body.size() / 2);
            if (f.kind == FAULT::SHORT_BODY) {
                body = std::move(cut);
                break;
            }
            // The cut reply goes first and the complete one follows below under the same code, so
            // the client gets two replies to one request.
            queue(CReplyBuilder::packet(code, status, cut));
            break;
        }
        case FAULT::REPLACE_BODY:
            body = f.body;
            if (f.value)
                status = uint32_t(f.value);
            break;
        case FAULT::GARBAGE_BODY: {
            // Seeded from the length alone, so bodies of equal size get the same garbage and a
            // failing run can be repeated.
            uint32_t x = 0x9E3779B9u ^ uint32_t(body.size());
            for (auto& byte : body) {
                x = x * 1664525u + 1013904223u;
                byte = uint8_t(x >> 24);
            }
            break;
        }
        default:
            break;
        }
    }
    queue(CReplyBuilder::packet(code, status, body));
}

void CSimulatorSession::queue(std::vector<uint8_t> bytes)
{
    queue(std::make_shared<std::vector<uint8_t>>(std::move(bytes)));
}

void CSimulatorSession::queue(Packet packet)
{
    if (m_closed)
        return;
    // Includes the packet being written. pump() stops adding chunks by this sum, so it must go
    // down again for each packet that is sent.
    m_outBytes += packet->size();
    m_out.push_back(std::move(packet));
    // Only one write may be under way on the socket, or the bytes of two packets could mix. While
    // one runs, its handler picks up whatever was added here.
    if (!m_writing)
        writeNext();
}

void CSimulatorSession::writeNext()
{
    if (m_closed)
        return;
    if (m_out.empty()) {
        m_writing = false;
        // The cut waits until the queue is empty, so the client first gets everything queued
        // before it, including the chunk that reached the limit.
        if (m_cutAfterWrite) {
            close(m_resetOnCut);
            return;
        }
        pump();
        return;
    }
    m_writing = true;
    Packet packet = m_out.front();
    auto self = shared_from_this();
    // As much per system call as the kernel takes: transfer_all would stop each at 64 KiB.
    const std::size_t size = packet->size();
    // The condition returns how many bytes to try next: all that remain, or 0 to finish after an
    // error or the last byte. The handler's copy of packet keeps the buffer alive for as long as
    // the write runs.
    asio::async_write(m_socket, asio::buffer(*packet),
        [size](const boost::system::error_code& e, std::size_t done) -> std::size_t {
            return e || done >= size ? 0 : size - done;
        },
        [this, self, packet](const boost::system::error_code& error, std::size_t) {
            if (error || m_closed) {
                close(false);
                return;
            }
            m_outBytes -= packet->size();
            m_out.pop_front();
            // A large reply's buffer serves the next chunk: no allocation and no zero-filling
            // of a chunk's bytes that the file read overwrites anyway.
            if (packet.use_count() == 1 && packet->size() >= (64u << 10) && m_spareChunks.empty())
                m_spareChunks.push_back(packet);
            // m_writing is still true here, so pump() only appends to m_out, and the writeNext()
            // after it starts the next write.
            pump();
            writeNext();
        });
}

void CSimulatorSession::pump()
{
    if (m_closed || m_cutAfterWrite || silent())
        return;
    const auto held = fault();
    const Fault& f = *held;
    const auto& o = m_owner.options();
    const std::size_t chunk = o.chunkSize > 0
        ? std::size_t(std::min(o.chunkSize, CRecorderSimulator::MAX_CHUNK))
        : std::size_t(CRecorderSimulator::MAX_CHUNK);
    // Keep little queued, so that answers and other copies get their turn; round-robin over the
    // copies so that they interleave.
    while (m_outBytes < (64u << 10) && !m_copies.empty() && !m_cutAfterWrite) {
        // Payload of all the session's copies counts together. A value of 0 holds back even the
        // first chunk, while other answers continue.
        if (f.kind == FAULT::STALL_DURING_COPY && m_payloadSent >= uint64_t(std::max<int64_t>(0, f.value)))
            return; // a later write (any answer) looks again
        if (f.kind == FAULT::SLOW_COPY) {
            const auto now = std::chrono::steady_clock::now();
            // One pace for the whole session: with 20 ms, two running copies each get a chunk
            // every 40 ms.
            if (now < m_nextChunk) {
                pumpAt(m_nextChunk);
                return;
            }
            m_nextChunk = now + std::chrono::milliseconds(f.value > 0 ? f.value : 20);
        }
        // Taken out of the front and put back at the end unless finished, which gives each copy
        // its turn. A copy that is not put back is destroyed here, and its file is closed with it.
        ActiveCopy c = std::move(m_copies.front());
        m_copies.pop_front();
        // The last chunk is whatever remains: 10 bytes in chunks of 4 go as 4, 4 and 2. An empty
        // file gives n = 0 and still sends one reply, with a total of 0, which ends its copy.
        const std::size_t n = std::min<uint64_t>(chunk, c.total - c.sent);
        // The whole reply in one buffer, the payload read straight into it.
        Packet buffer;
        if (!m_spareChunks.empty()) {
            buffer = std::move(m_spareChunks.back());
            m_spareChunks.pop_back();
        } else {
            buffer = std::make_shared<std::vector<uint8_t>>();
        }
        std::vector<uint8_t>& reply = *buffer;
        const std::vector<uint8_t> head = CReplyBuilder::header(replyCode(FILE_COPY), CRecorderSimulator::STATUS_OK,
                                                                uint32_t(5 + n));
        // 12 bytes of header, one of channel, four of total, and the payload from byte 17. The
        // length in the header counts the body only, hence 5 + n there. A reused buffer is resized
        // too, as it may come from a larger reply.
        reply.resize(12 + 5 + n);
        std::copy(head.begin(), head.end(), reply.begin());
        reply[12] = uint8_t(c.channel);
        for (int i = 0; i < 4; ++i)
            reply[13 + i] = uint8_t(c.total >> (24 - 8 * i));
        // n is tested first so that an empty file is not read. On a failed read nothing is queued:
        // the copy is logged as incomplete and dropped, and the client gets no further reply for
        // it.
        if (n && !c.file.read(reinterpret_cast<char*>(reply.data() + 17), std::streamsize(n))) {
            m_owner.logViolation(m_id, "served file shrank during its copy");
            m_owner.logCopyProgress(c.logIndex, c.sent, false);
            continue;
        }
        c.sent += n;
        m_payloadSent += n;
        const bool done = c.sent == c.total;
        m_owner.logCopyProgress(c.logIndex, c.sent, done);

        if (f.kind == FAULT::CUT_DURING_COPY || f.kind == FAULT::RESET_DURING_COPY) {
            // Without a value the cut comes at half the current file: 1000 bytes give a limit of
            // 500. The limit is compared with the payload of the whole session, and the chunk that
            // reaches it is still sent in full. The max() keeps an empty file from triggering the
            // cut.
            const uint64_t limit = f.value > 0 ? uint64_t(f.value) : std::max<uint64_t>(1, c.total / 2);
            if (m_payloadSent >= limit) {
                m_cutAfterWrite = true;
                m_resetOnCut = f.kind == FAULT::RESET_DURING_COPY;
            }
        }
        if (!done)
            m_copies.push_back(std::move(c));
        // These faults go through answer(), which takes the body without the 12 header bytes and
        // builds a new header. SHORT_BODY_FIRST is not among them, so it leaves copy replies as
        // they are.
        const bool bodyFault = (f.code ? f.code : FILE_INDEX) == FILE_COPY
            && (f.kind == FAULT::OVERSIZED_BODY || f.kind == FAULT::SHORT_BODY || f.kind == FAULT::GARBAGE_BODY
                || f.kind == FAULT::REPLACE_BODY);
        if (bodyFault)
            answer(FILE_COPY, CRecorderSimulator::STATUS_OK, std::vector<uint8_t>(reply.begin() + 12, reply.end()));
        else
            queue(std::move(buffer));
    }
}

void CSimulatorSession::pumpAt(std::chrono::steady_clock::time_point at)
{
    // A wait already pending is enough: when it fires, pump() compares the time with m_nextChunk
    // again and asks for another wait if it is still too early.
    if (m_pumpArmed || m_closed)
        return;
    m_pumpArmed = true;
    m_pumpTimer.expires_at(at);
    auto self = shared_from_this();
    m_pumpTimer.async_wait([this, self](const boost::system::error_code& error) {
        m_pumpArmed = false;
        if (!error)
            pump();
    });
}
