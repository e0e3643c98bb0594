// What a view shows turned into files and paper: captures, exports and prints of a view, and the
// masking editor on the last capture a display tab saved.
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

    QDateTime at;
    if (!view->getDateTime(at, 0) || !at.isValid())
        at = QDateTime::currentDateTime();
    const QDate d = at.date();
    const QTime t = at.time();
    const QString file = QString::asprintf("%s/%d%d_ch%02d.png", configuration.CAPTUREPATH.toUtf8().constData(),
                                           d.year() * 10000 + d.month() * 100 + d.day(),
                                           t.hour() * 10000 + t.minute() * 100 + t.second(), view->getChannel(0) + 1);
    auto* widget = dynamic_cast<QWidget*>(view);
    const bool saved = (widget ? widget : static_cast<QWidget*>(this))->grab().save(file, "PNG");
    emit signalAutoCloseMessage(tr("Player Capture"), saved ? tr("Capture image success") : tr("Error capture image"),
                                3, QString());
}

void Vantor::slotMp4ExportClicked(QWidget*, IDPWidget* view, int _fileType)
{
    if (!view)
        return;
    bool started = false;
    for (int i = 0; i < view->getTextureItemNum(); ++i) {
        ISite* site = view->getISitePtr(i);
        const int channel = view->getChannel(i);
        int date = 0;
        int time = 0;
        view->getDateTime(date, time, i);
        QDir().mkdir(configuration.CAPTUREPATH);
        QString file = QString::asprintf("%s/%d_%d_ch%02d.mp4", configuration.CAPTUREPATH.toUtf8().constData(), date,
                                         time, channel + 1);
        if (_fileType == 1)
            file.replace(QStringLiteral(".mp4"), QStringLiteral(".avi"));
        if (!site)
            continue;
        if (site->isStartExport(channel)) {
            site->stopExport(channel);
        } else {
            site->startExport(file.toStdWString(), channel, _fileType, false);
            started = true;
        }
    }
    view->setBottomTextVisible(UCScreenBottomMenu::POSITION(2), started);
    if (started)
        view->setBottomText(UCScreenBottomMenu::POSITION(2), tr("Recording"));
    else
        emit signalAutoCloseMessage(tr("Export"), tr("%1 export success").arg(_fileType == 1 ? "Avi" : "Mp4"), 3,
                                    QString());
}

void Vantor::slotPrintClicked(QWidget*, IDPWidget* view)
{
    mPrintTarget = dynamic_cast<QWidget*>(view);
    auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    auto* preview = new QPrintPreviewDialog(printer.get(), nullptr, Qt::Window);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setStyleSheet(QString());
    connect(preview, &QPrintPreviewDialog::paintRequested, this, &Vantor::printPreview);
    runDialog(preview);
}

void Vantor::printPreview(QPrinter* printer)
{
    QWidget* target = mPrintTarget.data();
    if (!printer || !printer->isValid() || !target || target->width() <= 0 || target->height() <= 0)
        return;
    QPainter painter(printer);
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const double scale = std::min(double(page.width()) / target->width(), double(page.height()) / target->height());
    painter.scale(scale, scale);
    target->render(&painter, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.end();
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
