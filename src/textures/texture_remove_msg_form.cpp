#include "textures/texture_remove_msg_form.h"

#include <memory>

#include "platform/sys/uihooks.h"

namespace {
std::unique_ptr<TextureRemoveMsgForm>& slot()
{
    static std::unique_ptr<TextureRemoveMsgForm> p;
    return p;
}
} // namespace

TextureRemoveMsgForm& TextureRemoveMsgForm::instance()
{
    if (!slot())
        slot() = std::make_unique<TextureRemoveMsgForm>();
    return *slot();
}

void TextureRemoveMsgForm::unload() { slot().reset(); }

int TextureRemoveMsgForm::showModal()
{
    // "いいえ" is the default: clearing the marks cannot be undone.
    const int answer = vb::MsgBox(QStringLiteral("外観、内観の記録されているテクスチャ変更を全て解除しますか？"),
                                  vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2,
                                  QStringLiteral("テクスチャ変更の解除"));
    ok_ = answer == vb::vbYes ? 1 : 0;
    return ok_;
}
