// Imports agree with outside readers: a DXF that ezdxf writes (3DFACEs and a
// polyface mesh) and an OBJ give as many triangles as `assimp info` counts.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "exchange/shape_files.h"
#include "model3d/store/store_fixture.h"
#include "platform/io/safe_file.h"
#include "support/outside_tool.h"

namespace {

// The "Faces:" count of `assimp info`, -1 when it cannot be had.
int assimpFaces(const QString& file)
{
    const QString assimp = QStandardPaths::findExecutable(QStringLiteral("assimp"));
    if (assimp.isEmpty())
        return -1;
    QProcess p;
    p.start(assimp, {QStringLiteral("info"), file});
    // Also false when the program could not be started, not just after 60 seconds.
    if (!p.waitForFinished(60000))
        return -1;
    // Takes the first match in the output: "Faces:      6" gives 6.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Faces:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A Python that has ezdxf (the system's, when another comes first).
QString pythonWithEzdxf()
{
    for (const QString& py : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(py, {QStringLiteral("-c"), QStringLiteral("import ezdxf")});
        // A failed import makes Python exit with a non-zero code, so a bare interpreter is passed
        // over and the next one is tried.
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return py;
    }
    return {};
}

class OutsideReaders : public StoreTest {};

} // namespace

TEST_F(OutsideReaders, EzdxfFacesAndPolyfaceGiveAssimpsTriangleCount)
{
    const QString py = pythonWithEzdxf();
    REQUIRE_OUTSIDE_TOOL(py.isEmpty() ? QStringLiteral("python3 with ezdxf") : QString());
    REQUIRE_OUTSIDE_TOOLS(QStringLiteral("assimp"));
    const QString file = path("made.dxf");
    QProcess p;
    // With quads split in two the faces make 2 + 1 + 2 + 1 = 6 triangles: the second 3DFACE
    // repeats its last corner and is a triangle, and the polyface holds a quad and a triangle. The
    // target path travels as sys.argv[1], so it needs no quoting inside the script.
    p.start(py, {QStringLiteral("-c"),
                 QStringLiteral("import ezdxf,sys\n"
                                "doc=ezdxf.new('R2000'); m=doc.modelspace()\n"
                                "m.add_3dface([(0,0,0),(100,0,0),(100,100,0),(0,100,0)])\n"
                                "m.add_3dface([(0,0,10),(100,0,10),(100,100,10),(100,100,10)])\n"
                                "pf=m.add_polyface()\n"
                                "pf.append_face([(200,0,0),(300,0,0),(300,100,0),(200,100,0)])\n"
                                "pf.append_face([(200,0,0),(300,0,0),(250,0,50)])\n"
                                "pf.optimize()\n"
                                "doc.saveas(sys.argv[1])\n"),
                 file});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const int expected = assimpFaces(file);
    // Stops on the -1 of a failed assimp run, and on a count of 0, before either is used for the
    // comparison.
    ASSERT_GT(expected, 0);
    float scale = 1;
    ASSERT_TRUE(TDXModule::LoadShapeFile(file, scale, QStringLiteral("dxf"), -1));
    // The face table's first four slots are not imported faces, so six triangles give a count of
    // 10.
    EXPECT_EQ(gTDFaceCount - 4, expected);
}

TEST_F(OutsideReaders, ObjGivesAssimpsTriangleCount)
{
    REQUIRE_OUTSIDE_TOOLS(QStringLiteral("assimp"));
    const QString file = path("made.obj");
    // Four triangles in two groups. Negative indices count back from the last vertex read: with
    // five vertices, -5 -4 -1 means 1 2 5. The last face carries texture indices although the file
    // has no vt lines.
    ASSERT_EQ(platform::WriteWholeFile(file, "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\n"
                                             "f 1 2 3\nf 1 3 4\ng side\nf -5 -4 -1\nf 2/1 3/1 5/1\n"),
              0);
    const int expected = assimpFaces(file);
    ASSERT_GT(expected, 0);
    float scale = 1;
    ASSERT_TRUE(TDXModule::LoadShapeFile(file, scale, QStringLiteral("obj"), -1));
    EXPECT_EQ(gTDFaceCount - 4, expected);
}
