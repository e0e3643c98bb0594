/*
 * Decodes a run of fixed-size ADPCM blocks one after another into m_buffer. Each block carries its
 * own start values, so the state is local to the loop and a damaged block does not affect the
 * next. decode answers true in every case; outputLength is what tells whether samples came out.
 */
#include "CAdpcmDecoder.h"

#include "ADPCMCoder.h"

#include <algorithm>
#include <cstring>

CAdpcmDecoder::CAdpcmDecoder()
{
    std::memset(m_buffer, 0, sizeof m_buffer);
}

CAdpcmDecoder::~CAdpcmDecoder() = default;

bool CAdpcmDecoder::initialize(IACodec::STREAMTYPE, int, int, int)
{
    if (!m_coder)
        m_coder = std::make_unique<ADPCMCoder>();
    std::memset(m_buffer, 0, sizeof m_buffer);
    return true;
}

bool CAdpcmDecoder::decode(_S_AUDIO_STREAM* stream)
{
    if (!stream)
        return true;
    stream->outputData = reinterpret_cast<unsigned char*>(m_buffer);
    stream->outputLength = 0;
    if (!m_coder || !stream->inputData || stream->inputLength <= 0)
        return true;
    // 250 bytes hold two whole blocks: the last 42 bytes are ignored and 804 bytes come out.
    const int blocks = std::min(stream->inputLength / ADPCMCoder::kBlockBytes, kMaxBlocks);
    for (int k = 0; k < blocks; ++k) {
        short* target = m_buffer + ADPCMCoder::kBlockSamples * k;
        adpcm_state state;
        char* block = reinterpret_cast<char*>(stream->inputData) + ADPCMCoder::kBlockBytes * k;
        // Without the fill, samples of an earlier call would stay in this slot.
        if (m_coder->adpcm_decoder(block, target, ADPCMCoder::kBlockSamples, &state) < 0)
            std::fill(target, target + ADPCMCoder::kBlockSamples, short(0));
    }
    stream->outputLength = 2 * ADPCMCoder::kBlockSamples * blocks;
    return true;
}

bool CAdpcmDecoder::encode(_S_AUDIO_STREAM*)
{
    return true;
}

bool CAdpcmDecoder::destroy()
{
    m_coder.reset();
    return true;
}
