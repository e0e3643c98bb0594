// G.711 mu-law audio codec (type 0) decoded by FFmpeg's pcm_mulaw decoder.
#pragma once

#include "IACodec.h"

// Declared here so that users of this header need no FFmpeg headers; the members are pointers
// only.
struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class ACodec_FFMpeg_Core : public IACodec
{
public:
    ACodec_FFMpeg_Core();
    ~ACodec_FFMpeg_Core() override;

    bool initialize(IACodec::STREAMTYPE type, int bits, int rate, int channels) override;
    bool decode(_S_AUDIO_STREAM* stream) override;
    bool encode(_S_AUDIO_STREAM* stream) override;
    bool destroy() override;

private:
    // Not owned; it survives destroy().
    const AVCodec* m_codec = nullptr;
    AVCodecContext* m_context = nullptr;
    // Holds the samples that outputData points to after decode.
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
};
