// One entry of a grid row: its cell and the busy circle shown over the cell's view.
#pragma once

#include <QObject>

class IGridCircle;
class UCCell;

class UCColumnItem : public QObject
{
    Q_OBJECT
public:
    UCColumnItem();
    ~UCColumnItem() override;
    UCColumnItem(const UCColumnItem&) = delete;
    UCColumnItem& operator=(const UCColumnItem&) = delete;

    UCCell* mCell;
    IGridCircle* mCircle = nullptr;
};
