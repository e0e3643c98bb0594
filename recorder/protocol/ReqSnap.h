// One entry of the snapshot queue. The client writes its body (see CRecorderRequests::snapshot).
#pragma once

#include "KESWIN.h"

namespace KESWIN {

class ReqSnap : public PacketHeader
{
public:
    quint8 third = 0;
    qint32 first = 0;
    qint32 second = 0;
    quint8 zero = 0;
    qint32 flag = 0;  // set to 1 when the request is written
    qint32 three = 3;
};

} // namespace KESWIN
