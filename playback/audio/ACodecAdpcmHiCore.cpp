/*
 * Turns 16-bit samples into four-bit codes and back, packet by packet. Each code moves a running
 * predictor and an index into the step table, and decodeCode is the one place where that happens
 * for both directions. The encoder writes its predictor and index into each header, and the
 * decoder starts from them, so a packet decodes without the ones before it.
 */
#include "ACodecAdpcmHiCore.h"

#include <algorithm>
#include <cstring>

// The step sizes and index changes of the IMA ADPCM recommendation.
const short ACodecAdpcmHiCore::stepsizeTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

const signed char ACodecAdpcmHiCore::indexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8,
                                                       -1, -1, -1, -1, 2, 4, 6, 8};

namespace {

// Copies bytes because a char buffer need not be aligned for short.
void putSample(char* out, int i, int value)
{
    const short sample = static_cast<short>(value);
    std::memcpy(out + 2 * i, &sample, sizeof sample);
}

} // namespace

ACodecAdpcmHiCore::ACodecAdpcmHiCore() = default;
ACodecAdpcmHiCore::~ACodecAdpcmHiCore() = default;

void ACodecAdpcmHiCore::Init()
{
    m_decPredictor = m_decIndex = 0;
    m_encPredictor = m_encIndex = 0;
}

int ACodecAdpcmHiCore::decodeCode(int code, int& predictor, int& index)
{
    const int step = stepsizeTable[index];
    // The step was read before this change, so the new index counts only from the next code on.
    // From predictor 0 and index 0 (step 7), code 5 adds 0 + 7 + 1, giving predictor 8 and index
    // 4.
    index = std::clamp(index + indexTable[code & 15], 0, 88);
    int difference = step >> 3;
    if (code & 4)
        difference += step;
    if (code & 2)
        difference += step >> 1;
    if (code & 1)
        difference += step >> 2;
    predictor = std::clamp((code & 8) ? predictor - difference : predictor + difference, -32768, 32767);
    return predictor;
}

int ACodecAdpcmHiCore::Decode2(const char* in, char* out)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(in);
    int predictor = static_cast<short>(bytes[4] | (bytes[5] << 8));
    int index = static_cast<signed char>(bytes[6]);
    // Checked before the first table access, as the index comes straight from the packet.
    if (index < 0 || index > 88)
        return -1;
    for (int i = 0; i < kPacketSamples; ++i) {
        const int byte = bytes[kHeaderBytes + i / 2];
        const int code = (i & 1) ? (byte & 0x0F) : (byte >> 4);
        putSample(out, i, decodeCode(code, predictor, index));
    }
    // Only records where the packet ended; the next packet starts from its own header.
    m_decPredictor = predictor;
    m_decIndex = index;
    return kPacketOutputBytes;
}

int ACodecAdpcmHiCore::Decode(char* in, int length, char* out, int capacity)
{
    if (length < 0 || length % kPacketBytes != 0 || capacity < 0 || capacity % kPacketOutputBytes != 0)
        return -1;
    if (length < kPacketBytes || !in || !out)
        return 0;
    // 336 bytes of input with room for 640 decode just one packet.
    const int packets = std::min(length / kPacketBytes, capacity / kPacketOutputBytes);
    for (int p = 0; p < packets; ++p) {
        char* target = out + p * kPacketOutputBytes;
        // An unreadable packet still fills its 640 bytes, so later packets keep their place in
        // time.
        if (Decode2(in + p * kPacketBytes, target) < 0)
            std::memset(target, 0, kPacketOutputBytes);
    }
    return packets * kPacketOutputBytes;
}

// The IMA reference quantiser; the reconstruction follows the decoder exactly so that both sides
// keep the same predictor.
int ACodecAdpcmHiCore::encodeCode(int sample)
{
    // Example: sample 20 with predictor 0 and step 7 gives code 7, and the predictor reaches only
    // 7 + 3 + 1 = 11. The index rises to 8, so the next step is larger.
    const int step = stepsizeTable[m_encIndex];
    int difference = sample - m_encPredictor;
    int code = 0;
    if (difference < 0) {
        code = 8;
        difference = -difference;
    }
    int threshold = step;
    if (difference >= threshold) {
        code |= 4;
        difference -= threshold;
    }
    threshold >>= 1;
    if (difference >= threshold) {
        code |= 2;
        difference -= threshold;
    }
    threshold >>= 1;
    if (difference >= threshold)
        code |= 1;
    // Advances the encoder's predictor and index by the rounded value the decoder will see, not by
    // the true sample.
    decodeCode(code, m_encPredictor, m_encIndex);
    return code;
}

int ACodecAdpcmHiCore::Encode(short* in, int count, char* out)
{
    if (!in || !out || count < 0)
        return 0;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(out);
    bytes[0] = 0x00;
    bytes[1] = 0x01;
    bytes[2] = 0x52;
    bytes[3] = 0x00;
    // The header must be written before the first code, because encodeCode changes both values.
    bytes[4] = static_cast<unsigned char>(m_encPredictor & 0xFF);
    bytes[5] = static_cast<unsigned char>((m_encPredictor >> 8) & 0xFF);
    bytes[6] = static_cast<unsigned char>(m_encIndex);
    bytes[7] = 0;
    for (int i = 0; i < count; ++i) {
        short sample;
        std::memcpy(&sample, in + i, sizeof sample);
        const int code = encodeCode(sample);
        unsigned char& byte = bytes[kHeaderBytes + i / 2];
        // The even code overwrites the whole byte and the odd one is added to it, so out need not
        // be cleared: codes 5 and 3 give 0x53.
        if (i & 1)
            byte = static_cast<unsigned char>(byte | code);
        else
            byte = static_cast<unsigned char>(code << 4);
    }
    return kHeaderBytes + count / 2;
}

int ACodecAdpcmHiCore::Encode2(short* in, char* out)
{
    return Encode(in, kPacketSamples, out);
}
