#pragma once
// "建具属性設定": the picture (texture or 3D part) of every fitting type of the
// estimate database's fitting list, the area from which a fitting is
// deducted from its wall, and which fittings show their call names. The list
// is edited in a working copy (Temp建具リスト) and written back on OK or
// 更新(&A) in one transaction.
#include <memory>

#include <QString>

#include "platform/ui/comctl.h"
#include "platform/ui/control_array.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"

namespace platform {
class PictureBox;
class Database;
} // namespace platform

class TateguSetDlg : public platform::DefaultForm<TateguSetDlg> {
public:
    TateguSetDlg();
    ~TateguSetDlg() override;

    // True while nothing was committed.
    bool Cancel() const { return cancel_; }
    float ThresholdArea() const { return thresholdArea_; }
    void setThresholdArea(float value);
    // The name after the data folder and its separator when file lies in
    // it; file unchanged otherwise.
    static QString SetRelPathFile(const QString& file);

    platform::SSTab* SSTab1 = nullptr;
    platform::TreeView* TateguTree = nullptr;
    platform::ImageList* tateguList = nullptr;
    platform::Label* lblName = nullptr;
    platform::Frame* fraTexture = nullptr;
    platform::PictureBox* ttgPicture = nullptr;
    platform::CommandButton* cmdChange = nullptr;
    platform::Frame* fraArea = nullptr;
    platform::SSPanel* pnlArea = nullptr;
    platform::TextBox* AreaText = nullptr;
    platform::SSPanel* pnlArea2 = nullptr;
    platform::CommandButton* cmdDefault = nullptr;
    platform::Frame* fraKosyou = nullptr;
    platform::ControlArray<platform::SSOption> SSOption1;
    platform::CommandButton* cmdOK = nullptr;
    platform::CommandButton* cmdCancel = nullptr;
    platform::CommandButton* cmdApply = nullptr;
    platform::MenuItem mnuPopup;

protected:
    void OnFormLoad() override;
    void OnFormUnload(int& cancel) override;

private:
    enum class PopupChoice { None, Texture, Part };

    bool openDb();
    void CopyToTempList();
    void FillTateguTree();
    void LoadSaveSettings(int mode);
    bool CommitTateguList();
    void ShowTateguPicture(const QString& picture);
    void ShowWarning(int which);
    bool commitAll();

    void OnTateguTreeNodeClick(platform::Node& node);
    void changePicture();
    void OnAreaTextGotFocus();
    void OnAreaTextChange();
    void OnAreaTextKeyPress(int& keyAscii);
    void OnAreaTextLostFocus();
    void OnCmdDefaultClick();
    void OnSSOption1Click(int index);
    void OnCmdOKClick();
    void OnCmdApplyClick();
    void OnCmdCancelClick();

    std::unique_ptr<platform::Database> db_;
    bool cancel_ = true;
    float thresholdArea_ = 0.0f;
    bool modified_ = false;
    PopupChoice popupChoice_ = PopupChoice::None;
    QString areaTag_;
    int currentType_ = -1;
};
