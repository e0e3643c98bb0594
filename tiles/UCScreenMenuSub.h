// The per-tile playback bar: ten icon buttons over the lower part of a tile in playback mode.
// It keeps no state of its own; every button raises a signal of the bar, which the tile connects
// to its own signals and slots.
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

    // parent is the tile, whose size the buttons follow.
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
    void signalBack10Sec();
    void signalRW();
    void signalBFrame();
    void signalPlayClicked(bool checked);
    void signalFFrame();
    void signalFF();
    void signalFwd10Sec();
    void signalCaptureClicked();
    void signalZoomClicked(bool on);
    void signalVideoRec();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<Ui::UCScreenMenuSub> ui;
};
