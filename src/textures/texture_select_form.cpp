#include "textures/texture_select_form.h"

#include <memory>

namespace {
std::unique_ptr<TextureSelectForm>& slot()
{
    static std::unique_ptr<TextureSelectForm> p;
    return p;
}
} // namespace

TextureSelectForm& TextureSelectForm::instance()
{
    if (!slot())
        slot() = std::make_unique<TextureSelectForm>();
    return *slot();
}

void TextureSelectForm::unload() { slot().reset(); }
