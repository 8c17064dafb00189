#pragma once
// What the perspective window's exports need of the 3D file layer, which
// sits above the views: the shape-file and VRML writers and the render
// settings dialog of the POV-Ray hand-over. The file layer hands them over
// at start-up; an empty entry means the service is not there.
#include <array>
#include <cstdint>
#include <functional>

#include <QString>

class QWidget;

// The choices of the render settings dialog.
struct PovRayOptions {
    bool ok = false;                 // "レンダリング" pressed
    int16_t rendMode = 0;            // 0 normal, 1 radiosity
    int16_t quality = 8;
    float width = 0, height = 0;     // in: the picture's size; out: the image size
    int16_t backType = 2;            // 0 none, 1 colour, 2 sky, 3 picture
    int16_t softShadow = 0;
    float ambient = 1, sunLightPower = 1, matLightPower = 1;
    std::array<float, 3> sun{1, 1, 1}, back1{0, 0, 0}, back2{0, 0, 0};
};

struct PersExportCalls {
    // Whole model by the path's extension; shows its own message on failure.
    std::function<bool(const QString& path)> SaveShapeFile;
    // VRML 1.0; no message of its own.
    std::function<bool(const QString& path)> WriteVrml;
    // Shows the dialog modally over owner and reads it back.
    std::function<void(QWidget* owner, PovRayOptions& options)> AskPovRayOptions;
};

PersExportCalls& PersExports();
