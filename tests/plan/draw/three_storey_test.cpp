// A three-storey drawing with every element kind, drawn storey by storey the
// way the plan redraw does it, compared with small golden images: normal,
// gray (the element lists drawn over an underlay) and highlighted.
#include "draw_fixture.h"
#include "plan/draw/labels.h"

namespace {

// Builds the whole drawing once in SetUp and paints it one storey at a time. List numbers tie the
// parts together: storey s keeps its rooms in list s, fittings in s + 3 and walls in s + 6, so
// storey 2 uses 2, 5 and 8, while lists 10, 11, 12 and 14 hold roof, site, roof parts and
// foundation. Changing an element here changes the golden images it shows up in.
class ThreeStorey : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        for (int16_t s = 1; s <= 3; ++s)
            buildStorey(s);
        // Roof, site and foundation lists.
        const int16_t roof = withPoints(makeElement(10, ObjKind::YanePlane, 2), rect(300, 300, 4700, 1700));
        // The two planes meet at y = 1700, where the roof line below also runs. Their eaves lie on
        // the outer edges, y = 300 and y = 3100, and run in opposite directions.
        gYaneRec[gDrawNode[roof].RecIndex].EaveStart = {300, 300};
        gYaneRec[gDrawNode[roof].RecIndex].EaveEnd = {4700, 300};
        const int16_t roof2 = withPoints(makeElement(10, ObjKind::YanePlane, 2), rect(300, 1700, 4700, 3100));
        gYaneRec[gDrawNode[roof2].RecIndex].EaveStart = {4700, 3100};
        gYaneRec[gDrawNode[roof2].RecIndex].EaveEnd = {300, 3100};
        gDrawNode[roof2].Kind |= KindFlag::Selected;
        withPoints(makeElement(10, ObjKind::Noki, 2), rect(200, 200, 4800, 3200));
        const int16_t line = withPoints(makeElement(10, ObjKind::YaneLine, 2), {{300, 1700}, {4700, 1700}});
        gYaneLineRec[gDrawNode[line].RecIndex].LineType = 1;
        withPoints(makeElement(12, ObjKind::Douma, 2), {{1000, 300}, {1900, 300}});
        withPoints(makeElement(12, ObjKind::Entotu, 2), {{3000, 800}, {3400, 800}});
        withPoints(makeElement(12, ObjKind::RoofWind, 2), {{3800, 2000}, {4400, 2000}});
        gRoofWindText.redimPreserve(8);
        const int16_t site = withPoints(makeElement(11, ObjKind::Site, 1), rect(-200, -200, 5200, 3600));
        SiteSubRec& sub = gSiteSub[gDrawNode[site].RecIndex];
        sub.FillFlags = 1;
        sub.BackColor = 0xE0F0E0;
        sub.FillColor = 0x60A060;
        sub.Pattern = 8; // tile kind 1: bricks
        withPoints(makeElement(11, ObjKind::Buhin), {{4800, 3300}, {5100, 3300}});
        withPoints(makeElement(14, ObjKind::Kiso, 0), {{0, 3400}, {5000, 3400}});
        withPoints(makeElement(14, ObjKind::Kiso, 1), {{5000, 0}, {5000, 3400}});
    }

    void buildStorey(int16_t s)
    {
        const int16_t rooms = s, fittings = int16_t(s + 3), walls = int16_t(s + 6);
        // The third argument comes out as 6, 3 and 4 for storeys 1, 2 and 3, so the goldens cover
        // three values of it.
        const int16_t lr = room(rooms, rect(0, 0, 3000, 3400), int16_t(s == 1 ? 6 : s + 1), 0xC0E0F0);
        const int16_t wa = room(rooms, rect(3000, 0, 5000, 2000), 6, 0xE0E0E0, 11);
        RoomRec& w = gRoomRec[gDrawNode[wa].RecIndex];
        w.Module = 1000;
        w.Area = 2000.0 * 2000.0; // 2 mats of 1000 x 2000
        room(rooms, rect(3000, 2000, 5000, 3400), 6, 0xF0F0C0, s == 2 ? 13 : 0x80);
        (void)lr;
        wall(walls, {0, 0}, {5000, 0});
        wall(walls, {0, 3400}, {3000, 3400}, 0, 1000);
        wall(walls, {3000, 3400}, {5000, 3400}, 1);
        wall(walls, {5000, 0}, {5000, 3400}, 15);
        wall(walls, {0, 0}, {0, 100}, 7);
        withPoints(makeElement(walls, ObjKind::Gaisyu), rect(0, 0, 5000, 3400));
        withPoints(makeElement(fittings, ObjKind::Tategu), {{1000, 0}, {1900, 0}});
        const int16_t fx = withPoints(makeElement(rooms, ObjKind::Bihin, 5), {{500, 500}, {1300, 500}});
        // The array has to reach the fixture's record index. Taking the larger bound keeps a small
        // index from cutting off entries that are already there.
        gBihinSub.redimPreserve(std::max<int32_t>(gBihinSub.ubound(), gDrawNode[fx].RecIndex));
        withPoints(makeElement(rooms, ObjKind::Kaidan), rect(3200, 2200, 4000, 3200));
        withPoints(makeElement(rooms, ObjKind::Sunpou), {{0, -300}, {5000, -300}, {0, -400}});
    }

    // Follows Next from the list's first node to -1. Rooms and fixtures are skipped because
    // drawStorey leaves them to DrawDrawList and DrawFixtureList; drawing them here as well would
    // paint them twice.
    static void drawAll(platform::PictureBox& c, int16_t list)
    {
        for (int16_t n = Drawlinks[list].First; n != -1; n = gDrawNode[n].Next)
            if (!IsKindOf(gDrawNode[n], ObjKind::Room) && !IsKindOf(gDrawNode[n], ObjKind::Bihin))
                CommonVozurModule::DrawObject(c, n, -1);
    }

    // Later drawing covers earlier, so the order is part of the golden: site, rooms, the rest of
    // the storey list, walls, fittings, fixtures, roof, foundation. The style changes after the
    // site, which therefore looks the same in the gray picture.
    void drawStorey(int16_t s, bool gray)
    {
        setCanvas(200, 136, 27, -270, -270);
        drawAll(*canvas, 11);
        canvas->setDrawStyle(gray ? 2 : 0);
        CommonVozurModule::DrawDrawList(*canvas, s, -1);
        drawAll(*canvas, s);
        drawAll(*canvas, int16_t(s + 6));
        drawAll(*canvas, int16_t(s + 3));
        CommonVozurModule::DrawFixtureList(*canvas, s, 0, -1);
        // Roof lists join the storey 2 picture alone, so the gray, highlight and remodel goldens,
        // all of storey 1, have no roof in them.
        if (s == 2) {
            drawAll(*canvas, 10);
            drawAll(*canvas, 12);
        }
        drawAll(*canvas, 14);
        canvas->setDrawStyle(0);
        canvas->hDC().GdiFlush();
    }
};

} // namespace

TEST_F(ThreeStorey, EachStoreyMatchesItsGolden)
{
    for (int16_t s = 1; s <= 3; ++s) {
        drawStorey(s, false);
        const std::string name = "storey" + std::to_string(s);
        EXPECT_TRUE(MatchesGolden(canvas->Image(), name.c_str())) << name;
    }
}

TEST_F(ThreeStorey, GrayAndHighlightModes)
{
    drawStorey(1, true);
    EXPECT_TRUE(MatchesGolden(canvas->Image(), "storey1_gray"));
    EXPECT_EQ(countColour(0xC0E0F0), 0); // gray rooms have no floor
    gHighlightAllMode = 1;
    drawStorey(1, false);
    // The mode is a global, so it is put back as soon as the drawing is done.
    gHighlightAllMode = 0;
    EXPECT_TRUE(MatchesGolden(canvas->Image(), "storey1_highlight"));
    EXPECT_GT(countColour(0x0000FF), 500);
}

TEST_F(ThreeStorey, RemodelPutsOldRoomsUnderneath)
{
    gRemodelMode = -1;
    // The mask keeps the low four bits of the code: the room made with 11 is changed, while the
    // one made with 0x80 has 0 there and is left as it is.
    for (int16_t n : listNodes(1))
        if (IsKindOf(gDrawNode[n], ObjKind::Room) && (gDrawNode[n].Code & 0xF) == 11)
            gRoomRec[gDrawNode[n].RecIndex].SheetId = 0;
    drawStorey(1, false);
    EXPECT_TRUE(MatchesGolden(canvas->Image(), "storey1_remodel"));
}
