// The per-tile playback bar: ten icon buttons over the lower part of a tile in playback mode.
// It keeps no state of its own; every button relays to a signal or slot of its parent tile, the
// picture and zoom buttons through signals of the bar that the tile connects.
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class UCScreenMenuSub;
}
class QPushButton;

class UCScreenMenuSub : public QWidget
{
    Q_OBJECT
public:
    // The bar has no texts; positions exist so that the tile can treat its bars alike.
    enum POSITION : int { POSITION_NONE = 0 };

    // parent must be the tile: the play and step buttons are wired to it by name.
    explicit UCScreenMenuSub(QWidget* parent);
    ~UCScreenMenuSub() override;

    void setPlayback(bool playing);
    void setMenuVisible(bool a, bool b);
    // An empty size (0 x 0) means a square of the bar's smaller side.
    void setIconSize(QSize size);
    void setZoomChecked(bool checked);
    void setRecordingChecked(bool checked);
    void setText(UCScreenMenuSub::POSITION pos, QString text);
    QString getText(UCScreenMenuSub::POSITION pos);
    using QWidget::setVisible;
    virtual void setVisible(UCScreenMenuSub::POSITION pos, bool visible);
    void setFontSize(int size);

    // For the tile and for tests: the button of the form with that object name, or null.
    QPushButton* button(const QString& name) const;
    QPushButton* playButton() const;

signals:
    void signalCaptureClicked();
    void signalZoomClicked(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<Ui::UCScreenMenuSub> ui;
};
