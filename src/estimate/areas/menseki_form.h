#pragma once
// The area basis "面積根拠確認": the building, total and storey floor areas
// as the design outline holds them, each with a 固定 check box that shows
// the fixed flag as the user last left it. 続ける stores the boxes as the
// fixed flags the area table honours; the numbers are only shown (a typed
// number would be stored nowhere).
#include <array>

#include "platform/ui/control_array.h"
#include "platform/ui/form.h"

namespace platform {
class CheckBox;
class CommandButton;
class Frame;
class ImageBox;
class Label;
class TextBox;
} // namespace platform

class MensekiForm : public platform::DefaultForm<MensekiForm> {
public:
    MensekiForm();
    // True after 続ける.
    bool OK() const { return ok_; }

    void OnCommand1Click(int index);

    platform::Frame* Frame1 = nullptr;
    // Rows top to bottom: 建築面積, 延床面積, 床面積1F, 床面積2F, 床面積3F. The
    // check box index is the fixed flag's, the text box index the design
    // outline text's (6-10).
    platform::ControlArray<platform::CheckBox> Check1;
    platform::ControlArray<platform::TextBox> GaiyoText;
    std::array<platform::Label*, 5> Label1{};   // the row captions
    platform::ImageBox* InfoIcon = nullptr;
    platform::Label* InfoNote = nullptr;
    platform::ControlArray<platform::CommandButton> Command1;   // 0 続ける, 1 ｷｬﾝｾﾙ

protected:
    void OnFormLoad() override;

private:
    void OnGaiyoTextKeyPress(int index, int& keyAscii);
    bool ok_ = false;
};
