/*
 * Finds the site sheet through its book and measures the plot from the triangles drawn on it.
 * GetShikichiArea gets the part from FindShikichiSheet, steps from one triangle group to the next
 * and converts a height and a base line of each to real metres. Both functions only read the
 * shared book, part and line tables.
 */
#include "sheets/document/site_sheet.h"

#include <algorithm>
#include <cmath>

#include "plan/geometry/plan_geometry.h"

using namespace CADModule;

namespace ShikichiModule {

int16_t FindShikichiSheet()
{
    const int16_t b = CADModule::FindBook(kSiteBook);
    if (b == -1 || gCadBook[b].PageCount < 1 || !gCadBook[b].Pages.inRange(0))
        return -1;
    return CADModule::FindPart(gCadBook[b].Pages[0].PartName);
}

double GetShikichiArea()
{
    const int16_t site = FindShikichiSheet();
    if (site == -1)
        return 0;
    const CadPartRec& p = gCadPart[site];
    const double s = p.Scale;
    if (!(s > 0))
        return 0;
    auto metres = [&](const CadElemRef& e) {
        const CadLineRec* l = gCadLine.find(e.Record);
        if (!l)
            return 0.0;
        const double twips = CommonModule::Distance({l->x1, l->y1}, {l->x2, l->y2}) / s;
        // Dividing by the scale gives full size in twips, 1440 to the inch: 1440 twips drawn at
        // 0.01 are 144000, or 2.54 m.
        const double m = twips * 25.4 / 1440.0 / 1000.0;
        return std::round(m * 100.0) / 100.0;   // "##0.00": halves away from zero
    };
    double sum = 0;
    for (int32_t i = 0; i < p.Count && p.Elems.inRange(i); ++i) {
        const CadElemRef& g = p.Elems[i];
        if (g.Type != CADModule::kCadEntryGroup || g.Group != kTriangleGroup)
            continue;
        double h = 0, b = 0;
        bool haveH = false, haveB = false;
        // A group head's Record is its member count: a head at 4 with 5 members spans 5 to 9.
        const int32_t end = std::min<int32_t>(i + g.Record, p.Count - 1);
        for (int32_t k = i + 1; k <= end && p.Elems.inRange(k); ++k) {
            const CadElemRef& e = p.Elems[k];
            if (!isLiveLine(e))
                continue;
            if (e.Group == kHeightLine) {
                h = metres(e);
                haveH = true;
            } else if (e.Group == kBaseSide) {
                b = metres(e);
                haveB = true;
            }
            if (haveH && haveB) {
                sum += h * b;
                break;
            }
        }
        // Continues behind the group; max keeps the index from moving backwards.
        i = std::max(i, end);
    }
    return sum / 2;
}

} // namespace ShikichiModule
