/*
 * Draws a synthetic picture for each frame index, feeds the pictures to a libavcodec encoder and
 * keeps every packet as one frame of the clip. encode() drains the encoder after each picture and
 * flushes it at the end. It then checks that there is one packet per picture and that key frames
 * sit exactly on the group boundaries, because users of the clip repeat it and work out times from
 * the frame index.
 */
#include "RecVideoClip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <memory>

namespace {

// The libav free functions take the address of a pointer and null it; here that is the deleter's
// own copy, which unique_ptr no longer needs.
struct CodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// 5 x 7 digits, one row per byte, the high five bits from left to right.
const unsigned char kDigits[10][7] = {
    {0x70, 0x88, 0x98, 0xA8, 0xC8, 0x88, 0x70}, {0x20, 0x60, 0x20, 0x20, 0x20, 0x20, 0x70},
    {0x70, 0x88, 0x08, 0x10, 0x20, 0x40, 0xF8}, {0xF8, 0x10, 0x20, 0x10, 0x08, 0x88, 0x70},
    {0x10, 0x30, 0x50, 0x90, 0xF8, 0x10, 0x10}, {0xF8, 0x80, 0xF0, 0x08, 0x08, 0x88, 0x70},
    {0x30, 0x40, 0x80, 0xF0, 0x88, 0x88, 0x70}, {0xF8, 0x08, 0x10, 0x20, 0x40, 0x40, 0x40},
    {0x70, 0x88, 0x88, 0x70, 0x88, 0x88, 0x70}, {0x70, 0x88, 0x88, 0x78, 0x08, 0x10, 0x60}};

// Draws into the luma plane only. The number must not be negative, since a minus sign would index
// outside the digit table; drawPicture checks this before it calls.
void drawNumber(int number, unsigned char* y, int stride, int width, int height)
{
    const QByteArray text = QByteArray::number(number);
    // A height of 360 gives scale 9: digits of 45 by 63 pixels, one every 54 pixels, starting 18
    // pixels from the top left corner. Pixels beyond the picture are dropped.
    const int scale = std::max(2, height / 40);
    for (int k = 0; k < text.size(); ++k) {
        const unsigned char* glyph = kDigits[text[k] - '0'];
        for (int row = 0; row < 7 * scale; ++row)
            for (int col = 0; col < 5 * scale; ++col) {
                const int px = scale * 2 + k * 6 * scale + col, py = scale * 2 + row;
                if (px < width && py < height && (glyph[row / scale] & (0x80 >> (col / scale))))
                    y[py * stride + px] = 235;
            }
    }
}

QString avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace

// The result depends on nothing but the parameters and the index, so a test can draw the same
// picture again and compare it with a decoded one.
void RecVideoClip::drawPicture(const Params& p, int index, unsigned char* y, int yStride,
                               unsigned char* u, unsigned char* v, int uvStride)
{
    // Diagonal bars drifting right and a bright square circling the picture; the seed shifts
    // the colours and the phase, so that channels can be told apart.
    const int t = index;
    const int box = std::max(8, p.height / 6);
    // The factor 0.8 keeps the square inside the picture: at width 640 and height 360 the box is
    // 60 wide, and its left edge moves between 58 and 522. One circle takes about 126 frames, and
    // each seed step starts it 7 frames further on.
    const int cx = (p.width - box) / 2 + static_cast<int>((p.width - box) / 2 * 0.8 * std::cos((t + 7 * p.seed) * 0.05));
    const int cy = (p.height - box) / 2 + static_cast<int>((p.height - box) / 2 * 0.8 * std::sin((t + 7 * p.seed) * 0.05));
    for (int row = 0; row < p.height; ++row) {
        unsigned char* line = y + row * yStride;
        for (int col = 0; col < p.width; ++col) {
            // Bars are 16 pixels wide and shift by 3 pixels a frame. Values run from 40 to 159, so
            // the square and the digits at 235 stand out.
            int value = 40 + ((col + row / 2 + 3 * t) / 16 % 2) * 60 + (row * 60) / p.height;
            if (col >= cx && col < cx + box && row >= cy && row < cy + box)
                value = 235;
            line[col] = static_cast<unsigned char>(value);
        }
    }
    if (p.label >= 0)
        drawNumber(p.label, y, yStride, p.width, p.height);
    // Chroma has half the width and height. The seed sets the base colour and the gradient adds or
    // takes less than 20, which leaves U within 78 to 197 and V within 59 to 178, with no wrap in
    // the cast.
    for (int row = 0; row < p.height / 2; ++row) {
        for (int col = 0; col < p.width / 2; ++col) {
            u[row * uvStride + col] = static_cast<unsigned char>(128 + 50 * std::sin(p.seed * 1.3) + (col * 40) / p.width);
            v[row * uvStride + col] = static_cast<unsigned char>(128 + 50 * std::cos(p.seed * 1.7) - (row * 40) / p.height);
        }
    }
}

bool RecVideoClip::encode(const Params& params)
{
    m_params = params;
    m_params.gop = std::max(1, params.gop);
    // Rounds up to whole groups, so that a repeated clip starts again on a key frame: 10 frames
    // with a gop of 4 become 12. Later steps must use m_params for the gop and the frame count,
    // not the caller's values.
    m_params.frames = ((std::max(1, params.frames) + m_params.gop - 1) / m_params.gop) * m_params.gop;
    m_frames.clear();
    m_error.clear();
    // The log level is global to libav and so applies to the whole process.
    av_log_set_level(AV_LOG_ERROR);

    const bool hevc = params.codec == RecVideoCodec::Hevc;
    const AVCodec* codec = avcodec_find_encoder_by_name(hevc ? "libx265" : "libx264");
    if (!codec) {
        m_error = QStringLiteral("encoder %1 not available").arg(hevc ? "libx265" : "libx264");
        return false;
    }
    std::unique_ptr<AVCodecContext, CodecContextDeleter> ctx;
    // The encoder for group of pictures number group (the only one unless every group has its own).
    auto openEncoder = [&](int group) -> bool {
        // Replacing the context frees the previous encoder, so its last packets must have been
        // drained by then.
        ctx.reset(avcodec_alloc_context3(codec));
        ctx->width = params.width;
        ctx->height = params.height;
        // With a time base of one frame, pts is simply a frame number.
        ctx->time_base = AVRational{1, params.fps};
        ctx->framerate = AVRational{params.fps, 1};
        ctx->pix_fmt = AV_PIX_FMT_YUV420P;
        ctx->gop_size = m_params.gop;
        ctx->keyint_min = m_params.gop;
        // Without B-frames packets come out in picture order, so position i in m_frames is picture
        // i.
        ctx->max_b_frames = 0;
        ctx->bit_rate = static_cast<int64_t>(params.bitrateKbps) * 1000;
        ctx->thread_count = 1;
        av_opt_set(ctx->priv_data, "preset", params.preset.constData(), 0);
        av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
        av_opt_set_int(ctx->priv_data, "forced-idr", 1, 0);
        const QByteArray gop = QByteArray::number(m_params.gop);
        if (hevc) {
            // Scene cuts are off and both key frame intervals equal the gop, so the encoder adds
            // no key frames of its own; repeat-headers puts the parameter sets before each one.
            const QByteArray x265 = "log-level=error:scenecut=0:open-gop=0:bframes=0:repeat-headers=1:keyint=" + gop
                + ":min-keyint=" + gop;
            av_opt_set(ctx->priv_data, "x265-params", x265.constData(), 0);
        } else {
            QByteArray x264 = "scenecut=0:keyint=" + gop + ":min-keyint=" + gop;
            // Ids 0 and 1 in turn, and one to three reference pictures: the same id comes back
            // with other contents, and the ids change at every key frame.
            if (params.parameterSetsPerGop)
                x264 += ":sps-id=" + QByteArray::number(group % 2) + ":ref=" + QByteArray::number(1 + group % 3);
            av_opt_set(ctx->priv_data, "x264-params", x264.constData(), 0);
        }
        const int r = avcodec_open2(ctx.get(), codec, nullptr);
        if (r < 0)
            m_error = QStringLiteral("cannot open the encoder: %1").arg(avError(r));
        return r >= 0;
    };
    if (!openEncoder(0))
        return false;
    int rc = 0;

    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = params.width;
    frame->height = params.height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        m_error = QStringLiteral("cannot allocate a picture");
        return false;
    }
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());

    // Takes every packet that is ready. EAGAIN means the encoder wants another picture and EOF
    // that a flush is complete, so both end the loop as success.
    auto drain = [&]() -> bool {
        for (;;) {
            const int r = avcodec_receive_packet(ctx.get(), packet.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0) {
                m_error = QStringLiteral("encoding failed: %1").arg(avError(r));
                return false;
            }
            Frame f;
            // Copies the bytes, because the packet's buffer is released below and the packet used
            // again.
            f.data = QByteArray(reinterpret_cast<const char*>(packet->data), packet->size);
            f.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
            m_frames.push_back(std::move(f));
            av_packet_unref(packet.get());
        }
    };

    for (int i = 0; i < m_params.frames; ++i) {
        if (params.parameterSetsPerGop && i > 0 && i % m_params.gop == 0) {
            // A null picture starts the flush. A flushed encoder accepts no more input, hence a
            // new one for the next group.
            avcodec_send_frame(ctx.get(), nullptr);
            if (!drain() || !openEncoder(i / m_params.gop))
                return false;
        }
        // The encoder may still hold a reference to the last picture's buffer; this call gives the
        // frame a buffer of its own before drawing.
        if (av_frame_make_writable(frame.get()) < 0) {
            m_error = QStringLiteral("cannot write the picture");
            return false;
        }
        drawPicture(m_params, i, frame->data[0], frame->linesize[0], frame->data[1], frame->data[2],
                    frame->linesize[1]);
        // Each new encoder counts from zero again, so pts restarts with the group.
        frame->pts = params.parameterSetsPerGop ? i % m_params.gop : i;
        frame->pict_type = i % m_params.gop == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        rc = avcodec_send_frame(ctx.get(), frame.get());
        if (rc < 0) {
            m_error = QStringLiteral("encoding failed: %1").arg(avError(rc));
            return false;
        }
        if (!drain())
            return false;
    }
    avcodec_send_frame(ctx.get(), nullptr);
    if (!drain())
        return false;

    if (static_cast<int>(m_frames.size()) != m_params.frames) {
        m_error = QStringLiteral("encoder gave %1 frames for %2").arg(m_frames.size()).arg(m_params.frames);
        return false;
    }
    // A clip with a missing or extra key frame is refused here, since record flags are taken from
    // these marks.
    for (int i = 0; i < m_params.frames; ++i) {
        if (m_frames[static_cast<size_t>(i)].key != (i % m_params.gop == 0)) {
            m_error = QStringLiteral("key frame pattern broken at frame %1").arg(i);
            return false;
        }
    }
    return true;
}
