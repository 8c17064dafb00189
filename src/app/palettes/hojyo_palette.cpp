/*
 * Builds the toolbar and two hidden option panels once, then keeps the window just tall enough for
 * the toolbar plus the panel of the current tool. A toolbar click goes to the plan window as a
 * command, and SetPanel then swaps the panel. Offset and line type have no fields of their own:
 * GetOffset and GetLineType read the controls at each call. Form sizes are in twips, child widgets
 * in pixels.
 */
#include "app/palettes/hojyo_palette.h"

#include <QLineEdit>

#include "app/vozur_form.h"
#include "plan/draw/plan_draw_palette.h"
#include "plan/model/grid_table.h"
#include "program/settings_files.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/number_input.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

using platform::ToolbarButton;

namespace {
constexpr int kDesignWidth = 1635;
int px(int twips) { return twips / platform::kTwipsPerPixel; }
} // namespace

HojyoForm::HojyoForm() : PaletteInstance(Traits{false, false})
{
    setCaption(QStringLiteral("補助線"));
    Toolbar1 = new platform::Toolbar(this);
    struct B {
        const char* key;
        const char* tip;
        int style;
    };
    static const B buttons[] = {{"select", "選択", platform::tbrButtonGroup},
                                {"point2", "２点指定", platform::tbrButtonGroup},
                                {"para", "指定線からのオフセットで入力", platform::tbrButtonGroup},
                                {"", "", platform::tbrSeparator},
                                {"auto", "自動補助線", platform::tbrCheck}};
    // Paired with the buttons by position, so both arrays must keep the same order and length; the
    // empty entry belongs to the separator.
    static const char* captions[] = {"選択", "２点", "オフセット", "", "自動"};
    int i = 0;
    for (const B& b : buttons) {
        ToolbarButton& t = Toolbar1->AddButton(QString::fromLatin1(b.key), QString::fromUtf8(captions[i++]), b.style);
        t.setToolTipText(QString::fromUtf8(b.tip));
    }
    // Needs the captions set above, because each icon is drawn from its caption, which is then
    // cleared. The height hint is read afterwards, so it reflects the icon buttons.
    UseToolIcons(*Toolbar1);
    Toolbar1->Buttons(QStringLiteral("point2")).setValue(platform::tbrPressed);
    Toolbar1->ButtonClick = [this](ToolbarButton& b) { OnToolbar1ButtonClick(b); };
    Toolbar1->move(0, 0);
    Toolbar1->resize(px(kDesignWidth), Toolbar1->sizeHint().height());

    OffsetPanel = new QWidget(this);
    OffsetPanel->resize(px(1635), px(600));
    auto* label = new platform::Label(OffsetPanel, QStringLiteral("距離"));
    label->setGeometry(px(120), px(150), px(450), px(300));
    Text1 = new platform::TextBox(OffsetPanel);
    Text1->setAlignment(platform::vbRightJustify);
    Text1->setGeometry(px(600), px(120), px(900), px(330));
    Text1->setText(QStringLiteral("0"));
    Text1->GotFocus = [this] {
        Text1->setSelStart(0);
        Text1->setSelLength(int(Text1->Text().size()));
    };
    // Enter is swallowed, other codes below 33 pass so that editing keys such as backspace work,
    // and anything else that is not a digit beeps and is dropped.
    Text1->KeyPress = [](int& key) {
        if (key == 13) {
            key = 0;
            return;
        }
        if (key < 33 || CommonETCModule::IsDigitKey(int16_t(key)))
            return;
        vb::Beep();
        key = 0;
    };
    // The offsets GetOffset takes; anything else is refused on leaving.
    platform::GuardNumberBox(*Text1, {{1, 32000}, {}, {}});
    OffsetPanel->hide();

    TypePanel = new QWidget(this);
    TypePanel->resize(px(1635), px(615));
    Option1[0] = new platform::OptionButton(TypePanel, QStringLiteral("通り芯"));
    Option1[1] = new platform::OptionButton(TypePanel, QStringLiteral("補助"));
    // Each as wide as its caption needs: the two share the panel's width.
    Option1[0]->setGeometry(px(120), px(150), px(810), px(300));
    Option1[1]->setGeometry(px(945), px(150), px(660), px(300));
    Option1[1]->setValue(true);
    TypePanel->hide();
    resize(px(kDesignWidth), px(1020));
}

int HojyoForm::toolbarTwips() const { return platform::pixelsToTwips(Toolbar1->height()); }

// The panel shown here must match the button the constructor leaves pressed, point2.
void HojyoForm::OnPaletteLoad()
{
    placeAtCanvasCorner(Width(), 780);
    SetFormSize(float(ScaleWidth()), float(toolbarTwips()));
    SetPanel(QStringLiteral("point2"));
}

void HojyoForm::SetFormSize(float w, float h) { CommonVozurModule::SetFormClientSize(*this, w, h); }

void HojyoForm::SetPanel(const QString& key)
{
    // The automatic lines are a check button beside the tool group, so toggling them leaves the
    // current tool's panel in place.
    if (key == QLatin1String("auto"))
        return;
    OffsetPanel->hide();
    TypePanel->hide();
    // A key without a panel, such as select, gives null and the form shrinks to the toolbar alone.
    QWidget* panel = key == QLatin1String("point2") ? TypePanel : key == QLatin1String("para") ? OffsetPanel : nullptr;
    int extra = 0;
    if (panel) {
        panel->move(0, Toolbar1->height());
        panel->show();
        extra = platform::pixelsToTwips(panel->height());
    }
    SetFormSize(float(ScaleWidth()), float(toolbarTwips() + extra));
}

// Reading can rewrite the box: the initial "0" is numeric but below 1, so with a gModule of 910
// the box changes to 910 and 910 is returned. The replaced text is selected only in this
// out-of-range case, not when the text was no number.
int16_t HojyoForm::GetOffset()
{
    const QString module = QString::number(gModule);
    if (!vb::IsNumeric(Text1->Text())) {
        Text1->setText(module);
    } else {
        const double v = vb::Val(Text1->Text());
        if (v < 1 || v > 32000) {
            Text1->setText(module);
            Text1->setSelStart(0);
            Text1->setSelLength(int(module.size()));
        }
    }
    try {
        return vb::CInt(Text1->Text());
    } catch (const vb::RuntimeError&) {
        return 0;   // a module length beyond 16 bits
    }
}

// Selects the whole text and focuses the inner line edit, so the next typed number replaces the
// old one.
void HojyoForm::NextOffset()
{
    raise();
    activateWindow();
    Text1->setSelStart(0);
    Text1->setSelLength(int(Text1->Text().size()));
    if (QWidget* edit = static_cast<QWidget*>(Text1->lineEdit()))
        edit->setFocus();
}

int16_t HojyoForm::GetLineType() const { return Option1[0]->Value() ? 2 : 1; }

void HojyoForm::OnToolbar1ButtonClick(ToolbarButton& button)
{
    VozurForm* f = VozurForm::existing();
    if (!f)
        return;
    // Copied before the command runs, so the later SetPanel call does not depend on the button.
    const QString key = button.Key();
    if (key == QLatin1String("select"))
        f->CmdHojyoSelect();
    else if (key == QLatin1String("point2"))
        f->CmdHojyoInput2();
    else if (key == QLatin1String("para"))
        f->CmdHojyoOffset();
    else if (key == QLatin1String("auto"))
        f->CmdHojyoAuto();
    else
        return;
    // The command may close or replace this palette, so the panel is touched only while this is
    // still the current instance.
    if (existing() == this)
        SetPanel(key);
}

void HojyoPaletteWindow::PressTool(const QString& key, bool down)
{
    // An unknown key finds no button and is ignored.
    if (ToolbarButton* b = form().Toolbar1->findButton(key))
        b->setValue(down ? platform::tbrPressed : platform::tbrUnpressed);
}
