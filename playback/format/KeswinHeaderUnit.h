// Walk over the tagged objects of a header unit, shared by the file header (KESWIN_STRUCTURE) and
// the recorder's stream header unit (KESWIN). Private to the playback library.
#pragma once

#include "KeswinRecords.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace KeswinRecords {

// Parses from offset 0 of buffer (size bytes readable) and returns the offset at which parsing
// stopped: after the data unit, or at the first unknown tag or malformed object. The header tag
// narrows the readable range to the N bytes it announces. authEnds: the stream form, in which a
// password object ends the unit like an unknown tag.
template <class Unit>
int parseHeaderUnit(Unit& unit, const char* buffer, size_t size, bool authEnds)
{
    unit = Unit();
    if (!buffer)
        return 0;
    std::memcpy(unit.prefix, buffer, std::min<size_t>(size, sizeof unit.prefix));
    if (size < sizeof unit.prefix)
        return static_cast<int>(size);

    size_t limit = size;
    size_t p = sizeof unit.prefix;
    for (;;) {
        if (p + 8 > limit)
            return static_cast<int>(p);
        const char* at = buffer + p;
        const quint32 tag = qFromLittleEndian<quint32>(at);
        int used = -1;
        switch (tag) {
        case TAG_HEADER:
            unit.tag = tag;
            unit.length = qFromLittleEndian<quint32>(at + 4);
            limit = std::min<size_t>(size, p + 8 + static_cast<size_t>(unit.length));
            used = 8;
            break;
        case TAG_FILE: used = unit.fileProperties.parse(at, limit - p); break;
        case TAG_VIDEO: used = unit.videoProperties.parse(at, limit - p); break;
        case TAG_VIDEO_EX: used = unit.videoExProperties.parse(at, limit - p); break;
        case TAG_AUDIO: used = unit.audioProperties.parse(at, limit - p); break;
        case TAG_IFRAME: used = unit.iframeProperties.parse(at, limit - p); break;
        case TAG_EVENT: used = unit.eventProperties.parse(at, limit - p); break;
        case TAG_AUTH:
            if (authEnds)
                return static_cast<int>(p);
            used = unit.authProperties.parse(at, limit - p);
            break;
        case TAG_DATAUNIT:
            unit.dataUnit.parse(at, limit - p);
            return static_cast<int>(p + 8);
        default:
            return static_cast<int>(p);
        }
        if (used <= 0)
            return static_cast<int>(p); // malformed object: the header ends before it
        p += static_cast<size_t>(used);
    }
}

template <class Unit>
int serializedHeaderSize(const Unit& unit)
{
    int size = 40 + 8;
    if (unit.fileProperties.length) size += unit.fileProperties.serializedSize();
    if (unit.videoProperties.length) size += unit.videoProperties.serializedSize();
    if (unit.audioProperties.length) size += unit.audioProperties.serializedSize();
    if (unit.iframeProperties.length) size += unit.iframeProperties.serializedSize();
    if (unit.eventProperties.length) size += unit.eventProperties.serializedSize();
    if (unit.authProperties.length) size += unit.authProperties.serializedSize();
    if (unit.videoExProperties.length) size += unit.videoExProperties.serializedSize();
    return size;
}

// Writes prefix, header tag, the stored N, every present object (stored length not 0) in the
// order file, video, audio, key frame, event, password, extended video, and the data unit last.
template <class Unit>
int serializeHeaderUnit(const Unit& unit, char* out)
{
    std::memcpy(out, unit.prefix, sizeof unit.prefix);
    qToLittleEndian<quint32>(unit.tag ? unit.tag : quint32(TAG_HEADER), out + 32);
    qToLittleEndian<quint32>(unit.length, out + 36);
    int p = 40;
    if (unit.fileProperties.length) p += unit.fileProperties.serialize(out + p);
    if (unit.videoProperties.length) p += unit.videoProperties.serialize(out + p);
    if (unit.audioProperties.length) p += unit.audioProperties.serialize(out + p);
    if (unit.iframeProperties.length) p += unit.iframeProperties.serialize(out + p);
    if (unit.eventProperties.length) p += unit.eventProperties.serialize(out + p);
    if (unit.authProperties.length) p += unit.authProperties.serialize(out + p);
    if (unit.videoExProperties.length) p += unit.videoExProperties.serialize(out + p);
    p += unit.dataUnit.serialize(out + p);
    return p;
}

} // namespace KeswinRecords
