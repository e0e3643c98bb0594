// Where the display tab puts new views in its grid: the first free cell (growing the grid by a
// column or a row when it is full), and room made for k x k new views by where a point lies.
// They work on the layout alone; the GUI thread calls them.
#pragma once

#include "UCDisplayLayout.h"

#include <QList>
#include <QPoint>

// The first free cell not in reserved (a block of count cells in dir, if given), which is added
// to reserved; the grid grows when none is free.
QPoint takeCell(UCDisplayLayout& layout, UCDisplayLayout::DIRECTION* dir, int count, QList<QPoint>* reserved);
// Makes room for k x k new views by where the point lies; true when it lies on a cell.
bool growGrid(UCDisplayLayout& layout, QPoint point, int k, UCDisplayLayout::DIRECTION& dir);
