// The prepared scene into pixels, row by row, handed to the target in bands.
// On one thread every step goes on past its own failure and the message loop
// runs between bands, so an abort or a nested render is seen at a band end.
// On the band pool each thread draws a run of rows of its own, from the
// shared prepared tables (read only) into rows no other run writes; the
// picture is the same as the one-thread one.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "model3d/render/active_lists.h"
#include "model3d/render/render_math.h"
#include "model3d/render/render_pool.h"
#include "model3d/render/run_start.h"
#include "model3d/render/render_state.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/texture_maps.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/rastel_loader.h"
#include "platform/ui/threed.h"
#include "platform/vb/clock.h"

namespace TDModule {

namespace {

using TDRender::guardedStep;

struct RowRef {
    uint32_t* row = nullptr;   // cell 0 of the current colour row
    int32_t cells = 0;
};

RowRef outputRow(const BandRows& R)
{
    RowRef r;
    if (gTDDibMode != 0) {
        if (!R.dibBits || R.rowOffset < 0)
            return r;
        const int64_t cells = (R.dibBytes - R.rowOffset) / 4;
        if (cells > 0)
            r = {reinterpret_cast<uint32_t*>(R.dibBits + R.rowOffset), int32_t(cells)};
    } else {
        const int64_t cells = int64_t(R.bandPixels->size()) - R.rowOffset;
        if (cells > 0 && R.rowOffset >= 0)
            r = {R.bandPixels->data() + R.rowOffset, int32_t(cells)};
    }
    return r;
}

// The colour row of the current row: the anti-aliasing row, the DIB row or
// the band row.
RowRef colourRow(const BandRows& R)
{
    RowRef r;
    if (gTDAntiAlias != 0) {
        const int64_t cells = int64_t(R.antiAliasRows->size()) - R.antiAliasOffset;
        if (cells > 0 && R.antiAliasOffset >= 0)
            r = {R.antiAliasRows->data() + R.antiAliasOffset, int32_t(cells)};
    } else {
        r = outputRow(R);
    }
    return r;
}

int32_t rowCells(std::initializer_list<int64_t> sizes)
{
    int64_t m = std::numeric_limits<int32_t>::max();
    for (int64_t s : sizes)
        m = std::min(m, s);
    return int32_t(std::max<int64_t>(0, m));
}

void growRow(auto& row, int32_t ubound)
{
    if (row.ubound() < ubound)
        row.redim(ubound);
}

// The picture and the tables a run reads, fetched on the calling thread: a
// nested render may have reallocated them since the last band.
void fetchShared(BandRows& R)
{
    R.dibBits = nullptr;
    R.dibBytes = 0;
    if (gTDDibMode != 0 && !gTDDibBitmap.isNull()) {
        gTDDibBits = gTDDibBitmap.bits();
        R.dibBits = gTDDibBits;
        R.dibBytes = gTDDibBitmap.sizeInBytes();
    }
    int32_t count = 0;
    R.mapTable = RastelMapTable(count);
    R.mapCount = count;
    R.targetWidth = gTDTarget ? int64_t(gTDTarget->ScaleWidth()) : 0;
}

uint32_t gradientColour(int32_t j)
{
    const TDRenderViewRec& rv = gTDRenderView;
    const float t = rv.y2 != rv.y1 ? float(j - rv.y1) / float(rv.y2 - rv.y1) : 0.0f;
    // The night switch darkens the sky as it darkens the daylight on the
    // house (the factor is 1 by day).
    const double night = std::clamp(double(gAmbientFactor), 0.0, 1.0);
    uint32_t c[3];
    for (int k = 0; k < 3; ++k) {
        const double v = std::nearbyint((double(t) * (double(gDnColor[k]) - gUpColor[k]) + gUpColor[k]) * night);
        // A component past 255 would bleed into the next channel.
        c[k] = uint32_t(std::clamp(v, 0.0, 255.0));
    }
    return c[0] * 65536u + c[1] * 256u + c[2];
}

void shadeRamp(BandRows& R, int16_t xa, int16_t xb, int16_t sa, int16_t sb, int32_t face)
{
    platform::rastel::VShMapping2(xa, xb, sa, sb, face, R.faceRow->data(), R.shadeRow->data(),
                                  rowCells({int64_t(R.faceRow->size()), int64_t(R.shadeRow->size())}));
}

// What a face joining its list is read for: its walk fields, and the
// texture terms and scales its span terms are copied from (three lines of
// a large record); a parallel span reads the same on every row.
inline void fetchFaceAhead(const TDFace& F)
{
    __builtin_prefetch(&F.FirstEdge);
    __builtin_prefetch(&F.TexTerms);
    __builtin_prefetch(reinterpret_cast<const char*>(&F.TexTerms) + sizeof(TDTexTerms) - 1);
    __builtin_prefetch(&F.TextureScaleU);
}

// The next row's activations read each new edge's face: its place on the
// lists and, for a face joining its list, its walk fields; fetched a little
// at a time between this row's spans (the edges themselves are read in
// row order from one array).
struct BucketFetch {
    const ActiveLists* lists = nullptr;
    const RowActivation* edges = nullptr;
    int32_t count = 0, next = 0;

    void start(const ActiveLists& l, int32_t row) { lists = &l, next = 0, edges = RowActivations(row, count); }
    void step()
    {
        if (next < count) {
            const int32_t f = edges[next].face;
            if (const TDFace* F = gTDFace.find(f))
                fetchFaceAhead(*F);
            lists->prefetchFace(f);
        }
        ++next;
    }
    void finish()
    {
        while (next < count)
            step();
    }
};

void spanWalk(BandRows& R, std::vector<RowSpan>& spans, int16_t j, BucketFetch& coming)
{
    // A perspective span reads its face's span terms, kept with the lists.
    constexpr std::size_t kAhead = 3;
    const bool parallel = gTDPerspective == 0;
    auto fetch = [&](std::size_t k) {
        if (parallel)
            if (const TDFace* F = gTDFace.find(spans[k].face))
                fetchFaceAhead(*F);
    };
    for (std::size_t k = 0; k < spans.size() && k < kAhead; ++k)
        fetch(k);
    for (std::size_t k = 0; k < spans.size(); ++k) {
        if (k + kAhead < spans.size())
            fetch(k + kAhead);
        coming.step();
        RowSpan& s = spans[k];
        guardedStep([&] {
            if (gTDPerspective != 0)
                s.behind = !SpanPerspective(R, *s.terms, s.face, s.texture, j, s.leftX, s.rightX);
            else
                SpanParallel(R, s.face, s.texture, j, s.leftX, s.rightX);
        });
    }
}

void shadeWalk(BandRows& R, const std::vector<RowSpan>& spans, int16_t j)
{
    const TDRenderViewRec& rv = gTDRenderView;
    // Without an environment picture or point lights the per-pixel pass has
    // nothing to draw on any face.
    const bool perPixel = !(gRitumenBW != 0 && gTDPerspective == 0) && TDX3Module::EnvOrLightsOn();
    for (const RowSpan& s : spans) {
        const int32_t f = s.face, e = s.left, e2 = s.right;
        // A span that drew nothing has no cell of its face but, at its right
        // end, the first of the face's next span, whose ramp comes after.
        guardedStep([&] {
            if (s.behind)
                return;
            int16_t xa = TDRender::truncInt(double(s.leftX) + 0.5);
            int16_t xb = TDRender::truncInt(double(s.rightX) + 0.5);
            if (xa >= xb || xb <= 0)
                return;
            const MapAttrRec* attr = gTDMapAttr.find(s.texture);
            if (attr && (attr->flags & MAT_NOSHADE)) {
                shadeRamp(R, std::max(xa, rv.x1), std::min(xb, rv.x2), 1024, 1024, f);
            } else if (s.normalFlag != 0) {
                double sa = s.leftShade, sb = s.rightShade;
                if (xa < rv.x1) {
                    sa = std::nearbyint(double(rv.x1 - xa) * (sb - sa) / (xb - xa) + sa);
                    xa = rv.x1;
                }
                if (xb > rv.x2) {
                    sb = std::nearbyint(double(rv.x2 - xa) * (sb - sa) / (xb - xa) + sa);
                    xb = rv.x2;
                }
                shadeRamp(R, xa, xb, TDRender::checkedWhole<int16_t>(sa), TDRender::checkedWhole<int16_t>(sb), f);
            } else {
                shadeRamp(R, std::max(xa, rv.x1), std::min(xb, rv.x2), s.shade, s.shade, f);
            }
        });
        if (perPixel)
            guardedStep([&] { TDX3Module::DrawEnvMappedFace(R, f, j, e, e2, s.leftX, s.rightX); });
    }
}

// The depth cue darkens with distance, which leaves the endless ground black
// along the horizon under a light sky. The ground's own pixels are taken
// back towards the background behind them by the share the cue took off, so
// far ground fades into the sky instead. Runs after VEffect on the same row.
void hazeGround(BandRows& R, int32_t j, int32_t start)
{
    const TDRenderViewRec& rv = gTDRenderView;
    if (gTDFogOn == 0 || gTDFogRange == 0 || gTDGroundOn == 0 || gTDPerspective == 0 || j < gTDGroundFirstRow
        || j >= gTDGroundLastRow)
        return;
    const RowRef c = colourRow(R);
    if (!c.row)
        return;
    const vb::Array<int32_t>& depthRow = *R.depthRow;
    const vb::Array<int32_t>& faceRow = *R.faceRow;
    const int32_t last = std::min<int32_t>({int32_t(rv.x2) - 1, c.cells - 1, int32_t(depthRow.ubound()),
                                            int32_t(faceRow.ubound())});
    const bool picture = gTDBackgroundMode != 0;
    const uint32_t sky = picture ? 0 : gradientColour(j);
    const int64_t width = R.targetWidth;
    const int64_t base = width * (gTDAntiAlias != 0 ? j / 2 : j);
    const double perRange = std::log(1.5) / double(gTDFogRange);
    const double from = double(start) - double(gTDFogStart);
    for (int32_t x = std::max<int32_t>(rv.x1, 0); x <= last; ++x) {
        const int32_t depth = depthRow[x];
        if (depth >= RASTEL_DEPTH_EMPTY || faceRow[x] != 0 || depth <= from)
            continue;
        // The share of the background: 1 - 1.5^-u, u the cue's distance.
        const double w = 1.0 - std::exp(-(double(depth) - from) * perRange);
        uint32_t behind = sky;
        if (picture) {
            const uint32_t* b = gTDBackgroundPixels.find(base + (gTDAntiAlias != 0 ? x / 2 : x));
            if (!b)
                continue;
            behind = *b;
        }
        uint32_t& p = c.row[x];
        uint32_t out = p & 0xFF000000u;
        for (int s = 0; s <= 16; s += 8) {
            const double v = double((p >> s) & 0xFF) + w * double((behind >> s) & 0xFF);
            out |= uint32_t(std::min(v, 255.0)) << s;
        }
        p = out;
    }
}

void groundAndOutline(BandRows& R, int16_t j)
{
    const TDRenderViewRec& rv = gTDRenderView;
    if (gTDGroundOn != 0 && gTDPerspective != 0 && gTDGroundFirstRow <= j && j < gTDGroundLastRow) {
        guardedStep([&] { SpanGround(R, 0, j); });
        guardedStep([&] { shadeRamp(R, rv.x1, rv.x2, gTDFace[0].Shade, gTDFace[0].Shade, 0); });
        guardedStep([&] { TDX3Module::DrawEnvMappedFace(R, 0, j, 0, 1, float(rv.x1), float(rv.x2 - 1)); });
    }
    if (gTDOutlineMode == -1 && gTDDibMode == 0)
        guardedStep([&] { OutlinePassRow(R, j); });
}

// The spans of the three lists on the current row.
struct RowSpans {
    std::vector<RowSpan> lists[3];
};

// One scan line: the lists stepped to it, then every pass over its rows.
// Nothing of an earlier row is read but the lists and, with outlines, the
// row above's faces and colours: the face and shade rows start empty.
void drawRow(ActiveLists& lists, BandRows& R, RowSpans& spans, int16_t row)
{
    const TDRenderViewRec& rv = gTDRenderView;
    const int32_t W = int32_t(rv.x2) - rv.x1;
    const bool aa = gTDAntiAlias != 0;
    const bool banded = gTDDibMode == 0;
    guardedStep([&] { lists.nextRow(row); });
    for (int32_t list = 0; list <= 2; ++list)
        lists.spans(list, spans.lists[list]);
    guardedStep([&] {
        vb::Array<int32_t>& depth = *R.depthRow;
        const int64_t lo = std::max<int64_t>(rv.x1, depth.lbound());
        const int64_t hi = std::min<int64_t>(rv.x2, depth.ubound());
        if (lo <= hi)
            std::fill(depth.find(lo), depth.find(hi) + 1, int32_t(RASTEL_DEPTH_EMPTY));
        // A cell no face draws on this row keeps no face or shade of a row
        // above: the shade and per-pixel passes match faces by these cells.
        vb::Array<int32_t>& faces = *R.faceRow;
        const int64_t flo = std::max<int64_t>(rv.x1, faces.lbound());
        const int64_t fhi = std::min<int64_t>(rv.x2, faces.ubound());
        if (flo <= fhi)
            std::fill(faces.find(flo), faces.find(fhi) + 1, -1);
        vb::Array<int16_t>& shades = *R.shadeRow;
        const int64_t slo = std::max<int64_t>(rv.x1, shades.lbound());
        const int64_t shi = std::min<int64_t>(rv.x2, shades.ubound());
        if (slo <= shi)
            std::fill(shades.find(slo), shades.find(shi) + 1, int16_t(1024));
    });
    guardedStep([&] {
        if (gTDBackgroundMode != 0) {
            const int64_t width = R.targetWidth;
            if (aa) {
                const int64_t base = width * (row / 2);
                for (int32_t x = rv.x1; x <= rv.x2; ++x)
                    if (const uint32_t* s = gTDBackgroundPixels.find(base + x / 2))
                        if (uint32_t* d = R.antiAliasRows->find(int64_t(R.antiAliasOffset) + x))
                            *d = *s;
            } else if (banded) {
                const int64_t base = width * row;
                for (int32_t x = rv.x1; x <= rv.x2; ++x)
                    if (const uint32_t* s = gTDBackgroundPixels.find(base + x))
                        if (uint32_t* d = R.bandPixels->find(int64_t(R.rowOffset) + x))
                            *d = *s;
            }
        } else {
            const uint32_t colour = gTDPerspective != 0 ? gradientColour(row) : 0xFFFFFFu;
            const RowRef c = colourRow(R);
            if (!c.row)
                return;
            platform::rastel::VFillLine(rv.x1, rv.x2, colour, R.depthRow->data(), c.row,
                                        rowCells({c.cells, int64_t(R.depthRow->size())}));
        }
    });
    guardedStep([&] { PrepareSpanRows(R); });
    BucketFetch coming;
    coming.start(lists, row + 1);
    for (int32_t list = 0; list <= 2; ++list) {
        std::vector<RowSpan>& s = spans.lists[list];
        spanWalk(R, s, row, coming);
        if (list <= 1)
            shadeWalk(R, s, row);
        if ((list == 1 && gTDPerspective == -1) || (list == 2 && gTDPerspective == 0))
            groundAndOutline(R, row);
    }
    coming.finish();
    if (gTDFogOn != 0 || gTDLightingOn != 0) {
        // The shadow step reads this thread's depth and face rows.
        if (gTDDropShadow != 0)
            guardedStep([&] { TDX3Module::ShadeShadowRow(row, *R.shadeRow); });
        guardedStep([&] {
            const RowRef c = colourRow(R);
            if (!c.row)
                return;
            const bool soft = gTDSoftShading != 0;
            platform::rastel::VEffect(gTDFogOn, gTDLightingOn, soft ? 1 : 2, rv.x1, int16_t(rv.x2 - 1),
                                      soft ? 8000 : gTDEyeDistance, gTDFogStart, gTDFogRange, R.depthRow->data(),
                                      R.shadeRow->data(), c.row,
                                      rowCells({c.cells, int64_t(R.depthRow->size()), int64_t(R.shadeRow->size())}));
        });
        guardedStep([&] { hazeGround(R, row, gTDSoftShading != 0 ? 8000 : gTDEyeDistance); });
    }
    if (aa) {
        if (R.antiAliasPhase == 1) {
            guardedStep([&] {
                const RowRef out = outputRow(R);
                if (!out.row || R.antiAliasRows->size() < std::size_t(2 * W + 2))
                    return;
                const int32_t cells = std::min<int64_t>(W + 1, 2 * int64_t(out.cells));
                platform::rastel::VAntiA2(rv.x1, rv.x2, R.antiAliasRows->data(), R.antiAliasRows->data() + W, out.row,
                                          cells);
            });
            R.antiAliasOffset = 0;
        } else {
            R.antiAliasOffset += W;
        }
    }
}

// The rows of the render on the calling thread: the shared buffers.
BandRows sharedRows()
{
    BandRows R;
    R.faceRow = &gTDFaceRow;
    R.depthRow = &gTDDepthRow;
    R.shadeRow = &gTDShadeRow;
    R.parallelFaceRow = &gTDParallelFaceRow;
    R.aboveFaceRow = &gTDAboveFaceRow;
    R.aboveColourRow = &gTDAboveColourRow;
    R.antiAliasRows = &gTDAntiAliasRows;
    R.bandPixels = &gTDBandPixels;
    return R;
}

// What a render keeps from picture to picture, one a nesting level (a
// render started from the message loop between bands must not use what the
// render it interrupted is using).
template <typename T>
T& perNesting(int32_t nesting)
{
    static std::vector<std::unique_ptr<T>> levels;
    const std::size_t k = std::size_t(std::max(0, nesting));
    while (levels.size() <= k)
        levels.push_back(std::make_unique<T>());
    return *levels[k];
}

// ---- the band pool ----------------------------------------------------------

std::atomic<int32_t> gThreadSetting{0};
int32_t gLastRuns = 0;

// The rows a run carries from row to row, kept from render to render. The
// depth and face rows carry nothing: the drawing thread's own are used.
struct RunState {
    vb::Array<int32_t> parallelFaceRow, aboveFaceRow;
    vb::Array<int16_t> shadeRow;
    vb::Array<uint32_t> aboveColourRow, antiAliasRows;
    vb::Array<uint32_t> bandPixels;  // banded: the run's rows one after another
    std::vector<uint8_t> lastRow;    // DIB: the run's last row, drawn aside
    ActiveLists lists;
    RowSpans spans;
};

// One run: rows [first, end) of the picture, drawn a slice at a time by
// whichever thread takes it.
// The lists a run starts from, worked out for the run's first row.
struct RunStart {
    int32_t row = 0;                 // the first row the run steps itself
    ListsAtRow at;
    ActiveLists::Snapshot lists;
};

struct alignas(64) Run {   // a line of its own: its thread writes it every row
    int32_t first = 0, end = 0;
    RunStart* start = nullptr;
    bool last = false;               // the picture's last rows
    RunState* state = nullptr;
    BandRows rows;
    int32_t next = 0;                // the next row to draw; first - 1: not started
    int32_t sliceEnd = 0;            // this slice's end
    int32_t lines = 0, shown = 0;    // output rows drawn, handed to the target
    std::exception_ptr failure;
};

// The bounds of a shared row, for a run's own.
struct RowBounds {
    int32_t lbound = 0, ubound = -1;
    template <typename T>
    static RowBounds of(const vb::Array<T>& a)
    {
        return {a.lbound(), a.ubound()};
    }
    template <typename T>
    void apply(vb::Array<T>& row) const
    {
        if (row.lbound() != lbound || row.ubound() != ubound) {
            if (ubound < lbound)
                row.erase();
            else
                row.redim(lbound, ubound);
        }
    }
};

// What every run reads, set on the calling thread before the runs start.
struct RunShared {
    int32_t top = 0;                 // the render's first drawn row
    BandRows rows;                   // offsets and tables as the render starts
    RowBounds face, depth, shade, parallelFace, aboveFace, aboveColour, antiAlias;
    RowStartIndex* index = nullptr;  // the filed edges by row, for the runs' starts
};

// The lists at a row in the form the run's lists restore: each drawn
// list's faces front to back, each with its edges left to right.
void toSnapshot(const ListsAtRow& at, ActiveLists::Snapshot& out)
{
    for (ActiveLists::List& list : out.lists) {
        list.faces.clear();
        list.edges.clear();
    }
    for (const ListsAtRow::Face& F : at.faces) {
        if (F.list < 0 || F.list >= ActiveLists::kLists)
            continue;   // two-sided faces: a list the band driver does not draw
        ActiveLists::List& list = out.lists[F.list];
        // Its span terms: a cell the restore gives it.
        list.faces.push_back({F.id, int32_t(list.edges.size()), F.count, F.NormalFlag, F.Texture, F.Shade, -1});
        for (int32_t e = 0; e < F.count; ++e) {
            const ListsAtRow::Edge& E = at.edges[std::size_t(F.first + e)];
            list.edges.push_back({E.id, E.CurX, E.CurXFixed, E.XStep, E.RowsLeft, E.Shade, E.ShadeFixed, E.ShadeStep});
        }
    }
}

// A run's first slice: its rows, the lists stepped to its first row.
void startRun(Run& run, const RunShared& S)
{
    RunState& st = *run.state;
    S.shade.apply(st.shadeRow);
    S.parallelFace.apply(st.parallelFaceRow);
    S.aboveFace.apply(st.aboveFaceRow);
    S.aboveColour.apply(st.aboveColourRow);
    S.antiAlias.apply(st.antiAliasRows);
    const TDRenderViewRec& rv = gTDRenderView;
    const bool aa = gTDAntiAlias != 0, banded = gTDDibMode == 0;
    const int32_t W = int32_t(rv.x2) - rv.x1;
    const int32_t before = aa ? (run.first - S.top) / 2 : run.first - S.top;   // output rows above the run
    const int32_t lines = aa ? (run.end - run.first) / 2 : run.end - run.first;
    if (banded) {
        // The run's rows one after another, with the cells the last band
        // row has past its pitch.
        const int64_t cells = int64_t(gTDRowPitch) * std::max(0, lines - 1) + int64_t(gTDViewport.x2) + 1;
        const int64_t need = std::max<int64_t>(cells, int64_t(gTDBitmapInfo.biWidth) * lines);
        if (int64_t(st.bandPixels.size()) < need)
            st.bandPixels.redim(int32_t(need - 1));
    }
    BandRows& R = run.rows;
    R = S.rows;
    R.faceRow = &gTDFaceRow;
    R.depthRow = &gTDDepthRow;
    R.shadeRow = &st.shadeRow;
    R.parallelFaceRow = &st.parallelFaceRow;
    R.aboveFaceRow = &st.aboveFaceRow;
    R.aboveColourRow = &st.aboveColourRow;
    R.antiAliasRows = &st.antiAliasRows;
    R.bandPixels = &st.bandPixels;
    R.rowOffset = banded ? 0 : S.rows.rowOffset + before * gTDRowPitch;
    R.antiAliasOffset = 0;
    R.antiAliasPhase = 0;

    ActiveLists& lists = st.lists;
    if (gTDOutlineMode != 0 && banded)
        guardedStep([&] { ClearOutlineRows(R); });
    // The outline pass compares a row with the one above: that row is drawn
    // first, into rows the run then draws over.
    const int32_t warm = run.start->row < run.first ? 1 : 0;
    int32_t j = rv.y1;
    bool started = false;
    if (run.start->row > rv.y1) {
        try {
            ComputeListsAtRow(*S.index, rv.y1, run.start->row, run.start->at);
            toSnapshot(run.start->at, run.start->lists);
            lists.restore(run.start->lists);
            j = run.start->row;
            started = true;
        } catch (const vb::RuntimeError&) {
            // the run steps the rows above it itself
        }
    }
    if (!started)
        lists.reset();
    for (; j < run.first - warm; ++j)
        lists.nextRow(int16_t(j));
    if (warm) {
        const int32_t offset = R.rowOffset;
        if (aa) {
            R.antiAliasOffset = W;
            R.antiAliasPhase = 1;
        }
        drawRow(lists, R, st.spans, int16_t(run.first - 1));
        R.rowOffset = offset;
        R.antiAliasOffset = 0;
        R.antiAliasPhase = 0;
    }
    run.next = run.first;
}

// The run's rows up to its slice end.
void drawSlice(Run& run, const RunShared& S)
{
    // The depth and face rows are the drawing thread's own (shared by the
    // name the row passes read them by).
    S.face.apply(gTDFaceRow);
    S.depth.apply(gTDDepthRow);
    if (run.next < run.first)
        startRun(run, S);
    RunState& st = *run.state;
    BandRows& R = run.rows;
    R.faceRow = &gTDFaceRow;
    R.depthRow = &gTDDepthRow;
    const bool aa = gTDAntiAlias != 0, banded = gTDDibMode == 0;
    ActiveLists& lists = st.lists;
    for (int32_t& j = run.next; j < run.sliceEnd; ++j) {
        // A DIB row's fill runs one cell into the next row, which that row
        // then draws over: the run's last row is drawn aside so as not to
        // touch the next run's first.
        if (!banded && !run.last && j == run.end - 1 && R.dibBits && gTDRowPitch > 0 && R.rowOffset >= 0 &&
            R.rowOffset + int64_t(gTDRowPitch) <= R.dibBytes) {
            std::vector<uint8_t>& aside = st.lastRow;
            aside.assign(std::size_t(gTDRowPitch) * 2, 0);
            uint8_t* row = R.dibBits + R.rowOffset;
            std::copy(row, row + gTDRowPitch, aside.begin());
            BandRows A = R;
            A.dibBits = aside.data();
            A.dibBytes = int64_t(aside.size());
            A.rowOffset = 0;
            drawRow(lists, A, st.spans, int16_t(j));
            std::copy(aside.begin(), aside.begin() + gTDRowPitch, row);
            A.dibBits = R.dibBits;
            A.dibBytes = R.dibBytes;
            A.rowOffset = R.rowOffset;
            R = A;
        } else {
            drawRow(lists, R, st.spans, int16_t(j));
        }
        if (!aa || R.antiAliasPhase == 1) {
            R.rowOffset += gTDRowPitch;
            ++run.lines;
        }
        R.antiAliasPhase = int16_t((R.antiAliasPhase + 1) & 1);
    }
}

int32_t threadsWanted()
{
    const int32_t set = gThreadSetting.load();
    if (set > 0)
        return set;
    if (const char* env = std::getenv("VOZUR_RENDER_THREADS")) {
        const int n = std::atoi(env);
        if (n > 0)
            return std::min(n, 256);
    }
    return int32_t(std::max(1u, std::thread::hardware_concurrency()));
}

// The run states of the renders on the pool, one set a nesting level (a
// render started from the message loop between slices keeps its own).
std::vector<std::unique_ptr<RunState>>& runStates(int32_t nesting, std::size_t count)
{
    static std::vector<std::vector<std::unique_ptr<RunState>>> levels;
    const std::size_t k = std::size_t(std::max(0, nesting));
    if (levels.size() <= k)
        levels.resize(k + 1);
    std::vector<std::unique_ptr<RunState>>& states = levels[k];
    while (states.size() < count)
        states.push_back(std::make_unique<RunState>());
    return states;
}

std::vector<RunStart>& runStarts(int32_t nesting, std::size_t count)
{
    static std::vector<std::unique_ptr<std::vector<RunStart>>> levels;
    const std::size_t k = std::size_t(std::max(0, nesting));
    while (levels.size() <= k)
        levels.push_back(std::make_unique<std::vector<RunStart>>());
    if (levels[k]->size() < count)
        levels[k]->resize(count);
    return *levels[k];
}

// Draws rows [first, end) on the band pool, slice by slice: between slices
// the bands drawn go to the target and, as on one thread, the message loop
// runs and an abort stops the render. False when the pool could not take
// the render (the caller draws it itself).
bool drawOnPool(int32_t first, int32_t end, int32_t threads)
{
    const TDRenderViewRec& rv = gTDRenderView;
    const bool aa = gTDAntiAlias != 0, banded = gTDDibMode == 0;
    // Runs of at least 16 rows; with anti-aliasing they start on a row pair.
    const int32_t rows = end - first;
    const int32_t count = std::min<int32_t>(threads, rows / 16);
    if (count < 2)
        return false;
    if (!platform::ResolveRastelEntries())
        return false;   // the one-thread render reports the missing library
    RunShared S;
    // Kept, so that filling it does not fault its pages in anew on every
    // thread.
    S.index = &perNesting<RowStartIndex>(gTDRenderNesting);
    BuildRowStartIndex(*S.index);   // the row buckets sorted here, read by every run
    S.top = first;
    S.rows.rowOffset = gTDRowOffset;
    S.rows.mapLine = gTDMapLine;
    fetchShared(S.rows);
    S.face = RowBounds::of(gTDFaceRow);
    S.depth = RowBounds::of(gTDDepthRow);
    S.shade = RowBounds::of(gTDShadeRow);
    S.parallelFace = RowBounds::of(gTDParallelFaceRow);
    S.aboveFace = RowBounds::of(gTDAboveFaceRow);
    S.aboveColour = RowBounds::of(gTDAboveColourRow);
    S.antiAlias = RowBounds::of(gTDAntiAliasRows);

    // A row costs about kRow plus its edges (kRow the edges of an average
    // row): its fill and effects, and its spans. Each run starts at its own
    // row, so the runs share the picture's cost evenly.
    constexpr double kRow = 0.25;
    std::vector<Run> runs(static_cast<std::size_t>(count));
    std::vector<std::unique_ptr<RunState>>& states = runStates(gTDRenderNesting, runs.size());
    {
        std::vector<int32_t> active;
        RowActiveEdges(end, active);
        double edges = 0;
        for (int32_t j = first; j < end; ++j)
            edges += active[std::size_t(j)];
        const double base = std::max(1.0, kRow * edges / rows);
        std::vector<double> cost(std::size_t(rows) + 1, 0.0);   // before each row, from the first
        for (int32_t j = first; j < end; ++j)
            cost[std::size_t(j - first + 1)] = cost[std::size_t(j - first)] + base + active[std::size_t(j)];
        int32_t row = 0;
        for (int32_t k = 0; k < count; ++k) {
            Run& r = runs[std::size_t(k)];
            r.first = k == 0 ? first : runs[std::size_t(k - 1)].end;
            const double at = cost.back() * (k + 1) / count;
            while (row < rows && cost[std::size_t(row + 1)] <= at)
                ++row;
            int32_t e = k + 1 == count ? end : first + row;
            if (aa && (e - first) % 2 != 0 && e < end)
                ++e;
            r.end = std::clamp(e, r.first, end);
            r.last = k + 1 == count;
            r.state = states[std::size_t(k)].get();
            r.next = r.first - 1;
        }
    }
    std::vector<RunStart>& starts = runStarts(gTDRenderNesting, runs.size());
    for (std::size_t k = 0; k < runs.size(); ++k) {
        Run& r = runs[k];
        r.start = &starts[k];
        const bool warm = gTDOutlineMode == -1 && banded && r.first > first;
        r.start->row = r.first - (warm ? 1 : 0);
    }
    // Job k draws run k's rows of the slice.
    const std::function<void(int32_t)> job = [&](int32_t k) {
        Run& r = runs[std::size_t(k)];
        try {
            if (r.end > r.first && r.next < r.sliceEnd)
                drawSlice(r, S);
        } catch (...) {
            r.failure = std::current_exception();
        }
    };
    // Slices of a band's height (a row pair more with anti-aliasing); on
    // one slice for a DIB, which is never shown before it is whole.
    const int32_t slice = banded ? std::max<int32_t>(2, gTDBandHeight * (aa ? 2 : 1)) : rows;
    uint32_t lastRefresh = vb::GetTickCount();
    for (int32_t from = 0;; from += slice) {
        bool more = false;
        for (Run& r : runs) {
            r.sliceEnd = std::min(r.end, r.first + from + slice);
            more = more || std::max(r.next, r.first) < r.sliceEnd;
        }
        if (!more)
            break;
        if (!RunOnRenderPool(count, std::min(count, threads), job)) {
            if (from == 0)
                return false;
            for (int32_t k = 0; k < count; ++k)   // threads gone: this slice on the calling thread
                job(k);
        }
        for (const Run& r : runs)
            if (r.failure)
                std::rethrow_exception(r.failure);
        if (!banded)
            continue;
        int32_t lastRow = 0;
        for (Run& r : runs) {
            if (r.lines <= r.shown)
                continue;
            const int32_t n = r.lines - r.shown;
            const int32_t top = (aa ? (r.first - first) / 2 : r.first - first) + r.shown;
            lastRow = (aa ? first / 2 : first) + top + n - 1;
            const vb::Array<uint32_t>& px = r.state->bandPixels;
            const std::size_t at = std::size_t(r.shown) * std::size_t(std::max(0, gTDRowPitch));
            if (at < px.size())
                guardedStep([&] {
                    PutBandRows(gTDViewport.x1, int16_t(lastRow), n, px.data() + at, px.size() - at);
                });
            r.shown = r.lines;
        }
        if (gTDProgressPanel && rv.y2 != 0)
            gTDProgressPanel->setFloodPercent(int(double(aa ? 2 * lastRow : lastRow) / rv.y2 * 100));
        const uint32_t now = vb::GetTickCount();
        if (now - lastRefresh > 200) {
            if (gTDTarget && gTDTarget->isVisible())
                gTDTarget->Refresh();
            // Nothing of the pool runs now: the message loop may start a
            // render of its own (this one then stops) or change the tables.
            QCoreApplication::processEvents();
            fetchShared(S.rows);
            for (Run& r : runs) {
                r.rows.dibBits = S.rows.dibBits;
                r.rows.dibBytes = S.rows.dibBytes;
                r.rows.mapTable = S.rows.mapTable;
                r.rows.mapCount = S.rows.mapCount;
                r.rows.targetWidth = S.rows.targetWidth;
            }
            lastRefresh = vb::GetTickCount();
        }
        if (gTDAbortLevel >= gTDRenderNesting)
            break;
    }
    if (banded && gTDTarget && gTDTarget->isVisible())
        gTDTarget->Refresh();
    gLastRuns = count;
    gTDRowOffset = banded ? 0 : S.rows.rowOffset + (aa ? rows / 2 : rows) * gTDRowPitch;
    return true;
}

} // namespace

void SetRenderThreads(int32_t threads) { gThreadSetting.store(std::max(0, threads)); }

int32_t RenderThreads() { return threadsWanted(); }

int32_t LastRenderRuns() { return gLastRuns; }

void RenderBands(int16_t& first, int16_t& end)
{
    const TDRenderViewRec rv = gTDRenderView;
    const int32_t W = int32_t(rv.x2) - rv.x1;
    const bool banded = gTDDibMode == 0;
    const bool aa = gTDAntiAlias != 0;

    // set-up
    gTDShadeRow.redim(std::max(0, W + 1));
    if (aa)
        growRow(gTDAntiAliasRows, 2 * W + 1);
    growRow(gTDDepthRow, W + 1);
    if (banded) {
        const int64_t need = (int64_t(gTDViewport.x2) + 1) * gTDBandHeight;
        if (gTDBandPixels.ubound() < need && need <= std::numeric_limits<int32_t>::max()) {
            gTDBandPixels.redim(int32_t(need));
            gTDRowPitch = gTDViewport.x2;
        }
    }
    growRow(gTDFaceRow, W + 1);
    if (gTDRenderNesting == 0) {
        gTDAbortLevel = 0;
        // A nested render (a light's depth maps) looks from elsewhere.
        TDX3Module::PreparePaneGlow();
    }
    ++gTDRenderNesting;
    gTDMapLine.mipFactor = gTDViewScale;
    gTDMapLine.flatMode = 0;
    if (!banded)
        gTDMapLine.rowOffset = 0;
    gTDRowOffset = 0;

    const int32_t threads = threadsWanted();
    if (threads > 1 && drawOnPool(first, end, threads)) {
        gTDRenderAborted = gTDAbortLevel >= gTDRenderNesting ? -1 : 0;
        --gTDRenderNesting;
        gTDAbortLevel = gTDRenderNesting;
        return;
    }

    gLastRuns = 1;
    BandRows R = sharedRows();
    R.mapLine = gTDMapLine;
    fetchShared(R);
    if (gTDOutlineMode != 0 && banded)
        guardedStep([&] { ClearOutlineRows(R); });
    // The lists and spans of a render on the calling thread.
    RowSpans& spans = perNesting<RowSpans>(gTDRenderNesting);
    ActiveLists& lists = perNesting<ActiveLists>(gTDRenderNesting);
    lists.reset();

    int32_t rowsInBand = 0;
    int32_t j = rv.y1;
    for (; j < first; ++j)
        lists.nextRow(int16_t(j));
    uint32_t lastRefresh = vb::GetTickCount();

    for (; j < end; ++j) {
        const int16_t row = int16_t(j);
        drawRow(lists, R, spans, row);
        if (!aa || R.antiAliasPhase == 1) {
            R.rowOffset += gTDRowPitch;
            ++rowsInBand;
            if (banded && rowsInBand >= gTDBandHeight) {
                const int16_t lastRow = int16_t(aa ? j / 2 : j);
                guardedStep([&] { PutBand(gTDViewport.x1, gTDViewport.x2, lastRow, gTDBandHeight); });
                R.rowOffset = 0;
                rowsInBand = 0;
                if (gTDProgressPanel && rv.y2 != 0)
                    gTDProgressPanel->setFloodPercent(int(double(j) / rv.y2 * 100));
                const uint32_t now = vb::GetTickCount();
                if (now - lastRefresh > 200) {
                    if (gTDTarget && gTDTarget->isVisible())
                        gTDTarget->Refresh();
                    QCoreApplication::processEvents();
                    fetchShared(R);
                    lastRefresh = vb::GetTickCount();
                }
                if (gTDAbortLevel >= gTDRenderNesting) {
                    rowsInBand = 0;
                    break;
                }
            }
        }
        R.antiAliasPhase = int16_t((R.antiAliasPhase + 1) & 1);
    }

    if (banded && rowsInBand != 0) {
        const int16_t lastRow = int16_t(aa ? (j - 1) / 2 : j - 1);
        guardedStep([&] { PutBand(gTDViewport.x1, gTDViewport.x2, lastRow, rowsInBand); });
        if (gTDTarget && gTDTarget->isVisible())
            gTDTarget->Refresh();
    }
    gTDRowOffset = R.rowOffset;
    gTDAntiAliasOffset = R.antiAliasOffset;
    gTDAntiAliasPhase = R.antiAliasPhase;
    gTDMapLine = R.mapLine;
    gTDRenderAborted = gTDAbortLevel >= gTDRenderNesting ? -1 : 0;
    --gTDRenderNesting;
    gTDAbortLevel = gTDRenderNesting;
}

} // namespace TDModule
