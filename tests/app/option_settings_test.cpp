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
    form->mnu(QStringLiteral("mnuRoomFont")).Click();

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
    form->mnu(QStringLiteral("mnuRoomFont")).Click();
    EXPECT_EQ(ini("Default", "RoomFont"), QStringLiteral("<none>"));
    EXPECT_EQ(ui->msgBoxPrompts().size(), 1);
    EXPECT_EQ(label(plain), QStringLiteral("洋室"));

    // Yes applies the current default even though nothing changed.
    ui->pushFontAnswer(same);
    ui->pushMsgBoxAnswer(vb::vbYes);
    form->mnu(QStringLiteral("mnuRoomFont")).Click();
    EXPECT_EQ(ini("Default", "RoomFont"), QStringLiteral("<none>"));
    EXPECT_TRUE(label(plain).endsWith(QChar(1) + gRoomFont));
}

TEST_F(OptionSettingsTest, ACancelledFontDialogEndsQuietly)
{
    room(QStringLiteral("洋室"));
    ui->pushFontAnswer(platform::FontDialogResult{});
    form->mnu(QStringLiteral("mnuRoomFont")).Click();
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());
    EXPECT_TRUE(gRoomFont.isEmpty());
}

TEST_F(OptionSettingsTest, TheTatamiFormulaIsStoredOnlyWhenItReads)
{
    // Cancelled at once: nothing written.
    ui->pushInputAnswer(std::nullopt);
    form->mnu(QStringLiteral("mnuJyousuSettei")).Click();
    EXPECT_EQ(ini("PROGRAM", "jyousuu"), QStringLiteral("<none>"));

    // A faulty formula, corrected on the second showing.
    ui->pushInputAnswer(QStringLiteral("-"));
    ui->pushMsgBoxAnswer(vb::vbOK);
    ui->pushInputAnswer(QStringLiteral("1+2"));
    form->mnu(QStringLiteral("mnuJyousuSettei")).Click();
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QStringLiteral("式に誤りがあります。修正しますか？")});
    EXPECT_EQ(ini("PROGRAM", "jyousuu"), QStringLiteral("1+2"));
    EXPECT_EQ(gJyousuuExpr, QStringLiteral("1+2"));

    // A faulty one whose correction is cancelled leaves the stored one.
    ui->calls.clear();
    ui->pushInputAnswer(QStringLiteral("-"));
    ui->pushMsgBoxAnswer(vb::vbCancel);
    form->mnu(QStringLiteral("mnuJyousuSettei")).Click();
    EXPECT_EQ(ui->msgBoxPrompts(), (QStringList{QStringLiteral("式に誤りがあります。修正しますか？"),
                                                QStringLiteral("式の修正をキャンセルしました。")}));
    EXPECT_EQ(ini("PROGRAM", "jyousuu"), QStringLiteral("1+2"));
    // The editor opened with the stored formula.
    EXPECT_EQ(ui->calls[0].inputBox.defaultText, QStringLiteral("1+2"));
}

TEST_F(OptionSettingsTest, TheUsersValueIsReadBeforeTheDataFolders)
{
    const QString shared = dir.path() + QStringLiteral("/heimen.ini");
    ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("PROGRAM"), QStringLiteral("jyousuu"),
                                                    QStringLiteral("A/1.62"), shared));
    EXPECT_EQ(GetHeimenSetting(QStringLiteral("PROGRAM"), QStringLiteral("jyousuu"), QString()),
              QStringLiteral("A/1.62"));
    // The editor opens on the installed formula; the user's one then wins.
    ui->pushInputAnswer(QStringLiteral("1+2"));
    form->mnu(QStringLiteral("mnuJyousuSettei")).Click();
    EXPECT_EQ(ui->calls[0].inputBox.defaultText, QStringLiteral("A/1.62"));
    EXPECT_EQ(GetHeimenSetting(QStringLiteral("PROGRAM"), QStringLiteral("jyousuu"), QString()),
              QStringLiteral("1+2"));
    EXPECT_EQ(platform::GetPrivateProfileString(QStringLiteral("PROGRAM"), QStringLiteral("jyousuu"), {}, shared),
              QStringLiteral("A/1.62"));
    QFile::remove(shared);
}
