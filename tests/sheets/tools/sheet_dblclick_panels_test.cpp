// A double click on the single selected element of the real sheet window
// restyles it in its dialog; the colour and line-style panels.
#include <QAction>
#include <QMenu>
#include <QTimer>

#include "sheet_canvas_fixture.h"
#include "sheets/tools/line_sample.h"
#include "sheets/tools/sensyu_form.h"
#include "support/menu_input.h"
#include "support/user_input.h"

using namespace CADModule;

namespace {

class SheetDblClick : public SheetCanvasTest {
protected:
    // A closed three-point polygon as element 0, selected.
    static void addSelectedTriangle(int32_t colour, int16_t fill)
    {
        vb::Array<PlanPoint> pts(0, 2);
        pts[0] = {0, 0};
        pts[1] = {2000, 0};
        pts[2] = {2000, 2000};
        AddPolylineElement(pts, 3, 0, colour, 1, fill);
        SetElementSelected(0, 1);
    }
    void dblClick(double x, double y)
    {
        onCanvas(QTest::MouseDClick, px(x, y), Qt::LeftButton);
    }
    // Answers the line-style dialog once it waits modally: what it showed,
    // then the option chosen (-1 none) and closed.
    struct Shown {
        bool open = false;
        int kind = -1, width = -1;
        int32_t colour = -1;
    };
    // Once the pop-up menu is open, clicks its item with that caption where
    // it stands on the menu (an empty caption closes the menu with Esc).
    void choosePopupItem(const QString& caption)
    {
        whenPopup([caption](QMenu& menu) {
            if (caption.isEmpty())
                QTest::keyClick(&menu, Qt::Key_Escape);
            else
                EXPECT_EQ(userinput::choosePopupItem(&menu, caption).toStdString(), "");
        });
    }
    void answerLineStyle(Shown& seen, int option)
    {
        whenModal<SensyuForm>([&seen, option](SensyuForm& d) {
            seen.open = true;
            seen.kind = d.GetSensyu();
            seen.width = d.GetWidth();
            seen.colour = d.GetColor();
            if (option >= 0) {
                platform::OptionButton& o = d.Option1(option);
                EXPECT_EQ(userinput::click(&o, Qt::LeftButton, {}, QPoint(6, o.height() / 2)).toStdString(), "");
            }
            d.close();
        });
    }
    // As answerLineStyle, with a colour cell clicked before the option.
    void answerLineStyle(int colourCell, int option)
    {
        whenModal<SensyuForm>([colourCell, option](SensyuForm& d) {
            platform::Label& cell = d.Label1(colourCell);
            EXPECT_EQ(userinput::click(&cell).toStdString(), "");
            platform::OptionButton& o = d.Option1(option);
            EXPECT_EQ(userinput::click(&o, Qt::LeftButton, {}, QPoint(6, o.height() / 2)).toStdString(), "");
            d.close();
        });
    }
    // What a panel of the main toolbar shows, read from its pixels: what
    // differs from the panel's own colour inside its border is drawn on it.
    struct Drawn {
        int rows = 0;          // rows with something drawn
        bool solid = false;    // the middle drawn row runs unbroken over most of the panel
        QColor colour;         // of the first pixel drawn in that row
    };
    static Drawn panelDrawing(QWidget* panel)
    {
        const QImage img = panel->grab().toImage();
        const QRgb back = img.pixel(3, 3);
        std::vector<int> rows;
        for (int y = 3; y < img.height() - 3; ++y)
            for (int x = 3; x < img.width() - 3; ++x)
                if (img.pixel(x, y) != back) {
                    rows.push_back(y);
                    break;
                }
        Drawn out;
        out.rows = int(rows.size());
        if (rows.empty())
            return out;
        const int y = rows[rows.size() / 2];
        int run = 0, longest = 0;
        for (int x = 3; x < img.width() - 3; ++x) {
            const bool drawn = img.pixel(x, y) != back;
            if (drawn && !out.colour.isValid())
                out.colour = QColor(img.pixel(x, y));
            run = drawn ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        out.solid = longest >= img.width() / 2;
        return out;
    }
    // The colour in the middle of the colour panel, and whether it is the
    // panel's own (the box is open).
    static QColor boxColour(QWidget* panel)
    {
        const QImage img = panel->grab().toImage();
        return QColor(img.pixel(img.width() / 2, img.height() / 2));
    }
    static QColor panelColour(QWidget* panel) { return QColor(panel->grab().toImage().pixel(3, 3)); }
    // Whether a dark border closes the colour panel's box on all four sides:
    // from the middle outwards, a dark pixel before the panel's own edge.
    static bool boxClosed(QWidget* panel)
    {
        const QImage img = panel->grab().toImage();
        const int cx = img.width() / 2, cy = img.height() / 2;
        auto darkOn = [&](int dx, int dy) {
            for (int x = cx, y = cy; x >= 2 && y >= 2 && x < img.width() - 2 && y < img.height() - 2; x += dx, y += dy)
                if (qGray(img.pixel(x, y)) < 60)
                    return true;
            return false;
        };
        return darkOn(1, 0) && darkOn(-1, 0) && darkOn(0, 1) && darkOn(0, -1);
    }
    static bool reddish(const QColor& c) { return c.red() > 150 && c.green() < 60 && c.blue() < 60; }
    static bool bluish(const QColor& c) { return c.blue() > 150 && c.red() < 60 && c.green() < 60; }
};

TEST_F(SheetDblClick, NothingWithNoneOrTwoSelected)
{
    AddLineElement({0, 0}, {2000, 0}, 1, 0xFF, 2);
    AddLineElement({0, 1000}, {2000, 1000}, 1, 0xFF, 2);
    // A dialog shown here would wait for an answer that never comes. On
    // empty paper nothing gets selected (on a line the first click would
    // select it).
    dblClick(1000, 5000);
    SelectAllElements(page);
    dblClick(1000, 0);
    EXPECT_FALSE(SensyuForm::existing() && SensyuForm::existing()->isVisible());
    EXPECT_FALSE(HasUndoPart());
    EXPECT_EQ(line(0).Style, 2);
}

TEST_F(SheetDblClick, LineOpensThePresetDialogAndTheAnswerIsOneUndoStep)
{
    AddLineElement({0, 0}, {2000, 0}, 0, 0x0000FF, 2);
    SetElementSelected(0, 1);
    Shown seen;
    answerLineStyle(seen, 0);   // the solid kind
    dblClick(1000, 0);
    ASSERT_TRUE(seen.open);
    EXPECT_EQ(seen.kind, 2);
    EXPECT_EQ(seen.width, 0);
    EXPECT_EQ(seen.colour, 0x0000FF);
    EXPECT_EQ(line(0).Style, 0);
    EXPECT_EQ(line(0).Width, 0);
    EXPECT_EQ(line(0).Color, 0x0000FF);
    undo();
    EXPECT_EQ(line(0).Style, 2);

    // A width preset shows on its own option.
    gCadLine[entry(0).Record].Width = 4;
    answerLineStyle(seen, -1);
    dblClick(1000, 0);
    EXPECT_EQ(seen.width, 4);
    EXPECT_EQ(line(0).Width, 4);
}

TEST_F(SheetDblClick, FilledPolygonTakesTheChosenColourAndCancelChangesNothing)
{
    addSelectedTriangle(0x00FF00, 3);
    ui->pushColorAnswer({false, 0});
    dblClick(1000, 0);
    EXPECT_EQ(gCadPoly[entry(0).Record].FillColor, 0x00FF00);
    EXPECT_FALSE(HasUndoPart());

    ui->pushColorAnswer({true, 0x123456});
    dblClick(1000, 0);
    EXPECT_EQ(gCadPoly[entry(0).Record].FillColor, 0x123456);
    EXPECT_EQ(form().CurFillOn, -1);
    undo();
    EXPECT_EQ(gCadPoly[entry(0).Record].FillColor, 0x00FF00);
}

TEST_F(SheetDblClick, FilledTwoPointPolylineIsStyledAsALine)
{
    vb::Array<PlanPoint> pts(0, 1);
    pts[0] = {0, 0};
    pts[1] = {2000, 0};
    AddPolylineElement(pts, 2, 0, 0x00FF00, 1, 2);
    SetElementSelected(0, 1);
    Shown seen;
    answerLineStyle(seen, -1);
    dblClick(1000, 0);
    EXPECT_TRUE(seen.open);
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::ColorDialog), 0);
}

TEST_F(SheetDblClick, OneUndoTakesBackATextEdit)
{
    CadFont font;
    AddTextElement({0, 0}, {1000, 400}, "old", font, 0, 0, 0);
    SetElementSelected(0, 1);
    whenModal<TextEditForm>([](TextEditForm& d) {
        d.Text1->plainTextEdit()->selectAll();
        QTest::keyClicks(d.Text1->plainTextEdit(), "new");
        EXPECT_EQ(userinput::click(&d.Command1(0)).toStdString(), "");
    });
    dblClick(500, 200);
    EXPECT_EQ(gCadText[entry(0).Record].Text, "new");
    undo();
    EXPECT_EQ(gCadText[entry(0).Record].Text, "old");
}

TEST_F(SheetDblClick, LinePanelSetsTheCurrentStyleAndTheSelection)
{
    CADForm& f = form();
    AddLineElement({0, 0}, {2000, 0}, 0, 0, 2);
    SetElementSelected(0, 1);
    Shown seen;
    answerLineStyle(seen, 7);   // "3pt"
    EXPECT_EQ(userinput::click(f.SSPanel2).toStdString(), "");
    ASSERT_TRUE(seen.open);
    EXPECT_EQ(f.CurLineWidth, 3);
    EXPECT_EQ(f.CurLineStyle, 0);
    EXPECT_EQ(line(0).Width, 3);
    EXPECT_TRUE(HasUndoPart());

    // A dashed kind has no width; the sample is drawn one pixel wide.
    ClearCurrentSelection();
    ResetUndoPart();
    answerLineStyle(seen, 2);
    EXPECT_EQ(userinput::click(f.SSPanel2).toStdString(), "");
    EXPECT_EQ(f.CurLineStyle, 2);
    EXPECT_EQ(f.CurLineWidth, 0);
    EXPECT_EQ(f.Line2->BorderWidth(), 1);
    EXPECT_FALSE(HasUndoPart());   // nothing selected, nothing to undo
    EXPECT_EQ(line(0).Width, 3);
}

TEST_F(SheetDblClick, FillMenuAppliesOnlyAChoice)
{
    CADForm& f = form();
    addSelectedTriangle(0x00FF00, 3);
    f.CurFillOn = -1;

    choosePopupItem(QString());   // Esc
    EXPECT_EQ(userinput::click(f.SSPanel15, Qt::RightButton).toStdString(), "");
    EXPECT_EQ(gCadPoly[entry(0).Record].Flags & 2, 2);
    EXPECT_FALSE(HasUndoPart());

    choosePopupItem(QStringLiteral("透明"));
    EXPECT_EQ(userinput::click(f.SSPanel15, Qt::RightButton).toStdString(), "");
    EXPECT_EQ(f.CurFillOn, 0);
    EXPECT_EQ(gCadPoly[entry(0).Record].Flags & 2, 0);
    undo();
    EXPECT_EQ(gCadPoly[entry(0).Record].Flags & 2, 2);
}

TEST_F(SheetDblClick, ColourChosenOnThePanelTurnsFillingOn)
{
    CADForm& f = form();
    addSelectedTriangle(0xFFFFFF, 1);
    f.CurFillOn = 0;
    ui->pushColorAnswer({false, 0});
    EXPECT_EQ(userinput::click(f.SSPanel15).toStdString(), "");
    EXPECT_EQ(f.CurFillOn, 0);
    EXPECT_FALSE(HasUndoPart());

    ui->pushColorAnswer({true, 0x0000FF});
    EXPECT_EQ(userinput::click(f.SSPanel15).toStdString(), "");
    EXPECT_EQ(f.CurFillOn, -1);
    EXPECT_EQ(f.CurFillColor, 0x0000FF);
    const CadPolyRec& p = gCadPoly[entry(0).Record];
    EXPECT_EQ(p.Flags & 2, 2);
    EXPECT_EQ(p.FillColor, 0x0000FF);
}

// The line-style panel draws the current line (colour, kind, width) and the
// colour panel a box filled with the fill colour while filling is on.
TEST_F(SheetDblClick, ThePanelsDrawTheCurrentLineStyleAndFill)
{
    CADForm& f = form();
    Drawn line = panelDrawing(f.SSPanel2);
    EXPECT_EQ(line.rows, 1) << "a thin black line at first";
    EXPECT_TRUE(line.solid);
    EXPECT_LT(line.colour.lightness(), 60);
    EXPECT_EQ(boxColour(f.SSPanel15), panelColour(f.SSPanel15)) << "no fill at first: the box is open";
    EXPECT_TRUE(boxClosed(f.SSPanel15)) << "the box's border shows on every side";

    answerLineStyle(1, 7);   // red, "3pt"
    EXPECT_EQ(userinput::click(f.SSPanel2).toStdString(), "");
    line = panelDrawing(f.SSPanel2);
    EXPECT_EQ(line.rows, 3);
    EXPECT_TRUE(line.solid);
    EXPECT_TRUE(reddish(line.colour)) << line.colour.name().toStdString();

    answerLineStyle(1, 1);   // a dashed kind: one pixel wide, broken
    EXPECT_EQ(userinput::click(f.SSPanel2).toStdString(), "");
    line = panelDrawing(f.SSPanel2);
    EXPECT_EQ(line.rows, 1);
    EXPECT_FALSE(line.solid);

    ui->pushColorAnswer({true, 0xFF0000});   // blue
    EXPECT_EQ(userinput::click(f.SSPanel15).toStdString(), "");
    EXPECT_TRUE(bluish(boxColour(f.SSPanel15))) << boxColour(f.SSPanel15).name().toStdString();
    EXPECT_TRUE(boxClosed(f.SSPanel15));

    choosePopupItem(QStringLiteral("透明"));
    EXPECT_EQ(userinput::click(f.SSPanel15, Qt::RightButton).toStdString(), "");
    EXPECT_EQ(boxColour(f.SSPanel15), panelColour(f.SSPanel15));
    choosePopupItem(QStringLiteral("塗りつぶし"));
    EXPECT_EQ(userinput::click(f.SSPanel15, Qt::RightButton).toStdString(), "");
    EXPECT_TRUE(bluish(boxColour(f.SSPanel15))) << "filling on again keeps the colour";
}

// Clicking a single line shows its style on the line-style panel; two
// selected lines leave the panel empty.
TEST_F(SheetDblClick, ASingleSelectedLineShowsItsStyleOnTheLinePanel)
{
    CADForm& f = form();
    AddLineElement({0, 0}, {2000, 0}, 3, 0x0000FF, 0);      // red, 3 points
    AddLineElement({0, 1000}, {2000, 1000}, 0, 0xFF0000, 2);  // blue, dotted
    clickAt(1000, 0);
    Drawn line = panelDrawing(f.SSPanel2);
    EXPECT_EQ(line.rows, 3);
    EXPECT_TRUE(line.solid);
    EXPECT_TRUE(reddish(line.colour)) << line.colour.name().toStdString();

    clickAt(1000, 1000);
    line = panelDrawing(f.SSPanel2);
    EXPECT_EQ(line.rows, 1);
    EXPECT_FALSE(line.solid);
    EXPECT_TRUE(bluish(line.colour)) << line.colour.name().toStdString();

    clickAt(1000, 0, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(panelDrawing(f.SSPanel2).rows, 0) << "two lines have no one style";
}

} // namespace
