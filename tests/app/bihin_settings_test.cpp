// The fixture settings dialog opened from the plan window's menu: the tree of
// the catalogue, new, renamed, deleted fixtures, a pattern drawn in the sheet
// window or picked as a file, and bihin.ini written on closing.
#include <functional>
#include <map>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "elements/fixtures/bihin_module.h"
#include "elements/fixtures/buhin_select_form.h"
#include "model3d/builders/build_driver.h"
#include "model3d/store/face_marks.h"
#include "exchange/shape_files.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/shape_readers.h"
#include "model3d/store/td_class.h"
#include "model3d/support/box_model.h"
#include "model3d/support/test_house.h"
#include "plan/model/kind_records.h"
#include "support/bad_model_files.h"
#include "support/focus_input.h"
#include "support/user_input.h"
#include "plan/model/bihin_catalog.h"
#include "plan/model/file_io.h"
#include "plan_window_fixture.h"
#include "platform/io/ini.h"
#include "platform/io/safe_file.h"
#include "platform/io/user_data.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/filelists.h"
#include "platform/ui/menu.h"
#include "platform/vb/cp932.h"
#include "program/program_globals.h"
#include "program/settings_files.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "sheets/tools/bihin_settei_form.h"
#include "sheets/tools/buhin_set_form.h"

namespace {

// Runs f every 5 ms until it returns true (about 5 s at most). The poll
// never blocks, so windows opened by an earlier answer can still close.
void poll(std::function<bool()> f, const char* what)
{
    // The timer has no parent and outlives this call, so the callback stops it and deletes it
    // later, once it has finished or given up.
    auto* timer = new QTimer;
    // A lambda that is not mutable cannot change a counter captured by value. The shared pointer
    // lets it count and frees the number together with the callback.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, f, what] {
        // Ticks 1 to 1000 ask f, about 5 s at 5 ms each. Tick 1001 records the failure and ends
        // the poll without calling f again.
        const bool done = ++*tries > 1000;
        if (done)
            ADD_FAILURE() << what;
        if (done || f()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(5);
}

// Runs act on the modal window T once it waits for the user.
template <class T>
void answer(std::function<void(T&)> act)
{
    // Call this before the action that opens the window: that action blocks until the window
    // closes, so the answer has to be waiting already.
    poll(
        [act] {
            T* d = T::existing();
            if (!d || !d->isVisible() || !d->inModalLoop())
                return false;
            // act runs from an event of its own, after this poll has stopped its timer. It may
            // therefore open further modal windows and register answers for them.
            QTimer::singleShot(0, [act] {
                // The window is looked up again because it may have gone between the poll and this
                // event.
                if (T* w = T::existing())
                    act(*w);
            });
            return true;
        },
        "the window never waited for the user");
}

// Chooses the item with the caption in the pop-up menu that opens next.
void chooseInNextPopup(const QString& caption)
{
    // Like answer(), this has to be registered before the click that opens the menu, as that click
    // does not return while the menu is up.
    poll(
        [caption] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return false;
            for (QAction* a : menu->actions())
                if (a->text() == caption) {
                    EXPECT_EQ(userinput::click(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center()), QString());
                    return true;
                }
            // With no matching caption the menu is closed all the same, so the code that opened it
            // can go on and the test fails on its later checks instead of hanging.
            menu->close();
            return true;
        },
        "no pop-up menu opened");
}

// Each test works on a temporary data folder with a catalogue of two folders: "Bed" with one
// built-in item and "Mine" with three items that have pattern files. openSettings drives the
// dialog through the real menu, and ini() reads back what closing it wrote.
class FixtureSettings : public PlanWindowTest {
protected:
    void SetUp() override
    {
        PlanWindowTest::SetUp();
        ASSERT_TRUE(data.isValid());
        savedDataFolder = gDataFolder;
        gDataFolder = data.path();
        // Profile values cached from an earlier test's data folder must not answer for this one.
        platform::clearProfileCache();
        put(QStringLiteral("bihin.txt"), QStringLiteral("箱\n0\n0 0 0 0\n"));   // an empty one is named
        put(QStringLiteral("bihin.ini"),
            QStringLiteral("[Types]\nItem1=Bed\nItem2=Mine\n"
                           "[Bed]\nName=ベッド\nIcon=kBed\nItem1=シングル,9\n"
                           "[Mine]\nName=私の\nIcon=kCabinet\nFolder=追加備品\\私の\n"
                           "Item1=机,私の\\机.qsp\nItem2=椅子,私の\\椅子.qsp\nItem3=棚,私の\\棚.qsp\n"));
        // The item lines name their patterns relative to "備品": "私の\机.qsp" in bihin.ini is the file
        // "備品/私の/机.qsp" written here.
        for (const char* name : {"机", "椅子", "棚"})
            putPattern(QStringLiteral("備品/私の/") + QString::fromUtf8(name) + QStringLiteral(".qsp"), 1000);
        BihinModule::LoadBihinTxt();
        // Two sections give two folders, and one item plus three give four definitions. The tests
        // lean on these counts, so a catalogue that loads otherwise stops them here.
        ASSERT_EQ(gBihinFolder.Count, 2);
        ASSERT_EQ(gBihinDef.Count, 4);
        // Calls recorded while loading are dropped, so a test's message counts start from zero.
        ui->calls.clear();
    }
    void TearDown() override
    {
        // A test that stopped early may have left the dialog open. It is unloaded and its deletion
        // delivered before the tables it shows are erased.
        BihinSetteiForm::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gBihinDef.erase();
        gBihinFolder = BihinFolderTable{};
        // The global path goes back before the temporary folder is deleted along with this object,
        // and the cache is cleared so that none of its values outlive it.
        gDataFolder = savedDataFolder;
        platform::clearProfileCache();
        PlanWindowTest::TearDown();
    }

    // Writes text below the data folder, making missing parent folders, and returns the full path.
    // An existing file of the name is replaced.
    QString put(const QString& name, const QString& text) const
    {
        const QString p = data.filePath(name);
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The text goes out in CP932 with CRLF line ends, so the literals in the tests can be
        // plain Unicode with "\n".
        f.write(vb::toCp932(QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n"))));
        return p;
    }
    // A pattern file of one line of the given length.
    void putPattern(const QString& name, int length) const
    {
        // The length lands in the third number of the "xline" record. The line starts at 0, so the
        // drawing is as wide as the length: 1000 here against 3000 in the user's copy of a later
        // test.
        put(name, QStringLiteral("\"infon\",1\n\"scale\",1\n\"infos\",1\n\"name\",\"p\"\n\"xline\",1\n0,0,%1,0,0,0,0\n"
                                 "\"rrend\",1\n\"ln\",0,0,0\n\"end\",0\n")
                      .arg(length));
    }
    QString ini(const QString& section, const QString& key) const
    {
        // Without clearing the cache, the call could return the value read before the dialog wrote
        // its change.
        platform::clearProfileCache();
        // Closing writes the user's own copy; the installed file stays as shipped.
        return platform::GetPrivateProfileString(section, key, QString(), DataFileToRead(QStringLiteral("bihin.ini")));
    }
    // Returns the index of the definition, or -1 when no definition has the name. An index holds
    // only until a deletion moves definitions, so look it up again after one.
    static int16_t defNamed(const QString& name) { return BihinModule::FindBihinDefByName(name); }

    // Opens "備品設定" from the plan window's menu; act works the dialog.
    void openSettings(std::function<void(BihinSetteiForm&)> act)
    {
        // Shows whether the dialog ever opened. If it did not, act's checks would never run and
        // the test could pass without testing anything.
        bool ran = false;
        // Capturing by reference works because chooseItem returns only after the dialog has
        // closed, so ran and act are still alive when this runs.
        answer<BihinSetteiForm>([&](BihinSetteiForm& f) {
            ran = true;
            act(f);
            // A failed ASSERT inside act leaves only act, and some tests never press the closing
            // button. Hiding the dialog ends its modal loop, so chooseItem can return.
            if (f.isVisible())
                f.hide();
        });
        chooseItem("mnuUserBihinSet");
        EXPECT_TRUE(ran);
    }

    static void clickNode(BihinSetteiForm& f, const QString& key)
    {
        platform::Node* n = f.TreeView1->findNode(key);
        // This ASSERT leaves only the helper; the calling test goes on with the old selection.
        ASSERT_TRUE(n) << key.toStdString();
        QTreeWidget* tree = f.TreeView1->treeWidget();
        // The item has to be scrolled into view first, since the click goes to the middle of its
        // rectangle in the viewport.
        tree->scrollToItem(n->item());
        EXPECT_EQ(userinput::click(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(n->item()).center()),
                  QString());
    }
    // Folder nodes are keyed by the folder's IconKey and not by its section name. An unknown
    // section gives an empty key, which clickNode then reports as not found.
    static QString folderKeyOf(const QString& section)
    {
        for (int16_t i = 0; i < gBihinFolder.Count; ++i)
            if (gBihinFolder.Rec[i].SectionKey == section)
                return gBihinFolder.Rec[i].IconKey;
        return {};
    }
    // A fixture's node key is its index in gBihinDef padded to five digits, so index 3 gives
    // "k00003". It follows the index and not the name, so it changes when a definition moves.
    static QString keyOf(int16_t d) { return QStringLiteral("k%1").arg(d, 5, 10, QLatin1Char('0')); }
    // F2 on the selected node, the new text typed, Enter.
    static void rename(BihinSetteiForm& f, const QString& text)
    {
        QTreeWidget* tree = f.TreeView1->treeWidget();
        EXPECT_USER_KEY_TO(tree, Qt::Key_F2);
        QLineEdit* editor = nullptr;
        // An editor from an earlier rename may still be a child of the tree while it waits for
        // deletion, so only a visible one counts.
        for (QLineEdit* e : tree->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        ASSERT_TRUE(editor) << "no label editor opened";
        // Japanese names come in as an input method commits them.
        editor->selectAll();
        editor->insert(text);
        EXPECT_USER_KEY_TO(editor, Qt::Key_Return);
        // Lets the events queued by Enter run, so the caller sees the finished label and any
        // message.
        QCoreApplication::processEvents();
    }
    static void press(platform::CommandButton* b) { EXPECT_USER_CLICK(b); }

    QTemporaryDir data;
    QString savedDataFolder;
};

TEST_F(FixtureSettings, ANewFixtureIsNamedAndWrittenToBihinIniOnClosing)
{
    openSettings([&](BihinSetteiForm& f) {
        EXPECT_EQ(f.Caption(), QStringLiteral("備品設定"));
        // With nothing selected yet a fixture can be added but none deleted.
        EXPECT_TRUE(f.Command1->isEnabled());
        EXPECT_FALSE(f.Command2->isEnabled());
        clickNode(f, folderKeyOf(QStringLiteral("Mine")));
        press(f.Command1);
        platform::Node* added = f.TreeView1->SelectedItem();
        ASSERT_TRUE(added);
        EXPECT_EQ(added->Text(), QStringLiteral("新規"));
        EXPECT_EQ(f.Text1->Text(), QStringLiteral("新規"));
        EXPECT_EQ(f.Label2->Caption(), QStringLiteral("初期.qsp"));
        // The new node is selected at once, and its key has to match the index of the definition
        // created with it. That index stays valid through the renames below.
        const int16_t d = defNamed(QStringLiteral("新規"));
        ASSERT_GE(d, 0);
        EXPECT_EQ(added->Key(), keyOf(d));
        EXPECT_EQ(gBihinDef[d].Code, 203) << "the next free catalogue code";
        EXPECT_TRUE(f.Command3->isEnabled());

        // Names the file could not hold are refused, the label keeps its text.
        const struct {
            const char* typed;
            const char* message;
        } refused[] = {{"123", "数字は使用できません。"},
                       {"a,b", "「,」は名前に使えません。"},
                       {"椅子\xe2\x98\x83", "この名前は保存できない文字を含んでいます。"}};
        // A comma separates name and pattern in an item line, so "a,b" would be read back as a
        // name "a" with another file. The third name ends in U+2603, which CP932 has no code for.
        for (const auto& r : refused) {
            SCOPED_TRACE(r.typed);
            // Cleared on each round, so the comparison below proves exactly one message per
            // refused name.
            ui->calls.clear();
            rename(f, QString::fromUtf8(r.typed));
            EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QString::fromUtf8(r.message)});
            EXPECT_EQ(gBihinDef[d].Name, QStringLiteral("新規"));
            EXPECT_EQ(added->Text(), QStringLiteral("新規"));
        }
        rename(f, QStringLiteral("ソファ"));
        EXPECT_EQ(gBihinDef[d].Name, QStringLiteral("ソファ"));
        press(f.Command4);
        EXPECT_FALSE(f.isVisible());
    });
    // The folder held three items, so the new one is written as Item4, with the name it was given
    // last and the starting pattern. The older items, and the built-in's "9", come through
    // unchanged.
    EXPECT_EQ(ini(QStringLiteral("Mine"), QStringLiteral("Item4")), QStringLiteral("ソファ,初期.qsp"));
    EXPECT_EQ(ini(QStringLiteral("Mine"), QStringLiteral("Item1")), QStringLiteral("机,私の\\机.qsp"));
    EXPECT_EQ(ini(QStringLiteral("Bed"), QStringLiteral("Item1")), QStringLiteral("シングル,9"));
}

TEST_F(FixtureSettings, DeletingAFixtureMovesTheLastOnesNodeToItsIndex)
{
    // Deletion fills the gap with the last definition. The shelf is at index 3 of four, so it
    // should leave "k00003" and take over the desk's index and key.
    const int16_t desk = defNamed(QStringLiteral("机"));
    const int16_t shelf = defNamed(QStringLiteral("棚"));
    // The test only means something if the shelf really is last and unused, so both are checked
    // first.
    ASSERT_EQ(shelf, gBihinDef.Count - 1);
    ASSERT_EQ(gBihinDef[shelf].UseCount, 0);
    openSettings([&](BihinSetteiForm& f) {
        clickNode(f, keyOf(desk));
        EXPECT_TRUE(f.Command2->isEnabled());
        // The answer has to be queued before the press, because the confirmation is asked and
        // answered inside it.
        ui->pushMsgBoxAnswer(vb::vbYes);
        press(f.Command2);
        EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QStringLiteral("「机」を削除します。")});
        EXPECT_EQ(defNamed(QStringLiteral("机")), -1);
        EXPECT_EQ(f.TreeView1->findNode(keyOf(shelf)), nullptr);
        platform::Node* moved = f.TreeView1->findNode(keyOf(desk));
        ASSERT_TRUE(moved) << "the moved definition's node takes the freed key";
        EXPECT_EQ(moved->Text(), QStringLiteral("棚"));
        // Selecting the node again shows that the text box and the pattern label, too, read the
        // moved definition and not the deleted one.
        clickNode(f, keyOf(desk));
        EXPECT_EQ(f.Text1->Text(), QStringLiteral("棚"));
        EXPECT_EQ(f.Label2->Caption(), QStringLiteral("私の\\棚.qsp"));
        press(f.Command4);
    });
    // The folder keeps its own order and closes the gap: chair as Item1, shelf as Item2. Item3 has
    // to be gone from the file, or the shelf would be loaded twice at the next start.
    EXPECT_EQ(ini(QStringLiteral("Mine"), QStringLiteral("Item1")), QStringLiteral("椅子,私の\\椅子.qsp"));
    EXPECT_EQ(ini(QStringLiteral("Mine"), QStringLiteral("Item2")), QStringLiteral("棚,私の\\棚.qsp"));
    EXPECT_TRUE(ini(QStringLiteral("Mine"), QStringLiteral("Item3")).isEmpty());
}

TEST_F(FixtureSettings, APlacedOrSharedFixtureCannotBeDeletedAndABuiltInLosesOnlyItsPattern)
{
    // The chair stands in the plan; the shelf is held twice.
    const int16_t n = add(1, ObjKind::Bihin, gBihinDef[defNamed(QStringLiteral("椅子"))].Code);
    gDrawNode[n].RecIndex = FileIOModule::AllocBihinRec();
    // The count is set by hand to stand for a second holder. In the table below this blocks
    // deleting and picking, but not drawing the pattern.
    gBihinDef[defNamed(QStringLiteral("棚"))].UseCount = 2;
    const int16_t single = defNamed(QStringLiteral("シングル"));
    // The built-in gets a pattern file of its own, so that there is something to take away from
    // it.
    gBihinDef[single].SymbolFile = QStringLiteral("bed.qsp");
    openSettings([&](BihinSetteiForm& f) {
        const struct {
            const char* name;
            // These are the expected states of Command2, Command3 and Command5, in that order. The
            // built-in is the reverse of the chair: its pattern can be removed or picked, but not
            // drawn.
            bool remove, pattern, pick;
        } rows[] = {{"机", true, true, true}, {"椅子", false, true, false}, {"棚", false, true, false},
                    {"シングル", true, false, false}};
        for (const auto& r : rows) {
            SCOPED_TRACE(r.name);
            clickNode(f, keyOf(defNamed(QString::fromUtf8(r.name))));
            EXPECT_EQ(f.Command2->isEnabled(), r.remove);
            EXPECT_EQ(f.Command3->isEnabled(), r.pattern);
            EXPECT_EQ(f.Command5->isEnabled(), r.pick);
        }
        // The last row left "シングル" selected, so this press acts on the built-in.
        ui->pushMsgBoxAnswer(vb::vbYes);
        press(f.Command2);
        EXPECT_EQ(ui->msgBoxPrompts().last(), QStringLiteral("「シングル」のパターンを解除します。"));
        // The symbol goes back to "9", the value its line in bihin.ini gave it. With no pattern
        // left to remove, the button is disabled again.
        EXPECT_EQ(gBihinDef[single].SymbolFile, QStringLiteral("9"));
        EXPECT_EQ(f.Label2->Caption(), QStringLiteral("9"));
        EXPECT_FALSE(f.Command2->isEnabled());
        clickNode(f, folderKeyOf(QStringLiteral("Mine")));
        EXPECT_FALSE(f.Command2->isEnabled());
        EXPECT_TRUE(f.Text1->Text().isEmpty());
    });
    EXPECT_EQ(gBihinDef.Count, 4) << "nothing deleted";
}

TEST_F(FixtureSettings, APatternDrawnInTheSheetWindowBecomesTheFixturesFile)
{
    const int16_t desk = defNamed(QStringLiteral("机"));
    // The order matters: the pass without saving has to leave the desk with its first pattern,
    // which the second pass again expects to find loaded in the sheet window.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save);
        bool sheetOpened = false;
        openSettings([&](BihinSetteiForm& f) {
            clickNode(f, keyOf(desk));
            // Registered before Command3 is pressed, as that press returns only when the sheet
            // window has closed.
            answer<CADForm>([&](CADForm& sheet) {
                sheetOpened = true;
                EXPECT_EQ(sheet.FormStyle, 1);
                EXPECT_EQ(CADModule::GetCurrentPart(), CADModule::FindPart(QStringLiteral("備品図")));
                EXPECT_EQ(CADModule::GetPartElementCount(CADModule::GetCurrentPart()), 1) << "the pattern is loaded";
                EXPECT_EQ(sheet.GetFileName(), QStringLiteral("私の\\机.qsp"));
                // Answers the question whether to save, which closing the sheet window asks.
                ui->pushMsgBoxAnswer(save ? vb::vbYes : vb::vbNo);
                if (save) {
                    platform::FileDialogResult r;
                    r.accepted = true;
                    r.fileName = gDataFolder + QStringLiteral("/備品/私の/新しい机.qsp");
                    r.fileNames = {r.fileName};
                    ui->pushFileAnswer(r);
                    // This window opens while the sheet is being unloaded, so its answer has to be
                    // waiting before unloadForm is called.
                    answer<BuhinSetForm>([](BuhinSetForm& d) { EXPECT_USER_CLICK(&d.Command1(0)); });
                }
                sheet.unloadForm(platform::vbFormCode);
            });
            press(f.Command3);
            // The dialog shows the pattern relative to "備品" and with a backslash, although the
            // file was chosen by its full path.
            EXPECT_EQ(f.Label2->Caption(), save ? QStringLiteral("私の\\新しい机.qsp") : QStringLiteral("私の\\机.qsp"));
            press(f.Command4);
        });
        // Without this flag a sheet window that never opened would leave the checks inside its
        // answer unrun.
        EXPECT_TRUE(sheetOpened);
        EXPECT_EQ(CADForm::existing(), nullptr) << "the sheet window is unloaded";
        // The part that held the drawing has to go with the window, or the next opening would find
        // it still there.
        EXPECT_EQ(CADModule::FindPart(QStringLiteral("備品図")), -1);
        EXPECT_EQ(QFileInfo::exists(gDataFolder + QStringLiteral("/備品/私の/新しい机.qsp")), save);
        EXPECT_EQ(ini(QStringLiteral("Mine"), QStringLiteral("Item1")),
                  save ? QStringLiteral("机,私の\\新しい机.qsp") : QStringLiteral("机,私の\\机.qsp"));
    }
}

// On an install that stays as shipped, a pattern saved from the sheet window
// goes to the user's copy of "備品" (the save dialog starts there); the
// pattern picker lists the installed patterns and the user's together, and a
// pattern of a name in both is the user's, in the picker and in the plan.
TEST_F(FixtureSettings, OnAReadOnlyInstallAPatternIsSavedToTheUsersCopyAndListedWithTheInstalledOnes)
{
    // The same name exists in both places with different widths, 1000 installed and 3000 in the
    // user's folder. A measured width therefore tells which file was read.
    putPattern(QStringLiteral("備品/共用.qsp"), 1000);
    const QString own = platform::userDataFolderPath() + QStringLiteral("/備品");
    ASSERT_TRUE(QDir().mkpath(own));
    {
        QFile mine(own + QStringLiteral("/共用.qsp"));
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
        mine.write(QByteArray("\"infon\",1\r\n\"scale\",1\r\n\"infos\",1\r\n\"name\",\"p\"\r\n\"xline\",1\r\n"
                              "0,0,3000,0,0,0,0\r\n\"rrend\",1\r\n\"ln\",0,0,0\r\n\"end\",0\r\n"));
    }
    // Maps each file path below the data folder to its bytes. Comparing two such maps shows added,
    // removed and changed files alike.
    const auto installed = [&] {
        std::map<QString, QByteArray> files;
        QDirIterator it(data.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            QFile f(p);
            files[p] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        }
        return files;
    };
    const auto shipped = installed();
    // The execute bits stay set so that the files inside can still be reached; only writing is
    // taken away.
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                          | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    struct Writable {
        QStringList folders;
        // Runs on a failed ASSERT as well. The owner needs write access back before the temporary
        // folder can be deleted.
        ~Writable()
        {
            for (const QString& f : folders)
                QFile::setPermissions(f, QFile::permissions(f) | QFileDevice::WriteOwner);
        }
    } writable{{data.path(), data.filePath(QStringLiteral("備品"))}};
    for (const QString& f : writable.folders)
        QFile::setPermissions(f, readOnly);

    const int16_t desk = defNamed(QStringLiteral("机"));
    QString startedIn;
    QStringList listed;
    int32_t pickedWidth = 0;
    openSettings([&](BihinSetteiForm& f) {
        clickNode(f, keyOf(desk));
        answer<CADForm>([&](CADForm& sheet) {
            ui->pushMsgBoxAnswer(vb::vbYes);
            platform::FileDialogResult r;
            r.accepted = true;
            r.fileName = own + QStringLiteral("/新しい机.qsp");
            r.fileNames = {r.fileName};
            ui->pushFileAnswer(r);
            answer<BuhinSetForm>([](BuhinSetForm& d) { EXPECT_USER_CLICK(&d.Command1(0)); });
            sheet.unloadForm(platform::vbFormCode);
        });
        EXPECT_USER_CLICK(f.Command3);
        // The loop keeps the start folder of the last file dialog recorded, which is the one for
        // saving the pattern.
        for (const auto& c : ui->calls)
            if (c.kind == platform::RecordingUiHandler::Kind::FileDialog)
                startedIn = c.fileDialog.initDir;
        EXPECT_EQ(f.Label2->Caption(), QStringLiteral("新しい机.qsp"));

        // The sheet window has closed by now. This answer and the menu choice below are both
        // registered before the press of Command5, which opens first the menu and then the picker.
        answer<BuhinSelectForm>([&](BuhinSelectForm& picker) {
            for (int i = 0; i < picker.File1->ListCount(); ++i)
                listed << picker.File1->List(i);
            const QList<QListWidgetItem*> items = picker.File1->findItems(QStringLiteral("共用.qsp"), Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1);
            EXPECT_EQ(userinput::click(picker.File1->viewport(), Qt::LeftButton, {},
                                       picker.File1->visualItemRect(items[0]).center()),
                      QString());
            // Measures what the picker has loaded for its preview, not what the list shows.
            PlanPoint mn, mx;
            CADModule::GetPartExtent(picker.BuhinLayer(), mn, mx);
            pickedWidth = mx.x - mn.x;
            EXPECT_USER_CLICK(picker.Command1[0]);
        });
        chooseInNextPopup(QStringLiteral("平面備品"));
        EXPECT_USER_CLICK(f.Command5);
        EXPECT_EQ(f.Label2->Caption(), QStringLiteral("共用.qsp"));
        EXPECT_USER_CLICK(f.Command4);
    });
    // The one message is the question whether to save. A second one would mean that saving or
    // picking ran into the read-only folder.
    EXPECT_TRUE(ui->msgBoxPrompts().size() == 1) << ui->msgBoxPrompts().join(u'|').toStdString();
    EXPECT_EQ(startedIn, own);
    EXPECT_TRUE(QFileInfo(own + QStringLiteral("/新しい机.qsp")).isFile());
    // The shared name appears once although it exists in both folders, and the pattern saved just
    // now is listed beside it.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("共用.qsp"), QStringLiteral("新しい机.qsp")}));
    EXPECT_EQ(pickedWidth, 3000) << "the user's pattern of the name";
    EXPECT_EQ(installed(), shipped) << "the installed data keeps its files and every byte";

    // The plan draws the fixture with the user's pattern.
    EXPECT_EQ(gBihinDef[desk].SymbolFile, QStringLiteral("共用.qsp"));
    // Loads the fixture's symbol the way the plan gets it, as a part; a negative result means that
    // it failed.
    const int16_t part = BihinModule::LoadBihinPart(desk);
    ASSERT_GE(part, 0);
    PlanPoint mn, mx;
    CADModule::GetPartExtent(part, mn, mx);
    // 3000 sheet units drawn at 1/20 are 1058 mm; the installed pattern's
    // 1000 would be 353.
    EXPECT_EQ(mx.x - mn.x, 1058);
}

TEST_F(FixtureSettings, AModelPickedUnderThreeDBecomesTheFixturesModelAndName)
{
    // One letter is enough as content, because the test checks only the names and paths taken from
    // the picked file.
    put(QStringLiteral("追加備品/私の/chair.tdb"), QStringLiteral("x"));
    const int16_t desk = defNamed(QStringLiteral("机"));
    openSettings([&](BihinSetteiForm& f) {
        clickNode(f, keyOf(desk));
        answer<BuhinSelectForm>([](BuhinSelectForm& picker) {
            const QList<QListWidgetItem*> items = picker.File1->findItems(QStringLiteral("chair.tdb"), Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1);
            EXPECT_EQ(userinput::click(picker.File1->viewport(), Qt::LeftButton, {},
                                       picker.File1->visualItemRect(items[0]).center()),
                      QString());
            EXPECT_USER_CLICK(picker.Command1[0]);
        });
        chooseInNextPopup(QStringLiteral("3D備品"));
        press(f.Command5);
        // The definition stores the path relative to the data folder, with backslashes and the
        // extension .tdd, although the file picked was a .tdb.
        EXPECT_EQ(gBihinDef[desk].FileName, QStringLiteral("追加備品\\私の\\chair.tdd"));
        // Picking a model clears the pattern file, and the fixture takes the model's base name as
        // its own, in the table and in the tree.
        EXPECT_TRUE(gBihinDef[desk].SymbolFile.isEmpty());
        EXPECT_EQ(gBihinDef[desk].Name, QStringLiteral("chair"));
        EXPECT_EQ(f.TreeView1->findNode(keyOf(desk))->Text(), QStringLiteral("chair"));
        EXPECT_EQ(BuhinSelectForm::existing(), nullptr);
    });
}

TEST_F(FixtureSettings, AShapeFromThePartsFolderPickedUnderThreeDStandsInTheBuiltModel)
{
    // The desk's folder "追加備品\\私の" holds no models: the picker opens on the
    // parts folder and lists every shape type the readers take.
    ASSERT_TRUE(BoxModel::Write(data.filePath(QStringLiteral("外構部品/箱.tdd")), 800));
    // These files only have to be listed, so their content does not matter. The .txt file is the
    // one that the picker has to leave out.
    for (const char* other : {"柱.qs3", "棚.tds", "門.3dv", "木.wrl", "塀.dxf", "灯.obj", "読んでね.txt"})
        put(QStringLiteral("外構部品/") + QString::fromUtf8(other), QStringLiteral("x"));
    const int16_t desk = defNamed(QStringLiteral("机"));
    // The shape readers as start-up hands them out.
    const TDXModule::ShapeReaderCalls savedReaders = TDXModule::ShapeReaders();
    TDXModule::InstallShapeReaders();
    // Puts the table back at the end of the test, also after a failed ASSERT. It holds only a
    // reference, so savedReaders has to be declared before it and so outlive it.
    struct Restore {
        const TDXModule::ShapeReaderCalls& saved;
        ~Restore() { TDXModule::ShapeReaders() = saved; }
    } restore{savedReaders};
    QStringList listed;
    bool previewed = false;
    openSettings([&](BihinSetteiForm& f) {
        clickNode(f, keyOf(desk));
        answer<BuhinSelectForm>([&](BuhinSelectForm& picker) {
            for (int i = 0; i < picker.File1->ListCount(); ++i)
                listed << picker.File1->List(i);
            const QList<QListWidgetItem*> items = picker.File1->findItems(QStringLiteral("箱.tdd"), Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1);
            EXPECT_EQ(userinput::click(picker.File1->viewport(), Qt::LeftButton, {},
                                       picker.File1->visualItemRect(items[0]).center()),
                      QString());
            // The preview draws the box's top view whole: what is drawn lies
            // inside the picture, clear of its edges, and fills a fair part of it.
            const QImage shown = picker.Picture1->grab().toImage();
            // Starts as a null rectangle, and uniting it with each pixel that is not white grows
            // it into the bounds of the drawing. If nothing was drawn it stays empty.
            QRect drawn;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if ((shown.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                        drawn |= QRect(x, y, 1, 1);
            // The drawing has to stay more than 2 pixels clear of every edge, which a clipped
            // shape would not, and be wider than a quarter of the picture.
            previewed = !drawn.isEmpty() && drawn.left() > 2 && drawn.top() > 2 && drawn.right() < shown.width() - 3
                        && drawn.bottom() < shown.height() - 3 && drawn.width() > shown.width() / 4;
            EXPECT_TRUE(previewed) << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height();
            EXPECT_USER_CLICK(picker.Command1[0]);
        });
        chooseInNextPopup(QStringLiteral("3D備品"));
        EXPECT_USER_CLICK(f.Command5);
    });
    // Sorting makes the comparison independent of the order in which the picker lists the files.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("塀.dxf"), QStringLiteral("木.wrl"), QStringLiteral("柱.qs3"),
                                   QStringLiteral("棚.tds"), QStringLiteral("灯.obj"), QStringLiteral("箱.tdd"),
                                   QStringLiteral("門.3dv")}));
    EXPECT_TRUE(previewed);
    EXPECT_EQ(gBihinDef[desk].FileName, QStringLiteral("外構部品\\箱.tdd"));

    // Placed in the plan, the fixture's faces are in the built model, 800 high.
    TestHouse::room(1, 0, 0, 3640, 3640);
    // The element is tied to the definition by its code. The width set below equals the distance
    // between its two points, 1000.
    const int16_t n = TestHouse::element(1, ObjKind::Bihin, {{1000, 1000}, {2000, 1000}}, gBihinDef[desk].Code);
    gBihinRec[gDrawNode[n].RecIndex].Width = 1000;
    gBihinRec[gDrawNode[n].RecIndex].Depth = 600;
    Make3DModule::InstallBuildDriver();
    TDModule::InitModel();
    TDClass driver;
    int16_t all = 0;
    driver.Make3DAllData(all);
    int faces = 0;
    int32_t low = INT32_MAX, high = INT32_MIN;
    for (int32_t f = 4; f < gTDFaceCount; ++f) {
        // The mark on a face tells which plan node it was built from. Faces of the room, and faces
        // without a mark, are skipped.
        const FaceMarkRec* m = gFaceMarks.find(gTDFace[f].Mark);
        if (!m || m->owner != n)
            continue;
        ++faces;
        for (int32_t k = 0; k < gTDFace[f].VertexMax; ++k) {
            low = std::min(low, gTDVertex[gTDFace[f].Vertex[k]].Height);
            high = std::max(high, gTDVertex[gTDFace[f].Vertex[k]].Height);
        }
    }
    // A box has six faces. The height is compared as a difference, so the level it stands on does
    // not matter.
    EXPECT_EQ(faces, 6);
    EXPECT_EQ(high - low, 800);

    // A model of an outside modeller's type stands as well, in its own place.
    put(QStringLiteral("外構部品/灯.obj"), QStringLiteral("v 0 0 0\nv 1000 0 0\nv 1000 900 0\nv 0 900 0\nf 1 2 3 4\n"));
    // Rebuilds the whole model from empty with the given file as the desk's model and returns the
    // number of faces.
    auto built = [&](const QString& model) {
        gBihinDef[desk].FileName = model;
        TDModule::InitModel();
        driver.Make3DAllData(all);
        return gTDFaceCount;
    };
    // The .obj file holds a single four-cornered face, so the model gains exactly one face over a
    // build with no file named. Either call may run first, as each starts from InitModel.
    EXPECT_EQ(built(QStringLiteral("外構部品\\灯.obj")), built(QString()) + 1);
    // Empties the global model so that its faces do not carry over into the next test.
    TDModule::InitModel();
}

// A model in the parts folder that cannot be read whole is named when the
// user picks it, as any model that fails to load; the preview then shows the
// plain box instead of a part of the shape.
TEST_F(FixtureSettings, PickingAModelThatCannotBeReadWholeNamesItsFile)
{
    struct Case {
        const char* name;
        BadModel::Kind kind;
        QByteArray text;   // for the kind Missing: written as it stands
    };
    const Case cases[] = {
        {"空.tdd", BadModel::Kind::Empty, {}},
        {"ごみ.tdd", BadModel::Kind::Garbage, {}},
        {"途中.tdd", BadModel::Kind::Truncated, {}},
        {"巨大.tdd", BadModel::Kind::HugeCount, {}},
        {"途中.wrl", BadModel::Kind::Missing, "#VRML V1.0 ascii\nSeparator { Cube { width 200 height 400 depth 600 } "
                                              "Separator { Cube { width 200"},
    };
    for (const Case& c : cases) {
        const QString p = data.filePath(QStringLiteral("外構部品/") + QString::fromUtf8(c.name));
        ASSERT_TRUE(BadModel::put(p, c.kind));
        // For this kind the case brings its own text. The VRML source breaks off inside its second
        // Cube, after a first one that is complete.
        if (c.kind == BadModel::Kind::Missing)
            ASSERT_EQ(platform::WriteWholeFile(p, c.text), 0);
    }
    // A good model beside the damaged ones shows that the message depends on the file and does not
    // come with every pick.
    ASSERT_TRUE(BoxModel::Write(data.filePath(QStringLiteral("外構部品/箱.tdd")), 800));
    const int16_t desk = defNamed(QStringLiteral("机"));
    const TDXModule::ShapeReaderCalls savedReaders = TDXModule::ShapeReaders();
    TDXModule::InstallShapeReaders();
    struct Restore {
        const TDXModule::ShapeReaderCalls& saved;
        ~Restore() { TDXModule::ShapeReaders() = saved; }
    } restore{savedReaders};
    // Counts the clicks that were really made. A failed ASSERT inside the picker's answer leaves
    // only that lambda, and the total at the end shows whether it was cut short.
    int picked = 0;
    openSettings([&](BihinSetteiForm& f) {
        clickNode(f, keyOf(desk));
        answer<BuhinSelectForm>([&](BuhinSelectForm& picker) {
            auto pick = [&](const QString& entry) {
                const QList<QListWidgetItem*> items = picker.File1->findItems(entry, Qt::MatchExactly);
                EXPECT_EQ(items.size(), 1) << entry.toStdString();
                if (items.size() != 1)
                    return;
                // Cleared before each click, so the messages found afterwards belong to this file
                // alone.
                ui->calls.clear();
                picker.File1->scrollToItem(items[0]);
                EXPECT_EQ(userinput::click(picker.File1->viewport(), Qt::LeftButton, {},
                                           picker.File1->visualItemRect(items[0]).center()),
                          QString());
                ++picked;
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                const QString entry = QString::fromUtf8(c.name);
                pick(entry);
                const QString file = data.filePath(QStringLiteral("外構部品/") + entry);
                // Exactly one message for each damaged file, and it has to begin with the full
                // path, so the user can tell which file is meant.
                ASSERT_EQ(ui->msgBoxPrompts().size(), 1) << ui->msgBoxPrompts().join(u'|').toStdString();
                EXPECT_TRUE(ui->msgBoxPrompts()[0].startsWith(file + QStringLiteral("の読み込みでエラーが発生しました")))
                    << ui->msgBoxPrompts()[0].toStdString();
            }
            // A model that reads whole says nothing.
            pick(QStringLiteral("箱.tdd"));
            EXPECT_TRUE(ui->msgBoxPrompts().isEmpty()) << ui->msgBoxPrompts().join(u'|').toStdString();
            // Leaves by the other button than the one the tests above use to take the picked file.
            EXPECT_USER_CLICK(picker.Command1[1]);
        });
        chooseInNextPopup(QStringLiteral("3D備品"));
        EXPECT_USER_CLICK(f.Command5);
    });
    // Five damaged files and the good one make six picks.
    EXPECT_EQ(picked, int(std::size(cases)) + 1);
}

// The installed data folder is read-only once installed: the change goes to
// the user's own copy, the installed file keeps every byte, the copy differs
// from it only in the changed line (blank lines and all), and the next start
// reads the user's copy.
TEST_F(FixtureSettings, OnAReadOnlyInstallTheChangeGoesToTheUsersCopyAndComesBackAtTheNextStart)
{
    // This replaces the file from SetUp with one that has blank lines between its sections, so the
    // byte comparison below can show that the copy keeps them.
    const QString installed = put(QStringLiteral("bihin.ini"),
                                  QStringLiteral("[Types]\nItem1=Bed\nItem2=Mine\n\n"
                                                 "[Bed]\nName=ベッド\nIcon=kBed\nItem1=シングル,9\n\n"
                                                 "[Mine]\nName=私の\nIcon=kCabinet\nFolder=追加備品\\私の\n"
                                                 "Item1=机,私の\\机.qsp\nItem2=椅子,私の\\椅子.qsp\n"
                                                 "Item3=棚,私の\\棚.qsp\n"));
    // SetUp has already read the earlier bihin.ini, so the cached values have to go before the
    // catalogue is loaded again.
    platform::clearProfileCache();
    BihinModule::LoadBihinTxt();
    const QByteArray shipped = [&] {
        QFile f(installed);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Checks the premise: the file really holds a blank line in CRLF form before a section.
    ASSERT_TRUE(shipped.contains("\r\n\r\n[Bed]"));
    // The list of names is compared again after closing, so a temporary file left in the folder
    // would be noticed.
    const QStringList listing = QDir(data.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // The file's own permission stops overwriting in place, and the folder's stops creating a new
    // file or replacing the old one.
    QFile::setPermissions(installed, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QFile::setPermissions(data.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                           | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    struct Writable {
        QString folder;
        // Restores the folder's write permission, also after a failed ASSERT, so the temporary
        // folder can be cleaned up.
        ~Writable() { QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::WriteOwner); }
    } writable{data.path()};

    const int16_t desk = defNamed(QStringLiteral("机"));
    openSettings([&](BihinSetteiForm& f) {
        clickNode(f, keyOf(desk));
        rename(f, QStringLiteral("書斎机"));
        EXPECT_USER_CLICK(f.Command4);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty()) << ui->msgBoxPrompts().join(u'|').toStdString();
    QFile in(installed);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), shipped) << "the installed bihin.ini is byte-identical";
    EXPECT_EQ(QDir(data.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), listing);
    const QString own = platform::userDataFolderPath() + QStringLiteral("/bihin.ini");
    // Once the user's copy exists, reading has to prefer it to the installed file.
    EXPECT_EQ(DataFileToRead(QStringLiteral("bihin.ini")), own);
    EXPECT_EQ(ini(QStringLiteral("Mine"), QStringLiteral("Item1")), QStringLiteral("書斎机,私の\\机.qsp"));
    QFile mine(own);
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    // The expected copy is the shipped bytes with one replacement made in CP932. The comma in the
    // search text keeps it to the desk's line, and "Item1=シングル,9" does not match.
    QByteArray changed = shipped;
    changed.replace(vb::toCp932(QStringLiteral("Item1=机,")), vb::toCp932(QStringLiteral("Item1=書斎机,")));
    EXPECT_EQ(mine.readAll(), changed) << "the user's copy differs only in the changed item";

    // The next start reads the user's catalogue.
    gBihinDef.erase();
    gBihinFolder = BihinFolderTable{};
    platform::clearProfileCache();
    BihinModule::LoadBihinTxt();
    EXPECT_GE(defNamed(QStringLiteral("書斎机")), 0);
    EXPECT_EQ(defNamed(QStringLiteral("机")), -1);
}

// When the user's data folder cannot take the copy, closing says so, names
// the file and stays open; nothing is written anywhere.
TEST_F(FixtureSettings, AFailedWriteOfTheUsersCopyIsReportedAndTheDialogStaysOpen)
{
    const QString own = platform::userDataFolderPath();
    QDir().mkpath(QFileInfo(own).path());
    {
        // With a plain file under the folder's name, neither the folder nor a bihin.ini inside it
        // can be created.
        QFile blocker(own);   // a file where the folder should be
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const QByteArray shipped = [&] {
        QFile f(data.filePath(QStringLiteral("bihin.ini")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    openSettings([&](BihinSetteiForm& f) {
        clickNode(f, keyOf(defNamed(QStringLiteral("机"))));
        rename(f, QStringLiteral("書斎机"));
        EXPECT_USER_CLICK(f.Command4);
        // The dialog stays open so the changes are not lost with it. openSettings hides it
        // afterwards, which ends the modal loop.
        EXPECT_TRUE(f.isVisible());
        ASSERT_EQ(ui->msgBoxPrompts().size(), 1);
        const QString text = ui->msgBoxPrompts()[0];
        EXPECT_TRUE(text.startsWith(QStringLiteral("備品設定を保存できませんでした。"))) << text.toStdString();
        EXPECT_TRUE(text.contains(own + QStringLiteral("/bihin.ini"))) << text.toStdString();
    });
    QFile in(data.filePath(QStringLiteral("bihin.ini")));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), shipped);
    // The blocking file is still a file, so the failed save did not clear it away to make room for
    // the folder.
    EXPECT_TRUE(QFileInfo(own).isFile());
}

} // namespace
