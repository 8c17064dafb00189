/*
 * Converts plan points to distances along and across a line, and builds tolerance, overlap and
 * side tests on them. The conversions all go through alongOf and acrossOf, which round to whole
 * numbers, so the tests judge rounded values. The last two tests take their direction from
 * VectorAndLength and use P as the origin. Coordinate differences beyond 32 bits raise the
 * overflow error instead of wrapping.
 */
#include "plan/geometry/frames.h"

#include <cmath>

#include "plan/geometry/polygon_math.h"
#include "program/program_globals.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace Geom2Module {

namespace {

// 32-bit coordinate difference; leaving 32 bits is the overflow error.
double diff(int32_t a, int32_t b)
{
    const int64_t d = int64_t(a) - b;
    if (d < INT32_MIN || d > INT32_MAX)
        throw vb::RuntimeError(vb::ErrOverflow);
    return double(d);
}

// Positive towards (-sinA, cosA). With O = (100,100), direction (0.6, 0.8) and P = (200,100),
// across is -80 and alongOf gives 60.
int32_t acrossOf(PlanPoint P, PlanPoint O, double cosA, double sinA)
{
    const double dx = diff(P.x, O.x), dy = diff(P.y, O.y);
    return vb::CLng(-sinA * dx + cosA * dy);
}

int32_t alongOf(PlanPoint P, PlanPoint O, double cosA, double sinA)
{
    const double dx = diff(P.x, O.x), dy = diff(P.y, O.y);
    return vb::CLng(cosA * dx + sinA * dy);
}

} // namespace

void ToLineFrame(PlanPoint P, PlanPoint O, double cosA, double sinA, int32_t& along, int32_t& across)
{
    const int32_t a = alongOf(P, O, cosA, sinA);
    const int32_t c = acrossOf(P, O, cosA, sinA);
    along = a;
    across = c;
}

void ToLineFramePoint(PlanPoint P, PlanPoint O, double cosA, double sinA, PlanPoint& out)
{
    // P is read in full before out is written (out may alias nothing else).
    const PlanPoint p = P;
    const int32_t c = acrossOf(p, O, cosA, sinA);
    const int32_t a = alongOf(p, O, cosA, sinA);
    out.y = c;
    out.x = a;
}

bool ProjectPointOnLine(PlanPoint P, PlanPoint O, double cosA, double sinA, int32_t& along, float tol)
{
    const int32_t c = acrossOf(P, O, cosA, sinA);
    if (!(tol > std::fabs(float(c))))
        return false;
    along = alongOf(P, O, cosA, sinA);
    return true;
}

bool ProjectSegmentOnLine(PlanPoint A, PlanPoint B, PlanPoint O, double cosA, double sinA, PlanPoint& outA,
                          PlanPoint& outB, float tol)
{
    const PlanPoint a = A, b = B;
    outA.y = acrossOf(a, O, cosA, sinA);
    if (!(tol > std::fabs(float(outA.y))))
        return false;
    outB.y = acrossOf(b, O, cosA, sinA);
    if (!(tol > std::fabs(float(outB.y))))
        return false;
    outA.x = alongOf(a, O, cosA, sinA);
    outB.x = alongOf(b, O, cosA, sinA);
    return true;
}

bool SegmentAlongSegment(PlanPoint P, PlanPoint Q, PlanPoint R, PlanPoint S)
{
    double cosA, sinA, L;
    GaisyuMath::VectorAndLength(P, Q, cosA, sinA, L);
    if (!(L > 0.0001))
        cosA = sinA = 0;
    const double h = gKabeAtu[1];
    // A gKabeAtu[1] of 60 allows less than 90 across the line.
    const float t = float(h + h / 2);
    PlanPoint a = R, b = S;
    if (!ProjectSegmentOnLine(R, S, P, cosA, sinA, a, b, t))
        return false;
    const int32_t lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
    // Touching an end is no overlap: with L = 1000, a stretch from 1000 to 1500 fails and one from
    // 999 passes.
    return hi > 0 && double(lo) < L;
}

bool OnOppositeSides(PlanPoint P, PlanPoint Q, PlanPoint R, PlanPoint S)
{
    double cosA, sinA, L;
    GaisyuMath::VectorAndLength(P, Q, cosA, sinA, L);
    if (!(L > 0.0001))
        cosA = sinA = 0;
    int32_t a1, c1, a2, c2;
    ToLineFrame(R, P, cosA, sinA, a1, c1);
    ToLineFrame(S, P, cosA, sinA, a2, c2);
    // Multiplies signs because the product of two distances could leave 32 bits. A point whose
    // distance rounds to 0 gives false, as does a P-Q without length.
    return GaisyuMath::sgn(c1) * GaisyuMath::sgn(c2) < 0;
}

} // namespace Geom2Module
