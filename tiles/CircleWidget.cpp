// Alarm marker of a grid tile: placement around the tile, ring pulse and text look.
#include "CircleWidget.h"

#include "IDPWidget.h"

#include "CConfiguration.h"

#include <QMouseEvent>
#include <QPainter>

#include <cstdlib>

CircleWidget::CircleWidget(QWidget* parent)
    : QWidget(parent)
{
    connect(&mTimer, &QTimer::timeout, this, &CircleWidget::nextAnimationFrame);
    setBackgroundRole(QPalette::Base);
    // Leaves the tile underneath visible between the rings or around the text.
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

CircleWidget::~CircleWidget()
{
    mTimer.stop();
}

// Each ring is brightest at its own phase, 85, 95 or 105, and fades with the square of the
// distance, so the pulse travels outwards. At phase 75 the inner ring has d = 10 and alpha 115 -
// 25 = 90, while the middle one has d = 20 and 95 - 100 = -5, so it is not drawn.
QColor CircleWidget::ringColor(int phase, int ring, int alarmColor)
{
    const int s = phase % 128;
    const int d = std::abs(s - (85 + 10 * ring));
    const int alpha = 115 - 20 * ring - d * d / 4;
    if (alpha <= 30)
        return QColor();
    const int c = 100 + 20 * ring;
    switch (alarmColor) {
    case 1: return QColor(255, c, c, alpha);
    case 2: return QColor(c, 255, 255, alpha);
    case 3: return QColor(255, 255, c, alpha);
    default: return QColor(c, 255, c, alpha);
    }
}

QColor CircleWidget::textColor(int alarmColor)
{
    switch (alarmColor) {
    case 1: return QColor(255, 70, 70, 180);
    case 2: return QColor(70, 255, 255, 180);
    case 3: return QColor(255, 255, 70, 180);
    default: return QColor(70, 255, 70, 180);
    }
}

// A 200 x 100 tile at the origin gives k = 80, so the result runs from -80 to 279 and from -40 to
// 139: 360 x 180, still 2:1. The + 1 and - 1 are there because QRect's right and bottom are
// inclusive. Width and height must not be zero; placeAround checks that first.
QRect CircleWidget::ringRect(const QRect& view)
{
    const int x1 = view.left(), y1 = view.top(), x2 = view.right(), y2 = view.bottom();
    const int w = x2 - x1 + 1;
    const int h = y2 - y1 + 1;
    if (w > h) {
        const float k = 40.0f * float(w) / float(h);
        const int left = int(float(x1) - k);
        const int right = left + int(2.0f * k + float(w)) - 1;
        return QRect(QPoint(left, y1 - 40), QPoint(right, y2 + 40));
    }
    const float k = 40.0f * float(h) / float(w);
    const int top = int(float(y1) - k);
    const int bottom = top + int(2.0f * k + float(h)) - 1;
    return QRect(QPoint(x1 - 40, top), QPoint(x2 + 40, bottom));
}

// Reads through the holder on every call, so a tile swapped in the holder is picked up and an
// emptied holder is noticed. The holder itself must outlive its use here.
bool CircleWidget::followedGeometry(QRect& rect)
{
    if (!mFollowedView || !*mFollowedView)
        return false;
    rect = (*mFollowedView)->geometry();
    return true;
}

void CircleWidget::setRectWidget(IDPWidget** view)
{
    if (view && *view)
        mFollowedView = view;
    placeAroundView();
}

// Ends the marker through stop() when there is nothing to follow, so callers must check mAnimating
// afterwards.
void CircleWidget::placeAroundView()
{
    QRect view;
    if (!followedGeometry(view)) {
        stop();
        return;
    }
    mViewRect = view;
    placeAround(view);
}

void CircleWidget::placeAround(const QRect& view)
{
    if (view.width() <= 0 || view.height() <= 0)
        return;
    if (mTextMode) {
        QWidget::setGeometry(view);
        return;
    }
    // Compared with the grown rectangle, so that a marker left on the tile by text mode grows.
    const QRect target = ringRect(view);
    // Runs on every paint, so the geometry is touched only when the tile has moved or changed
    // size.
    if (QWidget::geometry() != target)
        QWidget::setGeometry(target);
}

// While the marker is animating, the next paint asks followedGeometry() again, so this placement
// holds only until then.
void CircleWidget::setRect(QRect rect)
{
    mViewRect = rect;
    placeAround(rect);
}

void CircleWidget::setAntialiased(bool on)
{
    mAntialiased = on;
}

void CircleWidget::setDuration(int milliseconds)
{
    mDuration = milliseconds;
}

// Restarts the timer but not the phase or tick count; those go back to zero only in stop(), so
// calling this on a running marker does not extend its lifetime.
void CircleWidget::setAnimation(bool on)
{
    mAnimating = on;
    mTimer.stop();
    if (on)
        mTimer.start(FRAME_PERIOD);
}

// Starts no timer, so a text is not subject to the tick lifetime unless setAnimation(true) is also
// called. The pen keeps the alarm colour read here, whereas the rings read it at each paint.
void CircleWidget::setTextEnable(bool on, QString text)
{
    mAnimating = on;
    mTextMode = on;
    mText = text;
    mTextPen = QPen(QBrush(textColor(configuration.EVENTALARM_COLOR)), 10, Qt::SolidLine, Qt::SquareCap,
                    Qt::BevelJoin);
}

void CircleWidget::stop()
{
    hide();
    mTextMode = false;
    mAnimating = false;
    mTimer.stop();
    mAntialiased = false;
    mPhase = 0;
    mTicks = 0;
    // Emitted last, so receivers see the marker already reset. paintEvent still reads members
    // after this returns, so a directly connected receiver must not delete the marker on the spot;
    // deleteLater is the way.
    emit signalCloseCircleWidget(this);
}

void CircleWidget::nextAnimationFrame()
{
    if (!mAnimating)
        return;
    // The phase runs 35, 45, up to 135 and then starts at 35 again, 11 frames per pulse.
    if (mPhase < 25 || mPhase > 128)
        mPhase = 25;
    mPhase += 10;
    // With the default 3000, ten ticks give 3000, which is not yet over; the twelfth call sees 11
    // * 300 = 3300 and stops, after about 2.4 seconds of 200 ms periods.
    if (mDuration < mTicks * TICK_LIFETIME) {
        stop();
        return;
    }
    ++mTicks;
    update();
}

void CircleWidget::paintEvent(QPaintEvent*)
{
    if (!mAnimating)
        return;
    placeAroundView();
    if (!mAnimating)
        return;
    // Read after the placement above, which may have just resized the widget.
    const int w = width();
    const int h = height();
    if (mTextMode && !configuration.VIDEOLOSS_DISPLAY) {
        stop();
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, mAntialiased);
    painter.translate(w / 2, h / 2);
    if (mTextMode) {
        QFont font = painter.font();
        if (w >= 200) {
            font.setPointSize(22);
            font.setWeight(75);
        } else {
            font.setPointSize(18);
            font.setWeight(63);
        }
        painter.setFont(font);
        painter.setPen(mTextPen);
        painter.drawText(QRect(-w / 2, -h / 2, w, h), Qt::AlignCenter, mText);
        return;
    }
    if (h <= 0)
        return;
    const int alarmColor = configuration.EVENTALARM_COLOR;
    static const int shrink[3] = {80, 60, 40};
    for (int k = 0; k < 3; ++k) {
        const QColor color = ringColor(mPhase, k, alarmColor);
        if (!color.isValid())
            continue;
        painter.setPen(QPen(QBrush(color), 30, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        const qreal rh = qreal(h - shrink[k]);
        // Shrinks the width in proportion, so all rings share the marker's aspect. For a 360 x 180
        // marker the inner ring is 200 x 100, exactly the outline of the tile it surrounds.
        const qreal rw = qreal(w) - qreal(w) / qreal(h) * shrink[k];
        painter.drawRoundedRect(QRectF(-rw / 2, -rh / 2, rw, rh), 10, 10, Qt::RelativeSize);
    }
}

// Only hides: the timer and tick count go on, and the close signal comes later from stop(). The
// base handler ignores the event, so the press also reaches the parent.
void CircleWidget::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->buttons() & Qt::LeftButton)
        hide();
}
