/*
 * Shows the files of a folder as a scrolling grid of thumbnails, or as a plain list of names, and
 * lets one be clicked or dragged out. The list box File1 supplies names and indices to both views,
 * even while hidden. ResizeCalc derives the grid from the pane size, the scroll bar moves
 * mTopIndex by whole rows, and the paint pass draws the visible cells. Painting also fills mItems,
 * from which clicks and drags take the file name. Once a drag has started, the Get methods answer
 * for the dragged item.
 */
#include "elements/fittings/sumbnail_control.h"

#include <algorithm>
#include <cmath>

#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>

#include "program/program_globals.h"
#include "model3d/store/td_class.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/project_controls.h"
#include "platform/draw/canvas.h"
#include "platform/io/folders.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/drag.h"
#include "platform/ui/filelists.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "sheets/document/cad_module.h"

namespace {

// A COLORREF keeps red in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue.
QColor toColor(platform::COLORREF c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

int roundInt(double v) { return int(vb::CLng(v)); }

// The picture a drag of a thumbnail shows.
QPixmap dragIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(4, 4, 23, 23);
    p.drawLine(4, 20, 27, 20);
    return pm;
}

} // namespace

// The pane: paints every visible cell when the window system asks for it.
class SumbnailControl::Pane : public QWidget {
public:
    explicit Pane(SumbnailControl* owner) : QWidget(owner), owner_(owner) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        owner_->paintPass(p);
    }
    void resizeEvent(QResizeEvent*) override { owner_->paneResized(); }
    void mousePressEvent(QMouseEvent* e) override { owner_->paneMousePress(e); }
    // The click belongs to the item chosen by the press; releasing outside the pane cancels it.
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            owner_->raiseClick(false);
    }
    // Qt sends press, release, double-click, release, so with no drag in between Click is raised
    // both before and after DblClick.
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            owner_->raiseClick(true);
    }

private:
    SumbnailControl* owner_;
};

SumbnailControl::SumbnailControl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SumbnailControl1"));
    Picture1 = new Pane(this);
    Picture1->setGeometry(rect());
    VScroll1 = new platform::VScrollBar(Picture1);
    VScroll1->setGeometry(0, 0, VScroll1->sizeHint().width(), 100);
    VScroll1->setMin(0);
    VScroll1->setMax(0);
    // The bar counts rows: with 4 columns, value 3 puts item 12 at the top left. mBusy keeps out
    // the changes that ResizeCalc and setDispStyle make to the bar themselves.
    VScroll1->Change = [this] {
        if (mBusy)
            return;
        mTopIndex = int16_t(mColumns * VScroll1->Value());
        DrawPic(true);
    };
    File1 = new platform::FileListBox(this);
    File1->hide();
    File1->Click = [this] {
        if (dispStyle_ != 0)
            setListIndex(File1->ListIndex());
    };
    // In the file-name list a press chooses the file and a move with the
    // button held drags it, as a press on its picture does.
    File1->MouseDown = [this](int button, int, float, float) {
        // -1 means that this press has not started a drag yet. The move handler starts one only in
        // that state and startDrag then sets the index, so further moves do not start a second.
        if (button & 1)
            mDragIndex = -1;
    };
    File1->MouseMove = [this](int button, int, float, float) {
        if (!(button & 1) || dispStyle_ == 0 || !dragEnabled_)
            return;
        listIndex_ = File1->ListIndex();
        if (listIndex_ != -1 && mDragIndex == -1)
            startDrag(File1->List(listIndex_));
    };
    ImageList1 = new platform::ImageList(this);
    ImageList1->Add(dragIcon());
    mItems.redimPreserve(10);
    setFileType(0);
}

SumbnailControl::~SumbnailControl() = default;

void SumbnailControl::RegisterClass()
{
    VozurModule::RegisterProjectControl(QStringLiteral("SumbnailControl"),
                                        [](QWidget* parent) { return new SumbnailControl(parent); });
}

// Uses the pane's font, the one the captions are painted in, so cell height, hit test and caption
// lines agree.
int SumbnailControl::lineHeight() const { return QFontMetrics(Picture1->font()).height(); }

// Position of an item's cell relative to the first visible one. With 4 columns and mTopIndex 8,
// item 13 is k = 5: column 1, row 1. An item before mTopIndex gets a negative x or y.
void SumbnailControl::cellOrigin(int32_t index, int& x0, int& y0) const
{
    const int k = int(index) - mTopIndex;
    const int cols = std::max<int>(1, mColumns);
    // Integer division truncating toward zero, also above the first row.
    x0 = (k % cols) * mCellWidth;
    y0 = (k / cols) * mCellHeight;
}

// Makes room for index plus 20 more, so that a run of new cells does not resize the array each
// time. A reference into mItems must be taken after this call.
void SumbnailControl::growItems(int32_t index)
{
    if (index > mItems.ubound())
        mItems.redimPreserve(index + 20);
}

// Derives the grid and the scroll range from the pane size. With imageSize_ 64, textRows_ 2 and a
// line height of 15, a cell is 104 by 104; 420 by 300 pixels beside the bar then hold 4 columns.
// It reads ListCount, so File1 must already hold the current files.
void SumbnailControl::ResizeCalc()
{
    const int W = Picture1->width() - VScroll1->width();
    const int H = Picture1->height();
    const int lh = lineHeight();
    mCellWidth = int16_t(std::max<int32_t>(imageSize_, 100) + 4);
    mCellHeight = int16_t(roundInt(double(textRows_) * lh + imageSize_ + 10));
    mColumns = int16_t(std::max(1, W / std::max<int>(1, mCellWidth)));
    mBusy = true;
    // Rounded up so that a row cut off at the bottom is painted too; fullRows counts whole rows
    // and sets the scroll range. A height of 300 with cells of 104 gives 3 and 2.
    mRows = int16_t((H + mCellHeight - 1) / std::max<int>(1, mCellHeight));
    const int fullRows = H / std::max<int>(1, mCellHeight);
    const int n = ListCount();
    if (n > 0) {
        // Rows in total less the rows that fit: 22 items in 4 columns make 6 rows, so with 2 whole
        // rows visible the last top row is 4. The limit is raised when the present top row lies
        // beyond it.
        int maxRow = (n + mColumns - 1) / mColumns - fullRows;
        if (maxRow < 0)
            maxRow = 0;
        else if (maxRow < mTopIndex / mColumns)
            maxRow = mTopIndex / mColumns;
        // The view goes back to the start when it is still within the first row or when the scroll
        // range is shorter than one screen of rows.
        if (mTopIndex < mColumns || maxRow < mRows)
            mTopIndex = 0;
        VScroll1->setSmallChange(1);
        VScroll1->setLargeChange(fullRows < 1 ? 1 : fullRows);
        VScroll1->setMin(0);
        VScroll1->setMax(maxRow);
        VScroll1->setValue(mTopIndex / mColumns);
    } else {
        VScroll1->setMin(0);
        VScroll1->setMax(0);
    }
    mBusy = false;
}

void SumbnailControl::paneResized()
{
    VScroll1->setGeometry(Picture1->width() - VScroll1->width(), 0, VScroll1->width(), Picture1->height());
    ResizeCalc();
}

void SumbnailControl::resizeEvent(QResizeEvent*)
{
    // A new pane size reaches ResizeCalc through paneResized. For a hidden pane Qt holds the
    // resize event back until it is shown.
    Picture1->setGeometry(rect());
    File1->setGeometry(rect());
    if (Picture1->isVisible())
        DrawPic(true);
}

void SumbnailControl::showEvent(QShowEvent*) { setFileType(fileType_); }

void SumbnailControl::DrawPic(bool)
{
    // The pane is emptied and drawn again by its next paint.
    if (mBusy)
        return;
    Picture1->update();
}

void SumbnailControl::DrawSelect(bool) { Picture1->update(); }

// Draws the cells from mTopIndex on, reading each file afresh at every paint. The names and sizes
// it stores in mItems are what paneMousePress and raiseClick look up afterwards, so the storing
// cannot be dropped as mere caching.
void SumbnailControl::paintPass(QPainter& p)
{
    p.fillRect(Picture1->rect(), toColor(backColor_));
    const int n = ListCount();
    if (n == 0 || mBusy)
        return;
    const int lh = lineHeight();
    const int count = std::min<int>(n - mTopIndex, int(mColumns) * mRows);
    p.setFont(Picture1->font());
    const QFontMetrics fm(Picture1->font());
    for (int32_t i = mTopIndex; i < mTopIndex + count; ++i) {
        if (i >= ListCount())
            continue;
        growItems(i);
        const QString name = File1->List(i);
        int x0 = 0, y0 = 0;
        cellOrigin(i, x0, y0);
        if (fileType_ == 0) {
            QImageReader reader(filePath(name));
            const QSize size = reader.size();
            SumbnailItem& it = mItems[i];
            it.FileName = name;
            it.Loaded = -1;
            it.Width = size.width();
            it.Height = size.height();
            // A picture whose size cannot be read reports -1 by -1: it is stored that way and the
            // cell shows its caption alone.
            if (size.width() > 0 && size.height() > 0) {
                // Fits the longer side to imageSize_: at 64, a 400 by 200 picture becomes 64 by
                // 32. The shorter side of a very long picture can round to 0, hence the minimum of
                // 1 by 1.
                const double r = double(size.height()) / size.width();
                const QSize target = r > 1 ? QSize(roundInt(imageSize_ / r), imageSize_)
                                           : QSize(imageSize_, roundInt(imageSize_ * r));
                // JPEG decodes straight at the small size.
                reader.setScaledSize(target.expandedTo(QSize(1, 1)));
                const QImage img = reader.read();
                if (!img.isNull()) {
                    const int x = x0 + 1 + (mCellWidth - img.width()) / 2;
                    const int y = y0 + 1 + (imageSize_ - img.height()) / 2;
                    p.drawImage(x, y, img);
                }
            }
        } else if (fileType_ == 1) {
            QImage render;
            // A part that fails leaves its item untouched, so on a first attempt the cell has
            // neither picture nor caption.
            if (loadPartItem(i, name, &render) && !render.isNull())
                p.drawImage(x0 + 1 + (mCellWidth - imageSize_) / 2, y0 + 1, render);
        }
        // Caption: word by word over the lines that fit; a word too long
        // for its line ends in an ellipsis.
        const QString caption = i <= mItems.ubound() ? mItems[i].FileName : QString();
        const int left = x0 + 1, top = y0 + imageSize_ + 4;
        const int width = mCellWidth - 2;
        const int bottom = roundInt(double(textRows_) * lh + top + 1);
        // With textRows_ 2 and a line height of 15 the box is 31 high, which gives 2 lines.
        // Further lines are dropped, but one is kept even in a box too low for it.
        const int maxLines = std::max(1, (bottom - top) / std::max(1, lh));
        QStringList lines;
        QString cur;
        for (const QString& word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString tryLine = cur.isEmpty() ? word : cur + QLatin1Char(' ') + word;
            if (fm.horizontalAdvance(tryLine) <= width) {
                cur = tryLine;
                continue;
            }
            if (!cur.isEmpty())
                lines << cur;
            cur = word;
            if (fm.horizontalAdvance(cur) > width)
                cur = fm.elidedText(cur, Qt::ElideRight, width);
        }
        if (!cur.isEmpty())
            lines << cur;
        p.setPen(Qt::black);
        for (int k = 0; k < lines.size() && k < maxLines; ++k)
            p.drawText(QRect(left, top + k * lh, width, lh), Qt::AlignHCenter | Qt::AlignTop, lines[k]);
    }
    // Drawn last so that no picture covers the frame.
    paintSelectFrame(p, true);
    // Loading the cells created and released temporary parts; the arrays are compacted once after
    // the pass, not for each cell.
    if (fileType_ == 1)
        CADModule::CompactElementArrays();
}

void SumbnailControl::paintSelectFrame(QPainter& p, bool show)
{
    // Covers both no selection (-1) and an index left over from a longer list.
    if (listIndex_ < 0 || listIndex_ >= ListCount())
        return;
    int x0 = 0, y0 = 0;
    cellOrigin(listIndex_, x0, y0);
    const int bottom = roundInt(double(textRows_) * lineHeight() + imageSize_ + y0 + 6);
    QPen pen(show ? QColor(255, 0, 0) : toColor(backColor_));
    pen.setWidth(2);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(x0 + 2, y0 + 1), QPoint(x0 + mCellWidth, bottom)));
}

// Loads a part file into a temporary part, stores its name and extent in mItems and, when render
// is given, draws it there. The selected part and the program's build driver are put back
// afterwards, and the temporary part is released even when loading fails. Returns true only when
// an extent was stored.
bool SumbnailControl::loadPartItem(int32_t index, const QString& name, QImage* render)
{
    using namespace CADModule;
    const int16_t t = CreateTempPart();
    int16_t fileNo = 0;
    bool stored = false;
    if (LoadPartFile(filePath(name), t, fileNo)) {
        SetPartHoldFlag(t);
        const int16_t prev = SelectPart(t);
        PlanPoint mn, mx;
        CommonModule::ResetBounds(mn, mx);
        GetPartExtent(t, mn, mx);
        // An extent with its maximum below its minimum counts as nothing to show: no item is
        // stored and the result is false.
        if (mx.x >= mn.x && mx.y >= mn.y) {
            growItems(index);
            SumbnailItem& it = mItems[index];
            it.FileName = name;
            it.Loaded = -1;
            // Subtracted in 64 bits, as coordinates far apart on either side of zero could
            // overflow 32.
            it.Width = int32_t(int64_t(mx.x) - mn.x);
            it.Height = int32_t(int64_t(mx.y) - mn.y);
            stored = true;
            if (render) {
                const int side = std::max<int32_t>(1, imageSize_);
                const double w = double(it.Width), h = double(it.Height);
                // Units per pixel, the same both ways to keep the shape, with a tenth of the
                // longer side as margin. A part of 2000 by 1000 on 64 pixels gives 34.375, so the
                // view is 2200 square and starts 100 left of the part and 600 above it.
                double ratio = std::max(1.1 * w / side, 1.1 * h / side);
                if (!(ratio > 0))
                    ratio = 1.0;   // a part of one point: drawn at one unit a pixel
                const double sw = side * ratio, sh = side * ratio;
                const double left = mn.x + (w - sw) / 2, top = mn.y + (h - sh) / 2;
                QImage img(side, side, QImage::Format_RGB32);
                img.fill(gDebug ? QColor(240, 240, 230) : QColor(Qt::white));
                {
                    // The canvas lives in this inner block so that it is gone before img is handed
                    // to render.
                    platform::ImageCanvas canvas(&img);
                    canvas.Scale(left, top, left + sw, top + sh);
                    // The part is drawn through a build driver of its own; the
                    // one the rest of the program uses comes back afterwards.
                    const std::shared_ptr<TDClass> before = PrinterModule::GetTDClass();
                    mDriver = std::make_shared<TDClass>();
                    PrinterModule::SetTDClass(mDriver);
                    try {
                        DrawSheetPart(canvas, t, 1.0f);
                    } catch (const vb::RuntimeError&) {
                        // A part that cannot be drawn keeps its thumbnail
                        // as far as it was drawn.
                    }
                    // Placed after the catch, so the earlier driver also returns when drawing
                    // raised a RuntimeError.
                    PrinterModule::SetTDClass(before);
                }
                *render = img;
            }
        }
        SelectPart(prev);
    }
    ReleasePart(t);
    return stored;
}

void SumbnailControl::LoadItemInfo(int32_t index)
{
    if (index < 0 || index >= ListCount())
        return;
    growItems(index);
    // Painted items are already marked, so this reads just those not yet seen. A part that failed
    // stays unmarked and is tried again on the next call.
    if (mItems[index].Loaded)
        return;
    const QString name = File1->List(index);
    if (fileType_ == 0) {
        QImageReader reader(filePath(name));
        const QSize size = reader.size();
        SumbnailItem& it = mItems[index];
        it.FileName = name;
        it.Loaded = -1;
        it.Width = size.width();
        it.Height = size.height();
    } else {
        loadPartItem(index, name, nullptr);
    }
}

// Walks the same cells as paintPass, so the two ranges must stay alike. Cells do not quite touch:
// of a width of 104, pixels 1 to 102 hit, and a point in the gap gives -1.
int32_t SumbnailControl::ItemAtPoint(QPoint pt) const
{
    const int n = ListCount();
    const int count = std::min<int>(n - mTopIndex, int(mColumns) * mRows);
    const int lh = lineHeight();
    for (int32_t i = mTopIndex; i < mTopIndex + count; ++i) {
        if (i >= n)
            break;
        int x0 = 0, y0 = 0;
        cellOrigin(i, x0, y0);
        const int left = x0 + 1, top = y0 + 1;
        const int right = left + mCellWidth - 2;
        const int bottom = roundInt(double(textRows_) * lh + imageSize_ + y0 + 6);
        if (left <= pt.x() && pt.x() < right && top <= pt.y() && pt.y() < bottom)
            return i;
    }
    return -1;
}

void SumbnailControl::paneMousePress(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    listIndex_ = ItemAtPoint(e->position().toPoint());
    {
        // File1's row follows the selection because setDispStyle reads it when the view changes;
        // signals are blocked so that its own handlers do not run. A press beside the cells passes
        // -1.
        const bool blocked = File1->blockSignals(true);
        File1->setCurrentRow(listIndex_);
        File1->blockSignals(blocked);
    }
    Picture1->update();
    if (listIndex_ != -1 && dragEnabled_) {
        const SumbnailItem* it = mItems.find(listIndex_);
        startDrag(it ? it->FileName : QString());
    }
}

void SumbnailControl::startDrag(const QString& name)
{
    // Drops the picture of the previous drag, so that GetPicture loads the new file.
    if (fileType_ == 0)
        mDragPicture = QImage();
    // Index and path are set before Drag begins, so a receiver can ask for the item as soon as it
    // is called.
    mDragIndex = listIndex_;
    dragTag_ = filePath(name);
    platform::Drag(this, platform::vbBeginDrag, ImageList1->Picture(1));
}

void SumbnailControl::raiseClick(bool dbl)
{
    const SumbnailItem* it = listIndex_ >= 0 ? mItems.find(listIndex_) : nullptr;
    // A copy, since a handler may call setPath, which replaces mItems. With nothing selected the
    // event is still raised, with an empty name.
    QString file = it ? it->FileName : QString();
    if (dbl) {
        if (DblClick)
            DblClick(file);
    } else if (Click) {
        Click(file);
    }
}

// A file of the same name in the preferred folder wins over the one in path_. The disk is asked on
// every call, so a file added there later counts at once.
QString SumbnailControl::filePath(const QString& name) const
{
    if (!preferred_.isEmpty() && QFileInfo(preferred_ + name).isFile())
        return preferred_ + name;
    return path_ + name;
}

void SumbnailControl::setPath(const QString& path, const QString& preferred)
{
    QString p = platform::toSlashes(path);
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    path_ = p;
    preferred_ = preferred.isEmpty() ? QString() : platform::toSlashes(preferred) + QLatin1Char('/');
    imageSize_ = 64;
    listIndex_ = -1;
    mTopIndex = 0;
    // The items are kept by index, and the indices now stand for other files.
    mItems = vb::Array<SumbnailItem>();
    mItems.redimPreserve(10);
    try {
        File1->setPath(path_.left(path_.size() - 1));
        File1->setAlsoListed(preferred_.isEmpty() ? QString() : preferred_.left(preferred_.size() - 1));
    } catch (const vb::RuntimeError&) {
        // A folder that is not there lists nothing.
        File1->clear();
    }
    // Has to follow the refill of File1, whose count sets the scroll range.
    ResizeCalc();
    DrawPic(true);
}

QImage SumbnailControl::GetPicture()
{
    // Loaded at the first request and kept for later ones; a file that gave no image is tried
    // again.
    if (mDragPicture.isNull())
        mDragPicture = QImage(GetFileName());
    return mDragPicture;
}

QString SumbnailControl::GetFileName()
{
    LoadItemInfo(mDragIndex);
    const SumbnailItem* it = mItems.find(mDragIndex);
    // Without an item the folder path comes back, so a result that is not empty need not name a
    // file.
    return it ? filePath(it->FileName) : path_;
}

// Type 0 lists pictures and type 1 part files; another value is stored but leaves the previous
// pattern in place.
void SumbnailControl::setFileType(int16_t type)
{
    fileType_ = type;
    if (type == 0)
        File1->setPattern(QStringLiteral("*.jpg;*.bmp;*.jpeg"));
    else if (type == 1)
        File1->setPattern(QStringLiteral("*.qsp"));
}

// Pixels for a picture, drawing units for a part, and 0 when there is no item. GetHeight answers
// the same way.
int32_t SumbnailControl::GetWidth()
{
    LoadItemInfo(mDragIndex);
    const SumbnailItem* it = mItems.find(mDragIndex);
    return it ? it->Width : 0;
}

int32_t SumbnailControl::GetHeight()
{
    LoadItemInfo(mDragIndex);
    const SumbnailItem* it = mItems.find(mDragIndex);
    return it ? it->Height : 0;
}

// Style 0 is the grid, any other the name list. The selection is taken over from File1 in both
// directions.
void SumbnailControl::setDispStyle(int16_t style)
{
    const int16_t old = dispStyle_;
    dispStyle_ = style;
    if (style == old)
        return;
    if (style != 0) {
        Picture1->hide();
        File1->show();
        listIndex_ = File1->ListIndex();
        return;
    }
    listIndex_ = File1->ListIndex();
    File1->hide();
    if (listIndex_ >= 0) {
        // Brings the selected row to the top as far as the bar allows: item 13 in 4 columns asks
        // for row 3, but with a bar maximum of 2 the grid starts at item 8.
        mTopIndex = int16_t(mColumns * (listIndex_ / std::max<int>(1, mColumns)));
        const int v = std::min(mTopIndex / std::max<int>(1, mColumns), VScroll1->Max());
        mTopIndex = int16_t(mColumns * v);
        mBusy = true;
        VScroll1->setValue(v);
        mBusy = false;
    }
    Picture1->show();
}

void SumbnailControl::setBackColor(platform::COLORREF color)
{
    backColor_ = color;
    Picture1->update();
}

// Capped at 32767 because mTopIndex and the count itself are 16-bit.
int16_t SumbnailControl::ListCount() const { return int16_t(std::min(File1->ListCount(), 32767)); }

// Takes the index unchecked, as paintSelectFrame ignores one outside the list. It neither scrolls
// the grid nor moves File1's row.
void SumbnailControl::setListIndex(int32_t index)
{
    listIndex_ = index;
    if (Picture1->isVisible())
        DrawPic(true);
}

QString SumbnailControl::List(int32_t index) const
{
    if (index < 0 || index >= File1->ListCount())
        return QString();
    return File1->List(index);
}
