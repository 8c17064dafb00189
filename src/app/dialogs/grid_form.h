#pragma once
// app/dialogs holds the dialogs that drive the plan window: grid, point and whole moves, storey copy, room names, stairs.
//
// "グリッド": the modeless dialog that edits the grid table (module lengths,
// their divisions and base points) and, when it closes, makes the entry it
// shows the plan's grid.
#include <array>
#include <cstdint>

#include <QString>

#include "platform/ui/form.h"

namespace platform {
class ComboBox;
class CommandButton;
class Label;
class ListBox;
class SSCommand;
class SSFrame;
class SSPanel;
class SSRibbon;
} // namespace platform

class GridForm : public platform::DefaultForm<GridForm> {
public:
    GridForm();

    // The entry the dialog shows.
    int16_t GetCurGrid() const { return shown_; }
    // Shows that entry: refills the module list and selects it there.
    void SetCurGrid(int16_t index);
    // A click of the grid-origin mode: adds a base point there to the shown
    // entry, or offers to delete the base point that lies exactly there.
    void SetNewBase(int32_t x, int32_t y);

    // What the dialog chose so far (-1: no change).
    int16_t ChosenDivision() const { return chosenDiv_; }
    int16_t ChosenBase() const { return chosenBase_; }
    bool PendingEntry() const { return pending_; }
    int16_t BaseMode() const { return baseMode_; }

    platform::Label* Label1 = nullptr;
    platform::ComboBox* Combo1 = nullptr;
    platform::SSPanel* SSPanel3 = nullptr;               // "基点": raised division page, sunken base page
    std::array<platform::SSPanel*, 2> SSPanel2{};        // the two pages
    platform::ListBox* List1 = nullptr;                  // one pitch per division
    platform::SSFrame* SSFrame1 = nullptr;               // "分割数"
    std::array<platform::SSRibbon*, 10> SSRibbon1{};     // button i: division i + 1
    platform::ListBox* List2 = nullptr;                  // "原点", 1, 2, ...
    std::array<platform::SSCommand*, 3> SSCommand2{};    // "新規", "変更", "削除"
    platform::CommandButton* cmdClose = nullptr;         // "閉じる" (also Escape)

protected:
    void OnFormLoad() override;
    void OnFormUnload(int& cancel) override;

private:
    void FillModuleCombo();
    void ShowDivisions();
    void EnableDivisionButtons(bool on);
    void FillBaseList();
    void UpdateBaseButtons();
    void selectInCombo(int16_t index);
    void enableDivisionPage(bool on);
    bool refuseTypedLength();

    void OnCombo1Click();
    void OnCombo1Change();
    void OnSSRibbon1Click(int16_t index, int value);
    void OnList1DblClick();
    void OnSSPanel3Click();
    void OnSSCommand2Click(int16_t index);
    void OnList2DblClick();

    int16_t shown_ = 0;
    bool pending_ = false;
    int16_t chosenDiv_ = -1;
    int16_t baseMode_ = 0;
    int16_t chosenBase_ = -1;
    bool inChange_ = false;
    QString typed_;   // the module text as the user last typed it; empty after a pick
    bool basePage_ = false;
};
