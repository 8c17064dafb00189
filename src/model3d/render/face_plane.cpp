// A face's view plane as the scan converter needs it: the depth plane in
// fixed point, the texture gradients and the flat shade.
#include <cmath>

#include "model3d/render/render_math.h"
#include "model3d/render/render_state.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/texture_maps.h"
#include "plan/geometry/view_mapping.h"

namespace TDModule {

// Turns the face's Plane and ViewPlane, which must be set already, into the TexTerms that the span
// pickers step along a row. It has to run before the face's edges are built, because buildEdges
// takes Shade from here for faces without vertex normals. PrepareFaces calls it for different
// faces side by side, so it must write to no record but this face's own.
void SetupFacePlane(int32_t face)
{
    TDFace& F = gTDFace[face];
    TDTexTerms& T = F.TexTerms;
    const double nx = F.Plane[0], nh = F.Plane[1], ny = F.Plane[2];
    const double VX = F.ViewPlane[0], VY = F.ViewPlane[1], VZ = F.ViewPlane[2], dv = F.ViewPlane[3];

    // 1. the texture frame in the face plane
    double a, d, fy, fx;
    if (F.Flags & kFaceProjected) {
        a = F.ProjVector[1];
        fx = F.ProjVector[0];
        fy = F.ProjVector[2];
    } else {
        a = nh;
        fx = nx;
        fy = ny;
    }
    d = CommonModule::FastHypot(float(fx), float(fy));
    // These stand for a horizontal face, whose normal has no sideways direction to divide by.
    // Otherwise they are that direction at unit length: fx = 0.3 and fy = 0.4 give d = 0.5, f =
    // 0.6, g = 0.8.
    double g = 1, f = 0;
    if (d > 0.0001) {
        g = fy / d;
        f = fx / d;
    }

    const double PS = gTDPlaneScale, M = gTDDepthShift, scale = gTDViewScale;
    const bool noTexture = (F.Flags & (kFaceTwoSided | kFaceNoTexTerms)) != 0;

    // 4. depth plane
    T.depthNum = TDRender::truncLong(-scale * dv * M);
    T.depthXStep = TDRender::truncLong(PS * VX);
    T.depthZ = float(scale * VZ * PS);
    T.depthX = float(PS * VX);
    T.depthY = float(PS * VY);

    if (noTexture) {
        T.uGrad[0] = T.uGrad[2] = 0;
        T.uConst = 0;
        T.vGrad[0] = T.vGrad[1] = T.vGrad[2] = 0;
        T.vConst = 0;
    } else {
        // 2. axis direction
        const TDVertex& p0 = gTDVertex[F.TextureSp];
        const TDVertex& p1 = gTDVertex[F.TextureEp];
        const double ax = double(p1.X) - p0.X, ah = double(p1.Height) - p0.Height, ay = double(p1.Y) - p0.Y;
        // Used when the two texture points coincide: the u axis then runs level in the face.
        double c = 1, b = 0;
        if (ax != 0 || ah != 0 || ay != 0) {
            // G and H measure the edge from p0 to p1 along the face's level direction and up its
            // slope; c and b become the cosine and sine of its angle.
            const double G = ax * g - f * ay;
            const double H = -(a * f) * ax + ah * d - ay * (a * g);
            const double J = CommonModule::FastHypot(float(G), float(H));
            if (J > 0) {
                c = G / J;
                b = H / J;
            }
        }
        // 6. world axes, (x, height, y)
        const double U[3] = {c * g - a * b * f, b * d, -(a * b * g + c * f)};
        // At right angles to U within the face. For a wall with normal (0, 0, 1) and an edge along
        // +x, U is (1, 0, 0) and V is (0, -1, 0), so v grows downwards.
        const double V[3] = {c * f * a + b * g, -c * d, c * g * a - b * f};
        // 7. view gradients
        const double cy = gTDCosYaw, sy = gTDSinYaw, cp = gTDCosPitch, sp = gTDSinPitch;
        const double rel[3] = {double(p0.X) - gTDCameraX, double(p0.Height) - gTDCameraHeight,
                               double(p0.Y) - gTDCameraY};
        auto gradients = [&](const double W[3], float grad[3], float& constant, int16_t offset) {
            const double X = W[0] * cy + W[2] * sy;
            const double r = W[0] * sy - W[2] * cy;
            const double Y = r * sp + W[1] * cp;
            const double Z = r * cp - W[1] * sp;
            double gx = X, gy = Y, gz = Z;
            const double k = -(W[0] * rel[0] + W[1] * rel[1] + W[2] * rel[2]) - Z * gTDEyeDistance + offset;
            // 33554432 is 32768 * 1024, the scale of uStepFixed, so the perspective picker can add
            // the three terms directly. grad[0] stays unscaled because the fixed copy scales it
            // later; the parallel picker needs all three plain.
            if (gTDPerspective != 0) {
                gx = gx / scale;
                gy = gy / scale * 33554432.0;
                gz = gz * 33554432.0;
            }
            grad[0] = float(gx);
            grad[1] = float(gy);
            grad[2] = float(gz);
            constant = float(k);
        };
        gradients(U, T.uGrad, T.uConst, F.TextureOffsetU);
        gradients(V, T.vGrad, T.vConst, F.TextureOffsetV);
        // 9. fixed copies
        T.uStepFixed = TDRender::floorLong(double(T.uGrad[0]) * 32768 * 1024);
        T.vStepFixed = TDRender::floorLong(double(T.vGrad[0]) * 32768 * 1024);
        T.uConstFixed = TDRender::floorLong(double(T.uConst) * 32768);
        T.vConstFixed = TDRender::floorLong(double(T.vConst) * 32768);
    }

    // 10. flat shade
    if (face < gTDFaceCount && gTDLightingOn != 0) {
        const double* L = gTDViewLight;
        // A translucent texture raises the light term to the 60th power, which leaves a narrow
        // highlight: 0.95 drops to about 0.05. A texture without attributes counts as opaque.
        const MapAttrRec* attr = gTDMapAttr.find(F.Texture);
        double e;
        if (attr && (attr->flags & MAT_TRANSLUCENT))
            e = std::pow(L[0] * VX + L[1] * VY + L[2] * VZ, 60);
        else if (gTDSoftShading != 0)
            e = L[0] * VX + L[1] * VY + L[2] * std::fabs(VZ);
        else
            e = L[0] * VX + L[1] * VY + L[2] * VZ;
        if (gTDTwoSided != 0 && dv < 0.0001)
            e = -e;
        double s;
        if (gTDSoftShading != 0 && gLightCount > 0 && gPointLightsOn != 0)
            s = e >= 0 ? 0.3 * e + 0.1 : 0.4 - 0.1 * std::fabs(e);
        else if (gTDSoftShading != 0)
            s = 0.15 * std::fabs(e) + 0.85;
        else
            s = e >= 0 ? 0.7 * e + 0.5 : 0.5 - 0.1 * std::fabs(e);
        // 1024 stands for a factor of 1. Without soft shading, e = 1 gives 1.2 and is stored as
        // 1229, e = 0 gives 512.
        F.Shade = TDRender::roundInt(s * 1024);
    }
}

} // namespace TDModule
