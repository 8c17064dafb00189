/*
 * Brings the drawing-wide globals back to an empty drawing. InitDrawingData first takes defaults
 * from the settings file, then empties the node store, the record tables with their side tables,
 * and the view and model flags. Two small readers supply the numbers and turn to a built-in text
 * when a setting cannot be converted. The state lives in globals that are reset in place, so node
 * and record numbers kept from the old drawing mean nothing afterwards.
 */
#include "plan/model/drawing_reset.h"

#include <algorithm>

#include "plan/geometry/view_mapping.h"
#include "plan/model/file_io.h"
#include "plan/model/module_settings.h"
#include "program/program_globals.h"
#include "plan/model/kind_records.h"
#include "plan/model/hojyo_lines.h"
#include "plan/model/design_outline.h"
#include "plan/model/naikan_tables.h"
#include "model3d/store/td_mark_module.h"
#include "model3d/store/td_module.h"
#include "plan/model/model_stamps.h"
#include "sheets/document/cad_module.h"
#include "model3d/store/pers_view_module.h"
#include "plan/model/object_store.h"
#include "program/settings_files.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

// The first four starting values repeat the fallback texts InitDrawingData passes to the settings
// readers (200, 0, -1, 1); change both together.
int32_t gYaneAtumi = 200;
int32_t gKabeColor = 0;
int32_t gKaidanBackColor = -1;
int16_t gAutoYane = 1;
int32_t gKeraba = 0;
int16_t gKabeAtuHalf = 60;
TateguRec gCurTategu;
float gNorthAngle = 0;
int16_t gRemodelMode = 0;
int16_t gFileVersion = 36;
vb::Array<int16_t> gBihinCategoryDisp(999);

namespace {

// A setting of "heimen.ini" as a number; a text that is not one gives the
// built-in default, so the reset never stops half way.
int32_t iniLong(const QString& file, const char* section, const char* key, const char* def)
{
    const QString text = CommonModule::GetIniString(QString::fromLatin1(section), QString::fromLatin1(key),
                                                    QString::fromLatin1(def), file);
    try {
        return vb::CLng(text);
    } catch (const vb::RuntimeError&) {
        // This conversion has no handler of its own, so def must be a numeric text or the error
        // leaves the reset.
        return vb::CLng(QString::fromLatin1(def));
    }
}

int16_t iniInt(const QString& file, const char* section, const char* key, const char* def)
{
    const QString text = CommonModule::GetIniString(QString::fromLatin1(section), QString::fromLatin1(key),
                                                    QString::fromLatin1(def), file);
    try {
        return vb::CInt(text);
    } catch (const vb::RuntimeError&) {
        return vb::CInt(QString::fromLatin1(def));
    }
}

} // namespace

namespace FileIOModule {

void InitDrawingData()
{
    const QString heimen = DataHeimenIniPath();
    gYaneAtumi = iniLong(heimen, "Yane", "atumi", "200");
    gKabeColor = iniLong(heimen, "PROGRAM", "kabecolor", "0");
    gKaidanBackColor = iniLong(heimen, "PROGRAM", "kaidanbackcolor", "-1");
    gAutoYane = iniInt(heimen, "Program", "AutoYane", "1");
    gDodai = 105;
    gKeraba = 0;
    ReadModuleSettings(heimen);
    // Replaces the starting value 60, and is taken after the module settings are read so that it
    // uses the wall value in force then.
    gKabeAtuHalf = gKabeAtu[1];
    const int16_t gray = iniInt(heimen, "PROGRAM", "heimengray", "200");
    // A colour channel ends at 255: a setting of 300 becomes 255, the default 200 stays.
    const int g = std::min<int>(gray, 255);
    CommonModule::SetDottedLineColor(vb::RGB(g, g, g));
    gCurTategu.Options = 0;

    // Node table, lists, chains, stamps: slots 0-100, every list {-1, 0}.
    ResetObjectStore();
    ResetStoreyTables();
    gAreaTexts.redim(10);
    for (QString& t : gAreaTexts)
        t = QStringLiteral("0.00");
    TDModule::DiscardModel();
    gTDGroundLevel = 0;
    gTDModelFlag = 0;
    gSheetViewFlag = 0;

    // Side tables share the record number of their record table, as DuplicateDrawObject relies on,
    // so each is emptied along with it. A new kind with a side table needs both resets here.
    gYaneRec.resetHeader();
    YaneModule::InitYaneAttrTableB(0);
    gTateguRec.resetHeader();
    gYaneLineRec.resetHeader();
    gBihinRec.resetHeader();
    NaikanModule::ResizeFixtureInteriorTable(0);
    gBihinSub.redim(0);
    gRoomRec.resetHeader();
    NaikanModule::ResizeRoomInteriorTables(0);
    NaikanModule::ResetCeilingTable(0);
    gRoofWindText.redim(0);
    gDoumaRec.resetHeader();
    gEntotuRec.resetHeader();
    gRoofWindRec.resetHeader();
    gKabeRec.resetHeader();
    gNokiRec.resetHeader();
    YaneModule::InitYaneAttrTable(0);
    gBuhinSub.redim(0);
    gKaidanRec.resetHeader();
    gBuhinRec.resetHeader();
    gSiteSub.redim(0);
    gSiteRec.resetHeader();
    PersViewModule::InitPersViews();
    HojyoModule::ResetHojyoLines();

    gCurTategu.TypeCode = 0;
    gCurTategu.Width = 600;
    gCurTategu.PanelCount = 2;
    gNorthAngle = 0;
    TDMarkModule::ClearMarks();
    TDModule::InitMaterialCategories();
    CommonModule::ResetChangeStamps();
    PrinterModule::CheckModelChanged(-1);
    gViewCacheValid = 0;
    CADModule::ResetSheetDocumentGlobals();
    gTDViewFlag = 0;
    SunpouModule::InitSunpouTable();
    gRemodelMode = 0;
    gFileVersion = 36;
    // The table is only ever grown here, and with its contents kept, so display switches survive
    // the change of drawing. Slot 4, category 1004, is the exception and is set to -1 each time.
    if (gBihinCategoryDisp.ubound() < 999)
        gBihinCategoryDisp.redimPreserve(999);
    gBihinCategoryDisp[4] = -1;
    // Sections held as bytes for later subsystems belong to the old drawing.
    ClearKeptSections();
}

} // namespace FileIOModule
