// Flat and vertex shades of the face set-up.
#include "render_fixture.h"

#include "model3d/store/face_building.h"

namespace {

// The shade test overwrites this face's view plane, so the corners matter only for getting a valid
// face index.
int32_t floorFace()
{
    // The argument is the highest index, so this holds four corners.
    vb::Array<TDVertex> p(3);
    p[0] = {0, 0, 0};
    p[1] = {0, 0, 1000};
    p[2] = {1000, 0, 1000};
    p[3] = {1000, 0, 0};
    return TDModule::AddQuadFace(p, 0, 1, 2, 3, 0, 0);
}

} // namespace

TEST_F(RenderTest, FlatShadeOfTheLightTerm)
{
    const int32_t f = floorFace();
    gTDViewScale = 100;
    gTDLightingOn = -1;
    gTDViewLight[0] = 0, gTDViewLight[1] = 0, gTDViewLight[2] = 1;
    struct Case {
        int16_t soft;
        double e;
        int16_t shade;
    };
    // As shares of 1024, hard shading gives 1.2, 0.5 and 0.4 for terms 1, 0 and -1; soft gives 1
    // for either sign and 0.85 edge-on.
    for (const Case& c : {Case{0, 1, 1229}, Case{0, 0, 512}, Case{0, -1, 410}, Case{-1, 1, 1024}, Case{-1, -1, 1024},
                          Case{-1, 0, 870}}) {
        gTDSoftShading = c.soft;
        // With the light on the third axis alone, its dot product with the normal is c.e itself.
        gTDFace[f].ViewPlane[0] = 0, gTDFace[f].ViewPlane[1] = 0, gTDFace[f].ViewPlane[2] = c.e;
        gTDFace[f].ViewPlane[3] = 100;
        TDModule::SetupFacePlane(f);
        EXPECT_EQ(gTDFace[f].Shade, c.shade) << "soft " << c.soft << " e " << c.e;
    }
    // Seen from its back in two-sided mode the light term turns round.
    gTDSoftShading = 0;
    gTDTwoSided = -1;
    gTDFace[f].ViewPlane[2] = 1;
    // The negative last term marks the back view, so 1 counts as -1: 410, not 1229. Soft shading
    // would give 1024 both ways and hide the turn.
    gTDFace[f].ViewPlane[3] = -5;
    TDModule::SetupFacePlane(f);
    EXPECT_EQ(gTDFace[f].Shade, 410);
}

TEST_F(RenderTest, VertexShadeOfANormal)
{
    gTDViewLight[0] = 1, gTDViewLight[1] = 0, gTDViewLight[2] = 0;
    // Normals are in thousandths: 1000 along the light matches a flat term of 1.
    const int32_t head[3] = {1000, 0, 0}, side[3] = {0, 1000, 0}, back[3] = {-1000, 0, 0}, near[3] = {990, 0, 0};
    EXPECT_EQ(TDModule::ShadeVertex(head, nullptr), 1229);
    EXPECT_EQ(TDModule::ShadeVertex(side, nullptr), 512);
    EXPECT_EQ(TDModule::ShadeVertex(back, nullptr), 410);
    MapAttrRec glass;
    glass.flags = MAT_TRANSLUCENT;
    EXPECT_EQ(TDModule::ShadeVertex(near, &glass), 904);
    gTDSoftShading = -1;
    EXPECT_EQ(TDModule::ShadeVertex(head, nullptr), 1024);
    EXPECT_EQ(TDModule::ShadeVertex(back, nullptr), 1024);
    // Edge-on, soft vertex shading gives 0.6 of 1024, below the flat face's 870.
    EXPECT_EQ(TDModule::ShadeVertex(side, nullptr), 614);
}

TEST_F(RenderTest, LerpOfPointsRoundsHalvesToEvenAndRefusesOverflow)
{
    const int32_t a[3] = {0, 10, -10}, b[3] = {5, 11, 10};
    int32_t out[3];
    TDX3Module::LerpPoint3(a, b, 0.5f, out);
    // Rounding halves up would give 3 here and 11 below.
    EXPECT_EQ(out[0], 2);   // 2.5
    EXPECT_EQ(out[1], 10);  // 10.5
    EXPECT_EQ(out[2], 0);
    // The midpoint, -0.5, would fit; the difference of the ends, 2^32 - 1, does not.
    const int32_t lo[3] = {INT32_MIN, 0, 0}, hi[3] = {INT32_MAX, 0, 0};
    EXPECT_THROW(TDX3Module::LerpPoint3(lo, hi, 0.5f, out), vb::RuntimeError);
}
