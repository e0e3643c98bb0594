// GL availability, test pictures and image comparison for the OpenGL tile tests.
#include "GLTestSupport.h"

#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace GLTest {

namespace {

// Before the test environment makes the application: these tests need a real display's platform
// and Mesa's software renderer, whatever the other test programs run on.
const bool g_platformChosen = [] {
    // The first value replaces whatever the caller has set, while the second gives way to an
    // existing setting, so another renderer can still be chosen from outside. Both run during
    // static initialisation, before main.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    return true;
}();

// Mesa unloads its driver when the last context goes; the leak check at exit would then see its
// few kept allocations without a module name to suppress them by. Kept loaded, they match.
void keepGLDriverLoaded()
{
    // If the list of mappings can't be read, the driver is simply not pinned and the tests run on.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        // The path is the last field of a mapping and starts at the line's first slash; anonymous
        // mappings have none.
        const int slash = line.indexOf('/');
        if (slash < 0 || !line.endsWith("_dri.so"))
            continue;
        // RTLD_NOLOAD finds the library only if it is already in memory, and RTLD_NODELETE then
        // marks it to stay. The handle is dropped on purpose, and a library with several mappings
        // is just opened several times.
        dlopen(line.mid(slash).constData(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

} // namespace

bool glAvailable()
{
    QOpenGLContext context;
    QOffscreenSurface surface;
    surface.create();
    if (!context.create() || !surface.isValid() || !context.makeCurrent(&surface))
        return false;
    // Runs once, on the first success, and while the context is current, because the driver has to
    // be loaded to appear among the mappings.
    static const bool kept = (keepGLDriverLoaded(), true);
    (void)kept;
    // The surface is declared after the context and so destroyed before it; the context lets go of
    // it first.
    context.doneCurrent();
    return true;
}

std::vector<unsigned char> gradient(int width, int height, bool fromYuv, int seed)
{
    std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
    // Channel values stay between 20 and 220, clear of the ends where clipping could hide a
    // difference: u = 0.5 gives 120. The seed shifts only the blue wave, which tells pictures of
    // equal size apart. The max with 1 avoids dividing by zero for a picture one pixel wide or
    // high.
    const auto value = [&](int x, int y, int channel) {
        const double u = double(x) / std::max(1, width - 1);
        const double v = double(y) / std::max(1, height - 1);
        const double base[3] = {u, v, 0.5 + 0.4 * std::sin((u + v) * 3.0 + seed)};
        return int(std::lround(std::clamp(base[channel], 0.0, 1.0) * 200.0 + 20.0));
    };
    if (!fromYuv) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                unsigned char* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
                p[0] = (unsigned char)value(x, y, 0);
                p[1] = (unsigned char)value(x, y, 1);
                p[2] = (unsigned char)value(x, y, 2);
                p[3] = 255;
            }
        return rgba;
    }
    uint8_t* yuv[4] = {};
    int yuvStride[4] = {};
    uint8_t* out[4] = {};
    int outStride[4] = {};
    // Each call allocates one block and points the planes into it, so freeing plane 0 at the end
    // frees them all. The alignment of 64 pads RGBA rows: 333 pixels need 1332 bytes but take
    // 1344.
    av_image_alloc(yuv, yuvStride, width, height, AV_PIX_FMT_YUV420P, 32);
    av_image_alloc(out, outStride, width, height, AV_PIX_FMT_RGBA, 64);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double r = value(x, y, 0), g = value(x, y, 1), b = value(x, y, 2);
            // Limited range luma: a grey of 20 becomes 33 and one of 220 becomes 205. The chroma
            // weights below each add up to zero, so grey gives 128.
            yuv[0][y * yuvStride[0] + x] = (uint8_t)std::lround(16 + 0.257 * r + 0.504 * g + 0.098 * b);
            // One chroma sample per 2 x 2 block, taken from its top left pixel. With an odd width
            // of 333, x / 2 runs from 0 to 166, which fills the 167 columns of the rounded-up
            // plane.
            if (x % 2 == 0 && y % 2 == 0) {
                yuv[1][(y / 2) * yuvStride[1] + x / 2] = (uint8_t)std::lround(128 - 0.148 * r - 0.291 * g + 0.439 * b);
                yuv[2][(y / 2) * yuvStride[2] + x / 2] = (uint8_t)std::lround(128 + 0.439 * r - 0.368 * g - 0.071 * b);
            }
        }
    // Source and target have the same size, so this converts the format without scaling the
    // picture.
    SwsContext* sws = sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_RGBA, SWS_POINT,
                                     nullptr, nullptr, nullptr);
    sws_scale(sws, yuv, yuvStride, 0, height, out, outStride);
    sws_freeContext(sws);
    // Padded rows in, tight rows out, as the decoder hands pictures on.
    for (int y = 0; y < height; ++y)
        std::memcpy(&rgba[size_t(y) * size_t(width) * 4], out[0] + size_t(y) * size_t(outStride[0]),
                    size_t(width) * 4);
    av_freep(&yuv[0]);
    av_freep(&out[0]);
    return rgba;
}

int mismatches(const QImage& a, const QImage& b, QRect area, int tolerance, const std::vector<QRect>& edges,
               int edgeBand)
{
    // Only a band around the outline is left out, not the rectangle's inside: with a left edge at
    // 10 and a band of 2, columns 8 to 12 are skipped. The band also reaches past the corners.
    const auto nearEdge = [&](int x, int y) {
        for (const QRect& r : edges) {
            const bool inY = y >= r.top() - edgeBand && y <= r.bottom() + edgeBand;
            const bool inX = x >= r.left() - edgeBand && x <= r.right() + edgeBand;
            if (inY && (std::abs(x - r.left()) <= edgeBand || std::abs(x - r.right()) <= edgeBand))
                return true;
            if (inX && (std::abs(y - r.top()) <= edgeBand || std::abs(y - r.bottom()) <= edgeBand))
                return true;
        }
        return false;
    };
    int count = 0;
    // QRect's bottom and right are the last pixels inside, hence the <=. The area must lie within
    // both images.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (nearEdge(x, y))
                continue;
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            const int d = std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                    std::abs(p.blue() - q.blue())});
            // A difference equal to the tolerance still passes, and alpha is not compared.
            count += d > tolerance;
        }
    return count;
}

} // namespace GLTest
