// OpenGL tile: shaders, the vertex buffer, textures made from the waiting pictures, and the paint
// pass (pictures, overlay, zoom inset, text band, frame line, then the bars' texts and the glow).
#include "OPGLWidget.h"

#include "CConfiguration.h"

#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QPainter>

#include <atomic>
#include <cstring>

namespace {

// Turns waiting picture buffers into textures and draws them with shaders, then adds the band and
// frame with the fixed-function pipeline and the texts with QPainter. initializeGL builds the
// programs and the vertex buffer for each new context, and releaseGL undoes this while that
// context is current. paintGL uploads pending pictures under mTextureLock, works out one matrix
// from the picture's size, pan, zoom and rotation, and passes it to drawQuad and drawOverlay.
// Depth decides what lies in front, so the z values, the depth function and the corner order
// belong together. The counter here rises and falls with each texture made or deleted.
std::atomic<int> g_liveTextures{0};

// An empty array stands for the built-in fragment shader. buildPrograms reads it, so a change does
// not reach programs that are already built.
QByteArray& fragmentOverride()
{
    static QByteArray source;
    return source;
}

const char* const kVertexShader = "attribute highp vec4 vertex;\n"
                                  "attribute mediump vec4 texCoord;\n"
                                  "varying mediump vec4 texc;\n"
                                  "uniform mediump mat4 matrix;\n"
                                  "void main(void)\n"
                                  "{\n"
                                  "    gl_Position = matrix * vertex;\n"
                                  "    texc = texCoord;\n"
                                  "}\n";

const char* const kFragmentShader = "uniform sampler2D texture;\n"
                                    "varying mediump vec4 texc;\n"
                                    "void main(void)\n"
                                    "{\n"
                                    "    gl_FragColor = texture2D(texture, texc.st);\n"
                                    "}\n";

// The overlay picture blended over the picture under it as the painter tile's Overlay
// composition does: the picture is sampled at the same place, no framebuffer read needed.
const char* const kOverlayShader = "uniform sampler2D texture;\n"
                                   "uniform sampler2D picture;\n"
                                   "uniform mediump vec4 pictureMap;\n"
                                   "varying mediump vec4 texc;\n"
                                   "void main(void)\n"
                                   "{\n"
                                   "    vec4 o = texture2D(texture, texc.st);\n"
                                   "    vec3 d = texture2D(picture, pictureMap.xy + texc.st * pictureMap.zw).rgb;\n"
                                   "    vec3 s = o.rgb * o.a;\n"
                                   "    vec3 low = 2.0 * s * d + d * (1.0 - o.a);\n"
                                   "    vec3 high = o.a - 2.0 * (1.0 - d) * (o.a - s) + d * (1.0 - o.a);\n"
                                   "    gl_FragColor = vec4(mix(low, high, step(0.5, d)), 1.0);\n"
                                   "}\n";

// Quad 0 the whole picture, quad 1 the zoom inset, quads 2 to 5 the panorama items.
const float kQuads[6][4][3] = {
    {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}},
    {{0.25f, 0.25f, 0}, {0.25f, 0.45f, 0}, {0.45f, 0.45f, 0}, {0.45f, 0.25f, 0}},
};
// Texture corners in the same order as the corners in kQuads. With pictureMatrix y grows
// downwards, so (0, 0), the first row of the buffer, lands at the top left. The order runs
// counter-clockwise on screen; reversed, the quads would be dropped by face culling.
const float kCorners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
// Has to fit the array above, which holds two fixed quads plus these four.
constexpr int kMaxPanoramaItems = 4;

} // namespace

int OPGLWidget::liveTextures()
{
    return g_liveTextures.load();
}

void OPGLWidget::setFragmentShaderForTests(const QByteArray& source)
{
    fragmentOverride() = source;
}

bool OPGLWidget::buildPrograms()
{
    const QByteArray fragment = fragmentOverride().isEmpty() ? QByteArray(kFragmentShader) : fragmentOverride();
    auto build = [this](const char* fragmentSource, std::unique_ptr<QOpenGLShaderProgram>& program) {
        program = std::make_unique<QOpenGLShaderProgram>();
        bool ok = program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader);
        // The shader is compiled before ok is tested, so the log also covers the fragment shader
        // when the vertex shader has failed.
        ok = program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragmentSource) && ok;
        // Attribute locations take effect at link time, so they are bound before link(). drawQuad
        // relies on 0 and 1.
        program->bindAttributeLocation("vertex", 0);
        program->bindAttributeLocation("texCoord", 1);
        ok = ok && program->link();
        if (!ok && !mGLWarned) {
            mGLWarned = true;
            qWarning("OpenGL tile: shaders did not build, the tile stays empty: %s", qPrintable(program->log()));
        }
        return ok;
    };
    const bool pictures = build(fragment.constData(), mProgram);
    // The overlay program is built even if the first one failed, but the tile counts as ready only
    // when both succeeded.
    return build(kOverlayShader, mOverlayProgram) && pictures;
}

void OPGLWidget::initializeGL()
{
    // Must come before the other OpenGL calls in this class, which go through the function table
    // it fills.
    initializeOpenGLFunctions();
    // The signal arrives while the context still exists, which is the last chance to free its
    // objects. If the widget gets another context, initializeGL runs again and rebuilds them.
    QObject::connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        releaseGL();
        doneCurrent();
    });
    mGLReady = buildPrograms();
    if (mGLReady)
        makeObject();
    glClearColor(float(mClearColor.redF()), float(mClearColor.greenF()), float(mClearColor.blueF()),
                 float(mClearColor.alphaF()));
}

void OPGLWidget::makeObject()
{
    float quads[6][4][3];
    std::memcpy(quads, kQuads, sizeof quads);
    mQuadCount = 2;
    const int n = qMin(mItemCount, kMaxPanoramaItems);
    if (mWidgetType == IDPWidget::WIDGET_PANORAMA && n > 0) {
        mQuadCount = n + 2;
        float start = -0.5f;
        for (int i = 0; i < n; ++i) {
            float (*q)[3] = quads[2 + i];
            // Strips share the width or height evenly: three horizontal items run from -0.5 to
            // -0.167, to 0.167 and to 0.5.
            const float end = start + 1.0f / float(n);
            float x0 = -0.5f, x1 = 0.5f, y0 = -0.5f, y1 = 0.5f;
            if (mPanoramaType == IDPWidget::PANORAMA_HORIZONTAL) {
                x0 = start;
                x1 = end;
            } else if (mPanoramaType == IDPWidget::PANORAMA_VERTICAL) {
                y0 = start;
                y1 = end;
            } else if (mPanoramaType == IDPWidget::PANORAMA_QUAD) {
                // Items fill the grid row by row: 0 top left, 1 top right, 2 bottom left, 3 bottom
                // right.
                x0 = (i == 1 || i == 3) ? 0.0f : -0.5f;
                x1 = x0 + 0.5f;
                y0 = (i >= 2) ? 0.0f : -0.5f;
                y1 = y0 + 0.5f;
            } else {
                // The quad keeps its zero corners from kQuads, so it has no area and draws
                // nothing.
                continue;
            }
            const float corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
            for (int c = 0; c < 4; ++c) {
                q[c][0] = corners[c][0];
                q[c][1] = corners[c][1];
                q[c][2] = 0;
            }
            start = end;
        }
    }
    QVector<float> data;
    for (int quad = 0; quad < mQuadCount; ++quad) {
        for (int c = 0; c < 4; ++c) {
            // Five floats per vertex make the 20-byte stride drawQuad uses. Four vertices per quad
            // mean quad k starts at vertex 4k.
            data << quads[quad][c][0] << quads[quad][c][1] << quads[quad][c][2] << kCorners[c][0] << kCorners[c][1];
        }
    }
    mVertexBuffer.create();
    mVertexBuffer.bind();
    mVertexBuffer.allocate(data.constData(), int(data.size() * sizeof(float)));
    mVertexBuffer.release();
}

void OPGLWidget::resizeGL(int w, int h)
{
    QMutexLocker textures(&mTextureLock);
    mTileWidth = float(w);
    mTileHeight = float(h);
    glViewport(0, 0, w, h);
}

void OPGLWidget::deleteTexture(UPDATE_IMAGE& image)
{
    // A name of 0 means there is no texture, so repeated calls do nothing. Otherwise the context
    // that owns the texture must be current.
    if (image.pictureIndex == 0)
        return;
    const GLuint name = GLuint(image.pictureIndex);
    glDeleteTextures(1, &name);
    --g_liveTextures;
    image.pictureIndex = 0;
    image.textureWidth = image.textureHeight = 0;
    // The picture is still in the buffer: a new context makes it a texture again.
    image.pending = !image.buffer.empty();
}

void OPGLWidget::releaseGL()
{
    for (TEXTURE_ITEM* item : mTextureItems)
        deleteTexture(item->image);
    deleteTexture(mOverlay.image);
    mProgram.reset();
    mOverlayProgram.reset();
    if (mVertexBuffer.isCreated())
        mVertexBuffer.destroy();
    // From here paintGL only clears the tile, until initializeGL succeeds again. A second call to
    // releaseGL finds nothing left to free.
    mGLReady = false;
}

void OPGLWidget::applyTextureRule(UPDATE_IMAGE& image)
{
    const int w = image.width;
    const int h = image.height;
    // A buffer smaller than width x height x 4 bytes would make OpenGL read past its end;
    // 1920x1080 needs 8,294,400. The old texture then stays. Widening to size_t before multiplying
    // avoids int overflow.
    if (image.buffer.size() < size_t(qMax(w, 0)) * size_t(qMax(h, 0)) * 4 || w <= 0 || h <= 0)
        return;
    // Rows are read as tightly packed RGBA, whatever unpacking values were set earlier in this
    // context.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // A picture of unchanged size overwrites the existing texture, which saves allocating storage
    // for each frame.
    if (image.pictureIndex != 0 && image.textureWidth == w && image.textureHeight == h) {
        glBindTexture(GL_TEXTURE_2D, GLuint(image.pictureIndex));
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.buffer.data());
        return;
    }
    deleteTexture(image);
    GLuint name = 0;
    glGenTextures(1, &name);
    ++g_liveTextures;
    glBindTexture(GL_TEXTURE_2D, name);
    // Only level 0 is filled. The default minifying filter expects mipmaps, and without them the
    // texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping stops linear filtering from mixing in pixels of the opposite edge at the picture's
    // border.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.buffer.data());
    image.pictureIndex = int(name);
    image.textureWidth = w;
    image.textureHeight = h;
}

void OPGLWidget::uploadPending(UPDATE_IMAGE& image)
{
    if (!image.pending)
        return;
    applyTextureRule(image);
    // Cleared last, because deleteTexture sets pending again when a change of size replaces the
    // texture. Cleared first, the same picture would be uploaded twice.
    image.pending = false;
}

QSizeF OPGLWidget::pictureSize(bool painting)
{
    const float W = mTileWidth;
    const float H = mTileHeight;
    float pw = W;
    float ph = H;
    const float composedW = float(getTextureWidth());
    const float composedH = float(getTextureHeight());
    // r is height divided by width. An mHeightRatio of -1 means it comes from the composed
    // picture, and 0 means no size is known, so the whole tile is used.
    float r = mHeightRatio != -1.0f ? mHeightRatio : (composedW > 0 ? composedH / composedW : 0.0f);
    // When painting, a very flat picture is drawn at twice its height: 704x240 has a ratio of 0.34
    // and is drawn at 0.68. Panoramas and a set ratio are left alone.
    if (painting && r < 0.5f && mWidgetType != IDPWidget::WIDGET_PANORAMA && mHeightRatio == -1.0f && composedW > 0)
        r = 2 * composedH / composedW;
    // Fits the picture inside the tile. In an 800x600 tile (0.75), a ratio of 0.5625 keeps the
    // width and gives a height of 450, while a ratio of 1 keeps the height and gives a width of
    // 600.
    if (r > 0 && W > 0 && r != H / W) {
        if (r > H / W)
            pw = H / r;
        else
            ph = r * W;
    }
    const bool panoramaFull = mWidgetType == IDPWidget::WIDGET_PANORAMA && mFullScreen;
    // Filling the tile overrides the ratio, except for a panorama in full screen.
    if (painting && (configuration.FILL_THE_IMAGE || mIsShowSelectGrid) && !panoramaFull) {
        pw = W;
        ph = H;
    }
    return {pw, ph};
}

QMatrix4x4 OPGLWidget::pictureMatrix(const QSizeF& drawn) const
{
    QMatrix4x4 m;
    // The origin is the tile's centre, with y downwards. The steps below apply to a vertex in
    // reverse: the unit quad is scaled to pixels, rotated about its centre, then moved by the pan.
    m.ortho(-mTileWidth / 2, mTileWidth / 2, mTileHeight / 2, -mTileHeight / 2, -1, 1);
    m.translate(mZoomOffsetX, mZoomOffsetY, 0);
    m.rotate(mRotation / 16.0f, 0, 0, 1);
    m.scale(mZoomScaleX * float(drawn.width()), mZoomScaleY * float(drawn.height()));
    return m;
}

void OPGLWidget::drawQuad(QOpenGLShaderProgram* program, const QMatrix4x4& matrix, int first)
{
    program->bind();
    program->setUniformValue("matrix", matrix);
    // This is texture unit 0, not a texture name; the caller binds the texture to that unit
    // beforehand.
    program->setUniformValue("texture", 0);
    program->enableAttributeArray(0);
    program->enableAttributeArray(1);
    mVertexBuffer.bind();
    // Position is three floats at byte 0, and the texture corner two floats at byte 12. The calls
    // remember the bound buffer, so it can be released before drawing.
    program->setAttributeBuffer(0, GL_FLOAT, 0, 3, 20);
    program->setAttributeBuffer(1, GL_FLOAT, 12, 2, 20);
    mVertexBuffer.release();
    if (!mStopDisplay)
        glDrawArrays(GL_TRIANGLE_FAN, first, 4);
    program->disableAttributeArray(0);
    program->disableAttributeArray(1);
    program->release();
}

void OPGLWidget::drawOverlay(const QMatrix4x4& picture, GLuint pictureTexture)
{
    // The overlay covers the picture less its margins (fractions of the drawn picture).
    const float left = mOverlayMargin[0], top = mOverlayMargin[1];
    const float right = mOverlayMargin[2], bottom = mOverlayMargin[3];
    // Margins of 0.1, 0.2, 0.1 and 0.2 leave a width of 0.8 and a height of 0.6. Margins that
    // leave nothing draw no overlay.
    const float w = 1.0f - left - right;
    const float h = 1.0f - top - bottom;
    if (w <= 0 || h <= 0)
        return;
    QMatrix4x4 m = picture;
    // Quad 0 is centred on its origin, so the move goes to the middle of the uncovered area. The z
    // of 0.5 puts the overlay in front of the picture, which lies at 0.
    m.translate(-0.5f + left + w / 2, -0.5f + top + h / 2, 0.5f);
    m.scale(w, h);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, pictureTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, GLuint(mOverlay.image.pictureIndex));
    // The shader has already mixed in the picture and writes an alpha of 1, so blending again is
    // not wanted.
    glDisable(GL_BLEND);
    mOverlayProgram->bind();
    mOverlayProgram->setUniformValue("picture", 1);
    // Maps overlay coordinates to picture coordinates: with a left margin of 0.1 and a width of
    // 0.8, the overlay's middle samples the picture at 0.1 + 0.5 * 0.8 = 0.5.
    mOverlayProgram->setUniformValue("pictureMap", QVector4D(left, top, w, h));
    drawQuad(mOverlayProgram.get(), m, 0);
    glEnable(GL_BLEND);
}

void OPGLWidget::countPaint()
{
    const qint64 now = mFrameTimer.elapsed();
    mAccumulated += now - mLastElapsed;
    // Once over a second has gathered, the number of paints becomes mFps and this paint counts as
    // the first of the next round. Paints 40 ms apart pass the limit at 1040 ms and give 26. The
    // timer and mLastElapsed restart together so the next difference is right.
    if (mAccumulated > 1000) {
        mFps = mFrameCounter;
        mFrameCounter = 1;
        mAccumulated = 0;
        mFrameTimer.restart();
        mLastElapsed = 0;
        return;
    }
    ++mFrameCounter;
    mLastElapsed = now;
}

void OPGLWidget::drawFixedFunctionParts()
{
    const float W = mTileWidth;
    const float H = mTileHeight;
    // The calls below need the fixed-function pipeline, which is used only while no program is
    // bound.
    glUseProgram(0);
    glDisable(GL_TEXTURE_2D);
    // This multiplies the current matrix, which must be the identity paintGL loaded. It puts the
    // origin at the top left, in tile units.
    glOrtho(0, W, H, 0, -2, 2);
    // The line is centred on the tile's edge, so about half its width falls outside the visible
    // area.
    glLineWidth(mFocused ? 6 : 4);
    glEdgeFlag(GL_TRUE);
    if (mDrawTextBand) {
        const float b = mBottomMenu ? float(mBottomMenu->barHeight()) : 24.0f;
        glPushMatrix();
        glTranslatef(0, 0, 1);
        glColor4f(float(mBandColor.redF()), float(mBandColor.greenF()), float(mBandColor.blueF()),
                  float(mBandColor.alphaF()));
        glBegin(GL_QUADS);
        glVertex2f(0, H);
        glVertex2f(W, H);
        glVertex2f(W, H - b);
        glVertex2f(0, H - b);
        glEnd();
        glPopMatrix();
    }
    glPushMatrix();
    // A z of 2 is the nearest depth of this projection, so the frame stays in front of the band,
    // which is drawn at 1.
    glTranslatef(0, 0, 2);
    glColor3f(float(mLineColor.redF()), float(mLineColor.greenF()), float(mLineColor.blueF()));
    glBegin(GL_LINE_LOOP);
    glVertex2f(0, H);
    glVertex2f(W, H);
    glVertex2f(W, 0);
    glVertex2f(0, 0);
    glEnd();
    glPopMatrix();
}

void OPGLWidget::paintGL()
{
    if (mStopDisplay)
        return;
    countPaint();
    glClearColor(float(mClearColor.redF()), float(mClearColor.greenF()), float(mClearColor.blueF()),
                 float(mClearColor.alphaF()));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without working shaders the tile shows just its clear colour, and the bars' texts are not
    // drawn either.
    if (!mGLReady)
        return;
    // The painter of the previous pass may have left its own state behind.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    // Equal depth must pass: items of a normal tile all use quad 0 at the same depth, and with
    // GL_LESS the later ones would vanish behind the first.
    glDepthFunc(GL_LEQUAL);
    glActiveTexture(GL_TEXTURE0);
    {
        // The lock covers only the uploads, so uploadImage cannot refill an item's buffer while
        // OpenGL reads it, and is not held up by the drawing.
        QMutexLocker textures(&mTextureLock);
        for (TEXTURE_ITEM* item : mTextureItems)
            uploadPending(item->image);
        uploadPending(mOverlay.image);
    }

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPushMatrix();

    const bool panorama = mWidgetType == IDPWidget::WIDGET_PANORAMA;
    const QSizeF drawn = pictureSize(true);
    const QMatrix4x4 m = pictureMatrix(drawn);
    const QList<TEXTURE_ITEM*> items = mTextureItems;
    for (int i = 0; i < items.size(); ++i) {
        const GLuint texture = GLuint(items[i]->image.pictureIndex);
        // Skips items that have had no picture yet and panorama items beyond the four that can
        // have a quad.
        if (texture == 0 || (panorama && i >= kMaxPanoramaItems))
            continue;
        glBindTexture(GL_TEXTURE_2D, texture);
        // Panorama item i uses quad 2 + i, so item 2 starts at vertex 16.
        drawQuad(mProgram.get(), m, panorama ? 8 + 4 * i : 0);
        if (mOverlayPresent && !panorama && mOverlay.image.pictureIndex != 0)
            drawOverlay(m, texture);
        if (mDigitalZoom && !panorama) {
            // Built without pan and zoom, so the inset keeps its place while the main picture
            // moves. Quad 1 lies towards the lower right corner, and a z of 1 puts it in front.
            QMatrix4x4 inset;
            inset.ortho(-width() / 2.0f, width() / 2.0f, height() / 2.0f, -height() / 2.0f, -1, 1);
            inset.translate(0, 0, 1);
            inset.rotate(mRotation / 16.0f, 0, 0, 1);
            inset.scale(float(drawn.width()), float(drawn.height()));
            drawQuad(mProgram.get(), inset, 4);
        }
    }

    // Brings back the identity matrix that glOrtho in drawFixedFunctionParts starts from.
    glPopMatrix();
    drawFixedFunctionParts();
    glFlush();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Left on, depth test and culling could reject what QPainter draws on the same surface next.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);

    QPainter painter(this);
    drawBottomText(&painter);
    if (mAlarmStatus != 0 && configuration.ENABLEEVENTALARM && !mShowingBlank)
        drawAlarmEffect(&painter);
    painter.end();
}

void OPGLWidget::drawBottomText(QPainter* painter)
{
    if (mTopMenu)
        mTopMenu->drawText(painter);
    if (mBottomMenu)
        mBottomMenu->drawText(painter);
}

void OPGLWidget::drawAlarmEffect(QPainter* painter)
{
    drawAlarmRings(painter, 9, false);
}
