// The recorded days request.
#include "ReqRecordedInfoMonth.h"

#include "KeswinCodes.h"

#include <QtEndian>

namespace KESWIN {

// Writes the header, the month key and the mask, 12 + 4 + 4 bytes; out must have room for SIZE
// bytes.
int ReqRecordedInfoMonth::serialize(char* out)
{
    code = REQ_RECORDED_MONTH;
    status = 0;
    length = 8;
    char* p = out + PacketHeader::serialize(out);
    qToBigEndian<qint32>(monthKey, p);
    qToBigEndian<qint32>(mask, p + 4);
    return SIZE;
}

} // namespace KESWIN
