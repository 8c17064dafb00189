#pragma once
// Stairs for the 3D tests: parts (kind 17 with their record) linked into a
// ring as the stair input links them, a storey perimeter from one room, and
// readers of the faces and mark keys a build made.
#include <array>
#include <initializer_list>
#include <tuple>
#include <vector>

#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "model3d/support/test_house.h"
#include "plan/derived/rebuild.h"

namespace StairFixture {

using Key = std::tuple<int, int, int>;   // owner, mark type, serial

// A part on the storey's room list; construction goes to Flags bits 8-9.
inline int16_t Part(int16_t storey, std::array<PlanPoint, 4> P, int16_t shape, int16_t steps, int16_t width,
                    int16_t flags = 0, int16_t construction = 0)
{
    const int16_t n = TestHouse::element(storey, ObjKind::Kaidan, {P[0], P[1], P[2], P[3]}, shape);
    KaidanRec& r = gKaidanRec[gDrawNode[n].RecIndex];
    r.Steps = steps;
    r.Width = width;
    r.Flags = int16_t(flags | (construction << 8));
    r.StartHeight = 0;
    r.EndHeight = 0;
    return n;
}

// A straight part from a to a + length along +x, width toward +y.
inline int16_t Straight(int16_t storey, PlanPoint a, int32_t length, int16_t steps, int16_t width,
                        int16_t flags = 0, int16_t construction = 0, int16_t shape = 0)
{
    return Part(storey, {a, PlanPoint{a.x + length, a.y}, PlanPoint{a.x + length, a.y + width},
                         PlanPoint{a.x, a.y + width}},
                shape, steps, width, flags, construction);
}

// Bottom part first: it heads the group, every part links to the one below,
// the bottom part to the top one.
inline void Ring(std::initializer_list<int16_t> parts)
{
    const std::vector<int16_t> p(parts);
    for (std::size_t i = 0; i < p.size(); ++i) {
        gDrawNode[p[i]].GroupHead = i == 0 ? int16_t(-1) : p[0];
        gDrawNode[p[i]].GroupNext = i == 0 ? p.back() : p[i - 1];
    }
}

// One room and the storey perimeter made from it.
inline int16_t Perimeter(int16_t storey, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const int16_t room = TestHouse::room(storey, x1, y1, x2, y2);
    CommonVozurModule::RebuildDerivedObjects();
    return room;
}

inline Key KeyOf(int32_t face)
{
    const FaceMarkRec* m = gFaceMarks.find(gTDFace[face].Mark);
    return m ? Key{m->owner, m->markType, m->serial} : Key{-1, -1, -1};
}

inline std::vector<Key> Keys(int32_t first = -1, int32_t end = -1)
{
    std::vector<Key> out;
    for (int32_t f = first < 0 ? gTDRenderFirst : first; f < (end < 0 ? gTDFaceCount : end); ++f)
        out.push_back(KeyOf(f));
    return out;
}

inline std::vector<TDVertex> Corners(int32_t f)
{
    std::vector<TDVertex> out;
    for (int32_t j = 0; j < gTDFace[f].VertexMax; ++j)
        out.push_back(gTDVertex[gTDFace[f].Vertex[j]]);
    return out;
}

// The faces keyed under owner with the mark type, in face order.
inline std::vector<int32_t> FacesOf(int16_t owner, int type)
{
    std::vector<int32_t> out;
    for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f) {
        const Key k = KeyOf(f);
        if (std::get<0>(k) == owner && std::get<1>(k) == type)
            out.push_back(f);
    }
    return out;
}

} // namespace StairFixture
