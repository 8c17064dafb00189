// The per-pixel part of a face's span: the point lights' shade, and the
// environment picture reflected on specular faces, blended over the row.
#include <cmath>

#include "elements/fittings/tategu_module.h"
#include "model3d/render/point_lights.h"
#include "model3d/render/render_math.h"
#include "model3d/render/render_state.h"
#include "model3d/store/env_map.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/fitting_marks.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/texture_maps.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "platform/sys/rastel_loader.h"

namespace TDX3Module {

namespace {

// Components run plan X, height, plan Y, matching the order in which the camera's X, Height and Y
// are added to the surface point further down.
struct Vec {
    double x = 0, y = 0, z = 0;
};

Vec edgeNormal(int32_t e, int16_t row)
{
    const TDEdge& E = gTDEdge[e];
    const TDEdgeShade& S = gTDEdgeShade[e];
    const double span = double(E.DnY) - E.UpY;
    const double t = span != 0 ? (row + 0.5 - E.UpY) / span : 0;
    Vec n{S.UpNormal[0] + t * (double(S.DnNormal[0]) - S.UpNormal[0]),
          S.UpNormal[1] + t * (double(S.DnNormal[1]) - S.UpNormal[1]),
          S.UpNormal[2] + t * (double(S.DnNormal[2]) - S.UpNormal[2])};
    const double k = CommonModule::FastInvHypot3(float(n.x), float(n.y), float(n.z));
    return {n.x * k, n.y * k, n.z * k};
}

// The row the blend goes over, cell 0 at column 0.
uint32_t* destinationRow(const TDModule::BandRows& R, int32_t& cells)
{
    // Cleared first, so each null return also reports zero cells.
    cells = 0;
    // Anti-aliasing is tested before the DIB mode, so its rows win when both are on. The count
    // returned in each case runs to the end of the buffer, not of the row; callers must limit the
    // columns themselves.
    if (gTDAntiAlias != 0) {
        const int64_t n = int64_t(R.antiAliasRows->size()) - R.antiAliasOffset;
        if (n <= 0 || R.antiAliasOffset < 0)
            return nullptr;
        cells = int32_t(n);
        return R.antiAliasRows->data() + R.antiAliasOffset;
    }
    if (gTDDibMode != 0) {
        if (!R.dibBits || R.rowOffset < 0)
            return nullptr;
        // Here the offset and size are in bytes, unlike the two vector cases, which count pixels:
        // 4096 bytes with an offset of 1024 leave 768 cells.
        const int64_t n = (R.dibBytes - R.rowOffset) / 4;
        if (n <= 0)
            return nullptr;
        cells = int32_t(n);
        return reinterpret_cast<uint32_t*>(R.dibBits + R.rowOffset);
    }
    const int64_t n = int64_t(R.bandPixels->size()) - R.rowOffset;
    if (n <= 0 || R.rowOffset < 0)
        return nullptr;
    cells = int32_t(n);
    return R.bandPixels->data() + R.rowOffset;
}

// A true modulo: pictures narrower than 2:1 need more than one wrap.
int32_t wrap(int64_t v, int32_t n) { return int32_t(((v % n) + n) % n); }

} // namespace

namespace {

// The width and height must be non-zero because the texel lookup takes a modulo by them.
bool envPictureOn() { return gEnvMapOff == 0 && gEnvWidth != 0 && gEnvHeight != 0 && !gEnvPixels.empty(); }
bool pointLightsOn() { return gPointLightsOn != 0 && gLightCount > 0; }

// A face showing a fitting with glass or paper in it (the windows, the
// glazed sliding and entrance doors), through which lamps inside are seen.
bool glazedFace(const TDFace& F)
{
    // Follows the face's mark to its owner node and on to the fitting record; a missing link at
    // any stage means the face is not glazed.
    const FaceMarkRec* m = gFaceMarks.find(F.Mark);
    if (!m || m->inUse == 0 || (m->markType != kOpeningMark && m->markType != kLeafMark))
        return false;
    const DrawNode* d = gDrawNode.find(m->owner);
    if (!d || !IsKindOf(*d, ObjKind::Tategu))
        return false;
    const TateguRec* r = gTateguRec.find(d->RecIndex);
    if (!r)
        return false;
    using namespace TateguModule;
    switch (r->TypeCode) {
    case Hikichigai:
    case HikichigaiSyouji:
    case Demado:
    case CornerDemado:
    case GenkanHikido:
    case HikichigaiDo:
    case FixMado:
    case HirakiMado:
    case AgesageMado:
    case JalousieMado:
        return true;
    default:
        return false;
    }
}

// Lamp light seen through a pane, warm against the night.
constexpr double kGlowColour[3] = {1.15, 0.9, 0.55};   // red, green, blue

// Tints the pane's texel by the share t of lamp light through it and adds
// that light to its shade; the night's factor does not dim it.
void glowPane(uint32_t& texel, int16_t& shade, double t)
{
    // The pane's picture keeps its light and dark, in the lamp's colour.
    const double grey = (double((texel >> 16) & 0xFF) + double((texel >> 8) & 0xFF) + double(texel & 0xFF)) / 3;
    // The top byte is carried over unchanged; only the three colour bytes are mixed.
    uint32_t out = texel & 0xFF000000u;
    for (int k = 0; k < 3; ++k) {
        const int s = 16 - 8 * k;
        // At t = 0 the channel stays as it was; at t = 1 only the coloured grey remains, so a grey
        // of 100 becomes 115, 90, 55.
        const double v = double((texel >> s) & 0xFF) * (1 - t) + grey * kGlowColour[k] * t;
        out |= uint32_t(std::clamp(std::nearbyint(v), 0.0, 255.0)) << s;
    }
    texel = out;
    // Full glow adds 1024. The clamp keeps a bright shade from wrapping negative: 32000 + 1024 is
    // stored as 32767.
    shade = int16_t(std::clamp(std::nearbyint(double(shade) + t * 1024), double(INT16_MIN), double(INT16_MAX)));
}

// Whether the eye stands in a room of the plan, between its storey's floor
// and the next storey's: fixed for a render before its bands start.
bool gEyeInRoom = false;

} // namespace

// Works out gEyeInRoom, which DrawEnvMappedFace reads for every glazed face, so it has to run
// again whenever the camera or the plan changes and before any rows are drawn.
void PreparePaneGlow()
{
    // Reset before the early return below, so an unusable eye position counts as outside and
    // leaves the glow possible.
    gEyeInRoom = false;
    // The eye stands the eye distance back from the camera point.
    const double e = gTDEyeDistance, cp = std::cos(gTDViewPitch);
    const double ex = gTDCameraX - e * cp * std::sin(gTDViewAngle);
    const double ey = gTDCameraY + e * cp * std::cos(gTDViewAngle);
    const double eh = gTDCameraHeight + e * std::sin(gTDViewPitch);
    // Keeps the rounded values within 32 bits; written as a negated test so that NaN is turned
    // away too.
    if (!(std::fabs(ex) < 1e9 && std::fabs(ey) < 1e9 && std::fabs(eh) < 1e9))
        return;
    const PlanPoint p{int32_t(std::lround(ex)), int32_t(std::lround(ey))};
    const int32_t h = int32_t(std::lround(eh));
    for (int16_t s = 1; s <= 3 && !gEyeInRoom; ++s) {
        const int32_t floor = CommonETCModule::GetFloorLevel(int16_t(s - 1));
        // The third storey has no floor above it to ask for, so its top comes from its own height.
        const int32_t top = s < 3 ? CommonETCModule::GetFloorLevel(s) : floor + CommonETCModule::GetStoreyHeight(3);
        // The range is half open: with floors at 500 and 3400, an eye at exactly 3400 belongs to
        // the upper storey only.
        if (h >= floor && h < top && KaidanModule::FindRoomAt(p, s, -1, 0) >= 0)
            gEyeInRoom = true;
    }
}

bool EnvOrLightsOn() { return envPictureOn() || pointLightsOn(); }

// Handles one face on one row, between the edges left and right. It reads the face and depth rows,
// so both must already be filled for this row. Lamp light goes straight into the shade row pixel
// by pixel, while reflections are gathered in a buffer and blended over the picture in one call at
// the end. The edge indices matter only for smooth faces; flat ones use the plane's normal.
void DrawEnvMappedFace(TDModule::BandRows& R, int32_t face, int16_t row, int32_t left, int32_t right, float leftEdgeX,
                       float rightEdgeX)
{
    const TDFace& F = gTDFace[face];
    const int16_t m = F.Texture;
    const MapAttrRec* A = gTDMapAttr.find(m);
    // A missing record gives no flags, so env can be true only when A is non-null; the later read
    // of A->fade_power depends on that.
    const int16_t attrFlags = A ? A->flags : 0;
    const bool env = (attrFlags & MAT_SPECULAR) && envPictureOn();
    const bool lights = pointLightsOn();
    if (!env && !lights)
        return;
    const bool smooth = F.NormalFlag != 0;
    const TDRenderViewRec& rv = gTDRenderView;
    // Night takes the daylight away, so lit panes stand out by as much.
    const double daylight = std::clamp(double(gAmbientFactor), 0.0, 1.0);
    const double dark = 1 - daylight;
    const bool glazed = lights && glazedFace(F);
    // The glow is the lit house seen from outside; from a room its glass
    // shows what lies beyond it.
    int32_t paneCells = 0;
    // A null pointer here is what switches the glow off for the whole span.
    uint32_t* panes = glazed && dark > 0 && !gEyeInRoom ? destinationRow(R, paneCells) : nullptr;
    // Taken off the lamp sum on glazed pixels. With daylight 0.5 and ambient 300 it is 150, so a
    // shade of 800 and a sum of 400 give 400 + 250 = 650.
    const double paneAmbient = A ? std::nearbyint(daylight * A->ambient) : 0;

    vb::Array<int32_t>& faceRow = *R.faceRow;
    vb::Array<int16_t>& shadeRow = *R.shadeRow;
    const double leftX = leftEdgeX, rightX = rightEdgeX;
    int32_t xL = TDRender::truncLong(leftX + 0.5), xR = TDRender::truncLong(rightX + 0.5);
    // Clipping to the view also bounds the index into the blend buffer, which ends at rv.x2.
    xL = std::max<int32_t>(xL, rv.x1);
    xR = std::min<int32_t>(xR, rv.x2);
    // xR is inclusive, so a span that comes down to a single column is left as it is.
    if (xR - xL < 1)
        return;

    Vec nL, nR;
    if (smooth) {
        nL = edgeNormal(left, row);
        nR = edgeNormal(right, row);
    } else {
        nL = nR = {F.Plane[0], F.Plane[1], F.Plane[2]};
    }
    Vec dn;
    // With both edges at the same x the step stays zero instead of dividing by zero.
    if (rightX != leftX)
        dn = {(nR.x - nL.x) / (rightX - leftX), (nR.y - nL.y) / (rightX - leftX), (nR.z - nL.z) / (rightX - leftX)};
    // Distance from the true left edge to the first pixel centre after clipping, so a clipped span
    // starts with the right normal: from 10.2 clipped to column 50 it is 40.3.
    const double t0 = xL + 0.5 - leftX;
    Vec run{nL.x + dn.x * t0, nL.y + dn.y * t0, nL.z + dn.z * t0};

    std::vector<uint32_t> blend;
    uint8_t baseAlpha = 0;
    if (env) {
        // Indexed by absolute column. Pixels where another face shows, or whose lookup fails, keep
        // 0 and so a zero alpha.
        blend.assign(std::size_t(rv.x2) + 1, 0u);
        baseAlpha = uint8_t(std::clamp(std::trunc(double(A->fade_power) * 100), 0.0, 255.0));
    }

    const double cy = gTDCosYaw, sy = gTDSinYaw, cp = gTDCosPitch, sp = gTDSinPitch;
    double px = xL + 0.5 - rv.cx;
    const double py = rv.cy - (row + 0.5);
    const double f = rv.scale;
    // The viewing ray through the pixel, turned by pitch and yaw into world axes. One column to
    // the right adds (cy, 0, sy), which is why the loop never touches r.y.
    Vec r{px * cy + py * sp * sy + f * cp * sy, py * cp - f * sp, px * sy - py * sp * cy - f * cp * cy};
    Vec n = nL;
    int32_t ue = 0;   // kept from the last pixel when a direction has no azimuth

    for (int32_t x = xL; x <= xR; ++x) {
        const int32_t* fr = faceRow.find(x);
        // Only pixels where this face is the visible one are worked on; the steps at the loop's
        // end still run for the others, to keep ray and normal in line with x.
        if (fr && *fr == face) {
            // A flat face without reflection keeps n = nL, the plane's normal.
            if (smooth || env) {
                const double k = CommonModule::FastInvHypot3(float(run.x), float(run.y), float(run.z));
                n = {run.x * k, run.y * k, run.z * k};
            }
            // Rotation keeps length, so the unrotated components serve for r as well. V is the
            // unit vector from the surface back to the eye.
            const double len = std::sqrt(px * px + py * py + f * f);
            const Vec V = len > 0 ? Vec{-r.x / len, -r.y / len, -r.z / len} : Vec{};
            if (lights) {
                // A return inside this step skips only the lamp light of this pixel; the
                // reflection below is still computed.
                TDRender::guardedStep([&] {
                    const int32_t* depth = R.depthRow->find(x);
                    int16_t* shade = shadeRow.find(x);
                    if (!depth || !shade || f == 0)
                        return;
                    const double d = float(*depth);
                    // Scales pixel offsets to distances at this depth: px = 200, f = 800 and d =
                    // 4000 give s = 5 and X = 1000.
                    const double s = d / f;
                    // Depth is measured from the eye, while the camera point lies the eye distance
                    // ahead of it, hence the subtraction in Z.
                    const double X = px * s, Y = py * s, Z = d - gTDEyeDistance;
                    const float P[3] = {float(X * cy + Y * sp * sy + Z * cp * sy + gTDCameraX),
                                        float(Y * cp - Z * sp + gTDCameraHeight),
                                        float(X * sy - Y * sp * cy - Z * cp * cy + gTDCameraY)};
                    const float N[3] = {float(n.x), float(n.y), float(n.z)};
                    int32_t sum;
                    if (!(attrFlags & MAT_SPECULAR)) {
                        sum = TDX5Module::LightAtPoint(face, P, N, m);
                    } else {
                        const float v[3] = {float(V.x), float(V.y), float(V.z)};
                        sum = TDX5Module::LightAtPointN(face, P, N, m, v);
                    }
                    // Glass keeps the daylight its span has, dimmed by the
                    // night, and takes the lamps' light on top: switching the
                    // lights on by day leaves it as it was.
                    if (glazed)
                        sum = TDRender::roundLong(double(*shade) * daylight + (double(sum) - paneAmbient));
                    // A sum outside 16 bits is dropped and the pixel keeps its former shade.
                    if (sum >= INT16_MIN && sum <= INT16_MAX)
                        *shade = int16_t(sum);
                    if (panes && x >= 0 && x < paneCells) {
                        const float v[3] = {float(V.x), float(V.y), float(V.z)};
                        // The share grows with the darkness and is capped at 1, as glowPane mixes
                        // by t and 1 - t.
                        const double t = std::min(1.0, dark * TDX5Module::LightBehindPane(P, N, v));
                        if (t > 0)
                            glowPane(panes[x], *shade, t);
                    }
                });
            }
            if (env) {
                TDRender::guardedStep([&] {
                    const double c = V.x * n.x + V.y * n.y + V.z * n.z;
                    // The view direction mirrored about the normal. Inside this step the name R
                    // hides the BandRows parameter.
                    const Vec R{2 * c * n.x - V.x, 2 * c * n.y - V.y, 2 * c * n.z - V.z};
                    // Reflection strengthens towards grazing angles: with a base of 25, alpha is
                    // 25 face on (c = 1), 27.5 at c = 0.5 and 65 at c = 0. A normal turned away
                    // from the eye can exceed 255, hence the clamp.
                    double alpha = std::pow(1 - c, 4) * 40 + baseAlpha;
                    alpha = std::clamp(alpha, 0.0, 255.0);
                    const float hz = CommonModule::FastHypot(float(R.x), float(R.z));
                    const auto el = EnvMapAtan(float(-R.y), hz);
                    if (!el)
                        return;
                    const int32_t ve = *el + gEnvQuarterTurn;
                    if (R.z > 0) {
                        if (const auto az = EnvMapAtan(float(R.x), float(R.z)))
                            ue = gEnvFullTurn - *az;
                    } else if (const auto az = EnvMapAtan(float(R.x), float(R.z))) {
                        ue = *az + gEnvHalfTurn;
                    }
                    const int32_t W = gEnvWidth, H = gEnvHeight;
                    // There are 32 angle units to a texel: ue = 100 is texel 3, and its low five
                    // bits give the fraction 4 / 32 = 0.125.
                    const int32_t u = wrap(ue / 32, W), v = wrap(ve / 32, H);
                    // The neighbour past the last column or row is the first one, so the picture
                    // joins up at its edges.
                    const int32_t uNext = u + 1 >= W ? 0 : u + 1, vNext = v + 1 >= H ? 0 : v + 1;
                    const uint32_t* pA = gEnvPixels.find(int64_t(v) * W + u);
                    const uint32_t* pB = gEnvPixels.find(int64_t(v) * W + uNext);
                    const uint32_t* pC = gEnvPixels.find(int64_t(vNext) * W + u);
                    const uint32_t* pD = gEnvPixels.find(int64_t(vNext) * W + uNext);
                    uint32_t* out = x < int32_t(blend.size()) && x >= 0 ? &blend[std::size_t(x)] : nullptr;
                    if (!pA || !pB || !pC || !pD || !out)
                        return;
                    const double fu = double(ue & 31) / 32, fv = double(ve & 31) / 32;
                    uint32_t texel = 0;
                    for (int k = 0; k < 3; ++k) {
                        auto ch = [k](uint32_t p) { return double((p >> (8 * k)) & 0xFF); };
                        // Each channel is blended on its own, along u on both rows and then along
                        // v: 100 and 116 at fu = 0.125 give 102.
                        const double top = std::nearbyint(ch(*pA) + (ch(*pB) - ch(*pA)) * fu);
                        const double bottom = std::nearbyint(ch(*pC) + (ch(*pD) - ch(*pC)) * fu);
                        const double o = std::clamp(std::nearbyint(top + (bottom - top) * fv), 0.0, 255.0);
                        texel |= uint32_t(o) << (8 * k);
                    }
                    *out = texel | uint32_t(alpha) << 24;
                });
            }
        }
        r.x += cy;
        r.z += sy;
        run.x += dn.x;
        run.y += dn.y;
        run.z += dn.z;
        px += 1;
    }

    // Runs after the whole loop, so reflections lie over any pane glow already written to the same
    // row. The smaller of the two cell counts is passed, as the picture row and the buffer can
    // differ in length.
    if (env && xL < xR) {
        int32_t cells = 0;
        if (uint32_t* dest = destinationRow(R, cells))
            platform::rastel::AlphaBlending(int16_t(xL), int16_t(xR), blend.data(), dest,
                                            std::min<int32_t>(cells, int32_t(blend.size())));
    }
}

} // namespace TDX3Module
