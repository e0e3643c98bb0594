// Test input: short H.264 clips encoded with libx264, as Annex B frames the way a recorder
// stores them, and the same pictures as RGBA for the AVI writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace exporttest {

struct ClipOptions {
    int width = 96;
    int height = 64;
    int frames = 30;
    int gop = 10;
    int slices = 1;
    bool aud = false;        // an access unit delimiter before each picture
    bool yuv444 = false;     // High 4:4:4 instead of 4:2:0
    int seed = 0;            // changes the pictures
};

struct CodedFrame {
    std::vector<std::vector<uint8_t>> nals; // NAL units without start codes
    std::vector<uint8_t> raw;               // the packet as libx264 gave it
    bool key = false;
};

enum class StartCodes {
    AsEncoded,     // as libx264 writes them (4 bytes before parameter sets and the first slice)
    AllThree,      // 00 00 01 everywhere
    AllFour,       // 00 00 00 01 everywhere
    TrailingZeros, // 4-byte codes with two zero bytes after every unit
    // 3-byte codes, and the parameter sets of the last key frame before every other frame too
    // (cameras that repeat them on each picture)
    ParameterSetsEverywhere,
};

class H264Clip
{
public:
    static std::vector<CodedFrame> encode(const ClipOptions& options);
    // The frame as an Annex B byte stream; parameterSets are put first when given.
    static std::vector<uint8_t> annexB(const CodedFrame& frame, StartCodes codes,
                                       const std::vector<std::vector<uint8_t>>& parameterSets = {});
    // The RGBA picture number index of a clip of the given size (a pattern that moves).
    static std::vector<uint8_t> picture(int width, int height, int index, int seed);
    // Splits an Annex B packet; written apart from the code under test on purpose.
    static std::vector<std::vector<uint8_t>> splitNals(const uint8_t* data, size_t size);
};

} // namespace exporttest
