// What the design outline accepts in a field the user leaves, and how it
// shows the accepted value.
#include <gtest/gtest.h>

#include "estimate/outline/field_checks.h"

using namespace SekkeiGaiyo;

namespace {

// A kind of 0 marks an accepted input, and only then is the shown text compared; otherwise only
// the kind is.
struct Case {
    FieldId field;
    QString typed;
    QString shown;   // accepted: the field's text
    int kind;        // refused: the message kind
};

// The character takes two bytes in CP932, so 25 of them fill the same 50 bytes as 50 ASCII
// letters, and a 26th is too many.
QString fullWidth(int n) { return QString(n, QChar(0x3042)); }

} // namespace

TEST(OutlineFieldChecks, AcceptsFormatsOrRefusesWithTheKind)
{
    // Limits are tried on both sides. Pitch takes -100 and 100 themselves. Band rounds halves to
    // the even number, 12.5 to 12 and 13.5 to 14, and 32767.5 is refused because it would round to
    // 32768, beyond 16 bits. An area of 0.29 guards against cutting off digits: 0.29 * 100 is
    // slightly below 29 in floating point and would show as 0.28. Empty text is zero for an area
    // but no number for a pitch.
    const Case cases[] = {
        {FieldId::AreaText, "", "0.00", 0},
        {FieldId::AreaText, "12.5", "12.50", 0},
        {FieldId::AreaText, "0.29", "0.29", 0},
        {FieldId::AreaText, "-1", {}, 2},
        {FieldId::AreaText, "abc", {}, 1},
        {FieldId::Pitch, "4", "4.0", 0},
        {FieldId::Pitch, "100", "100.0", 0},
        {FieldId::Pitch, "-100", "-100.0", 0},
        {FieldId::Pitch, "100.5", {}, 4},
        {FieldId::Pitch, "-100.5", {}, 5},
        {FieldId::Pitch, "", {}, 1},
        {FieldId::Height, "0", {}, 2},
        {FieldId::Height, "-3", {}, 2},
        {FieldId::Height, "3400.4", "3400", 0},
        {FieldId::Height, "x1", {}, 1},
        {FieldId::Band, "40000", {}, 2},
        {FieldId::Band, "32767", "32767", 0},
        {FieldId::Band, "32767.5", {}, 2},
        {FieldId::Band, "12.5", "12", 0},
        {FieldId::Band, "13.5", "14", 0},
        {FieldId::Band, "-1", {}, 2},
        {FieldId::Band, "0", "0", 0},
        {FieldId::NameText, fullWidth(25), fullWidth(25), 0},
        {FieldId::NameText, fullWidth(26), {}, 3},
        {FieldId::NameText, QString(50, QLatin1Char('a')), QString(50, QLatin1Char('a')), 0},
        {FieldId::FreeText, "abc", "abc", 0},
    };
    for (const Case& c : cases) {
        const CheckResult r = CheckField(c.field, c.typed);
        // Names the typed text in a failure, since all cases share the same checks.
        SCOPED_TRACE(c.typed.toStdString());
        if (c.kind == 0) {
            EXPECT_TRUE(r.accepted);
            EXPECT_EQ(r.text, c.shown);
        } else {
            EXPECT_FALSE(r.accepted);
            EXPECT_EQ(r.kind, c.kind);
        }
    }
}

TEST(OutlineFieldChecks, MessagesOfTheKinds)
{
    EXPECT_EQ(InputErrorText(1), QStringLiteral("数字以外の文字が入力されました。"));
    EXPECT_EQ(InputErrorText(2), QStringLiteral("範囲外の値が入力されました。"));
    EXPECT_EQ(InputErrorText(3), QStringLiteral("文字数が多すぎます。"));
    EXPECT_EQ(InputErrorText(4), QStringLiteral("値が大きすぎます。(最大値[100])"));
    EXPECT_EQ(InputErrorText(5), QStringLiteral("値が小さすぎます。(最小値[-100])"));
    // A number that is no kind gives an empty text.
    EXPECT_EQ(InputErrorText(6), QString());
}
