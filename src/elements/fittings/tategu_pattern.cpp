// Fittings drawn from a user's 2D pattern: a sheet part whose red polyline
// marks where the wall line runs through it.
#include <cmath>
#include <limits>

#include "program/program_globals.h"
#include "elements/fittings/tategu_module.h"
#include "plan/draw/sheet_symbols.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/geometry/view_mapping.h"
#include "platform/io/folders.h"
#include "platform/vb/numeric.h"
#include "sheets/document/cad_module.h"

namespace TateguModule {
namespace {

// Rounds half to even and saturates at the int32_t limits, because casting an out-of-range double
// is undefined. A NaN fails r == r and becomes 0.
int32_t R(double v)
{
    const double r = vb::RoundEven(v);
    if (!(r == r))
        return 0;
    if (r <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (r >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(r);
}

// The first red polyline of the part: its first two points ordered by x.
// It is hidden from the part drawing.
bool FindBaseLine(int16_t part, PlanPoint& b1, PlanPoint& b2)
{
    CADModule::CadPartRec* rec = CADModule::gCadPart.find(part);
    if (!rec)
        return false;
    // Takes the smaller of the stored count and the real list size, so a count that is too large
    // cannot index past the elements.
    const int32_t count = std::min<int32_t>(rec->Count, rec->Elems.size());
    for (int32_t i = 0; i < count; ++i) {
        CADModule::CadElemRef& e = rec->Elems[i];
        if (e.Type != CADModule::kCadEntryPolyline)
            continue;
        const CADModule::CadPolyRec* poly = CADModule::gCadPoly.find(e.Record);
        if (!poly || poly->LineColor != 255)
            continue;
        // A red polyline with fewer than two points ends the search, and the caller then draws the
        // standard symbol.
        if (poly->PointCount < 2 || poly->Points.size() < 2)
            return false;
        b1 = poly->Points[0];
        b2 = poly->Points[1];
        // Ordering by x makes the base line run left to right, so mirroring is decided by dirCode
        // and not by how the pattern was drawn.
        if (b2.x < b1.x)
            std::swap(b1, b2);
        e.Flags = int16_t(e.Flags | 0x100);
        return true;
    }
    return false;
}

} // namespace

QString TateguPatternPath(const QString& patternName)
{
    const QString name = patternName + QStringLiteral(".qsp");
    if (!platform::staysInFolder(patternName))
        return QString();
    const std::optional<QString> path =
        platform::resolveInFolder(gDataFolder + QStringLiteral("/2D/建具"), name);
    return path ? *path : QString();
}

void DrawTateguWithPattern(platform::Canvas& target, int16_t kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           int16_t& dirCode, int16_t maisu, int32_t& color, int16_t flag, int32_t width,
                           int16_t& recIndex, const QString& patternName)
{
    auto standard = [&] {
        DrawTateguSymbol(target, kind, x1, y1, x2, y2, dirCode, maisu, color, flag, width, recIndex);
    };
    if (patternName.isEmpty()) {
        standard();
        return;
    }
    const QString path = TateguPatternPath(patternName);
    if (path.isEmpty())
        return;
    const int16_t part = CADModule::FindOrAddPart(QStringLiteral("建具:") + patternName, 1.0f);
    const CADModule::CadPartRec* rec = CADModule::gCadPart.find(part);
    if (!rec)
        return;
    // A part that already has elements is reused, so the file is read on the first draw and not on
    // each repaint.
    if (rec->Count == 0) {
        int16_t fileNo = 0;
        if (!CADModule::LoadPartFile(path, part, fileNo)) {
            CADModule::ReleasePart(part);
            return;
        }
    }
    PlanPoint b1, b2;
    if (!FindBaseLine(part, b1, b2)) {
        standard();
        return;
    }
    PlanPoint mn, mx;
    CommonModule::ResetBounds(mn, mx);
    CADModule::GetPartOutlineExtent(part, mn, mx);
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    const double L = std::sqrt(dx * dx + dy * dy);
    const double P = std::hypot(double(b2.x) - b1.x, double(b2.y) - b1.y);
    const float scale = CADModule::gCadPart[part].Scale;
    // The negated comparisons also catch NaN, so no division below uses a zero or undefined length
    // or scale.
    if (!(L > 0) || !(P > 0) || !(scale != 0)) {
        standard();
        return;
    }
    const double ux = dx / L, uy = dy / L;
    // The pattern stretches along the wall but not across it: a 900 long wall over a 450 long base
    // line gives sx = 2, while sy depends on the part's scale alone.
    double sx = L / P;
    const double sy = 1.0 / (double(scale) * 56.7);
    PlanPoint S{x1, y1};
    double ax = ux, ay = uy;
    // Cases 0 and 3 start at the second point, 1 and 2 at the first. Where the axis points away
    // from the other end (1 and 3), sx is negative, so the pattern still covers the wall between
    // the two points.
    switch (dirCode) {
    case 0: S = {x2, y2}; ax = -ux; ay = -uy; break;
    case 1: ax = -ux; ay = -uy; sx = -sx; break;
    case 2: break;
    case 3: S = {x2, y2}; sx = -sx; break;
    default: break;
    }
    // Distance of the base line's start from the part's box corner, already stretched: b1.x 100,
    // mn.x 40 and sx 2 give 120.
    const int32_t offX = R((double(b1.x) - mn.x) * sx);
    const int32_t offY = R((double(b1.y) - mn.y) * sy);
    CommonVozurModule::DrawPartSymbolInMode(target, part, offX, offY, sx, sy, ax, ay, S.x, S.y, color, 0);
}

} // namespace TateguModule
