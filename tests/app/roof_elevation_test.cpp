// 外壁部品 on a house with sloped roofs: the roof slabs the build makes are
// seen in the outer-wall parts editor's elevation.
#include "canvas_input_fixture.h"

#include <set>

#include <QMouseEvent>

#include "app/make_all_3d_form.h"
#include "model3d/builders/build_driver.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "model3d/support/test_house.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/menu.h"
#include "views/frm_kabe_buhin.h"

namespace {

class RoofElevationTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        Make3DModule::InstallBuildDriver();
        TestHouse::Build();
        TestHouse::SlopeRoofs();
        form->show();
    }
    void TearDown() override
    {
        frmKabeBuhin::unload();
        MakeAll3DForm::unload();
        CanvasInputTest::TearDown();
    }
    static QPoint toPixel(platform::PictureBox* p, double x, double y)
    {
        return QPoint(int(std::lround((x - p->ScaleLeft()) * p->width() / p->ScaleWidth())),
                      int(std::lround((y - p->ScaleTop()) * p->height() / p->ScaleHeight())));
    }
};

TEST_F(RoofElevationTest, WallPartsShowTheRoofSlabsInTheElevation)
{
    chooseItem("mnuInputKabeBuhin");
    QCoreApplication::processEvents();
    frmKabeBuhin* ed = frmKabeBuhin::existing();
    ASSERT_NE(ed, nullptr);
    ASSERT_TRUE(ed->isVisible());

    // The roofs are in the model, each top face kept by its record.
    int tops = 0;
    for (int16_t r = 0; r < gYaneRec.Count; ++r) {
        const YanePlaneRec& rec = gYaneRec[r];
        if (rec.Value4 < 0)
            continue;
        ++tops;
        const FaceMarkRec& m = gFaceMarks[gTDFace[rec.Value4].Mark];
        EXPECT_EQ(m.markType, 15);
        EXPECT_EQ(m.owner, rec.Owner);
    }
    EXPECT_GE(tops, 6);

    // Choose the front wall of storey 1 from outside, as a user does.
    const QPoint outside = toPixel(ed->picHeimen, 3000, -500);
    EXPECT_EQ(userinput::move(ed->picHeimen, outside), QString());
    EXPECT_EQ(userinput::click(ed->picHeimen, Qt::LeftButton, {}, outside), QString());
    ASSERT_TRUE(ed->mKabeChosen);
    std::set<int> seen;
    for (int32_t i = 0; i < ed->mRitumenLineCount; ++i)
        seen.insert(gFaceMarks[gTDFace[ed->mRitumenLines[i].Face].Mark].markType);
    EXPECT_TRUE(seen.count(15)) << "roof tops facing the front";
    EXPECT_TRUE(seen.count(16)) << "their eave edges";
}

} // namespace
