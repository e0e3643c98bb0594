// The grid view's own bodies over its operations.
#include "IGridView.h"

#include "ISite.h"

void IGridView::pushSizeToSite(ISite* site, int channel, bool atViewSize)
{
    const QRect g = geometry();
    site->setResizeDisplay(atViewSize, channel, g.width(), g.height());
}
