// bench_decode4k: one channel of 3840x2160 H.264 at 30 frames per second, one slice a picture
// with CABAC and deblocking as recorders write it. Measures the decoding of every picture to RGBA as fast as it goes, with the
// codec set up as the file site sets it up for one large channel (frame threads) and as before
// (slice threads), against the ffmpeg command at 8 threads decoding the same stream to RGBA; and
// the file site playing the channel at normal speed. Each figure is the median of 5 interleaved
// runs, with the smallest and largest beside it; CPU time is the process's own (getrusage).
#include "BackupFolderWriter.h"
#include "BenchProcess.h"
#include "BenchTimes.h"
#include "CSSFFileSite.h"
#include "ISite.h"
#include "IVCodec.h"
#include "RecVideoClip.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>

extern "C" {
#include <libavutil/log.h>
}

namespace {

using Clock = std::chrono::steady_clock;
using BenchTimes::cpuSeconds;
using BenchTimes::secondsSince;
using BenchTimes::selfCpu;

// Measures in one process what another has prepared: main starts this same program again with
// --write, and writeFixtures encodes the pictures there and exits. readUnits then loads the
// length-prefixed units for codecRun, ffmpegRun gets the bare stream with the same pictures, and
// siteRun plays the recorded folder. Each gives back a Run, and a Series keeps the runs in order,
// so that the same index in two series means the same round and ratios can be formed pair by pair.
// The exit code asks whether the runs succeeded and the site used frame threads, not whether the
// speed target was met.
constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr int kFps = 30;
constexpr int kDecodeSeconds = 10;  // the stream decoded as fast as it goes
constexpr int kPlaySeconds = 8;     // the site's play window
// Longer than the play window of 8 s, so that the site does not run out of recording while its
// pictures are still counted.
constexpr int kRecordSeconds = 12;
constexpr int kRuns = 5;
constexpr int kFfmpegThreads = 8;
// CABAC and deblocking, one slice a picture, as recorders write their streams.
const char* const kPreset = "veryfast";
// siteRun spells this moment out again as 20240115 and 100000, and main has the date in the
// folder's path; all of them must change together.
const QDateTime kStart(QDate(2024, 1, 15), QTime(10, 0, 0), Qt::UTC);


// The folder, the elementary stream for ffmpeg and the same access units with their lengths;
// in a process of its own, so that the encoder's memory and threads stay out of the figures.
int writeFixtures(const QString& root)
{
    av_log_set_level(AV_LOG_ERROR);
    FolderPlan plan;
    plan.root = root;
    plan.channels = 1;
    plan.start = kStart;
    plan.durationSeconds = kRecordSeconds;
    plan.width = kWidth;
    plan.height = kHeight;
    plan.fps = kFps;
    plan.gop = kFps;
    plan.bitrateKbps = 16000;
    plan.clipSeconds = 2;
    plan.preset = kPreset;
    plan.sameClipForAll = true;
    plan.writeIndexes = true;
    plan.audio = {RecAudioCodec::None};
    BackupFolderWriter writer;
    if (!writer.write(plan)) {
        std::fprintf(stderr, "bench_decode4k: %s\n", qPrintable(writer.error()));
        return 1;
    }
    RecVideoClip clip;
    // Taken from the same plan as the folder, so the elementary stream and the recording have
    // matching encoder settings.
    const RecVideoClip::Params p = BackupFolderWriter::clipParams(plan, RecVideoCodec::H264, 0);
    if (!clip.encode(p)) {
        std::fprintf(stderr, "bench_decode4k: %s\n", qPrintable(clip.error()));
        return 1;
    }
    QFile stream(root + "/stream.h264");
    QFile units(root + "/units.bin");
    if (!stream.open(QIODevice::WriteOnly) || !units.open(QIODevice::WriteOnly))
        return 1;
    // Writes 10 * 30 = 300 pictures from a clip that may be shorter: the index wraps to the first
    // frame at its end. The clip therefore has to begin with a key frame, or the pictures after
    // each join could not be decoded.
    for (int i = 0; i < kDecodeSeconds * kFps; ++i) {
        const QByteArray& data = clip.frames()[static_cast<size_t>(i) % clip.frames().size()].data;
        stream.write(data);
        // Four bytes in the machine's own byte order, which readUnits copies back unchanged.
        const quint32 length = static_cast<quint32>(data.size());
        units.write(reinterpret_cast<const char*>(&length), sizeof length);
        units.write(data);
    }
    return 0;
}

// Takes units.bin apart again: four bytes of length, then that many bytes of data. A file that
// cannot be opened gives an empty list, and a record cut short ends the reading with the complete
// ones before it kept. If a file of 24 bytes announces two units of 10, the second would end at
// 28, so only the first is returned.
std::vector<QByteArray> readUnits(const QString& path)
{
    std::vector<QByteArray> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray all = f.readAll();
    for (int at = 0; at + 4 <= all.size();) {
        quint32 length = 0;
        std::memcpy(&length, all.constData() + at, 4);
        at += 4;
        if (at + int(length) > all.size())
            break;
        // mid copies the bytes, so the units stay valid after the buffer of the whole file is
        // gone.
        out.push_back(all.mid(at, int(length)));
        at += int(length);
    }
    return out;
}

// One measurement, whichever side made it. The functions start from these defaults, so a run that
// ends early reports zero figures and ok as false.
struct Run {
    double fps = 0;        // pictures per wall-clock second
    double cpuMs = 0;      // CPU per picture
    int pictures = 0;
    bool ok = false;
};

// Every unit through the codec and the drain after it, as fast as it goes; threads as the file
// site's codec set-up chooses them (count 0: one a processor, at most eight).
Run codecRun(const std::vector<QByteArray>& units, bool frameThreads)
{
    Run r;
    IVCodec* codec = nullptr;
    if (!CreateVCodec(&codec, IVCodec::FFMPEG) || !codec)
        return r;
    // Comes before initialize, since libavcodec fixes a decoder's threading when the decoder is
    // opened.
    codec->setDecodeThreads(0, frameThreads);
    if (!codec->initialize(IVCodec::H264)) {
        DestroyVCodec(&codec);
        return r;
    }
    // Both clocks start after the set-up, so creating the codec is not counted, while the drain
    // below is.
    const double cpu = selfCpu();
    const auto start = Clock::now();
    for (size_t i = 0; i < units.size(); ++i) {
        VIDEOSTREAM s;
        // The cast only satisfies the field's type. The bytes must stay as they are, because later
        // runs decode the same units.
        s.inData = reinterpret_cast<unsigned char*>(const_cast<char*>(units[i].constData()));
        s.inLength = units[i].size();
        // The multiplication comes before the division to keep the milliseconds: picture 31 lies
        // 31000 / 30 = 1033 ms after the start and gets date 20240115, time 100001 and millisecond
        // 33.
        const QDateTime t = kStart.addMSecs(qint64(i) * 1000 / kFps);
        s.date = t.date().year() * 10000 + t.date().month() * 100 + t.date().day();
        s.time = t.time().hour() * 10000 + t.time().minute() * 100 + t.time().second();
        s.millisecond = t.time().msec();
        codec->decode(&s);
        // A call may bring no picture, above all at the start with frame threads, which hold
        // several pictures at once; the drain fetches those that are left.
        r.pictures += s.gotPicture ? 1 : 0;
    }
    // One picture a call until none comes. The bound of 64 ends the loop even if the codec never
    // reports that it is empty.
    for (int guard = 0; guard < 64; ++guard) {
        VIDEOSTREAM s;
        codec->drain(&s);
        if (!s.gotPicture)
            break;
        ++r.pictures;
    }
    const double wall = secondsSince(start);
    r.fps = r.pictures / wall;
    // At least 1 as divisor, so a run without pictures does not divide by zero.
    r.cpuMs = (selfCpu() - cpu) * 1e3 / std::max(1, r.pictures);
    // One unit holds one picture, so a single picture lost or gained marks the run as failed.
    r.ok = r.pictures == int(units.size());
    codec->destroy();
    DestroyVCodec(&codec);
    return r;
}

// Times the whole command, its start-up included. The number of pictures is the caller's and is
// not checked against what ffmpeg decoded; success means a normal exit with code 0.
Run ffmpegRun(const std::string& stream, int frames)
{
    Run r;
    const auto start = Clock::now();
    const pid_t child = BenchProcess::spawn({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-threads",
                                             std::to_string(kFfmpegThreads), "-f", "h264", "-i", stream, "-pix_fmt",
                                             "rgba", "-f", "null", "-"},
                                            true);
    int status = 0;
    rusage usage{};
    // wait4 rather than waitpid, because it also hands over the CPU time of just this child. The
    // status is looked at only after the child was really collected, and a child ended by a signal
    // fails WIFEXITED.
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return r;
    const double wall = secondsSince(start);
    r.pictures = frames;
    r.fps = frames / wall;
    r.cpuMs = cpuSeconds(usage) * 1e3 / frames;
    r.ok = true;
    return r;
}

// The steady clock as a plain integer, which fits the atomic shared by the picture callback and
// the waiting loop.
long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The site at normal speed: pictures in the window from the first one, the CPU over the play.
Run siteRun(const QString& folder, bool* frameThreads)
{
    Run r;
    // Changed by the callback while this thread sleeps and polls, hence atomic. The callback
    // captures them by reference, so they must outlive the site. Zero in firstAt means that no
    // picture has come yet.
    std::atomic<int> inWindow{0};
    std::atomic<long long> firstAt{0};
    const long long windowNs = kPlaySeconds * 1000000000LL;
    OPENSITEPARAM param;
    param.siteId = 1;
    param.siteUrl = folder.toStdString();
    param.openMode = OPENSITEPARAM::OPEN_BACKUP_FILE;
    param.startDate = 20240115;
    param.startTime = 100000;
    param.channelMask = 1;
    param.channelCount = 1;
    for (signed char& stream : param.streamNumber)
        stream = 1;
    param.videoCallback = [&](PUSHVIDEO*, bool capture) {
        if (capture)
            return;
        const long long now = nowNs();
        long long expected = 0;
        // Succeeds for the first picture only, as later ones no longer find zero. If the first
        // comes at T, those before T + 8 s are counted, so a site keeping up with 30 a second
        // reaches about 240.
        firstAt.compare_exchange_strong(expected, now);
        if (now - firstAt.load() < windowNs)
            ++inWindow;
    };
    ISite* site = nullptr;
    CreateSite(&site, ISite::MODEL_BACKUP_FILE, ISite::SITE_TYPE_DEFAULT);
    if (!site)
        return r;
    site->Initialize(nullptr);
    const double cpu = selfCpu();
    const auto opened = Clock::now();
    site->Open(&param);
    // Looks every 20 ms whether the window has passed since the first picture. Without a first
    // picture the window never begins, so the wait is given up 28 s after opening.
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const long long first = firstAt.load();
        if ((first != 0 && nowNs() - first >= windowNs) || secondsSince(opened) > kPlaySeconds + 20)
            break;
    }
    *frameThreads = static_cast<CSSFFileSite*>(site)->decodesOnFrameThreads(0);
    // Covers the CPU from before Open, the wait for the first picture included, but not the
    // shutdown that follows.
    r.cpuMs = (selfCpu() - cpu) * 1e3 / std::max(1, inWindow.load());
    site->EndRead();
    site->Destroy();
    DestroySite(&site);
    r.pictures = inWindow.load();
    // Divides by the full window even when the wait was given up, so missing pictures show as a
    // lower rate: 240 pictures give 30, 120 give 15.
    r.fps = double(r.pictures) / kPlaySeconds;
    r.ok = r.pictures > 0;
    return r;
}

// Sorts its own copy, because the callers' lists must keep the order of the runs for the ratios.
// An even count gives the mean of the two middle values and an empty list gives 0: {3, 1, 2}
// becomes 2 and {4, 1, 2, 3} becomes 2.5.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The runs of one side by round. A failed run still adds its figures, which keeps the indexes of
// all series aligned, and ok stays false from then on.
struct Series {
    std::vector<double> fps, cpuMs;
    bool ok = true;
    void add(const Run& r)
    {
        fps.push_back(r.fps);
        cpuMs.push_back(r.cpuMs);
        ok = ok && r.ok;
    }
};

// Needs at least one value, since the smallest and largest are dereferenced without a check.
void line(const char* name, const std::vector<double>& v, const char* unit)
{
    std::printf("  %-44s %7.2f %s (%.2f-%.2f)\n", name, median(v), unit, *std::min_element(v.begin(), v.end()),
                *std::max_element(v.begin(), v.end()));
}

} // namespace

int main(int argc, char** argv)
{
    // The branch taken by the child process started below; its return value becomes the exit code
    // that decides whether the parent goes on.
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0)
        return writeFixtures(QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const auto writeStart = Clock::now();
    // On Linux /proc/self/exe is the running program itself, so no path to the binary has to be
    // known.
    if (!BenchProcess::succeeded(BenchProcess::spawn({"/proc/self/exe", "--write", dir.path().toStdString()}, false))) {
        std::fprintf(stderr, "bench_decode4k: writing the fixtures failed\n");
        return 1;
    }
    const std::vector<QByteArray> units = readUnits(dir.path() + "/units.bin");
    const QString folder = dir.path() + "/Site_127.0.0.1/20240115";
    const std::string stream = (dir.path() + "/stream.h264").toStdString();
    std::printf("bench_decode4k: one channel of %dx%d H.264 at %d fps, one slice a picture, %zu pictures "
                "(written in %.1f s), %u processors; medians of %d interleaved runs (min-max)\n",
                kWidth, kHeight, kFps, units.size(), secondsSince(writeStart), std::thread::hardware_concurrency(), kRuns);

    Series frame, slice, ff, site;
    bool siteOnFrameThreads = true;
    // The sides take turns inside each round, so a slow spell of the machine is spread over them
    // instead of falling on one.
    for (int run = 0; run < kRuns; ++run) {
        frame.add(codecRun(units, true));
        ff.add(ffmpegRun(stream, int(units.size())));
        slice.add(codecRun(units, false));
        bool onFrame = false;
        site.add(siteRun(folder, &onFrame));
        siteOnFrameThreads = siteOnFrameThreads && onFrame;
    }
    // Each ratio compares two runs of the same round, which had a similar load on the machine, and
    // the median is taken over these ratios. It can differ from the ratio of the two printed
    // medians.
    std::vector<double> frameRatio, sliceRatio, cpuRatio, siteCpuRatio;
    for (int run = 0; run < kRuns; ++run) {
        frameRatio.push_back(frame.fps[size_t(run)] / ff.fps[size_t(run)]);
        sliceRatio.push_back(slice.fps[size_t(run)] / ff.fps[size_t(run)]);
        cpuRatio.push_back(frame.cpuMs[size_t(run)] / ff.cpuMs[size_t(run)]);
        siteCpuRatio.push_back(site.cpuMs[size_t(run)] / ff.cpuMs[size_t(run)]);
    }
    // 75 pictures a second at 30 frames per second make 2.5 times real time.
    std::vector<double> realTime;
    for (double f : frame.fps)
        realTime.push_back(f / kFps);

    std::printf("decoding every picture to RGBA as fast as it goes:\n");
    line("codec as the site sets it up (frame threads)", frame.fps, "pictures/s");
    line("  times real time (target >= 2)", realTime, "x");
    line("codec on slice threads (the earlier set-up)", slice.fps, "pictures/s");
    line("ffmpeg command, -threads 8", ff.fps, "pictures/s");
    line("ratio frame threads / ffmpeg", frameRatio, "");
    line("ratio slice threads / ffmpeg", sliceRatio, "");
    line("CPU per picture, frame threads", frame.cpuMs, "ms");
    line("CPU per picture, ffmpeg", ff.cpuMs, "ms");
    line("CPU ratio frame threads / ffmpeg", cpuRatio, "");
    std::printf("the file site at normal speed, %d s from the first picture (%s):\n", kPlaySeconds,
                siteOnFrameThreads ? "on frame threads" : "NOT ON FRAME THREADS");
    line("pictures per second (target 30)", site.fps, "pictures/s");
    line("CPU per delivered picture", site.cpuMs, "ms");
    line("CPU ratio site / ffmpeg", siteCpuRatio, "");
    const bool met = median(realTime) >= 2.0;
    std::printf("target of twice real time: %s\n", met ? "met" : "NOT met");
    // The condition is the whole chain of &&, so one failed run on any side gives exit code 1; met
    // is only printed.
    return frame.ok && slice.ok && ff.ok && site.ok && siteOnFrameThreads ? 0 : 1;
}
