// G.711 A-law audio codec (type 4): one 16-bit sample per code byte.
#pragma once

#include "IACodec.h"

class ACodecG711Alaw : public IACodec
{
public:
    static constexpr int kBufferBytes = 20480;

    ACodecG711Alaw();
    ~ACodecG711Alaw() override;

    bool initialize(IACodec::STREAMTYPE type, int bits, int rate, int channels) override;
    // At most kBufferBytes / 2 codes per call are decoded; the rest of a longer block is dropped.
    bool decode(_S_AUDIO_STREAM* stream) override;
    // inputLength bytes of 16-bit samples to one code each.
    bool encode(_S_AUDIO_STREAM* stream) override;
    bool destroy() override;

private:
    int* m_decoder = nullptr;
    int* m_encoder = nullptr;
    alignas(2) unsigned char m_buffer[kBufferBytes];
};
