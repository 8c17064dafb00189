// Moving, scaling, turning and mirroring sheet elements through one 3x3
// matrix. Every new record is computed before any is written, so a failure
// (a coordinate outside 32 bits, a collapsed dimension) leaves the part as
// it was instead of half moved.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "sheets/document/cad_module.h"

namespace CADModule {

namespace {

// Copies of the records an edit touches, keyed by record index: an entry
// that shares a record with an earlier one works on the staged copy.
struct StagedEdit {
    // Seven maps, one per record table, so that one edit can stage entries of different types
    // before any table is written.
    std::map<int32_t, CadLineRec> lines;
    std::map<int32_t, CadTextRec> texts;
    // For polylines only the point array is staged; the rest of the record stays in the table
    // untouched.
    std::map<int32_t, vb::Array<PlanPoint>> polyPoints;
    std::map<int32_t, CadRectRec> rects;
    std::map<int32_t, CadImageRec> images;
    std::map<int32_t, CadObjectRec> objects;
    std::map<int32_t, CadDimRec> dims;

    // Copies the record from its table on first use and returns the same copy afterwards. Map
    // nodes do not move on insertion, so a returned reference stays valid while further records
    // are staged.
    template <class Rec>
    static Rec& staged(std::map<int32_t, Rec>& m, const vb::Array<Rec>& table, int32_t record)
    {
        auto it = m.find(record);
        if (it == m.end())
            it = m.emplace(record, table[record]).first;
        return it->second;
    }

    // Moves the staged copies back into the shared tables. The maps keep moved-from records
    // afterwards, so an edit is good for one commit.
    void commit()
    {
        for (auto& [i, r] : lines)
            gCadLine[i] = std::move(r);
        for (auto& [i, r] : texts)
            gCadText[i] = std::move(r);
        for (auto& [i, pts] : polyPoints)
            gCadPoly[i].Points = std::move(pts);
        for (auto& [i, r] : rects)
            gCadRect[i] = std::move(r);
        for (auto& [i, r] : images)
            gCadImage[i] = std::move(r);
        for (auto& [i, r] : objects)
            gCadObject[i] = std::move(r);
        for (auto& [i, r] : dims)
            gCadDim[i] = std::move(r);
    }
};

// How the appliers treat texts and dimensions.
enum class Applier { Selection, Group };

// Each axis is ordered on its own: (30, 5)-(10, 20) becomes (10, 5)-(30, 20).
void orderCorners(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
}

// The frame (x, y, w, h) as the box of its turned diagonal.
void transformFrame(const Matrix3& m, int32_t& x, int32_t& y, int32_t& w, int32_t& h)
{
    PlanPoint a{x, y};
    // The sum is formed in double because x + w may not fit in 32 bits; CLng then raises an error
    // instead of letting it wrap.
    PlanPoint b{vb::CLng(double(x) + w), vb::CLng(double(y) + h)};
    TransformPoint(m, a);
    TransformPoint(m, b);
    PlanPoint mn, mx;
    GetTwoPointBounds(a, b, mn, mx);
    x = mn.x;
    y = mn.y;
    w = vb::CLng(double(mx.x) - mn.x);
    h = vb::CLng(double(mx.y) - mn.y);
}

// Computes one entry's new geometry into the staged edit and writes no table. The two appliers
// differ only for texts and dimensions: a group also scales the type size and the dimension's
// length factor.
void stageEntry(StagedEdit& s, const Matrix3& m, const CadElemRef& e, Applier how)
{
    switch (e.Type) {
    case kCadEntryLine: {
        CadLineRec& r = StagedEdit::staged(s.lines, gCadLine, e.Record);
        PlanPoint a{r.x1, r.y1}, b{r.x2, r.y2};
        TransformPoint(m, a);
        TransformPoint(m, b);
        r.x1 = a.x, r.y1 = a.y, r.x2 = b.x, r.y2 = b.y;
        break;
    }
    case kCadEntryText: {
        CadTextRec& r = StagedEdit::staged(s.texts, gCadText, e.Record);
        PlanPoint a{r.x1, r.y1}, b{r.x2, r.y2};
        TransformPoint(m, a);
        TransformPoint(m, b);
        if (how == Applier::Selection) {
            // A frame collapsed to one point keeps its old corners.
            if (a != b)
                r.x1 = a.x, r.y1 = a.y, r.x2 = b.x, r.y2 = b.y;
        } else {
            // The smaller of the two axis factors scales the type: 2 across and 1.5 down multiply
            // the size by 1.5.
            const double f = m[0][0] < m[1][1] ? m[0][0] : m[1][1];
            r.Size = vb::CSng(double(r.Size) * f);
            r.x1 = a.x, r.y1 = a.y, r.x2 = b.x, r.y2 = b.y;
        }
        // A mirror swaps the corners, so they are put back in rising order on both axes.
        orderCorners(r.x1, r.y1, r.x2, r.y2);
        break;
    }
    case kCadEntryPolyline: {
        const CadPolyRec& src = gCadPoly[e.Record];
        auto it = s.polyPoints.find(e.Record);
        if (it == s.polyPoints.end())
            it = s.polyPoints.emplace(e.Record, src.Points).first;
        // Only the first PointCount points are transformed; any further array elements are carried
        // along unchanged.
        for (int32_t k = 0; k < src.PointCount; ++k)
            TransformPoint(m, it->second[k]);
        break;
    }
    case kCadEntryRect: {
        // The record holds just four upright edges and cannot express a turned rectangle, so a
        // matrix with off-diagonal terms leaves it as it is.
        if (m[0][1] != 0 || m[1][0] != 0)
            break;
        CadRectRec& r = StagedEdit::staged(s.rects, gCadRect, e.Record);
        PlanPoint a{r.Left, r.Top}, b{r.Right, r.Bottom};
        TransformPoint(m, a);
        TransformPoint(m, b);
        PlanPoint mn, mx;
        GetTwoPointBounds(a, b, mn, mx);
        r.Left = mn.x, r.Top = mn.y, r.Right = mx.x, r.Bottom = mx.y;
        break;
    }
    case kCadEntryImage: {
        CadImageRec& r = StagedEdit::staged(s.images, gCadImage, e.Record);
        transformFrame(m, r.x, r.y, r.Width, r.Height);
        break;
    }
    case kCadEntryObject: {
        CadObjectRec& r = StagedEdit::staged(s.objects, gCadObject, e.Record);
        transformFrame(m, r.x, r.y, r.Width, r.Height);
        break;
    }
    case kCadEntryDim: {
        CadDimRec& r = StagedEdit::staged(s.dims, gCadDim, e.Record);
        // The direction is an angle in radians and cannot go through the matrix itself. A second
        // point 100 units along it is transformed too, and the new angle is read from the pair:
        // direction 0 turned by a quarter gives the vector (0, 100).
        const double a = r.Direction;
        PlanPoint p{r.x, r.y};
        PlanPoint d{vb::CLng(100 * std::cos(a) + r.x), vb::CLng(100 * std::sin(a) + r.y)};
        TransformPoint(m, p);
        TransformPoint(m, d);
        PlanVec v;
        double len = 0;
        CommonETCModule::VectorAndLength(p, d, v, len);
        // A zero scale puts both points on one spot, which leaves no direction to measure. The
        // error is raised while everything is still only staged.
        if (!(len > 0))
            throw vb::RuntimeError(11);
        r.x = p.x;
        r.y = p.y;
        r.Direction = float(CommonETCModule::AngleBetween({1, 0}, v));
        if (how == Applier::Group) {
            // The length factor follows the horizontal scale alone: a factor of 1 in a group
            // scaled by 2 across becomes 2. Zero and non-finite results are refused before they
            // are stored.
            const float f = float(double(DimLengthFactor(r)) * m[0][0]);
            if (f == 0 || !std::isfinite(f))
                throw vb::RuntimeError(11);
            SetDimLengthFactor(r, f);
        }
        break;
    }
    // Entries of other types, group heads among them, pass through without being staged.
    default:
        break;
    }
}

// Divides M's 2x2 block by its weight, in the caller's matrix.
void normalise(Matrix3& m)
{
    // The weight is the sum of the third column. Matrices finished by setIdentityColumn have
    // weight 1 and come out unchanged.
    const double w = m[0][2] + m[1][2] + m[2][2];
    if (w == 0)
        throw vb::RuntimeError(11);
    m[0][0] /= w;
    m[0][1] /= w;
    m[1][0] /= w;
    m[1][1] /= w;
}

// Entries first..first+size-1 of the part that are live and pass `take`.
template <class Take>
void applyToEntries(Matrix3& m, int16_t part, int32_t first, int32_t size, Applier how, Take take)
{
    normalise(m);
    const CadPartRec& pr = gCadPart[part];
    // The range is cut to the part's entry count, and the loop starts no lower than 0.
    const int32_t end = std::min<int32_t>(first + size, pr.Count);
    StagedEdit s;
    for (int32_t i = std::max(first, 0); i < end; ++i) {
        const CadElemRef& e = pr.Elems[i];
        // Deletion is a bit within Type, so it is tested here before the caller's own condition
        // and before the switch on Type.
        if (!(e.Type & kCadDeleted) && take(e))
            stageEntry(s, m, e, how);
    }
    s.commit();
}

// Gives the matrix a weight of 1. TransformPoint does not read this column, so a matrix built here
// needs no division by it.
void setIdentityColumn(Matrix3& m)
{
    m[0][2] = 0;
    m[1][2] = 0;
    m[2][2] = 1;
}

// The offsets go in the third row because points are multiplied as row vectors (x, y, 1).
Matrix3 moveMatrix(double dx, double dy)
{
    Matrix3 m{};
    m[0][0] = 1;
    m[1][1] = 1;
    m[2][0] = dx;
    m[2][1] = dy;
    setIdentityColumn(m);
    return m;
}

} // namespace

// Both results are computed from the old coordinates before p is assigned, so an error in either
// conversion leaves p unchanged. Results are rounded to whole units.
void TransformPoint(const Matrix3& m, PlanPoint& p)
{
    const double x = p.x, y = p.y;
    const int32_t nx = vb::CLng(m[0][0] * x + m[1][0] * y + m[2][0]);
    const int32_t ny = vb::CLng(m[0][1] * x + m[1][1] * y + m[2][1]);
    p = {nx, ny};
}

// Scales about (px, py), which stays in place. With px = 100 and sx = 2 the offset is 100 - 200 =
// -100, so x = 100 maps to 100 and x = 150 to 200.
void MakeScaleMatrix(Matrix3& m, int32_t px, int32_t py, float sx, float sy)
{
    const double x = px, y = py, fx = sx, fy = sy;
    m[0][0] = fx;
    m[1][1] = fy;
    m[0][1] = 0;
    m[1][0] = 0;
    m[2][0] = x - x * fx;
    m[2][1] = y - y * fy;
    setIdentityColumn(m);
}

void ScaleSelection(int32_t px, int32_t py, float sx, float sy, int16_t part)
{
    Matrix3 m{};
    MakeScaleMatrix(m, px, py, sx, sy);
    TransformSelection(m, part);
}

void MoveSelection(float dx, float dy, int16_t part)
{
    Matrix3 m = moveMatrix(dx, dy);
    TransformSelection(m, part);
}

// Turns by an angle in radians about (px, py); the third row brings the pivot back to its place. A
// quarter turn about (100, 0) takes (200, 0) to (100, 100).
void RotateSelection(int32_t px, int32_t py, double angle, int16_t part)
{
    const double c = std::cos(angle), s = std::sin(angle), x = px, y = py;
    Matrix3 m{};
    m[0][0] = c;
    m[0][1] = s;
    m[1][0] = -s;
    m[1][1] = c;
    m[2][0] = x - x * c + y * s;
    m[2][1] = y - y * c - x * s;
    setIdentityColumn(m);
    TransformSelection(m, part);
}

// Part -1 means the current part. The matrix is normalised in place, so the caller's copy may
// change.
void TransformSelection(Matrix3& m, int16_t part)
{
    if (part == -1)
        part = gCadCurPart;
    // Comparing both bits with kCadSelected alone demands that the entry is selected and not
    // fixed.
    applyToEntries(m, part, 0, gCadPart[part].Count, Applier::Selection,
                   [](const CadElemRef& e) { return (e.Flags & (kCadSelected | kCadFixed)) == kCadSelected; });
}

void ScaleGroupOfElement(int16_t entry, int32_t px, int32_t py, float sx, float sy)
{
    Matrix3 m{};
    MakeScaleMatrix(m, px, py, sx, sy);
    TransformGroup(entry, m);
}

// Works in the current part and does nothing unless the entry starts a group. Selection plays no
// role: the group's entries are transformed unless fixed or deleted.
void TransformGroup(int16_t entry, Matrix3& m)
{
    if (!IsGroupStart(entry))
        return;
    int16_t first = 0, size = 0;
    GetGroupRange(entry, first, size);
    applyToEntries(m, gCadCurPart, first, size, Applier::Group,
                   [](const CadElemRef& e) { return !(e.Flags & kCadFixed); });
}

void ScaleChainOfElement(int16_t entry, int32_t px, int32_t py, float sx, float sy)
{
    Matrix3 m{};
    MakeScaleMatrix(m, px, py, sx, sy);
    TransformGroupOfElement(entry, m);
}

// Here any member of a chain will do as the entry, since FindChainOfElement supplies the range.
// Texts and dimensions are scaled as in TransformGroup.
void TransformGroupOfElement(int16_t entry, Matrix3& m)
{
    if (!IsChainMember(entry))
        return;
    int16_t first = 0, size = 0;
    FindChainOfElement(entry, first, size);
    applyToEntries(m, gCadCurPart, first, size, Applier::Group,
                   [](const CadElemRef& e) { return !(e.Flags & kCadFixed); });
}

// Mirrors copies held in a temporary part and then copies them into the source part, so the source
// entries themselves are not transformed. Modes 0 to 3 mirror about the selection's lowest y,
// highest x, highest y and lowest x; other modes do nothing.
void MirrorSelection(int16_t mode)
{
    if (mode < 0 || mode > 3)
        return;
    const int16_t source = gCadCurPart;
    const int16_t t = CreateTempPart();
    // The current part and the temporary part are put back whatever fails.
    struct Restore {
        int16_t source, temp;
        ~Restore()
        {
            gCadCurPart = source;
            ReleasePart(temp);
        }
    } restore{source, t};
    CopyPartElements(source, t, 1);
    // Done while the source is still the current part: the copies must stay selected, as
    // TransformSelection passes over unselected entries.
    ClearCurrentSelection();
    gCadCurPart = t;
    PlanPoint mn, mx;
    GetSelectionBounds(mn, mx);
    // Inverted bounds mean there is nothing to mirror. The guard still restores the current part
    // and releases the temporary one.
    if (mx.x < mn.x || mx.y < mn.y)
        return;
    Matrix3 m{};
    switch (mode) {
    case 0:
        m[0][0] = 1, m[1][1] = -1, m[2][1] = 2.0 * mn.y;
        break;
    case 1:
        // Reflection about x = a is 2a - x: with the right edge at 300, x = 250 lands on 350.
        m[0][0] = -1, m[1][1] = 1, m[2][0] = 2.0 * mx.x;
        break;
    case 2:
        m[0][0] = 1, m[1][1] = -1, m[2][1] = 2.0 * mx.y;
        break;
    default:
        m[0][0] = -1, m[1][1] = 1, m[2][0] = 2.0 * mn.x;
        break;
    }
    setIdentityColumn(m);
    TransformSelection(m, t);
    CopyPartElements(t, source, 1);
}

} // namespace CADModule
