// MP4 export writer: H.264 stream copy into numbered MP4 files.
#include "CMP4_Core.h"

#include "VideoStreamKind.h"

#include "CExportFileIO.h"
#include "CMp4File.h"

#include <QCoreApplication>

extern "C" {
#include <libavutil/error.h>
}

#include <algorithm>
#include <cerrno>

namespace {
// How many taken names are skipped before an export gives up.
constexpr int kMaxNumberedNames = 10000;
}

CMP4_Core::CMP4_Core() = default;

CMP4_Core::~CMP4_Core()
{
    close();
}

// Just stores the settings; the file is created by write() at the first key frame for which
// parameter sets are known.
bool CMP4_Core::open(const EXPORTPARAM& param)
{
    if (!m_closed)
        close();
    m_closed = false;
    m_started = false;
    m_path = param.path;
    m_frameRate = param.frameRate >= 1 && param.frameRate <= 120 ? param.frameRate : 30;
    m_width = m_height = 0;
    m_rollCount = 0;
    m_failed = false;
    m_errorText.clear();
    m_lastSps.clear();
    m_lastPps.clear();
    m_hasPending = false;
    return true;
}

void CMP4_Core::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // The last sample has no successor to end it, so it lasts as long as the latest gap between
    // frames, or one frame at the nominal rate when no gap was seen.
    finishFile(m_lastGap ? m_lastGap : defaultDuration());
}

int64_t CMP4_Core::writtenSize() const
{
    return m_mp4File ? m_mp4File->getSize() : 0;
}

uint64_t CMP4_Core::defaultDuration() const
{
    // open() keeps m_frameRate within 1 to 120, so the divisor is not zero.
    return TIME_SCALE / static_cast<uint32_t>(m_frameRate);
}

// Each sample is held back by one call, because its duration is known once the next picture
// arrives. frame.duration is the time since the frame before, not the length of this one.
bool CMP4_Core::write(const EXPORTFRAME& frame)
{
    if (m_closed || m_failed || !frame.data || frame.length <= 0)
        return false;
    // The sample entry stores the size in 16 bits.
    if (frame.width <= 0 || frame.height <= 0 || frame.width > 0xffff || frame.height > 0xffff)
        return false;
    // The track is H.264; HEVC pictures in it would make a file that plays garbage.
    if (VideoStreamKind::ofKeyFrame(frame.data, static_cast<size_t>(frame.length)) == VideoStreamKind::Kind::Hevc) {
        fail(QCoreApplication::translate("CMP4_Core", "MP4 export takes H.264 video only; export this channel as AVI."));
        return false;
    }
    // Milliseconds to track ticks; a step back in time counts as none.
    const uint64_t gap = frame.duration > 0 ? uint64_t(frame.duration) * (TIME_SCALE / 1000) : 0;

    if (m_started && (frame.width != m_width || frame.height != m_height)) {
        // The held sample lasts until the moment the first frame of the new size arrives, and at
        // least one tick.
        const int64_t until = m_streamTime + static_cast<int64_t>(gap);
        const bool ok = finishFile(static_cast<uint64_t>(std::max<int64_t>(until - m_pendingTime, 1)));
        m_width = frame.width;
        m_height = frame.height;
        if (!ok)
            return false;
        // Sends the frame through the start path below, so after a size change frames are refused
        // until a key frame comes.
        m_started = false;
        ++m_rollCount;
        // The parameter sets of the old size do not describe the new pictures.
        m_lastSps.clear();
        m_lastPps.clear();
    }

    // Comes before the parameter sets and samples are read, since both go through m_units. The
    // offsets refer to frame.data and hold just for this call.
    CH264AnnexB::split(frame.data, static_cast<size_t>(frame.length), m_units);
    // Done for frames before the start as well, so parameter sets sent ahead of the key frame are
    // known when it arrives.
    rememberParameterSets(frame.data);

    if (!m_started) {
        // A file starts with a key frame, and that frame is its first sample.
        const bool key = std::any_of(m_units.begin(), m_units.end(), [](const H264_NAL_UNIT& u) {
            return u.type == CH264AnnexB::NAL_IDR;
        });
        return key && startFile(frame);
    }

    // Counted before the slice test, so the time of a frame without a picture is not lost: if such
    // a frame and the next picture each bring 40 ms, the held sample lasts 80 ms.
    m_streamTime += static_cast<int64_t>(gap);
    const bool hasSlice = std::any_of(m_units.begin(), m_units.end(), [](const H264_NAL_UNIT& u) {
        return CH264AnnexB::isSlice(u.type);
    });
    if (!hasSlice)
        return true; // no picture to store; its time passes on to the next frame

    bool sync = false;
    buildSample(frame.data, m_next, sync);
    // Decode times must increase: a frame with no time of its own gets one tick.
    const int64_t start = std::max(m_streamTime, m_pendingTime + 1);
    // Borrowed ticks are paid back: with the held sample at 500 and no gap, the next starts at
    // 501; when the stream reaches 540, that one lasts 39 ticks and the clock has not drifted.
    if (!writePending(static_cast<uint64_t>(start - m_pendingTime)))
        return false;
    if (gap > 0)
        m_lastGap = gap;
    // Swapping keeps the memory of both vectors in use from frame to frame.
    m_pending.swap(m_next);
    m_pendingSync = sync;
    m_pendingTime = start;
    m_hasPending = true;
    return true;
}

// Creates the next numbered file, sets up its track and holds the key frame as first sample.
bool CMP4_Core::startFile(const EXPORTFRAME& frame)
{
    // Not a failure of the export: the caller gets false, and a later key frame can still start
    // the file.
    if (m_lastSps.empty() || m_lastPps.empty())
        return false;

    auto file = std::make_unique<CMp4File>();
    int r = 0;
    for (int tries = 0;; ++tries) {
        r = file->create(CExportFileIO::numberedPath(m_path, m_rollCount));
        if (r != AVERROR(EEXIST))
            break;
        if (tries >= kMaxNumberedNames) {
            fail(QCoreApplication::translate("CMP4_Core", "No free name for the export file."));
            return false;
        }
        // Stays raised after the loop, so a later file does not try the taken names again.
        ++m_rollCount;
    }
    if (r < 0) {
        fail(file->errorText());
        return false;
    }
    // Taken over once the file exists; on the failures above, fail() finds no file to close.
    m_mp4File = std::move(file);

    // rememberParameterSets() accepts just sets of 4 bytes or more, so the profile, compatibility
    // and level bytes at 1 to 3 exist.
    const std::vector<uint8_t>& sps = m_lastSps.front();
    m_trackId = m_mp4File->addH264VideoTrack(TIME_SCALE, defaultDuration(),
                                             static_cast<uint16_t>(frame.width),
                                             static_cast<uint16_t>(frame.height), sps[1], sps[2],
                                             sps[3], 3);
    bool ok = m_trackId != CMp4File::INVALID_TRACK_ID;
    for (const auto& unit : m_lastSps)
        ok = ok && m_mp4File->addH264SequenceParameterSet(m_trackId, unit.data(),
                                                          static_cast<uint16_t>(unit.size()));
    for (const auto& unit : m_lastPps)
        ok = ok && m_mp4File->addH264PictureParameterSet(m_trackId, unit.data(),
                                                         static_cast<uint16_t>(unit.size()));
    if (!ok) {
        fail(QCoreApplication::translate("CMP4_Core", "The video stream cannot be stored in MP4."));
        return false;
    }

    buildSample(frame.data, m_pending, m_pendingSync);
    m_hasPending = true;
    // Time in each file starts at 0 with this frame; the gap that led up to it is ignored.
    m_pendingTime = 0;
    m_streamTime = 0;
    m_lastGap = 0;
    m_width = frame.width;
    m_height = frame.height;
    m_started = true;
    return true;
}

bool CMP4_Core::writePending(uint64_t duration)
{
    if (!m_hasPending)
        return true;
    // Cleared before the write, so a sample that fails is not offered a second time.
    m_hasPending = false;
    if (!m_mp4File->writeSample(m_trackId, m_pending.data(), static_cast<uint32_t>(m_pending.size()),
                                duration, 0, m_pendingSync)) {
        fail(m_mp4File->errorText());
        return false;
    }
    return true;
}

// Writes the held sample with the given duration, then closes the file. When the sample fails,
// fail() has already closed it.
bool CMP4_Core::finishFile(uint64_t lastDuration)
{
    if (!m_mp4File) {
        m_hasPending = false;
        return !m_failed;
    }
    if (!writePending(lastDuration))
        return false;
    const bool ok = m_mp4File->close();
    // Read before the reset, which destroys the object that holds the text.
    const QString text = m_mp4File->errorText();
    m_mp4File.reset();
    if (!ok)
        fail(text);
    return ok;
}

// Also sets m_closed, so write() refuses further frames and close() does nothing until the next
// open().
void CMP4_Core::fail(const QString& text)
{
    m_failed = true;
    m_errorText = text.isEmpty()
        ? QCoreApplication::translate("CMP4_Core", "The export file could not be written.")
        : text;
    // Closing keeps what was complete before the error.
    if (m_mp4File) {
        m_mp4File->close();
        m_mp4File.reset();
    }
    m_hasPending = false;
    m_closed = true;
}

// Turns start codes into the length prefixes MP4 uses: four bytes, highest first, so a unit of
// 4660 bytes gets 00 00 12 34. Parameter sets inside the frame stay in the sample. One IDR unit is
// enough to make it a sync sample.
void CMP4_Core::buildSample(const uint8_t* data, std::vector<uint8_t>& out, bool& sync) const
{
    out.clear();
    sync = false;
    for (const H264_NAL_UNIT& unit : m_units) {
        if (unit.type == CH264AnnexB::NAL_AUD)
            continue; // the container delimits access units itself
        if (unit.type == CH264AnnexB::NAL_IDR)
            sync = true;
        const uint32_t n = static_cast<uint32_t>(unit.size);
        const uint8_t prefix[4] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
        out.insert(out.end(), prefix, prefix + 4);
        out.insert(out.end(), data + unit.offset, data + unit.offset + unit.size);
    }
}

// The first set of a kind in a frame replaces the remembered list, and further ones in the same
// frame are added to it. A frame without that kind leaves the list as it is. Sequence and picture
// sets are tracked apart, so new picture sets alone keep the old sequence sets.
void CMP4_Core::rememberParameterSets(const uint8_t* data)
{
    bool spsSeen = false;
    bool ppsSeen = false;
    for (const H264_NAL_UNIT& unit : m_units) {
        // The upper limit is there because startFile() passes the size on in 16 bits.
        if (unit.type == CH264AnnexB::NAL_SPS && unit.size >= 4 && unit.size <= 0xffff) {
            if (!spsSeen)
                m_lastSps.clear();
            spsSeen = true;
            m_lastSps.emplace_back(data + unit.offset, data + unit.offset + unit.size);
        } else if (unit.type == CH264AnnexB::NAL_PPS && unit.size >= 2 && unit.size <= 0xffff) {
            if (!ppsSeen)
                m_lastPps.clear();
            ppsSeen = true;
            m_lastPps.emplace_back(data + unit.offset, data + unit.offset + unit.size);
        }
    }
}
