#pragma once
// "設計概要": the design outline of the drawing. The window shows a
// SekkeiGaiyoModel: it pulls the control texts into the model before each
// operation and shows the model again afterwards, with the reactions of the
// lists and options held off while it does.
#include <cstdint>
#include <utility>
#include <vector>

#include <QString>

#include "estimate/outline/field_checks.h"
#include "estimate/outline/sekkei_gaiyo_model.h"
#include "platform/ui/control_array.h"
#include "platform/ui/form.h"

namespace platform {
class ComboBox;
class CommandButton;
class Frame;
class Label;
class OptionButton;
class PictureBox;
class SSFrame;
class SSPanel;
class SSTab;
class TextBox;
} // namespace platform

class SekkeiGaiyoForm : public platform::DefaultForm<SekkeiGaiyoForm> {
public:
    SekkeiGaiyoForm();
    ~SekkeiGaiyoForm() override;

    // ---- what the callers use ----
    bool OK() const { return model_.OK; }
    // -1 disables 図面参照(&S), 0 enables it, other values change nothing.
    void setButtonLock(int16_t value);
    void DataLoad();
    void DataClear();
    // 0 OK, 1 Cancel, 2 Update; the window hides when the step finished.
    void Command1_Click(int16_t index);
    bool ReadGaibuDat(const QString& path);
    SekkeiGaiyoModel& model() { return model_; }

    // ---- controls ----
    platform::PictureBox* Etched = nullptr;
    QWidget* Frame2 = nullptr;
    QWidget* Diagram = nullptr;
    platform::Frame* Frame1 = nullptr;
    platform::CommandButton* Command2 = nullptr;   // 図面参照(&S)
    platform::ControlArray<platform::CommandButton> Command1;   // 0 OK, 1 ｷｬﾝｾﾙ, 2 更新(&A)
    platform::SSTab* SSTab1 = nullptr;
    platform::ControlArray<platform::SSFrame> SSFrame1;
    platform::ControlArray<platform::Label> LabelGaiyo;
    platform::ControlArray<platform::Label> Label2;
    platform::ControlArray<platform::TextBox> gaiyoText;
    platform::ControlArray<platform::TextBox> TextSiyou;
    platform::ControlArray<platform::TextBox> Textgaibu;
    platform::ControlArray<platform::TextBox> TextGaiheki;
    platform::ControlArray<platform::TextBox> Text1;
    platform::SSPanel* SSPanel1 = nullptr;
    platform::ControlArray<platform::Label> meisyoSelectBtn;
    platform::ControlArray<platform::OptionButton> KouhouOpt;
    platform::ComboBox* BukkenCmb = nullptr;
    platform::CommandButton* Command4 = nullptr;   // 参照...
    platform::ControlArray<platform::ComboBox> SheetSelectCmb;   // 2 (hidden), 3-10
    platform::ComboBox* KeyCombo = nullptr;
    platform::ControlArray<platform::OptionButton> TateguOption;
    platform::CommandButton* Command3 = nullptr;   // シート管理(&M)

protected:
    void OnFormLoad() override;
    void OnFormUnload(int& cancel) override;

private:
    void buildHeights();
    void buildAreas();
    void buildTab0(QWidget* page);
    void buildTab1(QWidget* page);
    void wireField(platform::TextBox& box, SekkeiGaiyo::FieldId id, bool discardEnter);

    // The control texts into the model, and the model into the controls.
    void pull();
    void push();
    // Runs fn on the model between a pull and a push.
    template <class F>
    void onModel(F&& fn)
    {
        pull();
        fn();
        push();
    }

    void onFieldLostFocus(platform::TextBox& box, SekkeiGaiyo::FieldId id);
    // The check of the field that has the focus; false when it refused.
    bool checkFocusedField();
    void ShowInputError(int16_t kind);
    void OnText1LostFocus(int index);
    void OnKouhouOptDblClick(int index);
    void OnMeisyoMouseMove(int index);
    void OnSSTab1Click();

    SekkeiGaiyoModel model_;
    std::vector<std::pair<platform::TextBox*, SekkeiGaiyo::FieldId>> checkedFields_;
    bool pushing_ = false;
    bool checking_ = false;
    bool refused_ = false;   // a check refused since the last accepted one
    bool typing_ = false;
};
