/*
 * Draws twelve rounded bars in a ring, with a Qt timer turning the fade. The timer id doubles as
 * the running flag: starting stores it, stopping resets it to -1, and painting reads it to decide
 * whether to draw at all. Each tick only advances the angle and asks for a repaint.
 */
#include "UCProgressIndicator.h"

#include <QPainter>

#include <algorithm>

UCProgressIndicator::UCProgressIndicator(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

UCProgressIndicator::Capsule UCProgressIndicator::capsuleFor(int side)
{
    // For side 100, outer is int(49.5) = 49, inner int(18.81) = 18, height 31, width int(7.13) = 7
    // and radius 3. Sides up to 32 use the larger width factor, so that small bars stay visible.
    Capsule c;
    c.outer = int((side - 1) * 0.5);
    c.inner = int((side - 1) * 0.5 * 0.38);
    c.height = c.outer - c.inner;
    c.width = side > 32 ? int(c.height * 0.23) : int(c.height * 0.35);
    c.radius = c.width / 2;
    return c;
}

void UCProgressIndicator::startAnimation()
{
    // A call while running restarts the turn but keeps the existing timer.
    mAngle = 0;
    if (mTimerId == -1)
        mTimerId = startTimer(mDelay, Qt::CoarseTimer);
}

void UCProgressIndicator::stopAnimation()
{
    if (mTimerId != -1)
        killTimer(mTimerId);
    mTimerId = -1;
    update();
}

void UCProgressIndicator::setAnimationDelay(int delay)
{
    // A running timer is replaced so the new delay applies at once; the angle carries on.
    if (mTimerId != -1) {
        killTimer(mTimerId);
        mDelay = delay;
        mTimerId = startTimer(mDelay, Qt::CoarseTimer);
        return;
    }
    mDelay = delay;
}

void UCProgressIndicator::setDisplayedWhenStopped(bool state)
{
    mDisplayedWhenStopped = state;
    update();
}

void UCProgressIndicator::setColor(QColor color)
{
    mColor = color;
    update();
}

void UCProgressIndicator::setUpdate()
{
    mAngle = (mAngle + 30) % 360;
    update();
}

void UCProgressIndicator::timerEvent(QTimerEvent*)
{
    setUpdate();
}

void UCProgressIndicator::paintEvent(QPaintEvent*)
{
    if (!mDisplayedWhenStopped && !isAnimated())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Capsule c = capsuleFor(std::min(width(), height()));
    for (int i = 0; i < 12; ++i) {
        QColor bar = mColor;
        // Bar 0 is opaque and bar 11 has alpha 1/12. This overwrites any alpha set in mColor.
        bar.setAlphaF(1.0 - i / 12.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QBrush(bar, Qt::SolidPattern));
        p.save();
        p.translate(rect().center());
        p.rotate(mAngle - 30 * i);
        p.drawRoundedRect(int(-c.width * 0.5), -c.outer, c.width, c.height, c.radius, c.radius);
        p.restore();
    }
}
