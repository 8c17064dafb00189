#pragma once
// Which items the Edit and View menus enable, from the selection counts, the
// current command and the view scale.
#include <cstdint>

struct EditMenuCounts {
    int rooms = 0;     // R: selected rooms of the current storey
    int fittings = 0;  // F
    int fixtures = 0;  // X
    int walls = 0;     // W: wall family of all storeys + polygons + dimension lines
    int stairs = 0;    // S
    bool northMark = false; // N: the drawing holds the north mark
    bool canUndo = false;
    bool hasCopyData = false;
    int curCmd = -1;
};

struct EditMenuState {
    bool delete1 = false, copy2 = false, copy1 = false;
    bool roomConnect = false, tateguChange = false, bihinChange = false, changeColor = false;
    bool editRoomName = false, undo1 = false, allSelect = false, pointMove = false, paste = false;
};

EditMenuState ComputeEditMenuState(const EditMenuCounts& c);

// True for the commands in which ポイント移動 is offered.
bool PointMoveAllowed(int curCmd);

struct ViewMenuState {
    bool zoomOut = false, zoomIn = false, inputKai = false;
};
ViewMenuState ComputeViewMenuState(double viewScale, int curCmd);
