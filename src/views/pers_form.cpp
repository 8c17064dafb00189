/*
 * Drives the perspective window: it builds the controls and turns keys, drags, the wheel and bar
 * clicks into camera changes that TDModule draws. Record 0 of PersViewModule holds the last
 * accepted camera: a handler changes the live camera, stores it with SaveCurrentCamera(0) and
 * draws, while RestoreView0 brings the stored one back. mWalkMode and mChoukanMode select the
 * mode, both zero meaning the exterior, and LeaveMode keeps the camera of the mode being left.
 * Switches use -1 for on and 0 for off. mNoDraw holds drawing back from the load until the first
 * activation has laid out the panes.
 */
#include "views/pers_form.h"

#include "textures/back_form.h"

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWheelEvent>

#include "elements/fixtures/fixture_levels.h"
#include "model3d/render/line_views.h"
#include "model3d/render/face_picking.h"
#include "model3d/render/point_lights.h"
#include "model3d/render/render_state.h"
#include "model3d/render/view_settings.h"
#include "model3d/store/model_access.h"
#include "model3d/store/env_map.h"
#include "model3d/store/face_edits.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/face_select.h"
#include "model3d/store/face_visibility.h"
#include "model3d/store/material_categories.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/pers_view_module.h"
#include "model3d/store/render_values.h"
#include "model3d/store/td_class.h"
#include "model3d/store/texture_maps.h"
#include "model3d/store/texture_mipmaps.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "plan/model/user_settings.h"
#include "platform/draw/picturebox.h"
#include "platform/io/folders.h"
#include "platform/io/registry.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"
#include "program/settings_files.h"
#include "textures/face_edit_form.h"
#include "views/view_settei_form.h"


namespace {

constexpr double kPi = 3.1415927;
const QString kTamrix = QStringLiteral("TAMRIX2");
const QString kVozur = QStringLiteral("Vozur");

// A navigation step whose 16-bit value overflows is dropped.
struct StepOverflow {};

// Rounds first and tests the range afterwards: 32767.4 passes as 32767, 32767.6 throws, 2.5 gives
// 2 and 3.5 gives 4. Infinity and NaN throw as well, since converting them to an integer is
// undefined.
int16_t i16(double v)
{
    if (!std::isfinite(v))
        throw StepOverflow{};
    const double r = std::nearbyint(v);   // halves to even in the default rounding mode
    if (r < -32768.0 || r > 32767.0)
        throw StepOverflow{};
    return int16_t(r);
}

// The same rule for 32 bits. Whoever calls i16 or i32 must catch StepOverflow and either put the
// stored camera back or leave the step out.
int32_t i32(double v)
{
    if (!std::isfinite(v))
        throw StepOverflow{};
    const double r = std::nearbyint(v);
    if (r < -2147483648.0 || r > 2147483647.0)
        throw StepOverflow{};
    return int32_t(r);
}

// The remainder keeps the sign: 365 gives 5 and -10 stays -10, it does not become 350. The yaw
// thus lies between -359 and 359 however long the user turns, and fits 16 bits.
int16_t modYaw(int32_t v) { return int16_t(v % 360); }

// Text that vb::CBool refuses by throwing counts as off, so a damaged setting does not stop the
// load.
int16_t truthOf(const QString& s)
{
    try {
        return vb::CBool(s) ? -1 : 0;
    } catch (...) {
        return 0;
    }
}

// What the window object keeps from one opening to the next.
struct Kept {
    int16_t yaw = 0;
    int16_t sunPos = 0;
    int16_t sunFix = 0;
    QString backFile;
    TDViewSettings closingView;
};

// One record for the whole run of the program. OnFormUnload fills it and the constructor reads it,
// so the values outlive the window object.
Kept& kept()
{
    static Kept k;
    return k;
}

bool g3DBusy = false;   // the wheel's re-entry guard

// Where the first walk starts: in the ground-storey room under the model's
// middle (else the largest one), looking along the room's longest free line
// from 600 mm before the wall behind, midway between the sides, so the room
// is seen and not the wall nearest the middle. Nothing when the storey has
// no room.
struct WalkStart {
    int32_t x = 0, y = 0;
    int16_t yaw = 0;
};

// How far a ray from p runs inside the outline before it meets a side.
double freeRun(const DrawNode& room, double px, double py, double dx, double dy)
{
    // Solves p + t * d = a + s * e for each side by cross products. With a unit direction t is the
    // distance itself: from (1000, 1000) in a room from (0, 0) to (4000, 3000), direction (1, 0)
    // meets the side at x = 4000 with t = 3000 and s = 1/3.
    double best = std::numeric_limits<double>::infinity();
    const int16_t n = room.PointCount;
    for (int16_t i = 0; i < n; ++i) {
        const PlanPoint& a = room.Points[i];
        const PlanPoint& b = room.Points[(i + 1) % n];
        const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
        const double den = dx * ey - dy * ex;
        // A side parallel to the ray has no single crossing point and would divide by zero.
        if (den == 0)
            continue;
        const double qx = double(a.x) - px, qy = double(a.y) - py;
        const double t = (qx * ey - qy * ex) / den;   // along the ray
        const double s = (qx * dy - qy * dx) / den;   // along the side
        // The side counts when the crossing lies ahead of p and between the side's ends. The
        // nearest one wins, so an L-shaped room ends the run at its inner corner wall.
        if (t > 0 && s >= 0 && s <= 1)
            best = std::min(best, t);
    }
    // A ray that meets no side gives 0, so the caller does not step by infinity.
    return std::isfinite(best) ? best : 0;
}

std::optional<WalkStart> firstWalkStart(int32_t cx, int32_t cy)
{
    PlanPoint from{cx, cy};
    // The room under the given point wins. The search for the largest one runs only when there is
    // none.
    int16_t room = KaidanModule::FindRoomAt(from, 1, -1, 0);
    if (room < 0) {
        double largest = 0;
        // The storey's objects form a linked list through Next, ended by -1.
        for (int16_t i = Drawlinks[1].First; i != -1; i = gDrawNode[i].Next) {
            const DrawNode& d = gDrawNode[i];
            if (!IsKindOf(d, ObjKind::Room) || d.PointCount < 3)
                continue;
            const PlanPoint label = gRoomRec[d.RecIndex].LabelPos;
            const double area = std::fabs(CommonETCModule::PolygonArea2(d.Points, d.PointCount));
            // The label point becomes the starting point, so it must lie in the very room being
            // measured. A larger room whose label falls elsewhere is passed over, because rays
            // from outside an outline say nothing about it.
            if (area > largest && KaidanModule::FindRoomAt(label, 1, -1, 0) == i) {
                largest = area;
                room = i;
                from = label;
            }
        }
        if (room < 0)
            return std::nullopt;
    }
    const DrawNode& d = gDrawNode[room];
    if (d.PointCount < 3)
        return std::nullopt;
    // Yaw 0 looks along -y, 90 along +x, 180 along +y, 270 along -x.
    static const int dirs[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    double run[4];
    for (int k = 0; k < 4; ++k)
        run[k] = freeRun(d, from.x, from.y, dirs[k][0], dirs[k][1]);
    int best = 0;
    // A tie keeps the earlier direction, since only a strictly longer run replaces it.
    for (int k = 1; k < 4; ++k)
        if (run[k] > run[best])
            best = k;
    // Steps back from the point to 600 before the wall behind, but not forward when that wall is
    // nearer: 2600 behind moves 2000 back, 400 behind leaves the point where it is.
    const double back = std::max(0.0, run[(best + 2) % 4] - 600);
    double x = from.x - dirs[best][0] * back, y = from.y - dirs[best][1] * back;
    // Then midway between the sides.
    const int left = (best + 3) % 4, right = (best + 1) % 4;
    // Half the difference of the two side runs centres the point: 3000 to the right and 1000 to
    // the left move it 1000 to the right, 2000 from either side. The runs are measured anew
    // because the room may be wider or narrower at the point moved back.
    const double side = (freeRun(d, x, y, dirs[right][0], dirs[right][1]) - freeRun(d, x, y, dirs[left][0], dirs[left][1])) / 2;
    x += dirs[right][0] * side;
    y += dirs[right][1] * side;
    WalkStart w;
    w.x = int32_t(std::lround(x));
    w.y = int32_t(std::lround(y));
    // The row number in dirs times 90 is the yaw, so the order of that table must stay as it is.
    w.yaw = int16_t(best * 90);
    return w;
}

} // namespace

// ---- design -------------------------------------------------------------------

namespace {

// The key doubles as the caption, so a button shows text until showPicture finds a picture for it.
// Tips are dealt out in the order of the keys and may be fewer than they are.
platform::Toolbar* makeBar(QWidget* parent, std::initializer_list<const char*> keys,
                           std::initializer_list<const char*> tips = {}, int style = platform::tbrCheck,
                           Qt::Orientation o = Qt::Horizontal)
{
    auto* bar = new platform::Toolbar(parent, o);
    auto tip = tips.begin();
    for (const char* k : keys) {
        platform::ToolbarButton& b = bar->AddButton(QString::fromUtf8(k), QString::fromUtf8(k), style);
        if (tip != tips.end())
            b.setToolTipText(QString::fromUtf8(*tip++));
    }
    return bar;
}

// One PNG per key in the program folder's "toolbar/pers" folder; a key
// without a file shows none.
void loadPictures(platform::ImageList* list, std::initializer_list<const char*> keys)
{
    // Emptied first, as LoadBarPictures may fill the same list again.
    list->Clear();
    const QString folder = platform::programFolder() + QStringLiteral("/toolbar/pers/");
    for (const char* k : keys) {
        QPixmap pm;
        if (pm.load(folder + QString::fromLatin1(k) + QStringLiteral(".png")))
            list->Add(pm, QString::fromLatin1(k));
    }
}

// A button with a picture shows the picture alone; without one it keeps its text.
void showPicture(platform::Toolbar* bar, const char* key, const char* picture = nullptr)
{
    // picture names the image where it differs from the key: the plan bars' "ZoomIn" button takes
    // the image "zoomin".
    const QString name = QString::fromLatin1(picture ? picture : key);
    if (!bar->imageList() || !bar->imageList()->findPicture(name))
        return;
    platform::ToolbarButton& b = bar->Buttons(QString::fromLatin1(key));
    b.setImage(name);
    b.setCaption({});
}

} // namespace

// Builds and wires the controls and takes over the kept values. The view target, the camera and
// the settings wait for OnFormLoad, the pane sizes for OnFormActivate.
PersForm::PersForm()
{
    setCaption(QStringLiteral("パース"));
    setKeyPreview(true);
    resize(664, 447);
    setFocusPolicy(Qt::StrongFocus);

    SSPanel3 = new platform::SSPanel(this);
    SSPanel3->setGeometry(0, 0, 664, 40);
    SSPanel3->hide();
    Frame10 = new platform::Frame(SSPanel3);
    Frame10->setBorderStyle(0);
    Frame10->setGeometry(0, 0, 330, 40);
    Toolbar7 = makeBar(Frame10, {"mipmap", "aa", "nowire", "light", "night", "edge", "gaikan", "naikan", "choukan"},
                       {"ミップマップ", "アンチエイリアス", "ワイヤーなし", "ライト", "夜", "輪郭", "外観", "内観", "鳥瞰"});
    // The three mode keys are check buttons like the switches beside them, not a button group. The
    // tag sets them apart, and PressToolbar7Mode keeps just one of them pressed.
    for (const char* k : {"gaikan", "naikan", "choukan"})
        Toolbar7->Buttons(QString::fromUtf8(k)).Tag = QStringLiteral("mode");
    Toolbar7->setGeometry(0, 0, 330, 40);
    // The three sub-bars share one place to the right of Frame10: 0 for the exterior, 1 for the
    // interior, 2 for the bird's-eye view. ShowSubBar shows one and hides the others.
    for (int i = 0; i < 3; ++i) {
        Frame11[i] = new platform::Frame(SSPanel3);
        Frame11[i]->setBorderStyle(0);
        Frame11[i]->setGeometry(330, 0, 330, 40);
    }
    Toolbar8 = makeBar(Frame11[0], {"kage", "chihyou", "mune"}, {"影描画", "地表", "棟"});
    Toolbar9 = makeBar(Frame11[1], {"heimen"}, {"平面"});
    for (const char* k : {"1F", "2F", "3F"})
        Toolbar9->AddButton(QString::fromLatin1(k), QString::fromLatin1(k), platform::tbrButtonGroup);
    Toolbar9->AddButton(QStringLiteral("sep"), {}, platform::tbrSeparator);
    for (const char* k : {"fit", "zoomin", "zoomout"})
        Toolbar9->AddButton(QString::fromLatin1(k), QString::fromLatin1(k), platform::tbrDefault);
    Toolbar9->Buttons(QStringLiteral("1F")).setValue(platform::tbrPressed);
    Toolbar10 = makeBar(Frame11[2], {"1F", "2F", "3F"});
    Toolbar10->setGeometry(0, 0, 100, 40);
    Toolbar11 = makeBar(Frame11[2], {"1F", "2F", "3F"});
    Toolbar11->setGeometry(104, 0, 100, 40);
    // 屋根の指定 says what it does on the bar, its roof ribbons under it
    // name their storeys; the storey ribbons are not shown.
    SSCheck2 = new platform::SSCheck(Frame11[2], QStringLiteral("屋根の指定"));
    SSCheck2->setToolTipText(QStringLiteral("屋根の指定"));
    SSCheck2->setGeometry(208, 1, 122, 19);
    const char* roofTips[6] = {"１階", "２階", "３階", "１階屋根", "２階屋根", "３階屋根"};
    const char* roofCaptions[6] = {"1階", "2階", "3階", "1階", "2階", "3階"};
    for (int i = 0; i < 6; ++i) {
        SSRibbon9[i] = new platform::SSRibbon(Frame11[2], QString::fromUtf8(roofCaptions[i]));
        SSRibbon9[i]->setToolTipText(QString::fromUtf8(roofTips[i]));
        // Ribbons 0 to 2 and 3 to 5 lie on the same three places, 208, 248 and 288. This works
        // because the first three stay hidden.
        SSRibbon9[i]->setGeometry(208 + 40 * (i % 3), 20, 40, 19);
        SSRibbon9[i]->setIndex(i);
        SSRibbon9[i]->setVisible(i >= 3);
    }

    SSSplitter1 = new platform::SSSplitter(this);
    SSSplitter1->hide();
    Frame6 = new platform::Frame(this);
    Frame6->setBorderStyle(0);
    Toolbar4 = makeBar(Frame6, {"kDelete", "kUp", "kDown", "kCamera"}, {"削除", "上へ", "下へ", "カメラ"},
                       platform::tbrDefault);
    Picture5 = new platform::PictureBox(this);
    Picture5->setScaleMode(3);
    VScroll1 = new platform::VScrollBar(Picture5);
    Picture6 = new platform::PictureBox(Picture5);
    Picture6->setScaleMode(3);
    Picture6->setAutoRedraw(true);
    Frame3 = new platform::Frame(this);
    Frame3->setBorderStyle(0);
    Toolbar1 = makeBar(Frame3, {"kNaikan"}, {}, platform::tbrCheck, Qt::Vertical);
    // The side panel of this toggle steps outside the view modes: kept, not offered.
    Toolbar1->Buttons(QStringLiteral("kNaikan")).setVisible(false);
    {
        const std::pair<const char*, const char*> tools[5] = {{"kYokoKaiten", "横回転と距離"},
                                                              {"kTateKaiten", "上下と平行移動"},
                                                              {"kZoom", "視野角の変更"},
                                                              {"kMapping", "テクスチャの変更"},
                                                              {"kDEBUG", "面の選択"}};
        for (auto [k, tip] : tools)
            Toolbar1->AddButton(QString::fromLatin1(k), QString::fromLatin1(k), platform::tbrButtonGroup)
                .setToolTipText(QString::fromUtf8(tip));
        // Must agree with mTool = 0, which the load sets.
        Toolbar1->Buttons(QStringLiteral("kYokoKaiten")).setValue(platform::tbrPressed);
        const std::pair<const char*, const char*> commands[4] = {{"kDepth", "表示効果の設定"},
                                                                 {"kBMPWrite", "画像ファイルを保存"},
                                                                 {"kVRML", "VRMLファイルで保存"},
                                                                 {"kPrint", "印刷プレビュー"}};
        for (auto [k, tip] : commands)
            Toolbar1->AddButton(QString::fromLatin1(k), QString::fromLatin1(k), platform::tbrDefault)
                .setToolTipText(QString::fromUtf8(tip));
        Toolbar1->AddButton({}, {}, platform::tbrSeparator);
        Toolbar1->AddButton(QStringLiteral("kPovOut"), QStringLiteral("kPovOut"), platform::tbrDefault);
    }
    Picture1 = new platform::PictureBox(this);
    Picture1->setScaleMode(3);
    Picture1->setAutoRedraw(true);
    Picture1->setBackColor(0);
    Picture2 = new platform::PictureBox(Picture1);
    Picture2->setScaleMode(3);
    Picture2->setAutoRedraw(true);
    // The design size, which the load's camera uses until the first layout.
    Picture1->resize(480, 360);
    Picture2->setGeometry(10, 10, 460, 340);
    Picture3 = new platform::PictureBox(this);
    Picture3->hide();
    Picture3->setScaleMode(3);
    Picture4 = new platform::PictureBox(Picture3);
    Picture4->setAutoRedraw(true);
    Picture4->setBackColor(0xFFFFFF);
    VScroll2 = new platform::VScrollBar(Picture3);
    HScroll1 = new platform::HScrollBar(Picture3);
    // Each later pane is placed beside one already there: A left of F, B below A, C right of F, D
    // right of C. The load removes D again and puts Picture1 into F.
    SSSplitter1->AddPane(QStringLiteral("Pane F"));
    SSSplitter1->AddPane(QStringLiteral("Pane A"), QStringLiteral("Pane F"), platform::ssPaneLeft);
    SSSplitter1->AddPane(QStringLiteral("Pane B"), QStringLiteral("Pane A"), platform::ssPaneBottom);
    SSSplitter1->AddPane(QStringLiteral("Pane C"), QStringLiteral("Pane F"), platform::ssPaneRight);
    SSSplitter1->AddPane(QStringLiteral("Pane D"), QStringLiteral("Pane C"), platform::ssPaneRight);
    SSSplitter1->setPaneControl(QStringLiteral("Pane A"), Frame6);
    SSSplitter1->setPaneControl(QStringLiteral("Pane B"), Picture5);
    SSSplitter1->setPaneControl(QStringLiteral("Pane C"), Frame3);

    const char* sizeTips[3] = {"ウインドウを小さくする", "ウインドウを標準サイズにする", "ウインドウを最大化"};
    for (int i = 0; i < 3; ++i) {
        SSRibbon1[i] = new platform::SSRibbon(Frame6);
        SSRibbon1[i]->setToolTipText(QString::fromUtf8(sizeTips[i]));
        SSRibbon1[i]->setGeometry(4 + 20 * i, 50, 18, 18);
        SSRibbon1[i]->setIndex(i);
    }

    WaitPanel = new platform::SSPanel(this);
    WaitPanel->setGeometry(0, 0, 240, 60);
    WaitPanel->hide();
    WaitMsgPanel = new platform::SSPanel(WaitPanel);
    WaitMsgPanel->setGeometry(4, 4, 232, 24);
    WaitBarPanel = new platform::SSPanel(WaitPanel);
    WaitBarPanel->setGeometry(4, 32, 232, 20);

    // Hidden state holders that the visible controls mirror.
    auto* hidden = new QWidget(this);
    hidden->hide();
    Toolbar3 = makeBar(hidden, {"Heimen"}, {"平面図表示"});
    Toolbar3->AddButton({}, {}, platform::tbrSeparator);
    for (auto [k, tip] : {std::pair{"s05F", ""}, {"1F", "１階"}, {"s1F", ""}, {"2F", "２階"}, {"s2F", ""},
                          {"3F", "３階"}, {"s3F", ""}})
        Toolbar3->AddButton(QString::fromLatin1(k), QString::fromLatin1(k), platform::tbrButtonGroup)
            .setToolTipText(QString::fromUtf8(tip));
    Toolbar3->AddButton({}, {}, platform::tbrSeparator);
    for (auto [k, tip] : {std::pair{"FitDisp", "全体表示"}, {"ZoomIn", "拡大表示"}, {"ZoomOut", "縮小表示"}})
        Toolbar3->AddButton(QString::fromLatin1(k), QString::fromLatin1(k), platform::tbrDefault)
            .setToolTipText(QString::fromUtf8(tip));
    Frame1 = new platform::Frame(hidden);
    Frame1->hide();
    Toolbar6 = makeBar(hidden, {"Heimen"});
    Toolbar6->AddButton({}, {}, platform::tbrSeparator);
    for (const char* k : {"s05F", "k1F", "s1F", "k2F", "s2F", "k3F", "s3F"}) {
        platform::ToolbarButton& b = Toolbar6->AddButton(QString::fromLatin1(k), QString::fromLatin1(k), platform::tbrCheck);
        if (k[0] == 's')
            b.setToolTipText(QStringLiteral("スキップフロア"));
    }
    Toolbar6->AddButton(QStringLiteral("spc"), {}, platform::tbrPlaceholder);
    for (const char* k : {"k1R", "k2R", "k3R"})
        Toolbar6->AddButton(QString::fromLatin1(k), QString::fromLatin1(k), platform::tbrCheck);
    Toolbar6->AddButton({}, {}, platform::tbrSeparator);
    for (auto [k, tip] : {std::pair{"FitDisp", "全体図"}, {"ZoomIn", "拡大表示"}, {"ZoomOut", "縮小表示"}})
        Toolbar6->AddButton(QString::fromLatin1(k), QString::fromLatin1(k), platform::tbrDefault)
            .setToolTipText(QString::fromUtf8(tip));
    Toolbar6->Buttons(QStringLiteral("k1F")).setValue(platform::tbrPressed);
    Check1 = new platform::CheckBox(hidden, QStringLiteral("屋根"));
    SSCheck1 = new platform::SSCheck(hidden);
    for (int i = 0; i < 4; ++i) {
        SSRibbon3[i] = new platform::SSRibbon(this);
        SSRibbon3[i]->setIndex(i);
    }
    // The fourth only holds state; the load hides the other three.
    SSRibbon3[3]->hide();
    const char* planTips[7] = {"平面図表示", "１階", "２階", "３階", "全体表示", "拡大表示", "縮小表示"};
    for (int i = 0; i < 7; ++i) {
        SSRibbon8[i] = new platform::SSRibbon(hidden);
        SSRibbon8[i]->setToolTipText(QString::fromUtf8(planTips[i]));
        // Ribbons 1 to 3 stand for the storeys of the same number, which is how NaikanMode and
        // OnPicture6DblClick index them. The shared group lets one of them be pressed at a time.
        if (i >= 1 && i <= 3)
            SSRibbon8[i]->setGroupNumber(1);
        SSRibbon8[i]->setIndex(i);
    }
    const char* switchTips[9] = {"ミップマップ", "ワイヤー無し", "アンチエイリアス", "輪郭", "夜", "ライト", "外観", "内観", "鳥瞰"};
    for (int i = 0; i < 9; ++i) {
        SSRibbon6[i] = new platform::SSRibbon(hidden);
        SSRibbon6[i]->setToolTipText(QString::fromUtf8(switchTips[i]));
        SSRibbon6[i]->setIndex(i);
    }
    const char* exteriorTips[3] = {"影描画", "地表", "棟"};
    for (int i = 0; i < 3; ++i) {
        SSRibbon7[i] = new platform::SSRibbon(hidden);
        SSRibbon7[i]->setToolTipText(QString::fromUtf8(exteriorTips[i]));
        SSRibbon7[i]->setIndex(i);
    }
    SSRibbon4 = new platform::SSRibbon(this);
    SSRibbon5 = new platform::SSRibbon(this);
    TabStrip1 = new platform::TabStrip(this);
    TabStrip1->AddTab(QStringLiteral("gaikan"), QStringLiteral("外観"));
    TabStrip1->AddTab(QStringLiteral("naikan"), QStringLiteral("内観"));
    TabStrip1->AddTab(QStringLiteral("choukan"), QStringLiteral("鳥瞰"));

    mnuPopup = new QMenu(QStringLiteral("Popup"), this);
    mnuCancel = mnuPopup->addAction(QStringLiteral("全選択を解除"));
    mnuPopup->addSeparator();
    mnuEdit = mnuPopup->addAction(QStringLiteral("テクスチャ変更"));
    mnuDelete = mnuPopup->addAction(QStringLiteral("削除"));
    mnuDelete->setVisible(false);

    // Restored from the window object's earlier opening.
    mYaw = kept().yaw;
    mSunPos = kept().sunPos;
    mSunFixMode = kept().sunFix;
    mBackFile = kept().backFile;
    mClosingView = kept().closingView;

    // Events.
    Picture1->onResize = [this] { OnPicture1Resize(); };
    Picture2->onResize = [this] {
        // Picture2 is resized before the load has attached it, and the target may belong to
        // another picture. In both cases the view must not be touched, and an empty size leaves
        // nothing to draw into.
        if (Picture2->width() > 0 && Picture2->height() > 0 && TDModule::GetViewTarget() == Picture2) {
            TDModule::ResizeViewTarget(Picture2);
            Draw3D(-1);
        }
    };
    Picture2->onMouseDown = [this](int b, int s, double x, double y) { OnPicture2MouseDown(b, s, float(x), float(y)); };
    Picture2->onMouseMove = [this](int b, int s, double x, double y) { OnPicture2MouseMove(b, s, float(x), float(y)); };
    Picture2->onMouseUp = [this](int b, int s, double x, double y) { OnPicture2MouseUp(b, s, float(x), float(y)); };
    Picture4->onMouseDown = [this](int b, int s, double x, double y) { OnPicture4MouseDown(b, s, float(x), float(y)); };
    Picture5->onResize = [this] { OnPicture5Resize(); };
    Picture6->onMouseDown = [this](int b, int s, double x, double y) { OnPicture6MouseDown(b, s, float(x), float(y)); };
    Picture6->onClick = [this] { OnPicture6Click(); };
    Picture6->onDblClick = [this] { OnPicture6DblClick(); };
    Check1->Click = [this] { OnCheck1Click(); };
    SSCheck1->Click = [this](int v) { OnSSCheck1Click(v); };
    SSCheck2->Click = [this](int v) { OnSSCheck2Click(v); };
    TabStrip1->Click = [this] { OnTabStrip1Click(); };
    Toolbar1->ButtonClick = [this](platform::ToolbarButton& b) { OnToolbar1ButtonClick(b); };
    Toolbar7->ButtonClick = [this](platform::ToolbarButton& b) { OnToolbar7ButtonClick(b); };
    // A disabled bar means that code is setting its keys, as OnPicture6DblClick does. The storeys
    // are then not worked out anew for each key.
    for (platform::Toolbar* bar : {Toolbar10, Toolbar11})
        bar->ButtonClick = [this, bar](platform::ToolbarButton&) {
            if (bar->isEnabled())
                SetChoukan();
        };
    for (platform::SSRibbon* r : SSRibbon9)
        r->Click = [this](int) {
            if (Frame11[2]->isEnabled())
                SetChoukan();
        };
    BuildPaneControls();
    // The selection changes without the menu knowing, so the entries are enabled or disabled at
    // the moment it opens.
    connect(mnuPopup, &QMenu::aboutToShow, this, [this] {
        const bool any = TDXModule::IsFaceSelected(-1) != 0;
        mnuEdit->setEnabled(any);
        mnuCancel->setEnabled(any);
    });
    // The actions only note the choice. PopupFaceMenu acts on it after the menu has closed, so the
    // editor does not open from inside the menu.
    connect(mnuEdit, &QAction::triggered, this, [this] { mMenuChoice = mnuEdit; });
    connect(mnuCancel, &QAction::triggered, this, [this] { mMenuChoice = mnuCancel; });
}

// ---- bar pictures -------------------------------------------------------------

void PersForm::LoadBarPictures()
{
    // The lists are created once and refilled on later calls.
    if (!ImageList1) {
        ImageList1 = new platform::ImageList(this);
        ImageList7 = new platform::ImageList(this);
        ImageList2 = new platform::ImageList(this);
        BarPictures = new platform::ImageList(this);
    }
    // The bars let go of their lists before loadPictures clears them, so that no button refers to
    // a picture that is gone.
    for (platform::Toolbar* bar : {Toolbar1, Toolbar3, Toolbar4, Toolbar6, Toolbar7, Toolbar8, Toolbar9})
        bar->setImageList(nullptr);

    // The main bar: the side panel toggle keeps its text.
    loadPictures(ImageList1, {"kYokoKaiten", "kTateKaiten", "kZoom", "kMapping", "kDEBUG", "kDepth", "kBMPWrite",
                              "kVRML", "kPrint", "kPovOut"});
    Toolbar1->setImageList(ImageList1);
    for (const char* k : {"kYokoKaiten", "kTateKaiten", "kZoom", "kMapping", "kDEBUG", "kDepth", "kBMPWrite", "kVRML",
                          "kPrint", "kPovOut"})
        showPicture(Toolbar1, k);

    // The interior sub-bar; the storey buttons read best as "1F" to "3F".
    loadPictures(ImageList7, {"heimen", "fit", "zoomin", "zoomout"});
    Toolbar9->setImageList(ImageList7);
    for (const char* k : {"heimen", "fit", "zoomin", "zoomout"})
        showPicture(Toolbar9, k);

    // The hidden plan bars mirror the sub-bar's pictures.
    loadPictures(ImageList2, {"heimen", "fit", "zoomin", "zoomout"});
    // The plan bars use capitalised keys for the same pictures, hence the explicit picture names.
    for (platform::Toolbar* bar : {Toolbar3, Toolbar6}) {
        bar->setImageList(ImageList2);
        showPicture(bar, "Heimen", "heimen");
        showPicture(bar, "FitDisp", "fit");
        showPicture(bar, "ZoomIn", "zoomin");
        showPicture(bar, "ZoomOut", "zoomout");
    }

    const std::initializer_list<const char*> switches = {"mipmap", "aa", "nowire", "light", "night", "edge",
                                                         "gaikan", "naikan", "choukan"};
    const std::initializer_list<const char*> exterior = {"kage", "chihyou", "mune"};
    const std::initializer_list<const char*> film = {"kDelete", "kUp", "kDown", "kCamera"};
    loadPictures(BarPictures, {"mipmap", "aa", "nowire", "light", "night", "edge", "gaikan", "naikan", "choukan",
                               "kage", "chihyou", "mune", "kDelete", "kUp", "kDown", "kCamera"});
    for (auto [bar, keys] : {std::pair{Toolbar7, switches}, {Toolbar8, exterior}, {Toolbar4, film}}) {
        bar->setImageList(BarPictures);
        for (const char* k : keys)
            showPicture(bar, k);
    }
}

// ---- load, activation, layout, close ----------------------------------------

void PersForm::OnFormLoad()
{
    // The settings dialog keeps the user's choices in the user's settings.
    const QString pers = QStringLiteral("Pers");
    // On by default. It gives the right button tilting and turning and the middle button panning
    // in OnPicture2MouseMove; the A key switches it.
    gAbMode = truthOf(GetHeimenSetting(pers, QStringLiteral("abmode"), QStringLiteral("-1")));
    gGaikanEnvMap = GetHeimenSetting(pers, QStringLiteral("GaikanEnvMap"), gDataFolder + QStringLiteral("/envmap-out.jpg"));
    gNaikanEnvMap = GetHeimenSetting(pers, QStringLiteral("NaikanEnvMap"), gDataFolder + QStringLiteral("/envmap-in.jpg"));
    gChoukanEnvMap = GetHeimenSetting(pers, QStringLiteral("ChoukanEnvMap"), gDataFolder + QStringLiteral("/envmap-out.jpg"));

    TDModule::CenterViewOnModel();
    // From here on Draw3D and Render3D return without drawing, until OnFormActivate clears the
    // flag. The mode and size changes below rely on this.
    mNoDraw = -1;
    // The wheel reaches the window through its own event handler; in the
    // debug mode it is left alone.
    mSubclassed = gDebug == 0;

    mFilmIndex = -1;
    // The panes get their sizes at the first activation, once the splitter
    // is shown and has its own size.
    SSSplitter1->hide();
    SSRibbon6[2]->setValue(gTDAntiAlias != 0);

    // The view frame gets its size before the target is attached.
    OnFormResizeLayout();
    TDModule::SetViewTarget(Picture2);
    mTool = 0;
    for (platform::ScrollBar* bar : {static_cast<platform::ScrollBar*>(VScroll2), static_cast<platform::ScrollBar*>(HScroll1)}) {
        bar->setMin(-30000);
        bar->setMax(30000);
    }

    mDepthMode = truthOf(vb::GetSetting(kTamrix, kVozur, QStringLiteral("DepthMode"), QStringLiteral("-1")));
    // Val reads the leading number, so text without one gives 0 and not an error.
    mDepthBegin = int32_t(vb::Val(vb::GetSetting(kTamrix, kVozur, QStringLiteral("DepthBegin"), QStringLiteral("5000"))));
    mDepthDist = int32_t(vb::Val(vb::GetSetting(kTamrix, kVozur, QStringLiteral("DepthDist"), QStringLiteral("5000"))));
    TDModule::SetFogParams(mDepthMode, mDepthBegin, mDepthDist);

    gRitumenBW = 0;
    mSunHeight = 1;
    TDModule::SetLightingEnabled(truthOf(vb::GetSetting(kTamrix, kVozur, QStringLiteral("ShadeMode"), QStringLiteral("-1"))));
    TDModule::SetPerspectiveMode(-1);

    int32_t mn[3] = {0, 0, 0}, mx[3] = {0, 0, 0};
    TDModule::GetModelBounds(mn[0], mn[1], mn[2], mx[0], mx[1], mx[2]);
    // The middle of the model box is worked out in double, since the sum of two 32-bit bounds
    // could overflow.
    TDModule::SetCameraPosition(int32_t(std::nearbyint((double(mn[0]) + mx[0]) / 2)),
                                int32_t(std::nearbyint((double(mn[1]) + mx[1]) / 2)),
                                int32_t(std::nearbyint((double(mn[2]) + mx[2]) / 2)));
    float s = 0;
    for (int k = 0; k < 3; ++k)
        s = std::max(s, float(double(mx[k]) - mn[k]));
    if (!(s > 0))
        s = 100;
    // The largest side of the model box plus a fifth, so that the model does not fill the view to
    // its edge.
    s *= 1.2f;
    if (gTDViewScale != 0) {
        // The distance at which s spans the view: an extent of 10000 gives s = 12000, and with x2
        // = 460 and a scale of 460 the distance is 12000. ChangeViewDistance takes a difference,
        // so the present distance is subtracted.
        const double want = double(s) * gTDViewport.x2 / gTDViewScale;
        TDModule::ChangeViewDistance(int32_t(std::nearbyint(want)) - TDModule::GetViewDistance());
    }
    platform::PictureBox* target = nullptr;
    // Read before the pitch changes below: this record is what the Space key returns to outside
    // the other modes.
    TDModule::GetViewSettings(mInitialView, target);
    // About 1.5708, a quarter turn in radians, so the bird's-eye view starts looking straight
    // down. The pitch is set just to be read into mChoukanView; record 0 gets mInitialView, and
    // RestoreView0 further down puts it back.
    gTDViewPitch = 282.743343 / 180;
    TDModule::GetViewSettings(mChoukanView, target);
    const TDDirection sun = TDModule::GetDirectionSigns(mSunPos, 0);
    mChoukanView.LightVector[0] = sun.x;
    mChoukanView.LightVector[1] = sun.height;
    mChoukanView.LightVector[2] = sun.y;
    PersViewModule::SetPersViewCamera(0, mInitialView);
    mGaikanView = mInitialView;
    centerOnScreen();

    // The background dialog proposes the drawing's background picture.
    const QString back = gTextureTable.ubound() >= 22 ? gTextureTable[22] : QString();
    BackForm::instance().SetName(back);
    const QString chosen = ViewSetteiForm::RestoreBackground();
    // Three sources in order: the choice restored from the settings, the file kept from the last
    // opening, and the drawing's own background.
    if (!chosen.isEmpty())
        mBackFile = gTextFolder + QLatin1Char('/') + chosen;
    if (mBackFile.isEmpty())
        mBackFile = gTextFolder + QLatin1Char('/') + back;

    SSSplitter1->RemovePane(QStringLiteral("Pane D"));
    SSSplitter1->setPaneControl(QStringLiteral("Pane F"), Picture1);
    OnPicture1Resize();
    OnPicture5Resize();

    // Makes the first interior visit choose a starting camera instead of applying a record that
    // was not filled.
    mNaikanValid = false;
    GaikanMode();
    RestoreView0();

    mFloor = 1;
    VScroll1->setRange(0, 845);

    const bool mip = TDMarkModule::IsMipmapOn();
    SSRibbon3[0]->setValue(mip);
    SSRibbon3[1]->setValue(gTDDibMode != 0);
    SSRibbon3[2]->setValue(gTDAntiAlias != 0);
    // gTDNoDrawMune is a negative switch: zero means drawn. The ribbon, the "mune" key and the
    // visibility of mark type 21 are therefore its inverse.
    SSRibbon4->setValue(gTDNoDrawMune == 0);
    SSRibbon5->setValue(gTDGroundOn != 0);
    auto press = [](platform::Toolbar* bar, const char* key, bool on) {
        bar->Buttons(QString::fromUtf8(key)).setValue(on ? platform::tbrPressed : platform::tbrUnpressed);
    };
    press(Toolbar7, "mipmap", mip);
    press(Toolbar7, "nowire", gTDDibMode != 0);
    press(Toolbar7, "aa", gTDAntiAlias != 0);
    press(Toolbar7, "edge", gTDOutlineMode != 0);
    // Night means a low ambient factor. The N key switches between 1.0 and 0.3, and 0.5 separates
    // the two.
    press(Toolbar7, "night", gAmbientFactor < 0.5f);
    press(Toolbar7, "light", gLightCount > 0);
    Toolbar7->Buttons(QStringLiteral("night")).setEnabled(true);
    press(Toolbar8, "chihyou", gTDGroundOn != 0);
    press(Toolbar8, "mune", gTDNoDrawMune == 0);
    TDModule::SetMarkTypeVisible(21, gTDNoDrawMune == 0 ? -1 : 0);

    if (!gSaveFolder.isEmpty()) {
        Toolbar4->hide();
        Toolbar1->Buttons(QStringLiteral("kPrint")).setEnabled(false);
        Toolbar1->Buttons(QStringLiteral("kMapping")).setEnabled(false);
    }

    for (platform::SSRibbon* r : {SSRibbon3[0], SSRibbon3[1], SSRibbon3[2]})
        r->hide();
    SSRibbon4->hide();
    SSRibbon5->hide();
    TabStrip1->hide();
    Frame11[0]->move(Frame10->x() + Frame10->width(), Frame10->y());
    Frame11[0]->show();
    Frame11[1]->hide();
    Frame11[2]->hide();
    Toolbar1->Buttons(QStringLiteral("kVRML")).setToolTipText(QStringLiteral("3次元ファイルで保存"));
    LoadBarPictures();

    mPlanStoreyS = false;
    mChoukanViewSet = false;
    Toolbar10->Buttons(QStringLiteral("1F")).setValue(platform::tbrPressed);
    // Mark type 40 is turned on by the interior mode and type 47 by the bird's-eye mode. The
    // window opens with the exterior, so both start hidden.
    TDModule::SetMarkTypeVisible(40, 0);
    TDModule::SetMarkTypeVisible(47, 0);
}

void PersForm::OnFormResizeLayout()
{
    // Until OnFormActivate shows the panel it takes no height and the splitter starts at the top.
    // The height is held at 0 or more for a window lower than the bar.
    const int top = SSPanel3->isVisible() ? SSPanel3->height() : 0;
    SSPanel3->setGeometry(0, 0, width(), 40);
    SSSplitter1->setGeometry(0, top, width(), std::max(0, height() - top));
}

void PersForm::OnFormActivate()
{
    if (mActivated)
        return;
    // Set before the rest, so that a second activation delivered by the event calls below does not
    // run the set-up twice.
    mActivated = true;
    SSPanel3->show();
    SSSplitter1->show();
    OnFormResizeLayout();
    // Delivers the waiting layout events, so that the splitter has its real size before the panes
    // are measured out.
    QCoreApplication::sendPostedEvents();
    // The lock would hold the pane at its old height, so it is lifted for the change and set again
    // after it.
    SSSplitter1->setLockHeight(QStringLiteral("Pane A"), false);
    // The pane holds the film's bar and, under it, the window size ribbons,
    // which would otherwise lie below the pane under the film.
    const int ribbonTop = platform::twipsToPixels(20) + Toolbar4->sizeHint().height() + 2;
    for (platform::SSRibbon* r : SSRibbon1)
        r->move(r->x(), ribbonTop);
    // Pane sizes are given in twips, the controls' positions in pixels.
    SSSplitter1->setPaneHeight(QStringLiteral("Pane A"), platform::pixelsToTwips(ribbonTop + SSRibbon1[0]->height() + 4));
    SSSplitter1->setLockHeight(QStringLiteral("Pane A"), true);
    SSSplitter1->setPaneWidth(QStringLiteral("Pane A"), platform::pixelsToTwips(112));
    SSSplitter1->setPaneWidth(QStringLiteral("Pane C"), platform::pixelsToTwips(40));
    Toolbar4->move(platform::twipsToPixels(100), platform::twipsToPixels(20));
    Toolbar4->resize(Frame6->width(), Toolbar4->sizeHint().height());
    // From here on a failure leaves the window open and usable.
    try {
        // Delivers the resizes that the pane sizes have caused while mNoDraw still holds drawing
        // back. The first picture is then rendered once, at the final size.
        QCoreApplication::sendPostedEvents();
        OnPicture1Resize();
        mNoDraw = 0;
        PersViewModule::SaveCurrentCamera(0);
        TDModule::RenderView(mYaw, -1);
        mLineDrawn = 0;
        DrawFilm();
        Toolbar7->Buttons(QStringLiteral("gaikan")).setValue(platform::tbrPressed);
    } catch (...) {
    }
}

void PersForm::OnFormResize()
{
    if (!isLoaded())
        return;
    TDModule::RequestRenderAbort();
    // Starts from the stored camera. After the new size has been applied below, it is stored
    // again, so record 0 fits the new view.
    RestoreView0();
    // A resize without mRibbonResize releases the three size ribbons, since none of them describes
    // the window any more. The flag holds for one resize.
    if (!mRibbonResize)
        for (platform::SSRibbon* r : SSRibbon1)
            r->setValue(false);
    mRibbonResize = false;
    OnFormResizeLayout();
    OnPicture1Resize();
    TDModule::ResizeViewTarget(Picture2);
    TDModule::SetPerspectiveMode(-1);
    PersViewModule::SaveCurrentCamera(0);
    // The layout and the resized target must be in place first, as this draws at the new size. In
    // line mode it shows lines at once and the full picture when the size has come to rest.
    Draw3DThenSettle();
    PersViewModule::SaveCurrentCamera(0);
    FilmControl();
}

void PersForm::OnPicture1Resize()
{
    // The picture leaves a margin of 10 on each side, so a frame of 20 or less has no room for it.
    // Picture2 then keeps its last size.
    const int w = Picture1->width(), h = Picture1->height();
    if (w <= 20 || h <= 20)
        return;
    Picture2->setGeometry(10, 10, w - 20, h - 20);
    Toolbar1->resize(Toolbar1->width(), Frame3->height());
}

void PersForm::OnPicture5Resize()
{
    const int w = Picture5->width(), h = Picture5->height();
    const int sw = VScroll1->sizeHint().width();
    VScroll1->setGeometry(std::max(0, w - sw), 0, sw, h);
    Picture6->setGeometry(0, 0, std::max(0, w - sw), h);
}

void PersForm::OnFormQueryUnload(int& cancel, int unloadMode)
{
    (void)unloadMode;
    const platform::ToolbarButton& pov = Toolbar1->Buttons(QStringLiteral("kPovOut"));
    // A "kPovOut" button that is shown but disabled stands for a running POV-Ray, and the window
    // refuses to close.
    if (pov.Visible() && !pov.Enabled()) {
        vb::MsgBox(QStringLiteral("POV-Rayを終了してから閉じてください。"), vb::vbOKOnly);
        cancel = 1;
        return;
    }
    // Hidden first: OnSettle does not render for a hidden picture while the window is going down.
    Picture2->hide();
    // Read before GaikanMode, which stores the exterior camera in record 0 when it leaves another
    // mode.
    mClosingView = PersViewModule::GetPersViewCamera(0);
    GaikanMode();
    TDModule::RequestRenderAbort();
    RestoreView0();
    TDX5Module::AbortLightSetup();
}

void PersForm::OnFormUnload(int& cancel)
{
    (void)cancel;
    // Each value is written on its own and a failure is swallowed, so that one refused write stops
    // neither the other values nor the closing.
    auto save = [](const char* key, int32_t v) {
        try {
            vb::SaveSetting(kTamrix, kVozur, QString::fromLatin1(key), QString::number(v));
        } catch (...) {
        }
    };
    save("DepthMode", mDepthMode);
    save("DepthBegin", mDepthBegin);
    save("DepthDist", mDepthDist);
    save("ShadeMode", TDModule::GetLightingEnabled());
    mSubclassed = false;
    // Picture2 goes away with the window, so the target must not go on pointing to it. A target
    // that belongs to another picture is left alone.
    if (gTDTarget == Picture2)
        TDModule::SetViewTarget(nullptr);
    Kept& k = kept();
    k.yaw = mYaw;
    k.sunPos = mSunPos;
    k.sunFix = mSunFixMode;
    k.backFile = mBackFile;
    k.closingView = mClosingView;
    // The background dialog was loaded for this window only.
    BackForm::unload();
    if (mPovRayMode != 0) {
        mPovRayMode = 0;
        // In this mode closing the window ends the program. The passes repeat because one form's
        // closing may let another go. A pass that unloads nothing ends the loop, so a form that
        // refuses to close cannot keep it running.
        for (;;) {
            int unloaded = 0;
            for (platform::Form* f : platform::loadedForms())
                if (f != this && f->unloadForm())
                    ++unloaded;
            if (unloaded == 0 || platform::loadedForms().size() <= 1)
                break;
        }
        QCoreApplication::quit();
    }
}

// ---- build driver events -----------------------------------------------------

void PersForm::OnG3DBegin()
{
    // BuildInterior connects this and the next two methods to the driver: begin shows the panel,
    // progress fills its bar and done takes it away.
    WaitPanel->move((width() - WaitPanel->width()) / 2, (height() - WaitPanel->height()) / 2);
    WaitMsgPanel->setCaption(QStringLiteral("内観三次元化"));
    WaitBarPanel->setFloodType(1);
    WaitBarPanel->setFloodPercent(0);
    WaitPanel->show();
    WaitPanel->raise();
    WaitPanel->setFocus();
}

void PersForm::OnG3DProgress(int16_t percent)
{
    WaitBarPanel->setFloodPercent(percent);
    // The build runs on the same thread, so the bar is repainted only if events are handled here.
    // BuildInterior has disabled the window, which keeps input out meanwhile.
    QCoreApplication::processEvents();
}

void PersForm::OnG3DDone(bool success)
{
    (void)success;
    WaitPanel->hide();
}

// ---- drawing -----------------------------------------------------------------

void PersForm::Draw3D(int16_t kaiten)
{
    // -1 keeps the present yaw; another value is taken over even while drawing is held back.
    if (kaiten != -1)
        mYaw = kaiten;
    if (mNoDraw != 0)
        return;
    // gTDDibMode chooses between the full picture and the line view. mLineDrawn notes which one is
    // on screen, and OnSettle and the mode and texture handlers decide by it whether a full render
    // is due.
    if (gTDDibMode != 0) {
        TDModule::RenderView(mYaw, -1);
        mLineDrawn = 0;
    } else {
        TDModule::DrawLineView(mYaw, 0);
        mLineDrawn = -1;
    }
}

void PersForm::Render3D()
{
    if (mNoDraw != 0)
        return;
    TDModule::RenderView(mYaw, -1);
    mLineDrawn = 0;
}

void PersForm::Draw3DThenSettle()
{
    Draw3D(-1);
    // Nothing is left to settle when the full picture is already there or nothing was drawn.
    if (mLineDrawn == 0 || mNoDraw != 0)
        return;
    if (!mSettleTimer) {
        mSettleTimer = new QTimer(this);
        mSettleTimer->setSingleShot(true);
        // Long enough to let a resize drag finish, short enough to feel immediate.
        mSettleTimer->setInterval(200);
        QObject::connect(mSettleTimer, &QTimer::timeout, this, [this] { OnSettle(); });
    }
    // Starting a running timer begins its 200 ms anew. During a resize drag the full render
    // therefore comes 200 ms after the last step, not once per step.
    mSettleTimer->start();
}

void PersForm::OnSettle()
{
    // A drag renders on the release of the button, so the timer leaves it alone. By now the
    // picture may also have been completed, or the window hidden.
    if (mLineDrawn == 0 || mDragging != 0 || !isVisible() || !Picture2->isVisible())
        return;
    // A render must not start inside another one, so the timer tries again 200 ms later.
    if (TDModule::IsRendering() != 0) {
        mSettleTimer->start();
        return;
    }
    try {
        RestoreView0();
        Render3D();
    } catch (...) {
    }
}

void PersForm::SaveAndRender3D()
{
    PersViewModule::SaveCurrentCamera(0);
    TDModule::RenderView(mYaw, -1);
    mLineDrawn = 0;
}

void PersForm::RestoreView0()
{
    TDModule::ApplyViewSettings(Picture2, PersViewModule::GetPersViewCamera(0));
}

// The common end of a navigation step. Until it has run, the new camera lives in TDModule alone
// and RestoreView0 can still take it back.
void PersForm::Finish()
{
    TDModule::SetPerspectiveMode(-1);
    PersViewModule::SaveCurrentCamera(0);
    Draw3D(-1);
}

// ---- keys ----------------------------------------------------------------------

void PersForm::WalkMove(int16_t& dx, int16_t dy, int16_t turn)
{
    // With turn set, dx turns by 2 degrees per unit and is then zeroed in the caller's variable,
    // so that it does not become a side step as well. Without turn, dx moves 100 per unit to the
    // side.
    if (turn != 0) {
        mYaw = modYaw(int32_t(mYaw) + 2 * dx);
        dx = 0;
    }
    // Rotates the step into plan axes. dy = -1 is forward: at yaw 0 it gives (0, -100), at yaw 90
    // it gives (100, 0), the same directions firstWalkStart uses.
    const double a = mYaw * kPi / 180;
    const int16_t px = i16(100.0 * dx), py = i16(100.0 * dy);
    const int32_t bx = i32(px * std::cos(a) - py * std::sin(a));
    const int32_t by = i32(px * std::sin(a) + py * std::cos(a));
    int32_t x = 0, h = 0, y = 0;
    TDModule::GetCameraPosition(x, h, y);
    // Each axis is held within 35000 of the origin on its own, so a walker at the limit still
    // moves along it. The sum is formed in 64 bits because it could overflow before the test.
    if (std::abs(int64_t(x) + bx) < 35000)
        x += bx;
    if (std::abs(int64_t(y) + by) < 35000)
        y += by;
    TDModule::SetCameraPosition(x, h, y);
}

// Moves at right angles to the line of sight and by rise in height: d = 50 goes along +x at yaw 0
// and along +y at yaw 90. i32 throws before SetCameraPosition is called, so a step that overflows
// leaves the camera where it was.
void PersForm::WalkSlide(int32_t d, int32_t rise)
{
    const double a = mYaw * kPi / 180;
    int32_t x = 0, h = 0, y = 0;
    TDModule::GetCameraPosition(x, h, y);
    TDModule::SetCameraPosition(int32_t(int64_t(x) + i32(d * std::cos(a))), int32_t(int64_t(h) + rise),
                                int32_t(int64_t(y) + i32(d * std::sin(a))));
}

// gTDViewPitch is in radians, the argument in degrees: pi / 2 and 10 give 100 degrees, stored as
// about 1.745. No limit is applied here.
void PersForm::ChangeTilt(double degrees)
{
    const double pi = 4 * std::atan(1.0);
    gTDViewPitch = (gTDViewPitch * 180 / pi + degrees) * pi / 180;
}

// Tool 0 walks or orbits, tool 1 slides or pans, and the other tools ignore the arrows. In the
// walk, left and right turn by 2 degrees, or step aside by 100 with Ctrl, which is bit 2 of shift.
// Outside it they orbit by 10 degrees, and up and down change the distance by 100.
void PersForm::ArrowKey(int16_t dx, int16_t dy, int shift)
{
    switch (mTool) {
    case 0:
        if (mWalkMode != 0) {
            WalkMove(dx, dy, (shift & 2) == 0 ? -1 : 0);
        } else {
            TDModule::ChangeViewDistance(100 * dy);
            mYaw = modYaw(int32_t(mYaw) + 10 * dx);
        }
        Finish();
        break;
    case 1:
        if (mWalkMode != 0) {
            WalkSlide(50 * dx, 50 * dy);
        } else {
            if (dx != 0)
                TDModule::PanViewX(int16_t(10 * dx));
            if (dy != 0)
                TDModule::PanViewY(int16_t(10 * dy));
        }
        Finish();
        break;
    default:
        break;
    }
}

void PersForm::OnFormKeyDown(int& keyCode, int shift)
{
    try {
        switch (keyCode) {
        case 37: case 38: case 39: case 40: {
            const int code = keyCode;
            // The walk keys are the window's: the focused control must not
            // pass the focus on with them.
            keyCode = 0;
            TDModule::RequestRenderAbort();
            ArrowKey(int16_t(code == 37 ? -1 : code == 39 ? 1 : 0), int16_t(code == 38 ? -1 : code == 40 ? 1 : 0),
                     shift);
            break;
        }
        case 65:
            gAbMode = gAbMode != 0 ? 0 : -1;
            TDModule::RequestRenderAbort();
            // A step of nothing: with tools 0 and 1 it just runs Finish, which redraws.
            ArrowKey(0, 0, shift);
            break;
        case 13:
            if (TDModule::IsRendering() == 0) {
                TDModule::RequestRenderAbort();
                Render3D();
            }
            break;
        case 73:
            TDModule::RequestRenderAbort();
            gTDOutlineMode = gTDOutlineMode != 0 ? 0 : -1;
            TDModule::SetPerspectiveMode(-1);
            PersViewModule::SaveCurrentCamera(0);
            if (TDModule::IsRendering() == 0) {
                TDModule::RequestRenderAbort();
                Render3D();
            }
            break;
        case 75:
            // Flips the switch without drawing. OnFormKeyUp renders when the key is released.
            gTDColorKeyOff = gTDColorKeyOff != 0 ? 0 : -1;
            break;
        case 76:
            TDModule::RequestRenderAbort();
            // With lights in the list the key switches the point lights off. With none it builds
            // the list, under the hourglass pointer 11, as that may take a while.
            if (gLightCount > 0) {
                gPointLightsOn = 0;
            } else {
                platform::setScreenMousePointer(11);
                TDX5Module::MakeLightList();
                platform::setScreenMousePointer(0);
            }
            Render3D();
            break;
        case 78:
            TDModule::RequestRenderAbort();
            // A factor other than exactly 1.0 goes back to full light, so the first press after a
            // different setting brightens.
            gAmbientFactor = gAmbientFactor == 1.0f ? 0.3f : 1.0f;
            Render3D();
            break;
        case 79:
            gTDAntiAlias = gTDAntiAlias != 0 ? 0 : -1;
            Picture1->Cls();
            Picture1->setCurrentX(0);
            Picture1->setCurrentY(0);
            Picture1->setForeColor(0xFFFFFF);
            Picture1->Print(QStringLiteral("アンチエイリアス ") + (gTDAntiAlias != 0 ? QStringLiteral("ON") : QStringLiteral("OFF")));
            TDModule::RequestRenderAbort();
            if (TDModule::IsRendering() == 0) {
                TDModule::RenderView(mYaw, -1);
                mLineDrawn = 0;
            }
            break;
        case 80: {
            // The view picture darkened by half, then shown.
            QImage& img = Picture2->Image();
            for (int y = 0; y < img.height(); ++y) {
                QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < img.width(); ++x)
                    row[x] = qRgb(qRed(row[x]) / 2, qGreen(row[x]) / 2, qBlue(row[x]) / 2);
            }
            Picture2->Refresh();
            break;
        }
        case 85:
            if (mTool == 2) {
                TDModule::RequestRenderAbort();
                TDMarkModule::UndoFaceEdits();
                Render3D();
            }
            break;
        default:
            break;
        }
    } catch (const StepOverflow&) {
        // The camera may have been changed before the overflow was noticed, so the last stored one
        // is put back.
        RestoreView0();
    }
}

void PersForm::OnFormKeyUp(int& keyCode, int shift)
{
    (void)shift;
    if (keyCode >= 37 && keyCode <= 40) {
        if (TDModule::IsRendering() == 0) {
            TDModule::RequestRenderAbort();
            RestoreView0();
            // With gTDDibMode set, each step was already rendered in full. In line mode the
            // release of the arrow key replaces the lines by the full picture.
            if (gTDDibMode == 0)
                TDModule::RenderView(mYaw, -1);
            mLineDrawn = 0;
        }
    } else if (keyCode == 75) {
        TDModule::RequestRenderAbort();
        Render3D();
    }
}

void PersForm::OnFormKeyPress(int& keyAscii)
{
    if (keyAscii == 32) {
        // Taken here: a Space would also click the focused size ribbon or button.
        keyAscii = 0;
        TDModule::RequestRenderAbort();
        // Space goes back to a plain look for the mode. The bird's-eye view looks straight down at
        // yaw 0. The exterior takes the camera of the load, refitted to the present size. A walker
        // keeps place and heading, and the gaze is levelled.
        if (mChoukanMode != 0) {
            gTDViewPitch = 90 * kPi / 180;
            mYaw = 0;
        } else {
            if (mWalkMode == 0) {
                TDModule::ApplyViewSettings(Picture2, mInitialView);
                TDModule::ResizeViewTarget(Picture2);
                mYaw = 0;
            }
            gTDViewPitch = 0;
        }
        PersViewModule::SaveCurrentCamera(0);
        Draw3DThenSettle();
    } else if (keyAscii == 26 && mTool == 2) {
        TDModule::RequestRenderAbort();
        TDMarkModule::UndoFaceEdits();
        Render3D();
    }
}

// ---- the wheel -------------------------------------------------------------------

void PersForm::wheelEvent(QWheelEvent* e)
{
    // In the debug mode, while the window is closing, and for a sideways turn of the wheel, the
    // event goes to the base class.
    if (!mSubclassed || e->angleDelta().y() == 0) {
        platform::Form::wheelEvent(e);
        return;
    }
    // Drawing can let events through, so a second wheel event may arrive inside the first. It is
    // accepted but makes no step of its own.
    if (!g3DBusy) {
        g3DBusy = true;
        if (e->angleDelta().y() < 0)
            WheelDown();
        else
            WheelUp();
        g3DBusy = false;
    }
    e->accept();
}

// ---- mouse on the view -------------------------------------------------------------

void PersForm::OnPicture2MouseDown(int button, int shift, float x, float y)
{
    // Anti-aliasing stays off from the press to the release. OnPicture2MouseUp puts the saved
    // value back, for a plain click as well as for a drag.
    mSavedAntiAlias = gTDAntiAlias;
    gTDAntiAlias = 0;
    // Buttons are bits, 1 left, 2 right and 4 middle; so are the keys in shift, 1 Shift, 2 Ctrl
    // and 4 Alt. The order of the tests decides: Alt takes the connected faces, Ctrl toggles one,
    // an existing selection opens the menu, a face its editor, and empty space the background
    // settings.
    if (mTool == 2 && (button & 1) != 0) {
        // Clamped before the cast, because converting a float outside the 16-bit range is
        // undefined.
        const int32_t face = TDModule::PickFaceAt(int16_t(std::clamp<float>(x, -32768, 32767)),
                                                  int16_t(std::clamp<float>(y, -32768, 32767)));
        if (face >= 0 && (shift & 4) != 0) {
            TDXModule::SelectConnectedFaces(face);
            mLineDrawn = 0;
            // No drag is meant here. The flag makes OnPicture2MouseUp go on to its full render,
            // which draws the new selection.
            mDragging = -1;
        } else if (face >= 0 && (shift & 2) != 0) {
            TDXModule::ToggleFaceSelect(face);
            mLineDrawn = 0;
            mDragging = -1;
        } else if (TDXModule::IsFaceSelected(-1) != 0) {
            PopupFaceMenu();
        } else if (face >= 0) {
            EditSingleFace(face);
        } else {
            OpenBackSettings();
        }
        return;
    }
    if (mTool == 2 && (button & 2) != 0) {
        // Ctrl or Alt with the right button opens the menu. Without them the press falls through
        // to the start of a drag below, so the view can be moved while texturing.
        if ((shift & 6) != 0) {
            PopupFaceMenu();
            return;
        }
    } else if (mTool == 2) {
        return;   // the middle button alone
    }
    if (mTool == 4) {
        const int32_t face = TDModule::PickFaceAt(int16_t(std::clamp<float>(x, -32768, 32767)),
                                                  int16_t(std::clamp<float>(y, -32768, 32767)));
        // Without Ctrl the pick starts a new selection, with Ctrl it adds to the present one.
        if ((shift & 2) == 0)
            TDXModule::ClearFaceSelect();
        TDXModule::SelectConnectedFaces(face);
        QCoreApplication::processEvents();
        TDModule::RequestRenderAbort();
        RestoreView0();
        Draw3D(-1);
        return;
    }
    // Drag start.
    TDModule::RequestRenderAbort();
    // The drag starts from the stored camera, which is also what a dropped step returns to.
    RestoreView0();
    try {
        mDragX = i16(x);
        mDragY = i16(y);
    } catch (const StepOverflow&) {
        // mDragging is still 0 at this point, so the following moves are ignored.
        return;
    }
    // These count the steps already applied since the press. A move works out its total and
    // applies the difference: 12 pixels at 5 per step make 2 steps, 17 pixels make 3, and then
    // just one more is applied.
    mDragDist = mDragHeight = mDragPanX = mDragPanY = 0;
    const double scale = TDModule::GetViewScale(), dist = TDModule::GetViewDistance();
    const bool byScale = mTool == 1 || mWalkMode != 0;
    const double den = byScale ? dist : scale;
    if (den == 0)
        return;
    // Scale over distance for tool 1 and the walk, distance over scale otherwise. With a scale of
    // 500 and a distance of 10000 that is 0.05 or 20. Tool 1 uses it to turn a height into a
    // picture shift, Zoom to keep the two in proportion. A zero divisor starts no drag.
    mDragRatio = float((byScale ? scale : dist) / den);
    mDragging = -1;
}

void PersForm::Pan(float dX, float dY)
{
    // dX and dY run from the start of the drag, not from the last move, so rounding losses do not
    // add up. In the walk the camera slides 50 per 15 pixels, to the left for a drag to the right,
    // so the scene follows the pointer. Otherwise the picture shifts in steps of 5.
    if (mWalkMode != 0) {
        const int16_t e = i16(-dX / 15), f = i16(dY / 15);
        WalkSlide(50 * (e - mDragPanX), 50 * (f - mDragPanY));
        mDragPanX = e;
        mDragPanY = f;
    } else {
        const int16_t f = i16(dY / 5);
        TDModule::PanViewY(i16(5.0 * (f - mDragPanY)));
        mDragPanY = f;
        const int16_t e = i16(dX / 5);
        TDModule::PanViewX(i16(5.0 * (e - mDragPanX)));
        mDragPanX = e;
    }
}

void PersForm::Zoom(float dY)
{
    // Kept so that the handler below can undo a half-made change.
    const int16_t s0 = TDModule::GetViewScale();
    const int32_t d0 = TDModule::GetViewDistance();
    try {
        const int16_t e = i16(dY / 2);
        if (mWalkMode != 0) {
            // A result of zero means that the change was not taken. The count then stays as it was
            // and the next move tries the remaining steps again.
            if (TDModule::ChangeViewScale(i16(5.0 * (e - mDragPanY))) != 0)
                mDragPanY = e;
        } else {
            // Distance and scale change in the same proportion, so the model keeps its size while
            // the perspective grows or flattens. With a scale of 500 and a distance of 10000 the
            // ratio is 20; 10 pixels down give e = 5 and delta = -10, so 490 and 9800, which is
            // still 20.
            const int16_t delta = i16(-2.0 * (e - mDragPanY));
            if (TDModule::ChangeViewDistance(i32(double(mDragRatio) * delta)) != 0) {
                if (TDModule::ChangeViewScale(delta) != 0)
                    mDragPanY = e;
                else
                    TDModule::ChangeViewDistance(d0 - TDModule::GetViewDistance());
            }
        }
        mDragDist = e;
        Finish();
    } catch (...) {
        // Both calls take differences, so the old values are reached by adding what lies between
        // them and the present ones.
        TDModule::ChangeViewDistance(d0 - TDModule::GetViewDistance());
        TDModule::ChangeViewScale(int16_t(s0 - TDModule::GetViewScale()));
        PersViewModule::SaveCurrentCamera(0);
    }
}

void PersForm::OnPicture2MouseMove(int button, int shift, float x, float y)
{
    if (mDragging == 0)
        return;
    // Measured from the reference point of the drag. Turning and tilting move that point along
    // with the pointer; the branches that count steps leave it at the press.
    const float dX = x - mDragX, dY = y - mDragY;
    const bool walk = mWalkMode != 0;
    try {
        TDModule::RequestRenderAbort();
        // The test is for the right button alone: another button held with it falls through to the
        // tools below.
        if (gAbMode != 0 && button == 2) {
            int16_t e = i16(dY / 2);
            // In the walk the viewer turns and not the model, so tilt and turn run the other way
            // round. WalkMove doubles g: 10 pixels to the right turn the walker by -10 degrees,
            // while the model outside turns by 5.
            if (walk)
                e = int16_t(-e);
            ChangeTilt(e);
            mDragY = i16(y);
            if (walk) {
                int16_t g = int16_t(-i16(dX / 2));
                WalkMove(g, 0, -1);
            } else {
                mYaw = modYaw(int32_t(mYaw) + i16(dX / 2));
            }
            mDragX = i16(x);
            if (walk)
                mDragY = i16(y);
            Finish();
            return;
        }
        if (gAbMode != 0 && button == 4) {
            Pan(dX, dY);
            Finish();
            return;
        }
        switch (mTool) {
        case 0:
            if (button == 1) {
                if ((shift & 2) != 0) {
                    const int16_t t = i16(dY / 4);
                    ChangeTilt(walk ? -t : t);
                    mDragY = i16(y);
                } else if (walk) {
                    int16_t gx = int16_t(-i16(dX / 4));
                    // 8 pixels down give dy = -2, a walk of 200 forward. 8 pixels to the right
                    // give gx = -2, a turn of -4 degrees.
                    WalkMove(gx, int16_t(-i16(dY / 4)), -1);
                    mDragY = i16(y);
                } else {
                    const int16_t h = i16(dY / 4);
                    // Every 4 pixels down bring the camera 100 nearer. mDragDist counts the steps,
                    // so mDragY must stay at the press, while mDragX is moved on below because the
                    // yaw is changed by the last difference.
                    TDModule::ChangeViewDistance(-100 * (h - mDragDist));
                    mDragDist = h;
                    mYaw = modYaw(int32_t(mYaw) + i16(dX / 2));
                }
                Finish();
                mDragX = i16(x);
            } else {
                Pan(dX, dY);
                Finish();
            }
            break;
        case 1:
            if (button == 1 && (shift & 1) == 0) {
                if (walk) {
                    const int16_t e = i16(-dX / 15), f = i16(dY / 15);
                    WalkSlide(50 * (e - mDragPanX), 50 * (f - mDragPanY));
                    mDragPanX = e;
                    const int16_t g = i16(dY / -50.0);
                    const int16_t rise = i16(-(g - mDragHeight));
                    TDModule::MoveEyeHeight(rise);
                    TDModule::PanViewY(i16(0.1 * TDModule::GetViewScale() * rise));
                    mDragHeight = g;
                    mDragPanY = f;
                } else if (mChoukanMode != 0) {
                    // In the bird's-eye view up and down tilt by a degree per 2 pixels, and left
                    // and right slide the camera by 50 per pixel.
                    ChangeTilt(i16(dY / 2));
                    mDragY = i16(y);
                    const int16_t g = i16(-dX);
                    WalkSlide(50 * (g - mDragPanX), 0);
                    mDragPanX = g;
                } else {
                    const int16_t h = i16(dY / 10);
                    // Every 10 pixels change the eye height by 200, and the picture is shifted by
                    // the same height times scale over distance. At a ratio of 0.05 that is 10,
                    // which holds the model in place while the viewpoint rises or sinks.
                    TDModule::MoveEyeHeight(i16(-200.0 * (h - mDragHeight)));
                    TDModule::PanViewY(i16(double(mDragRatio) * -200.0 * (h - mDragHeight)));
                    mDragHeight = h;
                    const int16_t e = i16(dX / 5);
                    TDModule::PanViewX(i16(5.0 * (e - mDragPanX)));
                    mDragPanX = e;
                }
            } else {
                Pan(dX, dY);
            }
            Finish();
            break;
        case 3:
            // Zoom runs Finish itself and catches its own overflows, so nothing follows here.
            Zoom(dY);
            break;
        default:
            break;
        }
    } catch (const StepOverflow&) {
        // The step is dropped; the camera goes back to the last one stored.
        RestoreView0();
    }
}

void PersForm::OnPicture2MouseUp(int button, int shift, float x, float y)
{
    (void)button;
    (void)shift;
    (void)x;
    (void)y;
    // Put back before the drag test, since the press switched it off even when no drag began.
    gTDAntiAlias = mSavedAntiAlias;
    if (mDragging == 0)
        return;
    mDragging = 0;
    TDModule::RequestRenderAbort();
    // The last accepted camera is rendered in full, in place of the line view that the drag may
    // have left.
    RestoreView0();
    TDModule::RenderView(mYaw, -1);
    mLineDrawn = 0;
}

void PersForm::OnPicture4MouseDown(int button, int shift, float x, float y)
{
    // Takes a left or right press, and none while mPlanPaneLock is negative.
    if ((button != 1 && button != 2) || mPlanPaneLock < 0)
        return;
    int32_t cx = 0, ch = 0, cy = 0;
    TDModule::GetCameraPosition(cx, ch, cy);
    try {
        // A plain left press puts the camera on the point and keeps its height. The right button,
        // or Ctrl, turns the camera towards the point instead.
        if (button == 1 && (shift & 2) == 0) {
            TDModule::SetCameraPosition(i32(x), ch, i32(y));
        } else {
            const double dx = double(x) - cx, dy = double(y) - cy;
            const double d = std::sqrt(dx * dx + dy * dy);
            // A point on the camera itself gives no direction to look in.
            if (d <= 0.001)
                return;
            const double ux = dx / d, uy = dy / d;
            const double pi = 4 * std::atan(1.0);
            double angle;
            // The smaller component is divided by the larger one, which keeps the quotient within
            // 1 and the divisor away from zero. A point along +x gives 90, along +y 180, along -y
            // 0 and along -x -90, in line with the yaw used elsewhere.
            if (std::abs(uy) < std::abs(ux))
                angle = (ux > 0 ? 90 : -90) + std::atan(uy / ux) * 180 / pi;
            else if (uy < 0)
                angle = std::atan(-ux / uy) * 180 / pi;
            else
                angle = std::atan(-ux / uy) * 180 / pi + 180;
            mYaw = i16(angle);
            TDModule::SetViewAngle(mYaw);
        }
    } catch (const StepOverflow&) {
        return;
    }
    PersViewModule::SaveCurrentCamera(0);
    DrawPlanPane(Picture4);
}

void PersForm::OnCommand4Click(int index)
{
    TDModule::RequestRenderAbort();
    // Index 0 moves away and another index nearer, by 500 in either mode: the walk gets there as 5
    // steps of 100, where a positive dy is backwards.
    const int16_t s = index == 0 ? 1 : -1;
    if (mWalkMode != 0) {
        int16_t dx = 0;
        // dx is a variable because WalkMove takes it by reference. Being 0, it leaves the heading
        // unchanged although turn is set.
        WalkMove(dx, int16_t(5 * s), -1);
    } else {
        TDModule::ChangeViewDistance(500 * s);
    }
    TDModule::SetPerspectiveMode(-1);
    PersViewModule::SaveCurrentCamera(0);
    TDModule::RenderView(mYaw, -1);
    mLineDrawn = 0;
}

// Even directions turn by 10 degrees, odd ones tilt by 10. Another number moves nothing but still
// stores the camera and renders.
void PersForm::RotateStep(int16_t direction)
{
    TDModule::RequestRenderAbort();
    switch (direction) {
    case 0: mYaw = modYaw(mYaw + 10); break;
    case 1: ChangeTilt(10); break;
    case 2: mYaw = modYaw(mYaw - 10); break;
    case 3: ChangeTilt(-10); break;
    default: break;
    }
    TDModule::SetPerspectiveMode(-1);
    PersViewModule::SaveCurrentCamera(0);
    TDModule::RenderView(mYaw, -1);
    mLineDrawn = 0;
}

void PersForm::MoveStep(int16_t direction)
{
    TDModule::RequestRenderAbort();
    // Indexed by direction: the first two move vertically, the last two sideways. Walking, each 10
    // becomes a slide of 50. A direction outside 0 to 3 gives no movement.
    static const int16_t vs[4] = {-10, 10, 0, 0}, hs[4] = {0, 0, 10, -10};
    const int16_t v = direction >= 0 && direction < 4 ? vs[direction] : 0;
    const int16_t h = direction >= 0 && direction < 4 ? hs[direction] : 0;
    if (mWalkMode != 0) {
        WalkSlide(5 * h, 5 * v);
    } else {
        TDModule::PanViewY(v);
        TDModule::PanViewX(h);
    }
    TDModule::SetPerspectiveMode(-1);
    PersViewModule::SaveCurrentCamera(0);
    TDModule::RenderView(mYaw, -1);
    mLineDrawn = 0;
}

void PersForm::OnToolbar7ModeClick(platform::ToolbarButton& button)
{
    const QString key = button.Key();
    // The three keys act as one group: a click on the shown mode keeps it.
    PressToolbar7Mode(key);
    TDModule::RequestRenderAbort();
    // The plan pane belongs to the interior, so it is left before another mode takes over the
    // view.
    if (key != QLatin1String("naikan"))
        LeavePlanPane();
    if (key == QLatin1String("gaikan")) {
        GaikanMode();
    } else if (key == QLatin1String("naikan")) {
        NaikanMode();
    } else {
        ChoukanMode();
    }
    // The mode methods draw through Draw3D, which leaves lines on screen when gTDDibMode is 0. The
    // full picture then follows here; otherwise storing the camera is enough.
    if (mLineDrawn != 0)
        SaveAndRender3D();
    else
        PersViewModule::SaveCurrentCamera(0);
}

// ---- texture editing -----------------------------------------------------------------

void PersForm::PopupFaceMenu()
{
    // Cleared first, so that a menu closed without a choice does nothing. exec returns when the
    // menu has closed, and by then the action has noted itself here.
    mMenuChoice = nullptr;
    mnuPopup->exec(QCursor::pos());
    QCoreApplication::processEvents();
    if (mMenuChoice == mnuEdit)
        EditClick();
    else if (mMenuChoice == mnuCancel)
        CancelClick();
}

void PersForm::EditSingleFace(int32_t face)
{
    FaceEditForm& editor = FaceEditForm::instance();
    // The editor's OK already stores the face: the undo step must see it
    // as it was.
    const TDFace before = TDModule::GetFace(face);
    editor.SetupPlane(face);
    editor.showModal();
    QCoreApplication::processEvents();
    // Events handled during the dialog may have started a render or moved the live camera, so both
    // are reset before the edit is applied.
    TDModule::RequestRenderAbort();
    RestoreView0();
    if (editor.GetOK()) {
        // The order matters: the old face goes back, the undo list is emptied, AddFaceEdit records
        // the face, ModifyPlane applies the edit, and StoreFaceMark then keeps the new state.
        // Clearing the list means that undo reaches back to the last edit only.
        TDModule::SetFace(face, before);
        TDMarkModule::ClearFaceEditList();
        TDMarkModule::AddFaceEdit(face);
        editor.ModifyPlane();
        TDMarkModule::StoreFaceMark(face, 0);
        // After a line view the whole picture must be rendered. With a full picture on screen
        // RenderViewAlt is given the one changed face.
        if (mLineDrawn != 0)
            TDModule::RenderView(mYaw, -1);
        else
            TDModule::RenderViewAlt(mYaw, face);
        mLineDrawn = 0;
    }
    FaceEditForm::unload();
}

void PersForm::OpenBackSettings()
{
    QCoreApplication::processEvents();
    TDModule::RequestRenderAbort();
    RestoreView0();
    // Fills the shared dialog with the values in effect and must come before it is shown.
    // SetViewSettei reads them back from the same instance, so unload has to wait until the end.
    InitViewSettei();
    ViewSetteiForm& dlg = ViewSetteiForm::instance();
    dlg.SetForm(this);
    dlg.SetDefTab(QStringLiteral("back"));
    dlg.showModal();
    QCoreApplication::processEvents();
    SetViewSettei();
    PersViewModule::SaveCurrentCamera(0);
    // The dialog opens from a mouse press whose release may not have reached the view. The pointer
    // must not go on dragging afterwards.
    mDragging = 0;
    TDModule::RenderView(mYaw, -1);
    mLineDrawn = 0;
    ViewSetteiForm::unload();
}

void PersForm::CancelClick()
{
    TDXModule::ClearFaceSelect();
    TDModule::RenderView(mYaw, -1);
    mLineDrawn = 0;
}

void PersForm::EditClick()
{
    if (TDXModule::IsFaceSelected(-1) == 0)
        return;
    // The editor shows the first selected face; its texture and scales then go to the whole
    // selection.
    const std::vector<int32_t> faces = TDXModule::GetSelectedFaces();
    FaceEditForm& editor = FaceEditForm::instance();
    const TDFace before = TDModule::GetFace(faces.front());
    editor.SetupPlane(faces.front());
    editor.showModal();
    QCoreApplication::processEvents();
    if (!editor.GetOK()) {
        FaceEditForm::unload();
        return;
    }
    // OK stored the first face already; put it back so that its undo step
    // records the face before the edit.
    TDModule::SetFace(faces.front(), before);
    // Cleared once before the loop and not per face, so that the whole selection forms one undo
    // step.
    TDMarkModule::ClearFaceEditList();
    int16_t map = 0;
    int32_t su = 0, sv = 0;
    editor.GetMapInfo(map, su, sv);
    for (int32_t f : faces) {
        // Recorded before the face changes, or undo would bring back the new state. The first face
        // gets everything the editor holds, the others take over the map and its two scales.
        TDMarkModule::AddFaceEdit(f);
        if (f == faces.front())
            editor.ModifyPlane();
        gTDFace[f].Texture = map;
        gTDFace[f].TextureScaleU = su;
        gTDFace[f].TextureScaleV = sv;
        TDMarkModule::StoreFaceMark(f, 0);
    }
    Render3D();
}

// ---- roof checks, modes, film -----------------------------------------------------------

void PersForm::OnCheck1Click()
{
    const bool on = Check1->Value() == platform::vbChecked;
    for (const char* k : {"k1R", "k2R", "k3R"})
        Toolbar6->Buttons(QString::fromLatin1(k)).setEnabled(on);
    SetChoukan();
}

void PersForm::OnSSCheck1Click(int value)
{
    for (const char* k : {"k1R", "k2R", "k3R"})
        Toolbar6->Buttons(QString::fromLatin1(k)).setEnabled(value != 0);
    SetChoukan();
    // OnSSCheck2Click passes its value on to SSCheck1 only while SSCheck2 is enabled. Disabling it
    // here keeps the two boxes from setting each other in a circle.
    SSCheck2->setEnabled(false);
    SSCheck2->setValue(value != 0);
    SSCheck2->setEnabled(true);
}

void PersForm::OnSSCheck2Click(int value)
{
    // Ribbons 3 to 5 are the roof ribbons; the hidden storey ribbons are not concerned.
    for (int i = 3; i < 6; ++i)
        SSRibbon9[i]->setEnabled(value != 0);
    for (const char* k : {"1F", "2F", "3F"})
        Toolbar11->Buttons(QString::fromLatin1(k)).setEnabled(value != 0);
    if (SSCheck2->isEnabled())
        SSCheck1->setValue(value != 0);
}

void PersForm::OnTabStrip1Click()
{
    const platform::Tab* t = TabStrip1->SelectedItem();
    if (!t)
        return;
    // Tabs count from 1: exterior, interior, bird's-eye view. The plan pane stays with the
    // interior and the drop shadow with the exterior, so each is switched off when its own tab is
    // not the one chosen.
    if (t->Index() != 2)
        LeavePlanPane();
    if (t->Index() != 1)
        gTDDropShadow = 0;
    if (t->Index() == 1)
        GaikanMode();
    else if (t->Index() == 2)
        NaikanMode();
    else
        ChoukanMode();
    PersViewModule::SaveCurrentCamera(0);
}

int16_t PersForm::NthFilm() const
{
    // DrawFilm puts frame n at 104 * (n - 1) + 4 less the scroll position, and this is the
    // inverse. Unscrolled, a press at 120 gives 116 / 104 + 1, which is frame 2.
    const int32_t v = VScroll1->value() + int32_t(std::nearbyint(mFilmPressY)) - 4;
    return int16_t(v / 104 + 1);
}

void PersForm::OnPicture6MouseDown(int button, int shift, float x, float y)
{
    (void)button;
    (void)shift;
    // The click and double-click handlers get no position, so the press is kept for NthFilm.
    mFilmPressX = std::nearbyint(x);
    mFilmPressY = std::nearbyint(y);
}

void PersForm::OnPicture6Click()
{
    mFilmIndex = NthFilm();
    // An id of 0 means that the frame is empty, so a click there removes the selection.
    if (PersViewModule::GetPersViewByOrder(mFilmIndex) == 0)
        mFilmIndex = -1;
    DrawFilm();
}

void PersForm::PressToolbar7Mode(const QString& key)
{
    for (const char* k : {"gaikan", "naikan", "choukan"})
        Toolbar7->Buttons(QString::fromLatin1(k)).setValue(key == QLatin1String(k) ? platform::tbrPressed
                                                                                   : platform::tbrUnpressed);
}

void PersForm::OnPicture6DblClick()
{
    const int16_t n = NthFilm();
    const int16_t id = PersViewModule::GetPersViewByOrder(n);
    if (id == 0)
        return;
    const TDViewSettings rec = PersViewModule::GetPersViewCamera(id);
    // Holds Draw3D back while tabs and keys are set, so that it draws no half-set view. It is
    // released before the record's camera goes in.
    mNoDraw = -1;
    const QString bview = TDModule::GetViewSettingValue(rec, QStringLiteral("bview"), QString());
    QString mode;
    // A value that is no number (a damaged file) counts as no storey and no roof.
    auto bits = [&rec](const char* key) {
        return int(vb::Val(TDModule::GetViewSettingValue(rec, QString::fromLatin1(key), QStringLiteral("0"))));
    };
    // NaikanMode turns soft shading on and the other two modes turn it off, so the record tells by
    // it whether it was taken inside.
    const bool interior = rec.SoftShading != 0;
    if (interior) {
        // The highest storey whose base lies below the camera wins. With bases at 500, 3400 and
        // 6300 a camera at 5000 is on storey 2; one below all of them counts as storey 1.
        int16_t s = 1;
        for (int16_t k = 3; k >= 1; --k)
            if (CommonETCModule::GetStoreyBaseLevel(k) < rec.CameraHeight) {
                s = k;
                break;
            }
        // The storey under the camera becomes the window's own before the
        // interior mode presses its key, and the plan pane follows it.
        mFloor = s;
        TabStrip1->setSelectedItem(&TabStrip1->Tabs(2));
        mPlanStoreyS = false;
        const QString key = QStringLiteral("%1F").arg(s);
        Toolbar3->setEnabled(false);
        Toolbar3->Buttons(key).setValue(platform::tbrPressed);
        Toolbar3->setEnabled(true);
        SSRibbon8[s]->setValue(true);
        if (Toolbar9->isVisible())
            Toolbar9->Buttons(key).setValue(platform::tbrPressed);
        mode = QStringLiteral("naikan");
    } else if (!bview.isEmpty()) {
        // In the record bit 0 stands for storey 1, so 5 presses "1F" and "3F". The masks of
        // SetChoukan use bit 1 for storey 1; the two must not be mixed.
        const int b = int(vb::Val(bview)), r = bits("bviewr");
        static const char* keys[3] = {"1F", "2F", "3F"};
        Toolbar10->setEnabled(false);
        for (int i = 0; i < 3; ++i)
            Toolbar10->Buttons(QString::fromLatin1(keys[i]))
                .setValue((b & (1 << i)) != 0 ? platform::tbrPressed : platform::tbrUnpressed);
        Toolbar10->setEnabled(true);
        Toolbar11->setEnabled(false);
        for (int i = 0; i < 3; ++i)
            Toolbar11->Buttons(QString::fromLatin1(keys[i]))
                .setValue((r & (1 << i)) != 0 ? platform::tbrPressed : platform::tbrUnpressed);
        Toolbar11->setEnabled(true);
        SSCheck1->setValue(bits("bviewre") != 0);
        // The tab is chosen after the storey keys are set, because SetChoukan reads those keys
        // when the mode is entered.
        TabStrip1->setSelectedItem(&TabStrip1->Tabs(3));
        mode = QStringLiteral("choukan");
    } else {
        TabStrip1->setSelectedItem(&TabStrip1->Tabs(1));
        mode = QStringLiteral("gaikan");
    }
    PressToolbar7Mode(mode);
    mNoDraw = 0;
    // The record keeps its angle in radians, the window its yaw in whole degrees.
    mYaw = int16_t(std::nearbyint(rec.ViewAngle * 180 / kPi));
    // Comes after the change of mode, which applies that mode's own camera and would otherwise
    // replace the record's. The record may stem from another window size, hence the resize.
    TDModule::ApplyViewSettings(Picture2, rec);
    TDModule::ResizeViewTarget(Picture2);
    SSRibbon4->setValue(gTDNoDrawMune == 0);
    // The record may bring a light of its own, from which the sun position, height and mode of the
    // window are read back.
    SetSun();
    PersViewModule::SaveCurrentCamera(0);
    if (Toolbar3->Buttons(QStringLiteral("Heimen")).Value() == platform::tbrPressed && interior) {
        FitPlanPane();
    } else {
        TDModule::RenderView(mYaw, -1);
        mLineDrawn = 0;
    }
}

void PersForm::DrawFilm()
{
    Picture6->Cls();
    const int top = VScroll1->value();
    platform::Dc& dc = Picture6->hDC();
    // Ten frames, 104 apart, starting at 4; NthFilm and the scroll range of FilmControl depend on
    // the same numbers. An empty place gets a grey box.
    for (int16_t n = 1; n <= 10; ++n) {
        const int y = 104 * (n - 1) + 4 - top;
        const int16_t id = PersViewModule::GetPersViewByOrder(n);
        if (id != 0)
            PersViewModule::DrawPersViewThumbnail(dc, id, 4, y);
        else
            Picture6->Line(4, y, 104, y + 100, 0x808080, platform::Canvas::LineBox::B);
        if (n == mFilmIndex) {
            // The dotted style 2 is for the marker alone. The style is put back so that the boxes
            // of the frames after it stay solid.
            const int style = Picture6->DrawStyle();
            Picture6->setDrawStyle(2);
            Picture6->Line(2, y - 2, 106, y + 102, 0, platform::Canvas::LineBox::B);
            Picture6->setDrawStyle(style);
        }
    }
    Picture6->Refresh();
    // The film holds ten views, so a further one can be taken only below that. The other three
    // buttons need a selected frame.
    Toolbar4->Buttons(QStringLiteral("kCamera")).setEnabled(PersViewModule::CountPersViews() < 10);
    for (const char* k : {"kDelete", "kUp", "kDown"})
        Toolbar4->Buttons(QString::fromLatin1(k)).setEnabled(mFilmIndex != -1);
}

void PersForm::FilmControl()
{
    const int h = Picture6->height();
    // 1044 is ten frames of 104 plus the margin of 4. With 400 of them visible, 644 remain to
    // scroll.
    VScroll1->setMaximum(1044 - h > 0 ? 1044 - h : 1044);
    DrawFilm();
}

// ---- the settings dialog ------------------------------------------------------------------

void PersForm::InitViewSettei()
{
    RestoreView0();
    // Read back from the drawing side, so that the dialog starts with the fog really in effect.
    TDModule::GetFogParams(mDepthMode, mDepthBegin, mDepthDist);
    ViewSetteiForm& dlg = ViewSetteiForm::instance();
    dlg.SetDepthMode(mDepthMode);
    dlg.SetDepthBegin(mDepthBegin);
    dlg.SetDepthDist(mDepthDist);
    dlg.SetShadeMode(TDModule::GetLightingEnabled());
    dlg.SetRitumenMode(false);
    dlg.setSunFixMode(mSunFixMode != 0);
    dlg.setSunH(mSunHeight);
    dlg.setSunPos(mSunPos);
}

void PersForm::SetViewSettei()
{
    ViewSetteiForm& dlg = ViewSetteiForm::instance();
    if (!dlg.GetOK())
        return;
    mDepthMode = dlg.GetDepthMode() ? -1 : 0;
    mDepthBegin = dlg.GetDepthBegin();
    mDepthDist = dlg.GetDepthDist();
    TDModule::SetFogParams(mDepthMode, mDepthBegin, mDepthDist);
    const int16_t shade = dlg.GetShadeMode();
    TDModule::SetLightingEnabled(shade);
    // The sun entries count only with shading on. Without it the light and the window's sun values
    // stay as they were.
    if (shade != 0) {
        mSunPos = dlg.SunPos();
        mSunHeight = dlg.SunH();
        mSunFixMode = dlg.SunFixMode() ? -1 : 0;
        float x = 0, h = 0, y = 0;
        dlg.GetSunVactor(x, h, y);
        TDModule::SetLightVector(mSunFixMode, x, h, y);
    }
    TDX3Module::LoadEnvMap(mWalkMode != 0 ? gNaikanEnvMap : mChoukanMode != 0 ? gChoukanEnvMap : gGaikanEnvMap);
    mBackFile = gTextFolder + QLatin1Char('/') + dlg.GetBackFileName();
}

// ---- view modes ---------------------------------------------------------------------------

void PersForm::LeaveMode()
{
    // Must run while the mode flags and mYaw still describe the mode being left and the stored
    // camera is live; the callers change them afterwards. Each mode keeps its yaw and its camera
    // separately.
    platform::PictureBox* target = nullptr;
    if (mWalkMode != 0) {
        mNaikanAngle = mYaw;
        // A camera is kept only once the interior has been set up. Until then the next visit has
        // to choose a starting point.
        if (mNaikanValid)
            TDModule::GetViewSettings(mNaikanView, target);
    } else if (mChoukanMode != 0) {
        // Shows the faces again that the storey choice had hidden, which the other modes expect.
        EndChokan();
        gTDTwoSided = 0;
        mChoukanAngle = mYaw;
        if (mChoukanViewSet)
            TDModule::GetViewSettings(mChoukanView, target);
    } else {
        mGaikanAngle = mYaw;
        TDModule::GetViewSettings(mGaikanView, target);
    }
}

void PersForm::ShowSubBar(int index, int width)
{
    Frame11[index]->move(Frame10->x() + Frame10->width(), Frame10->y());
    if (width > 0)
        Frame11[index]->resize(width, Frame11[index]->height());
    for (int i = 0; i < 3; ++i)
        Frame11[i]->setVisible(i == index);
}

// The interior model is built once; a failed build leaves the model as it
// is and the next entry tries again.
void PersForm::BuildInterior()
{
    auto driver = std::make_shared<TDClass>();
    // An interior already built is used as it is, so changing modes costs the build just once.
    if (driver->IsExistNaikan() != 0)
        return;
    driver->Begin = [this] { OnG3DBegin(); };
    driver->Progress = [this](int16_t& percent) { OnG3DProgress(percent); };
    driver->Done = [this](bool& ok) { OnG3DDone(ok); };
    // The progress handler lets events through during the build; a disabled window keeps the user
    // from changing modes or closing it meanwhile.
    setEnabled(false);
    PrinterModule::SetTDClass(driver);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    driver->MakeNaikan();
    QGuiApplication::restoreOverrideCursor();
    // PrinterModule was handed the driver too and may keep it longer than this window lives. The
    // handlers hold this, so they are taken out.
    driver->Begin = nullptr;
    driver->Progress = nullptr;
    driver->Done = nullptr;
    setEnabled(true);
}

void PersForm::GaikanMode()
{
    // Both flags at zero mean that the exterior is already shown.
    if (mWalkMode == 0 && mChoukanMode == 0)
        return;
    TDModule::RequestRenderAbort();
    // The stored camera is made live first, so that LeaveMode keeps an accepted view and not a
    // half-made step.
    RestoreView0();
    LeaveMode();
    mYaw = mGaikanAngle;
    mWalkMode = 0;
    mChoukanMode = 0;
    TDX3Module::LoadEnvMap(gGaikanEnvMap);
    ShowSubBar(0);
    TDModule::SetMarkTypeVisible(40, 0);
    TDModule::SetMarkTypeVisible(47, 0);
    TDModule::ApplyViewSettings(Picture2, mGaikanView);
    // The window may have changed its size since this mode was last shown, so the kept camera is
    // fitted to the present one.
    TDModule::ResizeViewTarget(Picture2);
    TDModule::SetSoftShading(0);
    PersViewModule::SaveCurrentCamera(0);
    SetSun();
    Draw3D(-1);
}

void PersForm::NaikanMode()
{
    if (mWalkMode != 0)
        return;
    TDModule::RequestRenderAbort();
    // Built before the present mode is left, so that the build runs while the flags and the camera
    // still belong together.
    BuildInterior();
    RestoreView0();
    Toolbar3->Buttons(QStringLiteral("Heimen")).setValue(platform::tbrUnpressed);
    Toolbar9->Buttons(QStringLiteral("heimen")).setValue(platform::tbrUnpressed);
    LeaveMode();
    mYaw = mNaikanAngle;
    mChoukanMode = 0;
    TDX3Module::LoadEnvMap(gNaikanEnvMap);
    ShowSubBar(1);
    TDModule::SetMarkTypeVisible(40, -1);
    TDModule::SetMarkTypeVisible(47, 0);
    mWalkMode = -1;
    if (mNaikanValid) {
        TDModule::ApplyViewSettings(Picture2, mNaikanView);
    } else {
        // First visit: eye height on the ground storey, in the room at the
        // middle of the model, eye at the camera, a 90 degree view.
        int32_t x = 0, h = 0, y = 0;
        TDModule::GetModelCenter(x, h, y);
        h = CommonETCModule::GetStoreyBaseLevel(0) + 105 + 1500;
        int16_t yaw = 0;
        // Without a suitable room the start stays at the model's middle with yaw 0.
        if (const std::optional<WalkStart> start = firstWalkStart(x, y)) {
            x = start->x;
            y = start->y;
            yaw = start->yaw;
        }
        TDModule::SetCameraPosition(x, h, y);
        // ChangeViewDistance takes a difference, so this sets the distance to 1, which puts the
        // eye practically at the camera.
        TDModule::ChangeViewDistance(1 - TDModule::GetViewDistance());
        // Half the width as the scale gives the 90 degrees: 460 wide makes 230, and 230 / 230 is
        // the tangent of 45 degrees to either side.
        const int32_t scale = int32_t(std::nearbyint(TDModule::GetViewportWidth() / 2.0));
        TDModule::ChangeViewScale(int16_t(scale - TDModule::GetViewScale()));
        TDModule::CenterViewport();
        mYaw = yaw;
        gTDViewPitch = 0;
        TDModule::SetLightingEnabled(-1);
    }
    TDModule::SetSoftShading(-1);
    TDModule::ResizeViewTarget(Picture2);
    PersViewModule::SaveCurrentCamera(0);
    SetSun();
    Draw3D(-1);
    // From now on there is a camera worth keeping, and LeaveMode stores it when the mode is left.
    mNaikanValid = true;
    // A storey outside 1 to 3 falls back to 1, since SSRibbon8 and the keys are addressed by this
    // number.
    const int16_t storey = mFloor >= 1 && mFloor <= 3 ? mFloor : 1;
    const QString key = QStringLiteral("%1F").arg(storey);
    Toolbar3->Buttons(key).setValue(platform::tbrPressed);
    Toolbar9->Buttons(key).setValue(platform::tbrPressed);
    Toolbar9->Refresh();
    SSRibbon8[storey]->setValue(true);
}

void PersForm::ChoukanMode()
{
    if (mChoukanMode != 0)
        return;
    TDModule::RequestRenderAbort();
    BuildInterior();
    TDX3Module::LoadEnvMap(gChoukanEnvMap);
    RestoreView0();
    Toolbar3->Buttons(QStringLiteral("Heimen")).setValue(platform::tbrUnpressed);
    LeaveMode();
    mWalkMode = 0;
    mChoukanMode = -1;
    gTDTwoSided = -1;
    mYaw = mChoukanAngle;
    // Set after LeaveMode. From here on the view belongs to this mode, and leaving it keeps the
    // camera.
    mChoukanViewSet = true;
    // The record's ridge switch must not change the user's.
    const int16_t mune = gTDNoDrawMune;
    TDModule::ApplyViewSettings(Picture2, mChoukanView);
    gTDNoDrawMune = mune;
    TDModule::SetMarkTypeVisible(40, 0);
    TDModule::SetMarkTypeVisible(47, -1);
    ShowSubBar(2, platform::twipsToPixels(10000));
    TDModule::ResizeViewTarget(Picture2);
    TDModule::SetSoftShading(0);
    PersViewModule::SaveCurrentCamera(0);
    SetSun();
    // SetChoukan hides the faces of the storeys not chosen and renders by itself, so no Draw3D
    // follows.
    SetChoukan();
}

void PersForm::SetChoukan()
{
    auto pressed = [](platform::Toolbar* bar, int storey) {
        return bar->Buttons(QStringLiteral("%1F").arg(storey)).Value() == platform::tbrPressed;
    };
    // Bit s stands for storey s: "1F" and "3F" pressed give 2 + 8 = 10.
    mStoreyMask = 0;
    int32_t roofs = 0;
    for (int s = 1; s <= 3; ++s) {
        if (pressed(Toolbar10, s))
            mStoreyMask |= 1 << s;
        if (pressed(Toolbar11, s))
            roofs |= 1 << s;
    }
    // -1 means that the roofs are not chosen by hand and follow the storeys; otherwise the bits
    // are those of the pressed roof keys.
    mRoofMask = SSCheck1->Value() ? roofs : -1;
    auto storeyShown = [this](int s) { return s >= 1 && s <= 3 && (mStoreyMask & (1 << s)) != 0; };

    // The first pass goes over the marks and settles the faces that belong to an object. The
    // second one, over the faces, hands the result on to the derived faces and hides those without
    // a valid mark.
    for (int32_t i = 0; i < gFaceMarkCount; ++i) {
        FaceMarkRec* m = gFaceMarks.find(i);
        if (!m || m->inUse == 0 || m->face < 0 || m->face >= gTDFaceCount)
            continue;
        TDFace* face = gTDFace.find(m->face);
        if (!face)
            continue;
        if (face->Mark != i) {
            // stale: the face was rebuilt for another mark
            m->inUse = 0;
            continue;
        }
        // Faces of these three types are hidden in this mode whatever storeys are chosen.
        if (m->markType == 14 || m->markType == 33 || m->markType == 43) {
            face->Flags = int16_t(face->Flags | kFaceHidden);
            continue;
        }
        int16_t node = m->owner;
        if (!IsNodeIndex(node))
            continue;
        // A YaneJoin is judged as the object it is linked to, so both appear and vanish together.
        // Without a valid link the face is left as it is.
        if ((gDrawNode[node].Kind & KindFlag::TestMask) == ObjKind::YaneJoin) {
            if (!IsNodeIndex(gDrawNode[node].QueryLink))
                continue;
            node = gDrawNode[node].QueryLink;
        }
        const DrawNode& n = gDrawNode[node];
        const int16_t kind = int16_t(n.Kind & KindFlag::TestMask);
        const int16_t storey = CommonETCModule::GetObjectStorey(node);
        const int16_t layer = gNodeLayer.inRange(node) ? gNodeLayer[node] : 0;
        const bool layered = storey >= 1 && storey <= 3 && FileIOModule::IsStoreyTableSet(storey, 0) != 0;
        bool shown = storeyShown(storey);
        switch (kind) {
        case ObjKind::YanePlane:
        case ObjKind::Douma:
        case ObjKind::Entotu:
        case ObjKind::RoofWind:
            // Following the storeys, a roof shows only when the storey above it does: with "1F"
            // alone the roof of storey 1 is hidden and one looks into the rooms. A roof on storey
            // 3 has nothing above it and stays hidden.
            if (mRoofMask == -1)
                shown = (storey == 1 && storeyShown(2)) || (storey == 2 && storeyShown(3));
            else
                shown = storey >= 1 && storey <= 3 && (mRoofMask & (1 << storey)) != 0;
            break;
        case ObjKind::Room:
        case ObjKind::Tategu:
        case ObjKind::Bihin:
        case ObjKind::Kaidan:
            // On a storey with its own table, objects of these four kinds show only on layer 0.
            if (layered)
                shown = shown && layer == 0;
            break;
        default:
            break;
        }
        // Faces of type 37 have a rule of their own on top. On a storey without a table they need
        // the storey above as well: "1F" alone hides those of storey 1, "1F" and "2F" together
        // show them.
        if (m->markType == 37 && shown) {
            if (storey == 3)
                shown = layer == 0 && storeyShown(3);
            else if (layered && storey == 1)
                shown = layer == 1 && storeyShown(1);
            else if (layered && storey == 2)
                shown = layer == 1 && storeyShown(3);
            else
                shown = storeyShown(storey + 1);
        }
        face->Flags = int16_t(shown ? face->Flags & ~kFaceHidden : face->Flags | kFaceHidden);
    }
    for (int32_t f = std::max<int32_t>(gTDRenderFirst, 0); f < gTDFaceCount; ++f) {
        TDFace* face = gTDFace.find(f);
        if (!face || face->VertexMax <= 0)
            continue;
        // A face derived from another takes over just the hidden bit of its parent, so the pieces
        // of one surface go together.
        if (face->ParentIndex != f) {
            const TDFace* parent = gTDFace.find(face->ParentIndex);
            if (parent)
                face->Flags = int16_t((face->Flags & ~kFaceHidden) | (parent->Flags & kFaceHidden));
            continue;
        }
        const FaceMarkRec* m = face->Mark >= 0 ? gFaceMarks.find(face->Mark) : nullptr;
        // The mark must point back to this face. A face without such a mark belongs to no storey
        // and would otherwise show whatever is chosen.
        if (!m || m->inUse == 0 || m->face != f)
            face->Flags = int16_t(face->Flags | kFaceHidden);
    }
    // The first pass may have shown type 21 again with its storey, so the user's switch is applied
    // after it.
    if (gTDNoDrawMune != 0)
        TDModule::SetMarkTypeVisible(21, 0);
    PersViewModule::SaveCurrentCamera(0);
    TDModule::RenderView(mYaw, -1);
    mLineDrawn = 0;
}

void PersForm::EndChokan()
{
    // Clears the hidden bit on all drawable faces, whoever set it. The lines below then hide again
    // what stays hidden outside this mode.
    for (int32_t f = std::max<int32_t>(gTDRenderFirst, 0); f < gTDFaceCount; ++f) {
        TDFace* face = gTDFace.find(f);
        if (face && face->VertexMax > 0)
            face->Flags = int16_t(face->Flags & ~kFaceHidden);
    }
    TDModule::SetMarkTypeVisible(21, gTDNoDrawMune == 0 ? -1 : 0);
    // Opening covers stay only where their material asks for it.
    const QString cover = gTextureTable.ubound() >= 26 ? gTextureTable[26] : QString();
    const int16_t map = TDModule::RegisterTextureMap(cover, QString(), 0);
    const MapAttrRec* attr = gTDMapAttr.find(map);
    // Bit 1 of the material's flags asks for the covers. Without a record for the map they are
    // hidden as well.
    if (!attr || (attr->flags & 1) == 0)
        TDModule::SetMarkTypeVisible(43, 0);
}

void PersForm::SetSun()
{
    const double x = gTDLightVector[0], y = gTDLightVector[1], z = gTDLightVector[2];
    const double r = std::sqrt(x * x + z * z);
    // A light without a horizontal part points to no compass direction, so the sun values stay as
    // they are.
    if (!(r > 0))
        return;
    const float a = float(x / r), b = float(z / r), c = float(y);
    // The inverse of the compass signs the settings dialog offers.
    struct Sign {
        int sa, sb;
    };
    static const Sign signs[8] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}, {0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    auto sign = [](float v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
    // Only the signs are compared: (-0.7, 0.7) matches entry 0. Entries 4 to 7 match when one
    // component is exactly zero. The index found is the sun position, so the order of the table
    // counts.
    for (int16_t i = 0; i < 8; ++i)
        if (sign(a) == signs[i].sa && sign(b) == signs[i].sb) {
            mSunPos = i;
            break;
        }
    // The vertical part is compared as it stands, not divided by the horizontal length: 1.0 gives
    // height 1 and 0.5 gives 2. At 0.2 or less the present height is kept.
    if (c >= 2)
        mSunHeight = 0;
    else if (c > 0.8f)
        mSunHeight = 1;
    else if (c > 0.2f)
        mSunHeight = 2;
    mSunFixMode = gTDLightMode;
}


// Draws once with trial values and puts the window's own back at once, so that giving up the trial
// needs no undoing. The fog returns to the stored members, the lighting to the state read at the
// start.
void PersForm::DepthPreview(int16_t mode, int32_t begin, int32_t dist, int16_t shade)
{
    const int16_t lighting = TDModule::GetLightingEnabled();
    TDModule::SetLightingEnabled(shade);
    TDModule::SetFogParams(mode, begin, dist);
    TDModule::RenderOrDrawView(mYaw, 0);
    TDModule::SetFogParams(mDepthMode, mDepthBegin, mDepthDist);
    TDModule::SetLightingEnabled(lighting);
}
