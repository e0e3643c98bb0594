/*
 * Feeds each input block as one packet to FFmpeg's mu-law decoder and hands out the samples in
 * place, inside the frame FFmpeg filled. initialize with FFMPEG_ULAW must succeed first; decode
 * then answers true even when a packet yields nothing, so callers tell by gotFrame and
 * outputLength. encode does nothing.
 */
#include "ACodec_FFMpeg_Core.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

ACodec_FFMpeg_Core::ACodec_FFMpeg_Core() = default;

ACodec_FFMpeg_Core::~ACodec_FFMpeg_Core()
{
    destroy();
}

bool ACodec_FFMpeg_Core::initialize(IACodec::STREAMTYPE type, int, int rate, int channels)
{
    if (type != IACodec::FFMPEG_ULAW) {
        // Another type keeps the decoder found before and only takes a fresh frame.
        if (!m_codec)
            return false;
        av_frame_free(&m_frame);
        m_frame = av_frame_alloc();
        return m_frame != nullptr;
    }
    destroy();
    m_codec = avcodec_find_decoder(AV_CODEC_ID_PCM_MULAW);
    if (!m_codec)
        return false;
    m_context = avcodec_alloc_context3(m_codec);
    if (!m_context)
        return false;
    if (channels <= 0)
        return false;
    av_channel_layout_default(&m_context->ch_layout, channels);
    m_context->bit_rate = 640000;
    m_context->sample_rate = rate;
    if (avcodec_open2(m_context, m_codec, nullptr) < 0)
        return false;
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    return m_frame && m_packet;
}

bool ACodec_FFMpeg_Core::decode(_S_AUDIO_STREAM* stream)
{
    if (!m_context || !avcodec_is_open(m_context) || !m_frame || !m_packet || !stream)
        return false;
    stream->gotFrame = 0;
    stream->outputLength = 0;
    // An empty packet would put the decoder into draining mode for good.
    if (!stream->inputData || stream->inputLength <= 0)
        return true;
    av_packet_unref(m_packet);
    // The packet only borrows the caller's bytes: without a buffer reference, av_packet_unref
    // clears the fields and frees no input.
    m_packet->data = stream->inputData;
    m_packet->size = stream->inputLength;
    const int sent = avcodec_send_packet(m_context, m_packet);
    av_packet_unref(m_packet);
    if (sent < 0)
        return true;
    // Releases the previous samples, so an outputData pointer kept from an earlier call is no
    // longer valid after this.
    av_frame_unref(m_frame);
    if (avcodec_receive_frame(m_context, m_frame) < 0)
        return true;
    stream->gotFrame = 1;
    // Alignment 1 adds no padding: 160 mono samples of 16 bits give 320 bytes.
    const int bytes = av_samples_get_buffer_size(nullptr, m_context->ch_layout.nb_channels,
                                                 m_frame->nb_samples,
                                                 static_cast<AVSampleFormat>(m_frame->format), 1);
    stream->outputData = m_frame->data[0];
    stream->outputLength = bytes > 0 ? bytes : 0;
    return true;
}

bool ACodec_FFMpeg_Core::encode(_S_AUDIO_STREAM*)
{
    return true;
}

bool ACodec_FFMpeg_Core::destroy()
{
    // These calls accept null and clear the pointer, so destroy may run twice or after a
    // half-finished initialize. m_codec stays, as it points to FFmpeg's own static descriptor.
    avcodec_free_context(&m_context);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    return true;
}
