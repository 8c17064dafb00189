// Starting a tool of the sheet canvas and the library pane beside the bar.
#include "platform/draw/picturebox.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "sheets/document/cad_module.h"
#include "elements/fixtures/shikichi_module.h"
#include "sheets/editor/cad_form.h"

void CADForm::NewCommand(int16_t tool)
{
    if (ToolState == 13) {
        // The area zoom ends as its button would end it.
        platform::ToolbarButton& zoom = Toolbar1->Buttons(QStringLiteral("kAreaZoom"));
        zoom.setValue(platform::tbrUnpressed);
        OnToolbar1ButtonClick(zoom);
    }
    Text1->setVisible(false);
    for (auto* box : Text2)
        box->setVisible(false);
    for (int i = 0; Picture1->hasOverlay(QStringLiteral("Line1"), i); ++i)
        Picture1->OverlayLineItem(QStringLiteral("Line1"), i).Visible = false;
    for (int i = 0; i < 2; ++i)
        if (Picture1->hasOverlay(QStringLiteral("Label2"), i))
            Picture1->Label(QStringLiteral("Label2"), i).Visible = false;

    switch (tool) {
    case 1:
    case 2: ToolState = 1; break;
    case 3:
    case 4: ToolState = 3; break;
    case 9:
    case 10: ToolState = 9; break;
    case 11: ToolState = 11; break;
    case 12: ToolState = 12; break;
    case 13: ToolState = 13; break;
    case 14:
    case 15: ToolState = 14; break;
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22: ToolState = ShikichiModule::HasShikichiBoundary() ? 20 : 16;   // a boundary: its later state break;
    case 23:
    case 24: ToolState = 23; break;
    case 25:
    case 26: ToolState = 25; break;
    default: break;   // 27 keeps the tool
    }
    PolyCount = 0;
    Picture1->setDrawMode(13);
}

void CADForm::ShowPartsPane(int16_t show)
{
    Picture4->setVisible(show != 0);
    if (LibraryThumbs)
        LibraryThumbs->setVisible(show != 0);
    ResizeControls();
}
