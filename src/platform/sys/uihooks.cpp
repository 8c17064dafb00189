/*
 * Sends message boxes, input boxes, beeps and the common dialogs through one replaceable handler.
 * The free functions and the CommonDialog methods build a request, pass it to whatever uiHandler()
 * returns and turn the result back into return values or properties. GuiUiHandler shows Qt
 * dialogs, but without a display its dialogs return a default or cancelled result unless
 * showHeadless is set. RecordingUiHandler notes each request and answers from queues filled
 * beforehand. The current handler, the application title and the font lookup are process-wide
 * statics without a lock, so a handler must be installed before the calls it is meant to catch.
 */
#include "platform/sys/uihooks.h"

#include <algorithm>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>

#include "platform/sys/font_dialog_family.h"
#include "platform/vb/error.h"

namespace {

QString& appTitleStore()
{
    static QString title;
    return title;
}

// A null pointer here means that no replacement is installed; uiHandler() then falls back to its
// own GuiUiHandler.
std::shared_ptr<platform::UiHandler>& handlerStore()
{
    static std::shared_ptr<platform::UiHandler> handler;
    return handler;
}

// The answers of a button set, left to right.
std::vector<int> answersOf(int buttons)
{
    // The button set sits in the low four bits, beside the icon and default-button bits. Yes/No
    // with a question icon is 4 + 32 = 36, and 36 & 15 gives 4 again.
    switch (buttons & 0x0F) {
    case vb::vbOKCancel: return {vb::vbOK, vb::vbCancel};
    case vb::vbAbortRetryIgnore: return {vb::vbAbort, vb::vbRetry, vb::vbIgnore};
    case vb::vbYesNoCancel: return {vb::vbYes, vb::vbNo, vb::vbCancel};
    case vb::vbYesNo: return {vb::vbYes, vb::vbNo};
    case vb::vbRetryCancel: return {vb::vbRetry, vb::vbCancel};
    // Unknown sets end here too, so the list is never empty and callers may take front() without a
    // test.
    default: return {vb::vbOK};
    }
}

// What Escape or closing the box answers.
int escapeAnswer(int buttons)
{
    const std::vector<int> answers = answersOf(buttons);
    for (int a : answers)
        if (a == vb::vbCancel)
            return a;
    // Only sets without a Cancel button get this far. Yes/No answers No and Abort/Retry/Ignore
    // answers Abort; a lone OK box answers OK.
    switch (buttons & 0x0F) {
    case vb::vbYesNo: return vb::vbNo;
    case vb::vbAbortRetryIgnore: return vb::vbAbort;
    default: return answers.front();
    }
}

// Nobody can answer a dialog on the offscreen/minimal platforms (tests, batch
// conversions): there the GUI handler gives the default answer instead of
// blocking forever.
bool headless()
{
    const QString p = QGuiApplication::platformName();
    return p == QLatin1String("offscreen") || p == QLatin1String("minimal");
}

// Gives null when none of the program's windows is active; the dialog then opens without a parent.
QWidget* dialogParent()
{
    return QApplication::activeWindow();
}

// Packs red into the lowest byte, the reverse of Qt's own QRgb order: red 255, green 128, blue 0
// becomes 0x0080FF. Alpha is dropped.
uint32_t toColorRef(const QColor& c)
{
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

// The inverse of toColorRef; bits above the lower 24 are ignored.
QColor fromColorRef(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

namespace vb {

QString AppTitle()
{
    const QString& t = appTitleStore();
    return t.isEmpty() ? QCoreApplication::applicationName() : t;
}

void SetAppTitle(const QString& title)
{
    appTitleStore() = title;
}

int MsgBox(const QString& prompt, int buttons, const QString& title)
{
    return platform::uiHandler().msgBox({prompt, buttons, title.isEmpty() ? AppTitle() : title});
}

// A cancelled box gives a null string. Since isEmpty() is also true for an empty text that was
// confirmed, a caller that must tell the two apart has to ask the handler itself, whose optional
// keeps them separate.
QString InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    const auto r = platform::uiHandler().inputBox({prompt, title.isEmpty() ? AppTitle() : title, defaultText});
    return r ? *r : QString();
}

void Beep()
{
    platform::uiHandler().beep();
}

} // namespace vb

namespace platform {

// The returned reference carries no ownership. A handler replaced during one of its own calls
// survives that call only while somebody holds the pointer setUiHandler handed back.
UiHandler& uiHandler()
{
    static GuiUiHandler gui;
    auto& h = handlerStore();
    return h ? *h : static_cast<UiHandler&>(gui);
}

// Passing null brings the GUI handler back. The previous handler goes to the caller, and dropping
// that result destroys it if nobody else shares it.
std::shared_ptr<UiHandler> setUiHandler(std::shared_ptr<UiHandler> handler)
{
    auto previous = std::move(handlerStore());
    handlerStore() = std::move(handler);
    return previous;
}

ScopedUiHandler::ScopedUiHandler(std::shared_ptr<UiHandler> handler)
    : previous_(setUiHandler(std::move(handler)))
{
}

// Puts back what was installed at construction, whatever is installed now. Nested scopes must
// therefore end in reverse order, or an outer handler is restored too early.
ScopedUiHandler::~ScopedUiHandler()
{
    setUiHandler(std::move(previous_));
}

int DefaultMsgBoxAnswer(int buttons)
{
    const std::vector<int> answers = answersOf(buttons);
    // Bits 8 and 9 hold the zero-based position of the default button. For 0x104, Yes/No with the
    // second button as default, the shift gives 1 and the answer is No. A position beyond the set,
    // such as 2 for Yes/No, falls back to the first answer.
    const size_t index = size_t((buttons >> 8) & 3);
    return index < answers.size() ? answers[index] : answers.front();
}

// Turns "JPEG (*.jpg)|*.jpg;*.jpeg|All|*.*" into "JPEG (*.jpg *.jpeg)" and "All (*)". Each
// description and pattern pair yields exactly one entry, even when its pattern part is empty,
// because fileDialog relies on positions here matching the caller's filter index. A last part
// without a partner is ignored.
QStringList QtNameFilters(const QString& filter)
{
    QStringList result;
    if (filter.isEmpty())
        return result;
    // Cuts a bracketed pattern list off the end of the description, since the real patterns are
    // appended in brackets below and would otherwise appear twice.
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        description.remove(trailingPatterns);
        description = description.trimmed();
        QStringList patterns;
        for (QString p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            p = p.trimmed();
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");  // Windows' "*.*" also takes names without a dot
            if (!p.isEmpty())
                patterns << p;
        }
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        const QString joined = patterns.join(QLatin1Char(' '));
        result << (description.isEmpty() ? joined : description + QStringLiteral(" (") + joined + QLatin1Char(')'));
    }
    return result;
}

namespace {

// The first concrete extension of a Qt name filter: "JPEG (*.jpg *.jpeg)"
// gives "jpg"; "すべて (*)" gives none.
QString firstExtension(const QString& nameFilter)
{
    // Wildcards, blanks and brackets end the extension, so a bare "*" or "*.*" yields no match and
    // the caller keeps its default extension.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([^\\s*?()\\[\\]]+)"));
    const QRegularExpressionMatch m = pattern.match(nameFilter);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The patterns of a Qt name filter: "JPEG (*.jpg *.jpeg)" gives both.
QStringList filterPatterns(const QString& nameFilter)
{
    static const QRegularExpression inBrackets(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const QRegularExpressionMatch m = inBrackets.match(nameFilter);
    // QtNameFilters writes an entry without a description as bare patterns with no brackets; the
    // whole string is then the pattern list.
    return (m.hasMatch() ? m.captured(1) : nameFilter).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// With a default extension, a name typed without one takes the extension of
// the file type chosen at the moment of saving (the default only where that
// type has none), so the name says what the file holds; so does a name whose
// extension is none of the dialog's types (a dot inside a name, "第2案.v2"),
// which the dialog's own types would never list. The suffix is set before the
// dialog checks for an existing file: the overwrite question asks about the
// name that is really written.
class FileDialog : public QFileDialog {
public:
    FileDialog(QWidget* parent, const QString& title, QString defaultExt)
        : QFileDialog(parent, title), defaultExt_(std::move(defaultExt))
    {
    }

    void accept() override
    {
        // The order matters: followFilter sets the suffix that keepToTheTypes appends, and both
        // must be done before the base class reads the name and asks about overwriting.
        followFilter();
        keepToTheTypes();
        QFileDialog::accept();
    }

    // Also called by fileDialog before the dialog is shown, so the suffix fits the initial file
    // type from the start. Without a default extension the dialog adds none.
    void followFilter()
    {
        if (defaultExt_.isEmpty())
            return;
        const QString ext = firstExtension(selectedNameFilter());
        setDefaultSuffix(ext.isEmpty() ? defaultExt_ : ext);
    }

private:
    void keepToTheTypes()
    {
        if (defaultExt_.isEmpty() || acceptMode() != AcceptSave)
            return;
        // Without a dot in the name, the default suffix has already been added in this list, so
        // such a name normally matches its type below and is left alone.
        const QStringList typed = selectedFiles();
        if (typed.size() != 1)
            return;
        const QFileInfo file(typed.front());
        if (file.fileName().isEmpty() || file.isDir())
            return;
        // All the dialog's types count, not just the chosen one: a name ending in .png stays as
        // typed while JPEG is selected, provided PNG is also listed. A "*" type matches everything
        // and so turns the correction off.
        for (const QString& type : nameFilters())
            if (QDir::match(filterPatterns(type), file.fileName()))
                return;
        // The name box, as typed: selectFile leaves a box that has the focus.
        auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString name = edit ? edit->text().trimmed() : QString();
        // The box may hold a folder in front of the name, hence the comparison by ending; if the
        // two disagree, nothing is changed. With the suffix "jpg", "第2案.v2" becomes "第2案.v2.jpg",
        // and "plan." becomes "plan.jpg" without a second dot.
        if (edit && name.endsWith(file.fileName()))
            edit->setText(name + (name.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) + defaultSuffix());
    }

    QString defaultExt_;
};

// The PDF printer asks where to write when its job starts, in the program's
// own dialog: the print dialog's output file line would be a second question
// whose answer is not used (and whose overwrite question would ask about a
// file that is not written). The line is taken out each time the dialog
// shows it: on showing and on a change of the printer chosen.
class NoOutputFile : public QObject {
public:
    // Being a child of the dialog, the object is deleted along with it, so the reference it keeps
    // stays valid and printDialog can create it with a plain new.
    explicit NoOutputFile(QPrintDialog& dialog) : QObject(&dialog), dialog_(dialog)
    {
        dialog.installEventFilter(this);
        if (auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers")))
            connect(printers, &QComboBox::currentIndexChanged, this, [this] { apply(); });
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == &dialog_ && e->type() == QEvent::Show)
            apply();
        // The show event is only observed; returning true here would keep it from the dialog.
        return QObject::eventFilter(watched, e);
    }

private:
    void apply()
    {
        // These are the object names of widgets inside Qt's own print dialog. A name that is not
        // found is skipped, so a dialog built differently simply keeps its line.
        for (const char* name : {"lOutput", "filename", "fileBrowser"})
            if (auto* w = dialog_.findChild<QWidget*>(QString::fromLatin1(name))) {
                // Disabled, the line is not checked (nor asked about) on OK.
                w->setEnabled(false);
                w->hide();
            }
    }

    QPrintDialog& dialog_;
};

} // namespace

// ---- GUI handler ----

int GuiUiHandler::msgBox(const MsgBoxRequest& req)
{
    if (!showHeadless && headless()) {
        qWarning("MsgBox without a display: %s", qPrintable(req.prompt));
        return DefaultMsgBoxAnswer(req.buttons);
    }
    QMessageBox box(dialogParent());
    box.setWindowTitle(req.title);
    QString text = req.prompt;
    // Pairs go first: replacing single carriage returns before them would turn each "\r\n" into
    // two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(text);
    // The icon is a number in bits 4 to 6, not a set of flags. Exclamation is 0x30, which contains
    // the bits of both Critical (0x10) and Question (0x20), so it has to be compared as a whole.
    switch (req.buttons & 0x70) {
    case vb::vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vb::vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vb::vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vb::vbInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    const std::vector<int> answers = answersOf(req.buttons);
    // Pairs each button with its answer, because the box arranges buttons by role and platform
    // style, not in the order they were added.
    std::vector<std::pair<QAbstractButton*, int>> made;
    for (int a : answers) {
        QString label;
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        switch (a) {
        case vb::vbOK: label = QStringLiteral("OK"); break;
        case vb::vbCancel: label = QStringLiteral("キャンセル"); role = QMessageBox::RejectRole; break;
        case vb::vbAbort: label = QStringLiteral("中止"); role = QMessageBox::RejectRole; break;
        case vb::vbRetry: label = QStringLiteral("再試行"); break;
        case vb::vbIgnore: label = QStringLiteral("無視"); break;
        case vb::vbYes: label = QStringLiteral("はい"); role = QMessageBox::YesRole; break;
        case vb::vbNo: label = QStringLiteral("いいえ"); role = QMessageBox::NoRole; break;
        }
        made.emplace_back(box.addButton(label, role), a);
    }
    const int def = DefaultMsgBoxAnswer(req.buttons);
    const int escape = escapeAnswer(req.buttons);
    for (auto& [button, answer] : made) {
        if (answer == def)
            box.setDefaultButton(static_cast<QPushButton*>(button));
        if (answer == escape)
            box.setEscapeButton(button);
    }
    // With buttons of our own, the value of exec() is no answer code, so the clicked button is
    // looked up among the pairs instead.
    box.exec();
    for (auto& [button, answer] : made)
        if (box.clickedButton() == button)
            return answer;
    // Reached when the box ended without one of our buttons being recorded as clicked.
    return escape;
}

std::optional<QString> GuiUiHandler::inputBox(const InputBoxRequest& req)
{
    if (!showHeadless && headless()) {
        qWarning("InputBox without a display: %s", qPrintable(req.prompt));
        // Cancelled, not an empty text: req.defaultText is not taken as an answer when nobody can
        // confirm it.
        return std::nullopt;
    }
    QInputDialog dlg(dialogParent());
    dlg.setWindowTitle(req.title);
    dlg.setLabelText(req.prompt);
    dlg.setTextValue(req.defaultText);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("キャンセル"));
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

FileDialogResult GuiUiHandler::fileDialog(const FileDialogRequest& req)
{
    FileDialogResult result;
    if (!showHeadless && headless()) {
        qWarning("File dialog without a display: %s", qPrintable(req.title));
        return result;
    }
    FileDialog dlg(dialogParent(), req.title, req.defaultExt);
    const QStringList filters = QtNameFilters(req.filter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // The request counts file types from 1 and the list from 0. With three types, 0 and 1 both
        // select the first, and 9 is held to the third.
        const int index = std::clamp(req.filterIndex, 1, int(filters.size())) - 1;
        dlg.selectNameFilter(filters[index]);
    }
    // An explicit start folder wins; otherwise the folder of the proposed file is used. Only the
    // bare name is then selected, so the proposal never overrides initDir.
    QString dir = req.initDir;
    if (dir.isEmpty() && !req.fileName.isEmpty())
        dir = QFileInfo(req.fileName).absolutePath();
    if (!dir.isEmpty())
        dlg.setDirectory(dir);
    if (!req.fileName.isEmpty())
        dlg.selectFile(QFileInfo(req.fileName).fileName());
    // Has to follow selectNameFilter, as the suffix is derived from the selected type.
    dlg.followFilter();
    if (req.save) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        // Qt asks before overwriting by default, while here the caller has to request it through
        // the flag.
        if (!(req.flags & OFN_OVERWRITEPROMPT))
            dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode((req.flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                                                           : QFileDialog::ExistingFile);
    }
    dlg.setLabelText(QFileDialog::Accept, req.save ? QStringLiteral("保存") : QStringLiteral("開く"));
    dlg.setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return result;
    result.accepted = true;
    result.fileNames = dlg.selectedFiles();
    result.fileName = result.fileNames.front();
    // Back to counting from 1. Without any filters, or when the chosen one is not in the list, the
    // answer is 1; of two identical entries the first is reported.
    const qsizetype index = filters.indexOf(dlg.selectedNameFilter());
    result.filterIndex = index >= 0 ? int(index) + 1 : 1;
    return result;
}

namespace {
FontFamilyLookup& fontFamilyLookup()
{
    // Stays null until setFontDialogFamilyLookup is called; fontDialog then uses the requested
    // name unchanged.
    static FontFamilyLookup lookup = nullptr;
    return lookup;
}
} // namespace

void setFontDialogFamilyLookup(FontFamilyLookup lookup)
{
    fontFamilyLookup() = lookup;
}

FontDialogResult GuiUiHandler::fontDialog(const FontDialogRequest& req)
{
    FontDialogResult result;
    if (!showHeadless && headless()) {
        qWarning("Font dialog without a display");
        return result;
    }
    // A Windows face name is listed under its substitute's name, in the
    // user's language: the dialog starts on that family, not on the first.
    const QString listed = fontFamilyLookup() ? fontFamilyLookup()(req.fontName) : QString();
    QFont initial(listed.isEmpty() ? req.fontName : listed);
    // A size of zero or less means unspecified and leaves QFont's default in place.
    if (req.fontSize > 0)
        initial.setPointSizeF(req.fontSize);
    initial.setBold(req.bold);
    initial.setItalic(req.italic);
    initial.setUnderline(req.underline);
    initial.setStrikeOut(req.strikethru);
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, dialogParent(), req.title);
    if (!ok)
        return result;
    result.accepted = true;
    result.fontName = f.family();
    // The face it opened on keeps the name it was given ("ＭＳ Ｐゴシック").
    if (!listed.isEmpty() && f.family() == listed)
        result.fontName = req.fontName;
    result.fontSize = f.pointSizeF();
    result.bold = f.bold();
    result.italic = f.italic();
    result.underline = f.underline();
    result.strikethru = f.strikeOut();
    // The font dialog offers no colour choice, so the requested colour is passed back and
    // CommonDialog::ShowFont does not lose it.
    result.color = req.color;
    return result;
}

ColorDialogResult GuiUiHandler::colorDialog(const ColorDialogRequest& req)
{
    ColorDialogResult result;
    if (!showHeadless && headless()) {
        qWarning("Colour dialog without a display");
        return result;
    }
    const QColor c = QColorDialog::getColor(fromColorRef(req.color), dialogParent(), req.title);
    if (!c.isValid())
        return result;
    result.accepted = true;
    result.color = toColorRef(c);
    return result;
}

FolderDialogResult GuiUiHandler::folderDialog(const FolderDialogRequest& req)
{
    FolderDialogResult result;
    if (!showHeadless && headless()) {
        qWarning("Folder dialog without a display");
        return result;
    }
    const QString path = QFileDialog::getExistingDirectory(dialogParent(), req.title, req.initDir);
    if (path.isEmpty())
        return result;
    result.accepted = true;
    result.path = path;
    return result;
}

PrintDialogResult GuiUiHandler::printDialog(const PrintDialogRequest& req)
{
    PrintDialogResult result;
    // Tested before the display check, so a request without a printer counts as cancelled on all
    // platforms, and silently.
    if (!req.printer)
        return result;
    if (!showHeadless && headless()) {
        qWarning("Print dialog without a display");
        return result;
    }
    // Page setup writes its choices straight into the printer; only accepted is filled in, and the
    // page fields keep their defaults.
    if (req.pageSetup) {
        QPageSetupDialog dlg(req.printer, dialogParent());
        result.accepted = dlg.exec() == QDialog::Accepted;
        return result;
    }
    QPrintDialog dlg(req.printer, dialogParent());
    new NoOutputFile(dlg);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dlg.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    // The limits go in before the range, because setFromTo chooses limits of its own when none are
    // set.
    dlg.setMinMax(req.minPage, req.maxPage);
    dlg.setFromTo(req.fromPage, req.toPage);
    dlg.setPrintRange(req.allPages ? QAbstractPrintDialog::AllPages : QAbstractPrintDialog::PageRange);
    if (dlg.exec() != QDialog::Accepted)
        return result;
    result.accepted = true;
    result.pageRange = dlg.printRange() == QAbstractPrintDialog::PageRange;
    result.fromPage = dlg.fromPage();
    result.toPage = dlg.toPage();
    return result;
}

void GuiUiHandler::beep()
{
    QApplication::beep();
}

// ---- recording handler ----

namespace {
// Takes answers in the order they were queued. An exhausted queue is no error: the fallback is
// returned for all further calls. The value is moved out first, since pop_front destroys the
// element.
template <typename T>
T takeOr(std::deque<T>& queue, T fallback)
{
    if (queue.empty())
        return fallback;
    T v = std::move(queue.front());
    queue.pop_front();
    return v;
}
} // namespace

int RecordingUiHandler::msgBox(const MsgBoxRequest& req)
{
    Call c{Kind::MsgBox, {}, {}, {}, {}, {}, {}, {}};
    c.msgBox = req;
    // The call is noted before an answer is taken, so calls lists requests in the order they
    // arrived, across all kinds.
    calls.push_back(std::move(c));
    // An unscripted box answers as the GUI handler does without a display: with its default
    // button.
    return takeOr(msgBoxAnswers, DefaultMsgBoxAnswer(req.buttons));
}

std::optional<QString> RecordingUiHandler::inputBox(const InputBoxRequest& req)
{
    Call c{Kind::InputBox, {}, {}, {}, {}, {}, {}, {}};
    c.inputBox = req;
    calls.push_back(std::move(c));
    return takeOr(inputAnswers, std::optional<QString>());
}

FileDialogResult RecordingUiHandler::fileDialog(const FileDialogRequest& req)
{
    Call c{Kind::FileDialog, {}, {}, {}, {}, {}, {}, {}};
    c.fileDialog = req;
    calls.push_back(std::move(c));
    FileDialogResult r = takeOr(fileAnswers, FileDialogResult());
    // Scripted answers may fill in just one of the two fields. A single name becomes a list of
    // one, and a list supplies its first entry as the name, as in a result of the real dialog.
    if (r.accepted && r.fileNames.isEmpty() && !r.fileName.isEmpty())
        r.fileNames << r.fileName;
    if (r.accepted && r.fileName.isEmpty() && !r.fileNames.isEmpty())
        r.fileName = r.fileNames.front();
    return r;
}

FontDialogResult RecordingUiHandler::fontDialog(const FontDialogRequest& req)
{
    Call c{Kind::FontDialog, {}, {}, {}, {}, {}, {}, {}};
    c.fontDialog = req;
    calls.push_back(std::move(c));
    return takeOr(fontAnswers, FontDialogResult());
}

ColorDialogResult RecordingUiHandler::colorDialog(const ColorDialogRequest& req)
{
    Call c{Kind::ColorDialog, {}, {}, {}, {}, {}, {}, {}};
    c.colorDialog = req;
    calls.push_back(std::move(c));
    return takeOr(colorAnswers, ColorDialogResult());
}

FolderDialogResult RecordingUiHandler::folderDialog(const FolderDialogRequest& req)
{
    Call c{Kind::FolderDialog, {}, {}, {}, {}, {}, {}, {}};
    c.folderDialog = req;
    calls.push_back(std::move(c));
    return takeOr(folderAnswers, FolderDialogResult());
}

PrintDialogResult RecordingUiHandler::printDialog(const PrintDialogRequest& req)
{
    Call c{Kind::PrintDialog, {}, {}, {}, {}, {}, {}, {}};
    c.printDialog = req;
    calls.push_back(std::move(c));
    // The apply callback lets a script change the printer as a user would in the real dialog. It
    // is run only for an accepted answer and when the request carries a printer.
    PrintAnswer a = takeOr(printAnswers, PrintAnswer());
    if (a.result.accepted && a.apply && req.printer)
        a.apply(*req.printer);
    return a.result;
}

void RecordingUiHandler::beep()
{
    calls.push_back(Call{Kind::Beep, {}, {}, {}, {}, {}, {}, {}});
}

int RecordingUiHandler::count(Kind kind) const
{
    return int(std::count_if(calls.begin(), calls.end(), [kind](const Call& c) { return c.kind == kind; }));
}

QStringList RecordingUiHandler::msgBoxPrompts() const
{
    QStringList out;
    for (const Call& c : calls)
        if (c.kind == Kind::MsgBox)
            out << c.msgBox.prompt;
    return out;
}

// ---- common dialog control ----

bool CommonDialog::cancelled()
{
    if (CancelError)
        throw vb::RuntimeError(vb::ErrCancel);
    return false;
}

bool CommonDialog::showFile(bool save)
{
    FileDialogRequest req;
    req.save = save;
    req.title = DialogTitle;
    req.filter = Filter;
    req.filterIndex = FilterIndex;
    req.initDir = InitDir;
    req.fileName = FileName;
    req.defaultExt = DefaultExt;
    req.flags = Flags;
    const FileDialogResult r = uiHandler().fileDialog(req);
    // Leaves before any property is written, so after a cancel FileName, FilterIndex and the rest
    // still hold what they held before.
    if (!r.accepted)
        return cancelled();
    FileName = r.fileName;
    // After an accepted dialog the list has at least one entry, even if a handler filled in the
    // single name alone.
    FileNames = r.fileNames.isEmpty() ? QStringList{r.fileName} : r.fileNames;
    FileTitle = QFileInfo(r.fileName).fileName();
    // The chosen type is kept, so the next Show call on this object starts with it.
    FilterIndex = r.filterIndex;
    return true;
}

bool CommonDialog::ShowOpen()
{
    return showFile(false);
}

bool CommonDialog::ShowSave()
{
    return showFile(true);
}

bool CommonDialog::ShowFont()
{
    FontDialogRequest req;
    req.title = DialogTitle;
    req.fontName = FontName;
    req.fontSize = FontSize;
    req.bold = FontBold;
    req.italic = FontItalic;
    req.underline = FontUnderline;
    req.strikethru = FontStrikethru;
    req.color = Color;
    req.flags = Flags;
    // All font properties travel both ways: they preset the dialog and are overwritten together,
    // but only once it was accepted.
    const FontDialogResult r = uiHandler().fontDialog(req);
    if (!r.accepted)
        return cancelled();
    FontName = r.fontName;
    FontSize = r.fontSize;
    FontBold = r.bold;
    FontItalic = r.italic;
    FontUnderline = r.underline;
    FontStrikethru = r.strikethru;
    Color = r.color;
    return true;
}

bool CommonDialog::ShowColor()
{
    const ColorDialogResult r = uiHandler().colorDialog({DialogTitle, Color, Flags});
    if (!r.accepted)
        return cancelled();
    Color = r.color;
    return true;
}

QString BrowseForFolder(const QString& title, const QString& initDir)
{
    const FolderDialogResult r = uiHandler().folderDialog({title, initDir});
    // Cancelling is reported as a null string and never thrown; CancelError belongs to
    // CommonDialog and has no effect here.
    return r.accepted ? r.path : QString();
}

} // namespace platform
