// The request that closes several channels at once (multi-sync version 3 and later).
#pragma once

#include "KESWIN.h"

namespace KESWIN {

class ReqCloseSite_sync : public PacketHeader
{
public:
    static constexpr int MAX_CHANNELS = 64;

    quint8 kind = 4;
    qint32 count = 0;
    quint8 channels[MAX_CHANNELS] = {};

    // Appends a channel; false when all 64 places are taken.
    bool add(int channel);
    int serializedSize() const;
    int serialize(char* out) override;

private:
    int usedCount() const; // count limited to the array
};

} // namespace KESWIN
