#pragma once
// Model-file readers for the stair and roof-item tests: a shape reader that
// appends the handrail (an eight-sided rail along x 0..1000, radius 400, both
// ends closed) as real faces and counts its calls, or fails with error 5; and
// a part-file reader that records the placement it is handed and stores one
// opening face. Installed for a scope through ScopedShapeReaders.
#include <array>
#include <cmath>
#include <vector>

#include <QString>
#include <QStringList>

#include "model3d/store/face_building.h"
#include "model3d/store/shape_readers.h"
#include "platform/vb/error.h"

namespace RailReader {

constexpr int kRailFaces = 10;

// The rail's faces in load order: eight sides, then the two ends.
inline void AppendRail()
{
    vb::Array<TDVertex> p(15);
    for (int k = 0; k < 8; ++k) {
        const double a = 2 * M_PI * k / 8;
        const int32_t h = int32_t(std::lround(400 * std::cos(a))), y = int32_t(std::lround(400 * std::sin(a)));
        p[k] = {0, h, y};
        p[8 + k] = {1000, h, y};
    }
    for (int16_t k = 0; k < 8; ++k) {
        const int16_t n = int16_t((k + 1) % 8);
        TDModule::AddQuadFace(p, int16_t(8 + k), k, n, int16_t(8 + n), 0, 0);
    }
    vb::Array<int16_t> ring(7);
    for (int16_t k = 0; k < 8; ++k)
        ring[k] = k;
    TDModule::AddPolygonFace(p, ring, 8, 0);
    for (int16_t k = 0; k < 8; ++k)
        ring[k] = int16_t(15 - k);
    TDModule::AddPolygonFace(p, ring, 8, 0);
}

struct Readers {
    TDXModule::ScopedShapeReaders scope;
    int loads = 0;
    QStringList paths;
    bool fail = false;      // the reader reports a file it could not read
    bool throwing = false;  // the reader fails with error 5
    // Part-file reader.
    int partCalls = 0;
    bool partFails = false;
    std::array<int32_t, 6> partBound{-50, 0, -400, 950, 1200, 365};
    double partMatrix[4][4] = {};
    int16_t partOwner = 0, partMarkType = 0;
    std::vector<int32_t> openingsGiven;

    explicit Readers(bool withPartReader = true)
    {
        scope.calls().LoadShapeFile = [this](const QString& path, float, const QString&, int16_t, bool) {
            ++loads;
            paths << path;
            if (throwing)
                throw vb::RuntimeError(5, QStringLiteral("読めません"));
            if (fail)
                return false;
            AppendRail();
            return true;
        };
        if (!withPartReader)
            return;
        scope.calls().PlacePartFile =
            [this](const QString&, const std::function<void(const std::array<int32_t, 6>&, double[4][4])>& place,
                   int16_t owner, int16_t markType, std::vector<int32_t>& openings) {
                ++partCalls;
                if (partFails)
                    return false;
                place(partBound, partMatrix);
                partOwner = owner;
                partMarkType = markType;
                // One opening face: a square in the plane height = 0 under the part.
                vb::Array<TDVertex> q(3);
                q[0] = {0, 0, 0};
                q[1] = {0, 0, 100};
                q[2] = {100, 0, 100};
                q[3] = {100, 0, 0};
                const int32_t f = TDModule::AddQuadFace(q, 0, 1, 2, 3, 0, 0);
                openings.push_back(f);
                openingsGiven.push_back(f);
                return true;
            };
    }
};

} // namespace RailReader
