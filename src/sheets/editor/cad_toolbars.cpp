// The drawing-tool bar and the main toolbar of the sheet window.
#include <QFileInfo>

#include "platform/draw/picturebox.h"
#include "platform/sys/process.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/vb/error.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/sheet_settings.h"
#include "sheets/editor/cad_form.h"

using namespace CADModule;

// Turns clicks on the two toolbars into calls on the form, chosen by the button's key. A grouped
// tool button clears the selection and starts a command by number, and startSelectTool uses the
// same path without a click. Font and alignment changes go to selected text after an undo step is
// saved, and CurFont, CurTextColor and CurTextAlign carry the settings used without a selection.
// Area zoom is a toggle that saves the drawing state when pressed and puts it back when released.
void CADForm::OnToolbar2ButtonClick(platform::ToolbarButton& button)
{
    const QString key = button.Key();
    // A grouped button counts as pressed on any click, whatever its value. For kLib outside a
    // group the value decides: down opens the parts pane, up goes on to the branch that closes it.
    const bool pressed = button.Style() == platform::tbrButtonGroup ||
                         (key == QStringLiteral("kLib") && button.Value() == platform::tbrPressed);
    if (pressed) {
        ClearCurrentSelection();
        AllHandleClear1();
        // Pairs each key with its number for NewCommand; kLine, for example, starts 23. A grouped
        // key that is not listed and is not kLib only clears the selection.
        static const std::pair<const char*, int16_t> tools[] = {
            {"kSelect", 11}, {"kLine", 23}, {"kBox", 14}, {"kPolygon", 3}, {"kString", 9}, {"kShikichi", 16},
            {"kGrid", 25}};
        for (const auto& [k, code] : tools)
            if (key == QLatin1String(k)) {
                NewCommand(code);
                return;
            }
        if (key == QStringLiteral("kLib"))
            ShowPartsPane(-1);
        return;
    }
    if (key == QStringLiteral("kLib")) {
        ShowPartsPane(0);
    } else if (key == QStringLiteral("kDD")) {
        // The thumbnail viewer of the data folder; nothing when it is missing.
        const QString program = gDataFolder + QStringLiteral("/Pelvorin");
        const QFileInfo info(program);
        if (info.isFile() && info.isExecutable())
            platform::StartDetached(program, {});
    }
}

// The text is the front part of both captions: "備品図" gives "備品図を開く" and "備品図を保存". With `on` at 0
// the two buttons are disabled but not hidden, so they stay visible if they were.
void CADForm::SetFileMenuCaptions(int16_t on, const QString& text)
{
    mnu(QStringLiteral("mnuCADOpen")).setCaption(text + QStringLiteral("を開く"));
    mnu(QStringLiteral("mnuCADSave")).setCaption(text + QStringLiteral("を保存"));
    platform::ToolbarButton& yousi = Toolbar1->Buttons(QStringLiteral("kYousi"));
    platform::ToolbarButton& print = Toolbar1->Buttons(QStringLiteral("kPrint"));
    if (on) {
        yousi.setVisible(true);
        print.setVisible(true);
        yousi.setEnabled(true);
        print.setEnabled(true);
    } else {
        yousi.setEnabled(false);
        print.setEnabled(false);
    }
}

// Loads the dialog from the current settings and copies them back only after it returns, so a
// cancel leaves font, colour and selected text unchanged.
void CADForm::onKeyMojisyu()
{
    // The first use starts from a default font, and the flag stays set even if the dialog is then
    // cancelled.
    if (!CurFontSet) {
        CurFont = platform::StdFont{};
        CurFontSet = true;
    }
    CommonDialog1.FontName = CurFont.Name;
    CommonDialog1.FontBold = CurFont.Bold;
    CommonDialog1.FontItalic = CurFont.Italic;
    CommonDialog1.FontSize = CurFont.Size;
    CommonDialog1.FontStrikethru = CurFont.Strikethrough;
    CommonDialog1.FontUnderline = CurFont.Underline;
    CommonDialog1.Color = uint32_t(CurTextColor);
    // Makes a cancel arrive as a runtime error, which the catch below turns into a plain return.
    // Without it the code could not tell a cancel from OK.
    CommonDialog1.CancelError = true;
    CommonDialog1.Flags = 0x28103;
    try {
        CommonDialog1.ShowFont();
    } catch (const vb::RuntimeError&) {
        return;   // cancelled
    }
    CurFont.Bold = CommonDialog1.FontBold;
    CurFont.Italic = CommonDialog1.FontItalic;
    CurFont.Name = CommonDialog1.FontName;
    CurFont.Size = CommonDialog1.FontSize;
    CurFont.Strikethrough = CommonDialog1.FontStrikethru;
    CurFont.Underline = CommonDialog1.FontUnderline;
    CurTextColor = int32_t(CommonDialog1.Color);
    if (Text1->isVisible()) {
        Text1->setFontName(CurFont.Name);
        // ZoomRate is sheet units per screen unit, so the size on screen is the quotient: 12
        // points at a rate of 0.5 show as 24. The test keeps out a division by zero.
        if (ZoomRate > 0)
            Text1->setFontSize(CurFont.Size / ZoomRate);
        Text1->setFontBold(CurFont.Bold);
        Text1->setFontItalic(CurFont.Italic);
        Text1->setFontUnderline(CurFont.Underline);
        // Read back after the setters above, so that adding the strike-out keeps what they set.
        QFont f = Text1->font();
        f.setStrikeOut(CurFont.Strikethrough);
        Text1->setFont(f);
        Text1->Refresh();
    }
    if (SelTextCount) {
        // Saved before the change, so that an undo brings back the old font.
        SaveUndo();
        ModifySelectTextFont();
    }
}

// A selection takes the alignment itself and leaves CurTextAlign alone. Without one the value
// becomes the setting for new text, as MakeKyuusekiHyou uses it.
void CADForm::onKeyAlign(int16_t align)
{
    if (SelTextCount) {
        SaveUndo();
        ModifySelectTextAlign(align);
        AllDraw();
    } else {
        CurTextAlign = align;
    }
}

// Press and release have to alternate: a second press in a row would store the zoom's own state
// over the one to go back to.
void CADForm::onKeyAreaZoom(bool pressed)
{
    if (pressed) {
        ZoomSavedState = ToolState;
        ZoomSavedDrawMode = int16_t(Picture1->DrawMode());
        ZoomSavedAutoRedraw = Picture1->AutoRedraw();
        Picture1->setAutoRedraw(true);
        Picture1->setDrawMode(13);
        ToolState = 13;
        Picture1->setCursor(Qt::CrossCursor);
    } else {
        ToolState = ZoomSavedState;
        Picture1->setDrawMode(ZoomSavedDrawMode);
        Picture1->setAutoRedraw(ZoomSavedAutoRedraw);
        Picture1->unsetCursor();
    }
}

void CADForm::onKeyEdit()
{
    if (FormStyle != 12)
        return;
    // Remembered across ChangeBook, so that the same page can be made the work page in the other
    // book.
    const int16_t p = WorkLayer;
    ChangeBook(QStringLiteral("印刷フォーム"));
    const int16_t b = FindOrAddBook(QStringLiteral("印刷フォーム"));
    if (b != -1) {
        if (IsBookPage(b, p)) {
            WorkLayer = p;
            SelectPart(p);
        } else {
            FindOrAddBookPage(b, p);
            // Counted only when the page is newly listed, so opening the same page again does not
            // raise the count.
            if (CadPartRec* part = gCadPart.find(p))
                ++part->UseCount;
            WorkLayer = p;
            SelectPart(p);
            SetPartFlag4(p, -1);
            SetPartHoldFlag(p);
        }
    }
    AllDraw();
    PageButton();
}

void CADForm::OnToolbar1ButtonClick(platform::ToolbarButton& button)
{
    const QString key = button.Key();
    if (key == QStringLiteral("kYousi")) {
        onKeyYousi();
    } else if (key == QStringLiteral("kPrint")) {
        onKeyPrint();
    } else if (key == QStringLiteral("kMojisyu")) {
        onKeyMojisyu();
    } else if (key == QStringLiteral("kZoomUp") || key == QStringLiteral("kZoomDown")) {
        // A button click has no point of its own, so the centre of the view stays fixed: with the
        // left at 1000 and a width of 8000, x is 5000.
        CadZoom(key == QStringLiteral("kZoomUp"), float(Picture1->ScaleLeft() + Picture1->ScaleWidth() / 2),
                float(Picture1->ScaleTop() + Picture1->ScaleHeight() / 2));
    } else if (key == QStringLiteral("kAreaZoom")) {
        onKeyAreaZoom(button.Value() == platform::tbrPressed);
    } else if (key == QStringLiteral("kFit")) {
        // A lock still held would make the AllDraw inside CadFitDisp return at once.
        DrawLock = 0;
        CadFitDisp();
    } else if (key == QStringLiteral("kGroup")) {
    } else if (key == QStringLiteral("kHidari")) {
        onKeyAlign(0);
    } else if (key == QStringLiteral("kCyuou")) {
        onKeyAlign(2);
    } else if (key == QStringLiteral("kMigi")) {
        onKeyAlign(1);
    } else if (key == QStringLiteral("kUndo")) {
        RestoreUndo();
        RemakeSelectMark();
        AllDraw();
    } else if (key == QStringLiteral("kBack")) {
        BackPage();
    } else if (key == QStringLiteral("kNext")) {
        NextPage();
    } else if (key == QStringLiteral("kEnd")) {
        unloadForm(platform::vbFormCode);
    } else if (key == QStringLiteral("kEdit")) {
        onKeyEdit();
    } else if (key == QStringLiteral("kObjID")) {
        gCadIdDisplay = button.Value() == platform::tbrPressed ? 3 : 0;
        AllDraw();
    } else if (key == QStringLiteral("kSave")) {
        CadFileSaveAs();
    }
}
