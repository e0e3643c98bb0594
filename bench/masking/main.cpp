// The masking editor's blur of a 4K capture against OpenCV's box blur of the same region and
// kernel width (radius 17, "100%"), both on the same picture in the same run.
// bench_masking [--width n] [--height n] [--runs n]
#include "UCDlgCaptureMasking.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>

namespace {

// Calls f runs times and returns the shortest time in seconds, since the fastest run is the one
// least disturbed by other load and cold caches. With runs below 1 the start value 1e300 would
// come back, which is why main clamps the option to 1.
template <class F> double bestOf(int runs, F&& f)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int width = 3840, height = 2160, runs = 5;
    const QStringList args = app.arguments();
    // Options come in pairs of name and value. An unknown name is skipped with its value, and a
    // last name without a value is ignored.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--width")
            width = args[i + 1].toInt();
        else if (args[i] == "--height")
            height = args[i + 1].toInt();
        else if (args[i] == "--runs")
            runs = std::max(1, args[i + 1].toInt());
    }

    QImage capture(width, height, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&capture);
        // A fixed pattern of 16 pixel blocks, the same in every run; the block at x 16, y 0 gets
        // red 112, green 0, blue 16.
        for (int y = 0; y < height; y += 16)
            for (int x = 0; x < width; x += 16)
                p.fillRect(x, y, 16, 16, QColor((x * 7) % 256, (y * 13) % 256, (x + y) % 256));
    }
    const QRect whole = capture.rect();
    const QRect quarter(width / 4, height / 4, width / 2, height / 2);

    for (const QRect& rect : {whole, quarter}) {
        QImage out;
        const double editor = bestOf(runs, [&] { out = UCDlgCaptureMasking::blurred(capture, rect, 17); });
        QImage ref;
        const double opencv = bestOf(runs, [&] {
            // The blur below writes in place, so every run starts from a fresh copy; the copying
            // counts towards the OpenCV time.
            ref = capture.copy();
            // Wraps the pixels of ref without copying them, so ref must stay alive and unchanged
            // in size while mat is used. Passing the line length keeps rows aligned if QImage pads
            // them.
            cv::Mat mat(ref.height(), ref.width(), CV_8UC4, ref.bits(), size_t(ref.bytesPerLine()));
            cv::Mat roi = mat(cv::Rect(rect.x(), rect.y(), rect.width(), rect.height()));
            cv::blur(roi, roi, cv::Size(17, 17));
        });
        std::printf("%dx%d region of a %dx%d capture: editor blur %.1f ms, OpenCV box blur %.1f ms, ratio %.2f\n",
                    rect.width(), rect.height(), width, height, editor * 1e3, opencv * 1e3, editor / opencv);
    }
    return 0;
}
