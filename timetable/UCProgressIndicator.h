// A spinning busy indicator of twelve rounded bars whose fade turns by 30 degrees a tick.
#pragma once

#include <QColor>
#include <QWidget>

class UCProgressIndicator : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int delay READ animationDelay WRITE setAnimationDelay)
    Q_PROPERTY(bool displayedWhenStopped READ isDisplayedWhenStopped WRITE setDisplayedWhenStopped)
    Q_PROPERTY(QColor color READ color WRITE setColor)
public:
    // Size of the bars for a square side s.
    struct Capsule
    {
        // Distance in pixels from the centre to the bar's far end; inner is the distance to its
        // near end, and height is the difference.
        int outer;
        int inner;
        int height;
        int width;
        int radius;
    };
    static Capsule capsuleFor(int side);

    explicit UCProgressIndicator(QWidget* parent = nullptr);

    int animationDelay() const { return mDelay; }
    // Depends on mTimerId being -1 whenever no timer runs, so every kill must reset or replace the
    // id.
    bool isAnimated() const { return mTimerId != -1; }
    bool isDisplayedWhenStopped() const { return mDisplayedWhenStopped; }
    const QColor& color() const { return mColor; }
    int angle() const { return mAngle; }
    int timerId() const { return mTimerId; }

    QSize sizeHint() const override { return QSize(100, 100); }
    int heightForWidth(int w) const override { return w; }

public slots:
    void startAnimation();
    void stopAnimation();
    void setAnimationDelay(int delay);
    void setDisplayedWhenStopped(bool state);
    void setColor(QColor color);
    void setUpdate();

protected:
    void timerEvent(QTimerEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // Rotation of the opaque leading bar in degrees, kept in 0 to 359 by the modulo in setUpdate.
    int mAngle = 0;
    int mTimerId = -1;
    // Milliseconds per 30 degree step: at 50, a full turn takes 12 ticks, about 600 ms.
    int mDelay = 50;
    // When false, paintEvent draws nothing while stopped, which leaves the widget's area blank.
    bool mDisplayedWhenStopped = false;
    QColor mColor = Qt::red;
};
