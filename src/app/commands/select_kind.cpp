// The selection commands of one kind: rooms (4), roof elements (10), walls
// and columns (20), exterior elements (33), figures (59) and estimate items
// (63). They share the press, rectangle and drag machinery of the selection
// command and differ in their hit tests, rectangles, popups and follow-up.
// Also the roof-line picker with its choice menu.
#include <algorithm>
#include <memory>
#include <vector>

#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "plan/geometry/layer_codes.h"
#include "plan/dispatch/hit_symbols.h"
#include "plan/hit/hit_test.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/menu.h"

namespace {
// Supplies the parts in which the one-kind selection commands differ, each chosen by curCmd: the
// hit test for a press, the rectangle selection and the follow-up that opens an editor for a
// single selected element. The hit test also writes pending palette values back to the element
// being changed, so it does more than search. The starters cancel the running command before they
// set the next one. The roof-line picker stands apart: it collects the lines under the press point
// and asks through a menu when there are several.
constexpr int kShiftAlt = 4;
constexpr int16_t kAnyLayer = -1;
constexpr int16_t kAnyCode = -1;
} // namespace

// Gives the node hit or -1, also for a command that has no case. As in HitTestSelect, e1 and e2
// hold an edge only when edgeHit is true, which happens only with Alt in commands 10 and 33.
int16_t VozurForm::HitTestOfKind(PlanPoint p, int shift, PlanPoint& e1, PlanPoint& e2, bool& edgeHit)
{
    using namespace CommonVozurModule;
    const int16_t r = GetRoomType();
    const int16_t w = GetGaisyuType();
    const bool alt = shift & kShiftAlt;
    PlanPoint a, b;
    int16_t node = -1;
    edgeHit = false;
    switch (curCmd) {
    case 4:
        node = HitTestObjectInLayer(p, r);
        break;
    case 10:
        if (alt) {
            node = HitTestEdgesOfKind(p, 10, ObjKind::YanePlane, curKai, e1, e2, 0, kAnyLayer);
            if (node == -1)
                node = HitTestEdgesOfKind(p, 10, ObjKind::Noki, curKai, e1, e2, 0, kAnyLayer);
            edgeHit = node != -1;
            break;
        }
        // The palette's values go into the element it is changing before
        // anything else is picked.
        if (selectNode != -1) {
            // An unloaded palette reads as mode 0: nothing is written back, yet selectNode is
            // still cleared.
            const int16_t mode = YaneSelectForm.loaded() ? YaneSelectForm.get().GetChangeMode() : int16_t(0);
            if (mode == 1)
                ChangeNokiBaseInfo();
            else if (mode == 2)
                ChangeYaneInfo();
            selectNode = -1;
        }
        node = HitTestList12(p, curKai);
        // The loop stops at the first type that hits, so type 2 wins over 3 and 3 over 4. The
        // region test comes last, because a press on a line can also lie inside a region.
        for (int16_t type = 2; node == -1 && type <= 4; ++type)
            node = HitTestYaneLine(p, curKai, type, a, b);
        if (node == -1)
            node = HitTestListRegion(p, 10, curKai);
        break;
    case 20:
        node = PickObjectAt(p, w);
        if (node == -1)
            node = HitTestEdgesOfKind(p, w, ObjKind::Kabe, 0, a, b, 0, kAnyLayer);
        break;
    case 33:
        if (alt) {
            node = HitTestEdgesOfKind(p, 11, ObjKind::Site, kAnyCode, e1, e2, 0, kAnyLayer);
            edgeHit = node != -1;
            break;
        }
        node = HitTestListPolygons(p, 11, ObjKind::Site, kAnyLayer);
        if (node == -1)
            node = HitTestFixture(p, 11, 0, 1000, kAnyLayer);
        if (node == -1)
            node = HitTestFixture(p, 11, 2000, 3000, kAnyLayer);
        // The exterior palette's heights go back after the tests.
        if (selectNode != -1) {
            ChangeGaikouInfo();
            selectNode = -1;
        }
        break;
    case 59:
        node = HitTestEdgesOfKind(p, r, ObjKind::Polygon, kAnyCode, a, b, 0, gCurLayer);
        if (node == -1)
            node = HitTestDimensionList(p, r, kAnyLayer);
        if (node == -1)
            node = HitTestFixture(p, r, 1004, 1005, gCurLayer);
        if (node == -1)
            node = HitTestFixture(p, r, 1006, 1007, gCurLayer);
        if (node == -1)
            node = HitTestFixture(p, r, 4000, 5000, gCurLayer);
        break;
    case 68:
        node = HitTestListPolygons(p, 15, ObjKind::Room, kAnyLayer);
        break;
    case 63:
        // Edges of items with code 64 are tried before their interiors.
        node = HitTestEdgesOfKind(p, r, ObjKind::Site, 64, a, b, 0, kAnyLayer);
        if (node == -1)
            node = HitTestListRegionOfKind(p, r, ObjKind::Site, 64);
        // The estimate item's own window has no content to show.
        break;
    default:
        break;
    }
    return node;
}

// A command without a case here selects nothing and only redraws.
void VozurForm::SelectByRectOfKind()
{
    const int16_t r = GetRoomType();
    --gDrawLevel;
    switch (curCmd) {
    case 4:
        SetRectSelect(r, ObjKind::Room, 0, 0, 0);
        break;
    case 10:
        SetRectSelectYane();
        break;
    case 20:
        SetRectSelect(GetGaisyuType(), ObjKind::Kabe, 0, 0, 0);
        break;
    case 33:
        SetRectSelect(11, ObjKind::Buhin, 0, 0, 0);
        SetRectSelect(11, ObjKind::Site, 0, 0, 0);
        break;
    case 59:
        SetRectSelect(r, ObjKind::Polygon, 0, 0, 0);
        SetRectSelect(r, 26, 0, 0, 0);
        // Two calls take the numbers up to 3000 and from 4000 to 4999, leaving out those in
        // between.
        SetRectSelect(r, ObjKind::Bihin, 0, 0, 3000);
        SetRectSelect(r, ObjKind::Bihin, 0, 4000, 4999);
        break;
    case 63:
        SetRectSelect(r, ObjKind::Site, 0, 0, 0);
        break;
    default:
        break;
    }
    ++gDrawLevel;
    DrawVozur();
}

// Selects a roof plane only when every one of its points lies inside the rectangle or on its
// border; a plane that is merely crossed stays out.
void VozurForm::SetRectSelectYane()
{
    // The rectangle may have been drawn in any direction, so the corners are sorted first.
    const int32_t x0 = std::min(inputPt1.x, inputPt2.x), x1 = std::max(inputPt1.x, inputPt2.x);
    const int32_t y0 = std::min(inputPt1.y, inputPt2.y), y1 = std::max(inputPt1.y, inputPt2.y);
    // SelectByRectOfKind has already lowered the level once, so here it is lowered twice, and each
    // method restores its own step.
    --gDrawLevel;
    // The nodes are gathered first, so SetSelect does not run while the Next links are being
    // followed.
    std::vector<int16_t> inside;
    int16_t n = Drawlinks[10].First;
    // The guard ends the walk even if the links form a loop.
    for (int guard = 0; n != -1 && guard <= gDrawNode.ubound(); ++guard) {
        const DrawNode* d = gDrawNode.find(n);
        if (!d)
            break;
        // Only planes of the current storey that were not generated qualify. A plane without
        // points is refused here, since the loop below would otherwise let it pass.
        bool in = IsKindOf(*d, ObjKind::YanePlane) && d->Code == curKai && d->Generated == 0 && d->PointCount > 0;
        for (int i = 0; in && i < d->PointCount && d->Points.inRange(i); ++i) {
            const PlanPoint q = d->Points[i];
            in = q.x >= x0 && q.x <= x1 && q.y >= y0 && q.y <= y1;
        }
        if (in)
            inside.push_back(n);
        n = d->Next;
    }
    for (int16_t s : inside)
        SetSelect(s, 0);
    ++gDrawLevel;
    DrawVozur();
}

// Runs after SelectMouseDown has changed the selection, and opens an editor only when exactly one
// element is selected. In command 33 another count resets the palette, but only if it is already
// loaded, so that a press does not create it.
void VozurForm::SelectOfKindFollowUp()
{
    if (curCmd == 10) {
        const DrawLink* c = gSelectChain.find(10);
        if (c && c->Count == 1) {
            if (CountSelectedOfKind(10, ObjKind::Noki) == 1)
                OnMnuNokiChangeClick();
            else if (CountSelectedOfKind(10, ObjKind::YanePlane) == 1)
                CmdChangeYane();
        }
    } else if (curCmd == 33) {
        const DrawLink* c = gSelectChain.find(11);
        if (c && c->Count == 1)
            CmdChangeGaikou();
        else if (GaikouSelectForm.loaded())
            GaikouSelectForm.get().SetMode(0);
    }
}

// ---- starters -----------------------------------------------------------------

void VozurForm::CmdSelectFigure() { startCommand(59); }

void VozurForm::CmdSelectSekisan()
{
    CancelCommand(63);
    curCmd = 63;
    gridDispFlag = true;
    gCurLayer = 12;
    DrawVozur();
}

// Zero starts command 61 and another value 62. CancelCommand runs while curCmd still names the old
// command.
void VozurForm::CmdInputSekisanItem(int16_t ty)
{
    const int16_t cmd = ty != 0 ? 62 : 61;
    CancelCommand(cmd);
    curCmd = cmd;
    gCurLayer = 12;
    gridDispFlag = true;
    DrawVozur();
}

// ---- roof-line picker -----------------------------------------------------------

int16_t VozurForm::OneSelectForYane()
{
    const vb::Array<int16_t> hits = CommonVozurModule::CollectYaneLineHits(inputPt1, curKai);
    // The upper bound serves as the number of hits: 1 means that only hits[0] is read.
    const int64_t count = hits.ubound();
    if (count <= 0)
        return -1;
    if (count == 1)
        return hits[0];

    // The hits with a caption become the items of the choice menu.
    if (!mnuPopupSelect_) {
        // The menu is created once and kept, so its items are cleared on each use.
        mnuPopupSelect_ = std::make_unique<platform::MenuItem>(QStringLiteral("mnuPopupSelect"));
    }
    platform::MenuItem& menu = *mnuPopupSelect_;
    menu.ClearItems();
    for (int64_t i = 0; i < count; ++i) {
        const int16_t n = hits[i];
        const DrawNode* d = gDrawNode.find(n);
        if (!d)
            continue;
        QString caption;
        if (IsKindOf(*d, ObjKind::Kabe)) {
            const KabeRec* k = gKabeRec.find(d->RecIndex);
            // The height shown is the storey's floor level plus the wall's first height: 3000 and
            // 500 give 3500.
            if (k && k->Heights1.inRange(0))
                caption = QStringLiteral("パラペット h=")
                          + QString::number(qint64(CommonETCModule::GetFloorLevel(curKai)) + k->Heights1[0]);
        } else if (IsKindOf(*d, ObjKind::YaneLine)) {
            const YaneLineRec* y = gYaneLineRec.find(d->RecIndex);
            // A missing record reads as type 0, gets no caption and is left out of the menu.
            switch (y ? y->LineType : 0) {
            case 2: caption = QStringLiteral("破風"); break;
            case 3: caption = QStringLiteral("樋"); break;
            case 4: caption = QStringLiteral("軒先"); break;
            default: break;
            }
        }
        if (caption.isEmpty())
            continue;
        platform::MenuItem& item = menu.AddItem(caption);
        // The node travels in the Tag, because skipped hits make menu positions differ from
        // positions in hits.
        item.Tag = QString::number(n);
        item.setChecked(false);
        platform::MenuItem* self = &item;
        item.Click = [self] { self->setChecked(true); };
    }
    if (menu.ItemCount() == 0)
        return -1;
    // The items' Click only sets a check mark, and the marks are read once the menu has returned.
    // Closing it without a choice leaves none set and gives -1.
    platform::PopupMenu(menu);
    for (int i = 0; i < menu.ItemCount(); ++i)
        if (menu.Item(i).Checked())
            return int16_t(menu.Item(i).Tag.toInt());
    return -1;
}
