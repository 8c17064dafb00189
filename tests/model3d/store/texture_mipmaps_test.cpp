// Mip levels: sizes and ring order, the rounding of the averages, new maps
// while the mode is on, and switches from window events during a build.
#include "store_fixture.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/sys/images.h"

class TextureMipmaps : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // Cleared after InitModel, since the tests rely on the first map being entry 0.
        TDModule::ClearTextureMaps();
    }
    // The picture is written only once per size, so the colour counts only on the first call with
    // that size in a test. Each call still adds a new entry, as it registers append-only.
    int16_t mapOf(int w, int h, QRgb colour = qRgb(100, 150, 200))
    {
        const QString name = QStringLiteral("m%1x%2.bmp").arg(w).arg(h);
        if (!QFile::exists(path(name.toUtf8().constData()))) {
            QImage img(w, h, QImage::Format_RGB32);
            img.fill(colour);
            EXPECT_TRUE(platform::SaveImage(img, path(name.toUtf8().constData())));
        }
        return TDModule::RegisterTextureMap(name, QString(), -1);
    }
    // The levels of a base map along nextSmaller, checked against the way
    // back along nextLarger; sizes halve down to a side of 1.
    static std::vector<std::pair<int, int>> levels(int16_t base)
    {
        std::vector<std::pair<int, int>> sizes;
        std::vector<int16_t> down;
        int16_t at = gTDTextureMap[base].nextSmaller;
        // The limit of 40 ends the walk when a broken ring does not lead back to its base.
        while (at != base && down.size() < 40) {
            EXPECT_GE(at, gTDTextureMapCount) << "a level inside the base maps";
            down.push_back(at);
            sizes.push_back({gTDTextureMap[at].width, gTDTextureMap[at].height});
            at = gTDTextureMap[at].nextSmaller;
        }
        std::vector<int16_t> up;
        at = gTDTextureMap[base].nextLarger;
        while (at != base && up.size() < 40) {
            up.push_back(at);
            at = gTDTextureMap[at].nextLarger;
        }
        // From the base, nextLarger wraps round to the smallest level, so this walk meets the
        // levels in the opposite order.
        std::reverse(up.begin(), up.end());
        EXPECT_EQ(up, down) << "ring of " << base;
        return sizes;
    }
    static std::vector<std::pair<int, int>> expectedLevels(int w, int h)
    {
        std::vector<std::pair<int, int>> s;
        // Ends before either side would become 0: after 4 x 1 there is no further level, although
        // the width could still be halved.
        while (w / 2 > 0 && h / 2 > 0) {
            w /= 2;
            h /= 2;
            s.push_back({w, h});
        }
        return s;
    }
    // Checks each base map's ring both ways and its level sizes against the halving rule.
    static void expectRingsIntact()
    {
        for (int16_t b = 0; b < gTDTextureMapCount; ++b) {
            const TextureMapRec& r = gTDTextureMap[b];
            EXPECT_EQ(levels(b), expectedLevels(r.width, r.height)) << "map " << b;
        }
    }
};

TEST_F(TextureMipmaps, LevelsHalveInCreationAndRingOrder)
{
    struct Case {
        int w, h;
        std::vector<std::pair<int, int>> want;
    };
    const Case cases[] = {
        {256, 64, {{128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}}},
        {1024, 2, {{512, 1}}},
        {2, 2, {{1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        TDModule::ClearTextureMaps();
        const int16_t b = mapOf(c.w, c.h);
        TDMarkModule::SetMipmapMode(-1);
        EXPECT_TRUE(TDMarkModule::IsMipmapOn());
        EXPECT_EQ(levels(b), c.want);
        // Created in that order, right after the base maps.
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            const TextureMapRec& l = gTDTextureMap[int32_t(gTDTextureMapCount + i)];
            EXPECT_EQ((std::pair<int, int>{l.width, l.height}), c.want[i]);
            // Levels are stored without rounding the width to four: a 1 x 1 level has 2 elements.
            EXPECT_EQ(l.pixels.size(), std::size_t(l.width * l.height + 1));
        }
        // gTDMipNext is the next free entry: one base map with six levels, as for 256 x 64, leaves
        // it at 7.
        EXPECT_EQ(gTDMipNext, gTDTextureMapCount + int16_t(c.want.size()));
    }
}

TEST_F(TextureMipmaps, EachByteIsTheMeanOfFourRoundedHalfUp)
{
    struct Case {
        uint32_t texels[4], want;
    };
    // Each colour byte is (sum + 2) / 4 in whole numbers: two ones give 4 / 4 = 1, a single one
    // gives 3 / 4 = 0, and four times 255 gives 1022 / 4 = 255. In the last case red is 0xA0 / 4 =
    // 0x28, with no carry from the full green.
    const Case cases[] = {
        {{0x000000, 0x000000, 0x000001, 0x000001}, 0x000001},
        {{0x000000, 0x000000, 0x000000, 0x000001}, 0x000000},
        {{0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF}, 0x0000FF},
        {{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, 0xFFFFFF},
        {{0x030201, 0x000000, 0x000000, 0x000000}, 0x010100},   // 3/4 up, 2/4 up, 1/4 down
        {{0xFF000000, 0xFF000000, 0x7F000000, 0x00000000}, 0x000000},   // the top byte is ignored
        {{0x10FF20, 0x20FF10, 0x30FF40, 0x40FF30}, 0x28FF28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.texels[0] << " " << c.texels[3]);
        TDModule::ClearTextureMaps();
        const int16_t b = mapOf(2, 2);
        std::copy(c.texels, c.texels + 4, gTDTextureMap[b].pixels.begin());
        // The level build is called directly here, without SetMipmapMode, so the first free entry
        // must be set by hand to lie just behind the base maps.
        gTDMipNext = gTDTextureMapCount;
        EXPECT_TRUE(TDMarkModule::MakeTextureMipmap(b));
        const int16_t l = gTDTextureMap[b].nextSmaller;
        ASSERT_NE(l, b);
        EXPECT_EQ(gTDTextureMap[l].pixels[0], c.want);
    }
}

TEST_F(TextureMipmaps, ANewMapWhileOnMovesTheLevelInItsWayAndGetsItsOwnRing)
{
    mapOf(8, 8, qRgb(10, 10, 10));
    mapOf(16, 4, qRgb(20, 20, 20));
    mapOf(4, 4, qRgb(30, 30, 30));
    TDMarkModule::SetMipmapMode(-1);
    expectRingsIntact();
    // The three maps have 3, 2 and 2 levels in entries 3 to 9, so the next free entry is 10. The
    // new map needs entry 3, whose level moves to 10; its own five levels follow in 11 to 15,
    // leaving 16.
    const int16_t first = gTDTextureMapCount;   // the level that sits where the new map goes
    // A copy, because the entry itself is about to be taken over by the new map.
    const std::vector<uint32_t> firstPixels = gTDTextureMap[first].pixels;
    const int16_t next = gTDMipNext;

    const int16_t m = mapOf(32, 32, qRgb(40, 40, 40));
    EXPECT_EQ(m, 3);
    EXPECT_EQ(gTDTextureMapCount, 4);
    EXPECT_EQ(gTDTextureMap[next].pixels, firstPixels);   // moved to the end of the levels
    EXPECT_EQ(gTDMipNext, next + 1 + 5);                  // and the new map's five levels after it
    EXPECT_TRUE(TDMarkModule::IsMipmapOn());
    expectRingsIntact();
    // The mean of an even colour is that colour: 40 is 0x28.
    EXPECT_EQ(gTDTextureMap[gTDTextureMap[m].nextSmaller].pixels[0], 0x282828u);

    // Off, then on: rebuilt from scratch.
    TDMarkModule::SetMipmapMode(0);
    EXPECT_FALSE(TDMarkModule::IsMipmapOn());
    EXPECT_EQ(gTDMipNext, 0);
    for (int16_t b = 0; b < gTDTextureMapCount; ++b) {
        EXPECT_EQ(gTDTextureMap[b].nextSmaller, b);
        EXPECT_EQ(gTDTextureMap[b].nextLarger, b);
    }
    for (int32_t i = gTDTextureMapCount; i <= gTDTextureMap.ubound(); ++i)
        EXPECT_TRUE(gTDTextureMap[i].pixels.empty()) << i;
    TDMarkModule::SetMipmapMode(-1);
    expectRingsIntact();
    // The same 16 as before: four base maps and their levels, now without a moved one.
    EXPECT_EQ(gTDMipNext, 4 + 3 + 2 + 2 + 5);

    // No slot to make while off.
    TDMarkModule::SetMipmapMode(0);
    const int16_t before = gTDMipNext;
    mapOf(8, 8);
    EXPECT_EQ(gTDMipNext, before);
    TDModule::AddTextureMapSlot();
    EXPECT_EQ(gTDMipNext, before);
}

TEST_F(TextureMipmaps, NoMapsMeansTheModeStaysOff)
{
    // There is nothing to build levels from, so the request must leave no trace.
    TDMarkModule::SetMipmapMode(-1);
    EXPECT_FALSE(TDMarkModule::IsMipmapOn());
    EXPECT_EQ(gTDMipNext, 0);
}

TEST_F(TextureMipmaps, SwitchingOffFromAnEventEndsTheBuild)
{
    for (int i = 0; i < 20; ++i)
        mapOf(4, 4);   // two levels each: events run when the next free entry reaches 32
    // Queued, so it runs only once the build lets events through. Twenty maps start the levels at
    // entry 20, and 32 is reached after twelve levels, before the build is complete.
    QMetaObject::invokeMethod(qApp, [] { TDMarkModule::SetMipmapMode(0); }, Qt::QueuedConnection);
    TDMarkModule::SetMipmapMode(-1);
    EXPECT_FALSE(TDMarkModule::IsMipmapOn());
    EXPECT_EQ(gTDMipNext, 0);
    for (int16_t b = 0; b < gTDTextureMapCount; ++b)
        EXPECT_EQ(gTDTextureMap[b].nextSmaller, b);

    // One map's build returns False.
    TDModule::ClearTextureMaps();
    mapOf(1024, 1024);
    mapOf(1024, 1024);
    // Set by hand again, as the maps are built one at a time without switching the mode on.
    gTDMipNext = gTDTextureMapCount;
    // A side of 1024 halves ten times down to 1, so entry 12 is free afterwards and the second map
    // passes 16 on its way.
    EXPECT_TRUE(TDMarkModule::MakeTextureMipmap(0));   // entries 2 to 11: no event check
    QMetaObject::invokeMethod(qApp, [] { TDMarkModule::SetMipmapMode(0); }, Qt::QueuedConnection);
    EXPECT_FALSE(TDMarkModule::MakeTextureMipmap(1));   // at 16 the event switches off
    EXPECT_EQ(gTDMipNext, 0);
}

TEST_F(TextureMipmaps, SwitchingOnFromAnEventDuringABuildIsIgnored)
{
    for (int i = 0; i < 20; ++i)
        mapOf(4, 4);
    // Counts the event's runs: a value of 1 shows that it really came through during the build.
    int calls = 0;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            ++calls;
            TDMarkModule::SetMipmapMode(-1);
        },
        Qt::QueuedConnection);
    TDMarkModule::SetMipmapMode(-1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(TDMarkModule::IsMipmapOn());
    // Twenty maps with two levels each. A second build started from the event would leave a
    // different count or broken rings.
    EXPECT_EQ(gTDMipNext, 20 + 40);
    expectRingsIntact();
}
