// Export speed: 1080p H.264 stored to MP4 against `ffmpeg -c copy` of the same stream, and 1080p
// pictures encoded to AVI against `ffmpeg` with the same encoder and bit rate, in the same run.
//   bench_export [mp4 minutes, default 10] [avi seconds, default 30]
// Each side runs three times, in turn, and the best time counts: the machine may be busy.
#include "CAviFile.h"
#include "IExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Races the export writers against the ffmpeg command on equal input and prints the best times.
// makeClip encodes a short clip in memory and keeps its packets and the first of its pictures.
// main repeats the packets for exportMp4 and writes the same sequence to a file for ffmpeg, then
// does likewise with the pictures for exportAvi. The timed functions return seconds and end the
// program with code 2 on an error they detect, so such a run never enters the minimum. The ratios
// are printed beside their targets and do not change the exit code.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFps = 30;
constexpr int kClipFrames = 60; // two groups of pictures, repeated to make the long stream
// Must not exceed kClipFrames, because makeClip can only keep pictures it draws and exportAvi
// wraps its index at this count. At 1920 * 1080 * 4 bytes each, 30 pictures take about 249 MB of
// memory.
constexpr int kPictureFrames = 30;

// Both lists are in display order. exportMp4 indexes coded modulo kClipFrames, so it relies on one
// packet for every picture drawn.
struct Clip {
    std::vector<std::vector<uint8_t>> coded;   // Annex B, as recorded
    std::vector<std::vector<uint8_t>> pictures; // RGBA of the first kPictureFrames
};

// A textured picture that moves, so that the encoder spends a recorder's bit rate on it.
void drawPicture(std::vector<uint8_t>& rgba, const std::vector<uint8_t>& noise, int index)
{
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = &rgba[size_t(y) * kWidth * 4];
        for (int x = 0; x < kWidth; ++x) {
            // The noise moves six pixels to the left with each picture: pixel 6 of row 0 in
            // picture 0 and pixel 0 of that row in picture 1 both read entry 18. The remainder
            // keeps the index inside the table.
            const uint8_t n = noise[size_t((y * 7 + (x + index * 6) * 3) % int(noise.size()))];
            // The integer division makes stripes eight pixels wide: x from 0 to 7 gives 0, from 8
            // to 15 gives 16, and the cast to a byte starts again at 0 after 128 pixels. The noise
            // adds up to 63.
            row[x * 4 + 0] = uint8_t((x + index * 4) / 8 * 16 + n / 4);
            row[x * 4 + 1] = uint8_t((y + index * 2) / 6 * 12 + n / 4);
            row[x * 4 + 2] = uint8_t(n);
            row[x * 4 + 3] = 255;
        }
    }
}

Clip makeClip()
{
    Clip clip;
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) {
        std::fprintf(stderr, "libx264 is not available\n");
        std::exit(2);
    }
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->width = kWidth;
    c->height = kHeight;
    c->time_base = AVRational{1, kFps};
    c->framerate = AVRational{kFps, 1};
    c->gop_size = kFps;
    // Without B-frames the packets leave the encoder in display order, so exportMp4 can write them
    // as stored with plain forward durations.
    c->max_b_frames = 0;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // Rate and maximum are equal and the buffer holds one second of bits, which keeps the stream
    // near 4 Mbit/s; ten minutes come to about 300 MB.
    c->bit_rate = 4000000;
    c->rc_max_rate = 4000000;
    c->rc_buffer_size = 4000000;
    av_opt_set(c->priv_data, "preset", "veryfast", 0);
    // Key frames then fall only on the regular interval of 30 pictures, whatever the drawn picture
    // does.
    av_opt_set(c->priv_data, "x264-params", "scenecut=0", 0);
    avcodec_open2(c, codec, nullptr);
    AVFrame* frame = av_frame_alloc();
    frame->format = c->pix_fmt;
    frame->width = kWidth;
    frame->height = kHeight;
    av_frame_get_buffer(frame, 0);
    SwsContext* toYuv = sws_getContext(kWidth, kHeight, AV_PIX_FMT_RGBA, kWidth, kHeight,
                                       AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    AVPacket* pkt = av_packet_alloc();
    // The fixed seed gives the same noise, and so the same pictures, at every start of the
    // program.
    std::mt19937 random(7);
    std::vector<uint8_t> noise(65537);
    for (auto& n : noise)
        n = uint8_t(random());
    std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
    // Takes packets until the encoder wants more input or has finished; both end the loop. The
    // bytes are copied into the clip because av_packet_unref releases them.
    auto drain = [&]() {
        while (avcodec_receive_packet(c, pkt) == 0) {
            clip.coded.emplace_back(pkt->data, pkt->data + pkt->size);
            av_packet_unref(pkt);
        }
    };
    for (int i = 0; i < kClipFrames; ++i) {
        drawPicture(rgba, noise, i);
        if (i < kPictureFrames)
            clip.pictures.push_back(rgba);
        // The encoder may still hold the buffer of the picture sent before. This call gives the
        // frame a buffer of its own in that case, so sws_scale does not draw over it.
        av_frame_make_writable(frame);
        const uint8_t* src[1] = {rgba.data()};
        const int stride[1] = {kWidth * 4};
        sws_scale(toYuv, src, stride, 0, kHeight, frame->data, frame->linesize);
        frame->pts = i;
        avcodec_send_frame(c, frame);
        drain();
    }
    // A null frame tells the encoder that no more input follows. Without it the pictures it still
    // holds back would be lost, and coded would be shorter than the 60 entries that exportMp4
    // reads.
    avcodec_send_frame(c, nullptr);
    drain();
    av_packet_free(&pkt);
    sws_freeContext(toYuv);
    av_frame_free(&frame);
    avcodec_free_context(&c);
    return clip;
}

// Wall-clock seconds from the start of the process to its end, waiting without a limit. A program
// that cannot be started makes waitForFinished return false and so takes the same way out as a bad
// exit code.
double runCommand(const QStringList& args)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("ffmpeg"), args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", p.readAllStandardError().constData());
        std::exit(2);
    }
    return t.nsecsElapsed() / 1e9;
}

double exportMp4(const Clip& clip, int frames, const std::string& path)
{
    // Removed before the clock starts, so deleting the result of the round before is not part of
    // the time.
    QFile::remove(QString::fromStdString(path));
    QElapsedTimer t;
    t.start();
    IExport* writer = nullptr;
    CreateExport(&writer, IExport::MP4);
    EXPORTPARAM param;
    param.path = path;
    writer->open(param);
    for (int i = 0; i < frames; ++i) {
        const auto& data = clip.coded[size_t(i % kClipFrames)];
        EXPORTFRAME f;
        f.width = kWidth;
        f.height = kHeight;
        f.length = int(data.size());
        // Whole milliseconds that average to 30 pictures a second: pictures 1, 2 and 3 carry 33 +
        // 33 + 34 = 100 ms. The first has no picture before it and gets 0.
        f.duration = i == 0 ? 0 : (i % 3 == 0 ? 34 : 33);
        f.data = data.data();
        if (!writer->write(f)) {
            std::fprintf(stderr, "MP4 export failed at frame %d\n", i);
            std::exit(2);
        }
    }
    writer->close();
    // Asked after close, so that an error while the file is being completed counts too, and before
    // DestroyExport gives up the writer.
    const bool failed = writer->hasError();
    DestroyExport(&writer);
    if (failed) {
        std::fprintf(stderr, "MP4 export failed\n");
        std::exit(2);
    }
    return t.nsecsElapsed() / 1e9;
}

// Runs like exportMp4, but hands over whole RGBA pictures, and a fixed frame rate takes the place
// of durations. The one check after close decides whether the run failed.
double exportAvi(const Clip& clip, int frames, const std::string& path)
{
    QFile::remove(QString::fromStdString(path));
    QElapsedTimer t;
    t.start();
    IExport* writer = nullptr;
    CreateExport(&writer, IExport::AVI);
    EXPORTPARAM param;
    param.path = path;
    param.frameRate = kFps;
    writer->open(param);
    for (int i = 0; i < frames; ++i) {
        const auto& picture = clip.pictures[size_t(i % kPictureFrames)];
        EXPORTFRAME f;
        f.width = kWidth;
        f.height = kHeight;
        f.length = int(picture.size());
        f.data = picture.data();
        writer->write(f);
    }
    writer->close();
    const bool failed = writer->hasError();
    DestroyExport(&writer);
    if (failed) {
        std::fprintf(stderr, "AVI export failed\n");
        std::exit(2);
    }
    return t.nsecsElapsed() / 1e9;
}

// Millions of bytes, not units of 1024 * 1024; a file that does not exist counts as 0.
double megabytes(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).size() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    // atoi gives 0 for text that is not a number, and max lifts that and negative values to 1.
    const int mp4Minutes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int aviSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;

    QTemporaryDir dir(QDir::tempPath() + "/bench_export-XXXXXX");
    const std::string base = dir.path().toStdString();
    std::printf("encoding a %d-frame 1080p clip with libx264...\n", kClipFrames);
    // Output to a pipe or file is buffered, so without this the message would appear only after
    // the long encoding.
    std::fflush(stdout);
    const Clip clip = makeClip();

    // MP4: the clip repeated with advancing times to the full length.
    const int mp4Frames = mp4Minutes * 60 * kFps;
    const std::string stream = base + "/in.h264";
    {
        // The file lives in a block of its own: leaving it closes the file and writes out what is
        // buffered before ffmpeg opens it by name.
        QFile f(QString::fromStdString(stream));
        f.open(QIODevice::WriteOnly);
        for (int i = 0; i < mp4Frames; ++i) {
            const auto& data = clip.coded[size_t(i % kClipFrames)];
            f.write(reinterpret_cast<const char*>(data.data()), qint64(data.size()));
        }
    }
    const std::string ours = base + "/ours.mp4";
    const std::string theirs = base + "/ffmpeg.mp4";
    const QStringList copyArgs = {"-nostdin", "-v", "error", "-y", "-i",
                                  QString::fromStdString(stream), "-c", "copy",
                                  QString::fromStdString(theirs)};
    // Larger than a real run takes, so the first round replaces both.
    double bestOurs = 1e9, bestTheirs = 1e9;
    for (int round = 0; round < 3; ++round) {
        bestOurs = std::min(bestOurs, exportMp4(clip, mp4Frames, ours));
        bestTheirs = std::min(bestTheirs, runCommand(copyArgs));
    }
    std::printf("MP4: %d min of 1080p H.264 (%d frames, %.0f MB stream), best of 3\n", mp4Minutes,
                mp4Frames, megabytes(stream));
    std::printf("  Export_Core MP4 writer    %8.3f s  (%.0f MB)\n", bestOurs, megabytes(ours));
    std::printf("  ffmpeg -i IN -c copy OUT  %8.3f s  (%.0f MB)\n", bestTheirs, megabytes(theirs));
    std::printf("  ratio %.2f (target at most 1.5)\n", bestOurs / bestTheirs);
    // These are all about the size of the stream, so they go before the AVI part needs the space.
    QFile::remove(QString::fromStdString(stream));
    QFile::remove(QString::fromStdString(ours));
    QFile::remove(QString::fromStdString(theirs));

    // AVI: the same RGBA pictures for both, from memory here and from a raw file for ffmpeg.
    const int aviFrames = aviSeconds * kFps;
    const std::string raw = base + "/pictures.rgba";
    {
        QFile f(QString::fromStdString(raw));
        f.open(QIODevice::WriteOnly);
        for (const auto& p : clip.pictures)
            f.write(reinterpret_cast<const char*>(p.data()), qint64(p.size()));
    }
    const std::string oursAvi = base + "/ours.avi";
    const std::string theirsAvi = base + "/ffmpeg.avi";
    // The raw file has no header, so pixel format, size and rate must stand before its -i.
    // -stream_loop -1 repeats the 30 pictures without end, as the wrapped index in exportAvi does,
    // and -frames:v stops at the same count: 900 for the default 30 seconds.
    const QStringList encodeArgs = {
        "-nostdin", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgba", "-s",
        QString("%1x%2").arg(kWidth).arg(kHeight), "-r", QString::number(kFps), "-stream_loop",
        "-1", "-i", QString::fromStdString(raw), "-frames:v", QString::number(aviFrames),
        "-sws_flags", "fast_bilinear", "-pix_fmt", "yuv420p", "-c:v", "mpeg4", "-b:v",
        QString::number(CAviFile::BIT_RATE), "-g", QString::number(kFps), "-qmin", "10", "-qmax",
        "51", QString::fromStdString(theirsAvi)};
    double aviOurs = 1e9, aviTheirs = 1e9;
    for (int round = 0; round < 3; ++round) {
        aviOurs = std::min(aviOurs, exportAvi(clip, aviFrames, oursAvi));
        aviTheirs = std::min(aviTheirs, runCommand(encodeArgs));
    }
    std::printf("AVI: %d s of 1080p pictures (%d frames), mpeg4 at %lld bit/s, best of 3\n", aviSeconds,
                aviFrames, static_cast<long long>(CAviFile::BIT_RATE));
    std::printf("  Export_Core AVI writer    %8.3f s  (%.0f MB)\n", aviOurs, megabytes(oursAvi));
    std::printf("  ffmpeg rawvideo -> mpeg4  %8.3f s  (%.0f MB)\n", aviTheirs, megabytes(theirsAvi));
    std::printf("  ratio %.2f (target at most 1.2)\n", aviOurs / aviTheirs);
    return 0;
}
