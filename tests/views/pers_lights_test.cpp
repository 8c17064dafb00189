// A light fixture of the shipped catalogue placed in a room: the night switch
// of the perspective window finds its light, and the floor under it is lit
// while the far floor stays dark.
#include "pers_form_fixture.h"

#include <QDir>
#include <QFile>

#include "elements/fixtures/bihin_module.h"
#include "exchange/shape_files.h"
#include "model3d/builders/interior_model.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/render/point_lights.h"
#include "model3d/render/render_state.h"
#include "model3d/store/shape_readers.h"
#include "model3d/support/test_house.h"
#include "plan/model/bihin_catalog.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/naikan_tables.h"
#include "plan/model/storey_levels.h"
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
