/*
 * Gives estimate tests a clean global state and short ways to build a drawing. SetUp empties the
 * formula engine, area table and drawing; a test may then load formula text, add elements with
 * their records and read computed variables through var(). All of this works on program globals,
 * so a fixture that overrides SetUp has to call this one first.
 */
#pragma once
// Resets the formula engine and the drawing state an estimate test touches,
// so tests of one suite stay independent.
#include <gtest/gtest.h>

#include <initializer_list>

#include <QString>

#include "app/app_globals.h"
#include "estimate/areas/area_table.h"
#include "estimate/formula/expr_module.h"
#include "estimate/formula/sekisan_module.h"
#include "estimate/rooms/room_module.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/grid_table.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/vb/cp932.h"

// Lets the test framework print a QString as readable text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class EstimateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ExprModule::SetLoadLogToStderr(false);
        ExprModule::ClearNodePool();
        ExprModule::ClearFormulaTable();
        gExprStack = {};
        gAreaTable.fill(0);
        gKaidanCoef.clear();
        FileIOModule::InitDrawingData();
        // With 910 mm as the module, a tatami mat is 0.91 × 1.82 m, which expected mat counts
        // build on.
        gModule = 910;
        gJyousuuExpr.clear();
        gRoomFont.clear();
        SekisanModule::SetCurrentElement(-1);
        RoomModule::SetLabelCanvas(nullptr);
    }
    void TearDown() override { RoomModule::SetLabelCanvas(nullptr); }

    // Loads formula file text given in UTF-8 with LF line ends.
    static void load(const char* utf8)
    {
        QString text = QString::fromUtf8(utf8);
        // Every LF gains a CR, so the text passed in must not already contain CRLF.
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        ExprModule::LoadFormulaData(vb::toCp932(text), QStringLiteral("test"));
    }
    // An element of a kind with its record, linked at the head of the list.
    static int16_t add(int16_t list, int16_t kind, std::initializer_list<PlanPoint> pts, int16_t code = 0)
    {
        const int16_t n = CommonETCModule::AddDrawLink(list);
        EXPECT_GE(n, 0);
        DrawNode& d = gDrawNode[n];
        d.Kind = kind;
        d.Code = code;
        // redim takes the highest index, not the count: four points need redim(3).
        d.Points.redim(int32_t(pts.size()) - 1);
        int i = 0;
        for (const PlanPoint& p : pts)
            d.Points[i++] = p;
        d.PointCount = int16_t(pts.size());
        switch (kind) {
        case ObjKind::Room:
            d.RecIndex = FileIOModule::AllocRoomRec(n);
            gRoomRec[d.RecIndex] = RoomRec{};   // a reused record keeps old fields
            gRoomRec[d.RecIndex].Owner = n;
            // For rooms the code argument doubles as the flag word, which is how rect() passes its
            // flags.
            gRoomRec[d.RecIndex].Flags = code;
            gRoomRec[d.RecIndex].WallHeight = 2400;
            break;
        case ObjKind::Tategu:
            d.RecIndex = FileIOModule::AllocTateguRec();
            gTateguRec[d.RecIndex] = TateguRec{};
            gTateguRec[d.RecIndex].Owner = n;
            break;
        case ObjKind::Kabe:
            d.RecIndex = FileIOModule::AllocKabeRec();
            gKabeRec[d.RecIndex] = KabeRec{};
            gKabeRec[d.RecIndex].Owner = n;
            // Assigning a fresh record also resets its height arrays, so they are sized
            // afterwards.
            gKabeRec[d.RecIndex].Heights1.redim(2);
            gKabeRec[d.RecIndex].Heights2.redim(2);
            break;
        case ObjKind::Kaidan:
            d.RecIndex = FileIOModule::AllocKaidanRec(n);
            gKaidanRec[d.RecIndex] = KaidanRec{};
            gKaidanRec[d.RecIndex].Owner = n;
            gKaidanRec[d.RecIndex].CodeCopy = code;
            break;
        case ObjKind::Site:
            d.RecIndex = FileIOModule::AllocSiteRec(n);
            gSiteRec[d.RecIndex] = SiteRec{};
            gSiteRec[d.RecIndex].Owner = n;
            break;
        // Kinds without a record are marked by -1.
        default: d.RecIndex = -1; break;
        }
        return n;
    }
    static int16_t rect(int16_t list, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t flags = 0)
    {
        return add(list, ObjKind::Room, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, flags);
    }
    static double var(int16_t node, int16_t number)
    {
        // The variable is read for the current element, and the node stays selected after the
        // call.
        SekisanModule::SetCurrentElement(node);
        return SekisanModule::GetSekisanVariable(number);
    }
    // Nodes in use are all those allocated less the free ones; comparing counts shows whether a
    // step gave its nodes back.
    static int32_t liveNodes() { return gExprNode.Count - ExprModule::FreeNodeCount(); }
};
