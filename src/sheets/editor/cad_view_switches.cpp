// The scale items of the edit menu for a placed view of the house.
#include "platform/ui/menu.h"
#include "program/pending.h"
#include "sheets/editor/cad_form.h"

void CADForm::SelectScaleMenu(int16_t code)
{
    // Scale codes of a placed view: 15 is 1/50, 0 to 3 are 1/100 to 1/250.
    static const struct {
        int16_t code;
        const char* item;
    } items[] = {{15, "mnuChange50"}, {0, "mnuChange100"}, {1, "mnuChange150"}, {2, "mnuChange200"}, {3, "mnuChange250"}};
    for (const auto& it : items)
        mnu(QString::fromLatin1(it.item)).setChecked(it.code == code);
}

void CADForm::ChangeScale(int32_t)
{
    NotePendingService("CADForm::ChangeScale");
}
