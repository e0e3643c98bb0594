// Where the painter tile draws its pictures, and what its paint pass puts on screen.
#include "NDWidget.h"
#include "TileFrame.h"
#include "TileTestSupport.h"

#include "PUSHVIDEO.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include <memory>

using namespace TileTest;

namespace {

// Checks the rectangle the painter tile computes for a picture, and then the pixels it really
// paints: pictures, frame line, text band, alarm glow, bar texts and overlay. The usual path is to
// set the global configuration, build a tile with makeTile, upload one-coloured pictures, render
// the tile into an image and probe single pixels. A tile needs an item for a site key and channel
// before uploadSolid can bind a picture to it. The glow tests also call checkUploadImage between
// uploads, because the glow phase advances there and the probed pixel depends on it.
std::unique_ptr<NDWidget> makeTile(IDPWidget::WIDGET_TYPE widgetType, IDPWidget::PANORAMA_TYPE panorama, int items,
                                   QSize size)
{
    auto tile = std::make_unique<NDWidget>(nullptr, IDPWidget::DISPLAY_PAINTER, widgetType, nullptr, panorama, 0);
    for (int i = 0; i < items; ++i)
        tile->addTextureItem(siteKey(0), i);
    tile->resize(size);
    return tile;
}

// Starts from magenta, a colour that no test uploads, so a pixel the tile failed to paint does not
// pass for picture or background.
QImage render(NDWidget& tile)
{
    QImage canvas(tile.size(), QImage::Format_ARGB32);
    canvas.fill(Qt::magenta);
    tile.render(&canvas);
    return canvas;
}

// ASSERT_GE needs a void function, and on failure it leaves this helper, not the calling test. The
// pixel buffer is freed on return, so later renders depend on the upload having finished with it.
// A negative result means the picture was refused.
void uploadSolid(NDWidget& tile, int channel, QSize size, QColor color, int time = 120000)
{
    std::vector<unsigned char> bytes = solid(size.width(), size.height(), color);
    ASSERT_GE(tile.uploadImage(bytes.data(), size.width(), size.height(), 0, siteKey(0), channel, 20240131, time,
                               size.width(), size.height()),
              0);
}

} // namespace

TEST(TileDisplayRect, CellsAndAspectByPanoramaTypeAndFill)
{
    ConfigGuard guard;
    struct Case {
        const char* name;
        IDPWidget::WIDGET_TYPE widget;
        IDPWidget::PANORAMA_TYPE panorama;
        int items;
        QSize tile;
        QSize picture;
        int index;
        bool fill;
        QRect expected;
    };
    const auto video = IDPWidget::WIDGET_VIDEO;
    const auto pano = IDPWidget::WIDGET_PANORAMA;
    const auto h = IDPWidget::PANORAMA_HORIZONTAL;
    const auto v = IDPWidget::PANORAMA_VERTICAL;
    const auto q = IDPWidget::PANORAMA_QUAD;
    // Without filling, the picture is scaled to its cell and centred with integer division: 400 *
    // 1080 / 1920 = 225 high, (400 - 225) / 2 = 87 from the top. Horizontal panoramas divide the
    // width, 300 / 3 = 100; vertical ones the height, 301 / 2 = 150, leaving a row over. Quad item
    // 3 is in column 3 % 2 and row 3 / 2, so at (200, 150). The quad split needs four items; with
    // three the whole tile is used.
    const Case cases[] = {
        {"wide picture in a square", video, h, 1, {400, 400}, {1920, 1080}, 0, false, {0, 87, 400, 225}},
        {"tall picture in a wide tile", video, h, 1, {400, 200}, {100, 200}, 0, false, {150, 0, 100, 200}},
        {"same shape fills", video, h, 1, {640, 480}, {320, 240}, 0, false, {0, 0, 640, 480}},
        {"stretched when filling", video, h, 1, {400, 400}, {1920, 1080}, 0, true, {0, 0, 400, 400}},
        {"second of three side by side", pano, h, 3, {300, 100}, {100, 100}, 1, true, {100, 0, 100, 100}},
        {"third of two above each other", pano, v, 2, {100, 301}, {100, 150}, 1, true, {0, 150, 100, 150}},
        {"side by side keeps aspect", pano, h, 2, {400, 300}, {200, 100}, 1, false, {200, 100, 200, 100}},
        {"quad item 0", pano, q, 4, {400, 300}, {10, 10}, 0, true, {0, 0, 200, 150}},
        {"quad item 1", pano, q, 4, {400, 300}, {10, 10}, 1, true, {200, 0, 200, 150}},
        {"quad item 2", pano, q, 4, {400, 300}, {10, 10}, 2, true, {0, 150, 200, 150}},
        {"quad item 3", pano, q, 4, {400, 300}, {10, 10}, 3, true, {200, 150, 200, 150}},
        {"quad with three items uses the whole tile", pano, q, 3, {400, 300}, {10, 10}, 2, true, {0, 0, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configuration.FILL_THE_IMAGE = c.fill;
        auto tile = makeTile(c.widget, c.panorama, c.items, c.tile);
        // The pixels are left unset, as nothing is drawn here; the test looks at the returned
        // rectangle.
        QImage picture(c.picture, QImage::Format_RGBA8888);
        EXPECT_EQ(tile->setDisplayRect(c.index, &picture), c.expected);
    }
}

TEST(TileDisplayRect, SelectionGridStretchesAndFullScreenPanoramaKeepsAspect)
{
    ConfigGuard guard;
    configuration.FILL_THE_IMAGE = false;
    QImage picture(QSize(1920, 1080), QImage::Format_RGBA8888);

    auto video = makeTile(IDPWidget::WIDGET_VIDEO, IDPWidget::PANORAMA_HORIZONTAL, 1, {400, 400});
    // The open grid overrides the setting: the picture is stretched over the whole tile although
    // filling is off.
    video->mIsShowSelectGrid = true;
    EXPECT_EQ(video->setDisplayRect(0, &picture), QRect(0, 0, 400, 400));

    configuration.FILL_THE_IMAGE = true;
    auto pano = makeTile(IDPWidget::WIDGET_PANORAMA, IDPWidget::PANORAMA_HORIZONTAL, 1, {400, 400});
    EXPECT_EQ(pano->setDisplayRect(0, &picture), QRect(0, 0, 400, 400));
    // The same panorama tile filled its area a line earlier; showing one channel full screen
    // brings the aspect ratio back even with filling on.
    pano->setFullScreenOneChannel(QRect(0, 0, 400, 400));
    EXPECT_EQ(pano->setDisplayRect(0, &picture), QRect(0, 87, 400, 225));
}

TEST(TilePaint, PictureIsDrawnIntoItsRectangleOverBlack)
{
    ConfigGuard guard;
    configuration.FILL_THE_IMAGE = false;
    auto tile = makeTile(IDPWidget::WIDGET_VIDEO, IDPWidget::PANORAMA_HORIZONTAL, 1, {400, 400});
    uploadSolid(*tile, 0, {1920, 1080}, Qt::red);
    const QImage shot = render(*tile);
    // The picture occupies rows 87 to 311. The probes lie just outside and just inside both edges,
    // leaving a pixel or so for rounding in the scaling.
    EXPECT_EQ(shot.pixelColor(200, 85), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(200, 88), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(200, 310), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(200, 313), QColor(Qt::black));
}

TEST(TilePaint, PanoramaDrawsEveryPictureInItsCell)
{
    ConfigGuard guard;
    configuration.FILL_THE_IMAGE = true;
    auto tile = makeTile(IDPWidget::WIDGET_PANORAMA, IDPWidget::PANORAMA_QUAD, 4, {400, 300});
    const QColor colors[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (int i = 0; i < 4; ++i)
        uploadSolid(*tile, i, {16, 9}, colors[i]);
    const QImage shot = render(*tile);
    // The probes are the centres of the four 200x150 cells, far from the frame line and from the
    // cell borders.
    EXPECT_EQ(shot.pixelColor(100, 75), colors[0]);
    EXPECT_EQ(shot.pixelColor(300, 75), colors[1]);
    EXPECT_EQ(shot.pixelColor(100, 225), colors[2]);
    EXPECT_EQ(shot.pixelColor(300, 225), colors[3]);
}

TEST(TilePaint, FrameLineIsWiderWhenFocused)
{
    ConfigGuard guard;
    configuration.FILL_THE_IMAGE = true;
    auto tile = makeTile(IDPWidget::WIDGET_VIDEO, IDPWidget::PANORAMA_HORIZONTAL, 1, {200, 200});
    uploadSolid(*tile, 0, {4, 4}, Qt::blue);
    tile->setLineColor(Qt::white);
    QImage shot = render(*tile);
    EXPECT_EQ(shot.pixelColor(0, 100), QColor(Qt::white));
    // x = 3 still shows the picture, so the unfocused line is at most three pixels wide there. The
    // focused line must cover x = 2.
    EXPECT_EQ(shot.pixelColor(3, 100), QColor(Qt::blue));

    tile->setFocused(true);
    EXPECT_EQ(tile->lineColor(), QColor(255, 255, 0));
    shot = render(*tile);
    EXPECT_EQ(shot.pixelColor(0, 100), QColor(255, 255, 0));
    EXPECT_EQ(shot.pixelColor(2, 100), QColor(255, 255, 0));
}

TEST(TilePaint, FrameBandsArePixelForPixelTheFramePensLine)
{
    // The translucent colour matters: where two bands overlapped, a pixel would be blended twice
    // and differ from the single pen stroke.
    const QColor colors[] = {QColor(Qt::darkGray), QColor(255, 255, 0), QColor(200, 10, 10, 120)};
    // A pen of width 0 still draws a one-pixel line in Qt, so 0 is a case of its own. The small
    // sizes, such as 3x3 with width 8, have bands thicker than the tile.
    for (int lineWidth = 0; lineWidth <= 8; ++lineWidth) {
        for (QSize size : {QSize(303, 225), QSize(40, 7), QSize(7, 40), QSize(5, 5), QSize(3, 3), QSize(2, 9),
                           QSize(1, 1)}) {
            for (const QColor& color : colors) {
                SCOPED_TRACE(qPrintable(QString("width %1, %2x%3, %4")
                                            .arg(lineWidth)
                                            .arg(size.width())
                                            .arg(size.height())
                                            .arg(color.name(QColor::HexArgb))));
                QImage expected(size, QImage::Format_ARGB32_Premultiplied);
                expected.fill(0xff102030);
                // Both images start from the same opaque background. The copy shares its data
                // until one of the two is painted on, so they do not affect each other.
                QImage drawn = expected;
                {
                    QPainter painter(&expected);
                    painter.setPen(QPen(QBrush(color), lineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
                    painter.setBrush(Qt::NoBrush);
                    // One less in each direction, because a one-pixel outline of a QRect lies one
                    // pixel beyond its width and height and would otherwise fall outside the
                    // image.
                    painter.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
                }
                {
                    QPainter painter(&drawn);
                    TileFrame::paint(painter, size, lineWidth, color);
                }
                EXPECT_TRUE(drawn == expected);
            }
        }
    }
}

TEST(TilePaint, TheTilePaintsEveryPixelItCovers)
{
    // The tile tells Qt it is opaque, so nothing behind it is painted first: a pixel it left
    // alone would show whatever was drawn there before.
    ConfigGuard guard;
    // Without filling, the 160x90 picture becomes 400x225 in a 400x300 tile, so the strips above
    // and below it have to be painted by the tile itself.
    for (bool fill : {false, true}) {
        SCOPED_TRACE(fill);
        configuration.FILL_THE_IMAGE = fill;
        QWidget parent;
        parent.resize(420, 320);
        parent.setStyleSheet("background-color: magenta;");
        // Owned by the parent widget, which deletes it at the end of the pass.
        auto* tile = new NDWidget(nullptr, IDPWidget::DISPLAY_PAINTER, IDPWidget::WIDGET_VIDEO, &parent,
                                  IDPWidget::PANORAMA_HORIZONTAL, 0);
        tile->addTextureItem(siteKey(0), 0);
        tile->setGeometry(QRect(10, 10, 400, 300));
        EXPECT_TRUE(tile->testAttribute(Qt::WA_OpaquePaintEvent));
        uploadSolid(*tile, 0, {160, 90}, Qt::blue);
        // Grabs the parent, magenta background included, and cuts out the tile's rectangle at (10,
        // 10).
        const QImage shot = parent.grab().toImage().copy(10, 10, 400, 300);
        int magenta = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                magenta += shot.pixelColor(x, y) == QColor(Qt::magenta);
        EXPECT_EQ(magenta, 0);
    }
}

TEST(TilePaint, BottomBandDarkensThePictureUnlessSwitchedOff)
{
    ConfigGuard guard;
    configuration.FILL_THE_IMAGE = true;
    for (bool band : {true, false}) {
        SCOPED_TRACE(band);
        configuration.SHOW_TEXT_BACKGROUND = band;
        // Date and time texts are switched off so that none of their pixels can fall on the probe
        // in the band.
        configuration.SHOW_TEXT_DATETIME = false;
        auto tile = makeTile(IDPWidget::WIDGET_VIDEO, IDPWidget::PANORAMA_HORIZONTAL, 1, {300, 200});
        uploadSolid(*tile, 0, {4, 4}, Qt::white);
        const QImage shot = render(*tile);
        // The probes sit two pixels above and below the upper edge of the bottom bar. White is 255
        // in each channel, so a value under 200 shows a clear darkening.
        const int barTop = 200 - tile->bottomMenu()->barHeight();
        EXPECT_EQ(shot.pixelColor(150, barTop - 2), QColor(Qt::white));
        const QColor inBand = shot.pixelColor(150, barTop + 2);
        if (band) {
            EXPECT_LT(inBand.red(), 200);
        } else {
            EXPECT_EQ(inBand, QColor(Qt::white));
        }
    }
}

TEST(TileAlarm, GlowIsDrawnWhileTheAlarmLasts)
{
    ConfigGuard guard;
    configuration.FILL_THE_IMAGE = true;
    configuration.ENABLEEVENTALARM = true;
    configuration.EVENTALARM_DURATION = 60;
    struct Case {
        int setting;
        QColor hue; // the channels that stay at 255
    };
    for (const Case& c : {Case{0, QColor(0, 255, 0)}, Case{1, QColor(255, 0, 0)}, Case{2, QColor(0, 255, 255)},
                          Case{3, QColor(255, 255, 0)}}) {
        SCOPED_TRACE(c.setting);
        configuration.EVENTALARM_COLOR = c.setting;
        auto tile = makeTile(IDPWidget::WIDGET_VIDEO, IDPWidget::PANORAMA_HORIZONTAL, 1, {400, 400});
        // Two ticks with new pictures bring the glow phase to 85, where the inner rings draw.
        uploadSolid(*tile, 0, {4, 4}, Qt::black);
        tile->checkUploadImage();
        uploadSolid(*tile, 0, {4, 4}, Qt::black);
        tile->checkUploadImage();
        // Asserted because the pixel probed below lies on an inner ring; at another phase the
        // colour checks would say nothing about the alarm.
        ASSERT_FLOAT_EQ(tile->glowPhase(), 85.0f);
        // The baseline: the same pixel is black while no alarm is set, so the colour seen later
        // comes from the glow.
        EXPECT_EQ(render(*tile).pixelColor(200, 40), QColor(Qt::black));

        tile->setAlarmStatus(true);
        const QColor ring = render(*tile).pixelColor(200, 40);
        EXPECT_TRUE(tile->alarmStatus());
        // Blended over black: the full channels of the hue come out brightest.
        const int full = c.hue.red() ? ring.red() : c.hue.green() ? ring.green() : ring.blue();
        EXPECT_GT(full, 40);
        if (!c.hue.red()) {
            EXPECT_LT(ring.red(), full);
        }
        if (!c.hue.blue()) {
            EXPECT_LT(ring.blue(), full);
        }
    }
}

TEST(TileAlarm, GlowEndsAndStateClearsAtTheFirstRepaintAfterTheDuration)
{
    ConfigGuard guard;
    configuration.FILL_THE_IMAGE = true;
    configuration.ENABLEEVENTALARM = true;
    // With a duration of zero the alarm has run out as soon as a little time has passed, which the
    // 20 ms wait provides.
    configuration.EVENTALARM_DURATION = 0;
    auto tile = makeTile(IDPWidget::WIDGET_VIDEO, IDPWidget::PANORAMA_HORIZONTAL, 1, {400, 400});
    uploadSolid(*tile, 0, {4, 4}, Qt::black);
    tile->checkUploadImage();
    uploadSolid(*tile, 0, {4, 4}, Qt::black);
    tile->checkUploadImage();
    tile->setAlarmStatus(true);
    QTest::qWait(20);
    // The state outlasts the duration until something paints. The render below draws no glow and
    // clears the state as part of the same pass, so alarmStatus() can be out of date on a tile
    // that is not repainted.
    EXPECT_TRUE(tile->alarmStatus());
    EXPECT_EQ(render(*tile).pixelColor(200, 40), QColor(Qt::black));
    EXPECT_FALSE(tile->alarmStatus());
}

TEST(TileAlarm, NoGlowWhileBlankOrSwitchedOff)
{
    ConfigGuard guard;
    configuration.FILL_THE_IMAGE = true;
    configuration.EVENTALARM_DURATION = 60;
    // Each pass isolates one reason for no glow: the first has the alarm enabled but shows the
    // blank, the second has a real picture but the alarm switched off.
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        configuration.ENABLEEVENTALARM = enabled;
        auto tile = makeTile(IDPWidget::WIDGET_VIDEO, IDPWidget::PANORAMA_HORIZONTAL, 1, {400, 400});
        // Without a bound picture the tile shows its blank.
        for (int i = 0; i < 2; ++i) {
            if (!enabled)
                uploadSolid(*tile, 0, {4, 4}, Qt::black);
            else
                tile->uploadBlank(false);
            tile->checkUploadImage();
        }
        // Compared with the same pixel after the alarm is set, so the test need not know what the
        // blank looks like.
        const QColor before = render(*tile).pixelColor(200, 40);
        tile->setAlarmStatus(true);
        EXPECT_EQ(render(*tile).pixelColor(200, 40), before);
        // The alarm state is still kept: leaving out the glow is not the same as the alarm ending,
        // which clears it.
        EXPECT_TRUE(tile->alarmStatus());
    }
}

TEST(TilePaint, TopBarTextsAreDrawnByTheTile)
{
    ConfigGuard guard;
    configuration.FILL_THE_IMAGE = true;
    auto tile = makeTile(IDPWidget::WIDGET_VIDEO, IDPWidget::PANORAMA_HORIZONTAL, 1, {400, 300});
    uploadSolid(*tile, 0, {4, 4}, Qt::blue);
    tile->setTopText(UCScreenMenu::SITE_NAME, QString(4, QChar(0x2588))); // full blocks
    const QRect r = tile->topMenu()->textRect(UCScreenMenu::SITE_NAME);
    // An empty rectangle would make the count zero and let the last check pass without proving
    // anything.
    ASSERT_FALSE(r.isEmpty());
    // Counts pixels of exactly the text colour in the text's rectangle. Full blocks give solid
    // areas, so some pixels keep that colour despite smoothed glyph edges. QRect's bottom() and
    // right() are inside the rectangle, hence <=.
    auto countText = [&](const QImage& shot) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += shot.pixelColor(x, y) == QColor(255, 212, 0);
        return n;
    };
    EXPECT_GT(countText(render(*tile)), 0);
    tile->setTopTextVisible(UCScreenMenu::SITE_NAME, false);
    EXPECT_EQ(countText(render(*tile)), 0);
}

TEST(TilePaint, OverlayPictureIsBlendedOverTheFirstPicture)
{
    ConfigGuard guard;
    configuration.FILL_THE_IMAGE = true;
    auto tile = makeTile(IDPWidget::WIDGET_VIDEO, IDPWidget::PANORAMA_HORIZONTAL, 1, {200, 200});
    uploadSolid(*tile, 0, {4, 4}, QColor(128, 128, 128));
    const QColor before = render(*tile).pixelColor(100, 100);

    std::vector<unsigned char> red = solid(4, 4, Qt::red);
    // The last argument, 1, makes this frame the overlay; site and channel are those of the
    // picture below it.
    PUSHVIDEO overlay = frameOf(siteKey(0), 0, red, 4, 4, 1);
    ASSERT_EQ(tile->uploadImage(&overlay), 0);
    const QColor after = render(*tile).pixelColor(100, 100);
    // Red must rise and green must fall, so the overlay is mixed with the grey. An equal mix of
    // 128 grey and pure red would give about 191 and 64, just past the limits of 188 and 68.
    EXPECT_GT(after.red(), before.red() + 60);
    EXPECT_LT(after.green(), before.green() - 60);
}
