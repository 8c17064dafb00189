#include "plan/editing/edit_kaiten_form.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QWidget>

#include "platform/ui/controls.h"
#include "platform/ui/number_input.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace {
// The dial between the quick-angle labels: a circle crossed by a horizontal
// and a vertical line, the lines reaching out to the labels.
class AngleDial : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        const QPointF c(width() / 2.0, height() / 2.0);
        const double r = std::min(width(), height()) / 2.0 - 6;
        p.drawEllipse(c, r, r);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.drawLine(QPointF(0, c.y()), QPointF(width(), c.y()));
        p.drawLine(QPointF(c.x(), 0), QPointF(c.x(), height()));
    }
};
} // namespace

KaitenSetForm::KaitenSetForm()
{
    setCaption(QStringLiteral("回転角度設定"));
    setControlBox(false);
    setStyleSheet(QStringLiteral("background-color: #C0FFC0;"));
    auto* label = new platform::Label(this);
    label->setCaption(QStringLiteral("角度"));
    label->setGeometry(16, 20, 40, 20);
    Text1 = new platform::TextBox(this);
    Text1->setAlignment(1);
    Text1->setGeometry(60, 18, 80, 22);
    auto* degree = new platform::Label(this);
    degree->setCaption(QStringLiteral("°"));
    degree->setGeometry(144, 20, 16, 20);
    const char* captions[4] = {"0°", "９０°", "180°", "270°"};
    const char* values[4] = {"0", "90", "180", "270"};
    const QRect places[4] = {{230, 4, 40, 18}, {290, 60, 44, 18}, {226, 116, 44, 18}, {170, 60, 40, 18}};
    // Between the labels, clear of them so each stays clickable.
    (new AngleDial(this))->setGeometry(210, 22, 80, 94);
    for (int i = 0; i < 4; ++i) {
        Quick[i] = new platform::Label(this);
        Quick[i]->setCaption(QString::fromUtf8(captions[i]));
        Quick[i]->setGeometry(places[i]);
        const QString v = QString::fromLatin1(values[i]);
        Quick[i]->Click = [this, v] { Text1->setText(v); };
    }
    OKButton = new platform::CommandButton(this);
    OKButton->setCaption(QStringLiteral("ＯＫ"));
    OKButton->setGeometry(20, 140, 70, 26);
    CancelButton = new platform::CommandButton(this);
    CancelButton->setCaption(QStringLiteral("ｷｬﾝｾﾙ"));
    CancelButton->setGeometry(100, 140, 70, 26);
    OKButton->setDefault(true);
    CancelButton->setCancel(true);
    resize(350, 180);
    Text1->Change = [this] { OnText1Change(); };
    Text1->KeyPress = [this](int& k) { OnText1KeyPress(k); };
    OKButton->Click = [this] { OnOKClick(); };
    CancelButton->Click = [this] { hide(); };
}

float KaitenSetForm::GetRad() const { return float(kakudo_ / 180.0f * 4 * std::atan(1.0f)); }

void KaitenSetForm::OnFormLoad()
{
    loaded_ = vb::CStr(kakudo_);
    Text1->setText(loaded_);
    ok_ = false;
}

void KaitenSetForm::OnOKClick()
{
    // Past a full turn either way a Single no longer holds the degrees
    // exactly, and the selection would turn by some other angle: such an
    // angle is refused and the dialog keeps the angle it opened with.
    if (!platform::AcceptNumber(Text1->Text(), kAngleRange)) {
        Text1->setText(loaded_);
        Text1->setFocus();
        return;
    }
    if (std::abs(kakudo_) > 0.001f)
        ok_ = true;
    hide();
}

void KaitenSetForm::OnFormActivate()
{
    Text1->setSelStart(0);
    Text1->setSelLength(int(Text1->Text().size()));
}

void KaitenSetForm::OnText1Change()
{
    // A text that is no number keeps the last good angle and cannot confirm.
    try {
        kakudo_ = vb::CSng(Text1->Text());
        OKButton->setEnabled(true);
    } catch (const vb::RuntimeError&) {
        OKButton->setEnabled(false);
    }
}

void KaitenSetForm::OnText1KeyPress(int& keyAscii)
{
    const QString key = QString(QChar(char16_t(keyAscii)));
    if (vb::IsNumeric(key) || key == QLatin1String("-"))
        return;
    if (keyAscii >= 32 || keyAscii == 13)
        keyAscii = 0;
}
