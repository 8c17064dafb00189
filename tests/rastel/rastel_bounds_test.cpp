// Random spans, passes and lists over small rows. Each row sits between
// guard cells and every call is checked against a copy taken before it: the
// guards and the cells outside the span stay as they were, and the cells
// written hold what the routine may write there. Any read or write outside a
// row also fails under the address sanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <random>
#include <vector>
#include "rastel/rastel.h"

namespace {

// A write up to four cells past either end lands in a guard and shows up in the comparison after
// the call.
constexpr int kGuard = 4;

// A row of `cells` cells between guard cells. Cell i is row[i]; data() is
// the address the routines are given.
template <typename T>
struct Row {
    std::vector<T> all;
    int cells;
    // The whole vector starts as guard cells and the middle is then filled, so a row of 0 cells is
    // eight guards with nothing between them. The size is taken from the parameter, not the member
    // of the same name, which is not yet set when the vector is built.
    Row(int cells, T fill, T guard) : all(size_t(cells + 2 * kGuard), guard), cells(cells)
    {
        std::fill(all.begin() + kGuard, all.end() - kGuard, fill);
    }
    T* data() { return all.data() + kGuard; }
    // The index is not checked: -kGuard to cells + kGuard - 1 stays in the vector, which lets a
    // test look at the guards too.
    T& operator[](int i) { return all[size_t(i + kGuard)]; }
    T operator[](int i) const { return all[size_t(i + kGuard)]; }
};

// Numbers are compared by value and structures byte by byte, so reserved fields and padding count
// as part of a structure's state.
template <typename T>
bool same(const T& a, const T& b)
{
    if constexpr (std::is_arithmetic_v<T>)
        return a == b;
    else
        return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The state of a row before a call, to compare with after it.
template <typename T>
struct Before {
    // The row is held by reference and its old cells by copy. The object must therefore be made
    // before the call under test, and the row must outlive it.
    const Row<T>& row;
    std::vector<T> was;
    explicit Before(const Row<T>& r) : row(r), was(r.all) {}
    T old(int i) const { return was[size_t(i + kGuard)]; }
    // Cell i changed; false for a cell outside the row.
    bool changed(int i) const { return i >= 0 && i < row.cells && !same(row[i], old(i)); }
    // The guards either side are as they were.
    bool guardsKept() const
    {
        // Walks inwards from both ends at once. A vector has at least 2 * kGuard cells, so the two
        // sides do not meet even for an empty row.
        const size_t n = was.size();
        for (size_t i = 0; i < size_t(kGuard); ++i)
            if (!same(row.all[i], was[i]) || !same(row.all[n - 1 - i], was[n - 1 - i]))
                return false;
        return true;
    }
};

// Both ends belong to the span; when first is greater than last, no column does.
bool inSpan(int x, int first, int last) { return x >= first && x <= last; }

// The seed is fixed, so a failing round shown by the trace comes up again on the next run with the
// same standard library.
struct Random {
    std::mt19937 gen{12345};
    int32_t any() { return int32_t(gen()); }
    int32_t in(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(gen); }
    // Mostly small values, now and then extreme ones.
    int32_t edgy()
    {
        // One case in six gives the smallest integer, one the largest, one any value, and the
        // other three a value from -40 to 40.
        switch (in(0, 5)) {
        case 0: return INT32_MIN;
        case 1: return INT32_MAX;
        case 2: return any();
        default: return in(-40, 40);
        }
    }
    // A value from lo to hi in a tame round, else an edgy one.
    int32_t pick(bool tame, int32_t lo, int32_t hi) { return tame ? in(lo, hi) : edgy(); }
};

// Texel values of the three maps; map 0 is also the by-value spans' texture.
constexpr uint32_t kTexelA = 1, kTexelB = 0x44, kTexelC = 2, kTexelD = 3;
bool isTexel(uint32_t v) { return v == kTexelA || v == kTexelB || v == kTexelC || v == kTexelD; }
// A blend of two mip levels: opaque, and only the blue byte of the texels.
bool isLevelBlend(uint32_t v) { return (v & 0xFFFFFF00u) == 0xFF000000u; }
// Each colour channel is halved and added. The mask removes the bit that the shift brings in from
// the neighbouring channel, and clears the top byte. Two halves make at most 0xFE, so nothing
// carries: 0x00101010 with 0x44 is 0x080808 + 0x22 = 0x0008082A.
uint32_t halfMix(uint32_t c, uint32_t t) { return ((c >> 1) & 0x7F7F7Fu) + ((t >> 1) & 0x7F7F7Fu); }

TEST(RastelBounds, RandomSpansStayInsideTheirRows)
{
    Random rnd;
    std::vector<std::vector<uint32_t>> texels{std::vector<uint32_t>(16), std::vector<uint32_t>(4, kTexelC),
                                              std::vector<uint32_t>(1, kTexelD)};
    // Even cells hold kTexelA and odd ones kTexelB, so the by-value spans, which are given this
    // texture alone, can draw only those two.
    for (size_t i = 0; i < texels[0].size(); ++i)
        texels[0][i] = i % 2 ? kTexelB : kTexelA;
    std::vector<RastelPixelArray> arrays(3);
    std::vector<RastelTextureMap> maps(3);
    for (int i = 0; i < 3; ++i) {
        // The array keeps a pointer to the texels and their count, and the map a pointer to the
        // array. None of the three vectors is resized afterwards, as that would leave those
        // pointers dangling.
        arrays[i] = RastelPixelArray{1, 0, 4, 0, texels[i].data(), uint32_t(texels[i].size()), 0};
        maps[i].pixels = &arrays[i];
    }
    // Pixels each routine drew: the checks below look at real writes.
    int drawnEx = 0, drawnSdw = 0, drawnC = 0, drawnCat = 0;
    for (int round = 0; round < 20000; ++round) {
        SCOPED_TRACE(round);
        // There are three maps, so links of -1 and 3 lie just outside the table. Widths and
        // heights are drawn without regard to the texel counts of 16, 4 and 1: an 8 x 8 map claims
        // 64 texels where at most 16 exist.
        for (auto& m : maps) {
            m.nextLevel = int16_t(rnd.in(-1, 3));
            m.prevLevel = int16_t(rnd.in(-1, 3));
            m.width = int16_t(rnd.in(-1, 8));
            m.height = int16_t(rnd.in(-1, 8));
        }
        // Half the rounds take rows and values a renderer would pass, so
        // that pixels are drawn; the others take extreme ones.
        const bool tame = rnd.in(0, 1);
        const int minCells = tame ? 4 : 0;
        const uint32_t guard32 = 0xDEADBEEF;
        // The three rows get their lengths independently, so a routine that limits itself by one
        // row's length alone runs into another row's guard.
        Row<uint32_t> colour(rnd.in(minCells, 12), 0x00101010, guard32);
        Row<int32_t> face(rnd.in(minCells, 12), -7, int32_t(guard32));
        Row<int32_t> depth(rnd.in(minCells, 12), RASTEL_DEPTH_EMPTY, int32_t(guard32));
        // About a quarter of the cells get a depth of their own, so spans meet nearer and farther
        // pixels as well as empty ones.
        for (int i = 0; i < depth.cells; ++i)
            if (rnd.in(0, 3) == 0)
                depth[i] = rnd.edgy();
        // The textured span lowers depths. This copy lets the by-value spans start from the same
        // ones instead of finding their pixels already covered.
        const Row<int32_t> depthBefore = depth;
        MapLineRec r{};
        // Even tame spans may start up to three columns before the row and end past it, as rows
        // have 4 to 12 cells. The others may also run backwards, with xFirst greater than xLast.
        r.xFirst = int16_t(tame ? rnd.in(-3, 6) : rnd.in(-20, 20));
        r.xLast = int16_t(tame ? rnd.in(4, 14) : rnd.in(-20, 20));
        // Keys 1, 2 and 3 match a texel value, 0 matches none, and -1 switches the key off for the
        // textured span.
        r.keyColor = rnd.in(-1, 3);
        r.uDiv = rnd.pick(tame, 1, 3);
        r.vDiv = rnd.pick(tame, 1, 3);
        r.uMask = rnd.pick(tame, 0, 7);
        r.vMask = rnd.pick(tame, 0, 3);
        r.wAcc = tame ? rnd.in(1, 4) << 15 : rnd.edgy() << 4;
        r.zNum = rnd.pick(tame, 1, 5000);
        r.uStep = rnd.pick(tame, -2000, 2000);
        r.vStep = rnd.pick(tame, -2000, 2000);
        r.uOffset = rnd.pick(tame, 0, 8);
        r.vOffset = rnd.pick(tame, 0, 8);
        r.uAcc = rnd.pick(tame, 0, 4096);
        r.vAcc = rnd.pick(tame, 0, 4096);
        r.wStep = rnd.pick(tame, -2000, 2000);
        r.mipFactor = int16_t(rnd.pick(tame, 0, 4));
        r.mapIndex = int16_t(tame ? rnd.in(0, 2) : rnd.in(-1, 3));
        r.faceId = rnd.any();
        r.rowOffset = int16_t(tame ? rnd.in(-2, 2) : rnd.in(-15, 15));
        r.colorRow = colour.data();
        r.mapTable = maps.data();
        r.faceRow = face.data();
        r.depthRow = depth.data();
        r.alpha = rnd.in(0, 1) ? 255 : 128;
        r.mipShift = int16_t(rnd.pick(tame, 0, 4));
        r.flatMode = int16_t(rnd.in(0, 3) == 0);
        // These counts are what tells the routines where each row ends; the guards are not
        // included in them.
        r.colorCells = colour.cells;
        r.faceCells = face.cells;
        r.depthCells = depth.cells;
        r.mapCount = 3;
        const int first = r.xFirst, last = r.xLast, off = r.rowOffset;
        // MapLineEx moves the row addresses and counts in its record, so the shadow span needs a
        // copy from before that call to start at cell 0 again.
        MapLineRec sdw = r;

        {
            // Cell of column x: colour[off + x], face[x], depth[x]. Opaque
            // spans write the three together with a nearer depth; half-
            // transparent ones mix the colour and keep the depth.
            const Before<uint32_t> c(colour);
            const Before<int32_t> f(face), d(depth);
            MapLineEx(&r);
            ASSERT_TRUE(c.guardsKept() && f.guardsKept() && d.guardsKept());
            const bool opaque = r.flatMode != 0 || r.alpha == 255;
            // Colour cell i belongs to column i - off. With offsets from -15 to 15 and at most 12
            // cells, that is columns -15 to 26, well inside this range.
            for (int x = -40; x <= 40; ++x) {   // every cell of the three rows
                const bool colourChanged = c.changed(off + x), faceChanged = f.changed(x);
                const bool depthChanged = d.changed(x);
                if (colourChanged || faceChanged || depthChanged)
                    ASSERT_TRUE(inSpan(x, first, last)) << "column " << x;
                if (opaque) {
                    // An opaque pixel must bring a strictly smaller depth, so a changed depth
                    // marks a drawn pixel. Where it is unchanged, the other two rows must be
                    // unchanged too.
                    if (!depthChanged) {
                        ASSERT_FALSE(colourChanged || faceChanged) << "column " << x;
                        continue;
                    }
                    ++drawnEx;
                    ASSERT_LT(depth[x], d.old(x)) << "column " << x;
                    // A pixel is drawn only where all three rows have its cell. With an offset of
                    // -2, column 1 would need colour cell -1 and must be left out altogether.
                    ASSERT_TRUE(x < face.cells && off + x >= 0 && off + x < colour.cells) << "column " << x;
                    ASSERT_EQ(face[x], r.faceId) << "column " << x;
                    ASSERT_TRUE(isTexel(colour[off + x]) || isLevelBlend(colour[off + x])) << colour[off + x];
                    // A texel equal to the key is see-through. Flat spans are left out of this
                    // check, as is a key of -1.
                    if (r.flatMode == 0 && r.keyColor != -1)
                        ASSERT_NE(colour[off + x], uint32_t(r.keyColor)) << "column " << x;
                } else {
                    ASSERT_FALSE(depthChanged) << "column " << x;
                    // The face cell may change without the colour, to the face's own id or to -1.
                    // A changed colour, on the other hand, requires the face id in the cell.
                    if (faceChanged)
                        ASSERT_TRUE(face[x] == r.faceId || face[x] == -1) << face[x];
                    if (!colourChanged)
                        continue;
                    ++drawnEx;
                    ASSERT_TRUE(x < depth.cells && x < face.cells) << "column " << x;
                    ASSERT_EQ(face[x], r.faceId) << "column " << x;
                    // The colours start at 0x00101010, and halving that already gives a different
                    // value, so a mixed pixel is noticed even when its texel adds nothing.
                    const uint32_t was = c.old(off + x), now = colour[off + x];
                    ASSERT_TRUE(now == halfMix(was, kTexelA) || now == halfMix(was, kTexelB)
                                || now == halfMix(was, kTexelC) || now == halfMix(was, kTexelD))
                        << std::hex << was << " -> " << now;
                }
            }
            // The rows move on: colour by the row offset, depth past the span.
            const int end = first <= last ? last + 1 : first;
            // The addresses are compared as integers because the moved one may lie outside the
            // row, where pointer arithmetic is not defined. A cell has 4 bytes: an offset of -2 is
            // 8 bytes back, and a span of columns 2 to 5 moves the depth row by 6 cells, or 24
            // bytes.
            ASSERT_EQ(reinterpret_cast<uintptr_t>(r.colorRow),
                      reinterpret_cast<uintptr_t>(colour.data()) + uintptr_t(intptr_t(off) * 4));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(r.depthRow),
                      reinterpret_cast<uintptr_t>(depth.data()) + uintptr_t(intptr_t(end) * 4));
            // An address that has left the row must come with a count of 0, so that a later span
            // finds no cells there. With 10 colour cells, an offset of 2 leaves 8 and one of -2
            // leaves 0; the depth row follows the same rule from the span's end.
            ASSERT_EQ(r.colorCells, off >= 0 && off <= colour.cells ? colour.cells - off : 0);
            ASSERT_EQ(r.depthCells, end >= 0 && end <= depth.cells ? depth.cells - end : 0);
        }

        {
            // The shadow volume: far depths in the colour row, near depths in
            // the face row, column x in cell x; the depth row is only read.
            const Before<uint32_t> a(colour);
            const Before<int32_t> b(face), d(depth);
            MapLineSdwEx(&sdw);
            ASSERT_TRUE(a.guardsKept() && b.guardsKept() && d.guardsKept());
            // The whole vector is compared, guards and cells alike, since this routine may not
            // write to the depth row at all.
            ASSERT_EQ(depth.all, d.was);
            for (int i = 0; i < colour.cells; ++i) {
                if (!a.changed(i))
                    continue;
                ++drawnSdw;
                ASSERT_TRUE(inSpan(i, first, last)) << "far cell " << i;
                // The face id picks one of two effects: non-zero lowers the far depth and sets the
                // near one to 0, while zero sets the far depth to empty and raises the near one.
                // Far depths lie in an unsigned row, hence the casts to signed for the comparison.
                if (sdw.faceId != 0)
                    ASSERT_LT(int32_t(colour[i]), int32_t(a.old(i)));
                else
                    ASSERT_EQ(colour[i], uint32_t(RASTEL_DEPTH_EMPTY));
            }
            for (int i = 0; i < face.cells; ++i) {
                if (!b.changed(i))
                    continue;
                ++drawnSdw;
                ASSERT_TRUE(inSpan(i, first, last)) << "near cell " << i;
                if (sdw.faceId != 0)
                    ASSERT_EQ(face[i], 0);
                else
                    ASSERT_GT(face[i], b.old(i));
            }
        }

        Row<int16_t> face16(rnd.in(minCells, 8), -7, int16_t(0x5A5A));
        // The by-value spans start from the depths the textured one saw.
        depth = depthBefore;
        {
            // By value, full width: colour[off + x], face16[x], depth[x].
            const Before<uint32_t> c(colour);
            const Before<int16_t> f(face16);
            const Before<int32_t> d(depth);
            // The last column goes in before the first. The rows are passed from their own start
            // rather than from the record, whose addresses have moved on, and 16 is the number of
            // texels in map 0.
            MapLineC(r.xLast, r.xFirst, r.keyColor, r.uDiv, r.vDiv, r.uMask, r.vMask, r.wAcc, r.zNum, r.uStep,
                     r.vStep, r.uOffset, r.vOffset, r.uAcc, r.vAcc, r.wStep, r.faceId, r.rowOffset, colour.data(),
                     texels[0].data(), face16.data(), depth.data(), colour.cells, 16, face16.cells, depth.cells);
            ASSERT_TRUE(c.guardsKept() && f.guardsKept() && d.guardsKept());
            for (int x = -40; x <= 40; ++x) {
                if (!d.changed(x)) {
                    ASSERT_FALSE(c.changed(off + x) || f.changed(x)) << "column " << x;
                    continue;
                }
                ++drawnC;
                ASSERT_TRUE(inSpan(x, first, last)) << "column " << x;
                ASSERT_LT(depth[x], d.old(x)) << "column " << x;
                ASSERT_TRUE(x < face16.cells && off + x >= 0 && off + x < colour.cells) << "column " << x;
                // Only the low 16 bits of the face id fit here, so an id of 0x12345 is expected as
                // 0x2345.
                ASSERT_EQ(face16[x], int16_t(r.faceId)) << "column " << x;
                const uint32_t t = colour[off + x];
                ASSERT_TRUE(t == kTexelA || t == kTexelB) << t;
                // A key of -1 needs no exception here: as an unsigned value it is 0xFFFFFFFF,
                // which this texture does not contain.
                ASSERT_NE(t, uint32_t(r.keyColor)) << "column " << x;
            }
        }
        // The depths are put back, but the colours and face cells keep what MapLineC wrote. The
        // checks that follow therefore look at the difference from the snapshot, not at absolute
        // colours.
        depth = depthBefore;
        {
            // By value into half rows: column x adds a quarter of its texel
            // to colour[off + x / 2] and marks face16[x / 2]; depth stays
            // full width.
            const Before<uint32_t> c(colour);
            const Before<int16_t> f(face16);
            const Before<int32_t> d(depth);
            MapLineCAT(r.xLast, r.xFirst, r.keyColor, r.uDiv, r.vDiv, r.uMask, r.vMask, r.wAcc, r.zNum, r.uStep,
                       r.vStep, r.uOffset, r.vOffset, r.uAcc, r.vAcc, r.wStep, r.faceId, r.rowOffset,
                       colour.data(), texels[0].data(), face16.data(), depth.data(), colour.cells, 16,
                       face16.cells, depth.cells);
            ASSERT_TRUE(c.guardsKept() && f.guardsKept() && d.guardsKept());
            // Columns whose depth the call changed, per half cell.
            auto drawnInHalf = [&](int h) { return int(d.changed(2 * h)) + int(d.changed(2 * h + 1)); };
            for (int x = 0; x < depth.cells; ++x) {
                if (!d.changed(x))
                    continue;
                ++drawnCat;
                ASSERT_TRUE(inSpan(x, first, last)) << "depth cell " << x;
                ASSERT_LT(depth[x], d.old(x));
                // Two columns share a half cell: columns 4 and 5 both go to face16[2] and
                // colour[off + 2]. The bounds are tested on the halved column, while the depth
                // uses the full one.
                ASSERT_TRUE((x >> 1) < face16.cells && off + (x >> 1) >= 0 && off + (x >> 1) < colour.cells) << x;
                ASSERT_EQ(face16[x >> 1], int16_t(r.faceId));
            }
            for (int i = 0; i < colour.cells; ++i) {
                // A kTexelB column adds 0x11 and a kTexelA column adds nothing, as 1 / 4 is 0. A
                // drawn column can thus leave the colour alone, so the sum is checked only against
                // an upper limit: 0x22 needs both columns of the cell to be drawn.
                const uint32_t added = colour[i] - c.old(i);
                ASSERT_TRUE(added == 0 || added == 0x11u || added == 0x22u) << added;   // 0x44 / 4 a column
                ASSERT_LE(added / 0x11u, uint32_t(drawnInHalf(i - off))) << "colour cell " << i;
            }
            // This is checked in one direction only, since a drawn column may write the id that
            // MapLineC has already left in the cell.
            for (int i = 0; i < face16.cells; ++i)
                if (f.changed(i))
                    ASSERT_GT(drawnInHalf(i), 0) << "face cell " << i;
        }
    }
    // Enough pixels were drawn for the checks to mean something.
    EXPECT_GT(drawnEx, 1000);
    EXPECT_GT(drawnSdw, 1000);
    EXPECT_GT(drawnC, 1000);
    EXPECT_GT(drawnCat, 1000);
}

TEST(RastelBounds, RandomRowPasses)
{
    Random rnd;
    int filled = 0, shaded = 0, effected = 0, halved = 0, blended = 0, shadowed = 0;
    for (int round = 0; round < 20000; ++round) {
        SCOPED_TRACE(round);
        const int32_t cells = rnd.in(0, 9);
        // An odd column at the end still needs a half cell, so 9 cells give 5.
        const int32_t halfCells = (cells + 1) / 2;
        Row<uint32_t> a(cells, 0xFFFFFFFF, 0xDEADBEEF), b(cells, 0, 0xDEADBEEF), half(halfCells, 0, 0xDEADBEEF);
        Row<int32_t> depth(cells, 0, 0x5A5A5A5A), face(cells, 0, 0x5A5A5A5A);
        Row<int16_t> shade(cells, 0, 0x5A5A), face16(cells, 0, 0x5A5A);
        // The three alpha values stand for the three ways a blend can go: leave, mix and copy.
        // With fully random alphas the two ends would hardly come up.
        const uint32_t alphas[] = {0, 0x80, 0xFF};
        for (int32_t i = 0; i < cells; ++i) {
            depth[i] = rnd.in(0, 2) ? rnd.edgy() : RASTEL_DEPTH_EMPTY;
            shade[i] = int16_t(rnd.edgy());
            face[i] = rnd.in(0, 1);
            face16[i] = int16_t(rnd.in(0, 1));
            a[i] = uint32_t(rnd.any());
            b[i] = (alphas[rnd.in(0, 2)] << 24) | (uint32_t(rnd.any()) & 0xFFFFFF);
        }
        // Rows have at most 9 cells, so these spans start before the row, end after it, miss it
        // altogether or run backwards.
        const auto first = int16_t(rnd.in(-12, 12)), last = int16_t(rnd.in(-12, 12));
        auto inRows = [&](int x) { return inSpan(x, first, last) && x >= 0 && x < cells; };

        {
            const Before<uint32_t> was(a);
            VFillLine(first, last, 1, depth.data(), a.data(), cells);
            ASSERT_TRUE(was.guardsKept());
            for (int x = 0; x < cells; ++x) {
                // Filling is for empty pixels, and a depth beyond RASTEL_DEPTH_EMPTY counts as
                // empty as well, which the extreme random depths can reach. The effects further
                // down use the opposite test.
                const bool fills = inRows(x) && depth[x] >= RASTEL_DEPTH_EMPTY;
                filled += fills;
                ASSERT_EQ(a[x], fills ? 1u : was.old(x)) << x;
            }
        }
        // The shade ramps: only columns of the face, inside the span.
        const int16_t s0 = int16_t(rnd.edgy()), s1 = int16_t(rnd.edgy());
        {
            const Before<int16_t> was(shade);
            VShMapping2(first, last, s0, s1, 0, face.data(), shade.data(), cells);
            ASSERT_TRUE(was.guardsKept());
            for (int x = 0; x < cells; ++x) {
                // The face id passed in is 0, so about half of the columns belong to the face. A
                // span of one column is valid and takes the first shade.
                const bool ramp = inRows(x) && face[x] == 0 && first <= last;
                if (!ramp) {
                    ASSERT_FALSE(was.changed(x)) << x;
                    continue;
                }
                ++shaded;
                // What is pinned down is the start of the ramp and the cases where it is flat; the
                // values in between are not compared.
                if (first == last || s0 == s1)
                    ASSERT_EQ(shade[x], s0) << x;
                if (x == first)
                    ASSERT_EQ(shade[x], s0);
            }
        }
        {
            const Before<int16_t> was(shade);
            // The same ramp over a 16-bit face row, with the two shades swapped so that it starts
            // at s1. It runs over what the first ramp left, so the snapshot is taken anew.
            VShMapping(first, last, s1, s0, 0, face16.data(), shade.data(), cells);
            ASSERT_TRUE(was.guardsKept());
            for (int x = 0; x < cells; ++x) {
                const bool ramp = inRows(x) && face16[x] == 0 && first <= last;
                if (!ramp) {
                    ASSERT_FALSE(was.changed(x)) << x;
                    continue;
                }
                if (first == last || x == first)
                    ASSERT_EQ(shade[x], s1) << x;
            }
        }
        // Depth and shade effects: filled pixels inside the span only, the
        // alpha byte kept, the channels capped.
        for (const bool at : {false, true}) {
            const int16_t distance = int16_t(rnd.in(0, 1)), shadeFlag = int16_t(rnd.in(0, 1));
            const int32_t range = rnd.edgy();
            const Before<uint32_t> was(a);
            (at ? VEffectAT : VEffect)(distance, shadeFlag, int16_t(rnd.edgy()), first, last, rnd.edgy(),
                                       rnd.edgy(), range, depth.data(), shade.data(), a.data(), cells);
            ASSERT_TRUE(was.guardsKept());
            // With the distance effect on, a range of 0 makes the call leave the whole row alone,
            // shading included. With it off, the range does not hold the call back.
            const bool runs = !(distance && range == 0);
            for (int x = 0; x < cells; ++x) {
                const bool touched = runs && inRows(x) && depth[x] < RASTEL_DEPTH_EMPTY;
                if (!touched) {
                    ASSERT_FALSE(was.changed(x)) << x;
                    continue;
                }
                // This counts pixels the effect applies to, not changed ones, as a colour may come
                // out the same.
                ++effected;
                ASSERT_EQ(a[x] >> 24, was.old(x) >> 24) << x;
                // The second routine limits each channel to 85, a third of 255, so three such
                // pixels can be added without a channel overflowing.
                if (at)
                    for (int s = 0; s <= 16; s += 8)
                        ASSERT_LE((a[x] >> s) & 0xFF, 85u) << x;
            }
        }
        {
            // Into the half row: cell x / 2 of the columns inside the span.
            const Before<uint32_t> was(half);
            VAntiA(first, last, b.data(), half.data(), cells);
            ASSERT_TRUE(was.guardsKept());
            for (int h = 0; h < halfCells; ++h) {
                // Each column inside the span adds half of every channel. Two columns of 0x808080
                // give 0x404040 twice, 0x808080 again; if one lies outside the span or the row,
                // only its neighbour's half is added.
                uint32_t expected = was.old(h);
                for (int x = 2 * h; x <= 2 * h + 1; ++x)
                    if (inRows(x))
                        expected += (b[x] >> 1) & 0x7F7F7Fu;
                ASSERT_EQ(half[h], expected) << h;
                halved += half[h] != was.old(h);
            }
        }
        {
            // Pairs from first on, both columns inside the rows.
            const Before<uint32_t> was(half);
            // The earlier snapshot serves for the guards. The cells get a marker, and a second
            // snapshot is taken, so that written and untouched half cells can be told apart.
            std::fill(half.data(), half.data() + halfCells, 0xA5A5A5A5u);
            const Before<uint32_t> filledHalf(half);
            VAntiA2(first, last, a.data(), b.data(), half.data(), cells);
            ASSERT_TRUE(was.guardsKept());
            for (int h = 0; h < halfCells; ++h) {
                // Pairs start on the parity of first: from column 3, columns 3 and 4 go to half
                // cell 1; from column 4, columns 4 and 5 go to half cell 2. The bit test also
                // holds for a negative odd first, such as -3.
                const int x = 2 * h + ((first & 1) != 0);
                // Only the left column has to lie within the span; the right one need only exist
                // in the row. A span of 2 to 4 therefore still pairs column 4 with column 5.
                const bool pair = x >= first && x <= last && x + 1 < cells;
                if (!pair)
                    ASSERT_FALSE(filledHalf.changed(h)) << h;
                else
                    ASSERT_NE(half[h], 0xA5A5A5A5u) << h;
            }
        }
        {
            // Blends over first..end - 1 by the source's alpha byte.
            const int end = last;
            const Before<uint32_t> was(a);
            // Unlike the spans above, the end is not drawn: 2 and 5 blend columns 2 to 4, and
            // equal values blend nothing.
            AlphaBlending(first, int16_t(end), b.data(), a.data(), cells);
            ASSERT_TRUE(was.guardsKept());
            for (int x = 0; x < cells; ++x) {
                const uint32_t alpha = b[x] >> 24;
                if (!inSpan(x, first, end - 1) || alpha == 0) {
                    ASSERT_FALSE(was.changed(x)) << x;
                    continue;
                }
                ++blended;
                // A full alpha copies the source as it is. A partial one must leave an opaque
                // pixel, whatever alpha the target had before.
                if (alpha == 0xFF)
                    ASSERT_EQ(a[x], b[x]) << x;
                else
                    ASSERT_EQ(a[x] >> 24, 0xFFu) << x;
            }
        }
        {
            const int end = last;
            const Before<uint32_t> was(a);
            AddBlending(first, int16_t(end), b.data(), a.data(), cells);
            ASSERT_TRUE(was.guardsKept());
            for (int x = 0; x < cells; ++x) {
                // Only sources with full alpha are added; those with 0x80, which the other blend
                // mixes in, are passed over.
                if (!inSpan(x, first, end - 1) || (b[x] >> 24) != 0xFF) {
                    ASSERT_FALSE(was.changed(x)) << x;
                    continue;
                }
                uint32_t expected = 0xFF000000u;
                // Each channel is added and held at 255 on its own: 200 + 100 gives 255 and
                // nothing carries into the next channel.
                for (int s = 0; s <= 16; s += 8)
                    expected |= std::min(((b[x] >> s) & 0xFF) + ((was.old(x) >> s) & 0xFF), 255u) << s;
                ASSERT_EQ(a[x], expected) << x;
            }
        }
        {
            // Shade halved to 512 where the depth lies inside the volume.
            const Before<int16_t> was(shade);
            // The depth row serves twice, as the depths of the pixels and as one bound of the
            // volume; the face row with its 0s and 1s is the other bound.
            SetShadow(first, last, depth.data(), shade.data(), depth.data(), face.data(), cells);
            ASSERT_TRUE(was.guardsKept());
            for (int x = 0; x < cells; ++x) {
                if (!was.changed(x))
                    continue;
                ++shadowed;
                // A span of a single column changes nothing here, unlike in the shade ramps.
                ASSERT_TRUE(last > first && inRows(x)) << x;
                ASSERT_EQ(shade[x], 512);
                // Shades of 512 or less stay as they are, so the shadow can only darken.
                ASSERT_GT(was.old(x), 512);
            }
        }
        {
            // Three points turned in place: only their nine cells, the
            // height moved by y0.
            Row<int32_t> points(9, 0, 0x5A5A5A5A);
            for (int i = 0; i < 9; ++i)
                points[i] = rnd.edgy();
            const int32_t y0 = rnd.edgy();
            const Before<int32_t> was(points);
            // Source and target are the same array, so the call must also work in place. The
            // points are three cells each, and the turned coordinates are not compared, only the
            // heights and the guards.
            WtoV(rnd.edgy(), y0, rnd.edgy(), rnd.edgy() / 7.0, rnd.edgy() / 3.0, rnd.edgy(), 3, points.data(),
                 points.data());
            ASSERT_TRUE(was.guardsKept());
            for (int i = 1; i < 9; i += 3)
                ASSERT_EQ(points[i], int32_t(uint32_t(was.old(i)) - uint32_t(y0))) << i;
        }
    }
    EXPECT_GT(filled, 1000);
    EXPECT_GT(shaded, 1000);
    EXPECT_GT(effected, 1000);
    EXPECT_GT(halved, 1000);
    EXPECT_GT(blended, 1000);
    EXPECT_GT(shadowed, 100);
}

// Link fields of an edge: what the list routines may change.
bool sameButLinks(RastelEdge a, RastelEdge b)
{
    // The edges are passed by value, so clearing the links here does not touch the table. What is
    // left is compared byte by byte, reserved fields included.
    a.yPrev = a.yNext = a.xPrev = a.xNext = 0;
    b.yPrev = b.yNext = b.xPrev = b.xNext = 0;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// What a row step may change besides the links: the position, attribute and
// row count, and the step mark.
bool sameButStep(RastelEdge a, RastelEdge b)
{
    // The fields a step may change are cleared in both copies. The first row, row count, last
    // position and head link are not, so a step that writes one of those is caught.
    for (RastelEdge* e : {&a, &b}) {
        e->yPrev = e->yNext = e->xPrev = e->xNext = 0;
        e->rowsLeft = 0;
        e->stepMark = 0;
        e->x = e->xFixed = e->xStep = 0;
        e->attr = e->attrFixed = e->attrStep = 0;
    }
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(RastelBounds, RandomEdgeLinks)
{
    Random rnd;
    constexpr int kCount = 6;
    // A bad link already in the table may stay, but a newly written one must be 0 to 5. Writing -1
    // or 6 as a new link therefore fails.
    const auto linkOk = [](int16_t was, int16_t now) { return now == was || (now >= 0 && now < kCount); };
    int relinked = 0;
    for (int round = 0; round < 5000; ++round) {
        SCOPED_TRACE(round);
        RastelEdge guard{};
        // The guards are set as raw bytes because they are compared as raw bytes, padding
        // included.
        std::memset(&guard, 0x5A, sizeof guard);
        RastelEdgeSide sideGuard{};
        std::memset(&sideGuard, 0x5A, sizeof sideGuard);
        Row<RastelEdge> t(kCount, RastelEdge{}, guard);
        Row<RastelEdgeSide> side(kCount, RastelEdgeSide{}, sideGuard);
        for (int i = 0; i < kCount; ++i) {
            RastelEdge& e = t[i];
            // The reserved fields get random contents so that a write to one of them shows up;
            // left at zero, a stray zero would go unnoticed.
            e.reserved0 = e.reserved8 = e.reserved16 = e.reserved32 = e.reserved40 = e.reserved76 = rnd.any();
            e.reserved28 = e.reserved38 = int16_t(rnd.any());
            e.firstRow = rnd.in(0, 5);
            e.x = rnd.edgy();
            e.xLast = rnd.edgy();
            e.rowCount = int16_t(rnd.in(-1, 3));
            e.rowsLeft = int16_t(rnd.in(-1, 3));
            // Links from -1 to 6 go one past each end of the table. They can also form loops, such
            // as an edge that follows itself, and the routines have to return from those too.
            e.xHead = int16_t(rnd.in(-1, 6));
            e.yPrev = int16_t(rnd.in(-1, 6));
            e.yNext = int16_t(rnd.in(-1, 6));
            e.xPrev = int16_t(rnd.in(-1, 6));
            e.xNext = int16_t(rnd.in(-1, 6));
            side[i].valueLast = int16_t(rnd.edgy());
            side[i].reserved[3] = rnd.any();
        }
        // After each call: nothing outside the tables, links either kept or
        // pointing into the table, and only the fields the call may change.
        auto check = [&](const Before<RastelEdge>& was, const Before<RastelEdgeSide>& sideWas, bool step) {
            // A failed ASSERT leaves only this lambda. The calls are therefore wrapped in
            // ASSERT_NO_FATAL_FAILURE, which ends the test as well.
            ASSERT_TRUE(was.guardsKept() && sideWas.guardsKept());
            for (int i = 0; i < kCount; ++i) {
                const RastelEdge& o = was.was[size_t(i + kGuard)];
                const RastelEdge& n = t[i];
                ASSERT_TRUE(step ? sameButStep(o, n) : sameButLinks(o, n)) << "edge " << i;
                ASSERT_TRUE(linkOk(o.yPrev, n.yPrev) && linkOk(o.yNext, n.yNext) && linkOk(o.xPrev, n.xPrev)
                            && linkOk(o.xNext, n.xNext))
                    << "edge " << i;
                relinked += o.yNext != n.yNext || o.xNext != n.xNext;
                const RastelEdgeSide& so = sideWas.was[size_t(i + kGuard)];
                ASSERT_EQ(side[i].valueLast, so.valueLast);
                ASSERT_EQ(std::memcmp(side[i].reserved, so.reserved, sizeof so.reserved), 0);
                // Calls that only change the lists may not touch the side table at all; a step may
                // change it apart from the last value and the reserved cells.
                if (!step)
                    ASSERT_EQ(std::memcmp(&side[i], &so, sizeof so), 0);
            }
        };
        const std::vector<int16_t> batch{int16_t(rnd.in(-1, 7)), int16_t(rnd.in(-1, 7))};
        {
            // Each call works on the table the one before left behind, so a new snapshot is needed
            // before each.
            const Before<RastelEdge> was(t);
            const Before<RastelEdgeSide> sideWas(side);
            InsYList(int16_t(rnd.in(-1, 7)), t.data(), nullptr, kCount);
            ASSERT_NO_FATAL_FAILURE(check(was, sideWas, false));
        }
        {
            const Before<RastelEdge> was(t);
            const Before<RastelEdgeSide> sideWas(side);
            InsXList(t.data(), int16_t(rnd.in(-1, 7)), kCount);
            ASSERT_NO_FATAL_FAILURE(check(was, sideWas, false));
        }
        {
            const Before<RastelEdge> was(t);
            const Before<RastelEdgeSide> sideWas(side);
            // The batch holds two edge numbers from -1 to 7, some outside the table, and the row
            // is one that an edge may start in.
            SortInY(t.data(), batch.data(), 2, rnd.in(0, 5), kCount);
            ASSERT_NO_FATAL_FAILURE(check(was, sideWas, false));
        }
        // The rows are stepped in rising order from 0 to 5, the range the first rows were drawn
        // from, so each edge has its starting row among them.
        for (int y = 0; y < 6; ++y) {
            const bool withSide = rnd.in(0, 1);
            const Before<RastelEdge> was(t);
            const Before<RastelEdgeSide> sideWas(side);
            NextY(y, t.data(), withSide ? side.data() : nullptr, kCount);
            ASSERT_NO_FATAL_FAILURE(check(was, sideWas, true));
            // For a step the common check lets parts of the side table change. When the table was
            // not handed over, it has to be identical to the last byte.
            if (!withSide)
                for (int i = 0; i < kCount; ++i)
                    ASSERT_EQ(std::memcmp(&side[i], &sideWas.was[size_t(i + kGuard)], sizeof(RastelEdgeSide)), 0);
        }
    }
    EXPECT_GT(relinked, 1000);
}

} // namespace
