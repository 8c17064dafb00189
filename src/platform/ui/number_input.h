#pragma once
// Numbers typed into the boxes of palettes and dialogs: one check of a text
// against what the field behind the box can hold, the messages that tell the
// user what was refused, and a guard that gives a box back the text it had
// when it got the focus when the focus leaves it holding something else.
#include <optional>

#include <QString>
#include <QStringList>

namespace platform {

class ComboBox;
class TextBox;

// The values a field can hold, both ends included.
struct NumberRange {
    double min = 0;
    double max = 0;
};

// The number a text spells (blanks and line breaks around it ignored, C
// locale, as the runtime reads numbers) when the range holds it.
std::optional<double> ReadNumber(const QString& text, NumberRange range);

// Why a text is refused, as the user is told it: "数値を入力してください"
// when it spells no number, "値の範囲は(min～max)です" when the range does not
// hold it; empty when it is accepted.
QString NumberRefusal(const QString& text, NumberRange range);

// Shows a refusal: the box's own message when it has one, else the standard
// one, with the warning icon.
void ShowNumberRefusal(const QString& refusal, const QString& message = {});

// The check a typed value passes before it is used: its number, or none after
// the refusal has been shown.
std::optional<double> AcceptNumber(const QString& text, NumberRange range, const QString& message = {});

// What a guarded box takes besides the numbers of its range (texts such as
// "自動" that stand for a value).
struct NumberBoxRule {
    NumberRange range;
    QString message;      // the box's own message; empty for the standard ones
    QStringList words;    // further texts taken as they are (blanks ignored)
};

// Keeps a numeric box on what its field can hold. When the focus leaves a
// visible box whose text the rule refuses, the text it had when it got the
// focus comes back and the refusal is shown; the box's own GotFocus and
// LostFocus handlers run after the guard's, so they see the text kept.
// Set the box's handlers first, then guard it.
void GuardNumberBox(TextBox& box, const NumberBoxRule& rule);
void GuardNumberBox(ComboBox& box, const NumberBoxRule& rule);
// The refusal a guarded box would give its text; empty when it is taken.
QString NumberBoxRefusal(const QString& text, const NumberBoxRule& rule);

} // namespace platform
