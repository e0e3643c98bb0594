// Encodes small synthetic clips with libx264 / libx265 for the codec tests and the benchmark:
// one Annex B access unit per packet, parameter sets in band.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace CodecTestEncoder {

enum class Codec { H264, HEVC };

using AccessUnit = std::vector<uint8_t>;

struct Options
{
    int gop = 0;        // 0: one key frame only
    int bitRate = 0;    // 0: the encoder's constant quality
    int threads = 1;
    int firstFrame = 0; // scene time of the first picture
    std::string preset = "ultrafast";
};

// frames pictures of a moving textured scene; empty when the encoder is missing.
std::vector<AccessUnit> encode(Codec codec, int width, int height, int frames,
                               const Options& options = Options());

// The units one after another, as a raw elementary stream file.
bool writeStream(const std::string& path, const std::vector<AccessUnit>& units);

// NAL unit type of every unit in an access unit, in order.
std::vector<int> nalTypes(Codec codec, const AccessUnit& unit);

// Splits an access unit after its parameter sets: {parameter sets, the rest}.
std::pair<AccessUnit, AccessUnit> splitParameterSets(Codec codec, const AccessUnit& unit);

const char* ffmpegFormat(Codec codec);
const char* name(Codec codec);

} // namespace CodecTestEncoder
