#pragma once
// Resets the formula engine and the drawing state an estimate test touches,
// so tests of one suite stay independent.
#include <gtest/gtest.h>

#include <QString>

#include "app/app_globals.h"
#include "estimate/areas/area_table.h"
#include "estimate/formula/expr_module.h"
#include "estimate/formula/sekisan_module.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/grid_table.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/vb/cp932.h"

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
        gModule = 910;
        gJyousuuExpr.clear();
        gRoomFont.clear();
        SekisanModule::SetCurrentElement(-1);
    }

    // Loads formula file text given in UTF-8 with LF line ends.
    static void load(const char* utf8)
    {
        QString text = QString::fromUtf8(utf8);
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        ExprModule::LoadFormulaData(vb::toCp932(text), QStringLiteral("test"));
    }
    static int32_t liveNodes() { return gExprNode.Count - ExprModule::FreeNodeCount(); }
};
