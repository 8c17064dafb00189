/*
 * Shows a storey in plan, lets the user choose one wall there, and displays the parts fixed to it
 * in an elevation built from the 3D model's faces. MakeKabeList gathers the walls that
 * FindKabeNear searches under the cursor; a click passes the hit to ChooseKabe, whose direction
 * and offset steer MakeRitumenLines, LoadKabeBuhin and the face tests. Elevation x is minus the
 * distance along the wall's direction and y is minus the height, in model units. FitRitumen needs
 * the bounds from MakeRitumenLines, and DrawRitumen needs the scale from FitRitumen.
 */
#include "views/frm_kabe_buhin.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QLineEdit>
#include <QGridLayout>
#include <QSplitter>
#include <QVBoxLayout>

#include "program/program_globals.h"
#include "elements/fittings/sumbnail_control.h"
#include "elements/fixtures/bihin_module.h"
#include "model3d/store/td_module.h"
#include "plan/commands/plan_host.h"
#include "plan/dispatch/draw_object.h"
#include "plan/model/gaiyo.h"
#include "plan/draw/plan_draw.h"
#include "plan/geometry/outline_loops.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/edge_finders.h"
#include "plan/model/object_store.h"
#include "plan/model/user_settings.h"
#include "plan/model/project_controls.h"
#include "program/settings_files.h"
#include "platform/io/user_data.h"
#include "plan/model/storeys.h"
#include "plan/derived/perimeter.h"
#include "plan/polygons/regions.h"
#include "platform/draw/picturebox.h"
#include "platform/io/folders.h"
#include "platform/io/ini.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/vb/numeric.h"

using namespace KabeBuhinRec;

namespace {

// Makes mRitumenScale model units per twip, whereas mHeimenScale is model units per pixel; the two
// cannot be exchanged.
constexpr int kTwipsPerPixel = 15;
const QString kGuide = QStringLiteral("編集したい壁面を平面図上で選択して下さい。");

// Nearest integer, halves to even; values beyond the 32-bit range are clamped.
int32_t rnd(double v)
{
    // NaN fails both range comparisons below, and converting it to an integer is undefined, so it
    // is turned into 0 here.
    if (!std::isfinite(v))
        return 0;
    v = std::nearbyint(v);
    if (v > 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (v < -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// Takes 64 bits so that the difference of two 32-bit coordinates cannot overflow on the way in.
int sgn(int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// The backslashes matter: library names begin with this text, and FindBuhinShape compares them
// with the PartName of a record character by character.
QString relLibFolder() { return QStringLiteral("外構部品\\外壁部品\\"); }

} // namespace


frmKabeBuhin::frmKabeBuhin()
{
    // The size given to redim is the highest valid index, not the element count; MakeRitumenLines
    // relies on this when it writes Pts[n] after redim(n).
    mRitumenLines.redim(20);
    mKabeBuhin.redim(10);
    mKabeSegs.redim(10);
    buildControls();
}

frmKabeBuhin::~frmKabeBuhin() = default;

void frmKabeBuhin::buildControls()
{
    setCaption(QStringLiteral("外壁部品配置"));
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    Toolbar1 = new platform::Toolbar(this);
    ImageList1 = new platform::ImageList(this);
    // The keys tie the buttons to the code: OnToolbarButtonClick receives them, and setKai builds
    // "k1F" to "k3F" from the storey number.
    struct B { const char* key; const char* cap; int style; };
    const B buttons[] = {
        {"kReturn", "戻る", platform::tbrDefault},     {"kSelect", "選択", platform::tbrButtonGroup},
        {"kPut", "配置", platform::tbrButtonGroup},    {"k1F", "1F", platform::tbrButtonGroup},
        {"k2F", "2F", platform::tbrButtonGroup},       {"k3F", "3F", platform::tbrButtonGroup},
        {"kZoomFit", "全体", platform::tbrDefault},    {"kZoomUp", "拡大", platform::tbrDefault},
        {"kZoomDown", "縮小", platform::tbrDefault},   {"kZoomArea", "範囲拡大", platform::tbrCheck},
        {"kPers", "パース", platform::tbrDefault},
    };
    for (const B& b : buttons)
        Toolbar1->AddButton(QString::fromUtf8(b.key), QString::fromUtf8(b.cap), b.style);
    Toolbar1->ButtonClick = [this](platform::ToolbarButton& b) { OnToolbarButtonClick(b.Key()); };
    top->addWidget(Toolbar1);

    SSSplitter1 = new QSplitter(Qt::Horizontal, this);
    top->addWidget(SSSplitter1, 1);
    auto* left = new QWidget(SSSplitter1);
    auto* leftLay = new QVBoxLayout(left);
    leftLay->setContentsMargins(0, 0, 0, 0);
    picBack2 = new QWidget(left);
    picBack2->setMinimumSize(200, 160);
    auto* b2 = new QVBoxLayout(picBack2);
    b2->setContentsMargins(0, 0, 0, 0);
    picHeimen = new platform::PictureBox(picBack2);
    picHeimen->setObjectName(QStringLiteral("picHeimen"));
    b2->addWidget(picHeimen);
    leftLay->addWidget(picBack2, 2);
    auto* sizes = new QWidget(left);
    auto* sl = new QHBoxLayout(sizes);
    const char* caps[4] = {"幅", "高さ", "奥行き", "奥起点"};
    for (int i = 0; i < 4; ++i) {
        // Captions on one line: the layout gives them the room they need.
        auto* caption = new platform::Label(sizes, QString::fromUtf8(caps[i]));
        caption->setWordWrap(false);
        sl->addWidget(caption);
        Text1[i] = new platform::TextBox(sizes);
        sl->addWidget(Text1[i]);
        // The filter goes on the inner line edit, since that is the widget that gets the keys and
        // the focus, not the box around it.
        Text1[i]->lineEdit()->installEventFilter(this);
    }
    // A hidden canvas for DrawBuhinPreview, which fits the part to this size: 60 pixels less a
    // margin of 4 leave 56.
    picBuhin = new platform::PictureBox(sizes);
    picBuhin->resize(60, 60);
    picBuhin->hide();
    leftLay->addWidget(sizes);
    Picture4 = new QWidget(left);
    Picture4->setMinimumHeight(140);
    leftLay->addWidget(Picture4, 3);

    picBack1 = new QWidget(SSSplitter1);
    auto* grid = new QGridLayout(picBack1);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    picRitumen = new platform::PictureBox(picBack1);
    picRitumen->setObjectName(QStringLiteral("picRitumen"));
    // A plain widget does not take the focus on a click, and without the focus no key press would
    // reach the elevation.
    picRitumen->setFocusPolicy(Qt::StrongFocus);
    // Without tracking Qt reports moves only while a button is held, and the wall under the cursor
    // has to light up in the plan before any click.
    picRitumen->setMouseTracking(true);
    picHeimen->setMouseTracking(true);
    picRitumen->installEventFilter(this);
    VScroll1 = new platform::VScrollBar(picBack1);
    HScroll1 = new platform::HScrollBar(picBack1);
    grid->addWidget(picRitumen, 0, 0);
    grid->addWidget(VScroll1, 0, 1);
    grid->addWidget(HScroll1, 1, 0);
    auto* spanRow = new QWidget(picBack1);
    auto* spl = new QHBoxLayout(spanRow);
    spl->setContentsMargins(2, 0, 2, 0);
    for (const char* text : {"移動量", "mm"}) {
        auto* caption = new platform::Label(spanRow, QString::fromUtf8(text));
        caption->setWordWrap(false);
        spl->addWidget(caption);
        // txtSpan is still null after the first caption alone, so the row comes out as caption,
        // box, unit.
        if (!txtSpan) {
            txtSpan = new platform::TextBox(spanRow);
            spl->addWidget(txtSpan);
        }
    }
    spl->addStretch(1);
    grid->addWidget(spanRow, 2, 0, 1, 2);
    // The elevation takes the height; the distance row keeps its own.
    grid->setRowStretch(0, 1);
    txtSpan->lineEdit()->installEventFilter(this);
    SSSplitter1->setStretchFactor(1, 3);

    StatusBar1 = new platform::StatusBar(this);
    // Two panels are added and panels count from 1, so the guidance text that setStatus writes
    // goes to the second one.
    StatusBar1->AddPanel();
    StatusBar1->AddPanel();
    // The guidance panel takes the bar's free width.
    StatusBar1->Panels(2).setAutoSize(platform::sbrSpring);
    top->addWidget(StatusBar1);

    mnuPop = new QMenu(this);
    mnuPop_Delete = mnuPop->addAction(QStringLiteral("削除(&D)"));
    connect(mnuPop_Delete, &QAction::triggered, this, [this] { OnMnuPopDelete(); });

    picHeimen->onMouseMove = [this](int b, int s, double x, double y) { onHeimenMouseMove(b, s, x, y); };
    picHeimen->onMouseDown = [this](int b, int s, double x, double y) { onHeimenMouseDown(b, s, x, y); };
    picHeimen->onResize = [this] { RefitHeimen(); };
    picRitumen->onMouseDown = [this](int b, int s, double x, double y) { onRitumenMouseDown(b, s, x, y); };
    picRitumen->onMouseMove = [this](int b, int s, double x, double y) { onRitumenMouseMove(b, s, x, y); };
    picRitumen->onMouseUp = [this](int b, int s, double x, double y) { onRitumenMouseUp(b, s, x, y); };
    // Until a wall is chosen there is nothing to fit, so the flag stays set as a note that the
    // pane's size has changed; a refit clears it.
    picRitumen->onResize = [this] {
        mRitumenResized = true;
        if (mKabeChosen) {
            FitRitumen();
            DrawRitumen();
            mRitumenResized = false;
        }
    };
    VScroll1->Change = [this] { onVScrollChange(); };
    HScroll1->Change = [this] { onHScrollChange(); };
}

// ---------------------------------------------------------------------------
// Window life

void frmKabeBuhin::OnFormLoad()
{
    mSumbnail = nullptr;
    try {
        // The class has to be registered before AddProjectControl, which creates the control by
        // its class name. An object of another type makes the cast give null, the same result as a
        // failure, and the code below tests for null before each use.
        SumbnailControl::RegisterClass();
        QWidget* w = VozurModule::AddProjectControl(this, QStringLiteral("SumbnailControl"),
                                                    QStringLiteral("SumbnailControl1"), Picture4);
        mSumbnail = dynamic_cast<SumbnailControl*>(w);
    } catch (...) {
        mSumbnail = nullptr;   // the editor opens without its library list
    }
    if (mSumbnail) {
        auto* lay = new QVBoxLayout(Picture4);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(mSumbnail);
        mSumbnail->setVisible(true);
        mSumbnail->Click = [this](QString& file) { OnSumbnailClick(file); };
    }
    mKabeChosen = false;
    mPendingKey.clear();
    mPartsChanged = false;
    mGhostShown = false;
    // Three forms of the library folder: the installed one and the user's own as full paths for
    // the list control, and the relative one from which the part names are made.
    mBuhinFolder = gDataFolder + QStringLiteral("/外構部品/外壁部品/");
    mOwnBuhinFolder = platform::userDataFolderPath() + QStringLiteral("/外構部品/外壁部品");
    mBuhinFolderRel = relLibFolder();
    LoadCursorSpan();
    if (platform::ToolbarButton* b = Toolbar1->findButton(QStringLiteral("kSelect")))
        b->setValue(platform::tbrPressed);
    OnToolbarButtonClick(QStringLiteral("kSelect"));
    // Runs before setPath below, so that the thumbnails it makes are there when the list is read.
    // A failure is reported and loading goes on.
    if (const QString why = SyncBuhinThumbnails(); !why.isEmpty())
        vb::MsgBox(UserDataWriteFailure(QStringLiteral("外壁部品の一覧"), QStringLiteral("外構部品/外壁部品"), why),
                   vb::vbExclamation);
    mBuhinLibCount = 0;
    if (mSumbnail) {
        mSumbnail->setTextRows(3);
        mSumbnail->setBackColor(0xF0F0F0);
        mSumbnail->setImageSize(100);
        mSumbnail->setFileType(1);
        mSumbnail->setDragEnabled(false);
        // The parts the user saved and the thumbnails made for the installed
        // ones join the installed list.
        mSumbnail->setPath(mBuhinFolder, mOwnBuhinFolder);
        mSumbnail->setListIndex(0);
        mBuhinLibCount = mSumbnail->ListCount();
    }
    // Entry i belongs to item i of the list control. Only the name is filled in here, for example
    // "a.jpg" becomes the relative folder plus "a.tdd"; the shape stays unread, marked by Loaded
    // 0, until ReadBuhinShape sets it to -1.
    mBuhinLib.redim(mBuhinLibCount);
    for (int32_t i = 0; i < mBuhinLibCount; ++i) {
        mBuhinLib[i].Loaded = 0;
        mBuhinLib[i].FileName = Gaiyo::PathChangeExt(mBuhinFolderRel + mSumbnail->List(i), QStringLiteral(".tdd"));
    }
    mRitumenScale[0] = mRitumenScale[1] = 1.0f;
    mRitumenFitScale[0] = mRitumenFitScale[1] = 1.0f;
    mZoomLevel = 0;
    setStatus(kGuide);
}

void frmKabeBuhin::OnFormUnload(int& cancel)
{
    (void)cancel;
    // Comes first because it still draws on the elevation and its marks.
    ClearBuhinSelection();
    if (mSumbnail) {
        // Deletion waits for the event loop, so a handler of the control that is still running can
        // finish; the pointer is cleared at once so that nothing uses it meanwhile.
        mSumbnail->deleteLater();
        mSumbnail = nullptr;
    }
    // Brings back the window that OpenFromPlanWindow hid. There may be no plan window any more, so
    // the lookup that can return null is used.
    if (PlanHost* plan = existingPlanHost())
        plan->ShowPlanWindow();
}

void frmKabeBuhin::setKai(int16_t kai)
{
    // Loads the form first: OnFormLoad resets the window's state, and those resets must not come
    // after the storey has been set.
    load();
    mKai = kai;
    if (platform::ToolbarButton* b = Toolbar1->findButton(QStringLiteral("k%1F").arg(kai)))
        b->setValue(platform::tbrPressed);
    MakeKabeList(kai);
}

void frmKabeBuhin::OpenFromPlanWindow()
{
    PlanHost& plan = planHost();
    plan.PressButton(QStringLiteral("kSelect"));
    frmKabeBuhin& f = frmKabeBuhin::instance();
    f.setKai(plan.GetCurKai());
    // The window is shown before RefitHeimen because the fit goes by the pane's real size in
    // pixels. The plan window is hidden only once this one is up.
    f.showMaximized();
    plan.HidePlanWindow();
    f.RefitHeimen();
}

void frmKabeBuhin::setStatus(const QString& text)
{
    // The plan's mouse-move handler calls this on each move; comparing first avoids setting the
    // same text again and again.
    if (StatusBar1->Panels(2).Text() != text)
        StatusBar1->Panels(2).setText(text);
}

// ---------------------------------------------------------------------------
// Walls of the storey

int16_t frmKabeBuhin::MakeKabeList(int16_t storey)
{
    // Fills mKabeSegs from three sources: the sides of the storey's outlines, the walls that stand
    // outside the first perimeter, and the YaneEdge nodes of list 10. The direction of a segment
    // matters, since ChooseKabe takes the wall's outer side from it. The return value is 0 in all
    // cases.
    vb::Array<PlanPoint> outline;
    int16_t n = 0;
    GaisyuModule::GetRoomsOutlineAll(CommonETCModule::ClampStorey(storey), outline, n);
    mKabeSegCount = 0;
    // The count can be zero or negative, so it is raised to 0 first; the sides are then stored
    // without a further size check and rely on this room.
    mKabeSegs.redim(std::max<int32_t>(n, 0) + 10);
    // Every building's outer walls, and a courtyard's facing into it (its
    // loop runs the other way round); never the step between two loops.
    OutlineLoops::ForEachSide(std::span<const PlanPoint>(outline.data(), std::size_t(std::max<int16_t>(n, 0))),
                              [&](PlanPoint a, PlanPoint b) {
                                  mKabeSegs[mKabeSegCount].a = a;
                                  mKabeSegs[mKabeSegCount].b = b;
                                  ++mKabeSegCount;
                              });
    const int16_t wl = CommonETCModule::GetKabeListOfStorey(storey);
    PlanRegion region;
    bool haveRegion = false;
    ForEachOnList(wl, [&](int16_t k) {
        const DrawNode& d = gDrawNode[k];
        if (!haveRegion && IsKindOf(d, ObjKind::Gaisyu) && d.PointCount > 0) {
            // The first perimeter node with points decides. The smaller of PointCount and the
            // array's size is used, so a count larger than the stored points cannot read past
            // them.
            region = PlanRegion::fromPolygon(std::span<const PlanPoint>(&d.Points[0], std::size_t(std::min<int32_t>(d.PointCount, int32_t(d.Points.size())))));
            haveRegion = true;
        }
    });
    auto grow = [&](int32_t need) {
        if (need > mKabeSegs.ubound())
            mKabeSegs.redimPreserve(need + 10);
    };
    ForEachOnList(wl, [&](int16_t k) {
        const DrawNode& d = gDrawNode[k];
        if (!IsKindOf(d, ObjKind::Kabe) || d.PointCount < 2 || d.Points.size() < 2)
            return;
        // A wall is judged by its midpoint: inside the perimeter it is an inner wall and is
        // skipped. The sum is taken in double, since two large 32-bit coordinates could overflow;
        // 0 and 3001 give 1500.5, which rnd turns into 1500.
        const int32_t mx = rnd((double(d.Points[0].x) + d.Points[1].x) / 2.0);
        const int32_t my = rnd((double(d.Points[0].y) + d.Points[1].y) / 2.0);
        if (haveRegion && PtInRegion(region, mx, my))
            return;
        const int32_t cnt = std::min<int32_t>(d.PointCount, int32_t(d.Points.size()));
        grow(mKabeSegCount + cnt);
        // The remainder closes the shape by joining the last point to the first. With two points
        // the wall is stored once as 0 to 1 and once as 1 to 0, so it has an entry facing each
        // way.
        for (int32_t i = 0; i < cnt; ++i) {
            mKabeSegs[mKabeSegCount].a = d.Points[i];
            mKabeSegs[mKabeSegCount].b = d.Points[(i + 1) % cnt];
            ++mKabeSegCount;
        }
    });
    ForEachOnList(10, [&](int16_t k) {
        const DrawNode& d = gDrawNode[k];
        if (d.Kind != ObjKind::YaneEdge || d.Code != storey || d.Points.size() < 2)
            return;
        grow(mKabeSegCount + 1);
        // Point 1 comes first here, the reverse of the stored order, which turns the facing that
        // ChooseKabe derives to the other side.
        mKabeSegs[mKabeSegCount].a = d.Points[1];
        mKabeSegs[mKabeSegCount].b = d.Points[0];
        ++mKabeSegCount;
    });
    return 0;
}

int16_t frmKabeBuhin::FindKabeNear(int32_t x, int32_t y, int16_t side, int16_t base, PlanPoint& a, PlanPoint& b)
{
    // The search distance in plan units: a gViewScaleX of 10 and a base of 900 give 900. It
    // shrinks with each hit, so the nearest wall wins, and of equally near ones the first. Without
    // a hit the result is -1 and a and b keep their values.
    double tol = rnd(gViewScaleX / 10.0 * base);
    int16_t best = -1;
    for (int32_t i = 0; i < mKabeSegCount; ++i) {
        const PlanPoint p = mKabeSegs[i].a, q = mKabeSegs[i].b;
        bool qualifies;
        // The cursor must lie beside the segment, tested along the axis in which it is longer. For
        // ends at x 0 and 100, a cursor at 50 gives the signs 1 and -1 and qualifies; at 150 both
        // are -1 and it does not. A cursor level with an end gives 0 and 1 and still counts.
        if (std::llabs(int64_t(p.y) - q.y) < std::llabs(int64_t(p.x) - q.x))
            qualifies = sgn(int64_t(q.x) - x) != sgn(int64_t(p.x) - x);
        else
            qualifies = sgn(int64_t(q.y) - y) != sgn(int64_t(p.y) - y);
        if (!qualifies)
            continue;
        double A = 0, B = 0, C = 0;
        CommonETCModule::LineEquation(p, q, A, B, C);
        // The sign of t tells the side of the line. Side 2 drops negative values and side 1
        // positive ones, other values of side accept both, and a point on the line (0) passes
        // whatever the side.
        const double t = std::nearbyint(A * x + B * y + C);
        if ((side == 2 && t < 0) || (side == 1 && t > 0))
            continue;
        const double len = std::sqrt(A * A + B * B);
        if (len == 0)
            continue;
        // A and B need not be of unit length, hence the division: A 3, B 4 and t 50 give a
        // distance of 10.
        const double dist = std::nearbyint(std::fabs(t) / len);
        if (dist < tol) {
            tol = dist;
            best = int16_t(i);
        }
    }
    if (best >= 0) {
        a = mKabeSegs[best].a;
        b = mKabeSegs[best].b;
    }
    return best;
}

// Sets the frame of reference for the elevation; whoever calls it has to rebuild the outlines and
// the part list, which are measured along this direction.
void frmKabeBuhin::ChooseKabe(PlanPoint a, PlanPoint b)
{
    mKabeChosen = true;
    mKabePts[0] = a;
    mKabePts[1] = b;
    PlanVec u;
    double len = 0;
    CommonETCModule::VectorAndLength(a, b, u, len);
    mKabeDir[0] = u.x;
    mKabeDir[1] = u.y;
    // The direction turned by a right angle, in the order plan x, height, plan y. The offset is
    // the same for every point of the wall's line. A wall from (0, 500) to (4000, 500) has the
    // direction (1, 0), the normal (0, 0, -1) and the offset -500.
    mKabeNormal[0] = u.y;
    mKabeNormal[1] = 0;
    mKabeNormal[2] = -u.x;
    mKabeOffset = -u.x * a.y + a.x * u.y;
}

// ---------------------------------------------------------------------------
// Plan pane

void frmKabeBuhin::FitHeimen()
{
    // Fits the visible nodes of list 1 into the pane. If there are none, or their bounds are all
    // zero, the previous scale stays.
    PlanPoint mn{0, 0}, mx{0, 0};
    bool started = false;
    ForEachOnList(1, [&](int16_t k) {
        const DrawNode& d = gDrawNode[k];
        if ((d.Kind & KindFlag::Hidden) || d.PointCount < 1 || d.Points.size() < 1)
            return;
        // Seeded with a real point: starting from (0, 0) would stretch the bounds to the origin
        // for a plan drawn far away from it.
        if (!started) {
            mn = mx = d.Points[0];
            started = true;
        }
        PlanPoint a, b;
        CommonETCModule::GetPointsBounds(d.Points, std::min<int16_t>(d.PointCount, int16_t(d.Points.size())), a, b);
        mn.x = std::min(mn.x, a.x);
        mn.y = std::min(mn.y, a.y);
        mx.x = std::max(mx.x, b.x);
        mx.y = std::max(mx.y, b.y);
    });
    if (!started || (mn.x == 0 && mn.y == 0 && mx.x == 0 && mx.y == 0))
        return;
    const int W = picHeimen->width(), H = picHeimen->height();
    // A pane of 75 pixels or less has no room for the margin: keep the scale.
    if (W <= 75 || H <= 75)
        return;
    // Whole plan units per pixel, cut down and at least 1. The larger of the two axes is used for
    // both, so the plan is not distorted. An extent of 10250 in a pane 575 wide gives 10250 / 500
    // = 20.
    const int64_t k1 = (int64_t(mx.x) - mn.x) / (W - 75);
    const int64_t k2 = (int64_t(mx.y) - mn.y) / (H - 75);
    const double k = double(std::max<int64_t>(1, std::max(k1, k2)));
    mHeimenScale[0] = mHeimenScale[1] = float(k);
    picHeimen->setScaleWidth(W * k);
    picHeimen->setScaleHeight(H * k);
    // Puts the middle of the plan in the middle of the pane: bounds 0 to 10000 and a view 11500
    // wide start at -750.
    picHeimen->setScaleLeft(double((int64_t(mn.x) + mx.x - rnd(W * k)) / 2));
    picHeimen->setScaleTop(double((int64_t(mn.y) + mx.y - rnd(H * k)) / 2));
}

// Paints the storey's plan, the outlines of the walls that can be picked, the chosen wall and the
// hover line, in that order, so that the later ones lie on top.
void frmKabeBuhin::DrawHeimen()
{
    picHeimen->setAutoRedraw(true);
    picHeimen->Cls();
    // Mode 0 is the user-defined scale. In another mode the plan's coordinates have no meaning in
    // this pane, and leaving here comes before the globals below are changed.
    if (picHeimen->ScaleMode() != 0)
        return;
    // The view scale is global and shared with the plan window. It is lent to this pane while
    // drawing and put back at the end, so any exit added in between has to restore it too.
    const double sx = gViewScaleX, sy = gViewScaleY;
    gViewScaleX = mHeimenScale[0];
    gViewScaleY = mHeimenScale[1];
    const int16_t rl = mKai == 2 ? 2 : (mKai == 3 ? 3 : 1);
    CommonVozurModule::DrawDrawList(*picHeimen, rl, -1);
    const int16_t wl = CommonETCModule::GetKabeListOfStorey(mKai);
    // The same (first) perimeter node as the candidate list, so that every
    // dotted wall can be picked.
    PlanRegion region;
    bool haveRegion = false;
    ForEachOnList(wl, [&](int16_t k) {
        const DrawNode& d = gDrawNode[k];
        if (!haveRegion && IsKindOf(d, ObjKind::Gaisyu) && d.PointCount > 0) {
            region = PlanRegion::fromPolygon(std::span<const PlanPoint>(&d.Points[0], std::size_t(std::min<int32_t>(d.PointCount, int32_t(d.Points.size())))));
            haveRegion = true;
        }
    });
    const int oldStyle = picHeimen->DrawStyle();
    picHeimen->setDrawStyle(2);
    ForEachOnList(wl, [&](int16_t k) {
        const DrawNode& d = gDrawNode[k];
        if (!IsKindOf(d, ObjKind::Kabe) || d.Points.size() < 2)
            return;
        const int32_t mx = int32_t((int64_t(d.Points[0].x) + d.Points[1].x) / 2);
        const int32_t my = int32_t((int64_t(d.Points[0].y) + d.Points[1].y) / 2);
        if (haveRegion && PtInRegion(region, mx, my))
            return;
        CommonVozurModule::DrawObjectOutline(*picHeimen, k, 0);
    });
    ForEachOnList(10, [&](int16_t k) {
        const DrawNode& d = gDrawNode[k];
        if (d.Kind == ObjKind::YaneEdge && d.Code == mKai)
            CommonVozurModule::DrawObjectOutline(*picHeimen, k, 0);
    });
    picHeimen->setDrawStyle(oldStyle);
    if (mKabeChosen)
        DrawKabeArrow();
    if (mLineShapeVisible) {
        // LineShape(0): the hovered wall, 60 mm off it on its outer side.
        PlanVec u;
        double len = 0;
        // For a wall running right the direction is (1, 0), so the line lies at y - 60, the side
        // to which ChooseKabe's normal points.
        CommonETCModule::VectorAndLength(mHoverKabeA, mHoverKabeB, u, len);
        platform::OverlayLine& l = picHeimen->OverlayLineItem(QStringLiteral("LineShape"), 0);
        l.X1 = mHoverKabeA.x + 60 * u.y;
        l.Y1 = mHoverKabeA.y - 60 * u.x;
        l.X2 = mHoverKabeA.x + u.x * len + 60 * u.y;
        l.Y2 = mHoverKabeA.y + u.y * len - 60 * u.x;
        l.BorderColor = vb::RGB(255, 255, 0);
        l.BorderWidth = 3;
        l.Visible = true;
    } else if (picHeimen->hasOverlay(QStringLiteral("LineShape"), 0)) {
        picHeimen->OverlayLineItem(QStringLiteral("LineShape"), 0).Visible = false;
    }
    picHeimen->Refresh();
    gViewScaleX = sx;
    gViewScaleY = sy;
}

// Must run inside DrawHeimen, while gViewScaleX holds the scale of this pane, because the line
// width is worked out from it.
void frmKabeBuhin::DrawKabeArrow()
{
    const int32_t red = vb::RGB(255, 0, 0);
    picHeimen->setFillColor(red);
    picHeimen->setForeColor(red);
    const int oldWidth = picHeimen->DrawWidth();
    // Converts gKabeAtu[0] to pixels and makes it odd, so the thick line has a middle pixel on the
    // wall's line: 120 units at scale 20 are 6 pixels, drawn as 7. The lower bound keeps a zero
    // scale from dividing by zero.
    const int w = std::max(1, rnd(gKabeAtu[0] / std::max(0.001, gViewScaleX)) | 1);
    picHeimen->setDrawWidth(w);
    picHeimen->Line(mKabePts[0].x, mKabePts[0].y, mKabePts[1].x, mKabePts[1].y, red);
    picHeimen->setDrawWidth(oldWidth);
    // The arrow in pixels: its head at the wall, the shaft away from it.
    const double k = mHeimenScale[0];
    // (nx, nz) is the wall's outer normal and (tx, tz) runs along the wall. Multiplying by k turns
    // pixels into plan units: the tip sits 5 pixels off the wall, the shaft is 25 long and the
    // barbs go 10 back and 10 sideways. At scale 20 the shaft is 500 units.
    const double nx = mKabeDir[1], nz = -mKabeDir[0];
    const double tx = nz, tz = -nx;
    const double mxp = double((int64_t(mKabePts[0].x) + mKabePts[1].x) / 2);
    const double myp = double((int64_t(mKabePts[0].y) + mKabePts[1].y) / 2);
    const double bx = mxp + 5 * nx * k, by = myp + 5 * nz * k;
    picHeimen->Line(bx, by, bx + 25 * nx * k, by + 25 * nz * k, red);
    picHeimen->Line(bx, by, bx + (10 * nx - 10 * tx) * k, by + (10 * nz - 10 * tz) * k, red);
    picHeimen->Line(bx, by, bx + (10 * nx + 10 * tx) * k, by + (10 * nz + 10 * tz) * k, red);
}

void frmKabeBuhin::RefitHeimen()
{
    FitHeimen();
    // The scale under the cursor has changed, so the wall found for the old one is no longer shown
    // as hovered.
    mLineShapeVisible = false;
    DrawHeimen();
}

void frmKabeBuhin::onHeimenMouseMove(int, int, double x, double y)
{
    PlanPoint a, b;
    const int16_t i = FindKabeNear(rnd(x), rnd(y), 2, 900, a, b);
    const bool was = mLineShapeVisible;
    // After a miss the old hover points stay in place, so mLineShapeVisible, not the points, tells
    // whether a wall is under the cursor.
    if (i >= 0) {
        mHoverKabeA = a;
        mHoverKabeB = b;
    }
    mLineShapeVisible = i >= 0;
    // One redraw is also needed when the line has just gone, to take it off the picture; with no
    // line before or after, the costly redraw is skipped.
    if (was || mLineShapeVisible)
        DrawHeimen();
    if (!mKabeChosen)
        setStatus(kGuide);
}

void frmKabeBuhin::onHeimenMouseDown(int button, int, double, double)
{
    // The click goes by the hovered wall and not by its own position, so the wall chosen is the
    // one that was lit up. Two equal hover points are no wall and are refused.
    const double dist = std::hypot(double(mHoverKabeA.x) - mHoverKabeB.x, double(mHoverKabeA.y) - mHoverKabeB.y);
    if (std::nearbyint(dist) != 0 && button == 1 && mLineShapeVisible) {
        // The order is fixed: the outlines and the part list read the wall's direction, the fit
        // reads the bounds of the outlines, and the drawing reads all of them.
        ChooseKabe(mHoverKabeA, mHoverKabeB);
        MakeRitumenLines();
        LoadKabeBuhin();
        FitRitumen();
        DrawRitumen();
        // A put command kept back in mPendingKey is carried out now that there is a wall to put
        // parts on.
        if (mPendingKey == QLatin1String("kPut")) {
            PressToolButton(QStringLiteral("kPut"));
            mPendingKey.clear();
        }
    }
    mLineShapeVisible = false;
    DrawHeimen();
}

// ---------------------------------------------------------------------------
// Elevation

void frmKabeBuhin::MakeRitumenLines()
{
    // Projects the model's faces onto the chosen wall. Kind 0 is a face in the wall's plane, 1 a
    // parallel face at another depth, 2 a face turned away at an angle but still looking outwards;
    // DrawRitumen draws 0 in black and the others in grey.
    mRitumenLines.redim(20);
    mRitumenLineCount = 0;
    const double dx = mKabeDir[0], dy = mKabeDir[1];
    const double wx = dy, wy = -dx;
    // The faces an element makes share its mark, and the face tests depend
    // on the mark alone: each mark is tested once (a model has many times
    // more faces than marks, and a test walks the plan's lists).
    enum : int8_t { kUntested = 0, kTaken = 1, kLeft = 2 };
    std::vector<int8_t> markTest(std::size_t(gFaceMarks.size()), kUntested);
    for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f) {
        const TDFace* face = gTDFace.find(f);
        if (!face)
            break;
        const FaceMarkRec* mark = gFaceMarks.find(face->Mark);
        if (face->Mark == -1 || !mark || mark->owner == -1 || face->VertexMax == 0)
            continue;
        bool take = false;
        switch (mark->markType) {
        // These mark types are taken without a test. Type 6 has to pass IsKabeFaceOutside, and 20
        // and 27 have to belong to a wall that runs like the chosen one; other types are left out.
        case 1: case 2: case 5: case 8: case 10: case 12: case 13: case 15: case 16: case 17:
            take = true;
            break;
        case 6: case 20: case 27: {
            // Mark numbers need not start at 0, so the lower bound of gFaceMarks is taken off to
            // get the place in the table.
            int8_t& known = markTest[std::size_t(face->Mark - gFaceMarks.lbound())];
            if (known == kUntested) {
                int16_t r = 0;
                if (mark->markType == 6)
                    r = IsKabeFaceOutside(f);
                else if (mark->markType == 20)
                    r = IsTateguOnKabe(f);
                else
                    IsTateguFaceOnKabe(f, r);
                known = r != 0 ? kTaken : kLeft;
            }
            take = known == kTaken;
            break;
        }
        default:
            break;
        }
        if (!take)
            continue;
        const int32_t n = std::min<int32_t>(face->VertexMax, int32_t(face->Vertex.size()));
        if (n <= 0)
            continue;
        const double fx = face->Plane[0], fy = face->Plane[2];
        int16_t kind;
        // Compares the face's normal with the wall's. The same direction gives 0. An opposite face
        // has a dot product of -1, and a side wall or a level face has 0, so all three are dropped
        // as not facing the viewer. A face turned by 45 degrees has about 0.7 and becomes kind 2.
        if ((fy - wy) * (fy - wy) + (fx - wx) * (fx - wx) >= 0.001) {
            if (fx * wx + fy * wy <= 0.001)
                continue;
            kind = 2;
        } else {
            const TDVertex* v0 = gTDVertex.find(face->Vertex[0]);
            if (!v0)
                continue;
            // Built like mKabeOffset, so the difference is the distance between the two planes.
            // One vertex is enough, because the face is parallel to the wall here.
            const double J = v0->X * dy - v0->Y * dx;
            kind = std::fabs(mKabeOffset - J) > gKabeAtu[0] ? 1 : 0;
        }
        if (mRitumenLineCount >= mRitumenLines.ubound())
            mRitumenLines.redimPreserve(mRitumenLineCount + 10);
        RitumenLine& l = mRitumenLines[mRitumenLineCount];
        l.Kind = kind;
        l.Face = f;
        l.Count = int16_t(n);
        l.Pts.redim(n);
        bool ok = true;
        for (int32_t j = 0; j < n; ++j) {
            const TDVertex* v = gTDVertex.find(face->Vertex[j]);
            if (!v) {
                ok = false;
                break;
            }
            // The viewer stands outside and looks at the wall, so its direction runs from right to
            // left and x is negated; heights are negated because the canvas counts downwards. With
            // the direction (1, 0), a vertex at X 1000 and height 2500 becomes (-1000, -2500).
            l.Pts[j] = PlanPoint{rnd(-(v->X * dx + v->Y * dy)), -v->Height};
        }
        // The count has not been raised yet, so the half-filled slot is simply used again by the
        // next face.
        if (!ok)
            continue;
        // Repeats the first point after the last, outside Count. DrawRitumen and SnapRitumenPoint
        // read one point past Count to get the closing edge.
        l.Pts[n] = l.Pts[0];
        ++mRitumenLineCount;
    }
    // With fewer than two outlines the earlier bounds stay in force.
    if (mRitumenLineCount >= 2) {
        mRitumenMin = mRitumenMax = mRitumenLines[0].Pts[0];
        for (int32_t i = 0; i < mRitumenLineCount; ++i) {
            const RitumenLine& l = mRitumenLines[i];
            for (int32_t j = 0; j < l.Count; ++j) {
                mRitumenMin.x = std::min(mRitumenMin.x, l.Pts[j].x);
                mRitumenMin.y = std::min(mRitumenMin.y, l.Pts[j].y);
                mRitumenMax.x = std::max(mRitumenMax.x, l.Pts[j].x);
                mRitumenMax.y = std::max(mRitumenMax.y, l.Pts[j].y);
            }
        }
    }
}

// Scales the bounds plus a margin of 2000 across and 1000 down to the pane, taking the larger
// ratio for both axes. Bounds of 8000 by 6000 in 800 by 600 pixels (12000 by 9000 twips) give
// 0.833 and 0.778; 0.833 wins and the view becomes 10000 by 7500.
void frmKabeBuhin::FitRitumen()
{
    const double W = std::max(1, picRitumen->width()) * kTwipsPerPixel;
    const double H = std::max(1, picRitumen->height()) * kTwipsPerPixel;
    const double sx = (std::fabs(double(mRitumenMax.x) - mRitumenMin.x) + 2000) / W;
    const double sy = (std::fabs(double(mRitumenMax.y) - mRitumenMin.y) + 1000) / H;
    const float s = float(std::max(sx, sy));
    mRitumenScale[0] = mRitumenScale[1] = mRitumenFitScale[0] = mRitumenFitScale[1] = s;
    const float sw = float(W * s), sh = float(H * s);
    const float sl = (float(double(mRitumenMin.x) + mRitumenMax.x) - sw) / 2;
    const float st = (float(double(mRitumenMin.y) + mRitumenMax.y) - sh) / 2;
    picRitumen->setScaleWidth(sw);
    picRitumen->setScaleHeight(sh);
    picRitumen->setScaleLeft(sl);
    picRitumen->setScaleTop(st);
    mZoomLevel = 0;
    // Keeps the fitted view as left, top, centre x, centre y, width and height, next to a zoom
    // level of 0.
    mFitView[0] = sl;
    mFitView[1] = st;
    mFitView[2] = sw / 2 + sl;
    mFitView[3] = sh / 2 + st;
    mFitView[4] = sw;
    mFitView[5] = sh;
    // Setting up the bars can raise their Change event; the lock lets the handlers tell that from
    // scrolling by the user. Value 0 in the range -20 to 20 is the fitted position.
    mScrollLocked = true;
    for (platform::ScrollBar* bar : {static_cast<platform::ScrollBar*>(VScroll1), static_cast<platform::ScrollBar*>(HScroll1)}) {
        bar->setMin(-20);
        bar->setMax(20);
        bar->setValue(0);
        bar->setLargeChange(20);
    }
    mScrollLocked = false;
}

namespace {
// A device pixel coordinate, rounded as the canvas rounds Line's ends.
int toDevice(double v)
{
    if (!std::isfinite(v))
        return 0;
    // The limit keeps the result well inside an int, and also the difference of two such
    // coordinates, which DrawRitumen takes.
    return int(std::lround(std::clamp(v, -1.0e8, 1.0e8)));
}
} // namespace

void frmKabeBuhin::DrawRitumen()
{
    picRitumen->setAutoRedraw(true);
    picRitumen->Cls();
    picRitumen->setForeColor(0);
    // Back to plain drawing (13), since the ghost code switches the canvas to XOR (7).
    picRitumen->setDrawMode(13);
    // The marks belong to the selection as last drawn; ShowPartMarks sets up new ones for the
    // selected parts further down.
    unloadMarks();
    const int32_t grey = vb::RGB(160, 160, 160);
    // The faces off the wall's plane in grey, then those in it in black. A
    // facade has tens of thousands of faces: their edges go to the device as
    // paths of the same pixel points Line would take, not line by line, a
    // few thousand points a path so the buffers stay small.
    //
    // Each edge is a figure of its own (a closed figure is joined at its
    // corners, where Line leaves pixels out). The stroker of a path widens
    // an edge that runs against the one before it, so the edges going right
    // or down and those going left or up go in separate paths; an edge that
    // is one pixel point draws nothing and is left out. Where the pane's
    // border cuts an edge running up-right or down-left, the cut can tip it
    // from mostly across to mostly down or back: such an edge is stroked by
    // itself, as Line does.
    platform::Dc& dc = picRitumen->hDC();
    const QSize device = picRitumen->Image().size();
    auto inside = [&](platform::GdiPoint p) { return p.x >= 0 && p.y >= 0 && p.x < device.width() && p.y < device.height(); };
    // Both ends beyond one side: the stroker cuts the whole edge away.
    auto beyondOneSide = [&](platform::GdiPoint p, platform::GdiPoint q) {
        return (p.x <= -2 && q.x <= -2) || (p.y <= -2 && q.y <= -2) || (p.x >= device.width() + 2 && q.x >= device.width() + 2) ||
               (p.y >= device.height() + 2 && q.y >= device.height() + 2);
    };
    const int oldBk = dc.SetBkMode(platform::TRANSPARENT);
    struct Batch {
        std::vector<platform::GdiPoint> pts;
        std::vector<int> counts;
    } batches[3];   // forward, back, one cut edge
    // Strokes one batch with the pen that is current at that moment and empties it. An empty batch
    // is skipped, so calling it at the end of a pass does no harm.
    auto flush = [&](Batch& b) {
        if (b.counts.empty())
            return;
        dc.BeginPath();
        dc.PolyPolyline(b.pts.data(), b.counts.data(), int(b.counts.size()));
        dc.EndPath();
        dc.StrokePath();
        b.pts.clear();
        b.counts.clear();
    };
    std::optional<PlanPoint> last;   // where Line would leave CurrentX/Y
    for (int pass = 0; pass < 2; ++pass) {
        picRitumen->setForeColor(pass == 0 ? grey : 0);
        for (int32_t i = 0; i < mRitumenLineCount; ++i) {
            const RitumenLine& l = mRitumenLines[i];
            // Passes over kind 0 in the first round and over everything else in the second, so the
            // black outlines end up on top of the grey ones.
            if ((pass == 0) == (l.Kind == 0) || l.Count < 1)
                continue;
            QPointF q = picRitumen->toPixel(l.Pts[0].x, l.Pts[0].y);
            platform::GdiPoint from{toDevice(q.x()), toDevice(q.y())};
            for (int32_t a = 1; a <= l.Count; ++a) {
                q = picRitumen->toPixel(l.Pts[a].x, l.Pts[a].y);
                const platform::GdiPoint to{toDevice(q.x()), toDevice(q.y())};
                const int dx = std::abs(to.x - from.x), dy = std::abs(to.y - from.y);
                if (dx != 0 || dy != 0) {
                    // The longer axis decides the direction: from (0, 0) to (3, -10) the edge is
                    // mostly vertical and goes up, so it belongs to the backward batch.
                    const bool back = dx < dy ? to.y < from.y : to.x < from.x;
                    // The differences can reach 200 million each, so the product needs 64 bits. A
                    // negative product means the edge runs up-right or down-left.
                    const bool mixed = (int64_t(to.x) - from.x) * (int64_t(to.y) - from.y) < 0;
                    const bool cut = mixed && !(inside(from) && inside(to)) && !beyondOneSide(from, to);
                    Batch& b = batches[cut ? 2 : back ? 1 : 0];
                    b.pts.push_back(from);
                    b.pts.push_back(to);
                    b.counts.push_back(2);
                    // A cut edge is stroked at once and so stays alone in its path; the other
                    // batches go out at 4096 points, which is 2048 edges.
                    if (cut || b.pts.size() >= 4096)
                        flush(b);
                }
                from = to;
            }
            last = l.Pts[l.Count];
        }
        // Both batches must be emptied before the next pass changes the colour, or the grey edges
        // left in them would be stroked in black.
        flush(batches[0]);
        flush(batches[1]);
    }
    picRitumen->setForeColor(0);
    dc.SetBkMode(oldBk);
    if (last) {
        picRitumen->setCurrentX(last->x);
        picRitumen->setCurrentY(last->y);
    }
    for (int32_t i = 0; i < mKabeBuhinCount; ++i) {
        const KabeBuhinItem& it = mKabeBuhin[i];
        int32_t lineC, boxC;
        if (it.Selected) {
            lineC = vb::RGB(255, 0, 0);
            boxC = vb::RGB(255, 160, 160);
            ShowPartMarks(i);
        } else {
            lineC = vb::RGB(0, 0, 255);
            boxC = vb::RGB(160, 160, 255);
        }
        // The part's y is its lower edge and the canvas counts downwards, so the box reaches up to
        // y - Height.
        picRitumen->Line(it.x, it.y - it.Height, it.x + it.Width, it.y, boxC, platform::Canvas::LineBox::B);
        // Segs holds the ends of the lines in pairs, relative to the part's x and y; the second
        // bound guards against a SegCount larger than the stored points.
        for (int32_t k = 0; k + 1 < 2 * it.SegCount && k + 1 < int32_t(it.Segs.size()); k += 2)
            picRitumen->Line(it.Segs[k].x + it.x, it.Segs[k].y + it.y, it.Segs[k + 1].x + it.x,
                             it.Segs[k + 1].y + it.y, lineC);
    }
    if (isVisible())
        picRitumen->Refresh();
    // Cls has wiped the ghost. If the flag stayed set, the next attempt to erase it by XOR would
    // draw it instead.
    mGhostShown = false;
}

void frmKabeBuhin::RefreshRitumen()
{
    if (!mKabeChosen) {
        // Bounds shrunk to a point leave FitRitumen with its margins alone, so the empty view
        // covers at least 2000 by 1000 units around the origin.
        mRitumenMax = PlanPoint{0, 0};
        mRitumenMin = PlanPoint{0, 0};
        FitRitumen();
        picRitumen->Cls();
    }
    DrawRitumen();
}

// ---------------------------------------------------------------------------
// Face tests

namespace {
// The first node of the list that holds node o (-1 for a broken chain).
int16_t listHeadOf(int16_t o)
{
    int32_t n = o;
    // The step limit is the number of nodes: a chain that runs in a circle ends there and yields
    // -1 instead of looping for ever.
    for (int32_t steps = 0; IsNodeIndex(n) && steps < int32_t(gDrawNode.size()); ++steps) {
        if (gDrawNode[n].Prev == -1)
            return int16_t(n);
        n = gDrawNode[n].Prev;
    }
    return -1;
}

// The storey whose list (first + 0..2) starts at h, 0 for none.
int16_t storeyOfHead(int16_t h, int16_t first)
{
    for (int16_t s = 0; s < 3; ++s)
        if (const DrawLink* l = Drawlinks.find(first + s); l && h >= 0 && l->First == h)
            return int16_t(s + 1);
    return 0;
}

// Finds the plan node that made a face and the middle of its first two points. On false, owner and
// m are left as they were.
bool ownerMid(int32_t face, int16_t& owner, PlanPoint& m)
{
    const TDFace* f = gTDFace.find(face);
    if (!f)
        return false;
    const FaceMarkRec* mk = gFaceMarks.find(f->Mark);
    if (!mk || !IsNodeIndex(mk->owner))
        return false;
    const DrawNode& d = gDrawNode[mk->owner];
    if (d.Points.size() < 2)
        return false;
    owner = mk->owner;
    m.x = rnd(float((float(d.Points[0].x) + float(d.Points[1].x)) / 2));
    m.y = rnd((double(d.Points[0].y) + d.Points[1].y) / 2);
    return true;
}
} // namespace

int16_t frmKabeBuhin::IsKabeFaceOutside(int32_t face)
{
    // Returns -1 for yes and 0 for no. The wall counts as outside when its midpoint is not in the
    // perimeter of its own storey, found through the lists 7 to 9; a node in none of these gives
    // 0.
    int16_t o = -1;
    PlanPoint m;
    if (!ownerMid(face, o, m))
        return 0;
    const int16_t s = storeyOfHead(listHeadOf(o), 7);
    if (s == 0)
        return 0;
    const int16_t p = GaisyuModule::FindStoreyPerimeter(s);
    // Without a usable perimeter nothing can be called inside, so the wall is kept in the
    // elevation.
    if (p == -1 || !IsNodeIndex(p))
        return -1;
    const DrawNode& d = gDrawNode[p];
    const int32_t cnt = std::min<int32_t>(d.PointCount, int32_t(d.Points.size()));
    if (cnt <= 0)
        return -1;
    PlanRegion rg = PlanRegion::fromPolygon(std::span<const PlanPoint>(&d.Points[0], std::size_t(cnt)));
    return PtInRegion(rg, m.x, m.y) ? 0 : -1;
}

// Looks for the wall edge at the owner's midpoint, within gKabeAtu[0], and compares its direction
// with the chosen wall's. Position is not compared: an owner on a parallel wall at another depth
// passes too, and MakeRitumenLines then sorts its faces by depth.
int16_t frmKabeBuhin::IsTateguOnKabe(int32_t face)
{
    int16_t o = -1;
    PlanPoint m;
    if (!ownerMid(face, o, m))
        return 0;
    const int16_t s = storeyOfHead(listHeadOf(o), 4);
    if (s == 0)
        return 0;
    const int16_t L = CommonETCModule::GetKabeListOfStorey(s);
    PlanPoint a, b;
    if (CommonETCModule::FindEdgeInList(L, m.x, m.y, 2, gKabeAtu[0], a, b) < 0)
        return 0;
    PlanVec u;
    double len = 0;
    CommonETCModule::VectorAndLength(a, b, u, len);
    const double ex = u.x - mKabeDir[0], ey = u.y - mKabeDir[1];
    // The squared gap is 0 for the same direction and 4 for the opposite one, so the wall on the
    // far side of a building does not pass.
    return ex * ex + ey * ey < 0.001 ? -1 : 0;
}

void frmKabeBuhin::IsTateguFaceOnKabe(int32_t face, int16_t& result)
{
    // Set first, so that the early exits and an owner of another kind report no.
    result = 0;
    const TDFace* f = gTDFace.find(face);
    const FaceMarkRec* mk = f ? gFaceMarks.find(f->Mark) : nullptr;
    if (!mk || !IsNodeIndex(mk->owner))
        return;
    if (gDrawNode[mk->owner].Kind == ObjKind::Tategu)
        result = IsTateguOnKabe(face);
}

// ---------------------------------------------------------------------------
// Part shapes and the part to put

int16_t frmKabeBuhin::ReadBuhinShape(int16_t index, const QString& name)
{
    // Parses a part's text file into the library entry at index. It returns 0 whether it succeeds
    // or not; success shows in Loaded, which becomes -1 only after the file has opened, and until
    // then the entry is not touched.
    BuhinShape* e = mBuhinLib.find(index);
    if (!e)
        return 0;
    const auto path = FindDataFile(name);
    if (!path || !QFile::exists(*path))
        return 0;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    e->FileName = name;
    e->Loaded = -1;
    e->FaceCount = 0;
    e->Faces.redim(0);
    vb::Array<BuhinFace::V> buf(10);
    int32_t i = 0, j = 0;
    QString block;
    // Reads "x,height,depth" and negates the height to match the elevation: "100,2500,30" becomes
    // 100, -2500, 30. Fewer than three numbers, text or values beyond 1e9 make the line count as
    // absent.
    auto triple = [](const QString& v, BuhinFace::V& out) {
        const QStringList p = v.split(QLatin1Char(','));
        if (p.size() < 3)
            return false;
        double a[3];
        for (int k = 0; k < 3; ++k) {
            bool ok = false;
            a[k] = p[k].trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(a[k]) || std::fabs(a[k]) > 1e9)
                return false;
        }
        out.x = rnd(a[0]);
        out.v = -rnd(a[1]);
        out.d = rnd(a[2]);
        return true;
    };
    while (!file.atEnd()) {
        const QString line = QString::fromLocal8Bit(file.readLine()).trimmed();
        if (line.isEmpty())
            continue;
        if (line.contains(QLatin1Char('{'))) {
            block = line.left(line.indexOf(QLatin1Char('{'))).trimmed();
            // A new face starts collecting vertices from 0, whereas the face number j goes up at
            // the closing brace.
            if (block == QLatin1String("Face"))
                i = 0;
        } else if (const int eq = line.indexOf(QLatin1Char('=')); eq >= 0) {
            const QString key = line.left(eq).trimmed(), val = line.mid(eq + 1).trimmed();
            if (key == QLatin1String("FaceMax")) {
                bool ok = false;
                const int v = val.toInt(&ok);
                // Bounds the allocation for an absurd count. The line has to come before the Face
                // blocks, because it makes the slots that they fill.
                if (ok && v >= 0 && v < 100000) {
                    e->FaceCount = v;
                    e->Faces.redim(v);
                }
            } else if (key == QLatin1String("Vertex")) {
                BuhinFace::V v;
                if (triple(val, v) && i < 1000000) {
                    if (i >= buf.ubound())
                        buf.redimPreserve(i + 10);
                    buf[i++] = v;
                }
            } else if (key == QLatin1String("MinVertex") || key == QLatin1String("MaxVertex")) {
                BuhinFace::V v;
                if (triple(val, v)) {
                    // These heights are negated as well, so for a part 300 high standing on 0,
                    // Min[1] is 0 and Max[1] is -300.
                    int32_t* t = key == QLatin1String("MinVertex") ? e->Min : e->Max;
                    t[0] = v.x;
                    t[1] = v.v;
                    t[2] = v.d;
                }
            } else if (key == QLatin1String("Texture")) {
                if (BuhinFace* f = e->Faces.find(j))
                    f->Texture = val;
            }
        } else if (line == QLatin1String("}")) {
            if (block == QLatin1String("Face")) {
                // A face beyond FaceMax has no slot: it is left out.
                if (BuhinFace* f = e->Faces.find(j)) {
                    f->VertexCount = i;
                    f->Vertices.redim(std::max<int32_t>(i, 0));
                    for (int32_t k = 0; k < i; ++k)
                        f->Vertices[k] = buf[k];
                }
                ++j;
            }
            block.clear();
        }
    }
    file.close();
    const QString atd = Gaiyo::PathChangeExt(*path, QStringLiteral(".atd"));
    e->dOffset = CommonModule::GetIniString(QStringLiteral("Attribute"), QStringLiteral("dOffset"),
                                            QStringLiteral("False"), atd) == QLatin1String("True")
                     ? -1
                     : 0;
    // The depth is taken before the shift to the origin below; the order of the two does not
    // change it.
    e->Depth = std::abs(e->Max[2] - e->Min[2]);
    e->SegCount = 0;
    e->Segs.redim(0);
    for (int32_t k = 0; k < e->FaceCount && k <= e->Faces.ubound(); ++k) {
        const BuhinFace& f = e->Faces[k];
        const int32_t n = std::min<int32_t>(f.VertexCount, int32_t(f.Vertices.size()));
        if (n <= 0)
            continue;
        // Makes room for all n edges of the face, two points each. Edges skipped below leave spare
        // room at the end, so readers must go by SegCount and not by the array's size.
        e->Segs.redimPreserve(2 * (e->SegCount + n));
        for (int32_t a = 0; a < n; ++a) {
            const BuhinFace::V& p = f.Vertices[a];
            const BuhinFace::V& q = f.Vertices[(a + 1) % n];
            const double ex = double(q.x) - p.x, ey = double(q.v) - p.v;
            // Drops edges that shrink to a point when seen from the front, such as those running
            // into the depth. A step of (1, 1) gives 2 and is dropped; (2, 0) gives 4 and is kept.
            if (std::nearbyint(ex * ex + ey * ey) > 2) {
                e->Segs[2 * e->SegCount] = PlanPoint{p.x, p.v};
                e->Segs[2 * e->SegCount + 1] = PlanPoint{q.x, q.v};
                ++e->SegCount;
            }
        }
    }
    // Moves the outline so that its minimum corner is at the origin: x from 50 to 250 becomes 0 to
    // 200. This has to happen before Min is set to zero below.
    for (int32_t k = 0; k < 2 * e->SegCount; ++k) {
        e->Segs[k].x -= e->Min[0];
        e->Segs[k].y -= e->Min[1];
    }
    e->Max[0] -= e->Min[0];
    e->Max[1] -= e->Min[1];
    e->Max[2] -= e->Min[2];
    e->Min[0] = e->Min[1] = e->Min[2] = 0;
    return 0;
}

int16_t frmKabeBuhin::DrawBuhinPreview(int32_t index)
{
    const BuhinShape* e = mBuhinLib.find(index);
    picBuhin->setAutoRedraw(true);
    picBuhin->Cls();
    if (!e)
        return 0;
    const double w = std::abs(e->Max[0] - e->Min[0]), h = std::abs(e->Max[1] - e->Min[1]);
    const double W = picBuhin->width(), H = picBuhin->height();
    // Never below 1, so a small part is not enlarged. A part 560 wide on the 60-pixel canvas gives
    // 560 / 56 = 10 units per pixel.
    const double s = std::max({1.0, w / std::max(1.0, W - 4), h / std::max(1.0, H - 4)});
    picBuhin->setScaleWidth(W * s);
    picBuhin->setScaleHeight(H * s);
    picBuhin->setScaleLeft(double((int64_t(e->Max[0]) + e->Min[0] - rnd(W * s)) / 2));
    picBuhin->setScaleTop(double((int64_t(e->Max[1]) + e->Min[1] - rnd(H * s)) / 2));
    for (int32_t k = 0; k + 1 < 2 * e->SegCount; k += 2)
        picBuhin->Line(e->Segs[k].x, e->Segs[k].y, e->Segs[k + 1].x, e->Segs[k + 1].y, 0);
    return 0;
}

void frmKabeBuhin::mSet3DBihinChange(const QString& name, int32_t mountHeight)
{
    if (!name.isEmpty()) {
        picRitumen->setDrawMode(7);
        // The old ghost is erased before the sizes change: XOR removes a frame only when exactly
        // the same frame is drawn again.
        if (mGhostShown)
            ToggleBuhinGhost(mDragP1, mDragP2, false);
        int32_t mn[3], mx[3];
        if (BihinModule::LoadBihinListFile(name, mn, mx)) {
            // The file's triples are in the order x, height, depth, hence index 2 for the depth
            // and 1 for the height.
            MinX(mCurBuhin) = mn[0];
            MinDepth(mCurBuhin) = mn[2];
            MaxX(mCurBuhin) = mx[0];
            MaxDepth(mCurBuhin) = mx[2];
            MinHeight(mCurBuhin) = mn[1];
            MaxHeight(mCurBuhin) = mx[1];
            MountHeight(mCurBuhin) = mountHeight;
            RecHeight(mCurBuhin) = mountHeight;
            mCurBuhin.SheetPart = -1;
            mCurBuhin.PartName = name;
        } else {
            // An empty PartName marks that there is nothing to put, and ToggleBuhinGhost then
            // draws nothing.
            mCurBuhin.PartName.clear();
        }
        Text1[0]->setText(QString::number(int64_t(MaxX(mCurBuhin)) - MinX(mCurBuhin)));
        Text1[1]->setText(QString::number(int64_t(MaxHeight(mCurBuhin)) - MinHeight(mCurBuhin)));
        Text1[2]->setText(QString::number(int64_t(MaxDepth(mCurBuhin)) - MinDepth(mCurBuhin)));
        Text1[3]->setText(QStringLiteral("0"));
        // Read back from the boxes, so the sizes used by the ghost are the ones the user sees.
        mPutWidth = Text1[0]->Text().toInt();
        mPutHeight = Text1[1]->Text().toInt();
        mPutDepth = Text1[2]->Text().toInt();
        mPutDepthStart = Text1[3]->Text().toInt();
    }
    ToggleBuhinGhost(mDragP1, mDragP2, false);
}

void frmKabeBuhin::DrawBuhinFrame(PlanPoint p, PlanPoint q, int32_t colour)
{
    const double ex = double(q.x) - p.x, ey = double(q.y) - p.y;
    const double L = std::sqrt(ex * ex + ey * ey);
    if (L < 0.001)
        return;
    // Cosine and sine of the direction from p to q; the frame is turned by them around p, its
    // lower left corner. With p (1000, 0), q (1100, 0), width 600 and height 900 the corners are
    // (1000, 0), (1600, 0), (1600, -900) and (1000, -900).
    const double c = ex / L, s = ey / L;
    const double cx[4] = {0, double(mPutWidth), double(mPutWidth), 0};
    const double cy[4] = {0, 0, -double(mPutHeight), -double(mPutHeight)};
    PlanPoint k[4];
    for (int i = 0; i < 4; ++i)
        k[i] = PlanPoint{rnd(cx[i] * c - cy[i] * s + p.x), rnd(cx[i] * s + cy[i] * c + p.y)};
    // Starting at the last corner lets the four LineTo calls close the frame; the two lines after
    // them are its diagonals.
    picRitumen->setCurrentX(k[3].x);
    picRitumen->setCurrentY(k[3].y);
    for (int i : {0, 1, 2, 3})
        picRitumen->LineTo(k[i].x, k[i].y, colour);
    picRitumen->Line(k[0].x, k[0].y, k[2].x, k[2].y, colour);
    picRitumen->Line(k[1].x, k[1].y, k[3].x, k[3].y, colour);
}

void frmKabeBuhin::ToggleBuhinGhost(PlanPoint p, PlanPoint q, bool noRefresh)
{
    if (mCurBuhin.PartName.isEmpty())
        return;
    picRitumen->setDrawMode(7);
    // Equal points have no direction and DrawBuhinFrame would draw nothing, so a second point 100
    // to the right makes the frame stand upright.
    if (p == q)
        q = PlanPoint{p.x + 100, p.y};
    DrawBuhinFrame(p, q, vb::RGB(0, 128, 255));
    picRitumen->setDrawMode(13);
    if (!noRefresh)
        picRitumen->Refresh();
    mGhostShown = true;
}

void frmKabeBuhin::LoadCursorSpan()
{
    txtSpan->setText(GetHeimenSetting(QStringLiteral("KABEBUHIN"), QStringLiteral("CursorSpan"), QStringLiteral("50")));
}

// ---------------------------------------------------------------------------
// Placed parts, selection and snapping

int16_t frmKabeBuhin::LoadKabeBuhin()
{
    // The list is rebuilt, so a selection counted against the old entries is dropped with them.
    mSelCount = 0;
    mKabeBuhin.redim(10);
    mKabeBuhinCount = 0;
    ForEachOnList(11, [&](int16_t k) {
        const DrawNode& d = gDrawNode[k];
        if (!IsKindOf(d, ObjKind::Buhin) || d.Points.size() < 2)
            return;
        BuhinRec* r = gBuhinRec.find(d.RecIndex);
        if (!r)
            return;
        PlanVec v;
        double len = 0;
        CommonETCModule::VectorAndLength(d.Points[0], d.Points[1], v, len);
        // A part on this wall runs against the wall's direction, that is from left to right in the
        // elevation, so the sum of the two unit vectors must be near zero. A wall of (1, 0) takes
        // a part of (-1, 0).
        const double ex = mKabeDir[0] + v.x, ey = mKabeDir[1] + v.y;
        if (!(ex * ex + ey * ey < 0.001))
            return;
        if (mKabeBuhinCount >= mKabeBuhin.ubound())
            mKabeBuhin.redimPreserve(mKabeBuhinCount + 10);
        KabeBuhinItem& it = mKabeBuhin[mKabeBuhinCount];
        it = KabeBuhinItem{};
        it.Node = k;
        // v is the reverse of the wall's direction, so this is the same x as in MakeRitumenLines.
        // A part from (3000, 500) to (2000, 500) has v (-1, 0) and lies from -3000 to -2000.
        it.x = rnd(d.Points[0].x * v.x + d.Points[0].y * v.y);
        it.x2 = rnd(d.Points[1].x * v.x + d.Points[1].y * v.y);
        it.FileName = r->PartName;
        it.y = it.y2 = -MountHeight(*r);
        it.Width = RecWidth(*r);
        // A record without a height of its own takes the height of the shape.
        it.Height = RecHeight(*r) != 0 ? RecHeight(*r) : MaxHeight(*r) - MinHeight(*r);
        SetBuhinCorners(mKabeBuhinCount);
        ++mKabeBuhinCount;
    });
    for (int32_t i = 0; i < mKabeBuhinCount; ++i)
        ScalePartShape(i);
    return 0;
}

void frmKabeBuhin::SetBuhinCorners(int32_t i)
{
    KabeBuhinItem* it = mKabeBuhin.find(i);
    if (!it)
        return;
    // Top left, top right, bottom right, bottom left. The order must go round the box, since
    // SnapRitumenPoint takes neighbouring corners as its sides. Run it again after a change of
    // position or size.
    it->C[0] = PlanPoint{it->x, it->y - it->Height};
    it->C[1] = PlanPoint{it->x + it->Width, it->y - it->Height};
    it->C[2] = PlanPoint{it->x + it->Width, it->y};
    it->C[3] = PlanPoint{it->x, it->y};
}

// Gives the first library entry with exactly the same name, or -1 when there is none.
void frmKabeBuhin::FindBuhinShape(const KabeBuhinItem& item, int16_t& index)
{
    index = -1;
    for (int32_t k = 0; k < mBuhinLibCount; ++k)
        if (mBuhinLib[k].FileName == item.FileName) {
            index = int16_t(k);
            return;
        }
}

int32_t frmKabeBuhin::HitKabeBuhin(float x, float y)
{
    for (int32_t i = 0; i < mKabeBuhinCount; ++i) {
        // The box's edges belong to it. Where parts overlap, the one with the lower index is
        // returned.
        const KabeBuhinItem& it = mKabeBuhin[i];
        if (it.x <= x && x <= double(it.x) + it.Width && double(it.y) - it.Height <= y && y <= it.y)
            return i;
    }
    return -1;
}

int32_t frmKabeBuhin::SelectBuhinInRect(PlanPoint r, PlanPoint s, bool toggle)
{
    // r has to be the upper left corner and s the lower right one; they are not sorted here. A
    // part is inside only if all four corners are. With toggle, parts outside keep their state;
    // otherwise they are deselected. The result counts the parts inside, not the selected ones,
    // and mSelCount is left to the caller.
    int32_t inside = 0;
    for (int32_t i = 0; i < mKabeBuhinCount; ++i) {
        KabeBuhinItem& it = mKabeBuhin[i];
        bool in = true;
        for (const PlanPoint& c : it.C)
            in = in && r.x <= c.x && c.x <= s.x && r.y <= c.y && c.y <= s.y;
        if (in)
            ++inside;
        if (toggle) {
            if (in)
                it.Selected = it.Selected ? 0 : -1;
        } else {
            it.Selected = in ? -1 : 0;
        }
    }
    return inside;
}

void frmKabeBuhin::ClearBuhinSelection()
{
    // The flags are cleared before DrawRitumen runs, as it picks the colours and places the marks
    // by them.
    for (int32_t i = 0; i < mKabeBuhinCount; ++i)
        mKabeBuhin[i].Selected = 0;
    mSelCount = 0;
    mLineSelectCount = 0;
    ClearLineSelect();
    unloadMarks();
    DrawRitumen();
    EnableSizeBoxes(false);
}

int32_t frmKabeBuhin::lineSelectCount() const
{
    // Item 0 is taken as present and the others must be numbered without gaps: with items 0, 1 and
    // 2 the result is 3.
    int32_t n = 1;
    while (picRitumen->hasOverlay(QStringLiteral("LineSelect"), n))
        ++n;
    return n;
}

void frmKabeBuhin::unloadLineSelectAbove0()
{
    for (int32_t n = lineSelectCount() - 1; n >= 1; --n)
        picRitumen->UnloadOverlay(QStringLiteral("LineSelect"), n);
}

void frmKabeBuhin::ClearLineSelect()
{
    mLineSelectCount = 0;
    unloadLineSelectAbove0();
    // Item 0 is hidden and not unloaded, in line with lineSelectCount, which counts on it.
    picRitumen->OverlayLineItem(QStringLiteral("LineSelect"), 0).Visible = false;
    picRitumen->Shape(QStringLiteral("crclShape"), 0).Visible = false;
    picRitumen->update();
}

// Snaps the cursor in three steps: the nearest corner closer than 200 units, else the nearest
// point on an edge closer than 200, else the cursor itself, rounded. Without any outlines the
// parts are not looked at either.
void frmKabeBuhin::SnapRitumenPoint(float x, float y, PlanPoint& out)
{
    if (mRitumenLineCount == 0) {
        out = PlanPoint{rnd(x), rnd(y)};
        return;
    }
    PlanPoint best = mRitumenLines[0].Pts[0];
    auto dist = [&](double px, double py) { return std::hypot(px - x, py - y); };
    double bd = dist(best.x, best.y);
    // Points farther than bd + 1 by the squared distance cannot win; only
    // the rest are measured as before. The facade has 100k points.
    double reach = (bd + 1) * (bd + 1);
    auto consider = [&](PlanPoint p) {
        const double ex = p.x - double(x), ey = p.y - double(y);
        if (ex * ex + ey * ey > reach)
            return;
        const double d = dist(p.x, p.y);
        if (d < bd) {
            bd = d;
            best = p;
            reach = (bd + 1) * (bd + 1);
        }
    };
    for (int32_t i = 0; i < mRitumenLineCount; ++i)
        for (int32_t j = 0; j < mRitumenLines[i].Count; ++j)
            consider(mRitumenLines[i].Pts[j]);
    for (int32_t i = 0; i < mKabeBuhinCount; ++i)
        if (!mKabeBuhin[i].Selected)
            for (const PlanPoint& c : mKabeBuhin[i].C)
                consider(c);
    // Decided before any edge is looked at, so a corner 150 away wins over an edge 10 away.
    if (bd < 200) {
        out = best;
        return;
    }
    const PlanPoint c{rnd(x), rnd(y)};
    auto foot = [&](PlanPoint a, PlanPoint b) {
        if (a == b)
            return;
        // The foot lies on the line a-b, within a pixel's rounding of the
        // cursor's perpendicular foot: a line farther than bd + 2 from the
        // cursor cannot give a nearer point.
        const double ux = double(b.x) - a.x, uy = double(b.y) - a.y;
        const double cross = ux * (double(y) - a.y) - uy * (double(x) - a.x);
        const double margin = bd + 2;
        // The cross product is the distance times the edge's length, and comparing squares saves
        // the root. With bd 300 the margin is 302; an edge 1000 long and 400 away gives 1.6e11
        // against 9.1e10 and is skipped.
        if (cross * cross > margin * margin * (ux * ux + uy * uy))
            return;
        // The perpendicular through the cursor.
        const PlanPoint c2{c.x - (b.y - a.y), c.y + (b.x - a.x)};
        PlanPoint f;
        // The foot goes through the same test as the corners, so it replaces the best point only
        // when it is nearer.
        if (CommonETCModule::IntersectLines(a, b, c, c2, f))
            consider(f);
    };
    for (int32_t i = 0; i < mRitumenLineCount; ++i)
        for (int32_t j = 0; j < mRitumenLines[i].Count; ++j)
            foot(mRitumenLines[i].Pts[j], mRitumenLines[i].Pts[j + 1]);
    for (int32_t i = 0; i < mKabeBuhinCount; ++i)
        if (!mKabeBuhin[i].Selected)
            for (int k = 0; k < 4; ++k)
                foot(mKabeBuhin[i].C[k], mKabeBuhin[i].C[(k + 1) % 4]);
    out = bd < 200 ? best : c;
}

void frmKabeBuhin::ShowPointMark(PlanPoint p)
{
    // The mark is the same overlay item as the rectangle of ShowRubberRect, so one replaces the
    // other. As an overlay it needs no redraw of the facade.
    platform::OverlayShape& s = picRitumen->Shape(QStringLiteral("rectShape"), 0);
    const double t = kTwipsPerPixel, t2 = kTwipsPerPixel;
    s.Left = p.x - t;
    s.Top = p.y - t2;
    s.Width = 3 * t;
    s.Height = 3 * t2;
    s.FillStyle = 0;
    s.BorderWidth = 3;
    s.BorderStyle = 1;
    s.Visible = true;
    picRitumen->update();
}

void frmKabeBuhin::ShowRubberRect(PlanPoint p, PlanPoint q)
{
    platform::OverlayShape& s = picRitumen->Shape(QStringLiteral("rectShape"), 0);
    // A rectangle without extent is shown as a small filled square, 45 units wide, so that the
    // first click of a drag can be seen.
    if (p == q) {
        s.Left = p.x - kTwipsPerPixel;
        s.Top = p.y - kTwipsPerPixel;
        s.Width = s.Height = 3 * kTwipsPerPixel;
        s.FillStyle = 0;
    } else {
        // The corners may come in any order: (500, 0) and (200, -300) give left 200, top -300 and
        // 301 for both width and height. Fill style 1 is transparent, so the drawing stays visible
        // inside.
        s.Left = std::min(p.x, q.x);
        s.Top = std::min(p.y, q.y);
        s.Width = std::abs(double(q.x) - p.x) + 1;
        s.Height = std::abs(double(q.y) - p.y) + 1;
        s.FillStyle = 1;
    }
    s.Visible = true;
    picRitumen->update();
}
