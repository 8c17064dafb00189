#include "platform/ui/number_input.h"

#include <cmath>
#include <memory>

#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace platform {

namespace {

std::optional<double> spelled(const QString& text)
{
    if (!vb::IsNumeric(text))
        return std::nullopt;
    try {
        const double v = vb::CDbl(text);
        if (std::isfinite(v))
            return v;
    } catch (const vb::RuntimeError&) {
    }
    return std::nullopt;
}

// Numbers in messages as the user typed them: 3400, 0.5, -360.
QString shown(double v) { return vb::CStr(v); }

// The guard shared by both kinds of box: remembers the text at focus-in and
// checks it at focus-out, before the box's own handlers.
template <typename Box>
void guard(Box& box, const NumberBoxRule& rule)
{
    auto before = std::make_shared<QString>(box.Text());
    auto gotFocus = box.GotFocus;
    auto lostFocus = box.LostFocus;
    box.GotFocus = [&box, before, gotFocus] {
        *before = box.Text();
        if (gotFocus)
            gotFocus();
    };
    box.LostFocus = [&box, before, rule, lostFocus] {
        // A box that is being hidden with its window is not checked: the
        // window is going away, not the user to another control.
        if (box.isVisible()) {
            const QString refusal = NumberBoxRefusal(box.Text(), rule);
            if (!refusal.isEmpty()) {
                box.setText(*before);
                ShowNumberRefusal(refusal, rule.message);
            }
        }
        if (lostFocus)
            lostFocus();
    };
}

} // namespace

std::optional<double> ReadNumber(const QString& text, NumberRange range)
{
    const std::optional<double> v = spelled(text);
    if (!v || *v < range.min || *v > range.max)
        return std::nullopt;
    return v;
}

QString NumberRefusal(const QString& text, NumberRange range)
{
    const std::optional<double> v = spelled(text);
    if (!v)
        return QStringLiteral("数値を入力してください");
    if (*v < range.min || *v > range.max)
        return QStringLiteral("値の範囲は(") + shown(range.min) + QStringLiteral("～") + shown(range.max)
               + QStringLiteral(")です");
    return {};
}

void ShowNumberRefusal(const QString& refusal, const QString& message)
{
    vb::MsgBox(message.isEmpty() ? refusal : message, vb::vbExclamation | vb::vbOKOnly);
}

std::optional<double> AcceptNumber(const QString& text, NumberRange range, const QString& message)
{
    const QString refusal = NumberRefusal(text, range);
    if (refusal.isEmpty())
        return ReadNumber(text, range);
    ShowNumberRefusal(refusal, message);
    return std::nullopt;
}

QString NumberBoxRefusal(const QString& text, const NumberBoxRule& rule)
{
    const QString t = text.trimmed();
    for (const QString& w : rule.words)
        if (t == w.trimmed())
            return {};
    return NumberRefusal(text, rule.range);
}

void GuardNumberBox(TextBox& box, const NumberBoxRule& rule) { guard(box, rule); }
void GuardNumberBox(ComboBox& box, const NumberBoxRule& rule) { guard(box, rule); }

} // namespace platform
