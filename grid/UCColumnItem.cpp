// One entry of a grid row.
#include "UCColumnItem.h"

#include "IGridCircle.h"
#include "UCCell.h"

UCColumnItem::UCColumnItem()
    : mCell(new UCCell)
{
}

UCColumnItem::~UCColumnItem()
{
    if (mCircle) {
        // Its end report must not reach a grid that is taking this entry apart.
        mCircle->setClosedHandler({});
        mCircle->stop();
        delete mCircle;
    }
    delete mCell;
}
