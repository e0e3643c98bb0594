// G.711 mu-law audio codec (type 5): one 16-bit sample per code byte.
#pragma once

#include "IACodec.h"

#include <memory>

class C_xm_aud_dec_g711_impl;

class ACodecG711Ulaw : public IACodec
{
public:
    static constexpr int kBufferBytes = 20480;

    ACodecG711Ulaw();
    ~ACodecG711Ulaw() override;

    bool initialize(IACodec::STREAMTYPE type, int bits, int rate, int channels) override;
    // At most kBufferBytes / 2 codes per call are decoded; the rest of a longer block is dropped.
    bool decode(_S_AUDIO_STREAM* stream) override;
    // inputLength bytes of 16-bit samples to one code each.
    bool encode(_S_AUDIO_STREAM* stream) override;
    bool destroy() override;

private:
    std::unique_ptr<C_xm_aud_dec_g711_impl> m_decoder;
    std::unique_ptr<C_xm_aud_dec_g711_impl> m_encoder;
    alignas(2) unsigned char m_buffer[kBufferBytes];
};
