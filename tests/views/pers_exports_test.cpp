// The perspective window's face selection by Ctrl and Alt clicks, its
// saves (picture, 3D files by type and name) and the POV-Ray hand-over with
// stand-in programs, driven through the tool bar as a user does.
#include "pers_form_fixture.h"

#include <cmath>
#include <string_view>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "elements/fixtures/buhin_select_form.h"
#include "exchange/povray_option_form.h"
#include "exchange/shape_files.h"
#include "exchange/vrml_export.h"
#include "model3d/render/face_picking.h"
#include "model3d/render/render_state.h"
#include "model3d/render/view_settings.h"
#include "model3d/store/face_select.h"
#include "model3d/store/model_tables.h"
#include "platform/io/ini.h"
#include "platform/io/safe_file.h"
#include "platform/io/user_data.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "program/program_globals.h"
#include "views/pers_exports.h"
#include "views/pers_save_form.h"
#include "views/povray_scene.h"
#include "platform/ui/filelists.h"
#include "support/file_dialog_input.h"
#include "support/outside_tool.h"

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    if (executable)
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

class PersExportTest : public PersFormTest {
protected:
    void SetUp() override
    {
        PersFormTest::SetUp();
        ASSERT_TRUE(work.isValid());
        savedCalls = PersExports();
        VRMLModule::InstallPersExports();
        savedVozur = gVozurFolder;
        gVozurFolder = work.filePath(QStringLiteral("drawings"));
        QDir().mkpath(gVozurFolder);
        buildModel();
    }
    void TearDown() override
    {
        PersExports() = savedCalls;
        gVozurFolder = savedVozur;
        PersFormTest::TearDown();
    }
    platform::ToolbarButton& tool(PersForm& f, const char* key) { return f.Toolbar1->Buttons(QString::fromLatin1(key)); }
    bool selected(int32_t face) const { return (gTDFace[face].Flags & kFaceSelected) != 0; }

    QTemporaryDir work;
    PersExportCalls savedCalls;
    QString savedVozur;
};

TEST_F(PersExportTest, CtrlClickTogglesAFaceAndAltClickSelectsTheFacesJoinedToIt)
{
    PersForm& f = open();
    clickKey(f.Toolbar1, "kMapping");
    const QPoint p = centre(f);
    const int32_t face = TDModule::PickFaceAt(int16_t(p.x()), int16_t(p.y()));
    ASSERT_GE(face, 0);
    const int32_t slab = int32_t(gTDFaceCount - 1);

    EXPECT_EQ(userinput::click(f.Picture2, Qt::LeftButton, Qt::ControlModifier, p), QString());
    EXPECT_EQ(TDXModule::GetSelectedFaces(), std::vector<int32_t>{face});
    EXPECT_EQ(userinput::click(f.Picture2, Qt::LeftButton, Qt::ControlModifier, p), QString());
    EXPECT_EQ(TDXModule::IsFaceSelected(-1), 0);

    // The box's faces share their corners; the slab under it shares none.
    EXPECT_EQ(userinput::click(f.Picture2, Qt::LeftButton, Qt::AltModifier, p), QString());
    std::vector<int32_t> expect = faces;
    std::sort(expect.begin(), expect.end());
    EXPECT_EQ(TDXModule::GetSelectedFaces(), expect);
    EXPECT_FALSE(selected(slab));
}

TEST_F(PersExportTest, TheChosenTypePicksTheWriterAndTheNameItsFormat)
{
    PersForm& f = open();
    auto save = [&](int type, const QString& name) {
        platform::FileDialogResult r;
        r.accepted = true;
        r.fileName = work.filePath(name);
        r.filterIndex = type;
        ui->pushFileAnswer(r);
        clickKey(f.Toolbar1, "kVRML");
        return readAll(r.fileName);
    };
    // A typed extension chooses the type, whichever type the list shows; a
    // name without one gets the chosen type's.
    const QByteArray tdd = TDXModule::WriteTddFile(), qs3 = TDXModule::WriteQs3File();
    EXPECT_EQ(save(2, QStringLiteral("a.tdd")), tdd);
    EXPECT_EQ(save(4, QStringLiteral("b.qs3")), qs3);
    EXPECT_TRUE(save(4, QStringLiteral("noext")).isEmpty());
    EXPECT_EQ(readAll(work.filePath(QStringLiteral("noext.tdd"))), tdd);
    EXPECT_EQ(save(1, QStringLiteral("c.tdd")), tdd);
    EXPECT_TRUE(save(1, QStringLiteral("d.TDB")).startsWith("BOND"));
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty()) << ui->msgBoxPrompts().join(QLatin1Char('\n')).toStdString();

    // The dialog opens on the user's copy of the exterior parts with the
    // last type and name.
    const platform::FileDialogRequest& last = ui->calls.back().fileDialog;
    ASSERT_EQ(ui->calls.back().kind, platform::RecordingUiHandler::Kind::FileDialog);
    EXPECT_TRUE(last.save);
    EXPECT_EQ(last.initDir, platform::userDataFolderPath() + QStringLiteral("/外構部品"));
    EXPECT_EQ(last.filterIndex, 4) << "the type of the name typed last";
    EXPECT_EQ(last.fileName, work.filePath(QStringLiteral("c.tdd")));
    const int before = int(ui->calls.size());
    ui->pushFileAnswer(platform::FileDialogResult{});   // cancelled
    clickKey(f.Toolbar1, "kVRML");
    ASSERT_EQ(int(ui->calls.size()), before + 1);
    EXPECT_EQ(ui->calls.back().fileDialog.fileName, work.filePath(QStringLiteral("d.TDB")));
    EXPECT_EQ(ui->calls.back().fileDialog.filterIndex, 1);
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());

    // A VRML name typed without its extension gets ".wrl"; a file of that
    // name is asked about and kept on "いいえ".
    EXPECT_TRUE(save(2, QStringLiteral("scene")).isEmpty());
    EXPECT_TRUE(readAll(work.filePath(QStringLiteral("scene.wrl"))).startsWith("#VRML V1.0 ascii\r\n"));
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());
    writeFile(work.filePath(QStringLiteral("kept.wrl")), "old");
    ui->pushMsgBoxAnswer(vb::vbNo);
    save(2, QStringLiteral("kept"));
    EXPECT_EQ(readAll(work.filePath(QStringLiteral("kept.wrl"))), QByteArray("old"));
    ASSERT_EQ(ui->msgBoxPrompts().size(), 1);
    EXPECT_TRUE(ui->msgBoxPrompts().front().startsWith(QStringLiteral("kept.wrl は既に存在します。")));
    ui->calls.clear();

    // A VRML file that cannot be written is reported with its path and why.
    save(2, QStringLiteral("missing/e.wrl"));
    ASSERT_EQ(ui->msgBoxPrompts().size(), 1);
    const QStringList lines = ui->msgBoxPrompts().front().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << ui->msgBoxPrompts().front().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("ファイルの保存に失敗しました：") + work.filePath(QStringLiteral("missing/e.wrl")));
    EXPECT_FALSE(lines[1].trimmed().isEmpty());
}

TEST_F(PersExportTest, ThePictureIsSavedAndTheViewIsAsBefore)
{
    PersForm& f = open();
    TDViewSettings before;
    platform::PictureBox* target = nullptr;
    TDModule::GetViewSettings(before, target);
    const QString file = work.filePath(QStringLiteral("pers.jpg"));
    bool shown = false;
    QTimer::singleShot(0, [&] {
        PersSaveForm& dlg = PersSaveForm::instance();
        shown = dlg.isVisible() && dlg.pic() == f.Picture2;
        EXPECT_USER_CLICK(dlg.Option1[3]);   // half
        EXPECT_TRUE(dlg.Option1[3]->Value());
        platform::FileDialogResult r;
        r.accepted = true;
        r.fileName = file;
        r.filterIndex = 2;
        ui->pushFileAnswer(r);
        EXPECT_USER_CLICK(dlg.Command1[0]);
    });
    clickKey(f.Toolbar1, "kBMPWrite");
    EXPECT_TRUE(shown);
    const QImage img(file);
    EXPECT_FALSE(img.isNull());
    TDViewSettings after;
    TDModule::GetViewSettings(after, target);
    EXPECT_EQ(target, f.Picture2);
    EXPECT_TRUE(after == before);
    // ImageMagick reads the file with the size it was saved at.
    REQUIRE_OUTSIDE_TOOLS(QStringLiteral("identify"));
    QString size;
    ASSERT_TRUE(outsidetool::runTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%wx%h"), file},
                                     &size));
    EXPECT_EQ(size, QStringLiteral("%1x%2").arg(img.width()).arg(img.height()));
}

TEST(PovRayCameraTest, TheEyeStandsBehindTheLookAtPointWhichAnInteriorViewPutsAhead)
{
    const double pi = 4 * std::atan(1.0);
    const struct {
        double yaw;
        bool interior;
        std::array<int32_t, 3> eye, lookAt;
    } cases[] = {
        {0, false, {0, 0, 5000}, {1000, 1500, 2000}},
        {0, true, {0, 0, 5300}, {1000, 1500, 1700}},
        {pi / 2, false, {-5000, 0, 0}, {1000, 1500, 2000}},
        {pi / 2, true, {-5300, 0, 0}, {1300, 1500, 2000}},
    };
    for (const auto& c : cases) {
        std::array<int32_t, 3> eye{}, at{};
        PovRayCamera(c.yaw, 0, {1000, 1500, 2000}, 5000, c.interior, 300, eye, at);
        EXPECT_EQ(eye, c.eye) << c.yaw << c.interior;
        EXPECT_EQ(at, c.lookAt) << c.yaw << c.interior;
    }
}

// The hand-over with "povray" on PATH and a converter that logs what it got.
class PovRayHandOverTest : public PersExportTest {
protected:
    void SetUp() override
    {
        PersExportTest::SetUp();
        savedPath = qgetenv("PATH");
        savedHome = qgetenv("HOME");
        bin = work.filePath(QStringLiteral("bin"));
        writeFile(bin + QStringLiteral("/povray"), "#!/bin/sh\nexit 0\n", true);
        qputenv("PATH", (bin + QLatin1Char(':')).toUtf8() + savedPath);
        qputenv("HOME", work.filePath(QStringLiteral("home")).toUtf8());
        ini = work.filePath(QStringLiteral("home/.povray/3.7/povray.ini"));
        log = work.filePath(QStringLiteral("log"));
        QDir().mkpath(log);
    }
    void TearDown() override
    {
        qputenv("PATH", savedPath);
        qputenv("HOME", savedHome);
        PersExportTest::TearDown();
    }
    // The converter: its arguments and POV-Ray's settings while it runs;
    // extra runs after that.
    void converter(const QByteArray& extra = {})
    {
        writeFile(gDataFolder + QStringLiteral("/Rendbay/Velkor"),
                  "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + log.toUtf8() + "/argv'\ncp \"$HOME/.povray/3.7/povray.ini\" '"
                      + log.toUtf8() + "/ini' 2>/dev/null\n" + extra,
                  true);
    }
    // The camera of the view: a picture of w x h with its centre at cx, cy.
    void picture(int16_t w, int16_t h, int16_t cx, int16_t cy)
    {
        TDViewSettings rec = view0();
        rec.ViewX1 = rec.ViewY1 = 0;
        rec.ViewX2 = w;
        rec.ViewY2 = h;
        rec.CenterX = cx;
        rec.CenterY = cy;
        PersViewModule::SetPersViewCamera(0, rec);
    }
    // Presses the POV-Ray button; the render settings dialog answers with
    // its stored choices and "レンダリング", or cancels.
    void handOver(PersForm& f, bool render = true)
    {
        QTimer::singleShot(0, [render] {
            POVRayOptionForm& dlg = POVRayOptionForm::instance();
            EXPECT_USER_CLICK(dlg.Command1[render ? 0 : 1]);
        });
        clickKey(f.Toolbar1, "kPovOut");
    }
    QString scn() const { return gVozurFolder + QStringLiteral("/povray.scn"); }
    QString tdd() const { return gVozurFolder + QStringLiteral("/povray.tdd"); }

    QByteArray savedPath, savedHome;
    QString bin, ini, log;
};

TEST_F(PovRayHandOverTest, ThePictureFrameGoesToPovRaysSettingsWhichComeBackAsTheyWere)
{
    const QByteArray userIni = "; mine\r\nAntialias=On\r\n";
    writeFile(ini, userIni);
    converter();
    PersForm& f = open();
    const struct {
        int16_t w, h, cx, cy;
        const char* lines;
        const char* area;
        const char* size;
    } cases[] = {
        {640, 480, 320, 240, "Start_Column=1\r\nStart_Row=1\r\nEnd_Column=640\r\nEnd_Row=480\r\n", "0,0,640,480",
         "WIDTH=' 640 ' HEIGHT=' 480 '"},
        {640, 480, 400, 240, "Start_Column=1\r\nStart_Row=61\r\nEnd_Column=640\r\nEnd_Row=540\r\n", "0,0,640,480",
         "WIDTH=' 800 ' HEIGHT=' 600 '"},
        {800, 400, 400, 200, "Start_Column=1\r\nStart_Row=101\r\nEnd_Column=800\r\nEnd_Row=500\r\n", "0,0,800,400",
         "WIDTH=' 800 ' HEIGHT=' 600 '"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cx);
        picture(c.w, c.h, c.cx, c.cy);
        QFile::remove(log + QStringLiteral("/ini"));
        handOver(f);
        EXPECT_TRUE(ui->msgBoxPrompts().isEmpty()) << ui->msgBoxPrompts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(readAll(log + QStringLiteral("/ini")), userIni + c.lines);
        EXPECT_EQ(readAll(ini), userIni);
        EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("home/.povray/3.7/povray.bak"))));
        EXPECT_EQ(platform::GetPrivateProfileString(QStringLiteral("PovRay"), QStringLiteral("area"), QString(),
                                                    gDataFolder + QStringLiteral("/Rendbay/imageviewer.ini")),
                  QString::fromLatin1(c.area));
        EXPECT_TRUE(vb::fromCp932(readAll(scn())).contains(QString::fromLatin1(c.size)));
        EXPECT_TRUE(tool(f, "kPovOut").Enabled());
    }
    EXPECT_EQ(QString::fromUtf8(readAll(log + QStringLiteral("/argv"))),
              QStringLiteral("-scn\n") + scn() + QStringLiteral("\n/Render\n"));
    // The model went along as a text shape file.
    EXPECT_EQ(readAll(tdd()), TDXModule::WriteTddFile());
}

TEST_F(PovRayHandOverTest, TheSceneIsFourLinesOfWellFormedXmlInTheCodePage)
{
    converter();
    // A drawings folder with Japanese characters and a character XML must escape.
    gVozurFolder = work.filePath(QStringLiteral("図面&'"));
    QDir().mkpath(gVozurFolder);
    PersForm& f = open();
    picture(640, 480, 320, 240);
    handOver(f);
    const QByteArray bytes = readAll(scn());
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(bytes.count("\r\n"), 3);
    EXPECT_EQ(bytes.count('\n'), 3);
    EXPECT_TRUE(bytes.endsWith("</MODULE> "));
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<MODULE TDD=\""));
    const QString text = vb::fromCp932(bytes);
    EXPECT_TRUE(text.contains(QStringLiteral("図面&amp;&apos;/povray.tdd")));
    EXPECT_TRUE(text.contains(QStringLiteral("<RENDERMODE TYPE=' 0 ' ANTIALIAS=' .1 ' QUALITY=' 8 ' FORMAT=' 0 ' />")));
    // An exterior view looks at the camera point.
    const TDViewSettings rec = view0();
    EXPECT_TRUE(text.contains(QStringLiteral("<LOOKAT><VECTOR X='%1' Y='%2' Z='%3'/></LOOKAT>")
                                  .arg(PovRayNumber(rec.CameraX), PovRayNumber(rec.CameraHeight),
                                       PovRayNumber(rec.CameraY))));
    REQUIRE_OUTSIDE_TOOLS(QStringLiteral("xmllint"));
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    QProcess p;
    p.start(xmllint, {QStringLiteral("--noout"), scn()});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

TEST_F(PovRayHandOverTest, AFolderNameTheCodePageCannotHoldStopsBeforeTheConverter)
{
    converter();
    const QByteArray userIni = "Quality=9\n";
    writeFile(ini, userIni);
    gVozurFolder = work.filePath(QStringLiteral("도면"));
    QDir().mkpath(gVozurFolder);
    PersForm& f = open();
    picture(640, 480, 320, 240);
    handOver(f);
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList{vb::errorDescription(vb::ErrBadFileNameOrNumber)});
    EXPECT_FALSE(QFile::exists(scn()));
    EXPECT_FALSE(QFile::exists(log + QStringLiteral("/argv")));
    EXPECT_EQ(readAll(ini), userIni);
    EXPECT_TRUE(tool(f, "kPovOut").Enabled());
}

TEST_F(PovRayHandOverTest, PovRayRendersWithTheEditedSettings)
{
    const QString povray = QStringLiteral("/usr/bin/povray");
    REQUIRE_OUTSIDE_TOOLS(povray, QStringLiteral("identify"));
    writeFile(log + QStringLiteral("/test.pov"),
              "background { color rgb 1 }\n"
              "camera { location <0, 2, -6> look_at <0, 1, 0> }\n"
              "light_source { <4, 8, -6> color rgb 1 }\n"
              "sphere { <0, 1, 0>, 1 pigment { color rgb <0.8, 0.3, 0.2> } }\n"
              "plane { y, 0 pigment { color rgb 0.7 } }\n");
    converter("cd '" + log.toUtf8() + "' && " + povray.toUtf8()
              + " +Itest.pov +Oout.png +W800 +H600 -D -V > povray.log 2>&1; echo $? > rc\n");
    PersForm& f = open();
    picture(640, 480, 400, 240);
    handOver(f);
    EXPECT_EQ(readAll(log + QStringLiteral("/rc")), QByteArray("0\n")) << readAll(log + QStringLiteral("/povray.log")).toStdString();
    const QString out = log + QStringLiteral("/out.png");
    QString size;
    ASSERT_TRUE(outsidetool::runTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%wx%h"), out},
                                     &size));
    EXPECT_EQ(size, QStringLiteral("800x600"));
    // The picture's 640 x 480 of the 800 x 600 render, no row or column more
    // or less: columns 0 to 639 and rows 60 to 539 are drawn, the rest is black.
    auto drawn = [&](int x, int y) {
        QString sum;
        EXPECT_TRUE(outsidetool::runTool(
            QStringLiteral("identify"),
            {QStringLiteral("-format"), QStringLiteral("%[fx:p{%1,%2}.r+p{%1,%2}.g+p{%1,%2}.b]").arg(x).arg(y), out}, &sum));
        return sum.toDouble() > 0;
    };
    EXPECT_TRUE(drawn(0, 300));
    EXPECT_TRUE(drawn(639, 300));
    EXPECT_FALSE(drawn(640, 300));
    EXPECT_FALSE(drawn(400, 59));
    EXPECT_TRUE(drawn(400, 60));
    EXPECT_TRUE(drawn(400, 539));
    EXPECT_FALSE(drawn(400, 540));
    EXPECT_FALSE(QFile::exists(ini));
}

TEST_F(PovRayHandOverTest, MissingProgramsAreReportedAndClosingWaitsForTheConverter)
{
    PersForm& f = open();
    picture(640, 480, 320, 240);
    const QByteArray userIni = "Quality=9\n";
    writeFile(ini, userIni);

    // No converter: the message names it and where it was looked for, and
    // says where the files are; they stay, POV-Ray's settings come back.
    handOver(f);
    ASSERT_EQ(ui->msgBoxPrompts().size(), 1);
    const QString message = ui->msgBoxPrompts().front();
    EXPECT_TRUE(message.startsWith(QStringLiteral("プログラムが見つかりません：Velkor\n探した場所：") + gDataFolder
                                   + QStringLiteral("/Rendbay\n")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(gVozurFolder + QStringLiteral("\n（povray.tdd、povray.scn）"))) << message.toStdString();
    EXPECT_TRUE(QFile::exists(scn()));
    EXPECT_TRUE(QFile::exists(tdd()));
    EXPECT_EQ(readAll(ini), userIni);

    // Closing while the converter runs is refused.
    converter("sleep 1\n");
    ui->calls.clear();
    bool refused = false;
    QTimer::singleShot(300, [&] {
        f.close();
        refused = f.isVisible() && !tool(f, "kPovOut").Enabled();
    });
    handOver(f);
    EXPECT_TRUE(refused);
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QStringLiteral("POV-Rayを終了してから閉じてください。")});
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(tool(f, "kPovOut").Enabled());

    // Cancelled settings write nothing; without POV-Ray nothing is asked.
    QFile::remove(scn());
    ui->calls.clear();
    handOver(f, false);
    EXPECT_FALSE(QFile::exists(scn()));
    QFile::remove(bin + QStringLiteral("/povray"));
    qputenv("PATH", bin.toUtf8());
    clickKey(f.Toolbar1, "kPovOut");
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QStringLiteral("POV-Rayがインストールされていません。")});
    EXPECT_FALSE(QFile::exists(scn()));
    EXPECT_EQ(readAll(ini), userIni);
}

TEST_F(PovRayHandOverTest, AModelThatCannotBeWrittenKeepsTheLastFilesAndStartsNothing)
{
    converter();
    PersForm& f = open();
    picture(640, 480, 320, 240);
    writeFile(tdd(), "last model");
    writeFile(scn(), "last scene");
    {
        // The disk is full.
        platform::SafeFileFault full(0);
        handOver(f);
    }
    EXPECT_EQ(ui->msgBoxPrompts().last(), QStringLiteral("必要なファイルが作成できませんでした。"));
    EXPECT_EQ(readAll(tdd()), QByteArray("last model"));
    EXPECT_EQ(readAll(scn()), QByteArray("last scene"));
    EXPECT_EQ(QDir(gVozurFolder).entryList(QDir::Files), (QStringList{QStringLiteral("povray.scn"), QStringLiteral("povray.tdd")}));
    EXPECT_FALSE(QFile::exists(log + QStringLiteral("/argv")));
    EXPECT_TRUE(tool(f, "kPovOut").Enabled());
}

} // namespace


// The 3D save through the window's real file dialog, the type picked in its
// list by keys and the name typed: every file lands under the extension of
// what it holds, the shape readers take it back by that extension, and the
// part picker that offers 3D models lists it.
TEST_F(PersExportTest, ASavedModelCarriesTheExtensionOfWhatItHoldsAndThePartPickerListsIt)
{
    PersForm& f = open();
    const QByteArray tdd = TDXModule::WriteTddFile(), qs3 = TDXModule::WriteQs3File();
    const QString folder = platform::userDataFolderPath() + QStringLiteral("/外構部品");
    enum Kind { Tdb, Wrl, Qs3, Tdd };
    struct Case {
        int type;   // the list's position picked; 0 leaves it as it opens
        const char* typed;
        const char* written;
        Kind kind;
    };
    const Case cases[] = {
        {1, "plain1", "plain1.tdb", Tdb},
        {3, "plain3", "plain3.qs3", Qs3},
        {4, "plain4", "plain4.tdd", Tdd},
        {2, "scene", "scene.wrl", Wrl},
        // After a VRML save the list opens on VRML: a typed extension chooses.
        {0, "after.tdd", "after.tdd", Tdd},
        {2, "scene2", "scene2.wrl", Wrl},
        {0, "after.qs3", "after.qs3", Qs3},
        {2, "scene3", "scene3.wrl", Wrl},
        {0, "afterb.TDB", "afterb.TDB", Tdb},
        // The list opens on the type the last name chose.
        {0, "again", "again.tdb", Tdb},
        {4, "typed.wrl", "typed.wrl", Wrl},
        {0, "kept", "kept.wrl", Wrl},
    };
    {
        auto gui = std::make_shared<platform::GuiUiHandler>();
        gui->showHeadless = true;
        platform::ScopedUiHandler real(gui);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            const int steps = c.type == 0 ? 0 : c.type - f.CommonDialog1.FilterIndex;
            QString question;
            // The name box starts empty: with the last name preset there, the
            // typed name is not the one the dialog returns here (left open).
            f.CommonDialog1.FileName.clear();
            userinput::saveLater(steps, QString::fromUtf8(c.typed), &question);
            clickKey(f.Toolbar1, "kVRML");
            EXPECT_TRUE(question.isEmpty()) << question.toStdString();
            const QString path = folder + QLatin1Char('/') + QString::fromUtf8(c.written);
            const QByteArray bytes = readAll(path);
            switch (c.kind) {
            case Tdb: EXPECT_TRUE(bytes.startsWith("BOND")); break;
            case Wrl: EXPECT_TRUE(bytes.startsWith("#VRML V1.0 ascii\r\n")); break;
            case Qs3: EXPECT_EQ(bytes, qs3); break;
            case Tdd: EXPECT_EQ(bytes, tdd); break;
            }
        }
    }
    QStringList written;
    for (const Case& c : cases) {
        written << QString::fromUtf8(c.written);
        EXPECT_TRUE(c.written == std::string_view(c.typed)
                    || !QFileInfo::exists(folder + QLatin1Char('/') + QString::fromUtf8(c.typed)))
            << c.typed << " written without its extension";
    }

    // Each shape file read back by its own extension adds the model's faces
    // (a VRML file is known by its header above).
    for (const Case& c : cases) {
        if (c.kind == Wrl)
            continue;
        SCOPED_TRACE(c.written);
        const int32_t before = gTDFaceCount;
        float scale = 1;
        const QString path = folder + QLatin1Char('/') + QString::fromUtf8(c.written);
        EXPECT_TRUE(TDXModule::LoadShapeFile(path, scale, QFileInfo(path).suffix(), -1));
        EXPECT_GT(gTDFaceCount, before);
    }
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty()) << ui->msgBoxPrompts().join(QLatin1Char('\n')).toStdString();

    // The picker of 3D models for a fixture whose folder holds none opens on
    // the exterior parts, the installed ones and the user's.
    BuhinSelectForm& picker = BuhinSelectForm::instance();
    picker.SetMode(3, QStringLiteral("\\外構部品"));
    QStringList listed;
    for (int i = 0; i < picker.File1->ListCount(); ++i)
        listed << picker.File1->List(i);
    BuhinSelectForm::unload();
    for (const QString& name : written) {
        EXPECT_TRUE(listed.contains(name)) << name.toStdString() << " not in " << listed.join(u'|').toStdString();
        QFile::remove(folder + QLatin1Char('/') + name);
    }
}
