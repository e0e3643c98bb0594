// The per-channel reader (SSFFileUnit) on files with hand-placed records: order of its file list,
// what each read yields at each speed and direction, seeks, and damaged or protected files.
#include "IMediaSource.h"
#include "SSFFileUnit.h"
#include "SourceFixtures.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <set>

using namespace SourceFixtures;

namespace {

// Stream 0 is written as video and stream 1 as sound throughout these tests; one test also uses
// stream 5 to stand for data the reader must pass over. The offset is in milliseconds from the
// start of the file.
struct Rec {
    int stream;
    bool key;
    int offset;
    int size = 48;
};

// Video at fps with a key frame every gop frames, and a sound block every 40 ms written before
// the video of the same time (as a recorder interleaves them).
std::vector<Rec> run(int fromMs, int toMs, int fps, int gop, bool sound = true)
{
    // Each picture time is computed from the start and the frame number, not by adding a step, so
    // rounding does not pile up: at 30 fps the times are 0, 33, 66, 100. The sound clock `a` keeps
    // its value between pictures.
    std::vector<Rec> out;
    int frame = 0;
    int a = fromMs;
    for (int v = fromMs; v < toMs; v = fromMs + (++frame) * 1000 / fps) {
        // Sound due at exactly the picture's time still goes first, because the test is `a <= v`.
        // At 10 fps the order is sound 0, video 0, sound 40, sound 80, video 100, sound 120, 160,
        // 200, video 200. Sound later than the last picture is not written, so one second at 10
        // fps gives 10 pictures and 23 sound blocks.
        for (; sound && a <= v; a += 40)
            out.push_back({1, false, a, 32});
        out.push_back({0, frame % gop == 0, v});
    }
    return out;
}

// States of the index beside a recording. Missing leaves no index file at all, NoBytes leaves an
// empty one, NoEntries keeps its head but cuts the entries off, and Garbage fills it with a
// repeated byte.
enum class Index { Written, Missing, NoBytes, NoEntries, Garbage };

// Everything writeFile needs for one recording and its index. Tests often copy a plan to get a
// second file with the same records, so each field that must differ, above all path and start, has
// to be set again after the copy.
struct FilePlan {
    QString path;
    QDateTime start;
    int channel = 0;
    std::vector<Rec> records;
    QString password;
    RecAudioCodec audio = RecAudioCodec::ALaw;
    int audioBits = 8;
    int encryptType = 0;
    quint32 encryptInfo = 0;
    Index index = Index::Written;
    int version = 31;
};

// The payload starts with the record's time offset, so a delivered payload shows where it came from.
QByteArray payloadFor(const Rec& r)
{
    // The size must be at least 4, because the offset is written over the first four bytes without
    // a check. The smallest record in these tests has 16 bytes.
    QByteArray p(r.size, r.stream == 0 ? 'v' : 'a');
    qToLittleEndian<qint32>(r.offset, p.data());
    return p;
}

int headOffset(const std::string& head)
{
    // Offsets in these tests are zero or more, so -1 cannot be mistaken for a real one when the
    // payload is too short to hold it.
    return head.size() >= 4 ? qFromLittleEndian<qint32>(head.data()) : -1;
}

// Writes the recording, then the index that belongs to it, and returns what the writer recorded.
// Tests derive their expectations from that result rather than from the plan. The checks inside
// are EXPECT because gtest's ASSERT macros need a function that returns void.
WrittenFile writeFile(const FilePlan& s)
{
    SsfHeaderFields h;
    h.setStart(s.start);
    h.channel = s.channel;
    h.channelName = QStringLiteral("CAM %1").arg(s.channel + 1).toUtf8();
    h.width = 352;
    h.height = 240;
    h.audioCodec = s.audio;
    h.audioBits = s.audioBits;
    h.encryptType = s.encryptType;
    h.encryptInfo = s.encryptInfo;
    h.version = s.version;
    if (!s.password.isEmpty())
        h.setPassword(s.password);
    SsfFileWriter w;
    EXPECT_TRUE(w.open(s.path, h)) << w.error().toStdString();
    for (const Rec& r : s.records) {
        SsfRecordFields rec;
        rec.stream = r.stream;
        rec.key = r.key;
        rec.timeOffset = r.offset;
        rec.payload = payloadFor(r);
        EXPECT_TRUE(w.write(rec));
    }
    EXPECT_TRUE(w.close());
    // The result is taken only after close, and the index bytes are derived from it. Whatever is
    // done to the index below, the returned description still covers the complete recording.
    const WrittenFile f = w.result();
    QByteArray ttx = TtxExpectation(f).bytes();
    switch (s.index) {
    case Index::Written:
        break;
    case Index::Missing:
        // Returning here skips the write at the end, so no index file is created. NoBytes differs
        // in that it does reach the write, with nothing in it.
        return f;
    case Index::NoBytes:
        ttx.clear();
        break;
    case Index::NoEntries: {
        // The head has a part of variable length, given by byte 5, which shifts everything after
        // it. The cast to an unsigned byte keeps lengths above 127 from turning negative.
        const int l = static_cast<quint8>(ttx[5]);
        ttx = ttx.left(1483 + l);
        // The cut leaves 1483 + l bytes, so this 32-bit zero overwrites exactly the last four of
        // them and the file ends right behind the count.
        put32(ttx, 1479 + l, 0);
        break;
    }
    case Index::Garbage:
        ttx = QByteArray(700, '\x5a');
        break;
    }
    EXPECT_TRUE(writeBytes(indexPath(s.path), ttx));
    return f;
}

std::wstring w(const QString& s)
{
    return s.toStdWString();
}

// Opens playback at the first file of the list and reads one record. Lists of several files must
// be sorted before this call. The record just read may be a picture, which stays held in the
// reader until drain or the test takes it.
void prime(SSFFileUnit& reader)
{
    reader.setFirstFileIdx();
    reader.startReadUsable();
    reader.readNextFrame();
}

// Reads on as the pump would, delivering each held frame, until the reader's data ends.
std::vector<Event> drain(SSFFileUnit& reader, SourceProbe& probe, OPENPARAM& p, size_t from)
{
    // The bound turns a reader that never reports its end into a failed comparison instead of a
    // test that hangs.
    for (int guard = 0; guard < 1000000; ++guard) {
        unsigned long long position = 0;
        // The held frame is taken before the end is checked, so a picture still held when the data
        // ends is delivered too. An empty result is normal, for example after a sound record,
        // which reaches the probe without passing through this loop. The frame is freed at the end
        // of each pass, so the callback only borrows it.
        std::unique_ptr<READVSTREAM> frame = reader.takeHeldFrame(&position);
        if (frame)
            p.videoCallback(frame.get());
        if (reader.isFileClosed())
            break;
        // The position handed out with the frame goes back into the next read, which ties that
        // read to the place the frame was taken from.
        reader.readNextFrameAt(position);
    }
    return probe.events(from);
}

// Changes the reader's speed at a time, as the source does, and reads on to the end.
std::vector<Event> playAt(SSFFileUnit& reader, SourceProbe& probe, OPENPARAM& p, int speed, const QDateTime& from)
{
    // The mark is set before the speed change, so whatever the request itself delivers is counted,
    // while events of earlier cases on the same probe are left out. No prime is needed, since the
    // request carries the time to start from.
    const size_t mark = probe.mark();
    const QDate d = from.date();
    const QTime t = from.time();
    reader.requestPBChangeSpeed(speed, 0, d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), false);
    return drain(reader, probe, p, mark);
}

QDateTime at(int h, int m, int s, int day = 15)
{
    // UTC keeps the local time zone and clock changes of the test machine out of the expected
    // stamps.
    return QDateTime(QDate(2024, 1, day), QTime(h, m, s), Qt::UTC);
}

class SSFFileUnitTest : public ::testing::Test {
protected:
    void SetUp() override { m_dir = TestEnvironment::makeTempDir(QStringLiteral("unit")); }
    QString file(const QString& name) const { return m_dir + "/" + name; }

    QString m_dir;
    // gtest builds a new fixture for each test, but the cases looped over within one test share
    // this probe. Such loops must take a mark first or use a probe of their own, or they will
    // count the events of the case before.
    SourceProbe m_probe;
};

std::vector<Written> expectedOf(const std::vector<WrittenFile>& files)
{
    return recordsOf(files);
}

} // namespace

TEST_F(SSFFileUnitTest, FileOrderIsAStrictWeakOrderByIndexStart)
{
    struct Case {
        const char* name;
        QDateTime start;
        Index index;
    };
    // Names deliberately disagree with the times.
    const Case files[] = {
        {"000000_a.ssf", at(23, 59, 59, 15), Index::Written},
        {"235959_b.ssf", at(0, 0, 0, 16), Index::Written},
        {"120000_c.ssf", at(10, 0, 0, 15), Index::Written},
        {"120000_d.ssf", at(10, 0, 0, 15), Index::Written},   // same start as c
        {"090000_e.ssf", at(9, 0, 0, 15), Index::Missing},
        {"080000_f.ssf", at(8, 0, 0, 15), Index::NoBytes},
        {"070000_g.ssf", at(7, 0, 0, 15), Index::Garbage},
        {"060000_h.ssf", at(6, 0, 0, 15), Index::NoEntries},
    };
    OPENPARAM p = m_probe.param(m_dir, 1);
    SSFFileUnit reader(0, &p);
    std::vector<std::wstring> paths;
    for (const Case& c : files) {
        FilePlan s;
        s.path = file(c.name);
        s.start = c.start;
        s.records = run(0, 1000, 5, 5, false);
        s.index = c.index;
        writeFile(s);
        paths.push_back(w(s.path));
    }

    // The comparison is a member of the reader because it orders paths by what their index files
    // say, so the files must exist before it is called.
    auto less = [&](const std::wstring& a, const std::wstring& b) { return reader.lessByIndexStart(a, b); };
    auto equivalent = [&](const std::wstring& a, const std::wstring& b) { return !less(a, b) && !less(b, a); };
    // Checks all 512 triples of the eight paths for the rules std::sort relies on: nothing is less
    // than itself, no pair is less both ways, and both "less" and "equivalent" carry over from a-b
    // and b-c to a-c. Files without a usable index are the hard part, as they have no start time
    // to compare.
    for (const auto& a : paths) {
        EXPECT_FALSE(less(a, a));
        for (const auto& b : paths) {
            if (less(a, b)) {
                EXPECT_FALSE(less(b, a));
            }
            for (const auto& c : paths) {
                if (less(a, b) && less(b, c)) {
                    EXPECT_TRUE(less(a, c));
                }
                if (equivalent(a, b) && equivalent(b, c)) {
                    EXPECT_TRUE(equivalent(a, c));
                }
            }
        }
    }

    // Readable indexes by start (ties by name), then those without one, by name.
    const std::vector<std::wstring> expected = {
        w(file("120000_c.ssf")), w(file("120000_d.ssf")), w(file("000000_a.ssf")), w(file("235959_b.ssf")),
        w(file("060000_h.ssf")), w(file("070000_g.ssf")), w(file("080000_f.ssf")), w(file("090000_e.ssf")),
    };
    // Paths go in from last to first, so d is added before c. As both start at 10:00:00, a sort
    // that merely kept ties in the order of adding would leave d in front and fail.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it)
        reader.addFileList(*it);
    reader.performSortFileList();
    EXPECT_EQ(reader.fileList(), expected);

    reader.calcFirstAndLastTime();
    // The range begins with c at 10:00:00, although the four files without a usable index were
    // given earlier starts. It ends with b, whose last picture lies 800 ms after midnight and so
    // still falls in second 00:00:00 of the 16th.
    EXPECT_EQ(reader.firstTime(), SSFFileUnit::convTime(20240115, 100000));
    EXPECT_EQ(reader.lastTime(), SSFFileUnit::convTime(20240116, 0));
}

TEST_F(SSFFileUnitTest, NormalSpeedReadsEveryRecordInOrderAcrossFiles)
{
    FilePlan a;
    a.path = file("a.ssf");
    // Two seconds of records from 09:59:58 run right up to 10:00:00, where b begins, so the change
    // of file falls on a full hour with no gap between them.
    a.start = at(9, 59, 58);
    a.channel = 5;
    a.records = run(0, 2000, 10, 5);
    a.encryptType = 19;
    a.encryptInfo = 0x5151;
    FilePlan b = a;
    b.path = file("b.ssf");
    b.start = at(10, 0, 0);
    b.encryptType = 0;
    b.encryptInfo = 0;
    const std::vector<WrittenFile> written = {writeFile(a), writeFile(b)};

    // The second argument is a channel mask: bit 5 for channel 5, matching the number given to the
    // reader.
    OPENPARAM p = m_probe.param(m_dir, 1ull << 5);
    SSFFileUnit reader(5, &p);
    // Added in the wrong order on purpose; the result is only right if the sort puts a first.
    reader.addFileList(w(b.path));
    reader.addFileList(w(a.path));
    reader.performSortFileList();
    prime(reader);
    const std::vector<Event> got = drain(reader, m_probe, p, 0);

    const std::vector<Written> expected = expectedOf(written);
    // Each file holds 20 pictures and 48 sound blocks, so 136 events are due. The sizes must match
    // before the loop, which uses one index for both lists.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        const Event& e = got[i];
        const Written& x = expected[i];
        EXPECT_EQ(e.kind == Event::Video, x.video);
        EXPECT_EQ(e.stamp, x.stamp) << hms(e.stamp).toStdString() << " vs " << hms(x.stamp).toStdString();
        EXPECT_EQ(e.channel, 5);
        EXPECT_EQ(headOffset(e.head), x.timeOffset);
        if (x.video) {
            // Key pictures are expected with flags 3 and the others with 2, so the two differ in
            // the lowest bit.
            EXPECT_EQ(e.flags, x.key ? 3u : 2u);
            EXPECT_EQ(e.key, x.key);
            EXPECT_EQ(e.timeOffset, x.timeOffset);
            EXPECT_EQ(e.width, 352u);
            EXPECT_EQ(e.height, 240u);
            // Channels count from 0 but the written name counts from 1, hence CAM 6 for channel 5.
            EXPECT_EQ(e.title, "CAM 6");
            // Encryption data is expected on the key frames of a only. Its other pictures must
            // carry zeros, and so must all of b, which shows that nothing is kept over from the
            // file before.
            const bool protectedKey = x.key && x.path == a.path;
            EXPECT_EQ(e.encryptType, protectedKey ? 19 : 0);
            EXPECT_EQ(e.encryptInfo, protectedKey ? 0x5151u : 0u);
        } else {
            EXPECT_EQ(e.codecType, 4);
            // The header says 8 bits for this sound, yet 16 are expected here: the reader reports
            // its own figure for the codec and does not pass on the header's byte.
            EXPECT_EQ(e.bits, 16);
            EXPECT_EQ(e.rate, 8000);
            EXPECT_EQ(e.channels, 1);
        }
    }
    EXPECT_TRUE(reader.isFileClosed());
    EXPECT_TRUE(reader.getCurFrameTime().is_not_a_date_time());
}

// Old recordings (format version 29) carry 16-bit record lengths: every record plays, at normal
// speed from the buffered read and at other speeds through the index entries.
TEST_F(SSFFileUnitTest, VersionTwentyNineFilesWithShortLengthsPlayEveryRecord)
{
    FilePlan a;
    a.path = file("old.ssf");
    a.start = at(10, 0, 0);
    a.records = run(0, 2000, 10, 5);
    a.version = 29;
    const WrittenFile written = writeFile(a);
    // Makes sure the writer really used the old format; otherwise the test would pass without
    // touching the 16-bit path.
    ASSERT_EQ(written.header.version, 29);

    {
        OPENPARAM p = m_probe.param(m_dir, 1);
        SSFFileUnit reader(0, &p);
        reader.addFileList(w(a.path));
        reader.performSortFileList();
        const size_t mark = m_probe.mark();
        prime(reader);
        const std::vector<Event> got = drain(reader, m_probe, p, mark);
        const std::vector<Written> want = recordsOf({written});
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].kind == Event::Video, want[i].video);
            EXPECT_EQ(got[i].stamp, want[i].stamp);
            EXPECT_EQ(headOffset(got[i].head), want[i].timeOffset);
        }
    }
    OPENPARAM p = m_probe.param(m_dir, 1);
    SSFFileUnit reader(0, &p);
    reader.addFileList(w(a.path));
    reader.performSortFileList();
    // A new reader starts straight from the speed request. At speed 10 only key frames are due:
    // with one in every five pictures over two seconds at 10 fps, those at 0, 500, 1000 and 1500
    // ms.
    const std::vector<Event> got = playAt(reader, m_probe, p, 10, a.start);
    const std::vector<Written> keys = keyFramesOf(written);
    ASSERT_EQ(got.size(), keys.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_TRUE(got[i].key);
        EXPECT_EQ(got[i].stamp, keys[i].stamp) << i;
    }
}

// A file whose first record cannot be read (here: 16-bit lengths in a file that says version 31)
// is reported once with its channel and name, and reading goes on with the next file.
TEST_F(SSFFileUnitTest, FileWithoutOneReadableRecordIsReported)
{
    FilePlan a;
    a.path = file("a.ssf");
    a.start = at(10, 0, 0);
    a.records = run(0, 1000, 10, 5, false); // the first record's 32-bit length is then above 4 MiB
    a.version = 29;
    writeFile(a);
    QByteArray bytes = readBytes(a.path);
    bytes[48] = char(31); // the version byte now promises 32-bit lengths
    ASSERT_TRUE(writeBytes(a.path, bytes));
    // The copy brings along a's version, so it is set back to 31 below; b must be an intact file
    // for reading to go on with.
    FilePlan b = a;
    b.path = file("b.ssf");
    b.start = at(10, 0, 2);
    b.version = 31;
    const WrittenFile fb = writeFile(b);

    SourceProbe probe;
    OPENPARAM p = probe.param(m_dir, 1);
    SSFFileUnit reader(0, &p);
    reader.addFileList(w(a.path));
    reader.addFileList(w(b.path));
    reader.performSortFileList();
    prime(reader);
    // Counting from 0 includes what prime set off, since the unreadable file is the first one
    // opened.
    const std::vector<Event> got = drain(reader, probe, p, 0);
    const std::vector<Event> status = probe.of(Event::Status);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].code, SiteStatus::UNREADABLE);
    EXPECT_EQ(status[0].text, "Ch.0: a.ssf");
    // The list can hold the notice as well as pictures, so only the other events are compared with
    // the ten records of b.
    std::size_t frames = 0;
    for (const Event& e : got)
        frames += e.kind != Event::Status ? 1 : 0;
    EXPECT_EQ(frames, recordsOf({fb}).size());
}

TEST_F(SSFFileUnitTest, LongFileIsReadWholeThroughTheReadAheadBuffer)
{
    // Records of many sizes over several top-ups of the 3 MiB read-ahead buffer.
    FilePlan a;
    a.path = file("long.ssf");
    a.start = at(10, 0, 0);
    a.audio = RecAudioCodec::None;
    // Sizes jump about between 16 and 40015 bytes, so records end at irregular places in the
    // buffer: number 5 has 39611 bytes and number 6 has 7530. The 33 ms steps give every record
    // its own offset, which makes a lost or repeated one show up.
    for (int i = 0; i < 900; ++i)
        a.records.push_back({0, i % 30 == 0, i * 33, 16 + (i * 7919) % 40000});
    const WrittenFile written = writeFile(a);
    // More than 12 MiB means that a 3 MiB buffer must be filled more than four times. If the sizes
    // above are changed, this check keeps the test from passing on a file that fits in fewer.
    ASSERT_GT(written.size, 12 << 20);

    OPENPARAM p = m_probe.param(m_dir, 1);
    SSFFileUnit reader(0, &p);
    reader.addFileList(w(a.path));
    prime(reader);
    const std::vector<Event> got = drain(reader, m_probe, p, 0);
    ASSERT_EQ(got.size(), a.records.size());
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(headOffset(got[i].head), a.records[i].offset) << i;
        ASSERT_EQ(got[i].length, static_cast<unsigned>(a.records[i].size)) << i;
    }
}

TEST_F(SSFFileUnitTest, OtherSpeedsStepThroughTheIndexEntries)
{
    FilePlan a;
    a.path = file("a.ssf");
    a.start = at(10, 0, 0);
    a.records = run(0, 3000, 10, 5);
    FilePlan b = a;
    b.path = file("b.ssf");
    b.start = at(10, 0, 5);
    const WrittenFile fa = writeFile(a), fb = writeFile(b);
    // Each file has six key frames, half a second apart, so twelve are expected in all, with a gap
    // between 10:00:02.500 and 10:00:05.
    std::vector<Written> keys = keyFramesOf(fa);
    for (const Written& k : keyFramesOf(fb))
        keys.push_back(k);

    struct Case {
        int speed;
        bool backward;
        QDateTime from;
    };
    // Indexes 9, 14 and 20 must run forward; 6, 0 and -3 must run backward. The reverse cases
    // start at 10:00:07 yet must also deliver the key frame at 07.500, because the target stands
    // for the whole second and not for its first millisecond.
    const Case cases[] = {
        {9, false, at(10, 0, 0)}, {14, false, at(10, 0, 0)}, {20, false, at(10, 0, 0)},
        {6, true, at(10, 0, 7)},  {0, true, at(10, 0, 7)},   {-3, true, at(10, 0, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        OPENPARAM p = m_probe.param(m_dir, 1);
        SSFFileUnit reader(0, &p);
        reader.addFileList(w(a.path));
        reader.addFileList(w(b.path));
        reader.performSortFileList();
        const std::vector<Event> got = playAt(reader, m_probe, p, c.speed, c.from);
        // The index is expected back unchanged, even the negative one, so it is not clamped to
        // zero.
        EXPECT_EQ(reader.speedIndex(), c.speed);
        EXPECT_EQ(reader.direction(), c.backward ? SSFFileUnit::BACKWARD : SSFFileUnit::FORWARD);

        std::vector<Written> want = keys;
        if (c.backward)
            std::reverse(want.begin(), want.end());
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, Event::Video);
            EXPECT_TRUE(got[i].key);
            EXPECT_EQ(got[i].stamp, want[i].stamp) << i;
        }
    }
}

TEST_F(SSFFileUnitTest, FileWithAnIndexOfNoEntriesIsReadRecordByRecordAtAnySpeed)
{
    FilePlan a;
    a.path = file("a.ssf");
    a.start = at(10, 0, 0);
    a.records = run(0, 1000, 10, 5);
    FilePlan b = a;
    b.path = file("b.ssf");
    b.start = at(10, 0, 1);
    b.index = Index::NoEntries;
    const WrittenFile fa = writeFile(a), fb = writeFile(b);

    // Both files are read at the same speed but give different results. From a come its two key
    // frames, found through the index; from b, which has no entries to step through, come all 33
    // records including sound, so 35 events in total.
    for (int speed : {9, 12}) {
        SCOPED_TRACE(speed);
        OPENPARAM p = m_probe.param(m_dir, 1);
        SSFFileUnit reader(0, &p);
        reader.addFileList(w(b.path));
        reader.addFileList(w(a.path));
        reader.performSortFileList();
        const size_t mark = m_probe.mark();
        reader.requestPBChangeSpeed(speed, 0, 2024, 1, 15, 10, 0, 0, false);
        const std::vector<Event> got = drain(reader, m_probe, p, mark);
        std::vector<Written> want = keyFramesOf(fa);
        for (const Written& r : recordsOf({fb}))
            want.push_back(r);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind == Event::Video, want[i].video) << i;
            EXPECT_EQ(got[i].stamp, want[i].stamp) << i;
        }
    }
}

TEST_F(SSFFileUnitTest, FrameRateCountsTheLastCompleteSecondAndOtherStreamsAreSkipped)
{
    FilePlan a;
    a.path = file("a.ssf");
    a.start = at(10, 0, 0);
    a.audio = RecAudioCodec::None;
    // Second 10 holds three pictures and second 11 holds two. The record of stream 5 also lies in
    // second 10 and must not be counted.
    a.records = {{0, true, 10000}, {0, false, 10100}, {5, false, 10150}, {0, false, 10200}, {0, false, 11000},
                 {0, false, 11500}, {0, true, 12000}};
    writeFile(a);

    OPENPARAM p = m_probe.param(m_dir, 1);
    SSFFileUnit reader(0, &p);
    reader.addFileList(w(a.path));
    prime(reader);
    std::vector<int> fps;
    int withoutFrame = 0;
    // This loop stands in for drain, because the rate is read from the held frame itself and an
    // empty read has to be counted.
    for (int guard = 0; guard < 100 && !reader.isFileClosed(); ++guard) {
        unsigned long long position = 0;
        auto frame = reader.takeHeldFrame(&position);
        if (frame)
            fps.push_back(frame->fps);
        else
            ++withoutFrame;
        reader.readNextFrameAt(position);
    }
    // The rate stays 0 until a second is complete. The first picture of second 11 reports the 3 of
    // second 10, the next one repeats it, and the picture at 12000 reports the 2 of second 11.
    EXPECT_EQ(fps, (std::vector<int>{0, 0, 0, 3, 3, 2}));
    // The one read without a picture is the stream 5 record: it uses up a read but delivers
    // nothing.
    EXPECT_EQ(withoutFrame, 1);
    EXPECT_EQ(m_probe.count(Event::Audio), 0u);
}

TEST_F(SSFFileUnitTest, SoundRecordsCarryTheCodecOfTheHeader)
{
    struct Case {
        RecAudioCodec codec;
        int bitsByte;
        int codecType, bits, rate;
    };
    // An unknown codec still delivers its records, with type -1 and zeros for bits and rate, so
    // the receiver has to be ready for those values.
    const Case cases[] = {
        {RecAudioCodec::ALaw, 8, 4, 16, 8000},
        {RecAudioCodec::MuLaw, 8, 5, 16, 8000},
        {RecAudioCodec::Adpcm, 4, 3, 4, 8000},
        {RecAudioCodec::Unknown, 8, -1, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        FilePlan a;
        a.path = file(QStringLiteral("s%1.ssf").arg(n++));
        a.start = at(10, 0, 0);
        a.audio = c.codec;
        a.audioBits = c.bitsByte;
        a.records = {{1, false, 0}, {1, false, 40}};
        // Without an index the reader has to get by on the recording alone, which holds no
        // pictures at all.
        a.index = Index::Missing;
        writeFile(a);
        OPENPARAM p = m_probe.param(m_dir, 1);
        SSFFileUnit reader(0, &p);
        reader.addFileList(w(a.path));
        const size_t mark = m_probe.mark();
        prime(reader);
        const std::vector<Event> got = drain(reader, m_probe, p, mark);
        ASSERT_EQ(got.size(), 2u);
        for (const Event& e : got) {
            EXPECT_EQ(e.kind, Event::Audio);
            EXPECT_EQ(e.codecType, c.codecType);
            EXPECT_EQ(e.bits, c.bits);
            EXPECT_EQ(e.rate, c.rate);
        }
        EXPECT_EQ(got[1].stamp - got[0].stamp, 40);
    }
}

TEST_F(SSFFileUnitTest, DamagedFileEndsThereAndReadingGoesOnWithTheNext)
{
    struct Case {
        const char* name;
        std::function<QByteArray(const QByteArray&, const WrittenFile&)> damage;
        int recordsKept; // of the middle file; -1: those before the damaged record
    };
    // Counting from 0, record 7 is the sound at 200 ms. The seven before it are sound 0, video 0,
    // sound 40 and 80, video 100, sound 120 and 160. The cases capture this and the helper below
    // by reference, so both must outlive the loop.
    const int cut = 7;
    auto recordStart = [](const WrittenFile& f, int i) { return static_cast<int>(f.records[static_cast<size_t>(i)].offset); };
    const Case cases[] = {
        {"cut inside a record",
         [&](const QByteArray& b, const WrittenFile& f) { return b.left(recordStart(f, cut) + 9); }, cut},
        {"cut inside a length field",
         [&](const QByteArray& b, const WrittenFile& f) { return b.left(recordStart(f, cut) + 2); }, cut},
        {"length beyond the frame buffer",
         [&](const QByteArray& b, const WrittenFile& f) {
             QByteArray d = b;
             // Only the length field at the start of the record is overwritten; the bytes behind
             // it stay intact, so the reader has to stop because of the value alone.
             put32(d, recordStart(f, cut), 0x7FFFFFFF);
             return d;
         },
         cut},
        {"length shorter than a record header",
         [&](const QByteArray& b, const WrittenFile& f) {
             QByteArray d = b;
             put32(d, recordStart(f, cut), 6);
             return d;
         },
         cut},
        {"end mark in the middle",
         [&](const QByteArray& b, const WrittenFile& f) {
             QByteArray d = b;
             // The mark stands where a length is expected. Intact records still follow it, and
             // they must not be delivered.
             put32(d, recordStart(f, cut), 0xFFFA0000u);
             return d;
         },
         cut},
        {"header cut short", [](const QByteArray& b, const WrittenFile&) { return b.left(30); }, 0},
        {"header length too large",
         [](const QByteArray& b, const WrittenFile&) {
             QByteArray d = b;
             put32(d, 36, 5000);
             return d;
         },
         0},
        {"empty file", [](const QByteArray&, const WrittenFile&) { return QByteArray(); }, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = m_dir + QStringLiteral("/d%1").arg(n++);
        QDir().mkpath(dir);
        std::vector<WrittenFile> files;
        for (int i = 0; i < 3; ++i) {
            FilePlan s;
            s.path = dir + QStringLiteral("/f%1.ssf").arg(i);
            // Files start two seconds apart and last one second, so each stamp tells which file it
            // came from.
            s.start = at(10, 0, 2 * i);
            s.records = run(0, 1000, 10, 5);
            files.push_back(writeFile(s));
        }
        // Only the recording is damaged. Its index was written before and still describes all 33
        // records, so it no longer agrees with the file.
        ASSERT_TRUE(writeBytes(files[1].path, c.damage(readBytes(files[1].path), files[1])));

        OPENPARAM p = m_probe.param(dir, 1);
        SSFFileUnit reader(0, &p);
        for (const WrittenFile& f : files)
            reader.addFileList(w(f.path));
        reader.performSortFileList();
        const size_t mark = m_probe.mark();
        prime(reader);
        const std::vector<Event> got = drain(reader, m_probe, p, mark);

        std::vector<Written> want = recordsOf({files[0]});
        const std::vector<Written> middle = recordsOf({files[1]});
        // The expected list is built from the undamaged description: all 33 records of the first
        // file, the first 7 or none of the middle one, then all 33 of the last, so 73 or 66 in
        // total.
        want.insert(want.end(), middle.begin(), middle.begin() + c.recordsKept);
        for (const Written& r : recordsOf({files[2]}))
            want.push_back(r);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i].stamp, want[i].stamp) << i;
        EXPECT_TRUE(reader.isFileClosed());
    }
}

TEST_F(SSFFileUnitTest, FileWhosePasswordDiffersIsReportedAndSkipped)
{
    struct Case {
        const char* name;
        int protectedFile;
        // The password given when opening applies to all three files, while only one of them has a
        // password. With "secret" typed, the two unprotected files must still play.
        QString typed;
        bool notice;
    };
    const Case cases[] = {
        {"middle file, wrong password", 1, "other", true},
        {"first file, wrong password", 0, "other", true},
        {"last file, wrong password", 2, "", true},
        {"right password", 1, "secret", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = m_dir + QStringLiteral("/p%1").arg(n++);
        QDir().mkpath(dir);
        std::vector<WrittenFile> files;
        for (int i = 0; i < 3; ++i) {
            FilePlan s;
            s.path = dir + QStringLiteral("/f%1.ssf").arg(i);
            s.start = at(11, 0, 2 * i);
            s.channel = 2;
            s.records = run(0, 1000, 10, 5);
            if (i == c.protectedFile)
                s.password = QStringLiteral("secret");
            files.push_back(writeFile(s));
        }
        // A probe of its own for each case, because the notices are fetched below without a mark
        // and would otherwise include those of earlier cases.
        SourceProbe probe;
        OPENPARAM p = probe.param(dir, 0x4, c.typed);
        SSFFileUnit reader(2, &p);
        for (const WrittenFile& f : files)
            reader.addFileList(w(f.path));
        reader.performSortFileList();
        prime(reader);
        const std::vector<Event> got = drain(reader, probe, p, 0);

        std::vector<Written> want;
        // With a notice due, the protected file drops out whole, leaving 66 records; with the
        // right password all 99 are expected.
        for (int i = 0; i < 3; ++i)
            if (!c.notice || i != c.protectedFile)
                for (const Written& r : recordsOf({files[static_cast<size_t>(i)]}))
                    want.push_back(r);
        const std::vector<Event> status = probe.of(Event::Status);
        std::vector<Event> frames;
        for (const Event& e : got)
            if (e.kind != Event::Status)
                frames.push_back(e);
        ASSERT_EQ(frames.size(), want.size());
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i].stamp, want[i].stamp) << i;
        if (!c.notice) {
            EXPECT_TRUE(status.empty());
            continue;
        }
        ASSERT_EQ(status.size(), 1u);
        EXPECT_EQ(status[0].code, 6);
        // The notice counts channels from 0, unlike the channel name in the file, which would be
        // CAM 3 here. The mask 0x4 is bit 2 for the same channel.
        EXPECT_EQ(status[0].text, "Ch.2");
        EXPECT_EQ(status[0].siteId, 77u);
        EXPECT_EQ(status[0].mask, 0x4);
        EXPECT_EQ(status[0].kindArg, 16);
        EXPECT_EQ(status[0].owner, reinterpret_cast<quintptr>(&probe));
    }
}

TEST_F(SSFFileUnitTest, SeekLandsOnTheKeyFrameAtOrBeforeTheTarget)
{
    // Channel 0: key frames every second, files 10:00:00-10:00:10 and 10:00:20-10:00:30.
    // Channel 1: key frames every 1.5 s (index seconds 0, 1, 3, 4, 6, 7, 9).
    // Channel 2: one file running across midnight, 23:59:55 to 00:00:05.
    struct Layout {
        int channel;
        QDateTime start;
        int gop;
        int ms;
    };
    const Layout layout[] = {
        {0, at(10, 0, 0), 10, 10000}, {0, at(10, 0, 20), 10, 10000},
        {1, at(10, 0, 0), 15, 10000},
        {2, at(23, 59, 55), 10, 10000},
    };
    for (const Layout& l : layout) {
        FilePlan s;
        // The channel leads the file name so that the pattern used below can pick out the files of
        // one channel.
        s.path = file(QStringLiteral("%1_%2.ssf").arg(l.channel).arg(l.start.toString("hhmmss")));
        s.start = l.start;
        s.channel = l.channel;
        s.records = run(0, l.ms, 10, l.gop);
        writeFile(s);
    }

    struct Case {
        const char* name;
        int channel;
        bool backward;
        int date, time;
        const char* expected; // first frame, or "" for none
    };
    // Index times are whole seconds. On channel 1 the key frame at 04.500 counts as second 4, so
    // it answers a target of 10:00:05, and the one at 01.500 answers 10:00:02. In a gap the
    // direction decides: forward takes the start of the next file, reverse the last key frame of
    // the one before.
    const Case cases[] = {
        {"on a key frame", 0, false, 20240115, 100005, "2024-01-15 10:00:05.000"},
        {"on a key frame, reverse", 0, true, 20240115, 100005, "2024-01-15 10:00:05.000"},
        {"between key frames", 1, false, 20240115, 100005, "2024-01-15 10:00:04.500"},
        {"between key frames, reverse", 1, true, 20240115, 100005, "2024-01-15 10:00:04.500"},
        {"second before a key frame", 1, false, 20240115, 100002, "2024-01-15 10:00:01.500"},
        {"first second", 0, false, 20240115, 100000, "2024-01-15 10:00:00.000"},
        {"last key frame", 0, false, 20240115, 100029, "2024-01-15 10:00:29.000"},
        {"in the gap", 0, false, 20240115, 100015, "2024-01-15 10:00:20.000"},
        {"in the gap, reverse", 0, true, 20240115, 100015, "2024-01-15 10:00:09.000"},
        {"before the first file", 0, false, 20240115, 90000, "2024-01-15 10:00:00.000"},
        {"before the first file, reverse", 0, true, 20240115, 90000, ""},
        {"after the last file", 0, false, 20240115, 110000, ""},
        {"after the last file, reverse", 0, true, 20240115, 110000, "2024-01-15 10:00:29.000"},
        {"after midnight in a file that crosses it", 2, false, 20240116, 2, "2024-01-16 00:00:02.000"},
        {"before midnight in that file", 2, false, 20240115, 235957, "2024-01-15 23:59:57.000"},
        {"after midnight, reverse", 2, true, 20240116, 3, "2024-01-16 00:00:03.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OPENPARAM p = m_probe.param(m_dir, 0x7);
        SSFFileUnit reader(c.channel, &p);
        for (const QFileInfo& info : QDir(m_dir).entryInfoList({QStringLiteral("%1_*.ssf").arg(c.channel)}))
            reader.addFileList(w(info.absoluteFilePath()));
        reader.performSortFileList();
        // Playback is started first, so the seek has to replace a position and possibly a picture
        // already held, as it would during use.
        prime(reader);
        // Splits the decimal forms: 20240115 gives 2024, 1 and 15, and 100005 gives 10, 0 and 5. A
        // time of 2 means 00:00:02.
        const int y = c.date / 10000, mo = c.date / 100 % 100, d = c.date % 100;
        const int h = c.time / 10000, mi = c.time / 100 % 100, s = c.time % 100;
        if (c.backward)
            reader.requestPBRW(0, y, mo, d, h, mi, s);
        else
            reader.requestPBFW(0, y, mo, d, h, mi, s);
        // A file entered from its start may begin with sound: the first picture is what counts.
        unsigned long long position = 0;
        std::unique_ptr<READVSTREAM> frame = reader.takeHeldFrame(&position);
        // Ten reads are ample here, as a file has one sound block before its first picture. The
        // loop also stops at the end of the data, so cases that expect nothing do not read on.
        for (int i = 0; i < 10 && !frame && !reader.isFileClosed(); ++i) {
            reader.readNextFrameAt(position);
            frame = reader.takeHeldFrame(&position);
        }
        if (!*c.expected) {
            EXPECT_FALSE(frame);
            EXPECT_TRUE(reader.isFileClosed());
            EXPECT_TRUE(reader.getCurFrameTime().is_not_a_date_time());
            continue;
        }
        ASSERT_TRUE(frame);
        EXPECT_TRUE(frame->keyFrame);
        EXPECT_EQ(hms(stampOf(frame->date, frame->time, frame->millisecond)).toStdString(), c.expected);
    }
}

TEST_F(SSFFileUnitTest, InvalidSeekDateChangesNothingAndEndOfDataCanBeLeftBySeeking)
{
    FilePlan a;
    a.path = file("a.ssf");
    a.start = at(10, 0, 0);
    // Without sound the very first record is a picture, so prime leaves a frame held, which the
    // checks below depend on. Key frames lie at 0 and 1000 ms.
    a.records = run(0, 2000, 10, 10, false);
    writeFile(a);
    OPENPARAM p = m_probe.param(m_dir, 1);
    SSFFileUnit reader(0, &p);
    reader.addFileList(w(a.path));
    prime(reader);
    const SSFFileUnit::Time before = reader.getCurFrameTime();
    ASSERT_FALSE(before.is_not_a_date_time());
    // 30 February, month 13, the year 1399 and zero. Each must be turned down before the reader
    // gives anything up: both the current time and the held frame have to survive.
    for (int date : {20240230, 20241301, 13991231, 0}) {
        reader.gotoPosition(date, 100000);
        EXPECT_EQ(reader.getCurFrameTime(), before) << date;
        EXPECT_TRUE(reader.holdsFrame());
    }
    // The same holds for a valid date with an impossible time, here hour 25.
    reader.gotoPosition(20240115, 250000);
    EXPECT_EQ(reader.getCurFrameTime(), before);

    // The events do not matter here; the call only brings the reader to its end, so that the seek
    // after it has to reopen the data.
    drain(reader, m_probe, p, 0);
    EXPECT_TRUE(reader.isFileClosed());
    reader.gotoPosition(20240115, 100001);
    EXPECT_FALSE(reader.isFileClosed());
    EXPECT_EQ(reader.getCurFrameTime(), SSFFileUnit::convTime(20240115, 100001));

    reader.requestPBGotoLast();
    // The position is not wanted because no read follows from it, so null is passed.
    auto last = reader.takeHeldFrame(nullptr);
    ASSERT_TRUE(last);
    // The last place to go to is the last key frame, at 10:00:01.000, and not the last picture, at
    // 10:00:01.900.
    EXPECT_EQ(stampOf(last->date, last->time, last->millisecond), stampOf(20240115, 100001, 0));
    reader.requestPBGotoFirst();
    auto first = reader.takeHeldFrame(nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(stampOf(first->date, first->time, first->millisecond), stampOf(20240115, 100000, 0));
}
