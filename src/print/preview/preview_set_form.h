#pragma once
// The small text-and-font dialog of the plan print preview: the caller
// presets a text (a storey label) and a font, shows it modally and reads
// back whether "設定" was pressed and the chosen font name and size.
#include <cstdint>

#include <QString>

#include "platform/draw/canvas.h"
#include "platform/ui/control_array.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/threed.h"

class PreviewSetForm : public platform::DefaultForm<PreviewSetForm> {
public:
    PreviewSetForm();

    void SetText(const QString& text);
    void SetFontStyle(const platform::StdFont& font);
    bool GetOK() const { return ok_ != 0; }
    QString GetUserFontName() const;
    // The selected size entry; with none selected, the typed size (10.5).
    QString GetUserFontSize() const;
    void InitFontList();
    void ConfirmField();

    platform::Label* Label1;
    platform::ComboBox* Combo1;
    platform::Label* Label2;
    platform::ComboBox* Combo2;
    platform::TextBox* Text1;
    platform::ControlArray<platform::SSCommand> SSCommand1;

protected:
    void OnFormLoad() override;

private:
    void OnSSCommand1Click(int index);
    int16_t ok_ = 0;
};
