/*
 * Cuts the doors, windows and bare openings lying along a wall face into that face, and builds the
 * parts that stand once per fitting. walkFittings filters the storey's fittings, fills a Run for
 * each match and sends it to the routine for its kind, which works out the opening's corners on
 * the face and adds a marked face there. Two tables by fitting record carry state from one wall
 * face to the next: the running mark serial and the face that got the parts. The mark owner is
 * switched to each fitting and restored after the walk.
 */
#include "model3d/builders/wall_openings.h"

#include <cmath>
#include <vector>

#include "elements/fittings/tategu_module.h"
#include "model3d/builders/build_driver.h"
#include "model3d/builders/coplanar_cut.h"
#include "model3d/builders/fitting_openings.h"
#include "model3d/builders/fitting_solids.h"
#include "model3d/builders/fitting_textures.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/builders/opening_frames.h"
#include "model3d/builders/plan_index.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/fitting_marks.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/texture_maps.h"
#include "plan/geometry/frames.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/interior_textures.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "plan/polygons/polygon_debug.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"

namespace {

using Make3DModule::gTateguPartsBuilt;

constexpr int16_t kBay = 2, kCornerBay = 3, kSlidingDoor = 8, kOpening = 11, kFixWindow = 12;
constexpr int16_t kFlagOpening = 0x10;
constexpr uint32_t kGreen = 65280;

PlanPoint rounded(double x, double y) { return {vb::CLng(x), vb::CLng(y)}; }

// One wall face and the fitting being built on it.
struct Run {
    bool exterior = true;
    int16_t storey = 0;
    int32_t wallFace = 0;
    double a = 0, b = 0;            // unit normal of the face line
    int32_t half = 60;
    int32_t base = 0;               // storey base level
    // the fitting
    int16_t node = 0, rec = 0;
    const DrawNode* d = nullptr;
    const TateguRec* r = nullptr;
    int32_t top = 0;                // head above the storey base
    QString model;
    int16_t texture = 0;
    PlanPoint p0, p1;
    double ux = 0, uy = 0;
    bool reversed = false;
    // The low two bits of the fitting's code as they look from this face. For sliding leaves, bit
    // 1 puts them on the wall's other side and bit 0 picks the end at p0.
    int16_t seen = 0;
    // Set by align; the exterior bay routines do not call it and read the serial table themselves.
    bool first = false;
};

void mirrorU(int32_t f)
{
    if (f >= 0 && gTDFace.inRange(f))
        gTDFace[f].TextureScaleU = -gTDFace[f].TextureScaleU;
}

void flagOpening(int32_t f)
{
    if (gTDFace.inRange(f))
        gTDFace[f].Flags = int16_t(gTDFace[f].Flags | kFlagOpening);
}

// Gives a serial from -102 to -98, below the counted ones that start at 0. On a wall along one
// axis the two sides differ: direction (1, 0) gives -99 and (-1, 0) gives -101.
int16_t directionSerial(double ux, double uy) { return int16_t(vb::Sgn(uy) + vb::Sgn(ux) - 100); }

vb::Array<TDVertex> outlineOf(PlanPoint p0, PlanPoint p1, int32_t bottom, int32_t top)
{
    vb::Array<TDVertex> o(3);
    o[0] = {p0.x, bottom, p0.y};
    o[1] = {p1.x, bottom, p1.y};
    o[2] = {p1.x, top, p1.y};
    o[3] = {p0.x, top, p0.y};
    return o;
}

// Orders the fitting with the face, and counts it met.
void align(Run& run)
{
    const double dx = double(run.p1.x) - run.p0.x, dy = double(run.p1.y) - run.p0.y;
    // The caller has turned away points less than 1 apart, so L0 is at least 1 and the divisions
    // hold.
    const int32_t L0 = vb::CLng(std::hypot(dx, dy));
    run.ux = dx / L0;
    run.uy = dy / L0;
    // Makes p0 to p1 run the same way along the face for any plan order, so that (-uy, ux) points
    // from the wall's middle to this face. With normal (0, 1), a fitting drawn along (1, 0) is
    // turned to (-1, 0), and its code 0 is then seen as 2 and its code 1 as 3.
    run.reversed = run.b * run.ux - run.a * run.uy > 0;
    if (run.reversed) {
        std::swap(run.p0, run.p1);
        run.ux = -run.ux;
        run.uy = -run.uy;
    }
    run.seen = int16_t(run.d->Code & 3);
    if (run.reversed)
        run.seen ^= 2;
    int16_t& serial = gTateguMarkSerial[run.rec];
    run.first = serial == 0;
    serial = int16_t(serial + 1);
}

// Fixed windows of leaf code 5 or 6: a sloped or gabled top.
void shapeTop(const Run& run, vb::Array<TDVertex>& o, int16_t& n)
{
    const int16_t leaves = run.r->PanelCount;
    if (leaves != 5 && leaves != 6)
        return;
    const int32_t Hf = run.r->Height;
    // The shape's heights are measured from the sill, and lift turns them into model levels. Base
    // 500, top 2000 and height 900 give a lift of 1600, so a corner at 600 lands at 2200.
    const int32_t lift = run.base + run.top - Hf;
    const bool highAtP0 = run.seen == 1 || run.seen == 2;
    // A part name without a known shape leaves both corners at full height.
    auto heights = [&](int32_t& first, int32_t& second) {
        first = Hf;
        second = Hf;
        TateguModule::GetTateguOpeningTopHeights(run.node, first, second);
        first += lift;
        second += lift;
    };
    const QString prefix = run.model.left(3);
    // A single slope keeps four points; the first height goes to the high end, which is p0 or p1
    // depending on highAtP0. Leaf code 5 takes this branch whatever the model's name is.
    if (leaves == 5 || prefix == QLatin1String("FD3")) {
        int32_t h0 = 0, h1 = 0;
        if (highAtP0)
            heights(h0, h1);
        else
            heights(h1, h0);
        o[3].Height = h0;
        o[2].Height = h1;
        return;
    }
    if (prefix != QLatin1String("FD2") && prefix != QLatin1String("FD4"))
        return;
    o.redimPreserve(4);
    n = 5;
    // The corner above p0 must be saved before its slot is overwritten, because the middle point
    // has to come between the two top corners for the outline to keep its order.
    const TDVertex topP0 = o[3];
    o[3] = {vb::CLng((double(run.p0.x) + run.p1.x) / 2), o[2].Height, vb::CLng((double(run.p0.y) + run.p1.y) / 2)};
    o[4] = topP0;
    int32_t mid = 0, corner = 0;
    if (prefix == QLatin1String("FD2")) {
        heights(mid, corner);
        o[2].Height = corner;
        o[4].Height = corner;
    } else if (highAtP0) {
        // Only one corner drops in this shape. The corner above p0 gets the height of the middle
        // point, so the top runs level from p0 to the middle and then changes to the corner height
        // at p1.
        heights(mid, corner);
        o[2].Height = corner;
        o[4].Height = mid;
    } else {
        heights(mid, corner);
        o[4].Height = corner;
        o[2].Height = mid;
    }
    o[3].Height = mid;
}

// The open leaves of a sliding door beside its opening.
void addLeaves(const Run& run, int32_t L)
{
    // With bit 1 set the leaves belong to the wall's other side, so this face gets none.
    if ((run.seen & 2) != 0)
        return;
    const int16_t leaves = run.r->PanelCount;
    int32_t W = 0;
    switch (leaves) {
    case 1: W = L; break;
    case 5: W = vb::CLng(L / 2.0); break;
    case 6: W = vb::CLng(L / 3.0); break;
    case 8: W = vb::CLng(L / 2.0); break;
    default: return;
    }
    const int32_t Hf = run.r->Height;
    const int32_t ZB = run.base + run.top - Hf, ZT = run.base + run.top;
    const double ux = run.ux, uy = run.uy, nx = -uy, ny = ux;
    const PlanPoint P0 = run.p0, P1 = run.p1;
    // Makes a panel W long just outside the opening, 1 out from the wall face so that the two do
    // not share a plane. With 8 leaves and L 1600, W is 800: one panel runs from -800 to 0 and the
    // other from 1600 to 2400, measured from p0.
    auto panel = [&](bool atP0) {
        PlanPoint q0, q1;
        if (atP0) {
            q0 = rounded(P0.x - W * ux + nx, P0.y - W * uy + ny);
            q1 = rounded(P1.x - L * ux + nx, P1.y - L * uy + ny);
        } else {
            q0 = rounded(P0.x + L * ux + nx, P0.y + L * uy + ny);
            q1 = rounded(P1.x + W * ux + nx, P1.y + W * uy + ny);
        }
        return outlineOf(q0, q1, ZB, ZT);
    };
    const bool parting = leaves == 8;
    std::vector<bool> sides;
    if (parting)
        sides = {true, false};
    else
        sides = {(run.seen & 1) != 0};
    for (const bool atP0 : sides) {
        vb::Array<TDVertex> p = panel(atP0);
        if (parting) {
            platform::PictureBox* canvas = nullptr;
            GaisyuModule::DebugDrawSegment(p[0].X, p[0].Y, p[1].X, p[1].Y, 0xFFFFFF, canvas);
        }
        int16_t n = 4;
        // With a model each leaf makes two faces: a front flagged as an opening, and a back moved
        // by half into the wall that carries the wall's own texture. With half 60 the back lies 59
        // behind the wall face, as the front stands 1 before it. A parting pair uses serials -1
        // and -2 at p0, -3 and -4 at p1.
        if (!run.model.isEmpty()) {
            const int32_t front = TDModule::AddPointListFace(p, n, run.wallFace, run.texture, L, Hf, 1);
            flagOpening(front);
            TDMarkModule::ApplyFaceMark(run.node, kLeafMark, int16_t(parting ? (atP0 ? -1 : -3) : 0), front);
            const double ex = double(p[1].X) - p[0].X, ey = double(p[1].Y) - p[0].Y;
            const double len = std::hypot(ex, ey);
            if (len <= 0)
                continue;
            const double vx = ex / len, vy = ey / len;
            vb::Array<TDVertex> back = p;
            for (int k = 0; k < 4; ++k) {
                back[k].X = vb::CLng(back[k].X + run.half * vy);
                back[k].Y = vb::CLng(back[k].Y - run.half * vx);
            }
            const int16_t wallMap = gTDFace.inRange(run.wallFace) ? gTDFace[run.wallFace].Texture : int16_t(0);
            n = 4;
            const int32_t f = TDModule::AddPointListFace(back, n, run.wallFace, wallMap, vb::CLng(len), Hf, 1);
            TDMarkModule::ApplyFaceMark(run.node, kLeafMark, int16_t(parting ? (atP0 ? -2 : -4) : 0), f);
        } else {
            int16_t map = 0;
            if (run.exterior && !parting) {
                map = Make3DModule::GetTateguTextureId(run.node);
            } else {
                const QString* name = gNaikanEtcTex.find(2);
                map = TDModule::RegisterTextureMap(name ? *name : QString(), QString(), 0);
            }
            const int32_t f = TDModule::AddPointListFace(p, n, run.wallFace, map, W, Hf, 1);
            // Seen 2 has already been turned away above, so for a single leaf this means seen 1.
            // Of a parting pair only the leaf at p0 is mirrored, so the two textures face each
            // other.
            if ((parting && atP0) || (!parting && (run.seen == 1 || run.seen == 2)))
                mirrorU(f);
            TDMarkModule::ApplyFaceMark(run.node, kLeafMark, int16_t(parting && !atP0 ? -1 : 0), f);
        }
    }
}

// The model over its span in the wall, from the face that met it first.
void placeModel(const Run& run)
{
    PlanPoint P0 = run.p0, P1 = run.p1;
    int mode = 0;
    // A sliding model covers its leaves as well as the opening, so the span has to grow with the
    // leaf count. Counts 5 and 6 grow only on interior faces; other kinds of fitting keep the
    // opening's span.
    if (run.r->TypeCode == kSlidingDoor) {
        switch (run.r->PanelCount) {
        case 1: mode = 1; break;
        case 8: mode = 2; break;
        case 5: mode = run.exterior ? 0 : 3; break;
        case 6: mode = run.exterior ? 0 : 4; break;
        default: break;
        }
    }
    const double dx = double(P1.x) - P0.x, dy = double(P1.y) - P0.y;
    const int32_t len = vb::CLng(std::hypot(dx, dy));
    const bool toP1 = run.seen == 0 || run.seen == 3;
    if (mode == 1) {
        if (toP1)
            P1 = rounded(P0.x + 2 * dx, P0.y + 2 * dy);
        else
            P0 = rounded(P1.x - 2 * dx, P1.y - 2 * dy);
    } else if (mode == 2) {
        P0 = rounded(P0.x - dx / 2, P0.y - dy / 2);
        P1 = rounded(P1.x + dx / 2, P1.y + dy / 2);
    } else if ((mode == 3 || mode == 4) && len > 0) {
        // One end stays and the span is lengthened at the other. An opening of 1600 gives 1600 +
        // 1670 / 2 = 2435 in mode 3, and one of 2400 gives 2400 + 2565 / 3 = 3255 in mode 4.
        const int32_t len2 = mode == 3 ? vb::CLng(len + (len + 70) / 2.0) : vb::CLng(len + (len + 165) / 3.0);
        if (toP1)
            P1 = rounded(P0.x + len2 * dx / len, P0.y + len2 * dy / len);
        else
            P0 = rounded(P1.x - len2 * dx / len, P1.y - len2 * dy / len);
    }
    int16_t side = 0;
    // This follows the lengthening because that relies on p0 to p1 still running along the face.
    // Seen 2 and 3 turn the span round, and the block below then moves it by gKabeAtu[0] into the
    // wall, away from this face.
    switch (run.seen) {
    case 1: side = 1; break;
    case 2: std::swap(P0, P1); break;
    case 3: std::swap(P0, P1); side = 1; break;
    default: break;
    }
    if (run.seen == 2 || run.seen == 3) {
        const int32_t t = gKabeAtu[0];
        P0 = rounded(P0.x + t * run.uy, P0.y - t * run.ux);
        P1 = rounded(P1.x + t * run.uy, P1.y - t * run.ux);
    }
    Make3DModule::PlaceTateguModel3D(run.node, run.storey, P0, P1, run.model, side);
}

// The opening face of every kind but 11 (and but the exterior bays); returns
// the face and leaves the outline used.
int32_t generalOpening(Run& run, vb::Array<TDVertex>& o)
{
    // align comes first, since the move below depends on its direction. Both ends go in by half
    // along the wall and out by half onto the face: from (0, 0) to (2000, 0) with half 60 becomes
    // (60, 60) to (1940, 60), so L is 1880.
    align(run);
    const double h = run.half, ux = run.ux, uy = run.uy;
    run.p0 = rounded(run.p0.x + h * ux - h * uy, run.p0.y + h * uy + h * ux);
    run.p1 = rounded(run.p1.x - h * ux - h * uy, run.p1.y - h * uy + h * ux);
    const int32_t Hf = run.r->Height;
    o = outlineOf(run.p0, run.p1, run.base + run.top - Hf, run.base + run.top);
    int16_t n = 4;
    if (run.r->TypeCode == kFixWindow)
        shapeTop(run, o, n);
    const int32_t L = vb::CLng(std::hypot(double(run.p1.x) - run.p0.x, double(run.p1.y) - run.p0.y));
    // The leaves are placed from the ends already moved, and L is the opening's length after the
    // move, not the fitting's plan length.
    if (run.r->TypeCode == kSlidingDoor)
        addLeaves(run, L);
    const int32_t f = TDModule::AddPointListFace(o, n, run.wallFace, run.texture, L, Hf, 1);
    if (run.seen == 1 || run.seen == 2)
        mirrorU(f);
    flagOpening(f);
    TDMarkModule::ApplyFaceMark(run.node, kOpeningMark, directionSerial(ux, uy), f);
    return f;
}

// A bare opening (kind 11): between the corners of its hole on this side.
void bareOpening(Run& run)
{
    align(run);
    PointArray q;
    Make3D4Module::CalcTateguOpeningOutline(run.node, q, false);
    if (q.ubound() < 3)
        return;
    // The hole has two corners on each side of the wall. reversed picks the pair on this side, in
    // the order that align gave the fitting.
    run.p0 = run.reversed ? q[1] : q[3];
    run.p1 = run.reversed ? q[0] : q[2];
    const int32_t Hf = run.r->Height;
    vb::Array<TDVertex> o = outlineOf(run.p0, run.p1, run.base + run.top - Hf + 1, run.base + run.top);
    int16_t n = 4;
    const int32_t f = TDModule::AddPointListFace(o, n, run.wallFace, Make3DModule::GetTateguTextureId(run.node),
                                                 run.r->Width, Hf - 2, 1);
    TDMarkModule::ApplyFaceMark(run.node, kOpeningMark, directionSerial(run.ux, run.uy), f);
    flagOpening(f);
    // The frame or model spans the whole hole, so it is built from the first face alone; the face
    // on the other side adds just its opening.
    if (!run.first)
        return;
    if (run.model.isEmpty()) {
        int16_t endFlags = 0;
        NaikanModule::MakeOpeningFrame3D(run.node, o, 0, 0, 0, 0, endFlags);
    } else {
        Make3DModule::PlaceTateguModel3D(run.node, run.storey, run.p0, run.p1, run.model, 0);
    }
}

bool partsBuilt(const Run& run) { return gTateguPartsBuilt.inRange(run.rec) && gTateguPartsBuilt[run.rec] != 0; }
bool partsBuiltHere(const Run& run)
{
    return gTateguPartsBuilt.inRange(run.rec) && gTateguPartsBuilt[run.rec] == run.wallFace + 1;
}
void notePartsBuilt(const Run& run)
{
    // Stores the face index plus one, so that 0 keeps meaning no parts yet: face 0 is stored as 1.
    // partsBuiltHere compares with the same sum.
    if (gTateguPartsBuilt.inRange(run.rec))
        gTateguPartsBuilt[run.rec] = run.wallFace + 1;
}

// Orders a bay with the face and moves its ends in by half and onto the face.
void moveBayPoints(Run& run)
{
    const double dx = double(run.p1.x) - run.p0.x, dy = double(run.p1.y) - run.p0.y;
    const int32_t L = vb::CLng(std::hypot(dy, dx));
    double ux = dx / L, uy = dy / L;
    if (run.b * ux - run.a * uy > 0) {
        std::swap(run.p0, run.p1);
        ux = -ux;
        uy = -uy;
    }
    // Along the wall the ends move in by half, but across it they move by gKabeAtuHalf. Unlike
    // align, this leaves seen and the serial count untouched.
    const double h = run.half, s = gKabeAtuHalf;
    run.p0 = rounded(run.p0.x + h * ux - s * uy, run.p0.y + h * uy + s * ux);
    run.p1 = rounded(run.p1.x - h * ux - s * uy, run.p1.y - h * uy + s * ux);
}

// A bay's opening on this face, as a bay with a model gets it.
int32_t addBayOpening(const Run& run)
{
    const int32_t Hf = run.r->Height;
    vb::Array<TDVertex> o = outlineOf(run.p0, run.p1, run.base + run.top - Hf, run.base + run.top);
    int16_t n = 4;
    const int32_t L = vb::CLng(std::hypot(double(run.p1.x) - run.p0.x, double(run.p1.y) - run.p0.y));
    const int32_t f = TDModule::AddPointListFace(o, n, run.wallFace, run.texture, L, Hf, 1);
    TDMarkModule::ApplyFaceMark(run.node, kOpeningMark, 0, f);
    flagOpening(f);
    return f;
}

void bayWindow(Run& run)
{
    // A bay already built from this face has its opening here. One built from another face gets a
    // plain opening, and a new one gets its model or, without a model, its solid.
    if (partsBuiltHere(run))
        return;
    const bool first = gTateguMarkSerial[run.rec] == 0;
    moveBayPoints(run);
    if (!run.model.isEmpty() || partsBuilt(run)) {
        const int32_t f = addBayOpening(run);
        // Parts noted for another face end the work here. Past this line the bay has a model and
        // this is the face that receives it.
        if (run.model.isEmpty() || partsBuilt(run))
            return;
        Make3D3Module::AddOffsetFaceCopy(run.node, f, -1);
        if (first)
            Make3DModule::PlaceTateguModel3D(run.node, run.storey, run.p0, run.p1, run.model, 0);
        notePartsBuilt(run);
        return;
    }
    // The solid makes the bay's own opening in this face.
    const int32_t before = gTDFaceCount;
    Make3DModule::MakeTategu3D(run.rec, run.p0, run.p1, run.p0, run.base + run.top - run.r->Height,
                               Make3DModule::GetTateguTextureId(run.node), run.wallFace);
    // A variant without a solid still leaves its hole in the wall.
    if (gTDFaceCount == before)
        addBayOpening(run);
    notePartsBuilt(run);
}

void cornerBayWindow(Run& run)
{
    if (partsBuiltHere(run))
        return;
    // The parts stand on another face, so this one needs just the hole, placed the way an ordinary
    // bay's is.
    if (partsBuilt(run)) {
        moveBayPoints(run);
        addBayOpening(run);
        return;
    }
    const bool first = gTateguMarkSerial[run.rec] == 0;
    const double dx = double(run.p1.x) - run.p0.x, dy = double(run.p1.y) - run.p0.y;
    const int32_t L = vb::CLng(std::hypot(dy, dx));
    const double ux = dx / L, uy = dy / L, hx = run.half * ux, hy = run.half * uy;
    PlanPoint P0 = run.p0, P1 = run.p1;
    // Only the orientation bits tell the bay's side and corner.
    const int16_t code = int16_t(run.d->Code & 3);
    double sx = 0, sy = 0;
    // Both ends take the same shift, so the opening keeps its full length and slides by half along
    // and across the wall. For a bay along (1, 0) with half 60, codes 0 to 3 shift it by (60, 60),
    // (-60, 60), (-60, -60) and (60, -60).
    switch (code) {
    case 0: sx = hx - hy; sy = hy + hx; break;
    case 1: sx = -hx - hy; sy = -hy + hx; break;
    case 2: sx = -hx + hy; sy = -hy - hx; break;
    case 3: sx = hx + hy; sy = hy - hx; break;
    default: break;
    }
    P0 = rounded(P0.x + sx, P0.y + sy);
    P1 = rounded(P1.x + sx, P1.y + sy);
    if (run.model.isEmpty()) {
        const bool swapped = code == 2 || code == 3;
        const PlanPoint f0 = swapped ? P1 : P0, f1 = swapped ? P0 : P1;
        Make3DModule::MakeCornerDemado3D(run.rec, f0, f1, f0, run.base + run.top - run.r->Height,
                                         int16_t(code == 1 || code == 3 ? -1 : 0),
                                         Make3DModule::GetTateguTextureId(run.node));
    }
    int16_t side = 0;
    if (code == 0 || code == 2)
        side = 1;
    // Codes 2 and 3 lie on the other side of the plan line, so the ends trade places and the
    // outline keeps the same turn as for codes 0 and 1. The solid above applies the same rule
    // through f0 and f1, so the swap must come after it.
    if (code == 2 || code == 3)
        std::swap(P0, P1);
    platform::PictureBox* canvas = nullptr;
    GaisyuModule::DebugDrawSegment(P0.x, P0.y, P1.x, P1.y, 255, canvas);
    const int32_t Hf = run.r->Height;
    vb::Array<TDVertex> o = outlineOf(P0, P1, run.base + run.top - Hf, run.base + run.top);
    int16_t n = 4;
    const int32_t f = TDModule::AddPointListFace(o, n, run.wallFace, run.texture,
                                                 vb::CLng(std::hypot(double(P1.x) - P0.x, double(P1.y) - P0.y)), Hf, 1);
    TDMarkModule::ApplyFaceMark(run.node, kOpeningMark, directionSerial(ux, uy), f);
    flagOpening(f);
    if (first)
        Make3D3Module::AddOffsetFaceCopy(run.node, f, int16_t(run.model.isEmpty() ? 0 : -1));
    if (run.model.isEmpty()) {
        int16_t endFlags = 0;
        NaikanModule::MakeOpeningFrame3D(run.node, o, vb::CLng(hx), vb::CLng(hy), 3, 0, endFlags);
    } else {
        Make3DModule::PlaceTateguModel3D(run.node, run.storey, P0, P1, run.model, side);
    }
    notePartsBuilt(run);
}

// The exterior's general branch after the opening face.
void exteriorParts(Run& run, int32_t f, const vb::Array<TDVertex>& o)
{
    // The frame stands in for a missing model and is built on the first face only; the model
    // itself is placed at the end under the same condition.
    if (run.first && run.model.isEmpty()) {
        int16_t endFlags = 0;
        NaikanModule::MakeOpeningFrame3D(run.node, o, vb::CLng(run.half * run.ux), vb::CLng(run.half * run.uy), 3, 0,
                                         endFlags);
    }
    // A later face gets its opening alone, also when no frame or model
    // moved the fitting's serial on the first.
    if (run.first && !partsBuilt(run))
        Make3D3Module::AddOffsetFaceCopy(run.node, f, int16_t(run.model.isEmpty() ? 0 : -1));
    // Canopy, shutters and grille stand once, in front of the first face.
    if (!partsBuilt(run)) {
        const int32_t head = run.base + run.top;
        const int16_t opt = run.r->Options;
        // The three options are independent of each other; bit 0x10 only picks the shutter kind
        // and has no effect without 0x2.
        if (opt & 0x4)
            Make3DModule::MakeHisasi3D(run.p0, run.p1, head, run.node);
        if (opt & 0x2) {
            if (opt & 0x10)
                Make3DModule::MakeShutterAmado3D(run.p0, run.p1, head, run.node);
            else
                Make3DModule::MakeAmado3D(run.p0, run.p1, head, run.node, false);
        }
        if (opt & 0x20)
            Make3DModule::MakeMenkousi3D(run.p0, run.p1, head, run.node);
        notePartsBuilt(run);
    }
    if (!run.model.isEmpty() && run.first)
        placeModel(run);
}

// Walks the storey's fittings along one wall face.
void walkFittings(bool exterior, int16_t storey, PlanPoint A, PlanPoint B, int32_t wallFace, bool skipKaikou)
{
    int32_t faceBottom = 0, faceTop = 0;
    if (exterior) {
        const TDFace* wf = gTDFace.find(wallFace);
        if (!wf || wf->VertexMax <= 0 || !wf->Vertex.inRange(wf->VertexMax - 1))
            return;
        faceBottom = faceTop = gTDVertex[wf->Vertex[0]].Height;
        for (int32_t k = 1; k < wf->VertexMax; ++k) {
            const int32_t h = gTDVertex[wf->Vertex[k]].Height;
            faceBottom = std::min(faceBottom, h);
            faceTop = std::max(faceTop, h);
        }
        // Fitting heights are counted from the storey base, so the face's limits are brought to
        // the same zero before they are compared.
        const int32_t base = CommonETCModule::GetStoreyBaseLevel(storey);
        faceBottom -= base;
        faceTop -= base;
        if (faceTop - faceBottom < 5)
            return;
    }
    // The wall's own owner and serial are kept because each visit makes the fitting the owner.
    // Without the restore at the end, the next wall face would be marked as part of the last
    // fitting.
    const int16_t savedOwner = Make3DModule::GetMarkOwner();
    const int16_t savedSerial = Make3DModule::GetMarkSerial();
    double la = 0, lb = 0, lc = 0;
    CommonETCModule::LineEquation(A, B, la, lb, lc);
    const double nrm = std::sqrt(la * la + lb * lb);
    if (nrm < 0.00001)
        return;
    // Scaled to a unit normal, the line equation gives the distance of a point directly, which the
    // reach test relies on.
    la /= nrm;
    lb /= nrm;
    lc /= nrm;
    if (exterior && (storey < 1 || storey > 3)) {
        Make3DModule::SetMarkOwner(savedOwner, savedSerial);
        return;
    }
    Run run;
    run.exterior = exterior;
    run.storey = storey;
    run.wallFace = wallFace;
    run.a = la;
    run.b = lb;
    run.half = gKabeAtu[1];
    run.base = CommonETCModule::GetStoreyBaseLevel(storey);
    // A fitting's points lie on the wall's middle, half away from its face, and 3 more allow for
    // rounding: with half 60 the reach is 63.
    const double reach = run.half + 3;
    const int16_t list = CommonETCModule::GetTateguListOfStorey(storey);
    const auto visit = [&](int16_t here) {
        const DrawNode& d = gDrawNode[here];
        if ((d.Kind & 0x5F) != 2 || d.PointCount < 2 || !d.Points.inRange(1))
            return;
        const TateguRec* r = gTateguRec.find(d.RecIndex);
        if (!r || !gTateguMarkSerial.inRange(d.RecIndex))
            return;
        const PlanPoint P0 = d.Points[0], P1 = d.Points[1];
        // The distance test first: it is the cheapest to fail, and most
        // fittings of the storey are far from this wall.
        const double d0 = la * P0.x + lb * P0.y + lc, d1 = la * P1.x + lb * P1.y + lc;
        if (!(std::abs(d0) < reach && std::abs(d1) < reach))
            return;
        // Two points under a millimetre apart make no opening.
        if (std::hypot(double(P1.x) - P0.x, double(P1.y) - P0.y) < 1)
            return;
        const int16_t layer = gNodeLayer.inRange(here) ? gNodeLayer[here] : int16_t(0);
        const int32_t top = FileIOModule::GetStoreyTableValue(storey, layer) +
                            Make3DModule::TateguHeadHeight(r->TopHeight, r->Height);
        // The height ranges must truly overlap, not just touch. For a face from 3000 to 6000, a
        // fitting whose head is at 3000 is left out and one from 2900 to 3100 is kept, so a
        // fitting across a band is cut into each face it meets.
        if (exterior && !(top - r->Height < faceTop && top > faceBottom))
            return;
        // The adjusted ends serve this test only; the Run gets the plan points, and each routine
        // does its own moving.
        PlanPoint q0 = P0, q1 = P1;
        Make3D4Module::GetKabeEndOffsets(storey, r->TypeCode, d.Code, r->PanelCount, q0, q1, false);
        if (!Geom2Module::SegmentAlongSegment(A, B, q0, q1))
            return;
        if (exterior) {
            platform::PictureBox* canvas = nullptr;
            GaisyuModule::DebugDrawSegment(P0.x, P0.y, P1.x, P1.y, kGreen, canvas);
        }
        // A second walk over the same face would otherwise add the opening again.
        if (!Make3DModule::IsOwnerAbsentInFaceChain(here, wallFace))
            return;
        if (skipKaikou && r->TypeCode == kOpening)
            return;
        run.node = here;
        run.rec = d.RecIndex;
        run.d = &d;
        run.r = r;
        run.p0 = P0;
        run.p1 = P1;
        // The owner is set before the routines run, as the parts they build take their marks from
        // it, continuing from the fitting's stored serial.
        Make3DModule::SetMarkOwner(here, gTateguMarkSerial[run.rec]);
        run.top = top;
        run.model = Make3DModule::GetTateguModelFile(here);
        run.texture = run.model.isEmpty() ? Make3DModule::GetTateguTextureId(here)
                                          : TDModule::RegisterTextureMap(QStringLiteral("開口.bmp"), QString(), 0);
        const int16_t type = r->TypeCode;
        if (type == kOpening) {
            bareOpening(run);
        } else if (exterior && type == kBay) {
            bayWindow(run);
        } else if (exterior && type == kCornerBay) {
            cornerBayWindow(run);
        } else {
            // On an interior face both bay kinds come here too: they get an opening like a window,
            // but no model is placed for them.
            vb::Array<TDVertex> o;
            const int32_t f = generalOpening(run, o);
            if (exterior)
                exteriorParts(run, f, o);
            else if (!run.model.isEmpty() && run.first && type != kBay && type != kCornerBay)
                placeModel(run);
        }
        // Replaces the count that align raised with the owner's running serial, so the next face
        // that meets this fitting goes on from there.
        gTateguMarkSerial[run.rec] = Make3DModule::GetMarkSerial();
    };
    // Only a fitting that comes within two and a half half-walls of the
    // face's segment can lie along it (SegmentAlongSegment's reach plus the
    // end offsets): the plan index hands those, in list order.
    const int32_t grow = int32_t(std::min<double>(2.5 * std::abs(run.half) + 8, INT32_MAX));
    std::vector<int16_t> near;
    if (Make3DModule::FittingsNear(list, A, B, grow, near)) {
        for (const int16_t here : near)
            visit(here);
    } else {
        int16_t node = Drawlinks.inRange(list) ? Drawlinks[list].First : int16_t(-1);
        for (int guard = 0; node != -1 && gDrawNode.inRange(node) && guard <= gDrawNode.ubound(); ++guard) {
            const int16_t here = node;
            // The link is read before the visit, so the walk does not depend on what the visit
            // does to the node. The guard stops a list that loops.
            node = gDrawNode[node].Next;
            visit(here);
        }
    }
    Make3DModule::SetMarkOwner(savedOwner, savedSerial);
}

} // namespace

namespace Make3DModule {

void MakeKabeKaikou3D(int16_t storey, PlanPoint a, PlanPoint b, int32_t face, int16_t skipKaikou)
{
    walkFittings(true, storey, a, b, face, skipKaikou != 0);
}

// Looks through the faces chained below the wall face for one whose mark belongs to the owner. The
// wall face itself is not tested, faces without a mark are passed over, and an index outside the
// table counts as absent.
bool IsOwnerAbsentInFaceChain(int16_t owner, int32_t face)
{
    if (!gTDFace.inRange(face))
        return true;
    int32_t k = gTDFace[face].NextSub;
    for (int guard = 0; k != -1 && gTDFace.inRange(k) && guard <= gTDFaceCount; ++guard) {
        const TDFace& f = gTDFace[k];
        if (f.Mark != -1 && gFaceMarks.inRange(f.Mark) && gFaceMarks[f.Mark].owner == owner)
            return false;
        k = f.NextSub;
    }
    return true;
}

} // namespace Make3DModule

namespace NaikanModule {

// The interior walk uses the same filters except the height overlap and the limit to storeys 1 to
// 3, and it adds no canopy, shutters or grille.
void MakeKabeKaikou3D(int16_t storey, PlanPoint a, PlanPoint b, int32_t face, bool skipKaikou)
{
    walkFittings(false, storey, a, b, face, skipKaikou);
}

} // namespace NaikanModule
