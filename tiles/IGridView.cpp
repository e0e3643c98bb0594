// The grid view's own bodies over its operations.
#include "IGridView.h"

#include "ISite.h"

void IGridView::pushSizeToSite(ISite* site, int channel, bool atViewSize, QSize size)
{
    if (!size.isValid())
        size = geometry().size();
    site->setResizeDisplay(atViewSize, channel, size.width(), size.height());
}
