/*
 * Grows the layout in two ways: takeCell extends it only when the search finds no free cell, while
 * growGrid adds up to k rows or columns on the side where a point lies. takeCell appends each cell
 * it returns to reserved, so a caller placing several views passes the same list every time and
 * does not get one cell twice.
 */
#include "GridCells.h"

#include "IGridView.h"

QPoint takeCell(UCDisplayLayout& layout, UCDisplayLayout::DIRECTION* dir, int count, QList<QPoint>* reserved)
{
    int row = -1;
    int col = -1;
    const bool found = dir ? layout.findFirstEmptyCell(row, col, *dir, count, reserved)
                           : layout.findFirstEmptyCell(row, col, reserved);
    if (!found) {
        int width = 0;
        int height = 0;
        layout.getAllWidthHeight(width, height);
        // A grid narrower than 4:3 gains a column, otherwise a row: 400 x 400 gives 1200 < 1600,
        // so a column; 800 x 400 gives 2400, so a row.
        if (3 * width < 4 * height) {
            layout.addColumn(1);
        } else {
            layout.addRow(1);
            // A row added to an empty grid holds no cell until there is a column too.
            if (layout.mColumnCount == 0)
                layout.addColumn(1);
        }
        layout.findFirstEmptyCell(row, col, reserved);
    }
    reserved->append(QPoint(row, col));
    return QPoint(row, col);
}

bool growGrid(UCDisplayLayout& layout, QPoint point, int k, UCDisplayLayout::DIRECTION& dir)
{
    int row = -1;
    int col = -1;
    IGridView* hit = nullptr;
    if (!layout.findSlot(point, row, col, hit, dir)) {
        // With no slot hit, a dimension grows only if it is still smaller than k.
        if (layout.mRowCount < k)
            layout.addRow(k);
        if (layout.mColumnCount < k)
            layout.addColumn(k);
        return false;
    }
    switch (dir) {
    case UCDisplayLayout::DIRECTION_LEFT:
        if (layout.mRowCount == 0) {
            layout.addRow(k);
            layout.addColumn(k);
        } else {
            for (int i = 0; i < k; ++i)
                layout.insertColumn(0, false);
        }
        break;
    case UCDisplayLayout::DIRECTION_RIGHT:
        layout.addColumn(k);
        break;
    case UCDisplayLayout::DIRECTION_TOP:
        for (int i = 0; i < k; ++i)
            layout.insertRow(0, false);
        break;
    case UCDisplayLayout::DIRECTION_BOTTOM:
        layout.addRow(k);
        break;
    case UCDisplayLayout::DIRECTION_CENTER:
        break;
    }
    return true;
}
