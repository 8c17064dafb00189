// Fixture figures edited in the sheet window.
#include "program/pending.h"
#include "sheets/editor/cad_form.h"

// Saves the figure under its file; false when nothing was saved.
bool CADForm::SaveBihin()
{
    NotePendingService("CADForm::SaveBihin");
    return false;
}

void CADForm::CadSaveParts()
{
    NotePendingService("CADForm::CadSaveParts");
}
