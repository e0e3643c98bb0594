/*
 * Turns compressed access units into RGBA pictures: a unit goes to the decoder, the newest
 * finished frame is moved into picture, and convert scales it into a frame whose memory the
 * caller's stream then points to. Initialize must succeed first, since decode, drain and
 * copy_resize return false without a codec and context. After that, true only means the call ran;
 * gotPicture tells whether there is output. The last picture stays held, so copy_resize can
 * convert it again at another size. The lock is taken in initialize and destroy but not in the
 * decoding calls, so callers must not let these overlap.
 */
#include "VCodec_FFMpeg_Core.h"

#include <algorithm>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

static_assert(AV_PIX_FMT_RGBA == 26, "RGBA is pixel format 26 for the callers");

namespace {

// These formats carry full range in the format itself and the scaler already treats them so;
// convert therefore leaves their range setting alone.
bool isFullRangeFormat(int format)
{
    return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P
        || format == AV_PIX_FMT_YUVJ444P || format == AV_PIX_FMT_YUVJ440P
        || format == AV_PIX_FMT_YUVJ411P;
}

} // namespace

VCodec_FFMpeg_Core::VCodec_FFMpeg_Core() = default;

VCodec_FFMpeg_Core::~VCodec_FFMpeg_Core()
{
    destroy();
}

// Resetting to the defaults (sizes and format -1, null pointers) makes the next convert build both
// frame and scaler again.
void VCodec_FFMpeg_Core::releaseConversion(Conversion& conversion)
{
    sws_freeContext(conversion.scaler);
    av_frame_free(&conversion.frame);
    conversion = Conversion();
}

// Leaves avCodec in place, because openDecoder calls this and then reopens the same codec. Count 0
// with m_delivered -1 means nothing in flight: 0 - 1 - (-1) = 0.
void VCodec_FFMpeg_Core::releaseContext()
{
    avcodec_free_context(&avContext);
    av_frame_free(&picture);
    av_frame_free(&received);
    av_packet_free(&packet);
    releaseConversion(m_decodeConversion);
    releaseConversion(m_copyConversion);
    m_draining = false;
    m_havePicture = false;
    m_packetNumber = 0;
    m_delivered = -1;
    m_replayNext = false;
    m_frameActive = false;
}

// A count set by the caller wins. Otherwise 4 processors give 4 threads and 16 give 8;
// hardware_concurrency may answer 0 when unknown, which counts as 1.
int VCodec_FFMpeg_Core::decoderThreads() const
{
    if (m_threadCount > 0)
        return m_threadCount;
    // FFmpeg's own choice (one more than the processors) oversubscribes a busy machine: a
    // WPP-coded HEVC stream decodes faster with eight slice threads than with sixteen.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::min(cores, 8);
}

// Must run before avcodec_open2, which sets up the threads from these fields.
void VCodec_FFMpeg_Core::applyThreads(bool frameThreads)
{
    avContext->thread_count = decoderThreads();
    if (frameThreads) {
        avContext->thread_type = FF_THREAD_FRAME;
    } else {
        // Slice threads keep one picture per access unit; frame threads would delay them.
        avContext->thread_type = FF_THREAD_SLICE;
        avContext->flags |= AV_CODEC_FLAG_LOW_DELAY;
    }
}

// Drops the running decoder before anything else, so a false answer leaves no earlier one to go on
// with.
bool VCodec_FFMpeg_Core::initialize(IVCodec::STREAMTYPE type)
{
    std::lock_guard<std::recursive_mutex> lock(codecLock);
    releaseContext();
    switch (type) {
    case IVCodec::H264: avCodec = avcodec_find_decoder(AV_CODEC_ID_H264); break;
    case IVCodec::HEVC: avCodec = avcodec_find_decoder(AV_CODEC_ID_HEVC); break;
    case IVCodec::MPEG4_ENCODER: avCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4); break;
    default: break; // reopens the codec found before
    }
    if (!avCodec)
        return false;
    m_type = type;
    if (type != IVCodec::MPEG4_ENCODER)
        return openDecoder(m_frameThreads);
    avContext = avcodec_alloc_context3(avCodec);
    if (!avContext)
        return false;
    {
        avContext->codec_id = AV_CODEC_ID_MPEG4;
        avContext->bit_rate = 400000;
        avContext->width = 640;
        avContext->height = 480;
        avContext->time_base = AVRational{1, 59};
        // A group of one picture makes each encoded picture a key frame, and with no B-frames none
        // waits for a later one.
        avContext->gop_size = 1;
        avContext->pix_fmt = AV_PIX_FMT_YUV420P;
        avContext->max_b_frames = 0;
    }
    return avcodec_open2(avContext, avCodec, nullptr) >= 0 && allocateFrames();
}

// Fills only the null pointers, so a context handed over a second time keeps its frames and
// packet.
bool VCodec_FFMpeg_Core::allocateFrames()
{
    if (!picture)
        picture = av_frame_alloc();
    if (!received)
        received = av_frame_alloc();
    if (!packet)
        packet = av_packet_alloc();
    return picture && received && packet;
}

// Also the way to change between frame and slice threads, which needs a new context. Packet
// numbers restart at 0, so the stored group, numbered by the old count, is emptied;
// replayInSliceThreads moves it out before calling here.
bool VCodec_FFMpeg_Core::openDecoder(bool frameThreads)
{
    releaseContext();
    avContext = avcodec_alloc_context3(avCodec);
    if (!avContext)
        return false;
    applyThreads(frameThreads);
    m_frameActive = frameThreads;
    m_group.clear();
    m_groupBytes = 0;
    m_groupWhole = false;
    return avcodec_open2(avContext, avCodec, nullptr) >= 0 && allocateFrames();
}

// Takes over the given context: releaseContext later frees it like one allocated here. A context
// that is already open is used as it is.
bool VCodec_FFMpeg_Core::initialize(void* context)
{
    std::lock_guard<std::recursive_mutex> lock(codecLock);
    auto* given = static_cast<AVCodecContext*>(context);
    if (!given)
        return false;
    // Handing back the current context must not free it before it is used again.
    if (given != avContext)
        releaseContext();
    avContext = given;
    avCodec = avcodec_find_decoder(given->codec_id);
    if (!avCodec)
        return false;
    if (!avcodec_is_open(given) && avcodec_open2(given, avCodec, nullptr) < 0)
        return false;
    return allocateFrames();
}

bool VCodec_FFMpeg_Core::destroy()
{
    std::lock_guard<std::recursive_mutex> lock(codecLock);
    releaseContext();
    requestWidth = 0;
    requestHeight = 0;
    return true;
}

// Takes effect with the next delivered picture. Both sizes must be positive, otherwise the picture
// keeps its own: 640 x 0 gives the source size.
void VCodec_FFMpeg_Core::setResize(int width, int height)
{
    requestWidth = width;
    requestHeight = height;
}

// The count is read when a context or scaler is next built, and 0 means automatic. Turning frame
// threads on works without initialize: decode then asks beforeSend, which reopens an H.264 or HEVC
// decoder at the next key access unit unless low delay is set.
void VCodec_FFMpeg_Core::setDecodeThreads(int count, bool frameThreads)
{
    m_threadCount = count < 0 ? 0 : count;
    m_frameThreads = frameThreads;
}

// The frame stays owned by the codec, and the next decoded picture replaces its content. Null
// before initialize.
AVFrame* VCodec_FFMpeg_Core::getPicture()
{
    return picture;
}

// Conversion gains little beyond four threads, and more only compete with the decoder's.
int VCodec_FFMpeg_Core::conversionThreads() const
{
    if (m_threadCount == 1)
        return 1;
    return std::min(decoderThreads(), 4);
}

// Caches in two steps: the target frame depends on the sizes alone, the scaler also on pixel
// format, colour space and range. A steady stream thus rebuilds nothing, and a change of colour
// space alone keeps the frame. Sizes of zero or less mean the source size.
bool VCodec_FFMpeg_Core::convert(Conversion& conversion, int width, int height, int& builds)
{
    const int sourceWidth = picture->width;
    const int sourceHeight = picture->height;
    const int format = picture->format;
    if (sourceWidth <= 0 || sourceHeight <= 0 || format < 0 || !picture->data[0])
        return false;
    if (width <= 0 || height <= 0) {
        width = sourceWidth;
        height = sourceHeight;
    }
    if (conversion.targetWidth != width || conversion.targetHeight != height
        || conversion.sourceWidth != sourceWidth || conversion.sourceHeight != sourceHeight
        || !conversion.frame) {
        // This also sets the source format to -1, so the scaler check below rebuilds the scaler
        // for the new sizes.
        releaseConversion(conversion);
        conversion.sourceWidth = sourceWidth;
        conversion.sourceHeight = sourceHeight;
        conversion.targetWidth = width;
        conversion.targetHeight = height;
        conversion.frame = av_frame_alloc();
        if (!conversion.frame)
            return false;
        conversion.frame->format = AV_PIX_FMT_RGBA;
        conversion.frame->width = width;
        conversion.frame->height = height;
        // Alignment 1: rows are exactly width x 4 bytes, as the callers copy them.
        if (av_frame_get_buffer(conversion.frame, 1) < 0) {
            // Without the reset, the next call would find matching sizes and a frame that has no
            // buffer.
            releaseConversion(conversion);
            return false;
        }
    }
    const int space = picture->colorspace;
    const int range = picture->color_range;
    if (!conversion.scaler || conversion.sourceFormat != format || conversion.sourceSpace != space
        || conversion.sourceRange != range) {
        sws_freeContext(conversion.scaler);
        conversion.scaler = sws_alloc_context();
        if (!conversion.scaler)
            return false;
        // Options must be set before sws_init_context. This longer way is taken because
        // sws_getContext has no parameter for the thread count.
        av_opt_set_int(conversion.scaler, "srcw", sourceWidth, 0);
        av_opt_set_int(conversion.scaler, "srch", sourceHeight, 0);
        av_opt_set_int(conversion.scaler, "src_format", format, 0);
        av_opt_set_int(conversion.scaler, "dstw", width, 0);
        av_opt_set_int(conversion.scaler, "dsth", height, 0);
        av_opt_set_int(conversion.scaler, "dst_format", AV_PIX_FMT_RGBA, 0);
        av_opt_set_int(conversion.scaler, "sws_flags", SWS_BILINEAR, 0);
        av_opt_set_int(conversion.scaler, "threads", conversionThreads(), 0);
        if (sws_init_context(conversion.scaler, nullptr, nullptr) < 0) {
            sws_freeContext(conversion.scaler);
            conversion.scaler = nullptr;
            return false;
        }
        // Like FFmpeg's own scale filter: the matrix and range the stream signals.
        const bool fullRange = range == AVCOL_RANGE_JPEG && !isFullRangeFormat(format);
        if (fullRange || (space != AVCOL_SPC_UNSPECIFIED && space != AVCOL_SPC_RGB)) {
            int *inverse, *table, sourceFull, targetFull, brightness, contrast, saturation;
            // Reads the current settings so that those not changed here can be passed back as they
            // were. If it fails, the scaler keeps its defaults.
            if (sws_getColorspaceDetails(conversion.scaler, &inverse, &sourceFull, &table, &targetFull,
                                         &brightness, &contrast, &saturation) >= 0) {
                const int* coefficients = space != AVCOL_SPC_UNSPECIFIED && space != AVCOL_SPC_RGB
                                              ? sws_getCoefficients(space)
                                              : inverse;
                sws_setColorspaceDetails(conversion.scaler, coefficients, fullRange ? 1 : sourceFull,
                                         table, targetFull, brightness, contrast, saturation);
            }
        }
        // Noted only after a successful build, so a failed one is tried again on the next call.
        conversion.sourceFormat = format;
        conversion.sourceSpace = space;
        conversion.sourceRange = range;
        ++builds;
    }
    return sws_scale_frame(conversion.scaler, conversion.frame, picture) >= 0;
}

// Copies no pixels: outData points into the conversion's frame and holds until the next conversion
// with the same Conversion or its release. The length relies on rows without padding: 1920 x 1080
// x 4 = 8,294,400 bytes.
void VCodec_FFMpeg_Core::fillOutput(VIDEOSTREAM* stream, const AVFrame* rgb)
{
    stream->outData[0] = rgb->data[0];
    stream->outData[1] = nullptr;
    stream->outData[2] = nullptr;
    stream->lineSize[0] = rgb->linesize[0];
    stream->lineSize[1] = 0;
    stream->lineSize[2] = 0;
    stream->outWidth = rgb->width;
    stream->outHeight = rgb->height;
    stream->outHeight2 = rgb->height;
    stream->outLength = rgb->width * rgb->height * 4;
    stream->pixelFormat = AV_PIX_FMT_RGBA;
    stream->gotPicture = 1;
}

// Leaves consumed to the caller and keeps the old line sizes and pixel format, so gotPicture has
// to be checked first.
void VCodec_FFMpeg_Core::clearOutput(VIDEOSTREAM* stream)
{
    stream->outWidth = 0;
    stream->outHeight = 0;
    stream->outHeight2 = 0;
    stream->outLength = 0;
    stream->outData[0] = nullptr;
    stream->gotPicture = 0;
}

// Decodes into received because avcodec_receive_frame clears its frame even when nothing is ready,
// which would lose the last picture. If several are ready, only the last one remains in picture.
bool VCodec_FFMpeg_Core::receivePictures()
{
    bool got = false;
    while (avcodec_receive_frame(avContext, received) == 0) {
        // av_frame_move_ref overwrites its target without releasing it, so the old picture would
        // leak without this.
        av_frame_unref(picture);
        av_frame_move_ref(picture, received);
        got = true;
    }
    return got;
}

bool VCodec_FFMpeg_Core::deliverPicture(VIDEOSTREAM* stream, int result)
{
    stream->consumed = result;
    if (m_havePicture && picture->width > 0 && picture->height > 0
        && convert(m_decodeConversion, requestWidth > 0 && requestHeight > 0 ? requestWidth : 0,
                   requestWidth > 0 && requestHeight > 0 ? requestHeight : 0, m_scalerBuilds)) {
        fillOutput(stream, m_decodeConversion.frame);
        // With frame threads a picture comes out some units after its own, while the stream holds
        // the newest unit's time, so its own time is put back. Picture 70 uses slot 70 % 64 = 6,
        // which unit 134 overwrites; with m_packetNumber at most 134 that unit has not been sent
        // yet.
        if (m_frameActive && picture->pts != AV_NOPTS_VALUE && picture->pts >= 0
            && m_packetNumber - picture->pts <= kStamps) {
            const Stamp& stamp = m_stamps[picture->pts % kStamps];
            stream->time = stamp.time;
            stream->date = stamp.date;
            stream->millisecond = stamp.millisecond;
            // Pictures come out in display order but are numbered in decoding order: after 0, 2, 1
            // the highest stays 2.
            m_delivered = std::max<int64_t>(m_delivered, picture->pts);
        }
        return true;
    }
    clearOutput(stream);
    return true;
}

bool VCodec_FFMpeg_Core::decode(VIDEOSTREAM* stream)
{
    if (!stream || !avCodec || !avContext || !picture || !received || !packet)
        return false;
    int result = 0;
    bool got = false;
    try {
        // Once draining has begun, the decoder refuses packets until it is flushed.
        if (m_draining) {
            flushDecoder();
            m_draining = false;
        }
        // Must come before the packet is numbered: beforeSend may reopen the decoder, which
        // restarts the count, and it stores the unit under the number given below.
        if (m_frameThreads && stream->inData && stream->inLength > 0 && beforeSend(stream))
            return true;
        // An empty packet would start draining the decoder: it is no input at all.
        if (stream->inData && stream->inLength > 0) {
            // The packet only borrows the caller's bytes. Sending copies them, as the packet has
            // no reference-counted buffer, and the pointer is cleared afterwards so that no later
            // unref or send meets it.
            av_packet_unref(packet);
            packet->data = stream->inData;
            packet->size = stream->inLength;
            packet->pts = m_packetNumber;
            m_stamps[m_packetNumber % kStamps] = {stream->time, stream->date, stream->millisecond};
            ++m_packetNumber;
            int sent = avcodec_send_packet(avContext, packet);
            // The decoder wants its finished pictures taken first; the same packet is then sent
            // again, otherwise the unit would be lost.
            if (sent == AVERROR(EAGAIN)) {
                got = receivePictures();
                sent = avcodec_send_packet(avContext, packet);
            }
            packet->data = nullptr;
            packet->size = 0;
            result = sent < 0 ? sent : stream->inLength;
            // The call stands first so that it runs even when got is already true.
            got = receivePictures() || got;
        }
    } catch (...) {
        result = 0;
        got = false;
    }
    if (got)
        m_havePicture = true;
    // The older picture is not shown again as new, but remains available to copy_resize.
    if (!got) {
        stream->consumed = result;
        clearOutput(stream);
        return true;
    }
    return deliverPicture(stream, result);
}

bool VCodec_FFMpeg_Core::decode_resize(VIDEOSTREAM* stream)
{
    return decode(stream);
}

// Meant to be called repeatedly at the end of a stream: each call gives one picture, and
// gotPicture 0 marks the end. Decode, in contrast, keeps just the newest of several.
bool VCodec_FFMpeg_Core::drain(VIDEOSTREAM* stream)
{
    if (!stream || !avCodec || !avContext || !picture || !received)
        return false;
    // An encoder or unopened context has no pictures to give, so this reports the end at once.
    if (!avcodec_is_open(avContext) || !av_codec_is_decoder(avContext->codec)) {
        stream->consumed = 0;
        clearOutput(stream);
        return true;
    }
    if (!m_draining) {
        const int sent = avcodec_send_packet(avContext, nullptr);
        // AVERROR_EOF means the decoder was already draining, which serves as well. After another
        // error the next call tries again.
        if (sent >= 0 || sent == AVERROR_EOF)
            m_draining = true;
    }
    if (avcodec_receive_frame(avContext, received) == 0) {
        av_frame_unref(picture);
        av_frame_move_ref(picture, received);
        m_havePicture = true;
        return deliverPicture(stream, 0);
    }
    if (m_draining) {
        // Everything is out: ready for a new stream from its next key frame.
        flushDecoder();
        m_draining = false;
    }
    stream->consumed = 0;
    clearOutput(stream);
    return true;
}

// Uses its own Conversion, so a size that differs from decode's neither rebuilds that scaler nor
// overwrites the pixels decode handed out. It leaves the stream's time fields and consumed alone.
bool VCodec_FFMpeg_Core::copy_resize(VIDEOSTREAM* stream, int width, int height)
{
    if (!stream || !avCodec || !avContext || !picture)
        return false;
    if (m_havePicture && picture->width > 0 && picture->height > 0
        && convert(m_copyConversion, width, height, m_copyScalerBuilds)) {
        fillOutput(stream, m_copyConversion.frame);
        return true;
    }
    clearOutput(stream);
    return true;
}
