// bench_player: the player's main window (run it under Xvfb) lists a backup folder of 16 channels
// of 1080p H.264 at 30 frames per second with G.711 sound in its file browser, opens the whole
// folder from the list and plays it for 20 s at normal speed, then seeks by the time table's
// click. It reports, each beside its target or its reference measured in the same run: the CPU
// time of the process per picture shown against the ffmpeg command decoding the same 16 streams
// and scaling them to the size the tiles are handed; pictures shown per channel and second; the
// time from the open to a picture in every tile; the time from a time-table click to the target
// time's picture in every tile; peak resident memory; and the longest gap between two turns of
// the GUI thread's event loop while playing (once a picture is in every tile), with the longest
// one of the open beside it.
#include "BenchFixtures.h"
#include "BenchLoop.h"
#include "PlaySetup.h"
#include "PlayerOpen.h"
#include "TileWatch.h"
#include "UCDisplayFrame.h"
#include "UCTimeTableWidget.h"
#include "Vantor.h"
#include "ui_Vantor.h"

#include <QApplication>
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
using BenchLoop::waitFor;

using namespace BenchFixtures::Plan;

constexpr int kPlaySeconds = 20;
constexpr int kRecordSeconds = 40;
// The seek of the time-table click: well inside the recording, behind the play position.
const QTime kSeekTo(10, 0, 5);

BenchFixtures::H264Folder folderPlan()
{
    return BenchFixtures::playFolder(kRecordSeconds, kPlaySeconds);
}

} // namespace

int main(int argc, char** argv)
{
    PlaySetup<QApplication> setup(argc, argv, folderPlan(), "bench_player");
    if (setup.exitCode() >= 0)
        return setup.exitCode();
    const QString folder = setup.folder();
    std::printf("bench_player: %d channels of 1920x1080 H.264 at %d fps with G.711 sound, %d s recorded (written in "
                "%.1f s), platform %s, %u processors\n",
                kChannels, kFps, kRecordSeconds, setup.writeSeconds(), qPrintable(QGuiApplication::platformName()),
                std::thread::hardware_concurrency());
    BenchFixtures::printLoad("at start");

    PlayerOpen::useBenchSettings();
    Vantor window;
    Ui::Vantor* f = window.form();
    PlayerOpen::show(window, 1920, 1080);

    // The file browser's road: the folder in the tree, listed, "Multi", the first item.
    if (!PlayerOpen::listFolder(window, folder, kChannels, "bench_player"))
        return 1;

    UCDisplayFrame* tab = window.currentDisplay();
    TileWatch tiles(kChannels, kPlaySeconds);
    tiles.listen(tab);
    BenchLoop::TurnGauge turns;
    turns.start();

    const double cpuBefore = selfCpu();
    const auto openedAt = Clock::now();
    const long long openedNs = TileWatch::nowNs();
    PlayerOpen::openFirst(window);
    if (tiles.watchTiles(tab) != kChannels) {
        std::fprintf(stderr, "bench_player: not %d views opened\n", kChannels);
        return 1;
    }
    // The open's own turns, its synchronous part included, until a picture is in every tile;
    // then the turns while playing.
    const bool everyTileOpened = waitFor([&] { return tiles.allPainted(); }, 20);
    const long long openTurn = turns.take();
    waitFor([&] { return tiles.played(); }, kPlaySeconds + 40);
    const long long playTurn = turns.take();
    const double playCpu = selfCpu() - cpuBefore;
    const double playWall = secondsSince(openedAt);
    const long long openToPicture = tiles.lastFirstPaintSince(openedNs);

    // The time table's click on a time before the play position.
    tiles.markSeek(kSeekTo.hour() * 10000 + kSeekTo.minute() * 100 + kSeekTo.second());
    const long long clickNs = TileWatch::nowNs();
    emit f->wgTimeTable->signalIndicatorMoved(0, QDateTime(kStart.date(), kSeekTo));
    const bool sought = waitFor([&] { return tiles.allSought(); }, 20);
    const long long clickToPicture = tiles.lastSeekPaintSince(clickNs);

    const int shown = tiles.paints();
    const QSize tile = tiles.tileSize();
    const QSize handed = tiles.handedSize();
    tiles.unwatch();
    turns.stop();
    window.close();
    QApplication::processEvents();
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    const double peakMiB = self.ru_maxrss / 1024.0;

    // ---- the reference: ffmpeg decodes the same 16 streams and scales them to the handed size
    const BenchFixtures::Reference ff =
        BenchFixtures::runFfmpegReference(setup.root(), folderPlan(), kDecoderThreads, handed.width(), handed.height());

    std::printf("play through the file browser, %d s per channel from its first picture; tiles %dx%d, pictures "
                "handed over at %dx%d\n",
                kPlaySeconds, tile.width(), tile.height(), handed.width(), handed.height());
    std::printf("  pictures shown per channel and second: mean %.2f, lowest channel %.2f, highest %.2f (recorded %d, "
                "target 30)\n",
                double(shown) / kChannels / kPlaySeconds, tiles.lowestPaints() / double(kPlaySeconds),
                tiles.highestPaints() / double(kPlaySeconds), kFps);
    std::printf("  pictures handed to the tiles per channel and second: %.2f\n",
                double(tiles.handed()) / kChannels / kPlaySeconds);
    std::printf("  open to a picture in every tile: %s%.0f ms (target < 1000 ms)\n", everyTileOpened ? "" : "not all, ",
                openToPicture / 1e6);
    std::printf("  time-table click to the target's picture in every tile: %s%.0f ms (target < 300 ms)\n",
                sought ? "" : "not all, ", clickToPicture / 1e6);
    std::printf("  longest gap between two turns of the GUI thread while playing (from a picture in every tile): "
                "%.1f ms (target <= 50 ms)\n",
                playTurn / 1e6);
    std::printf("  longest gap between two turns of the GUI thread during the open (its synchronous part and until "
                "a picture is in every tile): %.1f ms\n",
                openTurn / 1e6);
    if (!ff.ok) {
        std::printf("  the ffmpeg command failed\n");
        return 1;
    }
    BenchFixtures::printCpuPerPicture("player", playCpu, shown, playWall, ff);
    std::printf("peak resident memory of the playing process: %.0f MiB (target < 1229 MiB)\n", peakMiB);
    BenchFixtures::printLoad("at the end");
    return 0;
}
