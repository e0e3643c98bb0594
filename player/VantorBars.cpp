// The three bars over the display tabs: what the tabs are told about them, their toggles with the
// slide animations, the layout pass that places bars, go-to panel and grips on every resize, the
// left bar's edge that the mouse drags, and the end of a resize that stores the window rectangle.
#include "Vantor.h"
#include "ui_Vantor.h"

#include "CConfiguration.h"
#include "UCDisplayFrame.h"
#include "UCSizeGrip.h"
#include "UCWidgetUtility.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QSizeGrip>

// The visibility flags flip as soon as a toggle starts its slide, so during the slide they already
// tell the final state, while the geometry slots below return where the bar stands at that moment.
bool Vantor::slotLeftBarVisible() { return mLeftBarVisible; }
bool Vantor::slotRightBarVisible() { return mRightBarVisible; }
bool Vantor::slotBottomBarVisible() { return mBottomBarVisible; }
bool Vantor::slotCalendarVisible() { return mCalendarVisible; }
bool Vantor::slotFileTreeVisible() { return mFileTreeVisible; }
bool Vantor::slotPTZBarVisible() { return mPTZBarVisible; }
QRect Vantor::slotLeftBarGeometry() { return ui->wgLeftBar->geometry(); }
QRect Vantor::slotRightBarGeometry() { return ui->wgRightBar->geometry(); }
QRect Vantor::slotBottomBarGeometry() { return ui->wgBottomBar->geometry(); }

namespace {

// A rectangle from its corners, both inclusive.
QRect corners(int left, int top, int right, int bottom)
{
    // QRect counts both corners in, so the width is right - left + 1: corners(10, 0, W - 11, 3) is
    // W - 20 wide and 4 high.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

QString Vantor::barIcon(const char* name, bool hidden)
{
    // Only the icons of a hidden bar come from the skin's folder. Nothing separates the two parts
    // here, so skinFolder() has to bring its own slash.
    return QStringLiteral(":/OSTREL/images/%1%2").arg(hidden ? skinFolder() : QString(), QLatin1String(name));
}

// Returns the animation unstarted. The caller either starts it with DeleteWhenStopped or adds it
// to a group, which then owns it; until then the window is its parent. The property must be a Qt
// property of the target whose type matches both values, such as "geometry" with QRect or "pos"
// with QPoint.
QPropertyAnimation* Vantor::barAnimation(QWidget* target, const char* property, const QVariant& from,
                                         const QVariant& to, int ms, QEasingCurve::Type easing)
{
    auto* animation = new QPropertyAnimation(target, property, this);
    animation->setDuration(ms);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(easing);
    return animation;
}

void Vantor::refitCurrentTab()
{
    auto* tab = qobject_cast<UCDisplayFrame*>(ui->twDisplay->currentWidget());
    // A tab zoomed with the wheel keeps its zoom.
    if (tab && !tab->isLayoutZoomed())
        tab->fitDisplay(nullptr, QEasingCurve::OutCubic);
}

bool Vantor::hitTestLeftBar(QPoint global)
{
    // topRight() is the last column inside the content, and the zone reaches 8 pixels to either
    // side: with the edge at x 300, 292 to 308 hit. The rows of the toggle button are left out, so
    // that a press there stays a click and does not begin a drag.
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
    // The offset keeps the edge at the same distance from the mouse during the drag: with the bar
    // at left 0, pos.x 295 and an offset of 4, right is 299 and the width 300. The position has to
    // be in the coordinates of the bar's parent, like the geometry it is combined with.
    const int right = pos.x() + mLeftBarResizeOffset;
    const int barWidth = right - bar.left() + 1;
    // A width out of range is refused, not clamped, so the bar keeps the last accepted one. In a
    // window 1000 wide, 500 is taken and 501 is not.
    if (barWidth > width() / 2 || barWidth < 20 || !mLeftBarVisible)
        return false;
    ui->wgLeftBar->setGeometry(bar.left(), bar.top(), barWidth, bar.height());
    // Every tab is refitted, not just the current one, and tabs zoomed with the wheel are
    // included, unlike in refitCurrentTab.
    for (UCDisplayFrame* tab : qAsConst(mDisplayFrames))
        tab->fitDisplay(nullptr, QEasingCurve::OutCubic);
    return true;
}

// Height that the left bar must leave free at the bottom. A hidden bottom bar reserves nothing,
// whatever the panel flags say. The go-to panel takes precedence over the file tree, so the two
// are never added together: a bar of 80 with a panel of 220 gives 300.
int Vantor::reservedBottom(bool withFileTree) const
{
    if (!mBottomBarVisible)
        return 0;
    int r = ui->wgBottomBar->height();
    if (mCalendarVisible)
        r += ui->wgGoto->height();
    else if (withFileTree && mFileTreeVisible)
        r += ui->wgFileTree->height();
    return r;
}

// Places everything at once, without animation, from the visibility flags and the current window
// size. A slide that is still running keeps the target of the old size; slotResizeEndTimer repeats
// this pass a second after the last resize, when a 500 ms slide begun before it is over.
void Vantor::reArrangeUi()
{
    const int W = width();
    const int H = height();
    const int topBar = ui->wgTopBar->height();
    const int topY = ui->wgTopBar->y();
    const int r = reservedBottom(true);

    QWidget* left = ui->wgLeftBar;
    const int toggleWidth = ui->pbShowHideLeftBar->width();
    // The height comes out as H - topBar - r - 2, the same formula slotShowHideBottombar uses:
    // with H 800, a top bar of 40 and r 80 it is 678.
    if (mLeftBarVisible)
        left->setGeometry(corners(0, left->y(), left->width() - 1, left->y() + H - topBar - r - 3));
    else
        left->setGeometry(corners(toggleWidth - left->width(), topY + topBar, toggleWidth - 1, topY + H - 3));

    QWidget* right = ui->wgRightBar;
    // A hidden bar keeps its width and is pushed out until only its toggle remains inside the
    // window. slotShowHideRightbar recognises the hidden state by that overhang.
    const int rightX = mRightBarVisible ? W - right->width() : W - ui->pbShowHideRightBar->width();
    right->setGeometry(corners(rightX, right->y(), rightX + right->width() - 1, right->y() + H - topBar - 1));

    QWidget* bottom = ui->wgBottomBar;
    const int barHeight = bottom->height();
    if (mBottomBarVisible) {
        bottom->setGeometry(corners(0, H - barHeight, W - 1, H - 1));
    } else {
        // The hidden bar keeps its full height below the window edge: with H 800, a bar of 80 and
        // a toggle of 12, it covers rows 788 to 867 and only the toggle's 12 rows can be seen. The
        // toggle is shown here even if mBottomToggleShown is off, since it is what brings the bar
        // back.
        const int toggleHeight = ui->pbShowHideBottomBar->height();
        ui->pbShowHideBottomBar->show();
        ui->pbShowHideBottomBar->setIcon(QIcon(barIcon("hidden_bt_bottom_p.png", true)));
        bottom->setGeometry(corners(0, H - toggleHeight, W - 1, H - toggleHeight + barHeight - 1));
    }

    // Done after the bars have their places, because the panel is fitted to where the play
    // controls are now.
    if (mCalendarVisible)
        placeGotoPanel();
    else
        ui->wgGoto->hide();
    placeGrips();
}

void Vantor::placeGotoPanel()
{
    // Its bottom-right corner one pixel above the top-right corner of the play controls.
    const QPoint p = ui->wgBgPlayControl->mapTo(this, QPoint(0, 0));
    // With the controls at (600, 740) and 200 wide, a panel of 250 by 220 goes to (550, 520) and
    // covers columns 550 to 799 and rows 520 to 739.
    ui->wgGoto->move(p.x() + ui->wgBgPlayControl->width() - ui->wgGoto->width(), p.y() - ui->wgGoto->height());
}

void Vantor::placeGrips()
{
    // mTopGrip stands for all the grips: the others are used below without a test, so they have to
    // exist whenever it does.
    if (!mTopGrip)
        return;
    const int W = width();
    const int H = height();
    const int topBar = ui->wgTopBar->height();
    const struct {
        QWidget* grip;
        QRect rect;
        Qt::CursorShape cursor; // Qt::BitmapCursor: none set
    } grips[] = {
        {mTopGrip, corners(10, 0, W - 11, 3), Qt::SizeVerCursor},
        {mTopLeftGrip, corners(0, 0, 3, topBar - 1), Qt::BitmapCursor},
        {mLeftGrip, corners(0, 40, 3, H - 21), Qt::SizeHorCursor},
        {mRightGrip, corners(W - 4, 50, W - 1, H - 11), Qt::SizeHorCursor},
        {mBottomGrip, corners(40, H - 4, W - 61, H - 1), Qt::SizeVerCursor},
        {mBottomLeftGrip, corners(0, H - 10, 49, H - 1), Qt::SizeBDiagCursor},
        {mBottomRightGrip, corners(W - 50, H - 10, W - 1, H - 1), Qt::SizeFDiagCursor},
    };
    for (const auto& g : grips) {
        g.grip->setGeometry(g.rect);
        if (g.cursor != Qt::BitmapCursor)
            g.grip->setCursor(g.cursor);
        // Raised above the bars, which reach the same window edges and would take the mouse. Table
        // order decides overlaps: in columns 40 to 49 the bottom-left grip is raised after the
        // bottom one, so the diagonal resize wins there.
        g.grip->raise();
    }
}

void Vantor::slotShowHideLeftbar(bool _auto)
{
    QWidget* bar = ui->wgLeftBar;
    const int H = height();
    const int topBar = ui->wgTopBar->height();
    const int topY = ui->wgTopBar->y();
    const int r = reservedBottom(false);
    QRect target;
    // The direction follows from where the bar stands, not from the flag. A hidden bar lies at
    // toggleWidth - width, for example 12 - 300 = -288, so a negative x means it has to slide in.
    if (bar->x() < 0) {
        ui->pbShowHideLeftBar->setIcon(QIcon(barIcon("hidden_bt_left_nor.png", false)));
        target = corners(0, bar->y(), bar->width() - 1, bar->y() + H - topBar - r - 3);
        mLeftBarVisible = true;
    } else {
        ui->pbShowHideLeftBar->setIcon(QIcon(barIcon("hidden_bt_left_p.png", true)));
        const int toggleWidth = ui->pbShowHideLeftBar->width();
        target = corners(toggleWidth - bar->width(), topY + topBar, toggleWidth - 1, topY + H - 3 - r);
        mLeftBarVisible = false;
    }
    barAnimation(bar, "geometry", bar->geometry(), target, 500, QEasingCurve::OutBack)
        ->start(QAbstractAnimation::DeleteWhenStopped);
    // The flag is already flipped and the slide only just started, so a tab that asks during this
    // fit gets the new visibility but the old geometry.
    if (_auto)
        refitCurrentTab();
}

void Vantor::slotShowHideRightbar(bool _auto)
{
    QWidget* bar = ui->wgRightBar;
    const int W = width();
    QPoint target;
    // A bar that reaches past the right window edge counts as hidden: in a window 1200 wide, a bar
    // of 200 at x 1188 ends at 1388. Only the position is animated; the height is left to
    // reArrangeUi.
    if (W < bar->x() + bar->width()) {
        ui->pbShowHideRightBar->setIcon(QIcon(barIcon("rignt_menu.png", false)));
        target = QPoint(W - bar->width(), bar->y());
        mRightBarVisible = true;
    } else {
        ui->pbShowHideRightBar->setIcon(QIcon(barIcon("rignt_menu_hid.png", true)));
        target = QPoint(W - ui->pbShowHideRightBar->width(), bar->y());
        mRightBarVisible = false;
    }
    barAnimation(bar, "pos", bar->pos(), target, 500, QEasingCurve::OutBack)
        ->start(QAbstractAnimation::DeleteWhenStopped);
    if (_auto)
        refitCurrentTab();
}

void Vantor::slotShowHideBottombar(bool _auto)
{
    QWidget* bar = ui->wgBottomBar;
    QWidget* left = ui->wgLeftBar;
    QPushButton* toggle = ui->pbShowHideBottomBar;
    const int H = height();
    const int topBar = ui->wgTopBar->height();
    auto* group = new QParallelAnimationGroup(this);
    if (H < bar->y() + bar->height()) {
        slotAfterFocusChanged();
        mBottomBarVisible = true;
        group->addAnimation(barAnimation(bar, "pos", bar->pos(), QPoint(bar->x(), H - bar->height()), 400,
                                         QEasingCurve::OutBack));
        // The left bar changes its height together with the bottom bar. A hidden left bar is left
        // as it is.
        if (mLeftBarVisible) {
            QRect g = left->geometry();
            g.setHeight(H - topBar - bar->height() - 2);
            group->addAnimation(barAnimation(left, "geometry", left->geometry(), g, 500, QEasingCurve::OutCubic));
        }
        toggle->setVisible(mBottomToggleShown);
        toggle->setIcon(QIcon(barIcon("hidden_bt_bottom_nor.png", false)));
    } else {
        mBottomBarVisible = false;
        group->addAnimation(barAnimation(bar, "pos", bar->pos(), QPoint(bar->x(), H - toggle->height()), 400,
                                         QEasingCurve::OutBack));
        if (mLeftBarVisible) {
            QRect g = left->geometry();
            g.setHeight(H - topBar - 2);
            group->addAnimation(barAnimation(left, "geometry", left->geometry(), g, 500, QEasingCurve::OutCubic));
        }
        // If the toggle is not shown while the bar is out, it is introduced with its own
        // animation. It starts as one row at full.bottom(), so a toggle from row 0 to 11 grows
        // from row 11 upwards.
        if (!mBottomToggleShown) {
            // The toggle grows out of its bottom edge.
            const QRect full = toggle->geometry();
            group->addAnimation(barAnimation(toggle, "geometry", QRect(full.left(), full.bottom(), full.width(), 1),
                                             full, 1000, QEasingCurve::Linear));
        }
        toggle->show();
        toggle->setIcon(QIcon(barIcon("hidden_bt_bottom_p.png", true)));
        // The panels go with the bar. Flags left set would make reservedBottom count them again
        // once the bar is back, and the left bar would end too high.
        ui->wgGoto->hide();
        mCalendarVisible = false;
        mFileTreeVisible = false;
    }
    // The group owns its animations, so they are deleted with it when the longest has ended.
    group->start(QAbstractAnimation::DeleteWhenStopped);
    if (_auto)
        refitCurrentTab();
}

void Vantor::resizeEvent(QResizeEvent* event)
{
    // Starting a running timer begins its second anew, so slotResizeEndTimer runs once the
    // resizing has paused for a whole second and not at each step of a drag.
    mResizeEndTimer.start(1000);
    reArrangeUi();
    QMainWindow::resizeEvent(event);
}

void Vantor::slotResizeEndTimer()
{
    mResizeEndTimer.stop();
    if (mMaximized) {
        const QRect s = UCWidgetUtility::getCurrentScreenRect(this, ui->pbLayoutFull->isChecked());
        const QRect g = geometry();
        // A window the window manager keeps maximized fills its screen whatever its edges.
        const bool fills = isMaximized()
                           || (g.left() == s.left() && g.right() == s.right() && g.top() == s.top()
                               && g.bottom() == s.bottom() + 1);
        if (fills) {
            setMaximizeLook(true);
            ui->pbMaximize->setToolTip(tr("Restore to previous size"));
            // Without a remembered rectangle, restoring gets a centred one of half the size: 1920
            // by 1080 at the origin gives (480, 270) with 960 by 540.
            if (mRestoreRect.isNull())
                mRestoreRect = QRect(g.left() + g.width() / 4, g.top() + g.height() / 4, g.width() / 2, g.height() / 2);
        } else {
            // The window was marked maximized but no longer fills the screen, so it becomes a
            // normal window and its present rectangle is the one to restore to.
            mMaximized = false;
            setMaximizeLook(false);
            ui->pbMaximize->setToolTip(tr("Maximize"));
            mRestoreRect = g;
        }
    }
    placeGrips();
    // Loaded before the two fields are set: a load after them would overwrite the new values, and
    // the save writes the whole configuration.
    configuration.loadSettings();
    configuration.OSTREL_FULLSCREEN = mMaximized;
    configuration.PRE_OSTREL_RECT = geometry();
    configuration.saveSettings();
    reArrangeUi();
}
