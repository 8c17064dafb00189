#pragma once
// "計算式エディタ": lists the formulas by category, shows the call form and
// comment of the one clicked, inserts call forms and operators at the caret
// of the formula text and returns the edited text.
#include <QString>

#include "platform/ui/control_array.h"
#include "platform/ui/form.h"

namespace platform {
class CommandButton;
class Frame;
class Label;
class OptionButton;
class TextBox;
class TreeView;
} // namespace platform

class KeisanForm : public platform::DefaultForm<KeisanForm> {
public:
    KeisanForm();

    platform::Frame* SSFrame1 = nullptr;
    platform::ControlArray<platform::OptionButton> SSOption1;   // 0-4 categories, 5 (hidden) all
    platform::TreeView* TreeView1 = nullptr;
    platform::Label* Label3 = nullptr;                          // call form
    platform::TextBox* Text4 = nullptr;                         // comment
    platform::ControlArray<platform::CommandButton> SSCommand2; // operators
    platform::ControlArray<platform::CommandButton> SSCommand1; // 0 クリア, 2 関数作成 (hidden)
    platform::TextBox* Text1 = nullptr;                         // the formula
    platform::ControlArray<platform::CommandButton> SSCommand3; // 0 OK, 1 ｷｬﾝｾﾙ
    platform::TreeView* TreeView2 = nullptr;                    // off the visible area

    bool GetOK() const { return ok_; }
    void SetText(const QString& text);
    QString GetText() const;
    // The mode letter ("r" rooms, ...). Lists again for the first category.
    void SetMode(const QString& mode);
    // Lists the formulas of the mode (and of "e") in the category letter;
    // an empty letter lists every formula whose code does not begin with "s".
    void FillFormulaList(const QString& letter);

protected:
    void OnFormLoad() override;

private:
    void OnTreeView1NodeClick(const QString& tag);
    void OnTreeView1DblClick();
    void insertText(const QString& text);

    bool ok_ = false;
    QString mode_;
    QString clicked_;
};
