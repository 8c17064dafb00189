// Gable lines (command 15): a click on an edge of an eaves outline lays a
// gable line (roof line in state 1) over it or takes the one there away; a
// click near a gable line that lies on no eaves edge any more removes it.
// Every button acts alike.
#include "app/vozur_form.h"
#include "elements/structure/roofs/yane_module.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/hit/hit_test.h"
#include "plan/model/edge_finders.h"
#include "plan/model/file_io.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/vb/error.h"

namespace {
constexpr int16_t kGable = 1;

bool isGable(int16_t node)
{
    const DrawNode* d = gDrawNode.find(node);
    const YaneLineRec* r = d ? gYaneLineRec.find(d->RecIndex) : nullptr;
    return r && r->LineType == kGable;
}

// The gable line laid over the edge e1 -> e2 (same direction) near p, or -1.
int16_t findGableOfEdge(PlanPoint p, int16_t storey, PlanPoint e1, PlanPoint e2)
{
    int16_t from = Drawlinks[10].First;
    for (int32_t guard = 0; from != -1 && guard <= gDrawNode.ubound(); ++guard) {
        PlanPoint a, b;
        const int16_t n = CommonVozurModule::HitTestChainEdges(p, from, ObjKind::YaneLine, storey, a, b, 0, -1);
        if (n == -1)
            return -1;
        if (isGable(n) && a == e1 && b == e2)
            return n;
        from = gDrawNode[n].Next;
    }
    return -1;
}
void removeLine(int16_t node)
{
    CommonETCModule::RemoveFromSelection(node);
    CommonETCModule::DeleteDrawObject(node);
}
} // namespace

void VozurForm::CmdNokiSet()
{
    CancelCommand(15);
    // Outlines made again from the rooms: a saved drawing stays saved.
    FileIOModule::RemakeDerived(YaneModule::PrepareNokiOutlines);
    YaneSelectForm.get().Show();
    curCmd = 15;
    gridDispFlag = true;
    DrawVozur();
}

void VozurForm::NokiSetMouseDown(int button, int shift, float x, float y)
{
    (void)button, (void)shift;
    if (curCmd != 15)
        return;
    inputPt1 = {RoundToLong(x), RoundToLong(y)};
    const PlanPoint p = inputPt1;
    PlanPoint e1, e2;
    bool edge = false;
    // An outline holding the point offers its own edges first, even where an
    // edge of another outline is nearer.
    const int16_t outline = CommonVozurModule::HitTestListRegionOfKind(p, 10, ObjKind::Noki, curKai);
    if (outline != -1)
        edge = CommonETCModule::FindEdgeForFitting(outline, p.x, p.y, 1, 100, e1, e2) != -1;
    if (!edge)
        edge = CommonVozurModule::HitTestEdgesOfKind(p, 10, ObjKind::Noki, curKai, e1, e2, 0, -1) != -1;

    if (edge) {
        const int16_t gable = findGableOfEdge(p, curKai, e1, e2);
        if (gable != -1) {
            // Only this line goes, not whatever else of the list is selected.
            removeLine(gable);
        } else {
            const int16_t n = CommonETCModule::AddDrawLink(10);
            if (n != -1) {
                int16_t r = -1;
                try {
                    r = FileIOModule::AllocYaneLineRec();
                } catch (const vb::RuntimeError&) {
                    r = -1;
                }
                if (r == -1) {
                    CommonETCModule::DeleteDrawObject(n);
                } else {
                    DrawNode& d = gDrawNode[n];
                    d.Kind = ObjKind::YaneLine;
                    d.Code = curKai;
                    d.PointCount = 2;
                    d.Points.redim(1);
                    d.Points[0] = e1;
                    d.Points[1] = e2;
                    d.RecIndex = r;
                    // A record from the free list keeps nothing of its last line.
                    YaneLineRec& rec = gYaneLineRec[r];
                    rec = YaneLineRec{};
                    rec.Owner = n;
                    rec.LineType = kGable;
                    rec.Value1 = RoundToLong(YaneSelectForm.get().GetKerabanode());
                }
            }
        }
        UndoPoint(QStringLiteral("妻設定"));
        DrawVozur();
        return;
    }

    PlanPoint a, b;
    const int16_t stray = CommonVozurModule::HitTestYaneLine(p, curKai, kGable, a, b);
    if (stray == -1)
        return;
    removeLine(stray);
    UndoPoint(QStringLiteral("妻削除"));
    DrawVozur();
}
