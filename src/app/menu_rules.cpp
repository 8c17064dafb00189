/*
 * Works out menu states purely from the values handed in, without reading or changing program
 * state.
 */
#include "app/menu_rules.h"

#include <algorithm>
#include <array>

bool PointMoveAllowed(int curCmd)
{
    static constexpr std::array<int, 22> cmds = {0, 1, 2, 5, 8, 9, 10, 12, 13, 14, 15,
                                                 16, 17, 21, 23, 24, 28, 29, 30, 38, 39, 53};
    return std::find(cmds.begin(), cmds.end(), curCmd) != cmds.end();
}

EditMenuState ComputeEditMenuState(const EditMenuCounts& c)
{
    EditMenuState s;
    const bool any = c.rooms != 0 || c.walls != 0 || c.fittings != 0 || c.fixtures != 0;
    s.delete1 = any;
    s.copy2 = any;
    // Stairs alone enable copy1 but not copy2, and the north mark blocks copy1 only.
    s.copy1 = (any || c.stairs != 0) && !c.northMark;
    s.roomConnect = c.rooms > 0;
    s.tateguChange = c.fittings == 1;
    s.bihinChange = c.fixtures == 1;
    s.changeColor = c.fixtures == 1;
    s.editRoomName = c.rooms == 1;
    s.undo1 = c.canUndo;
    s.allSelect = c.curCmd == 0 || c.curCmd == 10;
    s.pointMove = PointMoveAllowed(c.curCmd);
    s.paste = c.hasCopyData;
    return s;
}

ViewMenuState ComputeViewMenuState(double viewScale, int curCmd)
{
    ViewMenuState s;
    // A scale of 40 leaves only zoomIn, 10 leaves only zoomOut, and 25 allows both.
    s.zoomOut = viewScale < 40;
    s.zoomIn = viewScale > 10;
    s.inputKai = curCmd != 25;
    return s;
}
