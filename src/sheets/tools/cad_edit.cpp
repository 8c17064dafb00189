// The current style carried over to the selected elements of the page, and
// a text's frame fitted to its text (none of these takes an undo snapshot:
// the commands that call them do); the clipboard and the arrow-key moves.
#include <vector>

#include <QImage>

#include "estimate/formula/field_codes.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/clipboard.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "sheets/tools/cad_tools.h"

using namespace CADModule;

namespace {

// Each selected, selectable entry of the current part that opens no group.
template <class F>
void forSelected(F&& f)
{
    // The count is read once, so f must not add or remove elements of the page.
    const int16_t n = GetPartElementCount(GetCurrentPart());
    for (int16_t i = 0; i < n; ++i) {
        int16_t type = 0, flags = 0, group = 0;
        int32_t record = 0;
        if (!GetSelectableElement(i, type, record, flags, group) || IsGroupStart(i))
            continue;
        // f receives the number of the record in the table of its type, not the element's index on
        // the page.
        f(type, record);
    }
}

} // namespace

void CADForm::EdgeCopy(const std::array<int32_t, 5>& source, std::array<int32_t, 5>& destination)
{
    for (size_t k = 0; k < source.size(); ++k)
        destination[k] = source[k];
}

// Grows a text's frame until its text fits; a frame already large enough is left alone and none is
// shrunk. The corner (x1, y1) stays and (x2, y2) moves. A record that is not found is ignored.
void CADForm::ModifyString(int32_t record)
{
    CadTextRec* t = gCadText.find(record);
    if (!t)
        return;
    // Field codes are expanded first, so the frame fits the text they stand for and not the codes.
    const QString s = FormStringModule::ExpandFieldCodes(t->Text);
    CadFont font;
    GetTextElementFont(record, font, 1.0f);
    double w = 0, h = 0;
    sheettools::measureText(s, ToStdFont(font), w, h);
    // The corners may stand in either order, hence the absolute value; the cast to double keeps
    // the difference from overflowing. With x1 = 1000, x2 = 1600 and w = 900 the width 600 is too
    // small and x2 becomes 1900. A reversed frame that is too narrow ends up to the right of x1.
    if (w > std::abs(double(t->x2) - t->x1))
        t->x2 = sheettools::toInt(t->x1 + w);
    if (h > std::abs(double(t->y2) - t->y1))
        t->y2 = sheettools::toInt(t->y1 + h);
}

void CADForm::ModifySelectTextAlign(int16_t align)
{
    // The low three bits are cleared and two set from align, leaving the vertical position in bits
    // 3 and 4: 0x0A with align 1 becomes 0x09. Redrawing is left to the caller.
    forSelected([align](int16_t type, int32_t record) {
        if (type == kCadEntryText)
            if (CadTextRec* t = gCadText.find(record))
                t->Align = int16_t((t->Align & ~7) | (align & 3));
    });
}

void CADForm::ModifySelectTextFont()
{
    const CadFont font = ToCadFont(CurFont);
    forSelected([&](int16_t type, int32_t record) {
        if (type != kCadEntryText || !gCadText.find(record))
            return;
        // Font first, frame last: ModifyString reads the font back from the record to measure the
        // text.
        SetTextElementFont(font, record);
        gCadText[record].Color = CurTextColor;
        ModifyString(record);
    });
    // Frames may have grown, so the selection marks are made anew before drawing.
    RemakeSelectMark();
    AllDraw();
}

// Gives selected lines and polylines the current pen. A polyline's data lies in two tables under
// one record number: colour and width in gCadPoly, pen style and line ends in gCadPolyPts. Each is
// looked up by itself, so a record missing from one is still updated in the other.
void CADForm::ModifySelectLine()
{
    forSelected([this](int16_t type, int32_t record) {
        if (type == kCadEntryLine) {
            if (CadLineRec* l = gCadLine.find(record)) {
                l->Color = CurLineColor;
                l->Style = CurLineStyle;
                l->Width = CurLineWidth;
            }
        } else if (type == kCadEntryPolyline) {
            if (CadPolyRec* p = gCadPoly.find(record)) {
                p->LineColor = CurLineColor;
                p->Width = CurLineWidth;
            }
            if (CadPolyPtsRec* ext = gCadPolyPts.find(record)) {
                // Slot 0 of an edge is its type and slot 1 its ratio; the other three go to the
                // extension record in order. Plain lines receive no ends.
                std::array<int32_t, 5> start{}, end{};
                EdgeCopy(StartEdge, start);
                EdgeCopy(EndEdge, end);
                ext->PenStyle = CurLineStyle;
                ext->StartType = start[0];
                ext->StartRatio = start[1];
                ext->C = start[2];
                ext->D = start[3];
                ext->E = start[4];
                ext->EndType = end[0];
                ext->EndRatio = end[1];
                ext->F = end[2];
                ext->G = end[3];
                ext->H = end[4];
            }
        }
    });
    RemakeSelectMark();
    AllDraw();
}

void CADForm::ModifySelectPoly()
{
    // Bit 2 of Flags is the fill switch and the other bits are kept: Flags 1 becomes 3 with fill
    // on and goes back to 1 with it off. The fill colour is stored in both cases.
    const int16_t fill = CurFillOn ? 2 : 0;
    forSelected([&](int16_t type, int32_t record) {
        if (type == kCadEntryPolyline)
            if (CadPolyRec* p = gCadPoly.find(record)) {
                p->FillColor = CurFillColor;
                p->Flags = int16_t((p->Flags & ~2) | fill);
            }
    });
    RemakeSelectMark();
    AllDraw();
}

// Moves the selection one grid step. The signs of mx and my count, not their size, and mx goes
// first: (1, 1) moves sideways and not vertically.
void CADForm::SelMove(int16_t mx, int16_t my)
{
    if (CountSelectedElements() == 0)
        return;
    float dx = 0, dy = 0;
    if (mx > 0)
        dx = GridPitch;
    else if (mx < 0)
        dx = -GridPitch;
    else if (my > 0)
        dy = GridPitch;
    else if (my < 0)
        dy = -GridPitch;
    SaveUndo();
    try {
        MoveSelection(dx, dy, -1);
    } catch (const vb::RuntimeError&) {
        // Beyond the coordinate range nothing moves.
    }
    RemakeSelectMark();
    AllDraw();
}

namespace {

// The program's own clipboard is a page of this name; copy and paste find or create it, and
// onClipPage recognises it.
const QString kClipPart = QStringLiteral("clip");

// On the clip page itself a copy would empty its own source.
bool onClipPage()
{
    // Without a valid current page the answer is false, so ClipPaste tests for that case itself.
    const CadPartRec* p = gCadPart.find(GetCurrentPart());
    return p && p->Name == kClipPart;
}

} // namespace

void CADForm::ClipCopy()
{
    if (CountSelectedElements() == 0 || onClipPage())
        return;
    const int16_t clip = FindOrAddPart(kClipPart, GetCurrentPartScale());
    // Emptied first, so a copy replaces the previous one instead of adding to it.
    ClearPartElements(clip);
    CopyPartElements(GetCurrentPart(), clip, -1);
    // What another program put there would otherwise be pasted instead.
    platform::ClipboardClear();
}

void CADForm::ClipCut()
{
    // Tested here although ClipCopy tests the same: on the clip page ClipCopy would return without
    // copying and the elements would still be deleted.
    if (CountSelectedElements() == 0 || onClipPage())
        return;
    SaveUndo();
    // The copy has to come before the deletion, which removes its source.
    ClipCopy();
    int16_t part = -1;
    DeleteSelectedElements(part);
    AllHandleClear();
    AllDraw();
}

void CADForm::ClipPaste()
{
    if (onClipPage())
        return;
    const int16_t current = GetCurrentPart();
    if (current < 0)
        return;
    platform::PictureBox& pic = *Picture1;
    QImage img;
    platform::PictureExtent ext;
    // A picture on the system clipboard wins over the clip page; for this reason ClipCopy clears
    // the system clipboard.
    if (platform::ClipboardPicture(img, ext, nullptr)) {
        // A picture of another program, centred in the view at its size on paper.
        const int32_t w = vb::CLng(platform::HimetricToTwips(ext.Width));
        const int32_t h = vb::CLng(platform::HimetricToTwips(ext.Height));
        if (w <= 0 || h <= 0 || GetPartElementCount(current) + 1 > INT16_MAX)
            return;
        int32_t x = 0, y = 0;
        // The position is worked out before the page or its undo is touched, so a failure here
        // needs no repair. A view from 0 with width 10000 and w = 4000 gives x = 3000.
        try {
            x = vb::CLng(pic.ScaleLeft() + (pic.ScaleWidth() - w) / 2.0);
            y = vb::CLng(pic.ScaleTop() + (pic.ScaleHeight() - h) / 2.0);
        } catch (const vb::RuntimeError&) {
            return;
        }
        const int16_t oldCount = GetPartElementCount(current);
        // SaveUndo overwrites the undo page, so the previous one is held until the paste is known
        // to have worked. Each outcome then ends the hold: released on success, put back on
        // failure.
        const int16_t held = SetUndoPartAside();
        try {
            SaveUndo();
            AddImageElement({x, y}, w, h, QString(), &img);
            ReleaseHeldUndoPart(held);
        } catch (const vb::RuntimeError&) {
            // Setting the old count cuts off whatever was appended before the failure.
            gCadPart[current].Count = oldCount;
            PutUndoPartBack(held);
        }
        AllDraw();
        return;
    }

    const int16_t clip = FindOrAddPart(kClipPart, GetCurrentPartScale());
    const int16_t clipCount = GetPartElementCount(clip);
    if (clipCount == 0)
        return;
    const int16_t oldCount = GetPartElementCount(current);
    if (int32_t(oldCount) + clipCount > INT16_MAX)
        return;
    // Pasting clears the page's selection, which lives in the flags; they are kept so that a
    // failed paste can restore it along with the count.
    std::vector<int16_t> oldFlags(static_cast<size_t>(oldCount));
    for (int16_t i = 0; i < oldCount; ++i)
        oldFlags[size_t(i)] = gCadPart[current].Elems[i].Flags;
    const int16_t held = SetUndoPartAside();
    try {
        SaveUndo();
        ClearCurrentSelection();
        // With the old selection cleared and the clip page's elements selected, the copies are the
        // selection, and the bounds below are theirs alone.
        SelectAllElements(clip);
        CopyPartElements(clip, current, -1);
        PlanPoint mn, mx;
        GetSelectionBounds(mn, mx);
        // Brings the pasted elements' top-left corner to that of the view: mn.x = 2500 with the
        // view starting at 1000 shifts by -1500.
        MoveSelection(float(pic.ScaleLeft() - mn.x), float(pic.ScaleTop() - mn.y), -1);
        // Released after the move, because a move beyond the coordinate range must still find the
        // old undo page to put back.
        ReleaseHeldUndoPart(held);
    } catch (const vb::RuntimeError&) {
        // The page and its undo page as before the paste.
        CadPartRec& p = gCadPart[current];
        // Count and flags together undo the paste: the first drops the copies, the second selects
        // again what was selected before.
        p.Count = oldCount;
        for (int16_t i = 0; i < oldCount; ++i)
            p.Elems[i].Flags = oldFlags[size_t(i)];
        PutUndoPartBack(held);
        AllDraw();
        return;
    }
    RemakeSelectMark();
    ClearAllGuide();
    AllDraw();
}
