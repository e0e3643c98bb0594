// Printing of a view through a print preview: the view's picture with its texts is drawn onto the
// page, as large as the page allows, keeping its proportions, without the controls over it.
#include "Vantor.h"

#include "IDPWidget.h"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <memory>

void Vantor::slotPrintClicked(QWidget*, IDPWidget* view)
{
    mPrintTarget = dynamic_cast<QWidget*>(view);
    auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    QPointer<QPrintPreviewDialog> preview = new QPrintPreviewDialog(printer.get(), nullptr, Qt::Window);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setStyleSheet(QString());
    connect(preview.data(), &QPrintPreviewDialog::paintRequested, this, &Vantor::printPreview);
    runDialog(preview);
    // The dialog goes before its printer, also when it was not closed.
    delete preview.data();
}

void Vantor::printPreview(QPrinter* printer)
{
    QWidget* target = mPrintTarget.data();
    if (!printer || !printer->isValid() || !target || target->width() <= 0 || target->height() <= 0)
        return;
    QPainter painter;
    if (!painter.begin(printer))
        return;
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const double scale = std::min(double(page.width()) / target->width(), double(page.height()) / target->height());
    painter.scale(scale, scale);
    // The tile paints its picture with its texts itself; its children are the controls over it
    // (icon strip, playback bar), which the pointer on the print button has shown.
    target->render(&painter, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground);
    painter.end();
}
