// The readers parse what the recording writer writes: every header object and every record,
// over the writer's options. The writer is built from the format's tables on its own.
#include "KESWIN.h"
#include "KESWIN_STRUCTURE.h"
#include "TestEnvironment.h"
#include "WriterFixtures.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <cstring>

using namespace WriterFixtures;

namespace {

// One combination of writer settings; the name labels the failures of that round.
struct Options {
    const char* name;
    RecVideoCodec codec;
    RecAudioCodec audio;
    int version;
    bool shapes;
    QList<SsfHeaderFields::Object> order;
};

// The order in which HEADERUNIT::serialize() writes its objects. The byte comparison below holds
// only while the two agree.
const QList<SsfHeaderFields::Object> kWriterOrder{SsfHeaderFields::File,   SsfHeaderFields::Video,
                                                 SsfHeaderFields::Audio,  SsfHeaderFields::IFrame,
                                                 SsfHeaderFields::Event,  SsfHeaderFields::Auth,
                                                 SsfHeaderFields::VideoEx};
// The same seven objects rearranged, with the file object near the end, so the reader cannot count
// on finding it first.
const QList<SsfHeaderFields::Object> kOtherOrder{SsfHeaderFields::VideoEx, SsfHeaderFields::Auth,
                                                SsfHeaderFields::Event,   SsfHeaderFields::Audio,
                                                SsfHeaderFields::Video,   SsfHeaderFields::File,
                                                SsfHeaderFields::IFrame};

// A std::string keeps zero bytes and compares by length, so binary payloads can be checked with
// EXPECT_EQ like text.
std::string bytesOf(const KeswinRecords::Bytes& b) { return std::string(b.begin(), b.end()); }

} // namespace

TEST(SsfRoundTrip, HeaderObjectsReadBackAsWritten)
{
    // The last two cases look alike through codecType(), which is -1 for both; they differ in
    // whether a sound object exists at all.
    const Options cases[] = {
        {"H.264, A-law, version 31", RecVideoCodec::H264, RecAudioCodec::ALaw, 31, false, kWriterOrder},
        {"HEVC, mu-law, version 30, other order", RecVideoCodec::Hevc, RecAudioCodec::MuLaw, 30, true, kOtherOrder},
        {"H.264, ADPCM, version 29", RecVideoCodec::H264, RecAudioCodec::Adpcm, 29, true, kWriterOrder},
        {"no sound object", RecVideoCodec::H264, RecAudioCodec::None, 31, false, kWriterOrder},
        {"unknown sound codec", RecVideoCodec::H264, RecAudioCodec::Unknown, 31, false, kWriterOrder},
    };
    const QString dir = TestEnvironment::makeTempDir();
    for (const Options& o : cases) {
        SCOPED_TRACE(o.name);
        RecordingPlan r = recording(o.codec, o.audio);
        SsfHeaderFields& h = r.header;
        h.version = o.version;
        h.objects = o.order;
        // Exactly 32 characters, the size of the prefix, so nothing is padded or cut.
        h.prefix = QByteArray("prefix bytes kept as they are...");
        h.setStart(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58), Qt::UTC));
        // Nine hours back. The start time still reads 23:59:58 below, so the offset is stored
        // beside the time and not applied to it.
        h.minuteOffset = -540;
        h.channel = 13;
        // The longest name the one-byte length can describe.
        h.channelName = QByteArray(255, 'c');
        h.secondName = "second";
        h.encryptInfo = 0xCAFEF00D;
        h.videoStream = 3;
        h.audioStream = 6;
        h.width = 1920;
        h.height = 1080;
        // 300 is 0x012C; a reader that took only the low byte would see a length of 44 and lose
        // its place in the rest of the object.
        h.videoBlock1 = QByteArray(300, 'x'); // the 16-bit length of block 1
        h.videoBlock2 = "b2";
        h.videoBlock3 = "b3";
        h.sampleRate = 16000;
        h.audioChannels = 2;
        h.audioBlock = "ab";
        h.iframeValue = 77;
        h.iframeBlock = "ib";
        h.eventValue = 88;
        h.eventBlock = "eb";
        // Both low bytes are set, so reading the flag as a single byte would give 1 instead of
        // 0x0101.
        h.passwordFlag = 0x0101;
        // An arbitrary pattern instead of an encoded password: the header code has to carry the
        // field without interpreting it.
        h.passwordField = QByteArray(32, '\x5c');
        h.dataUnitValue = 0xDEADBEEF;
        r.varyShapes = o.shapes;
        const QString path = dir + "/h.ssf";
        const WrittenFile w = write(path, r);

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        KESWIN_STRUCTURE::HEADERUNIT u;
        QByteArray raw;
        // The size found by the reader must be the one the writer counted, and the device must
        // stand on the first record afterwards.
        ASSERT_EQ(u.read(&file, &raw), w.headerSize);
        ASSERT_EQ(file.pos(), w.headerSize);
        // The length is given because the prefix fills its 32 bytes and has no terminator.
        EXPECT_EQ(QByteArray(u.prefix, 32), h.prefix);

        const auto& f = u.fileProperties;
        EXPECT_EQ(f.version, o.version);
        EXPECT_EQ(f.year, 2023);
        EXPECT_EQ(f.month, 12);
        EXPECT_EQ(f.day, 31);
        EXPECT_EQ(f.hour, 23);
        EXPECT_EQ(f.minute, 59);
        EXPECT_EQ(f.second, 58);
        EXPECT_EQ(f.minuteOffset, -540);
        EXPECT_EQ(f.channel, 13);
        EXPECT_EQ(f.nameLength, 255);
        EXPECT_EQ(std::string(f.name), std::string(255, 'c'));
        EXPECT_STREQ(f.name2, "second");
        EXPECT_EQ(f.encryptInfo, 0xCAFEF00Du);

        const auto& v = u.videoProperties;
        // Only the first four bytes of the 16-byte identifier are compared, those the plan sets as
        // the video format.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(v.formatId), 4), h.videoFormat);
        EXPECT_EQ(v.streamNumber, 3);
        EXPECT_EQ(v.width, 1920);
        EXPECT_EQ(v.height, 1080);
        EXPECT_EQ(v.block1Length, 300);
        EXPECT_EQ(bytesOf(v.block1), std::string(300, 'x'));
        EXPECT_EQ(bytesOf(v.block3), "b3");
        EXPECT_EQ(bytesOf(u.videoExProperties.block), "vx");

        const auto& a = u.audioProperties;
        if (o.audio == RecAudioCodec::None) {
            // A length of 0 is what tells a missing object from one with an unknown codec.
            EXPECT_EQ(a.length, 0u);
            EXPECT_EQ(a.codecType(), -1);
        } else {
            // Indexed by the numeric value of RecAudioCodec, so the entries have to stay in the
            // order in which the enum declares its values.
            const int expected[] = {-1, 4, 5, 3, -1};
            EXPECT_EQ(a.codecType(), expected[static_cast<int>(o.audio)]);
            EXPECT_EQ(a.streamNumber, 6);
            // The 16000 Hz given to the writer, in the file's unit of ten hertz.
            EXPECT_EQ(a.sampleRate, 1600);
            EXPECT_EQ(a.bitsPerSample, o.audio == RecAudioCodec::Adpcm ? 4 : 8);
            EXPECT_EQ(a.channels, 2);
            EXPECT_EQ(bytesOf(a.block), "ab");
        }
        EXPECT_EQ(u.iframeProperties.value, 77u);
        EXPECT_EQ(bytesOf(u.iframeProperties.block), "ib");
        EXPECT_EQ(u.eventProperties.value, 88u);
        EXPECT_EQ(bytesOf(u.eventProperties.block), "eb");
        EXPECT_EQ(u.authProperties.passwordFlag, 0x0101u);
        EXPECT_EQ(u.authProperties.kind, 40);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(u.authProperties.password), 32), h.passwordField);
        EXPECT_EQ(u.dataUnit.value, 0xDEADBEEFu);

        // Written back in the fixed order, the header gives the writer's bytes (same order) or
        // the same objects (other order).
        if (o.order == kWriterOrder) {
            EXPECT_EQ(u.serialize(), raw);
        }
        // Holds for both orders: rearranging the objects changes where they lie but not the sum of
        // their sizes.
        EXPECT_EQ(u.serializedSize(), w.headerSize);
    }
}

TEST(SsfRoundTrip, EveryRecordReadsBackWithItsPayload)
{
    struct Case {
        const char* name;
        RecVideoCodec codec;
        RecAudioCodec audio;
        bool shapes;
        qint32 startOffset;
    };
    // The second case starts 500 ms after the file's start time, so its first record does not have
    // a time offset of zero.
    const Case cases[] = {
        {"H.264 with A-law", RecVideoCodec::H264, RecAudioCodec::ALaw, false, 0},
        {"HEVC with ADPCM, varied shapes", RecVideoCodec::Hevc, RecAudioCodec::Adpcm, true, 500},
        {"H.264 with mu-law, varied shapes", RecVideoCodec::H264, RecAudioCodec::MuLaw, true, 0},
        {"video only", RecVideoCodec::H264, RecAudioCodec::None, false, 0},
    };
    const QString dir = TestEnvironment::makeTempDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPlan r = recording(c.codec, c.audio);
        r.varyShapes = c.shapes;
        r.startOffsetMs = c.startOffset;
        r.durationMs = 1000;
        // Puts a mark behind the last record, which the end of this test reads.
        r.endMark = RecordingPlan::EndTag;
        const WrittenFile w = write(dir + "/r.ssf", r);
        const QByteArray bytes = readAll(w.path);
        const auto& frames = r.video->frames();

        // Video and sound are interleaved in the file but come from separate lists, so each keeps
        // its own position.
        size_t videoIndex = 0, audioIndex = 0;
        quint32 pos = static_cast<quint32>(w.headerSize);
        for (const WrittenRecord& expected : w.records) {
            // The position is built up from parsed lengths alone, so this shows that the records
            // follow each other without gaps and that no earlier length was wrong.
            ASSERT_EQ(pos, expected.offset);
            KESWIN::REPLY_DATA rec;
            // The parser gets the whole rest of the file and not just one record, so it must find
            // the record's end by itself.
            const int length = rec.parse(reinterpret_cast<const unsigned char*>(bytes.constData()) + pos,
                                         static_cast<size_t>(bytes.size()) - pos);
            ASSERT_EQ(length, static_cast<int>(expected.length));
            EXPECT_EQ(rec.flags, expected.flags);
            EXPECT_EQ(rec.timeOffset, expected.timeOffset);
            const std::string payload = bytesOf(rec.payload);
            if (rec.streamNumber() == r.header.videoStream) {
                // The source frames are used in a circle when the recording needs more than there
                // are, so the expected one is taken modulo their number.
                const auto& frame = frames[videoIndex++ % frames.size()];
                EXPECT_EQ(rec.keyFrame(), frame.key);
                EXPECT_EQ(payload, frame.data.toStdString());
            } else {
                // Each record must belong to one of the two streams; a third number would
                // otherwise be compared with the wrong payload.
                ASSERT_EQ(rec.streamNumber(), r.header.audioStream);
                EXPECT_FALSE(rec.keyFrame());
                const auto& blocks = r.audio->blocks();
                EXPECT_EQ(payload, blocks[audioIndex++ % blocks.size()].toStdString());
            }
            pos += static_cast<quint32>(length);
        }
        // 1000 ms with a frame every 40 ms gives 25. The counts also fail if the writer returned
        // too few records for the loop to check.
        EXPECT_EQ(videoIndex, 25u);
        EXPECT_EQ(audioIndex, c.audio == RecAudioCodec::None ? 0u : 25u);
        // The end mark follows the last record.
        KESWIN::REPLY_DATA end;
        // The end mark must give INVALID and not a length, so that a reader walking the file stops
        // here and does not take the mark for a further record.
        EXPECT_EQ(end.parse(reinterpret_cast<const unsigned char*>(bytes.constData()) + pos,
                            static_cast<size_t>(bytes.size()) - pos),
                  KESWIN::REPLY_DATA::INVALID);
    }
}
