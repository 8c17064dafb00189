#pragma once
// The scene description the POV-Ray hand-over writes for the converter:
// camera, picture frame, render options, background, ground and sun, as one
// small XML file of four lines.
#include <array>
#include <cstdint>

#include <QString>

// Where the chosen image lies in the 4:3 picture POV-Ray renders around the
// projection centre.
struct PovRayFrame {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;   // the image around the centre
    float W = 0, H = 0;                       // the size rendered
    int32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;   // the image within it
};

// vw, vh: the view picture; cx, cy: its projection centre; w, h: the image
// size chosen.
PovRayFrame PovRayPictureFrame(int16_t vw, int16_t vh, int16_t cx, int16_t cy, float w, float h);

// Eye and look-at point (mm, x height y) of a camera at cam turned by yaw
// and pitch (radians), the eye dist behind it; an interior view looks at a
// point scale ahead of the camera.
void PovRayCamera(double yaw, double pitch, const std::array<int32_t, 3>& cam, int32_t dist, bool interior,
                  int16_t scale, std::array<int32_t, 3>& eye, std::array<int32_t, 3>& lookAt);

struct PovRayScene {
    QString tddPath, scnPath;
    QString programFolder, povrayPath, groundFile;
    std::array<int32_t, 3> eyeOffset{}, lookAt{};   // the eye as an offset from lookAt
    double angle = 0;                              // horizontal opening, degrees
    float width = 0, height = 0;                   // rendered size
    int16_t rendMode = 0, quality = 8;
    bool fullPicture = false;                      // no background or a picture: FORMAT 1
    std::array<float, 3> back1{}, back2{};
    bool groundOn = false;
    double groundU = 1, groundV = 1;               // ground texture size, m
    float lampPower = 1, ambient = 1;
    std::array<float, 3> sunPosition{}, sunColor{1, 1, 1};
    bool softShadow = false;
    float sunPower = 1;
};

// The file's text: three CR LF breaks, "</MODULE> " at its end. Attribute
// values are XML-escaped.
QString PovRaySceneText(const PovRayScene& s);
// A number as the scene file prints it: sign place, shortest digits, a blank.
QString PovRayNumber(double v);
QString PovRayNumber(float v);
QString PovRayNumber(int32_t v);
