#pragma once
// The environment map of the renderer.
#include <QString>

namespace TDX3Module {
// Loads the picture of an environment map. Pending: the environment-mapped
// faces are not built yet ("Outlines, line views, visibility, picking"), so
// there is no table to load it into.
void LoadEnvMap(const QString& path);
} // namespace TDX3Module
