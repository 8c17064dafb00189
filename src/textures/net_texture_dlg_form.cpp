/*
 * Asks whether a missing texture should be downloaded and keeps the answer as the index of the
 * button pressed, showing the normal mouse pointer meanwhile.
 */
#include "textures/net_texture_dlg_form.h"

#include "platform/ui/controls.h"
#include "textures/prompt_icon.h"

NetTextureDlgForm::NetTextureDlgForm()
{
    setCaption(QStringLiteral("テクスチャが見つかりません"));
    setBorderStyle(platform::vbFixedDialog);
    setControlBox(false);
    resize(420, 160);
    promptIcon(this);
    Label1 = new platform::Label(this);
    Label1->Move(960, 240, 5100, 900);
    // The order is the answer code: Ret returns the index, so "いいえ" gives 2.
    const char* captions[4] = {"すべてはい", "はい", "いいえ", "すべていいえ"};
    for (int i = 0; i < 4; ++i) {
        Command1[i] = new platform::CommandButton(this, QString::fromUtf8(captions[i]));
        Command1[i]->Move(240 + i * 1500, 1440, 1400, 400);
        Command1[i]->Click = [this, i] {
            ret_ = int16_t(i);
            hide();
            platform::setScreenMousePointer(savedPointer_);
        };
    }
    // Enter answers "いいえ", so nothing is downloaded by a stray key.
    Command1[2]->setDefault(true);
}

void NetTextureDlgForm::OnFormLoad()
{
    centerOnScreen();
    // Saved before the reset to the default pointer; the button handlers put it back after hiding
    // the form.
    savedPointer_ = platform::screenMousePointer();
    platform::setScreenMousePointer(0);
}

void NetTextureDlgForm::Message(const QString& textureName)
{
    Label1->setCaption(QStringLiteral("「") + textureName + QStringLiteral("」が見つかりません。\r\n\r\n") +
                       QStringLiteral("インターネットでダウンロードしますか？"));
}
