#pragma once
// Screen units and mouse codes shared by the drawing surfaces and the
// controls, kept apart so that a control need not pull in a canvas.

namespace platform {

// Twips per screen pixel, everywhere (96 dots per inch).
constexpr int kTwipsPerPixel = 15;

// Mouse button and shift codes as the event handlers receive them.
constexpr int vbLeftButton = 1;
constexpr int vbRightButton = 2;
constexpr int vbMiddleButton = 4;
constexpr int vbShiftMask = 1;
constexpr int vbCtrlMask = 2;
constexpr int vbAltMask = 4;

// Qt's mouse buttons and modifiers as those codes (other buttons count 0).
int vbMouseButtons(Qt::MouseButtons b);
int vbShiftState(Qt::KeyboardModifiers m);

} // namespace platform
