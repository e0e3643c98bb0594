// The login answer of recorders with up to 32 channels.
#pragma once

#include "KESWIN.h"

#include <cstddef>
#include <string>
#include <vector>

class CReplyReader;

namespace KESWIN {

class AnsLogin : public PacketHeader
{
public:
    static constexpr int CHANNELS = 32;
    static constexpr std::size_t TEXT_SIZE = 256; // longest channel text kept

    struct CHANNEL_RECORD
    {
        quint32 value1 = 0;
        quint32 value2 = 0;
        quint8 byte1 = 0;
        quint8 byte2 = 0;
    };

    qint16 channelCount = 0;
    quint8 flag = 0;
    quint64 permMask[4] = {}; // bit n = channel n
    CHANNEL_RECORD records[CHANNELS];
    std::vector<std::string> channelTexts[CHANNELS];
    quint8 trailer = 0;

    // Reads a whole body. Returns the bytes consumed, or -1 when the body is shorter than its
    // layout; the object is then left as it was.
    int parse(const char* body, std::size_t size);

    // A 4-byte permission bitmap: bit 7 - b of byte j stands for channel 8j + b.
    static quint64 bitmapMask(const char* bytes);
    // One channel's text list: u8 count, then texts of u16 length. Texts are cut to TEXT_SIZE
    // bytes; with a null list the texts are only skipped.
    static bool readTextList(CReplyReader& in, std::vector<std::string>* list);
};

} // namespace KESWIN
