// The selection grid editor: snapping to cells, replacing overlapped items, the 192-field
// selection text and the tests against image cells and items.
#include "OverlayInput.h"
#include "SelectItem.h"
#include "SelectWidget.h"
#include "TileTestSupport.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QStringList>

using namespace TileTest;

namespace {

// Checks the grid editor in which a dragged rectangle becomes an item snapped to cells. The grid
// has 16 columns and 12 rows, and the selection text has one field for each cell, row by row, so
// the cell at column c and row r is field r * 16 + c. Drags and setSelectAreaString both create
// items; getSelectAreaString turns the items back into text, dropping an unfinished drag and
// rebuilding the image cells on the way. textWith builds such texts, with a 1 at the given fields.
QString textWith(std::initializer_list<int> selected, int fields = 192)
{
    QStringList values;
    for (int i = 0; i < fields; ++i)
        values << QStringLiteral("0");
    for (int i : selected)
        values[i] = QStringLiteral("1");
    return values.join(',');
}

class SelectionGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        tile.resize(640, 480);
        layer = new SelectWidget(&tile);
        layer->setGeometry(0, 0, 640, 480);
        tile.show();
    }
    QRect itemRect(int i) const { return layer->items().at(i)->storedGeometry(); }

    ConfigGuard guard;
    QWidget tile;
    SelectWidget* layer = nullptr;
};

} // namespace

TEST_F(SelectionGrid, DraggedRectanglesSnapToWholeCells)
{
    struct Case {
        QPoint from, to;
        QRect snapped;
    };
    // 640 x 480: cells of 40 x 40.
    const Case cases[] = {
        {{35, 35}, {150, 115}, QRect(QPoint(40, 40), QPoint(159, 119))},
        {{235, 35}, {330, 92}, QRect(QPoint(240, 40), QPoint(319, 79))},
        {{0, 400}, {639, 479}, QRect(QPoint(0, 400), QPoint(639, 479))},
    };
    // Position and size are rounded separately. In the first case 35 / 40 = 0.875 gives column 1
    // and the width 116 / 40 = 2.9 gives 3 cells, so pixels 40 to 159; in the second, 96 / 40 =
    // 2.4 gives 2 cells.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x() << "," << c.from.y());
        drawRect(layer, c.from, c.to);
        EXPECT_EQ(layer->items().last()->storedGeometry(), c.snapped);
        EXPECT_EQ(layer->items().last()->geometry(), c.snapped);
    }
    EXPECT_EQ(layer->items().size(), 3);
}

TEST_F(SelectionGrid, SmallDragsAndNarrowItems)
{
    drawRect(layer, {100, 100}, {118, 200}); // 19 wide: discarded
    EXPECT_TRUE(layer->items().isEmpty());
    EXPECT_TRUE(layer->findChildren<SelectItem*>().isEmpty());

    // Cells of 80: 30 wide is under half a cell, so the item snaps to no width, stays, and
    // selects nothing.
    tile.resize(1280, 960);
    layer->setGeometry(0, 0, 1280, 960);
    drawRect(layer, {100, 100}, {129, 200});
    ASSERT_EQ(layer->items().size(), 1);
    EXPECT_EQ(itemRect(0).width(), 0);
    EXPECT_EQ(layer->getSelectAreaString(), textWith({}));
}

TEST_F(SelectionGrid, NewItemReplacesTheItemsItOverlapsButNotThoseItTouches)
{
    drawRect(layer, {0, 0}, {79, 79});      // columns 0-1, rows 0-1
    drawRect(layer, {160, 0}, {239, 79});   // columns 4-5
    drawRect(layer, {400, 400}, {479, 479}); // far away
    ASSERT_EQ(layer->items().size(), 3);
    drawRect(layer, {40, 40}, {199, 119}); // columns 1-4, rows 1-2: overlaps the first two
    ASSERT_EQ(layer->items().size(), 2);
    // The survivor moves to the front, and the new item is added at the end.
    EXPECT_EQ(itemRect(0), QRect(QPoint(400, 400), QPoint(479, 479)));
    EXPECT_EQ(itemRect(1), QRect(QPoint(40, 40), QPoint(199, 119)));

    drawRect(layer, {200, 40}, {279, 119}); // starts at x2 + 1 of the previous one
    EXPECT_EQ(layer->items().size(), 3);
    EXPECT_EQ(layer->findChildren<SelectItem*>().size(), 3) << "replaced items are deleted";
}

TEST_F(SelectionGrid, SelectionTextRowByRow)
{
    EXPECT_EQ(layer->getSelectAreaString(), textWith({}));
    // Column 15, row 11: 11 * 16 + 15 = 191, the last field.
    drawRect(layer, {600, 440}, {639, 479});
    const QString text = layer->getSelectAreaString();
    EXPECT_EQ(text, textWith({191}));
    EXPECT_TRUE(text.endsWith(",1"));
    EXPECT_TRUE(layer->isCellSelected(15, 11));

    // Drawn later but earlier in the text: the fields follow the grid, not the order of drawing.
    // Columns 1 and 2 of row 2 are fields 33 and 34.
    drawRect(layer, {40, 80}, {119, 119}); // columns 1-2 of row 2
    EXPECT_EQ(layer->getSelectAreaString(), textWith({33, 34, 191}));
}

TEST_F(SelectionGrid, ReadingTheTextCountsOnlyTheFirst192FieldsThatAreExactlyOne)
{
    struct Case {
        const char* name;
        QString text;
        QString expected;
    };
    // Fields are compared as numbers, not as strings: "01" in field 3 counts like the 1 in field
    // 5, while 2, -1, x and an empty field do not.
    QStringList odd = textWith({}).split(',');
    odd[0] = "2";
    odd[1] = "";
    odd[2] = "x";
    odd[3] = "01";
    odd[4] = "-1";
    odd[5] = "1";
    const Case cases[] = {
        {"200 fields", textWith({0, 191, 195}, 200), textWith({0, 191})},
        {"10 fields", textWith({3, 9}, 10), textWith({3, 9})},
        {"odd values", odd.join(','), textWith({3, 5})},
        {"empty", QString(), textWith({})},
        {"garbage", QStringLiteral("1;1;1"), textWith({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layer->setSelectAreaString(c.text);
        EXPECT_EQ(layer->getSelectAreaString(), c.expected);
    }
}

TEST_F(SelectionGrid, LoadedSelectionIsOneItemPerCellAndReadsBackUnchanged)
{
    const QString texts[] = {textWith({}), textWith({0}), textWith({0, 1, 16, 17, 100, 191}),
                             textWith({15, 31, 47, 176})};
    for (const QString& t : texts) {
        layer->setSelectAreaString(t);
        // Neighbouring cells such as 0 and 1 stay separate items, so their number equals the
        // number of ones in the text.
        EXPECT_EQ(layer->items().size(), t.count('1'));
        EXPECT_EQ(layer->getSelectAreaString(), t);
    }
    layer->setSelectAreaString(textWith({17}));
    ASSERT_EQ(layer->items().size(), 1);
    EXPECT_EQ(itemRect(0), QRect(40, 40, 40, 40));
    EXPECT_EQ(layer->findChildren<SelectItem*>().size(), 1) << "a new load replaces every item";
}

TEST_F(SelectionGrid, CellSizesRoundHalvesAwayFromZero)
{
    struct Case {
        int width, height;
        QRect cell11;
    };
    const Case cases[] = {
        {640, 480, QRect(40, 40, 40, 40)},
        {648, 486, QRect(41, 41, 41, 41)}, // 40.5 -> 41 both ways
        {632, 474, QRect(40, 40, 40, 40)}, // 39.5 -> 40
        {7, 5, QRect(0, 0, 0, 0)},         // too small for a grid
    };
    // A cell is width / 16 by height / 12. 648 / 16 = 40.5 tells this rounding apart from rounding
    // to even, which would give 40; 7 / 16 and 5 / 12 round to 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const QRect r = SelectWidget::cellRect(1, 1, c.width, c.height);
        EXPECT_EQ(QRect(r.topLeft(), r.size()), c.cell11);
    }
}

TEST_F(SelectionGrid, TinyLayerTakesNoSelectionAndDoesNotBreak)
{
    layer->setGeometry(0, 0, 7, 5);
    // The drag itself is large enough to be kept, but the cells here are 0 wide and 0 high.
    drawRect(layer, {0, 0}, {60, 60});
    EXPECT_TRUE(layer->items().isEmpty());
    layer->setSelectAreaString(textWith({0, 5}));
    EXPECT_EQ(layer->getSelectAreaString(), textWith({}));
}

TEST_F(SelectionGrid, ImageCellsFollowTheTextInImageCoordinates)
{
    layer->setSelectAreaString(textWith({0, 17}));
    EXPECT_TRUE(layer->imageCells().isEmpty()) << "loading does not rebuild the image cells";
    // Setting a new image size rebuilds the cells: 1280 / 16 = 80, so field 17, column 1 of row 1,
    // starts at 80, 80 in the image and ends at pixel 159.
    layer->setImageSize(1280, 960, false);
    ASSERT_EQ(layer->imageCells().size(), 2);
    EXPECT_EQ(layer->imageCells().at(1), QRect(80, 80, 80, 80));
    EXPECT_TRUE(layer->intersectsArea(QRect(150, 150, 5, 5)));
    EXPECT_FALSE(layer->intersectsArea(QRect(160, 160, 5, 5)));

    // Same size without force keeps the cells; the next edit comes through getSelectAreaString.
    layer->setSelectAreaString(textWith({}));
    layer->setImageSize(1280, 960, false);
    EXPECT_EQ(layer->imageCells().size(), 2);
    // Called for its side effect: reading the text is what brings the image cells up to date.
    layer->getSelectAreaString();
    EXPECT_TRUE(layer->imageCells().isEmpty());
    EXPECT_FALSE(layer->intersectsArea(QRect(0, 0, 1280, 960)));
}

TEST_F(SelectionGrid, ItemsTestedAndRemovedAgainstARectangle)
{
    layer->setSelectAreaString(textWith({0, 1, 100}));
    // With false the call just tests; with true it also removes the items it meets. Here x 70 to
    // 89 touches cell 1, and further down x 0 to 79 takes out cells 0 and 1.
    EXPECT_TRUE(layer->intersectsRect(QRect(70, 10, 20, 20), false));
    EXPECT_EQ(layer->items().size(), 3);
    EXPECT_FALSE(layer->intersectsRect(QRect(300, 0, 10, 10), true));
    EXPECT_TRUE(layer->intersectsRect(QRect(0, 0, 80, 10), true));
    ASSERT_EQ(layer->items().size(), 1);

    layer->setGeometry(10, 20, 640, 480);
    const QList<IDP_SELECTION_RECT>* list = layer->getDrawRectList();
    ASSERT_EQ(list->size(), 1);
    const IDP_SELECTION_RECT& r = list->at(0);
    // Cell 100: column 4, row 6, in the tile's coordinates.
    EXPECT_EQ(QRect(r.x, r.y, r.width, r.height), QRect(170, 260, 40, 40));
    for (int v : {r.index, r.param1, r.param2, r.startDate, r.startTime, r.startMsec, r.endDate, r.endTime, r.endMsec})
        EXPECT_EQ(v, -1);
    EXPECT_FALSE(r.flag);
}

TEST_F(SelectionGrid, CloseButtonDropsItsItem)
{
    layer->setSelectAreaString(textWith({0, 20}));
    SelectItem* item = layer->items().at(0);
    // A square of 36 in the upper right corner of the 40 x 40 item.
    EXPECT_EQ(item->closeButton()->geometry(), QRect(QPoint(4, 0), QPoint(39, 35)));
    item->closeButton()->click();
    EXPECT_EQ(layer->items().size(), 1);
    // No event loop runs here, so the posted deletion of the item has to be carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(layer->findChildren<SelectItem*>().size(), 1);
    EXPECT_EQ(layer->getSelectAreaString(), textWith({20}));
}

TEST_F(SelectionGrid, UnfinishedDragIsDroppedWhenTheSelectionIsRead)
{
    press(layer, {0, 0});
    dragTo(layer, {100, 100});
    EXPECT_EQ(layer->getSelectAreaString(), textWith({}));
    EXPECT_TRUE(layer->findChildren<SelectItem*>().isEmpty());
    // The drag was already dropped by the read, so its late release must not create an item.
    release(layer, {100, 100});
    EXPECT_TRUE(layer->items().isEmpty());
}

TEST_F(SelectionGrid, ItemColourFollowsBrandingAndSkin)
{
    struct Case {
        int oem, skin;
        const char* sheet;
    };
    const Case cases[] = {
        {840, 2, "background-color:rgba(33, 167, 211, 50%);"}, {210, 2, "background-color:rgba(252, 210, 13, 50%);"},
        {-1, 2, "background-color:rgba(206, 2, 2, 50%);"},     {-1, 1, "background-color:rgba(0, 129, 210, 50%);"},
        {-1, 0, "background-color:rgba(241, 92, 34, 50%);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        configuration.oemCode = c.oem;
        configuration.SKIN = c.skin;
        // Loading creates new items, and they take their colour from the settings of that moment.
        // With skin 2, codes 840 and 210 have colours of their own; -1 leaves the choice to the
        // skin.
        layer->setSelectAreaString(textWith({0}));
        EXPECT_EQ(layer->items().at(0)->styleSheet(), c.sheet);
    }
}
