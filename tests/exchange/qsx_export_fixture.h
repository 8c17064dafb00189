#pragma once
// A small two-storey house for the 3D text export, drawn through the store:
// rooms on storeys 1 and 2, doors, a window, an opening, walls and a
// column, a fixture, a three-part stair, a roof piece, a dormer and a north
// mark; and a drawings folder of its own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "plan/model/model_fixture.h"
#include "plan/model/grid_table.h"
#include "plan/model/bihin_catalog.h"
#include "program/program_globals.h"
#include "support/test_helpers.h"

class QsxExportTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        savedFolder = gVozurFolder;
        gVozurFolder = dir.path();
        gKabeAtu = {120, 60};
        gModule = 910;
    }
    void TearDown() override
    {
        gVozurFolder = savedFolder;
        ModelTest::TearDown();
    }

    static int16_t shape(int16_t list, int16_t kind, std::initializer_list<PlanPoint> pts, int16_t code = 0)
    {
        const int16_t n = makeElement(list, kind, code);
        DrawNode& d = gDrawNode[n];
        d.Points.redim(int32_t(pts.size()) - 1);
        int i = 0;
        for (const PlanPoint& p : pts)
            d.Points[i++] = p;
        d.PointCount = int16_t(pts.size());
        return n;
    }
    static int16_t fitting(int16_t list, PlanPoint a, PlanPoint b, int16_t type, int16_t dir, int16_t options = 0,
                           int32_t top = 2100)
    {
        const int16_t n = shape(list, ObjKind::Tategu, {a, b}, dir);
        TateguRec& r = gTateguRec[gDrawNode[n].RecIndex];
        r.TypeCode = type;
        r.PanelCount = 2;
        r.Width = int16_t(b.x - a.x + b.y - a.y);
        r.Height = 1800;
        r.Options = options;
        r.TopHeight = top;
        return n;
    }
    static int16_t wall(int16_t list, PlanPoint a, PlanPoint b, int16_t type)
    {
        const int16_t n = shape(list, ObjKind::Kabe, {a, b});
        KabeRec& r = gKabeRec[gDrawNode[n].RecIndex];
        r.LineType = type;
        r.Heights1.redim(2);
        r.Heights2.redim(2);
        for (int i = 0; i < 3; ++i) {
            r.Heights1[i] = 2400;
            r.Heights2[i] = 2450;
        }
        return n;
    }
    static int16_t stairPart(PlanPoint o, int16_t shapeCode, int16_t steps)
    {
        const int16_t n = shape(1, ObjKind::Kaidan, {o, {o.x + 910, o.y}, {o.x + 910, o.y + 910}, {o.x, o.y + 910}},
                                shapeCode);
        KaidanRec& r = gKaidanRec[gDrawNode[n].RecIndex];
        r.Width = 910;
        r.Steps = steps;
        return n;
    }

    // The house of the golden files.
    void drawHouse()
    {
        // Storey 1: a room with a point in the middle of its top side, and a
        // second one sharing a corner; storey 2 one room. The storey-2 room
        // is stored anticlockwise, against the corner order every drawn room
        // gets, so storey 2 has no outline, eaves or roof and "yane2" stays
        // empty.
        const int16_t ldk = shape(1, ObjKind::Room, {{0, 0}, {1820, 0}, {3640, 0}, {3640, 2730}, {0, 2730}});
        gRoomRec[gDrawNode[ldk].RecIndex].RoomName = QStringLiteral("LDK\r\n広間") + QChar(1) + QStringLiteral("??n");
        gRoomRec[gDrawNode[ldk].RecIndex].Flags = 0x101;
        const int16_t wa = shape(1, ObjKind::Room, {{3640, 0}, {5460, 0}, {5460, 1820}, {3640, 1820}});
        gRoomRec[gDrawNode[wa].RecIndex].RoomName = QStringLiteral("和室");
        const int16_t up = shape(2, ObjKind::Room, {{0, 0}, {3640, 0}, {3640, -1820}, {0, -1820}});
        gRoomRec[gDrawNode[up].RecIndex].RoomName = QStringLiteral("洋室");

        // A 910 mm door in each direction code, a window "2シ庇" whose top
        // height is 0, an opening of 910 and a fitting of an unknown type.
        fitting(4, {0, 2730}, {910, 2730}, 6, 0);
        fitting(4, {1820, 2730}, {2730, 2730}, 6, 3);
        fitting(4, {3640, 910}, {3640, 1820}, 7, 2);
        fitting(4, {910, 0}, {2730, 0}, 0, 1, 0x2 | 0x10 | 0x4, 0);
        fitting(4, {0, 910}, {0, 1820}, 11, 0);
        fitting(5, {910, -1820}, {1820, -1820}, 16, 1, 0x1 | 0x20);

        // A wall, a column of type 6 and a wall line of another code.
        wall(7, {0, 0}, {0, 2730}, 0);
        wall(7, {1820, 1365}, {1830, 1365}, 6);
        const int16_t other = wall(7, {0, 0}, {910, 0}, 0);
        gDrawNode[other].Code = 1;

        // A fixture.
        shape(1, ObjKind::Bihin, {{100, 100}, {700, 100}, {700, 600}, {100, 600}}, 100);

        // A stair A (head), B, C linked A -> B -> C -> A, B drawn first.
        const int16_t b = stairPart({4550, 1820}, 4, 0);
        const int16_t a = stairPart({3640, 1820}, 0, 4);
        const int16_t c = stairPart({5460, 1820}, 0x13, 3);
        gDrawNode[a].GroupHead = -1;
        gDrawNode[b].GroupHead = a;
        gDrawNode[c].GroupHead = a;
        gDrawNode[a].GroupNext = b;
        gDrawNode[b].GroupNext = c;
        gDrawNode[c].GroupNext = a;

        // A roof plane rising 4 in 10 towards +y, and the piece of it seen
        // from above on storey 1.
        const int16_t plane = shape(10, ObjKind::YanePlane, {{0, 0}, {3640, 0}, {3640, 1365}, {0, 1365}});
        YanePlaneRec& pr = gYaneRec[gDrawNode[plane].RecIndex];
        pr.PlaneA = 0;
        pr.PlaneB = 1;
        pr.PlaneC = -0.4;
        pr.PlaneD = -100;
        const int16_t piece = shape(13, ObjKind::YanePlane, {{0, 0}, {3640, 0}, {3640, 1365}, {0, 1365}}, 1);
        gDrawNode[piece].QueryLink = plane;

        // A dormer of shape -1 on storey 1.
        const int16_t d = shape(12, ObjKind::Douma, {{910, 0}, {2730, 0}}, 1);
        DoumaRec& dr = gDoumaRec[gDrawNode[d].RecIndex];
        dr.DoumaType = -1;
        dr.Single2 = 4.5f;
        dr.Value2 = 1200;
        dr.Value3 = 1820;

        // The north mark pointing between left and up.
        shape(11, ObjKind::Bihin, {{0, 0}, {-1000, -1000}}, BihinModule::GetNorthMarkDef());

        gGaiyou.Text[0] = QStringLiteral("見本邸新築工事");
        gGaiyou.Text[1] = QStringLiteral("東京都");
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QString savedFolder;
};

// The names of the export's text files, in writing order.
inline QStringList qsxFileNames()
{
    QStringList out;
    for (const char* prefix : {"heya", "tategu", "kaikou", "kabe", "kagu", "kaidan", "yane", "do-ma"})
        for (int n = 1; n <= 3; ++n)
            out << QLatin1String(prefix) + QString::number(n) + QStringLiteral(".qsx");
    out << QStringLiteral("shikiti.qsx") << QStringLiteral("gaiyou.qsx");
    return out;
}
