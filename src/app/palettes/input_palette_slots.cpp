/*
 * Gives eight palette slots of the plan window a factory each, without making a palette here. A
 * window comes into being when its slot calls the factory.
 */
#include "app/vozur_form.h"
#include "app/palettes/input_palette.h"
#include "app/palettes/gaikou_palette.h"
#include "app/palettes/hojyo_palette.h"
#include "app/palettes/kabe_palette.h"
#include "app/palettes/kiso_palette.h"
#include "app/palettes/pattern_palette.h"
#include "app/palettes/room_palette.h"
#include "app/palettes/siyou_palette.h"
#include "app/palettes/yane_palette.h"

// The lambdas capture nothing, so they hold no tie to f. For the holders derived from
// PaletteHolder, calling the factory also creates and loads the form, still hidden; Show brings it
// up.
void InstallInputPalettes(VozurForm& f)
{
    f.RoomSelectForm.factory = [] { return std::make_unique<RoomPaletteWindow>(); };
    f.KabeSelectForm.factory = [] { return std::make_unique<KabePaletteWindow>(); };
    f.PatternSelectForm.factory = [] { return std::make_unique<PatternPaletteWindow>(); };
    f.HojyoForm.factory = [] { return std::make_unique<HojyoPaletteWindow>(); };
    f.KisoSelectForm.factory = [] { return std::make_unique<KisoPaletteWindow>(); };
    f.SiyouSetForm.factory = [] { return std::make_unique<SiyouPaletteWindow>(); };
    f.GaikouSelectForm.factory = [] { return std::make_unique<GaikouPaletteWindow>(); };
    f.YaneSelectForm.factory = [] { return std::make_unique<YanePaletteWindow>(); };
}
