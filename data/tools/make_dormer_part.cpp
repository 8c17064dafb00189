// Makes the dormer part file "3D/ドーマ.tdb": a box for the dormer's walls
// in the house's outer-wall material, a gable roof in its roof material and
// one footprint plane with the opening texture, which the dormer builder
// cuts out of the roof under it.
#include <cstdio>

#include <QDir>
#include <QFileInfo>
#include <QString>

#include "exchange/file_tdb_class.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_dormer_part OUT.tdb\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(QFileInfo(out).path());
    FileTDBClass part;
    // x along the dormer's front, height up, y into the roof (mm).
    const int16_t wall = part.AddTexture(QStringLiteral("@外壁１:gaiheki.bmp"));
    const int16_t roof = part.AddTexture(QStringLiteral("@屋根:yane.bmp"));
    const int16_t opening = part.AddTexture(QStringLiteral("開口.bmp"));
    part.AddCube(1820, 1200, 1500, wall);
    const std::array<TDVertex, 8> r{{{910, 600, 750},
                                     {910, 600, -750},
                                     {0, 1100, -750},
                                     {0, 1100, 750},
                                     {-910, 600, 750},
                                     {-910, 600, -750},
                                     {-910, -600, -750},
                                     {910, -600, -750}}};
    part.AddQuadPlane(r, 0, 1, 2, 3, roof);
    part.AddQuadPlane(r, 3, 2, 5, 4, roof);
    // The footprint, facing down, where the roof opens.
    const std::array<TDVertex, 8> f{{{910, -600, 750},
                                     {-910, -600, 750},
                                     {-910, -600, -750},
                                     {910, -600, -750},
                                     {},
                                     {},
                                     {},
                                     {}}};
    part.AddQuadPlane(f, 0, 1, 2, 3, opening);
    const int32_t error = part.SaveAs(out);
    if (error != 0) {
        std::fprintf(stderr, "make_dormer_part: error %d writing %s\n", int(error), argv[1]);
        return 1;
    }
    return 0;
}
