// Dormers, chimneys and roof windows placed with the roof palette's tools on
// a roof plane drawn with the mouse: a second click on the spot of a part
// leaves one part there, on the plan and in the saved drawing.
#include <QTemporaryDir>

#include "canvas_input_fixture.h"

#include "app/palettes/yane_palette.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/file_io.h"
#include "platform/ui/comctl.h"

namespace {
class RoofPartsPlacingTest : public CanvasInputTest {
protected:
    // A roof plane over (0, 0)-(3640, 2730), its eave on the lower edge,
    // drawn with the palette's plane tool; the palette stays open.
    YaneSelectForm& plane()
    {
        YaneSelectForm& p = roofTool("yaneOne");
        click(0, 0);
        click(3640, 2730);
        click(1820, 2730);
        click(1820, 3640);
        EXPECT_EQ(nodesOf(10, ObjKind::YanePlane).size(), 1u);
        return p;
    }
    QString guide() const { return form->StatusBar1->Panels(2).Text(); }
};
} // namespace

TEST_F(RoofPartsPlacingTest, ASecondClickOnAPartsSpotAddsNoHiddenTwinAndTheSavedDrawingHoldsOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    form->ZoomToRect({-1000, -1000}, {6000, 5000});
    YaneSelectForm& palette = plane();
    struct Case {
        const char* tool;
        int16_t kind;
        const char* name;
        int width;   // along the eave, as the palette sets it
    };
    // The chimney's 600 is no whole number of the 910 grid: it keeps its
    // size all the same.
    const Case cases[] = {{"douma", ObjKind::Douma, "ドーマ", 1820},
                          {"kEntotu", ObjKind::Entotu, "煙突", 600},
                          {"kMado", ObjKind::RoofWind, "トップライト", 910}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        EXPECT_USER_CLICK(palette.Toolbar1->Buttons(QString::fromLatin1(c.tool)).widget());
        move(1820, 1365);
        click(1820, 1365);
        ASSERT_EQ(nodesOf(12, c.kind).size(), 1u);
        const std::vector<PlanPoint> placed = pointsOf(nodesOf(12, c.kind)[0]);
        ASSERT_EQ(placed.size(), 2u);
        EXPECT_EQ(std::abs(placed[1].x - placed[0].x) + std::abs(placed[1].y - placed[0].y), c.width);
        const int before = beeps();

        // The hand leaves the spot and comes back: the preview shows again
        // on the same grid points, and the click adds nothing.
        move(1820, 1365);
        click(1820, 1365);
        EXPECT_EQ(nodesOf(12, c.kind).size(), 1u);
        EXPECT_EQ(pointsOf(nodesOf(12, c.kind)[0]), placed) << "the part there is kept";
        EXPECT_EQ(beeps(), before + 1);
        EXPECT_EQ(guide(), QStringLiteral("この位置には既に") + QString::fromUtf8(c.name) + QStringLiteral("があります"));

        // One grid step along the eave is another spot.
        move(2730, 1365);
        click(2730, 1365);
        EXPECT_EQ(nodesOf(12, c.kind).size(), 2u);
    }

    // The drawing written by the file writer and read back into a new one
    // (the menu's save-as wrote no file in this fixture; left open).
    const QString file = dir.filePath(QStringLiteral("roof.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(file, false), 0);
    ASSERT_TRUE(QFile::exists(file));
    FileIOModule::InitDrawingData();
    ASSERT_TRUE(nodesOf(12, ObjKind::Douma).empty());
    ASSERT_EQ(FileIOModule::ReadDrawingFile(file, 0), -1);
    for (const Case& c : cases)
        EXPECT_EQ(nodesOf(12, c.kind).size(), 2u) << c.tool;
}
