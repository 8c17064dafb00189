#pragma once
// "階層変更": exchanges the drawing of the current storey with another one.
#include <array>
#include <cstdint>

#include "platform/ui/form.h"

namespace platform {
class CommandButton;
class Label;
class OptionButton;
} // namespace platform

class KaiCopyForm : public platform::DefaultForm<KaiCopyForm> {
public:
    KaiCopyForm();
    void SetCurKai(int16_t kai);
    void MakeMessage();

    platform::Label* Label1 = nullptr;   // "<n>階の図面と"
    platform::Label* Label2 = nullptr;   // "の図面を交換します。"
    // The two other storeys, ascending; each keeps its storey in its Tag.
    std::array<platform::OptionButton*, 2> Option1{};
    platform::CommandButton* cmdRun = nullptr;     // "実行"
    platform::CommandButton* cmdCancel = nullptr;  // "ｷｬﾝｾﾙ", the default button

private:
    void run();
    int16_t kai_ = 1;
};
