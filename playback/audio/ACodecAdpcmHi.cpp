/*
 * Puts the packet coder behind the audio codec interface. initialize must come first: it makes
 * separate coder objects for decoding and encoding, so neither direction disturbs the other's
 * state. Both directions write into the one member buffer and hand out a pointer to it, so a
 * result lasts only until the next decode, encode or initialize.
 */
#include "ACodecAdpcmHi.h"

#include "ACodecAdpcmHiCore.h"

#include <algorithm>
#include <cstring>

ACodecAdpcmHi::ACodecAdpcmHi()
{
    std::memset(m_buffer, 0, sizeof m_buffer);
}

ACodecAdpcmHi::~ACodecAdpcmHi() = default;

bool ACodecAdpcmHi::initialize(IACodec::STREAMTYPE, int, int, int)
{
    destroy();
    std::memset(m_buffer, 0, sizeof m_buffer);
    m_decoder = std::make_unique<ACodecAdpcmHiCore>();
    m_encoder = std::make_unique<ACodecAdpcmHiCore>();
    m_decoder->Init();
    m_encoder->Init();
    return true;
}

bool ACodecAdpcmHi::decode(_S_AUDIO_STREAM* stream)
{
    if (!stream)
        return false;
    if (!m_decoder) {
        stream->outputLength = 0;
        return false;
    }
    // A negative result for a bad length stays in outputLength, and the return value is then
    // false.
    stream->outputLength = m_decoder->Decode(reinterpret_cast<char*>(stream->inputData),
                                             stream->inputLength, m_buffer, kBufferBytes);
    stream->outputData = reinterpret_cast<unsigned char*>(m_buffer);
    return stream->outputLength > 0;
}

bool ACodecAdpcmHi::encode(_S_AUDIO_STREAM* stream)
{
    if (!stream)
        return false;
    stream->outputLength = 0;
    if (!m_encoder || !stream->inputData || stream->inputLength <= 0)
        return false;
    // An odd last byte is ignored.
    const int samples = stream->inputLength / 2;
    // 20480 / 168 leaves room for 121 packets; samples beyond those are not encoded.
    const int maxPackets = kBufferBytes / ACodecAdpcmHiCore::kPacketBytes;
    short chunk[ACodecAdpcmHiCore::kPacketSamples];
    int written = 0;
    for (int first = 0, packets = 0; first < samples && packets < maxPackets;
         first += ACodecAdpcmHiCore::kPacketSamples, ++packets) {
        // 500 samples make two packets: the second takes 180 samples and 140 copies of the last,
        // 336 bytes in all.
        const int count = std::min(samples - first, ACodecAdpcmHiCore::kPacketSamples);
        std::memcpy(chunk, stream->inputData + 2 * first, 2 * count);
        // A short final packet is filled up with its last sample so that it stays decodable.
        std::fill(chunk + count, chunk + ACodecAdpcmHiCore::kPacketSamples, chunk[count - 1]);
        written += m_encoder->Encode2(chunk, m_buffer + written);
    }
    stream->outputData = reinterpret_cast<unsigned char*>(m_buffer);
    stream->outputLength = written;
    return written > 0;
}

bool ACodecAdpcmHi::destroy()
{
    m_decoder.reset();
    m_encoder.reset();
    return true;
}
