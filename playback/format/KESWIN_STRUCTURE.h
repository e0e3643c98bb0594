// Records of a recording data file (.ssf) header and of its day index file (.ttx), as parsed in
// memory. All integers in the files are little-endian.
#pragma once

#include "KeswinRecords.h"

#include <QByteArray>
#include <QString>

#include <vector>

class QIODevice;

namespace KESWIN_STRUCTURE {

class StructureOperation {
public:
    virtual ~StructureOperation();
};

class FILE_PROPERTIES_OBJECT : public KeswinRecords::FileProperties<StructureOperation> {};
class VIDEO_PROPERTIES_OBJECT : public KeswinRecords::VideoProperties<StructureOperation> {};
class VIDEO_EX_PROPERTIES_OBJECT : public KeswinRecords::VideoExProperties<StructureOperation> {};
class AUDIO_PROPERTIES_OBJECT : public KeswinRecords::AudioProperties<StructureOperation> {};
class IFRAME_PROPERTIES_OBJECT
    : public KeswinRecords::BlockProperties<StructureOperation, KeswinRecords::TAG_IFRAME> {};
class EVENT_PROPERTIES_OBJECT
    : public KeswinRecords::BlockProperties<StructureOperation, KeswinRecords::TAG_EVENT> {};
class AUTH_PROPERTIES_OBJECT : public KeswinRecords::AuthProperties<StructureOperation> {};
class DATAUNIT_OBJECT : public KeswinRecords::DataUnit<StructureOperation> {};

// The header of a data file: 32-byte prefix, header tag 0xFFFF0000, N, then the objects.
class HEADERUNIT : public StructureOperation {
public:
    char prefix[32] = {};
    quint32 tag = 0;
    quint32 length = 0; // N
    FILE_PROPERTIES_OBJECT fileProperties;
    VIDEO_PROPERTIES_OBJECT videoProperties;
    VIDEO_EX_PROPERTIES_OBJECT videoExProperties;
    AUDIO_PROPERTIES_OBJECT audioProperties;
    IFRAME_PROPERTIES_OBJECT iframeProperties;
    EVENT_PROPERTIES_OBJECT eventProperties;
    AUTH_PROPERTIES_OBJECT authProperties;
    DATAUNIT_OBJECT dataUnit;

    // Parses the first size bytes of a file (prefix, header tag and N, the N object bytes) and
    // returns the offset where parsing stopped: after the data unit, or at the first unknown tag
    // or malformed object. Objects the header lacks keep their preset tag and zero fields.
    int parse(const char* buffer, size_t size);

    // Reads and parses the header of an open data file from offset 0 and leaves the device at the
    // first frame record. Returns 40 + N, or -1 when the header is short or larger than
    // MAX_HEADER_SIZE. raw, when given, receives the header bytes.
    int read(QIODevice* device, QByteArray* raw = nullptr);

    // Writes the header in the fixed object order, with the stored N; returns the bytes written
    // (serializedSize()). The caller keeps N in step with the objects it adds or removes.
    int serialize(char* out) const;
    int serializedSize() const;
    QByteArray serialize() const;

    // First frame record of the file this header was read from.
    quint32 frameStart() const { return 40 + length; }
};

// A day index (.ttx): date, channel, name, password fields, minute record types, key-frame table.
class OSTREL_TTXFILE : public StructureOperation {
public:
    static constexpr quint32 MAX_ENTRIES = 86400;
    static constexpr quint32 REJECTED = 0xFFFFFFFFu;
    // The largest file a reader needs to look at: a 255-byte name and the most entries.
    static constexpr qint64 MAX_FILE_SIZE = 1483 + 255 + 8 * qint64(MAX_ENTRIES);

    qint32 date = 0;                 // yyyymmdd
    quint8 channel = 0;
    quint8 nameLength = 0;           // bytes held in name (a longer name is cut to 127)
    char name[128] = {};             // always zero-terminated
    quint8 passwordFlag = 0;
    quint8 password[32] = {};
    quint8 recordTypes[1440] = {};
    quint32 count = 0;
    std::vector<quint32> offsets;    // empty when count is 0 or the file was rejected
    std::vector<quint32> times;      // hhmmss

    // Returns the bytes taken (1483 + L + 8 x count), or REJECTED; a rejected file leaves the
    // record with no entries.
    quint32 parse(const char* data, size_t size);

    // Reads the file whole (up to MAX_FILE_SIZE bytes) and parses it; true when it has entries.
    bool readFile(const QString& path);
    // Whether readFile would find entries, from the file's head and size only.
    static bool hasEntries(const QString& path);

    bool readable() const { return count > 0; }

private:
    // The entry count a file of size bytes claims from its first available bytes, or REJECTED
    // when the claim does not fit in the file.
    static quint32 claimedEntries(const char* data, size_t available, quint64 size);
};

} // namespace KESWIN_STRUCTURE
