// Print forms: opened into and saved from the sheet window's pages, with
// paths inside the data folder kept relative to it.
#include <QFileInfo>

#include "support/menu_input.h"
#include "sheet_window_fixture.h"

using namespace CADModule;

namespace {

// The marker, character 7, that stands for the data folder at the start of a stored path.
const QString kRel = QString(QChar(7));

} // namespace

TEST_F(SheetWindowTest, PathsInsideTheDataFolderAreStoredRelativeToIt)
{
    // The path conversion is called on the form without opening a window.
    CADForm& f = CADForm::instance();
    const QString d = gDataFolder;
    // Inside the data folder the prefix becomes the marker and slashes become backslashes; paths
    // elsewhere stay as they are. The sibling row shows that a bare prefix match is not enough:
    // "<data>2/a.qsp" begins with the folder's name but lies outside it.
    const struct {
        QString dialogFile;
        QString stored;
    } rows[] = {
        {d + QStringLiteral("/a.qsp"), kRel + QStringLiteral("\\a.qsp")},
        {d + QStringLiteral("/フォーム/見積.qsp"), kRel + QStringLiteral("\\フォーム\\見積.qsp")},
        {d + QStringLiteral("2/a.qsp"), d + QStringLiteral("2/a.qsp")},   // a sibling folder
        {QStringLiteral("/elsewhere/a.qsp"), QStringLiteral("/elsewhere/a.qsp")},
        {d, kRel},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dialogFile.toStdString());
        f.CommonDialog1.FileName = row.dialogFile;
        const QString stored = f.SetRelPathFile(row.dialogFile);
        EXPECT_EQ(stored, row.stored);
        // The way back must restore the forward slashes as well as the folder.
        EXPECT_EQ(f.GetRelPathFile(stored), row.dialogFile);
    }
}

TEST_F(SheetWindowTest, OpeningAFormInTheFormEditorAddsAPageNamedAfterItAndReopeningReplacesIt)
{
    // A form of two lines in the data folder.
    const int16_t src = AllocPart(QStringLiteral("src"));
    // The source part only serves to write the file and is released afterwards, so the page's
    // lines can only come from disk.
    SetPartHoldFlag(src);
    SelectPart(src);
    AddLineElement({0, 0}, {1000, 0}, 1, 0, 0);
    AddLineElement({0, 500}, {1000, 500}, 1, 0, 0);
    const QString file = gDataFolder + QStringLiteral("/a.qsp");
    ASSERT_TRUE(SavePartFile(file, src));
    ReleasePart(src);

    CADForm& f = open(9);
    const int16_t book = f.CurBook;
    ASSERT_EQ(book, FindBook(QStringLiteral("印刷フォーム")));
    // Answers are queued before the call that opens the dialog, because the call returns only once
    // the dialog has been answered.
    ui->pushFileAnswer({true, file, {}, 1});
    // -1 reports success; a cancelled replacement or an unreadable file gives 0.
    EXPECT_EQ(f.CadFileOpen(0), -1);
    EXPECT_EQ(gCadBook[book].PageCount, 2);
    // The page's part is named by the stored path, marker included, which is also how a second
    // opening of the same file can be recognised.
    const int16_t page = FindPart(kRel + QStringLiteral("\\a.qsp"));
    ASSERT_GE(page, 0);
    EXPECT_EQ(f.WorkLayer, page);
    EXPECT_EQ(GetPartElementCount(page), 2);
    // The caption leaves out the marker character that the part's name starts with.
    EXPECT_EQ(f.Caption(), QStringLiteral("印刷フォームエディタ - ページ2 \\a.qsp")) << "the page title follows the file";
    EXPECT_EQ(f.FormFileName, file);
    EXPECT_EQ(ui->calls.back().fileDialog.filter, QStringLiteral("印刷ﾌｫｰﾑ (*.qsp)|*.qsp"));

    // Again: asked, and OK loads it into the same page.
    ui->pushFileAnswer({true, file, {}, 1});
    ui->pushMsgBoxAnswer(vb::vbOK);
    EXPECT_EQ(f.CadFileOpen(0), -1);
    EXPECT_EQ(ui->msgBoxPrompts().back(), QStringLiteral("すでに読み込まれています。置き換えますか。"));
    // Replacing reuses the page: no third page appears, and the line count below stays 2 where
    // adding would make it 4.
    EXPECT_EQ(gCadBook[book].PageCount, 2);
    EXPECT_EQ(f.WorkLayer, page);
    EXPECT_EQ(GetPartElementCount(page), 2);

    // Cancel leaves it alone; the save dialog offers the form's own path.
    ui->pushFileAnswer({true, file, {}, 1});
    ui->pushMsgBoxAnswer(vb::vbCancel);
    EXPECT_EQ(f.CadFileOpen(0), 0);
    ui->pushFileAnswer({false, {}, {}, 1});
    // 32755 is the common dialog's cancel code, passed on as the result; a failed save returns 0
    // instead.
    EXPECT_EQ(f.CadFileSaveAs(), 32755);
    // The suggested name is the full path without its extension.
    EXPECT_EQ(ui->calls.back().fileDialog.fileName, gDataFolder + QStringLiteral("/a"));
}

TEST_F(SheetWindowTest, AFormThatCannotBeReadSaysSoAndLeavesNoPage)
{
    QFile bad(gDataFolder + QStringLiteral("/bad.qsp"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("this is not a part file\r\n\x01\x02");
    bad.close();
    CADForm& f = open(9);
    // The page count, work layer and caption are noted before the attempt, since a failed opening
    // has to leave all of them as they were.
    const int16_t pages = gCadBook[f.CurBook].PageCount;
    const int16_t work = f.WorkLayer;
    const QString caption = f.Caption();
    ui->pushFileAnswer({true, bad.fileName(), {}, 1});
    EXPECT_EQ(f.CadFileOpen(0), 0);
    ASSERT_FALSE(ui->msgBoxPrompts().isEmpty());
    // Only the start is compared, so the message may go on with the reason.
    EXPECT_TRUE(ui->msgBoxPrompts().back().startsWith(QStringLiteral("「%1」を読み込めませんでした。").arg(bad.fileName())));
    EXPECT_EQ(gCadBook[f.CurBook].PageCount, pages);
    EXPECT_EQ(f.WorkLayer, work);
    // The current part is kept apart from the form's WorkLayer, so both are checked.
    EXPECT_EQ(GetCurrentPart(), work);
    EXPECT_EQ(f.Caption(), caption);
}

TEST_F(SheetWindowTest, ASaveThatFailsKeepsThePageNameAndTheCaption)
{
    CADForm& f = open(9);
    // A "folder" that is a file: nothing can be written into it.
    const QString folder = gDataFolder + QStringLiteral("/ro");
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString name = gCadPart[f.WorkLayer].Name;
    const QString caption = f.Caption();
    ui->pushFileAnswer({true, folder + QStringLiteral("/x.qsp"), {}, 1});
    // The path's parent is a plain file, so the write fails whatever rights the user running the
    // test has.
    EXPECT_EQ(f.CadFileSaveAs(), 0);
    EXPECT_EQ(gCadPart[f.WorkLayer].Name, name);
    EXPECT_EQ(f.Caption(), caption);
    ASSERT_FALSE(ui->msgBoxPrompts().isEmpty());
    EXPECT_TRUE(ui->msgBoxPrompts().back().startsWith(QStringLiteral("「%1/x.qsp」を保存できませんでした。").arg(folder)));

    // A save that works names the page after the file.
    ui->pushFileAnswer({true, gDataFolder + QStringLiteral("/f/y.qsp"), {}, 1});
    // The folder has to exist before the save.
    QDir().mkpath(gDataFolder + QStringLiteral("/f"));
    EXPECT_EQ(f.CadFileSaveAs(), -1);
    // In the form editor a successful save renames the page's part to the stored path, while the
    // caption shows the full one.
    EXPECT_EQ(gCadPart[f.WorkLayer].Name, kRel + QStringLiteral("\\f\\y.qsp"));
    EXPECT_EQ(f.Caption(), QStringLiteral("印刷フォームエディタ - ") + gDataFolder + QStringLiteral("/f/y.qsp"));
    EXPECT_TRUE(QFileInfo::exists(gDataFolder + QStringLiteral("/f/y.qsp")));
}

TEST_F(SheetWindowTest, TheHiddenNewPageItemsHandlerCancelledLeavesTheBookAndTheCurrentPart)
{
    // 新規ページへ is never shown: its handler is called as its click would.
    makeBook(QStringLiteral("平面図"), 2);
    CADForm& f = open(0);
    const int16_t book = f.CurBook;
    const int16_t current = GetCurrentPart();
    // The first argument, false, answers the file dialog with Cancel.
    ui->pushFileAnswer({false, {}, {}, 1});
    f.OnMnuLoadNewPageClick();
    EXPECT_EQ(gCadBook[book].PageCount, 2);
    EXPECT_EQ(GetCurrentPart(), current);
    // find gives null for slots that hold no part, and a part with a UseCount of zero is no longer
    // in use, so only live temporary parts count as left over.
    for (int i = 0; i <= gCadPartMax; ++i)
        if (const CadPartRec* p = gCadPart.find(i))
            EXPECT_FALSE(p->UseCount && p->Name.startsWith(QStringLiteral("$$temp"))) << "a temporary part stayed";
}

TEST_F(SheetWindowTest, OpeningAFormInThePreviewAddsItsElementsToThePage)
{
    const int16_t src = AllocPart(QStringLiteral("src"));
    SetPartHoldFlag(src);
    SelectPart(src);
    AddLineElement({0, 0}, {1000, 0}, 1, 0, 0);
    const QString file = data.path() + QStringLiteral("/b.qsp");
    ASSERT_TRUE(SavePartFile(file, src));
    ReleasePart(src);
    makeBook(QStringLiteral("平面図"), 1);
    CADForm& f = open(0);
    ui->pushFileAnswer({true, file, {}, 1});
    EXPECT_EQ(f.CadFileOpen(0), -1);
    // One element was on the page and one line comes from the form. Here, unlike in the form
    // editor, the form is merged into the current page, which keeps its name, and the book gains
    // no page.
    EXPECT_EQ(GetPartElementCount(f.WorkLayer), 2);
    EXPECT_EQ(gCadPart[f.WorkLayer].Name, QStringLiteral("平面図:ページ1"));
    EXPECT_EQ(gCadBook[f.CurBook].PageCount, 1);
}

TEST_F(SheetWindowTest, AFormForANewPageWithoutACurrentBookLeavesNoPartBehind)
{
    const int16_t src = AllocPart(QStringLiteral("src"));
    SetPartHoldFlag(src);
    SelectPart(src);
    AddLineElement({0, 0}, {1000, 0}, 1, 0, 0);
    const QString file = data.path() + QStringLiteral("/c.qsp");
    ASSERT_TRUE(SavePartFile(file, src));
    ReleasePart(src);
    CADForm& f = open(3);   // the layout plan: no current book
    const int16_t work = f.WorkLayer;
    ui->pushFileAnswer({true, file, {}, 1});
    // Argument -1 asks for a new page, which needs a book to go into. Only success is ruled out;
    // the exact failure code is left open.
    EXPECT_NE(f.CadFileOpen(-1), -1);
    // The work layer and the current part must both return to the layout plan, not stay on the
    // part the file was read into.
    EXPECT_EQ(f.WorkLayer, work);
    EXPECT_EQ(GetCurrentPart(), work);
    for (int i = 0; i <= gCadPartMax; ++i)
        if (const CadPartRec* p = gCadPart.find(i))
            EXPECT_FALSE(p->UseCount && p->Name.startsWith(QStringLiteral("$$temp"))) << "a temporary part stayed";
}

TEST_F(SheetWindowTest, ReplacingAnOpenFormWithAFileThatCannotBeReadKeepsThePage)
{
    const int16_t src = AllocPart(QStringLiteral("src"));
    SetPartHoldFlag(src);
    SelectPart(src);
    AddLineElement({0, 0}, {1000, 0}, 1, 0, 0);
    AddLineElement({0, 500}, {1000, 500}, 1, 0, 0);
    const QString file = gDataFolder + QStringLiteral("/a.qsp");
    ASSERT_TRUE(SavePartFile(file, src));
    ReleasePart(src);

    CADForm& f = open(9);
    // Read from the menu itself, so the simulated choice follows the item's real text.
    const QString openItem = f.mnu(QStringLiteral("mnuCADOpen")).Caption();
    ui->pushFileAnswer({true, file, {}, 1});
    EXPECT_USER_MENU(&f, QStringLiteral("ファイル(&F)"), openItem);
    const int16_t page = FindPart(kRel + QStringLiteral("\\a.qsp"));
    ASSERT_GE(page, 0);
    ASSERT_EQ(GetPartElementCount(page), 2);

    // The file is spoilt on disk; opening it again and answering OK must not
    // cost the page its lines.
    QFile bad(file);
    // Overwrites the form under the same path, so the next opening still finds the page already
    // loaded and asks about replacing it.
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("this is not a part file\r\n\x01\x02");
    bad.close();
    ui->pushFileAnswer({true, file, {}, 1});
    ui->pushMsgBoxAnswer(vb::vbOK);
    EXPECT_USER_MENU(&f, QStringLiteral("ファイル(&F)"), openItem);
    ASSERT_GE(ui->msgBoxPrompts().size(), 2);
    // The question comes first and the read error after it, so they are the last two prompts; the
    // size check above keeps the index valid.
    EXPECT_EQ(ui->msgBoxPrompts()[ui->msgBoxPrompts().size() - 2], QStringLiteral("すでに読み込まれています。置き換えますか。"));
    EXPECT_TRUE(ui->msgBoxPrompts().back().startsWith(QStringLiteral("「%1」を読み込めませんでした。").arg(file)));
    EXPECT_EQ(GetPartElementCount(page), 2) << "the page was emptied before the file was read";
    EXPECT_EQ(f.WorkLayer, page);
    for (int i = 0; i <= gCadPartMax; ++i)
        if (const CadPartRec* p = gCadPart.find(i))
            EXPECT_FALSE(p->UseCount && p->Name.startsWith(QStringLiteral("$$temp"))) << "a scratch part stayed";

    // A good file replaces the page's lines rather than adding to them.
    const int16_t one = AllocPart(QStringLiteral("one"));
    SetPartHoldFlag(one);
    // Building the new file makes another part current, so the page is selected again below before
    // the menu is used.
    SelectPart(one);
    AddLineElement({0, 0}, {2000, 0}, 1, 0, 0);
    ASSERT_TRUE(SavePartFile(file, one));
    ReleasePart(one);
    SelectPart(page);
    ui->pushFileAnswer({true, file, {}, 1});
    ui->pushMsgBoxAnswer(vb::vbOK);
    EXPECT_USER_MENU(&f, QStringLiteral("ファイル(&F)"), openItem);
    // The new file holds one line; adding it to the old two would give 3.
    EXPECT_EQ(GetPartElementCount(page), 1);
    EXPECT_EQ(f.WorkLayer, page);
}

TEST_F(SheetWindowTest, SavingAPreviewPageAsAFormKeepsThePageInItsBook)
{
    makeBook(QStringLiteral("平面図"), 2);
    CADForm& f = open(0);
    const int16_t page = f.WorkLayer;
    ASSERT_EQ(gCadPart[page].Name, QStringLiteral("平面図:ページ1"));
    // Lies outside the data folder, so the path has no relative form, and is deleted with its
    // contents when the test ends.
    QTemporaryDir elsewhere;
    const QString file = elsewhere.path() + QStringLiteral("/copy.qsp");
    ui->pushFileAnswer({true, file, {}, 1});
    EXPECT_USER_MENU(&f, QStringLiteral("ファイル(&F)"), f.mnu(QStringLiteral("mnuCADSave")).Caption());
    EXPECT_TRUE(QFileInfo::exists(file));
    // The book refers to its pages by part name, so a renamed part would no longer match the
    // book's entry. This is where the preview differs from the form editor, whose save does rename
    // the page.
    EXPECT_EQ(gCadPart[page].Name, QStringLiteral("平面図:ページ1")) << "the page took the file's path as its name";
    EXPECT_EQ(gCadBook[f.CurBook].Pages[0].PartName, QStringLiteral("平面図:ページ1"));
    // The file is remembered in the form's own field instead of in the page's name.
    EXPECT_EQ(f.FormFileName, file);

    // Opening that file again adds its lines and asks nothing.
    const int16_t lines = GetPartElementCount(page);
    ui->pushFileAnswer({true, file, {}, 1});
    EXPECT_USER_MENU(&f, QStringLiteral("ファイル(&F)"), f.mnu(QStringLiteral("mnuCADOpen")).Caption());
    // The page kept its own name, so the file does not count as already loaded.
    EXPECT_FALSE(ui->msgBoxPrompts().contains(QStringLiteral("すでに読み込まれています。置き換えますか。")));
    // The file is a copy of this very page, so merging it doubles the element count.
    EXPECT_EQ(GetPartElementCount(page), 2 * lines);
}
