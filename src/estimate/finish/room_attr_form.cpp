/*
 * Edits one room of the plan in a tool window: fill style, colour, label mode, type and flags,
 * heights, mouldings and its sheet. The caller fills it through the Data... setters, which only
 * display and remember; the handlers then change the members and write at once, through
 * applyAttributes for drawing attributes or StoreRoomSheetAndHeights for sheet and heights. node_
 * names the room all writes go to. Guard flags keep filling the controls from being taken as user
 * input. The moulding sizes and 3D ticks are not written here but read back through the getters.
 */
#include "estimate/finish/room_attr_form.h"

#include <QApplication>
#include <QHeaderView>
#include <QMetaObject>
#include <QTableWidget>

#include "estimate/rooms/room_attributes.h"
#include "plan/commands/plan_host.h"
#include "plan/draw/room_style_sample.h"
#include "plan/model/gaiyo.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/sheet_rows.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"

namespace {

int px(double twips) { return platform::twipsToPixels(twips); }

// Left to right, the style each square shows.
constexpr int16_t kSquareStyle[7] = {6, 0, 1, 2, 3, 4, 5};
// Top to bottom, the label mode of each option.
constexpr int16_t kOptionMode[4] = {0, 2, 1, 3};
// In display order, matched by position with kOptionMode: the third caption belongs to mode 1, not
// 2.
const char* const kOptionCaption[4] = {"ｻｲｽﾞ表示なし", "㎡を表示", "帖数を表示", "部屋名を非表示"};
// The index is the check box number. Boxes run from 3 to 8, so the first three entries are only
// padding.
const char* const kFlagCaption[9] = {"", "", "", "床なし", "天井なし", "壁なし", "床面積", "建築面積", "施工面積"};
const uint32_t kButtonFace = 0xF0F0F0;

// Bit of a check box in the flags word: box 3 gives 1 << 9 = 512, box 8 gives 1 << 4 = 16. Boxes 3
// to 8 thus fill bits 9 down to 4 and leave the low four bits to the room type.
int16_t flagBit(int n) { return int16_t(1 << (12 - n)); }

} // namespace

// Builds all controls with positions in twips and wires their handlers. Nothing is read from the
// database here; the type list is filled in OnFormLoad.
RoomAttrForm::RoomAttrForm()
{
    setWindowTitle(QStringLiteral("部屋属性変更"));
    setBorderStyle(platform::vbFixedDialog);
    setControlBox(false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    // As a Qt tool window it stays above its parent window while the user works there.
    setWindowFlag(Qt::Tool, true);
    // Three columns: the room's drawing settings, its sheet and sizes with the
    // mouldings, and the sheet list, so the user reaches every control.
    resize(px(9855), px(6000));

    Etched = new platform::PictureBox(this);
    Etched->setGeometry(0, 0, width(), 2);

    auto* styleGroup = new platform::Frame(this, QStringLiteral("描画ｽﾀｲﾙ"));
    styleGroup->setGeometry(px(90), px(60), px(3420), px(915));
    for (int p = 0; p < 7; ++p) {
        // Labels and samples are stored by style number, not by position: the leftmost square is
        // entry 6.
        const int16_t s = kSquareStyle[p];
        auto* lbl = new platform::Label(styleGroup);
        lbl->setIndex(s);
        lbl->setGeometry(px(120 + 465 * p), px(300), px(435), px(435));
        lbl->setAutoFillBackground(true);
        lbl->setBackColor(vb::toQColor(kButtonFace));
        lbl->Click = [this, s] { OnRoomStyleSelectLblClick(s); };
        roomStyleSelectLbl[size_t(s)] = lbl;
        auto* sample = new RoomStyleSample(lbl, 1);
        sample->setGeometry(px(60), px(60), px(315), px(315));
        // The sample covers most of its label, and only the label has a click handler; without
        // this attribute the sample would catch the mouse itself.
        sample->setAttribute(Qt::WA_TransparentForMouseEvents);
        sample->setFillStyle(s);
        // Style 6 is the solid fill and gets white, since with colour 0 it would be a plain black
        // square. The other styles are drawn in 0.
        sample->setFillColor(s == 6 ? 0xFFFFFF : 0);
        roomDrawStyle[size_t(s)] = sample;
    }

    auto* colourGroup = new platform::Frame(this, QStringLiteral("カラー"));
    colourGroup->setGeometry(px(90), px(1050), px(1275), px(1425));
    roomImage = new RoomStyleSample(colourGroup, 3);
    roomImage->setGeometry(px(375), px(300), px(525), px(495));
    Command2 = new platform::CommandButton(colourGroup, QStringLiteral("参照..."));
    Command2->setGeometry(px(120), px(960), px(1035), px(330));
    Command2->setCancel(true);
    Command2->Click = [this] { OnCommand2Click(); };

    auto* labelGroup = new platform::Frame(this, QStringLiteral("部屋名表示"));
    labelGroup->setGeometry(px(1530), px(1050), px(1965), px(1425));
    for (int p = 0; p < 4; ++p) {
        const int16_t m = kOptionMode[p];
        auto* o = new platform::OptionButton(labelGroup, QString::fromUtf8(kOptionCaption[p]));
        o->setIndex(m);
        o->setGeometry(px(120), px(270 + 270 * p), px(1755), px(255));
        // Click and MouseUp can both arrive for one choice. That does no harm, because
        // OnRoomMeiDspClick reads which option is ticked and would just store the same mode again.
        o->Click = [this, m] { OnRoomMeiDspClick(m); };
        o->MouseUp = [this, m](int, int, float, float) {
            // After the release has ticked the option.
            QMetaObject::invokeMethod(this, [this, m] { OnRoomMeiDspClick(m); }, Qt::QueuedConnection);
        };
        roomMeiDsp[size_t(m)] = o;
    }

    auto* heightGroup = new platform::Frame(this, QStringLiteral("部屋高さ"));
    heightGroup->setGeometry(px(90), px(2580), px(3420), px(1020));
    const char* const heightCaption[2] = {"壁高さ", "床高さ"};
    for (int i = 0; i < 2; ++i) {
        auto* cap = new platform::Label(heightGroup, QString::fromUtf8(heightCaption[i]));
        cap->setGeometry(px(120), px(270 + 360 * i), px(1200), px(300));
        cap->setAutoFillBackground(true);
        cap->setBackColor(QColor(0, 0, 128));
        cap->setForeColor(Qt::white);
        // Index 0 is the wall height and 1 the floor height, the same in SizeText, restoreText_
        // and checkHeight.
        auto* t = new platform::TextBox(heightGroup);
        t->setIndex(i);
        t->setGeometry(px(1380), px(270 + 360 * i), px(1320), px(300));
        t->setAlignment(1);
        t->GotFocus = [this, i] { OnSizeTextGotFocus(i); };
        t->LostFocus = [this, i] { OnSizeTextLostFocus(i); };
        t->KeyPress = [this, i](int& k) { OnSizeTextKeyPress(i, k); };
        SizeText[size_t(i)] = t;
        auto* unit = new platform::Label(heightGroup, QStringLiteral("mm"));
        unit->setGeometry(px(2760), px(300 + 360 * i), px(400), px(255));
    }

    auto* typeGroup = new platform::Frame(this, QStringLiteral("部屋タイプ"));
    typeGroup->setGeometry(px(105), px(3660), px(3405), px(1695));
    Combo1 = new platform::ComboBox(typeGroup, platform::vbComboDropdownList);
    Combo1->setGeometry(px(120), px(270), px(3165), px(300));
    Combo1->Click = [this] { OnCombo1Click(); };
    for (int n = 3; n <= 8; ++n) {
        auto* c = new platform::CheckBox(typeGroup, QString::fromUtf8(kFlagCaption[n]));
        c->setIndex(n);
        // Lays the six boxes out in two rows of three. Box 7 has k = 4, so it stands in the second
        // column of the second row.
        const int k = n - 3;
        c->setGeometry(px(120 + 1080 * (k % 3)), px(720 + 420 * (k / 3)), px(1035), px(300));
        // Queued, so that the box has taken its new value by the time applyFlagBoxes reads all
        // six.
        c->MouseUp = [this](int, int, float, float) {
            QMetaObject::invokeMethod(this, [this] { applyFlagBoxes(); }, Qt::QueuedConnection);
        };
        CheckFlag[size_t(n)] = c;
    }

    Command3 = new platform::CommandButton(this, QStringLiteral("OK"));
    Command3->setGeometry(px(2235), px(5490), px(1185), px(300));
    Command3->Click = [this] { OnCommand3Click(); };

    auto* mouldGroup = new platform::Frame(this, QStringLiteral("幅木・廻り縁"));
    mouldGroup->setGeometry(px(3600), px(4815), px(3405), px(1095));
    const char* const mouldCaption[2] = {"幅木", "廻り縁"};
    for (int i = 0; i < 2; ++i) {
        // The text boxes are numbered skirting 0, cornice 1, but the cornice stands in the upper
        // row. The 3D boxes are numbered by row, so Check1[0] belongs to the cornice and Text1[0]
        // to the skirting.
        const int row = i == 1 ? 0 : 1;
        auto* cap = new platform::Label(mouldGroup, QString::fromUtf8(mouldCaption[i]));
        cap->setGeometry(px(120), px(270 + 390 * row), px(900), px(300));
        auto* t = new platform::TextBox(mouldGroup);
        t->setIndex(i);
        t->setGeometry(px(1080), px(270 + 390 * row), px(900), px(300));
        t->Change = [this, i] { OnText1Change(i); };
        // Selects the whole text, so that typing replaces the old number.
        t->GotFocus = [t] {
            t->setSelStart(0);
            t->setSelLength(int(t->Text().size()));
        };
        // Enter is swallowed: the text box has nothing to do with it.
        t->KeyPress = [](int& k) {
            if (k == platform::vbKeyReturn)
                k = 0;
        };
        Text1[size_t(i)] = t;
        auto* c = new platform::CheckBox(mouldGroup, QStringLiteral("3D"));
        c->setIndex(row);
        c->setGeometry(px(2520), px(270 + 390 * row), px(700), px(300));
        Check1[size_t(row)] = c;
    }
    Command1[1] = new platform::CommandButton(this, QStringLiteral("編集(&E)"));
    Command1[1]->setGeometry(px(8580), px(4620), px(1185), px(300));
    Command1[0] = new platform::CommandButton(this, QStringLiteral("閉じる(&C)"));
    Command1[0]->setGeometry(px(8580), px(5010), px(1185), px(300));
    Command1[0]->setVisible(false);
    for (int i = 0; i < 2; ++i)
        Command1[size_t(i)]->Click = [this, i] { OnCommand1Click(i); };

    SSTab1 = new platform::SSTab(this, 3);
    SSTab1->setGeometry(px(3600), px(60), px(3705), px(4695));
    SSTab1->setTabCaption(0, QStringLiteral("部屋設定"));
    SSTab1->setTabCaption(1, QStringLiteral("部屋属性"));
    SSTab1->setTabCaption(2, QStringLiteral("部屋仕様"));
    auto* sheetGroup = new platform::Frame(SSTab1->page(0), QStringLiteral("シート名"));
    sheetGroup->setGeometry(px(60), px(60), px(3480), px(735));
    SheetNameLbl = new platform::Label(sheetGroup);
    SheetNameLbl->setGeometry(px(120), px(300), px(2200), px(300));
    HenkouBtn = new platform::CommandButton(sheetGroup, QStringLiteral("変更..."));
    HenkouBtn->setGeometry(px(2400), px(270), px(960), px(330));
    HenkouBtn->Click = [this] { OnHenkouBtnClick(); };
    auto* sizeGroup = new platform::Frame(SSTab1->page(0), QStringLiteral("サイズ"));
    sizeGroup->setGeometry(px(60), px(900), px(3480), px(2400));
    // This order fixes the indexes the setters write to: 0 ceiling, 1 wall and 2 floor area, 3
    // perimeter, 4 missing area, 5 missing length.
    const char* const sizeCaption[6] = {"天井面積", "壁面積", "床面積", "周長", "欠如面積", "欠如長さ"};
    const char* const sizeUnit[6] = {"㎡", "㎡", "㎡", "mm", "㎡", "mm"};
    const QPalette hl = QApplication::palette();
    for (int i = 0; i < 6; ++i) {
        auto* cap = new platform::Label(sizeGroup, QString::fromUtf8(sizeCaption[i]));
        cap->setGeometry(px(120), px(270 + 345 * i), px(1100), px(300));
        cap->setAutoFillBackground(true);
        cap->setBackColor(hl.color(QPalette::Highlight));
        cap->setForeColor(hl.color(QPalette::HighlightedText));
        SizeValue[size_t(i)] = new platform::Label(sizeGroup);
        SizeValue[size_t(i)]->setGeometry(px(1260), px(270 + 345 * i), px(1500), px(300));
        SizeValue[size_t(i)]->setAutoFillBackground(true);
        SizeValue[size_t(i)]->setBackColor(QColor(192, 192, 192));
        SizeValue[size_t(i)]->setAlignment(1);
        auto* unit = new platform::Label(sizeGroup, QString::fromUtf8(sizeUnit[i]));
        unit->setGeometry(px(2820), px(270 + 345 * i), px(500), px(300));
    }
    DBGrid1 = new QTableWidget(SSTab1->page(2));
    DBGrid1->setGeometry(px(60), px(60), px(3480), px(4100));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The five columns follow the order of the SELECT in LoadRoomSheetRows, which copies them by
    // position.
    DBGrid1->setColumnCount(5);
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("種別"), QStringLiteral("シートNo"), QStringLiteral("部位"),
                                        QStringLiteral("部材名"), QStringLiteral("積算ID")});
    auto* listGroup = new platform::Frame(this, QStringLiteral("部屋ｼｰﾄ"));
    listGroup->setGeometry(px(7365), px(60), px(2400), px(4455));
    List1 = new platform::ListBox(listGroup);
    List1->setGeometry(px(120), px(270), px(2160), px(4060));
    // A single click only selects; the sheet is exchanged on a double click.
    List1->DblClick = [this] { OnList1DblClick(); };
}

void RoomAttrForm::OnFormLoad()
{
    // Reloading empties the list and its selection, so DataZokusei has to run after this for the
    // room's type to show.
    LoadRoomTypes();
    Gaiyo::DrawEtchedLine(*Etched);
    roomMeiDsp[2]->setCaption(QStringLiteral("㎡を表示"));
    // Centres the form on its parent, or on the active window if it has none; with neither it
    // stays where it is.
    if (QWidget* owner = parentWidget() ? parentWidget() : QApplication::activeWindow()) {
        const QPoint c = owner->geometry().center();
        move(c.x() - width() / 2, c.y() - height() / 2);
    }
}

void RoomAttrForm::OnFormUnload(int&)
{
    parent_ = nullptr;
    // Ends the selection in the plan along with the form, provided a plan window exists.
    if (PlanHost* host = existingPlanHost())
        host->SelectClear();
    DBGrid1->setRowCount(0);
}

void RoomAttrForm::showDatabaseError(const QString& text)
{
    vb::MsgBox(text, vb::vbExclamation, gAppTitle);
}

// ---- properties ---------------------------------------------------------------

void RoomAttrForm::DataHeyaID(int16_t id) { roomId_ = id; }

// Sets the room that later changes are written to, shows its sheet rows and returns to the first
// tab. OnList1DblClick also calls it to refresh the grid after exchanging a sheet.
void RoomAttrForm::DataHeyaNo(int16_t node)
{
    node_ = node;
    LoadRoomSheetRows(node);
    SSTab1->setTab(0);
}

// Remembers the sheet and shows its name; 0 stands for no sheet.
void RoomAttrForm::DataSheetID(int16_t id)
{
    sheetId_ = id;
    ShowSheetName();
}

// Lengths are shown in whole millimetres, areas below with three decimals: 13.2 appears as 13.200.
void RoomAttrForm::DataSyuiL(float mm) { SizeValue[3]->setCaption(vb::Format(mm, QStringLiteral("0"))); }

void RoomAttrForm::DataKabeH(int16_t mm)
{
    wallHeight_ = mm;
    SizeText[0]->setText(vb::Format(int32_t(mm), QStringLiteral("0")));
    // The text shown also becomes the one checkHeight goes back to when an entry is rejected.
    restoreText_[0] = SizeText[0]->Text();
}

void RoomAttrForm::DataKabeM(float m2) { SizeValue[1]->setCaption(vb::Format(m2, QStringLiteral("0.000"))); }
void RoomAttrForm::DataKetujoL(float mm) { SizeValue[5]->setCaption(vb::Format(mm, QStringLiteral("0"))); }
void RoomAttrForm::DataKetujoM(float m2) { SizeValue[4]->setCaption(vb::Format(m2, QStringLiteral("0.000"))); }
void RoomAttrForm::DataTenjoM(float m2) { SizeValue[0]->setCaption(vb::Format(m2, QStringLiteral("0.000"))); }

void RoomAttrForm::DataYukaH(int16_t mm)
{
    floorHeight_ = mm;
    SizeText[1]->setText(vb::Format(int32_t(mm), QStringLiteral("0")));
    restoreText_[1] = SizeText[1]->Text();
}

void RoomAttrForm::DataYukaM(float m2) { SizeValue[2]->setCaption(vb::Format(m2, QStringLiteral("0.000"))); }

// Shows the room's drawing attributes without writing them back. Options and type list are filled
// with their guards down, and the check boxes react only to the mouse. In flags the low four bits
// are the type and bits 4 to 9 the boxes: 530 = 512 + 16 + 2 ticks boxes 3 and 8 and selects type
// 2.
void RoomAttrForm::DataZokusei(int16_t style, int32_t colour, int16_t labelMode, int16_t flags, int32_t backColour)
{
    selectStyleSquare(style);
    colour_ = colour;
    // -1 stands for no background colour of its own and is shown as white.
    backColour_ = backColour == -1 ? 16777215 : backColour;
    roomImage->setBackColor(uint32_t(backColour_));
    roomImage->setFillColor(uint32_t(colour_));

    optionsReact_ = false;
    for (int m = 0; m < 4; ++m) {
        // Qt does not let the ticked button of an exclusive group be unticked. Exclusion is lifted
        // while each value is set, so a mode outside 0 to 3 can leave all four empty.
        roomMeiDsp[size_t(m)]->setAutoExclusive(false);
        roomMeiDsp[size_t(m)]->setValue(m == labelMode);
        roomMeiDsp[size_t(m)]->setAutoExclusive(true);
    }
    labelMode_ = labelMode;
    optionsReact_ = true;

    flags_ = flags;
    for (int n = 3; n <= 8; ++n)
        CheckFlag[size_t(n)]->setValue((flags & flagBit(n)) ? 1 : 0);

    comboReacts_ = false;
    // Cleared first, so a type code that is not in the list shows as blank and not as the previous
    // room's type.
    Combo1->setListIndex(-1);
    for (int i = 0; i < Combo1->ListCount(); ++i)
        if (Combo1->ItemData(i) == (flags & 15)) {
            Combo1->setListIndex(i);
            break;
        }
    comboReacts_ = true;
}

void RoomAttrForm::SetValue(int16_t skirting, int16_t cornice)
{
    Text1[0]->setText(QString::number(skirting));
    Text1[1]->setText(QString::number(cornice));
}

void RoomAttrForm::GetValue(int16_t& skirting, int16_t& cornice) const
{
    // A text that is no 16-bit number leaves the output as it was.
    try {
        // Each box has its own try, so an unusable skirting does not keep the cornice from being
        // read.
        skirting = vb::CInt(Text1[0]->Text());
    } catch (const vb::RuntimeError&) {
    }
    try {
        cornice = vb::CInt(Text1[1]->Text());
    } catch (const vb::RuntimeError&) {
    }
}

// Box 0 is the cornice and box 1 the skirting, the reverse of the order in Text1.
void RoomAttrForm::Set3DFlag(bool cornice3D, bool skirting3D)
{
    Check1[0]->setValue(cornice3D ? 1 : 0);
    Check1[1]->setValue(skirting3D ? 1 : 0);
}

// Reads the cornice's box, the upper one.
bool RoomAttrForm::GetM3DFlag() const { return Check1[0]->Value() == 1; }
// Reads the skirting's box, the lower one.
bool RoomAttrForm::GetH3DFlag() const { return Check1[1]->Value() == 1; }

// ---- reads ----------------------------------------------------------------------

void RoomAttrForm::LoadRoomSheetRows(int16_t node)
{
    // Emptied before anything can fail, so a closed database or a failed query never leaves
    // another room's rows on show.
    DBGrid1->setRowCount(0);
    if (!gSheetDB.isOpen())
        return;
    // The left joins keep a row whose part or material has no master entry; its name is null and
    // becomes an empty cell. The number matched against the sheet column is the room's node.
    const platform::QueryResult r = gSheetDB.exec(
        QStringLiteral("SELECT b.\"種別\", b.\"シートNo\", p.\"部位\", m.\"部材名\", b.\"積算ID\" "
                       "FROM (\"物件シート\" b LEFT JOIN \"部位マスタ部屋\" p ON b.\"部位ID\" = p.\"部位ID\") "
                       "LEFT JOIN \"部材マスタ\" m ON b.\"部材ID\" = m.\"部材ID\" "
                       "WHERE b.\"種別\" = 2 AND b.\"シートNo\" = ? ORDER BY b.\"部位ID\", b.\"積算ID\""),
        {int(node)});
    if (!r.ok) {
        showDatabaseError(r.error);
        return;
    }
    DBGrid1->setRowCount(int(r.rows.size()));
    for (int row = 0; row < int(r.rows.size()); ++row)
        for (int c = 0; c < 5; ++c) {
            const QVariant v = r.rows[size_t(row)].value(c);
            // The table takes ownership of the items and deletes them when its rows are removed.
            DBGrid1->setItem(row, c, new QTableWidgetItem(v.isNull() ? QString() : v.toString()));
        }
}

void RoomAttrForm::LoadRoomTypes()
{
    // Clearing and filling the list can raise its Click, which must not be written to the room.
    // The guard is lifted again before each early return, since otherwise the list would stay dead
    // after a failed query.
    comboReacts_ = false;
    Combo1->Clear();
    comboReacts_ = true;
    if (!gSheetDB.isOpen())
        return;
    const platform::QueryResult r =
        gSheetDB.exec(QStringLiteral("SELECT \"部屋タイプ\", \"タイプコード\" FROM \"部屋タイプ\" ORDER BY \"タイプコード\""));
    if (!r.ok) {
        showDatabaseError(r.error);
        return;
    }
    comboReacts_ = false;
    for (const QVariantList& row : r.rows) {
        Combo1->AddItem(row.value(0).isNull() ? QString() : row.value(0).toString());
        // The type code travels as item data. DataZokusei compares it with the low four bits of
        // the flags, so only codes from 0 to 15 can be found there.
        Combo1->setItemData(Combo1->NewIndex(), row.value(1).toInt());
    }
    Combo1->setListIndex(-1);
    comboReacts_ = true;
}

// Looks up the caption for sheetId_. Without a sheet no query is made, and with the database
// closed the old caption stays.
void RoomAttrForm::ShowSheetName()
{
    if (sheetId_ == 0) {
        SheetNameLbl->setCaption(QStringLiteral("未設定"));
        return;
    }
    if (!gSheetDB.isOpen())
        return;
    const platform::QueryResult r = gSheetDB.exec(
        QStringLiteral("SELECT \"シート名\" FROM \"部屋マスタ\" WHERE \"シートID\" = ? LIMIT 1"), {int(sheetId_)});
    if (!r.ok) {
        showDatabaseError(r.error);
        return;
    }
    // The room refers to a sheet that the master table does not have: there is nothing to edit, so
    // the edit button goes off until a known sheet is shown.
    if (r.rows.empty()) {
        SheetNameLbl->setCaption(QStringLiteral("未知のシート"));
        Command1[1]->setEnabled(false);
        return;
    }
    const QVariant name = r.rows.front().value(0);
    SheetNameLbl->setCaption(name.isNull() ? QString() : name.toString());
    Command1[1]->setEnabled(true);
}

void RoomAttrForm::ShowInvalidValue(int16_t code)
{
    if (code == 1)
        vb::MsgBox(QStringLiteral("不正な値が入力されました。"), vb::vbExclamation | vb::vbOKOnly, gAppTitle);
}

// ---- drawing attributes ------------------------------------------------------------

void RoomAttrForm::selectStyleSquare(int16_t style)
{
    // Unmarks the old square before marking the new one. The range check is needed because style_
    // may hold a value without a square. Nothing is written to the room here, so DataZokusei can
    // use this as well.
    if (style_ >= 0 && style_ <= 6)
        roomStyleSelectLbl[size_t(style_)]->setBackColor(vb::toQColor(kButtonFace));
    // A style without a square marks none and the preview shows solid.
    if (style >= 0 && style <= 6)
        roomStyleSelectLbl[size_t(style)]->setBackColor(Qt::black);
    style_ = style;
    roomImage->setFillStyle(style >= 0 && style <= 6 ? style : 6);
}

// Writes style, colour, label mode and flags together from the members, so a handler has to update
// its member first. A negative node means no room is set and nothing is written. A database
// failure is shown, and the members keep the new values.
void RoomAttrForm::applyAttributes()
{
    if (node_ < 0)
        return;
    try {
        CommonVozurModule::SetRoomAttributes(node_, style_, colour_, labelMode_, flags_);
    } catch (const vb::RuntimeError& e) {
        showDatabaseError(e.description());
    }
}

void RoomAttrForm::OnRoomStyleSelectLblClick(int index)
{
    // Clicking the square already marked writes nothing.
    if (index == style_)
        return;
    selectStyleSquare(int16_t(index));
    applyAttributes();
}

void RoomAttrForm::OnCommand2Click()
{
    platform::CommonDialog dlg;
    dlg.Color = uint32_t(colour_);
    dlg.CancelError = false;
    // A cancelled dialog leaves colour, preview and room untouched.
    if (!dlg.ShowColor())
        return;
    colour_ = int32_t(dlg.Color);
    roomImage->setBackColor(uint32_t(backColour_));
    roomImage->setFillColor(uint32_t(colour_));
    applyAttributes();
}

void RoomAttrForm::OnRoomMeiDspClick(int)
{
    // DataZokusei switches the options itself; those changes must not be stored as the user's
    // choice.
    if (!optionsReact_)
        return;
    // The index passed in is ignored and the ticked option decides, so a queued call that runs
    // late still stores what is on the screen.
    for (int m = 0; m < 4; ++m)
        if (roomMeiDsp[size_t(m)]->Value()) {
            labelMode_ = int16_t(m);
            applyAttributes();
            return;
        }
}

void RoomAttrForm::OnCombo1Click()
{
    if (!comboReacts_ || Combo1->ListIndex() < 0)
        return;
    // Builds the flags anew from the chosen type and the six boxes. Type 3 with boxes 5 (128) and
    // 7 (32) ticked gives 163.
    int16_t f = int16_t(Combo1->ItemData(Combo1->ListIndex()));
    for (int n = 3; n <= 8; ++n)
        if (CheckFlag[size_t(n)]->Value() == 1)
            f = int16_t(f | flagBit(n));
    flags_ = f;
    applyAttributes();
}

void RoomAttrForm::applyFlagBoxes()
{
    // Here the type comes from the stored flags and not from the list, so a type the list does not
    // know survives a click on a box.
    int16_t f = int16_t(flags_ & 15);
    for (int n = 3; n <= 8; ++n)
        if (CheckFlag[size_t(n)]->Value() == 1)
            f = int16_t(f | flagBit(n));
    flags_ = f;
    applyAttributes();
}

// ---- heights ----------------------------------------------------------------------

void RoomAttrForm::OnSizeTextGotFocus(int index) { restoreText_[size_t(index)] = SizeText[size_t(index)]->Text(); }

// Leaving the box commits the height just as Enter does, even when the text was not changed.
void RoomAttrForm::OnSizeTextLostFocus(int index) { checkHeight(index); }

void RoomAttrForm::OnSizeTextKeyPress(int index, int& keyAscii)
{
    if (keyAscii != platform::vbKeyReturn)
        return;
    // Takes the key away from the text box, as Enter only serves to commit the entry.
    keyAscii = 0;
    checkHeight(index);
}

// Checks a height and stores it, or shows the message and puts the last good text back. It accepts
// numbers that fit 16 bits: 40000 is numeric but makes CInt throw and is refused. The wall height
// must be at least 1, while the floor height may be 0 or negative.
void RoomAttrForm::checkHeight(int index)
{
    // The message takes the focus away: that loss checks nothing again.
    if (checking_)
        return;
    // Has to be cleared on every way out, since a guard left set would stop all later checks.
    checking_ = true;
    platform::TextBox& box = *SizeText[size_t(index)];
    const QString typed = box.Text();
    bool valid = vb::IsNumeric(typed);
    int16_t value = 0;
    if (valid) {
        try {
            value = vb::CInt(typed);
        } catch (const vb::RuntimeError&) {
            valid = false;
        }
    }
    if (valid && index == 0 && value < 1)
        valid = false;
    if (!valid) {
        ShowInvalidValue(1);
        box.setText(restoreText_[size_t(index)]);
        checking_ = false;
        return;
    }
    (index == 0 ? wallHeight_ : floorHeight_) = value;
    // From here on this entry is the one a later rejected text falls back to. The box itself then
    // shows the whole number that is stored.
    restoreText_[size_t(index)] = typed;
    box.setText(QString::number(value));
    try {
        // The call takes the sheet and both heights together, so the unchanged values are passed
        // along from the members.
        AppModule::StoreRoomSheetAndHeights(node_, sheetId_, wallHeight_, floorHeight_);
    } catch (const vb::RuntimeError& e) {
        showDatabaseError(e.description());
    }
    checking_ = false;
}

// ---- sheets -------------------------------------------------------------------------

void RoomAttrForm::OnHenkouBtnClick()
{
    // Lists the sheets whose attribute equals roomId_, in their display order, and marks the one
    // in use. The entry for no sheet carries id 0 and is offered only when there are sheets to
    // choose from.
    List1->Clear();
    if (!gSheetDB.isOpen())
        return;
    const platform::QueryResult r = gSheetDB.exec(
        QStringLiteral("SELECT \"シートID\", \"シート名\" FROM \"部屋マスタ\" WHERE \"シート属性\" = ? ORDER BY \"DispCode\""),
        {int(roomId_)});
    if (!r.ok) {
        showDatabaseError(r.error);
        return;
    }
    // Stays -1 when the current sheet is not among those listed; then no entry is marked.
    int selection = -1;
    if (!r.rows.empty()) {
        List1->AddItem(QStringLiteral("　＜なし＞"));
        List1->setItemData(List1->NewIndex(), 0);
        if (sheetId_ == 0)
            selection = List1->NewIndex();
        for (const QVariantList& row : r.rows) {
            List1->AddItem(row.value(1).isNull() ? QString() : row.value(1).toString());
            const int id = row.value(0).toInt();
            List1->setItemData(List1->NewIndex(), id);
            if (id == sheetId_)
                selection = List1->NewIndex();
        }
    }
    List1->setListIndex(selection);
}

void RoomAttrForm::OnList1DblClick()
{
    const int index = List1->ListIndex();
    if (index < 0)
        return;
    const int32_t chosen = List1->ItemData(index);
    // Item data has 32 bits but a sheet id only 16. The cast would turn 40000 into -25536, another
    // sheet's id, so such an entry is ignored.
    if (chosen < -32768 || chosen > 32767)
        return;
    const int16_t id = int16_t(chosen);
    platform::setScreenMousePointer(platform::vbHourglass);
    // Null when the node lies outside the drawing's nodes or has no room record; the transaction
    // is then not started.
    const RoomRec* rec = node_ >= 0 && node_ <= gDrawNode.ubound() ? gRoomRec.find(gDrawNode[node_].RecIndex) : nullptr;
    QString error;
    // Delete and insert together: a failure leaves the room's rows as they were.
    const bool done = rec && gSheetDB.inTransaction([&] {
        // The exception is turned into a false result inside the transaction, and its text is kept
        // outside the lambda for the message after the pointer is reset.
        try {
            SheetModule::DeleteRoomSheet(*rec);
            // Id 0 means no sheet: the old rows are deleted and none are inserted.
            if (id != 0)
                TextModule::InsertRoomSheet(node_, id);
            return true;
        } catch (const vb::RuntimeError& e) {
            error = e.description();
            return false;
        }
    });
    platform::setScreenMousePointer(0);
    if (!done) {
        // With no text of its own, as when the transaction itself fails, the message falls back on
        // the database's last error.
        showDatabaseError(error.isEmpty() ? gSheetDB.lastError() : error);
        return;
    }
    // The member and caption change only after the rows have been exchanged, so a failure leaves
    // the form showing the old sheet.
    sheetId_ = id;
    SheetNameLbl->setCaption(id != 0 ? List1->List(index) : QStringLiteral("未設定"));
    // Reads the grid again, because its rows belong to the sheet just replaced.
    DataHeyaNo(node_);
    Command1[1]->setEnabled(true);
    try {
        // The new sheet id is stored with the room as well; the heights go along unchanged.
        AppModule::StoreRoomSheetAndHeights(node_, sheetId_, wallHeight_, floorHeight_);
    } catch (const vb::RuntimeError& e) {
        showDatabaseError(e.description());
    }
}

// ---- mouldings and buttons -----------------------------------------------------------

void RoomAttrForm::OnText1Change(int index)
{
    const QString t = Text1[size_t(index)]->Text();
    bool ok = vb::IsNumeric(t);
    if (ok) {
        try {
            // CLng reads beyond 16 bits, so 40000 arrives as a number and is refused by the range
            // 0 to 30000; a value too large even for CLng throws and is refused too.
            const int32_t v = vb::CLng(t);
            ok = v >= 0 && v <= 30000;
        } catch (const vb::RuntimeError&) {
            ok = false;
        }
    }
    Command1[0]->setEnabled(ok);
}

// Only hides the form: drawing attributes and heights were written as they were changed, and the
// moulding texts stay readable through GetValue.
void RoomAttrForm::OnCommand3Click() { hide(); }

void RoomAttrForm::OnCommand1Click(int index)
{
    // Unloading, unlike the hiding done by OK, goes through OnFormUnload and so clears the plan's
    // selection.
    if (index == 0)
        unload();
}
