#pragma once
// "背景": the perspective view's background, either a library picture or a
// vertical gradient between the two background colours (edited in place).
#include <cstdint>

#include <QString>

#include "platform/ui/form.h"

namespace platform {
class ImageBox;
class Label;
class OptionButton;
class SSCommand;
class PictureBox;
} // namespace platform

class BackForm : public platform::DefaultForm<BackForm> {
public:
    BackForm();

    void SetName(const QString& name) { name_ = name; }
    // In picture mode the picture's full path, else "".
    QString GetName() const;
    bool GetOK() const { return ok_ != 0; }
    void PreviewGrad();

    platform::OptionButton* Option1[2] = {};   // "画像", "グラデーション"
    platform::ImageBox* Image1 = nullptr;
    platform::Label* Label1 = nullptr;
    platform::Label* Label2[2] = {};           // top and bottom colour swatches
    platform::PictureBox* Picture1 = nullptr;
    platform::SSCommand* SSCommand1[2] = {};   // "ＯＫ", "ｷｬﾝｾﾙ"

protected:
    void OnFormLoad() override;
    void OnFormUnload(int& cancel) override;
    // The picture named by SetName is loaded when the dialog first shows.
    void showEvent(QShowEvent* e) override;

private:
    void choosePicture();
    void chooseColour(int index);
    void showSwatches();
    bool loadPicture();

    QString name_;
    int16_t ok_ = 0;
    bool prepared_ = false;
    // Kept from one use of the dialog to the next.
    static int16_t mode_;          // 1 picture, 0 gradient
    static int16_t pictureFailed_;
};
