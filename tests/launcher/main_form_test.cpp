// The launcher's window: first run, listing, selection and popup, renaming,
// property folders, deleting, Explorer, one instance, the Japanese locale.
#include "launcher_fixture.h"

#include "platform/sys/single_instance.h"
#include "platform/ui/threed.h"
#include "platform/test_child.h"
#include "support/test_helpers.h"

namespace {

// Runs the launcher's main window on scratch folders and checks both what the list shows and what
// is on disk after a user's action. A test usually lays out files, calls start(), then clicks,
// renames or picks popup items through the fixture and compares entries, files and recorded
// message boxes. The answer to a question must be queued with pushMsgBoxAnswer before the click
// that leads to it. Clearing ui->calls between steps leaves messages() with the prompts of the
// current step. The last two tests cover the cases where start() returns null.
const QString kDeleteQuestion = QStringLiteral("を削除します。\r\nこの書類は完全に失われますがよろしいですか？");

} // namespace

using MainFormTest = LauncherTest;

TEST_F(MainFormTest, TheFirstRunMakesTheDocumentsRootWithTheSamplesAndTheNextCopiesNothing)
{
    const QString samples = program() + QStringLiteral("/物件/図面");
    writeFile(samples + QStringLiteral("/サンプルプラン.qsz"), "plan");
    writeFile(samples + QStringLiteral("/見積.qsv"), "estimate");
    // Neither this file nor the subfolder may be copied. The check on the folder asks for hidden
    // files and folders too, so either one would show up there.
    writeFile(samples + QStringLiteral("/.hidden.qsz"));
    ASSERT_TRUE(QDir().mkpath(samples + QStringLiteral("/sub")));

    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(form->DocumentsFolder(), documents());
    // SetUp made only the Documents folder; the folders below it come from the launcher's load.
    EXPECT_EQ(form->CurrentFolder(), drawings());
    EXPECT_EQ(QDir(drawings()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("サンプルプラン.qsz"), QStringLiteral("見積.qsv")}));
    EXPECT_EQ(readAll(drawings() + QStringLiteral("/サンプルプラン.qsz")), "plan");
    EXPECT_EQ(entryTexts(), (QStringList{QStringLiteral("サンプルプラン.qsz"), QStringLiteral("見積.qsv")}));
    EXPECT_TRUE(selectedText().isEmpty());
    stop();

    // The user deleted every document: the next start copies nothing.
    QFile::remove(drawings() + QStringLiteral("/サンプルプラン.qsz"));
    QFile::remove(drawings() + QStringLiteral("/見積.qsv"));
    ASSERT_NE(start(), nullptr);
    // An empty folder must not pass for a first run, or documents the user deleted would come back
    // as samples.
    EXPECT_TRUE(QDir(drawings()).isEmpty());
    EXPECT_EQ(form->ListView1->ItemCount(), 0);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(MainFormTest, TheSamplesArriveAtTheFirstStartAlsoWhenVozurMadeTheFolderAndNeverReplaceADocument)
{
    const QString samples = program() + QStringLiteral("/物件/図面");
    writeFile(samples + QStringLiteral("/サンプルプラン.qsz"), "plan");
    writeFile(samples + QStringLiteral("/見積.qsv"), "estimate");
    // vozur ran first and made the folder; the user saved an estimate of
    // the same name there.
    writeFile(drawings() + QStringLiteral("/見積.qsv"), "mine");

    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(entryTexts(), (QStringList{QStringLiteral("サンプルプラン.qsz"), QStringLiteral("見積.qsv")}));
    EXPECT_EQ(readAll(drawings() + QStringLiteral("/サンプルプラン.qsz")), "plan");
    // Copying is decided file by file: the missing sample was added, while the user's file of the
    // same name kept its contents.
    EXPECT_EQ(readAll(drawings() + QStringLiteral("/見積.qsv")), "mine");
    // The drawings folder cannot mark the first run here, since it was there beforehand. The
    // settings file is new after this start and can tell the next one apart.
    EXPECT_TRUE(QFileInfo::exists(settings()));
    stop();

    // Deleted by the user, the sample stays away.
    QFile::remove(drawings() + QStringLiteral("/サンプルプラン.qsz"));
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(entryTexts(), QStringList{QStringLiteral("見積.qsv")});
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(MainFormTest, OnlyDocumentsAreListedWithThePictureOfTheirKind)
{
    // A folder with a document's extension, which must not be taken for a document.
    ASSERT_TRUE(QDir().mkpath(drawings() + QStringLiteral("/sub.qsz")));
    // Extensions count in either letter case. The text file and the dot file are left out, but a
    // file called just "qsz", without a dot, is listed as a plan.
    for (const char* name : {"A.QSZ", "b.qsv", "c.txt", "d.QSM", "e.etd", "f.Pwd", "g.tdd", ".h.qsz", "qsz"})
        writeFile(drawings() + u'/' + QString::fromLatin1(name));
    // The target does not exist, so there is no document behind this link and it must not be
    // listed.
    ASSERT_TRUE(QFile::link(drawings() + QStringLiteral("/gone"), drawings() + QStringLiteral("/dangling.qsz")));
    ASSERT_NE(start(), nullptr);
    struct Want { const char* text; const char* tag; const char* picture; };
    // Tag and picture are separate: d.QSM has the same tag as b.qsv but a picture of its own.
    const Want wants[] = {{"A.QSZ", "Heimen", "kHeimen"},   {"b.qsv", "Mitumori", "kMitumori"},
                          {"d.QSM", "Mitumori", "kNabrel"}, {"e.etd", "Lorvant", "kLorvant"},
                          {"f.Pwd", "Kibiroi", "kKibiroi"}, {"g.tdd", "3D", "k3D"},
                          {"qsz", "Heimen", "kHeimen"}};
    QStringList texts;
    for (const Want& w : wants) {
        texts << QString::fromLatin1(w.text);
        platform::ListItem* it = entry(QString::fromLatin1(w.text));
        ASSERT_NE(it, nullptr) << w.text;
        EXPECT_EQ(it->Tag, QString::fromLatin1(w.tag)) << w.text;
        EXPECT_EQ(it->IconKey(), QString::fromLatin1(w.picture)) << w.text;
    }
    texts.sort();
    // Comparing the full list also proves that the folder, the text file, the hidden file and the
    // dangling link are absent.
    EXPECT_EQ(entryTexts(), texts);

    // A folder that does not exist lists nothing and still becomes current.
    form->MakeFolderList(documents() + QStringLiteral("/none"));
    EXPECT_EQ(form->ListView1->ItemCount(), 0);
    EXPECT_EQ(form->CurrentFolder(), documents() + QStringLiteral("/none"));
}

TEST_F(MainFormTest, RenamingKeepsTheExtensionOfTheDocument)
{
    writeFile(drawings() + QStringLiteral("/house.qsz"), "the house");
    ASSERT_NE(start(), nullptr);
    // Each from "house.qsz": the extension test ignores letter case.
    struct Step { const char* typed; const char* shown; };
    // The document's extension is added unless the typed name already ends in it: "villa.QSZ"
    // stays as typed, while "villa.txt" ends in something else and becomes "villa.txt.qsz".
    const Step steps[] = {{"villa", "villa.qsz"}, {"villa.QSZ", "villa.QSZ"}, {"villa.txt", "villa.txt.qsz"},
                          {"山荘", "山荘.qsz"}};
    QString current = QStringLiteral("house.qsz");
    for (const Step& s : steps) {
        ASSERT_TRUE(editLabel(QStringLiteral("house.qsz"), QString::fromUtf8(s.typed))) << s.typed;
        current = QString::fromUtf8(s.shown);
        EXPECT_EQ(entryTexts(), QStringList{current}) << s.typed;
        EXPECT_EQ(QDir(drawings()).entryList(QDir::Files), QStringList{current}) << s.typed;
        EXPECT_EQ(readAll(drawings() + u'/' + current), "the house");
        // Restores the old name for the next step. The last step keeps its new name, which the
        // checks after the loop use.
        if (current != u"山荘.qsz")
            ASSERT_TRUE(editLabel(current, QStringLiteral("house.qsz")));
    }
    // Typing the old name, with or without its extension, changes nothing.
    ASSERT_TRUE(editLabel(current, QStringLiteral("山荘")));
    ASSERT_TRUE(editLabel(current, current));
    EXPECT_EQ(QDir(drawings()).entryList(QDir::Files), QStringList{current});
    // A rename onto itself must not count as a clash with an existing file, which would bring up
    // the refusal.
    EXPECT_TRUE(messages().isEmpty()) << qPrintable(messages().join(u'|'));
}

TEST_F(MainFormTest, ARenameOntoAnotherDocumentOrOutOfTheFolderIsRefused)
{
    writeFile(drawings() + QStringLiteral("/house.qsz"), "house");
    writeFile(drawings() + QStringLiteral("/other.qsz"), "other");
    writeFile(drawings() + QStringLiteral("/model.tdd"), "model");
    writeFile(drawings() + QStringLiteral("/loan.etd"), "loan");
    ASSERT_NE(start(), nullptr);
    // Taken names ("other" clashes once its extension is added), names with a slash or backslash,
    // the parent folder and an empty name. The backslash is refused although a Linux file name may
    // contain one.
    for (const char* typed : {"other", "other.qsz", "a/b", "..", "../house", "a\\b", ""}) {
        ui->calls.clear();
        ASSERT_TRUE(editLabel(QStringLiteral("house.qsz"), QString::fromUtf8(typed))) << typed;
        EXPECT_EQ(messages(), QStringList{QStringLiteral("名前を変更できません")}) << typed;
        // back() below needs at least one recorded call, so the test stops here if there is none.
        ASSERT_FALSE(ui->calls.empty());
        EXPECT_EQ(ui->calls.back().msgBox.buttons, vb::vbCritical);
        EXPECT_NE(entry(QStringLiteral("house.qsz")), nullptr) << typed;
    }
    EXPECT_EQ(readAll(drawings() + QStringLiteral("/house.qsz")), "house");
    EXPECT_EQ(readAll(drawings() + QStringLiteral("/other.qsz")), "other");
    // Four files went in and four remain, so no refused rename left a copy or lost a file.
    EXPECT_EQ(QDir(drawings()).entryList(QDir::Files).size(), 4);

    // The 3D and loan entries cannot be renamed at all.
    ui->calls.clear();
    for (const char* name : {"model.tdd", "loan.etd"}) {
        // The editor does open on these entries and accepts the text; it is the commit that
        // changes nothing, and no message appears.
        ASSERT_TRUE(editLabel(QString::fromLatin1(name), QStringLiteral("renamed"))) << name;
        EXPECT_NE(entry(QString::fromLatin1(name)), nullptr) << name;
        EXPECT_TRUE(QFileInfo::exists(drawings() + u'/' + QString::fromLatin1(name)));
    }
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(MainFormTest, DeletingAsksFirstAndListsTheFolderAgain)
{
    writeFile(drawings() + QStringLiteral("/house.qsz"));
    writeFile(drawings() + QStringLiteral("/model.tdd"));
    ASSERT_NE(start(), nullptr);

    ui->pushMsgBoxAnswer(vb::vbNo);
    // The left click is needed because a right click alone does not select the entry.
    click(QStringLiteral("house.qsz"));
    ASSERT_TRUE(rightClick(QStringLiteral("house.qsz"), QStringLiteral("削除")));
    ASSERT_EQ(messages(), QStringList{u'"' + QStringLiteral("house.qsz") + u'"' + kDeleteQuestion});
    // The second button, No, is the default, so pressing Enter without reading deletes nothing.
    EXPECT_EQ(ui->calls.back().msgBox.buttons, vb::vbExclamation | vb::vbYesNo | vb::vbDefaultButton2);
    EXPECT_EQ(ui->calls.back().msgBox.title, QStringLiteral("ドミラ2010"));
    EXPECT_TRUE(QFileInfo::exists(drawings() + QStringLiteral("/house.qsz")));
    // A fresh listing has no selection, which shows that the folder was read again even though the
    // answer was No.
    EXPECT_TRUE(selectedText().isEmpty()) << "listed again";

    // Yes deletes; a file gone meanwhile cannot be deleted.
    ui->calls.clear();
    ui->pushMsgBoxAnswer(vb::vbYes);
    click(QStringLiteral("house.qsz"));
    ASSERT_TRUE(rightClick(QStringLiteral("house.qsz"), QStringLiteral("削除")));
    EXPECT_FALSE(QFileInfo::exists(drawings() + QStringLiteral("/house.qsz")));
    EXPECT_EQ(entryTexts(), QStringList{QStringLiteral("model.tdd")});
    // The single message is the question; a failure would have added a second.
    EXPECT_EQ(messages().size(), 1);

    writeFile(drawings() + QStringLiteral("/gone.qsz"));
    form->MakeFolderList(drawings());
    // Removed after the listing, so the entry can still be clicked but its file is gone.
    QFile::remove(drawings() + QStringLiteral("/gone.qsz"));
    ui->calls.clear();
    ui->pushMsgBoxAnswer(vb::vbYes);
    click(QStringLiteral("gone.qsz"));
    ASSERT_TRUE(rightClick(QStringLiteral("gone.qsz"), QStringLiteral("削除")));
    // Prompt 0 is the question and prompt 1 the failure. value(1) gives an empty string when there
    // is no second prompt, so the check fails without reading past the end.
    EXPECT_EQ(messages().value(1), QStringLiteral("削除出来ませんでした。"));
    // The stale entry disappears although the deletion failed, because the folder is listed again.
    EXPECT_EQ(entryTexts(), QStringList{QStringLiteral("model.tdd")});

    // A 3D entry is not deleted, nor asked about.
    ui->calls.clear();
    click(QStringLiteral("model.tdd"));
    // True means only that the popup opened, not that the item was enabled or chosen; the two
    // checks below show that nothing happened.
    ASSERT_TRUE(rightClick(QStringLiteral("model.tdd"), QStringLiteral("削除")));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(drawings() + QStringLiteral("/model.tdd")));
}

TEST_F(MainFormTest, ThePopupEnablesItsItemsByTheSelection)
{
    writeFile(program() + QStringLiteral("/plintor.exe"));
    writeFile(drawings() + QStringLiteral("/house.qsz"));
    writeFile(drawings() + QStringLiteral("/quote.qsv"));
    ASSERT_NE(start(), nullptr);
    const QString convert = QStringLiteral("図面変換（ＤＸＦ,JWC）"), plintor = QStringLiteral("Plintorで編集");
    // With plintor.exe in the program folder its item is shown, though disabled while nothing is
    // selected. Nothing was laid out for PovRay, and that item stays hidden.
    EXPECT_TRUE(form->mnuPlintor->Visible());
    EXPECT_FALSE(form->mnuPlintor->Enabled());
    EXPECT_FALSE(form->mnuPovRay->Visible());

    QMap<QString, bool> items;
    // Copies the states while the popup is open; the checks run after it has closed.
    auto look = [&](QMenu* m) { items = enabledItems(m); };
    click(QStringLiteral("house.qsz"));
    ASSERT_TRUE(rightClick(QStringLiteral("house.qsz"), {}, look));
    EXPECT_TRUE(items.value(QStringLiteral("削除")));
    EXPECT_TRUE(items.value(convert));
    EXPECT_TRUE(items.value(plintor));
    // Uses contains() because value() returns false for a missing caption too and could not tell a
    // hidden item from a disabled one.
    EXPECT_FALSE(items.contains(QStringLiteral("PovRayに出力")));
    EXPECT_TRUE(items.value(QStringLiteral("ｴｸｽﾌﾟﾛｰﾗを起動する")));
    EXPECT_TRUE(items.value(QStringLiteral("最新の情報に更新")));
    // The right click kept the selection.
    EXPECT_EQ(selectedText(), QStringLiteral("house.qsz"));

    // A right click on another entry or on empty space selects nothing.
    ASSERT_TRUE(rightClick(QStringLiteral("quote.qsv"), {}, look));
    // The pointer was on quote.qsv, yet house.qsz stays selected. That is why the tests click an
    // entry before they right-click it.
    EXPECT_EQ(selectedText(), QStringLiteral("house.qsz"));
    ASSERT_TRUE(rightClick(QString(), {}, look));
    EXPECT_EQ(selectedText(), QStringLiteral("house.qsz"));

    click(QStringLiteral("quote.qsv"));
    ASSERT_TRUE(rightClick(QStringLiteral("quote.qsv"), {}, look));
    EXPECT_TRUE(items.value(QStringLiteral("削除")));
    // Conversion and Plintor are offered for the plan but not for the estimate, while both can be
    // deleted.
    EXPECT_FALSE(items.value(convert));
    EXPECT_FALSE(items.value(plintor));

    // A left click on empty space clears the selection; the popup then
    // disables what needs one, also after it was open on a plan.
    clickEmpty();
    EXPECT_TRUE(selectedText().isEmpty());
    ASSERT_TRUE(rightClick(QString(), {}, look));
    EXPECT_FALSE(items.value(QStringLiteral("削除")));
    EXPECT_FALSE(items.value(convert));
    EXPECT_FALSE(items.value(plintor));
    EXPECT_TRUE(items.value(QStringLiteral("最新の情報に更新")));
}

TEST_F(MainFormTest, RefreshListsAgainAndKeepsTheSelectedDocument)
{
    writeFile(drawings() + QStringLiteral("/house.qsz"));
    // The two names differ only in letter case, so the selection must be found again by exact
    // comparison, or house.qsz could be picked instead.
    writeFile(drawings() + QStringLiteral("/House.qsz"));
    ASSERT_NE(start(), nullptr);
    click(QStringLiteral("House.qsz"));
    // Added behind the window's back: the third entry proves that the folder was read again.
    writeFile(drawings() + QStringLiteral("/new.qsv"));
    ASSERT_TRUE(rightClick(QStringLiteral("House.qsz"), QStringLiteral("最新の情報に更新")));
    EXPECT_EQ(entryTexts().size(), 3);
    EXPECT_EQ(selectedText(), QStringLiteral("House.qsz"));
}

TEST_F(MainFormTest, ExplorerOpensTheFolderInTheFileManager)
{
    // Placed in the folder that SetUp puts first in PATH, so the launcher starts this script and
    // no real file manager opens.
    stub(QStringLiteral("xdg-open"), {}, stubs() + QStringLiteral("/xdg-open"));
    writeFile(drawings() + QStringLiteral("/house.qsz"));
    ASSERT_NE(start(), nullptr);
    // Tried once with nothing selected and once on a document; both must open the folder and not
    // the file.
    ASSERT_TRUE(rightClick(QString(), QStringLiteral("ｴｸｽﾌﾟﾛｰﾗを起動する")));
    click(QStringLiteral("house.qsz"));
    ASSERT_TRUE(rightClick(QStringLiteral("house.qsz"), QStringLiteral("ｴｸｽﾌﾟﾛｰﾗを起動する")));
    // The stub is a process of its own, so its log is polled, for at most 10 seconds.
    const QDeadlineTimer deadline(10000);
    while (runs(QStringLiteral("xdg-open")).size() < 2 && !deadline.hasExpired())
        QTest::qWait(20);
    const QList<QStringList> r = runs(QStringLiteral("xdg-open"));
    ASSERT_EQ(r.size(), 2);
    // The first element is the working folder of the run; mid(1) leaves the arguments.
    EXPECT_EQ(r[0].mid(1), QStringList{drawings()});
    EXPECT_EQ(r[1].mid(1), QStringList{drawings()});
}

TEST_F(MainFormTest, PropertyFoldersAreMadeRenamedAndDeletedUnderThePropertyRoot)
{
    ASSERT_NE(start(), nullptr);
    const QString properties = documents() + QStringLiteral("/物件");
    // The entry that makes a property folder (no listing adds it).
    form->ListView1->AddItem({}, QStringLiteral("新規物件"), QStringLiteral("kBukken"), QStringLiteral("kBukken")).Tag =
        QStringLiteral("NewBukken");

    // Without the property root nothing can be made there.
    ASSERT_TRUE(editLabel(QStringLiteral("新規物件"), QStringLiteral("山田邸")));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("物件フォルダを作成できません")});
    EXPECT_FALSE(QFileInfo::exists(properties));
    EXPECT_TRUE(form->CurrentFolder().isEmpty());

    // Made on disk without adding an entry, so the refusal of this name below has to come from
    // looking at the folder.
    ASSERT_TRUE(QDir().mkpath(properties + QStringLiteral("/鈴木邸")));
    ui->calls.clear();
    ASSERT_TRUE(editLabel(QStringLiteral("新規物件"), QStringLiteral("山田邸")));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(QFileInfo(properties + QStringLiteral("/山田邸")).isDir());
    ASSERT_NE(entry(QStringLiteral("山田邸")), nullptr);
    EXPECT_EQ(entry(QStringLiteral("山田邸"))->Tag, QStringLiteral("Bukken"));
    // The entry that makes folders must survive its own use: after the edit it is back under its
    // old text and tag, next to the new property.
    ASSERT_NE(entry(QStringLiteral("新規物件")), nullptr);
    EXPECT_EQ(entry(QStringLiteral("新規物件"))->Tag, QStringLiteral("NewBukken"));

    // An existing name, or a name leaving the root, is refused.
    for (const char* typed : {"鈴木邸", "山田邸", "../x", ".."}) {
        ui->calls.clear();
        ASSERT_TRUE(editLabel(QStringLiteral("新規物件"), QString::fromUtf8(typed))) << typed;
        EXPECT_EQ(messages(), QStringList{QStringLiteral("物件フォルダを作成できません")}) << typed;
    }
    ui->calls.clear();
    ASSERT_TRUE(editLabel(QStringLiteral("山田邸"), QStringLiteral("鈴木邸")));
    // The same clash as above, but on an existing property, so the message speaks of renaming and
    // not of creating.
    EXPECT_EQ(messages(), QStringList{QStringLiteral("名前を変更できません")});
    EXPECT_TRUE(QFileInfo(properties + QStringLiteral("/山田邸")).isDir());
    ui->calls.clear();
    ASSERT_TRUE(editLabel(QStringLiteral("山田邸"), QStringLiteral("田中邸")));
    // A free name is accepted: the folder moves on disk and the entry follows.
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(QFileInfo(properties + QStringLiteral("/田中邸")).isDir());
    EXPECT_NE(entry(QStringLiteral("田中邸")), nullptr);

    // Explorer on a property opens the property root.
    stub(QStringLiteral("xdg-open"), {}, stubs() + QStringLiteral("/xdg-open"));
    click(QStringLiteral("田中邸"));
    ASSERT_TRUE(rightClick(QStringLiteral("田中邸"), QStringLiteral("ｴｸｽﾌﾟﾛｰﾗを起動する")));
    const QDeadlineTimer deadline(10000);
    while (runs(QStringLiteral("xdg-open")).isEmpty() && !deadline.hasExpired())
        QTest::qWait(20);
    ASSERT_EQ(runs(QStringLiteral("xdg-open")).size(), 1);
    EXPECT_EQ(runs(QStringLiteral("xdg-open"))[0].mid(1), QStringList{properties});

    // Deleting asks, deletes the files, then the folder.
    writeFile(properties + QStringLiteral("/田中邸/plan.qsz"));
    writeFile(properties + QStringLiteral("/田中邸/quote.qsv"));
    ui->calls.clear();
    ui->pushMsgBoxAnswer(vb::vbYes);
    click(QStringLiteral("田中邸"));
    ASSERT_TRUE(rightClick(QStringLiteral("田中邸"), QStringLiteral("削除")));
    // Differs from the question for a document: it warns that the contents go as well.
    EXPECT_EQ(messages(), QStringList{QStringLiteral("\"田中邸\"及び、その内容を削除します。\r\nこの物件は完全に失われますがよろしいですか？")});
    EXPECT_FALSE(QFileInfo::exists(properties + QStringLiteral("/田中邸")));
    EXPECT_EQ(entry(QStringLiteral("田中邸")), nullptr);
    // The neighbouring property must not be touched.
    EXPECT_TRUE(QFileInfo(properties + QStringLiteral("/鈴木邸")).isDir());

    // A folder holding a hidden file stays, with a message.
    form->ListView1->AddItem({}, QStringLiteral("鈴木邸"), QStringLiteral("kBukken"), QStringLiteral("kBukken")).Tag =
        QStringLiteral("Bukken");
    // The hidden file is not among those deleted, so the folder is not empty and cannot be
    // removed. The visible plan.qsz is gone all the same: a failed deletion is not rolled back,
    // and the entry stays because the folder does.
    writeFile(properties + QStringLiteral("/鈴木邸/.keep"));
    writeFile(properties + QStringLiteral("/鈴木邸/plan.qsz"));
    ui->calls.clear();
    ui->pushMsgBoxAnswer(vb::vbYes);
    click(QStringLiteral("鈴木邸"));
    ASSERT_TRUE(rightClick(QStringLiteral("鈴木邸"), QStringLiteral("削除")));
    EXPECT_EQ(messages().value(1), QStringLiteral("削除に失敗しました。"));
    EXPECT_NE(entry(QStringLiteral("鈴木邸")), nullptr);
    EXPECT_FALSE(QFileInfo::exists(properties + QStringLiteral("/鈴木邸/plan.qsz")));
}

TEST_F(MainFormTest, ASecondInstanceWakesTheFirstAndEnds)
{
    ASSERT_NE(start(), nullptr);
    // Hidden first, so that being visible later can only come from the wake-up.
    form->hide();
    // Started again: the running one shows its window, the new one ends.
    platform::SingleInstance second(MainModule::gInstanceName);
    EXPECT_EQ(second.start(), platform::SingleInstance::StartResult::Secondary);
    EXPECT_TRUE(second.delivered());
    // The first instance handles the message in its event loop, so nothing has changed before this
    // call.
    processEvents();
    EXPECT_TRUE(form->isVisible());
    // Gives up the instance name, which the object below has to get as the primary.
    stop();

    // And the other way round: another instance holds the lock.
    platform::SingleInstance first(MainModule::gInstanceName);
    ASSERT_EQ(first.start(), platform::SingleInstance::StartResult::Primary);
    int activations = 0;
    // Connected before start(), because the message is sent during the launcher's load. Only
    // messages of the kind "activate" add to the count.
    QObject::connect(&first, &platform::SingleInstance::messageReceived,
                     [&](const platform::LocalMessage& m) { activations += m.kind == u"activate"; });
    EXPECT_EQ(start(), nullptr);
    EXPECT_TRUE(MainModule::Ended());
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(MainFormTest, OutsideAJapaneseLocaleItSaysSoAndEnds)
{
    // The locale is read once per process, so a different one needs a process of its own. The
    // child runs this branch and reports; the parent goes on below and compares the report.
    if (testchild::childRole() == u"C locale") {
        ASSERT_EQ(start(), nullptr);
        testchild::childSay(QStringLiteral("ended=%1").arg(MainModule::Ended()));
        // Title, buttons and prompt are joined into one text, with carriage returns spelled out as
        // <CR> so that the parent can compare them.
        for (const auto& c : ui->calls)
            testchild::childSay(QStringLiteral("box=%1|%2|%3")
                                    .arg(c.msgBox.title)
                                    .arg(c.msgBox.buttons)
                                    .arg(QString(c.msgBox.prompt).replace(u'\r', QStringLiteral("<CR>"))));
        return;
    }
    testchild::Child child;
    // This LANG reaches the initialiser in the fixture, where it replaces the Japanese default
    // before the application object exists.
    child.start(QStringLiteral("C locale"), {{QStringLiteral("LANG"), QStringLiteral("C")}});
    ASSERT_TRUE(child.finish());
    // "ended=1" is a true Ended(), and 16 is the value of vbCritical. A second message box would
    // add a line and fail the comparison.
    EXPECT_EQ(child.said(),
              (QStringList{QStringLiteral("ended=1"),
                           QStringLiteral("box=TAMRIX|16|このソフトウエアは日本語環境で動作します。<CR>"
                                          "日本語のロケールで起動してください（LANG=ja_JP.UTF-8 Portalon）。<CR>"
                                          "ロケールがない場合は /etc/locale.gen の ja_JP.UTF-8 を有効にして "
                                          "locale-gen を実行してください（Debian: sudo dpkg-reconfigure locales）。")}));
}
