// One video frame as a media source delivers it: the record's payload and the stream facts the
// decode item needs. The reader that made it owns it; a receiver that keeps it takes a copy.
#pragma once

#include <cstdint>
#include <string>

struct READVSTREAM
{
    enum : unsigned int {
        FLAG_KEY_FRAME = 0x01,
        FLAG_H264 = 0x02,
        FLAG_HEVC = 0x04,
        FLAG_THERMAL = 0x20,
    };

    unsigned char* data = nullptr; // owned, array new
    unsigned int length = 0;
    int channel = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    int date = 0;                  // yyyymmdd
    int time = 0;                  // hhmmss
    int millisecond = 0;
    unsigned int flags = 0;
    int reserved = 0;
    unsigned char reservedByte = 0;
    unsigned char isCopy = 0;      // 1 in every copy
    unsigned char keyFrame = 0;
    std::string title;
    std::string extraText;
    int reserved2 = 0;
    int timeOffset = 0;            // milliseconds from the file's start time
    int fps = 0;
    int fps2 = 0;
    unsigned char encryptType = 0; // 19: the first 32 payload bytes of a key frame are enciphered
    unsigned int encryptInfo = 0;
    std::uint64_t codecContext = 0;
    float minTemperature = 0;
    float maxTemperature = 0;
    float meanTemperature = 0;
    std::uint32_t overlayValue1 = 0;
    std::uint32_t overlayValue2 = 0;
    std::uint32_t overlayValue3 = 0;
    std::uint32_t overlayValue4 = 0;

    READVSTREAM() = default;
    // A deep copy with its own payload, marked as a copy.
    READVSTREAM(const READVSTREAM& other);
    READVSTREAM& operator=(const READVSTREAM& other);
    virtual ~READVSTREAM();

    // Replaces the payload with a copy of bytes.
    void setData(const unsigned char* bytes, unsigned int size);
};
