// bench_player: the player's main window (run it under Xvfb) lists a backup folder of 16 channels
// of 1080p H.264 at 30 frames per second with G.711 sound in its file browser, opens the whole
// folder from the list and plays it for 20 s at normal speed, then seeks by the time table's
// click. It reports, each beside its target or its reference measured in the same run: the CPU
// time of the process per picture shown against the ffmpeg command decoding the same 16 streams
// and scaling them to the size the tiles are handed; pictures shown per channel and second; the
// time from the open to a picture in every tile; the time from a time-table click to the target
// time's picture in every tile; peak resident memory; and the longest gap between two turns of
// the GUI thread's event loop while playing.
#include "BenchFixtures.h"
#include "CConfiguration.h"
#include "IDPWidget.h"
#include "UCDisplayFrame.h"
#include "UCTimeTableWidget.h"
#include "Vantor.h"
#include "ui_Vantor.h"

#include <QApplication>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <sys/resource.h>

extern "C" {
#include <libavutil/log.h>
}

namespace {

using BenchFixtures::Clock;
using BenchFixtures::secondsSince;
using BenchFixtures::selfCpu;

constexpr int kChannels = 16;
constexpr int kFps = 30;
constexpr int kPlaySeconds = 20;
constexpr int kRecordSeconds = 40;
constexpr int kDecoderThreads = 8;
const QDateTime kStart(QDate(2024, 1, 15), QTime(10, 0, 0), Qt::UTC);
// The seek of the time-table click: well inside the recording, behind the play position.
const QTime kSeekTo(10, 0, 5);

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

BenchFixtures::H264Folder folderPlan()
{
    BenchFixtures::H264Folder f;
    f.channels = kChannels;
    f.fps = kFps;
    f.recordSeconds = kRecordSeconds;
    f.streamSeconds = kPlaySeconds;
    f.start = kStart;
    return f;
}

// What the tiles got: first frame, first paint after it, paints within the play window, and the
// first paint after a seek's target picture arrived.
class Tiles : public QObject
{
public:
    std::array<std::atomic<long long>, kChannels> firstFrameAt{};
    std::array<long long, kChannels> firstPaintAt{};
    std::array<int, kChannels> paints{};
    std::array<std::atomic<long long>, kChannels> targetFrameAt{};
    std::array<long long, kChannels> targetPaintAt{};
    std::atomic<bool> seeking{false};
    QHash<QObject*, int> channelOf;
    long long windowNs = 0;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const int c = channelOf.value(watched, -1);
            if (c >= 0) {
                const size_t i = size_t(c);
                const long long first = firstFrameAt[i].load();
                if (first != 0 && firstPaintAt[i] == 0)
                    firstPaintAt[i] = nowNs();
                if (first != 0 && !seeking.load() && nowNs() - first < windowNs)
                    ++paints[i];
                if (targetFrameAt[i].load() != 0 && targetPaintAt[i] == 0)
                    targetPaintAt[i] = nowNs();
            }
        }
        return QObject::eventFilter(watched, event);
    }
    bool all(const std::array<long long, kChannels>& at) const
    {
        return std::all_of(at.begin(), at.end(), [](long long t) { return t != 0; });
    }
};

bool waitFor(const std::function<bool()>& done, double seconds)
{
    const auto start = Clock::now();
    while (!done()) {
        if (secondsSince(start) > seconds)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void printLoad(const char* when)
{
    QFile load(QStringLiteral("/proc/loadavg"));
    std::printf("load average %s: %s\n", when,
                load.open(QIODevice::ReadOnly) ? load.readLine().trimmed().constData() : "unknown");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0)
        return BenchFixtures::writeH264Folder(QString::fromLocal8Bit(argv[2]), folderPlan(), "bench_player");

    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "bench_player: no temporary folder\n");
        return 1;
    }
    // The window reads and writes its settings under the home folder: never the user's own.
    qputenv("HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    const auto writeStart = Clock::now();
    if (!BenchProcess::succeeded(BenchProcess::spawn({"/proc/self/exe", "--write", home.path().toStdString()}, false))) {
        std::fprintf(stderr, "bench_player: writing the folder failed\n");
        return 1;
    }
    const QString folder = home.path() + "/Site_127.0.0.1/20240115";
    std::printf("bench_player: %d channels of 1920x1080 H.264 at %d fps with G.711 sound, %d s recorded (written in "
                "%.1f s), platform %s, %u processors\n",
                kChannels, kFps, kRecordSeconds, secondsSince(writeStart), qPrintable(QGuiApplication::platformName()),
                std::thread::hardware_concurrency());
    printLoad("at start");

    configuration.loadSettings();
    configuration.SPEC_HIGH = false;
    configuration.STREAM_TYPE = 1;
    Vantor window;
    Ui::Vantor* f = window.form();
    window.setGeometry(0, 0, 1920, 1080);
    window.show();
    waitFor([] { return false; }, 0.5);

    // The GUI thread's turns: a zero timer runs once per turn of an idle loop.
    long long lastTurn = 0;
    long long longestGap = 0;
    bool measuring = false;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const long long now = nowNs();
        if (measuring && lastTurn != 0)
            longestGap = std::max(longestGap, now - lastTurn);
        lastTurn = now;
    });
    turns.start(0);

    // The file browser's road: the folder in the tree, listed, "Multi", the first item.
    if (!window.showFolder(folder)) {
        std::fprintf(stderr, "bench_player: the drive tree does not reach %s\n", qPrintable(folder));
        return 1;
    }
    auto* model = qobject_cast<QFileSystemModel*>(f->trDriveList->model());
    window.slotFolderListClicked(model->index(folder));
    if (!waitFor([&] { return f->trFileList->topLevelItemCount() >= kChannels; }, 60)) {
        std::fprintf(stderr, "bench_player: the folder was not listed\n");
        return 1;
    }
    f->pbFileMultiChannel->click();

    UCDisplayFrame* tab = window.currentDisplay();
    Tiles tiles;
    tiles.windowNs = static_cast<long long>(kPlaySeconds) * 1000000000LL;
    std::atomic<int> handedWidth{0};
    std::atomic<int> handedHeight{0};
    const int seekTime = kSeekTo.hour() * 10000 + kSeekTo.minute() * 100 + kSeekTo.second();
    QObject::connect(tab, &UCDisplayFrame::signalReceiveVideo, tab, [&](PUSHVIDEO* frame) {
        const int c = frame->channel;
        if (c < 0 || c >= kChannels)
            return;
        long long expected = 0;
        tiles.firstFrameAt[size_t(c)].compare_exchange_strong(expected, nowNs());
        if (tiles.seeking.load() && frame->time >= seekTime && frame->time <= seekTime + 1) {
            expected = 0;
            tiles.targetFrameAt[size_t(c)].compare_exchange_strong(expected, nowNs());
        }
        handedWidth.store(frame->width);
        handedHeight.store(frame->height);
    }, Qt::DirectConnection);

    const double cpuBefore = selfCpu();
    const auto openedAt = Clock::now();
    const long long openedNs = nowNs();
    f->trFileList->setCurrentItem(f->trFileList->topLevelItem(0));
    emit f->trFileList->doubleClicked(f->trFileList->currentIndex());
    QList<QWidget*> views;
    for (QWidget* child : tab->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (dynamic_cast<IDPWidget*>(child))
            views.append(child);
    for (int i = 0; i < views.size() && i < kChannels; ++i) {
        tiles.channelOf.insert(views[i], i);
        views[i]->installEventFilter(&tiles);
    }
    if (views.size() != kChannels) {
        std::fprintf(stderr, "bench_player: %d views opened, not %d\n", int(views.size()), kChannels);
        return 1;
    }
    measuring = true;
    waitFor([&] {
        for (int c = 0; c < kChannels; ++c) {
            const long long first = tiles.firstFrameAt[size_t(c)].load();
            if (first == 0 || nowNs() - first < tiles.windowNs)
                return false;
        }
        return true;
    }, kPlaySeconds + 40);
    measuring = false;
    const double playCpu = selfCpu() - cpuBefore;
    const double playWall = secondsSince(openedAt);
    long long openToPicture = 0;
    for (long long t : tiles.firstPaintAt)
        openToPicture = std::max(openToPicture, t == 0 ? 0 : t - openedNs);
    const bool everyTileOpened = tiles.all(tiles.firstPaintAt);

    // The time table's click on a time before the play position.
    tiles.seeking.store(true);
    const long long clickNs = nowNs();
    emit f->wgTimeTable->signalIndicatorMoved(0, QDateTime(kStart.date(), kSeekTo));
    const bool sought = waitFor([&] { return tiles.all(tiles.targetPaintAt); }, 20);
    long long clickToPicture = 0;
    for (long long t : tiles.targetPaintAt)
        clickToPicture = std::max(clickToPicture, t == 0 ? 0 : t - clickNs);

    int shown = 0, lowest = 1 << 30, highest = 0;
    for (int c = 0; c < kChannels; ++c) {
        shown += tiles.paints[size_t(c)];
        lowest = std::min(lowest, tiles.paints[size_t(c)]);
        highest = std::max(highest, tiles.paints[size_t(c)]);
    }
    const QSize tile = views.first()->size();
    for (QWidget* v : views)
        v->removeEventFilter(&tiles);
    turns.stop();
    window.close();
    QApplication::processEvents();
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    const double peakMiB = self.ru_maxrss / 1024.0;

    // ---- the reference: ffmpeg decodes the same 16 streams and scales them to the handed size
    const std::string stream = (home.path() + "/stream.h264").toStdString();
    const std::string scale = "scale=" + std::to_string(std::max(2, handedWidth.load())) + ":" +
                              std::to_string(std::max(2, handedHeight.load()));
    double ffCpu = 0;
    double ffWall = 0;
    const bool ffOk = BenchFixtures::runSideBySide({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-threads",
                                                   std::to_string(kDecoderThreads), "-f", "h264", "-i", stream, "-vf",
                                                   scale, "-pix_fmt", "rgba", "-f", "null", "-"},
                                                  kChannels, ffCpu, ffWall);
    const int ffFrames = kChannels * kPlaySeconds * kFps;

    std::printf("play through the file browser, %d s per channel from its first picture; tiles %dx%d, pictures "
                "handed over at %dx%d\n",
                kPlaySeconds, tile.width(), tile.height(), handedWidth.load(), handedHeight.load());
    std::printf("  pictures shown per channel and second: mean %.2f, lowest channel %.2f, highest %.2f (recorded %d, "
                "target 30)\n",
                double(shown) / kChannels / kPlaySeconds, lowest / double(kPlaySeconds), highest / double(kPlaySeconds),
                kFps);
    std::printf("  open to a picture in every tile: %s%.0f ms (target < 1000 ms)\n", everyTileOpened ? "" : "not all, ",
                openToPicture / 1e6);
    std::printf("  time-table click to the target's picture in every tile: %s%.0f ms (target < 300 ms)\n",
                sought ? "" : "not all, ", clickToPicture / 1e6);
    std::printf("  longest gap between two turns of the GUI thread while playing: %.1f ms (target <= 50 ms)\n",
                longestGap / 1e6);
    if (!ffOk) {
        std::printf("  the ffmpeg command failed\n");
        return 1;
    }
    const double ours = playCpu / std::max(1, shown);
    const double reference = ffCpu / ffFrames;
    std::printf("CPU per picture shown: player %.2f ms (%.1f CPU s for %d pictures in %.1f s)\n", ours * 1e3, playCpu,
                shown, playWall);
    std::printf("                       ffmpeg %.2f ms (%.1f CPU s for %d pictures in %.1f s, -threads %d, decode and "
                "%s, 16 processes side by side)\n",
                reference * 1e3, ffCpu, ffFrames, ffWall, kDecoderThreads, scale.c_str());
    std::printf("  ratio %.2f (target <= 1.3)\n", ours / reference);
    std::printf("peak resident memory of the playing process: %.0f MiB (target < 1229 MiB)\n", peakMiB);
    printLoad("at the end");
    return 0;
}
