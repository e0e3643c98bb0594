// The public information answer: identifier, five texts, MAC address bytes and seven numbers.
#pragma once

#include "KESWIN.h"

#include <cstddef>
#include <string>

namespace KESWIN {

class AnsPublicInformation : public PacketHeader
{
public:
    quint8 bytes0[8] = {};
    std::string identifier; // up to the first zero byte of its 8 bytes
    std::string text1;
    std::string text2;
    quint32 value = 0;
    std::string text3;
    std::string text4;
    std::string text5;
    quint16 word = 0;
    quint8 mac[6] = {};
    quint32 values[7] = {};

    // Reads a whole body. Returns the bytes consumed, or -1 when the body is shorter than its
    // layout; the object is then left as it was.
    int parse(const char* body, std::size_t size);
};

} // namespace KESWIN
