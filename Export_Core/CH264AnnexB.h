// Reading of H.264 Annex B byte streams as the recorders store them: NAL units behind 3- and
// 4-byte start codes, and the few sequence parameter set fields a sample entry needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct H264_NAL_UNIT {
    size_t offset = 0; // first byte after the start code (the NAL header)
    size_t size = 0;   // without trailing zero bytes
    int type = 0;      // nal_unit_type
};

class CH264AnnexB
{
public:
    enum NAL_TYPE {
        NAL_SLICE = 1,
        NAL_IDR = 5,
        NAL_SEI = 6,
        NAL_SPS = 7,
        NAL_PPS = 8,
        NAL_AUD = 9,
    };

    // The units of data, in order, at most maxUnits of them. Bytes before the first start code,
    // empty units and units with the forbidden bit set are skipped; nothing is read beyond length.
    static void split(const uint8_t* data, size_t length, std::vector<H264_NAL_UNIT>& units,
                      size_t maxUnits = SIZE_MAX);

    static bool isSlice(int type) { return type >= NAL_SLICE && type <= NAL_IDR; }

    // Chroma format and bit depths of a sequence parameter set (NAL header included); the
    // defaults 1, 8, 8 stay when the unit is too short or of a profile that does not carry them.
    static bool readSpsFormat(const uint8_t* sps, size_t size, int& chromaFormat, int& lumaBits,
                              int& chromaBits);
};
