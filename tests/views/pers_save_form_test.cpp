// The image save dialog on a small built model: sizes per mode and choice,
// the files' formats, and the saves that must write nothing.
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include "model3d/render/render_state.h"
#include "model3d/render/view_settings.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/store_fixture.h"
#include "plan/model/drawing_file_sections.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/images.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/vb/clock.h"
#include "support/box_model.h"
#include "support/user_input.h"
#include "views/pers_save_form.h"

namespace {

// Runs an external program to its end and returns its trimmed standard output. A program that
// fails gives a text starting with "<failed: " and its error output, so a comparison with the
// expected text fails and shows the reason, and toInt() on it gives 0.
QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // waitForFinished is also false when the program could not be started. The exit status is
    // tested before the exit code, because the code means something only after a normal exit.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<failed: ") + QString::fromUtf8(p.readAllStandardError()) + QStringLiteral(">");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Stops at the first pixel with a grey value under 80. A file that could not be loaded is a null
// image of height 0, so the loops do not run and the answer is false.
bool hasDark(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 80)
                return true;
    return false;
}

// Gives each test the same block, a view of 800 x 600 pixels and a handler that records message
// boxes and supplies queued answers. Model, render state and drawing are globals, so SetUp starts
// them afresh and TearDown clears them again.
class PersSaveTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        FileIOModule::InitDrawingData();
        TDModule::InitModel();
        TDMarkModule::ClearMarks();
        TDModule::ResetRenderStateForTests();
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        // A 10 m x 8 m block standing from 1000 to 7000 mm.
        const int16_t map = BoxModel::plainMap();
        // The numbers are two opposite corners, x, y, z each, with y upwards: 10000 wide, 8000
        // deep, and 1000 clear of the ground. The expected picture sizes in the tests follow from
        // these.
        BoxModel::box(0, 1000, 0, 10000, 7000, 8000, map);
        gModelBuilt = -1;
        // The perspective window's view frame and its render picture.
        frame = std::make_unique<QWidget>();
        frame->resize(804, 604);
        view = new platform::PictureBox(frame.get());
        view->setGeometry(2, 2, 800, 600);
        view->setScaleMode(platform::vbPixels);
        TDModule::SetViewTarget(view);
        TDModule::SetPerspectiveMode(-1);
        TDModule::CenterViewOnModel();
    }
    void TearDown() override
    {
        // A test's tick source captures that test's locals by reference, so none may stay
        // installed after the test body has returned.
        vb::SetTickSourceForTests({});
        PersSaveForm::unload();
        QCoreApplication::processEvents();
        // processEvents does not deliver DeferredDelete events when it is called outside a running
        // event loop, so they are sent explicitly here, before the globals are reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TDModule::ResetRenderStateForTests();
        // The view is a child of the frame and is destroyed with it. The render state, whose
        // target it was, is therefore reset first.
        frame.reset();
        TDMarkModule::ClearMarks();
        FileIOModule::InitDrawingData();
        gModelBuilt = 0;
        StoreTest::TearDown();
    }
    QString out(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Sets the option by code, not by a click, so it works on a form that is not shown and on an
    // option that is disabled.
    static void choose(PersSaveForm& f, int option) { f.Option1[option]->setValue(true); }
    QSize savedSize(const QString& file) const { return QImage(file).size(); }
    // Adds a site outline to the drawing and returns its index. PointCount is held apart from the
    // point array, so both are set from the same list size.
    int16_t site(std::initializer_list<PlanPoint> pts)
    {
        const int16_t n = CommonETCModule::AddDrawLink(11);
        gDrawNode[n].Kind = ObjKind::Site;
        gDrawNode[n].Points.redim(int32_t(pts.size()));
        int i = 0;
        for (const PlanPoint& p : pts)
            gDrawNode[n].Points[i++] = p;
        gDrawNode[n].PointCount = int16_t(pts.size());
        return n;
    }

    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
    std::unique_ptr<QWidget> frame;
    platform::PictureBox* view = nullptr;
};

TEST_F(PersSaveTest, APerspectiveIsSavedAtTheFrameSizeTimesTheChoice)
{
    // With the 800 x 600 view, option 0 keeps the size, 3 divides each side by the root of 2
    // (565.7 and 424.3, rounded), 2 halves it, and 1 makes it 2048 wide: 2048 / 800 = 2.56, and
    // 600 x 2.56 = 1536.
    const struct {
        int option;
        int w, h;
    } cases[] = {{0, 800, 600}, {3, 566, 424}, {2, 400, 300}, {1, 2048, 1536}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        PersSaveForm& f = PersSaveForm::instance();
        f.PersMode();
        EXPECT_FALSE(f.Option1[2]->isEnabled());
        f.setPic(view);
        choose(f, c.option);
        const QString file = out("pers.bmp");
        f.Exec(file);
        EXPECT_TRUE(ui->msgBoxPrompts().isEmpty()) << ui->msgBoxPrompts().join(QLatin1Char('\n')).toStdString();
        const QImage img(file);
        EXPECT_EQ(img.size(), QSize(c.w, c.h));
        // An empty white picture fails both halves. The model was centred in SetUp, so the middle
        // pixel belongs to the block even when no line is dark enough for hasDark.
        EXPECT_TRUE(hasDark(img) || img.pixel(img.width() / 2, img.height() / 2) != qRgb(255, 255, 255));
        PersSaveForm::unload();
        QCoreApplication::processEvents();
        // Every case writes to the same name. Without the removal, a save that wrote nothing would
        // leave the previous case's picture to be measured.
        QFile::remove(file);
    }
}

// With the picture drawn into one 32-bit buffer (the window's no-wire
// mode) the save writes that buffer as it is: the same file as a banded
// render, and the view draws again afterwards.
TEST_F(PersSaveTest, TheOneBufferModeSavesTheSamePictureAndTheViewDrawsAfterIt)
{
    // A file that cannot be opened reads as an empty array. Two empty arrays compare equal, which
    // is why each result is also checked for content before the modes are compared.
    auto bytes = [](const QString& name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // First index: one-buffer mode off or on. Second index: BMP or JPEG.
    QByteArray saved[2][2];
    for (int dib = 0; dib < 2; ++dib) {
        gTDDibMode = dib ? -1 : 0;
        for (int jpeg = 0; jpeg < 2; ++jpeg) {
            PersSaveForm& f = PersSaveForm::instance();
            f.PersMode();
            f.setPic(view);
            const QString file = out(jpeg ? "same.jpg" : "same.bmp");
            f.Exec(file);
            // In that mode the save wrote the renderer's own picture.
            if (dib)
                EXPECT_TRUE(gTDDibBitmap.isNull());
            saved[dib][jpeg] = bytes(file);
            EXPECT_FALSE(saved[dib][jpeg].isEmpty());
            PersSaveForm::unload();
            QCoreApplication::processEvents();
        }
        // Exec must leave the mode as it was set. The last pass leaves it on, so the render at the
        // end of this test runs in one-buffer mode too.
        EXPECT_EQ(gTDDibMode, dib ? -1 : 0);
    }
    EXPECT_TRUE(saved[0][0] == saved[1][0]);
    EXPECT_TRUE(saved[0][1] == saved[1][1]);

    // The window's next render draws into a buffer of its own again.
    view->Image().fill(Qt::white);
    TDModule::SetViewTarget(view);
    TDModule::CenterViewOnModel();
    TDModule::RenderView(30, -1);
    const QImage& shown = view->Image();
    // The picture was filled with white before the render, so a coloured pixel in the first row
    // and another in the last show that the drawing reached both ends of the buffer.
    EXPECT_NE(shown.pixel(shown.width() / 2, 0), qRgb(255, 255, 255));
    EXPECT_NE(shown.pixel(shown.width() / 2, shown.height() - 1), qRgb(255, 255, 255));
}

TEST_F(PersSaveTest, BmpIs24BitWindowsBitmapAndJpegQualityFollowsTheSlider)
{
    PersSaveForm& f = PersSaveForm::instance();
    f.PersMode();
    f.setPic(view);
    // The extension is in capitals on purpose, as the format must be chosen without regard to
    // case.
    const QString bmp = out("view.BMP");
    f.Exec(bmp);
    const QString kind = runTool(QStringLiteral("file"), {QStringLiteral("-b"), bmp});
    EXPECT_TRUE(kind.startsWith(QStringLiteral("PC bitmap, Windows 3.x format"))) << kind.toStdString();
    EXPECT_TRUE(kind.contains(QStringLiteral("800 x 600 x 24,"))) << kind.toStdString();
    EXPECT_TRUE(PersSaveForm::isJpegName(QStringLiteral("a.JPeG")));
    EXPECT_FALSE(PersSaveForm::isJpegName(QStringLiteral("a.jpg.bmp")));

    int quality[2] = {};
    // The slider runs from best to smallest: position 0 must give a higher JPEG quality than 98.
    // If identify failed for both files, both values would be 0 and the comparison would fail.
    const int positions[2] = {0, 98};
    for (int i = 0; i < 2; ++i) {
        f.Slider1->setValue(positions[i]);
        const QString jpg = out(i == 0 ? "best.Jpg" : "small.jpeg");
        f.Exec(jpg);
        EXPECT_FALSE(QImage(jpg).isNull());
        EXPECT_EQ(runTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %wx%h"), jpg}),
                  QStringLiteral("JPEG 800x600"));
        quality[i] = runTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%Q"), jpg}).toInt();
    }
    EXPECT_GT(quality[0], quality[1]);
    // The JPEG holds exactly the bitmap's pixels at the slider's quality and 96 ppi.
    QImage pixels = QImage(bmp).convertToFormat(QImage::Format_RGB888);
    // 96 pixels per inch is 96 / 0.0254 = 3779.5, rounded to 3780 per metre. The density is
    // written into the JPEG header, so the byte comparison below needs the same value.
    pixels.setDotsPerMeterX(3780);
    pixels.setDotsPerMeterY(3780);
    const QString ref = out("ref.jpg");
    // Factor 2 is the counterpart of slider position 0, the setting best.Jpg was saved with.
    ASSERT_TRUE(platform::SaveImage(pixels, ref, platform::ImageFormat::Jpeg, platform::JpegQualityFromLeadFactor(2)));
    auto bytes = [](const QString& name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_FALSE(bytes(ref).isEmpty());
    EXPECT_TRUE(bytes(ref) == bytes(out("best.Jpg")));
    EXPECT_EQ(runTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m"), bmp}),
              QStringLiteral("BMP3"));
}

TEST_F(PersSaveTest, SitePlanAndElevationsAreDrawnAt1To100)
{
    // A site 10 m wide: 12 m with its margins, 454 pixels, 1814 at printer size.
    site({{0, 0}, {10000, 0}, {10000, 7280}, {0, 7280}});
    // At 1:100, 12000 mm is 120 mm on paper, and 120 / 25.4 x 96 = 453.5, so 454 pixels. Printer
    // size multiplies by 4 before rounding: 1814.2 gives 1814, where 4 x 454 would be 1816.
    for (const auto& [option, width] : {std::pair{0, 454}, std::pair{1, 1814}}) {
        PersSaveForm& f = PersSaveForm::instance();
        choose(f, option);
        const QString file = out("site.bmp");
        f.ShikichiOut(file);
        const QImage img(file);
        EXPECT_EQ(img.width(), width);
        // The height of 9280 is the site's 7280 plus a margin of 1000 on both sides.
        EXPECT_EQ(img.height(), PersSaveForm::pixelsAt100(9280, option == 1 ? 4 : 1));
        EXPECT_TRUE(hasDark(img));
        int32_t l = 0, t = 0, r = 0, b = 0;
        f.GetBound(l, t, r, b);
        EXPECT_EQ(l, -1000);
        EXPECT_EQ(r, 11000);
        PersSaveForm::unload();
        QCoreApplication::processEvents();
    }

    // Elevation from the south: 10.2 m across, 7.1 m high.
    PersSaveForm& f = PersSaveForm::instance();
    f.RitumenMode(QStringLiteral("test"), 0);
    EXPECT_EQ(f.defaultName(), QStringLiteral("南側立面図"));
    f.Exec(out("south.bmp"));
    QImage img(out("south.bmp"));
    // 10200 mm gives 385.5 and 7100 mm gives 268.3 pixels. The height counts from the ground at 0
    // up to 7000 plus 100, although the block itself starts at 1000.
    EXPECT_EQ(img.size(), QSize(386, 268));
    EXPECT_TRUE(hasDark(img));
    // A section seen from the west: 8.2 m across, at the stored depth, two-sided.
    gExtraSingles[1] = 4321.4f;
    // Cleared first, so that the check after the save shows that the section switched it on. The
    // stored depth of 4321.4 must arrive as the whole number 4321.
    gTDTwoSided = 0;
    f.DanmenMode(QString(), 1);
    EXPECT_EQ(f.defaultName(), QStringLiteral("西側断面図"));
    f.Exec(out("east.bmp"));
    img.load(out("east.bmp"));
    EXPECT_EQ(img.size(), QSize(310, 268));
    EXPECT_EQ(gTDEyeDistance, 4321);
    EXPECT_NE(gTDTwoSided, 0);
    gExtraSingles[1] = 0;
}

TEST_F(PersSaveTest, SavesThatCannotDrawWriteNoFile)
{
    const QString file = out("none.bmp");
    // A storey outside 1-3.
    PersSaveForm& f = PersSaveForm::instance();
    f.HeimenMode(4, -1);
    EXPECT_TRUE(f.SSFrame3->isVisibleTo(&f));
    f.Exec(file);
    EXPECT_FALSE(QFile::exists(file));
    // One instance is used through the whole test, so the prompts add up: one after the bad
    // storey, two after the room development, and still two after the cancelled dialog.
    ASSERT_EQ(ui->msgBoxPrompts().size(), 1);
    // The room development draws nothing.
    f.TenkaiMode(1, -1, 0, 0, 1000, 1000);
    f.Exec(file);
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_EQ(ui->msgBoxPrompts().size(), 2);
    EXPECT_EQ(ui->msgBoxPrompts().last(),
              QStringLiteral("エラーが発生し処理を中止しました。\n（エラー内容：展開図は作成できません）"));

    // The file dialog cancelled: no message, the dialog stays open.
    f.PersMode();
    f.setPic(view);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // Left as constructed, the result is not accepted, which stands for the user's Cancel.
    platform::FileDialogResult cancelled;
    ui->pushFileAnswer(cancelled);
    EXPECT_USER_CLICK(f.Command1[0]);
    EXPECT_EQ(ui->msgBoxPrompts().size(), 2);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.SSPanel5->isVisible());

    // Esc while drawing, answered No: the save goes on; answered Yes: no file.
    for (const int answer : {int(vb::vbNo), int(vb::vbYes)}) {
        SCOPED_TRACE(answer);
        uint32_t now = 0;
        int ticks = 0;
        // A clock that moves on by 1000 ms at each reading. At the third reading the key is
        // posted, not sent, so it is handled only when the running save processes its events.
        vb::SetTickSourceForTests([&] {
            // The user's Esc, to the control that has the focus.
            if (++ticks == 3)
                QCoreApplication::postEvent(f.focusWidget() ? f.focusWidget() : &f,
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            return now += 1000;
        });
        EXPECT_USER_CLICK(f.Option1[1]);
        platform::FileDialogResult chosen;
        chosen.accepted = true;
        chosen.fileName = file;
        // Both answers are queued before the click, because the whole save, with its file dialog
        // and question, runs inside that click.
        ui->pushFileAnswer(chosen);
        ui->pushMsgBoxAnswer(answer);
        EXPECT_USER_CLICK(f.Command1[0]);
        vb::SetTickSourceForTests({});
        EXPECT_EQ(ui->msgBoxPrompts().last(), QStringLiteral("中止しますか？"));
        if (answer == vb::vbYes) {
            EXPECT_FALSE(QFile::exists(file));
            EXPECT_TRUE(f.isVisible());
            EXPECT_TRUE(f.SSPanel5->isVisible());
        } else {
            EXPECT_TRUE(QFile::exists(file));
            EXPECT_FALSE(f.isVisible());
            QFile::remove(file);
            f.show();
            f.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        }
    }
}

TEST_F(PersSaveTest, TheBirdsEyePlanLeavesEveryHiddenBitAsItFoundIt)
{
    TDModule::InitModel();
    TDMarkModule::ClearMarks();
    const int16_t map = BoxModel::plainMap();
    const int16_t r1 = CommonETCModule::AddDrawLink(1), r2 = CommonETCModule::AddDrawLink(2);
    gDrawNode[r1].Kind = gDrawNode[r2].Kind = ObjKind::Room;
    BoxModel::box(0, 0, 0, 9100, 2800, 7280, map, r1);
    BoxModel::box(0, 2800, 0, 4550, 5600, 3640, map, r2);
    // One face is hidden beforehand. A save that simply cleared the hidden bit everywhere
    // afterwards would be caught by this face, and one that left faces hidden by the others.
    gTDFace[gTDRenderFirst + 2].Flags |= kFaceHidden;
    std::vector<int16_t> before;
    for (int32_t i = 0; i < gTDFaceCount; ++i)
        before.push_back(gTDFace[i].Flags);
    PersSaveForm& f = PersSaveForm::instance();
    f.ChoukanMode(2);
    EXPECT_EQ(f.defaultName(), QStringLiteral("2階平面絵"));
    choose(f, 1);
    f.Exec(out("top.bmp"));
    const QImage img(out("top.bmp"));
    // In this mode option 1 makes the picture 1024 wide, not 2048 as for a perspective. The width
    // also proves that the file was written, as a missing one would load with width 0.
    EXPECT_EQ(img.width(), 1024);
    EXPECT_LE(img.height(), 1024);
    for (int32_t i = 0; i < gTDFaceCount; ++i)
        EXPECT_EQ(gTDFace[i].Flags, before[size_t(i)]) << i;
}

} // namespace
