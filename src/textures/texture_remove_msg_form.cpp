/*
 * Asks a yes/no question and keeps the answer in ok_, which OnFormLoad resets and only the yes
 * button sets. Both buttons hide the form instead of unloading it, so OK() can be read after the
 * modal call returns.
 */
#include "textures/texture_remove_msg_form.h"

#include "platform/ui/controls.h"
#include "textures/prompt_icon.h"

TextureRemoveMsgForm::TextureRemoveMsgForm()
{
    setCaption(QStringLiteral("テクスチャ変更の解除"));
    setBorderStyle(platform::vbFixedDialog);
    setControlBox(false);
    resize(470, 150);
    promptIcon(this);
    Label1[0] = new platform::Label(this, QStringLiteral("外観、内観の記録されているテクスチャ変更を全て解除しますか？"));
    Label1[0]->Move(960, 240, 5900, 300);
    Label1[1] = new platform::Label(
        this, QStringLiteral("[はい]を選択するとパース表示での個々のテクスチャ変更はすべて失われます。"));
    Label1[1]->Move(960, 600, 5900, 300);
    Command1[0] = new platform::CommandButton(this, QStringLiteral("はい"));
    Command1[0]->Move(2400, 1320, 1200, 400);
    Command1[1] = new platform::CommandButton(this, QStringLiteral("いいえ"));
    Command1[1]->Move(3800, 1320, 1200, 400);
    // Enter means no, the answer that keeps the recorded changes.
    Command1[1]->setDefault(true);
    Command1[0]->Click = [this] {
        ok_ = true;
        hide();
    };
    // Needs no assignment: ok_ is still false from OnFormLoad.
    Command1[1]->Click = [this] { hide(); };
}

void TextureRemoveMsgForm::OnFormLoad()
{
    centerOnScreen();
    ok_ = false;
}

