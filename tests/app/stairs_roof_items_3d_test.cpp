// A stair drawn by its course, and a dormer, a chimney and a roof window put
// from the roof palette on the test house, then 外壁部品: the 3D model holds
// them keyed under their plan elements, with the same keys on a rebuild.
#include "canvas_input_fixture.h"

#include <algorithm>

#include "app/make_all_3d_form.h"
#include "app/palettes/pattern_palette.h"
#include "model3d/builders/build_driver.h"
#include "model3d/store/model_tables.h"
#include "model3d/support/stair_fixture.h"
#include "model3d/support/test_house.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "print/printer_module.h"
#include "views/frm_kabe_buhin.h"

namespace {

using StairFixture::FacesOf;
using StairFixture::Key;

class StairsRoofItems3DTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        Make3DModule::InstallBuildDriver();
        TestHouse::Build();
        TestHouse::SlopeRoofs();
        gModule = 910;
        gGridPitch = 910;
        form->show();
        form->ZoomToRect({-1000, -1000}, {9000, 7000});
        ui->calls.clear();
    }
    void TearDown() override
    {
        form->CancelCommand(-1);
        frmKabeBuhin::unload();
        MakeAll3DForm::unload();
        form->YaneSelectForm.unload();
        gNaikanExists = 0;
        PrinterModule::SetTDClass(nullptr);
        CanvasInputTest::TearDown();
    }
    void clickAt(PlanPoint p)
    {
        move(p.x, p.y);
        click(p.x, p.y);
    }
    // 外壁部品 from the menu, then back to the plan window.
    void wallParts()
    {
        chooseItem("mnuInputKabeBuhin");
        QCoreApplication::processEvents();
        frmKabeBuhin::unload();
        form->show();
        QCoreApplication::processEvents();
    }
    // Puts one roof item with the palette's command and returns its node.
    int16_t putRoofItem(void (VozurForm::*command)(), PlanPoint at, int16_t kind)
    {
        (form->*command)();
        clickAt(at);
        form->CancelCommand(-1);
        const int16_t n = Drawlinks[12].First;
        EXPECT_TRUE(n >= 0 && IsKindOf(gDrawNode[n], kind)) << kind;
        return n;
    }
    static bool isSubFaceOf(int32_t parent, int32_t face)
    {
        int32_t s = gTDFace[parent].NextSub;
        for (int guard = 0; s >= 0 && guard < gTDFaceCount; ++guard, s = gTDFace[s].NextSub)
            if (s == face)
                return true;
        return false;
    }
};

TEST_F(StairsRoofItems3DTest, DrawnStairAndRoofItemsAreBuiltUnderTheirElements)
{
    const std::vector<int16_t> before = nodesOf(1, ObjKind::Kaidan);
    form->CmdInputKaidanPattern();
    ASSERT_EQ(form->curCmd, 27);
    clickAt({3640, 3640});
    clickAt({6370, 3640});
    PatternSelectForm* palette = PatternSelectForm::existing();
    ASSERT_NE(palette, nullptr);
    palette->Text1->setText(QStringLiteral("910"));
    EXPECT_USER_CLICK(palette->Command1);
    std::vector<int16_t> made;
    for (int16_t n : nodesOf(1, ObjKind::Kaidan))
        if (std::find(before.begin(), before.end(), n) == before.end())
            made.push_back(n);
    ASSERT_FALSE(made.empty());
    form->CancelCommand(-1);

    const int16_t dormer = putRoofItem(&VozurForm::CmdDoumaInput, {6370, 1000}, ObjKind::Douma);
    const int16_t chimney = putRoofItem(&VozurForm::CmdEntotuInput, {6800, 4500}, ObjKind::Entotu);
    const int16_t window = putRoofItem(&VozurForm::CmdRoofWindowInput, {5000, 4500}, ObjKind::RoofWind);

    wallParts();
    ASSERT_NE(gModelBuilt, 0);
    // Every part of the new stair owns its treads and risers, serials from 1 in order.
    std::size_t stairFaces = 0;
    for (int16_t part : made) {
        const auto faces = FacesOf(part, 28);
        stairFaces += faces.size();
        for (std::size_t i = 1; i < faces.size(); ++i)
            EXPECT_LT(std::get<2>(StairFixture::KeyOf(faces[i - 1])), std::get<2>(StairFixture::KeyOf(faces[i])));
    }
    EXPECT_GT(stairFaces, 4u);
    EXPECT_FALSE(FacesOf(dormer, 15).empty());
    EXPECT_EQ(FacesOf(chimney, 19).size(), 6u);
    const auto glass = FacesOf(window, 20);
    ASSERT_EQ(glass.size(), 1u);
    const DrawNode* plane = gDrawNode.find(gRoofWindRec[gDrawNode[window].RecIndex].Value3);   // YaneNode
    ASSERT_NE(plane, nullptr);
    EXPECT_TRUE(isSubFaceOf(gYaneRec[plane->RecIndex].Value4, glass[0])) << "hung under its roof plane's face";

    const std::vector<Key> keys = StairFixture::Keys();
    TDModule::DiscardModel();
    wallParts();
    EXPECT_EQ(StairFixture::Keys(), keys);
}

} // namespace
