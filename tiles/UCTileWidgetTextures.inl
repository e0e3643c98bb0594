// Tile core: the picture sources, how decoded frames are stored, and the display tab's tick.
#include "TEXTURE_ITEM.h"

#include "CConfiguration.h"
#include "PUSHVIDEO.h"

#include <cstring>

UC_TILE_TEMPLATE
void UC_TILE::addTextureItem(ISite* site, int channel)
{
    auto* item = new TEXTURE_ITEM;
    item->site = site;
    item->channel = channel;
    // Indexes stay unique even after deleteTextureItem left a picture slot behind.
    item->pictureIndex = mPictures.size();
    item->image.pictureIndex = item->pictureIndex;
    mTextureItems.append(item);
    mItemCount = mTextureItems.size();
    QMutexLocker pictures(&mPictureLock);
    mPictures.append(QImage());
}

UC_TILE_TEMPLATE
void UC_TILE::deleteTextureItem(ISite* site, int channel)
{
    for (int i = mTextureItems.size() - 1; i >= 0; --i) {
        TEXTURE_ITEM* item = mTextureItems[i];
        if (item->site != site || item->channel != channel)
            continue;
        {
            // The slot stays so other items keep their indexes; it no longer draws.
            QMutexLocker pictures(&mPictureLock);
            if (item->pictureIndex >= 0 && item->pictureIndex < mPictures.size())
                mPictures[item->pictureIndex] = QImage();
        }
        mTextureItems.removeAt(i);
        delete item;
    }
    mItemCount = mTextureItems.size();
}

UC_TILE_TEMPLATE
void UC_TILE::clearTextureItem()
{
    qDeleteAll(mTextureItems);
    mTextureItems.clear();
    mItemCount = 0;
    QMutexLocker pictures(&mPictureLock);
    mPictures.clear();
}

UC_TILE_TEMPLATE
int UC_TILE::getTextureItemNum()
{
    mItemCount = mTextureItems.size();
    return mItemCount;
}

UC_TILE_TEMPLATE
ISite* UC_TILE::getISitePtr(int index)
{
    return index >= 0 && index < mTextureItems.size() ? mTextureItems[index]->site : nullptr;
}

UC_TILE_TEMPLATE
int UC_TILE::getChannel(int index)
{
    return index >= 0 && index < mTextureItems.size() ? mTextureItems[index]->channel : -1;
}

UC_TILE_TEMPLATE
bool UC_TILE::getDateTime(int& date, int& time, int index)
{
    if (index < 0 || index >= mTextureItems.size())
        return false;
    date = mTextureItems[index]->date;
    time = mTextureItems[index]->time;
    return true;
}

UC_TILE_TEMPLATE
bool UC_TILE::getDateTime(QDateTime& dateTime, int index)
{
    if (index < 0 || index >= mTextureItems.size())
        return false;
    const int date = mTextureItems[index]->date;
    const int time = mTextureItems[index]->time;
    if (date <= 19700100)
        return false;
    dateTime = QDateTime(QDate(date / 10000, date % 10000 / 100, date % 100),
                         QTime(time / 10000, time % 10000 / 100, time % 100, 0), Qt::LocalTime);
    return true;
}

UC_TILE_TEMPLATE
bool UC_TILE::setSiteInfo(ISite* site, int channel, int index)
{
    if (index == -1) {
        for (TEXTURE_ITEM* item : mTextureItems) {
            item->site = site;
            item->channel = channel;
        }
    } else if (index >= 0 && index < mTextureItems.size()) {
        mTextureItems[index]->site = site;
        mTextureItems[index]->channel = channel;
    } else {
        return false;
    }
    setBottomText(UCScreenBottomMenu::MODE, QString());
    return true;
}

UC_TILE_TEMPLATE
int UC_TILE::getTextureWidth()
{
    const int n = mTextureItems.size();
    int width = 0;
    if (mPanoramaType == IDPWidget::PANORAMA_HORIZONTAL) {
        for (const TEXTURE_ITEM* item : mTextureItems)
            width += item->image.sourceWidth;
    } else if (mPanoramaType == IDPWidget::PANORAMA_VERTICAL) {
        for (const TEXTURE_ITEM* item : mTextureItems)
            width = qMax(width, item->image.sourceWidth);
    } else if (mPanoramaType == IDPWidget::PANORAMA_QUAD && n == 4) {
        width = qMax(mTextureItems[0]->image.sourceWidth + mTextureItems[1]->image.sourceWidth,
                     mTextureItems[2]->image.sourceWidth + mTextureItems[3]->image.sourceWidth);
    }
    mComposedWidth = width;
    return width;
}

UC_TILE_TEMPLATE
int UC_TILE::getTextureHeight()
{
    const int n = mTextureItems.size();
    int height = 0;
    if (mPanoramaType == IDPWidget::PANORAMA_HORIZONTAL) {
        for (const TEXTURE_ITEM* item : mTextureItems)
            height = qMax(height, item->image.sourceHeight);
    } else if (mPanoramaType == IDPWidget::PANORAMA_VERTICAL) {
        for (const TEXTURE_ITEM* item : mTextureItems)
            height += item->image.sourceHeight;
    } else if (mPanoramaType == IDPWidget::PANORAMA_QUAD && n == 4) {
        height = qMax(mTextureItems[0]->image.sourceHeight + mTextureItems[2]->image.sourceHeight,
                      mTextureItems[1]->image.sourceHeight + mTextureItems[3]->image.sourceHeight);
    }
    mComposedHeight = height;
    return height;
}

UC_TILE_TEMPLATE
TEXTURE_ITEM* UC_TILE::findTarget(ISite* site, int channel, int& index)
{
    const QList<TEXTURE_ITEM*> items = mTextureItems;
    TEXTURE_ITEM* target = nullptr;
    index = -1;
    if (!site && channel == -1) {
        if (!items.isEmpty()) {
            target = items.first();
            index = 0;
        }
        return target;
    }
    for (int i = 0; i < items.size(); ++i) {
        if (items[i]->site == site && items[i]->channel == channel) {
            target = items[i];
            index = i;
        }
    }
    return target;
}

UC_TILE_TEMPLATE
bool UC_TILE::takesPicture(const TEXTURE_ITEM* target, ISite* site, int channel)
{
    const bool blank = !site && channel == -1;
    if (target->image.updated && (!blank || !mShowingBlank))
        return false;
    if (mSeekPending && !blank)
        return false;
    if (!blank)
        mShowingBlank = false;
    return true;
}

UC_TILE_TEMPLATE
void UC_TILE::storePicture(QImage& slot, const unsigned char* rgba, int width, int height)
{
    if (!rgba || width <= 0 || height <= 0) {
        slot = QImage();
        return;
    }
    // A picture of the same size goes into the memory of the one before: a new 8 MB image for
    // every 1080p picture costs more in fresh pages than the copy itself.
    if (slot.width() == width && slot.height() == height && slot.format() == QImage::Format_RGBA8888
        && slot.bytesPerLine() == width * 4) {
        std::memcpy(slot.bits(), rgba, size_t(width) * size_t(height) * 4);
        return;
    }
    slot = QImage(rgba, width, height, width * 4, QImage::Format_RGBA8888).copy();
}

UC_TILE_TEMPLATE
void UC_TILE::storeItemState(TEXTURE_ITEM* item, int width, int height, int date, int time, int sourceWidth,
                             int sourceHeight)
{
    item->image.updated = true;
    item->date = date;
    item->time = time;
    item->image.width = width;
    item->image.height = height;
    item->image.sourceWidth = sourceWidth;
    item->image.sourceHeight = sourceHeight;
}

UC_TILE_TEMPLATE
void UC_TILE::storeBuffer(TEXTURE_ITEM* item, const unsigned char* rgba, int width, int height)
{
    UPDATE_IMAGE& image = item->image;
    const size_t bytes = rgba && width > 0 && height > 0 ? size_t(width) * size_t(height) * 4 : 0;
    if (image.buffer.size() != bytes || image.width != width || image.height != height)
        image.buffer.assign(bytes, 0);
    if (bytes)
        std::memcpy(image.buffer.data(), rgba, bytes);
}

UC_TILE_TEMPLATE
void UC_TILE::clearEndOfData()
{
    if (!mEndOfData)
        return;
    mEndOfData = false;
    emit self()->signalEndOfData(self(), false);
}

UC_TILE_TEMPLATE
int UC_TILE::uploadImage(unsigned char* rgba, int width, int height, long long, ISite* site, int channel, int date,
                         int time, int sourceWidth, int sourceHeight)
{
    if (!mShowingBlank && mStopDisplay)
        return -1;

    QMutexLocker textures(&mTextureLock);
    int targetIndex = -1;
    TEXTURE_ITEM* target = findTarget(site, channel, targetIndex);
    if (!target)
        return -1;
    // One picture per item between two ticks; blank uploads always pass. A picture within the
    // tick of a blank was on its way before it (a seek's): the tile stays blank.
    if (!takesPicture(target, site, channel))
        return targetIndex;

    if (mDirectPictureMode) {
        QMutexLocker pictures(&mPictureLock);
        // The blank is shared, not copied: every tile shows it after each seek.
        if (target->pictureIndex >= 0 && target->pictureIndex < mPictures.size()) {
            if (rgba && rgba == mBlankPicture.constBits())
                mPictures[target->pictureIndex] = mBlankPicture;
            else
                storePicture(mPictures[target->pictureIndex], rgba, width, height);
        }
    } else {
        storeBuffer(target, rgba, width, height);
    }
    storeItemState(target, width, height, date, time, sourceWidth, sourceHeight);
    clearEndOfData();
    return targetIndex;
}

UC_TILE_TEMPLATE
int UC_TILE::uploadImage(PUSHVIDEO* frame)
{
    if (!frame)
        return -1;
    if (frame->thermal == 0) {
        const int result = uploadImage(frame->image, frame->width, frame->height, 0, frame->site, frame->channel,
                                       frame->date, frame->time, frame->streamWidth, frame->streamHeight);
        if constexpr (Tile::kAnalysisEvents) {
            if (result >= 0 && configuration.MOTION_ON)
                self()->setMotionDetection(!frame->motionRects.empty(), frame->date, frame->time);
        }
        return result;
    }
    if (frame->thermal == 1) {
        if (mWidgetType == IDPWidget::WIDGET_PANORAMA)
            return -1;
        if (frame->site != getISitePtr(0) || frame->channel != getChannel(0))
            return -1;
        if (frame->image && frame->width > 0 && frame->height > 0)
            mOverlayPicture = QImage(frame->image, frame->width, frame->height, frame->width * 4,
                                     QImage::Format_RGBA8888)
                                  .copy();
        else
            mOverlayPicture = QImage();
        for (int i = 0; i < 4; ++i)
            mOverlayMargin[i] = float(frame->overlayArea[i]);
        return 0;
    }
    return -1;
}

UC_TILE_TEMPLATE
bool UC_TILE::countFrame(int time)
{
    if (time == mLastPictureSecond) {
        ++mFrameCounter;
        return false;
    }
    mFps = mFrameCounter;
    mFrameCounter = 1;
    mLastPictureSecond = time;
    return true;
}

UC_TILE_TEMPLATE
void UC_TILE::blinkEventText()
{
    if (!mTopMenu || configuration.getOEMString(-1).contains(QLatin1String("vorn"), Qt::CaseSensitive))
        return;
    const QString event = mTopMenu->getText(UCScreenMenu::LIVE_EVENT);
    if (event.contains(QCoreApplication::translate("UCTileWidget", "Motion"))
        || event.contains(QCoreApplication::translate("UCTileWidget", "Sensor")))
        mTopMenu->setVisible(UCScreenMenu::LIVE_EVENT, !mTopMenu->isVisible(UCScreenMenu::LIVE_EVENT));
}

UC_TILE_TEMPLATE
void UC_TILE::noteIdleTick()
{
    if (mPlaybackMode == 1) {
        if (!mEndOfData)
            setBottomText(UCScreenBottomMenu::MODE, QCoreApplication::translate("UCTileWidget", "No Data"));
    } else {
        setBottomText(UCScreenBottomMenu::MODE, QCoreApplication::translate("UCTileWidget", "Waiting for frames.."));
    }
}

UC_TILE_TEMPLATE
void UC_TILE::advanceGlow()
{
    if (configuration.AI_EX_ALL_DISPLAY_OFF)
        return;
    if (mGlowPhase < 25 || mGlowPhase > 128)
        mGlowPhase = 25;
    if (mFps == 0)
        mFps = 1;
    mGlowPhase += 30.0f / float(mFps);
    update();
}

UC_TILE_TEMPLATE
void UC_TILE::checkUploadImage()
{
    endSeekTick();
    const QList<TEXTURE_ITEM*> items = mTextureItems;
    bool somethingToShow = false;
    for (TEXTURE_ITEM* item : items) {
        if (mDirectPictureMode && item->image.updated) {
            item->image.updated = false;
            mEndOfData = false;
            mIdleTicks = 0;
            if (countFrame(item->time))
                blinkEventText();
            somethingToShow = true;
        } else if (!mDirectPictureMode && item->image.updated) {
            // An empty picture is taken too: left pending, it would block every later one.
            mEndOfData = false;
            mIdleTicks = 0;
            self()->updateTexture(&item->image);
            countFrame(item->time);
            somethingToShow = true;
        } else if (!mShowingBlank && !mSiteHeld) {
            if (mIdleTicks++ >= IDLE_TICK_LIMIT) {
                noteIdleTick();
                mIdleTicks = 0;
                somethingToShow = true;
            }
        }
    }
    if (somethingToShow)
        advanceGlow();
}

UC_TILE_TEMPLATE
void UC_TILE::updateTextures()
{
    const QList<TEXTURE_ITEM*> items = mTextureItems;
    for (TEXTURE_ITEM* item : items)
        self()->updateTexture(&item->image);
}

UC_TILE_TEMPLATE
void UC_TILE::updateTexture(UPDATE_IMAGE* image)
{
    if (!image || !image->updated)
        return;
    const size_t bytes = size_t(qMax(image->width, 0)) * size_t(qMax(image->height, 0)) * 4;
    const bool whole = bytes && image->buffer.size() >= bytes;
    {
        QMutexLocker pictures(&mPictureLock);
        if (image->pictureIndex >= 0 && image->pictureIndex < mPictures.size())
            storePicture(mPictures[image->pictureIndex], whole ? image->buffer.data() : nullptr, image->width,
                         image->height);
    }
    image->updated = false;
}

UC_TILE_TEMPLATE
void UC_TILE::uploadBlank(bool clearTexts)
{
    if (clearTexts) {
        mShowingBlank = true;
        setBottomText(UCScreenBottomMenu::DATETIME, QString());
        setBottomText(UCScreenBottomMenu::RESOLUTION, QString());
        if (mPlaybackMode == 1)
            setBottomText(UCScreenBottomMenu::MODE, QCoreApplication::translate("UCTileWidget", "No Data"));
    }
    if (!mShowingBlank || (mStopDisplay && !clearTexts))
        return;
    self()->uploadImage(const_cast<unsigned char*>(mBlankPicture.constBits()), mBlankPicture.width(),
                        mBlankPicture.height(), 0, nullptr, -1, 0, 0, 0, 0);
    update();
}

UC_TILE_TEMPLATE
void UC_TILE::awaitSeek()
{
    QMutexLocker textures(&mTextureLock);
    // The quiet stretch that says "No Data" counts from the seek, so only a target without
    // pictures says so.
    mIdleTicks = 0;
    mSeekPending = true;
    // The picture stays; its time is no longer the play time.
    for (TEXTURE_ITEM* item : qAsConst(mTextureItems)) {
        item->date = 0;
        item->time = 0;
    }
}

UC_TILE_TEMPLATE
void UC_TILE::endSeekTick()
{
    QMutexLocker textures(&mTextureLock);
    mSeekPending = false;
}

UC_TILE_TEMPLATE
void UC_TILE::setClearColor(const QColor& color)
{
    mClearColor = color;
    update();
}

UC_TILE_TEMPLATE
QColor UC_TILE::setLineColor(QColor color)
{
    const QColor previous = mLineColor;
    mLineColor = color;
    return previous;
}

UC_TILE_TEMPLATE
void UC_TILE::setAlarmStatus(bool on)
{
    const unsigned char state = on ? 1 : 0;
    if (state == mAlarmStatus)
        return;
    mAlarmStatus = state;
    mAlarmChangeTime = QDateTime::currentDateTime();
}

UC_TILE_TEMPLATE
QImage UC_TILE::picture(int index) const
{
    QMutexLocker pictures(&mPictureLock);
    return index >= 0 && index < mPictures.size() ? mPictures[index] : QImage();
}
