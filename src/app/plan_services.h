#pragma once
// The services of the other plan subsystems that the plan window calls while
// it redraws, fits and closes. They go through one replaceable object, so the
// window works the same whichever of them are built, and tests can record
// every call the redraw makes (with the canvas's line style at that moment).
//
// The default object calls the built services; those of subsystems not built
// yet are marked "pending" below and do what can be done without them
// (nothing is there to draw, so nothing is drawn), never inventing a result.
#include <cstdint>

#include <QString>

#include "plan/geometry/plan_types.h"

namespace platform {
class PictureBox;
}

class PlanServices {
public:
    virtual ~PlanServices() = default;

    // ---- element drawing (plan drawing subsystem) ------------------------
    virtual void DrawObject(platform::PictureBox& canvas, int16_t node, int16_t alone);
    virtual void DrawDrawList(platform::PictureBox& canvas, int16_t list, int16_t layer);
    virtual void DrawFixtureList(platform::PictureBox& canvas, int16_t list, int16_t filter, int16_t layer);
    virtual void DrawObjectLabel(platform::PictureBox& canvas, int16_t list, int32_t text, int32_t back,
                                 int32_t size, int16_t layer);
    virtual void DrawTateguNames(platform::PictureBox& canvas, int16_t list, int32_t text, int32_t back,
                                 int32_t size, int16_t layer);
    virtual void DrawObjectOutline(platform::PictureBox& canvas, int16_t node, int16_t flag);
    virtual void DrawStoreyColumns(platform::PictureBox& canvas, int16_t storey, int16_t porchOnly);
    virtual void DrawMeasureLine(platform::PictureBox& canvas, PlanPoint p, PlanPoint q, int32_t colour,
                                 int16_t drawMode, float width);
    virtual void DrawHatchPolygon(platform::PictureBox& canvas, const PointArray& pts, int16_t n,
                                  int32_t colour);
    virtual int16_t SetHighlightAllMode(int16_t mode);
    virtual void ClassifyKabeByRegion(int16_t storey);
    virtual bool IsKabe(int16_t rec);
    virtual bool IsKabeMarked2(int16_t node);

    // ---- underlays, auxiliary lines, dimensions, fixtures ----------------
    // pending (dimension chains): no dimension chain exists yet. Underlays
    // and auxiliary lines are built.
    virtual void DrawShitazu(platform::PictureBox& canvas, int16_t key);
    virtual void DrawHojyoLines(platform::PictureBox& canvas, int16_t storey, int32_t flag);
    virtual void DrawSelectedHojyoLines(platform::PictureBox& canvas, int16_t storey);
    virtual void DrawRoomSunpou(platform::PictureBox& canvas, int16_t storey);
    virtual void DrawHojyoSunpou(platform::PictureBox& canvas, int16_t storey);
    virtual void LoadBihinDrawWidth(platform::PictureBox& canvas);
    virtual void GetHojyoExtents(int16_t storey, PlanPoint& mn, PlanPoint& mx);
    virtual void AddShitazuExtent(int16_t storey, PlanPoint& mn, PlanPoint& mx);
    virtual int16_t YaneFloorNo(int16_t node);
    virtual int16_t NorthMarkCode();

    // ---- undo, copy buffer (plan data model) -------------------------------
    virtual bool CanUndo();
    virtual bool HasCopyData();

    // ---- drawing file (plan data model) ------------------------------------
    // A failed read leaves the drawing in memory as it was.
    virtual bool ReadDrawingFile(const QString& path, bool showMessages);
    // 0 when written, else the error number.
    virtual int32_t WriteDrawingFile(const QString& path, bool keepModified);
};

// The object in use; never null.
PlanServices& planServices();
// Installs another object (tests); nullptr puts the default back.
void setPlanServices(PlanServices* services);
