#pragma once
// The fitting plan of a storey (建具配置図) on a sheet page or a print page:
// walls as grey bands, every fitting's symbol in grey, openings as gaps and
// a circled mark with the fitting's list mark and number beside each.
#include <cstdint>

#include <QString>

struct TateguRec;

namespace platform {
class Canvas;
}

namespace TateguListModule {

// What the fitting list calls a fitting and its circled mark on the plan
// shows: the list mark and number its record holds; without a list mark its
// call name, "AW-1" marked "AW" over "1" (a name without a closing number
// has no number); with neither, the record's empty mark over its number.
struct ListMark {
    QString mark;
    QString number;
};
ListMark GetListMark(const TateguRec& rec);
// The same as one text: "AW1" for the list mark AW and number 1 ("AW" for
// the number 0), else the call name as it stands.
QString GetListSymbol(const TateguRec& rec);

// Node of the fitting whose mark is red on screen targets; -1 none.
void SetHighlightIndex(int16_t index);
// Plan millimetres per device pixel of the target.
void SetSheetScale(double ratioX, double ratioY);
// The target's scale left and top are plan millimetres; any storey other
// than 1 and 2 is storey 3. The view scales are as before afterwards.
void DrawTateguPlan(platform::Canvas& target, int16_t storey);

} // namespace TateguListModule
