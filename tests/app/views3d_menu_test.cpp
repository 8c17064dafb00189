// The 3D keys and the export, picture and print items of the File menu:
// items without an action change nothing, the 3D items do nothing but a
// redraw without rooms, and the perspective key builds the model only when
// the plan changed.
#include "canvas_input_fixture.h"

#include <QTest>
#include <QTimer>

#include "app/make_all_3d_form.h"
#include "model3d/builders/builder_fixture.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/td_class.h"
#include "model3d/support/test_house.h"
#include "platform/ui/comctl.h"
#include "platform/ui/menu.h"
#include "support/menu_input.h"
#include "print/printer_module.h"
#include "program/change_stamps.h"
#include "platform/ui/controls.h"
#include "estimate/modal_answer.h"
#include "views/pers_save_form.h"
#include "views/ritumen_form.h"
#include "views/pers_form.h"

namespace {

class Views3DMenuTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        Make3DModule::InstallBuildDriver();
        Recorders::install(builders.calls());
        form->show();
        ui->calls.clear();
    }
    void TearDown() override
    {
        MakeAll3DForm::unload();
        gNaikanExists = 0;
        PrinterModule::SetTDClass(nullptr);
        CanvasInputTest::TearDown();
    }
    void clickKey(const char* key)
    {
        platform::ToolbarButton& b = form->button(QString::fromLatin1(key));
        QWidget* w = b.widget();
        ASSERT_NE(w, nullptr);
        EXPECT_USER_CLICK(w) << key;
        QCoreApplication::processEvents();
    }
    // The plan bar hides some keys: no user clicks them, so the tests call
    // their handlers.
    void runHiddenKeysHandler(const char* key)
    {
        EXPECT_FALSE(form->button(QString::fromLatin1(key)).Visible()) << key;
        form->RunButton(QString::fromLatin1(key));
        QCoreApplication::processEvents();
    }
    // Through the shown window's menu bar, as the user chooses.
    void choose(const char* item)
    {
        shown();
        EXPECT_EQ(userinput::chooseMenuItem(form, form->mnu(QString::fromLatin1(item)).action()), QString()) << item;
        QCoreApplication::processEvents();
    }
    // Items the menus hide: their handlers, where they have one.
    void runHiddenItemsHandler(const char* item)
    {
        platform::MenuItem& m = form->mnu(QString::fromLatin1(item));
        bool hidden = false;
        for (const platform::MenuItem* i = &m; i; i = i->Parent())
            hidden = hidden || !i->Visible();
        EXPECT_TRUE(hidden) << item << " is in sight";
        if (m.Click)
            m.Click();
        QCoreApplication::processEvents();
    }

    // The perspective key ends in the perspective window's modal show: the
    // user closes it once it waits there.
    void closePerspectiveWhenShown()
    {
        auto* t = new QTimer(qApp);
        t->setInterval(5);
        QObject::connect(t, &QTimer::timeout, [t] {
            PersForm* p = PersForm::existing();
            if (!p || !p->inModalLoop())
                return;
            t->stop();
            t->deleteLater();
            p->close();
        });
        t->start();
    }

    ScopedBuilders builders;
};

TEST_F(Views3DMenuTest, HiddenItemsWithoutAnActionChangeNothingWhenTheirHandlersRun)
{
    TestHouse::Build();
    QCoreApplication::processEvents();   // the window's first paint
    const vb::Array<int32_t> stamps = gChangeStamp;
    for (const char* item : {"mnuSeinouPrint", "mnuDataIn", "mnuDXFOut", "mnuHekiryouKonkyo",
                             "mnuKanniSekisanOut"}) {
        SCOPED_TRACE(item);
        rec.calls.clear();
        runHiddenItemsHandler(item);
        EXPECT_TRUE(ui->calls.empty());
        EXPECT_TRUE(rec.calls.isEmpty());
        EXPECT_TRUE(Recorders::log.isEmpty());
        EXPECT_TRUE(gChangeStamp == stamps);
    }
}

TEST_F(Views3DMenuTest, ThreeDItemsAndTheHiddenKeysAndItemsHandlersWithoutRoomsOnlyRedrawAndClearTheSelection)
{
    const int16_t fixture = add(11, ObjKind::Bihin, 1, {{0, 0}, {910, 0}, {910, 910}, {0, 910}});
    auto open = [this](const char* what) {
        if (QByteArray(what) == "mnuPrintRitumen")
            choose(what);
        else if (QByteArray(what) == "kNaikan")
            runHiddenKeysHandler(what);
        else if (QByteArray(what) == "mnuPicSaveRitumen")   // in the hidden 画像保存
            runHiddenItemsHandler(what);
        else
            clickKey(what);
    };
    for (const char* what : {"kPers", "kNaikan", "mnuPrintRitumen", "mnuPicSaveRitumen"}) {
        SCOPED_TRACE(what);
        CommonETCModule::AddToSelection(fixture);
        ASSERT_NE(gSelectChain[11].First, -1);
        rec.calls.clear();
        Recorders::log.clear();
        open(what);
        EXPECT_EQ(gSelectChain[11].First, -1) << "selection cleared";
        EXPECT_FALSE(rec.calls.isEmpty()) << "plan redrawn";
        EXPECT_TRUE(ui->calls.empty()) << "no message";
        EXPECT_TRUE(Recorders::log.isEmpty()) << "no build";
        EXPECT_FALSE(MakeAll3DForm::isInstanceLoaded());
    }
}

TEST_F(Views3DMenuTest, PerspectiveKeyTwiceWithoutAChangeBuildsOnce)
{
    TestHouse::Build();
    closePerspectiveWhenShown();
    clickKey("kPers");
    EXPECT_FALSE(Recorders::named("MakeKabe3D").isEmpty());
    EXPECT_FALSE(MakeAll3DForm::isInstanceLoaded()) << "the progress window is unloaded";
    EXPECT_FALSE(PersForm::isInstanceLoaded()) << "the perspective window is unloaded";
    Recorders::log.clear();
    closePerspectiveWhenShown();
    clickKey("kPers");
    EXPECT_TRUE(Recorders::log.isEmpty()) << "no edit, no rebuild";
}

TEST_F(Views3DMenuTest, ElevationAndPlanImageItemsOpenTheirWindows)
{
    TestHouse::Build();
    {
        // The model is built first; the window opens after that.
        ModalAnswer<RitumenForm> elevation({[](RitumenForm& w) {
            EXPECT_EQ(w.windowTitle(), QStringLiteral("立面図"));
            w.close();
        }});
        choose("mnuPrintRitumen");
        EXPECT_EQ(elevation.shown, 1);
    }
    EXPECT_FALSE(Recorders::named("MakeKabe3D").isEmpty());
    {
        ModalAnswer<PersSaveForm> plan({[](PersSaveForm& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("平面図画像保存"));
            EXPECT_EQ(d.defaultName(), QStringLiteral("1階平面"));
            EXPECT_EQ(d.Check1[0]->Value(), 1);
            EXPECT_USER_CLICK(d.Command1[1]);
        }});
        // The hidden 画像保存's 平面図 is the same command as 画像に書き出し.
        choose("mnuBMPWrite");
        EXPECT_EQ(plan.shown, 1);
    }
}

} // namespace
