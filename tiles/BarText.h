// One text of a tile's bar, laid out once per change of its text or font. Every picture repaints
// the tile, and a drawText of the same string lays it out again each time; this draws the same
// pixels from the layout it keeps.
#pragma once

#include <QFont>
#include <QStaticText>
#include <QString>

class QPainter;
class QRect;

class BarText
{
public:
    // How the bar measures its texts: the width drawText lays the text out in, or the bounding
    // rectangle of its characters.
    enum Measure { LaidOut, Bounding };

    explicit BarText(Measure measure = LaidOut) : mMeasure(measure) {}

    void setText(const QString& text);
    void setFont(const QFont& font);
    const QString& text() const { return mText; }
    int width() const;
    // As QPainter::drawText(rect, flags, text) with the painter's pen, for one line of text left
    // or centred in the rectangle, and at its top or centred (the bars' alignments).
    void draw(QPainter* painter, const QRect& rect, int flags) const;

    // The height the bars measure their font by; the same for every tile, so measured once per font.
    static int heightOf(const QFont& font);

private:
    void prepare() const;
    void forget();

    Measure mMeasure;
    QString mText;
    QFont mFont;
    mutable bool mMeasured = false;
    mutable int mWidth = 0;
    mutable bool mPrepared = false;
    mutable QStaticText mStatic;
    mutable qreal mAdvance = 0;
    mutable qreal mLineHeight = 0;
    mutable qreal mNaturalWidth = 0;
};
