#pragma once
// The pictures of the north buttons that stand round a small compass in the
// elevation window and the print options: an arrow per side and the compass.
#include <QPixmap>

namespace CompassPictures {

// An arrow from the compass's centre out to its side (0 up, 1 right, 2 down,
// 3 left), px pixels square: hollow while up, black while pressed.
QPixmap NorthArrow(int side, int px, bool pressed);

// The compass the arrows stand round: a circle with a cross, px pixels square.
QPixmap Compass(int px);

} // namespace CompassPictures
