// The recorded days of one month, as a recorder answers them and as a site keeps them. One
// record for the file site and the recorder connection alike: both hand it through callbacks
// of the same type into the backup tool.
#pragma once

#include <cstdint>

struct CALENDARDATA
{
    int32_t count = 0;           // 1 from a recorder; the camera count a file site returns
    unsigned char days[31] = {}; // entry d - 1 non-zero: recordings on day d
    int32_t monthKey = 0;        // yyyymm01
};
