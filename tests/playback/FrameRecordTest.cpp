// Frame records (KESWIN::REPLY_DATA) and the packet header.
#include "ByteBuilder.h"
#include "KESWIN.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Builds frame records byte by byte and checks what the parser reads back, or that it refuses
// them. A RecordShape says which optional parts a record has; record() lays them out and fills in
// the length last, and parseCopy() hands the bytes over in a buffer of their exact size. The tests
// of bad lengths write their bytes by hand instead, because they need lengths that disagree with
// the contents. The last test checks the byte order of the packet header on its own.
struct RecordShape {
    int flags;
    qint32 offset;
    bool withN;
    QByteArray blockA;
    QByteArray blockB;
    QByteArray payload;
};

QByteArray record(const RecordShape& s)
{
    ByteBuilder b;
    // The total is not known yet, so four zero bytes hold the place of the length. A negative
    // offset such as -20 goes in as its 32-bit two's complement pattern.
    b.u32(0).u8(s.flags).u32(static_cast<quint32>(s.offset));
    // Bit 6 adds five bytes here, which moves the earliest payload start from 11 to 16.
    if (s.flags & 0x40)
        b.u8(0x99).u32(static_cast<quint32>(-5));
    // With n set, five bytes (two single bytes, a word and La) come before block a. Without it
    // there is no La at all, so the shape's blockA is ignored.
    if (s.withN)
        b.u8(1).u8(0x11).u8(0x22).u16(0x3344).u8(s.blockA.size()).bytes(s.blockA);
    else
        b.u8(0);
    // Lb is written even when it is 0. The payload has no length of its own: it is whatever the
    // record has left.
    b.u8(s.blockB.size()).bytes(s.blockB).bytes(s.payload);
    // The length counts the whole record, its own four bytes included.
    b.patch32(0, static_cast<quint32>(b.size()));
    return b;
}

std::string str(const KeswinRecords::Bytes& b) { return std::string(b.begin(), b.end()); }

// The buffer is freed on return, so the blocks a test reads from r afterwards must not point into
// it.
int parseCopy(KESWIN::REPLY_DATA& r, const QByteArray& bytes, int size = -1)
{
    // An exact heap copy, so that any read past the given size is caught by the sanitizers.
    const int n = size < 0 ? bytes.size() : size;
    std::unique_ptr<unsigned char[]> copy(new unsigned char[static_cast<size_t>(std::max(n, 1))]);
    // A size below that of the array cuts the record short: size 3 copies three of the eleven
    // bytes.
    std::memcpy(copy.get(), bytes.constData(), static_cast<size_t>(std::min(n, bytes.size())));
    return r.parse(copy.get(), static_cast<size_t>(n));
}

} // namespace

TEST(FrameRecord, FieldsAndPayloadOfEveryShape)
{
    struct Case {
        const char* name;
        RecordShape shape;
        // Offset of the payload from the start of the record. With extras, n, "a" and "bbb" it is
        // 16 + 5 + 1 + 3 = 25, so the 27-byte record leaves the 2 bytes of "PP".
        int payloadStart;
    };
    const Case cases[] = {
        {"plain, n 0, Lb 0", {0x01, 40, false, "", "", "PAYLOAD"}, 11},
        {"extra fields, n 0, Lb 0", {0x41, 40, false, "", "", "PAYLOAD"}, 16},
        {"key frame with extras, stream 1", {0xC1, 1234567, false, "", "", "KEY"}, 16},
        {"n with block a", {0x80, -20, true, "aaaa", "", "P"}, 11 + 5 + 4},
        {"n, block a and b, extras", {0xC2, 0, true, "a", "bbb", "PP"}, 16 + 5 + 1 + 3},
        {"block b only", {0x02, 7, false, "", "bb", ""}, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = record(c.shape);
        KESWIN::REPLY_DATA r;
        ASSERT_EQ(parseCopy(r, bytes), bytes.size());
        EXPECT_EQ(r.recordLength, static_cast<quint32>(bytes.size()));
        EXPECT_EQ(r.flags, c.shape.flags);
        EXPECT_EQ(r.streamNumber(), c.shape.flags & 7);
        EXPECT_EQ(r.keyFrame(), (c.shape.flags & 0x80) != 0);
        EXPECT_EQ(r.timeOffset, c.shape.offset);
        if (c.shape.flags & 0x40) {
            EXPECT_EQ(r.extraByte, 0x99);
            EXPECT_EQ(r.extraValue, -5);
        }
        EXPECT_EQ(r.n, c.shape.withN ? 1 : 0);
        if (c.shape.withN) {
            EXPECT_EQ(r.nByte1, 0x11);
            EXPECT_EQ(r.nByte2, 0x22);
            EXPECT_EQ(r.nWord, 0x3344);
        }
        EXPECT_EQ(str(r.blockA), c.shape.blockA.toStdString());
        EXPECT_EQ(str(r.blockB), c.shape.blockB.toStdString());
        EXPECT_EQ(str(r.payload), c.shape.payload.toStdString());
        EXPECT_EQ(r.payloadLength, static_cast<quint32>(bytes.size() - c.payloadStart));
        // The player's record carries no header unit and names no channel.
        EXPECT_EQ(r.kind, 255);
        EXPECT_EQ(r.header.length, 0u);
    }
}

TEST(FrameRecord, LengthLimitsAndEndMarks)
{
    struct Case {
        const char* name;
        quint32 length; // value of the length field
        int size;       // bytes handed to the parser
        int expected;
    };
    const int big = 0x400000;
    // Each refused length is paired with a size that isolates one rule: 0x400001 comes with that
    // many bytes, so the limit alone can refuse it, while 100 with 99 bytes fails by a single
    // byte. The smallest record is 4 + 1 + 4 + 1 + 1 = 11 bytes.
    const Case cases[] = {
        {"largest valid length", 0x400000, big, 0x400000},
        {"one above the limit", 0x400001, big + 1, -1},
        {"end mark", 0xFFFA0000u, big, -1},
        {"length 0 ends the records", 0, 16, 0},
        {"length past the bytes held", 100, 99, -1},
        {"length of the smallest fixed header", 11, 11, 11},
        {"length inside the fixed header", 10, 16, -1},
        {"length of 4", 4, 16, -1},
        {"fewer than 4 bytes held", 11, 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteBuilder b;
        b.u32(c.length).u8(0).u32(0).u8(0).u8(0);
        b.fill(std::max(0, c.size - b.size()));
        KESWIN::REPLY_DATA r;
        EXPECT_EQ(parseCopy(r, b, c.size), c.expected);
    }
}

// The length fields here match the bytes held and are at least 11, so the checks on the whole
// record pass and the refusal has to come from the inner lengths.
TEST(FrameRecord, InnerLengthsPastTheRecordAreInvalid)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    ByteBuilder extrasCut; // bit 6 set but the record ends inside the extra fields
    // The extras would take bytes 9 to 13, but the record ends after byte 11.
    extrasCut.u32(12).u8(0x40).u32(0).u8(0).u8(0).u8(0);
    ByteBuilder blockACut; // La of 50 in a record of 20 bytes
    // Fifteen bytes come before block a, which leaves 5 for the 50 announced.
    blockACut.u32(20).u8(0).u32(0).u8(1).u8(0).u8(0).u16(0).u8(50).fill(5);
    ByteBuilder blockBCut; // Lb of 9 with 3 bytes left
    blockBCut.u32(14).u8(0).u32(0).u8(0).u8(9).fill(3);
    ByteBuilder nCut; // n set, the record ends before its fields
    // Two bytes follow n where its fields and La need five.
    nCut.u32(12).u8(0).u32(0).u8(1).u8(0).u8(0);
    const Case cases[] = {{"extra fields cut", extrasCut}, {"block a cut", blockACut},
                          {"block b cut", blockBCut}, {"n fields cut", nCut}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KESWIN::REPLY_DATA r;
        EXPECT_EQ(parseCopy(r, c.bytes), -1);
    }
}

TEST(PacketHeader, SerializesBigEndian)
{
    KESWIN::PacketHeader h;
    EXPECT_EQ(h.code, 0u);
    h.code = 0x0A060001;
    h.status = 0x01020304;
    h.length = 8;
    // Three 32-bit fields without padding; the status has four different bytes, so a swapped order
    // would show.
    char out[12];
    ASSERT_EQ(h.serialize(out), 12);
    EXPECT_EQ(QByteArray(out, 12), QByteArray::fromHex("0a06000101020304" "00000008"));
}
