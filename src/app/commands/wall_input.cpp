// Low walls, hanging walls and handrails (command 16): a straight segment
// between two clicks, of the kind and height the wall palette shows.
#include <cmath>

#include "app/vozur_form.h"
#include "estimate/sheet_module.h"
#include "plan/geometry/layer_codes.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/undo.h"
#include "plan/model/wall_class.h"
#include "platform/draw/picturebox.h"
#include "platform/draw/vb_units.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/numeric.h"

// Draws a wall segment between two clicks, with cmdStep telling which end is being placed. At step
// 0 the pointer moves the start point; after the first click it moves the end of the overlay line
// and inputPt2. The second click does not snap again but takes inputPt2 as the last move left it,
// then creates a node with its wall record from the palette's kind and height.
void VozurForm::KabeInputMouseMove(int button, int shift, float x, float y)
{
    (void)button;
    if (cmdStep == 0) {
        SnapToGridOrAux(x, y, inputPt1, shift);
        DrawPointMark(inputPt1);
        return;
    }
    SnapToGridOrAux(x, y, inputPt2, shift);
    platform::OverlayLine& l = mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 0);
    // Moves that snap to the same end point are skipped, so the line and mark are redrawn just
    // when the end really changes.
    if (l.X2 != double(inputPt2.x) || l.Y2 != double(inputPt2.y)) {
        l.X2 = inputPt2.x;
        l.Y2 = inputPt2.y;
        DrawPointMark(inputPt2);
    }
}

void VozurForm::KabeInputMouseDown(int button, int shift, float x, float y)
{
    platform::PictureBox& c = *mainCanvas;
    if (cmdStep == 0) {
        if (button != platform::vbLeftButton)
            return;
        if (c.hasOverlay(QStringLiteral("LineShape"), 0))
            c.OverlayLineItem(QStringLiteral("LineShape"), 0).Visible = false;
        SnapToGridOrAux(x, y, inputPt1, shift);
        // Starting the end at the start point makes a second click without a move a segment of
        // zero length, which the distance test below rejects.
        inputPt2 = inputPt1;
        LoadLineShape(0, 3, 1, 7, 0xFFFF);
        ShowLineShape(0, inputPt1, inputPt1);
        c.Shape(QStringLiteral("rectShape")).Visible = false;
        cmdStep = 1;
        return;
    }
    // Any button ends the segment; only the left one alone makes it.
    cmdStep = 0;
    if (c.hasOverlay(QStringLiteral("LineShape"), 0))
        c.OverlayLineItem(QStringLiteral("LineShape"), 0).Visible = false;
    if (button != platform::vbLeftButton || !(CommonModule::Distance(inputPt1, inputPt2) > 0.001))
        return;
    const int16_t node = CommonETCModule::AddDrawLink(GetGaisyuType());
    if (node == -1)
        return;
    DrawNode& d = gDrawNode[node];
    d.Kind = ObjKind::Kabe;
    d.Code = 0;
    d.PointCount = 2;
    d.Points.redim(2);
    d.Points[0] = inputPt1;
    d.Points[1] = inputPt2;
    const int16_t r = FileIOModule::AllocKabeRec();
    d.RecIndex = r;
    KabeRec& rec = gKabeRec[r];
    // Node and record refer to each other, through RecIndex one way and Owner the other, so both
    // must change together.
    rec.Owner = node;
    KabePalette& palette = KabeSelectForm.get();
    // With no kind chosen in the palette the wall gets type 0.
    rec.LineType = palette.GetType().value_or(int16_t(0));
    const int32_t h = palette.GetKabeHeight();
    rec.Heights1[0] = h;
    rec.Heights2[0] = h;
    rec.Heights1[1] = h;
    rec.Heights2[1] = h;
    // Item and undo text start as those of a low wall and apply to any type that neither test
    // below claims. Type 1 is tested first and so wins over the hanging wall check.
    int16_t item = 2;
    QString what = QStringLiteral("腰壁");
    if (rec.LineType == 1) {
        item = 1;
        what = QStringLiteral("手摺");
    } else if (VozurModule::IsSagariKabeType(rec.LineType) != 0) {
        item = 5;
        what = QStringLiteral("下がり壁");
    }
    rec.SheetId = SheetModule::GetOtherDefaultSheet(item);
    UndoPoint(what + QStringLiteral("の入力"));
    UndoModule::RecordNewAdded(node);
    DrawVozur();
}

// Asks again until the answer is a number within the limits, and returns the typed text, which the
// caller has to convert. An empty result means that no height was given.
QString VozurForm::InputHeight(const QString& prompt, float minv, float maxv)
{
    for (;;) {
        const QString answer = vb::InputBox(prompt, QStringLiteral("高さの指定"), QString());
        if (answer.isEmpty())
            return {};
        if (!vb::IsNumeric(answer)) {
            vb::MsgBox(QStringLiteral("数値を入力してください"), vb::vbOKOnly);
            continue;
        }
        const float v = float(vb::Val(answer));
        // Both limits are allowed values: with 100 and 3000, an answer of 3000 is accepted and
        // 3001 brings the range message and a new prompt.
        if (minv <= v && v <= maxv)
            return answer;
        vb::MsgBox(QStringLiteral("値の範囲は(") + vb::CStr(minv) + QStringLiteral("～") + vb::CStr(maxv)
                       + QStringLiteral(")です"),
                   vb::vbOKOnly);
    }
}
