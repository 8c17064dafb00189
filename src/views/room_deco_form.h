#pragma once
// "幅木・廻り縁": the skirting and cornice sizes of a room, in millimetres,
// with two optional "3D" boxes. The window stays loaded between uses, so the
// boxes carry over until the caller presets them again.
#include <cstdint>

#include "platform/ui/form.h"

namespace platform {
class CheckBox;
class CommandButton;
class Label;
class TextBox;
} // namespace platform

class RoomDecoForm : public platform::DefaultForm<RoomDecoForm> {
public:
    RoomDecoForm();

    // True when the window was last closed with its OK button.
    bool OK() const { return ok_; }
    void SetValue(int16_t skirting, int16_t cornice);
    // The two texts as numbers; a text that does not read as one gives 0.
    void GetValue(int16_t& skirting, int16_t& cornice) const;
    void Set3DFlag(bool cornice3D, bool skirting3D);
    bool GetM3DFlag() const;
    bool GetH3DFlag() const;

    // Whether a box's text is a size the dialog accepts (0 to 30000).
    static bool validSize(const QString& text);

    platform::Label* Label1[2] = {};        // 0 "幅木", 1 "廻り縁"
    platform::TextBox* Text1[2] = {};       // 0 skirting, 1 cornice
    platform::CheckBox* Check1[2] = {};     // 0 cornice in 3D, 1 skirting in 3D
    platform::CommandButton* Command1[2] = {};

protected:
    void OnFormQueryUnload(int& cancel, int unloadMode) override;

private:
    void OnText1Change();

    bool ok_ = false;
};
