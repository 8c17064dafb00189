#include "app/vozur_form.h"
#include "plan/editing/input_palette.h"
#include "plan/editing/gaikou_palette.h"
#include "plan/editing/hojyo_palette.h"
#include "plan/editing/kabe_palette.h"
#include "plan/editing/kiso_palette.h"
#include "plan/editing/pattern_palette.h"
#include "plan/editing/room_palette.h"
#include "plan/editing/siyou_palette.h"
#include "plan/editing/yane_palette.h"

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
