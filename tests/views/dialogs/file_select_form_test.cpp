// The file list dialog: listing, the name box's keys and checks, deleting.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/sys/uihooks.h"
#include "support/item_input.h"
#include "support/key_input.h"
#include "support/user_input.h"
#include "platform/ui/controls.h"
#include "views/dialogs/file_select_form.h"

namespace {

using Kind = platform::RecordingUiHandler::Kind;

// The tests run the dialog on a temporary folder of empty files, with real clicks and keys.
// Message boxes and beeps go to a recording handler, which answers at once and lets the tests
// count and read them. open() gives the dialog its folder and extension before it lists the files,
// then waits until the window is active, since the keys are sent to the window. The results are
// read from the list, the name box, the recorded prompts, the disk and OK().
class FileSelectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The handler is shared, so a test can queue answers and read the record while the scoped
        // object keeps it installed.
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
    }
    void TearDown() override
    {
        FileSelectForm::unload();
        QCoreApplication::processEvents();
        // processEvents() does not carry out deferred deletes, so they are sent explicitly. The
        // old form is then gone before the next test asks for an instance.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void touch(const QString& name)
    {
        QFile f(dir.filePath(name));
        // Opening for writing creates the file. It stays empty, as only its name matters here.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    FileSelectForm& open()
    {
        FileSelectForm& f = FileSelectForm::instance();
        f.setTitle(QStringLiteral("内観用テクスチャ設定の追加"));
        f.setPath(dir.path());
        f.setFileExt(QStringLiteral("ini"));
        // The listing depends on the path and the extension, so both must be set first.
        f.GetFiles();
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        return f;
    }
    static QStringList items(const FileSelectForm& f)
    {
        QStringList out;
        for (int i = 0; i < f.List1->ListCount(); ++i)
            out << f.List1->List(i);
        return out;
    }
    static void select(FileSelectForm& f, int row) { EXPECT_EQ(userinput::clickRow(f.List1, row), QString()) << row; }
    // Ctrl and a letter in the name box, as the user presses them there.
    static void ctrlKey(FileSelectForm& f, Qt::Key k) { EXPECT_WINDOW_KEY(&f, k, Qt::ControlModifier); }

    QTemporaryDir dir;
    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
};

TEST_F(FileSelectTest, ListsNamesWithoutExtensionAndKeepsTheLastFile)
{
    touch(QStringLiteral("和室重視.ini"));
    touch(QStringLiteral("other.dat"));
    FileSelectForm& f = open();
    EXPECT_EQ(items(f), QStringList{QStringLiteral("和室重視")});
    select(f, 0);
    EXPECT_EQ(f.List1->ListIndex(), 0);
    // The only file left cannot be deleted, even when it is selected.
    EXPECT_FALSE(f.Command2->isEnabled());
}

TEST_F(FileSelectTest, DeleteAsksAndRemovesOnlyTheListedFile)
{
    touch(QStringLiteral("a.ini"));
    touch(QStringLiteral("b.ini"));
    // This file shares its base name with a listed one, so a delete that ignored the extension
    // would take it too.
    touch(QStringLiteral("b.dat"));
    FileSelectForm& f = open();
    ASSERT_EQ(items(f), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(f.Command2->isEnabled());
    select(f, 1);
    ASSERT_TRUE(f.Command2->isEnabled());
    // No, the default, keeps the file.
    EXPECT_USER_CLICK(f.Command2);
    EXPECT_EQ(ui->msgBoxPrompts().last(), QStringLiteral("「b」を削除しますか？"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("b.ini"))));
    // The answer has to be queued before the click, because the prompt is answered while the click
    // is still being handled.
    ui->pushMsgBoxAnswer(vb::vbYes);
    EXPECT_USER_CLICK(f.Command2);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("b.ini"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("b.dat"))));
    EXPECT_EQ(items(f), QStringList{QStringLiteral("a")});
    // One file is left, so deleting is off again.
    EXPECT_FALSE(f.Command2->isEnabled());
}

TEST_F(FileSelectTest, TypedSpacesAndForbiddenCharactersBeepButPastedSpacesPass)
{
    FileSelectForm& f = open();
    QLineEdit* edit = f.Text1->lineEdit();
    EXPECT_USER_CLICK(edit);
    EXPECT_FALSE(f.Command1[0]->isEnabled());
    // The space and the dot are each refused with a beep, which leaves "abc" and a count of 2.
    EXPECT_EQ(userinput::typeToWindow(&f, QStringLiteral("a b.c")), QString());
    EXPECT_EQ(f.Text1->Text(), QStringLiteral("abc"));
    EXPECT_EQ(ui->count(Kind::Beep), 2);
    EXPECT_TRUE(f.Command1[0]->isEnabled());

    // Selecting everything first makes the paste replace "abc" and not add to it.
    ctrlKey(f, Qt::Key_A);
    QApplication::clipboard()->setText(QStringLiteral("  my set"));
    ctrlKey(f, Qt::Key_V);
    EXPECT_EQ(f.Text1->Text(), QStringLiteral("  my set"));
    EXPECT_EQ(ui->count(Kind::Beep), 2);
    EXPECT_USER_CLICK(f.Command1[0]);
    EXPECT_TRUE(f.OK());
    EXPECT_FALSE(f.isVisible());
    // The leading spaces are kept in the result, which can still be read after the form is hidden.
    EXPECT_EQ(f.FileTitle(), QStringLiteral("  my set"));
}

TEST_F(FileSelectTest, BlankOrForbiddenNamesAreRefusedAtOk)
{
    struct Case {
        const char16_t* pasted;
        const char16_t* message;
    };
    // Three spaces count as no name at all, although the box is not empty and OK can be clicked.
    // "..\x" holds characters from the forbidden set and gets the other message.
    const Case cases[] = {{u"   ", u"名前を入力してください"},
                          {u"..\\x", u"半角の\\/.<>*?|;:\"とスペースは使用できません。"}};
    FileSelectForm& f = open();
    for (const Case& c : cases) {
        EXPECT_USER_CLICK(f.Text1->lineEdit());
        ctrlKey(f, Qt::Key_A);
        QApplication::clipboard()->setText(QString::fromUtf16(c.pasted));
        ctrlKey(f, Qt::Key_V);
        // This makes sure that the paste arrived unchanged, so the message below is about the
        // intended text.
        ASSERT_EQ(f.Text1->Text(), QString::fromUtf16(c.pasted));
        EXPECT_USER_CLICK(f.Command1[0]);
        EXPECT_EQ(ui->msgBoxPrompts().last(), QString::fromUtf16(c.message));
        EXPECT_FALSE(f.OK());
        EXPECT_TRUE(f.isVisible());
    }
}

TEST_F(FileSelectTest, LeavingAnEmptyNameBoxForTheListAsksForAName)
{
    touch(QStringLiteral("標準.ini"));
    FileSelectForm& f = open();
    EXPECT_USER_CLICK(f.Text1->lineEdit());
    select(f, 0);
    // last() needs a list that is not empty, so the test stops here if nothing was asked.
    ASSERT_FALSE(ui->msgBoxPrompts().isEmpty());
    EXPECT_EQ(ui->msgBoxPrompts().last(), QStringLiteral("名前を入力してください"));
    // Leaving the box for the cancel button, which does not validate, puts
    // the check off until the list takes the focus.
    // The check gave the focus back to the box; Shift+Tab goes on to
    // キャンセル (OK is off while the box is empty).
    const int asked = int(ui->msgBoxPrompts().size());
    ASSERT_EQ(QApplication::focusWidget(), f.Text1->lineEdit());
    EXPECT_WINDOW_KEY(&f, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), f.Command1[1]);
    select(f, 0);
    EXPECT_EQ(int(ui->msgBoxPrompts().size()), asked + 1);
}

TEST_F(FileSelectTest, DoubleClickTakesTheNameAndCancelLeavesOkClear)
{
    touch(QStringLiteral("標準.ini"));
    touch(QStringLiteral("和風.ini"));
    FileSelectForm& f = open();
    EXPECT_USER_CLICK(f.Text1->lineEdit());
    // With some text in the box, going to the list does not bring up the request for a name.
    EXPECT_EQ(userinput::typeToWindow(&f, QStringLiteral("x")), QString());
    select(f, 1);
    // The name is read from the list, so the test does not depend on how the two files are sorted.
    const QString chosen = f.List1->List(1);
    EXPECT_EQ(userinput::clickRow(f.List1, 1, true), QString());
    EXPECT_EQ(f.Text1->Text(), chosen);
    // A double click only copies the name into the box. The dialog stays open, and cancelling
    // afterwards still leaves OK() false.
    EXPECT_TRUE(f.isVisible());
    EXPECT_USER_CLICK(f.Command1[1]);
    EXPECT_FALSE(f.OK());
    EXPECT_FALSE(f.isVisible());
}

} // namespace
