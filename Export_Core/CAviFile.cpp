// AVI file writer: RGBA pictures converted to YUV 4:2:0 and encoded with the container's default
// video encoder through the send/receive API.
#include "CAviFile.h"


#include <QCoreApplication>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {
// Looks up the translation at run time; QT_TRANSLATE_NOOP at the callers marks the literals so
// that the translation tools find them.
QString text(const char* s)
{
    return QCoreApplication::translate("CAviFile", s);
}
} // namespace

CAviFile::CAviFile() = default;

CAviFile::~CAviFile()
{
    ReleaseMemory();
}

// The error is cleared after the release, because ReleaseMemory() can record one and leaves it
// readable.
void CAviFile::initialize(int sourceFormat)
{
    ReleaseMemory();
    m_sourceFormat = sourceFormat;
    m_error.clear();
}

// Keeps the first reason, since later errors tend to be consequences of it. A failure recorded by
// m_io wins over the given reason because it names the system error. The code is handed back so
// that callers can return it directly.
int CAviFile::fail(int averror, const QString& reason)
{
    if (m_error.isEmpty())
        m_error = m_io.hasError() ? m_io.errorText() : reason;
    return averror;
}

// Size, container and encoder are checked before m_io.create(), so a refusal there leaves no file
// on disk. A later failure returns with the members half set up; ReleaseMemory() frees them, and
// m_io removes the file when no header was completed.
int CAviFile::createAviFile(const char* path, int width, int height, int fps, int recordingWidth,
                            int recordingHeight)
{
    if (m_formatContext || !path)
        return AVERROR(EINVAL);
    m_frameWidth = recordingWidth > 0 ? recordingWidth : width;
    m_frameHeight = recordingHeight > 0 ? recordingHeight : height;
    // YUV 4:2:0 needs even sizes.
    m_frameWidth &= ~1;
    // Clearing the lowest bit rounds down: 1081 becomes 1080, and 1 becomes 0, which the next
    // check refuses.
    m_frameHeight &= ~1;
    if (m_frameWidth <= 0 || m_frameHeight <= 0 || fps <= 0)
        return fail(AVERROR(EINVAL), text(QT_TRANSLATE_NOOP("CAviFile", "The export picture size is not valid.")));
    m_fileName = path;

    // The container follows from the file name's extension, and the container in turn names the
    // codec.
    m_outputFormat = av_guess_format(nullptr, m_fileName.c_str(), nullptr);
    if (!m_outputFormat || m_outputFormat->video_codec == AV_CODEC_ID_NONE)
        return fail(AVERROR_MUXER_NOT_FOUND,
                    text(QT_TRANSLATE_NOOP("CAviFile", "No container is known for the export file name.")));
    const AVCodec* codec = avcodec_find_encoder(m_outputFormat->video_codec);
    if (!codec)
        return fail(AVERROR_ENCODER_NOT_FOUND,
                    text(QT_TRANSLATE_NOOP("CAviFile", "The export video encoder is not available.")));
    int r = avformat_alloc_output_context2(&m_formatContext, m_outputFormat, nullptr,
                                           m_fileName.c_str());
    if (r < 0 || !m_formatContext)
        return fail(r < 0 ? r : AVERROR(ENOMEM), CExportFileIO::errorString(r));

    r = m_io.create(m_fileName);
    if (r < 0) {
        // A null m_formatContext marks the object as unused, so createAviFile() can be called
        // again with another name. For a taken name no error text is recorded either.
        avformat_free_context(m_formatContext);
        m_formatContext = nullptr;
        return r; // the name is taken, or the reason is in m_io
    }
    m_formatContext->pb = m_io.context();
    // Tells libavformat that the I/O context belongs to the caller; m_io frees it in finish().
    m_formatContext->flags |= AVFMT_FLAG_CUSTOM_IO;

    m_videoStream = avformat_new_stream(m_formatContext, nullptr);
    m_codecContext = avcodec_alloc_context3(codec);
    m_packet = av_packet_alloc();
    if (!m_videoStream || !m_codecContext || !m_packet)
        return fail(AVERROR(ENOMEM), CExportFileIO::errorString(AVERROR(ENOMEM)));

    AVCodecContext* c = m_codecContext;
    c->codec_type = AVMEDIA_TYPE_VIDEO;
    c->codec_id = m_outputFormat->video_codec;
    c->width = m_frameWidth;
    c->height = m_frameHeight;
    // One tick is one picture, so the pts is a plain picture count: at 25 fps picture 50 is shown
    // at 2 seconds.
    c->time_base = AVRational{1, fps};
    c->framerate = AVRational{fps, 1};
    // At most one second of pictures lies between key frames.
    c->gop_size = fps;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->bit_rate = BIT_RATE;
    c->bit_rate_tolerance = 0;
    c->global_quality = 0;
    c->qmin = 10;
    c->qmax = 51;
    c->thread_count = 0; // as many slice threads as the machine offers
    if (c->codec_id == AV_CODEC_ID_MPEG1VIDEO)
        c->mb_decision = 2;
    if (c->codec_id == AV_CODEC_ID_MPEG2VIDEO)
        c->max_b_frames = 2;
    // Must be set before avcodec_open2(), where the encoder prepares its global headers;
    // avcodec_parameters_from_context() then copies them to the stream.
    if (m_formatContext->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    r = avcodec_open2(c, codec, nullptr);
    if (r < 0)
        return fail(r, text(QT_TRANSLATE_NOOP("CAviFile", "The export video encoder cannot be opened.")));
    r = avcodec_parameters_from_context(m_videoStream->codecpar, c);
    if (r < 0)
        return fail(r, CExportFileIO::errorString(r));
    // This is a request: avformat_write_header() may choose another time base, which is why
    // encode() rescales each packet.
    m_videoStream->time_base = c->time_base;

    r = avformat_write_header(m_formatContext, nullptr);
    if (r < 0)
        return fail(r, CExportFileIO::errorString(r));
    // From here on a failed write is cut back no further than the end of the header.
    if (!m_io.markComplete())
        return fail(AVERROR(EIO), m_io.errorText());
    m_headerWritten = true;
    return r;
}

// Converts one picture to the file's frame size and pixel format, numbers it and passes it to
// encode(). Both a dropped picture and a failed file return 0; hasError() is set just for the
// latter.
int CAviFile::AppendFrame(int width, int height, const void* data, int bitsPerPixel)
{
    (void)bitsPerPixel;
    if (!m_formatContext || !m_videoStream || !m_headerWritten || hasError() || !data
        || width <= 0 || height <= 0)
        return 0;
    // The file's frame size is fixed, so a new input size needs a new scaler and not a new file.
    if (!m_convertContext || width != m_sourceWidth || height != m_sourceHeight) {
        if (!openConversion(width, height)) {
            fail(AVERROR(EINVAL), text(QT_TRANSLATE_NOOP("CAviFile", "The export picture cannot be converted.")));
            return 0;
        }
    }
    // The encoder may still hold earlier pictures: take a picture buffer it does not hold, so
    // that nothing is copied.
    AVFrame* picture = nullptr;
    // av_frame_is_writable() is false while the encoder shares the buffers. The list therefore
    // grows to the number of pictures the encoder holds at once and is then reused.
    for (AVFrame* candidate : m_pictures)
        if (av_frame_is_writable(candidate)) {
            picture = candidate;
            break;
        }
    if (!picture) {
        picture = av_frame_alloc();
        // Listed before its buffers are allocated, so ReleaseMemory() frees it even when that
        // allocation fails.
        if (picture)
            m_pictures.push_back(picture);
        if (!picture || !allocatePicture(picture)) {
            fail(AVERROR(ENOMEM), CExportFileIO::errorString(AVERROR(ENOMEM)));
            return 0;
        }
    }
    const int rowBytes = width * 4;
    uint8_t* rows = static_cast<uint8_t*>(const_cast<void*>(data)); // only read
    int stride = rowBytes;
    // For a picture 4 wide and 3 high a row has 16 bytes: reading starts at byte 32 and a stride
    // of -16 leads on to bytes 16 and 0, which turns the picture upright.
    if (m_sourceFormat != 1) {
        // Bottom row first: read the rows from the end.
        rows += static_cast<ptrdiff_t>(height - 1) * rowBytes;
        stride = -rowBytes;
    }
    m_source->data[0] = rows;
    m_source->linesize[0] = stride;
    const int converted = sws_scale_frame(m_convertContext, picture, m_source);
    // The caller's memory is valid just for this call, so no pointer to it may stay behind in
    // m_source.
    m_source->data[0] = nullptr;
    if (converted < 0)
        return 0;
    // The number is used up even when the encoder refuses the picture, so no pts is given twice.
    picture->pts = m_frameCount++;
    return encode(picture) ? 1 : 0;
}

// The format and size must be set first, as av_frame_get_buffer() computes the planes from them.
bool CAviFile::allocatePicture(AVFrame* picture) const
{
    picture->format = m_codecContext->pix_fmt;
    picture->width = m_codecContext->width;
    picture->height = m_codecContext->height;
    return av_frame_get_buffer(picture, 0) >= 0;
}

// Builds the scaler from the given input size to the fixed frame size. The options have to be set
// between allocating the context and sws_init_context(), which reads them.
bool CAviFile::openConversion(int width, int height)
{
    sws_freeContext(m_convertContext);
    m_convertContext = sws_alloc_context();
    if (!m_convertContext)
        return false;
    const AVPixelFormat source = m_sourceFormat == 1 ? AV_PIX_FMT_RGBA : AV_PIX_FMT_BGRA;
    av_opt_set_int(m_convertContext, "srcw", width, 0);
    av_opt_set_int(m_convertContext, "srch", height, 0);
    av_opt_set_int(m_convertContext, "src_format", source, 0);
    av_opt_set_int(m_convertContext, "dstw", m_frameWidth, 0);
    av_opt_set_int(m_convertContext, "dsth", m_frameHeight, 0);
    av_opt_set_int(m_convertContext, "dst_format", AV_PIX_FMT_YUV420P, 0);
    av_opt_set_int(m_convertContext, "sws_flags", SWS_FAST_BILINEAR, 0);
    av_opt_set_int(m_convertContext, "threads", 0, 0); // slices on every core
    if (sws_init_context(m_convertContext, nullptr, nullptr) < 0) {
        sws_freeContext(m_convertContext);
        m_convertContext = nullptr;
        return false;
    }
    if (!m_source)
        m_source = av_frame_alloc();
    if (!m_source)
        return false;
    m_source->format = source;
    m_source->width = width;
    m_source->height = height;
    // Stored last, so that AppendFrame() does not take a set-up that failed earlier for one that
    // matches this size.
    m_sourceWidth = width;
    m_sourceHeight = height;
    return true;
}

// Sends one picture, then writes every packet the encoder has ready. These may belong to earlier
// pictures, or there may be none yet. A null picture starts the drain, after which the held
// packets come out until AVERROR_EOF.
bool CAviFile::encode(AVFrame* picture)
{
    int r = avcodec_send_frame(m_codecContext, picture);
    if (r < 0 && r != AVERROR_EOF) {
        // The encoder refused this picture; the file itself is still sound.
        return false;
    }
    for (;;) {
        r = avcodec_receive_packet(m_codecContext, m_packet);
        // EAGAIN means that the encoder wants more input, EOF that it is drained; both are the
        // normal end of the loop.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return false;
        // From picture counts to the stream's ticks: at 25 fps, pts 2 would become 7200 in a time
        // base of 1/90000.
        av_packet_rescale_ts(m_packet, m_codecContext->time_base, m_videoStream->time_base);
        m_packet->stream_index = m_videoStream->index;
        r = av_write_frame(m_formatContext, m_packet);
        // av_write_frame() leaves the packet's data with the caller, so it is released here before
        // m_packet is filled again.
        av_packet_unref(m_packet);
        if (r < 0) {
            fail(r, CExportFileIO::errorString(r));
            return false;
        }
        // Each packet written ends a unit, so a later error costs no picture stored before it.
        if (!m_io.markComplete()) {
            fail(AVERROR(EIO), m_io.errorText());
            return false;
        }
    }
}

int64_t CAviFile::getAviFileSize() const
{
    return m_io.isOpen() ? m_io.size() : 0;
}

// The order matters: drain the encoder, write the trailer, finish the file, then free. Calling it
// again is harmless, as the pointers are null by then. m_error survives, so the result can still
// be read afterwards.
bool CAviFile::ReleaseMemory()
{
    const bool hadFile = m_io.isOpen();
    if (m_formatContext && m_headerWritten && !hasError()) {
        if (m_codecContext && avcodec_is_open(m_codecContext))
            encode(nullptr); // pictures the encoder still holds
        // Checked again because the drain above can fail, and a trailer must not follow a failed
        // write.
        if (!hasError()) {
            const int r = av_write_trailer(m_formatContext);
            if (r < 0)
                fail(r, CExportFileIO::errorString(r));
        }
    }
    if (hadFile) {
        // A muxer error is unknown to m_io; passing it on makes finish() cut the file back instead
        // of keeping a broken tail.
        if (!m_error.isEmpty())
            m_io.setError(m_error);
        m_io.finish();
    }
    avcodec_free_context(&m_codecContext);
    for (AVFrame*& picture : m_pictures)
        av_frame_free(&picture);
    m_pictures.clear();
    av_frame_free(&m_source);
    av_packet_free(&m_packet);
    sws_freeContext(m_convertContext);
    m_convertContext = nullptr;
    if (m_formatContext) {
        avformat_free_context(m_formatContext);
        m_formatContext = nullptr;
    }
    // The stream belonged to the format context and went with it, so the pointer is just dropped.
    m_videoStream = nullptr;
    m_outputFormat = nullptr;
    m_headerWritten = false;
    m_frameCount = 0;
    m_sourceWidth = m_sourceHeight = 0;
    return !hasError();
}
