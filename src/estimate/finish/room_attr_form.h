/*
 * Keeps one room's attributes in plain integer members while the widgets show and edit them. The
 * opener hands values in through the Data, SetValue and Set3DFlag calls, and afterwards reads the
 * outcome through the const getters. The widget handlers are private, so outside code acts on the
 * dialog through those calls or through the public widget pointers. These pointers start null and
 * can be used only once the controls exist.
 */
#pragma once
// The room attribute dialog: fill pattern, colour, label mode, room type and
// flags, wall and floor heights and the room's estimate sheet. Every change
// reaches the drawing at once; "OK" only ends the editing.
#include <array>
#include <cstdint>

#include "platform/ui/form.h"

// Only pointers to these types appear below, so forward declarations are enough; a source file
// that calls into a widget must include that widget's own header.
class QTableWidget;
class RoomStyleSample;
namespace platform {
class CheckBox;
class ComboBox;
class CommandButton;
class Frame;
class Label;
class ListBox;
class OptionButton;
class PictureBox;
class SSTab;
class TextBox;
} // namespace platform

class RoomAttrForm : public platform::DefaultForm<RoomAttrForm> {
public:
    RoomAttrForm();

    // Write-only properties in the order the dialog declares them.
    void DataHeyaID(int16_t id);
    void DataHeyaNo(int16_t node);
    void DataSheetID(int16_t id);
    void DataSyuiL(float mm);
    // Heights are whole millimetres in 16 bits, so 32767 mm, about 32.7 m, is the largest that
    // fits, and fractions must be rounded by the caller. Lengths and areas come as float instead.
    void DataKabeH(int16_t mm);
    void DataKabeM(float m2);
    void DataKetujoL(float mm);
    void DataKetujoM(float m2);
    void DataTenjoM(float m2);
    void DataYukaH(int16_t mm);
    void DataYukaM(float m2);
    // Takes five attributes in one call, matching style_ to backColour_ in order. Style, label
    // mode and flags are all int16_t, so swapped arguments compile without complaint.
    void DataZokusei(int16_t style, int32_t colour, int16_t labelMode, int16_t flags, int32_t backColour);
    // Only records the pointer; the call itself neither reparents nor shows the form.
    void ParentForm(QWidget* parent) { parent_ = parent; }
    void SetValue(int16_t skirting, int16_t cornice);
    void GetValue(int16_t& skirting, int16_t& cornice) const;
    // Cornice comes first here but skirting comes first in SetValue and GetValue; with two bools
    // the compiler cannot catch a mix-up.
    void Set3DFlag(bool cornice3D, bool skirting3D);
    bool GetM3DFlag() const;
    bool GetH3DFlag() const;

    // What the dialog holds (tests and the opener read them back).
    int16_t node() const { return node_; }
    int16_t sheetId() const { return sheetId_; }
    int16_t style() const { return style_; }
    int32_t colour() const { return colour_; }
    int16_t labelMode() const { return labelMode_; }
    int16_t flags() const { return flags_; }
    int32_t backColour() const { return backColour_; }

    // Labels and samples both have seven entries, indexed 0 to 6.
    std::array<platform::Label*, 7> roomStyleSelectLbl{};
    std::array<RoomStyleSample*, 7> roomDrawStyle{};
    RoomStyleSample* roomImage = nullptr;
    platform::CommandButton* Command2 = nullptr;   // "参照...": colour
    std::array<platform::OptionButton*, 4> roomMeiDsp{};
    std::array<platform::TextBox*, 2> SizeText{};
    platform::ComboBox* Combo1 = nullptr;
    std::array<platform::CheckBox*, 9> CheckFlag{};   // 3 to 8 used
    platform::CommandButton* Command3 = nullptr;   // "OK"
    std::array<platform::TextBox*, 2> Text1{};
    std::array<platform::CheckBox*, 2> Check1{};
    std::array<platform::CommandButton*, 2> Command1{};   // 0 "閉じる(&C)", 1 "編集(&E)"
    platform::SSTab* SSTab1 = nullptr;
    platform::Label* SheetNameLbl = nullptr;
    platform::CommandButton* HenkouBtn = nullptr;
    std::array<platform::Label*, 6> SizeValue{};   // ceiling, wall, floor, perimeter, deducted area, length
    QTableWidget* DBGrid1 = nullptr;
    platform::ListBox* List1 = nullptr;
    platform::PictureBox* Etched = nullptr;

protected:
    void OnFormLoad() override;
    void OnFormUnload(int& cancel) override;

private:
    void LoadRoomSheetRows(int16_t node);
    void LoadRoomTypes();
    void ShowInvalidValue(int16_t code);
    void ShowSheetName();
    void selectStyleSquare(int16_t style);
    void applyAttributes();
    void applyFlagBoxes();
    void showDatabaseError(const QString& text);

    void OnRoomStyleSelectLblClick(int index);
    void OnCommand2Click();
    void OnRoomMeiDspClick(int index);
    void OnCombo1Click();
    void OnSizeTextGotFocus(int index);
    void OnSizeTextLostFocus(int index);
    // The key code is passed by reference, so the handler can hand back a different one.
    void OnSizeTextKeyPress(int index, int& keyAscii);
    void checkHeight(int index);
    void OnHenkouBtnClick();
    void OnList1DblClick();
    void OnText1Change(int index);
    void OnCommand3Click();
    void OnCommand1Click(int index);

    QWidget* parent_ = nullptr;
    int16_t roomId_ = 0;
    int16_t node_ = -1;
    int16_t sheetId_ = 0;
    int16_t wallHeight_ = 0;
    int16_t floorHeight_ = 0;
    // Starts at -1, outside the sample indexes 0 to 6, so an unset style matches no sample.
    int16_t style_ = -1;
    int32_t colour_ = 0;
    int16_t labelMode_ = 0;
    int16_t flags_ = 0;
    int32_t backColour_ = 0xFFFFFF;
    std::array<QString, 2> restoreText_;
    bool optionsReact_ = true;
    bool comboReacts_ = true;
    bool checking_ = false;
};
