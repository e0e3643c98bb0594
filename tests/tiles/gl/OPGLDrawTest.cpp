// The OpenGL tile on the machine's OpenGL: the same frames drawn by it and by the painter tile
// agree, broken shaders and lost contexts leave an empty or rebuilt tile, textures are freed.
#include "GLTestSupport.h"
#include "TileTestSupport.h"

#include "NDWidget.h"
#include "OPGLWidget.h"

#include "PUSHVIDEO.h"

#include <QTest>
#include <QWidget>

#include <memory>

using namespace TileTest;

namespace {

// Largest difference per colour channel, out of 255, that still counts as the same colour. It
// leaves room for the two tiles' different scaling and rounding.
constexpr int kTolerance = 10;

// One source picture of a drawing case; yuv chooses which way GLTest::gradient makes it.
struct Picture {
    QSize size;
    bool yuv;
};

// A shown window holding one OpenGL tile over its whole area.
struct GLRig {
    QWidget window;
    OPGLWidget* tile = nullptr;

    GLRig(QSize size, IDPWidget::WIDGET_TYPE widget = IDPWidget::WIDGET_VIDEO,
          IDPWidget::PANORAMA_TYPE panorama = IDPWidget::PANORAMA_HORIZONTAL, int items = 1)
    {
        window.resize(size);
        tile = new OPGLWidget(nullptr, IDPWidget::DISPLAY_OPENGL, widget, &window, panorama, 0);
        // Item i is bound to channel i of the same site, so an upload for channel i reaches the
        // i-th part of a panorama.
        for (int i = 0; i < items; ++i)
            tile->addTextureItem(siteKey(0), i);
        tile->QWidget::setGeometry(QRect(QPoint(0, 0), size));
        window.show();
        // The tile gets its GL context when it is shown, so the tests wait for the window before
        // they upload or grab.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    }
    // Draws the tile anew and reads it back. RGB32 drops the alpha and matches the format of
    // renderPainter, so that the two can be compared.
    QImage grab() { return tile->grabFramebuffer().convertToFormat(QImage::Format_RGB32); }
};

// The magenta ground makes any pixel the tile fails to paint stand out as a mismatch. DrawChildren
// is left out of the flags, so child widgets are not in the shot, as they are not in a grabbed
// framebuffer.
QImage renderPainter(NDWidget& tile)
{
    QImage shot(tile.size(), QImage::Format_RGB32);
    shot.fill(Qt::magenta);
    tile.render(&shot, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return shot;
}

// An ASSERT in a helper returns from the helper only: the failure is recorded, but the calling
// test goes on. The cast is there because uploadImage takes a pointer to non-const data.
void upload(IDPWidget& tile, int channel, const std::vector<unsigned char>& rgba, QSize size)
{
    ASSERT_GE(tile.uploadImage(const_cast<unsigned char*>(rgba.data()), size.width(), size.height(), 0, siteKey(0),
                               channel, 20240131, 120000, size.width(), size.height()),
              0);
}

} // namespace

TEST(OPGLDraw, DrawsTheSameFramesAsThePainterTile)
{
    REQUIRE_GL();
    ConfigGuard guard;
    // Date text would be painted over the picture by each tile in its own way and spoil the
    // comparison.
    configuration.SHOW_TEXT_DATETIME = false;
    struct Case {
        const char* name;
        QSize tile;
        IDPWidget::WIDGET_TYPE widget;
        IDPWidget::PANORAMA_TYPE panorama;
        std::vector<Picture> pictures;
        bool fill;
    };
    const auto video = IDPWidget::WIDGET_VIDEO;
    const auto pano = IDPWidget::WIDGET_PANORAMA;
    const auto h = IDPWidget::PANORAMA_HORIZONTAL;
    const Case cases[] = {
        {"RGB one to one", {320, 240}, video, h, {{{320, 240}, false}}, false},
        {"RGB 720p letterboxed in a square", {400, 400}, video, h, {{{1280, 720}, false}}, false},
        {"YUV of odd size in an odd tile", {401, 299}, video, h, {{{333, 187}, true}}, false},
        {"YUV enlarged", {640, 480}, video, h, {{{176, 144}, true}}, false},
        {"stretched when filling", {300, 300}, video, h, {{{640, 360}, true}}, true},
        {"panorama side by side", {320, 240}, pano, h, {{{160, 240}, false}, {{160, 240}, true}}, false},
        {"panorama one above the other", {320, 240}, pano, IDPWidget::PANORAMA_VERTICAL,
         {{{320, 120}, true}, {{320, 120}, false}}, false},
        {"panorama two by two", {400, 300}, pano, IDPWidget::PANORAMA_QUAD,
         {{{200, 150}, false}, {{200, 150}, true}, {{200, 150}, true}, {{200, 150}, false}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before either tile is made, so both work under the same fill mode.
        configuration.FILL_THE_IMAGE = c.fill;
        const int n = int(c.pictures.size());
        GLRig gl(c.tile, c.widget, c.panorama, n);
        // This tile is never shown; render() draws it into an image without a window.
        NDWidget painter(nullptr, IDPWidget::DISPLAY_PAINTER, c.widget, nullptr, c.panorama, 0);
        for (int i = 0; i < n; ++i)
            painter.addTextureItem(siteKey(0), i);
        painter.resize(c.tile);
        std::vector<QRect> edges;
        for (int i = 0; i < n; ++i) {
            const Picture& p = c.pictures[size_t(i)];
            const auto rgba = GLTest::gradient(p.size.width(), p.size.height(), p.yuv, i);
            upload(painter, i, rgba, p.size);
            upload(*gl.tile, i, rgba, p.size);
            // Only the size of this image matters: setDisplayRect works out where a picture of
            // that shape lands, and its pixels are never filled in. For 1280 x 720 in a 400 x 400
            // tile that is a strip 400 x 225, whose borders may fall a pixel apart in the two
            // tiles.
            QImage shape(p.size, QImage::Format_RGBA8888);
            edges.push_back(painter.setDisplayRect(i, &shape));
        }
        const QImage expected = renderPainter(painter);
        const QImage drawn = gl.grab();
        // The comparison reads both images at the same coordinates, so a difference in size has to
        // end the test here.
        ASSERT_EQ(drawn.size(), expected.size());
        // The frame lines differ in width (3 and 4 pixels); everything inside must agree.
        const QRect inside = QRect(QPoint(0, 0), c.tile).adjusted(3, 3, -3, -3);
        EXPECT_EQ(GLTest::mismatches(expected, drawn, inside, kTolerance, edges, 2), 0);
    }
}

TEST(OPGLDraw, OverlayPictureBlendsAsInThePainterTile)
{
    REQUIRE_GL();
    ConfigGuard guard;
    configuration.FILL_THE_IMAGE = false;
    // Text and its background are painted differently by the two tiles, so they are switched off
    // to leave the blending alone.
    configuration.SHOW_TEXT_BACKGROUND = false;
    configuration.SHOW_TEXT_DATETIME = false;
    configuration.SHOW_TEXT_MODE = false;
    configuration.SHOW_TEXT_RESOLUTION = false;
    const QSize size(320, 240);
    GLRig gl(size);
    NDWidget painter(nullptr, IDPWidget::DISPLAY_PAINTER, IDPWidget::WIDGET_VIDEO, nullptr,
                     IDPWidget::PANORAMA_HORIZONTAL, 0);
    painter.addTextureItem(siteKey(0), 0);
    painter.resize(size);
    const auto picture = GLTest::gradient(320, 240, true, 3);
    upload(painter, 0, picture, {320, 240});
    upload(*gl.tile, 0, picture, {320, 240});

    // A thermal picture, half transparent, at the same size as the picture it covers.
    auto thermal = GLTest::gradient(320, 240, false, 7);
    // Every fourth byte from index 3 is an alpha. At 128 of 255 the two pictures count about
    // equally: 220 over 20 gives roughly 120.
    for (size_t i = 3; i < thermal.size(); i += 4)
        thermal[i] = 128;
    PUSHVIDEO overlay = frameOf(siteKey(0), 0, thermal, 320, 240, 1);
    ASSERT_EQ(painter.uploadImage(&overlay), 0);
    ASSERT_EQ(gl.tile->uploadImage(&overlay), 0);

    const QImage expected = renderPainter(painter);
    const QImage drawn = gl.grab();
    // The picture less the frame lines and the bottom bar, where the bars' own painting differs.
    const int bar = painter.bottomMenu()->barHeight();
    const QRect inside = QRect(QPoint(0, 0), size).adjusted(6, 6, -6, -bar);
    // No edges are left out, because the picture has the tile's own size and no border inside the
    // compared area.
    EXPECT_EQ(GLTest::mismatches(expected, drawn, inside, kTolerance, {}, 0), 0);
    // And the overlay did change the picture.
    NDWidget plain(nullptr, IDPWidget::DISPLAY_PAINTER, IDPWidget::WIDGET_VIDEO, nullptr,
                   IDPWidget::PANORAMA_HORIZONTAL, 0);
    plain.addTextureItem(siteKey(0), 0);
    plain.resize(size);
    upload(plain, 0, picture, {320, 240});
    // Without this check the test would also pass if both tiles ignored the overlay. Here the GL
    // drawing must differ from a painter tile that never got one.
    EXPECT_GT(GLTest::mismatches(renderPainter(plain), drawn, inside, kTolerance, {}, 0), 1000);
}

TEST(OPGLDraw, BandAndFrameLineAreDrawnWithFixedFunctions)
{
    REQUIRE_GL();
    ConfigGuard guard;
    configuration.FILL_THE_IMAGE = true;
    configuration.SHOW_TEXT_BACKGROUND = true;
    GLRig gl({200, 160});
    upload(*gl.tile, 0, solid(8, 8, Qt::white), {8, 8});
    gl.tile->setLineColor(QColor(Qt::green));
    QImage shot = gl.grab();
    const int bar = gl.tile->bottomMenu()->barHeight();
    EXPECT_EQ(shot.pixelColor(100, 40), QColor(Qt::white));
    // Black with an alpha of 80 over white gives about 255 - 80 = 175, so 220 tells the band from
    // bare white with room to spare.
    EXPECT_LT(shot.pixelColor(100, 160 - bar / 2).red(), 220); // darkened by the band
    EXPECT_EQ(shot.pixelColor(0, 80), QColor(Qt::green));
    // Columns 0 and 1 both show that the line is more than one pixel wide.
    EXPECT_EQ(shot.pixelColor(1, 80), QColor(Qt::green));

    gl.tile->setBottomTextVisible(UCScreenBottomMenu::BACKGROUND, false);
    gl.tile->setFocused(true);
    shot = gl.grab();
    EXPECT_EQ(shot.pixelColor(100, 160 - bar / 2), QColor(Qt::white));
    // Focus turns the line yellow, and column 2 is checked because it must be covered too.
    EXPECT_EQ(shot.pixelColor(2, 80), QColor(255, 255, 0));
}

TEST(OPGLDraw, TextureIsMadeOnceAndRemadeOnlyWhenTheSizeChanges)
{
    REQUIRE_GL();
    ConfigGuard guard;
    configuration.FILL_THE_IMAGE = true;
    // The count is shared by all OpenGL tiles, so the tests compare it with its value at their
    // start instead of with 0.
    const int before = OPGLWidget::liveTextures();
    GLRig gl({160, 120});
    upload(*gl.tile, 0, solid(16, 16, Qt::red), {16, 16});
    EXPECT_EQ(gl.grab().pixelColor(80, 40), QColor(Qt::red));
    // Read after the grab, because it is drawing that makes the texture, not the upload.
    EXPECT_EQ(OPGLWidget::liveTextures(), before + 1);

    // Ends the tick of the first picture before the next one is offered.
    gl.tile->checkUploadImage();
    upload(*gl.tile, 0, solid(16, 16, Qt::blue), {16, 16});
    EXPECT_EQ(gl.grab().pixelColor(80, 40), QColor(Qt::blue));
    gl.tile->checkUploadImage();
    // 32 x 8 has as many pixels as 16 x 16, so a tile that compared only the amount of data would
    // wrongly keep the old texture.
    upload(*gl.tile, 0, solid(32, 8, Qt::green), {32, 8});
    EXPECT_EQ(gl.grab().pixelColor(80, 40), QColor(Qt::green));
    // Still one more than at the start: the texture of the old size was freed when the new one was
    // made.
    EXPECT_EQ(OPGLWidget::liveTextures(), before + 1);
}

TEST(OPGLDraw, DeletedTilesFreeTheirTextures)
{
    REQUIRE_GL();
    const int before = OPGLWidget::liveTextures();
    {
        QWidget window;
        window.resize(300, 100);
        std::vector<OPGLWidget*> tiles;
        for (int i = 0; i < 3; ++i) {
            auto* tile = new OPGLWidget(nullptr, IDPWidget::DISPLAY_OPENGL, IDPWidget::WIDGET_VIDEO, &window,
                                        IDPWidget::PANORAMA_HORIZONTAL, 0);
            tile->addTextureItem(siteKey(0), 0);
            tile->QWidget::setGeometry(100 * i, 0, 100, 100);
            tiles.push_back(tile);
        }
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
        for (OPGLWidget* tile : tiles) {
            upload(*tile, 0, solid(8, 8, Qt::red), {8, 8});
            // Each tile has to draw once, or there would be no texture to free.
            tile->grabFramebuffer();
        }
        EXPECT_EQ(OPGLWidget::liveTextures(), before + 3);
        // One goes while a repaint is still asked for.
        tiles[0]->update();
        // The deletion waits for the event loop, which the next line runs until the count drops.
        // After that tiles[0] must not be used.
        tiles[0]->closeAndDeleteLater();
        QTRY_COMPARE_WITH_TIMEOUT(OPGLWidget::liveTextures(), before + 2, 30000);
        // The rest go with their window.
    }
    // The window has left its scope by now and has deleted its two remaining tiles.
    EXPECT_EQ(OPGLWidget::liveTextures(), before);
}

TEST(OPGLDraw, TileMovedToAnotherWindowRebuildsItsContext)
{
    REQUIRE_GL();
    ConfigGuard guard;
    configuration.FILL_THE_IMAGE = true;
    const int before = OPGLWidget::liveTextures();
    GLRig gl({160, 120});
    upload(*gl.tile, 0, solid(8, 8, Qt::red), {8, 8});
    ASSERT_EQ(gl.grab().pixelColor(80, 40), QColor(Qt::red));

    // A new top-level window means a new context; the old one's textures go with it.
    QWidget other;
    other.resize(160, 120);
    // setParent hides a widget, hence the show() below. From here on the other window owns the
    // tile.
    gl.tile->setParent(&other);
    gl.tile->QWidget::setGeometry(0, 0, 160, 120);
    gl.tile->show();
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, 30000));
    // Nothing was uploaded after the move, so the tile must have kept the picture itself and put
    // it into a new texture.
    EXPECT_EQ(gl.grab().pixelColor(80, 40), QColor(Qt::red));
    EXPECT_TRUE(gl.tile->isGLReady());
    EXPECT_EQ(OPGLWidget::liveTextures(), before + 1);

    // Released by hand: an empty tile until a context builds it again, never a crash.
    gl.tile->makeCurrent();
    gl.tile->releaseGL();
    gl.tile->doneCurrent();
    EXPECT_EQ(OPGLWidget::liveTextures(), before);
    // A grab alone does not build the released objects again; the tile stays black.
    EXPECT_EQ(gl.grab().pixelColor(80, 40), QColor(Qt::black));
    // Deleting after a release by hand must not free or count the texture a second time. The other
    // window forgets a child that is deleted before it.
    delete gl.tile;
    EXPECT_EQ(OPGLWidget::liveTextures(), before);
}

namespace {
// Global because a Qt message handler is a plain function and cannot capture a list from the test.
QStringList g_warnings;
// Keeps the warnings and swallows every other message, since nothing is passed on to the previous
// handler.
void collect(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
}
} // namespace

TEST(OPGLDraw, BrokenShaderLogsAndLeavesAnEmptyTile)
{
    REQUIRE_GL();
    ConfigGuard guard;
    configuration.FILL_THE_IMAGE = true;
    g_warnings.clear();
    // Has to come before the tile is made, because the shaders are built when its context is set
    // up.
    OPGLWidget::setFragmentShaderForTests("void main(void) { this is not glsl }\n");
    QtMessageHandler previous = qInstallMessageHandler(collect);
    {
        // The inner scope destroys the tile while the handler is still in place, so warnings from
        // its teardown are collected as well.
        GLRig gl({160, 120});
        upload(*gl.tile, 0, solid(8, 8, Qt::red), {8, 8});
        const QImage shot = gl.grab();
        EXPECT_FALSE(gl.tile->isGLReady());
        EXPECT_EQ(shot.pixelColor(80, 40), QColor(Qt::black));
        // A tile without working shaders must also get through the next tick and an ordinary
        // widget grab.
        gl.tile->checkUploadImage();
        gl.tile->grab();
    }
    // The handler and the shader text outlive this test, so both are put back before the result is
    // checked. Nothing above returns early after they are set.
    qInstallMessageHandler(previous);
    OPGLWidget::setFragmentShaderForTests(QByteArray());
    EXPECT_TRUE(g_warnings.join("\n").contains("shaders did not build")) << g_warnings.join("\n").toStdString();
}

TEST(OPGLDraw, AHeldSiteLeavesThePictureWithoutTheIdleText)
{
    REQUIRE_GL();
    ConfigGuard guard;
    GLRig gl({160, 120});
    gl.tile->setPlaybackMode(true);
    upload(*gl.tile, 0, solid(16, 16, Qt::red), {16, 16});
    gl.tile->checkUploadImage();
    gl.tile->setBottomText(UCScreenBottomMenu::MODE, "PLAY");
    expectNoIdleTextWhileHeld(*gl.tile);
    // The centre of the tile lies in the picture whether the square is stretched or letterboxed,
    // so red here means that the held picture is still drawn.
    EXPECT_EQ(gl.grab().pixelColor(80, 60), QColor(Qt::red));
}
