// What the window sees of every event of the program: dragging the frameless window by its top
// bar, maximizing by a double click, resizing the left bar by its edge and revealing the top bar in
// the full layout; and the maximize button.
#include "Vantor.h"
#include "ui_Vantor.h"

#include "CConfiguration.h"

#include <QApplication>
#include <QMouseEvent>

// Qt keeps override cursors on a stack. The flag lets the first call push one entry and later
// calls only swap its shape, so the single restore in endCursorOverride() uncovers the widgets'
// own cursors, however many moves came before.
void Vantor::overrideCursor(Qt::CursorShape shape)
{
    if (mCursorOverridden) {
        QApplication::changeOverrideCursor(QCursor(shape));
    } else {
        QApplication::setOverrideCursor(QCursor(shape));
        mCursorOverridden = true;
    }
}

void Vantor::endCursorOverride()
{
    // Left set, the full layout's cursor would hide every widget's own (grips, edges, drags).
    if (mCursorOverridden) {
        QApplication::restoreOverrideCursor();
        mCursorOverridden = false;
    }
}

bool Vantor::eventFilter(QObject* object, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
                       || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
    // The cast below is valid only for these four types, so everything else must leave here.
    if (!mouse)
        return QMainWindow::eventFilter(object, event);
    auto* e = static_cast<QMouseEvent*>(event);
    const QPoint local = e->localPos().toPoint();
    const QPoint global = e->screenPos().toPoint();

    if (object == ui->wgMoveArea) {
        switch (type) {
        case QEvent::MouseButtonPress:
            e->accept();
            // The grab point is kept relative to the move area's parent, and each drag step
            // subtracts it from the screen position. With the area at x 40 and a press at local x
            // 100, mPressX is 140; a cursor at global x 500 then puts the window at x 360.
            mPressX = ui->wgMoveArea->x() + local.x();
            mPressY = ui->wgMoveArea->y() + local.y();
            mWindowMoving = true;
            return true;
        case QEvent::MouseButtonRelease:
            mWindowMoving = false;
            return true;
        case QEvent::MouseButtonDblClick:
            slotShowMaximize(global, false);
            return true;
        default:
            break;
        }
        if (type == QEvent::MouseMove && mWindowMoving) {
            // slotShowMaximize() clears mMaximized, so the next move of the same drag takes the
            // other branch with the same grab point.
            if (mMaximized) {
                // The first step of a drag only brings the window back to its normal size.
                slotShowMaximize(global, false);
            } else {
                move(global.x() - mPressX, global.y() - mPressY);
                e->accept();
            }
            // Each step restarts the timer, so it runs out one second after the last one.
            mResizeEndTimer.start(1000);
            return true;
        }
    }

    const bool fullLayout = mMaximized && ui->pbLayoutFull->isChecked();
    if (type == QEvent::MouseMove) {
        if (fullLayout) {
            overrideCursor(Qt::ArrowCursor);
            mFullScreenTimer.start(5000);
        }
        if (e->buttons() & Qt::LeftButton) {
            // A move that resizeLeftBar() turns down still reaches the widget under the cursor.
            if (mLeftBarResizing && resizeLeftBar(local))
                return true;
        } else {
            if (fullLayout) {
                // Two thresholds keep the bar from flickering: with h = 60 it appears above y 20,
                // hides below y 60 and stays as it is in between.
                const int h = ui->wgTopBar->height();
                if (global.y() < h / 3 && ui->wgTopBar->isHidden())
                    ui->wgTopBar->show();
                else if (global.y() > h && !ui->wgTopBar->isHidden())
                    ui->wgTopBar->hide();
            }
            if (mLeftBarVisible) {
                if (hitTestLeftBar(global)) {
                    setCursor(Qt::SizeHorCursor);
                    return true;
                }
                setCursor(Qt::ArrowCursor);
            }
        }
    }
    // The press is swallowed, so the widget at the edge does not react to the start of a resize.
    if (type == QEvent::MouseButtonPress && (e->buttons() & Qt::LeftButton) && mLeftBarVisible
        && hitTestLeftBar(global)) {
        mLeftBarResizeOffset = ui->wgLeftBar->geometry().right() - local.x();
        mLeftBarResizing = true;
        return true;
    }
    // Releasing any button ends both drags, and the event still goes on to its widget.
    if (type == QEvent::MouseButtonRelease) {
        mLeftBarResizing = false;
        mWindowMoving = false;
    }
    return QMainWindow::eventFilter(object, event);
}

void Vantor::slotShowMaximize(QPoint, bool)
{
    if (mMaximized) {
        // Once mMaximized is false, eventFilter() no longer reveals the bar, so a hidden one must
        // be shown here.
        if (ui->wgTopBar->isHidden())
            ui->wgTopBar->show();
        mMaximized = false;
        setMaximizeLook(false);
        ui->pbMaximize->setToolTip(tr("Maximize"));
        showNormal();
        return;
    }
    if (ui->pbLayoutFull->isChecked() && !ui->wgTopBar->isHidden())
        ui->wgTopBar->hide();
    mMaximized = true;
    setMaximizeLook(true);
    ui->pbMaximize->setToolTip(tr("Restore to previous size"));
    // Read before showMaximized(), while the geometry is still that of the normal window.
    mRestoreRect = geometry();
    showMaximized();
}

void Vantor::setMaximizeLook(bool shrink)
{
    const QString profile = configuration.getOEMString(-1);
    const bool vorn = profile.contains(QLatin1String("vorn"), Qt::CaseSensitive);
    const bool lumis = profile.contains(QLatin1String("lumis"), Qt::CaseSensitive);
    const QString base = shrink ? QStringLiteral("top_shorten") : QStringLiteral("top_expend");
    const QString normal = QStringLiteral(":/OSTREL/images/%1%2_nor_24.png").arg(vorn ? "vorn/" : "", base);
    // "lumis" counts only together with "vorn", and only for the hover picture: a profile holding
    // both takes the normal one from vorn/ and the hover one from lumis/.
    const QString hover =
        QStringLiteral(":/OSTREL/images/%1%2_p_24.png").arg(vorn ? (lumis ? "lumis/" : "vorn/") : "", base);
    ui->pbMaximize->setIcon(QIcon(normal));
    ui->pbMaximize->setStyleSheet(
        QStringLiteral("QPushButton{background:transparent; qproperty-icon: url();background-image: url(%1);"
                       "background-repeat: no-repeat;background-position: center;}"
                       "QPushButton:hover{background:transparent; background-image: url(%2);"
                       "background-repeat: no-repeat;background-position: center;}")
            .arg(normal, hover));
}
