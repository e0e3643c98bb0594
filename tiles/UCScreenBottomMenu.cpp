// Bottom bar of a tile: texts by position, laid out from the right edge, painted by the tile.
#include "UCScreenBottomMenu.h"

#include "CConfiguration.h"

#include <QDateTime>
#include <QPainter>

#include <algorithm>
#include <iterator>

namespace {

// Keeps the texts of a tile's bottom bar, lays them out by the parent tile's size and paints them
// with a painter that the caller supplies. A change of text, visibility, room or font leads to
// resetTextRect, except for a date whose rectangle has settled; it runs layOutTexts and signals if
// a rectangle changed. drawBk and drawText use the bar height and rectangles of the last layout,
// so a layout must come between a size change and painting. BACKGROUND has a visibility flag but
// no text or rectangle.
const int kFontSizes[] = {11, 13, 18, 22, 36, 48};
// Once the date rectangle is this wide, new date texts no longer move it (it changes per frame).
const int kSettledDateWidth = 100;

} // namespace

UCScreenBottomMenu::UCScreenBottomMenu(QWidget* parent)
    : QWidget(parent), mParentTile(parent)
{
    mTextFont = QFont(QStringLiteral("Tahoma"), 13, QFont::Medium, false);
    mRateRoom.setText(QStringLiteral("(30/30f)"));
    // Has to precede the setVisible calls, since each of them lays out the bar with the height and
    // text widths that depend on this font.
    applyFont();
    setStyleSheet(configuration.styleSheetText);
    setVisible(MODE, configuration.SHOW_TEXT_MODE);
    setVisible(PTZ, configuration.SHOW_TEXT_PTZ);
    setVisible(RECORDING, true);
    setVisible(DZOOM, configuration.SHOW_TEXT_DZOOM);
    setVisible(DATETIME, configuration.SHOW_TEXT_DATETIME);
    setVisible(RESOLUTION, configuration.SHOW_TEXT_RESOLUTION);
    // Goes straight into the text without a layout; the setVisible call after it is what brings
    // the rectangle up to date.
    mText[DATETIME].setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"))
                            + QString(9, QLatin1Char(' ')));
    setVisible(BACKGROUND, configuration.SHOW_TEXT_BACKGROUND);
    setHeightSize(-1);
}

void UCScreenBottomMenu::setText(POSITION pos, const QString& text)
{
    switch (pos) {
    case MODE:
    case PTZ:
    case RECORDING:
    case DZOOM:
    case RESOLUTION:
        mText[pos].setText(text);
        resetTextRect();
        break;
    case DATETIME:
        mText[pos].setText(text);
        // A settled rectangle is laid out again once, when rates come to dates that had none.
        if (mRect[DATETIME].width() < kSettledDateWidth || (!mRateRoomKept && carriesRates()))
            resetTextRect();
        break;
    default:
        break;
    }
}

QString UCScreenBottomMenu::getText(POSITION pos) const
{
    return pos >= MODE && pos <= RESOLUTION ? mText[pos].text() : QString();
}

// Sets the flag of a painted text, not the visibility of the widget, which QWidget's one-argument
// setVisible controls.
void UCScreenBottomMenu::setVisible(POSITION pos, bool visible)
{
    if (pos >= MODE && pos <= BACKGROUND)
        mShow[pos] = visible;
    resetTextRect();
}

bool UCScreenBottomMenu::isVisible(POSITION pos) const
{
    return pos >= MODE && pos <= BACKGROUND && mShow[pos];
}

// Kept apart from mShow so that a text dropped for lack of room returns once there is room, if it
// is still switched on. An equal flag returns early, so repeating the same answer starts no new
// layout or signal.
void UCScreenBottomMenu::setOutOfRoom(POSITION pos, bool out)
{
    if (pos < MODE || pos > RESOLUTION || mOutOfRoom[pos] == out)
        return;
    mOutOfRoom[pos] = out;
    resetTextRect();
}

bool UCScreenBottomMenu::isDrawn(POSITION pos) const
{
    return pos >= MODE && pos <= RESOLUTION && mShow[pos] && !mOutOfRoom[pos];
}

void UCScreenBottomMenu::setBkColor(const QColor& color)
{
    mBkColor = color;
}

// Any height other than -1 lasts until the next layout, which goes back to the height of the font.
void UCScreenBottomMenu::setHeightSize(int height)
{
    mBarHeight = height == -1 ? mFontBarHeight : height;
}

void UCScreenBottomMenu::setFontSize(int size)
{
    // The argument is an index, not a point size: 3 gives 22 points, and anything outside 0 to 5
    // gives 11.
    mFontSize = size >= 0 && size < 6 ? kFontSizes[size] : 11;
    const QFont font(QStringLiteral("Arial"), mFontSize, QFont::Medium);
    // The room fit asks for the size it already has at every change of a text.
    if (font != mTextFont) {
        mTextFont = font;
        applyFont();
    }
    resetTextRect();
}

// The rate sample and the short date need the same font as the texts, or the room measured in the
// layout would not match what is drawn.
void UCScreenBottomMenu::applyFont()
{
    mFontBarHeight = BarText::heightOf(mTextFont) + mPadding;
    for (BarText& text : mText)
        text.setFont(mTextFont);
    mRateRoom.setFont(mTextFont);
    mShortDate.setFont(mTextFont);
}

void UCScreenBottomMenu::resetTextRect()
{
    // Must have as many entries as mRect, which is copied here whole. The comparison keeps an
    // unchanged layout from signalling.
    QRect before[6];
    std::copy(std::begin(mRect), std::end(mRect), std::begin(before));
    layOutTexts();
    if (!std::equal(std::begin(mRect), std::end(mRect), std::begin(before)))
        emit signalTextRectChanged();
}

// Fills the bar from the right: MODE in the corner, then RESOLUTION, DZOOM, RECORDING and PTZ
// leftwards, with the date at the left edge. A text that is not drawn gets an empty rectangle and
// leaves no gap. In a tile 400 wide with padding 4, a MODE text of 30 takes 362 to 399, and a
// RESOLUTION text of 50 then takes 308 to 361.
void UCScreenBottomMenu::layOutTexts()
{
    setHeightSize(-1);
    const int W = mParentTile ? mParentTile->width() : width();
    const int Ht = mParentTile ? mParentTile->height() : height();
    const int H = mBarHeight;
    const int P = mPadding;
    // QRect counts both corner points in, so ending at Ht - 1 makes the rectangle exactly H high.
    auto span = [Ht, H](int x1, int x2) { return QRect(QPoint(x1, Ht - H), QPoint(x2, Ht - 1)); };

    int edge = W - P;
    mRect[MODE] = QRect();
    if (isDrawn(MODE)) {
        const int w = mText[MODE].width();
        mRect[MODE] = span(W - w - 2 * P, W - 1);
        edge = W - w - 2 * P;
    }
    for (POSITION pos : {RESOLUTION, DZOOM, RECORDING, PTZ}) {
        mRect[pos] = QRect();
        if (!isDrawn(pos))
            continue;
        const int w = mText[pos].width();
        mRect[pos] = span(edge - P - w, edge - 1);
        edge -= P + w;
    }
    mRect[DATETIME] = QRect();
    // Room for a frame-rate suffix only while the dates carry one (a wide rectangle settles, and
    // a suffix coming later must still fit).
    mRateRoomKept = configuration.SHOW_TEXT_FPS || carriesRates();
    // With padding 4, a date 140 wide and a rate room of 60 give a rectangle from 4 to 203.
    const int rateRoom = mRateRoomKept ? mRateRoom.width() : 0;
    if (isDrawn(DATETIME))
        mRect[DATETIME] = span(P, P + mText[DATETIME].width() + rateRoom - 1);
}

bool UCScreenBottomMenu::carriesRates() const
{
    // Above 0, not from 0, so that some text has to stand before the rates. dateFits and drawnText
    // look for the same mark.
    return mText[DATETIME].text().indexOf(QLatin1String(" (")) > 0;
}

QString UCScreenBottomMenu::drawnText(POSITION pos) const
{
    if (pos < MODE || pos > RESOLUTION)
        return QString();
    const QString& text = mText[pos].text();
    if (pos != DATETIME)
        return text;
    // dateFits is false only if the mark was found past the start, so left() gets a positive
    // length here: "12:30:05 (30/30f)" becomes "12:30:05".
    return dateFits() ? text : text.left(text.indexOf(QLatin1String(" (")));
}

bool UCScreenBottomMenu::dateFits() const
{
    // A tile too narrow for the frame rates behind the date shows the date alone, never a cut one.
    const int W = mParentTile ? mParentTile->width() : width();
    // Measures the text itself, without the spare rate room. In a tile 200 wide with padding 4 and
    // the date at 4, a text of 190 ends at 194 and fits within 196, while one of 193 is shortened.
    return mText[DATETIME].text().indexOf(QLatin1String(" (")) <= 0
           || mRect[DATETIME].left() + mText[DATETIME].width() <= W - mPadding;
}

QRect UCScreenBottomMenu::textRect(POSITION pos) const
{
    return pos >= MODE && pos <= RESOLUTION ? mRect[pos] : QRect();
}

// Belongs before drawText, as the fill covers the full width of the bar.
void UCScreenBottomMenu::drawBk(QPainter* painter)
{
    if (!mShow[BACKGROUND])
        return;
    const int W = mParentTile ? mParentTile->width() : width();
    const int Ht = mParentTile ? mParentTile->height() : height();
    painter->fillRect(QRect(QPoint(0, Ht - mBarHeight), QPoint(W - 1, Ht - 1)), mBkColor);
}

void UCScreenBottomMenu::drawText(QPainter* painter)
{
    painter->setPen(mTextColor);
    for (POSITION pos : {MODE, PTZ, DZOOM, RESOLUTION})
        if (isDrawn(pos))
            mText[pos].draw(painter, mRect[pos], Qt::AlignCenter);
    if (isDrawn(DATETIME)) {
        const BarText* date = &mText[DATETIME];
        if (!dateFits()) {
            // The shortened text has its own BarText, so the full date stays in mText and returns
            // when the tile grows.
            mShortDate.setText(drawnText(DATETIME));
            date = &mShortDate;
        }
        date->draw(painter, mRect[DATETIME], Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Comes last because it changes the pen to red, which would colour any text drawn after it;
    // the pen is not restored for the caller.
    if (isDrawn(RECORDING)) {
        painter->setPen(QColor(250, 20, 20, 255));
        mText[RECORDING].draw(painter, mRect[RECORDING], Qt::AlignCenter);
    }
}

void UCScreenBottomMenu::resizeEvent(QResizeEvent* event)
{
    // The layout reads the parent tile's size, so the tile must already have its new size when
    // this widget is resized.
    resetTextRect();
    QWidget::resizeEvent(event);
}

void UCScreenBottomMenu::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
}
