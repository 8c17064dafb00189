#pragma once
// The debug view "ＣＡＤデバッグ情報" over the sheet document: the part
// table with each slot's element count ("削除" for a free slot), a data
// check of every part, a part opened in the sheet window on a page of the
// book "印刷フォーム", and a redraw counter of the plan window.
#include <array>
#include <vector>

#include <QString>

#include "platform/ui/form.h"

class QTableWidget;

namespace platform {
class CommandButton;
class PictureBox;
class SSPanel;
class SSRibbon;
class StatusBar;
} // namespace platform

class CADInfoForm : public platform::DefaultForm<CADInfoForm> {
public:
    CADInfoForm();
    ~CADInfoForm() override;

    // Row i + 1 of the part table, columns 0 (name) and 1 (count or "削除").
    const std::vector<std::array<QString, 2>>& PartArray() const { return partArray_; }

    QTableWidget* TDBGrid1 = nullptr;
    platform::SSPanel* Panel1 = nullptr;
    platform::CommandButton* Command1 = nullptr;   // debug
    platform::CommandButton* Command2 = nullptr;   // 表示
    platform::CommandButton* Command3 = nullptr;   // BihinBlock作成
    platform::SSRibbon* SSRibbon1 = nullptr;
    platform::PictureBox* Picture1 = nullptr;
    platform::StatusBar* StatusBar1 = nullptr;

protected:
    void OnFormLoad() override;
    void OnFormUnload(int& cancel) override;

private:
    void OnCommand1Click();
    void OnCommand2Click();
    void OnCommand3Click() {}
    void OnSSRibbon1Click(int value);
    // The part on a page of the print-form book in the sheet window.
    void ShowPart(int16_t part);

    std::vector<std::array<QString, 2>> partArray_;
    bool redrawTest_ = false;
};
