// Options: the default room label font goes to the user's heimen.ini and,
// when asked, to every room; the tatami-count formula is checked before it is
// stored. The data folder's heimen.ini is shared and is never written.
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "canvas_input_fixture.h"

#include "plan/model/user_settings.h"
#include "platform/io/folders.h"
#include "platform/io/ini.h"
#include "platform/ui/menu.h"
#include "estimate/formula/expr_module.h"
#include "estimate/formula/keisan_form.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/vb/cp932.h"
#include "support/focus_input.h"
#include "support/japanese_locale.h"
#include "support/modal_guard.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

namespace {
class OptionSettingsTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        savedData = gDataFolder;
        savedFont = gRoomFont;
        savedExpr = gJyousuuExpr;
        gDataFolder = dir.path();
        gRoomFont.clear();
        QFile::remove(UserHeimenIniPath());
    }
    void TearDown() override
    {
        // Nothing of the user's choices lands in the shared data folder.
        EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/heimen.ini")));
        QFile::remove(UserHeimenIniPath());
        gDataFolder = savedData;
        gRoomFont = savedFont;
        gJyousuuExpr = savedExpr;
        CanvasInputTest::TearDown();
    }
    QString ini(const char* section, const char* key)
    {
        platform::clearProfileCache();
        return platform::GetPrivateProfileString(QString::fromLatin1(section), QString::fromLatin1(key),
                                                 QStringLiteral("<none>"),
                                                 platform::configFolderPath() + QStringLiteral("/heimen.ini"));
    }
    int16_t room(const QString& label)
    {
        const int16_t n = add(1, ObjKind::Room, 0, {{0, 0}, {1820, 0}, {1820, 1820}, {0, 1820}});
        gDrawNode[n].RecIndex = FileIOModule::AllocRoomRec(n);
        RoomRec& r = gRoomRec[gDrawNode[n].RecIndex];
        r.RoomName = QStringLiteral("洋室");
        r.LabelText = label;
        return n;
    }
    QString label(int16_t n) { return gRoomRec[gDrawNode[n].RecIndex].LabelText; }
    QTemporaryDir dir;
    QString savedData, savedFont, savedExpr;
};
} // namespace

namespace {
// Answers each showing of the formula editor in turn: what it showed is
// kept, the text is typed over the formula and OK (or ｷｬﾝｾﾙ) clicked. The
// first showing may run more steps of the user's first.
class EditorAnswers {
public:
    EditorAnswers(std::vector<std::pair<QString, bool>> steps, std::function<void(KeisanForm&)> first = {})
        : steps_(std::move(steps)), first_(std::move(first))
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    QStringList shown;

private:
    void poll()
    {
        KeisanForm* k = KeisanForm::existing();
        if (!k || !k->isVisible() || !k->inModalLoop() || (answered_ && answered_.data() == k))
            return;
        answered_ = k;
        shown << k->Text1->Text();
        const auto step = steps_.empty() ? std::make_pair(QString(), false) : steps_.front();
        if (!steps_.empty())
            steps_.erase(steps_.begin());
        if (first_) {
            first_(*k);
            first_ = {};
        } else if (!step.first.isEmpty()) {
            EXPECT_USER_CLICK_TO_TYPE(k->Text1);
            EXPECT_USER_TYPE_OVER(k->Text1, step.first);
        }
        EXPECT_USER_CLICK(&k->SSCommand3(step.second ? 0 : 1));
    }
    std::vector<std::pair<QString, bool>> steps_;
    std::function<void(KeisanForm&)> first_;
    QTimer timer_;
    QPointer<KeisanForm> answered_;
};
} // namespace

TEST_F(OptionSettingsTest, ANewRoomFontIsStoredAndAppliedToEveryRoomOnYes)
{
    const int16_t plain = room(QStringLiteral("洋室"));
    const int16_t coded = room(QStringLiteral("洋室") + QChar(1) + QStringLiteral("x,9,False,False,False,False,0"));
    platform::FontDialogResult chosen;
    chosen.accepted = true;
    chosen.fontName = QStringLiteral("ＭＳ 明朝");
    chosen.fontSize = 12;
    chosen.bold = true;
    chosen.color = 255;
    ui->pushFontAnswer(chosen);
    ui->pushMsgBoxAnswer(vb::vbYes);
    const int32_t stamp = gChangeStamp[StampTag::Room];
    chooseItem("mnuRoomFont");

    ASSERT_EQ(ui->count(platform::RecordingUiHandler::Kind::FontDialog), 1);
    // The dialog opened on the default: "ＭＳ Ｐゴシック", colour 0.
    EXPECT_EQ(ui->calls[0].fontDialog.fontName, QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(ui->calls[0].fontDialog.color, 0u);
    EXPECT_EQ(gRoomFont.split(QLatin1Char(',')).size(), 7);
    EXPECT_TRUE(gRoomFont.startsWith(QStringLiteral("ＭＳ 明朝,12,True,False,")));
    EXPECT_TRUE(gRoomFont.endsWith(QStringLiteral(",255")));
    EXPECT_EQ(ini("Default", "RoomFont"), gRoomFont);
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QStringLiteral("現図面のすべての部屋にこの設定を適用させますか？")});
    for (int16_t n : {plain, coded})
        EXPECT_TRUE(label(n).endsWith(QChar(1) + gRoomFont)) << label(n).toStdString();
    EXPECT_EQ(label(coded).count(QChar(1)), 1);
    EXPECT_NE(gChangeStamp[StampTag::Room], stamp);
}

TEST_F(OptionSettingsTest, AnUnchangedFontWritesNothingButStillAsks)
{
    const int16_t plain = room(QStringLiteral("洋室"));
    gRoomFont = QStringLiteral("ＭＳ 明朝,12,False,False,False,False,255");
    platform::FontDialogResult same;
    same.accepted = true;
    same.fontName = QStringLiteral("ＭＳ 明朝");
    same.fontSize = 12;
    same.color = 255;
    ui->pushFontAnswer(same);
    ui->pushMsgBoxAnswer(vb::vbNo);
    chooseItem("mnuRoomFont");
    EXPECT_EQ(ini("Default", "RoomFont"), QStringLiteral("<none>"));
    EXPECT_EQ(ui->msgBoxPrompts().size(), 1);
    EXPECT_EQ(label(plain), QStringLiteral("洋室"));

    // Yes applies the current default even though nothing changed.
    ui->pushFontAnswer(same);
    ui->pushMsgBoxAnswer(vb::vbYes);
    chooseItem("mnuRoomFont");
    EXPECT_EQ(ini("Default", "RoomFont"), QStringLiteral("<none>"));
    EXPECT_TRUE(label(plain).endsWith(QChar(1) + gRoomFont));
}

TEST_F(OptionSettingsTest, ACancelledFontDialogEndsQuietly)
{
    room(QStringLiteral("洋室"));
    ui->pushFontAnswer(platform::FontDialogResult{});
    chooseItem("mnuRoomFont");
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());
    EXPECT_TRUE(gRoomFont.isEmpty());
}

namespace {
// The font dialog shown for real; every call recorded as before.
class RealFontDialog : public platform::RecordingUiHandler {
public:
    RealFontDialog() { gui.showHeadless = true; }
    platform::FontDialogResult fontDialog(const platform::FontDialogRequest& req) override
    {
        RecordingUiHandler::fontDialog(req);
        return gui.fontDialog(req);
    }
    platform::GuiUiHandler gui;
};

// 部屋名フォントの初期値 chosen from the menu bar with no default set: the
// font dialog opens on the face that stands in for "ＭＳ Ｐゴシック" (as this
// machine lists it, in the locale's language), and OK on it keeps the
// Windows name.
void fontDialogStartsOnTheDefaultFace(std::shared_ptr<platform::RecordingUiHandler>& ui,
                                      std::unique_ptr<platform::ScopedUiHandler>& scoped,
                                      const std::function<void(const char*)>& chooseItem)
{
    QString expected;
    for (const QString& name : {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック")})
        if (QFontDatabase::families().contains(name))
            expected = name;
    ASSERT_FALSE(expected.isEmpty()) << QFontDatabase::families().join(u',').toStdString();
    scoped.reset();
    ui = std::make_shared<RealFontDialog>();
    scoped = std::make_unique<platform::ScopedUiHandler>(ui);

    QString shown;
    // The first modal window is answered guarded: any other window, or a
    // failed check, closes it at once.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        poll.stop();
        modalguard::answerModal(w, [&] {
            auto* d = qobject_cast<QFontDialog*>(w);
            ASSERT_NE(d, nullptr) << modalguard::nameOf(w);
            shown = d->currentFont().family();
            auto* buttons = d->findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            EXPECT_USER_CLICK(buttons->button(QDialogButtonBox::Ok));
        });
    });
    poll.start();
    chooseItem("mnuRoomFont");
    EXPECT_EQ(shown.toStdString(), expected.toStdString());
    // The face it opened on is the default's: a changed default, if any,
    // still names the Windows face.
    EXPECT_TRUE(gRoomFont.isEmpty() || gRoomFont.startsWith(QStringLiteral("ＭＳ Ｐゴシック,")))
        << gRoomFont.toStdString();
}
} // namespace

TEST_F(OptionSettingsTest, TheFontDialogOpensOnTheFaceOfTheDefaultRoomFont)
{
    fontDialogStartsOnTheDefaultFace(ui, scoped, [this](const char* n) { chooseItem(n); });
}

TEST_F(OptionSettingsTest, UnderTheJapaneseLocaleTheFontDialogOpensOnTheFaceOfTheDefaultRoomFont)
{
    if (japanese::ranInChild())
        return;
    fontDialogStartsOnTheDefaultFace(ui, scoped, [this](const char* n) { chooseItem(n); });
}

TEST_F(OptionSettingsTest, TheTatamiFormulaIsStoredOnlyWhenItReads)
{
    // Cancelled at once: nothing written.
    {
        EditorAnswers editor({{QString(), false}});
        chooseItem("mnuJyousuSettei");
    }
    EXPECT_EQ(ini("PROGRAM", "jyousuu"), QStringLiteral("<none>"));

    // A faulty formula, corrected on the second showing.
    ui->pushMsgBoxAnswer(vb::vbOK);
    {
        EditorAnswers editor({{QStringLiteral("-"), true}, {QStringLiteral("1+2"), true}});
        chooseItem("mnuJyousuSettei");
        // The second showing opened with the faulty text.
        ASSERT_EQ(editor.shown.size(), 2);
        EXPECT_EQ(editor.shown[1], QStringLiteral("-"));
    }
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QStringLiteral("式に誤りがあります。修正しますか？")});
    EXPECT_EQ(ini("PROGRAM", "jyousuu"), QStringLiteral("1+2"));
    EXPECT_EQ(gJyousuuExpr, QStringLiteral("1+2"));

    // A faulty one whose correction is cancelled leaves the stored one.
    ui->calls.clear();
    ui->pushMsgBoxAnswer(vb::vbCancel);
    QStringList shown;
    {
        EditorAnswers editor({{QStringLiteral("-"), true}});
        chooseItem("mnuJyousuSettei");
        shown = editor.shown;
    }
    EXPECT_EQ(ui->msgBoxPrompts(), (QStringList{QStringLiteral("式に誤りがあります。修正しますか？"),
                                                QStringLiteral("式の修正をキャンセルしました。")}));
    EXPECT_EQ(ini("PROGRAM", "jyousuu"), QStringLiteral("1+2"));
    // The editor opened with the stored formula.
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown[0], QStringLiteral("1+2"));
}

TEST_F(OptionSettingsTest, TheUsersValueIsReadBeforeTheDataFolders)
{
    const QString shared = dir.path() + QStringLiteral("/heimen.ini");
    ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("PROGRAM"), QStringLiteral("jyousuu"),
                                                    QStringLiteral("A/1.62"), shared));
    EXPECT_EQ(GetHeimenSetting(QStringLiteral("PROGRAM"), QStringLiteral("jyousuu"), QString()),
              QStringLiteral("A/1.62"));
    // The editor opens on the installed formula; the user's one then wins.
    {
        EditorAnswers editor({{QStringLiteral("1+2"), true}});
        chooseItem("mnuJyousuSettei");
        ASSERT_FALSE(editor.shown.isEmpty());
        EXPECT_EQ(editor.shown[0], QStringLiteral("A/1.62"));
    }
    EXPECT_EQ(GetHeimenSetting(QStringLiteral("PROGRAM"), QStringLiteral("jyousuu"), QString()),
              QStringLiteral("1+2"));
    EXPECT_EQ(platform::GetPrivateProfileString(QStringLiteral("PROGRAM"), QStringLiteral("jyousuu"), {}, shared),
              QStringLiteral("A/1.62"));
    QFile::remove(shared);
}

namespace {
// The formula editor as the user works it from the menu.
class FormulaEditorTest : public OptionSettingsTest {
protected:
    void SetUp() override
    {
        OptionSettingsTest::SetUp();
        ExprModule::SetLoadLogToStderr(false);
        ExprModule::ClearFormulaTable();
        ExprModule::LoadFormulaData(vb::toCp932(QStringLiteral(
                                        "ra床面積\n 1\nea周長\n 2\nga延床\n 3\nrl幅木\n 4\nsa秘密\n 5\n"
                                        "ef最大: a, b\n a\n")),
                                    QStringLiteral("test"));
    }
    void TearDown() override
    {
        ExprModule::ClearFormulaTable();
        OptionSettingsTest::TearDown();
    }
    static QStringList listed(KeisanForm& k)
    {
        QStringList out;
        for (int i = 1; i <= k.TreeView1->NodeCount(); ++i)
            out << k.TreeView1->Nodes(i).Text();
        return out;
    }
    static void clickNode(KeisanForm& k, const QString& name)
    {
        for (int i = 1; i <= k.TreeView1->NodeCount(); ++i) {
            platform::Node& n = k.TreeView1->Nodes(i);
            if (n.Text() != name)
                continue;
            QTreeWidget* tree = k.TreeView1->treeWidget();
            const QPoint at = tree->visualItemRect(n.item()).center();
            EXPECT_EQ(userinput::click(tree->viewport(), Qt::LeftButton, {}, at), QString());
            return;
        }
        ADD_FAILURE() << "no node " << name.toStdString();
    }
    static void doubleClickList(KeisanForm& k)
    {
        QTreeWidget* tree = k.TreeView1->treeWidget();
        EXPECT_EQ(userinput::doubleClick(tree->viewport(), Qt::LeftButton, {}, QPoint(2, tree->viewport()->height() - 2)),
                  QString());
    }
};

} // namespace

TEST_F(FormulaEditorTest, ListsByModeAndCategoryAndInsertsAtTheCaret)
{
    QStringList seen;
    EditorAnswers editor({{QString(), true}}, [&](KeisanForm& k) {
        // Rooms' mode: "ra" and "ea" only.
        seen << listed(k).join(QLatin1Char(','));
        EXPECT_USER_CLICK(&k.SSOption1(1));
        seen << listed(k).join(QLatin1Char(','));
        // The hidden "全て" (no user clicks it; set as the program sets it):
        // every formula not of mode "s".
        k.SSOption1(5).setValue(true);
        seen << listed(k).join(QLatin1Char(','));
        // Nothing clicked yet: a double click inserts nothing.
        k.Text1->setText(QStringLiteral("x"));
        doubleClickList(k);
        seen << k.Text1->Text();
        // An operator at the caret, then a call form.
        k.Text1->lineEdit()->setCursorPosition(1);
        EXPECT_USER_CLICK(&k.SSCommand2(0));
        EXPECT_USER_CLICK(&k.SSOption1(4));
        clickNode(k, QStringLiteral("最大"));
        seen << k.Label3->Caption();
        EXPECT_EQ(userinput::doubleClick(k.TreeView1->treeWidget()->viewport(), Qt::LeftButton, {},
                                         k.TreeView1->treeWidget()->visualItemRect(k.TreeView1->Nodes(1).item()).center()),
                  QString());
        seen << k.Text1->Text();
        EXPECT_USER_CLICK(&k.SSCommand1(0));
        seen << k.Text1->Text();
        EXPECT_USER_CLICK_TO_TYPE(k.Text1);
        EXPECT_USER_TYPE_TO(k.Text1, QStringLiteral("2*3"));
    });
    chooseItem("mnuJyousuSettei");
    EXPECT_EQ(seen, (QStringList{QStringLiteral("床面積,周長"), QStringLiteral("幅木"),
                                 QStringLiteral("床面積,周長,延床,幅木,最大"), QStringLiteral("x"),
                                 QStringLiteral("最大(a, b)"), QStringLiteral("x + 最大(a, b)"), QString()}));
    EXPECT_EQ(gJyousuuExpr, QStringLiteral("2*3"));
}
