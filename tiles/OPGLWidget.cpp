// OpenGL tile: construction, the core instantiated for it, picture sources kept as textures, and
// what it does differently from the painter tile beside the drawing.
#include "OPGLWidget.h"

#include "UCTileWidgetImpl.h"

#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QTimer>

// Takes pictures from their sources into CPU buffers and leaves turning them into textures to the
// paint pass. uploadImage finds the item for a site and channel and fills its buffer; in direct
// mode the picture is marked pending at once, otherwise checkUploadImage marks it later through
// updateTexture. mTextureLock covers that hand-over, because paintGL reads the same buffers. Code
// that deletes textures makes the tile's context current first and copes with having no context.
// The rest adjusts menus, colours and PTZ signals on top of the core, whose template code is
// generated here to match the header's extern declaration.
template class UCTileWidget<QOpenGLWidget, OPGLWidget>;

int OPGLWidget::mResizeMargin = 10;
int OPGLWidget::mWebViewLeftMargin = 16;
int OPGLWidget::mWebViewTopMargin = 32;

OPGLWidget::OPGLWidget(QMainWindow* mainWindow, IDPWidget::DISPLAY_TYPE type, IDPWidget::WIDGET_TYPE widgetType,
                       QWidget* parent, IDPWidget::PANORAMA_TYPE panorama, int count)
    : OPGLWidgetCore(mainWindow, type, widgetType, parent, panorama), mVertexBuffer(QOpenGLBuffer::VertexBuffer)
{
    mDrawTextBand = configuration.SHOW_TEXT_BACKGROUND;
    // Both indexes start as "nothing here". For image.pictureIndex that value is 0, which OpenGL
    // never hands out as a texture name, so deleteTexture and paintGL can test for it.
    mOverlay.pictureIndex = -1;
    mOverlay.image.pictureIndex = 0;
    initTile(count);
    if (mDragRectWidget)
        QObject::connect(mDragRectWidget, &DragRectWidget::signalNewDragRect, this, &OPGLWidget::slotNewDragRect);
    // countPaint reads elapsed() on the first paint, which is only meaningful once the timer has
    // been started.
    mFrameTimer.start();
}

OPGLWidget::~OPGLWidget()
{
    // Textures need the context they were made in; without one they went with it. The context
    // outlives this body, so it must not call back into members that are gone by then.
    if (context())
        QObject::disconnect(context(), nullptr, this, nullptr);
    if (context() && context()->isValid()) {
        makeCurrent();
        releaseGL();
        doneCurrent();
    }
    // When releaseGL ran above, the items' texture names are already 0, so this only frees the
    // items. Without a valid context it skips OpenGL altogether.
    clearTextureItem();
}

void OPGLWidget::connectToTab()
{
    OPGLWidgetCore::connectToTab();
    // The SIGNAL and SLOT texts are matched at run time, so a changed signature in the header must
    // be changed here too; the compiler will not notice a mismatch.
    TileConnections::connectIfDeclared(this, SIGNAL(signalNBGateStatus(QString)), mDisplayFrame,
                                       SLOT(slotWidgetNBGateStatus(QString)));
}

void OPGLWidget::connectRelays()
{
    OPGLWidgetCore::connectRelays();
    TileConnections::connectIfDeclared(this, SIGNAL(signalGotoPlay(QDateTime)), mMainWindow,
                                       SLOT(slotPBGotoPlay(QDateTime)));
    TileConnections::connectIfDeclared(this, SIGNAL(signalPtzControl(int, PTZCMD::CMD)), mMainWindow,
                                       SLOT(slotPtzControl(int, PTZCMD::CMD)));
}

void OPGLWidget::addTextureItem(ISite* site, int channel)
{
    // The list owns the item until deleteTextureItem or clearTextureItem deletes it. It has no
    // texture before the first paint that follows a picture.
    auto* item = new TEXTURE_ITEM;
    item->site = site;
    item->channel = channel;
    item->pictureIndex = -1;
    item->image.pictureIndex = 0;
    mTextureItems.append(item);
    mItemCount = mTextureItems.size();
}

void OPGLWidget::deleteTextureItem(ISite* site, int channel)
{
    const bool current = context() && context()->isValid();
    if (current)
        makeCurrent();
    // Going backwards keeps the indexes still to be visited valid after removeAt, and duplicates
    // of the same site and channel are all removed.
    for (int i = mTextureItems.size() - 1; i >= 0; --i) {
        TEXTURE_ITEM* item = mTextureItems[i];
        if (item->site != site || item->channel != channel)
            continue;
        if (current)
            deleteTexture(item->image);
        mTextureItems.removeAt(i);
        delete item;
    }
    if (current)
        doneCurrent();
    mItemCount = mTextureItems.size();
}

void OPGLWidget::clearTextureItem()
{
    if (context() && context()->isValid()) {
        makeCurrent();
        for (TEXTURE_ITEM* item : mTextureItems)
            deleteTexture(item->image);
        doneCurrent();
    }
    // qDeleteAll frees the items but leaves their pointers in the list, so the list has to be
    // emptied straight after.
    qDeleteAll(mTextureItems);
    mTextureItems.clear();
    mItemCount = 0;
}

int OPGLWidget::uploadImage(unsigned char* rgba, int width, int height, long long, ISite* site, int channel,
                            int date, int time, int sourceWidth, int sourceHeight)
{
    // A stopped tile refuses pictures unless it is showing blank. The result is the item's index,
    // or -1 when the tile is stopped or no item matches.
    if (!mShowingBlank && mStopDisplay)
        return -1;
    QMutexLocker textures(&mTextureLock);
    int targetIndex = -1;
    TEXTURE_ITEM* target = findTarget(site, channel, targetIndex);
    if (!target)
        return -1;
    if (!takesPicture(target, site, channel))
        return targetIndex;
    // The picture waits in the item's buffer until the next paint makes it the texture, when
    // the tile's context is current.
    storeBuffer(target, rgba, width, height);
    storeItemState(target, width, height, date, time, sourceWidth, sourceHeight);
    // In direct mode the next paint uploads the picture. Otherwise it waits until checkUploadImage
    // passes it to updateTexture.
    target->image.pending = mDirectPictureMode;
    clearEndOfData();
    return targetIndex;
}

int OPGLWidget::uploadImage(PUSHVIDEO* frame)
{
    // Only frames with thermal equal to 1 become the overlay, and only from the first source of a
    // tile that is not a panorama. Other frames take the core's path.
    if (!frame || frame->thermal != 1)
        return OPGLWidgetCore::uploadImage(frame);
    if (mWidgetType == IDPWidget::WIDGET_PANORAMA || frame->site != getISitePtr(0)
        || frame->channel != getChannel(0))
        return -1;
    mOverlayPresent = true;
    mOverlay.date = frame->date;
    mOverlay.time = frame->time;
    storeBuffer(&mOverlay, frame->image, frame->width, frame->height);
    mOverlay.image.width = frame->width;
    mOverlay.image.height = frame->height;
    mOverlay.image.sourceWidth = frame->streamWidth;
    mOverlay.image.sourceHeight = frame->streamHeight;
    mOverlay.image.pending = true;
    // The order is left, top, right, bottom, as drawOverlay reads them.
    for (int i = 0; i < 4; ++i)
        mOverlayMargin[i] = float(frame->overlayArea[i]);
    return 0;
}

void OPGLWidget::updateTexture(UPDATE_IMAGE* image)
{
    if (!image || !image->updated)
        return;
    QMutexLocker textures(&mTextureLock);
    // paintGL tests pending under the same lock. Clearing updated keeps the next checkUploadImage
    // from handing over the same picture again.
    image->pending = true;
    image->updated = false;
}

void OPGLWidget::checkUploadImage()
{
    endSeekTick();
    const QList<TEXTURE_ITEM*> items = mTextureItems;
    bool somethingToShow = false;
    const bool vorn = configuration.getOEMString(-1).contains(QLatin1String("vorn"), Qt::CaseSensitive);
    for (TEXTURE_ITEM* item : items) {
        if (mDirectPictureMode && item->image.updated) {
            item->image.updated = false;
            mEndOfData = false;
            mIdleTicks = 0;
            somethingToShow = true;
            // The event text flips only when the picture's time value changes, so several pictures
            // with the same time cause one flip and the text blinks.
            if (!vorn && item->time != mLastEventSecond) {
                mLastEventSecond = item->time;
                const QString event = getTopText(UCScreenMenu::LIVE_EVENT);
                if (event.contains(QCoreApplication::translate("UCTileWidget", "Motion"))
                    || event.contains(QCoreApplication::translate("UCTileWidget", "Sensor")))
                    setTopTextVisible(UCScreenMenu::LIVE_EVENT, !isTopTextVisible(UCScreenMenu::LIVE_EVENT));
            }
        } else if (!mDirectPictureMode && item->image.updated && !item->image.buffer.empty()) {
            mEndOfData = false;
            mIdleTicks = 0;
            somethingToShow = true;
            // The counter belongs to the tile, but each item that gets here adds one, so four idle
            // items reach the limit in about a quarter of the calls one item needs.
            updateTexture(&item->image);
        } else if (!mShowingBlank && !mSiteHeld && mIdleTicks++ >= IDLE_TICK_LIMIT) {
            noteIdleTick();
            mIdleTicks = 0;
            somethingToShow = true;
        }
    }
    if (somethingToShow)
        advanceGlow();
}

void OPGLWidget::setMotionDetection(bool motion, int date, int time)
{
    motionEvent(motion, date, time);
}

void OPGLWidget::slotZoomClicked(bool on)
{
    // Pan and zoom are the core's offset and scale; the rotation stays.
    OPGLWidgetCore::slotZoomClicked(on);
    update();
}

void OPGLWidget::setOverlayIcon(int)
{
    if (!mPTZPanel)
        return;
    const int w = width();
    const int h = height();
    mLarge = mMainStreamWidth < w && mMainStreamHeight < h;
    // A 640x480 tile with a 320x240 main stream gives a side of 480 / 6 = 80 and a panel at (279,
    // 199). A stream at least as wide or as high as the tile gives 240 instead.
    const int side = mLarge ? h / 6 : h / 2;
    mPTZPanel->setGeometry((w - 1) / 2 - side / 2, (h - 1) / 2 - side / 2, side, side);
}

void OPGLWidget::setTopBkColor(QColor color)
{
    if (!mTopMenu)
        return;
    // Fully transparent black counts as "no colour" and becomes a translucent dark red when
    // mPlaybackMode is 1.
    if (color == QColor(0, 0, 0, 0) && mPlaybackMode == 1)
        color = QColor(130, 50, 50, 140);
    mBandColor = color;
    mTopMenu->setBkColor(color);
}

void OPGLWidget::setBottomBkColor(QColor color)
{
    if (!mBottomMenu)
        return;
    // The colour is only kept here, and drawFixedFunctionParts uses it for the band. setTopBkColor
    // writes the same field, so the later call wins.
    mBandColor = color == QColor(0, 0, 0, 0) && mPlaybackMode == 1 ? QColor(130, 50, 50, 140) : color;
}

void OPGLWidget::setTopText(UCScreenMenu::POSITION pos, QString text)
{
    if (mTopMenu && mTopMenu->getText(pos) != text)
        mTopMenu->setText(pos, text);
}

void OPGLWidget::setBottomTextVisible(UCScreenBottomMenu::POSITION pos, bool visible)
{
    OPGLWidgetCore::setBottomTextVisible(pos, visible);
    if (pos == UCScreenBottomMenu::BACKGROUND)
        mDrawTextBand = visible;
}

void OPGLWidget::setShowHide(bool show)
{
    mShown = show;
    setVisible(show);
}

void OPGLWidget::slotPtzSignal(int direction, int, bool pressed)
{
    const int channel = getChannel(0);
    const auto command = PTZCMD::CMD(ptzCommand(direction, pressed, UCPTZPanel::BUTTON_COUNT));
    if (pressed) {
        emit signalPtzControl(channel, command);
        return;
    }
    // The stop follows later without holding up the window.
    QTimer::singleShot(PTZ_STOP_DELAY_MS, this, [this, channel, command] { emit signalPtzControl(channel, command); });
}

void OPGLWidget::deleteMenu()
{
    delete mTopMenu;
    // The pointers are set to null because drawBottomText and the setters above test them before
    // use.
    mTopMenu = nullptr;
    deleteMenuSub();
    deleteInfoPanel();
    deletePTZPanel();
    delete mBottomMenu;
    mBottomMenu = nullptr;
    delete mDropHighlight;
    mDropHighlight = nullptr;
}
