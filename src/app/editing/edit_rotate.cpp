// Rotation of the selection about its grid-snapped middle.
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/structure/roofs/yane_module.h"
#include "estimate/rooms/room_module.h"
#include "plan/editing/edit_kaiten_form.h"
#include "plan/model/edge_finders.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/draw/picturebox.h"
#include "platform/vb/numeric.h"

namespace {
int32_t toLong(double v)
{
    if (!std::isfinite(v))
        return 0;
    // Clamped before the cast, since converting a double outside the 32-bit range is undefined.
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return int32_t(std::clamp(vb::RoundEven(v), -2147483648.0, 2147483647.0));
}

// Turns p about (cx, cy), with c the cosine and s the sine. About (0, 0) with c = 0 and s = 1, the
// point (1000, 0) becomes (0, 1000).
PlanPoint turn(PlanPoint p, double cx, double cy, double c, double s)
{
    const double dx = double(p.x) - cx, dy = double(p.y) - cy;
    return {toLong(dx * c - dy * s + cx), toLong(dy * c + dx * s + cy)};
}
} // namespace

void VozurForm::RotateSelected(PlanPoint corner1, PlanPoint corner2, double c, double s)
{
    // The middle is summed in 64 bits: two far corners would overflow.
    const double cx = OnXGrid(float(toLong((double(int64_t(corner1.x) + corner2.x)) / 2)));
    // With the centre on a grid of equal pitch both ways, a quarter turn takes grid points to grid
    // points.
    const double cy = OnYGrid(float(toLong((double(int64_t(corner1.y) + corner2.y)) / 2)));
    for (int16_t list = 1; list <= 14; ++list) {
        int16_t n = gSelectChain[list].First;
        for (int guard = 0; n != -1 && guard <= gDrawNode.ubound(); ++guard) {
            DrawNode* d = gDrawNode.find(n);
            if (!d)
                break;
            const int count = std::min<int>(d->PointCount, int(d->Points.ubound()) + 1);
            // The points are turned first, because the roof, label and call name steps below work
            // from the new outline.
            for (int i = 0; i < count; ++i)
                d->Points[i] = turn(d->Points[i], cx, cy, c, s);
            const int16_t kind = int16_t(d->Kind & KindFlag::TestMask);
            if (kind == ObjKind::YanePlane) {
                if (YanePlaneRec* r = gYaneRec.find(d->RecIndex)) {
                    // The eave ends are stored apart from the outline and need the same turn
                    // before the plane is computed from the record.
                    r->EaveStart = turn(r->EaveStart, cx, cy, c, s);
                    r->EaveEnd = turn(r->EaveEnd, cx, cy, c, s);
                    // The plane equation follows the turned outline.
                    YaneModule::MakeYanePlanePoints(*r, n, int16_t(count));
                }
            } else if (kind == ObjKind::Room) {
                RoomModule::UpdateRoomLabel(n);
            } else if (kind == ObjKind::Tategu && count >= 2) {
                TateguRec* r = gTateguRec.find(d->RecIndex);
                // The call name is moved only when the lowest bit of NameDisplay is set.
                if (r && (r->NameDisplay & 1)) {
                    const int32_t mx = toLong((double(d->Points[0].x) + d->Points[1].x) / 2);
                    const int32_t my = toLong((double(d->Points[0].y) + d->Points[1].y) / 2);
                    const int16_t storey = int16_t(list - 3);
                    PlanPoint e1, e2;
                    // The fitting's own two points give the direction, unless an edge is found
                    // near its middle; that edge then replaces it.
                    double ex = double(d->Points[1].x) - d->Points[0].x, ey = double(d->Points[1].y) - d->Points[0].y;
                    if (CommonETCModule::FindObjectEdgeNearPoint(storey, mx, my, 0, 300, -1, e1, e2, -1) != -1) {
                        ex = double(e2.x) - e1.x;
                        ey = double(e2.y) - e1.y;
                    }
                    const double len = std::sqrt(ex * ex + ey * ey);
                    // A zero length has no direction and would divide by zero, so NamePos then
                    // stays where it was.
                    if (len > 0 && mainCanvas) {
                        const double ux = ex / len, uy = ey / len;
                        const int32_t w = toLong(mainCanvas->TextWidth(r->NameText));
                        const int32_t h = toLong(mainCanvas->TextHeight(r->NameText));
                        // Moves the name one text height off the middle at right angles to the
                        // edge, then back by half its size. With ux = 1, uy = 0, middle (1000,
                        // 2000), w = 400 and h = 100 it lands on (800, 1850).
                        r->NamePos = {toLong(uy * h + mx - w / 2), toLong(-ux * h + my - h / 2)};
                    }
                }
            }
            n = d->SelectNext;
        }
    }
}

void VozurForm::CmdKaiten()
{
    KaitenSetForm& dlg = KaitenSetForm::instance();
    dlg.showModal();
    if (dlg.OK()) {
        const double a = double(dlg.GetRad());
        const double c = std::cos(a), s = std::sin(a);
        // Seeded inside out so that the first point sets both corners. With nothing selected the
        // seeds remain; their middle rounds to 0 and RotateSelected finds no node to turn.
        PlanPoint mn{INT32_MAX, INT32_MAX}, mx{INT32_MIN, INT32_MIN};
        for (int16_t list = 1; list <= 14; ++list) {
            int16_t n = gSelectChain[list].First;
            for (int guard = 0; n != -1 && guard <= gDrawNode.ubound(); ++guard) {
                const DrawNode* d = gDrawNode.find(n);
                if (!d)
                    break;
                CommonModule::BumpStampsForList(list);
                const int count = std::min<int>(d->PointCount, int(d->Points.ubound()) + 1);
                for (int i = 0; i < count; ++i) {
                    mn.x = std::min(mn.x, d->Points[i].x);
                    mn.y = std::min(mn.y, d->Points[i].y);
                    mx.x = std::max(mx.x, d->Points[i].x);
                    mx.y = std::max(mx.y, d->Points[i].y);
                }
                n = d->SelectNext;
            }
        }
        // Called once the extent of all lists is known, so that every selected element turns about
        // one common centre.
        RotateSelected(mn, mx, c, s);
        UndoPoint(QStringLiteral("回転"));
    }
    // Reached on cancel too, where the form is unloaded and the plan redrawn but nothing is turned
    // and no undo point is set.
    KaitenSetForm::unload();
    DrawVozur();
}
