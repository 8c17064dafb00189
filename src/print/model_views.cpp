#include "print/model_views.h"

#include <cmath>
#include <cstdlib>

#include "model3d/store/model_tables.h"
#include "plan/model/storey_extents.h"
#include "platform/vb/numeric.h"
#include "sheets/document/sheet_settings.h"

namespace PrinterModule {

std::array<ViewFrame, 9> gViewFrames{};
std::array<ViewFrame, 9> gViewExtents{};
std::array<int16_t, 17> gViewBits{};

namespace {

int32_t R(double v) { return vb::CLng(v); }

void fillViewBits()
{
    static constexpr int16_t bits[12] = {4, 2, 8, 1, 16, 32, 64, 128, 256, 512, 1024, 2048};
    for (int k = 0; k < 12; ++k)
        gViewBits[size_t(k)] = bits[k];
}

bool modelPresent() { return gModelBuilt != 0 && gTDFaceCount != 0; }

} // namespace

bool ResetViewBits()
{
    fillViewBits();
    return false;
}

bool ResetViewBitsAndCamera()
{
    fillViewBits();
    if (!modelPresent())
        return false;
    ComputeViewFrames();
    return true;
}

void ComputeViewFrames()
{
    if (!modelPresent() || gRitumenScale == 0)
        return;
    const double s = double(gRitumenScale) / 567.0;
    int32_t minX = 0, minH = 0, minY = 0, maxX = 0, maxH = 0, maxY = 0;
    TDModule::GetModelBounds(minX, minH, minY, maxX, maxH, maxY);
    const double x0 = double(minX) - 100, x1 = double(maxX) + 100;
    const double y0 = double(minY) - 100, y1 = double(maxY) + 100;
    const double cx = R((x0 + x1) / 2), cy = R((y0 + y1) / 2);
    for (int q = 0; q < 4; ++q) {
        const double a = double((q * 90) % 360) * 3.1415927 / 180.0;
        const int32_t t = R((y0 - cy) * std::sin(a) + (x0 - cx) * std::cos(a));
        const int32_t w = R((y1 - cy) * std::sin(a) + (x1 - cx) * std::cos(a));
        const int32_t width = std::abs(w - t);
        gViewExtents[size_t(q)] = {0, 0, width, maxH};
        ViewFrame& f = gViewFrames[size_t(q)];
        f.X2 = f.X1 + R(width / s);
        f.Y2 = f.Y1 + R(maxH / s);
    }
    // A copy is widened: the plan views read the storey extents as they are.
    for (int i = 0; i < 3; ++i) {
        if (!((gStoreyRoomMask >> i) & 1))
            continue;
        const StoreyExtent& e = gStoreyExtents[size_t(i)];
        const double width = std::fabs((double(e.MaxX) + 1000) - (double(e.MinX) - 1000));
        const double depth = (double(e.MaxY) + 1000) - (double(e.MinY) - 1000);
        ViewFrame& f = gViewFrames[size_t(i + 5)];
        f.X1 = R(-1000 / s);
        f.Y1 = R(-1000 / s);
        f.X2 = f.X1 + R(width / s);
        f.Y2 = f.Y1 + R(depth / s);
    }
}

} // namespace PrinterModule
