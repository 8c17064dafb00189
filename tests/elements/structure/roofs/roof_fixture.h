/*
 * Puts rooms, outlines and roof lines straight into the global node and record tables, so that
 * roof tests can run the builders without the input commands. A helper adds a node to a list,
 * fills its points, allocates the record of its kind and ties the two together through RecIndex;
 * the node index it returns is the handle for the readers. Rooms go on the list numbered like
 * their storey, while eaves outlines and roof lines share list 10 and carry the storey in Code.
 */
#pragma once
// A fresh drawing with rooms, eaves outlines and roof lines made the way the
// plan input makes them, and readers for the roof planes that come out.
#include <algorithm>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "plan/model/drawing_reset.h"
#include "plan/model/file_io.h"
#include "../structure_fixture.h"
#include "elements/structure/roofs/yane_module.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/design_outline.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/derived/rebuild.h"

using Poly = std::vector<PlanPoint>;

class RoofTest : public StructureTest {
public:
    // The base setup runs first, so these values are the ones a test starts with: roof type 1, no
    // verge distance, pitch 4 and an overhang of 600. Tests that need another roof type set
    // gAutoYane afterwards.
    void SetUp() override
    {
        StructureTest::SetUp();
        gAutoYane = 1;
        gKeraba = 0;
        gGaiyou.Siyou[0] = 4.0f;
        gGaiyou.Siyou[1] = 600.0f;
        CommonVozurModule::gStoreyWallStamps = {};
        YaneModule::InstallRoofBuilders();
    }

    static int16_t element(int16_t list, int16_t kind, int16_t code, const Poly& pts)
    {
        const int16_t n = CommonETCModule::AddDrawLink(list);
        DrawNode& d = gDrawNode[n];
        d.Kind = kind;
        d.Code = code;
        // redim takes the highest index, so n points need n - 1. The lower bound of 0 keeps the
        // index from going negative when there are no points; PointCount still says 0.
        d.Points.redim(std::max<int32_t>(int32_t(pts.size()) - 1, 0));
        for (std::size_t i = 0; i < pts.size(); ++i)
            d.Points[int32_t(i)] = pts[i];
        d.PointCount = int16_t(pts.size());
        return n;
    }
    static Poly rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }
    static int16_t room(int16_t storey, const Poly& pts)
    {
        const int16_t n = element(storey, ObjKind::Room, 0, pts);
        gDrawNode[n].RecIndex = FileIOModule::AllocRoomRec(n);
        return n;
    }
    // A drawn eaves outline with its record, as the plan input stores it.
    static int16_t eaves(int16_t storey, const Poly& pts, int32_t height, float pitch, int32_t overhang)
    {
        const int16_t n = element(10, ObjKind::Noki, storey, pts);
        const int16_t r = FileIOModule::AllocNokiRec();
        gNokiRec[r].Owner = n;
        gNokiRec[r].NokiHeight = height;
        gNokiRec[r].Pitch = pitch;
        gNokiRec[r].Overhang = overhang;
        gDrawNode[n].RecIndex = r;
        return n;
    }
    // The state goes into LineType: 1 is a gable line, 2 a fascia and 3 a gutter. The verge
    // distance goes into Value1, which in gutters made by the fascia command holds the node of the
    // plane instead.
    static int16_t gable(int16_t storey, PlanPoint a, PlanPoint b, int32_t verge, int16_t state = 1)
    {
        const int16_t n = element(10, ObjKind::YaneLine, storey, {a, b});
        const int16_t r = FileIOModule::AllocYaneLineRec();
        gYaneLineRec[r].Owner = n;
        gYaneLineRec[r].LineType = state;
        gYaneLineRec[r].Value1 = verge;
        gDrawNode[n].RecIndex = r;
        return n;
    }
    // A code of -1 takes every storey. The kind is tested with IsKindOf because Kind can also
    // carry flag bits such as Selected, which a plain comparison would trip over.
    static std::vector<int16_t> nodes(int16_t list, int16_t kind, int16_t code = -1)
    {
        std::vector<int16_t> out;
        ForEachOnList(list, [&](int16_t n) {
            if (IsKindOf(gDrawNode[n], kind) && (code == -1 || gDrawNode[n].Code == code))
                out.push_back(n);
        });
        return out;
    }
    // Roof planes in the order they were made (the list runs newest first).
    static std::vector<int16_t> planesInOrder(int16_t code = -1)
    {
        auto v = nodes(10, ObjKind::YanePlane, code);
        std::reverse(v.begin(), v.end());
        return v;
    }
    static Poly pointsOf(int16_t n)
    {
        const DrawNode& d = gDrawNode[n];
        return Poly(d.Points.data(), d.Points.data() + d.PointCount);
    }
    static const YanePlaneRec& planeRec(int16_t n) { return gYaneRec[gDrawNode[n].RecIndex]; }
    static const YaneLineRec& lineRec(int16_t n) { return gYaneLineRec[gDrawNode[n].RecIndex]; }
    // The record keeps the eaves height as an absolute level, while the builder takes it from the
    // storey's floor, hence the subtraction.
    static void generate(int16_t outline, int16_t storey)
    {
        const DrawNode& d = gDrawNode[outline];
        const NokiRec& r = gNokiRec[d.RecIndex];
        PointArray pts = d.Points;
        YaneModule::MakeYaneFromNoki(pts, d.PointCount, storey, 0, r.Pitch,
                                     r.NokiHeight - CommonETCModule::GetFloorLevel(storey), int16_t(r.Overhang),
                                     outline, r.PassValue);
    }
};

// Lets googletest print points as (x,y) when a comparison fails.
inline std::ostream& operator<<(std::ostream& os, const PlanPoint& p) { return os << "(" << p.x << "," << p.y << ")"; }
