#pragma once
// "シート初期設定": the default estimate sheet of every exterior item, room,
// fixture and other item, edited kind by kind on the scratch table
// "プリファレンス", committed to the lists and the drawing's initial-settings
// record, and saved as an initial-settings file (".bsd").
#include <cstdint>
#include <vector>

#include <QString>
#include <QVariant>

#include "platform/sys/database.h"
#include "platform/ui/control_array.h"
#include "platform/ui/form.h"

class QTableWidget;
namespace platform {
class CommandButton;
class ListBox;
class OptionButton;
class PictureBox;
class TabStrip;
} // namespace platform

class SheetSetDlg : public platform::DefaultForm<SheetSetDlg> {
public:
    SheetSetDlg();
    ~SheetSetDlg() override;

    platform::PictureBox* Etched = nullptr;
    platform::TabStrip* TabStrip1 = nullptr;
    QTableWidget* DBGrid1 = nullptr;
    platform::ControlArray<platform::CommandButton> Command2;   // 0 変更, 1 追加, 2 削除
    platform::ListBox* List1 = nullptr;
    QWidget* Picture1 = nullptr;
    platform::ControlArray<platform::OptionButton> JoukenOpt;   // 0 同一種, 1 全シート
    platform::ControlArray<platform::CommandButton> Command1;   // 0 ＯＫ, 1 キャンセル, 2 保存

    // ---- the scratch table and the files (all on the dialog's connection) ----
    // Empties "プリファレンス" and fills it from the lists, the exterior rows
    // of the drawing's record and the masters; RecID 1, 2, ... without gaps.
    void RebuildPreference();
    // The room, fixture and other defaults into their lists and the table's
    // rows into the drawing's record.
    void CommitDefaults();
    // The table as an initial-settings file at path (replaced whole). 0 when
    // written, else the error number.
    // With iniPath, the module settings are written beside it in the same step.
    int WriteBsdFile(const QString& path, const QString& iniPath = QString());
    // The data-relative folder of the current construction method; keeps the name proposed
    // for a new file of that method.
    QString GetMethodFolder();
    // The same for any method: 2 "2X4工法", every other "在来工法".
    static QString MethodFolderOf(int16_t method);
    QString ProposedFileName() const { return proposedName_; }
    void EnsureSettingsFolders();
    // "DefKouhou" (the method) and "DefBukkenSheet" (title) of the user's
    // "Preference.ini".
    void WriteDefaultPreference(const QString& title);
    int16_t CountCommonRows();
    bool IsCommonSheetUsed(int16_t sheetId);

    // ---- the window ----
    void SetupGridColumns();
    void ShowKind();
    void OnTabStrip1Click();
    void OnDBGrid1RowChange();
    void OnJoukenOptClick();
    void ChangeSheet();
    void AddCommonSheet();
    void DeleteCommonSheet();
    void SaveInitialSettings();

    int16_t CurrentKind() const { return kind_; }
    // The grid's rows as last read (columns as "プリファレンス").
    struct Row {
        int16_t kind = 0, listId = 0, sheetId = 0, recId = 0;
        QString listName, sheetName;
    };
    const std::vector<Row>& GridRows() const { return rows_; }
    int CurrentRow() const;
    // Makes the grid row of that RecID current (no change when none has it).
    void SelectRecId(int16_t recId);

protected:
    void OnFormLoad() override;
    void OnFormUnload(int& cancel) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool run(const QString& sql, const QVariantList& params = {});
    void report();
    int findGridRow(int16_t sheetId, int16_t listId) const;
    void afterEdit(int16_t targetRecId);

    platform::Database db_;
    int16_t kind_ = 2;
    int16_t commonCount_ = 0;
    int16_t lastShift_ = 0;
    QString proposedName_;
    std::vector<Row> rows_;
    bool filling_ = false;
};
