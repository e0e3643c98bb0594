// The painter tile's two area editors: created hidden, laid over the whole tile, and the
// selection area that goes to the channel row and the site database.
#include "DragRectWidget.h"
#include "NDWidget.h"
#include "OverlayInput.h"
#include "SelectItem.h"
#include "SelectWidget.h"
#include "TileTestSupport.h"

#include "CDBManager.h"
#include "DBItems.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <cstring>
#include <memory>

using namespace TileTest;

namespace {

// Checks that the painter tile lays its two editors over itself and carries a cell selection
// between the channel row, the grid and the database. The fixture puts a tile in a shown tab; a
// test then gives the tile a row through setChannelDbItem, opens the grid with
// slotSelectionAreaClicked(true), may draw on it, and closes it with false, which is the step that
// stores an edit. Selections travel as text: 192 comma-separated flags, in which cell i is 1 when
// selected. The cells form 16 columns by 12 rows, numbered row by row, so cell 17 is column 1 of
// row 1.
QString selectedText(std::initializer_list<int> cells)
{
    QStringList values;
    for (int i = 0; i < 192; ++i)
        values << "0";
    for (int i : cells)
        values[i] = "1";
    return values.join(',');
}

// Zeroes the whole array first, so text shorter than the array ends in a null byte and can be read
// back as a C string. A full selection text has 192 digits and 191 commas, 383 bytes, which stays
// below the 511-byte cap.
void setArea(CHANNEL_DB_ITEM& row, const QString& text)
{
    std::memset(row.select_area, 0, sizeof row.select_area);
    const QByteArray bytes = text.toLatin1();
    std::memcpy(row.select_area, bytes.constData(), size_t(qMin(bytes.size(), 511)));
}

class TileEditors : public ::testing::Test {
protected:
    // The tab and the tile are both shown because isVisible() is true for a child only when its
    // ancestors are visible too; the tests ask that of the editors.
    void SetUp() override
    {
        tile = std::make_unique<NDWidget>(nullptr, IDPWidget::DISPLAY_PAINTER, IDPWidget::WIDGET_VIDEO, &tab,
                                          IDPWidget::PANORAMA_HORIZONTAL, 1);
        tab.resize(800, 600);
        tab.show();
        tile->setGeometry(QRect(0, 0, 640, 480));
        tile->show();
    }
    // Qt keeps sibling widgets in stacking order in children(), so the larger index lies on top.
    // An object that is no child of the tile gives -1.
    int stackIndex(QObject* child) const { return tile->children().indexOf(child); }

    // Declared before the tile so that it is destroyed after it. In the other order the tab would
    // delete its child tile first and the unique_ptr would delete it again.
    FakeTab tab;
    std::unique_ptr<NDWidget> tile;
};

} // namespace

TEST_F(TileEditors, BothEditorsExistHiddenAndCoverTheTileAfterEachResize)
{
    DragRectWidget* area = tile->getDragRectWidget();
    SelectWidget* grid = tile->selectWidget();
    ASSERT_NE(area, nullptr);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(area->parentWidget(), tile.get());
    EXPECT_EQ(grid->parentWidget(), tile.get());
    EXPECT_TRUE(area->isHidden());
    EXPECT_TRUE(grid->isHidden());
    EXPECT_EQ(area->geometry(), QRect(0, 0, 640, 480));
    EXPECT_EQ(grid->geometry(), QRect(0, 0, 640, 480));

    struct Case {
        bool dragRect, selectGrid;
    };
    // All four combinations of the two flags. The geometry must follow the tile in each of them,
    // so a hidden editor is resized as well, while visibility follows the flags.
    const Case cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    int width = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dragRect << c.selectGrid);
        tile->mIsShowDragRect = c.dragRect;
        tile->mIsShowSelectGrid = c.selectGrid;
        tile->setGeometry(QRect(0, 0, width, 300));
        EXPECT_EQ(area->geometry(), QRect(0, 0, width, 300));
        EXPECT_EQ(grid->geometry(), QRect(0, 0, width, 300));
        EXPECT_EQ(area->isVisible(), c.dragRect);
        EXPECT_EQ(grid->isVisible(), c.selectGrid);
        if (c.selectGrid) {
            EXPECT_GT(stackIndex(tile->topMenu()), stackIndex(grid)) << "the top bar stays above the grid";
        }
        // A new width for each case, 500 to 530, makes every setGeometry call a real size change.
        width += 10;
    }
}

TEST_F(TileEditors, ChannelRowAndRefreshLoadTheSelection)
{
    CHANNEL_DB_ITEM row;
    setArea(row, selectedText({0, 17}));
    tile->setChannelDbItem(&row, 0);
    SelectWidget* grid = tile->selectWidget();
    EXPECT_EQ(grid->items().size(), 2);

    // A resize then a refresh lays the cells out again for the new size.
    tile->setGeometry(QRect(0, 0, 320, 240));
    tile->slotRefresh();
    EXPECT_EQ(grid->geometry(), QRect(0, 0, 320, 240));
    ASSERT_EQ(grid->items().size(), 2);
    // At 320x240 a cell is 320/16 = 20 by 240/12 = 20 pixels. Cell 17 is column 1, row 1, hence
    // (20, 20). Index 1 relies on the items being in cell order.
    EXPECT_EQ(grid->items().at(1)->storedGeometry(), QRect(20, 20, 20, 20));
    EXPECT_EQ(grid->getSelectAreaString(), selectedText({0, 17}));
}

TEST_F(TileEditors, SwitchingTheSelectionOnShowsTheStoredArea)
{
    CHANNEL_DB_ITEM row;
    setArea(row, selectedText({5}));
    tile->setChannelDbItem(&row, 0);
    tile->selectWidget()->setSelectAreaString(QString()); // edits since the row was loaded are dropped

    // Switching on has to load the area from the stored row again: the grid was just given a null
    // string, so the single item found below can only come from cell 5 of the row.
    tile->slotSelectionAreaClicked(true);
    SelectWidget* grid = tile->selectWidget();
    EXPECT_TRUE(tile->mIsShowSelectGrid);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->geometry(), QRect(0, 0, 640, 480));
    EXPECT_EQ(grid->items().size(), 1);
    EXPECT_GT(stackIndex(tile->topMenu()), stackIndex(grid));
}

// While the grid is open, its content wins over the stored row, which still holds cell 5 alone.
// The edit reaches the row when the selection is switched off.
TEST_F(TileEditors, SelectionBeingEditedSurvivesAResizeAndItsRefresh)
{
    CHANNEL_DB_ITEM row;
    setArea(row, selectedText({5}));
    tile->setChannelDbItem(&row, 0);
    tile->slotSelectionAreaClicked(true);
    // Cells are 40x40 pixels at 640x480, so this rectangle is column 15 of row 11: 11 * 16 + 15 =
    // 191.
    drawRect(tile->selectWidget(), {600, 440}, {639, 479}); // adds cell 191
    const QString edited = selectedText({5, 191});

    tile->setGeometry(QRect(0, 0, 320, 240));
    SelectWidget* grid = tile->selectWidget();
    ASSERT_EQ(grid->items().size(), 2);
    EXPECT_EQ(grid->items().at(1)->storedGeometry(), QRect(300, 220, 20, 20));
    tile->slotRefresh();
    EXPECT_EQ(grid->getSelectAreaString(), edited);

    tile->slotSelectionAreaClicked(false);
    CHANNEL_DB_ITEM stored;
    ASSERT_TRUE(tile->getChannelDbItem(&stored, 0));
    EXPECT_EQ(QString::fromLatin1(stored.select_area), edited);
}

TEST_F(TileEditors, UnchangedSelectionWritesNothing)
{
    CHANNEL_DB_ITEM row;
    setArea(row, selectedText({5}));
    tile->setChannelDbItem(&row, 0);
    // The spy starts after the row is loaded, so a signal from loading would not be counted.
    QSignalSpy changed(tile.get(), &NDWidget::signalChangeChannelDB);
    tile->slotSelectionAreaClicked(true);
    tile->slotSelectionAreaClicked(false);
    EXPECT_FALSE(tile->mIsShowSelectGrid);
    EXPECT_TRUE(tile->selectWidget()->isHidden());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(tab.count("channelDB"), 0);
}

TEST_F(TileEditors, EditedSelectionGoesToTheRowAndTheSiteDatabase)
{
    const QString path = CDBManager::getDBPath(QDir::homePath());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    long long id = 0;
    {
        CDBManager db;
        db.openDB(path.toUtf8().constData(), false);
        ASSERT_TRUE(db.lastError().isEmpty()) << db.lastError().toStdString();
        // A site row for the channel to belong to (the group is left out: null passes the key).
        db.db.execDML("insert into sites(name, ip) values('yard', '10.0.0.9');");
        CHANNEL_DB_ITEM row;
        // lastRowId() refers to the latest insert on this connection, so it has to be read before
        // the channel is inserted.
        row.siteid = db.db.lastRowId();
        std::strcpy(row.name, "gate");
        setArea(row, selectedText({}));
        id = db.insertChannelItem(&row);
        ASSERT_GT(id, 0);
        // The tile gets the row with its database id filled in; the same id is used at the end to
        // read the row back.
        row.id = id;
        tile->setChannelDbItem(&row, 0);
    }

    tile->slotSelectionAreaClicked(true);
    drawRect(tile->selectWidget(), {0, 440}, {79, 479}); // columns 0-1 of the last row
    tile->slotSelectionAreaClicked(false);

    // The drawn rectangle covers row 11, columns 0 and 1: 11 * 16 = 176 and 177.
    const QString expected = selectedText({176, 177});
    EXPECT_EQ(tab.count("channelDB"), 1);
    CHANNEL_DB_ITEM stored;
    ASSERT_TRUE(tile->getChannelDbItem(&stored, 0));
    EXPECT_EQ(QString::fromLatin1(stored.select_area), expected);

    // A second connection reads what reached the file. The name is compared too, to show that
    // storing the area leaves that column as it was.
    CDBManager db;
    db.openDB(path.toUtf8().constData(), true);
    CHANNEL_DB_ITEM read;
    ASSERT_TRUE(db.getChannelItem(static_cast<unsigned long long>(id), &read));
    EXPECT_EQ(QString::fromLatin1(read.select_area), expected);
    EXPECT_STREQ(read.name, "gate");
}
