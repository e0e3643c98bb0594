// Drag handling shared by the area editors: they take only their own item drags.
#pragma once

class QDragMoveEvent;
class QWidget;

namespace OverlayDrag {

// The mime type of an item dragged over an editor.
extern const char* const MIME_TYPE;

// Accepts a drag of MIME_TYPE (as a move when it comes from layer), ignores others.
void acceptItemDrag(QWidget* layer, QDragMoveEvent* event);

} // namespace OverlayDrag
