#pragma once
// The version window: program version and the notice against copying.
#include <QImage>

#include "platform/ui/form.h"

namespace platform {
class Label;
class TextBox;
} // namespace platform

class VersionForm : public platform::DefaultForm<VersionForm> {
public:
    VersionForm();
    // major.minor.revision in plain digits.
    static QString VersionText(int major, int minor, int revision);
    // The window's picture: the program's artwork with its title, the version
    // and the notice, the size of the window.
    static QImage MakePicture(const QString& version, const QString& notice);

    platform::Label* Label1 = nullptr;   // version
    platform::Label* Label3 = nullptr;   // "平面図ﾊﾞｰｼﾞｮﾝ："
    platform::Label* Label4 = nullptr;   // covers the window; a click closes it
    platform::TextBox* Text1 = nullptr;

protected:
    void OnFormLoad() override;
    void OnFormKeyDown(int& keyCode, int shift) override;
    void OnFormKeyPress(int& keyAscii) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QImage picture_;
};

// The program's version.
constexpr int kVersionMajor = 4;
constexpr int kVersionMinor = 0;
constexpr int kVersionRevision = 241;
