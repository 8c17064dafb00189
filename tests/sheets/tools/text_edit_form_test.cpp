// The sheet text dialog driven with the keyboard, its toolbar and its insert
// list; fonts to and from text elements.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include "platform/sys/database.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "sheet_fixture.h"
#include "sheets/tools/text_edit_form.h"
#include "support/item_input.h"
#include "support/user_input.h"

namespace {

// Drives one text dialog through real clicks and keystrokes and reads the outcome back through its
// getters and its visible controls. Each test opens the form, presets text, font or an insert
// list, acts on it, then compares the result. System dialogs such as the font and file pickers are
// answered by a recording handler: a test queues an answer before the click that needs it, and an
// empty queue counts as a cancel. The form is reached through a static instance, so teardown
// unloads it to keep one test's state out of the next.
class TextEditDialog : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        ui = std::make_shared<platform::RecordingUiHandler>();
        // Installed before any form is opened. The test keeps its own pointer to the same recorder
        // so that it can queue answers and inspect the recorded calls.
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
    }
    void TearDown() override
    {
        // The form goes first, and pending events are run, while what the base fixture set up is
        // still there.
        TextEditForm::unload();
        QCoreApplication::processEvents();
        SheetTest::TearDown();
    }
    TextEditForm& open()
    {
        TextEditForm& d = TextEditForm::instance();
        d.show();
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void and
        // this one returns the form.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        return d;
    }
    static QPlainTextEdit* edit(TextEditForm& d) { return d.Text1->plainTextEdit(); }
    // Clicks the toolbar's key by position on the dialog.
    static void press(platform::ToolbarButton& b)
    {
        // The button's index is added to the failure text, since tests press several keys through
        // this one helper.
        EXPECT_EQ(userinput::click(b.widget()).toStdString(), "") << b.Index();
    }
    static platform::ToolbarButton& key(TextEditForm& d, const char* name)
    {
        return d.Toolbar1->Buttons(QString::fromLatin1(name));
    }
    // The link key, the second, has no name.
    static platform::ToolbarButton& link(TextEditForm& d) { return d.Toolbar1->Buttons(2); }
    // Picks entry `index` of the insert list in its drop-down, opened by a
    // click as the user opens it.
    static void pick(TextEditForm& d, int index)
    {
        // Rows count from 0, as in List(): index 1 picks what List(1) shows.
        EXPECT_EQ(userinput::chooseComboRow(d.Combo1, index).toStdString(), "");
    }

    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
};

} // namespace

TEST_F(TextEditDialog, TypingAfterAPresetStringReplacesItAndOkConfirms)
{
    TextEditForm& d = open();
    d.SetString(QStringLiteral("古い文字\r\n二行目"));
    // No selection is made here, so the result holds only if SetString leaves both preset lines
    // selected; otherwise the typed letters would mix with the old text.
    QTest::keyClicks(edit(d), QStringLiteral("new"));
    EXPECT_EQ(d.GetString(), QStringLiteral("new"));
    EXPECT_FALSE(d.OK());
    EXPECT_EQ(userinput::click(&d.Command1(0)).toStdString(), "");
    EXPECT_TRUE(d.OK());
    EXPECT_FALSE(d.isVisible());
}

TEST_F(TextEditDialog, FontObjectAndColourComeBackAsPresetAndShowInTheTextBox)
{
    TextEditForm& d = open();
    CADModule::CadFont f;
    f.Name = QStringLiteral("ＭＳ 明朝");
    f.Size = 14.5;
    f.Bold = true;
    f.Underline = true;
    f.Strikethrough = true;
    // The colour has red in its low byte, so 0x0000FF must show as QColor(255, 0, 0) in the text
    // box.
    d.SetFontObj(f, 0x0000FF);
    d.SetAlign(6);
    CADModule::CadFont out;
    int32_t colour = 0;
    d.GetFontObj(out, colour);
    EXPECT_EQ(out.Name, f.Name);
    EXPECT_EQ(out.Size, 14.5);
    // Italic was never set, so it must come back false beside the three styles that were.
    EXPECT_TRUE(out.Bold && out.Underline && out.Strikethrough && !out.Italic);
    EXPECT_EQ(colour, 0x0000FF);
    EXPECT_EQ(d.GetAlign(), 6);
    EXPECT_EQ(d.Text1->FontName(), f.Name);
    EXPECT_EQ(d.Text1->ForeColor(), QColor(255, 0, 0));
    EXPECT_TRUE(edit(d)->font().strikeOut());
}

TEST_F(TextEditDialog, TheFontDialogsAnswerChangesFontAndColourAndACancelNothing)
{
    TextEditForm& d = open();
    CADModule::CadFont f;
    f.Name = QStringLiteral("ＭＳ ゴシック");
    f.Size = 12;
    d.SetFontObj(f, 0x00FF00);

    platform::FontDialogResult answer;
    answer.accepted = true;
    answer.fontName = QStringLiteral("ＭＳ 明朝");
    answer.fontSize = 20;
    answer.italic = true;
    answer.color = 0xFF0000;
    // Queued before the press, because the dialog is answered while the click is being handled.
    ui->pushFontAnswer(answer);
    press(key(d, "kProp"));
    ASSERT_EQ(ui->count(platform::RecordingUiHandler::Kind::FontDialog), 1);
    // Looks at what the dialog was opened with: the preset font and colour have to be passed in as
    // its starting values.
    const platform::FontDialogRequest& asked = ui->calls.back().fontDialog;
    EXPECT_EQ(asked.fontName, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(asked.fontSize, 12);
    EXPECT_EQ(asked.color, 0x00FF00u);
    EXPECT_EQ(asked.flags, 0x28103u);

    CADModule::CadFont out;
    int32_t colour = 0;
    d.GetFontObj(out, colour);
    EXPECT_EQ(out.Name, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(out.Size, 20);
    EXPECT_TRUE(out.Italic);
    EXPECT_EQ(colour, 0xFF0000);
    EXPECT_EQ(d.Text1->FontName(), QStringLiteral("ＭＳ 明朝"));

    press(key(d, "kProp"));   // no answer queued: cancel
    d.GetFontObj(out, colour);
    EXPECT_EQ(out.Name, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(out.Size, 20);
    EXPECT_EQ(colour, 0xFF0000);
}

TEST_F(TextEditDialog, WithTheFieldPanelShownTheFontGoesToTheResultsOnly)
{
    TextEditForm& d = open();
    // The link key toggles: this press swaps the text box for the field panel, and the second
    // press below swaps it back.
    press(link(d));
    EXPECT_TRUE(d.SSPanel1->isVisible());
    EXPECT_FALSE(d.Text1->isVisible());
    platform::FontDialogResult answer;
    answer.accepted = true;
    answer.fontName = QStringLiteral("ＭＳ 明朝");
    answer.fontSize = 30;
    ui->pushFontAnswer(answer);
    press(key(d, "kProp"));
    press(link(d));
    EXPECT_TRUE(d.Text1->isVisible());
    // No font was preset, so this is the box's own font: the answer given while the panel was up
    // must not reach the box, though GetFontObj reports its size of 30.
    EXPECT_EQ(d.Text1->FontName(), QStringLiteral("ＭＳ Ｐゴシック"));
    CADModule::CadFont out;
    int32_t colour = 0;
    d.GetFontObj(out, colour);
    EXPECT_EQ(out.Size, 30);
}

TEST_F(TextEditDialog, ChoosingAFieldPutsItsCodeOverTheSelection)
{
    TextEditForm& d = open();
    EXPECT_FALSE(d.Combo1->isVisible());
    d.SetString(QStringLiteral("ABC"));
    // Start 1 and length 1 select the "B" of "ABC".
    d.Text1->setSelStart(1);
    d.Text1->setSelLength(1);
    d.SetupListForMente();
    ASSERT_TRUE(d.Combo1->isVisible());
    ASSERT_EQ(d.Combo1->ListCount(), 9);
    EXPECT_EQ(d.Combo1->List(1), QStringLiteral("郵便番号"));
    pick(d, 1);
    EXPECT_EQ(d.GetString(), QStringLiteral("A??c9;C"));
    // The five characters of the code replace "B" at position 1, so the caret lands at 1 + 5 = 6
    // with nothing selected.
    EXPECT_EQ(d.Text1->SelStart(), 6);
    EXPECT_EQ(d.Text1->SelLength(), 0);
}

TEST_F(TextEditDialog, DatabaseValuesGoInWithCrLfAndOnlyListedTablesAreRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("values.db"));
    {
        platform::Database db;
        ASSERT_TRUE(db.open(path, QStringLiteral("text-values"), platform::Database::OpenMode::Create));
        ASSERT_TRUE(db.executeScript(QStringLiteral("CREATE TABLE \"候補\" (\"値\" TEXT);"
                                                    "CREATE TABLE \"空\" (\"値\" TEXT);")));
        // One value with a bare LF, one with CR LF and one without a break; "same" goes in last,
        // which gives it list index 2.
        for (const QString& v : {QStringLiteral("A\nB"), QStringLiteral("X\r\nY"), QStringLiteral("same")})
            ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO \"候補\" VALUES (?)"), {v}));
    }
    TextEditForm& d = open();
    d.SetString(QStringLiteral("same"));
    d.SetupDatabase(path);

    // Unknown or empty tables leave the list empty, grey and disabled.
    for (const QString& t : {QStringLiteral("候補\"; DROP TABLE \"候補"), QStringLiteral("空")}) {
        // The first name carries a quote and a DROP statement around a real table's name. The
        // three rows read from that table further down show that it was not run.
        d.SetupListFromDatabase(t);
        EXPECT_EQ(d.Combo1->ListCount(), 0) << t.toStdString();
        EXPECT_FALSE(d.Combo1->isEnabled()) << t.toStdString();
    }

    // A value equal to the text is chosen, and so inserted, at once.
    d.SetupListFromDatabase(QStringLiteral("候補"));
    ASSERT_EQ(d.Combo1->ListCount(), 3);
    EXPECT_TRUE(d.Combo1->isEnabled());
    EXPECT_TRUE(d.Combo1->isVisible());
    EXPECT_EQ(d.Combo1->ListIndex(), 2);
    EXPECT_EQ(d.GetString(), QStringLiteral("same"));
    // The inserted text stays selected, so the next pick replaces it instead of adding to it.
    EXPECT_EQ(d.Text1->SelLength(), 4);

    pick(d, 0);
    // The stored bare LF comes out as CR LF, so the string has four characters while the selection
    // below counts three.
    EXPECT_EQ(d.GetString(), QStringLiteral("A\r\nB"));
    EXPECT_EQ(edit(d)->blockCount(), 2);
    EXPECT_EQ(d.Text1->SelStart(), 0);
    EXPECT_EQ(d.Text1->SelLength(), 3);   // all of it, a break counting one
}

TEST_F(TextEditDialog, AnElementsFontIsPresetAndStoredBackWithColourAndAlignment)
{
    // A current part is set before the text element is added.
    CADModule::gCadCurPart = CADModule::FindOrAddPart(QStringLiteral("p"), 1);
    CADModule::CadFont f;
    f.Name = QStringLiteral("ＭＳ 明朝");
    f.Size = 10;
    f.Bold = true;
    CADModule::AddTextElement({0, 0}, {100, 100}, QStringLiteral("t"), f, 0x0000FF, 1, 0);
    // One record means index 0 is the only valid one; the calls below use it, and 5 lies past the
    // end.
    ASSERT_EQ(CADModule::gCadTextHead.Count, 1);

    TextEditForm& d = open();
    // The last argument scales the size for display: 10 * 2.0 = 20.
    d.SetFont(0, 0x0000FF, 2.0f);
    CADModule::CadFont shown;
    int32_t colour = 0;
    d.GetFontObj(shown, colour);
    EXPECT_EQ(shown.Name, f.Name);
    EXPECT_EQ(shown.Size, 20);
    EXPECT_TRUE(shown.Bold);
    EXPECT_EQ(colour, 0x0000FF);

    CADModule::CadFont other;
    other.Name = QStringLiteral("ＭＳ Ｐ明朝");
    other.Size = 8;
    other.Italic = true;
    d.SetFontObj(other, 0x00FF00);
    d.SetAlign(9);
    // Despite its name this writes: the dialog's font, colour and alignment go into text record 0.
    // The size is stored as it stands, 8, without dividing by the scale given to SetFont.
    d.GetFontInfo(0);
    const CADModule::CadTextRec& t = CADModule::gCadText[0];
    // The record holds an index into the font name table, not the name itself.
    EXPECT_EQ(CADModule::gCadFont[t.Font], QStringLiteral("ＭＳ Ｐ明朝"));
    EXPECT_EQ(t.Size, 8.0f);
    // Style flags are stored as -1 for on and 0 for off.
    EXPECT_EQ(t.Italic, -1);
    EXPECT_EQ(t.Bold, 0);
    EXPECT_EQ(t.Color, 0x00FF00);
    EXPECT_EQ(t.Align, 9);
    d.GetFontInfo(5);   // no such record: nothing happens
}

TEST_F(TextEditDialog, AChosenTextFileGoesInPlaceOfTheSelectionAndACancelChangesNothing)
{
    const QString path = data.filePath(QStringLiteral("memo.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The bytes are escaped so that the file is CP932 whatever encoding this source has. It
        // ends in a line break, which the inserted text is expected to lack.
        f.write("\x8F\x5A\x8F\x8A\r\n2\x8D\x73\x96\xDA\r\n");   // 住所 / 2行目 in CP932
    }
    TextEditForm& d = open();
    d.SetString(QStringLiteral("[x]"));
    // Selects only the "x", so the brackets show that the text around the selection survives.
    d.Text1->setSelStart(1);
    d.Text1->setSelLength(1);
    press(key(d, "kOpen"));   // cancelled
    EXPECT_EQ(d.GetString(), QStringLiteral("[x]"));

    platform::FileDialogResult r;
    r.accepted = true;
    r.fileName = path;
    r.fileNames = {path};
    ui->pushFileAnswer(r);
    press(key(d, "kOpen"));
    EXPECT_EQ(ui->calls.back().fileDialog.filter, QStringLiteral("テキスト (*.txt)|*.txt|全てのファイル (*.*)|*.*"));
    EXPECT_EQ(d.GetString(), QStringLiteral("[住所\r\n2行目]"));
}
