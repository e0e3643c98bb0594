#include "VideoStreamKind.h"

#include "CH264AnnexB.h"

#include <vector>

namespace VideoStreamKind {

namespace {

// A key frame of either codec opens with a parameter set, a delimiter, SEI or the picture itself.
// The H.264 forms are tested first, so a byte that reads as both (an H.264 PPS with nal_ref_idc 1
// is also an HEVC IDR_N_LP header) stays H.264, as every earlier recording was read.
bool opensH264KeyFrame(unsigned char b0)
{
    const int refIdc = (b0 >> 5) & 0x03;
    switch (b0 & 0x1F) {
    case CH264AnnexB::NAL_IDR:
    case CH264AnnexB::NAL_SPS:
    case CH264AnnexB::NAL_PPS:
        return refIdc != 0;
    case CH264AnnexB::NAL_SEI:
    case CH264AnnexB::NAL_AUD:
        return refIdc == 0;
    default:
        return false;
    }
}

bool opensHevcKeyFrame(unsigned char b0, unsigned char b1)
{
    const int type = (b0 >> 1) & 0x3F;
    const int layer = ((b0 & 0x01) << 5) | (b1 >> 3);
    const int temporalIdPlus1 = b1 & 0x07;
    if (layer != 0 || temporalIdPlus1 == 0)
        return false;
    // IRAP pictures 16..21, VPS, SPS, PPS, access unit delimiter, prefix SEI
    return (type >= 16 && type <= 21) || (type >= 32 && type <= 35) || type == 39;
}

} // namespace

Kind ofKeyFrame(const unsigned char* data, size_t length)
{
    if (!data || length == 0)
        return Kind::Unknown;
    std::vector<H264_NAL_UNIT> units;
    CH264AnnexB::split(data, length, units, 1);
    if (units.empty())
        return Kind::Unknown;
    const unsigned char* header = data + units.front().offset;
    if (opensH264KeyFrame(header[0]))
        return Kind::H264;
    if (units.front().size >= 2 && opensHevcKeyFrame(header[0], header[1]))
        return Kind::Hevc;
    return Kind::Unknown;
}

} // namespace VideoStreamKind
