/*
 * Builds and runs a small modal dialog that lets the user choose a font name and size. Loading
 * clears the result and fills the font list; SetFontStyle then selects the caller's font in it.
 * Edits of the size go through ConfirmField, which enables the confirming button only for a
 * convertible number. The buttons merely hide the form, so the getters can still read the controls
 * afterwards.
 */
#include "print/preview/preview_set_form.h"

#include "platform/draw/fonts.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

PreviewSetForm::PreviewSetForm()
{
    setCaption(QStringLiteral("Form1"));
    setBorderStyle(platform::vbFixedDialog);
    resize(platform::twipsToPixels(5415), platform::twipsToPixels(1590));

    Label1 = new platform::Label(this, QStringLiteral("ﾌｫﾝﾄ名："));
    Label1->setAlignment(platform::vbRightJustify);
    Label1->Move(255, 105, 765, 255);
    Combo1 = new platform::ComboBox(this, platform::vbComboDropdownList);
    Combo1->Move(1080, 60, 2055, 300);
    Label2 = new platform::Label(this, QStringLiteral("ｻｲｽﾞ："));
    Label2->setAlignment(platform::vbRightJustify);
    Label2->Move(3405, 90, 615, 255);
    Combo2 = new platform::ComboBox(this, platform::vbComboDropdown);
    Combo2->Move(4080, 60, 945, 300);
    for (const char* s : {"8", "9", "10", "11", "12", "14", "16", "18", "24"})
        Combo2->AddItem(QString::fromLatin1(s));
    // The change handlers are attached at the end of the constructor, once the buttons that
    // ConfirmField uses exist.
    Combo2->setText(QStringLiteral("Combo2"));
    Text1 = new platform::TextBox(this, true);
    Text1->Move(105, 480, 5220, 600);
    Text1->setText(QStringLiteral("Text1"));

    SSCommand1.onEach([this](int i, platform::SSCommand& b) { b.Click = [this, i] { OnSSCommand1Click(i); }; });
    const char16_t* captions[] = {u"設定", u"ｷｬﾝｾﾙ"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new platform::SSCommand(this, QString::fromUtf16(captions[i]));
        b->setFontName(QStringLiteral("ＭＳ Ｐゴシック"));
        b->Move(i == 0 ? 3105 : 4290, 1185, 1035, 330);
        SSCommand1.add(i, b);
    }
    Combo2->Change = [this] { ConfirmField(); };
    Combo2->Click = [this] { ConfirmField(); };
}

void PreviewSetForm::OnFormLoad()
{
    centerOnScreen();
    ok_ = 0;
    InitFontList();
}

// Clears first, so a repeated call does not double the entries.
void PreviewSetForm::InitFontList()
{
    Combo1->Clear();
    for (const QString& face : platform::InstalledFontFaces())
        Combo1->AddItem(face);
}

void PreviewSetForm::SetText(const QString& text) { Text1->setText(text); }

// Needs the list from InitFontList. A face that is not installed leaves the font selection as it
// was.
void PreviewSetForm::SetFontStyle(const platform::StdFont& font)
{
    for (int i = 0; i < Combo1->ListCount(); ++i)
        if (Combo1->List(i) == font.Name) {
            Combo1->setListIndex(i);
            break;
        }
    // A size between the entries (10.5) is shown as it is.
    for (int i = 0; i < Combo2->ListCount(); ++i)
        if (Combo2->List(i).toDouble() == font.Size) {
            Combo2->setListIndex(i);
            ConfirmField();
            return;
        }
    // The selection has to go, because GetUserFontSize prefers a selected entry to the typed text.
    Combo2->setListIndex(-1);
    Combo2->setText(vb::Format(font.Size));
    ConfirmField();
}

QString PreviewSetForm::GetUserFontName() const { return Combo1->Text(); }

QString PreviewSetForm::GetUserFontSize() const
{
    const int i = Combo2->ListIndex();
    return i >= 0 ? Combo2->List(i) : Combo2->Text();
}

// Only the success of the conversion counts, not its value: 10.5 passes, while "abc" or 40000,
// beyond 16 bits, disables button 0.
void PreviewSetForm::ConfirmField()
{
    bool ok = false;
    try {
        vb::CInt(Combo2->Text());
        ok = true;
    } catch (const vb::RuntimeError&) {
    }
    SSCommand1(0).setEnabled(ok);
}

void PreviewSetForm::OnSSCommand1Click(int index)
{
    // Button 1 leaves ok_ untouched, so after a fresh load GetOK stays false.
    if (index == 0)
        ok_ = -1;
    hide();
}
