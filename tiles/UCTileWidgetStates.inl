// Tile core: buttons, focus, drop highlight, playback look, screen states with their
// animations, show and hide.
#include "TEXTURE_ITEM.h"
#include "UCScreenMenuSub.h"

#include "CConfiguration.h"

#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QVBoxLayout>

UC_TILE_TEMPLATE
void UC_TILE::slotCaptureClicked()
{
    emit self()->signalCapture(mDisplayFrame, self());
    if (mTopMenu)
        mTopMenu->setMenuVisible(false);
}

UC_TILE_TEMPLATE
void UC_TILE::slotPrintClicked()
{
    emit self()->signalPrint(mDisplayFrame, self());
    if (mTopMenu)
        mTopMenu->setMenuVisible(false);
}

UC_TILE_TEMPLATE
void UC_TILE::slotCloseClicked()
{
    emit self()->signalClose(self());
}

UC_TILE_TEMPLATE
void UC_TILE::slotPanelClicked()
{
    emit self()->signalMousePress(self(), false, false);
}

UC_TILE_TEMPLATE
void UC_TILE::slotRefresh()
{
    mRefreshTimer.stop();
    self()->refreshEditors();
    resizePanels();
    emit self()->signalEndOfResize(QPoint(-1, -1), self());
    uploadBlank(false);
}

UC_TILE_TEMPLATE
void UC_TILE::slotShowHideTimer()
{
    mShowHideTimer.stop();
    emit self()->signalShowHide(mShown, self());
    if (mShown)
        uploadBlank(false);
}

UC_TILE_TEMPLATE
void UC_TILE::playbackClicked(bool play)
{
    if (mPlaybackMode != 1)
        return;
    if (play)
        emit self()->signalPlay();
    else
        emit self()->signalPause();
    setPlaybackIcon(play);
}

UC_TILE_TEMPLATE
void UC_TILE::setFocused(bool on)
{
    if (mDropHighlight)
        mDropHighlight->hide();
    if (on)
        mLineColor = configuration.getOEMString(-1).contains(QLatin1String("plovar"), Qt::CaseSensitive)
                         ? QColor(30, 230, 30, 255)
                         : QColor(255, 255, 0, 255);
    else
        mLineColor = mPlaybackMode == 1 ? QColor(Qt::darkGreen) : QColor(Qt::darkGray);
    update();
    mFocused = on;
    mTopMenuShown = false;
}

UC_TILE_TEMPLATE
void UC_TILE::drawDragEnd()
{
    if (mDropHighlight)
        mDropHighlight->hide();
}

UC_TILE_TEMPLATE
void UC_TILE::drawDragEnter()
{
    if (!mDropHighlight)
        return;
    mDropHighlight->QWidget::setGeometry(0, 0, width(), height());
    mDropHighlight->show();
    mDropHighlight->raise();
}

UC_TILE_TEMPLATE
void UC_TILE::drawDragLeave()
{
    if (mDropHighlight && mDropHighlight->isVisible())
        mDropHighlight->hide();
}

UC_TILE_TEMPLATE
void UC_TILE::toggleMenuVisible()
{
    if (!mTopMenu)
        return;
    mTopMenuShown = !mTopMenuShown;
    mTopMenu->setMenuVisible(mTopMenuShown);
}

UC_TILE_TEMPLATE
void UC_TILE::setPlaybackMode(bool on)
{
    if (on)
        self()->createMenuSub(mLayout);
    else
        deleteMenuSub();
    mPlaybackMode = on ? 1 : 0;
    mLineColor = on ? QColor(Qt::darkGreen) : QColor(Qt::darkGray);
    if (mTopMenu)
        mTopMenu->setPlaybackMode(on);
    setPlaybackIcon(on);
    setFocused(mFocused);
    emit self()->signalEndOfData(self(), false);
}

UC_TILE_TEMPLATE
void UC_TILE::startGeometryAnimation(QRect from, QRect to, QEasingCurve::Type easing)
{
    delete mGeometryAnimation;
    // A child of the tile, so whoever holds the tile can find and finish it.
    mGeometryAnimation = new QPropertyAnimation(this, "geometry", this);
    mGeometryAnimation->setDuration(SCREEN_ANIMATION_MS);
    mGeometryAnimation->setStartValue(from);
    mGeometryAnimation->setEndValue(to);
    mGeometryAnimation->setEasingCurve(easing);
    QObject::connect(mGeometryAnimation, &QPropertyAnimation::finished, this,
                     [this] { self()->slotAnimationFinished(); });
    // Kept when stopped: the next screen change or the destructor deletes it.
    mGeometryAnimation->start();
}

UC_TILE_TEMPLATE
void UC_TILE::setFullScreen(bool on, QRect target)
{
    if (on) {
        mFullRestoreGeometry = Base::geometry();
        mFullScreenGeometry = target;
        startGeometryAnimation(mFullRestoreGeometry, target, QEasingCurve::OutCubic);
        Base::raise();
    } else {
        slotZoomClicked(false);
        if (target.width() == 0 && target.height() == 0) {
            // Stopped first, or a running animation would carry the tile on to its old target.
            if (mGeometryAnimation)
                mGeometryAnimation->stop();
            Base::setGeometry(mFullRestoreGeometry);
        } else {
            startGeometryAnimation(target, mFullRestoreGeometry, QEasingCurve::OutCubic);
        }
    }
    mFullScreen = on;
}

UC_TILE_TEMPLATE
void UC_TILE::setFullScreenOneChannel(QRect rect)
{
    mFullScreen = true;
    mFullRestoreGeometry = rect;
    mFullScreenGeometry = rect;
    if (mTopMenu)
        mTopMenu->setMenuVisible(false);
    Base::setGeometry(rect);
    Base::raise();
}

UC_TILE_TEMPLATE
void UC_TILE::setPopScreen(bool on, QRect target)
{
    if (on) {
        mPopRestoreGeometry = Base::geometry();
        startGeometryAnimation(mPopRestoreGeometry, target, QEasingCurve::OutExpo);
        Base::raise();
    } else if (target.width() == 0 && target.height() == 0) {
        if (mGeometryAnimation)
            mGeometryAnimation->stop();
        Base::setGeometry(mPopRestoreGeometry);
    } else {
        startGeometryAnimation(target, mPopRestoreGeometry, QEasingCurve::OutExpo);
    }
    mPopScreen = on;
}

UC_TILE_TEMPLATE
void UC_TILE::setRestoreGeometry()
{
    if (mGeometryAnimation)
        mGeometryAnimation->stop();
    if (mFullScreen) {
        Base::setGeometry(mFullRestoreGeometry);
        mFullScreen = false;
    }
    if (mPopScreen) {
        Base::setGeometry(mPopRestoreGeometry);
        mPopScreen = false;
    }
}

UC_TILE_TEMPLATE
void UC_TILE::setShowHide(bool show)
{
    Base::setVisible(show);
    mRefreshTimer.start(1000);
}

UC_TILE_TEMPLATE
void UC_TILE::setShow()
{
    mStopDisplay = false;
    if (mShown)
        return;
    Base::show();
    mShown = true;
    mShowHideTimer.start(100);
}

UC_TILE_TEMPLATE
void UC_TILE::setHide()
{
    mStopDisplay = true;
    if (!mShown)
        return;
    Base::hide();
    mShown = false;
    mShowHideTimer.start(100);
}

UC_TILE_TEMPLATE
void UC_TILE::resizeEvent(QResizeEvent* event)
{
    mTileWidth = float(width());
    mTileHeight = float(height());
    self()->placeEditors();
    placeBottomMenu();
    placeTopMenu();
    resizePanels();
    if (Base::isVisible())
        mRefreshTimer.start(1500);
    Base::resizeEvent(event);
}

UC_TILE_TEMPLATE
void UC_TILE::enterEvent(QEvent* event)
{
    if (mTopMenu)
        mTopMenu->setMenuVisible(true);
    emit self()->signalEnterEvent(self(), event);
}

UC_TILE_TEMPLATE
void UC_TILE::leaveEvent(QEvent* event)
{
    if (mTopMenu)
        mTopMenu->setMenuVisible(false);
    if (mMenuSub)
        mMenuSub->setMenuVisible(false, false);
    mPlayCheckTimer.stop();
    emit self()->signalLeaveEvent(self(), event);
}
