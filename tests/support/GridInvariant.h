// The grid model's invariant, for every test that rearranges a grid: each view has one anchor
// cell, its block lies inside the grid, and exactly the other cells of its block are covered by it.
#pragma once

#include "UCCell.h"
#include "UCDisplayLayout.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QRect>

// Every view has one anchor, and exactly the other cells of its block are covered by it.
inline ::testing::AssertionResult gridConsistent(UCDisplayLayout* layout)
{
    const int rows = layout->mRowCount;
    const int cols = layout->mColumnCount;
    QMap<IGridView*, QRect> blocks;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            UCCell* cell = layout->getCell(r, c);
            if (!cell)
                return ::testing::AssertionFailure() << "missing cell " << r << "," << c;
            if (!cell->mView)
                continue;
            if (blocks.contains(cell->mView))
                return ::testing::AssertionFailure() << "view anchored twice, again at " << r << "," << c;
            if (r + cell->mRowSpan > rows || c + cell->mColSpan > cols)
                return ::testing::AssertionFailure() << "span of " << r << "," << c << " leaves the grid";
            blocks[cell->mView] = QRect(c, r, cell->mColSpan, cell->mRowSpan);
        }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            UCCell* cell = layout->getCell(r, c);
            IGridView* owner = nullptr;
            for (auto it = blocks.cbegin(); it != blocks.cend(); ++it)
                if (it.value().contains(c, r)) {
                    if (owner)
                        return ::testing::AssertionFailure() << "blocks overlap at " << r << "," << c;
                    owner = it.key();
                }
            if (cell->mView)
                continue;
            if (cell->mTakenBy != owner)
                return ::testing::AssertionFailure() << "cell " << r << "," << c << " covered by the wrong view";
            if (cell->mRowSpan != 1 || cell->mColSpan != 1)
                return ::testing::AssertionFailure() << "cell " << r << "," << c << " without a view has a span";
        }
    return ::testing::AssertionSuccess();
}
