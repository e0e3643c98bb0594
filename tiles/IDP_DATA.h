// Live sensor values that the display tab hands to a tile's information panel.
#pragma once

#include <QString>

struct IDP_DATA
{
    enum TYPE : int { PLATE = 3, THERMAL = 4, ENV_SENSOR = 5, GPS = 6 };

    int type = 0;
    int next = 0;
    QString plateText;
    QString plateTypeText;
    float thermalAvg = 0;   // degrees Celsius
    float thermalMax = 0;
    float thermalMin = 0;
    float temperature = 0;
    float humidity = 0;
    float tvoc = 0;
    float co2 = 0;
    float pm2_5 = 0;
    float pm10 = 0;
    QString latitude;
    QString longitude;
};
