/*
 * Lays a ready-made mat model in rectangular tatami rooms. The room's area and shortest side,
 * measured against its own module, select a model index; the index gives a file and its size in
 * modules, and the model is then scaled to fit between the wall faces and handed to a shape
 * reader. A room that matches no layout is left without mats and without a message, while a model
 * file that is found but cannot be measured is noted.
 */
#include "model3d/builders/tatami.h"

#include <array>
#include <cmath>

#include <QFileInfo>

#include "model3d/store/shape_bound.h"
#include "model3d/store/shape_readers.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/io/folders.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"

namespace NaikanModule {

namespace {
constexpr int16_t kTatamiRoom = 11;
} // namespace

// c is the area in fifths of a square module and h the shortest side. The area alone does not fix
// the shape, so the side must also be the exact number of modules the layout expects.
int16_t TatamiModelIndex(int32_t c, int32_t h, int32_t m)
{
    const auto fits = [&](int32_t modules, int16_t index) { return h == modules * m ? index : int16_t(-1); };
    switch (c) {
    // An area of four square modules fits a 2 by 2 room as well as a 1 by 4 corridor, so any whole
    // number of modules passes here and TatamiModelFile tells the two apart.
    case 20: return m != 0 && h % m == 0 ? int16_t(0) : int16_t(-1);
    case 30: return fits(2, 1);
    case 40: return fits(2, 2);
    case 45: return fits(3, 3);
    case 60: return fits(3, 4);
    case 80: return fits(4, 5);
    case 100: return fits(4, 6);
    // 7 lies just past the model table, so TatamiModelFile returns an empty name for it and
    // nothing is placed.
    default: return 7;
    }
}

QString TatamiModelFile(int16_t index, double d, int32_t m, int32_t& across, int32_t& along)
{
    struct Model {
        const char16_t* name;
        int32_t across, along;   // in modules
    };
    static constexpr std::array<Model, 7> models{{
        {u"畳2帖(縦).tdd", 2, 2},
        {u"畳3帖(縦).tdd", 2, 3},
        {nullptr, 0, 0},
        {u"畳4．5帖(縦).tdd", 3, 3},
        {u"畳6帖(縦).tdd", 3, 4},
        {u"畳8帖(縦).tdd", 4, 4},
        {u"畳10帖(縦).tdd", 4, 5},
    }};
    // Index 2 has a null name and ends here too. On this path across and along are left as the
    // caller set them.
    if (index < 0 || index >= int16_t(models.size()) || !models[std::size_t(index)].name)
        return QString();
    Model model = models[std::size_t(index)];
    // Two mats in a row along a one-module corridor.
    if (index == 0 && std::fabs(d - m) < 0.1)
        model = {u"畳2帖(縦長).tdd", 1, 4};
    across = model.across * m;
    along = model.along * m;
    return QString::fromUtf16(model.name);
}

void MakeTatami3D(int16_t node, int32_t base)
{
    const DrawNode* d = gDrawNode.find(node);
    const RoomRec* rec = d ? gRoomRec.find(d->RecIndex) : nullptr;
    if (!rec || (rec->Flags & 0xF) != kTatamiRoom || d->PointCount != 4 || d->Points.ubound() < 3)
        return;
    // The module as the room keeps it; none (0) or a nonsensical one lays no mats.
    const int32_t m = rec->Module;
    if (m <= 0 || m > 32767)
        return;

    PlanVec prev;
    double len = 0;
    // Starting from the closing edge, 3 to 0, lets the loop check the corner at point 0 as well.
    CommonETCModule::VectorAndLength(d->Points[3], d->Points[0], prev, len);
    double h = vb::CLng(len);
    int16_t shortest = 3;
    for (int16_t i = 0; i < 4; ++i) {
        PlanVec u;
        CommonETCModule::VectorAndLength(d->Points[i], d->Points[(i + 1) % 4], u, len);
        // The product of neighbouring directions is near 0 at a right angle; a room with any
        // corner off square gets no mats.
        if (std::fabs(prev.x * u.x + prev.y * u.y) > 0.001)
            return;
        if (h > len) {
            h = vb::CLng(len);
            shortest = i;
        }
        prev = u;
    }
    // A room of 2730 by 3640 with module 910 gives 9937200 / 165620 = 60; its short side is 3
    // modules, so it takes index 4, the 3 by 4 layout.
    const int32_t c = vb::CLng(rec->Area / (double(m) * m * 0.2));
    const int16_t index = TatamiModelIndex(c, int32_t(h), m);
    if (index < 0)
        return;
    PlaceTatamiModel(node, index, d->Points[shortest], d->Points[(shortest + 1) % 4], m,
                     base + rec->FloorHeight);
}

void PlaceTatamiModel(int16_t node, int16_t index, PlanPoint A, PlanPoint B, int32_t m, int32_t level)
{
    const double dx = double(B.x) - A.x, dy = double(B.y) - A.y;
    const double d = std::hypot(dx, dy);
    // Points this close give no usable direction, and the division by d below needs a length.
    if (d < 0.1)
        return;
    const float angle = float(CommonETCModule::Atan2(dx / d, dy / d));
    int32_t across = 0, along = 0;
    const QString name = TatamiModelFile(index, d, m, across, along);
    if (name.isEmpty())
        return;
    QString path = platform::resolveInFolder(gDataFolder, QStringLiteral("畳/") + name).value_or(QString());
    float minX = 0, minH = 0, minY = 0, maxX = 0, maxH = 0, maxY = 0;
    // A missing ".tdd" gives way to its ".tdb" twin here.
    if (path.isEmpty())
        return;
    if (!TDXModule::GetShapeFileBound(path, minX, minH, minY, maxX, maxH, maxY)) {
        TDXModule::NoteUnreadableModel(path, QFileInfo::exists(path) ? QStringLiteral("通常のファイルではありません")
                                                                     : vb::errorDescription(vb::ErrFileNotFound));
        return;
    }
    // Written as a negated comparison so that NaN bounds are refused as well; both extents are
    // divisors further down.
    if (!(maxX > minX) || !(maxY > minY)) {
        TDXModule::NoteUnreadableModel(path, QStringLiteral("形状の大きさ（MinVertex、MaxVertex）が読めません"));
        return;
    }
    const int32_t t = gKabeAtu[0], half = gKabeAtu[1];
    // One wall thickness comes off each dimension, since the modules run between wall centres:
    // 1820 across with walls of 120 leaves 1700 for the mats. The -half offsets passed to the
    // reader go with this.
    const float scaleAcross = float(across - t) / (maxX - minX);
    const float scaleAlong = float(along - t) / (maxY - minY);
    // Four fifths of the mats' thickness lie below the floor.
    const TDVertex at{A.x, level - vb::CLng(0.8 * (double(maxH) - minH)), A.y};
    const TDXModule::ShapeReaderCalls& readers = TDXModule::ShapeReaders();
    // The ending of the resolved path decides, not that of the requested name, because the lookup
    // may have returned the twin. A reader that is not set is skipped silently.
    if (path.endsWith(QLatin1String(".tdb"), Qt::CaseInsensitive)) {
        if (readers.ReadTdbFile)
            readers.ReadTdbFile(path, node, at, angle, -half, -half, scaleAcross, 1.0f, scaleAlong, 0);
    } else if (readers.ReadTddFile) {
        readers.ReadTddFile(path, node, at, angle, -half, -half, scaleAcross, 1.0f, scaleAlong);
    }
}

} // namespace NaikanModule
