// Painter tile: focus, drop highlight, playback look, screen states, show and hide, panels.
#include "NDWidget.h"

#include "TEXTURE_ITEM.h"
#include "UCScreenMenuSub.h"

#include "CConfiguration.h"

#include <QResizeEvent>
#include <QVBoxLayout>

// Keeps the focus, playback, full-screen, pop-up and visibility states and reports changes by
// signals. Resizes and visibility changes only start timers; slotRefresh and slotShowHideTimer do
// the slower follow-up once things settle. Full screen and pop-up each keep their own geometry to
// return to. The top bar, sub menu and drop highlight may be null, so they are tested before use.
void NDWidget::slotCaptureClicked()
{
    emit signalCapture(mDisplayFrame, this);
    if (mTopMenu)
        mTopMenu->setMenuVisible(false);
}

void NDWidget::slotPrintClicked()
{
    emit signalPrint(mDisplayFrame, this);
    if (mTopMenu)
        mTopMenu->setMenuVisible(false);
}

void NDWidget::slotCloseClicked()
{
    emit signalClose(this);
}

void NDWidget::slotPanelClicked()
{
    emit signalMousePress(this, false, false);
}

void NDWidget::slotRefresh()
{
    mRefreshTimer.stop();
    refreshEditors();
    resizePanels();
    // The point (-1, -1) stands for no pointer position, as this report comes from the refresh and
    // not from a mouse release.
    emit signalEndOfResize(QPoint(-1, -1), this);
    uploadBlank(false);
}

void NDWidget::slotShowHideTimer()
{
    mShowHideTimer.stop();
    // Reports the state at this moment: a hide followed by a show 50 ms later restarts the wait
    // and gives one signal, with true.
    emit signalShowHide(mShown, this);
    if (mShown)
        uploadBlank(false);
}

void NDWidget::slotPlayback(bool play)
{
    if (mPlaybackMode != 1)
        return;
    if (play)
        emit signalPlay();
    else
        emit signalPause();
    setPlaybackIcon(play);
}

void NDWidget::setFocused(bool on)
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
    // Any focus call resets the toggle, so the next toggleMenuVisible shows the bar.
    mTopMenuShown = false;
}

void NDWidget::drawDragEnd()
{
    if (mDropHighlight)
        mDropHighlight->hide();
}

void NDWidget::drawDragEnter()
{
    if (!mDropHighlight)
        return;
    // Sized at each enter, so it fits however the tile was resized since the last drag.
    mDropHighlight->QWidget::setGeometry(0, 0, width(), height());
    mDropHighlight->show();
    mDropHighlight->raise();
}

void NDWidget::drawDragLeave()
{
    if (mDropHighlight && mDropHighlight->isVisible())
        mDropHighlight->hide();
}

void NDWidget::toggleMenuVisible()
{
    if (!mTopMenu)
        return;
    mTopMenuShown = !mTopMenuShown;
    mTopMenu->setMenuVisible(mTopMenuShown);
}

void NDWidget::setPlaybackMode(bool on)
{
    // Done before the mode is passed on below, so that a newly made sub menu receives it too.
    if (on)
        createMenuSub(mLayout);
    else
        deleteMenuSub();
    mPlaybackMode = on ? 1 : 0;
    mLineColor = on ? QColor(Qt::darkGreen) : QColor(Qt::darkGray);
    if (mTopMenu)
        mTopMenu->setPlaybackMode(on);
    if (mMenuSub)
        mMenuSub->setPlayback(on);
    // Must follow the mPlaybackMode assignment, from which setFocused picks the unfocused colour.
    // For a focused tile it replaces the line colour just set.
    setFocused(mFocused);
    emit signalEndOfData(this, false);
}


bool NDWidget::isFullScreen()
{
    return mFullScreen;
}

void NDWidget::setFullScreen(bool on, QRect target)
{
    if (on) {
        // Read before the move. Call with true only from the normal size, as a second call would
        // save the enlarged rectangle as the place to return to.
        mFullRestoreGeometry = QWidget::geometry();
        mFullScreenGeometry = target;
        QWidget::setGeometry(target);
        raise();
    } else {
        QWidget::setGeometry(mFullRestoreGeometry);
    }
    mFullScreen = on;
}

void NDWidget::setFullScreenOneChannel(QRect rect)
{
    mFullScreen = true;
    // The return place equals the full-screen rectangle, so leaving full screen moves nothing
    // unless setFullRestoreGeometry is called in between.
    mFullRestoreGeometry = rect;
    mFullScreenGeometry = rect;
    QWidget::setGeometry(rect);
    raise();
}

bool NDWidget::isPopScreen()
{
    return mPopScreen;
}

void NDWidget::setPopScreen(bool on, QRect target)
{
    if (on) {
        mPopRestoreGeometry = QWidget::geometry();
        QWidget::setGeometry(target);
        raise();
    } else {
        QWidget::setGeometry(mPopRestoreGeometry);
    }
    mPopScreen = on;
}

void NDWidget::setRestoreGeometry()
{
    // The order matters when both are on: a 320 x 240 tile popped up to 640 x 480 and then made
    // full screen goes back to 640 x 480 here and to 320 x 240 in the next step.
    if (mFullScreen) {
        QWidget::setGeometry(mFullRestoreGeometry);
        mFullScreen = false;
    }
    if (mPopScreen) {
        QWidget::setGeometry(mPopRestoreGeometry);
        mPopScreen = false;
    }
}

void NDWidget::setPopRestoreGeometry(QRect rect)
{
    mPopRestoreGeometry = rect;
}

void NDWidget::setFullRestoreGeometry(QRect rect)
{
    mFullRestoreGeometry = rect;
}

QRect NDWidget::getFullScreenGeometry()
{
    return mFullScreenGeometry;
}

void NDWidget::setShowHide(bool show)
{
    QWidget::setVisible(show);
    // mShown is not changed here, so setShow and setHide still act on their own last state.
    mRefreshTimer.start(1000);
}

void NDWidget::setShow()
{
    // Set before the early return, so display resumes even on a tile that already counts as shown.
    mStopDisplay = false;
    if (mShown)
        return;
    show();
    mShown = true;
    mShowHideTimer.start(100);
}

void NDWidget::setHide()
{
    mStopDisplay = true;
    if (!mShown)
        return;
    hide();
    mShown = false;
    mShowHideTimer.start(100);
}

void NDWidget::resizeEvent(QResizeEvent* event)
{
    mTileWidth = float(width());
    mTileHeight = float(height());
    placeEditors();
    placeBottomMenu();
    if (mTopMenu) {
        const int h = mTopMenu->barHeight();
        mTopMenu->QWidget::setGeometry(0, h, width(), h);
        mTopMenu->resetTextRect();
    }
    resizePanels();
    // Each resize restarts the wait, so during a border drag the refresh comes only after the size
    // has been still for 1.5 seconds. A hidden tile starts no wait.
    if (QWidget::isVisible())
        mRefreshTimer.start(1500);
    QWidget::resizeEvent(event);
}

void NDWidget::enterEvent(QEvent* event)
{
    // Hovering shows the bar without touching mTopMenuShown, which follows toggles and focus calls
    // only.
    if (mTopMenu)
        mTopMenu->setMenuVisible(true);
    emit signalEnterEvent(this, event);
}

void NDWidget::leaveEvent(QEvent* event)
{
    if (mTopMenu)
        mTopMenu->setMenuVisible(false);
    if (mMenuSub)
        mMenuSub->setMenuVisible(false, false);
    mPlayCheckTimer.stop();
    emit signalLeaveEvent(this, event);
}
