// IMA ADPCM coder of the self-contained 104-byte block: a 4-byte header (first sample, step index,
// unused byte) and 200 four-bit codes, low nibble first, decoded with the multiplying difference.
#pragma once

struct adpcm_state
{
    short valprev = 0;
    signed char index = 0;
};

class ADPCMCoder
{
public:
    static constexpr int kBlockBytes = 104;
    static constexpr int kBlockSamples = 201;

    ADPCMCoder();
    virtual ~ADPCMCoder();

    // One block to count samples (at most 201: the header sample and one per code). Returns
    // count - 1, 0 when count is below 2, or -1 (nothing written) for a header step index
    // outside 0..88.
    int adpcm_decoder(char* in, short* out, int count, adpcm_state* state);
    // count samples from state's predictor and index, two codes per byte, high nibble first, no
    // header; returns the bytes written.
    int adpcm_coder(short* in, char* out, long count, adpcm_state* state);

    // One code with this block's difference rule.
    static int decodeCode(int code, int& predictor, int& index);
};
