/*
 * Shows pairs of name and value in a read-only grid and exports them as CSV. Loading the form runs
 * Requery, which stores the rows in rows_; the grid and CsvText both work from values in that
 * vector, so an export holds what was last queried. Database errors and a failed write are
 * reported in message boxes.
 */
#include "estimate/sheets/konkyo_form.h"

#include <QHeaderView>
#include <QTableWidget>

#include "plan/model/design_outline.h"
#include "platform/io/safe_file.h"
#include "platform/sys/database.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/twips.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"

namespace {

int px(double twips) { return platform::twipsToPixels(twips); }

QString csvField(const QString& s)
{
    // Plain text passes through unchanged. Otherwise inner quotes are doubled before the outer
    // pair is added: a"b becomes "a""b".
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\r')) &&
        !s.contains(QLatin1Char('\n')))
        return s;
    QString q = s;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString valueText(const QVariant& v)
{
    // Null becomes empty text, and floating-point values go through vb::CStr, so the grid and the
    // CSV show a number in the same form.
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return vb::CStr(v.toDouble());
    return v.toString();
}

} // namespace

KonkyoForm::KonkyoForm()
{
    setWindowTitle(QStringLiteral("積算根拠"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    resize(px(4800), px(3600));
    menuBar_ = new QMenuBar(this);
    mnuSave.attachTo(menuBar_);
    mnuSave.Click = [this] { OnMnuSaveClick(); };
    TDBGridS1 = new QTableWidget(this);
    TDBGridS1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TDBGridS1->setColumnCount(2);
    TDBGridS1->setHorizontalHeaderLabels({QStringLiteral("積算根拠"), QStringLiteral("値")});
}

void KonkyoForm::OnFormLoad() { Requery(); }

void KonkyoForm::OnFormResize()
{
    const int top = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, width(), top);
    // The clamp stops the grid's height from going negative when the window is shorter than the
    // menu bar.
    TDBGridS1->setGeometry(0, top, width(), std::max(0, height() - top));
}

void KonkyoForm::Requery()
{
    // Emptied before the database is opened, so a failed open leaves an empty grid and not the
    // rows of an earlier query.
    rows_.clear();
    platform::Database db;
    if (db.open(gMasterDBPath, QStringLiteral("vozur-konkyo"), platform::Database::OpenMode::ReadOnly)) {
        const platform::QueryResult r =
            db.exec(QStringLiteral("SELECT \"積算根拠\", \"値\" FROM \"積算根拠一覧\""));
        if (!r.ok)
            vb::MsgBox(r.error, vb::vbCritical, gAppTitle);
        for (const QVariantList& v : r.rows)
            rows_.emplace_back(v.value(0).isNull() ? QString() : v.value(0).toString(), v.value(1));
    } else {
        vb::MsgBox(db.lastError(), vb::vbCritical, gAppTitle);
    }
    // The row count has to be set before the items, since QTableWidget ignores cells outside its
    // size. The table owns the items and deletes the ones they replace.
    TDBGridS1->setRowCount(int(rows_.size()));
    for (int i = 0; i < int(rows_.size()); ++i) {
        TDBGridS1->setItem(i, 0, new QTableWidgetItem(rows_[size_t(i)].first));
        TDBGridS1->setItem(i, 1, new QTableWidgetItem(valueText(rows_[size_t(i)].second)));
    }
}

QString KonkyoForm::CsvText(const std::vector<std::pair<QString, QVariant>>& rows)
{
    QString out;
    for (const auto& [basis, value] : rows) {
        const QString name = basis.trimmed();
        // isEmpty is tested first because front() must not be called on an empty string.
        if (name.isEmpty() || name.front() == QChar(0))
            continue;
        // A basis " 床面積 " with the text value "12" gives the line 床面積,12 and CR LF.
        out += csvField(name) + QLatin1Char(',') + csvField(valueText(value)) + QStringLiteral("\r\n");
    }
    return out;
}

void KonkyoForm::OnMnuSaveClick()
{
    platform::FileDialogRequest req;
    req.save = true;
    req.title = QStringLiteral("積算根拠をファイルに書き出し");
    req.filter = QStringLiteral("CSV|*.csv");
    req.flags = platform::OFN_OVERWRITEPROMPT | platform::OFN_HIDEREADONLY | platform::OFN_PATHMUSTEXIST;
    const platform::FileDialogResult answer = platform::uiHandler().fileDialog(req);
    if (!answer.accepted || answer.fileName.isEmpty())
        return;
    // Written whole under a temporary name: a failure leaves the old file.
    const int error = platform::WriteWholeFile(answer.fileName, vb::toCp932(CsvText(rows_)));
    if (error != 0)
        vb::MsgBox(vb::errorDescription(error), vb::vbCritical, gAppTitle);
}
