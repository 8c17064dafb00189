/*
 * Turns the plan nodes of dormers, chimneys and roof windows into textured 3D faces. Each builder
 * fetches the node's record and base line, finds the roof it belongs to, and lays out corner
 * points in a local frame along that line. The place helper then turns them into plan coordinates,
 * and the faces go into the shared face table with a mark naming the owner node, a type and a part
 * number. Missing records, lines without length and roofs that cannot be found end a builder
 * before it adds a face. Roof windows also need the face of their roof plane to exist already, so
 * the roof has to be built before them.
 */
#include "model3d/builders/roof_items_3d.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "elements/fixtures/fixture_levels.h"
#include "elements/structure/roofs/yane_module.h"
#include "model3d/builders/coplanar_cut.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/material_categories.h"
#include "model3d/store/shape_readers.h"
#include "model3d/store/texture_maps.h"
#include "plan/model/design_outline.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "platform/io/folders.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"

namespace YaneModule {

namespace {

constexpr int16_t kMarkDoumaRoof = 15, kMarkDoumaWall = 18, kMarkEntotu = 19, kMarkRoofWindow = 20;
constexpr int16_t kSlotRoof = 0, kSlotOuterWall = 3, kSlotRoofWindow = 7, kSlotUpperWall = 10;
constexpr int32_t kFitHeight = 3000;

// The clamp comes before the cast because converting a double outside the int32 range is
// undefined; a huge value ends at the limit instead.
int32_t toLong(double v) { return int32_t(std::clamp<double>(vb::RoundEven(v), INT32_MIN, INT32_MAX)); }

// The base line of an item: its first two points, their length and midpoint.
struct BaseLine {
    PlanPoint p0{}, p1{}, mid{};
    double dx = 0, dy = 0, L = 0;
};

// Builders divide by L, so an item without a usable line has to be refused here; the result is
// empty for fewer than two points or for two points in the same place.
std::optional<BaseLine> baseLineOf(const DrawNode& d)
{
    if (d.PointCount < 2 || !d.Points.inRange(1))
        return std::nullopt;
    BaseLine b;
    b.p0 = d.Points[0];
    b.p1 = d.Points[1];
    // Widening to double before subtracting keeps two far-apart coordinates from overflowing
    // int32.
    b.dx = double(b.p1.x) - b.p0.x;
    b.dy = double(b.p1.y) - b.p0.y;
    b.L = std::sqrt(b.dx * b.dx + b.dy * b.dy);
    if (b.L < 0.001)
        return std::nullopt;
    b.mid = {toLong((double(b.p0.x) + b.p1.x) / 2), toLong((double(b.p0.y) + b.p1.y) / 2)};
    return b;
}

// The roof plane (list 10) a bound item names: a visible roof piece stands
// for its plane through its query link; -1 when none.
int16_t roofPlaneOf(int16_t yaneNode)
{
    const DrawNode* d = gDrawNode.find(yaneNode);
    if (d && d->List == 13) {
        yaneNode = d->QueryLink;
        d = gDrawNode.find(yaneNode);
    }
    if (!d || !IsKindOf(*d, ObjKind::YanePlane) || d->RecIndex < 0 || !gYaneRec.find(d->RecIndex))
        return -1;
    return yaneNode;
}

int16_t slotTexture(int16_t slot)
{
    const QString* name = gTextureTable.find(slot);
    return TDModule::RegisterTextureMap(name ? *name : QString(), QString(), 0);
}

// A map whose attribute file gives its real size keeps its own placement.
bool hasRealSize(int16_t texture)
{
    const TextureMapRec* m = gTDTextureMap.find(texture);
    return m && m->sizeKnown != 0;
}

// Local points (x along the base line, height, y to its right) turned into
// the plan and moved onto the base line's first point, heights lifted by base.
vb::Array<TDVertex> place(vb::Array<PlanPoint3>& local, const BaseLine& b, int32_t base)
{
    const int16_t n = int16_t(local.size());
    RotatePointsY(local, n, -b.dy / b.L, b.dx / b.L);
    // The array constructor takes the highest index, not the count, so n - 1 gives room for n
    // points; the p arrays in the builders are sized the same way.
    vb::Array<TDVertex> out(n - 1);
    for (int16_t i = 0; i < n; ++i)
        out[i] = {int32_t(int64_t(local[i].x) + b.p0.x), int32_t(std::clamp<int64_t>(int64_t(local[i].y) + base,
                                                                                       INT32_MIN, INT32_MAX)),
                  int32_t(int64_t(local[i].z) + b.p0.y)};
    return out;
}

enum class Fit { None, Roof, Wall };

// Gives a new face its texture fit and its mark, then hands the index back so that calls can be
// nested and the face attached later. A roof face gets a scale of 8 and a wall face is fitted to
// kFitHeight, unless the texture's real size is known; Fit::None leaves the texture alone.
int32_t finish(int32_t face, int16_t texture, Fit fit, int16_t owner, int16_t type, int16_t sub)
{
    if (fit == Fit::Roof && !hasRealSize(texture))
        TDModule::SetFaceTextureScale(face, 8.0f, 8.0f);
    else if (fit == Fit::Wall && !hasRealSize(texture))
        TDModule::FitFaceTextureY(face, kFitHeight);
    TDMarkModule::ApplyFaceMark(owner, type, sub, face);
    return face;
}

// Places the dormer from the part file instead of building it from sizes. The matrix is worked out
// in a callback because it depends on the part's bounds, which the reader supplies. Faces returned
// in openings are then used to cut the roof, so this runs only after the part was stored.
void doumaPart(const BaseLine& b, int16_t plane)
{
    const std::optional<QString> path = platform::resolveInFolder(gDataFolder, QStringLiteral("3D/ドーマ.tdb"));
    if (!path)
        return;
    const auto& placePart = TDXModule::ShapeReaders().PlacePartFile;
    // Without the 3D file readers handed over there is no part to place.
    if (!placePart)
        return;
    const int32_t height = GetYanePlaneHeightAt(plane, b.mid);
    std::vector<int32_t> openings;
    const bool stored = placePart(
        *path,
        [&](const std::array<int32_t, 6>& bound, double mat[4][4]) {
            DoumaPartMatrix(b.p0, b.p1, height, bound, mat);
        },
        Make3DModule::GetMarkOwner(), kMarkDoumaWall, openings);
    if (!stored)
        return;
    // The dormer opens the roof behind it.
    for (int32_t face : openings) {
        int16_t attach = -1;
        Geom3Module::CutCoplanarFaces(face, attach, 0, 0);
    }
}

} // namespace

// Multiplied out, a part point lands at X = p0.x + dx/L * (maxX - x) + dy/L * (35 - maxY + y), and
// Y follows likewise. With p0 at the origin, the line along +x, maxX 1000 and maxY 500, the corner
// (1000, 500) goes to (0, -35) and (0, 500) goes to (1000, -35).
void DoumaPartMatrix(PlanPoint p0, PlanPoint p1, int32_t height, const std::array<int32_t, 6>& bound,
                     double mat[4][4])
{
    const double dx = double(p1.x) - p0.x, dy = double(p1.y) - p0.y, L = std::sqrt(dx * dx + dy * dy);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            mat[r][c] = 0;
    // A line without length leaves the matrix all zero, the last element included, so it is no
    // usable placement; doumaPart only passes lines that baseLineOf accepted.
    if (L == 0)
        return;
    const double maxX = bound[3], maxY = bound[5];
    // The four plan terms have determinant 1, so the part is turned and not mirrored, and its
    // faces keep their winding.
    mat[0][0] = -dx / L;
    mat[0][2] = -dy / L;
    mat[1][1] = 1;
    mat[2][0] = dy / L;
    mat[2][2] = -dx / L;
    mat[3][0] = dx * maxX / L + dy * (35 - maxY) / L + p0.x;
    mat[3][1] = height;
    mat[3][2] = dy * maxX / L - dx * (35 - maxY) / L + p0.y;
    mat[3][3] = 1;
}

// Builds a gabled dormer whose level ridge runs back until it meets the roof. With width 2000,
// Single2 of 4, height 600 and roof pitch 0.5, the gable rises R = 400, the ridge stands 1000
// above the base and the depth D is 1000 / 0.5 = 2000.
void MakeDouma3D(int16_t node)
{
    const DrawNode* d = gDrawNode.find(node);
    const DoumaRec* rec = d && d->RecIndex >= 0 ? gDoumaRec.find(d->RecIndex) : nullptr;
    if (!rec)
        return;
    const std::optional<BaseLine> b = baseLineOf(*d);
    if (!b)
        return;
    const float t = rec->Single1;   // YaneKoubai
    // The pitch divides the height below, so a flat or falling roof gets no dormer; written as a
    // negation, the test also turns away a NaN.
    if (!(t >= 0.0001f))
        return;
    const int16_t plane = roofPlaneOf(rec->Value1);   // YaneNode
    if (plane < 0)
        return;
    const int32_t w = rec->Value3;                      // DoumaWidth
    const int32_t H = rec->Value2;                      // DoumaHeight
    const int32_t R = toLong(double(w) / 2 * rec->Single2 / 10);   // DoumaKoubai
    const double depth = (double(H) + R) / t;
    // A pitch near zero under a large dormer reaches beyond any roof.
    if (!(std::fabs(depth) <= INT32_MAX))
        return;
    const int32_t D = toLong(depth);
    const double rise = double(H) + R;
    // A dormer roof that falls (negative pitch) has no depth ratio.
    const float k = rise == 0 ? 0.0f : float(D) / float(rise);
    const int32_t B = toLong(gYaneAtumi / std::sqrt(double(t) * t + 1) + GetYanePlaneHeightAt(plane, b->mid));
    const int16_t roofTex = slotTexture(kSlotRoof);
    // The wall texture follows the height of the dormer's base: below gDouHeight it takes the
    // outer wall slot, otherwise the upper wall slot.
    const int16_t wallTex = slotTexture(B < gDouHeight ? kSlotOuterWall : kSlotUpperWall);
    // This branch comes after the pitch, plane and depth checks, so a dormer from the part file
    // must pass them too, although its shape does not use the sizes.
    if (rec->DoumaType == 2) {
        doumaPart(*b, plane);
        return;
    }
    const int32_t top = toLong(rise), half = toLong(double(w) / 2);
    vb::Array<PlanPoint3> p(H < 1 ? 5 : 9);
    p[0] = {w, 0, 0};
    p[1] = {0, 0, 0};
    p[2] = {0, 0, D};
    p[3] = {w, 0, D};
    // Without wall height there are no cheeks: each roof side shrinks to a triangle from the ridge
    // to one front corner, and the front is a plain gable triangle.
    if (H < 1) {
        p[4] = {half, top, 0};
        p[5] = {half, top, D};
        const vb::Array<TDVertex> v = place(p, *b, B);
        finish(TDModule::AddTriangleFace(v, 5, 4, 1, roofTex), roofTex, Fit::Roof, node, kMarkDoumaRoof, 0);
        finish(TDModule::AddTriangleFace(v, 4, 5, 0, roofTex), roofTex, Fit::Roof, node, kMarkDoumaRoof, 1);
        const int32_t gable = finish(TDModule::AddTriangleFace(v, 0, 1, 4, wallTex), wallTex, Fit::Wall, node,
                                     kMarkDoumaWall, 2);
        // The same triangle is added a second time under its own part number and attached to the
        // first as its sub face, so the two can be told apart by their marks.
        const int32_t sub = finish(TDModule::AddTriangleFace(v, 0, 1, 4, wallTex), wallTex, Fit::Wall, node,
                                   kMarkDoumaWall, 3);
        TDModule::AttachSubFace(gable, sub);
        return;
    }
    // G is the depth at which the top of the side walls meets the roof, the share H / (H + R) of
    // D. In the example above k is 2, so walls 600 high run back 1200 while the ridge runs back
    // 2000.
    const int32_t G = toLong(double(k) * H);
    p[4] = {w, H, 0};
    p[5] = {0, H, 0};
    p[6] = {0, H, G};
    p[7] = {w, H, G};
    p[8] = {half, top, 0};
    p[9] = {half, top, D};
    const vb::Array<TDVertex> v = place(p, *b, B);
    // The part numbers 0 to 5 belong to the key under which a face's texture edits are kept, so
    // reordering or renumbering these calls would move saved edits to other faces.
    finish(TDModule::AddTriangleFace(v, 6, 5, 1, wallTex), wallTex, Fit::Wall, node, kMarkDoumaWall, 0);
    finish(TDModule::AddQuadFace(v, 5, 6, 9, 8, roofTex, 0), roofTex, Fit::Roof, node, kMarkDoumaRoof, 1);
    finish(TDModule::AddTriangleFace(v, 4, 7, 0, wallTex), wallTex, Fit::Wall, node, kMarkDoumaWall, 2);
    finish(TDModule::AddQuadFace(v, 7, 4, 8, 9, roofTex, 0), roofTex, Fit::Roof, node, kMarkDoumaRoof, 3);
    // The front runs round both lower corners, the two wall tops and the ridge end, and is added
    // twice like the gable above.
    const int32_t front = finish(TDModule::AddPentagonFace(v, 0, 1, 5, 8, 4, wallTex), wallTex, Fit::Wall, node,
                                 kMarkDoumaWall, 4);
    const int32_t sub = finish(TDModule::AddPentagonFace(v, 0, 1, 5, 8, 4, wallTex), wallTex, Fit::Wall, node,
                               kMarkDoumaWall, 5);
    TDModule::AttachSubFace(front, sub);
}

// Builds a square shaft of side a with its flue opening drawn on the top. The flue is inset by q,
// a quarter of the side in whole numbers: a side of 600 gives q = 150 and an opening 300 wide.
void MakeEntotu3D(int16_t node)
{
    const DrawNode* d = gDrawNode.find(node);
    const EntotuRec* rec = d && d->RecIndex >= 0 ? gEntotuRec.find(d->RecIndex) : nullptr;
    if (!rec)
        return;
    const std::optional<BaseLine> b = baseLineOf(*d);
    if (!b)
        return;
    const bool onRoof = gNoTateguModel != 0;   // "-abo"
    int16_t plane = -1;
    if (onRoof) {
        // The roof is looked for at the midpoint of the base line only, so a chimney whose
        // midpoint has no roof over it is left out in this mode.
        plane = FindUpperYaneAt(b->mid, CommonETCModule::GetObjectStorey(node));
        if (plane < 0)
            return;
    }
    const int32_t a = rec->Size, T = rec->Height, q = a / 4;
    vb::Array<PlanPoint3> p(11);
    // The corner order sets the numbering the faces rely on: 0 to 3 at the foot, 4 to 7 straight
    // above them, and 8 to 11 for the flue.
    const int32_t corners[4][2] = {{0, 0}, {0, a}, {a, a}, {a, 0}};
    for (int i = 0; i < 4; ++i) {
        p[i] = {corners[i][0], 0, corners[i][1]};
        p[4 + i] = {corners[i][0], T, corners[i][1]};
    }
    p[8] = {q, T, q};
    p[9] = {q, T, a - q};
    p[10] = {a - q, T, a - q};
    p[11] = {a - q, T, q};
    vb::Array<TDVertex> v = place(p, *b, 0);
    // Only the four foot corners move, each to the roof's height at its own position, so the walls
    // follow the slope. This has to come after place, since the lookup needs plan coordinates. The
    // top stays at T above height zero, not above the roof.
    if (onRoof) {
        const DrawNode* pd = gDrawNode.find(plane);
        const YanePlaneRec* pr = pd ? gYaneRec.find(pd->RecIndex) : nullptr;
        const double pitch = pr ? pr->Pitch : 0;
        for (int i = 0; i < 4; ++i)
            v[i].Height = toLong(gYaneAtumi * std::sqrt(pitch * pitch + 1) +
                                 CommonETCModule::GetRoofHeightAt({v[i].X, v[i].Y}, plane));
    }
    const int16_t tex = slotTexture(kSlotOuterWall);
    finish(TDModule::AddQuadFace(v, 5, 4, 0, 1, tex, 0), tex, Fit::Wall, node, kMarkEntotu, 0);
    finish(TDModule::AddQuadFace(v, 6, 5, 1, 2, tex, 0), tex, Fit::Wall, node, kMarkEntotu, 1);
    finish(TDModule::AddQuadFace(v, 7, 6, 2, 3, tex, 0), tex, Fit::Wall, node, kMarkEntotu, 2);
    finish(TDModule::AddQuadFace(v, 4, 7, 3, 0, tex, 0), tex, Fit::Wall, node, kMarkEntotu, 3);
    const int32_t top = finish(TDModule::AddQuadFace(v, 7, 4, 5, 6, tex, 0), tex, Fit::Wall, node, kMarkEntotu, 4);
    // The flue lies in the same plane as the top, so it is attached as a sub face of it, and it
    // keeps its texture unfitted.
    const int32_t flue = finish(TDModule::AddQuadFace(v, 8, 9, 10, 11, tex, 0), tex, Fit::None, node, kMarkEntotu, 5);
    TDModule::AttachSubFace(top, flue);
}

// Lays one rectangle on the roof slope. The window length n is measured along the slope and is
// split into plan depth and rise: at pitch 0.75 the slope factor is 1.25, so a length of 1000
// gives a depth of 800 and a rise of 600.
void MakeRoofWindow3D(int16_t node)
{
    const DrawNode* d = gDrawNode.find(node);
    const int16_t r = d ? d->RecIndex : int16_t(-1);
    const RoofWindRec* rec = r >= 0 ? gRoofWindRec.find(r) : nullptr;
    if (!rec)
        return;
    const std::optional<BaseLine> b = baseLineOf(*d);
    if (!b)
        return;
    const double t = rec->Single1;                          // YaneKoubai
    const int32_t w = rec->Value1, n = rec->Value2;         // MadoWidth, MadoLength
    const double slope = std::sqrt(t * t + 1);
    const int32_t a = toLong(n / slope), rise = toLong(t * n / slope);
    const RoofWindTextRec* text = gRoofWindText.find(r);
    if (text && text->Value1 == 2)                          // MadoTextType
        return;
    // The window hangs under its roof plane's face: without one it is left out,
    // also when the face is not one of this model's.
    const int16_t plane = roofPlaneOf(rec->Value3);         // YaneNode
    if (plane < 0)
        return;
    const int32_t roofFace = gYaneRec[gDrawNode[plane].RecIndex].Value4;   // Face3D
    // Only a face between gTDRenderFirst and gTDFaceCount can be the parent; an index outside that
    // range would attach the window to something that is not part of the current model.
    if (roofFace == -1 || roofFace < gTDRenderFirst || roofFace >= gTDFaceCount)
        return;
    // Multiplying the thickness by the slope factor turns a measure square to the roof into a
    // vertical one, which puts the window on the top surface: 200 at pitch 0.75 becomes 250.
    const int32_t B = toLong(gYaneAtumi * slope + GetYanePlaneHeightAt(plane, b->mid));
    vb::Array<PlanPoint3> p(3);
    p[0] = {0, 0, 0};
    p[1] = {0, rise, a};
    p[2] = {w, rise, a};
    p[3] = {w, 0, 0};
    const vb::Array<TDVertex> v = place(p, *b, B);
    const int16_t tex = slotTexture(kSlotRoofWindow);
    const int32_t face = TDModule::AddQuadFace(v, 3, 0, 1, 2, tex, 0);
    // The flag is added to those already set, so whatever AddQuadFace stored stays in place.
    gTDFace[face].Flags = int16_t(gTDFace[face].Flags | kFaceHole);
    // The texture is sized to the window itself, with the slope length n rather than the plan
    // depth a, since the face is measured along the slope.
    TDModule::SetFaceTextureSize(face, w, n);
    TDMarkModule::ApplyFaceMark(node, kMarkRoofWindow, 0, face);
    TDModule::AttachSubFace(roofFace, face);
}

} // namespace YaneModule
