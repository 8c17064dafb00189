// A window opened from the plan window's menus or toolbar and closed without
// a change leaves a saved drawing saved, the first time too: ファイル → 終了
// then asks nothing. A change made there (a line drawn, a view placed, a
// page added or deleted) still marks the drawing, and 終了 asks to save it.
// Each row opens its window on a fresh copy of the shipped sample, as a user
// does: the menu or the toolbar by position, the window's own buttons.
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QRegularExpression>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

#include "plan/geometry/plan_geometry.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/comctl.h"
#include "platform/ui/menu.h"
#include "program/change_stamps.h"
#include "sample_plan_fixture.h"
#include "sheets/document/book_form.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "support/focus_input.h"
#include "support/modal_guard.h"
#include "support/user_input.h"
#include "views/pers_form.h"

namespace {

const QString kSaveQuestion = QStringLiteral("現在の図面を保存しますか");

using Step = std::function<void(QWidget&)>;

QString plainCaption(QString text)
{
    // "ｷｬﾝｾﾙ(&C)" and "閉じる" alike: what the user reads.
    static const QRegularExpression accel(QStringLiteral("\\(&.\\)$"));
    text.remove(accel);
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

QAbstractButton* buttonNamed(QWidget& w, const QString& caption)
{
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
        if (b->isVisibleTo(&w) && plainCaption(b->text()) == caption)
            return b;
    return nullptr;
}

// Waits for a window that takes no input while it draws.
void whenEnabled(QWidget& w) { EXPECT_TRUE(QTest::qWaitFor([&w] { return w.isEnabled(); }, 60000)); }

// The button of that caption clicked by position.
Step press(const char* caption)
{
    return [caption](QWidget& w) {
        whenEnabled(w);
        QAbstractButton* b = buttonNamed(w, QString::fromUtf8(caption));
        ASSERT_NE(b, nullptr) << caption << " in " << modalguard::nameOf(&w);
        EXPECT_USER_CLICK(b) << caption;
    };
}

// Closed untouched, as its user closes it: its cancel or close button when
// it has one, else its title bar's close box.
void closeUntouched(QWidget& w)
{
    whenEnabled(w);
    for (const char* caption : {"ｷｬﾝｾﾙ", "キャンセル", "閉じる", "終了", "取消"})
        if (QAbstractButton* b = buttonNamed(w, QString::fromUtf8(caption)); b && b->isEnabled()) {
            EXPECT_USER_CLICK(b) << caption;
            return;
        }
    w.close();
}

Step then(std::vector<Step> steps)
{
    return [steps](QWidget& w) {
        for (const Step& s : steps) {
            s(w);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    };
}

CADForm& sheetOf(QWidget& w)
{
    auto* f = dynamic_cast<CADForm*>(&w);
    if (!f)
        throw std::runtime_error("the sheet window did not open");
    return *f;
}

// The sheet window's own 終了.
void sheetEnd(QWidget& w)
{
    CADForm& f = sheetOf(w);
    whenEnabled(f);
    EXPECT_USER_CLICK(f.Toolbar1->Buttons(QStringLiteral("kEnd")).widget());
}

// A line drawn across the page with the line tool.
void drawLine(QWidget& w)
{
    CADForm& f = sheetOf(w);
    whenEnabled(f);
    f.resize(1000, 720);
    QCoreApplication::processEvents();
    const int16_t part = CADModule::GetCurrentPart();
    const int before = CADModule::GetPartElementCount(part);
    EXPECT_USER_CLICK(f.Toolbar2->Buttons(QStringLiteral("kLine")).widget());
    const QRect page = f.Picture1->rect();
    for (const QPoint at : {page.center() - QPoint(80, 40), page.center() + QPoint(80, 40)})
        EXPECT_EQ(userinput::click(f.Picture1, Qt::LeftButton, {}, at), QString());
    EXPECT_EQ(CADModule::GetPartElementCount(part), before + 1) << "a line drawn on the page";
}

// The elevations laid out as the window opened, and アンドゥ greyed: the
// layout is the window's set-up, not a step to take back. A click on the
// greyed key leaves the page as it is.
void elevationsLaidOutWithNothingToUndo(QWidget& w)
{
    CADForm& f = sheetOf(w);
    whenEnabled(f);
    // As the user sees it: drawn.
    EXPECT_TRUE(QTest::qWaitFor([&f] { return f.AllDrawCount > 0; }, 30000)) << "the page drawn";
    const int16_t part = CADModule::GetCurrentPart();
    const int laidOut = CADModule::GetPartElementCount(part);
    EXPECT_GT(laidOut, 0) << "the elevations laid out";
    QWidget* undo = f.Toolbar1->Buttons(QStringLiteral("kUndo")).widget();
    EXPECT_EQ(userinput::clickGreyed(undo), QString()) << "アンドゥ greyed";
    QCoreApplication::processEvents();
    EXPECT_EQ(CADModule::GetPartElementCount(part), laidOut) << "the page as it was laid out";
}

// The first storey's plan placed with the view bar's key.
void placeFirstStorey(QWidget& w)
{
    CADForm& f = sheetOf(w);
    whenEnabled(f);
    const int16_t part = CADModule::GetCurrentPart();
    const int before = CADModule::GetPartElementCount(part);
    EXPECT_USER_CLICK(f.Toolbar3->Buttons(QStringLiteral("k1F")).widget());
    whenEnabled(f);
    EXPECT_GT(CADModule::GetPartElementCount(part), before) << "the plan placed on the page";
}

// ページ管理 from the sheet window's menu bar.
void pageManager(QWidget& w)
{
    CADForm& f = sheetOf(w);
    whenEnabled(f);
    EXPECT_EQ(userinput::chooseMenu(&f, {QStringLiteral("ページ管理")}), QString());
}

// In ページ管理: the node clicked by position.
void clickNode(platform::Node& n)
{
    QTreeWidget* tree = n.item()->treeWidget();
    tree->scrollToItem(n.item());
    EXPECT_EQ(userinput::click(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(n.item()).center()),
              QString());
}

// In ページ管理: a page added to the first book.
void addPage(QWidget& w)
{
    auto& f = dynamic_cast<BookForm&>(w);
    platform::Node& book = f.TreeView1->Nodes(QStringLiteral("k0"));
    clickNode(book);
    const int16_t pages = CADModule::gCadBook[0].PageCount;
    EXPECT_USER_CLICK(&f.Command1(1));
    EXPECT_EQ(CADModule::gCadBook[0].PageCount, pages + 1);
    EXPECT_USER_CLICK(&f.Command1(0));
}

// An input palette stays while its command runs: the user leaves it for
// the plan toolbar's 選択, which ends the input. While it is up the drawing
// still reads as saved and backed up: leaving a command writes a backup of
// a drawing changed since the last one, which would hide a change made as
// the palette opened.
// (A step of its own kind: a palette is not expected to close.)
const Step leaveForSelect = [](QWidget&) {
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0) << "saved while the palette is up";
    EXPECT_EQ(CommonModule::IsModifiedSinceBackup(), 0) << "backed up while the palette is up";
    VozurForm* plan = VozurForm::existing();
    ASSERT_NE(plan, nullptr);
    EXPECT_USER_CLICK(plan->button(QStringLiteral("kSelect")).widget());
    EXPECT_EQ(plan->curCmd, 0) << "the select command runs";
};

// The perspective window's toolbar key clicked once it takes input, then
// the window closed by its title bar.
Step persKey(const char* key)
{
    return [key](QWidget& w) {
        auto* f = dynamic_cast<PersForm*>(&w);
        ASSERT_NE(f, nullptr) << "the perspective window";
        whenEnabled(*f);
        // Its side bar is laid out once the window is up.
        QWidget* button = f->Toolbar1->Buttons(QString::fromLatin1(key)).widget();
        EXPECT_TRUE(QTest::qWaitFor([button] { return button->isVisible(); }, 10000)) << key;
        EXPECT_USER_CLICK(button) << key;
        f->close();
    };
}

// Answers each modal window that comes up beside the plan window: the first
// with steps[0], the next with steps[1] and so on (a window opened from
// another counts after it); one beyond the steps is closed untouched. Each
// level has a watcher of its own, as a timer does not fire again inside its
// own handler.
class ModalSteps {
public:
    ModalSteps(QWidget* plan, std::vector<Step> steps) : plan_(plan), steps_(std::move(steps)) { watch(); }
    ~ModalSteps()
    {
        for (QTimer* t : timers_)
            delete t;
    }
    QStringList titles;

private:
    bool answered(QWidget* w) const
    {
        for (const QPointer<QWidget>& a : answered_)
            if (a == w)
                return true;
        return false;
    }
    void watch()
    {
        auto* t = new QTimer;
        timers_.push_back(t);
        t->setInterval(10);
        QObject::connect(t, &QTimer::timeout, [this, t] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w == plan_ || !w->isVisible() || answered(w) || QApplication::activePopupWidget())
                return;
            t->stop();
            answered_.push_back(w);
            titles << w->windowTitle();
            const size_t i = next_++;
            watch();
            const Step step = i < steps_.size() && steps_[i] ? steps_[i] : Step(closeUntouched);
            modalguard::answerModal(w, [&] { step(*w); });
        });
        t->start();
    }
    QWidget* plan_;
    std::vector<Step> steps_;
    std::vector<QTimer*> timers_;
    std::vector<QPointer<QWidget>> answered_;
    size_t next_ = 0;
};

// A line drawn in the sheet window opened with 印刷ﾌﾟﾚﾋﾞｭｰ, and the window
// closed with its 終了.
void lineDrawnInPreview(VozurForm& plan)
{
    ModalSteps modal(&plan, {then({drawLine, sheetEnd})});
    EXPECT_USER_CLICK(plan.button(QStringLiteral("kPreview")).widget());
    QCoreApplication::processEvents();
}

// A change the user makes before the look; it must still ask to be saved.
using Before = std::function<void(VozurForm&)>;

// A ground-floor room deleted in the plan window: picked by position with
// 選択 (the largest first, where no fixture covers its middle), then Delete.
void deleteRoom(VozurForm& plan)
{
    EXPECT_USER_CLICK(plan.button(QStringLiteral("kSelect")).widget());
    const int rooms = SamplePlan::count(1, 1, ObjKind::Room);
    struct Candidate {
        int16_t node;
        double area;
        QPointF middle;
    };
    std::vector<Candidate> candidates;
    for (int16_t i = Drawlinks[1].First; i != -1; i = gDrawNode[i].Next) {
        const DrawNode& n = gDrawNode[i];
        if (!IsKindOf(n, ObjKind::Room) || n.PointCount < 3)
            continue;
        PlanPoint mn, mx;
        CommonETCModule::GetPointsBounds(n.Points, n.PointCount, mn, mx);
        candidates.push_back({i, double(mx.x - mn.x) * (mx.y - mn.y),
                              {(double(mn.x) + mx.x) / 2, (double(mn.y) + mx.y) / 2}});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.area > b.area; });
    bool picked = false;
    for (const Candidate& c : candidates) {
        const QPoint at = plan.mainCanvas->toPixel(c.middle.x(), c.middle.y()).toPoint();
        EXPECT_EQ(userinput::click(plan.mainCanvas, Qt::LeftButton, {}, at), QString());
        QCoreApplication::processEvents();
        if (gDrawNode[c.node].Kind & KindFlag::Selected) {
            picked = true;
            break;
        }
    }
    ASSERT_TRUE(picked) << "no room picked by a click at its middle";
    EXPECT_USER_FRONT(&plan);
    EXPECT_USER_KEY_TO(&plan, Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_EQ(SamplePlan::count(1, 1, ObjKind::Room), rooms - 1) << "the room deleted";
}

struct Look {
    const char* name;
    QStringList menu;            // the menu bar's path, or empty
    const char* key;             // else the toolbar's key
    QStringList windows;         // the titles (their beginnings) of the windows that open, in order
    std::vector<Step> steps;     // what the user does in each (untouched: closed)
    bool changes = false;        // the user changed the drawing there
    std::optional<platform::RecordingUiHandler::Kind> dialog;   // a common dialog it opens
    Before before = nullptr;     // a change made before the look
};

void PrintTo(const Look& l, std::ostream* os) { *os << l.name; }

QStringList menuPath(std::initializer_list<const char*> items)
{
    QStringList p;
    for (const char* i : items)
        p << QString::fromUtf8(i);
    return p;
}

QStringList titles(std::initializer_list<const char*> items) { return menuPath(items); }

class LookFixture : public SamplePlanWindowTest {
protected:
    void SetUp() override
    {
        SamplePlanWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        ui->calls.clear();
    }
    void TearDown() override
    {
        modalguard::closeAllModal();
        // Closing one window may delete another: each is held by a guard.
        std::vector<QPointer<QWidget>> left;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != form)
                left.emplace_back(w);
        for (const QPointer<QWidget>& w : left)
            if (w)
                w->close();
        SamplePlanWindowTest::TearDown();
    }
    QSet<QWidget*> shownWindows() const
    {
        QSet<QWidget*> s;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !qobject_cast<QMenu*>(w))
                s.insert(w);
        return s;
    }
    // ファイル → 終了.
    void quit()
    {
        EXPECT_EQ(userinput::chooseMenu(form, menuPath({"ﾌｧｲﾙ(&F)", "終了"})), QString());
        QCoreApplication::processEvents();
    }
};

class LookTest : public LookFixture, public ::testing::WithParamInterface<Look> {};

TEST_P(LookTest, OpenedAndClosed)
{
    const Look& look = GetParam();
    // The program starts on the drawing as its file holds it.
    ASSERT_EQ(CommonModule::IsModifiedSinceSave(), 0);
    ASSERT_EQ(CommonModule::IsModifiedSinceBackup(), 0);
    ASSERT_EQ(CADModule::gCadBookCount, 0) << "the sample holds no sheet book: the first look makes it";
    if (look.before) {
        look.before(*form);
        ASSERT_FALSE(HasFailure()) << "the change before the look";
        ASSERT_EQ(CommonModule::IsModifiedSinceSave(), -1) << "the change before the look marks the drawing";
        ui->calls.clear();
    }

    const QSet<QWidget*> before = shownWindows();
    QStringList opened;
    {
        ModalSteps modal(form, look.steps);
        if (!look.menu.isEmpty()) {
            EXPECT_EQ(userinput::chooseMenu(form, look.menu), QString());
        } else {
            EXPECT_USER_CLICK(form->button(QString::fromLatin1(look.key)).widget()) << look.key;
        }
        QCoreApplication::processEvents();
        opened = modal.titles;
        // A window that stays beside the plan window (a palette, a list).
        std::vector<QPointer<QWidget>> beside;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !before.contains(w) && !qobject_cast<QMenu*>(w))
                beside.emplace_back(w);
        size_t step = size_t(opened.size());
        for (const QPointer<QWidget>& w : beside) {
            if (!w)
                continue;
            opened << w->windowTitle();
            const Step s = step < look.steps.size() && look.steps[step] ? look.steps[step] : Step(closeUntouched);
            ++step;
            const bool closes = s.target_type() != leaveForSelect.target_type();
            modalguard::answerModal(w, [&] { s(*w); }, closes);
        }
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(opened.size(), look.windows.size()) << opened.join(QLatin1String(", ")).toStdString();
    for (int i = 0; i < opened.size(); ++i)
        EXPECT_TRUE(opened[i].startsWith(look.windows[i])) << opened[i].toStdString();
    if (look.dialog)
        EXPECT_EQ(ui->count(*look.dialog), 1) << "its dialog came up";
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0)
        << ui->msgBoxPrompts().join(QLatin1Char('|')).toStdString();

    if (!look.changes) {
        EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0) << "still saved";
        EXPECT_EQ(CommonModule::IsModifiedSinceBackup(), 0) << "still backed up";
        quit();
        EXPECT_FALSE(ui->msgBoxPrompts().contains(kSaveQuestion)) << "終了 asks nothing";
        EXPECT_FALSE(form->isLoaded());
    } else {
        EXPECT_EQ(CommonModule::IsModifiedSinceSave(), -1) << "the change marks the drawing";
        ui->pushMsgBoxAnswer(vb::vbCancel);
        quit();
        EXPECT_EQ(ui->msgBoxPrompts().count(kSaveQuestion), 1) << "終了 asks to save it";
        EXPECT_TRUE(form->isLoaded()) << "キャンセル keeps the program";
    }
}

std::string rowName(const ::testing::TestParamInfo<Look>& info) { return info.param.name; }

using Kind = platform::RecordingUiHandler::Kind;
const Step untouched = closeUntouched;

// ファイル menu.
INSTANTIATE_TEST_SUITE_P(
    FileMenu, LookTest,
    ::testing::Values(
        Look{"Open", menuPath({"ﾌｧｲﾙ(&F)", "開く(&O)"}), nullptr, {}, {}, false, Kind::FileDialog},
        Look{"Underlay", menuPath({"ﾌｧｲﾙ(&F)", "下図を読み込む"}), nullptr, {}, {}, false, Kind::FileDialog},
        Look{"SaveAs", menuPath({"ﾌｧｲﾙ(&F)", "名前を付けて保存(&A)"}), nullptr, {}, {}, false, Kind::FileDialog},
        Look{"Picture", menuPath({"ﾌｧｲﾙ(&F)", "画像に書き出し"}), nullptr, titles({"平面図画像保存"}), {}},
        Look{"PrinterSetUp", menuPath({"ﾌｧｲﾙ(&F)", "ﾌﾟﾘﾝﾀの設定"}), nullptr, {}, {}, false, Kind::PrintDialog},
        Look{"PrintPlans", menuPath({"ﾌｧｲﾙ(&F)", "印刷(&P)", "平面図"}), nullptr, titles({"印刷プレビュー"}), {}},
        Look{"PrintElevations", menuPath({"ﾌｧｲﾙ(&F)", "印刷(&P)", "立面図"}), nullptr, titles({"立面図"}), {}},
        Look{"PrintRoomEstimate", menuPath({"ﾌｧｲﾙ(&F)", "印刷(&P)", "部屋別見積り"}), nullptr, titles({"部屋別見積書"}), {}},
        Look{"PrintFinishes", menuPath({"ﾌｧｲﾙ(&F)", "印刷(&P)", "仕上一覧表"}), nullptr, titles({"仕上げ一覧表"}), {}},
        Look{"PrintFittings", menuPath({"ﾌｧｲﾙ(&F)", "印刷(&P)", "建具表"}), nullptr, titles({"印刷プレビュー"}), {}},
        Look{"PrintFixtures", menuPath({"ﾌｧｲﾙ(&F)", "印刷(&P)", "備品表"}), nullptr, titles({"印刷プレビュー"}), {}}),
    rowName);

// The sheet window in each style a user opens it, and the windows it opens.
INSTANTIATE_TEST_SUITE_P(
    SheetWindow, LookTest,
    ::testing::Values(
        Look{"PreviewKey", {}, "kPreview", titles({"印刷プレビュー"}), {sheetEnd}},
        Look{"SitePlan", menuPath({"編集(&E)", "敷地図編集"}), nullptr, titles({"敷地図"}), {sheetEnd}},
        Look{"LayoutPlan", menuPath({"編集(&E)", "配置図編集"}), nullptr, titles({"配置図"}), {sheetEnd}},
        Look{"ElevationPrint", menuPath({"ﾌｧｲﾙ(&F)", "印刷(&P)", "立面図"}), nullptr, titles({"立面図", "印刷プレビュー"}),
             {then({press("印刷..."), [](QWidget& w) { w.close(); }}),
              then({elevationsLaidOutWithNothingToUndo, sheetEnd})}},
        Look{"PreviewPages", {}, "kPreview", titles({"印刷プレビュー", "ページ管理"}),
             {then({pageManager, sheetEnd}), untouched}},
        Look{"PreviewOptions", {}, "kPreview", titles({"印刷プレビュー", "ｵﾌﾟｼｮﾝ"}),
             {then({[](QWidget& w) {
                        CADForm& f = sheetOf(w);
                        whenEnabled(f);
                        EXPECT_USER_CLICK(f.Toolbar3->Buttons(QStringLiteral("kOption")).widget());
                    },
                    sheetEnd}),
              untouched}},
        // Changes made there.
        Look{"PreviewLineDrawn", {}, "kPreview", titles({"印刷プレビュー"}), {then({drawLine, sheetEnd})}, true},
        Look{"PreviewViewPlaced", {}, "kPreview", titles({"印刷プレビュー"}), {then({placeFirstStorey, sheetEnd})},
             true},
        Look{"PreviewPageAdded", {}, "kPreview", titles({"印刷プレビュー", "ページ管理"}),
             {then({pageManager, sheetEnd}), addPage}, true},
        Look{"SitePlanLineDrawn", menuPath({"編集(&E)", "敷地図編集"}), nullptr, titles({"敷地図"}),
             {then({drawLine, sheetEnd})}, true},
        Look{"ElevationPrintLineDrawn", menuPath({"ﾌｧｲﾙ(&F)", "印刷(&P)", "立面図"}), nullptr,
             titles({"立面図", "印刷プレビュー"}),
             {then({press("印刷..."), [](QWidget& w) { w.close(); }}), then({drawLine, sheetEnd})}, true}),
    rowName);

// A change made before the look: the sheet window's openers opened and
// closed untouched take nothing away from it, and 終了 still asks.
INSTANTIATE_TEST_SUITE_P(
    ChangedBefore, LookTest,
    ::testing::Values(
        Look{"RoomDeletedThenPreviewKey", {}, "kPreview", titles({"印刷プレビュー"}), {sheetEnd}, true, {}, deleteRoom},
        Look{"RoomDeletedThenSitePlan", menuPath({"編集(&E)", "敷地図編集"}), nullptr, titles({"敷地図"}), {sheetEnd},
             true, {}, deleteRoom},
        Look{"RoomDeletedThenLayoutPlan", menuPath({"編集(&E)", "配置図編集"}), nullptr, titles({"配置図"}), {sheetEnd},
             true, {}, deleteRoom},
        Look{"RoomDeletedThenElevationPrint", menuPath({"ﾌｧｲﾙ(&F)", "印刷(&P)", "立面図"}), nullptr,
             titles({"立面図", "印刷プレビュー"}), {then({press("印刷..."), [](QWidget& w) { w.close(); }}), sheetEnd},
             true, {}, deleteRoom},
        Look{"LineDrawnThenPreviewKeyAgain", {}, "kPreview", titles({"印刷プレビュー"}), {sheetEnd}, true, {},
             lineDrawnInPreview}),
    rowName);

// 編集 and オプション menus, ヘルプ.
INSTANTIATE_TEST_SUITE_P(
    EditAndOptionMenus, LookTest,
    ::testing::Values(
        Look{"ExchangeStoreys", menuPath({"編集(&E)", "階層変更..."}), nullptr, titles({"階層変更"}), {}},
        Look{"TurnAllStoreys", menuPath({"編集(&E)", "全階層回転..."}), nullptr, titles({"回転角度設定"}), {}},
        Look{"MoveAllStoreys", menuPath({"編集(&E)", "全階層移動..."}), nullptr, titles({"全階層移動"}), {}},
        Look{"SheetDisplay", menuPath({"編集(&E)", "シート変更"}), nullptr, titles({"シート情報"}), {leaveForSelect}},
        Look{"Textures", menuPath({"ｵﾌﾟｼｮﾝ(&O)", "ﾃｸｽﾁｬ設定"}), nullptr, titles({"テクスチャ初期設定"}), {}},
        Look{"RoomAttributes", menuPath({"ｵﾌﾟｼｮﾝ(&O)", "部屋属性"}), nullptr, titles({"部屋属性設定"}), {}},
        Look{"FittingAttributes", menuPath({"ｵﾌﾟｼｮﾝ(&O)", "建具属性"}), nullptr, titles({"建具属性設定"}), {}},
        Look{"SheetDefaults", menuPath({"ｵﾌﾟｼｮﾝ(&O)", "ｼｰﾄ初期設定"}), nullptr, titles({"シート初期設定"}), {}},
        Look{"TatamiFormula", menuPath({"ｵﾌﾟｼｮﾝ(&O)", "環境設定", "部屋帖数計算式の設定"}), nullptr,
             titles({"計算式エディタ"}), {}},
        Look{"RoomNameFont", menuPath({"ｵﾌﾟｼｮﾝ(&O)", "環境設定", "部屋名フォントの初期値"}), nullptr, {}, {}, false,
             Kind::FontDialog},
        Look{"FixtureSettings", menuPath({"ｵﾌﾟｼｮﾝ(&O)", "備品設定"}), nullptr, titles({"備品設定"}), {}},
        Look{"Version", menuPath({"ﾍﾙﾌﾟ(&H)", "ﾊﾞｰｼﾞｮﾝ情報"}), nullptr, titles({"バージョン情報"}), {}}),
    rowName);

// 入力 menu: the palettes.
INSTANTIATE_TEST_SUITE_P(
    InputMenu, LookTest,
    ::testing::Values(Look{"Rooms", menuPath({"入力(&D)", "部屋"}), nullptr, titles({"部屋"}), {leaveForSelect}},
                      Look{"Fittings", menuPath({"入力(&D)", "建具"}), nullptr, titles({"建具"}), {leaveForSelect}},
                      Look{"Walls", menuPath({"入力(&D)", "壁・手すり・柱"}), nullptr, titles({"壁・手すり・柱"}), {leaveForSelect}},
                      Look{"Fixtures", menuPath({"入力(&D)", "備品"}), nullptr, titles({"備品"}), {leaveForSelect}},
                      Look{"Foundations", menuPath({"入力(&D)", "基礎"}), nullptr, titles({"基礎"}), {leaveForSelect}},
                      Look{"Roofs", menuPath({"入力(&D)", "屋根"}), nullptr, titles({"屋根"}), {leaveForSelect}},
                      Look{"WallParts", menuPath({"入力(&D)", "外壁部品"}), nullptr, titles({"外壁部品配置"}), {}},
                      Look{"Site", menuPath({"入力(&D)", "敷地"}), nullptr, titles({"敷地"}), {leaveForSelect}},
                      Look{"GuideLines", menuPath({"入力(&D)", "補助線"}), nullptr, titles({"補助線"}), {leaveForSelect}}),
    rowName);

// The toolbar's own windows, and the perspective and elevation windows' ones.
INSTANTIATE_TEST_SUITE_P(
    Toolbar, LookTest,
    ::testing::Values(
        Look{"RoofKey", {}, "kInputYane", titles({"屋根"}), {leaveForSelect}},
        Look{"StairsKey", {}, "kInputKaidan", titles({"階段パターン"}), {leaveForSelect}},
        Look{"OutlineKey", {}, "kGaiyou", titles({"設計概要"}), {}},
        Look{"NetworkKey", {}, "kMitumori", titles({"ネットワークサービス"}), {}},
        Look{"SheetEstimateKey", {}, "kSdMitumori", titles({"ネットワークサービス"}), {}},
        Look{"SimpleEstimateKey", {}, "kKanniSekisan", titles({"面積根拠確認"}), {}},
        Look{"Perspective", {}, "kPers", titles({"パース"}), {}},
        Look{"PerspectiveEffects", {}, "kPers", titles({"パース", "設定"}), {persKey("kDepth"), untouched}},
        Look{"PerspectivePicture", {}, "kPers", titles({"パース", "パース保存"}), {persKey("kBMPWrite"), untouched}},
        Look{"PerspectivePrint", {}, "kPers", titles({"パース", "印刷プレビュー"}), {persKey("kPrint"), untouched}},
        Look{"PerspectiveRendering", {}, "kPers", titles({"パース", "レンダリング設定"}),
             {persKey("kPovOut"), untouched}},
        Look{"ElevationEffects", menuPath({"ﾌｧｲﾙ(&F)", "印刷(&P)", "立面図"}), nullptr, titles({"立面図", "設定"}),
             {then({press("効果"), [](QWidget& w) { w.close(); }}), untouched}},
        Look{"ElevationPicture", menuPath({"ﾌｧｲﾙ(&F)", "印刷(&P)", "立面図"}), nullptr, titles({"立面図", "立面図保存"}),
             {then({press("画像保存"), [](QWidget& w) { w.close(); }}), untouched}}),
    rowName);

// A page deleted in ページ管理 from a saved drawing whose book has two
// pages marks the drawing; its pages looked at and left as they are do not.
class PageDeletedTest : public LookFixture {};

TEST_F(PageDeletedTest, APageDeletedMarksTheDrawingAndAPageManagerLookedAtDoesNot)
{
    // Two pages in the plan book, saved with 上書保存.
    {
        ModalSteps modal(form, {then({pageManager, sheetEnd}), addPage});
        EXPECT_USER_CLICK(form->button(QStringLiteral("kPreview")).widget());
    }
    ASSERT_EQ(CADModule::gCadBookCount, 1);
    ASSERT_EQ(CADModule::gCadBook[0].PageCount, 2);
    EXPECT_EQ(userinput::chooseMenu(form, menuPath({"ﾌｧｲﾙ(&F)", "上書保存(&S)"})), QString());
    ASSERT_EQ(CommonModule::IsModifiedSinceSave(), 0);

    // Looked at: the second page chosen, then the first again, and closed.
    {
        ModalSteps modal(form, {then({pageManager, sheetEnd}), [](QWidget& w) {
                                    auto& f = dynamic_cast<BookForm&>(w);
                                    platform::Node& book = f.TreeView1->Nodes(QStringLiteral("k0"));
                                    clickNode(*book.Child()->Next());
                                    clickNode(*book.Child());
                                    EXPECT_USER_CLICK(&f.Command1(0));
                                }});
        EXPECT_USER_CLICK(form->button(QStringLiteral("kPreview")).widget());
    }
    EXPECT_EQ(CADModule::gCadBook[0].PageCount, 2);
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0);

    // The second page deleted.
    {
        ModalSteps modal(form, {then({pageManager, sheetEnd}), [](QWidget& w) {
                                    auto& f = dynamic_cast<BookForm&>(w);
                                    platform::Node& book = f.TreeView1->Nodes(QStringLiteral("k0"));
                                    clickNode(*book.Child()->Next());
                                    ASSERT_TRUE(f.Command1(2).isEnabled());
                                    EXPECT_USER_CLICK(&f.Command1(2));
                                    EXPECT_USER_CLICK(&f.Command1(0));
                                }});
        EXPECT_USER_CLICK(form->button(QStringLiteral("kPreview")).widget());
    }
    EXPECT_EQ(CADModule::gCadBook[0].PageCount, 1);
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), -1);
    ui->pushMsgBoxAnswer(vb::vbCancel);
    quit();
    EXPECT_EQ(ui->msgBoxPrompts().count(kSaveQuestion), 1);
}

} // namespace
