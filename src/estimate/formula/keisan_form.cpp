/*
 * Builds the formula editor window in code and wires its controls. Choosing a category refills the
 * formula tree, a click on a formula shows its call form and comment, and a double click or an
 * operator button puts text into the formula box. The closing buttons only hide the form, so the
 * caller can still read the edited text and the OK flag afterwards.
 */
#include "estimate/formula/keisan_form.h"

#include "estimate/formula/expr_module.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"

namespace {

int px(double twips) { return platform::twipsToPixels(twips); }

const char* const kCategoryCaption[6] = {"面積", "長さ", "個数", "数値", "関数", "全て"};
// Shares its index with the captions and with SSOption1. The empty last entry is the filter for
// all categories in FillFormulaList.
const char* const kCategoryLetter[6] = {"a", "l", "k", "v", "f", ""};
// The position is the SSCommand2 index, and the same string serves as caption and inserted text.
// The blanks keep an operator apart from its operands.
const char* const kOperator[14] = {" + ", " - ", " * ", " / ", " (", ") ", " = ",
                                   " < ", " > ", " <= ", " >= ", " AND ", " OR ", " <> "};

} // namespace

KeisanForm::KeisanForm()
{
    setWindowTitle(QStringLiteral("計算式エディタ"));
    setBorderStyle(platform::vbFixedDialog);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setWindowFlag(Qt::Tool, true);
    setControlBox(false);
    resize(px(7680), px(5640));

    SSFrame1 = new platform::Frame(this);
    SSFrame1->setGeometry(px(60), px(60), px(7560), px(4080));
    SSOption1.onEach([this](int index, platform::OptionButton& o) {
        o.Click = [this, index] {
            // The list is refilled only when the clicked button is the one that is on.
            if (SSOption1(index).Value())
                FillFormulaList(QString::fromLatin1(kCategoryLetter[index]));
        };
    });
    for (int i = 0; i < 6; ++i) {
        auto& o = SSOption1.add(i, new platform::OptionButton(SSFrame1, QString::fromUtf8(kCategoryCaption[i])));
        o.setGeometry(px(120), px(180 + 420 * i), px(900), px(360));
    }
    SSOption1(5).setVisible(false);
    SSOption1(0).setChecked(true);

    TreeView1 = new platform::TreeView(SSFrame1);
    TreeView1->setGeometry(px(1080), px(180), px(2880), px(3300));
    TreeView1->NodeClick = [this](platform::Node& node) { OnTreeView1NodeClick(node.Tag); };
    TreeView1->DblClick = [this] { OnTreeView1DblClick(); };
    Label3 = new platform::Label(SSFrame1);
    Label3->setBorderStyle(1);
    Label3->setGeometry(px(4080), px(180), px(3360), px(360));
    Text4 = new platform::TextBox(SSFrame1, true);
    Text4->setGeometry(px(4080), px(600), px(3360), px(2880));

    SSCommand2.onEach([this](int index, platform::CommandButton& b) {
        b.Click = [this, index] { insertText(QString::fromLatin1(kOperator[index])); };
    });
    int x = 120;
    // Button 13 comes before 11 and 12 so that it takes the place right after 10. The hidden pair
    // does not advance x, so 13 lands at 120 + 11 * 500 = 5620 and ends at 6100, left of the clear
    // button at 6360.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 11, 12}) {
        auto& b = SSCommand2.add(i, new platform::CommandButton(SSFrame1, QString::fromLatin1(kOperator[i])));
        b.setGeometry(px(x), px(3600), px(480), px(360));
        if (i == 11 || i == 12)
            b.setVisible(false);
        else
            x += 500;
    }
    SSCommand1.onEach([this](int index, platform::CommandButton& b) {
        // Only index 0 gets a handler; the hidden button 2 does nothing.
        if (index == 0)
            b.Click = [this] { Text1->setText(QString()); };
    });
    SSCommand1.add(0, new platform::CommandButton(SSFrame1, QStringLiteral("クリア"))).setGeometry(px(6360), px(3600), px(1080), px(360));
    SSCommand1.add(2, new platform::CommandButton(SSFrame1, QStringLiteral("関数作成"))).setVisible(false);

    Text1 = new platform::TextBox(this);
    Text1->setGeometry(px(60), px(4260), px(7560), px(420));
    SSCommand3.onEach([this](int index, platform::CommandButton& b) {
        b.Click = [this, index] {
            // Cancel leaves the flag as OnFormLoad set it, which is false.
            if (index == 0)
                ok_ = true;
            hide();
        };
    });
    auto& ok = SSCommand3.add(0, new platform::CommandButton(this, QStringLiteral("OK")));
    ok.setGeometry(px(4980), px(4860), px(1260), px(420));
    ok.setDefault(true);
    auto& cancel = SSCommand3.add(1, new platform::CommandButton(this, QStringLiteral("ｷｬﾝｾﾙ")));
    cancel.setGeometry(px(6360), px(4860), px(1260), px(420));
    cancel.setCancel(true);

    // Shows the clicked formula; it lies outside the visible client area.
    TreeView2 = new platform::TreeView(this);
    TreeView2->setGeometry(px(8000), px(0), px(2400), px(2400));
}

void KeisanForm::OnFormLoad()
{
    // Cleared on load, so that an OK from an earlier showing is not taken for this one.
    ok_ = false;
    if (mode_.isEmpty())
        mode_ = QStringLiteral("g");
    FillFormulaList(QStringLiteral("a"));
    TreeView2->ClearNodes();
}

void KeisanForm::SetText(const QString& text) { Text1->setText(text); }

QString KeisanForm::GetText() const { return Text1->Text(); }

void KeisanForm::SetMode(const QString& mode)
{
    mode_ = mode.isEmpty() ? QStringLiteral("g") : mode;
    // The button is checked and its category listed together, so the two agree after a mode
    // change.
    SSOption1(0).setChecked(true);
    FillFormulaList(QStringLiteral("a"));
}

void KeisanForm::FillFormulaList(const QString& letter)
{
    // The tree stays hidden while it is emptied and filled, so the single steps are not drawn.
    TreeView1->setVisible(false);
    TreeView1->ClearNodes();
    const int16_t count = ExprModule::GetFormulaCount();
    for (int16_t i = 0; i < count; ++i) {
        const QString code = ExprModule::GetFormulaText4(i);
        // With mode "r" and letter "a" the codes "ra" and "ea" are listed. The comparison is on
        // the whole code, so "rab" is not.
        const bool listed = letter.isEmpty() ? !code.startsWith(QLatin1Char('s'))
                                             : code == mode_ + letter || code == QStringLiteral("e") + letter;
        if (!listed)
            continue;
        const QString name = ExprModule::GetFormulaName(i);
        // The tag carries the name, by which the click handler finds the formula again.
        TreeView1->AddNode(name).Tag = name;
    }
    TreeView1->setVisible(true);
    TreeView1->Refresh();
    // The call form and comment belonged to a node that is now gone.
    Label3->setCaption(QString());
    Text4->setText(QString());
}

void KeisanForm::OnTreeView1NodeClick(const QString& tag)
{
    // Stored even when empty, so that a double click after an empty tag inserts nothing.
    clicked_ = tag;
    if (tag.isEmpty())
        return;
    ExprModule::ShowFormulaTree(tag, *TreeView2);
    // Nodes are counted from 1 here, so the loop includes NodeCount itself.
    for (int i = 1; i <= TreeView2->NodeCount(); ++i)
        TreeView2->Nodes(i).EnsureVisible();
    const int16_t f = ExprModule::FindFormula(tag);
    Text4->setText(ExprModule::GetFormulaText3(f));
    const QString params = ExprModule::GetFormulaText2(f);
    // A formula F with parameters "x,y" shows as "F(x,y)", one without parameters as the bare
    // name.
    Label3->setCaption(params.isEmpty() ? tag : tag + QLatin1Char('(') + params + QLatin1Char(')'));
}

void KeisanForm::OnTreeView1DblClick()
{
    if (clicked_.isEmpty())
        return;
    // Inserts what the label shows, so it relies on a preceding click having filled both the label
    // and clicked_.
    insertText(Label3->Caption());
}

void KeisanForm::insertText(const QString& text)
{
    // Replaces the selection, or inserts at the caret if nothing is selected. The focus then goes
    // back to the box so that typing can continue there.
    Text1->setSelText(text);
    Text1->SetFocus();
}
