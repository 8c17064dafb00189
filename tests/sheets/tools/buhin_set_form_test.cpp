// The register dialog: the preview's fit and base line, and the part file
// written through its save dialog.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "platform/draw/picturebox.h"
#include "platform/io/safe_file.h"
#include "platform/io/user_data.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "sheet_fixture.h"
#include "sheets/tools/buhin_set_form.h"
#include "support/test_helpers.h"
#include "support/user_input.h"

namespace {

// The tests work the real dialog through simulated clicks. Message boxes and file dialogs go to
// the recording handler, which answers save dialogs from a queue and keeps what was asked, so a
// test queues its answer before the click that needs it.
class BuhinSetDialog : public SheetTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the folders below are made under gDataFolder.
        SheetTest::SetUp();
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        ASSERT_TRUE(QDir().mkpath(gDataFolder + QStringLiteral("/備品/sub")));
        ASSERT_TRUE(QDir().mkpath(gDataFolder + QStringLiteral("/部品")));
        // The caller's page, current before and after the dialog.
        page = CADModule::FindOrAddPart(QStringLiteral("page"), 1);
        CADModule::SelectPart(page);
    }
    void TearDown() override
    {
        // The dialog is a shared instance, so it is unloaded after each test; otherwise its state
        // would carry over into the next one. Pending events run before the base takes the sheet
        // data down.
        BuhinSetForm::unload();
        QCoreApplication::processEvents();
        SheetTest::TearDown();
    }
    // A temporary part holding the lines, all selected, as the callers
    // prepare it.
    int16_t figure(std::initializer_list<std::array<int32_t, 4>> lines)
    {
        // AddLineElement draws into the selected part, so the temporary part is selected while the
        // lines are added and the former one afterwards. The tests rely on this when they check
        // that page is still current. Each array is x1, y1, x2, y2.
        const int16_t t = CADModule::CreateTempPart();
        const int16_t prev = CADModule::SelectPart(t);
        for (const auto& l : lines)
            CADModule::AddLineElement({l[0], l[1]}, {l[2], l[3]}, 1, 0, 0);
        CADModule::SelectAllElements(t);
        CADModule::SelectPart(prev);
        return t;
    }
    BuhinSetForm& open(int16_t part, int16_t mode)
    {
        BuhinSetForm& d = BuhinSetForm::instance();
        // Part, mode and file name are set before the dialog is shown. Mode 0 registers a fixture
        // (備品登録), mode 1 a figure (図形登録). The name is emptied so that a later GetFileName tells
        // only what this run stored.
        d.SetLayer(part);
        d.SetMode(mode);
        d.SetFileName(QString());
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        return d;
    }
    // Queues one accepted answer, good for one save dialog. When the queue is empty the dialog
    // counts as cancelled, which the refusal test uses for its second click.
    void answerSave(const QString& path)
    {
        platform::FileDialogResult r;
        r.accepted = true;
        r.fileName = path;
        r.fileNames = {path};
        ui->pushFileAnswer(r);
    }
    // Clicks near the left edge at half height and not in the centre of the control; an empty
    // string from click means that it worked.
    static void clickOption(platform::SSOption& o) { EXPECT_EQ(userinput::click(&o, Qt::LeftButton, {}, QPoint(6, o.height() / 2)).toStdString(), ""); }
    // Whether a red pixel lies within a pixel of the sheet point.
    static bool redNear(BuhinSetForm& d, double x, double y)
    {
        // The nine pixels around the point are searched, so rounding in toPixel or a line one
        // pixel off does not fail the test. The colour limits accept shades of red that are not
        // pure.
        const QImage& img = d.Picture1->Image();
        const QPointF p = d.Picture1->toPixel(x, y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint q(int(p.x()) + dx, int(p.y()) + dy);
                // A point near the border can have neighbours outside the image, where pixelColor
                // has nothing valid to return.
                if (!img.rect().contains(q))
                    continue;
                const QColor c = img.pixelColor(q);
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                    return true;
            }
        return false;
    }

    int16_t page = -1;
    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
};

// A user's folder that cannot be made: said with the folder and why, before
// any save dialog; the dialog stays.
TEST_F(BuhinSetDialog, AUsersFolderThatCannotBeMadeIsReportedAndTheDialogStays)
{
    const QString own = platform::userDataFolderPath();
    // Only the parent folder is made, so that the file below can take the name of the user's
    // folder itself.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(own).path()));
    // The temporary QFile closes at the end of the statement and leaves an empty file, so no
    // folder can be made at or below this path.
    ASSERT_TRUE(QFile(own).open(QIODevice::WriteOnly));   // a file where the folder should be
    const int16_t t = figure({{0, 0, 500, 0}});
    BuhinSetForm& d = open(t, 1);
    EXPECT_EQ(userinput::click(&d.Command1(0)).toStdString(), "");
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::FileDialog), 0);
    ASSERT_EQ(ui->msgBoxPrompts().size(), 1);
    // Only the start of the message is compared: the folder is known, but the reason after it
    // depends on the system.
    EXPECT_TRUE(ui->msgBoxPrompts().front().startsWith(QStringLiteral("図形を保存できませんでした。\n") + own
                                                       + QStringLiteral("/部品\n")))
        << ui->msgBoxPrompts().front().toStdString();
    EXPECT_FALSE(d.OK());
    EXPECT_TRUE(d.isVisible());
    // The name is freed again, since other tests need a folder there.
    QFile::remove(own);
}

} // namespace

TEST_F(BuhinSetDialog, ThePreviewScaleIsClampedAndTheFigureCentred)
{
    struct Case {
        int32_t w, h;
        float scale;
    };
    // The first figure is so small that the scale stops at 0.2, the second so large that it stops
    // at 10, and the third gets a scale between the two limits.
    for (const Case c : {Case{20, 10, 0.2f}, Case{200000, 1000, 10.0f}, Case{3585, 1000, 1.1f}}) {
        // Two horizontal lines span the box from (100, 50) to (100 + w, 50 + h). The offset from
        // the origin shows that the view is centred on the figure and not on zero.
        const int16_t t = figure({{100, 50, 100 + c.w, 50}, {100, 50 + c.h, 100 + c.w, 50 + c.h}});
        BuhinSetForm& d = open(t, 1);
        EXPECT_NEAR(d.GetViewScale(), c.scale, 1e-3) << c.w;
        const double sw = d.Picture1->ScaleWidth(), sh = d.Picture1->ScaleHeight();
        // The extent counts both end units, hence w + 1: for w = 20 the centre is 100 + 10.5 =
        // 110.5.
        EXPECT_NEAR(d.Picture1->ScaleLeft() + sw / 2, 100 + (c.w + 1) / 2.0, 1e-3) << c.w;
        EXPECT_NEAR(d.Picture1->ScaleTop() + sh / 2, 50 + (c.h + 1) / 2.0, 1e-3) << c.w;
        // Drawing the preview must not leave the figure's part selected.
        EXPECT_EQ(CADModule::GetCurrentPart(), page);
        // Each case needs a fresh dialog, and the part is released only once the dialog that shows
        // it is gone.
        BuhinSetForm::unload();
        QCoreApplication::processEvents();
        CADModule::ReleasePart(t);
    }
}

TEST_F(BuhinSetDialog, TheBaseLineFollowsTheChosenOption)
{
    const int16_t t = figure({{0, 0, 2000, 0}, {0, 1000, 2000, 1000}});
    BuhinSetForm& d = open(t, 0);
    EXPECT_EQ(d.Caption(), QStringLiteral("備品登録"));
    EXPECT_TRUE(redNear(d, 0, 40)) << "circle around the top left corner";
    EXPECT_TRUE(redNear(d, 1000, 0)) << "arrow along the top";
    // Nothing red is here yet, so the red found at this point after the click comes from the
    // changed base line.
    EXPECT_FALSE(redNear(d, 1000, 540));

    clickOption(d.SSOption1(3));   // 中心
    EXPECT_EQ(d.GetBasePoint(), 3);
    // The middle of the figure is (1000, 500), and the sample lies 40 below it, as the first one
    // lay 40 below the corner.
    EXPECT_TRUE(redNear(d, 1000, 540)) << "circle around the middle";
    EXPECT_TRUE(redNear(d, 1960, 500)) << "the arrow ends at the right edge";
    EXPECT_FALSE(redNear(d, 0, 40));
    EXPECT_EQ(CADModule::GetCurrentPart(), page);
    // The preview must not leave the hold flag set on the caller's part.
    EXPECT_EQ(CADModule::gCadPart[t].Flags & CADModule::kCadPartHold, 0);
}

TEST_F(BuhinSetDialog, AFixtureIsWrittenInsideTheFixtureFolderWithItsBaseLineAndWallFlag)
{
    const int16_t t = figure({{0, 0, 500, 0}, {0, 300, 500, 300}});
    BuhinSetForm& d = open(t, 0);
    clickOption(d.SSOption1(3));
    EXPECT_EQ(userinput::click(d.Check1, Qt::LeftButton, {}, QPoint(6, d.Check1->height() / 2)).toStdString(), "");
    ASSERT_EQ(d.Check1->Value(), platform::vbChecked);
    // The dialog starts in the user's copy of the fixture folder, where the
    // user made a folder of its own.
    const QString own = platform::userDataFolderPath() + QStringLiteral("/備品");
    // The folder of the chosen path has to exist before the file can be written there.
    ASSERT_TRUE(QDir().mkpath(own + QStringLiteral("/sub")));
    const QString path = own + QStringLiteral("/sub/x.qsp");
    answerSave(path);
    EXPECT_EQ(userinput::click(&d.Command1(0)).toStdString(), "");

    ASSERT_EQ(ui->count(platform::RecordingUiHandler::Kind::FileDialog), 1);
    const platform::FileDialogRequest& asked = ui->calls.front().fileDialog;
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.initDir, own);
    EXPECT_EQ(asked.filter, QStringLiteral("図面データ (*.qsp)|*.qsp"));
    EXPECT_EQ(asked.flags, 0x806u);
    const QByteArray bytes = readAll(path);
    // The base line is written as the index of the chosen option, 3 for the centre, and the ticked
    // wall check as 1.
    EXPECT_TRUE(bytes.contains("\"basep\",3\r\n")) << bytes.left(120).toStdString();
    EXPECT_TRUE(bytes.contains("\"kabef\",1\r\n"));
    EXPECT_TRUE(d.OK());
    // The name is kept relative to the fixture folder and with a backslash, so own + "/sub/x.qsp"
    // becomes sub\x.qsp.
    EXPECT_EQ(d.GetFileName(), QStringLiteral("sub\\x.qsp"));
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(CADModule::GetCurrentPart(), page);
}

TEST_F(BuhinSetDialog, AFigureHidesTheWallCheckAndWritesItsDesignValue)
{
    const int16_t t = figure({{0, 0, 500, 0}});
    BuhinSetForm& d = open(t, 1);
    EXPECT_EQ(d.Caption(), QStringLiteral("図形登録"));
    EXPECT_FALSE(d.Check1->isVisible());
    // The user's copy of the parts folder, made for the save.
    const QString own = platform::userDataFolderPath() + QStringLiteral("/部品");
    // The folder must be absent at first, or the test would not show that saving creates it.
    ASSERT_FALSE(QFileInfo::exists(own));
    const QString path = own + QStringLiteral("/fig.qsp");
    answerSave(path);
    EXPECT_EQ(userinput::click(&d.Command1(0)).toStdString(), "");
    EXPECT_EQ(ui->calls.front().fileDialog.initDir, own);
    EXPECT_TRUE(readAll(path).contains("\"kabef\",0\r\n"));
    EXPECT_TRUE(d.OK());
    // The save succeeds and OK is true, yet the name stays empty because the file does not lie
    // under 備品.
    EXPECT_EQ(d.GetFileName(), QString()) << "outside the fixture folder";
}

TEST_F(BuhinSetDialog, AFixtureOutsideTheFixtureFolderIsRefusedAndTheDialogStays)
{
    const int16_t t = figure({{0, 0, 500, 0}});
    BuhinSetForm& d = open(t, 0);
    // The path lies in the parts folder 部品, while a fixture has to go under 備品.
    const QString path = gDataFolder + QStringLiteral("/部品/x.qsp");
    answerSave(path);
    EXPECT_EQ(userinput::click(&d.Command1(0)).toStdString(), "");
    ASSERT_EQ(ui->msgBoxPrompts().size(), 1);
    EXPECT_TRUE(ui->msgBoxPrompts().front().contains(QStringLiteral("備品")));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(d.OK());
    EXPECT_TRUE(d.isVisible());

    // A cancelled save dialog leaves the dialog open too.
    EXPECT_EQ(userinput::click(&d.Command1(0)).toStdString(), "");
    // Still the one message from the refusal: cancelling is silent.
    EXPECT_EQ(ui->msgBoxPrompts().size(), 1);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(userinput::click(&d.Command1(1)).toStdString(), "");
    EXPECT_FALSE(d.OK());
    EXPECT_FALSE(d.isVisible());
}

TEST_F(BuhinSetDialog, AFailedWriteKeepsTheOldFileAndTheDialog)
{
    const QString path = gDataFolder + QStringLiteral("/備品/x.qsp");
    {
        // The block closes the file, so its content is on disk before the dialog tries to replace
        // it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const int16_t t = figure({{0, 0, 500, 0}});
    BuhinSetForm& d = open(t, 0);
    answerSave(path);
    {
        // The fault lasts only for this block, so the write during the click fails and later file
        // access works again.
        platform::SafeFileFault full(0);
        EXPECT_EQ(userinput::click(&d.Command1(0)).toStdString(), "");
    }
    ASSERT_EQ(ui->msgBoxPrompts().size(), 1);
    // The button value combines several flags, so only the critical bits are compared.
    EXPECT_EQ(ui->calls.back().msgBox.buttons & vb::vbCritical, vb::vbCritical);
    EXPECT_TRUE(ui->msgBoxPrompts().front().contains(QStringLiteral("x.qsp")));
    // The old content is still complete, so a failed write neither empties nor partly overwrites
    // the file.
    EXPECT_EQ(readAll(path), QByteArray("old"));
    EXPECT_FALSE(d.OK());
    EXPECT_EQ(d.GetFileName(), QString());
    EXPECT_TRUE(d.isVisible());
}
