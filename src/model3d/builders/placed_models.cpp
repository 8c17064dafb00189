// Models placed on the plan (part objects and fixtures) and the slabs of the
// site, added to the 3D model.
#include <cmath>
#include <limits>

#include <QFileInfo>

#include "model3d/builders/coplanar_cut.h"
#include "model3d/builders/interior_model.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/face_visibility.h"
#include "model3d/store/material_categories.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/shape_readers.h"
#include "model3d/store/texture_maps.h"
#include "elements/fixtures/bihin_module.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/geometry/point_lists.h"
#include "plan/model/bihin_catalog.h"
#include "plan/model/kind_records.h"
#include "plan/model/naikan_tables.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "platform/io/folders.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"
#include "program/settings_files.h"

namespace {

// Used for both texture directions of each slab face.
constexpr int32_t kGroundTextureScale = 491520;   // 15 map units per texel
const QString kConcreteTexture = QStringLiteral("地面\\コンクリート1.jpg");
// Catalogue folder whose models ship scrambled (".tds").
const QString kScrambledFolder = QStringLiteral("DL部品");

// Rounds halves to even (2.5 gives 2, 3.5 gives 4) and raises the overflow error for a result that
// is not finite or does not fit 32 bits, so the cast below is always defined.
int32_t roundLong(double v)
{
    const double r = vb::RoundEven(v);
    if (!std::isfinite(r) || r < double(std::numeric_limits<int32_t>::min())
        || r > double(std::numeric_limits<int32_t>::max()))
        throw vb::RuntimeError(vb::ErrOverflow);
    return int32_t(r);
}

// A model named by a drawing or the catalogue, inside the data folder; empty
// when the name would leave it or no such file exists.
QString modelFile(const QString& name)
{
    const std::optional<QString> p = FindDataFile(name);
    return p && QFileInfo(*p).isFile() ? *p : QString();
}

// A model a fixture names that is not there as a file: named when the build
// ends, as a model that cannot be read is.
void noteMissingModel(const QString& name)
{
    const std::optional<QString> p = FindDataFile(name);
    // A name that FindDataFile turns down still needs a path to show, so one is put together from
    // the data folder with forward slashes.
    const QString at = p ? *p : gDataFolder + QLatin1Char('/') + QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    TDXModule::NoteUnreadableModel(at, QFileInfo::exists(at) ? QStringLiteral("通常のファイルではありません")
                                                             : vb::errorDescription(vb::ErrFileNotFound));
}

// The name with its last letter replaced (".tdd" -> ".tdb" / ".tds").
QString twinName(const QString& name, QChar last) { return name.left(name.size() - 1) + last; }

// The reader is a hook set elsewhere. With none set the answer is false and nothing is placed.
bool place(const QString& path, const QString& kind, int16_t owner, TDVertex origin, float angle, int32_t along,
           int32_t across, float sx, float sh, float sy)
{
    const auto& placeModel = TDXModule::ShapeReaders().PlaceModelFile;
    return placeModel && placeModel(path, kind, owner, origin, angle, along, across, sx, sh, sy);
}

void setOpeningFace(int32_t index)
{
    if (const auto& set = TDXModule::ShapeReaders().SetKaikouFaceIndex)
        set(index);
}

// Gives -1 without a hook, the same value MakeBihin3D sets before it places a model, so both cases
// read as no opening face.
int32_t openingFace()
{
    const auto& get = TDXModule::ShapeReaders().GetKaikouFaceIndex;
    return get ? get() : -1;
}

// wanted / extent, 1 when either is 0.
float ratio(double wanted, double extent)
{
    if (wanted == 0 || extent == 0)
        return 1.0f;
    // A wanted size of 900 on an extent of 600 gives 1.5.
    return float(wanted / extent);
}

} // namespace

namespace Make3DModule {

// Stands the model at the first point, turned towards the second. Only "tdd" models are stretched
// to the record's sizes; "qs3" and "3dv" go in at scale 1, and a name with another ending places
// nothing.
void MakePartObject3D(int16_t node)
{
    const DrawNode* d = gDrawNode.find(node);
    if (!d || d->PointCount < 2 || !d->Points.inRange(1))
        return;
    const BuhinRec* r = gBuhinRec.find(d->RecIndex);
    if (!r)
        return;
    // The record packs the model's own box into three points: the first two are its plan corners,
    // while the third holds the lowest and highest level in x and y.
    const int32_t minX = r->Point1.x, minDepth = r->Point1.y, maxX = r->Point2.x, maxDepth = r->Point2.y;
    const int32_t minH = r->Point3.x, maxH = r->Point3.y;
    const int32_t width = r->Value3, depth = r->Value4;
    const int32_t base = BuhinField::BaseHeight(*r), height = BuhinField::SetHeight(*r);

    const PlanPoint P0 = d->Points[0], P1 = d->Points[1];
    const double dx = double(P1.x) - P0.x, dy = double(P1.y) - P0.y;
    const double L = vb::RoundEven(std::sqrt(dx * dx + dy * dy));
    // Points that coincide give no direction: the model stands unturned.
    const float angle = L > 0 ? float(CommonETCModule::Atan2(dx / L, dy / L)) : 0.0f;
    // Plan x, height, plan y: the height goes in the middle, here and wherever a vertex is written
    // in braces.
    const TDVertex origin{P0.x, base, P0.y};
    // An axis of zero extent keeps the model's own size.
    const float sx = width > 0 ? ratio(width, double(maxX) - minX) : 1.0f;
    const float sy = depth > 0 ? ratio(depth, double(maxDepth) - minDepth) : 1.0f;
    // The height is stretched only for code 1: a set height of 2400 on a model reaching from 0 to
    // 2000 gives 1.2.
    const float sh = height > 0 && d->Code == 1 ? ratio(height, double(maxH) - minH) : 1.0f;

    const QString path = modelFile(r->PartName);
    if (path.isEmpty())
        return;
    const QString kind = r->PartName.right(3).toLower();
    if (kind == QLatin1String("qs3") || kind == QLatin1String("3dv"))
        place(path, kind, node, origin, angle, 0, 0, 1.0f, 1.0f, 1.0f);
    else if (kind == QLatin1String("tdd"))
        place(path, kind, node, origin, angle, 0, 0, sx, sh, sy);
}

// Builds the slab as a prism. One ring of vertices is made for the bottom and one for the top, and
// the faces then share them by index: sides first (mark 31), then top (30), then bottom (32). The
// vertices must exist before a face is added, since its plane is worked out from them at once.
void MakeGround3D(int16_t node)
{
    const DrawNode* d = gDrawNode.find(node);
    if (!d || (d->Code & 0x20))
        return;
    const SiteRec* r = gSiteRec.find(d->RecIndex);
    if (!r)
        return;
    int32_t ground = TDModule::GetGroundLevel();
    // Held to the points really stored, so a count that is too high does not read past the array.
    int16_t n = int16_t(std::min<int32_t>(d->PointCount, d->Points.ubound() + 1));
    if (n < 3)
        return;
    // The array takes its upper bound, not its size: n - 1 makes room for n points.
    PointArray pts(n - 1);
    for (int16_t i = 0; i < n; ++i)
        pts[i] = d->Points[i];
    // Simplifying can drop the count below three, so the test is made again before a vertex is
    // added.
    n = CommonVozurModule::SimplifyPolyline(pts, n);
    if (n < 3)
        return;   // an outline with no area has no slab
    const int16_t h = vb::CInt(double(r->Height));
    // With gNoTateguModel set the flat slab hangs below level 0: a height of 100 puts its bottom
    // at -100 and its top at 0.
    const int32_t base = gNoTateguModel != 0 ? -int32_t(h) : r->BaseHeight;
    // The plane is a*x + b*height + c*y + dd = 0, solved for the height below: a = c = 0, b = 1
    // and dd = -300 give 300 at each corner.
    const double a = r->PlaneA, b = r->PlaneB, c = r->PlaneC, dd = r->PlaneD;
    // A vertical plane has no height over the plan: such an object lies flat.
    const bool sloped = std::fabs(dd) >= 0.001 && b != 0;

    std::vector<int32_t> bottom(static_cast<std::size_t>(n)), top(static_cast<std::size_t>(n));
    if (sloped) {
        // Two passes are needed, because the bottom is flat and lies h below the lowest top
        // corner, which must be known first. Tops of 300 and 500 with h 100 put the whole bottom
        // at 200.
        std::vector<int32_t> F(static_cast<std::size_t>(n));
        int32_t w = std::numeric_limits<int32_t>::max();
        for (int16_t i = 0; i < n; ++i) {
            // The outline is walked from its last point to its first. Both passes and the flat
            // branch reverse it alike, so that F, bottom and top agree on which corner an index
            // means.
            const PlanPoint Q = pts[n - 1 - i];
            F[std::size_t(i)] = roundLong(-(a * Q.x + c * Q.y + dd) / b);
            w = std::min(w, F[std::size_t(i)]);
        }
        for (int16_t i = 0; i < n; ++i) {
            const PlanPoint Q = pts[n - 1 - i];
            const int32_t Fi = F[std::size_t(i)];
            bottom[std::size_t(i)] = TDModule::AddVertexWithBounds({Q.x, roundLong(double(w) - h), Q.y});
            top[std::size_t(i)] = TDModule::AddVertexWithBounds({Q.x, Fi, Q.y});
            const int64_t low = int64_t(h) + Fi;
            if (low < ground) {
                ground = int32_t(low);
                TDModule::SetGroundLevel(ground);
            }
        }
    } else {
        // Widened before adding, so that a sum past 32 bits raises the overflow error instead of
        // wrapping.
        const int32_t up = roundLong(double(base) + h);
        for (int16_t i = 0; i < n; ++i) {
            const PlanPoint Q = pts[n - 1 - i];
            bottom[std::size_t(i)] = TDModule::AddVertexWithBounds({Q.x, base, Q.y});
            top[std::size_t(i)] = TDModule::AddVertexWithBounds({Q.x, up, Q.y});
        }
    }

    const QString* slot = gTextureTable.find(4);
    // Code 2 has its fixed concrete texture; other codes take entry 4 of the texture table, or an
    // empty name when the table has no such entry.
    const int16_t map =
        TDModule::RegisterTextureMap(d->Code == 2 ? kConcreteTexture : (slot ? *slot : QString()), QString(), 0);
    const int16_t owner = GetMarkOwner();
    auto addFace = [&](const std::vector<int32_t>& ring, int16_t markType) {
        // Room is made before the reference is taken, as the new face is written one place past
        // the counted ones.
        TDModule::ReserveFaces(1);
        const int32_t f = gTDFaceCount;
        TDFace& face = gTDFace[f];
        face = TDFace{};
        face.Mark = -1;
        const int16_t count = int16_t(ring.size());
        face.Vertex.redim(count - 1);
        for (int16_t k = 0; k < count; ++k)
            face.Vertex[k] = ring[std::size_t(k)];
        face.VertexMax = count;
        // The face is its own parent and has no sub-face after it, so it stands alone.
        face.ParentIndex = f;
        face.NextSub = -1;
        // The ring's first two vertices become the texture's reference points, so where a ring
        // starts matters as well as which way it runs.
        face.TextureSp = ring[0];
        face.TextureEp = ring[1];
        // A copy goes to CalcFacePlane, so the count kept in the face stays the ring's size
        // whatever happens to m.
        int16_t m = count;
        TDModule::CalcFacePlane(face.Vertex, m, face.Plane);
        face.Texture = map;
        TDModule::SetFaceTextureScaleRaw(f, kGroundTextureScale, kGroundTextureScale);
        TDMarkModule::ApplyFaceMark(owner, markType, NextMarkSerial(), f);
        // Counted last, once the face is filled and marked; until then f and gTDFaceCount are the
        // same number.
        ++gTDFaceCount;
    };
    // With four corners the sides use the first four serials, the top the fifth and the bottom the
    // sixth. The index j wraps to 0 so that the last side closes the ring.
    for (int16_t i = 0; i < n; ++i) {
        const std::size_t j = std::size_t((i + 1) % n);
        if (h != 0)
            addFace({bottom[std::size_t(i)], bottom[j], top[j], top[std::size_t(i)]}, 31);
        else
            NextMarkSerial();   // the top and bottom keep their serials without sides
    }
    addFace(top, 30);
    // Taken backwards so that the bottom faces away from the top: a top running 0, 1, 2, 3 goes
    // with a bottom running 3, 2, 1, 0.
    addFace(std::vector<int32_t>(bottom.rbegin(), bottom.rend()), 32);
}

} // namespace Make3DModule

namespace NaikanModule {

// Places a fixture's catalogue model in four steps: the level from the height mode, the scale from
// the wanted sizes, the offset and turn from GetBihinPlacement, then the choice of file. If
// reading the model leaves an opening face behind, the faces lying in its plane are cut last,
// since that face exists only after the model is in.
void MakeBihin3D(int16_t node, int16_t storey, int16_t hint)
{
    const DrawNode* d = gDrawNode.find(node);
    if (!d || d->PointCount < 2 || !d->Points.inRange(1))
        return;
    const int16_t code = d->Code;
    const BihinDef* def = gBihinDef.find(BihinModule::FindBihinDef(code));
    if (!def || def->FileName.isEmpty())
        return;
    const int16_t r = d->RecIndex;
    const BihinRec* rec = gBihinRec.find(r);
    int16_t* side = gBihinSub.find(r);
    if (!rec || !side)
        return;
    const PlanPoint P0 = d->Points[0], P1 = d->Points[1];
    const double dx = double(P1.x) - P0.x, dy = double(P1.y) - P0.y;
    const double L = vb::RoundEven(std::sqrt(dx * dx + dy * dy));
    if (L == 0)
        return;   // no reference line, no direction: nothing to place
    float angle = float(CommonETCModule::Atan2(dx / L, dy / L));
    // The floor is looked up under the fixture's centre, not under its first point.
    PlanPoint c{};
    BihinModule::GetObjectCenter(node, c);

    // A fixture without an inner record behaves as mode 0 with no offset and no height of its own,
    // so it stands on the floor at the model's own height.
    const NaikanBihinRec* inner = gNaikanBihin.find(r);
    const int16_t base = inner ? inner->HeightMode : 0;
    const int32_t v = inner ? inner->Offset : 0;
    const int32_t ownHeight = inner ? inner->OwnHeight : 0;
    const float sx = ratio(rec->Width, double(def->X2) - def->X1);
    const float sh = ratio(ownHeight, def->Height);
    const float sy = ratio(rec->Depth, double(def->Y2) - def->Y1);

    const int16_t* layerOf = gNodeLayer.find(node);
    const int16_t layer = layerOf ? *layerOf : 0;
    int32_t z = 0;
    // Mode 0 measures up from the floor, 1 down from the top of the room's walls, 2 takes the
    // offset as the level itself, and 3 adds it to the storey's table value and base level.
    // Another mode leaves the level at 0.
    if (base == 0 || base == 1) {
        int16_t room = -1;
        const int32_t F = KaidanModule::GetFloorLevelAt(c, CommonETCModule::ClampStorey(storey), storey, room, layer,
                                                        0, hint);
        const DrawNode* roomNode = gDrawNode.find(room);
        const RoomRec* roomRec = roomNode ? gRoomRec.find(roomNode->RecIndex) : nullptr;
        if (base == 0) {
            z = roundLong(double(F) + v);
        } else if (!roomRec) {
            // With no room under the centre there is no wall top to hang from, so the fixture goes
            // to the floor level and the offset is not used.
            z = F;
        } else {
            // Wall heights count from the storey's base level in rooms with flag 0x80, and from
            // the floor found above in the others.
            const double top = double(roomRec->WallHeight)
                               + ((roomNode->Code & 0x80) ? CommonETCModule::GetStoreyBaseLevel(storey) : F);
            // The scaled model height comes off, since the origin is the model's foot. Floor 500,
            // walls 2400, model 700 at scale 1 and offset 50 give 2900 - 700 - 50 = 2150.
            z = roundLong(top - double(def->Height) * sh - v);
        }
    } else if (base == 2) {
        z = v;
    } else if (base == 3) {
        z = roundLong(double(FileIOModule::GetStoreyTableValue(storey, layer))
                      + CommonETCModule::GetStoreyBaseLevel(storey) + v);
    }

    PlanPoint offset{};
    // Must come before the test of bit 4 below, as it can change the flags as well as set the
    // offset.
    BihinModule::GetBihinPlacement(code, offset, *side, rec->Width, rec->Depth);
    // The flags as placement left them: an unset side takes the catalogue's.
    TDVertex origin{P0.x, z, P0.y};
    if (*side & 4) {
        // Negating both parts turns the model half round. It would then run backwards from the
        // first point, so the origin moves to the other end: with width 1000, offset 50 and a line
        // along +x the span is 900, the cosine is -1, and the origin lands 900 further along x.
        angle = float(CommonETCModule::Atan2(-dx / L, -dy / L));
        const double span = double(rec->Width) - 2.0 * offset.x;
        origin.X = roundLong(P0.x - std::cos(angle) * span);
        origin.Y = roundLong(P0.y - std::sin(angle) * span);
    }

    // Cleared first, so that a face index left by a model placed earlier is not taken for this
    // one's.
    setOpeningFace(-1);
    const QString name = def->FileName;
    const QString path = modelFile(name);
    // Looked up even when the named file is missing, because the twin can stand in for it: "a.tdd"
    // is then read from "a.tdb".
    const QString binaryTwin = modelFile(twinName(name, u'b'));
    auto read = [&](const QString& file, const QString& kind) {
        place(file, kind, node, origin, angle, offset.x, offset.y, sx, sh, sy);
    };
    if (path.isEmpty()) {
        if (!binaryTwin.isEmpty())
            read(binaryTwin, QStringLiteral("tdb"));
        else if (QStringList{"tdd", "tdb", "tds", "qs3", "3dv", "wrl", "dxf", "obj"}.contains(name.right(3).toLower()))
            noteMissingModel(name);
    } else {
        const QString kind = name.right(3).toLower();
        if (kind == QLatin1String("qs3")) {
            place(path, kind, node, origin, angle, 0, 0, 1.0f, 1.0f, 1.0f);
        } else if (kind == QLatin1String("3dv") || kind == QLatin1String("wrl") || kind == QLatin1String("dxf")
                   || kind == QLatin1String("obj")) {
            // The outside modellers' models keep their own place.
            place(path, kind, node, origin, angle, 0, 0, 1.0f, 1.0f, 1.0f);
        } else if (kind == QLatin1String("tdd") || kind == QLatin1String("tdb") || kind == QLatin1String("tds")) {
            // The order decides which file wins: the scrambled twin if the name lies in its
            // folder, then the binary twin, then the plain "tdd" itself. A "tdb" name is its own
            // binary twin and so takes the second way.
            const QString scrambledTwin = modelFile(twinName(name, u's'));
            if (!scrambledTwin.isEmpty() && name.startsWith(kScrambledFolder))
                read(scrambledTwin, QStringLiteral("tds"));
            else if (!binaryTwin.isEmpty())
                read(binaryTwin, QStringLiteral("tdb"));
            else if (kind == QLatin1String("tdd"))
                read(path, kind);
            // A scrambled model outside its folder without a plain twin has
            // no key to read it with.
        }
    }

    const int32_t f = openingFace();
    // Stops at -1 and at a face outside the range from gTDRenderFirst to the last one counted.
    if (f < gTDRenderFirst || f >= gTDFaceCount)
        return;
    // The height part of the face's plane: near 0 the face is upright, near 1 or -1 it lies level,
    // and the two differ in the third argument of the cut. A sloping face, say 0.5, is not cut.
    const double b = gTDFace[f].Plane[1];
    int16_t attach = -1;
    if (std::fabs(b) < 0.0001)
        Geom3Module::CutCoplanarFaces(f, attach, 0, 0);
    else if (std::fabs(std::fabs(b) - 1) < 0.0001)
        Geom3Module::CutCoplanarFaces(f, attach, -1, 0);
}

} // namespace NaikanModule
