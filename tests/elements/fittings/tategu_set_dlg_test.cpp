// The fitting attribute dialog on a private estimate database, driven as a
// user drives it.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/app_globals.h"
#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/fittings/tategu_set_dlg.h"
#include "estimate/modal_answer.h"
#include "plan/model/design_outline.h"
#include "estimate_db.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/file_io.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "program/program_globals.h"
#include "platform/draw/picturebox.h"
#include "platform/io/ini.h"
#include "platform/io/registry.h"
#include "platform/io/user_data.h"
#include "platform/sys/database.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/menu.h"
#include "support/colour_mean.h"
#include "support/control_input.h"
#include "support/menu_input.h"
#include "support/modal_guard.h"
#include "support/user_input.h"
#include "textures/texture_select_form.h"

namespace {

// Clicks the item with the caption in the popup menu that opens next.
void clickInNextPopup(const QString& caption)
{
    QTimer::singleShot(0, [caption] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* a : menu->actions())
            if (a->text() == caption) {
                const QString why = userinput::click(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                if (!why.isEmpty()) {
                    ADD_FAILURE() << why.toStdString();
                    menu->close();
                }
                return;
            }
        menu->close();
    });
}

// Clicks an option button on its round mark.
void clickOption(platform::SSOption& o)
{
    EXPECT_EQ(userinput::click(&o, Qt::LeftButton, {}, QPoint(6, o.height() / 2)).toStdString(), "");
}

class TateguSetDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        savedData = gDataFolder;
        gDataFolder = dir.filePath(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(gDataFolder + QStringLiteral("/外構部品")));
        gMasterDBPath = gDataFolder + QStringLiteral("/qs_Engine3.mfl");
        ASSERT_TRUE(MakeEstimateDb(gMasterDBPath));
        vb::DeleteSetting(QStringLiteral("TAMRIX2"), QStringLiteral("TateguZokusei"));
        vb::DeleteSetting(QStringLiteral("TAMRIXPRO"), QStringLiteral("Heimen"));
    }
    void TearDown() override
    {
        TateguSetDlg::unload();
        QCoreApplication::processEvents();
        vb::DeleteSetting(QStringLiteral("TAMRIX2"), QStringLiteral("TateguZokusei"));
        vb::DeleteSetting(QStringLiteral("TAMRIXPRO"), QStringLiteral("Heimen"));
        gMasterDBPath.clear();
        gDataFolder = savedData;
    }
    TateguSetDlg& openDialog()
    {
        TateguSetDlg& d = TateguSetDlg::instance();
        d.show();
        d.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        return d;
    }
    // What sqlite holds, read through a connection of the test's own.
    QVariant scalar(const QString& sql, const QVariantList& params = {})
    {
        platform::Database db;
        EXPECT_TRUE(db.open(gMasterDBPath, QStringLiteral("tategu-set-check")));
        return db.scalar(sql, params);
    }
    QString picture(int type)
    {
        return scalar(QStringLiteral("SELECT \"画像\" FROM \"建具リスト\" WHERE \"建具種別ID\" = ?"), {type}).toString();
    }
    int rowCount() { return scalar(QStringLiteral("SELECT COUNT(*) FROM \"建具リスト\"")).toInt(); }
    bool tempTableExists()
    {
        platform::Database db;
        EXPECT_TRUE(db.open(gMasterDBPath, QStringLiteral("tategu-set-check")));
        return db.hasTable(QStringLiteral("Temp建具リスト"));
    }
    void clickNode(TateguSetDlg& d, const QString& key)
    {
        platform::Node& n = d.TateguTree->Nodes(key);
        QTreeWidget* w = d.TateguTree->treeWidget();
        w->scrollToItem(n.item());
        EXPECT_EQ(userinput::click(w->viewport(), Qt::LeftButton, {}, w->visualItemRect(n.item()).center()).toStdString(),
                  "");
    }
    // Picks a 3D part through the pop-up menu and the file box.
    void choosePart(TateguSetDlg& d, const QString& file)
    {
        platform::FileDialogResult r;
        r.accepted = true;
        r.fileName = file;
        ui->pushFileAnswer(r);
        clickInNextPopup(QStringLiteral("３次元部品"));
        EXPECT_USER_CLICK(d.cmdChange);
    }
    void typeArea(TateguSetDlg& d, const QString& text)
    {
        EXPECT_USER_TAB(d.SSTab1, 1);
        QLineEdit* e = d.AreaText->lineEdit();
        EXPECT_USER_CLICK(e);
        QApplication::processEvents();
        EXPECT_EQ(userinput::selectText(e).toStdString(), "");
        QTest::keyClicks(e, text);
        // Leaving the box checks what was typed.
        EXPECT_USER_KEY_TO(e, Qt::Key_Tab);
        QApplication::processEvents();
    }
    QString savedKosyou()
    {
        return vb::GetSetting(QStringLiteral("TAMRIXPRO"), QStringLiteral("Heimen"), QStringLiteral("TateguKosyou"),
                              QStringLiteral("<none>"));
    }

    QTemporaryDir dir;
    QString savedData;
    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
};

TEST_F(TateguSetDialog, TheTreeListsTheTypesInDisplayOrderWithTheFirstTypeShown)
{
    TateguSetDlg& d = openDialog();
    EXPECT_EQ(d.Caption(), QStringLiteral("建具属性設定"));
    ASSERT_GT(d.TateguTree->NodeCount(), 10);
    EXPECT_EQ(d.TateguTree->Nodes(1).Key(), QStringLiteral("A1"));
    EXPECT_EQ(d.TateguTree->SelectedItem()->Key(), QStringLiteral("A1"));
    EXPECT_EQ(d.lblName->Caption(), QStringLiteral("引違いサッシ一枚"));
    EXPECT_TRUE(tempTableExists());
    EXPECT_FALSE(d.cmdApply->isEnabled());
    EXPECT_EQ(d.AreaText->Text(), QStringLiteral("0.00"));
    EXPECT_TRUE(d.SSOption1(0).Value());
}

TEST_F(TateguSetDialog, APartInsideTheDataFolderIsStoredRelativeAndOkCommitsIt)
{
    TateguSetDlg& d = openDialog();
    clickNode(d, QStringLiteral("A2"));
    EXPECT_EQ(d.lblName->Caption(), QStringLiteral("引違いサッシ二枚"));
    choosePart(d, gDataFolder + QStringLiteral("/外構部品/窓.tdd"));
    EXPECT_TRUE(d.cmdApply->isEnabled());
    EXPECT_EQ(picture(2), QString());   // not before OK
    clickNode(d, QStringLiteral("A3"));
    choosePart(d, QStringLiteral("/elsewhere/扉.tdd"));
    EXPECT_USER_CLICK(d.cmdOK);
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(d.Cancel());
    EXPECT_EQ(picture(2), QStringLiteral("外構部品/窓.tdd"));
    EXPECT_EQ(picture(3), QStringLiteral("/elsewhere/扉.tdd"));
    // A picture change alone leaves the user settings alone.
    EXPECT_EQ(savedKosyou(), QStringLiteral("<none>"));
    TateguSetDlg::unload();
    QCoreApplication::processEvents();
    EXPECT_FALSE(tempTableExists());
}

TEST_F(TateguSetDialog, CancelWritesNothing)
{
    TateguSetDlg& d = openDialog();
    clickNode(d, QStringLiteral("A2"));
    choosePart(d, gDataFolder + QStringLiteral("/外構部品/窓.tdd"));
    EXPECT_USER_TAB(d.SSTab1, 1);
    clickOption(d.SSOption1(1));
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(d.Cancel());
    EXPECT_EQ(picture(2), QString());
    EXPECT_EQ(savedKosyou(), QStringLiteral("<none>"));
    TateguSetDlg::unload();
    QCoreApplication::processEvents();
    EXPECT_FALSE(tempTableExists());
}

TEST_F(TateguSetDialog, ThresholdTextIsCheckedWhenLeft)
{
    const struct {
        const char* typed;
        const char* shown;
        int warnings;
    } cases[] = {{"1.5", "1.50", 0}, {"-1", "0.00", 1}, {"abc", "0.00", 1}, {"0", "0.00", 0}};
    TateguSetDlg& d = openDialog();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ui->calls.clear();
        d.AreaText->setText(QStringLiteral("0.00"));
        typeArea(d, QString::fromUtf8(c.typed));
        EXPECT_EQ(d.AreaText->Text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), c.warnings);
        if (c.warnings)
            EXPECT_EQ(ui->msgBoxPrompts().value(0), QStringLiteral("不正な値が入力されました。"));
    }
}

TEST_F(TateguSetDialog, SettingsAreWrittenOnlyWhenModified)
{
    {
        TateguSetDlg& d = openDialog();
        EXPECT_USER_CLICK(d.cmdOK);
        EXPECT_FALSE(d.Cancel());
        EXPECT_EQ(savedKosyou(), QStringLiteral("<none>"));
        TateguSetDlg::unload();
        QCoreApplication::processEvents();
    }
    TateguSetDlg& d = openDialog();
    typeArea(d, QStringLiteral("2.5"));
    clickOption(d.SSOption1(1));
    EXPECT_TRUE(d.SSOption1(1).Value());
    EXPECT_TRUE(d.cmdApply->isEnabled());
    EXPECT_USER_CLICK(d.cmdOK);
    EXPECT_EQ(savedKosyou(), QStringLiteral("1"));
    EXPECT_EQ(vb::GetSetting(QStringLiteral("Tamrix2"), QStringLiteral("TateguZokusei"),
                             QStringLiteral("KetujoMenseki")),
              QStringLiteral("2.50"));
    EXPECT_FLOAT_EQ(d.ThresholdArea(), 2.5f);
}

TEST_F(TateguSetDialog, AStoredNonNumericCallNameSettingSelectsPerimeterOnly)
{
    vb::SaveSetting(QStringLiteral("TAMRIXPRO"), QStringLiteral("Heimen"), QStringLiteral("TateguKosyou"),
                    QStringLiteral("x"));
    vb::SaveSetting(QStringLiteral("TAMRIX2"), QStringLiteral("TateguZokusei"), QStringLiteral("KetujoMenseki"),
                    QStringLiteral("3.25"));
    TateguSetDlg& d = openDialog();
    EXPECT_TRUE(d.SSOption1(0).Value());
    EXPECT_EQ(d.AreaText->Text(), QStringLiteral("3.25"));
    // Loading the stored text is no edit.
    EXPECT_FALSE(d.cmdApply->isEnabled());
    EXPECT_FALSE(d.cmdDefault->isEnabled());
}

TEST_F(TateguSetDialog, ACommitFailingMidwayLeavesTheListWhole)
{
    {
        platform::Database db;
        ASSERT_TRUE(db.open(gMasterDBPath, QStringLiteral("tategu-set-trigger")));
        ASSERT_TRUE(db.execute(QStringLiteral(
            "CREATE TRIGGER refuse3 BEFORE INSERT ON \"建具リスト\" WHEN NEW.\"建具種別ID\" = 3 "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    }
    const int before = rowCount();
    TateguSetDlg& d = openDialog();
    clickNode(d, QStringLiteral("A2"));
    choosePart(d, gDataFolder + QStringLiteral("/外構部品/窓.tdd"));
    EXPECT_USER_CLICK(d.cmdOK);
    EXPECT_TRUE(d.Cancel());
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(rowCount(), before);
    EXPECT_EQ(picture(2), QString());
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 1);
}

TEST_F(TateguSetDialog, APictureThatIsMissingOrUnsetSaysSoInTheBox)
{
    TateguSetDlg& d = openDialog();
    // Unset: the box shows text only, so it is not blank.
    const QImage unset = d.ttgPicture->Image().copy();
    clickNode(d, QStringLiteral("A2"));
    choosePart(d, QStringLiteral("/nowhere/なし.tdd"));
    const QImage missing = d.ttgPicture->Image().copy();
    EXPECT_NE(unset, missing);
    auto hasInk = [](const QImage& img) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    EXPECT_TRUE(hasInk(unset));
    EXPECT_TRUE(hasInk(missing));
}

// The longest unbroken run of dark pixels in one row and in one column of
// the picture box, as fractions of its width and height.
std::pair<double, double> longestLines(const QImage& img)
{
    auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
    int across = 0, down = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0, run = 0; x < img.width(); ++x)
            across = std::max(across, run = dark(x, y) ? run + 1 : 0);
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0, run = 0; y < img.height(); ++y)
            down = std::max(down, run = dark(x, y) ? run + 1 : 0);
    return {double(across) / img.width(), double(down) / img.height()};
}

// Every door and window model that ships shows its figure (not "行方不明");
// a figure in the user's copy of the data folder is shown before the
// installed one.
TEST_F(TateguSetDialog, AShippedFittingModelShowsItsFigureTheUsersFirst)
{
    const QDir shipped(QStringLiteral(VOZUR_SOURCE_DIR "/data/建具"));
    const QStringList models = shipped.entryList({QStringLiteral("*.tdd")}, QDir::Files);
    ASSERT_FALSE(models.isEmpty());
    ASSERT_TRUE(QDir().mkpath(gDataFolder + QStringLiteral("/建具")));
    for (const QString& f : shipped.entryList({QStringLiteral("*.tdd"), QStringLiteral("*.qsp")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(shipped.filePath(f), gDataFolder + QStringLiteral("/建具/") + f));

    TateguSetDlg& d = openDialog();
    clickNode(d, QStringLiteral("A2"));
    for (const QString& model : models) {
        SCOPED_TRACE(model.toStdString());
        choosePart(d, gDataFolder + QStringLiteral("/建具/") + model);
        const auto [across, down] = longestLines(d.ttgPicture->Image());
        // A frame drawn to fit the box has a side over most of its width
        // or height; the words "行方不明" have none.
        EXPECT_GT(std::max(across, down), 0.6) << across << " " << down;
    }

    // The door figure is tall: no line runs across the box. The user's own
    // figure of the door, one line across, is the one shown.
    choosePart(d, gDataFolder + QStringLiteral("/建具/片開ドア.tdd"));
    EXPECT_LT(longestLines(d.ttgPicture->Image()).first, 0.5);
    const QString own = platform::userDataFolderPath() + QStringLiteral("/建具/片開ドア.qsp");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(own).path()));
    {
        QFile f(own);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\"infon\",1\r\n\"scale\",1\r\n\"infos\",1\r\n\"name\",\"p\"\r\n\"xline\",1\r\n"
                "1000,2000,3000,2000,0,0,0\r\n\"rrend\",1\r\n\"ln\",0,0,0\r\n\"end\",0\r\n");
    }
    clickNode(d, QStringLiteral("A3"));
    choosePart(d, gDataFolder + QStringLiteral("/建具/片開ドア.tdd"));
    const auto [across, down] = longestLines(d.ttgPicture->Image());
    QFile::remove(own);
    EXPECT_GT(across, 0.8);
    EXPECT_LT(down, 0.2);
}

// A texture chosen for a fitting type is shown made smaller into the box:
// its pixels averaged, not their bits mixed into colours it never had.
TEST_F(TateguSetDialog, AChosenTextureIsShownInItsOwnColours)
{
    // Two strong colours, each pixel the other from its neighbours.
    ASSERT_TRUE(QDir().mkpath(gDataFolder + QStringLiteral("/建具")));
    QImage paint(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < paint.height(); ++y)
        for (int x = 0; x < paint.width(); ++x)
            paint.setPixel(x, y, (x + y) % 2 ? qRgb(230, 200, 60) : qRgb(60, 120, 230));
    ASSERT_TRUE(paint.save(gDataFolder + QStringLiteral("/建具/paint.bmp"), "BMP"));
    struct Folders {
        QString text = gTextFolder, temp = gTempFolder;
        ~Folders()
        {
            gTextFolder = text;
            gTempFolder = temp;
        }
    } folders;
    gTextFolder = gDataFolder;
    // The picker lists the fittings folder, made afresh with the texture in
    // a folder of the test's own.
    platform::WritePrivateProfileString(QStringLiteral("TextureFolder"), QStringLiteral("Folder1"),
                                        QStringLiteral("建具"), gDataFolder + QStringLiteral("/heimen.ini"));
    gTempFolder = dir.filePath(QStringLiteral("temp"));
    ASSERT_TRUE(QDir().mkpath(gTempFolder));

    TateguSetDlg& d = openDialog();
    clickNode(d, QStringLiteral("A2"));
    ModalAnswer<TextureSelectForm> picker({[](TextureSelectForm& t) {
        t.SetInitName(QStringLiteral("建具\\paint.bmp"));
        EXPECT_USER_CLICK(t.SSCommand1[0]);
    }});
    clickInNextPopup(QStringLiteral("テクスチャ"));
    EXPECT_USER_CLICK(d.cmdChange);
    ASSERT_EQ(picker.shown, 1);
    // The middle of the picture, centred in the box.
    const QImage box = d.ttgPicture->Image();
    const QPoint middle(box.width() / 2, box.height() / 2);
    const colourmean::Check m = colourmean::offTheMean(box, QRect(middle - QPoint(10, 10), middle + QPoint(10, 10)),
                                                       qRgb(145, 160, 145));
    EXPECT_EQ(m.off, 0) << "pixels off the mean 145,160,145 of " << m.checked << "; the first " << m.first.toStdString();
}

// The plan window's command, chosen from its menu: the dialog is answered by pressing OK, with
// or without choosing "全ての建具" first; the call-name labels of the
// drawing's fittings are recomputed only when that setting changed.
TEST_F(TateguSetDialog, PlanWindowRecomputesCallNamesOnlyWhenTheSettingChanged)
{
    const struct {
        bool chooseAll;
        const char* stored;
        int16_t nameDisplay;   // bit 0 is cleared by a recomputation of an opening
    } cases[] = {{false, "<none>", 1}, {true, "1", 0}};
    setPlanServices(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chooseAll);
        vb::DeleteSetting(QStringLiteral("TAMRIXPRO"), QStringLiteral("Heimen"));
        FileIOModule::InitDrawingData();
        const int16_t n = CommonETCModule::AddDrawLink(5);
        gDrawNode[n].Kind = ObjKind::Tategu;
        gDrawNode[n].RecIndex = FileIOModule::AllocTateguRec();
        gTateguRec[gDrawNode[n].RecIndex].TypeCode = 11;   // an opening: no call name
        gTateguRec[gDrawNode[n].RecIndex].NameDisplay = 1;
        VozurForm& form = VozurForm::instance();
        form.SetupMainMenus();
        int shown = 0;
        // Answers the dialog once it is on the screen.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TateguSetDlg* d = TateguSetDlg::existing();
            if (!d || !d->isVisible() || !d->inModalLoop())
                return;
            poll.stop();
            ++shown;
            EXPECT_USER_TAB(d->SSTab1, 1);
            if (c.chooseAll)
                clickOption(d->SSOption1(1));
            EXPECT_USER_CLICK(d->cmdOK);
        });
        poll.start();
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        ASSERT_EQ(userinput::chooseMenuItem(&form, form.mnu(QStringLiteral("mnuTateguProp")).action()), QString());
        QCoreApplication::processEvents();
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(savedKosyou(), QString::fromUtf8(c.stored));
        EXPECT_EQ(gTateguRec[gDrawNode[n].RecIndex].NameDisplay, c.nameDisplay);
        // The caller unloads the dialog, which drops the working copy.
        EXPECT_EQ(TateguSetDlg::existing(), nullptr);
        EXPECT_FALSE(tempTableExists());
        VozurForm::unload();
        QCoreApplication::processEvents();
    }
}

namespace {
// The file box shown for real; every call recorded as before.
class RealFileDialogs : public platform::RecordingUiHandler {
public:
    RealFileDialogs() { gui.showHeadless = true; }
    platform::FileDialogResult fileDialog(const platform::FileDialogRequest& req) override
    {
        RecordingUiHandler::fileDialog(req);
        return gui.fileDialog(req);
    }
    platform::GuiUiHandler gui;
};

QString canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }
} // namespace

// 建具属性 from the plan window's menu, 変更... and ３次元部品: the file box
// opens in the data folder's 建具 (the user's copy of it when there is one),
// not in the drawing's folder, so the part's name is all the user types; the
// part is kept by its name in the data folder.
TEST_F(TateguSetDialog, ThePartBoxOpensInTheFittingFolderOfTheData)
{
    const QDir shipped(QStringLiteral(VOZUR_SOURCE_DIR "/data/建具"));
    ASSERT_TRUE(QDir().mkpath(gDataFolder + QStringLiteral("/建具")));
    ASSERT_TRUE(QFile::copy(shipped.filePath(QStringLiteral("片開ドア.tdd")),
                            gDataFolder + QStringLiteral("/建具/片開ドア.tdd")));
    const QString own = platform::userDataFolderPath() + QStringLiteral("/建具");
    // The drawing's folder is the current one, as after opening a drawing.
    const QString drawings = dir.filePath(QStringLiteral("図面"));
    ASSERT_TRUE(QDir().mkpath(drawings));
    const QString savedCurrent = QDir::currentPath();
    QDir::setCurrent(drawings);
    scoped.reset();
    ui = std::make_shared<RealFileDialogs>();
    scoped = std::make_unique<platform::ScopedUiHandler>(ui);
    setPlanServices(nullptr);

    const struct {
        bool usersCopy;
        const char* typed;
    } cases[] = {{false, "片開ドア.tdd"}, {true, "自作ドア.tdd"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.usersCopy);
        const QString folder = c.usersCopy ? own : gDataFolder + QStringLiteral("/建具");
        if (c.usersCopy) {
            // The user's copy of the folder, with the part chosen before.
            ASSERT_TRUE(QDir().mkpath(own));
            for (const QString& name : {QStringLiteral("片開ドア.tdd"), QString::fromUtf8(c.typed)})
                ASSERT_TRUE(QFile::copy(shipped.filePath(QStringLiteral("片開ドア.tdd")),
                                        own + QLatin1Char('/') + name));
        }
        FileIOModule::InitDrawingData();
        VozurForm& form = VozurForm::instance();
        form.SetupMainMenus();
        QString shownFolder;
        // The file box: the part's name typed where it opened, or left by
        // its cancel button when it opened elsewhere. Both windows are
        // answered guarded: a failed check closes them at once.
        QTimer fileBox;
        fileBox.setInterval(10);
        QObject::connect(&fileBox, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            fileBox.stop();
            modalguard::answerModal(box, [&] {
                shownFolder = box->directory().absolutePath();
                if (canonical(shownFolder) != canonical(folder)) {
                    auto* buttons = box->findChild<QDialogButtonBox*>();
                    ASSERT_NE(buttons, nullptr);
                    EXPECT_USER_CLICK(buttons->button(QDialogButtonBox::Cancel));
                    return;
                }
                auto* edit = box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(edit, nullptr);
                EXPECT_USER_CLICK(edit);
                for (const QChar ch : QString::fromUtf8(c.typed))
                    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
                QTest::keyClick(edit, Qt::Key_Return);
            });
        });
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TateguSetDlg* d = TateguSetDlg::existing();
            if (!d || !d->isVisible() || !d->inModalLoop())
                return;
            poll.stop();
            modalguard::answerModal(d, [&] {
                fileBox.start();
                clickInNextPopup(QStringLiteral("３次元部品"));
                EXPECT_USER_CLICK(d->cmdChange);
                EXPECT_USER_CLICK(d->cmdOK);
            });
        });
        poll.start();
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        ASSERT_EQ(userinput::chooseMenuItem(&form, form.mnu(QStringLiteral("mnuTateguProp")).action()), QString());
        QCoreApplication::processEvents();
        EXPECT_EQ(canonical(shownFolder).toStdString(), canonical(folder).toStdString());
        EXPECT_EQ(picture(1), QStringLiteral("建具/") + QString::fromUtf8(c.typed));
        VozurForm::unload();
        QCoreApplication::processEvents();
    }
    QDir(own).removeRecursively();
    QDir::setCurrent(savedCurrent);
}

} // namespace
