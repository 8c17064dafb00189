// リモデル: the drawing of the existing house becomes the base of the new
// plan. The rooms turn light grey, fixtures are marked grey, the estimate
// rows of the base go, and the window enters remodel mode.
#include "app/vozur_form.h"
#include "estimate/outline/sekkei_gaiyo_form.h"
#include "plan/draw/plan_draw_points.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/object_store.h"
#include "plan/model/sheet_rows.h"
#include "platform/ui/menu.h"
#include "platform/vb/error.h"
#include "program/change_stamps.h"
#include "elements/fixtures/shitazu_module.h"
#include "platform/io/ini.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/vb/numeric.h"
#include "views/pers_save_form.h"

namespace {

constexpr int32_t kRemodelRoomColour = 0xFAFAFA;  // RGB(250, 250, 250)
constexpr int16_t kRemodelFillStyle = 6;
constexpr int16_t kRoomAreaBits = 0x70;

// The sheet link and sheet id of a record, when the kind has them.
template <typename Rec>
void unlink(KindTable<Rec>& table, int16_t index, bool withRows, void (*deleteRows)(const Rec&))
{
    Rec* r = table.find(index);
    if (!r)
        return;
    if (r->EstimateFlag != 0 && withRows)
        deleteRows(*r);
    r->EstimateFlag = -1;
    r->SheetId = -1;
}

void detach(int16_t kind, int16_t index, bool withRows)
{
    switch (kind) {
    case ObjKind::Room:
        unlink<RoomRec>(gRoomRec, index, withRows, [](const RoomRec& r) { SheetModule::DeleteRoomSheet(r); });
        break;
    case ObjKind::Tategu:
        unlink<TateguRec>(gTateguRec, index, withRows, [](const TateguRec& r) { SheetModule::DeleteTateguSheet(r); });
        break;
    case ObjKind::Kabe:
        unlink<KabeRec>(gKabeRec, index, withRows, [](const KabeRec& r) {
            SheetModule::DeleteOtherSheet(r.Owner);
            // A line-type-2 wall also holds rows under its negated owner.
            if (r.LineType == 2)
                SheetModule::DeleteOtherSheet(int16_t(-(int32_t(r.Owner) + 1)));
        });
        break;
    case ObjKind::Bihin:
        unlink<BihinRec>(gBihinRec, index, withRows, [](const BihinRec& r) { SheetModule::DeleteBihinSheet(r.Owner); });
        break;
    case ObjKind::Douma:
        unlink<DoumaRec>(gDoumaRec, index, withRows, [](const DoumaRec& r) { SheetModule::DeleteBihinSheet(r.Owner); });
        break;
    case ObjKind::Entotu:
        unlink<EntotuRec>(gEntotuRec, index, withRows, [](const EntotuRec& r) { SheetModule::DeleteBihinSheet(r.Owner); });
        break;
    case ObjKind::RoofWind:
        unlink<RoofWindRec>(gRoofWindRec, index, withRows,
                            [](const RoofWindRec& r) { SheetModule::DeleteBihinSheet(r.Owner); });
        break;
    case ObjKind::Kaidan:
        unlink<KaidanRec>(gKaidanRec, index, withRows, [](const KaidanRec& r) { SheetModule::DeleteBihinSheet(r.Owner); });
        break;
    case ObjKind::Buhin:
        unlink<BuhinRec>(gBuhinRec, index, withRows, [](const BuhinRec& r) { SheetModule::DeleteBihinSheet(r.Owner); });
        break;
    default:
        break;
    }
}

// Greys the rooms and fixtures of every list and unlinks every element from
// its sheet rows.
void greyAndDetach(bool withRows)
{
    for (int16_t list = 1; list <= 14; ++list) {
        ForEachOnList(list, [&](int16_t n) {
            DrawNode& node = gDrawNode[n];
            // A node deleted for undo (0x40) matches no kind.
            const int16_t kind = int16_t(node.Kind & KindFlag::TestMask);
            if (kind == ObjKind::Room) {
                if (RoomRec* r = gRoomRec.find(node.RecIndex)) {
                    r->Color = kRemodelRoomColour;
                    r->FillStyle = kRemodelFillStyle;
                    r->Flags = int16_t(r->Flags & ~kRoomAreaBits);
                }
            } else if (kind == ObjKind::Bihin) {
                node.Generated = -1;
            }
            detach(kind, node.RecIndex, withRows);
        });
    }
}

} // namespace

void VozurForm::DetachSheet(int16_t kind, int16_t index) { detach(kind, index, true); }

void VozurForm::CmdRemodel()
{
    // Each storey with rooms leaves its plan as the underlay of the new plan:
    // the picture and, once it is written, where it lies on the plan.
    PersSaveForm& image = PersSaveForm::instance();
    for (int16_t storey = 1; storey <= 3; ++storey) {
        // Without an underlay folder (no drawing read) there is nowhere to put it.
        if (CommonVozurModule::CountObjectsInList(storey, ObjKind::Room) <= 0 || ShitazuModule::GetShitazuDir().isEmpty())
            continue;
        const QString base = ShitazuModule::GetShitazuDir() + QStringLiteral("/下図") + QString::number(storey);
        image.HeimenMode(storey, 0);
        image.Option1[0]->setValue(true);
        image.Check1[0]->setValue(1);
        image.Check1[1]->setValue(0);
        image.Slider1->setValue(0);
        image.Exec(base + ShitazuModule::GetShitazuExt());
        if (image.savedFile().isEmpty())
            continue;
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        image.GetBound(left, top, right, bottom);
        QStringList rect;
        for (const int32_t v : {left, top, right, bottom})
            rect << vb::Format(double(v), QStringLiteral("0.00"));
        platform::WritePrivateProfileString(QStringLiteral("INFO"), QStringLiteral("RECT"), rect.join(QLatin1Char(',')),
                                            base + QStringLiteral(".ini"));
    }
    PersSaveForm::unload();

    // The base's rows go in one transaction: all of them or, on a failure,
    // none. Without an estimate database the drawing still becomes the base.
    bool committed = false;
    if (gSheetDB.isOpen()) {
        try {
            committed = gSheetDB.inTransaction([] {
                if (!gSheetDB.execute(QStringLiteral("DELETE FROM \"物件シート\"")))
                    return false;
                greyAndDetach(true);
                return true;
            });
        } catch (const vb::RuntimeError&) {
            committed = false;
        }
    }
    if (!committed)
        greyAndDetach(false);
    for (int16_t tag : {StampTag::Room, StampTag::Bihin, StampTag::Tategu, StampTag::Kabe, StampTag::Sheet})
        CommonModule::BumpChangeStamp(tag);

    mnu(QStringLiteral("mnuGrayColor")).setVisible(true);
    gRemodelMode = -1;

    CommonETCModule::SelectFlaggedObjectsOfKind(14, ObjKind::Kiso);
    CommonETCModule::DeleteSelectedObjects(14);
}

void VozurForm::OnMnuRemodelClick()
{
    if (!OpenDrawingFile(QString(), QString(), QStringLiteral("下図となる図面を開く")))
        return;
    CmdRemodel();
    SekkeiGaiyoForm::instance().DataClear();
    CmdSekkeiGaiyou();
    DrawVozur();
}
