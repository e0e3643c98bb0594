// Frame threads of the FFmpeg video codec: one large channel decodes several access units at
// once, each picture keeping its own time, and moves to slice threads whenever every access unit
// must give its own picture at once.
#include "VCodec_FFMpeg_Core.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace {

// What a group of one key frame may hold before it is given up (a stream without key frames).
constexpr std::size_t kGroupUnits = 600;
constexpr std::size_t kGroupBytes = 64u << 20;
// A key frame further than this from the unit before it is a jump (a seek), not the next one.
constexpr int64_t kJumpMs = 1000;

int64_t daysFromCivil(int y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return int64_t(era) * 146097 + int64_t(doe) - 719468;
}

} // namespace

int64_t VCodec_FFMpeg_Core::stampMs(const VIDEOSTREAM& stream)
{
    const int date = stream.date;
    const int time = stream.time;
    const int64_t days = daysFromCivil(date / 10000, unsigned(date / 100 % 100), unsigned(date % 100));
    const int64_t seconds = int64_t(time / 10000) * 3600 + int64_t(time / 100 % 100) * 60 + time % 100;
    return (days * 86400 + seconds) * 1000 + stream.millisecond;
}

bool VCodec_FFMpeg_Core::isKeyAccessUnit(const uint8_t* data, int length, bool hevc)
{
    // Recorders start every key access unit with its parameter sets; an IDR or IRAP slice counts
    // as well.
    for (int i = 0; i + 3 < length; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1)
            continue;
        const uint8_t header = data[i + 3];
        if (hevc) {
            const int type = (header >> 1) & 0x3F;
            if ((type >= 16 && type <= 21) || type == 32 || type == 33)
                return true;
            if (type < 32)
                return false; // the first slice is no key slice
        } else {
            const int type = header & 0x1F;
            if (type == 5 || type == 7)
                return true;
            if (type >= 1 && type <= 4)
                return false;
        }
        i += 3;
    }
    return false;
}

bool VCodec_FFMpeg_Core::beforeSend(VIDEOSTREAM* stream)
{
    if (m_type != IVCodec::H264 && m_type != IVCodec::HEVC)
        return false;
    const bool key = isKeyAccessUnit(stream->inData, stream->inLength, m_type == IVCodec::HEVC);
    const int64_t stamp = stampMs(*stream);
    const int64_t last = m_lastStampMs;
    m_lastStampMs = stamp;

    if (!m_frameActive) {
        // Back to frame threads only where a new group starts.
        if (m_lowDelay || !key || !openDecoder(true))
            return false;
    } else if (m_lowDelay || m_replayNext) {
        return replayInSliceThreads(stream);
    } else if (key && (stamp <= last || stamp > last + kJumpMs)) {
        // A seek: the pictures still in flight belong to the old position.
        flushDecoder();
    }

    if (key && !m_groupWhole) {
        m_group.clear();
        m_groupBytes = 0;
        m_groupWhole = true;
    }
    if (m_groupWhole) {
        m_group.push_back({m_packetNumber, key, {stream->inData, stream->inData + stream->inLength}});
        m_groupBytes += std::size_t(stream->inLength);
        // A unit still in flight may have to be decoded again: the group reaches back to its key
        // frame, which may lie before the last one given.
        std::size_t from = 0;
        for (std::size_t i = 0; i < m_group.size() && m_group[i].number <= m_delivered + 1; ++i)
            if (m_group[i].key)
                from = i;
        for (; from > 0; --from) {
            m_groupBytes -= m_group.front().bytes.size();
            m_group.pop_front();
        }
        if (m_group.size() > kGroupUnits || m_groupBytes > kGroupBytes) {
            m_group.clear();
            m_groupBytes = 0;
            m_groupWhole = false;
        }
    }
    return false;
}

bool VCodec_FFMpeg_Core::replayInSliceThreads(VIDEOSTREAM* stream)
{
    std::deque<GroupUnit> group;
    const bool key = isKeyAccessUnit(stream->inData, stream->inLength, m_type == IVCodec::HEVC);
    if (!key && m_groupWhole)
        group = std::move(m_group);
    if (!openDecoder(false))
        return false;
    // The units since the key frame again, then this one: its picture is the last to come out.
    group.push_back({0, key, {stream->inData, stream->inData + stream->inLength}});
    bool got = false;
    for (auto& unit : group) {
        av_packet_unref(packet);
        packet->data = unit.bytes.data();
        packet->size = static_cast<int>(unit.bytes.size());
        int sent = avcodec_send_packet(avContext, packet);
        if (sent == AVERROR(EAGAIN)) {
            got = receivePictures() || got;
            sent = avcodec_send_packet(avContext, packet);
        }
        packet->data = nullptr;
        packet->size = 0;
        got = receivePictures() || got;
    }
    if (!got) {
        stream->consumed = stream->inLength;
        clearOutput(stream);
        return true;
    }
    m_havePicture = true;
    return deliverPicture(stream, stream->inLength);
}

void VCodec_FFMpeg_Core::flushDecoder()
{
    avcodec_flush_buffers(avContext);
    m_delivered = m_packetNumber - 1;
}

int VCodec_FFMpeg_Core::unitsInFlight() const
{
    return m_frameActive ? static_cast<int>(m_packetNumber - 1 - m_delivered) : 0;
}

int VCodec_FFMpeg_Core::dropUnitsInFlight()
{
    const int count = unitsInFlight();
    if (count <= 0)
        return 0;
    // The group keeps the units up to the last picture out; the next unit given is decoded
    // after them again, whatever play mode comes.
    while (!m_group.empty() && m_group.back().number > m_delivered) {
        m_groupBytes -= m_group.back().bytes.size();
        m_group.pop_back();
    }
    m_delivered = m_packetNumber - 1;
    m_replayNext = true;
    return count;
}
