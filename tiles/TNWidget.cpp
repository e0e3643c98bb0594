// Reduced tile: construction, the core instantiated for it and what it does differently.
#include "TNWidget.h"

#include "TEXTURE_ITEM.h"
#include "UCTileWidgetImpl.h"

#include <QPaintEvent>
#include <QPainter>

// Implements a tile drawn with QPainter on top of the shared core, whose code for this class is
// instantiated here. Pictures come in through uploadImage, checkUploadImage turns new arrivals
// into one repaint request, and paintEvent draws the pictures first and the bars and frame over
// them. Playback slots emit their signals only in playback mode, and connectRelays ties those
// signals to the object above the display tab.
template class UCTileWidget<QWidget, TNWidget>;

int TNWidget::mResizeMargin = 10;
int TNWidget::mWebViewLeftMargin = 16;
int TNWidget::mWebViewTopMargin = 32;

TNWidget::TNWidget(QMainWindow* mainWindow, IDPWidget::DISPLAY_TYPE type, IDPWidget::WIDGET_TYPE widgetType,
                   QWidget* parent, IDPWidget::PANORAMA_TYPE panorama, int count)
    : TNWidgetCore(mainWindow, type, widgetType, parent, panorama)
{
    // Called here and not from the core's constructor, because only now are this class's members
    // built and its overrides in force.
    initTile(count);
}

TNWidget::~TNWidget()
{
    clearTextureItem();
    // The widget is owned by mOwnDragRect, which deletes it after this body but before the core's
    // destructor runs; clearing the pointer leaves the core nothing dangling.
    mDragRectWidget = nullptr;
}

void TNWidget::createEditors()
{
    // Created without a parent, so the unique_ptr is the sole owner and mDragRectWidget only
    // borrows it.
    mOwnDragRect = std::make_unique<DragRectWidget>(nullptr);
    mDragRectWidget = mOwnDragRect.get();
}

void TNWidget::placeEditors()
{
    if (mMenuSub)
        mMenuSub->setIconSize(QSize(0, 0));
}

void TNWidget::connectRelays()
{
    using TileConnections::connectIfDeclared;
    // The object that holds the display tab; in the player it has none of these slots.
    QObject* holder = mDisplayFrame ? mDisplayFrame->parent() : nullptr;
    // SIGNAL and SLOT match by text at run time, which lets the receiver be a plain QObject whose
    // class is not known here. A changed name or parameter type on either side therefore gives no
    // compile error.
    connectIfDeclared(this, SIGNAL(signalRW()), holder, SLOT(slotPlaybackRW()));
    connectIfDeclared(this, SIGNAL(signalBFrame()), holder, SLOT(slotPlaybackBFrame()));
    connectIfDeclared(this, SIGNAL(signalPlay()), holder, SLOT(slotPlaybackPlay()));
    // Play and pause go to the same slot.
    connectIfDeclared(this, SIGNAL(signalPause()), holder, SLOT(slotPlaybackPlay()));
    connectIfDeclared(this, SIGNAL(signalFFrame()), holder, SLOT(slotPlaybackFFrame()));
    connectIfDeclared(this, SIGNAL(signalFF()), holder, SLOT(slotPlaybackFF()));
    connectIfDeclared(this, SIGNAL(signalBack10Sec()), holder, SLOT(slotPBBack10Sec()));
    connectIfDeclared(this, SIGNAL(signalFwd10Sec()), holder, SLOT(slotPBFwd10Sec()));
    connectIfDeclared(this, SIGNAL(signalVideoRec()), holder, SLOT(slotChannelExport()));
    connectIfDeclared(this, SIGNAL(signalPrint(QWidget*, IDPWidget*)), holder,
                      SLOT(slotPrintClicked(QWidget*, IDPWidget*)));
    connectIfDeclared(this, SIGNAL(signalCapture(QWidget*, IDPWidget*)), holder,
                      SLOT(slotCaptureClicked(QWidget*, IDPWidget*)));
    // Closing goes to the display tab itself, not to its parent.
    connectIfDeclared(this, SIGNAL(signalClose(IDPWidget*)), mDisplayFrame, SLOT(slotCloseClicked(IDPWidget*)));
}

QString TNWidget::cpuText(double percent) const
{
    // The cast cuts off the fraction: 99.9 shows as 99%.
    return QString::number(int(percent)) + QLatin1Char('%');
}

void TNWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPictures(painter, false);
    // Ending and beginning again resets the painter, so no pen, clip or transform left by the
    // pictures affects the bars and the frame.
    painter.end();
    painter.begin(this);
    paintBarsAndFrame(painter, mFocused ? 6 : 3);
    painter.end();
}

void TNWidget::checkUploadImage()
{
    // The copied list keeps the loop valid if mTextureItems changes meanwhile; it does not keep
    // the items themselves alive.
    const QList<TEXTURE_ITEM*> items = mTextureItems;
    bool newPicture = false;
    for (TEXTURE_ITEM* item : items) {
        // In direct mode the flag alone marks a new picture; otherwise its pixels must also be
        // waiting in the buffer.
        const bool direct = mDirectPictureMode && item->image.updated;
        const bool buffered = !mDirectPictureMode && item->image.updated && !item->image.buffer.empty();
        // Idle items share one counter, so two of them add 2 per call. It runs up to 500, restarts
        // at 0, and goes back to 0 with any new picture.
        if (!direct && !buffered) {
            // Counted, never shown: the reduced tile has no waiting text.
            if (!mShowingBlank)
                mIdleTicks = mIdleTicks >= 500 ? 0 : mIdleTicks + 1;
            continue;
        }
        mEndOfData = false;
        mIdleTicks = 0;
        // Nothing else on the direct path clears the flag in this loop; left set, the same picture
        // would count again at the next call.
        if (direct)
            item->image.updated = false;
        else
            updateTexture(&item->image);
        // countFrame stands first so that it runs in both modes; with the operands swapped,
        // buffered pictures would not be counted.
        if (countFrame(item->time) && direct)
            blinkEventText();
        newPicture = true;
    }
    if (newPicture)
        update();
}

int TNWidget::uploadImage(PUSHVIDEO* frame)
{
    // Every kind is taken as a picture of its site and channel; no motion detection here.
    if (!frame)
        return -1;
    return uploadImage(frame->image, frame->width, frame->height, 0, frame->site, frame->channel, frame->date,
                       frame->time, frame->streamWidth, frame->streamHeight);
}

void TNWidget::resizeEvent(QResizeEvent* event)
{
    // Set before the core handles the resize, so the core sees the new value. Both sides must
    // exceed the main stream: 1280 x 720 in a tile of 1920 x 700 is not large.
    mLarge = mMainStreamWidth < event->size().width() && mMainStreamHeight < event->size().height();
    TNWidgetCore::resizeEvent(event);
}

void TNWidget::setShow()
{
    // A repeated call must not start the timer again; setHide has the matching test.
    if (mShown)
        return;
    mStopDisplay = false;
    show();
    mShown = true;
    mShowHideTimer.start(100);
}

void TNWidget::setHide()
{
    if (!mShown)
        return;
    // Set before hiding, just as setShow clears it before showing.
    mStopDisplay = true;
    hide();
    mShown = false;
    mShowHideTimer.start(100);
}

void TNWidget::createPTZController(QVBoxLayout* layout)
{
    // The row belongs to the layout; the tile does not keep it.
    buildPTZRow(layout);
}

void TNWidget::slotPTZClicked(bool on)
{
    mPTZMode = on;
    if (mTopMenu)
        mTopMenu->setPtzChecked(on);
    if (mPTZPanel) {
        if (on) {
            mPTZPanel->show();
            const int w = width();
            const int h = height();
            // Worked out again from the current size, by the same rule as in resizeEvent, because
            // it selects the values passed for placing the panel.
            mLarge = mMainStreamWidth < w && mMainStreamHeight < h;
            if (mLarge)
                placePTZPanel(w, h, 6, 6);
            else
                placePTZPanel(w, h, 3, 3);
        } else {
            mPTZPanel->hide();
        }
    }
    if (mBottomMenu) {
        mBottomMenu->setVisible(UCScreenBottomMenu::PTZ, on);
        mBottomMenu->setText(UCScreenBottomMenu::PTZ, QCoreApplication::translate("UCTileWidget", "PTZ"));
    }
}

void TNWidget::slotPtzSignal(int direction, int, bool pressed)
{
    // Eight directions only: the panel's zoom buttons send no command.
    emit signalPtzControl(getChannel(0), PTZCMD::CMD(ptzCommand(direction, pressed, 8)));
}

void TNWidget::slotSelectionAreaClicked(bool on)
{
    // Only the button's state follows; this tile has no grid editor to open.
    if (mTopMenu)
        mTopMenu->setSelectionAreaChecked(on);
}

void TNWidget::enterEvent(QEvent* event)
{
    emit signalEnterEvent(this, event);
}

void TNWidget::toggleMenuVisible()
{
    // Only the change to hidden touches the menu. The change back flips the flag alone, so the
    // buttons stay hidden.
    if (mTopMenuShown && mTopMenu)
        mTopMenu->setMenuVisible(false);
    mTopMenuShown = !mTopMenuShown;
}

void TNWidget::setTopBkColor(QColor color)
{
    if (!mTopMenu)
        return;
    // Fully transparent black is replaced by a reddish tint in playback mode 1; other colours pass
    // unchanged.
    if (color == QColor(0, 0, 0, 0) && mPlaybackMode == 1)
        color = QColor(130, 50, 50, 140);
    mTopMenu->setBkColor(color);
}

void TNWidget::setBottomText(UCScreenBottomMenu::POSITION pos, QString text)
{
    if (mBottomMenu)
        mBottomMenu->setText(pos, text);
}

void TNWidget::setAlarmStatus(bool on)
{
    mAlarmStatus = on ? 1 : 0;
}

void TNWidget::slotRW()
{
    // Outside playback mode the request is dropped silently, as in the three slots that follow.
    if (isPlaybackMode())
        emit signalRW();
}

void TNWidget::slotBFrame()
{
    if (isPlaybackMode())
        emit signalBFrame();
}

void TNWidget::slotFFrame()
{
    if (isPlaybackMode())
        emit signalFFrame();
}

void TNWidget::slotFF()
{
    if (isPlaybackMode())
        emit signalFF();
}
