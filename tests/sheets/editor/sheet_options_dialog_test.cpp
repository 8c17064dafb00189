// The sheet window's options dialog as the user opens it from the view bar:
// where it stands and the caption fonts it offers.
#include "elements/fittings/estimate_db.h"
#include "platform/io/registry.h"
#include "sheet_window_fixture.h"
#include "sheets/tools/cad_option_form.h"
#include "support/japanese_locale.h"

namespace {

// The dialog reads the area rows from the estimate database.
class SheetOptionsDialogTest : public SheetWindowTest {
protected:
    void SetUp() override
    {
        SheetWindowTest::SetUp();
        gMasterDBPath = data.filePath(QStringLiteral("qs_Engine3.mfl"));
        ASSERT_TRUE(MakeEstimateDb(gMasterDBPath));
    }
    void TearDown() override
    {
        CADOptionForm::unload();
        gMasterDBPath.clear();
        SheetWindowTest::TearDown();
    }
    platform::ToolbarButton& bar(const char* key) { return form().Toolbar3->Buttons(QString::fromLatin1(key)); }
    static QString setting(const char* key)
    {
        return vb::GetSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QString::fromLatin1(key));
    }
};

} // namespace

TEST_F(SheetOptionsDialogTest, TheOptionsDialogOpensOverTheSheetWindow)
{
    CADForm& f = open(0);
    // Where a user left the window: away from the middle of the screen.
    f.resize(560, 440);
    f.move(200, 130);
    QCoreApplication::processEvents();
    QRect dialog;
    whenModal<CADOptionForm>([&](CADOptionForm& d) {
        dialog = d.frameGeometry();
        EXPECT_EQ(userinput::click(&d.SSCommand1(1)).toStdString(), "");
    });
    click(bar("kOption"));
    ASSERT_FALSE(dialog.isNull()) << "the options dialog did not open";
    const QPoint off = dialog.center() - f.frameGeometry().center();
    EXPECT_LE(off.manhattanLength(), 4) << "dialog at " << dialog.x() << "," << dialog.y() << " " << dialog.width()
                                        << "x" << dialog.height();
}

TEST_F(SheetOptionsDialogTest, UnderTheJapaneseLocaleTheCaptionFontStaysTheWindowsFont)
{
    if (japanese::ranInChild())
        return;
    open(0);
    QString shown;
    whenModal<CADOptionForm>([&](CADOptionForm& d) {
        shown = d.Combo1->Text();
        EXPECT_EQ(userinput::click(&d.SSCommand1(0)).toStdString(), "");
    });
    click(bar("kOption"));
    EXPECT_EQ(shown, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(setting("HeimenFont"), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(setting("RitumenFont"), QStringLiteral("ＭＳ ゴシック"));
}

