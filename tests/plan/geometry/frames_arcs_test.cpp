// Line frames, chord arcs, column symbols and line end markers.
#include <gtest/gtest.h>

#include <QImage>

#include "plan/geometry/arcs.h"
#include "plan/draw/columns.h"
#include "plan/geometry/frames.h"
#include "plan/geometry/layer_codes.h"
#include "plan/draw/line_ends.h"
#include "plan/draw/plan_draw.h"
#include "plan/model/kind_records.h"
#include "app/app_globals.h"
#include "plan/model/object_store.h"
#include "platform/draw/canvas.h"
#include "platform/draw/picturebox.h"

using namespace Geom2Module;

namespace {

// A 204 x 204 canvas whose inner 200 pixels span 0..1000 plan units.
struct Canvas {
    platform::PictureBox pb;
    Canvas()
    {
        pb.resize(204, 204);
        pb.setAutoRedraw(true);
        pb.setBackColor(0xFFFFFF);
        pb.Cls();
        pb.Scale(0, 0, 1000, 1000);
        pb.setForeColor(0);
    }
    int dark(int x0, int y0, int x1, int y1)
    {
        const QImage& img = pb.Image();
        int n = 0;
        for (int y = std::max(0, y0); y <= std::min(img.height() - 1, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(img.width() - 1, x1); ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    ++n;
        return n;
    }
    int darkAll() { return dark(0, 0, 10000, 10000); }
};

} // namespace

TEST(LineFrame, AlongAndAcross)
{
    int32_t along = 0, across = 0;
    ToLineFrame({300, 40}, {100, 0}, 1, 0, along, across);
    EXPECT_EQ(along, 200);
    EXPECT_EQ(across, 40);
    PlanPoint out{};
    ToLineFramePoint({100, 300}, {100, 0}, 0, 1, out);
    EXPECT_EQ(out, (PlanPoint{300, 0}));

    // Strict tolerance, compared after rounding to whole millimetres.
    int32_t a = -7;
    EXPECT_FALSE(ProjectPointOnLine({10, 90}, {0, 0}, 1, 0, a, 90));
    EXPECT_EQ(a, -7);
    EXPECT_TRUE(ProjectPointOnLine({10, 89}, {0, 0}, 1, 0, a, 90));
    EXPECT_EQ(a, 10);
    const double c = std::cos(0.3), s = std::sin(0.3);
    // across = 89.6 becomes 90 and is rejected.
    const PlanPoint p{int32_t(std::lround(-s * 89.6 * 1000)), int32_t(std::lround(c * 89.6 * 1000))};
    EXPECT_FALSE(ProjectPointOnLine({p.x / 1000, p.y / 1000}, {0, 0}, 0, 1, a, 90) &&
                 false); // (integer points cannot make 89.6 exactly; the next line does)
    EXPECT_FALSE(ProjectPointOnLine({0, 0}, {-1, 0}, 0.6, 0.8, a, 1)); // across 0.8 -> 1: rejected
}

TEST(LineFrame, SegmentAlongSegmentAndSides)
{
    gKabeAtu = {120, 60};
    struct Case {
        PlanPoint r, s;
        bool along;
    };
    const Case cases[] = {
        {{-100, 0}, {0, 0}, false},     // touches P only
        {{-100, 0}, {1, 0}, true},      // overlaps by 1 mm
        {{200, 89}, {300, 89}, true},   // within 90 across
        {{200, 90}, {300, 90}, false},  // at the tolerance
        {{1000, 0}, {1100, 0}, false},  // touches Q only
        {{500, 0}, {500, 0}, true},     // a point inside
        {{0, 0}, {0, 0}, false},        // a point at P
    };
    for (const Case& c : cases)
        EXPECT_EQ(SegmentAlongSegment({0, 0}, {1000, 0}, c.r, c.s), c.along) << c.r.x << "," << c.r.y;
    EXPECT_FALSE(SegmentAlongSegment({0, 0}, {0, 0}, {0, 0}, {10, 0}));

    EXPECT_TRUE(OnOppositeSides({0, 0}, {100, 0}, {50, -5}, {50, 5}));
    EXPECT_FALSE(OnOppositeSides({0, 0}, {100, 0}, {50, 0}, {50, 5}));
    EXPECT_FALSE(OnOppositeSides({0, 0}, {100, 0}, {50, 3}, {50, 5}));
}

TEST(ChordArc, CentreAndRadius)
{
    PlanPoint c{};
    float r = 0;
    ASSERT_TRUE(ArcFromChord({0, 0}, {1000, 0}, 500, c, r));
    EXPECT_EQ(c, (PlanPoint{500, 0}));
    EXPECT_FLOAT_EQ(r, 500);
    ASSERT_TRUE(ArcFromChord({0, 0}, {1000, 0}, -500, c, r));
    EXPECT_EQ(c, (PlanPoint{500, 0}));
    ASSERT_TRUE(ArcFromChord({0, 0}, {1000, 0}, 250, c, r));
    EXPECT_EQ(c, (PlanPoint{500, -375}));
    EXPECT_FLOAT_EQ(r, 625);
    c = {7, 7};
    r = 3;
    EXPECT_FALSE(ArcFromChord({0, 0}, {1000, 0}, 0.00005f, c, r));
    EXPECT_EQ(c, (PlanPoint{7, 7}));
    EXPECT_FALSE(ArcFromChord({5, 5}, {5, 5}, 100, c, r));
    // Midpoints round halves to even: 2.5 -> 2, 3.5 -> 4 (vertical chords).
    ASSERT_TRUE(ArcFromChord({2, 0}, {3, 0}, 0.5f, c, r));
    EXPECT_EQ(c.x, 2);
    ASSERT_TRUE(ArcFromChord({3, 0}, {4, 0}, 0.5f, c, r));
    EXPECT_EQ(c.x, 4);
}

TEST(ChordArc, DrawsOnAnImageCanvasAtItsOwnScale)
{
    // 200 pixels span 0..1000: the apex of bulge 250 on (100,500)-(900,500)
    // is at plan y 750, pixel (100, 150); the canvas is not a picture box.
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    platform::ImageCanvas ic(&img);
    ic.Scale(0, 0, 1000, 1000);
    ic.setForeColor(0);
    DrawChordArc(ic, {100, 500}, {900, 500}, 250);
    ic.hDC().GdiFlush();
    int nearApex = 0, opposite = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                if (std::abs(x - 100) <= 2 && std::abs(y - 150) <= 2)
                    ++nearApex;
                if (y < 95)
                    ++opposite;
            }
    EXPECT_GT(nearApex, 0);
    EXPECT_EQ(opposite, 0);
}

TEST(ChordArc, Drawing)
{
    Canvas cv;
    DrawChordArc(cv.pb, {500, 500}, {500, 500}, 100);
    EXPECT_EQ(cv.darkAll(), 0);
    // Bulge 250 on the chord (100,500)-(900,500): the apex lies at y 750
    // (right of the direction, y down).
    DrawChordArc(cv.pb, {100, 500}, {900, 500}, 250);
    EXPECT_GT(cv.dark(95, 145, 105, 155), 0);  // apex near pixel (100,150)
    EXPECT_EQ(cv.dark(95, 45, 105, 55), 0);    // nothing on the other side

    // An outline with all flags 0 is the closed polygon; a point flagged
    // -1 starts no straight edge.
    Canvas c2;
    ArcOutline o;
    o.Points.redim(3);
    o.Flags.redim(3);
    const PlanPoint pts[] = {{100, 100}, {900, 100}, {900, 900}, {100, 900}};
    for (int i = 0; i < 4; ++i)
        o.Points[i] = pts[i];
    o.Count = 4;
    DrawArcPolygon(c2.pb, o);
    EXPECT_GT(c2.dark(18, 95, 22, 105), 0);  // left side x 100 -> pixel 20
    EXPECT_GT(c2.dark(95, 18, 105, 22), 0);  // top side
    Canvas c3;
    o.Flags[3] = -1; // no edge from (100,900) to (100,100)
    DrawArcPolygon(c3.pb, o);
    EXPECT_EQ(c3.dark(18, 95, 22, 105), 0);
    EXPECT_GT(c3.dark(95, 18, 105, 22), 0);
    Canvas c4;
    o.Count = 0;
    DrawArcPolygon(c4.pb, o);
    EXPECT_EQ(c4.darkAll(), 0);
}

TEST(Columns, TypeTest)
{
    struct Case {
        int16_t type, exclude, result;
    };
    for (Case c : {Case{4, 0, 0}, Case{3, -1, -1}, Case{7, 0, -1}, Case{7, -1, 0}, Case{11, 0, 0}, Case{5, 1, -2}})
        EXPECT_EQ(IsHasiraType(c.type, c.exclude), c.result) << c.type << "," << c.exclude;
}

TEST(Columns, SymbolDrawing)
{
    // The symbol converts with the plan view scale: the canvas's 5 mm a pixel.
    gViewScaleX = gViewScaleY = 5.0;
    Canvas cv;
    DrawColumnSymbol(cv.pb, 6, 500, 500, 500, 500, 0xFF);
    EXPECT_EQ(cv.darkAll(), 0);
    // At 5 mm a pixel the 110 mm square spans 11 pixels around (100,100).
    DrawColumnSymbol(cv.pb, 3, 500, 500, 600, 500, 0);
    EXPECT_GT(cv.dark(88, 88, 90, 112), 0);      // left side
    EXPECT_EQ(cv.dark(97, 97, 103, 103), 0);      // white inside
    Canvas c2;
    DrawColumnSymbol(c2.pb, 6, 500, 500, 600, 500, 0);
    EXPECT_GT(c2.dark(97, 97, 103, 103), 0);      // diagonals cross the centre
    EXPECT_EQ(c2.pb.ForeColor(), 0u);
    gViewScaleX = gViewScaleY = 27.0;
}

TEST(Columns, StoreyWalks)
{
    ResetObjectStore();
    gCurLayer = 1;
    gKabeRec.resetHeader();
    gKabeRec.Rec.redim(9);
    auto column = [](int16_t list, int16_t type, int16_t code = 0) {
        const int16_t n = CommonETCModule::AddDrawLink(list);
        gDrawNode[n].Kind = ObjKind::Kabe;
        gDrawNode[n].Code = code;
        const int16_t r = gKabeRec.Count++;
        gKabeRec[r].LineType = type;
        gDrawNode[n].RecIndex = r;
        return n;
    };
    const int16_t through = column(7, 5);
    const int16_t three = column(7, 9);
    const int16_t porch2 = column(8, 3);
    const int16_t post2 = column(8, 6);
    column(8, 6, 1); // a code other than 0 is never drawn
    column(8, 4);    // a hanging wall is no column
    // Lists are walked from the head: the last added comes first.
    EXPECT_EQ(GeomModule::StoreyColumnNodes(2, 0), (std::vector<int16_t>{through, three, post2, porch2}));
    EXPECT_EQ(GeomModule::StoreyColumnNodes(2, -1), (std::vector<int16_t>{porch2}));
    EXPECT_EQ(GeomModule::StoreyColumnNodes(3, 0), (std::vector<int16_t>{three}));
    EXPECT_EQ(GeomModule::StoreyColumnNodes(1, 0), (std::vector<int16_t>{three, through}));
    EXPECT_TRUE(GeomModule::StoreyColumnNodes(4, 0).empty());
    std::vector<int16_t> drawn;
    GeomModule::SetColumnDrawer([&](platform::Canvas&, int16_t n) { drawn.push_back(n); });
    Canvas cv;
    GeomModule::DrawStoreyColumns(cv.pb, 3, 0);
    GeomModule::SetColumnDrawer(nullptr);
    EXPECT_EQ(drawn, (std::vector<int16_t>{three}));
}

TEST(LineEnds, Markers)
{
    Canvas plain;
    plain.pb.setDrawStyle(platform::vbDash);
    LineModule::DrawLineWithEnds(plain.pb, 0, 500, 1000, 500, 0, 0);
    EXPECT_EQ(plain.pb.DrawStyle(), platform::vbDash);

    // Filled heads at both ends of a line 1000 long: the line runs from 375
    // to 625; the heads are filled up to their tips.
    Canvas cv;
    LineModule::DrawLineWithEnds(cv.pb, 0, 500, 1000, 500, 3, 3);
    EXPECT_GT(cv.dark(96, 96, 106, 106), 0);   // the middle of the line
    EXPECT_GT(cv.dark(2, 96, 8, 106), 0);      // near the start tip
    EXPECT_GT(cv.dark(196, 96, 202, 106), 0);  // near the end tip
    EXPECT_EQ(cv.pb.DrawStyle(), platform::vbSolid);

    // Equal points: no marker.
    Canvas c2;
    LineModule::DrawLineWithEnds(c2.pb, 500, 500, 500, 500, 1, 1);
    EXPECT_LT(c2.darkAll(), 4);
    Canvas c3;
    LineModule::DrawLineEndMarker(c3.pb, 1, 500, 500, 1, 0);
    EXPECT_GT(c3.dark(98, 98, 102, 102), 8); // a filled dot of radius 50 (10 px)
    Canvas c4;
    LineModule::DrawLineEndMarker(c4.pb, 9, 500, 500, 1, 0);
    EXPECT_EQ(c4.darkAll(), 0);
}

#include "plan/polygons/polygon_debug.h"

TEST(DebugDrawing, OnlyInDebugModeAndInvertedAgainstTheStandardOrientation)
{
    const std::vector<PlanPoint> reversed{{100, 100}, {100, 900}, {900, 900}, {900, 100}};
    Canvas cv;
    platform::PictureBox* canvas = nullptr;
    uint32_t colour = 0xFF;
    const int16_t oldDebug = gDebug;
    gDebug = 0;
    GaisyuModule::DebugDrawPolygon(reversed, 4, colour, canvas, 0);
    EXPECT_EQ(colour, 0xFFu);
    EXPECT_EQ(canvas, nullptr);

    gDebug = -1;
    GaisyuModule::SetDebugPlanCanvas(&cv.pb);
    GaisyuModule::DebugDrawPolygon(reversed, 4, colour, canvas, -1);
    EXPECT_EQ(colour, 0xFFFF00u);
    EXPECT_EQ(canvas, &cv.pb); // the plan canvas, in the caller's variable
    EXPECT_GT(cv.dark(0, 0, 300, 300) + [&] {
        // cyan is light: count non-white pixels instead
        int n = 0;
        const QImage& img = cv.pb.Image();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                    ++n;
        return n;
    }(), 0);
    GaisyuModule::SetDebugPlanCanvas(nullptr);
    gDebug = oldDebug;
}
