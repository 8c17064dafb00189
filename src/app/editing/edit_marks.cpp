// Handle marks of the selected elements, the draggable name label and the
// routing of canvas mouse events to a pressed mark.
#include <algorithm>
#include <cmath>

#include "program/program_globals.h"
#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/fittings/tategu_module.h"
#include "elements/fixtures/bihin_module.h"
#include "elements/structure/gridlines/hojyo_module.h"
#include "plan/draw/columns.h"
#include "plan/draw/labels.h"
#include "plan/draw/plan_draw.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/hit/hit_test.h"
#include "platform/draw/picturebox.h"
#include "platform/vb/numeric.h"

namespace {
// Both colours read the same in RGB and in BGR byte order.
constexpr int32_t kVertexColour = 0x80FF80;   // RGB(128, 255, 128)
constexpr int32_t kSideColour = 0xFF80FF;     // RGB(255, 128, 255)

// Mark sizes in plan millimetres: ten and eight pixels at the view scale.
int16_t pixels(int n)
{
    // The scale is plan millimetres per pixel: at 12.5, ten pixels give 125 and eight give 100.
    const double v = gViewScaleX * n;
    // A size that does not fit 16 bits becomes 0; a mark of that size has no width, so
    // HandleMark::contains is false for it.
    if (!std::isfinite(v) || std::abs(v) > 32767)
        return 0;
    return int16_t(vb::RoundEven(v));
}

QString field(int16_t v)
{
    // Five characters for values from -9999 up, so that the parts of a tag stay at fixed places:
    // 12 gives "00012" and -1 gives "-0001".
    return v >= 0 ? QStringLiteral("%1").arg(v, 5, 10, QLatin1Char('0'))
                  : QStringLiteral("-%1").arg(-int(v), 4, 10, QLatin1Char('0'));
}

// Bounded by the array as well, so that a PointCount larger than the stored points cannot lead a
// loop past the end.
int pointCount(const DrawNode& d) { return std::min<int>(d.PointCount, int(d.Points.ubound()) + 1); }

PlanPoint middle(PlanPoint a, PlanPoint b)
{
    // Summed in 64 bits against overflow; the division drops the fraction towards zero, so -3 and
    // 0 give -1.
    return {int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
}
} // namespace

void VozurForm::DrawHandleSquare(int32_t x, int32_t y, int16_t size, int32_t colour)
{
    if (gDrawLevel < 0 || !mainCanvas)
        return;
    platform::PictureBox& c = *mainCanvas;
    const int mode = c.DrawMode();
    const int width = c.DrawWidth();
    // Mode 7 is the XOR pen: the same square drawn a second time removes itself. The canvas's own
    // mode and width are put back afterwards.
    c.setDrawMode(7);
    c.setDrawWidth(1);
    const int h = size / 2;
    c.Line(double(x) - h, double(y) - h, double(x) + h, double(y) + h, colour, platform::Canvas::LineBox::B);
    c.setDrawMode(mode);
    c.setDrawWidth(width);
}

void VozurForm::PlaceHandleMark(HandleMark& mark, int32_t x, int32_t y, int16_t size, int16_t node, int16_t handle,
                                const QString& letter)
{
    if (gDrawLevel < 0)
        return;
    // Halved as a whole number: size 125 gives 62, so the mark starts 62 before the centre and,
    // being 125 wide, still holds the point 62 after it.
    const int h = size / 2;
    mark.Left = double(x) - h;
    mark.Top = double(y) - h;
    mark.Width = mark.Height = size;
    mark.Visible = mark.Enabled = true;
    mark.Centre = {x, y};
    // Handle 3 of node 12 with letter P becomes "P0001200003".
    mark.Tag = letter + field(node) + field(handle);
}

namespace {
// Takes the next mark control and places it; squares and placing are left
// out while the redraw is held back, the counting is not.
void addMark(VozurForm& f, PlanPoint p, int16_t size, int32_t colour, int16_t node, int16_t handle,
             const QString& letter, int16_t displayOnly)
{
    f.DrawHandleSquare(p.x, p.y, size, colour);
    // With displayOnly set, the square is drawn but no record is taken, so the mark cannot be
    // pressed.
    if (displayOnly)
        return;
    if (f.handleCount < 0 || f.handleCount == INT16_MAX)
        return;
    // markLoaded and MarkObj only grow here; DisposeHandleMark shrinks them again.
    if (f.markLoaded <= f.handleCount)
        f.markLoaded = int16_t(f.handleCount + 1);
    if (f.MarkObj.size() < std::size_t(f.markLoaded))
        f.MarkObj.resize(std::size_t(f.markLoaded));
    // The reference is taken after the resize, which may move the records.
    HandleMark& m = f.MarkObj[std::size_t(f.handleCount)];
    f.PlaceHandleMark(m, p.x, p.y, size, node, handle, letter);
    m.Colour = colour;
    ++f.handleCount;
}
} // namespace

void VozurForm::MakeHandleMark(int16_t node, int16_t displayOnly)
{
    const DrawNode* d = gDrawNode.find(node);
    if (!d)
        return;
    const int16_t k = int16_t(d->Kind & KindFlag::TestMask);
    int n = pointCount(*d);
    const int16_t big = pixels(10);
    const int16_t small = pixels(8);
    // A wall whose line type counts as a column keeps one point. Its P and L marks then share that
    // point, since (0 + 1) % 1 is 0, and the P mark has the lower index that RouteMarkMouse finds
    // first.
    if (k == ObjKind::Kabe && d->Code == 0)
        if (const KabeRec* kr = gKabeRec.find(d->RecIndex); kr && Geom2Module::IsHasiraType(kr->LineType, 0))
            n = std::min(n, 1);
    if (k != ObjKind::Bihin && k != ObjKind::Buhin) {
        for (int i = 0; i < n; ++i) {
            const PlanPoint p = d->Points[i];
            // Wraps round to close the outline: with four points, side 3 runs from point 3 back to
            // point 0.
            const PlanPoint q = d->Points[(i + 1) % n];
            addMark(*this, p, big, kVertexColour, node, int16_t(i), QStringLiteral("P"), displayOnly);
            addMark(*this, middle(p, q), small, kSideColour, node, int16_t(i), QStringLiteral("L"), displayOnly);
        }
        return;
    }
    if (n < 2)
        return;
    PointArray outline;
    if (k == ObjKind::Bihin) {
        int32_t w = 0, h = 0;
        BihinModule::GetObjectSizePair(node, w, h);
        const int16_t* side = gBihinSub.find(d->RecIndex);
        outline = BihinModule::BuildBihinOutline(d->Code, d->Points[0], d->Points[1], w, h, side ? *side : 0);
    } else {
        outline = BihinModule::BuildObjectOutline(node);
    }
    // Corners the outline lacks become (0, 0). dragOutline and dragNode are overwritten by each
    // element that gets this far, so they describe the one marked last.
    for (int i = 0; i < 4; ++i)
        dragOutline[std::size_t(i)] = outline.find(i) ? outline[i] : PlanPoint{};
    dragNode = node;
    const int16_t c = BihinModule::GetBihinDefCategory(d->Code);
    // Category 1004 has a single handle, its third point, and none at all when that point is
    // absent.
    if (c == 1004) {
        if (n > 2)
            addMark(*this, d->Points[2], small, kSideColour, node, 2, QStringLiteral("P"), displayOnly);
        return;
    }
    // Category 1006 and those from 4000 to 4999 get no width or depth marks, just the two point
    // marks at the end.
    if (!(c == 1006 || (c >= 4000 && c <= 4999))) {
        const PlanPoint w = middle(dragOutline[1], dragOutline[2]);
        addMark(*this, w, small, kSideColour, node, 1, QStringLiteral("W"), displayOnly);
        const int16_t* sub = gBihinSub.find(d->RecIndex);
        // The low four bits choose the depth side: 2, 6 and 10 take the edge between corners 0 and
        // 1; 0, 1, 3, 4, 5 and 8 the edge between corners 2 and 3; the rest have none. A value of
        // 0x26 gives 6, hence handle 0.
        const int s = (sub ? *sub : 0) & 0xF;
        if (s == 2 || s == 6 || s == 10)
            addMark(*this, middle(dragOutline[0], dragOutline[1]), small, kSideColour, node, 0, QStringLiteral("H"),
                    displayOnly);
        else if (s <= 5 || s == 8)
            addMark(*this, middle(dragOutline[2], dragOutline[3]), small, kSideColour, node, 2, QStringLiteral("H"),
                    displayOnly);
        else
            // No depth side of its own: the mark sits on the width mark and
            // drags the far side, as handle 2 does.
            addMark(*this, w, small, kSideColour, node, 2, QStringLiteral("H"), displayOnly);
    }
    // Added after the size marks, so where the two kinds overlap RouteMarkMouse finds the size
    // mark first.
    addMark(*this, d->Points[0], big, kVertexColour, node, 0, QStringLiteral("P"), displayOnly);
    addMark(*this, d->Points[1], big, kVertexColour, node, 1, QStringLiteral("P"), displayOnly);
}

void VozurForm::MakeHojyoHandleMark(int16_t line, int16_t displayOnly)
{
    const HojyoLine* h = gHojyoLines.find(line);
    if (!h)
        return;
    const int16_t big = pixels(10);
    // The node field of the tag holds the index of the guide line here, not a node of gDrawNode.
    addMark(*this, {h->X1, h->Y1}, big, kVertexColour, line, 0, QStringLiteral("P"), displayOnly);
    addMark(*this, {h->X2, h->Y2}, big, kVertexColour, line, 1, QStringLiteral("P"), displayOnly);
}

// Adds marks from the current handleCount on without resetting it. Marks already there must be
// cleared first, or the same elements are counted twice and their XOR squares cancel out.
void VozurForm::RemakeHandleMarks()
{
    if (curCmd == 35) {
        int16_t i = gHojyoSelHead;
        // The guard ends the walk after as many steps as there are entries, so a chain that loops
        // back on itself cannot hang the redraw.
        for (int guard = 0; i >= 0 && guard <= gHojyoLines.ubound(); ++guard) {
            const HojyoLine* h = gHojyoLines.find(i);
            if (!h)
                break;
            // A line with storey 0 gets its marks whichever storey is shown.
            if (h->Storey == curKai || h->Storey == 0)
                MakeHojyoHandleMark(i, 0);
            i = h->SelNext;
        }
    } else {
        for (int16_t list = 1; list <= 15; ++list) {
            const DrawLink* chain = gSelectChain.find(list);
            if (!chain || chain->Count == 0)
                continue;
            int16_t n = chain->First;
            for (int guard = 0; n != -1 && guard <= gDrawNode.ubound(); ++guard) {
                const DrawNode* d = gDrawNode.find(n);
                if (!d)
                    break;
                const int16_t next = d->SelectNext;
                MakeHandleMark(n, 0);
                n = next;
            }
        }
    }
    // The label is re-laid only while it is visible. HideHandleMarks and DisposeHandleMark hide
    // it, so after either of them it does not come back from here.
    if (mainCanvas && mainCanvas->hasOverlay(QStringLiteral("NameLabel"), 0)
        && mainCanvas->Label(QStringLiteral("NameLabel")).Visible)
        MakeRoomNameMark(nameLabelNode);
}

// Keeps the records and markLoaded for reuse and changes only their state; squares already drawn
// on the canvas are not touched.
void VozurForm::HideHandleMarks()
{
    for (HandleMark& m : MarkObj)
        m.Visible = false;
    handleCount = 0;
    if (mainCanvas && mainCanvas->hasOverlay(QStringLiteral("NameLabel"), 0))
        mainCanvas->Label(QStringLiteral("NameLabel")).Visible = false;
}

void VozurForm::DisposeHandleMark()
{
    if (MarkObj.size() > 1)
        MarkObj.resize(1);
    if (!MarkObj.empty()) {
        MarkObj[0].Visible = false;
        MarkObj[0].Enabled = false;
    }
    handleCount = 0;
    // Holds even when MarkObj is empty, because addMark compares its size with markLoaded and
    // creates the first record then.
    markLoaded = 1;
    if (mainCanvas && mainCanvas->hasOverlay(QStringLiteral("NameLabel"), 0))
        mainCanvas->Label(QStringLiteral("NameLabel")).Visible = false;
}

void VozurForm::MakeRoomNameMark(int16_t node)
{
    const DrawNode* d = gDrawNode.find(node);
    if (!d || !mainCanvas)
        return;
    const int16_t kind = int16_t(d->Kind & KindFlag::TestMask);
    platform::OverlayLabel& label = mainCanvas->Label(QStringLiteral("NameLabel"));
    // A label lying over a fitting's call name is re-laid there; one naming
    // neither a room nor a fitting goes.
    if (kind == ObjKind::Tategu) {
        MakeTateguCallNameMark(node);
        return;
    }
    const RoomRec* rec = kind == ObjKind::Room ? gRoomRec.find(d->RecIndex) : nullptr;
    if (!rec || rec->LabelMode == 3) {
        label.Visible = false;
        return;
    }
    QString shown;
    platform::StdFont font;
    int32_t colour = 0;
    CommonVozurModule::ApplyTextFont(*mainCanvas, rec->LabelText, shown, font, colour);
    label.Font = font;
    label.ForeColor = colour;
    label.Caption = shown;
    label.BorderStyle = 1;
    label.BackStyle = 0;
    // TextWidth and TextHeight measure in the canvas's font, so the label's font is set for the
    // measuring and the old one put back.
    const platform::StdFont saved = mainCanvas->Font();
    mainCanvas->setFont(font);
    double w = 0, h = 0;
    for (const QString& line : shown.split(QStringLiteral("\r\n"))) {
        // The widest line gives the width, and the line heights add up to the height.
        w = std::max(w, mainCanvas->TextWidth(line));
        h += mainCanvas->TextHeight(line);
    }
    mainCanvas->setFont(saved);
    label.Width = w;
    label.Height = h;
    // One view scale unit, a pixel, to the left and upwards of the stored text position.
    label.Left = rec->LabelPos.x - gViewScaleX;
    label.Top = rec->LabelPos.y - gViewScaleY;
    label.Visible = true;
    // Remembered so that RemakeHandleMarks can lay the label again for the same element.
    nameLabelNode = node;
}

void VozurForm::MakeTateguCallNameMark(int16_t node)
{
    // With call names switched off the label is left as it is, neither moved nor hidden.
    if (!gDispTateguKosyouFlag || !mainCanvas)
        return;
    const DrawNode* d = gDrawNode.find(node);
    const TateguRec* rec = d ? gTateguRec.find(d->RecIndex) : nullptr;
    platform::OverlayLabel& label = mainCanvas->Label(QStringLiteral("NameLabel"));
    if (!rec || rec->NameText.trimmed().isEmpty()) {
        label.Visible = false;
        return;
    }
    // The mark is measured in its own font size; the canvas keeps its font.
    const platform::StdFont saved = mainCanvas->Font();
    const std::array<PlanPoint, 4> q = TateguModule::GetTateguCallNameMarkRect(*mainCanvas, node);
    mainCanvas->setFont(saved);
    // The four corners may belong to a turned rectangle, so the label takes the upright box around
    // them.
    int32_t x0 = q[0].x, y0 = q[0].y, x1 = q[0].x, y1 = q[0].y;
    for (const PlanPoint& c : q) {
        x0 = std::min(x0, c.x);
        y0 = std::min(y0, c.y);
        x1 = std::max(x1, c.x);
        y1 = std::max(y1, c.y);
    }
    // The label is just a frame here and carries no text of its own.
    label.Caption.clear();
    label.BorderStyle = 1;
    label.BackStyle = 0;
    label.Left = x0 - gViewScaleX;
    label.Top = y0 - gViewScaleY;
    label.Width = double(x1) - x0;
    label.Height = double(y1) - y0;
    label.Visible = true;
    nameLabelNode = node;
}

// Searches lists 1 to 15 in order, each along its selection chain, and returns the first hit;
// where selected elements overlap, the lower list wins. -1 means that none lies there.
int16_t VozurForm::FindSelectedElementAt(int32_t x, int32_t y)
{
    for (int16_t list = 1; list <= 15; ++list) {
        int16_t n = gSelectChain[list].First;
        for (int guard = 0; n != -1 && guard <= gDrawNode.ubound(); ++guard) {
            const DrawNode* d = gDrawNode.find(n);
            if (!d)
                break;
            if (CommonVozurModule::PointInObjectRegion(n, 0, {x, y}))
                return n;
            n = d->SelectNext;
        }
    }
    return -1;
}

// Handles a press for 0, a move for 1 and a release for any other value. True means that a mark
// took the event.
bool VozurForm::RouteMarkMouse(int what, int button, int shift, double x, double y)
{
    if (what == 0) {
        // A drag whose release never came (the pointer was taken elsewhere)
        // ends before the new press.
        if (grabbedHandle >= 0)
            OnMarkObjMouseUp(grabbedHandle, 0, 0, float(x), float(y));
        // The lowest index wins where marks overlap. Records from handleCount on are left over
        // from earlier marks and are not tested.
        for (std::size_t i = 0; i < MarkObj.size() && i < std::size_t(handleCount); ++i)
            if (MarkObj[i].Visible && MarkObj[i].contains(x, y)) {
                OnMarkObjMouseDown(int16_t(i), button, shift, float(x), float(y));
                return true;
            }
        return false;
    }
    // DisposeHandleMark may have shrunk MarkObj during a drag, so the held index is checked again.
    // Moves and releases go to the grabbed mark even when the pointer is no longer over it.
    if (grabbedHandle < 0 || std::size_t(grabbedHandle) >= MarkObj.size())
        return false;
    if (what == 1)
        OnMarkObjMouseMove(grabbedHandle, button, shift, float(x), float(y));
    else
        OnMarkObjMouseUp(grabbedHandle, button, shift, float(x), float(y));
    return true;
}
