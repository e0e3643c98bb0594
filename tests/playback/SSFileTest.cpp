// The buffered file reader (SSFile): read-ahead, direct reads, seeks, the end of the file.
#include "SSFile.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr unsigned MiB = 1024 * 1024;

// A file of consecutive 32-bit words 0, 1, 2, ... so that any byte tells its offset.
QString wordFile(unsigned bytes)
{
    const QString path = TestEnvironment::makeTempDir() + "/words.ssf";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    std::vector<quint32> words(bytes / 4);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<quint32>(i);
    f.write(reinterpret_cast<const char*>(words.data()), static_cast<qint64>(bytes));
    return path;
}

// True when buf holds the file's bytes from offset on.
bool holds(const std::vector<unsigned char>& buf, unsigned length, unsigned offset)
{
    for (unsigned i = 0; i < length; ++i) {
        const unsigned at = offset + i;
        if (buf[i] != static_cast<unsigned char>((at / 4) >> (8 * (at % 4))))
            return false;
    }
    return true;
}

long position(SSFile& f) { return std::ftell(f.getFilePointer()); }

} // namespace

TEST(SSFile, ReadAheadTopsUpBelowOneMiB)
{
    const QString path = wordFile(8 * MiB);
    SSFile f;
    ASSERT_TRUE(f.open(path.toStdWString()));
    std::vector<unsigned char> buf(4 * MiB);

    // The first buffered read fills the buffer to 3 MiB.
    ASSERT_EQ(f.readBytes(buf.data(), 100, true), 100u);
    EXPECT_TRUE(holds(buf, 100, 0));
    EXPECT_EQ(position(f), static_cast<long>(3 * MiB));
    EXPECT_EQ(f.bufferedCount(), 3 * MiB - 100);

    // Down to 1.5 MiB buffered; a small request is served from the buffer alone.
    const unsigned toHalf = 3 * MiB - 100 - 3 * MiB / 2;
    ASSERT_EQ(f.readBytes(buf.data(), toHalf, true), toHalf);
    EXPECT_TRUE(holds(buf, toHalf, 100));
    ASSERT_EQ(f.readBytes(buf.data(), 100, true), 100u);
    EXPECT_TRUE(holds(buf, 100, 100 + toHalf));
    EXPECT_EQ(position(f), static_cast<long>(3 * MiB));

    // With 0.5 MiB buffered the next request first tops the buffer up to 3 MiB.
    unsigned logical = 200 + toHalf;
    const unsigned toLow = f.bufferedCount() - MiB / 2;
    ASSERT_EQ(f.readBytes(buf.data(), toLow, true), toLow);
    logical += toLow;
    EXPECT_EQ(f.bufferedCount(), MiB / 2);
    ASSERT_EQ(f.readBytes(buf.data(), 10, true), 10u);
    EXPECT_TRUE(holds(buf, 10, logical));
    logical += 10;
    EXPECT_EQ(position(f), static_cast<long>(logical + f.bufferedCount()));
    EXPECT_EQ(f.bufferedCount(), 3 * MiB - 10);
}

TEST(SSFile, LargeRequestTakesTheRestFromTheFile)
{
    const QString path = wordFile(8 * MiB);
    SSFile f;
    ASSERT_TRUE(f.open(path.toStdWString()));
    std::vector<unsigned char> buf(4 * MiB);
    // 1.2 MiB buffered, then 2 MiB asked for.
    const unsigned first = 3 * MiB - (12 * MiB) / 10;
    ASSERT_EQ(f.readBytes(buf.data(), first, true), first);
    ASSERT_EQ(f.bufferedCount(), (12 * MiB) / 10);
    ASSERT_EQ(f.readBytes(buf.data(), 2 * MiB, true), 2 * MiB);
    EXPECT_TRUE(holds(buf, 2 * MiB, first));
    EXPECT_EQ(f.bufferedCount(), 0u);
    // The file stands at the logical position again: the next read goes on from there.
    ASSERT_EQ(f.readBytes(buf.data(), 64, true), 64u);
    EXPECT_TRUE(holds(buf, 64, first + 2 * MiB));
}

TEST(SSFile, SeekDropsWhatWasBuffered)
{
    const QString path = wordFile(4 * MiB);
    SSFile f;
    ASSERT_TRUE(f.open(path.toStdWString()));
    std::vector<unsigned char> buf(MiB);
    struct Step {
        long long seekTo;  // -1: no seek
        unsigned length;
        bool buffered;
        unsigned expectedOffset;
    };
    const Step steps[] = {
        {-1, 1000, true, 0},
        {2 * MiB + 4, 1000, true, 2 * MiB + 4},
        {16, 500, false, 16},
        {-1, 500, false, 516},
        {3 * MiB, 300, true, 3 * MiB},
        {-1, 100, false, 3 * MiB + 300}, // direct after buffered goes on where the reading stood
        {0, 4, true, 0},
    };
    for (const Step& s : steps) {
        if (s.seekTo >= 0)
            f.seek(s.seekTo, SEEK_SET);
        ASSERT_EQ(f.readBytes(buf.data(), s.length, s.buffered), s.length);
        EXPECT_TRUE(holds(buf, s.length, s.expectedOffset)) << "at " << s.expectedOffset;
    }
    // A new open drops the buffer too.
    ASSERT_TRUE(f.open(path.toStdWString()));
    EXPECT_EQ(f.bufferedCount(), 0u);
    ASSERT_EQ(f.readBytes(buf.data(), 8, true), 8u);
    EXPECT_TRUE(holds(buf, 8, 0));
}

TEST(SSFile, EndOfFileGivesTheRemainderThenNothing)
{
    const QString path = wordFile(MiB + 1000);
    std::vector<unsigned char> buf(2 * MiB);
    for (bool buffered : {true, false}) {
        SCOPED_TRACE(buffered ? "buffered" : "direct");
        SSFile f;
        ASSERT_TRUE(f.open(path.toStdWString()));
        f.seek(MiB, SEEK_SET);
        EXPECT_EQ(f.readBytes(buf.data(), 4096, buffered), 1000u);
        EXPECT_TRUE(holds(buf, 1000, MiB));
        EXPECT_EQ(f.readBytes(buf.data(), 4096, buffered), 0u);
        // A seek back makes the file readable again.
        f.seek(0, SEEK_SET);
        EXPECT_EQ(f.readBytes(buf.data(), 8, buffered), 8u);
    }
}

TEST(SSFile, ClosedOrMissingFilesReadNothing)
{
    SSFile f;
    std::vector<unsigned char> buf(16);
    EXPECT_EQ(f.readBytes(buf.data(), 16, true), 0u);
    EXPECT_EQ(f.readBytes(buf.data(), 16, false), 0u);
    f.seek(10, SEEK_SET);
    EXPECT_EQ(f.getFilePointer(), nullptr);
    EXPECT_FALSE(f.open((TestEnvironment::makeTempDir() + "/missing.ssf").toStdWString()));
    EXPECT_EQ(f.getFilePointer(), nullptr);
    EXPECT_EQ(f.readBytes(buf.data(), 16, true), 0u);

    // A name outside ASCII is opened through its UTF-8 form.
    const QString dir = TestEnvironment::makeTempDir();
    const QString path = dir + QString::fromUtf8("/\xEB\xAC\xB8-door.ssf");
    QFile w(path);
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    w.write("abcd");
    w.close();
    ASSERT_TRUE(f.open(path.toStdWString()));
    EXPECT_EQ(f.readBytes(buf.data(), 16, true), 4u);
    f.close();
    EXPECT_EQ(f.readBytes(buf.data(), 16, true), 0u);
}

// Every operation holds the lock: a reader and a seeking thread sharing one object always get
// whole runs of the file, never bytes from two positions.
TEST(SSFile, ConcurrentReadsAndSeeksStayConsistent)
{
    const QString path = wordFile(4 * MiB);
    SSFile f;
    ASSERT_TRUE(f.open(path.toStdWString()));
    std::atomic<bool> done{false};
    std::atomic<int> broken{0};
    std::thread seeker([&] {
        unsigned n = 0;
        while (!done.load()) {
            f.seek(static_cast<long long>((n++ * 40964) % (3 * MiB)), SEEK_SET);
            std::this_thread::yield();
        }
    });
    std::vector<unsigned char> buf(8192);
    for (int i = 0; i < 3000; ++i) {
        const unsigned got = f.readBytes(buf.data(), 4096, i % 3 != 0);
        if (got < 4)
            continue;
        // Words come in order from wherever the read started.
        quint32 first;
        std::memcpy(&first, buf.data(), 4);
        for (unsigned k = 4; k + 4 <= got; k += 4) {
            quint32 w;
            std::memcpy(&w, buf.data() + k, 4);
            if (w != first + k / 4) {
                ++broken;
                break;
            }
        }
    }
    done = true;
    seeker.join();
    EXPECT_EQ(broken.load(), 0);
}
