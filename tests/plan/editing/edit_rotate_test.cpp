// Rotating the selection through the rotation-angle dialog.
#include "editing_fixture.h"

#include <QLineEdit>
#include <QTimer>

#include "elements/structure/roofs/yane_module.h"
#include "plan/editing/edit_kaiten_form.h"
#include "platform/ui/controls.h"
#include "support/control_input.h"
#include "support/when_shown.h"

// Drives the rotate command the way a user does, through its dialog, and compares the points or
// heights before and after.
class EditRotateTest : public EditingTest {
protected:
    // Runs the rotate command, types the angle into the dialog and clicks
    // ＯＫ (or ｷｬﾝｾﾙ) once it shows.
    void rotate(const QString& typed, bool ok = true)
    {
        int answered = 0;
        // The answer is set up before the command runs, because the dialog has to be filled in and
        // closed while CmdKaiten is still at work.
        whenShown<KaitenSetForm>([typed, ok, &answered](KaitenSetForm& f) {
            ++answered;
            ASSERT_USER_CLICK(f.Text1->lineEdit());
            // Selecting the old text makes the typed keys replace it. The box starts with "0", so
            // typing without a selection would add to that digit.
            ASSERT_EQ(userinput::selectText(f.Text1->lineEdit()).toStdString(), "");
            QTest::keyClicks(f.Text1->lineEdit(), typed);
            EXPECT_USER_CLICK(ok ? f.OKButton : f.CancelButton);
        });
        form->CmdKaiten();
        // Without this count a command that never showed its dialog would pass the tests that
        // expect nothing to change.
        EXPECT_EQ(answered, 1);
    }
};

TEST_F(EditRotateTest, NinetyDegreesTurnsTheSelectionAboutItsGridSnappedMiddle)
{
    // The box (0,0)-(1000,2000) has its middle (500,1000) snapped to (910,910).
    const int16_t r = room({{0, 0}, {1000, 0}, {1000, 2000}, {0, 2000}});
    form->SetSelect(r, 0);
    const int32_t stamp = gChangeStamp[StampTag::Room];
    rotate(QStringLiteral("90"));
    // x' = -(y - 910) + 910, y' = (x - 910) + 910.
    const auto pts = pointsOf(r);
    std::vector<PlanPoint> turned;
    // The corners go to (1820, 0), (1820, 1000), (-180, 1000) and (-180, 0). About the unsnapped
    // middle (500, 1000) the first would land on (1500, 500), off the 910 grid.
    for (PlanPoint p : {PlanPoint{0, 0}, PlanPoint{1000, 0}, PlanPoint{1000, 2000}, PlanPoint{0, 2000}})
        turned.push_back({1820 - p.y, p.x});
    // Each corner is looked up anywhere in the outline, so the turned room may start at a
    // different corner.
    for (PlanPoint p : turned)
        EXPECT_NE(std::find(pts.begin(), pts.end(), p), pts.end()) << p.x << "," << p.y;
    EXPECT_GT(gChangeStamp[StampTag::Room], stamp);
    EXPECT_TRUE(selected(r));
    EXPECT_FALSE(KaitenSetForm::isInstanceLoaded());
}

TEST_F(EditRotateTest, ZeroOrCancelTurnsNothing)
{
    const int16_t r = room({{0, 0}, {1000, 0}, {1000, 2000}, {0, 2000}});
    form->SetSelect(r, 0);
    const auto before = pointsOf(r);
    rotate(QStringLiteral("0"));
    EXPECT_EQ(pointsOf(r), before);
    // A real angle is typed before cancelling, so an unchanged room shows that the button decides
    // and not the value.
    rotate(QStringLiteral("90"), false);
    EXPECT_EQ(pointsOf(r), before);
}

TEST_F(EditRotateTest, TheAngleBoxRefusesWhatIsNoNumber)
{
    KaitenSetForm& f = KaitenSetForm::instance();
    EXPECT_EQ(f.Text1->Text(), QStringLiteral("0"));
    struct Case {
        const char* text;
        bool enabled;
    } cases[] = {{"-", false}, {"-90", true}, {"", false}, {"abc", false}, {"45", true}};
    for (const Case& c : cases) {
        f.Text1->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(f.OKButton->isEnabled(), c.enabled) << c.text;
    }
    // "-" keeps the last good angle.
    f.Text1->setText(QStringLiteral("-90"));
    f.Text1->setText(QStringLiteral("-"));
    // -90 degrees is about -1.5708 rad. The disabled button and the kept angle are separate:
    // GetRad still answers from the last text that was a number.
    EXPECT_FLOAT_EQ(f.GetRad(), float(-90.0 / 180.0 * M_PI));
    // Typed keys: digits and "-" pass, "." and letters are refused.
    for (auto [ch, pass] : {std::pair{'7', true}, {'-', true}, {'.', false}, {'x', false}}) {
        int k = ch;
        // KeyPress takes the key by reference and sets it to 0 to refuse it, so it needs a
        // variable of its own.
        f.Text1->KeyPress(k);
        EXPECT_EQ(k != 0, pass) << ch;
    }
    // Drops the shared instance, so the next test gets a dialog that starts at "0" again.
    KaitenSetForm::unload();
}

TEST_F(EditRotateTest, ATurnedRoofPlaneKeepsItsHeightsAtTheTurnedPoints)
{
    PointArray poly;
    poly.redim(3);
    poly[0] = {0, 0};
    poly[1] = {1820, 0};
    poly[2] = {1820, 1820};
    poly[3] = {0, 1820};
    // Flowing toward +x, pitch 4/10.
    YaneModule::AddYanePlane(1, poly, 4, 3000, 4.0, -1, {0, 0}, {1820, 0});
    const int16_t plane = Drawlinks[10].First;
    ASSERT_NE(plane, -1);
    ASSERT_EQ(gDrawNode[plane].Kind & KindFlag::TestMask, ObjKind::YanePlane);
    // The probe is off the middle and turns to (920, 300). If the heights stayed behind, x would
    // be 620 mm further along the 4/10 slope, a difference of 248 mm against a tolerance of 2.
    const PlanPoint probe{300, 900};
    const int32_t before = YaneModule::GetYanePlaneHeightAt(plane, probe);
    // On a level plane the final check would hold whatever the rotation did, so the slope is
    // proved first.
    ASSERT_NE(before, YaneModule::GetYanePlaneHeightAt(plane, {1500, 900})) << "the plane slopes";
    form->SetSelect(plane, 0);
    rotate(QStringLiteral("90"));
    // The middle (910, 910) is on the grid: (x, y) goes to (1820 - y, x).
    EXPECT_NEAR(YaneModule::GetYanePlaneHeightAt(plane, {1820 - probe.y, probe.x}), before, 2);
}
