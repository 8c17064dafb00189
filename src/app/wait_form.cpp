/*
 * Shows how far a long job has got, in two windows: a wait window that locks the rest of the
 * program, and a simpler progress dialog. The wait window disables the other loaded windows when
 * it loads and gives them back when it unloads. Its bar moves by counting steps or by a given
 * value, measured against a maximum that has to be set first. The dialog takes a maximum and a
 * value and repaints itself at once.
 */
#include "app/wait_form.h"

#include <cmath>

#include <QCoreApplication>

#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

WaitForm::WaitForm()
{
    setBorderStyle(platform::vbBSNone);
    setControlBox(false);
    setWindowFlag(Qt::Tool, true);
    resize(4500 / 15, 1500 / 15);
    setAutoFillBackground(true);
    // Created before Label1 so that it lies beneath it: the grey copy sits 2 pixels lower (31
    // against 29) and works as the shadow.
    Label2 = new platform::Label(this);
    Label2->setGeometry(300 / 15, 450 / 15 + 1, 3960 / 15, 495 / 15);
    Label2->setAlignment(platform::vbCenter);
    Label2->setStyleSheet(QStringLiteral("color: #808080; background: transparent;"));
    Label1 = new platform::Label(this);
    Label1->setGeometry(300 / 15, 435 / 15, 3885 / 15, 315 / 15);
    // The message and its shadow: bold 9.75-point ＭＳ Ｐゴシック.
    for (platform::Label* l : {Label1, Label2}) {
        l->setFontName(QStringLiteral("ＭＳ Ｐゴシック"));
        l->setFontSize(9.75);
        l->setFontBold(true);
    }
    Label1->setAlignment(platform::vbCenter);
    Label1->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    SSPanel2 = new platform::SSPanel(this);
    SSPanel2->setGeometry(345 / 15, 915 / 15, 3870 / 15, 285 / 15);
    SSPanel2->setBevelOuter(platform::ssInset);
    Timer1 = new platform::Timer(this);
    Timer1->setInterval(525);
    // A window that was loaded but not shown appears at the first tick, so a caller need not show
    // it.
    Timer1->TimerEvent = [this] {
        if (!isVisible())
            show();
        Timer1->setInterval(0);
    };
}

void WaitForm::OnFormLoad()
{
    EnableAllForms(false);
    // Stays above the (disabled) windows of the program.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    SSPanel2->setFloodType(platform::ssFloodLeftToRight);
    SSPanel2->setFloodShowPct(true);
    centerOnScreen();
    Timer1->setEnabled(true);
}

void WaitForm::OnFormUnload(int&)
{
    Timer1->setEnabled(false);
    EnableAllForms(true);
}

void WaitForm::EnableAllForms(bool enabled)
{
    if (!enabled) {
        for (platform::Form* f : platform::loadedForms()) {
            // A window that is already disabled is not recorded, so it stays disabled when this
            // one unloads.
            if (f == this || !f->isEnabled())
                continue;
            f->setEnabled(false);
            disabled_.append(f);
        }
        return;
    }
    // A window destroyed during the wait leaves a null QPointer here and is skipped.
    for (const QPointer<QWidget>& w : std::as_const(disabled_))
        if (w)
            w->setEnabled(true);
    disabled_.clear();
}

void WaitForm::SetMessage(const QString& text)
{
    Label1->setCaption(text);
    Label2->setCaption(text);   // the shadow follows the message
}

void WaitForm::SetMax(double maximum)
{
    // The conversion comes first: when it raises an error, the old maximum and count both stand.
    max_ = vb::CInt(maximum);
    count_ = 0;
}

void WaitForm::setBar(double percent)
{
    barValue_ = percent;
    SSPanel2->setFloodPercent(int(std::clamp(percent, 0.0, 100.0)));
}

void WaitForm::CountUp()
{
    // The count stops at 32767 instead of wrapping to a negative percentage. With a maximum of 8,
    // the third call gives floor(37.5), so 37.
    if (count_ < INT16_MAX)
        ++count_;
    // A maximum of 0 (never set) leaves the bar as it is.
    if (max_ != 0)
        setBar(std::floor(double(count_) / max_ * 100.0));
    // Lets the bar paint and Timer1 fire while the caller's loop holds the thread; other handlers
    // can run here too.
    QCoreApplication::processEvents();
}

void WaitForm::SetValue(int16_t value)
{
    if (max_ != 0)
        setBar(std::floor(double(value) / max_ * 100.0));
    QCoreApplication::processEvents();
    // Set after the events have run, so a CountUp made by a handler meanwhile is overwritten; the
    // next CountUp goes on from value + 1.
    count_ = value;
}

// ---- progress dialog ----------------------------------------------------------------

ProgressDlg::ProgressDlg()
{
    setBorderStyle(platform::vbFixedDialog);
    setControlBox(false);
    setFormFont(QStringLiteral("ＭＳ ゴシック"), 9.75);
    resize(4680 / 15, 1230 / 15);
    auto* back = new platform::SSPanel(this);
    back->setGeometry(0, 0, width(), height());
    Label1 = new platform::Label(back);
    Label1->setGeometry(240 / 15, 180 / 15, 4215 / 15, 450 / 15);
    Label1->setAlignment(platform::vbCenter);
    ProgPanel = new platform::SSPanel(back);
    ProgPanel->setGeometry(240 / 15, 720 / 15, 4215 / 15, 300 / 15);
    ProgPanel->setBevelOuter(platform::ssInset);
    ProgPanel->setFloodType(platform::ssFloodLeftToRight);
}

void ProgressDlg::OnFormLoad()
{
    Label1->setCaption(QString());
    ProgPanel->setCaption(QStringLiteral("0 %"));
    centerOnScreen();
    ProgPanel->setFloodPercent(0);
    max_ = 1;
}

void ProgressDlg::OnFormUnload(int&) { parentForm_.clear(); }

void ProgressDlg::setMsg(const QString& text)
{
    Label1->setCaption(text);
    // Paints now, without waiting for an event loop the busy caller may not return to.
    repaint();
}

void ProgressDlg::setMax(int32_t max)
{
    max_ = max;
    ProgPanel->setFloodPercent(0);
}

int ProgressDlg::Percent() const { return ProgPanel->FloodPercent(); }

void ProgressDlg::setValue(int32_t value)
{
    value_ = value;
    try {
        // Raised by hand because a double division by zero gives no error. The catch below then
        // leaves the bar alone, though value_ already holds the new value.
        if (max_ == 0)
            throw vb::RuntimeError(vb::ErrDivisionByZero);
        const int16_t pct = vb::CInt(double(value) / max_ * 100.0);
        ProgPanel->setFloodPercent(pct);
    } catch (const vb::RuntimeError&) {
        // the bar keeps its value
    }
    repaint();
}

void ProgressDlg::setParentForm(QWidget* form)
{
    vb::MsgBox(QStringLiteral("Progress Parent Form"));
    parentForm_ = form;
}
