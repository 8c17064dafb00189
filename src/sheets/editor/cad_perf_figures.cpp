// Performance figures: a storey's plan box placed as a view group whose code
// names the figure the page renderer draws into it.
#include "elements/fixtures/shitazu_module.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/storey_extents.h"
#include "sheets/document/sheet_settings.h"
#include "sheets/editor/cad_form.h"

namespace {

// Index 0 gives "１F" or, with fullWidthF, "１Ｆ": 0xFF11 is the full-width digit one and 0xFF26 the
// full-width F. The index is not checked here; callers may build a label first and have
// placeFigure drop it.
QString storeyLabel(int16_t index, bool fullWidthF)
{
    return QString(QChar(0xFF11 + index)) + (fullWidthF ? QString(QChar(0xFF26)) : QStringLiteral("F"));
}

} // namespace

// Common end of the Make...Fig methods: they pack the figure code and title, and this places the
// storey's stored box under them and redraws.
void CADForm::placeFigure(int16_t index, int16_t code, const QString& title, float gap)
{
    // The range test comes first, so the shift and the array subscript see 0 to 2. Bit n of
    // gStoreyMask admits storey index n: a mask of 5 lets 0 and 2 through, and index 1 returns
    // with nothing placed.
    if (index < 0 || index > 2 || !((gStoreyMask >> index) & 1))
        return;
    const ViewTitle t{gDispKai != 0, title, QStringLiteral("HeimenFont"), QStringLiteral("HeimenFontSize"), gap};
    placeViewGroup(gStoreyExtents[std::size_t(index)], ViewPlace{ViewPlace::AsBox, {}}, code, t);
    AllDraw();
}

void CADForm::MakeSyuunouFig(int16_t index, int16_t scaleCode)
{
    // The low five bits hold the figure, 25 to 27 by storey, and the scale code sits above them in
    // bits 5 to 8. Index 1 with scale code 3 gives 26 | 96 = 122. A figure number of 32 or more
    // would run into the scale bits.
    placeFigure(index, int16_t((25 + index) | (scaleCode & 15) * 32), storeyLabel(index, false) + QStringLiteral("収納"),
                0.5f);
}

void CADForm::MakeCyukyakuFig(int16_t index, int16_t scaleCode)
{
    placeFigure(index, int16_t((28 + index) | (scaleCode & 15) * 32),
                storeyLabel(index, false) + QStringLiteral("柱脚柱頭補強"), 1.5f);
}

void CADForm::MakeJyusokuFig(int16_t index, int16_t scaleCode)
{
    // 4096 is bit 12, clear of the scale bits, whose highest value is 15 * 32 = 480. Index 2 with
    // scale code 3 gives 4098 | 96 = 4194.
    placeFigure(index, int16_t((4096 + index) | (scaleCode & 15) * 32), storeyLabel(index, false) + QStringLiteral("充足"),
                0.5f);
}

void CADForm::MakeKankiFig(int16_t index, int16_t scaleCode)
{
    placeFigure(index, int16_t((4100 + index) | (scaleCode & 15) * 32), storeyLabel(index, false) + QStringLiteral("換気"),
                0.5f);
}

void CADForm::MakeTateguHaichiFig(int16_t index, int16_t scaleCode)
{
    // The families above 4096 keep apart in the low bits: 0 to 2, 4 to 6 and, here, 7 to 9.
    placeFigure(index, int16_t((4103 + index) | (scaleCode & 15) * 32),
                storeyLabel(index, false) + QStringLiteral("建具配置図"), 0.5f);
}

void CADForm::MakeTaihekiKaikouData(int16_t storey, int16_t scaleCode, int16_t kind, int16_t titleWord)
{
    // The storey counts from 1 here, unlike the index of the sibling methods, and is turned to
    // 0-based below.
    if (storey < 1 || storey > 3)
        return;
    const int16_t index = int16_t(storey - 1);
    QString title = storeyLabel(index, true);
    if (titleWord == 1)
        title += QStringLiteral("耐力壁");
    else if (titleWord == 2)
        title += QStringLiteral("開口");
    // The kind already includes the storey, so index is not added to it; it serves for the box and
    // the label.
    placeFigure(index, int16_t(uint16_t(kind) | uint16_t((scaleCode & 15) * 32)), title, 0.5f);
}

void CADForm::MakeHeimenSubFig(int16_t index, int16_t scaleCode, int16_t kindBase, const QString& title,
                               int16_t underlay)
{
    if (index < 0 || index > 2 || !((gStoreyMask >> index) & 1))
        return;
    StoreyExtent box = gStoreyExtents[std::size_t(index)];
    // The underlay functions count storeys from 1, hence index + 1. When an underlay exists, its
    // extent replaces the stored storey box.
    if (ShitazuModule::ExistShitazu(int16_t(index + 1), 0)) {
        PlanPoint mn, mx;
        CommonModule::ResetBounds(mn, mx);
        ShitazuModule::AddShitazuExtent(int16_t(index + 1), mn, mx, 0);
        // A settings file without a loaded underlay gives no box to place.
        if (mx.x < mn.x || mx.y < mn.y)
            return;
        box = StoreyExtent{mn.x, mn.y, mx.x, mx.y};
    }
    // Built unsigned because the underlay flags reach bit 15: 1 sets that bit alone, 2 sets bits
    // 15 and 14. The int16_t handed to placeViewGroup is then negative, so readers of the code
    // must mask bits and not compare sizes.
    uint16_t code = uint16_t(kindBase + index) | uint16_t((scaleCode & 15) * 32);
    if (underlay == 1)
        code |= 0x8000u;
    else if (underlay == 2)
        code |= 0xC000u;
    const ViewTitle t{gDispKai != 0, storeyLabel(index, true) + title, QStringLiteral("HeimenFont"),
                      QStringLiteral("HeimenFontSize"), 0.5f};
    // Placed by its corner at PlaceX, PlaceY, whereas placeFigure uses AsBox with no point.
    placeViewGroup(box, ViewPlace{ViewPlace::Corner, {PlaceX, PlaceY}}, int16_t(code), t);
    AllDraw();
}
