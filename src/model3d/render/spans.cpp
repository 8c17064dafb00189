// One span of a face on a scan line: the span block for the Rastel library in
// perspective and for the ground, the pixels themselves in parallel
// projection.
#include <atomic>
#include <cmath>
#include <immintrin.h>
#include <limits>

#include "model3d/render/render_math.h"
#include "model3d/render/render_state.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/td_mark_module.h"
#include "model3d/store/texture_maps.h"
#include "rastel/exact_div.h"
#include "platform/sys/rastel_loader.h"
#include "textures/ritumen_module.h"

namespace TDModule {

namespace {

using TDRender::truncLong;

// The one white texel every face of a white-face drawing is filled from.
const TextureMapRec& whiteMap()
{
    static const TextureMapRec white = [] {
        TextureMapRec m;
        m.width = m.height = 1;
        m.transe = -1;
        m.loaded = -1;
        m.pixels = {0xFFFFFFu};
        return m;
    }();
    return white;
}

bool translucent(int16_t map)
{
    const MapAttrRec* a = gTDMapAttr.find(map);
    return a && (a->flags & MAT_TRANSLUCENT);
}

// Sets `field` to the value truncated (as truncLong) unless it leaves 32
// bits: that step is passed over. Tested in line, not thrown: three of
// these come with every span.
inline void setLong(int32_t& field, double value)
{
    if (value > -2147483649.0 && value < 2147483648.0)
        field = int32_t(value);
}

// The colour row of the current row, as the span block takes it.
void pointColourRow(const BandRows& R, MapLineRec& r)
{
    if (gTDAntiAlias != 0) {
        r.rowOffset = 0;
        const int64_t off = R.antiAliasOffset;
        const int64_t cells = int64_t(R.antiAliasRows->size()) - off;
        r.colorRow = cells > 0 ? R.antiAliasRows->data() + off : nullptr;
        r.colorCells = int32_t(std::max<int64_t>(0, cells));
    } else if (gTDDibMode != 0) {
        r.rowOffset = 0;
        const int64_t cells = (R.dibBytes - int64_t(R.rowOffset)) / 4;
        r.colorRow = R.dibBits && cells > 0 ? reinterpret_cast<uint32_t*>(R.dibBits + R.rowOffset) : nullptr;
        r.colorCells = int32_t(std::max<int64_t>(0, cells));
    } else {
        // The row itself: a run's rows reach past a 16-bit offset.
        r.rowOffset = 0;
        const int64_t cells = int64_t(R.bandPixels->size()) - R.rowOffset;
        r.colorRow = cells > 0 && R.rowOffset >= 0 ? R.bandPixels->data() + R.rowOffset : nullptr;
        r.colorCells = int32_t(std::max<int64_t>(0, cells));
    }
}

int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t wrapMul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }

// Everything the perspective and the ground spans share once the map is
// chosen. False when the span lay behind the depth row (nothing drawn). In
// line: half the spans stop here, and a call with ten arguments cost them
// more than the test.
[[gnu::always_inline]] inline bool fillAndDraw(BandRows& R, const SpanTerms& T, int32_t face, int16_t row,
                                               int16_t first, int16_t last, int16_t m, int32_t keyColor,
                                               bool alwaysAcc, int32_t alpha)
{
    const TextureMapRec& map = gTDTextureMap[m];
    MapLineRec& r = R.mapLine;
    // The pixel's centre from the view's: whole 16-bit numbers and a half,
    // exact in float as in double, so worked out in double directly (the
    // depth test waits on these).
    const double sx = double(int32_t(first) - gTDRenderView.cx) + 0.5;
    const double sy = double(int32_t(gTDRenderView.cy) - row) - 0.5;
    r.xFirst = first;
    r.xLast = last;
    r.keyColor = keyColor;
    r.uDiv = T.scaleU;
    r.vDiv = T.scaleV;
    r.uMask = int32_t(map.width) - 1;
    r.vMask = int32_t(map.height) - 1;
    r.uStep = T.uStepFixed;
    r.uOffset = T.uConstFixed;
    r.vStep = T.vStepFixed;
    r.vOffset = T.vConstFixed;
    r.zNum = T.depthNum;
    r.wStep = T.depthXStep;
    if (r.wStep == 0)
        setLong(r.wAcc, sy * T.depthY + T.depthZ);
    else
        setLong(r.wAcc, sx * T.depthX + (sy * T.depthY + T.depthZ));
    if (alwaysAcc || r.flatMode != -1) {
        setLong(r.uAcc, sx * r.uStep + sy * T.uGrad1 + T.uGrad2);
        setLong(r.vAcc, sx * r.vStep + sy * T.vGrad1 + T.vGrad2);
    }
    const MapLineRec& rows = R.spanRows;
    if (map.loaded == 0)
        return true;
    if (alpha == 255 && first <= last && first >= 0 && rows.depthRow && last < rows.depthCells &&
        rastel::spanBehind(r.zNum, r.wAcc, r.wStep, first, last, rows.depthRow)) {
        // The accumulators end past the span, as the library leaves them
        // (a flat span steps the depth only).
        const int32_t span = last - first + 1;
        r.wAcc = wrapAdd(r.wAcc, wrapMul(r.wStep, span));
        if (r.flatMode == 0) {
            r.uAcc = wrapAdd(r.uAcc, wrapMul(r.uStep, span));
            r.vAcc = wrapAdd(r.vAcc, wrapMul(r.vStep, span));
        }
        return false;
    }
    r.mapIndex = m;
    r.faceId = face;
    r.rowOffset = rows.rowOffset;
    r.colorRow = rows.colorRow;
    r.colorCells = rows.colorCells;
    r.faceRow = rows.faceRow;
    r.faceCells = rows.faceCells;
    r.depthRow = rows.depthRow;
    r.depthCells = rows.depthCells;
    r.mapTable = rows.mapTable;
    r.mapCount = rows.mapCount;
    r.alpha = alpha;
    r.mipShift = gTDAntiAlias != 0 ? 14 : 16;
    platform::rastel::MapLineEx(&r);
    return true;
}

// The cells the pixels of a parallel span go to, looked up once: a cell
// outside its row ends the span where it is reached, as each look-up did.
struct Cells {
    uint32_t* data = nullptr;   // cell lo
    int64_t lo = 0, hi = -1;
    uint32_t* at(int64_t x) const { return x >= lo && x <= hi ? data + (x - lo) : nullptr; }
    bool holds(int64_t from, int64_t to) const { return from >= lo && to <= hi; }
};

// What the pixel loop of a parallel span reads.
struct ParallelSpan {
    int32_t first;
    float a, b;                 // depth a (x - first) + b
    double cx, k;
    double ug0, uRow, uConst, ug2, vg0, vRow, vConst, vg2;
    double duInv, dvInv;
    int32_t uMask, vMask, w;
    const uint32_t* texels;
    int64_t texelCount;
    int32_t key, face;
    Cells depths, colours, parallelFaces, faceCells;
};

// Four doubles to the nearest whole number, halves to even, as
// TDRender::nearestWhole does each.
__attribute__((target("avx2"), always_inline)) inline __m256d nearestWhole4(__m256d v)
{
    const __m256d sign = _mm256_set1_pd(-0.0), two52 = _mm256_set1_pd(4503599627370496.0);
    const __m256d big = _mm256_or_pd(_mm256_and_pd(v, sign), two52);
    const __m256d rounded = _mm256_sub_pd(_mm256_add_pd(v, big), big);
    const __m256d small = _mm256_cmp_pd(_mm256_andnot_pd(sign, v), two52, _CMP_LT_OQ);
    return _mm256_blendv_pd(v, rounded, small);
}

// TDRender::roundQuotient by the reciprocal for four products: the whole
// numbers, and a mask of the lanes clear of a half (the rest divide).
__attribute__((target("avx2"), always_inline)) inline __m128i roundQuotient4(__m256d n, __m256d r, __m256d& clear)
{
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d q = _mm256_mul_pd(n, r);
    const __m256d w = nearestWhole4(q);
    clear = _mm256_and_pd(_mm256_cmp_pd(_mm256_andnot_pd(sign, q), _mm256_set1_pd(2147483647.0), _CMP_LT_OQ),
                          _mm256_cmp_pd(_mm256_andnot_pd(sign, _mm256_sub_pd(q, w)), _mm256_set1_pd(0.499999),
                                        _CMP_LT_OQ));
    return _mm256_cvttpd_epi32(w);
}

std::atomic<bool> gParallelGroups{true}, gCountGroups{false};
std::atomic<int64_t> gGroupsDrawn{0};

// The pixels of an unscaled parallel span four at a time, from x on: the
// same sums in the same order as the pixel-by-pixel loop, so the same
// numbers. Returns the column it stopped at: the span's last few pixels, or
// a group with a pixel that loop must see (a depth or coordinate out of
// range, a quotient near a half, a cell or texel outside its row or map).
__attribute__((target("avx2"))) int32_t parallelGroups(const ParallelSpan& P, int32_t x, int32_t last)
{
    const __m128 a = _mm_set1_ps(P.a), b = _mm_set1_ps(P.b);
    const __m256d cx = _mm256_set1_pd(P.cx), k = _mm256_set1_pd(P.k), half = _mm256_set1_pd(0.5);
    const __m256d scale = _mm256_set1_pd(32768);
    const __m256d lowest = _mm256_set1_pd(double(std::numeric_limits<int32_t>::min()));
    const __m256d highest = _mm256_set1_pd(double(std::numeric_limits<int32_t>::max()));
    const __m128i steps = _mm_setr_epi32(0, 1, 2, 3);
    for (; x + 3 <= last; x += 4) {
        if (!P.depths.holds(x, x + 3) || !P.colours.holds(x, x + 3) || !P.parallelFaces.holds(x, x + 3) ||
            !P.faceCells.holds(x, x + 3))
            return x;
        const __m128i xs = _mm_add_epi32(_mm_set1_epi32(x), steps);
        const __m128 zf = _mm_add_ps(_mm_mul_ps(a, _mm_cvtepi32_ps(_mm_sub_epi32(xs, _mm_set1_epi32(P.first)))), b);
        const __m256d zr = nearestWhole4(_mm256_cvtps_pd(zf));
        const __m256d inRange = _mm256_and_pd(_mm256_cmp_pd(zr, lowest, _CMP_GE_OQ), _mm256_cmp_pd(zr, highest, _CMP_LE_OQ));
        if (_mm256_movemask_pd(inRange) != 15)
            return x;
        const __m128i z = _mm256_cvttpd_epi32(zr);
        int32_t* depth = reinterpret_cast<int32_t*>(P.depths.at(x));
        const int front = _mm_movemask_ps(
            _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(depth)), z)));
        if (front == 0)
            continue;
        const __m256d X = _mm256_mul_pd(_mm256_add_pd(_mm256_sub_pd(_mm256_cvtepi32_pd(xs), cx), half), k);
        const __m256d zd = _mm256_cvtepi32_pd(z);
        const __m256d nu = _mm256_mul_pd(
            _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(X, _mm256_set1_pd(P.ug0)), _mm256_set1_pd(P.uRow)),
                                        _mm256_set1_pd(P.uConst)),
                          _mm256_mul_pd(_mm256_set1_pd(P.ug2), zd)),
            scale);
        const __m256d nv = _mm256_mul_pd(
            _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(X, _mm256_set1_pd(P.vg0)), _mm256_set1_pd(P.vRow)),
                                        _mm256_set1_pd(P.vConst)),
                          _mm256_mul_pd(_mm256_set1_pd(P.vg2), zd)),
            scale);
        __m256d uClear, vClear;
        const __m128i u = roundQuotient4(nu, _mm256_set1_pd(P.duInv), uClear);
        const __m128i v = roundQuotient4(nv, _mm256_set1_pd(P.dvInv), vClear);
        if ((_mm256_movemask_pd(_mm256_and_pd(uClear, vClear)) & front) != front)
            return x;
        alignas(16) int32_t zs[4], us[4], vs[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(zs), z);
        _mm_store_si128(reinterpret_cast<__m128i*>(us), u);
        _mm_store_si128(reinterpret_cast<__m128i*>(vs), v);
        int64_t at[4];
        for (int j = 0; j < 4; ++j) {
            at[j] = int64_t(us[j] & P.uMask) + int64_t(vs[j] & P.vMask) * P.w;
            if ((front >> j & 1) && (at[j] < 0 || at[j] >= P.texelCount))
                return x;
        }
        uint32_t* colour = P.colours.at(x);
        int32_t* parallelFace = reinterpret_cast<int32_t*>(P.parallelFaces.at(x));
        int32_t* faceCell = reinterpret_cast<int32_t*>(P.faceCells.at(x));
        for (int j = 0; j < 4; ++j) {
            if (!(front >> j & 1))
                continue;
            const uint32_t t = P.texels[at[j]] & 0xFFFFFFu;
            if (P.key != -1 && t == uint32_t(P.key))
                continue;
            colour[j] = t;
            parallelFace[j] = P.face;
            faceCell[j] = P.face;
            depth[j] = zs[j];
        }
        if (gCountGroups.load(std::memory_order_relaxed))
            gGroupsDrawn.fetch_add(1, std::memory_order_relaxed);
    }
    return x;
}

} // namespace

int64_t SetParallelGroupsForTests(bool on)
{
    gParallelGroups.store(on);
    gCountGroups.store(true);
    return gGroupsDrawn.exchange(0);
}

void PrepareSpanRows(BandRows& R)
{
    MapLineRec& r = R.spanRows;
    r = MapLineRec{}; // a failed look-up leaves no rows of an earlier line
    pointColourRow(R, r);
    r.faceRow = R.faceRow->data();
    r.faceCells = int32_t(R.faceRow->size());
    r.depthRow = R.depthRow->data();
    r.depthCells = int32_t(R.depthRow->size());
    r.mapTable = R.mapTable;
    r.mapCount = R.mapCount;
}

bool SpanPerspective(BandRows& R, const SpanTerms& terms, int32_t face, int16_t texture, int16_t row, float leftX,
                     float rightX)
{
    const TDRenderViewRec& rv = gTDRenderView;
    int32_t first = truncLong(double(leftX) + 0.5);
    int32_t last = truncLong(double(rightX) + 0.5) - 1;
    first = std::max<int32_t>(first, rv.x1);
    if (last >= rv.x2)
        last = rv.x2 - 1;
    if (last < first)
        return true;
    int16_t m = texture;
    int32_t key = gTDColorKeyOff != 0 ? -1 : gTDTextureMap[m].transe;
    if (gTDBackFaceMap != -1 && key == -1 && terms.backSeen && !translucent(m))
        m = gTDBackFaceMap;
    const MapAttrRec* a = gTDMapAttr.find(m);
    const int32_t alpha = !a || (a->flags & MAT_TRANSLUCENT) ? 128 : 255;
    return fillAndDraw(R, terms, face, row, int16_t(first), int16_t(last), m, key, false, alpha);
}

void SpanGround(BandRows& R, int32_t face, int16_t row)
{
    const TDFace& F = gTDFace[face];
    const TDRenderViewRec& rv = gTDRenderView;
    const int32_t first = rv.x1, last = rv.x2 - 1;
    if (last < first)
        return;
    const int16_t m = F.Texture;
    fillAndDraw(R, SpanTerms::of(F), face, row, int16_t(first), int16_t(last), m, gTDTextureMap[m].transe, true,
                (F.Flags & 0x40) ? 128 : 255);
}

void SpanParallel(BandRows& R, int32_t face, int16_t texture, int16_t row, float leftX, float rightX)
{
    const TDFace& F = gTDFace[face];
    const TDRenderViewRec& rv = gTDRenderView;
    int32_t first = std::max<int32_t>(truncLong(double(leftX) + 0.5), rv.x1);
    int32_t last = truncLong(double(rightX) + 0.5) - 1;
    if (last > rv.x2)
        last = rv.x2;
    if (last < first)
        return;
    int16_t m = texture;
    if (F.ViewPlane[2] > 0 && gTDTextureMap[m].transe == -1 && gTDBackFaceMap != -1 && !translucent(m))
        m = gTDBackFaceMap;
    double du = F.TextureScaleU, dv = F.TextureScaleV;
    const TextureMapRec* src = &gTDTextureMap[m];
    bool substitute = false;
    if (gRitumenBW == kWhiteFaceDrawing) {
        // Texture and colour key are not drawn: the outlines are the picture.
        src = &whiteMap();
        du = dv = 32768;
    } else if (gMonoTextureMode == -1 || gRitumenBW == -1) {
        const int16_t* sub = gMonoTextureIndex.find(m);
        if (sub && *sub != -1) {
            const TextureMapRec& own = *src;
            const TextureMapRec& alt = gMonoTextures[*sub];
            int16_t mode = 0;
            if (!RitumenModule::GetMarkFitMode(F.Mark, mode))
                return;   // no face mark: not drawn
            const double w0 = own.width, h0 = own.height, w1 = alt.width, h1 = alt.height;
            switch (mode) {
            case 0: du = dv = 131072; break;
            case 1: du = dv = std::nearbyint(h0 * dv / (h1 - 1)); break;
            case 2: du = dv = std::nearbyint(w0 * du / (w1 - 1)); break;
            case 3:
                du = std::nearbyint(w0 * du / (w1 - 1));
                dv = std::nearbyint(h0 * dv / (h1 - 1));
                break;
            default: break;
            }
            src = &alt;
            substitute = true;
        }
    }
    const double nx = F.ViewPlane[0], ny = F.ViewPlane[1], nz = F.ViewPlane[2], pd = F.ViewPlane[3];
    if (std::fabs(nz) < 0.0001)
        return;
    double s = gTDParallelScale, k = gTDParallelInverse;
    if (gTDAntiAlias != 0) {
        s = 2 * gTDParallelScale;
        k = s != 0 ? 1 / s : 0;
    }
    if (s == 0 || du == 0 || dv == 0)
        return;   // a zero scale shows no parallel face
    const int32_t w = src->width, h = src->height;
    const int32_t key = src->transe;
    const std::vector<uint32_t>& pixels = src->pixels;
    if (pixels.empty() || w <= 0 || h <= 0)
        return;
    const TDTexTerms& T = F.TexTerms;
    const double cx = rv.cx;
    const double sy = double(rv.cy) - (row + 0.5);
    const double Y = sy * k;
    const double denom = s * nz;
    const bool incremental = gTDAntiAlias == 0 && !substitute;
    const double numFirst = -((first - cx + 0.5) * nx + sy * ny + s * pd);
    const float a = float(-nx / denom);
    const float b = float(numFirst / denom);
    auto cellsOf = [](auto& row, int64_t shift) {
        return row.empty() ? Cells{}
                           : Cells{reinterpret_cast<uint32_t*>(row.data()), row.lbound() - shift, row.ubound() - shift};
    };
    const Cells depths = cellsOf(*R.depthRow, 0), parallelFaces = cellsOf(*R.parallelFaceRow, 0),
                faceCells = cellsOf(*R.faceRow, 0);
    Cells colours;
    if (gTDAntiAlias != 0) {
        colours = cellsOf(*R.antiAliasRows, R.antiAliasOffset);
    } else if (gTDDibMode != 0) {
        // The row's bytes from its offset; cells before the row's start
        // down to the picture's first byte.
        if (R.dibBits && R.rowOffset >= 0 && R.rowOffset <= R.dibBytes && R.rowOffset % 4 == 0)
            colours = Cells{reinterpret_cast<uint32_t*>(R.dibBits), -int64_t(R.rowOffset / 4),
                            (R.dibBytes - R.rowOffset) / 4 - 1};
    } else {
        colours = cellsOf(*R.bandPixels, R.rowOffset);
    }
    auto depthAt = [&](int32_t x) {
        return incremental ? double(a * float(x - first) + b) : -((x - cx + 0.5) * nx + sy * ny + s * pd) / denom;
    };
    // A span behind every cell it covers draws nothing: an elevation's
    // hidden walls are passed over whole. Its depth runs straight from end
    // to end; the margin is more than the rounding of any pixel's depth.
    if (first <= last && first >= depths.lo && last <= depths.hi) {
        const double z0 = depthAt(first), z1 = depthAt(last);
        const double nearest = std::min(z0, z1) - (4 + std::max(std::fabs(z0), std::fabs(z1)) * 1e-6);
        if (std::isfinite(nearest)) {
            const int32_t* d = reinterpret_cast<const int32_t*>(depths.at(first));
            int32_t deepest = std::numeric_limits<int32_t>::min();
            for (int32_t i = 0; i <= last - first; ++i)
                deepest = std::max(deepest, d[i]);
            if (nearest >= double(deepest))
                return;
        }
    }
    // The row's terms, once per span; each pixel's sums keep the order of
    // the whole formula, so the numbers are the same to the last bit.
    const double ug0 = T.uGrad[0], uRow = Y * T.uGrad[1], uConst = T.uConst, ug2 = T.uGrad[2];
    const double vg0 = T.vGrad[0], vRow = Y * T.vGrad[1], vConst = T.vConst, vg2 = T.vGrad[2];
    const double zRow = sy * ny, zConst = s * pd;
    // A span of a pixel or two divides: the reciprocals would cost more.
    const bool reciprocals = last - first >= 2;
    const double none = std::numeric_limits<double>::quiet_NaN();
    const double duInv = reciprocals ? TDRender::reciprocalOf(du) : none,
                 dvInv = reciprocals ? TDRender::reciprocalOf(dv) : none,
                 denomInv = reciprocals && !incremental ? TDRender::reciprocalOf(denom) : none;
    const uint32_t* const texels = pixels.data();
    const int64_t texelCount = int64_t(pixels.size());
    const int32_t uMask = w - 1, vMask = h - 1;
    int32_t from = first;
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide && incremental && reciprocals && !std::isnan(duInv) && !std::isnan(dvInv) && last - first >= 3 &&
        gParallelGroups.load(std::memory_order_relaxed)) {
        const ParallelSpan P{first, a,      b,      cx,     k,     ug0,   uRow,   uConst,   ug2,
                             vg0,   vRow,   vConst, vg2,    duInv, dvInv, uMask,  vMask,    w,
                             texels, texelCount, key, face, depths, colours, parallelFaces, faceCells};
        from = parallelGroups(P, first, last);
    }
    // Any failure in the pixel loop ends the span; pixels drawn stay.
    try {
        for (int32_t x = from; x <= last; ++x) {
            const double cxh = x - cx + 0.5;
            const int32_t z = incremental ? TDRender::roundLong(double(a * float(x - first) + b))
                                          : TDRender::roundQuotient(-(cxh * nx + zRow + zConst), denom, denomInv);
            int32_t* depth = reinterpret_cast<int32_t*>(depths.at(x));
            if (!depth)
                return;
            if (!(z < *depth))
                continue;
            const double X = cxh * k;
            const int32_t u = TDRender::roundQuotient((X * ug0 + uRow + uConst + ug2 * z) * 32768, du, duInv);
            const int32_t v = TDRender::roundQuotient((X * vg0 + vRow + vConst + vg2 * z) * 32768, dv, dvInv);
            const int64_t i = int64_t(u & uMask) + int64_t(v & vMask) * w;
            if (i < 0 || i >= texelCount)
                return;
            const uint32_t t = texels[i] & 0xFFFFFFu;
            if (key != -1 && t == uint32_t(key))
                continue;
            uint32_t* colour = colours.at(x);
            int32_t* parallelFace = reinterpret_cast<int32_t*>(parallelFaces.at(x));
            int32_t* faceCell = reinterpret_cast<int32_t*>(faceCells.at(x));
            if (!colour || !parallelFace || !faceCell)
                return;
            *colour = t;
            *parallelFace = face;
            *faceCell = face;
            *depth = z;
        }
    } catch (const vb::RuntimeError&) {
    }
}

} // namespace TDModule
