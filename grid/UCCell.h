// One position of the display grid: empty, the anchor of a view, or covered by a view anchored
// in another cell.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class IGridView;

class UCCell : public QObject
{
    Q_OBJECT
public:
    UCCell() = default;
    ~UCCell() override = default;

    // Current rectangle of the view in this cell (what the geometry pass animates to).
    QRect mRect{0, 0, 0, 0};
    // The cell's slot: its pitch rectangle shrunk by the cell spacing.
    QRect mSlotRect{0, 0, 0, 0};
    // Top-left of the pitch rectangle, and the size of one unit cell at the last geometry pass.
    QPoint mPos{0, 0};
    QSize mUnitSize{-1, -1};
    IGridView* mView = nullptr;
    IGridView* mAssistView = nullptr;
    IGridView* mTakenBy = nullptr;
    int mRowSpan = 1;
    int mColSpan = 1;

    bool isTaken() const { return mView || mTakenBy; }
};
