// The roof popup's commands: the eaves and roof-plane change through the roof
// palette and its commit, trims, the remodel flag and the roof steps.
#include <cmath>

#include "app/vozur_form.h"
#include "elements/structure/roofs/yane_module.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/menu.h"
#include "platform/vb/numeric.h"

namespace {
// Binds the roof popup to commands that work on selection chain 10, often on its first node.
// Palette edits come in two halves joined by selectNode: the menu command stores the node there
// and prepares the palette, and ChangeNokiBaseInfo or ChangeYaneInfo copies the palette back into
// that node's record. Both convert the numbers before writing a field, so refused input leaves the
// record untouched. Kinds are compared after masking, because Kind carries flag bits as well.
int16_t kindOf(int16_t n) { return int16_t(gDrawNode[n].Kind & KindFlag::TestMask); }

const QString kBadValues = QStringLiteral("不正な値が入力された為、軒情報は変更されません。");

// Nearest 32-bit value, halves to even; a value outside the range is none.
bool toLong(double v, int32_t& out)
{
    const double r = std::nearbyint(v);
    // The range test is negated so that NaN, which fails both comparisons, is refused too.
    // 2147483647.4 rounds down and passes; 2147483647.5 rounds to 2147483648 and fails.
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        return false;
    out = int32_t(r);
    return true;
}
} // namespace

void VozurForm::buildRoofCommands()
{
    auto on = [this](const char* name, std::function<void()> f) { mnu(QString::fromLatin1(name)).Click = std::move(f); };
    on("mnuNokiChange", [this] { OnMnuNokiChangeClick(); });
    on("mnuDeleteYane", [this] {
        CmdDeleteSelected();
        // The deleted node may be the one held for the palette; with -1 a later palette commit
        // stops at its index check.
        selectNode = -1;
        YaneSelectForm.get().SetNokiChangeMode(false);
    });
    on("mnuYaneCopy", [this] { CmdCopy(); });
    on("mnuYaneMove", [this] {
        moveLineCount = 0;
        MakeSelectMoveLines();
        cmdStep = 5;
        DrawVozur();
    });
    on("mnuYaneKaiten", [this] {
        CommonModule::BumpChangeStamp(StampTag::YanePlane);
        CmdKaiten();
    });
    on("mnuRemodelYane", [this] {
        const int16_t n = gSelectChain[10].First;
        // Only the lowest bit of Value4 flips, so a second click restores it.
        if (IsNodeIndex(n) && kindOf(n) == ObjKind::YanePlane)
            if (YaneAttrRec* a = gYaneAttrB.find(gDrawNode[n].RecIndex))
                a->Value4 ^= 1;
        DrawVozur();
    });
    on("mnuModifyYaneKazariHafu", [this] { SetYaneLineType(2); });
    on("mnuModifyYaneKazariToi", [this] { SetYaneLineType(3); });
    on("mnuYanePointHeight", [this] {
        if (gSelectChain[10].First == -1)
            return;
        cmdStep = 11;
        DrawVozur();
    });
    on("mnuJimenPointHeight", [this] {
        cmdStep = 11;
        DrawVozur();
    });
    on("mnuYaneModify", [this] {
        const int16_t n = gSelectChain[10].First;
        if (n == -1)
            return;
        selectNode = n;
        curCmd = 65;
        cmdStep = -1;
        YaneSelectForm.get().YaneInputState(1);
        DrawVozur();
    });
}

void VozurForm::SetYaneLineType(int16_t type)
{
    // The type is set for exactly one selected line; none or several change nothing.
    if (gSelectChain[10].Count != 1)
        return;
    const int16_t n = gSelectChain[10].First;
    if (IsNodeIndex(n) && kindOf(n) == ObjKind::YaneLine)
        if (YaneLineRec* rec = gYaneLineRec.find(gDrawNode[n].RecIndex)) {
            rec->LineType = type;
            CommonModule::BumpChangeStamp(StampTag::YanePlane);
        }
    DrawVozur();
}

void VozurForm::OnMnuNokiChangeClick()
{
    const int16_t n = gSelectChain[10].First;
    if (!IsNodeIndex(n) || kindOf(n) != ObjKind::Noki)
        return;
    const NokiRec* rec = gNokiRec.find(gDrawNode[n].RecIndex);
    if (!rec)
        return;
    selectNode = n;
    YanePalette& p = YaneSelectForm.get();
    p.SetNokiHeight(rec->NokiHeight);
    p.SetNokiKoubai(rec->Pitch);
    // The sign of Overhang carries the make-roof flag, so -450 shows as 450 with flag 0. INT32_MIN
    // has no positive 32-bit counterpart and is shown as INT32_MAX.
    p.SetNokiNode(rec->Overhang < 0 ? -int64_t(rec->Overhang) > INT32_MAX ? INT32_MAX : -rec->Overhang : rec->Overhang);
    p.SetSuiheiNokiUra(rec->PassValue);
    p.SetMakeYaneFlag(rec->Overhang >= 0 ? -1 : 0);
    p.Show();
    p.SetNokiChangeMode(true);
}

void VozurForm::ChangeNokiBaseInfo()
{
    if (!IsNodeIndex(selectNode))
        return;
    YanePalette& p = YaneSelectForm.get();
    NokiRec* rec = kindOf(selectNode) == ObjKind::Noki ? gNokiRec.find(gDrawNode[selectNode].RecIndex) : nullptr;
    int32_t height = 0, overhang = 0;
    if (p.IsAcceptable() && toLong(p.GetNokiHeight(), height) && toLong(p.GetNokinode(), overhang)) {
        if (rec) {
            rec->NokiHeight = height;
            rec->Pitch = float(p.GetNokiKoubai());
            // The reverse of the palette filling: 450 with flag 0 is stored as -450.
            rec->Overhang = p.GetMakeYaneFlag() != 0 ? overhang : -overhang;
            rec->PassValue = p.GetSuiheiNokiUra();
            // A changed outline is saved data: without the stamp a close
            // would not ask to save it.
            CommonModule::BumpChangeStamp(StampTag::Noki);
        }
    } else {
        vb::MsgBox(kBadValues, vb::vbExclamation | vb::vbOKOnly);
        ClearAllSelect();
    }
    p.SetNokiChangeMode(false);
}

void VozurForm::ChangeYaneInfo()
{
    if (!IsNodeIndex(selectNode))
        return;
    YanePalette& p = YaneSelectForm.get();
    int32_t height = 0;
    // The record keeps the height relative to the floor of storey curKai: 6000 in the palette over
    // a floor level of 3000 is stored as 3000.
    if (p.IsAcceptable() && toLong(p.GetNokiHeight() - CommonETCModule::GetFloorLevel(curKai), height)) {
        if (kindOf(selectNode) == ObjKind::YanePlane)
            if (YanePlaneRec* rec = gYaneRec.find(gDrawNode[selectNode].RecIndex)) {
                rec->BaseHeight = height;
                // Stored as a ratio, so 4.5 becomes 0.45; the eaves record keeps the palette's
                // figure undivided.
                rec->Pitch = p.GetNokiKoubai() / 10.0;
                rec->Value1 = p.GetSuiheiNokiUra();
                // The points are rebuilt from the record, so the new height and pitch must already
                // be in it.
                YaneModule::MakeYanePlanePoints(*rec, selectNode, gDrawNode[selectNode].PointCount);
            }
        CommonModule::BumpChangeStamp(StampTag::YanePlane);
    } else {
        vb::MsgBox(kBadValues, vb::vbExclamation | vb::vbOKOnly);
        ClearAllSelect();
    }
    p.SetNokiChangeMode(false);
}

bool VozurForm::HasRoofPlaneOfStorey(int16_t storey)
{
    // The callback returns nothing and cannot end the walk early, so a flag collects the answer.
    // On a roof plane's node, Code holds the storey.
    bool found = false;
    ForEachOnList(10, [&](int16_t n) {
        if (kindOf(n) == ObjKind::YanePlane && gDrawNode[n].Code == storey)
            found = true;
    });
    return found;
}
