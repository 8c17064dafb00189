// Option menu commands that reset or switch program-wide settings.
#include <QFile>

#include "app/app_globals.h"
#include "app/vozur_form.h"
#include "estimate/formula/expr_module.h"
#include "estimate/formula/keisan_form.h"
#include "estimate/rooms/room_module.h"
#include "plan/draw/labels.h"
#include "plan/editing/room_attr_dlg.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/user_settings.h"
#include "platform/draw/picturebox.h"
#include "platform/io/ini.h"
#include "elements/fixtures/bihin_module.h"
#include "plan/model/drawing_reset.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/menu.h"

void VozurForm::OnMnuUpdateBihinListClick()
{
    if (vb::MsgBox(QStringLiteral("備品の設定を更新します。"), vb::vbOKCancel | vb::vbInformation) == vb::vbCancel)
        return;
    // Without its cache the catalogue scans the user fixture folders again.
    if (!gTempFolder.isEmpty())
        QFile::remove(gTempFolder + QStringLiteral("/Bihin.dat"));
    BihinModule::LoadBihinIni();
}

void VozurForm::OnMnuGaihekiAtumiClick()
{
    const int16_t half = gKabeAtu[1];
    // Switches between the half thickness and three times that. With gKabeAtu[1] at 60 the value
    // goes from 60 to 180 and back to 60; a value that is neither also returns to 60. The menu
    // item is checked whenever the value is not the plain half.
    gKabeAtuHalf = gKabeAtuHalf == half ? int16_t(3 * half) : half;
    mnu(QStringLiteral("mnuGaihekiAtumi")).setChecked(gKabeAtuHalf != half);
}

// ---- room label font and tatami formula ------------------------------------

namespace {
void reportIniWrite(bool ok)
{
    // The value still holds for this run; the user learns it was not kept.
    if (!ok)
        vb::MsgBox(QStringLiteral("設定を \"heimen.ini\" に保存できませんでした。"), vb::vbExclamation);
}
} // namespace

// Works in two independent stages. A font that differs from the current one is stored in gRoomFont
// and in the ini file; then the user is asked about the existing rooms, even if nothing was
// changed, so the current setting can be applied to them as it stands. Cancelling the font dialog
// skips both.
void VozurForm::OnMnuRoomFontClick()
{
    platform::StdFont font;
    int32_t colour = 0;
    CommonVozurModule::LoadRoomFontSetting(*mainCanvas, font, colour);
    platform::CommonDialog dlg;
    dlg.FontName = font.Name;
    dlg.FontBold = font.Bold;
    dlg.FontItalic = font.Italic;
    dlg.FontSize = font.Size;
    dlg.FontStrikethru = font.Strikethrough;
    dlg.FontUnderline = font.Underline;
    dlg.Color = uint32_t(colour);
    dlg.Flags = 164099;
    // Its cancel ends the command quietly.
    if (!dlg.ShowFont())
        return;
    // Sizes are compared as float, the precision in which the chosen size is stored below.
    if (dlg.FontBold != font.Bold || dlg.FontItalic != font.Italic || dlg.FontName != font.Name
        || float(dlg.FontSize) != float(font.Size) || dlg.FontStrikethru != font.Strikethrough
        || dlg.FontUnderline != font.Underline || int32_t(dlg.Color) != colour) {
        platform::StdFont chosen;
        chosen.Name = dlg.FontName;
        chosen.Size = float(dlg.FontSize);
        chosen.Bold = dlg.FontBold;
        chosen.Italic = dlg.FontItalic;
        chosen.Strikethrough = dlg.FontStrikethru;
        chosen.Underline = dlg.FontUnderline;
        // The seven field codes after the character 1 of a label text.
        gRoomFont = CommonVozurModule::FontToFieldText(QString(), chosen, int32_t(dlg.Color)).mid(1);
        reportIniWrite(SaveHeimenSetting(QStringLiteral("Default"), QStringLiteral("RoomFont"), gRoomFont));
    }
    if (vb::MsgBox(QStringLiteral("現図面のすべての部屋にこの設定を適用させますか？"), vb::vbYesNo | vb::vbInformation)
        != vb::vbYes)
        return;
    // The index runs over the whole table, and find gives null for an entry that does not exist.
    for (int32_t i = 0; i < gRoomRec.Count; ++i) {
        RoomRec* rec = gRoomRec.find(i);
        // A freed record's owner no longer points back at it (or is no room).
        if (!rec || rec->Owner < 0 || !IsNodeIndex(rec->Owner) || gDrawNode[rec->Owner].RecIndex != i
            || (gDrawNode[rec->Owner].Kind & KindFlag::KindMask) != ObjKind::Room)
            continue;
        // Character 1 parts the label's own text from its font codes. What stands before it is
        // kept and the rest replaced; a label without the mark is kept whole and gets mark and
        // codes appended.
        const int at = rec->LabelText.indexOf(QChar(1));
        rec->LabelText = (at < 0 ? rec->LabelText : rec->LabelText.left(at)) + QChar(1) + gRoomFont;
        RoomModule::UpdateRoomLabel(rec->Owner);
    }
    CommonModule::BumpChangeStamp(StampTag::Room);
    DrawVozur();
}

// Asks for the formula until it passes the check or the user gives up. Only a formula that passes
// reaches gJyousuuExpr and the ini file; cancelling the form or declining the correction leaves
// both as they were.
void VozurForm::OnMnuJyousuSetteiClick()
{
    QString f = GetHeimenSetting(QStringLiteral("PROGRAM"), QStringLiteral("jyousuu"), QString());
    for (;;) {
        // Each round starts with a fresh form, filled with the text of the round before, so a
        // rejected formula can be corrected instead of typed again.
        KeisanForm::unload();
        KeisanForm& k = KeisanForm::instance();
        k.SetMode(QStringLiteral("r"));
        k.SetText(f);
        k.showModal();
        if (!k.GetOK())
            break;
        f = k.GetText();
        // A result other than 0 means that the formula is accepted.
        if (ExprModule::CheckExpression(f) != 0) {
            gJyousuuExpr = f;
            reportIniWrite(SaveHeimenSetting(QStringLiteral("PROGRAM"), QStringLiteral("jyousuu"), f));
            break;
        }
        if (vb::MsgBox(QStringLiteral("式に誤りがあります。修正しますか？"), vb::vbOKCancel) != vb::vbOK) {
            vb::MsgBox(QStringLiteral("式の修正をキャンセルしました。"), vb::vbOKOnly);
            break;
        }
    }
    KeisanForm::unload();
}

// ---- room attributes ---------------------------------------------------------

void VozurForm::OnMnuHeyaZokuseiClick()
{
    HeyaZokuseiDlg::instance().showModal();
    HeyaZokuseiDlg::unload();
}
