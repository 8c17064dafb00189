#pragma once
// The plan window with a private estimate database, for driving the input
// palettes the way the user does.
#include <stdexcept>
#include <string>

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "app/canvas_input_fixture.h"
#include "elements/fittings/estimate_db.h"
#include "plan/model/design_outline.h"
#include "plan/draw/plan_draw_palette.h"
#include "app/palettes/input_palette.h"
#include "platform/ui/comctl.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"
#include "support/user_input.h"

class PaletteTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        gMasterDBPath = dir.filePath(QStringLiteral("qs_Engine3.mfl"));
        ASSERT_TRUE(MakeEstimateDb(gMasterDBPath));
        CanvasInputTest::SetUp();
        form->show();
        // Away from the screen's corner, so that a palette placed there is
        // told from one placed at the canvas corner.
        form->move(150, 100);
        moves = 0;
        savedMove = PaletteForm::SystemMoveHook();
        PaletteForm::SystemMoveHook() = [this](QWidget&) { ++moves; };
    }
    void TearDown() override
    {
        CanvasInputTest::TearDown();
        PaletteForm::SystemMoveHook() = savedMove;
        gMasterDBPath.clear();
    }
    void sql(const QString& statement)
    {
        platform::Database db;
        ASSERT_TRUE(db.open(gMasterDBPath, QStringLiteral("palette-test-edit")));
        ASSERT_TRUE(db.execute(statement)) << db.lastError().toStdString();
    }
    // The canvas corner on screen, in pixels: the canvas's left edge at the
    // bottom of the plan window's toolbar.
    QPoint corner() const
    {
        return form->mapToGlobal(QPoint(form->mainCanvas->x(), form->SSPanelTop->geometry().bottom() + 1));
    }
    // The storey's button on the plan window clicked.
    void chooseStorey(int k)
    {
        EXPECT_USER_CLICK(form->KaisuBtn[size_t(k - 1)]);
        EXPECT_EQ(form->curKai, k);
    }
    // The palette the plan bar's button `key` opens, clicked as the user
    // clicks it; throws when no palette opened, as the test cannot go on.
    template <class Palette>
    Palette& openPalette(const char* key)
    {
        clickToolKey(key);
        Palette* p = Palette::existing();
        if (!p)
            throw std::runtime_error(std::string("the plan bar's ") + key + " opened no palette");
        return *p;
    }
    static void clickTool(platform::Toolbar& bar, const QString& key)
    {
        QWidget* w = bar.Buttons(key).widget();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible()) << key.toStdString();
        EXPECT_USER_CLICK(w);
    }

    QTemporaryDir dir;
    int moves = 0;
    std::function<void(QWidget&)> savedMove;
};
