// The exterior, interior and bird's-eye modes of the perspective window,
// entered with the mode keys of its tool bar (clicked by position through the
// fixture's clickKey): each keeps its own camera, and
// the bird's-eye view hides what its storey and roof buttons leave out.
#include "pers_form_fixture.h"

#include "model3d/render/render_state.h"
#include "model3d/render/view_settings.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "support/layout_check.h"

namespace {

bool hidden(int32_t face) { return (gTDFace[face].Flags & kFaceHidden) != 0; }

} // namespace

TEST_F(PersFormTest, FirstInteriorEntryStandsAtTheBoxCentreAtEyeHeightAndLaterEntriesKeepTheCamera)
{
    FileIOModule::InitDrawingData();
    buildModel();
    PersForm& f = open();
    const int32_t outside = TDModule::GetViewDistance();
    int32_t cx = 0, ch = 0, cy = 0;
    TDModule::GetModelCenter(cx, ch, cy);
    f.mYaw = 40;

    clickKey(f.Toolbar7, "naikan");
    EXPECT_NE(f.mWalkMode, 0);
    EXPECT_EQ(f.mChoukanMode, 0);
    EXPECT_TRUE(f.Frame11[1]->isVisible());
    EXPECT_FALSE(f.Frame11[0]->isVisible());
    EXPECT_FALSE(f.Frame11[2]->isVisible());
    EXPECT_EQ(f.Toolbar7->Buttons(QStringLiteral("naikan")).Value(), platform::tbrPressed);
    EXPECT_EQ(f.Toolbar7->Buttons(QStringLiteral("gaikan")).Value(), platform::tbrUnpressed);
    int32_t x = 0, h = 0, y = 0;
    TDModule::GetCameraPosition(x, h, y);
    EXPECT_EQ(x, cx);
    EXPECT_EQ(y, cy);
    EXPECT_EQ(h, CommonETCModule::GetStoreyBaseLevel(0) + 1605);
    EXPECT_EQ(TDModule::GetViewDistance(), 1);
    EXPECT_EQ(TDModule::GetViewScale(), int16_t(std::nearbyint(TDModule::GetViewportWidth() / 2.0)));
    EXPECT_EQ(f.mYaw, 0);
    EXPECT_EQ(gTDViewPitch, 0.0);
    EXPECT_NE(gTDSoftShading, 0);
    EXPECT_EQ(f.mLineDrawn, 0);

    // A second click on the shown mode changes nothing.
    TDModule::SetEyeHeight(2200);
    f.mYaw = 15;
    PersViewModule::SaveCurrentCamera(0);
    clickKey(f.Toolbar7, "naikan");
    TDModule::GetCameraPosition(x, h, y);
    EXPECT_EQ(h, 2200);
    EXPECT_EQ(f.mYaw, 15);
    EXPECT_EQ(f.Toolbar7->Buttons(QStringLiteral("naikan")).Value(), platform::tbrPressed);

    // Out to the exterior camera and back to the interior one left behind.
    clickKey(f.Toolbar7, "gaikan");
    EXPECT_EQ(f.mWalkMode, 0);
    EXPECT_TRUE(f.Frame11[0]->isVisible());
    EXPECT_FALSE(f.Frame11[1]->isVisible());
    EXPECT_EQ(TDModule::GetViewDistance(), outside);
    EXPECT_EQ(f.mYaw, 40);
    EXPECT_EQ(gTDSoftShading, 0);
    EXPECT_EQ(view0().EyeDistance, TDModule::GetViewDistance());
    clickKey(f.Toolbar7, "naikan");
    TDModule::GetCameraPosition(x, h, y);
    EXPECT_EQ(h, 2200);
    EXPECT_EQ(TDModule::GetViewDistance(), 1);
    EXPECT_EQ(f.mYaw, 15);
}

// Faces of rooms and roofs on storeys 1 and 2, an overhang underside, a face
// without a mark and one whose mark names it no more.
class PersChoukanTest : public PersFormTest {
protected:
    void SetUp() override
    {
        PersFormTest::SetUp();
        FileIOModule::InitDrawingData();
        TDModule::InitModel();
        gFaceMarks.redim(9);
        gFaceMarkCount = 0;
        room1 = marked(node(1, ObjKind::Room, 0), 1, 0);
        room2 = marked(node(2, ObjKind::Room, 0), 1, 1);
        roof1 = marked(node(12, ObjKind::YanePlane, 1), 1, 2);
        roof2 = marked(node(12, ObjKind::YanePlane, 2), 1, 3);
        overhang = marked(node(1, ObjKind::Room, 0), 14, 4);
        unmarked = square(5);
        gTDFace[unmarked].Mark = -1;
        stale = square(6);
        gFaceMarks[gFaceMarkCount] =
            FaceMarkRec{.inUse = -1, .owner = 0, .markType = 1, .face = stale, .markState = MARK_USED};
        staleMark = gFaceMarkCount++;
        gTDFace[stale].Mark = -1;
    }
    int16_t node(int16_t list, int16_t kind, int16_t code)
    {
        const int16_t n = CommonETCModule::AddDrawLink(list);
        gDrawNode[n].Kind = kind;
        gDrawNode[n].Code = code;
        return n;
    }
    int32_t square(int i)
    {
        const int32_t x = -6000 + 2000 * i;
        return quad({{x, 0, -500}, {x, 0, 500}, {x + 1000, 0, 500}, {x + 1000, 0, -500}});
    }
    int32_t marked(int16_t owner, int16_t type, int i)
    {
        const int32_t face = square(i);
        gFaceMarks[gFaceMarkCount] =
            FaceMarkRec{.inUse = -1, .owner = owner, .markType = type, .face = face, .markState = MARK_USED};
        gTDFace[face].Mark = gFaceMarkCount++;
        return face;
    }
    int32_t room1 = 0, room2 = 0, roof1 = 0, roof2 = 0, overhang = 0, unmarked = 0, stale = 0, staleMark = 0;
};

TEST_F(PersChoukanTest, StoreyAndRoofButtonsChooseWhatTheBirdsEyeViewShows)
{
    PersForm& f = open();
    clickKey(f.Toolbar7, "choukan");
    ASSERT_NE(f.mChoukanMode, 0);
    EXPECT_NE(gTDTwoSided, 0);
    EXPECT_TRUE(f.Frame11[2]->isVisible());
    EXPECT_FALSE(f.Frame11[0]->isVisible());

    struct Case {
        const char* what;
        bool room1, room2, roof1, roof2;
    };
    auto check = [&](const Case& c) {
        EXPECT_EQ(!hidden(room1), c.room1) << c.what;
        EXPECT_EQ(!hidden(room2), c.room2) << c.what;
        EXPECT_EQ(!hidden(roof1), c.roof1) << c.what;
        EXPECT_EQ(!hidden(roof2), c.roof2) << c.what;
        EXPECT_TRUE(hidden(overhang)) << c.what;
        EXPECT_TRUE(hidden(unmarked)) << c.what;
        EXPECT_TRUE(hidden(stale)) << c.what;
    };
    // Only "1F": the storey-1 roofs go with the storey above.
    check({"1F", true, false, false, false});
    EXPECT_EQ(gFaceMarks[staleMark].inUse, 0);
    clickKey(f.Toolbar10, "2F");
    check({"1F 2F", true, true, true, false});
    clickKey(f.Toolbar10, "2F");
    // 屋根の指定 with only the storey-2 roof button: that roof shows although
    // its storey does not.
    EXPECT_EQ(userinput::click(f.SSCheck2, Qt::LeftButton, {}, QPoint(5, 5)), QString());
    ASSERT_TRUE(f.SSCheck1->Value());
    clickKey(f.Toolbar11, "2F");
    check({"roof 2F", true, false, false, true});
    EXPECT_EQ(f.mRoofMask, 4);
    EXPECT_EQ(f.mStoreyMask, 2);

    // The exterior shows every face again but the overhang-free covers.
    clickKey(f.Toolbar7, "gaikan");
    EXPECT_EQ(f.mChoukanMode, 0);
    EXPECT_EQ(gTDTwoSided, 0);
    for (int32_t face : {room1, room2, roof1, roof2, overhang, unmarked, stale})
        EXPECT_FALSE(hidden(face)) << face;
}

TEST_F(PersChoukanTest, BirdsEyeCameraComesBackAfterAVisitInside)
{
    PersForm& f = open();
    clickKey(f.Toolbar7, "choukan");
    TDModule::ChangeViewDistance(7000 - TDModule::GetViewDistance());
    f.mYaw = 25;
    PersViewModule::SaveCurrentCamera(0);
    clickKey(f.Toolbar7, "naikan");
    EXPECT_EQ(gTDTwoSided, 0);
    EXPECT_EQ(TDModule::GetViewDistance(), 1);
    clickKey(f.Toolbar7, "choukan");
    EXPECT_EQ(TDModule::GetViewDistance(), 7000);
    EXPECT_EQ(f.mYaw, 25);
    EXPECT_NE(gTDTwoSided, 0);
}

TEST_F(PersFormTest, SunSettingsFollowTheLightVectorOfTheAppliedCamera)
{
    buildModel();
    PersForm& f = open();
    struct Case {
        float x, h, y;
        int16_t pos, height;
    };
    f.mSunPos = 7;
    f.mSunHeight = 2;
    for (const Case& c : {Case{1, 3, 1, 1, 0}, Case{1, 3, -1, 2, 0}, Case{0, 1, 0, 2, 0}, Case{-1, 0.5f, 0, 7, 2},
                          Case{0, 1.5f, 1, 4, 1}}) {
        TDModule::SetLightVector(-1, c.x, c.h, c.y);
        f.SetSun();
        EXPECT_EQ(f.mSunPos, c.pos) << c.x << " " << c.h << " " << c.y;
        EXPECT_EQ(f.mSunHeight, c.height) << c.x << " " << c.h << " " << c.y;
        EXPECT_EQ(f.mSunFixMode, -1);
    }
}

// The bird's-eye bar says on itself what its roof controls do: 屋根の指定
// by its caption and the roof ribbons by their storeys, each caption whole
// and nothing covering another; the storey ribbons the bar does not use
// are not shown. Ticking 屋根の指定 by its caption lets the roof ribbons be pressed.
TEST_F(PersChoukanTest, TheBirdsEyeBarNamesTheRoofCheckAndTheRoofRibbons)
{
    PersForm& f = open();
    clickKey(f.Toolbar7, "choukan");
    ASSERT_TRUE(f.Frame11[2]->isVisible());
    const struct {
        QAbstractButton* control;
        const char* caption;
    } shown[] = {{f.SSCheck2, "屋根の指定"}, {f.SSRibbon9[3], "1階"}, {f.SSRibbon9[4], "2階"}, {f.SSRibbon9[5], "3階"}};
    for (const auto& c : shown) {
        SCOPED_TRACE(c.caption);
        EXPECT_TRUE(c.control->isVisible());
        EXPECT_EQ(c.control->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(layoutcheck::textCut(c.control).toStdString(), "");
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(f.SSRibbon9[i]->isVisible()) << i;
    std::vector<layoutcheck::Fault> faults;
    layoutcheck::checkChildren(f.Frame11[2], QStringLiteral("bird's-eye bar"), faults, true);
    for (const auto& fault : faults)
        ADD_FAILURE() << fault.where.toStdString() << ": " << fault.what.toStdString();

    // The caption is part of the check: a click on its words ticks it.
    QStyleOptionButton o;
    o.initFrom(f.SSCheck2);
    o.text = f.SSCheck2->text();
    const QRect words = f.SSCheck2->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, f.SSCheck2);
    const QPoint onWords(words.left() + QFontMetrics(f.SSCheck2->font()).horizontalAdvance(QStringLiteral("屋根")),
                         words.center().y());
    EXPECT_EQ(userinput::click(f.SSCheck2, Qt::LeftButton, {}, onWords), QString());
    EXPECT_TRUE(f.SSCheck2->Value());
    for (int i = 3; i < 6; ++i)
        EXPECT_TRUE(f.SSRibbon9[i]->isEnabled()) << i;
}
