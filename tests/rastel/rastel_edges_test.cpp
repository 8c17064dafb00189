// Edge-list routines through the library's C ABI.
#include <gtest/gtest.h>

#include <climits>
#include <vector>
#include "rastel/rastel.h"

namespace {

struct EdgeTable : ::testing::Test {
    std::vector<RastelEdge> t = std::vector<RastelEdge>(8);
    std::vector<RastelEdgeSide> side = std::vector<RastelEdgeSide>(8);

    void SetUp() override
    {
        for (int16_t i = 0; i < 8; ++i) {
            t[i] = RastelEdge{};
            t[i].yPrev = t[i].yNext = t[i].xPrev = t[i].xNext = i;
        }
        for (int h = 0; h < 3; ++h)
            t[h].x = INT32_MAX; // the heads stop every x walk
    }

    void edge(int16_t i, int32_t firstRow, int32_t x, int32_t xLast, int16_t rows, int16_t head = 0)
    {
        t[i].firstRow = firstRow;
        t[i].x = x;
        t[i].xLast = xLast;
        t[i].rowCount = rows;
        t[i].xHead = head;
    }

    // Indexes of a list following `next` links from the head, head excluded.
    std::vector<int> yList() const
    {
        std::vector<int> out;
        for (int i = t[0].yNext; i != 0 && out.size() < 8; i = t[i].yNext)
            out.push_back(i);
        return out;
    }
    std::vector<int> xList(int head) const
    {
        std::vector<int> out;
        for (int i = t[head].xNext; i != head && out.size() < 8; i = t[i].xNext)
            out.push_back(i);
        return out;
    }
};

TEST_F(EdgeTable, InsYListPutsLaterEqualRowFirst)
{
    edge(3, 5, 0, 0, 1);
    edge(4, 5, 0, 0, 1);
    edge(5, 2, 0, 0, 1);
    for (int16_t i : {3, 4, 5})
        InsYList(i, t.data(), &t[i], 8);
    EXPECT_EQ(yList(), (std::vector<int>{5, 4, 3}));
    EXPECT_EQ(t[0].yPrev, 3);
}

TEST_F(EdgeTable, SortInYRingsAndNextYActivates)
{
    edge(3, 5, 10, 20, 4);
    edge(4, 5, 4, 4, 1);
    edge(5, 7, 0, 0, 2, 1);
    side[3].value = 100;
    side[3].valueLast = 500;
    const std::vector<int16_t> batch{3, 4, 5};
    SortInY(t.data(), batch.data(), 3, 0, 8);
    EXPECT_EQ(yList(), (std::vector<int>{3, 5}));
    EXPECT_EQ(t[3].xNext, 4); // 4 shares 3's first row: in its ring
    EXPECT_EQ(t[4].xNext, 3);

    // A row before every edge only empties the x lists.
    t[1].xNext = 6;
    NextY(3, t.data(), side.data(), 8);
    EXPECT_EQ(t[1].xNext, 1);
    EXPECT_EQ(yList(), (std::vector<int>{3, 5}));

    NextY(5, t.data(), side.data(), 8);
    EXPECT_EQ(yList(), (std::vector<int>{4, 3, 5}));
    EXPECT_EQ(xList(0), (std::vector<int>{4, 3}));
    EXPECT_EQ(t[3].xFixed, 10 << 15);
    EXPECT_EQ(t[3].xStep, (10 << 15) / 4);
    EXPECT_EQ(t[3].rowsLeft, 4);
    EXPECT_EQ(side[3].step, (400 << 15) / 4);

    t[3].stepMark = 9;
    NextY(6, t.data(), side.data(), 8);
    EXPECT_EQ(yList(), (std::vector<int>{3, 5})); // the one-row edge has left
    EXPECT_EQ(xList(0), (std::vector<int>{3}));
    EXPECT_EQ(t[3].x, 12); // 10 + 2.5, truncated
    EXPECT_EQ(t[3].stepMark, 0);
    EXPECT_EQ(side[3].value, 200);

    NextY(7, t.data(), side.data(), 8);
    EXPECT_EQ(xList(1), (std::vector<int>{5}));
    EXPECT_EQ(xList(0), (std::vector<int>{3}));
}

TEST_F(EdgeTable, BrokenLinksEndTheWalk)
{
    edge(3, 5, 0, 0, 1);
    t[0].yNext = 3;
    t[3].yNext = 3; // a loop that never returns to the head
    t[3].yPrev = 0;
    // A row before the edge: the walk stops at once.
    NextY(4, t.data(), nullptr, 8);
    EXPECT_EQ(t[3].rowsLeft, 0);
    // A row after it: each visit counts the edge down, and the walk ends
    // within the table's size although the loop never comes back.
    NextY(6, t.data(), nullptr, 8);
    EXPECT_LT(t[3].rowsLeft, 0);
    EXPECT_GE(t[3].rowsLeft, -9);
    EXPECT_EQ(t[0].yNext, 3);
    EXPECT_EQ(t[3].yNext, 3);
    EXPECT_EQ(t[3].yPrev, 0);

    t[3].yNext = 99; // outside the table
    edge(4, 6, 0, 0, 1);
    InsYList(4, t.data(), &t[4], 8);
    // The walk for its place ran into the broken link: not inserted.
    EXPECT_EQ(t[4].yNext, 4);
    EXPECT_EQ(t[4].yPrev, 4);
    const int16_t left = t[3].rowsLeft;
    NextY(9, t.data(), nullptr, 8);
    // Edge 3 was stepped once; the link out of the table was neither
    // followed nor mended, and edge 4 was never reached.
    EXPECT_EQ(t[3].rowsLeft, left - 1);
    EXPECT_EQ(t[3].yNext, 99);
    EXPECT_EQ(t[0].yNext, 3);
    EXPECT_EQ(t[4].rowsLeft, 0);
    EXPECT_EQ(t[4].xNext, 4);
}

} // namespace
