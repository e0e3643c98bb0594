// Audio codec type 1: ADPCM at 24 kbit/s, eight 3-bit codes in every 3 bytes, least significant
// bits first. The decoder state carries over from call to call.
#pragma once

#include "IACodec.h"
#include "g72x_state.h"

class CG723Coder : public IACodec
{
public:
    static constexpr int kBufferSamples = 192000;

    CG723Coder();
    ~CG723Coder() override;

    bool initialize(IACodec::STREAMTYPE type, int bits, int rate, int channels) override;
    bool decode(_S_AUDIO_STREAM* stream) override;
    bool encode(_S_AUDIO_STREAM* stream) override;
    bool destroy() override;

    // floor(8 length / 3) codes to samples; out null: only the count; -1 when capacity is smaller.
    int Decode(unsigned char* in, int length, short* out, int capacity);
    // Whole groups of 8 samples to 3 bytes each; -1 when capacity is below 3 count / 8.
    int Encode(short* in, int count, unsigned char* out, int capacity);

private:
    g72x_state m_encoderState;
    g72x_state m_decoderState;
    short m_buffer[kBufferSamples];
};
