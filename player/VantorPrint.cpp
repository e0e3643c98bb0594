// Printing of a view through a print preview: the view's picture with its texts, taken when Print
// is pressed, is drawn onto the page, as large as the page allows, keeping its proportions,
// without the controls over it.
#include "Vantor.h"

#include "IDPWidget.h"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <memory>

namespace {

// How much a view of this size is enlarged to fill the printer's page.
double pageScale(const QPrinter& printer, const QSize& view)
{
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    return std::min(double(page.width()) / view.width(), double(page.height()) / view.height());
}

} // namespace

void Vantor::slotPrintClicked(QWidget*, IDPWidget* view)
{
    mPrintTarget = dynamic_cast<QWidget*>(view);
    auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    mPrintPicture = QImage();
    mPrintSize = QSize();
    if (QWidget* target = mPrintTarget.data(); target && target->width() > 0 && target->height() > 0) {
        // Taken at the page's scale, so that the printout is as sharp as drawing the view there.
        const double scale = std::max(1.0, pageScale(*printer, target->size()));
        mPrintSize = target->size();
        mPrintPicture = QImage((QSizeF(mPrintSize) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        mPrintPicture.fill(Qt::transparent);
        QPainter painter(&mPrintPicture);
        painter.scale(scale, scale);
        // The tile paints its picture with its texts itself; its children are the controls over
        // it (icon strip, playback bar), which the pointer on the print button has shown.
        target->render(&painter, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground);
    }
    QPointer<QPrintPreviewDialog> preview = new QPrintPreviewDialog(printer.get(), nullptr, Qt::Window);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setStyleSheet(QString());
    connect(preview.data(), &QPrintPreviewDialog::paintRequested, this, &Vantor::printPreview);
    runDialog(preview);
    // The dialog goes before its printer, also when it was not closed.
    delete preview.data();
    mPrintPicture = QImage();
}

void Vantor::printPreview(QPrinter* printer)
{
    // A view gone meanwhile prints nothing.
    if (!printer || !printer->isValid() || !mPrintTarget || mPrintPicture.isNull())
        return;
    QPainter painter;
    if (!painter.begin(printer))
        return;
    const double scale = pageScale(*printer, mPrintSize);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, mPrintSize.width() * scale, mPrintSize.height() * scale), mPrintPicture);
    painter.end();
}
