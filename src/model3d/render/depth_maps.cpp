// Depth maps of the model seen from a point light, made with the scene
// renderer's own transform, face preparation and edge stepping.
#include <cmath>

#include "model3d/render/point_lights.h"
#include "model3d/render/render_math.h"
#include "model3d/render/render_state.h"
#include "model3d/render/view_settings.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/texture_maps.h"
#include "rastel/rastel.h"

namespace KabeModule {

namespace {

// Puts the view and the switches back on every way out.
class BorrowedView {
public:
    // Saves the view settings and four globals on construction, so a RenderDepthMap call can
    // overwrite them freely and the destructor puts them back, even when the scope is left by an
    // exception.
    BorrowedView()
    {
        TDModule::GetViewSettings(view_, target_);
        twoSided_ = gTDTwoSided;
        shadeOff_ = gTDShadeOff;
        shadow_ = gTDShadowActive;
        pitch_ = gTDViewPitch;
    }
    ~BorrowedView()
    {
        // The settings go back first and the four saved globals after them, so the saved values
        // stand whatever ApplyViewSettings does to those globals.
        TDModule::ApplyViewSettings(nullptr, view_);
        gTDViewPitch = pitch_;
        gTDTwoSided = twoSided_;
        gTDShadeOff = shadeOff_;
        gTDShadowActive = shadow_;
    }
    // A copy would run the destructor a second time and write old values over a view set up since.
    BorrowedView(const BorrowedView&) = delete;
    BorrowedView& operator=(const BorrowedView&) = delete;

private:
    TDViewSettings view_;
    platform::PictureBox* target_ = nullptr;
    int16_t twoSided_ = 0, shadeOff_ = 0, shadow_ = 0;
    double pitch_ = 0;
};

// Filter handed to PrepareFaces. A face whose texture has no attribute record still blocks light;
// only a record with one of the two flags exempts it.
bool occludes(const TDFace& f)
{
    if (f.ClipCount <= 0 || (f.Flags & kFaceHidden))
        return false;
    const MapAttrRec* a = gTDMapAttr.find(f.Texture);
    return !(a && (a->flags & (MAT_AREALIGHT | MAT_NOSHADOW)));
}

} // namespace

void RenderDepthMap(DepthPosition position, float yaw, float pitch, int16_t width, int16_t height, int16_t depth,
                    vb::Array<int32_t>& map, int32_t stride)
{
    // Must come before the first global is changed, since it records the values to return to.
    BorrowedView keep;
    gTDPerspective = -1;
    gTDShadowActive = 0;
    gTDSoftShading = -1;
    gTDTwoSided = 0;
    gTDShadeOff = -1;
    // Yaw and pitch arrive in degrees and are turned into radians here, so 90 becomes about
    // 1.5708.
    gTDViewAngle = double(yaw) * 3.1415927 / 180;
    gTDViewPitch = double(pitch) * 3.1415927 / 180;
    gTDCosYaw = std::cos(gTDViewAngle);
    gTDSinYaw = std::sin(gTDViewAngle);
    gTDCosPitch = std::cos(gTDViewPitch);
    gTDSinPitch = std::sin(gTDViewPitch);
    gTDViewProducts[0] = float(gTDSinPitch * gTDSinYaw);
    gTDViewProducts[1] = float(gTDCosPitch * gTDSinYaw);
    gTDViewProducts[2] = float(gTDSinPitch * gTDCosYaw);
    gTDViewProducts[3] = float(gTDCosPitch * gTDCosYaw);
    gTDEyeDistance = 0;
    // The far bounds are exclusive, so a width of 256 gives columns 0 to 256, which is 257 cells
    // per row. A stride below width + 1 would let the end of one row land in the next.
    gTDViewport = TDViewport{0, 0, int16_t(width + 1), int16_t(height + 1)};
    gTDScreenCenterX = int16_t(width / 2);
    gTDScreenCenterY = int16_t(height / 2);
    gTDViewScale = int16_t(depth / 2);
    gTDCameraX = position.x;
    gTDCameraHeight = position.height;
    gTDCameraY = position.y;
    if (gTDDepthRow.ubound() < gTDViewport.x2 + 1)
        gTDDepthRow.redim(gTDViewport.x2 + 1);
    TDRender::guardedStep([] {
        TDModule::TransformVertices(8191);
        TDModule::SetupLightVector();
    });
    TDModule::PrepareFaces(gTDRenderFirst, gTDFaceCount, occludes);
    TDRender::guardedStep([&] { ScanDepthMap(map, stride); });
}

void ScanDepthMap(vb::Array<int32_t>& map, int32_t stride)
{
    if (gTDFaceMax >= 0) {
        // Entries below gTDRenderFirst serve as list heads; linking each to itself makes its list
        // empty.
        for (int32_t i = 0; i < gTDRenderFirst; ++i)
            if (TDFace* h = gTDFace.find(i))
                h->ActiveNext = h->ActivePrev = i;
        for (int32_t i = gTDRenderFirst; i < gTDFaceCount; ++i)
            if (TDFace* f = gTDFace.find(i)) {
                // The row loop skips a face while FirstEdge is -1, so edges from an earlier render
                // can't be drawn.
                f->FirstEdge = -1;
                f->EdgeCount = 0;
            }
    }
    const int64_t last = int64_t(map.ubound());
    for (int64_t i = 0; i < last; ++i)
        map[i] = RASTEL_DEPTH_EMPTY;
    int32_t rowOffset = 0;
    for (int32_t row = gTDViewport.y1; row < gTDViewport.y2; ++row) {
        // Steps the edges to this row before the lists are walked, because the spans read each
        // edge's CurX.
        TDRender::guardedStep([row] { TDModule::NextScanLine(int16_t(row)); });
        for (int32_t list = 0; list <= 1; ++list) {
            int32_t f = gTDFace[list].ActiveNext;
            // The list is circular and ends back at its head; the guard stops the walk if a
            // damaged chain never returns there.
            for (int64_t guard = int64_t(gTDFace.size()) + 1; f != list && guard > 0; --guard) {
                const TDFace* F = gTDFace.find(f);
                if (!F)
                    break;
                const int32_t next = F->ActiveNext;
                if (F->FirstEdge != -1 && F->EdgeCount > 1) {
                    int32_t e1 = F->FirstEdge;
                    // Edges are taken in pairs: with a, b, c, d on a row, a to b and c to d are
                    // filled and the gap from b to c stays open.
                    for (int64_t g = int64_t(F->EdgeCount) + 1; g > 0; --g) {
                        const int32_t e2 = gTDEdge[e1].ActiveNext;
                        if (e2 != e1)
                            TDRender::guardedStep([&] { DepthMapSpan(f, int16_t(row), e1, e2, map, rowOffset); });
                        e1 = gTDEdge[e2].ActiveNext;
                        if (e2 == F->FirstEdge || e1 == F->FirstEdge)
                            break;
                    }
                }
                f = next;
            }
        }
        rowOffset += stride;
    }
}

void DepthMapSpan(int32_t face, int16_t row, int32_t left, int32_t right, vb::Array<int32_t>& map, int32_t rowOffset)
{
    const TDFace& F = gTDFace[face];
    // Rounding both ends alike and taking one off the right keeps adjoining spans from
    // overlapping: edges at 10.4 and 13.6 cover columns 10 to 13, and a neighbour starting at 13.6
    // begins at 14.
    int32_t xl = TDRender::truncLong(double(gTDEdge[left].CurX) + 0.5);
    int32_t xr = TDRender::truncLong(double(gTDEdge[right].CurX) + 0.5) - 1;
    xl = std::max<int32_t>(xl, gTDViewport.x1);
    xr = std::min<int32_t>(xr, gTDViewport.x2 - 1);
    if (xr < xl)
        return;
    const TextureMapRec* tex = gTDTextureMap.find(F.Texture);
    const int32_t key = gTDColorKeyOff != 0 || !tex ? -1 : tex->transe;
    const TDTexTerms& T = F.TexTerms;
    const double px = xl + 0.5 - gTDScreenCenterX;
    const double py = gTDScreenCenterY - (row + 0.5);
    const bool stepped = T.depthXStep != 0;
    // With no step across the row, the x term is left out and w stays constant for the whole span.
    int64_t w = TDRender::truncLong(stepped ? px * T.depthX + (py * T.depthY + T.depthZ) : py * T.depthY + T.depthZ);
    int64_t uAcc = 0, vAcc = 0;
    const bool keyed = key != -1 && tex && tex->width > 0 && tex->height > 0 && !tex->pixels.empty();
    if (keyed) {
        uAcc = TDRender::truncLong(px * T.uStepFixed + py * T.uGrad[1] + T.uGrad[2]);
        vAcc = TDRender::truncLong(px * T.vStepFixed + py * T.vGrad[1] + T.vGrad[2]);
    }
    for (int32_t x = xl; x <= xr; ++x) {
        // Any w between -32767 and 32767 gives zero here, and the span ends before the division
        // below.
        const int64_t q = w / 32768;
        if (q == 0)
            return;
        const int32_t z = TDRender::truncLong(double(T.depthNum) / double(q));
        int32_t* cell = map.find(int64_t(rowOffset) + x);
        if (!cell)
            return;
        bool through = false;
        if (keyed && z < *cell) {
            // The V scale is divided by the width so that v comes out as a row offset, already
            // multiplied by the width.
            const int64_t du = F.TextureScaleU, dvw = int64_t(F.TextureScaleV) / tex->width;
            if (du == 0 || dvw == 0)
                return;
            const int64_t u = (((uAcc / 1024) * z + T.uConstFixed) / du) & (tex->width - 1);
            // The masks wrap correctly only for power-of-two sizes. In a 64 by 64 texture the mask
            // is 4032, so 200 becomes 192, the start of row 3.
            const int64_t v = (((vAcc / 1024) * z + T.vConstFixed) / dvw) & (int64_t(tex->height - 1) * tex->width);
            const int64_t i = u + v;
            through = i >= 0 && i < int64_t(tex->pixels.size()) && int32_t(tex->pixels[std::size_t(i)]) == key;
        }
        // The smallest depth wins, whatever the face order; a texel in the key colour leaves the
        // cell as it was.
        if (z < *cell && !through)
            *cell = z;
        w += T.depthXStep;
        uAcc += T.uStepFixed;
        vAcc += T.vStepFixed;
    }
}

} // namespace KabeModule
