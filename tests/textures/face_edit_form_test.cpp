// The face texture editor on a 4000 x 1000 mm wall with a 256 x 128 texture
// of 2000 x 1000 mm: fit modes, magnification boxes, OK storing the face.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include "model3d/store/face_building.h"
#include "model3d/store/model_access.h"
#include "model3d/store/store_fixture.h"
#include "model3d/store/texture_maps.h"
#include "model3d/store/face_marks.h"
#include "plan/model/object_store.h"
#include "platform/io/ini.h"
#include "platform/ui/controls.h"
#include "program/program_globals.h"
#include "textures/face_edit_form.h"
#include "support/menu_input.h"
#include "support/user_input.h"

namespace {

// Each test gets a store with one wall face and the editor set up on it, not yet shown. The editor
// works on a copy, EditPlane(), and gTDFace takes the result when OK is pressed; tests therefore
// check the copy after a click and the global face after a modal run. Tests that click must show
// the window first, by showForm(), show() or showModal(), while some others work on the hidden
// form.
class FaceEditTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        TDModule::InitModel();
        QImage img(256, 128, QImage::Format_RGB32);
        img.fill(qRgb(10, 120, 30));
        img.setPixel(0, 0, qRgb(0, 0, 0));
        ASSERT_TRUE(img.save(path("tex.bmp"), "BMP"));
        map = TDModule::RegisterTextureMap(QStringLiteral("tex.bmp"), QString(), 0);
        TextureMapRec r = TDModule::GetTextureMap(map);
        r.sizeKnown = 1;
        r.sizeX = 2000;
        r.sizeY = 1000;
        // Starts as -1 so that the OK test can see the check box turn it to 0.
        r.transe = -1;
        TDModule::SetTextureMapRecord(map, r);
        // The 3 is the highest index, not the count: p holds four corners.
        vb::Array<TDVertex> p(3);
        p[0] = {0, 0, 0};
        p[1] = {4000, 0, 0};
        p[2] = {4000, 1000, 0};
        p[3] = {0, 1000, 0};
        face = TDModule::AddQuadFace(p, 0, 1, 2, 3, map, 0);
        // Scales are millimetres per texel times 32768: 2000 / 256 = 7.8125, so S is 256000. The
        // height gives the same figure (1000 / 128), so one S serves both axes and means
        // magnification 1.
        S = int32_t(std::nearbyint(2000.0 / 256 * 32768));
        gTDFace[face].TextureScaleU = gTDFace[face].TextureScaleV = S;
        vertices = gTDVertexCount;
        form = &FaceEditForm::instance();
        form->SetupPlane(face);
    }
    void TearDown() override
    {
        FaceEditForm::unload();
        StoreTest::TearDown();
    }
    // The editor as its callers open it, with the face set up.
    void showForm()
    {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    }
    // An option button clicked on its box, by position on the window.
    void click(int option)
    {
        EXPECT_EQ(userinput::click(form->Option1[option], Qt::LeftButton, {}, QPoint(5, 5)).toStdString(), "")
            << "option " << option;
    }
    void type(int box, const QString& text)
    {
        // Clearing goes through setText and the characters through key presses into the inner line
        // edit. An empty text sends no keys, so clearing alone must update the form.
        form->Text1[box]->setText(QString());
        QTest::keyClicks(form->Text1[box]->findChild<QLineEdit*>(), text);
    }
    int16_t map = 0;
    int32_t face = 0, S = 0, vertices = 0;
    FaceEditForm* form = nullptr;
};

// At magnification 1 the 1000 mm texture is exactly as high as the wall, which is why the height
// fit is recognised without a click.
TEST_F(FaceEditTest, SetUpProjectsTheWallAndShowsTheMagnification)
{
    EXPECT_FLOAT_EQ(form->AxisCos(), 1);
    EXPECT_FLOAT_EQ(form->AxisSin(), 0);
    EXPECT_EQ(form->Text1[0]->Text(), QStringLiteral("1."));
    EXPECT_EQ(form->Text1[1]->Text(), QStringLiteral("1."));
    EXPECT_EQ(form->Label4->text(), QStringLiteral("X=2000mm  Y=1000mm"));
    EXPECT_EQ(form->FitMode(), 1);   // the height is fitted, su == sv
    EXPECT_TRUE(form->Label3->isVisibleTo(form));   // no face mark
}

TEST_F(FaceEditTest, FitModesSetScalesAndOffsets)
{
    showForm();
    // Fitting a 2000 mm texture to the width of 4000 mm doubles the scale, and V follows U to keep
    // the proportions.
    click(2);
    EXPECT_EQ(form->EditPlane().TextureScaleU, 2 * S);
    EXPECT_EQ(form->EditPlane().TextureScaleV, 2 * S);
    EXPECT_EQ(form->EditPlane().TextureOffsetU, 0);
    EXPECT_EQ(form->Command2->text(), QStringLiteral("Xﾌｨｯﾄの倍率"));
    EXPECT_USER_CLICK(form->Command2);
    EXPECT_EQ(form->Text1[0]->Text(), QStringLiteral("2."));
    EXPECT_EQ(form->Text1[1]->Text(), QStringLiteral("2."));
    click(1);
    EXPECT_EQ(form->EditPlane().TextureScaleU, S);
    EXPECT_EQ(form->EditPlane().TextureOffsetV, 1000);
    // Each axis is fitted by itself: 4000 / 2000 = 2 for U, 1000 / 1000 = 1 for V, so the texture
    // is stretched.
    click(3);
    EXPECT_EQ(form->EditPlane().TextureScaleU, 2 * S);
    EXPECT_EQ(form->EditPlane().TextureScaleV, S);
    // Reset: the real size, detected as Y fit.
    EXPECT_USER_CLICK(form->Command3);
    EXPECT_EQ(form->EditPlane().TextureScaleU, S);
    EXPECT_EQ(form->FitMode(), 1);
}

// Choosing a texture passes the fit mode on through the hidden mode list
// too, whose fit keeps the texture axis's start: the offsets become
// (-OriginX, extY - OriginY) on the first choice.
TEST_F(FaceEditTest, ChoosingATextureInFitModeAppliesTheHiddenListsRule)
{
    QImage small(64, 32, QImage::Format_RGB32);
    small.fill(Qt::blue);
    ASSERT_TRUE(small.save(path("tex2.bmp"), "BMP"));
    const int16_t other = TDModule::RegisterTextureMap(QStringLiteral("tex2.bmp"), QString(), 0);
    // Offsets other than 0 give the face an origin away from 0. Without that, the 0 set by the
    // plain click and the -OriginX set through the hidden list would be the same number, and the
    // test could not tell the two rules apart.
    gTDFace[face].TextureOffsetU = 300;
    gTDFace[face].TextureOffsetV = 200;
    form->SetupPlane(face);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    ASSERT_NE(form->OriginX(), 0);
    click(3);
    EXPECT_EQ(form->EditPlane().TextureOffsetU, 0);
    // The list is in name order, so the row is found by the texture index kept as item data.
    int row = -1;
    for (int i = 0; i < form->List1->ListCount(); ++i)
        if (form->List1->ItemData(i) == other)
            row = i;
    ASSERT_GE(row, 0);
    // Scrolling comes first, because the item's rectangle is relative to the visible part of the
    // list.
    form->List1->scrollToItem(form->List1->item(row));
    const QRect r = form->List1->visualItemRect(form->List1->item(row));
    EXPECT_EQ(userinput::click(form->List1->viewport(), Qt::LeftButton, {}, r.center()).toStdString(), "");
    EXPECT_EQ(userinput::doubleClick(form->List1->viewport(), Qt::LeftButton, {}, r.center()).toStdString(), "");
    ASSERT_EQ(form->EditPlane().Texture, other);
    EXPECT_EQ(form->Combo1->ListIndex(), 3);
    EXPECT_EQ(form->EditPlane().TextureOffsetU, -form->OriginX());
    EXPECT_EQ(form->EditPlane().TextureOffsetV, 1000 - form->OriginY());
    // The texture's own size then wins: 4 mm per texel, magnification 1.
    EXPECT_EQ(form->EditPlane().TextureScaleU, 131072);
    // 64 x 32 texels at 4 mm make 256 x 128 mm, which fits neither side of the wall, so no fit
    // mode is recognised.
    EXPECT_EQ(form->FitMode(), 0);
}

// The list shows the names in order whatever order the textures were loaded
// in; a double-click on a name applies that texture.
TEST_F(FaceEditTest, DoubleClickOnAnUnselectedNameAppliesThatTexture)
{
    std::vector<std::pair<QString, int16_t>> maps;
    for (const char* name : {"b.bmp", "a.bmp"}) {
        QImage img(64, 32, QImage::Format_RGB32);
        img.fill(Qt::blue);
        ASSERT_TRUE(img.save(path(name), "BMP"));
        maps.emplace_back(QString::fromLatin1(name),
                          TDModule::RegisterTextureMap(QString::fromLatin1(name), QString(), 0));
    }
    form->SetupPlane(face);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    const auto rowOf = [&](const QString& name) {
        for (int i = 0; i < form->List1->ListCount(); ++i)
            if (form->List1->List(i) == name)
                return i;
        return -1;
    };
    ASSERT_GE(rowOf(QStringLiteral("a.bmp")), 0);
    EXPECT_LT(rowOf(QStringLiteral("a.bmp")), rowOf(QStringLiteral("b.bmp")));
    EXPECT_LT(rowOf(QStringLiteral("b.bmp")), rowOf(QStringLiteral("tex.bmp")));
    EXPECT_EQ(form->List1->ListIndex(), rowOf(QStringLiteral("tex.bmp")));
    for (const auto& [name, want] : maps) {
        const int row = rowOf(name);
        ASSERT_GE(row, 0) << name.toStdString();
        const QRect r = form->List1->visualItemRect(form->List1->item(row));
        EXPECT_EQ(userinput::doubleClick(form->List1->viewport(), Qt::LeftButton, {}, r.center()), QString());
        EXPECT_EQ(form->EditPlane().Texture, want) << name.toStdString();
    }
}

// "m" draws the texture's levels at the picture's corner, each smaller one
// over the last, down to the level before the ring's end.
TEST_F(FaceEditTest, MKeyDrawsTheTexturesLevels)
{
    const QRgb colours[2] = {qRgb(250, 0, 0), qRgb(0, 0, 250)};
    int16_t levels[2];
    for (int i = 0; i < 2; ++i) {
        QImage img(8 >> i, 8 >> i, QImage::Format_RGB32);
        img.fill(colours[i]);
        ASSERT_TRUE(img.save(path(i == 0 ? "l1.bmp" : "l2.bmp"), "BMP"));
        levels[i] = TDModule::RegisterTextureMap(QString::fromLatin1(i == 0 ? "l1.bmp" : "l2.bmp"), QString(), 1);
    }
    // The smaller links run map, l1, l2 and back to map; the larger links run the other way, (i +
    // 2) % 3 being one step back. Drawing stops before l2, whose next smaller level is map again.
    const int16_t ring[3] = {map, levels[0], levels[1]};
    for (int i = 0; i < 3; ++i) {
        TextureMapRec r = TDModule::GetTextureMap(ring[i]);
        r.nextSmaller = ring[(i + 1) % 3];
        r.nextLarger = ring[(i + 2) % 3];
        TDModule::SetTextureMapRecord(ring[i], r);
    }
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    const QImage before = form->Picture1->image.copy();
    QTest::keyClick(form, Qt::Key_M, Qt::NoModifier);
    const QImage& after = form->Picture1->image;
    // Were the 4 x 4 level drawn too, this pixel would be blue. The second point lies beyond 8 x 8
    // but inside the 256 x 128 texture, the third below the texture at row 300.
    EXPECT_EQ(after.pixel(1, 1), colours[0]) << "the 8 x 8 level is drawn last";
    EXPECT_EQ(after.pixel(20, 3), qRgb(10, 120, 30)) << "over the texture itself";
    EXPECT_EQ(after.pixel(100, 300), before.pixel(100, 300)) << "nothing redrawn";
}

// In debug mode the picture carries the face's data in magenta and each
// outline point its mark; without it no text is printed.
TEST_F(FaceEditTest, DebugModePrintsTheFaceData)
{
    // Both globals are changed below and put back before the first ASSERT, which could otherwise
    // leave the test early with them altered.
    const vb::Array<DrawNode> nodes = gDrawNode;
    const int16_t debug = gDebug;
    gDrawNode.redim(4);
    gDrawNode[2].Kind = 3 | 0x20;   // a wall; the mask drops bit 0x20
    const int32_t mark = TDMarkModule::AllocMark();
    gFaceMarks[mark].inUse = -1;
    // The owner indexes gDrawNode, which is how the lines get from the face's mark to the wall
    // text: Kind 0x23 without 0x20 is 3.
    gFaceMarks[mark].owner = 2;
    gFaceMarks[mark].markType = 12;
    gTDFace[face].Mark = mark;
    auto magenta = [&] {
        const QImage& img = form->Picture1->image;
        int count = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                count += (img.pixel(x, y) & 0xFFFFFF) == 0xFF00FFu;
        return count;
    };
    // Off comes first, so that no text from the debug run can be left in the picture when its
    // absence is checked. SetupPlane runs again after each change so that the picture is drawn
    // with the new setting.
    for (int16_t on : {0, -1}) {
        gDebug = on;
        form->SetupPlane(face);
        EXPECT_EQ(magenta() > 0, on != 0) << on;
    }
    const QStringList lines = form->DebugLines();
    gDebug = debug;
    gDrawNode = nodes;
    ASSERT_GE(lines.size(), 17);
    EXPECT_EQ(lines[0], QStringLiteral("面番号=") + QString::number(face));
    EXPECT_EQ(lines[1], QStringLiteral("-座標マップ"));
    EXPECT_EQ(lines[9], QStringLiteral("MARK=") + QString::number(mark));
    EXPECT_EQ(lines.mid(10, 7), (QStringList{QStringLiteral("TY=12"), QStringLiteral("dp=2"), QStringLiteral("壁"),
                                             QStringLiteral("id=") + QString::number(mark),
                                             QStringLiteral("useFlag=True"), QStringLiteral("flag=0"),
                                             QString(20, QLatin1Char('-'))}));
}

TEST_F(FaceEditTest, MagnificationTextsEnableOrDisableOk)
{
    // Of these, 999 and 1.5 are accepted, while 999.5 is already too large. The last case shows
    // that OK comes back after a run of refused texts.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {{"999", true}, {"999.5", false}, {"-1000", false}, {"abc", false}, {"", false}, {"0", false}, {"1.5", true}};
    showForm();
    for (const auto& c : cases) {
        type(0, QString::fromLatin1(c.text));
        EXPECT_EQ(form->SSCommand1->isEnabled(), c.ok) << c.text;
    }
    // Option 0 takes the scale from the boxes: 0.5 * 256000 = 128000.
    type(0, QStringLiteral("0.5"));
    click(0);
    EXPECT_EQ(form->EditPlane().TextureScaleU, int32_t(std::nearbyint(0.5 * 2000.0 / 256 * 32768)));
}

TEST_F(FaceEditTest, OkStoresTheFaceAndTheColourKey)
{
    // Queued before showModal(), which does not return until the window closes; the clicks run
    // inside its event loop.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(userinput::click(form->Check1, Qt::LeftButton, {}, QPoint(5, 5)).toStdString(), "");
        click(2);
        EXPECT_USER_CLICK(form->SSCommand1);
    });
    form->showModal();
    ASSERT_TRUE(form->GetOK());
    EXPECT_EQ(gTDFace[face].TextureScaleU, 2 * S);
    // The check box turned -1 into 0, both in the record and in the .atd file beside the picture.
    EXPECT_EQ(TDModule::GetTextureMapRecord(map).transe, 0);
    EXPECT_EQ(platform::profileValue(QStringLiteral("Attribute"), QStringLiteral("transe"), path("tex.atd")).value_or(QString()),
              QStringLiteral("0"));
    // The unchanged axis finds its own vertices: none is added.
    EXPECT_EQ(gTDVertexCount, vertices);
    int16_t m;
    int32_t u, v;
    form->GetMapInfo(m, u, v);
    EXPECT_EQ(m, map);
    EXPECT_EQ(u, 2 * S);
}

TEST_F(FaceEditTest, ClosingIsCancel)
{
    QTimer::singleShot(0, [&] {
        // Changes the edited copy first, so that an unchanged face afterwards proves the edit was
        // dropped.
        click(2);
        form->close();
    });
    form->showModal();
    EXPECT_FALSE(form->GetOK());
    EXPECT_EQ(gTDFace[face].TextureScaleU, S);
}

TEST_F(FaceEditTest, CtrlDragMovesTheTextureByTheRawDistance)
{
    showForm();
    const int16_t ou = form->EditPlane().TextureOffsetU;
    const double k = form->unitsPerPixelX();
    // k is millimetres per pixel, so 120 / k pixels is a drag of about 120 mm. Rounding to a whole
    // pixel is why the distance is worked out again below. Were k 7, the drag would be 17 pixels
    // and 119 mm.
    const QPoint a(200, 200), b(200 + int(std::lround(120 / k)), 200);
    EXPECT_EQ(userinput::move(form->Picture1, a, Qt::ControlModifier).toStdString(), "");
    EXPECT_EQ(userinput::press(form->Picture1, Qt::LeftButton, Qt::ControlModifier, a).toStdString(), "");
    EXPECT_EQ(userinput::move(form->Picture1, b, Qt::ControlModifier).toStdString(), "");
    EXPECT_EQ(userinput::release(form->Picture1, Qt::LeftButton, Qt::ControlModifier, b).toStdString(), "");
    // The press point is taken to whole millimetres, the release is not.
    const double moved = float(b.x() * k) - std::nearbyint(float(a.x() * k));
    EXPECT_NEAR(moved, 120, 1);
    // Dragging to the right lowers the offset, by the distance rounded to whole millimetres.
    EXPECT_EQ(form->EditPlane().TextureOffsetU, int16_t(ou - std::nearbyint(moved)));
}

TEST_F(FaceEditTest, VerticalOnAnEdgeThenOkAppendsOneVertex)
{
    showForm();
    // The wall's right edge (points 1 to 2) stands upright in the picture.
    int32_t minX, minY;
    minX = minY = INT32_MAX;
    for (int i = 0; i < 4; ++i) {
        minX = std::min(minX, form->PlanePoints()[i][0]);
        minY = std::min(minY, form->PlanePoints()[i][1]);
    }
    const auto& p1 = form->PlanePoints()[1];
    const auto& p2 = form->PlanePoints()[2];
    const double kx = form->unitsPerPixelX(), ky = form->unitsPerPixelY();
    // The picture is 1.1 times as wide as the wall, leaving (4400 - 4000) / 2 = 200 mm on each
    // side; vertically the wall is centred in the picture's height. The press point is then found
    // from the plane's millimetres: subtract the minimum, add the margin, divide by millimetres
    // per pixel.
    const double offX = std::nearbyint((4000 * 1.1 - 4000) / 2);
    const double offY = std::nearbyint((kx * form->Picture1->image.height() - 1000) / 2);
    const QPoint at(int(std::lround((p1[0] - minX + offX) / kx)),
                    int(std::lround(((p1[1] + p2[1]) / 2.0 - minY + offY) / ky)));
    EXPECT_EQ(userinput::move(form->Picture1, at).toStdString(), "");
    // The press on the edge opens the pop-up; its item is clicked once it shows.
    bool chosen = false;
    // The press may not return until the pop-up closes, so a timer running in the pop-up's event
    // loop has to do the choosing.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!form->mnuPopup->isVisible())
            return;
        poll.stop();
        chosen = true;
        EXPECT_EQ(userinput::choosePopupItem(form->mnuPopup, form->mnuVertical->text()).toStdString(), "");
    });
    poll.start();
    EXPECT_EQ(userinput::press(form->Picture1, Qt::LeftButton, {}, at).toStdString(), "");
    poll.stop();
    EXPECT_TRUE(chosen) << "the pop-up did not open";
    EXPECT_EQ(userinput::release(form->Picture1, Qt::LeftButton, {}, at).toStdString(), "");
    // Across an upright edge: the u axis runs horizontally along the wall.
    EXPECT_NEAR(std::fabs(form->AxisCos()), 1, 1e-4);
    EXPECT_NEAR(form->AxisSin(), 0, 1e-4);
    QTimer::singleShot(0, [&] { EXPECT_USER_CLICK(form->SSCommand1); });
    form->showModal();
    ASSERT_TRUE(form->GetOK());
    // With the axis left as it was, the OK test above adds no vertex; choosing a new axis on the
    // edge adds one.
    EXPECT_EQ(gTDVertexCount, vertices + 1);
}

TEST_F(FaceEditTest, CtrlCCopiesTheFaceLines)
{
    QTest::keyClick(form, Qt::Key_C, Qt::ControlModifier);
    const QString text = QApplication::clipboard()->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("面番号=") + QString::number(face) + QStringLiteral("\r\n"))) << text.toStdString();
}

} // namespace

// The category settings name a picture after the folder; the roof picture's
// corner colour is the transparent ground of all of them.
TEST_F(FaceEditTest, CategoryTabsShowTheirPicturesOnATransparentGround)
{
    // SetUp made the form before these settings existed, so it is unloaded here and made again
    // once they are written.
    FaceEditForm::unload();
    const QString ini = gDataFolder + QStringLiteral("/Heimen.ini");
    const QString section = QStringLiteral("TextureFolder");
    // An entry is a folder, then optionally a comma and a picture name. The three cover a picture
    // that is found, no picture, and one that is not found.
    platform::WritePrivateProfileString(section, QStringLiteral("Folder1"), QStringLiteral("屋根,yane"), ini);
    platform::WritePrivateProfileString(section, QStringLiteral("Folder2"), QStringLiteral("外壁"), ini);
    platform::WritePrivateProfileString(section, QStringLiteral("Folder3"), QStringLiteral("床,nosuch"), ini);
    form = &FaceEditForm::instance();
    form->SetupPlane(face);
    form->show();
    QTabBar* tabs = form->TabStrip1;
    ASSERT_EQ(tabs->count(), 4);
    struct Expect {
        QString text, tip;
        bool picture;
    };
    // A picture takes the place of the text, and the folder moves to the tip. When the named
    // picture is not found the text stays, with the tip; when none is named there is no tip.
    const Expect expect[4] = {{QString(), QStringLiteral("屋根"), true},
                              {QStringLiteral("外壁"), QString(), false},
                              {QStringLiteral("床"), QStringLiteral("床"), false},
                              {QStringLiteral("全て"), QString(), true}};
    for (int t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(tabs->tabText(t), expect[t].text);
        EXPECT_EQ(tabs->tabToolTip(t), expect[t].tip);
        EXPECT_EQ(!tabs->tabIcon(t).isNull(), expect[t].picture);
    }
    // The roof: ground gone, slate grey in the middle; "all": grey squares.
    const QImage roof = tabs->tabIcon(0).pixmap(16, 16).toImage();
    EXPECT_EQ(qAlpha(roof.pixel(0, 0)), 0);
    EXPECT_EQ(roof.pixelColor(8, 7), QColor(107, 112, 120));
    const QImage all = tabs->tabIcon(3).pixmap(16, 16).toImage();
    EXPECT_EQ(qAlpha(all.pixel(0, 0)), 0);
    EXPECT_EQ(all.pixelColor(3, 3), QColor(192, 192, 192));
    // Clicking the picture tab lists that category.
    EXPECT_EQ(userinput::click(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center()).toStdString(), "");
    EXPECT_EQ(tabs->currentIndex(), 0);
}
