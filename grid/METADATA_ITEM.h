// One reading a site reports with an event: a thermal measurement, an air-quality measurement,
// a position fix or a pair of texts. Which fields count follows from the event's code.
#pragma once

#include <cstdint>
#include <string>

// A 32-bit slot of a reading block; each index holds either an int or a float.
union METADATA_VALUE
{
    int32_t i;
    float f;
};

struct METADATA_ITEM
{
    // Indexes into the blocks.
    enum BLOCK1 : int { THERMAL_REGION = 3, THERMAL_TYPE = 19 };
    enum BLOCK2 : int {
        THERMAL_STATUS = 0,
        THERMAL_VALUE = 1,
        THERMAL_MAX = 2,
        THERMAL_MIN = 3,
        THERMAL_AVG = 4,
        ENV_TEMPERATURE = 23,
        ENV_HUMIDITY = 24,
        ENV_TVOC = 25,
        ENV_CO2 = 26,
        ENV_PM2_5 = 27,
        ENV_PM10 = 28,
        GPS_VALID = 29,
        GPS_LATITUDE = 30,
        GPS_LONGITUDE = 31,
        GPS_SPEED = 32,
    };
    static constexpr int BLOCK1_SIZE = 22;
    static constexpr int BLOCK2_SIZE = 33;

    int64_t key1 = 0;
    int64_t key2 = 0;
    std::string text1;
    int64_t key3 = 0;
    int64_t key4 = 0;
    std::string text2;
    std::string text3;
    std::string label1;         // first text of a text-pair reading
    std::string text4;
    int64_t key5 = 0;
    std::string label2;         // second text of a text-pair reading
    METADATA_VALUE block1[BLOCK1_SIZE] = {};
    std::string text5;
    METADATA_VALUE block2[BLOCK2_SIZE] = {};
    std::string positionTime;   // time text of a position fix
    int32_t satellites = 0;
};
