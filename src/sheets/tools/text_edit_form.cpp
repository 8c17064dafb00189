/*
 * Builds a text-editing dialog whose working state is the text box plus EditFont, EditColor and
 * EditAlign. The Set methods fill that state, the buttons and lists change it, and the Get methods
 * copy it out after the dialog has hidden itself. A Setup call then decides what the insert list
 * offers: numbered field codes, or plain values when ValueMode is set. OnFormLoad clears that mode
 * and hides the list, so a Setup call made before the load would lose its effect. SetupDatabase
 * has to succeed before SetupListFromDatabase can find a table.
 */
#include "sheets/tools/text_edit_form.h"

#include <algorithm>

#include <QApplication>
#include <QPlainTextEdit>
#include <QStyle>

#include "platform/io/textfile.h"
#include "platform/sys/database.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "sheets/tools/owner_window.h"

namespace {

// These are system colour codes with the top bit set, not plain red-green-blue values, so they go
// through vb::toQColor before a control gets them.
constexpr uint32_t kGrayText = 0x80000011;
constexpr uint32_t kWindowBackground = 0x80000005;
// Font dialog: screen and printer fonts, effects, WYSIWYG, scalable only.
constexpr uint32_t kFontDialogFlags = 0x28103;

// The company and project fields of the insert list and the numbers of
// the values their codes stand for.
struct Field {
    // The number is what goes into the text code, and it is independent of the row: the second
    // row, 郵便番号, carries 9.
    const char16_t* caption;
    int number;
};
constexpr Field kFields[] = {
    {u"会社名", 0},     {u"郵便番号", 9},   {u"会社住所", 1}, {u"会社住所１", 2}, {u"会社ＴＥＬ", 4},
    {u"会社ＦＡＸ", 5}, {u"工事名称", 6},   {u"建築場所", 7}, {u"日付", 8},
};

// Line feeds alone become CR LF, as the text box keeps its lines.
QString withCrLf(QString text)
{
    // Text that already holds a carriage return is left alone, since replacing its line feeds
    // would turn CR LF into CR CR LF. "a\nb" becomes "a\r\nb"; text without line breaks passes
    // through unchanged.
    if (!text.contains(QLatin1Char('\r')) && text.contains(QLatin1Char('\n')))
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

// Raised on each attempt to open a database, failed ones included, so two connections never ask
// for the same name: the first ends in 1, the next in 2.
int connectionSerial = 0;

} // namespace

TextEditForm::TextEditForm()
{
    setCaption(QStringLiteral("文字"));
    setWindowFlag(Qt::Tool);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    // This font holds until SetFont, SetFontObj or the font dialog replaces it.
    EditFont.Name = QStringLiteral("ＭＳ ゴシック");
    EditFont.Size = 12;

    // The pictures get their keys here first, because the toolbar buttons below refer to them by
    // key.
    ImageList1 = new platform::ImageList(this);
    QStyle* style = QApplication::style();
    ImageList1->Add(style->standardIcon(QStyle::SP_DialogOpenButton).pixmap(16, 16), QStringLiteral("kOpen"));
    ImageList1->Add(style->standardIcon(QStyle::SP_FileLinkIcon).pixmap(16, 16), QStringLiteral("kLink"));
    ImageList1->Add(style->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(16, 16), QStringLiteral("kFont"));

    Toolbar1 = new platform::Toolbar(this);
    Toolbar1->setImageList(ImageList1);
    Toolbar1->setAlign(platform::vbAlignTop);
    platform::ToolbarButton& open = Toolbar1->AddButton(QStringLiteral("kOpen"));
    open.setToolTipText(QStringLiteral("ファイルから"));
    open.setImage(QStringLiteral("kOpen"));
    // This button has an empty key on purpose of the handler: OnToolbar1ButtonClick takes a click
    // with an empty key as the panel toggle. Giving it a key means changing that test too.
    platform::ToolbarButton& link = Toolbar1->AddButton(QString(), QStringLiteral("リンク文字"), platform::tbrCheck);
    link.setImage(QStringLiteral("kLink"));
    Toolbar1->AddButton(QString(), QString(), platform::tbrSeparator);
    platform::ToolbarButton& prop = Toolbar1->AddButton(QStringLiteral("kProp"));
    prop.setToolTipText(QStringLiteral("文字属性設定"));
    prop.setImage(QStringLiteral("kFont"));
    Toolbar1->ButtonClick = [this](platform::ToolbarButton& b) { OnToolbar1ButtonClick(b); };
    // At least the design's height, and as high as its buttons need: the
    // link button shows its caption under its picture.
    Toolbar1->setHeight(std::max(420, Toolbar1->Height()));

    // The position given here is provisional; LayoutControls moves the list behind the last
    // toolbar button once the button widths are known.
    Combo1 = new platform::ComboBox(Toolbar1, platform::vbComboDropdownList);
    Combo1->Move(720, 30, 6750, 315);
    Combo1->Click = [this] { OnCombo1Click(); };
    Check1 = new platform::CheckBox(Toolbar1, QStringLiteral("背景透明"));
    Check1->setVisible(false);

    Text1 = new platform::TextBox(this, true);
    Text1->setFontName(QStringLiteral("ＭＳ Ｐゴシック"));
    Text1->setFontSize(9.75);

    SSPanel1 = new platform::SSPanel(this);
    SSPanel1->setVisible(false);
    Frame1 = new platform::Frame(SSPanel1, QStringLiteral("種類"));
    Frame1->Move(60, 60, 1500, 900);
    auto* company = new platform::OptionButton(Frame1, QStringLiteral("会社情報"));
    company->Move(120, 240, 1260, 255);
    company->Tag = QStringLiteral("company");
    Option1.add(0, company);
    auto* area = new platform::OptionButton(Frame1, QStringLiteral("面積"));
    area->Move(120, 540, 1260, 255);
    area->Tag = QStringLiteral("menseki");
    Option1.add(1, area);
    // One category has to be checked from the start, because SetupList takes its choice from the
    // checked button's Tag and fills nothing without one.
    company->setChecked(true);
    List1 = new platform::ListBox(SSPanel1);
    List1->Move(1620, 60, 3000, 2400);
    Label1 = new platform::Label(SSPanel1);
    Label1->Move(60, 2520, 4560, 255);

    SSPanel2 = new platform::SSPanel(this);
    SSPanel2->setAlign(platform::vbAlignBottom);
    SSPanel2->setHeight(465);
    // The hook is set while the array is still empty, before the two buttons are added. The index
    // it passes on decides the result: 0 confirms, 1 cancels.
    Command1.onEach([this](int i, platform::CommandButton& b) { b.Click = [this, i] { OnCommand1Click(i); }; });
    auto* ok = new platform::CommandButton(SSPanel2, QStringLiteral("ＯＫ"));
    ok->Move(0, 60, 1305, 375);
    Command1.add(0, ok);
    auto* cancel = new platform::CommandButton(SSPanel2, QStringLiteral("ｷｬﾝｾﾙ"));
    cancel->Move(0, 60, 1305, 375);
    cancel->setCancel(true);
    Command1.add(1, cancel);

    // At 15 twips to the pixel this is 537 by 336 pixels.
    resize(platform::twipsToPixels(8055), platform::twipsToPixels(5040));
}

TextEditForm::~TextEditForm() = default;

void TextEditForm::OnFormLoad()
{
    SheetDialogs::CentreOnOwner(*this);
    // Cleared on load so that closing the window without a button counts as not confirmed.
    Confirmed = false;
    ValueMode = false;
    Combo1->setVisible(false);
    LayoutControls();
}

void TextEditForm::OnFormActivate() { Text1->SetFocus(); }

void TextEditForm::OnFormResize() { LayoutControls(); }

// Places the bars first, then gives the space between them to whichever of text box and insert
// panel is showing. The hidden one keeps its old size until the toolbar toggle shows it and calls
// this again.
void TextEditForm::LayoutControls()
{
    // Has to come first: the heights of the toolbar and the bottom panel are read right after it.
    arrangeAligned();
    const int top = Toolbar1->Height();
    // A window too low for both bars gives zero or less here, and the middle control then keeps
    // its last size.
    const int height = ScaleHeight() - (top + SSPanel2->Height());
    QWidget* shown = PanelShown ? static_cast<QWidget*>(SSPanel1) : static_cast<QWidget*>(Text1);
    if (height > 0)
        dynamic_cast<platform::Control*>(shown)->Move(0, top, ScaleWidth(), height);
    // The insert list sits behind the last button, whose width follows its
    // caption and the style.
    if (QWidget* last = Toolbar1->Buttons(Toolbar1->ButtonCount()).widget()) {
        // The button's geometry is in pixels while Move takes twips. At 15 twips to the pixel a
        // right edge at 100 gives 108 pixels, so left is 1620; in a form 8055 wide the list
        // becomes 8055 - 1620 - 120 = 6315 wide, and never narrower than 1200.
        const int left = platform::pixelsToTwips(last->geometry().right() + 8);
        Combo1->Move(left, 30, std::max(1200, ScaleWidth() - left - 120), 315);
    }
    // The buttons sit 100 twips either side of the middle. With a width of 8055 and buttons of
    // 1305, half is 4027, ＯＫ starts at 2622 and ｷｬﾝｾﾙ at 4127.
    const int half = ScaleWidth() / 2;
    Command1(0).Move(half - (Command1(0).Width() + 100), 60);
    Command1(1).Move(half + 100, 60);
}

QString TextEditForm::GetString() const { return Text1->Text(); }

void TextEditForm::SetString(const QString& s)
{
    Text1->setText(s);
    Text1->setSelStart(0);
    // The length comes from the box and not from s, so the selection covers what the box really
    // holds.
    Text1->setSelLength(int(Text1->Text().size()));
}

void TextEditForm::SetFont(int32_t textIndex, int32_t colour, float scale)
{
    CADModule::GetTextElementFont(textIndex, EditFont, scale);
    EditColor = colour;
    ApplyFont();
}

// Six font attributes are copied one by one here, in GetFontObj and in ChooseFont, and shown by
// ApplyFont. A new attribute has to be added in all four places or it gets lost on the way.
void TextEditForm::SetFontObj(const CADModule::CadFont& font, int32_t colour)
{
    EditFont.Name = font.Name;
    EditFont.Size = font.Size;
    EditFont.Bold = font.Bold;
    EditFont.Italic = font.Italic;
    EditFont.Strikethrough = font.Strikethrough;
    EditFont.Underline = font.Underline;
    EditColor = colour;
    ApplyFont();
}

void TextEditForm::GetFontObj(CADModule::CadFont& font, int32_t& colour) const
{
    font.Name = EditFont.Name;
    font.Size = EditFont.Size;
    font.Bold = EditFont.Bold;
    font.Italic = EditFont.Italic;
    font.Strikethrough = EditFont.Strikethrough;
    font.Underline = EditFont.Underline;
    colour = EditColor;
}

// Const for the form, yet it writes to the shared text records. Colour and alignment go in only if
// the record exists and its index lies below the used count.
void TextEditForm::GetFontInfo(int32_t textIndex) const
{
    CADModule::SetTextElementFont(EditFont, textIndex);
    if (CADModule::CadTextRec* t = CADModule::gCadText.find(textIndex);
        t && textIndex < CADModule::gCadTextHead.Count) {
        t->Color = EditColor;
        t->Align = EditAlign;
    }
}

void TextEditForm::ApplyFont()
{
    Text1->setFontName(EditFont.Name);
    Text1->setFontSize(EditFont.Size);
    Text1->setFontBold(EditFont.Bold);
    Text1->setFontItalic(EditFont.Italic);
    Text1->setFontUnderline(EditFont.Underline);
    if (QPlainTextEdit* edit = Text1->plainTextEdit()) {
        // Strikeout is set through the inner editor's QFont. It is done after the other attributes
        // so that the font read back here already includes them.
        QFont f = edit->font();
        f.setStrikeOut(EditFont.Strikethrough);
        edit->setFont(f);
    }
    Text1->setForeColor(vb::toQColor(uint32_t(EditColor)));
}

void TextEditForm::OnToolbar1ButtonClick(platform::ToolbarButton& button)
{
    const QString key = button.Key();
    if (key == QLatin1String("kOpen")) {
        OpenTextFile();
    } else if (key == QLatin1String("kProp")) {
        ChooseFont();
    } else if (key.isEmpty()) {
        // PanelShown must be up to date before LayoutControls runs, since that picks the control
        // to size by it.
        PanelShown = button.Value() == platform::tbrPressed;
        Text1->setVisible(!PanelShown);
        SSPanel1->setVisible(PanelShown);
        LayoutControls();
    }
}

// "ファイルから": the text of the chosen file in place of the selection.
void TextEditForm::OpenTextFile()
{
    platform::CommonDialog dialog;
    // Makes a cancelled dialog raise an error, which leaves through the catch below and so skips
    // the reading.
    dialog.CancelError = true;
    dialog.Filter = QStringLiteral("テキスト (*.txt)|*.txt|全てのファイル (*.*)|*.*");
    dialog.Flags = platform::OFN_HIDEREADONLY;
    try {
        dialog.ShowOpen();
        platform::TextReader in = platform::TextReader::openFile(dialog.FileName);
        QStringList lines;
        QString line;
        while (in.readLine(line))
            lines << line;
        // The selection is replaced after the whole file has been read, so an error halfway leaves
        // the text as it was. The lines are joined, not terminated: "a" and "b" give "a\r\nb" with
        // no break at the end.
        Text1->setSelText(lines.join(QStringLiteral("\r\n")));
    } catch (const vb::RuntimeError& e) {
        // 32755 is the common dialog's code for Cancel and stays silent; other errors are shown.
        if (e.number() != 32755)
            vb::MsgBox(e.description(), vb::vbCritical);
    }
}

void TextEditForm::ChooseFont()
{
    platform::CommonDialog dialog;
    dialog.FontName = EditFont.Name;
    dialog.FontBold = EditFont.Bold;
    dialog.FontItalic = EditFont.Italic;
    dialog.FontSize = EditFont.Size;
    dialog.FontStrikethru = EditFont.Strikethrough;
    dialog.FontUnderline = EditFont.Underline;
    dialog.Color = uint32_t(EditColor);
    dialog.Flags = kFontDialogFlags;
    // Cancelling leaves the font and colour untouched, as nothing is copied back before this
    // point.
    if (!dialog.ShowFont())
        return;
    EditFont.Bold = dialog.FontBold;
    EditFont.Italic = dialog.FontItalic;
    EditFont.Name = dialog.FontName;
    EditFont.Size = dialog.FontSize;
    EditFont.Strikethrough = dialog.FontStrikethru;
    EditFont.Underline = dialog.FontUnderline;
    // Keeps the three colour bytes and drops the top one.
    EditColor = int32_t(dialog.Color & 0xFFFFFF);
    // The hidden text box keeps its look until it comes back; the results
    // carry the new font either way.
    if (Text1->Visible()) {
        ApplyFont();
        Text1->update();
    }
}

void TextEditForm::OnCommand1Click(int index)
{
    Confirmed = index == 0;
    // The form is hidden rather than destroyed, so the caller can still ask OK and fetch the
    // results.
    hide();
}

// Inserts the chosen entry in place of the selection. A plain value is followed by selecting
// everything, so the next choice replaces it; a field code is not, so several codes can be put in
// one after another.
void TextEditForm::OnCombo1Click()
{
    const int i = Combo1->ListIndex();
    if (i < 0)
        return;
    if (ValueMode) {
        Text1->setSelText(withCrLf(Combo1->List(i)));
        Text1->setSelStart(0);
        Text1->setSelLength(int(Text1->Text().size()));
    } else {
        Text1->setSelText(QStringLiteral("??c%1;").arg(Combo1->ItemData(i)));
    }
}

void TextEditForm::SetupListForMente()
{
    // The entries are appended, and NewIndex ties each number to the row just added.
    for (const Field& f : kFields) {
        Combo1->AddItem(QString::fromUtf16(f.caption));
        Combo1->setItemData(Combo1->NewIndex(), f.number);
    }
    // The list is offered as soon as it holds something to insert.
    Combo1->setVisible(Combo1->ListCount() > 0);
}

void TextEditForm::SetupList()
{
    QString tag;
    for (int i = 0; i <= 1; ++i)
        if (Option1(i).Value())
            tag = Option1(i).Tag;
    struct Item {
        const char16_t* text;
        const char* key;
    };
    static const Item company[] = {{u"会社名", "CompanyName"},
                                   {u"住所１", "CompanyAdd"},
                                   {u"住所２", "CompanyAdd1"},
                                   {u"TEL/FAX", "CompanyTEL"}};
    static const Item areas[] = {{u"敷地面積", ""},   {u"延床面積", ""},     {u"建築面積", ""},
                                 {u"１階床面積", ""}, {u"２階床面積", ""},   {u"３階床面積", ""},
                                 {u"ベランダ面積", ""}, {u"吹抜面積", ""},   {u"ポーチ面積", ""}};
    // Replaces the list's contents. The caption is what shows, while the key travels with its row
    // under Qt::UserRole + 1.
    auto fill = [this](const Item* items, std::size_t n) {
        List1->Clear();
        for (std::size_t k = 0; k < n; ++k) {
            List1->AddItem(QString::fromUtf16(items[k].text));
            List1->item(List1->NewIndex())->setData(Qt::UserRole + 1, QString::fromLatin1(items[k].key));
        }
    };
    if (tag == QLatin1String("company"))
        fill(company, std::size(company));
    else if (tag == QLatin1String("menseki"))
        fill(areas, std::size(areas));
}

void TextEditForm::SetupListFromFile(const QString& path)
{
    try {
        platform::TextReader in = platform::TextReader::openFile(path);
        QString line;
        while (in.readLine(line))
            List1->AddItem(line);
    } catch (const vb::RuntimeError&) {
        // A file that cannot be read adds nothing.
    }
    // Set whether or not the file could be read; from then on OnCombo1Click inserts entries as
    // plain text instead of field codes.
    ValueMode = true;
}

void TextEditForm::SetupDatabase(const QString& path)
{
    // Asking again for the database already open keeps the connection.
    if (Db && path == DbName)
        return;
    // Opened in a local first: if it fails, the exception leaves the previous database and its
    // name in place.
    auto db = std::make_unique<platform::Database>();
    if (!db->open(path, QStringLiteral("vozur-text-edit-%1").arg(++connectionSerial),
                  platform::Database::OpenMode::ReadOnly))
        throw vb::RuntimeError(vb::ErrPathFileAccess, db->lastError());
    Db = std::move(db);
    DbName = path;
}

void TextEditForm::SetupListFromDatabase(const QString& table)
{
    // The list is emptied and greyed before anything can fail, so each early return below leaves a
    // disabled, empty list.
    Combo1->Clear();
    Combo1->setBackColor(vb::toQColor(kGrayText));
    Combo1->setEnabled(false);
    // Only a table the database lists is read; its name goes in quoted.
    if (!Db || !Db->hasTable(table))
        return;
    const platform::QueryResult r =
        Db->exec(QStringLiteral("SELECT * FROM %1;").arg(platform::QuoteIdentifier(table)));
    const int column = r.columnIndex(QStringLiteral("値"));
    if (!r.ok || column < 0 || r.rows.empty())
        return;
    ValueMode = true;
    Combo1->setEnabled(true);
    Combo1->setBackColor(vb::toQColor(kWindowBackground));
    for (const QVariantList& row : r.rows) {
        const QString value = row.value(column).toString();
        Combo1->AddItem(value);
        // Preselects the value equal to the current text, so SetString has to come before this
        // call. With duplicate values the last equal row ends up selected.
        if (value == Text1->Text())
            Combo1->setListIndex(Combo1->NewIndex());
    }
    Combo1->setVisible(true);
}

// The box means "transparent", hence the inversion: unticked gives true.
bool TextEditForm::IsBackWhite() const { return Check1->Value() != platform::vbChecked; }
