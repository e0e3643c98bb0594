// The recording writer's own output: real decodable video with key frames where asked, sound
// that decodes back to its tone, and backup folders laid out as the backup tool writes them.
#include "BackupFolderWriter.h"
#include "RecAudioClip.h"
#include "RecVideoClip.h"
#include "TestEnvironment.h"
#include "WriterFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <cstring>
#include <memory>

using namespace WriterFixtures;

namespace {

// Size and luma are taken from the first decoded picture alone, while the count runs over the
// whole input. A result left at its defaults means the decoder did not open or gave no picture.
struct Decoded {
    int frames = 0;
    int width = 0, height = 0;
    std::vector<unsigned char> firstLuma; // of the first picture
};

// Decodes access units with libavcodec; each call starts a fresh decoder.
Decoded decode(RecVideoCodec codec, const std::vector<QByteArray>& units)
{
    Decoded out;
    const AVCodec* dec = avcodec_find_decoder(codec == RecVideoCodec::Hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> ctx(avcodec_alloc_context3(dec),
                                                                   [](AVCodecContext* c) { avcodec_free_context(&c); });
    // With one thread, decoding stays on the calling thread and no pictures are held back for the
    // sake of parallel frames.
    ctx->thread_count = 1;
    if (avcodec_open2(ctx.get(), dec, nullptr) < 0)
        return out;
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> pkt(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    auto drain = [&] {
        while (avcodec_receive_frame(ctx.get(), frame.get()) == 0) {
            // The old value of the counter is tested, so the copy is made for picture 0 and later
            // pictures are just counted.
            if (out.frames++ == 0) {
                out.width = frame->width;
                out.height = frame->height;
                // A decoder may pad its rows, so linesize can exceed the width. Copying row by row
                // drops the padding and leaves exactly width x height bytes, the packed layout
                // that psnr() needs for its comparison.
                for (int y = 0; y < frame->height; ++y)
                    out.firstLuma.insert(out.firstLuma.end(), frame->data[0] + y * frame->linesize[0],
                                         frame->data[0] + y * frame->linesize[0] + frame->width);
            }
        }
    };
    for (const QByteArray& unit : units) {
        // The packet gets a buffer of its own because libavcodec may read a little past the end of
        // the data; av_new_packet allocates that padding, which a QByteArray does not promise.
        av_new_packet(pkt.get(), unit.size());
        std::memcpy(pkt->data, unit.constData(), static_cast<size_t>(unit.size()));
        avcodec_send_packet(ctx.get(), pkt.get());
        av_packet_unref(pkt.get());
        // Taking out all ready pictures after each packet keeps the decoder able to accept the
        // next one.
        drain();
    }
    // A null packet starts the flush: pictures still held for reordering come out in the last
    // drain. Without it a lone key frame could be counted as 0 pictures.
    avcodec_send_packet(ctx.get(), nullptr);
    drain();
    return out;
}

// Peak signal-to-noise ratio in dB for 8-bit samples. Buffers of different size, or empty ones,
// score 0, so a failed decode misses any positive limit; identical buffers score 99 instead of
// dividing by zero.
double psnr(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    if (a.size() != b.size() || a.empty())
        return 0;
    double se = 0;
    for (size_t i = 0; i < a.size(); ++i)
        se += (a[i] - b[i]) * double(a[i] - b[i]);
    return se == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * a.size() / se);
}

// Signal power over error power, in dB. Just the common length is compared, and two empty inputs
// score 99, so the caller has to check the sizes first.
double snr(const std::vector<qint16>& reference, const std::vector<qint16>& decoded)
{
    double signal = 0, noise = 0;
    for (size_t i = 0; i < std::min(reference.size(), decoded.size()); ++i) {
        signal += double(reference[i]) * reference[i];
        noise += double(reference[i] - decoded[i]) * (reference[i] - decoded[i]);
    }
    return noise == 0 ? 99 : 10 * std::log10(signal / noise);
}

// Framed IMA ADPCM as a player decodes it: each packet from its own header, high nibble first,
// difference by shifts.
std::vector<qint16> decodeAdpcm(const std::vector<QByteArray>& packets)
{
    static const int steps[89] = {
        7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66,
        73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408,
        449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066,
        2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630,
        9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
    // The sign bit (8) does not affect the step, hence the two equal halves. Small differences
    // (codes 0 to 3) lower the index by one, large ones raise it by up to 8.
    static const int indexes[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
    std::vector<qint16> out;
    for (const QByteArray& p : packets) {
        // Bytes 4 and 5 hold the starting sample, low byte first. The cast to qint16 restores its
        // sign: FF FF becomes -1, not 65535.
        int pred = static_cast<qint16>(static_cast<unsigned char>(p[4]) | (static_cast<unsigned char>(p[5]) << 8));
        // Clamped to 0..88 so that a bad header byte cannot index outside the step table; read as
        // signed, 0xFF is -1 and becomes 0.
        int index = std::min(88, std::max(0, static_cast<int>(static_cast<signed char>(p[6]))));
        // 320 codes of 4 bits fill 160 bytes, which with the 8-byte header makes 168. The packet
        // size is not checked here; the calling test asserts it beforehand.
        for (int i = 0; i < 320; ++i) {
            const unsigned char byte = static_cast<unsigned char>(p[8 + i / 2]);
            const int code = i % 2 == 0 ? byte >> 4 : byte & 15;
            const int s = steps[index];
            // Each shift truncates by itself, and the sum has to be formed this way to stay in
            // step with the coder. With step 7 and code 7 it is 0 + 7 + 3 + 1 = 11, whereas 15 * 7
            // / 8 in one go gives 13. The index then rises from 0 to 8, so the next step is 16.
            int d = s >> 3;
            if (code & 4) d += s;
            if (code & 2) d += s >> 1;
            if (code & 1) d += s >> 2;
            pred = std::max(-32768, std::min(32767, (code & 8) ? pred - d : pred + d));
            index = std::max(0, std::min(88, index + indexes[code]));
            out.push_back(static_cast<qint16>(pred));
        }
    }
    return out;
}

// Returns no samples if the decoder cannot be opened, which the caller notices as a size mismatch.
// No final flush is needed, since each G.711 byte decodes to one sample at once.
std::vector<qint16> decodeG711(RecAudioCodec codec, const std::vector<QByteArray>& blocks)
{
    std::vector<qint16> out;
    const AVCodec* dec = avcodec_find_decoder(codec == RecAudioCodec::ALaw ? AV_CODEC_ID_PCM_ALAW : AV_CODEC_ID_PCM_MULAW);
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> ctx(avcodec_alloc_context3(dec),
                                                                   [](AVCodecContext* c) { avcodec_free_context(&c); });
    // Raw G.711 carries no header, so rate and channel count must be set before the decoder is
    // opened.
    ctx->sample_rate = 8000;
    av_channel_layout_default(&ctx->ch_layout, 1);
    if (avcodec_open2(ctx.get(), dec, nullptr) < 0)
        return out;
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> pkt(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    for (const QByteArray& b : blocks) {
        av_new_packet(pkt.get(), b.size());
        std::memcpy(pkt->data, b.constData(), static_cast<size_t>(b.size()));
        avcodec_send_packet(ctx.get(), pkt.get());
        av_packet_unref(pkt.get());
        while (avcodec_receive_frame(ctx.get(), frame.get()) == 0) {
            // These decoders put out interleaved 16-bit samples; with one channel, plane 0 holds
            // exactly nb_samples of them.
            const auto* s = reinterpret_cast<const qint16*>(frame->data[0]);
            out.insert(out.end(), s, s + frame->nb_samples);
        }
    }
    return out;
}

} // namespace

TEST(RecWriter, VideoClipsDecodeWithKeyFramesWhereAsked)
{
    struct Case {
        const char* name;
        RecVideoCodec codec;
        int gop;
        int frames;
    };
    const Case cases[] = {
        {"H.264, key every 5", RecVideoCodec::H264, 5, 15},
        {"H.264, key every 7, rounded up to whole groups", RecVideoCodec::H264, 7, 10},
        {"HEVC, key every 4", RecVideoCodec::Hevc, 4, 12},
        {"HEVC, every frame a key frame", RecVideoCodec::Hevc, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecVideoClip& v = clip(c.codec, c.gop, c.frames);
        const auto& frames = v.frames();
        // The clip must end on a whole group and have at least the frames asked for: with a key
        // every 7 and 10 frames wanted, 14 is the smallest length that passes.
        ASSERT_EQ(frames.size() % static_cast<size_t>(c.gop), 0u);
        ASSERT_GE(frames.size(), static_cast<size_t>(c.frames));
        std::vector<QByteArray> all;
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].key, i % static_cast<size_t>(c.gop) == 0) << "frame " << i;
            all.push_back(frames[i].data);
            // Each key frame decodes on its own: the parameter sets travel with it.
            if (frames[i].key) {
                // A fresh decoder has seen no earlier parameter sets, so this fails if the key
                // frame relies on those of a previous one.
                const Decoded one = decode(c.codec, {frames[i].data});
                EXPECT_EQ(one.frames, 1) << "key frame " << i;
                EXPECT_EQ(one.width, 160);
                EXPECT_EQ(one.height, 96);
            }
        }
        const Decoded whole = decode(c.codec, all);
        EXPECT_EQ(whole.frames, static_cast<int>(frames.size()));
        // The first picture is the test picture the writer drew.
        std::vector<unsigned char> y(160 * 96), u(80 * 48), w(80 * 48);
        // The strides are 160 for luma and 80 for the two half-size chroma planes. Chroma has to
        // be supplied for drawing but is not compared.
        RecVideoClip::drawPicture(v.params(), 0, y.data(), 160, u.data(), w.data(), 80);
        // The coding is lossy, so likeness is asked for, not equality: 25 dB is a mean squared
        // error of about 206, or some 14 grey levels.
        EXPECT_GT(psnr(whole.firstLuma, y), 25.0);
    }
}

TEST(RecWriter, SoundBlocksDecodeBackToTheTone)
{
    struct Case {
        const char* name;
        RecAudioCodec codec;
        // G.711 takes one byte per sample, so 320 samples are 320 bytes; ADPCM packs the same 320
        // into 160 bytes plus an 8-byte header.
        int blockSize;
        // In dB: 30 allows noise of a thousandth of the signal's power, 18 about a sixty-third, as
        // 4-bit ADPCM is coarser.
        double minSnr;
    };
    const Case cases[] = {
        {"A-law", RecAudioCodec::ALaw, 320, 30},
        {"mu-law", RecAudioCodec::MuLaw, 320, 30},
        {"framed IMA ADPCM", RecAudioCodec::Adpcm, 168, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecAudioClip& a = sound(c.codec);
        ASSERT_EQ(a.blocks().size(), 10u);
        for (const QByteArray& b : a.blocks())
            ASSERT_EQ(b.size(), c.blockSize);
        EXPECT_EQ(a.blockMilliseconds(), 40);
        const std::vector<qint16> decoded =
            c.codec == RecAudioCodec::Adpcm ? decodeAdpcm(a.blocks()) : decodeG711(c.codec, a.blocks());
        // This must come before snr(), which ignores surplus samples and would score an empty
        // result as 99.
        ASSERT_EQ(decoded.size(), a.samples().size());
        EXPECT_GT(snr(a.samples(), decoded), c.minSnr);
    }
    // Each ADPCM packet carries its marker and the coder's state at its start.
    const auto& packets = sound(RecAudioCodec::Adpcm).blocks();
    for (const QByteArray& p : packets)
        EXPECT_EQ(p.left(4), QByteArray::fromHex("00015200"));
    // The first packet starts from predicted sample 0 and step index 0.
    EXPECT_EQ(packets[0].mid(4, 4), QByteArray::fromHex("00000000"));
}

TEST(RecWriter, FoldersAreLaidOutAsTheBackupToolWritesThem)
{
    struct Case {
        const char* name;
        QDateTime start;
        int seconds;
        int fileSeconds;
        bool split;
        bool flagD;
        QList<int> channels;
        QStringList files;
    };
    // 2024 is a leap year, so the day after this one is 1 March. 120 seconds from here put 60 on
    // each side of midnight.
    const QDateTime evening(QDate(2024, 2, 29), QTime(23, 59, 0), Qt::UTC);
    // File names are hhmmss, a two-digit channel and D or S after flagD. In the last case 150
    // seconds in files of 60 give three files per channel, starting at 09:30:15, 09:31:15 and
    // 09:32:15, the third 30 seconds long.
    const Case cases[] = {
        {"split at midnight", evening, 120, 600, true, true, {3},
         {"20240229/23590003D.ssf", "20240301/00000003D.ssf"}},
        {"one file past midnight", evening, 120, 600, false, false, {3}, {"20240229/23590003S.ssf"}},
        {"files of a minute, two-digit channels", QDateTime(QDate(2024, 1, 15), QTime(9, 30, 15), Qt::UTC), 150,
         60, true, true, {0, 12},
         {"20240115/09301500D.ssf", "20240115/09311500D.ssf", "20240115/09321500D.ssf",
          "20240115/09301512D.ssf", "20240115/09311512D.ssf", "20240115/09321512D.ssf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderPlan plan;
        plan.root = TestEnvironment::makeTempDir();
        plan.siteName = "Warehouse";
        plan.siteAddress = "10.0.0.7";
        plan.start = c.start;
        plan.durationSeconds = c.seconds;
        plan.fileSeconds = c.fileSeconds;
        plan.splitAtMidnight = c.split;
        plan.flagD = c.flagD;
        plan.channelList = c.channels;
        plan.width = 160;
        plan.height = 96;
        plan.clipSeconds = 1;
        BackupFolderWriter writer;
        ASSERT_TRUE(writer.write(plan)) << writer.error().toStdString();
        EXPECT_EQ(writer.siteFolder(), plan.root + "/Warehouse_10.0.0.7");
        QStringList found;
        QDirIterator it(writer.siteFolder(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next().mid(writer.siteFolder().size() + 1);
        // Directory iteration has no fixed order and the expected names are grouped by channel, so
        // both lists are sorted before comparing.
        found.sort();
        QStringList expected = c.files;
        expected.sort();
        EXPECT_EQ(found, expected);
        // Each file starts where its name says and spans up to the next one.
        qint64 total = 0;
        for (const WrittenFile& f : writer.files()) {
            const QString name = QFileInfo(f.path).fileName();
            EXPECT_EQ(name.left(6), f.header.start().time().toString("hhmmss"));
            EXPECT_EQ(name.mid(6, 2).toInt(), f.header.channel);
            EXPECT_EQ(f.records.front().timeOffset, 0);
            // A file has to open with a key frame or sound, because a player starting there has no
            // earlier picture to build on.
            EXPECT_TRUE(f.records.front().key() || f.records.front().stream() == f.header.audioStream);
            // An offset marks where a record begins, so the last one's 40 ms are added: a final
            // offset of 59960 makes a file of 60000 ms.
            total += f.records.back().timeOffset + 40;
        }
        // Channels run side by side but are summed: 150 seconds on two channels make 300000 ms. A
        // gap or overlap between files would change the total.
        EXPECT_EQ(total, qint64(c.seconds) * 1000 * c.channels.size());
    }
}

TEST(RecWriter, RecordsTooLongForTheirLengthFieldAreRefused)
{
    const QString dir = TestEnvironment::makeTempDir();
    SsfHeaderFields h;
    h.version = 29;
    SsfFileWriter w;
    ASSERT_TRUE(w.open(dir + "/v29.ssf", h));
    SsfRecordFields r;
    r.payload = QByteArray(65535 - 9, 'x'); // 9 fixed bytes: exactly 0xFFFF
    EXPECT_TRUE(w.write(r));
    // One byte more makes 65536, which a 16-bit length would wrap to 0; the writer must refuse it
    // and set an error text.
    r.payload.append('y');
    EXPECT_FALSE(w.write(r));
    EXPECT_FALSE(w.error().isEmpty());
    w.close();

    h.version = 31;
    ASSERT_TRUE(w.open(dir + "/v31.ssf", h));
    // Version 31 counts 11 fixed bytes, not 9, and the largest record accepted is 0x400000 bytes
    // in all, so the payload may be 4194293 bytes and no more.
    r.payload = QByteArray(0x400000 - 11, 'x');
    EXPECT_TRUE(w.write(r));
    r.payload.append('y');
    EXPECT_FALSE(w.write(r));
    w.close();
}
