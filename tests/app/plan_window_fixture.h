#pragma once
// A plan window on an empty drawing, with a recording stand-in for the plan
// drawing services and a recording message handler.
#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include "app/app_globals.h"
#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/object_store.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/menu.h"
#include "support/menu_input.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Records each drawing call with the canvas's line style and fore colour.
class RecordingServices : public PlanServices {
public:
    QStringList calls;
    bool undo = false;
    QString style(platform::PictureBox& c) const
    {
        return QStringLiteral(" s") + QString::number(c.DrawStyle()) + QStringLiteral(" c")
               + QString::number(c.ForeColor(), 16);
    }
    void DrawObject(platform::PictureBox& c, int16_t node, int16_t alone) override
    {
        calls << QStringLiteral("obj %1 %2").arg(node).arg(alone) + style(c);
    }
    void DrawDrawList(platform::PictureBox& c, int16_t list, int16_t layer) override
    {
        calls << QStringLiteral("list %1 %2").arg(list).arg(layer) + style(c);
    }
    void DrawFixtureList(platform::PictureBox& c, int16_t list, int16_t, int16_t layer) override
    {
        calls << QStringLiteral("fixtures %1 %2").arg(list).arg(layer) + style(c);
    }
    void DrawObjectLabel(platform::PictureBox&, int16_t list, int32_t text, int32_t, int32_t, int16_t layer) override
    {
        calls << QStringLiteral("labels %1 %2 %3").arg(list).arg(text, 0, 16).arg(layer);
    }
    void DrawTateguNames(platform::PictureBox&, int16_t list, int32_t text, int32_t, int32_t, int16_t layer) override
    {
        calls << QStringLiteral("names %1 %2 %3").arg(list).arg(text, 0, 16).arg(layer);
    }
    void DrawObjectOutline(platform::PictureBox& c, int16_t node, int16_t) override
    {
        calls << QStringLiteral("outline %1").arg(node) + style(c);
    }
    void DrawStoreyColumns(platform::PictureBox& c, int16_t storey, int16_t) override
    {
        calls << QStringLiteral("columns %1").arg(storey) + style(c);
    }
    void DrawShitazu(platform::PictureBox&, int16_t key) override { calls << QStringLiteral("underlay %1").arg(key); }
    void DrawHojyoLines(platform::PictureBox&, int16_t storey, int32_t) override
    {
        calls << QStringLiteral("aux %1").arg(storey);
    }
    void DrawRoomSunpou(platform::PictureBox&, int16_t storey) override
    {
        calls << QStringLiteral("roomdims %1").arg(storey);
    }
    void DrawHojyoSunpou(platform::PictureBox&, int16_t storey) override
    {
        calls << QStringLiteral("auxdims %1").arg(storey);
    }
    void ClassifyKabeByRegion(int16_t) override {}
    bool IsKabeMarked2(int16_t) override { return false; }
    bool CanUndo() override { return undo; }
    bool readOk = false;
    QStringList read;
    bool ReadDrawingFile(const QString& path, bool) override
    {
        read << path;
        return readOk;
    }
    int32_t WriteDrawingFile(const QString&, bool) override { return 0; }
};

class PlanWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        setPlanServices(&rec);
        FileIOModule::InitDrawingData();
        gCmdFile.clear();
        form = &VozurForm::instance();
        form->SetupMainMenus();
        form->mainCanvas->setGeometry(0, 0, 604, 404);
        form->InitScreen();
        form->gDrawLevel = 0;
        form->curKai = 1;
        form->snapMode = 0;
        form->gDispSunpouFlag = 0;
        form->gridDispFlag = true;
        form->curCmd = 0;
        form->cmdStep = 0;
        rec.calls.clear();
    }
    void TearDown() override
    {
        // A changed drawing would ask to be saved and keep the window for the
        // next test; the test is over, so it counts as saved.
        CommonModule::MarkSaved();
        VozurForm::unload();
        QCoreApplication::processEvents();
        setPlanServices(nullptr);
    }
    // Chooses the menu item through the menu bar of the shown window, as the
    // user does; fails with what stood in the way.
    void chooseItem(const char* name)
    {
        if (!form->isVisible()) {
            form->show();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(userinput::chooseMenuItem(form, form->mnu(QString::fromLatin1(name)).action()), QString()) << name;
    }
    // Clicks the plan bar's key by position on the shown window.
    void clickToolKey(const char* key)
    {
        if (!form->isVisible()) {
            form->show();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(userinput::click(form->button(QString::fromLatin1(key)).widget()), QString()) << key;
    }
    // Adds an element of a kind to a list with one or more points.
    int16_t add(int16_t list, int16_t kind, int16_t code = 0, std::initializer_list<PlanPoint> pts = {{0, 0}})
    {
        const int16_t n = CommonETCModule::AddDrawLink(list);
        EXPECT_NE(n, -1);
        DrawNode& node = gDrawNode[n];
        node.Kind = kind;
        node.Code = code;
        node.Points.redim(int64_t(pts.size()) - 1);
        int i = 0;
        for (const PlanPoint& p : pts)
            node.Points[i++] = p;
        node.PointCount = int16_t(pts.size());
        return n;
    }

    RecordingServices rec;
    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
    VozurForm* form = nullptr;
};
