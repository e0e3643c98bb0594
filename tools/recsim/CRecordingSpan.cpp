// Walks the records of an .ssf file by their length fields, reading only their fixed heads.
#include "CRecordingSpan.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace {

constexpr uint32_t HEADER_TAG = 0xFFFF0000;
constexpr uint32_t FILE_OBJECT_TAG = 0xFFF10000;
constexpr std::size_t PREFIX = 32;

bool readAt(std::ifstream& in, uint64_t at, unsigned char* out, std::size_t n)
{
    in.clear();
    in.seekg(std::streamoff(at));
    return bool(in.read(reinterpret_cast<char*>(out), std::streamsize(n)));
}

uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

long long CRecordingSpan::lastFrameOffsetMs(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return -1;
    in.seekg(0, std::ios::end);
    const uint64_t size = uint64_t(in.tellg());
    unsigned char b[12];
    if (!readAt(in, PREFIX, b, 8) || le32(b) != HEADER_TAG)
        return -1;
    const uint64_t objectsEnd = PREFIX + 8 + uint64_t(le32(b + 4));

    // The format version (in the file object) sets the width of a record's length field.
    int version = -1;
    for (uint64_t at = PREFIX + 8; at + 9 <= objectsEnd;) {
        if (!readAt(in, at, b, 9))
            return -1;
        const uint32_t length = le32(b + 4);
        if (le32(b) == FILE_OBJECT_TAG) {
            version = b[8];
            break;
        }
        if (length < 8)
            return -1;
        at += length;
    }
    if (version < 0)
        return -1;

    const std::size_t lengthField = version < 30 ? 2 : 4;
    long long last = -1;
    for (uint64_t at = objectsEnd; at + lengthField + 5 <= size;) {
        if (!readAt(in, at, b, lengthField + 5))
            break;
        const uint32_t length = lengthField == 2 ? uint32_t(b[0]) | uint32_t(b[1]) << 8 : le32(b);
        // An end mark, a record cut short or bytes that are no record end the walk.
        if (length < lengthField + 5 || at + length > size)
            break;
        last = std::max<long long>(last, int32_t(le32(b + lengthField + 1)));
        at += length;
    }
    return last;
}
