// H.264 MP4 writer over libavformat's mp4 muxer, writing movie fragments.
#include "CMp4File.h"

#include "CExportFileIO.h"
#include "CH264AnnexB.h"

#include <QCoreApplication>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <algorithm>
#include <cstring>

namespace {
// A fragment starts at every key frame, and after a second at most, so that a stream with long
// groups of pictures loses little and holds little in memory.
constexpr const char* kMovFlags = "frag_keyframe+empty_moov";
// libavformat reads frag_duration in microseconds, so 1000000 is one second.
constexpr const char* kFragmentDuration = "1000000";
// The configuration record stores the SPS count in five bits and the PPS count in eight, hence 31
// and 255.
constexpr size_t kMaxSps = 31;
constexpr size_t kMaxPps = 255;

// Translates at run time; QT_TRANSLATE_NOOP at the call sites marks the same strings for
// extraction, so both must name the same context.
QString text(const char* s)
{
    return QCoreApplication::translate("CMp4File", s);
}
} // namespace

CMp4File::CMp4File() = default;

CMp4File::~CMp4File()
{
    close();
}

// EEXIST leaves m_error empty, so hasError() stays false and the same object can try another name.
// Other failures keep their text. A second call while a file is open gives EBUSY and changes
// nothing.
int CMp4File::create(const std::string& path)
{
    if (m_io)
        return AVERROR(EBUSY);
    m_error.clear();
    m_io = std::make_unique<CExportFileIO>();
    const int r = m_io->create(path);
    if (r < 0) {
        if (r != AVERROR(EEXIST))
            m_error = m_io->errorText();
        m_io.reset();
        return r;
    }
    const int f = avformat_alloc_output_context2(&m_format, nullptr, "mp4", nullptr);
    m_packet = av_packet_alloc();
    if (f < 0 || !m_format || !m_packet) {
        // The error is recorded before close() so that close() can hand it to m_io and finish the
        // file as failed.
        fail(text(QT_TRANSLATE_NOOP("CMp4File", "The MP4 muxer is not available.")));
        close();
        return f < 0 ? f : AVERROR(ENOMEM);
    }
    // With the custom I/O flag libavformat does not close pb itself: the context belongs to m_io,
    // which must outlive m_format.
    m_format->pb = m_io->context();
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    return 0;
}

// Returns 1, the only track id the other calls accept. A length size of three bytes (value 2) does
// not exist in H.264 files, and the time scale must fit the int denominator of AVRational.
uint32_t CMp4File::addH264VideoTrack(uint32_t timeScale, uint64_t sampleDuration, uint16_t width,
                                     uint16_t height, uint8_t profile, uint8_t profileCompatibility,
                                     uint8_t level, uint8_t lengthSizeMinusOne)
{
    if (!m_format || m_hasTrack || timeScale == 0 || timeScale > INT32_MAX
        || lengthSizeMinusOne == 2 || lengthSizeMinusOne > 3)
        return INVALID_TRACK_ID;
    m_stream = avformat_new_stream(m_format, nullptr);
    if (!m_stream)
        return INVALID_TRACK_ID;
    m_stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    m_stream->codecpar->codec_id = AV_CODEC_ID_H264;
    m_stream->codecpar->width = width;
    m_stream->codecpar->height = height;
    // Only a request: the muxer may choose another time base when the header is written, so
    // writeSample() rescales its packets.
    m_stream->time_base = AVRational{1, static_cast<int>(timeScale)};
    m_timeScale = timeScale;
    m_defaultDuration = sampleDuration;
    m_profile = profile;
    m_compatibility = profileCompatibility;
    m_level = level;
    m_lengthSizeMinusOne = lengthSizeMinusOne;
    m_hasTrack = true;
    return 1;
}

// Sets are accepted only between adding the track and the first sample, because the header carries
// them. Four bytes cover the NAL header, profile, compatibility and level.
bool CMp4File::addH264SequenceParameterSet(uint32_t trackId, const uint8_t* nal, uint16_t size)
{
    if (trackId != 1 || !m_hasTrack || m_headerWritten || !nal || size < 4)
        return false;
    std::vector<uint8_t> unit(nal, nal + size);
    if (std::find(m_sps.begin(), m_sps.end(), unit) != m_sps.end())
        return true;
    if (m_sps.size() >= kMaxSps)
        return false;
    m_sps.push_back(std::move(unit));
    return true;
}

bool CMp4File::addH264PictureParameterSet(uint32_t trackId, const uint8_t* nal, uint16_t size)
{
    if (trackId != 1 || !m_hasTrack || m_headerWritten || !nal || size < 2)
        return false;
    std::vector<uint8_t> unit(nal, nal + size);
    if (std::find(m_pps.begin(), m_pps.end(), unit) != m_pps.end())
        return true;
    if (m_pps.size() >= kMaxPps)
        return false;
    m_pps.push_back(std::move(unit));
    return true;
}

// Needs at least one SPS, since the high-profile part reads m_sps.front(); writeHeader() checks
// this first.
std::vector<uint8_t> CMp4File::decoderConfiguration() const
{
    // AVCDecoderConfigurationRecord
    std::vector<uint8_t> c;
    c.push_back(1);
    c.push_back(m_profile);
    c.push_back(m_compatibility);
    c.push_back(m_level);
    // The reserved upper bits must be ones: four-byte prefixes give 0xfc | 3 = 0xff, and one SPS
    // gives 0xe0 | 1 = 0xe1 below.
    c.push_back(static_cast<uint8_t>(0xfc | m_lengthSizeMinusOne));
    c.push_back(static_cast<uint8_t>(0xe0 | m_sps.size()));
    for (const auto& sps : m_sps) {
        // Lengths are 16 bits, high byte first: a set of 300 bytes is stored as 1, 44.
        c.push_back(static_cast<uint8_t>(sps.size() >> 8));
        c.push_back(static_cast<uint8_t>(sps.size()));
        c.insert(c.end(), sps.begin(), sps.end());
    }
    c.push_back(static_cast<uint8_t>(m_pps.size()));
    for (const auto& pps : m_pps) {
        c.push_back(static_cast<uint8_t>(pps.size() >> 8));
        c.push_back(static_cast<uint8_t>(pps.size()));
        c.insert(c.end(), pps.begin(), pps.end());
    }
    // These profiles append chroma format and bit depths. 4:2:0 with 8 bits gives 0xfd, 0xf8,
    // 0xf8; the last zero says that no SPS extensions follow.
    if (m_profile == 100 || m_profile == 110 || m_profile == 122 || m_profile == 144) {
        int chroma = 1, luma = 8, chromaBits = 8;
        CH264AnnexB::readSpsFormat(m_sps.front().data(), m_sps.front().size(), chroma, luma,
                                   chromaBits);
        c.push_back(static_cast<uint8_t>(0xfc | chroma));
        c.push_back(static_cast<uint8_t>(0xf8 | (luma - 8)));
        c.push_back(static_cast<uint8_t>(0xf8 | (chromaBits - 8)));
        c.push_back(0);
    }
    return c;
}

// Runs once, from the first writeSample() or from close(). m_headerWritten is set only when every
// step succeeded, which keeps close() from writing a trailer to a file without a header.
bool CMp4File::writeHeader()
{
    if (m_sps.empty() || m_pps.empty())
        return fail(text(QT_TRANSLATE_NOOP("CMp4File", "The video has no parameter sets.")));
    const std::vector<uint8_t> config = decoderConfiguration();
    AVCodecParameters* par = m_stream->codecpar;
    // Must come from the av_malloc family because the stream's parameters free it; the zeroed
    // padding is what libavcodec's readers expect after the data.
    par->extradata = static_cast<uint8_t*>(av_mallocz(config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!par->extradata)
        return fail(CExportFileIO::errorString(AVERROR(ENOMEM)));
    std::memcpy(par->extradata, config.data(), config.size());
    par->extradata_size = static_cast<int>(config.size());

    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", kMovFlags, 0);
    av_dict_set(&options, "frag_duration", kFragmentDuration, 0);
    av_dict_set_int(&options, "video_track_timescale", m_timeScale, 0);
    const int r = avformat_write_header(m_format, &options);
    // Frees the entries the muxer did not consume, on success and failure alike.
    av_dict_free(&options);
    if (r < 0)
        return fail(m_io->hasError() ? m_io->errorText() : CExportFileIO::errorString(r));
    if (!m_io->markComplete())
        return fail(m_io->errorText());
    m_headerWritten = true;
    return true;
}

bool CMp4File::writeSample(uint32_t trackId, const uint8_t* bytes, uint32_t size,
                           uint64_t duration, int64_t renderingOffset, bool isSyncSample)
{
    if (hasError() || !m_io || trackId != 1 || !m_hasTrack || !bytes || size == 0
        || size > INT32_MAX)
        return false;
    if (!m_headerWritten && !writeHeader())
        return false;
    // Replaced before the clamp, which would otherwise turn the marker value into INT32_MAX ticks.
    if (duration == INVALID_DURATION)
        duration = m_defaultDuration;
    duration = std::clamp<uint64_t>(duration, 1, INT32_MAX);

    const AVRational trackBase{1, static_cast<int>(m_timeScale)};
    av_packet_unref(m_packet);
    // The packet only borrows the caller's bytes for the write; the pointer is cleared afterwards
    // so that no later unref or free sees it.
    m_packet->data = const_cast<uint8_t*>(bytes);
    m_packet->size = static_cast<int>(size);
    m_packet->dts = m_nextDts;
    // Negative offsets count as zero, so presentation never precedes decoding: dts 3000 with
    // offset 1100 gives pts 4100.
    m_packet->pts = m_nextDts + std::max<int64_t>(renderingOffset, 0);
    m_packet->duration = static_cast<int64_t>(duration);
    m_packet->flags = isSyncSample ? AV_PKT_FLAG_KEY : 0;
    m_packet->stream_index = m_stream->index;
    av_packet_rescale_ts(m_packet, trackBase, m_stream->time_base);
    const int r = av_write_frame(m_format, m_packet);
    m_packet->data = nullptr;
    m_packet->size = 0;
    if (r < 0)
        return fail(m_io->hasError() ? m_io->errorText() : CExportFileIO::errorString(r));
    // Decode times are the running sum of durations: two samples of 1100 ticks put the third at
    // 2200. A failed write does not advance it.
    m_nextDts += static_cast<int64_t>(duration);
    if (!m_io->markComplete())
        return fail(m_io->errorText());
    return true;
}

// Later calls find no m_io and just repeat the result, because m_error survives until the next
// create().
bool CMp4File::close()
{
    if (!m_io)
        return !hasError();
    if (m_format) {
        // A track without samples still gets its header here; without parameter sets this records
        // an error instead.
        if (!hasError() && m_hasTrack && !m_headerWritten)
            writeHeader();
        if (!hasError() && m_headerWritten) {
            const int r = av_write_trailer(m_format);
            if (r < 0)
                fail(m_io->hasError() ? m_io->errorText() : CExportFileIO::errorString(r));
        }
        avformat_free_context(m_format);
        m_format = nullptr;
        m_stream = nullptr;
    }
    // The first error goes to m_io before finish(), and only if there was none is an error of
    // finish() itself taken over.
    if (!m_error.isEmpty())
        m_io->setError(m_error);
    m_io->finish();
    if (m_error.isEmpty())
        m_error = m_io->errorText();
    m_io.reset();
    av_packet_free(&m_packet);
    // Resets the track state so that create() can start another file with this object.
    m_headerWritten = false;
    m_hasTrack = false;
    m_sps.clear();
    m_pps.clear();
    m_nextDts = 0;
    return m_error.isEmpty();
}

bool CMp4File::isOpen() const
{
    return m_io && m_io->isOpen();
}

// Falls back to 0 after close(), so the final size has to be read before it.
int64_t CMp4File::getSize() const
{
    return m_io ? m_io->size() : 0;
}

bool CMp4File::hasError() const
{
    return !m_error.isEmpty() || (m_io && m_io->hasError());
}

QString CMp4File::errorText() const
{
    if (!m_error.isEmpty())
        return m_error;
    return m_io ? m_io->errorText() : QString();
}

// Keeps the first error, the cause of any later ones, and returns false so that callers can return
// its result directly.
bool CMp4File::fail(const QString& reason)
{
    if (m_error.isEmpty())
        m_error = reason;
    return false;
}
