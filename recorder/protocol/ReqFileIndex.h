// The file index request for one channel and day.
#pragma once

#include "KESWIN.h"

namespace KESWIN {

class ReqFileIndex : public PacketHeader
{
public:
    static constexpr int TEXT_SIZE = 256;

    quint16 textLength = 1;
    char text[TEXT_SIZE] = {}; // the client always sends it empty
    quint8 channel = 0;
    qint32 date = 0;           // yyyymmdd

    void setText(const char* value); // cut to 255 bytes
    int serializedSize() const;
    int serialize(char* out) override;
};

} // namespace KESWIN
