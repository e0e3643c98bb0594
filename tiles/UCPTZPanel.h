// The pan, tilt and zoom pad that a tile shows over its picture in PTZ mode: eight direction
// buttons around zoom in and zoom out. A press sends the button's direction code with pressed set,
// the release the same code with pressed cleared; the tile turns codes into PTZ commands.
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class UCPTZPanel;
}
class QPushButton;

class UCPTZPanel : public QWidget
{
    Q_OBJECT
public:
    // Direction codes, clockwise from up, then the two zoom buttons.
    enum DIRECTION : int {
        PTZ_UP = 1,
        PTZ_RIGHT_UP = 2,
        PTZ_RIGHT = 3,
        PTZ_RIGHT_DOWN = 4,
        PTZ_DOWN = 5,
        PTZ_LEFT_DOWN = 6,
        PTZ_LEFT = 7,
        PTZ_LEFT_UP = 8,
        PTZ_ZOOM_IN = 9,
        PTZ_ZOOM_OUT = 10,
    };
    static constexpr int BUTTON_COUNT = 10;

    // parent is the tile.
    explicit UCPTZPanel(QWidget* parent);
    ~UCPTZPanel() override;

    // An empty size stands for a sixth of the panel's shorter side.
    void setIconSize(QSize size);
    void setPtzDirection(int direction, int speed);

    // The button of a direction code 1 to 10, else null.
    QPushButton* button(int code) const;
    // The image last given to a button (":/OSTREL/images/..."), empty while it is blank.
    QString buttonImage(int code) const;
    // Part of the direction button entered last that lights it, in panel coordinates, bounds inclusive.
    QRect hoverZone() const;
    bool isInHoverZone() const { return mInHoverZone; }

public slots:
    void slotPtzPressed();
    void slotPtzReleased();

signals:
    void signalPtzSignal(int direction, int speed, bool pressed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int codeOf(const QObject* object) const;
    void setButtonImage(int code, const QString& name);

    std::unique_ptr<Ui::UCPTZPanel> ui;
    QPushButton* mButtons[BUTTON_COUNT] = {};
    QString mImages[BUTTON_COUNT];
    int mHoverLeft = 0;
    int mHoverRight = 0;
    int mHoverTop = 0;
    int mHoverBottom = 0;
    bool mInHoverZone = false;
};
