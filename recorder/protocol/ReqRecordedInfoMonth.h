// The request for the recorded days of one month.
#pragma once

#include "KESWIN.h"

namespace KESWIN {

class ReqRecordedInfoMonth : public PacketHeader
{
public:
    static constexpr int SIZE = 20;

    qint32 monthKey = 0;       // yyyymm01, or yyyymm00 from the record-date queue
    qint32 mask = 0x0000FFFF;

    explicit ReqRecordedInfoMonth(qint32 key = 0) : monthKey(key) {}
    int serialize(char* out) override;
};

} // namespace KESWIN
