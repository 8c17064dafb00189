// Drops from other programs: the data's formats and the target's handlers.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "platform/ui/ole_drop.h"

using namespace platform;

namespace {

// Makes a red PNG of w by h pixels at 10000 dots per metre, which is 254 dpi, so that a pixel
// measures exactly 0.1 mm.
QByteArray png254(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    img.setDotsPerMeterX(10000);
    img.setDotsPerMeterY(10000);
    QByteArray bytes;
    QBuffer buf(&bytes);
    // The buffer must be open for writing before the image is saved to it.
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

} // namespace

TEST(UiOleDrop, FormatsOfDroppedData)
{
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/a b.qsp"), QUrl("https://example.com/x.jpg"),
                   QUrl::fromLocalFile("/tmp/c.jpg")});
    // The object reads the data when asked: the texts set on files further down show up in the
    // answers of this same d.
    DataObject d(&files);
    EXPECT_EQ(d.Files(), (QStringList{"/tmp/a b.qsp", "/tmp/c.jpg"})) << "remote URLs left out, order kept";
    EXPECT_TRUE(d.GetFormat(vbCFFiles));
    EXPECT_FALSE(d.GetFormat(vbCFBitmap));

    // A file manager's text beside the list is not a caption.
    files.setText("file:///tmp/a%20b.qsp\r\nhttps://example.com/x.jpg\r\nfile:///tmp/c.jpg\r\n");
    EXPECT_FALSE(d.GetFormat(vbCFText));
    // Bare paths count as the file list too, even without the remote URL.
    files.setText("/tmp/a b.qsp\n/tmp/c.jpg");
    EXPECT_FALSE(d.GetFormat(vbCFText));
    // This text names none of the dropped files, so it is offered as text although the list is
    // still there.
    files.setText("Front view");
    EXPECT_TRUE(d.GetFormat(vbCFText));
    EXPECT_EQ(d.Text(), "Front view");

    QMimeData remoteOnly;
    remoteOnly.setUrls({QUrl("https://example.com/x.jpg")});
    // With the remote URL left out no file remains, so the format is not offered either.
    EXPECT_FALSE(DataObject(&remoteOnly).GetFormat(vbCFFiles));

    QMimeData picture;
    picture.setData("image/png", png254(1000, 500));
    DataObject p(&picture);
    EXPECT_TRUE(p.GetFormat(vbCFBitmap));
    EXPECT_FALSE(p.GetFormat(vbCFDIB));
    QImage img;
    PictureExtent e;
    ASSERT_TRUE(p.GetPicture(img, e));
    // The extent is in hundredths of a millimetre: 1000 pixels of 0.1 mm make 100 mm, or 10000,
    // and 500 make 5000.
    EXPECT_EQ(e.Width, 10000);
    EXPECT_EQ(e.Height, 5000);

    QMimeData empty;
    EXPECT_FALSE(DataObject(&empty).GetFormat(vbCFText));
    QString error;
    // Failure gives false and a reason in error, an argument that the call above leaves out.
    EXPECT_FALSE(DataObject(&empty).GetPicture(img, e, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(UiOleDrop, TargetGetsPixelPositionsAndReportsItsEffect)
{
    QWidget w;
    w.resize(200, 100);
    int entered = 0, drops = 0;
    double dx = -1, dy = -1;
    QStringList seen;
    // The first handler follows the drag and counts only calls with state 0, which the enter event
    // gives once. The second takes the drop.
    setOleDropTarget(
        &w, [&](const DataObject&, int&, int, int, double, double, int state) { entered += state == 0; },
        [&](const DataObject& data, int& effect, int, int, double x, double y) {
            ++drops;
            dx = x;
            dy = y;
            seen = data.Files();
            // The effect set here decides whether the event is accepted: copy accepts it, none
            // refuses it.
            effect = seen.isEmpty() ? vbDropEffectNone : vbDropEffectCopy;
        });
    EXPECT_TRUE(w.acceptDrops());

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/one.bmp"), QUrl::fromLocalFile("/tmp/two.bmp")});
    QDragEnterEvent enter(QPoint(5, 6), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns after the handlers have run, so the results can be checked at once and
    // data on the stack lives long enough.
    QCoreApplication::sendEvent(&w, &enter);
    EXPECT_EQ(entered, 1);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(30, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &drop);
    EXPECT_EQ(drops, 1);
    EXPECT_DOUBLE_EQ(dx, 30);
    EXPECT_DOUBLE_EQ(dy, 40);
    EXPECT_EQ(seen.size(), 2);
    EXPECT_TRUE(drop.isAccepted());

    QMimeData nothing;
    // Without files the handler answers with no effect, so the drop is refused although the widget
    // takes drops.
    QDropEvent refused(QPointF(1, 1), Qt::CopyAction, &nothing, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &refused);
    EXPECT_FALSE(refused.isAccepted());

    // Empty handlers end the widget's role as a target and turn its acceptDrops off again.
    setOleDropTarget(&w, {}, {});
    EXPECT_FALSE(w.acceptDrops());
}
