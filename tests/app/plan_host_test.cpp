// The plan window as the host of the operations and tools below it: created
// on first use, lending its own canvas, storey, selection and visibility; a
// host a test installs takes its place, for a tool without the window and for
// an operation the window starts.
#include <QCoreApplication>

#include "canvas_input_fixture.h"
#include "elements/structure/dimensions/op_sunpou.h"
#include "plan/commands/plan_host.h"

namespace {

class CountingHost : public PlanHost {
public:
    int redraws = 0;
    platform::PictureBox* PlanCanvas() override { return nullptr; }
    QWidget* PlanWindow() override { return nullptr; }
    void DrawVozur() override { ++redraws; }
    int16_t UndoPoint(const QString&) override { return 0; }
    void ConvOnGrid(float x, float y, float& nx, float& ny, int) override { nx = x, ny = y; }
    void MovePointMark(int32_t, int32_t, int16_t) override {}
    int16_t GetRoomType() const override { return 0; }
    int16_t GetCurKai() const override { return 3; }
    void ClearAllSelect() override {}
    void SetSelect(int16_t, int16_t) override {}
    void SelectClear() override {}
    void PressButton(const QString&) override {}
    void ShowPlanWindow() override {}
    void HidePlanWindow() override {}
};

// Hands every call on to the window's own host and writes down the ones that
// are not grid snaps; its storey is its own, so what lands there came
// through it.
class LoggingHost : public PlanHost {
public:
    explicit LoggingHost(PlanHost& window) : window_(window) {}
    QStringList log;
    int snaps = 0;
    int16_t storey = 2;
    platform::PictureBox* PlanCanvas() override { return window_.PlanCanvas(); }
    QWidget* PlanWindow() override { return window_.PlanWindow(); }
    void DrawVozur() override
    {
        log << QStringLiteral("redraw");
        window_.DrawVozur();
    }
    int16_t UndoPoint(const QString& msg) override
    {
        log << QStringLiteral("undo ") + msg;
        return window_.UndoPoint(msg);
    }
    void ConvOnGrid(float x, float y, float& nx, float& ny, int shift) override
    {
        ++snaps;
        window_.ConvOnGrid(x, y, nx, ny, shift);
    }
    void MovePointMark(int32_t x, int32_t y, int16_t vis) override
    {
        log << QStringLiteral("mark %1 %2 %3").arg(x).arg(y).arg(vis);
        window_.MovePointMark(x, y, vis);
    }
    int16_t GetRoomType() const override
    {
        const_cast<LoggingHost*>(this)->log << QStringLiteral("storey");
        return storey;
    }
    int16_t GetCurKai() const override { return window_.GetCurKai(); }
    void ClearAllSelect() override { log << QStringLiteral("unselect"); }
    void SetSelect(int16_t node, int16_t) override { log << QStringLiteral("select %1").arg(node); }
    void SelectClear() override { log << QStringLiteral("clear"); }
    void PressButton(const QString& key) override { log << QStringLiteral("button ") + key; }
    void ShowPlanWindow() override { log << QStringLiteral("show"); }
    void HidePlanWindow() override { log << QStringLiteral("hide"); }

private:
    PlanHost& window_;
};

} // namespace

TEST(PlanHost, TheWindowIsCreatedOnFirstUseAndAnInstalledHostReplacesIt)
{
    VozurForm::unload();
    QCoreApplication::processEvents();
    EXPECT_EQ(existingPlanHost(), nullptr);

    CountingHost host;
    setPlanHost(&host);
    EXPECT_EQ(existingPlanHost(), &host);
    EXPECT_EQ(&planHost(), &host);
    planHost().DrawVozur();
    EXPECT_EQ(host.redraws, 1);
    EXPECT_EQ(VozurForm::existing(), nullptr);   // the window was not needed

    setPlanHost(nullptr);
    EXPECT_EQ(existingPlanHost(), nullptr);
    PlanHost& window = planHost();
    VozurForm* form = VozurForm::existing();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(existingPlanHost(), &window);
    EXPECT_EQ(window.PlanWindow(), form);
    EXPECT_EQ(window.PlanCanvas(), form->mainCanvas);
    VozurForm::unload();
    QCoreApplication::processEvents();
    EXPECT_EQ(existingPlanHost(), nullptr);
}

using PlanWindowHostTest = PlanWindowTest;

TEST_F(PlanWindowHostTest, LendsTheWindowsStoreySelectionAndVisibility)
{
    PlanHost& host = planHost();
    EXPECT_EQ(&host, &form->planWindowHost);
    form->curKai = 2;
    EXPECT_EQ(host.GetCurKai(), 2);
    EXPECT_EQ(host.GetRoomType(), form->GetRoomType());

    const int16_t a = add(form->GetRoomType(), ObjKind::Room, 0, {{0, 0}, {1000, 0}, {1000, 1000}});
    host.SetSelect(a, -1);   // no handle marks
    EXPECT_TRUE(gDrawNode[a].Kind & KindFlag::Selected);
    host.ClearAllSelect();
    EXPECT_FALSE(gDrawNode[a].Kind & KindFlag::Selected);

    form->show();
    host.HidePlanWindow();
    EXPECT_FALSE(form->isVisible());
    host.ShowPlanWindow();
    EXPECT_TRUE(form->isVisible());
}

class InstalledHostInput : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        host = std::make_unique<LoggingHost>(form->planWindowHost);
        setPlanHost(host.get());
    }
    void TearDown() override
    {
        form->opObject.reset();   // it holds the host
        setPlanHost(nullptr);
        CanvasInputTest::TearDown();
    }
    std::unique_ptr<LoggingHost> host;
};

// The dimension command started from the window talks to the installed host
// only: the point mark, the snaps, the storey the dimension goes on and the
// redraw after it all come through it.
TEST_F(InstalledHostInput, TheDimensionOperationWorksThroughTheHost)
{
    ASSERT_EQ(form->curKai, 1);
    form->CmdInputSunpou();
    ASSERT_NE(dynamic_cast<OpSunpouClass*>(form->opObject.get()), nullptr);
    move(0, 0);
    click(0, 0);
    move(3640, 0);
    click(3640, 0);
    move(1820, -910);
    click(1820, -910);

    EXPECT_EQ(host->log, (QStringList{QStringLiteral("mark 0 0 -1"), QStringLiteral("mark 0 0 0"),
                                      QStringLiteral("storey"), QStringLiteral("redraw")}));
    EXPECT_GE(host->snaps, 6);   // every move and press
    EXPECT_TRUE(nodesOf(1, ObjKind::Sunpou).empty());
    const std::vector<int16_t> dims = nodesOf(2, ObjKind::Sunpou);
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_EQ(pointsOf(dims[0]), (std::vector<PlanPoint>{{0, 0}, {3640, 0}, {1820, -910}}));
}
