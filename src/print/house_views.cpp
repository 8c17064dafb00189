/*
 * Draws one house view of a sheet into its rectangle. DrawHouseView looks up the entry, splits its
 * code into a kind and switches, and picks the branch for that kind. A branch that draws to scale
 * first creates a ViewScope, which remembers the canvas scale and display globals, then lets
 * planSetUp or modelSetUp change them; leaving the branch restores them. The sheet scales
 * gSheetPlanScale and gSheetModelScale are not restored and carry over to later views. A depth
 * counter keeps a view drawn during another one from starting a model build.
 */
#include "print/house_views.h"

#include <cmath>

#include "elements/fittings/tategu_list_module.h"
#include "plan/derived/rebuild.h"
#include "model3d/store/model_tables.h"
#include "plan/geometry/view_mapping.h"
#include "plan/hit/hit_test.h"
#include "plan/model/model_stamps.h"
#include "plan/model/storey_extents.h"
#include "platform/draw/canvas.h"
#include "platform/vb/numeric.h"
#include "print/model_views.h"
#include "print/plan_views.h"
#include "print/printer_module.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/sheet_settings.h"
#include "sheets/document/view_codes.h"

namespace PrinterModule {

namespace {

constexpr int kTwips = 1;
constexpr int kPixels = 3;
constexpr int kUser = 0;

// Puts back what a view changes, on every exit.
class ViewScope {
public:
    // Has to be created before the switches or the scale change, since it remembers the values it
    // finds. The canvas values are held as float.
    explicit ViewScope(platform::Canvas& t)
        : t_(t), width_(float(t.ScaleWidth())), height_(float(t.ScaleHeight())), left_(float(t.ScaleLeft())),
          top_(float(t.ScaleTop())), viewX_(gViewScaleX), viewY_(gViewScaleY), sunpou_(gDispSunpou),
          toorisin_(gDispToorisin), hasira_(gDispHasira)
    {
    }
    ~ViewScope()
    {
        gDispSunpou = sunpou_;
        gDispToorisin = toorisin_;
        gDispHasira = hasira_;
        gViewScaleX = viewX_;
        gViewScaleY = viewY_;
        // The canvas is put back only if measure was called; the globals above are restored in
        // either case.
        if (!touched_)
            return;
        // An exception leaving a destructor would end the program, so a canvas that refuses its
        // old scale is ignored.
        try {
            t_.setScaleWidth(width_);
            t_.setScaleHeight(height_);
            t_.setScaleLeft(left_);
            t_.setScaleTop(top_);
        } catch (...) {
        }
    }
    ViewScope(const ViewScope&) = delete;
    ViewScope& operator=(const ViewScope&) = delete;

    // The target's size in device twips (W, H).
    void measure(double& w, double& h)
    {
        // Set before the mode changes, so that a failure in the next calls still leads to a
        // restore.
        touched_ = true;
        t_.setScaleMode(kTwips);
        w = t_.ScaleWidth();
        h = t_.ScaleHeight();
    }
    double savedLeft() const { return left_; }
    double savedTop() const { return top_; }

private:
    platform::Canvas& t_;
    float width_, height_, left_, top_;
    double viewX_, viewY_;
    int16_t sunpou_, toorisin_, hasira_;
    bool touched_ = false;
};

struct Frame {
    double x1, y1, x2, y2;
};

bool inRange(int16_t v, int16_t lo, int16_t hi) { return v >= lo && v <= hi; }

// A view of the house is drawn from a model as new as the plan: a plan
// changed since the last build would otherwise print the old house. Only a
// finished model is renewed here (a missing or failed one waits for the next
// draw, as before); not from inside a build, not without a room.
void rebuildOlderModel(bool inner)
{
    if (inner || gModelBuilt == 0 || gTDFaceCount == 0 || !ModelOlderThanPlan() || !CommonVozurModule::HasAnyRoom())
        return;
    int16_t all = 0;
    EnsureModel3D(all);
}

// Kinds that get a scale but no drawing. 4099 is left out and falls through to nothing; 4103 to
// 4111 have branches of their own.
bool isFrameOnly(int16_t kind)
{
    return inRange(kind, 19, 30) || inRange(kind, 4096, 4098) || inRange(kind, 4100, 4102)
        || inRange(kind, 4112, 4120);
}

void applyScaleCode(int16_t code, int32_t& scale)
{
    int32_t tenths = 0;
    // A code without a scale leaves the variable alone, so the view uses the scale of the one
    // before.
    if (CADModule::ScaleTenths(CADModule::ViewScaleCode(code), tenths))
        scale = tenths;
}

void labelFont(platform::Canvas& t, float kx)
{
    platform::StdFont f;
    f.Name = QStringLiteral("ＭＳ ゴシック");
    // Dividing by kx offsets the view's magnification, rounded to two decimals: kx 2 gives 4.5. kx
    // must not be 0.
    f.Size = vb::RoundEven(9.0 / kx * 100.0) / 100.0;
    t.setFont(f);
}

// One user unit is one millimetre of the house at scale S; the storey's
// north-west room corner lies on the frame's top-left corner.
void planSetUp(platform::Canvas& t, ViewScope& scope, const Frame& r, int32_t scale, const StoreyExtent& e, float kx,
               float ky, bool viewScale, bool truncate)
{
    double w = 0, h = 0;
    scope.measure(w, h);
    // The scale is held in tenths: 5670 twips, about 10 cm of paper, at 500 give 5000 units, which
    // is 10 cm at 1:50 in millimetres.
    double sw = w * scale / 567.0 * kx;
    double sh = h * scale / 567.0 * ky;
    if (truncate) {
        sw = std::trunc(sw);
        sh = std::trunc(sh);
    }
    t.setScaleWidth(sw);
    t.setScaleHeight(sh);
    // Taken after the new width and height are set, because the size of a pixel in user units
    // depends on them.
    if (viewScale) {
        gViewScaleX = t.ScaleX(1, kPixels, kUser);
        gViewScaleY = t.ScaleY(1, kPixels, kUser);
    }
    // The conversion needs the new width, so this comes after it. If the frame begins 200 units in
    // and MinX is 1000, the left edge becomes 800 and the frame's edge reads 1000.
    t.setScaleLeft(double(e.MinX) - t.ScaleX((r.x1 - scope.savedLeft()) / kx, kTwips, kUser));
    t.setScaleTop(double(e.MinY) - t.ScaleY((r.y1 - scope.savedTop()) / ky, kTwips, kUser));
}

// A view that cannot be drawn: its frame and a word in its top-left corner.
void placeholder(platform::Canvas& t, const Frame& r, const QString& label)
{
    // Uses the rectangle's sheet coordinates, so it must run while the canvas still has the
    // caller's scale; the callers return before creating a ViewScope.
    t.Line(r.x1, r.y1, r.x2, r.y2, 0, platform::Canvas::LineBox::B);
    t.setCurrentX(r.x1);
    t.setCurrentY(r.y1);
    t.Print(label);
}

// The index is not checked; callers pass 0 to 2.
const StoreyExtent& extentOf(int16_t storeyIndex) { return gStoreyExtents[size_t(storeyIndex)]; }

// One user unit is one paper twip and the rectangle's corner is (0, 0): the
// frames of the 3D views are measured from there.
void modelSetUp(platform::Canvas& t, ViewScope& scope, const Frame& r, float kx, float ky)
{
    double w = 0, h = 0;
    scope.measure(w, h);
    t.setScaleWidth(std::trunc(w * kx));
    t.setScaleHeight(std::trunc(h * ky));
    // With the negative offset as origin, the frame's corner reads 0.
    t.setScaleLeft(-t.ScaleX((r.x1 - scope.savedLeft()) / kx, kTwips, kUser));
    t.setScaleTop(-t.ScaleY((r.y1 - scope.savedTop()) / ky, kTwips, kUser));
}

} // namespace

void DrawHouseView(platform::Canvas& t, int16_t part, int16_t entry, float kx, float ky)
{
    static int depth = 0;
    const CADModule::CadPartRec* pr = CADModule::gCadPart.find(part);
    if (!pr || entry < 0 || entry >= pr->Count || !pr->Elems.inRange(entry))
        return;
    const CADModule::CadElemRef e = pr->Elems[entry];
    // Entries of another type and deleted rectangles draw nothing.
    if ((e.Type & ~CADModule::kCadDeleted) != CADModule::kCadEntryRect || (e.Type & CADModule::kCadDeleted))
        return;
    const CADModule::CadRectRec* rect = CADModule::gCadRect.find(e.Record);
    if (!rect)
        return;
    const Frame r{double(rect->Left), double(rect->Top), double(rect->Right), double(rect->Bottom)};
    const int16_t code = e.Group;
    const int16_t kind = CADModule::ViewKind(code);
    const bool ownSwitches = (code & CADModule::kViewOwnSwitches) != 0;

    // Counts this call down again on every return and on an exception; a missed step would make
    // later views count as nested.
    struct Depth {
        Depth() { ++depth; }
        ~Depth() { --depth; }
    } nested;
    // A build lets events run: a view drawn meanwhile never starts another.
    const bool inner = depth > 1;

    if (inRange(kind, 10, 12) || kind == 18) {
        // Kind 18 shows the first storey with layer 2; kinds 10 to 12 show storeys 1 to 3 with
        // layer 0 or 1.
        const int16_t idx = kind == 18 ? 0 : int16_t(kind - 10);
        const int16_t layer = kind == 18 ? 2 : ((code & CADModule::kViewSkipFloor) ? 1 : 0);
        ViewScope scope(t);
        // Without own switches the view follows the current display settings. The scope above puts
        // them back.
        if (ownSwitches) {
            gDispSunpou = (code & CADModule::kViewDimensions) ? -1 : 0;
            gDispToorisin = (code & CADModule::kViewGridLines) ? -1 : 0;
            gDispHasira = (code & CADModule::kViewColumns) ? -1 : 0;
        }
        labelFont(t, kx);
        applyScaleCode(code, gSheetPlanScale);
        planSetUp(t, scope, r, gSheetPlanScale, extentOf(idx), kx, ky, true, false);
        const bool exterior = ownSwitches && (code & CADModule::kViewExterior);
        if (exterior) {
            const int16_t previous = CommonModule::SetHighlightAllMode(2);
            // Restores the highlight mode at the end of this block, before the plan is drawn, even
            // if drawing the site throws.
            struct Back {
                int16_t mode;
                ~Back() { CommonModule::SetHighlightAllMode(mode); }
            } back{previous};
            DrawSiteObjects(t);
        }
        DrawPlan(t, idx, kx, layer);
        DrawPartObjects(t, kx, int16_t(idx + 1), 0, layer, exterior ? -1 : 0);
        DrawSunpou(t, idx, kx, layer);
        return;
    }
    if (inRange(kind, 13, 16)) {
        const QString label = ownSwitches ? QStringLiteral("断面") : QStringLiteral("立面");
        // Set before the model is tested, so even a placeholder changes the scale that later views
        // may inherit.
        applyScaleCode(code, gSheetModelScale);
        rebuildOlderModel(inner);
        if (inner || !ResetViewBitsAndCamera()) {
            placeholder(t, r, label);
            return;
        }
        ViewScope scope(t);
        modelSetUp(t, scope, r, kx, ky);
        Draw3DView(t, int16_t(kind - 13), ownSwitches);
        return;
    }
    if (kind == 17) {
        ResetViewBits();
        placeholder(t, r, QStringLiteral("パース"));
        return;
    }
    if (inRange(kind, 4103, 4105)) {
        const int16_t idx = int16_t(kind - 4103);
        ViewScope scope(t);
        labelFont(t, kx);
        applyScaleCode(code, gSheetPlanScale);
        planSetUp(t, scope, r, gSheetPlanScale, extentOf(idx), kx, ky, true, false);
        TateguListModule::SetHighlightIndex(-1);
        // Passes on the factors planSetUp has just computed, so it cannot move above that call.
        TateguListModule::SetSheetScale(gViewScaleX, gViewScaleY);
        TateguListModule::DrawTateguPlan(t, int16_t(idx + 1));
        return;
    }
    if (inRange(kind, 4106, 4108)) {
        if (inner) {
            placeholder(t, r, QStringLiteral("平面画"));
            return;
        }
        rebuildOlderModel(inner);
        // Unlike the elevations, this view builds the model when the camera cannot be set, then
        // tries once more before settling for a placeholder.
        if (!ResetViewBitsAndCamera()) {
            int16_t all = 0;
            EnsureModel3D(all);
        }
        applyScaleCode(code, gSheetModelScale);
        if (!ResetViewBitsAndCamera()) {
            placeholder(t, r, QStringLiteral("平面画"));
            return;
        }
        ViewScope scope(t);
        modelSetUp(t, scope, r, kx, ky);
        Draw3DViewWithMarks(t, int16_t(kind - 4106));
        return;
    }
    if (inRange(kind, 4109, 4111)) {
        const int16_t idx = int16_t(kind - 4109);
        applyScaleCode(code, gSheetModelScale);
        ViewScope scope(t);
        // Uses the model scale with whole-number extents and leaves the global view factors
        // untouched.
        planSetUp(t, scope, r, gSheetModelScale, extentOf(idx), kx, ky, false, true);
        DrawShitazuItem(t, idx + 1, 0);
        return;
    }
    if (isFrameOnly(kind)) {
        // For these three kinds the derived objects are rebuilt only when the camera cannot be
        // set.
        if (inRange(kind, 4118, 4120) && !ResetViewBitsAndCamera())
            CommonVozurModule::RebuildDerivedObjects();
        ViewScope scope(t);
        if (kind <= 4102)
            labelFont(t, kx);
        applyScaleCode(code, gSheetPlanScale);
        // Nothing is drawn and the scope undoes the canvas scale at once; what stays is the
        // sheet's plan scale, and the scope does not reset the label font either.
        planSetUp(t, scope, r, gSheetPlanScale, extentOf(0), kx, ky, true, false);
        return;
    }
    // 4099 and every unlisted kind: nothing, no scale either.
}

} // namespace PrinterModule
