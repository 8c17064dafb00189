/*
 * Sets the factory that makes a RoomPaletteWindow for the form's RoomSelectForm.
 */
#include "app/vozur_form.h"
#include "plan/editing/input_palette.h"
#include "plan/editing/room_palette.h"

void InstallInputPalettes(VozurForm& f)
{
    f.RoomSelectForm.factory = [] { return std::make_unique<RoomPaletteWindow>(); };
}
