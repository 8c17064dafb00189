// The exterior texture set dialog on a private data and text folder, driven
// as a user drives it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "support/control_input.h"
#include "support/item_input.h"
#include "support/user_input.h"
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTabBar>

#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "plan/model/exterior_textures.h"
#include "platform/io/ini.h"
#include "platform/io/user_data.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/vb/cp932.h"
#include "program/program_globals.h"
#include "program/settings_files.h"
#include "textures/set_texture_form.h"
#include "textures/texture_remove_msg_form.h"
#include "textures/net_texture_dlg_form.h"
#include "textures/texture_select_form.h"
#include "views/dialogs/file_select_form.h"
#include "browser_pick.h"
#include "support/when_shown.h"

namespace {

QByteArray setFile(const QStringList& paths)
{
    QByteArray out;
    for (const QString& s : paths)
        out += '"' + vb::toCp932(s) + "\"\r\n";
    return out;
}

class ExteriorTextureSets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        saved = {gDataFolder, gTextFolder, gTempFolder};
        gDataFolder = dir.filePath(QStringLiteral("data"));
        gTextFolder = dir.filePath(QStringLiteral("text"));
        gTempFolder = dir.filePath(QStringLiteral("tmp"));
        for (const QString& f : {gDataFolder + QStringLiteral("/テクスチャ設定/外観"), gTextFolder + QStringLiteral("/外観"),
                                 gTempFolder})
            ASSERT_TRUE(QDir().mkpath(f));
        platform::WritePrivateProfileString(QStringLiteral("TextureFolder"), QStringLiteral("Folder1"),
                                            QStringLiteral("外観"), gDataFolder + QStringLiteral("/heimen.ini"));
        for (int i = 0; i < 31; ++i) {
            defaults << QStringLiteral("外観\\d%1.bmp").arg(i);
            QImage img(4, 4, QImage::Format_RGB32);
            img.fill(QColor(i * 8, 0, 0));
            ASSERT_TRUE(img.save(gTextFolder + QStringLiteral("/外観/d%1.bmp").arg(i)));
        }
        write(QStringLiteral("default.dat"), setFile(defaults));
        // A short set: slots past its end stay empty, slot 30 takes slot 27's.
        write(QStringLiteral("short.dat"), setFile({QStringLiteral("外観\\d5.bmp"), QString()}));
        write(QStringLiteral("old.v2.dat"), setFile({QStringLiteral("外観\\d6.bmp")}));
        CommonETCModule::LoadExteriorTextureSet(QString());
        TDMarkModule::ClearMarks();
        gTDFaceCount = 99;
    }
    void TearDown() override
    {
        SetTextureForm::unload();
        TextureSelectForm::unload();
        TextureRemoveMsgForm::unload();
        FileSelectForm::unload();
        QCoreApplication::processEvents();
        TDMarkModule::ClearMarks();
        gDataFolder = saved[0];
        gTextFolder = saved[1];
        gTempFolder = saved[2];
    }
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(gDataFolder + QStringLiteral("/テクスチャ設定/外観/") + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The user's saved set: saves go to the user's copy.
    QByteArray read(const QString& name)
    {
        QFile f(platform::userDataFolderPath() + QStringLiteral("/テクスチャ設定/外観/") + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList table()
    {
        QStringList t;
        for (int i = 0; i < 31; ++i)
            t << gTextureTable[i];
        return t;
    }
    SetTextureForm& open()
    {
        SetTextureForm& f = SetTextureForm::instance();
        f.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
        return f;
    }
    // Clicks the page tab `tab` (1-based) where it shows on the window.
    static void clickTab(SetTextureForm& f, int tab)
    {
        EXPECT_USER_TAB(f.TabStrip1->tabBar(), tab - 1);
    }
    // Clicks the tabs until the picker's page shows, then the picker with the button.
    void clickSlot(SetTextureForm& f, int slot, Qt::MouseButton button = Qt::LeftButton)
    {
        for (int t = 1; t <= f.TabStrip1->TabCount(); ++t) {
            clickTab(f, t);
            if (f.Label1[slot]->isVisible())
                break;
        }
        ASSERT_TRUE(f.Label1[slot]->isVisible());
        EXPECT_EQ(userinput::click(f.Label1[slot], button).toStdString(), "") << "picker " << slot;
    }
    // Opens the set list by its arrow and clicks the set's line in it.
    void chooseSet(SetTextureForm& f, const QString& name)
    {
        const int i = f.Combo1->findText(name);
        ASSERT_GE(i, 0);
        EXPECT_EQ(userinput::chooseComboRow(f.Combo1, i).toStdString(), "");
        EXPECT_EQ(f.Combo1->currentIndex(), i);
    }

    QTemporaryDir dir;
    QStringList saved, defaults;
    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
};

TEST_F(ExteriorTextureSets, ShowsEverySlotAndListsTheSetsUpToTheirFirstDot)
{
    SetTextureForm& f = open();
    for (int i = 0; i < 31; ++i) {
        EXPECT_EQ(f.Label1[i]->Caption(), defaults[i]);
        EXPECT_FALSE(f.Image2[i]->Picture().isNull()) << i;
    }
    QStringList sets;
    for (int i = 0; i < f.Combo1->ListCount(); ++i)
        sets << f.Combo1->List(i);
    sets.sort();
    EXPECT_EQ(sets, (QStringList{QStringLiteral("default"), QStringLiteral("old"), QStringLiteral("short")}));
    EXPECT_EQ(f.TabStrip1->TabCount(), 7);
    EXPECT_EQ(f.TabStrip1->Tabs(6).Caption(), QStringLiteral("建具"));
}

// A right-click empties the slot and the click that follows opens nothing;
// OK stores the empty slot, asks nothing without face marks and still
// forces the rebuild.
TEST_F(ExteriorTextureSets, RightClickEmptiesASlotAndOkStoresIt)
{
    SetTextureForm& f = open();
    f.Combo1->setText(QStringLiteral("mine"));
    clickSlot(f, 3, Qt::RightButton);
    EXPECT_EQ(f.Label1[3]->Caption(), QString());
    EXPECT_TRUE(f.Image2[3]->Picture().isNull());
    EXPECT_EQ(TextureSelectForm::existing(), nullptr);
    EXPECT_USER_CLICK(f.SSCommand1[0]);
    QCoreApplication::processEvents();
    QStringList expected = defaults;
    expected[3].clear();
    EXPECT_EQ(table(), expected);
    EXPECT_EQ(gTDFaceCount, 0);
    EXPECT_EQ(TextureRemoveMsgForm::existing(), nullptr);
    // The choice is the user's: kept in the user's copy of the selector.
    EXPECT_EQ(platform::GetPrivateProfileString(QStringLiteral("INIT"), QStringLiteral("NAME"), QString(),
                                                DataFileToRead(QStringLiteral("テクスチャ設定/外観.ini"))),
              QStringLiteral("mine"));
    EXPECT_NE(DataFileToRead(QStringLiteral("テクスチャ設定/外観.ini")),
              gDataFolder + QStringLiteral("/テクスチャ設定/外観.ini"));
}

TEST_F(ExteriorTextureSets, ChoosingASetThenCancelRestoresTheTable)
{
    SetTextureForm& f = open();
    chooseSet(f, QStringLiteral("short"));
    QStringList loaded = QStringList(31, QString());
    loaded[0] = QStringLiteral("外観\\d5.bmp");
    EXPECT_EQ(table(), loaded) << "slots past the end stay empty; slot 30 takes slot 27's";
    EXPECT_EQ(f.Label1[0]->Caption(), loaded[0]);
    EXPECT_USER_CLICK(f.SSCommand1[1]);
    QCoreApplication::processEvents();
    EXPECT_EQ(table(), defaults);
    EXPECT_EQ(gTDFaceCount, 99);
}

// With recorded face changes OK asks; "いいえ" keeps them, "はい" drops
// them, and either way the model is rebuilt.
TEST_F(ExteriorTextureSets, OkWithFaceMarksAsksWhetherToDropThem)
{
    for (const bool yes : {false, true}) {
        TDMarkModule::ClearMarks();
        TDMarkModule::AllocMark();
        TDMarkModule::AllocMark();
        gTDFaceCount = 99;
        SetTextureForm& f = open();
        int16_t answer = -5;
        whenShown<TextureRemoveMsgForm>([&](TextureRemoveMsgForm& m) {
            EXPECT_EQ(m.Caption(), QStringLiteral("テクスチャ変更の解除"));
            EXPECT_USER_CLICK(m.Command1[yes ? 0 : 1]);
            answer = m.OK();
        });
        EXPECT_USER_CLICK(f.SSCommand1[0]);
        QCoreApplication::processEvents();
        EXPECT_EQ(answer, yes ? 1 : 0);
        EXPECT_EQ(gFaceMarkCount, yes ? 0 : 2);
        EXPECT_EQ(gTDFaceCount, 0);
    }
}

// A set is written as 31 quoted CR LF lines, an emptied slot as "".
TEST_F(ExteriorTextureSets, OverwriteWritesThirtyOneQuotedLines)
{
    SetTextureForm& f = open();
    clickSlot(f, 30, Qt::RightButton);
    f.Combo1->setText(QStringLiteral("mine"));
    ui->pushMsgBoxAnswer(vb::vbNo);
    EXPECT_USER_CLICK(f.SSCommand3);
    EXPECT_TRUE(read(QStringLiteral("mine.dat")).isEmpty());
    ui->pushMsgBoxAnswer(vb::vbYes);
    EXPECT_USER_CLICK(f.SSCommand3);
    ASSERT_EQ(ui->calls.size(), 2u);
    EXPECT_EQ(ui->calls[1].msgBox.prompt, QStringLiteral("「mine」に上書き保存します。"));
    QStringList expected = defaults;
    expected[30].clear();
    EXPECT_EQ(read(QStringLiteral("mine.dat")), setFile(expected));
    // A name that leaves the set folder writes nothing.
    f.Combo1->setText(QStringLiteral("../../escape"));
    ui->pushMsgBoxAnswer(vb::vbYes);
    EXPECT_USER_CLICK(f.SSCommand3);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("escape.dat"))));
}

// A set that cannot be written says so: here its name is taken by a folder.
TEST_F(ExteriorTextureSets, ASetThatCannotBeWrittenSaysSo)
{
    SetTextureForm& f = open();
    ASSERT_TRUE(QDir().mkpath(platform::userDataFolderPath() + QStringLiteral("/テクスチャ設定/外観/taken.dat")));
    f.Combo1->setText(QStringLiteral("taken"));
    ui->pushMsgBoxAnswer(vb::vbYes);
    EXPECT_USER_CLICK(f.SSCommand3);
    const QStringList prompts = ui->msgBoxPrompts();
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts[1].startsWith(QStringLiteral("「taken」を保存できませんでした。"))) << prompts[1].toStdString();
}

// "<< 追加" names the new set in the file list dialog; the list then selects
// it. A cancelled dialog writes nothing and keeps the typed name selected.
TEST_F(ExteriorTextureSets, AddNamesTheSetInTheFileListDialog)
{
    SetTextureForm& f = open();
    clickSlot(f, 4, Qt::RightButton);
    f.Combo1->setText(QStringLiteral("short"));
    QString title, typed;
    QStringList listed;
    whenShown<FileSelectForm>([&](FileSelectForm& d) {
        title = d.Title();
        typed = d.Text1->Text();
        for (int i = 0; i < d.List1->ListCount(); ++i)
            listed << d.List1->List(i);
        d.Text1->setText(QStringLiteral("洋風"));
        EXPECT_USER_CLICK(d.Command1[0]);
    });
    EXPECT_USER_CLICK(f.SSCommand2);
    EXPECT_EQ(title, QStringLiteral("外観用テクスチャ設定の追加"));
    EXPECT_TRUE(typed.isEmpty()) << "the proposal is not shown in the name box";
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("default"), QStringLiteral("old.v2"), QStringLiteral("short")}));
    QStringList expected = defaults;
    expected[4].clear();
    EXPECT_EQ(read(QStringLiteral("洋風.dat")), setFile(expected));
    EXPECT_EQ(f.Combo1->Text(), QStringLiteral("洋風"));
    EXPECT_EQ(FileSelectForm::existing(), nullptr);

    f.Combo1->setText(QStringLiteral("SHORT"));
    whenShown<FileSelectForm>([&](FileSelectForm& d) {
        d.Text1->setText(QStringLiteral("later"));
        EXPECT_USER_CLICK(d.Command1[1]);
    });
    EXPECT_USER_CLICK(f.SSCommand2);
    EXPECT_FALSE(QFile::exists(gDataFolder + QStringLiteral("/テクスチャ設定/外観/later.dat")));
    EXPECT_FALSE(QFile::exists(platform::userDataFolderPath() + QStringLiteral("/テクスチャ設定/外観/later.dat")));
    EXPECT_EQ(f.Combo1->Text(), QStringLiteral("short"));
}

// Clicking a picker opens the browser at the slot's picture; a confirmed
// picture replaces the slot.
TEST_F(ExteriorTextureSets, ClickingAPickerChoosesThroughTheBrowser)
{
    SetTextureForm& f = open();
    QString openedAt;
    whenShown<TextureSelectForm>([&](TextureSelectForm& b) {
        openedAt = b.Combo1->Text();
        pickInBrowser(b, QStringLiteral("外観\\d9.bmp"));
        EXPECT_USER_CLICK(b.SSCommand1[0]);
    });
    clickSlot(f, 22);
    EXPECT_EQ(openedAt, defaults[22]);
    EXPECT_EQ(f.Label1[22]->Caption(), QStringLiteral("外観\\d9.bmp"));
}

TEST(TexturePrompts, AnswerAndMessage)
{
    auto ui = std::make_shared<platform::RecordingUiHandler>();
    platform::ScopedUiHandler scoped(ui);
    NetTextureDlgForm& n = NetTextureDlgForm::instance();
    n.Message(QString());
    EXPECT_EQ(n.Label1->Caption(),
              QStringLiteral("「」が見つかりません。\r\n\r\nインターネットでダウンロードしますか？"));
    n.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&n));
    EXPECT_USER_CLICK(n.Command1[3]);
    EXPECT_EQ(n.Ret(), 3);
    EXPECT_FALSE(n.isVisible());
    NetTextureDlgForm::unload();
    QCoreApplication::processEvents();
}

} // namespace

namespace {

TEST_F(ExteriorTextureSets, EveryPickerOfEveryPageLiesInsideItsPageAndCanBeClicked)
{
    SetTextureForm& f = open();
    for (int tab = 1; tab <= f.TabStrip1->TabCount(); ++tab) {
        clickTab(f, tab);
        for (int slot = 0; slot < SetTextureForm::kSlots; ++slot) {
            QWidget* picker = f.Image2[slot];
            if (!picker->isVisible())
                continue;   // on another page
            SCOPED_TRACE(slot);
            EXPECT_TRUE(picker->parentWidget()->rect().contains(picker->geometry()));
            EXPECT_EQ(userinput::whyNotClickable(picker), QString());
            EXPECT_EQ(userinput::whyNotClickable(f.Label1[slot]), QString());
        }
    }
    EXPECT_EQ(userinput::whyNotClickable(f.SSCommand1[0]), QString());
}

TEST_F(ExteriorTextureSets, PartPagesTieEachPickerToItsPartOnTheIllustration)
{
    SetTextureForm& f = open();
    // Tab, slot, its dot on the picture, and a point of the picture with its colour.
    struct Case {
        int tab, page, slot;
        QPoint dot, inPicture;
        QColor colour;
    };
    const Case cases[] = {
        {1, 0, 0, {140, 178}, {230, 200}, QColor(107, 112, 120)},   // roof surface, on the slates
        {2, 1, 8, {130, 345}, {200, 350}, QColor(167, 165, 159)},   // foundation
        {6, 6, 29, {150, 250}, {100, 200}, QColor(156, 200, 236)},  // glass of the fitting
    };
    const QPoint origin(330, 4);
    const QColor line(192, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        clickTab(f, c.tab);
        ASSERT_TRUE(f.Frame3[c.page]->isVisible());
        const QImage page = f.Frame3[c.page]->grab().toImage();
        const QRect label = f.Label1[c.slot]->geometry();
        EXPECT_EQ(page.pixelColor(label.right() + 6, label.center().y()), line);
        EXPECT_EQ(page.pixelColor(origin + c.dot), line);
        EXPECT_EQ(page.pixelColor(origin + c.inPicture), c.colour);
    }
}

} // namespace

namespace {

// Every file of a folder tree with its bytes.
QMap<QString, QByteArray> snapshot(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        files.insert(path, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

} // namespace

// On a read-only install a set added by the user goes to the user's copy,
// is listed with the installed ones, and opens; a set of an installed name
// saved by the user is the one read from then on.
TEST_F(ExteriorTextureSets, ASetSavedOnAReadOnlyInstallGoesToTheUsersCopyIsListedAndOpens)
{
    const QString installed = gDataFolder + QStringLiteral("/テクスチャ設定/外観");
    const QMap<QString, QByteArray> before = snapshot(gDataFolder);
    ASSERT_EQ(::chmod(QFile::encodeName(installed).constData(), 0555), 0);
    struct Restore {
        QString path;
        ~Restore() { ::chmod(QFile::encodeName(path).constData(), 0755); }
    } restore{installed};

    SetTextureForm& f = open();
    clickSlot(f, 4, Qt::RightButton);
    QStringList listed;
    whenShown<FileSelectForm>([&](FileSelectForm& d) {
        d.Text1->setText(QStringLiteral("洋風"));
        EXPECT_USER_CLICK(d.Command1[0]);
    });
    EXPECT_USER_CLICK(f.SSCommand2);
    QStringList expected = defaults;
    expected[4].clear();
    EXPECT_EQ(read(QStringLiteral("洋風.dat")), setFile(expected));
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty()) << ui->msgBoxPrompts().join(u'\n').toStdString();
    QStringList sets;
    for (int i = 0; i < f.Combo1->ListCount(); ++i)
        sets << f.Combo1->List(i);
    sets.sort();
    EXPECT_EQ(sets, (QStringList{QStringLiteral("default"), QStringLiteral("old"), QStringLiteral("short"),
                                 QStringLiteral("洋風")}));
    EXPECT_EQ(f.Combo1->Text(), QStringLiteral("洋風"));

    // The next add lists both folders, the user's name once.
    f.Combo1->setText(QStringLiteral("short"));
    ui->pushMsgBoxAnswer(vb::vbYes);
    EXPECT_USER_CLICK(f.SSCommand3);   // overwrites "short" in the user's copy
    whenShown<FileSelectForm>([&](FileSelectForm& d) {
        for (int i = 0; i < d.List1->ListCount(); ++i)
            listed << d.List1->List(i);
        EXPECT_USER_CLICK(d.Command1[1]);
    });
    EXPECT_USER_CLICK(f.SSCommand2);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("default"), QStringLiteral("old.v2"), QStringLiteral("short"),
                                   QStringLiteral("洋風")}));

    CommonETCModule::LoadExteriorTextureSet(QStringLiteral("洋風"));
    EXPECT_EQ(table(), expected);
    CommonETCModule::LoadExteriorTextureSet(QStringLiteral("short"));
    EXPECT_EQ(table(), expected) << "the user's set of an installed name is the one read";
    EXPECT_EQ(snapshot(gDataFolder), before) << "the installed files stay as they were";
}
