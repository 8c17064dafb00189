#pragma once
// The simple estimate's settings "簡易見積設定": area unit and m² per 坪,
// fixed unit prices, tax rate. 設定 stores the boxes as typed.
#include "platform/ui/control_array.h"
#include "platform/ui/form.h"

namespace platform {
class SSCheck;
class SSCommand;
class SSFrame;
class SSOption;
class TextBox;
} // namespace platform

class KanniSetteiForm : public platform::DefaultForm<KanniSetteiForm> {
public:
    KanniSetteiForm();
    // True after 設定.
    bool OK() const { return ok_; }

    void OnSSCommand1Click(int index);

    platform::ControlArray<platform::SSOption> Option1;   // 0 坪, 1 ㎡
    platform::TextBox* Text1 = nullptr;                    // ㎡ per 坪
    platform::SSCheck* Check1 = nullptr;                   // 単価は常に以下の値を使う
    platform::ControlArray<platform::TextBox> Text2;      // 0 和室の単価, 1 和室以外の単価
    platform::TextBox* Text3 = nullptr;                    // tax rate
    platform::ControlArray<platform::SSCommand> SSCommand1;   // 0 設定, 1 ｷｬﾝｾﾙ

protected:
    void OnFormLoad() override;

private:
    void OnText2KeyPress(int index, int& keyAscii);
    void OnText3KeyPress(int& keyAscii);
    bool ok_ = false;
};
