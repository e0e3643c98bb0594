// The codec of a recorded key frame, read from its first NAL unit header: a table of openings of
// both codecs, bytes that read both ways, and payloads that tell nothing.
#include "VideoStreamKind.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs a table of byte sequences through VideoStreamKind::ofKeyFrame and compares each answer with
// the codec expected for it. Each row is independent of the others, and the name identifies it
// when a check fails.
struct Opening {
    const char* name;
    std::vector<unsigned char> bytes;
    VideoStreamKind::Kind kind;
};

} // namespace

TEST(VideoStreamKind, ReadsTheCodecFromTheFirstUnitOfAKeyFrame)
{
    using VideoStreamKind::Kind;
    const Kind h264 = Kind::H264;
    const Kind hevc = Kind::Hevc;
    const Kind none = Kind::Unknown;
    // H.264 keeps the unit type in the low five bits of one byte, HEVC in bits 1 to 6 of the first
    // of two. So 0x28 is type 8 in H.264 and type 20 in HEVC, and the expected answer is H.264;
    // 0x40 is HEVC type 32.
    const std::vector<Opening> table = {
        {"H.264 SPS", {0, 0, 0, 1, 0x67, 0x42, 0x00}, h264},
        {"H.264 SPS, 3-byte start code", {0, 0, 1, 0x27, 0x64}, h264},
        {"H.264 access unit delimiter", {0, 0, 0, 1, 0x09, 0xF0, 0, 0, 0, 1, 0x67, 0x42}, h264},
        {"H.264 IDR slice", {0, 0, 0, 1, 0x65, 0x88}, h264},
        {"H.264 PPS that also reads as an HEVC IDR_N_LP", {0, 0, 0, 1, 0x28, 0x01, 0xCE}, h264},
        {"HEVC VPS", {0, 0, 0, 1, 0x40, 0x01, 0x0C, 0x01}, hevc},
        {"HEVC SPS", {0, 0, 1, 0x42, 0x01, 0x01}, hevc},
        {"HEVC access unit delimiter", {0, 0, 0, 1, 0x46, 0x01, 0x10, 0, 0, 0, 1, 0x40, 0x01}, hevc},
        {"HEVC IDR_W_RADL", {0, 0, 0, 1, 0x26, 0x01, 0xAF}, hevc},
        {"HEVC prefix SEI", {0, 0, 0, 1, 0x4E, 0x01, 0x05}, hevc},
        {"HEVC unit of another layer", {0, 0, 0, 1, 0x40, 0x09, 0x0C}, none},
        {"HEVC header with temporal id 0", {0, 0, 0, 1, 0x40, 0x00, 0x0C}, none},
        {"H.264 non-IDR slice", {0, 0, 0, 1, 0x41, 0x9A}, none},
        {"no start code", {0x67, 0x42, 0x00, 0x1F}, none},
        {"start code only", {0, 0, 0, 1}, none},
        {"forbidden bit set", {0, 0, 0, 1, 0xE7, 0x01}, none},
        {"one byte of an HEVC header", {0, 0, 0, 1, 0x40}, none},
        {"enciphered bytes", {0x3D, 0x91, 0x07, 0xEE, 0x12, 0x00, 0x00, 0x5A}, none},
        {"empty", {}, none},
    };
    for (const Opening& o : table) {
        SCOPED_TRACE(o.name);
        EXPECT_EQ(VideoStreamKind::ofKeyFrame(o.bytes.data(), o.bytes.size()), o.kind);
    }
    // The length is not zero here, so the null pointer itself must lead to the answer, unlike in
    // the empty row.
    EXPECT_EQ(VideoStreamKind::ofKeyFrame(nullptr, 8), none);
}

