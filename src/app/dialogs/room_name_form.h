#pragma once
// "部屋名変更": a room's label text in one or more lines, turned into
// vertical writing and back, with its font and colour.
#include <cstdint>

#include <QString>

#include "platform/draw/canvas.h"
#include "platform/ui/form.h"

namespace platform {
class CommandButton;
class TextBox;
} // namespace platform

class RoomNameForm : public platform::DefaultForm<RoomNameForm> {
public:
    RoomNameForm();

    void SetName(const QString& name);
    void SetFont(const platform::StdFont& font, int32_t colour);
    // The text followed by character 1 and the font fields.
    QString GetName() const;
    // True after "OK".
    bool OK() const { return Tag == QStringLiteral("OK"); }
    const platform::StdFont& GetFont() const { return font_; }
    int32_t GetFontColor() const { return colour_; }

    // What a character adds to the vertical text: a line break and the
    // character with its long-vowel mark upright; a half-width (semi-)voiced
    // mark stays on the line of the character before it.
    static QString kinsoku(const QString& ch);
    // The vertical form: one character a line.
    static QString TateConv(const QString& text);

    platform::CommandButton* cmdFont = nullptr;   // "フォント変更"
    platform::TextBox* Text1 = nullptr;
    platform::CommandButton* tbV = nullptr;       // toolbar "V"
    platform::CommandButton* tbH = nullptr;       // toolbar "H"
    platform::CommandButton* cmdOK = nullptr;
    platform::CommandButton* cmdCancel = nullptr;

protected:
    void OnFormLoad() override;

private:
    void applyFont();
    void OnCmdFontClick();
    void OnToolbarClick(const QString& key);

    platform::StdFont font_;
    int32_t colour_ = 0;
};
