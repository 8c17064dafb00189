/*
 * Edits a room's label text, font and colour, and holds the menu command that opens the dialog for
 * a room or asks for a new name for a Tategu element. The command splits the stored label into
 * visible text and font fields, passes them in through SetName and SetFont, and shows the dialog
 * modally. Both buttons only hide the form, so the command can still read OK and GetName before it
 * unloads it. TateConv and the H button turn the text into vertical writing and back.
 */
#include "app/dialogs/room_name_form.h"

#include <QPlainTextEdit>

#include "app/vozur_form.h"
#include "plan/draw/labels.h"
#include "plan/draw/plan_draw.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/draw/fonts.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"

namespace {
int px(double twips) { return platform::twipsToPixels(twips); }

const QString kCrLf = QStringLiteral("\r\n");
const QChar kLongVowel(0x30FC);        // ー
const QChar kUprightLongVowel(0xFF5C); // ｜
const QChar kHalfLongVowel(0xFF70);    // ｰ
const QChar kHalfUpright(0x007C);      // |
const QChar kVoiced(0xFF9E);           // ﾞ
const QChar kSemiVoiced(0xFF9F);       // ﾟ
} // namespace

RoomNameForm::RoomNameForm()
{
    setWindowTitle(QStringLiteral("部屋名変更"));
    resize(px(2730), px(2940));
    setBorderStyle(platform::vbFixedDialog);

    cmdFont = new platform::CommandButton(this, QStringLiteral("フォント変更"));
    cmdFont->setGeometry(px(60), px(60), px(2535), px(330));
    cmdFont->Click = [this] { OnCmdFontClick(); };
    Text1 = new platform::TextBox(this, true);
    Text1->setGeometry(px(60), px(450), px(2535), px(1995));
    Text1->setAlignment(platform::vbCenter);
    if (QPlainTextEdit* e = Text1->plainTextEdit())
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tbV = new platform::CommandButton(this, QStringLiteral("V"));
    tbV->setGeometry(px(60), px(2520), px(360), px(330));
    tbV->Click = [this] { OnToolbarClick(QStringLiteral("V")); };
    tbH = new platform::CommandButton(this, QStringLiteral("H"));
    tbH->setGeometry(px(420), px(2520), px(360), px(330));
    tbH->Click = [this] { OnToolbarClick(QStringLiteral("H")); };
    cmdOK = new platform::CommandButton(this, QStringLiteral("OK"));
    cmdOK->setGeometry(px(1020), px(2520), px(750), px(330));
    // Enter in the name box starts a new line; elsewhere it confirms.
    cmdOK->setDefault(true);
    cmdOK->Click = [this] {
        Tag = QStringLiteral("OK");
        hide();
    };
    cmdCancel = new platform::CommandButton(this, QStringLiteral("ｷｬﾝｾﾙ"));
    cmdCancel->setGeometry(px(1830), px(2520), px(750), px(330));
    cmdCancel->setCancel(true);
    cmdCancel->Click = [this] {
        Tag.clear();
        hide();
    };
}

void RoomNameForm::OnFormLoad()
{
    // An empty Tag means not confirmed, so closing the window without either button counts as a
    // cancel.
    Tag.clear();
}

void RoomNameForm::SetName(const QString& name)
{
    Text1->setText(name);
}

void RoomNameForm::SetFont(const platform::StdFont& font, int32_t colour)
{
    font_ = font;
    colour_ = colour;
    applyFont();
}

void RoomNameForm::applyFont()
{
    Text1->setFont(platform::FontFromPoints(font_.Name, font_.Size, font_.Bold, font_.Italic, font_.Underline,
                                            font_.Strikethrough));
    const uint32_t c = uint32_t(colour_);
    // The colour holds red in the low byte, then green, then blue: 0x0000FF is red and 0xFF0000 is
    // blue.
    Text1->setForeColor(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    Text1->update();
}

QString RoomNameForm::GetName() const
{
    return CommonVozurModule::FontToFieldText(Text1->Text(), font_, colour_);
}

QString RoomNameForm::kinsoku(const QString& ch)
{
    // A half-width voiced mark is a character of its own but belongs to the one before it, so it
    // gets no line break.
    if (ch == QString(kVoiced) || ch == QString(kSemiVoiced))
        return ch;
    QString mapped = ch;
    if (ch == QString(kLongVowel))
        mapped = QString(kUprightLongVowel);
    else if (ch == QString(kHalfLongVowel))
        mapped = QString(kHalfUpright);
    return kCrLf + mapped;
}

// The first character is taken as it stands, and each later one passes through kinsoku. ｶﾞｰﾄ
// becomes the three lines ｶﾞ, | and ﾄ.
QString RoomNameForm::TateConv(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString out = text.left(1);
    for (int i = 1; i < text.size(); ++i)
        out += kinsoku(text.mid(i, 1));
    return out;
}

void RoomNameForm::OnToolbarClick(const QString& key)
{
    if (key == QLatin1String("V")) {
        Text1->setText(TateConv(Text1->Text()));
    } else if (key == QLatin1String("H")) {
        QString t = Text1->Text();
        // Takes TateConv back: the lines are joined first, then the upright marks become
        // long-vowel marks again, so ｶﾞ, | and ﾄ give ｶﾞｰﾄ.
        t.remove(kCrLf);
        t.replace(kUprightLongVowel, kLongVowel);
        t.replace(kHalfUpright, kHalfLongVowel);
        Text1->setText(t);
    }
}

void RoomNameForm::OnCmdFontClick()
{
    try {
        platform::CommonDialog dlg;
        dlg.FontName = font_.Name;
        dlg.FontBold = font_.Bold;
        dlg.FontItalic = font_.Italic;
        dlg.FontSize = font_.Size;
        dlg.FontStrikethru = font_.Strikethrough;
        dlg.FontUnderline = font_.Underline;
        dlg.Color = uint32_t(colour_);
        dlg.Flags = 164099;
        // The font members are assigned only after this call returns, so an error raised by it
        // leaves them untouched.
        dlg.ShowFont();
        font_.Bold = dlg.FontBold;
        font_.Italic = dlg.FontItalic;
        font_.Name = dlg.FontName;
        font_.Size = dlg.FontSize;
        font_.Strikethrough = dlg.FontStrikethru;
        font_.Underline = dlg.FontUnderline;
        colour_ = int32_t(dlg.Color);
        applyFont();
    } catch (const vb::RuntimeError&) {
        // The font and colour stay as they were.
    }
}

void VozurForm::OnMnuEditRoomNameClick()
{
    if (!mainCanvas || !mainCanvas->hasOverlay(QStringLiteral("NameLabel"), 0))
        return;
    platform::OverlayLabel& label = mainCanvas->Label(QStringLiteral("NameLabel"));
    if (!label.Visible || !IsNodeIndex(nameLabelNode))
        return;
    const int16_t node = nameLabelNode;
    DrawNode& d = gDrawNode[node];
    const int16_t kind = int16_t(d.Kind & KindFlag::TestMask);
    if (kind == ObjKind::Room) {
        RoomRec* rec = gRoomRec.find(d.RecIndex);
        if (!rec)
            return;
        // The label counts as edited once the dialog opens.
        CommonModule::BumpChangeStamp(StampTag::Room);
        const QString text = rec->LabelText;
        // Character 1 separates the visible text from the fields name, size, bold, italic,
        // strikethrough, underline and colour. After 居間 and the mark, "ＭＳ
        // Ｐゴシック,12,True,False,False,False,255" gives a bold red 12-point label. Without the mark
        // the whole text is visible and the defaults below apply.
        const int mark = text.indexOf(QChar(1));
        const QString visible = mark < 0 ? text : text.left(mark);
        const QStringList fields = mark < 0 ? QStringList() : text.mid(mark + 1).split(QLatin1Char(','));
        platform::StdFont font;
        int32_t colour = 0;
        font.Name = QStringLiteral("ＭＳ Ｐゴシック");
        font.Size = 10;
        if (fields.size() >= 3) {
            font.Name = fields[0];
            bool ok = false;
            const double size = fields[1].toDouble(&ok);
            // A size that cannot be read or is not positive keeps the default of 10.
            if (ok && size > 0)
                font.Size = size;
            // A missing field counts as False, so a label with only three fields still loads.
            const auto flag = [&](int i) { return i < fields.size() && fields[i].trimmed() == QLatin1String("True"); };
            font.Bold = flag(2);
            font.Italic = flag(3);
            font.Strikethrough = flag(4);
            font.Underline = flag(5);
            if (fields.size() > 6)
                colour = int32_t(fields[6].trimmed().toLongLong());
        }
        RoomNameForm& dlg = RoomNameForm::instance();
        dlg.SetName(visible);
        dlg.SetFont(font, colour);
        dlg.showModal();
        if (dlg.OK()) {
            // The label keeps its centre with the new text and font.
            rec = gRoomRec.find(gDrawNode[node].RecIndex);
            if (rec) {
                // Must be taken before the label is rebuilt, while Width and Height still belong
                // to the old text.
                const PlanPoint centre{int32_t(rec->LabelPos.x + label.Width / 2),
                                       int32_t(rec->LabelPos.y + label.Height / 2)};
                rec->LabelText = dlg.GetName();
                CommonModule::BumpChangeStamp(StampTag::Room);
                // The first call brings the label to its new size, which the next line needs, and
                // the second one applies the moved position. A label at x 1000 and 400 wide has
                // its centre at 1200; at a new width of 600 it moves to 900.
                MakeRoomNameMark(node);
                rec->LabelPos = {vb::CLng(centre.x - label.Width / 2), vb::CLng(centre.y - label.Height / 2)};
                MakeRoomNameMark(node);
            }
            ClearAllSelect();
            UndoPoint(QStringLiteral("部屋名変更"));
            DrawVozur();
        }
        RoomNameForm::unload();
    } else if (kind == ObjKind::Tategu) {
        TateguRec* rec = gTateguRec.find(d.RecIndex);
        if (!rec)
            return;
        const QString answer = vb::InputBox(QStringLiteral("建具呼称を入力してください"), QStringLiteral("建具呼称"),
                                            rec->NameText);
        // Cancelling the input box also returns an empty text, so an empty answer keeps the old
        // name and records no undo step.
        if (!answer.isEmpty()) {
            rec->NameText = answer;
            CommonModule::BumpChangeStamp(StampTag::Tategu);
            UndoPoint(QStringLiteral("建具呼称変更"));
            DrawVozur();
        }
    }
}
