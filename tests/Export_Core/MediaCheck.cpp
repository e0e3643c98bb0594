// Reading written files back with libavformat and libavcodec.
#include "MediaCheck.h"

#include <QByteArray>
#include <QCryptographicHash>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <cstdarg>
#include <mutex>

namespace exporttest {
namespace {

// Opens a finished file, decodes its video stream and gathers what tests compare: container data,
// timestamps, picture hashes, sample structure and error messages. inspectMedia feeds packets to
// the decoder and receiveAll empties it after each one, while LogCapture redirects FFmpeg's errors
// into the same list that holds the reader's own. decodeAnnexB runs raw frames through the same
// receiving code, so its hashes can be compared with those from a file. The log sink is
// process-wide and guarded by a mutex.
std::mutex g_logMutex;
// Points at a list owned by the caller of LogCapture. Null means messages are dropped.
std::vector<std::string>* g_logSink = nullptr;

void logCallback(void* avcl, int level, const char* fmt, va_list vl)
{
    // FFmpeg's levels grow as messages get less severe, so warnings and anything chattier are
    // dropped here.
    if (level > AV_LOG_ERROR)
        return;
    char line[1024];
    int prefix = 1;
    av_log_format_line(avcl, level, fmt, vl, line, sizeof line, &prefix);
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_logSink)
        g_logSink->push_back(line);
}

// Collects FFmpeg's error messages while it lives.
class LogCapture
{
public:
    // Supports one capture at a time: a second one would replace the sink, and its destructor
    // would clear the sink for both.
    explicit LogCapture(std::vector<std::string>& sink)
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_logSink = &sink;
        av_log_set_callback(logCallback);
    }
    ~LogCapture()
    {
        // The default callback returns before the sink is cleared. A logCallback still running in
        // another thread then finds either a valid list or null under the lock.
        av_log_set_callback(av_log_default_callback);
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_logSink = nullptr;
    }
};

std::string pictureHash(const AVFrame* f)
{
    const AVPixelFormat fmt = AVPixelFormat(f->format);
    // Alignment 1 packs the rows without padding. The decoder's row stride thus has no influence,
    // and equal pixels give equal hashes.
    const int size = av_image_get_buffer_size(fmt, f->width, f->height, 1);
    QByteArray bytes(size, Qt::Uninitialized);
    av_image_copy_to_buffer(reinterpret_cast<uint8_t*>(bytes.data()), size, f->data, f->linesize,
                            fmt, f->width, f->height, 1);
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString();
}

// Mean colour of the whole picture and of its top half.
void meanColour(const AVFrame* f, std::array<double, 3>& whole, std::array<double, 3>& top)
{
    SwsContext* sws = sws_getContext(f->width, f->height, AVPixelFormat(f->format), f->width,
                                     f->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr,
                                     nullptr);
    std::vector<uint8_t> rgba(size_t(f->width) * f->height * 4);
    uint8_t* dst[1] = {rgba.data()};
    const int stride[1] = {f->width * 4};
    sws_scale(sws, f->data, f->linesize, 0, f->height, dst, stride);
    sws_freeContext(sws);
    std::array<double, 3> sum{0, 0, 0};
    std::array<double, 3> topSum{0, 0, 0};
    // Byte offset where the top half ends: 96 * 32 * 4 = 12288 for a 96 x 64 picture. With an odd
    // height the middle row is left out of the top half.
    const size_t topEnd = size_t(f->width) * (f->height / 2) * 4;
    for (size_t i = 0; i < rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c) {
            sum[c] += rgba[i + c];
            if (i < topEnd)
                topSum[c] += rgba[i + c];
        }
    const double n = double(f->width) * f->height;
    const double nTop = double(f->width) * (f->height / 2);
    for (size_t c = 0; c < 3; ++c) {
        whole[c] = sum[c] / n;
        // A picture one row high has no top half, so the division by zero is avoided and 0 is
        // stored.
        top[c] = nTop > 0 ? topSum[c] / nTop : 0;
    }
}

// Whether a sample is a sequence of length-prefixed NAL units, none holding a start code.
bool readSample(const uint8_t* d, int size, std::vector<int>& types)
{
    int pos = 0;
    while (pos < size) {
        // The smallest entry is a four-byte length plus one byte of unit.
        if (size - pos < 5)
            return false;
        // The length is big-endian: 00 00 01 02 means 258 bytes.
        const uint32_t n = uint32_t(d[pos]) << 24 | uint32_t(d[pos + 1]) << 16
            | uint32_t(d[pos + 2]) << 8 | d[pos + 3];
        pos += 4;
        // Checked against the bytes left, so the scan below stays within the sample.
        if (n == 0 || n > uint32_t(size - pos))
            return false;
        // Inside a unit, 00 00 may not be followed by 00, 01 or 02; the encoder inserts a 03
        // there. Finding one means a start code or padding was copied into the sample.
        for (uint32_t i = 0; i + 2 < n; ++i)
            if (d[pos + i] == 0 && d[pos + i + 1] == 0 && d[pos + i + 2] <= 2)
                return false;
        types.push_back(d[pos] & 0x1f);
        pos += int(n);
    }
    return true;
}

// Takes pictures until the decoder wants more input or is fully flushed. frames and md5 grow
// together, so their counts stay equal.
void receiveAll(AVCodecContext* dec, AVFrame* frame, MediaInfo& info, bool colours)
{
    for (;;) {
        const int r = avcodec_receive_frame(dec, frame);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return;
        if (r < 0) {
            info.errors.push_back("avcodec_receive_frame failed");
            return;
        }
        ++info.frames;
        info.md5.push_back(pictureHash(frame));
        if (colours) {
            std::array<double, 3> whole{}, top{};
            meanColour(frame, whole, top);
            info.meanRgb.push_back(whole);
            info.topRgb.push_back(top);
        }
        av_frame_unref(frame);
    }
}

} // namespace

MediaInfo inspectMedia(const std::string& path)
{
    MediaInfo info;
    // Declared after info, so it is destroyed first and FFmpeg's messages stop before the list
    // they go to disappears.
    LogCapture capture(info.errors);
    AVFormatContext* fmt = nullptr;
    // On failure FFmpeg frees the context itself, so this return needs no close.
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) {
        info.errors.push_back("avformat_open_input failed");
        return info;
    }
    if (avformat_find_stream_info(fmt, nullptr) < 0)
        info.errors.push_back("avformat_find_stream_info failed");
    const int index = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        info.errors.push_back("no video stream");
        avformat_close_input(&fmt);
        return info;
    }
    info.opened = true;
    info.formatName = fmt->iformat->name;
    AVStream* st = fmt->streams[index];
    info.codecId = st->codecpar->codec_id;
    info.width = st->codecpar->width;
    info.height = st->codecpar->height;
    info.timeBaseNum = st->time_base.num;
    info.timeBaseDen = st->time_base.den;
    // The container duration counts in units of AV_TIME_BASE, one millionth of a second: 1333000
    // becomes 1.333.
    if (fmt->duration != AV_NOPTS_VALUE)
        info.formatDuration = double(fmt->duration) / AV_TIME_BASE;
    if (st->avg_frame_rate.den)
        info.frameRate = av_q2d(st->avg_frame_rate);

    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    AVCodecContext* dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec, st->codecpar);
    dec->thread_count = 1;
    if (!codec || avcodec_open2(dec, codec, nullptr) < 0) {
        info.errors.push_back("decoder does not open");
        avcodec_free_context(&dec);
        avformat_close_input(&fmt);
        return info;
    }
    const bool colours = st->codecpar->codec_id != AV_CODEC_ID_H264;
    // An MP4-style decoder configuration starts with version byte 1, whereas Annex B extradata
    // starts with a zero. Length prefixes are checked only for the former.
    const bool lengthPrefixed = st->codecpar->codec_id == AV_CODEC_ID_H264
        && st->codecpar->extradata_size > 0 && st->codecpar->extradata[0] == 1;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int r;
    while ((r = av_read_frame(fmt, pkt)) >= 0) {
        if (pkt->stream_index == index) {
            info.pts.push_back(pkt->pts);
            info.keys.push_back((pkt->flags & AV_PKT_FLAG_KEY) != 0);
            if (lengthPrefixed) {
                std::vector<int> types;
                if (!readSample(pkt->data, pkt->size, types))
                    ++info.malformedSamples;
                // Stored for malformed samples too, with the types found before the fault, so the
                // entries stay aligned with pts and keys.
                info.sampleNals.push_back(types);
            }
            if (avcodec_send_packet(dec, pkt) < 0)
                info.errors.push_back("avcodec_send_packet failed");
            // Emptying the decoder after each packet leaves it ready to accept the next one.
            receiveAll(dec, frame, info, colours);
        }
        av_packet_unref(pkt);
    }
    // The loop ends on any negative result, and only end of file counts as a normal finish.
    if (r != AVERROR_EOF)
        info.errors.push_back("av_read_frame failed before the end");
    // A null packet puts the decoder into draining mode, so pictures it was still holding back are
    // counted too.
    avcodec_send_packet(dec, nullptr);
    receiveAll(dec, frame, info, colours);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    avformat_close_input(&fmt);
    return info;
}

// Each element is taken as one packet holding a complete coded picture. The result has one hash
// per decoded picture, in output order.
std::vector<std::string> decodeAnnexB(const std::vector<std::vector<uint8_t>>& frames)
{
    MediaInfo info;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* dec = avcodec_alloc_context3(codec);
    dec->thread_count = 1;
    avcodec_open2(dec, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    for (const auto& f : frames) {
        // Allocates the payload with the zeroed padding that FFmpeg decoders require behind the
        // data, which the source vector does not have.
        av_new_packet(pkt, int(f.size()));
        std::copy(f.begin(), f.end(), pkt->data);
        avcodec_send_packet(dec, pkt);
        av_packet_unref(pkt);
        receiveAll(dec, frame, info, false);
    }
    avcodec_send_packet(dec, nullptr);
    receiveAll(dec, frame, info, false);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    return info.md5;
}

} // namespace exporttest
