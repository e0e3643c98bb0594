// The index builder (BackupFileStatus_Keswin): the .ttx it makes against what the writer knows it
// wrote, broken data files, names, links, permissions, and no loss of an existing index.
#include "BackupFileStatus_Keswin.h"
#include "BackupFolderWriter.h"
#include "DamagedRecordings.h"
#include "IndexCache.h"
#include "KESWIN.h"
#include "TestEnvironment.h"
#include "TtxExpectation.h"
#include "Unprivileged.h"
#include "WaitFor.h"
#include "WriterFixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <map>
#include <set>

#include <unistd.h>

using namespace WriterFixtures;

namespace {

// Swaps the last three characters for ttx, so the letter case of the extension does not matter:
// B.SSF gives B.ttx. The path has to end in a three-letter extension.
QString indexOf(const QString& dataPath) { return dataPath.left(dataPath.size() - 3) + "ttx"; }

// A data file with hand-placed records: each {key, time offset, payload size}.
struct Rec {
    bool key;
    // Milliseconds from the start in the file's header, which is 9:30:00 for these files; it may
    // be negative or repeat.
    qint32 offset;
    int payload;
    // Stream 0 carries the pictures. A key bit on another stream must not make an index entry.
    int stream = 0;
};

// Writes the records in the order given and returns the writer's own account of them, whose record
// offsets the tests compare with the index entries. The tail goes in as raw bytes behind the last
// record, so it can be something the writer would not produce. Failures are reported with EXPECT
// because ASSERT cannot be used in a function that returns a value.
WrittenFile handMade(const QString& path, const std::vector<Rec>& records, int version = 31,
                     const QByteArray& tail = QByteArray())
{
    SsfHeaderFields h;
    h.version = version;
    h.audioCodec = RecAudioCodec::None;
    SsfFileWriter w;
    EXPECT_TRUE(w.open(path, h));
    for (const Rec& r : records) {
        SsfRecordFields s;
        s.key = r.key;
        s.stream = r.stream;
        s.timeOffset = r.offset;
        // Filler instead of a coded picture: the builder goes by the record headers, so the
        // payload matters only for its size.
        s.payload = QByteArray(r.payload, 'v');
        EXPECT_TRUE(w.write(s));
    }
    if (!tail.isEmpty())
        w.writeRaw(tail);
    EXPECT_TRUE(w.close());
    return w.result();
}

bool chmodPath(const QString& path, mode_t mode) { return Unprivileged::chmodPath(path, mode); }

} // namespace

TEST(IndexBuilder, IndexListsEveryKeyFrameAsTheWriterWroteIt)
{
    struct Case {
        const char* name;
        RecVideoCodec codec;
        RecAudioCodec audio;
        int version;
        bool shapes;
        QDateTime start;
        qint64 durationMs;
        int gop;
    };
    const QDateTime morning(QDate(2024, 1, 15), QTime(9, 30, 0), Qt::UTC);
    // Of the 70 s recorded from here, 10 s lie in the old year and 60 s in the new one. The entry
    // times wrap past midnight, while the date of the index stays that of the start.
    const QDateTime lateEvening(QDate(2023, 12, 31), QTime(23, 59, 50), Qt::UTC);
    const Case cases[] = {
        {"H.264, A-law, version 31", RecVideoCodec::H264, RecAudioCodec::ALaw, 31, false, morning, 4000, 5},
        {"HEVC, ADPCM, version 30, varied shapes", RecVideoCodec::Hevc, RecAudioCodec::Adpcm, 30, true, morning, 3000, 5},
        {"16-bit lengths, version 29", RecVideoCodec::H264, RecAudioCodec::MuLaw, 29, true, morning, 3000, 5},
        {"every frame a key frame", RecVideoCodec::H264, RecAudioCodec::None, 31, false, morning, 2000, 1},
        {"across midnight into a new year", RecVideoCodec::H264, RecAudioCodec::ALaw, 31, false, lateEvening, 70000, 25},
    };
    const QString dir = TestEnvironment::makeTempDir();
    BackupFileStatus_Keswin builder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPlan r = recording(c.codec, c.audio);
        r.video = &clip(c.codec, c.gop, 10);
        r.header.version = c.version;
        r.header.setStart(c.start);
        r.header.channel = 7;
        r.header.channelName = "Loading bay";
        r.varyShapes = c.shapes;
        r.durationMs = c.durationMs;
        // The name is the same for every case, so from the second case on the builder finds the
        // index of the case before and has to replace it.
        const WrittenFile w = write(dir + "/120000" "07D.ssf", r);

        ASSERT_TRUE(builder.makeIndexFile(w.path));
        const QByteArray index = readAll(indexOf(w.path));
        const TtxExpectation expected(w);
        ASSERT_TRUE(expected.hasIndex());
        // The expected bytes come from what the writer noted while writing, not from parsing the
        // data file again, so a misreading by the builder cannot hide in both.
        EXPECT_EQ(index, expected.bytes());

        // Read back: every entry points at a key-frame record of the data file.
        KESWIN_STRUCTURE::OSTREL_TTXFILE ttx;
        ASSERT_TRUE(ttx.readFile(indexOf(w.path)));
        EXPECT_EQ(ttx.date, c.start.date().year() * 10000 + c.start.date().month() * 100 + c.start.date().day());
        EXPECT_EQ(ttx.channel, 7);
        EXPECT_STREQ(ttx.name, "Loading bay");
        const QByteArray data = readAll(w.path);
        const int frames = static_cast<int>(c.durationMs * 25 / 1000);
        // Rounded up, as a group cut short still begins with a key frame. At 25 frames a second,
        // 4000 ms make 100 frames, and groups of 5 give (100 + 4) / 5 = 20 entries; 70000 ms in
        // groups of 25 give 70.
        EXPECT_EQ(ttx.count, static_cast<quint32>((frames + c.gop - 1) / c.gop));
        for (quint32 i = 0; i < ttx.count; ++i) {
            const int at = static_cast<int>(ttx.offsets[i]);
            // The flags byte follows the record's length field, which takes four bytes from
            // version 30 on and two before it. Its top bit marks a key frame.
            const int flags = static_cast<unsigned char>(data[at + (c.version >= 30 ? 4 : 2)]);
            EXPECT_TRUE(flags & 0x80) << "entry " << i;
        }
    }
}

TEST(IndexBuilder, KeyFramesAndTimesOfHandMadeRecords)
{
    const QString dir = TestEnvironment::makeTempDir();
    struct Case {
        const char* name;
        std::vector<Rec> records;
        int version;
        std::vector<quint32> times;     // expected entry times
        std::vector<int> entryRecords;  // which records the entries point at
    };
    // Entry times are clock times written as hhmmss, with the milliseconds cut off. From 9:30:00,
    // offset 1000 gives 93001, 29999 gives 93029, 61000 gives 93101 and -1000 gives 92959.
    const Case cases[] = {
        {"same offset twice gives one entry, the first",
         {{true, 1000, 40}, {true, 1000, 40}, {false, 1040, 40}, {true, 2000, 40}}, 31,
         {93001, 93002}, {0, 3}},
        {"equal offsets apart from each other still count once",
         {{true, 5000, 40}, {false, 5040, 40}, {true, 5000, 40}}, 31, {93005}, {0}},
        {"key frames in one minute: one minute, one entry each",
         {{true, 0, 20}, {true, 20000, 20}, {true, 29999, 20}}, 31, {93000, 93020, 93029}, {0, 1, 2}},
        {"16-bit lengths", {{true, 0, 300}, {false, 40, 300}, {true, 61000, 300}}, 29, {93000, 93101}, {0, 2}},
        {"negative offset before the start", {{true, -1000, 60}, {true, 0, 60}}, 31, {92959, 93000}, {0, 1}},
        {"key bits on the sound and another stream are not indexed",
         {{true, 0, 40, 1}, {true, 500, 40}, {true, 1000, 40, 1}, {true, 61000, 40, 3}, {true, 2000, 40}}, 31,
         {93000, 93002}, {1, 4}},
        {"the same with 16-bit lengths",
         {{true, 0, 40, 1}, {true, 500, 40}, {true, 61000, 40, 2}}, 29, {93000}, {1}},
    };
    BackupFileStatus_Keswin builder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WrittenFile w = handMade(dir + "/k.ssf", c.records, c.version);
        ASSERT_TRUE(builder.makeIndexFile(w.path));
        KESWIN_STRUCTURE::OSTREL_TTXFILE ttx;
        ASSERT_TRUE(ttx.readFile(indexOf(w.path)));
        ASSERT_EQ(ttx.times, c.times);
        for (size_t i = 0; i < c.entryRecords.size(); ++i)
            EXPECT_EQ(ttx.offsets[i], w.records[static_cast<size_t>(c.entryRecords[i])].offset);
        // Each mark is 0 or 1, so their sum is the number of minutes marked.
        int marked = 0;
        for (quint8 m : ttx.recordTypes)
            marked += m;
        // Dividing hhmmss by 100 leaves hhmm: 93000, 93020 and 93029 all become 930 and share one
        // mark, while 92959 and 93000 fall in two minutes and need two.
        std::set<quint32> minutes;
        for (quint32 t : c.times)
            minutes.insert(t / 100);
        EXPECT_EQ(marked, static_cast<int>(minutes.size()));
        EXPECT_EQ(QByteArray(readAll(indexOf(w.path))), TtxExpectation(w).bytes());
    }
}

// A broken tail never crashes the builder: it stops at the last good record and indexes what
// came before it.
TEST(IndexBuilder, StopsAtTheLastGoodRecord)
{
    const QString dir = TestEnvironment::makeTempDir();
    // The second key frame is the last good record, right before the tail. A builder that gave up
    // its latest record on meeting broken data would lose the entry at 93001.
    const std::vector<Rec> good{{true, 0, 100}, {false, 40, 100}, {true, 1000, 100}};
    // A key-frame record whose length field says length, in size bytes.
    auto key = [](quint32 length, int size = 16) {
        QByteArray r(size, '\0');
        // The length is stored with its lowest byte first.
        for (int i = 0; i < 4; ++i)
            r[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
        // The rest of the header is a valid key frame at 0x1770, or 6000 ms, on stream 0. If the
        // builder took the tail for a record, an entry at 93006 would show up and fail the check
        // of the times.
        r[4] = static_cast<char>(0x80);
        r[5] = 0x70; // offset 6000
        r[6] = 0x17;
        return r;
    };
    struct Case {
        const char* name;
        QByteArray tail;
        int version;
    };
    // A record's length counts from its own first byte, header included. So key(17, 16) claims one
    // byte more than the file has left, and key(5000, 2000) claims 3000 more.
    const Case cases[] = {
        {"end mark 0xFFFA0000", key(0xFFFA0000u), 31},
        {"length 0", key(0), 31},
        {"length above the limit", key(0x400001), 31},
        {"length inside the fixed header", key(10), 31},
        {"last record cut short", key(5000, 2000), 31},
        {"last record past the end by one byte", key(17, 16), 31},
        {"fewer than 9 bytes left", QByteArray(8, '\x7f'), 31},
        {"16-bit length 0", QByteArray(16, '\0'), 29},
    };
    BackupFileStatus_Keswin builder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WrittenFile w = handMade(dir + "/t.ssf", good, c.version, c.tail);
        // A broken tail is no failure: the build succeeds with the records before it.
        ASSERT_TRUE(builder.makeIndexFile(w.path));
        KESWIN_STRUCTURE::OSTREL_TTXFILE ttx;
        ASSERT_TRUE(ttx.readFile(indexOf(w.path)));
        EXPECT_EQ(ttx.times, (std::vector<quint32>{93000, 93001}));
        EXPECT_EQ(ttx.offsets, (std::vector<quint32>{w.records[0].offset, w.records[2].offset}));
    }
}

TEST(IndexBuilder, UnusableDataFilesLeaveTheOldIndexAlone)
{
    const QString dir = TestEnvironment::makeTempDir();
    // Not a valid index, and it need not be: the test only asks whether these bytes are still
    // there afterwards.
    const QByteArray oldIndex = "an index made earlier";
    const QString path = dir + "/u.ssf";
    const WrittenFile w = handMade(path, {{true, 0, 400}});
    const QByteArray good = readAll(path);

    struct Case {
        const char* name;
        QByteArray data;
        bool result;
        bool indexKept; // else removed
    };
    // Each variant spoils one thing in a copy of the good file. The header's tag is at byte 32,
    // its length in the four bytes from 36, lowest first, and its fields start at byte 40.
    QByteArray badTag = good;
    badTag[32] = 0x01;
    QByteArray tooLong = good;
    tooLong[36] = static_cast<char>(0xD9); // N = 985
    tooLong[37] = 0x03;
    tooLong[38] = 0;
    tooLong[39] = 0;
    QByteArray hugeN = good;
    // Only the top byte is changed, which makes the length more than two thousand million while it
    // still fits a positive signed 32-bit number.
    hugeN[39] = 0x7F;
    QByteArray badDate = good;
    badDate[40 + 21] = 13; // month 13
    QByteArray noKeys = good;
    // With the four-byte length of version 31 the flags are at byte 4 of the record. This is the
    // only record, so clearing them leaves the file without a key frame.
    noKeys[w.records[0].offset + 4] = 0x00;
    // The first five cannot be read as recordings: the build fails and keeps the index that was
    // there. The last two can be read but give no entries: the build succeeds and removes the old
    // index, which would otherwise stand beside data it does not describe.
    const Case cases[] = {
        {"304 bytes", good.left(304), false, true},
        {"empty", QByteArray(), false, true},
        {"wrong header tag", badTag, false, true},
        {"header of 985 bytes", tooLong, false, true},
        {"header length far past the file", hugeN, false, true},
        {"invalid start date", badDate, true, false},
        {"no key frames", noKeys, true, false},
    };
    BackupFileStatus_Keswin builder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are written anew for each case, because the case before may have removed the
        // index.
        ASSERT_TRUE(writeAll(path, c.data));
        ASSERT_TRUE(writeAll(indexOf(path), oldIndex));
        EXPECT_EQ(builder.makeIndexFile(path), c.result);
        if (c.indexKept)
            EXPECT_EQ(readAll(indexOf(path)), oldIndex);
        else
            EXPECT_FALSE(QFile::exists(indexOf(path)));
    }
    // A file of exactly 305 bytes is examined.
    const WrittenFile small = handMade(path, {{true, 0, 1}});
    QByteArray exact = readAll(path);
    // The padding below needs a file shorter than 305 bytes; a one-byte payload provides it.
    // Together with the 304-byte case above, this pins the smallest size from both sides.
    ASSERT_LT(exact.size(), 305);
    exact.append(QByteArray(305 - exact.size(), '\0')); // zero length ends the records
    ASSERT_TRUE(writeAll(path, exact));
    EXPECT_TRUE(builder.makeIndexFile(path));
    EXPECT_TRUE(QFile::exists(indexOf(path)));
    EXPECT_FALSE(builder.makeIndexFile(dir + "/missing.ssf"));
}

TEST(IndexBuilder, NewIndexReplacesTheOldOneWhole)
{
    const QString dir = TestEnvironment::makeTempDir();
    const WrittenFile w = write(dir + "/r.ssf", recording());
    const QString index = indexOf(w.path);
    // An old, longer index, held open as a reader of it would hold it.
    const QByteArray old(200000, 'o');
    ASSERT_TRUE(writeAll(index, old));
    QFile reader(index);
    // Opened but not yet read. The bytes are fetched after the build through this handle, so a
    // file truncated or overwritten in place would show here.
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));

    BackupFileStatus_Keswin builder;
    ASSERT_TRUE(builder.makeIndexFile(w.path));
    // The old file was replaced by a rename, not rewritten in place: its reader still sees it
    // whole, and the new index has no stale tail.
    EXPECT_EQ(reader.readAll(), old);
    EXPECT_EQ(readAll(index), TtxExpectation(w).bytes());
    // The data file and its index; a temporary file left behind by the replacement would be a
    // third.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 2) << QDir(dir).entryList(QDir::Files).join(' ').toStdString();
}

TEST(IndexBuilder, PermissionsOfDataFilesAndFolders)
{
    // Permission bits do not hold root back, so the builds below run as an ordinary user.
    REQUIRE_UNPRIVILEGED();
    const QString dir = TestEnvironment::makeTempDir();
    Unprivileged::openUp(dir);
    // The other user has to be able to create the index beside the data file.
    ASSERT_TRUE(chmodPath(dir, 0777));
    const WrittenFile w = write(dir + "/p.ssf", recording());
    // The unprivileged user's own home, which holds the index cache.
    const QString userHome = TestEnvironment::makeTempDir(QStringLiteral("user"));
    ASSERT_TRUE(chmodPath(userHome, 0777));
    const QByteArray home = qgetenv("HOME");
    // The cache path depends on HOME, so HOME points at the user's folder just for this call. It
    // is put back at once, because a later check needs this process to have a different home from
    // the child's.
    qputenv("HOME", userHome.toLocal8Bit());
    const QString cached = IndexCache::cachedPathFor(w.path);
    qputenv("HOME", home);
    ASSERT_TRUE(cached.startsWith(userHome + "/"));
    BackupFileStatus_Keswin builder;
    // The status as the unprivileged user with the given home, in a child process: TBB's
    // workers may be running here.
    auto indexedAsUser = [&](const QString& userHomeDir) {
        // The HOME set in here stays in the child. The status comes back as a plain int, and the
        // files on disk show the parent what was done.
        return Unprivileged::inChild([&] {
            qputenv("HOME", userHomeDir.toLocal8Bit());
            return static_cast<int>(builder.indexFile(w.path));
        });
    };
    using Status = BackupFileStatus_Keswin::FileStatus;

    // A read-only data file is read all the same, and gets its index in a writable folder.
    ASSERT_TRUE(chmodPath(w.path, 0444));
    EXPECT_EQ(indexedAsUser(userHome), int(Status::Indexed));
    EXPECT_EQ(readAll(indexOf(w.path)), TtxExpectation(w).bytes());
    EXPECT_FALSE(QFile::exists(cached));

    // A read-only index is not replaced; the new one goes to the cache.
    ASSERT_TRUE(writeAll(indexOf(w.path), "kept"));
    // The folder is still open to everyone, and there a rename over a read-only file would
    // succeed. The builder therefore has to respect the mode of the index itself and not just that
    // of the folder.
    ASSERT_TRUE(chmodPath(indexOf(w.path), 0444));
    EXPECT_EQ(indexedAsUser(userHome), int(Status::IndexedInCache));
    EXPECT_EQ(readAll(indexOf(w.path)), QByteArray("kept"));
    EXPECT_EQ(readAll(cached), TtxExpectation(w).bytes());
    // Removed so that the next step cannot pass on this copy.
    QFile::remove(cached);

    // A folder that cannot be written (read-only media) has its index in the user's cache,
    // carrying the data file's time; nothing is written beside the data file.
    QFile::remove(indexOf(w.path));
    // Mode 0555 still lets the user list the folder and read the data file, but not create
    // anything in it.
    ASSERT_TRUE(chmodPath(dir, 0555));
    EXPECT_EQ(indexedAsUser(userHome), int(Status::IndexedInCache));
    EXPECT_FALSE(QFile::exists(indexOf(w.path)));
    EXPECT_EQ(readAll(cached), TtxExpectation(w).bytes());
    EXPECT_EQ(QFileInfo(cached).lastModified(), QFileInfo(w.path).lastModified());
    // This process has its own HOME again, so the lookup goes to another cache and finds nothing
    // there.
    EXPECT_EQ(IndexCache::indexFor(w.path, QString()), QString()) << "the cache of another home";

    // Without a home it can write either, the file gets no index at all.
    QFile::remove(cached);
    EXPECT_EQ(indexedAsUser(QStringLiteral("/nonexistent-home")), int(Status::IndexNotWritten));
    EXPECT_FALSE(QFile::exists(indexOf(w.path)));
    // Write permission has to come back before an ordinary owner can delete what is in the folder.
    chmodPath(dir, 0755);
}

// Each data file that gets no index is named with its reason, and logged; the good ones beside
// them are indexed all the same.
TEST(IndexBuilder, AFolderWalkNamesTheFilesItCouldNotIndex)
{
    using Status = BackupFileStatus_Keswin::FileStatus;
    const QString dir = TestEnvironment::makeTempDir();
    const WrittenFile good = handMade(dir + "/good.ssf", {{true, 0, 400}, {true, 1000, 400}});
    const std::vector<DamagedRecordings::Damaged> cases = DamagedRecordings::from(readAll(good.path));
    std::map<QString, Status> want;
    for (const auto& c : cases) {
        // Checks the sample itself first, so that a wrong sample is not mistaken for a fault of
        // the builder.
        ASSERT_EQ(DamagedRecordings::statusOf(c.bytes), c.status) << c.name;
        ASSERT_TRUE(writeAll(dir + "/" + c.name, c.bytes));
        want[dir + "/" + c.name] = c.status;
    }
    // The handler is a plain function pointer, so the lambda below cannot capture anything; it
    // reaches the list because the list is static. Being static it also outlives the test, hence
    // the clear for a repeated run.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
        if (QByteArray(context.category) == "vantor.playback.index")
            logged << text;
    });
    BackupFileStatus_Keswin builder;
    // Files that could not be indexed do not make the walk fail; they are found in problems().
    ASSERT_TRUE(builder.makeIndexFromFolder(dir));
    qInstallMessageHandler(previous);

    std::map<QString, Status> got;
    for (const BackupFileStatus_Keswin::Problem& p : builder.problems())
        got[p.dataPath] = p.status;
    // Comparing whole maps also shows that the good file is not listed as a problem, and the order
    // of the walk does not matter.
    EXPECT_EQ(got, want);
    EXPECT_TRUE(QFile::exists(indexOf(good.path)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(QFile::exists(indexOf(dir + "/" + c.name)));
        const QStringList rows = logged.filter(QString::fromLatin1(c.name));
        ASSERT_EQ(rows.size(), 1) << logged.join('\n').toStdString();
        EXPECT_TRUE(rows[0].endsWith(QString::fromLatin1(BackupFileStatus_Keswin::statusText(c.status))));
    }
    // A second walk starts its list afresh.
    QFile::remove(dir + "/noise.ssf");
    ASSERT_TRUE(builder.makeIndexFromFolder(dir));
    // Four damaged files are left without noise.ssf. A list carried over from the first walk would
    // be longer.
    EXPECT_EQ(builder.problems().size(), 4);
}

TEST(IndexBuilder, FolderWalkMatchesExtensionsAndSurvivesLinks)
{
    const QString root = TestEnvironment::makeTempDir();
    const RecordingPlan r = recording();
    // Data files by extension in any letter case; names that merely contain ".ssf" and
    // folders named like data or index files are not data files.
    QDir(root).mkpath("day.ttx/inner");
    QDir(root).mkpath("folder.ssf");
    const QStringList data{"a.ssf", "B.SSF", "c.Ssf", "day.ttx/d.ssf", "day.ttx/inner/e.ssf", "folder.ssf/f.ssf"};
    for (const QString& name : data)
        write(root + "/" + name, r);
    write(root + "/x.ssf.bak", r);
    write(root + "/y.ssfx", r);
    // Links back up the tree and across it.
    ASSERT_EQ(::symlink(QFile::encodeName(root).constData(), QFile::encodeName(root + "/day.ttx/inner/up").constData()), 0);
    // The first link closes a loop from day.ttx/inner back to the root, and this one offers d.ssf
    // and e.ssf by a second path. Following either would give more progress signals than there are
    // data files.
    ASSERT_EQ(::symlink(QFile::encodeName(root + "/day.ttx").constData(), QFile::encodeName(root + "/again").constData()), 0);

    BackupFileStatus_Keswin builder;
    builder.initialize(nullptr);
    QSignalSpy progress(&builder, &BackupFileStatus::signalMakeIndexProgressValue);
    QSignalSpy finished(&builder, &BackupFileStatus::signalFinishedCycle);
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(builder.makeIndexFromFolder(root));
    EXPECT_LT(timer.elapsed(), 60000);
    // One signal for each data file, six in all, so a file visited twice is noticed.
    EXPECT_EQ(progress.count(), data.size());
    EXPECT_EQ(finished.count(), 1);
    // The signal carries the address of the builder that finished, as a number.
    EXPECT_EQ(finished.value(0).value(0).toULongLong(), reinterpret_cast<unsigned long long>(&builder));
    for (const QString& name : data)
        EXPECT_TRUE(QFile::exists(root + "/" + indexOf(name))) << name.toStdString();
    // What indexOf would make of x.ssf.bak: the last three characters replaced by ttx.
    EXPECT_FALSE(QFile::exists(root + "/x.ssf.ttx"));
    EXPECT_FALSE(QFile::exists(root + "/x.ssf.bak.ttx"));
    EXPECT_FALSE(QFile::exists(root + "/y.ssttx"));

    EXPECT_FALSE(builder.makeIndexFromFolder(root + "/missing"));
    // A file given as the folder: nothing to walk, the cycle still ends.
    EXPECT_TRUE(builder.makeIndexFromFolder(root + "/a.ssf"));
    // One from the walk of the root and one from the file given as a folder. The missing folder
    // returns false and sends no finished signal.
    EXPECT_EQ(finished.count(), 2);
}

TEST(IndexBuilder, ACancelStopsTheWalkBetweenFilesAndLeavesWholeIndexes)
{
    const QString root = TestEnvironment::makeTempDir();
    const RecordingPlan r = recording();
    QDir(root).mkpath("sub");
    const QStringList data{"a.ssf", "b.ssf", "c.ssf", "sub/d.ssf", "sub/e.ssf"};
    for (const QString& name : data)
        write(root + "/" + name, r);

    BackupFileStatus_Keswin builder;
    builder.initialize(nullptr);
    std::atomic<bool> cancel{false};
    builder.setCancelFlag(&cancel);
    // Raised after the second file, as a user's Cancel between two files.
    int done = 0;
    // Connected without a receiver object, so the lambda runs directly inside the emit. The flag
    // is up before the builder goes on, and the third file is not started.
    QObject::connect(&builder, &BackupFileStatus::signalMakeIndexProgressValue, [&] {
        if (++done == 2)
            cancel.store(true);
    });
    QSignalSpy finished(&builder, &BackupFileStatus::signalFinishedCycle);
    // A cancelled walk still returns true and still sends its finished signal.
    ASSERT_TRUE(builder.makeIndexFromFolder(root));
    EXPECT_EQ(done, 2);
    EXPECT_EQ(finished.count(), 1);
    // Counted instead of named, so the test does not depend on the order in which the walk takes
    // the files.
    int indexes = 0;
    for (const QString& name : data) {
        if (!QFile::exists(root + "/" + indexOf(name)))
            continue;
        ++indexes;
        KESWIN_STRUCTURE::OSTREL_TTXFILE ttx;
        EXPECT_TRUE(ttx.readFile(root + "/" + indexOf(name))) << name.toStdString();
    }
    EXPECT_EQ(indexes, 2);
    // Nothing half written beside them.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        it.next();
        ++files;
    }
    // Five data files and two indexes. Hidden files are listed too, so a temporary file with a
    // leading dot would be counted.
    EXPECT_EQ(files, data.size() + 2);

    // Lowered again, the next walk goes to the end.
    cancel.store(false);
    // The lambda is still connected and raises the flag when its count reaches exactly 2. Counting
    // on from 3 it cannot do so again, and the second walk runs to the end.
    done = 3;
    ASSERT_TRUE(builder.makeIndexFromFolder(root));
    for (const QString& name : data)
        EXPECT_TRUE(QFile::exists(root + "/" + indexOf(name))) << name.toStdString();
}

TEST(IndexBuilder, KeyFramesBeyondTheTableKeepTheIndexReadable)
{
    const QString dir = TestEnvironment::makeTempDir();
    const int keys = BackupFileStatus_Keswin::TABLE_ENTRIES + 10000;
    std::vector<Rec> records;
    records.reserve(static_cast<size_t>(keys));
    // Key frames 100 ms apart put ten into each second. Each still gets its own entry, since
    // duplicates are told by the offset in milliseconds and not by the hhmmss shown.
    for (int i = 0; i < keys; ++i)
        records.push_back({true, i * 100, 1});
    const WrittenFile w = handMade(dir + "/many.ssf", records);
    BackupFileStatus_Keswin builder;
    ASSERT_TRUE(builder.makeIndexFile(w.path));
    KESWIN_STRUCTURE::OSTREL_TTXFILE ttx;
    ASSERT_TRUE(ttx.readFile(indexOf(w.path)));
    ASSERT_EQ(ttx.count, KESWIN_STRUCTURE::OSTREL_TTXFILE::MAX_ENTRIES);
    // The entries are the first 86400 key frames, numbered from 0. Later ones are left out and do
    // not push out earlier ones.
    EXPECT_EQ(ttx.offsets.back(), w.records[86399].offset);
    // Minutes are marked for every key frame, also those past the last entry.
    const int lastMinute = (9 * 3600 + 30 * 60 + (keys - 1) / 10) / 60;
    EXPECT_EQ(ttx.recordTypes[lastMinute], 1);
}

TEST(IndexBuilder, GridSizeFromChannels)
{
    struct Case {
        std::vector<int> channels;
        int grid;
    };
    // The highest channel number picks the grid, not how many channels there are: {2} alone gives
    // 4 and {9, 3} gives 9. The cases stand on both sides of each step, such as 4 and 5 or 36 and
    // 37. An empty folder gives 0, and so do channels 0 and 1.
    const Case cases[] = {{{}, 0}, {{0, 1}, 0}, {{2}, 4}, {{4}, 4}, {{5}, 9}, {{9, 3}, 9}, {{10}, 16},
                          {{16}, 16}, {{17}, 36}, {{36}, 36}, {{37}, 64}, {{63}, 64}};
    BackupFileStatus_Keswin builder;
    for (const Case& c : cases) {
        // A new folder for each case, as files of an earlier case would count towards the grid.
        const QString dir = TestEnvironment::makeTempDir();
        for (int ch : c.channels) {
            RecordingPlan r = recording(RecVideoCodec::H264, RecAudioCodec::None);
            r.header.channel = ch;
            r.durationMs = 400;
            const QString path = dir + "/" + BackupFolderWriter::fileName(QTime(10, 0, 0), ch, true);
            const WrittenFile w = write(path, r);
            builder.makeIndexFile(w.path);
        }
        // The same answer must come from the data files and from the indexes built above.
        EXPECT_EQ(builder.getTotalChannelFromSSF(dir), c.grid);
        EXPECT_EQ(builder.getTotalChannelFromTTX(dir), c.grid);
    }
    EXPECT_EQ(builder.getTotalChannelFromSSF("/nonexistent-folder"), 0);
}

// The builder runs on the main window's index build thread; its progress reaches the GUI thread
// by queued signals.
TEST(IndexBuilder, ReportsByQueuedSignalsFromItsThread)
{
    const QString root = TestEnvironment::makeTempDir();
    FolderPlan plan;
    plan.root = root;
    plan.channels = 3;
    plan.durationSeconds = 4;
    plan.width = 160;
    plan.height = 96;
    plan.clipSeconds = 1;
    BackupFolderWriter writer;
    ASSERT_TRUE(writer.write(plan)) << writer.error().toStdString();

    QThread thread;
    // Created without a parent, because an object with a parent cannot be moved to another thread.
    // The connection to finished below takes care of deleting it.
    auto* builder = new BackupFileStatus_Keswin;
    builder->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, builder, &QObject::deleteLater);
    // Lives in the test's thread. Given as the receiver, it makes the signals from the worker
    // thread queue up, and the lambdas run here, where they can change the locals without a lock.
    QObject receiver;
    int progress = 0;
    bool finished = false;
    bool onGuiThread = true;
    QThread* worker = nullptr;
    QObject::connect(builder, &BackupFileStatus::signalMakeIndexProgressValue, &receiver, [&](int v) {
        // Once false it stays false, so a single call on the wrong thread is enough to fail the
        // test.
        onGuiThread = onGuiThread && QThread::currentThread() == receiver.thread();
        progress += v;
    });
    QObject::connect(builder, &BackupFileStatus::signalFinishedCycle, &receiver, [&] { finished = true; });
    thread.start();
    // The builder belongs to the other thread, so this call is queued and runs there once its
    // event loop is up. Calling the builder directly would do the work in the test's thread.
    QMetaObject::invokeMethod(builder, [builder, root, &worker] {
        worker = QThread::currentThread();
        builder->initialize(nullptr);
        builder->makeIndexFromFolder(root);
        builder->stop();
    });
    waitFor([&] { return finished; }, 30000);
    // The thread is ended before anything is checked, even after a timeout: leaving the test with
    // it running would destroy a running QThread, which aborts the process. The wait also makes it
    // correct to read worker, which the other thread wrote.
    thread.quit();
    thread.wait();
    EXPECT_TRUE(finished);
    // Queued signals arrive in the order they were sent, so with finished set, the progress sent
    // before it has been added up: one for each of the three channels' files.
    EXPECT_EQ(progress, 3);
    EXPECT_TRUE(onGuiThread);
    EXPECT_EQ(worker, &thread);
    for (const WrittenFile& f : writer.files())
        EXPECT_EQ(readAll(indexOf(f.path)), TtxExpectation(f).bytes());
}
