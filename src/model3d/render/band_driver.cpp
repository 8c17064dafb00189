// The prepared scene into pixels, row by row, handed to the target in bands.
// Every step goes on past its own failure; the message loop runs between
// bands, so an abort or a nested render is seen at a band end.
#include <algorithm>
#include <cmath>
#include <vector>

#include <QCoreApplication>

#include "model3d/render/render_math.h"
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

RowRef outputRow()
{
    RowRef r;
    if (gTDDibMode != 0) {
        if (gTDDibBitmap.isNull() || gTDRowOffset < 0)
            return r;
        const int64_t cells = (gTDDibBitmap.sizeInBytes() - gTDRowOffset) / 4;
        gTDDibBits = gTDDibBitmap.bits();
        if (cells > 0)
            r = {reinterpret_cast<uint32_t*>(gTDDibBits + gTDRowOffset), int32_t(cells)};
    } else {
        const int64_t cells = int64_t(gTDBandPixels.size()) - gTDRowOffset;
        if (cells > 0 && gTDRowOffset >= 0)
            r = {gTDBandPixels.data() + gTDRowOffset, int32_t(cells)};
    }
    return r;
}

// The colour row of the current row: the anti-aliasing row, the DIB row or
// the band row. Fetched anew for every step: a nested render may have
// reallocated any buffer.
RowRef colourRow()
{
    RowRef r;
    if (gTDAntiAlias != 0) {
        const int64_t cells = int64_t(gTDAntiAliasRows.size()) - gTDAntiAliasOffset;
        if (cells > 0 && gTDAntiAliasOffset >= 0)
            r = {gTDAntiAliasRows.data() + gTDAntiAliasOffset, int32_t(cells)};
    } else {
        r = outputRow();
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

uint32_t gradientColour(int32_t j)
{
    const TDRenderViewRec& rv = gTDRenderView;
    const float t = rv.y2 != rv.y1 ? float(j - rv.y1) / float(rv.y2 - rv.y1) : 0.0f;
    uint32_t c[3];
    for (int k = 0; k < 3; ++k) {
        const double v = std::nearbyint(double(t) * (double(gDnColor[k]) - gUpColor[k]) + gUpColor[k]);
        // A component past 255 would bleed into the next channel.
        c[k] = uint32_t(std::clamp(v, 0.0, 255.0));
    }
    return c[0] * 65536u + c[1] * 256u + c[2];
}

void shadeRamp(int16_t xa, int16_t xb, int16_t sa, int16_t sb, int32_t face)
{
    platform::rastel::VShMapping2(xa, xb, sa, sb, face, gTDFaceRow.data(), gTDShadeRow.data(),
                                  rowCells({int64_t(gTDFaceRow.size()), int64_t(gTDShadeRow.size())}));
}

// The pairs of f's active ring, left to right.
template <typename Fn>
void forEachSpan(int32_t f, Fn&& fn)
{
    TDFace& F = gTDFace[f];
    if (F.FirstEdge == -1 || F.EdgeCount <= 1)
        return;
    int32_t e = F.FirstEdge;
    for (int64_t guard = int64_t(F.EdgeCount) + 1; guard > 0; --guard) {
        const int32_t e2 = gTDEdge[e].ActiveNext;
        if (e2 == e)
            break;
        fn(e, e2);
        e = gTDEdge[e2].ActiveNext;
        if (gTDFace[f].FirstEdge == e2 || gTDFace[f].FirstEdge == e)
            break;
    }
}

template <typename Fn>
void forEachActiveFace(int32_t list, Fn&& fn)
{
    int32_t f = gTDFace[list].ActiveNext;
    for (int64_t guard = int64_t(gTDFace.size()) + 1; f != list && guard > 0; --guard) {
        const int32_t next = gTDFace[f].ActiveNext;
        fn(f);
        f = next;
    }
}

std::vector<RowSpan>& rowSpans(int32_t list)
{
    static std::vector<RowSpan> spans[3];
    return spans[list];
}

void gatherSpans(int32_t list, std::vector<RowSpan>& spans)
{
    spans.clear();
    forEachActiveFace(list, [&](int32_t f) {
        guardedStep([&] {
            const TDFace& F = gTDFace[f];
            const bool smooth = F.NormalFlag != 0;
            forEachSpan(f, [&](int32_t e, int32_t e2) {
                spans.push_back({f, e, e2, gTDEdge[e].CurX, gTDEdge[e2].CurX, F.Texture, F.NormalFlag, F.Shade,
                                 smooth ? gTDEdgeShade[e].Shade : int16_t(0),
                                 smooth ? gTDEdgeShade[e2].Shade : int16_t(0)});
            });
        });
    });
}

// What drawing a span reads of its face beyond the walk's fields: the
// texture terms and scales, two lines or three of a large record.
inline void fetchFaceAhead(int32_t f)
{
    if (const TDFace* F = gTDFace.find(f)) {
        __builtin_prefetch(&F->TexTerms);
        __builtin_prefetch(reinterpret_cast<const char*>(&F->TexTerms) + sizeof(TDTexTerms) - 1);
        __builtin_prefetch(&F->TextureScaleU);
    }
}

// The next row's activations read each new edge (two cache lines) and its
// face; fetched a little at a time between this row's spans. A face is
// fetched two steps after its edge, when the edge's face number has arrived.
struct BucketFetch {
    const int32_t* edges = nullptr;
    int32_t count = 0, next = 0;

    void start(int32_t row) { next = 0, edges = RowBucketEdges(row, count); }
    void step()
    {
        if (next < count) {
            if (const TDEdge* E = gTDEdge.find(edges[next])) {
                __builtin_prefetch(E, 1);
                __builtin_prefetch(reinterpret_cast<const char*>(E) + sizeof(TDEdge) - 1, 1);
            }
        }
        if (next >= 2 && next - 2 < count)
            if (const TDEdge* E = gTDEdge.find(edges[next - 2]))
                if (const TDFace* F = gTDFace.find(E->Face))
                    __builtin_prefetch(&F->FirstEdge, 1);
        ++next;
    }
    void finish()
    {
        while (next < count + 2)
            step();
    }
};

void spanWalk(const std::vector<RowSpan>& spans, int16_t j, BucketFetch& coming)
{
    constexpr std::size_t kAhead = 3;
    for (std::size_t k = 0; k < spans.size() && k < kAhead; ++k)
        fetchFaceAhead(spans[k].face);
    for (std::size_t k = 0; k < spans.size(); ++k) {
        if (k + kAhead < spans.size())
            fetchFaceAhead(spans[k + kAhead].face);
        coming.step();
        const RowSpan& s = spans[k];
        guardedStep([&] {
            TDFace& F = gTDFace[s.face];
            guardedStep([&] {
                if (gTDPerspective != 0)
                    SpanPerspective(s.face, j, s.leftX, s.rightX);
                else
                    SpanParallel(s.face, j, s.leftX, s.rightX);
            });
            F.Texture = s.texture;
        });
    }
}

void shadeWalk(const std::vector<RowSpan>& spans, int16_t j)
{
    const TDRenderViewRec& rv = gTDRenderView;
    // Without an environment picture or point lights the per-pixel pass has
    // nothing to draw on any face.
    const bool perPixel = !(gRitumenBW == -1 && gTDPerspective == 0) && TDX3Module::EnvOrLightsOn();
    for (const RowSpan& s : spans) {
        const int32_t f = s.face, e = s.left, e2 = s.right;
        guardedStep([&] {
            int16_t xa = TDRender::truncInt(double(s.leftX) + 0.5);
            int16_t xb = TDRender::truncInt(double(s.rightX) + 0.5);
            if (xa >= xb || xb <= 0)
                return;
            const MapAttrRec* attr = gTDMapAttr.find(s.texture);
            if (attr && (attr->flags & MAT_NOSHADE)) {
                shadeRamp(std::max(xa, rv.x1), std::min(xb, rv.x2), 1024, 1024, f);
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
                shadeRamp(xa, xb, TDRender::checkedWhole<int16_t>(sa), TDRender::checkedWhole<int16_t>(sb), f);
            } else {
                shadeRamp(std::max(xa, rv.x1), std::min(xb, rv.x2), s.shade, s.shade, f);
            }
        });
        if (perPixel)
            guardedStep([&] { TDX3Module::DrawEnvMappedFace(f, j, e, e2, gTDFaceRow, gTDShadeRow); });
    }
}

// The depth cue darkens with distance, which leaves the endless ground black
// along the horizon under a light sky. The ground's own pixels are taken
// back towards the background behind them by the share the cue took off, so
// far ground fades into the sky instead. Runs after VEffect on the same row.
void hazeGround(int32_t j, int32_t start)
{
    const TDRenderViewRec& rv = gTDRenderView;
    if (gTDFogOn == 0 || gTDFogRange == 0 || gTDGroundOn == 0 || gTDPerspective == 0 || j < gTDGroundFirstRow
        || j >= gTDGroundLastRow)
        return;
    const RowRef c = colourRow();
    if (!c.row)
        return;
    const int32_t last = std::min<int32_t>({int32_t(rv.x2) - 1, c.cells - 1, int32_t(gTDDepthRow.ubound()),
                                            int32_t(gTDFaceRow.ubound())});
    const bool picture = gTDBackgroundMode != 0;
    const uint32_t sky = picture ? 0 : gradientColour(j);
    const int64_t width = gTDTarget ? int64_t(gTDTarget->ScaleWidth()) : 0;
    const int64_t base = width * (gTDAntiAlias != 0 ? j / 2 : j);
    const double perRange = std::log(1.5) / double(gTDFogRange);
    const double from = double(start) - double(gTDFogStart);
    for (int32_t x = std::max<int32_t>(rv.x1, 0); x <= last; ++x) {
        const int32_t depth = gTDDepthRow[x];
        if (depth >= RASTEL_DEPTH_EMPTY || gTDFaceRow[x] != 0 || depth <= from)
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

void groundAndOutline(int16_t j)
{
    const TDRenderViewRec& rv = gTDRenderView;
    if (gTDGroundOn != 0 && gTDPerspective != 0 && gTDGroundFirstRow <= j && j < gTDGroundLastRow) {
        guardedStep([&] { SpanGround(0, j); });
        guardedStep([&] { shadeRamp(rv.x1, rv.x2, gTDFace[0].Shade, gTDFace[0].Shade, 0); });
        guardedStep([&] {
            gTDEdge[0].CurX = rv.x1;
            gTDEdge[1].CurX = float(rv.x2 - 1);
            TDX3Module::DrawEnvMappedFace(0, j, 0, 1, gTDFaceRow, gTDShadeRow);
        });
    }
    if (gTDOutlineMode == -1 && gTDDibMode == 0)
        guardedStep([&] { OutlinePassRow(j); });
}

} // namespace

void RenderBands(int16_t& first, int16_t& end)
{
    const TDRenderViewRec rv = gTDRenderView;
    const int32_t W = int32_t(rv.x2) - rv.x1;
    const bool banded = gTDDibMode == 0;
    const bool aa = gTDAntiAlias != 0;

    // set-up
    gTDShadeRow.redim(std::max(0, W + 1));
    if (aa) {
        growRow(gTDAntiAliasRows, 2 * W + 1);
        gTDAntiAliasOffset = 0;
        gTDAntiAliasPhase = 0;
    }
    growRow(gTDDepthRow, W + 1);
    if (banded) {
        const int64_t need = (int64_t(gTDViewport.x2) + 1) * gTDBandHeight;
        if (gTDBandPixels.ubound() < need && need <= std::numeric_limits<int32_t>::max()) {
            gTDBandPixels.redim(int32_t(need));
            gTDRowPitch = gTDViewport.x2;
        }
    }
    growRow(gTDFaceRow, W + 1);
    if (gTDFaceMax >= 0) {
        for (int32_t i = 0; i < gTDRenderFirst; ++i)
            if (TDFace* h = gTDFace.find(i))
                h->ActiveNext = h->ActivePrev = i;
        for (int32_t i = gTDRenderFirst; i < gTDFaceCount; ++i)
            if (TDFace* f = gTDFace.find(i)) {
                f->FirstEdge = -1;
                f->EdgeCount = 0;
            }
    }
    if (gTDRenderNesting == 0)
        gTDAbortLevel = 0;
    ++gTDRenderNesting;
    if (gTDOutlineMode != 0 && banded)
        guardedStep([] { ClearOutlineRows(); });
    gTDMapLine.mipFactor = gTDViewScale;
    gTDMapLine.flatMode = 0;
    if (!banded)
        gTDMapLine.rowOffset = 0;

    gTDRowOffset = 0;
    int32_t rowsInBand = 0;
    int32_t j = rv.y1;
    for (; j < first; ++j)
        NextScanLine(int16_t(j));
    uint32_t lastRefresh = vb::GetTickCount();

    for (; j < end; ++j) {
        const int16_t row = int16_t(j);
        // The row before's spans name most records the step visits.
        NextScanLine(row, &rowSpans(0));
        for (int32_t list = 0; list <= 2; ++list)
            gatherSpans(list, rowSpans(list));
        guardedStep([&] {
            const int64_t lo = std::max<int64_t>(rv.x1, gTDDepthRow.lbound());
            const int64_t hi = std::min<int64_t>(rv.x2, gTDDepthRow.ubound());
            if (lo <= hi)
                std::fill(gTDDepthRow.find(lo), gTDDepthRow.find(hi) + 1, int32_t(RASTEL_DEPTH_EMPTY));
        });
        guardedStep([&] {
            if (gTDBackgroundMode != 0) {
                const int64_t width = gTDTarget ? int64_t(gTDTarget->ScaleWidth()) : 0;
                if (aa) {
                    const int64_t base = width * (j / 2);
                    for (int32_t x = rv.x1; x <= rv.x2; ++x)
                        if (const uint32_t* s = gTDBackgroundPixels.find(base + x / 2))
                            if (uint32_t* d = gTDAntiAliasRows.find(int64_t(gTDAntiAliasOffset) + x))
                                *d = *s;
                } else if (banded) {
                    const int64_t base = width * j;
                    for (int32_t x = rv.x1; x <= rv.x2; ++x)
                        if (const uint32_t* s = gTDBackgroundPixels.find(base + x))
                            if (uint32_t* d = gTDBandPixels.find(int64_t(gTDRowOffset) + x))
                                *d = *s;
                }
            } else {
                const uint32_t colour = gTDPerspective != 0 ? gradientColour(j) : 0xFFFFFFu;
                const RowRef c = colourRow();
                if (!c.row)
                    return;
                platform::rastel::VFillLine(rv.x1, rv.x2, colour, gTDDepthRow.data(), c.row,
                                            rowCells({c.cells, int64_t(gTDDepthRow.size())}));
            }
        });
        guardedStep([] { PrepareSpanRows(); });
        BucketFetch coming;
        coming.start(j + 1);
        for (int32_t list = 0; list <= 2; ++list) {
            const std::vector<RowSpan>& spans = rowSpans(list);
            spanWalk(spans, row, coming);
            if (list <= 1)
                shadeWalk(spans, row);
            if ((list == 1 && gTDPerspective == -1) || (list == 2 && gTDPerspective == 0))
                groundAndOutline(row);
        }
        coming.finish();
        if (gTDFogOn != 0 || gTDLightingOn != 0) {
            if (gTDDropShadow != 0)
                guardedStep([&] { TDX3Module::ShadeShadowRow(row, gTDShadeRow); });
            guardedStep([&] {
                const RowRef c = colourRow();
                if (!c.row)
                    return;
                const bool soft = gTDSoftShading != 0;
                platform::rastel::VEffect(gTDFogOn, gTDLightingOn, soft ? 1 : 2, rv.x1, int16_t(rv.x2 - 1),
                                          soft ? 8000 : gTDEyeDistance, gTDFogStart, gTDFogRange,
                                          gTDDepthRow.data(), gTDShadeRow.data(), c.row,
                                          rowCells({c.cells, int64_t(gTDDepthRow.size()),
                                                    int64_t(gTDShadeRow.size())}));
            });
            guardedStep([&] { hazeGround(row, gTDSoftShading != 0 ? 8000 : gTDEyeDistance); });
        }
        if (aa) {
            if (gTDAntiAliasPhase == 1) {
                guardedStep([&] {
                    const RowRef out = outputRow();
                    if (!out.row || gTDAntiAliasRows.size() < std::size_t(2 * W + 2))
                        return;
                    const int32_t cells = std::min<int64_t>(W + 1, 2 * int64_t(out.cells));
                    platform::rastel::VAntiA2(rv.x1, rv.x2, gTDAntiAliasRows.data(), gTDAntiAliasRows.data() + W,
                                              out.row, cells);
                });
                gTDAntiAliasOffset = 0;
            } else {
                gTDAntiAliasOffset += W;
            }
        }
        if (!aa || gTDAntiAliasPhase == 1) {
            gTDRowOffset += gTDRowPitch;
            ++rowsInBand;
            if (banded && rowsInBand >= gTDBandHeight) {
                const int16_t lastRow = int16_t(aa ? j / 2 : j);
                guardedStep([&] { PutBand(gTDViewport.x1, gTDViewport.x2, lastRow, gTDBandHeight); });
                gTDRowOffset = 0;
                rowsInBand = 0;
                if (gTDProgressPanel && rv.y2 != 0)
                    gTDProgressPanel->setFloodPercent(int(double(j) / rv.y2 * 100));
                const uint32_t now = vb::GetTickCount();
                if (now - lastRefresh > 200) {
                    if (gTDTarget && gTDTarget->isVisible())
                        gTDTarget->Refresh();
                    QCoreApplication::processEvents();
                    lastRefresh = vb::GetTickCount();
                }
                if (gTDAbortLevel >= gTDRenderNesting) {
                    rowsInBand = 0;
                    break;
                }
            }
        }
        gTDAntiAliasPhase = int16_t((gTDAntiAliasPhase + 1) & 1);
    }

    if (banded && rowsInBand != 0) {
        const int16_t lastRow = int16_t(aa ? (j - 1) / 2 : j - 1);
        guardedStep([&] { PutBand(gTDViewport.x1, gTDViewport.x2, lastRow, rowsInBand); });
        if (gTDTarget && gTDTarget->isVisible())
            gTDTarget->Refresh();
    }
    gTDRenderAborted = gTDAbortLevel >= gTDRenderNesting ? -1 : 0;
    --gTDRenderNesting;
    gTDAbortLevel = gTDRenderNesting;
}

} // namespace TDModule
