// The edit menu's "面作成" and, in debug mode, "データチェック" on the real
// sheet window.
#include "sheet_window_fixture.h"

using namespace CADModule;

namespace {

// Counts exact matches of red, green and blue; the mask drops alpha, and a blended edge pixel does
// not count.
int countColour(const QImage& img, QRgb want)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
    return n;
}

} // namespace

TEST_F(SheetWindowTest, MakeFaceAddsOneClosedPolygonFromTheSelectedSquareAndUndoTakesItBack)
{
    gDebug = -1;
    CADForm& f = open(0);
    const int16_t page = GetCurrentPart();
    const int16_t before = GetPartElementCount(page);
    // The first corner is repeated at the end, so line i can run from corner i to i + 1 and the
    // same list serves as the expected closed polygon.
    const std::array<PlanPoint, 5> corners{{{2000, 2000}, {6000, 2000}, {6000, 6000}, {2000, 6000}, {2000, 2000}}};
    for (int i = 0; i < 4; ++i)
        SetElementSelected(AddLineElement(corners[size_t(i)], corners[size_t(i + 1)], 1, 0, 0), 1);
    f.CurFillOn = -1;
    // This value is green whether red or blue sits in the low byte.
    f.CurFillColor = 0x00FF00;   // green
    // Drawn once before the command to show that the page has no green yet, so green found later
    // comes from the new face.
    f.AllDraw();
    const QRgb green = qRgb(0, 255, 0);
    EXPECT_EQ(countColour(f.Picture1->Image(), green), 0);

    ASSERT_TRUE(f.mnu(QStringLiteral("mnuLine2Poly")).Visible());
    chooseItem("mnuLine2Poly");

    // The four lines stay and the polygon is appended after them, at index before + 4.
    ASSERT_EQ(GetPartElementCount(page), before + 5);
    const CadElemRef& e = gCadPart[page].Elems[before + 4];
    ASSERT_EQ(e.Type, kCadEntryPolyline);
    EXPECT_FALSE(e.Flags & kCadSelected);
    const CadPolyRec& poly = gCadPoly[e.Record];
    EXPECT_EQ(poly.Flags, 3);
    ASSERT_EQ(poly.PointCount, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(poly.Points[i], corners[size_t(i)]) << i;
    EXPECT_GT(countColour(f.Picture1->Image(), green), 100) << "the new face is drawn filled";

    // The current part is asked for again rather than taken from page, so the checks hold even if
    // undo changes which part is current.
    click(main("kUndo"));
    EXPECT_EQ(GetPartElementCount(GetCurrentPart()), before + 4);
    for (int i = before; i < before + 4; ++i)
        EXPECT_EQ(gCadPart[GetCurrentPart()].Elems[i].Type, kCadEntryLine);
}

TEST_F(SheetWindowTest, MakeFaceWithoutAnOutlineOnlyRedraws)
{
    open(0);
    const int16_t page = GetCurrentPart();
    SetElementSelected(AddLineElement({0, 0}, {1000, 0}, 1, 0, 0), 1);
    const int16_t before = GetPartElementCount(page);
    // Cleared after the line is added, so an undo step found below could only come from the
    // command itself.
    ResetUndoPart();
    chooseItem("mnuLine2Poly");
    EXPECT_EQ(GetPartElementCount(page), before);
    EXPECT_FALSE(HasUndoPart());
}

TEST_F(SheetWindowTest, DataCheckNamesThePageOfALineEntryPastItsTable)
{
    {
        open(0);
        EXPECT_FALSE(form().mnu(QStringLiteral("mnuDataCheck")).Visible()) << "debug mode only";
        form().FormStyle = 0;
        // The window is unloaded and opened again so that the second one starts with debug mode
        // on.
        CADForm::unload();
    }
    gDebug = -1;
    CADForm& f = open(0);
    ASSERT_TRUE(f.mnu(QStringLiteral("mnuDataCheck")).Visible());
    chooseItem("mnuDataCheck");
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty()) << "a sound page shows nothing";

    const int16_t page = GetCurrentPart();
    int16_t part = page;
    // Three past the line count, so the entry points at no line record; the page itself keeps its
    // place in the book.
    AddElementRef(kCadEntryLine, gCadLineHead.Count + 3, part);
    chooseItem("mnuDataCheck");
    ASSERT_EQ(ui->msgBoxPrompts().size(), 1);
    const QStringList lines = ui->msgBoxPrompts().front().split(QStringLiteral("\r\n"));
    // Guards the indexed reads below; the first line of the message is left unchecked.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.at(1), QStringLiteral("データの異常を検出しました"));
    EXPECT_EQ(lines.at(2), gCadPart[page].Name);
}
