/*
 * Turns Qt drag and drop events on a widget into calls of two handlers that take OLE-style
 * arguments. setOleDropTarget() hangs an event filter on the widget, and the filter wraps the
 * event's data in a DataObject, lets the handler change an effect value and answers the drag from
 * that value. DataObject only borrows the data, so a handler must read what it needs before it
 * returns.
 */
#include "platform/ui/ole_drop.h"

#include <algorithm>

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>
#include <QWidget>

#include "platform/draw/vb_units.h"
#include "platform/ui/drag.h"

namespace platform {

namespace {

// The order matters to GetPicture(), which takes the first of these types that is offered.
const char* const kPictureTypes[] = {"image/png", "image/bmp", "image/jpeg"};

// True only when each non-empty line names one of the URLs. Two lines "/tmp/a.png" and
// "/tmp/b.png" beside those two files are a file list; a further line "notes" makes the whole
// ordinary text.
bool isFileListText(const QMimeData* d, const QString& text)
{
    if (!d->hasUrls())
        return false;
    // Paths or URLs, one a line, as file managers put them beside the list.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return false;
    const QList<QUrl> urls = d->urls();
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        const bool known = std::any_of(urls.begin(), urls.end(), [&](const QUrl& u) {
            return u.toString() == line || u.toString(QUrl::FullyEncoded) == line || u.toLocalFile() == line
                   || u.toDisplayString() == line;
        });
        if (!known)
            return false;
    }
    return true;
}

class OleDropFilter : public QObject {
public:
    explicit OleDropFilter(QWidget* target) : QObject(target)
    {
        // The class has no Q_OBJECT, so findChild() cannot tell it from other QObjects by type.
        // The name is what identifies it, and no other direct child of the target may carry it.
        setObjectName(QStringLiteral("vozur_ole_drop_target"));
    }
    OleDragOverHandler over;
    OleDropHandler drop;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != parent())
            return false;
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
            auto* de = static_cast<QDragMoveEvent*>(e);
            // Copy is the starting value: a handler that leaves it alone, or a missing handler,
            // accepts the drag.
            int effect = vbDropEffectCopy;
            if (over) {
                const QPointF p = de->position();
                over(DataObject(de->mimeData()), effect, vbMouseButtons(de->buttons()), vbShiftState(de->modifiers()), p.x(),
                     p.y(), e->type() == QEvent::DragEnter ? vbEnter : vbOver);
            }
            if (effect == vbDropEffectNone)
                de->ignore();
            else
                de->acceptProposedAction();
            // Handled here, so the widget's own drag event methods are not called.
            return true;
        }
        case QEvent::DragLeave:
            if (over) {
                int effect = vbDropEffectNone;
                // A leave event carries neither data nor position, so the handler gets an empty
                // object and zeros, and the effect it sets is not used.
                QMimeData none;
                over(DataObject(&none), effect, 0, 0, 0, 0, vbLeave);
            }
            return true;
        case QEvent::Drop: {
            auto* de = static_cast<QDropEvent*>(e);
            int effect = vbDropEffectCopy;
            if (drop) {
                const QPointF p = de->position();
                drop(DataObject(de->mimeData()), effect, vbMouseButtons(de->buttons()), vbShiftState(de->modifiers()), p.x(),
                     p.y());
            }
            if (effect == vbDropEffectNone) {
                de->setDropAction(Qt::IgnoreAction);
                de->ignore();
            } else {
                // The source is told Copy even when the handler chose Move, so it has no cause to
                // remove its original.
                de->setDropAction(Qt::CopyAction);
                de->accept();
            }
            return true;
        }
        default:
            return false;
        }
    }

};

OleDropFilter* filterOf(QWidget* w)
{
    return w->findChild<OleDropFilter*>(QStringLiteral("vozur_ole_drop_target"), Qt::FindDirectChildrenOnly);
}

} // namespace

bool DataObject::GetFormat(int format) const
{
    if (!data_)
        return false;
    switch (format) {
    case vbCFText:
        return data_->hasText() && !data_->text().isEmpty() && !isFileListText(data_, data_->text());
    case vbCFDIB:
        return data_->hasFormat(QStringLiteral("image/bmp"));
    case vbCFBitmap:
        // A dropped PNG answers yes here but no to vbCFDIB, which wants BMP data.
        for (const char* t : kPictureTypes)
            if (data_->hasFormat(QString::fromLatin1(t)))
                return true;
        return data_->hasImage();
    case vbCFFiles:
        return !Files().isEmpty();
    default:
        return false;
    }
}

QStringList DataObject::Files() const
{
    QStringList files;
    if (!data_ || !data_->hasUrls())
        return files;
    // A drop of web addresses alone gives an empty list, and GetFormat(vbCFFiles) is then false.
    for (const QUrl& u : data_->urls())
        if (u.isLocalFile() && !u.toLocalFile().isEmpty())
            files << u.toLocalFile();
    return files;
}

QString DataObject::Text() const { return data_ && data_->hasText() ? data_->text() : QString(); }

bool DataObject::GetPicture(QImage& image, PictureExtent& extent, QString* error) const
{
    if (data_) {
        for (const char* t : kPictureTypes) {
            const QString type = QString::fromLatin1(t);
            // The first type offered decides: if its data fails to load, that failure is returned
            // and the later types are not tried.
            if (data_->hasFormat(type))
                return LoadPictureData(data_->data(type), image, extent, error);
        }
        if (data_->hasImage()) {
            const QImage img = qvariant_cast<QImage>(data_->imageData());
            if (!img.isNull()) {
                // An image handed over as a Qt object is measured at a fixed 96 dpi.
                extent = PictureHimetric(img, 96, 96);
                image = img;
                return true;
            }
        }
    }
    if (error)
        *error = QStringLiteral("no picture in the dropped data");
    return false;
}

void setOleDropTarget(QWidget* target, OleDragOverHandler over, OleDropHandler drop)
{
    if (!target)
        return;
    // A second call for the same widget reuses its filter and replaces both handlers, so events
    // are not delivered twice.
    OleDropFilter* f = filterOf(target);
    // One handler is enough to keep the target; only when both are empty is it taken down.
    if (!over && !drop) {
        if (f) {
            target->removeEventFilter(f);
            delete f;
        }
        target->setAcceptDrops(false);
        return;
    }
    if (!f) {
        f = new OleDropFilter(target);
        target->installEventFilter(f);
    }
    f->over = std::move(over);
    f->drop = std::move(drop);
    target->setAcceptDrops(true);
}

} // namespace platform
