// Selecting faces of the model for one texture edit: toggling, the list,
// and the flood over shared corners that stops at other textures, hidden
// faces and corners that only lie at the same place.
#include <gtest/gtest.h>

#include "model3d/store/face_select.h"
#include "model3d/store/model_tables.h"
#include "store_fixture.h"
#include "support/box_model.h"

namespace {

class FaceSelectTest : public StoreTest {
protected:
    // A 1 m square on the ground, the i-th of a row along x.
    int32_t tile(int32_t i, int16_t map)
    {
        const int32_t x = i * 1000;
        return BoxModel::quad({{x, 0, 0}, {x, 0, 1000}, {x + 1000, 0, 1000}, {x + 1000, 0, 0}}, map);
    }
    bool selected(int32_t f) const { return (gTDFace[f].Flags & kFaceSelected) != 0; }
};

TEST_F(FaceSelectTest, FloodTakesTheTexturesChainAndStopsAtOtherMapsHiddenFacesAndLooseCorners)
{
    const int16_t a = BoxModel::plainMap(qRgb(200, 0, 0));
    const int16_t b = a + 1;
    // Faces stored against the chain's order: the flood needs several passes.
    const int32_t f2 = tile(2, a), f1 = tile(1, a), seed = tile(0, a);
    const int32_t otherMap = tile(3, b);
    const int32_t beyondOtherMap = tile(4, a);
    const int32_t hidden = tile(-1, a);
    gTDFace[hidden].Flags = int16_t(gTDFace[hidden].Flags | kFaceHidden);
    const int32_t beyondHidden = tile(-2, a);
    // Corners at the seed's far side, but vertices of their own.
    const int32_t loose = tile(7, a);
    for (int k = 0; k < 4; ++k) {
        const int32_t old = gTDFace[seed].Vertex[k];
        const TDVertex v = gTDVertex[old];
        TDModule::UnhashVertex(old);
        gTDFace[loose].Vertex[k] = TDModule::AddVertexPlain(v.X, v.Height, v.Y);
        ASSERT_NE(gTDFace[loose].Vertex[k], old);
    }
    // Selected before, unconnected to the seed: it stays and does not spread.
    const int32_t before = tile(10, a);
    const int32_t besideBefore = tile(11, a);
    TDXModule::ToggleFaceSelect(before);

    TDXModule::SelectConnectedFaces(seed);

    for (int32_t f : {seed, f1, f2, before})
        EXPECT_TRUE(selected(f)) << f;
    for (int32_t f : {otherMap, beyondOtherMap, hidden, beyondHidden, loose, besideBefore})
        EXPECT_FALSE(selected(f)) << f;
    EXPECT_EQ(TDXModule::GetSelectedFaces(), (std::vector<int32_t>{f2, f1, seed, before}));
}

TEST_F(FaceSelectTest, AHiddenOrSelectedSeedStillSpreadsAndTheFloodNeverUnselects)
{
    const int16_t a = BoxModel::plainMap();
    const int32_t seed = tile(0, a), next = tile(1, a);
    for (const int16_t flag : {kFaceHidden, kFaceSelected}) {
        SCOPED_TRACE(flag);
        TDXModule::ClearFaceSelect();
        gTDFace[seed].Flags = int16_t((gTDFace[seed].Flags & ~kFaceHidden) | flag);
        TDXModule::SelectConnectedFaces(seed);
        EXPECT_TRUE(selected(seed));
        EXPECT_TRUE(selected(next));
        TDXModule::SelectConnectedFaces(seed);
        EXPECT_TRUE(selected(seed));
    }
    gTDFace[seed].Flags = int16_t(gTDFace[seed].Flags & ~kFaceHidden);
    // Toggling twice leaves a face as it was.
    TDXModule::ToggleFaceSelect(next);
    EXPECT_FALSE(selected(next));
    TDXModule::ToggleFaceSelect(next);
    EXPECT_TRUE(selected(next));
    TDXModule::SelectConnectedFaces(-1);
    EXPECT_EQ(TDXModule::GetSelectedFaces(), (std::vector<int32_t>{seed, next}));
    EXPECT_EQ(TDXModule::IsFaceSelected(next), -1);
    TDXModule::ClearFaceSelect();
    EXPECT_EQ(TDXModule::IsFaceSelected(-1), 0);
}

TEST_F(FaceSelectTest, NoSelectionListsTheReservedFaceZeroAndAnEmptyModelIsLeftAlone)
{
    // Only the reserved list heads.
    ASSERT_EQ(gTDFaceCount, gTDRenderFirst);
    const int16_t head = gTDFace[0].Flags;
    TDXModule::ClearFaceSelect();
    TDXModule::ToggleFaceSelect(0);
    TDXModule::SelectConnectedFaces(0);
    EXPECT_EQ(gTDFace[0].Flags, head);
    EXPECT_EQ(TDXModule::IsFaceSelected(-1), 0);
    EXPECT_EQ(TDXModule::GetSelectedFaces(), std::vector<int32_t>{0});
    // Indexes past the model are no faces.
    TDXModule::ToggleFaceSelect(gTDFaceCount + 5);
    EXPECT_EQ(TDXModule::IsFaceSelected(gTDFaceCount + 5), 0);
}

} // namespace
