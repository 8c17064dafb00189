// The sample house the launcher copies at the first run, opened as a user
// opens it: its rooms, fittings, stair, fixtures and roofs, the per-room
// estimate and the finish schedule from the shipped estimate master, the
// simple estimate, and the 3D model. The checked-in file is the output of
// the tool that makes it.
#include <array>
#include <optional>
#include <functional>

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QTimer>

#include "estimate/areas/kanni_form.h"
#include "estimate/areas/menseki_form.h"
#include "estimate/outline/sekkei_gaiyo_form.h"
#include "support/user_input.h"
#include "views/pers_form.h"
#include "estimate/finish/preview_heya_dat.h"
#include "estimate/modal_answer.h"
#include "print/preview/preview_vozur_form.h"
#include "model3d/render/face_picking.h"
#include "model3d/render/point_lights.h"
#include "model3d/render/render_state.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/fitting_marks.h"
#include "model3d/store/model_tables.h"
#include "elements/fittings/tategu_module.h"
#include "model3d/store/pers_view_module.h"
#include "elements/fixtures/bihin_module.h"
#include "plan/derived/perimeter.h"
#include "plan/model/bihin_catalog.h"
#include "plan/model/storey_levels.h"
#include "plan/polygons/polygon_offset.h"
#include "plan/model/design_outline.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/sheet_rows.h"
#include "platform/draw/printer.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/ui/menu.h"
#include "sample_plan_fixture.h"
#include "start_fixture.h"
#include "support/when_shown.h"
#include "support/menu_input.h"

using SamplePlan::count;

namespace {

double number(QString text)
{
    text.remove(QLatin1Char(',')).remove(QLatin1Char('\\')).remove(QStringLiteral("坪")).remove(QStringLiteral("㎡"));
    return text.toDouble();
}

class SamplePlanTest : public SamplePlanWindowTest {
protected:
    // The perspective window as the plan window's パース key opens it, shown
    // to `look` and closed after it.
    void inPerspective(const std::function<void(PersForm&)>& look)
    {
        bool shown = false;
        whenShown<PersForm>([&](PersForm& p) {
            shown = true;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&p));
            QCoreApplication::processEvents();
            look(p);
            p.close();
        });
        EXPECT_USER_CLICK(form->button(QStringLiteral("kPers")).widget());
        EXPECT_TRUE(shown);
    }
    // A key of the perspective window's top bar, clicked where it shows.
    static void clickTopKey(PersForm& p, const char* key)
    {
        EXPECT_USER_CLICK(p.Toolbar7->Buttons(QString::fromLatin1(key)).widget()) << key;
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(SamplePlanFileTest, TheCheckedInSampleIsTheToolsOutput)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("sample.qsz"));
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(VOZUR_SAMPLE_HOUSE_TOOL),
               {QCoreApplication::applicationDirPath() + QStringLiteral("/../data"), out});
    ASSERT_TRUE(tool.waitForFinished(300000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    QFile made(out), shipped(SamplePlan::kFile);
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    EXPECT_TRUE(made.readAll() == shipped.readAll())
        << "make the sample again: make_sample_house build/<config>/data data/program/物件/図面/サンプルプラン.qsz";
}

TEST_F(SamplePlanTest, OpensAsATwoStoreyHouseWithFittingsStairFixturesAndRoofs)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ドミラ2010 - サンプルプラン.qsz"));
    EXPECT_GE(count(1, 1, ObjKind::Room), 8);
    EXPECT_GE(count(2, 2, ObjKind::Room), 8);
    EXPECT_GE(count(4, 4, ObjKind::Tategu), 10);
    EXPECT_GE(count(5, 5, ObjKind::Tategu), 10);
    EXPECT_GE(count(1, 3, ObjKind::Kaidan), 1);
    EXPECT_GE(count(1, 3, ObjKind::Bihin), 7);
    EXPECT_GE(count(10, 10, ObjKind::YanePlane), 4);
    EXPECT_EQ(count(12, 12, ObjKind::Douma), 1);
    EXPECT_EQ(count(12, 12, ObjKind::RoofWind), 1);
    EXPECT_GE(count(11, 11, ObjKind::Site), 3);
    // Every room carries its kind's flag word, wall height and sheet.
    for (int16_t list = 1; list <= 2; ++list)
        for (int16_t i = Drawlinks[list].First; i != -1; i = gDrawNode[i].Next) {
            if (!IsKindOf(gDrawNode[i], ObjKind::Room))
                continue;
            const RoomRec& r = gRoomRec[gDrawNode[i].RecIndex];
            SCOPED_TRACE(r.RoomName.toStdString());
            EXPECT_NE(r.Flags, 0);
            EXPECT_GE(r.WallHeight, 2200);
            EXPECT_GT(r.SheetId, 0);
        }
}

TEST_F(SamplePlanTest, EveryRoomFittingAndFixtureHasASheetOfTheShippedMaster)
{
    // What the sheet display labels each element with: never "未知のシート".
    int named = 0;
    for (int16_t list = 1; list <= 6; ++list)
        for (int16_t i = Drawlinks[list].First; i != -1; i = gDrawNode[i].Next) {
            const DrawNode& d = gDrawNode[i];
            QString name;
            if (IsKindOf(d, ObjKind::Room)) {
                name = form->RoomSheetName(gRoomRec[d.RecIndex].SheetId);
            } else if (IsKindOf(d, ObjKind::Tategu)) {
                int16_t w = 0, h = 0;
                name = form->TateguSheetName(gTateguRec[d.RecIndex].SheetId, w, h);
            } else if (IsKindOf(d, ObjKind::Bihin)) {
                name = form->BihinSheetName(gBihinRec[d.RecIndex].SheetId);
            } else if (IsKindOf(d, ObjKind::Kaidan)) {
                name = form->BihinSheetName(gKaidanRec[d.RecIndex].SheetId);
            } else {
                continue;
            }
            EXPECT_FALSE(name.isEmpty()) << "list " << list << " node " << i;
            ++named;
        }
    EXPECT_GT(named, 60);
}

TEST_F(SamplePlanTest, PerRoomEstimateAndFinishScheduleAreFilledFromTheShippedMaster)
{
    PreviewHeyaDat& e = preview("mnuPrintHeyabetuMitumori");
    ASSERT_GE(e.EstimatePages.ubound(), 1);
    const EstimatePage& first = e.EstimatePages[0];
    ASSERT_GT(first.RoomCount, 0);
    const EstimateRoom& room = first.Rooms[0];
    EXPECT_GT(room.RowCount, 0);
    // The total is a plausible sum of the finishes of about a hundred square
    // metres of floor: millions of yen, not thousands.
    const QString total = e.TotalTexts[1];
    const double yen = QString(total).remove(QLatin1Char(',')).toDouble();
    EXPECT_GT(yen, 1'000'000) << total.toStdString();
    EXPECT_LT(yen, 20'000'000) << total.toStdString();
    e.unloadForm();
    QCoreApplication::processEvents();

    PreviewHeyaDat& s = preview("mnuPrintSiagehyou");
    ASSERT_GT(s.SchedulePages[0].RoomCount, 0);
    int finishes = 0;
    for (int i = 0; i < s.SchedulePages[0].RoomCount; ++i)
        for (int16_t n : s.SchedulePages[0].Rooms[i].FinishCounts)
            finishes += n;
    EXPECT_GT(finishes, 50);
}

TEST_F(SamplePlanTest, TheSimpleEstimatePricesTheDrawnFloorAreas)
{
    bool shown = false;
    whenShown<MensekiForm>([&](MensekiForm& m) {
        whenShown<KanniForm>([&](KanniForm& k) {
            shown = true;
            // 9 x 7 modules on two storeys (104.3 m², 31.6 坪): the 4.5-mat
            // 和室 (7.45 m², 2.25 坪) apart, the rest as other rooms.
            EXPECT_NEAR(number(k.ValuePanel[0]->Caption()), 2.25, 0.01) << k.ValuePanel[0]->Caption().toStdString();
            EXPECT_NEAR(number(k.ValuePanel[1]->Caption()), 29.3, 0.1) << k.ValuePanel[1]->Caption().toStdString();
            EXPECT_GT(number(k.ValuePanel[2]->Caption()), 10'000'000) << k.ValuePanel[2]->Caption().toStdString();
            EXPECT_USER_CLICK(&k.Command1(1));
        });
        EXPECT_USER_CLICK(&m.Command1(0));
    });
    EXPECT_USER_CLICK(form->button(QStringLiteral("kKanniSekisan")).widget());
    EXPECT_TRUE(shown);
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0) << ui->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
}

// The areas are the sample's own, as stored: the design outline shows them
// as it opens, before anything is computed. 9 x 7 modules of 910 mm on each
// storey are 8.19 x 6.37 m, 52.17 m², and the two storeys 104.34 m².
TEST_F(SamplePlanTest, TheDesignOutlineShowsTheStoredAreasOfTheHouse)
{
    QStringList shown;
    whenShown<SekkeiGaiyoForm>([&](SekkeiGaiyoForm& g) {
        QApplication::setActiveWindow(&g);
        for (int i = 6; i <= 10; ++i)
            shown << g.gaiyoText(i).Text();
        EXPECT_USER_CLICK(&g.Command1(1));
    });
    EXPECT_USER_CLICK(form->button(QStringLiteral("kGaiyou")).widget());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("52.17"), QStringLiteral("104.34"), QStringLiteral("52.17"),
                                  QStringLiteral("52.17"), QStringLiteral("0.00")}));
    EXPECT_EQ(SekkeiGaiyoForm::existing(), nullptr);
}

TEST_F(SamplePlanTest, ThePerspectiveKeyBuildsTheHouseWithItsRoofs)
{
    int32_t faces = 0;
    whenShown<PersForm>([&](PersForm& p) {
        faces = gTDFaceCount - gTDRenderFirst;
        p.close();
    });
    EXPECT_USER_CLICK(form->button(QStringLiteral("kPers")).widget());
    // Walls with their openings, windows with canopies, grilles and
    // shutters, roofs, dormer, stair, rooms inside, the fixtures' and
    // furniture's models, the lights, the site with its fence: some 2,100.
    EXPECT_GT(faces, 2000);
    // Every roof plane has its faces in the model.
    int planes = 0;
    for (int16_t i = Drawlinks[10].First; i != -1; i = gDrawNode[i].Next)
        if (IsKindOf(gDrawNode[i], ObjKind::YanePlane)) {
            ++planes;
            EXPECT_GE(gYaneRec[gDrawNode[i].RecIndex].Value4, gTDRenderFirst);
        }
    EXPECT_GE(planes, 4);
}

// Each fixture's model stands where its symbol is drawn: faces of its own,
// all inside the room it was placed in, between that storey's floors and
// ceilings; the ceiling lights hang from the ceiling.
TEST_F(SamplePlanTest, EveryFixtureModelStandsInTheRoomItWasPlacedIn)
{
    bool built = false;
    whenShown<PersForm>([&](PersForm& p) {
        built = true;
        p.close();
    });
    EXPECT_USER_CLICK(form->button(QStringLiteral("kPers")).widget());
    ASSERT_TRUE(built);
    int fixtures = 0;
    for (int16_t storey = 1; storey <= 2; ++storey)
        for (int16_t i = Drawlinks[storey].First; i != -1; i = gDrawNode[i].Next) {
            if (!IsKindOf(gDrawNode[i], ObjKind::Bihin))
                continue;
            const BihinDef* def = gBihinDef.find(BihinModule::FindBihinDef(gDrawNode[i].Code));
            ASSERT_NE(def, nullptr);
            SCOPED_TRACE(def->Name.toStdString());
            EXPECT_FALSE(def->FileName.isEmpty()) << "no model in the catalogue";
            PlanPoint c{};
            ASSERT_TRUE(BihinModule::GetObjectCenter(i, c));
            PlanRegion room;
            for (int16_t r = Drawlinks[storey].First; r != -1; r = gDrawNode[r].Next) {
                const DrawNode& d = gDrawNode[r];
                if (!IsKindOf(d, ObjKind::Room))
                    continue;
                const PlanRegion shape = PlanRegion::fromPolygon({d.Points.data(), std::size_t(d.PointCount)});
                if (shape.contains(c))
                    room = GaisyuModule::CreateOffsetPolygonRgn({d.Points.data(), std::size_t(d.PointCount)}, d.PointCount, -5);
            }
            ASSERT_FALSE(room.isNull()) << "centre " << c.x << "," << c.y << " in no room";
            const int32_t floor = CommonETCModule::GetStoreyBaseLevel(storey);
            int faces = 0;
            int32_t lowest = INT32_MAX;
            for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f) {
                const TDFace& face = gTDFace[f];
                if (face.Mark < 0 || !gFaceMarks.inRange(face.Mark) || gFaceMarks[face.Mark].owner != i)
                    continue;
                ++faces;
                for (int16_t k = 0; k < face.VertexMax; ++k) {
                    const TDVertex& v = gTDVertex[face.Vertex[k]];
                    lowest = std::min(lowest, v.Height);
                    EXPECT_TRUE(room.contains(v.X, v.Y)) << v.X << "," << v.Y;
                    EXPECT_GE(v.Height, floor - 150);   // a 玄関's floor lies 150 lower
                    EXPECT_LE(v.Height, floor + 3000);
                }
            }
            EXPECT_GE(faces, 6);
            if (gDrawNode[i].Code == 17)   // シーリングライト
                EXPECT_GE(lowest, floor + 2000);
            ++fixtures;
        }
    EXPECT_GE(fixtures, 25);
}

TEST_F(SamplePlanTest, ThePlanPageShowsBothStoreysWithTheirAreas)
{
    int shown = 0;
    ModalAnswer<PreviewVozurForm> answer({[&](PreviewVozurForm& f) {
        ++shown;
        EXPECT_EQ(f.PreviewMode, 0);
        EXPECT_EQ(f.KaiExist, 3) << "storeys 1 and 2";
        EXPECT_USER_CLICK(f.Toolbar1->Buttons(QStringLiteral("kMenseki")).widget());
        QCoreApplication::processEvents();
        EXPECT_EQ(f.MensekiShow, 1);
        EXPECT_GE(f.MensekiRowsShown, 3);
        f.close();
    }});
    choosePrintItem("mnuPrintHeimen");
    EXPECT_EQ(shown, 1);
    // 8.19 x 6.37 m on each storey.
    EXPECT_EQ(gGaiyou.Text[8], QStringLiteral("52.17"));
    EXPECT_EQ(gGaiyou.Text[9], QStringLiteral("52.17"));
}

// Looking at the house changes nothing in it: the build's generated roofs
// and walls are made again, and quitting afterwards asks nothing.
TEST_F(SamplePlanTest, LookingAtThePerspectiveLeavesTheDrawingUnchanged)
{
    inPerspective([](PersForm&) {});
    EXPECT_EQ(userinput::chooseMenuItem(form, form->mnu(QStringLiteral("mnuExit")).action()).toStdString(), "");
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty()) << ui->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(form->isLoaded());
}

namespace {

// The mean brightness of a box of the picture, its sides as shares of the
// picture's width and height.
double boxBrightness(const QImage& img, double left, double top, double right, double bottom)
{
    double sum = 0;
    int n = 0;
    for (int y = int(img.height() * top); y < int(img.height() * bottom); ++y)
        for (int x = int(img.width() * left); x < int(img.width() * right); ++x) {
            const QRgb c = img.pixel(x, y);
            sum += qRed(c) + qGreen(c) + qBlue(c);
            ++n;
        }
    return n ? sum / n / 3 : 0;
}

// How bright a box (left, top, right, bottom as shares) of one picture is
// against the same box of another.
double brightnessRatio(const QImage& img, const QImage& against, std::array<double, 4> box)
{
    const double b = boxBrightness(against, box[0], box[1], box[2], box[3]);
    return b > 0 ? boxBrightness(img, box[0], box[1], box[2], box[3]) / b : 0;
}

} // namespace

// The first interior view stands in the room at the middle of the house and
// looks across it: the ceiling above and the floor below, not one wall.
TEST_F(SamplePlanTest, TheFirstInteriorViewLooksAcrossTheRoom)
{
    QImage picture;
    TDViewSettings camera;
    inPerspective([&](PersForm& p) {
        clickTopKey(p, "naikan");
        picture = p.Picture2->Image().copy();
        camera = PersViewModule::GetPersViewCamera(0);
    });
    ASSERT_FALSE(picture.isNull());
    // At eye height inside the ＬＤＫ, off its walls.
    int16_t room = KaidanModule::FindRoomAt({camera.CameraX, camera.CameraY}, 1, -1, 0);
    ASSERT_GE(room, 0) << camera.CameraX << "," << camera.CameraY;
    EXPECT_EQ(gRoomRec[gDrawNode[room].RecIndex].RoomName, QStringLiteral("ＬＤＫ"));
    EXPECT_EQ(camera.CameraHeight, 1605);
    // The pale ceiling over the top of the picture, the darker floor under it.
    const double ceiling = boxBrightness(picture, 1.0 / 3, 0.0, 2.0 / 3, 0.15);
    const double floor = boxBrightness(picture, 1.0 / 3, 0.85, 2.0 / 3, 1.0);
    EXPECT_GT(ceiling, floor + 60) << ceiling << " " << floor;
}

namespace {

// Where a world point (x, height, y) falls in the picture just drawn, at
// least `margin` pixels inside it.
std::optional<QPoint> screenPoint(const QImage& img, double wx, double wh, double wy, int margin = 1)
{
    const double dx = wx - gTDCameraX, dh = wh - gTDCameraHeight, dy = wy - gTDCameraY;
    const double X = dx * gTDCosYaw + dy * gTDSinYaw;
    const double Y = dx * gTDSinPitch * gTDSinYaw + dh * gTDCosPitch - dy * gTDSinPitch * gTDCosYaw;
    const double Z = dx * gTDCosPitch * gTDSinYaw - dh * gTDSinPitch - dy * gTDCosPitch * gTDCosYaw;
    const double d = Z + gTDEyeDistance;
    if (d < 500)
        return std::nullopt;
    const int x = int(std::lround(gTDScreenCenterX + X * gTDViewScale / d - 0.5));
    const int y = int(std::lround(gTDScreenCenterY - Y * gTDViewScale / d - 0.5));
    if (x < margin || y < margin || x >= img.width() - margin || y >= img.height() - margin)
        return std::nullopt;
    return QPoint(x, y);
}

// Where the centres of the lights fall in the picture just drawn, with the
// mean brightness of a 3 x 3 square there.
std::vector<double> lampBrightness(const QImage& img)
{
    std::vector<double> out;
    for (int32_t k = 0; k < gLightCount; ++k) {
        const LightRec& L = gLightTbl[k];
        const auto at = screenPoint(img, L.x, L.height, L.y);
        if (!at)
            continue;
        double sum = 0;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                const QRgb c = img.pixel(at->x() + i, at->y() + j);
                sum += qRed(c) + qGreen(c) + qBlue(c);
            }
        out.push_back(sum / 27);
    }
    return out;
}

struct Colour {
    double red = 0, green = 0, blue = 0;
    double brightness() const { return (red + green + blue) / 3; }
};

// The mean colour of the middle half of every sliding window without a
// grille that the picture just drawn shows from outside, found where its
// opening face falls.
std::vector<Colour> windowColours(const QImage& img)
{
    std::vector<Colour> out;
    for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f) {
        const TDFace& F = gTDFace[f];
        const FaceMarkRec* m = gFaceMarks.find(F.Mark);
        if (!m || m->inUse == 0 || m->markType != kOpeningMark || !IsKindOf(gDrawNode[m->owner], ObjKind::Tategu))
            continue;
        const TateguRec& r = gTateguRec[gDrawNode[m->owner].RecIndex];
        if (r.TypeCode != TateguModule::Hikichigai || (r.Options & TateguModule::kFlagKousi) != 0)
            continue;
        QRect box;
        double centre[3] = {0, 0, 0};
        bool seen = F.VertexMax > 2;
        for (int32_t j = 0; j < F.VertexMax && seen; ++j) {
            const TDVertex& v = gTDVertex[F.Vertex[j]];
            centre[0] += double(v.X) / F.VertexMax;
            centre[1] += double(v.Height) / F.VertexMax;
            centre[2] += double(v.Y) / F.VertexMax;
            const auto at = screenPoint(img, v.X, v.Height, v.Y);
            seen = at.has_value();
            if (at)
                box = box.isNull() ? QRect(*at, *at) : box.united(QRect(*at, *at));
        }
        // Seen: the face the view shows at its centre.
        const auto mid = screenPoint(img, centre[0], centre[1], centre[2]);
        if (!seen || !mid || TDModule::PickFaceAt(int16_t(mid->x()), int16_t(mid->y())) != f || box.width() < 20
            || box.height() < 20)
            continue;
        const QRect middle = box.adjusted(box.width() / 4, box.height() / 4, -box.width() / 4, -box.height() / 4);
        Colour c;
        int n = 0;
        for (int y = middle.top(); y <= middle.bottom(); ++y)
            for (int x = middle.left(); x <= middle.right(); ++x) {
                const QRgb p = img.pixel(x, y);
                c.red += qRed(p), c.green += qGreen(p), c.blue += qBlue(p);
                ++n;
            }
        c.red /= n, c.green /= n, c.blue /= n;
        out.push_back(c);
    }
    return out;
}

} // namespace

// Night darkens the sky and takes the daylight on the house down, not to
// black; inside, the lamps keep their colour and light the room.
TEST_F(SamplePlanTest, AtNightTheSkyDarkensTheHouseDimsAndTheLampsGlow)
{
    QImage day, night, inside;
    std::vector<double> lamps;
    inPerspective([&](PersForm& p) {
        day = p.Picture2->Image().copy();
        clickTopKey(p, "night");
        night = p.Picture2->Image().copy();
        clickTopKey(p, "naikan");
        inside = p.Picture2->Image().copy();
        lamps = lampBrightness(inside);
    });
    ASSERT_FALSE(night.isNull());
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty()) << ui->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    // The sky over the roof.
    EXPECT_LT(brightnessRatio(night, day, {0.0, 0.0, 1.0, 0.05}), 0.5);
    // The siding between the storeys: dimmer, still seen.
    const double wall = brightnessRatio(night, day, {0.4, 0.45, 0.6, 0.52});
    EXPECT_LT(wall, 0.6);
    EXPECT_GT(wall, 0.2);
    // The ＬＤＫ's ceiling light is in the first interior view.
    ASSERT_FALSE(lamps.empty());
    for (double b : lamps)
        EXPECT_GT(b, 200) << "a lamp gone dark";
}

// Switching the lights on by day adds the lamps to the daylight: the room
// keeps its ceiling.
TEST_F(SamplePlanTest, LightsOnByDayAddToTheDaylight)
{
    QImage day, lit;
    inPerspective([&](PersForm& p) {
        clickTopKey(p, "naikan");
        day = p.Picture2->Image().copy();
        clickTopKey(p, "light");
        lit = p.Picture2->Image().copy();
    });
    ASSERT_FALSE(lit.isNull());
    EXPECT_NE(lit, day);
    EXPECT_GT(brightnessRatio(lit, day, {0.0, 0.0, 1.0, 0.12}), 0.95) << "the ceiling";
    EXPECT_GT(brightnessRatio(lit, day, {0.0, 0.0, 1.0, 1.0}), 0.95) << "the room";
}

// Outside at night with the lamps on, the windows of the lit rooms glow warm
// against the dark siding; by day, and at night with the lamps off, the glass
// keeps its own cool colour.
TEST_F(SamplePlanTest, AtNightTheWindowsOfLitRoomsGlow)
{
    struct Step {
        const char* key;   // the top-bar key clicked before the picture
        const char* seen;
        bool glow;
    };
    const Step steps[] = {
        {nullptr, "by day", false},
        {"light", "by day with the lamps on", false},
        {"night", "at night with the lamps on", true},
        {"light", "at night with the lamps off", false},
    };
    inPerspective([&](PersForm& p) {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.seen);
            if (step.key)
                clickTopKey(p, step.key);
            const QImage picture = p.Picture2->Image().copy();
            const std::vector<Colour> windows = windowColours(picture);
            ASSERT_GE(windows.size(), 2u);
            const double wall = boxBrightness(picture, 0.4, 0.45, 0.6, 0.52);
            for (const Colour& c : windows) {
                if (step.glow) {
                    EXPECT_GT(c.red, c.blue + 60) << c.red << " " << c.blue;
                    EXPECT_GT(c.brightness(), 150);
                    EXPECT_GT(c.brightness(), 2.5 * wall) << c.brightness() << " " << wall;
                } else {
                    EXPECT_GE(c.blue, c.red) << c.red << " " << c.blue;
                }
            }
            if (step.glow) {
                // One thread draws the glow as all of them do.
                TDModule::SetRenderThreads(1);
                p.RenderNow();
                TDModule::SetRenderThreads(0);
                EXPECT_EQ(p.Picture2->Image(), picture);
            }
        }
    });
}
