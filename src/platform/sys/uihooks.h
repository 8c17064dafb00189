#pragma once
// Message boxes, input boxes, common dialogs and Beep all go through one
// replaceable handler: the program installs the GUI handler, tests install a
// RecordingUiHandler that answers from a preset list so nothing blocks.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <QString>
#include <QStringList>

class QPrinter;

namespace vb {

enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
    vbApplicationModal = 0,
    vbSystemModal = 4096,
};

enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

// Title used when a MsgBox/InputBox gets none (App.Title).
QString AppTitle();
void SetAppTitle(const QString& title);

// Returns one of MsgBoxResult. Escape or closing the box answers Cancel
// where there is a Cancel button, No for Yes/No, Abort for
// Abort/Retry/Ignore and OK for OK alone.
int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = QString());

// Returns the text entered, or an empty string when cancelled (as VB does).
QString InputBox(const QString& prompt, const QString& title = QString(),
                 const QString& defaultText = QString());

void Beep();

} // namespace vb

namespace platform {

// Common dialog flags (the subset the callers use, same values as Windows).
enum CommonDialogFlags : uint32_t {
    OFN_READONLY = 0x1,
    OFN_OVERWRITEPROMPT = 0x2,
    OFN_HIDEREADONLY = 0x4,
    OFN_NOCHANGEDIR = 0x8,
    OFN_NOVALIDATE = 0x100,
    OFN_ALLOWMULTISELECT = 0x200,
    OFN_EXTENSIONDIFFERENT = 0x400,
    OFN_PATHMUSTEXIST = 0x800,
    OFN_FILEMUSTEXIST = 0x1000,
    OFN_CREATEPROMPT = 0x2000,
    OFN_NOREADONLYRETURN = 0x8000,
    OFN_EXPLORER = 0x80000,
    OFN_LONGNAMES = 0x200000,
    // colour dialog
    CC_RGBINIT = 0x1,
    CC_FULLOPEN = 0x2,
    // font dialog
    CF_SCREENFONTS = 0x1,
    CF_PRINTERFONTS = 0x2,
    CF_BOTH = 0x3,
    CF_EFFECTS = 0x100,
};

struct MsgBoxRequest {
    QString prompt;
    int buttons = 0;  // style bits as given
    QString title;    // already defaulted to the application title
};

struct InputBoxRequest {
    QString prompt;
    QString title;
    QString defaultText;
};

struct FileDialogRequest {
    bool save = false;
    QString title;
    QString filter;          // original form: "図面ファイル|*.qsz|すべて|*.*"
    int filterIndex = 1;     // 1-based as in the common dialog
    QString initDir;
    QString fileName;        // preset name
    QString defaultExt;      // without dot
    uint32_t flags = 0;      // OFN_*
};

struct FileDialogResult {
    bool accepted = false;
    QString fileName;        // full path of the (first) chosen file
    QStringList fileNames;   // all chosen files (multi-select)
    int filterIndex = 1;     // filter in use when accepted, 1-based
};

struct FontDialogRequest {
    QString title;
    QString fontName;
    double fontSize = 9.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethru = false;
    uint32_t color = 0;      // COLORREF
    uint32_t flags = 0;      // CF_*
};

struct FontDialogResult {
    bool accepted = false;
    QString fontName;
    double fontSize = 9.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethru = false;
    uint32_t color = 0;
};

struct ColorDialogRequest {
    QString title;
    uint32_t color = 0;      // COLORREF 0x00BBGGRR
    uint32_t flags = 0;      // CC_*
};

struct ColorDialogResult {
    bool accepted = false;
    uint32_t color = 0;
};

struct FolderDialogRequest {
    QString title;
    QString initDir;
};

struct FolderDialogResult {
    bool accepted = false;
    QString path;
};

// The print dialog (or, with pageSetup, the page set-up dialog) on a
// printer the caller owns; the dialog edits that printer. Pages run from
// minPage to maxPage; fromPage..toPage is the range shown, allPages
// chooses all of them.
struct PrintDialogRequest {
    QPrinter* printer = nullptr;
    bool pageSetup = false;
    uint32_t flags = 0;
    int minPage = 1, maxPage = 1;
    int fromPage = 1, toPage = 1;
    bool allPages = true;
};

struct PrintDialogResult {
    bool accepted = false;
    bool pageRange = false;   // a range was chosen (not all pages)
    int fromPage = 0, toPage = 0;
};

class UiHandler {
public:
    virtual ~UiHandler() = default;
    virtual int msgBox(const MsgBoxRequest& req) = 0;
    // nullopt when cancelled
    virtual std::optional<QString> inputBox(const InputBoxRequest& req) = 0;
    virtual FileDialogResult fileDialog(const FileDialogRequest& req) = 0;
    virtual FontDialogResult fontDialog(const FontDialogRequest& req) = 0;
    virtual ColorDialogResult colorDialog(const ColorDialogRequest& req) = 0;
    virtual FolderDialogResult folderDialog(const FolderDialogRequest& req) = 0;
    virtual PrintDialogResult printDialog(const PrintDialogRequest& req) = 0;
    virtual void beep() = 0;
};

// The handler in use; the GUI handler unless another is installed.
UiHandler& uiHandler();
// Installs `handler` (nullptr restores the GUI handler); returns the previous one.
std::shared_ptr<UiHandler> setUiHandler(std::shared_ptr<UiHandler> handler);

// Installs a handler for the lifetime of a scope (tests).
class ScopedUiHandler {
public:
    explicit ScopedUiHandler(std::shared_ptr<UiHandler> handler);
    ~ScopedUiHandler();
    ScopedUiHandler(const ScopedUiHandler&) = delete;
    ScopedUiHandler& operator=(const ScopedUiHandler&) = delete;
private:
    std::shared_ptr<UiHandler> previous_;
};

// Shows real Qt dialogs (Japanese button texts). On the offscreen and
// minimal platforms nobody could answer, so it gives the default answer
// (see RecordingUiHandler) unless showHeadless is set (tests that drive
// the dialogs themselves).
class GuiUiHandler : public UiHandler {
public:
    bool showHeadless = false;

    int msgBox(const MsgBoxRequest& req) override;
    std::optional<QString> inputBox(const InputBoxRequest& req) override;
    FileDialogResult fileDialog(const FileDialogRequest& req) override;
    FontDialogResult fontDialog(const FontDialogRequest& req) override;
    ColorDialogResult colorDialog(const ColorDialogRequest& req) override;
    FolderDialogResult folderDialog(const FolderDialogRequest& req) override;
    PrintDialogResult printDialog(const PrintDialogRequest& req) override;
    void beep() override;
};

// Records every call and answers from preset queues; when a queue is empty
// it gives the default answer (MsgBox: the default button; others: cancel).
class RecordingUiHandler : public UiHandler {
public:
    enum class Kind { MsgBox, InputBox, FileDialog, FontDialog, ColorDialog, FolderDialog, Beep, PrintDialog };
    struct Call {
        Kind kind;
        MsgBoxRequest msgBox;
        InputBoxRequest inputBox;
        FileDialogRequest fileDialog;
        FontDialogRequest fontDialog;
        ColorDialogRequest colorDialog;
        FolderDialogRequest folderDialog;
        PrintDialogRequest printDialog;
    };
    // A print or page set-up answer; apply plays the user's changes on the
    // dialog's printer (another printer, another paper) before it returns.
    struct PrintAnswer {
        PrintDialogResult result;
        std::function<void(QPrinter&)> apply;
    };

    void pushMsgBoxAnswer(int answer) { msgBoxAnswers.push_back(answer); }
    void pushInputAnswer(std::optional<QString> answer) { inputAnswers.push_back(std::move(answer)); }
    void pushFileAnswer(FileDialogResult answer) { fileAnswers.push_back(std::move(answer)); }
    void pushFontAnswer(FontDialogResult answer) { fontAnswers.push_back(std::move(answer)); }
    void pushColorAnswer(ColorDialogResult answer) { colorAnswers.push_back(answer); }
    void pushFolderAnswer(FolderDialogResult answer) { folderAnswers.push_back(std::move(answer)); }
    void pushPrintAnswer(PrintDialogResult answer, std::function<void(QPrinter&)> apply = {})
    {
        printAnswers.push_back({answer, std::move(apply)});
    }

    int msgBox(const MsgBoxRequest& req) override;
    std::optional<QString> inputBox(const InputBoxRequest& req) override;
    FileDialogResult fileDialog(const FileDialogRequest& req) override;
    FontDialogResult fontDialog(const FontDialogRequest& req) override;
    ColorDialogResult colorDialog(const ColorDialogRequest& req) override;
    FolderDialogResult folderDialog(const FolderDialogRequest& req) override;
    PrintDialogResult printDialog(const PrintDialogRequest& req) override;
    void beep() override;

    int count(Kind kind) const;
    // prompts of the message boxes shown, in order
    QStringList msgBoxPrompts() const;

    std::vector<Call> calls;
    std::deque<int> msgBoxAnswers;
    std::deque<std::optional<QString>> inputAnswers;
    std::deque<FileDialogResult> fileAnswers;
    std::deque<FontDialogResult> fontAnswers;
    std::deque<ColorDialogResult> colorAnswers;
    std::deque<FolderDialogResult> folderAnswers;
    std::deque<PrintAnswer> printAnswers;
};

// The answer a box gives by default: its default button (vbDefaultButtonN).
int DefaultMsgBoxAnswer(int buttons);

// "図面ファイル|*.qsz|すべて|*.*" -> {"図面ファイル (*.qsz)", "すべて (*.*)"};
// several patterns "*.bmp;*.jpg" become "(*.bmp *.jpg)". A trailing odd
// description without pattern is dropped.
QStringList QtNameFilters(const QString& filter);

// The common dialog control: set the properties, call Show*, read them back.
// With CancelError set, a cancelled dialog throws vb::RuntimeError(32755).
class CommonDialog {
public:
    QString DialogTitle;
    QString Filter;
    int FilterIndex = 1;
    QString InitDir;
    QString FileName;
    QString FileTitle;       // name without folder, set on OK
    QStringList FileNames;   // every chosen file (multi-select), set on OK
    QString DefaultExt;
    uint32_t Flags = 0;
    bool CancelError = false;
    // font
    QString FontName;
    double FontSize = 9.0;
    bool FontBold = false;
    bool FontItalic = false;
    bool FontUnderline = false;
    bool FontStrikethru = false;
    // colour (COLORREF); also the font colour
    uint32_t Color = 0;

    // Each returns true when the user accepted; on cancel false (or throws
    // when CancelError is set) and the properties stay as they were.
    bool ShowOpen();
    bool ShowSave();
    bool ShowFont();
    bool ShowColor();

private:
    bool showFile(bool save);
    bool cancelled();
};

// Folder picker; empty string when cancelled.
QString BrowseForFolder(const QString& title, const QString& initDir = QString());

} // namespace platform
