// Passing feedback of the main window: self-closing messages in its one message box and the one
// wait dialog of long opens and closes, both driven by signals any part of the player can send.
#include "Vantor.h"

#include "CTimeoutMsg.h"
#include "UCMsgBox.h"

void Vantor::centreOnWindow(QWidget* widget) const
{
    // The window's geometry as left, top, right and bottom; the halves truncate toward zero.
    const QRect g = geometry();
    widget->move((g.left() + g.right()) / 2 - widget->width() / 2, (g.top() + g.bottom()) / 2 - widget->height() / 2);
}

void Vantor::slotShowMessageBox(QString _title, QString _msg, int _durationSec, QString _funcName)
{
    if (!mMsgBox)
        return;
    centreOnWindow(mMsgBox);
    mMsgBox->showMessage(_title, _msg, _durationSec, _funcName);
}

void Vantor::slotMsgFunction(QString)
{
    // The only function button the player shows is "Image Masking".
    slotMaskingDialogOpen();
}

void Vantor::slotLoadingDialogOpen()
{
    if (!mLoadingDlg)
        return;
    centreOnWindow(mLoadingDlg);
    mLoadingDlg->setLoadingImage(true);
    mLoadingDlg->show();
}

void Vantor::slotLoadingSetRange(int _min, int _max)
{
    if (!mLoadingDlg)
        return;
    mLoadingDlg->setProgressBar(true);
    mLoadingDlg->setProgressBarRange(_min, _max);
}

void Vantor::slotLoadingSetValue(int _value)
{
    if (mLoadingDlg)
        mLoadingDlg->setProgressBarValue(_value);
}

void Vantor::slotLoadingDialogClose()
{
    if (mLoadingDlg)
        mLoadingDlg->close();
}

void Vantor::slotMsgTimer()
{
    if (mMsgCount == 0)
        emit signalLoadingSetRange(0, 20);
    else
        emit signalLoadingSetValue(mMsgCount);
    if (mMsgCount >= 20) {
        emit signalLoadingDialogClose();
        mMsgTimer.stop();
        mMsgCount = 0;
    }
    ++mMsgCount;
}
