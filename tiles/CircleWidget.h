// A marker over one tile of a display grid: pulsing rings around the tile for a set lifetime,
// or a text over it until stopped. It is a child of the grid, so the rings can reach past the
// tile's edges, and it follows the tile through the grid cell's tile pointer.
#pragma once

#include <QPen>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

class IDPWidget;

class CircleWidget : public QWidget
{
    Q_OBJECT
public:
    // Timer period while the rings run, and the lifetime counted per tick.
    static constexpr int FRAME_PERIOD = 200;
    static constexpr int TICK_LIFETIME = 300;

    explicit CircleWidget(QWidget* parent);
    ~CircleWidget() override;

    // Follows the tile held in *view; a null view, or one holding no tile, keeps the one so far.
    void setRectWidget(IDPWidget** view);
    void setRect(QRect rect);
    void setAntialiased(bool on);
    void setDuration(int milliseconds);
    void setAnimation(bool on);
    void setTextEnable(bool on, QString text);
    void stop();

    bool isAnimating() const { return mAnimating; }
    bool isTextMode() const { return mTextMode; }
    bool isTimerRunning() const { return mTimer.isActive(); }
    int phase() const { return mPhase; }
    int ticks() const { return mTicks; }
    int duration() const { return mDuration; }
    QRect viewRect() const { return mViewRect; }

    // Colour of ring k (0 inner to 2 outer) at a phase for an EVENTALARM_COLOR value; an invalid
    // colour when the ring is not drawn at that phase.
    static QColor ringColor(int phase, int ring, int alarmColor);
    static QColor textColor(int alarmColor);
    // The marker's rectangle around a tile's: a 40-pixel band on the shorter sides, same aspect.
    static QRect ringRect(const QRect& view);

signals:
    void signalCloseCircleWidget(CircleWidget* widget);

public slots:
    void nextAnimationFrame();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

    // Geometry of the followed view; false when none is followed or its holder is empty.
    // A marker that follows another kind of view overrides this.
    virtual bool followedGeometry(QRect& rect);
    // Places the marker around the followed view, or ends it when there is none.
    void placeAroundView();

private:
    void placeAround(const QRect& view);

    IDPWidget** mFollowedView = nullptr;
    QRect mViewRect;
    QTimer mTimer;
    bool mAnimating = false;
    bool mAntialiased = false;
    bool mTextMode = false;
    QString mText;
    int mPhase = 0;
    int mTicks = 0;
    int mDuration = 3000;
    QPen mTextPen;
};
