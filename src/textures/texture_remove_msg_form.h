#pragma once
// "テクスチャ変更の解除": asks whether every recorded texture change of the
// exterior and interior goes. OK() is 1 after "はい", 0 otherwise.
#include <cstdint>

class TextureRemoveMsgForm {
public:
    static TextureRemoveMsgForm& instance();
    static void unload();

    int showModal();
    int16_t OK() const { return ok_; }

private:
    int16_t ok_ = 0;
};
