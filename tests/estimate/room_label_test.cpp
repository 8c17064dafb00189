// Room labels and areas: orientation, area, room module, label text in 帖 or
// ㎡, font tails and the label point.
#include <QImage>

#include "estimate_fixture.h"
#include "plan/draw/plan_draw.h"
#include "plan/geometry/plan_geometry.h"
#include "platform/draw/canvas.h"

namespace {

// Checks what RoomModule::UpdateRoomLabel leaves in a room record: outline order, area, module,
// label text with its font tail, and a label box centred in the room. The setup loads the formula
// files and sets the mat-count formula that mode 1 labels need. A test adds a room, stores name
// and mode through named(), runs the update and reads the record back through recOf(). The last
// tests also call the centring, label point and number parsing helpers directly.
class RoomLabelTest : public EstimateTest {
protected:
    void SetUp() override
    {
        EstimateTest::SetUp();
        // The formula files are looked up under gDataFolder, so it points at the source tree just
        // for the load and is then put back.
        const QString saved = gDataFolder;
        gDataFolder = QStringLiteral(VOZUR_SOURCE_DIR "/data");
        ExprModule::LoadFormulaFiles();
        gDataFolder = saved;
        gJyousuuExpr = QStringLiteral("帖数(床面積, 部屋モジュール)");
        gViewScaleX = gViewScaleY = 27;
    }
    static RoomRec& recOf(int16_t node) { return gRoomRec[gDrawNode[node].RecIndex]; }
    static int16_t named(int16_t node, const QString& name, int16_t mode)
    {
        recOf(node).RoomName = name;
        recOf(node).LabelMode = mode;
        return node;
    }
    static PlanPoint labelCentre(int16_t node)
    {
        const RoomRec& r = recOf(node);
        return {r.LabelPos.x + r.Value1 / 2, r.LabelPos.y + r.Value2 / 2};
    }
};

const QChar kMark(1);

TEST_F(RoomLabelTest, TatamiRoomStoredCounterClockwise)
{
    const int16_t room = named(add(1, ObjKind::Room, {{0, 0}, {0, 3640}, {3640, 3640}, {3640, 0}}, 11),
                               QStringLiteral(" 和室 "), 1);
    // The outline comes in with a negative signed area. The update reverses the whole array to
    // (3640, 0), (3640, 3640), (0, 3640), (0, 0), so index 1 changes from (0, 3640) to (3640,
    // 3640).
    RoomModule::UpdateRoomLabel(room);
    const DrawNode& d = gDrawNode[room];
    EXPECT_GT(CommonETCModule::PolygonArea2(d.Points, d.PointCount), 0);
    EXPECT_EQ(d.Points[1], (PlanPoint{3640, 3640}));
    EXPECT_EQ(recOf(room).Area, 13249600);
    EXPECT_EQ(recOf(room).Module, 910);
    EXPECT_EQ(recOf(room).Perimeter, 14560);
    EXPECT_EQ(recOf(room).LabelText, QStringLiteral("和室8帖"));
    EXPECT_GT(recOf(room).Value1, 0);
    EXPECT_GT(recOf(room).Value2, 0);
    const PlanPoint c = labelCentre(room);
    EXPECT_NEAR(c.x, 1820, 1);
    EXPECT_NEAR(c.y, 1820, 1);
}

TEST_F(RoomLabelTest, TatamiCountsOfTheStandardRooms)
{
    // The expected counts equal w * h / (2 * 910 * 910): 2730 * 2730 = 7452900, divided by
    // 1656200, is 4.5.
    const struct {
        int32_t w, h;
        float mats;
        const char* label;
    } rows[] = {{3640, 3640, 8, "8帖"}, {2730, 3640, 6, "6帖"}, {2730, 2730, 4.5f, "4.5帖"}, {1820, 910, 1, "1帖"}};
    for (const auto& r : rows) {
        const int16_t room = named(rect(1, 0, 0, r.w, r.h), QString(), 1);
        RoomModule::UpdateRoomLabel(room);
        EXPECT_EQ(recOf(room).LabelText, QString::fromUtf8(r.label));
        EXPECT_EQ(RoomModule::EvalRoomArea(recOf(room).Area, room), r.mats);
        // Node -1 is no room, so no record can supply the module; the count must still come out
        // the same.
        EXPECT_EQ(RoomModule::EvalRoomArea(double(r.w) * r.h, -1), r.mats) << r.w << "x" << r.h;
    }
    EXPECT_EQ(gFormulaTable.Count, ExprModule::GetFormulaCount());
    EXPECT_EQ(gExprStack.Count, 0);
}

TEST_F(RoomLabelTest, AFailingFormulaGivesZeroMats)
{
    const int16_t room = named(rect(1, 0, 0, 3640, 3640), QStringLiteral("洋室"), 1);
    // In order: a division by zero, a missing closing bracket, sqr of a negative value, an empty
    // formula and one argument too many. The label is still built, with a count of 0.
    for (const char* formula : {"1 / 0", "帖数(床面積", "sqr (0 - 床面積)", "", "帖数(床面積, 部屋モジュール, 1)"}) {
        gJyousuuExpr = QString::fromUtf8(formula);
        RoomModule::UpdateRoomLabel(room);
        EXPECT_EQ(recOf(room).LabelText, QStringLiteral("洋室0帖")) << formula;
        EXPECT_EQ(RoomModule::EvalRoomArea(13249600, -1), 0.0f) << formula;
    }
    // An evaluation that breaks off midway must still unwind its values and its frame, or the next
    // formula would start on leftovers.
    EXPECT_EQ(gExprStack.Count, 0);
    EXPECT_EQ(gExprStack.FrameBase, 0);
}

TEST_F(RoomLabelTest, LabelModes)
{
    // Mode 1 gives mats, 2 square metres, 0 and 3 the bare name. 13249600 mm² is 13.2496 ㎡, shown
    // as 13.25; a whole number keeps its point, so 12 reads 12.㎡.
    const struct {
        int32_t w, h;
        int16_t mode;
        const char* label;
    } rows[] = {
        {3640, 3640, 2, "居間13.25㎡"}, {3000, 4000, 2, "居間12.㎡"}, {3640, 3640, 0, "居間"},
        {3640, 3640, 3, "居間"},        {3640, 2730, 1, "居間6帖"},
    };
    for (const auto& r : rows) {
        const int16_t room = named(rect(1, 0, 0, r.w, r.h), QStringLiteral("居間"), r.mode);
        RoomModule::UpdateRoomLabel(room);
        EXPECT_EQ(recOf(room).LabelText, QString::fromUtf8(r.label)) << r.mode;
    }
}

TEST_F(RoomLabelTest, RoomModuleFollowsRealAreaChanges)
{
    const int16_t room = named(rect(1, 0, 0, 3640, 3640), QStringLiteral("室"), 2);
    RoomModule::UpdateRoomLabel(room);
    EXPECT_EQ(recOf(room).Module, 910);
    // The room keeps the module stored with its area, so a new gModule alone leaves 910 in place.
    gModule = 1000;
    RoomModule::UpdateRoomLabel(room);
    EXPECT_EQ(recOf(room).Module, 910);
    // A change of 0.001 mm² or less is no change.
    recOf(room).Area += 0.0009;
    RoomModule::UpdateRoomLabel(room);
    EXPECT_EQ(recOf(room).Module, 910);
    // The added 0.0009 stays in the record: a difference under the limit is not written back.
    EXPECT_DOUBLE_EQ(recOf(room).Area, 13249600.0009);
    // Moving this corner by 360 adds a triangle of 360 * 3640 / 2 = 655200 mm², far over the
    // limit, so the room now takes gModule.
    gDrawNode[room].Points[2] = {4000, 3640};
    RoomModule::UpdateRoomLabel(room);
    EXPECT_EQ(recOf(room).Module, 1000);
    EXPECT_EQ(recOf(room).Area, 13249600 + 360 * 3640 / 2);
}

TEST_F(RoomLabelTest, FontTailsSurviveARebuild)
{
    const QString own = kMark + QStringLiteral("ＭＳ 明朝,14,True,False,False,False,255");
    const QString dflt = QStringLiteral("ＭＳ ゴシック,9,False,False,False,False,0");
    // A tail counts if text stands before the mark, and then it wins over gRoomFont. With the mark
    // at the very start the old tail is lost and gRoomFont is used if set. A malformed tail is
    // carried over unchanged.
    const struct {
        QString before, roomFont, after;
    } rows[] = {
        {QStringLiteral("何でも") + own, QString(), QStringLiteral("室") + own},
        {QStringLiteral("何でも") + own, dflt, QStringLiteral("室") + own},
        {QStringLiteral("何でも"), dflt, QStringLiteral("室") + kMark + dflt},
        {QStringLiteral("何でも"), QString(), QStringLiteral("室")},
        {own, dflt, QStringLiteral("室") + kMark + dflt},
        {own, QString(), QStringLiteral("室")},
        {QStringLiteral("x") + kMark + QStringLiteral("bad"), QString(), QStringLiteral("室") + kMark + QStringLiteral("bad")},
    };
    for (const auto& r : rows) {
        const int16_t room = named(rect(1, 0, 0, 3640, 3640), QStringLiteral("室"), 0);
        gRoomFont = r.roomFont;
        recOf(room).LabelText = r.before;
        RoomModule::UpdateRoomLabel(room);
        EXPECT_EQ(recOf(room).LabelText, r.after);
        // A bad tail measures in the default font: the label still has a size.
        EXPECT_GT(recOf(room).Value1, 0);
        EXPECT_NEAR(labelCentre(room).x, 1820, 1);
    }
}

TEST_F(RoomLabelTest, LargerFontsMakeLargerLabels)
{
    const int16_t room = named(rect(1, 0, 0, 3640, 3640), QStringLiteral("主寝室"), 0);
    RoomModule::UpdateRoomLabel(room);
    const int32_t w10 = recOf(room).Value1;
    recOf(room).LabelText = QStringLiteral("主寝室") + kMark + QStringLiteral("ＭＳ Ｐゴシック,20,False,False,False,False,0");
    RoomModule::UpdateRoomLabel(room);
    EXPECT_GT(recOf(room).Value1, w10 * 6 / 5);
    // Re-centring keeps the stored text and measures it.
    recOf(room).LabelText = QStringLiteral("書斎");
    RoomModule::CenterRoomLabel(room);
    EXPECT_EQ(recOf(room).LabelText, QStringLiteral("書斎"));
    EXPECT_NEAR(labelCentre(room).x, 1820, 1);
    // The new text has no tail, so it is measured in the default font again: two characters
    // against the three of w10.
    EXPECT_LT(recOf(room).Value1, w10);
}

TEST_F(RoomLabelTest, LabelPoints)
{
    auto point = [](std::initializer_list<PlanPoint> pts) {
        PointArray a;
        a.redim(int32_t(pts.size()) - 1);
        int i = 0;
        for (const PlanPoint& p : pts)
            a[i++] = p;
        // The computed points expected below are all positive, so this value shows when
        // FindLabelPoint wrote nothing, as with two points.
        PlanPoint out{-7, -7};
        RoomModule::FindLabelPoint(a, int16_t(pts.size()), out);
        return out;
    };
    EXPECT_EQ(point({{0, 0}, {4000, 0}, {4000, 2000}, {0, 2000}}), (PlanPoint{2000, 1000}));
    EXPECT_EQ(point({{0, 0}, {10, 0}}), (PlanPoint{-7, -7}));
    // This is not the centroid (1000, 1000) but the point halfway between the corner (0, 0) and
    // the middle of the opposite side, (1500, 1500).
    EXPECT_EQ(point({{0, 0}, {3000, 0}, {0, 3000}}), (PlanPoint{750, 750}));
    // An L: the widest ear diagonal, inside the room.
    const PlanPoint l = point({{0, 0}, {3640, 0}, {3640, 1820}, {1820, 1820}, {1820, 3640}, {0, 3640}});
    EXPECT_TRUE((l.x < 3640 && l.y < 1820) || (l.x < 1820 && l.y < 3640)) << l.x << "," << l.y;
    EXPECT_GT(l.x, 0);
    EXPECT_GT(l.y, 0);
    // Repeated points are dropped first.
    EXPECT_EQ(point({{0, 0}, {4000, 0}, {4000, 0}, {4000, 2000}, {0, 2000}, {0, 0}}), (PlanPoint{2000, 1000}));
    EXPECT_EQ(RoomModule::ToSingleOrZero(QStringLiteral("12.5")), 12.5f);
    EXPECT_EQ(RoomModule::ToSingleOrZero(QStringLiteral("abc")), 0.0f);
    // 1e60 is a valid number but beyond a float's range, and gives 0 instead of infinity.
    EXPECT_EQ(RoomModule::ToSingleOrZero(QStringLiteral("1e60")), 0.0f);
}

} // namespace
