/*
 * Keeps the saved 3D views, each a camera with a thumbnail, in one growing array, and reads and
 * writes them as a block of a binary file. A view's id is its array index and stays the same when
 * views are reordered. Record 0 is the head of a doubly linked ring that gives the display order,
 * so 0 also serves as "none" in results. Deleted records form a second chain through Next that
 * ends in -1, and AddPersView takes from it before using a fresh index.
 */
#include "model3d/store/pers_view_module.h"

#include <cmath>

#include "model3d/store/texture_maps.h"
#include "plan/geometry/plan_geometry.h"
#include "platform/draw/dc.h"
#include "platform/io/binstream.h"
#include "platform/vb/numeric.h"

vb::Array<PersViewRec> gPersViews(10);
// The next index not used so far, not the number of views: record 0 is the ring's head, and
// deleted views are still counted.
int16_t gPersViewCount = 1;
int16_t gPersViewMax = 10;
int16_t gPersViewFree = -1;

namespace {

// Pixels a thumbnail of w x h holds: rows padded to four pixels, plus one.
int64_t thumbnailCells(int32_t w, int32_t h) { return ((int64_t(w) + 3) & ~int64_t(3)) * h + 1; }

// A record 1..Max that is listed or at least not on the free list.
bool isLive(int16_t id)
{
    // Everything from the count on has not been handed out yet.
    if (id < 1 || id > gPersViewMax || id >= gPersViewCount || !gPersViews.inRange(id))
        return false;
    // The step limit ends the walk even if the free chain loops.
    for (int32_t f = gPersViewFree, n = 0; f != -1 && n <= gPersViewMax; ++n) {
        if (f == id)
            return false;
        const PersViewRec* r = gPersViews.find(f);
        if (!r)
            break;
        f = r->Next;
    }
    return true;
}

PersViewRec& rec(int32_t id) { return gPersViews[id]; }

} // namespace

namespace PersViewModule {

void InitPersViews()
{
    gPersViewCount = 1;
    gPersViewMax = 10;
    gPersViewFree = -1;
    gPersViews.redim(10);
}

// Returns the new id, or 0 when the 16-bit index range is used up. The view is appended at the end
// of the order.
int16_t AddPersView(const TDViewSettings& camera)
{
    int16_t id;
    if (gPersViewFree != -1 && gPersViews.inRange(gPersViewFree)) {
        id = gPersViewFree;
        // Next still holds the free chain here, so it has to be read before the record is linked
        // into the ring.
        gPersViewFree = rec(id).Next;
    } else {
        if (gPersViewCount >= gPersViewMax) {
            if (gPersViewMax > INT16_MAX - 10)
                return 0;
            gPersViewMax = int16_t(gPersViewMax + 10);
            gPersViews.redimPreserve(gPersViewMax);
        }
        id = gPersViewCount++;
    }
    // Taken after the growth, which may move the records.
    PersViewRec& r = rec(id);
    r.Camera = camera;
    // Two pixels are too few for any thumbnail, since 1 x 1 already needs 4 * 1 + 1 = 5. A reused
    // record keeps its old width and height, and this is what stops DrawPersViewThumbnail from
    // drawing it.
    r.Pixels.redim(1);
    r.Next = 0;
    // The record before the head is the last of the ring. In an empty ring that is record 0
    // itself, and the same lines then set both of its links.
    r.Previous = rec(0).Previous;
    rec(r.Previous).Next = id;
    rec(0).Previous = id;
    return id;
}

void DeletePersView(int16_t id)
{
    // Record 0 and records already free are turned away; freeing one twice would make the free
    // chain loop.
    if (!isLive(id))
        return;
    PersViewRec& r = rec(id);
    r.Pixels.erase();
    if (gPersViews.inRange(r.Next))
        rec(r.Next).Previous = r.Previous;
    if (gPersViews.inRange(r.Previous))
        rec(r.Previous).Next = r.Next;
    // Has to come after the unlinking, which still needs the old Next.
    r.Next = gPersViewFree;
    gPersViewFree = id;
}

int16_t CountPersViews()
{
    int16_t n = 0;
    for (int32_t c = rec(0).Next; c != 0 && gPersViews.inRange(c) && n <= gPersViewMax; c = rec(c).Next)
        ++n;
    return n;
}

// Positions count from 1. A position past the end reaches the head and gives 0; one below 1 gives
// the first view.
int16_t GetPersViewByOrder(int16_t position)
{
    int32_t c = rec(0).Next;
    for (int16_t k = 1; k < position && c != 0 && gPersViews.inRange(c); ++k)
        c = rec(c).Next;
    return gPersViews.inRange(c) ? int16_t(c) : 0;
}

// The 1-based position of the view, or 0 if it is not on the ring.
int16_t GetPersViewOrder(int16_t id)
{
    int32_t c = rec(0).Next;
    for (int16_t k = 1; c != 0 && gPersViews.inRange(c) && k <= gPersViewMax + 1; ++k) {
        if (c == id)
            return k;
        c = rec(c).Next;
    }
    return 0;
}

void SetPersViewThumbnail(int16_t id, const QImage& picture)
{
    if (!isLive(id))
        return;
    PersViewRec& r = rec(id);
    r.Width = picture.width();
    r.Height = picture.height();
    // For 5 x 2 pixels: rows padded to 8, times 2, plus 1 = 17. redim takes the upper bound, hence
    // the 16 passed below.
    const int64_t cells = thumbnailCells(r.Width, r.Height);
    r.Pixels.redim(int32_t(cells - 1));
    std::vector<uint32_t> pixels(std::size_t(cells), 0);
    TDModule::GetBitmapPixels(picture, r.Width, r.Height, pixels);
    std::copy(pixels.begin(), pixels.end(), r.Pixels.begin());
}

void SetPersViewCamera(int16_t id, const TDViewSettings& camera)
{
    // Record 0 is accepted too: as the ring's head it is no view, but its camera can be stored and
    // read like the others.
    if (id == 0 || isLive(id))
        rec(id).Camera = camera;
}

TDViewSettings GetPersViewCamera(int16_t id)
{
    return id == 0 || isLive(id) ? rec(id).Camera : TDViewSettings{};
}

void DrawPersViewThumbnail(platform::Dc& dc, int16_t id, int x, int y)
{
    if (!isLive(id))
        return;
    const PersViewRec& r = rec(id);
    // A thumbnail never set holds fewer pixels than its size needs.
    if (r.Width <= 0 || r.Height <= 0 || int64_t(r.Pixels.size()) < thumbnailCells(r.Width, r.Height))
        return;
    platform::DibInfo info;
    info.width = r.Width;
    // A negative height tells the device that the rows run from top to bottom.
    info.height = -r.Height;
    dc.SetDIBitsToDevice(x, y, r.Width, r.Height, 0, 0, 0, r.Height, r.Pixels.data(),
                         r.Pixels.size() * sizeof(uint32_t), info);
}

// Takes the view out and puts it back before its former predecessor. For the first view that
// predecessor is the head, so it wraps round to the end.
void MovePersViewUp(int16_t id)
{
    if (GetPersViewOrder(id) == 0)
        return;
    PersViewRec& v = rec(id);
    const int16_t p = v.Previous, n = v.Next;
    // Both neighbours are the head: it is the only view and there is nothing to move.
    if (p == 0 && n == 0)
        return;
    rec(n).Previous = p;
    rec(p).Next = n;
    v.Next = p;
    // Read after the unlinking, because with the head as p its Previous may just have changed.
    v.Previous = rec(p).Previous;
    rec(rec(p).Previous).Next = id;
    rec(p).Previous = id;
}

// The mirror image of MovePersViewUp: the view goes behind its former successor, and the last one
// wraps round to the front.
void MovePersViewDown(int16_t id)
{
    if (GetPersViewOrder(id) == 0)
        return;
    PersViewRec& v = rec(id);
    const int16_t p = v.Previous, n = v.Next;
    if (p == 0 && n == 0)
        return;
    rec(n).Previous = p;
    rec(p).Next = n;
    v.Next = rec(n).Next;
    v.Previous = n;
    rec(n).Next = id;
    rec(v.Next).Previous = id;
}

// Multiplies the direction (cos, sin) by the matrix as a row vector. The shift in row 2 is left
// out, since moving the plan does not turn a view.
double RotateViewYaw(double yaw, const double m[3][3])
{
    // The direction turns as the positions do (rows are the input axes).
    const double c = std::cos(yaw), s = std::sin(yaw);
    const double a = c * m[0][0] + s * m[1][0];
    const double b = c * m[0][1] + s * m[1][1];
    return CommonETCModule::Atan2(a, b);
}

void TransformPersViews(const double m[3][3])
{
    int32_t c = rec(0).Next;
    for (int32_t k = 0; c != 0 && gPersViews.inRange(c) && k <= gPersViewMax; ++k) {
        TDViewSettings& cam = rec(c).Camera;
        // Both old coordinates are kept, because CameraY needs the old X after CameraX has been
        // overwritten.
        const double x = cam.CameraX, y = cam.CameraY;
        cam.CameraX = vb::CLng(x * m[0][0] + y * m[1][0] + m[2][0]);
        cam.CameraY = vb::CLng(x * m[0][1] + y * m[1][1] + m[2][1]);
        cam.ViewAngle = RotateViewYaw(cam.ViewAngle, m);
        c = rec(c).Next;
    }
}

// Writes all records from 0 to the maximum, free ones included, so that ids and both chains keep
// their meaning after reading. The field order has to match ReadPersViews.
void WritePersViews(platform::BinaryWriter& out)
{
    out.writeInteger(gPersViewCount);
    out.writeInteger(gPersViewMax);
    out.writeInteger(gPersViewFree);
    if (gPersViewMax <= 0)
        return;
    for (int32_t i = 0; i <= gPersViewMax; ++i) {
        const PersViewRec* r = gPersViews.find(i);
        const PersViewRec empty;
        const PersViewRec& v = r ? *r : empty;
        out.writeInteger(v.Next);
        out.writeInteger(v.Previous);
        TDModule::WriteViewRecord(out, v.Camera);
        out.writeLong(v.Width);
        out.writeLong(v.Height);
        // The pixels are stored as an array descriptor: 0 dimensions for none, else 1, the element
        // count and the lower bound 0, followed by the values.
        if (v.Pixels.empty()) {
            out.writeInteger(0);
        } else {
            out.writeInteger(1);
            out.writeLong(int32_t(v.Pixels.size()));
            out.writeLong(0);
            for (uint32_t p : v.Pixels)
                out.writeUInt32(p);
        }
    }
}

// Starts from an empty table and fills a separate one, which replaces it only after all checks. A
// false result therefore leaves no views rather than half of them.
bool ReadPersViews(platform::BinaryReader& in)
{
    InitPersViews();
    if (!in.canHold(1, 6))
        return false;
    const int16_t count = in.readInteger(), max = in.readInteger(), free = in.readInteger();
    // WritePersViews stops after the three numbers in this case, so there is nothing more to read.
    if (max <= 0)
        return true;
    // The count may be one above the maximum, when each record is in use.
    if (count < 1 || count > max + 1 || !(free == -1 || (free >= 1 && free <= max)))
        return false;
    // Each record needs at least its links, a camera and a descriptor.
    if (!in.canHold(int64_t(max) + 1, 2 + 2 + 132 + 8 + 2))
        return false;
    vb::Array<PersViewRec> views(max);
    for (int32_t i = 0; i <= max; ++i) {
        PersViewRec& v = views[i];
        if (!in.canHold(1, 4))
            return false;
        v.Next = in.readInteger();
        v.Previous = in.readInteger();
        // -1 ends the free list.
        if (v.Next < -1 || v.Next > max || v.Previous < 0 || v.Previous > max)
            return false;
        if (!TDModule::ReadViewRecord(in, v.Camera) || !in.canHold(1, 10))
            return false;
        v.Width = in.readLong();
        v.Height = in.readLong();
        if (v.Width < 0 || v.Height < 0)
            return false;
        const int16_t dims = in.readInteger();
        if (dims == 1) {
            if (!in.canHold(1, 8))
                return false;
            const int32_t n = in.readLong(), lower = in.readLong();
            if (n < 0 || lower != 0 || !in.canHold(n, 4))
                return false;
            // n was checked against the remaining input before this, so a damaged count cannot ask
            // for a huge array.
            v.Pixels.redim(n - 1);
            for (uint32_t& p : v.Pixels)
                p = in.readUInt32();
        } else if (dims != 0) {
            return false;
        }
    }
    // The list must be a ring through record 0.
    int32_t c = views[0].Next;
    // Following Next has to come back to 0 within the step limit. A list that loops elsewhere, or
    // that runs into the -1 of the free chain, is refused.
    int32_t steps = 0;
    for (; c > 0 && steps <= max; ++steps)
        c = views[c].Next;
    if (c != 0)
        return false;
    gPersViews = std::move(views);
    gPersViewCount = count;
    gPersViewMax = max;
    gPersViewFree = free;
    return true;
}

} // namespace PersViewModule
