// What a view shows turned into files and paper: the output commands of a view, the capture that
// asks the engine first, and the masking editor on the last capture a display tab saved. The grab,
// the export and the print are in VantorCapture.cpp, VantorExport.cpp and VantorPrint.cpp.
#include "Vantor.h"

#include "CConfiguration.h"
#include "IDPWidget.h"
#include "ISite.h"
#include "UCDlgCaptureMasking.h"
#include "UCUtility.h"

#include <QProcess>

int Vantor::runDialog(QDialog* dialog)
{
    return mDialogRunner ? mDialogRunner(dialog) : dialog->exec();
}

// Not yet offered by the display tab: the focused view (getFocusedDPWidget) these commands act on.
void Vantor::slotChannelCapture() {}
void Vantor::slotChannelPrint() {}

void Vantor::slotChannelExport()
{
    // A tile's recording button names the tile and records AVI. The menus' commands (MP4 for
    // "Original image recording (MP4)") take the focused view, which the display tab does not
    // offer yet.
    if (IDPWidget* view = sendingView())
        slotMp4ExportClicked(nullptr, view, 1);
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
