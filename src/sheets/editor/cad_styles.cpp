// The window styles: one set of controls serving the print previews, the
// print-form editor, the performance sheet and the figure editors.
#include "plan/model/file_io.h"
#include "plan/model/object_store.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/paper_sizes.h"
#include "sheets/editor/cad_form.h"
#include "views/ritumen_form.h"

using namespace CADModule;

namespace {

// Fits one window to its different uses by a style number. ChangeFormStyle first puts the shared
// controls into a common state, then the style's own branch settles captions, buttons and, where
// it has them, book, page and strip, and closing steps lay out and redraw. The helpers share
// CurBook and WorkLayer: openBookOfStyle sets both, and storeStyle and fillBookList then work on
// CurBook, so they have to come after it. skipFailure drops a runtime error of one closing step so
// that the steps behind it still run.
template <class F>
void skipFailure(F&& f)
{
    try {
        f();
    } catch (const vb::RuntimeError&) {
    }
}

// The stamp is bumped at the start of every ChangeFormStyle call, even when the style then has no
// branch or leaves it early.
constexpr int kChangeStampSheets = 37;

} // namespace

// Only assigns the hook; no sheet window is touched until it is called.
void CADForm::InstallElevationPrint()
{
    RitumenForm::showSheetPreview = [](int16_t part, bool layOut) {
        CADForm& sheet = CADForm::instance();
        sheet.SetWorkLayer(part);
        // Style 7 opens the book "立面図" and makes its first page the work page, so both are settled
        // before PlaceAllElevations runs.
        sheet.ChangeFormStyle(7);
        if (layOut)
            sheet.PlaceAllElevations();
        // The elevations laid out on a new page are part of opening it.
        FileIOModule::SameDrawingStaysSaved::WindowOpened();
        // The modal call holds execution until the window is closed; only then is the form
        // unloaded.
        sheet.showModal();
        CADForm::unload();
    };
}

// Finds or makes the named book and makes the part named by its first entry the work page. A book
// without a first page raises error 9, VB's "subscript out of range". CurBook has already changed
// by then, and ChangeFormStyle lets the error through to its caller.
void CADForm::openBookOfStyle(const QString& name)
{
    CurBook = FindOrAddBook(name);
    const CadBookRec* b = gCadBook.find(CurBook);
    if (!b || b->PageCount < 1 || !b->Pages.inRange(0))
        throw vb::RuntimeError(9);
    WorkLayer = FindOrAddPart(b->Pages[0].PartName, 0.01f);
}

// Needs CurBook to name an existing book. ChangeFormStyle resets it to -1, so a branch has to set
// it before calling here; a missing record raises error 9.
void CADForm::storeStyle(int16_t style)
{
    CadBookRec* b = gCadBook.find(CurBook);
    if (!b)
        throw vb::RuntimeError(9);
    b->Style = style;
    CADSubModule::ApplyBookPrinterSettings(CurBook, 0);
}

// The book number itself serves as the list index, which relies on the combo being filled in the
// order of book numbers. A number outside the list leaves the selection as the filling left it.
void CADForm::fillBookList()
{
    Combo3->setVisible(true);
    Combo3->setEnabled(false);
    CADSubModule::FillBookCombo(*Combo3);
    if (CurBook >= 0 && CurBook < Combo3->ListCount())
        Combo3->setListIndex(CurBook);
    Combo3->setEnabled(true);
}

// enabled: one letter per button "kSelect" .. "kShikichi", '1' on, '0' off,
// '-' left as it is.
void CADForm::startSelectTool(const char* enabled)
{
    // The order of the keys gives each position of the string its button: "111110" turns on all
    // but kShikichi, and "111-10" also leaves kPolygon as it was. The string must have six
    // characters.
    static const char* const keys[] = {"kSelect", "kLine", "kBox", "kPolygon", "kString", "kShikichi"};
    for (int i = 0; i < 6; ++i)
        if (enabled[i] != '-')
            Toolbar2->Buttons(QString::fromLatin1(keys[i])).setEnabled(enabled[i] == '1');
    // The handler is called directly, so a change of style takes the same path as a click: for a
    // grouped button it clears the selection and the handles and then starts command 11.
    platform::ToolbarButton& select = Toolbar2->Buttons(QStringLiteral("kSelect"));
    select.setValue(platform::tbrPressed);
    OnToolbar2ButtonClick(select);
}

// Pane D is built anew for each strip, so one strip is docked at a time, above the canvas. Pane C
// must already exist, as the new pane is placed relative to it.
void CADForm::putUpStrip(QWidget* strip)
{
    if (SSSplitter1->hasPane(QStringLiteral("Pane D"))) {
        // A strip style applied twice without a book change in between.
        SSSplitter1->setPaneControl(QStringLiteral("Pane D"), nullptr);
        // The old strip has been detached just before, so the pane is empty when it goes.
        SSSplitter1->RemovePane(QStringLiteral("Pane D"));
    }
    SSSplitter1->AddPane(QStringLiteral("Pane D"), QStringLiteral("Pane C"), platform::ssPaneTop);
    SSSplitter1->setPaneHeight(QStringLiteral("Pane D"), 435);
    // The lock goes on after the height is set, so that it holds the strip at 435.
    SSSplitter1->setLockHeight(QStringLiteral("Pane D"), true);
    strip->setVisible(true);
    SSSplitter1->setPaneControl(QStringLiteral("Pane D"), strip);
    SSSplitter1->setPaneControl(QStringLiteral("Pane C"), SSPanel3);
    SSPanel3->Refresh();
    strip->update();
}

// Visible and enabled are separate states: style 12 hides the four buttons but leaves them
// enabled, so the next style's common steps need only show them again.
void CADForm::setToolbarTextButtons(bool visible, bool enabled)
{
    for (const char* key : {"kMojisyu", "kHidari", "kCyuou", "kMigi"}) {
        platform::ToolbarButton& b = Toolbar1->Buttons(QString::fromLatin1(key));
        b.setVisible(visible);
        b.setEnabled(enabled);
    }
}

// A branch relies on the common steps for whatever it does not set itself, so a control that one
// style changes has to be put back there, or the change leaks into the next style. A number
// without a branch, such as 11, gets the common and closing steps only. Errors in the common steps
// and in the branch reach the caller.
void CADForm::ChangeFormStyle(int16_t style)
{
    // Common steps.
    CommonModule::BumpChangeStamp(kChangeStampSheets);
    ResetUndoPart();
    // Reads HasUndoPart, so it has to follow the reset; before it, the button would show the state
    // of the sheet being left.
    ShowUndoState();
    // -1 stands for no current book. The branches for 1, 4 and 5 leave it so, and style 3 comes
    // back to it at its end.
    CurBook = -1;
    Toolbar2->Buttons(QStringLiteral("kPolygon")).setVisible(true);
    mnu(QStringLiteral("mnuMoveTop")).setVisible(true);
    mnu(QStringLiteral("mnuMoveBottom")).setVisible(true);
    mnu(QStringLiteral("mnuDummy3")).setVisible(true);
    mnu(QStringLiteral("mnuSetObject")).setVisible(false);
    Frame1->setVisible(false);
    SSPanel5->setVisible(true);
    // Style 12 empties this pane and narrows it to 30, so the panel and the width of 765 are both
    // put back here. The lock is lifted for the change and set again after it.
    SSSplitter1->setPaneControl(QStringLiteral("Pane A"), SSPanel5);
    SSSplitter1->setLockWidth(QStringLiteral("Pane A"), false);
    SSSplitter1->setPaneWidth(QStringLiteral("Pane A"), 765);
    SSSplitter1->setLockWidth(QStringLiteral("Pane A"), true);
    Toolbar1->move(platform::twipsToPixels(1590), platform::twipsToPixels(30));
    SSPanel2->setVisible(true);
    SSPanel15->setVisible(true);
    Label1[1]->setVisible(true);
    Text4->setVisible(true);
    Label5->setVisible(true);
    for (const char* key : {"kMojisyu", "kHidari", "kCyuou", "kMigi"})
        Toolbar1->Buttons(QString::fromLatin1(key)).setVisible(true);
    mnu(QStringLiteral("mnuCADFile")).setVisible(true);
    mnu(QStringLiteral("mnuPopup")).setVisible(true);
    mnu(QStringLiteral("mnuPage")).setVisible(true);
    // Kept from before the branch rearranges the window; a closing step gives the bar this width
    // again.
    toolbar2Width_ = Toolbar2->width();
    // Set before the branch and the closing steps because AllDraw picks the background by it. If
    // the branch raises an error, the form already carries the new style.
    FormStyle = style;

    // CaptionBase keeps the bare title beside the window's caption. Style 10 goes the other way
    // and takes over the caption the window already has.
    auto setCaptionBase = [this](const QString& caption) {
        setCaption(caption);
        CaptionBase = caption;
    };
    auto showScaleAndViews = [this](bool on) {
        SSPanel4->setVisible(on);
        Toolbar3->setVisible(on);
    };
    auto moveToolbar1 = [this](int left) {
        Toolbar1->move(platform::twipsToPixels(left), platform::twipsToPixels(30));
    };

    switch (style) {
    // Three page previews share this branch and differ in their book: 0 opens "平面図", 6 "パース" and 7
    // "立面図". openBookOfStyle comes before storeStyle and fillBookList, which need CurBook.
    case 0:
    case 6:
    case 7: {
        mnu(QStringLiteral("mnuPage")).setVisible(true);
        for (const char* key : {"kShikichiMenseki", "kShikichi", "kGaiheki"}) {
            Toolbar3->Buttons(QString::fromLatin1(key)).setVisible(false);
            Toolbar3->Buttons(QString::fromLatin1(key)).setEnabled(false);
        }
        // Elevations and sections go on the plan and elevation pages; the
        // perspective page takes the perspective only.
        for (const char* key : {"kEast", "kWest", "kNorth", "kSouth"}) {
            Toolbar3->Buttons(QString::fromLatin1(key)).setVisible(style != 6);
            Toolbar3->Buttons(QString::fromLatin1(key)).setEnabled(style != 6);
        }
        Command2->setVisible(false);
        Toolbar3->Buttons(QStringLiteral("kPers")).setVisible(style == 6);
        setCaptionBase(QStringLiteral("印刷プレビュー"));
        moveToolbar1(1590);
        Combo3->setVisible(true);
        Combo3->setEnabled(false);
        openBookOfStyle(style == 0 ? QStringLiteral("平面図")
                                   : style == 6 ? QStringLiteral("パース") : QStringLiteral("立面図"));
        storeStyle(style);
        fillBookList();
        startSelectTool("111110");
        // -1 is VB's True: any nonzero value shows and enables the paper and print buttons, while
        // the 0 of styles 1 and 5 disables them.
        SetFileMenuCaptions(-1, QStringLiteral("印刷ﾌｫｰﾑ"));
        showScaleAndViews(true);
        takePageScale();
        activateWorkPage();
        // While SSPanel7 is visible, AllDraw also decides which of the buttons k1F to k3F are
        // enabled.
        putUpStrip(SSPanel7);
        selectScale();
        break;
    }
    // These styles edit the one part "備品図" directly, without a book, so the book combo is hidden
    // and storeStyle is not called.
    case 1:
    case 5: {
        mnu(QStringLiteral("mnuPage")).setVisible(false);
        setCaptionBase(QStringLiteral("備品図編集"));
        moveToolbar1(30);
        Combo3->setVisible(false);
        startSelectTool("111100");
        SetFileMenuCaptions(0, QStringLiteral("備品図"));
        for (const char* key : {"kMojisyu", "kHidari", "kCyuou", "kMigi"})
            Toolbar1->Buttons(QString::fromLatin1(key)).setEnabled(false);
        showScaleAndViews(false);
        // Made only when it is missing, so an existing part keeps its elements and its scale. A
        // new one gets 0.05, at which 50 mm on the sheet stand for 1 m.
        WorkLayer = FindPart(QStringLiteral("備品図"));
        if (WorkLayer < 0) {
            WorkLayer = AllocPart(QStringLiteral("備品図"));
            if (CadPartRec* p = gCadPart.find(WorkLayer))
                p->Scale = 0.05f;
        }
        takePageScale();
        activateWorkPage();
        // putUpStrip is not called here, so the canvas has to be put into Pane C directly.
        SSSplitter1->setPaneControl(QStringLiteral("Pane C"), SSPanel3);
        break;
    }
    case 2:
    case 3: {
        mnu(QStringLiteral("mnuPage")).setVisible(true);
        const QString name = style == 2 ? QStringLiteral("敷地図") : QStringLiteral("配置図");
        openBookOfStyle(name);
        setCaptionBase(name);
        moveToolbar1(1590);
        Combo3->setVisible(true);
        Combo3->setEnabled(false);
        CADSubModule::FillBookCombo(*Combo3);
        const int16_t book = FindBook(name);
        CurBook = book;
        storeStyle(style);
        if (book >= 0 && book < Combo3->ListCount())
            Combo3->setListIndex(book);
        Combo3->setEnabled(true);
        // These two styles are the only ones whose branch turns kShikichi on.
        startSelectTool("111111");
        showScaleAndViews(true);
        activateWorkPage();
        takePageScale();
        selectScale();
        putUpStrip(style == 2 ? SSPanel9 : SSPanel8);
        // Cleared only now, because storeStyle above needs the book.
        if (style == 3)
            CurBook = -1;   // the layout plan has no current book
        break;
    }
    // Opens neither book nor part: the work page is the one set before the call.
    case 4:
        mnu(QStringLiteral("mnuPage")).setVisible(false);
        setCaptionBase(QStringLiteral("建具パターンエディタ"));
        moveToolbar1(30);
        Combo3->setVisible(false);
        startSelectTool("111100");
        showScaleAndViews(false);
        putUpStrip(SSPanel6);
        break;
    // Starts from the work page instead of a book name, so WorkLayer must be set before the call;
    // the book is looked up from it.
    case 8: {
        mnu(QStringLiteral("mnuPage")).setVisible(true);
        setCaptionBase(QStringLiteral("印刷プレビュー"));
        moveToolbar1(1590);
        Combo3->setVisible(true);
        Combo3->setEnabled(false);
        CADSubModule::FillBookCombo(*Combo3);
        CurBook = FindBookOfPart(WorkLayer);
        if (CurBook < 0)
            break;   // no book lists the work page: the common steps only
        storeStyle(style);
        SetPartFlag4(WorkLayer, 0);
        Toolbar2->setEnabled(false);
        // Matched by name, so the order of the combo does not matter here. The page's flag and the
        // tool bar were switched off above and come back on only when the book is found in the
        // list.
        for (int i = 0; i < Combo3->ListCount(); ++i)
            if (Combo3->List(i) == gCadBook[CurBook].Name) {
                Combo3->setListIndex(i);
                SetPartFlag4(WorkLayer, -1);
                Toolbar2->setEnabled(true);
                break;
            }
        Combo3->setEnabled(true);
        startSelectTool("111110");
        Toolbar2->update();
        SSPanel10->setVisible(true);
        SetPartHoldFlag(WorkLayer);
        SelectPart(WorkLayer);
        takePageScale();
        selectScale();
        if (SSSplitter1->PaneControl(QStringLiteral("Pane C")))
            SSSplitter1->setPaneControl(QStringLiteral("Pane C"), nullptr);
        putUpStrip(SSPanel10);
        SetupSeinouButtons();
        SSPanel10->update();
        break;
    }
    case 9: {
        openBookOfStyle(QStringLiteral("印刷フォーム"));
        setCaptionBase(QStringLiteral("印刷フォームエディタ"));
        moveToolbar1(1590);
        Combo3->setVisible(true);
        Combo3->setEnabled(false);
        CADSubModule::FillBookCombo(*Combo3);
        storeStyle(style);
        // storeStyle has already raised an error if CurBook had no record, so only the upper end
        // is tested.
        if (CurBook < Combo3->ListCount())
            Combo3->setListIndex(CurBook);
        Combo3->setEnabled(true);
        startSelectTool("111-10");
        showScaleAndViews(false);
        activateWorkPage();
        putUpStrip(SSPanel13);
        // The common steps hide mnuSetObject; only styles 9 and 12 show it again.
        for (const char* name : {"mnuMoveTop", "mnuMoveBottom", "mnuDummy3", "mnuSetObject"})
            mnu(QString::fromLatin1(name)).setVisible(true);
        Text4->setText(QStringLiteral("1.25"));
        break;
    }
    case 10: {
        // Set here because this branch does not call takePageScale. 0.01 is 1:100, so 10 mm on the
        // sheet stand for 1 m.
        CurScale = 0.01f;
        CaptionBase = Caption();
        moveToolbar1(1590);
        Combo3->setVisible(true);
        Combo3->setEnabled(false);
        CADSubModule::FillBookCombo(*Combo3);
        CurBook = FindBookOfPart(WorkLayer);
        if (CurBook < 0)
            break;   // no book lists the work page: the common steps only
        storeStyle(style);
        if (CurBook < Combo3->ListCount())
            Combo3->setListIndex(CurBook);
        Combo3->setEnabled(true);
        startSelectTool("111110");
        showScaleAndViews(false);
        activateWorkPage();
        putUpStrip(SSPanel12);
        break;
    }
    case 12: {
        openBookOfStyle(QStringLiteral("性能シート"));
        setCaptionBase(QStringLiteral("性能シート"));
        moveToolbar1(30);
        Combo3->setVisible(false);
        CurBook = FindBook(QStringLiteral("性能シート"));
        // Written directly instead of through storeStyle, so that style and paper are both in the
        // record before the printer settings are applied.
        gCadBook[CurBook].Style = style;
        gCadBook[CurBook].Paper = QStringLiteral("0091");
        CADSubModule::ApplyBookPrinterSettings(CurBook, 0);
        showScaleAndViews(false);
        activateWorkPage();
        mnu(QStringLiteral("mnuCADFile")).setVisible(false);
        mnu(QStringLiteral("mnuPopup")).setVisible(false);
        mnu(QStringLiteral("mnuPage")).setVisible(false);
        SSPanel5->setVisible(false);
        setToolbarTextButtons(false, true);
        SSPanel2->setVisible(false);
        SSPanel15->setVisible(false);
        Label1[1]->setVisible(false);
        Text4->setVisible(false);
        Label5->setVisible(false);
        // Frame1 is laid over the eighth button. The button's position is relative to the toolbar
        // and is mapped to SSPanel1, which must be an ancestor of the toolbar for mapTo. Without a
        // widget the frame stays where it was.
        if (QWidget* eighth = Toolbar1->Buttons(8).widget())
            Frame1->move(Toolbar1->mapTo(SSPanel1, eighth->pos()));
        Frame1->setVisible(true);
        Frame1->raise();
        // Shown for debugging only; onKeyEdit, behind kEdit, acts in this style alone.
        if (gDebug)
            for (const char* key : {"kEdit", "kSave", "kObjID", "kCons", "kRule"}) {
                Toolbar1->Buttons(QString::fromLatin1(key)).setVisible(true);
                Toolbar1->Buttons(QString::fromLatin1(key)).setEnabled(true);
            }
        SSSplitter1->setPaneControl(QStringLiteral("Pane A"), nullptr);
        SSSplitter1->setLockWidth(QStringLiteral("Pane A"), false);
        SSSplitter1->setPaneWidth(QStringLiteral("Pane A"), 30);
        SSSplitter1->setLockWidth(QStringLiteral("Pane A"), true);
        SSSplitter1->setPaneControl(QStringLiteral("Pane C"), SSPanel3);
        SSPanel3->Refresh();
        for (const char* name : {"mnuMoveTop", "mnuMoveBottom", "mnuDummy3", "mnuSetObject"})
            mnu(QString::fromLatin1(name)).setVisible(true);
        // Set before the closing AllDraw, which scales the picture by it.
        ZoomRate = 1.0f;
        // Set directly instead of through startSelectTool, so no tool button is pressed and the
        // selection is not cleared here.
        ToolState = 27;
        break;
    }
    default: break;
    }

    // Closing steps. A style without a strip of its own still shows the canvas.
    skipFailure([this] {
        if (!SSSplitter1->PaneControl(QStringLiteral("Pane C")))
            SSSplitter1->setPaneControl(QStringLiteral("Pane C"), SSPanel3);
    });
    // Layout comes before the redraw, because AllDraw derives the picture's mapping from its
    // current width and height.
    skipFailure([this] { ResizeControls(); });
    skipFailure([this] {
        if (toolbar2Width_ > 0)
            Toolbar2->resize(toolbar2Width_, Toolbar2->height());
        Toolbar2->update();
    });
    skipFailure([this] { PageButton(); });
    skipFailure([this] { AllDraw(); });
}
