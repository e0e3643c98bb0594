// Audio codec type 3: framed IMA ADPCM, 168-byte packets to 320 samples each.
#pragma once

#include "IACodec.h"

#include <memory>

class ACodecAdpcmHiCore;

class ACodecAdpcmHi : public IACodec
{
public:
    static constexpr int kBufferBytes = 20480;

    ACodecAdpcmHi();
    ~ACodecAdpcmHi() override;

    bool initialize(IACodec::STREAMTYPE type, int bits, int rate, int channels) override;
    // Whole packets only; at most 32 per call.
    bool decode(_S_AUDIO_STREAM* stream) override;
    // inputLength bytes of 16-bit samples to whole packets of 320 samples, each with its own
    // header; a short last packet repeats its last sample.
    bool encode(_S_AUDIO_STREAM* stream) override;
    bool destroy() override;

private:
    std::unique_ptr<ACodecAdpcmHiCore> m_decoder;
    std::unique_ptr<ACodecAdpcmHiCore> m_encoder;
    alignas(2) char m_buffer[kBufferBytes];
};
