// Planted: the same record as two/DayRecord.h with other members.
#pragma once

struct DAY_RECORD
{
    int count = 0;
    unsigned char days[31] = {};
};
