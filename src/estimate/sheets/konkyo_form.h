#pragma once
// "積算根拠": the values an estimate rests on, in a grid, and their export to
// a comma-separated file.
#include <QMenuBar>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

#include "platform/ui/form.h"
#include "platform/ui/menu.h"

class QTableWidget;

class KonkyoForm : public platform::DefaultForm<KonkyoForm> {
public:
    KonkyoForm();

    QTableWidget* TDBGridS1 = nullptr;
    platform::MenuItem mnuSave{QStringLiteral("保存")};

    // Fills the grid from the record source "積算根拠一覧".
    void Requery();
    // Asks for a file and writes the CSV lines there.
    void OnMnuSaveClick();
    // The CSV text of the rows: trimmed basis, a comma and the value, CR LF;
    // rows with an empty basis (or one starting with character 0) are left
    // out. A field with a comma, a quote or a line break is quoted.
    static QString CsvText(const std::vector<std::pair<QString, QVariant>>& rows);

protected:
    void OnFormLoad() override;
    void OnFormResize() override;

private:
    std::vector<std::pair<QString, QVariant>> rows_;
    QMenuBar* menuBar_ = nullptr;
};
