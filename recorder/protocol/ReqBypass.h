// The device information request: a text and its NUL (the u16 length is not sent).
#pragma once

#include "KESWIN.h"

namespace KESWIN {

class ReqBypass : public PacketHeader
{
public:
    static constexpr int TEXT_SIZE = 2048;

    quint16 textLength = 0;
    char text[TEXT_SIZE] = {};

    // Copies the text, cut to 2047 bytes.
    void setText(const char* value);
    int serializedSize() const;
    int serialize(char* out) override;
};

} // namespace KESWIN
