/*
 * Turns 4-bit codes into 16-bit samples and back by tracking a predictor and a step index.
 * decodeCode is the single rule for both directions: adpcm_coder runs it on each code it has just
 * chosen, so its predictor follows what this rule rebuilds instead of the exact input, and
 * rounding errors do not build up. The object holds no data; what continues between calls lives in
 * adpcm_state.
 */
#include "ADPCMCoder.h"

#include "ACodecAdpcmHiCore.h"

#include <algorithm>
#include <cstring>

ADPCMCoder::ADPCMCoder() = default;
ADPCMCoder::~ADPCMCoder() = default;

int ADPCMCoder::decodeCode(int code, int& predictor, int& index)
{
    // index must be 0 to 88 on entry, and the step is read before the index moves. With step 16,
    // code 5 adds 16 * 11 >> 3 = 22 and code 13 subtracts it.
    const int step = ACodecAdpcmHiCore::stepsizeTable[index];
    index = std::clamp(index + ACodecAdpcmHiCore::indexTable[code & 15], 0, 88);
    const int difference = (step * (2 * (code & 7) + 1)) >> 3;
    predictor = std::clamp((code & 8) ? predictor - difference : predictor + difference, -32768, 32767);
    return predictor;
}

int ADPCMCoder::adpcm_decoder(char* in, short* out, int count, adpcm_state* state)
{
    if (!in || !out || count < 1)
        return 0;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(in);
    int predictor = static_cast<short>(bytes[0] | (bytes[1] << 8));
    int index = static_cast<signed char>(bytes[2]);
    if (index < 0 || index > 88)
        return -1;
    count = std::min(count, kBlockSamples);
    out[0] = static_cast<short>(predictor);
    for (int i = 1; i < count; ++i) {
        // Sample 1 is the low half of byte 4, sample 200 the high half of byte 103.
        const int byte = bytes[4 + (i - 1) / 2];
        const int code = (i & 1) ? (byte & 0x0F) : (byte >> 4);
        out[i] = static_cast<short>(decodeCode(code, predictor, index));
    }
    if (state) {
        state->valprev = static_cast<short>(predictor);
        state->index = static_cast<signed char>(index);
    }
    return count < 2 ? 0 : count - 1;
}

int ADPCMCoder::adpcm_coder(short* in, char* out, long count, adpcm_state* state)
{
    if (!in || !out || !state || count <= 0)
        return 0;
    int predictor = state->valprev;
    int index = std::clamp<int>(state->index, 0, 88);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(out);
    for (long i = 0; i < count; ++i) {
        const int step = ACodecAdpcmHiCore::stepsizeTable[index];
        int difference = in[i] - predictor;
        int code = 0;
        if (difference < 0) {
            code = 8;
            difference = -difference;
        }
        // Step 16 and difference 22 give 88 / 16 = 5, which decodeCode turns back into 22.
        code |= std::min(7, (4 * difference) / step);
        decodeCode(code, predictor, index);
        // An even sample overwrites the whole byte, so out needs no clearing and an odd count
        // leaves the last low half zero.
        if (i & 1)
            bytes[i / 2] = static_cast<unsigned char>(bytes[i / 2] | code);
        else
            bytes[i / 2] = static_cast<unsigned char>(code << 4);
    }
    state->valprev = static_cast<short>(predictor);
    state->index = static_cast<signed char>(index);
    return static_cast<int>((count + 1) / 2);
}
