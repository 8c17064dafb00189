// The part picker shows a 3D part's top view: the upward faces' outlines as
// grey lines of the temporary part at 1:20, shared edges once. A door's or
// window's figure is its model's front view.
#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include "elements/fixtures/buhin_select_form.h"
#include "elements/fixtures/catalogue_fixture.h"
#include "exchange/shape_files.h"
#include "model3d/store/shape_readers.h"
#include "model3d/store/td_module.h"
#include "platform/ui/controls.h"
#include "platform/ui/filelists.h"
#include "sheets/document/cad_module.h"
#include "support/user_input.h"

namespace {

// Loads small models from text or files, has them drawn into a sheet part, and checks the lines
// the part then holds. The faces pass through the global model store, from which the drawing calls
// read them, so the store is emptied before a different model is loaded. The part is reached by
// its index and its lines are copied out for the checks. Scale, colour, style and the number of
// lines tell the two views apart and show which faces were drawn. The shipped figures are compared
// as whole files instead.
struct Line {
    int32_t x1, y1, x2, y2;
    int16_t width, style;
    int32_t colour;
};

// A part lists entries of several kinds, each with a type and an index into that kind's own table.
// This follows just the line entries into gCadLine and returns copies in the part's order, so the
// result stays valid when the document changes.
std::vector<Line> partLines(int16_t part)
{
    std::vector<Line> out;
    const CADModule::CadPartRec& p = CADModule::gCadPart[part];
    for (int32_t i = 0; i < p.Count; ++i) {
        const CADModule::CadElemRef& e = p.Elems[i];
        if (e.Type != CADModule::kCadEntryLine)
            continue;
        const CADModule::CadLineRec& l = CADModule::gCadLine[e.Record];
        out.push_back({l.x1, l.y1, l.x2, l.y2, l.Width, l.Style, l.Color});
    }
    return out;
}

class TopView : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        TDXModule::InstallShapeReaders();
    }
    void TearDown() override
    {
        BuhinSelectForm::unload();
        // Objects released with deleteLater would otherwise wait for an event loop that may not
        // run again in this test. Delivering the deletions here makes them happen before the model
        // and the base fixture are cleared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TDModule::InitModel();
        CatalogueTest::TearDown();
    }
    TDXModule::ScopedShapeReaders readers;
};

} // namespace

TEST_F(TopView, PickingATddPartDrawsItsTopViewNotTheDefaultBox)
{
    // A box 200 wide and 100 deep: its top, bottom and one side.
    put(QStringLiteral("外構部品/箱.tdd"),
        QStringLiteral("Head{\nMinVertex= 0 , 0 , 0 \n}\n"
                       "Face{\nVertexMax= 4 \nVertex= 0 , 50 , 0 \nVertex= 0 , 50 , 100 \nVertex= 200 , 50 , 100 \n"
                       "Vertex= 200 , 50 , 0 \nColorType=0\n}\n"
                       "Face{\nVertexMax= 4 \nVertex= 0 , 0 , 0 \nVertex= 200 , 0 , 0 \nVertex= 200 , 0 , 100 \n"
                       "Vertex= 0 , 0 , 100 \nColorType=0\n}\n"
                       "Face{\nVertexMax= 4 \nVertex= 0 , 0 , 0 \nVertex= 0 , 50 , 0 \nVertex= 200 , 50 , 0 \n"
                       "Vertex= 200 , 0 , 0 \nColorType=0\n}\n"));
    // Numbers in a vertex are x, height, y. The first face lies at height 50 and its corner order
    // points its normal up; the second points down and the third sideways, so only the first may
    // give lines.
    BuhinSelectForm& f = BuhinSelectForm::instance();
    f.load();
    f.SetMode(2, QString());
    f.show();
    // The click below needs a window that is on screen and laid out, or the item's rectangle could
    // not be relied on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    const QList<QListWidgetItem*> items = f.File1->findItems(QStringLiteral("箱.tdd"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to the
    // list itself. The helper returns a text that is empty on success, and comparing it with ""
    // prints the reason on failure.
    ASSERT_EQ(userinput::click(f.File1->viewport(), Qt::LeftButton, {}, f.File1->visualItemRect(items[0]).center())
                  .toStdString(),
              "");
    EXPECT_TRUE(f.Command1[0]->isEnabled());
    const int16_t part = f.BuhinLayer();
    ASSERT_GE(part, 0);
    EXPECT_FLOAT_EQ(CADModule::gCadPart[part].Scale, 0.05f);
    const std::vector<Line> lines = partLines(part);
    // Fatal, and exactly four: the top face's outline alone, with nothing from the bottom or the
    // side.
    ASSERT_EQ(lines.size(), 4u);
    int32_t longest = 0;
    for (const Line& l : lines) {
        EXPECT_EQ(l.colour, 0xC8C8C8);
        EXPECT_EQ(l.width, 0);
        EXPECT_EQ(l.style, 1);
        // Only the extent along x is measured, so the two edges that run along y count as 0 and
        // the 200 mm edges decide.
        longest = std::max(longest, std::abs(l.x2 - l.x1));
    }
    // 200 mm at 1:20 is 10 mm on the sheet, which makes 56.7 sheet units to the millimetre.
    EXPECT_EQ(longest, 567);   // 200 mm at 1:20
    EXPECT_EQ(gTDFaceCount, 4);   // the preview leaves the store empty
}

TEST_F(TopView, SharedEdgesOnceAndNoUpwardFacesNoLines)
{
    TDModule::InitModel();
    // Created at scale 1, so the 0.05 expected after drawing can only come from the drawing call.
    const int16_t part = CADModule::FindOrAddPart(QStringLiteral("top"), 1.0f);
    // Two upward squares side by side: 7 distinct edges.
    TDXModule::ReadTddFile("Face{\r\nVertexMax= 4 \r\nVertex=0,0,0\r\nVertex=0,0,100\r\nVertex=100,0,100\r\n"
                           "Vertex=100,0,0\r\nColorType=0\r\n}\r\n"
                           "Face{\r\nVertexMax= 4 \r\nVertex=100,0,0\r\nVertex=100,0,100\r\nVertex=200,0,100\r\n"
                           "Vertex=200,0,0\r\nColorType=0\r\n}\r\n",
                           0, TDVertex{}, 0.0f, 0, 0, 1, 1, 1);
    // Loaded faces start at index 4, the count an emptied store has. Plane[1] is the height part
    // of the normal; checking it first separates a wrong corner order from a fault in the drawing.
    ASSERT_GT(gTDFace[4].Plane[1], 0);
    TDXModule::DrawTopViewOnSheet(part);
    // Four edges each make 8, less the one at x = 100 that both squares have. They run along it in
    // opposite directions, so it has to be recognised whichever end comes first.
    EXPECT_EQ(partLines(part).size(), 7u);

    const int16_t other = CADModule::FindOrAddPart(QStringLiteral("down"), 1.0f);
    // Empties the faces but keeps the part just made; without it the two upward squares would be
    // drawn into the second part as well.
    TDModule::InitModel();
    TDXModule::ReadTddFile("Face{\r\nVertexMax= 3 \r\nVertex=0,0,0\r\nVertex=100,0,0\r\nVertex=0,0,100\r\n"
                           "ColorType=0\r\n}\r\n",
                           0, TDVertex{}, 0.0f, 0, 0, 1, 1, 1);
    // The order (0,0), (100,0), (0,100) in x and y turns the normal downwards, the reverse of the
    // squares above.
    ASSERT_LT(gTDFace[4].Plane[1], 0);
    TDXModule::DrawTopViewOnSheet(other);
    EXPECT_TRUE(partLines(other).empty());
    // The scale is set even when no face qualifies and the part stays empty.
    EXPECT_FLOAT_EQ(CADModule::gCadPart[other].Scale, 0.05f);
}

// A door's or window's figure: the faces turned to the front, seen from
// there, height upwards, black; shared edges once.
TEST(FrontView, ABoxShowsTheOutlineOfItsFrontFace)
{
    // These tests have no fixture, so they clear the sheet and model globals themselves, before
    // and after, to keep other tests' parts and faces out of the counts.
    CADModule::ResetSheetDocumentGlobals();
    TDModule::InitModel();
    // A box 200 wide, 100 high and 50 deep.
    TDXModule::ReadTddFile("Face{\r\nVertexMax= 4 \r\nVertex=0,0,0\r\nVertex=200,0,0\r\nVertex=200,100,0\r\n"
                           "Vertex=0,100,0\r\nColorType=0\r\n}\r\n"
                           "Face{\r\nVertexMax= 4 \r\nVertex=200,0,50\r\nVertex=0,0,50\r\nVertex=0,100,50\r\n"
                           "Vertex=200,100,50\r\nColorType=0\r\n}\r\n"
                           "Face{\r\nVertexMax= 4 \r\nVertex=0,100,0\r\nVertex=200,100,0\r\nVertex=200,100,50\r\n"
                           "Vertex=0,100,50\r\nColorType=0\r\n}\r\n",
                           0, TDVertex{}, 0.0f, 0, 0, 1, 1, 1);
    const int16_t part = CADModule::FindOrAddPart(QStringLiteral("front"), 1.0f);
    // The faces at y = 0 and y = 50 have opposite corner orders, so their normals point opposite
    // ways and just one of them is turned to the viewer.
    TDXModule::DrawFrontViewOnSheet(part);
    EXPECT_FLOAT_EQ(CADModule::gCadPart[part].Scale, 0.05f);
    const std::vector<Line> lines = partLines(part);
    ASSERT_EQ(lines.size(), 4u) << "one of the two upright faces, the top seen edge-on adds nothing";
    // Starting from the opposite extremes lets the first line set all four limits.
    int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
    for (const Line& l : lines) {
        EXPECT_EQ(l.colour, 0);
        EXPECT_EQ(l.style, 0);
        minX = std::min({minX, l.x1, l.x2});
        maxX = std::max({maxX, l.x1, l.x2});
        minY = std::min({minY, l.y1, l.y2});
        maxY = std::max({maxY, l.y1, l.y2});
    }
    // The range 0 to 567 also shows that x is not mirrored, which would give -567 to 0.
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(maxX, 567);    // 200 mm at 1:20
    // Heights go to negative sheet y. 100 mm is 5 mm at 1:20, and 5 * 56.7 = 283.5 comes out as
    // 284.
    EXPECT_EQ(minY, -284);   // 100 mm up
    EXPECT_EQ(maxY, 0);
    TDModule::InitModel();
    CADModule::ResetSheetDocumentGlobals();
}

// The figures that ship beside the door and window models are those models
// seen from the front: made again, they come out the same.
TEST(FrontView, TheShippedFittingFiguresAreTheirModelsSeenFromTheFront)
{
    CADModule::ResetSheetDocumentGlobals();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QDir shipped(QStringLiteral(VOZUR_SOURCE_DIR "/data/建具"));
    const QStringList models = shipped.entryList({QStringLiteral("*.tdd")}, QDir::Files);
    // Without this, a wrong folder or an empty one would pass with nothing compared.
    ASSERT_FALSE(models.isEmpty());
    for (const QString& model : models) {
        // completeBaseName drops only the last suffix, so a model name with dots in it still finds
        // the figure of the same name.
        const QString name = QFileInfo(model).completeBaseName() + QStringLiteral(".qsp");
        // The new figure goes to the temporary folder, so the shipped one is only ever read here.
        ASSERT_TRUE(TDXModule::WriteFrontViewPartFile(shipped.filePath(model), out.filePath(name)));
        QFile made(out.filePath(name)), checkedIn(shipped.filePath(name));
        ASSERT_TRUE(made.open(QIODevice::ReadOnly));
        ASSERT_TRUE(checkedIn.open(QIODevice::ReadOnly)) << name.toStdString() << " does not ship";
        // Whole files are compared byte for byte, so a change in the drawing or in the part file
        // format fails here until the shipped figures are made again.
        EXPECT_EQ(made.readAll(), checkedIn.readAll())
            << name.toStdString() << ": make it again with make_part_models --fitting-figures data";
    }
    CADModule::ResetSheetDocumentGlobals();
}
