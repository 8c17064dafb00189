/*
 * Shows a small prompt window whose OK button is enabled only while the text reads as a number.
 * InputNumber fills in the texts and the default, loading resets Tag to "False", and OK sets it to
 * "True" and hides the window. GetValue reads the controls afterwards, so the form must still
 * exist then.
 */
#include "plan/editing/input_number_form.h"

#include <QChar>

#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"

namespace {
int px(double twips) { return platform::twipsToPixels(twips); }

bool readsAsNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}
} // namespace

InputNumberForm::InputNumberForm()
{
    resize(px(3375), px(810));
    setBorderStyle(platform::vbFixedDialog);
    Label1 = new platform::Label(this);
    Label1->setGeometry(px(90), px(60), px(3150), px(240));
    Text1 = new platform::TextBox(this);
    Text1->setGeometry(px(90), px(330), px(2160), px(300));
    Text1->setAlignment(1);
    Text1->Change = [this] { cmdOK->setEnabled(readsAsNumber(Text1->Text())); };
    Text1->KeyPress = [this](int& key) {
        if (key == 13) {
            key = 0;
            if (cmdOK->isEnabled())
                cmdOK->click();
            return;
        }
        // Codes up to 32 include Backspace (8) and Ctrl+V (22), so pasting can bring in a sign or
        // decimal point that typing can't.
        if (key <= 32 || QChar(key).isDigit())
            return;
        key = 0;
        vb::Beep();
    };
    cmdOK = new platform::CommandButton(this, QStringLiteral("OK"));
    cmdOK->setGeometry(px(2340), px(300), px(900), px(360));
    cmdOK->setDefault(true);
    cmdOK->Click = [this] {
        Tag = QStringLiteral("True");
        hide();
    };
}

void InputNumberForm::OnFormLoad() { Tag = QStringLiteral("False"); }

void InputNumberForm::InputNumber(const QString& prompt, const QString& title, const QString& defaultValue)
{
    Label1->setCaption(prompt);
    setCaption(title);
    default_ = defaultValue;
    Text1->setText(defaultValue);
    cmdOK->setEnabled(readsAsNumber(defaultValue));
    Text1->setSelStart(0);
    Text1->setSelLength(int(defaultValue.size()));
}

QString InputNumberForm::GetValue() const { return cmdOK->isEnabled() ? Text1->Text() : default_; }
