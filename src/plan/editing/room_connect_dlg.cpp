/*
 * Lets the user pick one entry from two lists that share one place in the window, and keeps the
 * answer for the caller to read afterwards. Loading empties both lists, so SetSelectList and
 * SetAllList have to fill them after that; Activate then settles the starting list and rows. The
 * option buttons decide which list is shown and which one GetListIndex reads. A double click and
 * the OK button both end in confirm, while cancelling just hides the window and leaves ok_ as it
 * was.
 */
#include "plan/editing/room_connect_dlg.h"

#include "platform/ui/controls.h"
#include "platform/ui/twips.h"

namespace {
// At 96 dpi a pixel is 15 twips, so 5265 twips come to 351 pixels.
int px(double twips) { return platform::twipsToPixels(twips); }
} // namespace

RoomConnectDlgForm::RoomConnectDlgForm()
{
    setWindowTitle(QStringLiteral("部屋合成"));
    resize(px(5265), px(2100));
    setBorderStyle(platform::vbFixedDialog);
    setControlBox(false);
    for (int i = 0; i < 2; ++i) {
        List1[i] = new platform::ListBox(this);
        List1[i]->setIndex(i);
        List1[i]->setGeometry(px(75), px(90), px(2835), px(1860));
        List1[i]->DblClick = [this] { confirm(); };
    }
    Frame1 = new platform::Frame(this, QStringLiteral("部屋リスト"));
    Frame1->setGeometry(px(3000), px(60), px(2160), px(840));
    Option1[0] = new platform::OptionButton(Frame1, QStringLiteral("選択されている部屋"));
    Option1[0]->setGeometry(px(90), px(240), px(1980), px(255));
    Option1[1] = new platform::OptionButton(Frame1, QStringLiteral("すべての部屋"));
    Option1[1]->setGeometry(px(90), px(510), px(1980), px(255));
    for (int i = 0; i < 2; ++i) {
        Option1[i]->setIndex(i);
        Option1[i]->Click = [this, i] { showList(i); };
    }
    Option1[0]->setValue(true);
    Check1 = new platform::CheckBox(this, QStringLiteral("不要な建具を削除"));
    Check1->setGeometry(px(3000), px(960), px(2160), px(255));
    cmdOK = new platform::CommandButton(this, QStringLiteral("合成"));
    cmdOK->setGeometry(px(3000), px(1320), px(1020), px(360));
    cmdOK->setDefault(true);
    cmdOK->Click = [this] { confirm(); };
    cmdCancel = new platform::CommandButton(this, QStringLiteral("キャンセル"));
    cmdCancel->setGeometry(px(4110), px(1320), px(1020), px(360));
    cmdCancel->setCancel(true);
    cmdCancel->Click = [this] { hide(); };
}

void RoomConnectDlgForm::OnFormLoad()
{
    ok_ = false;
    List1[0]->Clear();
    List1[1]->Clear();
    showList(0);
}

void RoomConnectDlgForm::showList(int which)
{
    List1[which]->setVisible(true);
    // The subtraction gives the index of the other list, so which has to be 0 or 1.
    List1[1 - which]->setVisible(false);
}

void RoomConnectDlgForm::Activate()
{
    // Without entries for the selected rooms the full list takes over, and the option leading back
    // to the empty list is disabled.
    if (List1[0]->ListCount() == 0) {
        Option1[1]->setValue(true);
        showList(1);
        Option1[0]->setEnabled(false);
    } else {
        List1[0]->setListIndex(0);
    }
    if (List1[1]->ListCount() > 0)
        List1[1]->setListIndex(0);
}

void RoomConnectDlgForm::confirm()
{
    hide();
    ok_ = true;
}

void RoomConnectDlgForm::SetSelectList(const QString& name, int16_t id)
{
    List1[0]->AddItem(name);
    // Relies on AddItem appending: in a sorted list the last row need not be the new one.
    List1[0]->setItemData(List1[0]->ListCount() - 1, id);
}

void RoomConnectDlgForm::SetAllList(const QString& name, int16_t id)
{
    List1[1]->AddItem(name);
    List1[1]->setItemData(List1[1]->ListCount() - 1, id);
}

std::optional<int32_t> RoomConnectDlgForm::GetListIndex() const
{
    for (int i = 0; i < 2; ++i) {
        if (!Option1[i]->Value())
            continue;
        const int row = List1[i]->ListIndex();
        if (row < 0)
            return std::nullopt;
        return List1[i]->ItemData(row);
    }
    return std::nullopt;
}

bool RoomConnectDlgForm::GetTateguFlag() const { return Check1->Value() == 1; }

void RoomConnectDlgForm::DelFromAllRoomList(int16_t id)
{
    for (int i = 0; i < List1[1]->ListCount(); ++i) {
        if (List1[1]->ItemData(i) == id) {
            // Removing a row shifts the later ones, so the search ends here; a second row with the
            // same id stays.
            List1[1]->RemoveItem(i);
            return;
        }
    }
}
