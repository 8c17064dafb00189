/*
 * Notes a request for the stairs' 3D model as pending and builds no geometry itself.
 */
#include "elements/structure/stairs/kaidan_3d.h"

#include "program/pending.h"

namespace KaidanModule {

void MakeKaidan3D()
{
    NotePendingService("KaidanModule::MakeKaidan3D");
}

} // namespace KaidanModule
