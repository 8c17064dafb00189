// The model checker on a hand-made cube: the sound cube passes, and each
// fault the builders could make is caught with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/store_fixture.h"
#include "model3d/support/model_check.h"

namespace {

using Corner = std::array<int32_t, 3>;   // x, height, y in units of the edge
using Ring = std::vector<Corner>;

// The sides of a cube, each wound with its normal outwards; the x = 1 side
// is two halves, so the edges along it meet the cube's other sides at a
// vertex lying on them.
std::vector<Ring> cube()
{
    // The tests pick sides by index (1 is the top, 2 is x = 0, 5 and 6 are y = 1 and y = 0), so
    // the order must stay. The bottom's edge from (1,0,0) to (1,0,1) has no single opposite:
    // CheckClosedSolid splits it at y = 500, and the two halves then meet one piece each.
    return {
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},             // bottom
        {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},             // top
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}},             // x = 0
        {{1, 0, 0}, {1, 1, 0}, {1, 1, 2, }, {1, 0, 2}},           // x = 1, first half (y in halves)
        {{1, 0, 2}, {1, 1, 2}, {1, 1, 1}, {1, 0, 1}},             // x = 1, second half
        {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},             // y = 1
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},             // y = 0
    };
}

class ModelCheckTest : public StoreTest {
protected:
    // Adds the rings as faces (y = 2 stands for the half way along y).
    std::vector<int32_t> add(const std::vector<Ring>& rings, int32_t edge = 1000)
    {
        // Face indices are returned in ring order, so faces[1] is the face of rings[1].
        std::vector<int32_t> faces;
        for (const Ring& r : rings) {
            vb::Array<TDVertex> pts(int32_t(r.size()) - 1);
            vb::Array<int16_t> idx(int32_t(r.size()) - 1);
            for (size_t k = 0; k < r.size(); ++k) {
                // With the default edge, 0, 2 and 1 become 0, 500 and 1000.
                const int32_t y = r[k][2] == 2 ? edge / 2 : r[k][2] * edge;
                pts[int32_t(k)] = {r[k][0] * edge, r[k][1] * edge, y};
                idx[int32_t(k)] = int16_t(k);
            }
            faces.push_back(TDModule::AddPolygonFace(pts, idx, int16_t(r.size()), 0));
        }
        return faces;
    }
    // Looks for a part of the text in any of the problems, so a fault may raise further problems
    // without failing its case.
    static bool says(const std::vector<ModelCheck::Problem>& problems, const std::string& what)
    {
        for (const ModelCheck::Problem& p : problems)
            if (p.what.find(what) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(ModelCheckTest, SoundCubePassesAndAnOpenTopPassesOnlyWhenAllowed)
{
    const std::vector<int32_t> faces = add(cube());
    EXPECT_EQ(ModelCheck::Text(ModelCheck::CheckFaces(gTDRenderFirst, gTDFaceCount)), "");
    EXPECT_EQ(ModelCheck::Text(ModelCheck::CheckClosedSolid(faces, false)), "");

    std::vector<int32_t> noTop = faces;
    // The sides' upper edges are now unmet. They form one loop of five edges, as the x = 1 side is
    // in two halves, and the checker caps that loop before it takes the volume.
    noTop.erase(noTop.begin() + 1);
    EXPECT_EQ(ModelCheck::Text(ModelCheck::CheckClosedSolid(noTop, true)), "");
    EXPECT_TRUE(says(ModelCheck::CheckClosedSolid(noTop, false), "open edges"));
}

TEST_F(ModelCheckTest, EachFaultIsCaughtWithItsReason)
{
    // The check is a function so that its faces are built only when the loop below calls it, after
    // the store is emptied.
    struct Case {
        const char* name;
        std::function<std::vector<ModelCheck::Problem>()> check;
        const char* reason;
    };
    const Case cases[] = {
        {"a flipped side", [this] {
             std::vector<Ring> rings = cube();
             // The reversed side now runs its edges the same way as its neighbours. Each is
             // counted twice with no opposite, which the checker treats as branched, so allowing
             // an open loop does not excuse it.
             std::reverse(rings[2].begin(), rings[2].end());
             return ModelCheck::CheckClosedSolid(add(rings), true);
         }, "open edges"},
        {"two sides missing", [this] {
             std::vector<Ring> rings = cube();
             // Drops the y = 1 and y = 0 sides. Each hole leaves a loop of four edges; the walk
             // closes after 4 of the 8 open edges, so they are not one loop.
             rings.erase(rings.begin() + 5, rings.end());
             return ModelCheck::CheckClosedSolid(add(rings), true);
         }, "one closed loop"},
        {"wound inwards", [this] {
             std::vector<Ring> rings = cube();
             for (Ring& r : rings)
                 std::reverse(r.begin(), r.end());
             return ModelCheck::CheckClosedSolid(add(rings), false);
         }, "volume not positive"},
        {"a face of 0.5 mm2", [this] {
             // A right triangle with 1 mm legs: three distinct vertices, so it gets past that
             // check and fails on its area of 0.5.
             add({{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}}, 1);
             return ModelCheck::CheckFaces(gTDRenderFirst, gTDFaceCount);
         }, "area below 1 mm2"},
        {"two distinct vertices", [] {
             vb::Array<TDVertex> pts(2);
             pts[0] = {0, 0, 0};
             pts[1] = {1000, 0, 0};
             // Repeats the first point. Distinct vertices are counted before the area, so this
             // reason is reported and not the zero area.
             pts[2] = {0, 0, 0};
             TDModule::AddTriangleFace(pts, 0, 1, 2, 0);
             return ModelCheck::CheckFaces(gTDRenderFirst, gTDFaceCount);
         }, "fewer than 3 distinct vertices"},
        {"a vertex 2 mm off its plane", [this] {
             const std::vector<int32_t> f = add({cube()[0]});
             // Moved after the face was added, so the stored plane is still height = 0 and the
             // vertex lies 2 mm off it, over the 1 mm allowed.
             gTDVertex[gTDFace[f[0]].Vertex[2]].Height += 2;
             return ModelCheck::CheckFaces(gTDRenderFirst, gTDFaceCount);
         }, "off the plane"},
        {"a sub-face chain in a ring", [this] {
             const std::vector<int32_t> f = add({cube()[0], cube()[1]});
             gTDFace[f[0]].NextSub = f[1];
             // The chain never reaches -1; the checker calls it a cycle once it has followed more
             // links than there are faces.
             gTDFace[f[1]].NextSub = f[0];
             return ModelCheck::CheckFaces(gTDRenderFirst, gTDFaceCount);
         }, "sub-face chain is a cycle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // CheckFaces runs over the whole model, so faces left by the previous case would add their
        // own problems.
        TDModule::InitModel();
        const std::vector<ModelCheck::Problem> problems = c.check();
        EXPECT_TRUE(says(problems, c.reason)) << ModelCheck::Text(problems);
    }
}

TEST_F(ModelCheckTest, KeysFollowFaceOrderAndUnmarkedFacesShow)
{
    const std::vector<int32_t> faces = add({cube()[0], cube()[1]});
    TDMarkModule::ClearMarks();
    // Owner 12, type 6, serial 3, on the second face only.
    TDMarkModule::ApplyFaceMark(12, 6, 3, faces[1]);
    const std::vector<ModelCheck::Key> keys = ModelCheck::MarkKeys();
    ASSERT_EQ(keys.size(), 2u);
    // An unmarked face keeps its place in the list, so a key's position still tells which face it
    // belongs to.
    EXPECT_EQ(keys[0], (ModelCheck::Key{-1, -1, -1}));
    EXPECT_EQ(keys[1], (ModelCheck::Key{12, 6, 3}));
    EXPECT_EQ(ModelCheck::KeysText(keys), "-1 -1 -1\n12 6 3\n");
    EXPECT_EQ(ModelCheck::FacesOf(12, {6}), std::vector<int32_t>{faces[1]});
    EXPECT_TRUE(ModelCheck::FacesOf(12, {13}).empty());
    // The mark table is global, so the mark is not left behind for later tests.
    TDMarkModule::ClearMarks();
}

} // namespace
