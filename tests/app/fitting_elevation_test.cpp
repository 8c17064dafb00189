// Doors and windows put from the fitting palette on a drawn room, then seen
// in 外壁部品's elevation of the wall they sit in.
#include "canvas_input_fixture.h"

#include <map>
#include <set>

#include <QMouseEvent>

#include "app/app_globals.h"
#include "app/editing/edit_tategu.h"
#include "app/make_all_3d_form.h"
#include "elements/fittings/estimate_db.h"
#include "plan/model/design_outline.h"
#include "plan/model/drawing_reset.h"
#include "elements/fittings/tategu_select_form.h"
#include "model3d/builders/build_driver.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "model3d/support/model_check.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/menu.h"
#include "views/frm_kabe_buhin.h"

namespace {

class FittingElevationTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        Make3DModule::InstallBuildDriver();
        FileIOModule::InitDrawingData();
        gGridPitch = 10;
        gModule = 10;
        gMasterDBPath.clear();
        gKabeAtu = {120, 60};
        gTateguWModify = 0;
        form->show();
        form->ZoomToRect({-1000, -1500}, {5000, 3500});
        form->CmdInputRoomBox();
        click(0, 0);
        move(4000, 2000);
        click(4000, 2000);
    }
    void TearDown() override
    {
        form->CancelCommand(0);
        frmKabeBuhin::unload();
        MakeAll3DForm::unload();
        CanvasInputTest::TearDown();
    }
    // One click on the lower edge at x, one outside the room for its side.
    void put(int16_t kind, int16_t width, int16_t height, int16_t options, double x)
    {
        gCurTategu.TypeCode = kind;
        gCurTategu.PanelCount = 2;
        gCurTategu.Height = height;
        gCurTategu.TopHeight = 2000;
        form->CmdInputTategu();
        // The palette's grille switch, as the user sets it.
        TateguSelectForm::instance().SetKousi((options & 0x20) != 0);
        TateguHost().SetTateguInputMode(0);
        TateguHost().SetCurTateguWidth(width);
        move(x, 20);
        click(x, 20);
        move(x + 200, -300);
        click(x + 200, -300);
        form->CancelCommand(0);
    }
    static QPoint toPixel(platform::PictureBox* p, double x, double y)
    {
        return QPoint(int(std::lround((x - p->ScaleLeft()) * p->width() / p->ScaleWidth())),
                      int(std::lround((y - p->ScaleTop()) * p->height() / p->ScaleHeight())));
    }
    // 外壁部品, the front wall chosen from outside: the faces its elevation
    // shows, by owner and mark type.
    std::multiset<std::pair<int16_t, int16_t>> elevation()
    {
        chooseItem("mnuInputKabeBuhin");
        QCoreApplication::processEvents();
        frmKabeBuhin* ed = frmKabeBuhin::existing();
        EXPECT_NE(ed, nullptr);
        if (!ed)
            return {};
        // In the picture's margin, in front of the wall's outer face (-60).
        const QPoint outside = toPixel(ed->picHeimen, 2000, -200);
        EXPECT_TRUE(ed->isVisible());
        // The pointer comes in from the window's corner: the window system
        // reports no move to where the pointer already stands.
        EXPECT_EQ(userinput::move(ed, QPoint(0, 0)), QString());
        EXPECT_EQ(userinput::move(ed->picHeimen, outside), QString());
        EXPECT_EQ(userinput::click(ed->picHeimen, Qt::LeftButton, {}, outside), QString());
        EXPECT_TRUE(ed->mKabeChosen);
        std::multiset<std::pair<int16_t, int16_t>> seen;
        for (int32_t i = 0; i < ed->mRitumenLineCount; ++i) {
            const TDFace& f = gTDFace[ed->mRitumenLines[i].Face];
            if (f.Mark >= 0)
                seen.insert({gFaceMarks[f.Mark].owner, gFaceMarks[f.Mark].markType});
        }
        frmKabeBuhin::unload();
        return seen;
    }
};

TEST_F(FittingElevationTest, WindowWithGrilleAndDoorShowInTheWallsElevation)
{
    put(0, 1690, 1100, 0x20, 800);
    put(6, 800, 2000, 0, 3000);
    std::vector<int16_t> fittings = nodesOf(form->GetTateguType(), ObjKind::Tategu);
    ASSERT_EQ(fittings.size(), 2u);
    const std::multiset<std::pair<int16_t, int16_t>> first = elevation();
    for (int16_t n : fittings)
        EXPECT_EQ(first.count({n, 20}), 1u) << "opening of " << n;
    const int16_t window = gTateguRec[gDrawNode[fittings[0]].RecIndex].TypeCode == 0 ? fittings[0] : fittings[1];
    // One grille box in the model, its faces keyed once each (the elevation
    // draws walls, roofs and openings, not grilles).
    std::set<int16_t> grille;
    int boxFaces = 0;
    for (int32_t f = 0; f < gTDFaceCount; ++f)
        if (gTDFace[f].Mark >= 0 && gFaceMarks[gTDFace[f].Mark].markType == 45) {
            EXPECT_EQ(gFaceMarks[gTDFace[f].Mark].owner, window);
            grille.insert(gFaceMarks[gTDFace[f].Mark].serial);
            ++boxFaces;
        }
    EXPECT_EQ(boxFaces, 6);
    EXPECT_EQ(grille.size(), 6u);
    // A second 外壁部品 builds the same keys.
    const std::vector<ModelCheck::Key> keys = ModelCheck::MarkKeys();
    EXPECT_EQ(elevation(), first);
    EXPECT_EQ(ModelCheck::MarkKeys(), keys);
}

} // namespace
