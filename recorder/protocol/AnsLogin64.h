// The login answer of recorders with more than 32 channels.
#pragma once

#include "AnsLogin.h"

namespace KESWIN {

class AnsLogin64 : public PacketHeader
{
public:
    static constexpr int CHANNELS = 64; // channels beyond these are read but not kept

    qint32 channelCount = 0;
    quint8 flag = 0;
    quint64 permMask[4] = {}; // the first three from the per-channel bytes, the fourth from a bitmap
    std::vector<AnsLogin::CHANNEL_RECORD> records;      // at most CHANNELS
    std::vector<std::vector<std::string>> channelTexts; // at most CHANNELS
    quint8 trailer = 0;

    // Reads a whole body. Returns the bytes consumed, or -1 when the body is shorter than its
    // layout or its channel count cannot fit it; the object is then left as it was.
    int parse(const char* body, std::size_t size);
};

} // namespace KESWIN
