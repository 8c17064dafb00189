// Placement of sheet parts drawn as plan symbols.
#include "draw_fixture.h"
#include "plan/draw/sheet_symbols.h"

using SheetSymbolTest = DrawTest;

TEST_F(SheetSymbolTest, QuarterTurnPutsAlongAxisBelowThePosition)
{
    Matrix3 m;
    CommonVozurModule::MakePartSymbolMatrix(*canvas, 0, 0, 0, 0, 1.0, 1.0, 0.0, 1.0, 1000, 1000, m);
    // The matrix works on row vectors, so the shift sits in its third row. With cosine 0 and sine
    // 1 the point (270, 0) becomes (1000, 1270) mm, which at 27 mm a pixel is about (37.0, 47.0).
    auto apply = [&](double x, double y) {
        return std::pair{x * m[0][0] + y * m[1][0] + m[2][0], x * m[0][1] + y * m[1][1] + m[2][1]};
    };
    const auto [x, y] = apply(270, 0);
    // (270, 0) from the anchor lands 270 mm below the position: 10 pixels.
    EXPECT_NEAR(x, 1000 / 27.0, 0.5);
    EXPECT_NEAR(y, 1270 / 27.0, 0.5);
}

TEST_F(SheetSymbolTest, WithoutSheetPartsNothingIsDrawnAndThePenStackIsEmpty)
{
    int32_t colour = 0xFF;
    canvas->setDrawMode(7);
    CommonVozurModule::DrawPartSymbolInMode(*canvas, 3, 0, 0, 1, 1, 1, 0, 100, 100, colour, 0);
    EXPECT_EQ(gPenStackTop, 0);
    EXPECT_EQ(colour, 0xFF);
    EXPECT_EQ(countColour(0xFFFFFF), 200 * 200);
}
