// The sheet window: its controls, life cycle, layout and keys.
#include "sheets/editor/cad_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>

#include "elements/fittings/sumbnail_control.h"
#include "elements/fixtures/shikichi_module.h"
#include "model3d/render/render_state.h"
#include "model3d/store/td_class.h"
#include "plan/model/project_controls.h"
#include "plan/model/storey_extents.h"
#include "platform/draw/picturebox.h"
#include "platform/draw/printer.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/drag.h"
#include "platform/ui/menu.h"
#include "platform/ui/ole_drop.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/sheet_settings.h"

using platform::MenuItem;

namespace {

// One statement of a step that goes on past its failure.
template <class F>
void skipFailure(F&& f)
{
    // An error ends the step passed in, not the caller's sequence: what follows the failed
    // statement inside the same lambda is lost, what follows the call still runs. Exceptions other
    // than vb::RuntimeError pass through.
    try {
        f();
    } catch (const vb::RuntimeError&) {
    }
}

} // namespace

// Builds the controls; state such as DrawLock, the tool and the grid pitch waits for OnFormLoad,
// and the first fit and draw for OnFormActivate, so the three have to run in that order.
CADForm::CADForm()
{
    // Initialize: the display settings are read when the window is made.
    LoadSheetDisplaySettings();
    CurScale = 1.0f;

    setCaption(QStringLiteral("印刷プレビュー"));
    // With key preview the form gets a key before the control that has the focus. OnFormKeyDown
    // therefore checks the text boxes itself and leaves their letters to them.
    setKeyPreview(true);
    // Esc stops a long drawing or print and steps back in the site tool's
    // side boxes; the window closes by its end button, menu or close box.
    setEscapeCloses(false);
    buildControls();
}

CADForm::~CADForm()
{
    // escFilter_ says that the window filters the events of the whole application. The filter is
    // taken off before the controls that eventFilter looks at are gone.
    if (escFilter_)
        qApp->removeEventFilter(this);
}

// ---- controls -------------------------------------------------------------------

MenuItem& CADForm::addMenu(MenuItem* parent, const QString& name, const QString& caption)
{
    MenuItem* item = nullptr;
    if (parent) {
        item = &parent->AddItem(caption);
    } else {
        // Top items are held by pointer because menus_ and the caller keep the item's address,
        // which would go stale if the vector held the items themselves and had to grow.
        topMenus_.push_back(std::make_unique<MenuItem>(caption));
        item = topMenus_.back().get();
    }
    menus_.emplace_back(name, item);
    return *item;
}

// A plain search that ends at the first item of that name. An unknown name raises an error instead
// of returning nothing, so ask hasMenu first where an item may be absent.
MenuItem& CADForm::mnu(const QString& name) const
{
    for (const auto& [n, item] : menus_)
        if (n == name)
            return *item;
    throw vb::RuntimeError(340);
}

bool CADForm::hasMenu(const QString& name) const
{
    for (const auto& entry : menus_)
        if (entry.first == name)
            return true;
    return false;
}

void CADForm::buildMenus()
{
    menuBar = new QMenuBar(this);
    // Keeps the bar inside the window on systems that would move it to the top of the screen;
    // ResizeControls gives it the first strip of the window and counts its height.
    menuBar->setNativeMenuBar(false);

    MenuItem& file = addMenu(nullptr, QStringLiteral("mnuCADFile"), QStringLiteral("ファイル(&F)"));
    MenuItem& loadNew = addMenu(&file, QStringLiteral("mnuLoadNewPage"), QStringLiteral("新規ページへ"));
    loadNew.setVisible(false);
    loadNew.setEnabled(false);
    loadNew.Click = [this] { OnMnuLoadNewPageClick(); };
    addMenu(&file, QStringLiteral("mnuCADOpen"), QStringLiteral("印刷ﾌｫｰﾑを開く")).Click = [this] { CadFileOpen(0); };
    addMenu(&file, QStringLiteral("mnuCADOpenTemplate"), QStringLiteral("定型ﾌｫｰﾑを開く")).setVisible(false);
    addMenu(&file, QStringLiteral("mnuDummy001"), QStringLiteral("-"));
    addMenu(&file, QStringLiteral("mnuCADSave"), QStringLiteral("印刷ﾌｫｰﾑを保存")).Click = [this] { CadFileSaveAs(); };
    addMenu(&file, QStringLiteral("mnuCADdummy0"), QStringLiteral("-")).setVisible(false);
    MenuItem& image = addMenu(&file, QStringLiteral("mnuWriteImageFile"), QStringLiteral("画像ファイルとして保存"));
    image.setVisible(false);
    image.Click = [this] { OnMnuWriteImageFileClick(); };
    addMenu(&file, QStringLiteral("mnuDummy002"), QStringLiteral("-"));
    addMenu(&file, QStringLiteral("mnuCADClose"), QStringLiteral("閉じる")).Click = [this] { unloadForm(platform::vbFormCode); };

    MenuItem& edit = addMenu(nullptr, QStringLiteral("mnuPopup"), QStringLiteral("編集(&E)"));
    // OnFormLoad later shows edit items such as mnuCut and mnuPaste by name, so they have to exist
    // by then: mnu() raises an error for a missing one.
    buildEditMenu(edit);

    addMenu(nullptr, QStringLiteral("mnuPage"), QStringLiteral("ページ管理")).Click = [this] { OnMnuPageClick(); };

    // The page pop-up menu, filled at each right click on the main toolbar.
    MenuItem& pop = addMenu(nullptr, QStringLiteral("mnuPopPageSel"), QStringLiteral("ページ"));
    pop.setVisible(false);

    // "ページ管理" is a top item without sub-items: a click opens the dialog.
    // The bar shows the item's own action, so hiding the item hides it there.
    for (const char* name : {"mnuCADFile", "mnuPopup", "mnuPage"})
        mnu(QString::fromLatin1(name)).attachTo(menuBar);
    mnu(QStringLiteral("mnuPage")).action()->setObjectName(QStringLiteral("mnuPage"));
}

namespace {

// A square picture with a short text: the bars' images are drawn here, so
// the window needs no picture files.
QPixmap keyPicture(const QString& text, int side = 16)
{
    QPixmap p(side, side);
    p.fill(Qt::white);
    QPainter g(&p);
    g.setPen(Qt::black);
    QFont f = g.font();
    // Longer texts get a smaller font to fit the square. For a side of 16 pixels, one character is
    // 12 high, two are 9 and three or more are 6; "0.5" takes the last.
    f.setPixelSize(text.size() > 2 ? side * 3 / 8 : text.size() > 1 ? side * 9 / 16 : side * 3 / 4);
    g.setFont(f);
    g.drawText(QRect(0, 0, side, side), Qt::AlignCenter, text);
    // One less than the side, because drawRect draws its right and bottom lines at x + width and y
    // + height and they would fall outside the picture.
    g.drawRect(0, 0, side - 1, side - 1);
    return p;
}

} // namespace

void CADForm::buildToolbars()
{
    ImageList1 = new platform::ImageList(this);
    ImageList2 = new platform::ImageList(this);
    ImageList3 = new platform::ImageList(this);

    using platform::tbrButtonGroup;
    using platform::tbrCheck;
    using platform::tbrDefault;
    using platform::tbrPlaceholder;
    using platform::tbrSeparator;
    Toolbar1 = new platform::Toolbar(SSPanel1);
    // The list is still empty here. buildStrips fills it later, through buildImageList2, and the
    // bars made there take their pictures from it by key or position.
    Toolbar1->setImageList(ImageList2);
    struct B {
        const char* key;
        int style;
        const char* tip;
    };
    static const B main[] = {
        {"kYousi", tbrDefault, "用紙"}, {"kPrint", tbrDefault, "印刷"}, {"", tbrSeparator, ""},
        {"kBack", tbrDefault, ""}, {"kNext", tbrDefault, ""}, {"", tbrSeparator, ""},
        {"kMojisyu", tbrDefault, "文字種"}, {"", tbrSeparator, ""},
        {"kHidari", tbrButtonGroup, "左寄せ"}, {"kCyuou", tbrButtonGroup, "中央"}, {"kMigi", tbrButtonGroup, "右寄せ"},
        {"", tbrSeparator, ""}, {"kLineType", tbrPlaceholder, ""}, {"kUndo", tbrDefault, "アンドゥ"},
        {"", tbrSeparator, ""}, {"kFit", tbrDefault, "全体表示"}, {"kZoomUp", tbrDefault, "拡大"},
        {"kZoomDown", tbrDefault, "縮小"}, {"kAreaZoom", tbrCheck, "範囲拡大"}, {"", tbrSeparator, ""},
        {"kGroup", tbrCheck, "グループ"}, {"kEdit", tbrDefault, "編集モードへ"}, {"kObjID", tbrCheck, "ID表示"},
        {"kSave", tbrDefault, ""}, {"kCons", tbrDefault, "スクリプトコンソール"}, {"kRule", tbrDefault, "ルール作成"},
        {"kEnd", tbrDefault, "終了"},
    };
    // The tip serves as the caption as well, so buttons with an empty tip come out blank; kBack,
    // kNext and kSave are given their captions afterwards.
    for (const B& b : main) {
        const QString tip = QString::fromUtf8(b.tip);
        platform::ToolbarButton& button =
            Toolbar1->AddButton(QString::fromLatin1(b.key), b.style == tbrSeparator ? QString() : tip, b.style);
        button.setToolTipText(tip);
    }
    Toolbar1->Buttons(QStringLiteral("kBack")).setCaption(QStringLiteral("前頁"));
    Toolbar1->Buttons(QStringLiteral("kNext")).setCaption(QStringLiteral("次頁"));
    // The line-style and colour panels fill the gap kept for them.
    Toolbar1->Buttons(QStringLiteral("kLineType")).setWidth(1200);
    Toolbar1->Buttons(QStringLiteral("kHidari")).setValue(platform::tbrPressed);
    for (const char* key : {"kEdit", "kObjID", "kSave", "kCons", "kRule"})
        Toolbar1->Buttons(QString::fromLatin1(key)).setVisible(false);
    Toolbar1->Buttons(QStringLiteral("kSave")).setCaption(QStringLiteral("保存"));
    Toolbar1->ButtonClick = [this](platform::ToolbarButton& b) { OnToolbar1ButtonClick(b); };
    // eventFilter needs this bar's resizes and moves to lay out what stands to the right of it,
    // and its right clicks for the page menu.
    Toolbar1->installEventFilter(this);

    Toolbar2 = new platform::Toolbar(SSPanel5, Qt::Vertical);
    Toolbar2->move(platform::twipsToPixels(30), 0);
    Toolbar2->setImageList(ImageList3);
    static const B tools[] = {
        {"kSelect", tbrButtonGroup, "選択"}, {"kLine", tbrButtonGroup, "線"}, {"kBox", tbrButtonGroup, "矩形"},
        {"kPolygon", tbrButtonGroup, "多角形"}, {"kString", tbrButtonGroup, "文字"},
        {"kShikichi", tbrButtonGroup, "敷地入力"}, {"kGrid", tbrButtonGroup, "グリッド領域"},
        {"kLib", tbrCheck, "図形"}, {"kDD", tbrDefault, ""},
    };
    // The bar shows pictures only, the names being tooltips: captions would
    // not fit the narrow column.
    static const char* const faces[] = {"選", "線", "矩", "多", "文", "敷", "格", "図", "DD"};
    // The two tables run in step: faces[i] is drawn for tools[i], nine of each. The loop counts
    // tools, so a tool added without a face would read past the end of faces.
    for (std::size_t i = 0; i < std::size(tools); ++i)
        ImageList3->Add(keyPicture(QString::fromUtf8(faces[i]), 20), QString::fromLatin1(tools[i].key));
    for (const B& b : tools) {
        platform::ToolbarButton& button = Toolbar2->AddButton(QString::fromLatin1(b.key), {}, b.style);
        button.setToolTipText(QString::fromUtf8(b.tip));
        button.setImage(QString::fromLatin1(b.key));
    }
    Toolbar2->Buttons(QStringLiteral("kSelect")).setValue(platform::tbrPressed);
    Toolbar2->ButtonClick = [this](platform::ToolbarButton& b) { OnToolbar2ButtonClick(b); };
}


void CADForm::buildImageList2()
{
    // Keyed pictures first; positions 21-23 hold the storey pictures the
    // performance bars take by position.
    static const std::pair<const char*, const char*> keyed[] = {
        {"k0.5", "0.5"}, {"k1.5", "1.5"}, {"k2.5", "2.5"}, {"k3.5", "3.5"}, {"kRitu", "立"}, {"kDan", "断"},
        {"kShikichiMenseki", "求"}, {"kShikichi", "敷"}, {"kGaiheki", "外"}, {"kOption", "Op"}, {"kX", "X"},
        {"kY", "Y"}, {"kTouei", "投"}, {"kEast", "東"}, {"kWest", "西"}, {"kSouth", "南"}, {"kNorth", "北"},
        {"kPers", "パ"}, {"kUndo", "戻"}, {"kFit", "全"}, {"k1F", "1F"}, {"k2F", "2F"}, {"k3F", "3F"},
    };
    // Positions follow the order of adding, counted from 1: kFit is the 20th, so k1F, k2F and k3F
    // are 21, 22 and 23. A picture put in before them would shift what setImage(20 + k) shows; new
    // ones belong at the end.
    for (const auto& [key, text] : keyed)
        ImageList2->Add(keyPicture(QString::fromUtf8(text)), QString::fromLatin1(key));
}

void CADForm::buildStrips()
{
    using platform::tbrCheck;
    using platform::tbrDefault;
    using platform::tbrPlaceholder;
    using platform::tbrSeparator;
    buildImageList2();

    SSPanel6 = new platform::SSPanel(this);
    SSPanel7 = new platform::SSPanel(this);
    Command2 = new platform::SSCommand(SSPanel7, QStringLiteral("3D描画"));
    Command2->Click = [this] { OnCommand2Click(); };
    Command4 = new platform::SSCommand(SSPanel7, QStringLiteral("普通"));
    Command4->Tag = QStringLiteral("1");
    Command4->Click = [this] { OnCommand4Click(); };
    Command4->setVisible(false);
    Combo4 = new platform::ComboBox(SSPanel7, platform::vbComboDropdownList);
    for (const char* item : {"普通", "平面画", "下画像", "下＋普", "給排水", "電気", "屋根"})
        Combo4->AddItem(QString::fromUtf8(item));
    Combo4->setVisible(false);

    // The view bar: keys, tooltips and pictures ("" = by position, "-" none).
    Toolbar3 = new platform::Toolbar(SSPanel7);
    Toolbar3->setImageList(ImageList2);
    struct B {
        const char* key;
        const char* tip;
        const char* image;
        int style;
    };
    static const B views[] = {
        {"kTouei", "", "kTouei", tbrCheck}, {"", "", "-", tbrSeparator},
        {"k05F", "0.5階平面", "k0.5", tbrDefault}, {"k1F", "１階平面", "k1F", tbrDefault},
        {"k15F", "1.5階平面", "k1.5", tbrDefault}, {"k2F", "２階平面", "k2F", tbrDefault},
        {"k25F", "2.5階平面", "k2.5", tbrDefault}, {"k3F", "３階平面", "k3F", tbrDefault},
        {"k35F", "3.5階平面", "k3.5", tbrDefault}, {"", "", "-", tbrSeparator},
        {"kRituDan", "立面・断面", "-", tbrDefault}, {"kEast", "東", "kEast", tbrDefault},
        {"kWest", "西", "kWest", tbrDefault}, {"kSouth", "南", "kSouth", tbrDefault},
        {"kNorth", "北", "kNorth", tbrDefault}, {"", "", "-", tbrSeparator},
        {"kPers", "パース", "kPers", tbrDefault}, {"", "", "-", tbrSeparator},
        {"kShikichiMenseki", "求積表", "kShikichiMenseki", tbrDefault},
        {"kShikichi", "敷地", "kShikichi", tbrDefault}, {"kGaiheki", "１階外周", "kGaiheki", tbrDefault},
        {"", "", "-", tbrSeparator}, {"kOption", "オプション", "kOption", tbrDefault},
    };
    for (const B& b : views) {
        platform::ToolbarButton& button = Toolbar3->AddButton(QString::fromLatin1(b.key), {}, b.style);
        button.setToolTipText(QString::fromUtf8(b.tip));
        // The QByteArray makes this a comparison of text. Two plain char pointers would be
        // compared by address.
        if (b.style != tbrSeparator && QByteArray(b.image) != "-")
            button.setImage(QString::fromLatin1(b.image));
    }
    // The switch has no picture until its first click: it reads "立" (elevations) until then.
    Toolbar3->Buttons(QStringLiteral("kRituDan")).setCaption(QStringLiteral("立"));
    Toolbar3->ButtonClick = [this](platform::ToolbarButton& b) { OnToolbar3ButtonClick(b); };
    Command5 = new platform::SSCommand(Toolbar3, QStringLiteral("展開図"));
    Command5->setVisible(false);

    SSPanel8 = new platform::SSPanel(this);
    Toolbar4 = new platform::Toolbar(SSPanel8);
    Toolbar4->setImageList(ImageList2);
    static const B site[] = {
        {"kShikichiMenseki", "求積表", "kShikichiMenseki", tbrDefault},
        {"kShikichi", "敷地", "kShikichi", tbrDefault},
        {"kGaiheki", "１階外周", "kGaiheki", tbrDefault},
    };
    for (const B& b : site) {
        platform::ToolbarButton& button = Toolbar4->AddButton(QString::fromLatin1(b.key), {}, b.style);
        button.setToolTipText(QString::fromUtf8(b.tip));
        button.setImage(QString::fromLatin1(b.image));
    }
    Toolbar4->ButtonClick = [this](platform::ToolbarButton& b) { OnToolbar4ButtonClick(b); };

    SSPanel9 = new platform::SSPanel(this);
    SSCommand1 = new platform::SSCommand(SSPanel9, QStringLiteral("求積表"));
    SSCommand1->Click = [this] { OnSSCommand1Click(); };

    // The performance bar: a 1000-twip gap for each group's label, then the
    // group's storey buttons (pictures 21-23); the keys are the design's and
    // the book's set-up replaces them.
    SSPanel10 = new platform::SSPanel(this);
    Toolbar5 = new platform::Toolbar(SSPanel10);
    Toolbar5->setImageList(ImageList2);
    for (const char* kind : {"T", "K", "S", "J"}) {
        Toolbar5->AddButton({}, {}, tbrPlaceholder).setWidth(1000);
        for (int k = 1; k <= 3; ++k) {
            // The key names the group and the storey, the picture the storey: group K, storey 2
            // gives "kK2F" with picture 22. Tooltips go to the T group alone.
            platform::ToolbarButton& b =
                Toolbar5->AddButton(QStringLiteral("k%1%2F").arg(QString::fromLatin1(kind)).arg(k), {});
            b.setImage(20 + k);
            if (QByteArray(kind) == "T")
                b.setToolTipText(QStringLiteral("%1階平面").arg(QString(QChar(0xFF10 + k))));
        }
    }
    Toolbar5->AddButton({}, {}, tbrPlaceholder).setWidth(1000);
    Toolbar5->AddButton(QStringLiteral("kXm"), {}).setImage(QStringLiteral("kX"));
    Toolbar5->AddButton(QStringLiteral("kYm"), {}).setImage(QStringLiteral("kY"));
    Toolbar5->AddButton(QStringLiteral("kOption"), {}).setImage(QStringLiteral("kOption"));
    Toolbar5->AddButton({}, {}, tbrSeparator);
    Toolbar5->ButtonClick = [this](platform::ToolbarButton& b) { OnToolbar5ButtonClick(b); };
    // Five label panels for five gaps: one before each of the four groups and one before kXm. At
    // 800 twips they are narrower than the 1000-twip gaps.
    for (int i = 0; i < 5; ++i) {
        SSPanel11[i] = new platform::SSPanel(SSPanel10);
        SSPanel11[i]->setBevelOuter(0);
        SSPanel11[i]->resize(platform::twipsToPixels(800), platform::twipsToPixels(285));
        SSPanel11[i]->setVisible(false);
    }

    SSPanel12 = new platform::SSPanel(this);
    Command3[0] = new platform::SSCommand(SSPanel12, QStringLiteral("全初期化"));
    Command3[1] = new platform::SSCommand(SSPanel12, QStringLiteral("設定"));
    Command3[1]->move(90, 0);

    // The form-object bar.
    SSPanel13 = new platform::SSPanel(this);
    Toolbar6 = new platform::Toolbar(SSPanel13);
    // The buttons carry no picture: each shows the kind of object it places,
    // and says it again as its tooltip.
    static const std::pair<const char*, const char*> objects[] = {
        {"ObjOption", "オプション"}, {"ObjCheck", "チェック"}, {"ObjCombo", "コンボ"}, {"ObjText", "テキスト"},
        {"ObjCommand", "ボタン"}, {"", ""}, {"ObjScript", "スクリプト"}};
    for (const auto& [key, name] : objects)
        Toolbar6->AddButton(QString::fromLatin1(key), QString::fromUtf8(name), *key ? tbrDefault : tbrSeparator)
            .setToolTipText(QString::fromUtf8(name));
    Toolbar6->ButtonClick = [this](platform::ToolbarButton& b) { OnToolbar6ButtonClick(b); };

    // The second storey bar, which no style shows.
    SSPanel17 = new platform::SSPanel(this);
    Toolbar7 = new platform::Toolbar(SSPanel17);
    Toolbar7->setImageList(ImageList2);
    for (int k = 1; k <= 3; ++k) {
        platform::ToolbarButton& b = Toolbar7->AddButton(QStringLiteral("k%1F").arg(k), {});
        b.setToolTipText(QStringLiteral("%1階平面").arg(QString(QChar(0xFF10 + k))));
        b.setImage(20 + k);
    }
    Toolbar7->AddButton({}, {}, tbrSeparator);
    Toolbar7->AddButton(QStringLiteral("kOption"), {}).setImage(QStringLiteral("kOption"));
    Toolbar7->AddButton({}, {}, tbrSeparator);
    Toolbar7->ButtonClick = [this](platform::ToolbarButton& b) { OnToolbar7ButtonClick(b); };

    for (QWidget* strip : {static_cast<QWidget*>(SSPanel6), static_cast<QWidget*>(SSPanel7),
                           static_cast<QWidget*>(SSPanel8), static_cast<QWidget*>(SSPanel9),
                           static_cast<QWidget*>(SSPanel10), static_cast<QWidget*>(SSPanel12),
                           static_cast<QWidget*>(SSPanel13), static_cast<QWidget*>(SSPanel17)})
        strip->setVisible(false);

    // Measures titles and tables in twips; never shown.
    tempPicture = new platform::PictureBox(this);
    tempPicture->setScaleMode(platform::vbTwips);
    tempPicture->setVisible(false);

    // The sizes given here are a start: layoutTopBar spreads the frame and its two buttons over
    // the toolbar's empty stretch when it runs with the frame visible.
    Frame1 = new QWidget(SSPanel1);
    Command1[0] = new platform::CommandButton(Frame1, QStringLiteral("保存"));
    Command1[0]->setGeometry(0, 0, 48, 24);
    Command1[1] = new platform::CommandButton(Frame1, QStringLiteral("読込"));
    Command1[1]->setGeometry(50, 0, 48, 24);
    Frame1->resize(100, 26);
    Frame1->setVisible(false);
}

void CADForm::buildWaitPanel()
{
    WaitPanel = new platform::SSPanel(this);
    WaitPanel->resize(platform::twipsToPixels(4755), platform::twipsToPixels(1365));
    WaitMsgPanel = new platform::SSPanel(WaitPanel);
    WaitMsgPanel->setGeometry(platform::twipsToPixels(450), platform::twipsToPixels(180), platform::twipsToPixels(3765),
                              platform::twipsToPixels(600));
    WaitMsgPanel->setBevelOuter(0);
    WaitBarPanel = new platform::SSPanel(WaitPanel);
    WaitBarPanel->setGeometry(platform::twipsToPixels(270), platform::twipsToPixels(825), platform::twipsToPixels(4185),
                              platform::twipsToPixels(270));
    WaitBarPanel->setFloodType(platform::ssFloodLeftToRight);
    WaitPanel->setVisible(false);
}

void CADForm::buildControls()
{
    buildMenus();

    SSPanel1 = new platform::SSPanel(this);
    SSPanel1->resize(800, platform::twipsToPixels(450));
    Combo3 = new platform::ComboBox(SSPanel1, platform::vbComboDropdownList);
    Combo3->setGeometry(2, 4, 100, 22);
    Combo3->Click = [this] { OnCombo3Click(); };

    // The toolbars are made inside SSPanel1 and SSPanel5, so both panels have to exist before
    // buildToolbars.
    SSPanel5 = new platform::SSPanel(this);
    buildToolbars();
    // Leaves room for the book list on the left: at 96 dpi 1590 twips are 106 pixels, and the list
    // takes 2 to 102.
    Toolbar1->move(platform::twipsToPixels(1590), platform::twipsToPixels(30));

    // The line-style and colour panels share the toolbar's gap for them, so
    // they move with it when buttons before it are hidden.
    buildStylePanels(Toolbar1->Buttons(QStringLiteral("kLineType")).widget());
    SSPanel4 = new platform::SSPanel(SSPanel1);
    Label1[0] = new platform::Label(SSPanel4, QStringLiteral("縮尺"));
    Combo2 = new platform::ComboBox(SSPanel4, platform::vbComboDropdownList);
    SSPanel4->setBevelOuter(0);
    for (int d : {50, 100, 150, 200, 250}) {
        Combo2->AddItem(QStringLiteral("1/%1").arg(d));
        // The list shows the ratio while the item data keeps the denominator as a number: "1/100"
        // carries 100. NewIndex is the position of the item just added.
        Combo2->setItemData(Combo2->NewIndex(), d);
    }
    Combo2->Click = [this] { OnCombo2Click(); };
    Label1[1] = new platform::Label(SSPanel1, QStringLiteral("グリッド"));
    Text4 = new platform::TextBox(SSPanel1);
    // Set before the Change handler is attached, so filling in the start value does not run
    // OnText4Change.
    Text4->setText(QStringLiteral("1"));
    Text4->Change = [this] { OnText4Change(); };
    Text4->GotFocus = [this] { OnText4GotFocus(); };
    Text4->LostFocus = [this] { OnText4LostFocus(); };
    Text4->KeyPress = [this](int& key) { OnText4KeyPress(key); };
    Text4->setAlignment(platform::vbRightJustify);
    Label5 = new platform::Label(SSPanel1, QStringLiteral("mm"));
    // The hidden page list sits outside the visible area.
    Combo1 = new platform::ComboBox(this, platform::vbComboDropdownList);
    Combo1->setGeometry(-400, -400, 60, 20);
    Combo1->setVisible(false);
    Combo1->Click = [this] { OnCombo1Click(); };

    StatusBar1 = new platform::StatusBar(this);

    SSSplitter1 = new platform::SSSplitter(this);
    SSPanel3 = new platform::SSPanel(this);
    SSPanel3->setBevelOuter(0);
    SSPanel3->installEventFilter(this);
    Picture1 = new platform::PictureBox(SSPanel3);
    Picture1->setAutoRedraw(true);
    Picture1->setScaleMode(platform::vbUser);
    // A click on the sheet takes the focus out of the text boxes, so that OnFormKeyDown treats
    // letters, arrows and Delete as page keys again.
    Picture1->setFocusPolicy(Qt::StrongFocus);
    VScroll1 = new platform::VScrollBar(SSPanel3);
    HScroll1 = new platform::HScrollBar(SSPanel3);
    for (platform::ScrollBar* bar : {static_cast<platform::ScrollBar*>(VScroll1), static_cast<platform::ScrollBar*>(HScroll1)}) {
        bar->setMin(-32768);
        bar->setMax(32767);
        bar->setSmallChange(50);
        bar->setLargeChange(200);
        bar->Change = [this] { OnScrollChange(); };
    }
    // Placing the canvas at a new size redraws the sheet through this handler, so the layout code
    // has no AllDraw of its own.
    Picture1->onResize = [this] { AllDraw(); };
    Picture1->onMouseDown = [this](int button, int shift, double x, double y) {
        OnPicture1MouseDown(int16_t(button), int16_t(shift), float(x), float(y));
    };
    Picture1->onMouseMove = [this](int button, int shift, double x, double y) {
        OnPicture1MouseMove(int16_t(button), int16_t(shift), float(x), float(y));
    };
    Picture1->onMouseUp = [this](int button, int shift, double x, double y) {
        OnPicture1MouseUp(int16_t(button), int16_t(shift), float(x), float(y));
    };
    Picture1->onDblClick = [this] { OnPicture1DblClick(); };
    // Library items dragged from the pane and drops from other programs,
    // handed on in sheet units.
    platform::setDropTarget(
        Picture1,
        [this](QWidget* source, double px, double py, int state) {
            const QPointF p = Picture1->fromPixel(px, py);
            OnPicture1DragOver(source, float(p.x()), float(p.y()), int16_t(state));
        },
        [this](QWidget* source, double px, double py) {
            const QPointF p = Picture1->fromPixel(px, py);
            OnPicture1DragDrop(source, float(p.x()), float(p.y()));
        });
    platform::setOleDropTarget(
        Picture1,
        [this](const platform::DataObject& data, int& effect, int button, int shift, double px, double py, int state) {
            const QPointF p = Picture1->fromPixel(px, py);
            OnPicture1OLEDragOver(data, effect, int16_t(button), int16_t(shift), float(p.x()), float(p.y()),
                                  int16_t(state));
        },
        [this](const platform::DataObject& data, int& effect, int button, int shift, double px, double py) {
            const QPointF p = Picture1->fromPixel(px, py);
            OnPicture1OLEDragDrop(data, effect, int16_t(button), int16_t(shift), float(p.x()), float(p.y()));
        });
    Text1 = new platform::TextBox(Picture1);
    Text1->setVisible(false);
    Text1->setBackColor(QColor(0xC0, 0xFF, 0xC0));
    Text1->setFontName(QStringLiteral("ＭＳ ゴシック"));
    Text1->setFontSize(12);
    // Only the key filter lets characters in: an input method would commit
    // full-width text past it.
    Text1->lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, false);
    Text1->KeyPress = [this](int& key) { OnText1KeyPress(key); };
    Text1->Change = [this] { OnText1Change(); };
    Text1->GotFocus = [this] { OnText1GotFocus(); };
    Text1->LostFocus = [this] { OnText1LostFocus(); };
    for (int i = 0; i < 2; ++i) {
        Text2[i] = new platform::TextBox(Picture1);
        Text2[i]->setVisible(false);
        Text2[i]->setFontName(QStringLiteral("ＭＳ ゴシック"));
        Text2[i]->setFontSize(12);
        Text2[i]->resize(90, 24);
        // i is captured by value, as the handler runs long after the loop has ended; it tells
        // OnText2KeyPress which of the two boxes was typed in.
        Text2[i]->KeyPress = [this, i](int& key) { OnText2KeyPress(int16_t(i), key); };
    }
    // The templates that give new form objects their default size.
    auto makeTemplate = [this](QWidget* w, int twipsW, int twipsH) {
        w->setParent(Picture1);
        w->resize(platform::twipsToPixels(twipsW), platform::twipsToPixels(twipsH));
        w->setEnabled(false);
        w->setVisible(false);
        return w;
    };
    ObjOption = makeTemplate(new QRadioButton(QStringLiteral("Obj")), 1215, 195);
    ObjCheck = makeTemplate(new QCheckBox(QStringLiteral("Obj")), 1095, 195);
    ObjText = makeTemplate(new QLineEdit(QStringLiteral("Obj")), 1155, 270);
    ObjCombo = makeTemplate(new QComboBox, 1155, 300);
    buildLibraryPane();

    SSSplitter1->AddPane(QStringLiteral("Pane A"));
    SSSplitter1->AddPane(QStringLiteral("Pane C"), QStringLiteral("Pane A"), platform::ssPaneRight);
    SSSplitter1->setPaneControl(QStringLiteral("Pane A"), SSPanel5);
    SSSplitter1->setPaneControl(QStringLiteral("Pane C"), SSPanel3);
    SSSplitter1->setPaneWidth(QStringLiteral("Pane A"), 765);
    SSSplitter1->setLockWidth(QStringLiteral("Pane A"), true);
    // ResizeControls resizes the splitter, which can report pane changes in turn. InLayout is set
    // for that time and keeps the two from calling one another without end.
    SSSplitter1->PaneResize = [this](const QString&) {
        if (!InLayout)
            ResizeControls();
    };
    SSSplitter1->ResizeEnd = [this] { ResizeControls(); };
    SSPanel5->Click = [this] { AllDraw(); };

    buildStrips();
    // Built last, so it lies above its sibling panels when it is shown: Qt stacks a new child on
    // top of the earlier ones.
    buildWaitPanel();
    resize(1024, 720);
}

// ---- life cycle -----------------------------------------------------------------

void CADForm::OnFormLoad()
{
    // Stays set through the loading; OnFormActivate clears it just before the first zoom and draw.
    DrawLock = -1;
    PlaceX = PlaceY = 0;
    // A machine without a printer is left out by the test, and a printer that fails is passed
    // over, so neither stops the loading at this step.
    if (!platform::PrinterNames().isEmpty())
        skipFailure([] { platform::CurrentPrinter().setTrackDefault(false); });
    if (gDebug) {
        mnu(QStringLiteral("mnuDataCheck")).setVisible(true);
        mnu(QStringLiteral("mnuLine2Poly")).setVisible(true);
    }
    EditObject = nullptr;
    EditObjectIndex = -1;
    gCadIdDisplay = 0;
    ZoomRate = 1.5f;
    // One millimetre in twips: 1440 twips to the inch divided by 25.4 gives about 56.69. It agrees
    // with the 1 that buildControls puts in the grid box, labelled in mm.
    GridPitch = float(1.0 * 1440 / 25.4);
    SnapOn = 1;
    // 11 is the state in which OnFormKeyDown lets the arrows, Delete and the letters A, C, V and X
    // act on the selection. It goes with the kSelect button, which buildToolbars leaves pressed.
    ToolState = 11;
    PolyCount = 0;
    // PolyCapacity repeats the upper bound given to PolyPoints on the next line; change the two
    // together.
    PolyCapacity = 10;
    PolyPoints.redim(0, 10);
    SitePoints.redim(0, 2);
    SiteSegments.redim(0, 2);
    HandleCount = 0;
    GuideCount = 0;
    ClearAllGuide();
    for (const char* name : {"mnuCut", "mnuCopy", "mnuPaste", "mnuRevCopy", "mnuLine2Poly"})
        mnu(QString::fromLatin1(name)).setVisible(true);
    SetupPrinterInfo(false);
    mnu(QStringLiteral("mnuDispToorisin")).setVisible(true);
    if (gDebug) {
        const int16_t book = CADModule::FindOrAddBook(QStringLiteral("印刷フォーム"));
        if (book >= 0 && CADModule::gCadBook.find(book))
            CADModule::gCadBook[book].Style = 9;
    }
    Text1->setVisible(false);
    Picture1->OverlayLineItem(QStringLiteral("Line1"), 0).BorderStyle = 1;
    Picture1->OverlayLineItem(QStringLiteral("Line1"), 0).Visible = false;
    Picture1->Shape(QStringLiteral("Shape1")).Visible = false;
    // The overlay colours hold blue in the high byte and red in the low one, so this value is not
    // red; QColor, used for Text1, takes red first.
    Picture1->Shape(QStringLiteral("Shape1")).BorderColor = 0xFF0000;   // blue
    Picture1->Shape(QStringLiteral("Shape2")).BorderStyle = 3;
    Picture1->Shape(QStringLiteral("Shape2")).Visible = false;
    for (int i = 0; i < 2; ++i) {
        platform::OverlayLabel& l = Picture1->Label(QStringLiteral("Label2"), i);
        l.Caption = i == 0 ? QStringLiteral("サイズｘ") : QStringLiteral("サイズｙ");
        l.BackColor = 0xFFFFFF;
        l.BackStyle = 1;
        l.Visible = false;
    }
    SelMode = 0;
    NoSnap = false;
    FocusObj = -1;
    CurFillColor = 0xFFFFFF;
    CurFont = platform::StdFont{};
    CurFontSet = true;
    PrinterModule::CalcStoreyExtents();
    gHeimenScaleMm = 1000;
    // Arms the work that OnFormActivate does once.
    FirstActivate = -1;
    ModifyLineStyle();
}

void CADForm::OnFormActivate()
{
    if (!FirstActivate)
        return;
    // A thumbnail control that cannot be made is passed over, whether it fails with an error or
    // comes back null, so the first drawing below still takes place.
    skipFailure([this] {
        SumbnailControl::RegisterClass();
        LibraryThumbs = VozurModule::AddProjectControl(this, QStringLiteral("SumbnailControl"),
                                                       QStringLiteral("SumbnailControl1"), Picture4);
        if (LibraryThumbs) {
            LibraryThumbs->setVisible(true);
            OnPicture4Resize();
        }
    });
    DrawLock = 0;
    // Later activations return at the top, so the zoom and position the user has chosen survive a
    // switch to another window and back.
    FirstActivate = 0;
    PlanPoint p1, p2;
    GetFitExtent(p1, p2);
    ZoomToRectAndDraw(p1, p2);
}

void CADForm::OnFormResize() { ResizeControls(); }

// The top bar: the book list at the left, the main toolbar where the style
// put it, then the scale list and the grid box after the toolbar's end.
// The bar is as tall as the toolbar needs.
void CADForm::layoutTopBar()
{
    // The filter on Toolbar1 is installed before Combo2, Label5 and Frame1 are made, so an early
    // resize or move of the bar can call this too soon.
    if (!SSPanel1 || !Toolbar1 || !Combo2 || !Label5 || !Frame1)
        return;   // still being built
    // At 96 dpi 450 twips are 30 pixels. A toolbar at y 2 that is 36 high asks for 40, so the bar
    // grows to 40; a toolbar 20 high leaves it at 30.
    const int h = std::max(platform::twipsToPixels(450), Toolbar1->y() + Toolbar1->height() + 2);
    const int comboH = Combo3->sizeHint().height();
    Combo3->setGeometry(2, (h - comboH) / 2, std::max(40, Toolbar1->x() - 6), comboH);
    auto textWidth = [](const QWidget* w, const QString& text) { return w->fontMetrics().horizontalAdvance(text) + 6; };
    // A group that would run past the window's right edge starts a second
    // row under the toolbar, so a narrow window still shows it whole.
    const int rowH = comboH + 4;
    int top = 0, height = h;
    int x = Toolbar1->x() + Toolbar1->width() + 8;
    // Breaks the row before a group that does not fit. With a window 800 wide and x at 700, a
    // group of 150 would end at 850, beyond 798, so it starts under the toolbar's left edge. Once
    // top is set there is no further break: later groups follow on in the second row, even past
    // the edge.
    auto startGroup = [&](int groupWidth) {
        if (top == 0 && x + groupWidth > width() - 2 && x > Toolbar1->x()) {
            top = h;
            height = rowH;
            x = Toolbar1->x();
        }
    };
    // Centres the control in the current row and returns its right edge, so that the calls can be
    // chained with the gap added in between. top and height are read at the time of the call, so
    // startGroup has to come before it.
    auto place = [&](QWidget* w, int at, int width, int wh) {
        w->setGeometry(at, top + std::max(0, (height - wh) / 2), width, wh);
        return at + width;
    };
    // isVisibleTo asks whether the panel would show if the bar did. isVisible would answer no
    // before the window is first shown, and the scale list would be left out of the layout.
    if (SSPanel4->isVisibleTo(SSPanel1)) {
        const int labelW = textWidth(Label1[0], Label1[0]->text());
        const int comboW = std::max(72, Combo2->sizeHint().width());
        // Positions inside SSPanel4 count from the panel's own corner; place then moves the panel
        // as one piece.
        Label1[0]->setGeometry(0, (comboH - Label1[0]->sizeHint().height()) / 2, labelW,
                               Label1[0]->sizeHint().height());
        Combo2->setGeometry(labelW + 2, 0, comboW, comboH);
        startGroup(labelW + 2 + comboW);
        x = place(SSPanel4, x, labelW + 2 + comboW, comboH) + 8;
    }
    const int labelH = Label1[1]->sizeHint().height();
    const int gridW = textWidth(Label1[1], Label1[1]->text());
    const int boxW = std::max(48, textWidth(Text4, QStringLiteral("000.00")) + 8);
    const int unitW = textWidth(Label5, Label5->text());
    if (Label1[1]->isVisibleTo(SSPanel1) || Text4->isVisibleTo(SSPanel1))
        startGroup(gridW + 2 + boxW + 2 + unitW);
    x = place(Label1[1], x, gridW, labelH) + 2;
    x = place(Text4, x, boxW, comboH) + 2;
    place(Label5, x, unitW, Label5->sizeHint().height());
    // One row or two. eventFilter compares the panel's height before and after to see whether the
    // canvas has to move.
    const int panelH = top == 0 ? h : h + rowH;
    if (SSPanel1->height() != panelH)
        SSPanel1->resize(SSPanel1->width(), panelH);
    // The save and load buttons of the performance sheet take the empty
    // room from the toolbar's eighth button up to undo.
    if (Frame1->isVisibleTo(SSPanel1)) {
        QWidget* eighth = Toolbar1->Buttons(8).widget();
        QWidget* undo = Toolbar1->Buttons(QStringLiteral("kUndo")).widget();
        const QPoint at = Toolbar1->mapTo(SSPanel1, eighth->pos());
        const int w = std::max(2, undo->x() - eighth->x());
        Frame1->setGeometry(at.x(), at.y(), w, eighth->height());
        // The right button takes what halving leaves over, and the left one gives up a pixel as a
        // gap: a width of 101 becomes 49 and 51, with the second starting at 50.
        Command1[0]->setGeometry(0, 0, w / 2 - 1, eighth->height());
        Command1[1]->setGeometry(w / 2, 0, w - w / 2, eighth->height());
    }
}

// The contents of the tool strips, from the strip's left edge.
void CADForm::layoutStrips()
{
    // Toolbar7 is the last of the bars that buildStrips makes, so once it exists the other
    // controls touched here do as well.
    if (!Toolbar7)
        return;   // still being built
    auto fitButton = [](QWidget* b, int x) {
        const QSize hint = b->sizeHint();
        b->setGeometry(x, 2, hint.width(), std::max(hint.height(), 23));
        return x + hint.width() + 4;
    };
    int x = 2;
    // Hidden buttons take no room: x moves on past the shown ones, and Toolbar3 starts where they
    // end. isVisibleTo is asked because the strip itself may be hidden now and shown later.
    if (Command2->isVisibleTo(SSPanel7))
        x = fitButton(Command2, x);
    if (Command4->isVisibleTo(SSPanel7))
        x = fitButton(Command4, x);
    if (Combo4->isVisibleTo(SSPanel7)) {
        Combo4->setGeometry(x, 2, std::max(80, Combo4->sizeHint().width()), Combo4->sizeHint().height());
        x += Combo4->width() + 4;
    }
    Toolbar3->move(x, 1);
    Toolbar4->move(2, 1);
    fitButton(SSCommand1, 2);
    Toolbar5->move(2, 1);
    // The inner call runs first and returns the place to the right of its button, which is where
    // the second one goes.
    fitButton(Command3[1], fitButton(Command3[0], 2));
    Toolbar6->move(2, 1);
    Toolbar7->move(2, 1);
}

void CADForm::ResizeControls()
{
    const int menuH = menuBar ? menuBar->sizeHint().height() : 0;
    // Each step fails on its own, so one error does not stop the others. The top bar comes first
    // because it settles SSPanel1's height, from which the splitter's place is counted.
    skipFailure([this] { layoutTopBar(); });
    skipFailure([this] { layoutStrips(); });
    skipFailure([&] {
        menuBar->setGeometry(0, 0, width(), menuH);
        SSPanel1->setGeometry(0, menuH, width(), SSPanel1->height());
        const int statusH = StatusBar1->sizeHint().height();
        StatusBar1->setGeometry(0, height() - statusH, width(), statusH);
        const int top = menuH + SSPanel1->height();
        const int ht = height() - top - statusH;
        if (ht <= 0 || width() <= 0)
            return;   // this move is skipped; the canvas below is still placed
        InLayout = -1;
        SSSplitter1->setGeometry(0, top, width(), ht);
        InLayout = 0;
    });
    // Repeated outside the step: if setting the splitter's geometry raised an error, the reset
    // inside was skipped, and InLayout left at -1 would make PaneResize ignore later changes.
    InLayout = 0;
    placeCanvas();
}

// The picture and its scroll bars fill the canvas panel.
void CADForm::placeCanvas()
{
    // The picture gives up the thickness of a scroll bar on two sides: with a panel of 900 by 600
    // and an extent of 17 it gets 883 by 583, the bars run along the right and bottom edges, and
    // the corner between them stays free.
    const int v = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int h = v;
    const int w3 = SSPanel3->width(), h3 = SSPanel3->height();
    if (w3 - v <= 0 || h3 - h <= 0)
        return;   // too small: this move is skipped
    Picture1->setGeometry(0, 0, w3 - v, h3 - h);
    VScroll1->setGeometry(w3 - v, 0, v, h3 - h);
    HScroll1->setGeometry(0, h3 - h, w3 - v, h);
}

void CADForm::OnFormQueryUnload(int& cancel, int)
{
    // Other styles close without a question. For style 1, cancel set to 1 keeps the window open,
    // after Cancel as well as after a save that fails, so the changes are still there to be tried
    // again.
    if (FormStyle != 1)
        return;
    const int answer = vb::MsgBox(QStringLiteral("保存しますか？\n\r\n保存しない場合は変更は無効になります。"),
                                  vb::vbYesNoCancel | vb::vbExclamation);
    if (answer == vb::vbYes) {
        if (SaveBihin())
            FigureSaved = -1;
        else
            cancel = 1;
    } else if (answer == vb::vbNo) {
        // The answer is kept in FigureSaved: 0 for discarded, -1 for saved. The window then
        // closes, as cancel stays untouched.
        FigureSaved = 0;
    } else {
        cancel = 1;
    }
}

void CADForm::OnFormUnload(int&)
{
    // The owner window comes back if it was hidden. An error in showing it does not keep this
    // window from closing.
    skipFailure([this] {
        if (OwnerWindow && !OwnerWindow->isVisible())
            OwnerWindow->show();
    });
    EditObject = nullptr;
}

// ---- keys -----------------------------------------------------------------------

void CADForm::OnFormKeyDown(int& keyCode, int)
{
    // Letters, arrows and Delete typed into a box of the window belong to the
    // box, not to the page.
    const bool pageKey = keyCode == 'A' || keyCode == 'C' || keyCode == 'V' || keyCode == 'X' || keyCode == 'L' ||
                         keyCode == platform::vbKeyDelete ||
                         (keyCode >= platform::vbKeyLeft && keyCode <= platform::vbKeyDown);
    // Esc, Page Up, Page Down and Home are not in the set, so they work on the sheet even while a
    // box has the focus.
    if (pageKey) {
        const QWidget* focus = QApplication::focusWidget();
        // The focus may be on a line edit inside the box rather than on the box itself, hence the
        // ancestor test.
        for (const QWidget* box : {static_cast<QWidget*>(Text1), static_cast<QWidget*>(Text2[0]),
                                   static_cast<QWidget*>(Text2[1]), static_cast<QWidget*>(Text4)})
            if (focus && box && (focus == box || box->isAncestorOf(focus)))
                return;
    }
    switch (keyCode) {
    case platform::vbKeyEscape:
        if (!AbortFlag) {
            // A view on the page may be rendering the house: stop it too.
            TDModule::RequestRenderAbort();
            // Set before processEvents, which can deliver another Esc and lead back in here.
            AbortFlag = -1;
            WaitMsgPanel->setCaption(QStringLiteral("中止しています．．．"));
            // A long drawing or print keeps the event loop from running, so the new caption gets
            // its chance to be painted here.
            QCoreApplication::processEvents();
        }
        break;
    case platform::vbKeyPageUp:
    case platform::vbKeyPageDown:
        CadZoom(keyCode == platform::vbKeyPageUp, float(Picture1->ScaleLeft() + Picture1->ScaleWidth() / 2),
                float(Picture1->ScaleTop() + Picture1->ScaleHeight() / 2));
        break;
    case platform::vbKeyHome: CadFitDisp(); break;
    case platform::vbKeyLeft:
    case platform::vbKeyUp:
    case platform::vbKeyRight:
    case platform::vbKeyDown:
        if (ToolState == 11) {
            static const int16_t dx[] = {-1, 0, 1, 0}, dy[] = {0, -1, 0, 1};
            // The four arrow codes follow one another as left, up, right, down, and the tables
            // have the same order: up gives index 1, thus dx 0 and dy -1.
            const int i = keyCode - platform::vbKeyLeft;
            SelMove(dx[i], dy[i]);
        }
        break;
    case platform::vbKeyDelete:
        if (ToolState == 11) {
            // The snapshot has to be taken while the elements are still there. The marks are
            // remade and the guides cleared afterwards, since they may refer to what has been
            // deleted.
            CADModule::SaveUndo();
            int16_t part = -1;   // the current part
            CADModule::DeleteSelectedElements(part);
            RemakeSelectMark();
            ClearAllGuide();
            AllDraw();
        }
        break;
    case 'A':
        if (ToolState == 11) {
            RemakeSelectMark();
            ClearAllGuide();
            CADModule::SelectAllElements(CADModule::GetCurrentPart());
            RemakeSelectMark();
        }
        break;
    case 'C':
        if (ToolState == 11)
            ClipCopy();
        break;
    case 'V':
        if (ToolState == 11)
            ClipPaste();
        break;
    case 'X':
        if (ToolState == 11)
            ClipCut();
        break;
    case 'L':
        // Flips the lowest bit, so L switches the state on and off, whatever tool is in use. The
        // handles are cleared before the redraw and made again after it, to match what is now
        // drawn.
        OutlineFrozen = int16_t(OutlineFrozen ^ 1);
        AllHandleClear();
        AllDraw();
        MakePickHandle();
        break;
    case 'N':
        if (gDebug && PolyCount)
            ShikichiModule::DrawPolyline(*Picture1, PolyPoints, PolyCount);
        break;
    default: break;
    }
}

bool CADForm::eventFilter(QObject* watched, QEvent* e)
{
    // While the wait panel has the window disabled, Esc still reaches the
    // key handling.
    if (escFilter_ && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        // OnFormKeyDown takes the key by reference and so needs a variable. Returning true
        // afterwards stops the event here, so that Esc is not handled twice.
        int key = platform::vbKeyEscape;
        OnFormKeyDown(key, 0);
        return true;
    }
    // The splitter sizes the canvas panel after it was laid out.
    if (watched == SSPanel3 && e->type() == QEvent::Resize)
        placeCanvas();
    // The toolbar grows or shrinks with its buttons: what follows it moves.
    if (watched == Toolbar1 && (e->type() == QEvent::Resize || e->type() == QEvent::Move)) {
        // A change of height means that a row was gained or lost or that the toolbar itself grew
        // or shrank; then the rest of the window is laid out again. Otherwise moving the groups
        // within the bar is enough.
        const int before = SSPanel1 ? SSPanel1->height() : 0;
        layoutTopBar();
        // A bar that gained or lost its second row moves the canvas.
        if (SSPanel1 && SSPanel1->height() != before && SSSplitter1)
            ResizeControls();
    }
    if (watched == Toolbar1 && e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::RightButton) {
            const QPoint at = me->globalPosition().toPoint();
            ShowPageMenu(&at);
            return true;
        }
    }
    // The resizes and moves handled above come through here too: they are watched, not consumed.
    return platform::Form::eventFilter(watched, e);
}

// ---- 3D-data events -------------------------------------------------------------

void CADForm::OnG3DdataBegin()
{
    WaitMessage(QStringLiteral("３次元データ作成中．．．"));
    // Read before WaitShow, so that an Esc given during a print job can be put back whatever the
    // flag is after that call. Outside a print job the old value is not put back.
    const int16_t pending = AbortFlag;
    WaitShow();
    // An Esc pressed during a print job stays pending over a model build.
    if (printJob_ && pending)
        AbortFlag = pending;
}

void CADForm::OnG3DdataProgress(int16_t percent)
{
    WaitBarPanel->setFloodPercent(percent);
    // Lets the bar repaint while the model is being built, and lets a pressed Esc through to
    // OnFormKeyDown, which asks for the abort. Other events are handled here too, so handlers can
    // run in the middle of a build.
    QCoreApplication::processEvents();
}

void CADForm::OnG3DdataDone(bool success)
{
    if (printJob_)
        WaitMessage(QStringLiteral("印刷中です．．． \r\n [ESC]キーで中止します。"));   // the job keeps its panel
    else
        WaitHide();
    // Comes after the panel was hidden or given back to the print job, because the message box
    // waits for the user and the build message would otherwise stay up behind it.
    if (!success)
        vb::MsgBox(QStringLiteral("エラーにより中断しました。"), vb::vbCritical);
}
