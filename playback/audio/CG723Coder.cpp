/*
 * Unpacks 3-bit codes and runs them one by one through an adaptive decoder, and packs them the
 * other way in Encode. Every code changes the state that the next one depends on, so blocks must
 * come in stream order and none twice. Each direction has its own state, set up only in the
 * constructor; initialize and destroy leave both untouched.
 */
#include "CG723Coder.h"

#include <vector>

namespace {

constexpr int kLinear = 3;

int codeCount(int length)
{
    // The 64-bit product avoids overflow before the division; 4 bytes give 10 codes and two spare
    // bits.
    return length > 0 ? static_cast<int>(8LL * length / 3) : 0;
}

} // namespace

CG723Coder::CG723Coder()
{
    g72x_init_state(&m_encoderState);
    g72x_init_state(&m_decoderState);
}

CG723Coder::~CG723Coder() = default;

bool CG723Coder::initialize(IACodec::STREAMTYPE, int, int, int)
{
    return true;
}

bool CG723Coder::decode(_S_AUDIO_STREAM* stream)
{
    if (!stream)
        return false;
    // More than 72000 bytes would exceed the 192000 samples; Decode then gives -1 and outputLength
    // becomes -2, which counts as no output.
    const int n = Decode(stream->inputData, stream->inputLength, m_buffer, kBufferSamples);
    stream->outputData = reinterpret_cast<unsigned char*>(m_buffer);
    stream->outputLength = 2 * n;
    return true;
}

bool CG723Coder::encode(_S_AUDIO_STREAM*)
{
    return true;
}

bool CG723Coder::destroy()
{
    return true;
}

int CG723Coder::Decode(unsigned char* in, int length, short* out, int capacity)
{
    const int codes = codeCount(length);
    if (!out)
        return codes;
    if (capacity < codes)
        return -1;
    if (codes == 0 || !in)
        return 0;
    // Unpack first: the bits of one group are a 24-bit little-endian word.
    std::vector<unsigned char> unpacked(codes);
    for (int i = 0; i < codes; ++i) {
        const int bit = 3 * i;
        const int byte = bit / 8;
        int word = in[byte];
        // Code 2 starts at bit 6 and takes its top bit from the next byte; the test keeps the last
        // code from reading past the input.
        if (byte + 1 < length)
            word |= in[byte + 1] << 8;
        unpacked[i] = static_cast<unsigned char>((word >> (bit % 8)) & 7);
    }
    for (int i = 0; i < codes; ++i) {
        const int sample = g723_24_decoder(unpacked[i], kLinear, &m_decoderState);
        // The decoder returns a 16-bit value times 4, which can leave the range of a short.
        out[i] = static_cast<short>(sample > 32767 ? 32767 : sample < -32768 ? -32768 : sample);
    }
    return codes;
}

int CG723Coder::Encode(short* in, int count, unsigned char* out, int capacity)
{
    if (count < 0 || !in || !out)
        return -1;
    const int bytes = 3 * (count / 8);
    if (capacity < 3 * count / 8)
        return -1;
    int word = 0;
    for (int i = 0; i < count; ++i) {
        const int code = g723_24_encoder(in[i], kLinear, &m_encoderState);
        word |= code << (3 * (i % 8));
        if (i % 8 == 7) {
            const int group = 3 * (i / 8);
            // Low byte first, the order in which Decode reads the bits.
            out[group] = static_cast<unsigned char>(word & 0xFF);
            out[group + 1] = static_cast<unsigned char>((word >> 8) & 0xFF);
            out[group + 2] = static_cast<unsigned char>((word >> 16) & 0xFF);
            word = 0;
        }
    }
    return bytes;
}
