/*
 * Builds two modal prompts whose buttons note the answer and hide the form, so the caller can
 * still read OK() or Ret() afterwards. OnFormLoad prepares each showing: the yes/no prompt forgets
 * its last answer, and the download prompt swaps the mouse pointer until a button is pressed.
 */
#include "textures/texture_prompts.h"

#include <QApplication>
#include <QStyle>

#include "platform/ui/controls.h"

namespace {

// Adds the style's standard icon at the prompt's left edge; the parent owns the label.
platform::Label* iconLabel(QWidget* parent, QStyle::StandardPixmap which)
{
    auto* icon = new platform::Label(parent);
    icon->setPixmap(QApplication::style()->standardIcon(which).pixmap(32, 32));
    icon->Move(240, 240, 480, 480);
    return icon;
}

} // namespace

TextureRemoveMsgForm::TextureRemoveMsgForm()
{
    setCaption(QStringLiteral("テクスチャ変更の解除"));
    setBorderStyle(platform::vbFixedDialog);
    setControlBox(false);
    resize(470, 150);
    iconLabel(this, QStyle::SP_MessageBoxQuestion);
    Label1[0] = new platform::Label(this, QStringLiteral("外観、内観の記録されているテクスチャ変更を全て解除しますか？"));
    Label1[0]->Move(960, 240, 5900, 300);
    Label1[1] = new platform::Label(
        this, QStringLiteral("[はい]を選択するとパース表示での個々のテクスチャ変更はすべて失われます。"));
    Label1[1]->Move(960, 600, 5900, 300);
    Command1[0] = new platform::CommandButton(this, QStringLiteral("はい"));
    Command1[0]->Move(2400, 1320, 1200, 400);
    Command1[1] = new platform::CommandButton(this, QStringLiteral("いいえ"));
    Command1[1]->Move(3800, 1320, 1200, 400);
    // Enter answers no, so the texture changes are not dropped by accident.
    Command1[1]->setDefault(true);
    Command1[0]->Click = [this] {
        ok_ = true;
        hide();
    };
    // Leaves ok_ at the false set by OnFormLoad.
    Command1[1]->Click = [this] { hide(); };
}

// Without this reset a yes from an earlier showing would count again.
void TextureRemoveMsgForm::OnFormLoad()
{
    centerOnScreen();
    ok_ = false;
}

NetTextureDlgForm::NetTextureDlgForm()
{
    setCaption(QStringLiteral("テクスチャが見つかりません"));
    setBorderStyle(platform::vbFixedDialog);
    setControlBox(false);
    resize(420, 160);
    iconLabel(this, QStyle::SP_MessageBoxQuestion);
    Label1 = new platform::Label(this);
    Label1->Move(960, 240, 5100, 900);
    // The order is the contract of Ret(): a button's index is the value returned.
    const char* captions[4] = {"すべてはい", "はい", "いいえ", "すべていいえ"};
    for (int i = 0; i < 4; ++i) {
        Command1[i] = new platform::CommandButton(this, QString::fromUtf8(captions[i]));
        Command1[i]->Move(240 + i * 1500, 1440, 1400, 400);
        Command1[i]->Click = [this, i] {
            ret_ = int16_t(i);
            hide();
            // Puts back the pointer OnFormLoad saved; every button takes this path.
            platform::setScreenMousePointer(savedPointer_);
        };
    }
    Command1[2]->setDefault(true);
}

// The current pointer has to be read before it is set to 0, or there would be nothing to restore.
void NetTextureDlgForm::OnFormLoad()
{
    centerOnScreen();
    savedPointer_ = platform::screenMousePointer();
    platform::setScreenMousePointer(0);
}

// Only fills in the text; showing the prompt is left to the caller.
void NetTextureDlgForm::Message(const QString& textureName)
{
    Label1->setCaption(QStringLiteral("「") + textureName + QStringLiteral("」が見つかりません。\r\n\r\n") +
                       QStringLiteral("インターネットでダウンロードしますか？"));
}
