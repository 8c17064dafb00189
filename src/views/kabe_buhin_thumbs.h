#pragma once
// The thumbnail part files of the outer-wall parts library: one line drawing
// of the front view (".qsp") for every 3D part (".tdd"). Missing ones are
// made from the 3D part in the user's copy of the folder; orphans that this
// code wrote there are deleted. The
// functions are members of the editor window.
#include "views/frm_kabe_buhin.h"
