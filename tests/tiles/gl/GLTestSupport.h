// What the OpenGL tile tests share: a shown window with a current GL context (or a skip, which
// fails under CI), test pictures made as RGB or converted from YUV with libswscale, and the
// comparison of two drawings.
#pragma once

#include "TestEnvironment.h"
#include "TileTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <vector>

namespace GLTest {

// True when a GL context can be made here.
bool glAvailable();

// A picture as the decoder hands it over: tight RGBA rows. From YUV, the picture is made as
// 4:2:0 planes and converted by libswscale into a buffer with padded rows, then copied tight.
std::vector<unsigned char> gradient(int width, int height, bool fromYuv, int seed);

// Pixels of a and b (same size) inside area whose largest channel difference is above tolerance,
// leaving out those within edgeBand pixels of any of the given edges (where the two tiles'
// rasterisation may differ by a pixel).
int mismatches(const QImage& a, const QImage& b, QRect area, int tolerance, const std::vector<QRect>& edges,
               int edgeBand);

// A display tab that also takes the OpenGL tile's gate status.
class GateTab : public TileTest::FakeTab
{
    Q_OBJECT
public:
    QStringList statuses;
public slots:
    void slotWidgetNBGateStatus(QString status) { statuses << status; }
};

} // namespace GLTest

// Skips the calling test without a GL context, or fails it under CI.
#define REQUIRE_GL()                                                                                     \
    do {                                                                                                 \
        if (!GLTest::glAvailable()) {                                                                    \
            if (TestEnvironment::strict())                                                               \
                FAIL() << "no OpenGL context (run under xvfb-run with QT_QPA_PLATFORM=xcb)";             \
            GTEST_SKIP() << "no OpenGL context here";                                                    \
        }                                                                                                \
    } while (false)
