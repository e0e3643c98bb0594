// An analysis event raised by a tile (motion start and stop) for the display tab to record.
#pragma once

#include <QMetaType>

#include <string>

struct IDP_AI_DATA
{
    enum KIND : int { MOTION_START = 0, MOTION_STOP = 1, ANALYSIS_RESULT = 2 };

    int kind = MOTION_START;
    int value1 = -1;
    int value2 = -1;
    std::string text;
    int value3 = 0;
    int area[4] = {-1, -1, -1, -1};
    int siteId = 0;
    int channel = -1;
    unsigned char* data = nullptr; // analysis results only; the receiver frees it with delete[]
    int value4 = -1;
};

Q_DECLARE_METATYPE(IDP_AI_DATA)
