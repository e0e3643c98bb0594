// The three bars over the display tabs: what the tabs are told about them, and the left bar's
// edge that the mouse drags.
#include "Vantor.h"
#include "ui_Vantor.h"

bool Vantor::slotLeftBarVisible() { return mLeftBarVisible; }
bool Vantor::slotRightBarVisible() { return mRightBarVisible; }
bool Vantor::slotBottomBarVisible() { return mBottomBarVisible; }
bool Vantor::slotCalendarVisible() { return mCalendarVisible; }
bool Vantor::slotFileTreeVisible() { return mFileTreeVisible; }
bool Vantor::slotPTZBarVisible() { return mPTZBarVisible; }
QRect Vantor::slotLeftBarGeometry() { return ui->wgLeftBar->geometry(); }
QRect Vantor::slotRightBarGeometry() { return ui->wgRightBar->geometry(); }
QRect Vantor::slotBottomBarGeometry() { return ui->wgBottomBar->geometry(); }

bool Vantor::hitTestLeftBar(QPoint global)
{
    const QPoint edge = ui->wgLeftBarContent->mapToGlobal(ui->wgLeftBarContent->rect().topRight());
    QWidget* toggle = ui->pbShowHideLeftBar;
    const int toggleTop = toggle->mapToGlobal(QPoint(0, 0)).y();
    const int toggleBottom = toggle->mapToGlobal(QPoint(0, toggle->height() - 1)).y();
    return global.x() >= edge.x() - 8 && global.x() <= edge.x() + 8
           && (global.y() < toggleTop || global.y() > toggleBottom);
}

bool Vantor::resizeLeftBar(QPoint pos)
{
    const QRect bar = ui->wgLeftBar->geometry();
    const int right = pos.x() + mLeftBarResizeOffset;
    const int barWidth = right - bar.left() + 1;
    if (barWidth > width() / 2 || barWidth < 20 || !mLeftBarVisible)
        return false;
    ui->wgLeftBar->setGeometry(bar.left(), bar.top(), barWidth, bar.height());
    // Not yet offered by the display tab: fitDisplay(nullptr, QEasingCurve::OutCubic) on every tab.
    return true;
}

// Still to come with the bars: the toggles with their animations and the layout pass that
// places bars, panel and grips on every resize.
void Vantor::slotShowHideLeftbar(bool) {}
void Vantor::slotShowHideRightbar(bool) {}
void Vantor::slotShowHideBottombar(bool) {}

void Vantor::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
}

void Vantor::slotResizeEndTimer()
{
    mResizeEndTimer.stop();
}
