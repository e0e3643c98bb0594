/*
 * Converts mu-law bytes to 16-bit samples and back with one table coder per direction, both
 * writing to the shared m_buffer. Before initialize and after destroy there is no coder, and a
 * call with input answers false with length 0. outputLength does double duty: it carries the
 * buffer capacity into the coder and the byte count, or 0 on failure, back out.
 */
#include "ACodecG711Ulaw.h"

#include "C_xm_aud_dec_g711_impl.h"

#include <algorithm>
#include <cstring>

ACodecG711Ulaw::ACodecG711Ulaw()
{
    std::memset(m_buffer, 0, sizeof m_buffer);
}

ACodecG711Ulaw::~ACodecG711Ulaw() = default;

bool ACodecG711Ulaw::initialize(IACodec::STREAMTYPE, int, int, int)
{
    std::memset(m_buffer, 0, sizeof m_buffer);
    m_decoder = std::make_unique<C_xm_aud_dec_g711_impl>(0);
    m_encoder = std::make_unique<C_xm_aud_dec_g711_impl>(0);
    return true;
}

bool ACodecG711Ulaw::decode(_S_AUDIO_STREAM* stream)
{
    if (!stream || !stream->inputData)
        return false;
    if (!m_decoder) {
        stream->outputLength = 0;
        return false;
    }
    const int n = std::clamp(stream->inputLength, 0, kBufferBytes / 2);
    stream->outputLength = 2 * n;
    m_decoder->Decode(stream->inputData, n, m_buffer, &stream->outputLength);
    stream->outputData = m_buffer;
    return stream->outputLength > 0;
}

bool ACodecG711Ulaw::encode(_S_AUDIO_STREAM* stream)
{
    if (!stream || !stream->inputData)
        return false;
    if (!m_encoder) {
        stream->outputLength = 0;
        return false;
    }
    // Clearing the low bit drops half a sample: 321 bytes become 320 and give 160 codes. The upper
    // limit fills m_buffer exactly.
    const int bytes = std::clamp(stream->inputLength, 0, 2 * kBufferBytes) & ~1;
    stream->outputLength = kBufferBytes;
    m_encoder->Encode(stream->inputData, bytes, m_buffer, &stream->outputLength);
    stream->outputData = m_buffer;
    return stream->outputLength > 0;
}

bool ACodecG711Ulaw::destroy()
{
    m_decoder.reset();
    m_encoder.reset();
    return true;
}
