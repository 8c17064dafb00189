#pragma once
// A number asked with a prompt, a title and a default. Tag is "True" after
// "OK", "False" when the window was closed.
#include "platform/ui/form.h"

namespace platform {
class CommandButton;
class Label;
class TextBox;
} // namespace platform

class InputNumberForm : public platform::DefaultForm<InputNumberForm> {
public:
    InputNumberForm();
    void InputNumber(const QString& prompt, const QString& title, const QString& defaultValue);
    // The typed text while it reads as a number, else the default.
    QString GetValue() const;

    platform::Label* Label1 = nullptr;
    platform::TextBox* Text1 = nullptr;
    platform::CommandButton* cmdOK = nullptr;

protected:
    void OnFormLoad() override;

private:
    QString default_;
};
