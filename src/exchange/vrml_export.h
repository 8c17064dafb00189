#pragma once
// The 3D model as a VRML 1.0 scene: one point list (the model's points,
// then the corners of the sub-faces lifted a few mm off their wall), then
// per texture map its picture embedded and every face of that map as an
// indexed face set with texture coordinates in repeats of the map.
#include <cstdint>
#include <functional>

#include <QByteArray>
#include <QString>

namespace VRMLModule {

// Writes the model to path (through a temporary file renamed into place, so
// a failure leaves the old file as it was). True (-1) when written; else 0
// with the cause in *error.
int16_t WriteVrml(const QString& path, QString* error = nullptr);
// The scene as bytes (CP932, CR LF); throws vb::RuntimeError when a map's
// picture is missing. progress, when given, is told each map's index.
QByteArray VrmlText(const std::function<void(int16_t map)>& progress = {});
QString TabIndent(int16_t n);

// Hands the 3D file writers and the render settings dialog to the
// perspective window (start-up; tests).
void InstallPersExports();

} // namespace VRMLModule
