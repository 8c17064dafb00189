#pragma once
// Comma-delimited text of the initial-settings files (".bsd") and their
// previews.
#include <QList>
#include <QString>
#include <QStringList>

namespace BsdFile {

// One list of fields per line: a quoted text is one field (a doubled quote
// inside stands for one), an unquoted value runs to the next comma or line
// end and is trimmed, leading spaces are skipped. Empty lines give no list.
QList<QStringList> ReadCsvLines(const QString& text);

} // namespace BsdFile
