// The pieces along a stair part's sides: plain side walls in bands, stepped
// walls, stringer boards, rail lines and the handrail model.
#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "model3d/builders/mark_owner.h"
#include "model3d/builders/stair_pieces_3d.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/store_fixture.h"
#include "model3d/support/rail_reader.h"

namespace {

using Key = std::tuple<int, int, int>;
using HU = std::pair<int32_t, int32_t>;

// A tuple lets a whole key be compared at once, and keeps the three values together in a failure
// message.
Key keyOf(int32_t face)
{
    const FaceMarkRec& m = gFaceMarks[gTDFace[face].Mark];
    return {m.owner, m.markType, m.serial};
}

// Corners keep their stored order, so comparing the lists also checks which way the face is wound.
std::vector<TDVertex> corners(int32_t f)
{
    std::vector<TDVertex> out;
    for (int32_t j = 0; j < gTDFace[f].VertexMax; ++j)
        out.push_back(gTDVertex[gTDFace[f].Vertex[j]]);
    return out;
}

// Fixture for pieces that are built one by one, without a drawing or a stair record. Tests find
// their faces from the index first onwards, so first must be read again whenever the model is
// reset.
class StairPiecesTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        Make3DModule::SetMarkOwner(kOwner, 0);
        // The rail model stays loaded between calls, and so does the running serial below. Left
        // over from another test, they would upset the load counts and the keys that start at 0.
        KaidanModule::ResetTesuriTemplate();
        KaidanModule::gTesuriSerial = 0;
        first = gTDFaceCount;
    }
    // A failed ASSERT leaves just this helper, not the calling test. QFile::copy does not
    // overwrite, so call it once per test.
    void installRailFile()
    {
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("手摺")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/手摺/手摺.tdd"), path("手摺/手摺.tdd")));
    }
    // Keys come in face order, so a gap or swap in the serials would show.
    std::vector<Key> keys(int type)
    {
        std::vector<Key> out;
        for (int32_t f = first; f < gTDFaceCount; ++f)
            if (std::get<1>(keyOf(f)) == type)
                out.push_back(keyOf(f));
        return out;
    }
    static constexpr int16_t kOwner = 7;
    int32_t first = 0;
};

TEST_F(StairPiecesTest, PlainSideWallBands)
{
    struct Case {
        const char* name;
        int32_t startHeight, endHeight;
        bool startCap, lowOnly;
        std::vector<std::pair<HU, HU>> bands;   // (bottom, top) at the start, then at the end
        // Two sides, a top and a bottom make 4; the start cap adds one face to each band.
        int facesPerBand;
    };
    // The cuts lie 800 and 100 below the top at each end: 1200 gives 400 and 1100, 40000 gives
    // 39200 and 39900. With 800 at one end the lower cut would fall to 0, and the wall stays in
    // one band.
    const Case cases[] = {
        {"three bands", 1200, 1200, false, false, {{{0, 400}, {0, 400}}, {{400, 1100}, {400, 1100}}, {{1100, 1200}, {1100, 1200}}}, 4},
        {"start cap", 1200, 1200, true, false, {{{0, 400}, {0, 400}}, {{400, 1100}, {400, 1100}}, {{1100, 1200}, {1100, 1200}}}, 5},
        {"low only", 1200, 1200, false, true, {{{0, 400}, {0, 400}}}, 4},
        {"one end low", 800, 1200, false, false, {{{0, 800}, {0, 1200}}}, 4},
        {"beyond 16 bits", 40000, 41000, false, false, {{{0, 39200}, {0, 40200}}, {{39200, 39900}, {40200, 40900}}, {{39900, 40000}, {40900, 41000}}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDModule::InitModel();
        Make3DModule::SetMarkOwner(kOwner, 0);
        // Serials are expected to begin at 1 in each case, so the model and the mark owner start
        // over and first is read after the reset.
        first = gTDFaceCount;
        // The base line lies at height 100 while the bands are measured from the base, hence the
        // 100 added to the expected heights.
        KaidanModule::MakeKaidanKabe3D({0, 100, 0}, {1000, 100, 0}, c.startCap, false, false, false, c.startHeight,
                                       c.endHeight, c.lowOnly, 0, 12, 250.f);
        ASSERT_EQ(gTDFaceCount - first, int32_t(c.bands.size()) * c.facesPerBand);
        for (std::size_t b = 0; b < c.bands.size(); ++b) {
            const auto [atStart, atEnd] = c.bands[b];
            // The first face of a band is its +50 side: (c1b, c2b, c2t, c1t).
            const auto side = corners(first + int32_t(b) * c.facesPerBand);
            EXPECT_EQ(side, (std::vector<TDVertex>{{0, 100 + atStart.first, 50}, {1000, 100 + atEnd.first, 50},
                                                   {1000, 100 + atEnd.second, 50}, {0, 100 + atStart.second, 50}}))
                << "band " << b;
        }
        // Serials run on from band to band instead of starting again at each.
        for (int32_t f = first; f < gTDFaceCount; ++f)
            EXPECT_EQ(keyOf(f), (Key{kOwner, 29, f - first + 1}));
    }
}

TEST_F(StairPiecesTest, SteppedWallFollowsTheTreads)
{
    // Three steps over 750 by 600 give treads of 250 and risers of 200. The four flags are all
    // true, yet no cap faces are added, and the wall height of 1200 plays no part in the outline.
    KaidanModule::MakeKaidanKabe3D({0, 0, 0}, {750, 600, 0}, true, true, true, true, 1200, 1200, false, 1, 3, 250.f);
    ASSERT_EQ(gTDFaceCount - first, 4);
    // Tread heights are 200, 400 and 600 plus 170. Each step edge lies 30 past its riser, at 280
    // and 530, but the last tread stops at the end of the line, 750.
    const std::vector<HU> outline{{0, 370}, {280, 370}, {280, 570}, {530, 570}, {530, 770}, {750, 770}, {750, 600}, {0, 0}};
    std::vector<TDVertex> low, high;
    for (const auto& [u, h] : outline) {
        low.push_back({u, h, -50});
        high.push_back({u, h, 50});
    }
    EXPECT_EQ(corners(first), low);
    // The far side lists the same outline backwards, so that the two sides face away from each
    // other.
    std::reverse(high.begin(), high.end());
    EXPECT_EQ(corners(first + 1), high);
    // The closing quads: end base to start base, start base to the first step.
    EXPECT_EQ(corners(first + 2), (std::vector<TDVertex>{{750, 600, 50}, {0, 0, 50}, {0, 0, -50}, {750, 600, -50}}));
    EXPECT_EQ(corners(first + 3), (std::vector<TDVertex>{{0, 0, 50}, {0, 370, 50}, {0, 370, -50}, {0, 0, -50}}));
    EXPECT_EQ(keys(29).size(), 4u);
}

TEST_F(StairPiecesTest, StringerDepthGrowsWithTheSlope)
{
    KaidanModule::MakeKaidanKeta3D({0, 0, 0}, {2000, 1000, 0}, 60, 3);
    ASSERT_EQ(gTDFaceCount - first, 6);
    // The sides stand at 30 and 90, which is 30 to either side of the 60 passed in. The top edge
    // lies 250 above the base at both ends, so it runs parallel to the slope.
    EXPECT_EQ(corners(first), (std::vector<TDVertex>{{0, 0, 30}, {0, 250, 30}, {2000, 1250, 30}, {2000, 1000, 30}}));
    EXPECT_EQ(corners(first + 1), (std::vector<TDVertex>{{0, 0, 90}, {2000, 1000, 90}, {2000, 1250, 90}, {0, 250, 90}}));
    for (int32_t f = first; f < gTDFaceCount; ++f) {
        EXPECT_EQ(keyOf(f), (Key{kOwner, 28, f - first + 1}));
        EXPECT_EQ(gTDFace[f].Texture, 3);
    }
}

TEST_F(StairPiecesTest, RailLineMovesSquareToItsLine)
{
    struct Case {
        TDVertex a, b;
        int16_t offset;
        TDVertex a2, b2;
    };
    // Along +x an offset of 110 moves the line to +y. Along +y the same turn points to -x, so -110
    // moves it to +x. Heights gain 1200, for example 600 becomes 1800; the upright line does not
    // even get that, since it has no direction to move square to.
    const Case cases[] = {
        {{0, 0, 0}, {1000, 0, 0}, 110, {0, 1200, 110}, {1000, 1200, 110}},
        {{0, 100, 0}, {0, 600, 1000}, -110, {110, 1300, 0}, {110, 1800, 1000}},
        {{5, 0, 5}, {5, 300, 5}, 110, {5, 0, 5}, {5, 300, 5}},   // no plan length: unmoved
    };
    for (const Case& c : cases) {
        // The upper bound 1 gives room for two points. They are moved in place, so each case fills
        // a new array.
        vb::Array<TDVertex> p(1);
        p[0] = c.a;
        p[1] = c.b;
        KaidanModule::OffsetTesuriLine(p, 2, c.offset, 1200);
        EXPECT_EQ(p[0], c.a2);
        EXPECT_EQ(p[1], c.b2);
    }
}

TEST_F(StairPiecesTest, RailMatrixStretchesTheModelOntoTheLine)
{
    const TDVertex s{100, 1000, 200}, e{2100, 2000, 1200};
    TransformMatrix m{};
    KaidanModule::TesuriMatrix(s, e, m);
    // Applies the matrix by hand: rows of five values for X, Height and Y, with the shift in the
    // fourth.
    auto at = [&](double x, double h, double y) {
        return std::array<double, 3>{m[0] * x + m[1] * h + m[2] * y + m[3], m[5] * x + m[6] * h + m[7] * y + m[8],
                                     m[10] * x + m[11] * h + m[12] * y + m[13]};
    };
    // Model x from 0 to 1000 has to cover the line from s to e. A point 400 off the model's axis
    // has to land 20 off the line, a scale of 1/20 that does not depend on the line's length.
    const auto p0 = at(0, 0, 0), p1 = at(1000, 0, 0), up = at(0, 400, 0);
    EXPECT_NEAR(p0[0], s.X, 1);
    EXPECT_NEAR(p0[1], s.Height, 1);
    EXPECT_NEAR(p0[2], s.Y, 1);
    EXPECT_NEAR(p1[0], e.X, 1);
    EXPECT_NEAR(p1[1], e.Height, 1);
    EXPECT_NEAR(p1[2], e.Y, 1);
    const double d[3] = {up[0] - s.X, up[1] - s.Height, up[2] - s.Y};
    const double dir[3] = {double(e.X - s.X), double(e.Height - s.Height), double(e.Y - s.Y)};
    EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 20, 0.01);
    // The dot product is 0 when the offset stands square to the line, also on a slope.
    EXPECT_NEAR(d[0] * dir[0] + d[1] * dir[1] + d[2] * dir[2], 0, 1);
    // In the line's vertical plane: no sideways part.
    EXPECT_NEAR(d[0] * dir[2] - d[2] * dir[0], 0, 1);
}

// Projects p onto the line and clamps t to 0 to 1, so that a point past an end is measured to that
// end. The ends must differ, or len2 is 0 and the division fails.
double distanceToSegment(const TDVertex& p, const TDVertex& a, const TDVertex& b)
{
    const double ab[3] = {double(b.X - a.X), double(b.Height - a.Height), double(b.Y - a.Y)};
    const double ap[3] = {double(p.X - a.X), double(p.Height - a.Height), double(p.Y - a.Y)};
    const double len2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
    const double t = std::clamp((ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2]) / len2, 0.0, 1.0);
    double d2 = 0;
    for (int i = 0; i < 3; ++i)
        d2 += (ap[i] - t * ab[i]) * (ap[i] - t * ab[i]);
    return std::sqrt(d2);
}

TEST_F(StairPiecesTest, RailsReadTheModelOnceKeyAcrossRailsAndKeepTheBounds)
{
    installRailFile();
    RailReader::Readers readers;
    // Much smaller than the rails, so any corner that widened the bounds would show at the end.
    TDModule::SetModelBounds(-10, -10, -10, 10, 10, 10);
    const TDVertex a0{0, 1200, 0}, a1{3000, 2800, 0}, b0{0, 1200, 910}, b1{3000, 2800, 910};
    KaidanModule::PlaceTesuriModel(a0, a1, kOwner);
    const int32_t second = gTDFaceCount;
    KaidanModule::PlaceTesuriModel(b0, b1, kOwner);

    // The second rail uses the model kept from the first.
    EXPECT_EQ(readers.loads, 1);
    EXPECT_EQ(readers.paths.value(0), path("手摺/手摺.tdd"));
    ASSERT_EQ(second - first, RailReader::kRailFaces);
    ASSERT_EQ(gTDFaceCount - second, RailReader::kRailFaces);
    for (int32_t f = first; f < gTDFaceCount; ++f) {
        // Rail serials start at 0, unlike those of walls and stringers, and the second rail
        // carries on where the first stopped.
        EXPECT_EQ(keyOf(f), (Key{kOwner, 27, f - first}));
        // A rail has 10 faces, so a face of the second is compared with its twin in the first:
        // face 12 with face 2. Faces of the first rail are compared with themselves.
        EXPECT_EQ(gTDFace[f].VertexMax, gTDFace[f - first < 10 ? f : f - 10].VertexMax);
        const bool onA = f < second;
        for (const TDVertex& v : corners(f))
            EXPECT_LE(distanceToSegment(v, onA ? a0 : b0, onA ? a1 : b1), 21.0) << f;
    }
    EXPECT_EQ(KaidanModule::gTesuriSerial, 2 * RailReader::kRailFaces);
    int32_t b[6];
    TDModule::GetModelBounds(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_EQ(std::vector<int32_t>(b, b + 6), (std::vector<int32_t>{-10, -10, -10, 10, 10, 10}));
}

TEST_F(StairPiecesTest, NoRailWithoutFileReaderReadOrLength)
{
    struct Case {
        const char* name;
        bool file, reader, readFails;
        TDVertex end;
        int loads;
    };
    // The loads show how far a call gets: without a file or a plan length the reader is not
    // reached. The last line rises 800 or 700 but has no length in plan, and that is the length
    // that counts.
    const Case cases[] = {
        {"no model file", false, true, false, {3000, 1200, 0}, 0},
        {"no reader", true, false, false, {3000, 1200, 0}, 0},
        {"unreadable", true, true, true, {3000, 1200, 0}, 1},
        {"line under 1 mm", true, true, false, {0, 2000, 0}, 0},
    };
    installRailFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed read is remembered, so without this reset one case would decide the next.
        KaidanModule::ResetTesuriTemplate();
        if (!c.file)
            QFile::rename(path("手摺/手摺.tdd"), path("手摺/moved.tdd"));
        {
            // Declared before the readers, so it is destroyed after them and the scopes close in
            // reverse order.
            TDXModule::ScopedShapeReaders none;
            std::optional<RailReader::Readers> readers;
            if (c.reader) {
                readers.emplace();
                readers->fail = c.readFails;
            }
            KaidanModule::PlaceTesuriModel({0, 1200, 0}, c.end, kOwner);
            // The second call shows that an unreadable file is tried once and not again for each
            // rail.
            KaidanModule::PlaceTesuriModel({0, 1300, 0}, c.end, kOwner);
            EXPECT_EQ(readers ? readers->loads : 0, c.loads);
        }
        // No case adds a face, so first holds for all of them without a model reset.
        EXPECT_EQ(gTDFaceCount, first);
        // The later cases need the file under its proper name again.
        if (!c.file)
            QFile::rename(path("手摺/moved.tdd"), path("手摺/手摺.tdd"));
    }
}

TEST(TesuriModelFile, CrlfTextWhoseStatedBoundsHoldItsVertices)
{
    QFile f(QStringLiteral(VOZUR_SOURCE_DIR "/data/手摺/手摺.tdd"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    ASSERT_TRUE(all.endsWith("\r\n"));
    // Equal counts mean that no line ends in a bare line feed.
    EXPECT_EQ(all.count('\n'), all.count("\r\n"));
    const QList<QByteArray> lines = all.split('\n');
    // Reads up to three whole numbers after the equals sign; a missing or unreadable part stays 0.
    auto triple = [](const QByteArray& line) {
        const QList<QByteArray> parts = line.mid(line.indexOf('=') + 1).trimmed().split(',');
        std::array<int, 3> v{};
        for (int i = 0; i < 3 && i < parts.size(); ++i)
            v[std::size_t(i)] = parts[i].trimmed().toInt();
        return v;
    };
    // The seen limits start at the opposite extremes, so the first vertex sets both.
    std::array<int, 3> lo{}, hi{}, seenLo{INT32_MAX, INT32_MAX, INT32_MAX}, seenHi{INT32_MIN, INT32_MIN, INT32_MIN};
    int vertices = 0, faces = 0;
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith("MinVertex="))
            lo = triple(line);
        else if (line.startsWith("MaxVertex="))
            hi = triple(line);
        else if (line == "Face{")
            ++faces;
        else if (line.startsWith("Vertex=")) {
            ++vertices;
            const auto v = triple(line);
            for (int i = 0; i < 3; ++i) {
                seenLo[std::size_t(i)] = std::min(seenLo[std::size_t(i)], v[std::size_t(i)]);
                seenHi[std::size_t(i)] = std::max(seenHi[std::size_t(i)], v[std::size_t(i)]);
            }
        }
    }
    EXPECT_EQ(faces, RailReader::kRailFaces);
    // Eight quads and two octagons make 48 listed corners on ten faces.
    EXPECT_EQ(vertices, 8 * 4 + 2 * 8);
    EXPECT_EQ(lo, seenLo);
    EXPECT_EQ(hi, seenHi);
    // These limits match the scaling checked in the matrix test: 1000 along the line, and 400 to
    // 20 across it.
    EXPECT_EQ(lo, (std::array<int, 3>{0, -400, -400}));
    EXPECT_EQ(hi, (std::array<int, 3>{1000, 400, 400}));
}

} // namespace
