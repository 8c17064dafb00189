// The plan window: controls, layout and lifecycle.
#include "app/vozur_form.h"
#include "textures/set_texture_form.h"
#include "app/editing/edit_tategu.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include "app/app_globals.h"
#include "app/plan_services.h"
#include "app/start_module.h"
#include "app/toolbar_table.h"
#include "app/view_math.h"
#include "app/version_form.h"
#include "plan/draw/labels.h"
#include "app/dialogs/all_move_form.h"
#include "app/dialogs/kai_copy_form.h"
#include "app/palettes/input_palette.h"
#include "plan/draw/plan_draw.h"
#include "plan/draw/plan_draw_palette.h"
#include "estimate/sheets/bukken_save_dlg.h"
#include "estimate/sheets/konkyo_form.h"
#include "estimate/sheets/sheet_set_dlg.h"
#include "plan/model/backup.h"
#include "plan/model/copy_buffer.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/grid_table.h"
#include "plan/model/naikan_tables.h"
#include "plan/model/object_store.h"
#include "program/settings_files.h"
#include "sheets/document/printer_access.h"
#include "plan/model/exterior_textures.h"
#include "plan/model/module_settings.h"
#include "estimate/outline/design_summary.h"
#include "plan/model/area_table.h"
#include "plan/model/design_outline.h"
#include "platform/draw/picturebox.h"
#include "platform/draw/printer.h"
#include "platform/io/folders.h"
#include "platform/io/registry.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "elements/fittings/tategu_module.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "plan/model/interior_textures.h"
#include "sheets/tools/bihin_settei_form.h"
#include "views/in_texture_form.h"

using platform::MenuItem;

namespace {
// Size of the storey/grid tool panel on the status bar, pixels.
constexpr int kMiniToolWidth = 300;
// layoutControls also builds on this height: the status bar gets at least this plus 4 pixels, so a
// 24 pixel bar leaves 2 pixels free above and 2 below the panel.
constexpr int kMiniToolHeight = 20;
} // namespace

// Builds the widgets first and then lends parts of the window to other modules: the address of a
// switch, the canvas, and lambdas that read members. The destructor takes these back. The drawing
// itself is not touched here; OnFormLoad reads it or starts an empty one.
VozurForm::VozurForm()
{
    setWindowTitle(QStringLiteral("平面図"));
    setKeyPreview(true);
    resize(1024, 740);
    // This has to come before the registrations below, because mainCanvas and SSPanelTop get their
    // values in it.
    buildControls();
    // OnFormInitialize
    gridDispFlag = true;
    curBihin = -1;
    prevBihin = -1;
    // The fitting-name drawing reads the window's switch.
    CommonVozurModule::SetTateguNameSwitch(&gDispTateguKosyouFlag);
    InstallInputPalettes(*this);
    // The PDF printer names its file after the drawing.
    platform::SetPrintDocumentSource([this] { return fileName; }, this);
    // Call names are measured with the canvas's font and scale.
    TateguModule::SetCallNameCanvas(mainCanvas);
    // Palettes open at the canvas's left edge, below the toolbar.
    CommonVozurModule::SetPalettePlanWindow(this, [this](float& x, float& y) {
        // Widget positions are in pixels and the palettes take twips. The position is worked out
        // when a palette asks, so it follows the current layout. QRect::bottom() is the last row
        // inside the toolbar: at y 22 with height 30 it gives 51, and the added 1 leads to 52, the
        // first free row.
        x = float(platform::pixelsToTwips(mainCanvas->x()));
        y = float(platform::pixelsToTwips(SSPanelTop->geometry().bottom() + 1));
    });
}

// Withdraws what the constructor handed out. The other modules hold pointers and lambdas into this
// window, which would dangle once its members are gone.
VozurForm::~VozurForm()
{
    CommonVozurModule::ForgetPalettePlanWindow(this);
    CommonVozurModule::SetTateguNameSwitch(nullptr);
    TateguModule::SetCallNameCanvas(nullptr);
    // A window deleted late must not take the next window's source away.
    platform::ForgetPrintDocumentSource(this);
}

// Creates the child widgets and wires their events, but leaves the geometry of the window's main
// areas to layoutControls. Menus and toolbar may come before the canvas because their handlers
// look at members when they are clicked, not when they are built. The stacking of overlapping
// widgets follows the order of creation, so the scroll bars have to come after the canvas they
// cover.
void VozurForm::buildControls()
{
    menuBar = new QMenuBar(this);
    menuBar->setNativeMenuBar(false);
    buildMenus();
    buildToolbar();

    mainCanvas = new platform::PictureBox(this);
    // A user-defined scale lets InitScreen map the canvas to drawing units with the origin in the
    // middle; mouse positions are handed on as doubles.
    mainCanvas->setScaleMode(platform::vbUser);
    mainCanvas->setAutoRedraw(true);
    mainCanvas->setBackColor(0xFFFFFF);
    // A press on a handle mark goes to the mark, and so do the moves and the
    // release of its drag.
    mainCanvas->onMouseDown = [this](int b, int s, double x, double y) {
        // A non-zero pressButtons_ replaces the button reported by the event. It is cleared at
        // once, so it applies to a single press and the next one uses its own button again.
        const int buttons = pressButtons_ ? pressButtons_ : b;
        pressButtons_ = 0;
        // The double-click callback receives no position, so the press leaves it here.
        lastPress_ = {x, y};
        lastPointer_ = {x, y};
        // The order sets the priority: a mark first, then the name label, then the running
        // command. The first one to return true ends the chain, so one press is not handled twice.
        // The leading number tells the routers the kind of event: 0 press, 1 move, 2 release, 3
        // double-click.
        if (!RouteMarkMouse(0, buttons, s, x, y) && !RouteNameLabelMouse(0, buttons, s, x, y))
            OnMainCanvasMouseDown(buttons, s, x, y);
    };
    mainCanvas->onMouseMove = [this](int b, int s, double x, double y) {
        lastPointer_ = {x, y};
        if (!RouteMarkMouse(1, b, s, x, y) && !RouteNameLabelMouse(1, b, s, x, y))
            OnMainCanvasMouseMove(b, s, x, y);
    };
    mainCanvas->onMouseUp = [this](int b, int s, double x, double y) {
        // The release takes the same path as the press and the moves, so whatever took the press
        // is also offered the end of the drag before the command sees it.
        if (!RouteMarkMouse(2, b, s, x, y) && !RouteNameLabelMouse(2, b, s, x, y))
            OnMainCanvasMouseUp(b, s, x, y);
    };
    // A double-click on the name label renames what it names.
    mainCanvas->onDblClick = [this] {
        // After the mouse event: the rename dialog is modal.
        const QPointF at = lastPress_;
        // The point is copied, since another press could change lastPress_ before the timer fires.
        // With this as the timer's context, the call is dropped if the window is destroyed first.
        QTimer::singleShot(0, this, [this, at] { RouteNameLabelMouse(3, 1, 0, at.x(), at.y()); });
    };
    mainCanvas->installEventFilter(this);
    mainCanvas->setAcceptDrops(true);
    // The rubber-band rectangle and the zoom rectangle: dotted, hidden until used.
    for (const char* name : {"rectShape", "ZoomShape"}) {
        platform::OverlayShape& r = mainCanvas->Shape(QString::fromLatin1(name));
        r.Visible = false;
        r.BorderStyle = 3;
        r.FillStyle = 1;
    }
    {
        // The same shape is fetched again by name for the settings that the zoom rectangle does
        // not share.
        platform::OverlayShape& r = mainCanvas->Shape(QStringLiteral("rectShape"));
        r.BorderColor = 0xFFFF;
        r.DrawMode = 8;
        r.FillColor = 0;
        platform::OverlayLine& l = mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 0);
        l.Visible = false;
        l.BorderColor = 0xFFFF;
        l.DrawMode = 7;
        l.BorderStyle = 3;
    }

    // The bars show with the window: a window that is never activated (shown
    // behind another) still scrolls.
    HScroll1 = new platform::HScrollBar(this);
    VScroll1 = new platform::VScrollBar(this);
    HScroll1->setSmallChange(100);
    HScroll1->setLargeChange(1000);
    VScroll1->setSmallChange(100);
    VScroll1->setLargeChange(1000);
    // Scroll reports while the thumb is being dragged and Change when the value has settled. Both
    // go to the same handler, so the view follows the drag instead of jumping at its end.
    HScroll1->Change = [this] { OnHScroll1Change(); };
    HScroll1->Scroll = [this] { OnHScroll1Change(); };
    VScroll1->Change = [this] { OnVScroll1Change(); };
    VScroll1->Scroll = [this] { OnVScroll1Change(); };
    Picture3 = new QWidget(this);
    // This widget fills the corner between the two scroll bars. The canvas reaches underneath it,
    // and a plain child widget paints no background of its own, so without the fill the drawing
    // would show through.
    Picture3->setAutoFillBackground(true);

    StatusBar1 = new platform::StatusBar(this);
    // The first panel keeps a fixed width of 120 pixels, while the guide panel stretches over what
    // is left. Long guide texts therefore do not push the first panel about.
    StatusBar1->Panels(1).setAutoSize(platform::sbrNoAutoSize);
    StatusBar1->Panels(1).setWidth(15 * 8);
    auto& guide = StatusBar1->AddPanel(QStringLiteral("guide"));
    guide.setAutoSize(platform::sbrSpring);
    StatusBar1->PanelClick = [this](platform::StatusPanel& p) { OnStatusBar1PanelClick(p); };

    SSPanel1 = new platform::SSPanel(this);
    // Hidden at the start. layoutControls moves this panel just while it is visible, so its
    // position counts from the first layout after it is shown.
    SSPanel1->hide();
    SSPanel1->Click = [this] { OnSSPanel1Click(); };

    buildStatusTools();

    ImageList2 = new platform::ImageList(this);
}

// Fills the small panel from left to right. The panel is a child of the window and not of the
// status bar, so layoutControls has to move it and keep it on top. Controls that start hidden are
// not passed to place, so they take up no width and still lack a position when they are shown.
void VozurForm::buildStatusTools()
{
    miniToolOnStatusBar = new QWidget(this);
    miniToolOnStatusBar->resize(kMiniToolWidth, kMiniToolHeight);
    int x = 0;
    // Sets a control at the running x and moves on by its width plus a 2 pixel gap. The three 40
    // pixel buttons land at 0, 42 and 84, the caption at 126, the pitch at 178, the arrows at 230
    // and the snap ribbon at 248. That one ends at 284, inside the 300 pixel panel, so a further
    // control needs a wider panel.
    auto place = [&](QWidget* w, int width) {
        w->setGeometry(x, 0, width, kMiniToolHeight);
        x += width + 2;
    };
    for (int k = 1; k <= 3; ++k) {
        auto* b = new platform::SSRibbon(miniToolOnStatusBar, QString::number(k) + QStringLiteral("階"));
        // A shared group number makes the three storey buttons exclusive: pressing one releases
        // the others. The hidden floor-layer buttons below are not given this number here.
        b->setGroupNumber(1);
        b->setToolTip(QString::number(k) + QStringLiteral("階を表示"));
        // Storeys count from 1 and the array from 0, so storey 1 sits in slot 0.
        KaisuBtn[size_t(k - 1)] = b;
        place(b, 40);
    }
    for (int k = 3; k <= 9; ++k) {
        // Floor-layer buttons of the skip floors: shown when a storey has them.
        auto* b = new platform::SSRibbon(miniToolOnStatusBar, QString());
        b->hide();
        KaisuBtn[size_t(k)] = b;
    }
    for (int i = 0; i <= 9; ++i)
        KaisuBtn[size_t(i)]->Click = [this, i](int value) { OnKaisuBtnClick(int16_t(i), value); };
    Command1 = new platform::SSCommand(miniToolOnStatusBar, QStringLiteral("SF"));
    Command1->hide();
    SSRibbon2 = new platform::SSRibbon(miniToolOnStatusBar, QStringLiteral("FL"));
    SSRibbon2->setToolTip(QStringLiteral("FL変更"));
    SSRibbon2->hide();
    SSRibbon3 = new platform::SSRibbon(miniToolOnStatusBar, QString());
    SSRibbon3->setToolTip(QStringLiteral("FL変更"));
    SSRibbon3->hide();
    auto* pitch = new platform::Label(miniToolOnStatusBar, QStringLiteral("グリッド"));
    // The qualified name reaches Qt's own setAlignment, which takes the Qt alignment flags,
    // whatever platform::Label may declare under that name.
    pitch->QLabel::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(pitch, 50);
    // The starting text agrees with the grid pitch of 910 that OnFormLoad sets. The two values are
    // written separately, so change them together.
    Label1 = new platform::Label(miniToolOnStatusBar, QStringLiteral("910"));
    Label1->QLabel::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setToolTip(QStringLiteral("グリッドピッチ"));
    Label1->setBorderStyle(1);
    Label1->Click = [this] { OnLabel1Click(); };
    place(Label1, 50);
    UpDown1 = new platform::UpDown(miniToolOnStatusBar);
    UpDown1->DownClick = [this] { OnUpDown1DownClick(); };
    UpDown1->UpClick = [this] { OnUpDown1UpClick(); };
    place(UpDown1, 16);
    SSRibbon1 = new platform::SSRibbon(miniToolOnStatusBar, QStringLiteral("G"));
    SSRibbon1->setToolTip(QStringLiteral("補助線ON"));
    SSRibbon1->Click = [this](int value) { OnSSRibbon1Click(value); };
    // The right button offers the snap modes by name.
    SSRibbon1->MouseDown = [this](int button, int, float, float) {
        if (button == platform::vbRightButton)
            platform::PopupMenu(mnu(QStringLiteral("mnuPopupSnap")));
    };
    place(SSRibbon1, 36);
}

// Appends an item and, if it has a name, records it in menus_ for findMenu and mnu. Separators
// pass an empty name and cannot be looked up later. The map holds the address of the item and one
// entry per name: a name used twice would leave the later item in the map.
platform::MenuItem& VozurForm::addItem(MenuItem& parent, const QString& name, const QString& caption,
                                       const QString& shortcut)
{
    MenuItem& item = parent.AddItem(caption);
    if (!shortcut.isEmpty())
        item.action()->setShortcut(QKeySequence(shortcut));
    if (!name.isEmpty())
        menus_.insert(name, &item);
    return item;
}

// Returns null for an unknown name, for callers that can do without the item, such as the Delete
// key handling in OnFormKeyDown.
platform::MenuItem* VozurForm::findMenu(const QString& name) const { return menus_.value(name, nullptr); }

// The strict lookup: an unknown name raises a run-time error instead of returning null. Use it for
// items that must exist; a misspelt name shows up at the first call.
platform::MenuItem& VozurForm::mnu(const QString& name) const
{
    MenuItem* m = findMenu(name);
    if (!m)
        throw vb::RuntimeError(platform::ErrElementNotFound);
    return *m;
}

platform::ToolbarButton& VozurForm::button(const QString& key) const { return SSPanelTop->Buttons(key); }

// Builds the menus top by top, then the popup and fitting commands, and attaches the main menus to
// the bar at the end. Items that start hidden are created all the same, because other methods look
// them up by name to show, tick or enable them.
void VozurForm::buildMenus()
{
    auto top = [&](const QString& name, const QString& caption) -> MenuItem& {
        // The entries are held through unique_ptr so that their addresses stay the same when the
        // vector grows; menus_ and the local references point straight at the items.
        topMenus_.push_back(std::make_unique<MenuItem>(caption));
        MenuItem& m = *topMenus_.back();
        menus_.insert(name, &m);
        return m;
    };
    // Makes a click handler that presses a toolbar button, so the menu item and the button run the
    // same code. The lambda keeps the bare pointer to the key, which must therefore be a string
    // literal or something else that lives as long as the menu.
    auto press = [this](const char* key) { return [this, key] { PressButton(QString::fromLatin1(key)); }; };

    // ﾌｧｲﾙ(&F)
    MenuItem& file = top(QStringLiteral("mnuFile"), QStringLiteral("ﾌｧｲﾙ(&F)"));
    addItem(file, "mnuNewFile", "新規図面(&N)", "Ctrl+N").Click = [this] { RunButton(QStringLiteral("kNewFile")); };
    addItem(file, "mnuOpenFile", "開く(&O)", "Ctrl+O").Click = [this] { RunButton(QStringLiteral("kOpenFile")); };
    addItem(file, "mnuOpenShitazu", "下図を読み込む").Click = [this] { CmdOpenShitazu(); };
    {
        MenuItem& r = addItem(file, "mnuRemodel", "リモデル");
        r.setVisible(false);
        r.Click = [this] { OnMnuRemodelClick(); };
    }
    addItem(file, "", "-");
    addItem(file, "mnuFileSave", "上書保存(&S)", "Ctrl+S").Click = [this] { CmdFileSave(); };
    addItem(file, "mnuFileSaveAs", "名前を付けて保存(&A)").Click = [this] { CmdFileSaveAs(); };
    addItem(file, "", "-");
    {
        MenuItem& m = addItem(file, "mnuSaveBukkenSheet", "物件シートの保存");
        m.setVisible(false);
        // Shown for its own checks; the plan window uses none of its results.
        m.Click = [] {
            BukkenSaveDlg& d = BukkenSaveDlg::instance();
            // The folder is worked out at the click from the current gInitSettingRec, and has to
            // be set before the modal dialog opens.
            d.setDataFolder(SheetSetDlg::MethodFolderOf(gInitSettingRec.Kouhou));
            d.showModal();
            BukkenSaveDlg::unload();
        };
    }
    addItem(file, "mnuSep1", "-").setVisible(false);
    addItem(file, "mnuBMPWrite", "画像に書き出し").Click = [this] { CmdBMPWriteToFile(); };
    {
        MenuItem& k = addItem(file, "mnuKanniSekisanOut", "簡易見積出力");
        k.setVisible(false);
        k.setEnabled(false);
    }
    addItem(file, "mnuLoanCalc", "ローン計算...").Click = [this] { OnMnuLoanCalcClick(); };
    MenuItem& pic = addItem(file, "mnuPictureSave", "画像保存");
    pic.setVisible(false);
    addItem(pic, "mnuPicSaveHeimen", "平面図").Click = [this] { CmdBMPWriteToFile(); };
    addItem(pic, "mnuPicSaveChoukan", "平面画").Click = [this] { CmdChoukanWriteToFile(); };
    addItem(pic, "mnuPicSaveRitumen", "立面図").Click = [this] { OnMnuPrintRitumenClick(); };
    addItem(file, "", "-");
    addItem(file, "mnuPrinterConf", "ﾌﾟﾘﾝﾀの設定").Click = [this] { NTPrintModule::ShowPageSetupDialog(this); };
    MenuItem& print = addItem(file, "mnuPrint", "印刷(&P)");
    addItem(print, "mnuPrintHeimen", "平面図").Click = [this] { OnMnuPrintHeimenClick(); };
    addItem(print, "mnuPrintRitumen", "立面図").Click = [this] { OnMnuPrintRitumenClick(); };
    addItem(print, "mnuPrintHeyabetuMitumori", "部屋別見積り").Click = [this] { OnMnuPrintHeyabetuMitumoriClick(); };
    addItem(print, "mnuPrintSiagehyou", "仕上一覧表").Click = [this] { OnMnuPrintSiagehyouClick(); };
    addItem(print, "mnuDispTategu", "建具表").Click = [this] { OnMnuDispTateguClick(); };
    addItem(print, "mnuPrintBihinList", "備品表").Click = [this] { OnMnuPrintBihinListClick(); };
    addItem(print, "mnuSeinouPrint", "性能診断").setVisible(false);
    addItem(file, "", "-");
    addItem(file, "mnuNetwork", "送信(&D)").Click = [this] { OnMnuNetworkClick(); };
    addItem(file, "mnuDataIn", "データ読み込み").setVisible(false);
    addItem(file, "mnuDataout", "データ書き出し").setVisible(false);
    mnu(QStringLiteral("mnuDataout")).Click = [this] { OnMnuDataoutClick(); };
    addItem(file, "mnuDXFOut", "DXF出力...").setVisible(false);
    addItem(file, "mnuHekiryouKonkyo", "壁量根拠").setVisible(false);
    addItem(file, "", "-");
    addItem(file, "mnuExit", "終了").Click = [this] { OnMnuExitClick(); };

    // 編集(&E)
    MenuItem& edit = top(QStringLiteral("mnuEdit"), QStringLiteral("編集(&E)"));
    {
        MenuItem& u = addItem(edit, "mnuUndo1", "直前の入力を取り消す", "Ctrl+Z");
        // Starts disabled, as a new window has no input to take back. A disabled action also
        // ignores its shortcut, so Ctrl+Z does nothing until the item is enabled.
        u.setEnabled(false);
        u.Click = [this] { OnMnuUndoClick(); };
    }
    addItem(edit, "", "-");
    addItem(edit, "mnuSelect", "選択").Click = press("kSelect");
    addItem(edit, "mnuAllSelect", "全てを選択", "Ctrl+A");
    addItem(edit, "mnuCopy1", "複製").Click = [this] { CmdCopy(); };
    addItem(edit, "mnuCopy2", "コピー", "Ctrl+C").Click = [] { VozurModule::CopySelection(); };
    addItem(edit, "mnuPaste", "貼り付け", "Ctrl+V");
    addItem(edit, "", "-");
    addItem(edit, "mnuDelete1", "削除").Click = [this] { CmdDeleteSelected(); };
    addItem(edit, "", "-");
    addItem(edit, "mnuKaiCopy", "階層変更...").Click = [this] {
        // The dialog is told the current storey before it opens, since showModal does not return
        // until it is closed.
        KaiCopyForm::instance().SetCurKai(curKai);
        KaiCopyForm::instance().showModal();
        KaiCopyForm::unload();
    };
    addItem(edit, "mnuZenKaiten", "全階層回転...").Click = [this] { RotateAllStoreys(); };
    addItem(edit, "mnuAllMove", "全階層移動...").Click = [this] {
        // The running command is cancelled before the dialog opens, so that no half-entered step
        // is carried across a move of the whole building.
        CancelCommand(curCmd);
        AllMoveForm::instance().showModal();
        AllMoveForm::unload();
    };
    {
        MenuItem& rev = addItem(edit, "mnuAllReverse", "全層反転");
        addItem(rev, "mnuAllRevCmd", "").Click = [this] { MirrorAllStoreys(0); };
        rev.setVisible(false);
    }
    addItem(edit, "", "-");
    addItem(edit, "mnuChangeKabeAttr", "壁仕様変更").Click = [this] {
        // The toolbar handler needs a button to work on, so this one is enabled and pressed for
        // the length of the call. It is disabled again afterwards, which leaves the menu as the
        // way to the command.
        auto& b = button(QStringLiteral("kKabeChange"));
        b.setEnabled(true);
        b.setValue(platform::tbrPressed);
        OnSSPanelTopButtonClick(b);
        b.setEnabled(false);
    };
    addItem(edit, "mnuRoomSiyou", "シート変更").Click = press("kDispRoomInfo");
    addItem(edit, "mnuPointMove", "ポイント移動").Click = press("kPointMove");
    {
        // The routes belong to the running operation; one without them says so.
        MenuItem& keiro = addItem(edit, "mnuKankiKeiro", "換気経路");
        addItem(keiro, "mnuSetKeiro", "経路を設定").Click = [this] { CmdSetKeiro(); };
        addItem(keiro, "mnuResetKeiro", "経路をやり直す").Click = [this] { CmdResetKeiro(); };
        addItem(keiro, "mnuDeleteKeiro", "経路を削除").Click = [this] { CmdDeleteKeiro(0); };
        addItem(keiro, "mnuModifyKeiro", "経路を変更").Click = [this] {
            // The check comes first, so the mark is asked for just when the running operation has
            // routes.
            if (KankiKeiroOp())
                CmdModifyKeiro(GetKankiMark());
        };
        addItem(keiro, "mnuChangeKankiMark", "換気マークを変更...").Click = [this] { OnMnuChangeKankiMarkClick(); };
    }
    addItem(edit, "", "-");
    addItem(edit, "mnuSikichiEdit", "敷地図編集").Click = [this] { CmdPreview(2); };
    addItem(edit, "mnuHaichiEdit", "配置図編集").Click = [this] { CmdPreview(3); };
    addItem(edit, "mnuGaikouPattern", "外構パターン").setVisible(false);
    // 表示(&V)
    MenuItem& disp = top(QStringLiteral("mnuDisp"), QStringLiteral("表示(&V)"));
    addItem(disp, "mnuDispFit", "全体表示").Click = [this] { CmdDispFit(); };
    addItem(disp, "mnuRedraw", "再表示").Click = [this] {
        // InitScreen lowers and raises this count around its work. The redraw command sets it to
        // zero, so it starts from a known state whatever was left behind.
        gDrawLevel = 0;
        DrawVozur();
    };
    addItem(disp, "", "-");
    addItem(disp, "mnuZoomIn", "拡大").Click = [this] { CmdZoomIn(); };
    addItem(disp, "mnuZoomOut", "縮小").Click = [this] { CmdZoomOut(); };
    addItem(disp, "", "-");
    MenuItem& kai = addItem(disp, "mnuInputKai", "階数");
    addItem(kai, "mnuInput1Kai", "１階").Click = [this] { OnMnuInput1KaiClick(); };
    addItem(kai, "mnuInput2Kai", "２階").Click = [this] { OnMnuInput2KaiClick(); };
    addItem(kai, "mnuInput3Kai", "３階").Click = [this] { OnMnuInput3KaiClick(); };
    addItem(disp, "mnuSep2", "-").setVisible(false);
    addItem(disp, "mnuRoomIchiran", "部屋仕様一覧...").setVisible(false);
    {
        MenuItem& s = addItem(disp, "mnuDispSunpou", "寸法表示");
        // The tick agrees with the default in OnFormLoad, where a missing setting counts as
        // dimensions shown.
        s.setChecked(true);
        s.Click = [this] { OnMnuDispSunpouClick(); };
    }
    addItem(disp, "mnuTateguKosyou", "建具呼称の表示").Click = [this] { OnMnuTateguKosyouClick(); };
    {
        MenuItem& k = addItem(disp, "mnuDispKonkyo", "積算根拠(デバッグ)");
        k.setVisible(false);
        k.Click = [] { KonkyoForm::instance().showModeless(); };
    }
    {
        MenuItem& d = addItem(disp, "mnuDebugCad", "ＣＡＤ情報");
        d.setVisible(false);
        d.Click = [this] { OnMnuDebugCadClick(); };
    }
    {
        MenuItem& u = addItem(disp, "mnuDispShitazu", "下図を表示");
        u.setVisible(false);
        u.Click = [this] { OnMnuDispShitazuClick(); };
    }
    {
        MenuItem& u = addItem(disp, "mnuDispUnderFloor", "下の階を表示");
        u.setVisible(false);
        u.Click = [this] { OnMnuDispUnderFloorClick(); };
    }

    // 入力(&D)
    MenuItem& input = top(QStringLiteral("mnuInput"), QStringLiteral("入力(&D)"));
    addItem(input, "mnuInputRoom", "部屋").Click = press("kInputRoom");
    addItem(input, "mnuInputTategu", "建具").Click = press("kInputTategu");
    addItem(input, "mnuInputKabe", "壁・手すり・柱").Click = press("kInputKabe");
    addItem(input, "mnuInputBihin", "備品").Click = press("kInputBihin");
    addItem(input, "mnuInputKiso", "基礎").Click = press("kInputKiso");
    addItem(input, "mnuInputYane", "屋根").Click = press("kInputYane");
    addItem(input, "mnuInputKabeBuhin", "外壁部品").Click = [this] { OnMnuInputKabeBuhinClick(); };
    {
        MenuItem& t = addItem(input, "mnuRoomTenkai", "内壁部品");
        t.setVisible(false);
        t.setEnabled(false);
        t.Click = [this] {
            PressButton(QStringLiteral("kSelect"));
            DrawVozur();
        };
    }
    addItem(input, "mnuShikichi", "敷地").Click = press("kGaikou");
    {
        MenuItem& p = addItem(input, "mnuPlusYouInput", "間仕切システム");
        p.setVisible(false);
        p.setEnabled(false);
    }
    {
        MenuItem& f = addItem(input, "mnuInputFigure", "記入");
        f.setVisible(false);
        f.Click = press("kSunpou");
    }
    addItem(input, "mnuInputHojyosen", "補助線").Click = press("kHojyosen");
    {
        MenuItem& h = addItem(input, "mnuHouiInput", "方位");
        h.setVisible(false);
        h.Click = [this] { RunButton(QStringLiteral("kInputHoui")); };
    }
    {
        MenuItem& m = addItem(input, "mnuInputMoji", "文字");
        m.setVisible(false);
        m.Click = [this] {
            // Text input is started directly by CmdInputMoji and not by a button of its own.
            // kDummy is pressed in its place, so that UpdateToolbarButtons has a button to treat
            // as the current one.
            auto& b = button(QStringLiteral("kDummy"));
            b.setEnabled(true);
            b.setValue(platform::tbrPressed);
            SSPanelTop->setEnabled(true);
            UpdateToolbarButtons(b);
            CmdInputMoji();
        };
    }
    addItem(input, "mnuSep3", "-").setVisible(false);
    addItem(input, "mnuYaneSelect", "屋根の選択").setVisible(false);

    // ｵﾌﾟｼｮﾝ(&O)
    MenuItem& opt = top(QStringLiteral("mnuOption"), QStringLiteral("ｵﾌﾟｼｮﾝ(&O)"));
    addItem(opt, "mnuPersSetting", "ﾃｸｽﾁｬ設定").Click = [] {
        SetTextureForm::instance().showModal();
        SetTextureForm::unload();
    };
    addItem(opt, "mnuNaikanPersSetting", "内観用ﾃｸｽﾁｬ設定").Click = [] {
        InTextureForm::instance().showModal();
        InTextureForm::unload();
    };
    addItem(opt, "", "-");
    {
        MenuItem& outline = addItem(opt, "mnuSekkeiGaiyou", "設計概要");
        outline.setVisible(false);
        outline.Click = [this] { CmdSekkeiGaiyou(); };
    }
    addItem(opt, "mnuHeyaZokusei", "部屋属性").Click = [this] { OnMnuHeyaZokuseiClick(); };
    addItem(opt, "mnuOption_Heyabunrui", "部屋分類").setVisible(false);
    addItem(opt, "mnuTateguProp", "建具属性").Click = [this] { OnMnuTateguPropClick(); };
    addItem(opt, "mnuDefaultSheet", "ｼｰﾄ初期設定").Click = [] {
        SheetSetDlg::instance().showModal();
        SheetSetDlg::unload();
    };
    addItem(opt, "mnuSheetBrowser", "ｼｰﾄ一覧表示");
    addItem(opt, "mnuGaibuSheet", "外部シート設定").setVisible(false);
    MenuItem& env = addItem(opt, "mnuEnvSettei", "環境設定");
    addItem(env, "mnuJyousuSettei", "部屋帖数計算式の設定").Click = [this] { OnMnuJyousuSetteiClick(); };
    addItem(env, "mnuRoomFont", "部屋名フォントの初期値").Click = [this] { OnMnuRoomFontClick(); };
    addItem(opt, "mnuEnvDialog", "環境設定").setVisible(false);
    addItem(opt, "", "-");
    addItem(opt, "mnuUserBihinSet", "備品設定").Click = [this] {
        BihinSetteiForm::instance().showModal();
        BihinSetteiForm::unload();
        // The plan is redrawn after the dialog because the settings changed there may concern
        // fixtures that are on show.
        DrawVozur();
    };
    {
        MenuItem& u = addItem(opt, "mnuUpdateBihinList", "備品を最新の情報に更新");
        u.setVisible(false);
        u.Click = [this] { OnMnuUpdateBihinListClick(); };
    }
    addItem(opt, "mnuTateguPatternSet", "建具パターン設定").setVisible(false);
    addItem(opt, "", "-");
    {
        MenuItem& s = addItem(opt, "mnuSeinou", "性能診断");
        s.setVisible(false);
        s.Click = [this] { RunButton(QStringLiteral("kInputSeinou")); };
    }
    {
        MenuItem& g = addItem(opt, "mnuGaihekiAtumi", "外壁厚み");
        g.setVisible(false);
        g.setEnabled(false);
        g.Click = [this] { OnMnuGaihekiAtumiClick(); };
    }

    // ｼﾞｬﾝﾌﾟ(&J), hidden
    MenuItem& jump = top(QStringLiteral("mnuJump"), QStringLiteral("ｼﾞｬﾝﾌﾟ(&J)"));
    jump.setVisible(false);
    addItem(jump, "mnuJumpMainMenu", "ﾒｲﾝﾒﾆｭｰ");
    addItem(jump, "mnuJumpMitumori", "見積書");
    addItem(jump, "mnuJumpBuzaiMaster", "部材ﾏｽﾀｰ").setVisible(false);

    // ﾍﾙﾌﾟ(&H)
    MenuItem& help = top(QStringLiteral("mnuHelp"), QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    addItem(help, "mneHelpMokuji", "目次", "F1").Click = [this] { OnMneHelpMokujiClick(); };
    addItem(help, "mnuHelpKeyword", "ｷｰﾜｰﾄﾞで検索").Click = [this] { OnMnuHelpKeywordClick(); };
    {
        MenuItem& h = addItem(help, "mnuHelpCmd", "ヘルプ");
        h.setVisible(false);
        h.Click = [this] { OnMnuHelpCmdClick(); };
    }
    addItem(help, "", "-");
    {
        MenuItem& q = addItem(help, "mnuToQorvelHome", "ｺﾙｳﾞｪﾙﾎｰﾑﾍﾟｰｼﾞへ");
        q.setEnabled(false);
        q.Click = [this] { OnMnuToQorvelHomeClick(); };
    }
    addItem(help, "", "-");
    addItem(help, "mnuVersion", "ﾊﾞｰｼﾞｮﾝ情報").Click = [this] { OnMnuVersionClick(); };

    // The snap-mode list, opened by the right button on the snap ribbon.
    MenuItem& snap = top(QStringLiteral("mnuPopupSnap"), QStringLiteral("スナップ"));
    // Made with top so that mnu finds it by name, but left out of the list that goes to the menu
    // bar below. It appears through PopupMenu alone.
    snap.setVisible(false);
    for (int i = 0; i < 4; ++i) {
        static const char* const captions[] = {"G", "補", "G補", "S"};
        // The names run from mnuSnapList(0) to mnuSnapList(3), and the handler gets the same
        // number. The order of the captions therefore decides which mode a click selects.
        addItem(snap, QStringLiteral("mnuSnapList(%1)").arg(i), QString::fromUtf8(captions[i])).Click =
            [this, i] { OnMnuSnapListClick(int16_t(i)); };
    }

    // These two calls stay above the shortcut loop at the end, so that items they enter in menus_
    // get their shortcuts registered as well.
    buildPopupMenus();
    buildFittingCommands();

    for (const char* name : {"mnuFile", "mnuEdit", "mnuDisp", "mnuInput", "mnuOption", "mnuJump", "mnuHelp"})
        mnu(QString::fromLatin1(name)).attachTo(menuBar);
    // aboutToShow fires just before the menu opens. Work that depends on the current state of the
    // drawing can wait until then instead of being repeated after each change.
    QObject::connect(mnu(QStringLiteral("mnuEdit")).menu(), &QMenu::aboutToShow, this, [this] { OnMnuEditClick(); });
    QObject::connect(mnu(QStringLiteral("mnuDisp")).menu(), &QMenu::aboutToShow, this, [this] { OnMnuDispClick(); });
    QObject::connect(mnu(QStringLiteral("mnuInput")).menu(), &QMenu::aboutToShow, this, [this] { OnMnuInputClick(); });
    QObject::connect(mnu(QStringLiteral("mnuHelp")).menu(), &QMenu::aboutToShow, this, [this] { OnMnuHelpClick(); });
    // The shortcuts work while the menu is closed.
    for (MenuItem* m : std::as_const(menus_))
        if (m->action() && !m->action()->shortcut().isEmpty())
            addAction(m->action());
}

// Creates the buttons from the table in toolbar_table. The keys in that table are the ones that
// button and the menu handlers use, so renaming a key there means changing it here too. One
// handler serves the whole bar and is given the button that was clicked.
void VozurForm::buildToolbar()
{
    SSPanelTop = new platform::Toolbar(this);
    ImageList1 = new platform::ImageList(this);
    for (const ToolbarButtonDef& d : ToolbarButtonDefs()) {
        auto& b = SSPanelTop->AddButton(QString::fromLatin1(d.key), QString(), d.style);
        // A separator has no tooltip and keeps its default visibility, so the shown column of the
        // table has no effect on it.
        if (d.style == platform::tbrSeparator)
            continue;
        b.setToolTipText(QString::fromUtf8(d.tooltip));
        b.setVisible(d.shown);
    }
    SSPanelTop->ButtonClick = [this](platform::ToolbarButton& b) { OnSSPanelTopButtonClick(b); };
}

// ---- lifecycle ------------------------------------------------------------------

void VozurForm::OnFormLoad()
{
    // OnFormUnload leaves this flag set once it goes through, so a window that is loaded again has
    // to clear it.
    quitting_ = false;
    // 1. Icon and centred normal position (the window opens maximised).
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The available area leaves out the taskbar. On one 1920 pixels wide, a 1024 pixel window
        // starts (1920 - 1024) / 2 = 448 pixels from the left. If the area is narrower than the
        // window the offset turns negative and the window overlaps both sides equally.
        const QRect avail = screen->availableGeometry();
        move(avail.left() + vb::CLng(double(avail.width() - width())) / 2,
             avail.top() + vb::CLng(double(avail.height() - height())) / 2);
    }
    // 2. Texture sets.
    try {
        // A failed load of the exterior textures is let pass, so the window still opens.
        CommonETCModule::LoadDefaultExteriorTextures();
    } catch (const vb::RuntimeError&) {
    }
    NaikanModule::LoadInteriorTextureSettings();
    // 3-4. Command state and view.
    curCmd = 1;
    gridDispFlag = true;
    curKai = 1;
    cmdStep = 0;
    lineShapeCount = 0;
    rubberCount = 0;
    // Drawing units per pixel: a larger value shows more of the plan at a smaller size. At 27 a
    // grid step of 910 is about 34 pixels wide.
    gViewScaleX = gViewScaleY = 27.0;
    gGridPitch = 910.0;
    // The limits are set before InitScreen assigns the values, so that the positions it computes
    // are taken against the right range.
    HScroll1->setMin(ViewMath::kScrollMin);
    HScroll1->setMax(ViewMath::kScrollMax);
    VScroll1->setMin(ViewMath::kScrollMin);
    VScroll1->setMax(ViewMath::kScrollMax);
    handleCount = 1;
    grabbedHandle = -1;
    LoadTateguWModify();
    CommonETCModule::ApplyCurrentGrid();
    changeTargetType = -1;
    selectNode = -1;
    // 5. Display switches; the call names always start off.
    const QString sunpou = vb::GetSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"),
                                          QStringLiteral("DispHeimenSunpou"), QStringLiteral("-1"));
    // The stored text becomes a VB truth value. "-1" and "1" both give -1, while "0" or text that
    // does not begin with a number gives 0. With nothing stored, the default of "-1" turns the
    // dimensions on.
    gDispSunpouFlag = vb::Val(sunpou) != 0 ? -1 : 0;
    gDispTateguKosyouFlag = 0;
    // 6.
    setCaption(gAppTitle + QStringLiteral(" 平面図"));
    // 8.
    button(QStringLiteral("kPers")).setVisible(true);
    // 10-11. The drawing.
    const QString cmdFile = gCmdFile.trimmed();
    if (!cmdFile.isEmpty()) {
        fileName = cmdFile;
        if (planServices().ReadDrawingFile(cmdFile, true)) {
            CheckVersion();
            // Its rows came with it: the outline must not add them again.
            gBukkenSheetLoaded = -1;
        } else {
            // The name was set before the read and is dropped when the read fails. The window goes
            // on as a new drawing, and the next save is not aimed at the file that could not be
            // read.
            fileName.clear();
            try {
                CommonModule::RefreshDesignSummary();
            } catch (const vb::RuntimeError&) {
            }
            InitScreen();
            setCaption(gAppTitle + QStringLiteral(" - 新規"));
        }
        // The grid is applied a second time because the file just read may have brought another
        // pitch than the 910 applied above.
        CommonETCModule::ApplyCurrentGrid();
    } else {
        const QString init = CommonETCModule::GetInitialSettingsFolder();
        // The last three characters are replaced, so a path ending in "plan.dat" would become one
        // ending in "plan.ini". This relies on a three-letter ending. An empty path skips the read
        // and keeps the settings as they are.
        if (!init.isEmpty())
            FileIOModule::ReadModuleSettings(init.left(init.size() - 3) + QStringLiteral("ini"));
        initDir = QDir::currentPath();
        InitScreen();
        setCaption(gAppTitle + QStringLiteral(" - 新規"));
        gKabeAtuHalf = gKabeAtu[1];
    }
    // 12. A backup drawing asks for a name at its next save.
    if (gCmdFile.trimmed().endsWith(QLatin1String(".bak"))) {
        // This has to follow the read, which sets fileName to the path of the backup itself. With
        // the name cleared, saving does not write over the backup.
        fileName.clear();
        setCaption(gAppTitle + QStringLiteral(" - 新規(バックアップ)"));
    }
    // 13. Errors ignored from here on.
    try {
        // Each of the remaining steps has a try block of its own, so a failure in one does not
        // keep the later ones from running.
        LoadBanner();
    } catch (...) {
    }
    try {
        const QString kabe = CommonModule::GetIniString(QStringLiteral("Menu"), QStringLiteral("KABEBUHIN"),
                                                        QStringLiteral("False"), DataHeimenIniPath());
        // The item is shown unless the ini file turns it on or off otherwise: a missing entry
        // counts as "False" and hides it. If the conversion throws, the item keeps the visibility
        // it got in buildMenus.
        mnu(QStringLiteral("mnuInputKabeBuhin")).setVisible(vb::CBool(kabe));
    } catch (...) {
    }
    try {
        QString area = QStringLiteral("0.00");
        // The text handed over is not read again here; the call is made to bring the area table up
        // to date.
        CommonVozurModule::UpdateAreaTable(area);
    } catch (...) {
    }
    try {
        // Storey 1 is selected last, when the drawing, the settings and the area table are in
        // place.
        CmdChangeKai(1, -1);
    } catch (...) {
    }
}

// Runs at every activation, so a visibility that other code gave these items is set back when the
// user returns to the window. mnuKaidanChange must be in menus_ by then, since mnu throws for an
// unknown name, whereas a missing toolbar button is simply passed over.
void VozurForm::OnFormActivate()
{
    mnu(QStringLiteral("mnuDataout")).setVisible(false);
    mnu(QStringLiteral("mnuDataIn")).setVisible(false);
    mnu(QStringLiteral("mnuKaidanChange")).setVisible(true);
    if (auto* b = SSPanelTop->findButton(QStringLiteral("kMitumori"))) {
        // The button changes its picture and tooltip but not its key; handlers still have to look
        // for kMitumori.
        b->setImage(QStringLiteral("kService"));
        b->setToolTipText(QStringLiteral("ネットワークサービス"));
    }
    HScroll1->show();
    VScroll1->show();
    SSPanelTop->update();
}

// Moves the controls at once but leaves the drawing to the next paint, so several size changes in
// a row cost a single redraw. A minimized window has no useful size and is skipped.
void VozurForm::OnFormResize()
{
    if (WindowState() == platform::vbMinimized)
        return;
    layoutControls();
    resizedFlag = true;
    SSPanelTop->update();
}

// Stacks the menu bar, toolbar, canvas and status bar and puts the scroll bars over the right and
// lower edges of the canvas. It is called from both resize and paint. Repeating it is cheap, as Qt
// ignores a geometry that has not changed.
void VozurForm::layoutControls()
{
    const int sw = width();
    const int sh = height();
    const int menuH = menuBar->sizeHint().height();
    menuBar->setGeometry(0, 0, sw, menuH);
    const int tbH = SSPanelTop->sizeHint().height();
    SSPanelTop->setGeometry(0, menuH, sw, tbH);
    const int sbH = std::max(StatusBar1->sizeHint().height(), kMiniToolHeight + 4);
    StatusBar1->setGeometry(0, sh - sbH, sw, sbH);

    const int a = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int b = a;
    const int top = menuH + tbH;
    // The height left for the canvas. With a window height of 740, a menu of 22, a toolbar of 30
    // and a status bar of 24, it is 740 - 76 - 2 = 662.
    const int ch = sh - (sbH + tbH + menuH) - 2;
    const int cw = sw - 1;
    // In a window this small the sizes below would come out negative, so the canvas, the scroll
    // bars and the tool panel stay where they were.
    if (ch <= 4 || cw <= 4)
        return;
    mainCanvas->setGeometry(1, top, cw, ch);
    // With a canvas 1023 wide and 662 high at y 52 and bars 17 thick, this bar starts at x 1005
    // and y 54 and is 642 high. It ends at y 696, which is where the corner piece begins.
    VScroll1->setGeometry(1 + cw - a - 2, top + 2, a, ch - b - 3);
    const int w = cw - a - 2;
    HScroll1->setGeometry(3, top + ch - b - 2, w, b);
    Picture3->setGeometry(3 + w, top + 2 + ch - b - 3, a, b);
    miniToolOnStatusBar->move(sw - miniToolOnStatusBar->width() - 16, sh - sbH + 2);
    // The panel and the status bar are siblings on the same strip, so the panel has to stay on top
    // to be seen and clicked.
    miniToolOnStatusBar->raise();
    if (SSPanel1->isVisible())
        SSPanel1->move(1, sh - sbH + 2);
}

void VozurForm::paintEvent(QPaintEvent* e)
{
    Form::paintEvent(e);
    OnFormPaint();
}

// Does the drawing that OnFormResize put off. An ordinary repaint, with no size change before it,
// does not redraw the plan.
void VozurForm::OnFormPaint()
{
    if (WindowState() == platform::vbMinimized)
        return;
    layoutControls();
    if (resizedFlag) {
        // Cleared before the drawing starts, so a resize that arrives during DrawVozur sets it
        // again and is not lost.
        resizedFlag = false;
        DrawVozur();
    }
}

// Sees the keys before the focused control does, through the key preview set in the constructor.
// The key code is left unchanged, and the guide text is refreshed at the end because a cancel or a
// deletion may have changed the command.
void VozurForm::OnFormKeyDown(int& keyCode, int shift)
{
    if (keyCode == platform::vbKeyEscape && shift == 0)
        CancelStepByKey();
    // 46 is the Delete key in the VB key codes. Unlike Escape, it is accepted with modifier keys
    // held down.
    if (keyCode == 46) {
        switch (curCmd) {
        // Delete acts on the selection just in these commands; in the others, apart from 68 below,
        // the key does nothing. A new command that allows deleting has to be added to this list.
        case 0: case 10: case 33: case 59: case 80: case 81:
            CmdDeleteSelected();
            SelectDisp();
            break;
        case 68:
            // Runs the menu item's own handler, so key and menu do the same thing. A missing item
            // or one without a handler is passed over quietly.
            if (MenuItem* del = findMenu(QStringLiteral("mnuDeleteGaikou")); del && del->Click)
                del->Click();
            break;
        default:
            break;
        }
    }
    GuideMessage(curCmd);
}

// Forwards the click to the running operation. Commands up to and including 68 are left out, and
// so is the time when no operation object exists.
void VozurForm::OnImage1Click(int16_t index)
{
    if (curCmd > 68 && opObject)
        opObject->ImageClick(index);
}

// Resets the zoom and puts the drawing origin in the middle of the canvas. A canvas 1023 pixels
// wide gives (1023 - 4) * 27 = 27513 units, so the left edge lies at -13756. It uses the canvas
// size of the moment, so a later resize is not taken into account here.
void VozurForm::InitScreen()
{
    gViewScaleX = gViewScaleY = 27.0;
    // Setting a scroll bar value can run its Change handler while the scale is half set. The count
    // is lowered for that time and raised again at the end; the two steps must stay paired.
    --gDrawLevel;
    const double w = (mainCanvas->width() - 4) * gViewScaleX;
    const double h = (mainCanvas->height() - 4) * gViewScaleY;
    mainCanvas->setScaleWidth(w);
    mainCanvas->setScaleHeight(h);
    mainCanvas->setScaleLeft(-int32_t(vb::CLng(w)) / 2);
    mainCanvas->setScaleTop(-int32_t(vb::CLng(h)) / 2);
    // The bars hold half of the drawing coordinate, here -6878 for a left edge of -13756. This
    // lets a 16-bit value cover twice the distance, and code that reads the bars has to allow for
    // the factor.
    HScroll1->setValue(vb::CInt(mainCanvas->ScaleLeft() / 2));
    VScroll1->setValue(vb::CInt(mainCanvas->ScaleTop() / 2));
    ++gDrawLevel;
}

// Returns 0 when the caller may go on and -1 when it must stop. A "yes" counts as going on only if
// the save succeeds, so a failed or abandoned save does not lose the drawing. An answer other than
// yes or no stops the caller.
int16_t VozurForm::SaveIfNeed(const QString& prefix)
{
    const int32_t answer = CommonVozurModule::AskSaveChanges(prefix);
    if (answer == vb::vbYes)
        return CmdFileSave() ? 0 : -1;
    if (answer == vb::vbNo)
        return 0;
    return -1;
}

void VozurForm::OnFormUnload(int& cancel)
{
    quitting_ = true;
    // A hidden window asks no question and closes straight away.
    if (isVisible()) {
        // The result of SaveIfNeed fits the cancel argument directly: -1 stops the unload and 0
        // lets it continue. When it stops, quitting_ is put back, as the window stays in use.
        cancel = SaveIfNeed(QString());
        if (cancel) {
            quitting_ = false;
            return;
        }
    }
    // The other forms are closed before the shared clean-up below. This window is left out because
    // it is already being unloaded, and calling it again would start the same process anew.
    for (platform::Form* f : platform::loadedForms())
        if (f != this)
            f->unloadForm();
    CommonVozurModule::CleanupTempFiles();
    StartModule::EmptyHook();
    // A recorded child program is waited for with the window hidden.
    if (CommonVozurModule::IsChildProcessRunning())
        hide();
    // Called whether or not the window was hidden above, and placed before quit so that the wait
    // takes place while the program is still running.
    CommonVozurModule::CheckChildProcess();
    // No window is left: the program ends (hiding a window does not end the
    // event loop by itself).
    QCoreApplication::quit();
}

// Goes through the normal unload instead of quitting directly, so the save question and the
// clean-up in OnFormUnload take place.
void VozurForm::OnMnuExitClick() { unloadForm(platform::vbFormCode); }
