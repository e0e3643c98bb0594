// libx264 clips for the export tests.
#include "H264Clip.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <stdexcept>
#include <string>

namespace exporttest {

// Produces predictable pictures and encodes them with libx264, keeping each packet both whole and
// split into NAL units. encode draws picture after picture, converts it from RGBA and drains the
// encoder after each one, then flushes it. annexB later joins the stored units again with the
// start code style a test asks for. The pictures depend only on size, index and seed, so a test
// can recreate them.
std::vector<uint8_t> H264Clip::picture(int width, int height, int index, int seed)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            // The mask wraps the gradient: x = 70 with index and seed 0 gives 280, stored as 24.
            // The seed shifts red alone.
            p[0] = uint8_t((x * 4 + index * 3 + seed * 40) & 0xff);
            p[1] = uint8_t((y * 4 + index * 5) & 0xff);
            // Squares of 8 x 8 pixels alternate between 220 and 30, and each new index swaps them.
            p[2] = uint8_t(((x / 8 + y / 8 + index) & 1) ? 220 : 30);
            p[3] = 255;
        }
    }
    return rgba;
}

std::vector<std::vector<uint8_t>> H264Clip::splitNals(const uint8_t* data, size_t size)
{
    std::vector<std::vector<uint8_t>> out;
    std::vector<size_t> starts; // first byte after each start code
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (size_t i = 0; i + 2 < size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            starts.push_back(i + 3);
            i += 2;
        }
    }
    for (size_t k = 0; k < starts.size(); ++k) {
        size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : size;
        // A NAL unit does not end in a zero byte, so zeros here are padding or the first byte of a
        // four-byte code. For 00 00 01 67 01 00 00 00 01 65 the starts are 3 and 9; end begins at
        // 6 and drops to 5, leaving 67 01.
        while (end > starts[k] && data[end - 1] == 0)
            --end;
        if (end > starts[k])
            out.emplace_back(data + starts[k], data + end);
    }
    return out;
}

std::vector<CodedFrame> H264Clip::encode(const ClipOptions& o)
{
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        throw std::runtime_error("libx264 is not available");
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->width = o.width;
    c->height = o.height;
    c->time_base = AVRational{1, 30};
    c->framerate = AVRational{30, 1};
    c->gop_size = o.gop;
    // Without B-frames, packets leave the encoder in display order, so out[i] belongs to picture
    // i.
    c->max_b_frames = 0;
    c->pix_fmt = o.yuv444 ? AV_PIX_FMT_YUV444P : AV_PIX_FMT_YUV420P;
    c->thread_count = 1;
    av_opt_set(c->priv_data, "preset", "veryfast", 0);
    // With scene cuts off and the minimum key interval equal to the GOP size, key frames fall on
    // multiples of gop: 0, 10 and 20 for the default 30 frames.
    std::string params = "scenecut=0:keyint-min=" + std::to_string(o.gop)
        + ":slices=" + std::to_string(o.slices) + ":aud=" + (o.aud ? "1" : "0");
    av_opt_set(c->priv_data, "x264-params", params.c_str(), 0);
    if (avcodec_open2(c, codec, nullptr) < 0) {
        avcodec_free_context(&c);
        throw std::runtime_error("libx264 does not open");
    }
    AVFrame* frame = av_frame_alloc();
    frame->format = c->pix_fmt;
    frame->width = o.width;
    frame->height = o.height;
    av_frame_get_buffer(frame, 0);
    SwsContext* sws = sws_getContext(o.width, o.height, AV_PIX_FMT_RGBA, o.width, o.height,
                                     c->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
    AVPacket* pkt = av_packet_alloc();
    std::vector<CodedFrame> out;
    auto drain = [&]() {
        while (avcodec_receive_packet(c, pkt) == 0) {
            CodedFrame f;
            f.nals = splitNals(pkt->data, size_t(pkt->size));
            f.raw.assign(pkt->data, pkt->data + pkt->size);
            f.key = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
            out.push_back(std::move(f));
            av_packet_unref(pkt);
        }
    };
    for (int i = 0; i < o.frames; ++i) {
        const std::vector<uint8_t> rgba = picture(o.width, o.height, i, o.seed);
        // The encoder may still hold a reference to the previous picture's buffer; this gives the
        // frame a new buffer in that case, so drawing does not alter queued input.
        av_frame_make_writable(frame);
        const uint8_t* src[1] = {rgba.data()};
        const int stride[1] = {o.width * 4};
        sws_scale(sws, src, stride, 0, o.height, frame->data, frame->linesize);
        frame->pts = i;
        avcodec_send_frame(c, frame);
        drain();
    }
    // A null frame starts flushing; the encoder looks ahead and may still hold back pictures whose
    // packets come out only now.
    avcodec_send_frame(c, nullptr);
    drain();
    av_packet_free(&pkt);
    sws_freeContext(sws);
    av_frame_free(&frame);
    avcodec_free_context(&c);
    // Callers match coded frames to pictures by index, so a missing or extra packet would shift
    // the rest.
    if (int(out.size()) != o.frames)
        throw std::runtime_error("libx264 gave a different number of frames");
    return out;
}

std::vector<uint8_t> H264Clip::annexB(const CodedFrame& frame, StartCodes codes,
                                      const std::vector<std::vector<uint8_t>>& parameterSets)
{
    if (codes == StartCodes::AsEncoded && parameterSets.empty())
        return frame.raw;
    std::vector<std::vector<uint8_t>> nals = parameterSets;
    nals.insert(nals.end(), frame.nals.begin(), frame.nals.end());
    std::vector<uint8_t> out;
    for (const auto& nal : nals) {
        // The extra zero turns 00 00 01 into a four-byte code. AsEncoded also comes through here
        // when parameter sets are added, and then gets four bytes before each unit.
        if (codes != StartCodes::AllThree && codes != StartCodes::ParameterSetsEverywhere)
            out.push_back(0);
        out.insert(out.end(), {0, 0, 1});
        out.insert(out.end(), nal.begin(), nal.end());
        if (codes == StartCodes::TrailingZeros)
            out.insert(out.end(), {0, 0});
    }
    return out;
}

} // namespace exporttest
