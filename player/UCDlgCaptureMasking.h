// Masking editor for captured stills: rectangles dragged over the picture are blurred (faces,
// number plates), the last blurs can be undone, and the result is saved as PNG or JPG.
#pragma once

#include "ui_UCDlgCaptureMasking.h"

#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <functional>

class QKeyEvent;
class QMouseEvent;

class UCDlgCaptureMasking : public QDialog, public Ui_UCDlgCaptureMasking
{
    Q_OBJECT
public:
    static constexpr int HISTORY_SIZE = 10;
    static constexpr int INITIAL_RADIUS = 50;

    // Asks the user for a file name (caption, start folder or suggested name, filter); empty when
    // cancelled. The file dialogs are replaceable so that tests need no modal dialog.
    using FileNameAsk = std::function<QString(QWidget* parent, const QString& caption, const QString& path,
                                              const QString& filter)>;

    explicit UCDlgCaptureMasking(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~UCDlgCaptureMasking() override;

    void setImageSetting(QString path);

    void setOpenFileNameAsk(FileNameAsk ask) { m_askOpenName = std::move(ask); }
    void setSaveFileNameAsk(FileNameAsk ask) { m_askSaveName = std::move(ask); }

    // Style sheet of the picture label for a branding profile.
    static QString backgroundStyle(const QString& profile);
    // Exponential smoothing factor (in 16ths) of a blur radius.
    static int smoothingFactor(int radius);
    // Source converted to premultiplied ARGB with rect smoothed in four passes (down, right, up,
    // left); rect must lie inside the image.
    static QImage blurred(const QImage& source, const QRect& rect, int radius);
    // Writer format for a chosen file name: "PNG" or "JPG" for those suffixes, otherwise the
    // suffix when Qt can write it, else PNG.
    static QByteArray saveFormat(const QString& fileName);
    // Writes through a QSaveFile, so an existing file stays intact when writing fails.
    static bool writeImage(const QImage& image, const QString& fileName, const QByteArray& format,
                           QString* error);

    int blurRadius() const { return m_blurRadius; }
    int historyCount() const { return m_historyCount; }
    QImage loadedImage() const { return m_loadedImage; }
    QImage workingImage() const { return m_workingImage; }
    QPixmap shownPixmap() const { return m_shownPixmap; }
    QRect selection() const { return m_selection; }
    QString imagePath() const { return m_imagePath; }
    QWidget* selectionFrame() const { return m_selectionFrame; }

public slots:
    void slotImportImageClicked();
    void slotMaskingWidthChanged(int width);
    void slotMaskingBlurChanged(int blur);
    void slotMaskingClear();
    void slotPreMaskingClicked();
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Where the shown pixmap lies in dialog coordinates (corners inclusive).
    QRect pictureArea() const;
    QPoint clampToPicture(const QPointF& pos) const;
    // Dialog rectangle between the press point and the current point.
    QRect dragRect() const;
    void placeSelectionFrame();
    void blurSelection(const QRect& dialogRect);
    void pushHistory(const QImage& image);
    void showPicture(const QImage& image);

    int m_dragX = 0;
    int m_dragY = 0;
    bool m_dragging = false;
    QImage m_loadedImage;
    QString m_imagePath;
    QImage m_workingImage;
    QPixmap m_shownPixmap;
    QRect m_selection{0, 0, -1, -1};
    int m_blurRadius = INITIAL_RADIUS;
    std::array<QImage, HISTORY_SIZE> m_history;
    int m_historyCount = 0;
    int m_brushWidth = 10;
    QPoint m_pressPoint;
    QPoint m_currentPoint;
    // A press on the picture started a selection that its release completes.
    bool m_selecting = false;
    QWidget* m_selectionFrame = nullptr;
    FileNameAsk m_askOpenName;
    FileNameAsk m_askSaveName;
};
