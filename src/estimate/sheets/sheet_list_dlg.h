#pragma once
// "シートリスト": picks one master sheet of a kind and attribute, or none.
// The caller sets SheetType, ListID and SheetID, calls MakeSheetList, shows
// the dialog modally and reads Cancel, SheetID, SheetName and GetSize.
#include <cstdint>

#include <QString>

#include "platform/ui/control_array.h"
#include "platform/ui/form.h"

namespace platform {
class CommandButton;
class ListBox;
class PictureBox;
} // namespace platform

class SheetListDlg : public platform::DefaultForm<SheetListDlg> {
public:
    SheetListDlg();

    platform::PictureBox* Etched = nullptr;
    platform::ListBox* List1 = nullptr;
    platform::ControlArray<platform::CommandButton> Command1;   // 1 変更, 2 キャンセル

    bool Cancel() const { return cancel_; }
    void setDialogMode(int16_t mode);
    void setFlag(int16_t flag) { flag_ = flag; }
    int16_t ListID() const { return listId_; }
    void setListID(int16_t id) { listId_ = id; }
    // The fitting sheet's 建具幅 and 建具高 (sheet type 3 only); a sheet the
    // attribute does not list beeps and leaves them. Always 0.
    int16_t GetSize(int16_t& width, int16_t& height);
    // The selected entry's sheet id (0 for "＜なし＞"), else the last one set.
    int16_t SheetID() const;
    void setSheetID(int16_t id) { sheetId_ = id; }
    QString SheetName() const;
    // 1 exterior, 2 room, 3 fitting, 4 fixture, 5 other.
    void setSheetType(int16_t type) { sheetType_ = type; }
    // Lists "＜なし＞" and the sheets of the type and attribute; selects the
    // preset sheet. A type outside 1-5 throws vb::RuntimeError(5).
    void MakeSheetList();

protected:
    void OnFormLoad() override;

private:
    void OnList1Click();
    void OnCommand1Click(int index);

    bool cancel_ = true;
    int16_t flag_ = 0;
    int16_t listId_ = 0;
    int16_t sheetId_ = 0;
    int16_t sheetType_ = 0;
};
