// One decoded picture as a decode item hands it to the opener's video callback. It lives on the
// decode thread's stack for the call only; image points into a buffer the codec or the thermal
// converter reuses, so a receiver copies what it keeps.
#pragma once

#include <cstdint>
#include <vector>

class ISite;

struct PUSHVIDEO
{
    // One area that motion detection found, in image pixels.
    struct MotionRect
    {
        int32_t kind = 0;
        int32_t id = -1;
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
    };

    ISite* site = nullptr;
    int32_t channel = 0;
    unsigned char* image = nullptr; // RGBA, rows top to bottom, each exactly width * 4 bytes
    void* plane1 = nullptr;         // always null
    void* plane2 = nullptr;
    void* plane3 = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t date = 0;               // yyyymmdd
    int32_t time = 0;               // hhmmss
    int32_t millisecond = 0;
    int32_t streamWidth = 0;        // size the stream declares (0 in a capture)
    int32_t streamHeight = 0;
    int32_t fps = 0;                // 0 in a capture
    int32_t length = 0;             // width * height * 4
    float minTemperature = 0;       // degrees Celsius of a thermal picture, else 0
    float maxTemperature = 0;
    float meanTemperature = 0;
    int32_t thermal = 0;            // 1: a coloured thermal picture
    int32_t overlayArea[4] = {0, 0, 0, 0}; // where a thermal picture goes on the tile
    std::vector<MotionRect> motionRects;
};
