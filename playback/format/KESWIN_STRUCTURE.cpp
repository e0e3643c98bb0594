// Parsing of data file headers and day index files.
#include "KESWIN_STRUCTURE.h"

#include "KeswinHeaderUnit.h"

#include <QFile>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace KESWIN_STRUCTURE {

// Loads data file headers and day indexes into memory, and turns headers back into bytes. Header
// parsing and writing go through the shared templates in KeswinRecords, with read supplying the
// bytes from a device. For the index, claimedEntries is the one test of whether the entry table
// fits, used by the full parse and by the quick look in hasEntries, so both accept the same files.
StructureOperation::~StructureOperation() = default;

int HEADERUNIT::parse(const char* buffer, size_t size)
{
    return KeswinRecords::parseHeaderUnit(*this, buffer, size, false);
}

int HEADERUNIT::read(QIODevice* device, QByteArray* raw)
{
    if (!device || !device->seek(0))
        return -1;
    char buffer[KeswinRecords::MAX_HEADER_SIZE] = {};
    if (device->read(buffer, 40) != 40)
        return -1;
    const quint32 n = qFromLittleEndian<quint32>(buffer + 36);
    // N comes from the file, so it is bounded before it serves as a read size for the fixed
    // buffer.
    if (n > static_cast<quint32>(KeswinRecords::MAX_HEADER_LENGTH))
        return -1;
    if (device->read(buffer + 40, n) != static_cast<qint64>(n))
        return -1;
    // The stopping offset is ignored: a malformed object cuts the parsed objects short, but the
    // frame records still start at 40 + N.
    parse(buffer, 40 + n);
    if (raw)
        *raw = QByteArray(buffer, static_cast<int>(40 + n));
    return static_cast<int>(40 + n);
}

int HEADERUNIT::serialize(char* out) const
{
    return KeswinRecords::serializeHeaderUnit(*this, out);
}

int HEADERUNIT::serializedSize() const
{
    return KeswinRecords::serializedHeaderSize(*this);
}

QByteArray HEADERUNIT::serialize() const
{
    QByteArray out(serializedSize(), '\0');
    out.resize(serialize(out.data()));
    return out;
}

quint32 OSTREL_TTXFILE::parse(const char* data, size_t size)
{
    *this = OSTREL_TTXFILE();
    const quint32 c = claimedEntries(data, size, size);
    if (c == REJECTED)
        return REJECTED;
    const quint32 l = static_cast<quint8>(data[5]);

    date = qFromLittleEndian<qint32>(data);
    channel = static_cast<quint8>(data[4]);
    // Only the stored copy is cut. The offsets below keep using the full l, since the file holds
    // the whole name.
    nameLength = static_cast<quint8>(std::min<quint32>(l, sizeof name - 1));
    std::memcpy(name, data + 6, nameLength);
    passwordFlag = static_cast<quint8>(data[6 + l]);
    std::memcpy(password, data + 7 + l, 32);
    std::memcpy(recordTypes, data + 39 + l, 1440);
    count = c;
    offsets.resize(c);
    times.resize(c);
    // With l = 4 and c = 2 the count is at 1483, the entries start at 1487 and the result is 1503.
    const char* entry = data + 1483 + l;
    for (quint32 i = 0; i < c; ++i, entry += 8) {
        offsets[i] = qFromLittleEndian<quint32>(entry);
        times[i] = qFromLittleEndian<quint32>(entry + 4);
    }
    return 1483 + l + 8 * c;
}

quint32 OSTREL_TTXFILE::claimedEntries(const char* data, size_t available, quint64 size)
{
    if (!data || available < 6)
        return REJECTED;
    const quint32 l = static_cast<quint8>(data[5]);
    if (available < 1483 + l)
        return REJECTED;
    const quint32 c = qFromLittleEndian<quint32>(data + 1479 + l);
    if (c > MAX_ENTRIES || size < 1483 + l + 8 * quint64(c))
        return REJECTED;
    return c;
}

bool OSTREL_TTXFILE::hasEntries(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(1483 + 255);
    // The size is capped as readFile caps its read, so a table is judged by the bytes that would
    // be loaded.
    const quint64 size = static_cast<quint64>(std::min<qint64>(file.size(), MAX_FILE_SIZE));
    const quint32 c = claimedEntries(head.constData(), static_cast<size_t>(head.size()), size);
    return c != REJECTED && c > 0;
}

bool OSTREL_TTXFILE::readFile(const QString& path)
{
    *this = OSTREL_TTXFILE();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(MAX_FILE_SIZE);
    parse(bytes.constData(), static_cast<size_t>(bytes.size()));
    // A well-formed index without entries also gives false, although its date and name are filled
    // by then.
    return readable();
}

} // namespace KESWIN_STRUCTURE
