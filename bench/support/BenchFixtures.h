// What the playing benchmarks share: CPU and wall clocks, the backup folder of many 1080p H.264
// channels with G.711 sound plus the raw stream the ffmpeg command decodes, and running that
// command side by side as the reference.
#pragma once

#include "BackupFolderWriter.h"
#include "BenchProcess.h"
#include "BenchTimes.h"
#include "RecVideoClip.h"

#include <QDateTime>
#include <QFile>
#include <QString>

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

struct H264Folder {
    int channels = 16;
    int width = 1920;
    int height = 1080;
    int fps = 30;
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

} // namespace BenchFixtures
