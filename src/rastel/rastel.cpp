// The renderer's inner pixel loops. Every routine checks its ranges against
// the cell counts it is given and skips what lies outside, so a bad span
// costs a pixel, never memory; 32-bit arithmetic wraps as the renderer's
// fixed-point set-up expects.
#include "rastel.h"
#include "exact_div.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <immintrin.h>
#include <sys/stat.h>
#include <vector>

static_assert(sizeof(RastelEdge) == 80, "edge record layout");
static_assert(sizeof(RastelEdgeSide) == 48, "side record layout");
static_assert(offsetof(RastelEdge, x) == 44 && offsetof(RastelEdge, xNext) == 74, "edge record layout");
static_assert(offsetof(MapLineRec, rowOffset) == 68 && offsetof(MapLineRec, colorRow) == 72,
              "span block layout");

namespace {

inline int32_t add32(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t sub32(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
inline int32_t mul32(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
inline int32_t shl32(int32_t a, int32_t n) { return (n < 0 || n > 31) ? 0 : int32_t(uint32_t(a) << n); }
inline int32_t sar32(int32_t a, int32_t n) { return a >> (n < 0 ? 0 : (n > 31 ? 31 : n)); }
inline int32_t abs32(int32_t a) { return a < 0 ? int32_t(0u - uint32_t(a)) : a; }

using rastel::div32;
using rastel::spanBehind;

template <typename T>
T* advance(T* p, int32_t cells)
{
    // The advanced address may lie outside the row; it is only stored, never used here.
    return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(p) + uintptr_t(intptr_t(cells) * intptr_t(sizeof(T))));
}

inline int32_t cellsAfter(int32_t cells, int32_t by)
{
    return (by >= 0 && by <= cells) ? cells - by : 0;
}

inline int32_t maxi(int32_t a, int32_t b) { return a > b ? a : b; }
inline int32_t mini(int32_t a, int32_t b) { return a < b ? a : b; }

// Columns first..last that also lie in 0..cells-1 (after shifting by offset).
struct Range {
    int32_t lo, hi;
    bool empty() const { return lo > hi; }
};

inline Range clip(int32_t first, int32_t last, int32_t cells, int32_t offset = 0)
{
    // Computed wide: a huge cell count with a negative offset must not overflow.
    const int64_t hi = std::min<int64_t>(last, int64_t(cells) - 1 - offset);
    return {maxi(first, maxi(0, -offset)), int32_t(std::max<int64_t>(hi, -1))};
}

inline Range meet(Range a, Range b) { return {maxi(a.lo, b.lo), mini(a.hi, b.hi)}; }

const RastelTextureMap* mapAt(const MapLineRec& r, int32_t index)
{
    if (!r.mapTable || index < 0 || index >= r.mapCount)
        return nullptr;
    return &r.mapTable[index];
}

// Texel `index` of a map, false when the map has no such texel.
inline bool texel(const RastelTextureMap* m, int64_t index, uint32_t& t)
{
    if (!m || !m->pixels || !m->pixels->data || index < 0 || index >= int64_t(m->pixels->count))
        return false;
    t = m->pixels->data[index];
    return true;
}

// Texel of a map `halvings` levels below the base, from the base's u and v.
inline bool levelTexel(const RastelTextureMap* m, int32_t halvings, int32_t u, int32_t v, uint32_t& t)
{
    if (!m)
        return false;
    const int32_t w = m->width, h = m->height;
    const int64_t index = int64_t(sar32(v, 2 * halvings) & mul32(h - 1, w)) + (sar32(u, halvings) & (w - 1));
    return texel(m, index, t);
}

inline uint32_t mixLevels(uint32_t g, uint32_t k, int32_t j)
{
    uint32_t out = 0xFF000000u;
    for (int s = 0; s <= 16; s += 8) {
        const int32_t gc = int32_t((g >> s) & 0xFF), kc = int32_t((k >> s) & 0xFF);
        const int32_t d = int16_t(gc - kc);
        int32_t c = int16_t(kc + ((d * j) >> 7));
        c = c < 0 ? 0 : (c > 255 ? 255 : c);
        out |= uint32_t(c) << s;
    }
    return out;
}

// The mip blend of one pixel beyond the threshold.
bool mipBlend(const MapLineRec& r, const RastelTextureMap* base, int32_t z, int32_t t0, int32_t u, int32_t v,
              uint32_t& out)
{
    int32_t li = base->nextLevel;
    const RastelTextureMap* level = mapAt(r, li);
    int32_t a = 1;
    int32_t guard = r.mapCount;
    while (level && li != r.mapIndex && z >= shl32(t0, a)) {
        if (--guard < 0)
            return false; // the ring never comes back to its base
        li = level->nextLevel;
        level = mapAt(r, li);
        ++a;
    }
    if (!level)
        return false;
    uint32_t g, k;
    if (!levelTexel(level, a, u, v, g) || !levelTexel(mapAt(r, level->prevLevel), a - 1, u, v, k))
        return false;
    const int32_t lower = shl32(t0, a - 1);
    int32_t q;
    // A zero span between the thresholds (threshold 0) takes the previous level unblended.
    const int32_t j = div32(shl32(sub32(z, lower), 7), sub32(shl32(t0, a), lower), q) ? int16_t(q) : 0;
    out = mixLevels(g, k, j);
    return true;
}

// mipBlend for the pixels of one span: the levels it walks through are looked
// up once, when a pixel first needs them, with each level's blend divisor.
class MipWalk {
public:
    MipWalk(const MapLineRec& r, const RastelTextureMap* base, int32_t t0)
        : r_(r), base_(base), t0_(t0), walked_(walkedFor(r, t0)), known_(walked_.known), levels_(walked_.levels)
    {
        // The levels an earlier span of this map and threshold walked hold
        // while the ring's links do: each link is read again (the reads do
        // not wait on one another), and the walk goes on from the first
        // that changed. What a pixel needs of a level is set anew.
        int32_t n = 1;
        for (; n <= known_; ++n) {
            Level& L = levels_[n];
            const RastelTextureMap* before = n == 1 ? base_ : levels_[n - 1].here.map;
            if ((before ? before->nextLevel : 0) != L.index)
                break;
            L.ready = false;
        }
        known_ = n - 1;
    }

    // The level a pixel at depth z ends on: 0 when the ring never comes back
    // to its base, -1 past the table (mipBlend works such a pixel out).
    inline int32_t walkTo(int32_t z)
    {
        // Neighbouring pixels mostly sit on one level: start where the last
        // one ended. While the levels' start depths rise, reaching the start
        // of the level below means passing every level below.
        int32_t a = hint_;
        if (a > 1 && !levels_[a - 1].rising)
            a = 1;
        while (a > 1 && z < levels_[a - 1].start)
            --a;
        const Level* L = level(a);
        while (!L->stop && z >= L->start) {
            if (a > r_.mapCount)
                return 0;
            if (a >= kLevels)
                return -1;
            L = level(++a);
        }
        hint_ = a;
        return a;
    }

    // A level's texels and blend divisor, for working many pixels at once.
    struct View {
        const uint32_t *g, *k;
        int64_t gCount, kCount;
        int32_t gRows, gCols, gU, gV, kRows, kCols, kU, kV;
        int32_t lower;
        double reciprocal;
        bool plain;
        bool together; // texels on both sides, masks whose sums stay within 32 bits
    };

    // The level every depth from zLo to zHi ends on, when it is one level
    // the walk reaches the same way for each (starts rising up to it).
    inline const View* oneLevel(int32_t zLo, int32_t zHi)
    {
        const int32_t a = walkTo(zLo);
        if (a <= 0 || walkTo(zHi) != a || !levels_[a].rising)
            return nullptr;
        Level& L = levels_[a];
        if (!L.here.map)
            return nullptr;
        if (!L.ready)
            prepare(a);
        return &L.view;
    }

    inline bool blend(int32_t z, int32_t u, int32_t v, uint32_t& out)
    {
        const int32_t a = walkTo(z);
        if (a == 0)
            return false; // the ring never comes back to its base
        if (a < 0)
            return mipBlend(r_, base_, z, t0_, u, v, out);
        const Level* L = &levels_[a];
        if (!L->here.map)
            return false;
        if (!L->ready) [[unlikely]]
            prepare(a);
        uint32_t g, k;
        if (!L->here.at(u, v, g) || !L->upper.at(u, v, k))
            return false;
        int32_t q;
        const int32_t j = L->span.div(shl32(sub32(z, L->lower), 7), q) ? int16_t(q) : 0;
        if (uint32_t(j) <= 128) {
            // Weights 0..128 keep every channel of k(128 - j) + gj within 16 bits
            // and the result within 0..255: three channels in one multiply.
            const uint64_t G = spread(g), K = spread(k);
            const uint64_t mixed = ((K * uint64_t(128 - j) + G * uint64_t(j)) >> 7) & 0x0000'00FF'00FF'00FFull;
            out = 0xFF000000u | uint32_t(mixed & 0xFF) | uint32_t((mixed >> 8) & 0xFF00) |
                  uint32_t((mixed >> 16) & 0xFF0000);
        } else {
            out = mixLevels(g, k, j);
        }
        return true;
    }

private:
    static constexpr int32_t kLevels = 32;

    // Blue, green and red into 16-bit lanes.
    static inline uint64_t spread(uint32_t c)
    {
        return uint64_t(c & 0xFF) | (uint64_t(c & 0xFF00) << 8) | (uint64_t(c & 0xFF0000) << 16);
    }
    // Left unset until a pixel needs the level: a span seldom walks them all.
    struct Texels {
        const RastelTextureMap* map;
        const uint32_t* data;
        int64_t count; // 0 without texels
        int32_t rowMask, colMask;
        int32_t uShift, vShift; // halvings of u and v, clamped as sar32 clamps them
        void set(const RastelTextureMap* m, int32_t halvings)
        {
            map = m;
            data = nullptr;
            count = 0;
            rowMask = colMask = 0;
            uShift = maxi(0, mini(halvings, 31));
            vShift = maxi(0, mini(2 * halvings, 31));
            if (!m)
                return;
            rowMask = mul32(m->height - 1, m->width);
            colMask = m->width - 1;
            if (m->pixels && m->pixels->data) {
                data = m->pixels->data;
                count = int64_t(m->pixels->count);
            }
        }
        // As levelTexel.
        inline bool at(int32_t u, int32_t v, uint32_t& t) const
        {
            const int64_t index = int64_t((v >> vShift) & rowMask) + ((u >> uShift) & colMask);
            if (uint64_t(index) >= uint64_t(count))
                return false;
            t = data[index];
            return true;
        }
    };
    struct Level {
        Texels here, upper;
        int16_t index;
        bool stop;
        bool rising; // start depths rise from the first level to this one
        bool ready;  // texels and view set: some pixel of the span ended here
        int32_t start, lower;
        rastel::Divisor span; // from the start of the level above to this one's
        View view;
    };

    inline const Level* level(int32_t a)
    {
        if (a > known_) [[unlikely]]
            fill(a);
        return &levels_[a];
    }

    // The levels walked for one map (by table, count and index) and
    // threshold; what fill sets depends on these and the ring's links only.
    struct Walked {
        const RastelTextureMap* table = nullptr;
        int32_t count = 0, base = -1, t0 = 0, known = 0;
        Level levels[kLevels + 1];
    };
    static constexpr uint32_t kKept = 8;
    struct Kept {
        Walked walks[kKept];
        uint32_t next = 0;
    };
    // The thread's walks, looked up once a span (in a loaded library each
    // look-up of a thread's variable is a call).
    [[gnu::noinline]] static Kept& keptWalks()
    {
        thread_local Kept kept;
        return kept;
    }
    static Walked& walkedFor(const MapLineRec& r, int32_t t0)
    {
        Kept& kept = keptWalks();
        for (Walked& w : kept.walks)
            if (w.table == r.mapTable && w.count == r.mapCount && w.base == r.mapIndex && w.t0 == t0)
                return w;
        Walked& w = kept.walks[kept.next++ % kKept];
        w.table = r.mapTable;
        w.count = r.mapCount;
        w.base = r.mapIndex;
        w.t0 = t0;
        w.known = 0;
        return w;
    }

    // What the walk past a level needs.
    void fill(int32_t a)
    {
        while (known_ < a) {
            const int32_t n = ++known_;
            Level& L = levels_[n];
            const RastelTextureMap* before = n == 1 ? base_ : levels_[n - 1].here.map;
            L.index = before ? before->nextLevel : 0;
            L.here.map = mapAt(r_, L.index);
            L.stop = !L.here.map || L.index == r_.mapIndex;
            L.start = shl32(t0_, n);
            L.rising = n == 1 || (levels_[n - 1].rising && levels_[n - 1].start < L.start);
            L.ready = false;
            L.lower = shl32(t0_, n - 1);
            L.span = rastel::Divisor(sub32(L.start, L.lower));
        }
    }

    // What a pixel ending on the level needs.
    void prepare(int32_t a)
    {
        Level& L = levels_[a];
        const RastelTextureMap* m = L.here.map;
        L.here.set(m, a);
        L.upper.set(m ? mapAt(r_, m->prevLevel) : nullptr, a - 1);
        const Texels &g = L.here, &k = L.upper;
        // What blendLevel8's 32-bit lanes need.
        const bool together = g.data && k.data && g.count >= 1 && k.count >= 1 && g.count <= INT32_MAX &&
                              k.count <= INT32_MAX && g.rowMask >= 0 && g.colMask >= 0 && k.rowMask >= 0 &&
                              k.colMask >= 0 && int64_t(g.rowMask) + g.colMask <= INT32_MAX &&
                              int64_t(k.rowMask) + k.colMask <= INT32_MAX;
        L.view = {g.data,    k.data,    g.count,   k.count,   g.rowMask, g.colMask, g.uShift,       g.vShift,
                  k.rowMask, k.colMask, k.uShift,  k.vShift,  L.lower,   L.span.reciprocal(), L.span.plain(),
                  together};
        L.ready = true;
    }

    const MapLineRec& r_;
    const RastelTextureMap* base_;
    int32_t t0_;
    Walked& walked_;
    int32_t& known_;
    Level* levels_;
    int32_t hint_ = 1;
};

inline uint32_t halfMix(uint32_t c, uint32_t t) { return ((c >> 1) & 0x7F7F7Fu) + ((t >> 1) & 0x7F7F7Fu); }

// Texture coordinates of the pixel at depth z; the divisors hold for a span.
struct Uv {
    rastel::Divisor uDiv, vDiv;
    int32_t uMask, vMask, uOffset, vOffset;
    inline bool at(int32_t z, int32_t uAcc, int32_t vAcc, int32_t& u, int32_t& v) const
    {
        int32_t qu, qv;
        if (!uDiv.div(add32(uOffset, mul32(z, uAcc >> 10)), qu)
            || !vDiv.div(add32(vOffset, mul32(z, vAcc >> 10)), qv))
            return false;
        u = qu & uMask;
        v = qv & vMask;
        return true;
    }
};

// vDiv and vMask turned into row units; a width of 0 leaves vDiv as it is.
inline void toRowUnits(int32_t uMask, int32_t& vDiv, int32_t& vMask)
{
    const int32_t width = add32(uMask, 1);
    int32_t q;
    if (width > 0 && (width & (width - 1)) == 0) {
        // A map's width is a power of two: the same quotient, truncated
        // towards zero, by a shift instead of a divide on every span.
        const int k = __builtin_ctz(uint32_t(width));
        vDiv = vDiv >= 0 ? vDiv >> k : int32_t(-((-int64_t(vDiv)) >> k));
    } else if (div32(vDiv, width, q)) {
        vDiv = q;
    }
    vMask = mul32(vMask, width);
}

// Eight quotients n * r truncated, as Divisor::div takes them, and the
// lanes where that is the quotient. A product lies within 2^-21 of the
// quotient (|n| < 2^31), so where the product plus and minus 10^-6 (each
// rounded within 2^-22) truncate alike it lies clear of a whole number and
// its whole part is the quotient's. For a plain divisor (neither 0 nor -1)
// the products stay within 32 bits: with 1 a product is n itself, a whole
// number, never clear; otherwise it is at most half of n.
struct Quotients8 {
    __m256i whole, good;
};
__attribute__((target("avx2"), always_inline)) inline Quotients8 wideQuotient8(__m256i n, __m256d r)
{
    const __m256d margin = _mm256_set1_pd(1e-6);
    const __m256d lo = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(n)), r);
    const __m256d hi = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(n, 1)), r);
    const __m256i up = _mm256_set_m128i(_mm256_cvttpd_epi32(_mm256_add_pd(hi, margin)),
                                        _mm256_cvttpd_epi32(_mm256_add_pd(lo, margin)));
    const __m256i down = _mm256_set_m128i(_mm256_cvttpd_epi32(_mm256_sub_pd(hi, margin)),
                                          _mm256_cvttpd_epi32(_mm256_sub_pd(lo, margin)));
    return {up, _mm256_cmpeq_epi32(up, down)};
}

// The by-value spans: full width (MapLineC) or accumulated into half-width
// rows (MapLineCAT).
template <bool Half>
void mapLineByValue(int16_t xLast, int16_t xFirst, int32_t keyColor, int32_t uDiv, int32_t vDiv, int32_t uMask,
                    int32_t vMask, int32_t wAcc, int32_t zNum, int32_t uStep, int32_t vStep, int32_t uOffset,
                    int32_t vOffset, int32_t uAcc, int32_t vAcc, int32_t wStep, int32_t faceId, int16_t rowOffset,
                    uint32_t* colorRow, const uint32_t* pixels, int16_t* faceRow, int32_t* depthRow,
                    int32_t colorCells, int32_t pixelCount, int32_t faceCells, int32_t depthCells)
{
    if (!colorRow || !pixels || !faceRow || !depthRow)
        return;
    toRowUnits(uMask, vDiv, vMask);
    const auto [uDivisor, vDivisor] = rastel::Divisor::both(uDiv, vDiv);
    const Uv uv{uDivisor, vDivisor, uMask, vMask, uOffset, vOffset};
    Range range = clip(xFirst, xLast, depthCells);
    if (Half) {
        // Column x lands in cell x >> 1 of both half rows (the colour row after rowOffset).
        const int64_t lastCell = std::min<int64_t>(int64_t(colorCells) - 1 - rowOffset, int64_t(faceCells) - 1);
        const int64_t hi = std::min<int64_t>(2 * lastCell + 1, INT16_MAX);
        range = meet(range, {maxi(0, -2 * int32_t(rowOffset)), int32_t(std::max<int64_t>(hi, -1))});
    } else {
        range = meet(range, clip(xFirst, xLast, colorCells, rowOffset));
        range = meet(range, clip(xFirst, xLast, faceCells));
    }
    if (range.empty())
        return;
    const int32_t skip = range.lo - xFirst;
    wAcc = add32(wAcc, mul32(wStep, skip));
    uAcc = add32(uAcc, mul32(uStep, skip));
    vAcc = add32(vAcc, mul32(vStep, skip));
    const bool keyed = keyColor != -1;
    for (int32_t x = range.lo; x <= range.hi; ++x) {
        int32_t z, u, v;
        if (div32(zNum, wAcc >> 15, z) && z < depthRow[x] && uv.at(z, uAcc, vAcc, u, v)) {
            const int64_t index = int64_t(u) + v;
            if (index >= 0 && index < pixelCount) {
                const uint32_t t = pixels[index];
                if (!keyed || t != uint32_t(keyColor)) {
                    depthRow[x] = z;
                    if (Half) {
                        colorRow[rowOffset + (x >> 1)] += (t >> 2) & 0x3F3F3Fu;
                        faceRow[x >> 1] = int16_t(faceId);
                    } else {
                        colorRow[rowOffset + x] = t;
                        faceRow[x] = int16_t(faceId);
                    }
                }
            }
        }
        wAcc = add32(wAcc, wStep);
        uAcc = add32(uAcc, uStep);
        vAcc = add32(vAcc, vStep);
    }
}

} // namespace

namespace {

// The opaque textured pixels of one span: columns lo..hi, the accumulators
// as at lo. Each pixel reads and writes its own column only, so the order
// in which they are drawn does not matter.
struct OpaqueSpan {
    const MapLineRec& r;
    const RastelTextureMap* base;
    Uv uv;
    int32_t lo, hi;
    int32_t zNum, w, wStep, ua, uStep, va, vStep;
    const uint32_t* pixels;
    int64_t count;
    bool keyed;
    uint32_t key;
    bool levels; // blends past the threshold (an unkeyed map with levels)
    int32_t threshold;
    int32_t* depth;
    uint32_t* colour; // cell of column x: colour[x]
    int32_t* face;
    int32_t faceId;

    // The span's levels are looked up when a pixel first lies past the threshold.
    MipWalk& walk()
    {
        if (!walk_) [[unlikely]]
            startWalk();
        return *walk_;
    }
    [[gnu::noinline]] void startWalk() { walk_.emplace(r, base, threshold); }

    // A pixel in front of its depth cell, with its texture coordinates.
    inline void draw(int32_t x, int32_t z, int32_t u, int32_t v)
    {
        uint32_t t = 0;
        bool ok;
        if (!levels || z <= threshold) {
            const int64_t n = int64_t(u) + v;
            ok = n >= 0 && n < count && (!keyed || pixels[n] != key);
            if (ok)
                t = pixels[n];
        } else {
            ok = walk().blend(z, u, v, t);
        }
        if (ok) {
            depth[x] = z;
            colour[x] = t;
            face[x] = faceId;
        }
    }

    // A pixel in front of its depth cell: its coordinates divided exactly.
    inline void drawExact(int32_t x, int32_t z)
    {
        const int32_t k = x - lo;
        int32_t u, v;
        if (uv.at(z, add32(ua, mul32(uStep, k)), add32(va, mul32(vStep, k)), u, v))
            draw(x, z, u, v);
    }

    // Pixel by pixel.
    void drawPlain()
    {
        int32_t wx = w;
        for (int32_t x = lo; x <= hi; ++x) {
            int32_t z;
            if (div32(zNum, wx >> 15, z) && z < depth[x])
                drawExact(x, z);
            wx = add32(wx, wStep);
        }
    }

    void drawWide();

    std::optional<MipWalk> walk_ = {}; // see walk()
};

// Eight lanes' texels of a level blended with the level above it, as
// MipWalk::blend does one: drawn where both texels lie inside their maps,
// settled where the weight needed no exact divide and lies in 0..128 (the
// rest blend one by one).
struct Blend8 {
    __m256i colour, drawn, settled;
};

// A level's texel indexes of eight lanes' base coordinates, as Texels::at.
__attribute__((target("avx2"), always_inline)) inline __m256i levelIndex8(__m256i u, __m256i v, int32_t uShift,
                                                                          int32_t vShift, int32_t cols, int32_t rows)
{
    return _mm256_add_epi32(_mm256_and_si256(_mm256_sra_epi32(v, _mm_cvtsi32_si128(vShift)), _mm256_set1_epi32(rows)),
                            _mm256_and_si256(_mm256_sra_epi32(u, _mm_cvtsi32_si128(uShift)), _mm256_set1_epi32(cols)));
}

// Lanes whose index lies inside count texels: unsigned index <= last (a
// negative index is outside). The count fits 32 bits.
__attribute__((target("avx2"), always_inline)) inline __m256i indexInside8(__m256i index, int64_t count)
{
    const __m256i last = _mm256_set1_epi32(int32_t(count - 1));
    return _mm256_cmpeq_epi32(_mm256_max_epu32(index, last), last);
}

// k (128 - j) + g j >> 7 for two channels in 16-bit lanes: weights 0..128
// keep each sum within 16 bits.
__attribute__((target("avx2"), always_inline)) inline __m256i mixPairs(__m256i g, __m256i k, __m256i j, __m256i rest)
{
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(k, rest), _mm256_mullo_epi16(g, j)), 7);
}

__attribute__((target("avx2"), always_inline)) inline Blend8 blendLevel8(const MipWalk::View& L, __m256i z, __m256i u,
                                                                         __m256i v, __m256i lanes)
{
    const __m256i gi = levelIndex8(u, v, L.gU, L.gV, L.gCols, L.gRows);
    const __m256i ki = levelIndex8(u, v, L.kU, L.kV, L.kCols, L.kRows);
    const __m256i in = _mm256_and_si256(lanes, _mm256_and_si256(indexInside8(gi, L.gCount), indexInside8(ki, L.kCount)));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i g = _mm256_mask_i32gather_epi32(zero, reinterpret_cast<const int*>(L.g), gi, in, 4);
    const __m256i k = _mm256_mask_i32gather_epi32(zero, reinterpret_cast<const int*>(L.k), ki, in, 4);
    // The weight: (z - lower) << 7 over the level's span, as Divisor::div,
    // then int16_t of it.
    const Quotients8 q =
        wideQuotient8(_mm256_slli_epi32(_mm256_sub_epi32(z, _mm256_set1_epi32(L.lower)), 7), _mm256_set1_pd(L.reciprocal));
    const __m256i j = _mm256_srai_epi32(_mm256_slli_epi32(q.whole, 16), 16);
    const __m256i full = _mm256_set1_epi32(128);
    const __m256i settled = L.plain ? _mm256_and_si256(q.good,
                                                       _mm256_cmpeq_epi32(_mm256_max_epu32(j, full), full))
                                    : zero;
    // Blue with red and green with the top byte, j and 128 - j in both
    // halves of each 32-bit lane.
    const __m256i jj = _mm256_or_si256(j, _mm256_slli_epi32(j, 16));
    const __m256i rest = _mm256_sub_epi16(_mm256_set1_epi16(128), jj);
    const __m256i bytes = _mm256_set1_epi32(0x00FF00FF);
    const __m256i even = mixPairs(_mm256_and_si256(g, bytes), _mm256_and_si256(k, bytes), jj, rest);
    const __m256i odd = mixPairs(_mm256_and_si256(_mm256_srli_epi32(g, 8), bytes),
                                 _mm256_and_si256(_mm256_srli_epi32(k, 8), bytes), jj, rest);
    const __m256i colour = _mm256_or_si256(
        _mm256_or_si256(even, _mm256_slli_epi32(_mm256_and_si256(odd, _mm256_set1_epi32(0xFF)), 8)),
        _mm256_set1_epi32(int32_t(0xFF000000u)));
    return {colour, in, settled};
}

// Eight columns at a time: the depths, coordinates, texels and blends of a
// group side by side, with the same IEEE quotients and integer sums as the
// pixel-by-pixel path. A pixel whose coordinate quotient lies near a whole
// number, or whose blend weight does, or whose level is not that of every
// pixel of the group in front past the threshold, is drawn by that path.
__attribute__((target("avx2"))) void OpaqueSpan::drawWide()
{
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i zero = _mm256_setzero_si256(), all = _mm256_set1_epi32(-1);
    const __m256d numerator = _mm256_set1_pd(double(zNum));
    const bool lowest = zNum == INT32_MIN;
    const bool exactUv = uv.uDiv.plain() && uv.vDiv.plain();
    const __m256d ru = _mm256_set1_pd(uv.uDiv.reciprocal()), rv = _mm256_set1_pd(uv.vDiv.reciprocal());
    const __m256i uOff = _mm256_set1_epi32(uv.uOffset), vOff = _mm256_set1_epi32(uv.vOffset);
    const __m256i uMask = _mm256_set1_epi32(uv.uMask), vMask = _mm256_set1_epi32(uv.vMask);
    const __m256i counted = _mm256_set1_epi32(int32_t(count)), keyV = _mm256_set1_epi32(int32_t(key));
    const __m256i thresholdV = _mm256_set1_epi32(threshold), faceV = _mm256_set1_epi32(faceId);
    const uint32_t* const texels = pixels ? pixels : &key; // no lane reads it without texels
    __m256i wV = _mm256_add_epi32(_mm256_set1_epi32(w), _mm256_mullo_epi32(_mm256_set1_epi32(wStep), lanes));
    __m256i uaV = _mm256_add_epi32(_mm256_set1_epi32(ua), _mm256_mullo_epi32(_mm256_set1_epi32(uStep), lanes));
    __m256i vaV = _mm256_add_epi32(_mm256_set1_epi32(va), _mm256_mullo_epi32(_mm256_set1_epi32(vStep), lanes));
    const __m256i wBy8 = _mm256_set1_epi32(mul32(wStep, 8)), uBy8 = _mm256_set1_epi32(mul32(uStep, 8)),
                  vBy8 = _mm256_set1_epi32(mul32(vStep, 8));
    for (int32_t x0 = lo; x0 <= hi; x0 += 8, wV = _mm256_add_epi32(wV, wBy8), uaV = _mm256_add_epi32(uaV, uBy8),
                 vaV = _mm256_add_epi32(vaV, vBy8)) {
        // The last group reads only the cells left.
        const __m256i inside = hi - x0 >= 7 ? all : _mm256_cmpgt_epi32(_mm256_set1_epi32(hi - x0 + 1), lanes);
        const __m256i d = _mm256_srai_epi32(wV, 15);
        __m256i refused = _mm256_cmpeq_epi32(d, zero);
        if (lowest)
            refused = _mm256_or_si256(refused, _mm256_cmpeq_epi32(d, all));
        // A refused lane's quotient (of a zero divisor: no trap, the
        // exceptions are masked) is never used: the lane is not in front.
        const __m128i qLo = _mm256_cvttpd_epi32(_mm256_div_pd(numerator, _mm256_cvtepi32_pd(_mm256_castsi256_si128(d))));
        const __m128i qHi = _mm256_cvttpd_epi32(_mm256_div_pd(numerator, _mm256_cvtepi32_pd(_mm256_extracti128_si256(d, 1))));
        const __m256i z = _mm256_set_m128i(qHi, qLo);
        int32_t* const depthAt = depth + x0;
        const __m256i front = _mm256_andnot_si256(
            refused, _mm256_and_si256(inside, _mm256_cmpgt_epi32(_mm256_maskload_epi32(depthAt, inside), z)));
        if (_mm256_testz_si256(front, front))
            continue;
        // The level of the pixels in front past the threshold, looked up
        // from their depths alone while their coordinates are worked out.
        const __m256i past = levels ? _mm256_and_si256(front, _mm256_cmpgt_epi32(z, thresholdV)) : zero;
        const MipWalk::View* view = nullptr;
        if (!_mm256_testz_si256(past, past)) {
            const __m256i most = _mm256_set1_epi32(INT32_MAX), least = _mm256_set1_epi32(INT32_MIN);
            const __m256i zLo = _mm256_blendv_epi8(most, z, past), zHi = _mm256_blendv_epi8(least, z, past);
            __m128i lo4 = _mm_min_epi32(_mm256_castsi256_si128(zLo), _mm256_extracti128_si256(zLo, 1));
            __m128i hi4 = _mm_max_epi32(_mm256_castsi256_si128(zHi), _mm256_extracti128_si256(zHi, 1));
            lo4 = _mm_min_epi32(lo4, _mm_shuffle_epi32(lo4, _MM_SHUFFLE(1, 0, 3, 2)));
            lo4 = _mm_min_epi32(lo4, _mm_shuffle_epi32(lo4, _MM_SHUFFLE(2, 3, 0, 1)));
            hi4 = _mm_max_epi32(hi4, _mm_shuffle_epi32(hi4, _MM_SHUFFLE(1, 0, 3, 2)));
            hi4 = _mm_max_epi32(hi4, _mm_shuffle_epi32(hi4, _MM_SHUFFLE(2, 3, 0, 1)));
            view = walk().oneLevel(_mm_cvtsi128_si32(lo4), _mm_cvtsi128_si32(hi4));
        }
        __m256i u = zero, v = zero, exact = zero;
        if (exactUv) {
            const Quotients8 qu = wideQuotient8(_mm256_add_epi32(uOff, _mm256_mullo_epi32(z, _mm256_srai_epi32(uaV, 10))), ru);
            const Quotients8 qv = wideQuotient8(_mm256_add_epi32(vOff, _mm256_mullo_epi32(z, _mm256_srai_epi32(vaV, 10))), rv);
            u = _mm256_and_si256(qu.whole, uMask);
            v = _mm256_and_si256(qv.whole, vMask);
            exact = _mm256_and_si256(front, _mm256_and_si256(qu.good, qv.good));
        }
        // Past the threshold: blended.
        const __m256i far = _mm256_and_si256(exact, past);
        // The masks keep u and v from 0 to a sum within 31 bits (the caller
        // sees to it), so the 32-bit sum tests as the 64-bit one does.
        const __m256i index = _mm256_add_epi32(u, v);
        __m256i drawn = _mm256_andnot_si256(far, _mm256_and_si256(exact, _mm256_cmpgt_epi32(counted, index)));
        __m256i texel = zero;
        // Mostly a group blends every pixel or none.
        if (!_mm256_testz_si256(drawn, drawn)) {
            texel = _mm256_mask_i32gather_epi32(zero, reinterpret_cast<const int*>(texels), index, drawn, 4);
            if (keyed)
                drawn = _mm256_andnot_si256(_mm256_cmpeq_epi32(texel, keyV), drawn);
        }
        __m256i slow = _mm256_andnot_si256(exact, front);
        if (!_mm256_testz_si256(far, far)) {
            if (view && view->together) {
                const Blend8 b = blendLevel8(*view, z, u, v, far);
                const __m256i done = _mm256_and_si256(b.drawn, b.settled);
                texel = _mm256_blendv_epi8(texel, b.colour, done);
                drawn = _mm256_or_si256(drawn, done);
                slow = _mm256_or_si256(slow, _mm256_andnot_si256(b.settled, b.drawn));
            } else {
                slow = _mm256_or_si256(slow, far);
            }
        }
        _mm256_maskstore_epi32(depthAt, drawn, z);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(colour + x0), drawn, texel);
        _mm256_maskstore_epi32(face + x0, drawn, faceV);
        if (unsigned left = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(slow)))) {
            alignas(32) int32_t zs[8], us[8], vs[8], exacts[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(zs), z);
            _mm256_store_si256(reinterpret_cast<__m256i*>(us), u);
            _mm256_store_si256(reinterpret_cast<__m256i*>(vs), v);
            _mm256_store_si256(reinterpret_cast<__m256i*>(exacts), exact);
            do {
                const int l = __builtin_ctz(left);
                if (exacts[l])
                    draw(x0 + l, zs[l], us[l], vs[l]);
                else
                    drawExact(x0 + l, zs[l]);
                left &= left - 1;
            } while (left);
        }
    }
}

} // namespace

extern "C" {

RASTEL_API void MapLineEx(MapLineRec* rec)
{
    if (!rec)
        return;
    MapLineRec& r = *rec;
    uint32_t* const colourEntry = r.colorRow;
    int32_t* const depthEntry = r.depthRow;
    const int32_t first = r.xFirst, last = r.xLast, rowOffset = r.rowOffset;
    const int32_t depthCells = r.depthCells, colourCells = r.colorCells;

    r.colorRow = advance(colourEntry, rowOffset);
    r.colorCells = cellsAfter(colourCells, rowOffset);
    const int32_t end = first <= last ? last + 1 : first;
    r.depthRow = advance(depthEntry, end);
    r.depthCells = cellsAfter(depthCells, end);

    // Pixels whose three cells all lie inside their rows.
    Range range = meet(clip(first, last, depthCells), clip(first, last, colourCells, rowOffset));
    range = meet(range, clip(first, last, r.faceCells));
    if (!colourEntry || !depthEntry || !r.faceRow)
        range = {1, 0};
    const int32_t skip = range.empty() ? 0 : range.lo - first;
    const int32_t span = first <= last ? last - first + 1 : 0;
    uint32_t* const colour = colourEntry; // cell of column x: colour[rowOffset + x]
    int32_t* const face = r.faceRow;
    const int32_t faceId = r.faceId;
    auto advanceAccumulators = [&] {
        r.wAcc = add32(r.wAcc, mul32(r.wStep, span));
        r.uAcc = add32(r.uAcc, mul32(r.uStep, span));
        r.vAcc = add32(r.vAcc, mul32(r.vStep, span));
    };
    if (r.flatMode != 0) {
        const RastelTextureMap* m = mapAt(r, r.mapIndex);
        uint32_t f = 0;
        const bool haveColour = m && texel(mapAt(r, m->prevLevel), 0, f);
        int32_t w = add32(r.wAcc, mul32(r.wStep, skip));
        if (haveColour) {
            for (int32_t x = range.lo; x <= range.hi; ++x) {
                int32_t z;
                if (div32(r.zNum, w >> 15, z) && z < depthEntry[x]) {
                    depthEntry[x] = z;
                    colour[rowOffset + x] = f;
                    face[x] = faceId;
                }
                w = add32(w, r.wStep);
            }
        }
        r.wAcc = add32(r.wAcc, mul32(r.wStep, span));
        return;
    }

    const RastelTextureMap* base = mapAt(r, r.mapIndex);
    const bool levels = base && base->nextLevel != r.mapIndex;
    int32_t threshold = 0;
    if (levels) {
        const int32_t d = abs32(r.uDiv) > abs32(r.vDiv) ? r.uDiv : r.vDiv;
        threshold = sar32(abs32(mul32(r.mipFactor, d)), r.mipShift & 0xFF);
    }
    toRowUnits(r.uMask, r.vDiv, r.vMask);
    // An opaque span changes nothing where no pixel passes (a translucent
    // one marks hidden pixels of a mipmapped face).
    if (r.alpha == 255 && !range.empty() &&
        spanBehind(r.zNum, add32(r.wAcc, mul32(r.wStep, skip)), r.wStep, range.lo, range.hi, depthEntry)) {
        advanceAccumulators();
        return;
    }
    const auto [uDivisor, vDivisor] = rastel::Divisor::both(r.uDiv, r.vDiv);
    const Uv uv{uDivisor, vDivisor, r.uMask, r.vMask, r.uOffset, r.vOffset};

    int32_t w = add32(r.wAcc, mul32(r.wStep, skip));
    int32_t ua = add32(r.uAcc, mul32(r.uStep, skip));
    int32_t va = add32(r.vAcc, mul32(r.vStep, skip));
    const int32_t wStep = r.wStep, uStep = r.uStep, vStep = r.vStep, zNum = r.zNum;
    const uint32_t key = uint32_t(r.keyColor);
    const RastelPixelArray* pa = base ? base->pixels : nullptr;
    const uint32_t* pixels = pa ? pa->data : nullptr;
    const int64_t count = pixels ? int64_t(pa->count) : 0;

    if (r.alpha != 255) {
        for (int32_t x = range.lo; x <= range.hi; ++x) {
            int32_t z, u, v;
            if (div32(zNum, w >> 15, z)) {
                if (z < depthEntry[x]) {
                    if (uv.at(z, ua, va, u, v)) {
                        const int64_t i = int64_t(u) + v;
                        if (i >= 0 && i < count && pixels[i] != key) {
                            colour[rowOffset + x] = halfMix(colour[rowOffset + x], pixels[i]);
                            face[x] = faceId;
                        }
                    }
                } else if (levels) {
                    face[x] = -1;
                }
            }
            w = add32(w, wStep);
            ua = add32(ua, uStep);
            va = add32(va, vStep);
        }
    } else {
        const bool keyed = r.keyColor != -1;
        OpaqueSpan s{r,      base,   uv,  range.lo, range.hi, zNum,   w,      wStep,          ua,
                     uStep,  va,     vStep, pixels, count,    keyed,  key,    levels && !keyed, threshold,
                     depthEntry, colour + rowOffset, face, faceId};
        static const bool wide = __builtin_cpu_supports("avx2");
        // The lanes' sums of u and v, and their texel indexes, fit 31 bits.
        if (wide && uv.uMask >= 0 && uv.vMask >= 0 && int64_t(uv.uMask) + uv.vMask <= INT32_MAX &&
            count <= INT32_MAX)
            s.drawWide();
        else
            s.drawPlain();
    }
    advanceAccumulators();
}

RASTEL_API void MapLineSdwEx(MapLineRec* rec)
{
    if (!rec)
        return;
    MapLineRec& r = *rec;
    // The colour and face rows hold the far and near depths of the shadow volume.
    int32_t* const a = reinterpret_cast<int32_t*>(r.colorRow);
    int32_t* const b = r.faceRow;
    int32_t* const depth = r.depthRow;
    const int32_t first = r.xFirst, last = r.xLast;
    const int32_t aCells = r.colorCells, depthCells = r.depthCells;
    r.colorRow = advance(r.colorRow, first);
    r.colorCells = cellsAfter(aCells, first);
    const int32_t end = first <= last ? last + 1 : first;
    r.depthRow = advance(depth, end);
    r.depthCells = cellsAfter(depthCells, end);

    Range range = meet(clip(first, last, depthCells), clip(first, last, aCells));
    range = meet(range, clip(first, last, r.faceCells));
    if (!a || !b || !depth)
        range = {1, 0};
    const int32_t span = first <= last ? last - first + 1 : 0;
    int32_t w = add32(r.wAcc, mul32(r.wStep, range.empty() ? 0 : range.lo - first));
    for (int32_t x = range.lo; x <= range.hi; ++x) {
        int32_t z;
        if (div32(r.zNum, w >> 15, z)) {
            const int32_t d = depth[x];
            if (r.faceId != 0) {
                if (z < d) {
                    if (z > b[x])
                        b[x] = 0;
                } else if (z < a[x]) {
                    a[x] = z;
                }
            } else {
                if (z > d) {
                    if (z < a[x])
                        a[x] = RASTEL_DEPTH_EMPTY;
                } else if (z > b[x]) {
                    b[x] = z;
                }
            }
        }
        w = add32(w, r.wStep);
    }
    r.wAcc = add32(r.wAcc, mul32(r.wStep, span));
}

RASTEL_API void SetShadow(int16_t first, int16_t last, const int32_t* depthRow, int16_t* shadeRow,
                          const int32_t* farRow, const int32_t* nearRow, int32_t cells)
{
    if (last <= first || !depthRow || !shadeRow || !farRow || !nearRow)
        return;
    const Range range = clip(first, last, cells);
    for (int32_t x = range.lo; x <= range.hi; ++x) {
        if (nearRow[x] >= 0 && farRow[x] != RASTEL_DEPTH_EMPTY && nearRow[x] <= depthRow[x]
            && depthRow[x] <= farRow[x] && shadeRow[x] > 512)
            shadeRow[x] = 512;
    }
}

RASTEL_API void MapLineC(int16_t xLast, int16_t xFirst, int32_t keyColor, int32_t uDiv, int32_t vDiv,
                         int32_t uMask, int32_t vMask, int32_t wAcc, int32_t zNum, int32_t uStep,
                         int32_t vStep, int32_t uOffset, int32_t vOffset, int32_t uAcc, int32_t vAcc,
                         int32_t wStep, int32_t faceId, int16_t rowOffset, uint32_t* colorRow,
                         const uint32_t* pixels, int16_t* faceRow, int32_t* depthRow,
                         int32_t colorCells, int32_t pixelCount, int32_t faceCells, int32_t depthCells)
{
    mapLineByValue<false>(xLast, xFirst, keyColor, uDiv, vDiv, uMask, vMask, wAcc, zNum, uStep, vStep, uOffset,
                          vOffset, uAcc, vAcc, wStep, faceId, rowOffset, colorRow, pixels, faceRow, depthRow,
                          colorCells, pixelCount, faceCells, depthCells);
}

RASTEL_API void MapLineCAT(int16_t xLast, int16_t xFirst, int32_t keyColor, int32_t uDiv, int32_t vDiv,
                           int32_t uMask, int32_t vMask, int32_t wAcc, int32_t zNum, int32_t uStep,
                           int32_t vStep, int32_t uOffset, int32_t vOffset, int32_t uAcc, int32_t vAcc,
                           int32_t wStep, int32_t faceId, int16_t rowOffset, uint32_t* colorRow,
                           const uint32_t* pixels, int16_t* faceRow, int32_t* depthRow,
                           int32_t colorCells, int32_t pixelCount, int32_t faceCells, int32_t depthCells)
{
    mapLineByValue<true>(xLast, xFirst, keyColor, uDiv, vDiv, uMask, vMask, wAcc, zNum, uStep, vStep, uOffset,
                         vOffset, uAcc, vAcc, wStep, faceId, rowOffset, colorRow, pixels, faceRow, depthRow,
                         colorCells, pixelCount, faceCells, depthCells);
}

RASTEL_API void VAntiA(int16_t first, int16_t last, const uint32_t* source, uint32_t* half, int32_t cells)
{
    if (!source || !half)
        return;
    const Range range = clip(first, last, cells);
    for (int32_t x = range.lo; x <= range.hi; ++x)
        half[x >> 1] += (source[x] >> 1) & 0x7F7F7Fu;
}

RASTEL_API void VAntiA2(int16_t first, int16_t last, const uint32_t* rowA, const uint32_t* rowB, uint32_t* half,
                        int32_t cells)
{
    if (!rowA || !rowB || !half)
        return;
    int32_t x = first;
    if (x < 0)
        x += ((-x + 1) / 2) * 2; // keep the pairing of first
    // Each pair needs its second column inside the rows.
    const int32_t hi = int32_t(std::max<int64_t>(std::min<int64_t>(last, int64_t(cells) - 2), -1));
    for (; x <= hi; x += 2) {
        const uint32_t p = rowA[x], q = rowA[x + 1], s = rowB[x], t = rowB[x + 1];
        const uint32_t quarters = ((p >> 2) & 0x3F3F3Fu) + ((q >> 2) & 0x3F3F3Fu) + ((s >> 2) & 0x3F3F3Fu)
            + ((t >> 2) & 0x3F3F3Fu);
        const uint32_t lows = (p & 0x30303u) + (q & 0x30303u) + (s & 0x30303u) + (t & 0x30303u);
        half[x >> 1] = quarters + ((lows >> 2) & 0x30303u);
    }
}

} // extern "C"

namespace {

// The fog divisor 1.5^u of a pixel, as pow gives it. pow is most of a row's
// cost, so 2^(u log2 1.5) is worked out from a table and a short series
// (relative error below 1e-13); the pixel is made at both ends of a margin a
// hundred times wider, and pow is asked only when the ends disagree. Every
// step from the divisor to the pixel is monotone, so agreeing ends give the
// very pixel pow's divisor gives.
class FogPower {
public:
    FogPower()
    {
        for (int j = 0; j < 64; ++j)
            table_[j] = std::exp2(j / 64.0);
    }

    // 1.5^u within the margin; false outside the range the series covers.
    bool approx(double u, double& value) const
    {
        const double t = u * 0.58496250072115619; // log2 1.5
        if (!(t > -60.0 && t < 60.0))
            return false;
        // floor(t * 64) without a library call: |t * 64| < 3840.
        const double scaled = t * 64.0;
        int32_t n = int32_t(scaled);
        if (double(n) > scaled)
            --n;
        // Products, not quotients: n / 64 is exact either way, and x times
        // 1/720 is within an ulp of x / 720, far inside the margin.
        const double x = (t - double(n) * (1.0 / 64)) * 0.69314718055994531;
        const double e =
            1.0 + x * (1.0 + x * (0.5 + x * (1.0 / 6 + x * (1.0 / 24 + x * (1.0 / 120 + x * (1.0 / 720))))));
        const int64_t whole = n >> 6; // floor division, within -60..59
        double scale;
        const uint64_t bits = uint64_t(whole + 1023) << 52;
        std::memcpy(&scale, &bits, sizeof scale);
        value = table_[n & 63] * e * scale;
        return true;
    }

    static constexpr double kMargin = 1e-11;
    const double* table() const { return table_; }

private:
    double table_[64];
};

const FogPower& fogPower()
{
    static const FogPower power;
    return power;
}

// A pixel's channels times the factor, capped, clamped to the limit and cut
// to whole values.
template <bool At>
inline uint32_t scaled(uint32_t color, double factor, int16_t cap)
{
    const double limit = At ? 85.0 : 255.0;
    if (factor > double(cap))
        factor = cap;
    uint32_t c = color & 0xFF000000u;
    for (int s = 0; s <= 16; s += 8) {
        // Clamped to a whole limit, the conversion truncates as trunc would.
        double v = double((color >> s) & 0xFF) * factor;
        v = v > limit ? limit : (v < 0.0 ? 0.0 : v);
        c |= uint32_t(v) << s;
    }
    return c;
}

template <bool At>
inline uint32_t fogPixel(uint32_t color, double m, double o, int16_t cap)
{
    return scaled<At>(color, (At ? m > 0.0 : m >= 0.00001) ? o / m : 0.0, cap);
}

// The divisor of one depth: 1024 * 1.5^u, whole for the AT variant, where a
// divisor past the 32-bit range makes the pixel black.
template <bool At>
double fogDivisor(double u)
{
    if (At) {
        const double g = std::trunc(1024.0 * std::pow(1.5, u));
        return (g > 0.0 && g <= double(INT32_MAX)) ? g : 0.0;
    }
    return u < 40.0 ? 1024.0 * std::pow(1.5, u) : 0.0;
}

template <bool At>
inline uint32_t fogged(const FogPower& power, uint32_t color, int32_t depth, double base, double range,
                       double perRange, double o, int16_t cap)
{
    constexpr double kMargin = FogPower::kMargin;
    // Near enough for the series; the exact u is worked out when pow is asked.
    const double near = (double(depth) + base) * perRange;
    double p;
    if ((At || near < 39.0) && power.approx(near, p)) {
        const double m = 1024.0 * p;
        if (At) {
            const double g = std::trunc(m * (1 - kMargin));
            if (g == std::trunc(m * (1 + kMargin)))
                return fogPixel<At>(color, (g > 0.0 && g <= double(INT32_MAX)) ? g : 0.0, o, cap);
        } else if (m * (1 - kMargin) >= 0.00001 || m * (1 + kMargin) < 0.00001) {
            const double f = m >= 0.00001 ? o / m : 0.0;
            const uint32_t a = scaled<At>(color, f * (1 - 2 * kMargin), cap);
            if (a == scaled<At>(color, f * (1 + 2 * kMargin), cap))
                return a;
        }
    }
    const double u = (double(depth) + base) / range;
    return fogPixel<At>(color, fogDivisor<At>(u), o, cap);
}

// 64-bit lane masks as 32-bit ones.
__attribute__((target("avx2"), always_inline)) inline __m128i narrowMask(__m256d mask)
{
    return _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(_mm256_castpd_si256(mask), _mm256_setr_epi32(0, 2, 4, 6, 0, 0, 0, 0)));
}

// scaled<false> for four pixels at two factors each, in float: the low
// half of `factors` for the pixels' lower ends, the high half for their
// upper ends. A float rounds within 2^-24 of its double; ends a millionth
// apart (fogRowWide) keep the double's product between them.
__attribute__((target("avx2"), always_inline)) inline __m256i scaledEnds(__m128i colour, __m256 factors, __m256 cap)
{
    const __m256i both = _mm256_broadcastsi128_si256(colour);
    const __m256 zero = _mm256_setzero_ps(), limit = _mm256_set1_ps(255.0f);
    factors = _mm256_min_ps(cap, factors);
    __m256i c = _mm256_and_si256(both, _mm256_set1_epi32(int32_t(0xFF000000u)));
    for (int s = 0; s <= 16; s += 8) {
        const __m256i ch = _mm256_and_si256(_mm256_srl_epi32(both, _mm_cvtsi32_si128(s)), _mm256_set1_epi32(0xFF));
        const __m256 v = _mm256_max_ps(zero, _mm256_min_ps(limit, _mm256_mul_ps(_mm256_cvtepi32_ps(ch), factors)));
        c = _mm256_or_si256(c, _mm256_sll_epi32(_mm256_cvttps_epi32(v), _mm_cvtsi32_si128(s)));
    }
    return c;
}

// fogged for four pixels side by side, the factor o / (1024 1.5^u) worked
// out as o / 1024 times 1.5^-u, no divide on the way: 1.5^-u by the table
// and series of FogPower::approx (x >= 0, every term positive, so a sum in
// any order stays within a few ulps of the series), to well inside the
// margin of the pixel's ends, here a millionth either way, worked in float
// (scaledEnds): a pixel whose ends straddle a whole value is seldom, and
// goes to fogged. Only where u lies between -20 and 39: the divisor is then
// far above the least that fogs. A pixel the vector steps cannot settle
// (outside that range, ends that disagree) is left to fogged. Returns the
// first column not done.
__attribute__((target("avx2"))) int32_t fogRowWide(const FogPower& power, int32_t lo, int32_t hi, double base,
                                                   double range, double perRange, bool shadeFlag, int16_t cap,
                                                   const int32_t* depthRow, const int16_t* shadeRow,
                                                   uint32_t* colorRow)
{
    const __m256d baseV = _mm256_set1_pd(base), perRangeV = _mm256_set1_pd(perRange);
    const __m256 capV = _mm256_set1_ps(float(cap));
    int32_t x = lo;
    for (; x + 3 <= hi; x += 4) {
        const __m128i depth = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depthRow + x));
        const int empty =
            _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(depth, _mm_set1_epi32(RASTEL_DEPTH_EMPTY - 1))));
        if (empty == 0xF)
            continue;
        const __m128i colour = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colorRow + x));
        const __m256d o =
            shadeFlag ? _mm256_cvtepi32_pd(_mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(shadeRow + x))))
                      : _mm256_set1_pd(1024.0);
        const __m256d nearU = _mm256_mul_pd(_mm256_add_pd(_mm256_cvtepi32_pd(depth), baseV), perRangeV);
        const __m256d inSeries = _mm256_and_pd(_mm256_cmp_pd(nearU, _mm256_set1_pd(39.0), _CMP_LT_OQ),
                                               _mm256_cmp_pd(nearU, _mm256_set1_pd(-20.0), _CMP_GT_OQ));
        // -u log2 1.5, then 2^t as FogPower::approx.
        const __m256d t = _mm256_mul_pd(nearU, _mm256_set1_pd(-0.58496250072115619));
        const __m256d scaledT = _mm256_mul_pd(t, _mm256_set1_pd(64.0));
        __m128i n = _mm256_cvttpd_epi32(scaledT);
        n = _mm_add_epi32(n, narrowMask(_mm256_cmp_pd(_mm256_cvtepi32_pd(n), scaledT, _CMP_GT_OQ)));
        const __m256d xs = _mm256_mul_pd(
            _mm256_sub_pd(t, _mm256_mul_pd(_mm256_cvtepi32_pd(n), _mm256_set1_pd(1.0 / 64))),
            _mm256_set1_pd(0.69314718055994531));
        // 1 + x + x^2 (1/2 + x/6) + x^4 (1/24 + x/120 + x^2/720), in pairs.
        const __m256d x2 = _mm256_mul_pd(xs, xs);
        const __m256d x4 = _mm256_mul_pd(x2, x2);
        const __m256d low = _mm256_add_pd(_mm256_set1_pd(1.0), xs);
        const __m256d mid = _mm256_add_pd(_mm256_set1_pd(0.5), _mm256_mul_pd(xs, _mm256_set1_pd(1.0 / 6)));
        const __m256d high = _mm256_add_pd(
            _mm256_add_pd(_mm256_set1_pd(1.0 / 24), _mm256_mul_pd(xs, _mm256_set1_pd(1.0 / 120))),
            _mm256_mul_pd(x2, _mm256_set1_pd(1.0 / 720)));
        const __m256d e = _mm256_add_pd(_mm256_add_pd(low, _mm256_mul_pd(x2, mid)), _mm256_mul_pd(x4, high));
        const __m256i whole = _mm256_cvtepi32_epi64(_mm_srai_epi32(n, 6));
        const __m256d scale =
            _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_add_epi64(whole, _mm256_set1_epi64x(1023)), 52));
        const __m256d table = _mm256_i32gather_pd(power.table(), _mm_and_si128(n, _mm_set1_epi32(63)), 8);
        // o / 1024 is exact.
        const __m256d f = _mm256_mul_pd(_mm256_mul_pd(o, _mm256_set1_pd(1.0 / 1024)),
                                        _mm256_mul_pd(_mm256_mul_pd(table, e), scale));
        const __m256i ends = scaledEnds(colour,
                                        _mm256_set_m128(_mm256_cvtpd_ps(_mm256_mul_pd(f, _mm256_set1_pd(1 + 1e-6))),
                                                        _mm256_cvtpd_ps(_mm256_mul_pd(f, _mm256_set1_pd(1 - 1e-6)))),
                                        capV);
        const __m128i a = _mm256_castsi256_si128(ends), b = _mm256_extracti128_si256(ends, 1);
        const int same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a, b)));
        const int done = _mm256_movemask_pd(inSeries) & same & ~empty;
        // The settled pixels at once; empty cells keep their colour.
        const __m128i doneLanes = _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(done), _mm_setr_epi32(1, 2, 4, 8)),
                                                  _mm_setr_epi32(1, 2, 4, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(colorRow + x), _mm_blendv_epi8(colour, a, doneLanes));
        // The rest (seldom any) one by one.
        for (int left = ~done & ~empty & 15; left; left &= left - 1) {
            const int k = __builtin_ctz(unsigned(left));
            colorRow[x + k] = fogged<false>(power, colorRow[x + k], depthRow[x + k], base, range, perRange,
                                            shadeFlag ? double(shadeRow[x + k]) : 1024.0, cap);
        }
    }
    return x;
}

template <bool At>
void effect(int16_t distanceFlag, int16_t shadeFlag, int16_t cap, int16_t first, int16_t last, int32_t start,
            int32_t offset, int32_t range, const int32_t* depthRow, const int16_t* shadeRow, uint32_t* colorRow,
            int32_t cells)
{
    if (!depthRow || !colorRow || (shadeFlag && !shadeRow))
        return;
    if (distanceFlag && range == 0)
        return; // every pixel's distance step would divide by zero
    const Range cols = clip(first, last, cells);
    if (!distanceFlag) {
        // Shade alone divides by 1024, which whole numbers do exactly.
        const int32_t limit = At ? 85 : 255;
        const int32_t most = int32_t(cap) * 1024;
        for (int32_t x = cols.lo; x <= cols.hi; ++x) {
            if (depthRow[x] >= RASTEL_DEPTH_EMPTY)
                continue;
            const int32_t f = shadeFlag ? std::min<int32_t>(shadeRow[x], most) : std::min<int32_t>(0, most);
            const uint32_t color = colorRow[x];
            uint32_t c = color & 0xFF000000u;
            if (f > 0)
                for (int s = 0; s <= 16; s += 8)
                    c |= uint32_t(std::min<int32_t>((int32_t((color >> s) & 0xFF) * f) >> 10, limit)) << s;
            colorRow[x] = c;
        }
        return;
    }
    // u = (depth - start + offset) / range, as (depth + base) / range.
    const double base = -double(start) + double(offset);
    const double perRange = 1.0 / double(range);
    const FogPower& power = fogPower();
    int32_t from = cols.lo;
    if (!At) {
        static const bool wide = __builtin_cpu_supports("avx2");
        if (wide)
            from = fogRowWide(power, cols.lo, cols.hi, base, double(range), perRange, shadeFlag != 0, cap, depthRow,
                              shadeRow, colorRow);
    }
    for (int32_t x = from; x <= cols.hi; ++x) {
        const int32_t depth = depthRow[x];
        if (depth >= RASTEL_DEPTH_EMPTY)
            continue;
        const double o = shadeFlag ? double(shadeRow[x]) : 1024.0;
        colorRow[x] = fogged<At>(power, colorRow[x], depth, base, double(range), perRange, o, cap);
    }
}

// VFillLine eight cells at a time while eight are left; the first cell left
// is returned.
__attribute__((target("avx2"))) int32_t fillEmptyWide(int32_t x, int32_t hi, uint32_t color, const int32_t* depthRow,
                                                      uint32_t* colorRow)
{
    const __m256i fill = _mm256_set1_epi32(int32_t(color)), nearer = _mm256_set1_epi32(RASTEL_DEPTH_EMPTY - 1);
    for (; x + 7 <= hi; x += 8) {
        const __m256i empty =
            _mm256_cmpgt_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(depthRow + x)), nearer);
        __m256i* cell = reinterpret_cast<__m256i*>(colorRow + x);
        _mm256_storeu_si256(cell, _mm256_blendv_epi8(_mm256_loadu_si256(cell), fill, empty));
    }
    return x;
}

// The low halves of eight 32-bit lanes as eight 16-bit ones.
__attribute__((target("avx2"), always_inline)) inline __m128i lowHalves(__m256i v)
{
    const __m256i pick = _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 4, 5, 8, 9,
                                          12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, pick), _MM_SHUFFLE(3, 1, 2, 0)));
}

// Eight ramp cells from x: where `inside` and the face row holds the face,
// the shade acc >> 10 (acc wrapping by step a cell); the others are written
// back as they were read.
__attribute__((target("avx2"), always_inline)) inline void rampGroup(int32_t x, int32_t acc, __m256i steps,
                                                                     __m256i faces, __m256i inside,
                                                                     const int32_t* faceRow, int16_t* shadeRow)
{
    const __m256i shades = _mm256_srai_epi32(_mm256_add_epi32(_mm256_set1_epi32(acc), steps), 10);
    const __m256i here = _mm256_and_si256(
        inside, _mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(faceRow + x)), faces));
    __m128i* cell = reinterpret_cast<__m128i*>(shadeRow + x);
    _mm_storeu_si128(cell, _mm_blendv_epi8(_mm_loadu_si128(cell), lowHalves(shades), lowHalves(here)));
}

// The ramp's cells from x on, eight at a time; a last group shorter than
// eight goes the same way when both rows have eight cells from it on. The
// first cell left and its acc are returned through x and acc.
__attribute__((target("avx2"))) void rampWide(int32_t& xAt, int32_t hi, int32_t cells, int32_t& accAt, int32_t step,
                                              int32_t face, const int32_t* faceRow, int16_t* shadeRow)
{
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i steps = _mm256_mullo_epi32(_mm256_set1_epi32(step), lanes);
    const __m256i faces = _mm256_set1_epi32(face);
    const __m256i all = _mm256_set1_epi32(-1);
    // Kept in registers: the shade stores might alias the references.
    int32_t x = xAt, acc = accAt;
    for (; x + 7 <= hi; x += 8) {
        rampGroup(x, acc, steps, faces, all, faceRow, shadeRow);
        acc = add32(acc, mul32(step, 8));
    }
    if (x <= hi && int64_t(x) + 8 <= cells) {
        const int32_t n = hi - x + 1;
        rampGroup(x, acc, steps, faces, _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lanes), faceRow, shadeRow);
        acc = add32(acc, mul32(step, n));
        x = hi + 1;
    }
    xAt = x;
    accAt = acc;
}

template <typename Face, typename FaceArg>
void shadeRamp(int16_t first, int16_t last, int16_t a, int16_t b, FaceArg face, const Face* faceRow,
               int16_t* shadeRow, int32_t cells, bool flatWhenEqual)
{
    if (first > last || !faceRow || !shadeRow)
        return;
    const Range cols = clip(first, last, cells);
    // Flat: acc >> 10 gives a back (a 16-bit a times 1024 fits 32 bits).
    const bool flat = first == last || (flatWhenEqual && a == b);
    const int32_t step = flat ? 0 : shl32(int32_t(b) - a, 10) / (int32_t(last) - first);
    int32_t acc = add32(shl32(a, 10), mul32(step, cols.lo - first));
    int32_t x = cols.lo;
    if constexpr (sizeof(Face) == sizeof(int32_t)) {
        static const bool wide = __builtin_cpu_supports("avx2");
        if (wide)
            rampWide(x, cols.hi, cells, acc, step, face, faceRow, shadeRow);
    }
    for (; x <= cols.hi; ++x) {
        if (faceRow[x] == face)
            shadeRow[x] = int16_t(acc >> 10);
        acc = add32(acc, step);
    }
}

// Double to int32 truncating; false when it does not fit.
inline bool toInt32(double v, int32_t& out)
{
    v = std::trunc(v);
    if (!(v >= -2147483648.0 && v <= 2147483647.0))
        return false;
    out = int32_t(v);
    return true;
}

} // namespace

extern "C" {

RASTEL_API void VEffect(int16_t distanceFlag, int16_t shadeFlag, int16_t cap, int16_t first, int16_t last,
                        int32_t start, int32_t offset, int32_t range, const int32_t* depthRow,
                        const int16_t* shadeRow, uint32_t* colorRow, int32_t cells)
{
    effect<false>(distanceFlag, shadeFlag, cap, first, last, start, offset, range, depthRow, shadeRow, colorRow,
                  cells);
}

RASTEL_API void VEffectAT(int16_t distanceFlag, int16_t shadeFlag, int16_t cap, int16_t first, int16_t last,
                          int32_t start, int32_t offset, int32_t range, const int32_t* depthRow,
                          const int16_t* shadeRow, uint32_t* colorRow, int32_t cells)
{
    effect<true>(distanceFlag, shadeFlag, cap, first, last, start, offset, range, depthRow, shadeRow, colorRow,
                 cells);
}

RASTEL_API void VFillLine(int16_t first, int16_t last, uint32_t color, const int32_t* depthRow, uint32_t* colorRow,
                          int32_t cells)
{
    if (!depthRow || !colorRow)
        return;
    const Range range = clip(first, last, cells);
    int32_t x = range.lo;
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide)
        x = fillEmptyWide(x, range.hi, color, depthRow, colorRow);
    for (; x <= range.hi; ++x)
        colorRow[x] = depthRow[x] > RASTEL_DEPTH_EMPTY - 1 ? color : colorRow[x];
}

RASTEL_API void VShMapping(int16_t first, int16_t last, int16_t shadeFirst, int16_t shadeLast, int16_t face,
                           const int16_t* faceRow, int16_t* shadeRow, int32_t cells)
{
    shadeRamp(first, last, shadeFirst, shadeLast, face, faceRow, shadeRow, cells, false);
}

RASTEL_API void VShMapping2(int16_t first, int16_t last, int16_t shadeFirst, int16_t shadeLast, int32_t face,
                            const int32_t* faceRow, int16_t* shadeRow, int32_t cells)
{
    shadeRamp(first, last, shadeFirst, shadeLast, face, faceRow, shadeRow, cells, true);
}

RASTEL_API void WtoV(int32_t x0, int32_t y0, int32_t z0, double c, double s, int32_t zOffset, int16_t count,
                     const int32_t* source, int32_t* target)
{
    if (!source || !target)
        return;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t* p = source + 3 * i;
        int32_t* q = target + 3 * i;
        const double dx = sub32(p[0], x0), dz = sub32(p[2], z0);
        const int32_t dy = sub32(p[1], y0);
        int32_t tx, tz;
        // A turn past the 32-bit range leaves that coordinate as it was.
        if (toInt32(2.0 * s * dx + 2.0 * c * dz, tx))
            q[0] = tx >> 1;
        q[1] = dy;
        if (toInt32(2.0 * s * dz - 2.0 * c * dx, tz))
            q[2] = sub32(zOffset, tz >> 1);
    }
}

RASTEL_API void CopyPict(const RastelPixelSource* dc, int32_t width, int32_t height, uint32_t* out,
                         int32_t outCells)
{
    if (!out || width <= 0 || height <= 0)
        return;
    int32_t n = 0;
    for (int32_t i = 0; i < height; ++i) {
        for (int32_t j = 0; j < width; ++j) {
            if (n >= outCells)
                return;
            const uint32_t p = (dc && dc->getPixel) ? dc->getPixel(dc->context, j, i) : 0xFFFFFFFFu;
            out[n++] = p == 0xFFFFFFFFu ? p : ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
        }
    }
}

RASTEL_API void AlphaBlending(int16_t first, int16_t end, const uint32_t* source, uint32_t* dest, int32_t cells)
{
    if (!source || !dest)
        return;
    const Range range = clip(first, int32_t(end) - 1, cells);
    // Branch-free so that the loop vectorises: the difference of two channel
    // bytes times an opacity byte, shifted by 7, stays well inside 16 bits
    // plus the destination, so the 16-bit views of the formula are exact.
    for (int32_t x = range.lo; x <= range.hi; ++x) {
        const uint32_t s = source[x], d = dest[x];
        const int32_t a = int32_t(s >> 24);
        const int32_t b0 = int32_t(d & 0xFF), b1 = int32_t((d >> 8) & 0xFF), b2 = int32_t((d >> 16) & 0xFF);
        int32_t c0 = b0 + (((int32_t(s & 0xFF) - b0) * a) >> 7);
        int32_t c1 = b1 + (((int32_t((s >> 8) & 0xFF) - b1) * a) >> 7);
        int32_t c2 = b2 + (((int32_t((s >> 16) & 0xFF) - b2) * a) >> 7);
        c0 = c0 < 0 ? 0 : (c0 > 255 ? 255 : c0);
        c1 = c1 < 0 ? 0 : (c1 > 255 ? 255 : c1);
        c2 = c2 < 0 ? 0 : (c2 > 255 ? 255 : c2);
        const uint32_t mixed = 0xFF000000u | uint32_t(c2) << 16 | uint32_t(c1) << 8 | uint32_t(c0);
        dest[x] = a == 0xFF ? s : (a == 0 ? d : mixed);
    }
}

RASTEL_API void AddBlending(int16_t first, int16_t end, const uint32_t* source, uint32_t* dest, int32_t cells)
{
    if (!source || !dest)
        return;
    const Range range = clip(first, int32_t(end) - 1, cells);
    for (int32_t x = range.lo; x <= range.hi; ++x) {
        const uint32_t s = source[x], d = dest[x];
        uint32_t c0 = (s & 0xFF) + (d & 0xFF), c1 = ((s >> 8) & 0xFF) + ((d >> 8) & 0xFF),
                 c2 = ((s >> 16) & 0xFF) + ((d >> 16) & 0xFF);
        c0 = c0 > 255 ? 255 : c0;
        c1 = c1 > 255 ? 255 : c1;
        c2 = c2 > 255 ? 255 : c2;
        dest[x] = (s >> 24) == 0xFF ? (0xFF000000u | c2 << 16 | c1 << 8 | c0) : d;
    }
}

} // extern "C"

// Edge lists. Links are 16-bit indexes; a link outside the table ends a walk,
// and every walk is bounded by the table size so a broken ring cannot hang.
namespace {

struct Edges {
    RastelEdge* t;
    int32_t n;
    bool ok(int32_t i) const { return t && i >= 0 && i < n; }
};

void linkBeforeY(Edges& e, int32_t i, int32_t before)
{
    RastelEdge& r = e.t[i];
    const int32_t prev = e.t[before].yPrev;
    if (!e.ok(prev))
        return;
    r.yNext = int16_t(before);
    r.yPrev = int16_t(prev);
    e.t[prev].yNext = int16_t(i);
    e.t[before].yPrev = int16_t(i);
}

void unlinkY(Edges& e, int32_t i)
{
    const int32_t prev = e.t[i].yPrev, next = e.t[i].yNext;
    if (!e.ok(prev) || !e.ok(next))
        return;
    e.t[prev].yNext = int16_t(next);
    e.t[next].yPrev = int16_t(prev);
}

void linkBeforeX(Edges& e, int32_t i, int32_t before)
{
    RastelEdge& r = e.t[i];
    const int32_t prev = e.t[before].xPrev;
    if (!e.ok(prev))
        return;
    r.xNext = int16_t(before);
    r.xPrev = int16_t(prev);
    e.t[prev].xNext = int16_t(i);
    e.t[before].xPrev = int16_t(i);
}

void insX(Edges& e, int32_t i)
{
    const int32_t head = e.t[i].xHead;
    if (!e.ok(head))
        return;
    const int32_t key = e.t[i].x;
    int32_t at = e.t[head].xNext;
    for (int32_t guard = e.n; guard >= 0; --guard) {
        if (!e.ok(at))
            return;
        // The head ends the walk even when its x would not stop it.
        if (at == head || key <= e.t[at].x)
            break;
        at = e.t[at].xNext;
    }
    if (e.ok(at))
        linkBeforeX(e, i, at);
}

// First record of the y list, walking from start, whose first row is >= row
// (the head when none); -1 when the links are broken.
int32_t findY(const Edges& e, int32_t start, int32_t row)
{
    int32_t at = start;
    for (int32_t guard = e.n; guard >= 0; --guard) {
        if (!e.ok(at))
            return -1;
        if (at == 0 || e.t[at].firstRow >= row)
            return at;
        at = e.t[at].yNext;
    }
    return -1;
}

inline void stepFixed(int32_t last, int32_t now, int32_t rows, int32_t& fixed, int32_t& step)
{
    int32_t q;
    if (div32(shl32(sub32(last, now), 15), rows, q))
        step = q;
    fixed = shl32(now, 15);
}

} // namespace

extern "C" {

RASTEL_API void InsYList(int16_t index, RastelEdge* table, RastelEdge* /*entry*/, int32_t count)
{
    Edges e{table, count};
    if (!e.ok(index) || index == 0)
        return;
    const int32_t at = findY(e, e.t[0].yNext, e.t[index].firstRow);
    if (at >= 0)
        linkBeforeY(e, index, at);
}

RASTEL_API void InsXList(RastelEdge* table, int16_t index, int32_t count)
{
    Edges e{table, count};
    if (e.ok(index))
        insX(e, index);
}

RASTEL_API void SortInY(RastelEdge* table, const int16_t* indexes, int16_t n, int32_t y, int32_t count)
{
    Edges e{table, count};
    if (!e.ok(0))
        return;
    const int32_t firstAt = findY(e, e.t[0].yNext, y);
    if (firstAt < 0)
        return;
    const int32_t d = e.t[firstAt].yPrev;
    if (!indexes || !e.ok(d))
        return;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t i = indexes[k];
        if (!e.ok(i) || i == 0 || !e.ok(e.t[d].yNext))
            continue;
        const int32_t row = e.t[i].firstRow;
        const int32_t at = findY(e, e.t[d].yNext, row);
        if (at < 0)
            continue;
        if (at != 0 && e.t[at].firstRow == row) {
            linkBeforeX(e, i, at); // joins the ring of that first row
        } else {
            linkBeforeY(e, i, at);
            e.t[i].xPrev = e.t[i].xNext = int16_t(i);
        }
    }
}

RASTEL_API void NextY(int32_t y, RastelEdge* table, RastelEdgeSide* side, int32_t count)
{
    Edges e{table, count};
    if (!e.ok(2))
        return;
    for (int16_t h = 0; h < 3; ++h)
        e.t[h].xPrev = e.t[h].xNext = h;

    int32_t p = e.t[0].yNext;
    for (int32_t guard = e.n; guard >= 0 && p != 0; --guard) {
        if (!e.ok(p))
            return;
        RastelEdge& rec = e.t[p];
        const int32_t next = rec.yNext;
        if (rec.firstRow > y)
            return;
        if (rec.firstRow == y) {
            // Every edge of the ring starts on this row.
            int32_t r = p;
            for (int32_t ring = e.n; ring >= 0; --ring) {
                RastelEdge& edge = e.t[r];
                const int32_t following = edge.xNext;
                edge.rowsLeft = edge.rowCount;
                stepFixed(edge.xLast, edge.x, edge.rowCount, edge.xFixed, edge.xStep);
                stepFixed(edge.attrLast, edge.attr, edge.rowCount, edge.attrFixed, edge.attrStep);
                if (side)
                    stepFixed(side[r].valueLast, side[r].value, edge.rowCount, side[r].fixed, side[r].step);
                if (r != p)
                    linkBeforeY(e, r, p);
                insX(e, r);
                if (following == p || !e.ok(following) || following == r)
                    break;
                r = following;
            }
        } else {
            rec.rowsLeft = int16_t(rec.rowsLeft - 1);
            if (rec.rowsLeft <= 0) {
                unlinkY(e, p);
            } else {
                rec.xFixed = add32(rec.xFixed, rec.xStep);
                rec.x = rec.xFixed >> 15;
                rec.stepMark = 0;
                rec.attrFixed = add32(rec.attrFixed, rec.attrStep);
                rec.attr = rec.attrFixed >> 15;
                if (side) {
                    side[p].fixed = add32(side[p].fixed, side[p].step);
                    side[p].value = int16_t(side[p].fixed >> 15);
                }
                insX(e, p);
            }
        }
        p = next;
    }
}

} // extern "C"

// Special folders from the XDG user directories. Plain buffers: the library
// must not export instantiations of standard templates.
namespace {

constexpr size_t kPathMax = 4096;

// Copies src to out (size kPathMax); false when it does not fit.
bool copyPath(char* out, const char* a, const char* b = "")
{
    const size_t la = std::strlen(a), lb = std::strlen(b);
    if (la + lb + 1 > kPathMax)
        return false;
    std::memcpy(out, a, la);
    std::memcpy(out + la, b, lb + 1);
    return true;
}

const char* homeFolder()
{
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

// The value of XDG_<key>_DIR in user-dirs.dirs into out; false when not set there.
bool userDir(const char* key, char* out)
{
    char file[kPathMax];
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const bool ok = (config && *config == '/') ? copyPath(file, config, "/user-dirs.dirs")
                                               : copyPath(file, homeFolder(), "/.config/user-dirs.dirs");
    if (!ok)
        return false;
    FILE* f = std::fopen(file, "r");
    if (!f)
        return false;
    char name[64];
    std::snprintf(name, sizeof name, "XDG_%s_DIR=", key);
    const size_t nameLen = std::strlen(name);
    bool found = false;
    char line[kPathMax];
    while (std::fgets(line, sizeof line, f)) {
        char* s = line + std::strspn(line, " \t");
        if (std::strncmp(s, name, nameLen) != 0)
            continue;
        s += nameLen;
        size_t len = std::strcspn(s, "\r\n");
        s[len] = '\0';
        if (len >= 2 && s[0] == '"' && s[len - 1] == '"') {
            s[len - 1] = '\0';
            ++s;
        }
        char value[kPathMax];
        size_t n = 0;
        for (size_t i = 0; s[i] && n + 1 < sizeof value; ++i) {
            if (s[i] == '\\' && s[i + 1])
                ++i;
            value[n++] = s[i];
        }
        value[n] = '\0';
        char full[kPathMax];
        const bool made = std::strncmp(value, "$HOME", 5) == 0 ? copyPath(full, homeFolder(), value + 5)
                                                                : copyPath(full, value);
        if (made && full[0] == '/') {
            std::memcpy(out, full, std::strlen(full) + 1); // the last valid line wins
            found = true;
        }
    }
    std::fclose(f);
    return found;
}

bool isFolder(const char* path)
{
    struct stat st;
    return *path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

extern "C" {

RASTEL_API int32_t GetSpecialFolder(void* /*window*/, int32_t folder, char* path, int32_t pathSize)
{
    const char* key;
    const char* fallback;
    switch (folder) {
    case 5:
        key = "DOCUMENTS";
        fallback = "/Documents";
        break;
    case 0:
    case 16:
        key = "DESKTOP";
        fallback = "/Desktop";
        break;
    default:
        return 0;
    }
    char dir[kPathMax];
    if (!userDir(key, dir) && !(*homeFolder() && copyPath(dir, homeFolder(), fallback)))
        return 0;
    size_t len = std::strlen(dir);
    while (len > 1 && dir[len - 1] == '/')
        dir[--len] = '\0';
    if (!path || !isFolder(dir) || pathSize <= 0 || len >= size_t(pathSize))
        return 0;
    std::memcpy(path, dir, len + 1);
    return 1;
}

RASTEL_API int32_t GetDesktopFolder(void* window, char* path, int32_t pathSize)
{
    return GetSpecialFolder(window, 0, path, pathSize);
}

} // extern "C"
