// The bottom bar of a video tile: date and time at the left, mode word, resolution and markers at
// the right, over an optional dark band. Like the top bar it only keeps texts and rectangles; the
// tile paints them (drawBk, drawText) in its own paint pass.
#pragma once

#include "BarText.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

class QPainter;

class UCScreenBottomMenu : public QWidget
{
    Q_OBJECT
public:
    enum POSITION : int {
        MODE = 0,
        PTZ = 1,
        RECORDING = 2,
        DZOOM = 3,
        DATETIME = 4,
        RESOLUTION = 5,
        BACKGROUND = 6, // visibility only
    };

    explicit UCScreenBottomMenu(QWidget* parent);

    void setText(POSITION pos, const QString& text);
    QString getText(POSITION pos) const;
    using QWidget::setVisible;
    using QWidget::isVisible;
    void setVisible(POSITION pos, bool visible);
    bool isVisible(POSITION pos) const;
    // A text left out for want of room in its tile, whatever its owner's visibility says; it takes
    // no room and is not drawn until given room again.
    void setOutOfRoom(POSITION pos, bool out);
    // Visible and given room: laid out and drawn.
    bool isDrawn(POSITION pos) const;
    void setBkColor(const QColor& color);
    void setHeightSize(int height);
    void setFontSize(int size);
    void resetTextRect();
    void drawBk(QPainter* painter);
    void drawText(QPainter* painter);

    int barHeight() const { return mBarHeight; }
    int fontSize() const { return mFontSize; }
    QFont textFont() const { return mTextFont; }
    QColor bkColor() const { return mBkColor; }
    QRect textRect(POSITION pos) const;
    // The text as drawn at pos (the date may leave out its frame rates for want of room).
    QString drawnText(POSITION pos) const;

signals:
    // A text rectangle moved or changed its size: what owns the texts' room may fit them again.
    void signalTextRectChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void layOutTexts();
    void applyFont();
    bool dateFits() const;
    // Whether the date text ends in frame rates.
    bool carriesRates() const;

    QWidget* mParentTile = nullptr;
    int mFontSize = 13;
    int mBarHeight = 24;
    int mPadding = 7;
    QColor mBkColor{0, 0, 0, 80};
    QFont mTextFont;
    QColor mTextColor{255, 212, 0, 255};
    QRect mRect[6];
    bool mShow[7] = {true, false, true, false, true, true, true};
    BarText mText[6];
    // Room kept beside the date for its frame rates, and the date drawn without them.
    BarText mRateRoom;
    // The date's rectangle holds room for frame rates.
    bool mRateRoomKept = false;
    BarText mShortDate;
    int mFontBarHeight = 0;
    bool mOutOfRoom[6] = {};
};
