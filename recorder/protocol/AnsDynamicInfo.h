// The dynamic information answer: recorder state, two texts, five numbers of which the last is
// the oldest recorded date, and the storage entries.
#pragma once

#include "KESWIN.h"

#include <cstddef>
#include <string>
#include <vector>

namespace KESWIN {

class AnsDynamicInfo : public PacketHeader
{
public:
    class STORAGE_INFO
    {
    public:
        virtual ~STORAGE_INFO() = default;
        quint8 bytes[4] = {};
        quint32 value1 = 0;
        quint32 value2 = 0;
        std::string text1;
        std::string text2;
    };

    quint8 byte0 = 0;
    quint8 byte1 = 0;
    quint32 value2 = 0;
    quint8 bytes6[5] = {};
    std::string text1;
    std::string text2;
    quint32 values[5] = {};
    std::vector<STORAGE_INFO> storage;

    // The oldest recorded date, yyyymmdd; 0 before any answer.
    int oldestDate() const { return static_cast<int>(values[4]); }

    // Reads a whole body. Returns the bytes consumed, or -1 when the body is shorter than its
    // layout; the object is then left as it was.
    int parse(const char* body, std::size_t size);
};

} // namespace KESWIN
