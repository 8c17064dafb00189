/*
 * Keeps the values behind the design outline window and moves them between its own fields and the
 * program's globals. DataLoad fills the fields from gGaiyou and gBukkenSheetSet, and
 * StoreDialogValues writes the edited ones back when Command1_Click runs OK or Update. Some steps,
 * such as choosing a method, write to the globals at once, so DataLoad first takes a snapshot that
 * Cancel restores and Unload drops. The expected order is therefore Load, DataLoad,
 * Command1_Click, Unload. RunSilentDefaults and RunNewDrawing go through these steps on a
 * temporary model without a window.
 */
#include "estimate/outline/sekkei_gaiyo_model.h"

#include "estimate/areas/area_table.h"
#include "estimate/sheets/sheet_preferences.h"
#include "plan/model/gaiyo.h"
#include "plan/model/sheet_rows.h"
#include "platform/sys/uihooks.h"
#include "program/program_globals.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "sheets/document/site_sheet.h"

namespace {

// The pick labels: 0-2 work kinds, 3-15 zoning districts, 16-18 fire zones.
const char16_t* const kMeisyo[19] = {
    u"新築工事", u"増築工事", u"改装工事",
    u"第一種低層住居専用地域", u"第二種低層住居専用地域", u"第一種中高層住居専用地域", u"第二種中高層住居専用地域",
    u"第一種住居地域", u"第二種住居地域", u"準住居地域", u"準工業", u"工業地域", u"工業専用", u"近隣商業", u"商業",
    u"指定なし",
    u"防火地域", u"準防火地域", u"指定なし",
};

QString areaText(double v) { return vb::Format(v, QStringLiteral("0.00")); }
QString areaText(float v) { return vb::Format(v, QStringLiteral("0.00")); }

// The area texts as the window shows them; a text that is no number stays.
template <std::size_t N>
void shownAreaTexts(std::array<QString, N>& texts)
{
    // These are the same texts that OnCommand2Click fills with computed areas. A text of 12.5
    // becomes 12.50.
    for (std::size_t i : {5, 6, 7, 8, 9, 10, 13, 14}) {
        if (!vb::IsNumeric(texts[i]))
            continue;
        try {
            texts[i] = vb::Format(vb::CDbl(texts[i]), QStringLiteral("0.00"));
        } catch (const vb::RuntimeError&) {
        }
    }
}

} // namespace

SekkeiGaiyoModel::SekkeiGaiyoModel()
{
    kouhouCaption = {QStringLiteral("在来工法"), QStringLiteral("２X４工法"), QStringLiteral("木質パネル工法")};
    for (int i : {5, 6, 7, 8, 9, 10, 13, 14})
        gaiyoText[std::size_t(i)] = QStringLiteral("0.00");
    preferencePath = PreferenceIniPath();
}

QString SekkeiGaiyoModel::MeisyoCaption(int n)
{
    // An index outside the table gives an empty caption instead of reading past its end.
    return n >= 0 && n < 19 ? QString::fromUtf16(kMeisyo[n]) : QString();
}

void SekkeiGaiyoModel::StoreDialogValues()
{
    for (std::size_t i = 0; i < gaiyoText.size(); ++i)
        gGaiyou.Text[i] = gaiyoText[i];
    // A text that is no number (or none a field can hold) leaves its value.
    for (std::size_t i = 0; i < TextSiyou.size(); ++i) {
        if (!vb::IsNumeric(TextSiyou[i]))
            continue;
        try {
            gGaiyou.Siyou[i] = vb::CSng(TextSiyou[i]);
        } catch (const vb::RuntimeError&) {
        }
    }
    // The field numbers are shifted by three: Textgaibu 3 to 10 go to Gaibu 0 to 7. DataLoad uses
    // the same shift, so change both together.
    for (std::size_t i = 0; i < 8; ++i)
        gGaiyou.Gaibu[i] = Textgaibu[i + 3];
    for (std::size_t i = 0; i < TextGaiheki.size(); ++i) {
        if (!vb::IsNumeric(TextGaiheki[i]))
            continue;
        try {
            gGaiyou.Gaiheki[i] = vb::CInt(TextGaiheki[i]);
        } catch (const vb::RuntimeError&) {
        }
    }
    // A chosen option is stored as -1, and DataLoad takes any nonzero value as chosen.
    gGaiyou.Tategu[0] = tateguOption[0] ? -1 : 0;
    gGaiyou.Tategu[1] = tateguOption[1] ? -1 : 0;
    gGaiyouFlag = chosenKey;
}

void SekkeiGaiyoModel::ClearSheetSettings()
{
    InitSettingRec& s = gBukkenSheetSet;
    s.FileName.clear();
    s.Kouhou = 0;
    s.UpperA = 0;
    for (int16_t& id : s.Values)
        id = 0;
    s.ListA.redim(0);
    s.Entries.redim(0);
}

void SekkeiGaiyoModel::OnCommand2Click()
{
    // The table must be recalculated before the reads below, which take their areas from
    // gAreaTable.
    RoomModule::CalcAreaTable();
    const auto cut = [](std::size_t k) { return RoomModule::CutToHundredths(gAreaTable[k]); };
    gaiyoText[6] = areaText(cut(43));
    // The total adds parts that were already cut, so it agrees with texts 8 to 10. Cut parts of
    // 10.12, 5.12 and 0 show 15.24.
    gaiyoText[7] = areaText(float(cut(0)) + float(cut(1)) + float(cut(2)));
    gaiyoText[8] = areaText(cut(0));
    gaiyoText[9] = areaText(cut(1));
    gaiyoText[10] = areaText(cut(2));
    gaiyoText[13] = areaText(cut(151));
    gaiyoText[14] = areaText(float(cut(33)) + float(cut(34)));
    gaiyoText[5] = areaText(RoomModule::CutToHundredths(ShikichiModule::GetShikichiArea()));
    updateEnabled = true;
}

void SekkeiGaiyoModel::OnMeisyoSelectBtnClick(int n)
{
    const QString caption = MeisyoCaption(n);
    if (n >= 0 && n <= 2) {
        // A text that already ends in 工事 is left alone, so picking a second work kind neither
        // appends to nor replaces the first.
        if (!gaiyoText[0].endsWith(QStringLiteral("工事")))
            gaiyoText[0] += caption;
    } else if (n >= 3 && n <= 15) {
        // Captions shortened in the table get their ending here: 準工業 becomes 準工業地域. Entry 15,
        // 指定なし, is stored as it is.
        const bool whole = caption.endsWith(QStringLiteral("地域")) || n == 15;
        gaiyoText[2] = whole ? caption : caption + QStringLiteral("地域");
    } else if (n >= 16 && n <= 18) {
        gaiyoText[3] = caption;
    }
}

void SekkeiGaiyoModel::Load()
{
    chosenKey = -1;
    preferencePath = PreferenceIniPath();
    FillKeyCombo();
    LoadMethod2Name();
    FillExteriorSheetCombos();
}

// Cancel restores from the snapshot, so this must come after Command1_Click.
void SekkeiGaiyoModel::Unload() { DropSheetBackup(); }

// Resets the globals, not the texts of this model. DataLoad has to follow before the fields show
// the cleared values.
void SekkeiGaiyoModel::DataClear()
{
    for (QString& t : gGaiyou.Text)
        t.clear();
    gGaiyou.Siyou.fill(0);
    for (QString& t : gGaiyou.Gaibu)
        t.clear();
    gGaiyou.Tategu.fill(0);
    for (std::size_t i : {5, 6, 7, 8, 9, 10, 13, 14})
        gGaiyou.Text[i] = QStringLiteral("0.00");
    ClearSheetSettings();
    ReadWritePreferences(1);
    // Set after the preferences call so that these values win over anything it leaves. DataLoad
    // then shows the second option as chosen.
    gGaiyou.Tategu[0] = 0;
    gGaiyou.Tategu[1] = -1;
    RefreshBukkenSheet();
    ResetExteriorSheetCombos();
    chosenKey = -1;
    selectKey(0);
    // Set again after selectKey so that no key counts as chosen, whatever the selection did.
    chosenKey = -1;
    gGaiyouFlag = -1;
    gSheetPrepared = 0;
    snapshot.sheetPrepared = 0;
    ResetExteriorSheetCombos();
}

bool SekkeiGaiyoModel::DataLoad()
{
    // Must come before the selections below, because choosing a method writes
    // gBukkenSheetSet.Kouhou.
    const bool backedUp = TakeSheetSnapshot();
    for (std::size_t i = 0; i < gaiyoText.size(); ++i)
        gaiyoText[i] = gGaiyou.Text[i];
    shownAreaTexts(gaiyoText);
    for (std::size_t i = 0; i < TextSiyou.size(); ++i)
        TextSiyou[i] = vb::CStr(gGaiyou.Siyou[i]);
    // Replaces the plain text from the loop: the first value always shows one decimal, so 5 reads
    // 5.0.
    TextSiyou[0] = vb::Format(gGaiyou.Siyou[0], QStringLiteral("0.0"));
    for (std::size_t i = 0; i < 8; ++i)
        Textgaibu[i + 3] = gGaiyou.Gaibu[i];
    tateguOption = {gGaiyou.Tategu[0] != 0, gGaiyou.Tategu[1] != 0};
    TextGaiheki = {QString::number(gGaiyou.Gaiheki[0]), QString::number(gGaiyou.Gaiheki[1])};
    SelectExteriorSheets();

    // A method the options do not offer counts as none.
    const int16_t method = gBukkenSheetSet.Kouhou;
    if (method >= 1 && method <= 3) {
        // The tag stops OnKouhouOptClick from overwriting the loaded text 4 with the caption.
        // Method 2 selects option 1, and its caption is used only if the text is empty.
        kouhouLockTag = QStringLiteral("Locked");
        selectKouhou(method - 1);
        kouhouLockTag.clear();
        if (gaiyoText[4].isEmpty())
            gaiyoText[4] = kouhouCaption[std::size_t(method - 1)];
    } else {
        selectKouhou(0);
    }

    // A list with fewer than two entries falls back to entry 0, a longer one to no selection. The
    // file name is compared without regard to case, and the last match wins.
    int candidate = 0;
    if (BukkenCmb.count() >= 2) {
        BukkenCmb.index = -1;
        candidate = -1;
    }
    for (int i = 0; i < BukkenCmb.count(); ++i)
        if (BukkenCmb.text[i].toUpper() == gBukkenSheetSet.FileName.toUpper())
            candidate = i;
    // A property whose rows are not made yet reads its file here.
    BukkenCmb.tag = gSheetPrepared ? QString() : gBukkenSheetSet.FileName;
    selectBukken(candidate);
    BukkenCmb.tag = QStringLiteral("-1");

    chosenKey = gGaiyouFlag;
    // A key that is not in the list leaves the combo without a selection, while chosenKey keeps
    // the value.
    KeyCombo.index = -1;
    for (int i = 0; i < KeyCombo.count(); ++i)
        if (KeyCombo.data[std::size_t(i)] == chosenKey)
            KeyCombo.index = i;
    return backedUp;
}

void SekkeiGaiyoModel::selectKouhou(int n)
{
    // Choosing the current option again does nothing, so the sheet list is not refilled and text 4
    // is kept.
    if (n < 0 || n > 2 || kouhouIndex == n)
        return;
    kouhouIndex = n;
    OnKouhouOptClick(n);
}

void SekkeiGaiyoModel::OnKouhouOptClick(int n)
{
    if (n < 0 || n > 2)
        return;
    if (kouhouLockTag != QStringLiteral("Locked"))
        gaiyoText[4] = kouhouCaption[std::size_t(n)];
    FillSheetSetList(n);
    selectBukken(BukkenCmb.count() >= 2 ? 1 : 0);
    // Stored one-based: option 0 becomes method 1. DataLoad accepts 1 to 3 and subtracts one.
    gBukkenSheetSet.Kouhou = int16_t(n + 1);
    updateEnabled = true;
}

// Returns false when a step failed, which tells the caller that the operation did not finish. OK
// changes only once OK or Cancel has run to its end.
bool SekkeiGaiyoModel::Command1_Click(int16_t index)
{
    // The master lists' defaults are written through a connection of their
    // own; without the database there is nothing to write them into.
    const auto saveDefaults = [] {
        if (!gSheetDB.isOpen())
            return true;
        try {
            Gaiyo::SaveDefaultSheets();
            return true;
        } catch (const vb::RuntimeError& e) {
            vb::MsgBox(e.description(), vb::vbExclamation, gAppTitle + QStringLiteral(" ｴﾗｰ"));
            return false;
        }
    };
    switch (index) {
    case 0:
        // Applied before the texts are stored, so a refusal here leaves gGaiyou as it was.
        if (!ApplyExteriorSheets())
            return false;
        StoreDialogValues();
        if (!saveDefaults())
            return false;
        ReadWritePreferences(2);
        if (!ReloadRoomSheets() || !ReloadFittingFrameSheets())
            return false;
        OK = true;
        break;
    case 1:
        if (!RestoreSheetSnapshot())
            return false;
        OK = false;
        break;
    // Update stores the values like OK, but does not call ReadWritePreferences, reload the room
    // and fitting frame sheets or change OK.
    case 2:
        if (!ApplyExteriorSheets())
            return false;
        StoreDialogValues();
        if (!saveDefaults())
            return false;
        updateEnabled = false;
        break;
    default:
        break;
    }
    return true;
}

// DataClear runs before DataLoad, so the OK step stores the cleared defaults rather than the
// previous values of the drawing.
void SekkeiGaiyoModel::RunSilentDefaults()
{
    SekkeiGaiyoModel m;
    m.Load();
    m.DataClear();
    m.DataLoad();
    m.Command1_Click(0);
    try {
        m.Unload();
    } catch (const vb::RuntimeError&) {
        // A backup table left behind is reused or replaced by the next load.
    }
}

// Gives the stored texts the same form DataLoad gives the shown ones, without opening the window.
// The temporary model only supplies the method captions.
void SekkeiGaiyoModel::StoreShownTexts()
{
    shownAreaTexts(gGaiyou.Text);
    const int16_t method = gBukkenSheetSet.Kouhou;
    if (method >= 1 && method <= 3 && gGaiyou.Text[4].isEmpty()) {
        SekkeiGaiyoModel m;
        m.LoadMethod2Name();
        gGaiyou.Text[4] = m.kouhouCaption[std::size_t(method - 1)];
    }
}

// Unlike RunSilentDefaults it does not run the OK step, so only what DataClear and DataLoad write
// to the globals remains.
void SekkeiGaiyoModel::RunNewDrawing()
{
    SekkeiGaiyoModel m;
    m.Load();
    m.DataClear();
    m.DataLoad();
    try {
        m.Unload();
    } catch (const vb::RuntimeError&) {
    }
}
