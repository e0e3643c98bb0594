// The recorder information answer: clock, identity, version, MAC text and per-channel state.
#pragma once

#include "KESWIN.h"

#include <cstddef>
#include <string>
#include <vector>

namespace KESWIN {

class AnsDvrInfo : public PacketHeader
{
public:
    static constexpr int MAX_CHANNELS = 32; // entries beyond these are read but not kept

    struct CHANNEL_ENTRY
    {
        std::string text;
        quint8 status[7] = {};
        quint8 bytes[16] = {};
    };

    quint8 byte0 = 0;
    int date = 0;          // yyyymmdd
    int time = 0;          // hhmmss
    qint8 channelCount = 0;
    quint8 bytes10[3] = {}; // the last is the channel state value
    quint32 value13 = 0;
    quint8 bytes17[2] = {};
    quint16 value19 = 0;
    quint8 bytes21[12] = {};
    quint8 version[6] = {}; // the first three are the version numbers
    quint8 byte39 = 0;
    quint8 bytes40[20] = {};
    quint16 port = 0;
    quint16 value62 = 0;
    std::string macText;    // its first 12 characters are the MAC address in hexadecimal
    quint8 byteAfterMac = 0;
    std::string text2;
    quint16 valueAfterText = 0;
    quint8 bytesAfterText[16] = {};
    std::vector<CHANNEL_ENTRY> channels; // at most MAX_CHANNELS
    quint8 trailer[16] = {};

    // Reads a whole body. Returns the bytes consumed, or -1 when the body is shorter than its
    // layout; the object is then left as it was.
    int parse(const char* body, std::size_t size);
};

} // namespace KESWIN
