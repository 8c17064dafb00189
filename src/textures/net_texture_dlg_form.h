#pragma once
// "テクスチャが見つかりません": what to do about a missing texture, for this
// one or for all further ones.
#include <cstdint>

#include <QString>

#include "platform/ui/form.h"

namespace platform {
class Label;
class CommandButton;
} // namespace platform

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
