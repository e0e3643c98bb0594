// bench_tab: a display tab of 1600 x 1000 (run it under Xvfb) opens a backup folder of 16 channels
// of 1080p H.264 at 30 frames per second with G.711 sound and plays it for 20 s at normal speed.
// It reports the pictures drawn per channel and second (paints of the tiles), the CPU time of the
// whole process per drawn picture against the ffmpeg command decoding the same 16 streams and
// scaling them to the size the tab hands its tiles, in the same run, and the peak resident memory.
#include "BenchFixtures.h"
#include "CConfiguration.h"
#include "IDPWidget.h"
#include "UCDisplayFrame.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
constexpr int kRecordSeconds = 24;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kTabWidth = 1600;
constexpr int kTabHeight = 1000;
constexpr int kDecoderThreads = 8; // what the video codec uses on a machine of 8 or more cores
const QDateTime kStart(QDate(2024, 1, 15), QTime(10, 0, 0), Qt::UTC);

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

BenchFixtures::H264Folder folderPlan()
{
    BenchFixtures::H264Folder f;
    f.channels = kChannels;
    f.width = kWidth;
    f.height = kHeight;
    f.fps = kFps;
    f.recordSeconds = kRecordSeconds;
    f.streamSeconds = kPlaySeconds;
    f.start = kStart;
    return f;
}

// Counts the paints of each tile from its first picture on, within the play window.
class PaintCounter : public QObject
{
public:
    std::array<std::atomic<long long>, kChannels> firstAt{};
    std::array<int, kChannels> paints{};
    QHash<QObject*, int> channelOf;
    long long windowNs = 0;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const int c = channelOf.value(watched, -1);
            if (c >= 0) {
                const long long first = firstAt[size_t(c)].load();
                if (first != 0 && nowNs() - first < windowNs)
                    ++paints[size_t(c)];
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0)
        return BenchFixtures::writeH264Folder(QString::fromLocal8Bit(argv[2]), folderPlan(), "bench_tab");

    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "bench_tab: no temporary folder\n");
        return 1;
    }
    // The tab opens its databases under the home folder: never the user's own.
    qputenv("HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    const auto writeStart = Clock::now();
    const pid_t writer = BenchProcess::spawn({"/proc/self/exe", "--write", home.path().toStdString()}, false);
    if (!BenchProcess::succeeded(writer)) {
        std::fprintf(stderr, "bench_tab: writing the folder failed\n");
        return 1;
    }
    const QString folder = home.path() + "/Site_127.0.0.1/20240115";
    std::printf("bench_tab: %d channels of %dx%d H.264 at %d fps with G.711 sound, %d s recorded (written in "
                "%.1f s), tab %dx%d on platform %s, %u processors, load average at start: ",
                kChannels, kWidth, kHeight, kFps, kRecordSeconds, secondsSince(writeStart), kTabWidth, kTabHeight,
                qPrintable(QGuiApplication::platformName()), std::thread::hardware_concurrency());
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("%s", load.readLine().trimmed().constData());
    std::printf("\n");

    configuration.SPEC_HIGH = false;
    configuration.STREAM_TYPE = 1;
    configuration.FONTSIZE = 1;
    auto* tab = new UCDisplayFrame(nullptr);
    tab->resize(kTabWidth, kTabHeight);
    tab->show();
    QApplication::processEvents();

    PaintCounter counter;
    counter.windowNs = static_cast<long long>(kPlaySeconds) * 1000000000LL;
    std::array<std::atomic<int>, kChannels> handed{};
    std::atomic<int> handedWidth{0};
    std::atomic<int> handedHeight{0};
    QObject::connect(tab, &UCDisplayFrame::signalReceiveVideo, tab, [&](PUSHVIDEO* frame) {
        const int c = frame->channel;
        if (c < 0 || c >= kChannels)
            return;
        long long expected = 0;
        counter.firstAt[size_t(c)].compare_exchange_strong(expected, nowNs());
        if (nowNs() - counter.firstAt[size_t(c)].load() < counter.windowNs)
            handed[size_t(c)]++;
        handedWidth.store(frame->width);
        handedHeight.store(frame->height);
    }, Qt::DirectConnection);

    const double cpuBefore = selfCpu();
    const auto openedAt = Clock::now();
    tab->openFolderItem(1, QPoint(-1, -1), folder, QDateTime(kStart.date(), kStart.time()), kChannels, QString());
    // Views come in channel order.
    QList<QWidget*> tiles;
    for (QWidget* child : tab->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (dynamic_cast<IDPWidget*>(child))
            tiles.append(child);
    for (int i = 0; i < tiles.size() && i < kChannels; ++i) {
        counter.channelOf.insert(tiles[i], i);
        tiles[i]->installEventFilter(&counter);
    }
    for (;;) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        bool over = true;
        for (int c = 0; c < kChannels; ++c) {
            const long long first = counter.firstAt[size_t(c)].load();
            over = over && first != 0 && nowNs() - first >= counter.windowNs;
        }
        if (over || secondsSince(openedAt) > kPlaySeconds + 30)
            break;
    }
    const double playCpu = selfCpu() - cpuBefore;
    const double playWall = secondsSince(openedAt);
    int drawn = 0, handedTotal = 0, lowest = 1 << 30, highest = 0;
    for (int c = 0; c < kChannels; ++c) {
        drawn += counter.paints[size_t(c)];
        handedTotal += handed[size_t(c)].load();
        lowest = std::min(lowest, counter.paints[size_t(c)]);
        highest = std::max(highest, counter.paints[size_t(c)]);
    }
    const QRect tile = tiles.isEmpty() ? QRect() : tiles.first()->geometry();
    const int scaleWidth = handedWidth.load();
    const int scaleHeight = handedHeight.load();
    for (QWidget* t : tiles)
        t->removeEventFilter(&counter);
    tab->close();
    QApplication::processEvents();
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    const double peakMiB = self.ru_maxrss / 1024.0;

    // ---- the reference: ffmpeg decodes the same 16 streams and scales them to the tile size
    const std::string stream = (home.path() + "/stream.h264").toStdString();
    const std::string scale = "scale=" + std::to_string(std::max(2, scaleWidth)) + ":" +
                              std::to_string(std::max(2, scaleHeight));
    double ffCpu = 0;
    double ffWall = 0;
    const bool ffOk = BenchFixtures::runSideBySide({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-threads",
                                                   std::to_string(kDecoderThreads), "-f", "h264", "-i", stream, "-vf",
                                                   scale, "-pix_fmt", "rgba", "-f", "null", "-"},
                                                  kChannels, ffCpu, ffWall);
    const int ffFrames = kChannels * kPlaySeconds * kFps;

    std::printf("play, %d s per channel from its first picture; tiles %dx%d, pictures handed over at %dx%d\n",
                kPlaySeconds, tile.width(), tile.height(), scaleWidth, scaleHeight);
    std::printf("  pictures drawn per channel and second: mean %.2f, lowest channel %.2f, highest %.2f (target 30)\n",
                double(drawn) / kChannels / kPlaySeconds, lowest / double(kPlaySeconds), highest / double(kPlaySeconds));
    std::printf("  pictures handed to the tiles per channel and second: %.2f\n",
                double(handedTotal) / kChannels / kPlaySeconds);
    if (!ffOk) {
        std::printf("  the ffmpeg command failed\n");
        return 1;
    }
    const double ours = playCpu / std::max(1, drawn);
    const double reference = ffCpu / ffFrames;
    std::printf("CPU per drawn picture: display tab %.2f ms (%.1f CPU s for %d pictures in %.1f s)\n", ours * 1e3,
                playCpu, drawn, playWall);
    std::printf("                       ffmpeg      %.2f ms (%.1f CPU s for %d pictures in %.1f s, -threads %d, "
                "decode and %s, 16 processes side by side)\n",
                reference * 1e3, ffCpu, ffFrames, ffWall, kDecoderThreads, scale.c_str());
    std::printf("  ratio %.2f (target <= 1.3)\n", ours / reference);
    std::printf("peak resident memory of the playing process: %.0f MiB (target < 1024 MiB)\n", peakMiB);
    std::printf("load average at the end: ");
    QFile loadEnd(QStringLiteral("/proc/loadavg"));
    if (loadEnd.open(QIODevice::ReadOnly))
        std::printf("%s", loadEnd.readLine().trimmed().constData());
    std::printf("\n");
    return 0;
}
