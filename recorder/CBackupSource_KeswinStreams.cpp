// Stream replies of the recorder protocol client: stream header units and frame records, sequence
// notices, time-seek answers, channel end notices and the time table. Replies that name a channel
// outside 0 to 63 are dropped: every per-channel table holds 64 entries.
#include "CBackupSource_Keswin.h"

#include "CReplyReader.h"
#include "KeswinCodes.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <cstring>
#include <memory>

// Decodes the stream replies of a recorder connection and passes their content to the callbacks in
// m_param. Each handler checks size, status and channel as its reply needs, then updates the
// channel's entry in m_channels, which is what ties the handlers together. A stream header has to
// arrive before frames are delivered, because it supplies the stream numbers, picture size, audio
// format and base time that handleFrame uses. Sequence notices and time-seek answers open or close
// the gate that frames pass through.
Q_LOGGING_CATEGORY(lcRecorderStreams, "vantor.recorder.streams")

using namespace KESWIN;

namespace {

void dropped(quint32 code, const char* why)
{
    qCWarning(lcRecorderStreams, "reply 0x%08X dropped: %s", code, why);
}

} // namespace

// The body starts with a channel byte and a kind byte, 0 for a header and 1 for a frame; the unit
// itself begins at the third byte. Other kinds are ignored without a log entry.
void CBackupSource_Keswin::handleStreamUnit(quint32 status, char* body, std::size_t size)
{
    if (size < 1) {
        dropped(ANS_STREAM_DATA, "body shorter than its layout");
        return;
    }
    const int channel = static_cast<quint8>(body[0]);
    if (!validChannel(channel)) {
        dropped(ANS_STREAM_DATA, "channel out of range");
        return;
    }
    // Tested before the success check and the two-byte check, because an end-of-data reply needs
    // no more than the channel byte.
    if (isEndOfData(status)) {
        m_channels[channel].endOfData = true;
        return;
    }
    if (status != STATUS_SUCCESS || size < 2)
        return;
    const int kind = static_cast<quint8>(body[1]);
    if (kind == 0)
        handleStreamHeader(channel, body + 2, size - 2);
    else if (kind == 1)
        handleFrame(channel, body + 2, size - 2);
}

void CBackupSource_Keswin::handleStreamHeader(int channel, char* unit, std::size_t size)
{
    auto header = std::make_unique<HEADERUNIT>();
    header->parse(unit, size);
    CHANNEL_STREAM& c = m_channels[channel];
    c.fileProperties = header->fileProperties;
    c.videoProperties = header->videoProperties;
    c.audioProperties[0] = header->audioProperties;
    c.headerReceived = true;
    // A new header means the channel delivers again, so an earlier end mark is withdrawn. The gap
    // and seekPending flags are left as they are.
    c.endOfData = false;
    // Date and time are both passed as -1 here, whereas handleFrame passes real values, so the
    // receiver can tell a header unit from a frame unit. The raw unit is handed over, not the
    // parsed header.
    if (m_type == TYPE_STREAM_BACKUP && m_param.backupStreamCallback)
        m_param.backupStreamCallback(channel, unit, static_cast<int>(size), static_cast<unsigned>(-1), -1);
}

void CBackupSource_Keswin::handleFrame(int channel, char* unit, std::size_t size)
{
    REPLY_DATA frame;
    if (frame.parse(reinterpret_cast<const unsigned char*>(unit), size) <= 0)
        return;
    CHANNEL_STREAM& c = m_channels[channel];
    // Checked before the missing-header test, so frames skipped during a gap or a pending seek do
    // not ask for the channel to be reopened. handleSequence clears gap and handleTimeSeek clears
    // seekPending.
    if (c.gap || c.seekPending)
        return;
    if (!c.headerReceived) {
        reportError(channel, SiteStatus::REOPEN_CHANNEL, nullptr);
        return;
    }

    const int stream = frame.streamNumber();
    // A channel whose mask bit is off gets no video. The shift is defined because callers admit
    // only channels 0 to 63.
    const bool video = stream == c.videoProperties.streamNumber
                    && (m_channelMask.load() & (uint64_t(1) << channel));
    if (video) {
        const auto& f = c.fileProperties;
        int date = 0, time = 0, millisecond = 0;
        const QDate day(f.year, f.month, f.day);
        if (f.year >= 1400 && f.year <= 9999 && day.isValid()) {
            // The frame's offset in milliseconds is added to the start time from the header, and
            // addMSecs carries into the next day. With minuteOffset 0, a file started on
            // 2024-01-31 at 23:59:30 and an offset of 45250 give date 20240201, time 15 (00:00:15)
            // and millisecond 250.
            const qint64 ms = ((qint64(f.hour) * 60 + f.minute + f.minuteOffset) * 60 + f.second) * 1000
                            + frame.timeOffset;
            // Counted on a clock without daylight saving, as the recorder counts.
            const QDateTime at = QDateTime(day, QTime(0, 0), Qt::UTC).addMSecs(ms);
            date = at.date().year() * 10000 + at.date().month() * 100 + at.date().day();
            time = at.time().hour() * 10000 + at.time().minute() * 100 + at.time().second();
            millisecond = static_cast<int>(static_cast<quint32>(frame.timeOffset) % 1000);
        } else {
            // Without a usable date in the header the frame is stamped with the local clock, and
            // millisecond stays 0.
            const QDateTime now = QDateTime::currentDateTime();
            date = now.date().year() * 10000 + now.date().month() * 100 + now.date().day();
            time = now.time().hour() * 10000 + now.time().minute() * 100 + now.time().second();
        }
        if (m_type == TYPE_STREAM_BACKUP) {
            if (m_param.backupStreamCallback)
                m_param.backupStreamCallback(channel, unit, static_cast<int>(size),
                                             static_cast<unsigned>(date), time);
            // Returns even when no callback is set, so a stream backup connection does not fall
            // through to videoCallback.
            return;
        }
        if (!m_param.videoCallback)
            return;
        // The copy is freed when this handler returns, so the callback must copy whatever it wants
        // to keep. The extra byte keeps the allocation non-empty for an empty payload.
        std::unique_ptr<unsigned char[]> copy(new unsigned char[frame.payload.size() + 1]);
        // memcpy must not be given a null pointer even for zero bytes, and an empty payload may
        // have one.
        if (!frame.payload.empty())
            std::memcpy(copy.get(), frame.payload.data(), frame.payload.size());
        BACKUPVSTREAM v;
        v.data = copy.get();
        v.length = static_cast<int>(frame.payload.size());
        v.channel = channel;
        v.width = c.videoProperties.width;
        v.height = c.videoProperties.height;
        v.date = date;
        v.time = time;
        v.millisecond = millisecond;
        v.frameType = frame.keyFrame() ? 3 : 2;
        v.offset = frame.timeOffset;
        m_param.videoCallback(&v);
        return;
    }
    if (stream == c.audioProperties[0].streamNumber) {
        if (!m_param.audioCallback || !m_active || m_ended)
            return;
        BACKUPASTREAM a;
        a.audioByte27 = c.audioProperties[0].bitsPerSample;
        a.audioWord25 = c.audioProperties[0].sampleRate;
        a.audioByte28 = c.audioProperties[0].channels;
        // Unlike video, audio is not copied: the pointer refers to the local frame and is valid
        // during the callback only.
        a.data = frame.payload.data();
        a.length = static_cast<int>(frame.payload.size());
        a.channel = channel;
        a.kind = 2;
        m_param.audioCallback(&a);
    }
}

void CBackupSource_Keswin::handleSequence(const char* body, std::size_t size)
{
    CReplyReader in(body, size);
    const int channel = in.i8();
    const quint8 flags = in.u8();
    const int number = in.i32();
    if (in.failed()) {
        dropped(ANS_STREAM_SEQUENCE, "body shorter than its layout");
        return;
    }
    if (!validChannel(channel)) {
        dropped(ANS_STREAM_SEQUENCE, "channel out of range");
        return;
    }
    CHANNEL_STREAM& c = m_channels[channel];
    // A lastSequence of -1 means no number has been seen yet. In that case, or when one of the low
    // four flag bits is set, the number is taken as the new starting point without comparison, and
    // gap keeps its value.
    if ((flags & 0x0F) != 0 || c.lastSequence == -1) {
        c.lastSequence = number;
    } else if (flags & 0x80) {
        // Flag 0x80 is what ends a gap. After 41, the number 44 sets gap; a following 45 is in
        // order but does not clear it, so frames stay blocked until a notice with this flag
        // arrives.
        c.gap = false;
        c.lastSequence = number;
    } else {
        // Compared in unsigned arithmetic so that the largest number wraps instead of overflowing.
        if (static_cast<quint32>(number) != static_cast<quint32>(c.lastSequence.load()) + 1u)
            c.gap = true;
        c.lastSequence = number;
    }
}

void CBackupSource_Keswin::handleTimeSeek(quint32 status, const char* body, std::size_t size)
{
    if (size < 1) {
        dropped(ANS_TIME_SEEK, "body shorter than its layout");
        return;
    }
    const int channel = static_cast<quint8>(body[0]);
    if (!validChannel(channel)) {
        dropped(ANS_TIME_SEEK, "channel out of range");
        return;
    }
    if (status == STATUS_SUCCESS) {
        // Cleared before the callback runs, so frames are accepted again by the time the receiver
        // hears of the seek. Any other status leaves the flag set.
        m_channels[channel].seekPending = false;
        if (m_param.replayCallback)
            m_param.replayCallback(static_cast<int>(ANS_TIME_SEEK), channel);
    } else if (isEndOfData(status)) {
        m_channels[channel].endOfData = true;
    }
}

void CBackupSource_Keswin::handleChannelEnd(quint32 status, const char* body, std::size_t size)
{
    // The status is tested first, so a reply with another status is ignored without a log entry,
    // however short it is.
    if (!isEndOfData(status))
        return;
    if (size < 1) {
        dropped(ANS_CHANNEL_END, "body shorter than its layout");
        return;
    }
    const int channel = static_cast<quint8>(body[0]);
    if (!validChannel(channel)) {
        dropped(ANS_CHANNEL_END, "channel out of range");
        return;
    }
    m_channels[channel].endOfData = true;
}

void CBackupSource_Keswin::handleTimetable(quint32 status, const char* body, std::size_t size)
{
    if (status != STATUS_SUCCESS)
        return;
    constexpr std::size_t ENTRY = 1 + BACKUPTIMETABLEDATA::MINUTES;
    CReplyReader in(body, size);
    const int count = in.u8();
    // The whole announced count must fit, including tables beyond the 128 that are kept. This
    // check is what lets the loop use the result of take() directly.
    if (in.failed() || !in.fits(static_cast<std::size_t>(count) * ENTRY)) {
        dropped(ANS_TIMETABLE, "more tables announced than the body holds");
        return;
    }
    // Large for a stack; the record lives for the call only.
    auto table = std::make_unique<BACKUPTIMETABLEDATA>();
    // The record holds 128 rows; further tables are left out.
    table->count = std::min(count, BACKUPTIMETABLEDATA::ROWS);
    for (int i = 0; i < table->count; ++i) {
        // The byte in front of each table is skipped, so rows are filled in the order of the
        // reply.
        in.skip(1);
        std::memcpy(table->table[i], in.take(BACKUPTIMETABLEDATA::MINUTES), BACKUPTIMETABLEDATA::MINUTES);
    }
    if (m_param.timetableCallback)
        m_param.timetableCallback(table.get());
}
