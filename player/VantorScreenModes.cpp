// Commands on the focused tab's grid from the right bar and the display menu, the full layout and
// the sequences.
#include "Vantor.h"
#include "ui_Vantor.h"

#include "CConfiguration.h"
#include "IDPWidget.h"
#include "UCDisplayFrame.h"
#include "UCTimeTableGraphicsView.h"

#include <QAction>
#include <QKeyEvent>
#include <QTabBar>

void Vantor::slotClickScreenMode()
{
    if (!mCurrentDisplay)
        return;
    const QObject* from = sender();
    int count = 0;
    if (from == ui->pbLayout1 || from == mActScreen1)
        count = 1;
    else if (from == ui->pbLayout4 || from == mActScreen4)
        count = 4;
    else if (from == ui->pbLayout9 || from == mActScreen9)
        count = 9;
    else if (from == ui->pbLayout16 || from == mActScreen16)
        count = 16;
    if (count)
        mCurrentDisplay->setScreenMode(count);
}

void Vantor::slotClickScreenModeNP()
{
    if (!mCurrentDisplay)
        return;
    if (sender() == ui->pbPrevious)
        mCurrentDisplay->setScreenModeNP(1, false);
    else if (sender() == ui->pbNext)
        mCurrentDisplay->setScreenModeNP(2, false);
}

void Vantor::slotRelocate()
{
    if (mCurrentDisplay)
        mCurrentDisplay->relocate();
}

void Vantor::slotLayoutRollBack()
{
    if (mCurrentDisplay)
        mCurrentDisplay->layoutRollBack();
}

void Vantor::slotCloseSelectedChannels()
{
    if (mCurrentDisplay)
        mCurrentDisplay->closeSelectedChannels();
}

void Vantor::slotDoubleClickOnView(UCDisplayFrame* tab, IDPWidget* view)
{
    if (!tab || !view)
        return;
    // The view lives in the tab: the area the bars leave is taken in the tab's coordinates.
    QRect r = tab->rect();
    int barWidth = 0;
    int barHeight = 0;
    tab->getLayoutTabWeight(barWidth, barHeight);
    if (mLeftBarVisible)
        r.setLeft(mRightBarVisible ? r.left() + barWidth - (ui->wgRightBar->width() - 1) : r.left() + barWidth + 1);
    if (mBottomBarVisible)
        r.setBottom(r.bottom() - barHeight);
    // A collapsed bottom bar keeps its strip over the tab's last rows: the view ends above it.
    const int bottomBarTop = tab->mapFrom(this, ui->wgBottomBar->mapTo(this, QPoint(0, 0))).y();
    r.setBottom(qMin(r.bottom(), bottomBarTop - 1));
    if (view->isFullScreen()) {
        view->setFullScreen(false, r);
        tab->setGlwidgetStopDisplay(false, view);
    } else {
        tab->clearPopWidgets();
        view->setFullScreen(true, r);
        tab->setGlwidgetStopDisplay(true, view);
    }
}

void Vantor::slotLayoutFullMode(bool _checked)
{
    const QPoint corner(geometry().right() - 50, geometry().top());
    if (_checked) {
        mFullScreenTimer.start(5000);
        // Kept for the way back: the user's bars and window size, not all of them hidden.
        mBeforeFullLayout = {mLeftBarVisible, mRightBarVisible, mBottomBarVisible, mMaximized, true};
        mLeftBarVisible = mRightBarVisible = mBottomBarVisible = false;
        mCalendarVisible = mFileTreeVisible = false;
        ui->pbShowHideLeftBar->setIcon(QIcon(barIcon("hidden_bt_left_p.png", true)));
        ui->pbShowHideRightBar->setIcon(QIcon(barIcon("rignt_menu_hid.png", true)));
        if (!mMaximized)
            slotShowMaximize(corner, false);
    } else {
        mFullScreenTimer.stop();
        endCursorOverride();
        const BarsBeforeFullLayout before = mBeforeFullLayout;
        mBeforeFullLayout = {};
        if (mMaximized && !(before.valid && before.maximized))
            slotShowMaximize(corner, false);
        if (ui->wgTopBar->isHidden())
            ui->wgTopBar->show();
        if (before.valid) {
            mLeftBarVisible = before.left;
            mRightBarVisible = before.right;
            mBottomBarVisible = before.bottom;
            ui->pbShowHideLeftBar->setIcon(QIcon(barIcon(mLeftBarVisible ? "hidden_bt_left_nor.png" : "hidden_bt_left_p.png", !mLeftBarVisible)));
            ui->pbShowHideRightBar->setIcon(QIcon(barIcon(mRightBarVisible ? "rignt_menu.png" : "rignt_menu_hid.png", !mRightBarVisible)));
            if (mBottomBarVisible) {
                ui->pbShowHideBottomBar->setVisible(mBottomToggleShown);
                ui->pbShowHideBottomBar->setIcon(QIcon(barIcon("hidden_bt_bottom_nor.png", false)));
            }
            // The bars come back at once when the window keeps its size (no resize to place them).
            reArrangeUi();
        }
    }
    if (mCurrentDisplay)
        mCurrentDisplay->setFullLayout(_checked);
    // The grid takes the room of the hidden bars now, also when the window's size stays.
    refitCurrentTab();
    mResizeEndTimer.start(1000);
}

void Vantor::slotFullScreenTimer()
{
    mFullScreenTimer.stop();
    if (mMaximized && ui->pbLayoutFull->isChecked())
        overrideCursor(Qt::BlankCursor);
}

// Only Escape in the full layout means something; keys are not passed on.
void Vantor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && ui->pbLayoutFull->isChecked()) {
        ui->pbLayoutFull->setChecked(false);
        slotLayoutFullMode(false);
    }
}

void Vantor::startSequence(void (Vantor::*step)(), QAbstractButton* other)
{
    if (other->isChecked())
        other->setChecked(false);
    // One timer for both: the sequences exclude each other.
    disconnect(&mSequenceTimer, &QTimer::timeout, this, &Vantor::slotLayoutSequenceTimer);
    disconnect(&mSequenceTimer, &QTimer::timeout, this, &Vantor::slotTabSequenceTimer);
    connect(&mSequenceTimer, &QTimer::timeout, this, step);
    mSequenceTimer.start(configuration.SEQUENCE * 1000);
}

void Vantor::slotLayoutSequence(bool on)
{
    mSequenceTimer.stop();
    if (on)
        startSequence(&Vantor::slotLayoutSequenceTimer, ui->pbTabSequence);
}

void Vantor::slotTabSequence(bool on)
{
    mSequenceTimer.stop();
    if (on)
        startSequence(&Vantor::slotTabSequenceTimer, ui->pbLayoutSequence);
}

void Vantor::slotLayoutSequenceTimer()
{
    if (mCurrentDisplay)
        mCurrentDisplay->setScreenModeNP(2, true);
}

void Vantor::slotTabSequenceTimer()
{
    const int next = ui->tabbar->currentIndex() + 1;
    ui->tabbar->setCurrentIndex(next < ui->tabbar->count() ? next : 0);
}

void Vantor::slotCloseAll()
{
    const QList<UCDisplayFrame*> tabs = mDisplayFrames;
    for (UCDisplayFrame* tab : tabs)
        tab->closeAll();
    ui->timetableView->clear();
}

void Vantor::slotMovedTabHeader(int from, int to)
{
    emit ui->twDisplay->tabBar()->tabMoved(from, to);
    ui->twDisplay->setCurrentIndex(ui->tabbar->currentIndex());
}

void Vantor::slotCloseAllCurrentPage()
{
    if (mCurrentDisplay)
        mCurrentDisplay->closeAll();
    ui->timetableView->clear();
    emit signalLoadingDialogClose();
}
