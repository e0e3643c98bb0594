// The record date request.
#include "ReqRecDate.h"

#include "KeswinCodes.h"

#include <QtEndian>

namespace KESWIN {

// Writes the header and two 16-bit numbers, hence length 4; out must have room for SIZE bytes.
int ReqRecDate::serialize(char* out)
{
    code = REQ_RECORD_DATE;
    status = 0;
    length = 4;
    char* p = out + PacketHeader::serialize(out);
    qToBigEndian<qint16>(year, p);
    qToBigEndian<qint16>(month, p + 2);
    return SIZE;
}

} // namespace KESWIN
