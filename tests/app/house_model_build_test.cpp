// The interior key builds the house model behind the wait window: every
// builder runs with the window up, its bar counting the steps done and the
// plan window disabled; afterwards the window is gone and the model whole.
// A failing builder is reported and leaves the model not ready.
#include "canvas_input_fixture.h"

#include <QTest>
#include <algorithm>
#include <vector>

#include "app/house_model_build.h"
#include "app/wait_form.h"
#include "model3d/builders/build_driver.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/td_class.h"
#include "model3d/support/box_house.h"
#include "model3d/support/model_check.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/vb/error.h"

namespace {

// What a builder saw of the screen when it was called.
struct Seen {
    QString builder;
    bool waitShown = false;
    QString message;
    int16_t max = 0, count = -1;
    bool planEnabled = true;
};

std::vector<Seen> gSeen;
BuilderCalls gReal;
QWidget* gPlan = nullptr;
bool gThrowInKabe = false;
bool gReenter = false;

void note(const char* builder)
{
    Seen s;
    s.builder = QString::fromLatin1(builder);
    if (WaitForm* w = WaitForm::existing()) {
        s.waitShown = w->isLoaded() && w->isVisible();
        s.message = w->Label1 ? w->Label1->Caption() : QString();
        s.max = w->Max();
        s.count = w->Count();
    }
    s.planEnabled = gPlan && gPlan->isEnabled();
    gSeen.push_back(s);
    if (gReenter) {
        gReenter = false;
        TDModule::BuildHouseModel();   // returns at once: a build runs
        Seen again;
        again.builder = QStringLiteral("reentered");
        gSeen.push_back(again);
    }
}

// The real builders, each noting what it saw first.
void wrap(BuilderCalls& c)
{
    gReal = DefaultBuilders();
    c = gReal;
    c.BuildStoreyTables = [] {
        note("BuildStoreyTables");
        gReal.BuildStoreyTables();
    };
    c.MakeYane3D = [](int16_t rec, const PointArray& pts, int16_t n, int32_t level, int16_t storey) {
        note("MakeYane3D");
        return gReal.MakeYane3D(rec, pts, n, level, storey);
    };
    c.MakeYaneEdgeLine3D = [](int16_t s, PlanPoint a, PlanPoint b) {
        note("MakeYaneEdgeLine3D");
        gReal.MakeYaneEdgeLine3D(s, a, b);
    };
    c.AddExtrudedOutline = [](const PointArray& o, int16_t n, int32_t base, int16_t h, const QString& t, int16_t f1,
                              int16_t f2) {
        note("AddExtrudedOutline");
        gReal.AddExtrudedOutline(o, n, base, h, t, f1, f2);
    };
    c.AddFoundation = [](const PointArray& o, int16_t n, int16_t w) {
        note("AddFoundation");
        gReal.AddFoundation(o, n, w);
    };
    c.MakeGaisyu3D = [](int16_t s, int16_t n) {
        note("MakeGaisyu3D");
        gReal.MakeGaisyu3D(s, n);
    };
    c.MakeKabe3D = [](int16_t s, PlanPoint a, PlanPoint b, int32_t h, int32_t shift, int32_t raise, int16_t flag,
                      int32_t v1, int32_t v2, int32_t v3, int32_t v4) {
        note("MakeKabe3D");
        if (gThrowInKabe)
            throw vb::RuntimeError(5, QStringLiteral("壁を作れません"));
        gReal.MakeKabe3D(s, a, b, h, shift, raise, flag, v1, v2, v3, v4);
    };
    c.MakeRoofWindow3D = [](int16_t n) {
        note("MakeRoofWindow3D");
        gReal.MakeRoofWindow3D(n);
    };
    c.MakeYaneJoinLines3D = [] {
        note("MakeYaneJoinLines3D");
        gReal.MakeYaneJoinLines3D();
    };
    c.AddGroundPlane = [] {
        note("AddGroundPlane");
        gReal.AddGroundPlane();
    };
}

class HouseModelBuildTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        wrap(builders.calls());
        gSeen.clear();
        gThrowInKabe = gReenter = false;
        nodes = BoxHouse::Build();
        // A roof window on the front plane.
        TestHouse::element(12, ObjKind::RoofWind, {{1000, 500}, {1600, 500}, {1600, 1100}, {1000, 1100}});
        form->show();
        gPlan = form;
        QCoreApplication::processEvents();
        ui->calls.clear();
    }
    void TearDown() override
    {
        WaitForm::unload();
        gPlan = nullptr;
        gNaikanExists = 0;
        CanvasInputTest::TearDown();
    }
    // The plan bar keeps its interior key hidden, so no user clicks it: the
    // tests call the key's handler.
    void runNaikanHandler()
    {
        EXPECT_FALSE(form->button(QStringLiteral("kNaikan")).Visible());
        form->RunButton(QStringLiteral("kNaikan"));
        QCoreApplication::processEvents();
    }
    std::vector<int16_t> countsOf(const char* builder) const
    {
        std::vector<int16_t> out;
        for (const Seen& s : gSeen)
            if (s.builder == QLatin1String(builder))
                out.push_back(s.count);
        return out;
    }

    ScopedBuilders builders;
    BoxHouse::Nodes nodes;
};

TEST_F(HouseModelBuildTest, HiddenInteriorKeysHandlerBuildsTheHouseBehindTheWaitWindow)
{
    runNaikanHandler();
    ASSERT_FALSE(gSeen.empty());
    int16_t last = 0;
    for (const Seen& s : gSeen) {
        SCOPED_TRACE(s.builder.toStdString());
        EXPECT_TRUE(s.waitShown);
        EXPECT_EQ(s.message, QStringLiteral("３次元データ作成中．．．"));
        EXPECT_EQ(s.max, 11);
        EXPECT_FALSE(s.planEnabled) << "the plan window is disabled while the model is built";
        EXPECT_GE(s.count, last) << "the steps only go forward";
        last = s.count;
    }
    EXPECT_EQ(gSeen.front().builder, QStringLiteral("BuildStoreyTables"));
    EXPECT_EQ(gSeen.front().count, 0);
    EXPECT_EQ(countsOf("MakeYane3D"), std::vector<int16_t>(countsOf("MakeYane3D").size(), 0));
    EXPECT_FALSE(countsOf("MakeYane3D").empty());
    EXPECT_EQ(countsOf("MakeRoofWindow3D"), std::vector<int16_t>{9});
    EXPECT_EQ(countsOf("AddGroundPlane"), std::vector<int16_t>{11}) << "no site: the plain ground, last";
    // Storey-1 walls after the foundations (step 6), storey-2 walls after them.
    const std::vector<int16_t> kabe = countsOf("MakeKabe3D");
    ASSERT_EQ(kabe.size(), nodes.walls1.size() + nodes.walls2.size());
    EXPECT_EQ(std::count(kabe.begin(), kabe.end(), 6), int(nodes.walls1.size()));
    EXPECT_EQ(std::count(kabe.begin(), kabe.end(), 7), int(nodes.walls2.size()));
    EXPECT_EQ(countsOf("AddExtrudedOutline"), std::vector<int16_t>{2}) << "the porch slab";

    EXPECT_FALSE(WaitForm::isInstanceLoaded());
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(gHouseModelReady, -1);
    EXPECT_TRUE(ui->calls.empty());
    EXPECT_GT(gTDFaceCount, gTDRenderFirst);
    EXPECT_EQ(ModelCheck::Text(ModelCheck::CheckFaces(gTDRenderFirst, gTDFaceCount)), "");
    // Every roof record names its top face.
    for (int16_t roof : {nodes.frontRoof, nodes.backRoof})
        EXPECT_GE(gYaneRec[gDrawNode[roof].RecIndex].Value4, gTDRenderFirst);

    // Two builds give the same faces under the same keys, the interior's
    // included.
    const std::vector<ModelCheck::Key> keys = ModelCheck::MarkKeys();
    runNaikanHandler();
    EXPECT_EQ(ModelCheck::MarkKeys(), keys);
}

TEST_F(HouseModelBuildTest, HiddenInteriorKeysHandlerReportsAFailingBuilderAndTheModelIsNotReady)
{
    gThrowInKabe = true;
    const int pointer = platform::screenMousePointer();
    runNaikanHandler();
    EXPECT_EQ(ui->msgBoxPrompts(),
              (QStringList{QStringLiteral("壁を作れません"), QStringLiteral("エラーにより中断しました。")}));
    for (const auto& c : ui->calls)
        EXPECT_EQ(c.msgBox.buttons & vb::vbCritical, vb::vbCritical);
    EXPECT_EQ(gHouseModelReady, 0);
    EXPECT_EQ(platform::screenMousePointer(), pointer);
    EXPECT_FALSE(WaitForm::isInstanceLoaded());
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(TDClass::Building(), 0);

    // Mended, the next use builds the whole model.
    gThrowInKabe = false;
    ui->calls.clear();
    runNaikanHandler();
    EXPECT_TRUE(ui->calls.empty());
    EXPECT_EQ(gHouseModelReady, -1);
}

TEST_F(HouseModelBuildTest, ABuildAskedForDuringABuildReturnsAtOnce)
{
    gReenter = true;
    TDModule::BuildHouseModel();
    // The inner call added nothing between the first builder and its own note.
    ASSERT_GE(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0].builder, QStringLiteral("BuildStoreyTables"));
    EXPECT_EQ(gSeen[1].builder, QStringLiteral("reentered"));
    EXPECT_EQ(std::count_if(gSeen.begin(), gSeen.end(),
                            [](const Seen& s) { return s.builder == QLatin1String("BuildStoreyTables"); }),
              1);
    EXPECT_EQ(gHouseModelReady, -1);
    // Nor does one start while the exterior driver builds.
    {
        TDClass::BuildingScope exterior;
        gSeen.clear();
        TDModule::BuildHouseModel();
        EXPECT_TRUE(gSeen.empty());
    }
}

} // namespace
