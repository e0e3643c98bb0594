// One row of the display grid.
#include "UCRowItem.h"

#include "UCColumnItem.h"

UCRowItem::~UCRowItem()
{
    qDeleteAll(mColumns);
    mColumns.clear();
}
