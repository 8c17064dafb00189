// Drop shadows: which faces cast, and where their shadows fall.
#include "scene_fixture.h"

#include "model3d/render/drop_shadows.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/texture_maps.h"

#include <array>
#include <vector>

class DropShadowTest : public SceneTest {
protected:
    void TearDown() override
    {
        gAllFacesCastShadows = 0;
        SceneTest::TearDown();
    }
    // A light straight above, unturned by the view.
    void lightFromAbove()
    {
        gTDLightVector[0] = 0, gTDLightVector[1] = 1, gTDLightVector[2] = 0;
        gTDLightMode = -1;
    }
};

TEST_F(DropShadowTest, SoftShadingTurnsTheCasterTypesRound)
{
    const int32_t wall = quad({{0, 500, 0}, {1000, 500, 0}, {1000, 500, 1000}, {0, 500, 1000}});
    const int32_t ridge = quad({{0, 600, 0}, {1000, 600, 0}, {1000, 600, 1000}, {0, 600, 1000}});
    TDMarkModule::ClearMarks();
    TDMarkModule::ApplyFaceMark(1, 1, 1, wall);    // type 1 casts
    TDMarkModule::ApplyFaceMark(2, 21, 1, ridge);  // type 21 does not
    auto caster = [](int32_t f) { return (gTDFace[f].Flags & kFaceShadowCaster) != 0; };
    TDX3Module::MakeShadowMap();
    EXPECT_TRUE(caster(wall));
    EXPECT_FALSE(caster(ridge));
    gTDSoftShading = -1;
    TDX3Module::MakeShadowMap();
    EXPECT_FALSE(caster(wall));
    EXPECT_TRUE(caster(ridge));
}

// A plate floating over a floor, seen straight down in parallel projection:
// the open floor keeps its shade, the plate's shadow is darker.
TEST_F(DropShadowTest, BirdsEyeParallelShadowLeavesOpenGround)
{
    gAllFacesCastShadows = -1;
    quad({{-8000, 0, -8000}, {-8000, 0, 8000}, {8000, 0, 8000}, {8000, 0, -8000}});
    box(-1000, 1500, -1000, 1000, 2000, 1000);
    auto target = picture(64, 48);
    TDModule::SetViewTarget(target.get());
    TDModule::SetPerspectiveMode(0);
    TDModule::SetParallelScale(0.006);
    gTDViewPitch = 3.1415927 / 2;
    gTDCameraHeight = 5000;
    TDModule::SetLightingEnabled(-1);
    lightFromAbove();
    gTDLightVector[0] = 1;
    const int32_t faces = gTDFaceCount;
    TDModule::RenderView(0, -1);
    const QImage plain = pixelsOf(*target);
    gTDDropShadow = -1;
    TDModule::RenderView(0, -1);
    const QImage shadowed = pixelsOf(*target);
    EXPECT_EQ(gTDFaceCount, faces);   // the model is as it was
    if (qEnvironmentVariableIsSet("VOZUR_KEEP_PICTURES")) {
        plain.save(QStringLiteral("/tmp/i46/shadow_off.png"));
        shadowed.save(QStringLiteral("/tmp/i46/shadow_on.png"));
    }
    int darker = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            darker += qRed(shadowed.pixel(x, y)) < qRed(plain.pixel(x, y));
    EXPECT_GT(darker, 30);
    EXPECT_EQ(shadowed.pixel(2, 2), plain.pixel(2, 2));
    EXPECT_EQ(shadowed.pixel(61, 45), plain.pixel(61, 45));
}

namespace {

// What a pixel of a comparison scene shows: a caster (blue), the floor
// (grey) or a marker laid where a shadow must fall (red).
enum class Seen { Caster, Floor, Marker };
Seen seenAt(const QImage& img, int x, int y)
{
    const QRgb c = img.pixel(x, y);
    if (qBlue(c) > qRed(c) + 30)
        return Seen::Caster;
    return qRed(c) > qGreen(c) + 30 ? Seen::Marker : Seen::Floor;
}

struct Placement {
    int inside = 0;      // floor pixels under the markers
    int misplaced = 0;   // dark off the markers or lit on them, away from their edges
    int onEdge = 0;      // the same within a pixel of a marker's edge
};

} // namespace

class DropShadowPlaceTest : public DropShadowTest {
protected:
    int16_t blue = 0, red = 0;
    void SetUp() override
    {
        DropShadowTest::SetUp();
        blue = mapOf("blue.bmp", qRgb(0, 0, 220));
        red = mapOf("red.bmp", qRgb(220, 0, 0));
        gAllFacesCastShadows = -1;
        quad({{-8000, 0, -8000}, {-8000, 0, 8000}, {8000, 0, 8000}, {8000, 0, -8000}});
    }
    // Red quads 1 mm over the floor on the rectangles given (x0, y0, x1, y1).
    std::vector<int32_t> markers(std::initializer_list<std::array<int32_t, 4>> rects)
    {
        std::vector<int32_t> faces;
        for (const auto& r : rects)
            faces.push_back(quad({{r[0], 1, r[1]}, {r[0], 1, r[3]}, {r[2], 1, r[3]}, {r[2], 1, r[1]}}, red));
        return faces;
    }
    // Straight down in parallel projection, the light from +x 45 degrees up.
    void fromAbove(platform::PictureBox* target)
    {
        TDModule::SetViewTarget(target);
        TDModule::SetPerspectiveMode(0);
        TDModule::SetParallelScale(0.012);
        gTDViewPitch = 3.1415927 / 2;
        gTDCameraHeight = 5000;
        TDModule::SetLightingEnabled(-1);
        lightFromAbove();
        gTDLightVector[0] = 1;
    }
    // The picture with the markers, then without them and with shadows:
    // the darkened floor against the markers.
    Placement place(platform::PictureBox& target, const std::vector<int32_t>& marks, const char* name)
    {
        gTDDropShadow = 0;
        TDModule::RenderView(0, -1);
        const QImage marked = pixelsOf(target);
        for (int32_t f : marks)
            gTDFace[f].Flags = int16_t(gTDFace[f].Flags | kFaceHidden);
        TDModule::RenderView(0, -1);
        const QImage plain = pixelsOf(target);
        gTDDropShadow = -1;
        TDModule::RenderView(0, -1);
        const QImage shadowed = pixelsOf(target);
        if (qEnvironmentVariableIsSet("VOZUR_KEEP_PICTURES")) {
            marked.save(QStringLiteral("/tmp/shadow_%1_marked.png").arg(QLatin1String(name)));
            shadowed.save(QStringLiteral("/tmp/shadow_%1_on.png").arg(QLatin1String(name)));
        }
        Placement p;
        const int W = marked.width(), H = marked.height();
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const Seen seen = seenAt(marked, x, y);
                if (seen == Seen::Caster)
                    continue;
                const bool dark = qRed(shadowed.pixel(x, y)) * 4 < qRed(plain.pixel(x, y)) * 3;
                const bool expected = seen == Seen::Marker;
                p.inside += expected;
                if (dark == expected)
                    continue;
                bool edge = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (x + dx >= 0 && x + dx < W && y + dy >= 0 && y + dy < H)
                            edge = edge || seenAt(marked, x + dx, y + dy) != seen;
                ++(edge ? p.onEdge : p.misplaced);
            }
        return p;
    }
};

struct ShadowCase {
    const char* name;
    bool perspective;
    bool antiAlias;
};

class DropShadowViewTest : public DropShadowPlaceTest, public ::testing::WithParamInterface<ShadowCase> {};

// A box floating 1.5 m over a floor under a light from 45 degrees: its
// shadow, worked out by hand, covers x -3000..-500 and y -1000..1000 of the
// floor. The darkened floor must match a marker laid there but for the
// pixels on the marker's edge.
TEST_P(DropShadowViewTest, TheShadowFallsWhereTheBoxBlocksTheLight)
{
    const ShadowCase& c = GetParam();
    box(-1000, 1500, -1000, 1000, 2000, 1000, blue);
    const std::vector<int32_t> marks = markers({{-3000, -1000, -500, 1000}});
    auto target = picture(160, 120);
    fromAbove(target.get());
    if (c.perspective) {
        TDModule::SetPerspectiveMode(-1);
        aim(target.get());
        gTDCameraHeight = 500;
        gTDEyeDistance = 9000;
        gTDViewPitch = 0.5;
        TDModule::SetViewAngle(30);
    }
    gTDAntiAlias = c.antiAlias ? -1 : 0;
    const Placement p = place(*target, marks, c.name);
    EXPECT_GT(p.inside, 300);
    EXPECT_EQ(p.misplaced, 0) << p.onEdge << " more on the marker's edge";
    EXPECT_LT(p.onEdge * 5, p.inside);   // a ragged edge, not a shifted shadow
}

INSTANTIATE_TEST_SUITE_P(Views, DropShadowViewTest,
                         ::testing::Values(ShadowCase{"parallel", false, false}, ShadowCase{"perspective", true, false},
                                           ShadowCase{"perspective_aa", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plate turned towards the light casts nothing; turned away it does.
TEST_F(DropShadowPlaceTest, OnlyFacesTurnedFromTheLightCast)
{
    const int32_t up = quad({{-1000, 1500, -1000}, {-1000, 1500, 1000}, {1000, 1500, 1000}, {1000, 1500, -1000}}, blue);
    auto target = picture(160, 120);
    fromAbove(target.get());
    EXPECT_EQ(place(*target, {}, "up").misplaced, 0);

    std::swap(gTDFace[up].Vertex[1], gTDFace[up].Vertex[3]);   // turned over
    TDModule::CalcFacePlane(gTDFace[up].Vertex, gTDFace[up].VertexMax, gTDFace[up].Plane);
    const Placement p = place(*target, markers({{-2500, -1000, -500, 1000}}), "down");
    EXPECT_GT(p.inside, 100);
    EXPECT_EQ(p.misplaced, 0) << p.onEdge << " more on the marker's edge";
}

// A glass hole in a plate lets the light through: the plate's shadow has a
// lit patch where the hole's light falls.
TEST_F(DropShadowPlaceTest, LightPassesThroughAGlassHole)
{
    const int32_t plate = quad({{-2000, 1500, -2000}, {0, 1500, -2000}, {0, 1500, 2000}, {-2000, 1500, 2000}}, blue);
    const int16_t glass = mapOf("glass.bmp", qRgb(40, 60, 230));
    gTDMapAttr[glass].flags = int16_t(gTDMapAttr[glass].flags | MAT_TRANSLUCENT);
    const int32_t hole = quad({{-1500, 1500, -500}, {-500, 1500, -500}, {-500, 1500, 500}, {-1500, 1500, 500}}, glass);
    gTDFace[hole].Flags = int16_t(gTDFace[hole].Flags | kFaceHole);
    TDModule::AttachSubFace(plate, hole);
    // The plate's shadow: x -3500..-1500; the hole's light: x -3000..-2000,
    // y -500..500.
    const std::vector<int32_t> marks = markers({{-3500, -2000, -3000, 2000},
                                                {-2000, -2000, -1500, 2000},
                                                {-3000, -2000, -2000, -500},
                                                {-3000, 500, -2000, 2000}});
    auto target = picture(160, 120);
    fromAbove(target.get());
    const Placement p = place(*target, marks, "hole");
    EXPECT_GT(p.inside, 100);
    EXPECT_EQ(p.misplaced, 0) << p.onEdge << " more on the marker's edge";
}

// The map is made in bands on several threads: the same picture as on one.
TEST_F(DropShadowPlaceTest, ThreadsMakeTheSameShadows)
{
    box(-1000, 1500, -1000, 1000, 2000, 1000, blue);
    box(-3000, 0, 2000, -2000, 3000, 3000, blue);
    auto target = picture(200, 150);
    aim(target.get());
    gTDCameraHeight = 500;
    gTDEyeDistance = 12000;
    gTDViewPitch = 0.5;
    TDModule::SetViewAngle(30);
    TDModule::SetLightingEnabled(-1);
    lightFromAbove();
    gTDLightVector[0] = 1;
    gTDLightVector[2] = 0.5;
    gTDDropShadow = -1;
    TDModule::SetRenderThreads(1);
    TDModule::RenderView(0, -1);
    const QImage one = pixelsOf(*target);
    TDModule::SetRenderThreads(5);
    TDModule::RenderView(0, -1);
    const QImage five = pixelsOf(*target);
    TDModule::SetRenderThreads(0);
    EXPECT_EQ(one, five);
    gTDDropShadow = 0;
    TDModule::RenderView(0, -1);
    EXPECT_NE(pixelsOf(*target), one);   // the shadows show
}
