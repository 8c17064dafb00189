// Dormers (command 14), chimneys (23) and roof windows (24): a part of the
// palette's size follows the pointer over the roof plane under it, its front
// edge centred on the pointer and parallel to the plane's eave line; a left
// click stores it in draw list 12. The command stays on for the next part.
#include <cmath>

#include <QtGlobal>

#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/structure/roofs/yane_module.h"
#include "estimate/sheet_module.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/hit/hit_test.h"
#include "plan/model/file_io.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/undo.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/vb/error.h"

namespace {
constexpr int32_t kPreviewColour = 0xFFFFFF;

bool isRoofPartCmd(int16_t c) { return c == 14 || c == 23 || c == 24; }

// Halves to even, clamped, like every size read from a palette box.
int32_t toLong(double v) { return RoundToLong(v); }

// The part's length along the eave: width, or the chimney's size.
int32_t partLength(const VozurForm& f)
{
    switch (f.curCmd) {
    case 14: return f.curDouma.Value3;
    case 23: return f.curEntotu.Size;
    default: return f.curRoofWind.Value1;
    }
}

void startRoofPart(VozurForm& f, int16_t cmd)
{
    f.hoverYane = -1;
    f.CancelCommand(cmd);
    // Outlines made again from the rooms: a saved drawing stays saved.
    FileIOModule::RemakeDerived(YaneModule::PrepareNokiOutlines);
    f.curCmd = cmd;
    f.gridDispFlag = true;
}

// True when a part of the kind stands on the storey with the same front edge.
bool roofPartStandsAt(int16_t kind, int16_t storey, PlanPoint a, PlanPoint b)
{
    bool found = false;
    ForEachOnList(12, [&](int16_t m) {
        const DrawNode& d = gDrawNode[m];
        if (found || !IsKindOf(d, kind) || d.Code != storey || d.PointCount < 2 || !d.Points.inRange(1))
            return;
        found = (d.Points[0] == a && d.Points[1] == b) || (d.Points[0] == b && d.Points[1] == a);
    });
    return found;
}

// The default estimate sheet of the part; an unreadable estimate database
// leaves the part without one, it is made all the same.
int16_t defaultSheet(int16_t fixtureId)
{
    int16_t sheet = 0;
    try {
        SheetModule::GetBihinDefaultSheet(fixtureId, sheet);
    } catch (const vb::RuntimeError& e) {
        sheet = 0;
        qWarning("roof part %d: no default estimate sheet (%s)", int(fixtureId), qPrintable(e.description()));
    }
    return sheet;
}
} // namespace

// ---- starters and sizes ------------------------------------------------------------------

void VozurForm::CmdDoumaInput()
{
    startRoofPart(*this, 14);
    LoadDoumaSize();
    DrawVozur();
}

void VozurForm::CmdEntotuInput()
{
    startRoofPart(*this, 23);
    LoadEntotuSize();
    YaneSelectForm.get().Show();
    DrawVozur();
}

void VozurForm::CmdRoofWindowInput()
{
    startRoofPart(*this, 24);
    LoadRoofWindSize();
    YaneSelectForm.get().Show();
    DrawVozur();
}

void VozurForm::LoadDoumaSize()
{
    const bool shown = curCmd == 14 && cmdStep == 1;
    if (shown)
        DrawRoofPartPreview();
    YanePalette& p = YaneSelectForm.get();
    curDouma.Value2 = toLong(p.GetDoumaHigh());
    curDouma.Single2 = float(p.GetDoumaKoubai());
    curDouma.Value3 = toLong(p.GetDoumaWidth());
    if (shown) {
        DrawRoofPartPreview();
        mainCanvas->Refresh();
    }
}

void VozurForm::LoadEntotuSize()
{
    const bool shown = curCmd == 23 && cmdStep == 1;
    if (shown)
        DrawRoofPartPreview();
    YanePalette& p = YaneSelectForm.get();
    curEntotu.Size = toLong(p.GetEntotuSize());
    curEntotu.Height = toLong(p.GetEntotuHeight());
    if (shown) {
        DrawRoofPartPreview();
        mainCanvas->Refresh();
    }
}

void VozurForm::LoadRoofWindSize()
{
    const bool shown = curCmd == 24 && cmdStep == 1;
    if (shown)
        DrawRoofPartPreview();
    YanePalette& p = YaneSelectForm.get();
    curRoofWind.Value1 = toLong(p.GetRoofWindWidth());
    curRoofWind.Value2 = toLong(p.GetRoofWindHeight());
    if (shown) {
        DrawRoofPartPreview();
        mainCanvas->Refresh();
    }
}

// ---- preview --------------------------------------------------------------------------------

void VozurForm::DrawRoofPartPreview()
{
    platform::PictureBox& c = *mainCanvas;
    c.setDrawMode(7);
    int32_t colour = kPreviewColour;
    PlanPoint a = inputPt1, b = inputPt2;
    switch (curCmd) {
    case 14:
        YaneModule::DrawDouma(c, a, b, curDouma, colour);
        break;
    case 23:
        YaneModule::DrawEntotu(c, a, b, curEntotu, colour);
        break;
    case 24: {
        RoofWindTextRec text;
        YaneModule::DrawRoofWindow(c, a, b, curRoofWind, colour, text);
        break;
    }
    default:
        break;
    }
}

// ---- mouse --------------------------------------------------------------------------------

void VozurForm::RoofPartMouseMove(int button, int shift, float x, float y)
{
    (void)button;
    if (!isRoofPartCmd(curCmd))
        return;
    platform::PictureBox& c = *mainCanvas;
    const PlanPoint p{RoundToLong(x), RoundToLong(y)};
    // The plane found stays while the pointer is inside it, even where
    // another plane lies higher.
    if (hoverYane == -1 || CommonVozurModule::PointInObjectRegion(hoverYane, 0, p) == 0)
        hoverYane = YaneModule::FindUpperYaneAt(p, curKai);
    const DrawNode* plane = gDrawNode.find(hoverYane);
    const YanePlaneRec* rec = plane ? gYaneRec.find(plane->RecIndex) : nullptr;
    if (!rec) {
        if (cmdStep == 1) {
            DrawRoofPartPreview();
            c.Refresh();
        }
        hoverYane = -1;
        cmdStep = 0;
        return;
    }
    if (cmdStep == 1)
        DrawRoofPartPreview();
    if (curCmd == 14) {
        curDouma.Single1 = float(rec->Pitch);
        curDouma.Value1 = hoverYane;
    } else if (curCmd == 24) {
        curRoofWind.Single1 = float(rec->Pitch);
        curRoofWind.Value3 = hoverYane;
    }
    PlanVec u;
    double len = 0;
    CommonETCModule::VectorAndLength(rec->EaveStart, rec->EaveEnd, u, len);
    if (!(len > 0.0001))
        u = {double(rec->EaveEnd.x) - rec->EaveStart.x, double(rec->EaveEnd.y) - rec->EaveStart.y};
    const double s = partLength(*this);
    if (std::abs(u.x) >= 0.0001 && std::abs(u.y) >= 0.0001) {
        // An oblique eave: exact points along it, not snapped.
        inputPt1 = {RoundToLong(double(x) - s * u.x / 2), RoundToLong(double(y) - s * u.y / 2)};
        inputPt2 = {RoundToLong(double(x) + s * u.x / 2), RoundToLong(double(y) + s * u.y / 2)};
    } else {
        const int32_t hx = RoundToLong(s * u.x) / 2;
        const int32_t hy = RoundToLong(s * u.y) / 2;
        // The first end snaps and the part keeps its size: both ends snapped
        // on their own would make a 600 chimney on a 910 grid nothing or 910
        // wide. A size of whole grid steps ends on the grid either way.
        SnapToGridOrAux(float(double(x) - hx), float(double(y) - hy), inputPt1, shift);
        inputPt2 = {inputPt1.x + 2 * hx, inputPt1.y + 2 * hy};
    }
    DrawRoofPartPreview();
    c.Refresh();
    cmdStep = 1;
}

void VozurForm::RoofPartMouseDown(int button, int shift, float x, float y)
{
    (void)shift, (void)x, (void)y;
    if (!isRoofPartCmd(curCmd) || cmdStep != 1)
        return;
    platform::PictureBox& c = *mainCanvas;
    cmdStep = 0;
    DrawRoofPartPreview();
    c.OverlayLineItem(QStringLiteral("LineShape"), 0).Visible = false;
    if (button != platform::vbLeftButton || CommonModule::Distance(inputPt1, inputPt2) == 0) {
        // Only the preview goes; the next move brings it back.
        c.Refresh();
        return;
    }
    // A second click on the spot of a part of the same kind would stack a
    // twin under it, unseen on the plan but built and counted twice: the
    // part there is kept and the user told.
    const int16_t kind = curCmd == 14 ? ObjKind::Douma : curCmd == 23 ? ObjKind::Entotu : ObjKind::RoofWind;
    if (roofPartStandsAt(kind, curKai, inputPt1, inputPt2)) {
        vb::Beep();
        if (StatusBar1 && StatusBar1->PanelCount() >= 2) {
            const QString text = QStringLiteral("この位置には既に%1があります")
                                     .arg(curCmd == 14   ? QStringLiteral("ドーマ")
                                          : curCmd == 23 ? QStringLiteral("煙突")
                                                         : QStringLiteral("トップライト"));
            StatusBar1->Panels(2).setText(text);
            StatusBar1->Panels(2).setToolTipText(text);
        }
        c.Refresh();
        return;
    }
    if (curCmd == 23)
        curEntotu.Height = toLong(YaneSelectForm.get().GetEntotuHeight());
    const int16_t n = CommonETCModule::AddDrawLink(12);
    if (n == -1) {
        c.Refresh();
        return;
    }
    int16_t r = -1;
    try {
        switch (curCmd) {
        case 14: r = FileIOModule::AllocDoumaRec(); break;
        case 23: r = FileIOModule::AllocEntotuRec(); break;
        default: r = FileIOModule::AllocRoofWindRec(); break;
        }
    } catch (const vb::RuntimeError&) {
        // A full record table: the bare node goes again.
        CommonETCModule::DeleteDrawObject(n);
        c.Refresh();
        return;
    }
    {
        DrawNode& d = gDrawNode[n];
        d.Kind = curCmd == 14 ? ObjKind::Douma : curCmd == 23 ? ObjKind::Entotu : ObjKind::RoofWind;
        d.Code = curKai;
        d.PointCount = 2;
        d.Points.redim(1);
        d.Points[0] = inputPt1;
        d.Points[1] = inputPt2;
        d.RecIndex = r;
    }
    QString what;
    switch (curCmd) {
    case 14:
        curDouma.Owner = n;
        if (DoumaRec* rec = gDoumaRec.find(r)) {
            *rec = curDouma;
            rec->SheetId = defaultSheet(101);
        }
        what = QStringLiteral("ドーマの入力");
        break;
    case 23:
        curEntotu.Owner = n;
        if (EntotuRec* rec = gEntotuRec.find(r)) {
            *rec = curEntotu;
            rec->SheetId = defaultSheet(102);
        }
        what = QStringLiteral("煙突の入力");
        break;
    default:
        curRoofWind.Owner = n;
        if (RoofWindRec* rec = gRoofWindRec.find(r)) {
            *rec = curRoofWind;
            rec->SheetId = defaultSheet(103);
        }
        what = QStringLiteral("トップライト") + QStringLiteral("の入力");
        break;
    }
    UndoPoint(what);
    UndoModule::RecordNewAdded(n);
    DrawVozur();
}
