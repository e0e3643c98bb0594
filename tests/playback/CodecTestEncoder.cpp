/*
 * Draws synthetic moving pictures, encodes them with x264 or x265 through FFmpeg, and returns one
 * byte string per encoded packet. encode fills one reused frame, sends it and drains the finished
 * packets after each picture, then flushes the encoder for the rest. The remaining functions work
 * on those packets: they write them to a file, list their NAL types, or cut the leading parameter
 * sets from the picture data. They find NAL units by start codes, so they expect Annex B data.
 */
#include "CodecTestEncoder.h"

#include <cstdio>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

namespace CodecTestEncoder {

namespace {

struct ContextDeleter
{
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter
{
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter
{
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// A fixed integer mix, with multiplications that wrap at 32 bits. It gives noise that depends only
// on position and time, so the same call always draws the same picture.
uint32_t hash(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// A gradient, a texture scrolling right and a block moving down, so that pictures differ and
// motion compensation has work to do.
void fillScene(AVFrame* frame, int t)
{
    const int w = frame->width;
    const int h = frame->height;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = frame->data[0] + y * frame->linesize[0];
        for (int x = 0; x < w; ++x) {
            // The shifts make cells of 4 by 4 pixels with values from 0 to 63. Adding 3 * t to x
            // moves the pattern by three pixels per picture.
            const int texture = static_cast<int>(hash(static_cast<uint32_t>(((x + 3 * t) >> 2) * 7919 + (y >> 2))) & 63);
            int v = (x * 160) / w + (y * 60) / h + texture;
            // The remainder sends the block back to the top once it has passed the bottom edge.
            const int blockTop = (t * 4) % h;
            if (x > w / 3 && x < w / 2 && y > blockTop && y < blockTop + h / 4)
                v = 235 - texture / 2;
            // The gradients reach 159 and 59 and the texture 63, 281 in all, so without the limit
            // bright areas would wrap to black.
            row[x] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
    }
    // Chroma planes have half the width and height in 4:2:0. Their values stay around the neutral
    // 128.
    for (int plane = 1; plane < 3; ++plane) {
        for (int y = 0; y < h / 2; ++y) {
            uint8_t* row = frame->data[plane] + y * frame->linesize[plane];
            for (int x = 0; x < w / 2; ++x)
                row[x] = static_cast<uint8_t>(plane == 1 ? 128 + ((x + t) % 64) - 32
                                                         : 128 + ((y * 2 + t) % 48) - 24);
        }
    }
}

bool drainPackets(AVCodecContext* context, AVPacket* packet, std::vector<AccessUnit>& units)
{
    for (;;) {
        const int ret = avcodec_receive_packet(context, packet);
        // Both are normal ends: EAGAIN means the encoder wants another picture, EOF that it is
        // empty after the flush. Other negative values are failures.
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return true;
        if (ret < 0)
            return false;
        units.emplace_back(packet->data, packet->data + packet->size);
        av_packet_unref(packet);
    }
}

// Start offsets and lengths of the NAL units (after their start codes).
std::vector<std::pair<size_t, size_t>> splitNals(const AccessUnit& unit)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i + 2 < unit.size(); ++i) {
        if (unit[i] == 0 && unit[i + 1] == 0 && unit[i + 2] == 1) {
            starts.push_back(i + 3);
            i += 2;
        }
    }
    std::vector<std::pair<size_t, size_t>> nals;
    for (size_t k = 0; k < starts.size(); ++k) {
        // The next start minus three drops the 00 00 01. With a four-byte start code one zero is
        // left over, which the loop below removes; a NAL unit itself never ends in a zero byte.
        size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : unit.size();
        while (end > starts[k] && unit[end - 1] == 0) // the zero of a four-byte start code
            --end;
        nals.emplace_back(starts[k], end - starts[k]);
    }
    return nals;
}

int nalType(Codec codec, uint8_t header)
{
    // H.264 keeps the type in the low five bits, so 0x67 is 7. HEVC keeps it in six bits above the
    // lowest, so 0x40 is 32.
    return codec == Codec::H264 ? (header & 0x1F) : ((header >> 1) & 0x3F);
}

bool isParameterSet(Codec codec, int type)
{
    // SPS and PPS for H.264; VPS, SPS and PPS for HEVC.
    return codec == Codec::H264 ? (type == 7 || type == 8) : (type >= 32 && type <= 34);
}

} // namespace

const char* ffmpegFormat(Codec codec)
{
    return codec == Codec::H264 ? "h264" : "hevc";
}

const char* name(Codec codec)
{
    return codec == Codec::H264 ? "H264" : "HEVC";
}

std::vector<AccessUnit> encode(Codec codec, int width, int height, int frames, const Options& options)
{
    std::vector<AccessUnit> units;
    const AVCodec* encoder = avcodec_find_encoder_by_name(codec == Codec::H264 ? "libx264" : "libx265");
    if (!encoder)
        return units;
    std::unique_ptr<AVCodecContext, ContextDeleter> context(avcodec_alloc_context3(encoder));
    context->width = width;
    context->height = height;
    context->time_base = AVRational{1, 30};
    context->framerate = AVRational{30, 1};
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    // Without a requested interval it is longer than the whole sequence, so no further key frame
    // falls due after the first.
    context->gop_size = options.gop > 0 ? options.gop : frames + 1;
    context->max_b_frames = 0; // recorders send no B-frames
    context->thread_count = options.threads;
    if (options.bitRate > 0) {
        context->bit_rate = options.bitRate;
        context->rc_max_rate = options.bitRate;
        context->rc_buffer_size = options.bitRate;
    }
    av_opt_set(context->priv_data, "preset", options.preset.c_str(), 0);
    if (codec == Codec::HEVC)
        av_opt_set(context->priv_data, "x265-params", "log-level=error", 0);
    if (avcodec_open2(context.get(), encoder, nullptr) < 0)
        return units;

    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return {};
    for (int i = 0; i < frames; ++i) {
        // The encoder may still hold a reference to the last picture's buffer. This gives the
        // frame a buffer of its own before it is drawn over.
        if (av_frame_make_writable(frame.get()) < 0)
            return {};
        // firstFrame shifts the scene in time, so a second call can continue the motion of an
        // earlier one.
        fillScene(frame.get(), options.firstFrame + i);
        frame->pts = i;
        if (avcodec_send_frame(context.get(), frame.get()) < 0
            || !drainPackets(context.get(), packet.get(), units))
            return {};
    }
    // A null frame starts the flush, which releases pictures the encoder still holds back. A
    // failure returns nothing at all and not a partial stream.
    avcodec_send_frame(context.get(), nullptr);
    if (!drainPackets(context.get(), packet.get(), units))
        return {};
    return units;
}

bool writeStream(const std::string& path, const std::vector<AccessUnit>& units)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = true;
    for (const AccessUnit& unit : units)
        ok = ok && std::fwrite(unit.data(), 1, unit.size(), file) == unit.size();
    // The file is closed even after a failed write. The result of fclose counts too, because
    // buffered data may only reach the disk then.
    return std::fclose(file) == 0 && ok;
}

std::vector<int> nalTypes(Codec codec, const AccessUnit& unit)
{
    std::vector<int> types;
    for (const auto& nal : splitNals(unit))
        if (nal.second > 0)
            types.push_back(nalType(codec, unit[nal.first]));
    return types;
}

std::pair<AccessUnit, AccessUnit> splitParameterSets(Codec codec, const AccessUnit& unit)
{
    size_t split = 0;
    for (const auto& nal : splitNals(unit)) {
        if (nal.second == 0 || !isParameterSet(codec, nalType(codec, unit[nal.first])))
            break;
        // The cut falls right after the last leading parameter set, so the next start code stays
        // whole in the second part. If the unit begins with another NAL type, the first part is
        // empty.
        split = nal.first + nal.second;
    }
    return {AccessUnit(unit.begin(), unit.begin() + split), AccessUnit(unit.begin() + split, unit.end())};
}

} // namespace CodecTestEncoder
