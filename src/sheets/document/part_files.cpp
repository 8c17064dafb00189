#include "sheets/document/cad_module.h"

namespace CADModule {

bool LoadPartFile(const QString&, int16_t, int16_t& fileNo)
{
    fileNo = 0;
    return false;
}

} // namespace CADModule
