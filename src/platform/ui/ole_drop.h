#pragma once
// Drops from other programs (file managers, image viewers, editors) onto a
// control: the OLE drop of the old controls. The data is asked for by the
// standard clipboard format numbers. In-program drags between controls are
// drag.h's.
#include <functional>

#include <QImage>
#include <QString>
#include <QStringList>

#include "platform/sys/images.h"

class QMimeData;
class QWidget;

namespace platform {

enum ClipboardFormat { vbCFText = 1, vbCFBitmap = 2, vbCFMetafile = 3, vbCFDIB = 8, vbCFFiles = 15 };
enum OleDropEffect { vbDropEffectNone = 0, vbDropEffectCopy = 1, vbDropEffectMove = 2 };

class DataObject {
public:
    explicit DataObject(const QMimeData* data) : data_(data) {}

    // vbCFBitmap: any picture (PNG, BMP, JPEG, Qt's own image); vbCFDIB: a
    // BMP; vbCFFiles: at least one local file; vbCFText: non-empty text that
    // is not just the file list again (file managers send the paths as text
    // beside the list).
    bool GetFormat(int format) const;
    // Local files of the uri-list, in order; other URLs are left out.
    QStringList Files() const;
    QString Text() const;
    // The first picture offered, its extent from its stored resolution
    // (96 dpi without one).
    bool GetPicture(QImage& image, PictureExtent& extent, QString* error = nullptr) const;

private:
    const QMimeData* data_;
};

// x, y in target pixels; button and shift as the mouse events give them.
using OleDragOverHandler =
    std::function<void(const DataObject&, int& effect, int button, int shift, double x, double y, int state)>;
using OleDropHandler = std::function<void(const DataObject&, int& effect, int button, int shift, double x, double y)>;

// Makes `target` accept drops from other programs; a null `over` accepts
// whatever action is proposed. Empty handlers remove the target. The
// handlers go with the widget.
void setOleDropTarget(QWidget* target, OleDragOverHandler over, OleDropHandler drop);

} // namespace platform
