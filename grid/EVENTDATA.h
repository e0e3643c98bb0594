// An event or metadata record of one site and channel as sites report it to the display tab.
// Texts are byte strings of UTF-8; fields the system only carries keep neutral names.
#pragma once

#include "XML_EVENTDATA.h"

#include <cstdint>
#include <string>

struct EVENTDATA
{
    enum DATA_TYPE : int { DATA_METADATA = 3, DATA_ANALYSIS = 4 };
    enum SOURCE : int { SOURCE_ANALYSIS = 2 };
    enum CODE : int {
        MOTION_ON = 0,
        MOTION_OFF = 1,
        SENSOR_ON = 2,
        SENSOR_OFF = 3,
        VIDEO_IN = 7,
        VIDEO_LOSS = 8,
        PANIC_ON = 9,
        PANIC_OFF = 10,
        NO_CHANNEL = 13,
        TEXT_PAIR = 51,
        ANALYSIS_BASE = 56,     // + the kind of the view's analysis event
        NO_DATA = 76,
        NO_DATA2 = 79,
        RECORD_TAG_FIRST = 80,  // "[C]" .. "[M+S]"
        RECORD_TAG_LAST = 85,
        META_THERMAL = 86,
        META_ENV_SENSOR = 87,
        META_GPS = 88,
    };
    static constexpr int VALUE_COUNT = 8;
    static constexpr int TEXT_COUNT = 5;

    EVENTDATA() = default;
    EVENTDATA(const EVENTDATA&) = default;
    EVENTDATA& operator=(const EVENTDATA&) = default;
    virtual ~EVENTDATA() = default;

    uint64_t siteId = 0;
    uint64_t extraId = 0;
    int32_t dataType = 0;       // DATA_TYPE; 0 or less: overlays only set the views' event state
    std::string siteName;
    std::string siteAddress;
    int32_t sitePort = 0;
    std::string siteMac;        // views are found by it, without regard to case
    std::string siteUser;
    std::string extraText1;
    int32_t eventCode = -1;     // CODE
    int32_t eventSource = 0;
    int32_t param1 = -1;
    int32_t param2 = -1;
    int32_t param3 = 0;
    int32_t channel = -1;       // 0-based
    std::string extraText2;
    int32_t values[VALUE_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1}; // [0]: object id of an analysis event
    std::string texts[TEXT_COUNT];                                   // [3]: text of an analysis event
    int32_t param4 = 0;
    int32_t param5 = 0;
    XML_EVENTDATA xml;
};
