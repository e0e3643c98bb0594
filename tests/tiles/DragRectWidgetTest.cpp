// The area rectangle editor: drawing gestures, moving and resizing items, closing them and the
// list it exchanges.
#include "DragRectWidget.h"
#include "DrawRectItem.h"
#include "OverlayInput.h"

#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>

using namespace TileTest;

namespace {

// Sends made-up mouse and drag events straight to a DragRectWidget and its items, then reads back
// geometry, numbers, signals and the exchanged list. Each test gets its own 640 x 480 tile with
// the layer covering it, so layer and tile coordinates agree until a test moves the layer. A
// gesture on the layer adds an item. Gestures on an item move or resize it, and closing hides it
// without taking it out of items(). getDrawRectList() turns the items into records, and
// displayDrawRectList() applies records to items by their number.
class AreaEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        tile.resize(640, 480);
        layer = new DragRectWidget(&tile);
        layer->setGeometry(0, 0, 640, 480);
        tile.show();
    }
    QWidget tile;
    DragRectWidget* layer = nullptr;
};

} // namespace

TEST_F(AreaEditor, OnlyRectanglesOfTwentyByTwentyAreKeptAndNumberedWithoutGaps)
{
    struct Case {
        QPoint from, to;
        bool kept;
    };
    const Case cases[] = {
        {{100, 100}, {119, 119}, true},  // 20 x 20, corners inclusive
        {{100, 100}, {118, 139}, false}, // 19 x 40
        {{100, 100}, {50, 50}, false},   // up and to the left: empty
        {{300, 300}, {400, 350}, true},
        {{10, 10}, {10, 10}, false},
    };
    // Advances for kept rectangles only, so a discarded gesture must not use up a number: the
    // fourth case is expected to get 1, not 3.
    int expectedNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x() << "," << c.from.y() << " -> " << c.to.x() << "," << c.to.y());
        const int before = layer->items().size();
        drawRect(layer, c.from, c.to);
        ASSERT_EQ(layer->items().size(), before + (c.kept ? 1 : 0));
        // No event loop runs between the gesture and this check, so an item handed to
        // deleteLater() would still be found among the children.
        EXPECT_EQ(layer->findChildren<DrawRectItem*>().size(), layer->items().size()) << "discarded items are deleted";
        if (!c.kept)
            continue;
        DrawRectItem* item = layer->items().last();
        EXPECT_EQ(item->number(), expectedNumber);
        EXPECT_EQ(item->text(), QStringLiteral("no.%1").arg(expectedNumber));
        // QRect built from two points includes both corners: 300 to 400 is 101 pixels wide.
        EXPECT_EQ(item->geometry(), QRect(c.from, c.to));
        ++expectedNumber;
    }
    EXPECT_EQ(layer->counter(), 2);
}

TEST_F(AreaEditor, PlainClickLeavesNothing)
{
    // There is no move between press and release. The child check also catches an item created on
    // the press and left behind outside the list.
    press(layer, {200, 200});
    release(layer, {200, 200});
    EXPECT_TRUE(layer->items().isEmpty());
    EXPECT_TRUE(layer->findChildren<DrawRectItem*>().isEmpty());
}

TEST_F(AreaEditor, CornerPressResizesAndAPressFurtherInMoves)
{
    drawRect(layer, {100, 100}, {199, 179}); // 100 x 80
    DrawRectItem* item = layer->items().first();

    // (81, 61) is the corner square's top left: x >= 100 - 19, y >= 80 - 19.
    press(item, {81, 61});
    EXPECT_TRUE(item->isResizing());
    // Item coordinates: from (81, 61) to (101, 71) is 20 right and 10 down, so 100 x 80 grows to
    // 120 x 90 while the top left stays put.
    dragTo(item, {101, 71});
    release(item, {101, 71});
    EXPECT_EQ(item->geometry(), QRect(100, 100, 120, 90));
    EXPECT_EQ(item->storedGeometry(), item->geometry());
    EXPECT_FALSE(item->isResizing());

    // One pixel further in: a move that keeps the press point under the pointer.
    press(item, {100, 60});
    // The item is now 120 x 90, so its corner square starts at (101, 71) and a press at (100, 60)
    // lies outside it.
    EXPECT_FALSE(item->isResizing());
    dragTo(item, {110, 70});
    EXPECT_TRUE(item->isMoved());
    // The item has already moved under the pointer by now. The release repeats the same item
    // coordinates, and the expected position shows that the 10 pixel shift counts once only.
    release(item, {110, 70});
    EXPECT_EQ(item->geometry(), QRect(110, 110, 120, 90));
    EXPECT_EQ(item->storedGeometry(), item->geometry());
    EXPECT_FALSE(item->isMoved());
}

TEST_F(AreaEditor, ResizeKeepsAGrabbableItem)
{
    drawRect(layer, {100, 100}, {199, 179});
    DrawRectItem* item = layer->items().first();
    press(item, {95, 75});
    // Unlimited, this drag would make width and height negative. Both stop at MIN_SIZE, and the
    // top left does not move.
    dragTo(item, {-200, -200});
    release(item, {-200, -200});
    EXPECT_EQ(item->geometry(), QRect(100, 100, OverlayRectItem::MIN_SIZE, OverlayRectItem::MIN_SIZE));
}

TEST_F(AreaEditor, CloseHidesTheItemStampsItsEndAndKeepsIt)
{
    const QDateTime start(QDate(2024, 3, 9), QTime(7, 8, 9, 123));
    const QDateTime end(QDate(2024, 12, 31), QTime(23, 59, 58, 7));
    // Set before drawing, because a new item takes its start from the layer's current time.
    layer->setCurrentTime(start);
    drawRect(layer, {10, 20}, {59, 69});
    drawRect(layer, {100, 100}, {199, 199});
    DrawRectItem* first = layer->items().first();
    // A 24 x 24 button in the top right corner: the item is 50 wide, so the button covers x 26 to
    // 49 and y 0 to 23.
    EXPECT_EQ(first->closeButton()->geometry(), QRect(QPoint(50 - 24, 0), QPoint(49, 23)));

    // Moved on before the click, so that start and end stamps can be told apart.
    layer->setCurrentTime(end);
    first->closeButton()->click();
    EXPECT_TRUE(first->isHidden());
    // The closed item still counts, which keeps the second rectangle at position 1 with index 1.
    ASSERT_EQ(layer->items().size(), 2);

    const QList<IDP_SELECTION_RECT>* list = layer->getDrawRectList();
    ASSERT_EQ(list->size(), 2);
    const IDP_SELECTION_RECT& r = list->at(0);
    EXPECT_EQ(r.index, 0);
    EXPECT_EQ(r.param1, -1);
    EXPECT_EQ(r.param2, -1);
    EXPECT_EQ(QRect(r.x, r.y, r.width, r.height), QRect(10, 20, 50, 50));
    // Packed as decimal digits: 2024 * 10000 + 3 * 100 + 9. The time below works alike, so
    // 07:08:09 loses its leading zero and becomes 70809.
    EXPECT_EQ(r.startDate, 20240309);
    EXPECT_EQ(r.startTime, 70809);
    EXPECT_EQ(r.startMsec, 123);
    EXPECT_EQ(r.endDate, 20241231);
    EXPECT_EQ(r.endTime, 235958);
    EXPECT_EQ(r.endMsec, 7);
    EXPECT_FALSE(r.flag);

    // Open rectangles carry the packing of a null time.
    const IDP_SELECTION_RECT& open = list->at(1);
    EXPECT_EQ(open.index, 1);
    EXPECT_EQ(open.endDate, 0);
    // A null QTime gives -1 for hour, minute and second: -1 * 10000 - 1 * 100 - 1 = -10101. A null
    // QDate gives 0 for its parts, hence the end date of 0.
    EXPECT_EQ(open.endTime, -10101);
    EXPECT_EQ(open.endMsec, -1);
}

TEST_F(AreaEditor, ListPositionsAreInTheTilesCoordinates)
{
    // Shifts the layer inside the tile, so the item at (10, 20) must be listed at (30 + 10, 40 +
    // 20).
    layer->setGeometry(30, 40, 400, 300);
    drawRect(layer, {10, 20}, {59, 69});
    const IDP_SELECTION_RECT r = layer->getDrawRectList()->at(0);
    EXPECT_EQ(QPoint(r.x, r.y), QPoint(40, 60));
}

TEST_F(AreaEditor, TrackButtonReportsTheNumberAndCloses)
{
    drawRect(layer, {10, 10}, {59, 59});
    drawRect(layer, {100, 100}, {159, 159});
    QSignalSpy track(layer, &DragRectWidget::signalNewDragRect);
    // Uses the second item, so that the reported number 1 cannot be mistaken for a default of 0.
    layer->items().at(1)->slotTrackButton();
    ASSERT_EQ(track.count(), 1);
    EXPECT_EQ(track.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(layer->items().at(1)->isHidden());
}

TEST_F(AreaEditor, DisplayedListPlacesShowsAndHidesByNumber)
{
    drawRect(layer, {10, 10}, {59, 59});
    drawRect(layer, {100, 100}, {159, 159});
    DrawRectItem* a = layer->items().at(0);
    DrawRectItem* b = layer->items().at(1);

    QList<IDP_SELECTION_RECT> list;
    IDP_SELECTION_RECT r;
    // Names the second item only; the first has no record in the list.
    r.index = 1;
    r.x = 200;
    r.y = 210;
    r.width = 30;
    r.height = 40;
    list << r;

    layer->displayDrawRectList(&list, true);
    EXPECT_FALSE(a->isHidden()) << "geometry only touches no visibility";
    EXPECT_EQ(b->storedGeometry(), QRect(200, 210, 30, 40));
    // With true, only the stored geometry changes; the widget stays where it was drawn until a
    // call with false applies it.
    EXPECT_EQ(b->geometry(), QRect(100, 100, 60, 60));

    layer->displayDrawRectList(&list, false);
    EXPECT_TRUE(a->isHidden());
    EXPECT_FALSE(b->isHidden());
    EXPECT_EQ(b->geometry(), QRect(200, 210, 30, 40));

    QList<IDP_SELECTION_RECT> empty;
    // The same empty list hides nothing with true, but every item with false.
    layer->displayDrawRectList(&empty, true);
    EXPECT_FALSE(b->isHidden());
    layer->displayDrawRectList(&empty, false);
    EXPECT_TRUE(b->isHidden());
    // The first item is hidden already, so this checks that a null list is accepted and brings
    // nothing back.
    layer->displayDrawRectList(nullptr, false);
    EXPECT_TRUE(a->isHidden());
}

TEST_F(AreaEditor, DisplayedListLeavesAnItemBeingDraggedWhereItIs)
{
    drawRect(layer, {100, 100}, {159, 159});
    DrawRectItem* item = layer->items().first();
    press(item, {10, 10});
    dragTo(item, {20, 20});
    // Guards the premise: (10, 10) is far from the corner square of a 60 x 60 item, so the gesture
    // is a move and is still under way when the list arrives.
    ASSERT_TRUE(item->isMoved());

    QList<IDP_SELECTION_RECT> list;
    IDP_SELECTION_RECT r;
    r.index = 0;
    r.x = 300;
    r.y = 300;
    r.width = 50;
    r.height = 50;
    list << r;
    layer->displayDrawRectList(&list, false);
    EXPECT_EQ(item->geometry(), QRect(110, 110, 60, 60));
    // The stored geometry must hold out as well, or the list's position could return on a later
    // update.
    EXPECT_EQ(item->storedGeometry(), QRect(110, 110, 60, 60));
    release(item, {20, 20});
}

TEST_F(AreaEditor, OnlyItemDragsAreAccepted)
{
    struct Case {
        const char* format;
        bool accepted;
    };
    const Case cases[] = {{"application/x-dnditemdata", true}, {"text/plain", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        QMimeData data;
        data.setData(c.format, "x");
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Starts out refused, so an accepted event can only be the layer's doing.
        enter.setAccepted(false);
        QCoreApplication::sendEvent(layer, &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(enter.dropAction(), Qt::CopyAction) << "a drag from elsewhere keeps its proposed action";
        }
    }
}
