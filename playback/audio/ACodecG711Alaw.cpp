/*
 * Converts A-law bytes to 16-bit samples and back through two heap-held law states from
 * aud_codec_g711. initialize must run before the first decode or encode: until then the states are
 * null, the coder reports 0 items and both calls answer false. Both directions write to the one
 * m_buffer, so a result has to be used before the next call.
 */
#include "ACodecG711Alaw.h"

#include "aud_codec_g711.h"

#include <algorithm>
#include <cstring>

ACodecG711Alaw::ACodecG711Alaw()
{
    std::memset(m_buffer, 0, sizeof m_buffer);
}

ACodecG711Alaw::~ACodecG711Alaw()
{
    destroy();
}

bool ACodecG711Alaw::initialize(IACodec::STREAMTYPE, int, int, int)
{
    // Frees the states of an earlier initialize, which the assignments below would otherwise leak.
    destroy();
    std::memset(m_buffer, 0, sizeof m_buffer);
    // Law 0 means A-law here; C_xm_aud_dec_g711_impl numbers the laws the other way round.
    m_decoder = aud_codec_g711_init(nullptr, 0);
    m_encoder = aud_codec_g711_init(nullptr, 0);
    return true;
}

bool ACodecG711Alaw::decode(_S_AUDIO_STREAM* stream)
{
    if (!stream || !stream->inputData)
        return false;
    const int n = std::clamp(stream->inputLength, 0, kBufferBytes / 2);
    const int count = aud_codec_g711_decode(m_decoder, reinterpret_cast<short*>(m_buffer),
                                            stream->inputData, static_cast<unsigned>(n));
    stream->outputData = m_buffer;
    stream->outputLength = 2 * count;
    return count > 0;
}

bool ACodecG711Alaw::encode(_S_AUDIO_STREAM* stream)
{
    if (!stream || !stream->inputData)
        return false;
    const int n = std::clamp(stream->inputLength / 2, 0, kBufferBytes);
    // The samples may sit at any address; copy them out before reading them as shorts.
    short samples[512];
    int done = 0;
    while (done < n) {
        // 1000 samples go as 512 and 488; a short count ends the loop and the finished chunks are
        // still delivered.
        const int chunk = std::min(n - done, 512);
        std::memcpy(samples, stream->inputData + 2 * done, 2 * chunk);
        if (aud_codec_g711_encode(m_encoder, reinterpret_cast<char*>(m_buffer) + done, samples,
                                  static_cast<unsigned>(chunk)) != chunk)
            break;
        done += chunk;
    }
    stream->outputData = m_buffer;
    stream->outputLength = done;
    return done > 0;
}

bool ACodecG711Alaw::destroy()
{
    if (m_decoder)
        aud_codec_g711_release(m_decoder);
    if (m_encoder)
        aud_codec_g711_release(m_encoder);
    m_decoder = nullptr;
    m_encoder = nullptr;
    return true;
}
