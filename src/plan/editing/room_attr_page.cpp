// The attribute page of the room attribute settings dialog: fill style,
// colour, label content and type of one entry, and the colour swatches kept
// in the user's heimen.ini.
#include <QPalette>

#include "program/program_globals.h"
#include "plan/editing/room_attr_dlg.h"
#include "plan/model/gaiyo.h"
#include "plan/model/user_settings.h"
#include "platform/io/ini.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"
#include "platform/vb/numeric.h"

namespace {
// Builds the room attribute page and moves values between its controls, the room table data1_ and
// the 33 colour swatches. Picking a room in List1 makes its row current, and ShowRoomListEntry
// copies that row into the controls. In the other direction, a click on a style, size option,
// swatch or type writes one field of the current row through setField1, and the preview and
// enableApply follow only if that write succeeds. shownStyle_, shownSizeDisplay_ and typeMark_
// keep values set by code from being taken for user choices. The page must be built before
// LoadPalette, and the type combo filled before a room is shown, since its type is looked up
// there.
int px(double twips) { return platform::twipsToPixels(twips); }

// Swatch i = 3 * column + row.
constexpr uint32_t kDefaultPalette[33] = {
    0x000000, 0x404040, 0xE0E0E0, 0x0000FF, 0x8080FF, 0xC0C0FF, 0x00FF00, 0x80FF80, 0xC0FFC0,
    0x00FFFF, 0x80FFFF, 0xC0FFFF, 0xFF0000, 0xFF8080, 0xFFC0C0, 0xFF00FF, 0xFF80FF, 0xFFC0FF,
    0xFFFF00, 0xFFFF80, 0xFFFFC0, 0x0080FF, 0x80C0FF, 0xC0E0FF, 0x808080, 0xC0C0C0, 0xFFFFFF,
    0x0040C0, 0x00C000, 0xC00000, 0x00C0C0, 0xC0C000, 0xC000C0,
};

// Cells left to right hold the style codes 6, 0, 1, 2, 3, 4, 5.
int cellLeft(int code) { return code == 6 ? 0 : code + 1; }

// Option buttons top to bottom: label contents 0, 2, 1, 3.
constexpr int kOptionOrder[4] = {0, 2, 1, 3};

QColor buttonFace() { return QPalette().color(QPalette::Button); }
} // namespace

// Makes the preview caption for a size display code: 1 and 2 append a fixed sample size, not the
// room's own, and 3 hides the name. Code 0 and codes outside 0 to 3 give the bare name.
QString HeyaZokuseiDlg::SampleText(const QString& name, int sizeDisplay)
{
    switch (sizeDisplay) {
    case 1: return name + QStringLiteral("6帖");
    case 2: return name + QStringLiteral("6㎡");
    case 3: return {};
    default: return name;
    }
}

void HeyaZokuseiDlg::buildAttributePage()
{
    QWidget* page = Frame1[0];
    auto* listFrame = new platform::Frame(page, QStringLiteral("部屋ﾘｽﾄ"));
    listFrame->setGeometry(px(60), px(0), px(2280), px(3540));
    List1 = new platform::ListBox(listFrame);
    List1->setGeometry(px(90), px(240), px(2100), px(3210));
    List1->Click = [this] { onList1Click(); };

    auto* imageFrame = new platform::Frame(page, QStringLiteral("描画ｲﾒｰｼﾞ"));
    imageFrame->setGeometry(px(2400), px(0), px(2640), px(1560));
    roomImage = new RoomStyleSample(imageFrame, 3);
    roomImage->setGeometry(px(120), px(240), px(2400), px(1200));
    // The caption is a child of the preview, so the centring code works in the preview's own
    // coordinates; the translucent background lets the fill show behind the text.
    roomJyohoMei = new platform::Label(roomImage);
    roomJyohoMei->setAutoSize(true);
    roomJyohoMei->setAlignment(platform::vbCenter);
    roomJyohoMei->setAttribute(Qt::WA_TranslucentBackground);

    auto* dispFrame = new platform::Frame(page, QStringLiteral("部屋名表示"));
    dispFrame->setGeometry(px(5100), px(0), px(2640), px(1560));
    static const char* kCaptions[4] = {"ｻｲｽﾞ表示なし", "帖数を表示", "㎡を表示", "部屋名を非表示"};
    for (int pos = 0; pos < 4; ++pos) {
        // pos is the place on screen and v the stored code. The second button from the top (pos 1)
        // carries code 2 at 240 + 300 = 540 twips, and is filed under roomMeiDsp[2] so that
        // lookups by code work.
        const int v = kOptionOrder[pos];
        roomMeiDsp[size_t(v)] = new platform::OptionButton(dispFrame, QString::fromUtf8(kCaptions[v]));
        roomMeiDsp[size_t(v)]->setIndex(v);
        roomMeiDsp[size_t(v)]->setGeometry(px(120), px(240 + 300 * pos), px(2400), px(270));
        roomMeiDsp[size_t(v)]->Click = [this, v] { chooseSizeDisplay(v); };
    }

    auto* paletteFrame = new platform::Frame(page, QStringLiteral("ｶﾗｰﾊﾟﾚｯﾄ"));
    paletteFrame->setGeometry(px(2400), px(1620), px(3780), px(1260));
    for (int i = 0; i < 33; ++i) {
        auto* s = new platform::Label(paletteFrame);
        s->setIndex(i);
        s->setBorderStyle(1);
        s->setAutoFillBackground(true);
        // Swatches run down each column first: i = 7 is column 2, row 1, so left = 120 + 630 = 750
        // and top = 240 + 315 = 555 twips.
        s->setGeometry(px(120 + 315 * (i / 3)), px(240 + 315 * (i % 3)), px(315), px(315));
        s->setCursor(Qt::PointingHandCursor);
        s->Click = [this, i] { onSwatchClick(i); };
        s->DblClick = [this, i] { onSwatchDblClick(i); };
        colorPalet[size_t(i)] = s;
    }

    auto* styleFrame = new platform::Frame(page, QStringLiteral("描画ｽﾀｲﾙ"));
    styleFrame->setGeometry(px(2400), px(2940), px(3780), px(600));
    for (int code = 0; code < 7; ++code) {
        // Arrays and click handlers go by style code; only the position goes by cell. Code 6 sits
        // at 120, code 0 at 600 and code 5 at 3000 twips.
        const int left = 120 + 480 * cellLeft(code);
        auto* frame = new platform::Label(styleFrame);
        frame->setIndex(code);
        frame->setAutoFillBackground(true);
        frame->setGeometry(px(left), px(210), px(420), px(330));
        frame->setBackColor(buttonFace());
        frame->Click = [this, code] { chooseStyle(code); };
        roomStyleSelectLbl[size_t(code)] = frame;
        auto* sample = new RoomStyleSample(frame, 1);
        sample->setGeometry(px(45), px(45), px(330), px(240));
        sample->setFillStyle(code);
        sample->setFillColor(0);
        // The sample covers most of its label, so it has to let mouse events through for the
        // label's Click to fire.
        sample->setAttribute(Qt::WA_TransparentForMouseEvents);
        roomDrawStyle[size_t(code)] = sample;
    }
    // Lies over the sample of style 5 and, unlike the samples, takes the mouse itself, so it needs
    // its own handler for the same choice.
    Image1 = new platform::ImageBox(roomStyleSelectLbl[5]);
    Image1->setGeometry(px(45), px(45), px(330), px(240));
    Image1->Click = [this] { chooseStyle(5); };

    // Right of the colour swatches, which take 11 columns.
    auto* typeFrame = new platform::Frame(page, QStringLiteral("部屋ﾀｲﾌﾟ"));
    typeFrame->setGeometry(px(6240), px(1620), px(1500), px(720));
    TypeCmb = new platform::ComboBox(typeFrame, platform::vbComboDropdownList);
    TypeCmb->setGeometry(px(120), px(270), px(1260), px(330));
    TypeCmb->Click = [this] { onTypeCmbClick(); };

    for (int i = 0; i < 33; ++i)
        colorPalet[size_t(i)]->setBackColor(vb::toQColor(kDefaultPalette[i]));
}

// Fills List1 from data1_ and keeps each room's ID as item data, which onList1Click uses to find
// the row again. The first row becomes current, or -1 if there are no rooms; the controls are not
// refreshed here.
void HeyaZokuseiDlg::FillRoomListEntries()
{
    List1->Clear();
    for (int r = 0; r < int(data1_.rows.size()); ++r) {
        List1->AddItem(Gaiyo::NzStr(data1_.value(r, QStringLiteral("部屋名"))));
        List1->setItemData(List1->NewIndex(), data1_.value(r, QStringLiteral("部屋ID")).toInt());
    }
    data1_.current = data1_.rows.empty() ? -1 : 0;
}

void HeyaZokuseiDlg::onList1Click()
{
    const int i = List1->ListIndex();
    if (i < 0)
        return;
    // Looks the row up by room ID rather than by list position, so the list and the table need not
    // share an order.
    const int r = data1_.find(QStringLiteral("部屋ID"), List1->ItemData(i));
    if (r < 0)
        return;
    data1_.current = r;
    ShowRoomListEntry();
}

// Moves the black highlight from the old style cell to the new one and updates the preview. A code
// outside 0 to 6 highlights no cell but is still passed to the preview and remembered, hence the
// range check on shownStyle_ at the next call.
void HeyaZokuseiDlg::showStyle(int s)
{
    if (shownStyle_ >= 0 && shownStyle_ <= 6)
        roomStyleSelectLbl[size_t(shownStyle_)]->setBackColor(buttonFace());
    if (s >= 0 && s <= 6)
        roomStyleSelectLbl[size_t(s)]->setBackColor(Qt::black);
    roomImage->setFillStyle(s);
    shownStyle_ = s;
}

void HeyaZokuseiDlg::ShowRoomListEntry()
{
    if (!data1_.hasCurrent())
        return;
    showStyle(data1_.value(QStringLiteral("ｽﾀｲﾙ")).toInt());
    roomImage->setFillColor(uint32_t(data1_.value(QStringLiteral("描画色")).toLongLong()));
    const QString name = Gaiyo::NzStr(data1_.value(QStringLiteral("部屋名")));
    const int b = data1_.value(QStringLiteral("ｻｲｽﾞ表示")).toInt();
    // Must be set before the option button is switched: if setValue raises Click,
    // chooseSizeDisplay sees an unchanged code and writes nothing.
    shownSizeDisplay_ = b;
    if (b >= 0 && b <= 3)
        roomMeiDsp[size_t(b)]->setValue(true);
    roomJyohoMei->setCaption(SampleText(name, b));
    roomJyohoMei->move((roomImage->width() - roomJyohoMei->width()) / 2,
                       (roomImage->height() - roomJyohoMei->height()) / 2);
    // Only the low four bits of the flag identify the type. A stored 18 gives 18 & 15 = 2 and
    // selects the first combo entry whose own low bits are 2; without a match the combo stays
    // blank.
    const int code = data1_.value(QStringLiteral("フラグ")).toInt() & 15;
    typeMark_ = false;
    TypeCmb->setListIndex(-1);
    for (int i = 0; i < TypeCmb->ListCount(); ++i) {
        if ((TypeCmb->ItemData(i) & 15) == code) {
            // Set just before the selection so that onTypeCmbClick swallows the resulting click
            // instead of writing the type's flag back into the room.
            typeMark_ = true;
            TypeCmb->setListIndex(i);
            break;
        }
    }
    // The combo raises its click only on a change; no mark may stay behind.
    typeMark_ = false;
}

// Writes the style before showing it, so a refused write leaves highlight and preview on the old
// value. Choosing the style already shown does nothing and does not enable Apply.
void HeyaZokuseiDlg::chooseStyle(int i)
{
    if (i == shownStyle_ || !data1_.hasCurrent())
        return;
    if (!setField1(QStringLiteral("ｽﾀｲﾙ"), i))
        return;
    showStyle(i);
    enableApply();
}

void HeyaZokuseiDlg::chooseSizeDisplay(int i)
{
    if (i == shownSizeDisplay_ || !data1_.hasCurrent())
        return;
    if (!setField1(QStringLiteral("ｻｲｽﾞ表示"), i))
        return;
    // Updated only after the write succeeded, so the same option can be tried again after a
    // failure.
    shownSizeDisplay_ = i;
    roomJyohoMei->setCaption(SampleText(Gaiyo::NzStr(data1_.value(QStringLiteral("部屋名"))), i));
    roomJyohoMei->move((roomImage->width() - roomJyohoMei->width()) / 2,
                       (roomImage->height() - roomJyohoMei->height()) / 2);
    enableApply();
}

void HeyaZokuseiDlg::onSwatchClick(int i)
{
    if (!data1_.hasCurrent())
        return;
    const uint32_t c = palette_[size_t(i)];
    // Stored through a 64-bit integer, so the unsigned 32-bit colour cannot turn negative on the
    // way into the field.
    if (!setField1(QStringLiteral("描画色"), qlonglong(c)))
        return;
    roomImage->setFillColor(c);
    enableApply();
}

// Lets the user redefine a swatch, starting the colour dialog at its present colour. It changes
// the swatch only, not the current room, and a cancelled dialog leaves everything as it was.
void HeyaZokuseiDlg::onSwatchDblClick(int i)
{
    platform::ColorDialogRequest req;
    req.color = palette_[size_t(i)];
    req.flags = platform::CC_RGBINIT;
    const platform::ColorDialogResult r = platform::uiHandler().colorDialog(req);
    if (!r.accepted)
        return;
    palette_[size_t(i)] = r.color & 0xFFFFFF;
    // A non-empty text here is what makes SavePalette write this swatch.
    stored_[size_t(i)] = QString::number(int32_t(palette_[size_t(i)]));
    colorPalet[size_t(i)]->setBackColor(vb::toQColor(palette_[size_t(i)]));
}

void HeyaZokuseiDlg::onTypeCmbClick()
{
    const int i = TypeCmb->ListIndex();
    if (i < 0)
        return;
    // The mark is used up by one click, so the next one counts as the user's choice again.
    if (typeMark_) {
        typeMark_ = false;
        return;
    }
    if (!data1_.hasCurrent())
        return;
    // Replaces the room's whole flag with that of the type, not just the four bits used for
    // matching.
    if (setField1(QStringLiteral("フラグ"), TypeCmb->ItemData(i)))
        enableApply();
}

void HeyaZokuseiDlg::FillTypeCombo()
{
    // Clicks raised during the refill may clear the mark, so the caller's value is saved here and
    // put back at the end.
    const bool mark = typeMark_;
    typeMark_ = true;   // refilling is no choice of the user
    TypeCmb->Clear();
    for (int r = 0; r < int(data2_.rows.size()); ++r) {
        TypeCmb->AddItem(Gaiyo::NzStr(data2_.value(r, QStringLiteral("部屋タイプ"))));
        TypeCmb->setItemData(TypeCmb->NewIndex(), data2_.value(r, QStringLiteral("Flag")).toInt());
    }
    typeMark_ = mark;
    data2_.current = data2_.rows.empty() ? -1 : 0;
}

// Resets each swatch to its default and then applies the user's setting if it holds a usable
// number. Swatches left at the default keep an empty stored_ text, so SavePalette does not write
// them out.
void HeyaZokuseiDlg::LoadPalette()
{
    for (int i = 0; i < 33; ++i) {
        palette_[size_t(i)] = kDefaultPalette[i];
        stored_[size_t(i)].clear();
        const QString v = GetHeimenSetting(QStringLiteral("RoomColors"), QStringLiteral("Palet%1").arg(i), QString());
        if (v.isEmpty())
            continue;
        // A value that is no number keeps the default colour.
        bool ok = false;
        const qlonglong n = v.trimmed().toLongLong(&ok);
        // Accepts both signed and unsigned spellings of a 32-bit value: -1 and 4294967295 both
        // become colour 0xFFFFFF, and both are kept as the text "-1".
        if (!ok || n < INT32_MIN || n > UINT32_MAX)
            continue;
        palette_[size_t(i)] = uint32_t(n) & 0xFFFFFF;
        stored_[size_t(i)] = QString::number(int32_t(uint32_t(n)));
        colorPalet[size_t(i)]->setBackColor(vb::toQColor(palette_[size_t(i)]));
    }
    for (int i = 0; i < 33; ++i)
        colorPalet[size_t(i)]->setBackColor(vb::toQColor(palette_[size_t(i)]));
}

// Writes the swatches that have a stored text, whether loaded or newly chosen. The first failure
// shows a message with the ini path and ends the loop with false; entries written before it stay
// written.
bool HeyaZokuseiDlg::SavePalette()
{
    const QString file = UserHeimenIniPath();
    for (int i = 0; i < 33; ++i) {
        if (stored_[size_t(i)].isEmpty())
            continue;
        if (!SaveHeimenSetting(QStringLiteral("RoomColors"), QStringLiteral("Palet%1").arg(i), stored_[size_t(i)])) {
            vb::MsgBox(QStringLiteral("色の設定を保存できません。") + QChar(13) + file,
                       vb::vbExclamation | vb::vbOKOnly, gAppTitle + QStringLiteral(" 注意"));
            return false;
        }
    }
    return true;
}
