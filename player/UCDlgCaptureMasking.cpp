/*
 * Turns mouse drags over a scaled picture into blurred rectangles in the full-size image. A loaded
 * picture is kept at full size and shown as a pixmap fitted to the label; press, move and release
 * yield a dialog rectangle, which blurSelection maps to image pixels, blurs and shows again. The
 * working image is null until the first blur, and the loaded image stands in for it until then.
 * Each blur first puts the picture before it on a bounded history for undo. Saving writes the
 * full-size image, not the pixmap.
 */
#include "UCDlgCaptureMasking.h"

#include "CConfiguration.h"
#include "UCWidgetUtility.h"
#include "VantorResources.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSaveFile>
#include <QStandardPaths>

#include <vector>

namespace {

// The frame widget stays shown after a selection ends; only its border goes, and the next press
// brings the border back.
constexpr const char* FRAME_VISIBLE = "border:1px solid yellow; background:transparent;";
constexpr const char* FRAME_HIDDEN = "border:none; background:transparent;";

// One smoothing step of an accumulator (16ths of a byte) towards byte b.
inline void smoothStep(int& acc, uchar& b, int factor)
{
    // Keeping 16ths preserves fractions that the byte loses. With acc 1600 (byte 100), b 200 and
    // factor 8, acc grows by 800 to 2400 and b becomes 150. For factors 0 to 16 acc never passes
    // 16 * b, so the result stays within a byte; 16 leaves b unchanged.
    acc += (16 * int(b) - acc) * factor / 16;
    b = uchar(acc / 16);
}

} // namespace

UCDlgCaptureMasking::UCDlgCaptureMasking(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    VantorResources::init();
    setupUi(this);
    connect(pbImportImage, &QPushButton::clicked, this, &UCDlgCaptureMasking::slotImportImageClicked);
    connect(sbMaskingWidth, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &UCDlgCaptureMasking::slotMaskingWidthChanged);
    // Connected after setupUi, so the index set while the form is built does not reach the slot:
    // the radius stays at INITIAL_RADIUS until the index changes.
    connect(cbMaskingBlur, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &UCDlgCaptureMasking::slotMaskingBlurChanged);
    connect(pbMaskingClear, &QPushButton::clicked, this, &UCDlgCaptureMasking::slotMaskingClear);
    connect(pbPreMasking, &QPushButton::clicked, this, &UCDlgCaptureMasking::slotPreMaskingClicked);

    m_brushWidth = sbMaskingWidth->minimum();
    lbCaptureImage->setStyleSheet(backgroundStyle(configuration.getOEMString(-1)));
    // Mouse events on this strip go through eventFilter, which moves the window with them.
    wgMaskingLogo->installEventFilter(this);

    // A direct child of the dialog, so dragRect can serve as its geometry without conversion, and
    // the dialog deletes it.
    m_selectionFrame = new QWidget(this);
    m_selectionFrame->setStyleSheet(QLatin1String(FRAME_VISIBLE));
    // The frame only draws; presses and moves over it belong to the dialog.
    m_selectionFrame->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_selectionFrame->hide();

    pbPreMasking->setEnabled(false);
    pbMaskingSave->setEnabled(false);
    sbMaskingWidth->hide();

    m_askOpenName = [](QWidget* p, const QString& caption, const QString& dir, const QString& filter) {
        return QFileDialog::getOpenFileName(p, caption, dir, filter);
    };
    m_askSaveName = [](QWidget* p, const QString& caption, const QString& name, const QString& filter) {
        return QFileDialog::getSaveFileName(p, caption, name, filter);
    };
}

UCDlgCaptureMasking::~UCDlgCaptureMasking() = default;

QString UCDlgCaptureMasking::backgroundStyle(const QString& profile)
{
    // The first match wins, and the folder name can differ from the key, as with tarn. No match
    // leaves the folder empty and picks the picture directly under images.
    const char* folder = "";
    if (profile.contains(QLatin1String("tarn")))
        folder = "tarnow/";
    else if (profile.contains(QLatin1String("vorn")))
        folder = "vorn/";
    else if (profile.contains(QLatin1String("solvane")))
        folder = "solvane/";
    else if (profile.contains(QLatin1String("zelt")))
        folder = "zelt/";
    else if (profile.contains(QLatin1String("ferrox")))
        folder = "ferrox/";
    return QStringLiteral("image: url(:/OSTREL/images/%1blank_720.png); background-color:black;")
        .arg(QLatin1String(folder));
}

int UCDlgCaptureMasking::smoothingFactor(int radius)
{
    // A larger radius gives a smaller factor, so the accumulator follows the picture more slowly
    // and the blur is stronger: radius 3 gives 8, 10 gives 3 and 17 gives 2. Below 1 nothing is
    // blurred, and above 17 the factor is the strongest, 1.
    static constexpr int factors[17] = {14, 10, 8, 6, 5, 5, 4, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2};
    if (radius < 1)
        return 16;
    if (radius > 17)
        return 1;
    return factors[radius - 1];
}

QImage UCDlgCaptureMasking::blurred(const QImage& source, const QRect& rect, int radius)
{
    // This format fixes four bytes per pixel, which the byte offsets below rely on, and
    // premultiplied colours keep transparent pixels from tinting their neighbours. The source is
    // not altered: if the data is still shared, the first scanLine call detaches it.
    QImage result = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // An empty rectangle or one reaching outside the image returns the converted picture
    // unblurred, since the passes index rows and columns without checks.
    if (result.isNull() || rect.isEmpty() || !result.rect().contains(rect))
        return result;
    const int a = smoothingFactor(radius);
    const int r1 = rect.top(), r2 = rect.bottom();
    const int c1 = rect.left(), c2 = rect.right();
    const int lineBytes = rect.width() * 4;
    std::vector<int> acc(static_cast<size_t>(lineBytes));

    // The column passes walk whole rows with one accumulator per byte of the row, which gives the
    // same result as walking each column but reads the picture in memory order.
    auto columnPass = [&](int startRow, int endRow, int step) {
        // The start row only seeds the accumulators and is not changed by this pass. It is read in
        // full before the first scanLine call, which may move the pixel data and leave this
        // pointer stale.
        const uchar* start = result.constScanLine(startRow) + c1 * 4;
        for (int i = 0; i < lineBytes; ++i)
            acc[size_t(i)] = 16 * int(start[i]);
        // Adding step to the end makes the end row inclusive in both directions. With a single
        // row, start and end are equal and the loop does not run.
        for (int row = startRow + step; row != endRow + step; row += step) {
            uchar* line = result.scanLine(row) + c1 * 4;
            for (int i = 0; i < lineBytes; ++i)
                smoothStep(acc[size_t(i)], line[i], a);
        }
    };
    auto rowPass = [&](int startCol, int endCol, int step) {
        for (int row = r1; row <= r2; ++row) {
            // Same scheme along a row, with one accumulator for each of the four bytes of a pixel,
            // seeded from the start column.
            uchar* line = result.scanLine(row);
            int v[4];
            for (int k = 0; k < 4; ++k)
                v[k] = 16 * int(line[startCol * 4 + k]);
            for (int col = startCol + step; col != endCol + step; col += step) {
                uchar* p = line + col * 4;
                for (int k = 0; k < 4; ++k)
                    smoothStep(v[k], p[k], a);
            }
        }
    };
    // One pass smears the picture only in the direction it walks; the opposite pass smears it
    // back, so the blur spreads to both sides. The passes read only inside the rectangle, so
    // surrounding pixels neither change nor bleed in.
    columnPass(r1, r2, 1);
    rowPass(c1, c2, 1);
    columnPass(r2, r1, -1);
    rowPass(c2, c1, -1);
    return result;
}

QByteArray UCDlgCaptureMasking::saveFormat(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix == QLatin1String("png"))
        return QByteArrayLiteral("PNG");
    if (suffix == QLatin1String("jpg"))
        return QByteArrayLiteral("JPG");
    // Reached by upper-case suffixes too: shot.PNG gives png and shot.JPEG gives jpeg, as the list
    // of supported formats holds lower-case names.
    const QByteArray lower = suffix.toLower().toLatin1();
    if (!lower.isEmpty() && QImageWriter::supportedImageFormats().contains(lower))
        return lower;
    // No suffix Qt can write by: PNG, the format the save dialog offers.
    return QByteArrayLiteral("PNG");
}

// Needs a non-null error, which is set only when the result is false. The target is replaced by
// commit alone, so each earlier return leaves it as it was.
bool UCDlgCaptureMasking::writeImage(const QImage& image, const QString& fileName, const QByteArray& format,
                                     QString* error)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    QImageWriter writer(&file, format);
    if (!writer.write(image)) {
        *error = writer.errorString();
        file.cancelWriting();
        return false;
    }
    // The image writers do not look at what a write answers, and the last buffered bytes go out
    // only here: a full disk shows in this flush (commit would lose the error).
    if (!file.flush()) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// Leaves the working image and the history alone, so a caller that switches pictures must clear
// the working image itself, or the next blur and save would still use the old one. An empty path
// or an unreadable file gives a null image, an empty label and a disabled save button.
void UCDlgCaptureMasking::setImageSetting(QString path)
{
    m_loadedImage = path.isEmpty() ? QImage() : QImageReader(path).read();
    showPicture(m_loadedImage);
    lbCaptureImage->show();
    m_imagePath = path;
    // Depends on showPicture having run, since it looks at the pixmap made there.
    pbMaskingSave->setEnabled(!m_shownPixmap.isNull());
}

void UCDlgCaptureMasking::showPicture(const QImage& image)
{
    // Scaling the image before making the pixmap keeps large captures cheap.
    m_shownPixmap = image.isNull()
        ? QPixmap()
        : QPixmap::fromImage(image.scaled(lbCaptureImage->size(), Qt::KeepAspectRatio, Qt::FastTransformation));
    lbCaptureImage->setPixmap(m_shownPixmap);
    lbCaptureImage->setAlignment(Qt::AlignCenter);
}

QRect UCDlgCaptureMasking::pictureArea() const
{
    // The pixmap is centred in the label. A label 720 wide at x 10 with a pixmap 640 wide gives dx
    // 40 and an area from 50 to 689, which is 640 columns. An odd remainder makes the area one
    // pixel wider than the pixmap; blurSelection clips what falls outside the image.
    const QRect l = lbCaptureImage->geometry();
    const int dx = (l.width() - m_shownPixmap.width()) / 2;
    const int dy = (l.height() - m_shownPixmap.height()) / 2;
    return QRect(QPoint(l.left() + dx, l.top() + dy), QPoint(l.right() - dx, l.bottom() - dy));
}

QPoint UCDlgCaptureMasking::clampToPicture(const QPointF& pos) const
{
    // Points beside the picture snap to its nearest edge, so a drag may start or end outside it
    // and still select up to the edge.
    const QRect area = pictureArea();
    return QPoint(qBound(area.left(), qRound(pos.x()), area.right()),
                  qBound(area.top(), qRound(pos.y()), area.bottom()));
}

QRect UCDlgCaptureMasking::dragRect() const
{
    const QPoint a = mapFromGlobal(m_pressPoint);
    const QPoint b = mapFromGlobal(m_currentPoint);
    // Sorting the corners lets the drag run in any direction: from (300, 200) to (120, 260) gives
    // (120, 200) to (300, 260). Corners are inclusive, so a click without movement gives one pixel
    // rather than an empty rectangle.
    return QRect(QPoint(qMin(a.x(), b.x()), qMin(a.y(), b.y())), QPoint(qMax(a.x(), b.x()), qMax(a.y(), b.y())));
}

void UCDlgCaptureMasking::placeSelectionFrame()
{
    m_selectionFrame->setGeometry(dragRect());
    if (m_selectionFrame->isHidden())
        m_selectionFrame->show();
    m_selectionFrame->raise();
}

void UCDlgCaptureMasking::mousePressEvent(QMouseEvent* event)
{
    if (m_shownPixmap.isNull() || event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    // Kept in screen coordinates; dragRect maps them back to the dialog.
    m_pressPoint = m_currentPoint = mapToGlobal(clampToPicture(event->localPos()));
    m_selecting = true;
    m_selectionFrame->setStyleSheet(QLatin1String(FRAME_VISIBLE));
    // Start from the pressed point, not from where the last selection was.
    placeSelectionFrame();
    event->accept();
}

void UCDlgCaptureMasking::mouseMoveEvent(QMouseEvent* event)
{
    // Tests buttons, because a move event reports no single button.
    if (!m_selecting || m_shownPixmap.isNull() || !(event->buttons() & Qt::LeftButton)) {
        QDialog::mouseMoveEvent(event);
        return;
    }
    m_currentPoint = mapToGlobal(clampToPicture(event->localPos()));
    placeSelectionFrame();
    update();
}

void UCDlgCaptureMasking::mouseReleaseEvent(QMouseEvent* event)
{
    // A release without a selection started here, such as one whose press went to another widget,
    // must not blur anything.
    if (!m_selecting || event->button() != Qt::LeftButton) {
        QDialog::mouseReleaseEvent(event);
        return;
    }
    m_selecting = false;
    m_selectionFrame->setStyleSheet(QLatin1String(FRAME_HIDDEN));
    if (!m_shownPixmap.isNull())
        blurSelection(dragRect());
}

void UCDlgCaptureMasking::blurSelection(const QRect& dialogRect)
{
    // Later blurs build on earlier ones. This refers to the member itself, so the history must
    // take its copy before m_workingImage is assigned below.
    const QImage& source = m_workingImage.isNull() ? m_loadedImage : m_workingImage;
    if (source.isNull() || m_shownPixmap.isNull())
        return;
    const QRect l = lbCaptureImage->geometry();
    const float pw = float(m_shownPixmap.width());
    const float ph = float(m_shownPixmap.height());
    const float ox = float(l.left()) + (float(l.width()) - pw) / 2.0f;
    const float oy = float(l.top()) + (float(l.height()) - ph) / 2.0f;
    // Scaled by the picture being blurred, which after a Revert across an Import can differ in
    // size from the loaded one.
    const float sw = float(source.width());
    const float sh = float(source.height());
    // With a 1920 wide capture shown 640 wide from x 50, dialog columns 150 to 249 give left 300
    // and right 599: column 249 alone maps to 597, but the next one starts at 600. For an enlarged
    // picture the next column may map to the same pixel, and qMax then keeps right from falling
    // below left.
    auto mapX = [&](int x) { return int((float(x) - ox) * sw / pw); };
    auto mapY = [&](int y) { return int((float(y) - oy) * sh / ph); };
    // The far edge is the last image pixel under the last shown pixel, so that a selection up to
    // the picture's edge reaches the capture's edge and a click covers the pixels it shows.
    const int left = mapX(dialogRect.left());
    const int top = mapY(dialogRect.top());
    const int right = qMax(mapX(dialogRect.right()), mapX(dialogRect.right() + 1) - 1);
    const int bottom = qMax(mapY(dialogRect.bottom()), mapY(dialogRect.bottom() + 1) - 1);
    m_selection = QRect(QPoint(left, top), QPoint(right, bottom)).intersected(source.rect());
    if (m_selection.isEmpty())
        return;
    // The copy shares its pixels with the source until one of them is written, so a history entry
    // costs little by itself.
    pushHistory(source);
    m_workingImage = blurred(source, m_selection, m_blurRadius);
    showPicture(m_workingImage);
}

void UCDlgCaptureMasking::pushHistory(const QImage& image)
{
    if (m_historyCount < HISTORY_SIZE) {
        m_history[size_t(m_historyCount++)] = image;
    } else {
        // When full, the oldest entry is dropped and the rest move down, so after an eleventh blur
        // in a row the picture before the first can no longer be reached by undo.
        for (size_t i = 1; i < m_history.size(); ++i)
            m_history[i - 1] = std::move(m_history[i]);
        m_history.back() = image;
    }
    pbPreMasking->setEnabled(true);
}

void UCDlgCaptureMasking::slotPreMaskingClicked()
{
    // This step uses up the last entry, so the button goes off now.
    if (m_historyCount <= 1)
        pbPreMasking->setEnabled(false);
    // The count never goes below zero: a later blur stores at index count.
    if (m_historyCount <= 0)
        return;
    --m_historyCount;
    QImage& entry = m_history[size_t(m_historyCount)];
    m_workingImage = entry;
    // Drops the history's hold on the image, which the working image now carries.
    entry = QImage();
    showPicture(m_workingImage);
}

void UCDlgCaptureMasking::slotMaskingClear()
{
    // Must be null before the reload, as it takes precedence over the loaded image. The picture is
    // then read again from its file.
    m_workingImage = QImage();
    m_historyCount = 0;
    pbPreMasking->setEnabled(false);
    for (QImage& entry : m_history)
        entry = QImage();
    setImageSetting(m_imagePath);
}

void UCDlgCaptureMasking::slotImportImageClicked()
{
    const QString file = m_askOpenName(this, tr("Import Image"),
                                       QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                       tr("All files (*.*)"));
    if (file.isEmpty())
        return;
    // The history is kept, so undo can bring back a state of the previous picture.
    m_workingImage = QImage();
    setImageSetting(file);
}

void UCDlgCaptureMasking::slotMaskingWidthChanged(int width)
{
    m_brushWidth = width;
}

void UCDlgCaptureMasking::slotMaskingBlurChanged(int blur)
{
    // The first entry blurs most. An index of -1, meaning no item, keeps the current radius, and a
    // change affects only later blurs.
    static constexpr int radii[] = {17, 10, 6, 5, 3};
    if (blur >= 0 && blur < int(std::size(radii)))
        m_blurRadius = radii[blur];
}

void UCDlgCaptureMasking::accept()
{
    // Nothing blurred yet: the picture as loaded is what the user sees and saves.
    const QImage picture = m_workingImage.isNull() ? m_loadedImage : m_workingImage;
    if (picture.isNull())
        return;
    const QString name = m_askSaveName(this, tr("Save Image"), m_imagePath, tr("Image Files(*.png)"));
    if (name.isEmpty())
        return;
    QString error;
    if (!writeImage(picture, name, saveFormat(name), &error)) {
        // The editor stays open so that the user can pick another place; nothing was replaced.
        UCWidgetUtility::showDialog(tr("Player Capture Masking"),
                              tr("The image could not be saved to %1.\n%2").arg(QDir::toNativeSeparators(name), error),
                              1);
        return;
    }
    // Reached only after a successful write, so an accepted result tells the caller that a file
    // was saved.
    QDialog::accept();
}

bool UCDlgCaptureMasking::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != wgMaskingLogo)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Adds the strip's position so that the offset counts from the dialog's corner: strip at
        // (4, 2) and press at (30, 10) give (34, 12), and a pointer at screen (534, 312) puts the
        // dialog at (500, 300). Returning true keeps the press from travelling on to the dialog,
        // where it would start a selection.
        const QPoint offset = wgMaskingLogo->pos() + e->localPos().toPoint();
        m_dragX = offset.x();
        m_dragY = offset.y();
        m_dragging = true;
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (m_dragging)
            move(qRound(e->screenPos().x()) - m_dragX, qRound(e->screenPos().y()) - m_dragY);
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        return true;
    case QEvent::MouseButtonDblClick:
        // Swallowed as well, since the dialog would handle a double click as a press.
        return true;
    default:
        // Paint and layout events keep reaching the strip so that its look stays intact.
        return QDialog::eventFilter(watched, event);
    }
}

void UCDlgCaptureMasking::keyPressEvent(QKeyEvent* event)
{
    // Escape must not throw away the masking work.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
