// The drawing dispatcher, the drawing context and the element kinds, checked
// on the pixels of a picture box at 27 mm per pixel (unless a test says).
#include <QImage>

#include "draw_fixture.h"
#include "plan/draw/draw_handover.h"
#include "plan/geometry/outline_loops.h"
#include "plan/model/storey_levels.h"

namespace {

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0x0000FF, kGray = 0xC8C8C8;

// Records each symbol hand-over with the canvas state at that moment.
struct HandOver {
    std::string service;
    int32_t colour;
    int drawMode, drawStyle, drawWidth;
    uint32_t foreColor;
};

class Recorder {
public:
    Recorder()
    {
        SetSymbolHandOverObserver([this](const char* s, platform::Canvas& c, int32_t colour) {
            calls.push_back({s, colour, c.DrawMode(), c.DrawStyle(), c.DrawWidth(), c.ForeColor()});
        });
    }
    ~Recorder() { SetSymbolHandOverObserver({}); }
    std::vector<HandOver> calls;
};

} // namespace

using PlanDrawTest = DrawTest;

TEST_F(PlanDrawTest, WallPenWidthIsRoundedAndOdd)
{
    struct Case {
        int16_t thickness;
        double scale;
        int32_t width;
    } cases[] = {{120, 27, 5}, {135, 27, 5}, {162, 27, 7}, {120, 40, 3}, {10, 27, 1}, {120, 1000, 1}};
    for (const Case& c : cases) {
        gKabeAtu[0] = c.thickness;
        gViewScaleX = c.scale;
        EXPECT_EQ(CommonVozurModule::WallPenWidth(), c.width) << c.thickness << " at " << c.scale;
    }
    gKabeAtu[0] = 120;
}

TEST_F(PlanDrawTest, WallBandIsFivePixelsAt120mm)
{
    const int16_t n = wall(7, {540, 2700}, {4860, 2700});
    draw(n);
    EXPECT_EQ(verticalRun(100, 100, kBlack), 5);
    EXPECT_EQ(pixel(100, 90), kWhite);
}

TEST_F(PlanDrawTest, WallColourByHeightSelectionAndGray)
{
    // Storey 1 is 2700 mm high from the default eaves heights? Take whatever
    // the levels give and place the heights around it.
    const int32_t H = CommonETCModule::GetStoreyHeight(1);
    ASSERT_GT(H, 300);
    struct Case {
        int32_t height;
        bool selected;
        bool gray;
        uint32_t colour;
    } cases[] = {
        {H - 300, false, false, 0x808080}, {0, false, false, kBlack}, {H, false, false, kBlack},
        {H - 300, true, false, kRed},      {H - 300, false, true, kGray}, {H - 300, true, true, kRed},
    };
    for (const Case& c : cases) {
        canvas->Cls();
        const int16_t n = wall(7, {540, 2700}, {4860, 2700}, 0, c.height);
        if (c.selected)
            gDrawNode[n].Kind |= KindFlag::Selected;
        canvas->setDrawStyle(c.gray ? 2 : 0);
        draw(n);
        EXPECT_EQ(pixel(100, 100), c.colour) << c.height << c.selected << c.gray;
        EXPECT_EQ(canvas->DrawStyle(), c.gray ? 2 : 0);
        CommonETCModule::DeleteDrawObject(n);
    }
}

TEST_F(PlanDrawTest, WhiteFillWallAndHandrailCore)
{
    // A black room band under a type-15 wall: the wall paints white over it.
    canvas->Line(0, 2700, 5400, 2700, 0);
    const int16_t w15 = wall(7, {540, 2700}, {4860, 2700}, 15);
    gDrawNode[w15].Kind |= KindFlag::Selected;
    draw(w15);
    EXPECT_EQ(pixel(100, 100), kWhite);

    canvas->Cls();
    const int16_t rail = wall(7, {540, 2700}, {4860, 2700}, 1);
    draw(rail);
    // 100 / 27 = 3.7 -> 5 pixels: gray edges, a white 3-pixel core.
    std::vector<uint32_t> column;
    for (int y = 96; y <= 104; ++y)
        column.push_back(pixel(100, y));
    EXPECT_EQ(column, (std::vector<uint32_t>{kWhite, kWhite, 0x808080, kWhite, kWhite, kWhite, 0x808080, kWhite,
                                             kWhite}));
}

TEST_F(PlanDrawTest, HiddenAndAutomaticEavesDrawNothingAndKeepTheCanvas)
{
    const int16_t w = wall(7, {540, 2700}, {4860, 2700});
    gDrawNode[w].Kind |= KindFlag::Hidden;
    const int16_t auto8 = withPoints(makeElement(10, ObjKind::AutoNoki), rect(500, 500, 3000, 3000));
    canvas->setDrawMode(7);
    canvas->setDrawWidth(3);
    canvas->setDrawStyle(2);
    canvas->setForeColor(0x123456);
    draw(w);
    draw(auto8);
    EXPECT_EQ(countColour(kWhite), 200 * 200);
    EXPECT_EQ(canvas->DrawMode(), 7);
    EXPECT_EQ(canvas->DrawWidth(), 3);
    EXPECT_EQ(canvas->DrawStyle(), 2);
    EXPECT_EQ(canvas->ForeColor(), 0x123456u);
}

TEST_F(PlanDrawTest, KindWithoutDrawingOnlyRewritesDrawStyle)
{
    const int16_t join = withPoints(makeElement(13, ObjKind::YaneJoin), {{0, 0}, {1000, 1000}});
    canvas->setDrawStyle(4);
    draw(join);
    EXPECT_EQ(canvas->DrawStyle(), 4);
    EXPECT_EQ(countColour(kWhite), 200 * 200);
}

TEST_F(PlanDrawTest, GroupIsDrawnFromItsHead)
{
    const int16_t a = wall(7, {540, 540}, {4860, 540});
    const int16_t b = wall(7, {540, 2700}, {4860, 2700});
    const int16_t c = wall(7, {540, 4860}, {4860, 4860});
    // Ring a -> b -> c -> a with a as head.
    gDrawNode[a].GroupNext = b;
    gDrawNode[b].GroupNext = c;
    gDrawNode[c].GroupNext = a;
    gDrawNode[a].GroupHead = -1;
    gDrawNode[b].GroupHead = a;
    gDrawNode[c].GroupHead = a;
    draw(c, 0);
    EXPECT_EQ(pixel(100, 20), kBlack);
    EXPECT_EQ(pixel(100, 100), kBlack);
    EXPECT_EQ(pixel(100, 180), kBlack);
    canvas->Cls();
    draw(c, -1);
    EXPECT_EQ(pixel(100, 20), kWhite);
    EXPECT_EQ(pixel(100, 180), kBlack);
}

// Head links read from a file may go round in a circle. Highlighting (the
// group entry) then draws the element alone instead of recursing until the
// stack runs out; head links that do reach a head still draw its group.
TEST_F(PlanDrawTest, HighlightedGroupWithCircularHeadLinksDrawsTheElementAlone)
{
    struct Case {
        const char* name;
        std::vector<int16_t> heads;  // GroupHead of walls 0.. (an index into the walls, or -1)
        std::vector<bool> red;       // which walls show red after highlighting wall 0
    };
    const Case cases[] = {
        {"two nodes naming each other", {1, 0}, {true, false}},
        {"three nodes in a circle", {1, 2, 0}, {true, false, false}},
        {"a chain that reaches a head", {1, 2, -1}, {true, true, true}},
    };
    const int32_t ys[] = {540, 2700, 4860};
    for (const Case& c : cases) {
        canvas->Cls();
        std::vector<int16_t> walls;
        for (size_t i = 0; i < c.heads.size(); ++i)
            walls.push_back(wall(7, {540, ys[i]}, {4860, ys[i]}));
        for (size_t i = 0; i < walls.size(); ++i) {
            gDrawNode[walls[i]].GroupNext = walls[(i + 1) % walls.size()];
            gDrawNode[walls[i]].GroupHead = c.heads[i] < 0 ? int16_t(-1) : walls[size_t(c.heads[i])];
        }
        gHighlightAllMode = 1;
        draw(walls[0], 0);
        gHighlightAllMode = 0;
        for (size_t i = 0; i < walls.size(); ++i)
            EXPECT_EQ(pixel(100, ys[i] / 27), c.red[i] ? kRed : kWhite) << c.name << ", wall " << i;
        for (int16_t w : walls)
            CommonETCModule::DeleteDrawObject(w);
    }
}

TEST_F(PlanDrawTest, BadRecordEndsOnlyThatElement)
{
    const int16_t w = wall(7, {540, 2700}, {4860, 2700});
    gDrawNode[w].RecIndex = 999;
    canvas->setDrawStyle(2);
    draw(w);
    EXPECT_EQ(canvas->DrawStyle(), 2);
    const int16_t shortRoom = room(1, {{0, 0}, {100, 0}});
    gDrawNode[shortRoom].PointCount = 5;
    draw(shortRoom);
    EXPECT_EQ(canvas->DrawStyle(), 2);
}

TEST_F(PlanDrawTest, RoomFillOutlineAndHighlight)
{
    const int16_t r = room(1, rect(1080, 1080, 4320, 4320), 6, 0x00FFFF);
    draw(r);
    EXPECT_EQ(pixel(100, 100), 0x00FFFFu);          // solid floor in the room colour
    EXPECT_EQ(verticalRun(100, 40, kBlack), 5);      // wall-thickness outline
    canvas->Cls();
    gHighlightAllMode = 1;
    draw(r);
    gHighlightAllMode = 0;
    EXPECT_EQ(pixel(100, 40), kWhite);               // no outline
    EXPECT_GT(countColour(kRed), 200);               // red diagonal hatch
    EXPECT_EQ(countColour(0x00FFFF), 0);
}

TEST_F(PlanDrawTest, RoomInRemodelModeWithoutSheetIsGray)
{
    canvas->Line(2700, 0, 2700, 5400, 0x00FF00);     // a line under the room
    const int16_t r = room(1, rect(1080, 1080, 4320, 4320), 6, 0x00FFFF, 0, 0);
    gRemodelMode = -1;
    draw(r);
    EXPECT_EQ(pixel(100, 40), kGray);                // gray outline
    EXPECT_EQ(pixel(100, 100), 0x00FF00u);           // no underfill, no floor: the line shows
    EXPECT_EQ(canvas->DrawStyle(), 0);
}

TEST_F(PlanDrawTest, ThinRoomOutline)
{
    const int16_t r = room(1, rect(1080, 1080, 4320, 4320), 6, kWhite, 0x80);
    draw(r);
    EXPECT_EQ(verticalRun(100, 40, kBlack), 1);
    // Gray with 0x80 at 10 mm per pixel: 120 / 3 / 10 + 0.5 = 4.5 -> 4 -> 5.
    setCanvas(200, 200, 10, 0, 0);
    canvas->setDrawStyle(2);
    draw(r);
    EXPECT_EQ(verticalRun(150, 108, kGray), 5);
}

TEST_F(PlanDrawTest, PrintWithWhiteFloorsAndNoTatami)
{
    const int16_t r = room(1, rect(1080, 1080, 4320, 4320), 2, 0x00FFFF);
    gHighlightAllMode = 2;
    DispYokaWhite = -1;
    draw(r);
    gHighlightAllMode = 0;
    EXPECT_EQ(countColour(0x00FFFF), 0);
    EXPECT_EQ(pixel(100, 100), kWhite);
    EXPECT_EQ(verticalRun(100, 40, kBlack), 5);
}

TEST_F(PlanDrawTest, TatamiJointsOfAnEightMatRoom)
{
    setCanvas(200, 200, 20, 0, 0);
    const int16_t r = room(1, rect(200, 200, 3840, 3840), 6, kWhite, 11);
    RoomRec& rec = gRoomRec[gDrawNode[r].RecIndex];
    rec.Module = 910;
    rec.Area = 3640.0 * 3640.0;
    draw(r);
    // Layout 5 from the closing side (3640 wide): a joint at one module in
    // from that side (x = 200 + 910 along its inward normal).
    // From the closing side (point 3 up to point 0) the inward normal points
    // right: the joint (M, M)-(3M, M) is the vertical x = 200 + 910 from
    // y = 1110 to 2930.
    int black = 0;
    for (int y = 30; y < 170; ++y)
        black += pixel(55, y) == kBlack || pixel(56, y) == kBlack;
    EXPECT_GT(black, 85);
    EXPECT_LT(black, 100);
    // A 5-mat area gives no joints.
    canvas->Cls();
    rec.Area = 3640.0 * 2275.0;
    draw(r);
    EXPECT_EQ(pixel(100, 100), kWhite);
}

TEST_F(PlanDrawTest, SelectedRoofShowsHatchCircleAndXorArrow)
{
    setCanvas(200, 200, 20, 0, 0);
    const int16_t n = withPoints(makeElement(10, ObjKind::YanePlane), rect(400, 400, 3600, 3600));
    YanePlaneRec& rec = gYaneRec[gDrawNode[n].RecIndex];
    rec.EaveStart = {2000, 3000};
    rec.EaveEnd = {3000, 3000};
    gDrawNode[n].Kind |= KindFlag::Selected;
    draw(n);
    // Vertical red hatch (the eave runs across), black 4-pixel outline.
    EXPECT_GT(countColour(kRed), 100);
    EXPECT_EQ(pixel(100, 20), kBlack);
    EXPECT_EQ(at(2100, 3000), 0xFFFF00u); // the cyan circle of 100 mm
    // The arrow points up from the eave start (Δ = (1, 0) -> (0, -1)), 500 mm:
    // the shaft at y = 2700 differs from the same column above the arrow.
    const QImage first = canvas->Image().copy();
    EXPECT_NE(first.pixel(100, 135), first.pixel(100, 120));
    EXPECT_EQ(pixel(100, 135), pixel(100, 120) ^ 0xFFFF00u);
    // Drawn again, the arrow is erased (XOR) while hatch and circle stay.
    draw(n);
    canvas->hDC().GdiFlush();
    EXPECT_EQ(canvas->Image().pixel(100, 135), canvas->Image().pixel(100, 120));
    EXPECT_EQ(at(2100, 3000), 0xFFFF00u);
}

TEST_F(PlanDrawTest, GrayRoofAndRoofLines)
{
    const int16_t n = withPoints(makeElement(10, ObjKind::YanePlane), rect(540, 540, 4860, 4860));
    gDrawNode[n].Generated = -1;
    canvas->setDrawStyle(2);
    draw(n);
    EXPECT_EQ(countColour(0x646400), 0);             // no hatch
    EXPECT_EQ(canvas->DrawStyle(), 2);
    canvas->setDrawStyle(0);
    canvas->Cls();
    const int16_t line = withPoints(makeElement(10, ObjKind::YaneLine), {{0, 2700}, {5400, 2700}});
    gYaneLineRec[gDrawNode[line].RecIndex].LineType = 3;
    draw(line);
    // Two pixels to the side: 54 mm below on the screen.
    EXPECT_EQ(pixel(100, 102), 0xFF00FFu);
    EXPECT_EQ(pixel(100, 100), kWhite);
    canvas->Cls();
    gYaneLineRec[gDrawNode[line].RecIndex].LineType = 5;
    draw(line);
    EXPECT_EQ(countColour(kWhite), 200 * 200);
}

TEST_F(PlanDrawTest, PerimeterAndFoundationIgnoreGray)
{
    const int16_t p = withPoints(makeElement(7, ObjKind::Gaisyu), rect(540, 540, 4860, 4860));
    canvas->Line(0, 540, 5400, 540, 0x00FF00);
    canvas->setDrawStyle(2);
    draw(p);
    EXPECT_EQ(canvas->DrawStyle(), 2);
    int black = 0, white = 0;
    for (int x = 30; x < 170; ++x) {
        black += pixel(x, 20) == kBlack;
        white += pixel(x, 20) == kWhite;
    }
    EXPECT_GT(black, 20);
    EXPECT_GT(white, 20);
    canvas->Cls();
    const int16_t f = withPoints(makeElement(14, ObjKind::Kiso, 1), {{540, 2700}, {4860, 2700}});
    draw(f);
    EXPECT_EQ(verticalRun(100, 100, 0x00FF00), 3);
}

TEST_F(PlanDrawTest, SiteObjectPatternsAndSelection)
{
    const int16_t s = withPoints(makeElement(11, ObjKind::Site, 0), rect(540, 540, 4860, 4860));
    SiteSubRec& sub = gSiteSub[gDrawNode[s].RecIndex];
    sub.FillFlags = 1;
    sub.BackColor = 0x00FFFF;
    sub.FillColor = 0xFF0000;
    sub.Pattern = 3;
    draw(s);
    EXPECT_GT(countColour(0x00FFFF), 1000);
    EXPECT_GT(countColour(0xFF0000), 100);
    canvas->Cls();
    sub.Pattern = 20; // tile kind 13: background only
    draw(s);
    EXPECT_GT(countColour(0x00FFFF), 1000);
    EXPECT_EQ(countColour(0xFF0000), 0);
    canvas->Cls();
    gDrawNode[s].Code = 64;
    gDrawNode[s].Kind |= KindFlag::Selected;
    draw(s);
    EXPECT_EQ(countColour(0x00FFFF), 0);           // selected: not filled
    EXPECT_GT(countColour(kRed), 100);
    canvas->Cls();
    gDrawNode[s].Kind &= ~KindFlag::Selected;
    sub.FillFlags = 0;
    gHighlightAllMode = 1;
    draw(s);
    gHighlightAllMode = 0;
    EXPECT_EQ(verticalRun(100, 20, platform::RgbColor(0, 100, 255)), 3);
}

TEST_F(PlanDrawTest, SymbolHandOversSetTheirContext)
{
    Recorder rec;
    const int16_t fit = withPoints(makeElement(4, ObjKind::Tategu), {{0, 0}, {900, 0}});
    gTateguRec[gDrawNode[fit].RecIndex].SheetId = 1;
    canvas->setDrawStyle(2);
    canvas->setDrawMode(7);
    draw(fit);
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].service, "TateguModule::DrawTateguSymbol");
    EXPECT_EQ(rec.calls[0].colour, int32_t(kGray));
    EXPECT_EQ(rec.calls[0].drawStyle, 0);
    EXPECT_EQ(rec.calls[0].drawMode, 13);
    EXPECT_EQ(canvas->DrawStyle(), 2);

    const int16_t fix = withPoints(makeElement(1, ObjKind::Bihin, 5), {{0, 0}, {900, 0}});
    gBihinSub.redimPreserve(gDrawNode[fix].RecIndex);
    canvas->setDrawMode(7);
    canvas->setDrawWidth(3);
    draw(fix);
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[1].drawWidth, 1);
    EXPECT_EQ(rec.calls[1].drawMode, 7);
    EXPECT_EQ(rec.calls[1].foreColor, kGray);
    EXPECT_EQ(canvas->ForeColor(), kGray);

    const int16_t dim = withPoints(makeElement(1, ObjKind::Sunpou), {{0, 0}, {900, 0}, {0, 300}});
    draw(dim);
    EXPECT_EQ(rec.calls.size(), 2u);               // gray: not drawn at all
    canvas->setDrawStyle(0);
    draw(dim);
    EXPECT_EQ(rec.calls.size(), 3u);
}

TEST_F(PlanDrawTest, RemodelFittingStaysGrayWhileStairTurnsRed)
{
    Recorder rec;
    gRemodelMode = -1;
    const int16_t fit = withPoints(makeElement(4, ObjKind::Tategu), {{0, 0}, {900, 0}});
    gTateguRec[gDrawNode[fit].RecIndex].SheetId = 0;
    gDrawNode[fit].Kind |= KindFlag::Selected;
    draw(fit);
    const int16_t head = withPoints(makeElement(1, ObjKind::Kaidan), rect(0, 0, 900, 900));
    const int16_t piece = withPoints(makeElement(1, ObjKind::Kaidan), rect(0, 900, 900, 1800));
    gKaidanRec[gDrawNode[head].RecIndex].SheetId = 0;
    gKaidanRec[gDrawNode[piece].RecIndex].SheetId = 5;
    gDrawNode[head].GroupHead = -1;
    gDrawNode[head].GroupNext = piece;
    gDrawNode[piece].GroupHead = head;
    gDrawNode[piece].GroupNext = head;
    draw(piece);
    gDrawNode[piece].Kind |= KindFlag::Selected;
    draw(piece);
    ASSERT_EQ(rec.calls.size(), 3u);
    EXPECT_EQ(rec.calls[0].colour, int32_t(kGray));
    EXPECT_EQ(rec.calls[1].colour, int32_t(kGray));  // judged by the group head's sheet
    EXPECT_EQ(rec.calls[2].colour, int32_t(kRed));
}

TEST_F(PlanDrawTest, VisibleRoofCopyTakesItsPlaneFromTheQueryLink)
{
    setCanvas(200, 200, 20, 0, 0);
    const int16_t plane = withPoints(makeElement(10, ObjKind::YanePlane), rect(400, 400, 3600, 3600));
    YanePlaneRec& rec = gYaneRec[gDrawNode[plane].RecIndex];
    rec.EaveStart = {400, 3600};
    rec.EaveEnd = {400, 400}; // runs down: horizontal hatch lines
    const int16_t copy = withPoints(makeElement(13, ObjKind::YanePlane), rect(400, 400, 3600, 3600));
    gDrawNode[copy].QueryLink = plane;
    gDrawNode[copy].RecIndex = -1;
    draw(copy);
    // Horizontal hatch: some row inside is blue all along.
    int fullRows = 0;
    for (int y = 30; y < 170; ++y) {
        int blue = 0;
        for (int x = 30; x < 170; ++x)
            blue += pixel(x, y) == 0xFF0000u;
        fullRows += blue > 130;
    }
    EXPECT_GT(fullRows, 5);
}

TEST_F(PlanDrawTest, EavesOutlinesAndRoofItemColours)
{
    const int16_t e = withPoints(makeElement(10, ObjKind::Noki), rect(540, 540, 4860, 4860));
    canvas->setDrawStyle(2);
    draw(e);
    EXPECT_EQ(pixel(100, 20), 0xFF0000u); // blue, the caller's dotted style
    gDrawNode[e].Generated = -1;
    canvas->setDrawStyle(0);
    draw(e);
    EXPECT_EQ(pixel(100, 20), 0xFFFF00u);

    Recorder rec;
    const int16_t ch = withPoints(makeElement(12, ObjKind::Entotu, 1), {{0, 0}, {500, 0}});
    const int16_t dm = withPoints(makeElement(12, ObjKind::Douma, 1), {{0, 0}, {500, 0}});
    canvas->setDrawStyle(2);
    draw(ch);
    draw(dm);
    gHighlightAllMode = 1;
    draw(ch);
    gHighlightAllMode = 0;
    ASSERT_EQ(rec.calls.size(), 3u);
    EXPECT_EQ(rec.calls[0].colour, int32_t(kBlack)); // the chimney ignores gray
    EXPECT_EQ(rec.calls[1].colour, int32_t(kGray));
    EXPECT_EQ(rec.calls[2].colour, int32_t(kRed));
}

// An automatic roof outline round a courtyard draws the house's loop and
// the courtyard's, never the step from one loop to the other.
TEST_F(PlanDrawTest, AnEavesOutlineRoundACourtyardDrawsEachLoop)
{
    const std::vector<PlanPoint> house = rect(540, 540, 4860, 4860);
    const std::vector<PlanPoint> courtyard{{1620, 1620}, {1620, 3780}, {3780, 3780}, {3780, 1620}};
    const int16_t e = withPoints(makeElement(10, ObjKind::Noki), OutlineLoops::Join({house, courtyard}));
    gDrawNode[e].Generated = -1;
    draw(e);
    EXPECT_EQ(at(2700, 540), 0xFFFF00u);
    EXPECT_EQ(at(2700, 1620), 0xFFFF00u);
    EXPECT_EQ(at(1620, 2700), 0xFFFF00u);
    EXPECT_EQ(at(1080, 1080), kWhite) << "the step between the loops";
}

TEST_F(PlanDrawTest, XorFeedbackReachesTheSymbolDrawers)
{
    Recorder rec;
    const int16_t part = withPoints(makeElement(11, ObjKind::Buhin), {{0, 0}, {500, 0}});
    const int16_t stair = withPoints(makeElement(1, ObjKind::Kaidan), rect(0, 0, 900, 900));
    const int16_t dim = withPoints(makeElement(1, ObjKind::Sunpou), {{0, 0}, {900, 0}, {0, 300}});
    for (int16_t n : {part, stair, dim}) {
        canvas->setDrawMode(7);
        draw(n);
    }
    ASSERT_EQ(rec.calls.size(), 3u);
    for (const HandOver& h : rec.calls)
        EXPECT_EQ(h.drawMode, 7) << h.service;
}
