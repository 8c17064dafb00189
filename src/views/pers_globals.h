#pragma once
// The perspective window's public values that its settings dialog reads and
// writes: the two-axis drag mode and the environment pictures of its modes.
#include <cstdint>

#include <QString>

extern int16_t gAbMode;            // truth value: right drag turns and tilts, middle drag pans
extern QString gGaikanEnvMap;      // environment picture of the exterior mode
extern QString gNaikanEnvMap;      // of the interior mode
extern QString gChoukanEnvMap;     // of the bird's-eye mode
extern int16_t gDropShadow;        // truth value: the shadow switch of the exterior bar
extern QString gSaveFolder;        // not empty: the window serves saving only (no film, no mapping)

// A window that opens the settings dialog redraws its view with the dialog's
// depth cue and shading when the dialog's test button asks, then restores
// its own values.
class DepthPreviewTarget {
public:
    virtual ~DepthPreviewTarget() = default;
    virtual void DepthPreview(int16_t mode, int32_t begin, int32_t dist, int16_t shade) = 0;
};
