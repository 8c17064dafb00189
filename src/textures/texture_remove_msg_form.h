#pragma once
// "テクスチャ変更の解除": whether every recorded per-face texture change of
// the exterior and interior views goes, asked after the default textures
// changed. OK() is 1 after "はい", 0 otherwise.
#include <cstdint>

#include <QString>

#include "platform/ui/form.h"

namespace platform {
class Label;
class CommandButton;
} // namespace platform

class TextureRemoveMsgForm : public platform::DefaultForm<TextureRemoveMsgForm> {
public:
    TextureRemoveMsgForm();
    // 1 after "はい", otherwise 0.
    int16_t OK() const { return ok_ ? 1 : 0; }

    platform::Label* Label1[2] = {nullptr, nullptr};
    platform::CommandButton* Command1[2] = {nullptr, nullptr};

protected:
    void OnFormLoad() override;

private:
    bool ok_ = false;
};
