#pragma once
// The renderer's one global state: the target and its output buffers, the
// camera and projection, the shading and effect switches, and the control
// values of a render in progress. Truth values are -1 / 0; lengths are
// millimetres, screen values pixels, angles radians.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QString>

#include "model3d/store/model_tables.h"
#include "model3d/store/render_values.h"
#include "model3d/store/texture_maps.h"
#include "platform/vb/array.h"
#include "rastel/rastel.h"

namespace platform {
class Dc;
class PictureBox;
class SSPanel;
} // namespace platform

struct TDViewport {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The geometry of the render in progress (doubled with anti-aliasing).
struct TDRenderViewRec {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, cx = 0, cy = 0, scale = 0;
};

// The header of the 32-bit top-down pictures handed to the target.
struct TDBitmapInfo {
    int32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;          // negative: rows top-down
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 32;
    uint32_t biCompression = 0;    // BI_RGB
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0, biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0, biClrImportant = 0;
    uint32_t colors[3] = {0, 0, 0};
};

// A vertex in view space; after projection screen x, y and millimetres along
// the view axis.
struct TDViewVertexRec {
    float X = 0, Y = 0, Z = 0;
};

// ---- target and output ----
extern platform::PictureBox* gTDTarget;
extern int32_t gTDTargetWidth, gTDTargetHeight;
extern int16_t gTDDibMode;
extern QImage gTDDibBitmap;                        // width x (height + 1), 32-bit
extern std::unique_ptr<platform::Dc> gTDDibDC;     // draws on gTDDibBitmap
extern uint8_t* gTDDibBits;                        // gTDDibBitmap's first byte
extern bool gTDDibBlank;                           // cleared and not drawn on since
extern TDBitmapInfo gTDBitmapInfo;
extern int32_t gTDBandHeight;
extern int32_t gTDRowPitch;                        // bytes (DIB) or cells (bands) per row
extern int32_t gTDRowOffset;                       // the same unit, of the current row

// ---- view ----
extern int32_t gTDCameraX, gTDCameraHeight, gTDCameraY;
extern double gTDViewAngle, gTDViewPitch;
extern double gTDCosYaw, gTDSinYaw, gTDCosPitch, gTDSinPitch;
extern float gTDViewProducts[4];                   // sp*sy, cp*sy, sp*cy, cp*cy
extern int32_t gTDEyeDistance;
extern int16_t gTDViewScale;
extern TDViewport gTDViewport;
extern int16_t gTDScreenCenterX, gTDScreenCenterY;
extern int16_t gTDPerspective;
extern double gTDParallelScale, gTDParallelInverse;
extern int16_t gTDTwoSided;
extern int32_t gTDDepthShift;
extern float gTDPlaneScale;

// ---- view vertices ----
extern std::vector<TDViewVertexRec> gTDViewVertex;
extern int32_t gTDViewVertexCount, gTDViewVertexCapacity;

// ---- shading and effects ----
extern int16_t gTDLightingOn;
extern int16_t gTDLightMode;
extern double gTDViewLight[3];
extern int16_t gTDSoftShading;
extern int16_t gTDFogOn;
extern int32_t gTDFogStart, gTDFogRange;
extern int16_t gTDDropShadow, gTDShadowActive;
extern int16_t gTDGroundOn;
extern int16_t gTDGroundFirstRow, gTDGroundLastRow;
extern int16_t gTDAntiAlias;
extern int16_t gTDOutlineMode;
// The black-and-white elevation: 0 off; -1 the elevation window's display,
// each material with its elevation pattern; kWhiteFaceDrawing the line
// drawing of views on paper, every face white under its black outlines.
extern int16_t gRitumenBW;
constexpr int16_t kWhiteFaceDrawing = 1;
extern QImage gTDBackgroundPicture;
extern QString gTDBackFaceFile;
extern int16_t gTDBackFaceMap;
extern int16_t gPointLightsOn;
extern int16_t gTDColorKeyOff;
extern int16_t gTDShadeOff;                        // depth maps: ShadeVertex gives 0 at once
extern int16_t gTDNoDrawMune;

// ---- render control ----
extern int16_t gTDRenderNesting;
extern int16_t gTDAbortLevel;
extern int16_t gTDRenderAborted;
extern TDRenderViewRec gTDRenderView;
extern int32_t gTDRenderFaceCount;
extern platform::SSPanel* gTDProgressPanel;

// ---- band driver rows ----
extern vb::Array<int16_t> gTDShadeRow;
extern vb::Array<uint32_t> gTDAboveColourRow;
extern int32_t gTDAntiAliasOffset;
extern int16_t gTDAntiAliasPhase;
extern MapLineRec gTDMapLine;

namespace TDModule {

// Stops the innermost render (and every render it interrupted) at its next
// band end; nothing when no render runs.
void RequestRenderAbort();
int16_t IsRendering();

// Every value above back to its start-up value; the buffers emptied.
void ResetRenderStateForTests();

// ---- the renderer's steps (one file each) ----
void TransformVertices(int32_t limit);
// The factor that keeps view space in a useful range for the eye distance
// and the scale (it cancels out at projection).
float DepthScaleFactor();
void CenterViewOnModel();
void SetupFacePlane(int32_t face);
void ResetEdgeTable();
// The rows the faces filed edges in since the table was reset:
// 0 .. RowBucketRows() - 1.
int32_t RowBucketRows();
// A row's edge as its activation reads it: the prepared fields, copied from
// the edge table once per picture into one array in row order.
struct RowActivation {
    int32_t edge, face;
    int32_t CurXFixed, XStep;
    float CurX;
    int16_t RowCount, List;
};
// The edges of a row's bucket in the order its walk from the head takes
// them (the latest filed first), as they were filed (count in `count`);
// null for a row out of the table.
const RowActivation* RowActivations(int32_t row, int32_t& count);
// The edges filed since the last call chained into their rows' buckets, in
// the order they were filed: only the scan-line walk reads these links (the
// picture's own rows read the notes), so filing leaves them to this.
void LinkRowBuckets();
// How many edges each of rows 0 .. rows - 1 crosses, from the same notes.
void RowActiveEdges(int32_t rows, std::vector<int32_t>& out);
void SetupLightVector();
int16_t ShadeVertex(const int32_t normal[3], const MapAttrRec* attributes);
void BuildFaceEdges(const vb::Array<int32_t>& vertices, int32_t count, int32_t face, int32_t parent,
                    bool hole, const vb::Array<TDNormal>& normals);
void PrepareFace(int32_t face);
// PrepareFace for each face of first .. end - 1 that is `wanted`, in order,
// or with the faces split over the render threads: the same tables either way.
// Of the faces the last TransformVertices covered, only those it did not
// cull are asked about (the others have no clipped ring: ClipCount 0).
void PrepareFaces(int32_t first, int32_t end, const std::function<bool(const TDFace&)>& wanted);
// The faces the last TransformVertices did not cull, in order, and the range
// of faces it covered (every other face of it was left no clipped ring);
// null while no transform got that far.
const std::vector<int32_t>* UnculledFaces(int32_t& first, int32_t& end);
// A span of a row, with what the span and shade walks read of its
// face and edges. The spans are gathered right after the row's step, while
// the records are still in the nearest cache; the walks then go over this
// list rather than along the active lists (nothing between the two changes
// the lists, the edges or the faces, and by the time a span is drawn the
// drawing of the ones before it has pushed the records out).
// What drawing a perspective span reads of its face's plane and texture
// terms, in one cache line: copied once as the face joins its list rather
// than read from three lines of the face's large record on every row.
struct SpanTerms {
    float depthZ, depthX, depthY;
    int32_t depthNum, depthXStep;
    float uGrad1, uGrad2, vGrad1, vGrad2;
    int32_t uStepFixed, uConstFixed, vStepFixed, vConstFixed;
    int32_t scaleU, scaleV;
    bool backSeen; // the plane faces away (the back-face picture's test)

    static SpanTerms of(const TDFace& F)
    {
        const TDTexTerms& T = F.TexTerms;
        return {T.depthZ,      T.depthX,      T.depthY,      T.depthNum,    T.depthXStep,
                T.uGrad[1],    T.uGrad[2],    T.vGrad[1],    T.vGrad[2],    T.uStepFixed,
                T.uConstFixed, T.vStepFixed,  T.vConstFixed, F.TextureScaleU, F.TextureScaleV,
                F.ViewPlane[3] < 0};
    }
};
static_assert(sizeof(SpanTerms) <= 64, "one cache line");

struct RowSpan {
    int32_t face, left, right;
    float leftX, rightX;            // the edges' CurX
    int16_t texture, normalFlag, shade;
    int16_t leftShade, rightShade;  // the edges' shade, smooth faces only
    bool behind = false;            // drawn: wholly behind the depth row
    const SpanTerms* terms = nullptr;  // the face's, valid until the lists step
};

// Steps the active faces and edges to the row. With `ahead`, the spans of
// the three lists one after another (an array of three), the records they
// name are fetched ahead of the walk: mostly the ones it visits next.
void NextScanLine(int16_t row, const std::vector<RowSpan>* ahead = nullptr);
void UnlinkActiveEdge(int32_t edge);
void UnlinkBucketEdge(int32_t edge);
// What one run of rows draws on and carries from row to row: the shared
// buffers for a run on the calling thread, a worker's own for a run on the
// band pool. The picture itself is shared; a run writes its own rows only.
struct BandRows {
    vb::Array<int32_t>* faceRow = nullptr;
    vb::Array<int32_t>* depthRow = nullptr;
    vb::Array<int16_t>* shadeRow = nullptr;
    vb::Array<int32_t>* parallelFaceRow = nullptr;
    vb::Array<int32_t>* aboveFaceRow = nullptr;
    vb::Array<uint32_t>* aboveColourRow = nullptr;
    vb::Array<uint32_t>* antiAliasRows = nullptr;
    vb::Array<uint32_t>* bandPixels = nullptr;   // banded: the run's rows
    uint8_t* dibBits = nullptr;                  // DIB: the picture's first byte
    int64_t dibBytes = 0;
    int32_t rowOffset = 0;                       // as gTDRowOffset
    int32_t antiAliasOffset = 0;
    int16_t antiAliasPhase = 0;
    const RastelTextureMap* mapTable = nullptr;  // looked up before the run
    int32_t mapCount = 0;
    int64_t targetWidth = 0;                     // the target's, read before the run
    MapLineRec mapLine{};
    MapLineRec spanRows{};                       // the current row's targets
    bool firstOutlineRow = true;
    int32_t outlineDepth = 0;
};

// The rows the perspective and ground spans write, looked up for the scan
// line about to be drawn (before its first span).
void PrepareSpanRows(BandRows& R);
// `texture` is the face's map as the span walk found it. False when the
// span lay wholly behind the depth row and drew nothing.
bool SpanPerspective(BandRows& R, const SpanTerms& terms, int32_t face, int16_t texture, int16_t row, float leftX,
                     float rightX);
void SpanGround(BandRows& R, int32_t face, int16_t row);
void SpanParallel(BandRows& R, int32_t face, int16_t texture, int16_t row, float leftX, float rightX);
// Tests: parallel spans four pixels at a time where they can (the default)
// or pixel by pixel only; returns the groups of four drawn since the last
// call (counted only while groups are off or after a call with true).
int64_t SetParallelGroupsForTests(bool on);
void RenderBands(int16_t& first, int16_t& end);
// Threads the band driver draws on: 0 (the default) as many as the machine
// has cores, unless the environment's VOZUR_RENDER_THREADS names a count; 1
// draws every row on the calling thread. Pictures are the same either way.
void SetRenderThreads(int32_t threads);
int32_t RenderThreads();
// The runs of rows the last band drive drew side by side (1: all on the
// calling thread).
int32_t LastRenderRuns();

// ---- target (render_target.cpp) ----
void SetViewTarget(platform::PictureBox* target);
void ResizeViewTarget(platform::PictureBox* target);
platform::PictureBox* GetViewTarget();
void CreateDibTarget();
void SetupBandBitmapInfo();
void PutBand(int16_t x1, int16_t x2, int16_t lastRow, int32_t lines);
// The same from `cells` cells of rows at `pixels` rather than the band buffer.
void PutBandRows(int16_t x1, int16_t lastRow, int32_t lines, const uint32_t* pixels, std::size_t cells);
void PresentImage(int32_t height);
// While on, a render in DIB mode presents its picture by keeping it (the
// DIB's rows of the target, without a copy and without alpha) instead of
// copying it to the target; the DIB goes with it and comes back for the next
// render of the same size once the picture is let go. Switching it either
// way drops a kept picture.
void KeepPictureForSave(bool on);
// The picture kept since, null if none.
QImage TakeKeptPicture();
void DrawSelectedFaces();
void PaintBackground();

// ---- entry (render_entry.cpp) ----
void RenderView(int16_t angle, int32_t face);
void RenderViewAlt(int16_t angle, int32_t face);
void RenderScene(int32_t face);
void DoubleViewport();
// None for a hidden face or one without clipped vertices.
std::optional<bool> IsFaceFront(int32_t face);

} // namespace TDModule

namespace TDModule {
// The outline pass (elevations and printing): its rows cleared at the start
// of a band run, and its step on one row.
void ClearOutlineRows(BandRows& R);
void OutlinePassRow(BandRows& R, int16_t row);
// 0 for one face, 3.14159 against none or across a step of the planes or a
// change of map, else the angle between the normals; nothing where it cannot
// be computed (perpendicular normals), which outlines nothing.
std::optional<float> FaceNormalAngle(int32_t a, int32_t b);
} // namespace TDModule

namespace TDX3Module {
void LerpPoint3(const int32_t a[3], const int32_t b[3], float t, int32_t out[3]);
// Drop shadows: the map of the casters seen from the light, made before the
// transform, and the shade halving of one row.
void MakeShadowMap();
void ShadeShadowRow(int16_t row, vb::Array<int16_t>& shadeRow);
// Whether DrawEnvMappedFace can draw anything at all: an environment
// picture in use or point lights on.
bool EnvOrLightsOn();
// Reads, before a render's bands, where the eye stands: the night glow of
// lit windows is drawn only when it is outside the rooms.
void PreparePaneGlow();
// The environment-mapped and per-pixel lit part of a face's span.
// The span runs from leftX to rightX between the edges left and right.
void DrawEnvMappedFace(TDModule::BandRows& R, int32_t face, int16_t row, int32_t left, int32_t right, float leftX,
                       float rightX);
} // namespace TDX3Module
