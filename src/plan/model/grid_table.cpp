/*
 * Reads grids from a text file into a table and derives from the current grid the module,
 * division, pitch and origin kept in the globals. Loading appends to the table but neither chooses
 * nor applies a grid; that takes setting gCurGrid and then calling ApplyCurrentGrid. Stepping
 * through the divisions moves the index held in the grid record itself and refreshes the division
 * and pitch, leaving module and origin alone. When the current index names no grid, these
 * operations change nothing.
 */
#include "plan/model/grid_table.h"

#include <algorithm>

#include "program/program_globals.h"
#include "platform/io/folders.h"
#include "platform/io/textfile.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

vb::Array<GridRec> gGridTable;
int16_t gGridCount = 0;
int16_t gCurGrid = 0;
int32_t gModule = 910;
double gGridPitch = 910;
int32_t gGridDiv = 1;
int32_t gGridOriginX = 0;
int32_t gGridOriginY = 0;

namespace {

int16_t gGridCapacity = 0;   // the loader's capacity counter

GridRec* currentGrid() { return gCurGrid < gGridCount ? gGridTable.find(gCurGrid) : nullptr; }

// The division at the grid's current index; a missing or 0 division is 1.
int32_t currentDivision(const GridRec& r)
{
    const int16_t* d = r.Divs.find(r.CurDiv);
    return (d && *d != 0) ? *d : 1;
}

// With the flag set, the pitch comes from gModule, otherwise from the record's own module. A
// module of 910 with division 2 gives a pitch of 455; the conversion to double keeps the fraction
// for division 3.
void applyDivision(const GridRec& r, bool moduleFromGrid)
{
    gGridDiv = currentDivision(r);
    gGridPitch = double(moduleFromGrid ? gModule : r.Module) / double(gGridDiv);
}

} // namespace

namespace CommonVozurModule {

void LoadGridTable()
{
    const auto path = platform::resolveInFolder(gDataFolder, QStringLiteral("grid.txt"));
    if (path)
        LoadGridTableFrom(*path);
}

void LoadGridTableFrom(const QString& path)
{
    platform::TextReader in;
    try {
        in = platform::TextReader::openFile(path);
    } catch (const platform::RefusedFile& e) {
        vb::MsgBox(e.description(), vb::vbExclamation);
        return;
    } catch (const vb::RuntimeError&) {
        return;   // no grid file: the table stays as it was
    }
    try {
        // A grid is a module line, an "x,y" origin line and then division lines that start with a
        // blank. The first line without that blank is already the next grid's module, so it is
        // carried in this variable into the next round.
        QString line = in.lineInput();
        while (!in.atEnd()) {
            // Grows two entries at a time and keeps one spare: the first grid makes slots 0..2,
            // the third makes 0..4.
            if (gGridCount >= gGridCapacity || gGridTable.ubound() < gGridCount) {
                gGridCapacity = int16_t(std::max<int32_t>(gGridCapacity, gGridCount) + 2);
                gGridTable.redimPreserve(gGridCapacity);
            }
            GridRec r;
            r.Module = vb::CInt(line);
            r.DivCount = 0;
            r.OriginCount = 1;
            r.Origins.redim(1);

            const QString origin = in.lineInput();
            const int comma = origin.indexOf(QLatin1Char(','));
            if (comma < 0)
                throw vb::RuntimeError(vb::ErrTypeMismatch);
            r.Origins[0] = {vb::CLng(origin.left(comma)), vb::CLng(origin.mid(comma + 1))};

            int32_t capacity = 0;
            while (!in.atEnd()) {
                line = in.lineInput();
                if (!line.startsWith(QLatin1Char(' ')))
                    break;
                if (r.DivCount == capacity) {
                    capacity += 3;
                    r.Divs.redimPreserve(capacity);
                }
                r.Divs[r.DivCount] = vb::CInt(line);
                ++r.DivCount;
            }
            r.Divs.redimPreserve(r.DivCount);
            // Stored once the whole grid has been read, so an error thrown above leaves no
            // half-filled record behind the count.
            gGridTable[gGridCount] = std::move(r);
            ++gGridCount;
        }
    } catch (const vb::RuntimeError&) {
        // A damaged line ends the loading; the grids completed so far stay.
    }
}

} // namespace CommonVozurModule

namespace CommonETCModule {

void ApplyCurrentGrid()
{
    GridRec* r = currentGrid();
    if (!r)
        return;
    gModule = r->Module;
    if (r->DivCount > 0) {
        // Brings a stale index back into range. With 3 divisions, 5 becomes 2; -1 keeps its sign
        // under the remainder and becomes 2 by the addition below.
        r->CurDiv = int16_t(r->CurDiv % r->DivCount);
        if (r->CurDiv < 0)
            r->CurDiv = int16_t(r->CurDiv + r->DivCount);
    } else {
        r->CurDiv = 0;   // a grid without divisions counts as division 1
    }
    applyDivision(*r, true);
    const PlanPoint* o = r->OriginCount > 0 ? r->Origins.find(r->CurOrigin) : nullptr;
    gGridOriginX = o ? o->x : 0;
    gGridOriginY = o ? o->y : 0;
}

void NextGridDivision()
{
    GridRec* r = currentGrid();
    if (!r)
        return;
    // Wraps from the last division to the first. The lower limit of -1 makes any negative index
    // start again at 0.
    r->CurDiv = r->DivCount > 0 ? int16_t((std::max<int32_t>(r->CurDiv, -1) + 1) % r->DivCount) : int16_t(0);
    applyDivision(*r, false);
}

void PrevGridDivision()
{
    GridRec* r = currentGrid();
    if (!r)
        return;
    int32_t d = int32_t(r->CurDiv) - 1;
    // Going back from the first division, or from an index beyond the list, lands on the last one.
    if (d < 0 || d >= r->DivCount)
        d = std::max<int32_t>(r->DivCount - 1, 0);
    r->CurDiv = int16_t(d);
    applyDivision(*r, false);
}

// Inserts the division k + 1 into the ascending list unless it is there already. CurDiv and the
// globals are not refreshed here.
void AddGridDivision(int16_t k)
{
    GridRec* r = currentGrid();
    if (!r || r->DivCount < 0)
        return;
    const int16_t v = int16_t(k + 1);
    if (r->Divs.ubound() < r->DivCount)
        r->Divs.redimPreserve(r->DivCount);
    // A sentinel in the spare entry, so that a value larger than the existing ones still finds its
    // place. With k = 2 and divisions 2, 4 the scan stops at 4, and the list becomes 2, 3, 4 with
    // 1000 again in the spare entry.
    r->Divs[r->DivCount] = 1000;
    for (int32_t i = 0; i <= r->DivCount; ++i) {
        if (r->Divs[i] == v)
            return;
        if (r->Divs[i] > v) {
            ++r->DivCount;
            r->Divs.redimPreserve(r->DivCount);
            for (int32_t j = r->DivCount; j > i; --j)
                r->Divs[j] = r->Divs[j - 1];
            r->Divs[i] = v;
            return;
        }
    }
}

} // namespace CommonETCModule
