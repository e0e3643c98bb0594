// Packet header, frame record and stream header unit.
#include "KESWIN.h"

#include "KeswinHeaderUnit.h"

#include <QtEndian>

#include <climits>
#include <cstring>

namespace KESWIN {

namespace {

// Decodes packet records from raw memory into objects that own copies of their variable blocks,
// and writes the 12-byte packet header. The frame record and the stream video object are checked
// in full against their declared length before a member is assigned, so rejected input leaves the
// earlier contents in place. The stream header unit leaves its walk to parseHeaderUnit, which
// calls back into the video parser defined here.
KeswinRecords::Bytes copyBytes(const unsigned char* p, size_t n)
{
    return KeswinRecords::Bytes(p, p + n);
}

} // namespace

PacketOperation::~PacketOperation() = default;

// out must have room for 12 bytes. The byte order is big-endian here, while the parsers below read
// little-endian.
int PacketHeader::serialize(char* out)
{
    qToBigEndian<quint32>(code, out);
    qToBigEndian<quint32>(status, out + 4);
    qToBigEndian<quint32>(length, out + 8);
    return 12;
}

int VIDEO_PROPERTIES_OBJECT::parse(const char* object, size_t available)
{
    const auto* p = reinterpret_cast<const unsigned char*>(object);
    if (available < 32)
        return -1;
    const quint32 len = qFromLittleEndian<quint32>(p + 4);
    if (len < 32 || len > available || len > INT_MAX)
        return -1;

    // Filling a local keeps this object unchanged when a later check fails, and the final
    // assignment resets the members this layout does not carry.
    VIDEO_PROPERTIES_OBJECT v;
    v.tag = qFromLittleEndian<quint32>(p);
    v.length = len;
    std::memcpy(v.formatId, p + 8, 16);
    v.streamNumber = p[24];
    v.reserved25 = p[25];
    v.width = qFromLittleEndian<quint16>(p + 26);
    v.height = qFromLittleEndian<quint16>(p + 28);
    v.reserved30 = p[30];
    v.reserved31 = p[31];
    if (v.reserved31 == 255) {
        if (32 + 255 > len)
            return -1;
        v.block1 = copyBytes(p + 32, 255);
    } else {
        if (35 + 1 > len)
            return -1;
        v.reserved32 = p[32];
        v.block1Length = qFromLittleEndian<quint16>(p + 33);
        size_t pos = 35;
        // For 704 x 576 this is 44 x 36 = 1584 cells, so g is 198: the bitmap fills offsets 35 to
        // 232 and the length byte of block 2 is at 233. Without a bitmap that byte stays at 35.
        const size_t g = static_cast<size_t>((v.width / 16) * (v.height / 16)) / 8;
        if (g && v.block1Length) {
            if (pos + g + 1 > len)
                return -1;
            v.block1 = copyBytes(p + pos, g);
            pos += g;
        }
        const size_t n = p[pos];
        if (pos + 1 + n > len)
            return -1;
        v.block2Length = static_cast<quint8>(n);
        v.block2 = copyBytes(p + pos + 1, n);
    }
    *this = v;
    return static_cast<int>(len);
}

int HEADERUNIT::parse(const char* unit, size_t size)
{
    return KeswinRecords::parseHeaderUnit(*this, unit, size, true);
}

int REPLY_DATA::parse(const unsigned char* record, size_t size)
{
    if (!record || size < 4)
        return INVALID;
    const quint32 len = qFromLittleEndian<quint32>(record);
    if (len == 0)
        return 0;
    // Every later offset is compared with len alone, so this comparison with size is what keeps
    // the reads inside the caller's buffer.
    if (len > MAX_RECORD_LENGTH || len > size)
        return INVALID;

    // The fixed header, each part checked against L before it is read.
    size_t pos = 4;
    if (pos + 5 > len)
        return INVALID;
    const quint8 f = record[4];
    const qint32 offset = qFromLittleEndian<qint32>(record + 5);
    pos = 9;
    quint8 eByte = 0;
    qint32 eValue = 0;
    // The optional five bytes move the count from offset 9 to offset 14.
    if (f & 0x40) {
        if (pos + 5 > len)
            return INVALID;
        eByte = record[9];
        eValue = qFromLittleEndian<qint32>(record + 10);
        pos = 14;
    }
    if (pos + 1 > len)
        return INVALID;
    const quint8 count = record[pos++];
    quint8 b1 = 0, b2 = 0, la = 0;
    quint16 w = 0;
    size_t aStart = 0;
    // Any nonzero count adds one group of five bytes and block A. With a count of 0, no extra
    // fields and an empty block B, the smallest valid L is 4 + 1 + 4 + 1 + 1 = 11.
    if (count) {
        if (pos + 5 > len)
            return INVALID;
        b1 = record[pos];
        b2 = record[pos + 1];
        w = qFromLittleEndian<quint16>(record + pos + 2);
        la = record[pos + 4];
        pos += 5;
        if (pos + la > len)
            return INVALID;
        aStart = pos;
        pos += la;
    }
    if (pos + 1 > len)
        return INVALID;
    const quint8 lb = record[pos++];
    if (pos + lb > len)
        return INVALID;
    const size_t bStart = pos;
    pos += lb;

    // Nothing can be rejected from here on. channel, kind and header are not part of the record
    // bytes and keep their values.
    recordLength = len;
    flags = f;
    timeOffset = offset;
    extraByte = eByte;
    extraValue = eValue;
    n = count;
    nByte1 = b1;
    nByte2 = b2;
    nWord = w;
    blockALength = la;
    blockA = count ? copyBytes(record + aStart, la) : KeswinRecords::Bytes();
    blockBLength = lb;
    blockB = copyBytes(record + bStart, lb);
    payloadLength = static_cast<quint32>(len - pos);
    payload = copyBytes(record + pos, len - pos);
    return static_cast<int>(len);
}

} // namespace KESWIN
