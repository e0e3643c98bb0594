// Records of recorded streams as the recorder connection hands them to its site.
#pragma once

#include <cstdint>

// One video frame; data is a copy that lives for the call.
struct BACKUPVSTREAM
{
    unsigned char* data = nullptr;
    int length = 0;
    int channel = 0;
    int width = 0;
    int height = 0;
    int date = 0;        // yyyymmdd
    int time = 0;        // hhmmss
    int millisecond = 0;
    int frameType = 0;   // 3 key frame, 2 other
    int spare1 = 0;
    uint8_t spareFlags[3] = {};
    char text1[64] = {};
    char text2[64] = {};
    int spare2 = 0;
    int offset = 0;      // millisecond offset from the start of the recording
    int spare3 = 0;
};

// One audio frame; data points into the reply being handled.
struct BACKUPASTREAM
{
    int audioByte27 = 0;
    int audioWord25 = 0;
    int audioByte28 = 0;
    const unsigned char* data = nullptr;
    int length = 0;
    int channel = 0;
    int kind = 2;
};

// The recorder's time table: one record-type byte per minute, one row per table of the answer.
struct BACKUPTIMETABLEDATA
{
    static constexpr int ROWS = 128;
    static constexpr int MINUTES = 1440;
    int count = 0;
    uint8_t table[ROWS][MINUTES] = {};
};
