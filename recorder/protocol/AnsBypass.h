// The device information answer: its body is the recorder's text.
#pragma once

#include "KESWIN.h"

#include <QString>

#include <cstddef>

namespace KESWIN {

class AnsBypass : public PacketHeader
{
public:
    static constexpr std::size_t MAX_TEXT = 2048;

    QString text; // upper case

    // Takes at most MAX_TEXT bytes up to the first zero byte, one Latin-1 character each, and
    // converts them to upper case. Returns the bytes taken.
    int parse(const char* body, std::size_t size);
};

} // namespace KESWIN
