// A light fixture of the shipped catalogue placed in a room: the night switch
// of the perspective window finds its light, and the floor under it is lit
// while the far floor stays dark.
#include "pers_form_fixture.h"

#include <QDir>
#include <QFile>

#include "elements/fittings/tategu_module.h"
#include "elements/fixtures/bihin_module.h"
#include "exchange/shape_files.h"
#include "model3d/builders/interior_model.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/render/point_lights.h"
#include "model3d/render/render_state.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/fitting_marks.h"
#include "model3d/store/shape_readers.h"
#include "model3d/store/texture_maps.h"
#include "model3d/support/test_house.h"
#include "plan/model/bihin_catalog.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/naikan_tables.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "platform/ui/comctl.h"
#include "support/user_input.h"

namespace {

int brightness(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); }

// The mean brightness of a small square of the picture.
int meanAt(const QImage& img, int cx, int cy)
{
    int sum = 0, n = 0;
    for (int y = cy - 3; y <= cy + 3; ++y)
        for (int x = cx - 3; x <= cx + 3; ++x)
            if (img.valid(x, y)) {
                sum += brightness(img.pixel(x, y));
                ++n;
            }
    return n ? sum / n : 0;
}

bool copyShipped(const QString& name, const QString& to)
{
    const QString target = to + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(target).path());
    return QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/") + name, target);
}

} // namespace

TEST_F(PersFormTest, CeilingLightOfTheCatalogueLightsItsRoomAtNight)
{
    // The catalogue as shipped, with the light's model, lamp picture and its
    // material attributes.
    for (const char* name : {"bihin.ini", "bihin.txt", "備品/照明/シーリングライト.tdd", "テクスチャ/照明/発光.bmp",
                             "テクスチャ/照明/発光.atd", "テクスチャ/照明/器具.bmp", "テクスチャ/照明/器具.atd"})
        ASSERT_TRUE(copyShipped(QString::fromUtf8(name), gDataFolder)) << name;
    // The readers are installed at start-up, before the catalogue is read.
    TDXModule::ScopedShapeReaders readers;
    TDXModule::InstallShapeReaders();
    FileIOModule::InitDrawingData();
    BihinModule::LoadBihinTxt();
    // The model as the build starts it: its first faces kept for the ground.
    TDModule::InitModel();
    plain = mapOf("plain.bmp", qRgb(200, 200, 200));
    const int16_t d = BihinModule::FindBihinDef(17);
    ASSERT_GE(d, 0);
    ASSERT_EQ(gBihinDef[d].HeightBase, 1);   // hung from the ceiling

    // A 6 m room; its floor as one slab, the light in its middle.
    TestHouse::room(1, -3000, -3000, 3000, 3000);
    int16_t room = -1;
    const int32_t floor = KaidanModule::GetFloorLevelAt({0, 0}, 1, 1, room, 0, 0, -1);
    ASSERT_GE(room, 0);
    quad({{-3000, floor, -3000}, {-3000, floor, 3000}, {3000, floor, 3000}, {3000, floor, -3000}});
    const int16_t n = TestHouse::element(1, ObjKind::Bihin, {{-250, -250}, {250, -250}}, 17);
    const int16_t r = gDrawNode[n].RecIndex;
    gBihinRec[r].Width = 500;
    gBihinRec[r].Depth = 500;
    gBihinSub[r] = 0;
    gNaikanBihin[r] = {gBihinDef[d].HeightBase, gBihinDef[d].HeightValue, gBihinDef[d].Height, QString()};
    const int32_t before = gTDFaceCount;
    Make3DModule::SetMarkOwner(n, 0);
    NaikanModule::MakeBihin3D(n, 1, -1);
    ASSERT_GT(gTDFaceCount, before) << "the light's model was read";

    PersForm& f = open();
    // Looking straight down on the room from above its middle.
    gTDViewPitch = 3.1415927 / 2;
    TDModule::SetCameraPosition(0, floor, 0);
    PersViewModule::SaveCurrentCamera(0);
    f.RenderNow();
    const QImage day = f.Picture2->Image().copy();

    EXPECT_USER_CLICK(f.Toolbar7->Buttons(QStringLiteral("night")).widget());
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty()) << ui->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(gLightCount, 1);
    EXPECT_NE(gPointLightsOn, 0);
    EXPECT_LT(gAmbientFactor, 0.5f);
    const QImage night = f.Picture2->Image();
    EXPECT_NE(night, day);
    // Beside the lamp against a corner of the room.
    const QPoint c = centre(f);
    const int nearLamp = meanAt(night, c.x() + night.width() / 8, c.y());
    const int corner = meanAt(night, c.x() + night.width() * 3 / 8, c.y() + night.height() * 3 / 8);
    EXPECT_GT(nearLamp, corner + 60) << nearLamp << " " << corner;
}

namespace {

// The mean colour of a small square of the picture.
QColor colourAt(const QImage& img, QPoint c)
{
    int r = 0, g = 0, b = 0, n = 0;
    for (int y = c.y() - 2; y <= c.y() + 2; ++y)
        for (int x = c.x() - 2; x <= c.x() + 2; ++x)
            if (img.valid(x, y)) {
                const QRgb p = img.pixel(x, y);
                r += qRed(p), g += qGreen(p), b += qBlue(p), ++n;
            }
    return n ? QColor(r / n, g / n, b / n) : QColor();
}

} // namespace

// A 4 m room of the plan with its walls, a lamp under its ceiling and a
// sliding window of blue glass in its front wall (y = -2000, 120 mm thick),
// the pane in both faces of the wall; a porch lamp may hang outside above it.
class LitRoomTest : public PersFormTest {
protected:
    void build(bool porchLamp)
    {
        FileIOModule::InitDrawingData();
        TDModule::InitModel();
        plain = mapOf("plain.bmp", qRgb(200, 200, 200));
        glass = mapOf("glass.bmp", qRgb(90, 120, 200));
        lamp = mapOf("lamp.bmp", qRgb(255, 255, 240));
        MapAttrRec& a = gTDMapAttr[lamp];
        a.flags = MAT_AREALIGHT;
        a.fade_distance = 1000;
        a.fade_power = 2;
        a.colorLevel = 5;
        TestHouse::room(1, -2000, -2000, 2000, 2000);
        const int16_t window = TestHouse::element(CommonETCModule::GetTateguListOfStorey(1), ObjKind::Tategu,
                                                  {{-600, -2000}, {600, -2000}});
        gTateguRec[gDrawNode[window].RecIndex].TypeCode = TateguModule::Hikichigai;

        const int32_t o = 2120;
        box(-o, 0, -o, o, 2400, o);   // the walls' outer faces and the roof
        // The inner faces, towards the room.
        quad({{-2000, 1, -2000}, {-2000, 1, 2000}, {2000, 1, 2000}, {2000, 1, -2000}});
        quad({{-2000, 2399, -2000}, {2000, 2399, -2000}, {2000, 2399, 2000}, {-2000, 2399, 2000}});
        quad({{-2000, 0, -2000}, {2000, 0, -2000}, {2000, 2400, -2000}, {-2000, 2400, -2000}});
        quad({{2000, 0, -2000}, {2000, 0, 2000}, {2000, 2400, 2000}, {2000, 2400, -2000}});
        quad({{2000, 0, 2000}, {-2000, 0, 2000}, {-2000, 2400, 2000}, {2000, 2400, 2000}});
        quad({{-2000, 0, 2000}, {-2000, 0, -2000}, {-2000, 2400, -2000}, {-2000, 2400, 2000}});
        // The window's glass, 1.2 m square round 1.2 m up, in front of each face.
        const int32_t outer = quad({{600, 600, -o - 1}, {-600, 600, -o - 1}, {-600, 1800, -o - 1}, {600, 1800, -o - 1}}, glass);
        const int32_t inner = quad({{-600, 600, -1999}, {600, 600, -1999}, {600, 1800, -1999}, {-600, 1800, -1999}}, glass);
        for (const int32_t f : {outer, inner})
            TDMarkModule::ApplyFaceMark(window, kOpeningMark, 0, f);
        // The room's lamp, and the porch lamp half a metre out above the window.
        quad({{-100, 2300, -100}, {100, 2300, -100}, {100, 2300, 100}, {-100, 2300, 100}}, lamp);
        if (porchLamp)
            quad({{-100, 2300, -o - 600}, {100, 2300, -o - 600}, {100, 2300, -o - 400}, {-100, 2300, -o - 400}}, lamp);
    }
    // The window seen straight on, at its own height: from the room, the eye
    // 1.5 m from its back wall, or from 6 m out.
    void lookAtWindow(PersForm& f, bool fromInside)
    {
        gTDViewPitch = 0;
        f.mYaw = fromInside ? 0 : 180;   // degrees: 0 looks along -y
        gTDViewAngle = f.mYaw * 3.1415927 / 180;
        // The eye stands this far back from the camera point.
        gTDEyeDistance = 1000;
        TDModule::SetCameraPosition(0, 1200, fromInside ? 500 : -7000);
        PersViewModule::SaveCurrentCamera(0);
        f.RenderNow();
    }
    int16_t glass = 0, lamp = 0;
};

// By day the lamps change nothing on the glass seen from outside: the
// window looks the same with the lights on as with them off.
TEST_F(LitRoomTest, ByDayTheLightsLeaveTheWindowAsItWas)
{
    build(false);
    PersForm& f = open();
    lookAtWindow(f, false);
    const QImage off = f.Picture2->Image().convertToFormat(QImage::Format_RGB32);
    clickKey(f.Toolbar7, "light");
    ASSERT_EQ(gLightCount, 1);
    ASSERT_NE(gPointLightsOn, 0);
    ASSERT_EQ(gAmbientFactor, 1.0f);
    const QImage on = f.Picture2->Image().convertToFormat(QImage::Format_RGB32);
    const QPoint c = centre(f);
    for (int y = c.y() - 20; y <= c.y() + 20; ++y)
        for (int x = c.x() - 20; x <= c.x() + 20; ++x)
            ASSERT_EQ(on.pixel(x, y), off.pixel(x, y)) << x << "," << y;
}

// At night with the lights on the window glows warm to someone outside;
// from inside the room the same glass stays blue, though the porch lamp
// shines on it from beyond.
TEST_F(LitRoomTest, TheWindowGlowsAtNightOnlyForAnEyeOutside)
{
    struct Case {
        const char* name;
        bool fromInside;
        bool warm;
    };
    build(true);
    PersForm& f = open();
    for (const Case c : {Case{"from the garden", false, true}, Case{"from the room", true, false}}) {
        SCOPED_TRACE(c.name);
        lookAtWindow(f, c.fromInside);
        if (gAmbientFactor > 0.5f)
            clickKey(f.Toolbar7, "night");
        ASSERT_EQ(gLightCount, 2);
        ASSERT_LT(gAmbientFactor, 0.5f);
        const QColor pane = colourAt(f.Picture2->Image(), centre(f));
        if (c.warm)
            EXPECT_GT(pane.red(), pane.blue() + 40) << pane.name().toStdString();
        else
            EXPECT_GT(pane.blue(), pane.red() + 40) << pane.name().toStdString();
        // Drawn on the calling thread alone, the picture is the same.
        const QImage pooled = f.Picture2->Image().convertToFormat(QImage::Format_RGB32);
        TDModule::SetRenderThreads(1);
        f.RenderNow();
        TDModule::SetRenderThreads(0);
        EXPECT_EQ(TDModule::LastRenderRuns(), 1);
        EXPECT_TRUE(f.Picture2->Image().convertToFormat(QImage::Format_RGB32) == pooled);
    }
}
