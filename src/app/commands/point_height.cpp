// Heights by three points ("３点高さ指定", steps 11 to 13 of the roof
// selection 10, the exterior selection 33 and the ceiling editing 68): each
// left click takes a point, on a point of the selection when one is near,
// and asks its height with the height there as the default; the third lays
// the plane through the three points into the selected roof planes of the
// storey, site objects or ceiling pieces. A cancelled question or the right
// button ends the input and changes nothing.
#include <algorithm>
#include <cmath>
#include <optional>

#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/structure/roofs/yane_module.h"
#include "plan/model/naikan_tables.h"
#include "model3d/store/td_module.h"
#include "plan/editing/input_number_form.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/draw/plan_draw.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "platform/draw/vb_units.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/numeric.h"

namespace {
constexpr int16_t kCeilingList = 15;

// Ten screen pixels in millimetres; a zoom past one pixel per millimetre
// keeps its scale as a negative number.
double pickRange()
{
    const double mmPerPixel = gViewScaleX > 0 ? gViewScaleX : 1.0 / (1.0 - gViewScaleX);
    return mmPerPixel * 10;
}

// The height of a site object at p: its plane, or its top when it has none.
int32_t siteHeightAt(const SiteRec& r, PlanPoint p)
{
    if (r.PlaneA + r.PlaneB + r.PlaneC != 0 && r.PlaneB != 0)
        return RoundToLong(CommonETCModule::PlaneHeightAt(r.PlaneA, r.PlaneB, r.PlaneC, r.PlaneD, p));
    return RoundToLong(double(r.Height) + r.BaseHeight);
}

// The number typed, in whole millimetres; nothing for a text that is no
// number or lies outside the 32-bit range.
std::optional<int32_t> wholeMillimetres(const QString& text)
{
    const QString t = text.trimmed();
    if (!vb::IsNumeric(t))
        return std::nullopt;
    const double v = std::nearbyint(vb::Val(t));
    if (!(v >= -2147483648.0 && v <= 2147483647.0))
        return std::nullopt;
    return int32_t(v);
}

QString askHeight(int16_t label, const QString& def)
{
    static const char* const marks[] = {"①", "②", "③"};
    const QString mark = label >= 1 && label <= 3 ? QString::fromUtf8(marks[label - 1]) : QString();
    InputNumberForm& dlg = InputNumberForm::instance();
    dlg.InputNumber(mark + QStringLiteral("高さ（mm）？"), QStringLiteral("高さの設定"), def);
    dlg.showModal();
    const QString value = dlg.Tag == QLatin1String("True") ? dlg.GetValue() : QString();
    InputNumberForm::unload();
    return value;
}

// a·x + b·h + c·y + d = 0 through the first three points (x, height, y).
struct Plane {
    double a = 0, b = 0, c = 0, d = 0;
};
Plane planeThrough(const vb::Array<PlanPoint3>& m)
{
    Plane p;
    CommonETCModule::PlaneFromPoints(m, p.a, p.b, p.c, p.d);
    return p;
}
} // namespace

void VozurForm::GetLowerHeightAt(PlanPoint p1, PlanPoint p2, int16_t storey, int32_t& height)
{
    const auto heightAt = [storey](PlanPoint p) {
        const int16_t plane = YaneModule::FindUpperYaneAt(p, storey);
        return plane != -1 ? CommonETCModule::GetRoofHeightAt(p, plane) : CommonETCModule::GetFloorLevel(storey);
    };
    height = std::min(heightAt(p1), heightAt(p2));
}

QString VozurForm::AskPointHeight(int16_t storey, int16_t list, int16_t kind, int16_t label, PlanPoint& p)
{
    // Off the elements the roof over the point, or the floor, is offered.
    QString def;
    if (list != 11) {
        int32_t h = 0;
        GetLowerHeightAt(p, p, storey == -1 ? curKai : storey, h);
        def = QString::number(h);
    }
    ForEachOnList(list, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (!IsKindOf(d, kind) || (storey != -1 && d.Code != storey))
            return;
        for (int32_t i = 0; i < d.PointCount && d.Points.inRange(i); ++i) {
            if (!CADSubModule::IsPointNear(d.Points[i], p, 1))
                continue;
            p = d.Points[i];
            int32_t h = 0;
            if (list == 11) {
                const SiteRec* r = gSiteRec.find(d.RecIndex);
                if (!r || d.RecIndex < 0)
                    continue;
                h = siteHeightAt(*r, p);
            } else {
                if (!gYaneRec.find(d.RecIndex) || d.RecIndex < 0)
                    continue;
                h = CommonETCModule::GetRoofHeightAt(p, n);
            }
            if (d.Kind & KindFlag::Selected)
                def = QString::number(h);
        }
    });
    return askHeight(label, def);
}

QString VozurForm::AskCeilingHeight(int16_t label, PlanPoint& p)
{
    QString def;
    const DrawNode* room = gDrawNode.find(editNode);
    if (const RoomRec* r = room ? gRoomRec.find(room->RecIndex) : nullptr; r && room->RecIndex >= 0)
        def = QString::number(r->WallHeight);
    const int16_t piece = gSelectChain[kCeilingList].First;
    if (room && IsNodeIndex(piece))
        if (const std::optional<int32_t> h = NaikanModule::PlaneHeightAt(p, room->RecIndex, gDrawNode[piece].Code))
            def = QString::number(*h);
    return askHeight(label, def);
}

void VozurForm::TransformSelectedSites(const vb::Array<PlanPoint3>& m)
{
    GaikouPalette* palette = GaikouSelectForm.loaded() ? &GaikouSelectForm.get() : nullptr;
    const Plane plane = planeThrough(m);
    bool changed = false;
    for (const int16_t n : SelectedNodesOf(11)) {
        const DrawNode& d = gDrawNode[n];
        SiteRec* r = IsKindOf(d, ObjKind::Site) && d.RecIndex >= 0 ? gSiteRec.find(d.RecIndex) : nullptr;
        if (!r)
            continue;
        // A box without a 16-bit whole number keeps the stored value.
        if (palette) {
            const int32_t top = RoundToLong(double(r->Height) + r->BaseHeight);
            if (const std::optional<int16_t> h = palette->HeightBox())
                r->Height = *h;
            const std::optional<int16_t> gl = palette->GLHeightBox();
            r->BaseHeight = RoundToLong(double(gl ? int32_t(*gl) : top) - r->Height);
        }
        r->PlaneA = plane.a;
        r->PlaneB = plane.b;
        r->PlaneC = plane.c;
        r->PlaneD = plane.d;
        changed = true;
    }
    if (changed) {
        CommonModule::BumpChangeStamp(StampTag::Site);
        TDModule::DiscardModel();   // the next 3D view is built anew
    }
}

void VozurForm::TransformSelectedRoofPlanes(const vb::Array<PlanPoint3>& m)
{
    // The plane keeps heights above the storey's floor level.
    vb::Array<PlanPoint3> rel = m;
    for (int32_t i = rel.lbound(); i <= rel.ubound(); ++i)
        rel[i].y = RoundToLong(double(rel[i].y) - CommonETCModule::GetFloorLevel(curKai));
    const Plane plane = planeThrough(rel);
    bool changed = false;
    for (const int16_t n : SelectedNodesOf(10)) {
        const DrawNode& d = gDrawNode[n];
        if (!IsKindOf(d, ObjKind::YanePlane) || d.Code != curKai || d.RecIndex < 0)
            continue;
        YanePlaneRec* r = gYaneRec.find(d.RecIndex);
        if (!r)
            continue;
        // a·x + b·y + c·h + d = 0, c the height's coefficient.
        double a = plane.a, b = plane.c, c = plane.b, dd = plane.d;
        if (c < 0) {
            a = -a;
            b = -b;
            c = -c;
            dd = -dd;
        }
        // A plane that stands upright gives no height: the roof stays.
        if (!(c > 0))
            continue;
        const PlanPoint base = r->EaveStart;
        r->PlaneA = a;
        r->PlaneB = c;
        r->PlaneC = b;
        r->PlaneD = dd;
        r->BaseHeight = RoundToLong(-(a * base.x + b * base.y + dd) / c);
        const double s = std::sqrt(double(float(a)) * float(a) + double(float(b)) * float(b));
        if (s > 0.0001) {
            r->Pitch = s / c;
            r->EaveEnd = {RoundToLong(base.x - 1000 * b / s), RoundToLong(base.y + 1000 * a / s)};
        } else {
            r->Pitch = 0;
            r->EaveEnd = {base.x, RoundToLong(double(base.y) + 1000)};
        }
        changed = true;
    }
    if (changed) {
        CommonModule::BumpChangeStamp(StampTag::YanePlane);
        TDModule::DiscardModel();   // the next 3D view is built anew
    }
}

void VozurForm::PointHeightMouseDown(int button, int shift, float x, float y)
{
    if (button == platform::vbRightButton) {
        cmdStep = 0;
        DrawVozur();
        return;
    }
    if (button != platform::vbLeftButton || cmdStep < 11 || cmdStep > 13)
        return;
    PlanPoint p;
    SnapToGridOrAux(x, y, p, shift);
    PlanPoint near;
    NearestSelectedPoint(x, y, near);
    if (CommonModule::DistanceD(near, {RoundToLong(x), RoundToLong(y)}) <= pickRange())
        p = near;
    const int16_t label = int16_t(cmdStep - 10);
    QString typed;
    if (curCmd == 10)
        typed = AskPointHeight(curKai, 10, ObjKind::YanePlane, label, p);
    else if (curCmd == 33)
        typed = AskPointHeight(-1, 11, ObjKind::Site, label, p);
    else if (curCmd == 68)
        typed = AskCeilingHeight(label, p);
    else
        return;
    if (typed.isEmpty()) {
        cmdStep = 0;
        DrawVozur();
        return;
    }
    const std::optional<int32_t> h = wholeMillimetres(typed);
    if (!h) {
        // The point is asked again.
        vb::Beep();
        return;
    }
    if (pointHeights.ubound() < 2)
        pointHeights.redim(2);
    pointHeights[label - 1] = {p.x, *h, p.y};
    if (cmdStep < 13) {
        ++cmdStep;
        GuideMessage(curCmd);
        return;
    }
    cmdStep = 0;
    const Plane plane = planeThrough(pointHeights);
    if (plane.b == 0) {
        // Three points over one line of the plan give no height: nothing changes.
        vb::Beep();
    } else if (curCmd == 10) {
        TransformSelectedRoofPlanes(pointHeights);
        // The roof palette shows the plane it is changing as it is now, so
        // its commit keeps the new plane.
        if (selectNode != -1)
            CmdChangeYane();
    } else if (curCmd == 33) {
        TransformSelectedSites(pointHeights);
    } else if (const DrawNode* room = gDrawNode.find(editNode)) {
        bool changed = false;
        for (const int16_t n : SelectedNodesOf(kCeilingList))
            changed = NaikanModule::SetCeilingPlane(room->RecIndex, gDrawNode[n].Code, plane.a, plane.b, plane.c,
                                                    plane.d)
                      || changed;
        if (changed) {
            CommonModule::BumpChangeStamp(StampTag::Nodes);
            // The 3D model is made again with the new ceiling.
            TDModule::DiscardModel();
        }
    }
    DrawVozur();
}
