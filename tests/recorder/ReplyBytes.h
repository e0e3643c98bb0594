// Builds reply bytes as a recorder writes them: big-endian packet headers and bodies, and the
// little-endian stream header units and frame records inside stream replies.
#pragma once

#include "KESWIN.h"

#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class Body
{
public:
    Body& u8(uint32_t v)
    {
        bytes.push_back(uint8_t(v));
        return *this;
    }
    Body& u16(uint32_t v) { return u8(v >> 8).u8(v); }
    Body& u32(uint32_t v) { return u16(v >> 16).u16(v); }
    Body& fill(std::size_t n, uint8_t v = 0)
    {
        bytes.insert(bytes.end(), n, v);
        return *this;
    }
    Body& raw(const std::vector<uint8_t>& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    Body& text(const std::string& t)
    {
        bytes.insert(bytes.end(), t.begin(), t.end());
        return *this;
    }
    // Little-endian numbers, as in stream units.
    Body& le16(uint32_t v) { return u8(v).u8(v >> 8); }
    Body& le32(uint32_t v) { return le16(v).le16(v >> 16); }
    std::vector<uint8_t> bytes;
};

inline std::vector<uint8_t> packet(uint32_t code, uint32_t status, const std::vector<uint8_t>& body)
{
    Body b;
    b.u32(code).u32(status).u32(uint32_t(body.size()));
    b.bytes.insert(b.bytes.end(), body.begin(), body.end());
    return b.bytes;
}

struct StreamStart
{
    int year = 2024, month = 1, day = 5, hour = 23, minute = 59, second = 30;
    int minuteOffset = 0;
    int videoStream = 1, width = 640, height = 480;
    int audioStream = 2, sampleRate = 800, bits = 16, channels = 1;
};

// A stream header unit: leading block, header word, file, video and audio properties, data unit.
inline std::vector<uint8_t> streamHeaderUnit(const StreamStart& s)
{
    KESWIN::FILE_PROPERTIES_OBJECT file;
    file.minuteOffset = qint16(s.minuteOffset);
    file.year = quint16(s.year);
    file.month = quint8(s.month);
    file.day = quint8(s.day);
    file.hour = quint8(s.hour);
    file.minute = quint8(s.minute);
    file.second = quint8(s.second);
    std::vector<uint8_t> fileBytes(size_t(file.serializedSize()));
    file.serialize(reinterpret_cast<char*>(fileBytes.data()));

    Body video; // the stream layout: no bitmap, an empty trailing block
    video.le32(0xFFF20000u).le32(36).fill(16).u8(uint32_t(s.videoStream)).u8(0);
    video.le16(uint32_t(s.width)).le16(uint32_t(s.height)).u8(0).u8(0).u8(0).le16(0).u8(0);

    KESWIN::AUDIO_PROPERTIES_OBJECT audio;
    audio.streamNumber = quint8(s.audioStream);
    audio.sampleRate = quint16(s.sampleRate);
    audio.bitsPerSample = quint8(s.bits);
    audio.channels = quint8(s.channels);
    std::vector<uint8_t> audioBytes(size_t(audio.serializedSize()));
    audio.serialize(reinterpret_cast<char*>(audioBytes.data()));

    Body objects;
    objects.raw(fileBytes).raw(video.bytes).raw(audioBytes).le32(0xFFF60000u).le32(0);
    Body unit;
    unit.fill(32).le32(0xFFFF0000u).le32(uint32_t(objects.bytes.size())).raw(objects.bytes);
    return unit.bytes;
}

// A frame record: length, flags (stream in bits 0 to 2, bit 7 key frame), millisecond offset,
// no optional blocks, then the payload.
inline std::vector<uint8_t> frameRecord(int stream, bool key, int32_t offsetMs, const std::vector<uint8_t>& payload)
{
    Body b;
    b.le32(uint32_t(11 + payload.size())).u8(uint32_t(stream) | (key ? 0x80u : 0u)).le32(uint32_t(offsetMs));
    b.u8(0).u8(0).raw(payload);
    return b.bytes;
}

// The body of a stream reply: channel, kind (0 header unit, 1 frame record), the unit.
inline std::vector<uint8_t> streamUnit(int channel, int kind, const std::vector<uint8_t>& unit)
{
    return Body().u8(uint32_t(channel)).u8(uint32_t(kind)).raw(unit).bytes;
}
