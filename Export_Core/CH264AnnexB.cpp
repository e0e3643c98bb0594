// NAL unit splitting and sequence parameter set fields of H.264 Annex B streams.
#include "CH264AnnexB.h"

#include <cstring>

namespace {

// Position of the next 00 00 01 at or after from, or n.
size_t findStartCode(const uint8_t* d, size_t from, size_t n)
{
    size_t k = from + 2;
    while (k < n) {
        const void* hit = std::memchr(d + k, 1, n - k);
        if (!hit)
            return n;
        k = static_cast<size_t>(static_cast<const uint8_t*>(hit) - d);
        if (d[k - 1] == 0 && d[k - 2] == 0)
            return k - 2;
        ++k;
    }
    return n;
}

// Exp-Golomb reader over an RBSP (emulation prevention bytes already removed).
class BitReader
{
public:
    BitReader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    bool ok() const { return !m_overrun; }
    unsigned bit()
    {
        if (m_pos >= m_bytes.size() * 8) {
            m_overrun = true;
            return 0;
        }
        const unsigned b = (m_bytes[m_pos / 8] >> (7 - m_pos % 8)) & 1u;
        ++m_pos;
        return b;
    }
    unsigned bits(int n)
    {
        unsigned v = 0;
        while (n-- > 0)
            v = (v << 1) | bit();
        return v;
    }
    unsigned ue()
    {
        int zeros = 0;
        while (!bit()) {
            if (m_overrun || ++zeros > 31) {
                m_overrun = true;
                return 0;
            }
        }
        return ((1u << zeros) - 1) + bits(zeros);
    }

private:
    const std::vector<uint8_t>& m_bytes;
    size_t m_pos = 0;
    bool m_overrun = false;
};

bool hasChromaFields(unsigned profile)
{
    switch (profile) {
    case 100: case 110: case 122: case 244: case 44: case 83: case 86: case 118: case 128:
    case 138: case 139: case 134: case 135:
        return true;
    default:
        return false;
    }
}

} // namespace

void CH264AnnexB::split(const uint8_t* data, size_t length, std::vector<H264_NAL_UNIT>& units,
                        size_t maxUnits)
{
    units.clear();
    if (!data || length < 4)
        return;
    size_t code = findStartCode(data, 0, length);
    while (code < length && units.size() < maxUnits) {
        const size_t start = code + 3;
        const size_t next = findStartCode(data, start, length);
        // A NAL unit never ends in a zero byte: zeros before a start code belong to the byte
        // stream (the first byte of a 4-byte start code, or trailing zero bytes).
        size_t end = next;
        while (end > start && data[end - 1] == 0)
            --end;
        if (end > start && !(data[start] & 0x80)) {
            H264_NAL_UNIT unit;
            unit.offset = start;
            unit.size = end - start;
            unit.type = data[start] & 0x1f;
            units.push_back(unit);
        }
        code = next;
    }
}

bool CH264AnnexB::readSpsFormat(const uint8_t* sps, size_t size, int& chromaFormat, int& lumaBits,
                                int& chromaBits)
{
    chromaFormat = 1;
    lumaBits = 8;
    chromaBits = 8;
    if (!sps || size < 4 || (sps[0] & 0x1f) != NAL_SPS)
        return false;
    // Enough of the RBSP for the fields read here.
    std::vector<uint8_t> rbsp;
    const size_t limit = size < 64 ? size : 64;
    int zeros = 0;
    for (size_t i = 1; i < limit; ++i) {
        if (zeros >= 2 && sps[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = sps[i] == 0 ? zeros + 1 : 0;
        rbsp.push_back(sps[i]);
    }
    BitReader r(rbsp);
    const unsigned profile = r.bits(8);
    r.bits(16); // constraint flags and level
    r.ue();     // seq_parameter_set_id
    if (!hasChromaFields(profile))
        return r.ok();
    const unsigned chroma = r.ue();
    if (chroma == 3)
        r.bit();
    const unsigned luma = r.ue();
    const unsigned chromaDepth = r.ue();
    if (!r.ok() || chroma > 3 || luma > 6 || chromaDepth > 6)
        return false;
    chromaFormat = static_cast<int>(chroma);
    lumaBits = static_cast<int>(luma) + 8;
    chromaBits = static_cast<int>(chromaDepth) + 8;
    return true;
}
