// Drag acceptance of the area editors.
#include "OverlayDrag.h"

#include <QDragMoveEvent>
#include <QMimeData>
#include <QWidget>

namespace OverlayDrag {

// Decides by MIME type and source widget whether a drag may go on over an editor; enter events can
// use the same function because QDragEnterEvent derives from QDragMoveEvent.
const char* const MIME_TYPE = "application/x-dnditemdata";

void acceptItemDrag(QWidget* layer, QDragMoveEvent* event)
{
    if (!event->mimeData() || !event->mimeData()->hasFormat(QLatin1String(MIME_TYPE))) {
        event->ignore();
        return;
    }
    if (event->source() == static_cast<QObject*>(layer)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->acceptProposedAction();
    }
}

} // namespace OverlayDrag
