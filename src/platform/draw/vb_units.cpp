/*
 * Translates Qt's mouse button and keyboard modifier flags into the VB event codes, testing bit by
 * bit so that combinations add up: left plus middle gives 1 | 4 = 5.
 */
#include "platform/draw/vb_units.h"

namespace platform {

int vbMouseButtons(Qt::MouseButtons b)
{
    int r = 0;
    if (b & Qt::LeftButton)
        r |= vbLeftButton;
    if (b & Qt::RightButton)
        r |= vbRightButton;
    if (b & Qt::MiddleButton)
        r |= vbMiddleButton;
    return r;
}

int vbShiftState(Qt::KeyboardModifiers m)
{
    int s = 0;
    if (m & Qt::ShiftModifier)
        s |= vbShiftMask;
    if (m & Qt::ControlModifier)
        s |= vbCtrlMask;
    if (m & Qt::AltModifier)
        s |= vbAltMask;
    return s;
}

} // namespace platform
