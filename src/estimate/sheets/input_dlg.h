#pragma once
// The part picker: one part (部位) of the part master of rooms, fittings,
// fixtures or the exterior. Setting DialogType fills the list.
#include <cstdint>

#include <QString>

#include "platform/ui/control_array.h"
#include "platform/ui/form.h"

namespace platform {
class CommandButton;
class ListBox;
class PictureBox;
} // namespace platform

class InputDlg : public platform::DefaultForm<InputDlg> {
public:
    InputDlg();

    platform::PictureBox* Etched = nullptr;
    platform::ListBox* List1 = nullptr;
    platform::ControlArray<platform::CommandButton> Command1;   // 0 OK, 1 キャンセル

    int16_t BuiID() const { return buiId_; }
    bool Cancel() const { return cancel_; }
    // 2 rooms, 3 fittings, 4 fixtures, 5 exterior: caption, master, list.
    // Another type throws vb::RuntimeError(5) and lists nothing.
    void setDialogType(int16_t type);

protected:
    void OnFormLoad() override;
    void OnFormResize() override;

private:
    void LoadPartList();
    void OnList1Click();

    bool cancel_ = true;
    int16_t buiId_ = 0;
    uint8_t dialogType_ = 0;
    QString table_;
};
