// A bar text's cached measure and layout.
#include "BarText.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QRect>
#include <QTextLayout>

void BarText::setText(const QString& text)
{
    if (text != mText) {
        mText = text;
        forget();
    }
}

void BarText::setFont(const QFont& font)
{
    if (font != mFont) {
        mFont = font;
        forget();
    }
}

void BarText::forget()
{
    mMeasured = false;
    mPrepared = false;
}

int BarText::width() const
{
    if (!mMeasured) {
        const QFontMetrics metrics(mFont);
        mWidth = mMeasure == LaidOut
                     ? metrics.boundingRect(QRect(), Qt::AlignLeft | Qt::AlignVCenter, mText).width()
                     : metrics.boundingRect(mText).width();
        mMeasured = true;
    }
    return mWidth;
}

int BarText::heightOf(const QFont& font)
{
    // Tiles are made and laid out on the GUI thread only.
    static QHash<QFont, int> heights;
    auto it = heights.constFind(font);
    if (it == heights.constEnd())
        it = heights.insert(font, QFontMetrics(font).boundingRect(QStringLiteral("heightSize")).height());
    return it.value();
}

void BarText::prepare() const
{
    if (mPrepared)
        return;
    // The line's advance and height place the text in its rectangle as drawText does; a
    // fallback font for some of the characters can make the line taller than the bar font's.
    QTextLayout layout(mText, mFont);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    mAdvance = line.isValid() ? line.horizontalAdvance() : 0;
    mLineHeight = line.isValid() ? line.height() : 0;
    mNaturalWidth = line.isValid() ? line.naturalTextWidth() : 0;
    mStatic = QStaticText(mText);
    mStatic.setTextFormat(Qt::PlainText);
    mStatic.prepare(QTransform(), mFont);
    mPrepared = true;
}

void BarText::draw(QPainter* painter, const QRect& rect, int flags) const
{
    if (mText.isEmpty() || !painter)
        return;
    prepare();
    qreal x = rect.x();
    qreal y = rect.y();
    if (flags & Qt::AlignHCenter)
        x += (rect.width() - mAdvance) / 2;
    if (flags & Qt::AlignVCenter)
        y += (rect.height() - mLineHeight) / 2;
    painter->setFont(mFont);
    // drawText clips a text that does not fit its rectangle.
    const bool clip = mNaturalWidth > rect.width() || mLineHeight > rect.height() || x < rect.x() || y < rect.y();
    if (clip) {
        painter->save();
        painter->setClipRect(rect, Qt::IntersectClip);
    }
    painter->drawStaticText(QPointF(x, y), mStatic);
    if (clip)
        painter->restore();
}
