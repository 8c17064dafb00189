// Every palette and dialog laid out with the fonts this machine has: no
// control's text is cut by its own rectangle, no control is cut by the edge
// of what holds it, and no two sibling controls overlap. VOZUR_SHOT_DIR names
// a folder that receives a picture of each window checked.
#include "plan/editing/palette_fixture.h"

#include <array>
#include <functional>
#include <map>
#include <set>
#include <typeinfo>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFontInfo>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>

#include "sample_house.h"
#include "support/layout_check.h"
#include "support/menu_input.h"
#include "support/user_input.h"
#include "plan/model/sheet_rows.h"
#include "elements/structure/dimensions/sunpou_module.h"
#include "model3d/builders/build_driver.h"
#include "platform/draw/printer.h"
#include "estimate/sheets/sheet_set_dlg.h"
#include "platform/ui/menu.h"

#include "app/app_globals.h"
#include "app/version_form.h"
#include "app/wait_form.h"
#include "views/frm_kabe_buhin.h"
#include "elements/fittings/tategu_select_form.h"
#include "elements/fittings/tategu_set_dlg.h"
#include "elements/fixtures/bihin_module.h"
#include "elements/fixtures/bihin_select_form.h"
#include "elements/fixtures/buhin_select_form.h"
#include "elements/fixtures/shitazu_form.h"
#include "estimate/areas/kanni_form.h"
#include "estimate/areas/kanni_settei_form.h"
#include "estimate/areas/menseki_form.h"
#include "estimate/formula/keisan_form.h"
#include "estimate/outline/sekkei_gaiyo_form.h"
#include "app/dialogs/all_move_form.h"
#include "plan/editing/edit_kaiten_form.h"
#include "app/palettes/gaikou_palette.h"
#include "app/dialogs/grid_form.h"
#include "app/palettes/hojyo_palette.h"
#include "plan/editing/input_number_form.h"
#include "app/palettes/kabe_palette.h"
#include "app/palettes/kiso_palette.h"
#include "app/dialogs/kai_copy_form.h"
#include "app/dialogs/kaidan_edit_form.h"
#include "app/dialogs/point_move_form.h"
#include "plan/editing/room_attr_dlg.h"
#include "plan/editing/room_connect_dlg.h"
#include "app/dialogs/room_name_form.h"
#include "app/palettes/siyou_palette.h"
#include "app/palettes/yane_palette.h"
#include "sheets/document/book_form.h"
#include "sheets/tools/bihin_settei_form.h"
#include "sheets/editor/cad_form.h"
#include "print/preview/preview_option_form.h"
#include "print/preview/preview_vozur_form.h"
#include "views/pers_form.h"
#include "views/pers_save_form.h"
#include "views/view_settei_form.h"
#include "platform/ui/comctl.h"
#include "platform/ui/control.h"
#include "platform/ui/threed.h"
#include "support/face_names.h"

namespace {

using namespace layoutcheck;

// The controls each window keeps out of sight on purpose, just past its
// edge; any other control outside its window is misplaced.
Parked parkedIn(QWidget* window)
{
    Parked p;
    // The tool bar repeats the type ribbons: the design keeps it below the palette.
    if (auto* f = dynamic_cast<KisoSelectForm*>(window))
        p.insert(f->c.Toolbar1);
    // The default pitch that GetKoubai reads lies beyond the palette's right edge.
    if (auto* f = dynamic_cast<YaneSelectForm*>(window))
        p.insert(f->DefaultKoubai);
    // The select and rotate tools shrink the palette to its tool bar, the
    // rows below waiting for the input tools.
    if (auto* f = dynamic_cast<GaikouSelectForm*>(window))
        p.insert({f->SSPanel2, f->SSPanel3});
    // The column controls wait below the palette until the 柱 tool moves them in.
    if (auto* f = dynamic_cast<KabeSelectForm*>(window))
        p.insert(f->Panel[1]);
    // The foundation controls wait below the palette until 基礎 moves them in.
    if (auto* f = dynamic_cast<SiyouSetForm*>(window))
        p.insert(f->Panel2);
    // The design's third row lies below the frame's visible area.
    if (auto* f = dynamic_cast<KabeChangeForm*>(window))
        p.insert({f->Check1, f->Text1[2]});
    // The picture shows what these hold; they lie below the window's bottom.
    if (auto* f = dynamic_cast<VersionForm*>(window))
        p.insert({f->Text1, f->Label1, f->Label3});
    // The working tree of the clicked formula lies beyond the right edge.
    if (auto* f = dynamic_cast<KeisanForm*>(window))
        p.insert(f->TreeView2);
    // The narrow ribbon at the right edge stands behind the panel by design.
    if (auto* f = dynamic_cast<BihinSelectForm*>(window))
        p.insert(f->SSRibbon3);
    return p;
}

class FormLayoutTest : public PaletteTest {
protected:
    void SetUp() override
    {
        PaletteTest::SetUp();
        savedDataFolder = gDataFolder;
        // A copy of the data folder: windows write their caches beside it.
        gDataFolder = dir.filePath(QStringLiteral("data"));
        copyTree(QStringLiteral(VOZUR_SOURCE_DIR "/data"), gDataFolder);
        // The plan window as large as the screens the palettes were seen on.
        form->resize(1600, 1000);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        gDataFolder = savedDataFolder;
        PaletteTest::TearDown();
    }
    static void copyTree(const QString& from, const QString& to)
    {
        QDir().mkpath(to);
        QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(file, target);
        }
    }
    static void flush()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Checks (and pictures) every window shown besides the plan window.
    void check(const QString& name)
    {
        QCoreApplication::processEvents();
        const QString dirName = qEnvironmentVariable("VOZUR_SHOT_DIR");
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* f = qobject_cast<platform::Form*>(w);
            if (!f || f == form || !f->isVisible())
                continue;
            const QString title = name + QLatin1Char('-') + QString::fromLatin1(typeid(*f).name());
            if (!dirName.isEmpty())
                f->grab().save(QDir(dirName).filePath(title + QStringLiteral(".png")));
            std::vector<Fault> faults;
            checkChildren(f, QString::fromLatin1(typeid(*f).name()), faults, true, parkedIn(f));
            for (const Fault& x : faults)
                ADD_FAILURE() << title.toStdString() << ": " << x.where.toStdString() << ": " << x.what.toStdString();
            ++checked;
        }
    }
    // The palettes shown: each at the canvas corner.
    void expectAtCorner(const QString& name)
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* f = dynamic_cast<PaletteForm*>(w);
            if (f && f->isVisible())
                EXPECT_EQ(f->frameGeometry().topLeft(), corner()) << name.toStdString();
        }
    }
    // Every tool of a palette's tool bar that chooses a layout.
    void eachTool(const QString& name, platform::Toolbar* bar)
    {
        if (!bar)
            return;
        for (int i = 1; i <= bar->ButtonCount(); ++i) {
            platform::ToolbarButton& b = bar->Buttons(i);
            if (b.Style() != platform::tbrButtonGroup || !b.Visible() || !b.Enabled() || !b.widget())
                continue;
            if (!b.widget()->isVisible())
                continue;
            const QString key = b.Key();
            EXPECT_EQ(userinput::click(b.widget()), QString()) << (name + QLatin1Char('-') + key).toStdString();
            check(name + QLatin1Char('-') + key);
        }
    }
    // Each page of the window's tab controls, chosen as the user does.
    void eachTab(const QString& name, QWidget* window)
    {
        std::vector<QTabBar*> bars;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (auto* t = dynamic_cast<platform::TabStrip*>(w))
                bars.push_back(t->tabBar());
            else if (auto* t = dynamic_cast<platform::SSTab*>(w))
                bars.push_back(t->tabBar());
        }
        for (QTabBar* bar : bars)
            for (int i = 1; i < bar->count(); ++i) {
                if (!bar->isVisible() || !bar->isTabEnabled(i) || !bar->isTabVisible(i))
                    continue;
                EXPECT_EQ(userinput::click(bar, Qt::LeftButton, {}, bar->tabRect(i).center()), QString())
                    << name.toStdString() << " tab " << i;
                check(name + QStringLiteral("-tab") + QString::number(i));
            }
    }
    template <class T>
    void dialog(const char* name, const std::function<void(T&)>& preset = {})
    {
        T& d = T::instance();
        if (preset)
            preset(d);
        d.show();
        check(QString::fromLatin1(name));
        eachTab(QString::fromLatin1(name), &d);
        T::unload();
        flush();
    }
    QString savedDataFolder;
    int checked = 0;
};

TEST_F(FormLayoutTest, EveryPaletteOpensAtTheCanvasCornerWithNothingCutOrOverlapping)
{
    for (const char* key : {"kInputRoom", "kInputTategu", "kInputKabe", "kInputKaidan", "kInputBihin", "kInputKiso",
                            "kInputYane", "kGaikou", "kHojyosen", "kDispRoomInfo"}) {
        const QString name = QString::fromLatin1(key);
        // The key clicked by position, as a user opens the palette; the bar
        // hides the keys of 敷地 and 補助線, which open from the 入力 menu.
        const std::map<QString, const char*> fromMenu{{QStringLiteral("kGaikou"), "mnuShikichi"},
                                                      {QStringLiteral("kHojyosen"), "mnuInputHojyosen"}};
        if (const auto m = fromMenu.find(name); m != fromMenu.end())
            EXPECT_EQ(userinput::chooseMenuItem(form, form->mnu(QString::fromLatin1(m->second)).action()), QString())
                << key;
        else
            EXPECT_EQ(userinput::click(form->button(name).widget()), QString()) << key;
        flush();
        check(name);
        expectAtCorner(name);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<PaletteForm*>(w) && w->isVisible())
                eachTab(name, w);
        if (auto* p = YaneSelectForm::existing(); p && p->isVisible())
            eachTool(name, p->Toolbar1);
        if (auto* p = GaikouSelectForm::existing(); p && p->isVisible())
            eachTool(name, p->Toolbar1);
        if (auto* p = HojyoForm::existing(); p && p->isVisible())
            eachTool(name, p->Toolbar1);
        if (auto* p = KabeSelectForm::existing(); p && p->isVisible())
            eachTool(name, p->Toolbar1);
        if (auto* p = SiyouSetForm::existing(); p && p->isVisible())
            eachTool(name, p->Toolbar1);
    }
    EXPECT_GE(checked, 10);
}

// The dialogs no window of WindowLayoutTest opens, shown directly; the
// others are checked where the user opens them.
TEST_F(FormLayoutTest, DialogsShownDirectlyShowNothingCutOrOverlapping)
{
    dialog<KabeChangeForm>("KabeChangeForm");    // nothing in the program opens it
    dialog<WaitForm>("WaitForm");                // shows only while work runs
    dialog<ProgressDlg>("ProgressDlg");          // nothing in the program opens it
    EXPECT_GE(checked, 3);
}

// The windows the plan window's menus and keys open, on a drawn house, with
// the plan window as large as the screens they were seen on: in each, every
// control shown lies inside the window, is the one a click there reaches, and
// shows its whole text. A modal window is checked while it waits and then
// closed; a modeless one once its opening is over.
class WindowLayoutTest : public FormLayoutTest {
protected:
    void SetUp() override
    {
        FormLayoutTest::SetUp();
        SheetModule::OpenSheetDatabase();
        Make3DModule::InstallBuildDriver();
        ASSERT_TRUE(platform::SelectCurrentPrinter(platform::kPdfPrinterName));
        platform::CurrentPrinter().setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
        SampleHouse::Build(3, 2, 2);
        form->move(0, 0);
        form->resize(1600, 1000);
        QCoreApplication::processEvents();
        ui->calls.clear();
    }
    void TearDown() override
    {
        closeNewWindows();
        SheetModule::CloseSheetDatabase();
        FormLayoutTest::TearDown();
    }
    static std::set<QWidget*> shownWindows()
    {
        std::set<QWidget*> s;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                s.insert(w);
        return s;
    }
    void checkWindow(const QString& row, QWidget* w)
    {
        // A window that opens maximised takes the screen.
        if (w->windowState() & Qt::WindowMaximized)
            w->resize(1600, 1000);
        const QString title = row + QStringLiteral(" [") + QString::fromLatin1(typeid(*w).name())
                              + QStringLiteral(" \"") + w->windowTitle() + QStringLiteral("\"]");
        if (w->width() > 1600 || w->height() > 1000)
            faults << title + QStringLiteral(": larger than the screen (%1x%2)").arg(w->width()).arg(w->height());
        const QString dirName = qEnvironmentVariable("VOZUR_SHOT_DIR");
        if (!dirName.isEmpty())
            w->grab().save(QDir(dirName).filePath(row + QStringLiteral(".png")));
        std::vector<Fault> found;
        checkChildren(w, QString::fromLatin1(typeid(*w).name()), found, true, parkedIn(w));
        for (const Fault& f : found)
            faults << title + QStringLiteral(": ") + f.where + QStringLiteral(": ") + f.what;
        opened << row + QStringLiteral(" -> ") + w->windowTitle();
        seen.insert(typeid(*w).name());
    }
    // The window, and each other page of its tab controls chosen as the
    // user does.
    void checkWithPages(const QString& row, QWidget* w)
    {
        checkWindow(row, w);
        std::vector<QTabBar*> bars;
        for (QWidget* c : w->findChildren<QWidget*>()) {
            if (auto* t = dynamic_cast<platform::TabStrip*>(c))
                bars.push_back(t->tabBar());
            else if (auto* t = dynamic_cast<platform::SSTab*>(c))
                bars.push_back(t->tabBar());
        }
        for (QTabBar* bar : bars) {
            const int first = bar->currentIndex();
            for (int i = 0; i < bar->count(); ++i) {
                if (i == first || !bar->isVisible() || !bar->isTabEnabled(i) || !bar->isTabVisible(i))
                    continue;
                EXPECT_EQ(userinput::click(bar, Qt::LeftButton, {}, bar->tabRect(i).center()), QString())
                    << row.toStdString() << " tab " << bar->tabText(i).toStdString();
                QCoreApplication::processEvents();
                checkWindow(row + QStringLiteral(" tab ") + bar->tabText(i), w);
            }
        }
    }
    // Runs `open` and checks each window that shows meanwhile; closes the
    // modal ones as the user would (the close box), the others afterwards.
    void openAndCheck(const QString& row, const std::function<void()>& open,
                      const std::function<void(QWidget*)>& inside = {})
    {
        hooked.clear();
        const std::set<QWidget*> before = shownWindows();
        std::set<QWidget*> checkedHere;
        std::map<QWidget*, int> waiting;
        int windows = 0;
        auto sweep = [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || before.count(w) || checkedHere.count(w))
                    continue;
                if (!dynamic_cast<platform::Form*>(w) && !qobject_cast<QDialog*>(w))
                    continue;
                // Checked once its show has been handled, as the user sees it.
                if (++waiting[w] < 3)
                    continue;
                checkedHere.insert(w);
                ++windows;
                checkWithPages(row, w);
                // What the window itself opens, from its own turn of the loop.
                if (inside) {
                    hooked[w] = 1;
                    QTimer::singleShot(0, [this, w, inside] {
                        inside(w);
                        hooked[w] = 2;
                    });
                }
            }
            QWidget* modal = QApplication::activeModalWidget();
            // A window waiting in its own modal loop under the one it opened
            // (while `inside` runs) gives way to that one.
            auto* f = [this] () -> platform::Form* {
                platform::Form* pick = nullptr;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* f = dynamic_cast<platform::Form*>(w); f && f->isVisible() && f->inModalLoop()
                        && (!pick || hooked[pick] == 1))
                        pick = f;
                return pick;
            }();
            QWidget* top = f ? f : modal;
            if (top && checkedHere.count(top) && !before.count(top) && hooked[top] != 1) {
                if (++closing[top] > 1)
                    top->hide();
                else
                    top->close();
            }
        };
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, sweep);
        closing.clear();
        poll.start();
        open();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(1);
        }
        poll.stop();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !before.count(w) && !checkedHere.count(w)
                && (dynamic_cast<platform::Form*>(w) || qobject_cast<QDialog*>(w))) {
                checkedHere.insert(w);
                ++windows;
                checkWithPages(row, w);
            }
        if (windows == 0)
            faults << row + QStringLiteral(": no window opened");
        closeNewWindows(before);
    }
    void closeNewWindows(const std::set<QWidget*>& keep = {})
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != form && !keep.count(w) && !dynamic_cast<PaletteForm*>(w)
                && (dynamic_cast<platform::Form*>(w) || qobject_cast<QDialog*>(w))) {
                w->close();
                if (w->isVisible())
                    w->hide();
            }
        flush();
    }
    // The item chosen through the menu bar, as a user does: a hidden or
    // disabled item is a fault, not a window opened behind the user's back.
    void chooseItem(const QString& row, const char* item)
    {
        const QString why = userinput::chooseMenuItem(form, form->mnu(QString::fromLatin1(item)).action());
        if (!why.isEmpty())
            faults << row + QStringLiteral(": the item cannot be chosen: ") + why;
    }
    void menu(const char* item)
    {
        const QString row = QString::fromLatin1(item);
        openAndCheck(row, [this, row, item] { chooseItem(row, item); }, [this, row](QWidget* w) { openInner(row, w); });
    }
    void key(const char* k)
    {
        openAndCheck(QString::fromLatin1(k), [this, k] {
            QWidget* w = form->button(QString::fromLatin1(k)).widget();
            const QString why = userinput::click(w);
            if (!why.isEmpty())
                faults << QString::fromLatin1(k) + QStringLiteral(": the key cannot be clicked: ") + why;
        }, [this, k](QWidget* w) { openInner(QString::fromLatin1(k), w); });
    }
    // Clicks a key of a window's tool bar by position.
    void clickKey(const QString& row, platform::Toolbar* bar, const char* k)
    {
        QWidget* w = bar ? bar->Buttons(QString::fromLatin1(k)).widget() : nullptr;
        const QString why = w ? userinput::click(w) : QStringLiteral("no such key");
        if (!why.isEmpty())
            faults << row + QStringLiteral(": the key ") + QString::fromLatin1(k) + QStringLiteral(" cannot be clicked: ")
                          + why;
    }
    void clickControl(const QString& row, QWidget* w)
    {
        const QString why = userinput::click(w);
        if (!why.isEmpty())
            faults << row + QStringLiteral(": ") + layoutcheck::nameOf(w) + QStringLiteral(" cannot be clicked: ") + why;
    }
    // The dialogs that a window the plan window opened opens in turn, from
    // its own keys and menus; each kind of window once.
    void openInner(const QString& row, QWidget* w)
    {
        if (!explored.insert(typeid(*w).name()).second)
            return;
        if (auto* p = dynamic_cast<PersForm*>(w)) {
            // 表示効果の設定, 画像ファイルを保存 and 印刷プレビュー.
            for (const char* k : {"kDepth", "kBMPWrite", "kPrint"})
                clickKey(row, p->Toolbar1, k);
        } else if (auto* p = dynamic_cast<PreviewVozurForm*>(w)) {
            clickKey(row, p->Toolbar1, "kOption");
        } else if (auto* c = dynamic_cast<CADForm*>(w)) {
            const QString why = userinput::chooseMenu(c, {QStringLiteral("ページ管理")});
            if (!why.isEmpty())
                faults << row + QStringLiteral(": ページ管理 cannot be chosen: ") + why;
        } else if (auto* m = dynamic_cast<MensekiForm*>(w)) {
            clickControl(row, &m->Command1(0));   // 続ける: the estimate follows
        } else if (auto* k = dynamic_cast<KanniForm*>(w)) {
            clickControl(row, k->SSCommand1);     // 設定
        }
    }
    QStringList faults;
    QStringList opened;
    std::set<std::string> seen;      // the kinds of window checked
    std::set<std::string> explored;  // the kinds whose own dialogs were opened
    std::map<QWidget*, int> closing;
    std::map<QWidget*, int> hooked;
};

TEST_F(WindowLayoutTest, EveryWindowTheMenusAndKeysOpenShowsItsControlsWhole)
{
    // Not here, as they open no window of this program on this house:
    // ローン計算 and 送信 hand over to other programs, 部屋名フォントの初期値
    // asks the platform's font dialog, 外壁厚み only toggles, 木拾い and
    // 性能診断 ask first; 壁仕様変更 waits for a selected wall. The menu item
    // 設計概要 is hidden in every set-up: the user opens it from its key.
    // The keys 内観, 壁面入力 and 外壁部品入力 are hidden in this set-up
    // (外壁部品 opens from the menu). The program's start shows the menu item
    // 内観用ﾃｸｽﾁｬ設定, which the window's own set-up hides; it is shown here
    // as the start does.
    form->mnu(QStringLiteral("mnuNaikanPersSetting")).setVisible(true);
    for (const char* item : {"mnuBMPWrite", "mnuPrintHeimen", "mnuPrintHeyabetuMitumori",
                             "mnuPrintSiagehyou", "mnuDispTategu", "mnuPrintBihinList", "mnuKaiCopy",
                             "mnuZenKaiten", "mnuAllMove",
                             "mnuInputKabeBuhin", "mnuPersSetting",
                             "mnuHeyaZokusei", "mnuTateguProp",
                             "mnuJyousuSettei", "mnuDefaultSheet",
                             "mnuVersion", "mnuPrintRitumen", "mnuSikichiEdit", "mnuHaichiEdit",
                             "mnuUserBihinSet", "mnuNaikanPersSetting"})
        menu(item);
    for (const char* k : {"kGaiyou", "kKanniSekisan", "kPers", "kSdMitumori", "kPreview"})
        key(k);
    // The .bsd save dialog opens from シート初期設定's 初期設定の保存.
    openAndCheck(QStringLiteral("mnuDefaultSheet 初期設定の保存"),
                 [this] { chooseItem(QStringLiteral("mnuDefaultSheet 初期設定の保存"), "mnuDefaultSheet"); },
                 [this](QWidget* w) {
                     if (auto* d = dynamic_cast<SheetSetDlg*>(w)) {
                         const QString why = userinput::click(&d->Command1(2));
                         if (!why.isEmpty())
                             faults << QStringLiteral("初期設定の保存 cannot be clicked: ") + why;
                     }
                 });
    EXPECT_TRUE(opened.contains(QStringLiteral("mnuDefaultSheet 初期設定の保存 -> 初期設定ファイルの保存")))
        << opened.join(QLatin1Char('\n')).toStdString();
    // The grid dialog opens from the pitch box of the status line.
    openAndCheck(QStringLiteral("Label1"), [this] { clickControl(QStringLiteral("Label1"), form->Label1); });
    // 下図を読み込む asks for the picture first.
    QImage scan(100, 50, QImage::Format_RGB32);
    scan.fill(Qt::white);
    const QString file = dir.filePath(QStringLiteral("scan.png"));
    ASSERT_TRUE(scan.save(file));
    ui->pushFileAnswer({true, file, {file}, 1});
    menu("mnuOpenShitazu");
    // A room chosen with the select tool, then the pop-up's items for it.
    openAndCheck(QStringLiteral("部屋合成"), [this] {
        clickControl(QStringLiteral("部屋合成"), form->button(QStringLiteral("kSelect")).widget());
        click(910, 910);
        const QString why = choosePopupItem({QStringLiteral("部屋合成")});
        if (!why.isEmpty())
            faults << QStringLiteral("部屋合成 cannot be chosen: ") + why;
    });
    // The pointer resting on the selected room shows its name label, which
    // 部屋名変更 renames.
    openAndCheck(QStringLiteral("部屋名変更"), [this] {
        clickControl(QStringLiteral("部屋名変更"), form->button(QStringLiteral("kSelect")).widget());
        form->ClearAllSelect();
        click(910, 910);
        move(960, 960);
        move(910, 910);
        const QString why = choosePopupItem({QStringLiteral("部屋名変更")});
        if (!why.isEmpty())
            faults << QStringLiteral("部屋名変更 cannot be chosen: ") + why;
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(opened.size(), 24) << opened.join(QLatin1Char('\n')).toStdString();
    // Each of these was reached by the user's way to it and checked.
    for (const std::type_info* t :
         {&typeid(PersSaveForm), &typeid(PersForm), &typeid(ViewSetteiForm), &typeid(PreviewVozurForm),
          &typeid(PreviewOptionForm), &typeid(CADForm), &typeid(BookForm), &typeid(HeyaZokuseiDlg), &typeid(GridForm),
          &typeid(KaitenSetForm), &typeid(AllMoveForm), &typeid(KaiCopyForm), &typeid(TateguSetDlg),
          &typeid(frmKabeBuhin), &typeid(VersionForm), &typeid(MensekiForm), &typeid(KanniForm),
          &typeid(KanniSetteiForm), &typeid(SekkeiGaiyoForm), &typeid(ShitazuForm), &typeid(RoomConnectDlgForm),
          &typeid(RoomNameForm)})
        EXPECT_TRUE(seen.count(t->name())) << t->name() << " was not checked\n"
                                           << opened.join(QLatin1Char('\n')).toStdString();
}

// The edits of drawn things, each reached as the user reaches it on the
// plan: a dimension, the corners of the house and a stair added to it.
TEST_F(WindowLayoutTest, TheEditDialogsOfDrawnThingsShowTheirControlsWhole)
{
    const int16_t dim = SampleHouse::element(1, ObjKind::Sunpou, {{0, 4500}, {3640, 4500}, {0, 4800}});
    gDrawNode[dim].RecIndex = SunpouModule::AllocSunpou(dim);
    gSunpouRec[gDrawNode[dim].RecIndex].Text = QStringLiteral("3640");
    // Three stair pieces in one group headed by the first.
    std::array<int16_t, 3> stair{};
    for (int i = 0; i < 3; ++i)
        stair[std::size_t(i)] = SampleHouse::element(1, ObjKind::Kaidan,
                                                     {{6500 + i * 1000, 0}, {7400 + i * 1000, 0},
                                                      {7400 + i * 1000, 900}, {6500 + i * 1000, 900}});
    for (int i = 0; i < 3; ++i) {
        gDrawNode[stair[std::size_t(i)]].GroupNext = stair[std::size_t((i + 1) % 3)];
        gDrawNode[stair[std::size_t(i)]].GroupHead = i == 0 ? int16_t(-1) : stair[0];
    }
    form->DrawVozur();
    auto popup = [this](const QString& row, const QString& item) {
        const QString why = choosePopupItem({item});
        if (!why.isEmpty())
            faults << row + QStringLiteral(": ") + item + QStringLiteral(" cannot be chosen: ") + why;
    };
    // The dimension picked with the select tool, then 寸法値変更.
    openAndCheck(QStringLiteral("寸法値変更"), [this, popup] {
        clickControl(QStringLiteral("寸法値変更"), form->button(QStringLiteral("kSelect")).widget());
        form->ClearAllSelect();
        click(1820, 4800);
        popup(QStringLiteral("寸法値変更"), QStringLiteral("寸法値変更"));
    });
    // A stair piece picked, then 階段情報変更.
    openAndCheck(QStringLiteral("階段情報変更"), [this, popup] {
        clickControl(QStringLiteral("階段情報変更"), form->button(QStringLiteral("kSelect")).widget());
        form->ClearAllSelect();
        click(6950, 450);
        popup(QStringLiteral("階段情報変更"), QStringLiteral("階段情報変更"));
    });
    // ポイント移動: the house's far corner marked by a rectangle, then the
    // right click that asks for the distance (the button let go first).
    openAndCheck(QStringLiteral("ポイント移動"), [this] {
        form->ClearAllSelect();
        chooseItem(QStringLiteral("ポイント移動"), "mnuPointMove");
        click(5160, 3340);
        move(5760, 3940);
        click(5760, 3940);
        if (form->movePtCount == 0)
            faults << QStringLiteral("ポイント移動: no corner marked");
        QTimer::singleShot(0, [this] { release(2000, 2000, Qt::RightButton); });
        press(2000, 2000, Qt::RightButton);
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    for (const std::type_info* t : {&typeid(InputNumberForm), &typeid(KaidanEditForm), &typeid(PointMoveForm)})
        EXPECT_TRUE(seen.count(t->name())) << t->name() << " was not checked\n"
                                           << opened.join(QLatin1Char('\n')).toStdString();
}

// The parts picker, reached from 備品設定: a fixture of the user's own added
// to the first folder, then 参照 and its 平面備品.
TEST_F(WindowLayoutTest, ThePartsPickerOfTheFixtureSettingsShowsItsControlsWhole)
{
    // The fixture catalogue of the data folder, as the program's start reads it.
    struct Forget {
        ~Forget()
        {
            gBihinDef.erase();
            gBihinFolder = BihinFolderTable{};
        }
    } forget;
    BihinModule::LoadBihinTxt();
    ASSERT_GT(gBihinFolder.Count, 0);
    const QString row = QStringLiteral("備品設定 参照");
    openAndCheck(row, [this, row] { chooseItem(row, "mnuUserBihinSet"); }, [this, row](QWidget* w) {
        auto* f = dynamic_cast<BihinSetteiForm*>(w);
        if (!f)
            return;
        QTreeWidget* tree = f->TreeView1->treeWidget();
        if (tree->topLevelItemCount() == 0) {
            faults << row + QStringLiteral(": no folder listed");
            return;
        }
        const QString why = userinput::click(tree->viewport(), Qt::LeftButton, {},
                                             tree->visualItemRect(tree->topLevelItem(0)).center());
        if (!why.isEmpty())
            faults << row + QStringLiteral(": the folder cannot be clicked: ") + why;
        clickControl(row, f->Command1);   // 新規登録
        QTimer::singleShot(0, [this, row] {
            QMenu* menu = userinput::openPopup();
            const QString why = menu ? userinput::choosePopup(menu, {QStringLiteral("平面備品")})
                                     : QStringLiteral("no pop-up menu opened");
            if (!why.isEmpty())
                faults << row + QStringLiteral(": 平面備品 cannot be chosen: ") + why;
        });
        clickControl(row, f->Command5);   // 参照
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(seen.count(typeid(BuhinSelectForm).name())) << opened.join(QLatin1Char('\n')).toStdString();
}

// A control wholly outside its window is reported by name unless it is
// parked: far away, before the origin, or named as parked by its test.
TEST(LayoutCheck, AControlJustPastTheEdgeIsReportedAndAParkedOneIsNot)
{
    QWidget window;
    window.resize(300, 200);
    platform::CommandButton inside(&window, QStringLiteral("OK")), below(&window, QStringLiteral("保存")),
        far(&window, QStringLiteral("遠く")), before(&window, QStringLiteral("左")),
        listed(&window, QStringLiteral("作業")), hidden(&window, QStringLiteral("隠す"));
    inside.setGeometry(10, 10, 80, 25);
    below.setGeometry(100, 210, 80, 25);
    far.setGeometry(5000, 10, 80, 25);
    before.setGeometry(-500, 10, 80, 25);
    listed.setGeometry(310, 10, 80, 25);
    hidden.setGeometry(100, 250, 80, 25);
    hidden.hide();
    QWidget row(&window);
    row.setGeometry(0, 240, 300, 30);
    platform::CommandButton inRow(&row, QStringLiteral("キャンセル"));
    inRow.setGeometry(10, 2, 80, 25);
    auto faults = [&](const Parked& parked) {
        std::vector<Fault> found;
        checkChildren(&window, QStringLiteral("w"), found, false, parked);
        QStringList out;
        for (const Fault& f : found)
            if (f.what.startsWith(QStringLiteral("lies outside")))
                out << f.where;
        return out;
    };
    const QStringList all = faults({});
    ASSERT_EQ(all.size(), 3) << all.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(all[0].endsWith(QStringLiteral("\"保存\""))) << all[0].toStdString();
    EXPECT_TRUE(all[1].endsWith(QStringLiteral("\"作業\""))) << all[1].toStdString();
    EXPECT_TRUE(all[2].endsWith(QStringLiteral("QWidget"))) << "the row holding キャンセル: " << all[2].toStdString();
    const QStringList rest = faults({&listed});
    EXPECT_EQ(rest.size(), 2) << rest.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(rest.join(QLatin1Char(' ')).contains(QStringLiteral("作業")));
}

// The fonts the designs declare, on the controls that take them: the form's
// for controls without their own, a control's own where it has one; Windows
// faces show as their substitutes.
TEST_F(FormLayoutTest, DeclaredFontsReachTheControls)
{
    auto expectFont = [](QWidget* w, const QString& family, double points, const char* what) {
        ASSERT_NE(w, nullptr) << what;
        EXPECT_TRUE(facenames::isFace(QFontInfo(w->font()).family(), family)) << what;
        EXPECT_DOUBLE_EQ(w->font().pointSizeF(), points) << what;
    };
    // "Arial" is not in the table: the machine's own stand-in shows it.
    const QString arial = QFontInfo(QFont(QStringLiteral("Arial"))).family();
    form->PressButton(QStringLiteral("kInputYane"));
    flush();
    ASSERT_NE(YaneSelectForm::existing(), nullptr);
    expectFont(YaneSelectForm::existing()->Keraba->lineEdit(), arial, 6, "roof palette box");
    form->PressButton(QStringLiteral("kInputTategu"));
    flush();
    ASSERT_NE(TateguSelectForm::existing(), nullptr);
    expectFont(TateguSelectForm::existing()->Label2[0], arial, 6, "fitting palette label");
    expectFont(TateguSelectForm::existing()->Combo1, QStringLiteral("IPAGothic"), 9, "fitting height box");
    GridForm& grid = GridForm::instance();
    expectFont(grid.List1, QStringLiteral("IPAGothic"), 9, "grid pitch list");
    GridForm::unload();
    ProgressDlg& progress = ProgressDlg::instance();
    expectFont(progress.Label1, QStringLiteral("IPAGothic"), 9.75, "progress message");
    ProgressDlg::unload();
    WaitForm& wait = WaitForm::instance();
    expectFont(wait.Label1, QStringLiteral("IPAPGothic"), 9.75, "wait message");
    EXPECT_TRUE(wait.Label1->font().bold());
    WaitForm::unload();
    flush();
}

} // namespace
