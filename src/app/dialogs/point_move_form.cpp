/*
 * Asks for a distance in millimetres and one of four directions, then moves the marked points of
 * the plan by it. The arrow buttons act as one group through press, which keeps the chosen index
 * in direction_. On OK the text is checked against kDistanceRange, turned into an x and y step and
 * handed to VozurForm::MovePoints. A refused text leaves the dialog open and moves nothing.
 */
#include "app/dialogs/point_move_form.h"

#include <QChar>

#include "app/vozur_form.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/number_input.h"
#include "platform/ui/twips.h"
#include "platform/vb/numeric.h"

namespace {
int px(double twips) { return platform::twipsToPixels(twips); }

constexpr platform::NumberRange kDistanceRange{-99999, 99999};
} // namespace

PointMoveForm::PointMoveForm()
{
    setWindowTitle(QStringLiteral("ポイント移動"));
    resize(px(3825), px(1275));
    setBorderStyle(platform::vbFixedDialog);
    setControlBox(false);
    // A cross of arrows: up above, down below, left and right beside.
    const std::array<QString, 4> arrows{QStringLiteral("↑"), QStringLiteral("→"), QStringLiteral("↓"),
                                        QStringLiteral("←")};
    const std::array<QPoint, 4> at{QPoint(360, 60), QPoint(660, 360), QPoint(360, 660), QPoint(60, 360)};
    for (int16_t i = 0; i < 4; ++i) {
        auto* b = new platform::CommandButton(this, arrows[size_t(i)]);
        b->setIndex(i);
        b->setCheckable(true);
        b->setGeometry(px(at[size_t(i)].x()), px(at[size_t(i)].y()), px(300), px(300));
        b->Click = [this, i] { press(i); };
        Option1[size_t(i)] = b;
    }
    Label1 = new platform::Label(this, QStringLiteral("移動量"));
    Label1->setGeometry(px(1080), px(180), px(600), px(240));
    Text1 = new platform::TextBox(this, true);
    Text1->setGeometry(px(1680), px(120), px(1200), px(330));
    Text1->setAlignment(1);
    Text1->KeyPress = [this](int& key) {
        // The box is multi-line: Enter enters no line break but confirms.
        if (key == 13) {
            key = 0;
            if (cmdOK->isEnabled())
                cmdOK->click();
            return;
        }
        // Control keys such as Backspace pass. A minus sign does not, as the arrows give the
        // direction.
        if (key <= 32)
            return;
        if (!QChar(key).isDigit())
            key = 0;
    };
    Label2 = new platform::Label(this, QStringLiteral("mm"));
    Label2->setGeometry(px(2940), px(180), px(400), px(240));
    cmdOK = new platform::CommandButton(this, QStringLiteral("OK"));
    cmdOK->setIndex(0);
    cmdOK->setGeometry(px(1680), px(660), px(900), px(360));
    cmdOK->setDefault(true);
    cmdOK->Click = [this] { ok(); };
    cmdCancel = new platform::CommandButton(this, QStringLiteral("ｷｬﾝｾﾙ"));
    cmdCancel->setIndex(1);
    cmdCancel->setGeometry(px(2640), px(660), px(900), px(360));
    cmdCancel->setCancel(true);
    cmdCancel->Click = [this] { hide(); };
}

void PointMoveForm::OnFormLoad()
{
    Text1->setText(QStringLiteral("0\r\n"));
    press(0);
    Text1->setSelStart(0);
    // 100 is more than the text holds, so everything is selected and the first digit typed
    // replaces the 0.
    Text1->setSelLength(100);
}

void PointMoveForm::press(int16_t index)
{
    direction_ = index;
    // Setting all four buttons keeps exactly one down, and puts a button back down when a second
    // click on it has just toggled it off.
    for (int16_t i = 0; i < 4; ++i)
        Option1[size_t(i)]->setChecked(i == index);
}

void PointMoveForm::ok()
{
    // A distance is whole millimetres within 100 m: a larger one is no move
    // of a point of a house and would carry points past what they can hold.
    const QString refusal = platform::NumberRefusal(Text1->Text(), kDistanceRange);
    if (!refusal.isEmpty()) {
        vb::Beep();
        platform::ShowNumberRefusal(refusal);
        Text1->setFocus();
        return;
    }
    // The dereference relies on the check above having accepted the same text with the same range.
    const double v = *platform::ReadNumber(Text1->Text(), kDistanceRange);
    const int32_t d = vb::CLng(v);
    // The order matches the arrow indices, and y grows downwards: 500 with the right arrow gives
    // (500, 0), with the up arrow (0, -500). A negative distance, which the range allows, reverses
    // the arrow.
    const std::array<std::pair<int32_t, int32_t>, 4> steps{{{0, -d}, {d, 0}, {0, d}, {-d, 0}}};
    const auto [dx, dy] = steps[size_t(direction_)];
    VozurForm::instance().MovePoints(dx, dy);
    hide();
}
