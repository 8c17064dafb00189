// The plan window's operations beside the canvas commands, each from where
// the user reaches it: the loan program from the file menu, the ventilation
// routes from the edit menu, the plan tools while the grid dialog places base
// points, the banner panel of the status bar, the "S" snap from the snap
// ribbon's popup, and heights by three points from the roof, exterior and
// ceiling popups.
#include <functional>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTimer>

#include "elements/structure/gridlines/hojyo_module.h"
#include "elements/structure/roofs/yane_module.h"
#include "plan/model/naikan_tables.h"
#include "app/palettes/gaikou_palette.h"
#include "app/dialogs/grid_form.h"
#include "plan/editing/input_number_form.h"
#include "plan/editing/palette_fixture.h"
#include "plan/model/storey_levels.h"
#include "platform/io/ini.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"
#include "support/user_input.h"

namespace {
QAction* findAction(QMenu* menu, const QString& caption)
{
    for (QAction* a : menu->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

void writeScript(const QString& path, const QByteArray& body)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A route keeper that records what the window asks of it.
class RouteOp : public OperationObject {
public:
    QStringList calls;
    bool HasKankiKeiro() const override { return true; }
    void SetKankiKeiro() override { calls << QStringLiteral("set"); }
    void ResetKankiKeiro() override { calls << QStringLiteral("reset"); }
    void ModifyMode(int16_t& kn) override { calls << QStringLiteral("modify %1").arg(kn); }
    void ChangeMark(QString& b, QString& f) override { calls << QStringLiteral("mark ") + b + QLatin1Char(' ') + f; }
    int16_t GetMarkID() override { return 7; }
};
} // namespace

class WindowOperationsTest : public PaletteTest {
protected:
    void SetUp() override
    {
        PaletteTest::SetUp();
        savedData = gDataFolder;
        gDataFolder = dir.path();
        savedGrids = gGridTable;
        savedGridCount = gGridCount;
        savedCurGrid = gCurGrid;
        HojyoModule::ResetHojyoLines();
    }
    void TearDown() override
    {
        GridForm::unload();
        InputNumberForm::unload();
        QCoreApplication::processEvents();
        form->opObject.reset();
        PaletteTest::TearDown();
        gDataFolder = savedData;
        gGridTable = savedGrids;
        gGridCount = savedGridCount;
        gCurGrid = savedCurGrid;
    }
    void trigger(const char* name) { form->mnu(QString::fromLatin1(name)).trigger(); }
    QString lastPrompt() const
    {
        const QStringList p = ui->msgBoxPrompts();
        return p.isEmpty() ? QString() : p.back();
    }
    // Right click at a plan point; the popup's item `pick` is clicked.
    // Returns whether the item was there and enabled.
    bool popupPick(double x, double y, const QString& pick)
    {
        bool picked = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            QAction* a = findAction(menu, pick);
            if (a && a->isVisible() && a->isEnabled()) {
                picked = true;
                EXPECT_EQ(userinput::click(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center()).toStdString(), "");
            }
            if (menu->isVisible())
                menu->close();
        });
        click(x, y, Qt::RightButton);
        return picked;
    }
    // A left click whose height question gets `typed` (OK) or is closed
    // (empty); the question's prompt and default are kept.
    void clickAnswering(double x, double y, const QString& typed)
    {
        asked = false;
        QTimer::singleShot(0, [this, typed] {
            InputNumberForm* d = InputNumberForm::existing();
            if (!d || !d->isVisible())
                return;
            asked = true;
            prompt = d->Label1->Caption();
            title = d->Caption();
            offered = d->Text1->Text();
            if (typed.isEmpty()) {
                d->close();
                return;
            }
            d->Text1->setText(typed);
            d->cmdOK->click();
        });
        click(x, y);
    }

    QString savedData;
    vb::Array<GridRec> savedGrids;
    int16_t savedGridCount = 0, savedCurGrid = 0;
    bool asked = false;
    QString prompt, title, offered;
};

// ---- loan program -------------------------------------------------------------

TEST_F(WindowOperationsTest, TheLoanProgramRunsOnTheChosenPlanWhileTheWindowsWaitHidden)
{
    const QString go = dir.filePath(QStringLiteral("go"));
    writeScript(dir.filePath(QStringLiteral("Lorvant.exe")),
                "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n"
                "i=0\n"
                "while [ ! -e \"$(dirname \"$0\")/go\" ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done\n");
    form->CmdGaikouInput();
    GaikouSelectForm* palette = GaikouSelectForm::existing();
    ASSERT_TRUE(palette && palette->isVisible());
    QWidget hiddenBefore;
    hiddenBefore.setWindowTitle(QStringLiteral("hidden"));
    platform::FileDialogResult plan;
    plan.accepted = true;
    plan.fileName = dir.filePath(QStringLiteral("loan plan 1.etd"));
    ui->pushFileAnswer(plan);
    bool formShownMeanwhile = true, paletteShownMeanwhile = true, checked = false;
    QTimer::singleShot(0, [&] {
        checked = true;
        formShownMeanwhile = form->isVisible();
        paletteShownMeanwhile = palette->isVisible();
        QFile(go).open(QIODevice::WriteOnly);
    });
    trigger("mnuLoanCalc");
    EXPECT_TRUE(checked) << "the window waits with its event loop running";
    EXPECT_FALSE(formShownMeanwhile);
    EXPECT_FALSE(paletteShownMeanwhile);
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("args.txt"))), plan.fileName + QLatin1Char('\n'));
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(palette->isVisible());
    EXPECT_FALSE(hiddenBefore.isVisible());
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0);

    // Cancelling the dialog starts nothing.
    QFile::remove(dir.filePath(QStringLiteral("args.txt")));
    trigger("mnuLoanCalc");
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("args.txt"))));

    // Without the program: its error, with the critical icon; the windows stay.
    QFile::remove(dir.filePath(QStringLiteral("Lorvant.exe")));
    ui->pushFileAnswer(plan);
    trigger("mnuLoanCalc");
    ASSERT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 1);
    EXPECT_TRUE(lastPrompt().startsWith(vb::errorDescription(vb::ErrFileNotFound))) << lastPrompt().toStdString();
    EXPECT_TRUE(ui->calls.back().msgBox.buttons & vb::vbCritical);
    EXPECT_TRUE(form->isVisible());
}

// ---- ventilation routes ----------------------------------------------------------

TEST_F(WindowOperationsTest, VentilationRoutesGoToAnOperationThatKeepsThemAndAreRefusedClearlyOtherwise)
{
    const QString none = QStringLiteral("現在の操作には換気経路の機能がありません。");
    for (const char* item : {"mnuSetKeiro", "mnuResetKeiro", "mnuDeleteKeiro", "mnuModifyKeiro", "mnuChangeKankiMark"}) {
        ui->calls.clear();
        trigger(item);
        EXPECT_EQ(ui->msgBoxPrompts(), QStringList{none}) << item;
        EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::FileDialog), 0) << item;
    }
    // The site rotation keeps no routes either.
    form->CmdShikichiKaiten();
    ASSERT_TRUE(form->opObject);
    ui->calls.clear();
    trigger("mnuSetKeiro");
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList{none});

    auto op = std::make_shared<RouteOp>();
    form->opObject = op;
    ui->calls.clear();
    rec.calls.clear();
    trigger("mnuSetKeiro");
    trigger("mnuResetKeiro");
    trigger("mnuDeleteKeiro");
    trigger("mnuModifyKeiro");
    platform::FileDialogResult mark;
    mark.accepted = true;
    mark.fileName = dir.filePath(QStringLiteral("換気扇.qsp"));
    ui->pushFileAnswer(mark);
    trigger("mnuChangeKankiMark");
    EXPECT_EQ(op->calls, (QStringList{QStringLiteral("set"), QStringLiteral("reset"), QStringLiteral("reset"),
                                      QStringLiteral("modify 7"), QStringLiteral("mark 換気扇 ") + mark.fileName}));
    EXPECT_EQ(form->GetKankiMark(), 7);
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0);
    EXPECT_FALSE(rec.calls.isEmpty()) << "each command redraws the plan";
}

// ---- plan tools while the grid dialog places base points --------------------------

TEST_F(WindowOperationsTest, PlanToolsRestWhileTheGridDialogShowsItsBasePoints)
{
    GridRec g;
    g.Module = 910;
    g.DivCount = 1;
    g.Divs.redim(1);
    g.Divs[0] = 1;
    g.OriginCount = 1;
    g.Origins.redim(1);
    gGridTable.redim(0);
    gGridTable[0] = g;
    gGridCount = 1;
    gCurGrid = 0;
    CommonETCModule::ApplyCurrentGrid();
    const auto enabled = [this] {
        QStringList on;
        for (int i = 1; i <= form->SSPanelTop->ButtonCount(); ++i) {
            const platform::ToolbarButton& b = form->SSPanelTop->Buttons(i);
            if (b.Visible() && b.Style() != platform::tbrSeparator && b.Enabled())
                on << b.Key();
        }
        return on;
    };
    // The plan tools this toolbar shows, from the select tool to the separator.
    QStringList planTools = {QStringLiteral("kSelect"),      QStringLiteral("kInputRoom"),
                             QStringLiteral("kInputTategu"), QStringLiteral("kInputKabe"),
                             QStringLiteral("kInputKaidan"), QStringLiteral("kInputBihin"),
                             QStringLiteral("kInputKiso"),   QStringLiteral("kInputYane"),
                             QStringLiteral("kSunpou")};
    planTools.sort();
    form->CmdInputRoomBox();
    const QStringList before = enabled();
    for (const QString& k : planTools)
        ASSERT_TRUE(before.contains(k)) << k.toStdString();
    form->show();   // the grid label is clicked where the user sees it
    QCoreApplication::processEvents();
    EXPECT_USER_CLICK(form->Label1);
    GridForm* dlg = GridForm::existing();
    ASSERT_NE(dlg, nullptr);
    EXPECT_USER_CLICK(dlg->SSPanel3);
    ASSERT_EQ(form->curCmd, 26);
    QStringList resting;
    for (const QString& k : before)
        if (!enabled().contains(k))
            resting << k;
    resting.sort();
    EXPECT_EQ(resting, planTools);
    // A click on a resting (greyed) tool does not end the room input the
    // mode gives back.
    EXPECT_EQ(userinput::clickGreyed(form->button(QStringLiteral("kInputTategu")).widget()), QString());
    EXPECT_EQ(form->curCmd, 26);
    EXPECT_USER_CLICK(dlg->SSPanel3);
    EXPECT_EQ(form->curCmd, 1);
    EXPECT_EQ(enabled(), before);
}

// ---- the banner panel of the status bar ------------------------------------------

namespace {
// Whether a process runs a program from `folder` (its command line names it).
bool running(const QString& folder)
{
    const QByteArray key = QFile::encodeName(folder) + '/';
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile f(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (!pid.front().isDigit() || !f.open(QIODevice::ReadOnly))
            continue;
        if (f.readAll().contains(key))
            return true;
    }
    return false;
}
} // namespace

TEST_F(WindowOperationsTest, TheBannerPanelOpensThePageThroughTheDesktopAndNothingElse)
{
    QTemporaryDir bin;
    const QString out = bin.filePath(QStringLiteral("opened.txt"));
    writeScript(bin.filePath(QStringLiteral("xdg-open")), "printf '%s\\n' \"$@\" >> \"" + out.toUtf8() + "\"\n");
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + ':' + savedPath);
    const QString ini = dir.filePath(QStringLiteral("load.ini"));
    auto clickPanel = [this](int index) {
        QWidget* w = form->StatusBar1->Panels(index).widget();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(userinput::click(w, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2)).toStdString(), "");
    };
    // No address: nothing.
    clickPanel(1);
    // An address that is no web page: nothing, not even a word.
    platform::WritePrivateProfileString(QStringLiteral("ORVA"), QStringLiteral("URL"), QStringLiteral("file:///etc/passwd"), ini);
    clickPanel(1);
    // The guidance panel does not open the page.
    const QString url = QStringLiteral("https://example.com/plan?a=1&b=2");
    platform::WritePrivateProfileString(QStringLiteral("ORVA"), QStringLiteral("URL"), url, ini);
    clickPanel(2);
    clickPanel(1);
    // Each click starts its opener before it returns; once the banner's has
    // written its line and no opener of this test runs any more, every opener
    // the clicks started has written: the file then holds the banner's alone.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out) && readAll(out).endsWith(QLatin1Char('\n')) && !running(bin.path()), 5000);
    EXPECT_EQ(readAll(out), url + QLatin1Char('\n'));
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0);
    qputenv("PATH", savedPath);
}

// ---- the "S" snap ------------------------------------------------------------------

TEST_F(WindowOperationsTest, TheSnapPopupOffersSWhichTakesEachAxisFromTheNearestElementPoint)
{
    bool chosen = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        if (QAction* a = findAction(menu, QStringLiteral("S"))) {
            chosen = true;
            EXPECT_EQ(userinput::click(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center()).toStdString(), "");
        }
        if (menu->isVisible())
            menu->close();
    });
    EXPECT_EQ(userinput::click(form->SSRibbon1, Qt::RightButton, Qt::NoModifier, QPoint(4, 4)).toStdString(), "");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(form->SSRibbon1->Caption(), QStringLiteral("S"));
    EXPECT_EQ(form->snapMode, 5);

    add(1, ObjKind::Room, 0, {{1234, 5678}, {3000, 5678}, {3000, 7000}, {1234, 7000}});
    add(1, ObjKind::Room, 0, {{6000, 9000}, {8000, 9000}, {8000, 11000}, {6000, 11000}});
    form->ZoomToRect({0, 0}, {16000, 16000});
    struct Case {
        double x, y;
        PlanPoint want;
    };
    const Case cases[] = {
        {1300, 5600, {1234, 5678}},    // both axes from one corner
        {1250, 8950, {1234, 9000}},    // x from one room, y from the other
        {12345, 14321, {12345, 14321}}, // nothing within 300 mm: the pointer as it is
    };
    for (const Case& c : cases) {
        PlanPoint p;
        form->SnapToGridOrAux(float(c.x), float(c.y), p, 0);
        EXPECT_EQ(p, c.want) << c.x << ", " << c.y;
    }
    // The box input takes the snapped point.
    form->CmdInputRoomBox();
    move(1300, 5600);
    click(1300, 5600);
    EXPECT_EQ(form->inputPt1, (PlanPoint{1234, 5678}));
}

// ---- heights by three points ---------------------------------------------------------

class PointHeightTest : public WindowOperationsTest {
protected:
    void SetUp() override
    {
        WindowOperationsTest::SetUp();
        form->ZoomToRect({-1000, -1000}, {5000, 5000});
        level = CommonETCModule::GetFloorLevel(1);
    }
    // A flat 4 m square roof plane on storey 1 at level + 2000.
    int16_t roofPlane()
    {
        PointArray sq;
        sq.redim(3);
        sq[0] = {0, 0};
        sq[1] = {4000, 0};
        sq[2] = {4000, 4000};
        sq[3] = {0, 4000};
        YaneModule::AddYanePlane(1, sq, 4, level + 2000, 0, 0, {0, 0}, {0, 4000});
        return nodesOf(10, ObjKind::YanePlane).front();
    }
    int32_t level = 0;
};

TEST_F(PointHeightTest, ThreePointsFromTheRoofPopupTiltTheSelectedRoofPlane)
{
    const int16_t plane = roofPlane();
    form->CmdYaneSelect();
    ASSERT_EQ(form->curCmd, 10);
    // Without a selected plane the item is there but off.
    EXPECT_FALSE(popupPick(2000, 2000, QStringLiteral("３点高さ指定")));
    click(2000, 2000);
    ASSERT_EQ(SelectedNodesOf(10), std::vector<int16_t>{plane});
    ASSERT_TRUE(popupPick(2000, 2000, QStringLiteral("３点高さ指定")));
    EXPECT_EQ(form->cmdStep, 11);
    EXPECT_EQ(form->GuideText(10), QStringLiteral("①を指定してください"));

    // Near a corner the point is the corner, and its height is offered.
    clickAnswering(30, -20, QString::number(level + 3000));
    ASSERT_TRUE(asked);
    EXPECT_EQ(prompt, QStringLiteral("①高さ（mm）？"));
    EXPECT_EQ(title, QStringLiteral("高さの設定"));
    EXPECT_EQ(offered, QString::number(level + 2000));
    EXPECT_EQ(form->cmdStep, 12);
    EXPECT_EQ(form->GuideText(10), QStringLiteral("②を指定してください"));
    clickAnswering(4000, 0, QString::number(level + 3000));
    EXPECT_EQ(prompt, QStringLiteral("②高さ（mm）？"));
    clickAnswering(0, 4000, QString::number(level + 1000));
    EXPECT_EQ(prompt, QStringLiteral("③高さ（mm）？"));
    EXPECT_EQ(form->cmdStep, 0);

    for (const auto& [p, h] : {std::pair{PlanPoint{0, 0}, 3000}, std::pair{PlanPoint{4000, 0}, 3000},
                               std::pair{PlanPoint{0, 4000}, 1000}, std::pair{PlanPoint{4000, 4000}, 1000},
                               std::pair{PlanPoint{2000, 2000}, 2000}})
        EXPECT_EQ(CommonETCModule::GetRoofHeightAt(p, plane), level + h) << p.x << ',' << p.y;
    // The record follows its new plane: base height at the base point, the
    // slope, and the level line 1000 mm from the base point.
    const YanePlaneRec& r = gYaneRec[gDrawNode[plane].RecIndex];
    EXPECT_EQ(r.EaveStart, (PlanPoint{0, 0}));
    EXPECT_EQ(r.BaseHeight, 3000);
    EXPECT_NEAR(r.Pitch, 0.5, 1e-6);
    EXPECT_EQ(r.EaveEnd, (PlanPoint{-1000, 0}));
    YanePlaneRec again = r;
    YaneModule::MakeYanePlanePoints(again, plane, gDrawNode[plane].PointCount);
    EXPECT_NEAR(CommonETCModule::PlaneHeightAt(again.PlaneA, again.PlaneB, again.PlaneC, again.PlaneD, {4000, 4000}),
                1000, 2);

    // Off the corners the roof height at the grid point is offered; closing
    // the question ends the input and changes nothing.
    ASSERT_TRUE(popupPick(2000, 2000, QStringLiteral("３点高さ指定")));
    clickAnswering(1820, 2730, QString());
    ASSERT_TRUE(asked);
    EXPECT_EQ(offered, QString::number(level + 3000 - 2730 / 2));
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_EQ(CommonETCModule::GetRoofHeightAt({0, 4000}, plane), level + 1000);

    // Three points over one line of the plan make no roof: a beep, the roof stays.
    ASSERT_TRUE(popupPick(2000, 2000, QStringLiteral("３点高さ指定")));
    const int before = beeps();
    clickAnswering(0, 0, QStringLiteral("100"));
    clickAnswering(4000, 0, QStringLiteral("200"));
    clickAnswering(1820, 0, QStringLiteral("300"));
    EXPECT_EQ(beeps(), before + 1);
    EXPECT_EQ(CommonETCModule::GetRoofHeightAt({0, 0}, plane), level + 3000);
    // Ending the roof selection commits the palette: the tilt stays.
    form->cmdSelect();
    EXPECT_NEAR(CommonETCModule::GetRoofHeightAt({4000, 4000}, plane), level + 1000, 2);
}

TEST_F(PointHeightTest, TheLowerHeightOfTwoPointsIsTheRoofOverThemOrTheFloor)
{
    roofPlane();
    struct Case {
        PlanPoint a, b;
        int32_t want;
    };
    const Case cases[] = {
        {{1000, 1000}, {3000, 3000}, level + 2000},   // both under the flat roof
        {{1000, 1000}, {9000, 9000}, level},          // one off the roof: the floor
        {{9000, 9000}, {9500, 9000}, level},
    };
    for (const Case& c : cases) {
        int32_t h = -1;
        form->GetLowerHeightAt(c.a, c.b, 1, h);
        EXPECT_EQ(h, c.want) << c.a.x << ',' << c.a.y << ' ' << c.b.x << ',' << c.b.y;
    }
}

TEST_F(PointHeightTest, ThreePointsFromTheExteriorPopupGiveTheSiteObjectItsPlaneAndThePaletteHeights)
{
    const int16_t site = add(11, ObjKind::Site, 0, {{0, 0}, {4000, 0}, {4000, 4000}, {0, 4000}});
    gDrawNode[site].RecIndex = FileIOModule::AllocSiteRec(site);
    gSiteRec[gDrawNode[site].RecIndex].Height = 100;
    gSiteRec[gDrawNode[site].RecIndex].BaseHeight = -100;
    form->CmdGaikouInput();
    GaikouSelectForm* palette = GaikouSelectForm::existing();
    ASSERT_NE(palette, nullptr);
    clickTool(*palette->Toolbar1, QStringLiteral("kSelect"));
    ASSERT_EQ(form->curCmd, 33);
    click(2000, 2000);
    ASSERT_EQ(SelectedNodesOf(11), std::vector<int16_t>{site});
    ASSERT_TRUE(popupPick(2000, 2000, QStringLiteral("３点高さ指定")));
    EXPECT_EQ(form->cmdStep, 11);
    EXPECT_EQ(form->GuideText(33), QStringLiteral("①を指定してください"));
    palette->Text2->setText(QStringLiteral("150"));
    palette->Text1->setText(QStringLiteral("50"));
    clickAnswering(0, 0, QStringLiteral("0"));
    // The site has no plane yet: its top is offered.
    EXPECT_EQ(offered, QStringLiteral("0"));
    clickAnswering(4000, 0, QStringLiteral("400"));
    clickAnswering(0, 4000, QStringLiteral("0"));
    EXPECT_EQ(form->cmdStep, 0);
    const SiteRec& r = gSiteRec[gDrawNode[site].RecIndex];
    EXPECT_EQ(r.Height, 150);
    EXPECT_EQ(r.BaseHeight, -100);
    ASSERT_NE(r.PlaneB, 0);
    for (const auto& [p, h] : {std::pair{PlanPoint{0, 0}, 0.0}, std::pair{PlanPoint{4000, 4000}, 400.0},
                               std::pair{PlanPoint{2000, 1000}, 200.0}})
        EXPECT_NEAR(CommonETCModule::PlaneHeightAt(r.PlaneA, r.PlaneB, r.PlaneC, r.PlaneD, p), h, 1e-6) << p.x << ',' << p.y;
    // Nothing selected: the item is off.
    click(4800, 4800);
    click(4800, 4800);
    ASSERT_TRUE(SelectedNodesOf(11).empty());
    EXPECT_FALSE(popupPick(4800, 4800, QStringLiteral("３点高さ指定")));
}

TEST_F(PointHeightTest, CeilingHeightsAreAskedFromTheRoomThenThePlaneAndThePlaneIsStored)
{
    const int16_t room = add(1, ObjKind::Room, 0, {{0, 0}, {4000, 0}, {4000, 4000}, {0, 4000}});
    const int16_t rec = FileIOModule::AllocRoomRec(room);
    gDrawNode[room].RecIndex = rec;
    gRoomRec[rec].WallHeight = 2400;
    ASSERT_GE(gTenjyouPolys.ubound(), rec);
    PointArray sq;
    sq.redim(3);
    sq[0] = {0, 0};
    sq[1] = {4000, 0};
    sq[2] = {4000, 4000};
    sq[3] = {0, 4000};
    TenjyouList& l = gTenjyouPolys[rec];
    l.Count = 1;
    l.Polys.redim(1);
    l.Polys[0].Points = sq;
    l.Polys[0].PointCount = 4;
    form->editNode = room;
    form->CmdEditTenjyou();
    ASSERT_EQ(form->curCmd, 68);
    click(2000, 2000);
    ASSERT_EQ(gSelectChain[15].Count, 1);
    // A polygon without a plane yet: the room's wall height is offered.
    ASSERT_TRUE(popupPick(2000, 2000, QStringLiteral("３点高さ指定")));
    EXPECT_EQ(form->cmdStep, 11);
    clickAnswering(0, 0, QStringLiteral("2400"));
    EXPECT_EQ(prompt, QStringLiteral("①高さ（mm）？"));
    EXPECT_EQ(offered, QStringLiteral("2400"));
    clickAnswering(4000, 0, QStringLiteral("2400"));
    ui->calls.clear();
    clickAnswering(0, 4000, QStringLiteral("2100"));
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());
    for (const auto& [p, h] : {std::pair{PlanPoint{0, 0}, 2400}, std::pair{PlanPoint{4000, 4000}, 2100},
                               std::pair{PlanPoint{2000, 2000}, 2250}})
        EXPECT_EQ(NaikanModule::PlaneHeightAt(p, rec, 0), h) << p.x << ',' << p.y;
    EXPECT_EQ(l.Polys[0].PointCount, 4);
    // Now the plane's height at the point is offered.
    ASSERT_TRUE(popupPick(2000, 2000, QStringLiteral("３点高さ指定")));
    clickAnswering(4000, 4000, QString());
    EXPECT_EQ(offered, QStringLiteral("2100"));
}
