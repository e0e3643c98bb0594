// What the playing benchmarks share: CPU and wall clocks, the backup folder of many 1080p H.264
// channels with G.711 sound plus the raw stream the ffmpeg command decodes, written by a child
// process, and that command run side by side as the reference.
#pragma once

#include "BackupFolderWriter.h"
#include "BenchProcess.h"
#include "BenchTimes.h"
#include "RecVideoClip.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>

extern "C" {
#include <libavutil/log.h>
}

namespace BenchFixtures {

using Clock = std::chrono::steady_clock;

using BenchTimes::cpuSeconds;
using BenchTimes::secondsSince;
using BenchTimes::selfCpu;

// The plan the playing benchmarks play: 16 channels of 1080p H.264 at 30 frames per second from
// 10:00 on 15 January 2024, and the decoder threads the reference decodes with (what the video
// codec uses on a machine of 8 or more cores).
namespace Plan {
constexpr int kChannels = 16;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFps = 30;
constexpr int kDecoderThreads = 8;
inline const QDateTime kStart(QDate(2024, 1, 15), QTime(10, 0, 0), Qt::UTC);
} // namespace Plan

struct H264Folder {
    int channels = Plan::kChannels;
    int width = Plan::kWidth;
    int height = Plan::kHeight;
    int fps = Plan::kFps;
    int recordSeconds = 24;
    int streamSeconds = 20; // length of stream.h264, the reference's input
    QDateTime start;
};

// Writes the folder (site "Site", 127.0.0.1, under root) and root + "/stream.h264" with the
// access units the folder repeats; 0 when both were written. Meant for a process of its own, so
// that the encoder's memory does not count for the player.
inline int writeH264Folder(const QString& root, const H264Folder& f, const char* who)
{
    av_log_set_level(AV_LOG_ERROR);
    FolderPlan plan;
    plan.root = root;
    plan.channels = f.channels;
    plan.start = f.start;
    plan.durationSeconds = f.recordSeconds;
    plan.fileSeconds = 60;
    plan.width = f.width;
    plan.height = f.height;
    plan.fps = f.fps;
    plan.gop = f.fps;
    plan.bitrateKbps = 4000;
    plan.clipSeconds = 2;
    plan.sameClipForAll = true;
    plan.writeIndexes = true;
    plan.audio = {RecAudioCodec::ALaw};
    BackupFolderWriter writer;
    if (!writer.write(plan)) {
        std::fprintf(stderr, "%s: %s\n", who, qPrintable(writer.error()));
        return 1;
    }
    RecVideoClip clip;
    // The same access units the folder repeats, for the play's length.
    const RecVideoClip::Params p = BackupFolderWriter::clipParams(plan, RecVideoCodec::H264, 0);
    if (!clip.encode(p)) {
        std::fprintf(stderr, "%s: %s\n", who, qPrintable(clip.error()));
        return 1;
    }
    QFile stream(root + "/stream.h264");
    if (!stream.open(QIODevice::WriteOnly))
        return 1;
    for (int i = 0; i < f.streamSeconds * f.fps; ++i)
        stream.write(clip.frames()[static_cast<size_t>(i) % clip.frames().size()].data);
    return 0;
}

// The program itself started with "--write FOLDER" writes the folder in a process of its own:
// the encoder's memory then does not count for the player. Answers the writer's exit status when
// this process is that writer, else -1.
inline int writeIfAsked(int argc, char** argv, const H264Folder& f, const char* who)
{
    if (argc == 3 && std::string(argv[1]) == "--write")
        return writeH264Folder(QString::fromLocal8Bit(argv[2]), f, who);
    return -1;
}

// The folder of the plan, recorded for recordSeconds, its reference stream playSeconds long.
inline H264Folder playFolder(int recordSeconds, int playSeconds)
{
    H264Folder f;
    f.recordSeconds = recordSeconds;
    f.streamSeconds = playSeconds;
    f.start = Plan::kStart;
    return f;
}

// Makes the temporary folder the process's home, where the program keeps its settings and
// databases: never the user's own. Before Qt starts.
inline bool useAsHome(const QTemporaryDir& home, const char* who)
{
    if (!home.isValid()) {
        std::fprintf(stderr, "%s: no temporary folder\n", who);
        return false;
    }
    qputenv("HOME", home.path().toLocal8Bit());
    return true;
}

// Writes the folder under root by running this program again; the seconds it took, or -1 (said
// on the error output) when it was not written.
inline double writeInChild(const QString& root, const char* who)
{
    const auto started = Clock::now();
    if (!BenchProcess::succeeded(BenchProcess::spawn({"/proc/self/exe", "--write", root.toStdString()}, false))) {
        std::fprintf(stderr, "%s: writing the folder failed\n", who);
        return -1;
    }
    return secondsSince(started);
}

// The folder the writer made under root: site "Site" at 127.0.0.1, the day of f.start.
inline QString dayFolder(const QString& root, const H264Folder& f)
{
    return root + "/Site_127.0.0.1/" + f.start.date().toString(QStringLiteral("yyyyMMdd"));
}

inline void printLoad(const char* when)
{
    QFile load(QStringLiteral("/proc/loadavg"));
    std::printf("load average %s: %s\n", when,
                load.open(QIODevice::ReadOnly) ? load.readLine().trimmed().constData() : "unknown");
}

// Runs count copies of the command at once; their CPU seconds added up and the wall time of all.
// False when one could not start or failed.
inline bool runSideBySide(const std::vector<std::string>& args, int count, double& cpu, double& wall)
{
    const auto started = Clock::now();
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i)
        children.push_back(BenchProcess::spawn(args, true));
    cpu = 0;
    bool ok = true;
    for (pid_t child : children) {
        if (child < 0) {
            ok = false;
            continue;
        }
        int status = 0;
        rusage usage{};
        if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ok = false;
        cpu += cpuSeconds(usage);
    }
    wall = secondsSince(started);
    return ok;
}

// The ffmpeg command on root + "/stream.h264", count copies side by side, each with the given
// decoder threads, to RGBA scaled to width x height (not scaled when either is 0).
struct Reference {
    bool ok = false;
    double cpu = 0;
    double wall = 0;
    int pictures = 0; // decoded by all copies together
    int copies = 0;
    int threads = 0;
    std::string scale; // the filter, or empty
};

inline Reference runFfmpegReference(const QString& root, const H264Folder& f, int threads, int width = 0,
                                    int height = 0)
{
    Reference r;
    std::vector<std::string> args{"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-threads",
                                  std::to_string(threads), "-f", "h264", "-i", (root + "/stream.h264").toStdString()};
    if (width > 0 && height > 0) {
        r.scale = "scale=" + std::to_string(std::max(2, width)) + ":" + std::to_string(std::max(2, height));
        args.insert(args.end(), {"-vf", r.scale});
    }
    args.insert(args.end(), {"-pix_fmt", "rgba", "-f", "null", "-"});
    r.copies = f.channels;
    r.threads = threads;
    r.ok = runSideBySide(args, f.channels, r.cpu, r.wall);
    r.pictures = f.channels * f.streamSeconds * f.fps;
    return r;
}

// The CPU per picture of the process against the reference's, and their ratio.
inline void printCpuPerPicture(const char* who, double cpu, int pictures, double wall, const Reference& ref)
{
    const double ours = cpu / std::max(1, pictures);
    const double reference = ref.cpu / std::max(1, ref.pictures);
    std::printf("CPU per picture shown: %s %.2f ms (%.1f CPU s for %d pictures in %.1f s)\n", who, ours * 1e3, cpu,
                pictures, wall);
    std::printf("                       ffmpeg %.2f ms (%.1f CPU s for %d pictures in %.1f s, -threads %d, decode%s%s, "
                "%d processes side by side)\n",
                reference * 1e3, ref.cpu, ref.pictures, ref.wall, ref.threads, ref.scale.empty() ? "" : " and ",
                ref.scale.c_str(), ref.copies);
    std::printf("  ratio %.2f (target <= 1.3)\n", ours / reference);
}

} // namespace BenchFixtures
