#pragma once
// "白黒テクスチャ": picks the elevation pattern of the material of one face
// from the pattern library and keeps the choice in the material's attribute
// file. The preview shows the face's own picture first, then the pattern
// clicked, as the edge drawing the elevation will show.
#include <cstdint>

#include <QImage>
#include <QString>

#include "platform/ui/form.h"

namespace platform {
class CommandButton;
class FileListBox;
class Label;
class PictureBox;
} // namespace platform

class MonoTextForm : public platform::DefaultForm<MonoTextForm> {
public:
    MonoTextForm();

    // 1: colour mode (folder "色", key "dimage", no edge drawing); any other
    // value: black and white.
    void SetMode(int16_t mode) { mode_ = mode; }
    void SetFromPlane(int32_t face);
    // The sub-folder of the pattern library the list shows.
    void SetPath(const QString& folder);
    // Draws an image file into the preview; false when it cannot be loaded
    // (the preview is then empty).
    bool DrawPicture(const QString& file, bool blackAndWhite);
    int16_t OK() const { return ok_; }

    platform::FileListBox* File1 = nullptr;
    platform::Label* Label1 = nullptr;
    platform::PictureBox* Picture1 = nullptr;
    platform::CommandButton* Command1[2] = {};   // "OK", "ｷｬﾝｾﾙ"

protected:
    void OnFormLoad() override;

private:
    void OnFile1Click();
    void OnOKClick();

    int16_t mode_ = 0;
    int16_t ok_ = 0;
    bool fitted_ = false;
    int16_t map_ = -1;
    QString folder_, file_, mapName_;
    QImage picture_;   // the loaded image at its own size
};
