#pragma once
// "ポイント移動": the distance and direction by which the marked points move.
#include <array>
#include <cstdint>

#include "platform/ui/form.h"

namespace platform {
class CommandButton;
class Label;
class TextBox;
} // namespace platform

class PointMoveForm : public platform::DefaultForm<PointMoveForm> {
public:
    PointMoveForm();

    // 0 up, 1 right, 2 down, 3 left.
    int16_t Direction() const { return direction_; }

    // Toggle buttons of one group: up, right, down, left.
    std::array<platform::CommandButton*, 4> Option1{};
    platform::Label* Label1 = nullptr;     // "移動量"
    platform::TextBox* Text1 = nullptr;    // the distance
    platform::Label* Label2 = nullptr;     // "mm"
    platform::CommandButton* cmdOK = nullptr;
    platform::CommandButton* cmdCancel = nullptr;

protected:
    void OnFormLoad() override;

private:
    void press(int16_t index);
    void ok();
    int16_t direction_ = 0;
};
