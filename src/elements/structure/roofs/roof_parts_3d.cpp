/*
 * Each of the three builders only records its own qualified name as a pending service; the node
 * index is ignored.
 */
#include "elements/structure/roofs/roof_parts_3d.h"

#include "program/pending.h"

namespace YaneModule {

void MakeDouma3D(int16_t)
{
    NotePendingService("YaneModule::MakeDouma3D");
}

void MakeEntotu3D(int16_t)
{
    NotePendingService("YaneModule::MakeEntotu3D");
}

void MakeRoofWindow3D(int16_t)
{
    NotePendingService("YaneModule::MakeRoofWindow3D");
}

} // namespace YaneModule
