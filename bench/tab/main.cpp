// bench_tab: a display tab of 1600 x 1000 (run it under Xvfb) opens a backup folder of 16 channels
// of 1080p H.264 at 30 frames per second with G.711 sound and plays it for 20 s at normal speed.
// It reports the pictures drawn per channel and second (paints of the tiles), the CPU time of the
// whole process per drawn picture against the ffmpeg command decoding the same 16 streams and
// scaling them to the size the tab hands its tiles, in the same run, and the peak resident memory.
#include "BenchFixtures.h"
#include "BenchLoop.h"
#include "CConfiguration.h"
#include "PlaySetup.h"
#include "TileWatch.h"
#include "UCDisplayFrame.h"

#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <cstdio>
#include <thread>

#include <sys/resource.h>

extern "C" {
#include <libavutil/log.h>
}

namespace {

using BenchFixtures::Clock;
using BenchFixtures::secondsSince;
using BenchFixtures::selfCpu;

using namespace BenchFixtures::Plan;

constexpr int kPlaySeconds = 20;
constexpr int kRecordSeconds = 24;
constexpr int kTabWidth = 1600;
constexpr int kTabHeight = 1000;

BenchFixtures::H264Folder folderPlan()
{
    return BenchFixtures::playFolder(kRecordSeconds, kPlaySeconds);
}

} // namespace

int main(int argc, char** argv)
{
    PlaySetup<QApplication> setup(argc, argv, folderPlan(), "bench_tab");
    if (setup.exitCode() >= 0)
        return setup.exitCode();
    const QString folder = setup.folder();
    std::printf("bench_tab: %d channels of %dx%d H.264 at %d fps with G.711 sound, %d s recorded (written in "
                "%.1f s), tab %dx%d on platform %s, %u processors\n",
                kChannels, kWidth, kHeight, kFps, kRecordSeconds, setup.writeSeconds(), kTabWidth, kTabHeight,
                qPrintable(QGuiApplication::platformName()), std::thread::hardware_concurrency());
    BenchFixtures::printLoad("at start");

    configuration.SPEC_HIGH = false;
    configuration.STREAM_TYPE = 1;
    configuration.FONTSIZE = 1;
    auto* tab = new UCDisplayFrame(nullptr);
    tab->resize(kTabWidth, kTabHeight);
    tab->show();
    QApplication::processEvents();

    TileWatch tiles(kChannels, kPlaySeconds);
    tiles.listen(tab);
    const double cpuBefore = selfCpu();
    const auto openedAt = Clock::now();
    tab->openFolderItem(1, QPoint(-1, -1), folder, QDateTime(kStart.date(), kStart.time()), kChannels, QString());
    tiles.watchTiles(tab);
    BenchLoop::waitFor([&] { return tiles.played(); }, kPlaySeconds + 30);
    const double playCpu = selfCpu() - cpuBefore;
    const double playWall = secondsSince(openedAt);
    const int drawn = tiles.paints();
    const QSize tile = tiles.tileSize();
    const QSize handed = tiles.handedSize();
    tiles.unwatch();
    tab->close();
    QApplication::processEvents();
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    const double peakMiB = self.ru_maxrss / 1024.0;

    // ---- the reference: ffmpeg decodes the same 16 streams and scales them to the tile size
    const BenchFixtures::Reference ff =
        BenchFixtures::runFfmpegReference(setup.root(), folderPlan(), kDecoderThreads, handed.width(), handed.height());

    std::printf("play, %d s per channel from its first picture; tiles %dx%d, pictures handed over at %dx%d\n",
                kPlaySeconds, tile.width(), tile.height(), handed.width(), handed.height());
    std::printf("  pictures drawn per channel and second: mean %.2f, lowest channel %.2f, highest %.2f (target 30)\n",
                double(drawn) / kChannels / kPlaySeconds, tiles.lowestPaints() / double(kPlaySeconds),
                tiles.highestPaints() / double(kPlaySeconds));
    std::printf("  pictures handed to the tiles per channel and second: %.2f\n",
                double(tiles.handed()) / kChannels / kPlaySeconds);
    if (!ff.ok) {
        std::printf("  the ffmpeg command failed\n");
        return 1;
    }
    BenchFixtures::printCpuPerPicture("display tab", playCpu, drawn, playWall, ff);
    std::printf("peak resident memory of the playing process: %.0f MiB (target < 1024 MiB)\n", peakMiB);
    BenchFixtures::printLoad("at the end");
    return 0;
}
