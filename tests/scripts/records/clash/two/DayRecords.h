// Planted: the same record as one/DayRecord.h, inside a namespace block that is not named.
#pragma once

#include <cstdint>

extern "C++" {
struct DAY_RECORD
    : public Base
{
    int8_t days[31] = {};
};
}

namespace keep { struct DISTINCT {}; }
