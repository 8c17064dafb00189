/*
 * Splits comma-delimited text into lines of fields in one forward pass over a shared index. It has
 * no error result: an unclosed quote simply takes the rest of the text as its field.
 */
#include "estimate/sheets/bsd_file.h"

namespace BsdFile {

QList<QStringList> ReadCsvLines(const QString& text)
{
    QList<QStringList> lines;
    QStringList fields;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto lineEnd = [&](qsizetype at) { return text[at] == QLatin1Char('\r') || text[at] == QLatin1Char('\n'); };
    while (i < n) {
        while (i < n && text[i] == QLatin1Char(' '))
            ++i;
        if (i >= n)
            break;
        QString field;
        if (text[i] == QLatin1Char('"')) {
            // Commas and line breaks inside the quotes belong to the field; "a""b" reads as a"b.
            for (++i; i < n; ++i) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i];
            }
            // Whatever stands between the closing quote and the next comma or line end is dropped.
            while (i < n && text[i] != QLatin1Char(',') && !lineEnd(i))
                ++i;
        } else {
            while (i < n && text[i] != QLatin1Char(',') && !lineEnd(i))
                field += text[i++];
            field = field.trimmed();
        }
        fields << field;
        if (i < n && text[i] == QLatin1Char(',')) {
            ++i;
            // A comma right before a line end still ends this field only.
            continue;
        }
        // The whole run of line ends is consumed at once, so a CR LF pair counts as one and empty
        // lines after a row add nothing.
        while (i < n && lineEnd(i))
            ++i;
        lines << fields;
        fields.clear();
    }
    // Reached with fields pending when the text stops right after a comma: "a," at the very end
    // gives one field, while "a," before a line end gives "a" and an empty one.
    if (!fields.isEmpty())
        lines << fields;
    return lines;
}

} // namespace BsdFile
