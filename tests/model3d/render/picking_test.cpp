// The face under a pixel: the renderer's own scan of one row.
#include "scene_fixture.h"

#include "model3d/render/face_picking.h"

// Asks for the face at single pixels of a 64 x 48 picture of one box and expects its index, or -1
// where there is none. The fixture aims the view once; the tests change flags and globals between
// picks, so a pick has to take the new values into account. Some also check what a pick leaves
// behind in the shared viewport.
class PickTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        faces = box(-2000, 0, -1000, 2000, 2000, 1000);
        target = picture(64, 48);
        aim(target.get());
        gTDCameraHeight = 1000;
    }
    int32_t front() const { return faces[2]; }
    int32_t back() const { return faces[4]; }
    std::vector<int32_t> faces;
    std::unique_ptr<platform::PictureBox> target;
};

TEST_F(PickTest, FaceUnderThePixelOrNone)
{
    gTDShadowActive = -1;
    const TDViewport before = gTDViewport;
    EXPECT_EQ(TDModule::PickFaceAt(32, 24), front());
    EXPECT_EQ(TDModule::PickFaceAt(0, 0), -1);
    EXPECT_EQ(TDModule::PickFaceAt(int16_t(gTDViewport.x2 + 5), 24), -1);
    EXPECT_EQ(gTDViewport.y1, before.y1);
    EXPECT_EQ(gTDViewport.y2, before.y2);
    EXPECT_EQ(gTDShadowActive, 0);
    // The row ends at column x2, so column x2 + 5 has no entry to read.
    EXPECT_EQ(gTDFaceRow.ubound(), gTDViewport.x2);
}

TEST_F(PickTest, HiddenAndCulledFacesAreNeverPicked)
{
    gTDFace[front()].Flags = int16_t(gTDFace[front()].Flags | kFaceHidden);
    EXPECT_EQ(TDModule::PickFaceAt(32, 24), -1);   // the back face behind it looks away
    gTDTwoSided = -1;
    EXPECT_EQ(TDModule::PickFaceAt(32, 24), back());
}

TEST_F(PickTest, GroundIsNeverTheAnswer)
{
    gTDGroundOn = -1;
    EXPECT_EQ(TDModule::PickFaceAt(32, 47), -1);
    EXPECT_EQ(TDModule::PickFaceAt(32, 24), front());
}

TEST_F(PickTest, NarrowViewportKeepsEveryRowInBounds)
{
    gTDViewport.x1 = 8;
    EXPECT_EQ(TDModule::PickFaceAt(32, 24), front());
    EXPECT_EQ(TDModule::PickFaceAt(4, 24), -1);
    EXPECT_EQ(gTDViewport.x1, 8);
}

TEST_F(PickTest, KeyTexelShowsTheFaceBehindUntilKeysAreOff)
{
    // The front face becomes a window pane of one key colour.
    const int16_t glass = mapOf("glass.bmp", qRgb(0, 255, 0));
    // The map holds this one colour, so the whole pane is see-through; without two-sided drawing
    // the back face would be culled.
    gTDTextureMap[glass].transe = 0x00FF00;
    gTDFace[front()].Texture = glass;
    gTDTwoSided = -1;
    EXPECT_EQ(TDModule::PickFaceAt(32, 24), back());
    gTDColorKeyOff = -1;
    EXPECT_EQ(TDModule::PickFaceAt(32, 24), front());
}

TEST_F(PickTest, ParallelSpansNeedThreePixels)
{
    TDModule::InitModel();
    TDModule::SetViewTarget(target.get());
    TDModule::SetPerspectiveMode(0);
    TDModule::SetParallelScale(0.01);   // 100 mm a pixel
    gTDCameraHeight = 1000;
    struct Case {
        int32_t halfWidth;
        bool taken;
    };
    // At 100 mm a pixel the widths of 100, 200 and 400 mm cover 1, 2 and 4 pixels; only the last
    // is enough.
    for (const Case c : {Case{50, false}, Case{100, false}, Case{200, true}}) {
        // Empties the model, so the new quad is the only face that can be hit.
        TDModule::InitModel();
        const int32_t f = quad({{-c.halfWidth, 0, 0}, {c.halfWidth, 0, 0}, {c.halfWidth, 2000, 0}, {-c.halfWidth, 2000, 0}});
        EXPECT_EQ(TDModule::PickFaceAt(32, 24), c.taken ? f : -1) << c.halfWidth;
    }
    // Seen edge-on: never.
    TDModule::InitModel();
    quad({{0, 0, -1000}, {0, 0, 1000}, {0, 2000, 1000}, {0, 2000, -1000}});
    // Rules out culling: the miss comes from the quad having no width on screen.
    gTDTwoSided = -1;
    EXPECT_EQ(TDModule::PickFaceAt(32, 24), -1);
}
