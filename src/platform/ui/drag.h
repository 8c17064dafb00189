#pragma once
// Manual drag and drop between controls of this program (the Drag method
// with the DragOver / DragDrop events): a drag starts from code, usually in
// a mouse handler of the source; while the mouse moves, the drop target under
// it gets DragOver with state enter, over or leave; releasing the button drops
// on the target under it (DragDrop); Escape cancels.
//
// Targets register their handlers with x and y in pixels of the target, so a
// canvas converts them to its own scale. During a drag the cursor is the
// source's MousePointer when it is a control with one set (12 "no drop" ...),
// else the drag icon, else the standard drag cursor.
#include <functional>

#include <QPixmap>

class QWidget;

namespace platform {

enum DragConstants { vbDragCancel = 0, vbBeginDrag = 1, vbEndDrag = 2 };
enum DragOverConstants { vbEnter = 0, vbLeave = 1, vbOver = 2 };

using DragOverHandler = std::function<void(QWidget* source, double x, double y, int state)>;
using DragDropHandler = std::function<void(QWidget* source, double x, double y)>;

// Registers (or with empty handlers, removes) a drop target. The handlers go
// with the widget when it is destroyed.
void setDropTarget(QWidget* target, DragOverHandler over, DragDropHandler drop);

// The Drag method: vbBeginDrag starts a drag of `source` (ending any other),
// vbEndDrag drops it where the mouse is, vbDragCancel ends it without a drop.
void Drag(QWidget* source, int action = vbBeginDrag, const QPixmap& dragIcon = {});

// The control being dragged, or null.
QWidget* dragSource();

// Shows the cursor for the current state of the drag (after the source's
// MousePointer changed).
void updateDragCursor();

} // namespace platform
