#include "model3d/store/env_map.h"

#include "program/pending.h"

namespace TDX3Module {

void LoadEnvMap(const QString&)
{
    NotePendingService("TDX3Module::LoadEnvMap");
}

} // namespace TDX3Module
