/*
 * Forwards each request that the plan window makes while redrawing, fitting, saving or undoing to
 * the module that does the work, adapting argument and result types on the way. Most methods hold
 * no logic; the exceptions look up a node or a definition and fall back to a fixed value when it
 * is not found. Callers reach the methods through planServices(), which gives the installed object
 * or else one shared default. The methods are virtual, so an object passed to setPlanServices can
 * replace any of them without a change in the callers.
 */
#include "app/plan_services.h"
#include "app/vozur_form.h"

#include "elements/fixtures/bihin_module.h"

#include "elements/fixtures/shitazu_module.h"
#include "elements/structure/dimensions/sunpou_chains.h"
#include "elements/structure/gridlines/hojyo_module.h"
#include "platform/draw/picturebox.h"
#include "plan/dispatch/draw_object.h"
#include "plan/draw/columns.h"
#include "plan/draw/hatch.h"
#include "plan/draw/labels.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/undo.h"
#include "plan/model/kind_records.h"
#include "plan/model/file_io.h"
#include "plan/model/object_store.h"
#include "plan/model/copy_buffer.h"
#include "plan/model/wall_class.h"
#include "platform/sys/uihooks.h"

// ---- element drawing ---------------------------------------------------------
void PlanServices::DrawObject(platform::PictureBox& canvas, int16_t node, int16_t alone)
{
    CommonVozurModule::DrawObject(canvas, node, alone);
}
void PlanServices::DrawDrawList(platform::PictureBox& canvas, int16_t list, int16_t layer)
{
    CommonVozurModule::DrawDrawList(canvas, list, layer);
}
void PlanServices::DrawFixtureList(platform::PictureBox& canvas, int16_t list, int16_t filter, int16_t layer)
{
    CommonVozurModule::DrawFixtureList(canvas, list, filter, layer);
}
void PlanServices::DrawObjectLabel(platform::PictureBox& canvas, int16_t list, int32_t text, int32_t back,
                                   int32_t size, int16_t layer)
{
    CommonVozurModule::DrawObjectLabel(canvas, list, text, back, size, layer);
}
void PlanServices::DrawTateguNames(platform::PictureBox& canvas, int16_t list, int32_t text, int32_t back,
                                   int32_t size, int16_t layer)
{
    CommonVozurModule::DrawTateguNames(canvas, list, text, back, size, layer);
}
void PlanServices::DrawObjectOutline(platform::PictureBox& canvas, int16_t node, int16_t flag)
{
    CommonVozurModule::DrawObjectOutline(canvas, node, flag);
}
void PlanServices::DrawMeasureLine(platform::PictureBox& canvas, PlanPoint p, PlanPoint q, int32_t colour,
                                   int16_t drawMode, float width)
{
    // The fixed false sits between the colour and the draw mode in the argument order, so a caller
    // of this service cannot vary it.
    CommonVozurModule::DrawDirectionArrow(canvas, p, q, colour, false, drawMode, width);
}
void PlanServices::DrawHatchPolygon(platform::PictureBox& canvas, const PointArray& pts, int16_t count,
                                    int32_t colour)
{
    // Goes to the form class itself rather than a drawing module, called without an instance, so
    // the canvas passed in need not belong to any particular window.
    VozurForm::DrawHatchPolygonOn(canvas, pts, count, colour);
}
void PlanServices::ClassifyKabeByRegion(int16_t storey) { KabeModule::ClassifyKabeByRegion(storey); }
// The module answers with a number; comparing with 0 makes any nonzero answer, 1 and -1 alike,
// count as true.
bool PlanServices::IsKabeMarked2(int16_t node) { return KabeModule::IsKabeMarked2(node) != 0; }

void PlanServices::DrawStoreyColumns(platform::PictureBox& canvas, int16_t storey, int16_t porchOnly)
{
    GeomModule::DrawStoreyColumns(canvas, storey, porchOnly);
}

int16_t PlanServices::SetHighlightAllMode(int16_t mode)
{
    return CommonModule::SetHighlightAllMode(mode);
}

bool PlanServices::IsKabe(int16_t rec) { return KabeModule::IsKabe(rec) != 0; }

// ---- subsystems not built yet --------------------------------------------------
void PlanServices::DrawShitazu(platform::PictureBox& canvas, int16_t key)
{
    ShitazuModule::DrawShitazu(canvas, key);
}
void PlanServices::DrawHojyoLines(platform::PictureBox& canvas, int16_t storey, int32_t flag)
{
    // The flag arrives as a whole number but the module takes a float there, hence the explicit
    // conversion.
    HojyoModule::DrawHojyoLines(canvas, storey, float(flag));
}
void PlanServices::DrawSelectedHojyoLines(platform::PictureBox& canvas, int16_t storey)
{
    HojyoModule::DrawSelectedHojyoLines(canvas, storey);
}
void PlanServices::DrawRoomSunpou(platform::PictureBox& canvas, int16_t storey)
{
    SunpouModule::DrawRoomSunpou(canvas, storey);
}
void PlanServices::DrawHojyoSunpou(platform::PictureBox& canvas, int16_t storey)
{
    SunpouModule::DrawHojyoSunpou(canvas, storey);
}
// Leaves the canvas untouched, so whatever draw width is set before the call still holds after it.
void PlanServices::LoadBihinDrawWidth(platform::PictureBox&) {}
void PlanServices::GetHojyoExtents(int16_t storey, PlanPoint& mn, PlanPoint& mx)
{
    HojyoModule::GetHojyoExtents(storey, mn, mx);
}
void PlanServices::AddShitazuExtent(int16_t storey, PlanPoint& mn, PlanPoint& mx)
{
    // The service has no parameter for the last argument, so every call made through here passes
    // 0.
    ShitazuModule::AddShitazuExtent(storey, mn, mx, 0);
}
int16_t PlanServices::YaneFloorNo(int16_t node)
{
    // The storey of a roof fixture is kept in its code until the roof
    // subsystem answers from the roof it stands on.
    const DrawNode* n = gDrawNode.find(node);
    // A node number that is not in the store gives 0, which a caller cannot tell from a node whose
    // code is 0.
    return n ? n->Code : 0;
}
int16_t PlanServices::NorthMarkCode()
{
    // Looked up without adding the definition, so opening a menu never
    // changes the catalogue; without one no north mark can be on the plan.
    const BihinDef* d = gBihinDef.find(BihinModule::FindBihinDefByName(QStringLiteral("方位マーク")));
    // Returns -1 when the catalogue has no such definition, so callers can compare node codes with
    // the result without a separate check.
    return d ? d->Code : int16_t(-1);
}

bool PlanServices::CanUndo() { return UndoModule::CanUndo() != 0; }
bool PlanServices::HasCopyData() { return VozurModule::HasCopyData() != 0; }

bool PlanServices::ReadDrawingFile(const QString& path, bool showMessages)
{
    // The module takes a numeric flag, where -1 asks for messages and 0 does not; its nonzero
    // result becomes true.
    return FileIOModule::ReadDrawingFileOrKeep(path, showMessages ? -1 : 0) != 0;
}

int32_t PlanServices::WriteDrawingFile(const QString& path, bool keepModified)
{
    return FileIOModule::WriteDrawingFile(path, keepModified);
}

// ---- the object in use -----------------------------------------------------------
namespace {
PlanServices& defaultServices()
{
    // Built on the first call and kept until the program ends, so references handed out earlier
    // stay valid after another object is installed and removed.
    static PlanServices s;
    return s;
}
PlanServices* gServices = nullptr;
} // namespace

// The choice is made afresh on every call, so code that keeps the reference goes on using the old
// object after setPlanServices.
PlanServices& planServices() { return gServices ? *gServices : defaultServices(); }
// Only the pointer is stored and nothing is deleted here. The caller keeps ownership and must put
// nullptr back before destroying its object.
void setPlanServices(PlanServices* services) { gServices = services; }
