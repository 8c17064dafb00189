/*
 * Builds the sheet information palette from design sizes in twips: Panel1 carries a group of
 * buttons for the kinds of element, and Panel2 carries the foundation controls. A click needs an
 * open plan window and does nothing without one. "kKiso" starts the foundation input and then
 * enlarges the form to uncover Panel2, while the tools for shown kinds have the plan window update
 * its flow type and redraw.
 */
#include "app/palettes/siyou_palette.h"

#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "plan/draw/plan_draw_palette.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"

using platform::ToolbarButton;

namespace {
constexpr int kDesignWidth = 2010;
constexpr int kDesignHeight = 660;
int px(int twips) { return twips / platform::kTwipsPerPixel; }
} // namespace

SiyouSetForm::SiyouSetForm() : PaletteInstance(Traits{false, false})
{
    setCaption(QStringLiteral("シート情報"));
    Panel1 = new QWidget(this);
    Panel1->setGeometry(0, 0, px(kDesignWidth), px(kDesignHeight));
    Toolbar1 = new platform::Toolbar(Panel1);
    struct B {
        const char* key;
        const char* tip;
        bool shown;
    };
    static const B buttons[] = {{"kTategu", "建具", true},      {"kRoom", "部屋", true},
                                {"kBihin", "備品", true},       {"kKabe", "壁・手摺", true},
                                {"kYaneFuzoku", "屋根付属", true}, {"kKiso", "基礎", false},
                                {"kArea", "面積", false},       {"kLine", "長さ", false}};
    for (const B& b : buttons) {
        ToolbarButton& t = Toolbar1->AddButton(QString::fromLatin1(b.key), QString::fromUtf8(b.tip),
                                               platform::tbrButtonGroup);
        t.setToolTipText(QString::fromUtf8(b.tip));
        t.setVisible(b.shown);
        t.setEnabled(b.shown);
    }
    UseToolIcons(*Toolbar1);
    Toolbar1->Buttons(QStringLiteral("kTategu")).setValue(platform::tbrPressed);
    Toolbar1->ButtonClick = [this](ToolbarButton& b) { OnToolbar1ButtonClick(b); };
    Toolbar1->move(px(135), px(105));
    Toolbar1->resize(Toolbar1->sizeHint());

    // The foundation controls, below the visible area until "kKiso".
    Panel2 = new QWidget(this);
    // The top edge at 900 twips lies under the 660 twip client area, so the panel stays out of
    // sight without being hidden.
    Panel2->setGeometry(0, px(900), px(1980), px(2130));
    kiso.build(Panel2, 150, 1080);
    WireKisoControls(kiso, false);   // its toolbar has no handler
    resize(px(kDesignWidth), px(kDesignHeight));
}

void SiyouSetForm::OnPaletteLoad() { placeAtCanvasCorner(kDesignWidth, kDesignHeight); }

void SiyouSetForm::SetFormHeight(float h)
{
    CommonVozurModule::SetFormClientSize(*this, float(ScaleWidth()), h);
}

void SiyouSetForm::OnToolbar1ButtonClick(ToolbarButton& button)
{
    VozurForm* f = VozurForm::existing();
    if (!f)
        return;
    const QString key = button.Key();
    if (key == QLatin1String("kKiso")) {
        f->CmdKisoInput();
        // The command may have closed this palette, and then its panels must not be touched any
        // more.
        if (existing() != this)
            return;
        // Panel2 moves up to sit directly under Panel1 and takes its width. The client area then
        // grows to the sum of both heights, about 660 + 2130 = 2790 twips.
        Panel2->setGeometry(Panel1->x(), Panel1->y() + Panel1->height(), Panel1->width(), Panel2->height());
        SetFormHeight(float(platform::pixelsToTwips(Panel2->y() + Panel2->height())));
        return;
    }
    if (key == QLatin1String("kArea") || key == QLatin1String("kLine"))
        return;
    f->SetChangeFlowType();
    f->DrawVozur();
}
