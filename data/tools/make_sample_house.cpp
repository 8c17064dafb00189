// Makes the sample house "サンプルプラン.qsz" that the launcher copies into
// the user's drawings at the first run: a two-storey wooden house drawn
// through the plan window as a user draws it (room palette kinds, fittings
// from the fitting palette, the stair pattern, fixtures from the fixture
// palette, roof items from the roof palette, site boxes from the exterior
// palette) on a private copy of the data folder, its areas taken into the
// design outline, then saved. It is furnished (kitchen, table, sofas, beds,
// fridge, ceiling lights) and its site fenced.
//
// The estimate rows of the rooms get their quantities from their formulas,
// evaluated on the rooms, so the per-room estimate of the sample is filled.
//
// usage: make_sample_house DATA_FOLDER OUT.qsz
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include "app/app_globals.h"
#include "app/palettes/gaikou_palette.h"
#include "app/palettes/kabe_palette.h"
#include "app/palettes/kiso_palette.h"
#include "app/palettes/pattern_palette.h"
#include "app/palettes/room_palette.h"
#include "app/plan_services.h"
#include "app/start_module.h"
#include "app/vozur_form.h"
#include "elements/fittings/tategu_module.h"
#include "elements/fittings/tategu_select_form.h"
#include "elements/fixtures/bihin_select_form.h"
#include "estimate/formula/sekisan_module.h"
#include "estimate/outline/sekkei_gaiyo_form.h"
#include "plan/model/design_outline.h"
#include "plan/model/file_io.h"
#include "plan/model/grid_table.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/room_quantities.h"
#include "plan/model/sheet_rows.h"
#include "plan/model/undo.h"
#include "platform/draw/picturebox.h"
#include "platform/io/ini.h"
#include "platform/sys/database.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "program/change_stamps.h"
#include "program/program_globals.h"

namespace {

constexpr int32_t M = 910;   // the module: every point lies on its grid

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "make_sample_house: %s\n", qPrintable(what));
    std::exit(1);
}

void check(bool ok, const QString& what)
{
    if (!ok)
        fail(what);
}

// The data folder copied without the build system's files: the program
// writes its preferences and the estimate rows into it.
void copyDataFolder(const QString& from, const QString& to)
{
    const QDir source(from);
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = source.relativeFilePath(path);
        const QString top = relative.section(QLatin1Char('/'), 0, 0);
        if (top == QLatin1String("CMakeFiles") || top.endsWith(QLatin1String("_autogen"))
            || top == QLatin1String("cmake_install.cmake") || top == QLatin1String("Makefile")
            || top.compare(QLatin1String("Preference.ini"), Qt::CaseInsensitive) == 0)
            continue;
        const QString target = to + QLatin1Char('/') + relative;
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            check(QFile::copy(path, target), QStringLiteral("cannot copy ") + path);
    }
}

class Drafter {
public:
    explicit Drafter(VozurForm& f) : f_(f) {}

    // ---- the mouse on the canvas, at plan points -----------------------------------------
    void send(QEvent::Type type, PlanPoint p, Qt::MouseButton b, Qt::MouseButtons held)
    {
        const QPointF px = f_.mainCanvas->toPixel(p.x, p.y);
        const QPoint at(qRound(px.x()), qRound(px.y()));
        QMouseEvent e(type, QPointF(at), QPointF(f_.mainCanvas->mapToGlobal(at)), b, held, Qt::NoModifier);
        QApplication::sendEvent(f_.mainCanvas, &e);
    }
    void move(PlanPoint p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
    void click(PlanPoint p)
    {
        move(p);
        send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    static PlanPoint at(double x, double y) { return {int32_t(x * M), int32_t(y * M)}; }

    void storey(int16_t k)
    {
        f_.CancelCommand(-1);
        f_.mnu(QStringLiteral("mnuInput%1Kai").arg(k)).trigger();
        check(f_.curKai == k, QStringLiteral("storey %1 not chosen").arg(k));
    }

    // ---- rooms: the kind from the room palette, then the outline --------------------------
    void chooseRoomKind(const QString& name)
    {
        RoomSelectForm* p = RoomSelectForm::existing();
        check(p != nullptr, QStringLiteral("no room palette"));
        for (int i = 0; i < p->List1->ListCount(); ++i)
            if (p->List1->List(i) == name) {
                p->List1->setListIndex(i);
                return;
            }
        fail(QStringLiteral("no room kind ") + name);
    }
    int16_t newestOn(int16_t list) const { return Drawlinks[list].First; }
    int16_t roomBox(const QString& kind, double x1, double y1, double x2, double y2)
    {
        f_.CmdInputRoomBox();
        chooseRoomKind(kind);
        click(at(x1, y1));
        click(at(x2, y2));
        const int16_t n = newestOn(f_.curKai);
        check(n >= 0 && IsKindOf(gDrawNode[n], ObjKind::Room), QStringLiteral("room ") + kind + QStringLiteral(" not made"));
        return n;
    }
    int16_t roomPolygon(const QString& kind, const std::vector<std::pair<double, double>>& corners)
    {
        f_.CmdInputRoomPolygon();
        chooseRoomKind(kind);
        for (const auto& [x, y] : corners)
            click(at(x, y));
        click(at(corners.front().first, corners.front().second));
        const int16_t n = newestOn(f_.curKai);
        check(n >= 0 && IsKindOf(gDrawNode[n], ObjKind::Room), QStringLiteral("room ") + kind + QStringLiteral(" not made"));
        return n;
    }

    // ---- fittings: the kind, panels, size and mount height from the palette, one
    //      click on the room edge at its width, one click for the side it opens to -----------
    struct Fitting {
        int16_t kind;      // palette kind button
        int16_t panels;    // variant
        int16_t width;
        int16_t height;
        int16_t top;       // mount height of the head
        bool metal;        // aluminium, else wooden
        bool hisashi = false;   // a small canopy over it
        bool kousi = false;     // a window grille
        bool amado = false;     // storm shutters
    };
    void fitting(const Fitting& t, PlanPoint onEdge, PlanPoint side)
    {
        if (f_.curCmd != 5)
            f_.CmdInputTategu();
        ::TateguSelectForm& p = ::TateguSelectForm::instance();
        // The kind, variant and material buttons as a user presses them.
        p.Toolbar1->clickButton(p.Toolbar1->Buttons(t.kind + 1));
        p.Toolbar2->clickButton(p.Toolbar2->Buttons(t.panels));
        p.Toolbar3->clickButton(p.Toolbar3->Buttons(t.metal ? 1 : 2));
        p.SetHight(t.height);
        p.SetUwaba(t.top);
        p.SetHisashi(t.hisashi);
        p.SetKousi(t.kousi);
        p.SetAmado(t.amado, false);
        TateguHost().SetTateguInputMode(0);
        TateguHost().SetCurTateguWidth(t.width);
        const int16_t before = Drawlinks[f_.GetTateguType()].Count;
        click(onEdge);
        click(side);
        check(Drawlinks[f_.GetTateguType()].Count == before + 1,
              QStringLiteral("fitting kind %1 at (%2, %3) not made").arg(t.kind).arg(onEdge.x).arg(onEdge.y));
        // Every fitting is one of the fitting master's sizes.
        const TateguRec& made = gTateguRec[gDrawNode[Drawlinks[f_.GetTateguType()].First].RecIndex];
        check(made.SheetId > 0, QStringLiteral("fitting kind %1 (%2 x %3, type %4) has no estimate sheet")
                                    .arg(t.kind).arg(made.Width).arg(made.Height)
                                    .arg(CommonVozurModule::GetTateguInfo(made)));
    }
    // A window in the middle of an outer edge; the pointer goes outside.
    void window(const Fitting& t, double x1, double y1, double x2, double y2, int outX, int outY)
    {
        const PlanPoint mid{int32_t((x1 + x2) / 2 * M), int32_t((y1 + y2) / 2 * M)};
        fitting(t, mid, {mid.x + outX * 400, mid.y + outY * 400});
    }

    // ---- fixtures: the catalogue item from the palette, then its reference line -----------
    void fixture(int16_t code, PlanPoint a, PlanPoint b)
    {
        f_.cmdInputBihin(0);
        ::BihinSelectForm* p = ::BihinSelectForm::existing();
        check(p != nullptr, QStringLiteral("no fixture palette"));
        p->SetBihin(code, -1);
        f_.cmdInputBihin(0);
        const int16_t before = Drawlinks[f_.GetRoomType()].Count;
        click(a);
        click(b);
        check(Drawlinks[f_.GetRoomType()].Count > before, QStringLiteral("fixture %1 not made").arg(code));
        f_.CancelCommand(-1);
    }

    // ---- roof items: the palette's command, a click on the roof plane --------------------
    void roofItem(void (VozurForm::*command)(), PlanPoint p, int16_t kind)
    {
        (f_.*command)();
        click(p);
        f_.CancelCommand(-1);
        const int16_t n = Drawlinks[12].First;
        check(n >= 0 && IsKindOf(gDrawNode[n], kind), QStringLiteral("roof item %1 not made").arg(kind));
    }

    // ---- site objects: ground level and height in the palette, then a box -----------------
    void siteBox(int ground, int height, double x1, double y1, double x2, double y2)
    {
        f_.CmdGaikouInput();
        GaikouSelectForm* p = GaikouSelectForm::existing();
        check(p != nullptr, QStringLiteral("no exterior palette"));
        p->Text1->setText(QString::number(ground));
        p->Text2->setText(QString::number(height));
        if (f_.curCmd != 45)
            p->Toolbar1->clickButton(p->Toolbar1->Buttons(QStringLiteral("kBox")));
        check(f_.curCmd == 45, QStringLiteral("no site box input (command %1)").arg(f_.curCmd));
        const int16_t before = Drawlinks[11].Count;
        click(at(x1, y1));
        click(at(x2, y2));
        check(Drawlinks[11].Count == before + 1, QStringLiteral("site box not made"));
    }

    VozurForm& f_;
};

// Catalogue fixtures (bihin.ini codes).
constexpr int16_t kKitchen = 0;      // I型キッチン2550
constexpr int16_t kTable4 = 3;       // テーブル4人
constexpr int16_t kToilet = 5;       // 洋便器
constexpr int16_t kBath1600 = 8;     // 浴槽1600
constexpr int16_t kShoeBox = 12;     // 下駄箱
constexpr int16_t kWashbowl = 13;    // 洗面台
constexpr int16_t kWasher = 14;      // 洗濯機
constexpr int16_t kSingleBed = 9;    // シングルベッド
constexpr int16_t kDoubleBed = 10;   // ダブルベッド
constexpr int16_t kSofas = 11;       // 応接セット
constexpr int16_t kFridge = 15;      // 冷蔵庫
constexpr int16_t kCeilingLight = 17; // シーリングライト

// Quantities of the room rows from their formulas, on the rooms as drawn.
void fillRoomQuantities()
{
    platform::Database& db = gSheetDB;
    const platform::QueryResult rows = db.exec(QStringLiteral(
        "SELECT \"積算ID\", \"シートNo\", \"計算式\" FROM \"物件シート\" WHERE \"種別\" = 2 ORDER BY \"積算ID\""));
    check(rows.ok, QStringLiteral("estimate rows: ") + rows.error);
    for (const QVariantList& r : rows.rows) {
        const int16_t node = int16_t(r.value(1).toInt());
        CommonVozurModule::UpdateRoomSheetData(node);
        const float q = SekisanModule::EvalFormulaForElement(r.value(2).toString(), node);
        // Two decimals, as the estimate prints them.
        const double rounded = std::round(double(q) * 100.0) / 100.0;
        check(db.execute(QStringLiteral("UPDATE \"物件シート\" SET \"積算数量\" = ? WHERE \"積算ID\" = ?"),
                         {rounded, r.value(0)}),
              QStringLiteral("quantity: ") + db.lastError());
    }
}

void draw(VozurForm& f)
{
    Drafter d(f);
    using F = Drafter::Fitting;
    // Fittings of the fitting list, at sizes the fitting master holds.
    const F sash2{0, 2, 1820, 1370, 2000, true, true, false, true};       // 引違いサッシ二枚
    const F sash2low{0, 2, 1820, 1170, 2000, true, true, false, true};
    const F sash1{0, 1, 910, 970, 2000, true, true};                       // 引違いサッシ一枚
    const F sash1small{0, 1, 910, 570, 2000, true, false, true};
    const F shoji2{1, 2, 1820, 1170, 2000, true, true, false, true};      // 障子付引き違い窓二枚
    const F entrance{5, 1, 780, 2330, 2330, true, true};                  // 玄関ドア片開き
    const F door{6, 1, 780, 2000, 2000, false};                           // 片開きドア（木製）
    const F sliding2{8, 2, 1820, 2000, 2000, false};                      // 引違い戸二枚（木製）
    const F folding{9, 1, 910, 2000, 2000, false};                        // 折戸一枚（木製）
    const F small{13, 1, 640, 900, 2000, true, false, true};              // 開き窓横開き

    // ---- 1階: nine rooms in one outline of 9 x 7 modules ---------------------------------
    d.storey(1);
    d.roomBox(QStringLiteral("浴室"), 0, 0, 2, 2);
    d.roomBox(QStringLiteral("洗面所"), 2, 0, 4, 2);
    d.roomBox(QStringLiteral("トイレ"), 4, 0, 5, 2);
    d.roomBox(QStringLiteral("階段"), 5, 0, 6, 3);
    d.roomBox(QStringLiteral("和室"), 6, 0, 9, 3);
    d.roomBox(QStringLiteral("ホール"), 2, 2, 5, 3);
    d.roomBox(QStringLiteral("玄関"), 0, 2, 2, 4);
    d.roomPolygon(QStringLiteral("ＬＤＫ"), {{2, 3}, {9, 3}, {9, 7}, {0, 7}, {0, 4}, {2, 4}});
    f.CancelCommand(-1);

    d.window(sash1small, 0, 0, 2, 0, 0, -1);     // 浴室
    d.window(sash1small, 2, 0, 4, 0, 0, -1);     // 洗面所
    d.window(small, 4, 0, 5, 0, 0, -1);           // トイレ
    d.window(small, 5, 0, 6, 0, 0, -1);           // 階段
    d.window(shoji2, 6, 0, 9, 0, 0, -1);         // 和室
    d.window(shoji2, 9, 0, 9, 3, 1, 0);
    d.window(sash1, 0, 0, 0, 2, -1, 0);          // 浴室, west
    d.window(sash2, 2, 7, 5, 7, 0, 1);           // ＬＤＫ
    d.window(sash2, 5, 7, 8, 7, 0, 1);
    d.window(sash2low, 9, 3, 9, 7, 1, 0);
    d.window(sash1, 0, 4, 0, 7, -1, 0);
    d.fitting(entrance, Drafter::at(0, 3), Drafter::at(-0.5, 3.2));   // 玄関
    // Doors between rooms, opening into the room on the pointer's side.
    d.fitting(folding, Drafter::at(2, 1), Drafter::at(2.4, 1.2));      // 浴室 - 洗面所
    d.fitting(door, Drafter::at(3, 2), Drafter::at(3.2, 1.6));         // ホール - 洗面所
    d.fitting(door, Drafter::at(4.5, 2), Drafter::at(4.6, 1.6));       // ホール - トイレ
    d.fitting(door, Drafter::at(3.5, 3), Drafter::at(3.7, 3.4));       // ホール - ＬＤＫ
    d.fitting(door, Drafter::at(2, 2.5), Drafter::at(2.4, 2.7));       // 玄関 - ホール
    d.fitting(sliding2, Drafter::at(7.5, 3), Drafter::at(7.7, 2.6));   // ＬＤＫ - 和室
    f.CancelCommand(-1);

    // ---- 2階: eight rooms over the same outline -------------------------------------------
    d.storey(2);
    d.roomBox(QStringLiteral("洋室"), 0, 0, 3, 4);
    d.roomBox(QStringLiteral("トイレ"), 3, 0, 4, 2);
    d.roomBox(QStringLiteral("階段"), 5, 0, 6, 3);
    d.roomBox(QStringLiteral("洋室"), 6, 0, 9, 4);
    d.roomPolygon(QStringLiteral("ホール"), {{4, 0}, {5, 0}, {5, 3}, {6, 3}, {6, 5}, {3, 5}, {3, 2}, {4, 2}});
    d.roomBox(QStringLiteral("洋室"), 0, 4, 3, 7);
    d.roomBox(QStringLiteral("収納"), 3, 5, 6, 7);
    d.roomBox(QStringLiteral("洋室"), 6, 4, 9, 7);
    f.CancelCommand(-1);

    d.window(sash2low, 0, 0, 3, 0, 0, -1);
    d.window(sash1, 0, 0, 0, 4, -1, 0);
    d.window(small, 3, 0, 4, 0, 0, -1);
    d.window(small, 4, 0, 5, 0, 0, -1);
    d.window(small, 5, 0, 6, 0, 0, -1);
    d.window(sash2low, 6, 0, 9, 0, 0, -1);
    d.window(sash1, 9, 0, 9, 4, 1, 0);
    d.window(sash2, 0, 7, 3, 7, 0, 1);
    d.window(sash1, 0, 4, 0, 7, -1, 0);
    d.window(sash1small, 3, 7, 6, 7, 0, 1);
    d.window(sash2, 6, 7, 9, 7, 0, 1);
    d.window(sash1, 9, 4, 9, 7, 1, 0);
    d.fitting(door, Drafter::at(3, 2.5), Drafter::at(2.6, 2.7));   // ホール - 洋室
    d.fitting(door, Drafter::at(4, 1), Drafter::at(3.6, 1.2));     // ホール - トイレ
    d.fitting(door, Drafter::at(6, 3.5), Drafter::at(6.4, 3.3));   // ホール - 洋室
    d.fitting(door, Drafter::at(6, 4.5), Drafter::at(6.4, 4.7));   // ホール - 洋室
    d.fitting(door, Drafter::at(2.5, 4), Drafter::at(2.3, 4.4));   // 洋室 - 洋室 (through the hall corner)
    d.fitting(folding, Drafter::at(4.5, 5), Drafter::at(4.7, 5.4)); // ホール - 収納
    f.CancelCommand(-1);

    // ---- the stair, on the 1階 side: its course up the 階段 room's west side -------------
    d.storey(1);
    f.CmdInputKaidanPattern();
    d.click(Drafter::at(5, 3));
    d.click(Drafter::at(5, 0));
    PatternSelectForm* pattern = PatternSelectForm::existing();
    check(pattern != nullptr, QStringLiteral("no stair palette"));
    pattern->Text1->setText(QString::number(M));
    const int16_t stairsBefore = Drawlinks[1].Count;
    pattern->Command1->click();
    check(Drawlinks[1].Count > stairsBefore, QStringLiteral("stair not made"));
    f.CancelCommand(-1);

    // ---- fixtures by their reference lines -------------------------------------------
    d.fixture(kKitchen, Drafter::at(0, 7), Drafter::at(0, 4));
    d.fixture(kTable4, Drafter::at(3, 5), Drafter::at(4, 5));
    d.fixture(kBath1600, Drafter::at(0, 0), Drafter::at(2, 0));
    d.fixture(kWashbowl, Drafter::at(2, 0), Drafter::at(3, 0));
    d.fixture(kWasher, Drafter::at(3, 0), Drafter::at(4, 0));
    d.fixture(kToilet, Drafter::at(4, 0), Drafter::at(5, 0));
    d.fixture(kShoeBox, Drafter::at(0.5, 2), Drafter::at(1.5, 2));
    d.fixture(kFridge, Drafter::at(1, 4), Drafter::at(2, 4));
    d.fixture(kSofas, Drafter::at(9, 4), Drafter::at(9, 6.5));
    // A ceiling light in every room but the stair.
    for (const auto& [x, y] : std::initializer_list<std::pair<double, double>>{
             {0.5, 0.5}, {2.5, 0.5}, {4, 0.5}, {7, 1}, {3, 2}, {0.5, 2.5}, {1, 5}, {6.5, 4.5}})
        d.fixture(kCeilingLight, Drafter::at(x, y), Drafter::at(x + 0.5, y));
    d.storey(2);
    d.fixture(kToilet, Drafter::at(3, 0), Drafter::at(4, 0));
    // Beds with their heads against a wall, clear of the doors.
    d.fixture(kSingleBed, Drafter::at(3, 0.5), Drafter::at(3, 1.5));
    d.fixture(kSingleBed, Drafter::at(6, 1.5), Drafter::at(6, 0.5));
    d.fixture(kDoubleBed, Drafter::at(0, 6.5), Drafter::at(0, 5));
    d.fixture(kSingleBed, Drafter::at(9, 4.5), Drafter::at(9, 6));
    for (const auto& [x, y] : std::initializer_list<std::pair<double, double>>{
             {1, 2.5}, {3, 0.5}, {7, 2.5}, {4, 3.5}, {1, 5}, {7, 5}, {4, 6}})
        d.fixture(kCeilingLight, Drafter::at(x, y), Drafter::at(x + 0.5, y));

    // ---- columns at the room corners and opening ends of both storeys, and the
    //      foundation laid out from the ground-floor rooms ---------------------------------
    for (int16_t k = 1; k <= 2; ++k) {
        d.storey(k);
        f.PressButton(QStringLiteral("kInputKabe"));
        KabeSelectForm* walls = KabeSelectForm::existing();
        check(walls != nullptr, QStringLiteral("no wall palette"));
        walls->Command1->click();
        f.CancelCommand(-1);
    }
    d.storey(1);
    f.PressButton(QStringLiteral("kInputKiso"));
    KisoSelectForm* kiso = KisoSelectForm::existing();
    check(kiso != nullptr, QStringLiteral("no foundation palette"));
    kiso->c.Command1->click();
    f.CancelCommand(-1);

    // ---- the roofs: the roof palette's automatic roof over the 2階, then its items -------
    d.storey(2);
    f.PressButton(QStringLiteral("kInputYane"));
    f.CmdYaneYosemune();
    f.CancelCommand(-1);
    d.roofItem(&VozurForm::CmdDoumaInput, Drafter::at(3, 6.2), ObjKind::Douma);
    d.roofItem(&VozurForm::CmdRoofWindowInput, Drafter::at(6, 0.8), ObjKind::RoofWind);

    // ---- the site: the plot, the approach and the parking, by box; a block fence
    //      round the plot open to the street (west) at the gate and the parking,
    //      gate posts, and planting beds along the garden -------------------------------
    d.storey(1);
    d.siteBox(0, 0, -3, -3, 12, 10);
    d.siteBox(60, 60, -3, 2.5, 0, 3.5);
    d.siteBox(100, 100, -3, 5, 0, 9.5);
    gGridPitch = M / 6.0;   // the fence's blocks are a sixth of a module thick
    const double t = 1.0 / 6;
    d.siteBox(0, 1200, -3, -3, 12, -3 + t);
    d.siteBox(0, 1200, 12 - t, -3 + t, 12, 10 - t);
    d.siteBox(0, 1200, -3, 10 - t, 12, 10);
    d.siteBox(0, 1200, -3, -3 + t, -3 + t, 2.5 - 2 * t);
    d.siteBox(0, 1400, -3, 2.5 - 2 * t, -3 + 2 * t, 2.5);
    d.siteBox(0, 1400, -3, 3.5, -3 + 2 * t, 3.5 + 2 * t);
    d.siteBox(0, 1200, -3, 3.5 + 2 * t, -3 + t, 5);
    d.siteBox(0, 1200, -3, 9.5, -3 + t, 10 - t);
    d.siteBox(0, 300, 1, 8.5, 10.5, 9.5);
    d.siteBox(0, 300, 10.5, -2.5, 11.5, 9.5);
    gGridPitch = M / 2;
    f.CancelCommand(-1);
}

// The design outline's areas, taken as a user takes them: 概要, 図面参照,
// OK. Saved without them, the sample would show 0.00 for every area.
void takeOutlineAreas(VozurForm& f)
{
    bool answered = false;
    std::function<void(int)> answer = [&](int tries) {
        QTimer::singleShot(10, [&, tries] {
            SekkeiGaiyoForm* g = SekkeiGaiyoForm::existing();
            if (!g || !g->isVisible()) {
                check(tries > 0, QStringLiteral("no design outline"));
                answer(tries - 1);
                return;
            }
            g->Command2->click();
            g->Command1(0).click();
            answered = true;
        });
    };
    answer(500);
    f.PressButton(QStringLiteral("kGaiyou"));
    check(answered && SekkeiGaiyoForm::existing() == nullptr, QStringLiteral("the design outline stayed open"));
    check(gGaiyou.Text[8] != QStringLiteral("0.00"), QStringLiteral("no floor area"));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_sample_house DATA_FOLDER OUT.qsz\n");
        return 2;
    }
    QTemporaryDir work;
    check(work.isValid(), QStringLiteral("no temporary folder"));
    // Settings of our own, so the user's never shape the house.
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        qputenv(v, (work.path() + QLatin1Char('/') + QString::fromLatin1(v)).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString dataIn = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString out = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();

    const QString data = work.path() + QStringLiteral("/data");
    copyDataFolder(dataIn, data);
    const QString prog = work.path() + QStringLiteral("/prog");
    QDir().mkpath(prog);
    platform::WritePrivateProfileString(kProgramTitle, QStringLiteral("DATA"), data, prog + QStringLiteral("/heimen.ini"));

    // A message box would wait for a user: it ends the run instead.
    auto ui = std::make_shared<platform::RecordingUiHandler>();
    platform::ScopedUiHandler scoped(ui);
    StartModule::StartOptions opt;
    opt.programFolder = prog;
    opt.singleInstance = false;
    opt.show = true;
    check(StartModule::Main(QString(), opt) == -1, QStringLiteral("the plan window did not start"));
    VozurForm& f = VozurForm::instance();
    f.resize(1600, 1000);
    f.mainCanvas->resize(1400, 900);
    f.ZoomToRect({-2 * M, -2 * M}, {11 * M, 9 * M});
    QCoreApplication::processEvents();

    // A half-module grid: windows centred on the middle of their wall.
    gGridPitch = M / 2;
    f.TateguPosBase(1);
    draw(f);
    fillRoomQuantities();
    takeOutlineAreas(f);

    const QString tmp = out + QStringLiteral(".tmp");
    QFile::remove(tmp);
    check(FileIOModule::WriteDrawingFile(tmp, false) == 0, QStringLiteral("cannot write ") + tmp);
    QFile::remove(out);
    check(QFile::rename(tmp, out), QStringLiteral("cannot write ") + out);
    if (ui->count(platform::RecordingUiHandler::Kind::MsgBox) != 0)
        fail(QStringLiteral("messages: ") + ui->msgBoxPrompts().join(QLatin1Char('|')));
    UndoModule::CommitUndo();
    CommonModule::MarkSaved();
    VozurForm::unload();
    QCoreApplication::processEvents();
    return 0;
}
