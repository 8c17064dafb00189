// Tatami mats of a tatami room: which layout model a room takes, how it is
// stretched and turned into the room, and the shipped models laid by the
// room shell inside the walls, face up, a little above the floor.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <optional>

#include "exchange/shape_files.h"
#include "model3d/builders/room_shell.h"
#include "model3d/builders/tatami.h"
#include "model3d/builders/wall_fixture.h"
#include "model3d/store/shape_bound.h"
#include "model3d/store/shape_readers.h"
#include "model3d/support/test_house.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/kind_records.h"
#include "plan/model/storey_levels.h"

namespace {

// The rooms here count their sides in this length, and the same value goes into the room record as
// its module, so rect(2 * m, 3 * m) is a room of 2 x 3 modules.
constexpr int32_t m = 910;

// One recorded call of a shape reader. The sizes are the scale factors multiplied by the model's
// own extents, so the expected values can be the room's inner sizes, whatever the size of the
// model in its file.
struct Placed {
    QString file;
    TDVertex at;
    float angle = 0;
    int32_t pivotX = 0, pivotY = 0;
    float across = 0, height = 0, along = 0;   // scaled model sizes
};

class TatamiTest : public WallTest {
protected:
    void SetUp() override
    {
        WallTest::SetUp();
        // The folder has to exist first, because QFile::copy does not create it. Working on copies
        // lets a test remove a model without touching the source tree.
        QDir().mkpath(path("畳"));
        const QDir shipped(QStringLiteral(VOZUR_SOURCE_DIR "/data/畳"));
        for (const QString& f : shipped.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped.filePath(f), dir.filePath(QStringLiteral("畳/") + f)));
        // These are the readers that really load a model. placement() overrides them for the
        // length of one call, and the tests that count faces need them.
        TDXModule::InstallShapeReaders();
    }

    // What the mats of a room are read with: the readers record instead of reading.
    std::optional<Placed> placement(int16_t node)
    {
        // The overrides last as long as this object. The binary twin test relies on that: it calls
        // MakeTatami3D right after placement() and expects real faces.
        TDXModule::ScopedShapeReaders scope;
        std::optional<Placed> got;
        // The bound comes back as three minima followed by three maxima, so b[3] - b[0] is the
        // model's width, b[4] - b[1] its height and b[5] - b[2] its length. Only the file name is
        // kept, since the folder differs from run to run.
        auto record = [&](const QString& file, TDVertex p, float a, int32_t px, int32_t py, float sx, float sh,
                          float sy) {
            QString f = file;
            float b[6] = {};
            EXPECT_TRUE(TDXModule::GetShapeFileBound(f, b[0], b[1], b[2], b[3], b[4], b[5]));
            got = Placed{QFileInfo(file).fileName(), p, a, px, py, sx * (b[3] - b[0]), sh * (b[4] - b[1]),
                         sy * (b[5] - b[2])};
        };
        // Both readers are replaced, so a text and a binary model are recorded alike. Returning
        // true reports a successful read; if neither reader is called, the result stays empty,
        // which the tests read as "no mats".
        scope.calls().ReadTddFile = [&](const QString& f, int16_t owner, TDVertex p, float a, int32_t px,
                                        int32_t py, float sx, float sh, float sy) {
            EXPECT_EQ(owner, node);
            record(f, p, a, px, py, sx, sh, sy);
            return true;
        };
        scope.calls().ReadTdbFile = [&](const QString& f, int16_t owner, TDVertex p, float a, int32_t px,
                                        int32_t py, float sx, float sh, float sy, uint32_t mask) {
            EXPECT_EQ(owner, node);
            EXPECT_EQ(mask, 0u);
            record(f, p, a, px, py, sx, sh, sy);
            return true;
        };
        // The 1000 is the level the room's floor height is added to: with the FloorHeight of 50
        // from roomOf the floor lies at 1050.
        NaikanModule::MakeTatami3D(node, 1000);
        return got;
    }
};

std::vector<PlanPoint> rect(int32_t w, int32_t l) { return {{0, 0}, {w, 0}, {w, l}, {0, l}}; }

// Links a room into storey 1 from its corner points. The code goes into both the node and the
// record's flags. A negative area means "take it from the points"; any other value is stored as
// given, so that a case can set an area its outline does not have.
int16_t roomOf(const std::vector<PlanPoint>& pts, int16_t code, double area, int32_t module)
{
    const int16_t n = CommonETCModule::AddDrawLink(1);
    DrawNode& d = gDrawNode[n];
    d.Kind = ObjKind::Room;
    d.Code = code;
    // redim takes the highest index, not the count, hence the - 1.
    d.Points.redim(int32_t(pts.size()) - 1);
    for (std::size_t i = 0; i < pts.size(); ++i)
        d.Points[int32_t(i)] = pts[i];
    d.PointCount = int16_t(pts.size());
    d.RecIndex = FileIOModule::AllocRoomRec(n);
    RoomRec& r = gRoomRec[d.RecIndex];
    r.Flags = code;
    r.Module = module;
    r.FloorHeight = 50;
    r.WallHeight = 2400;
    // PolygonArea2 gives twice the area with a sign that depends on the direction of the points,
    // so it is halved and made positive. It reads d.Points, which must be filled by now.
    r.Area = area >= 0 ? area : std::abs(CommonETCModule::PolygonArea2(d.Points, d.PointCount)) / 2;
    return n;
}

TEST_F(TatamiTest, RoomSizeChoosesTheLayoutModelStretchedToTheInnerSize)
{
    // The defaults describe an ordinary tatami room: code 11, area from the outline, module m. A
    // case names the later fields only to break one of these conditions.
    struct Case {
        const char* what;
        std::vector<PlanPoint> pts;
        const char16_t* file;   // nullptr: no mats
        float across = 0, along = 0, angle = 0;
        PlanPoint a{};
        int16_t code = 11;
        double area = -1;
        int32_t module = m;
    };
    // A mat covers two square modules, so 3 x 4 modules make 6 mats and 3 x 3 make 4.5. Inner
    // sizes are 120 less than the outline: 2 * 910 - 120 = 1700 and 3 * 910 - 120 = 2610. The
    // five-point room is the 2 x 3 rectangle with an extra point on a straight side, so only its
    // point count differs. In the 91 degree case 48 over 2730 tilts one side by about 1 degree and
    // adds only 0.04 mat.
    const Case cases[] = {
        {"2 x 3 modules", rect(2 * m, 3 * m), u"畳3帖(縦).tdd", 1700, 2610, 0, {0, 0}},
        {"3 x 2, turned along the short side", rect(3 * m, 2 * m), u"畳3帖(縦).tdd", 1700, 2610, float(-M_PI / 2),
         {0, 2 * m}},
        {"2 x 2, a square: from its last corner", rect(2 * m, 2 * m), u"畳2帖(縦).tdd", 1700, 1700,
         float(-M_PI / 2), {0, 2 * m}},
        {"1 x 4 corridor", rect(m, 4 * m), u"畳2帖(縦長).tdd", 790, 3520, 0, {0, 0}},
        {"3 x 3, a square: from its last corner", rect(3 * m, 3 * m), u"畳4．5帖(縦).tdd", 2610, 2610,
         float(-M_PI / 2), {0, 3 * m}},
        {"3 x 4", rect(3 * m, 4 * m), u"畳6帖(縦).tdd", 2610, 3520, 0, {0, 0}},
        {"4 x 4, a square: from its last corner", rect(4 * m, 4 * m), u"畳8帖(縦).tdd", 3520, 3520,
         float(-M_PI / 2), {0, 4 * m}},
        {"4 x 5", rect(4 * m, 5 * m), u"畳10帖(縦).tdd", 3520, 4430, 0, {0, 0}},
        {"59.6 tenths round to six mats", rect(3 * m, 4 * m), u"畳6帖(縦).tdd", 2610, 3520, 0, {0, 0}, 11,
         59.6 * 0.2 * m * m},
        {"4 mats have no model", rect(2 * m, 4 * m), nullptr},
        {"6 mats on a 2-module side", rect(2 * m, 6 * m), nullptr},
        {"5 mats", rect(2 * m, 5 * m), nullptr},
        {"not a tatami room", rect(2 * m, 3 * m), nullptr, 0, 0, 0, {}, 1},
        {"five points", {{0, 0}, {m, 0}, {2 * m, 0}, {2 * m, 3 * m}, {0, 3 * m}}, nullptr},
        {"a 91 degree corner", {{0, 0}, {2 * m, 0}, {2 * m + 48, 3 * m}, {0, 3 * m}}, nullptr},
        {"module length 0", rect(2 * m, 3 * m), nullptr, 0, 0, 0, {}, 11, -1, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty drawing and an empty model, so no room of an earlier case
        // can take part.
        FileIOModule::InitDrawingData();
        TDModule::InitModel();
        const int16_t n = roomOf(c.pts, c.code, c.area, c.module);
        const std::optional<Placed> got = placement(n);
        if (!c.file) {
            // The streamed part is evaluated only when the expectation fails, that is when got
            // holds a value, so the dereference is valid there.
            EXPECT_FALSE(got) << c.what << ": " << got->file.toStdString();
            continue;
        }
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(got->file, QString::fromUtf16(c.file)) << c.what;
        EXPECT_NEAR(got->across, c.across, 0.5) << c.what;
        EXPECT_NEAR(got->along, c.along, 0.5) << c.what;
        EXPECT_NEAR(got->height, 55, 0.01) << c.what << ": thickness kept";
        EXPECT_NEAR(got->angle, c.angle, 1e-6) << c.what;
        // From the first corner of the short side, half a wall inside, four
        // fifths of the 55 mm thickness under the floor at 1000 + 50.
        EXPECT_EQ(got->at, (TDVertex{c.a.x, 1050 - 44, c.a.y})) << c.what;
        EXPECT_EQ(got->pivotX, -60) << c.what;
        EXPECT_EQ(got->pivotY, -60) << c.what;
    }
}

TEST_F(TatamiTest, BinaryTwinIsPlacedWhenTheTextModelIsMissing)
{
    const QString text = path("畳/畳8帖(縦).tdd");
    float scale = 1;
    // The order matters: the model is loaded from the text file, saved from the store as its
    // binary twin, and only then is the text file removed. The face count is taken while the
    // loaded model is still in the store.
    ASSERT_TRUE(TDXModule::LoadShapeFile(text, scale, QStringLiteral("tdd"), 0));
    const int32_t faces = gTDFaceCount;
    ASSERT_TRUE(TDXModule::SaveShapeFile(path("畳/畳8帖(縦).tdb")));
    ASSERT_TRUE(QFile::remove(text));
    TDModule::InitModel();

    const int16_t n = roomOf(rect(4 * m, 4 * m), 11, -1, m);
    const std::optional<Placed> got = placement(n);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->file, QStringLiteral("畳8帖(縦).tdb"));

    // This time the real readers run, and the binary file must bring back as many faces as the
    // text file did.
    NaikanModule::MakeTatami3D(n, 0);
    EXPECT_EQ(gTDFaceCount, faces);
}

TEST_F(TatamiTest, ShippedModelsLieInsideTheWallsFaceUpAboveTheFloor)
{
    struct Case {
        int32_t w, l;   // modules
        int mats;
    };
    // The third number counts the mats as pieces: 3 x 3 modules are 4.5 mats, laid as 5 pieces
    // with the half mat counted as one.
    const Case cases[] = {{2, 2, 2}, {1, 4, 2}, {2, 3, 3}, {3, 3, 5}, {3, 4, 6}, {4, 4, 8}, {4, 5, 10}};
    for (const Case& c : cases) {
        FileIOModule::InitDrawingData();
        TDModule::InitModel();
        // A corner away from the origin, with different x and y, shows up a missing offset or
        // swapped axes.
        const PlanPoint o{3000, 2000};
        const int32_t W = c.w * m, L = c.l * m;
        const int16_t n = roomOf({o, {o.x + W, o.y}, {o.x + W, o.y + L}, {o.x, o.y + L}}, 11, -1, m);
        Make3DModule::SetMarkOwner(n, 0);
        NaikanModule::MakeRoomShell3D(n, 1, nullptr);
        const int32_t floor = CommonETCModule::GetStoreyBaseLevel(1) + 50;
        int tops = 0, mats = 0;
        for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f) {
            const Face face = faceAt(f);
            // Mark type 35 is the room's floor and 27 its mats. Plane[1] is the vertical part of
            // the face's normal, close to 1 when the face looks up.
            if (face.markType == 35)
                EXPECT_GT(gTDFace[f].Plane[1], 0.99) << "the floor faces up";
            if (face.markType != 27)
                continue;
            ++mats;
            for (int32_t k = 0; k < gTDFace[f].VertexMax; ++k) {
                const TDVertex& v = gTDVertex[gTDFace[f].Vertex[k]];
                EXPECT_GE(v.X, o.x + 60) << c.w << "x" << c.l;
                EXPECT_LE(v.X, o.x + W - 60) << c.w << "x" << c.l;
                EXPECT_GE(v.Y, o.y + 60) << c.w << "x" << c.l;
                EXPECT_LE(v.Y, o.y + L - 60) << c.w << "x" << c.l;
                // The model is 55 thick and starts 44 under the floor, so its top comes out at 55
                // - 44 = 11 above it.
                EXPECT_GE(v.Height, floor - 44) << c.w << "x" << c.l;
                EXPECT_LE(v.Height, floor + 11) << c.w << "x" << c.l;
            }
            if (gTDFace[f].Plane[1] > 0.99) {
                ++tops;
                EXPECT_EQ(gTDVertex[gTDFace[f].Vertex[0]].Height, floor + 11);
            }
        }
        EXPECT_EQ(tops, c.mats) << c.w << "x" << c.l << ": one face up per mat";
        // The sides go round the whole layout, not round each mat, so 6 mats give 6 + 4 = 10
        // faces.
        EXPECT_EQ(mats, c.mats + 4) << c.w << "x" << c.l << ": and four sides";
    }
}

} // namespace
