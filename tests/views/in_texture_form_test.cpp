// "内観用ﾃｸｽﾁｬ設定" from the plan window's menu over a fresh estimate
// database: the room list, saving and choosing sets, Cancel, bad names.
#include <algorithm>
#include <functional>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include "app/estimate_db_window_fixture.h"
#include "program/program_globals.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "plan/model/interior_textures.h"
#include "program/settings_files.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "views/dialogs/file_select_form.h"
#include "views/in_texture_form.h"
#include "platform/io/user_data.h"
#include "support/item_input.h"
#include "support/key_input.h"
#include "support/menu_input.h"
#include "support/user_input.h"
#include "support/layout_check.h"
#include "support/modal_guard.h"

namespace {

// Drives the interior texture dialog through simulated user input and compares what it shows with
// the global tables it edits and the set files it writes. Every test goes through run(), which
// chooses the menu item; that call returns only when the modal dialog closes, so a polling timer
// runs the test's lambda from inside the dialog's loop. The helpers for tabs, lists, the set combo
// and the file list dialog act on the open form. SetUp fills the shared tables before the menu is
// used, and TearDown unloads both forms and then empties the room tables.
QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // waitForFinished also returns false when the program could not be started, so a missing tool
    // ends here too. The failure comes back as text, which makes the comparison in the test fail
    // and print the tool's error output.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<failed: ") + QString::fromUtf8(p.readAllStandardError()) + QStringLiteral(">");
    // Both tools end their output with a newline; trimming it lets a single value compare equal to
    // a plain string.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Reads raw bytes with no text conversion, so a comparison taken before and after a run notices
// even a changed line ending. A file that cannot be opened gives an empty array.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps the order of display, so a comparison with an expected list checks the sorting as well as
// the content.
QStringList comboItems(const platform::ComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->ListCount(); ++i)
        out << c->List(i);
    return out;
}

QStringList listItems(const platform::ListBox* l)
{
    QStringList out;
    for (int i = 0; i < l->ListCount(); ++i)
        out << l->List(i);
    return out;
}

// Works directly on the program's global texture tables. The dialog reads and writes the same
// ones, so a test can prepare a state before run() and inspect it during or after.
class InTextureTest : public EstimateDbWindowTest {
protected:
    void SetUp() override
    {
        EstimateDbWindowTest::SetUp();
        QDir().mkpath(setFolder());
        // One name everywhere makes a slot that was given a different picture stand out.
        for (auto& set : gNaikanTexSets)
            set.fill(QStringLiteral("dummy.bmp"));
        // Type 1 is the page the dialog opens on and slot 1 is the wall, so this name is visible
        // in Label1[1] without changing the tab.
        gNaikanTexSets[1][1] = QStringLiteral("内観\\和室_壁.jpg");
        gNaikanTexName.redim(1);
        gNaikanTexIndex.redim(1);
        // The comma is deliberate: a saved room line is the name, a comma and the type, so reading
        // it back has to split at the last comma and not at the first.
        gNaikanTexName[0] = QStringLiteral("書斎,北");
        // Type 2 puts the room on the "洋室" tab.
        gNaikanTexIndex[0] = 2;
        // The number of rooms in use is kept apart from the size of the arrays, so both have to be
        // set together.
        gNaikanTexCount = 1;
        // redim takes the highest index, not the number of elements: 3 makes room for the four
        // entries 0 to 3.
        gNaikanEtcTex.redim(3);
        for (int i = 0; i < 4; ++i)
            gNaikanEtcTex[i] = QStringLiteral("etc%1.bmp").arg(i);
        gNaikanEtcTexCount = 4;
        // An empty name means that no set is current; the Cancel test expects to find it empty
        // again.
        gNaikanTexSetName.clear();
    }
    void TearDown() override
    {
        // The file list dialog is opened from the texture dialog, so it goes first.
        FileSelectForm::unload();
        InTextureForm::unload();
        QCoreApplication::processEvents();
        // processEvents does not deliver deferred deletions when called outside an event loop.
        // Sending them by type makes sure that forms released with deleteLater are gone before the
        // next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // These tables are globals and outlive the fixture, so they are emptied for whatever test
        // runs next.
        gNaikanTexName.redim(0);
        gNaikanTexIndex.redim(0);
        gNaikanTexCount = 0;
        gNaikanTexSetName.clear();
        EstimateDbWindowTest::TearDown();
    }
    static QString setFolder() { return gDataFolder + QStringLiteral("/テクスチャ設定/内観"); }
    // Where the sets the user saves land.
    static QString userSetFolder() { return platform::userDataFolderPath() + QStringLiteral("/テクスチャ設定/内観"); }
    // The menu item chosen through the menu bar; `drive` acts on the modal
    // dialog once it waits for the user.
    void run(const std::function<void(InTextureForm&)>& drive)
    {
        // Set only once the dialog was reached. Without it, a menu item that opens nothing would
        // skip all checks in the lambda and the test would pass.
        bool ran = false;
        QTimer poll;
        poll.setInterval(5);
        // Has to be connected and started before the menu item is chosen, because control comes
        // back from that call only after the dialog has closed.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            modalguard::answerActiveModal([&] {
                // There is no instance before the form is created, and it may exist before its
                // modal loop runs. Either way this tick does nothing and the next one, 5 ms later,
                // looks again.
                InTextureForm* dlg = InTextureForm::existing();
                if (!dlg || !dlg->inModalLoop())
                    return;
                // Stopped before the lambda runs: its clicks process events, and another tick
                // would enter the lambda a second time.
                poll.stop();
                // A failed ASSERT leaves only this inner lambda, so ran stays false and the check
                // at the end of run() fails as well.
                ASSERT_TRUE(dlg->isVisible());
                ran = true;
                drive(*dlg);
                // A test that does not close the dialog itself gets Cancel here. Tables then go
                // back to their former state, while files already saved remain.
                if (dlg->isVisible())
                    EXPECT_USER_CLICK(dlg->SSCommand1[1]);
                // A failed click must fail the test, not leave it waiting.
                if (dlg->isVisible())
                    dlg->hide();
            }, false);
        });
        poll.start();
        // Start-up shows the item (the fixture's window skips start-up).
        form->mnu(QStringLiteral("mnuNaikanPersSetting")).setVisible(true);
        // The input helpers return an empty string on success and otherwise a text saying what
        // went wrong, so comparing with an empty string prints the reason.
        EXPECT_EQ(userinput::chooseMenuItem(form, form->mnu(QStringLiteral("mnuNaikanPersSetting")).action()),
                  QString());
        poll.stop();
        EXPECT_TRUE(ran);
    }
    static void selectTab(InTextureForm& dlg, const QString& caption)
    {
        QTabBar* bar = dlg.TabStrip1->tabBar();
        // The caption is matched exactly and the click goes to the middle of the tab, in the tab
        // bar's own coordinates.
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == caption)
                EXPECT_EQ(userinput::click(bar, Qt::LeftButton, {}, bar->tabRect(i).center()), QString()) << i;
    }
    // Clicks the viewport, not the list box, because visualItemRect gives viewport coordinates and
    // the viewport is the widget that receives the mouse.
    static void clickItem(platform::ListBox* l, const QString& text)
    {
        for (int i = 0; i < l->ListCount(); ++i)
            if (l->List(i) == text)
                EXPECT_EQ(userinput::click(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(i)).center()),
                          QString())
                    << i;
    }
    // The set list opened by its arrow and the set's line clicked in it.
    static void chooseSet(InTextureForm& dlg, const QString& name)
    {
        const int row = dlg.Combo1->findText(name);
        // findText gives -1 for an unknown name. The ASSERT leaves only this helper; the calling
        // test goes on with the failure recorded.
        ASSERT_GE(row, 0) << name.toStdString();
        EXPECT_EQ(userinput::chooseComboRow(dlg.Combo1, row), QString()) << name.toStdString();
        EXPECT_EQ(dlg.Combo1->currentText(), name);
    }
    // The user clicks into the set name box, selects its text and types the
    // name over it (a name in kana or kanji comes whole from the input method).
    static void typeName(InTextureForm& dlg, const QString& name)
    {
        QLineEdit* edit = dlg.Combo1->lineEdit();
        EXPECT_USER_CLICK(edit);
        EXPECT_EQ(userinput::waitForKeys(&dlg).toStdString(), "");
        // Both ways of entering text below depend on this selection: typed keys and insert()
        // replace selected text, and without it the new name would be added to the old one.
        EXPECT_WINDOW_KEY(&dlg, Qt::Key_A, Qt::ControlModifier);
        if (std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 128; }))
            EXPECT_EQ(userinput::typeToWindow(&dlg, name), QString());
        else
            edit->insert(name);
        EXPECT_EQ(edit->text(), name);
    }
    // "<< 追加" answered in the file list dialog with `name` pasted in.
    static void addSet(InTextureForm& dlg, const QString& name, bool ok = true)
    {
        // Queued before the click, since the click on "<< 追加" does not return while the file list
        // dialog is open. The timer fires inside that dialog's loop and answers it.
        QTimer::singleShot(0, [name, ok] {
            modalguard::answerActiveModal([&] {
                FileSelectForm* f = FileSelectForm::existing();
                ASSERT_TRUE(f && f->isVisible());
                EXPECT_EQ(f->Title(), QStringLiteral("内観用テクスチャ設定の追加"));
                EXPECT_USER_CLICK(f->Text1->lineEdit());
                f->Text1->lineEdit()->insert(name);
                // Button 0 accepts the name and button 1 closes the dialog without it.
                EXPECT_USER_CLICK(f->Command1[ok ? 0 : 1]);
            }, false);
        });
        EXPECT_USER_CLICK(dlg.SSCommand2);
    }
};

// A room-type page shows the section of a room with a marked leader from
// each part to its swatch row, and each swatch is named by the part it
// dresses; nothing on the page is cut or covered.
TEST_F(InTextureTest, TheRoomPageShowsTheSectionAndNamesEverySwatch)
{
    run([&](InTextureForm& dlg) {
        selectTab(dlg, QStringLiteral("洋室"));
        // The grabbed image is in device pixels while widget positions are logical, so each
        // coordinate is multiplied by the ratio. At a ratio of 2, widget pixel (10, 5) is image
        // pixel (20, 10).
        const QImage pic = dlg.Image1->grab().toImage();
        const double dpr = pic.devicePixelRatio();
        // Any grey value below 110 of 255 counts as ink of a leader line.
        auto dark = [&](int x, int y) { return qGray(pic.pixel(int(x * dpr), int(y * dpr))) < 110; };
        // Counts the pixels that differ from the one at (2, 2), which is taken as the background.
        // More than a tenth must differ: a 200 x 100 picture needs over 2000.
        int inked = 0;
        for (int y = 0; y < dlg.Image1->height(); ++y)
            for (int x = 0; x < dlg.Image1->width(); ++x)
                inked += pic.pixel(int(x * dpr), int(y * dpr)) != pic.pixel(int(2 * dpr), int(2 * dpr)) ? 1 : 0;
        EXPECT_GT(inked, dlg.Image1->width() * dlg.Image1->height() / 10) << "the section is blank";
        // Slots 0-4: ceiling, wall, floor, cornice, skirting.
        const char* names[5] = {"天井", "壁", "床", "廻り縁", "幅木"};
        const QRect inside = dlg.Image1->contentsRect();
        for (int slot = 0; slot < 5; ++slot) {
            SCOPED_TRACE(names[slot]);
            const QRect swatch = dlg.Image2[size_t(slot)]->geometry();
            // The leader reaches the picture's edge at the swatch's height.
            const int y = swatch.center().y() - dlg.Image1->y();
            bool reached = false;
            // Two rows either way are allowed, so rounding in the drawing or the layout does not
            // matter.
            for (int dy = -2; dy <= 2; ++dy)
                reached = reached || dark(inside.right() - 1, y + dy);
            EXPECT_TRUE(reached);
            // The part's name beside its swatch.
            const platform::Label* caption = nullptr;
            // A caption counts only if it lies within the swatch's height and to its right, so the
            // same word elsewhere on the page is not taken. The cast gives null for a label of
            // another class, which then fails too.
            for (QLabel* l : dlg.roomPage->findChildren<QLabel*>())
                if (l->isVisible() && l->text() == QString::fromUtf8(names[slot]) && l->geometry().top() >= swatch.top()
                    && l->geometry().bottom() <= swatch.bottom() && l->x() > swatch.right())
                    caption = dynamic_cast<const platform::Label*>(l);
            EXPECT_NE(caption, nullptr);
        }
        std::vector<layoutcheck::Fault> faults;
        layoutcheck::checkChildren(dlg.roomPage, QStringLiteral("room page"), faults, true);
        // Each layout fault becomes a failure of its own, so one run reports them all.
        for (const auto& fault : faults)
            ADD_FAILURE() << fault.where.toStdString() << ": " << fault.what.toStdString();
    });
}

TEST_F(InTextureTest, RoomNamesComeFromTheDatabaseOnceEach)
{
    // The expected names are read by a separate tool, so an error in the program's own database
    // code cannot hide in the expectation.
    const QStringList db =
        runTool(QStringLiteral("sqlite3"),
                {gMasterDBPath, QStringLiteral("SELECT 部屋名 FROM 部屋リスト ORDER BY DispCode;")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The test uses db[1] and needs other names beside it. A one-line failure text from runTool
    // also stops here.
    ASSERT_GE(db.size(), 3);
    // A name the table already has keeps its type and its place.
    gNaikanTexName[0] = db[1];
    run([&](InTextureForm& dlg) {
        // First occurrences in database order, without the name already in the table. Rows A, B,
        // A, C with B known give A, C, and the table then holds three rooms.
        QStringList expected;
        for (const QString& n : db)
            if (n != db[1] && !expected.contains(n))
                expected << n;
        EXPECT_EQ(listItems(dlg.List2), expected);
        // Opening the dialog is enough to append the new names to the table, before any button is
        // pressed.
        EXPECT_EQ(gNaikanTexCount, expected.size() + 1);
        EXPECT_EQ(gNaikanTexName[0], db[1]);
        EXPECT_EQ(gNaikanTexIndex[0], 2);
        selectTab(dlg, QStringLiteral("洋室"));
        EXPECT_EQ(listItems(dlg.List1), QStringList{db[1]});
        // On "その他の部屋" the source list and both arrows are off.
        selectTab(dlg, QStringLiteral("その他の部屋"));
        EXPECT_FALSE(dlg.List2->isEnabled());
        EXPECT_FALSE(dlg.Command1[0]->isEnabled());
        EXPECT_FALSE(dlg.Command1[1]->isEnabled());
        // The further parts cover the room page; the fourth stays hidden.
        selectTab(dlg, QStringLiteral("その他（部屋以外）"));
        EXPECT_TRUE(dlg.etcPage->isVisible());
        EXPECT_FALSE(dlg.roomPage->isVisible());
        EXPECT_EQ(dlg.Label3[1]->Caption(), QStringLiteral("etc1.bmp"));
        EXPECT_FALSE(dlg.Label3[3]->isVisible());
        EXPECT_USER_CLICK(dlg.SSCommand1[0]);
    });
}

TEST_F(InTextureTest, ASetSavedWithAddReadsBackIntoTheSameTables)
{
    gFaceMarkCount = 0;
    // A face count other than zero stands for a model already built; after OK it must be zero.
    gTDFaceCount = 12;
    // Declared outside the lambda because the comparison is made after the dialog has closed and
    // the tables have been cleared.
    decltype(gNaikanTexSets) sets;
    QStringList names;
    QList<int16_t> types;
    run([&](InTextureForm& dlg) {
        EXPECT_EQ(dlg.selectedTag(), 1);
        EXPECT_EQ(dlg.Label1[1]->Caption(), QStringLiteral("内観\\和室_壁.jpg"));
        // Read before the click, since moving the name takes it out of this list.
        const QString moved = dlg.List2->List(0);
        clickItem(dlg.List2, moved);
        ASSERT_TRUE(dlg.Command1[0]->isEnabled());
        EXPECT_USER_CLICK(dlg.Command1[0]);
        EXPECT_EQ(listItems(dlg.List1), QStringList{moved});
        EXPECT_FALSE(listItems(dlg.List2).contains(moved));
        // A moved room takes the type of the page being shown, here 1.
        EXPECT_EQ(gNaikanTexIndex[InTextureForm::SearchRoomName(moved)], 1);
        addSet(dlg, QStringLiteral("和風"));
        EXPECT_EQ(gNaikanTexSetName, QStringLiteral("和風"));
        EXPECT_EQ(dlg.Combo1->currentText(), QStringLiteral("和風"));
        // Copied after the set was saved, so these values are what the file should hold.
        sets = gNaikanTexSets;
        for (int i = 0; i < gNaikanTexCount; ++i) {
            names << gNaikanTexName[i];
            types << gNaikanTexIndex[i];
        }
        EXPECT_USER_CLICK(dlg.SSCommand1[0]);
    });
    EXPECT_EQ(gTDFaceCount, 0);
    const QString file = userSetFolder() + QStringLiteral("/和風.ini");
    ASSERT_TRUE(QFile::exists(file));
    // Other INI readers see the name with its comma and the type after the last one.
    EXPECT_EQ(runTool(QStringLiteral("python3"),
                      {QStringLiteral("-c"),
                       QStringLiteral("import configparser,sys;c=configparser.ConfigParser(interpolation=None);"
                                      "c.read(sys.argv[1],encoding='cp932');print(c['ROOMS']['ROOM1'])"),
                       file}),
              QStringLiteral("書斎,北,2"));

    // Cleared so that whatever is found after loading can only have come from the file.
    gNaikanTexSets = {};
    gNaikanTexCount = 0;
    gNaikanTexName.redim(0);
    NaikanModule::LoadInteriorRoomTextures(QStringLiteral("和風"));
    for (int t = 0; t < kNaikanSetCount; ++t)
        for (int slot = 0; slot < kNaikanSlotCount; ++slot)
            EXPECT_EQ(gNaikanTexSets[t][slot], sets[t][slot]);
    // Must hold before the loop, which indexes the saved lists by the table's count.
    ASSERT_EQ(gNaikanTexCount, names.size());
    for (int i = 0; i < gNaikanTexCount; ++i) {
        EXPECT_EQ(gNaikanTexName[i], names[i]);
        EXPECT_EQ(gNaikanTexIndex[i], types[i]);
    }
}

TEST_F(InTextureTest, ChoosingASetLoadsItAndRecordsItAsCurrent)
{
    // The lambda leaves the dialog open, so run() presses Cancel; the set file saved by then stays
    // and is listed in the next run.
    run([&](InTextureForm& dlg) { addSet(dlg, QStringLiteral("標準")); });
    // Makes the second set differ from the first: "標準" holds the wall picture from SetUp and "別"
    // gets other.jpg, so loading the right file shows in this slot.
    gNaikanTexSets[1][1] = QStringLiteral("other.jpg");
    run([&](InTextureForm& dlg) {
        addSet(dlg, QStringLiteral("別"));
        ASSERT_EQ(dlg.Combo1->ListCount(), 2);
        chooseSet(dlg, QStringLiteral("標準"));
        EXPECT_EQ(gNaikanTexSetName, QStringLiteral("標準"));
        EXPECT_EQ(gNaikanTexSets[1][1], QStringLiteral("内観\\和室_壁.jpg"));
        EXPECT_EQ(dlg.Label1[1]->Caption(), QStringLiteral("内観\\和室_壁.jpg"));
        EXPECT_USER_CLICK(dlg.SSCommand1[0]);
    });
    // Read from the settings file, not from the global, with an empty default so that a missing
    // entry fails.
    EXPECT_EQ(CommonModule::GetIniString(QStringLiteral("INIT"), QStringLiteral("NAME"), QString(),
                                         NaikanModule::InteriorSelectorPath()),
              QStringLiteral("標準"));
}

TEST_F(InTextureTest, CancelPutsTheTablesBack)
{
    const auto sets = gNaikanTexSets;
    run([&](InTextureForm& dlg) {
        clickItem(dlg.List2, dlg.List2->List(0));
        EXPECT_USER_CLICK(dlg.Command1[0]);
        // Changed behind the dialog's back: Cancel has to restore the whole table, not just undo
        // the user's clicks.
        gNaikanTexSets[1][0] = QStringLiteral("changed.jpg");
        // "<< 追加" closed without OK saves nothing.
        addSet(dlg, QStringLiteral("x"), false);
        EXPECT_FALSE(QFile::exists(setFolder() + QStringLiteral("/x.ini")));
        EXPECT_FALSE(QFile::exists(userSetFolder() + QStringLiteral("/x.ini")));
        EXPECT_USER_CLICK(dlg.SSCommand1[1]);
    });
    EXPECT_EQ(gNaikanTexSets, sets);
    // The names the dialog appended from the database must be gone too, which leaves the single
    // room from SetUp.
    ASSERT_EQ(gNaikanTexCount, 1);
    EXPECT_EQ(gNaikanTexName[0], QStringLiteral("書斎,北"));
    EXPECT_TRUE(gNaikanTexSetName.isEmpty());
}

TEST_F(InTextureTest, ANameThatWouldLeaveTheSetFolderIsRefused)
{
    run([&](InTextureForm& dlg) {
        typeName(dlg, QStringLiteral("..\\x"));
        EXPECT_USER_CLICK(dlg.SSCommand3);
        EXPECT_EQ(ui->msgBoxPrompts().last(), QStringLiteral("半角の\\/.<>*?|;:\"とスペースは使用できません。"));
        // A good new name typed in and confirmed makes a set of that name.
        typeName(dlg, QStringLiteral("新規"));
        // The answer is queued first because the message box comes up during the click that
        // follows.
        ui->pushMsgBoxAnswer(vb::vbYes);
        EXPECT_USER_CLICK(dlg.SSCommand3);
        EXPECT_EQ(ui->msgBoxPrompts().last(), QStringLiteral("「新規」に上書き保存します。"));
    });
    // An exact list: the refused name left no file and the good one made exactly one.
    EXPECT_EQ(QDir(userSetFolder()).entryList(QDir::Files), QStringList{QStringLiteral("新規.ini")});
    EXPECT_TRUE(QDir(setFolder()).entryList(QDir::Files).isEmpty());
    // This is where "..\x" would end up, one level above the set folder; the next check does the
    // same for the user's folder.
    EXPECT_FALSE(QFile::exists(gDataFolder + QStringLiteral("/テクスチャ設定/x.ini")));
    EXPECT_FALSE(QFile::exists(platform::userDataFolderPath() + QStringLiteral("/テクスチャ設定/x.ini")));
}

TEST_F(InTextureTest, TheShippedSetShowsAPictureForEveryPart)
{
    // The set and its pictures as they ship: the text folder is the data folder.
    const QString shipped = QStringLiteral(VOZUR_SOURCE_DIR "/data");
    // Only the set file is copied. QFile::copy does not overwrite, so this also requires that no
    // such file was there.
    ASSERT_TRUE(QFile::copy(shipped + QStringLiteral("/テクスチャ設定/内観/標準.ini"),
                            setFolder() + QStringLiteral("/標準.ini")));
    const QString savedText = gTextFolder;
    gTextFolder = shipped;
    run([&](InTextureForm& dlg) {
        chooseSet(dlg, QStringLiteral("標準"));
        // A failure here leaves only the lambda, so the text folder is still restored at the end
        // of the test.
        ASSERT_EQ(gNaikanTexSetName, QStringLiteral("標準"));
        const QStringList rooms = {QStringLiteral("和室"), QStringLiteral("洋室"), QStringLiteral("浴室"),
                                   QStringLiteral("通路"), QStringLiteral("玄関"), QStringLiteral("その他の部屋")};
        for (const QString& room : rooms) {
            selectTab(dlg, room);
            // Five parts on each of six pages make 30 pictures, and a failure names the room, the
            // slot and the file.
            for (int slot = 0; slot < 5; ++slot)
                EXPECT_FALSE(dlg.Image2[size_t(slot)]->Picture().isNull())
                    << room.toStdString() << " slot " << slot << ": " << dlg.Label1[size_t(slot)]->Caption().toStdString();
        }
        selectTab(dlg, QStringLiteral("その他（部屋以外）"));
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(dlg.Image3[size_t(i)]->Picture().isNull()) << dlg.Label3[size_t(i)]->Caption().toStdString();
        EXPECT_USER_CLICK(dlg.SSCommand1[1]);
    });
    // The folder is a global that later tests use as well.
    gTextFolder = savedText;
}

// On an install whose set folder must stay as shipped, a set added by the
// user goes to the user's copy, is listed beside the installed one, opens,
// and a deleted user set goes while the installed one cannot be deleted.
TEST_F(InTextureTest, ASetAddedOnAReadOnlyInstallGoesToTheUsersCopyIsListedAndOpens)
{
    const QString shipped = QStringLiteral(VOZUR_SOURCE_DIR "/data");
    ASSERT_TRUE(QFile::copy(shipped + QStringLiteral("/テクスチャ設定/内観/標準.ini"),
                            setFolder() + QStringLiteral("/標準.ini")));
    // Kept to show at the end that the installed file was not rewritten, not just that it still
    // exists.
    const QByteArray installed = readBytes(setFolder() + QStringLiteral("/標準.ini"));
    QStringList listed;
    // The user's set is saved with this name, so the slot tells which of the two files was opened.
    gNaikanTexSets[1][1] = QStringLiteral("mine.jpg");
    run([&](InTextureForm& dlg) {
        addSet(dlg, QStringLiteral("和風"));
        EXPECT_EQ(comboItems(dlg.Combo1), (QStringList{QStringLiteral("和風"), QStringLiteral("標準")}));
        // The add dialog lists both folders; the installed set is not deleted.
        QTimer::singleShot(0, [&] {
            modalguard::answerActiveModal([&] {
                FileSelectForm* f = FileSelectForm::existing();
                ASSERT_TRUE(f && f->isVisible());
                for (int i = 0; i < f->List1->ListCount(); ++i)
                    listed << f->List1->List(i);
                clickItem(f->List1, QStringLiteral("標準"));
                // Agrees to the deletion in advance, so the set survives because the program
                // refuses and not because the user said no.
                ui->pushMsgBoxAnswer(vb::vbYes);
                EXPECT_USER_CLICK(f->Command2);
                // Both sets are still listed after the attempt.
                EXPECT_EQ(f->List1->ListCount(), 2);
                EXPECT_USER_CLICK(f->Command1[1]);
            }, false);
        });
        EXPECT_USER_CLICK(dlg.SSCommand2);
        chooseSet(dlg, QStringLiteral("標準"));
        EXPECT_NE(gNaikanTexSets[1][1], QStringLiteral("mine.jpg"));
        chooseSet(dlg, QStringLiteral("和風"));
        EXPECT_EQ(gNaikanTexSets[1][1], QStringLiteral("mine.jpg")) << "the user's set opens";
        EXPECT_USER_CLICK(dlg.SSCommand1[1]);
    });
    // Compared after the run because the list was gathered inside the nested dialog.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("和風"), QStringLiteral("標準")}));
    EXPECT_TRUE(ui->msgBoxPrompts().last().contains(QStringLiteral("削除できません"))) << ui->msgBoxPrompts().join(u'\n').toStdString();
    EXPECT_TRUE(QFile::exists(userSetFolder() + QStringLiteral("/和風.ini")));
    EXPECT_EQ(QDir(setFolder()).entryList(QDir::Files), QStringList{QStringLiteral("標準.ini")});
    EXPECT_EQ(readBytes(setFolder() + QStringLiteral("/標準.ini")), installed);
}

} // namespace
