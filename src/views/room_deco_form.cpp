/*
 * Lets the user type a skirting and a cornice size, with a "3D" box for each if the caller asks
 * for them. A caller presets the values, shows the window, then checks OK() and reads the values
 * back. The buttons hide the window instead of unloading it, so the texts can still be read after
 * it closes. Each change of a text checks both boxes and enables or disables the OK button.
 */
#include "views/room_deco_form.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "platform/ui/controls.h"
#include "platform/ui/twips.h"
#include "platform/vb/numeric.h"

namespace {
int px(double twips) { return platform::twipsToPixels(twips); }

// Selects the whole text when the box gets the focus; swallows Enter.
class BoxKeys : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        // Selecting waits for the event loop, because the mouse press that brings the focus would
        // place the cursor afterwards and clear the selection.
        if (edit && e->type() == QEvent::FocusIn)
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        if (edit && e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            // Returning true ends the event here, so neither the box nor a window above it acts on
            // Enter.
            if (k == Qt::Key_Return || k == Qt::Key_Enter)
                return true;
        }
        return false;
    }
};
} // namespace

RoomDecoForm::RoomDecoForm()
{
    setWindowTitle(QStringLiteral("幅木・廻り縁"));
    setBorderStyle(platform::vbFixedDialog);
    resize(px(3540), px(1440));

    // One filter serves both boxes; it is a child of the window and is deleted with it.
    auto* keys = new BoxKeys(this);
    const char16_t* captions[2] = {u"幅木", u"廻り縁"};
    // Upper row: cornice; lower row: skirting.
    const int rowTop[2] = {600, 120};
    for (int i = 0; i < 2; ++i) {
        Label1[i] = new platform::Label(this, QString::fromUtf16(captions[i]));
        Label1[i]->setGeometry(px(120), px(rowTop[i]), px(900), px(330));
        Label1[i]->setAlignment(platform::vbCenter);
        Label1[i]->setBorderStyle(1);
        Label1[i]->setForeColor(Qt::white);
        Label1[i]->setBackColor(QColor(0, 0, 128));
        Text1[i] = new platform::TextBox(this);
        Text1[i]->setGeometry(px(1080), px(rowTop[i]), px(1200), px(330));
        Text1[i]->setAlignment(platform::vbRightJustify);
        Text1[i]->setIndex(i);
        Text1[i]->Change = [this] { OnText1Change(); };
        Text1[i]->lineEdit()->installEventFilter(keys);
    }
    // The boxes run opposite to the texts: Check1[0] stands in the upper row, beside Text1[1], and
    // Check1[1] in the lower row, beside Text1[0].
    Check1[0] = new platform::CheckBox(this, QStringLiteral("3D"));
    Check1[0]->setGeometry(px(2340), px(rowTop[1]), px(600), px(330));
    Check1[1] = new platform::CheckBox(this, QStringLiteral("3D"));
    Check1[1]->setGeometry(px(2340), px(rowTop[0]), px(600), px(330));
    // Hidden until Set3DFlag is called, so a caller that has no use for them does not see them.
    for (platform::CheckBox* c : Check1)
        c->setVisible(false);

    Command1[0] = new platform::CommandButton(this, QStringLiteral("OK"));
    Command1[0]->setGeometry(px(2340), px(960), px(540), px(330));
    Command1[0]->Click = [this] {
        ok_ = true;
        hide();
    };
    Command1[1] = new platform::CommandButton(this, QStringLiteral("ｷｬﾝｾﾙ"));
    Command1[1]->setGeometry(px(1680), px(960), px(600), px(330));
    // Makes Escape answer like a click on this button.
    Command1[1]->setCancel(true);
    Command1[1]->Click = [this] {
        ok_ = false;
        hide();
    };
}

void RoomDecoForm::OnFormQueryUnload(int& cancel, int unloadMode)
{
    // The close box answers as cancel and keeps the window for the next use.
    if (unloadMode == platform::vbFormControlMenu) {
        ok_ = false;
        cancel = 1;
        hide();
    }
}

// IsNumeric comes first because Val would also accept text that merely starts with a number.
// "12.5" is accepted; "-1", "30001" and an empty text are not. The upper limit also keeps the
// value within 16 bits.
bool RoomDecoForm::validSize(const QString& text)
{
    if (!vb::IsNumeric(text))
        return false;
    const double v = vb::Val(text);
    return v >= 0 && v <= 30000;
}

void RoomDecoForm::OnText1Change()
{
    // Both boxes decide: a bad value left in the other box would reach the
    // caller as a size that does not read.
    Command1[0]->setEnabled(validSize(Text1[0]->Text()) && validSize(Text1[1]->Text()));
}

void RoomDecoForm::SetValue(int16_t skirting, int16_t cornice)
{
    Text1[0]->setText(QString::number(skirting));
    Text1[1]->setText(QString::number(cornice));
}

void RoomDecoForm::GetValue(int16_t& skirting, int16_t& cornice) const
{
    // Checked again, since the texts can be read after a cancel too, when they may be invalid.
    // CInt rounds halves to even, so 12.5 gives 12 and 13.5 gives 14.
    auto read = [](const QString& t) -> int16_t {
        return validSize(t) ? int16_t(vb::CInt(vb::Val(t))) : int16_t(0);
    };
    skirting = read(Text1[0]->Text());
    cornice = read(Text1[1]->Text());
}

// Sets both boxes and shows them; from then on they stay visible for as long as the window is
// loaded.
void RoomDecoForm::Set3DFlag(bool cornice3D, bool skirting3D)
{
    Check1[0]->setValue(cornice3D ? 1 : 0);
    Check1[1]->setValue(skirting3D ? 1 : 0);
    Check1[0]->setVisible(true);
    Check1[1]->setVisible(true);
}

bool RoomDecoForm::GetM3DFlag() const { return Check1[0]->Value() == 1; }
bool RoomDecoForm::GetH3DFlag() const { return Check1[1]->Value() == 1; }
