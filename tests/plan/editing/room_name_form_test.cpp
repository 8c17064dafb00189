// The room-name dialog run from "部屋名変更" on the room under the name label.
#include "room_label_fixture.h"
#include "support/user_input.h"

// Runs the room-name dialog through rename() and checks what it leaves in the room record. Each
// test starts from a name in LabelText, drives the modal dialog with user clicks, and reads the
// record again once the dialog has closed. The stored text is the name, then U+0001, then font
// name, size, bold, italic, two more flags and the colour, joined by commas.
TEST_F(RoomLabelTest, VerticalWritingAndBackThroughTheDialog)
{
    struct Case {
        const char16_t* name;
        const char16_t* vertical;
    };
    // A long mark turns into an upright bar of its own width, full or half, except at the start of
    // the name, where it stays as it is. A half-width kana keeps its voicing mark on the same
    // line, so ｶﾞ is one row, not two.
    const Case cases[] = {
        {u"スーパー", u"ス\r\n｜\r\nパ\r\n｜"},
        {u"ｶﾞﾚｰｼﾞ", u"ｶﾞ\r\nﾚ\r\n|\r\nｼﾞ"},
        {u"ー室", u"ー\r\n室"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(QString::fromUtf16(k.name).toStdString());
        rec().LabelText = QString::fromUtf16(k.name);
        form->DrawVozur();
        const int32_t stamp = gChangeStamp[StampTag::Room];
        rename([&](RoomNameForm& dlg) {
            EXPECT_EQ(dlg.Text1->Text(), QString::fromUtf16(k.name));
            EXPECT_USER_CLICK(dlg.tbV);
            EXPECT_EQ(dlg.Text1->Text(), QString::fromUtf16(k.vertical));
            EXPECT_USER_CLICK(dlg.tbH);
            EXPECT_EQ(dlg.Text1->Text(), QString::fromUtf16(k.name));
            // The click on tbH has put the name back in one row, so vertical writing must be
            // chosen again for OK to store it.
            EXPECT_USER_CLICK(dlg.tbV);
            EXPECT_USER_CLICK(dlg.cmdOK);
        });
        EXPECT_EQ(rec().LabelText, QString::fromUtf16(k.vertical)
                                       + QStringLiteral("\u0001ＭＳ Ｐゴシック,10,False,False,False,False,0"));
        EXPECT_FALSE(selected(r));
        EXPECT_NE(gChangeStamp[StampTag::Room], stamp);
    }
}

TEST_F(RoomLabelTest, TheNameKeepsItsFontAndTakesANewOne)
{
    platform::StdFont font;
    font.Name = QStringLiteral("ＭＳ 明朝");
    font.Size = 12;
    font.Bold = true;
    rec().LabelText = CommonVozurModule::FontToFieldText(QStringLiteral("和室"), font, 255);
    form->DrawVozur();
    // A cancelled font dialog changes nothing.
    ui->pushFontAnswer({});
    rename([&](RoomNameForm& dlg) {
        EXPECT_EQ(dlg.Text1->Text(), QStringLiteral("和室"));
        EXPECT_USER_CLICK(dlg.cmdFont);
        EXPECT_EQ(dlg.GetFont(), font);
        EXPECT_EQ(dlg.GetFontColor(), 255);
        EXPECT_USER_CLICK(dlg.cmdOK);
    });
    EXPECT_EQ(rec().LabelText, QStringLiteral("和室\u0001ＭＳ 明朝,12,True,False,False,False,255"));
    platform::FontDialogResult chosen;
    chosen.accepted = true;
    chosen.fontName = QStringLiteral("ＭＳ ゴシック");
    chosen.fontSize = 14;
    chosen.italic = true;
    // The record holds the colour in decimal, so 0xFF0000 comes back as 16711680.
    chosen.color = 0xFF0000;
    ui->pushFontAnswer(chosen);
    rename([&](RoomNameForm& dlg) {
        EXPECT_USER_CLICK(dlg.cmdFont);
        EXPECT_USER_CLICK(dlg.cmdOK);
    });
    EXPECT_EQ(rec().LabelText, QStringLiteral("和室\u0001ＭＳ ゴシック,14,False,True,False,False,16711680"));
}

TEST_F(RoomLabelTest, CancelKeepsTheName)
{
    // The dialog's text is already vertical when Cancel is clicked, so this shows that the edit
    // stays in the dialog until OK.
    rename([&](RoomNameForm& dlg) {
        EXPECT_USER_CLICK(dlg.tbV);
        EXPECT_USER_CLICK(dlg.cmdCancel);
    });
    EXPECT_EQ(rec().LabelText, QStringLiteral("洋室"));
}
