/*
 * Expands the inline codes of a text in one pass from left to right, copying the plain stretches
 * and appending what each code yields. Inserted values are not searched for further codes, because
 * the search runs over the input only. The tip argument goes to a file-level string that the next
 * expansion clears, so it must be read before another text is expanded.
 */
#include "estimate/formula/field_codes.h"

#include <optional>

#include "estimate/fields/form_string_module.h"
#include "estimate/formula/expr_module.h"
#include "plan/model/area_table.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "sheets/document/cad_module.h"

namespace FormStringModule {
namespace {

QString gTipText;

// A whole number written as digits (a sign allowed), else nothing.
std::optional<int16_t> wholeNumber(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // The range test refuses 40000, which the cast below would otherwise turn into -25536.
    if (!ok || v < INT16_MIN || v > INT16_MAX)
        return std::nullopt;
    return int16_t(v);
}

// The argument must split into exactly two fields, the format first and the expression second. Any
// other count, or an expression that does not parse, gives an empty string.
QString formulaValue(const QString& argument)
{
    const QStringList fields = SplitFields(argument);
    if (fields.size() != 2)
        return QString();
    const int16_t tree = ExprModule::ParseExpression(fields[1]);
    if (tree == -1)
        return QString();
    double value = 0;
    try {
        value = ExprModule::EvaluateParseTree(tree);
    } catch (...) {
        // The tree is released by hand, so the error path has to free it before passing the
        // exception on.
        ExprModule::FreeParseTree(tree);
        throw;
    }
    ExprModule::FreeParseTree(tree);
    return vb::Format(value, fields[0]);
}

// The company record, read at the first code that needs it.
class Company {
public:
    QString text(int16_t code)
    {
        // Company is local to one expansion, so a record read here serves the later codes of that
        // text but not the next text.
        if (CommonVozurModule::IsCompanyRecordCode(code) && !record_)
            record_ = CommonVozurModule::ReadCompanyRecord();
        return CommonVozurModule::CompanyInfoText(record_ ? *record_ : CommonVozurModule::CompanyRecord{}, code);
    }

private:
    std::optional<CommonVozurModule::CompanyRecord> record_;
};

bool isCodeLetter(QChar c)
{
    return c == QLatin1Char('f') || c == QLatin1Char('n') || c == QLatin1Char('c') || c == QLatin1Char('p') ||
           c == QLatin1Char('r') || c == QLatin1Char('m') || c == QLatin1Char('h') || c == QLatin1Char('l') ||
           c == QLatin1Char('s');
}

} // namespace

QString ExpandFieldCodes(const QString& text)
{
    gTipText.clear();
    Company company;
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    for (;;) {
        qsizetype pos = text.indexOf(QStringLiteral("??"), start);
        if (pos < 0) {
            out += QStringView(text).mid(start);
            return out;
        }
        out += QStringView(text).mid(start, pos - start);
        const QChar letter = pos + 2 < text.size() ? text[pos + 2] : QChar();
        const qsizetype semi = isCodeLetter(letter) ? text.indexOf(QLatin1Char(';'), pos + 3) : -1;
        if (semi >= 0) {
            const QString argument = text.mid(pos + 3, semi - pos - 3);
            bool replaced = true;
            // A code whose value cannot be made gives nothing; the text goes on.
            try {
                switch (letter.unicode()) {
                case 'f':
                    out += formulaValue(argument);
                    break;
                case 'n':
                    if (const auto angle = wholeNumber(argument))
                        out += GetDirectionName(*angle, QStringLiteral("側立面図"));
                    break;
                case 'c':
                    if (const auto code = wholeNumber(argument))
                        out += company.text(*code);
                    break;
                case 'p':
                    // Index 0 prints as page 1. An argument other than n or m clears replaced, so
                    // the scan resumes inside the code and not after its semicolon.
                    if (argument == QLatin1String("n"))
                        out += QString::number(int32_t(CADModule::GetPageIndex()) + 1);
                    else if (argument == QLatin1String("m"))
                        out += QString::number(CADModule::GetPageCount());
                    else
                        replaced = false;
                    break;
                case 'r':
                    out += GetFieldCodeValue();
                    break;
                case 'm':
                    // The tip adds nothing to the output; with several tip codes in one text the
                    // last one wins.
                    gTipText = argument;
                    break;
                default:   // h, l, s: removed
                    break;
                }
            } catch (const std::exception&) {
            }
            if (replaced)
                pos = semi;
        }
        start = pos + 1;
    }
}

QString GetLastExpansion() { return gTipText; }

} // namespace FormStringModule
