#pragma once
// Two small prompts: whether to drop the per-face texture changes after the
// default textures changed, and what to do about a missing texture.
#include <cstdint>

#include <QCursor>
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

class NetTextureDlgForm : public platform::DefaultForm<NetTextureDlgForm> {
public:
    NetTextureDlgForm();
    void Message(const QString& textureName);
    // 0 "すべてはい", 1 "はい", 2 "いいえ", 3 "すべていいえ".
    int16_t Ret() const { return ret_; }

    platform::Label* Label1 = nullptr;
    platform::CommandButton* Command1[4] = {nullptr, nullptr, nullptr, nullptr};

protected:
    void OnFormLoad() override;

private:
    int16_t ret_ = 0;
    int savedPointer_ = 0;
};
