/*
 * Decides whether the text of an outline field may stand, and answers with the text in its display
 * form or with a refusal kind. CheckField keeps no state and shows nothing; the caller turns the
 * kind into a message with InputErrorText.
 */
#include "estimate/outline/field_checks.h"

#include <cmath>

#include "plan/model/gaiyo.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace SekkeiGaiyo {

namespace {

CheckResult refuse(int16_t kind) { return {false, QString(), kind}; }

} // namespace

CheckResult CheckField(FieldId field, const QString& text)
{
    // Free text and names are settled before the number test, which the remaining fields share.
    if (field == FieldId::FreeText)
        return {true, text, 0};
    if (field == FieldId::NameText)
        return Gaiyo::FitsByteLength(text, 50) ? CheckResult{true, text, 0} : refuse(3);

    QString t = text;
    // An emptied area field counts as zero and is not refused as a non-number.
    if (field == FieldId::AreaText && t.isEmpty())
        t = QStringLiteral("0.00");
    if (!vb::IsNumeric(t))
        return refuse(1);
    const double v = vb::CDbl(t);
    // NaN would slip through the range comparisons below, since they are false for it.
    if (!std::isfinite(v))
        return refuse(1);
    switch (field) {
    case FieldId::AreaText:
        if (v < 0)
            return refuse(2);
        return {true, vb::Format(v, QStringLiteral("0.00")), 0};
    case FieldId::Pitch:
        if (v > 100)
            return refuse(4);
        if (v < -100)
            return refuse(5);
        return {true, vb::Format(v, QStringLiteral("0.0")), 0};
    case FieldId::Height:
        if (v <= 0)
            return refuse(2);
        return {true, vb::Format(v, QStringLiteral("#0")), 0};
    // Halves round to the even neighbour: 32767.4 is accepted as 32767, while 32767.5 rounds to
    // 32768 and is refused.
    case FieldId::Band:
        // A value that rounds beyond 16 bits is out of range like a negative one.
        if (v < 0 || vb::RoundEven(v) > 32767)
            return refuse(2);
        return {true, QString::number(vb::CInt(v)), 0};
    default:
        return {true, text, 0};
    }
}

QString InputErrorText(int16_t kind)
{
    switch (kind) {
    case 1: return QStringLiteral("数字以外の文字が入力されました。");
    case 2: return QStringLiteral("範囲外の値が入力されました。");
    case 3: return QStringLiteral("文字数が多すぎます。");
    case 4: return QStringLiteral("値が大きすぎます。(最大値[100])");
    case 5: return QStringLiteral("値が小さすぎます。(最小値[-100])");
    default: return QString();
    }
}

} // namespace SekkeiGaiyo
