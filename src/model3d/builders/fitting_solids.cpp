/*
 * Builds the small solids that fittings add to an outer wall face. Each builder fills a Solid with
 * local points, calls place once to turn and move them, then adds faces by point number and marks
 * them with owner, category and serial. Bays are marked with the owner stored in their record, the
 * other solids with the node passed in. The shared switch gNoTateguModel thins or flattens all but
 * the grille, yet a face that remains keeps the serial it has in the full solid. A fitting shorter
 * than 1 adds nothing.
 */
#include "model3d/builders/fitting_solids.h"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "elements/structure/roofs/yane_module.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/material_categories.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/texture_maps.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"

namespace Make3DModule {

namespace {

constexpr int16_t kGlazing = 20, kBottom = 12, kBayRoof = 26, kCanopy = 22, kStormBox = 23, kRollerBox = 24,
                  kGrille = 45;

// A slot missing from the texture table is registered under an empty name, so callers get an id in
// that case too.
int16_t slotMap(int16_t slot)
{
    const QString* name = gTextureTable.find(slot);
    return TDModule::RegisterTextureMap(name ? *name : QString(), QString(), 0);
}

// Local points of one solid, placed along a-b at origin and base.
class Solid {
public:
    // vb::Array takes its highest index, not its length: Solid s(13) holds the points 0 to 12.
    explicit Solid(int n) : local_(n - 1) {}
    PlanPoint3& operator[](int i) { return local_[i]; }
    int size() const { return local_.ubound() + 1; }

    // Turns local_ in place and then fills pts_, so the local points must be complete before the
    // call, and a second call would turn them twice. Faces read pts_, so they can only be added
    // afterwards. a and b give the direction alone; origin gives the position, its plan y becoming
    // the model's z. The division by L relies on the builders having returned for L below 1.
    void place(PlanPoint a, PlanPoint b, PlanPoint origin, int32_t base)
    {
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
        const double L = std::hypot(dx, dy);
        YaneModule::RotatePointsY(local_, int16_t(size()), -dy / L, dx / L);
        pts_.redim(size() - 1);
        for (int i = 0; i < size(); ++i)
            pts_[i] = {local_[i].x + origin.x, local_[i].y + base, local_[i].z + origin.y};
    }
    int32_t quad(int i0, int i1, int i2, int i3, int16_t texture)
    {
        return TDModule::AddQuadFace(pts_, int16_t(i0), int16_t(i1), int16_t(i2), int16_t(i3), texture, 0);
    }
    int32_t triangle(int i0, int i1, int i2, int16_t texture)
    {
        return TDModule::AddTriangleFace(pts_, int16_t(i0), int16_t(i1), int16_t(i2), texture);
    }
    // The order of the indices decides which way the face turns; undersides are therefore listed
    // backwards through their ring.
    int32_t polygon(const std::vector<int>& order, int16_t texture)
    {
        vb::Array<int16_t> idx(int32_t(order.size()) - 1);
        for (std::size_t k = 0; k < order.size(); ++k)
            idx[int32_t(k)] = int16_t(order[k]);
        return TDModule::AddPolygonFace(pts_, idx, int16_t(order.size()), texture);
    }
    const vb::Array<TDVertex>& points() const { return pts_; }

private:
    vb::Array<PlanPoint3> local_;
    vb::Array<TDVertex> pts_;
};

void mark(int16_t owner, int16_t type, int32_t serial, int32_t face)
{
    TDMarkModule::ApplyFaceMark(owner, type, int16_t(serial), face);
}

void sized(int32_t face, int32_t w, int32_t h)
{
    TDModule::SetFaceTextureSize(face, w, h);
}

// The bay's hole in the wall face: no mark, a sub-face of the wall face.
void bayOpening(Solid& s, int i0, int i1, int i2, int i3, int32_t wallFace)
{
    if (wallFace < 0)
        return;
    const int32_t f = s.quad(i0, i1, i2, i3, TDModule::RegisterTextureMap(QStringLiteral("建具\\開口.bmp"), QString(), 0));
    // Or-ed in so that flags already on the new face stay.
    gTDFace[f].Flags = int16_t(gTDFace[f].Flags | 0x10);
    TDModule::AttachSubFace(wallFace, f);
}

// Null when the node or its record is missing, so a record found also proves that the node exists.
// MakeAmado3D relies on this when it reads the node's Code.
const TateguRec* recordOfNode(int16_t node)
{
    const DrawNode* d = gDrawNode.find(node);
    return d ? gTateguRec.find(d->RecIndex) : nullptr;
}

} // namespace

// Points come in rings: foot, head at H, eaves at H and the roof edge above, followed by one or
// two top points on the wall in every shape but the box. A face finds its corners by adding the
// ring's offset to the same position.
void MakeTategu3D(int16_t rec, PlanPoint a, PlanPoint b, PlanPoint origin, int32_t base, int16_t texture,
                  int32_t wallFace)
{
    const TateguRec* r = gTateguRec.find(rec);
    if (!r)
        return;
    const double L = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    if (L < 1)
        return;
    const int32_t H = r->Height;
    const int16_t owner = r->Owner;
    const bool abo = gNoTateguModel != 0;
    // The canopy widens the eaves by 100 and raises the roof; its option bit has no effect while
    // models are switched off.
    const bool canopy = (r->Options & 0x4) != 0 && !abo;
    const int32_t Lr = vb::CLng(L), half = vb::CLng(L / 2);
    const int16_t variant = r->PanelCount;
    if (variant == 1) {
        // Up to 600 the depth is half the length, which makes the tip a right angle: L = 500 gives
        // 250. Above 600 it is fixed at 500.
        const int32_t D = L > 600 ? 500 : int32_t(vb::CInt(L / 2));
        const int32_t e = canopy ? 100 : 10, top = canopy ? 370 : 270, o = canopy ? 100 : 0;
        Solid s(13);
        s[0] = {0, 0, 0}; s[1] = {half, 0, D}; s[2] = {Lr, 0, 0};
        s[3] = {0, H, 0}; s[4] = {half, H, D}; s[5] = {Lr, H, 0};
        s[6] = {-o, H, 0}; s[7] = {half, H, D + o}; s[8] = {vb::CLng(L + o), H, 0};
        s[9] = {-o, H + e, 0}; s[10] = {half, H + e, D + o}; s[11] = {vb::CLng(L + o), H + e, 0};
        s[12] = {half, H + top, 0};
        s.place(a, b, origin, base);
        // Slant length of one glazed side, used as its texture width: L = 800 gives the root of
        // 400 * 400 + 500 * 500, about 640.
        const int32_t side = vb::CLng(std::sqrt((L / 2) * (L / 2) + double(D) * D));
        int32_t f = s.quad(0, 1, 4, 3, texture);
        sized(f, side, H);
        mark(owner, kGlazing, 0, f);
        f = s.quad(1, 2, 5, 4, texture);
        sized(f, side, H);
        mark(owner, kGlazing, 1, f);
        mark(owner, kBottom, 2, s.triangle(2, 1, 0, slotMap(3)));
        // Serial 3 stays unused when the soffit is skipped, so the edge and roof faces keep 4 to 7
        // either way.
        if (!abo)
            mark(owner, kBayRoof, 3, s.triangle(6, 8, 7, slotMap(2)));
        mark(owner, kBayRoof, 4, s.quad(6, 7, 10, 9, slotMap(16)));
        mark(owner, kBayRoof, 5, s.quad(7, 8, 11, 10, slotMap(16)));
        mark(owner, kBayRoof, 6, s.triangle(9, 10, 12, slotMap(15)));
        mark(owner, kBayRoof, 7, s.triangle(10, 11, 12, slotMap(15)));
        // These four points have depth 0, so the hole lies in the wall plane.
        bayOpening(s, 0, 2, 5, 3, wallFace);
    } else if (variant == 2) {
        const int32_t o = canopy ? 100 : 0, d = canopy ? 500 : 400;
        // The roof falls from hi at the wall to lo at the front: from H + 325 to H + 100 with a
        // canopy, from H + 225 to H + 10 without.
        const int32_t hi = canopy ? H + 325 : H + 225, lo = canopy ? H + 100 : H + 10;
        Solid s(16);
        // Each ring runs wall, front, front, wall from a to b, so the side numbered k joins the
        // points k and k + 1.
        const int32_t xs[4] = {0, 0, Lr, Lr}, zs[4] = {0, 400, 400, 0};
        const int32_t rx[4] = {-o, -o, vb::CLng(L + o), vb::CLng(L + o)}, rz[4] = {0, d, d, 0};
        for (int k = 0; k < 4; ++k) {
            s[k] = {xs[k], 0, zs[k]};
            s[4 + k] = {xs[k], H, zs[k]};
            s[8 + k] = {rx[k], H, rz[k]};
        }
        s[12] = {-o, hi, 0};
        s[13] = {-o, lo, d};
        s[14] = {rx[2], lo, d};
        s[15] = {rx[3], hi, 0};
        s.place(a, b, origin, base);
        int32_t f = s.quad(0, 1, 5, 4, texture);
        sized(f, 400, H);
        mark(owner, kGlazing, 0, f);
        f = s.quad(1, 2, 6, 5, texture);
        // The texture width is cut down while the corner is rounded: L = 1819.6 gives 1819 here
        // and a corner at 1820.
        sized(f, int32_t(std::floor(L)), H);
        mark(owner, kGlazing, 1, f);
        f = s.quad(2, 3, 7, 6, texture);
        sized(f, 400, H);
        mark(owner, kGlazing, 2, f);
        mark(owner, kBottom, 3, s.quad(0, 3, 2, 1, slotMap(3)));
        if (!abo)
            mark(owner, kBayRoof, 4, s.quad(8, 11, 10, 9, slotMap(2)));
        mark(owner, kBayRoof, 5, s.quad(8, 9, 13, 12, slotMap(16)));
        mark(owner, kBayRoof, 6, s.quad(9, 10, 14, 13, slotMap(16)));
        mark(owner, kBayRoof, 7, s.quad(10, 11, 15, 14, slotMap(16)));
        mark(owner, kBayRoof, 8, s.quad(13, 14, 15, 12, slotMap(15)));
        bayOpening(s, 0, 3, 7, 4, wallFace);
    } else if (variant == 3 || variant == 7) {
        Solid s(18);
        // Each side goes 300 along and 300 out, hence its texture width of 424 (300 times root 2).
        // The front keeps L - 600, so 1200 for L = 1800.
        const int32_t xs[4] = {0, 300, vb::CLng(L - 300), Lr}, zs[4] = {0, 300, 300, 0};
        // The same outline moved out by 100. The slanted side then meets the wall 141 (100 times
        // root 2) before a, and the front corner moves 38 sideways and 92 outwards, from (300,
        // 300) to (262, 392).
        const int32_t cx[4] = {-141, 262, vb::CLng(L - 262), vb::CLng(L + 141)}, cz[4] = {0, 392, 392, 0};
        const int32_t rise = canopy ? H + 100 : H + 10, apex = canopy ? H + 325 : H + 235;
        for (int k = 0; k < 4; ++k) {
            s[k] = {xs[k], 0, zs[k]};
            s[4 + k] = {xs[k], H, zs[k]};
            s[8 + k] = canopy ? PlanPoint3{cx[k], H, cz[k]} : PlanPoint3{xs[k], H, zs[k]};
            s[12 + k] = {s[8 + k].x, rise, s[8 + k].z};
        }
        // The two ends of the ridge on the wall: for L = 1800 at 300 and 1500, or at 566 and 1234
        // with a canopy.
        s[16] = {canopy ? 566 : 300, apex, 0};
        s[17] = {canopy ? vb::CLng(L - 566) : vb::CLng(L - 300), apex, 0};
        s.place(a, b, origin, base);
        int32_t f = s.quad(0, 1, 5, 4, texture);
        sized(f, 424, H);
        mark(owner, kGlazing, 0, f);
        f = s.quad(1, 2, 6, 5, texture);
        sized(f, int32_t(std::floor(L - 600)), H);
        mark(owner, kGlazing, 1, f);
        f = s.quad(2, 3, 7, 6, texture);
        sized(f, 424, H);
        mark(owner, kGlazing, 2, f);
        mark(owner, kBottom, 3, s.quad(0, 3, 2, 1, slotMap(3)));
        if (!abo)
            mark(owner, kBayRoof, 4, s.quad(10, 9, 8, 11, slotMap(2)));
        for (int k = 0; k < 3; ++k)
            mark(owner, kBayRoof, 5 + k, s.quad(8 + k, 9 + k, 13 + k, 12 + k, slotMap(16)));
        mark(owner, kBayRoof, 8, s.triangle(12, 13, 16, slotMap(15)));
        mark(owner, kBayRoof, 9, s.quad(13, 14, 17, 16, slotMap(15)));
        mark(owner, kBayRoof, 10, s.triangle(14, 15, 17, slotMap(15)));
        bayOpening(s, 0, 3, 7, 4, wallFace);
    } else if (variant == 4) {
        // Radius of the circle through a and b that bulges 400 in the middle. L = 1600 gives
        // 3200000 / 3200 = 1000. The whole-number division drops the remainder, so computed end
        // points can miss the wall slightly.
        const int32_t R = int32_t(vb::CLng(L * L + 800.0 * 800.0) / 3200);
        // Half the angle of the arc. For L = 1600 it is about 53 degrees, whose sine 0.8 times the
        // radius 1000 gives back L / 2 = 800.
        const double t = 2 * std::atan(400 / (L / 2));
        std::vector<double> angles;
        // Steps of a third of t give seven angles; the 0.001 keeps the last one when the summed
        // steps overshoot t by rounding.
        for (double ang = -t; ang <= t + 0.001; ang += 2 * t / 6)
            angles.push_back(ang);
        const int n = int(angles.size());
        // Four rings and one top point: seven angles need 29 points. With more than 12 angles
        // nothing is built.
        if (4 * n + 1 > 51)
            return;
        Solid s(4 * n + 1);
        for (int i = 0; i < n; ++i)
            s[i] = {vb::CLng(std::sin(angles[i]) * R + L / 2), 0, vb::CLng(std::cos(angles[i]) * R - (R - 400))};
        // The ends are put exactly on the wall before the ring is copied up to H; set later, the
        // head ring would keep the computed ends.
        s[0] = {0, 0, 0};
        s[n - 1] = {Lr, 0, 0};
        for (int i = 0; i < n; ++i)
            s[n + i] = {s[i].x, H, s[i].z};
        // Radius and bulge grow by the same 100, so the eaves arc keeps the centre of the glass.
        const int32_t rr = canopy ? R + 100 : R, bulge = canopy ? 500 : 400;
        for (int i = 0; i < n; ++i)
            s[2 * n + i] = {vb::CLng(std::sin(angles[i]) * rr + L / 2), H,
                            vb::CLng(std::cos(angles[i]) * rr - (rr - bulge))};
        // With a canopy the wider arc stops short of the wall: for L = 1600 its last point would
        // be (1680, 60). Both ends are moved onto the wall, 100 past the fitting.
        s[2 * n] = {canopy ? -100 : 0, H, 0};
        s[3 * n - 1] = {canopy ? vb::CLng(L + 100) : Lr, H, 0};
        const int32_t rise = canopy ? H + 100 : H + 10;
        for (int i = 0; i < n; ++i)
            s[3 * n + i] = {s[2 * n + i].x, rise, s[2 * n + i].z};
        s[4 * n] = {half, canopy ? H + 325 : H + 235, 0};
        s.place(a, b, origin, base);
        const auto& P = s.points();
        for (int i = 0; i <= n - 2; ++i) {
            const int32_t f = s.quad(i, i + 1, n + i + 1, n + i, texture);
            sized(f, vb::CLng(std::hypot(double(P[i + 1].X) - P[i].X, double(P[i + 1].Y) - P[i].Y)), H);
            mark(owner, kGlazing, i, f);
        }
        std::vector<int> bottom, soffit;
        for (int i = n - 1; i >= 0; --i)
            bottom.push_back(i);
        for (int i = 3 * n - 1; i >= 2 * n; --i)
            soffit.push_back(i);
        mark(owner, kBottom, n - 1, s.polygon(bottom, slotMap(3)));
        if (!abo)
            mark(owner, kBottom, n, s.polygon(soffit, slotMap(3)));
        // Counts on from the soffit's n even when the soffit was skipped. With seven points the
        // glass has 0 to 5, bottom 6, soffit 7, edge 8 to 13 and roof 14 to 19.
        int32_t serial = n + 1;
        for (int j = 2 * n; j <= 3 * n - 2; ++j)
            mark(owner, kBayRoof, serial++, s.quad(j, j + 1, n + j + 1, n + j, slotMap(16)));
        for (int j = 3 * n; j <= 4 * n - 2; ++j)
            mark(owner, kBayRoof, serial++, s.triangle(j, j + 1, 4 * n, slotMap(15)));
        bayOpening(s, 0, n - 1, 2 * n - 1, n, wallFace);
    }
}

// A box bay whose corner end is cut at 45 degrees and gets neither glass nor roof edge. The wide
// eaves are used whatever the record's options say, and gNoTateguModel removes only the soffit.
void MakeCornerDemado3D(int16_t rec, PlanPoint a, PlanPoint b, PlanPoint origin, int32_t base, int16_t cornerFirst,
                        int16_t texture)
{
    const TateguRec* r = gTateguRec.find(rec);
    if (!r)
        return;
    const double L = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    if (L < 1)
        return;
    const int32_t H = r->Height, Lr = vb::CLng(L);
    const int16_t owner = r->Owner;
    const bool set = cornerFirst != 0;
    Solid s(16);
    if (set) {
        // The cut runs from (0, 0) to (-400, 400) and its eaves on to (-500, 500) along the same
        // line, so the overhang does not cross the cut.
        s[0] = {0, 0, 0}; s[1] = {-400, 0, 400}; s[2] = {Lr, 0, 400}; s[3] = {Lr, 0, 0};
        s[8] = {0, H, 0}; s[9] = {-500, H, 500}; s[10] = {vb::CLng(L + 100), H, 500}; s[11] = {vb::CLng(L + 100), H, 0};
        s[12] = {0, H + 325, 0}; s[13] = {-500, H + 100, 500};
        s[14] = {vb::CLng(L + 100), H + 100, 500}; s[15] = {vb::CLng(L + 100), H + 325, 0};
    } else {
        s[0] = {0, 0, 0}; s[1] = {0, 0, 400}; s[2] = {vb::CLng(L + 400), 0, 400}; s[3] = {Lr, 0, 0};
        s[8] = {-100, H, 0}; s[9] = {-100, H, 500}; s[10] = {vb::CLng(L + 500), H, 500}; s[11] = {Lr, H, 0};
        s[12] = {-100, H + 325, 0}; s[13] = {-100, H + 100, 500};
        s[14] = {vb::CLng(L + 500), H + 100, 500}; s[15] = {Lr, H + 325, 0};
    }
    for (int k = 0; k < 4; ++k)
        s[4 + k] = {s[k].x, H, s[k].z};
    s.place(a, b, origin, base);
    // The glazed side is the one away from the corner, at b when set and at a otherwise; it takes
    // serial 0 in both cases.
    int32_t f = set ? s.quad(2, 3, 7, 6, texture) : s.quad(0, 1, 5, 4, texture);
    sized(f, 400, H);
    mark(owner, kGlazing, 0, f);
    f = s.quad(1, 2, 6, 5, texture);
    // Includes the 400 by which the front passes the corner end: L = 1800 gives 2200.
    sized(f, int32_t(std::floor(L + 400)), H);
    mark(owner, kGlazing, 1, f);
    mark(owner, kBottom, 2, s.quad(0, 3, 2, 1, slotMap(3)));
    if (gNoTateguModel == 0)
        mark(owner, kBottom, 3, s.quad(10, 9, 8, 11, slotMap(2)));
    mark(owner, kBayRoof, 4, set ? s.quad(9, 10, 14, 13, slotMap(16)) : s.quad(8, 9, 13, 12, slotMap(16)));
    mark(owner, kBayRoof, 5, set ? s.quad(10, 11, 15, 14, slotMap(16)) : s.quad(9, 10, 14, 13, slotMap(16)));
    mark(owner, kBayRoof, 6, s.quad(13, 14, 15, 12, slotMap(15)));
}

void MakeHisasi3D(PlanPoint a, PlanPoint b, int32_t head, int16_t node)
{
    const double L = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    if (L < 1)
        return;
    const bool abo = gNoTateguModel != 0;
    // At depth 0 the solid folds onto the wall: the front covers 0 to 100 above the head and the
    // top, now upright, 100 to 200. The sides and soffit would have no area and are skipped.
    const int32_t D = abo ? 0 : 400, Lr = vb::CLng(L);
    Solid s(8);
    const int32_t xs[4] = {0, 0, Lr, Lr}, zs[4] = {0, D, D, 0}, hs[4] = {200, 100, 100, 200};
    for (int k = 0; k < 4; ++k) {
        s[k] = {xs[k], 0, zs[k]};
        s[4 + k] = {xs[k], hs[k], zs[k]};
    }
    s.place(a, b, a, head);
    int32_t f = 0;
    if (!abo) {
        f = s.quad(0, 1, 5, 4, slotMap(14));
        TDModule::FitFaceTextureY(f, 200);
        mark(node, kCanopy, 0, f);
    }
    f = s.quad(1, 2, 6, 5, slotMap(14));
    TDModule::FitFaceTextureY(f, 100);
    mark(node, kCanopy, 1, f);
    if (!abo) {
        f = s.quad(2, 3, 7, 6, slotMap(14));
        TDModule::FitFaceTextureY(f, 200);
        mark(node, kCanopy, 2, f);
        mark(node, kCanopy, 3, s.quad(0, 3, 2, 1, slotMap(2)));
    }
    mark(node, kCanopy, 4, s.quad(5, 6, 7, 4, slotMap(13)));
}

void MakeAmado3D(PlanPoint a, PlanPoint b, int32_t head, int16_t node, bool side)
{
    const DrawNode* d = gDrawNode.find(node);
    const TateguRec* r = recordOfNode(node);
    const double L = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    if (!r || L < 1)
        return;
    // Fewer than one leaf counts as one.
    const int16_t leaves = std::max<int16_t>(r->PanelCount, 1);
    // Width of one leaf: a fitting 1800 wide with two leaves gets a box of 900.
    const int32_t W = vb::CLng(double(r->Width) / leaves), H = r->Height;
    const bool abo = gNoTateguModel != 0;
    const int32_t D = abo ? 0 : 100;
    // An odd Code puts the box before a, an even one after b, and side swaps the two. With L =
    // 1700 and W = 900 it spans -900 to 0 or 1700 to 2600.
    const bool before = (d->Code & 1) == (side ? 0 : 1);
    const int32_t x0 = before ? -W : vb::CLng(L), x1 = before ? 0 : vb::CLng(W + L);
    Solid s(8);
    const int32_t xs[4] = {x0, x0, x1, x1}, zs[4] = {0, D, D, 0};
    for (int k = 0; k < 4; ++k) {
        s[k] = {xs[k], 0, zs[k]};
        s[4 + k] = {xs[k], H, zs[k]};
    }
    // head is the top of the opening, so the box starts one fitting height below it.
    s.place(a, b, a, head - H);
    int32_t f = s.quad(1, 2, 6, 5, slotMap(17));
    sized(f, W, H);
    mark(node, kStormBox, 1, f);
    if (abo)
        return;
    f = s.quad(0, 1, 5, 4, slotMap(18));
    TDModule::FitFaceTextureY(f, H);
    mark(node, kStormBox, 0, f);
    f = s.quad(2, 3, 7, 6, slotMap(18));
    TDModule::FitFaceTextureY(f, H);
    mark(node, kStormBox, 2, f);
    mark(node, kStormBox, 3, s.quad(0, 3, 2, 1, slotMap(18)));
    mark(node, kStormBox, 4, s.quad(5, 6, 7, 4, slotMap(18)));
}

void MakeShutterAmado3D(PlanPoint a, PlanPoint b, int32_t head, int16_t node)
{
    const TateguRec* r = recordOfNode(node);
    const double L = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    if (!r || L < 1)
        return;
    const bool abo = gNoTateguModel != 0;
    // At depth 0 only the front, 170 high, is drawn; unlike the canopy, the box then loses its top
    // as well.
    const int32_t D = abo ? 0 : 190, Lr = vb::CLng(L), H = r->Height;
    Solid s(8);
    const int32_t xs[4] = {0, 0, Lr, Lr}, zs[4] = {0, D, D, 0}, hs[4] = {200, 170, 170, 200};
    for (int k = 0; k < 4; ++k) {
        s[k] = {xs[k], 0, zs[k]};
        s[4 + k] = {xs[k], hs[k], zs[k]};
    }
    s.place(a, b, a, head);
    int32_t f = 0;
    if (!abo) {
        f = s.quad(0, 1, 5, 4, slotMap(20));
        TDModule::FitFaceTextureY(f, H);
        mark(node, kRollerBox, 0, f);
    }
    f = s.quad(1, 2, 6, 5, slotMap(20));
    TDModule::FitFaceTextureY(f, H);
    mark(node, kRollerBox, 1, f);
    if (abo)
        return;
    f = s.quad(2, 3, 7, 6, slotMap(20));
    TDModule::FitFaceTextureY(f, H);
    mark(node, kRollerBox, 2, f);
    mark(node, kRollerBox, 3, s.quad(0, 3, 2, 1, slotMap(20)));
    mark(node, kRollerBox, 4, s.quad(5, 6, 7, 4, slotMap(19)));
}

void MakeMenkousi3D(PlanPoint a, PlanPoint b, int32_t head, int16_t node)
{
    const TateguRec* r = recordOfNode(node);
    const double L = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    if (!r || L < 1)
        return;
    // The grille does not ask gNoTateguModel. For L = 800 it runs from -20 to 820, which makes W
    // 840.
    const int32_t H = r->Height, far = vb::CLng(L + 20), W = vb::CLng(L + 40);
    Solid s(8);
    // Here a ring stands upright: bottom, top, top, bottom. Points 0 to 3 lie at 50 and 4 to 7 at
    // 10, so the box is 40 deep.
    const int32_t xs[4] = {-20, -20, far, far}, hs[4] = {0, H, H, 0};
    for (int k = 0; k < 4; ++k) {
        s[k] = {xs[k], hs[k], 50};
        s[4 + k] = {xs[k], hs[k], 10};
    }
    s.place(a, b, a, head - H);
    // wide and tall pick the texture size; where one is false the depth of 40 stands in, so the
    // top gets W by 40 and a side 40 by H.
    struct Row {
        int i0, i1, i2, i3;
        int16_t slot;
        bool wide, tall;
    } rows[] = {{0, 3, 2, 1, 24, true, true},  {7, 4, 5, 6, 24, true, true},  {1, 2, 6, 5, 25, true, false},
                {0, 4, 7, 3, 25, true, false}, {0, 1, 5, 4, 25, false, true}, {3, 7, 6, 2, 25, false, true}};
    int16_t serial = 1;
    for (const Row& row : rows) {
        const int32_t f = s.quad(row.i0, row.i1, row.i2, row.i3, slotMap(row.slot));
        sized(f, row.wide ? W : 40, row.tall ? H : 40);
        mark(node, kGrille, serial++, f);
    }
}

} // namespace Make3DModule
