// Selection grid editor: snapping, the selection text and the tests against it.
#include "SelectWidget.h"

#include "OverlayDrag.h"
#include "SelectItem.h"

#include "CConfiguration.h"

#include <QDragEnterEvent>
#include <QMouseEvent>
#include <QStringList>

#include <cmath>

namespace {

// Halves away from zero, in single precision as the stored selections were made.
int roundAway(float value)
{
    return int(std::lround(value));
}

int cellWidth(int width)
{
    // 0.0625 is one sixteenth, the share of one column. Rounding means the columns need not fill
    // the width exactly: 1000 gives 62.5, rounded to 63, and 16 columns then span 1008.
    return roundAway(float(width) * 0.0625f);
}

int cellHeight(int height)
{
    return roundAway(float(height) / 12.0f);
}

QString itemStyle()
{
    // The profile text is tested before the skin number, so a matching profile decides the colour
    // whatever the skin is.
    const QString profile = configuration.getOEMString(-1);
    if (profile.contains(QLatin1String("solvane"), Qt::CaseSensitive))
        return QStringLiteral("background-color:rgba(33, 167, 211, 50%);");
    if (profile.contains(QLatin1String("lumis"), Qt::CaseSensitive))
        return QStringLiteral("background-color:rgba(252, 210, 13, 50%);");
    if (configuration.lookSkin() == 2)
        return QStringLiteral("background-color:rgba(206, 2, 2, 50%);");
    if (configuration.lookSkin() == 1)
        return QStringLiteral("background-color:rgba(0, 129, 210, 50%);");
    return QStringLiteral("background-color:rgba(241, 92, 34, 50%);");
}

} // namespace

// The selection exists in several forms: items in layer pixels, mGrid as cells, mText as the
// exchanged text and mImageCells as rectangles in image pixels. Editing changes only the items;
// getSelectAreaString brings the other forms up to date from them.
SelectWidget::SelectWidget(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAcceptDrops(true);
    setAttribute(Qt::WA_TranslucentBackground);
}

SelectWidget::~SelectWidget()
{
    // The items are also Qt children of the layer, but a deleted child leaves its parent, so none
    // is deleted twice. An item being drawn is not yet in mItems, hence the separate delete.
    delete mCurrentItem;
    qDeleteAll(mItems);
}

QRect SelectWidget::cellRect(int column, int row, int width, int height)
{
    const int cw = cellWidth(width);
    const int ch = cellHeight(height);
    // The second point is the last pixel inside the cell, so neighbouring cells share no pixel and
    // do not intersect. Cell (2, 1) of 1600 x 1200 is (200, 100) to (299, 199). A width below 8 or
    // a height below 6 rounds the cell size to 0 and gives an empty rectangle.
    return QRect(QPoint(cw * column, ch * row), QPoint(cw * column + cw - 1, ch * row + ch - 1));
}

SelectItem* SelectWidget::newItem()
{
    auto* item = new SelectItem(this);
    connect(item, &SelectItem::signalCloseButton, this, &SelectWidget::slotCloseButton);
    item->setStyleSheet(itemStyle());
    item->setAlignment(Qt::AlignCenter);
    item->show();
    return item;
}

bool SelectWidget::removeIntersecting(const QRect& rect)
{
    bool removed = false;
    // Runs backwards so that taking an item out does not shift those still to be tested. Items are
    // deleted at once, so this must not be called from a signal of an item it may remove.
    for (int i = mItems.size() - 1; i >= 0; --i) {
        if (mItems[i]->storedGeometry().intersects(rect)) {
            delete mItems.takeAt(i);
            removed = true;
        }
    }
    return removed;
}

void SelectWidget::mousePressEvent(QMouseEvent* event)
{
    mPressPoint = event->pos();
    // Drops a rectangle whose release never arrived, so at most one unfinished item exists.
    delete mCurrentItem;
    mCurrentItem = newItem();
    // Nothing is drawn until the pointer moves; a plain click leaves an empty rectangle.
    mCurrentItem->setGeometry(QRect(mPressPoint, QSize(0, 0)));
    QWidget::mousePressEvent(event);
}

void SelectWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !mCurrentItem)
        return;
    const QRect r(mPressPoint, event->pos());
    mCurrentItem->setGeometry(r);
    mCurrentItem->setStoredGeometry(r);
}

void SelectWidget::mouseReleaseEvent(QMouseEvent*)
{
    if (!mCurrentItem)
        return;
    SelectItem* item = mCurrentItem;
    // Cleared first, because from here the item is either deleted or handed to mItems and must
    // have one owner only.
    mCurrentItem = nullptr;
    // After a click without movement this is still the default empty rectangle; a drag up or to
    // the left gives a negative size. Both fail the size test below and the item is dropped.
    const QRect r = item->storedGeometry();
    const float cw = float(cellWidth(width()));
    const float ch = float(cellHeight(height()));
    // A layer too small for whole cells cannot hold a selection.
    if (r.width() < MIN_SIZE || r.height() < MIN_SIZE || cw < 1 || ch < 1) {
        delete item;
        return;
    }
    // Start and size are rounded separately to whole cells. With cells 100 wide, x 130 and width
    // 260 give c0 = 1 and nc = 3, so the snapped item covers 100 to 399.
    const int c0 = roundAway(float(r.x()) / cw);
    const int r0 = roundAway(float(r.y()) / ch);
    const int nc = roundAway(float(r.width()) / cw);
    const int nr = roundAway(float(r.height()) / ch);
    const int icw = int(cw);
    const int ich = int(ch);
    const QRect snapped(QPoint(icw * c0, ich * r0), QPoint(icw * (c0 + nc) - 1, ich * (r0 + nr) - 1));
    item->setGeometry(snapped);
    item->setStoredGeometry(snapped);
    // Must come before the append, or the new item would match its own rectangle and be deleted.
    // Older items it overlaps are replaced, not merged.
    removeIntersecting(snapped);
    mItems.append(item);
}

void SelectWidget::dragEnterEvent(QDragEnterEvent* event)
{
    OverlayDrag::acceptItemDrag(this, event);
}

void SelectWidget::dragMoveEvent(QDragMoveEvent* event)
{
    OverlayDrag::acceptItemDrag(this, event);
}

// Drags are accepted for the cursor only; a drop changes nothing.
void SelectWidget::dropEvent(QDropEvent*) {}

void SelectWidget::slotCloseButton(SelectItem* item)
{
    // Returns for an item no longer in the list, so a repeated request for the same item does
    // nothing more.
    if (!item || !mItems.removeOne(item))
        return;
    // The item's own button is still delivering this click.
    item->hide();
    item->deleteLater();
}

void SelectWidget::readText(const QString& text)
{
    for (auto& row : mGrid)
        for (bool& cell : row)
            cell = false;
    // Fields run row by row: index 17 is row 1, column 1. Missing fields, text that is no number
    // and values other than 1 leave a cell unselected, and fields past the 192nd are ignored.
    const QStringList fields = text.split(QLatin1Char(','));
    for (int i = 0; i < fields.size() && i < ROWS * COLUMNS; ++i) {
        bool ok = false;
        if (fields[i].toInt(&ok, 10) == 1 && ok)
            mGrid[i / COLUMNS][i % COLUMNS] = true;
    }
}

QString SelectWidget::getSelectAreaString()
{
    QStringList values;
    for (int r = 0; r < ROWS; ++r) {
        for (int c = 0; c < COLUMNS; ++c) {
            // Cells are computed for the layer's present size, while the items keep the pixels
            // they were stored with. One shared pixel is enough to select a cell, so an item
            // dragged off the cell borders selects every cell it touches.
            const QRect cell = cellRect(c, r, width(), height());
            bool selected = false;
            for (SelectItem* item : qAsConst(mItems))
                if (item->storedGeometry().intersects(cell)) {
                    selected = true;
                    break;
                }
            mGrid[r][c] = selected;
            values << (selected ? QStringLiteral("1") : QStringLiteral("0"));
        }
    }
    // An unfinished rectangle is not part of the text and is discarded here.
    delete mCurrentItem;
    mCurrentItem = nullptr;
    mText = values.join(QLatin1Char(','));
    // Forced, because the image size is the same but the text has changed; mText must be assigned
    // first, since the image cells are read from it.
    setImageSize(mImageWidth, mImageHeight, true);
    return mText;
}

void SelectWidget::setSelectAreaString(QString text)
{
    mText = text;
    readText(text);
    // Every selected cell becomes an item of its own, so a rectangle of 3 x 2 cells written out as
    // text comes back as six items.
    qDeleteAll(mItems);
    mItems.clear();
    for (int c = 0; c < COLUMNS; ++c)
        for (int r = 0; r < ROWS; ++r) {
            if (!mGrid[r][c])
                continue;
            SelectItem* item = newItem();
            const QRect cell = cellRect(c, r, width(), height());
            item->setGeometry(cell);
            item->setStoredGeometry(cell);
            removeIntersecting(cell);
            mItems.append(item);
        }
}

void SelectWidget::setImageSize(int width, int height, bool force)
{
    if (width == mImageWidth && height == mImageHeight && !force)
        return;
    mImageWidth = width;
    mImageHeight = height;
    mImageCells.clear();
    // readText can write only to mGrid, so the layer's cells are saved here before the text is
    // read.
    bool grid[ROWS][COLUMNS];
    std::copy(&mGrid[0][0], &mGrid[0][0] + ROWS * COLUMNS, &grid[0][0]);
    readText(mText);
    for (int i = 0; i < ROWS * COLUMNS; ++i)
        if (mGrid[i / COLUMNS][i % COLUMNS])
            mImageCells.append(cellRect(i % COLUMNS, i / COLUMNS, width, height));
    // Reading the text for the image leaves the layer's own grid as it was.
    std::copy(&grid[0][0], &grid[0][0] + ROWS * COLUMNS, &mGrid[0][0]);
}

// Expects rect in the pixels of the size last given to setImageSize, unlike intersectsRect, which
// works in layer pixels.
bool SelectWidget::intersectsArea(QRect rect)
{
    for (const QRect& cell : qAsConst(mImageCells))
        if (cell.intersects(rect))
            return true;
    return false;
}

bool SelectWidget::intersectsRect(QRect rect, bool remove)
{
    // With remove set, the result tells whether an item was deleted, which equals whether one
    // intersected.
    if (remove)
        return removeIntersecting(rect);
    for (SelectItem* item : qAsConst(mItems))
        if (item->storedGeometry().intersects(rect))
            return true;
    return false;
}

QList<IDP_SELECTION_RECT>* SelectWidget::getDrawRectList()
{
    mResultList.clear();
    for (SelectItem* item : qAsConst(mItems)) {
        const QRect g = item->storedGeometry();
        // Item positions are relative to the layer, and the list is given in its parent's
        // coordinates: an item at x 100 on a layer placed at 40 yields 140. Sizes need no
        // conversion.
        const QPoint topLeft = mapToParent(g.topLeft());
        IDP_SELECTION_RECT r;
        r.x = topLeft.x();
        r.y = topLeft.y();
        r.width = g.width();
        r.height = g.height();
        mResultList.append(r);
    }
    return &mResultList;
}

// Empty by design: nothing calls it; the items draw the selection.
void SelectWidget::displaySelectList(QList<IDP_SELECTION_RECT>*) {}
