// Day index files (.ttx) as KESWIN_STRUCTURE::OSTREL_TTXFILE parses them.
#include "ByteBuilder.h"
#include "KESWIN_STRUCTURE.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstring>
#include <memory>

using KESWIN_STRUCTURE::OSTREL_TTXFILE;

namespace {

// Index bytes with count entries {1000 + 100 i, 90000 + i}; declared overrides the count field.
QByteArray ttx(int count, const QByteArray& name = "Gate", qint64 declared = -1)
{
    // Date 4 bytes, channel 1, name length 1, the name, password flag 1, password 32, one byte for
    // each of 1,440 minutes, count 4: 1,483 bytes plus the name. Each entry then adds 8 bytes,
    // offset before time.
    ByteBuilder b;
    b.u32(20240115).u8(3).u8(name.size()).bytes(name).u8(1).fill(32, 'p');
    QByteArray minutes(1440, '\0');
    minutes[0] = 1;
    minutes[1439] = 2;
    // The parameter is 64 bits wide so that -1 can mean "use count" while 0xFFFFFFFF remains a
    // value to declare.
    b.bytes(minutes).u32(static_cast<quint32>(declared < 0 ? count : declared));
    for (int i = 0; i < count; ++i)
        b.u32(1000 + 100 * i).u32(90000 + i);
    return b;
}

// Parses from a heap block of exactly the given size, so that a memory checker sees a read past
// the end. A size given by the caller must not exceed the bytes held, as that many are copied.
quint32 parseCopy(OSTREL_TTXFILE& t, const QByteArray& bytes, int size = -1)
{
    const int n = size < 0 ? bytes.size() : size;
    std::unique_ptr<char[]> copy(new char[static_cast<size_t>(std::max(n, 1))]);
    std::memcpy(copy.get(), bytes.constData(), static_cast<size_t>(n));
    return t.parse(copy.get(), static_cast<size_t>(n));
}

} // namespace

TEST(TtxFile, ParsesEveryField)
{
    const QByteArray bytes = ttx(3);
    OSTREL_TTXFILE t;
    // On success parse returns the bytes it used: the fixed part, four for the name and three
    // entries of eight, 1,511 in all.
    ASSERT_EQ(parseCopy(t, bytes), static_cast<quint32>(1483 + 4 + 24));
    EXPECT_EQ(t.date, 20240115);
    EXPECT_EQ(t.channel, 3);
    EXPECT_EQ(t.nameLength, 4);
    EXPECT_STREQ(t.name, "Gate");
    EXPECT_EQ(t.passwordFlag, 1);
    EXPECT_EQ(t.password[31], 'p');
    // The first and last minute carry different values, so a table read one byte too early or too
    // late shows up.
    EXPECT_EQ(t.recordTypes[0], 1);
    EXPECT_EQ(t.recordTypes[1439], 2);
    EXPECT_EQ(t.count, 3u);
    EXPECT_EQ(t.offsets, (std::vector<quint32>{1000, 1100, 1200}));
    EXPECT_EQ(t.times, (std::vector<quint32>{90000, 90001, 90002}));
    EXPECT_TRUE(t.readable());
}

TEST(TtxFile, AcceptsAndRejectsBySizeAndCount)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        quint32 result;
        quint32 count;
    };
    QByteArray withTail = ttx(2);
    withTail.append(QByteArray(100, '\x7f'));
    const quint32 rejected = OSTREL_TTXFILE::REJECTED;
    // The expected result is the number of bytes used or REJECTED. The case with 86,401 entries
    // does hold all their bytes, so just the limit can refuse it; with 10 declared and 9 held, 80
    // bytes are needed and 72 are there.
    const Case cases[] = {
        {"no name, no entries: valid and empty", ttx(0, ""), 1483, 0},
        {"most entries allowed", ttx(86400, ""), 1483 + 8 * 86400, 86400},
        {"one entry too many", ttx(86401, ""), rejected, 0},
        {"count says 10, 9 entries held", ttx(9, "", 10), rejected, 0},
        {"fixed part incomplete", ttx(0, "").left(1441), rejected, 0},
        {"one byte short of the fixed part", ttx(0, "").left(1482), rejected, 0},
        {"shorter than date, channel and length", QByteArray(5, '\1'), rejected, 0},
        {"trailing bytes ignored", withTail, 1483 + 4 + 16, 2},
        {"count field far above the limit", ttx(1, "", 0xFFFFFFFFu), rejected, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OSTREL_TTXFILE t;
        EXPECT_EQ(parseCopy(t, c.bytes), c.result);
        // A refused index must leave the count and both lists at zero, never partly filled.
        EXPECT_EQ(t.count, c.count);
        EXPECT_EQ(t.offsets.size(), c.count);
        EXPECT_EQ(t.times.size(), c.count);
    }
}

TEST(TtxFile, LastMinuteAndLatestTimeAreKept)
{
    ByteBuilder b;
    QByteArray minutes(1440, '\0');
    minutes[1439] = 1;
    // 4000000000 is above 2147483647, so an offset that passes through a signed 32-bit type would
    // come out wrong.
    b.u32(20240115).u8(0).u8(0).u8(0).fill(32).bytes(minutes).u32(1).u32(4000000000u).u32(235959);
    OSTREL_TTXFILE t;
    ASSERT_NE(parseCopy(t, b), OSTREL_TTXFILE::REJECTED);
    EXPECT_EQ(t.recordTypes[1439], 1);
    EXPECT_EQ(t.offsets[0], 4000000000u);
    EXPECT_EQ(t.times[0], 235959u);
}

TEST(TtxFile, LongNameIsCutAndEntriesStayInPlace)
{
    const QByteArray bytes = ttx(2, QByteArray(200, 'N'));
    OSTREL_TTXFILE t;
    // The name is stored as 127 characters and a terminator, but all 200 bytes count as used: 1483
    // + 200 + 16 is 1699. Moving on by 127 alone would read the flag, the minutes and the entries
    // 73 bytes too early.
    ASSERT_EQ(parseCopy(t, bytes), static_cast<quint32>(1483 + 200 + 16));
    EXPECT_EQ(t.nameLength, 127);
    EXPECT_EQ(std::strlen(t.name), 127u);
    EXPECT_EQ(t.offsets, (std::vector<quint32>{1000, 1100}));
    EXPECT_EQ(t.passwordFlag, 1);
}

TEST(TtxFile, ParsingAgainForgetsTheEarlierFile)
{
    OSTREL_TTXFILE t;
    parseCopy(t, ttx(5));
    // The second index is refused, so nothing of the five entries parsed before it may remain.
    parseCopy(t, ttx(9, "", 10));
    EXPECT_EQ(t.count, 0u);
    EXPECT_TRUE(t.offsets.empty());
    EXPECT_FALSE(t.readable());
}

TEST(TtxFile, ReadFileReadsNoMoreThanAnIndexCanHold)
{
    const QString dir = TestEnvironment::makeTempDir();
    struct Case {
        const char* name;
        QByteArray bytes;
        qint64 padding; // zero bytes appended
        bool readable;
    };
    // readFile asks for more than parse does: an index without entries parses as valid but is not
    // readable.
    const Case cases[] = {
        {"index with entries", ttx(4), 0, true},
        {"index with a huge tail", ttx(4), 8 << 20, true},
        {"index without entries", ttx(0), 0, false},
        {"empty file", QByteArray(), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + "/x.ttx";
        QFile f(path);
        // The cases share one path, so each must cut off what the case before it wrote.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        if (c.padding)
            f.resize(c.bytes.size() + c.padding);
        // Closing writes out buffered bytes, which has to happen before readFile opens the same
        // path.
        f.close();
        OSTREL_TTXFILE t;
        EXPECT_EQ(t.readFile(path), c.readable);
    }
    OSTREL_TTXFILE missing;
    EXPECT_FALSE(missing.readFile(dir + "/missing.ttx"));
}
