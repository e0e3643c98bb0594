// The device information request.
#include "ReqBypass.h"

#include "KeswinCodes.h"

#include <cstring>

namespace KESWIN {

// Clearing the array and copying at most 2047 bytes keeps its last byte zero, so strlen() stops
// inside it. "abc" gives a textLength of 4, null gives 1.
void ReqBypass::setText(const char* value)
{
    std::memset(text, 0, sizeof text);
    if (value)
        std::strncpy(text, value, sizeof text - 1);
    textLength = static_cast<quint16>(std::strlen(text) + 1);
}

// Counts the text itself, as serialize() does, so both agree even when textLength is out of step.
int ReqBypass::serializedSize() const
{
    return HEADER_SIZE + static_cast<int>(strnlen(text, sizeof text - 1)) + 1;
}

int ReqBypass::serialize(char* out)
{
    const quint32 n = static_cast<quint32>(strnlen(text, sizeof text - 1)) + 1;
    // The header fields must be set before the base class writes the header.
    code = REQ_DEVICE_INFO;
    status = 0;
    length = n;
    PacketHeader::serialize(out);
    std::memcpy(out + HEADER_SIZE, text, n - 1);
    out[HEADER_SIZE + n - 1] = '\0';
    return static_cast<int>(n) + HEADER_SIZE;
}

} // namespace KESWIN
