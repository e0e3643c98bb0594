// Records that the recorder connection hands to its owners through the callbacks of its
// parameter record. Each lives on the caller's stack for one call; the callee copies what it keeps.
#pragma once

#include "CALENDARDATA.h"

#include <cstdint>

// The outcome of a successful login.
struct LOGIN_RESULT
{
    uint8_t success = 0;
    int16_t channelCount = 0;
    uint8_t flag = 0;
    uint64_t permMask1 = 0; // bit n = channel n
    uint64_t permMask2 = 0;
    uint64_t permMask3 = 0;
    uint64_t permMask4 = 0; // channels 0 to 31 only; its low 32 bits are the user's permission word
    uint8_t trailer = 0;
};

// One recorded file of a recorder (also filled from an FTP listing).
struct FILE_INDEX
{
    int channel = 0;
    int date = 0;  // yyyymmdd
    int time = 0;  // hhmmss, start of the file
    uint8_t flag = 0; // non-zero: the file is named with D, zero: with S
    uint32_t size = 0;
    char name[256] = {};
    char path[256] = {};
};

// Who the recorder is: from the public information or the recorder information answer.
struct RECORDER_IDENTITY
{
    int kind = 0;
    char host[128] = {};
    char text1[32] = {};
    char mac[24] = {};
    char text2[64] = {};
    int value1 = 0;
    int value2 = 0;
    char version[64] = {};
    int port = 0;
};

// The recorder's clock as a health or recorder information answer gives it.
struct RECORDER_STATUS
{
    char text1[128] = {};
    char host[128] = {};
    char dateTime[32] = {}; // "%02d/%02d/%04d %02d:%02d:%02d": month, day, year, hour, minute, second
    char text2[128] = {};
    int siteId = 0;
};

// Whether any channel of the recorder raised a notice.
struct RECORDER_NOTICE
{
    char text1[128] = {};
    char host[128] = {};
    uint8_t flag = 0;
    int value = -1;
    int siteId = 0;
};
