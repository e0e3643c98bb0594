// Field layouts of the tagged property objects of a recording header. The same objects appear in
// .ssf file headers (namespace KESWIN_STRUCTURE) and in the recorder's stream header units
// (namespace KESWIN); both namespaces derive their classes from these templates.
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

namespace KeswinRecords {

using Bytes = std::vector<unsigned char>;

// Tags of the header, compared as whole 32-bit values.
enum : quint32 {
    TAG_HEADER = 0xFFFF0000u,
    TAG_FILE = 0xFFF10000u,
    TAG_VIDEO = 0xFFF20000u,
    TAG_AUDIO = 0xFFF30000u,
    TAG_IFRAME = 0xFFF40000u,
    TAG_EVENT = 0xFFF50000u,
    TAG_DATAUNIT = 0xFFF60000u,
    TAG_AUTH = 0xFFF80000u,
    TAG_VIDEO_EX = 0xFFF90000u,
};

// Largest header (prefix, header tag, N and all objects) that readers accept.
constexpr int MAX_HEADER_SIZE = 1024;
constexpr int MAX_HEADER_LENGTH = MAX_HEADER_SIZE - 40; // N

// Each parse takes the object's bytes and how many of them may be read; it returns the object's
// length, or -1 when the object is shorter than its fixed part, reaches past the bytes given, or
// its inner lengths overrun it. A failed parse leaves the object unchanged.
// Each serialize writes the object at its stored length (zero-filling what its fields do not
// cover) and returns that length; serializedSize() tells how much room it needs.

template <class Base>
class FileProperties : public Base {
public:
    static constexpr quint32 TAG = TAG_FILE;
    static constexpr int MIN_LENGTH = 49;

    quint32 tag = TAG;
    quint32 length = 0;
    quint8 version = 0;            // below 30: 16-bit frame record lengths
    quint8 reserved9[8] = {};
    qint16 minuteOffset = 0;
    quint16 year = 0;
    quint8 month = 0;
    quint8 day = 0;
    quint8 hour = 0;
    quint8 minute = 0;
    quint8 second = 0;
    quint8 reserved26 = 0;
    quint16 reserved27 = 0;
    quint8 encryptType = 0;        // 19: key frames carry 32 enciphered payload bytes
    quint32 encryptInfo = 0;
    quint32 reserved34 = 0;
    quint32 reserved38 = 0;
    quint8 reserved42 = 0;
    quint8 reserved43 = 0;
    quint16 reserved44 = 0;
    quint8 channel = 0;            // counted from 0
    quint8 nameLength = 0;
    char name[256] = {};           // always zero-terminated
    quint8 name2Length = 0;
    char name2[256] = {};

    int parse(const char* object, size_t available);
    int serialize(char* out) const;
    int serializedSize() const;
};

template <class Base>
class VideoProperties : public Base {
public:
    static constexpr quint32 TAG = TAG_VIDEO;
    static constexpr int MIN_LENGTH = 37;

    quint32 tag = TAG;
    quint32 length = 0;
    quint8 formatId[16] = {};
    quint8 streamNumber = 0;
    quint8 reserved25 = 0;
    quint16 width = 0;
    quint16 height = 0;
    quint8 reserved30 = 0;
    quint8 reserved31 = 0;
    quint8 reserved32 = 0;
    quint16 block1Length = 0;
    Bytes block1;
    quint8 block2Length = 0;
    Bytes block2;
    quint8 block3Length = 0;
    Bytes block3;

    int parse(const char* object, size_t available);
    int serialize(char* out) const;
    int serializedSize() const;
};

template <class Base>
class VideoExProperties : public Base {
public:
    static constexpr quint32 TAG = TAG_VIDEO_EX;
    static constexpr int MIN_LENGTH = 14;

    quint32 tag = TAG;
    quint32 length = 0;
    quint8 reserved8[5] = {};
    quint8 blockLength = 0;
    Bytes block;

    int parse(const char* object, size_t available);
    int serialize(char* out) const;
    int serializedSize() const;
};

template <class Base>
class AudioProperties : public Base {
public:
    static constexpr quint32 TAG = TAG_AUDIO;
    static constexpr int MIN_LENGTH = 32;

    quint32 tag = TAG;
    quint32 length = 0;
    quint8 codecId[16] = {};
    quint8 streamNumber = 0;
    quint16 sampleRate = 0;        // in units of 10 Hz
    quint8 bitsPerSample = 0;      // as the recorder states it
    quint8 channels = 0;
    quint16 reserved29 = 0;
    quint8 blockLength = 0;
    Bytes block;

    int parse(const char* object, size_t available);
    int serialize(char* out) const;
    int serializedSize() const;
    // Codec type of the identifier: 4 A-law, 5 mu-law, 3 framed IMA ADPCM, -1 unknown.
    int codecType() const;
};

// Key-frame and event objects share one layout; they differ by tag only.
template <class Base, quint32 Tag>
class BlockProperties : public Base {
public:
    static constexpr quint32 TAG = Tag;
    static constexpr int MIN_LENGTH = 13;

    quint32 tag = TAG;
    quint32 length = 0;
    quint32 value = 0;
    quint8 blockLength = 0;
    Bytes block;

    int parse(const char* object, size_t available);
    int serialize(char* out) const;
    int serializedSize() const;
};

template <class Base>
class AuthProperties : public Base {
public:
    static constexpr quint32 TAG = TAG_AUTH;
    static constexpr int MIN_LENGTH = 53;

    quint32 tag = TAG;
    quint32 length = 0;
    quint32 reserved8 = 0;
    quint8 kind = 0;               // body length byte; the password page writes 40
    quint32 word13 = 0;
    quint32 passwordFlag = 0;      // nonzero: protected by a password
    quint8 password[32] = {};      // enciphered

    bool passwordSet() const { return passwordFlag != 0; }
    int parse(const char* object, size_t available);
    int serialize(char* out) const;
    int serializedSize() const;
};

template <class Base>
class DataUnit : public Base {
public:
    static constexpr quint32 TAG = TAG_DATAUNIT;
    static constexpr int LENGTH = 8;

    quint32 tag = TAG;
    quint32 value = 0;

    int parse(const char* object, size_t available);
    int serialize(char* out) const;
};

// The 16-byte audio codec identifiers in file order.
extern const quint8 AUDIO_ID_ALAW[16];
extern const quint8 AUDIO_ID_ULAW[16];
extern const quint8 AUDIO_ID_ADPCM[16];

} // namespace KeswinRecords
