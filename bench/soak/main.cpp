// bench_soak: the player's main window (run it under Xvfb) in 1600 x 1000 opens a backup folder of
// 16 channels of 1080p H.264 at 30 frames per second with G.711 sound through its file browser and
// plays it for a given time (default 10 min; "--minutes N"), with a time-table click on a random
// time every 10 s. Every 30 s it prints the resident memory, the thread count, the time label
// and the longest turn of the GUI thread since the sample before; at the end the first minute's
// mean memory, the last sample, the peak, the CPU cores the process used against the cores the
// ffmpeg command needs to decode and scale the same 16 streams at their frame rate (measured in
// the same run), how often the time label showed the same text at two samples, and the longest
// turn of the GUI thread, each beside its target.
#include "BenchFixtures.h"
#include "BenchLoop.h"
#include "CPlayerStartUp.h"
#include "PlaySetup.h"
#include "PlayerOpen.h"
#include "TileWatch.h"
#include "UCDisplayFrame.h"
#include "UCTimeTableWidget.h"
#include "Vantor.h"
#include "ui_Vantor.h"

#include <QApplication>
#include <QFile>
#include <QLabel>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace {

using BenchFixtures::Clock;
using BenchFixtures::secondsSince;
using BenchFixtures::selfCpu;
using BenchLoop::waitFor;

using namespace BenchFixtures::Plan;

constexpr int kRecordSeconds = 60;
constexpr int kReferenceSeconds = 20;
constexpr int kSeekEverySeconds = 10;
constexpr int kSampleEverySeconds = 30;
constexpr int kDefaultMinutes = 10;
constexpr unsigned kSeed = 27;

BenchFixtures::H264Folder folderPlan()
{
    return BenchFixtures::playFolder(kRecordSeconds, kReferenceSeconds);
}

// A field of /proc/self/status in its own unit (kB for sizes), -1 when missing.
long long statusField(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(name) + ':';
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong();
    return -1;
}

double residentMiB()
{
    return statusField("VmRSS") / 1024.0;
}

int minutesAsked(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--minutes") == 0)
            return std::max(1, std::atoi(argv[i + 1]));
    return kDefaultMinutes;
}

const char* verdict(bool met)
{
    return met ? "met" : "NOT MET";
}

} // namespace

int main(int argc, char** argv)
{
    // As the player's own start does.
    CPlayerStartUp::beforeApplication();
    PlaySetup<QApplication> setup(argc, argv, folderPlan(), "bench_soak");
    if (setup.exitCode() >= 0)
        return setup.exitCode();
    const int minutes = minutesAsked(argc, argv);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("bench_soak: %d channels of 1920x1080 H.264 at %d fps with G.711 sound, %d s recorded (written in "
                "%.1f s), main window 1600x1000, %d min with a time-table click every %d s (seed %u), platform %s, "
                "%u processors\n",
                kChannels, kFps, kRecordSeconds, setup.writeSeconds(), minutes, kSeekEverySeconds, kSeed,
                qPrintable(QGuiApplication::platformName()), cores);
    BenchFixtures::printLoad("at start");

    PlayerOpen::useBenchSettings();
    Vantor window;
    Ui::Vantor* f = window.form();
    PlayerOpen::show(window, 1600, 1000);

    if (!PlayerOpen::listFolder(window, setup.folder(), kChannels, "bench_soak"))
        return 1;
    UCDisplayFrame* tab = window.currentDisplay();
    TileWatch tiles(kChannels, 1);
    tiles.listen(tab);
    PlayerOpen::openFirst(window);
    if (tiles.watchTiles(tab) != kChannels) {
        std::fprintf(stderr, "bench_soak: not %d views opened\n", kChannels);
        return 1;
    }
    if (!waitFor([&] { return tiles.allPainted(); }, 30)) {
        std::fprintf(stderr, "bench_soak: not every tile showed a picture\n");
        return 1;
    }

    const double openPeakMiB = statusField("VmHWM") / 1024.0;
    std::atomic<long long> handedCount{0};
    QObject::connect(tab, &UCDisplayFrame::signalReceiveVideo, tab, [&handedCount](PUSHVIDEO*) { ++handedCount; },
                     Qt::DirectConnection);
    BenchLoop::TurnGauge turns;
    turns.start();
    std::mt19937 random(kSeed);
    // Far enough from the end that 10 s of play never reach it.
    std::uniform_int_distribution<int> seekSecond(0, kRecordSeconds - kSeekEverySeconds - 5);
    const auto started = Clock::now();
    const double cpuBefore = selfCpu();
    const double playSeconds = minutes * 60.0;
    std::vector<double> rss;          // every second
    std::vector<double> printed;      // every 30 s
    double peakMiB = 0;
    int peakThreads = 0;
    int samples = 0;
    int stalls = 0;
    long long longestTurn = 0;
    QString lastLabel;
    int seeks = 0;
    double longestClick = 0; // the click's own synchronous work, part of a turn
    std::vector<int> recent(3, -1);
    std::printf("   time  resident MiB  threads  time label            longest GUI turn\n");
    for (int second = 1; second <= int(playSeconds); ++second) {
        waitFor([] { return false; }, std::max(0.0, second - secondsSince(started)));
        const double now = residentMiB();
        rss.push_back(now);
        peakMiB = std::max(peakMiB, now);
        peakThreads = std::max(peakThreads, int(statusField("Threads")));
        if (second % kSampleEverySeconds == 0) {
            const long long turn = turns.take();
            longestTurn = std::max(longestTurn, turn);
            const QString label = f->lbDate->text() + QLatin1Char(' ') + f->lbTime->text();
            if (samples > 0 && label == lastLabel)
                ++stalls;
            lastLabel = label;
            ++samples;
            printed.push_back(now);
            std::printf("  %3d:%02d  %12.0f  %7lld  %-20s  %6.1f ms\n", second / 60, second % 60, now,
                        statusField("Threads"), qPrintable(label), turn / 1e6);
            std::fflush(stdout);
        }
        if (second % kSeekEverySeconds == 0) {
            // Never a target of the last three clicks: two samples apart, the label must differ.
            int target = seekSecond(random);
            while (std::find(recent.begin(), recent.end(), target) != recent.end())
                target = seekSecond(random);
            recent.erase(recent.begin());
            recent.push_back(target);
            const auto clicked = Clock::now();
            emit f->wgTimeTable->signalIndicatorMoved(0, kStart.addSecs(target));
            longestClick = std::max(longestClick, secondsSince(clicked));
            ++seeks;
        }
    }
    const double wall = secondsSince(started);
    const long long handedPictures = handedCount.load();
    const double playPeakMiB = statusField("VmHWM") / 1024.0;
    const double cpu = selfCpu() - cpuBefore;
    const QSize handed = tiles.handedSize();
    const QSize tile = tiles.tileSize();
    tiles.unwatch();
    turns.stop();
    window.close();
    QApplication::processEvents();
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    peakMiB = std::max(peakMiB, self.ru_maxrss / 1024.0);

    // ---- the reference: ffmpeg decodes the same 16 streams and scales them to the handed size,
    // with each channel's share of the cores as its threads
    const int threads = std::max(1, int(cores) / kChannels);
    const BenchFixtures::Reference ff =
        BenchFixtures::runFfmpegReference(setup.root(), folderPlan(), threads, handed.width(), handed.height());

    const int firstMinute = std::min<int>(60, int(rss.size()));
    double firstMean = 0;
    for (int i = 0; i < firstMinute; ++i)
        firstMean += rss[size_t(i)];
    firstMean /= std::max(1, firstMinute);
    const double last = printed.empty() ? (rss.empty() ? 0 : rss.back()) : printed.back();
    const double drift = firstMean > 0 ? (last - firstMean) / firstMean : 0;
    const double ourCores = cpu / std::max(1e-9, wall);
    const double ffCores = ff.cpu / kReferenceSeconds;

    std::printf("played %.0f s with %d time-table clicks; tiles %dx%d, pictures handed over at %dx%d\n", wall, seeks,
                tile.width(), tile.height(), handed.width(), handed.height());
    std::printf("  pictures handed to the tiles per channel and second: %.2f (recorded %d)\n",
                handedPictures / double(kChannels) / std::max(1e-9, wall), kFps);
    std::printf("  resident memory: first minute's mean %.0f MiB, last sample %.0f MiB (ratio %.3f, %+.1f %%; "
                "target within 5 %%: %s)\n",
                firstMean, last, last / std::max(1e-9, firstMean), drift * 100, verdict(std::abs(drift) <= 0.05));
    std::printf("  peak resident memory %.0f MiB (ratio to the target %.2f; target < 700 MiB: %s); by the first "
                "picture in every tile %.0f MiB, by the end of the play %.0f MiB\n",
                peakMiB, peakMiB / 700.0, verdict(peakMiB < 700), openPeakMiB, playPeakMiB);
    std::printf("  threads: %d at most (%u processors)\n", peakThreads, cores);
    if (!ff.ok) {
        std::printf("  the ffmpeg command failed\n");
        return 1;
    }
    std::printf("  CPU cores used: player %.2f (%.0f CPU s in %.0f s)\n", ourCores, cpu, wall);
    std::printf("                  ffmpeg %.2f to decode and %s the same %d streams at %d fps (%.1f CPU s for %d s "
                "of each, -threads %d, %d processes side by side, %.1f s)\n",
                ffCores, ff.scale.c_str(), kChannels, kFps, ff.cpu, kReferenceSeconds, threads, ff.copies, ff.wall);
    std::printf("    ratio %.2f (target <= 1.1: %s)\n", ourCores / std::max(1e-9, ffCores),
                verdict(ourCores <= 1.1 * ffCores));
    std::printf("  time label unchanged between two samples: %d of %d (target 0: %s)\n", stalls,
                std::max(0, samples - 1), verdict(stalls == 0));
    std::printf("  longest gap between two turns of the GUI thread: %.1f ms (target < 50 ms: %s)\n",
                longestTurn / 1e6, verdict(longestTurn < 50000000));
    std::printf("    of which the longest time-table click's own work: %.1f ms\n", longestClick * 1e3);
    BenchFixtures::printLoad("at the end");
    return 0;
}
