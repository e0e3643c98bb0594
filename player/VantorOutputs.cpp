// What a view shows turned into files and paper: the output commands of a view, the capture that
// asks the engine first, and the masking editor on the last capture a display tab saved. The grab,
// the export and the print are in VantorCapture.cpp, VantorExport.cpp and VantorPrint.cpp.
#include "Vantor.h"

#include "CConfiguration.h"
#include "IDPWidget.h"
#include "ISite.h"
#include "UCDisplayFrame.h"
#include "UCDlgCaptureMasking.h"
#include "UCUtility.h"

#include <QAction>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <memory>
#include <QProcess>

int Vantor::runDialog(QDialog* dialog)
{
    return mDialogRunner ? mDialogRunner(dialog) : dialog->exec();
}

void Vantor::slotChannelCapture()
{
    if (mCurrentDisplay)
        slotCaptureClicked(nullptr, mCurrentDisplay->getFocusedDPWidget());
}

void Vantor::slotChannelPrint()
{
    if (mCurrentDisplay)
        slotPrintClicked(nullptr, mCurrentDisplay->getFocusedDPWidget());
}

void Vantor::slotChannelExport()
{
    // On the focused view: MP4 from the menus' MP4 action, AVI from every other sender (the AVI
    // action and a tile's recording button).
    if (mCurrentDisplay)
        slotMp4ExportClicked(nullptr, mCurrentDisplay->getFocusedDPWidget(), sender() == mActMp4 ? 0 : 1);
}

void Vantor::slotCaptureClicked(QWidget*, IDPWidget* view)
{
    if (!view)
        return;
    bool requested = false;
    for (int i = 0; i < view->getTextureItemNum(); ++i) {
        if (ISite* site = view->getISitePtr(i))
            requested = site->setImageCapture(view->getChannel(i));
        if (!view->isPlaybackMode() && view->getEndOfData())
            requested = false;
    }
    // The display tab saves the engine's picture and reports it.
    if (requested)
        return;

    const bool saved = captureScreen(view);
    emit signalAutoCloseMessage(tr("Player Capture"), saved ? tr("Capture image success") : tr("Error capture image"),
                                3, QString());
}

void Vantor::slotMaskingGetPath(QString _filename)
{
    mMaskingPath = _filename;
}

void Vantor::slotMaskingDialogOpen()
{
    if (mMaskingPath.isEmpty())
        return;
    UCDlgCaptureMasking editor(this, Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    editor.setImageSetting(mMaskingPath);
    if (runDialog(&editor) == QDialog::Accepted)
        emit signalAutoCloseMessage(tr("Player Capture Masking"), tr("Masking image success"), 3, QString());
}

bool Vantor::openProcess(QString program, QString, bool)
{
    QProcess::startDetached(program, QStringList());
    return false;
}
