// Pick handles of the sheet selection: white squares of 10 x 10 pixels over
// the page, each with a tag naming the element and the point it stands for.
// They also bring the alignment buttons and the line-style sample into line
// with a single selected text or line.
#include <algorithm>

#include "platform/draw/picturebox.h"
#include "platform/ui/comctl.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "sheets/tools/line_sample.h"

using namespace CADModule;

namespace {

// Name shared by the overlay labels of the handles; the index passed beside it picks one square.
const QString kHandle = QStringLiteral("Handle");

// Handles are counted in 16 bits: past the last index no more are made (a
// band over a crowded page would wrap the count and overwrite the first).
int16_t addHandles(int16_t count, int32_t more)
{
    // The sum is formed in 32 bits and then held at the top: 32766 + 4 gives 32767, where a 16-bit
    // sum would turn negative.
    return int16_t(std::min<int32_t>(int32_t(count) + more, INT16_MAX));
}

// Pads the index to five digits, so tag5("Ln", 42, 1) gives "Ln,00042,1". A longer index is not
// cut.
QString tag5(const QString& kind, int32_t index, int point)
{
    return kind + QLatin1Char(',') + QStringLiteral("%1").arg(index, 5, 10, QLatin1Char('0')) + QLatin1Char(',') +
           QString::number(point);
}

} // namespace

// Puts square n with its centre on a sheet point and remembers that point in HandlePts, which
// RePosHandle reads later. Labels, tags and pointers grow on demand, and an existing label of that
// index is reused.
void CADForm::MakeHandleShape(int16_t n, int32_t x, int32_t y)
{
    // INT16_MAX is where addHandles stops counting, so it means "no more room" here; n + 1 would
    // not fit the 16-bit label count either.
    if (n < 0 || n == INT16_MAX)
        return;
    if (n >= HandleLabelCount) {
        HandleLabelCount = int16_t(n + 1);
        HandlePts.redimPreserve(HandleLabelCount);
    }
    if (HandleTags.size() <= n)
        while (HandleTags.size() <= n)
            HandleTags.append(QString());
    // New entries start at 5; the MakePickHandleSub functions replace that value once the square
    // exists.
    if (int(HandlePointers.size()) <= n)
        HandlePointers.resize(size_t(n) + 1, 5);
    HandlePts[n] = {x, y};
    platform::PictureBox& pic = *Picture1;
    // 10 x 10 pixels in sheet units at the current zoom.
    const double w = 10 * pic.ScaleWidth() / std::max(1, pic.width());
    // Sheet units per pixel times ten: 2400 units shown on 600 pixels make h = 40. The max with 1
    // keeps a picture of no height from dividing by zero.
    const double h = 10 * pic.ScaleHeight() / std::max(1, pic.height());
    platform::OverlayLabel& l = pic.Label(kHandle, n);
    // A square coming back from hidden loses its old pointer. One that is still visible keeps it,
    // so moving handles through RePosHandle does not change their pointers.
    if (!l.Visible) {
        l.BackStyle = 1;
        HandlePointers[size_t(n)] = 5;
    }
    l.BackColor = 0xFFFFFF;
    l.BorderStyle = 1;
    l.Caption.clear();
    l.Left = x - w / 2;
    l.Top = y - h / 2;
    l.Width = w;
    l.Height = h;
    l.Visible = true;
}

// Makes two handles, for the ends of a line or for opposite corners of a box. HandleCount stays
// put during the loop and moves on afterwards: starting at 6, the squares are 6 and 7 and the
// count becomes 8.
void CADForm::MakePickHandleSub2(const QString& kind, int32_t index, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                 bool locked)
{
    const PlanPoint pts[2] = {{x0, y0}, {x1, y1}};
    for (int k = 0; k < 2; ++k) {
        const int16_t n = addHandles(HandleCount, k);
        MakeHandleShape(n, pts[k].x, pts[k].y);
        // At the index limit MakeHandleShape returns without growing the lists, so the index has
        // to be tested before tag and pointer are written.
        if (n >= 0 && n < HandleTags.size()) {
            HandleTags[n] = tag5(kind, index, k);
            HandlePointers[size_t(n)] = locked ? 0 : 15;
        }
    }
    HandleCount = addHandles(HandleCount, 2);
}

void CADForm::MakePickHandleSub4(const QString& kind, int32_t index, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                 bool locked)
{
    // The corners run round the box, so points 0 and 2 in the tags are opposite each other, as are
    // 1 and 3.
    const PlanPoint pts[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int k = 0; k < 4; ++k) {
        const int16_t n = addHandles(HandleCount, k);
        MakeHandleShape(n, pts[k].x, pts[k].y);
        if (n >= 0 && n < HandleTags.size()) {
            HandleTags[n] = tag5(kind, index, k);
            HandlePointers[size_t(n)] = locked ? 0 : 15;
        }
    }
    HandleCount = addHandles(HandleCount, 4);
}

// One handle for each point of a list, ending at the first index the array does not hold.
void CADForm::MakePickHandleSubN(const QString& kind, int32_t index, const vb::Array<PlanPoint>& points, int16_t count,
                                 bool locked)
{
    for (int k = 0; k < count; ++k) {
        const PlanPoint* p = points.find(k);
        if (!p)
            break;
        const int16_t n = addHandles(HandleCount, k);
        MakeHandleShape(n, p->x, p->y);
        if (n >= 0 && n < HandleTags.size()) {
            // The index is not padded here: record 7, point 3 gives "Pl,7,3", while tag5 would
            // write "Pl,00007,3". Code that takes tags apart has to split at the commas and not
            // rely on fixed positions.
            HandleTags[n] = kind + QLatin1Char(',') + QString::number(index) + QLatin1Char(',') + QString::number(k);
            HandlePointers[size_t(n)] = locked ? 0 : 15;
        }
    }
    HandleCount = addHandles(HandleCount, count);
}

// Walks the elements of the current part and gives the selected ones their handles, treating a
// group or a chain as one box. The result is not the number of squares: a line adds 1 for its two
// squares, a polyline of five points adds 5.
int16_t CADForm::MakePickHandle()
{
    HandleCount = 0;
    // HandleCount is already 0 at this point, but the selection counts and records below keep the
    // values of the previous run.
    if (OutlineFrozen & 1)
        return 0;
    const int16_t part = GetCurrentPart();
    const int16_t n = GetPartElementCount(part);
    SelTextCount = 0;
    SelLineCount = 0;
    SelTextRec = -1;
    SelLineRec = -1;
    int32_t made = 0;
    bool locked = false;
    for (int16_t i = 0; i < n; ++i) {
        int16_t type = 0, flags = 0, group = 0;
        int32_t record = 0;
        if (!GetSelectableElement(i, type, record, flags, group))
            continue;
        PlanPoint mn, mx;
        if (IsGroupStart(i)) {
            locked = false;
            int16_t start = -1;
            for (int16_t g = FindNextSelectedOfType(kCadEntryGroup, start); g != -1;
                 g = FindNextSelectedOfType(kCadEntryGroup, start))
                if (IsElementMarked(g)) {
                    locked = true;
                    break;
                }
            int16_t first = i, size = 1;
            GetGroupRange(i, first, size);
            GetElementBounds(i, mn, mx);
            MakePickHandleSub4(locked ? QStringLiteral("  ") : QStringLiteral("Gr"), first, mn.x, mn.y, mx.x, mx.y,
                               locked);
            ++made;
            // Jumps to the last element of the group, and the loop's own step goes past it: first
            // 4 and size 3 set i to 6, so the walk resumes at 7.
            i = int16_t(first + size - 1);
            continue;
        }
        if (IsChainMember(i)) {
            int32_t lines = 0, texts = 0;
            CountChainLinesAndTexts(i, lines, texts);
            // Members of a chain are counted, but SelLineRec and SelTextRec are not set for them.
            // A single line inside a chain therefore gives a count of 1 with record -1, and the
            // style block further down passes it over.
            SelLineCount = int16_t(std::min<int32_t>(SelLineCount + lines, INT16_MAX));
            SelTextCount = int16_t(std::min<int32_t>(SelTextCount + texts, INT16_MAX));
            int16_t first = i, size = 1;
            FindChainOfElement(i, first, size);
            GetChainBounds(i, mn, mx);
            MakePickHandleSub4(QStringLiteral("Ch"), first, mn.x, mn.y, mx.x, mx.y, locked);
            ++made;
            // A size of 0 would put i before the chain and make the loop meet the same element
            // again without end, hence the lower limit of 1.
            i = int16_t(first + std::max<int16_t>(size, 1) - 1);
            continue;
        }
        switch (type) {
        case kCadEntryLine:
            // An entry whose record is not found gets no handle and is not counted; the other
            // types below follow the same rule.
            if (const CadLineRec* l = gCadLine.find(record)) {
                ++SelLineCount;
                SelLineRec = record;
                MakePickHandleSub2(QStringLiteral("Ln"), record, l->x1, l->y1, l->x2, l->y2, false);
                ++made;
            }
            break;
        case kCadEntryText:
            if (const CadTextRec* t = gCadText.find(record)) {
                ++SelTextCount;
                SelTextRec = record;
                MakePickHandleSub2(QStringLiteral("Tx"), record, t->x1, t->y1, t->x2, t->y2, false);
                ++made;
            }
            break;
        case kCadEntryPolyline:
            if (const CadPolyRec* p = gCadPoly.find(record)) {
                MakePickHandleSubN(QStringLiteral("Pl"), record, p->Points, p->PointCount, false);
                made += p->PointCount;
            }
            break;
        case kCadEntryRect:
            if (const CadRectRec* r = gCadRect.find(record)) {
                // Passed as locked, so its pointers become 0. The group value decides the tag: 1
                // gives "Ar", another value two blanks.
                MakePickHandleSub2(group == 1 ? QStringLiteral("Ar") : QStringLiteral("  "), record, r->Left, r->Top,
                                   r->Right, r->Bottom, true);
                ++made;
            }
            break;
        case kCadEntryImage:
            if (const CadImageRec* m = gCadImage.find(record)) {
                // The record holds a corner and a size, so the opposite corner is worked out by
                // adding them.
                MakePickHandleSub2(QStringLiteral("Fg"), record, m->x, m->y, m->x + m->Width, m->y + m->Height, false);
                ++made;
            }
            break;
        case kCadEntryDim: {
            const std::vector<PlanPoint> corners = GetDimFrameCorners(record);
            // The frame may come back with fewer than four corners; it then gets no handle.
            // Otherwise the two squares go on the corners of its upright bounding box, not on the
            // frame's own corners.
            vb::Array<PlanPoint> pts(0, 3);
            for (size_t k = 0; k < corners.size() && k < 4; ++k)
                pts[int64_t(k)] = corners[k];
            mn = {INT32_MAX, INT32_MAX};
            mx = {INT32_MIN, INT32_MIN};
            if (corners.size() >= 4) {
                GetPolylineBounds(pts, 4, mn, mx);
                MakePickHandleSub2(QStringLiteral("Me"), record, mn.x, mn.y, mx.x, mx.y, true);
                ++made;
            }
            break;
        }
        case kCadEntryObject:
            if (const CadObjectRec* o = gCadObject.find(record)) {
                MakePickHandleSub2(QStringLiteral("Ob"), record, o->x, o->y, o->x + o->Width, o->y + o->Height, false);
                ++made;
            }
            break;
        default: break;
        }
    }

    if (SelTextCount == 1 && SelTextRec != -1) {
        if (const CadTextRec* t = gCadText.find(SelTextRec)) {
            CurTextAlign = t->Align;
            // The low two bits of Align choose the button: 6 & 3 is 2, which presses kCyuou. A
            // value of 3 matches no button and changes none.
            const int h = t->Align & 3;
            const char* key = h == 0 ? "kHidari" : h == 1 ? "kMigi" : h == 2 ? "kCyuou" : nullptr;
            if (key)
                Toolbar1->Buttons(QString::fromLatin1(key)).setValue(platform::tbrPressed);
        }
    } else if (SelTextCount >= 2) {
        // Several texts may differ in alignment, so no button stays pressed. With no text selected
        // the buttons are left as they are.
        for (const char* key : {"kHidari", "kMigi", "kCyuou"})
            Toolbar1->Buttons(QString::fromLatin1(key)).setValue(platform::tbrUnpressed);
    }
    if (SelLineCount == 1 && SelLineRec != -1) {
        if (const CadLineRec* l = gCadLine.find(SelLineRec)) {
            CurLineColor = l->Color;
            CurLineStyle = l->Style;
            CurLineWidth = l->Width;
            ModifyLineStyle();
        }
    } else {
        // The sample stays visible for no line, or for one that came from a chain, and is hidden
        // from two lines on.
        if (Line2)
            Line2->setVisible(SelLineCount < 2);
    }
    Picture1->Refresh();
    return int16_t(std::min<int32_t>(made, INT16_MAX));
}

// Full reset: unloads the labels from index 1 up and empties the tags and pointers.
// HandleLabelCount must be read by the loop before it is set to 0.
void CADForm::AllHandleClear()
{
    platform::PictureBox& pic = *Picture1;
    // Unloading a label that is not loaded is passed over.
    for (int n = HandleLabelCount - 1; n >= 1; --n)
        pic.UnloadOverlay(kHandle, n);
    HandleCount = 0;
    HandleLabelCount = 0;
    HandleTags.clear();
    HandlePointers.clear();
    // Label 0 is hidden instead of unloaded. MakeHandleShape then finds it invisible and sets it
    // up afresh.
    if (pic.hasOverlay(kHandle, 0))
        pic.Label(kHandle, 0).Visible = false;
    if (Line2)
        Line2->setVisible(true);
    DragHandle = -1;
}

// Lighter than AllHandleClear: the squares are hidden but stay loaded, and HandleLabelCount, the
// tags and DragHandle keep their values. Old tags therefore remain readable beyond HandleCount.
void CADForm::AllHandleClear1()
{
    platform::PictureBox& pic = *Picture1;
    for (int n = HandleLabelCount - 1; n >= 0; --n)
        if (pic.hasOverlay(kHandle, n))
            pic.Label(kHandle, n).Visible = false;
    HandleCount = 0;
    if (Line2)
        Line2->setVisible(true);
}

// MakePickHandle resets the count but hides nothing, so without the clear, squares of a larger
// earlier selection would stay on the page.
void CADForm::RemakeSelectMark()
{
    AllHandleClear();
    MakePickHandle();
}

// Places the handles again on their stored sheet points, which works out the 10-pixel size anew
// for the present zoom. Tags are left alone.
void CADForm::RePosHandle()
{
    for (int16_t n = 0; n < HandleCount; ++n)
        if (const PlanPoint* p = HandlePts.find(n))
            MakeHandleShape(n, p->x, p->y);
}

// Puts handles on the line points of the selected group with id 5, or leaves the count at 0 if
// there is none. HandlePointers is not written here, so newly shown squares keep the 5 from
// MakeHandleShape.
void CADForm::MakeAnchorHandle()
{
    HandleCount = 0;
    const int16_t g = FindSelectedGroupById(5);
    if (g == -1)
        return;
    vb::Array<PlanPoint> points;
    int16_t count = 0;
    GetGroupLinePoints(g, points, count);
    for (int16_t k = 0; k < count; ++k) {
        const PlanPoint* p = points.find(k);
        if (!p)
            break;
        MakeHandleShape(HandleCount, p->x, p->y);
        if (HandleCount < HandleTags.size())
            HandleTags[HandleCount] = tag5(QStringLiteral("An"), g, k);
        ++HandleCount;
    }
}
