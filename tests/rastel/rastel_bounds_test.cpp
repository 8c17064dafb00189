// Random spans, passes and lists over small rows: under the address
// sanitizer any read or write outside a row, texture or table fails here.
#include <gtest/gtest.h>

#include <random>
#include <vector>
#include "rastel/rastel.h"

namespace {

struct Random {
    std::mt19937 gen{12345};
    int32_t any() { return int32_t(gen()); }
    int32_t in(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(gen); }
    // Mostly small values, now and then extreme ones.
    int32_t edgy()
    {
        switch (in(0, 5)) {
        case 0: return INT32_MIN;
        case 1: return INT32_MAX;
        case 2: return any();
        default: return in(-40, 40);
        }
    }
};

TEST(RastelBounds, RandomSpansStayInsideTheirRows)
{
    Random rnd;
    std::vector<std::vector<uint32_t>> texels{std::vector<uint32_t>(16, 1), std::vector<uint32_t>(4, 2),
                                              std::vector<uint32_t>(1, 3)};
    std::vector<RastelPixelArray> arrays(3);
    std::vector<RastelTextureMap> maps(3);
    for (int i = 0; i < 3; ++i) {
        arrays[i] = RastelPixelArray{1, 0, 4, 0, texels[i].data(), uint32_t(texels[i].size()), 0};
        maps[i].pixels = &arrays[i];
    }
    for (int round = 0; round < 20000; ++round) {
        for (auto& m : maps) {
            m.nextLevel = int16_t(rnd.in(-1, 3));
            m.prevLevel = int16_t(rnd.in(-1, 3));
            m.width = int16_t(rnd.in(-1, 8));
            m.height = int16_t(rnd.in(-1, 8));
        }
        std::vector<uint32_t> colour(size_t(rnd.in(0, 12)));
        std::vector<int32_t> face(size_t(rnd.in(0, 12))), depth(size_t(rnd.in(0, 12)), RASTEL_DEPTH_EMPTY);
        MapLineRec r{};
        r.xFirst = int16_t(rnd.in(-20, 20));
        r.xLast = int16_t(rnd.in(-20, 20));
        r.keyColor = rnd.in(-1, 3);
        r.uDiv = rnd.edgy();
        r.vDiv = rnd.edgy();
        r.uMask = rnd.edgy();
        r.vMask = rnd.edgy();
        r.wAcc = rnd.edgy() << 4;
        r.zNum = rnd.edgy();
        r.uStep = rnd.edgy();
        r.vStep = rnd.edgy();
        r.uOffset = rnd.edgy();
        r.vOffset = rnd.edgy();
        r.uAcc = rnd.edgy();
        r.vAcc = rnd.edgy();
        r.wStep = rnd.edgy();
        r.mipFactor = int16_t(rnd.edgy());
        r.mapIndex = int16_t(rnd.in(-1, 3));
        r.faceId = rnd.any();
        r.rowOffset = int16_t(rnd.in(-15, 15));
        r.colorRow = colour.data();
        r.mapTable = maps.data();
        r.faceRow = face.data();
        r.depthRow = depth.data();
        r.alpha = rnd.in(0, 1) ? 255 : 128;
        r.mipShift = int16_t(rnd.edgy());
        r.flatMode = int16_t(rnd.in(0, 3) == 0);
        r.colorCells = int32_t(colour.size());
        r.faceCells = int32_t(face.size());
        r.depthCells = int32_t(depth.size());
        r.mapCount = 3;
        MapLineRec sdw = r;
        MapLineEx(&r);
        MapLineSdwEx(&sdw);

        std::vector<int16_t> face16(size_t(rnd.in(0, 8)));
        MapLineC(r.xLast, r.xFirst, r.keyColor, r.uDiv, r.vDiv, r.uMask, r.vMask, r.wAcc, r.zNum, r.uStep,
                 r.vStep, r.uOffset, r.vOffset, r.uAcc, r.vAcc, r.wStep, r.faceId, r.rowOffset, colour.data(),
                 texels[0].data(), face16.data(), depth.data(), int32_t(colour.size()), 16,
                 int32_t(face16.size()), int32_t(depth.size()));
        MapLineCAT(r.xLast, r.xFirst, r.keyColor, r.uDiv, r.vDiv, r.uMask, r.vMask, r.wAcc, r.zNum, r.uStep,
                   r.vStep, r.uOffset, r.vOffset, r.uAcc, r.vAcc, r.wStep, r.faceId, r.rowOffset,
                   colour.data(), texels[0].data(), face16.data(), depth.data(), int32_t(colour.size()), 16,
                   int32_t(face16.size()), int32_t(depth.size()));
    }
}

TEST(RastelBounds, RandomRowPasses)
{
    Random rnd;
    for (int round = 0; round < 20000; ++round) {
        const int32_t cells = rnd.in(0, 9);
        std::vector<uint32_t> a(size_t(cells), 0xFFFFFFFF), b(size_t(cells), 0x80FFFFFF);
        std::vector<uint32_t> half(size_t((cells + 1) / 2));
        std::vector<int32_t> depth(static_cast<size_t>(cells)), face(static_cast<size_t>(cells));
        std::vector<int16_t> shade(static_cast<size_t>(cells)), face16(static_cast<size_t>(cells));
        for (int32_t i = 0; i < cells; ++i) {
            depth[i] = rnd.edgy();
            shade[i] = int16_t(rnd.edgy());
        }
        const auto first = int16_t(rnd.in(-12, 12)), last = int16_t(rnd.in(-12, 12));
        VFillLine(first, last, 1, depth.data(), a.data(), cells);
        VShMapping2(first, last, int16_t(rnd.edgy()), int16_t(rnd.edgy()), 0, face.data(), shade.data(), cells);
        VShMapping(first, last, int16_t(rnd.edgy()), int16_t(rnd.edgy()), 0, face16.data(), shade.data(), cells);
        VEffect(int16_t(rnd.in(0, 1)), int16_t(rnd.in(0, 1)), int16_t(rnd.edgy()), first, last, rnd.edgy(),
                rnd.edgy(), rnd.edgy(), depth.data(), shade.data(), a.data(), cells);
        VEffectAT(int16_t(rnd.in(0, 1)), int16_t(rnd.in(0, 1)), int16_t(rnd.edgy()), first, last, rnd.edgy(),
                  rnd.edgy(), rnd.edgy(), depth.data(), shade.data(), a.data(), cells);
        VAntiA(first, last, a.data(), half.data(), cells);
        VAntiA2(first, last, a.data(), b.data(), half.data(), cells);
        AlphaBlending(first, last, b.data(), a.data(), cells);
        AddBlending(first, last, b.data(), a.data(), cells);
        SetShadow(first, last, depth.data(), shade.data(), depth.data(), face.data(), cells);
        std::vector<int32_t> points(9);
        for (auto& p : points)
            p = rnd.edgy();
        WtoV(rnd.edgy(), rnd.edgy(), rnd.edgy(), rnd.edgy() / 7.0, rnd.edgy() / 3.0, rnd.edgy(), 3, points.data(),
             points.data());
    }
}

TEST(RastelBounds, RandomEdgeLinks)
{
    Random rnd;
    for (int round = 0; round < 5000; ++round) {
        std::vector<RastelEdge> t(6);
        std::vector<RastelEdgeSide> side(6);
        for (auto& e : t) {
            e.firstRow = rnd.in(0, 5);
            e.x = rnd.edgy();
            e.xLast = rnd.edgy();
            e.rowCount = int16_t(rnd.in(-1, 3));
            e.rowsLeft = int16_t(rnd.in(-1, 3));
            e.xHead = int16_t(rnd.in(-1, 6));
            e.yPrev = int16_t(rnd.in(-1, 6));
            e.yNext = int16_t(rnd.in(-1, 6));
            e.xPrev = int16_t(rnd.in(-1, 6));
            e.xNext = int16_t(rnd.in(-1, 6));
        }
        const std::vector<int16_t> batch{int16_t(rnd.in(-1, 7)), int16_t(rnd.in(-1, 7))};
        InsYList(int16_t(rnd.in(-1, 7)), t.data(), nullptr, 6);
        InsXList(t.data(), int16_t(rnd.in(-1, 7)), 6);
        SortInY(t.data(), batch.data(), 2, rnd.in(0, 5), 6);
        for (int y = 0; y < 6; ++y)
            NextY(y, t.data(), rnd.in(0, 1) ? side.data() : nullptr, 6);
    }
}

} // namespace
