#pragma once
// A fresh store and the element builders the drawing and hit tests share:
// elements start from default records and get their points here.
#include <vector>

#include "model/model_fixture.h"
#include "draw/fresh_records.h"
#include "plan/geometry/view_mapping.h"

class ElementTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        CommonModule::InitHypotTable();
    }

    // Elements start from default records (the tables keep old contents).
    static int16_t makeElement(int16_t list, int16_t kind, int16_t code = 0)
    {
        return freshElement([](int16_t l, int16_t k, int16_t c) { return ModelTest::makeElement(l, k, c); }, list,
                            kind, code);
    }

    static int16_t withPoints(int16_t n, std::vector<PlanPoint> pts)
    {
        DrawNode& d = gDrawNode[n];
        d.Points.redim(int32_t(pts.size()) - 1);
        for (std::size_t i = 0; i < pts.size(); ++i)
            d.Points[int32_t(i)] = pts[i];
        d.PointCount = int16_t(pts.size());
        return n;
    }
    static std::vector<PlanPoint> rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    }
    int16_t wall(int16_t list, PlanPoint a, PlanPoint b, int16_t type = 0, int32_t height = 0)
    {
        const int16_t n = withPoints(makeElement(list, ObjKind::Kabe), {a, b});
        KabeRec& r = gKabeRec[gDrawNode[n].RecIndex];
        r.LineType = type;
        r.Heights1.redim(2);
        r.Heights1[0] = height;
        return n;
    }
};
