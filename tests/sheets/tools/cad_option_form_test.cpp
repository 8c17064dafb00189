// The sheet options dialog on a scratch settings store and a copy of the
// estimate database: what it shows, what 設定 and ｷｬﾝｾﾙ store, the tsubo box
// and the area grid.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

#include "elements/fittings/estimate_db.h"
#include "plan/model/design_outline.h"
#include "plan/model/drawing_reset.h"
#include "platform/draw/fonts.h"
#include "platform/io/registry.h"
#include "platform/sys/database.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "program/change_stamps.h"
#include "sheet_fixture.h"
#include "support/user_input.h"
#include "sheets/document/sheet_settings.h"
#include "sheets/tools/cad_option_form.h"

namespace {

// Runs the options dialog and reads the results back from three places: the settings section, the
// estimate database and the globals that hold the drawing's texts and north angle. SetUp empties
// the section and fills ten area rows, so each test begins from known values and changes what it
// needs before calling open(). The dialog is one shared instance, which TearDown unloads before
// the settings and globals are put back. Messages and beeps go to a recording handler, where the
// tests count them.
const QString kApp = QStringLiteral("TAMRIX2");
const QString kSection = QStringLiteral("Vozur");

class CADOptionDialog : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        // A key left over from an earlier run would be shown instead of the default, and the tests
        // that expect an empty section would fail.
        vb::DeleteSetting(kApp, kSection);
        gMasterDBPath = data.filePath(QStringLiteral("qs_Engine3.mfl"));
        ASSERT_TRUE(MakeEstimateDb(gMasterDBPath));
        platform::Database db;
        ASSERT_TRUE(db.open(gMasterDBPath, QStringLiteral("option-setup")));
        // The item names come with the database; an older one lacks them.
        if (!db.columns(QStringLiteral("面積表")).contains(QStringLiteral("項目")))
            ASSERT_TRUE(db.execute(QStringLiteral("ALTER TABLE \"面積表\" ADD COLUMN \"項目\" TEXT")));
        // Each area is its ID and a half, 1.5 for ID 1 up to 10.5 for ID 10, so a value found
        // later in a text or a cell tells which row it came from.
        for (int id = 1; id <= 10; ++id)
            ASSERT_TRUE(db.execute(QStringLiteral("UPDATE \"面積表\" SET \"項目\" = ?, \"面積\" = ? WHERE ID = ?"),
                                   {QStringLiteral("item%1").arg(id), QStringLiteral("%1.5").arg(id), id}));
        savedGaiyou = gGaiyou;
        savedNorth = gNorthAngle;
    }
    void TearDown() override
    {
        // The instance outlives its hidden window, so without the unload the next test could get
        // this one's checks and texts instead of a dialog read afresh from the settings.
        CADOptionForm::unload();
        QCoreApplication::processEvents();
        vb::DeleteSetting(kApp, kSection);
        gGaiyou = savedGaiyou;
        gNorthAngle = savedNorth;
        gMasterDBPath.clear();
        SheetTest::TearDown();
    }
    CADOptionForm& open()
    {
        CADOptionForm& d = CADOptionForm::instance();
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        return d;
    }
    static void set(const char* key, const QString& v) { vb::SaveSetting(kApp, kSection, QString::fromLatin1(key), v); }
    static QString get(const char* key) { return vb::GetSetting(kApp, kSection, QString::fromLatin1(key), QStringLiteral("<none>")); }
    // Reads through a connection of its own, so the answer is what the table holds and not what
    // the grid shows.
    QString areaOf(int id)
    {
        platform::Database db;
        EXPECT_TRUE(db.open(gMasterDBPath, QStringLiteral("option-check")));
        return db.scalar(QStringLiteral("SELECT \"面積\" FROM \"面積表\" WHERE ID = ?"), {id}).toString();
    }
    static void click(platform::SSCommand& b) { EXPECT_EQ(userinput::click(&b).toStdString(), ""); }
    // Edits the area cell of a grid row and commits with Enter.
    static void typeArea(CADOptionForm& d, int row, const QString& text)
    {
        QTableWidget* g = d.TDBGrid1;
        g->setCurrentCell(row, 2);
        QTest::keyClick(g, Qt::Key_F2);
        auto* editor = g->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        // Qt deletes a closed editor later, and processEvents alone does not carry out such
        // deletions. Flushing them here keeps findChild in the next call from returning the old
        // editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    GaiyouRec savedGaiyou;
    float savedNorth = 0;
    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
};

} // namespace

TEST_F(CADOptionDialog, WithoutSettingsItShowsTheDefaults)
{
    CADOptionForm& d = open();
    EXPECT_EQ(d.Caption(), QStringLiteral("ｵﾌﾟｼｮﾝ"));
    EXPECT_TRUE(d.SSCheck2->Value());
    EXPECT_TRUE(d.SSCheck1->Value());
    EXPECT_TRUE(d.SSCheck4->Value());
    EXPECT_TRUE(d.SSCheck7->Value());
    EXPECT_TRUE(d.SSCheck5(0).Value());
    EXPECT_TRUE(d.SSCheck5(1).Value());
    EXPECT_FALSE(d.SSCheck6->Value());
    EXPECT_FALSE(d.SSCheck5(2).Value());
    EXPECT_TRUE(d.Combo1->isEnabled());
    if (platform::InstalledFontFaces().contains(QStringLiteral("ＭＳ ゴシック")))
        EXPECT_EQ(d.Combo1->Text(), QStringLiteral("ＭＳ ゴシック"));
    // A leading @ marks the variant of a face turned for vertical writing on Windows; the list
    // must leave those out.
    for (int i = 0; i < d.Combo1->ListCount(); ++i)
        EXPECT_FALSE(d.Combo1->List(i).startsWith(QLatin1Char('@')));
    EXPECT_EQ(d.Combo2->Text(), QStringLiteral("12"));
    EXPECT_EQ(d.Text2->Text(), QStringLiteral("3.306"));
    ASSERT_EQ(d.TDBGrid1->rowCount(), 10);
    EXPECT_EQ(d.TDBGrid1->item(0, 1)->text(), QStringLiteral("item1"));
    EXPECT_EQ(d.TDBGrid1->item(9, 2)->text(), QStringLiteral("10.5"));
    EXPECT_TRUE(d.Frame2(0).isVisible());
    EXPECT_FALSE(d.Frame2(2).isVisible());

    // The storey caption's font boxes follow its check.
    EXPECT_EQ(userinput::click(d.SSCheck2, Qt::LeftButton, {}, QPoint(6, d.SSCheck2->height() / 2)).toStdString(), "");
    EXPECT_FALSE(d.Combo1->isEnabled());
    EXPECT_FALSE(d.Combo2->isEnabled());
}

TEST_F(CADOptionDialog, SetWithoutChangesWritesEveryKeyAsReadButThePaperFrame)
{
    // Taken from the machine's own list, since a fixed name might not be installed here.
    const QString font = platform::InstalledFontFaces().value(1);
    set("DispKai", QStringLiteral("0"));
    set("DispToorisin", QStringLiteral("-1"));
    set("HeimenSyukusyaku", QStringLiteral("200"));
    set("RitumenSyukusyaku", QStringLiteral("50"));
    set("YoushiGridDisp", QStringLiteral("-1"));
    set("DispBihinSheetColor", QStringLiteral("-1"));
    set("DispGaikouWhite", QStringLiteral("-1"));
    set("DispYokaWhite", QStringLiteral("-1"));
    set("HeimenFont", font);
    set("HeimenFontSize", QStringLiteral("14"));
    set("RitumenFontSize", QStringLiteral("9"));
    set("TuboPara", QStringLiteral("3.3"));
    set("DispGaikou3D", QStringLiteral("1"));
    set("Youshiwaku", QStringLiteral("abc"));
    gNorthAngle = 45;

    CADOptionForm& d = open();
    click(d.SSCommand1(0));
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(d.GetOK());
    EXPECT_FALSE(d.IsRitumenModified());
    EXPECT_TRUE(d.GetGaikou3D());
    EXPECT_FALSE(d.IsDirModified());
    EXPECT_EQ(gNorthAngle, 45.0f);

    // Keys the test did not store, such as DispRitumen and Yanesen, are expected as -1, the
    // default written out; the others must come back in the text they were given. Youshiwaku keeps
    // abc, which is no number, although gUsePaperFrame is -1 afterwards.
    const std::pair<const char*, QString> expected[] = {
        {"DispKai", "0"},           {"DispRitumen", "-1"},         {"DispSunpou", "-1"},
        {"DispToorisin", "-1"},     {"HeimenSyukusyaku", "200"},   {"RitumenSyukusyaku", "50"},
        {"DispHasira", "-1"},       {"DispBihinSheetColor", "-1"}, {"DispGaikouWhite", "-1"},
        {"YoushiGridDisp", "-1"},   {"Yanesen", "-1"},             {"DispYukamoyou", "-1"},
        {"DispTatamimoyou", "-1"},  {"DispYokaWhite", "-1"},       {"HeimenFont", font},
        {"HeimenFontSize", "14"},   {"RitumenFontSize", "9"},      {"TuboPara", "3.3"},
        {"DispGaikou3D", "1"},      {"Youshiwaku", "abc"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(get(key), value) << key;
    EXPECT_EQ(gUsePaperFrame, -1);
    EXPECT_EQ(gYoushiGridDisp, -1);
    EXPECT_EQ(gDispGaikouWhite, -1);
    // The rows' areas went into their texts.
    EXPECT_EQ(gGaiyou.Text[5], QStringLiteral("1.5"));
    // Text index and row ID are not in step: Text[5] is filled from ID 1 and Text[6] from ID 6,
    // while ID 10 goes to gAreaTexts[0].
    EXPECT_EQ(gGaiyou.Text[6], QStringLiteral("6.5"));
    EXPECT_EQ(gAreaTexts[0], QStringLiteral("10.5"));
}

TEST_F(CADOptionDialog, CancelWritesNothing)
{
    gGaiyou.Text[5] = QStringLiteral("before");
    gNorthAngle = 90;
    CADOptionForm& d = open();
    EXPECT_EQ(userinput::click(d.SSCheck6, Qt::LeftButton, {}, QPoint(6, d.SSCheck6->height() / 2)).toStdString(), "");
    d.SSRibbon1(2).setValue(true);
    click(d.SSCommand1(1));
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(d.GetOK());
    // The section was emptied in SetUp, so even a default written while the dialog opened would
    // show up here.
    EXPECT_TRUE(vb::GetAllSettings(kApp, kSection).empty());
    EXPECT_EQ(gGaiyou.Text[5], QStringLiteral("before"));
    EXPECT_EQ(gNorthAngle, 90.0f);
}

TEST_F(CADOptionDialog, TheTsuboBoxTakesDigitsAndOnePointAndMustHoldANumberAboveZero)
{
    CADOptionForm& d = open();
    d.Text2->setText(QString());
    // Typed key by key: 3, the point and 3 are taken, the second point is dropped, and 0 still
    // goes in, which gives 3.30 and one beep.
    QTest::keyClicks(d.Text2->lineEdit(), QStringLiteral("3.3.0"));
    EXPECT_EQ(d.Text2->Text(), QStringLiteral("3.30"));
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::Beep), 1);
    QTest::keyClicks(d.Text2->lineEdit(), QStringLiteral("abc"));
    QTest::keyClick(d.Text2->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(d.Text2->Text(), QStringLiteral("3.30"));
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::Beep), 1);

    // A text can pass the key filter and still be no number, as a lone point does, so the button
    // checks again. 0 is a number but not above zero and gets the same message.
    for (const QString& bad : {QString(), QStringLiteral("."), QStringLiteral("0")}) {
        d.Text2->setText(bad);
        click(d.SSCommand1(0));
        EXPECT_EQ(ui->msgBoxPrompts().last(), QStringLiteral("数値を入力してください。")) << bad.toStdString();
        EXPECT_TRUE(d.isVisible()) << bad.toStdString();
        EXPECT_FALSE(d.GetOK());
        // An empty section means the box is checked before the first key is written; a later check
        // would leave part of the settings stored.
        EXPECT_TRUE(vb::GetAllSettings(kApp, kSection).empty());
    }
    d.Text2->setText(QStringLiteral("3.30"));
    click(d.SSCommand1(0));
    EXPECT_TRUE(d.GetOK());
    EXPECT_EQ(get("TuboPara"), QStringLiteral("3.30"));
}

TEST_F(CADOptionDialog, AnAreaCellTakesNumbersOnly)
{
    CADOptionForm& d = open();
    QTabBar* tabs = d.TabStrip1->tabBar();
    EXPECT_EQ(userinput::click(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center()).toStdString(), "");
    ASSERT_TRUE(d.Frame2(2).isVisible());
    EXPECT_FALSE(d.Frame2(0).isVisible());

    typeArea(d, 0, QStringLiteral("abc"));
    ASSERT_EQ(ui->msgBoxPrompts().size(), 1);
    EXPECT_EQ(ui->msgBoxPrompts().front(), QStringLiteral("数値を入力してください。"));
    EXPECT_EQ(ui->calls.back().msgBox.buttons & vb::vbCritical, vb::vbCritical);
    EXPECT_EQ(areaOf(1), QStringLiteral("1.5"));
    EXPECT_EQ(d.TDBGrid1->item(0, 2)->text(), QStringLiteral("1.5"));

    typeArea(d, 0, QStringLiteral("12.5"));
    EXPECT_EQ(ui->msgBoxPrompts().size(), 1);
    // The row is already changed here, before 設定 is clicked: an area goes to the database when its
    // cell is committed, and the button then carries it into the outline text.
    EXPECT_EQ(areaOf(1), QStringLiteral("12.5"));
    EXPECT_EQ(d.TDBGrid1->item(0, 2)->text(), QStringLiteral("12.5"));
    click(d.SSCommand1(0));
    EXPECT_EQ(gGaiyou.Text[5], QStringLiteral("12.5"));
}

TEST_F(CADOptionDialog, AMissingRowLeavesItsText)
{
    {
        platform::Database db;
        ASSERT_TRUE(db.open(gMasterDBPath, QStringLiteral("option-delete")));
        ASSERT_TRUE(db.execute(QStringLiteral("DELETE FROM \"面積表\" WHERE ID = 3")));
    }
    // Rows are matched by ID, not by position. With ID 3 gone, ID 4 moves up to the third grid
    // row, and matching by position would put its 4.5 here.
    gGaiyou.Text[9] = QStringLiteral("kept");
    CADOptionForm& d = open();
    EXPECT_EQ(d.TDBGrid1->rowCount(), 9);
    click(d.SSCommand1(0));
    EXPECT_EQ(gGaiyou.Text[9], QStringLiteral("kept"));
    EXPECT_EQ(gGaiyou.Text[10], QStringLiteral("4.5"));
}

TEST_F(CADOptionDialog, CalculatedAreasAreCutToTwoDecimalsAndSummedAsShown)
{
    std::array<double, 263> table{};
    table[0] = 50.456;
    table[1] = 40.123;
    table[2] = 0;
    table[43] = 61.239;
    table[33] = 1.005;
    table[34] = 2.999;
    table[151] = 3.3333;
    CADOptionForm::PutCalculatedAreaTexts(table, 120.4567);
    EXPECT_EQ(gGaiyou.Text[8], QStringLiteral("50.45"));
    EXPECT_EQ(gGaiyou.Text[9], QStringLiteral("40.12"));
    EXPECT_EQ(gGaiyou.Text[10], QStringLiteral("0.00"));
    // 50.45 + 40.12 + 0.00. Rounding the sum of the raw values, 90.579, would give 90.58.
    EXPECT_EQ(gGaiyou.Text[7], QStringLiteral("90.57"));
    EXPECT_EQ(gGaiyou.Text[6], QStringLiteral("61.23"));
    // Cut first, then added: 1.00 + 2.99 = 3.99. The raw values add up to 4.004 and would print
    // 4.00, a total that does not match its cut parts.
    EXPECT_EQ(gGaiyou.Text[14], QStringLiteral("3.99"));
    EXPECT_EQ(gGaiyou.Text[13], QStringLiteral("3.33"));
    EXPECT_EQ(gGaiyou.Text[5], QStringLiteral("120.45"));
}

TEST_F(CADOptionDialog, ADatabaseThatCannotBeOpenedIsReportedAndTheSettingsStillWork)
{
    gMasterDBPath = data.filePath(QStringLiteral("missing.mfl"));
    CADOptionForm& d = open();
    ASSERT_EQ(ui->msgBoxPrompts().size(), 1);
    EXPECT_EQ(d.TDBGrid1->rowCount(), 0);
    click(d.SSCommand1(0));
    EXPECT_TRUE(d.GetOK());
    EXPECT_EQ(get("TuboPara"), QStringLiteral("3.306"));
}

TEST_F(CADOptionDialog, SetMarksTheDrawingChangedWhenItsAreasOrNorthChange)
{
    // Emptied so that the first 設定 has to change them, and before MarkSaved so that the emptying
    // itself does not count as a change.
    for (QString* t : {&gGaiyou.Text[5], &gGaiyou.Text[6], &gGaiyou.Text[7], &gGaiyou.Text[8], &gGaiyou.Text[9],
                       &gGaiyou.Text[10], &gGaiyou.Text[13], &gGaiyou.Text[14]})
        t->clear();
    CommonModule::MarkSaved();
    ASSERT_FALSE(CommonModule::IsModifiedSinceSave());
    CADOptionForm& d = open();
    EXPECT_USER_CLICK(&d.SSCommand1(0));
    ASSERT_TRUE(d.GetOK());
    EXPECT_EQ(gGaiyou.Text[5], QStringLiteral("1.5"));
    EXPECT_TRUE(CommonModule::IsModifiedSinceSave()) << "the design outline's areas changed unmarked";
    // d is not to be used after this; the next open() makes a dialog that reads the rows again.
    CADOptionForm::unload();

    // The same areas again: nothing of the drawing changes.
    CommonModule::MarkSaved();
    CADOptionForm& again = open();
    EXPECT_USER_CLICK(&again.SSCommand1(0));
    EXPECT_FALSE(CommonModule::IsModifiedSinceSave());
}
