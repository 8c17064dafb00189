/*
 * Holds the state that the steps of a render share as plain globals: the target and its bitmap,
 * the view, the shading switches and the abort bookkeeping. A caller sets the inputs, RenderScene
 * derives further values from them, and the later steps read both. Nesting and abort level work as
 * a pair, so that a request reaches the render that is running. The reset function repeats the
 * starting values given here, and the two lists have to agree.
 */
#include "model3d/render/render_state.h"

#include "platform/draw/dc.h"
#include "platform/draw/picturebox.h"

// Not owned here. RenderScene and DoubleViewport return without drawing while it is null.
platform::PictureBox* gTDTarget = nullptr;
int32_t gTDTargetWidth = 0, gTDTargetHeight = 0;
int16_t gTDDibMode = 0;
QImage gTDDibBitmap;
std::unique_ptr<platform::Dc> gTDDibDC;
uint8_t* gTDDibBits = nullptr;
bool gTDDibBlank = false;
TDBitmapInfo gTDBitmapInfo;
int32_t gTDBandHeight = 0;
int32_t gTDRowPitch = 0;
int32_t gTDRowOffset = 0;

int32_t gTDCameraX = 0, gTDCameraHeight = 0, gTDCameraY = 0;
double gTDViewAngle = 0, gTDViewPitch = 0;
double gTDCosYaw = 1, gTDSinYaw = 0, gTDCosPitch = 1, gTDSinPitch = 0;
float gTDViewProducts[4] = {0, 1, 0, 1};
int32_t gTDEyeDistance = 25000;
int16_t gTDViewScale = 0;
TDViewport gTDViewport;
int16_t gTDScreenCenterX = 0, gTDScreenCenterY = 0;
int16_t gTDPerspective = -1;
// A scale of 0 means that none is set, and DoubleViewport then leaves both alone; otherwise the
// second is 1 divided by the first.
double gTDParallelScale = 0, gTDParallelInverse = 0;
int16_t gTDTwoSided = 0;
int32_t gTDDepthShift = 1;
float gTDPlaneScale = 32768;

std::vector<TDViewVertexRec> gTDViewVertex;
int32_t gTDViewVertexCount = 0, gTDViewVertexCapacity = 0;

int16_t gTDLightingOn = 0;
int16_t gTDLightMode = 0;
double gTDViewLight[3] = {0, 0, 0};
int16_t gTDSoftShading = 0;
int16_t gTDFogOn = 0;
int32_t gTDFogStart = 0, gTDFogRange = 0;
int16_t gTDDropShadow = 0, gTDShadowActive = 0;
int16_t gTDGroundOn = 0;
int16_t gTDGroundFirstRow = -1, gTDGroundLastRow = -1;
int16_t gTDAntiAlias = 0;
int16_t gTDOutlineMode = 0;
int16_t gRitumenBW = 0;
QImage gTDBackgroundPicture;
// Not empty by default, so RenderScene registers it as a texture map on each call; an empty name
// leaves gTDBackFaceMap at -1.
QString gTDBackFaceFile = QStringLiteral("色\\ダークグレー.bmp");
int16_t gTDBackFaceMap = -1;
int16_t gPointLightsOn = 0;
int16_t gTDColorKeyOff = 0;
int16_t gTDShadeOff = 0;
int16_t gTDNoDrawMune = 0;

int16_t gTDRenderNesting = 0;
int16_t gTDAbortLevel = 0;
int16_t gTDRenderAborted = 0;
// Can differ from gTDViewport during the bands: with anti-aliasing it has the doubled size while
// the viewport is already back to normal.
TDRenderViewRec gTDRenderView;
int32_t gTDRenderFaceCount = 0;
platform::SSPanel* gTDProgressPanel = nullptr;

vb::Array<int16_t> gTDShadeRow;
vb::Array<uint32_t> gTDAboveColourRow;
int32_t gTDAntiAliasOffset = 0;
int16_t gTDAntiAliasPhase = 0;
MapLineRec gTDMapLine{};

namespace TDModule {

void RequestRenderAbort()
{
    // Without a render there is nothing to stop, and leaving the level alone keeps a stray request
    // from reaching the next one.
    if (gTDRenderNesting == 0)
        return;
    if (gTDDibMode != 0 && gTDTarget)
        gTDTarget->setAutoRedraw(true);
    // Records the depth at which the request came: at nesting 2 the level becomes 2. It only sets
    // a mark and returns at once, without waiting for the render to end.
    gTDAbortLevel = gTDRenderNesting;
}

int16_t IsRendering()
{
    return gTDRenderNesting != 0 ? -1 : 0;
}

// A global added above needs its line here too, or a value set by one test carries over into the
// next.
void ResetRenderStateForTests()
{
    gTDTarget = nullptr;
    gTDTargetWidth = gTDTargetHeight = 0;
    gTDDibMode = 0;
    gTDDibDC.reset();
    gTDDibBitmap = QImage();
    gTDDibBits = nullptr;
    gTDBitmapInfo = TDBitmapInfo{};
    gTDBandHeight = gTDRowPitch = gTDRowOffset = 0;
    gTDCameraX = gTDCameraHeight = gTDCameraY = 0;
    gTDViewAngle = gTDViewPitch = 0;
    gTDCosYaw = 1, gTDSinYaw = 0, gTDCosPitch = 1, gTDSinPitch = 0;
    gTDViewProducts[0] = 0, gTDViewProducts[1] = 1, gTDViewProducts[2] = 0, gTDViewProducts[3] = 1;
    gTDEyeDistance = 25000;
    gTDViewScale = 0;
    gTDViewport = TDViewport{};
    gTDScreenCenterX = gTDScreenCenterY = 0;
    gTDPerspective = -1;
    gTDParallelScale = gTDParallelInverse = 0;
    gTDTwoSided = 0;
    gTDDepthShift = 1;
    gTDPlaneScale = 32768;
    gTDViewVertex.clear();
    // Zeroed together with the vector, so that no index below the count points past its end.
    gTDViewVertexCount = gTDViewVertexCapacity = 0;
    gTDLightingOn = 0;
    gTDLightMode = 0;
    gTDViewLight[0] = gTDViewLight[1] = gTDViewLight[2] = 0;
    gTDSoftShading = 0;
    gTDFogOn = 0;
    gTDFogStart = gTDFogRange = 0;
    gTDDropShadow = gTDShadowActive = 0;
    gTDGroundOn = 0;
    gTDGroundLevel = 0;
    gTDGroundFirstRow = gTDGroundLastRow = -1;
    gTDAntiAlias = 0;
    gTDOutlineMode = 0;
    gRitumenBW = 0;
    gTDBackgroundPicture = QImage();
    gTDBackFaceFile = QStringLiteral("色\\ダークグレー.bmp");
    gTDBackFaceMap = -1;
    gPointLightsOn = 0;
    gTDColorKeyOff = 0;
    gTDShadeOff = 0;
    gTDNoDrawMune = 0;
    gTDRenderNesting = gTDAbortLevel = gTDRenderAborted = 0;
    gTDRenderView = TDRenderViewRec{};
    gTDRenderFaceCount = 0;
    gTDProgressPanel = nullptr;
    gTDShadeRow.erase();
    gTDAboveColourRow.erase();
    gTDAntiAliasOffset = 0;
    gTDAntiAliasPhase = 0;
    gTDMapLine = MapLineRec{};
    SetRenderThreads(0);
}

} // namespace TDModule
