// Packet records of the recorder family: the packet header, the frame record and the stream header
// unit with its property objects. A frame record has the same layout in .ssf files and in the
// recorder's stream replies.
#pragma once

#include "KeswinRecords.h"

#include <QtGlobal>

#include <cstddef>

namespace KESWIN {

class PacketOperation {
public:
    virtual ~PacketOperation();
};

// Code, status and body length, in host order; serialized big-endian.
class PacketHeader : public PacketOperation {
public:
    quint32 code = 0;
    quint32 status = 0;
    quint32 length = 0;

    // Writes the packet into out and returns the bytes written (12 for the header alone).
    virtual int serialize(char* out);
};

class FILE_PROPERTIES_OBJECT : public KeswinRecords::FileProperties<PacketOperation> {};
class VIDEO_EX_PROPERTIES_OBJECT : public KeswinRecords::VideoExProperties<PacketOperation> {};
class AUDIO_PROPERTIES_OBJECT : public KeswinRecords::AudioProperties<PacketOperation> {};
class IFRAME_PROPERTIES_OBJECT
    : public KeswinRecords::BlockProperties<PacketOperation, KeswinRecords::TAG_IFRAME> {};
class EVENT_PROPERTIES_OBJECT
    : public KeswinRecords::BlockProperties<PacketOperation, KeswinRecords::TAG_EVENT> {};
class AUTH_PROPERTIES_OBJECT : public KeswinRecords::AuthProperties<PacketOperation> {};
class DATAUNIT_OBJECT : public KeswinRecords::DataUnit<PacketOperation> {};

// In stream header units the video object carries a block bitmap in place of the first block.
class VIDEO_PROPERTIES_OBJECT : public KeswinRecords::VideoProperties<PacketOperation> {
public:
    // Stream layout: byte 31 (reserved31) of 255 keeps the 255 bytes from offset 32 as block 1;
    // otherwise the u16 at 33 (block1Length) is the bitmap's presence word, block 1 the bitmap of
    // ((width / 16) x (height / 16)) / 8 bytes when that and the word are nonzero, and block 2
    // the length-prefixed block after it. Returns the object length, or -1 when malformed.
    int parse(const char* object, size_t available);
};

class HEADERUNIT : public PacketOperation {
public:
    char prefix[32] = {};
    quint32 tag = 0;
    quint32 length = 0;
    FILE_PROPERTIES_OBJECT fileProperties;
    VIDEO_PROPERTIES_OBJECT videoProperties;
    VIDEO_EX_PROPERTIES_OBJECT videoExProperties;
    AUDIO_PROPERTIES_OBJECT audioProperties;
    IFRAME_PROPERTIES_OBJECT iframeProperties;
    EVENT_PROPERTIES_OBJECT eventProperties;
    AUTH_PROPERTIES_OBJECT authProperties;
    DATAUNIT_OBJECT dataUnit;

    // Parses a stream header unit of size bytes; a password object ends it like an unknown tag.
    // Returns the bytes consumed.
    int parse(const char* unit, size_t size);
};

// One frame record: its fields and owned copies of its blocks and payload.
class REPLY_DATA : public PacketHeader {
public:
    static constexpr quint32 MAX_RECORD_LENGTH = 0x400000;
    static constexpr quint32 END_MARK = 0xFFFA0000u;
    static constexpr int INVALID = -1;

    quint8 channel = 0;
    quint8 kind = 255;               // 0 stream header unit, 1 frame record, 255 nothing
    quint32 recordLength = 0;        // L, these 4 bytes included
    quint8 flags = 0;                // bits 0-2 stream, bit 6 extra fields, bit 7 key frame
    qint32 timeOffset = 0;           // milliseconds from the file start
    quint8 extraByte = 0;
    qint32 extraValue = 0;
    quint8 n = 0;
    quint8 nByte1 = 0;
    quint8 nByte2 = 0;
    quint16 nWord = 0;
    quint8 blockALength = 0;
    KeswinRecords::Bytes blockA;
    quint8 blockBLength = 0;
    KeswinRecords::Bytes blockB;
    KeswinRecords::Bytes payload;
    quint32 payloadLength = 0;
    HEADERUNIT header;               // stays empty for records read from files

    int streamNumber() const { return flags & 0x07; }
    bool keyFrame() const { return (flags & 0x80) != 0; }

    // Parses one whole record of at most size bytes. Returns L; 0 for a length field of 0 (end of
    // the records); INVALID when L is above MAX_RECORD_LENGTH (the end mark included), shorter than
    // the record's fixed header, or longer than size.
    int parse(const unsigned char* record, size_t size);
};

} // namespace KESWIN
