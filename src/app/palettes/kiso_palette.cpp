/*
 * Builds and wires the foundation controls, a set that can be placed in any panel, and puts them
 * into a palette of their own. Building only creates the widgets and their first state; wiring
 * then connects them to the plan window, so build must come first. The ribbons' positions serve as
 * mode and type numbers, which the getters read back from whichever ribbon is pressed. Handlers
 * look up the plan window at each click and do nothing without one.
 */
#include "app/palettes/kiso_palette.h"

#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/structure/framing/kiso_module.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"

namespace {
constexpr int kDesignWidth = 3255;
constexpr int kDesignHeight = 1230;
int px(int twips) { return twips / platform::kTwipsPerPixel; }
} // namespace

// The frame's position is passed in twips, so each panel can put the automatic layout box where it
// has room. The ribbons and the toolbar keep fixed places.
void KisoControls::build(QWidget* panel, int frameLeft, int frameTop)
{
    // The position in each table is the number used elsewhere: type 0 is Ａ in red, 1 is Ｂ in
    // green, 2 is Ｃ in black. Reordering one table alone would mismatch tips, colours and
    // commands.
    static const char* modes[] = {"変更", "布基礎", "独立基礎"};
    static const char* types[] = {"タイプＡ", "タイプＢ", "タイプＣ"};
    static const QColor colours[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 0)};
    for (int i = 0; i < 3; ++i) {
        platform::SSRibbon* m = InputRibbon[size_t(i)] = new platform::SSRibbon(panel);
        m->setToolTip(QString::fromUtf8(modes[i]));
        // A picture, as the design's ribbons have: the name is the tool tip.
        m->setPictureUp(PaletteForm::ToolIcon(QString::fromUtf8(modes[i])));
        // Modes and types have different group numbers, so choosing a type leaves the chosen mode
        // pressed.
        m->setGroupNumber(1);
        m->setGeometry(px(120) + i * 28, px(180), 26, 26);
        platform::SSRibbon* t = TypeRibbon[size_t(i)] = new platform::SSRibbon(panel);
        t->setToolTip(QString::fromUtf8(types[i]));
        // Only the last character fits the small ribbon: "タイプＡ" becomes "Ａ", with the whole name
        // in the tool tip.
        t->setCaption(QString::fromUtf8(types[i]).right(1));
        t->setGroupNumber(2);
        t->setBackColor(colours[i]);
        t->setGeometry(px(120) + i * 28, px(660), 26, 26);
    }
    // Hidden but kept in the array, so the loops over three ribbons need no special case.
    InputRibbon[2]->setVisible(false);
    // The first choices are mode 0 and type 1. No click handler is attached yet, so pressing them
    // here starts no command.
    InputRibbon[0]->setValue(true);
    TypeRibbon[1]->setValue(true);

    Frame1 = new platform::Frame(panel, QStringLiteral("自動配置"));
    Frame1->setGeometry(px(frameLeft), px(frameTop), px(1680), px(945));
    Check1 = new platform::CheckBox(Frame1, QStringLiteral("削除した後"));
    Check1->setGeometry(px(120), px(270), px(1440), px(300));
    // Cleared at first: deleting the user's lines is asked for, not assumed.
    Check1->setValue(platform::vbUnchecked);
    Command1 = new platform::CommandButton(Frame1, QStringLiteral("実行"));
    Command1->setGeometry(px(120), px(570), px(1440), px(330));

    Toolbar1 = new platform::Toolbar(panel);
    Toolbar1->AddButton(QStringLiteral("kTypeA"), QStringLiteral("A"), platform::tbrButtonGroup)
        .setToolTipText(QStringLiteral("タイプＡ"));
    Toolbar1->AddButton(QStringLiteral("kTypeB"), QStringLiteral("B"), platform::tbrButtonGroup)
        .setToolTipText(QStringLiteral("タイプＢ"));
    Toolbar1->AddButton(QStringLiteral("kTypeC"), QStringLiteral("C"), platform::tbrButtonGroup)
        .setToolTipText(QStringLiteral("タイプＣ"));
    Toolbar1->AddButton(QString(), QString(), platform::tbrSeparator);
    Toolbar1->AddButton(QStringLiteral("kAutoKiso"), QStringLiteral("自動"), platform::tbrDefault)
        .setToolTipText(QStringLiteral("基礎自動配置"));
    // Matches the type ribbon pressed above.
    Toolbar1->Buttons(QStringLiteral("kTypeB")).setValue(platform::tbrPressed);
    Toolbar1->move(0, px(1860));
}

int16_t KisoControls::inputMode() const
{
    for (int i = 0; i < 3; ++i)
        if (InputRibbon[size_t(i)]->Value())
            return int16_t(i);
    return 3;
}

int16_t KisoControls::type() const
{
    for (int i = 0; i < 3; ++i)
        if (TypeRibbon[size_t(i)]->Value())
            return int16_t(i);
    return 3;
}

bool KisoControls::deleteFlag() const { return Check1->Value() == platform::vbChecked; }

namespace {
// The handlers both palettes give their foundation controls.
void wire(KisoControls& c, bool toolbar)
{
    // The index is captured by value because it becomes the type number sent to the plan window. A
    // click that reports 0 is ignored, so only a ribbon going down starts a command.
    for (int i = 0; i < 3; ++i) {
        c.TypeRibbon[size_t(i)]->Click = [i](int value) {
            if (VozurForm* f = VozurForm::existing(); f && value != 0)
                f->CmdSetKisoType(int16_t(i));
        };
        // The command gets no mode number; inputMode() tells which ribbon is down.
        c.InputRibbon[size_t(i)]->Click = [](int value) {
            if (VozurForm* f = VozurForm::existing(); f && value != 0)
                f->CmdKisoInput();
        };
    }
    // The controls are captured by reference so that the check box is read at the click. The
    // struct must therefore stay at its address for as long as the button can be clicked.
    c.Command1->Click = [&c] {
        VozurForm* f = VozurForm::existing();
        if (!f)
            return;
        // "削除した後" ticked: the user's own lines go too.
        KisoModule::MakeKisoAuto(c.deleteFlag());
        f->DrawVozur();
    };
    // Without the toolbar handler, the bar's buttons start nothing in that panel.
    if (!toolbar)
        return;
    c.Toolbar1->ButtonClick = [](platform::ToolbarButton& b) {
        VozurForm* f = VozurForm::existing();
        if (!f)
            return;
        const QString key = b.Key();
        if (key == QLatin1String("kTypeA"))
            f->CmdSetKisoType(0);
        else if (key == QLatin1String("kTypeB"))
            f->CmdSetKisoType(1);
        else if (key == QLatin1String("kTypeC"))
            f->CmdSetKisoType(2);
        else if (key == QLatin1String("kAutoKiso"))
            f->DrawVozur();
    };
}
} // namespace

void WireKisoControls(KisoControls& c, bool toolbar) { wire(c, toolbar); }

KisoSelectForm::KisoSelectForm() : PaletteInstance(Traits{true, true})
{
    setCaption(QStringLiteral("基礎"));
    // With the frame at 1455 and 1680 wide, its right edge is at 3135 twips, inside the design
    // width of 3255. A wider frame needs a wider palette.
    c.build(this, 1455, 105);
    WireKisoControls(c, true);
    resize(px(kDesignWidth), px(kDesignHeight));
}

void KisoSelectForm::OnPaletteLoad() { placeAtCanvasCorner(kDesignWidth, kDesignHeight); }
