// The file index request.
#include "ReqFileIndex.h"

#include "KeswinCodes.h"

#include <QtEndian>

#include <cstring>

namespace KESWIN {

// The last byte of the array stays zero, so the text is terminated even when it is cut. Null gives
// an empty text with a textLength of 1.
void ReqFileIndex::setText(const char* value)
{
    std::memset(text, 0, sizeof text);
    if (value)
        std::strncpy(text, value, sizeof text - 1);
    textLength = static_cast<quint16>(std::strlen(text) + 1);
}

// The 1 is the NUL; the 19 is the header (12), the text length (2), the channel (1) and the date
// (4).
int ReqFileIndex::serializedSize() const
{
    return static_cast<int>(strnlen(text, sizeof text - 1)) + 1 + 19;
}

int ReqFileIndex::serialize(char* out)
{
    // Counted again because the text is a public field that can change without setText(). For "ab"
    // it is 3, the body length 10 and the packet 22 bytes.
    textLength = static_cast<quint16>(strnlen(text, sizeof text - 1) + 1);
    code = REQ_FILE_INDEX;
    status = 0;
    length = textLength + 7u;
    char* p = out + PacketHeader::serialize(out);
    qToBigEndian<quint16>(textLength, p);
    p += 2;
    std::memcpy(p, text, textLength - 1u);
    p[textLength - 1] = '\0';
    p += textLength;
    *p++ = static_cast<char>(channel);
    qToBigEndian<qint32>(date, p);
    return textLength + 19;
}

} // namespace KESWIN
