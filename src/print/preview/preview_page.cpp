// The preview page: paper, shadow, printable frame, scrolling and centring,
// the storey plans at their scale, titles, paper frame, grid dots and the
// 3D page items, on the canvas and on the printer.
#include <algorithm>
#include <cmath>

#include "elements/structure/dimensions/sunpou_chains.h"
#include "model3d/store/model_tables.h"
#include "plan/dispatch/draw_object.h"
#include "plan/draw/labels.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/draw/printer.h"
#include "platform/ui/form.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "print/plan_views.h"
#include "print/preview/preview_renderer.h"
#include "print/preview/preview_vozur_form.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/page_renderer.h"
#include "sheets/document/page_room.h"
#include "sheets/document/sheet_settings.h"

namespace {

// Storeys count from 0 here. The check guards the lookups in KaiExtent and KaiRect, which take
// this number as index.
bool validStorey(int16_t kai) { return kai >= 0 && kai <= 2; }

} // namespace

// Redraws the whole page from back to front: paper, grid dots, paper frame, perspective,
// elevations, plans, titles, area table and finally the paper's edge. Modes 3 and 4 draw the page
// of the selected tab instead. The plans need their own coordinate system, so the page scale is
// put back before anything that is placed in page twips.
void PreviewVozurForm::DrawAll()
{
    // A print job draws on the printer only; the page is redrawn after it.
    if (!Picture1 || escFilter_)
        return;
    const float tpx = float(platform::screenTwipsPerPixelX()), tpy = float(platform::screenTwipsPerPixelY());
    try {
        PlaceNewItems();
        // Comes before all drawing, as it clears the canvas, paints the paper and sets OffsetX and
        // OffsetY, which the border at the end uses.
        DrawSetup(OffsetX, OffsetY);
        if (PreviewMode == 3 || PreviewMode == 4) {
            // Tabs count from 1 and pages from 0, so the first tab draws page 0.
            if (TabStrip1->TabCount() >= 1 && TabStrip1->SelectedItem())
                DrawOnePage(*Picture1, int16_t(TabStrip1->SelectedItem()->Index() - 1));
        } else {
            if (gYoushiGridDisp)
                DrawGrid(*Picture1);
            DrawYousiwaku(*Picture1);
            if (ViewShow & ViewBit[4])
                DrawPers(*Picture1);
            // Drawn from 3 down to 0, so where views overlap, the one with the lower index lies on
            // top.
            for (int16_t v = 3; v >= 0; --v)
                if (ViewShow & ViewBit[std::size_t(v)])
                    DrawRitumen(*Picture1, v);
            // SetDrawEnv overwrites these globals for every storey; they are kept here and put
            // back after the last plan.
            const double keepX = gViewScaleX, keepY = gViewScaleY;
            // A storey is drawn only if it is both switched on and present in the plan.
            for (int16_t k = 0; k < 3; ++k)
                if ((KaiShow & KaiBit[std::size_t(k)]) && (KaiExist & KaiBit[std::size_t(k)])) {
                    SetDrawEnv(*Picture1, k, tpx, tpy);
                    DrawHeimen(*Picture1, k);
                }
            gViewScaleX = keepX;
            gViewScaleY = keepY;
            RestorePageScale();
            // Titles wait until all plans are done, so no plan covers the title of another, and
            // until the page scale is back, as DrawString places them in page twips.
            if (gDispKai)
                for (int16_t k = 0; k < 3; ++k)
                    if ((KaiShow & KaiBit[std::size_t(k)]) && (KaiExist & KaiBit[std::size_t(k)]))
                        DrawString(*Picture1, k);
            // View v has title v + 3, because titles 0 to 2 belong to the storeys.
            if (gDispRitumen)
                for (int16_t v = 3; v >= 0; --v)
                    if (ViewShow & ViewBit[std::size_t(v)])
                        DrawString(*Picture1, int16_t(v + 3));
            if (MensekiShow)
                DrawMensekihyou(*Picture1);
        }
        RestorePageScale();
        // The items drawn before may leave another width, fill or line style; these are set again
        // so the paper's edge is a thin solid line with nothing filled in.
        Picture1->setDrawWidth(1);
        Picture1->setFillStyle(platform::vbFSTransparent);
        Picture1->setDrawStyle(platform::vbSolid);
        Picture1->Line(-OffsetX, -OffsetY, PaperWidth - OffsetX, PaperHeight - OffsetY, 0,
                       platform::Canvas::LineBox::B);
    } catch (const vb::RuntimeError&) {
        // A redraw that fails leaves what it drew; the next one starts over.
        RestorePageScale();
    }
    Picture1->Refresh();
    if (PageFullNoticePending) {
        // Cleared before the notice is given, so a redraw that happens during the notice does not
        // give it a second time.
        PageFullNoticePending = false;
        CADModule::TellPageFull();
    }
}

// Puts the canvas back to page twips with the present zoom, centring and scroll position. It
// repeats the scale steps of DrawSetup but leaves the picture, the scroll ranges and CenterX and
// CenterY alone, so it can be called in the middle of a redraw.
void PreviewVozurForm::RestorePageScale()
{
    const double tpx = platform::screenTwipsPerPixelX(), tpy = platform::screenTwipsPerPixelY();
    // One pixel of border is taken off on each side. At least one pixel remains, so the scale of a
    // tiny window never becomes zero.
    const double iw = std::max(Picture1->Width() - 2 * tpx, tpx), ih = std::max(Picture1->Height() - 2 * tpy, tpy);
    Picture1->setScaleWidth(iw * Bairitu);
    Picture1->setScaleHeight(ih * Bairitu);
    Picture1->setScaleLeft(CenterX);
    Picture1->setScaleTop(CenterY);
    // The scroll bars count pixels. At Bairitu 2 and 15 twips a pixel, a value of 100 is 1500
    // screen twips and moves the page by 3000 page twips. The scale width must be set first, since
    // ScaleX converts with it.
    Picture1->setScaleLeft(CenterX + Picture1->ScaleX(HScroll1->Value() * tpx, platform::vbTwips));
    Picture1->setScaleTop(CenterY + Picture1->ScaleY(VScroll1->Value() * tpy, platform::vbTwips));
}

// Prepares the canvas for a redraw: grid pitch, zoom, printer margins, scroll ranges and centring,
// then the shadow, the paper and the printable frame. It also renews the scale text in the titles.
// Zero is the corner of the printable area, so the paper itself begins at minus the offsets.
void PreviewVozurForm::DrawSetup(float& offsetX, float& offsetY)
{
    platform::PictureBox& c = *Picture1;
    const double tpx = platform::screenTwipsPerPixelX(), tpy = platform::screenTwipsPerPixelY();
    const double px = c.ScaleX(10, platform::vbPixels);
    // About ten pixels in canvas units. The lower limit of 10 keeps the loops in DrawGrid moving
    // forward, and the upper one lets the value fit int16_t.
    GridPitchX = int16_t(std::clamp(vb::RoundEven(px), 10.0, 32767.0));
    // The horizontal pitch is taken through millimetres to the vertical axis, so the dots are
    // equally far apart both ways.
    const double py = c.ScaleY(c.ScaleX(10, platform::vbPixels, platform::vbMillimeters), platform::vbMillimeters);
    GridPitchY = int16_t(std::clamp(vb::RoundEven(py), 10.0, 32767.0));

    c.Cls();
    c.setDrawStyle(platform::vbSolid);
    c.setDrawWidth(1);
    const double iw = std::max(c.Width() - 2 * tpx, tpx), ih = std::max(c.Height() - 2 * tpy, tpy);
    c.setScaleWidth(iw * Bairitu);
    c.setScaleHeight(ih * Bairitu);

    // Stay zero if asking the printer raises an error; the paper then starts at the same corner as
    // the printable area.
    offsetX = offsetY = 0;
    try {
        platform::Printer& printer = platform::CurrentPrinter();
        const QPoint off = printer.PhysicalOffsetPx();
        offsetX = float(off.x() * printer.TwipsPerPixelX());
        offsetY = float(off.y() * printer.TwipsPerPixelY());
    } catch (const vb::RuntimeError&) {
    }

    // If the page fits the window, scrolling is switched off and the page is centred. A printable
    // width of 11000 in a view of 15000 gives CenterX = -2000, which leaves 2000 units free on the
    // left.
    if (iw + tpx > PrintWidth / Bairitu) {
        HScroll1->setMax(0);
        CenterX = float((PrintWidth - c.ScaleWidth()) / 2);
    } else {
        // The range is the hidden part in pixels: 12000 twips of page at Bairitu 1 in a window of
        // 9000 leave 3000, or 200 steps at 15 twips a pixel.
        HScroll1->setMax(int(vb::RoundEven((PrintWidth / Bairitu - iw) / tpx)));
        CenterX = 0;
    }
    if (ih + tpy > PrintHeight / Bairitu) {
        VScroll1->setMax(0);
        CenterY = float(vb::IntDiv(vb::RoundEven(PrintHeight - c.ScaleHeight()), 2));
    } else {
        VScroll1->setMax(int(vb::RoundEven((PrintHeight / Bairitu - ih) / tpy)));
        CenterY = 0;
    }
    c.setScaleLeft(CenterX);
    c.setScaleTop(CenterY);
    c.setScaleLeft(c.ScaleX(HScroll1->Value() * tpx, platform::vbTwips) + CenterX);
    c.setScaleTop(c.ScaleY(VScroll1->Value() * tpy, platform::vbTwips) + CenterY);

    c.setFillStyle(platform::vbFSSolid);
    c.setFillColor(0x404040);
    // The shadow is the paper moved by 200 twips right and down. It has to be drawn first, so the
    // white paper covers all of it but the right and lower edges.
    c.Line(200 - offsetX, 200 - offsetY, PaperWidth + 200 - offsetX, PaperHeight + 200 - offsetY, 0x404040,
           platform::Canvas::LineBox::BF);
    c.setFillColor(0xFFFFFF);
    c.Line(-offsetX, -offsetY, PaperWidth - offsetX, PaperHeight - offsetY, 0xFFFFFF, platform::Canvas::LineBox::BF);
    c.setFillStyle(platform::vbFSTransparent);
    c.Line(0, 0, PrintWidth, PrintHeight, 0xC8C8C8, platform::Canvas::LineBox::B);

    // Titles 0 to 2 take the plan scale and 3 to 6 the elevation scale. As this runs on each
    // setup, a changed scale shows at the next redraw.
    for (int i = 0; i <= 2; ++i)
        Titles[std::size_t(i)].Text =
            ReplaceString(Titles[std::size_t(i)].Text, QStringLiteral("S=1:") + QString::number(gHeimenSyukusyaku));
    for (int i = 3; i <= 6; ++i)
        Titles[std::size_t(i)].Text =
            ReplaceString(Titles[std::size_t(i)].Text, QStringLiteral("S=1:") + QString::number(gRitumenSyukusyaku));
}

// Switches the canvas to plan coordinates so that the corner of the storey's extent falls on the
// corner of its rectangle on the page. 567 twips are one centimetre, and gPlanScale is the number
// of plan units on it: at 1000, 5670 page twips hold 10000 units.
void PreviewVozurForm::SetDrawEnv(platform::Canvas& canvas, int16_t kai, float tx, float ty)
{
    if (!validStorey(kai))
        return;
    const double s = double(gPlanScale);
    canvas.setScaleWidth(Bairitu * s * (canvas.Width() - 2 * tx) / 567.0);
    canvas.setScaleHeight(Bairitu * s * (canvas.Height() - 2 * ty) / 567.0);
    // The size of one pixel in plan units, taken after the new scale is set; DrawHeimen works out
    // its label size from it.
    gViewScaleX = canvas.ScaleX(1, platform::vbPixels);
    gViewScaleY = canvas.ScaleY(1, platform::vbPixels);
    const Rect32& e = KaiExtent[std::size_t(kai)];
    const Rect32& r = KaiRect[std::size_t(kai)];
    const auto convX = [&](double twips) { return canvas.ScaleX(twips, platform::vbTwips); };
    const auto convY = [&](double twips) { return canvas.ScaleY(twips, platform::vbTwips); };
    const double tpx = platform::screenTwipsPerPixelX(), tpy = platform::screenTwipsPerPixelY();
    // KaiRect and CenterX are in page twips and are divided by Bairitu, because the conversion
    // expects screen twips. The scroll values are screen pixels already and need only the twips
    // per pixel.
    canvas.setScaleLeft(e.x1 - convX(r.x1 / Bairitu) + convX(CenterX / Bairitu) + convX(HScroll1->Value() * tpx));
    canvas.setScaleTop(e.y1 - convY(r.y1 / Bairitu) + convY(CenterY / Bairitu) + convY(VScroll1->Value() * tpy));
}

// The printer's counterpart of SetDrawEnv: the same placing of the storey, without zoom, centring
// or scrolling.
void PreviewVozurForm::SetPrintEnv(platform::Canvas& printer, int16_t kai, float tx, float ty)
{
    (void)tx;
    (void)ty;
    if (!validStorey(kai))
        return;
    // Must come first, so that the width and height read below are in twips again. Otherwise the
    // second storey would scale the numbers left by the first.
    printer.setScaleMode(platform::vbTwips);
    const double s = double(gPlanScale);
    const double w = printer.ScaleWidth(), h = printer.ScaleHeight();
    printer.setScaleWidth(w * s / 567.0);
    printer.setScaleHeight(h * s / 567.0);
    gViewScaleX = printer.ScaleX(1, platform::vbPixels);
    gViewScaleY = printer.ScaleY(1, platform::vbPixels);
    const Rect32& e = KaiExtent[std::size_t(kai)];
    const Rect32& r = KaiRect[std::size_t(kai)];
    printer.setScaleLeft(e.x1 - printer.ScaleX(r.x1, platform::vbTwips));
    printer.setScaleTop(e.y1 - printer.ScaleY(r.y1, platform::vbTwips));
}

// Keeps the title up to its first blank and puts the new text behind it: "平面図 S=1:100" with
// "S=1:200" becomes "平面図 S=1:200". A title without a blank just gets the text added. Repeated
// calls therefore don't pile up scales, but a name containing a blank keeps only its first word.
QString PreviewVozurForm::ReplaceString(const QString& title, const QString& text)
{
    const int blank = title.indexOf(QLatin1Char(' '));
    return (blank < 0 ? title : title.left(blank)) + QLatin1Char(' ') + text;
}

// Prints title no centred under its drawing: 0 to 2 under the storeys, 3 to 6 under the views. For
// 7 to 10 it only sets the font on the target and prints nothing. Expects the target to be in page
// twips.
void PreviewVozurForm::DrawString(platform::Canvas& target, int16_t no)
{
    if (no < 0 || no > 10)
        return;
    const TitleRec& t = Titles[std::size_t(no)];
    platform::StdFont f = target.Font();
    f.Name = t.FontName;
    // On the screen the page is shrunk by Bairitu and the font must follow, so 12 points at
    // Bairitu 2 become 6. The printer uses the full size.
    f.Size = double(t.FontSize) / (target.isPrinter() ? 1.0 : double(Bairitu));
    target.setFont(f);
    if (no >= 7)
        return;
    target.setForeColor(0);
    int32_t left, width, bottom;
    if (no <= 2) {
        const Rect32& r = KaiRect[std::size_t(no)];
        left = r.x1;
        width = r.x2 - r.x1;
        PlanPoint mn, mx;
        double lowest = 0;
        PlanReach(no, mn, mx, lowest);
        // PlanReach answers in plan units, so the distance below the extent is turned into twips:
        // 1000 units at a gPlanScale of 1000 move the title down by 567.
        bottom = int32_t(vb::RoundEven(r.y2 + (lowest - KaiExtent[std::size_t(no)].y2) * 567.0 / double(gPlanScale)));
    } else {
        const Rect32& r = ViewRect[std::size_t(no - 3)];
        left = r.x1;
        width = r.x2 - r.x1;
        bottom = r.y2;
    }
    // Measured only now, because the text size depends on the font set above. A text 1000 wide
    // under a drawing from 1000 to 5000 starts at 2500, two text heights below the bottom.
    const int32_t w = int32_t(vb::RoundEven(target.TextWidth(t.Text)));
    const int32_t d = int32_t(vb::RoundEven(2 * target.TextHeight(t.Text)));
    target.setCurrentX(left + (width - w) / 2);
    target.setCurrentY(bottom + d);
    target.Print(t.Text, false);
}

// Gives the box a storey's drawing fills, in plan units, and the line below which its title
// belongs.
void PreviewVozurForm::PlanReach(int16_t no, PlanPoint& mn, PlanPoint& mx, double& titleLine) const
{
    const Rect32& e = KaiExtent[std::size_t(no)];
    // The extent's corners may come in either order, so the smaller and larger values are sorted
    // out here.
    mn = {std::min(e.x1, e.x2), std::min(e.y1, e.y2)};
    mx = {std::max(e.x1, e.x2), std::max(e.y1, e.y2)};
    // The title stands under the first storey's outline with the roof lines,
    // and under the outer dimension chains where the plan page draws them.
    titleLine = gYanesen ? KaiExtent[0].y2 : e.y2;
    if (gDispSunpou && PreviewMode != 3 && PreviewMode != 4) {
        // Widens the box by the dimension chains. This call counts storeys from 1, hence no + 1.
        PrinterModule::AddPlanDimensionReach(int16_t(no + 1), false, mn, mx);
        // The larger value wins, so the chains can move the title further down but never up into
        // the outline.
        titleLine = std::max(titleLine, double(mx.y));
    }
}

void PreviewVozurForm::DrawYousiwaku(platform::Canvas& target)
{
    if (!gYoushiwaku)
        return;
    // A paper frame is drawn only if the sheet has a part of this name; a negative number means
    // there is none.
    const int16_t part = CADModule::FindPart(QStringLiteral("用紙枠"));
    if (part < 0)
        return;
    CADModule::DrawSheetPart(target, part, 1.0f);
}

// Draws one storey in layers, so the order of the blocks decides what covers what: roof lines and
// the storey below, rooms, stairs, room outlines, walls, fittings, equipment, labels and
// dimensions. SetDrawEnv or SetPrintEnv must have set the plan scale before.
void PreviewVozurForm::DrawHeimen(platform::Canvas& target, int16_t kai)
{
    if (!validStorey(kai))
        return;
    using namespace CommonVozurModule;
    // Each storey has its own lists: rooms on 1 to 3, fittings on 4 to 6 and walls on 7 to 9.
    // Storey 1, for example, uses 2, 5 and 8.
    const int16_t rooms = int16_t(kai + 1), fittings = int16_t(kai + 4), walls = int16_t(kai + 7);
    if (gYanesen) {
        target.setDrawStyle(platform::vbDot);
        // List 10 is shared by all storeys, so each roof plane is picked by its Code, which here
        // holds the storey number.
        ForEachOnList(10, [&](int16_t n) {
            if (gDrawNode[n].Code == kai && IsKindOf(gDrawNode[n], ObjKind::YanePlane))
                DrawObject(target, n, -1);
        });
        if (kai >= 1) {
            target.setForeColor(0);
            // walls - 1 is the wall list of the storey below; for storey 1 that is list 7. The
            // lowest storey has none beneath it, hence the test above.
            ForEachOnList(int16_t(walls - 1), [&](int16_t n) {
                if (IsKindOf(gDrawNode[n], ObjKind::Gaisyu))
                    DrawObject(target, n, -1);
            });
        }
    }
    // Ends the dotted style of the roof lines, which would otherwise carry on into the rooms.
    target.setDrawStyle(platform::vbSolid);
    target.setDrawMode(13);
    DrawDrawList(target, rooms, -1);
    target.setDrawMode(13);
    target.setDrawStyle(platform::vbSolid);
    target.setForeColor(0);
    ForEachOnList(rooms, [&](int16_t n) {
        if (IsKindOf(gDrawNode[n], ObjKind::Kaidan))
            DrawObject(target, n, -1);
    });
    ForEachOnList(rooms, [&](int16_t n) {
        if (IsKindOf(gDrawNode[n], ObjKind::Room) && (gDrawNode[n].Code & 0x80) == 0)
            DrawObjectOutline(target, n, 0);
    });
    // A wall without a record counts as line type 0 and so is drawn in the first pass.
    const auto lineType = [](int16_t n) -> int {
        const KabeRec* k = gKabeRec.find(gDrawNode[n].RecIndex);
        return k ? k->LineType : 0;
    };
    // Walls of line type 0 and 4 are drawn in the first pass and all others in the second, so the
    // others lie over them where they meet. Type 2, for example, fails the test in pass 0 and
    // passes it in pass 1.
    for (int pass = 0; pass < 2; ++pass)
        ForEachOnList(walls, [&](int16_t n) {
            if (!IsKindOf(gDrawNode[n], ObjKind::Kabe) || gDrawNode[n].Code != 0)
                return;
            const int t = lineType(n);
            if ((t == 0 || t == 4) == (pass == 0))
                DrawObject(target, n, -1);
        });
    target.setForeColor(0);
    // After the walls, so that the fittings lie over the wall lines and not under them.
    ForEachOnList(fittings, [&](int16_t n) { DrawObject(target, n, -1); });
    ForEachOnList(rooms, [&](int16_t n) {
        if (IsKindOf(gDrawNode[n], ObjKind::Bihin))
            DrawObject(target, n, -1);
    });
    target.Font().Name = QStringLiteral("ＭＳ Ｐゴシック");
    // Dividing by the plan scale and, on the screen, by Bairitu leaves a value that depends only
    // on the pixel size. With gPlanScale 1000, Bairitu 2 and 15 twips a pixel, gViewScaleX is
    // about 52.9 and the label size 26.
    double l = gViewScaleX / (double(gPlanScale) / 1000.0);
    if (!target.isPrinter())
        l /= Bairitu;
    DrawObjectLabel(target, rooms, 0, 0xFFFFFF, int32_t(vb::RoundEven(l)), -1);
    if (gDispSunpou)
        SunpouModule::DrawRoomSunpou(target, int16_t(kai + 1));
}

int32_t PreviewVozurForm::SnapGridX(int32_t x) const
{
    // Moves x to the nearest grid dot: with a pitch of 150, 400 becomes 450. With the grid
    // switched off, or before a pitch is known, x stays as it is, which also avoids a division by
    // zero.
    if (gYoushiGridDisp && GridPitchX > 0)
        return int32_t(vb::RoundEven(double(x) / GridPitchX)) * GridPitchX;
    return x;
}

int32_t PreviewVozurForm::SnapGridY(int32_t y) const
{
    if (gYoushiGridDisp && GridPitchY > 0)
        return int32_t(vb::RoundEven(double(y) / GridPitchY)) * GridPitchY;
    return y;
}

void PreviewVozurForm::DrawGrid(platform::Canvas& target)
{
    if (!gYoushiGridDisp)
        return;
    // Starts on a multiple of the pitch and not at the window's edge, so the dots keep their
    // places on the paper while it scrolls. Nothing is drawn left of or above the printable area.
    const int32_t left = std::max(SnapGridX(int32_t(vb::RoundEven(target.ScaleLeft()))), 0);
    const int32_t top = std::max(SnapGridY(int32_t(vb::RoundEven(target.ScaleTop()))), 0);
    int32_t right = SnapGridX(int32_t(vb::RoundEven(target.ScaleLeft() + target.ScaleWidth())));
    if (PrintWidth < right)
        right = SnapGridX(int32_t(vb::RoundEven(PrintWidth)));
    int32_t bottom = SnapGridY(int32_t(vb::RoundEven(target.ScaleTop() + target.ScaleHeight())));
    if (PrintHeight < bottom)
        bottom = SnapGridY(int32_t(vb::RoundEven(PrintHeight)));
    // One pitch is taken off, so the last dots stay inside the right and lower limits.
    right -= GridPitchX;
    bottom -= GridPitchY;
    for (int32_t y = top; y <= bottom; y += GridPitchY)
        for (int32_t x = left; x <= right; x += GridPitchX)
            target.PSet(x, y, 0);
}

// Adds a quarter turn per view to the north angle: view 1 with north at 300 gives 390, brought
// down to 30. The remainder keeps its sign, so a negative sum gives a negative angle.
int16_t PreviewVozurForm::RitumenAngle(int16_t index, float northAngle)
{
    const int32_t a = int32_t(vb::RoundEven(double(index) * 90.0 + double(northAngle)));
    return int16_t(a % 360);
}

// Shrinks a picture to the limit on both sides and keeps its proportions: 3000 by 2000 with a
// limit of 1024 becomes 1024 by 683. The height is tested after the width has been reduced. Zero
// sizes pass unchanged, and the callers check for them.
void PreviewVozurForm::CapRenderSize(int32_t& w, int32_t& h, int32_t limit)
{
    if (w > limit) {
        h = int32_t(vb::RoundEven(double(h) / w * limit));
        w = limit;
    }
    if (h > limit) {
        w = int32_t(vb::RoundEven(double(w) / h * limit));
        h = limit;
    }
}

// Draws one elevation and its ground line. The screen uses a cached picture that is rendered again
// only when its ViewCached bit is off; the printer renders anew at its own resolution. Only the
// screen path sets the lower right corner of ViewRect, and the print path relies on it.
void PreviewVozurForm::DrawRitumen(platform::Canvas& target, int16_t index)
{
    if (index < 0 || index > 3)
        return;
    int32_t minX, minH, minY, maxX, maxH, maxY;
    if (!PreviewRenderer::WidenedModelBox(minX, minH, minY, maxX, maxH, maxY))
        return;
    const int16_t a = RitumenAngle(index, gNorthAngle);
    int32_t wmm = 0, hmm = 0;
    PreviewRenderer::RitumenSize(minX, minY, maxX, maxY, minH, maxH, a, wmm, hmm);
    // Eye height is the middle of the model plus 50: heights from 0 to 6000 give 3050. The sum is
    // made in 64 bits so that large values cannot overflow.
    const int32_t eye = int32_t((int64_t(maxH) + minH + 100) / 2);
    Rect32& r = ViewRect[std::size_t(index)];
    const int16_t bit = ViewBit[std::size_t(index)];
    const double tpx = platform::screenTwipsPerPixelX();
    if (!target.isPrinter()) {
        if (!(ViewCached & bit)) {
            platform::PictureBox& pic = *Picture4[std::size_t(index)];
            const int pw = std::max(1, int(vb::RoundEven(wmm * 567.0 / 1000.0) / tpx));
            const int ph = std::max(1, int(vb::RoundEven(hmm * 567.0 / 1000.0) / tpx));
            pic.QWidget::resize(pw, ph);
            pic.Image().fill(Qt::white);
            // The form takes no input while the picture is being made, and is enabled again
            // whether or not that succeeds.
            setEnabled(false);
            const bool made = PreviewRenderer::RenderRitumen(pic, a, 0.567 / tpx, eye);
            setEnabled(true);
            // Model units per twip on paper. With RitumenPaperScale 1000, a width of 10000 takes
            // 5670 twips. The rectangle is set even if rendering failed, as the ground line and
            // the title still need it.
            const double k = double(RitumenPaperScale) / 567.0;
            r.x2 = r.x1 + int32_t(vb::RoundEven(wmm / k));
            r.y2 = r.y1 + int32_t(vb::RoundEven(hmm / k));
            // Marked only on success, so a failed view is tried again at the next redraw.
            if (made)
                ViewCached = int16_t(ViewCached | bit);
        }
        if (ViewCached & bit)
            PreviewRenderer::PaintViewPicture(target, Picture4[std::size_t(index)]->Image(), r.x1, r.y1, r.x2 - r.x1,
                                              r.y2 - r.y1, PreviewRenderer::ViewPictureKind::Lines);
    } else {
        target.setScaleMode(platform::vbTwips);
        int32_t w = int32_t(vb::RoundEven(target.ScaleX(r.x2 - r.x1, platform::vbTwips, platform::vbPixels)));
        int32_t h = int32_t(vb::RoundEven(target.ScaleY(r.y2 - r.y1, platform::vbTwips, platform::vbPixels)));
        // Printer resolution can ask for a very large picture; it is held to 1024 pixels a side
        // and stretched to the rectangle when painted.
        CapRenderSize(w, h, 1024);
        if (w > 0 && h > 0) {
            WorkPicture->QWidget::resize(w, h);
            WorkPicture->Image().fill(Qt::white);
            // Fits the model to the reduced picture: with a paper scale of 1000 and a rectangle of
            // 5670 twips, a picture 1024 pixels wide gets 0.1024 pixels per unit, so 10000 units
            // fill it exactly.
            const double scale = 567.0 / RitumenPaperScale / tpx * (w * tpx) / double(r.x2 - r.x1);
            if (PreviewRenderer::RenderRitumen(*WorkPicture, a, scale, eye))
                PreviewRenderer::PaintViewPicture(target, WorkPicture->Image(), r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1,
                                                  PreviewRenderer::ViewPictureKind::Lines);
            WorkPicture->Image().fill(Qt::white);
        }
    }
    target.setDrawWidth(1);
    target.Line(r.x1, r.y2, r.x2, r.y2, 0);
}

// Works like DrawRitumen, with the picture cached for the screen and made anew for the printer,
// but the size comes from the PersBound rectangle and not from a scale.
void PreviewVozurForm::DrawPers(platform::Canvas& target)
{
    Rect32& r = ViewRect[4];
    const int16_t bit = ViewBit[4];
    if (!target.isPrinter()) {
        if (!(ViewCached & bit)) {
            const double tpx = platform::screenTwipsPerPixelX(), tpy = platform::screenTwipsPerPixelY();
            const int32_t w = PersBoundX2 - PersBoundX1, h = PersBoundY2 - PersBoundY1;
            platform::PictureBox& pic = *Picture4[4];
            pic.QWidget::resize(std::max(1, int(w / tpx)), std::max(1, int(h / tpy)));
            pic.Image().fill(Qt::white);
            const bool made = PreviewRenderer::RenderPers(pic, false);
            r.x2 = r.x1 + w;
            r.y2 = r.y1 + h;
            if (made)
                ViewCached = int16_t(ViewCached | bit);
        }
        if (ViewCached & bit)
            PreviewRenderer::PaintViewPicture(target, Picture4[4]->Image(), r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1,
                                              PreviewRenderer::ViewPictureKind::Colours);
        return;
    }
    // Limited before the cast, as a value outside the range of int16_t could not be held.
    int32_t w = int16_t(std::clamp(vb::RoundEven(target.ScaleX(r.x2 - r.x1, platform::vbTwips, platform::vbPixels)),
                                   -32768.0, 32767.0));
    int32_t h = int16_t(std::clamp(vb::RoundEven(target.ScaleY(r.y2 - r.y1, platform::vbTwips, platform::vbPixels)),
                                   -32768.0, 32767.0));
    CapRenderSize(w, h, 2048);
    // An empty or reversed rectangle has nothing to render, and the picture must not be resized to
    // it.
    if (w <= 0 || h <= 0)
        return;
    WorkPicture->QWidget::resize(w, h);
    WorkPicture->Image().fill(Qt::white);
    if (PreviewRenderer::RenderPers(*WorkPicture, true))
        PreviewRenderer::PaintViewPicture(target, WorkPicture->Image(), r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1,
                                          PreviewRenderer::ViewPictureKind::Colours);
    WorkPicture->Image().fill(Qt::white);
}
