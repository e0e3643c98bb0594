// A recorded date and time as the recorder answers it (first or last recorded time).
#pragma once

#include "KESWIN.h"

#include <cstddef>

namespace KESWIN {

class AnsDateTime : public PacketHeader
{
public:
    int date = 0; // yyyymmdd
    int time = 0; // hhmmss

    // Reads u32 date and u32 time; -1 when the body is shorter, leaving the object as it was.
    int parse(const char* body, std::size_t size);
};

} // namespace KESWIN
