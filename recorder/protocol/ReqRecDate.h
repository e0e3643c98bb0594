// One entry of the record-date queue; only year and month go on the wire.
#pragma once

#include "KESWIN.h"

namespace KESWIN {

class ReqRecDate : public PacketHeader
{
public:
    static constexpr int SIZE = 16;

    qint16 year = 0;
    qint16 month = 0;
    qint32 kind = 0;
    qint32 third = 0;
    qint32 date = 0;
    qint32 second = 0;

    int serialize(char* out) override;
};

} // namespace KESWIN
