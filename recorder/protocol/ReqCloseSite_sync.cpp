// The multi-channel close request.
#include "ReqCloseSite_sync.h"

#include "KeswinCodes.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace KESWIN {

// Starts from the limited count, so a count changed from outside cannot lead to a write beyond the
// array.
bool ReqCloseSite_sync::add(int channel)
{
    if (usedCount() >= MAX_CHANNELS)
        return false;
    const int at = usedCount();
    channels[at] = static_cast<quint8>(channel);
    count = at + 1;
    return true;
}

// The count is a public field and may hold anything: -1 is taken as 0, and 100 as 64.
int ReqCloseSite_sync::usedCount() const
{
    return std::clamp<int>(count, 0, MAX_CHANNELS);
}

// 17 is the 12-byte header, the kind byte and the 4-byte count.
int ReqCloseSite_sync::serializedSize() const
{
    return usedCount() + 17;
}

int ReqCloseSite_sync::serialize(char* out)
{
    const int n = usedCount();
    code = REQ_CLOSE_CHANNELS;
    status = 0;
    // The 5 covers kind and count: three channels give a length of 8 and a packet of 20 bytes.
    length = static_cast<quint32>(n) + 5;
    char* p = out + PacketHeader::serialize(out);
    *p++ = static_cast<char>(kind);
    qToBigEndian<qint32>(n, p);
    p += 4;
    std::memcpy(p, channels, static_cast<std::size_t>(n));
    return n + 17;
}

} // namespace KESWIN
