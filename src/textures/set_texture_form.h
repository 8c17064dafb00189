#pragma once
// "テクスチャ初期設定": the default texture of each of the 31 exterior
// material slots, on seven tabs, with named texture sets saved in the data
// folder and the name of the set new starts load.
#include <cstdint>

#include <QString>
#include <QStringList>

#include "platform/ui/form.h"

namespace platform {
class TabStrip;
class Frame;
class ImageBox;
class Label;
class ComboBox;
class SSCommand;
} // namespace platform

class SetTextureForm : public platform::DefaultForm<SetTextureForm> {
public:
    static constexpr int kSlots = 31;

    SetTextureForm();

    // OK stores the table only: no face-mark question, no rebuild.
    void SetOnly() { setOnly_ = true; }
    void InitCtrl();
    int16_t OK() const { return ok_; }
    void SaveMapFile(const QString& name);

    // The folder of the set files.
    static QString SetFolder();

    platform::TabStrip* TabStrip1 = nullptr;
    platform::Frame* Frame3[7] = {};
    platform::ImageBox* Image2[kSlots] = {};
    platform::Label* Label1[kSlots] = {};
    platform::ComboBox* Combo1 = nullptr;
    platform::SSCommand* SSCommand2 = nullptr;     // "<< 追加"
    platform::SSCommand* SSCommand3 = nullptr;     // "<< 上書き"
    platform::SSCommand* SSCommand1[2] = {};       // "OK", "ｷｬﾝｾﾙ"

protected:
    void OnFormLoad() override;

private:
    void onTabClick();
    void loadThumbnail(int slot);
    void fillSetList(const QString& select);
    void pickSlot(int slot);
    void rightPress(int slot, int button);
    void onAdd();
    void onOverwrite();
    void onOK();
    void onCancel();

    QStringList saved_;
    int shownPage_ = -1;
    bool rightClick_ = false;
    int16_t setOnly_ = 0;
    int16_t ok_ = 0;
};
