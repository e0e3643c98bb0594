// Audio codec type 2: IMA ADPCM in self-contained 104-byte blocks, 201 samples each.
#pragma once

#include "IACodec.h"

#include <memory>

class ADPCMCoder;

class CAdpcmDecoder : public IACodec
{
public:
    static constexpr int kBufferBytes = 40960;
    static constexpr int kMaxBlocks = kBufferBytes / (2 * 201);

    CAdpcmDecoder();
    ~CAdpcmDecoder() override;

    bool initialize(IACodec::STREAMTYPE type, int bits, int rate, int channels) override;
    // Whole blocks only, at most 101 per call; a block with a bad step index gives silence.
    bool decode(_S_AUDIO_STREAM* stream) override;
    bool encode(_S_AUDIO_STREAM* stream) override;
    bool destroy() override;

private:
    std::unique_ptr<ADPCMCoder> m_coder;
    short m_buffer[kBufferBytes / 2];
};
