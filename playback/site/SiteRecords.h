// Records a site hands to the callbacks of its opener besides pictures: decoded sound, the
// recorded days of a month, and the records of the recorder roads that no file site produces.
#pragma once

#include "CALENDARDATA.h"

#include <cstdint>

class ISite;

// One decoded block of sound; data belongs to the audio codec and is valid during the call only.
struct _AUDIODATA
{
    unsigned char* data = nullptr;  // signed little-endian PCM
    int32_t length = 0;             // at least 1
    int32_t channels = 0;
    int32_t bitsPerSample = 0;
    int32_t sampleRate = 0;
    int32_t channel = 0;            // the site channel (camera, 0-based)
    ISite* site = nullptr;
};

// Copied whole by the site; no part of the player fills or reads its contents.
struct TIMETABLEDATA
{
    unsigned char bytes[92164] = {};
};
static_assert(sizeof(TIMETABLEDATA) == 92164, "the time table record has a fixed size");

// Records of the recorder roads, passed on to the display grid as they come.
struct SNAPSHOT
{
    uint64_t id1 = 0;
    uint64_t id2 = 0;
    unsigned char extra[16] = {};
    int32_t value = 0;
    unsigned char* image = nullptr;
    int32_t length = 0;
};

struct RECDATEINFO
{
    uint64_t id1 = 0;
    uint64_t id2 = 0;
    unsigned char extra[16] = {};
    int32_t count = 0;
    uint16_t* entries = nullptr;    // count entries
};

// A channel fault of a recorder site: which site and channel, and what went wrong.
struct CHANNEL_ERROR
{
    uint64_t siteId = 0;
    int32_t channel = 0;
    int32_t playback = 0;           // above 0 for a playback site
    int32_t code = 0;
    int32_t subCode = 0;
    int32_t type = 0;               // 2 to 11: which text the views show
};

// Passed on by pointer only.
struct RECORDTABLEINFO;
