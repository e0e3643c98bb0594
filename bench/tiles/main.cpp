// 16 tiles of each kind showing 1080p pictures at 30 frames a second, fed and ticked as the display
// tab does, against libswscale converting the same pictures from YUV 4:2:0 to RGBA in the same
// run. The figure is the process's CPU time (all its threads, the software GL renderer's
// included; the X server's not) per picture that reached the screen.
// bench_tiles [--seconds n] [--tiles n] [--fps n] [--only painter|opengl|reduced]; without a display it restarts itself under Xvfb.
#include "BenchProcess.h"

#include "IDPWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QEvent>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kDistinctPictures = 30;

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// YUV 4:2:0 pictures as a decoder makes them: moving gradients, no two alike.
struct YuvPicture {
    uint8_t* data[4] = {};
    int stride[4] = {};
};

std::vector<YuvPicture> makeYuvPictures()
{
    std::vector<YuvPicture> pictures(kDistinctPictures);
    for (int n = 0; n < kDistinctPictures; ++n) {
        YuvPicture& p = pictures[size_t(n)];
        av_image_alloc(p.data, p.stride, kWidth, kHeight, AV_PIX_FMT_YUV420P, 32);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                p.data[0][y * p.stride[0] + x] = uint8_t((x + y + 8 * n) & 0xff);
        for (int y = 0; y < kHeight / 2; ++y)
            for (int x = 0; x < kWidth / 2; ++x) {
                p.data[1][y * p.stride[1] + x] = uint8_t((x * 2 + n) & 0xff);
                p.data[2][y * p.stride[2] + x] = uint8_t((y * 2 + 3 * n) & 0xff);
            }
    }
    return pictures;
}

// One conversion of a picture to tight RGBA rows; returns the CPU seconds it took.
double convert(SwsContext* sws, const YuvPicture& in, std::vector<unsigned char>& out)
{
    uint8_t* dst[4] = {out.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {kWidth * 4, 0, 0, 0};
    timespec a{}, b{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
    sws_scale(sws, in.data, in.stride, 0, kHeight, dst, dstStride);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
    return double(b.tv_sec - a.tv_sec) + double(b.tv_nsec - a.tv_nsec) / 1e9;
}

// Counts the paint events of the tiles: each one puts the tile's newest picture on screen.
class PaintCounter : public QObject
{
public:
    long long paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct Result {
    long long shown = 0;
    double cpu = 0;
};

Result runKind(IDPWidget::DISPLAY_TYPE type, int tiles, int fps, int seconds,
               const std::vector<std::vector<unsigned char>>& rgba)
{
    QWidget window;
    window.resize(kWidth, kHeight);
    const int columns = int(std::ceil(std::sqrt(double(tiles))));
    const int rows = (tiles + columns - 1) / columns;
    std::vector<IDPWidget*> views;
    PaintCounter counter;
    static char siteKeys[64];
    for (int i = 0; i < tiles; ++i) {
        IDPWidget* tile = nullptr;
        CreateDPWidget(&tile, type, nullptr, IDPWidget::WIDGET_VIDEO, &window, false, IDPWidget::PANORAMA_HORIZONTAL,
                       1);
        tile->setSiteInfo(reinterpret_cast<ISite*>(&siteKeys[i % 64]), i, 0);
        auto* widget = dynamic_cast<QWidget*>(tile);
        widget->setGeometry(QRect(i % columns * kWidth / columns, i / columns * kHeight / rows, kWidth / columns,
                                  kHeight / rows));
        widget->installEventFilter(&counter);
        views.push_back(tile);
    }
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 30000))
        std::printf("  warning: the window was not exposed\n");
    QTest::qWait(200); // first paints and the blank pictures out of the way

    counter.paints = 0;
    const double cpuStart = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    long long pushed = 0;
    QTimer frames;
    frames.setTimerType(Qt::PreciseTimer);
    QObject::connect(&frames, &QTimer::timeout, [&] {
        // Catch up on pictures that are due, as a decode thread keeps its pace.
        while (pushed * 1000 / fps <= clock.elapsed()) {
            const auto& picture = rgba[size_t(pushed % kDistinctPictures)];
            const int second = int(pushed / fps);
            const int time = 120000 + second / 60 * 100 + second % 60;
            for (int i = 0; i < tiles; ++i)
                views[size_t(i)]->uploadImage(const_cast<unsigned char*>(picture.data()), kWidth, kHeight, 0,
                                              reinterpret_cast<ISite*>(&siteKeys[i % 64]), i, 20240131, time, kWidth,
                                              kHeight);
            ++pushed;
        }
    });
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        for (IDPWidget* view : views)
            view->checkUploadImage();
    });
    frames.start(1000 / fps / 2);
    tick.start(10);
    // The loop sleeps between events, so its own time is no busy wait charged to the tiles.
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    frames.stop();
    tick.stop();
    Result result;
    result.cpu = processCpuSeconds() - cpuStart;
    result.shown = counter.paints;
    for (IDPWidget* view : views)
        dynamic_cast<QWidget*>(view)->removeEventFilter(&counter);
    for (IDPWidget*& view : views)
        DestroyDPWidget(&view);
    return result;
}

int restartUnderXvfb(int argc, char** argv)
{
    setenv("VANTOR_BENCH_XVFB", "1", 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    std::vector<std::string> args = {"xvfb-run", "-a", "-s", "-screen 0 1920x1080x24", argv[0]};
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    const pid_t child = BenchProcess::spawn(args, false);
    if (child < 0) {
        std::fprintf(stderr, "bench_tiles: no display and xvfb-run did not start\n");
        return 1;
    }
    return BenchProcess::succeeded(child) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const char* display = std::getenv("DISPLAY");
    if ((!display || !*display) && !std::getenv("VANTOR_BENCH_XVFB"))
        return restartUnderXvfb(argc, argv);
    setenv("QT_QPA_PLATFORM", "xcb", 0);

    QApplication app(argc, argv);
    int seconds = 10, tiles = 16, fps = 30;
    QString only;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--seconds")
            seconds = std::max(1, args[i + 1].toInt());
        else if (args[i] == "--tiles")
            tiles = std::max(1, args[i + 1].toInt());
        else if (args[i] == "--fps")
            fps = std::max(1, args[i + 1].toInt());
        else if (args[i] == "--only")
            only = args[i + 1];
    }

    // The reference: libswscale making the RGBA pictures that the tiles are given, measured next
    // to each tile kind (the median of a few batches), since a shared machine's speed drifts.
    std::vector<YuvPicture> yuv = makeYuvPictures();
    std::vector<std::vector<unsigned char>> rgba(kDistinctPictures,
                                                 std::vector<unsigned char>(size_t(kWidth) * kHeight * 4));
    SwsContext* sws = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight, AV_PIX_FMT_RGBA,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
    const auto reference = [&] {
        std::vector<double> batches;
        for (int batch = 0; batch < 5; ++batch) {
            double cpu = 0;
            for (int i = 0; i < kDistinctPictures; ++i)
                cpu += convert(sws, yuv[size_t(i)], rgba[size_t(i)]);
            batches.push_back(cpu / kDistinctPictures);
        }
        std::sort(batches.begin(), batches.end());
        return batches[batches.size() / 2];
    };

    std::printf("bench_tiles: %d tiles of each kind, %dx%d pictures at %d fps for %d s, platform %s\n", tiles, kWidth,
                kHeight, fps, seconds, qPrintable(QGuiApplication::platformName()));
    const struct {
        IDPWidget::DISPLAY_TYPE type;
        const char* key;
        const char* name;
    } kinds[] = {
        {IDPWidget::DISPLAY_PAINTER, "painter", "painter tile (NDWidget)"},
        {IDPWidget::DISPLAY_OPENGL, "opengl", "OpenGL tile (OPGLWidget)"},
        {IDPWidget::DISPLAY_REDUCED, "reduced", "reduced tile (TNWidget)"},
    };
    int status = 0;
    for (const auto& kind : kinds) {
        if (!only.isEmpty() && only != QLatin1String(kind.key))
            continue;
        const double before = reference();
        const Result r = runKind(kind.type, tiles, fps, seconds, rgba);
        const double perConversion = (before + reference()) / 2;
        if (r.shown == 0) {
            std::printf("  %-26s showed no picture\n", kind.name);
            status = 1;
            continue;
        }
        const double perPicture = r.cpu / double(r.shown);
        std::printf("  %-26s %6.2f ms CPU per shown picture (%lld shown, %.0f%% of %d)   libswscale %5.2f ms"
                    "   ratio %.2f\n",
                    kind.name, perPicture * 1e3, r.shown, 100.0 * double(r.shown) / (double(tiles) * fps * seconds),
                    tiles * fps * seconds, perConversion * 1e3, perPicture / perConversion);
    }
    sws_freeContext(sws);
    for (YuvPicture& p : yuv)
        av_freep(&p.data[0]);
    return status;
}
