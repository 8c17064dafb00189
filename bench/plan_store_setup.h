#pragma once
// Set-up shared by the benchmarks that fill the object store by hand.
#include <cstdint>
#include <initializer_list>

#include <QString>

#include "plan/geometry/view_mapping.h"
#include "plan/model/drawing_reset.h"
#include "app/app_globals.h"
#include "plan/model/object_store.h"

// An empty drawing with the program's data folder and the length table.
inline void InitBenchDrawing()
{
    gDataFolder = QStringLiteral(VOZUR_SOURCE_DIR "/data");
    FileIOModule::InitDrawingData();
    CommonModule::InitHypotTable();
}

// A new node of the kind at the head of the list, with these points.
inline int16_t LinkNode(int16_t list, int16_t kind, std::initializer_list<PlanPoint> pts)
{
    const int16_t n = CommonETCModule::AddDrawLink(list);
    DrawNode& d = gDrawNode[n];
    d.Kind = kind;
    d.Points.redim(int32_t(pts.size()) - 1);
    int32_t i = 0;
    for (const PlanPoint& p : pts)
        d.Points[i++] = p;
    d.PointCount = int16_t(pts.size());
    return n;
}
