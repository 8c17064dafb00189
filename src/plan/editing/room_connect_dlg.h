#pragma once
// The room merge dialog: the room type of the merged room, from the types of
// the selected rooms or from all room types, and whether fittings left
// without a wall go.
#include <array>
#include <cstdint>
#include <optional>

#include "platform/ui/form.h"

namespace platform {
class CheckBox;
class CommandButton;
class Frame;
class ListBox;
class OptionButton;
} // namespace platform

class RoomConnectDlgForm : public platform::DefaultForm<RoomConnectDlgForm> {
public:
    RoomConnectDlgForm();

    void SetSelectList(const QString& name, int16_t id);
    void SetAllList(const QString& name, int16_t id);
    bool GetOK() const { return ok_; }
    // The room list id of the entry chosen in the list shown; none when no
    // list is switched on or nothing is chosen there.
    std::optional<int32_t> GetListIndex() const;
    bool GetTateguFlag() const;
    void DelFromAllRoomList(int16_t id);
    // What the dialog does each time it becomes active.
    void Activate();

    // 0 the selected rooms' types, 1 all types; one of them is visible.
    std::array<platform::ListBox*, 2> List1{};
    platform::Frame* Frame1 = nullptr;
    // 0 "選択されている部屋", 1 "すべての部屋".
    std::array<platform::OptionButton*, 2> Option1{};
    platform::CheckBox* Check1 = nullptr;     // "不要な建具を削除"
    platform::CommandButton* cmdOK = nullptr;  // "合成"
    platform::CommandButton* cmdCancel = nullptr;

protected:
    void OnFormLoad() override;
    // An activation queued before the dialog was hidden changes nothing.
    void OnFormActivate() override
    {
        if (isVisible())
            Activate();
    }

private:
    void showList(int which);
    void confirm();
    bool ok_ = false;
};
